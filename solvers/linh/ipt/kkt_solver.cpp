/*
 * Wraps the virtual factorize and solve steps in timers, adding each call's elapsed time to
 * running totals that the caller keeps in info.
 */
#include "solvers/linh/ipt/kkt_solver.h"

namespace linh::ipt {

void KKTSolver::Factorize(Iterate* iterate, Info* info) {
    const Timer timer;
    _Factorize(iterate, info);
    info->time_kkt_factorize += timer.Elapsed();
}

void KKTSolver::Solve(const Vector& a, const Vector& b, double tol, Vector& x, Vector& y, Info* info) {
    const Timer timer;
    _Solve(a, b, tol, x, y, info);
    info->time_kkt_solve += timer.Elapsed();
}

}  // namespace linh::ipt
