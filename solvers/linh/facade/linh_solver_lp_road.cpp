// The LP road: the solve without presolve, or presolve, the reduced LP's
// solve, postsolve and the clean-up on the original LP, each step's time.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "solvers/linh/facade/HgOpenStatus.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgBasisRepair.h"
#include "solvers/linh/lp/HgSolutionDebug.h"
#include "solvers/linh/qcrash/QCrash.h"
#include "solvers/linh/qcrash/QCrashX.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// Takes the model's LP from the chosen options to a final model status, solution and basis, either
// by solving it directly or by presolve, a solve of the reduced LP, postsolve and a simplex
// clean-up. One LpRoad object is passed through the steps and carries their statuses and times,
// while the results live in the solver's own members. A step that returns a status ends the road
// with it; a step that returns nullopt lets solveLpRoad go on to the next. Options changed for one
// step are put back before the road continues, and each exit goes through returnFromOptimizeModel.
constexpr double kInf = std::numeric_limits<double>::infinity();

bool isError(HgStatus status) { return status == HgStatus::kError; }

// A presolve or postsolve step timed on its own clock: the seconds it added.
class ClockSpan {
public:
    // The clock accumulates over its uses, so the reading is taken before the start and subtracted
    // in stop(): a clock at 2.0 that reads 3.5 afterwards yields 1.5 seconds.
    ClockSpan(HgTimer& timer, int clock) : timer_(timer), clock_(clock), from_(timer.read(clock)) {
        timer_.start(clock_);
    }
    // Has to be called for the clock to be stopped, as there is no destructor that would do it.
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

// The running state of the LP road: its statuses, the times of its steps
// (-1 while a step has not run), the clean-up's simplex iterations and what
// the presolve left behind for postsolve.
struct linh_solver::LpRoad {
    // Handed unchanged to returnFromOptimizeModel at whichever point the road ends.
    bool undo_mods = false;
    HgStatus return_status = HgStatus::kOk;
    // The status of the last LP solve of the road.
    HgStatus call_status = HgStatus::kOk;
    // True for PDLP and for interior point with crossover set to "false". It turns off the basis
    // part of postsolve and the simplex clean-up.
    bool no_basis_solver = false;
    // Set when the reduced LP ended in a status such as infeasible or time limit: its solution has
    // been cleared, so there is nothing for the final check to look at.
    bool skip_final_check = false;
    HgPresolveStatus presolve_status = HgPresolveStatus::kNotPresolved;
    // The pivot threshold the simplex ended with on the reduced LP, reused by the clean-up. It
    // stays at -1 if the kernel was not initialised for that solve.
    double factor_pivot_threshold = -1;
    double initial_time = 0;
    double presolve_time = -1;
    double presolved_lp_time = -1;
    double original_lp_time = -1;
    double postsolve_time = -1;
    // Zero and -1 differ: 0 means that the clean-up ran and needed no iterations, -1 that it did
    // not get to its count.
    int postsolve_iterations = -1;
};

// Chooses between the two paths and runs their steps in order. The steps depend on what the
// earlier ones left in model_status_, solution_ and basis_, so their order matters.
HgStatus linh_solver::solveLpRoad(bool undo_mods, HgStatus return_status) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    if (!solverValidForLp(options_.solver)) warnSolverInvalid(options_, "LP");
    LpRoad road;
    road.undo_mods = undo_mods;
    road.return_status = return_status;
    road.initial_time = timer_.read(HgTimer::kRunClock);
    // The string must be exactly "false" for this: with any other crossover setting, interior
    // point is treated as a solver that can deliver a basis.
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
            // The QCrash point is the input of crossover, which works on basis_ and solution_.
            // What it leaves in basis_ counts in the choice below, where a useful basis makes the
            // simplex skip presolve.
            solution_.col_value = qcrash_info.column_values;
            const HgStatus crossover_status =
                callCrossover(options_, lp, basis_, solution_, model_status_, info_, callback_);
            hgLogUser(log_options, HgLogType::kInfo,
                      "Crossover following qCrash has return status of %s, and problem status is %s\n",
                      hgStatusToString(crossover_status).c_str(), utilModelStatusToString(model_status_).c_str());
            if (crossover_status == HgStatus::kError) return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
        }
    }
    // Solvers other than simplex and auto do not start from a basis, so an earlier one is dropped,
    // including one that crossover has just produced.
    if (!simplex_or_auto) basis_.clear();
    // For the simplex, presolve is skipped if the matrix has no nonzeros, if it is switched off,
    // or if there is a useful basis of the original LP to start from. The other solvers go through
    // presolveLp whatever the option says, and the status from runPresolve decides how they
    // proceed.
    const bool no_presolve =
        simplex_or_auto && (lp.a_matrix_.numNz() == 0 || options_.presolve == "false" || basis_.useful);
    if (no_presolve) {
        if (const auto outcome = solveLpWithoutPresolve(road)) return *outcome;
    } else {
        presolveLp(road);
        if (const auto outcome = solveAfterPresolve(road)) return *outcome;
        // This has to come between the solve and postsolve: postsolveLp tests basis_.valid, and
        // without a valid basis it accepts the postsolved values and leaves out the clean-up. It
        // also covers the empty reduced LP, whose basis was marked valid.
        if (road.no_basis_solver) invalidateBasis();
        if (const auto outcome = postsolveLp(road)) return *outcome;
    }
    return finishLpRoad(road);
}

