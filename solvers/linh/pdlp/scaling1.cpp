/*
 * Rescales an LP in place by positive column and row factors and maps solutions back. Each method
 * computes its factors from the matrix as the previous one left it, then hands them to
 * accumulate(), which changes the LP and multiplies the factors into running products.
 * unscaleSolution() divides by those products. lp_ and params_ must be set, and initialize() run,
 * before scaleProblem().
 */
#include "solvers/linh/pdlp/scaling1.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace linh::duzero {

namespace {

std::size_t sz(int n) { return static_cast<std::size_t>(n); }
constexpr double kInf = std::numeric_limits<double>::infinity();

// Square root of s^(1/q) when s > 0, else 1.
double factorOfSum(double s, double q) { return s > 0.0 ? std::sqrt(std::pow(s, 1.0 / q)) : 1.0; }

}  // namespace

// Sets the products to one, sized for this LP. It must run before scaling because accumulate()
// loops over these sizes and multiplies into them. It does not set lp_.
void Scaling::initialize(const HgLp& lp) {
    col_scale_.assign(sz(lp.num_col_), 1.0);
    row_scale_.assign(sz(lp.num_row_), 1.0);
    is_scaled_ = false;
}

void Scaling::scaleProblem() {
    is_scaled_ = false;
    if (params_->use_ruiz_scaling) {
        hgLogDev(params_->log_options, HgLogType::kInfo, "Applying Ruiz scaling...\n");
        applyRuizScaling();
        is_scaled_ = true;
    }
    if (params_->use_pc_scaling) {
        hgLogDev(params_->log_options, HgLogType::kInfo, "Applying Pock-Chambolle scaling...\n");
        applyPockChambolleScaling();
        is_scaled_ = true;
    }
    if (params_->use_l2_scaling) {
        hgLogDev(params_->log_options, HgLogType::kInfo, "Applying L2 norm scaling...\n");
        applyL2Scaling();
        is_scaled_ = true;
    }
}

// Keeps the LP and the products in step: a factor applied to one but not the other would make
// unscaleSolution() return the wrong point.
void Scaling::accumulate(const std::vector<double>& col_scale, const std::vector<double>& row_scale) {
    applyScaling(col_scale, row_scale);
    for (std::size_t j = 0; j < col_scale_.size(); ++j) col_scale_[j] *= col_scale[j];
    for (std::size_t i = 0; i < row_scale_.size(); ++i) row_scale_[i] *= row_scale[i];
}

void Scaling::applyRuizScaling() {
    HgLp& lp = *lp_;
    const HgSparseMatrix& a = lp.a_matrix_;
    const double p = params_->ruiz_norm;
    const bool infinity_norm = p >= kInf;
    std::vector<double> d(sz(lp.num_col_));
    std::vector<double> e(sz(lp.num_row_));
    // Both factor sets come from the same matrix and are applied together at the end of the pass.
    // A lone entry 4 gives d = e = 2 and becomes 4 / (2 * 2) = 1, after which further passes leave
    // it alone.
    for (int pass = 0; pass < params_->ruiz_iterations; ++pass) {
        std::fill(d.begin(), d.end(), 0.0);
        std::fill(e.begin(), e.end(), 0.0);
        if (!infinity_norm)
            hgLogUser(params_->log_options, HgLogType::kError,
                      "Currently only support infinity norm for Ruiz scaling\n");
        for (std::size_t j = 0; j < d.size(); ++j) {
            const int start = a.start_[j];
            const double norm = computeNorm(a.value_.data() + start, a.start_[j + 1] - start, p);
            d[j] = std::sqrt(norm);
            // An empty or all-zero column has norm 0; factor 1 leaves it as it is and avoids
            // dividing its cost by zero.
            if (d[j] == 0.0) d[j] = 1.0;
        }
        // Row factors exist for the infinity norm only; another order leaves
        // the rows unscaled.
        if (infinity_norm) {
            // The matrix is stored by columns, so row maxima are gathered in one sweep over all
            // entries instead of row by row.
            for (std::size_t j = 0; j < d.size(); ++j)
                for (int k = a.start_[j]; k < a.start_[j + 1]; ++k) {
                    double& row_max = e[sz(a.index_[sz(k)])];
                    row_max = std::max(row_max, std::fabs(a.value_[sz(k)]));
                }
            for (double& factor : e) factor = factor == 0.0 ? 1.0 : std::sqrt(factor);
        } else {
            std::fill(e.begin(), e.end(), 1.0);
        }
        accumulate(d, e);
    }
}

