#include "solvers/linh/simplex/HgSpxDual.h"

namespace linh {

HgStatus HgSpxDual::solve(bool /*force_phase2*/) { return HgStatus::kError; }

}  // namespace linh
