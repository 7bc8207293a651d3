// The one rule for the bounds of integer columns: an integer within the
// tolerance, else inward.

#include "core/base/integer_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double c_bound_inf = std::numeric_limits<double>::infinity();

struct bound_case {
    const char* name;
    double lower, upper;
    double rounded_lower, rounded_upper;
    bool holds_integer;
};

// Tolerance 1e-6 throughout.
const bound_case c_bounds[] = {
    {"just above an integer", 1.0000001, 20.0, 1.0, 20.0, true},
    {"just below an integer", 0.9999999, 2.9999999, 1.0, 3.0, true},
    {"fractional", 0.3, 7.9, 1.0, 7.0, true},
    {"negative fractional", -2.5, -0.5, -2.0, -1.0, true},
    {"beyond the tolerance", 1.000002, 1.999998, 2.0, 1.0, false},
    {"one integer within the tolerance", 1.0000001, 1.0000005, 1.0, 1.0, true},
    {"no integer", 0.3, 0.7, 1.0, 0.0, false},
    {"just below 0 and just above 0", -1e-7, 1e-7, 0.0, 0.0, true},
    {"infinite", -c_bound_inf, c_bound_inf, -c_bound_inf, c_bound_inf, true},
    {"huge", -1e17, 1e17, -1e17, 1e17, true},
};

TEST(integer_bounds, round_to_an_integer_within_the_tolerance_and_inward_beyond_it) {
    for (const bound_case& c : c_bounds) {
        SCOPED_TRACE(c.name);
        const double lower = zb::integer_lower_bound(c.lower, 1e-6);
        const double upper = zb::integer_upper_bound(c.upper, 1e-6);
        EXPECT_EQ(lower, c.rounded_lower);
        EXPECT_EQ(upper, c.rounded_upper);
        // A rounded 0 is +0: it prints as 0, never as -0.
        EXPECT_FALSE(lower == 0.0 && std::signbit(lower));
        EXPECT_FALSE(upper == 0.0 && std::signbit(upper));
        EXPECT_EQ(zb::integer_bounds_hold_integer(c.lower, c.upper, 1e-6), c.holds_integer);
    }
}

TEST(integer_bounds, a_nan_bound_leaves_no_integer) {
    const double nan = std::nan("");
    EXPECT_TRUE(std::isnan(zb::integer_lower_bound(nan, 1e-6)));
    EXPECT_FALSE(zb::integer_bounds_hold_integer(nan, 1.0, 1e-6));
    EXPECT_FALSE(zb::integer_bounds_hold_integer(0.0, nan, 1e-6));
}

}  // namespace
