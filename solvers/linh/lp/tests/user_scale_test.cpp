/*
 * Checks scaling of an LP by powers of two and by explicit column or row factors, the texts that
 * report trouble, and the automatic choice of a cost exponent. The user-scale tests build the
 * small mixed LP, fill a scale record with two exponents and fixed limits, run the scaling and
 * compare LP, status and logged problems. A table of status cases reuses that path with single
 * vectors replaced, and also checks that an error leaves the LP as it was. The message tests set
 * counts by hand, with no LP. Expected values are exact, since the inputs are scaled by powers of
 * two and stay representable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/linh/lp/HgUserScale.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// The limits are the same for the tests that use this helper: 1e20 for infinite costs and bounds,
// 1e-9 and 1e15 for small and large matrix entries. The counts expected in the status table depend
// on them.
HgUserScaleData scaleData(int objective_scale, int bound_scale) {
    HgUserScaleData data;
    data.initialise(objective_scale, bound_scale, 1e20, 1e20, 1e-9, 1e15);
    return data;
}

// Column 0 integer in [0, 10], column 1 continuous in [-1, +inf); rows [-inf, 6] and [2, 2].
HgLp mixedLp() {
    // Stored column by column, the entries are 1, 4, 2, as the zero in the second row is not kept.
    // Tests that replace or compare matrix values rely on this order: the first two belong to the
    // integer column, the third to the continuous one.
    HgLp lp = denseLp({3, 5}, {0, -1}, {10, kInf}, {-kInf, 2}, {6, 2}, {{1, 2}, {4, 0}});
    lp.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous};
    return lp;
}

// gtest builds a new fixture object for each test, so a test reads the problems logged through its
// own root. The scaling calls get root.options, and problems() reads back what they reported.
class linh_user_scale : public ::testing::Test {
protected:
    std::vector<std::string> problems() { return root.log().problems(); }
    testing::linh_log_root root;
};

TEST_F(linh_user_scale, zero_powers_count_and_change_nothing) {
    HgLp lp = mixedLp();
    // The copy must be taken before the call, since scaling works on the LP in place.
    const HgLp original = lp;
    HgUserScaleData data = scaleData(0, 0);
    EXPECT_EQ(userScaleLp(lp, data, root.options), HgStatus::kOk);
    EXPECT_EQ(lp, original);
    EXPECT_TRUE(problems().empty());
}

// An integer column cannot be rescaled without losing integrality, so its factor goes into its
// cost and entries instead of its bounds. With power 2 the factor is 4: cost 3 becomes 12 and
// entries 1, 4 become 4, 16, while the continuous lower bound -1 becomes -4 and the row side 6
// becomes 24. Both columns then contribute four times as much to rows and objective, which keeps
// the problem equivalent.
TEST_F(linh_user_scale, bound_power_scales_continuous_bounds_and_discrete_columns) {
    HgLp lp = mixedLp();
    HgUserScaleData data = scaleData(0, 2);
    EXPECT_EQ(userScaleLp(lp, data, root.options), HgStatus::kOk);
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{12, 5})) << "only the integer column's cost grows";
    EXPECT_EQ(lp.col_lower_, (std::vector<double>{0, -4}));
    EXPECT_EQ(lp.col_upper_, (std::vector<double>{10, kInf})) << "integer bounds stay; infinite ones too";
    EXPECT_EQ(lp.row_lower_, (std::vector<double>{-kInf, 8}));
    EXPECT_EQ(lp.row_upper_, (std::vector<double>{24, 8}));
    EXPECT_EQ(lp.a_matrix_.value_, (std::vector<double>{4, 16, 2})) << "the integer column's entries grow";

    // The same with a row-wise matrix scales the same entries.
    HgLp rowwise = mixedLp();
    rowwise.a_matrix_.ensureRowwise();
    HgUserScaleData rowwise_data = scaleData(0, 2);
    userScaleLp(rowwise, rowwise_data, true);
    // Turned back to column order first, because the two value arrays can be compared only in the
    // same layout.
    rowwise.a_matrix_.ensureColwise();
    EXPECT_EQ(rowwise.a_matrix_.value_, lp.a_matrix_.value_);
}

// Power -1 halves the costs of both column types, 3 to 1.5 and 5 to 2.5, and must not touch the
// bounds.
TEST_F(linh_user_scale, objective_power_scales_every_cost) {
    HgLp lp = mixedLp();
    HgUserScaleData data = scaleData(-1, 0);
    EXPECT_EQ(userScaleLp(lp, data, root.options), HgStatus::kOk);
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(lp.col_lower_[1], -1);
}

// One row of the status table. An empty vector keeps what mixedLp() supplies, so a case names just
// the data it needs to provoke its message.
struct StatusCase {
    const char* name;
    int objective_scale;
    int bound_scale;
    std::vector<double> costs;          // replaces the LP's costs when not empty
    std::vector<double> matrix_values;  // replaces the LP's entries when not empty
    std::vector<double> row_upper;      // replaces the row upper bounds when not empty
    HgStatus status;
    std::vector<std::string> messages;
};

// Joins the fixture's log access with the table parameter, so the parameterised test can call
// problems() as the plain ones do.
class linh_user_scale_status : public linh_user_scale, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(linh_user_scale_status, reports_and_applies_only_without_error) {
    const StatusCase& c = GetParam();
    HgLp lp = mixedLp();
    if (!c.costs.empty()) lp.col_cost_ = c.costs;
    if (!c.matrix_values.empty()) lp.a_matrix_.value_ = c.matrix_values;
    if (!c.row_upper.empty()) lp.row_upper_ = c.row_upper;
    // Taken after the replacements, so that the comparison below sees only what the scaling
    // changed.
    const HgLp original = lp;
    HgUserScaleData data = scaleData(c.objective_scale, c.bound_scale);
    EXPECT_EQ(userScaleLp(lp, data, root.options), c.status);
    EXPECT_EQ(problems(), c.messages);
    if (c.status == HgStatus::kError) {
        EXPECT_EQ(lp, original) << "an error leaves the LP unscaled";
    } else {
        // A case that does not end in an error must use a power that really changes the LP, or
        // this check fails.
        EXPECT_NE(lp, original);
    }
}

// The thresholds can be followed by hand. With 2^-30, 1e-2 becomes about 9.3e-12, below 1e-9,
// while 2 becomes about 1.9e-9 and passes; the continuous column's entry is not scaled. With 2^60,
// about 1.15e18, 1e5 exceeds 1e20 and both integer-column entries exceed 1e15. 2^1024 overflows a
// double, 2^-1023 is subnormal, and 2^-1100 is zero, which is refused even when the costs are
// zero. The lambda's names must be unique and use only letters, digits and underscores, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(
    linh_user_scale, linh_user_scale_status,
    ::testing::Values(
        StatusCase{"infinite_cost_singular",
                   1,
                   0,
                   {kInf, 5},
                   {},
                   {},
                   HgStatus::kError,
                   {"User scaling of 2**(1) for costs yields 1 infinite cost"}},
        StatusCase{"small_matrix_value_warns_and_applies",
                   0,
                   -30,
                   {},
                   {1e-2, 2, 2},
                   {},
                   HgStatus::kWarning,
                   {"User scaling of 2**(-30) for bounds yields 1 small matrix value"}},
        StatusCase{"bounds_and_matrix",
                   0,
                   60,
                   {},
                   {1e-2, 2, 2},
                   {1e5, 2},
                   HgStatus::kError,
                   {"User scaling of 2**(60) for bounds yields 1 infinite row bound, and 2 large matrix values"}},
        StatusCase{"overflowing_exponent",
                   1024,
                   0,
                   {},
                   {},
                   {},
                   HgStatus::kError,
                   {"User scaling of 2**(1024) for costs gives a zero, infinite or subnormal scale factor"}},
        StatusCase{"subnormal_exponent",
                   0,
                   -1023,
                   {},
                   {},
                   {},
                   HgStatus::kError,
                   {"User scaling of 2**(-1023) for bounds gives a zero, infinite or subnormal scale factor"}},
        StatusCase{"exponent_whose_inverse_is_subnormal",
                   0,
                   1023,
                   {},
                   {},
                   {},
                   HgStatus::kError,
                   {"User scaling of 2**(1023) for bounds gives a zero, infinite or subnormal scale factor"}},
        StatusCase{"vanishing_exponent_with_zero_costs",
                   -1100,
                   0,
                   {0, 0},
                   {},
                   {},
                   HgStatus::kError,
                   {"User scaling of 2**(-1100) for costs gives a zero, infinite or subnormal scale factor"}},
        StatusCase{"value_flushed_to_zero",
                   0,
                   -100,
                   {},
                   {},
                   {6, 1e-300},
                   HgStatus::kError,
                   {"User scaling of 2**(-100) for bounds yields 2 small matrix values",
                    "User scaling of 2**(-100) for bounds yields 1 nonzero value flushed to zero"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Infinite counts are joined by commas with "and" before the last one, and the matrix count
// follows after ", and". A power of zero is not mentioned, and a count of one takes the singular.
TEST(linh_user_scale_message, joins_its_pieces_as_counted) {
    HgUserScaleData data = scaleData(5, -3);
    data.num_infinite_costs = 2;
    data.num_infinite_row_bounds = 1;
    data.num_large_matrix_values = 3;
    std::string message;
    ASSERT_TRUE(data.scaleError(message));
    EXPECT_EQ(message,
              "User scaling of 2**(5) for costs and 2**(-3) for bounds yields 2 infinite costs and 1 infinite row "
              "bound, and 3 large matrix values");

    HgUserScaleData hessian = scaleData(4, 0);
    hessian.num_infinite_hessian_values = 2;
    ASSERT_TRUE(hessian.scaleError(message));
    EXPECT_EQ(message, "User scaling of 2**(4) for costs yields 2 infinite Hessian values");

    HgUserScaleData all = scaleData(1, 0);
    all.num_infinite_costs = 1;
    all.num_infinite_hessian_values = 1;
    all.num_infinite_col_bounds = 1;
    all.num_infinite_row_bounds = 1;
    ASSERT_TRUE(all.scaleError(message));
    EXPECT_EQ(message,
              "User scaling of 2**(1) for costs yields 1 infinite cost, 1 infinite Hessian value, 1 infinite column "
              "bound and 1 infinite row bound");

    HgUserScaleData clean = scaleData(3, 3);
    // With no counts set, both functions must return false and leave the caller's string alone,
    // hence the marker text.
    message = "kept";
    EXPECT_FALSE(clean.scaleError(message));
    EXPECT_FALSE(clean.scaleWarning(message));
    EXPECT_EQ(message, "kept");
}

TEST(linh_user_scale_explicit, scaling_one_column_or_row) {
    HgLp lp = denseLp({5, 1}, {1, 0}, {3, 1}, {-1}, {4}, {{2, 1}});
    // A negative factor swaps the bounds: [1, 3] divided by -2 gives [-1.5, -0.5]. Cost and
    // entries are multiplied instead, 5 to -10 and 2 to -4, so that the products with the column
    // value stay the same.
    EXPECT_EQ(applyScalingToLpCol(lp, 0, -2), HgStatus::kOk);
    EXPECT_EQ(lp.col_lower_[0], -1.5);
    EXPECT_EQ(lp.col_upper_[0], -0.5);
    EXPECT_EQ(lp.col_cost_[0], -10);
    EXPECT_EQ(lp.a_matrix_.value_[0], -4);

    // Row sides are multiplied like the entries, and the negative factor swaps them too: [-1, 4]
    // times -0.5 gives [-2, 0.5]. The entry -4 left by the column scaling becomes 2.
    EXPECT_EQ(applyScalingToLpRow(lp, 0, -0.5), HgStatus::kOk);
    EXPECT_EQ(lp.row_lower_[0], -2);
    EXPECT_EQ(lp.row_upper_[0], 0.5);
    EXPECT_EQ(lp.a_matrix_.value_, (std::vector<double>{2, -0.5}));

    // A zero factor, a column index equal to the column count and a negative row index must each
    // be refused without changing the LP.
    const HgLp before = lp;
    EXPECT_EQ(applyScalingToLpCol(lp, 0, 0), HgStatus::kError);
    EXPECT_EQ(applyScalingToLpCol(lp, 2, 2), HgStatus::kError);
    EXPECT_EQ(applyScalingToLpRow(lp, -1, 2), HgStatus::kError);
    EXPECT_EQ(lp, before);
}

TEST(linh_automatic_objective_scale, tiny_costs_are_raised_as_far_as_the_largest_allows) {
    const struct {
        const char* name;
        std::vector<double> cost;
        int exponent;
    } cases[] = {
        {"no costs", {0, 0}, 0},
        {"costs of ordinary size", {-3, 2e-4, 5}, 0},
        // 1e-7 reaches 1e-4 (1000 times the tolerance) at 2^10.
        {"a cost of 1e-7 beside one of 1", {-1e-7, 1}, 10},
        {"every cost 1e-6", {1e-6, -1e-6}, 7},
        // 2^9 keeps 1000 below 1e6; 1e-7 reaches only 5e-5 there.
        {"a large cost limits the factor", {1e-7, 1000}, 9},
        {"a cost of 1e6 leaves no room", {1e-7, 1e6}, 0},
        {"infinite costs take no part", {1e-7, kInf, -kInf}, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(automaticObjectiveScale(c.cost, 1e-7), c.exponent) << c.name;
    // The threshold follows the tolerance.
    EXPECT_EQ(automaticObjectiveScale({1e-6, 1}, 1e-10), 0);
}

}  // namespace
}  // namespace linh
