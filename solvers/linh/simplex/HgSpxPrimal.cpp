/*
 * Runs the primal simplex method on the kernel's LP and basis. The solve loop switches between
 * phase 1, which removes bound violations, and phase 2, which improves the objective. Both
 * alternate a rebuild of values and duals with iterations that choose an entering column, find the
 * blocking row and then flip a bound or change the basis. The kernel's info_ and the work vectors
 * carry data between steps, so their order matters. solve_phase carries the outcome, and a nonzero
 * rebuild_reason ends a run of iterations. The kernel must hold a factor before the solve starts.
 */
#include "solvers/linh/simplex/HgSpxPrimal.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxDual.h"

namespace linh {

namespace {

// Weight of the random perturbation of phase 1 costs, per unit multiplier.
constexpr double kPhase1CostPerturbationBase = 5e-7;
// Fewer dual infeasibilities than this, all below the next value, make a
// start near-optimal, so the bounds are not perturbed.
constexpr int kNearOptimalMaxNumDualInfeasibility = 999;
constexpr double kNearOptimalMaxDualInfeasibility = 1e-3;
// Solve-stage markers shown in diagnostics.
constexpr int kStageSolveStart = 8;
constexpr int kStagePhase1Start = 9;
constexpr int kStagePhase1Iterate = 10;
constexpr int kStagePhase2Start = 12;
constexpr int kNoStage = -1;
// Largest accepted relative difference between the pivot from the column and the pivot from the
// row.
constexpr double kNumericalTroubleTolerance = 1e-7;
constexpr int kMaxBadDevexWeight = 3;
// A stored Devex weight more than 3 times its recomputed value counts as bad; the fourth bad
// weight restarts the framework.
constexpr double kBadDevexWeightFactor = 3.0;
constexpr double kPseRelativeErrorTolerance = 1e-3;
// Starting step of the ratio test, large enough to stand for no limit found yet.
constexpr double kHarrisStartTheta = 1e100;
// A phase 1 pivot must exceed a tenth of the largest one among the candidates.
constexpr double kPhase1CandidatePivotFraction = 0.1;

bool isLogicalError(HgDebugStatus status) { return status == HgDebugStatus::kLogicalError; }

}  // namespace

PrimalSimplexK::PrimalSimplexK(SimplexDataK& kernel_) : kernel(kernel_) { initialiseInstance(); }

// Sizes the work vectors to the LP and counts the free variables, logicals included. The
// constructor calls it, so an LP of another size needs a new instance.
void PrimalSimplexK::initialiseInstance() {
    analysis = &kernel.analysis_;
    num_col = kernel.lp_.num_col_;
    num_row = kernel.lp_.num_row_;
    num_tot = num_col + num_row;
    col_aq.setup(num_row);
    row_ep.setup(num_row);
    row_ap.setup(num_col);
    col_feasibility_change.setup(num_row);
    row_feasibility_change.setup(num_col);
    col_steepest_edge.setup(num_row);
    // A row can add two break points in phase 1, so this is a starting capacity and not a limit.
    relaxed_break_points.reserve(static_cast<std::size_t>(num_row));
    tight_break_points.reserve(static_cast<std::size_t>(num_row));
    num_free_col = 0;
    const HgSimplexInfo& info = kernel.info_;
    for (std::size_t j = 0; j < static_cast<std::size_t>(num_tot); ++j)
        if (info.workLower_[j] <= -kHgInf && info.workUpper_[j] >= kHgInf) ++num_free_col;
    // The set is set up only if there are free variables, so its other uses are guarded by
    // num_free_col or by a variable whose move is 0.
    if (num_free_col > 0) {
        const HgOptions& options = *kernel.options_;
        hgLogDev(options.log_options, HgLogType::kInfo, "PrimalSimplex: LP has %d free columns\n", num_free_col);
        nonbasic_free_col_set.setup(num_free_col, num_tot, options.output_flag, options.log_options.log_stream,
                                    options.debug_level > 1, true);
    }
}

// Resets the state that a former solve may have left behind and prepares the primal edge weights
// for the chosen pricing strategy. The Devex and steepest edge set-ups read the current basis.
void PrimalSimplexK::initialiseSolve() {
    const HgOptions& options = *kernel.options_;
    primal_feasibility_tolerance = options.primal_feasibility_tolerance;
    dual_feasibility_tolerance = options.dual_feasibility_tolerance;
    kernel.status_.has_dual_objective_value = false;
    kernel.status_.has_primal_objective_value = false;
    kernel.model_status_ = HgModelStatus::kNotset;
    kernel.solve_bailout_ = false;
    kernel.called_return_from_solve_ = false;
    kernel.exit_algorithm_ = kSimplexAlgorithmPrimal;
    rebuild_reason = kRebuildReasonNo;
    // Without known dual weights, unit weights keep the vector usable for the kernel's saving and
    // restoring of weights.
    if (!kernel.status_.has_dual_steepest_edge_weights) {
        kernel.dual_edge_weight_.assign(static_cast<std::size_t>(num_row), 1.0);
        kernel.scattered_dual_edge_weight_.resize(static_cast<std::size_t>(num_tot));
    }
    // -1 and 1 select Devex, 0 selects unit weights, and other values select steepest edge.
    const int strategy = options.simplex_primal_edge_weight_strategy;
    if (strategy == -1 || strategy == 1) {
        edge_weight_mode = kPrimalEdgeWeightDevex;
        initialiseDevexFramework();
    } else if (strategy == 0) {
        edge_weight_mode = kPrimalEdgeWeightDantzig;
        edge_weight.assign(static_cast<std::size_t>(num_tot), 1.0);
    } else {
        edge_weight_mode = kPrimalEdgeWeightSteepestEdge;
        computePrimalSteepestEdgeWeights();
    }
}

// Solves from the kernel's current basis. The result is in the kernel's model_status_; each exit
// goes through returnFromSolve, with a warning for a bailout or a taboo basis change and an error
// for a failed one.
HgStatus PrimalSimplexK::solve(bool force_phase2) {
    initialiseSolve();
    const HgLogOptions& log_options = kernel.options_->log_options;
    if (kernel.isUnconstrainedLp()) return kernel.returnFromSolve(HgStatus::kError);
    if (!kernel.status_.has_invert) {
        hgLogDev(log_options, HgLogType::kError, "PrimalSimplex: solve called without INVERT\n");
        return kernel.returnFromSolve(HgStatus::kError);
    }
    solve_phase = force_phase2 ? kPrimalPhase2 : kPrimalPhase1;
    if (debugPrimalSimplex("Initialise", true) == static_cast<int>(HgDebugStatus::kLogicalError))
        return kernel.returnFromSolve(HgStatus::kError);
    // Must follow the debug call above, which does not compare the set because it is told to
    // initialise; later debug calls do compare it with the basis.
    getNonbasicFreeColumnSet();

    HgSimplexInfo& info = kernel.info_;
    // The largest violation is squared, so the test allows more than the tolerance itself: with
    // 1e-7, violations up to about 3.2e-4 pass. The result only feeds the near-optimal test below.
    const bool phase2_forced =
        force_phase2 || info.max_primal_infeasibility * info.max_primal_infeasibility < primal_feasibility_tolerance;
    const bool near_optimal = info.num_dual_infeasibilities <= kNearOptimalMaxNumDualInfeasibility &&
                              info.max_dual_infeasibility < kNearOptimalMaxDualInfeasibility &&
                              (info.num_primal_infeasibilities == 0 || phase2_forced);
    if (near_optimal) {
        hgLogDev(log_options, HgLogType::kDetailed,
                 "Primal feasible and num / max / sum dual infeasibilities of %d / %g / %g, so near-optimal\n",
                 info.num_dual_infeasibilities, info.max_dual_infeasibility, info.sum_dual_infeasibilities);
        hgLogDev(log_options, HgLogType::kDetailed, "Near-optimal, so don't use bound perturbation\n");
    } else if (info.primal_simplex_bound_perturbation_multiplier != 0) {
        // New bounds move the nonbasic variables, so their values, then the basic values, and only
        // then the infeasibilities have to be computed, in this order.
        kernel.initialiseBound(kSimplexAlgorithmPrimal, kPrimalPhaseUnknown, true);
        kernel.initialiseNonbasicValueAndMove();
        kernel.computePrimal();
        kernel.computeSimplexPrimalInfeasible();
    }
    kernel.bailout_point_ = kStageSolveStart;
    if (kernel.bailout()) return kernel.returnFromSolve(HgStatus::kWarning);

    // Chosen again because perturbed bounds may have changed the number of infeasibilities.
    solve_phase = force_phase2 || info.num_primal_infeasibilities <= 0 ? kPrimalPhase2 : kPrimalPhase1;
    if (isLogicalError(kernel.debugOkForSolve(kSimplexAlgorithmPrimal, solve_phase)))
        return kernel.returnFromSolve(HgStatus::kError);
    info.backtracking_basis_edge_weight_.resize(static_cast<std::size_t>(num_tot));
    max_primal_correction_reported = 0;

    // Each pass runs one phase and then acts on the solve_phase it left. Phase 1 or 2 leads to
    // another pass, as does an unknown phase after backtracking.
    for (;;) {
        if (solve_phase == kPrimalPhaseOptimal) {
            kernel.model_status_ = HgModelStatus::kOptimal;
            break;
        }
        // The difference after the phase is credited to that phase's own iteration counter.
        const int iteration_count0 = kernel.iteration_count_;
        kernel.status_.has_primal_objective_value = false;
        // The phase is unknown after backtracking: the restored basis may or may not be primal
        // feasible, so the infeasibilities decide.
        if (solve_phase == kPrimalPhaseUnknown) {
            kernel.computeSimplexPrimalInfeasible();
            solve_phase = info.num_primal_infeasibilities > 0 ? kPrimalPhase1 : kPrimalPhase2;
            if (info.backtracking_) {
                // The costs in use belong to the abandoned basis and its phase, so they are set
                // afresh for the phase just chosen.
                kernel.initialiseCost(kSimplexAlgorithmPrimal, solve_phase, false);
                kernel.initialiseNonbasicValueAndMove();
                info.backtracking_ = false;
            }
        }
        if (solve_phase == kPrimalPhase2) {
            solvePhase2();
            info.primal_phase2_iteration_count += kernel.iteration_count_ - iteration_count0;
        } else if (solve_phase == kPrimalPhase1) {
            solvePhase1();
            info.primal_phase1_iteration_count += kernel.iteration_count_ - iteration_count0;
        } else {
            kernel.model_status_ = HgModelStatus::kSolveError;
            return kernel.returnFromSolve(HgStatus::kError);
        }
        // Tested before the phase results, since a phase cut short by a limit leaves solve_phase
        // without a conclusion.
        if (kernel.solve_bailout_) return kernel.returnFromSolve(HgStatus::kWarning);
        if (solve_phase == kPrimalPhaseError) {
            kernel.model_status_ = HgModelStatus::kSolveError;
            return kernel.returnFromSolve(HgStatus::kError);
        }
        if (solve_phase == kPrimalPhaseExit) break;
        // Removing the bound perturbation left primal infeasibilities in a basis that had no
        // improving column, which is where the dual simplex method can start.
        if (solve_phase == kPrimalPhaseOptimalCleanup) {
            const HgStatus status = dualCleanup();
            if (status != HgStatus::kOk) return kernel.returnFromSolve(status);
            break;
        }
        if (solve_phase == kPrimalPhaseTabooBasis) {
            hgLogDev(log_options, HgLogType::kInfo, "PrimalSimplex: solve Only basis change is taboo\n");
            kernel.model_status_ = HgModelStatus::kUnknown;
            return kernel.returnFromSolve(HgStatus::kWarning);
        }
    }
    if (isLogicalError(kernel.debugOkForSolve(kSimplexAlgorithmPrimal, solve_phase)))
        return kernel.returnFromSolve(HgStatus::kError);
    return kernel.returnFromSolve(HgStatus::kOk);
}

// Hands the basis to the dual simplex method to remove the remaining primal infeasibilities. Cost
// perturbation and the strategy are set for this one call and restored before its status is
// examined, so a failure does not leave them changed.
HgStatus PrimalSimplexK::dualCleanup() {
    HgSimplexInfo& info = kernel.info_;
    const HgLogOptions& log_options = kernel.options_->log_options;
    hgLogDev(log_options, HgLogType::kInfo,
             "PrimalSimplex: Using dual simplex to try to clean up num / max / sum = %d / %g / %g primal "
             "infeasibilities\n",
             info.num_primal_infeasibilities, info.max_primal_infeasibility, info.sum_primal_infeasibilities);
    kernel.computePrimalObjectiveValue();
    const double saved_multiplier = info.dual_simplex_cost_perturbation_multiplier;
    const int saved_strategy = info.simplex_strategy;
    // Perturbed costs would bring in new dual infeasibilities that would need a clean-up of their
    // own.
    info.dual_simplex_cost_perturbation_multiplier = 0;
    info.simplex_strategy = kSimplexStrategyDualPlain;
    HgStatus status;
    {
        HgSpxDual dual(kernel);
        status = dual.solve(true);
    }
    info.dual_simplex_cost_perturbation_multiplier = saved_multiplier;
    info.simplex_strategy = saved_strategy;
    status = interpretCallStatus(log_options, status, HgStatus::kOk, "HgSpxDual::solve");
    // The inner solve ran on the same kernel and may have set this marker; the outer solve has yet
    // to make its own return.
    kernel.called_return_from_solve_ = false;
    if (status != HgStatus::kOk) return status;
    if (kernel.model_status_ == HgModelStatus::kOptimal &&
        info.num_primal_infeasibilities + info.num_dual_infeasibilities != 0)
        hgLogDev(log_options, HgLogType::kWarning,
                 "PrimalSimplex: Dual simplex clean up yields  optimality, but with %d (max %g) primal "
                 "infeasibilities and %d (max %g) dual infeasibilities\n",
                 info.num_primal_infeasibilities, info.max_primal_infeasibility, info.num_dual_infeasibilities,
                 info.max_dual_infeasibility);
    return HgStatus::kOk;
}

// Common loop of both phases. Returns true when the caller has a result to interpret: the other
// phase is due, or the current one has settled. Returns false when solve_phase or a bailout
// already says how to go on.
bool PrimalSimplexK::rebuildAndIterate(int other_phase, int stage) {
    for (;;) {
        rebuild();
        if (solve_phase == kPrimalPhaseUnknown || solve_phase == kPrimalPhaseError) return false;
        if (stage != kNoStage) kernel.bailout_point_ = stage;
        if (kernel.bailout()) return false;
        // rebuild() changes the phase by itself when infeasibilities appear or vanish, so no
        // iteration of the wrong phase is run.
        if (solve_phase == other_phase) return true;
        // iterate() can return without a basis change or a reason, for instance when it turns down
        // an entering variable; the loop then simply chooses again.
        do {
            iterate();
            if (kernel.bailout() || solve_phase == kPrimalPhaseError) return false;
        } while (rebuild_reason == kRebuildReasonNo);
        if (phaseSettled()) {
            // The phase looks finished only because a basis change was barred, so its apparent
            // optimality or unboundedness must not be reported.
            if (kernel.tabooBadBasisChange()) {
                solve_phase = kPrimalPhaseTabooBasis;
                return false;
            }
            return true;
        }
    }
}

// A conclusion counts only if it was drawn from freshly rebuilt data: no basis change and no bound
// flip since the rebuild, and no call for a new factor. Otherwise the loop rebuilds and tries to
// confirm it.
bool PrimalSimplexK::phaseSettled() {
    return kernel.status_.has_fresh_rebuild && num_flip_since_rebuild == 0 && !kernel.rebuildRefactor(rebuild_reason);
}

// Minimises the sum of bound violations. It ends in phase 2 when none are left, or with an
// infeasible LP when violations remain and no entering variable helps.
void PrimalSimplexK::solvePhase1() {
    const HgLogOptions& log_options = kernel.options_->log_options;
    kernel.status_.has_dual_objective_value = false;
    kernel.status_.has_primal_objective_value = false;
    kernel.bailout_point_ = kStagePhase1Start;
    if (kernel.bailout()) return;
    hgLogDev(log_options, HgLogType::kDetailed, "primal-phase1-start\n");
    // Gives a later singular refactorisation a basis to return to, even before the first
    // successful refactorisation saves one.
    if (!kernel.info_.valid_backtracking_basis_) kernel.putBacktrackingBasis();
    if (!rebuildAndIterate(kPrimalPhase2, kStagePhase1Iterate)) return;
    if (debugPrimalSimplex("End of solvePhase1") == static_cast<int>(HgDebugStatus::kLogicalError)) {
        solve_phase = kPrimalPhaseError;
        return;
    }
    if (solve_phase == kPrimalPhase1) {
        // An entering variable was found, so infeasibility is not shown. The phase stays as it is
        // and solve() runs it again.
        if (variable_in >= 0) return;
        // Infeasibility under altered bounds proves nothing about the LP. The true bounds are put
        // back and the phase, still 1, is run again by solve().
        if (kernel.info_.bounds_shifted || kernel.info_.bounds_perturbed) {
            cleanup();
        } else {
            kernel.model_status_ = HgModelStatus::kInfeasible;
            solve_phase = kPrimalPhaseExit;
        }
        return;
    }
    if (solve_phase == kPrimalPhase2 && !kernel.info_.allow_bound_perturbation)
        hgLogDev(log_options, HgLogType::kWarning, "Moving to phase 2, but not allowing bound perturbation\n");
}

// Improves the true objective from a primal feasible basis. After the loop, the entering variable
// and leaving row tell the outcome: no entering variable means optimal, an entering variable
// without a row means unbounded.
void PrimalSimplexK::solvePhase2() {
    const HgLogOptions& log_options = kernel.options_->log_options;
    kernel.status_.has_dual_objective_value = false;
    kernel.status_.has_primal_objective_value = false;
    kernel.bailout_point_ = kStagePhase2Start;
    if (kernel.bailout()) return;
    hgLogDev(log_options, HgLogType::kDetailed, "primal-phase2-start\n");
    if (!kernel.info_.valid_backtracking_basis_) kernel.putBacktrackingBasis();
    if (!rebuildAndIterate(kPrimalPhase1, kNoStage)) return;
    if (debugPrimalSimplex("End of solvePhase2") == static_cast<int>(HgDebugStatus::kLogicalError)) {
        solve_phase = kPrimalPhaseError;
        return;
    }
    if (solve_phase == kPrimalPhase1) {
        hgLogDev(log_options, HgLogType::kDetailed, "primal-return-phase1\n");
        return;
    }
    if (variable_in == -1) {
        hgLogDev(log_options, HgLogType::kDetailed, "primal-phase-2-optimal\n");
        // The optimum holds for the bounds in use. With the true bounds restored, the basic values
        // may violate them, and then the dual simplex method finishes the solve.
        cleanup();
        if (kernel.info_.num_primal_infeasibilities > 0) {
            solve_phase = kPrimalPhaseOptimalCleanup;
            return;
        }
        solve_phase = kPrimalPhaseOptimal;
        hgLogDev(log_options, HgLogType::kDetailed, "problem-optimal\n");
        kernel.model_status_ = HgModelStatus::kOptimal;
        kernel.computeDualObjectiveValue(kPrimalPhase2);
        return;
    }
    // An entering variable without a leaving row: possibly unbounded.
    // These diagnostics go to the developer log rather than the process's
    // standard output, which belongs to the command's results.
    if (row_out == -2) {
        hgLogDev(log_options, HgLogType::kInfo, "PrimalSimplex: solvePhase2 row_out = %d solve %d\n", row_out,
                 kernel.debug_solve_call_num_);
        return;
    }
    if (row_out >= 0)
        hgLogDev(log_options, HgLogType::kInfo, "PrimalSimplex: solvePhase2 row_out = %d solve %d\n", row_out,
                 kernel.debug_solve_call_num_);
    hgLogDev(log_options, HgLogType::kInfo, "primal-phase-2-unbounded\n");
    // Unboundedness found under altered bounds has to be confirmed with the true ones. If those
    // make the basis infeasible, phase 1 comes first; otherwise phase 2 runs again.
    if (kernel.info_.bounds_shifted || kernel.info_.bounds_perturbed) {
        cleanup();
        if (kernel.info_.num_primal_infeasibilities > 0) solve_phase = kPrimalPhase1;
        return;
    }
    solve_phase = kPrimalPhaseExit;
    savePrimalRay();
    hgLogDev(log_options, HgLogType::kInfo, "problem-primal-unbounded\n");
    kernel.model_status_ = HgModelStatus::kUnbounded;
}

// Records the entering variable and a sign from which the ray can be formed later; the ray's
// values are not computed here.
void PrimalSimplexK::savePrimalRay() {
    kernel.primal_ray_record_.clear();
    kernel.primal_ray_record_.index = variable_in;
    kernel.primal_ray_record_.sign = -move_in;
}

// Recomputes primal values, duals, infeasibilities and objective, with a new factor first if one
// is needed. It also corrects the phase to fit the infeasibilities found. An early return leaves
// has_fresh_rebuild untouched.
void PrimalSimplexK::rebuild() {
    HgSimplexInfo& info = kernel.info_;
    kernel.clearBadBasisChangeTabooFlag();
    const bool refactor = kernel.rebuildRefactor(rebuild_reason);
    // Copied before the reset, since the report at the end still needs the reason while the
    // iterations need it cleared.
    const int reason_for_rebuild = rebuild_reason;
    rebuild_reason = kRebuildReasonNo;
    if (refactor) {
        if (!kernel.getNonsingularInverse(solve_phase)) {
            // Abandoned at the time limit: the solve stops there.
            if (!kernel.solve_bailout_) solve_phase = kPrimalPhaseError;
            return;
        }
        kernel.resetSyntheticClock();
    }
    // Needed after a repaired or restored basis, whose nonbasic part differs from the one the
    // row-wise copy was split for.
    if (!kernel.status_.has_ar_matrix) kernel.initialisePartitionedRowwiseMatrix();
    // A restored basis may belong to the other phase, so solve() settles the phase and costs
    // before values are computed.
    if (info.backtracking_) {
        solve_phase = kPrimalPhaseUnknown;
        return;
    }
    kernel.computePrimal();
    // Small violations from recomputing the values are absorbed by shifting bounds before they are
    // counted. Otherwise rounding alone would send the solve back to phase 1.
    if (solve_phase == kPrimalPhase2) correctPrimal(false);
    getBasicPrimalInfeasibility();
    if (info.num_primal_infeasibilities > 0) {
        // Violations remain in spite of the correction, so the objective is given up for the
        // moment in favour of feasibility.
        if (solve_phase == kPrimalPhase2) {
            hgLogDev(kernel.options_->log_options, HgLogType::kWarning,
                     "PrimalSimplex: rebuild switching back to phase 1 from phase 2\n");
            solve_phase = kPrimalPhase1;
        }
        phase1ComputeDual();
    } else {
        if (solve_phase == kPrimalPhase1) {
            // The costs still hold the phase 1 penalties of the violated bounds and must be
            // replaced before the duals are computed for phase 2.
            kernel.initialiseCost(kSimplexAlgorithmPrimal, kPrimalPhase1, false);
            solve_phase = kPrimalPhase2;
        }
        kernel.computeDual();
    }
    // Counted from the duals just computed, whichever phase's costs they belong to.
    kernel.computeSimplexDualInfeasible();
    kernel.computePrimalObjectiveValue();
    info.updated_primal_objective_value = info.primal_objective_value;
    reportRebuild(reason_for_rebuild);
    kernel.resetSyntheticClock();
    num_flip_since_rebuild = 0;
    // phaseSettled() relies on this flag, which updatePivots clears at the next basis change.
    kernel.status_.has_fresh_rebuild = true;
}

void PrimalSimplexK::reportRebuild(int reason) {
    analysis->simplexTimerStart(ReportRebuildClock);
    iterationAnalysisData();
    analysis->rebuild_reason = reason;
    analysis->rebuild_reason_text = kernel.rebuildReason(reason);
    if (kernel.options_->output_flag) analysis->invertReport();
    analysis->simplexTimerStop(ReportRebuildClock);
}

// Collects the nonbasic variables without finite bounds. Their move is 0, so the general loop of
// the column choice passes them over and they need this list.
void PrimalSimplexK::getNonbasicFreeColumnSet() {
    if (num_free_col <= 0) return;
    nonbasic_free_col_set.clear();
    const HgSimplexInfo& info = kernel.info_;
    for (int j = 0; j < num_tot; ++j) {
        const auto v = static_cast<std::size_t>(j);
        if (kernel.basis_.nonbasicFlag_[v] != 0 && info.workLower_[v] <= -kHgInf && info.workUpper_[v] >= kHgInf)
            nonbasic_free_col_set.add(j);
    }
}

// Measures the violations of the basic variables only; nonbasic ones sit at a bound or are free. A
// violation within the tolerance counts as none and adds nothing to the sum: with 1e-7, a value
// 5e-8 below its bound is ignored.
void PrimalSimplexK::getBasicPrimalInfeasibility() {
    analysis->simplexTimerStart(ComputePrIfsClock);
    HgSimplexInfo& info = kernel.info_;
    const double t = primal_feasibility_tolerance;
    int num = 0;
    double max_value = 0;
    double sum = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(num_row); ++i) {
        const double value = info.baseValue_[i];
        double infeasibility = 0;
        if (value < info.baseLower_[i] - t)
            infeasibility = info.baseLower_[i] - value;
        else if (value > info.baseUpper_[i] + t)
            infeasibility = value - info.baseUpper_[i];
        if (infeasibility > 0) {
            if (infeasibility > t) ++num;
            max_value = std::max(max_value, infeasibility);
            sum += infeasibility;
        }
    }
    info.num_primal_infeasibilities = num;
    info.max_primal_infeasibility = max_value;
    info.sum_primal_infeasibilities = sum;
    analysis->simplexTimerStop(ComputePrIfsClock);
}

