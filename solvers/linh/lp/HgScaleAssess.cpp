/*
 * Measures the magnitudes of a model's costs, bounds, matrix entries and Hessian values, logs
 * their ranges and warns of extreme ones. From the largest bounds and costs it derives
 * power-of-two exponents that would bring them within limits, and stores these as suggestions in
 * the user scale data. The model itself is only read; applying a suggestion is left to the caller.
 * The bound suggestion is computed before the objective one, which depends on it.
 */
#include "solvers/linh/lp/HgScaleAssess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace linh {

namespace {

// The limits themselves count as comfortable, because the comparisons with them are strict.
constexpr double kExcessivelyLarge = 1e6;
constexpr double kExcessivelySmall = 1e-4;

// Minimum and maximum of the absolute finite nonzero values seen.
struct Range {
    // Starting with the ends the wrong way round lets the first value added replace both, and lets
    // an untouched range be merged into another without effect.
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    void add(double value) {
        const double magnitude = std::fabs(value);
        // A zero says nothing about scale, and an infinite bound stands for no bound at all, so
        // neither may widen the range.
        if (magnitude == 0 || std::isinf(magnitude) || std::isnan(magnitude)) return;
        if (magnitude < min) min = magnitude;
        if (magnitude > max) max = magnitude;
    }
    void add(const Range& other) {
        if (other.min < min) min = other.min;
        if (other.max > max) max = other.max;
    }
    // An empty end reads as 0.
    double lo() const { return std::isinf(min) ? 0.0 : min; }
    // Reading an untouched range as 0 makes both tests below false, so absent data raise no
    // warning.
    double hi() const { return std::isinf(max) ? 0.0 : max; }
    // The first test is needed because an untouched range reads as 0, which would otherwise pass
    // as excessively small.
    bool small() const { return lo() > 0 && lo() < kExcessivelySmall; }
    bool large() const { return hi() > kExcessivelyLarge; }
};

// The binary and decimal exponents of the ratio that brings `value` to the
// edge of the comfortable range; 0 and 0 when it is inside.
void scaleExponents(double value, int& binary, int& decimal) {
    // Stays 0 when the value is within the limits or is 0 itself; the ratio then becomes 1 and
    // both exponents 0.
    double target = 0;
    if (value > kExcessivelyLarge) {
        target = kExcessivelyLarge;
    } else if (value > 0 && value < kExcessivelySmall) {
        target = kExcessivelySmall;
    }
    const double ratio = target > 0 ? target / value : 1.0;
    // Exponents round away from zero so that the scaled value reaches the limit or passes inside
    // it. A value of 5e6 has ratio 0.2 and gives binary -3, bringing it to 625000, and decimal -1,
    // bringing it to 500000.
    if (ratio < 1) {
        binary = static_cast<int>(std::floor(std::log2(ratio)));
        decimal = static_cast<int>(std::floor(std::log10(ratio)));
    } else {
        // For small values the rounding is upward: 3e-5 has a ratio of about 3.33 and gives binary
        // 2, so it becomes 1.2e-4, and decimal 1, so it becomes 3e-4.
        binary = static_cast<int>(std::ceil(std::log2(ratio)));
        decimal = static_cast<int>(std::ceil(std::log10(ratio)));
    }
}

// One advice line: scaling by a power of ten unless the user already scales,
// and the option value that would do it by a power of two.
void logAdvice(const HgLogOptions& log_options, const char* scale_format, const char* option_name, int decimal,
               int applied, int binary, int suggested) {
    std::string advice;
    char buffer[250];
    // The scale_format text must take exactly one int. The power of ten is offered only when no
    // scaling is applied yet, while `suggested` is a complete option value that already includes
    // the applied one.
    if (decimal != 0 && applied == 0) {
        std::snprintf(buffer, sizeof(buffer), scale_format, decimal);
        advice = buffer;
        if (binary != 0) advice += ", or";
    }
    if (binary != 0) {
        // Without the power-of-ten half, the line still needs its opening words.
        if (advice.empty()) advice = "   Consider";
        std::snprintf(buffer, sizeof(buffer), " setting the %s option to %d", option_name, suggested);
        advice += buffer;
    }
    if (!advice.empty()) hgLogDev(log_options, HgLogType::kWarning, "%s\n", advice.c_str());
}

}  // namespace

