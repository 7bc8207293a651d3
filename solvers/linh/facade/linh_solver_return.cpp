// The return step of every road: the status the model status allows, the
// checks of what goes out, the modifications undone, and the run's summary.
#include <cmath>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgSolutionDebug.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

// Closes a solve: it derives the return status from the model status, drops results that this
// status rules out, checks the ones that remain, takes temporary changes off the model and logs
// the summary. The outcome rests on model_status_, which has to be set before the call; the status
// passed in is only compared with the derived one for a development warning. The checks run while
// the modifications are still in place, so they see the model that was solved. Reaching the end
// also sets the flag without which setUpDispatchThreads refuses the next solve.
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
    // The first group covers runs that ended without a usable answer, so results left from an
    // earlier solve must not stay marked as belonging to this one. Statuses under default keep
    // their results for the checks below.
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
            // This status is accepted in four cases: the option allows it, an interior point
            // solver runs with crossover "true", the solver is "pdlp", or the model is a MIP. In
            // any other case the caller gets an error, though the status and the stored results
            // are left as they are.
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
    // Only a logical error found by a check turns the return into an error; other debug outcomes
    // pass without changing the status.
    const auto logical = [](HgDebugStatus status) { return status == HgDebugStatus::kLogicalError; };
    // The size checks depend on the valid flags, so parts that were invalidated above are not
    // measured against the model. A failed check only sets the status, and the later checks still
    // run.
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
    // prepareModelForDispatch clears this flag, so an exit taken after that step has to come
    // through here or the next solve is refused.
    called_return_from_optimize_model_ = true;
    // The undo has to wait for the checks: the solution, basis and info were computed for the
    // modified costs and semi-variables.
    if (undo_mods) {
        restoreInfCost(return_status);
        model_.lp_.unapplyMods();
    }
    // The summary is skipped for a MIP under solver "auto", unless only its relaxation was solved.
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
        // Each format is paired with its counter and is handed to the logger as it stands, so it
        // needs exactly one %d. Zero counters print nothing: with 12 simplex iterations and the
        // rest at 0, one line appears.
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
        // An infinite or NaN objective is reported as unknown, since %.12f would print no
        // meaningful number.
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

}  // namespace linh
