/*
 * Scales a model by powers of two, one exponent for the objective and one for the bounds, and
 * counts the values this would make too large, too small or zero. The scale data carry the
 * exponents and limits in and the counts out, so they must be initialised first. Each scaling
 * function can run as a trial that only counts, or apply its products. The logged version of
 * userScaleLp uses this to leave the LP untouched when the trial reports an error. Two further
 * functions scale a single column or row by any nonzero factor.
 */
#include "solvers/linh/lp/HgUserScale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "math/objective_scale.h"

namespace linh {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// An empty integrality vector means that all columns are continuous.
bool nonContinuous(const std::vector<HgVarType>& integrality, std::size_t col) {
    return !integrality.empty() && integrality[col] != HgVarType::kContinuous;
}

// Counts a nonzero value that the product turned into zero.
void countZeroed(double value, double product, HgUserScaleData& data) {
    if (value != 0 && product == 0) data.num_zeroed_values++;
}

// Scales a finite bound and counts a product beyond the infinite bound; infinite bounds stay as they are.
void scaleBound(double& bound, double factor, double infinite_bound, int32_t& num_infinite, HgUserScaleData& data,
                bool apply) {
    // Skipped before the product is formed, so an infinite bound is never counted as one that the
    // scaling made infinite.
    if (std::isinf(bound)) return;
    const double product = bound * factor;
    if (std::fabs(product) > infinite_bound) num_infinite++;
    countZeroed(bound, product, data);
    if (apply) bound = product;
}

// Adds a leading space, the count and the noun, with an s for more than one: 2 and " infinite
// cost" give " 2 infinite costs".
void appendCount(std::string& message, int count, const char* what) {
    message += " " + std::to_string(count) + what;
    if (count > 1) message += "s";
}

}  // namespace

// Starts from a default object, so that no count of an earlier scaling survives, and then copies
// in the exponents and limits.
void HgUserScaleData::initialise(int user_objective_scale_, int user_bound_scale_, double infinite_cost_,
                                 double infinite_bound_, double small_matrix_value_, double large_matrix_value_) {
    *this = HgUserScaleData();
    user_objective_scale = user_objective_scale_;
    user_bound_scale = user_bound_scale_;
    infinite_cost = infinite_cost_;
    infinite_bound = infinite_bound_;
    small_matrix_value = small_matrix_value_;
    large_matrix_value = large_matrix_value_;
}

// An exponent of 3 gives 8 and one of -2 gives 0.25. Multiplying by a power of two leaves the
// mantissa alone, so it is exact unless the result overflows or becomes subnormal.
double HgUserScaleData::costScale() const { return std::ldexp(1.0, user_objective_scale); }

double HgUserScaleData::boundScale() const { return std::ldexp(1.0, user_bound_scale); }

namespace {
// Both 2^exponent, which scales, and 2^-exponent, which unscales, must be normal doubles.
bool exponentOk(int exponent) {
    // The exponent 1022 passes. 1023 does not, because 2^-1023 is subnormal, although 2^1023
    // itself is a normal double.
    return std::isnormal(std::ldexp(1.0, exponent)) && std::isnormal(std::ldexp(1.0, -exponent));
}
}  // namespace

bool HgUserScaleData::scaleFactorsOk() const {
    return exponentOk(user_objective_scale) && exponentOk(user_bound_scale);
}

// When there is nothing to warn about, the message is left as it was.
bool HgUserScaleData::scaleWarning(std::string& message) const {
    if (num_small_matrix_values == 0) return false;
    message = "User scaling of 2**(" + std::to_string(user_bound_scale) + ") for bounds yields " +
              std::to_string(num_small_matrix_values) + " small matrix value";
    if (num_small_matrix_values > 1) message += "s";
    return true;
}

