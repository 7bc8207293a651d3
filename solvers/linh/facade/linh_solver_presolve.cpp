// Presolve control of the facade: the presolve step of the LP road, presolve
// on request, and the postsolve of a reduced solution (the road's own, or a
// caller's) back to the incumbent LP.
#include <cmath>
#include <string>

#include "solvers/linh/facade/linh_solver.h"

#include "solvers/linh/facade/HgMipEntry.h"
#include "solvers/linh/lp/HgBasisRepair.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// Scales the costs of `lp` by 2^power and the part of its offset beyond `base` (the share of the costs of
// columns presolve removed) with them.
void scaleCosts(HgLp& lp, int power, double base) {
    // Multiplying by a power of two changes only the exponent, so the negated power brings each
    // cost back, short of overflow or underflow: 0.75 with power 3 becomes 6, and power -3 gives
    // 0.75 again.
    for (double& cost : lp.col_cost_) cost = std::ldexp(cost, power);
    // With base 5, offset 13 and power -2 the removed columns' share of 8 becomes 2, so the offset
    // is 7. Passing the LP's own offset as base leaves the offset as it is.
    lp.offset_ = base + std::ldexp(lp.offset_ - base, power);
}

// Presolve minimises: a maximising LP is reduced with its costs negated, so
// the postsolved duals are those of the negated LP. Negating every column
// and row dual gives the duals of the maximising LP in its own sense, which
// a basis-free postsolve (no clean-up simplex) hands to the caller as they
// are.
void negateDualsOfMinimisation(HgSolution& solution) {
    // Works in place and does nothing on empty vectors. A second call would cancel the first, so
    // each postsolve calls it at most once, after the stack has been undone.
    for (double& dual : solution.col_dual) dual = -dual;
    for (double& dual : solution.row_dual) dual = -dual;
}

}  // namespace

std::string linh_solver::presolveStatusToString(HgPresolveStatus status) {
    switch (status) {
        case HgPresolveStatus::kNotPresolved: return "Not presolved";
        case HgPresolveStatus::kNotReduced: return "Not reduced";
        case HgPresolveStatus::kInfeasible: return "Infeasible";
        case HgPresolveStatus::kUnboundedOrInfeasible: return "Unbounded or infeasible";
        case HgPresolveStatus::kReduced: return "Reduced";
        case HgPresolveStatus::kReducedToEmpty: return "Reduced to empty";
        case HgPresolveStatus::kTimeout: return "Timeout";
        case HgPresolveStatus::kOutOfMemory: return "Memory allocation error";
        default: return "Unrecognised presolve status";
    }
}

