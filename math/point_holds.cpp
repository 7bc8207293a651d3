// The judge of a whole point of a continuous model by its bounds and the
// row rule.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "math/row_rule.h"

namespace zb::math {

namespace {

// A bound's difference is itself rounded: the row rule's units in the last
// place of the larger value are allowed beyond the tolerance.
bool keeps_bounds(double x, double lower, double upper, double tolerance) {
    if (!std::isfinite(x)) return false;
    const double below = lower - x;
    const double above = x - upper;
    const double side = below >= above ? lower : upper;
    const double allowance = std::isfinite(side) ? c_row_round_off * std::max(std::fabs(x), std::fabs(side)) : 0.0;
    return std::max(below, above) <= tolerance + allowance;
}

}  // namespace

bool point_holds(const column_model& model, std::span<const double> x, double tolerance) {
    const std::size_t cols = model.col_lower.size();
    const std::size_t rows = model.row_lower.size();
    if (x.size() != cols || model.col_upper.size() != cols || model.start.size() != cols + 1 ||
        model.row_upper.size() != rows)
        return false;
    std::vector<row_sum> sums(rows);
    for (std::size_t j = 0; j < cols; ++j) {
        const double lower = model.col_lower[j];
        const double upper = model.col_upper[j];
        if (!keeps_bounds(x[j], lower, upper, tolerance)) return false;
        const settled_value settled = settle(x[j], false, lower, upper);
        for (int el = model.start[j]; el < model.start[j + 1]; ++el) {
            const auto at = static_cast<std::size_t>(el);
            const auto row = static_cast<std::size_t>(model.index[at]);
            if (row < rows) sums[row].add(model.value[at], settled);
        }
    }
    for (std::size_t i = 0; i < rows; ++i)
        if (judge_row(sums[i], model.row_lower[i], model.row_upper[i], tolerance).broken) return false;
    return true;
}

}  // namespace zb::math
