/*
 * Keeps a ring of positive measurement pairs in a record the caller owns, fits a linear and a
 * power model to it, and predicts from or reports on them. The caller must first initialise the
 * record. After that, updates fill the ring, and a regression turns its contents into coefficients
 * that predictions read until the next successful fit. Once the ring is full, each successful
 * regression also measures both models' errors and adds to running counts. Every function works on
 * the record passed in, and nothing else is kept between calls.
 */
#include "solvers/linh/util/HgRegression.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {

void logInfo(const char* text) { hgLogLine(inner_log_i, text); }

// The coefficient is stored already exponentiated, so no logarithm is taken here. A negative
// value0 with a fractional exponent gives NaN from pow.
double powerPrediction(const HgScatterData& data, double value0) {
    return data.log_coeff0_ * std::pow(value0, data.log_coeff1_);
}

double linearPrediction(const HgScatterData& data, double value0) {
    return value0 * data.linear_coeff1_ + data.linear_coeff0_;
}

}  // namespace

bool initialiseScatterData(int max_num_point, HgScatterData& scatter_data) {
    if (max_num_point <= 0) return false;
    scatter_data.max_num_point_ = max_num_point;
    scatter_data.num_point_ = 0;
    // Updates advance this index before writing, so -1 sends the first pair to slot 0.
    scatter_data.last_point_ = -1;
    // Both arrays get their full size now, because updates write by index and do not grow them.
    // Unfilled slots hold 0.0, which is not a valid measurement.
    scatter_data.value0_.assign(static_cast<std::size_t>(max_num_point), 0.0);
    scatter_data.value1_.assign(static_cast<std::size_t>(max_num_point), 0.0);
    // Clearing the flag is what retires the old coefficients: predictions are refused until a new
    // fit succeeds.
    scatter_data.have_regression_coeff_ = false;
    scatter_data.num_error_comparison_ = 0;
    scatter_data.num_awful_linear_ = 0;
    scatter_data.num_awful_log_ = 0;
    scatter_data.num_bad_linear_ = 0;
    scatter_data.num_bad_log_ = 0;
    scatter_data.num_fair_linear_ = 0;
    scatter_data.num_fair_log_ = 0;
    scatter_data.num_better_linear_ = 0;
    scatter_data.num_better_log_ = 0;
    return true;
}

bool updateScatterData(double value0, double value1, HgScatterData& scatter_data) {
    // The negated test also refuses NaN.
    if (!(value0 > 0) || !(value1 > 0)) return false;
    // A record never initialised has no slots to write to.
    if (scatter_data.max_num_point_ <= 0) return false;
    // Counts every accepted pair and does not wrap, so it can exceed the capacity. Readers take
    // the smaller of the two as the number of filled slots. With capacity 4, the sixth pair gives
    // num_point_ 6 and goes to slot 1, replacing the second pair.
    scatter_data.num_point_++;
    scatter_data.last_point_++;
    if (scatter_data.last_point_ == scatter_data.max_num_point_) scatter_data.last_point_ = 0;
    scatter_data.value0_.data()[scatter_data.last_point_] = value0;
    scatter_data.value1_.data()[scatter_data.last_point_] = value1;
    return true;
}