// Leaves the reduced LP and the postsolve stack in presolve_.data and returns how the reduction
// ended. force_presolve overrides the user's option; force_lp_presolve sends an LP with integer
// columns through the LP presolve as well.
HgPresolveStatus linh_solver::runPresolve(bool force_lp_presolve, bool force_presolve) {
    const HgLogOptions& log_options = options_.log_options;
    // Cleared ahead of the early returns, so that none of them leaves an earlier reduction behind
    // for a later postsolve.
    presolve_.clear();
    presolve_.solverName = solver_name + "^pre";
    // Only the exact value "false" turns presolve off; other values of the option go on.
    if (options_.presolve == "false" && !force_presolve) return HgPresolveStatus::kNotPresolved;
    HgLp& lp = model_.lp_;
    // Both counts must be zero: an LP with columns but no rows is still presolved.
    if (lp.num_col_ == 0 && lp.num_row_ == 0) return HgPresolveStatus::kNotReduced;
    // lp refers to the incumbent itself, so this changes the storage of the caller's model and not
    // of a copy.
    lp.a_matrix_.ensureColwise();

    // A presolve on request may come with no run under way, and the limit below is measured on
    // this clock.
    if (!timer_.running(HgTimer::kRunClock)) timer_.start(HgTimer::kRunClock);
    const double start = timer_.read(HgTimer::kRunClock);
    const double time_limit = options_.time_limit;
    // A zero, negative or infinite limit switches off the time checks of this method.
    const bool limited = time_limit > 0 && time_limit < kHgInf;
    if (limited) {
        // Time already on the run clock counts against the limit: a limit of 10 with 3 used leaves
        // 7.
        const double left = time_limit - start;
        if (left <= 0) {
            hgLogDev(log_options, HgLogType::kError, "Time limit reached while reading in matrix\n");
            return HgPresolveStatus::kTimeout;
        }
        hgLogDev(log_options, HgLogType::kVerbose,
                 "Time limit set: reading matrix took %.2g, presolve time left: %.2g\n", start, left);
    }

    HgPresolveStatus status;
    if (!lp.isMip() || force_lp_presolve) {
        presolve_.init(lp, timer_, false);
        // A pointer, not a copy: presolve_ refers to the facade's live options_, so a change made
        // there shows through it.
        presolve_.options = &options_;
        if (limited) {
            const double copied = timer_.read(HgTimer::kRunClock);
            const double left = time_limit - (copied - start);
            if (left <= 0) {
                hgLogDev(log_options, HgLogType::kError, "Time limit reached while copying matrix into presolve.\n");
                // The copy stands as the presolved model: it takes the
                // entries that only a run would have read from lp.
                presolve_.data.reducedLp.a_matrix_ = lp.a_matrix_;
                return HgPresolveStatus::kTimeout;
            }
            hgLogDev(log_options, HgLogType::kVerbose,
                     "Time limit set: copying matrix took %.2g, presolve time left: %.2g\n", copied - start, left);
        }
        status = presolve_.run();
    } else {
        // A MIP is presolved by the MIP solver's own presolve.
        if (entries_.mip == nullptr) {
            hgLogUser(log_options, HgLogType::kError, "Model <%s> has integer columns: no MIP presolve in this build\n",
                      lp.model_name_.c_str());
            return HgPresolveStatus::kNotPresolved;
        }
        // The outcome carries model, stack and status together. Model and stack are moved out and
        // must come from the same call, since the stack undoes exactly the reductions that led to
        // that model.
        HgMipPresolveOutcome outcome = entries_.mip->presolve(options_, lp, options_.presolve_reduction_limit);
        presolve_.data.reducedLp = std::move(outcome.presolved_model);
        presolve_.data.postsolveStack = std::move(outcome.postsolve_stack);
        status = outcome.presolve_status;
    }
    hgLogDev(log_options, HgLogType::kVerbose, "presolve_.run() returns status: %s\n",
             presolveStatusToString(status).c_str());
    presolve_log_ = presolve_.data.presolveLog;

    HgLp& reduced = presolve_.data.reducedLp;
    if (status == HgPresolveStatus::kReduced) {
        // Counts are original minus reduced: 100 rows cut to 60 give 40 removed.
        presolve_.info.rowsRemoved = lp.num_row_ - reduced.num_row_;
        presolve_.info.colsRemoved = lp.num_col_ - reduced.num_col_;
        presolve_.info.nonzerosRemoved = lp.a_matrix_.numNz() - reduced.a_matrix_.numNz();
        // Scale data belongs to one set of rows and columns, and the reduced LP has its own.
        reduced.clearScale();
    } else if (status == HgPresolveStatus::kReducedToEmpty) {
        // Nothing is left, so the whole original counts as removed without looking at the reduced
        // LP.
        presolve_.info.rowsRemoved = lp.num_row_;
        presolve_.info.colsRemoved = lp.num_col_;
        presolve_.info.nonzerosRemoved = lp.a_matrix_.numNz();
    }
    // Judged on the original LP: a purely continuous one must not hand on integrality entries,
    // while a MIP forced through the LP presolve keeps those of its reduced LP.
    if (!lp.isMip()) reduced.integrality_.clear();
    return status;
}

HgLp& linh_solver::presolveReducedLp() { return presolve_.data.reducedLp; }

// Shared with runPostsolve, which reads the reduced solution from this object and leaves the full
// one in it.
HgSolution& linh_solver::presolveSolution() { return presolve_.data.postsolveSolution; }

HgBasis& linh_solver::presolveBasis() { return presolve_.data.postsolveBasis; }

void linh_solver::recordPresolveTimes(double presolve_time, double postsolve_time) {
    presolve_.info.presolveTime = presolve_time;
    presolve_.info.postsolveTime = postsolve_time;
}

void linh_solver::clearPresolveComponent() { presolve_.clear(); }