// Restores the true bounds, bars further perturbation and recomputes what depends on the bounds.
// Does nothing if the bounds were not altered, so callers must not rely on fresh values in that
// case.
void PrimalSimplexK::cleanup() {
    HgSimplexInfo& info = kernel.info_;
    if (!info.bounds_shifted && !info.bounds_perturbed) return;
    hgLogDev(kernel.options_->log_options, HgLogType::kDetailed, "primal-cleanup-shift\n");
    kernel.initialiseBound(kSimplexAlgorithmPrimal, solve_phase, false);
    kernel.initialiseNonbasicValueAndMove();
    // From here on correctPrimal() reports violations instead of shifting bounds, so a rebuild
    // cannot bring the perturbation back in that way.
    info.allow_bound_perturbation = false;
    kernel.computePrimal();
    kernel.computeSimplexPrimalInfeasible();
    kernel.computePrimalObjectiveValue();
    info.updated_primal_objective_value = info.primal_objective_value;
    kernel.computeSimplexDualInfeasible();
    reportRebuild(kRebuildReasonCleanup);
}

// Returns -1 below the lower bound, 1 above the upper bound and 0 within the tolerance. The sign
// doubles as the phase 1 cost, so that minimising pushes the value back.
int PrimalSimplexK::infeasibilitySide(double value, double lower, double upper) const {
    if (value < lower - primal_feasibility_tolerance) return -1;
    if (value > upper + primal_feasibility_tolerance) return 1;
    return 0;
}

