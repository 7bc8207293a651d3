#pragma once
// The simplex driver: scales the LP when the options ask for it, hands it to
// the simplex kernel with a starting basis (dualized when asked), solves,
// and brings LP, solution and basis back. A scaled result whose unscaled
// solution is not clean is refined by a solve of the unscaled LP, as
// "simplex_unscaled_solution_strategy" says.

#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

HgStatus solveLpSimplex(HgLpSolverObject& solver_object);
// The common exit: iteration count and sub-solver time recorded, the basis
// inverse checked, the information record tidied.
HgStatus returnFromSolveLpSimplex(HgLpSolverObject& solver_object, HgStatus return_status);

// Hands the bundle's basis to the simplex kernel and factors it; an alien
// basis, or one that is not valid but useful, is repaired instead and the
// kernel is left alone. The LP is back in the bundle on every path.
HgStatus formSimplexLpBasisAndFactor(HgLpSolverObject& solver_object, bool only_from_known_basis);

}  // namespace linh