// Factors that cannot be used are reported alone, before any count is looked at. Otherwise the
// message names the nonzero exponents and then the kinds of values that went wrong. With an
// objective exponent of 3 and two infinite costs it reads: User scaling of 2**(3) for costs yields
// 2 infinite costs.
bool HgUserScaleData::scaleError(std::string& message) const {
    if (!scaleFactorsOk()) {
        // 2^e is a normal double only for e in [-1022, 1023]; beyond it every scaled value would be lost.
        message = "User scaling of";
        bool written = false;
        if (!exponentOk(user_objective_scale)) {
            message += " 2**(" + std::to_string(user_objective_scale) + ") for costs";
            written = true;
        }
        if (!exponentOk(user_bound_scale)) {
            if (written) message += " and";
            message += " 2**(" + std::to_string(user_bound_scale) + ") for bounds";
        }
        message += " gives a zero, infinite or subnormal scale factor";
        return true;
    }
    // Small matrix values are absent from this test because they only cause a warning.
    if (num_infinite_costs == 0 && num_infinite_hessian_values == 0 && num_infinite_col_bounds == 0 &&
        num_infinite_row_bounds == 0 && num_large_matrix_values == 0 && num_zeroed_values == 0)
        return false;
    message = "User scaling of";
    if (user_objective_scale != 0) message += " 2**(" + std::to_string(user_objective_scale) + ") for costs";
    if (user_bound_scale != 0) {
        if (user_objective_scale != 0) message += " and";
        message += " 2**(" + std::to_string(user_bound_scale) + ") for bounds";
    }
    message += " yields";
    // Tells the later parts whether they need a separator. The choice between a comma and "and"
    // looks ahead at the bound counts, so a new kind of value has to be fitted into these
    // conditions.
    bool written = false;
    if (num_infinite_costs > 0) {
        appendCount(message, num_infinite_costs, " infinite cost");
        written = true;
    }
    if (num_infinite_hessian_values > 0) {
        if (written) message += num_infinite_col_bounds > 0 || num_infinite_row_bounds > 0 ? "," : " and";
        appendCount(message, num_infinite_hessian_values, " infinite Hessian value");
        written = true;
    }
    if (num_infinite_col_bounds > 0) {
        if (written) message += num_infinite_row_bounds > 0 ? "," : " and";
        appendCount(message, num_infinite_col_bounds, " infinite column bound");
        written = true;
    }
    if (num_infinite_row_bounds > 0) {
        if (written) message += " and";
        appendCount(message, num_infinite_row_bounds, " infinite row bound");
        written = true;
    }
    if (num_large_matrix_values > 0) {
        if (written) message += ", and";
        appendCount(message, num_large_matrix_values, " large matrix value");
        written = true;
    }
    if (num_zeroed_values > 0) {
        if (written) message += ", and";
        appendCount(message, num_zeroed_values, " nonzero value");
        message += " flushed to zero";
    }
    return true;
}

// The scale data hold copies, so call this again after the options change.
void initialiseUserScaleData(const HgOptions& options, HgUserScaleData& data) {
    data.initialise(options.user_objective_scale, options.user_bound_scale, options.infinite_cost,
                    options.infinite_bound, options.small_matrix_value, options.large_matrix_value);
}

int automaticObjectiveScale(const std::vector<double>& cost, double dual_feasibility_tolerance, double infinite_cost) {
    return zb::math::objective_scale_exponent(cost, dual_feasibility_tolerance, infinite_cost);
}

// The count of zeroed values is shared by all four parts, which only add to it, so it is reset
// here. The other counts are reset by the part that owns them, which makes it possible to run this
// twice on the same data.
void userScaleLp(HgLp& lp, HgUserScaleData& data, bool apply) {
    data.num_zeroed_values = 0;
    userScaleCosts(lp.integrality_, lp.col_cost_, data, apply);
    userScaleColBounds(lp.integrality_, lp.col_lower_, lp.col_upper_, data, apply);
    userScaleMatrix(lp.integrality_, lp.a_matrix_, data, apply);
    userScaleRowBounds(lp.row_lower_, lp.row_upper_, data, apply);
}

HgStatus userScaleLp(HgLp& lp, HgUserScaleData& data, const HgLogOptions& log_options) {
    // A trial run that fills the counts and changes nothing in the LP.
    userScaleLp(lp, data, false);
    const HgStatus status = userScaleStatus(log_options, data);
    // A warning does not stop the scaling; only an error returns before the LP is changed.
    if (status == HgStatus::kError) return status;
    userScaleLp(lp, data, true);
    return status;
}

