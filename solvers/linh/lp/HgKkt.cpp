/*
 * Measures how far a solution is from satisfying the optimality conditions of an LP or QP, and
 * settles the model status from the outcome. Columns and rows share one numbering, columns first,
 * and each pass turns an index into a record of bounds, value and dual. getKktFailures takes the
 * norms first, then gathers infeasibilities and residuals into HgInfo, absolute and relative. Two
 * further passes compare the solution with the basis and find the single worst errors. lpKktCheck
 * runs them in order and expresses the worst failures as multiples of their tolerances, which
 * decides whether "Optimal" is withdrawn or "Unknown" is raised. The objective value in HgInfo has
 * to be set before getKktFailures, which reads it for the duality gap.
 */
#include "solvers/linh/lp/HgKkt.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/ssb.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// kktTolerances compares the option with this value exactly, so a kkt_tolerance of 1e-7 counts as
// not set.
constexpr double kDefaultKktTolerance = 1e-7;
// A violation of more than this many tolerances withdraws a claim of optimality.
constexpr double kLargeViolationFactor = 100.0;

// A semi variable may be zero even when its lower bound is positive; primalInfeasibility makes
// that exception.
bool isSemi(HgVarType type) { return type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger; }

// One variable of the combined numbering: columns, then rows.
struct Variable {
    // Minus infinity means there is no lower bound, and plus infinity in the next field no upper
    // one.
    double lower;
    double upper;
    double value;
    // The sign is as stored in the solution, so callers that test it multiply by sense() first. It
    // is 0 when there are no duals.
    double dual;
    // Rows are always continuous here, so the exception for semi variables can apply to columns
    // only.
    HgVarType type;
};

// Maps index k, from 0 up to but excluding num_col_ + num_row_, to its column or row. With 3
// columns, k = 2 is the last column and k = 4 is row 1. The duals are read only if have_duals is
// set, since the dual vectors need not be filled otherwise.
Variable variableOf(const HgLp& lp, const HgSolution& solution, int k, bool have_duals) {
    if (k < lp.num_col_) {
        const auto j = static_cast<std::size_t>(k);
        // An empty integrality_ vector stands for an LP whose columns are all continuous, so it
        // must not be indexed.
        return {lp.col_lower_[j], lp.col_upper_[j], solution.col_value[j], have_duals ? solution.col_dual[j] : 0.0,
                lp.integrality_.empty() ? HgVarType::kContinuous : lp.integrality_[j]};
    }
    const auto i = static_cast<std::size_t>(k - lp.num_col_);
    return {lp.row_lower_[i], lp.row_upper_[i], solution.row_value[i], have_duals ? solution.row_dual[i] : 0.0,
            HgVarType::kContinuous};
}

bool isFree(const Variable& v) { return v.lower == -kInf && v.upper == kInf; }

// Distance outside the bounds, or 0 inside them. An infinite bound contributes minus infinity to
// the maximum and so drops out. A semi variable with bounds 2 and 10 gives 0 at value 0, but 1 at
// value 1.
double primalInfeasibility(const Variable& v, double tp) {
    if (isSemi(v.type) && std::fabs(v.value) < tp) return 0;
    return std::max({0.0, v.lower - v.value, v.value - v.upper});
}

// The active bound of a variable: 1 for a free one, else the bound on the value's side of the midpoint.
double activeBound(double lower, double upper, double value) {
    // With a factor of 1 the dual of a free variable enters the dual objective unscaled, so a
    // nonzero one shows up in the gap instead of being multiplied by infinity.
    if (lower == -kInf && upper == kInf) return 1;
    // One infinite bound needs no case of its own: for bounds 0 and infinity the midpoint is
    // infinite and a finite value picks 0, while for minus infinity and 5 the midpoint is minus
    // infinity and 5 is picked.
    return value < (lower + upper) / 2 ? lower : upper;
}

// Product of the dual's size and the distance to the nearer bound, which is zero when either
// factor is. A value of 2 between 0 and 10 with a dual of -3 gives 6. The absolute value makes the
// objective sense irrelevant.
double complementarityViolation(const Variable& v) {
    double gap = 0;
    // A free variable has no bound to measure from, so its violation is simply the size of its
    // dual.
    if (isFree(v))
        gap = 1;
    else if (v.value < (v.lower + v.upper) / 2)
        gap = std::fabs(v.lower - v.value);
    else
        gap = std::fabs(v.upper - v.value);
    return std::fabs(v.dual) * gap;
}

// Dual objective with an optional gradient, on valid duals.
double dualObjective(const double* gradient, const HgLp& lp, const HgSolution& solution) {
    double dual_objective = lp.offset_;
    // An LP passes null, which leaves out the quadratic term.
    if (gradient != nullptr) {
        double quad = 0;
        for (int j = 0; j < lp.num_col_; j++) {
            const auto uj = static_cast<std::size_t>(j);
            // If the gradient is c + Qx, each term is -(Qx)_j x_j, so half the sum is -x'Qx/2, the
            // quadratic part of the dual objective.
            quad += (lp.col_cost_[uj] - gradient[uj]) * solution.col_value[uj];
        }
        dual_objective += 0.5 * quad;
    }
    for (int k = 0; k < lp.num_col_ + lp.num_row_; k++) {
        const Variable v = variableOf(lp, solution, k, true);
        dual_objective += activeBound(v.lower, v.upper, v.value) * v.dual;
    }
    return dual_objective;
}

// Scales for the relative measures: errors are divided by 1 plus a norm, so a zero norm leaves
// them absolute.
struct KktNorms {
    double cost;
    double bound;
};

// The largest infeasibilities of the columns or of the rows.
struct KktMaxima {
    // The dual entries stay 0 when the solution has no duals.
    double primal;
    double relative_primal;
    double dual;
    double relative_dual;
};

