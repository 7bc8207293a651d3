/*
 * Drives the dual simplex method from a factored basis to a verdict: solve() prepares costs and
 * edge weights, picks phase 1 or phase 2, and loops until solve_phase holds an ending value. Each
 * phase runs rebuildAndIterate(), whose outer loop recomputes duals and primals and whose inner
 * loop iterates until rebuild_reason is set; the phase then reads row_out, variable_in and
 * rebuild_reason to decide what follows. Decisions pass between methods through solve_phase,
 * rebuild_reason and dual_infeasibility_count, while basis, costs, bounds and factor live in the
 * shared kernel. Removing cost perturbation can expose dual infeasibilities, which lead back to
 * phase 1 or on to a primal simplex clean-up.
 */
#include "solvers/linh/simplex/HgSpxDual.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxPrimal.h"

namespace linh {

namespace {
// A basis is near optimal when its unperturbed costs are dual feasible and
// its primal infeasibilities are few and small: perturbing costs would only
// add work.
constexpr int kNearOptimalMaxPrimalInfeasibilities = 999;
// Strict limit, whereas the count limit above is inclusive: 999 infeasibilities of at most 9e-4
// still qualify, a single one of 1e-3 does not.
constexpr double kNearOptimalMaxPrimalInfeasibility = 1e-3;
// Iterations of each way in turn when the task mode alternates.
constexpr int kAlternateIterations = 5;
}  // namespace

HgSpxDual::HgSpxDual(SimplexDataK& kernel_) : kernel(kernel_) {
    initialiseInstance();
    if (kernel.info_.simplex_strategy != kSimplexStrategyDualPlain) initialiseInstanceParallel(kernel);
}

// Dimensions are copied, but the work arrays are reached through pointers to their containers. A
// container may therefore be resized later, as solve() does with the edge weights, without setting
// up dualRow and dualRHS again. A change of LP dimensions is not followed, which is why solve()
// calls dualInfoOk().
void HgSpxDual::initialiseInstance() {
    const HgLp& lp = kernel.lp_;
    solver_num_col = lp.num_col_;
    solver_num_row = lp.num_row_;
    solver_num_tot = solver_num_col + solver_num_row;
    inverse_num_row = 1.0 / solver_num_row;

    HgSimplexInfo& info = kernel.info_;
    views.num_col = solver_num_col;
    views.num_row = solver_num_row;
    views.a_matrix = &lp.a_matrix_;
    views.nonbasic_move = &kernel.basis_.nonbasicMove_;
    views.nonbasic_flag = &kernel.basis_.nonbasicFlag_;
    views.work_dual = &info.workDual_;
    views.work_value = &info.workValue_;
    views.work_lower = &info.workLower_;
    views.work_upper = &info.workUpper_;
    views.work_range = &info.workRange_;
    views.devex_index = &info.devex_index_;
    views.variable_permutation = &info.numTotPermutation_;
    views.base_value = &info.baseValue_;
    views.base_lower = &info.baseLower_;
    views.base_upper = &info.baseUpper_;
    views.dual_edge_weight = &kernel.dual_edge_weight_;
    views.scattered_dual_edge_weight = &kernel.scattered_dual_edge_weight_;
    views.update_count = &info.update_count;
    views.cost_scale = &kernel.cost_scale_;
    views.updated_dual_objective_value = &info.updated_dual_objective_value;
    views.store_squared_primal_infeasibility = &info.store_squared_primal_infeasibility;
    views.random = &kernel.random_;
    views.options = kernel.options_;
    views.analysis = &kernel.analysis_;
    // The tolerances are copied by value, so a later change in the options does not reach these
    // two fields, although views.options itself still points at the options.
    views.primal_feasibility_tolerance = kernel.options_->primal_feasibility_tolerance;
    views.dual_feasibility_tolerance = kernel.options_->dual_feasibility_tolerance;

    col_DSE.setup(solver_num_row);
    col_BFRT.setup(solver_num_row);
    col_aq.setup(solver_num_row);
    row_ep.setup(solver_num_row);
    row_ap.setup(solver_num_col);
    dualRow.setup(views);
    dualRHS.setup(views);
    dualRHS.kernel = &kernel;
}

void HgSpxDual::startClock(int clock) { kernel.analysis_.simplexTimerStart(clock); }
void HgSpxDual::stopClock(int clock) { kernel.analysis_.simplexTimerStop(clock); }

// Both 2 and -1 select steepest edge, and an unknown value is logged and treated the same way
// rather than failing the solve.
void HgSpxDual::interpretDualEdgeWeightStrategy(int strategy) {
    switch (strategy) {
        case 0: edge_weight_mode = kEdgeWeightModeDantzig; break;
        case 1: edge_weight_mode = kEdgeWeightModeDevex; break;
        case 2:
        case -1: edge_weight_mode = kEdgeWeightModeSteepestEdge; break;
        default:
            hgLogDev(kernel.options_->log_options, HgLogType::kInfo,
                     "HgSpxDual::interpretDualEdgeWeightStrategy: unrecognised dual_edge_weight_strategy = %d - "
                     "using dual steepest edge with possible switch to Devex\n",
                     strategy);
            edge_weight_mode = kEdgeWeightModeSteepestEdge;
    }
}

// Clears what an earlier solve on the same kernel may have left, since a stale bailout flag or
// model status would be read as a result of this one. The edge weight mode is derived again
// because solve() may have switched it to Devex.
void HgSpxDual::initialiseSolve() {
    interpretDualEdgeWeightStrategy(kernel.info_.dual_edge_weight_strategy);
    kernel.model_status_ = HgModelStatus::kNotset;
    kernel.solve_bailout_ = false;
    kernel.called_return_from_solve_ = false;
    kernel.exit_algorithm_ = kSimplexAlgorithmDual;
    rebuild_reason = kRebuildReasonNo;
}

// Compares the LP with the sizes taken at construction, by which the work vectors were set up, and
// then with the LP behind the factor. The factor check is skipped when the first fails or when no
// factor LP is set.
bool HgSpxDual::dualInfoOk(const HgLp& lp) const {
    const HgLogOptions& log_options = kernel.options_->log_options;
    bool ok = true;
    if (lp.num_col_ != solver_num_col || lp.num_row_ != solver_num_row) {
        hgLogDev(log_options, HgLogType::kError, "LP-Solver dimension incompatibility (%d, %d) != (%d, %d)\n",
                 lp.num_col_, solver_num_col, lp.num_row_, solver_num_row);
        ok = false;
    }
    const HgLp* factor_lp = kernel.simplex_nla_.lp_;
    if (ok && factor_lp && (lp.num_col_ != factor_lp->num_col_ || lp.num_row_ != factor_lp->num_row_)) {
        hgLogDev(log_options, HgLogType::kError, "LP-Factor dimension incompatibility (%d, %d) != (%d, %d)\n",
                 lp.num_col_, factor_lp->num_col_, lp.num_row_, factor_lp->num_row_);
        ok = false;
    }
    if (!ok) hgLogDev(log_options, HgLogType::kError, "HgPrimalDual::solve has error in dual information\n");
    return ok;
}

void HgSpxDual::possiblyUseLiDualSteepestEdge() {
    // Squared primal infeasibilities give the steepest edge merit; LPs of
    // the shape where the less infeasible rule does better choose rows by
    // absolute infeasibility.
    const HgOptions& options = *kernel.options_;
    HgSimplexInfo& info = kernel.info_;
    info.store_squared_primal_infeasibility = true;
    if (options.less_infeasible_DSE_check && isLessInfeasibleDSECandidate(options.log_options, kernel.lp_) &&
        options.less_infeasible_DSE_choose_row)
        info.store_squared_primal_infeasibility = false;
}

// Only the initial call hands back the exact status. Later calls reduce everything short of a
// logical error to kOk, so callers need to test for kLogicalError alone.
HgDebugStatus HgSpxDual::debugDualSimplex(const std::string& message, bool initialise) {
    const HgDebugStatus status = kernel.debugSimplex(message, kSimplexAlgorithmDual, solve_phase, initialise);
    if (initialise || status == HgDebugStatus::kLogicalError) return status;
    return HgDebugStatus::kOk;
}

// Requires an INVERT for the current basis. The return value says how the run ended: kError for a
// failure, kWarning for a bailout or taboo basis, kOk otherwise. The verdict on the LP is in
// kernel.model_status_, so an infeasible LP also returns kOk. Exits go through
// kernel.returnFromSolve().
HgStatus HgSpxDual::solve(bool force_phase2_) {
    HgSimplexInfo& info = kernel.info_;
    HgSimplexStatus& status = kernel.status_;
    const HgOptions& options = *kernel.options_;
    const HgLogOptions& log_options = options.log_options;

    initialiseSolve();
    if (debugDualSimplex("Initialise", true) == HgDebugStatus::kLogicalError)
        return kernel.returnFromSolve(HgStatus::kError);
    if (kernel.isUnconstrainedLp()) return kernel.returnFromSolve(HgStatus::kError);
    if (!dualInfoOk(kernel.lp_)) return kernel.returnFromSolve(HgStatus::kError);
    possiblyUseLiDualSteepestEdge();
    if (!status.has_invert) {
        hgLogDev(log_options, HgLogType::kError, "HgDual:: Should enter solve with INVERT\n");
        return kernel.returnFromSolve(HgStatus::kError);
    }

    // Are the unperturbed costs dual feasible, and is the basis nearly
    // primal feasible too?
    kernel.initialiseCost(kSimplexAlgorithmDual, kSolvePhaseUnknown, false);
    kernel.computeDual();
    kernel.computeSimplexDualInfeasible();
    // The square of the largest infeasibility is compared, which is far looser than the tolerance
    // itself: with a tolerance of 1e-7, a largest dual infeasibility of 3e-4 gives 9e-8 and still
    // forces phase 2.
    force_phase2 =
        force_phase2_ || info.max_dual_infeasibility * info.max_dual_infeasibility < options.dual_feasibility_tolerance;
    // Kept now because the count in info is overwritten once the duals are recomputed with
    // perturbed costs.
    const int unperturbed_dual_infeasibilities = info.num_dual_infeasibilities;
    // The primal figures are not computed here but taken as the kernel holds them. A negative
    // count would slip under the upper limit, hence the explicit test for at least zero.
    const bool near_optimal = (unperturbed_dual_infeasibilities == 0 || force_phase2) &&
                              info.num_primal_infeasibilities >= 0 &&
                              info.num_primal_infeasibilities <= kNearOptimalMaxPrimalInfeasibilities &&
                              info.max_primal_infeasibility < kNearOptimalMaxPrimalInfeasibility;
    if (near_optimal) {
        hgLogDev(log_options, HgLogType::kDetailed,
                 "Dual feasible with unperturbed costs and num / max / sum primal infeasibilities of %d / %g / %g, "
                 "so near-optimal\n",
                 info.num_primal_infeasibilities, info.max_primal_infeasibility, info.sum_primal_infeasibilities);
        hgLogDev(log_options, HgLogType::kDetailed, "Near-optimal, so don't use cost perturbation\n");
    }
    // Sets the costs a second time, now perturbed unless near-optimal. In the near-optimal case
    // they stay as they were, so the duals computed above remain valid; otherwise the duals are
    // stale until computeDual() runs again below.
    kernel.initialiseCost(kSimplexAlgorithmDual, kSolvePhaseUnknown, !near_optimal);

    kernel.bailout_point_ = 1;
    const bool is_callback_active =
        kernel.callback_ != nullptr && kernel.callback_->callbackActive(kCallbackSimplexInterrupt);
    hgLogDev(log_options, HgLogType::kDetailed,
             "DualSimplexDataK solve: bailout = %d, solve_bailout = %d, is_callback_active = %d", kernel.bailout_point_,
             static_cast<int>(kernel.solve_bailout_), static_cast<int>(is_callback_active));
    // Stopping here avoids computing steepest edge weights, which can be expensive, for a solve
    // that is already over.
    if (kernel.bailout()) return kernel.returnFromSolve(HgStatus::kWarning);

    // Edge weights: exact ones are kept; otherwise all 1, which is exact
    // for a logical basis.
    const size_t m = static_cast<size_t>(solver_num_row);
    if (!status.has_dual_steepest_edge_weights) {
        kernel.dual_edge_weight_.assign(m, 1.0);
        kernel.scattered_dual_edge_weight_.resize(static_cast<size_t>(solver_num_tot));
        if (edge_weight_mode == kEdgeWeightModeSteepestEdge) {
            // In a logical basis the rows of the inverse are unit vectors, so their squared norms
            // are the 1s just assigned. Any other basis needs the norms computed, which takes a
            // solve per row; near an optimum too few iterations are expected to repay that, so
            // Devex is used.
            if (!kernel.logicalBasis()) {
                if (near_optimal) {
                    hgLogDev(log_options, HgLogType::kDetailed,
                             "Basis is not logical, but near-optimal, so use Devex rather than compute steepest "
                             "edge weights\n");
                    edge_weight_mode = kEdgeWeightModeDevex;
                } else {
                    hgLogDev(log_options, HgLogType::kDetailed,
                             "Basis is not logical, so compute steepest edge weights\n");
                    kernel.computeDualSteepestEdgeWeights(true);
                }
            }
            // Tested again because the mode may just have changed: Devex weights are only
            // approximations and must not be marked as exact steepest edge weights.
            if (edge_weight_mode == kEdgeWeightModeSteepestEdge) status.has_dual_steepest_edge_weights = true;
        }
        if (edge_weight_mode == kEdgeWeightModeDevex) initialiseDevexFramework();
    } else if (edge_weight_mode == kEdgeWeightModeDevex) {
        initialiseDevexFramework();
    }
    info.backtracking_basis_edge_weight_.resize(static_cast<size_t>(solver_num_tot));

    // Near-optimal costs were not perturbed, so the earlier count still describes the current
    // duals. Otherwise the perturbed costs need new duals, and only infeasibilities that remain
    // after the fixed variable flips are counted.
    if (near_optimal) {
        dual_infeasibility_count = unperturbed_dual_infeasibilities;
    } else {
        kernel.computeDual();
        computeDualInfeasibilitiesWithFixedVariableFlips();
        dual_infeasibility_count = info.num_dual_infeasibilities;
    }
    // A forced phase 2 takes precedence over the count, so phase 2 can start with small dual
    // infeasibilities present.
    solve_phase = force_phase2 ? kSolvePhase2 : dual_infeasibility_count > 0 ? kSolvePhase1 : kSolvePhase2;

    // Each pass runs one phase, which leaves its successor in solve_phase. The phases may
    // alternate, for example 1, 2, 1, 2, when phase 2 finds free variables dual infeasible.
    // Endings other than optimal leave from inside the loop.
    while (solve_phase != kSolvePhaseOptimal) {
        const int iteration_count_before = kernel.iteration_count_;
        status.has_dual_objective_value = false;
        if (solve_phase == kSolvePhaseUnknown) {
            // Backtracking: decide the phase again from a recount.
            kernel.initialiseBound(kSimplexAlgorithmDual, kSolvePhaseUnknown);
            kernel.initialiseNonbasicValueAndMove();
            computeDualInfeasibilitiesWithFixedVariableFlips();
            dual_infeasibility_count = info.num_dual_infeasibilities;
            solve_phase = dual_infeasibility_count > 0 ? kSolvePhase1 : kSolvePhase2;
            // solvePhase2() does not set bounds itself, so those of the chosen phase must be in
            // place before it starts. The flag has to be cleared as well: rebuild() returns with
            // kSolvePhaseUnknown while it is set, and the loop would come straight back here.
            if (info.backtracking_) {
                kernel.initialiseBound(kSimplexAlgorithmDual, solve_phase);
                kernel.initialiseNonbasicValueAndMove();
                info.backtracking_ = false;
            }
        }
        if (solve_phase == kSolvePhase1) {
            startClock(SimplexDualPhase1Clock);
            solvePhase1();
            stopClock(SimplexDualPhase1Clock);
            // The difference charges this phase with its own iterations: a count of 120 before and
            // 175 after adds 55.
            info.dual_phase1_iteration_count += kernel.iteration_count_ - iteration_count_before;
        } else if (solve_phase == kSolvePhase2) {
            startClock(SimplexDualPhase2Clock);
            solvePhase2();
            stopClock(SimplexDualPhase2Clock);
            info.dual_phase2_iteration_count += kernel.iteration_count_ - iteration_count_before;
        } else {
            kernel.model_status_ = HgModelStatus::kSolveError;
            return kernel.returnFromSolve(HgStatus::kError);
        }
        // Tested ahead of the phase, because an interrupted phase can leave solve_phase at 1 or 2
        // and the loop would otherwise start it again.
        if (kernel.solve_bailout_) return kernel.returnFromSolve(HgStatus::kWarning);

        if (solve_phase == kSolvePhaseError) return kernel.returnFromSolve(HgStatus::kError);
        if (solve_phase == kSolvePhaseExit) break;
        if (solve_phase == kSolvePhasePrimalInfeasibleCleanup) {
            HgStatus cleanup_status = HgStatus::kOk;
            if (!primalCleanup(cleanup_status)) return kernel.returnFromSolve(cleanup_status);
            break;
        }
        if (solve_phase == kSolvePhaseTabooBasis) {
            kernel.model_status_ = HgModelStatus::kUnknown;
            return kernel.returnFromSolve(HgStatus::kWarning);
        }
    }
    if (kernel.debugOkForSolve(kSimplexAlgorithmDual, solve_phase) == HgDebugStatus::kLogicalError)
        return kernel.returnFromSolve(HgStatus::kError);
    return kernel.returnFromSolve(HgStatus::kOk);
}

// Removes the dual infeasibilities left after cost perturbation by running the primal simplex on
// the same kernel. True means that the solve can finish with the model status now set; false means
// that the caller must return return_status. When the level limit applies, return_status is not
// written.
bool HgSpxDual::primalCleanup(HgStatus& return_status) {
    HgSimplexInfo& info = kernel.info_;
    const HgOptions& options = *kernel.options_;
    const HgLogOptions& log_options = options.log_options;
    // The level is raised before the test: with a limit of 1 and a level of 0, the first call runs
    // the primal simplex and the second, at level 2, only sets the status.
    kernel.dual_simplex_cleanup_level_++;
    if (kernel.dual_simplex_cleanup_level_ > options.max_dual_simplex_cleanup_level) {
        // Optimal only when no dual infeasibility is left; otherwise the
        // outcome is not known.
        hgLogDev(log_options, HgLogType::kWarning,
                 "HgSpxDual:: Cannot use level %d primal simplex cleanup for %d dual infeasibilities\n",
                 kernel.dual_simplex_cleanup_level_, info.num_dual_infeasibilities);
        kernel.model_status_ = info.num_dual_infeasibilities == 0 ? HgModelStatus::kOptimal : HgModelStatus::kUnknown;
        return true;
    }
    hgLogDev(log_options, HgLogType::kInfo,
             "HgSpxDual:: Using primal simplex to try to clean up num / max / sum = %d / %g / %g dual "
             "infeasibilities\n",
             info.num_dual_infeasibilities, info.max_dual_infeasibility, info.sum_dual_infeasibilities);
    startClock(SimplexPrimalPhase2Clock);
    const double saved_multiplier = info.primal_simplex_bound_perturbation_multiplier;
    // With a zero multiplier the primal solver does not perturb bounds, so its clean-up does not
    // bring in perturbations that would have to be removed in turn. The saved value is restored
    // before the call status is examined, so a failure does not leave it at zero.
    info.primal_simplex_bound_perturbation_multiplier = 0;
    HgStatus call_status;
    {
        PrimalSimplexK primal_solver(kernel);
        call_status = primal_solver.solve(true);
    }
    info.primal_simplex_bound_perturbation_multiplier = saved_multiplier;
    stopClock(SimplexPrimalPhase2Clock);
    return_status = interpretCallStatus(log_options, call_status, HgStatus::kOk, "PrimalSimplexK::solve");
    // The nested solve worked on the same kernel, but the dual solve has its own returnFromSolve()
    // still to come, so the flag goes back to the state that initialiseSolve() gave it.
    kernel.called_return_from_solve_ = false;
    if (return_status != HgStatus::kOk) return false;
    // Remaining infeasibilities are only reported: the optimal status given by the primal simplex
    // stands.
    if (kernel.model_status_ == HgModelStatus::kOptimal &&
        (info.num_primal_infeasibilities != 0 || info.num_dual_infeasibilities != 0))
        hgLogDev(log_options, HgLogType::kWarning,
                 "HgSpxDual::solve Primal simplex clean up yields optimality, but with %d (max %g) primal "
                 "infeasibilities and %d (max %g) dual infeasibilities\n",
                 info.num_primal_infeasibilities, info.max_primal_infeasibility, info.num_dual_infeasibilities,
                 info.max_dual_infeasibility);
    return true;
}

// Callers come here for just two rebuild reasons, so anything but a failed column choice means
// excessive primal values. The advice is logged at user level because the remedy, scaling the
// model, lies with the user.
void HgSpxDual::failOnExcessiveValues(const char* phase_not_solved) {
    const HgLogOptions& log_options = kernel.options_->log_options;
    solve_phase = kSolvePhaseError;
    if (rebuild_reason == kRebuildReasonChooseColumnFail)
        hgLogUser(log_options, HgLogType::kError,
                  "Dual simplex ratio test failed due to excessive dual values: consider scaling down the LP "
                  "objective coefficients\n");
    else
        hgLogUser(log_options, HgLogType::kError,
                  "Dual simplex detected excessive primal values: consider scaling down the LP bounds\n");
    hgLogDev(log_options, HgLogType::kInfo, "%s", phase_not_solved);
    kernel.model_status_ = HgModelStatus::kSolveError;
}

// False means that solve_phase already holds the outcome and the caller should return at once.
// True means that the caller must interpret the result, after checking solve_bailout_, since a
// bailout also returns true.
bool HgSpxDual::rebuildAndIterate() {
    // Fixed on entry because rebuild() and assessPossiblyDualUnbounded() can change solve_phase
    // while the loops run.
    const bool phase2 = solve_phase == kSolvePhase2;
    startClock(IterateClock);
    for (;;) {
        startClock(RebuildClock);
        rebuild();
        stopClock(RebuildClock);
        if (solve_phase == kSolvePhaseUnknown || solve_phase == kSolvePhaseError) {
            stopClock(IterateClock);
            if (solve_phase == kSolvePhaseError) kernel.model_status_ = HgModelStatus::kSolveError;
            return false;
        }
        // A rebuild abandoned at the time limit returns early with solve_phase unchanged, so this
        // check has to come before any iteration uses the incomplete data.
        if (kernel.bailout()) break;
        // Phase 2 also stops at the objective bound, and when free variables
        // are dual infeasible (phase 1 must remove that).
        if (phase2 && (bailoutOnDualObjective() || dual_infeasibility_count > 0)) break;
        for (;;) {
            if (debugDualSimplex("Before iteration") == HgDebugStatus::kLogicalError) {
                stopClock(IterateClock);
                solve_phase = kSolvePhaseError;
                return false;
            }
            switch (kernel.info_.simplex_strategy) {
                case kSimplexStrategyDualTasks:
                case kSimplexStrategyDualMulti: iterateParallelStrategy(); break;
                default: iterate();
            }
            if (kernel.bailout()) {
                // A stop between minor iterations of multiple pricing
                // completes the major iteration, so that the basic values,
                // weights and factor match the basis left behind.
                if (multi_major_pending) {
                    multi_choose_again = 1;
                    majorUpdate();
                }
                break;
            }
            if (phase2) {
                if (bailoutOnDualObjective()) break;
                // If the infeasibility proof fails, this clears rebuild_reason and the inner loop
                // carries on with another pivot. If it succeeds, or the data are not fresh, the
                // reason stays and ends the inner loop.
                if (rebuild_reason == kRebuildReasonPossiblyDualUnbounded) assessPossiblyDualUnbounded();
            }
            if (rebuild_reason != kRebuildReasonNo) break;
        }
        if (kernel.solve_bailout_) break;
        // Fresh data that need no new factor: the phase has settled.
        if (kernel.status_.has_fresh_rebuild && !kernel.rebuildRefactor(rebuild_reason)) {
            // With basis changes barred as bad, finding no pivot does not show optimality, so this
            // ending is kept apart from a settled phase.
            if (kernel.tabooBadBasisChange()) {
                stopClock(IterateClock);
                solve_phase = kSolvePhaseTabooBasis;
                return false;
            }
            break;
        }
    }
    stopClock(IterateClock);
    return true;
}

void HgSpxDual::iterateParallelStrategy() {
    // On the calling thread alone the parallel variants only add work to the
    // serial iteration: sliced pricing prices the basic columns too, multiple
    // pricing the BTRANs and row updates of candidates that may never pivot.
    // So while the gate keeps the tasks off the workers the serial iteration
    // runs; a major iteration of multiple pricing under way is completed
    // first, so that the basic values, weights and factor are current.
    bool variant = multi_major_pending;
    switch (kernel.task_mode_) {
        case SimplexTaskMode::kMeasured: variant = variant || parallel_gate.parallel(); break;
        case SimplexTaskMode::kWorkers: variant = true; break;
        // Blocks of five by iteration count: 0 to 4 run serially, 5 to 9 use the variant, 10 to 14
        // run serially again. A pending major iteration uses the variant whatever the count.
        case SimplexTaskMode::kAlternate:
            variant = variant || (kernel.iteration_count_ / kAlternateIterations) % 2 == 1;
            break;
    }
    // Only an eligible solve reaches the workers (a single worker never).
    tasks_on_workers = variant && parallel_gate.eligible();
    // Paired with endIteration() below. No branch in between may return early, or the gate would
    // be left with an iteration that never ended.
    parallel_gate.startIteration(tasks_on_workers);
    if (!variant) {
        // Nothing was priced by slices, and multiple pricing takes new rows
        // when it resumes: the serial iterations move the basis on.
        slice_price = false;
        multi_choose_again = 1;
        iterate();
    } else if (kernel.info_.simplex_strategy == kSimplexStrategyDualTasks) {
        iterateTasks();
    } else {
        iterateMulti();
    }
    parallel_gate.endIteration();
}

// Works with substitute bounds under which a nonzero dual objective signals dual infeasibility, so
// an optimum of zero means that phase 2 can start. On return, solve_phase 1 asks solve() for
// another round, 2 moves on, and exit or error ends the solve.
void HgSpxDual::solvePhase1() {
    HgSimplexInfo& info = kernel.info_;
    HgSimplexStatus& status = kernel.status_;
    const HgOptions& options = *kernel.options_;
    const HgLogOptions& log_options = options.log_options;

    status.has_dual_objective_value = false;
    status.has_primal_objective_value = false;
    rebuild_reason = kRebuildReasonNo;
    if (kernel.bailout()) return;
    hgLogDev(log_options, HgLogType::kDetailed, "dual-phase-1-start\n");
    // The bounds come first, since nonbasic variables take their values and move directions from
    // them.
    kernel.initialiseBound(kSimplexAlgorithmDual, solve_phase);
    kernel.initialiseNonbasicValueAndMove();
    // Saved before the first pivot, so that there is a basis to return to if a later factorisation
    // turns out singular.
    if (!info.valid_backtracking_basis_) kernel.putBacktrackingBasis();

    if (!rebuildAndIterate()) return;
    if (kernel.solve_bailout_) return;

    if (row_out == -1) {
        hgLogDev(log_options, HgLogType::kDetailed, "dual-phase-1-optimal\n");
        // The test is for exactly zero: even an objective of 1e-12 goes to
        // assessPhase1Optimality(), which judges the duals against the LP's own bounds.
        if (info.dual_objective_value == 0)
            solve_phase = kSolvePhase2;
        else
            assessPhase1Optimality();
    } else if (rebuild_reason == kRebuildReasonChooseColumnFail ||
               rebuild_reason == kRebuildReasonExcessivePrimalValue) {
        failOnExcessiveValues("dual-phase-1-not-solved\n");
    } else if (variable_in == -1) {
        hgLogDev(log_options, HgLogType::kInfo, "dual-phase-1-unbounded\n");
        // Perturbed costs may be to blame, so they are removed first. If dual infeasibilities
        // remain, solve_phase stays at 1 and solve() runs this phase again; without perturbation
        // there is nothing left to remove and the solve fails.
        if (info.costs_perturbed) {
            cleanup();
            hgLogDev(log_options, HgLogType::kWarning, "Cleaning up cost perturbation when unbounded in phase 1\n");
            if (dual_infeasibility_count == 0) solve_phase = kSolvePhase2;
        } else {
            solve_phase = kSolvePhaseError;
            hgLogDev(log_options, HgLogType::kInfo, "dual-phase-1-not-solved\n");
            kernel.model_status_ = HgModelStatus::kSolveError;
        }
    }

    // Skipped while dual infeasibilities remain and no status is set, as the phase is then
    // unfinished and will be repeated.
    if (!(dual_infeasibility_count > 0 && kernel.model_status_ == HgModelStatus::kNotset)) {
        if (debugDualSimplex("End of solvePhase1") == HgDebugStatus::kLogicalError) {
            solve_phase = kSolvePhaseError;
            return;
        }
    }
    if (solve_phase != kSolvePhaseError && solve_phase != kSolvePhaseExit && solve_phase != kSolvePhase1 &&
        solve_phase != kSolvePhase2)
        hgLogDev(log_options, HgLogType::kInfo, "HgSpxDual::solvePhase1 solve_phase == %d (solve call %d; iter %d)\n",
                 solve_phase, kernel.debug_solve_call_num_, kernel.iteration_count_);
    if (solve_phase == kSolvePhaseError || solve_phase == kSolvePhaseExit || solve_phase == kSolvePhase2) {
        // Puts back the phase 2 bounds, on which solvePhase2() relies without setting them. This
        // is done for error and exit too, so that the kernel is not left with the phase 1
        // substitutes.
        kernel.initialiseBound(kSimplexAlgorithmDual, kSolvePhase2);
        kernel.initialiseNonbasicValueAndMove();
    }
    if (solve_phase == kSolvePhase2) {
        // cleanup() forbids perturbation, and this allows it again only while few phase 1
        // clean-ups have been made. With a limit of 2, levels 0 and 1 allow it and level 2 does
        // not, which keeps perturbing and cleaning up from alternating without end.
        if (kernel.dual_simplex_phase1_cleanup_level_ < options.max_dual_simplex_phase1_cleanup_level) {
            info.allow_cost_shifting = true;
            info.allow_cost_perturbation = true;
        } else if (!info.allow_cost_perturbation) {
            hgLogDev(log_options, HgLogType::kWarning, "Moving to phase 2, but not allowing cost perturbation\n");
        }
    }
}

// Expects phase 2 bounds to be in place. It either finishes with a model status, hands over to the
// primal clean-up, or sends solve() back to phase 1.
void HgSpxDual::solvePhase2() {
    HgSimplexInfo& info = kernel.info_;
    HgSimplexStatus& status = kernel.status_;
    const HgLogOptions& log_options = kernel.options_->log_options;

    status.has_dual_objective_value = false;
    status.has_primal_objective_value = false;
    solve_phase = kSolvePhase2;
    rebuild_reason = kRebuildReasonNo;
    kernel.solve_bailout_ = false;
    if (kernel.bailout()) return;
    hgLogDev(log_options, HgLogType::kDetailed, "dual-phase-2-start\n");
    dualRow.createFreelist();
    if (!info.valid_backtracking_basis_) kernel.putBacktrackingBasis();

    if (!rebuildAndIterate()) return;
    if (kernel.solve_bailout_) return;

    // Must be tested before row_out: rebuildAndIterate() leaves before choosing a row in this
    // case, so row_out may date from an earlier iteration. A free variable has no bound to flip
    // to, so phase 1 has to remove its infeasibility.
    if (dual_infeasibility_count > 0) {
        hgLogDev(log_options, HgLogType::kDetailed, "dual-phase-2-found-free\n");
        solve_phase = kSolvePhase1;
    } else if (row_out == -1) {
        hgLogDev(log_options, HgLogType::kDetailed, "dual-phase-2-optimal\n");
        // The optimum found may belong to perturbed costs. cleanup() restores the original ones
        // and recounts, and only a count of zero makes the basis optimal for the LP itself.
        cleanup();
        if (dual_infeasibility_count > 0) {
            solve_phase = kSolvePhasePrimalInfeasibleCleanup;
            return;
        }
        solve_phase = kSolvePhaseOptimal;
        hgLogDev(log_options, HgLogType::kDetailed, "problem-optimal\n");
        kernel.model_status_ = HgModelStatus::kOptimal;
    } else if (rebuild_reason == kRebuildReasonChooseColumnFail ||
               rebuild_reason == kRebuildReasonExcessivePrimalValue) {
        failOnExcessiveValues("dual-phase-2-not-solved\n");
    } else {
        // The status and kSolvePhaseExit were already set by assessPossiblyDualUnbounded() once
        // the proof had succeeded.
        hgLogDev(log_options, HgLogType::kInfo, "problem-primal-infeasible\n");
    }
    if (debugDualSimplex("End of solvePhase2") == HgDebugStatus::kLogicalError) solve_phase = kSolvePhaseError;
}

void HgSpxDual::assessPossiblyDualUnbounded() {
    // Without fresh data nothing is decided and rebuild_reason is left set, so the caller rebuilds
    // and the question comes up again on recomputed values.
    if (solve_phase != kSolvePhase2 || !kernel.status_.has_fresh_rebuild) return;
    if (proofOfPrimalInfeasibility()) {
        solve_phase = kSolvePhaseExit;
        saveDualRay();
        kernel.model_status_ = HgModelStatus::kInfeasible;
    } else {
        // The row looked unbounded but proves nothing, so this basis change is recorded as bad and
        // the reason cleared. Without the record, the same row could be chosen again at once.
        kernel.addBadBasisChange(row_out, variable_out, variable_in, kBadBasisChangeReasonFailedInfeasibilityProof,
                                 true);
        rebuild_reason = kRebuildReasonNo;
    }
}

// Uses row_ep and move_out from the latest iteration, so it must run before another row is chosen.
bool HgSpxDual::proofOfPrimalInfeasibility() { return kernel.proofOfPrimalInfeasibility(row_ep, move_out); }

// Only the row and its sign are stored, not the ray itself, which is a signed row of the basis
// inverse. The record therefore makes sense only together with the current basis.
void HgSpxDual::saveDualRay() {
    kernel.dual_ray_record_.clear();
    kernel.dual_ray_record_.index = row_out;
    kernel.dual_ray_record_.sign = move_out;
}

// Brings factor, duals, primals, infeasibility list and objective back into agreement with the
// basis. It can return early, with solve_phase set to error or unknown or with a bailout pending,
// and then has_fresh_rebuild is not set here.
void HgSpxDual::rebuild() {
    HgSimplexInfo& info = kernel.info_;
    HgSimplexStatus& status = kernel.status_;
    kernel.clearBadBasisChangeTabooFlag();
    // Has to be decided before rebuild_reason is cleared two lines below, because the reason is
    // part of the decision.
    const bool refactor = kernel.rebuildRefactor(rebuild_reason);
    const int reason_for_rebuild = rebuild_reason;
    rebuild_reason = kRebuildReasonNo;
    // Multiple pricing: the candidates' values and rows predate the rebuild
    // (which may keep the factor, and so the update count), so the next
    // iteration chooses rows afresh.
    multi_choose_again = 1;
    if (refactor) {
        if (!kernel.getNonsingularInverse(solve_phase)) {
            // Abandoned at the time limit: the solve stops there.
            if (!kernel.solve_bailout_) solve_phase = kSolvePhaseError;
            return;
        }
        kernel.resetSyntheticClock();
    }
    kernel.debugNlaCheckInvert("HgSpxDual::rebuild");
    if (!status.has_ar_matrix) kernel.initialisePartitionedRowwiseMatrix();
    kernel.computeDual();
    // After backtracking the basis is a different one, and the phase in progress may no longer
    // suit it. The rest is left undone and solve() chooses the phase again.
    if (info.backtracking_) {
        solve_phase = kSolvePhaseUnknown;
        return;
    }
    startClock(CorrectDualClock);
    // Comes before computePrimal() because correcting duals can flip nonbasic variables to their
    // other bound, which changes the basic values. In the other order the primals would be out of
    // date.
    correctDualInfeasibilities(dual_infeasibility_count);
    stopClock(CorrectDualClock);
    kernel.computePrimal();
    startClock(CollectPrIfsClock);
    dualRHS.createArrayOfPrimalInfeasibilities();
    dualRHS.createInfeasList(info.col_aq_density);
    stopClock(CollectPrIfsClock);
    kernel.computeDualObjectiveValue(solve_phase);
    // Restarts the running objective from the value just computed, dropping rounding errors
    // gathered by updates.
    info.updated_dual_objective_value = info.dual_objective_value;
    if (!info.run_quiet) {
        kernel.computeInfeasibilitiesForReporting(kSimplexAlgorithmDual, solve_phase);
        reportRebuild(reason_for_rebuild);
    }
    kernel.resetSyntheticClock();
    kernel.invalidatePrimalInfeasibilityRecord();
    kernel.invalidateDualInfeasibilityRecord();
    status.has_fresh_rebuild = true;
}

// The reason is passed in because rebuild() has already cleared the member by the time it reports.
void HgSpxDual::reportRebuild(int reason) {
    startClock(ReportRebuildClock);
    iterationAnalysisData();
    HgSimplexAnalysis& analysis = kernel.analysis_;
    analysis.rebuild_reason = reason;
    analysis.rebuild_reason_text = kernel.rebuildReason(reason);
    if (kernel.options_->output_flag) analysis.invertReport();
    stopClock(ReportRebuildClock);
}

// Replaces perturbed and shifted costs by the original ones and recomputes duals, their
// infeasibility count and the objective for the current phase. Callers then choose the next phase
// from dual_infeasibility_count. Cost perturbation stays forbidden until solvePhase1() allows it
// again.
void HgSpxDual::cleanup() {
    HgSimplexInfo& info = kernel.info_;
    const HgOptions& options = *kernel.options_;
    const HgLogOptions& log_options = options.log_options;
    if (solve_phase == kSolvePhase1) {
        kernel.dual_simplex_phase1_cleanup_level_++;
        // Exceeding the limit is only logged and the clean-up goes ahead; the limit takes effect
        // in solvePhase1(), which then stops allowing perturbation again.
        if (kernel.dual_simplex_phase1_cleanup_level_ > options.max_dual_simplex_phase1_cleanup_level)
            hgLogDev(log_options, HgLogType::kError, "Dual simplex cleanup level has exceeded limit of %d\n",
                     options.max_dual_simplex_phase1_cleanup_level);
    }
    hgLogDev(log_options, HgLogType::kDetailed, "dual-cleanup-shift\n");
    kernel.initialiseCost(kSimplexAlgorithmDual, kSolvePhaseUnknown, false);
    info.allow_cost_perturbation = false;
    // Whether a dual value is infeasible depends on the bounds of its variable, so the bounds of
    // the current phase are set before the infeasibilities are counted.
    kernel.initialiseBound(kSimplexAlgorithmDual, solve_phase);
    kernel.computeDual();
    kernel.computeSimplexDualInfeasible();
    dual_infeasibility_count = info.num_dual_infeasibilities;
    kernel.computeDualObjectiveValue(solve_phase);
    info.updated_dual_objective_value = info.dual_objective_value;
    if (!info.run_quiet) {
        kernel.computeSimplexPrimalInfeasible();
        if (solve_phase == kSolvePhase1) kernel.computeSimplexLpDualInfeasible();
        reportRebuild(kRebuildReasonCleanup);
    }
}

void HgSpxDual::assessPhase1Optimality() {
    HgSimplexInfo& info = kernel.info_;
    hgLogDev(kernel.options_->log_options, HgLogType::kInfo,
             "Optimal in phase 1 but not jumping to phase 2 since dual objective is %10.4g: Costs perturbed = %d\n",
             info.dual_objective_value, static_cast<int>(info.costs_perturbed));
    if (info.costs_perturbed) cleanup();
    assessPhase1OptimalityUnperturbed();
    // Duals are reset only when phase 2 really comes next with no infeasibility left. If phase 1
    // is to be repeated or the solve exits, the costs stay unperturbed.
    if (dual_infeasibility_count <= 0 && solve_phase == kSolvePhase2) exitPhase1ResetDuals();
}

void HgSpxDual::assessPhase1OptimalityUnperturbed() {
    HgSimplexInfo& info = kernel.info_;
    const HgLogOptions& log_options = kernel.options_->log_options;
    const char* go_to_phase2 =
        "LP is dual feasible wrt Phase 2 bounds after removing cost perturbations so go to phase 2\n";
    // Leaving solve_phase at 1 is what sends solve() back into phase 1, this time without the
    // perturbation.
    if (dual_infeasibility_count != 0) {
        hgLogDev(log_options, HgLogType::kInfo,
                 "LP has %d dual feasibilities wrt Phase 1 bounds after removing cost perturbations so return to "
                 "phase 1\n",
                 dual_infeasibility_count);
        return;
    }
    if (info.dual_objective_value == 0) {
        hgLogDev(log_options, HgLogType::kInfo, "%s", go_to_phase2);
        solve_phase = kSolvePhase2;
        return;
    }
    hgLogDev(log_options, HgLogType::kInfo,
             "LP is dual feasible wrt Phase 1 bounds after removing cost perturbations: dual objective is %10.4g\n",
             info.dual_objective_value);
    // The duals are feasible for the phase 1 bounds, yet the objective is not zero, so they are
    // counted again for the LP's own bounds. If any infeasibility shows, the LP is dual
    // infeasible, which leaves open whether the primal is unbounded or infeasible. If none does,
    // the nonzero objective is no obstacle to phase 2.
    kernel.computeSimplexLpDualInfeasible();
    if (kernel.lp_dual_infeasibility_.num > 0) {
        reportOnPossibleLpDualInfeasibility();
        kernel.model_status_ = HgModelStatus::kUnboundedOrInfeasible;
        solve_phase = kSolvePhaseExit;
    } else {
        hgLogDev(log_options, HgLogType::kInfo, "%s", go_to_phase2);
        solve_phase = kSolvePhase2;
    }
}

void HgSpxDual::reportOnPossibleLpDualInfeasibility() {
    const auto& lp_dual = kernel.lp_dual_infeasibility_;
    hgLogDev(kernel.options_->log_options, HgLogType::kInfo,
             "LP is dual %s with dual phase 1 objective %10.4g and num / max / sum dual infeasibilities = %d / "
             "%9.4g / %9.4g\n",
             lp_dual.num > 0 ? "infeasible" : "feasible", kernel.info_.dual_objective_value, lp_dual.num, lp_dual.max,
             lp_dual.sum);
}

// Prepares costs for phase 2 after a phase 1 optimum: it perturbs them again and then gives
// nonbasic free variables a zero dual, the only feasible value for them.
void HgSpxDual::exitPhase1ResetDuals() {
    HgSimplexInfo& info = kernel.info_;
    const HgLp& lp = kernel.lp_;
    const HgLogOptions& log_options = kernel.options_->log_options;
    if (info.costs_perturbed) {
        hgLogDev(log_options, HgLogType::kInfo, "Costs are already perturbed in exitPhase1ResetDuals\n");
    } else {
        hgLogDev(log_options, HgLogType::kDetailed, "Re-perturbing costs when optimal in phase 1\n");
        kernel.initialiseCost(kSimplexAlgorithmDual, kSolvePhase2, true);
        kernel.computeDual();
    }
    // These pointers are taken after the costs and duals have been recomputed, and nothing in the
    // loop resizes the arrays.
    const int8_t* flag = kernel.basis_.nonbasicFlag_.data();
    double* cost = info.workCost_.data();
    double* dual = info.workDual_.data();
    int num_shift = 0;
    double sum_shift = 0;
    for (int j = 0; j < solver_num_tot; j++) {
        if (!flag[j]) continue;
        // Logical variables follow the structural ones: with 4 columns, j = 6 is row 2.
        const size_t k = static_cast<size_t>(j < solver_num_col ? j : j - solver_num_col);
        const double lower = j < solver_num_col ? lp.col_lower_[k] : lp.row_lower_[k];
        const double upper = j < solver_num_col ? lp.col_upper_[k] : lp.row_upper_[k];
        if (lower > -kHgInf || upper < kHgInf) continue;
        // The cost of a nonbasic variable enters only its own dual, so the same amount can be
        // added to both without touching other duals. A cost of 2 with a dual of 0.3 becomes 1.7
        // with a dual of 0.
        const double shift = -dual[j];
        cost[j] += shift;
        dual[j] = 0;
        num_shift++;
        sum_shift += std::fabs(shift);
        hgLogDev(log_options, HgLogType::kVerbose, "Variable %d is free: shift cost to zero dual of %g\n", j, shift);
    }
    if (num_shift) {
        hgLogDev(log_options, HgLogType::kDetailed,
                 "Performed %d cost shift(s) for free variables to zero dual values: total = %g\n", num_shift,
                 sum_shift);
        // Records that the working costs differ from those of the LP, even if perturbation itself
        // changed nothing.
        info.costs_shifted = true;
    }
}

}  // namespace linh
