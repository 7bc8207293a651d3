// The one row rule: settled terms move to the side, the rest is judged in
// its own scale, and the round-off allowance does not grow into a tolerance
// of a big term.

#include "math/row_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct term {
    double a;
    double x;
    bool settled;
};

struct rule_case {
    const char* name;
    std::vector<term> terms;
    double lower;
    double upper;
    double tolerance;
    bool broken;
    double excess;
};

TEST(row_rule, judges_the_remaining_activity_in_its_own_scale) {
    const std::vector<rule_case> cases = {
        // s0 - s2 + 1e8 y <= 99999985 at y = 1 is s0 - s2 <= -15: 27.9 off is broken,
        // though 27.9 is below 1e-6 * 1e8.
        {"big-M switch on, 27.9 off",
         {{1, 16.2, false}, {-1, 3.3, false}, {1e8, 1, true}},
         -kInf,
         99999985,
         1e-6,
         true,
         27.9},
        {"big-M switch on, within",
         {{1, 16.2, false}, {-1, 31.2, false}, {1e8, 1, true}},
         -kInf,
         99999985,
         1e-6,
         false,
         0},
        // x - 1e9 y <= 0 with the switch at 0 holds x at 0.
        {"switch off, x at 441", {{1, 441.462, false}, {-1e9, 0, true}}, -kInf, 0, 1e-6, true, 441.462},
        // A fixed column's big term cancels the side: x - 1e6 f = 0 at f = 1 needs x = 1e6.
        {"fixed term cancels the side", {{1, 999000, false}, {-1e6, 1, true}}, 0, 0, 1e-6, true, -1000},
        // A row of integer columns alone is held to its side: 2x - 2y = 1.
        {"integers only, parity", {{2, 1e6, true}, {-2, 1e6, true}}, 1, 1, 1e-6, true, -1},
        {"integers only, large side, 1 off", {{1, 6600001, true}, {2, 13600000, true}}, -kInf, 33800000, 1e-6, true, 1},
        {"integers only, large side, on it",
         {{1, 6600001, true}, {2, 13599999, true}},
         -kInf,
         33800000,
         1e-6,
         false,
         0},
        // Terms of 1e11 that cancel exactly: the long double sum keeps their difference.
        {"exact integral terms of 1e11", {{1e11, 3, true}, {-1e11, 3, true}, {1, 5, false}}, 5, 5, 1e-6, false, 0},
        // A continuous column of size 1e9 has its own scale.
        {"continuous term of 1e9, 100 off", {{1, 1e9 + 100, false}, {-1e9, 1, true}}, -kInf, 0, 1e-6, false, 0},
        {"small terms, 5e-7 off", {{1e-3, 1.0005, false}}, -kInf, 1e-3, 1e-6, false, 0},
        {"small terms, 2e-6 off", {{1e-3, 1.002, false}}, -kInf, 1e-3, 1e-6, true, 2e-6},
        {"below the left side", {{1, 1, false}}, 2, kInf, 1e-6, true, -1},
        {"no finite side", {{1, 1e300, false}}, -kInf, kInf, 1e-6, false, 0},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::math::row_sum sum;
        for (const term& t : c.terms) sum.add(t.a, t.x, t.settled);
        const zb::math::row_judgement j = zb::math::judge_row(sum, c.lower, c.upper, c.tolerance);
        EXPECT_EQ(j.broken, c.broken);
        if (c.broken) {
            EXPECT_NEAR(j.excess, c.excess, 1e-9 * std::max(1.0, std::fabs(c.excess)));
        }
    }
}

TEST(row_rule, round_off_covers_a_side_printed_in_binary_but_no_more) {
    // A side of -24 met at -24 + 1e-6 with a tolerance of 1e-6: the two
    // rounded values differ by a hair more than 1e-6.
    zb::math::row_sum sum;
    sum.add(1, -24 + 1e-6, false);
    EXPECT_FALSE(zb::math::judge_row(sum, -kInf, -24, 1e-6).broken);
    // Four units in the last place of terms of 1e11: 8.9e-5, not 1e-6 * 1e11.
    zb::math::row_sum big;
    big.add(1e11, 1, true);
    big.add(1, 1e-3, false);
    const zb::math::row_judgement j = zb::math::judge_row(big, -kInf, 1e11, 1e-6);
    EXPECT_TRUE(j.broken);
    EXPECT_LT(j.limit, 1e-4);
}

TEST(row_rule, a_value_that_is_no_number_breaks_the_row) {
    zb::math::row_sum sum;
    sum.add(1, std::numeric_limits<double>::quiet_NaN(), false);
    const zb::math::row_judgement j = zb::math::judge_row(sum, 0, 1, 1e-6);
    EXPECT_TRUE(j.broken);
    EXPECT_EQ(j.relative_excess(), kInf);
    zb::math::row_sum infinite_sum;
    infinite_sum.add(1, kInf, true);
    EXPECT_TRUE(zb::math::judge_row(infinite_sum, -kInf, kInf, 1e-6).broken);
}

TEST(row_rule, relative_excess_is_the_excess_beyond_round_off_per_scale) {
    zb::math::row_sum sum;
    sum.add(1, 3, false);
    sum.add(1, 1, false);
    const zb::math::row_judgement j = zb::math::judge_row(sum, 1, 1, 0);
    EXPECT_TRUE(j.broken);
    EXPECT_NEAR(j.relative_excess(), 1.0, 1e-12);  // 3 off, in the scale of the largest term 3
}

}  // namespace

