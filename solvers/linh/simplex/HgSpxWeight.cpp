// SimplexDataK: running densities, the choice of PRICE technique, PRICE
// itself, and the dual edge weights with the steepest-edge-to-Devex switch.
#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {
// Weights never fall below this through a steepest edge update.
constexpr double kMinDualSteepestEdgeWeight = 1e-4;
// Column PRICE pays once the BTRAN result is this dense (strategy 3).
constexpr double kDensityForColumnPrice = 0.75;
// Row PRICE with switch goes dense once its result passes this density.
constexpr double kDensityForRowPriceSwitch = 0.1;
// The measure tested against this is a squared density ratio, so 1000 means the DSE result is more
// than about 31.6 times as dense as the densest of the other three results.
constexpr double kCostlyDseMeasureLimit = 1000.0;
// At or below this density a DSE solve is not counted as costly, however large the ratio is.
constexpr double kCostlyDseMinimumDensity = 0.01;
// Costly iterations must exceed this share of the iterations since initialiseControl before cost
// alone causes a switch.
constexpr double kCostlyDseFractionNumTotalIteration = 0.05;
// Cost is not acted on until the iterations since initialiseControl exceed this share of columns
// plus rows.
constexpr double kCostlyDseFractionNumTot = 0.1;
}  // namespace

// Resets the statistics that the density, weight error and switching code below accumulates. Only
// edge weight strategy -1 lets switchToDevex return true; with any other value the measures are
// still kept but cause no switch.
void SimplexDataK::initialiseControl() {
    info_.allow_dual_steepest_edge_to_devex_switch = options_->simplex_dual_edge_weight_strategy == -1;
    info_.dual_steepest_edge_weight_log_error_threshold = options_->dual_steepest_edge_weight_log_error_threshold;
    // Baseline for the iteration counts in switchToDevex. It is reset together with
    // num_costly_DSE_iteration, so that the costly share is taken over the same span of
    // iterations.
    info_.control_iteration_count0 = iteration_count_;
    info_.col_aq_density = 0;
    info_.row_ep_density = 0;
    info_.row_ap_density = 0;
    info_.row_DSE_density = 0;
    info_.col_steepest_edge_density = 0;
    info_.col_basic_feasibility_change_density = 0;
    info_.row_basic_feasibility_change_density = 0;
    info_.col_BFRT_density = 0;
    info_.primal_col_density = 0;
    info_.dual_col_density = 1;
    info_.costly_DSE_frequency = 0;
    info_.num_costly_DSE_iteration = 0;
    info_.costly_DSE_measure = 0;
    info_.average_log_low_DSE_weight_error = 0;
    info_.average_log_high_DSE_weight_error = 0;
}

// Exponential running average in which the latest result weighs 5%. Starting from 0, two results
// of density 1 give 0.05 and then 0.0975, so one unusual result hardly moves the prediction.
void SimplexDataK::updateOperationResultDensity(double local_density, double& density) const {
    density = 0.95 * density + 0.05 * local_density;
}

// Strategy 0 always prices by column, 2 by row with switch, and 3 by column above the density
// limit and otherwise by row with switch; any other value means plain row PRICE. Under strategy 3
// both flags can be true, so the caller must test use_col_price first.
void SimplexDataK::choosePriceTechnique(int price_strategy, double row_ep_density, bool& use_col_price,
                                        bool& use_row_price_w_switch) const {
    use_col_price = price_strategy == 0 || (price_strategy == 3 && row_ep_density > kDensityForColumnPrice);
    use_row_price_w_switch = price_strategy == 2 || price_strategy == 3;
}

