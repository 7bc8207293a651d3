// The road of a solve through linh_solver: run, optimizeHg and optimizeLp,
// the model dispatch with its LP road, and its return step.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <thread>

#include "solvers/linh/facade/HgQpEntry.h"
#include "solvers/linh/facade/HgSolveLp.h"
#include "solvers/linh/facade/linh_solver.h"

#include "solvers/linh/facade/HgMipEntry.h"
#include "solvers/linh/facade/HgOpenStatus.h"
#include "solvers/linh/lp/HgBasisRepair.h"
#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/lp/HgLpCertificate.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/lp/HgScaleAssess.h"
#include "solvers/linh/lp/HgUserScale.h"
#include "solvers/linh/lp/HgSolutionDebug.h"
#include "solvers/linh/qcrash/QCrash.h"
#include "solvers/linh/qcrash/QCrashX.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool isError(HgStatus status) { return status == HgStatus::kError; }

// A presolve or postsolve step timed on its own clock: the seconds it added.
class ClockSpan {
public:
    ClockSpan(HgTimer& timer, int clock) : timer_(timer), clock_(clock), from_(timer.read(clock)) {
        timer_.start(clock_);
    }
    double stop() {
        timer_.stop(clock_);
        return timer_.read(clock_) - from_;
    }

private:
    HgTimer& timer_;
    int clock_;
    double from_;
};

}  // namespace

void linh_solver::restoreOptions(const HgOptions& saved) {
    // Assignment copies every value, takes the saved log stream over and
    // re-points the log settings at this instance's own fields.
    options_ = saved;
}

HgStatus linh_solver::run() {
    hgLogStartRun();
    const HgLogOptions& log_options = options_.log_options;
    // The file steps fold their statuses: the worse one survives, so that a
    // failed read is never dropped and a limit before a good write is no OK.
    HgStatus read_status = HgStatus::kOk;
    if (!options_.read_solution_file.empty())
        read_status = worseStatus(read_status, readSolution(options_.read_solution_file, 0));
    if (!options_.read_basis_file.empty()) read_status = worseStatus(read_status, readBasis(options_.read_basis_file));
    if (read_status != HgStatus::kOk) return read_status;
    logHeader();
    hgLogUser(log_options, HgLogType::kInfo,
              "LINH has started ------------------------------------------------------------------------ %s",
              solver_name.c_str());
    reportModelStats();
    HgUserScaleData user_scale_data;
    if (isError(userScale(user_scale_data))) return HgStatus::kError;
    // The callbacks hand out the objectives of the model as the user wrote it.
    if (user_scale_data.applied) {
        callback_.objective_factor = 1.0 / (user_scale_data.costScale() * user_scale_data.boundScale());
        callback_.user_offset = model_.lp_.offset_;
        callback_.offset_scaled = user_scale_data.offset_scaled;
    }
    assessExcessiveObjectiveBoundScaling(log_options, model_, user_scale_data);
    if (!options_.use_warm_start) clearSolver();
    sub_solver_call_time_.initialise();
    HgStatus status = multi_linear_objective_.empty() ? calledOptimizeModel() : multiobjectiveSolve();
    if (options_.log_dev_level > 0) reportSubSolverCallTime(log_options, sub_solver_call_time_);
    // The scaling comes off whatever the solve gave, so that the model is
    // never left scaled for the next run.
    const HgStatus unscale_status = userUnscale(user_scale_data);
    callback_.objective_factor = 1.0;
    callback_.user_offset = 0.0;
    callback_.offset_scaled = false;
    if (isError(status) || isError(unscale_status)) return HgStatus::kError;
    if (!options_.write_iis_model_file.empty())
        status = worseStatus(status, writeIisModel(options_.write_iis_model_file));
    if (!options_.write_solution_file.empty())
        status = worseStatus(status, writeSolution(options_.write_solution_file, options_.write_solution_style));
    if (!options_.write_basis_file.empty()) status = worseStatus(status, writeBasis(options_.write_basis_file));
    hgLogUser(log_options, HgLogType::kInfo,
              "LINH is completed ----------------------------------------------------------------------- %s",
              solver_name.c_str());
    return status;
}

HgStatus linh_solver::optimizeHg() {
    if (!multi_linear_objective_.empty()) return multiobjectiveSolve();
    return optimizeLp();
}

