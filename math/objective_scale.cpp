/*
 * Chooses a power-of-two exponent that fits cost magnitudes between a tolerance-based threshold
 * and a cap, and marks the columns whose scaled cost reaches that threshold.
 */
#include "math/objective_scale.h"

#include <algorithm>
#include <cmath>

namespace zb::math {

int objective_scale_exponent(const double* costs, std::size_t count, double dual_tolerance, double infinite_cost) {
    double smallest = HUGE_VAL;
    double largest = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
        const double magnitude = std::fabs(costs[j]);
        if (magnitude == 0.0 || !std::isfinite(magnitude) || magnitude >= infinite_cost) continue;
        smallest = std::min(smallest, magnitude);
        largest = std::max(largest, magnitude);
    }
    if (largest == 0.0) return 0;
    // Rounding up brings the largest cost to the cap or below: at 5 times the cap, log2 is about
    // 2.32 and the exponent becomes -3.
    if (largest > c_largest_scaled_cost)
        return -static_cast<int>(std::ceil(std::log2(largest / c_largest_scaled_cost)));
    const double target = c_smallest_cost_over_tolerance * dual_tolerance;
    if (!(smallest < target)) return 0;
    // wanted rounds up so the smallest cost reaches target; room rounds down so the largest stays
    // within the cap. Ratios of 10 and 5 give 4 and 2, and the smaller wins.
    const int wanted = static_cast<int>(std::ceil(std::log2(target / smallest)));
    const int room = static_cast<int>(std::floor(std::log2(c_largest_scaled_cost / largest)));
    return std::max(0, std::min(wanted, room));
}

std::vector<bool> seen_cost_columns(const std::vector<double>& costs, double dual_tolerance) {
    const double factor = std::ldexp(1.0, objective_scale_exponent(costs, dual_tolerance));
    const double seen = c_smallest_cost_over_tolerance * dual_tolerance;
    std::vector<bool> columns(costs.size(), false);
    bool hidden = false;
    for (std::size_t j = 0; j < costs.size(); ++j) {
        const double scaled = std::fabs(costs[j]) * factor;
        columns[j] = scaled >= seen;
        hidden = hidden || (scaled > 0.0 && scaled < seen);
    }
    // An empty result means no nonzero cost fell below the threshold; zero costs are marked false
    // but don't count as hidden.
    return hidden ? columns : std::vector<bool>{};
}

}  // namespace zb::math
