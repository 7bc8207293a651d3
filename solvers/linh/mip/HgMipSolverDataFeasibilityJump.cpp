// The data-level feasibility-jump run.
#include "solvers/linh/mip/HgMipSolverData.h"

namespace linh {

HgModelStatus HgMipSolverData::feasibilityJump() {
    // Finds no point and proves nothing yet.
    return HgModelStatus::kNotset;
}

}  // namespace linh
