// The judge of a whole point of a model by its columns' kinds and bounds
// and the row rule.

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

bool is_integral(column_kind kind) { return kind == column_kind::integer || kind == column_kind::semi_integer; }

bool is_semi(column_kind kind) { return kind == column_kind::semi_continuous || kind == column_kind::semi_integer; }

// Whether x keeps column j's kind and bounds.
bool keeps_column(double x, column_kind kind, double lower, double upper, double tolerance) {
    if (!std::isfinite(x)) return false;
    if (is_integral(kind) && !(std::fabs(std::round(x) - x) <= tolerance)) return false;
    if (is_semi(kind) && std::fabs(x) <= tolerance) return true;
    return keeps_bounds(x, lower, upper, tolerance);
}

}  // namespace

bool point_holds(const column_model& model, std::span<const double> x, double tolerance,
                 std::span<const column_kind> kinds) {
    const std::size_t cols = model.col_lower.size();
    const std::size_t rows = model.row_lower.size();
    if (x.size() != cols || model.col_upper.size() != cols || model.start.size() != cols + 1 ||
        model.row_upper.size() != rows || (!kinds.empty() && kinds.size() != cols))
        return false;
    std::vector<row_sum> sums(rows);
    for (std::size_t j = 0; j < cols; ++j) {
        const double lower = model.col_lower[j];
        const double upper = model.col_upper[j];
        const column_kind kind = kinds.empty() ? column_kind::continuous : kinds[j];
        if (!keeps_column(x[j], kind, lower, upper, tolerance)) return false;
        const settled_value settled = settle(x[j], is_integral(kind), lower, upper);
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
