// The road of a solve through linh_solver: run, optimizeHg and optimizeLp,
// and the model dispatch that hands the model to the QP, MIP or LP road.
#include <optional>
#include <string>
#include <thread>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/lp/HgScaleAssess.h"
#include "solvers/linh/lp/HgUserScale.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {

namespace {

// Takes a model from the user's options to a finished solve. run puts file reading, user scaling
// and file writing around the solve, while optimizeHg and optimizeLp enter below those steps.
// calledOptimizeModel then passes the model through stages in a fixed order: threads, preparation,
// checks, QP or MIP dispatch, and last the LP road. A check or dispatch stage that returns a
// status has settled the solve, and an empty optional hands the model on. undo_mods travels along
// and tells the return step whether temporary changes must come off the model.
bool isError(HgStatus status) { return status == HgStatus::kError; }

}  // namespace

// The order of the steps matters: files are read before scaling is applied and written after it is
// removed, so both sides work in the units of the user's model.
HgStatus linh_solver::run() {
    hgLogStartRun();
    const HgLogOptions& log_options = options_.log_options;
    // The file steps fold their statuses: the worse one survives, so that a
    // failed read is never dropped and a limit before a good write is no OK.
    HgStatus read_status = HgStatus::kOk;
    if (!options_.read_solution_file.empty())
        read_status = worseStatus(read_status, readSolution(options_.read_solution_file, 0));
    if (!options_.read_basis_file.empty()) read_status = worseStatus(read_status, readBasis(options_.read_basis_file));
    // A warning is enough to stop here, before the model has been scaled. Both files are tried
    // first, so a failed solution read does not hide a problem with the basis file.
    if (read_status != HgStatus::kOk) return read_status;
    logHeader();
    hgLogUser(log_options, HgLogType::kInfo,
              "LINH has started ------------------------------------------------------------------------ %s",
              solver_name.c_str());
    reportModelStats();
    HgUserScaleData user_scale_data;
    // Success does not mean that the model was scaled: with no scale requested or chosen
    // automatically, userScale returns kOk without setting applied.
    if (isError(userScale(user_scale_data))) return HgStatus::kError;
    // The callbacks hand out the objectives of the model as the user wrote it.
    if (user_scale_data.applied) {
        // The scaled objective carries both factors, so the way back is their inverse: a cost
        // scale of 4 and a bound scale of 2 give 1 / 8. This has to follow userScale, which
        // settles both factors and offset_scaled.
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
    // The callback values go back to neutral before the error exit below. optimizeLp does not set
    // them, so a leftover factor would distort the objectives of a later solve entered there.
    callback_.objective_factor = 1.0;
    callback_.user_offset = 0.0;
    callback_.offset_scaled = false;
    // After an error no output file is written; a warning from the solve still lets the files be
    // written and is folded into their statuses.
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

// Solves with the model's own costs, without looking at multi_linear_objective_. The sub-solver
// record is initialised first, so the report covers this call alone.
HgStatus linh_solver::optimizeLp() {
    if (!options_.use_warm_start) clearSolver();
    sub_solver_call_time_.initialise();
    const HgStatus status = calledOptimizeModel();
    if (options_.log_dev_level > 0) reportSubSolverCallTime(options_.log_options, sub_solver_call_time_);
    return status;
}

// Half the hardware threads, rounded up: 8 gives 4, 7 gives 4 and 1 gives 1. The standard lets
// hardware_concurrency return 0 when the number is unknown, and the result is then 0.
int linh_solver::defaultThreadCount() { return (static_cast<int>(std::thread::hardware_concurrency()) + 1) / 2; }

HgStatus linh_solver::calledOptimizeModel() {
    HgStatus status = setUpDispatchThreads();
    // Here and after preparation a warning ends the solve just as an error does, since the test is
    // for anything but kOk.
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
    // The count is read back because an executor that already exists keeps its size. If 8 threads
    // are requested and 4 are running, the call fails below; with the option at 0 the existing
    // size is accepted.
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
    // A false flag means that an earlier solve passed preparation but never reached
    // returnFromOptimizeModel, so its changes to the model may still be in place.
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
        // Infinite costs must be dealt with before anything else uses the cost vector. If that
        // does not succeed, the solve ends with status kUnknown and no solution or basis.
        if (status != HgStatus::kOk) {
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kUnknown);
            return status;
        }
        undo_mods = true;
    }
    lp.exactResize();
    model_.hessian_.exactResize();
    // Completing a MIP start from its discrete values happens before the flag is cleared, so a
    // failure here does not block the next solve.
    if (lp.isMip() && solution_.value_valid && completeSolutionFromDiscreteAssignment() != HgStatus::kOk)
        return HgStatus::kError;
    called_return_from_optimize_model_ = false;
    // Status, ray, info and counters start afresh, so nothing from the last solve can be taken for
    // a result of this one. solution_ and basis_ are not touched here and stay available as a
    // starting point.
    model_status_ = HgModelStatus::kNotset;
    open_status_ray_.clear();
    invalidateInfo();
    info_.simplex_iteration_count = 0;
    info_.ipm_iteration_count = 0;
    info_.crossover_iteration_count = 0;
    info_.pdlp_iteration_count = 0;
    info_.qp_iteration_count = 0;
    simplex_phase_iterations_ = HgSimplexPhaseIterations();
    // A clock that is already running is left alone, so a solve started inside a longer run does
    // not start it twice.
    if (!timer_.running(HgTimer::kRunClock)) timer_.start(HgTimer::kRunClock);
    return HgStatus::kOk;
}

