// The power of two an objective is scaled by: tiny costs raised as far as
// the largest allows, huge costs brought down to the largest kept size.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "math/objective_scale.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(objective_scale_exponent, tiny_costs_rise_and_huge_costs_come_down) {
    const struct {
        const char* name;
        std::vector<double> cost;
        int exponent;
    } cases[] = {
        {"no costs", {}, 0},
        {"zero costs", {0, 0}, 0},
        {"costs of ordinary size", {-3, 2e-4, 5}, 0},
        // 1e-7 reaches 1e-4 (1000 times the tolerance) at 2^10.
        {"a cost of 1e-7 beside one of 1", {-1e-7, 1}, 10},
        {"every cost 1e-6", {1e-6, -1e-6}, 7},
        {"a lone cost of 1e-9", {-1e-9}, 17},
        // 2^9 keeps 1000 below 1e6; 1e-7 reaches only 5e-5 there.
        {"a large cost limits the factor", {1e-7, 1000}, 9},
        {"a cost of 1e6 leaves no room", {1e-7, 1e6}, 0},
        {"infinite costs take no part", {1e-7, inf, -inf}, 10},
        {"a NaN takes no part", {1e-7, std::nan("")}, 10},
        // 2.936e12 / 2^22 = 7.0e5, / 2^21 would be 1.4e6.
        {"costs of 1e12", {1.24e12, 2.936e12, -1.143e12}, -22},
        {"a cost just above the largest kept", {1e6 + 1, 1}, -1},
        // The huge side wins: the tiny cost falls further.
        {"a huge cost beside a tiny one", {1e9, 1e-9}, -10},
    };
    for (const auto& c : cases) {
        const int e = zb::math::objective_scale_exponent(c.cost, 1e-7);
        EXPECT_EQ(e, c.exponent) << c.name;
        double largest = 0.0;
        for (double v : c.cost)
            if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
        EXPECT_LE(std::ldexp(largest, e), zb::math::c_largest_scaled_cost) << c.name;
    }
    // Costs a solver reads as infinite take no part.
    EXPECT_EQ(zb::math::objective_scale_exponent({-1e25, 1}, 1e-7, 1e20), 0);
    EXPECT_EQ(zb::math::objective_scale_exponent({-1e25, 1e-7}, 1e-7, 1e20), 10);
    // The tiny threshold follows the tolerance; the huge one does not.
    EXPECT_EQ(zb::math::objective_scale_exponent({1e-6, 1}, 1e-10), 0);
    EXPECT_EQ(zb::math::objective_scale_exponent({3e6, 1}, 1e-10), -2);
}

TEST(seen_cost_columns, costs_below_the_scaled_tolerance_are_hidden) {
    const struct {
        const char* name;
        std::vector<double> cost;
        std::vector<bool> seen;  // empty: every cost is seen
    } cases[] = {
        {"no costs", {}, {}},
        {"costs of ordinary size", {-3, 2e-4, 0, 5}, {}},
        // Raised by 2^10, 1e-7 keeps its sign.
        {"a tiny cost raised", {-1e-7, 1}, {}},
        // 2.5e12 comes down by 2^22: 0.003 becomes 7e-10, 1e-6 2.4e-13.
        {"small costs beside a huge one", {0, 2.5e12, 1e-6, -2.5e-7, 0.003}, {false, true, false, false, false}},
        // 1e6 leaves no room to raise them: 2e-4 is seen, 9.9e-5 is not.
        {"at the edge of what is seen", {1e6, 2e-4, 9.9e-5}, {true, true, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(zb::math::seen_cost_columns(c.cost, 1e-7), c.seen) << c.name;
}

}  // namespace
