#pragma once
// The LP solve dispatch: solveLp picks the method from the "solver" option
// (the simplex driver, interior point or a first-order method), solves an
// LP without constraints directly, cleans an unwelcome interior-point
// result up with the simplex method, and records the sub-solver calls.
// Methods that are not part of this build answer with an error-level
// reason and kError instead of a result.

#include <string>

#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

HgStatus solveLp(HgLpSolverObject& solver_object, const std::string message);

// Solves an LP whose rows (if any) have no nonzero: each column goes to the
// bound its cost prefers.
HgStatus solveUnconstrainedLp(HgLpSolverObject& solver_object);
HgStatus solveUnconstrainedLp(const HgOptions& options, const HgLp& lp, HgModelStatus& model_status, HgInfo& info,
                              HgSolution& solution, HgBasis& basis);

}  // namespace linh