// Writes developer log lines only and changes nothing. The dual and residual lines are left out
// when those quantities were not measured, and the objective gap is printed for an LP only.
void reportKktData(const HgLogOptions& log, const HgInfo& info, const KktNorms& norms, const KktMaxima& col,
                   const KktMaxima& row, bool is_qp, bool have_duals, bool get_residuals) {
    hgLogDev(log, HgLogType::kInfo, "LP data failures: cost norm = %.3g; bound norm = %.3g", norms.cost, norms.bound);
    hgLogDev(log, HgLogType::kInfo,
             "   data failures: prim infeasibility LP_abs = %.3g; LP_rel = %.3g; Col_abs = %.3g; Col_rel = %.3g; "
             "Row_abs = %.3g; Row_rel = %.3g",
             info.max_primal_infeasibility, info.max_relative_primal_infeasibility, col.primal, col.relative_primal,
             row.primal, row.relative_primal);
    if (have_duals)
        hgLogDev(log, HgLogType::kInfo,
                 "   data failures: dual infeasibility LP_abs = %.3g; LP_rel = %.3g; Col_abs = %.3g; Col_rel = "
                 "%.3g; Row_abs = %.3g; Row_rel = %.3g",
                 info.max_dual_infeasibility, info.max_relative_dual_infeasibility, col.dual, col.relative_dual,
                 row.dual, row.relative_dual);
    if (get_residuals) {
        hgLogDev(log, HgLogType::kInfo, "   data failures: prim residual _ abs = %.3g; rel = %.3g",
                 info.max_primal_residual_error, info.max_relative_primal_residual_error);
        if (have_duals)
            hgLogDev(log, HgLogType::kInfo, "   data failures: dual residual _ abs = %.3g; rel = %.3g",
                     info.max_dual_residual_error, info.max_relative_dual_residual_error);
    }
    if (!is_qp && have_duals)
        hgLogDev(log, HgLogType::kInfo, "   data failures: objective gap = %.3g", info.primal_dual_objective_error);
}

// The cost norm (largest gradient entry of a column with a small dual, or of every column without duals) and the
// bound norm (largest bound that a variable sits at); with dual residuals the gradient leaves A'y.
KktNorms kktNorms(const HgKktTolerances& tol, const HgLp& lp, const std::vector<double>& gradient,
                  const HgSolution& solution, bool have_duals, bool dual_residuals,
                  std::vector<double>& dual_activities) {
    KktNorms norms{0, 0};
    for (int k = 0; k < lp.num_col_ + lp.num_row_; k++) {
        const Variable v = variableOf(lp, solution, k, have_duals);
        if (k < lp.num_col_) {
            const auto uk = static_cast<std::size_t>(k);
            // The square is compared with the tolerance, so at 1e-7 a dual counts as small below
            // about 3.2e-4. recordDualInfeasibility uses the opposite test to bring in the
            // gradient entry of the columns passed over here.
            if (!have_duals || v.dual * v.dual < tol.dual_feasibility)
                norms.cost = std::max(norms.cost, std::fabs(gradient[uk]));
            // Works in place and turns A'y into A'y minus the gradient, so this must run exactly
            // once per solution. The vector is filled only when dual residuals are wanted, hence
            // the guard.
            if (dual_residuals)
                dual_activities[uk] = static_cast<double>(HgCDouble(dual_activities[uk]) - gradient[uk]);
        }
        // These are the same squared tests as in getVariableKktFailures. The lower bound goes
        // first, so a fixed variable counts as at its lower bound only.
        const bool at_lower = (v.lower - v.value) * (v.lower - v.value) <= tol.primal_feasibility;
        const bool at_upper = !at_lower && (v.value - v.upper) * (v.value - v.upper) <= tol.primal_feasibility;
        if (at_lower) norms.bound = std::max(norms.bound, std::fabs(v.lower));
        if (at_upper) norms.bound = std::max(norms.bound, std::fabs(v.upper));
    }
    return norms;
}

// The numeric value of the sense, used as a factor on duals so that one sign rule serves in the
// tests below.
double sense(const HgLp& lp) { return static_cast<double>(static_cast<int>(lp.sense_)); }
}  // namespace

// Marks the error as not measured. No comparison with "greater than" can beat infinity, so reset()
// has to come before any gathering of maxima.
void HgError::invalidate() {
    absolute_value = kInf;
    absolute_index = -1;
    relative_value = kInf;
    relative_index = -1;
}

// Starts a measurement. Index 0 remains if no positive error is found, so an index means something
// only when its value is above zero.
void HgError::reset() {
    absolute_value = 0;
    absolute_index = 0;
    relative_value = 0;
    relative_index = 0;
}

void HgError::print_error(const std::string& name) const {
    hgLogLine(inner_log_e, zb::ssb("%s:   Absolute value = %11.4g; index = %9d\nRelative value = %11.4g; index = %9d",
                                   name, absolute_value, absolute_index, relative_value, relative_index)
                               .c_str());
}

// A kkt_tolerance other than the default replaces all five tolerances at once; otherwise each one
// comes from its own option.
HgKktTolerances kktTolerances(const HgOptions& options) {
    if (options.kkt_tolerance != kDefaultKktTolerance) {
        const double t = options.kkt_tolerance;
        return {t, t, t, t, t};
    }
    return {options.primal_feasibility_tolerance, options.dual_feasibility_tolerance, options.primal_residual_tolerance,
            options.dual_residual_tolerance, options.optimality_tolerance};
}

