#include "solvers/kova/simplex/infeasibility_proof.h"

#include <algorithm>
#include <cmath>

namespace zb::kova {

namespace {

// A coefficient of y'A this small beside the terms it sums is their
// round-off: the column takes no part (its bounds may be infinite).
constexpr double c_cancelled_share = 1e-11;

// One end of a range summed term by term: infinite once a term is.
struct range_end {
    double sum = 0.0;
    double largest = 0.0;
    bool infinite = false;

    void add(double term) {
        if (!std::isfinite(term)) {
            infinite = true;
        } else {
            sum += term;
            largest = std::max(largest, std::fabs(term));
        }
    }
};

// True when `low` lies above `high` by more than the relative gap of the
// larger of their terms, neither end infinite.
bool separated(const range_end& low, const range_end& high) {
    if (low.infinite || high.infinite) return false;
    const double scale = std::max(low.largest, high.largest);
    return low.sum - high.sum > c_farkas_relative_gap * scale && low.sum > high.sum;
}

}  // namespace

bool farkas_ray_confirms_infeasibility(const zb::lp::lp_model& model, const std::vector<double>& y) {
    const std::size_t m = model.get_rows();
    const std::size_t n = model.get_cols();
    if (m == 0 || y.size() != m) return false;
    for (double v : y)
        if (!std::isfinite(v)) return false;

    // The ends of y'A x over the bounds of x.
    range_end lowest;
    range_end highest;
    const auto& columns = model.get_constraint_matrix().get_columns();
    for (std::size_t j = 0; j < n && j < columns.size(); ++j) {
        double alpha = 0.0;
        double magnitude = 0.0;
        for (const auto& cell : columns[j].cells) {
            if (cell.row >= m) continue;
            const double term = y[cell.row] * cell.value;
            alpha += term;
            magnitude += std::fabs(term);
        }
        if (std::fabs(alpha) <= c_cancelled_share * magnitude) continue;
        const double lower = model.get_lower_limit(j);
        const double upper = model.get_upper_limit(j);
        lowest.add(alpha * (alpha > 0.0 ? lower : upper));
        highest.add(alpha * (alpha > 0.0 ? upper : lower));
    }
    // The ends of y' over the rows' sides.
    range_end side_low;
    range_end side_high;
    for (std::size_t i = 0; i < m; ++i) {
        const double w = y[i];
        if (w == 0.0) continue;
        const double left = model.get_left_border(i);
        const double right = model.get_right_border(i);
        side_low.add(w * (w > 0.0 ? left : right));
        side_high.add(w * (w > 0.0 ? right : left));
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
