#include "solvers/linh/simplex/HgSimplexAnalysis.h"

namespace linh {

HgSimplexAnalysis::HgSimplexAnalysis() = default;

}  // namespace linh
