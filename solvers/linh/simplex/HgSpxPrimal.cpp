#include "solvers/linh/simplex/HgSpxPrimal.h"

namespace linh {

PrimalSimplexK::PrimalSimplexK(SimplexDataK& kernel_) : kernel(kernel_) {}

HgStatus PrimalSimplexK::solve(bool force_phase2) { return HgStatus::kError; }

}  // namespace linh
