/*
 * Runs the simplex kernel on the LP of the solver object and decides whether the result of a
 * scaled solve may stand. The LP travels by move: it is scaled, handed to the kernel, solved and
 * moved back, so one of the two holds the real data at a time. When the unscaled values are not
 * clean, a second solve of the unscaled LP can follow in the same kernel. The driver leaves
 * through errorExit or returnFromSolveLpSimplex, which record the iteration count and close the
 * time opened at the start. The LP has to be back by then, because both can clear the kernel.
 */
#include "solvers/linh/facade/HgSolveLpSimplex.h"

#include <cmath>
#include <optional>

#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/lp/HgBasisRepair.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgSolutionDebug.h"
#include "solvers/linh/simplex/HgSimplex.h"
#include "solvers/linh/simplex/HgSimplexAnalysis.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

// The search order for the open kind. One simplex solve opens one kind, so the order matters only
// if several totals were negative at once.
constexpr HgSubSolverKind c_simplex_kinds_in_closing_order[] = {
    HgSubSolverKind::kSimplexPrimalNoBasis, HgSubSolverKind::kSimplexPrimalBasis, HgSubSolverKind::kSimplexDualNoBasis,
    HgSubSolverKind::kSimplexDualBasis};

double runClock(const HgLpSolverObject& solver_object) { return solver_object.timer.read(HgTimer::kRunClock); }

// Closes the open simplex time: the kind whose time is negative gets a call
// and the current run-clock reading.
void closeSubSolverTime(HgLpSolverObject& solver_object) {
    // An open kind shows as a negative total, because startSolveLpSimplex subtracted the clock
    // reading. With 2.0 s accumulated, a start at 10.0 leaves -8.0, and closing at 13.0 gives 5.0,
    // which is 3.0 s more. This relies on the clock reading at the start being larger than the
    // time accumulated before.
    for (HgSubSolverKind kind : c_simplex_kinds_in_closing_order) {
        if (solver_object.sub_solver_call_time.time(kind) >= 0) continue;
        ++solver_object.sub_solver_call_time.calls(kind);
        solver_object.sub_solver_call_time.time(kind) += runClock(solver_object);
        return;
    }
}

// Callers must have the LP back in the solver object first, since the kernel is cleared here. The
// iteration count is read before that, so the work done up to the failure still counts.
HgStatus errorExit(HgLpSolverObject& solver_object) {
    SimplexDataK& kernel = solver_object.simplex_data;
    solver_object.info.simplex_iteration_count = kernel.iteration_count_;
    closeSubSolverTime(solver_object);
    kernel.clear();
    return HgStatus::kError;
}

// The developer line written when a cost scale factor is in force: the
// result is then discarded.
void reportCostScaledObjective(HgLpSolverObject& solver_object) {
    SimplexDataK& kernel = solver_object.simplex_data;
    // The costs were scaled by a power of two, which ldexp takes off again: with a factor of 3, a
    // dual objective of 80 is reported as 10.
    hgLogDev(solver_object.options.log_options, HgLogType::kInfo, "Objective = %11.4g\n",
             std::ldexp(kernel.info_.dual_objective_value, -solver_object.options.cost_scale_factor));
    // With no status left in the kernel, the discarded result cannot be taken for an answer.
    kernel.model_status_ = HgModelStatus::kNotset;
}

// The kernel may have solved a permuted or dualized form of the LP. Both changes are undone
// whatever the solve returned, so that callers read the LP, solution and basis in the original
// rows and columns.
HgStatus solveAndRestore(SimplexDataK& kernel, bool force_phase2) {
    HgStatus status = kernel.solve(force_phase2);
    kernel.unpermute();
    kernel.undualize();
    return status;
}

// Has to run while the LP is still in the kernel, because the basis is formed with kernel.lp_.
// Both callers therefore collect first and move the LP back afterwards.
void collectFromKernel(HgLpSolverObject& solver_object) {
    SimplexDataK& kernel = solver_object.simplex_data;
    solver_object.info.objective_function_value = kernel.info_.primal_objective_value;
    solver_object.info.simplex_iteration_count = kernel.iteration_count_;
    solver_object.solution = kernel.getSolution();
    if (kernel.model_status_ == HgModelStatus::kTimeLimit && !kernel.status_.has_invert) {
        // The solve stopped with no factor (one abandoned at the time limit):
        // its values are not those of its basis.
        solver_object.solution.value_valid = false;
        solver_object.solution.dual_valid = false;
    }
    solver_object.basis = kernel.getHgBasis(kernel.lp_);
    solver_object.info.basis_validity = kBasisValidityValid;
}