bool regressScatterData(HgScatterData& scatter_data) {
    if (scatter_data.num_point_ < kMinRegressionPoints) return true;
    // Limits the sums to filled slots; an unfilled slot would feed log(0) into them.
    const int num_point = std::min(scatter_data.max_num_point_, scatter_data.num_point_);
    double sum_x = 0;
    double sum_y = 0;
    double sum_xx = 0;
    double sum_xy = 0;
    double sum_log_x = 0;
    double sum_log_y = 0;
    double sum_log_xx = 0;
    double sum_log_xy = 0;
    for (int point = 0; point < num_point; point++) {
        const double x = scatter_data.value0_.data()[point];
        const double y = scatter_data.value1_.data()[point];
        sum_x += x;
        sum_y += y;
        sum_xx += x * x;
        sum_xy += x * y;
        const double log_x = std::log(x);
        const double log_y = std::log(y);
        sum_log_x += log_x;
        sum_log_y += log_y;
        sum_log_xx += log_x * log_x;
        sum_log_xy += log_x * log_y;
    }
    const double n = num_point;
    // This is n times the sum of squared deviations of x from its mean, so it is zero when all x
    // are equal and no slope exists. Five points with x = 2 give 5 * 20 - 10 * 10 = 0, and the fit
    // is skipped.
    const double linear_det = n * sum_xx - sum_x * sum_x;
    if (std::fabs(linear_det) < 1e-8) return true;
    // For the points (1,3), (2,5), (3,7), (4,9), (5,11) the sums are 15, 35, 55 and 125 and the
    // determinant is 50. The intercept is (35 * 55 - 15 * 125) / 50 = 1 and the slope is (5 * 125
    // - 15 * 35) / 50 = 2.
    scatter_data.linear_coeff0_ = (sum_y * sum_xx - sum_x * sum_xy) / linear_det;
    scatter_data.linear_coeff1_ = (n * sum_xy - sum_x * sum_y) / linear_det;
    const double log_det = n * sum_log_xx - sum_log_x * sum_log_x;
    if (std::fabs(log_det) < 1e-8) return true;
    // The power model is a straight line in logarithms, log y = log c0 + c1 log x, so the same
    // formulas apply and exp turns the intercept back into c0.
    scatter_data.log_coeff0_ = std::exp((sum_log_xx * sum_log_y - sum_log_x * sum_log_xy) / log_det);
    scatter_data.log_coeff1_ = (n * sum_log_xy - sum_log_x * sum_log_y) / log_det;
    // Set only after both fits have gone through, since one flag covers both models.
    scatter_data.have_regression_coeff_ = true;
    if (scatter_data.num_point_ < scatter_data.max_num_point_) return true;

    scatter_data.num_error_comparison_++;
    // The result needs no check: the flag was just set and the ring is full, the two conditions
    // for success.
    computeScatterDataRegressionError(scatter_data, false);
    const double linear_error = scatter_data.linear_regression_error_;
    const double log_error = scatter_data.log_regression_error_;
    // The levels are nested: an error of 3 counts as awful, bad and fair alike.
    if (linear_error > kAwfulRegressionError) scatter_data.num_awful_linear_++;
    if (log_error > kAwfulRegressionError) scatter_data.num_awful_log_++;
    if (linear_error > kBadRegressionError) scatter_data.num_bad_linear_++;
    if (log_error > kBadRegressionError) scatter_data.num_bad_log_++;
    if (linear_error > kFairRegressionError) scatter_data.num_fair_linear_++;
    if (log_error > kFairRegressionError) scatter_data.num_fair_log_++;
    // Equal errors count for neither model, so the two totals can add up to less than the number
    // of comparisons.
    if (linear_error < log_error) {
        scatter_data.num_better_linear_++;
    } else if (linear_error > log_error) {
        scatter_data.num_better_log_++;
    }
    return true;
}

bool computeScatterDataRegressionError(HgScatterData& scatter_data, bool print) {
    if (!scatter_data.have_regression_coeff_) return false;
    if (scatter_data.num_point_ < scatter_data.max_num_point_) return false;
    const int num_point = scatter_data.max_num_point_;
    // Both models are judged in units of value1, not in logarithms, so their sums can be compared
    // directly. The result is a total over the ring, not a mean, and so grows with the capacity.
    auto errorSum = [&](bool log_model, const char* title) {
        if (print) logInfo(title);
        double sum = 0;
        for (int point = 0; point < num_point; point++) {
            const double x = scatter_data.value0_.data()[point];
            const double y = scatter_data.value1_.data()[point];
            const double predicted = log_model ? powerPrediction(scatter_data, x) : linearPrediction(scatter_data, x);
            const double error = std::fabs(predicted - y);
            sum += error;
            if (print) logInfo(zb::ssb("%5d %10.4g %10.4g %10.4g %10.4g\n", point, x, y, predicted, error).c_str());
        }
        if (print) logInfo(zb::ssb("                                       %10.4g\n", sum).c_str());
        return sum;
    };
    scatter_data.log_regression_error_ =
        errorSum(true, "Log regression   Point     Value0     Value1 PredValue1      Error");
    scatter_data.linear_regression_error_ =
        errorSum(false, "Linear regression   Point     Value0     Value1 PredValue1      Error");
    return true;
}

