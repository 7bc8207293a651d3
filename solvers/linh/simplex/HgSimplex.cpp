/*
 * Helper routines around the simplex solver: they measure a scaled solution's infeasibilities in
 * unscaled terms, extend a basis when columns or rows are added, check a basis's dimensions, scale
 * costs, and log failed dual ratio tests. Variables share one numbering throughout, columns first
 * and then one logical per row, so row i is variable num_col + i. The append routines take the old
 * dimensions from the LP and so must run before its counts are raised. The infeasibility counts
 * feed the solution statuses, and the factor produced by cost scaling has to be kept for the
 * unscaling.
 */
#include "solvers/linh/simplex/HgSimplex.h"

#include <cmath>
#include <cstdio>

#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {

// A negative count means the infeasibilities are not known and gives no status; 0 is feasible and
// any positive count infeasible.
int solutionStatusOf(int num_infeasibilities) {
    if (num_infeasibilities < 0) return kSolutionStatusNone;
    return num_infeasibilities == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible;
}

// Costs whose largest magnitude lies within these limits are left alone.
constexpr double kMinUnscaledMaxCost = 1.0 / 16;
constexpr double kMaxUnscaledMaxCost = 16;

}  // namespace

// Works from the counts alone, so both must be up to date before the call; the maxima and sums are
// not consulted.
void setSolutionStatus(HgInfo& solver_info) {
    solver_info.primal_solution_status = solutionStatusOf(solver_info.num_primal_infeasibilities);
    solver_info.dual_solution_status = solutionStatusOf(solver_info.num_dual_infeasibilities);
}

// Walks the scaled simplex solution and converts each value before comparing it with the
// tolerances, because a point within tolerance in scaled space may be outside it in the original
// one. Nonbasic variables are tested for dual and basic ones for primal infeasibility. The results
// overwrite the six infeasibility fields and then both solution statuses.
void getUnscaledInfeasibilities(const HgOptions& options, const HgScale& scale, const SimplexBasis& basis,
                                const HgSimplexInfo& info, HgInfo& solver_info) {
    const double primal_tolerance = options.primal_feasibility_tolerance;
    const double dual_tolerance = options.dual_feasibility_tolerance;
    const int num_col = scale.num_col;
    const int num_row = scale.num_row;
    int num_primal = 0;
    double max_primal = 0;
    double sum_primal = 0;
    int num_dual = 0;
    double max_dual = 0;
    double sum_dual = 0;
    for (int j = 0; j < num_col + num_row; ++j) {
        const auto v = static_cast<std::size_t>(j);
        if (basis.nonbasicFlag_[v] == 0) continue;
        const double lower = info.workLower_[v];
        const double upper = info.workUpper_[v];
        // A fixed variable accepts a dual of either sign, so it can't be dual infeasible.
        if (lower == upper) continue;
        // Duals scale inversely to primal values and also carry the cost factor. With a column
        // scale of 4 and a cost scale of 2, a scaled dual of 0.5 becomes 2 / 4 * 0.5 = 0.25. Rows
        // use the reciprocal rule, hence the multiplication.
        const double factor =
            j < num_col ? scale.cost / scale.col[v] : scale.row[static_cast<std::size_t>(j - num_col)] * scale.cost;
        const double dual = factor * info.workDual_[v];
        const bool free = hg_isInfinity(-lower) && hg_isInfinity(upper);
        // A free variable needs a zero dual, so its whole magnitude counts. Otherwise the sign
        // follows the allowed move: with move 1 (up from the lower bound) a dual of -0.3 gives an
        // infeasibility of 0.3, while 0.3 gives -0.3 and is ignored.
        const double infeasibility = free ? std::fabs(dual) : -basis.nonbasicMove_[v] * dual;
        if (infeasibility > 0) {
            // Only the count applies the tolerance. Smaller violations still enter the maximum and
            // the sum, so these can be positive while the count, and with it the status, says
            // feasible.
            if (infeasibility >= dual_tolerance) ++num_dual;
            max_dual = std::max(max_dual, infeasibility);
            sum_dual += infeasibility;
        }
    }
    for (int i = 0; i < num_row; ++i) {
        const auto r = static_cast<std::size_t>(i);
        const int j = basis.basicIndex_[r];
        // The inverse of the dual factor without the cost part, since scaling the costs leaves
        // primal values alone. Bounds and value take the same positive factor, and infinite bounds
        // stay infinite.
        const double factor =
            j < num_col ? scale.col[static_cast<std::size_t>(j)] : 1 / scale.row[static_cast<std::size_t>(j - num_col)];
        const double lower = factor * info.baseLower_[r];
        const double value = factor * info.baseValue_[r];
        const double upper = factor * info.baseUpper_[r];
        double infeasibility = 0;
        // The tolerance decides whether a violation exists, but its size is measured from the
        // bound itself. Unlike the dual loop, violations within the tolerance therefore add
        // nothing to the maximum or the sum.
        if (lower - primal_tolerance > value)
            infeasibility = lower - value;
        else if (value > upper + primal_tolerance)
            infeasibility = value - upper;
        if (infeasibility > 0) {
            ++num_primal;
            max_primal = std::max(max_primal, infeasibility);
            sum_primal += infeasibility;
        }
    }
    solver_info.num_primal_infeasibilities = num_primal;
    solver_info.max_primal_infeasibility = max_primal;
    solver_info.sum_primal_infeasibilities = sum_primal;
    solver_info.num_dual_infeasibilities = num_dual;
    solver_info.max_dual_infeasibility = max_dual;
    solver_info.sum_dual_infeasibilities = sum_dual;
    setSolutionStatus(solver_info);
}