// Cost of a basic variable in phase 1: its side, slightly enlarged by a random amount to break
// ties among equal costs. With a multiplier of 1 and a random value of 0.4, side -1 gives -(1 +
// 2e-7). A feasible variable keeps cost 0.
double PrimalSimplexK::phase1Cost(int side, int random_index) const {
    const double mu = kernel.info_.primal_simplex_phase1_cost_perturbation_multiplier * kPhase1CostPerturbationBase;
    double cost = side;
    if (mu != 0 && side != 0) cost *= 1 + mu * kernel.info_.numTotRandomValue_[static_cast<std::size_t>(random_index)];
    return cost;
}

// Builds the phase 1 costs and their duals from scratch. Nonbasic variables cost nothing in this
// phase, so their duals are just the negated product of the simplex multipliers with their
// columns.
void PrimalSimplexK::phase1ComputeDual() {
    HgSimplexInfo& info = kernel.info_;
    info.workCost_.assign(static_cast<std::size_t>(num_tot), 0);
    info.workDual_.assign(static_cast<std::size_t>(num_tot), 0);
    HgVectorBase<double> buffer;
    buffer.setup(num_row);
    buffer.clear();
    for (int i = 0; i < num_row; ++i) {
        const auto r = static_cast<std::size_t>(i);
        const int side = infeasibilitySide(info.baseValue_[r], info.baseLower_[r], info.baseUpper_[r]);
        if (side == 0) continue;
        buffer.array[r] = phase1Cost(side, i);
        buffer.index[static_cast<std::size_t>(buffer.count++)] = i;
    }
    // Without violations the costs and duals set to 0 above are already the answer.
    if (buffer.count == 0) return;
    // Must come before the solve, which overwrites buffer with the multipliers.
    for (std::size_t i = 0; i < static_cast<std::size_t>(num_row); ++i)
        info.workCost_[static_cast<std::size_t>(kernel.basis_.basicIndex_[i])] = buffer.array[i];
    kernel.fullBtran(buffer);
    HgVectorBase<double> priced;
    priced.setup(num_col);
    kernel.fullPrice(buffer, priced);
    const auto& flag = kernel.basis_.nonbasicFlag_;
    // The flag is 0 for basic variables, which keeps their duals at 0.
    for (std::size_t j = 0; j < static_cast<std::size_t>(num_col); ++j) info.workDual_[j] = -flag[j] * priced.array[j];
    for (std::size_t i = 0; i < static_cast<std::size_t>(num_row); ++i) {
        const std::size_t v = static_cast<std::size_t>(num_col) + i;
        info.workDual_[v] = -flag[v] * buffer.array[i];
    }
}

// Returns the kernel's check as an integer. The set of free variables is compared only when not
// initialising, because it has not been filled by then.
int PrimalSimplexK::debugPrimalSimplex(const char* message, bool initialise) {
    const HgDebugStatus status = kernel.debugSimplex(message, kSimplexAlgorithmPrimal, solve_phase, initialise);
    if (initialise || isLogicalError(status)) return static_cast<int>(status);
    if (isLogicalError(kernel.debugNonbasicFreeColumnSet(num_free_col, nonbasic_free_col_set)))
        return static_cast<int>(HgDebugStatus::kLogicalError);
    return static_cast<int>(HgDebugStatus::kOk);
}

// ---- one iteration ----

void PrimalSimplexK::iterate() {
    if (debugPrimalSimplex("Before iteration") == static_cast<int>(HgDebugStatus::kLogicalError)) {
        solve_phase = kPrimalPhaseError;
        return;
    }
    // -2 says that no row has been looked for, as opposed to -1 for a search that found none.
    // solvePhase2 tells the two apart.
    row_out = -2;
    chuzc();
    if (variable_in == -1) {
        // No improving column is left. The loop above decides whether that can be trusted or needs
        // a rebuild first.
        rebuild_reason = kRebuildReasonPossiblyOptimal;
        return;
    }
    // Either the variable was turned down and the next call chooses anew, or a rebuild was asked
    // for.
    if (!useVariableIn()) return;
    if (solve_phase == kPrimalPhase1) {
        phase1ChooseRow();
        // In phase 1 the sum of violations is bounded below, so a step that improves it must meet
        // a break point. Finding none points to a numerical failure.
        if (row_out == -1) {
            hgLogDev(kernel.options_->log_options, HgLogType::kError, "Primal phase 1 choose row failed\n");
            solve_phase = kPrimalPhaseError;
            return;
        }
    } else {
        chooseRow();
    }
    // May discard the row just chosen, which is why row_out is tested again below.
    considerBoundSwap();
    if (rebuild_reason == kRebuildReasonPossiblyPrimalUnbounded) return;
    if (row_out >= 0) {
        assessPivot();
        // The row pivot disagrees with the column pivot, so the step is dropped before anything of
        // the basis has been changed.
        if (rebuild_reason != kRebuildReasonNo) return;
    }
    if (kernel.isBadBasisChange(kSimplexAlgorithmPrimal, variable_in, row_out, rebuild_reason)) return;
    update();
    if (solve_phase == kPrimalPhase1 && kernel.info_.num_primal_infeasibilities == 0) {
        // The last violation has gone, so a rebuild should confirm feasibility and switch to phase
        // 2. This replaces a reason set during the update.
        rebuild_reason = kRebuildReasonPossiblyPhase1Feasible;
    } else if (rebuild_reason != kRebuildReasonNo && rebuild_reason != kRebuildReasonUpdateLimitReached &&
               rebuild_reason != kRebuildReasonSyntheticClockSaysInvert &&
               rebuild_reason != kRebuildReasonPossiblyPhase1Feasible &&
               rebuild_reason != kRebuildReasonPrimalInfeasibleInPrimalSimplex) {
        const std::string line =
            hgFormatToString("PrimalSimplex: rebuild Solve %d; Iter %d: rebuild_reason = %d\n",
                             kernel.debug_solve_call_num_, kernel.iteration_count_, rebuild_reason);
        if (hgLogOutputSwitch()) inner_log_i(line.c_str());
    }
}