HgStatus linh_solver::optimizeLp() {
    if (!options_.use_warm_start) clearSolver();
    sub_solver_call_time_.initialise();
    const HgStatus status = calledOptimizeModel();
    if (options_.log_dev_level > 0) reportSubSolverCallTime(options_.log_options, sub_solver_call_time_);
    return status;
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

HgStatus linh_solver::callSolveMip() {
    if (entries_.mip == nullptr) {
        hgLogUser(options_.log_options, HgLogType::kError,
                  "Model <%s> has integer columns: the MIP solver is not available in this build\n",
                  model_.lp_.model_name_.c_str());
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kSolveError);
        return HgStatus::kError;
    }
    // The user's starting point survives the invalidation.
    const bool user_values = solution_.value_valid;
    std::vector<double> user_col_value;
    std::vector<double> user_row_value;
    if (user_values) {
        user_col_value = solution_.col_value;
        user_row_value = solution_.row_value;
    }
    invalidateSolverData();
    if (user_values) {
        solution_.col_value = std::move(user_col_value);
        solution_.row_value = std::move(user_row_value);
        solution_.value_valid = true;
    }
    const int log_dev_level = options_.log_dev_level;
    HgLp& lp = model_.lp_;
    HgLpMods& mods = lp.mods_;
    // Lowering a large upper bound of a semi-continuous column keeps the
    // run's numbers small; it must not decide the answer. The lowered run's
    // answer says nothing about the points beyond the lowered bounds (its
    // point need not sit on one for a better point to lie there), so the
    // model is solved again with the true bounds, from the lowered run's
    // point when it has one: that point is feasible for the true model too.
    const bool lowered = !mods.tightened_semi_upper_index.empty();
    HgSolution start;
    if (lowered) start = solution_;
    HgMipOutcome outcome = solveMipOnce();
    if (lowered) {
        hgLogUser(options_.log_options, HgLogType::kInfo,
                  "%d semi-continuous/integer variable(s) with upper bounds lowered to %g: "
                  "solving again with their true upper bounds\n",
                  static_cast<int>(mods.tightened_semi_upper_index.size()), kMaxSemiVariableUpper);
        for (std::size_t k = 0; k < mods.tightened_semi_upper_index.size(); ++k)
            lp.col_upper_[static_cast<std::size_t>(mods.tightened_semi_upper_index[k])] =
                mods.tightened_semi_upper_value[k];
        mods.tightened_semi_upper_index.clear();
        mods.tightened_semi_upper_value.clear();
        solution_ = std::move(start);
        if (outcome.solution_objective < kHgInf && outcome.solution.size() == static_cast<std::size_t>(lp.num_col_)) {
            solution_.col_value = std::move(outcome.solution);
            lp.a_matrix_.ensureColwise();
            lp.a_matrix_.productQuad(solution_.row_value, solution_.col_value);
            solution_.value_valid = true;
        }
        outcome = solveMipOnce();
    }
    if (infeasibleMipToSettle(outcome)) {
        hgLogUser(options_.log_options, HgLogType::kInfo,
                  "Presolve finds the MIP infeasible and its LP relaxation is unbounded: solving the MIP again "
                  "without presolve to determine infeasible or unbounded\n");
        const HgOptions saved = options_;
        options_.presolve = kHgFalseString;
        outcome = solveMipOnce();
        restoreOptions(saved);
    }
    // Settled whether or not the open status is allowed: the option lets it
    // stand only where no proof decides it.
    if (outcome.model_status == HgModelStatus::kUnboundedOrInfeasible)
        outcome = settleUnboundedOrInfeasibleMip(std::move(outcome));

    options_.log_dev_level = log_dev_level;
    HgStatus status = hgStatusFromHgModelStatus(outcome.model_status);
    model_status_ = outcome.model_status;
    sub_solver_call_time_.add(outcome.sub_solver_call_time, false);

    const bool has_solution = outcome.solution_objective < kHgInf;
    if (has_solution) {
        solution_.col_value = std::move(outcome.solution);
        saved_objective_and_solution_ = std::move(outcome.saved_objective_and_solution);
        lp.a_matrix_.ensureColwise();
        lp.a_matrix_.productQuad(solution_.row_value, solution_.col_value);
        solution_.value_valid = true;
    }
    if (has_solution || solution_.value_valid) {
        if (activeModifiedUpperBounds(options_, lp, solution_.col_value)) {
            solution_.value_valid = false;
            model_status_ = HgModelStatus::kSolveError;
            status = HgStatus::kError;
        }
    }
    info_.objective_function_value = outcome.solution_objective;
    const double primal_feasibility_tolerance = options_.primal_feasibility_tolerance;
    options_.primal_feasibility_tolerance = options_.mip_feasibility_tolerance;
    if (solution_.value_valid) {
        getKktFailures(options_, false, lp, lp.col_cost_, solution_, info_, false);
        // The point's rows are judged by the row rule, as the search judged it.
        countMipPrimalInfeasibilities(lp, solution_.col_value, options_.mip_feasibility_tolerance, info_);
    }
    info_.mip_node_count = outcome.node_count;
    info_.mip_dual_bound = outcome.dual_bound;
    info_.mip_gap = outcome.gap;
    info_.primal_dual_integral = outcome.primal_dual_integral;
    info_.simplex_iteration_count =
        outcome.total_lp_iterations < (int64_t{1} << 31) ? static_cast<int>(outcome.total_lp_iterations) : -1;
    info_.valid = true;
    if (model_status_ == HgModelStatus::kOptimal) status = checkOptimality("MIP");
    if (has_solution) {
        const double max_violation = std::max(outcome.bound_violation, outcome.row_violation);
        const double difference = std::fabs(max_violation - info_.max_primal_infeasibility);
        if (difference > 1e-12)
            hgLogDev(options_.log_options, HgLogType::kWarning,
                     "Inconsistent max bound violation: MIP solver (%.4g); LP (%.4g); Difference of %.4g",
                     max_violation, info_.max_primal_infeasibility, difference);
        info_.max_integrality_violation = outcome.integrality_violation;
        if (info_.max_integrality_violation > options_.mip_feasibility_tolerance)
            info_.primal_solution_status = kSolutionStatusInfeasible;
    }
    options_.primal_feasibility_tolerance = primal_feasibility_tolerance;
    return status;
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

bool linh_solver::infeasibleMipToSettle(const HgMipOutcome& outcome) {
    const HgLp& lp = model_.lp_;
    if (outcome.model_status != HgModelStatus::kInfeasible || options_.presolve == kHgFalseString ||
        lp.hasSemiVariables())
        return false;
    // A relaxation that is bounded bounds the MIP, whose optima then bear the dual reductions out.
    linh_solver relaxation;
    relaxation.passOptions(options_);
    relaxation.setOptionValue("output_flag", false);
    HgLp relaxed = lp;
    relaxed.integrality_.clear();
    relaxation.passModel(std::move(relaxed));
    relaxation.run();
    const HgModelStatus status = relaxation.getModelStatus();
    return status == HgModelStatus::kUnbounded || status == HgModelStatus::kUnboundedOrInfeasible;
}

// The running state of the LP road: its statuses, the times of its steps
// (-1 while a step has not run), the clean-up's simplex iterations and what
// the presolve left behind for postsolve.
struct linh_solver::LpRoad {
    bool undo_mods = false;
    HgStatus return_status = HgStatus::kOk;
    // The status of the last LP solve of the road.
    HgStatus call_status = HgStatus::kOk;
    bool no_basis_solver = false;
    bool skip_final_check = false;
    HgPresolveStatus presolve_status = HgPresolveStatus::kNotPresolved;
    double factor_pivot_threshold = -1;
    double initial_time = 0;
    double presolve_time = -1;
    double presolved_lp_time = -1;
    double original_lp_time = -1;
    double postsolve_time = -1;
    int postsolve_iterations = -1;
};

int linh_solver::defaultThreadCount() { return (static_cast<int>(std::thread::hardware_concurrency()) + 1) / 2; }

HgStatus linh_solver::calledOptimizeModel() {
    HgStatus status = setUpDispatchThreads();
    if (status != HgStatus::kOk) return status;
    bool undo_mods = false;
    status = prepareModelForDispatch(undo_mods);
    if (status != HgStatus::kOk) return status;
    HgStatus return_status = HgStatus::kOk;
    if (const auto outcome = checkModelBeforeDispatch(undo_mods, return_status)) return *outcome;
    if (const auto outcome = dispatchQpOrMip(undo_mods, return_status)) return *outcome;
    return solveLpRoad(undo_mods, return_status);
}

HgStatus linh_solver::setUpDispatchThreads() {
    const HgLogOptions& log_options = options_.log_options;
    if (options_.debug_level < 0) options_.debug_level = 0;
    const int threads = options_.threads != 0 ? options_.threads : defaultThreadCount();
    HgTaskExecutor::createGlobal(threads);
    max_threads_ = HgTaskExecutor::globalExecutorHandle().executor->workerCount();
    if (options_.threads != 0 && options_.threads != max_threads_) {
        hgLogUser(log_options, HgLogType::kError,
                  "Option 'threads' is set to %d but global scheduler has already been initialized to use %d threads. "
                  "The previous scheduler instance can be destroyed by calling "
                  "linh_solver::resetGlobalScheduler().",
                  options_.threads, max_threads_);
        return HgStatus::kError;
    }
    if (max_threads_ < 1) hgLogDev(log_options, HgLogType::kWarning, "WARNING: max_threads() returns %d", max_threads_);
    hgLogDev(log_options, HgLogType::kInfo, "Running with %d thread(s)", max_threads_);
    if (!called_return_from_optimize_model_) {
        hgLogDev(log_options, HgLogType::kError,
                 "Linear solver optimizeModel: called with called_return_from_optimize_model false");
        return HgStatus::kError;
    }
    return HgStatus::kOk;
}

HgStatus linh_solver::prepareModelForDispatch(bool& undo_mods) {
    HgLp& lp = model_.lp_;
    if (lp.has_infinite_cost_) {
        const HgStatus status = handleInfCost();
        if (status != HgStatus::kOk) {
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kUnknown);
            return status;
        }
        undo_mods = true;
    }
    lp.exactResize();
    model_.hessian_.exactResize();
    if (lp.isMip() && solution_.value_valid && completeSolutionFromDiscreteAssignment() != HgStatus::kOk)
        return HgStatus::kError;
    called_return_from_optimize_model_ = false;
    model_status_ = HgModelStatus::kNotset;
    open_status_ray_.clear();
    invalidateInfo();
    info_.simplex_iteration_count = 0;
    info_.ipm_iteration_count = 0;
    info_.crossover_iteration_count = 0;
    info_.pdlp_iteration_count = 0;
    info_.qp_iteration_count = 0;
    simplex_phase_iterations_ = HgSimplexPhaseIterations();
    if (!timer_.running(HgTimer::kRunClock)) timer_.start(HgTimer::kRunClock);
    return HgStatus::kOk;
}

