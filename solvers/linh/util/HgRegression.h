#pragma once
// HgScatterData: a ring of the most recent pairs (value0, value1) of two positive measurements, a linear model
// value1 = c0 + c1 value0 and a power model value1 = c0 value0^c1 fitted to them by least squares, predictions
// from either model, and counts of how well the two models fit once the ring is full.
#include <string>
#include <vector>

namespace linh {

inline constexpr double kAwfulRegressionError = 2.0;
inline constexpr double kBadRegressionError = 0.2;
inline constexpr double kFairRegressionError = 0.02;
// Fewer stored points than this give no regression.
inline constexpr int kMinRegressionPoints = 5;

struct HgScatterData {
    int max_num_point_ = 0;
    int num_point_ = 0;
    int last_point_ = -1;
    std::vector<double> value0_;
    std::vector<double> value1_;
    bool have_regression_coeff_ = false;
    double linear_coeff0_ = 0;
    double linear_coeff1_ = 0;
    double linear_regression_error_ = 0;
    double log_coeff0_ = 0;
    double log_coeff1_ = 0;
    double log_regression_error_ = 0;
    int num_error_comparison_ = 0;
    int num_awful_linear_ = 0;
    int num_awful_log_ = 0;
    int num_bad_linear_ = 0;
    int num_bad_log_ = 0;
    int num_fair_linear_ = 0;
    int num_fair_log_ = 0;
    int num_better_linear_ = 0;
    int num_better_log_ = 0;
};

// An empty ring of max_num_point slots and zero comparison counts; the coefficients and errors keep their values.
// False, with nothing changed, for a capacity below 1.
bool initialiseScatterData(int max_num_point, HgScatterData& scatter_data);
// Records a pair in the next slot of the ring; false, recording nothing, when either value is not positive.
bool updateScatterData(double value0, double value1, HgScatterData& scatter_data);
// Fits both models to the stored points (from kMinRegressionPoints on) and, once the ring is full, compares
// their errors. Always true.
bool regressScatterData(HgScatterData& scatter_data);
// The sums of absolute errors of both models over a full ring, optionally written to the log; false without
// coefficients or before the ring is full.
bool computeScatterDataRegressionError(HgScatterData& scatter_data, bool print = false);
// value1 predicted from value0 by the power model (log_regression) or the linear one; false, with the output
// untouched, before any regression.
bool predictFromScatterData(const HgScatterData& scatter_data, double value0, double& predicted_value1,
                            bool log_regression = false);
// The stored points from the oldest to the newest and both models' coefficients, to the log.
bool printScatterData(const std::string& name, const HgScatterData& scatter_data);
// The comparison counts, to the log.
void printScatterDataRegressionComparison(const std::string& name, const HgScatterData& scatter_data);

}  // namespace linh
