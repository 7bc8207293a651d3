// The MIP road of the facade: the entry that the facade declares, with a
// solve and a presolve over HgMipSolver.
#include "solvers/linh/facade/HgMipEntry.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

namespace {

HgMipOutcome solveMip(const HgMipRequest& request) {
    HgMipSolver solver(*request.callback, *request.options, *request.lp, *request.solution, false, 0);
    solver.setSolverName(request.solver_name);
    HgMipOutcome outcome;
    try {
        solver.run();
    } catch (const std::bad_alloc&) {
        // The node queue or the clique table outgrew the memory: the solve
        // ends with the memory-limit status and keeps the best point found.
        solver.modelStatus = HgModelStatus::kMemoryLimit;
    }
    outcome.model_status = solver.modelStatus;
    outcome.solution = std::move(solver.solution);
    outcome.solution_objective = solver.solutionObjective;
    outcome.bound_violation = solver.boundViolation;
    outcome.integrality_violation = solver.integralityViolation;
    outcome.row_violation = solver.rowViolation;
    outcome.dual_bound = solver.dualBound;
    outcome.primal_bound = solver.primalBound;
    outcome.gap = solver.gap;
    outcome.node_count = solver.nodeCount;
    outcome.total_lp_iterations = solver.totalLpIterations;
    outcome.primal_dual_integral = solver.primalDualIntegral;
    outcome.saved_objective_and_solution = std::move(solver.savedObjectiveAndSolution);
    outcome.sub_solver_call_time = solver.subSolverCallTime;
    return outcome;
}

HgMipPresolveOutcome presolveMip(const HgOptions& options, const HgLp& lp, int reductionLimit) {
    HgCallback callback;
    HgSolution solution;
    HgMipSolver solver(callback, options, lp, solution, false, 0);
    solver.runMipPresolve(reductionLimit);
    HgMipPresolveOutcome outcome;
    outcome.model_status = solver.modelStatus;
    outcome.presolve_status = solver.getPresolveStatus();
    outcome.presolved_model = solver.getPresolvedModel();
    outcome.postsolve_stack = solver.getPostsolveStack();
    return outcome;
}

class MipSolverEntry final : public HgMipEntry {
public:
    HgMipOutcome solve(const HgMipRequest& request) const override { return solveMip(request); }
    HgMipPresolveOutcome presolve(const HgOptions& options, const HgLp& lp, int reductionLimit) const override {
        return presolveMip(options, lp, reductionLimit);
    }
};

}  // namespace

const HgMipEntry& mipSolverEntry() {
    static const MipSolverEntry entry;
    return entry;
}

}  // namespace linh