// Expands the reduced solution and basis in place within presolve_.data. The incumbent solution_,
// basis_ and model status are not written here, and false means there were no valid primal values
// to expand.
bool linh_solver::runPostsolve() {
    HgSolution& solution = presolve_.data.postsolveSolution;
    if (!solution.value_valid) return false;
    // Read before the undo, which gets the solution to modify: the sign change below depends on
    // whether duals went in.
    const bool dual_valid = solution.dual_valid;
    presolve_.data.postsolveStack.undo(options_, solution, presolve_.data.postsolveBasis, -1, false);
    // Row values are computed from the original LP once all its columns have values again.
    calculateRowValuesQuad(model_.lp_, solution, -1);
    if (dual_valid && model_.lp_.sense_ == ObjSense::kMaximize) negateDualsOfMinimisation(solution);
    presolve_.postsolveStatus = 1;
    return true;
}

// Presolves the incumbent even if the presolve option is "false", and leaves the result in
// presolved_model_. The costs are scaled for the reduction only and are restored before anything
// is reported or copied.
HgStatus linh_solver::presolve() {
    const HgLogOptions& log_options = options_.log_options;
    // Refused before clearPresolve, so the results of an earlier presolve survive this error.
    if (model_.lp_.needsMods()) {
        hgLogUser(log_options, HgLogType::kError,
                  "Model contains infinite costs or semi-variables, so cannot be presolved independently\n");
        return HgStatus::kError;
    }
    clearPresolve();
    // Stands for the empty model, which skips runPresolve and ends as its own presolved model.
    HgPresolveStatus status = HgPresolveStatus::kNotReduced;
    const HgLp& lp = model_.lp_;
    // Presolve meets the costs as a run's presolve does: tiny ones scaled by the solver's own power of two, so
    // that its dual tolerances judge them as costs (a cost of 1e-7 is no zero that lets a column be fixed at
    // any bound). The incumbent and the reduced model get the user's costs back; the scale is exact.
    const int cost_scale = ownObjectiveScale();
    if (cost_scale != 0) scaleCosts(model_.lp_, cost_scale, model_.lp_.offset_);
    if (lp.num_col_ != 0 || lp.num_row_ != 0) status = runPresolve(options_.solve_relaxation, true);
    if (cost_scale != 0) {
        // Must come before the switch below, where kNotReduced copies model_ and would otherwise
        // hand out scaled costs.
        scaleCosts(model_.lp_, -cost_scale, model_.lp_.offset_);
        HgLp& reduced = presolve_.data.reducedLp;
        const bool has_reduced = status == HgPresolveStatus::kReduced || status == HgPresolveStatus::kReducedToEmpty ||
                                 status == HgPresolveStatus::kTimeout;
        // The base is the original offset in the reduced LP's sense. If a maximising LP with
        // offset 10 was reduced as a minimisation, the base is -10, and only what lies beyond -10
        // is scaled back.
        if (has_reduced) scaleCosts(reduced, -cost_scale, reduced.sense_ == lp.sense_ ? lp.offset_ : -lp.offset_);
    }
    presolve_status_ = status;
    reportPresolveReductions(log_options, status, lp, presolve_.data.reducedLp, solver_name);

    HgStatus return_status = HgStatus::kOk;
    switch (status) {
        // An error although presolve was forced: a MIP without a MIP entry, for one, ends here.
        case HgPresolveStatus::kNotPresolved: return_status = HgStatus::kError; break;
        // Copies the whole model, whereas the reduced cases below replace only its LP.
        case HgPresolveStatus::kNotReduced: presolved_model_ = model_; break;
        case HgPresolveStatus::kInfeasible:
            // Infeasibility is an answer and not a failure: the model status records it and the
            // return status stays kOk. The info is marked valid after the clearing call.
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kInfeasible);
            info_.valid = true;
            break;
        // Presolve can't tell which of the two holds, so the model status is left alone.
        case HgPresolveStatus::kUnboundedOrInfeasible: break;
        case HgPresolveStatus::kReduced:
        case HgPresolveStatus::kReducedToEmpty:
        case HgPresolveStatus::kTimeout:
            // A copy, so the presolved model handed out and the data kept for postsolve don't
            // share storage.
            presolved_model_.lp_ = presolve_.data.reducedLp;
            presolved_model_.lp_.setMatrixDimensions();
            if (status == HgPresolveStatus::kTimeout) return_status = HgStatus::kWarning;
            break;
        default:
            hgLogUser(log_options, HgLogType::kError, "Presolve fails due to memory allocation error\n");
            setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kPresolveError);
            info_.valid = true;
            return_status = HgStatus::kError;
            break;
    }
    hgLogUser(log_options, HgLogType::kInfo, "Presolve status : %s (%d); return status = %d\n",
              presolveStatusToString(status).c_str(), static_cast<int>(status), static_cast<int>(return_status));
    return returnFromHg(return_status);
}