// Judges one variable. The dual must already be multiplied by the sense, as getKktFailures does.
// Both status outputs use 255 for the lower bound, 1 for the upper and 0 for neither: at_status
// tells whether the value sits at a bound, mid_status which half of the range it lies in.
void getVariableKktFailures(double primal_feasibility_tolerance, double /*dual_feasibility_tolerance*/, double lower,
                            double upper, double value, double dual, HgVarType type, double& primal_infeasibility,
                            double& dual_infeasibility, unsigned char& at_status, unsigned char& mid_status,
                            int /*index*/) {
    const double tp = primal_feasibility_tolerance;
    const Variable v{lower, upper, value, dual, type};
    primal_infeasibility = primalInfeasibility(v, tp);
    // Squaring widens the test: with a tolerance of 1e-7, a value within about 3.2e-4 of the bound
    // counts as sitting at it.
    const bool at_lower = (lower - value) * (lower - value) <= tp;
    const bool at_upper = !at_lower && (value - upper) * (value - upper) <= tp;
    at_status = at_lower ? 255 : (at_upper ? 1 : 0);
    // A variable with one infinite bound passes as ranged, because its width is infinite. Free,
    // fixed and very narrow ones do not and keep a mid_status of 0.
    const bool ranged = lower < upper && !isFree(v) && (upper - lower) * (upper - lower) > tp;
    mid_status = 0;
    if (ranged) mid_status = value < (lower + upper) / 2 ? 255 : 1;
    dual_infeasibility = 0;
    // The dual of a fixed variable may have either sign, so it is never infeasible.
    if (lower >= upper) return;
    if (isFree(v)) {
        // A free variable has no bound that could support a nonzero dual, so all of it is
        // infeasible.
        dual_infeasibility = std::fabs(dual);
    } else if ((upper - lower) * (upper - lower) > tp) {
        // In the lower half the dual must not be negative, in the upper half not positive. Between
        // 0 and 10, value 1 with dual -0.5 and value 9 with dual 0.5 both give 0.5. A range whose
        // squared width is within the tolerance is treated like a fixed variable and keeps 0.
        dual_infeasibility = mid_status == 1 ? std::max(0.0, dual) : std::max(0.0, -dual);
    }
}

namespace {

// Starts the primal record. reportKktFailures prints a group only when its count is not negative,
// so a zero count also marks the group as one to report.
void zeroPrimalInfeasibilities(HgInfo& info) {
    info.num_primal_infeasibilities = 0;
    info.max_primal_infeasibility = 0;
    info.sum_primal_infeasibilities = 0;
    info.num_relative_primal_infeasibilities = 0;
    info.max_relative_primal_infeasibility = 0;
}

// Called only when the solution has duals; otherwise the dual fields keep what invalidateKkt gave
// them.
void zeroDualInfeasibilities(HgInfo& info) {
    info.num_dual_infeasibilities = 0;
    info.max_dual_infeasibility = 0;
    info.sum_dual_infeasibilities = 0;
    info.num_relative_dual_infeasibilities = 0;
    info.max_relative_dual_infeasibility = 0;
}

// Called only when residuals are requested, so that fields nobody measured are not mistaken for a
// perfect result.
void zeroPrimalResiduals(HgInfo& info) {
    info.num_primal_residual_errors = 0;
    info.max_primal_residual_error = 0;
    info.num_relative_primal_residual_errors = 0;
    info.max_relative_primal_residual_error = 0;
}

void zeroDualResiduals(HgInfo& info) {
    info.num_dual_residual_errors = 0;
    info.max_dual_residual_error = 0;
    info.num_relative_dual_residual_errors = 0;
    info.max_relative_dual_residual_error = 0;
}

// Counts a primal infeasibility p > 0 of v, absolute and relative to the
// bound norm or the variable's nearer bound when it sits at neither.
void recordPrimalInfeasibility(HgInfo& info, double tolerance, const Variable& v, double p, unsigned char at_status,
                               unsigned char mid_status, double bound_norm) {
    if (p > tolerance) info.num_primal_infeasibilities++;
    // The maximum and the sum also take in amounts within the tolerance: 5e-8 against 1e-7 raises
    // both but not the count.
    info.max_primal_infeasibility = std::max(info.max_primal_infeasibility, p);
    info.sum_primal_infeasibilities += p;
    double scale = bound_norm;
    // A variable away from both bounds did not contribute to the bound norm, so its own bound is
    // brought in here. With a norm of 10, an upper bound of 1000 and a value of 1001, the relative
    // infeasibility is 1/1001 rather than 1/11.
    if (at_status == 0)
        scale = mid_status == 1 ? std::max(bound_norm, std::fabs(v.upper)) : std::max(bound_norm, std::fabs(v.lower));
    const double relative = p / (1 + scale);
    if (relative > tolerance) info.num_relative_primal_infeasibilities++;
    info.max_relative_primal_infeasibility = std::max(info.max_relative_primal_infeasibility, relative);
}

// Counts a dual infeasibility d > 0, absolute and relative to the cost norm
// or, for a column with a nonzero gradient entry g (null for a row) and a
// dual that is not small, to |g| when larger.
void recordDualInfeasibility(HgInfo& info, double tolerance, double d, const double* g, double dual, double cost_norm) {
    if (d > tolerance) info.num_dual_infeasibilities++;
    info.max_dual_infeasibility = std::max(info.max_dual_infeasibility, d);
    info.sum_dual_infeasibilities += d;
    double scale = cost_norm;
    // A column with a small dual already has its gradient entry in the cost norm, so only the
    // others need it here. With a cost norm of 1, g = -49 and an infeasibility of 0.5, the
    // relative figure is 0.5/50 = 0.01.
    if (g != nullptr && *g != 0 && dual * dual >= tolerance) scale = std::max(cost_norm, std::fabs(*g));
    const double relative = d / (1 + scale);
    if (relative > tolerance) info.num_relative_dual_infeasibilities++;
    info.max_relative_dual_infeasibility = std::max(info.max_relative_dual_infeasibility, relative);
}

// Counts a residual, absolute and relative to the norm.
void recordResidual(double residual, double norm, double tolerance, int& num, double& max, int& num_relative,
                    double& max_relative) {
    // A residual of 1e-6 with a norm of 99 is 1e-8 relative, so under a tolerance of 1e-7 it
    // counts as an absolute error but not as a relative one.
    const double relative = residual / (1 + norm);
    if (residual > tolerance) num++;
    max = std::max(max, residual);
    if (relative > tolerance) num_relative++;
    max_relative = std::max(max_relative, relative);
}

// After the last column: takes the columns' maxima out of the record, so
// that the rows' maxima gather from zero.
KktMaxima takeColumnMaxima(HgInfo& info, bool have_duals) {
    // Only the maxima are taken out; counts and sums run on over columns and rows together.
    KktMaxima col{info.max_primal_infeasibility, info.max_relative_primal_infeasibility, 0, 0};
    info.max_primal_infeasibility = 0;
    info.max_relative_primal_infeasibility = 0;
    // Without duals the dual maxima are left alone, since a zero written here would look like a
    // measurement.
    if (have_duals) {
        col.dual = info.max_dual_infeasibility;
        col.relative_dual = info.max_relative_dual_infeasibility;
        info.max_dual_infeasibility = 0;
        info.max_relative_dual_infeasibility = 0;
    }
    return col;
}

}  // namespace