// Forms the tableau row row_ap from the BTRAN result row_ep. The technique is chosen from the
// actual density of this row_ep, not from the running average, so it can change from one call to
// the next.
void SimplexDataK::tableauRowPrice(bool quad_precision, const HgVectorBase<double>& row_ep,
                                   HgVectorBase<double>& row_ap, int debug_report) {
    analysis_.simplexTimerStart(PriceClock);
    const int num_row = lp_.num_row_;
    const int num_col = lp_.num_col_;
    const double local_density = num_row > 0 ? static_cast<double>(row_ep.count) / num_row : 0;
    bool use_col_price;
    bool use_row_price_w_switch;
    choosePriceTechnique(info_.price_strategy, local_density, use_col_price, use_row_price_w_switch);
    if (analysis_.analyse_summary_data) {
        analysis_.operationRecordBefore(kSimplexNlaPriceAp, row_ep, use_col_price ? 1.0 : info_.row_ep_density);
        if (use_col_price)
            analysis_.num_col_price++;
        else if (use_row_price_w_switch)
            analysis_.num_row_price_with_switch++;
        else
            analysis_.num_row_price++;
    }
    row_ap.clear();
    if (use_col_price) {
        // Only the nonbasic columns: the basic ones take no part in the
        // ratio test or the dual update.
        lp_.a_matrix_.priceByColumn(quad_precision, row_ap, row_ep, basis_.nonbasicFlag_.data(), debug_report);
    } else if (use_row_price_w_switch) {
        // The running row_ap density passed here comes from earlier calls, as it is updated only
        // after PRICE has finished.
        ar_matrix_.priceByRowWithSwitch(quad_precision, row_ap, row_ep, info_.row_ap_density, 0,
                                        kDensityForRowPriceSwitch, debug_report);
    } else {
        ar_matrix_.priceByRow(quad_precision, row_ap, row_ep, debug_report);
    }
    // An LP without columns has no density to record, and the test avoids dividing by zero.
    if (num_col > 0) updateOperationResultDensity(static_cast<double>(row_ap.count) / num_col, info_.row_ap_density);
    if (analysis_.analyse_summary_data) analysis_.operationRecordAfter(kSimplexNlaPriceAp, row_ap);
    analysis_.simplexTimerStop(PriceClock);
}

// Prices without passing the nonbasic flags, so basic columns are not singled out as they are in
// the column branch of tableauRowPrice. The running densities are left alone.
void SimplexDataK::fullPrice(const HgVectorBase<double>& full_col, HgVectorBase<double>& full_row) {
    analysis_.simplexTimerStart(PriceFullClock);
    full_row.clear();
    if (analysis_.analyse_summary_data) analysis_.operationRecordBefore(kSimplexNlaPriceFull, full_col, 1.0);
    lp_.a_matrix_.priceByColumn(false, full_row, full_col, -2);
    if (analysis_.analyse_summary_data) analysis_.operationRecordAfter(kSimplexNlaPriceFull, full_row);
    analysis_.simplexTimerStop(PriceFullClock);
}

// Computes one reduced cost from scratch as the variable's own cost less the basic costs times its
// tableau column. With cost 5, entries 2 and -1, and basic costs 1 and 3 in those rows, the result
// is 5 - 2 + 3 = 6. The first count entries of index must list the nonzero rows, since no other
// rows are visited.
double SimplexDataK::computeDualForTableauColumn(int iVar, const HgVectorBase<double>& tableau_column) const {
    double dual = info_.workCost_[static_cast<size_t>(iVar)];
    for (int k = 0; k < tableau_column.count; k++) {
        const int iRow = tableau_column.index[static_cast<size_t>(k)];
        dual -= tableau_column.array[static_cast<size_t>(iRow)] *
                info_.workCost_[static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(iRow)])];
    }
    return dual;
}

// Replaces every row's weight by an exact one at the price of one BTRAN per row, which is costly
// on large LPs. dual_edge_weight_ must already hold num_row entries, as it is not resized here.
// The argument initial affects only the log message.
void SimplexDataK::computeDualSteepestEdgeWeights(bool initial) {
    if (analysis_.analyse_simplex_time) {
        analysis_.simplexTimerStart(SimplexIzDseWtClock);
        analysis_.simplexTimerStart(DseIzClock);
    }
    const int num_row = lp_.num_row_;
    // One work vector serves all rows; computeDualSteepestEdgeWeight clears it at the start of
    // each call.
    HgVectorBase<double> row_ep;
    row_ep.setup(num_row);
    for (int iRow = 0; iRow < num_row; iRow++)
        dual_edge_weight_[static_cast<size_t>(iRow)] = computeDualSteepestEdgeWeight(iRow, row_ep);
    if (analysis_.analyse_simplex_time) {
        analysis_.simplexTimerStop(SimplexIzDseWtClock);
        analysis_.simplexTimerStop(DseIzClock);
        if (initial)
            hgLogDev(options_->log_options, HgLogType::kDetailed, "Computed %d initial DSE weights in %gs\n", num_row,
                     analysis_.simplexTimerRead(SimplexIzDseWtClock));
    }
}

// Solves BTRAN with the unit vector of iRow, which yields row iRow of the basis inverse in scaled
// space, and takes the weight from its norm. The contents of row_ep are overwritten.
double SimplexDataK::computeDualSteepestEdgeWeight(int iRow, HgVectorBase<double>& row_ep) {
    row_ep.clear();
    row_ep.count = 1;
    row_ep.index[0] = iRow;
    row_ep.array[static_cast<size_t>(iRow)] = 1;
    row_ep.packFlag = false;
    simplex_nla_.btranInScaledSpace(row_ep, info_.row_ep_density, serialFactorClock());
    const int num_row = lp_.num_row_;
    // Feeds the expected density handed to the next BTRAN, so a sweep over all rows also shifts
    // this average.
    updateOperationResultDensity(static_cast<double>(row_ep.count) / num_row, info_.row_ep_density);
    return row_ep.norm2();
}