void assessExcessiveObjectiveBoundScaling(HgLogOptions log_options, const HgModel& model,
                                          HgUserScaleData& user_scale_data) {
    const HgLp& lp = model.lp_;
    // A model without columns or without rows returns here with nothing logged and the stored
    // suggestions unchanged.
    if (lp.num_col_ == 0 || lp.num_row_ == 0) return;
    const int applied_objective = user_scale_data.user_objective_scale;
    const int applied_bound = user_scale_data.user_bound_scale;
    const bool user_scaled = applied_objective != 0 || applied_bound != 0;
    if (user_scaled) {
        std::string what;
        char buffer[250];
        // The share of the objective scale the solver chose itself is
        // called automatic: the user set no option for it.
        const int automatic = user_scale_data.automatic_objective_scale;
        // The applied objective scale includes the automatic share, so the difference is what the
        // user asked for: applied 5 with automatic 2 leaves 3.
        const int by_user = applied_objective - automatic;
        if (by_user != 0) {
            std::snprintf(buffer, sizeof(buffer), " user_objective_scale option value of %d", by_user);
            what += buffer;
        }
        if (automatic != 0) {
            std::snprintf(buffer, sizeof(buffer), "%s the automatic objective scale of %d (costs times 2^%d)",
                          by_user != 0 ? " and" : "", automatic, automatic);
            what += buffer;
        }
        if (applied_objective != 0 && applied_bound != 0) what += " and";
        if (applied_bound != 0) {
            std::snprintf(buffer, sizeof(buffer), " user_bound_scale option value of %d", applied_bound);
            what += buffer;
        }
        hgLogUser(log_options, HgLogType::kInfo, "Assessing costs and bounds after applying%s\n", what.c_str());
    }

    Range discrete_cost, continuous_cost, discrete_bound, continuous_bound, row_bound, hessian;
    const bool has_types = !lp.integrality_.empty();
    for (int col = 0; col < lp.num_col_; col++) {
        const size_t j = static_cast<size_t>(col);
        // Every type but kContinuous counts as discrete here, semi-continuous and implied integer
        // columns included.
        const bool discrete = has_types && lp.integrality_[j] != HgVarType::kContinuous;
        (discrete ? discrete_cost : continuous_cost).add(lp.col_cost_[j]);
        Range& bound = discrete ? discrete_bound : continuous_bound;
        bound.add(lp.col_lower_[j]);
        bound.add(lp.col_upper_[j]);
    }
    // The matrix range is printed as gathered: infinite entries leave it
    // {inf, -inf}.
    double matrix_min = std::numeric_limits<double>::infinity();
    double matrix_max = -std::numeric_limits<double>::infinity();
    const int num_nz = lp.a_matrix_.numNz();
    for (int el = 0; el < num_nz; el++) {
        const double magnitude = std::fabs(lp.a_matrix_.value_[static_cast<size_t>(el)]);
        if (magnitude == 0 || std::isinf(magnitude) || std::isnan(magnitude)) continue;
        if (magnitude < matrix_min) matrix_min = magnitude;
        if (magnitude > matrix_max) matrix_max = magnitude;
    }
    for (int row = 0; row < lp.num_row_; row++) {
        row_bound.add(lp.row_lower_[static_cast<size_t>(row)]);
        row_bound.add(lp.row_upper_[static_cast<size_t>(row)]);
    }
    const int hessian_num_nz = model.hessian_.dim_ > 0 ? model.hessian_.numNz() : 0;
    for (int el = 0; el < hessian_num_nz; el++) hessian.add(model.hessian_.value_[static_cast<size_t>(el)]);
    // The merged ranges serve the log line and the warnings; the discrete and continuous parts
    // stay separate for the suggestions further down.
    Range cost = discrete_cost;
    cost.add(continuous_cost);
    Range col_bound = discrete_bound;
    col_bound.add(continuous_bound);

    std::string line = " Coeffic ranges :";
    char buffer[250];
    if (num_nz > 0) {
        std::snprintf(buffer, sizeof(buffer), " Matrix values: {min = %f, max = %f};", matrix_min, matrix_max);
        line += buffer;
    }
    std::snprintf(buffer, sizeof(buffer), " Cost: {min = %f, max = %f};", cost.lo(), cost.hi());
    line += buffer;
    if (hessian_num_nz > 0) {
        std::snprintf(buffer, sizeof(buffer), " Hessian: {min = %f, max = %f};", hessian.lo(), hessian.hi());
        line += buffer;
    }
    std::snprintf(buffer, sizeof(buffer), " Bound: {min = %f, max = %f};", col_bound.lo(), col_bound.hi());
    line += buffer;
    std::snprintf(buffer, sizeof(buffer), " RHS: {min = %f, max = %f};", row_bound.lo(), row_bound.hi());
    line += buffer;
    hgLogUser(log_options, HgLogType::kInfo, "%s", line.c_str());

    const char* subject = user_scaled ? "User-scaled problem" : "Problem";
    // Pairs each test with its message. Every format takes the subject as its single string
    // argument, so a new entry must do the same.
    const struct {
        bool found;
        const char* format;
    } findings[] = {
        {cost.small(), "%s has some excessively small costs\n"},
        {cost.large(), "%s has some excessively large costs\n"},
        {hessian.small(), "%s has some excessively small Hessian values\n"},
        {hessian.large(), "%s has some excessively large Hessian values\n"},
        {col_bound.small(), "%s has some excessively small column bounds\n"},
        {col_bound.large(), "%s has some excessively large column bounds\n"},
        {row_bound.small(), "%s has some excessively small row bounds\n"},
        {row_bound.large(), "%s has some excessively large row bounds\n"},
    };
    for (const auto& finding : findings)
        if (finding.found) hgLogDev(log_options, HgLogType::kWarning, finding.format, subject);

    // Bounds of discrete columns never drive the bound suggestion.
    const double bound_value = std::max(row_bound.hi(), continuous_bound.hi());
    // Only the largest magnitude decides. Row bounds from 1e-6 to 100 draw a warning above, but
    // with no larger continuous bound they lead to no suggested change, since 100 lies within the
    // limits.
    int bound_binary = 0;
    int bound_decimal = 0;
    scaleExponents(bound_value, bound_binary, bound_decimal);
    // The bounds were measured with the applied scale already in them, so the new exponent is a
    // further step: applied -3 and another -2 make -5. With nothing to change, the suggestion
    // equals the applied value.
    const int suggested_bound = applied_bound + bound_binary;
    user_scale_data.suggested_user_bound_scale = suggested_bound;

    // Discrete costs move with the suggested bound scaling.
    const double cost_value =
        std::max({discrete_cost.hi() * std::ldexp(1.0, suggested_bound), continuous_cost.hi(), hessian.hi()});
    // The value judged here already includes the bound suggestion. If that is -3, a largest
    // discrete cost of 8e6 counts as 1e6, which sits on the limit and asks for no objective
    // scaling.
    int objective_binary = 0;
    int objective_decimal = 0;
    scaleExponents(cost_value, objective_binary, objective_decimal);
    const int suggested_objective = applied_objective + objective_binary;
    user_scale_data.suggested_user_objective_scale = suggested_objective;

    // The plus flag in the format always prints a sign, giving 1e-1 or 1e+2. Nothing is logged
    // when both exponents are 0.
    logAdvice(log_options, "   Consider scaling the objective by 1e%+1d", "user_objective_scale", objective_decimal,
              applied_objective, objective_binary, suggested_objective);
    logAdvice(log_options, "   Consider scaling the    bounds by 1e%+1d", "user_bound_scale", bound_decimal,
              applied_bound, bound_binary, suggested_bound);
}

}  // namespace linh
