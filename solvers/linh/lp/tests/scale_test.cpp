/*
 * Checks that matrix scaling picks power-of-two factors, narrows the entry range and can be undone
 * without rounding. considerScaling compares the option with the strategy recorded in lp.scale_,
 * then computes factors, drops them or leaves them, and its result tells whether the scaling
 * changed. unapplyScale takes the factors out of the LP but keeps them, so applyScale can put them
 * back later.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// min -x - y s.t. x + 2y <= 4, 3x + y <= 6 with its rows multiplied by 1e4 and 1e-4.
HgLp badlyScaledLp() {
    return denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {4e4, 6e-4}, {{1e4, 2e4}, {3e-4, 1e-4}});
}

// frexp returns a mantissa in [0.5, 1) for positive finite input, so a power of two gives exactly
// 0.5 and an exponent one too high: 8 = 0.5 * 2^4, hence the - 1. Zero and negative factors fail
// the mantissa test.
bool isPowerOfTwoWithin(double factor, int max_exponent) {
    int exponent = 0;
    const double mantissa = std::frexp(factor, &exponent);
    return mantissa == 0.5 && std::abs(exponent - 1) <= max_exponent;
}

class linh_lp_scale : public ::testing::TestWithParam<int> {
protected:
    testing::linh_log_root root;
    HgOptions options;
};

TEST_P(linh_lp_scale, factors_are_powers_of_two_and_unscaling_restores_the_lp_exactly) {
    options.simplex_scale_strategy = GetParam();
    HgLp lp = badlyScaledLp();
    const HgLp original = lp;
    EXPECT_TRUE(considerScaling(options, lp));
    ASSERT_TRUE(lp.is_scaled_);
    // Strategy 1 leaves the choice to the code, which settles on 3 for this LP; scale_ records the
    // strategy used, not the option.
    const int used = GetParam() == 1 ? 3 : GetParam();
    EXPECT_EQ(lp.scale_.scale_strategy, used);
    EXPECT_EQ(lp.scale_.cost, 1.0);
    for (double factor : lp.scale_.col) EXPECT_TRUE(isPowerOfTwoWithin(factor, options.allowed_matrix_scale_factor));
    for (double factor : lp.scale_.row) EXPECT_TRUE(isPowerOfTwoWithin(factor, options.allowed_matrix_scale_factor));
    double min_value = kInf;
    double max_value = 0;
    lp.a_matrix_.range(min_value, max_value);
    EXPECT_LT(max_value / min_value, 100) << "scaling narrows the entry range";

    // A solution of the scaled LP maps back to the unscaled one exactly.
    const std::vector<double> x = {1.6, 1.2};
    const std::vector<double> y = {0.5, 0.25};
    HgSolution scaled;
    // A scaled entry is row factor * a * column factor, so column values and row duals are divided
    // by their factor while column duals and row values are multiplied. With powers of two only
    // exponents change, which is why exact comparison works below.
    for (std::size_t j = 0; j < 2; j++) {
        scaled.col_value.push_back(x[j] / lp.scale_.col[j]);
        scaled.col_dual.push_back(3.0 * lp.scale_.col[j]);
    }
    for (std::size_t i = 0; i < 2; i++) {
        scaled.row_value.push_back(7.0 * lp.scale_.row[i]);
        scaled.row_dual.push_back(y[i] / lp.scale_.row[i]);
    }
    unscaleSolution(scaled, lp.scale_);
    EXPECT_EQ(scaled.col_value, x);
    EXPECT_EQ(scaled.col_dual, (std::vector<double>{3.0, 3.0}));
    EXPECT_EQ(scaled.row_value, (std::vector<double>{7.0, 7.0}));
    EXPECT_EQ(scaled.row_dual, y);

    lp.unapplyScale();
    EXPECT_TRUE(lp.equalButForScalingAndNames(original));
    // The same option keeps the recorded strategy: no new factors.
    lp.applyScale();
    EXPECT_FALSE(considerScaling(options, lp));
    EXPECT_TRUE(lp.is_scaled_);
}

std::string strategyName(const ::testing::TestParamInfo<int>& param_info) {
    // Indexed by the strategy value itself, so a value added to the suite above 4 needs a name
    // here or the read runs past the array.
    static const char* const kNames[] = {"off", "auto", "equilibration", "forced_equilibration", "max_value"};
    return kNames[param_info.param];
}

INSTANTIATE_TEST_SUITE_P(strategies, linh_lp_scale, ::testing::Values(1, 2, 3, 4), strategyName);

TEST(linh_lp_scale_rules, a_matrix_of_ones_is_not_scaled_and_not_tried_again) {
    testing::linh_log_root root;
    HgOptions options;
    HgLp lp = denseLp({1, 1}, {0, 0}, {1, 1}, {0}, {1}, {{1, 1}});
    EXPECT_FALSE(considerScaling(options, lp));
    EXPECT_FALSE(lp.is_scaled_);
    // The strategy is recorded even though no factors were applied; that record lets the second
    // call stop early.
    EXPECT_EQ(lp.scale_.scale_strategy, 2);
    EXPECT_FALSE(considerScaling(options, lp));
}

TEST(linh_lp_scale_rules, strategy_off_drops_existing_factors) {
    testing::linh_log_root root;
    HgOptions options;
    HgLp lp = badlyScaledLp();
    ASSERT_TRUE(considerScaling(options, lp));
    lp.unapplyScale();
    options.simplex_scale_strategy = 0;
    // True because the kept factors are discarded; the next call finds none left and reports no
    // change.
    EXPECT_TRUE(considerScaling(options, lp));
    EXPECT_FALSE(lp.scale_.has_scaling);
    EXPECT_FALSE(considerScaling(options, lp));
}

TEST(linh_lp_scale_rules, max_value_scaling_leaves_an_empty_column_at_one) {
    testing::linh_log_root root;
    HgOptions options;
    options.simplex_scale_strategy = 4;
    HgLp lp = denseLp({1, 0, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0}, {1, 1}, {{1e3, 0, 2e3}, {1e-3, 0, 3e-3}});
    scaleLp(options, lp);
    ASSERT_TRUE(lp.is_scaled_);
    // A column of zeros has no largest entry to divide by, so its factor has to stay neutral.
    EXPECT_EQ(lp.scale_.col[1], 1.0);
}

}  // namespace
}  // namespace linh