// return_status is passed by reference so that a status from assessLp reaches the dispatch stages.
// undo_mods is too, because the semi-variable step can add changes.
std::optional<HgStatus> linh_solver::checkModelBeforeDispatch(bool& undo_mods, HgStatus& return_status) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    // A model without columns ends as kModelEmpty whatever its rows contain, because the bounds
    // are tested only afterwards.
    if (lp.num_col_ == 0) {
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kModelEmpty);
        return returnFromOptimizeModel(HgStatus::kOk, undo_mods);
    }
    // Contradictory bounds settle the answer without a solver. Infeasible is a result and not a
    // failure, so kOk is passed on.
    if (!infeasibleBoundsOk()) {
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kInfeasible);
        return returnFromOptimizeModel(HgStatus::kOk, undo_mods);
    }
    lp.a_matrix_.ensureColwise();
    // The model status is still kNotset here, so the return step also discards the stored solution
    // and basis.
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
    // Semi-variables need this assessment only when they keep their meaning; for a relaxation
    // dispatchQpOrMip relaxes them instead.
    if (!options_.solve_relaxation) {
        bool made_mods = false;
        const HgStatus status = assessSemiVariables(lp, options_, made_mods);
        // The separate made_mods keeps an earlier true alive: if infinite costs were handled and
        // this step changes nothing, true || false still asks for the undo.
        undo_mods = undo_mods || made_mods;
        if (isError(status)) {
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kSolveError);
            return returnFromOptimizeModel(HgStatus::kError, undo_mods);
        }
    }
    return std::nullopt;
}

// An empty result means that an LP is left to solve: either the model had no discrete part and no
// Hessian, or its discrete part is being relaxed.
std::optional<HgStatus> linh_solver::dispatchQpOrMip(bool& undo_mods, HgStatus return_status) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    // The Hessian is tested before integrality, so a model with both is caught here: it is
    // refused, or solved as a QP if the relaxation was requested.
    if (model_.hessian_.dim_ != 0) {
        if (lp.isMip()) {
            if (!options_.solve_relaxation) {
                hgLogUser(log_options, HgLogType::kError, "Cannot solve MIQP problems with LINH Solver\n");
                // Setting the status is enough, because the return step clears info, solution and
                // basis for kModelError.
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
        // An unsuitable solver choice only draws a warning at this point; callSolveQp itself
        // refuses "vodo" and "ipm".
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
        // The relaxation changes the model in place, so it must be recorded in undo_mods for the
        // return step to restore the semi-variables after the LP solve.
        relaxSemiVariables(lp, made_mods);
        undo_mods = undo_mods || made_mods;
        hgLogUser(log_options, HgLogType::kInfo, "Solving LP relaxation since solve_relaxation is true\n");
    }
    return std::nullopt;
}

}  // namespace linh