void linh_solver::timedLpSolve(LpRoad& road, HgLp& lp, const std::string& message, double& time) {
    // A time of -1 means "not run yet" and becomes 0 first; later solves add to the sum. With the
    // clock going from 4 to 6, -1 becomes 0, then -4, then 2. A second solve from 6 to 7 makes it
    // 3.
    time = time < 0 ? 0.0 : time;
    time -= timer_.read(timer_.solve_clock);
    timer_.start(timer_.solve_clock);
    // The status is only stored here. Callers that want it to count merge it into return_status
    // with interpretCallStatus.
    road.call_status = callSolveLp(lp, message);
    timer_.stop(timer_.solve_clock);
    time += timer_.read(timer_.solve_clock);
}

std::optional<HgStatus> linh_solver::solveLpWithoutPresolve(LpRoad& road) {
    HgLp& lp = model_.lp_;
    std::string message;
    // The empty matrix is tested first, so an LP without nonzeros gets this message even if its
    // basis is useful.
    if (lp.a_matrix_.numNz() == 0) {
        message = "Solving unconstrained LP";
    } else if (basis_.useful) {
        message = options_.presolve == "false" ? "Solving LP with useful basis"
                                               : "Solving LP with useful basis so presolve not used";
    } else {
        message = "Solving LP without presolve or useful basis";
    }
    kernel_->lp_name_ = message;
    // Only a useful basis is refined before the solve; in the other cases the solver makes its own
    // start.
    if (basis_.useful) refineBasis(lp, solution_, basis_);
    timedLpSolve(road, lp, message, road.original_lp_time);
    road.return_status = interpretCallStatus(options_.log_options, road.call_status, road.return_status, "callSolveLp");
    if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
    return std::nullopt;
}

void linh_solver::presolveLp(LpRoad& road) {
    const bool requires_basis_postsolve = options_.lp_presolve_requires_basis_postsolve;
    // A solver that gives no basis has none to postsolve, so the requirement is lifted for this
    // presolve. The user's value is put back below, before anything else can return.
    if (road.no_basis_solver) options_.lp_presolve_requires_basis_postsolve = false;
    ClockSpan presolve_span(timer_, timer_.presolve_clock);
    road.presolve_status = runPresolve(true, false);
    road.presolve_time = presolve_span.stop();
    options_.lp_presolve_requires_basis_postsolve = requires_basis_postsolve;
    presolve_status_ = road.presolve_status;
    // The -1 stands for a postsolve that has not run; postsolveLp records both times once it has.
    recordPresolveTimes(road.presolve_time, -1);
    reportPresolveReductions(options_.log_options, road.presolve_status, model_.lp_, presolveReducedLp(), solver_name);
}