std::optional<HgStatus> linh_solver::checkModelBeforeDispatch(bool& undo_mods, HgStatus& return_status) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    if (lp.num_col_ == 0) {
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kModelEmpty);
        return returnFromOptimizeModel(HgStatus::kOk, undo_mods);
    }
    if (!infeasibleBoundsOk()) {
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kInfeasible);
        return returnFromOptimizeModel(HgStatus::kOk, undo_mods);
    }
    lp.a_matrix_.ensureColwise();
    if (lp.a_matrix_.hasLargeValue(options_.large_matrix_value)) {
        hgLogUser(log_options, HgLogType::kError,
                  "Cannot solve a model with a |value| exceeding %g in constraint matrix", options_.large_matrix_value);
        return returnFromOptimizeModel(HgStatus::kError, undo_mods);
    }
    if (options_.debug_level >= 1) {
        return_status = interpretCallStatus(log_options, assessLp(lp, options_), return_status, "assessLp");
        if (isError(return_status)) return returnFromOptimizeModel(return_status, undo_mods);
        if (checkOptions(log_options, options_.records) != OptionStatus::kOk)
            return returnFromOptimizeModel(HgStatus::kError, undo_mods);
    }
    if (const auto outcome = settleEmptyColumnRay(undo_mods)) return *outcome;
    if (!lp.model_name_.empty())
        hgLogDev(log_options, HgLogType::kVerbose, "Solving model: <%s>; rows = %d; cols = %d  ",
                 lp.model_name_.c_str(), lp.num_row_, lp.num_col_);
    if (!options_.solve_relaxation) {
        bool made_mods = false;
        const HgStatus status = assessSemiVariables(lp, options_, made_mods);
        undo_mods = undo_mods || made_mods;
        if (isError(status)) {
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kSolveError);
            return returnFromOptimizeModel(HgStatus::kError, undo_mods);
        }
    }
    return std::nullopt;
}