// Fills the KKT part of info for an LP or QP. The gradient needs one entry per column, and
// info.objective_function_value must hold the primal objective beforehand, because the gap is
// computed from it. The absolute counts alone decide the two solution statuses at the end.
void getKktFailures(const HgOptions& options, bool is_qp, const HgLp& lp, const std::vector<double>& gradient,
                    const HgSolution& solution, HgInfo& info, bool get_residuals) {
    const HgKktTolerances tol = kktTolerances(options);
    // Both statuses are set before the early return, so a solution without values leaves them at
    // none.
    info.primal_solution_status = kSolutionStatusNone;
    info.dual_solution_status = kSolutionStatusNone;
    info.invalidateKkt();
    const bool have_values = solution.value_valid;
    const bool have_duals = solution.dual_valid;
    if (!have_values) {
        if (have_duals) {
            zeroDualInfeasibilities(info);
            if (get_residuals) zeroDualResiduals(info);
        }
        return;
    }
    zeroPrimalInfeasibilities(info);
    if (have_duals) zeroDualInfeasibilities(info);
    std::vector<double> primal_activities;
    std::vector<double> dual_activities;
    if (get_residuals) {
        zeroPrimalResiduals(info);
        // Row activities are recomputed from the column values, so that the loop can compare them
        // with the stored row values.
        lp.a_matrix_.productQuad(primal_activities, solution.col_value);
        if (have_duals) {
            zeroDualResiduals(info);
            // This is A'y only; kktNorms subtracts the gradient and the loop then adds the column
            // dual.
            lp.a_matrix_.productTransposeQuad(dual_activities, solution.row_dual);
        }
    }
    const int num_col = lp.num_col_;
    const int num_var = lp.num_col_ + lp.num_row_;
    const double s = sense(lp);
    const bool dual_residuals = get_residuals && have_duals;
    // Must come after the products, since it modifies dual_activities, and before the loop, since
    // every relative measure needs the finished norms.
    const KktNorms norms = kktNorms(tol, lp, gradient, solution, have_duals, dual_residuals, dual_activities);
    const double cost_norm = norms.cost;
    const double bound_norm = norms.bound;
    // Stays at zero for an LP without columns, where the loop never reaches the point that takes
    // the column maxima.
    KktMaxima col{0, 0, 0, 0};
    for (int k = 0; k < num_var; k++) {
        const Variable v = variableOf(lp, solution, k, have_duals);
        double p = 0;
        double d = 0;
        unsigned char at_status = 0;
        unsigned char mid_status = 0;
        // The scaled dual goes in here for the sign test, while the dual residual further down
        // uses the stored one.
        getVariableKktFailures(tol.primal_feasibility, tol.dual_feasibility, v.lower, v.upper, v.value, s * v.dual,
                               v.type, p, d, at_status, mid_status);
        if (!(isSemi(v.type) && std::fabs(v.value) < tol.primal_feasibility) && p > 0)
            recordPrimalInfeasibility(info, tol.primal_feasibility, v, p, at_status, mid_status, bound_norm);
        if (have_duals && d > 0) {
            // Rows have no gradient entry; null tells recordDualInfeasibility to scale by the cost
            // norm alone.
            const double* g = k < num_col ? &gradient[static_cast<std::size_t>(k)] : nullptr;
            recordDualInfeasibility(info, tol.dual_feasibility, d, g, s * v.dual, cost_norm);
        }
        // The primal residual of a row is the difference between its recomputed and its stored
        // activity.
        if (get_residuals && k >= num_col) {
            const auto i = static_cast<std::size_t>(k - num_col);
            recordResidual(std::fabs(primal_activities[i] - v.value), bound_norm, tol.primal_residual,
                           info.num_primal_residual_errors, info.max_primal_residual_error,
                           info.num_relative_primal_residual_errors, info.max_relative_primal_residual_error);
        }
        // The entry now holds A'y - g, so adding the column dual z tests g = A'y + z. For g = 3,
        // A'y = 1 and z = 2 it gives 1 - 3 + 2 = 0.
        if (dual_residuals && k < num_col)
            recordResidual(std::fabs(dual_activities[static_cast<std::size_t>(k)] + v.dual), cost_norm,
                           tol.dual_residual, info.num_dual_residual_errors, info.max_dual_residual_error,
                           info.num_relative_dual_residual_errors, info.max_relative_dual_residual_error);
        // Has to follow the records of the last column and precede those of the first row, or the
        // two sets of maxima would mix.
        if (k == num_col - 1) col = takeColumnMaxima(info, have_duals);
    }
    const KktMaxima row{info.max_primal_infeasibility, info.max_relative_primal_infeasibility,
                        have_duals ? info.max_dual_infeasibility : 0,
                        have_duals ? info.max_relative_dual_infeasibility : 0};
    // Joins the two parts again, so info reports the maximum over all variables.
    info.max_primal_infeasibility = std::max(col.primal, row.primal);
    info.max_relative_primal_infeasibility = std::max(col.relative_primal, row.relative_primal);
    if (have_duals) {
        info.max_dual_infeasibility = std::max(col.dual, row.dual);
        info.max_relative_dual_infeasibility = std::max(col.relative_dual, row.relative_dual);
        getComplementarityViolations(lp, solution, tol.optimality, info.num_complementarity_violations,
                                     info.max_complementarity_violation);
        // For an LP the gradient equals the cost vector and the quadratic term would vanish, so it
        // is skipped.
        const double* g = is_qp && !gradient.empty() ? gradient.data() : nullptr;
        const double dual_objective = dualObjective(g, lp, solution);
        const double f = info.objective_function_value;
        // The gap is relative to both objectives: 100 against 99 gives 1/200 = 0.005. The 1 in the
        // divisor keeps it defined when both are zero.
        info.primal_dual_objective_error =
            std::fabs(f - dual_objective) / (1 + std::fabs(f) + std::fabs(dual_objective));
    }
    if (options.log_dev_level > 0)
        reportKktData(options.log_options, info, {cost_norm, bound_norm}, col, row, is_qp, have_duals, get_residuals);
    // Only absolute infeasibilities count here; residuals and relative figures do not affect the
    // status. lpKktCheck may still revise both statuses.
    info.primal_solution_status =
        info.num_primal_infeasibilities == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible;
    if (have_duals)
        info.dual_solution_status =
            info.num_dual_infeasibilities == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible;
}

