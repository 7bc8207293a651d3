#pragma once
// solveqp: the entry of the active-set QP solver. It regularises the
// Hessian's diagonal, finds a start (for a problem without rows and at most
// 15000 variables the unconstrained minimiser from a sparse Cholesky factor,
// projected onto the bounds; otherwise the caller's solution and basis, or
// an optimal basis of a feasibility LP solved by an inner linh_solver), runs
// the active-set iteration and maps the outcome to LINH's model status,
// basis and solution.
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/qp/QpRecords.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh::qp {

// Largest variable count of the bounded start.
inline constexpr int kBoundedStartMaxVars = 15000;

// 0 success (Optimal, Unbounded, Infeasible), 1 warning (limits,
// interruption), 2 error. The instance's Hessian is regularised in place.
int solveqp(Instance& instance, Settings& settings, Statistics& statistics, HgModelStatus& model_status, HgBasis& basis,
            HgSolution& solution, HgTimer& timer);

// The unconstrained minimiser of c'x + ½ x'Qx: false when a pivot of the
// factor is not safely positive (Q not positive definite beyond the
// regularisation `regularization`), leaving x unspecified.
bool unconstrainedMinimiser(const Instance& instance, double regularization, std::vector<double>& x);

}  // namespace linh::qp
