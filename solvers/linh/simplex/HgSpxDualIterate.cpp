// One iteration of the serial dual simplex and its steps.
#include <algorithm>
#include <cmath>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxDual.h"

namespace linh {

namespace {
// An updated steepest edge weight below this share of the computed one is
// too far off: the row is priced again with its exact weight.
constexpr double kAcceptDseWeightThreshold = 0.25;
// A Devex framework is renewed when updated and computed weights differ by
// more than this factor.
constexpr double kMaxAllowedDevexWeightRatio = 3.0 * 3.0;
// Bound on the relative gap between the pivot read from the priced row and the same pivot read
// from the FTRANed column; updateVerify hands it to the kernel.
constexpr double kNumericalTroubleTolerance = 1e-7;
}  // namespace

// The steps talk through members: the row choice leaves row_out and delta_primal, the column
// choice variable_in, alpha_row and theta_dual, the FTRAN alpha_col, the primal update
// theta_primal. A step that fails sets rebuild_reason, and the later choice and update steps then
// return at once, so the order below must be kept but no step needs a return value.
void HgSpxDual::iterate() {
    startClock(IterateChuzrClock);
    chooseRow();
    stopClock(IterateChuzrClock);

    startClock(IterateChuzcClock);
    chooseColumn(&row_ep);
    stopClock(IterateChuzcClock);

    // A rejected pair leaves here, before the FTRANs and before duals, basic values or basis are
    // touched.
    if (isBadBasisChange()) return;

    startClock(IterateFtranClock);
    updateFtranBFRT();
    updateFtran();
    // Overwrites row_ep with its own FTRAN result, so the row must have been priced by now.
    // updatePrimal gets the same vector for the weight update.
    if (edge_weight_mode == kEdgeWeightModeSteepestEdge) updateFtranDSE(&row_ep);
    stopClock(IterateFtranClock);

    startClock(IterateVerifyClock);
    // Both forms of the pivot exist now, while duals, basic values and basis are still those of
    // the last iteration. A mismatch found here stops the three updates below.
    updateVerify();
    stopClock(IterateVerifyClock);

    startClock(IterateDualClock);
    updateDual();
    stopClock(IterateDualClock);

    startClock(IteratePrimalClock);
    updatePrimal(&row_ep);
    stopClock(IteratePrimalClock);

    kernel.status_.has_primal_objective_value = false;

    startClock(IteratePivotsClock);
    updatePivots();
    stopClock(IteratePivotsClock);

    // updatePrimal raises the flag, but the reference set is built from nonbasicFlag_, so the
    // renewal waits until updatePivots has changed the basis.
    if (new_devex_framework) {
        startClock(IterateDevexIzClock);
        initialiseDevexFramework();
        stopClock(IterateDevexIzClock);
    }
    // Runs even when a step has set rebuild_reason, so the report carries that reason.
    iterationAnalysis();
}

// Offers rows until one has a trustworthy edge weight, leaving its BTRAN result in row_ep for
// pricing. Only steepest edge can ask for a second try.
void HgSpxDual::chooseRow() {
    if (rebuild_reason) return;
    HgSimplexInfo& info = kernel.info_;
    // Taboo rows count as feasible during the choice, so that chooseNormal passes them over.
    kernel.applyTabooRowOut(dualRHS.workInfeasibility, 0);
    if (edge_weight_mode == kEdgeWeightModeSteepestEdge) kernel.devDebugDualSteepestEdgeWeights("chooseRow");
    for (;;) {
        dualRHS.chooseNormal(&row_out);
        if (row_out == -1) {
            rebuild_reason = kRebuildReasonPossiblyOptimal;
            return;
        }
        startClock(BtranClock);
        // Starts from the unit vector of the leaving row; the BTRAN turns it into that row of the
        // basis inverse.
        row_ep.clear();
        row_ep.count = 1;
        row_ep.index[0] = row_out;
        row_ep.array[static_cast<size_t>(row_out)] = 1;
        row_ep.packFlag = true;
        if (kernel.analysis_.analyse_summary_data)
            kernel.analysis_.operationRecordBefore(kSimplexNlaBtranEp, 1, info.row_ep_density);
        kernel.simplex_nla_.btran(row_ep, info.row_ep_density, kernel.analysis_.getThreadFactorTimerClockPointer());
        if (kernel.analysis_.analyse_summary_data) kernel.analysis_.operationRecordAfter(kSimplexNlaBtranEp, row_ep);
        stopClock(BtranClock);
        // Devex and Dantzig weights are not norms of this row, so there is nothing to compare them
        // with.
        if (edge_weight_mode != kEdgeWeightModeSteepestEdge) break;
        // Steepest edge: the exact weight of the row is at hand; a held
        // weight far below it would have overrated the row.
        double& held_weight = kernel.dual_edge_weight_[static_cast<size_t>(row_out)];
        // held_weight is a reference into the weight array, so the old value must be copied before
        // the exact one replaces it.
        const double updated_weight = held_weight;
        computed_edge_weight = kernel.simplex_in_scaled_space_
                                   ? row_ep.norm2()
                                   : kernel.simplex_nla_.rowEp2NormInScaledSpace(row_out, row_ep);
        // Stored even when the row is then rejected, which is what lets the loop advance. With a
        // held weight of 1 and an exact one of 10 the row is refused, since 1 < 2.5; the next
        // choice ranks it with 10, and if it is offered again the two weights agree.
        held_weight = computed_edge_weight;
        if (acceptDualSteepestEdgeWeight(updated_weight)) break;
    }
    kernel.unapplyTabooRowOut(dualRHS.workInfeasibility);

    const size_t r = static_cast<size_t>(row_out);
    variable_out = kernel.basis_.basicIndex_[r];
    const double value = info.baseValue_[r];
    // Signed distance to the violated bound. With bounds 0 and 10, a value of -3 gives -3 and
    // move_out -1, a value of 12 gives 2 and move_out 1. A value not below its lower bound is
    // taken to be above the upper one, so the row must be infeasible.
    delta_primal = value < info.baseLower_[r] ? value - info.baseLower_[r] : value - info.baseUpper_[r];
    move_out = delta_primal < 0 ? -1 : 1;
    kernel.updateOperationResultDensity(row_ep.count * inverse_num_row, info.row_ep_density);
}

// The test is one-sided. For a computed weight of 8 a held weight of 2 passes and 1.9 fails, while
// 100 passes too: a weight held too high merely underrates the row. The error is recorded in both
// cases. computed_edge_weight must be set before the call.
bool HgSpxDual::acceptDualSteepestEdgeWeight(double updated_edge_weight) {
    kernel.assessDSEWeightError(computed_edge_weight, updated_edge_weight);
    kernel.analysis_.dualSteepestEdgeWeightError(computed_edge_weight, updated_edge_weight);
    return updated_edge_weight >= kAcceptDseWeightThreshold * computed_edge_weight;
}

// Prices the leaving row, packs its entries as candidates and repeats the ratio test until the
// pivot is large enough or no candidate is left. Free moves created here must be deleted on each
// way out: the two early returns do it themselves, the normal end leaves it to takeChosenColumn.
void HgSpxDual::chooseColumn(HgVectorBase<double>* row_ep_) {
    if (rebuild_reason) return;
    const HgOptions& options = *kernel.options_;
    HgSimplexAnalysis& analysis = kernel.analysis_;

    kernel.tableauRowPrice(false, *row_ep_, row_ap);

    startClock(Chuzc0Clock);
    dualRow.clear();
    dualRow.leavingDelta = delta_primal;
    dualRow.createFreemove(row_ep_);
    stopClock(Chuzc0Clock);

    startClock(Chuzc1Clock);
    // Structurals come from row_ap at offset 0. The row's entries for the logicals are row_ep
    // itself, so they are packed with offset solver_num_col: with 100 columns, row 3 stands for
    // variable 103.
    dualRow.chooseMakepack(&row_ap, 0);
    dualRow.chooseMakepack(row_ep_, solver_num_col);
    const double value_scale = kernel.getValueScale(dualRow.packedCount, dualRow.packedValue);
    stopClock(Chuzc1Clock);

    for (int pass = 0;; pass++) {
        startClock(Chuzc2Clock);
        dualRow.choosePossible();
        stopClock(Chuzc2Clock);
        // Cleared first, so that an early return does not leave the entering variable of the
        // previous iteration behind.
        variable_in = -1;
        // No candidate or no positive step bounds the dual ray. The reason says only "possibly";
        // the driver has to prove infeasibility from row_ep, which is left as priced.
        if (dualRow.dualStep <= 0 || dualRow.workCount == 0) {
            rebuild_reason = kRebuildReasonPossiblyDualUnbounded;
            dualRow.deleteFreemove();
            return;
        }
        // A true result means that the final choice failed, not that it succeeded.
        if (dualRow.chooseFinal()) {
            rebuild_reason = kRebuildReasonChooseColumnFail;
            dualRow.deleteFreemove();
            return;
        }
        if (dualRow.enteringVariable < 0) break;
        // The pivot is judged relative to the size of the packed row: an alpha of 1e-6 with a
        // scale of 0.01 is tested as 1e-8.
        if (std::fabs(dualRow.enteringAlpha * value_scale) > options.dual_simplex_pivot_growth_tolerance) break;
        // The pivot is too small: first price the row more accurately, then
        // drop candidates one at a time.
        if (pass == 0) {
            analysis.num_improve_chuzc_row_call++;
            improveChooseColumnRow(row_ep_);
        } else {
            analysis.num_pivot_removed_from_pack++;
            int* pack_index = dualRow.packedIndex.data();
            double* pack_value = dualRow.packedValue.data();
            const int last = dualRow.packedCount - 1;
            for (int i = 0; i <= last; i++) {
                if (pack_index[i] != dualRow.enteringVariable) continue;
                // The last entry fills the gap, so the order of the pack is not kept: dropping 4
                // from {4, 7, 9} leaves {9, 7}. The pack shrinks with each such pass, which bounds
                // the number of retries.
                pack_index[i] = pack_index[last];
                pack_value[i] = pack_value[last];
                dualRow.packedCount--;
                break;
            }
        }
        // Forget the rejected variable; if the pack is now empty, takeChosenColumn sees -1 and
        // asks for a rebuild.
        dualRow.enteringVariable = -1;
        if (dualRow.packedCount <= 0) break;
    }
    takeChosenColumn(0);
}

// Common end of the column choice. The serial choice passes 0; a positive count adds the Devex
// weight parts held by that many slices.
void HgSpxDual::takeChosenColumn(int num_slice_rows) {
    startClock(Chuzc5Clock);
    dualRow.deleteFreemove();
    stopClock(Chuzc5Clock);

    variable_in = dualRow.enteringVariable;
    alpha_row = dualRow.enteringAlpha;
    theta_dual = dualRow.dualStep;
    // No entering variable (every candidate dropped for a tiny pivot): the
    // ratio test has failed, so the phase rebuilds rather than pivoting on
    // variable -1.
    if (variable_in < 0) {
        rebuild_reason = kRebuildReasonChooseColumnFail;
        return;
    }
    // With a renewal pending the weights are about to be reset to 1, so none is computed.
    if (edge_weight_mode == kEdgeWeightModeDevex && !new_devex_framework) {
        startClock(DevexWtClock);
        dualRow.computeDevexWeight();
        double weight = dualRow.devexWeight;
        for (int k = 0; k < num_slice_rows; k++) {
            HgSpxDualRow& slice_dual = slice_dual_row[static_cast<size_t>(k)];
            slice_dual.computeDevexWeight();
            weight += slice_dual.devexWeight;
        }
        // The reference weight is a sum over the parts of the row and is kept at 1 or more, the
        // value with which a new framework starts.
        computed_edge_weight = std::max(1.0, weight);
        stopClock(DevexWtClock);
    }
}

// Refines row_ep in place and prices it again, then rebuilds the whole candidate pack from the new
// values. The free moves were set from the old row, so they are deleted first and created anew;
// clear() is followed by setting leavingDelta again.
void HgSpxDual::improveChooseColumnRow(HgVectorBase<double>* row_ep_) {
    startClock(Chuzc5Clock);
    dualRow.deleteFreemove();
    stopClock(Chuzc5Clock);
    kernel.unitBtranIterativeRefinement(row_out, *row_ep_);
    kernel.tableauRowPrice(true, *row_ep_, row_ap);
    dualRow.clear();
    dualRow.leavingDelta = delta_primal;
    dualRow.createFreemove(row_ep_);
    dualRow.chooseMakepack(&row_ap, 0);
    dualRow.chooseMakepack(row_ep_, solver_num_col);
}

bool HgSpxDual::isBadBasisChange() {
    return kernel.isBadBasisChange(kSimplexAlgorithmDual, variable_in, row_out, rebuild_reason);
}

// Gathers the columns of the variables whose bounds flip into col_BFRT and solves once for their
// joint effect on the basic values. Without flips the vector is cleared, because updatePrimal
// applies it in either case.
void HgSpxDual::updateFtranBFRT() {
    if (rebuild_reason) return;
    HgSimplexInfo& info = kernel.info_;
    startClock(FtranBfrtClock);
    if (dualRow.workCount > 0) {
        dualRow.updateFlip(&col_BFRT);
        if (col_BFRT.count)
            kernel.simplex_nla_.ftran(col_BFRT, info.col_BFRT_density,
                                      kernel.analysis_.getThreadFactorTimerClockPointer());
        kernel.updateOperationResultDensity(col_BFRT.count * inverse_num_row, info.col_BFRT_density);
    } else {
        col_BFRT.clear();
    }
    stopClock(FtranBfrtClock);
}

// Solves for the entering column in terms of the current basis. Its entry in the leaving row,
// alpha_col, is the same pivot that pricing gave as alpha_row, now reached by another path.
void HgSpxDual::updateFtran() {
    if (rebuild_reason) return;
    HgSimplexInfo& info = kernel.info_;
    startClock(FtranClock);
    col_aq.clear();
    col_aq.packFlag = true;
    kernel.lp_.a_matrix_.collectAj(col_aq, variable_in, 1.0);
    kernel.simplex_nla_.ftran(col_aq, info.col_aq_density, kernel.analysis_.getThreadFactorTimerClockPointer());
    kernel.updateOperationResultDensity(col_aq.count * inverse_num_row, info.col_aq_density);
    alpha_col = col_aq.array[static_cast<size_t>(row_out)];
    stopClock(FtranClock);
}

void HgSpxDual::updateFtranDSE(HgVectorBase<double>* vector) {
    if (rebuild_reason) return;
    ftranDSE(vector);
}

// Replaces the BTRAN result in vector by its FTRAN, the extra vector of the steepest edge update.
// The weights belong to the scaled space, so the row scaling is taken off first and the solve is
// done in that space.
void HgSpxDual::ftranDSE(HgVectorBase<double>* vector) {
    HgSimplexInfo& info = kernel.info_;
    startClock(FtranDseClock);
    kernel.simplex_nla_.unapplyBasisMatrixRowScale(*vector);
    kernel.simplex_nla_.ftranInScaledSpace(*vector, info.row_DSE_density,
                                           kernel.analysis_.getThreadFactorTimerClockPointer());
    kernel.updateOperationResultDensity(vector->count * inverse_num_row, info.row_DSE_density);
    stopClock(FtranDseClock);
}

// Pivots near 2 that differ by 1e-6 have a relative gap of 5e-7, which is beyond the tolerance of
// 1e-7.
void HgSpxDual::updateVerify() {
    if (rebuild_reason) return;
    if (kernel.reinvertOnNumericalTrouble("HgSpxDual::updateVerify", numerical_trouble, alpha_col, alpha_row,
                                          kNumericalTroubleTolerance))
        rebuild_reason = kRebuildReasonPossiblySingularBasis;
}

void HgSpxDual::updateDual() {
    if (rebuild_reason) return;
    HgSimplexInfo& info = kernel.info_;
    // A zero step cannot remove the entering variable's dual, so its cost is shifted by the
    // opposite amount: a dual of -1e-9 gives a shift of 1e-9, and the dual is set to zero below.
    if (theta_dual == 0) {
        shiftCost(variable_in, -info.workDual_[static_cast<size_t>(variable_in)]);
    } else {
        dualRow.updateDual(theta_dual);
        // A sliced choice packed the structural part of the row into the
        // slices.
        if (slice_price)
            for (int k = 0; k < slice_num; k++) slice_dual_row[static_cast<size_t>(k)].updateDual(theta_dual);
    }
    const size_t q = static_cast<size_t>(variable_in);
    // Must precede the zeroing of the entering dual, since the objective changes by the variable's
    // value times what is left of that dual. The nonbasic flag still describes the basis before
    // the pivot.
    info.updated_dual_objective_value -=
        info.workValue_[q] * info.workDual_[q] * kernel.basis_.nonbasicFlag_[q] * kernel.cost_scale_;
    info.workDual_[q] = 0;
    // The leaving variable was basic with dual zero and takes over the step. shiftBack then
    // corrects this new dual, so it has to follow: with a step of 2 and a shift of 0.5 the dual
    // ends at -2.5.
    info.workDual_[static_cast<size_t>(variable_out)] = -theta_dual;
    shiftBack(variable_out);
}

// Records the shift and its statistics but leaves workDual_ alone; both callers set the dual to
// zero themselves. The amount replaces a shift already held, it is not added to it.
void HgSpxDual::shiftCost(int variable, double amount) {
    HgSimplexInfo& info = kernel.info_;
    info.costs_shifted = true;
    if (amount == 0) return;
    info.workShift_[static_cast<size_t>(variable)] = amount;
    HgSimplexAnalysis& analysis = kernel.analysis_;
    const double size = std::fabs(amount);
    analysis.num_single_cost_shift++;
    analysis.sum_single_cost_shift += size;
    analysis.max_single_cost_shift = std::max(analysis.max_single_cost_shift, size);
}

void HgSpxDual::shiftBack(int variable) {
    HgSimplexInfo& info = kernel.info_;
    double& shift = info.workShift_[static_cast<size_t>(variable)];
    if (shift == 0) return;
    info.workDual_[static_cast<size_t>(variable)] -= shift;
    shift = 0;
}

// Applies flips first, then the step of the entering variable, then the weights, and refreshes the
// infeasibility list last from the new values.
void HgSpxDual::updatePrimal(HgVectorBase<double>* dse_vector) {
    if (rebuild_reason) return;
    HgSimplexInfo& info = kernel.info_;
    std::vector<double>& weight = kernel.dual_edge_weight_;
    const size_t r = static_cast<size_t>(row_out);
    if (edge_weight_mode == kEdgeWeightModeDevex) {
        // newDevexFramework compares the old weight with computed_edge_weight, so the old one is
        // saved before it is overwritten.
        const double updated_weight = weight[r];
        weight[r] = computed_edge_weight;
        new_devex_framework = newDevexFramework(updated_weight);
    }
    dualRHS.updatePrimal(&col_BFRT, 1.0);
    dualRHS.updateInfeasList(&col_BFRT);

    const double bound = delta_primal < 0 ? info.baseLower_[r] : info.baseUpper_[r];
    // The flips have already moved baseValue_, so the step covers only the remaining distance. A
    // value of -3 with lower bound 0 and pivot 1.5 gives -2, and -3 - (-2) * 1.5 = 0 puts the
    // leaving variable on its bound.
    theta_primal = (info.baseValue_[r] - bound) / alpha_col;
    if (!dualRHS.updatePrimal(&col_aq, theta_primal)) {
        rebuild_reason = kRebuildReasonExcessivePrimalValue;
        return;
    }
    kernel.updateBadBasisChange(col_aq, theta_primal);

    if (edge_weight_mode == kEdgeWeightModeDevex) {
        // A reference weight of 8 with pivot 4 gives 0.5 and is lifted to 1.
        const double new_weight = std::max(1.0, weight[r] / (alpha_col * alpha_col));
        kernel.updateDualDevexWeights(&col_aq, new_weight);
        weight[r] = new_weight;
        num_devex_iterations++;
    } else if (edge_weight_mode == kEdgeWeightModeSteepestEdge) {
        const double pivot = kernel.simplex_nla_.pivotInScaledSpace(&col_aq, variable_in, row_out);
        // With weight 8 and pivot 2 the new weight is 2 and kai is -1. The pivotal row is written
        // after the kernel call, so that its final weight is this one.
        const double new_weight = weight[r] / (pivot * pivot);
        const double kai = -2 / pivot;
        kernel.updateDualSteepestEdgeWeights(row_out, variable_in, &col_aq, new_weight, kai, dse_vector->array.data());
        weight[r] = new_weight;
    }
    dualRHS.updateInfeasList(&col_aq);
    kernel.total_synthetic_tick_ += col_aq.syntheticTick + dse_vector->syntheticTick;
}

// Makes the basis change final. transformForUpdate has to prepare the vectors before updateFactor
// uses them, and variable_out must be used from the member, as the row now belongs to variable_in.
// The row's new value is the entering variable's old value plus the step: 4 with a step of -2
// gives 2.
void HgSpxDual::updatePivots() {
    if (rebuild_reason) return;
    kernel.transformForUpdate(&col_aq, &row_ep, variable_in, &row_out);
    kernel.updatePivots(variable_in, row_out, move_out);
    kernel.iteration_count_++;
    kernel.updateFactor(&col_aq, &row_ep, &row_out, &rebuild_reason);
    kernel.updateMatrix(variable_in, variable_out);
    dualRow.deleteFreelist(variable_in);
    dualRHS.updatePivots(row_out, kernel.info_.workValue_[static_cast<size_t>(variable_in)] + theta_primal);
}

void HgSpxDual::initialiseDevexFramework() {
    HgSimplexInfo& info = kernel.info_;
    const int8_t* flag = kernel.basis_.nonbasicFlag_.data();
    info.devex_index_.resize(static_cast<size_t>(solver_num_tot));
    int* reference = info.devex_index_.data();
    // 1 for a basic variable and 0 for a nonbasic one: the current basis becomes the reference
    // set, for which weights of 1 are exact.
    for (int j = 0; j < solver_num_tot; j++) reference[j] = 1 - flag[j] * flag[j];
    kernel.dual_edge_weight_.assign(static_cast<size_t>(solver_num_row), 1.0);
    num_devex_iterations = 0;
    new_devex_framework = false;
    minor_new_devex_framework = false;
}

bool HgSpxDual::newDevexFramework(double updated_edge_weight) const {
    // The larger quotient catches errors in both directions: weights 2 and 20 give 10 and renew
    // the framework, 2 and 18 give 9 and do not. Both weights must be positive.
    const double ratio =
        std::max(updated_edge_weight / computed_edge_weight, computed_edge_weight / updated_edge_weight);
    // Allows about a hundred iterations per row before a renewal, and at least 25.
    const int max_iterations = std::max(25, static_cast<int>(solver_num_row / 0.01));
    return ratio > kMaxAllowedDevexWeightRatio || num_devex_iterations > max_iterations;
}

void HgSpxDual::iterationAnalysis() {
    HgSimplexAnalysis& analysis = kernel.analysis_;
    if (analysis.analyse_summary_data && kernel.options_->log_dev_level >= 3)
        kernel.computeInfeasibilitiesForReporting(kSimplexAlgorithmDual, solve_phase);
    iterationAnalysisData();
    analysis.iterationReport();
    // The data were gathered before this switch, so the report shows the mode in which the
    // iteration ran. The new framework starts from the basis after the pivot.
    if (edge_weight_mode == kEdgeWeightModeSteepestEdge && kernel.switchToDevex()) {
        edge_weight_mode = kEdgeWeightModeDevex;
        initialiseDevexFramework();
    }
    if (analysis.analyse_summary_data) analysis.iterationRecord();
}

void HgSpxDual::iterationAnalysisData() {
    HgSimplexAnalysis& analysis = kernel.analysis_;
    const HgSimplexInfo& info = kernel.info_;
    // Two to the power of minus the scale factor: a factor of 3 gives 0.125, which takes the dual
    // step back to unscaled costs.
    const double cost_factor = std::ldexp(1.0, -kernel.options_->cost_scale_factor);
    analysis.simplex_strategy = info.simplex_strategy;
    analysis.edge_weight_mode = edge_weight_mode;
    analysis.solve_phase = solve_phase;
    analysis.iteration_count = kernel.iteration_count_;
    analysis.devex_iteration_count = num_devex_iterations;
    analysis.leaving_row = row_out;
    analysis.leaving_variable = variable_out;
    analysis.entering_variable = variable_in;
    analysis.rebuild_reason = rebuild_reason;
    analysis.reduced_rhs_value = 0;
    analysis.reduced_cost_value = 0;
    analysis.measure = 0;
    analysis.primal_delta = delta_primal;
    analysis.primal_step = theta_primal;
    analysis.dual_step = theta_dual * cost_factor;
    analysis.pivot_value_from_column = alpha_col;
    analysis.pivot_value_from_row = alpha_row;
    analysis.factor_pivot_threshold = info.factor_pivot_threshold;
    analysis.numerical_trouble = numerical_trouble;
    analysis.edge_weight_error = kernel.edge_weight_error_;
    analysis.objective_value = info.updated_dual_objective_value;
    if (solve_phase == kSolvePhase2) analysis.objective_value *= static_cast<int>(kernel.lp_.sense_);
    analysis.num_primal_infeasibility = info.num_primal_infeasibilities;
    analysis.sum_primal_infeasibility = info.sum_primal_infeasibilities;
    // Phase 1 reports the dual infeasibilities of the LP itself, phase 2 those kept in info.
    if (solve_phase == kSolvePhase1) {
        analysis.num_dual_infeasibility = kernel.lp_dual_infeasibility_.num;
        analysis.sum_dual_infeasibility = kernel.lp_dual_infeasibility_.sum;
    } else {
        analysis.num_dual_infeasibility = info.num_dual_infeasibilities;
        analysis.sum_dual_infeasibility = info.sum_dual_infeasibilities;
    }
    if (edge_weight_mode == kEdgeWeightModeDevex && num_devex_iterations == 0) analysis.num_devex_framework++;
    analysis.col_aq_density = info.col_aq_density;
    analysis.row_ep_density = info.row_ep_density;
    analysis.row_ap_density = info.row_ap_density;
    analysis.row_DSE_density = info.row_DSE_density;
    analysis.col_BFRT_density = info.col_BFRT_density;
    analysis.primal_col_density = info.primal_col_density;
    analysis.dual_col_density = info.dual_col_density;
    analysis.num_costly_DSE_iteration = info.num_costly_DSE_iteration;
    analysis.costly_DSE_measure = info.costly_DSE_measure;
}

}  // namespace linh