// Updates the weights after a basis change without new solves, adding a * (W * a + m * t) for
// column entry a, pivotal weight W, multiplier m and DSE entry t. With weight 2, a = 0.5, W = 4, m
// = -3 and t = 1 the result is 2 + 0.5 * (2 - 3) = 1.5. row_out supplies only a scale factor; its
// own weight goes through the same formula as the others.
void SimplexDataK::updateDualSteepestEdgeWeights(int row_out, int variable_in, const HgVectorBase<double>* column,
                                                 double new_pivotal_edge_weight, double dse_multiplier,
                                                 const double* dual_steepest_edge_array) {
    analysis_.simplexTimerStart(UpdateDualSteepestEdgeWeightClock);
    const int num_row = lp_.num_row_;
    const int weight_size = static_cast<int>(dual_edge_weight_.size());
    if (weight_size < num_row)
        inner_log_i(
            zb::ssb("SimplexDataK::updateDualSteepestEdgeWeights solve %d: dual_edge_weight_.size() = %d < %d\n",
                    debug_solve_call_num_, weight_size, num_row)
                .c_str());
    const double* column_array = column->array.data();
    const int* column_index = column->index.data();
    int to_entry;
    // sparseLoopStyle also sets to_entry. When use_indices is false, the loop counter is itself
    // the row number and zeros are met on the way.
    const bool use_indices = simplex_nla_.sparseLoopStyle(column->count, num_row, to_entry);
    const double out_scale = simplex_in_scaled_space_ ? 1.0 : simplex_nla_.basicColScaleFactor(row_out);
    const double in_scale = simplex_in_scaled_space_ ? 1.0 : simplex_nla_.variableScaleFactor(variable_in);
    for (int k = 0; k < to_entry; k++) {
        const int iRow = use_indices ? column_index[k] : k;
        // Rows beyond a short weight vector are skipped.
        if (iRow >= weight_size) continue;
        double aa_iRow = column_array[iRow];
        // A zero entry leaves the weight exactly as it was, without applying the minimum.
        if (aa_iRow == 0) continue;
        double dse_value = dual_steepest_edge_array[iRow];
        if (!simplex_in_scaled_space_) {
            // Converts the entry by the scale factors of the row's basic variable and of the
            // entering variable. An entry of 6 with factors 2 and 0.5 becomes 6 / 2 * 0.5 = 1.5.
            aa_iRow = aa_iRow / simplex_nla_.basicColScaleFactor(iRow) * in_scale;
            dse_value /= out_scale;
        }
        double& weight = dual_edge_weight_[static_cast<size_t>(iRow)];
        // Cancellation in the update could drive a weight to zero or below, which would spoil its
        // use as a divisor or in a logarithm, hence the floor.
        weight = std::max(kMinDualSteepestEdgeWeight,
                          weight + aa_iRow * (new_pivotal_edge_weight * aa_iRow + dse_multiplier * dse_value));
    }
    analysis_.simplexTimerStop(UpdateDualSteepestEdgeWeightClock);
}

// Devex weights can only grow here: each becomes the larger of itself and the pivotal weight times
// the squared column entry. With weight 3, pivotal weight 2 and entry 2 the result is max(3, 8) =
// 8. Zero entries need no test, since they give 0 and leave a nonnegative weight unchanged.
void SimplexDataK::updateDualDevexWeights(const HgVectorBase<double>* column, double new_pivotal_edge_weight) {
    analysis_.simplexTimerStart(UpdateDualDevexWeightClock);
    const int num_row = lp_.num_row_;
    const int weight_size = static_cast<int>(dual_edge_weight_.size());
    if (weight_size < num_row)
        inner_log_i(zb::ssb("SimplexDataK::updateDualDevexWeights solve %d: dual_edge_weight_.size() = %d < %d\n",
                            debug_solve_call_num_, weight_size, num_row)
                        .c_str());
    const double* column_array = column->array.data();
    const int* column_index = column->index.data();
    int to_entry;
    const bool use_indices = simplex_nla_.sparseLoopStyle(column->count, num_row, to_entry);
    for (int k = 0; k < to_entry; k++) {
        const int iRow = use_indices ? column_index[k] : k;
        if (iRow >= weight_size) continue;
        const double aa_iRow = column_array[iRow];
        double& weight = dual_edge_weight_[static_cast<size_t>(iRow)];
        weight = std::max(weight, new_pivotal_edge_weight * aa_iRow * aa_iRow);
    }
    analysis_.simplexTimerStop(UpdateDualDevexWeightClock);
}

