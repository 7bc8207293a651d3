/*
 * Runs one LP through PDLPSolver and turns the result into a HgSolution, a HgModelStatus and an
 * iteration count. PDLPSolver::setup must come first, as it fills the parameters the later stages
 * read. solveLpDuZero then preprocesses, scales, solves, unscales and postprocesses in that order,
 * and writes to the caller's solution only once postprocessing has succeeded. The overload taking
 * a HgLpSolverObject just unpacks it.
 */
#include "solvers/linh/pdlp/DuZeroWrapper.h"

#include <vector>

#include "core/events/dispatcher.h"
#include "core/services/global_root.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/pdlp/pdhg.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace duzero {

void PDLPSolver::setup(const HgOptions& options, HgTimer& timer) {
    logger_.initialise(options.log_dev_level, options.log_options, &timer);
    logger_.printHeader();
    run_timer_ = &timer;
    // Without a current root or its dispatcher, global_timer_ keeps the value it had.
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        global_timer_ = root->dispatcher()->find_timer("global_timer");
    hgLogUser(options.log_options, HgLogType::kInfo, "Using DuZERO first order PDLP solver on a %s\n",
              "CPU: performance may be disappointing!");
    params_.initialise();
    // A kkt_tolerance of exactly 1e-7 counts as not set: 1e-7 with a pdlp_optimality_tolerance of
    // 1e-4 gives 1e-4, while a kkt_tolerance of 1e-5 wins over either.
    params_.tolerance = options.kkt_tolerance != 1e-7 ? options.kkt_tolerance : options.pdlp_optimality_tolerance;
    params_.max_iterations = options.pdlp_iteration_limit;
    params_.time_limit = options.time_limit;
    // The scaling mode is a bit mask: 5 turns on Ruiz and PC scaling and leaves L2 off. With bit 0
    // of pdlp_features_off set, the mode is ignored and the flags stay as initialise() left them.
    if ((options.pdlp_features_off & 1) == 0) {
        params_.use_ruiz_scaling = (options.pdlp_scaling_mode & 1) != 0;
        params_.use_l2_scaling = (options.pdlp_scaling_mode & 2) != 0;
        params_.use_pc_scaling = (options.pdlp_scaling_mode & 4) != 0;
    }
    params_.ruiz_iterations = options.pdlp_ruiz_iterations;
    params_.restart_strategy = ADAPTIVE_RESTART;
    params_.use_halpern_restart = true;
    params_.step_size_strategy = options.pdlp_step_size_strategy == 0 ? FIXED : PID;
    if ((options.pdlp_features_off & 2) != 0 || options.pdlp_restart_strategy != 3)
        logger_.info("DuZERO uses Halpern restart only; ignoring pdlp_restart_strategy and restart-off feature flag.");
    if (options.pdlp_step_size_strategy != 0 && options.pdlp_step_size_strategy != 3)
        logger_.info(
            "DuZERO only supports pdlp_step_size_strategy in {0: fixed, 3: PID}; using PID for unsupported values.");
    // These point into this solver object, so it must stay where it is after setup; in return they
    // see later changes to params_.
    scaling_.params_ = &params_;
    restart_scheme_.params_ = &params_;
    params_.log_options = options.log_options;
    logger_.printParams(params_);
}

void PDLPSolver::logSummary() {
    logger_.printSummary(results_, iteration_, run_timer_ != nullptr ? run_timer_->read(HgTimer::kRunClock) : 0.0);
}

}  // namespace duzero

HgStatus solveLpDuZero(const HgOptions& options, HgTimer& timer, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                       HgModelStatus& model_status, HgInfo& info, HgCallback&) {
    using namespace duzero;
    resetModelStatusAndHgInfo(model_status, info);
    PDLPSolver solver;
    solver.setup(options, timer);
    solver.input_lp_ = &lp;
    solver.preprocessLp();
    solver.scaleProblem();
    // Sized from the solver's own lp_, not the caller's lp, so this has to follow preprocessLp.
    // Both vectors start at zero: the incoming solution is not used as a starting point.
    std::vector<double> x(static_cast<std::size_t>(solver.lp_.num_col_), 0.0);
    std::vector<double> y(static_cast<std::size_t>(solver.lp_.num_row_), 0.0);
    solver.solve(x, y);
    solver.unscaleSolution(x, y);
    HgSolution local;
    if (solver.postprocess(local) != 0) return HgStatus::kError;
    solver.logSummary();
    info.pdlp_iteration_count = solver.iteration_;
    // Stays kUnknown if the switch below reaches its default, which returns an error after the
    // solution has been replaced.
    model_status = HgModelStatus::kUnknown;
    solution.clear();
    solution.value_valid = local.value_valid;
    solution.dual_valid = local.dual_valid;
    solution.col_value = std::move(local.col_value);
    solution.col_dual = std::move(local.col_dual);
    solution.row_value = std::move(local.row_value);
    solution.row_dual = std::move(local.row_dual);
    basis.valid = false;
    switch (solver.results_.status) {
        case OPTIMAL: model_status = HgModelStatus::kOptimal; break;
        // Infeasible and unbounded return early, so the validity flags remain those set by
        // postprocess; the limit cases mark the last values as valid.
        case INFEASIBLE: model_status = HgModelStatus::kInfeasible; return HgStatus::kOk;
        case UNBOUNDED: model_status = HgModelStatus::kUnbounded; return HgStatus::kOk;
        case MAXITER: model_status = HgModelStatus::kIterationLimit; break;
        case TIMEOUT: model_status = HgModelStatus::kTimeLimit; break;
        default: return HgStatus::kError;
    }
    solution.value_valid = true;
    solution.dual_valid = true;
    return HgStatus::kOk;
}

HgStatus solveLpDuZero(HgLpSolverObject& solver_object) {
    return solveLpDuZero(solver_object.options, solver_object.timer, solver_object.lp, solver_object.basis,
                         solver_object.solution, solver_object.model_status, solver_object.info,
                         solver_object.callback);
}

}  // namespace linh