// Computes the tableau column and, from it, the entering variable's dual anew, and compares that
// with the updated dual the choice was based on. Returns false if the fresh value is too small or
// has the other sign.
bool PrimalSimplexK::useVariableIn() {
    HgSimplexInfo& info = kernel.info_;
    const auto in = static_cast<std::size_t>(variable_in);
    const double updated_dual = info.workDual_[in];
    // A positive dual means that the objective falls when the variable decreases. This also gives
    // free variables, whose nonbasic move is 0, a direction.
    move_in = updated_dual > 0 ? -1 : 1;
    kernel.pivotColumnFtran(variable_in, col_aq);
    const double computed_dual = kernel.computeDualForTableauColumn(variable_in, col_aq);
    kernel.debugUpdatedDual(updated_dual, computed_dual);
    // Stored even if the variable is turned down. A value within the tolerance then keeps the next
    // column choice from picking it again.
    info.workDual_[in] = computed_dual;
    theta_dual = computed_dual;
    const bool too_small = std::fabs(computed_dual) <= dual_feasibility_tolerance;
    const bool sign_error = updated_dual * computed_dual <= 0;
    if (!too_small && !sign_error) return true;
    // The variable had counted as a dual infeasibility and no longer does.
    if (too_small) --info.num_dual_infeasibilities;
    hgLogDev(kernel.options_->log_options, HgLogType::kInfo,
             "Chosen entering variable %d (Iter = %d; Update = %d) has computed (updated) dual of %10.4g (%10.4g) "
             "so don't use it%s%s\n",
             variable_in, kernel.iteration_count_, info.update_count, computed_dual, updated_dual,
             too_small ? "; too small" : "", sign_error ? "; sign error" : "");
    // A wrong sign after updates puts the factor in doubt. With a fresh factor, the corrected dual
    // is enough and no rebuild is asked for.
    if (!too_small && info.update_count > 0) rebuild_reason = kRebuildReasonPossiblySingularBasis;
    return false;
}

// Smallest pivot accepted in the ratio tests. It grows with the updates since the last
// factorisation because rounding errors build up: 1e-9 at 9 updates, 1e-8 at 10, 1e-7 from 20 on.
double PrimalSimplexK::pivotTolerance() const {
    const int update_count = kernel.info_.update_count;
    if (update_count < 10) return 1e-9;
    if (update_count < 20) return 1e-8;
    return 1e-7;
}

// Ratio test for phase 1, where a step may pass through bounds as long as the sum of violations
// keeps falling. It lists the steps at which basic variables reach a bound, finds how far the sum
// falls, and picks a large enough pivot near that step. Needs theta_dual and col_aq from
// useVariableIn().
void PrimalSimplexK::phase1ChooseRow() {
    const HgSimplexInfo& info = kernel.info_;
    const double p = pivotTolerance();
    const double t = primal_feasibility_tolerance;
    analysis->simplexTimerStart(Chuzr1Clock);
    relaxed_break_points.clear();
    tight_break_points.clear();
    for (int k = 0; k < col_aq.count; ++k) {
        const int i = col_aq.index[static_cast<std::size_t>(k)];
        const auto r = static_cast<std::size_t>(i);
        // Scaled by the direction of the entering variable: a positive alpha means that the basic
        // variable decreases as the step grows.
        const double alpha = col_aq.array[r] * move_in;
        const double value = info.baseValue_[r];
        const double lower = info.baseLower_[r];
        const double upper = info.baseUpper_[r];
        if (alpha > p) {
            // A variable above its upper bound becomes feasible on the way down. The plain row
            // index marks a break point at the upper bound; an index less num_row, which is
            // negative, marks one at the lower bound.
            if (value > upper + t) {
                const double ratio = (value - upper - t) / alpha;
                relaxed_break_points.emplace_back(ratio, i);
                tight_break_points.emplace_back(ratio, i);
            }
            // Going on downwards it would violate its lower bound, so a variable that starts above
            // its upper bound can give two break points. The relaxed step allows the violation to
            // reach the tolerance, the tight step stops at the bound.
            if (lower > -kHgInf && value > lower - t) {
                relaxed_break_points.emplace_back((value - lower + t) / alpha, i - num_row);
                tight_break_points.emplace_back((value - lower) / alpha, i - num_row);
            }
        } else if (alpha < -p) {
            if (value < lower - t) {
                const double ratio = (value - lower + t) / alpha;
                relaxed_break_points.emplace_back(ratio, i - num_row);
                tight_break_points.emplace_back(ratio, i - num_row);
            }
            if (upper < kHgInf && value < upper + t) {
                relaxed_break_points.emplace_back((value - upper - t) / alpha, i);
                tight_break_points.emplace_back((value - upper) / alpha, i);
            }
        }
    }
    analysis->simplexTimerStop(Chuzr1Clock);
    if (relaxed_break_points.empty()) {
        row_out = -1;
        variable_out = -1;
        return;
    }
    analysis->simplexTimerStart(Chuzr2Clock);
    // Undoes the marking of lower bounds: with 10 rows, row 3 at its lower bound is stored as -7,
    // and -7 + 10 gives 3.
    const auto row_of = [this](int index) { return index < 0 ? index + num_row : index; };
    std::sort(relaxed_break_points.begin(), relaxed_break_points.end());
    double max_theta = relaxed_break_points.front().first;
    // The rate at which the sum of violations falls at the start. Each break point passed lowers
    // it by the size of its pivot. From 2.5 with three pivots of 1 it goes to 1.5, 0.5 and -0.5,
    // so the step stops at the second break point.
    double gradient = std::fabs(theta_dual);
    for (const auto& [ratio, index] : relaxed_break_points) {
        gradient -= std::fabs(col_aq.array[static_cast<std::size_t>(row_of(index))]);
        if (gradient <= 0) break;
        max_theta = ratio;
    }
    // The second pass looks at the true bounds: break points up to max_theta are candidates, and
    // their largest pivot sets the standard for the choice.
    std::sort(tight_break_points.begin(), tight_break_points.end());
    std::size_t num_candidate = 0;
    double max_alpha = 0;
    for (; num_candidate < tight_break_points.size(); ++num_candidate) {
        const auto& [ratio, index] = tight_break_points[num_candidate];
        if (ratio > max_theta) break;
        max_alpha = std::max(max_alpha, std::fabs(col_aq.array[static_cast<std::size_t>(row_of(index))]));
    }
    row_out = -1;
    variable_out = -1;
    move_out = 0;
    // Runs backwards from the longest step, so the first pivot of sufficient size also gives the
    // most progress. A small pivot at the very end is passed over for the sake of stability.
    for (std::size_t k = num_candidate; k-- > 0;) {
        const int index = tight_break_points[k].second;
        const int row = row_of(index);
        if (std::fabs(col_aq.array[static_cast<std::size_t>(row)]) > kPhase1CandidatePivotFraction * max_alpha) {
            row_out = row;
            // The bound at which the variable leaves is known from the index. The direction of
            // travel does not give it, since a violated variable can reach its upper bound from
            // above.
            move_out = index < 0 ? -1 : 1;
            break;
        }
    }
    analysis->simplexTimerStop(Chuzr2Clock);
}

// Two-pass ratio test for phase 2. The first pass finds the longest step that keeps violations
// within the tolerance, the second takes the largest pivot among rows whose true step is no
// longer. row_out stays -1 if no row blocks.
void PrimalSimplexK::chooseRow() {
    const HgSimplexInfo& info = kernel.info_;
    const double p = pivotTolerance();
    const double t = primal_feasibility_tolerance;
    analysis->simplexTimerStart(Chuzr1Clock);
    row_out = -1;
    double relaxed_theta = kHarrisStartTheta;
    for (int k = 0; k < col_aq.count; ++k) {
        const auto r = static_cast<std::size_t>(col_aq.index[static_cast<std::size_t>(k)]);
        const double alpha = col_aq.array[r] * move_in;
        if (alpha > p) {
            // Multiplying by alpha instead of dividing saves a division for the rows that do not
            // shorten the step.
            const double room = info.baseValue_[r] - info.baseLower_[r] + t;
            if (room < relaxed_theta * alpha) relaxed_theta = room / alpha;
        } else if (alpha < -p) {
            // Here alpha and the room are both negative for a variable within its bounds, so the
            // comparison is turned round and the ratio still comes out positive.
            const double room = info.baseValue_[r] - info.baseUpper_[r] - t;
            if (room > relaxed_theta * alpha) relaxed_theta = room / alpha;
        }
    }
    analysis->simplexTimerStop(Chuzr1Clock);
    analysis->simplexTimerStart(Chuzr2Clock);
    // The row that set the relaxed step is a candidate too when the tolerance vanished in its room (a bound of
    // 3e9 has no room for 1e-7): its step is then the relaxed step itself, which the strict test would refuse,
    // leaving a bounded step without a row.
    const auto within = [relaxed_theta](double room, double room_alpha, bool beyond) {
        return beyond || room / room_alpha <= relaxed_theta;
    };
    // Example with a tolerance of 0.1: room 1 with pivot 0.5 gives steps 2 true and 2.2 relaxed;
    // room 4.2 with pivot 2 gives 2.1 and 2.15. The relaxed step is 2.15, both rows qualify, and
    // the second wins by its pivot. The first variable ends 0.05 beyond its bound, within the
    // tolerance.
    double best_alpha = 0;
    for (int k = 0; k < col_aq.count; ++k) {
        const int i = col_aq.index[static_cast<std::size_t>(k)];
        const auto r = static_cast<std::size_t>(i);
        const double alpha = col_aq.array[r] * move_in;
        if (alpha > p) {
            const double room = info.baseValue_[r] - info.baseLower_[r];
            if (within(room, alpha, room < relaxed_theta * alpha) && alpha > best_alpha) {
                row_out = i;
                best_alpha = alpha;
            }
        } else if (alpha < -p) {
            const double room = info.baseValue_[r] - info.baseUpper_[r];
            if (within(room, alpha, room > relaxed_theta * alpha) && -alpha > best_alpha) {
                row_out = i;
                best_alpha = -alpha;
            }
        }
    }
    analysis->simplexTimerStop(Chuzr2Clock);
}

