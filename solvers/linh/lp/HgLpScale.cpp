/*
 * Decides whether an LP gets scaled, computes the column and row factors, and maps a scaled
 * solution back. considerScaling keeps, drops or renews a scaling; for a new one scaleLp sets the
 * factors to 1, has one of two matrix routines compute them and scale the matrix, and touches
 * costs and bounds only after that succeeded. The steps share their state through lp.scale_ and
 * lp.is_scaled_. A column factor s and a row factor r turn entry a into a * s * r, and the final
 * factors are powers of two, so scaling changes exponents rather than digits. The sweeps need a
 * column-wise matrix.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/util/HgValueAnalysis.h"

namespace linh {

namespace {
// Start value for a running minimum; it remains when nothing was compared.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A matrix whose entry magnitudes all lie in [kNoScaleMin, kNoScaleMax] is left unscaled.
constexpr double kNoScaleMin = 0.2;
// Both limits are inclusive, and 0.2 and 5 are reciprocal, so the interval is symmetric about 1 on
// a logarithmic scale.
constexpr double kNoScaleMax = 5.0;
// Costs take part in equilibration when their smallest nonzero magnitude is below this.
constexpr double kIncludeCostThreshold = 0.1;
// The passes are not tested for convergence; this fixed number bounds the work.
constexpr int kNumEquilibrationPasses = 6;
// A product of improvements below 1 means the scaled matrix is worse than the original by these
// measures.
constexpr double kRequiredImprovement = 1.0;
// Start values for running extremes, so the minimum starts huge and the maximum tiny. Their
// product is 1, hence a row or column without entries gets 1 / sqrt(1e200 * 1e-200) = 1 as its
// factor with no special case.
constexpr double kRunningMin = 1e200;
constexpr double kRunningMax = 1e-200;
// Divides a natural logarithm to turn it into a base-2 logarithm.
constexpr double kLn2 = 0.6931471805599453;

// Values of the option simplex_scale_strategy and of the strategy recorded in the scale. A value
// that is none of these four leads scaleLp to maxValueScaleMatrix.
constexpr int kStrategyOff = 0;
constexpr int kStrategyAuto = 1;
constexpr int kStrategyEquilibration = 2;
constexpr int kStrategyForcedEquilibration = 3;

// Limits a factor to [min_factor, max_factor], so that very small or large entries cannot produce
// extreme factors.
struct FactorClamp {
    double min_factor;
    double max_factor;
    double operator()(double value) const { return std::min(std::max(min_factor, value), max_factor); }
};

// The option is an exponent of two: 10 gives the range [1/1024, 1024]. As both ends are powers of
// two, rounding a clamped factor to a power of two cannot leave the range.
FactorClamp factorClamp(const HgOptions& options) {
    const double max_factor = std::ldexp(1.0, options.allowed_matrix_scale_factor);
    return {1.0 / max_factor, max_factor};
}

// Rounds on the logarithmic scale and needs a positive value. For 3, log2 is 1.585, plus 0.5 is
// 2.085, floor 2, so the result is 4; for 2.5 it is 1.32 + 0.5 = 1.82, floor 1, so the result is
// 2.
double nearestPowerOf2(double value) { return std::exp2(std::floor(std::log(value) / kLn2 + 0.5)); }

// Divides every entry by its column and row factors again, undoing a scaling that is not to be used.
void unscaleMatrix(HgLp& lp) {
    // Only the matrix needs undoing, since scaleLp changes costs and bounds after a routine has
    // accepted its scaling. The factors must still be in lp.scale_ here, so this runs before
    // scaleLp clears them.
    HgSparseMatrix& matrix = lp.a_matrix_;
    for (int col = 0; col < lp.num_col_; col++) {
        const double col_scale = lp.scale_.col[static_cast<std::size_t>(col)];
        for (int k = matrix.start_[static_cast<std::size_t>(col)]; k < matrix.start_[static_cast<std::size_t>(col) + 1];
             k++) {
            const auto uk = static_cast<std::size_t>(k);
            matrix.value_[uk] /= col_scale * lp.scale_.row[static_cast<std::size_t>(matrix.index_[uk])];
        }
    }
}

// The automatic choice becomes forced equilibration, which is therefore also the value recorded in
// the scale; auto itself is not recorded.
int scaleStrategyInUse(const HgOptions& options) {
    return options.simplex_scale_strategy == kStrategyAuto ? kStrategyForcedEquilibration
                                                           : options.simplex_scale_strategy;
}
}  // namespace

// Returns true when the scaling changed, by being dropped or newly computed, and false when the LP
// goes on with what it had, be that existing factors or none.
bool considerScaling(const HgOptions& options, HgLp& lp) {
    const bool allow_scaling = lp.num_col_ > 0 && options.simplex_scale_strategy != kStrategyOff;
    if (!allow_scaling && lp.scale_.has_scaling) {
        lp.clearScale();
        return true;
    }
    // A recorded strategy means that scaling was already considered, even if it was then declined,
    // so the same question is not worked out again. Auto accepts whatever strategy was recorded;
    // another setting must match it exactly, so going from 2 to 3 leads to a new computation.
    const bool keep = !allow_scaling || (lp.scale_.scale_strategy != kStrategyOff &&
                                         (options.simplex_scale_strategy == kStrategyAuto ||
                                          options.simplex_scale_strategy == lp.scale_.scale_strategy));
    if (keep) {
        // The factors may be present while the LP data is currently unscaled, so they are put on
        // again rather than recomputed.
        if (lp.scale_.has_scaling) lp.applyScale();
        return false;
    }
    // New factors must be derived from the unscaled values; otherwise they would build on the
    // previous scaling.
    lp.unapplyScale();
    // The level is a bit mask, and its lowest bit asks for an analysis before and, if scaling was
    // applied, after.
    const bool analyse = (options.analysis_level & 1) != 0;
    if (analyse) analyseLp(options.log_options, lp);
    scaleLp(options, lp, false);
    if (analyse && lp.is_scaled_) analyseLp(options.log_options, lp);
    return lp.is_scaled_;
}

// Computes and applies a new scaling. With force_scaling the test on the matrix range is skipped,
// but the chosen routine may still decline.
void scaleLp(const HgOptions& options, HgLp& lp, bool force_scaling) {
    lp.clearScaling();
    const int use_scale_strategy = scaleStrategyInUse(options);
    double min_value = kInf;
    double max_value = 0;
    lp.a_matrix_.range(min_value, max_value);
    // Entries from 0.5 to 4, for example, lie within [0.2, 5] and need no scaling.
    if (!force_scaling && min_value >= kNoScaleMin && max_value <= kNoScaleMax) {
        if (options.analysis_level != 0)
            hgLogDev(options.log_options, HgLogType::kInfo,
                     "Scaling: Matrix has [min, max] values of [%g, %g] within [%g, %g] so no scaling performed\n",
                     min_value, max_value, kNoScaleMin, kNoScaleMax);
        // Recording the strategy although nothing was scaled lets considerScaling keep this
        // decision at its next call.
        lp.scale_.scale_strategy = use_scale_strategy;
        return;
    }
    HgScale& scale = lp.scale_;
    // Both routines rely on factors of 1 at the start: equilibration reads the row factors in its
    // first pass, and the maximum-value routine leaves the factors of zero rows and columns as
    // they are.
    scale.col.assign(static_cast<std::size_t>(lp.num_col_), 1.0);
    scale.row.assign(static_cast<std::size_t>(lp.num_row_), 1.0);
    // Either routine leaves the matrix scaled when it returns true and back at its original values
    // when it returns false.
    const bool use_scaling =
        use_scale_strategy == kStrategyEquilibration || use_scale_strategy == kStrategyForcedEquilibration
            ? equilibrationScaleMatrix(options, lp, use_scale_strategy)
            : maxValueScaleMatrix(options, lp);
    if (use_scaling) {
        // A scaled column variable is x / s, so its bounds are divided by s while its cost is
        // multiplied by s, which leaves cost times value unchanged. With s = 4, the bound 8
        // becomes 2 and the cost 3 becomes 12. Factors are positive, so bounds keep their order
        // and infinite ones stay infinite.
        for (int col = 0; col < lp.num_col_; col++) {
            const auto ucol = static_cast<std::size_t>(col);
            lp.col_lower_[ucol] /= scale.col[ucol];
            lp.col_upper_[ucol] /= scale.col[ucol];
            lp.col_cost_[ucol] *= scale.col[ucol];
        }
        // The matrix row was multiplied by its factor, so the row activity and both its limits
        // grow by that same factor.
        for (int row = 0; row < lp.num_row_; row++) {
            const auto urow = static_cast<std::size_t>(row);
            lp.row_lower_[urow] *= scale.row[urow];
            lp.row_upper_[urow] *= scale.row[urow];
        }
        // The dimensions are stored with the factors because unscaleSolution has only the scale to
        // go by. The cost factor is 1, as the objective as a whole is not scaled.
        scale.has_scaling = true;
        scale.num_col = lp.num_col_;
        scale.num_row = lp.num_row_;
        scale.cost = 1.0;
        lp.is_scaled_ = true;
    } else {
        lp.clearScaling();
    }
    // Set after both branches, so that a declined attempt is remembered as well as a successful
    // one.
    scale.scale_strategy = use_scale_strategy;
}

// Alternates between column and row factors so that the smallest and largest magnitude in each
// become roughly reciprocal, then rounds the factors, scales the matrix and compares it with the
// original. Costs may influence the column factors, but they are not changed here.
bool equilibrationScaleMatrix(const HgOptions& options, HgLp& lp, int use_scale_strategy) {
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    HgSparseMatrix& matrix = lp.a_matrix_;
    std::vector<double>& col_scale = lp.scale_.col;
    std::vector<double>& row_scale = lp.scale_.row;
    const std::vector<int>& a_start = matrix.start_;
    const std::vector<int>& a_index = matrix.index_;
    std::vector<double>& a_value = matrix.value_;
    const auto col_begin = [&](int col) { return a_start[static_cast<std::size_t>(col)]; };
    const auto col_end = [&](int col) { return a_start[static_cast<std::size_t>(col) + 1]; };

    double original_matrix_min_value = kInf;
    double original_matrix_max_value = 0;
    // The start entry after the last column is the number of nonzeros, so start_ must hold num_col
    // + 1 entries.
    for (int k = 0, num_nz = col_begin(num_col); k < num_nz; k++) {
        const double value = std::fabs(a_value[static_cast<std::size_t>(k)]);
        original_matrix_min_value = std::min(original_matrix_min_value, value);
        original_matrix_max_value = std::max(original_matrix_max_value, value);
    }
    bool include_cost_in_scaling = false;
    if (num_col > 0) {
        // Zero costs are left out. With costs 0, 0.05 and 20 the minimum is 0.05, below 0.1, so
        // costs take part; if all are zero it stays infinite and they do not.
        double min_nonzero_cost = kInf;
        for (int col = 0; col < num_col; col++) {
            const double cost = std::fabs(lp.col_cost_[static_cast<std::size_t>(col)]);
            if (cost != 0) min_nonzero_cost = std::min(min_nonzero_cost, cost);
        }
        include_cost_in_scaling = min_nonzero_cost < kIncludeCostThreshold;
    }
    const FactorClamp clamp = factorClamp(options);

    // Row extremes are gathered while walking the columns, because the matrix offers no direct
    // access by row.
    std::vector<double> row_min_value(static_cast<std::size_t>(num_row), kRunningMin);
    std::vector<double> row_max_value(static_cast<std::size_t>(num_row), kRunningMax);
    // Each pass computes the column factors from the row factors of the pass before, then the row
    // factors from these new column factors.
    for (int pass = 0; pass < kNumEquilibrationPasses; pass++) {
        for (int col = 0; col < num_col; col++) {
            const auto ucol = static_cast<std::size_t>(col);
            double col_min_value = kRunningMin;
            double col_max_value = kRunningMax;
            const double cost = lp.col_cost_[ucol];
            // The cost acts like one more entry of the column, but without a row factor.
            if (include_cost_in_scaling && cost != 0) {
                col_min_value = std::min(std::fabs(cost), kRunningMin);
                col_max_value = std::max(std::fabs(cost), kRunningMax);
            }
            for (int k = col_begin(col); k < col_end(col); k++) {
                const auto uk = static_cast<std::size_t>(k);
                // The entry is seen with its row factor only; the old column factor is left out
                // because it is about to be replaced.
                const double value = std::fabs(a_value[uk]) * row_scale[static_cast<std::size_t>(a_index[uk])];
                col_min_value = std::min(col_min_value, value);
                col_max_value = std::max(col_max_value, value);
            }
            // The reciprocal geometric mean of the extremes centres the column around 1:
            // magnitudes 1 and 100 give 1 / sqrt(100) = 0.1 and become 0.1 and 10.
            col_scale[ucol] = clamp(1 / std::sqrt(col_min_value * col_max_value));
            for (int k = col_begin(col); k < col_end(col); k++) {
                const auto uk = static_cast<std::size_t>(k);
                const auto urow = static_cast<std::size_t>(a_index[uk]);
                // Here only the new column factor is applied, as the row factor is recomputed from
                // scratch below.
                const double value = std::fabs(a_value[uk]) * col_scale[ucol];
                row_min_value[urow] = std::min(row_min_value[urow], value);
                row_max_value[urow] = std::max(row_max_value[urow], value);
            }
        }
        // Must wait until all columns are done, since each column may still move the extremes of a
        // row.
        for (std::size_t row = 0; row < row_scale.size(); row++)
            row_scale[row] = clamp(1 / std::sqrt(row_min_value[row] * row_max_value[row]));
        // The reset after the last pass matters too, because the measuring sweep below reuses
        // these vectors for the scaled matrix.
        std::fill(row_min_value.begin(), row_min_value.end(), kRunningMin);
        std::fill(row_max_value.begin(), row_max_value.end(), kRunningMax);
    }

    // The ranges of the factors serve only the log.
    double min_col_scale = kRunningMin;
    double max_col_scale = kRunningMax;
    double min_row_scale = kRunningMin;
    double max_row_scale = kRunningMax;
    // Rounding is left until after the passes so that they work with the exact factors. It may
    // shift an entry by up to a factor of sqrt(2) for the column and again for the row.
    for (double& factor : col_scale) {
        factor = nearestPowerOf2(factor);
        min_col_scale = std::min(min_col_scale, factor);
        max_col_scale = std::max(max_col_scale, factor);
    }
    for (double& factor : row_scale) {
        factor = nearestPowerOf2(factor);
        min_row_scale = std::min(min_row_scale, factor);
        max_row_scale = std::max(max_row_scale, factor);
    }

    // Scale the matrix and measure the equilibration before and after in one sweep.
    std::vector<double> row_original_min(static_cast<std::size_t>(num_row), kRunningMin);
    std::vector<double> row_original_max(static_cast<std::size_t>(num_row), kRunningMax);
    // From here on, the quantities named original describe the matrix before scaling and their
    // counterparts the matrix after it.
    double matrix_min_value = kRunningMin;
    double matrix_max_value = 0;
    double original_col_log_sum = 0;
    double col_log_sum = 0;
    double min_original_col_equilibration = kRunningMin;
    double max_original_col_equilibration = 0;
    double min_col_equilibration = kRunningMin;
    double max_col_equilibration = 0;
    for (int col = 0; col < num_col; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        double col_original_min = kRunningMin;
        double col_original_max = kRunningMax;
        double col_min = kRunningMin;
        double col_max = kRunningMax;
        for (int k = col_begin(col); k < col_end(col); k++) {
            const auto uk = static_cast<std::size_t>(k);
            const auto urow = static_cast<std::size_t>(a_index[uk]);
            const double original_value = std::fabs(a_value[uk]);
            // The original magnitude has to be recorded before the entry is overwritten a few
            // steps further on.
            col_original_min = std::min(col_original_min, original_value);
            col_original_max = std::max(col_original_max, original_value);
            row_original_min[urow] = std::min(row_original_min[urow], original_value);
            row_original_max[urow] = std::max(row_original_max[urow], original_value);
            a_value[uk] *= col_scale[ucol] * row_scale[urow];
            const double value = std::fabs(a_value[uk]);
            col_min = std::min(col_min, value);
            col_max = std::max(col_max, value);
            row_min_value[urow] = std::min(row_min_value[urow], value);
            row_max_value[urow] = std::max(row_max_value[urow], value);
        }
        matrix_min_value = std::min(matrix_min_value, col_min);
        matrix_max_value = std::max(matrix_max_value, col_max);
        // This measure is 1 when the extremes are reciprocal, as for 0.5 and 2, below 1 when the
        // entries are large and above 1 when they are small. An empty column counts as 1.
        const double original_equilibration = 1 / std::sqrt(col_original_min * col_original_max);
        const double equilibration = 1 / std::sqrt(col_min * col_max);
        // Logarithms are summed so that the mean below is geometric, in which 1/4 and 4 average to
        // 1.
        original_col_log_sum += std::log(original_equilibration);
        col_log_sum += std::log(equilibration);
        min_original_col_equilibration = std::min(min_original_col_equilibration, original_equilibration);
        max_original_col_equilibration = std::max(max_original_col_equilibration, original_equilibration);
        min_col_equilibration = std::min(min_col_equilibration, equilibration);
        max_col_equilibration = std::max(max_col_equilibration, equilibration);
    }
    double original_row_log_sum = 0;
    double row_log_sum = 0;
    double min_original_row_equilibration = kRunningMin;
    double max_original_row_equilibration = 0;
    double min_row_equilibration = kRunningMin;
    double max_row_equilibration = 0;
    // Row measures have to wait for the full column sweep, which collected their extremes.
    for (std::size_t row = 0; row < row_scale.size(); row++) {
        const double original_equilibration = 1 / std::sqrt(row_original_min[row] * row_original_max[row]);
        const double equilibration = 1 / std::sqrt(row_min_value[row] * row_max_value[row]);
        original_row_log_sum += std::log(original_equilibration);
        row_log_sum += std::log(equilibration);
        min_original_row_equilibration = std::min(min_original_row_equilibration, original_equilibration);
        max_original_row_equilibration = std::max(max_original_row_equilibration, original_equilibration);
        min_row_equilibration = std::min(min_row_equilibration, equilibration);
        max_row_equilibration = std::max(max_row_equilibration, equilibration);
    }
    const double geomean_original_col = std::exp(original_col_log_sum / num_col);
    const double geomean_original_row = std::exp(original_row_log_sum / num_row);
    const double geomean_col = std::exp(col_log_sum / num_col);
    const double geomean_row = std::exp(row_log_sum / num_row);
    const HgLogOptions& log_options = options.log_options;
    const bool dev = options.log_dev_level != 0;
    if (dev) {
        hgLogDev(log_options, HgLogType::kInfo,
                 "Scaling: Original equilibration: min = %.4f;  mean = %.4f;  max = %.4f (cols);   min = %.4f;  "
                 "mean = %.4f;  max = %.4f (rows)\n",
                 min_original_col_equilibration, geomean_original_col, max_original_col_equilibration,
                 min_original_row_equilibration, geomean_original_row, max_original_row_equilibration);
        hgLogDev(log_options, HgLogType::kInfo,
                 "Scaling:    Final equilibration: min = %.4f;  mean = %.4f;  max = %.4f (cols);   min = %.4f;  "
                 "mean = %.4f;  max = %.4f (rows)\n",
                 min_col_equilibration, geomean_col, max_col_equilibration, min_row_equilibration, geomean_row,
                 max_row_equilibration);
    }
    // Folds a mean onto the side above 1, so that 0.25 and 4 count as equally far from the ideal
    // value 1.
    auto at_least_one = [](double value) { return std::max(value, 1 / value); };
    const double moc = at_least_one(geomean_original_col);
    const double mor = at_least_one(geomean_original_row);
    const double msc = at_least_one(geomean_col);
    const double msr = at_least_one(geomean_row);
    // Above 1 when the means moved closer to 1. Original means of 4 and 4 against final ones of 1
    // and 1 give sqrt(16 / 1) = 4.
    const double mean_equilibration_improvement = std::sqrt((moc * mor) / (msc * msr));
    // The spread between the best and worst centred column or row; 1 means that all are centred
    // alike.
    const double original_col_ratio = max_original_col_equilibration / min_original_col_equilibration;
    const double original_row_ratio = max_original_row_equilibration / min_original_row_equilibration;
    const double col_ratio = max_col_equilibration / min_col_equilibration;
    const double row_ratio = max_row_equilibration / min_row_equilibration;
    // Compares the summed spreads before and after: 8 + 8 against 2 + 2 gives an improvement of 4.
    const double extreme_equilibration_improvement =
        (original_col_ratio + original_row_ratio) / (col_ratio + row_ratio);
    // The largest over the smallest magnitude: entries from 0.01 to 100 have the ratio 10000, and
    // if scaling brings them into 0.5 to 2 the ratio is 4, an improvement of 2500.
    const double original_matrix_value_ratio = original_matrix_max_value / original_matrix_min_value;
    const double matrix_value_ratio = matrix_max_value / matrix_min_value;
    const double matrix_value_ratio_improvement = original_matrix_value_ratio / matrix_value_ratio;
    if (dev) {
        hgLogDev(log_options, HgLogType::kInfo,
                 "Scaling: Extreme equilibration improvement = ( %.4f + %.4f) / ( %.4f + %.4f) = %.4f / %.4f = "
                 "%.4f\n",
                 original_col_ratio, original_row_ratio, col_ratio, row_ratio, original_col_ratio + original_row_ratio,
                 col_ratio + row_ratio, extreme_equilibration_improvement);
        hgLogDev(log_options, HgLogType::kInfo,
                 "Scaling:    Mean equilibration improvement = sqrt(( %.4f * %.4f) / ( %.4f * %.4f)) = sqrt(%.4f / "
                 "%.4f) = %.4f\n",
                 moc, mor, msc, msr, moc * mor, msc * msr, mean_equilibration_improvement);
        hgLogDev(log_options, HgLogType::kInfo,
                 "Scaling: Yields [min, max, ratio] matrix values of [%0.4g, %0.4g, %0.4g]; Originally [%0.4g, "
                 "%0.4g, %0.4g]: Improvement of %0.4g\n",
                 matrix_min_value, matrix_max_value, matrix_value_ratio, original_matrix_min_value,
                 original_matrix_max_value, original_matrix_value_ratio, matrix_value_ratio_improvement);
        hgLogDev(log_options, HgLogType::kInfo, "Scaling:    Improves mean equilibration by factor = %0.4g\n",
                 mean_equilibration_improvement);
        hgLogDev(log_options, HgLogType::kInfo, "Scaling: Improves extreme equilibration by factor = %0.4g\n",
                 extreme_equilibration_improvement);
        hgLogDev(log_options, HgLogType::kInfo, "Scaling: Improves max/min matrix values by factor = %0.4g\n",
                 matrix_value_ratio_improvement);
    }
    // As a product, a loss in one measure can be outweighed by the others: 0.5 * 4 * 1 = 2 still
    // counts as an improvement.
    const double improvement_factor =
        extreme_equilibration_improvement * mean_equilibration_improvement * matrix_value_ratio_improvement;
    // Forced equilibration, and with it the automatic choice, keeps the scaling whatever the
    // product is. A product of exactly 1 is accepted.
    if (improvement_factor < kRequiredImprovement && use_scale_strategy != kStrategyForcedEquilibration) {
        unscaleMatrix(lp);
        if (dev)
            hgLogDev(log_options, HgLogType::kInfo,
                     "Scaling: Improvement factor %0.4g < %0.4g required, so no scaling applied\n", improvement_factor,
                     kRequiredImprovement);
        return false;
    }
    if (dev) {
        hgLogDev(log_options, HgLogType::kInfo,
                 "Scaling: Factors are in [%0.4g, %0.4g] for columns and in [%0.4g, %0.4g] for rows\n", min_col_scale,
                 max_col_scale, min_row_scale, max_row_scale);
        hgLogDev(log_options, HgLogType::kInfo, "Scaling: Improvement factor is (%0.4f >= %0.4f) so scale LP\n",
                 improvement_factor, kRequiredImprovement);
        // A single measure may have become worse although the scaling is kept, so each such case
        // is logged separately.
        if (extreme_equilibration_improvement < 1.0)
            hgLogDev(log_options, HgLogType::kWarning, "Scaling: Applying scaling with extreme improvement of %0.4g\n",
                     extreme_equilibration_improvement);
        if (mean_equilibration_improvement < 1.0)
            hgLogDev(log_options, HgLogType::kWarning,
                     "Scaling: Applying scaling with mean improvement of %0.4g (1.0)\n",
                     mean_equilibration_improvement);
        if (matrix_value_ratio_improvement < 1.0)
            hgLogDev(log_options, HgLogType::kWarning,
                     "Scaling: Applying scaling with matrix value ratio improvement of %0.4g\n",
                     matrix_value_ratio_improvement);
        if (improvement_factor < 10 * kRequiredImprovement)
            hgLogDev(log_options, HgLogType::kWarning,
                     "Scaling: Applying scaling with improvement factor %0.4g < 10*(%0.4g) improvement\n",
                     improvement_factor, kRequiredImprovement);
    }
    return true;
}

// Scales each row by its largest magnitude and then each column by its largest magnitude after row
// scaling, in one round. Returns false with the original matrix restored unless the ratio of
// largest to smallest magnitude shrinks.
bool maxValueScaleMatrix(const HgOptions& options, HgLp& lp) {
    const int num_col = lp.num_col_;
    HgSparseMatrix& matrix = lp.a_matrix_;
    std::vector<double>& col_scale = lp.scale_.col;
    std::vector<double>& row_scale = lp.scale_.row;
    const FactorClamp clamp = factorClamp(options);
    // Brings a maximum close to 1 with a power of two: for 100, log2(0.01) + 0.5 is about -6.14,
    // floor -7, so the factor is 1/128 and the maximum becomes about 0.78. The clamp limits are
    // powers of two themselves, so clamping after rounding keeps that property.
    const auto scaleFor = [&](double max_value) {
        return clamp(std::exp2(std::floor(std::log2(1 / max_value) + 0.5)));
    };

    std::vector<double> row_max_value(row_scale.size(), 0.0);
    double original_matrix_min_value = kInf;
    double original_matrix_max_value = 0;
    for (int col = 0; col < num_col; col++) {
        for (int k = matrix.start_[static_cast<std::size_t>(col)]; k < matrix.start_[static_cast<std::size_t>(col) + 1];
             k++) {
            const auto uk = static_cast<std::size_t>(k);
            const auto urow = static_cast<std::size_t>(matrix.index_[uk]);
            const double value = std::fabs(matrix.value_[uk]);
            row_max_value[urow] = std::max(row_max_value[urow], value);
            original_matrix_min_value = std::min(original_matrix_min_value, value);
            original_matrix_max_value = std::max(original_matrix_max_value, value);
        }
    }
    double min_row_scale = kInf;
    double max_row_scale = 0;
    for (std::size_t row = 0; row < row_scale.size(); row++) {
        // A row without a nonzero keeps its factor 1; taking the reciprocal of its maximum would
        // divide by zero.
        if (row_max_value[row] == 0) continue;
        row_scale[row] = scaleFor(row_max_value[row]);
        min_row_scale = std::min(min_row_scale, row_scale[row]);
        max_row_scale = std::max(max_row_scale, row_scale[row]);
    }
    double min_col_scale = kInf;
    double max_col_scale = 0;
    double matrix_min_value = kInf;
    double matrix_max_value = 0;
    for (int col = 0; col < num_col; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        const int begin = matrix.start_[ucol];
        const int end = matrix.start_[ucol + 1];
        double col_max_value = 0;
        for (int k = begin; k < end; k++) {
            const auto uk = static_cast<std::size_t>(k);
            // Row factors go in first, so the column maximum is taken over values that are already
            // row-scaled.
            matrix.value_[uk] *= row_scale[static_cast<std::size_t>(matrix.index_[uk])];
            col_max_value = std::max(col_max_value, std::fabs(matrix.value_[uk]));
        }
        // The column keeps factor 1 for the same reason as an empty row, and there is nothing left
        // to multiply.
        if (col_max_value == 0) continue;
        col_scale[ucol] = scaleFor(col_max_value);
        min_col_scale = std::min(min_col_scale, col_scale[ucol]);
        max_col_scale = std::max(max_col_scale, col_scale[ucol]);
        for (int k = begin; k < end; k++) {
            const auto uk = static_cast<std::size_t>(k);
            matrix.value_[uk] *= col_scale[ucol];
            const double value = std::fabs(matrix.value_[uk]);
            matrix_min_value = std::min(matrix_min_value, value);
            matrix_max_value = std::max(matrix_max_value, value);
        }
    }
    const double original_matrix_value_ratio = original_matrix_max_value / original_matrix_min_value;
    const double matrix_value_ratio = matrix_max_value / matrix_min_value;
    const double improvement = original_matrix_value_ratio / matrix_value_ratio;
    const bool dev = options.log_dev_level != 0;
    // Unlike equilibration, an unchanged ratio is not enough. The negated comparison also declines
    // when the value is not a number, as for a matrix without entries, where both ratios are 0 and
    // their quotient is 0 / 0.
    if (!(improvement > kRequiredImprovement)) {
        unscaleMatrix(lp);
        if (dev)
            hgLogDev(options.log_options, HgLogType::kInfo,
                     "Scaling: Improvement factor %0.4g < %0.4g required, so no scaling applied\n", improvement,
                     kRequiredImprovement);
        return false;
    }
    if (dev) {
        hgLogDev(options.log_options, HgLogType::kInfo,
                 "Scaling: Factors are in [%0.4g, %0.4g] for columns and in [%0.4g, %0.4g] for rows\n", min_col_scale,
                 max_col_scale, min_row_scale, max_row_scale);
        hgLogDev(options.log_options, HgLogType::kInfo,
                 "Scaling: Yields [min, max, ratio] matrix values of [%0.4g, %0.4g, %0.4g]; Originally [%0.4g, "
                 "%0.4g, %0.4g]: Improvement of %0.4g\n",
                 matrix_min_value, matrix_max_value, matrix_value_ratio, original_matrix_min_value,
                 original_matrix_max_value, original_matrix_value_ratio, improvement);
    }
    return true;
}

// Writes statistics of the LP to the development log and changes nothing; considerScaling calls it
// before and after scaling so that the two can be compared.
void analyseLp(const HgLogOptions& log_options, const HgLp& lp) {
    hgLogDev(log_options, HgLogType::kInfo, "%s model data: Analysis\n", lp.is_scaled_ ? "Scaled" : "Unscaled");
    const HgLogOptions* log = &log_options;
    if (lp.is_scaled_) {
        analyseVectorValues(log, "Column scaling factors", lp.num_col_, lp.scale_.col, true, lp.model_name_);
        analyseVectorValues(log, "Row    scaling factors", lp.num_row_, lp.scale_.row, true, lp.model_name_);
    }
    analyseVectorValues(log, "Column costs", lp.num_col_, lp.col_cost_, true, lp.model_name_);
    analyseVectorValues(log, "Column lower bounds", lp.num_col_, lp.col_lower_, true, lp.model_name_);
    analyseVectorValues(log, "Column upper bounds", lp.num_col_, lp.col_upper_, true, lp.model_name_);
    analyseVectorValues(log, "Row lower bounds", lp.num_row_, lp.row_lower_, true, lp.model_name_);
    analyseVectorValues(log, "Row upper bounds", lp.num_row_, lp.row_upper_, true, lp.model_name_);
    analyseVectorValues(log, "Matrix sparsity", lp.a_matrix_.numNz(), lp.a_matrix_.value_, true, lp.model_name_);
    // The sparsity analysis is given the starts as column starts, which holds only for column-wise
    // storage.
    if (lp.a_matrix_.isColwise())
        analyseMatrixSparsity(log_options, "Constraint matrix", lp.num_col_, lp.num_row_, lp.a_matrix_.start_,
                              lp.a_matrix_.index_);
    analyseModelBounds(log_options, "Column", lp.num_col_, lp.col_lower_, lp.col_upper_);
    analyseModelBounds(log_options, "Row", lp.num_row_, lp.row_lower_, lp.row_upper_);
}

// Turns the solution of the scaled LP into one of the original LP, in place. It must run once per
// solution, since a second call would apply the factors again. The solution vectors must cover the
// dimensions stored in the scale.
void unscaleSolution(HgSolution& solution, const HgScale& scale) {
    for (int col = 0; col < scale.num_col; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        // Inverts the division of the column variable by its factor: with factor 4, a scaled value
        // of 3 becomes 12.
        solution.col_value[ucol] *= scale.col[ucol];
        // A reduced cost scales like the cost, by the column factor, and so is divided by it: with
        // factor 4 and cost factor 1, 8 becomes 2.
        solution.col_dual[ucol] /= (scale.col[ucol] / scale.cost);
    }
    for (int row = 0; row < scale.num_row; row++) {
        const auto urow = static_cast<std::size_t>(row);
        // Rows go the opposite way to columns: the activity was multiplied by the row factor, so
        // it is divided here, while the dual is multiplied.
        solution.row_value[urow] /= scale.row[urow];
        solution.row_dual[urow] *= (scale.row[urow] * scale.cost);
    }
}

}  // namespace linh