HgStatus linh_solver::postsolve(const HgSolution& solution) { return postsolve(solution, HgBasis()); }

// Statuses that prove the model infeasible or unbounded, and unlisted ones, have no reduced
// solution to expand and get a warning.
HgStatus linh_solver::postsolve(const HgSolution& solution, const HgBasis& basis) {
    switch (presolve_.presolveStatus) {
        case HgPresolveStatus::kNotPresolved:
        case HgPresolveStatus::kNotReduced:
        case HgPresolveStatus::kReduced:
        case HgPresolveStatus::kReducedToEmpty:
        case HgPresolveStatus::kTimeout:
        case HgPresolveStatus::kOutOfMemory: return returnFromHg(callRunPostsolve(solution, basis));
        default:
            hgLogUser(options_.log_options, HgLogType::kWarning, "Cannot run postsolve with presolve status: %s\n",
                      presolveStatusToString(presolve_.presolveStatus).c_str());
            return HgStatus::kWarning;
    }
}

// Works on copies in presolve_.data and replaces the incumbent solution only after the undo. A MIP
// without a valid basis gets primal values only; otherwise a basis, if there is one, starts a
// clean-up simplex on the original LP.
HgStatus linh_solver::callRunPostsolve(const HgSolution& solution, const HgBasis& basis) {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& reduced = presolve_.data.reducedLp;
    const HgLp& lp = model_.lp_;
    const int reduced_cols = reduced.num_col_;
    const int reduced_rows = reduced.num_row_;
    // Sizes are those of the reduced LP, not of the incumbent. Row values aren't checked, since
    // they are recomputed.
    if (static_cast<int>(solution.col_value.size()) != reduced_cols) {
        hgLogUser(log_options, HgLogType::kError,
                  "Primal solution provided to postsolve is incorrect size(%d) != presolved vars(%d)\n",
                  static_cast<int>(solution.col_value.size()), reduced_cols);
        return HgStatus::kError;
    }
    // A basis with any statuses counts as given even if its valid flag is off, and must then fit
    // the reduced LP.
    const bool basis_present = basis.valid || !basis.col_status.empty() || !basis.row_status.empty();
    if (basis_present && !isBasisConsistent(reduced, basis)) {
        hgLogUser(log_options, HgLogType::kError, "Basis provided to postsolve is incorrect size or inconsistent\n");
        return HgStatus::kError;
    }
    HgSolution& result = presolve_.data.postsolveSolution;
    HgBasis& result_basis = presolve_.data.postsolveBasis;
    result = solution;
    // Placeholders of the reduced size; the true values are computed after the undo.
    result.row_value.assign(static_cast<size_t>(reduced_rows), 0.0);
    result.value_valid = true;

    HgStatus call_status = HgStatus::kOk;
    if (lp.isMip() && !basis.valid) {
        result.dual_valid = false;
        result.col_dual.clear();
        result.row_dual.clear();
        result_basis.valid = false;
        presolve_.data.postsolveStack.undo(options_, result, result_basis, -1, false);
        calculateRowValuesQuad(lp, result, -1);
        presolve_.postsolveStatus = 1;
        solution_ = result;
        // The violations of the point can be measured, but nothing here proves it optimal.
        model_status_ = HgModelStatus::kUnknown;
        info_.invalidate();
        info_.objective_function_value = computeObjectiveValue(lp, solution_);
        getKktFailures(options_, model_.hessian_.dim_ != 0, lp, lp.col_cost_, solution_, info_, true);
        double max_violation = 0.0;
        // Takes the largest distance to the nearest integer over the kInteger columns: 2.75 gives
        // 0.25, and other column types are passed over.
        for (int col = 0; col < lp.num_col_; ++col) {
            if (lp.integrality_[static_cast<size_t>(col)] != HgVarType::kInteger) continue;
            const double x = solution_.col_value[static_cast<size_t>(col)];
            max_violation = std::max(max_violation, std::fabs(x - std::round(x)));
        }
        info_.max_integrality_violation = max_violation;
        hgLogUser(log_options, HgLogType::kWarning,
                  "Postsolve performed for MIP, but model status cannot be known (solver name = <%s>)\n",
                  solver_name.c_str());
    } else {
        // Having no duals at all is accepted. Once either vector or the flag is set, both vectors
        // must have the reduced sizes: with 5 reduced columns, row duals alone fail the column
        // check.
        if (result.col_dual.empty() && result.row_dual.empty() && !result.dual_valid) {
            result.dual_valid = false;
        } else {
            if (static_cast<int>(result.row_dual.size()) != reduced_rows) {
                hgLogUser(log_options, HgLogType::kError,
                          "Row dual solution provided to postsolve is of size %d rather than %d\n",
                          static_cast<int>(result.row_dual.size()), reduced_rows);
                return HgStatus::kError;
            }
            if (static_cast<int>(result.col_dual.size()) != reduced_cols) {
                hgLogUser(log_options, HgLogType::kError,
                          "Column dual solution provided to postsolve is of size %d rather than %d\n",
                          static_cast<int>(result.col_dual.size()), reduced_cols);
                return HgStatus::kError;
            }
            // Matching sizes make the duals count, even if the caller left the flag off.
            result.dual_valid = true;
        }
        result_basis = basis;
        result_basis.valid = basis_present;
        presolve_.data.postsolveStack.undo(options_, result, result_basis, -1, false);
        calculateRowValuesQuad(lp, result, -1);
        if (result.dual_valid && lp.sense_ == ObjSense::kMaximize) negateDualsOfMinimisation(result);
        presolve_.postsolveStatus = 1;
        hgLogDev(log_options, HgLogType::kVerbose, "Postsolve finished\n");
        solution_.clear();
        solution_ = result;
        if (!solution_.dual_valid) {
            // Zeros give the vectors the original sizes, while dual_valid stays false so that they
            // aren't taken for real duals.
            solution_.col_dual.assign(static_cast<size_t>(lp.num_col_), 0.0);
            solution_.row_dual.assign(static_cast<size_t>(lp.num_row_), 0.0);
        }
        basis_ = result_basis;
        basis_.debug_origin_name += ": after postsolve";
        if (basis_.valid) {
            // The strategy and concurrency set below serve this one solve; the full copy puts the
            // user's values back afterwards.
            const HgOptions saved = options_;
            options_.simplex_strategy = kSimplexStrategyChoose;
            options_.simplex_min_concurrency = 1;
            options_.simplex_max_concurrency = 1;
            refineBasis(model_.lp_, solution_, basis_);
            invalidateSpx();
            kernel_->lp_name_ = "Postsolve LP";
            sub_solver_call_time_.initialise();
            timer_.start(timer_.solve_clock);
            call_status = callSolveLp(model_.lp_, "Solving original LP from solution after postsolve");
            timer_.stop(timer_.solve_clock);
            call_status = interpretCallStatus(log_options, call_status, HgStatus::kOk, "callSolveLp");
            restoreOptions(saved);
            // Measured after the options are restored, and before the error return, so the info
            // describes the point in that case too.
            getKktFailures(options_, model_.hessian_.dim_ != 0, lp, lp.col_cost_, solution_, info_, true);
            if (call_status == HgStatus::kError) return returnFromOptimizeModel(HgStatus::kError, false);
        } else {
            basis_.clear();
            // A provisional status: the log line below reads it only after callLpKktCheck.
            model_status_ = lp.isMip() ? HgModelStatus::kNotset : HgModelStatus::kUnknown;
            callLpKktCheck(lp, "");
            info_.valid = true;
            hgLogUser(log_options, HgLogType::kInfo, "Pure postsolve yields primal %s basis: model status is %s\n",
                      solution_.dual_valid ? "and dual solution, but no" : "but no dual solution or",
                      utilModelStatusToString(model_status_).c_str());
        }
    }
    // Joins the status implied by the model status with that of the clean-up solve, which is still
    // kOk on the branches that ran none.
    return interpretCallStatus(log_options, hgStatusFromHgModelStatus(model_status_), call_status,
                               "hgStatusFromHgModelStatus");
}

}  // namespace linh
