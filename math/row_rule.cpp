// The one row rule: the settled columns' terms on the side, the rest judged
// in its own scale.

#include "math/row_rule.h"

#include <algorithm>

namespace zb::math {

namespace {

row_judgement judge_side(const row_sum& sum, double side, double tolerance, double unit) {
    row_judgement j;
    const long double total = sum.moved + sum.rest;
    const long double remaining = static_cast<long double>(side) - sum.moved;
    j.excess = static_cast<double>(total - static_cast<long double>(side));
    j.scale = std::max({std::min(unit, 1.0), static_cast<double>(std::fabs(remaining)), sum.largest_rest});
    j.round_off = c_row_round_off * std::max(static_cast<double>(sum.magnitude), std::fabs(side));
    j.limit = std::fabs(tolerance) * j.scale + j.round_off;
    return j;
}

}  // namespace

row_judgement judge_row(const row_sum& sum, double lower, double upper, double tolerance, double unit) {
    const long double total = sum.moved + sum.rest;
    if (std::isnan(static_cast<double>(total)) || std::isinf(static_cast<double>(total))) {
        row_judgement j;
        j.excess = std::numeric_limits<double>::quiet_NaN();
        j.limit = 0;
        j.broken = true;
        return j;
    }
    if (std::isfinite(upper) && total > static_cast<long double>(upper)) {
        row_judgement j = judge_side(sum, upper, tolerance, unit);
        j.broken = !(j.excess <= j.limit);
        return j;
    }
    if (std::isfinite(lower) && total < static_cast<long double>(lower)) {
        row_judgement j = judge_side(sum, lower, tolerance, unit);
        j.broken = !(-j.excess <= j.limit);
        return j;
    }
    // Within both sides: the scale of the right one (the left one when the
    // right is open).
    const double side = std::isfinite(upper) ? upper : std::isfinite(lower) ? lower : 0.0;
    row_judgement j = judge_side(sum, side, tolerance, unit);
    j.excess = 0;
    return j;
}

}  // namespace zb::math
