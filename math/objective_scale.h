#pragma once
// The power of two a linear objective is scaled by before a solver sees it,
// one rule for every solver that scales its costs itself.
//
// Absolute dual tolerances meet the costs as they stand: costs far below the
// tolerance look optimal before they are (a cost of 1e-9 against 1e-7), and
// costs of 1e9 and more leave dual values whose round-off exceeds every
// absolute tolerance (the ratio test and the final residual checks fail on
// them). Costs whose largest magnitude exceeds c_largest_scaled_cost are
// brought down to it; otherwise, costs whose smallest non-zero magnitude lies
// below c_smallest_cost_over_tolerance times the dual tolerance are raised
// towards that level as far as the largest cost stays within
// c_largest_scaled_cost. A power of two keeps every cost's digits; the
// solver multiplies its objective values by 2^-exponent on the way back.

#include <cmath>
#include <cstddef>
#include <vector>

namespace zb::math {

// A cost this many times the dual tolerance keeps its sign through the
// reduced costs' round-off.
inline constexpr double c_smallest_cost_over_tolerance = 1e3;
// The largest cost magnitude a scaled objective keeps.
inline constexpr double c_largest_scaled_cost = 1e6;

// The exponent e (costs times 2^e) for the costs; 0 when they need no
// scaling. Zero entries take no part, nor do those whose magnitude is at
// least `infinite_cost` (a solver that reads such a cost as infinite fixes
// its column for the solve instead).
int objective_scale_exponent(const double* costs, std::size_t count, double dual_tolerance,
                             double infinite_cost = HUGE_VAL);

inline int objective_scale_exponent(const std::vector<double>& costs, double dual_tolerance,
                                    double infinite_cost = HUGE_VAL) {
    return objective_scale_exponent(costs.data(), costs.size(), dual_tolerance, infinite_cost);
}

// The columns whose costs a solver that scales them by the rule above still
// sees beside the others: true for each whose scaled magnitude keeps its
// sign (at least c_smallest_cost_over_tolerance times the dual tolerance).
// Empty when no non-zero cost lies below that: the solver sees them all.
//
//   seen_cost_columns({2.5e12, 1e-6, 0, 0.003}, 1e-7) -> {true, false, false, false}
//   seen_cost_columns({1, 1e-7}, 1e-7)                 -> {}  (1e-7 is raised to 1e-4)
std::vector<bool> seen_cost_columns(const std::vector<double>& costs, double dual_tolerance);

}  // namespace zb::math