std::optional<HgStatus> linh_solver::dispatchQpOrMip(bool& undo_mods, HgStatus return_status) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    if (model_.hessian_.dim_ != 0) {
        if (lp.isMip()) {
            if (!options_.solve_relaxation) {
                hgLogUser(log_options, HgLogType::kError, "Cannot solve MIQP problems with LINH Solver\n");
                model_status_ = HgModelStatus::kModelError;
                return returnFromOptimizeModel(HgStatus::kError, undo_mods);
            }
            bool made_mods = false;
            relaxSemiVariables(lp, made_mods);
            undo_mods = undo_mods || made_mods;
        }
        // The QP solver finds a local minimiser: the diagonal's sign first,
        // then the whole Hessian, must show a convex objective.
        if (!okHessianDiagonal(options_, model_.hessian_, lp.sense_) ||
            !okHessianConvex(options_, model_.hessian_, lp.sense_)) {
            hgLogUser(log_options, HgLogType::kError, "Cannot solve non-convex QP problems with LINH Solver\n");
            model_status_ = HgModelStatus::kModelError;
            return returnFromOptimizeModel(HgStatus::kError, undo_mods);
        }
        if (!solverValidForQp(options_.solver)) warnSolverInvalid(options_, "QP");
        return_status = interpretCallStatus(log_options, callSolveQp(), return_status, "callSolveQp");
        return returnFromOptimizeModel(return_status, undo_mods);
    }
    if (lp.isMip()) {
        if (!options_.solve_relaxation) {
            if (!solverValidForMip(options_.solver)) warnSolverInvalid(options_, "MIP");
            return_status = interpretCallStatus(log_options, callSolveMip(), return_status, "callSolveMip");
            return returnFromOptimizeModel(return_status, undo_mods);
        }
        bool made_mods = false;
        relaxSemiVariables(lp, made_mods);
        undo_mods = undo_mods || made_mods;
        hgLogUser(log_options, HgLogType::kInfo, "Solving LP relaxation since solve_relaxation is true\n");
    }
    return std::nullopt;
}

HgStatus linh_solver::solveLpRoad(bool undo_mods, HgStatus return_status) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    if (!solverValidForLp(options_.solver)) warnSolverInvalid(options_, "LP");
    LpRoad road;
    road.undo_mods = undo_mods;
    road.return_status = return_status;
    road.initial_time = timer_.read(HgTimer::kRunClock);
    road.no_basis_solver = (useIpm(options_.solver) && options_.run_crossover == "false") || options_.solver == "pdlp";
    const bool simplex_or_auto = options_.solver == "simplex" || options_.solver == "auto";
    if (options_.qcrash) {
        QCrashOptions qcrash_options;
        if (!getQCrashOptions(options_, qcrash_options))
            return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
        QCrashInfo qcrash_info;
        const HgStatus qcrash_status = callQCrash(lp, qcrash_options, qcrash_info);
        if (qcrash_status == HgStatus::kError) return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
        // A warning is a skipped QCrash (a row without a finite upper
        // bound): the LP solve goes on as without it.
        if (qcrash_status == HgStatus::kOk) {
            solution_.col_value = qcrash_info.column_values;
            const HgStatus crossover_status =
                callCrossover(options_, lp, basis_, solution_, model_status_, info_, callback_);
            hgLogUser(log_options, HgLogType::kInfo,
                      "Crossover following qCrash has return status of %s, and problem status is %s\n",
                      hgStatusToString(crossover_status).c_str(), utilModelStatusToString(model_status_).c_str());
            if (crossover_status == HgStatus::kError) return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
        }
    }
    if (!simplex_or_auto) basis_.clear();
    const bool no_presolve =
        simplex_or_auto && (lp.a_matrix_.numNz() == 0 || options_.presolve == "false" || basis_.useful);
    if (no_presolve) {
        if (const auto outcome = solveLpWithoutPresolve(road)) return *outcome;
    } else {
        presolveLp(road);
        if (const auto outcome = solveAfterPresolve(road)) return *outcome;
        if (road.no_basis_solver) invalidateBasis();
        if (const auto outcome = postsolveLp(road)) return *outcome;
    }
    return finishLpRoad(road);
}

void linh_solver::timedLpSolve(LpRoad& road, HgLp& lp, const std::string& message, double& time) {
    time = time < 0 ? 0.0 : time;
    time -= timer_.read(timer_.solve_clock);
    timer_.start(timer_.solve_clock);
    road.call_status = callSolveLp(lp, message);
    timer_.stop(timer_.solve_clock);
    time += timer_.read(timer_.solve_clock);
}

std::optional<HgStatus> linh_solver::solveLpWithoutPresolve(LpRoad& road) {
    HgLp& lp = model_.lp_;
    std::string message;
    if (lp.a_matrix_.numNz() == 0) {
        message = "Solving unconstrained LP";
    } else if (basis_.useful) {
        message = options_.presolve == "false" ? "Solving LP with useful basis"
                                               : "Solving LP with useful basis so presolve not used";
    } else {
        message = "Solving LP without presolve or useful basis";
    }
    kernel_->lp_name_ = message;
    if (basis_.useful) refineBasis(lp, solution_, basis_);
    timedLpSolve(road, lp, message, road.original_lp_time);
    road.return_status = interpretCallStatus(options_.log_options, road.call_status, road.return_status, "callSolveLp");
    if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
    return std::nullopt;
}

void linh_solver::presolveLp(LpRoad& road) {
    const bool requires_basis_postsolve = options_.lp_presolve_requires_basis_postsolve;
    if (road.no_basis_solver) options_.lp_presolve_requires_basis_postsolve = false;
    ClockSpan presolve_span(timer_, timer_.presolve_clock);
    road.presolve_status = runPresolve(true, false);
    road.presolve_time = presolve_span.stop();
    options_.lp_presolve_requires_basis_postsolve = requires_basis_postsolve;
    presolve_status_ = road.presolve_status;
    recordPresolveTimes(road.presolve_time, -1);
    reportPresolveReductions(options_.log_options, road.presolve_status, model_.lp_, presolveReducedLp(), solver_name);
}

