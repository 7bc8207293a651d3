// The presolve store: loading, the linked storage, rows and columns.
#include "solvers/linh/presolve/HgPresolve.h"

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

void HgPresolve::logAllocationFailure(const char* operation, const char* what) {
    inner_log_e(zb::ssb("HgMemoryAllocation::%s fails with %s", operation, what).c_str());
}

}  // namespace linh::presolve