// Brings the LP back from the kernel when it was moved there.
HgStatus formSimplexLpBasisAndFactorReturn(HgStatus return_status, HgLpSolverObject& solver_object) {
    // The flag is tested because a failure can come at a point where the LP is already home, and
    // moving back twice would overwrite it with the kernel's emptied copy.
    HgLp& lp = solver_object.lp;
    if (lp.is_moved_) lp.moveBackLpAndUnapplyScaling(solver_object.simplex_data.lp_);
    return return_status;
}

}  // namespace

// Scaling applied here is taken off again before returning: by unapplyScale on the repair path and
// by the move back on the kernel path. Warnings from setBasis or from the factorization end as
// kOk, so callers can test for kError alone.
HgStatus formSimplexLpBasisAndFactor(HgLpSolverObject& solver_object, bool only_from_known_basis) {
    HgLp& lp = solver_object.lp;
    HgBasis& basis = solver_object.basis;
    SimplexDataK& kernel = solver_object.simplex_data;
    lp.a_matrix_.ensureColwise();
    // Remembered so that the repair path removes only scaling added by this call. prepareKernel
    // arrives with an LP it has already considered for scaling and needs that scaling kept.
    const bool scaled_at_entry = lp.is_scaled_;
    if (!scaled_at_entry) considerScaling(solver_object.options, lp);
    // A useful but not valid basis is marked alien for the length of the repair, so it takes the
    // same road as a real alien one. The LP has not been moved yet, hence only the scale needs
    // undoing.
    if (basis.alien || (!basis.valid && basis.useful)) {
        basis.alien = true;
        accommodateAlienBasis(solver_object);
        basis.alien = false;
        if (!scaled_at_entry) lp.unapplyScale();
        return HgStatus::kOk;
    }
    kernel.moveLp(solver_object);
    // A basis the kernel already has is kept, and the one in the solver object is then not looked
    // at.
    if (!kernel.status_.has_basis) {
        const HgStatus status =
            interpretCallStatus(solver_object.options.log_options, kernel.setBasis(basis), HgStatus::kOk, "setBasis");
        if (status == HgStatus::kError) return formSimplexLpBasisAndFactorReturn(HgStatus::kError, solver_object);
    }
    const HgStatus factor_status = kernel.initialiseSimplexLpBasisAndFactor(only_from_known_basis);
    formSimplexLpBasisAndFactorReturn(HgStatus::kOk, solver_object);
    return factor_status == HgStatus::kError ? HgStatus::kError : HgStatus::kOk;
}