// Turns the chosen row into a signed step, and replaces the basis change by a bound flip if the
// entering variable would meet its own opposite bound first. Sets theta_primal, value_in and, in
// phase 2, move_out.
void PrimalSimplexK::considerBoundSwap() {
    const HgSimplexInfo& info = kernel.info_;
    const auto in = static_cast<std::size_t>(variable_in);
    if (row_out == -1) {
        // No row limits the step, so only the entering variable's own opposite bound can.
        theta_primal = move_in * kHgInf;
        move_out = 0;
    } else {
        const auto r = static_cast<std::size_t>(row_out);
        alpha_col = col_aq.array[r];
        // In phase 2 the basic variables are feasible and leave at the bound they move towards. In
        // phase 1 the row choice has already set move_out.
        if (solve_phase == kPrimalPhase2) move_out = move_in * alpha_col > 0 ? -1 : 1;
        // The step carries the sign of the entering variable's change. A value of 7 with upper
        // bound 10 and alpha_col -1.5 gives (7 - 10) / -1.5 = 2.
        theta_primal = move_out == 1 ? (info.baseValue_[r] - info.baseUpper_[r]) / alpha_col
                                     : (info.baseValue_[r] - info.baseLower_[r]) / alpha_col;
    }
    const double lower_in = info.workLower_[in];
    const double upper_in = info.workUpper_[in];
    value_in = info.workValue_[in] + theta_primal;
    bool flipped = false;
    // A variable at 0 with upper bound 3 and a step of 5 would pass its bound, so it just moves to
    // 3. No row leaves and the step becomes 3.
    if (move_in > 0 && value_in > upper_in + primal_feasibility_tolerance) {
        flipped = true;
        row_out = -1;
        value_in = upper_in;
        theta_primal = upper_in - lower_in;
    } else if (move_in < 0 && value_in < lower_in - primal_feasibility_tolerance) {
        flipped = true;
        row_out = -1;
        value_in = lower_in;
        theta_primal = lower_in - upper_in;
    }
    // Neither a row nor the opposite bound stops the variable.
    if (solve_phase == kPrimalPhase2 && row_out < 0 && !flipped) rebuild_reason = kRebuildReasonPossiblyPrimalUnbounded;
}

// Computes the pivotal row, which the dual and weight updates use later, and checks the pivot with
// it before anything is changed.
void PrimalSimplexK::assessPivot() {
    alpha_col = col_aq.array[static_cast<std::size_t>(row_out)];
    variable_out = kernel.basis_.basicIndex_[static_cast<std::size_t>(row_out)];
    kernel.unitBtran(row_out, row_ep);
    kernel.tableauRowPrice(false, row_ep, row_ap, -2);
    updateVerify();
}

// The same pivot is computed once from the column and once from the row; their relative difference
// shows how far the factor can be relied on. Pivots of 0.5 and 0.500001 give 2e-6, above the limit
// of 1e-7.
void PrimalSimplexK::updateVerify() {
    numerical_trouble = 0;
    const bool column = variable_in < num_col;
    // Logical columns are unit vectors, so their tableau row entries are those of row_ep itself
    // and only structural columns need row_ap.
    alpha_row = column ? row_ap.array[static_cast<std::size_t>(variable_in)]
                       : row_ep.array[static_cast<std::size_t>(variable_in - num_col)];
    const double abs_col = std::fabs(alpha_col);
    const double abs_row = std::fabs(alpha_row);
    const double difference = std::fabs(abs_col - abs_row);
    numerical_trouble = difference / std::min(abs_col, abs_row);
    if (numerical_trouble > kNumericalTroubleTolerance) {
        hgLogDev(kernel.options_->log_options, HgLogType::kInfo,
                 "Numerical check: Iter %4d: alpha_col = %12g, (From %3s alpha_row = %12g), aDiff = %12g: measure = "
                 "%12g\n",
                 kernel.iteration_count_, alpha_col, column ? "Col" : "Row", alpha_row, difference, numerical_trouble);
        // Only an updated factor is worth replacing. With a fresh one the difference is logged and
        // the step goes ahead.
        if (kernel.info_.update_count > 0) rebuild_reason = kRebuildReasonPossiblySingularBasis;
    }
}

// Applies the step. Primal values come first, then duals and edge weights, which still need the
// old basis, and last the basis and its factor. A bound flip stops after the primal part, as the
// basis stays the same.
void PrimalSimplexK::update() {
    HgSimplexInfo& info = kernel.info_;
    const auto in = static_cast<std::size_t>(variable_in);
    const bool flip = row_out < 0;
    // Gives the leaving variable and pivot defined values for the iteration report, since no row
    // leaves.
    if (flip) {
        variable_out = variable_in;
        alpha_col = 0;
        numerical_trouble = 0;
        info.workValue_[in] = value_in;
        kernel.basis_.nonbasicMove_[in] = static_cast<int8_t>(-move_in);
    } else {
        // Has to come before the primal update, as it may change theta_primal and value_in.
        adjustPerturbedEquationOut();
    }
    if (solve_phase == kPrimalPhase1) {
        phase1UpdatePrimal();
        // The changed costs of the first step shift the duals. This must be done before the dual
        // update for the basis change, which starts from the duals under the new costs.
        basicFeasibilityChangeUpdateDual();
    } else {
        phase2UpdatePrimal(false);
    }
    if (flip) {
        ++info.primal_bound_swap;
        kernel.invalidateDualInfeasibilityRecord();
        iterationAnalysis();
        // Counted because a flip does not clear has_fresh_rebuild; without it phaseSettled() would
        // take the data for freshly rebuilt.
        ++num_flip_since_rebuild;
        kernel.total_synthetic_tick_ += col_aq.syntheticTick;
        return;
    }
    // The primal update has left the leaving variable's value in this row, which now passes to the
    // entering one.
    info.baseValue_[static_cast<std::size_t>(row_out)] = value_in;
    // May shift a bound of the entering variable. updatePivots copies its bounds to the row later,
    // so the shift has to be in place by then.
    considerInfeasibleValueIn();
    theta_dual = info.workDual_[in];
    // Uses the pivotal row and the basis before the exchange; the weight updates below have the
    // same need.
    updateDual();
    if (edge_weight_mode == kPrimalEdgeWeightSteepestEdge) {
        debugPrimalSteepestEdgeWeights(2);
        updatePrimalSteepestEdgeWeights();
    } else if (edge_weight_mode == kPrimalEdgeWeightDevex) {
        updateDevex();
    }
    // A move of 0 marks the entering variable as free. The test has to precede updatePivots, which
    // sets the move to 0 for whatever variable enters.
    if (kernel.basis_.nonbasicMove_[in] == 0) removeNonbasicFreeColumn();
    if (kernel.status_.has_dual_steepest_edge_weights) {
        kernel.devDebugDualSteepestEdgeWeights("before update");
        updateDualSteepestEdgeWeights();
    }
    // These three calls depend on their order: the vectors are transformed for the factor, the
    // basis is changed and has_invert cleared, and the factor update then makes it valid again.
    kernel.transformForUpdate(&col_aq, &row_ep, variable_in, &row_out);
    kernel.updatePivots(variable_in, row_out, move_out);
    kernel.updateFactor(&col_aq, &row_ep, &row_out, &rebuild_reason);
    if (kernel.status_.has_dual_steepest_edge_weights) kernel.devDebugDualSteepestEdgeWeights("after  update");
    if (edge_weight_mode == kPrimalEdgeWeightSteepestEdge) debugPrimalSteepestEdgeWeights(2);
    kernel.updateMatrix(variable_in, variable_out);
    if (info.update_count >= info.update_limit) rebuild_reason = kRebuildReasonUpdateLimitReached;
    ++kernel.iteration_count_;
    // Too many weights have proved much too large, so the reference framework starts again from
    // the new basis.
    if (edge_weight_mode == kPrimalEdgeWeightDevex && num_bad_devex_weight > kMaxBadDevexWeight)
        initialiseDevexFramework();
    iterationAnalysis();
    kernel.total_synthetic_tick_ += col_aq.syntheticTick + row_ep.syntheticTick;
}

// Lets a variable that is fixed in the LP leave at its true value instead of a perturbed bound,
// and adjusts the step to match. Once nonbasic it has no reason to return, so its perturbation can
// be dropped for good.
void PrimalSimplexK::adjustPerturbedEquationOut() {
    HgSimplexInfo& info = kernel.info_;
    if (!info.bounds_perturbed) return;
    const HgLp& lp = kernel.lp_;
    double fixed_value;
    if (variable_out < num_col) {
        const auto c = static_cast<std::size_t>(variable_out);
        if (lp.col_upper_[c] > lp.col_lower_[c]) return;
        fixed_value = lp.col_lower_[c];
    } else {
        const auto r = static_cast<std::size_t>(variable_out - num_col);
        if (lp.row_upper_[r] > lp.row_lower_[r]) return;
        // Logicals carry the negated row bounds: a row fixed at 5 gives its logical the value -5.
        fixed_value = -lp.row_upper_[r];
    }
    const auto out = static_cast<std::size_t>(variable_out);
    // The basic value falls by theta_primal * alpha_col, so this step lands it exactly on the
    // fixed value. From 5.2 to 5 with alpha_col 2 the step is 0.1.
    theta_primal = (info.baseValue_[static_cast<std::size_t>(row_out)] - fixed_value) / alpha_col;
    info.workLower_[out] = fixed_value;
    info.workUpper_[out] = fixed_value;
    info.workRange_[out] = 0;
    value_in = info.workValue_[static_cast<std::size_t>(variable_in)] + theta_primal;
}

// Moves the basic variables along the tableau column and resets their phase 1 costs. The cost
// changes are collected in col_feasibility_change, from which the duals are corrected afterwards.
void PrimalSimplexK::phase1UpdatePrimal() {
    analysis->simplexTimerStart(UpdatePrimalClock);
    HgSimplexInfo& info = kernel.info_;
    col_feasibility_change.clear();
    for (int k = 0; k < col_aq.count; ++k) {
        const int i = col_aq.index[static_cast<std::size_t>(k)];
        const auto r = static_cast<std::size_t>(i);
        info.baseValue_[r] -= theta_primal * col_aq.array[r];
        const double cost =
            phase1Cost(infeasibilitySide(info.baseValue_[r], info.baseLower_[r], info.baseUpper_[r]), i);
        const auto j = static_cast<std::size_t>(kernel.basis_.basicIndex_[r]);
        const double old_cost = info.workCost_[j];
        info.workCost_[j] = cost;
        // A cost other than 0 stands for a violated bound, so the count follows from the costs
        // alone. A change from one side to the other leaves it the same.
        if (old_cost == 0 && cost != 0) ++info.num_primal_infeasibilities;
        if (old_cost != 0 && cost == 0) --info.num_primal_infeasibilities;
        const double delta = cost - old_cost;
        if (delta != 0) {
            // Going from above the upper bound to feasible changes the cost from 1 to 0, a delta
            // of -1, apart from the random part.
            col_feasibility_change.array[r] = delta;
            col_feasibility_change.index[static_cast<std::size_t>(col_feasibility_change.count++)] = i;
            // The correction that follows is subtracted from the logicals without regard to basic
            // or nonbasic. For a basic logical it equals this delta, so adding it first leaves the
            // dual at 0.
            if (j >= static_cast<std::size_t>(num_col)) info.workDual_[j] += delta;
        }
    }
    kernel.invalidatePrimalMaxSumInfeasibilityRecord();
    analysis->simplexTimerStop(UpdatePrimalClock);
}

