#pragma once
// Preparing a basis for the simplex kernel: a bound side for each nonbasic entry whose side is still open, and
// the repair of a set of statuses that may not form a basis (wrong number of basic entries, or a singular basis
// matrix) into one with exactly num_row basic entries of full rank.
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

class HgLpSolverObject;

// Every column, then every row, of status kNonbasic gets the bound status its bounds and value suggest.
void refineBasis(const HgLp& lp, const HgSolution& solution, HgBasis& basis);
// Keeps the basic entries that a factorisation of [A I] accepts, at most num_row of them, and makes basic the
// rows without a pivot until there are num_row; the other former basic entries become kNonbasic.
void accommodateAlienBasis(const HgLp& lp, const HgOptions& options, HgBasis& basis);
void accommodateAlienBasis(HgLpSolverObject& solver_object);

}  // namespace linh
