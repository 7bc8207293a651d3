#pragma once
// Ranging of an LP solved to optimality by the simplex method: how far each
// cost and bound can move before the optimal basis changes, the objective
// there, and the variables that enter and leave the basis at that point.
#include "solvers/linh/io/HgRanging.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

// Fills `ranging` from the simplex kernel's final data (one FTRAN per
// nonbasic variable); the basis and solution stay as they are, the kernel's
// work data are unscaled. kError, with `ranging` cleared, without an optimal
// solution or a factored basis of this LP.
HgStatus getRangingData(HgRanging& ranging, HgLpSolverObject& solver_object);

}  // namespace linh
