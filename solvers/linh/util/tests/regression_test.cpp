/*
 * Checks the scatter data record, a ring of points to which a straight line and a power law are
 * fitted. Points go in first, regressScatterData then computes the coefficients of both models,
 * and only after that can a value be predicted. Once the ring is full, a regression also compares
 * the errors of the two models and updates the counters. Most inputs lie exactly on a known curve,
 * so the expected coefficients can be read off the points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/util/HgRegression.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

// More points than capacity are allowed; the later ones overwrite the oldest. The expectations
// make a refused point fail the calling test.
HgScatterData withPoints(int capacity, const std::vector<std::pair<double, double>>& points) {
    HgScatterData data;
    EXPECT_TRUE(initialiseScatterData(capacity, data));
    for (const auto& [x, y] : points) EXPECT_TRUE(updateScatterData(x, y, data));
    return data;
}

TEST(linh_regression, refuses_bad_capacity_and_non_positive_values) {
    HgScatterData data;
    EXPECT_FALSE(initialiseScatterData(0, data));
    EXPECT_FALSE(updateScatterData(1, 1, data)) << "a record without slots records nothing";
    ASSERT_TRUE(initialiseScatterData(3, data));
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 1}, {1, -2}, {NAN, 1}}) {
        EXPECT_FALSE(updateScatterData(x, y, data)) << x << ", " << y;
    }
    // Refused points leave the record as initialised: no points, and -1 as the last position.
    EXPECT_EQ(data.num_point_, 0);
    EXPECT_EQ(data.last_point_, -1);
}

TEST(linh_regression, the_ring_overwrites_its_oldest_point) {
    HgScatterData data = withPoints(3, {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    // num_point_ counts all points offered and accepted, not the slots in use: the fourth goes to
    // slot 0 of three.
    EXPECT_EQ(data.num_point_, 4);
    EXPECT_EQ(data.last_point_, 0);
    EXPECT_EQ(data.value0_, (std::vector<double>{4, 2, 3}));
}

TEST(linh_regression, five_points_on_a_line_fit_both_models) {
    HgScatterData data = withPoints(10, {{1, 3}, {2, 5}, {3, 7}, {4, 9}});
    // An impossible result for these points, so an unwanted write by the refused prediction would
    // show.
    double predicted = -1;
    EXPECT_FALSE(predictFromScatterData(data, 2, predicted));
    EXPECT_EQ(predicted, -1) << "no prediction before a regression";
    regressScatterData(data);
    EXPECT_FALSE(data.have_regression_coeff_) << "four points are too few";

    ASSERT_TRUE(updateScatterData(5, 11, data));
    regressScatterData(data);
    ASSERT_TRUE(data.have_regression_coeff_);
    // The points follow y = 1 + 2x, so x = 10 gives 21.
    EXPECT_NEAR(data.linear_coeff0_, 1, 1e-12);
    EXPECT_NEAR(data.linear_coeff1_, 2, 1e-12);
    ASSERT_TRUE(predictFromScatterData(data, 10, predicted));
    EXPECT_NEAR(predicted, 21, 1e-10);
    EXPECT_EQ(data.num_error_comparison_, 0) << "no comparison before the ring is full";
}

TEST(linh_regression, power_law_points_are_fitted_exactly_by_the_power_model) {
    // y = 3 x^2 on a full ring: the power model is exact, the linear one is not.
    HgScatterData data = withPoints(5, {{1, 3}, {2, 12}, {3, 27}, {4, 48}, {5, 75}});
    regressScatterData(data);
    ASSERT_TRUE(data.have_regression_coeff_);
    // The coefficient is the factor 3 itself and not its logarithm; the prediction is 3 * 10^2 =
    // 300. The final argument true asks for the power model.
    EXPECT_NEAR(data.log_coeff0_, 3, 1e-10);
    EXPECT_NEAR(data.log_coeff1_, 2, 1e-10);
    double predicted = 0;
    ASSERT_TRUE(predictFromScatterData(data, 10, predicted, true));
    EXPECT_NEAR(predicted, 300, 1e-8);
    EXPECT_EQ(data.num_error_comparison_, 1);
    EXPECT_EQ(data.num_better_log_, 1);
    EXPECT_EQ(data.num_better_linear_, 0);
    EXPECT_EQ(data.num_awful_linear_, 1);
    EXPECT_EQ(data.num_fair_log_, 0);
}

TEST(linh_regression, equal_value0_gives_no_coefficients) {
    // With a single x value the spread in x is zero, and a slope would mean dividing by it.
    HgScatterData data = withPoints(5, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}});
    regressScatterData(data);
    EXPECT_FALSE(data.have_regression_coeff_);
    EXPECT_EQ(data.num_error_comparison_, 0);
}

TEST(linh_regression, equal_errors_count_for_neither_model) {
    // y = x: both models are exact, so their errors are equal (zero).
    HgScatterData data = withPoints(5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    regressScatterData(data);
    EXPECT_EQ(data.num_error_comparison_, 1);
    EXPECT_NEAR(data.linear_regression_error_, 0, 1e-12);
    EXPECT_NEAR(data.log_regression_error_, 0, 1e-12);
    EXPECT_EQ(data.num_better_linear_ + data.num_better_log_, 0);
}

TEST(linh_regression, printing_lists_points_from_oldest_to_newest) {
    testing::linh_log_root root;
    HgScatterData data = withPoints(3, {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    EXPECT_TRUE(printScatterData("Col", data));
    EXPECT_TRUE(root.log().contains("Col scatter data"));
    // Fields are slot, both values and a running number. Slot 0 was overwritten by the fourth
    // point, so the oldest one left is in slot 1 and the listing wraps round to 0.
    const std::vector<std::string> points = {"1,         2,        20,1", "2,         3,        30,2",
                                             "0,         4,        40,3"};
    std::vector<std::string> printed;
    for (const auto& entry : root.log().entries()) {
        // Point lines are recognised by their comma; coefficient lines are left out.
        if (entry.text.find(',') != std::string::npos && entry.text.find("coefficients") == std::string::npos) {
            printed.push_back(entry.text);
        }
    }
    EXPECT_EQ(printed, points);
    root.log().reset();
    printScatterDataRegressionComparison("Col", data);
    EXPECT_TRUE(root.log().entries().empty()) << "nothing before a comparison";
}

}  // namespace
}  // namespace linh