namespace {

// What the scaled solve leaves for the steps after it.
struct SimplexSolveState {
    // Set by the latest solve and judged in collectKernelResult, after the options changed for an
    // unscaled solve have been restored.
    HgStatus return_status = HgStatus::kOk;
    // Stays kNotset when the kernel's LP was not scaled, and is kUnknown when the scaled solve was
    // skipped.
    HgModelStatus scaled_model_status = HgModelStatus::kNotset;
    bool solve_unscaled = false;
    // False when the proof of infeasibility replaced the unscaled solve: the infeasibilities
    // computed from the unscaled solution are then the ones to keep in the info.
    bool copy_kernel_infeasibilities = true;
    // Zero sends the unscaled solve to primal simplex, since its starting point is then primal
    // feasible.
    int num_unscaled_primal_infeasibilities = 0;
};

// Logs the start, opens the sub-solver time of the simplex kind about to run
// and resets the kernel's counts.
void startSolveLpSimplex(HgLpSolverObject& solver_object) {
    const HgOptions& options = solver_object.options;
    const HgLogOptions& log_options = options.log_options;
    SimplexDataK& kernel = solver_object.simplex_data;
    const HgBasis& basis = solver_object.basis;

    hgLogUser(log_options, HgLogType::kInfo, "LP Simplex method starts for <%s>\n", kernel.lp_name_.c_str());
    // An inconsistency found here is only logged; the solve goes on.
    if (kernel.debugRetainedDataOk(solver_object.lp) == HgDebugStatus::kLogicalError)
        hgLogUser(log_options, HgLogType::kError, "solveLpSimplex: Retained Spx data not OK on entry\n");

    // The kind is fixed by the basis as it is on entry. A useful basis that prepareKernel repairs
    // later is still counted under "no basis".
    const bool primal = options.simplex_strategy == kSimplexStrategyPrimal;
    const HgSubSolverKind kind =
        primal ? (basis.valid ? HgSubSolverKind::kSimplexPrimalBasis : HgSubSolverKind::kSimplexPrimalNoBasis)
               : (basis.valid ? HgSubSolverKind::kSimplexDualBasis : HgSubSolverKind::kSimplexDualNoBasis);
    solver_object.sub_solver_call_time.time(kind) -= runClock(solver_object);

    // The count is taken over before the info record is reset, so that iterations run on from
    // earlier solves instead of starting at zero.
    kernel.iteration_count_ = solver_object.info.simplex_iteration_count;
    resetModelStatusAndHgInfo(solver_object);
    kernel.simplex_stats_.initialise(kernel.iteration_count_);
}

// Scales the LP, repairs a useful basis that is not valid, moves the LP into
// the kernel and gives it the basis, or dualizes it when there is none.
// False when a step fails (the LP is then back in the bundle).
bool prepareKernel(HgLpSolverObject& solver_object) {
    const HgOptions& options = solver_object.options;
    SimplexDataK& kernel = solver_object.simplex_data;
    HgLp& incumbent_lp = solver_object.lp;
    HgBasis& basis = solver_object.basis;

    // Scaling has to come before the move, as the kernel solves the LP in the form it receives.
    considerScaling(options, incumbent_lp);

    // With this condition formSimplexLpBasisAndFactor takes its repair branch, which leaves the LP
    // in the solver object. That is why refineBasis can still use it, and why the LP is moved only
    // afterwards. Once marked valid, the repaired basis is passed to the kernel below.
    if (!kernel.status_.has_basis && !basis.valid && basis.useful) {
        if (formSimplexLpBasisAndFactor(solver_object, false) != HgStatus::kOk) return false;
        refineBasis(incumbent_lp, solver_object.solution, basis);
        basis.valid = true;
    }
    kernel.moveLp(solver_object);

    if (!kernel.status_.has_basis) {
        // Dualizing is considered only without a starting basis, because a basis given for the
        // original LP would not fit the dual one.
        if (basis.valid) {
            if (kernel.setBasis(basis) == HgStatus::kError) {
                incumbent_lp.moveBackLpAndUnapplyScaling(kernel.lp_);
                return false;
            }
        } else {
            // Strategy 1 dualizes regardless of shape and strategy 0 goes by shape: 1000 rows with
            // 100 columns are dualized, 999 rows with 100 columns are not.
            const bool dualize =
                options.simplex_dualize_strategy == 1 ||
                (options.simplex_dualize_strategy == 0 && incumbent_lp.num_row_ >= 10 * incumbent_lp.num_col_);
            if (dualize) kernel.dualize();
            // Permuting leaves the LP as it is.
        }
    }
    return true;
}

// Solves the scaled LP and judges its unscaled solution: returns the final
// status when the scaled result stands (or the solve failed), otherwise
// leaves the LP in the kernel and the state asking for an unscaled solve.
std::optional<HgStatus> solveScaledLp(HgLpSolverObject& solver_object, SimplexSolveState& state) {
    const HgOptions& options = solver_object.options;
    const HgLogOptions& log_options = options.log_options;
    SimplexDataK& kernel = solver_object.simplex_data;
    HgLp& incumbent_lp = solver_object.lp;
    HgInfo& info = solver_object.info;

    state.return_status = solveAndRestore(kernel, false);
    // Under a cost scale factor the solve ends as an error even if the kernel succeeded. The
    // objective is reported first, because errorExit clears the kernel.
    if (options.cost_scale_factor != 0) {
        reportCostScaledObjective(solver_object);
        incumbent_lp.moveBackLpAndUnapplyScaling(kernel.lp_);
        return errorExit(solver_object);
    }
    if (state.return_status == HgStatus::kError) {
        incumbent_lp.moveBackLpAndUnapplyScaling(kernel.lp_);
        return errorExit(solver_object);
    }
    const HgModelStatus scaled_model_status = kernel.model_status_;
    state.scaled_model_status = scaled_model_status;
    collectFromKernel(solver_object);

    incumbent_lp.moveBackLpAndUnapplyScaling(kernel.lp_);
    // The LP has just changed its place and lost its scaling, so the kernel's linear algebra must
    // be pointed at it again before the kernel is used further.
    kernel.setNlaPointersForLpAndScale(incumbent_lp);
    unscaleSolution(solver_object.solution, incumbent_lp.scale_);
    // Measures the unscaled solution against the tolerances. A point within tolerance in scaled
    // space can violate it once the scale factors are taken off.
    getUnscaledInfeasibilities(options, incumbent_lp.scale_, kernel.basis_, kernel.info_, info);
    const int p = info.num_primal_infeasibilities;
    const int d = info.num_dual_infeasibilities;
    state.num_unscaled_primal_infeasibilities = p;

    // Each status is tested on what it claims: optimality needs both sides feasible, an objective
    // target needs a primal feasible point and an objective bound a dual feasible one.
    const bool optimal_not_clean = scaled_model_status == HgModelStatus::kOptimal && (p != 0 || d != 0);
    const bool target_not_clean = scaled_model_status == HgModelStatus::kObjectiveTarget && p > 0;
    const bool bound_not_clean = scaled_model_status == HgModelStatus::kObjectiveBound && d > 0;
    if (optimal_not_clean || target_not_clean || bound_not_clean)
        hgLogDev(log_options, HgLogType::kInfo,
                 "Scaled model status is %s: unscaled primal infeasibilities (%d, %g, %g); "
                 "unscaled dual infeasibilities (%d, %g, %g)\n",
                 utilModelStatusToString(scaled_model_status).c_str(), p, info.max_primal_infeasibility,
                 info.sum_primal_infeasibilities, d, info.max_dual_infeasibility, info.sum_dual_infeasibilities);

    bool accept = true;
    // Only strategy 1 can ask for more work here. Strategy 2 does not reach this method, and under
    // other values the scaled status is accepted as it is, with the unscaled infeasibilities left
    // in the info.
    if (options.simplex_unscaled_solution_strategy == 1) {
        const bool infeasible_kind = scaled_model_status == HgModelStatus::kInfeasible ||
                                     scaled_model_status == HgModelStatus::kUnboundedOrInfeasible ||
                                     scaled_model_status == HgModelStatus::kUnbounded;
        if (optimal_not_clean || bound_not_clean || infeasible_kind) {
            kernel.moveLp(solver_object);
            accept = false;
            state.solve_unscaled = true;
            // A dual ray may prove infeasibility for the unscaled LP directly, which saves the
            // second solve. The pointers must first refer to the LP now in the kernel, since the
            // proof has to use the unscaled data.
            if (scaled_model_status == HgModelStatus::kInfeasible && kernel.dual_ray_record_.index != -1) {
                kernel.setNlaPointersForLpAndScale(kernel.lp_);
                if (kernel.proofOfPrimalInfeasibility()) {
                    kernel.model_status_ = HgModelStatus::kInfeasible;
                    state.solve_unscaled = false;
                    state.copy_kernel_infeasibilities = false;
                }
            }
        } else if (target_not_clean || scaled_model_status == HgModelStatus::kUnknown) {
            // These cases have no ray to try, so they go straight to the unscaled solve.
            kernel.moveLp(solver_object);
            accept = false;
            state.solve_unscaled = true;
        }
    }
    if (accept) {
        solver_object.model_status = scaled_model_status;
        return returnFromSolveLpSimplex(solver_object, hgStatusFromHgModelStatus(scaled_model_status));
    }
    if (!state.solve_unscaled) {
        // The proof of infeasibility holds: the unscaled result stands.
        incumbent_lp = std::move(kernel.lp_);
        // The LP was already unscaled when it went back into the kernel, so a plain move is enough
        // and just the flag has to be reset by hand.
        incumbent_lp.is_moved_ = false;
        kernel.setNlaPointersForLpAndScale(incumbent_lp);
        setSolutionStatus(info);
        solver_object.model_status = HgModelStatus::kInfeasible;
        return returnFromSolveLpSimplex(solver_object, hgStatusFromHgModelStatus(HgModelStatus::kInfeasible));
    }
    return std::nullopt;
}

// Solves the unscaled LP in the kernel: primal simplex when the unscaled
// solution is primal feasible or an objective target was reached, the plain
// dual otherwise, and primal again when the dual stops at an objective bound
// with dual infeasibilities. The options and edge weights changed for it are
// restored.
void solveUnscaledLp(HgLpSolverObject& solver_object, SimplexSolveState& state) {
    HgOptions& options = solver_object.options;
    const HgLogOptions& log_options = options.log_options;
    SimplexDataK& kernel = solver_object.simplex_data;
    const HgBasis& basis = solver_object.basis;

    // Strategy and edge weight mode are changed for this solve alone. An error is kept in the
    // state instead of being returned at once, so the restoring lines at the end are reached in
    // every case.
    const int saved_strategy = options.simplex_strategy;
    const double saved_perturbation = options.dual_simplex_cost_perturbation_multiplier;
    const int saved_edge_weight_strategy = kernel.info_.dual_edge_weight_strategy;
    const bool target = state.scaled_model_status == HgModelStatus::kObjectiveTarget;
    if (state.num_unscaled_primal_infeasibilities == 0 || target) {
        options.simplex_strategy = kSimplexStrategyPrimal;
        if (target)
            hgLogDev(log_options, HgLogType::kInfo,
                     "solveLpSimplex: Calling primal simplex after scaled_model_status == "
                     "HgModelStatus::kObjectiveTarget: solve = %d; tick = %d; iter = %d\n",
                     kernel.debug_solve_call_num_, static_cast<int>(kernel.total_synthetic_tick_),
                     kernel.iteration_count_);
    } else {
        if (options.simplex_strategy != kSimplexStrategyDualPlain)
            hgLogDev(log_options, HgLogType::kInfo, "Forcing change from %s to %s\n",
                     kernel.simplexStrategyToString(options.simplex_strategy).c_str(),
                     kernel.simplexStrategyToString(kSimplexStrategyDualPlain).c_str());
        options.simplex_strategy = kSimplexStrategyDualPlain;
        // Computing exact steepest edge weights for a basis that is not the slack basis is costly.
        // Devex starts from simple reference weights instead.
        if ((kernel.status_.has_basis || basis.valid) && !kernel.status_.has_dual_steepest_edge_weights)
            kernel.info_.dual_edge_weight_strategy = kEdgeWeightModeDevex;
    }
    // The scaled solve normally leaves a nearly feasible basis, so phase 2 can be forced. Strategy
    // 2 has no such solve behind it, and after an objective target the point need not be close to
    // feasible, so there the kernel chooses the phase.
    const bool force_phase2 = options.simplex_unscaled_solution_strategy != 2 && !target;
    state.return_status = kernel.solve(force_phase2);
    // The dual stopped at the bound while dual infeasibilities remain, so the bound is not proven.
    // Primal simplex continues from there, unless the scaled solve had already ended at the bound.
    if (state.scaled_model_status != HgModelStatus::kObjectiveBound &&
        kernel.model_status_ == HgModelStatus::kObjectiveBound && kernel.info_.num_dual_infeasibilities > 0) {
        options.simplex_strategy = kSimplexStrategyPrimal;
        state.return_status = kernel.solve(force_phase2);
    }
    options.simplex_strategy = saved_strategy;
    options.dual_simplex_cost_perturbation_multiplier = saved_perturbation;
    kernel.info_.dual_edge_weight_strategy = saved_edge_weight_strategy;
}

// Brings the kernel's result, LP and (unless the proof of infeasibility set
// them) infeasibilities back into the bundle.
HgStatus collectKernelResult(HgLpSolverObject& solver_object, const SimplexSolveState& state) {
    SimplexDataK& kernel = solver_object.simplex_data;
    HgLp& incumbent_lp = solver_object.lp;
    HgInfo& info = solver_object.info;

    const HgModelStatus model_status = kernel.model_status_;
    collectFromKernel(solver_object);
    incumbent_lp = std::move(kernel.lp_);
    incumbent_lp.is_moved_ = false;
    kernel.setNlaPointersForLpAndScale(incumbent_lp);
    // The LP is back by now, so errorExit may clear the kernel. The model status is set first
    // because the caller still reads it after an error.
    if (state.return_status == HgStatus::kError) {
        solver_object.model_status = model_status;
        return errorExit(solver_object);
    }
    if (state.copy_kernel_infeasibilities) {
        info.num_primal_infeasibilities = kernel.info_.num_primal_infeasibilities;
        info.max_primal_infeasibility = kernel.info_.max_primal_infeasibility;
        info.sum_primal_infeasibilities = kernel.info_.sum_primal_infeasibilities;
        info.num_dual_infeasibilities = kernel.info_.num_dual_infeasibilities;
        info.max_dual_infeasibility = kernel.info_.max_dual_infeasibility;
        info.sum_dual_infeasibilities = kernel.info_.sum_dual_infeasibilities;
    }
    setSolutionStatus(info);
    solver_object.model_status = model_status;
    return returnFromSolveLpSimplex(solver_object, hgStatusFromHgModelStatus(model_status));
}

}  // namespace

