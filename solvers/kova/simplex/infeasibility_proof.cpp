#include "solvers/kova/simplex/infeasibility_proof.h"

#include <algorithm>
#include <cmath>

namespace zb::kova {

namespace {

constexpr double c_unit_round_off = 0x1p-53;

// One end of a range summed term by term: infinite once a term is; with the
// bound of the round-off of the terms (each may carry its own) and the sum.
struct range_end {
    double sum = 0.0;
    double magnitude = 0.0;
    double term_error = 0.0;
    std::size_t count = 0;
    bool infinite = false;

    void add(double term, double error) {
        if (!std::isfinite(term)) {
            infinite = true;
            return;
        }
        sum += term;
        magnitude += std::fabs(term);
        term_error += error;
        ++count;
    }
    double error() const {
        return term_error + c_farkas_ulps * static_cast<double>(count + 1) * c_unit_round_off * magnitude;
    }
};

// True when `low` lies above `high` by more than the round-off of both,
// neither end infinite.
bool separated(const range_end& low, const range_end& high) {
    if (low.infinite || high.infinite) return false;
    return low.sum - high.sum > low.error() + high.error();
}

}  // namespace

bool farkas_ray_confirms_infeasibility(const zb::lp::lp_model& model, const std::vector<double>& y) {
    const std::size_t m = model.get_rows();
    const std::size_t n = model.get_cols();
    if (m == 0 || y.size() != m) return false;
    for (double v : y)
        if (!std::isfinite(v)) return false;

    // The ends of y'A x over the bounds of x. A coefficient of y'A within
    // the round-off of its sum is taken as zero (its bounds may be
    // infinite); its share of the terms stays in the error bound.
    range_end lowest;
    range_end highest;
    const auto& columns = model.get_constraint_matrix().get_columns();
    for (std::size_t j = 0; j < n && j < columns.size(); ++j) {
        double alpha = 0.0;
        double magnitude = 0.0;
        std::size_t cells = 0;
        for (const auto& cell : columns[j].cells) {
            if (cell.row >= m) continue;
            const double term = y[cell.row] * cell.value;
            alpha += term;
            magnitude += std::fabs(term);
            ++cells;
        }
        const double alpha_error = c_farkas_ulps * static_cast<double>(cells + 1) * c_unit_round_off * magnitude;
        const double lower = model.get_lower_limit(j);
        const double upper = model.get_upper_limit(j);
        const double low_bound = alpha > 0.0 ? lower : upper;
        const double high_bound = alpha > 0.0 ? upper : lower;
        if (std::fabs(alpha) <= alpha_error) {
            // Zero within round-off: only the error it may hide counts.
            const double reach =
                std::max(std::isfinite(lower) ? std::fabs(lower) : 0.0, std::isfinite(upper) ? std::fabs(upper) : 0.0);
            lowest.add(0.0, alpha_error * reach);
            highest.add(0.0, alpha_error * reach);
            continue;
        }
        lowest.add(alpha * low_bound, alpha_error * std::fabs(low_bound));
        highest.add(alpha * high_bound, alpha_error * std::fabs(high_bound));
    }
    // The ends of y' over the rows' sides.
    range_end side_low;
    range_end side_high;
    for (std::size_t i = 0; i < m; ++i) {
        const double w = y[i];
        if (w == 0.0) continue;
        const double left = model.get_left_border(i);
        const double right = model.get_right_border(i);
        side_low.add(w * (w > 0.0 ? left : right), 0.0);
        side_high.add(w * (w > 0.0 ? right : left), 0.0);
    }
    // No x reaches the sides' range: above it everywhere or below it.
    return separated(lowest, side_high) || separated(side_low, highest);
}

std::vector<double> unscaled_row_multipliers(const std::vector<double>& y,
                                             const zb::lp::lp_model::vec_type& row_scale) {
    std::vector<double> own(y);
    if (row_scale.size() != y.size()) return own;
    for (std::size_t i = 0; i < own.size(); ++i) own[i] = own[i] / row_scale.get(i);
    return own;
}

}  // namespace zb::kova