// Maps the outcome of presolve to the next step. Only an unreduced LP, a reduced LP and an empty
// one can let the road go on; the remaining cases return a final status from here.
std::optional<HgStatus> linh_solver::solveAfterPresolve(LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    switch (road.presolve_status) {
        case HgPresolveStatus::kNotPresolved:
        // Both cases solve the original LP and differ in name and message alone. postsolveLp then
        // has nothing to undo and returns at once.
        case HgPresolveStatus::kNotReduced: {
            const bool not_presolved = road.presolve_status == HgPresolveStatus::kNotPresolved;
            kernel_->lp_name_ = not_presolved ? "Original LP" : "Unreduced LP";
            timedLpSolve(
                road, lp,
                not_presolved ? "Not presolved: solving the LP" : "Problem not reduced by presolve: solving the LP",
                road.original_lp_time);
            road.return_status = interpretCallStatus(log_options, road.call_status, road.return_status, "callSolveLp");
            if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
            // A warning from the solve is dropped at this point; the status returned at the end
            // comes from model_status_.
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
        // No solve is needed, but the original variables still have no values, so the road goes on
        // to postsolve.
        case HgPresolveStatus::kReducedToEmpty:
            acceptEmptyPresolvedLp();
            road.return_status = HgStatus::kOk;
            return std::nullopt;
        case HgPresolveStatus::kTimeout:
            // There is no reduced LP to work with after a timeout, so the road ends with a warning
            // instead of trying the original LP.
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

// Works through three answers in order: a proof that decides the status, the open status if the
// options allow it, and otherwise a primal simplex solve of the original LP.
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

// Primal simplex tells the two statuses apart: its first phase looks for a feasible point, and its
// second, starting from one, can find an unbounded ray.
HgStatus linh_solver::settleUnboundedOrInfeasible(LpRoad& road) {
    // The whole option set is saved so that solver and strategy are changed for this one solve
    // only.
    const HgOptions saved = options_;
    options_.solver = "simplex";
    options_.simplex_strategy = kSimplexStrategyPrimal;
    timedLpSolve(road, model_.lp_, "Solving the original LP with primal simplex to determine infeasible or unbounded",
                 road.original_lp_time);
    restoreOptions(saved);
    // Set here because this exit does not reach the end of finishLpRoad, where the flag is
    // otherwise set.
    info_.valid = true;
    return returnFromOptimizeModel(road.return_status, road.undo_mods);
}

// Cleans and solves the reduced LP, then decides whether postsolve gets anything. On return
// model_status_ is that of the reduced LP, and postsolveLp and finishLpRoad act on it.
std::optional<HgStatus> linh_solver::solvePresolvedLp(LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& reduced_lp = presolveReducedLp();
    reduced_lp.origin_name_ = "Reduced LP";
    reduced_lp.setMatrixDimensions();
    reduced_lp.a_matrix_.assessSmallValues(log_options, options_.small_matrix_value);
    // Bounds are cleaned before the kernel is prepared, so an error here ends the road with no
    // solve started.
    road.return_status =
        interpretCallStatus(log_options, cleanBounds(options_, reduced_lp), road.return_status, "cleanBounds");
    if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
    kernel_->clear();
    // Wherever the road clears the kernel, it hands it the callback, options and timer again
    // before further use.
    kernel_->setPointers(&callback_, &options_, &timer_);
    kernel_->lp_name_ = "Presolved LP";
    // The objective bound is lifted while the reduced LP is solved, so that the solve is not cut
    // short by it. It is put back before the status is tested, and so holds again on the error
    // exit too.
    const double objective_bound = options_.objective_bound;
    options_.objective_bound = kInf;
    timedLpSolve(road, reduced_lp, "Solving the presolved LP", road.presolved_lp_time);
    // Read at once after the solve, since the switch below may clear the kernel.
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
            // These statuses give no solution worth mapping back. The kernel, solution and basis
            // are cleared while the status is kept, and postsolveLp, which wants optimal or
            // unknown, then does nothing.
            kernel_->clear();
            kernel_->setPointers(&callback_, &options_, &timer_);
            setHgModelStatusAndClearSolutionAndBasis(model_status_);
            road.skip_final_check = true;
            break;
        default: break;
    }
    return std::nullopt;
}

// An LP without rows and columns is optimal as it stands: the solution and basis are valid
// although their vectors are empty. Postsolve fills in the values of the original LP from there.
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
    // A reduced LP qualifies if it ended optimal or unknown. Any other status, and an LP that was
    // not reduced, leaves with nullopt, so that finishLpRoad sees model_status_ as it is.
    const bool run_postsolve =
        road.presolve_status == HgPresolveStatus::kReducedToEmpty ||
        (reduced && (model_status_ == HgModelStatus::kOptimal || model_status_ == HgModelStatus::kUnknown));
    if (!run_postsolve) return std::nullopt;
    if (model_status_ == HgModelStatus::kUnknown)
        hgLogUser(log_options, HgLogType::kWarning, "Running postsolve on non-optimal solution of reduced LP");
    // Postsolve works on the presolve's own solution and basis, so the reduced LP's results are
    // copied in first, and the original LP's results are taken from the same places afterwards.
    presolveSolution() = solution_;
    presolveBasis() = basis_;
    // An LP reduced to empty has no solve behind it that could be checked.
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
    // Here the road ends with values and no basis. The simplex needs a basis to start from, so no
    // clean-up follows and model_status_ stays as the reduced LP left it.
    if (!basis_.valid) {
        invalidateBasis();
        return std::nullopt;
    }
    return cleanUpAfterPostsolve(road);
}

// Starts the simplex on the original LP from the postsolved basis, to remove what infeasibilities
// postsolve may have left. If the basis is already optimal, this takes no iterations.
std::optional<HgStatus> linh_solver::cleanUpAfterPostsolve(LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    const HgBasis& postsolve_basis = presolveBasis();
    basis_.valid = true;
    basis_.useful = true;
    // The statuses come from the presolve's basis, which postsolve has expanded to the original
    // LP; those in basis_ are still sized for the reduced one.
    basis_.col_status = postsolve_basis.col_status;
    basis_.row_status = postsolve_basis.row_status;
    basis_.debug_origin_name += ": after postsolve";
    const int debug_level = options_.debug_level;
    if (debugHgSolution("After returning from postsolve", options_, lp, solution_, basis_, model_status_, info_,
                        false) == HgDebugStatus::kLogicalError)
        return returnFromOptimizeModel(HgStatus::kError, road.undo_mods);
    options_.debug_level = debug_level;
    // Saved after the debug level is back in place, so that restoreOptions brings that level back
    // as well.
    const HgOptions saved = options_;
    options_.solver = "simplex";
    // The strategy is left to the simplex and the concurrency is held at one, as the clean-up is
    // expected to be short.
    options_.simplex_strategy = kSimplexStrategyChoose;
    options_.simplex_min_concurrency = 1;
    options_.simplex_max_concurrency = 1;
    // A threshold that was raised during the reduced solve carries over, as the original LP is
    // likely to meet the same numerical trouble. The initial -1 fails the test and leaves the
    // option alone.
    if (road.factor_pivot_threshold > 0) options_.factor_pivot_threshold = road.factor_pivot_threshold;
    refineBasis(lp, solution_, basis_);
    // Simplex data from the reduced LP does not fit the original LP's dimensions and must go
    // before the solve.
    invalidateSpx();
    kernel_->lp_name_ = "Postsolve LP";
    // The counter runs over the whole solve, so the clean-up's share is a difference: 120 before
    // and 123 after makes 3.
    const int iterations_before = info_.simplex_iteration_count;
    timedLpSolve(road, lp, "Solving original LP from solution after postsolve", road.original_lp_time);
    // Merged with kOk and not with the earlier status, so what the clean-up reports is judged
    // alone.
    road.return_status = interpretCallStatus(log_options, road.call_status, HgStatus::kOk, "callSolveLp");
    // Comes before the error test, so the user's options are back on both ways out.
    restoreOptions(saved);
    if (isError(road.return_status)) return returnFromOptimizeModel(road.return_status, road.undo_mods);
    road.postsolve_iterations = info_.simplex_iteration_count - iterations_before;
    if (road.postsolve_iterations > 0)
        hgLogUser(log_options, HgLogType::kInfo, "Required %d simplex iterations after postsolve\n",
                  road.postsolve_iterations);
    return std::nullopt;
}

// Settles an open status if there is one, then checks the solution and reports the times. The two
// tests for the open status exclude each other through allow_unbounded_or_infeasible.
HgStatus linh_solver::finishLpRoad(LpRoad& road) {
    // The interior point without crossover stops at "unbounded or
    // infeasible" when it meets a ray it cannot follow; without leave to
    // answer that, the simplex settles which of the two holds.
    if (model_status_ == HgModelStatus::kUnboundedOrInfeasible && useIpm(options_.solver) &&
        options_.run_crossover != "true" && !options_.allow_unbounded_or_infeasible && !model_.lp_.isMip()) {
        hgLogUser(options_.log_options, HgLogType::kInfo,
                  "Interior point found the LP %s: settling it with the simplex\n",
                  utilModelStatusToString(HgModelStatus::kUnboundedOrInfeasible).c_str());
        // The kernel, solution, basis and status left by the interior point are dropped, so the
        // simplex starts afresh on the original LP.
        kernel_->clear();
        kernel_->setPointers(&callback_, &options_, &timer_);
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kNotset);
        // Reported before the settling solve, so the figures cover the road up to this point.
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
    // The flag skips the check and the setting of info_.valid alike, because solvePresolvedLp has
    // cleared the solution.
    if (!road.skip_final_check) {
        // A status the road did not expect may leave a solution sized for a
        // reduced LP: it is sized to the incumbent before it is checked.
        forceHgSolutionBasisSize();
        callLpKktCheck(model_.lp_, "");
        info_.valid = true;
    }
    reportLpRoadTimes(road);
    // The returned status is derived from the model status, so the return_status gathered on the
    // way matters for the early exits only.
    return returnFromOptimizeModel(hgStatusFromHgModelStatus(model_status_), road.undo_mods);
}

void linh_solver::reportLpRoadTimes(const LpRoad& road) {
    const HgLogOptions& log_options = options_.log_options;
    // Measured on the run clock from the start of the road, so it also contains work that none of
    // the steps below times.
    const double total_time = timer_.read(HgTimer::kRunClock) - road.initial_time;
    if (road.postsolve_iterations >= 0) {
        hgLogDev(log_options, HgLogType::kInfo, "Postsolve  : %d", road.postsolve_iterations);
    } else {
        hgLogDev(log_options, HgLogType::kInfo, "Postsolve  : \n");
    }
    if (total_time > 0) hgLogUser(log_options, HgLogType::kInfo, "Time all              = %.3f sec", total_time);
    // The tests for a positive time leave out both the steps that did not run, at -1, and those
    // too short to register.
    if (road.presolve_time > 0)
        hgLogUser(log_options, HgLogType::kInfo, "Time Presolve         = %.3f sec", road.presolve_time);
    if (road.presolved_lp_time > 0)
        hgLogUser(log_options, HgLogType::kInfo, "Time Presolve LP      = %.3f sec", road.presolved_lp_time);
    if (road.original_lp_time > 0)
        hgLogUser(log_options, HgLogType::kInfo, "Time Original LP      = %.3f sec", road.original_lp_time);
    // Everything below divides by the total, so a zero reading stops here.
    if (total_time <= 0) return;
    hgLogDev(log_options, HgLogType::kInfo, "For LP model          = <%s>", model_.lp_.model_name_.c_str());
    // The percentage is cut and not rounded: 2 of 3 seconds prints as 66%.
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
        // Skipping must come before the addition, or the -1 of a step that did not run would lower
        // the sum.
        if (line.time <= 0) continue;
        sum_time += line.time;
        hgLogDev(log_options, HgLogType::kInfo, line.format, line.time, share(line.time));
    }
    // Checks that the timed steps account for the total to within 10%. With a total of 10 seconds,
    // a sum of 8.5 gives 0.15 and is reported, while 9.5 gives 0.05 and is not.
    const double relative = std::fabs(sum_time - total_time) / total_time;
    if (relative > 0.1)
        hgLogDev(log_options, HgLogType::kInfo,
                 "Strange: Solve time = %g sec; Sum times = %g: relative difference = %g ", total_time, sum_time,
                 relative);
}

}  // namespace linh