// Counts the variables whose dual times distance to the nearer bound exceeds the tolerance. Only
// the dual flag is tested here, so the column and row values must be filled as well.
void getComplementarityViolations(const HgLp& lp, const HgSolution& solution, double optimality_tolerance,
                                  int& num_violations, double& max_violation) {
    if (!solution.dual_valid) {
        // A count of -1 with an infinite maximum says that nothing was measured, as distinct from
        // a count of 0.
        num_violations = -1;
        max_violation = kInf;
        return;
    }
    num_violations = 0;
    max_violation = 0;
    for (int k = 0; k < lp.num_col_ + lp.num_row_; k++) {
        const double violation = complementarityViolation(variableOf(lp, solution, k, true));
        if (violation > optimality_tolerance) num_violations++;
        max_violation = std::max(max_violation, violation);
    }
}

// Checks the solution against the basis: a basic variable should have a zero dual and a nonbasic
// one should lie at a bound. Without a valid basis the counts are -1 and the other figures
// infinite.
void getPrimalDualBasisErrors(const HgOptions& options, const HgLp& lp, const HgSolution& solution,
                              const HgBasis& basis, HgPrimalDualErrors& errors) {
    const double tp = options.primal_feasibility_tolerance;
    if (basis.valid) {
        errors.basic_dual_count = 0;
        errors.basic_dual_max = 0;
        errors.basic_dual_sum = 0;
        errors.off_bound_count = 0;
        errors.off_bound_max = 0;
        errors.off_bound_sum = 0;
    } else {
        errors.basic_dual_count = -1;
        errors.basic_dual_max = kInf;
        errors.basic_dual_sum = kInf;
        errors.off_bound_count = -1;
        errors.off_bound_max = kInf;
        errors.off_bound_sum = kInf;
    }
    if (!solution.value_valid || !basis.valid) return;
    const double s = sense(lp);
    const bool have_duals = solution.dual_valid;
    for (int k = 0; k < lp.num_col_ + lp.num_row_; k++) {
        const Variable v = variableOf(lp, solution, k, have_duals);
        const bool is_col = k < lp.num_col_;
        const HgBasisStatus status = is_col ? basis.col_status[static_cast<std::size_t>(k)]
                                            : basis.row_status[static_cast<std::size_t>(k - lp.num_col_)];
        // Distance to the nearer bound, whichever one the status names: a variable marked as lower
        // but sitting exactly at its upper bound gives 0.
        const double off = std::min(std::fabs(v.upper - v.value), std::fabs(v.lower - v.value));
        if (status == HgBasisStatus::kBasic) {
            const double magnitude = std::fabs(s * v.dual);
            // No tolerance applies, so even a tiny nonzero dual is counted; the maximum and sum
            // show how serious it is.
            if (magnitude != 0) {
                errors.basic_dual_count++;
                errors.basic_dual_max = std::max(errors.basic_dual_max, magnitude);
                errors.basic_dual_sum += magnitude;
            }
            // A basic variable may lie anywhere between its bounds, so it must not reach the
            // off-bound figures.
            continue;
        }
        if (status == HgBasisStatus::kLower || status == HgBasisStatus::kUpper) {
            const double bound = status == HgBasisStatus::kLower ? v.lower : v.upper;
            if (std::fabs(bound) / tp < 1e-16 && (v.value < bound - tp || v.value > bound + tp))
                hgLogUser(options.log_options, HgLogType::kError,
                          "getPrimalDualBasisErrors: %s %d status-value error: [%23.18g; %23.18g; %23.18g] has "
                          "residual %g",
                          is_col ? "Column" : "Row   ", is_col ? k : k - lp.num_col_, v.lower, v.value, v.upper, off);
        }
        if (off > 0) errors.off_bound_count++;
        errors.off_bound_max = std::max(errors.off_bound_max, off);
        errors.off_bound_sum += off;
    }
}

