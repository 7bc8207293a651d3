#pragma once

// Crossover from a given point: an LP point that need not be basic (column
// values, and duals when the solution marks them valid) becomes a basic
// solution with a basis, through the interior-point solver's crossover.

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

// On success writes the basis, the solution, the info's basis validity and
// the model status (optimal, or unknown with a warning when crossover ends
// imprecise; time limit with a warning when it runs out of time). On error
// the basis, the solution and the model status are left as they were.
HgStatus callCrossover(const HgOptions& options, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                       HgModelStatus& model_status, HgInfo& info, HgCallback& callback);

}  // namespace linh
