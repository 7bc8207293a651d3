// The side of an equation over integers in its lattice's step, exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "math/integer_side.h"

namespace {

// The value under test is the sum of the parts times the factor, over the divisor. For the moved
// term, (10 - 0.25) * 4 = 39 is an integer although one part is not.
TEST(integer_side, the_scaled_side_lies_exactly_against_the_integers) {
    const struct {
        const char* name;
        std::vector<double> parts;
        std::int64_t factor;
        double divisor;
        // Distance to the nearest integer on either side, so it lies in [0, 1/2] whatever the
        // signs: -7 / 2 = -3.5 is 0.5 away.
        long double distance;
    } cases[] = {
        // fl(1/3) * 30000000003 is 1.7e-7 off in double; exactly, 3 divides it.
        {"3 x = 30000000003", {30000000003.0}, 1, 3.0, 0.0L},
        {"3 x = 30000000004", {30000000004.0}, 1, 3.0, 1.0L / 3},
        {"7 x = 7e14 + 3", {7e14 + 3}, 1, 7.0, 3.0L / 7},
        // fl(8/3) is exactly 2 * fl(4/3).
        {"(4/3) y = 8/3", {8.0 / 3}, 1, 4.0 / 3, 0.0L},
        {"a half in steps of one", {0.5}, 1, 1.0, 0.5L},
        {"the parts of a moved term", {10.0, -0.25}, 4, 1.0, 0.0L},
        {"a negative side", {-7.0}, 1, 2.0, 0.5L},
        {"a negative divisor", {7.0}, 1, -2.0, 0.5L},
        {"a zero side", {0.0}, 1, 3.0, 0.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zb::math::exact_fraction f;
        // The fraction is read below, so a failed sum has to end the test here.
        ASSERT_TRUE(zb::math::scaled_exact_sum(c.parts.data(), c.parts.size(), c.factor, c.divisor, f));
        EXPECT_NEAR(static_cast<double>(zb::math::distance_to_integer(f)), static_cast<double>(c.distance), 1e-15);
    }
}

// The parts 2^100 and 2^-40 need 141 bits on a common scale. Such a sum, like a side that is not
// finite or a zero divisor, must yield false instead of a rounded fraction.
TEST(integer_side, sums_beyond_127_bits_conclude_nothing) {
    const double infinite = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<double> parts;
        double divisor;
    } cases[] = {
        {"parts 2^100 apart", {std::ldexp(1.0, 100), std::ldexp(1.0, -40)}, 1.0},
        {"an infinite side", {infinite}, 1.0},
        {"a NaN side", {std::nan("")}, 1.0},
        {"a zero divisor", {1.0}, 0.0},
        {"a side of 1e300 over 3", {1e300}, std::ldexp(3.0, -1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zb::math::exact_fraction f;
        EXPECT_FALSE(zb::math::scaled_exact_sum(c.parts.data(), c.parts.size(), 1, c.divisor, f));
    }
}

TEST(integer_side, products_are_compared_exactly) {
    // fl(4/3) is exactly 4 * fl(1/3); fl(0.3) is not 3 * fl(0.1).
    EXPECT_TRUE(zb::math::exact_products_equal(4.0 / 3, 1, 1.0 / 3, 4));
    // The double nearest 0.3 lies below 3/10 and the one nearest 0.1 above 1/10, so the exact
    // products differ.
    EXPECT_FALSE(zb::math::exact_products_equal(0.3, 1, 0.1, 3));
    EXPECT_TRUE(zb::math::exact_products_equal(7.0, 2, 14.0, 1));
    // The magnitudes agree at 14, and the sign alone makes the products unequal.
    EXPECT_FALSE(zb::math::exact_products_equal(7.0, 2, 14.0, -1));
}

}  // namespace