// The new columns' bounds must already be in the LP while num_col_ still holds the old count, as
// the loop reads bounds from index num_col_ on. An invalid basis only causes a message; the
// statuses are set all the same. A column with two finite bounds is placed at its lower one.
void appendNonbasicColsToBasis(HgLp& lp, HgBasis& basis, int num_new_col) {
    if (num_new_col == 0) return;
    if (!basis.valid) std::printf("\n!!Appending columns to invalid basis!!\n");
    const int num_col = lp.num_col_;
    basis.col_status.resize(static_cast<std::size_t>(num_col + num_new_col));
    for (int j = num_col; j < num_col + num_new_col; ++j) {
        const auto c = static_cast<std::size_t>(j);
        const bool lower_infinite = hg_isInfinity(-lp.col_lower_[c]);
        const bool upper_infinite = hg_isInfinity(lp.col_upper_[c]);
        if (lower_infinite && upper_infinite)
            basis.col_status[c] = HgBasisStatus::kZero;
        else if (lower_infinite)
            basis.col_status[c] = HgBasisStatus::kUpper;
        else
            basis.col_status[c] = HgBasisStatus::kLower;
    }
}

// Same precondition as the overload above: bounds appended, num_col_ not yet raised. New columns
// are inserted between the old columns and the logicals, so every logical's index grows by
// num_new_col, both in basicIndex_ and in the flag and move arrays. The set of basic variables is
// unchanged.
void appendNonbasicColsToBasis(HgLp& lp, SimplexBasis& basis, int num_new_col) {
    if (num_new_col == 0) return;
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    const int new_num_col = num_col + num_new_col;
    const auto new_num_tot = static_cast<std::size_t>(new_num_col + num_row);
    basis.nonbasicFlag_.resize(new_num_tot);
    basis.nonbasicMove_.resize(new_num_tot);
    for (int& variable : basis.basicIndex_)
        if (variable >= num_col) variable += num_new_col;
    // The logicals move up behind the new columns, last row first so that
    // no entry is overwritten before it has moved.
    for (int i = num_row - 1; i >= 0; --i) {
        const auto from = static_cast<std::size_t>(num_col + i);
        const auto to = static_cast<std::size_t>(new_num_col + i);
        basis.nonbasicFlag_[to] = basis.nonbasicFlag_[from];
        basis.nonbasicMove_[to] = basis.nonbasicMove_[from];
    }
    for (int j = num_col; j < new_num_col; ++j) {
        const auto c = static_cast<std::size_t>(j);
        const double lower = lp.col_lower_[c];
        const double upper = lp.col_upper_[c];
        // Fixed and free columns get no move. With two finite bounds the one smaller in magnitude
        // is chosen: [-1, 5] gives 1 (at lower), [-5, 1] gives -1 (at upper), and a tie such as
        // [-2, 2] also goes to the upper bound.
        int8_t move;
        if (lower == upper)
            move = 0;
        else if (hg_isInfinity(-lower))
            move = hg_isInfinity(upper) ? 0 : -1;
        else
            move = hg_isInfinity(upper) || std::fabs(upper) > std::fabs(lower) ? 1 : -1;
        basis.nonbasicFlag_[c] = 1;
        basis.nonbasicMove_[c] = move;
    }
}