namespace {

TEST(row_rule, a_least_scale_below_one_holds_a_row_of_small_coefficients_to_it) {
    // 1e-7 x1 + 1e-7 x2 <= 5e-7 at x = (8, 2): 5e-7 off, within 1e-6 of the
    // rule's least scale 1, beyond it at the row's own scale 1e-7.
    zb::math::row_sum sum;
    sum.add(1e-7, 8, true);
    sum.add(1e-7, 2, true);
    EXPECT_FALSE(zb::math::judge_row(sum, -kInf, 5e-7, 1e-6).broken);
    EXPECT_TRUE(zb::math::judge_row(sum, -kInf, 5e-7, 1e-6, 1e-7).broken);
    // A least scale above 1 is taken as 1: the rule is never loosened.
    zb::math::row_sum one;
    one.add(1, 1 + 2e-6, false);
    EXPECT_TRUE(zb::math::judge_row(one, -kInf, 1, 1e-6, 1e9).broken);
}

}  // namespace

namespace {

struct settle_case {
    const char* name;
    double x;
    bool integral;
    double lower;
    double upper;
    double value;
    bool settled;
};

TEST(row_rule, settles_integral_columns_at_their_integers_and_fixed_ones_where_they_are) {
    const std::vector<settle_case> cases = {
        {"integral, printed a hair below", 2.9999999, true, 0, 5, 3, true},
        {"integral, negative half rounds away", -2.5, true, -10, 10, -3, true},
        // A semi-integer column at zero, below its lower limit 3.
        {"integral, zero below the lower limit", 1e-9, true, 3, 5, 0, true},
        {"fixed by its bounds", 2.5, false, 2.5, 2.5, 2.5, true},
        {"continuous near an integer", 2.9999999, false, 0, 5, 2.9999999, false},
        {"continuous and free", -7.25, false, -kInf, kInf, -7.25, false},
    };
    for (const settle_case& c : cases) {
        const zb::math::settled_value s = zb::math::settle(c.x, c.integral, c.lower, c.upper);
        EXPECT_EQ(s.value, c.value) << c.name;
        EXPECT_EQ(s.settled, c.settled) << c.name;
    }
    // A settled term moves to the side: x - 1e8 y <= 99999985 at y = 0.9999999
    // is judged at y = 1, x <= -15.
    zb::math::row_sum sum;
    sum.add(1, zb::math::settle(-15.5, false, -kInf, kInf));
    sum.add(1e8, zb::math::settle(0.9999999, true, 0, 1));
    EXPECT_FALSE(zb::math::judge_row(sum, -kInf, 99999985, 1e-6).broken);
}

}  // namespace

namespace {

using zb::math::column_kind;

// x + 1e8 y <= 99999985 with x in [-100, 100], y in [0, 1], and z in [2, 5]
// in no row: at y = 1 the row is x <= -15.
struct holds_case {
    const char* name;
    std::vector<double> x;
    column_kind y;
    column_kind z;
    bool holds;
};

TEST(row_rule, point_holds_by_each_columns_kind_its_bounds_and_the_rows) {
    const std::vector<int> start = {0, 1, 2, 2};
    const std::vector<int> index = {0, 0};
    const std::vector<double> value = {1, 1e8};
    const std::vector<double> col_lower = {-100, 0, 2};
    const std::vector<double> col_upper = {100, 1, 5};
    const std::vector<double> row_lower = {-kInf};
    const std::vector<double> row_upper = {99999985};
    const zb::math::column_model model{start, index, value, col_lower, col_upper, row_lower, row_upper};
    constexpr column_kind kC = column_kind::continuous;
    constexpr column_kind kI = column_kind::integer;
    const std::vector<holds_case> cases = {
        {"continuous, every bound and row kept", {-14.9, 0.9999999, 3}, kC, kC, true},
        {"integer at a fractional value", {-20, 0.5, 3}, kI, kC, false},
        {"integer within round-off of its integer", {-15.5, 1 - 1e-12, 3}, kI, kC, true},
        // y counts at 1 in the row: x <= -15 misses by 0.1.
        {"integer counted at its integer in the row", {-14.9, 0.9999999, 3}, kI, kC, false},
        {"integer beyond the tolerance of its integer", {-20, 1 - 1e-5, 3}, kI, kC, false},
        {"semi-continuous at zero below its lower bound", {-20, 0, 1e-9}, kC, column_kind::semi_continuous, true},
        {"semi-continuous between zero and its lower bound", {-20, 0, 1}, kC, column_kind::semi_continuous, false},
        {"continuous at zero below its lower bound", {-20, 0, 0}, kC, kC, false},
        {"semi-integer at an integer within its bounds", {-20, 0, 4}, kC, column_kind::semi_integer, true},
        {"semi-integer at a fractional value", {-20, 0, 2.5}, kC, column_kind::semi_integer, false},
        {"a bound broken", {-101, 0, 3}, kC, kC, false},
        {"a value that is no number", {-20, std::nan(""), 3}, kI, kC, false},
        {"no entry per column", {-20, 0}, kC, kC, false},
    };
    for (const holds_case& c : cases) {
        const std::vector<column_kind> kinds = {kC, c.y, c.z};
        EXPECT_EQ(zb::math::point_holds(model, c.x, 1e-6, kinds), c.holds) << c.name;
    }
    // No kinds: every column continuous; kinds not one per column: refused.
    EXPECT_TRUE(zb::math::point_holds(model, std::vector<double>{-14.9, 0.9999999, 3}, 1e-6));
    EXPECT_FALSE(zb::math::point_holds(model, std::vector<double>{-20, 0, 3}, 1e-6, std::vector<column_kind>{kC}));
}

}  // namespace