std::optional<HgStatus> linh_solver::solveAfterPresolve(LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    switch (road.presolve_status) {
        case HgPresolveStatus::kNotPresolved:
        case HgPresolveStatus::kNotReduced: {
            const bool not_presolved = road.presolve_status == HgPresolveStatus::kNotPresolved;
            kernel_->lp_name_ = not_presolved ? "Original LP" : "Unreduced LP";
            timedLpSolve(
                road, lp,
                not_presolved ? "Not presolved: solving the LP" : "Problem not reduced by presolve: solving the LP",
                road.original_lp_time);
            road.return_status = interpretCallStatus(log_options, road.call_status, road.return_status, "callSolveLp");
            if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
            road.return_status = HgStatus::kOk;
            return std::nullopt;
        }
        case HgPresolveStatus::kInfeasible:
            // Presolve's dual reductions (an inequality held at equality
            // because its dual is implied nonzero) hold for the optima only:
            // on an unbounded LP they leave a reduced LP without a point. Its
            // finding is therefore settled on the original LP, as that of
            // "unbounded or infeasible" is: with a zero objective every point
            // is optimal, so there presolve's "infeasible" is a proof.
            hgLogUser(log_options, HgLogType::kInfo, "Problem status detected on presolve: %s\n",
                      utilModelStatusToString(HgModelStatus::kInfeasible).c_str());
            if (settledOpenLp(HgOpenSource::kPresolveInfeasible))
                return returnFromOptimizeModel(road.return_status, road.undo_mods);
            return settleUnboundedOrInfeasible(road);
        case HgPresolveStatus::kUnboundedOrInfeasible: return settleUnboundedOrInfeasibleFromPresolve(road);
        case HgPresolveStatus::kReduced: return solvePresolvedLp(road);
        case HgPresolveStatus::kReducedToEmpty:
            acceptEmptyPresolvedLp();
            road.return_status = HgStatus::kOk;
            return std::nullopt;
        case HgPresolveStatus::kTimeout:
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kTimeLimit);
            hgLogDev(log_options, HgLogType::kWarning, "Presolve reached timeout\n");
            return returnFromOptimizeModel(HgStatus::kWarning, road.undo_mods);
        case HgPresolveStatus::kOutOfMemory:
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kMemoryLimit);
            hgLogUser(log_options, HgLogType::kError, "Presolve fails due to memory allocation error\n");
            return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
        default:
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kPresolveError);
            hgLogDev(log_options, HgLogType::kError, "Presolve returned status %d\n",
                     static_cast<int>(road.presolve_status));
            return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
    }
}

HgStatus linh_solver::settleUnboundedOrInfeasibleFromPresolve(LpRoad& road) {
    hgLogUser(options_.log_options, HgLogType::kInfo, "Problem status detected on presolve: %s\n",
              utilModelStatusToString(HgModelStatus::kUnboundedOrInfeasible).c_str());
    // If the LP has a point it is unbounded: its feasibility decides. What
    // that proves is the answer whether or not the open status is allowed.
    if (settledOpenLp(HgOpenSource::kSolve)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
    if (options_.allow_unbounded_or_infeasible) {
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kUnboundedOrInfeasible);
        return returnFromOptimizeModel(road.return_status, road.undo_mods);
    }
    return settleUnboundedOrInfeasible(road);
}

HgStatus linh_solver::settleUnboundedOrInfeasible(LpRoad& road) {
    const HgOptions saved = options_;
    options_.solver = "simplex";
    options_.simplex_strategy = kSimplexStrategyPrimal;
    timedLpSolve(road, model_.lp_, "Solving the original LP with primal simplex to determine infeasible or unbounded",
                 road.original_lp_time);
    restoreOptions(saved);
    info_.valid = true;
    return returnFromOptimizeModel(road.return_status, road.undo_mods);
}

std::optional<HgStatus> linh_solver::solvePresolvedLp(LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& reduced_lp = presolveReducedLp();
    reduced_lp.origin_name_ = "Reduced LP";
    reduced_lp.setMatrixDimensions();
    reduced_lp.a_matrix_.assessSmallValues(log_options, options_.small_matrix_value);
    road.return_status =
        interpretCallStatus(log_options, cleanBounds(options_, reduced_lp), road.return_status, "cleanBounds");
    if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
    kernel_->clear();
    kernel_->setPointers(&callback_, &options_, &timer_);
    kernel_->lp_name_ = "Presolved LP";
    const double objective_bound = options_.objective_bound;
    options_.objective_bound = kInf;
    timedLpSolve(road, reduced_lp, "Solving the presolved LP", road.presolved_lp_time);
    if (kernel_->status_.initialised_for_solve) road.factor_pivot_threshold = kernel_->info_.factor_pivot_threshold;
    options_.objective_bound = objective_bound;
    road.return_status = interpretCallStatus(log_options, road.call_status, road.return_status, "callSolveLp");
    if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
    road.return_status = HgStatus::kOk;
    switch (model_status_) {
        case HgModelStatus::kInfeasible:
        case HgModelStatus::kUnboundedOrInfeasible:
        case HgModelStatus::kUnbounded:
        case HgModelStatus::kTimeLimit:
        case HgModelStatus::kIterationLimit:
        case HgModelStatus::kInterrupt:
            kernel_->clear();
            kernel_->setPointers(&callback_, &options_, &timer_);
            setHgModelStatusAndClearSolutionAndBasis(model_status_);
            road.skip_final_check = true;
            break;
        default: break;
    }
    return std::nullopt;
}

void linh_solver::acceptEmptyPresolvedLp() {
    solution_.clear();
    basis_.clear();
    basis_.debug_origin_name = "Presolve to empty";
    basis_.valid = true;
    basis_.useful = true;
    basis_.alien = false;
    basis_.was_alien = false;
    solution_.value_valid = true;
    solution_.dual_valid = true;
    model_status_ = HgModelStatus::kOptimal;
}