// Only the entries added by the resize become basic; existing row statuses keep their values. This
// relies on num_row_ still being the old count.
void appendBasicRowsToBasis(HgLp& lp, HgBasis& basis, int num_new_row) {
    if (num_new_row == 0) return;
    basis.row_status.resize(static_cast<std::size_t>(lp.num_row_ + num_new_row), HgBasisStatus::kBasic);
}

// New logicals go at the very end of the numbering, so nothing existing has to shift. Making each
// one basic in its own row keeps the number of basic variables equal to the number of rows.
void appendBasicRowsToBasis(HgLp& lp, SimplexBasis& basis, int num_new_row) {
    if (num_new_row == 0) return;
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    const auto new_num_tot = static_cast<std::size_t>(num_col + num_row + num_new_row);
    basis.nonbasicFlag_.resize(new_num_tot);
    basis.nonbasicMove_.resize(new_num_tot);
    basis.basicIndex_.resize(static_cast<std::size_t>(num_row + num_new_row));
    for (int i = num_row; i < num_row + num_new_row; ++i) {
        const auto v = static_cast<std::size_t>(num_col + i);
        basis.nonbasicFlag_[v] = 0;
        basis.nonbasicMove_[v] = 0;
        basis.basicIndex_[static_cast<std::size_t>(i)] = num_col + i;
    }
}

// Compares lengths only; whether the flags and basicIndex_ agree is not examined.
bool isBasisRightSize(const HgLp& lp, const SimplexBasis& basis) {
    const auto num_tot = static_cast<std::size_t>(lp.num_col_ + lp.num_row_);
    return basis.nonbasicFlag_.size() == num_tot && basis.nonbasicMove_.size() == num_tot &&
           basis.basicIndex_.size() == static_cast<std::size_t>(lp.num_row_);
}

// Checks the size before counting, then requires exactly one basic variable per row. It does not
// compare the flags with basicIndex_, and below debug level 1 it does nothing.
HgDebugStatus debugNonbasicFlagConsistent(const HgOptions& options, const HgLp& lp, const SimplexBasis& basis) {
    if (options.debug_level < 1) return HgDebugStatus::kNotChecked;
    const int num_tot = lp.num_col_ + lp.num_row_;
    if (basis.nonbasicFlag_.size() != static_cast<std::size_t>(num_tot)) {
        hgLogDev(options.log_options, HgLogType::kError, "nonbasicFlag size error\n");
        return HgDebugStatus::kLogicalError;
    }
    int num_basic = 0;
    for (const int8_t flag : basis.nonbasicFlag_)
        if (flag == 0) ++num_basic;
    if (num_basic != lp.num_row_) {
        hgLogDev(options.log_options, HgLogType::kError, "nonbasicFlag has %d, not %d basic variables\n", num_basic,
                 lp.num_row_);
        return HgDebugStatus::kLogicalError;
    }
    return HgDebugStatus::kOk;
}

// Divides the costs by a power of two near their largest magnitude, which changes only exponents
// and so adds no rounding in the normal range. cost_scale is always set, to 1 when nothing is
// done, so the caller can pass it on to the unscaling unconditionally.
void scaleSimplexCost(const HgOptions& options, HgLp& lp, double& cost_scale) {
    double max_cost = 0;
    for (const double cost : lp.col_cost_)
        if (cost != 0) max_cost = std::max(max_cost, std::fabs(cost));
    cost_scale = 1;
    if (max_cost <= 0 || (max_cost >= kMinUnscaledMaxCost && max_cost <= kMaxUnscaledMaxCost)) return;
    // Rounds log2 to the nearest integer, then caps the result. A maximum of 100 has log2 of about
    // 6.64, giving 128 and a scaled maximum of about 0.78; with an allowed factor of 5 the cap is
    // 32 and the maximum becomes 3.125. A maximum of 0.01 gives 1/128, which scales the costs up.
    cost_scale = std::min(std::ldexp(1.0, options.allowed_cost_scale_factor),
                          std::ldexp(1.0, static_cast<int>(std::floor(std::log2(max_cost) + 0.5))));
    if (cost_scale == 1) return;
    for (double& cost : lp.col_cost_) cost /= cost_scale;
    hgLogUser(options.log_options, HgLogType::kInfo, "LP cost vector scaled down by %g: max cost is %g\n", cost_scale,
              max_cost / cost_scale);
}

