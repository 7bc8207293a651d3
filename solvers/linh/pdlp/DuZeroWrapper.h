#pragma once

// LINH's entry to DuZERO, the first-order LP solver by reflected Halpern
// PDHG steps: LINH's options become DuZERO's parameters, the LP is prepared,
// scaled and solved, and the answer comes back as LINH's solution, an invalid
// basis and a model status. DuZERO has no infeasibility test: an infeasible
// or unbounded LP ends at the time or iteration limit.

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

HgStatus solveLpDuZero(HgLpSolverObject& solver_object);
HgStatus solveLpDuZero(const HgOptions& options, HgTimer& timer, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                       HgModelStatus& model_status, HgInfo& info, HgCallback& callback);

}  // namespace linh