std::optional<HgStatus> linh_solver::postsolveLp(LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    const bool reduced = road.presolve_status == HgPresolveStatus::kReduced;
    const bool run_postsolve =
        road.presolve_status == HgPresolveStatus::kReducedToEmpty ||
        (reduced && (model_status_ == HgModelStatus::kOptimal || model_status_ == HgModelStatus::kUnknown));
    if (!run_postsolve) return std::nullopt;
    if (model_status_ == HgModelStatus::kUnknown)
        hgLogUser(log_options, HgLogType::kWarning, "Running postsolve on non-optimal solution of reduced LP");
    presolveSolution() = solution_;
    presolveBasis() = basis_;
    if (reduced) callLpKktCheck(presolveReducedLp(), "Before postsolve");
    ClockSpan postsolve_span(timer_, timer_.postsolve_clock);
    const bool postsolved = runPostsolve();
    road.postsolve_time = postsolve_span.stop();
    recordPresolveTimes(road.presolve_time, road.postsolve_time);
    if (!postsolved) {
        hgLogUser(log_options, HgLogType::kError, "Postsolve return status is %d\n", 0);
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kPostsolveError);
        return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
    }
    hgLogUser(log_options, HgLogType::kInfo, "Performed postsolve");
    solution_ = presolveSolution();
    solution_.value_valid = true;
    solution_.dual_valid = true;
    if (!basis_.valid) {
        invalidateBasis();
        return std::nullopt;
    }
    return cleanUpAfterPostsolve(road);
}

std::optional<HgStatus> linh_solver::cleanUpAfterPostsolve(LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    const HgBasis& postsolve_basis = presolveBasis();
    basis_.valid = true;
    basis_.useful = true;
    basis_.col_status = postsolve_basis.col_status;
    basis_.row_status = postsolve_basis.row_status;
    basis_.debug_origin_name += ": after postsolve";
    const int debug_level = options_.debug_level;
    if (debugHgSolution("After returning from postsolve", options_, lp, solution_, basis_, model_status_, info_,
                        false) == HgDebugStatus::kLogicalError)
        return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
    options_.debug_level = debug_level;
    const HgOptions saved = options_;
    options_.solver = "simplex";
    options_.simplex_strategy = kSimplexStrategyChoose;
    options_.simplex_min_concurrency = 1;
    options_.simplex_max_concurrency = 1;
    if (road.factor_pivot_threshold > 0) options_.factor_pivot_threshold = road.factor_pivot_threshold;
    refineBasis(lp, solution_, basis_);
    invalidateSpx();
    kernel_->lp_name_ = "Postsolve LP";
    const int iterations_before = info_.simplex_iteration_count;
    timedLpSolve(road, lp, "Solving original LP from solution after postsolve", road.original_lp_time);
    road.return_status = interpretCallStatus(log_options, road.call_status, HgStatus::kOk, "callSolveLp");
    restoreOptions(saved);
    if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
    road.postsolve_iterations = info_.simplex_iteration_count - iterations_before;
    if (road.postsolve_iterations > 0)
        hgLogUser(log_options, HgLogType::kInfo, "Required %d simplex iterations after postsolve\n",
                  road.postsolve_iterations);
    return std::nullopt;
}

HgStatus linh_solver::finishLpRoad(LpRoad& road) {
    // The interior point without crossover stops at "unbounded or
    // infeasible" when it meets a ray it cannot follow; without leave to
    // answer that, the simplex settles which of the two holds.
    if (model_status_ == HgModelStatus::kUnboundedOrInfeasible && useIpm(options_.solver) &&
        options_.run_crossover != "true" && !options_.allow_unbounded_or_infeasible && !model_.lp_.isMip()) {
        hgLogUser(options_.log_options, HgLogType::kInfo,
                  "Interior point found the LP %s: settling it with the simplex\n",
                  utilModelStatusToString(HgModelStatus::kUnboundedOrInfeasible).c_str());
        kernel_->clear();
        kernel_->setPointers(&callback_, &options_, &timer_);
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kNotset);
        reportLpRoadTimes(road);
        return settleUnboundedOrInfeasible(road);
    }
    // Where the open status is allowed, a solve that ends in it is settled
    // all the same: the open status stands only where no proof decides it.
    if (model_status_ == HgModelStatus::kUnboundedOrInfeasible && options_.allow_unbounded_or_infeasible &&
        !model_.lp_.isMip() && settledOpenLp(HgOpenSource::kSolve)) {
        reportLpRoadTimes(road);
        return returnFromOptimizeModel(road.return_status, road.undo_mods);
    }
    if (!road.skip_final_check) {
        // A status the road did not expect may leave a solution sized for a
        // reduced LP: it is sized to the incumbent before it is checked.
        forceHgSolutionBasisSize();
        callLpKktCheck(model_.lp_, "");
        info_.valid = true;
    }
    reportLpRoadTimes(road);
    return returnFromOptimizeModel(hgStatusFromHgModelStatus(model_status_), road.undo_mods);
}

void linh_solver::reportLpRoadTimes(const LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    const double total_time = timer_.read(HgTimer::kRunClock) - road.initial_time;
    if (road.postsolve_iterations >= 0) {
        hgLogDev(log_options, HgLogType::kInfo, "Postsolve  : %d", road.postsolve_iterations);
    } else {
        hgLogDev(log_options, HgLogType::kInfo, "Postsolve  : \n");
    }
    if (total_time > 0) hgLogUser(log_options, HgLogType::kInfo, "Time all              = %.3f sec", total_time);
    if (road.presolve_time > 0)
        hgLogUser(log_options, HgLogType::kInfo, "Time Presolve         = %.3f sec", road.presolve_time);
    if (road.presolved_lp_time > 0)
        hgLogUser(log_options, HgLogType::kInfo, "Time Presolve LP      = %.3f sec", road.presolved_lp_time);
    if (road.original_lp_time > 0)
        hgLogUser(log_options, HgLogType::kInfo, "Time Original LP      = %.3f sec", road.original_lp_time);
    if (total_time <= 0) return;
    hgLogDev(log_options, HgLogType::kInfo, "For LP model          = <%s>", model_.lp_.model_name_.c_str());
    const auto share = [total_time](double time) { return static_cast<int>(100.0 * time / total_time); };
    double sum_time = 0;
    const struct {
        const char* format;
        double time;
    } lines[] = {{"| Presolve time       = %.3f sec (%d%%)", road.presolve_time},
                 {"| Solve presolved LP  = %.3f sec (%d%%)", road.presolved_lp_time},
                 {"| Postsolve           = %.3f sec (%d%%)", road.postsolve_time},
                 {"| Solve original LP   = %.3f sec (%d%%)", road.original_lp_time}};
    for (const auto& line : lines) {
        if (line.time <= 0) continue;
        sum_time += line.time;
        hgLogDev(log_options, HgLogType::kInfo, line.format, line.time, share(line.time));
    }
    const double relative = std::fabs(sum_time - total_time) / total_time;
    if (relative > 0.1)
        hgLogDev(log_options, HgLogType::kInfo,
                 "Strange: Solve time = %g sec; Sum times = %g: relative difference = %g ", total_time, sum_time,
                 relative);
}

