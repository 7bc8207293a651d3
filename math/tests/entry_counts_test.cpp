// Which tiny entries a solver may drop: only those whose term stays within
// the feasibility tolerance over their column's bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/entry_counts.h"

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

// The entry is judged on size first: 2e-9 is above the small value 1e-9, so it counts though its
// term over [0, 1] is just 2e-9. A smaller entry is multiplied by the column's largest magnitude:
// 1e-9 * 999 = 9.99e-7 stays within 1e-6, while 1e-9 * 1001 = 1.001e-6 passes it.
TEST(entry_counts, a_tiny_entry_counts_where_its_term_can_pass_the_tolerance) {
    const struct {
        const char* name;
        double a, lower, upper;
        bool counts;
    } cases[] = {
        {"an entry above the small value", 2e-9, 0, 1, true},
        {"a zero entry", 0.0, -unbounded, unbounded, false},
        {"a tiny entry on a column in [0, 100]", 1e-9, 0, 100, false},
        {"a term just within the tolerance", 1e-9, -999, 999, false},
        {"a term of 1e-6 beyond it", 1e-9, 0, 1001, true},
        {"a free column", 1e-9, -unbounded, unbounded, true},
        {"a column bounded below only", -1e-10, 0, unbounded, true},
        {"a column bounded above only", 1e-12, -unbounded, 0, true},
        {"a column in [1e12, 2e12]", 1e-9, 1e12, 2e12, true},
        {"a column far below zero", 1e-9, -1e4, -1e3, true},
        {"a NaN entry", std::nan(""), 0, 1, true},
        {"a NaN bound", 1e-9, std::nan(""), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zb::math::entry_counts(c.a, c.lower, c.upper, 1e-9, 1e-6), c.counts);
        // Dropping is not the plain opposite of counting: a zero entry neither counts nor is
        // dropped, as there is nothing to remove.
        EXPECT_EQ(zb::math::entry_is_dropped(c.a, c.lower, c.upper, 1e-9, 1e-6), c.a != 0.0 && !c.counts);
    }
}

// The sign is discarded, so [-3, 2] reaches 3, and one infinite bound is enough to make the reach
// infinite.
TEST(entry_counts, column_reach_is_the_largest_magnitude_within_the_bounds) {
    EXPECT_EQ(zb::math::column_reach(-3, 2), 3);
    EXPECT_EQ(zb::math::column_reach(5, 5), 5);
    EXPECT_EQ(zb::math::column_reach(0, unbounded), unbounded);
    EXPECT_EQ(zb::math::column_reach(-unbounded, 0), unbounded);
}

}  // namespace