// Corrects the duals for the changed basic costs: a solve with the transposed basis gives the
// change of the multipliers, and pricing it gives the change for the structural columns.
void PrimalSimplexK::basicFeasibilityChangeUpdateDual() {
    analysis->simplexTimerStart(UpdateDualBasicFeasibilityChangeClock);
    HgSimplexInfo& info = kernel.info_;
    basicFeasibilityChangeBtran();
    basicFeasibilityChangePrice();
    int to_entry;
    // Short lists are walked by index and long ones over the full array; to_entry is the matching
    // number of passes.
    const bool use_row_indices = kernel.simplex_nla_.sparseLoopStyle(row_feasibility_change.count, num_col, to_entry);
    for (int k = 0; k < to_entry; ++k) {
        const auto j =
            static_cast<std::size_t>(use_row_indices ? row_feasibility_change.index[static_cast<std::size_t>(k)] : k);
        info.workDual_[j] -= row_feasibility_change.array[j];
    }
    const bool use_col_indices = kernel.simplex_nla_.sparseLoopStyle(col_feasibility_change.count, num_row, to_entry);
    for (int k = 0; k < to_entry; ++k) {
        const auto i =
            static_cast<std::size_t>(use_col_indices ? col_feasibility_change.index[static_cast<std::size_t>(k)] : k);
        // For logicals the change of the multiplier is the change of the dual, so no pricing is
        // needed.
        info.workDual_[static_cast<std::size_t>(num_col) + i] -= col_feasibility_change.array[i];
    }
    kernel.invalidateDualInfeasibilityRecord();
    analysis->simplexTimerStop(UpdateDualBasicFeasibilityChangeClock);
}

// Overwrites the cost changes with the changes of the multipliers; its density estimate is kept
// apart from those of the other solves.
void PrimalSimplexK::basicFeasibilityChangeBtran() {
    analysis->simplexTimerStart(BtranBasicFeasibilityChangeClock);
    HgSimplexInfo& info = kernel.info_;
    if (analysis->analyse_summary_data)
        analysis->operationRecordBefore(kSimplexNlaBtranBasicFeasibilityChange, col_feasibility_change,
                                        info.col_basic_feasibility_change_density);
    kernel.simplex_nla_.btran(col_feasibility_change, info.col_basic_feasibility_change_density,
                              analysis->getThreadFactorTimerClockPointer());
    if (analysis->analyse_summary_data)
        analysis->operationRecordAfter(kSimplexNlaBtranBasicFeasibilityChange, col_feasibility_change);
    kernel.updateOperationResultDensity(static_cast<double>(col_feasibility_change.count) / num_row,
                                        info.col_basic_feasibility_change_density);
    analysis->simplexTimerStop(BtranBasicFeasibilityChangeClock);
}

// Multiplies the changed multipliers with the structural columns. How full the vector is decides
// between working by column and by row.
void PrimalSimplexK::basicFeasibilityChangePrice() {
    analysis->simplexTimerStart(PriceBasicFeasibilityChangeClock);
    HgSimplexInfo& info = kernel.info_;
    const double local_density = static_cast<double>(col_feasibility_change.count) / num_row;
    bool use_col_price;
    bool use_row_price_with_switch;
    kernel.choosePriceTechnique(info.price_strategy, local_density, use_col_price, use_row_price_with_switch);
    if (analysis->analyse_summary_data) {
        if (use_col_price)
            ++analysis->num_col_price;
        else if (use_row_price_with_switch)
            ++analysis->num_row_price_with_switch;
        else
            ++analysis->num_row_price;
        analysis->operationRecordBefore(kSimplexNlaPriceBasicFeasibilityChange, col_feasibility_change,
                                        info.row_basic_feasibility_change_density);
    }
    row_feasibility_change.clear();
    if (use_col_price) {
        kernel.lp_.a_matrix_.priceByColumn(false, row_feasibility_change, col_feasibility_change, -2);
        const auto& flag = kernel.basis_.nonbasicFlag_;
        // Pricing by column also reaches the basic columns. Their duals must stay at 0, so the
        // flag removes their entries.
        for (std::size_t j = 0; j < static_cast<std::size_t>(num_col); ++j) row_feasibility_change.array[j] *= flag[j];
    } else if (use_row_price_with_switch) {
        kernel.ar_matrix_.priceByRowWithSwitch(false, row_feasibility_change, col_feasibility_change,
                                               info.row_basic_feasibility_change_density, 0, 0.1, -2);
    } else {
        kernel.ar_matrix_.priceByRow(false, row_feasibility_change, col_feasibility_change, -2);
    }
    if (analysis->analyse_summary_data)
        analysis->operationRecordAfter(kSimplexNlaPriceBasicFeasibilityChange, row_feasibility_change);
    kernel.updateOperationResultDensity(static_cast<double>(row_feasibility_change.count) / num_col,
                                        info.row_basic_feasibility_change_density);
    analysis->simplexTimerStop(PriceBasicFeasibilityChangeClock);
}

// Deals with an entering variable whose new value violates its own bounds. Phase 1 gives it a cost
// and counts it; phase 2 shifts the bound so that the basis stays feasible.
void PrimalSimplexK::considerInfeasibleValueIn() {
    HgSimplexInfo& info = kernel.info_;
    const auto in = static_cast<std::size_t>(variable_in);
    const int side = infeasibilitySide(value_in, info.workLower_[in], info.workUpper_[in]);
    if (side == 0) return;
    if (solve_phase == kPrimalPhase1) {
        // The entering variable was nonbasic and had no cost until now, so it was not in the count
        // yet.
        ++info.num_primal_infeasibilities;
        const double cost = phase1Cost(side, row_out);
        info.workCost_[in] = cost;
        // The dual contains the variable's own cost and has to follow it before updateDual()
        // divides it by the pivot.
        info.workDual_[in] += cost;
    } else {
        double shift;
        if (side < 0) {
            shiftBound(true, variable_in, value_in, info.numTotRandomValue_[in], info.workLower_[in], shift);
            info.workLowerShift_[in] += shift;
        } else {
            shiftBound(false, variable_in, value_in, info.numTotRandomValue_[in], info.workUpper_[in], shift);
            info.workUpperShift_[in] += shift;
        }
        info.bounds_perturbed = true;
    }
    kernel.invalidatePrimalMaxSumInfeasibilityRecord();
}

// Subtracts the multiple of the pivotal row that brings the entering variable's dual to 0. Needs
// row_ap, row_ep and alpha_col of this iteration.
void PrimalSimplexK::updateDual() {
    analysis->simplexTimerStart(UpdateDualClock);
    HgSimplexInfo& info = kernel.info_;
    // With an entering dual of -6 and a pivot of 2 the step is -3. A column with row entry 1 gains
    // 3, and the leaving variable ends at 3.
    theta_dual = info.workDual_[static_cast<std::size_t>(variable_in)] / alpha_col;
    for (int k = 0; k < row_ap.count; ++k) {
        const auto j = static_cast<std::size_t>(row_ap.index[static_cast<std::size_t>(k)]);
        info.workDual_[j] -= theta_dual * row_ap.array[j];
    }
    for (int k = 0; k < row_ep.count; ++k) {
        const auto i = static_cast<std::size_t>(row_ep.index[static_cast<std::size_t>(k)]);
        info.workDual_[static_cast<std::size_t>(num_col) + i] -= theta_dual * row_ep.array[i];
    }
    // Set directly, so that no rounding remains in the dual of a variable that becomes basic.
    info.workDual_[static_cast<std::size_t>(variable_in)] = 0;
    // The leaving variable has dual 0 and a row entry of 1, so its new dual is the negated step.
    info.workDual_[static_cast<std::size_t>(variable_out)] = -theta_dual;
    kernel.invalidateDualInfeasibilityRecord();
    kernel.status_.has_dual_objective_value = false;
    analysis->simplexTimerStop(UpdateDualClock);
}

// Once basic the variable is no longer a candidate for entering. Not finding it means that the set
// and the basis have come apart, which is logged.
void PrimalSimplexK::removeNonbasicFreeColumn() {
    if (!nonbasic_free_col_set.remove(variable_in))
        hgLogDev(kernel.options_->log_options, HgLogType::kError,
                 "PrimalSimplex: phase1update failed to remove nonbasic free column %d\n", variable_in);
}

void PrimalSimplexK::iterationAnalysis() {
    iterationAnalysisData();
    analysis->iterationReport();
    if (analysis->analyse_summary_data) analysis->iterationRecord();
}

// Copies the state of the iteration to the analysis record for reporting; the choices of the solve
// do not depend on it.
void PrimalSimplexK::iterationAnalysisData() {
    const HgSimplexInfo& info = kernel.info_;
    if (analysis->analyse_report_details) kernel.computeInfeasibilitiesForReporting(kSimplexAlgorithmPrimal, 2);
    HgSimplexAnalysis& a = *analysis;
    a.simplex_strategy = kSimplexStrategyPrimal;
    a.edge_weight_mode = edge_weight_mode;
    a.solve_phase = solve_phase;
    a.iteration_count = kernel.iteration_count_;
    a.devex_iteration_count = num_devex_iterations;
    a.leaving_row = row_out;
    a.leaving_variable = variable_out;
    a.entering_variable = variable_in;
    a.rebuild_reason = rebuild_reason;
    a.reduced_rhs_value = 0;
    a.reduced_cost_value = 0;
    a.measure = 0;
    a.primal_delta = 0;
    a.primal_step = theta_primal;
    a.dual_step = theta_dual;
    a.pivot_value_from_column = alpha_col;
    a.pivot_value_from_row = alpha_row;
    a.numerical_trouble = numerical_trouble;
    a.edge_weight_error = kernel.edge_weight_error_;
    a.objective_value = info.updated_primal_objective_value;
    a.num_primal_infeasibility = info.num_primal_infeasibilities;
    a.sum_primal_infeasibility = info.sum_primal_infeasibilities;
    a.num_dual_infeasibility = info.num_dual_infeasibilities;
    a.sum_dual_infeasibility = info.sum_dual_infeasibilities;
    // 0 iterations since the last start of the framework means that a new one has just begun.
    if (edge_weight_mode == kPrimalEdgeWeightDevex && num_devex_iterations == 0) ++a.num_devex_framework;
    a.col_aq_density = info.col_aq_density;
    a.row_ep_density = info.row_ep_density;
    a.row_ap_density = info.row_ap_density;
    a.row_DSE_density = info.row_DSE_density;
    a.col_PSE_density = info.col_steepest_edge_density;
    a.col_basic_feasibility_change_density = info.col_basic_feasibility_change_density;
    a.row_basic_feasibility_change_density = info.row_basic_feasibility_change_density;
    a.col_BFRT_density = info.col_BFRT_density;
    a.primal_col_density = info.primal_col_density;
    a.dual_col_density = info.dual_col_density;
    a.num_costly_DSE_iteration = info.num_costly_DSE_iteration;
    a.costly_DSE_measure = info.costly_DSE_measure;
}