HgStatus linh_solver::returnFromOptimizeModel(HgStatus run_return_status, bool undo_mods) {
    const HgLogOptions& log_options = options_.log_options;
    HgStatus return_status = hgStatusFromHgModelStatus(model_status_);
    if (return_status != run_return_status)
        hgLogDev(log_options, HgLogType::kWarning,
                 "linh_solver::returnFromOptimizeModel: (return_status = %d) != (%d = run_return_status)  For "
                 "model_status_ = %s",
                 static_cast<int>(return_status), static_cast<int>(run_return_status),
                 utilModelStatusToString(model_status_).c_str());
    const HgLp& lp = model_.lp_;
    switch (model_status_) {
        case HgModelStatus::kNotset:
        case HgModelStatus::kLoadError:
        case HgModelStatus::kModelError:
        case HgModelStatus::kPresolveError:
        case HgModelStatus::kSolveError:
        case HgModelStatus::kPostsolveError:
        case HgModelStatus::kModelEmpty:
        case HgModelStatus::kMemoryLimit:
            invalidateInfo();
            invalidateSolution();
            invalidateBasis();
            break;
        case HgModelStatus::kUnboundedOrInfeasible:
            if (!(options_.allow_unbounded_or_infeasible ||
                  (useIpm(options_.solver) && options_.run_crossover == "true") || options_.solver == "pdlp" ||
                  lp.isMip())) {
                hgLogUser(log_options, HgLogType::kError,
                          "returnFromHg: HgModelStatus::kUnboundedOrInfeasible is not permitted\n");
                return_status = HgStatus::kError;
            }
            break;
        default: break;
    }
    const auto logical = [](HgDebugStatus status) { return status == HgDebugStatus::kLogicalError; };
    if (solution_.value_valid && logical(debugPrimalSolutionRightSize(options_, lp, solution_)))
        return_status = HgStatus::kError;
    if (solution_.dual_valid && logical(debugDualSolutionRightSize(options_, lp, solution_)))
        return_status = HgStatus::kError;
    if (basis_.valid && logical(debugBasisRightSize(options_, lp, basis_))) return_status = HgStatus::kError;
    if (solution_.value_valid) {
        if (logical(debugHgSolution("Return from optimizeModel:", options_, lp, solution_, basis_, model_status_, info_,
                                    true)))
            return_status = HgStatus::kError;
        if (logical(debugInfo(options_, lp, basis_, solution_, info_, model_status_))) return_status = HgStatus::kError;
    }
    called_return_from_optimize_model_ = true;
    if (undo_mods) {
        restoreInfCost(return_status);
        model_.lp_.unapplyMods();
    }
    if (!(options_.solver == "auto" && lp.isMip() && !options_.solve_relaxation)) reportSolvedLpQpStats();
    return returnFromHg(return_status);
}

void linh_solver::reportSolvedLpQpStats() {
    if (!options_.output_flag) return;
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    if (!lp.model_name_.empty())
        hgLogUser(log_options, HgLogType::kInfo, "Model name            = %s ", lp.model_name_.c_str());
    hgLogUser(log_options, HgLogType::kInfo, "Model status          = %s (%d)",
              utilModelStatusToString(model_status_).c_str(), static_cast<int>(model_status_));
    if (info_.valid) {
        const struct {
            const char* format;
            int count;
        } counts[] = {{"Simplex iterations    = %d ", info_.simplex_iteration_count},
                      {"IPM iterations        = %d ", info_.ipm_iteration_count},
                      {"Crossover iterations  = %d ", info_.crossover_iteration_count},
                      {"PDLP iterations       = %d ", info_.pdlp_iteration_count},
                      {"QP ASM iterations     = %d ", info_.qp_iteration_count}};
        for (const auto& line : counts)
            if (line.count != 0) hgLogUser(log_options, HgLogType::kInfo, line.format, line.count);
        // In the model's units: a run that scales the costs solves a scaled
        // model, whose objective is not the user's.
        const double objective = callback_.userObjective(info_.objective_function_value, lp.offset_);
        if (std::isinf(objective) || std::isnan(objective)) {
            hgLogUser(log_options, HgLogType::kWarning, "Objective value       = unknown ");
        } else {
            hgLogUser(log_options, HgLogType::kInfo, "Objective value       = %.12f ", objective);
        }
    }
    if (solution_.dual_valid)
        hgLogUser(log_options, HgLogType::kInfo, "P-D objectiv accuracy = %g", info_.primal_dual_objective_error);
    if (!options_.timeless_log)
        hgLogUser(log_options, HgLogType::kInfo, "LINH solver run time  = %.3f sec", getRunTime());
}

// The run's side of the settling of an open status (HgOpenStatus.h): the
// solves it asks for, and the run's steps that call it.

