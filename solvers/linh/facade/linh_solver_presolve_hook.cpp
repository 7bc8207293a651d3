// The presolve step as the LP road sees it while presolve control is not in
// the build: nothing is presolved, so the road solves the incumbent LP and
// none of the other calls is reached.
#include "solvers/linh/facade/linh_solver.h"

namespace linh {

HgPresolveStatus linh_solver::runPresolve(bool, bool) { return HgPresolveStatus::kNotPresolved; }

HgLp& linh_solver::presolveReducedLp() { return presolved_model_.lp_; }

HgSolution& linh_solver::presolveSolution() { return solution_; }

HgBasis& linh_solver::presolveBasis() { return basis_; }

void linh_solver::recordPresolveTimes(double, double) {}

bool linh_solver::runPostsolve() { return false; }

void linh_solver::clearPresolveComponent() {}

}  // namespace linh