void Scaling::applyPockChambolleScaling() {
    HgLp& lp = *lp_;
    const HgSparseMatrix& a = lp.a_matrix_;
    const double alpha = params_->pc_alpha;
    if (!(alpha >= 0.0 && alpha <= 2.0))
        hgLogUser(params_->log_options, HgLogType::kError, "PC alpha must be in [0, 2]\n");
    std::vector<double> col_sum(sz(lp.num_col_), 0.0);
    std::vector<double> row_sum(sz(lp.num_row_), 0.0);
    // Columns sum |a|^alpha and rows |a|^(2 - alpha), so alpha shifts weight between the two; at
    // alpha = 1 both use plain absolute sums.
    for (std::size_t j = 0; j < col_sum.size(); ++j)
        for (int k = a.start_[j]; k < a.start_[j + 1]; ++k) {
            const double m = std::fabs(a.value_[sz(k)]);
            col_sum[j] += std::pow(m, alpha);
            row_sum[sz(a.index_[sz(k)])] += std::pow(m, 2.0 - alpha);
        }
    // At alpha = 1 a column with entries 2 and 7 sums to 9 and gets the factor 3. A zero sum gives
    // 1.
    for (double& s : col_sum) s = factorOfSum(s, alpha);
    for (double& s : row_sum) s = factorOfSum(s, 2.0 - alpha);
    accumulate(col_sum, row_sum);
}

void Scaling::applyL2Scaling() {
    HgLp& lp = *lp_;
    const HgSparseMatrix& a = lp.a_matrix_;
    std::vector<double> col_sum(sz(lp.num_col_), 0.0);
    std::vector<double> row_sum(sz(lp.num_row_), 0.0);
    for (std::size_t j = 0; j < col_sum.size(); ++j)
        for (int k = a.start_[j]; k < a.start_[j + 1]; ++k) {
            const double v = a.value_[sz(k)];
            col_sum[j] += v * v;
            row_sum[sz(a.index_[sz(k)])] += v * v;
        }
    // The fourth root of the sum of squares is the square root of the 2-norm. A lone entry 16 sums
    // to 256 and gives 4 for both its column and its row, so it becomes 1.
    for (double& s : col_sum) s = s > 0.0 ? std::sqrt(std::sqrt(s)) : 1.0;
    for (double& s : row_sum) s = s > 0.0 ? std::sqrt(std::sqrt(s)) : 1.0;
    accumulate(col_sum, row_sum);
}

double Scaling::computeNorm(const double* values, std::int32_t count, double p) const {
    // A count of zero or less gives norm 0, which applyRuizScaling() turns into factor 1.
    const std::size_t n = count > 0 ? sz(count) : 0;
    if (p >= kInf) {
        double largest = 0.0;
        for (std::size_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(values[i]));
        return largest;
    }
    double sum = 0.0;
    if (p != 2.0) {
        for (std::size_t i = 0; i < n; ++i) sum += std::pow(std::fabs(values[i]), p);
        return std::pow(sum, 1.0 / p);
    }
    for (std::size_t i = 0; i < n; ++i) sum += values[i] * values[i];
    return std::sqrt(sum);
}

// Amounts to the substitution x' = d x. The cost term c / d * d x keeps its value, and each row's
// activity shrinks by e just as its bounds do, so the feasible set is unchanged. Factors must be
// positive, or bounds would swap sides or divide by zero.
void Scaling::applyScaling(const std::vector<double>& col_scale, const std::vector<double>& row_scale) {
    HgLp& lp = *lp_;
    for (std::size_t j = 0; j < sz(lp.num_col_); ++j) {
        const double d = col_scale[j];
        lp.col_cost_[j] /= d;
        // Infinite bounds are left untouched, so they remain exact markers for a missing bound.
        if (lp.col_lower_[j] != -kInf) lp.col_lower_[j] *= d;
        if (lp.col_upper_[j] != kInf) lp.col_upper_[j] *= d;
    }
    for (std::size_t i = 0; i < sz(lp.num_row_); ++i) {
        const double e = row_scale[i];
        if (lp.row_lower_[i] != -kInf) lp.row_lower_[i] /= e;
        if (lp.row_upper_[i] != kInf) lp.row_upper_[i] /= e;
    }
    HgSparseMatrix& a = lp.a_matrix_;
    for (std::size_t j = 0; j < sz(lp.num_col_); ++j)
        for (int k = a.start_[j]; k < a.start_[j + 1]; ++k)
            a.value_[sz(k)] /= row_scale[sz(a.index_[sz(k)])] * col_scale[j];
}

// Undoes x' = d x and y' = e y with the accumulated products. Both vectors are changed in place
// and must not be longer than the factor vectors; an unscaled problem returns them as they are.
void Scaling::unscaleSolution(std::vector<double>& x, std::vector<double>& y) const {
    if (!is_scaled_) return;
    for (std::size_t j = 0; j < x.size(); ++j) x[j] /= col_scale_[j];
    for (std::size_t i = 0; i < y.size(); ++i) y[i] /= row_scale_[i];
}

}  // namespace linh::duzero