// ---- pricing, edge weights and bound shifting ----

void PrimalSimplexK::chuzc() {
    std::vector<double>& work_dual = kernel.info_.workDual_;
    // Barred variables are masked through their duals, so the choice itself needs no test for
    // them. The duals must be put back at once, because the updates go on using them.
    kernel.applyTabooVariableIn(work_dual, 0);
    chooseColumn(false);
    kernel.unapplyTabooVariableIn(work_dual);
}

// Chooses the nonbasic variable with the largest squared dual infeasibility per edge weight, or -1
// if none exceeds the tolerance. A dual of -3 with weight 4 scores 2.25 and loses to one of -2
// with weight 1, which scores 4.
void PrimalSimplexK::chooseColumn(bool hyper_sparse) {
    analysis->simplexTimerStart(ChuzcPrimalClock);
    const std::vector<double>& work_dual = kernel.info_.workDual_;
    const std::vector<int8_t>& move = kernel.basis_.nonbasicMove_;
    const double t = dual_feasibility_tolerance;
    variable_in = -1;
    double best = 0;
    // A free variable can improve the objective in either direction, so the size of its dual
    // counts. The loop below sees its move of 0 and finds no infeasibility.
    if (num_free_col > 0) {
        const std::vector<int>& free_entries = nonbasic_free_col_set.entry();
        for (int k = 0; k < nonbasic_free_col_set.count(); ++k) {
            const int j = free_entries[static_cast<std::size_t>(k)];
            const double dual = work_dual[static_cast<std::size_t>(j)];
            // Multiplied out to avoid a division for variables that do not win. The strict
            // comparison keeps the first of equal scores.
            if (std::fabs(dual) > t && dual * dual > best * edge_weight[static_cast<std::size_t>(j)]) {
                variable_in = j;
                best = dual * dual / edge_weight[static_cast<std::size_t>(j)];
            }
        }
    }
    for (int j = 0; j < num_tot; ++j) {
        const auto v = static_cast<std::size_t>(j);
        // Positive when the allowed direction improves the objective: a move of 1 with a dual of
        // -3 gives 3. Basic and fixed variables have move 0 and drop out.
        const double infeasibility = -move[v] * work_dual[v];
        if (infeasibility > t && infeasibility * infeasibility > best * edge_weight[v]) {
            variable_in = j;
            best = infeasibility * infeasibility / edge_weight[v];
        }
    }
    analysis->simplexTimerStop(ChuzcPrimalClock);
}

// Makes the present nonbasic variables the reference set and gives them weight 1, so later weights
// measure growth relative to this basis. Restarts the count of bad weights too.
void PrimalSimplexK::initialiseDevexFramework() {
    edge_weight.assign(static_cast<std::size_t>(num_tot), 1.0);
    devex_reference.resize(static_cast<std::size_t>(num_tot));
    const auto& flag = kernel.basis_.nonbasicFlag_;
    for (std::size_t j = 0; j < static_cast<std::size_t>(num_tot); ++j) devex_reference[j] = flag[j] * flag[j];
    num_devex_iterations = 0;
    num_bad_devex_weight = 0;
}

// Computes 1 plus the squared length of the variable's tableau column for the current factor.
// Costs one solve, and it also feeds the density estimate of the column solves.
double PrimalSimplexK::exactSteepestEdgeWeight(int variable, HgVectorBase<double>& column) {
    column.clear();
    column.packFlag = false;
    kernel.lp_.a_matrix_.collectAj(column, variable, 1.0);
    HgSimplexInfo& info = kernel.info_;
    kernel.simplex_nla_.ftran(column, info.col_aq_density, analysis->getThreadFactorTimerClockPointer());
    kernel.updateOperationResultDensity(static_cast<double>(column.count) / num_row, info.col_aq_density);
    return 1 + column.norm2();
}

// Sets the exact weights for the starting basis, one solve for each nonbasic variable unless the
// basis is made of logicals. Entries of basic variables are not set.
void PrimalSimplexK::computePrimalSteepestEdgeWeights() {
    edge_weight.resize(static_cast<std::size_t>(num_tot));
    const HgSparseMatrix& a = kernel.lp_.a_matrix_;
    // The tableau columns are then the matrix columns themselves up to sign, so their lengths need
    // no solve: entries 3 and 4 give 1 + 25 = 26.
    if (kernel.logicalBasis()) {
        for (int j = 0; j < num_col; ++j) {
            double sum = 0;
            for (int k = a.start_[static_cast<std::size_t>(j)]; k < a.start_[static_cast<std::size_t>(j) + 1]; ++k)
                sum += a.value_[static_cast<std::size_t>(k)] * a.value_[static_cast<std::size_t>(k)];
            edge_weight[static_cast<std::size_t>(j)] = 1 + sum;
        }
        return;
    }
    HgVectorBase<double> column;
    column.setup(num_row);
    // The column choice looks only at nonbasic variables, so the costly solves are spent on those.
    for (int j = 0; j < num_tot; ++j)
        if (kernel.basis_.nonbasicFlag_[static_cast<std::size_t>(j)] != 0)
            edge_weight[static_cast<std::size_t>(j)] = exactSteepestEdgeWeight(j, column);
}

// Updates the Devex weights from the pivotal row and column. Runs before the basis changes,
// because basicIndex_ must still match the rows of col_aq.
void PrimalSimplexK::updateDevex() {
    analysis->simplexTimerStart(DevexWtClock);
    const auto& basic_index = kernel.basis_.basicIndex_;
    int to_entry;
    const bool use_indices = kernel.simplex_nla_.sparseLoopStyle(col_aq.count, num_row, to_entry);
    double pivot_weight = 0;
    for (int k = 0; k < to_entry; ++k) {
        const auto i = static_cast<std::size_t>(use_indices ? col_aq.index[static_cast<std::size_t>(k)] : k);
        // Only basic variables from the reference set add to the weight; the reference value is 0
        // for the others.
        const double term = devex_reference[static_cast<std::size_t>(basic_index[i])] * col_aq.array[i];
        pivot_weight += term * term;
    }
    pivot_weight += devex_reference[static_cast<std::size_t>(variable_in)];
    // The weight used for the choice was far above the one just computed, so the weights have
    // drifted and this is counted.
    if (edge_weight[static_cast<std::size_t>(variable_in)] > kBadDevexWeightFactor * pivot_weight)
        ++num_bad_devex_weight;
    const double alpha = col_aq.array[static_cast<std::size_t>(row_out)];
    // A weight of 4 with a pivot of 2 becomes 1. A reference column with row entry 3 then gets at
    // least 1 + 9 = 10.
    pivot_weight /= alpha * alpha;
    for (int k = 0; k < row_ap.count; ++k) {
        const auto j = static_cast<std::size_t>(row_ap.index[static_cast<std::size_t>(k)]);
        const double value = devex_reference[j] + pivot_weight * row_ap.array[j] * row_ap.array[j];
        // Weights only grow between restarts of the framework, apart from those of the two
        // exchanged variables.
        if (value > edge_weight[j]) edge_weight[j] = value;
    }
    for (int k = 0; k < row_ep.count; ++k) {
        const auto i = static_cast<std::size_t>(row_ep.index[static_cast<std::size_t>(k)]);
        const std::size_t j = static_cast<std::size_t>(num_col) + i;
        const double value = devex_reference[j] + pivot_weight * row_ep.array[i] * row_ep.array[i];
        if (value > edge_weight[j]) edge_weight[j] = value;
    }
    // The floor of 1 keeps the leaving variable from looking too attractive after a large pivot.
    edge_weight[static_cast<std::size_t>(variable_out)] = std::max(pivot_weight, 1.0);
    edge_weight[static_cast<std::size_t>(variable_in)] = 1.0;
    ++num_devex_iterations;
    analysis->simplexTimerStop(DevexWtClock);
}

// Updates the steepest edge weights without a solve for each column. One extra solve with the
// transposed basis gives the inner products needed, and only variables with an entry in the
// pivotal row change.
void PrimalSimplexK::updatePrimalSteepestEdgeWeights() {
    // Works on a copy, since the solve overwrites its vector and col_aq is still needed for the
    // factor update.
    col_steepest_edge.copy(&col_aq);
    updateBtranPSE(col_steepest_edge);
    const double col_aq_norm2 = col_aq.norm2();
    const auto& flag = kernel.basis_.nonbasicFlag_;
    const HgSparseMatrix& a = kernel.lp_.a_matrix_;
    const auto update_weight = [&](int j, double alpha) {
        const auto v = static_cast<std::size_t>(j);
        // Skips the entering variable and basic ones, which have no weight to maintain.
        if (j == variable_in || flag[v] == 0) return;
        double dot;
        if (j < num_col) {
            dot = 0;
            for (int k = a.start_[v]; k < a.start_[v + 1]; ++k)
                dot += a.value_[static_cast<std::size_t>(k)] *
                       col_steepest_edge.array[static_cast<std::size_t>(a.index_[static_cast<std::size_t>(k)])];
        } else {
            // The column of a logical is a unit vector, so the inner product is a single entry.
            dot = col_steepest_edge.array[static_cast<std::size_t>(j - num_col)];
        }
        const double ratio = alpha / alpha_col;
        const double ratio2 = ratio * ratio;
        // The new column is the old one minus ratio times the pivotal column, so its squared
        // length is expanded from the old weight, the inner product and the pivotal length.
        edge_weight[v] += ratio2 * col_aq_norm2 - 2 * ratio * dot + ratio2;
        // A lower limit that the true weight cannot fall below, in case subtraction of nearly
        // equal numbers has left too small or even a negative value.
        edge_weight[v] = std::max(edge_weight[v], 1 + ratio2);
    };
    for (int k = 0; k < row_ap.count; ++k) {
        const int j = row_ap.index[static_cast<std::size_t>(k)];
        update_weight(j, row_ap.array[static_cast<std::size_t>(j)]);
    }
    for (int k = 0; k < row_ep.count; ++k) {
        const int i = row_ep.index[static_cast<std::size_t>(k)];
        update_weight(num_col + i, row_ep.array[static_cast<std::size_t>(i)]);
    }
    // The entering variable's exact weight divided by the squared pivot: a squared length of 7 and
    // a pivot of 2 give 8 / 4 = 2.
    edge_weight[static_cast<std::size_t>(variable_out)] = (col_aq_norm2 + 1) / (alpha_col * alpha_col);
    edge_weight[static_cast<std::size_t>(variable_in)] = 0;
}