void userScaleCosts(const std::vector<HgVarType>& integrality, std::vector<double>& cost, HgUserScaleData& data,
                    bool apply) {
    data.num_infinite_costs = 0;
    if (data.user_objective_scale == 0 && data.user_bound_scale == 0) return;
    const double cost_scale = data.costScale();
    const double bound_scale = data.boundScale();
    for (std::size_t col = 0; col < cost.size(); col++) {
        const double value = cost[col];
        // Continuous columns are scaled through their bounds, the others keep their units and take
        // the bound factor in the cost instead. With exponents 1 and 2, a cost of 3 becomes 6 for
        // a continuous column and 24 for an integer one. Either way the objective grows by 8,
        // since 6 * 4x = 24x.
        const double product = (nonContinuous(integrality, col) ? value * bound_scale : value) * cost_scale;
        if (std::fabs(product) > data.infinite_cost) data.num_infinite_costs++;
        countZeroed(value, product, data);
        if (apply) cost[col] = product;
    }
}

void userScaleColBounds(const std::vector<HgVarType>& integrality, std::vector<double>& lower,
                        std::vector<double>& upper, HgUserScaleData& data, bool apply) {
    data.num_infinite_col_bounds = 0;
    if (data.user_bound_scale == 0) return;
    const double bound_scale = data.boundScale();
    for (std::size_t col = 0; col < lower.size(); col++) {
        // Values of such a column keep their meaning, so its bounds stay; its cost and matrix
        // entries take the factor instead.
        if (nonContinuous(integrality, col)) continue;
        scaleBound(lower[col], bound_scale, data.infinite_bound, data.num_infinite_col_bounds, data, apply);
        scaleBound(upper[col], bound_scale, data.infinite_bound, data.num_infinite_col_bounds, data, apply);
    }
}

// Row activities must grow by the bound factor. Continuous columns bring it through their own
// values, so only entries of the other columns are multiplied, and an LP without integrality needs
// no change here.
void userScaleMatrix(const std::vector<HgVarType>& integrality, HgSparseMatrix& matrix, HgUserScaleData& data,
                     bool apply) {
    data.num_small_matrix_values = 0;
    data.num_large_matrix_values = 0;
    if (data.user_bound_scale == 0 || integrality.empty()) return;
    if (matrix.num_col_ == 0 || matrix.num_row_ == 0) return;
    const double bound_scale = data.boundScale();
    auto scaleEntry = [&](double& value) {
        const double product = value * bound_scale;
        const double magnitude = std::fabs(product);
        // Both limits are inclusive, and an entry is counted as small or as large, not both. A
        // nonzero entry that becomes zero is also counted as zeroed.
        if (magnitude <= data.small_matrix_value) {
            data.num_small_matrix_values++;
        } else if (magnitude >= data.large_matrix_value) {
            data.num_large_matrix_values++;
        }
        countZeroed(value, product, data);
        if (apply) value = product;
    };
    const int num_vec = matrix.isColwise() ? matrix.num_col_ : matrix.num_row_;
    for (int vec = 0; vec < num_vec; vec++) {
        for (int el = matrix.start_[static_cast<std::size_t>(vec)];
             el < matrix.start_[static_cast<std::size_t>(vec + 1)]; el++) {
            const auto entry = static_cast<std::size_t>(el);
            // Stored row-wise, the vector number is the row and the column has to be read from the
            // index.
            const int col = matrix.isColwise() ? vec : matrix.index_[entry];
            if (nonContinuous(integrality, static_cast<std::size_t>(col))) scaleEntry(matrix.value_[entry]);
        }
    }
}

// All rows are scaled, as every row activity grows by the bound factor whatever the types of its
// columns.
void userScaleRowBounds(std::vector<double>& lower, std::vector<double>& upper, HgUserScaleData& data, bool apply) {
    data.num_infinite_row_bounds = 0;
    if (data.user_bound_scale == 0) return;
    const double bound_scale = data.boundScale();
    for (std::size_t row = 0; row < lower.size(); row++) {
        scaleBound(lower[row], bound_scale, data.infinite_bound, data.num_infinite_row_bounds, data, apply);
        scaleBound(upper[row], bound_scale, data.infinite_bound, data.num_infinite_row_bounds, data, apply);
    }
}

