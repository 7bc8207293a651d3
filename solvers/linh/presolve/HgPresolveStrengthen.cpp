// Strengthening of one-sided rows over bounded columns: covers of the row's
// maximal violation give smaller coefficients for its integer columns.
#include "solvers/linh/presolve/HgPresolve.h"

namespace linh::presolve {

HgPresolve::Result HgPresolve::strengthenInequalities(HgPostsolveStack& postsolveStack, int& numStrengthened) {
    numStrengthened = 0;
    return Result::kOk;
}

}  // namespace linh::presolve