void PrimalSimplexK::updateBtranPSE(HgVectorBase<double>& column) {
    analysis->simplexTimerStart(BtranPseClock);
    HgSimplexInfo& info = kernel.info_;
    if (analysis->analyse_summary_data)
        analysis->operationRecordBefore(kSimplexNlaBtranPse, column, info.col_steepest_edge_density);
    kernel.simplex_nla_.btran(column, info.col_steepest_edge_density, analysis->getThreadFactorTimerClockPointer());
    if (analysis->analyse_summary_data) analysis->operationRecordAfter(kSimplexNlaBtranPse, column);
    kernel.updateOperationResultDensity(static_cast<double>(column.count) / num_row, info.col_steepest_edge_density);
    analysis->simplexTimerStop(BtranPseClock);
}

// Keeps known dual weights valid through a primal basis change, so that a later dual solve need
// not start from unit weights. Uses the old basis and must run before updatePivots.
void PrimalSimplexK::updateDualSteepestEdgeWeights() {
    col_steepest_edge.copy(&row_ep);
    updateFtranDSE(col_steepest_edge);
    std::vector<double>& dual_edge_weight = kernel.dual_edge_weight_;
    const auto out = static_cast<std::size_t>(row_out);
    // The weight of the leaving row can be computed exactly here from row_ep, which replaces the
    // updated value and its accumulated error. It is measured in the scaled space whichever space
    // the solve runs in.
    dual_edge_weight[out] =
        kernel.simplex_in_scaled_space_ ? row_ep.norm2() : kernel.simplex_nla_.rowEp2NormInScaledSpace(row_out, row_ep);
    const double alpha = kernel.simplex_nla_.pivotInScaledSpace(&col_aq, variable_in, row_out);
    const double new_pivotal_edge_weight = dual_edge_weight[out] / (alpha * alpha);
    kernel.updateDualSteepestEdgeWeights(row_out, variable_in, &col_aq, new_pivotal_edge_weight, -2 / alpha,
                                         col_steepest_edge.array.data());
    // Stored after the kernel's update, and divided by the squared pivot: a weight of 9 with a
    // pivot of 3 becomes 1.
    dual_edge_weight[out] = new_pivotal_edge_weight;
}

// Solves with the basis for the dual weights. The row scaling has to be taken off first, because
// the solve itself runs in the scaled space.
void PrimalSimplexK::updateFtranDSE(HgVectorBase<double>& column) {
    analysis->simplexTimerStart(FtranDseClock);
    HgSimplexInfo& info = kernel.info_;
    if (analysis->analyse_summary_data)
        analysis->operationRecordBefore(kSimplexNlaFtranDse, column, info.row_DSE_density);
    kernel.simplex_nla_.unapplyBasisMatrixRowScale(column);
    kernel.simplex_nla_.ftranInScaledSpace(column, info.row_DSE_density, analysis->getThreadFactorTimerClockPointer());
    if (analysis->analyse_summary_data) analysis->operationRecordAfter(kSimplexNlaFtranDse, column);
    kernel.updateOperationResultDensity(static_cast<double>(column.count) / num_row, info.row_DSE_density);
    analysis->simplexTimerStop(FtranDseClock);
}

// Compares a random sample of nonbasic weights with exact ones and relates the summed error to the
// sum of the nonbasic weights. Each comparison costs a solve.
int PrimalSimplexK::debugPrimalSteepestEdgeWeights(int level) {
    const auto& flag = kernel.basis_.nonbasicFlag_;
    double norm = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(num_tot); ++j) norm += std::fabs(flag[j] * edge_weight[j]);
    // A tenth of the variables, at least 1 and at most 10: 35 variables give 3 checks, 250 give
    // 10.
    const int num_check = std::max(1, std::min(10, num_tot / 10));
    HgVectorBase<double> column;
    column.setup(num_row);
    double error = 0;
    for (int k = 0; k < num_check; ++k) {
        int j = 0;
        if (num_tot > 1) {
            do {
                j = static_cast<int>(random.integer(static_cast<unsigned>(num_tot)));
            } while (flag[static_cast<std::size_t>(j)] == 0);
        }
        error += std::fabs(edge_weight[static_cast<std::size_t>(j)] - exactSteepestEdgeWeight(j, column));
    }
    const double relative = error / norm;
    // Reports only an error more than ten times the last one reported, which keeps a slowly
    // growing error from filling the log.
    if (relative > 10 * max_pse_relative_error_reported) {
        hgLogDev(kernel.options_->log_options, HgLogType::kInfo,
                 "SimplexDataK::debugPrimalSteepestEdgeWeights Iteration %5d: Checked %2d weights: error = %10.4g; "
                 "norm = %10.4g; relative error = %10.4g\n",
                 kernel.iteration_count_, num_check, error, norm, relative);
        max_pse_relative_error_reported = relative;
        if (relative > kPseRelativeErrorTolerance) return static_cast<int>(HgDebugStatus::kLargeError);
    }
    return static_cast<int>(HgDebugStatus::kOk);
}

// Shifts the bounds that basic variables violate out to their values, so that phase 2 goes on from
// a feasible point. With initialise set it only resets the reporting level. Returns false if
// violations were left because shifting is barred.
bool PrimalSimplexK::correctPrimal(bool initialise) {
    if (initialise) {
        max_primal_correction_reported = 0;
        return true;
    }
    HgSimplexInfo& info = kernel.info_;
    int num_missed = 0;
    int num_correction = 0;
    double max_shift = 0;
    double sum_shift = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(num_row); ++i) {
        const int side = infeasibilitySide(info.baseValue_[i], info.baseLower_[i], info.baseUpper_[i]);
        if (side == 0) continue;
        // After cleanup() the true bounds must stand, so violations are counted and left for the
        // caller to find.
        if (!info.allow_bound_perturbation) {
            ++num_missed;
            continue;
        }
        const double shift = shiftBasicBound(i, side);
        ++num_correction;
        max_shift = std::max(max_shift, shift);
        sum_shift += shift;
        info.bounds_perturbed = true;
    }
    const HgLogOptions& log_options = kernel.options_->log_options;
    if (num_missed > 0) {
        hgLogDev(log_options, HgLogType::kError, "correctPrimal: Missed %d bound shifts\n", num_missed);
        return false;
    }
    // Logged only when the largest shift is more than twice the largest one reported before.
    if (max_shift > 2 * max_primal_correction_reported) {
        hgLogDev(log_options, HgLogType::kInfo,
                 "phase2CorrectPrimal: num / max / sum primal corrections = %d / %g / %g\n", num_correction, max_shift,
                 sum_shift);
        max_primal_correction_reported = max_shift;
    }
    return true;
}

// Moves the basic variables along the tableau column and shifts a bound at once when a value
// passes it by more than the tolerance. With initialise set it does nothing.
void PrimalSimplexK::phase2UpdatePrimal(bool initialise) {
    if (initialise) return;
    analysis->simplexTimerStart(UpdatePrimalClock);
    HgSimplexInfo& info = kernel.info_;
    int to_entry;
    const bool use_indices = kernel.simplex_nla_.sparseLoopStyle(col_aq.count, num_row, to_entry);
    for (int k = 0; k < to_entry; ++k) {
        const auto i = static_cast<std::size_t>(use_indices ? col_aq.index[static_cast<std::size_t>(k)] : k);
        // The step has the sign of the entering variable's change: a step of 2 and an entry of 0.5
        // lower the basic value by 1.
        info.baseValue_[i] -= theta_primal * col_aq.array[i];
        const int side = infeasibilitySide(info.baseValue_[i], info.baseLower_[i], info.baseUpper_[i]);
        if (side == 0) continue;
        shiftBasicBound(i, side);
        info.bounds_shifted = true;
    }
    // The dual is the rate of change of the objective: -3 with a step of 2 lowers it by 6. It must
    // be read before updateDual() sets it to 0.
    info.updated_primal_objective_value += info.workDual_[static_cast<std::size_t>(variable_in)] * theta_primal;
    analysis->simplexTimerStop(UpdatePrimalClock);
}

// Shifts the violated bound of the variable basic in this row and returns the size of the shift.
// The bound is held both by variable and by row, and the two copies must stay equal.
double PrimalSimplexK::shiftBasicBound(std::size_t row, int side) {
    HgSimplexInfo& info = kernel.info_;
    const auto j = static_cast<std::size_t>(kernel.basis_.basicIndex_[row]);
    const int variable = static_cast<int>(j);
    double shift;
    if (side < 0) {
        shiftBound(true, variable, info.baseValue_[row], info.numTotRandomValue_[j], info.workLower_[j], shift);
        info.baseLower_[row] = info.workLower_[j];
        // Shifts add up here, so the total by which the bound has been moved stays known.
        info.workLowerShift_[j] += shift;
    } else {
        shiftBound(false, variable, info.baseValue_[row], info.numTotRandomValue_[j], info.workUpper_[j], shift);
        info.baseUpper_[row] = info.workUpper_[j];
        info.workUpperShift_[j] += shift;
    }
    return shift;
}

// Moves a violated bound beyond the value by a margin of one tolerance, enlarged at random.
// Without the margin the value would sit right on its bound and block the next step at length 0.
// The size of the move is returned in shift.
void PrimalSimplexK::shiftBound(bool lower, int variable, double value, double random_value, double& bound,
                                double& shift) {
    // A lower bound of 5 with value 4.999, tolerance 1e-7 and random value 0.5 gives a margin of
    // 1.5e-7. The shift is 0.00100015 and the new bound 4.99899985.
    const double margin = (1 + random_value) * primal_feasibility_tolerance;
    const double old_bound = bound;
    double infeasibility;
    double new_infeasibility;
    if (lower) {
        infeasibility = bound - value;
        shift = infeasibility + margin;
        bound -= shift;
        new_infeasibility = bound - value;
    } else {
        infeasibility = value - bound;
        shift = infeasibility + margin;
        bound += shift;
        new_infeasibility = value - bound;
    }
    // The margin should leave the value strictly inside. It can vanish in rounding when the bound
    // is very large, and the result is then logged.
    if (new_infeasibility > 0)
        hgLogDev(kernel.options_->log_options, HgLogType::kInfo,
                 "Value(%4d) = %10.4g exceeds %s = %10.4g, so shift bound by (1+%10.4g)*%4.1g = %10.4g + %10.4g "
                 "= %10.4g: new bound %10.4g gives infeasibility %10.4g\n",
                 variable, value, lower ? "lower" : "upper", old_bound, random_value, primal_feasibility_tolerance,
                 infeasibility, margin, shift, bound, new_infeasibility);
}

}  // namespace linh
