// One solve of each kind on the solver's model: the LP through its solver
// object, the QP through its entry, one MIP search; and the options put
// back after a step that changed them.
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/facade/HgMipEntry.h"
#include "solvers/linh/facade/HgQpEntry.h"
#include "solvers/linh/facade/HgSolveLp.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

void linh_solver::restoreOptions(const HgOptions& saved) {
    // Assignment copies every value, takes the saved log stream over and
    // re-points the log settings at this instance's own fields.
    options_ = saved;
}

HgStatus linh_solver::callSolveLp(HgLp& lp, const std::string& message) {
    HgLpSolverObject solver_object(lp, basis_, solution_, info_, *kernel_, callback_, options_, timer_,
                                   sub_solver_call_time_);
    // The kernel counts by phase over its whole life: this solve's share is
    // what its counts grew by. A solve that failed cleared them and adds
    // nothing.
    const HgSimplexInfo& counts = kernel_->info_;
    const int primal_phase1 = counts.primal_phase1_iteration_count;
    const int primal_phase2 = counts.primal_phase2_iteration_count;
    const int dual_phase1 = counts.dual_phase1_iteration_count;
    const int dual_phase2 = counts.dual_phase2_iteration_count;
    const HgStatus status = solveLp(solver_object, message);
    model_status_ = solver_object.model_status;
    const auto growth = [](int after, int before) { return after > before ? after - before : 0; };
    simplex_phase_iterations_.primal_phase1 += growth(counts.primal_phase1_iteration_count, primal_phase1);
    simplex_phase_iterations_.primal_phase2 += growth(counts.primal_phase2_iteration_count, primal_phase2);
    simplex_phase_iterations_.dual_phase1 += growth(counts.dual_phase1_iteration_count, dual_phase1);
    simplex_phase_iterations_.dual_phase2 += growth(counts.dual_phase2_iteration_count, dual_phase2);
    return status;
}

HgStatus linh_solver::callSolveQp() {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    if (model_.hessian_.dim_ > lp.num_col_) {
        hgLogDev(log_options, HgLogType::kError, "Hessian dimension = %d is incompatible with matrix dimension = %d\n",
                 model_.hessian_.dim_, lp.num_col_);
    } else if (options_.solver == "vodo" || options_.solver == "ipm") {
        hgLogUser(log_options, HgLogType::kError,
                  "VoDO is not available in this build. LINH's QP solver solves this model: leave the solver option "
                  "(linh.solver) at its default \"auto\".\n");
    } else if (entries_.qp == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "The QP solver is not available in this build\n");
    } else {
        return solveQpWith(*entries_.qp);
    }
    model_status_ = HgModelStatus::kModelError;
    solution_.value_valid = false;
    solution_.dual_valid = false;
    return HgStatus::kError;
}

HgStatus linh_solver::solveQpWith(const HgQpEntry& qp) {
    HgQpRun run{model_, options_, timer_, model_status_, basis_, solution_};
    const int result = qp.solve(run);
    if (result == 2) return HgStatus::kError;
    info_.simplex_iteration_count += run.phase1_iterations;
    info_.qp_iteration_count += run.qp_iterations;
    info_.objective_function_value = model_.objectiveValue(solution_.col_value);
    std::vector<double> gradient;
    model_.objectiveGradient(solution_.col_value, gradient);
    getKktFailures(options_, true, model_.lp_, gradient, solution_, info_, true);
    if (model_status_ == HgModelStatus::kOptimal) checkOptimality("QP");
    if (model_status_ == HgModelStatus::kOptimal && refineQpOptimum(qp) != HgStatus::kOk) return HgStatus::kWarning;
    return result == 1 ? HgStatus::kWarning : HgStatus::kOk;
}

HgMipOutcome linh_solver::solveMipOnce() {
    const HgLp& lp = model_.lp_;
    HgLp without_semi;
    const bool has_semi = lp.hasSemiVariables();
    if (has_semi)
        without_semi = withoutSemiVariables(lp, solution_, options_.primal_feasibility_tolerance,
                                            options_.mip_feasibility_tolerance);
    HgMipRequest request;
    request.callback = &callback_;
    request.options = &options_;
    request.lp = has_semi ? &without_semi : &lp;
    request.solution = &solution_;
    request.solver_name = solver_name;
    return entries_.mip->solve(request);
}

}  // namespace linh