// Must be given the factor scaleSimplexCost returned for these same costs, and be applied once.
void unscaleSimplexCost(HgLp& lp, double cost_scale) {
    for (double& cost : lp.col_cost_) cost *= cost_scale;
}

namespace {

bool chuzcReportWanted(const HgOptions& options, bool force) { return options.debug_level >= 2 || force; }

// Only the first work_count entries of work_data are current candidates as far as the norm is
// concerned; the vector may be longer. work_dual must hold at least num_var values.
void reportChuzcNorms(const HgOptions& options, int work_count, const std::vector<std::pair<int, double>>& work_data,
                      int num_var, const double* work_dual) {
    double work_data_norm = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(work_count); ++k)
        work_data_norm += work_data[k].second * work_data[k].second;
    double work_dual_norm = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(num_var); ++j) work_dual_norm += work_dual[j] * work_dual[j];
    hgLogDev(options.log_options, HgLogType::kInfo, "DualChuzC:     workDataNorm = %g; workDualNorm = %g\n",
             std::sqrt(work_data_norm), std::sqrt(work_dual_norm));
}

}  // namespace

// Like the two reports after it, this only logs: kOk means that the report was written, not that
// the ratio test succeeded, and kNotChecked that neither the debug level nor force asked for it.
HgDebugStatus debugDualChuzcFailHeap(const HgOptions& options, int work_count,
                                     const std::vector<std::pair<int, double>>& work_data, int num_var,
                                     const double* work_dual, double select_theta, bool force) {
    if (!chuzcReportWanted(options, force)) return HgDebugStatus::kNotChecked;
    hgLogDev(options.log_options, HgLogType::kInfo, "DualChuzC:     No entries in heap so return error\n");
    hgLogDev(options.log_options, HgLogType::kInfo, "DualChuzC:     workCount = %d; selectTheta=%g\n", work_count,
             select_theta);
    reportChuzcNorms(options, work_count, work_data, num_var, work_dual);
    return HgDebugStatus::kOk;
}

HgDebugStatus debugDualChuzcFailQuad0(const HgOptions& options, int work_count,
                                      const std::vector<std::pair<int, double>>& work_data, int num_var,
                                      const double* work_dual, double select_theta, double remain_theta, bool force) {
    if (!chuzcReportWanted(options, force)) return HgDebugStatus::kNotChecked;
    hgLogDev(options.log_options, HgLogType::kInfo, "DualChuzC:     No change in loop 2 so return error\n");
    hgLogDev(options.log_options, HgLogType::kInfo, "DualChuzC:     workCount = %d; selectTheta=%g; remainTheta=%g\n",
             work_count, select_theta, remain_theta);
    reportChuzcNorms(options, work_count, work_data, num_var, work_dual);
    return HgDebugStatus::kOk;
}

HgDebugStatus debugDualChuzcFailQuad1(const HgOptions& options, int work_count,
                                      const std::vector<std::pair<int, double>>& work_data, int num_var,
                                      const double* work_dual, double select_theta, bool force) {
    if (!chuzcReportWanted(options, force)) return HgDebugStatus::kNotChecked;
    hgLogDev(options.log_options, HgLogType::kInfo,
             "DualChuzC:     No group identified in quad search so return error\n");
    hgLogDev(options.log_options, HgLogType::kInfo, "DualChuzC:     workCount = %d; selectTheta=%g\n", work_count,
             select_theta);
    reportChuzcNorms(options, work_count, work_data, num_var, work_dual);
    return HgDebugStatus::kOk;
}

}  // namespace linh