// Three roads lead out: an LP without scaling is solved once, strategy 2 skips the scaled solve,
// and otherwise solveScaledLp either finishes or hands over to the unscaled solve. An LP without
// rows is refused before anything is moved.
HgStatus solveLpSimplex(HgLpSolverObject& solver_object) {
    const HgOptions& options = solver_object.options;
    SimplexDataK& kernel = solver_object.simplex_data;
    HgLp& incumbent_lp = solver_object.lp;

    startSolveLpSimplex(solver_object);
    if (incumbent_lp.num_row_ <= 0) {
        hgLogUser(options.log_options, HgLogType::kError,
                  "solveLpSimplex called for LP with non-positive (%d) number of constraints\n", incumbent_lp.num_row_);
        return errorExit(solver_object);
    }
    if (!prepareKernel(solver_object)) return errorExit(solver_object);

    SimplexSolveState state;
    if (!kernel.lp_.is_scaled_) {
        state.return_status = solveAndRestore(kernel, false);
        if (options.cost_scale_factor != 0) {
            reportCostScaledObjective(solver_object);
            state.return_status = HgStatus::kError;
        }
    } else if (options.simplex_unscaled_solution_strategy == 2) {
        // Straight to the unscaled LP.
        incumbent_lp.moveBackLpAndUnapplyScaling(kernel.lp_);
        // Passing through the solver object is what takes the scaling off; the kernel then
        // receives the unscaled LP.
        kernel.moveLp(solver_object);
        // No scaled solve ran, so these values are set by hand: kUnknown is neither a target nor a
        // bound, and a count of 1 steers solveUnscaledLp to the plain dual.
        state.scaled_model_status = HgModelStatus::kUnknown;
        state.num_unscaled_primal_infeasibilities = 1;
        state.solve_unscaled = true;
    } else if (const std::optional<HgStatus> status = solveScaledLp(solver_object, state)) {
        return *status;
    }

    if (state.solve_unscaled) solveUnscaledLp(solver_object, state);
    return collectKernelResult(solver_object, state);
}

// Expects the LP back in the solver object and the model status set. An incoming error clears the
// kernel, while a bad inverse found here only turns the status into an error.
HgStatus returnFromSolveLpSimplex(HgLpSolverObject& solver_object, HgStatus return_status) {
    SimplexDataK& kernel = solver_object.simplex_data;
    solver_object.info.simplex_iteration_count = kernel.iteration_count_;
    closeSubSolverTime(solver_object);
    if (return_status == HgStatus::kError) {
        kernel.clear();
        return HgStatus::kError;
    }
    kernel.setNlaPointersForLpAndScale(solver_object.lp);
    if (kernel.debugNlaCheckInvert("HgApp: returnFromSolveLpSimplex", -1) == HgDebugStatus::kError) {
        hgLogUser(solver_object.options.log_options, HgLogType::kError,
                  "Error in basis matrix inverse after solving the LP\n");
        return_status = HgStatus::kError;
    }
    // An optimal basic solution has nonbasic variables at their bounds and basic ones with zero
    // duals, so complementarity holds without measuring it.
    if (solver_object.model_status == HgModelStatus::kOptimal) {
        solver_object.info.num_complementarity_violations = 0;
        solver_object.info.max_complementarity_violation = 0;
    }
    return return_status;
}

}  // namespace linh