// Compares an updated weight with its exact value and feeds the accuracy test in switchToDevex.
// Both weights must be positive, as their ratio goes into a logarithm.
void SimplexDataK::assessDSEWeightError(double computed_edge_weight, double updated_edge_weight) {
    // The divisor is at least 1, so for small weights this is an absolute error. An exact weight
    // of 4 against an updated 2 gives 0.5.
    const double error = std::fabs(updated_edge_weight - computed_edge_weight) / std::max(computed_edge_weight, 1.0);
    edge_weight_error_ = error;
    if (error > options_->dual_steepest_edge_weight_error_tolerance)
        hgLogDev(options_->log_options, HgLogType::kInfo, "Dual steepest edge weight error is %g\n", error);
    // Each call moves just one of the averages and leaves the other undecayed. The larger weight
    // is always the numerator, so the logarithms are nonnegative and errors in opposite directions
    // cannot cancel. Exact 4 against updated 2 adds 0.01 * log(2), about 0.0069, to the low
    // average.
    if (computed_edge_weight > updated_edge_weight)
        info_.average_log_low_DSE_weight_error =
            0.99 * info_.average_log_low_DSE_weight_error + 0.01 * std::log(computed_edge_weight / updated_edge_weight);
    else
        info_.average_log_high_DSE_weight_error = 0.99 * info_.average_log_high_DSE_weight_error +
                                                  0.01 * std::log(updated_edge_weight / computed_edge_weight);
}

// Decides whether steepest edge has become too expensive or too inaccurate. It changes counters on
// every call, and these are compared with the iteration count, so it should be called once per
// iteration. It only returns the verdict; the change of weights is left to the caller.
bool SimplexDataK::switchToDevex() {
    const double max_density = std::max({info_.col_aq_density, info_.row_ep_density, info_.row_ap_density});
    // Densities of 0.5 for DSE and 0.01 for the densest other result give 50 squared, or 2500,
    // which is over the limit. With no densities recorded yet the measure is 0.
    info_.costly_DSE_measure = max_density > 0 ? std::pow(info_.row_DSE_density / max_density, 2) : 0;
    // Together with the 0.05 added below, this is a running share of costly iterations. The
    // decision itself uses the plain count num_costly_DSE_iteration.
    info_.costly_DSE_frequency *= 0.95;
    if (info_.costly_DSE_measure > kCostlyDseMeasureLimit && info_.row_DSE_density > kCostlyDseMinimumDensity) {
        info_.num_costly_DSE_iteration++;
        info_.costly_DSE_frequency += 0.05;
        if (info_.allow_dual_steepest_edge_to_devex_switch) {
            const int local_iteration_count = iteration_count_ - info_.control_iteration_count0;
            const int num_tot = lp_.num_col_ + lp_.num_row_;
            // Both conditions must hold, so that a few dense solves early on do not cause a
            // switch. For 1000 columns plus rows, 200 iterations pass the second test, and more
            // than 10 of them must have been costly.
            if (info_.num_costly_DSE_iteration > kCostlyDseFractionNumTotalIteration * local_iteration_count &&
                local_iteration_count > kCostlyDseFractionNumTot * num_tot) {
                hgLogDev(options_->log_options, HgLogType::kInfo,
                         "Switch from DSE to Devex after %d costly DSE iterations of %d with densities C_Aq = "
                         "%11.4g; R_Ep = %11.4g; R_Ap = %11.4g; DSE = %11.4g\n",
                         info_.num_costly_DSE_iteration, local_iteration_count, info_.col_aq_density,
                         info_.row_ep_density, info_.row_ap_density, info_.row_DSE_density);
                return true;
            }
        }
    }
    // The second ground is independent of cost: poor weight accuracy in either direction is
    // enough, even when the DSE solves are sparse.
    if (info_.allow_dual_steepest_edge_to_devex_switch) {
        const double log_error = info_.average_log_low_DSE_weight_error + info_.average_log_high_DSE_weight_error;
        if (log_error > info_.dual_steepest_edge_weight_log_error_threshold) {
            hgLogDev(options_->log_options, HgLogType::kInfo,
                     "Switch from DSE to Devex with log error measure of %g > %g = threshold\n", log_error,
                     info_.dual_steepest_edge_weight_log_error_threshold);
            return true;
        }
    }
    return false;
}

}  // namespace linh