bool predictFromScatterData(const HgScatterData& scatter_data, double value0, double& predicted_value1,
                            bool log_regression) {
    if (!scatter_data.have_regression_coeff_) return false;
    predicted_value1 = log_regression ? powerPrediction(scatter_data, value0) : linearPrediction(scatter_data, value0);
    return true;
}

bool printScatterData(const std::string& name, const HgScatterData& scatter_data) {
    if (scatter_data.num_point_ == 0) return true;
    logInfo(zb::ssb("%s scatter data\n", name.c_str()).c_str());
    const int num_point = std::min(scatter_data.max_num_point_, scatter_data.num_point_);
    int count = 0;
    auto printPoint = [&](int point) {
        count++;
        logInfo(zb::ssb("%d,%10.4g,%10.4g,%d\n", point, scatter_data.value0_.data()[point],
                        scatter_data.value1_.data()[point], count)
                    .c_str());
    };
    // Once the ring has wrapped, the oldest pair sits just after the newest. With capacity 4 and
    // six pairs, last_point_ is 1 and the slots print as 2, 3, 0, 1. Before that this loop does
    // nothing and the next one prints everything.
    for (int point = scatter_data.last_point_ + 1; point < num_point; point++) printPoint(point);
    for (int point = 0; point <= scatter_data.last_point_; point++) printPoint(point);
    // Coefficients are printed as they stand, even when no fit has succeeded yet.
    logInfo(zb::ssb("Linear regression coefficients,%10.4g,%10.4g\n", scatter_data.linear_coeff0_,
                    scatter_data.linear_coeff1_)
                .c_str());
    logInfo(
        zb::ssb("Log    regression coefficients,%10.4g,%10.4g\n", scatter_data.log_coeff0_, scatter_data.log_coeff1_)
            .c_str());
    return true;
}

void printScatterDataRegressionComparison(const std::string& name, const HgScatterData& scatter_data) {
    if (scatter_data.num_error_comparison_ == 0) return;
    logInfo(zb::ssb("\n%s scatter data regression\n", name.c_str()).c_str());
    logInfo(zb::ssb("%10d regression error comparisons\n", scatter_data.num_error_comparison_).c_str());
    logInfo(zb::ssb("%10d regression awful  linear (>%10.4g)\n", scatter_data.num_awful_linear_, kAwfulRegressionError)
                .c_str());
    logInfo(zb::ssb("%10d regression awful  log    (>%10.4g)\n", scatter_data.num_awful_log_, kAwfulRegressionError)
                .c_str());
    logInfo(zb::ssb("%10d regression bad    linear (>%10.4g)\n", scatter_data.num_bad_linear_, kBadRegressionError)
                .c_str());
    logInfo(
        zb::ssb("%10d regression bad    log    (>%10.4g)\n", scatter_data.num_bad_log_, kBadRegressionError).c_str());
    logInfo(zb::ssb("%10d regression fair   linear (>%10.4g)\n", scatter_data.num_fair_linear_, kFairRegressionError)
                .c_str());
    logInfo(
        zb::ssb("%10d regression fair   log    (>%10.4g)\n", scatter_data.num_fair_log_, kFairRegressionError).c_str());
    logInfo(zb::ssb("%10d regression better linear\n", scatter_data.num_better_linear_).c_str());
    logInfo(zb::ssb("%10d regression better log\n", scatter_data.num_better_log_).c_str());
}

}  // namespace linh
