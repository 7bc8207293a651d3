// The MIP road: the search with the user's start and the true bounds of
// semi-continuous columns, a presolve's infeasibility checked against the
// relaxation, the open status settled, and the answer taken over.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "solvers/linh/facade/HgMipEntry.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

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

}  // namespace linh