// Keeps only the worst absolute and relative error with its index, in the combined numbering: with
// 3 columns, index 4 means row 1. Errors that do not apply to the solution stay invalidated.
void getPrimalDualGlpsolErrors(const HgOptions& options, const HgLp& lp, const std::vector<double>& /*gradient*/,
                               const HgSolution& solution, HgPrimalDualErrors& errors) {
    const double tp = options.primal_feasibility_tolerance;
    const bool have_values = solution.value_valid;
    const bool have_duals = solution.dual_valid;
    errors.glpsol_primal_infeasibility.invalidate();
    errors.glpsol_dual_infeasibility.invalidate();
    if (have_values) {
        errors.glpsol_primal_infeasibility.reset();
        // Dual errors need primal values too, since the value decides which sign of the dual is
        // wrong.
        if (have_duals) errors.glpsol_dual_infeasibility.reset();
    }
    errors.glpsol_primal_residual_count = have_values ? 0 : -1;
    if (have_values)
        errors.glpsol_primal_residual.reset();
    else
        errors.glpsol_primal_residual.invalidate();
    errors.glpsol_dual_residual_count = have_duals ? 0 : -1;
    if (have_duals)
        errors.glpsol_dual_residual.reset();
    else
        errors.glpsol_dual_residual.invalidate();
    if (have_values) {
        const double s = sense(lp);
        for (int k = 0; k < lp.num_col_ + lp.num_row_; k++) {
            const Variable v = variableOf(lp, solution, k, have_duals);
            const double p = primalInfeasibility(v, tp);
            double relative = 0;
            double d = 0;
            // Fixed, free and very narrow variables have no meaningful upper or lower half. They
            // are measured against the lower bound, and only a free one can have a dual error.
            if (v.lower >= v.upper || isFree(v) || (v.upper - v.lower) * (v.upper - v.lower) <= tp) {
                relative = v.lower == -kInf ? 0 : p / (1 + std::fabs(v.lower));
                d = isFree(v) ? std::fabs(s * v.dual) : 0;
            } else if (v.value >= (v.lower + v.upper) / 2) {
                // An upper bound of 9 and a value of 10 give 1/10 = 0.1. The bound's own size is
                // the scale here, not the norm over all variables that getKktFailures uses.
                relative = p / (1 + std::fabs(v.upper));
                d = std::max(0.0, s * v.dual);
            } else {
                relative = p / (1 + std::fabs(v.lower));
                d = std::max(0.0, -s * v.dual);
            }
            HgError& primal = errors.glpsol_primal_infeasibility;
            // The strict comparison keeps the first index when several variables share the largest
            // error.
            if (p > primal.absolute_value) {
                primal.absolute_value = p;
                primal.absolute_index = k;
            }
            if (relative > primal.relative_value) {
                primal.relative_value = relative;
                primal.relative_index = k;
            }
            HgError& dual = errors.glpsol_dual_infeasibility;
            if (have_duals && d > dual.absolute_value) {
                dual.absolute_value = d;
                dual.absolute_index = k;
            }
        }
    }
    // Dual errors have no scale of their own here, so the relative pair repeats the absolute one,
    // including the invalidated state.
    errors.glpsol_dual_infeasibility.relative_value = errors.glpsol_dual_infeasibility.absolute_value;
    errors.glpsol_dual_infeasibility.relative_index = errors.glpsol_dual_infeasibility.absolute_index;
}

// Runs all three measurements for an LP, whose gradient is the cost vector. The objective value in
// info must be set before the call, as for getKktFailures.
void getLpKktFailures(const HgOptions& options, const HgLp& lp, const HgSolution& solution, const HgBasis& basis,
                      HgInfo& info, HgPrimalDualErrors& errors, bool get_residuals) {
    getKktFailures(options, false, lp, lp.col_cost_, solution, info, get_residuals);
    getPrimalDualBasisErrors(options, lp, solution, basis, errors);
    getPrimalDualGlpsolErrors(options, lp, lp.col_cost_, solution, errors);
}

void getLpKktFailures(const HgOptions& options, const HgLp& lp, const HgSolution& solution, const HgBasis& basis,
                      HgInfo& info) {
    // This form drops the basis and worst-error figures and skips the residuals; the caller gets
    // info alone.
    HgPrimalDualErrors errors;
    getLpKktFailures(options, lp, solution, basis, info, errors, false);
}