// Does not reset the count of zeroed values but adds to it, so a Hessian handled after the LP
// shares the LP's count.
void userScaleHessian(HgHessian& hessian, HgUserScaleData& data, bool apply) {
    data.num_infinite_hessian_values = 0;
    if (hessian.dim_ == 0) return;
    if (data.user_objective_scale == 0 && data.user_bound_scale == 0) return;
    const double cost_scale = data.costScale();
    const double inverse_bound_scale = std::ldexp(1.0, -data.user_bound_scale);
    const int num_nz = hessian.numNz();
    for (int el = 0; el < num_nz; el++) {
        double& value = hessian.value_[static_cast<std::size_t>(el)];
        // The objective grows by the cost factor times the bound factor, and a product of two
        // scaled columns already brings the bound factor twice, so one has to be divided out. With
        // exponents 1 and 2, a value of 8 becomes 8 * 2 / 4 = 4.
        const double product = (value * cost_scale) * inverse_bound_scale;
        if (std::fabs(product) > data.infinite_cost) data.num_infinite_hessian_values++;
        countZeroed(value, product, data);
        if (apply) value = product;
    }
}

// Logs the warning before the error, and an error replaces the warning as the status. Call it
// after a counting run, since it only reads the counts.
HgStatus userScaleStatus(const HgLogOptions& log_options, const HgUserScaleData& data) {
    HgStatus status = HgStatus::kOk;
    std::string message;
    // With a factor that is not a normal double the counts mean nothing: only the error is reported.
    if (data.scaleFactorsOk() && data.scaleWarning(message)) {
        hgLogUser(log_options, HgLogType::kWarning, "%s\n", message.c_str());
        status = HgStatus::kWarning;
    }
    if (data.scaleError(message)) {
        hgLogUser(log_options, HgLogType::kError, "%s\n", message.c_str());
        status = HgStatus::kError;
    }
    return status;
}

// Replaces the column's variable x by x / factor, so the cost is multiplied and the bounds are
// divided. A zero factor or a column out of range returns an error before anything is changed.
HgStatus applyScalingToLpCol(HgLp& lp, int col, double factor) {
    if (factor == 0 || col < 0 || col >= lp.num_col_) return HgStatus::kError;
    const auto j = static_cast<std::size_t>(col);
    lp.a_matrix_.scaleCol(col, factor);
    lp.col_cost_[j] *= factor;
    const double lower = lp.col_lower_[j];
    const double upper = lp.col_upper_[j];
    if (factor > 0) {
        lp.col_lower_[j] = lower / factor;
        lp.col_upper_[j] = upper / factor;
    } else {
        // A negative factor reverses the interval, so the bounds change places: [1, 4] with a
        // factor of -2 becomes [-2, -0.5]. An infinite upper bound turns into a lower bound of
        // minus infinity.
        lp.col_lower_[j] = upper / factor;
        lp.col_upper_[j] = lower / factor;
    }
    return HgStatus::kOk;
}

// Multiplies a whole row, so its bounds are multiplied too, where those of a column are divided.
// The arguments are tested before the LP is touched.
HgStatus applyScalingToLpRow(HgLp& lp, int row, double factor) {
    if (factor == 0 || row < 0 || row >= lp.num_row_) return HgStatus::kError;
    const auto i = static_cast<std::size_t>(row);
    lp.a_matrix_.scaleRow(row, factor);
    const double lower = lp.row_lower_[i];
    const double upper = lp.row_upper_[i];
    if (factor > 0) {
        lp.row_lower_[i] = lower * factor;
        lp.row_upper_[i] = upper * factor;
    } else {
        // Swapped for the same reason as in a column: [1, 4] with a factor of -2 becomes [-8, -2].
        lp.row_lower_[i] = upper * factor;
        lp.row_upper_[i] = lower * factor;
    }
    return HgStatus::kOk;
}

}  // namespace linh