HgRelaxation solveRelaxation(HgLp lp, double time_limit) {
    lp.integrality_.clear();
    HgRelaxation out;
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    if (const HgTaskExecutor* executor = HgTaskExecutor::globalExecutorHandle().executor)
        solver.setOptionValue("threads", executor->workerCount());
    if (time_limit < kHgInf) solver.setOptionValue("time_limit", std::max(time_limit, 0.0));
    solver.setOptionValue("presolve", kHgFalseString);
    solver.setOptionValue("solver", kSimplexString);
    solver.setOptionValue(kSimplexStrategyString, static_cast<int>(kSimplexStrategyPrimal));
    solver.setOptionValue("allow_unbounded_or_infeasible", false);
    const int columns = lp.num_col_;
    if (solver.passModel(std::move(lp)) == HgStatus::kError || solver.run() == HgStatus::kError) return out;
    out.status = solver.getModelStatus();
    if (out.status != HgModelStatus::kUnbounded) return out;
    bool has_ray = false;
    out.ray.assign(static_cast<std::size_t>(columns), 0.0);
    // Without a ray of the simplex, the relaxation's own settling has one
    // (a column in no row).
    if (solver.getPrimalRay(has_ray, out.ray.data()) == HgStatus::kError || !has_ray)
        out.ray = solver.getOpenStatusRay();
    return out;
}

double linh_solver::openStatusTimeLeft() const {
    if (!(options_.time_limit < kHgInf)) return kHgInf;
    const double used = timer_.running(HgTimer::kRunClock) ? timer_.read(HgTimer::kRunClock) : 0.0;
    return std::max(options_.time_limit - used, 0.0);
}

HgModelStatus linh_solver::searchOpenPoint(HgOpenProof& proof) {
    HgLp& lp = model_.lp_;
    if (lp.isMip()) {
        // The MIP with its costs at zero, from the run's own start.
        std::vector<double> cost(static_cast<std::size_t>(lp.num_col_), 0.0);
        std::swap(cost, lp.col_cost_);
        proof.search = solveMipOnce();
        std::swap(cost, lp.col_cost_);
        if (proof.search.solution_objective < kHgInf &&
            proof.search.solution.size() == static_cast<std::size_t>(lp.num_col_))
            proof.point = proof.search.solution;
        return proof.search.model_status;
    }
    const HgModelStatus status = solveWithZeroObjective();
    if (status == HgModelStatus::kOptimal) proof.point = zero_objective_point_;
    return status;
}

HgOpenProof linh_solver::settleOpenStatus(const HgOpenRequest& request) {
    const bool mip = model_.lp_.isMip() && !options_.solve_relaxation;
    HgOpenReading reading;
    reading.mip = mip;
    reading.tolerance = mip ? options_.mip_feasibility_tolerance : options_.primal_feasibility_tolerance;
    reading.log_options = &options_.log_options;
    HgOpenSearch search;
    search.relaxation = [this]() { return solveRelaxation(model_.lp_, openStatusTimeLeft()); };
    search.point = [this](HgOpenProof& proof) { return searchOpenPoint(proof); };
    return linh::settleOpenStatus(model_.lp_, reading, search, request);
}

HgMipOutcome linh_solver::settleUnboundedOrInfeasibleMip(HgMipOutcome outcome) {
    hgLogUser(options_.log_options, HgLogType::kInfo, "The MIP is infeasible or unbounded: settling which\n");
    HgOpenProof proof = settleOpenStatus(HgOpenRequest{});
    if (proof.status == HgModelStatus::kOptimal) return std::move(proof.search);  // no objective: its point is optimal
    if (proof.status != HgModelStatus::kNotset) outcome.model_status = proof.status;
    return outcome;
}

int linh_solver::emptyColumnRay() const {
    const HgLp& lp = model_.lp_;
    if (model_.hessian_.dim_ != 0 || lp.hasSemiVariables()) return -1;
    const HgLpCells cells(lp.a_matrix_);
    return static_cast<int>(zb::math::improving_column_in_no_row(certificateView(lp, cells)));
}

std::optional<HgStatus> linh_solver::settleEmptyColumnRay(bool undo_mods) {
    const int col = emptyColumnRay();
    if (col < 0) return std::nullopt;
    const HgLp& lp = model_.lp_;
    const auto j = static_cast<std::size_t>(col);
    hgLogUser(options_.log_options, HgLogType::kInfo,
              "Column %s is in no row and its cost %.12g improves towards an infinite bound: the model is unbounded "
              "if it has a point, which a solve with a zero objective decides\n",
              j < lp.col_names_.size() ? lp.col_names_[j].c_str() : std::to_string(col).c_str(), lp.col_cost_[j]);
    if (!settledOpenLp(HgOpenSource::kEmptyColumn, col)) return std::nullopt;
    return returnFromOptimizeModel(HgStatus::kOk, undo_mods);
}

bool linh_solver::settledOpenLp(HgOpenSource source, int column) {
    HgOpenRequest request;
    request.source = source;
    request.column = column;
    HgOpenProof proof = settleOpenStatus(request);
    if (proof.status != HgModelStatus::kInfeasible && proof.status != HgModelStatus::kUnbounded) return false;
    setHgModelStatusAndClearSolutionAndBasis(proof.status);
    open_status_ray_ = std::move(proof.ray);
    info_.valid = true;
    return true;
}

HgModelStatus linh_solver::solveWithZeroObjective() const {
    linh_solver feasibility;
    feasibility.passOptions(options_);
    feasibility.setOptionValue("output_flag", false);
    // The simplex ends in a point or in a proof that there is none; an
    // interior or first-order method may end in neither.
    if (!model_.lp_.isMip()) feasibility.setOptionValue("solver", kSimplexString);
    HgLp zero = model_.lp_;
    zero.col_cost_.assign(zero.col_cost_.size(), 0.0);
    zero.offset_ = 0;
    feasibility.passModel(std::move(zero));
    feasibility.run();
    zero_objective_point_.clear();
    if (feasibility.getModelStatus() == HgModelStatus::kOptimal && feasibility.getSolution().value_valid)
        zero_objective_point_ = feasibility.getSolution().col_value;
    return feasibility.getModelStatus();
}

}  // namespace linh