// Returns true if a measured condition fails. Without a failure it logs nothing unless developer
// logging is on. It works from figures already in info, so the measurements must have run before.
bool reportKktFailures(const HgLp& lp, const HgOptions& options, const HgInfo& info, const std::string& message) {
    const bool is_mip = lp.isMip();
    HgKktTolerances tol = kktTolerances(options);
    // For a MIP the integrality tolerance takes the place of primal feasibility, and the other
    // four come from their own options even if kkt_tolerance is set.
    if (is_mip)
        tol = {options.mip_feasibility_tolerance, options.dual_feasibility_tolerance, options.primal_residual_tolerance,
               options.dual_residual_tolerance, options.optimality_tolerance};
    // Negative counts pass this test, so quantities that were not measured do not count as
    // failures.
    bool failure = info.num_primal_infeasibilities > 0 || info.num_dual_infeasibilities > 0 ||
                   info.num_primal_residual_errors > 0 || info.num_dual_residual_errors > 0;
    // A MIP is judged by its integrality violation instead of the duality gap. A violation equal
    // to the tolerance already fails, while a gap has to exceed its tolerance.
    if (is_mip)
        failure = failure || info.max_integrality_violation >= options.mip_feasibility_tolerance;
    else
        failure = failure || info.primal_dual_objective_error > tol.optimality;
    if (!failure && options.log_dev_level < 1) return false;
    const HgLogOptions& log = options.log_options;
    const bool have_message = !message.empty();
    hgLogUser(log, failure ? HgLogType::kWarning : HgLogType::kInfo, "Solution optimality conditions%s%s\n",
              have_message ? ": " : "", have_message ? message.c_str() : "");
    if (is_mip && info.max_integrality_violation >= 0)
        hgLogUser(log, HgLogType::kInfo,
                  "    max      %8.3g                                  integrality violations     (tolerance = "
                  "%4.0e)\n",
                  info.max_integrality_violation, options.mip_feasibility_tolerance);
    if (info.num_primal_infeasibilities >= 0)
        hgLogUser(log, HgLogType::kInfo,
                  "{num = %6d; max = %8.3g}       (relative num = %6d; max = %8.3g) Primal infeasibilities     "
                  "(tolerance = %4.0e)",
                  info.num_primal_infeasibilities, info.max_primal_infeasibility,
                  info.num_relative_primal_infeasibilities, info.max_relative_primal_infeasibility,
                  tol.primal_feasibility);
    if (info.num_dual_infeasibilities >= 0)
        hgLogUser(log, HgLogType::kInfo,
                  "{num = %6d; max = %8.3g}       (relative num = %6d; max = %8.3g) Dual infeasibilities       "
                  "(tolerance = %4.0e)",
                  info.num_dual_infeasibilities, info.max_dual_infeasibility, info.num_relative_dual_infeasibilities,
                  info.max_relative_dual_infeasibility, tol.dual_feasibility);
    if (info.num_primal_residual_errors >= 0)
        hgLogUser(log, HgLogType::kInfo,
                  "{num = %6d; max = %8.3g}       (relative num = %6d; max = %8.3g) Primal residual errors     "
                  "(tolerance = %4.0e)",
                  info.num_primal_residual_errors, info.max_primal_residual_error,
                  info.num_relative_primal_residual_errors, info.max_relative_primal_residual_error,
                  tol.primal_residual);
    if (info.num_dual_residual_errors >= 0)
        hgLogUser(log, HgLogType::kInfo,
                  "{num = %6d; max = %8.3g}       (relative num = %6d; max = %8.3g) Dual residual errors       "
                  "(tolerance = %4.0e)",
                  info.num_dual_residual_errors, info.max_dual_residual_error, info.num_relative_dual_residual_errors,
                  info.max_relative_dual_residual_error, tol.dual_residual);
    // An infinite or undefined gap is left out of the printed report, although an infinite one
    // still counts as a failure for an LP.
    if (std::isfinite(info.primal_dual_objective_error))
        hgLogUser(log, HgLogType::kInfo,
                  "                                         %1d / %8.3g  Prim-Dual object deviation  (tolerance = "
                  "%4.0e)\n",
                  info.primal_dual_objective_error > tol.optimality ? 1 : 0, info.primal_dual_objective_error,
                  tol.optimality);
    return failure;
}

// Measures an LP solution, logs what contradicts a claim of optimality and corrects model_status.
// With a valid basis the absolute infeasibilities decide; without one the relative infeasibilities
// and residuals do. A solution without values leaves both status and info untouched.
void lpKktCheck(HgModelStatus& model_status, HgInfo& info, const HgLp& lp, const HgSolution& solution,
                const HgBasis& basis, const HgOptions& options, const std::string& message) {
    if (!solution.value_valid) return;
    const HgKktTolerances tol = kktTolerances(options);
    // Has to precede getKktFailures, which reads this value for the duality gap.
    info.objective_function_value = lp.objectiveValue(solution.col_value);
    // Residuals are requested only without a valid basis, and the later code reads them only in
    // that case.
    getKktFailures(options, false, lp, lp.col_cost_, solution, info, !basis.valid);
    HgPrimalDualErrors errors;
    getPrimalDualBasisErrors(options, lp, solution, basis, errors);
    getPrimalDualGlpsolErrors(options, lp, lp.col_cost_, solution, errors);
    if (model_status == HgModelStatus::kOptimal) reportKktFailures(lp, options, info, message);
    // A primal feasible point rules out infeasibility, which leaves unbounded. Without a basis the
    // row activities must also agree with the columns; with one, residuals were not measured and
    // so are not asked for.
    if (model_status == HgModelStatus::kUnboundedOrInfeasible && info.num_primal_infeasibilities == 0 &&
        (basis.valid || info.num_primal_residual_errors == 0))
        model_status = HgModelStatus::kUnbounded;

    const HgLogOptions& log = options.log_options;
    // Taken before the status is revised at the end, so the warnings depend on what the solver
    // claimed.
    const bool report = model_status == HgModelStatus::kOptimal;
    bool header_written = false;
    // Logs only for a claimed optimum, and writes the header once, before the first warning. The
    // violation figures are worked out either way, because the status decision needs them.
    auto warn = [&](auto... args) {
        if (!report) return;
        if (!header_written) {
            hgLogUser(log, HgLogType::kWarning, "LP solver claims optimality, but with\n");
            header_written = true;
        }
        hgLogUser(log, HgLogType::kWarning, args...);
    };
    // These three are multiples of the tolerance: an infeasibility of 3e-6 with a tolerance of
    // 1e-7 gives 30.
    double primal_violation = 0;
    double dual_violation = 0;
    double objective_violation = 0;
    if (basis.valid) {
        if (info.num_primal_infeasibilities > 0) {
            primal_violation = std::max(0.0, info.max_primal_infeasibility / tol.primal_feasibility);
            warn("{num = %6d; max = %8.3g; sum = %8.3g} Primal infeasibilities      (tolerance = %4.0e)",
                 info.num_primal_infeasibilities, info.max_primal_infeasibility, info.sum_primal_infeasibilities,
                 tol.primal_feasibility);
        }
        if (info.num_dual_infeasibilities > 0) {
            dual_violation = std::max(0.0, info.max_dual_infeasibility / tol.dual_feasibility);
            warn("{num = %6d; max = %8.3g; sum = %8.3g} Dual infeasibilities        (tolerance = %4.0e)\n",
                 info.num_dual_infeasibilities, info.max_dual_infeasibility, info.sum_dual_infeasibilities,
                 tol.dual_feasibility);
        }
        bool complementarity_failure = info.num_complementarity_violations != 0;
        double dual_objective = 0;
        if (info.primal_dual_objective_error > tol.optimality) {
            computeDualObjectiveValue(nullptr, lp, solution, dual_objective);
            const double f = info.objective_function_value;
            // When either objective is close to zero the gap alone raises no complementarity
            // warning. With a tolerance of 1e-7, close means a size of up to about 3.2e-4.
            if (f * f > tol.optimality && dual_objective * dual_objective > tol.optimality)
                complementarity_failure = true;
        }
        if (complementarity_failure)
            warn(
                "Optimal basic solution has %d complementarity violations and %g primal dual objective error from "
                "primal (dual) objective = %g (%g)\n",
                info.num_complementarity_violations, info.primal_dual_objective_error, info.objective_function_value,
                dual_objective);
        if (info.num_primal_infeasibilities == 0) info.primal_solution_status = kSolutionStatusFeasible;
        if (info.num_dual_infeasibilities == 0) info.dual_solution_status = kSolutionStatusFeasible;
        if (primal_violation > kLargeViolationFactor) info.primal_solution_status = kSolutionStatusInfeasible;
        if (dual_violation > kLargeViolationFactor) info.dual_solution_status = kSolutionStatusInfeasible;
        // Taken even when the gap is within its tolerance; the result is then at most 1 and cannot
        // affect the status.
        objective_violation = info.primal_dual_objective_error / tol.optimality;
    } else {
        primal_violation = std::max(0.0, info.max_relative_primal_infeasibility / tol.primal_feasibility);
        if (info.num_relative_primal_infeasibilities > 0)
            warn("{num = %6d; max = %8.3g}       relative primal infeasibilities (tolerance = %4.0e)",
                 info.num_relative_primal_infeasibilities, info.max_relative_primal_infeasibility,
                 tol.primal_feasibility);
        dual_violation = std::max(0.0, info.max_relative_dual_infeasibility / tol.dual_feasibility);
        if (info.num_relative_dual_infeasibilities > 0)
            warn("{num = %6d; max = %8.3g}         relative dual infeasibilities (tolerance = %4.0e)",
                 info.num_relative_dual_infeasibilities, info.max_relative_dual_infeasibility, tol.dual_feasibility);
        // The worse of infeasibility and residual stands for the primal side, so a large residual
        // alone can withdraw optimality. The dual side is treated the same way.
        primal_violation = std::max(primal_violation, info.max_relative_primal_residual_error / tol.primal_residual);
        if (info.num_relative_primal_residual_errors > 0)
            warn("{num = %6d; max = %8.3g}       relative primal residual errors (tolerance = %4.0e)",
                 info.num_relative_primal_residual_errors, info.max_relative_primal_residual_error,
                 tol.primal_residual);
        dual_violation = std::max(dual_violation, info.max_relative_dual_residual_error / tol.dual_residual);
        if (info.num_relative_dual_residual_errors > 0)
            warn("{num = %6d; max = %8.3g}       relative   dual residual errors (tolerance = %4.0e)",
                 info.num_relative_dual_residual_errors, info.max_relative_dual_residual_error, tol.dual_residual);
        if (info.primal_dual_objective_error > tol.optimality) {
            objective_violation = info.primal_dual_objective_error / tol.optimality;
            warn("                 %8.3g relative Prim-Dual object deviation (tolerance = %4.0e)\n",
                 info.primal_dual_objective_error, tol.optimality);
        }
        // More lenient than getKktFailures, whose statuses it replaces: violations of up to 100
        // tolerances still count as feasible here.
        info.primal_solution_status =
            primal_violation <= kLargeViolationFactor ? kSolutionStatusFeasible : kSolutionStatusInfeasible;
        info.dual_solution_status =
            dual_violation <= kLargeViolationFactor ? kSolutionStatusFeasible : kSolutionStatusInfeasible;
    }
    const double max_violation = std::max({objective_violation, primal_violation, dual_violation});
    if (model_status == HgModelStatus::kOptimal) {
        // With a tolerance of 1e-7, a violation of 2e-5 is 200 tolerances and turns "Optimal" into
        // "Unknown", while 3e-6 is 30 and only adds an informational line.
        if (max_violation > kLargeViolationFactor) {
            model_status = HgModelStatus::kUnknown;
            hgLogUser(log, HgLogType::kWarning,
                      "Model status changed from \"Optimal\" to \"Unknown\" since relative violation of tolerances is "
                      "%8.3g\n",
                      max_violation);
        } else if (max_violation > 1) {
            hgLogUser(log, HgLogType::kInfo,
                      "Model status is \"Optimal\" since relative violation of tolerances is no more than %8.3g\n",
                      max_violation);
        }
    } else if (model_status == HgModelStatus::kUnknown && max_violation <= kLargeViolationFactor) {
        // The same limit works in the other direction, so a solver that stopped undecided is
        // credited with an optimum if its solution is good enough. Other statuses are left as they
        // are.
        model_status = HgModelStatus::kOptimal;
        hgLogUser(log, HgLogType::kWarning, "Model status changed from \"Unknown\" to \"Optimal\"\n");
    }
}

void lpNoBasisKktCheck(HgModelStatus& model_status, HgInfo& info, const HgLp& lp, const HgSolution& solution,
                       const HgOptions& options, const std::string& message) {
    HgBasis basis;
    // An invalid basis makes lpKktCheck compute residuals and judge by the relative measures.
    basis.invalidate();
    lpKktCheck(model_status, info, lp, solution, basis, options, message);
}

// Does not check value_valid, so the caller must make sure that col_value is filled.
double computeObjectiveValue(const HgLp& lp, const HgSolution& solution) {
    return lp.objectiveValue(solution.col_value);
}

// Returns false with an objective of 0 when there are no duals, so the result must be checked
// before the value is used. Pass a null gradient for an LP; the primal values are needed too,
// since they pick the active bounds.
bool computeDualObjectiveValue(const double* gradient, const HgLp& lp, const HgSolution& solution,
                               double& dual_objective) {
    dual_objective = 0;
    if (!solution.dual_valid) return false;
    dual_objective = dualObjective(gradient, lp, solution);
    return true;
}

}  // namespace linh
