// The multiple-pricing dual simplex: a major iteration chooses several
// primal infeasible rows and computes their BTRAN results in parallel; each
// minor iteration pivots on the best remaining candidate using its row only
// and keeps the other candidates current by dot products; the major update
// then does the FTRANs, the primal and weight updates and the factor update
// of all minor iterations together.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxDual.h"
#include "solvers/linh/simplex/HgSpxDualTasks.h"
#include "solvers/linh/util/HgHashHelpers.h"

namespace linh {

namespace {
// Values below this are taken as zero in the row and column corrections.
constexpr double kMultiTiny = 1e-14;
// A pivot whose row and column values differ relatively by more than this
// rolls the major iteration back.
constexpr double kMultiNumericalTroubleTolerance = 1e-7;
// A candidate keeps the major iteration going while its merit is above this
// share of its merit at choice time.
constexpr double kMultiInfeasibilityLimitFraction = 0.95;
// The pivotal BTRAN result is denser than this share of the rows: the
// candidates' rows are updated in parallel.
constexpr double kMultiDenseRowUpdateDensity = 0.1;
// The pivotal BTRAN result is sparser than this: the row is priced serially.
constexpr double kMultiSlicePriceMinDensity = 0.01;
// Passes of the row choice that may rebuild the infeasibility list.
constexpr int kMultiMaxChoosePasses = 16;
// Floor for updated steepest edge weights. The update has a negative term, so rounding could
// otherwise bring a weight to zero or below, and weights are divisors in the row choice.
constexpr double kMinDseWeight = 1e-4;
// Fewest factor updates before the synthetic clock may ask for a rebuild.
constexpr int kSyntheticTickMinUpdates = 50;

// Grain of the dense loops over the rows: few enough tasks per loop for
// large LPs, and enough rows per task (a few microseconds of work) to pay
// for a task that another worker steals.
constexpr int kDenseMinGrain = 16384;
// A million rows on 8 workers give 31250 rows per task; 200000 rows would give 6250 and get the
// minimum of 16384. Without a deque on this thread one worker is assumed.
int denseGrain(int num_row) {
    const HgSplitDeque* deque = linhg::parallel::currentDeque();
    const int workers = deque != nullptr ? std::max(deque->getWorkerCount(), 1) : 1;
    return std::max(kDenseMinGrain, num_row / (4 * workers));
}
}  // namespace

// One call makes one minor iteration. majorChooseRow and majorUpdate return at once unless
// multi_choose_again is set, so rows are chosen and the collected pivots applied only at the ends
// of a major iteration. multi_nFinish counts the pivots collected so far and is the index of the
// current one.
void HgSpxDual::iterateMulti() {
    slice_price = true;
    majorChooseRow();
    minorChooseRow();
    if (row_out == -1) {
        rebuild_reason = kRebuildReasonPossiblyOptimal;
        return;
    }
    HgVectorBase<double>* ep = multi_pivot[multi_nFinish].row_ep;
    // With 100000 rows, fewer than 1000 entries mean serial pricing. slice_price must tell which
    // path was taken, because the dual update reads it to decide whether the slices hold part of
    // the row.
    if (ep->count * inverse_num_row < kMultiSlicePriceMinDensity) {
        slice_price = false;
        chooseColumn(ep);
    } else {
        chooseColumnSlice(ep);
    }
    if (rebuild_reason) {
        // Earlier minor pivots have already changed the basis but not the factor or the basic
        // values, so they are completed before the rebuild. The reason just set makes majorUpdate
        // act at once.
        if (multi_nFinish > 0) {
            majorUpdate();
        } else {
            // No pivot since the rows were chosen: the candidate's BTRAN
            // result is that of the current basis, and the driver's proof
            // of infeasibility reads it from row_ep.
            row_ep.copy(ep);
            hgLogDev(kernel.options_->log_options, HgLogType::kDetailed,
                     "PAMI skipping majorUpdate() due to multi_nFinish = %d; rebuild_reason = %d\n", multi_nFinish,
                     rebuild_reason);
        }
        return;
    }
    minorUpdate();
    majorUpdate();
}

// Fills the candidate slots with infeasible rows and their BTRAN results. Between major iterations
// the slots are kept and this returns at once; a fresh factor, with no updates yet, forces a new
// choice.
void HgSpxDual::majorChooseRow() {
    HgSimplexInfo& info = kernel.info_;
    if (info.update_count == 0) multi_choose_again = 1;
    if (!multi_choose_again) return;
    multi_choose_again = 0;
    multi_iteration++;

    const std::vector<double>& weight = kernel.dual_edge_weight_;
    const std::vector<double>& infeasibility = dualRHS.workInfeasibility;
    std::vector<int> choice(static_cast<size_t>(multi_num));
    // Rows made taboo by a failed basis change are not chosen.
    kernel.applyTabooRowOut(dualRHS.workInfeasibility, 0);
    for (int pass = 0;; pass++) {
        int num_choice = 0;
        dualRHS.chooseMultiHyperGraphAuto(choice.data(), &num_choice, multi_num);
        // An empty choice proves something only when the cutoff is 0. With a positive cutoff the
        // list may have left out rows of smaller merit, and it is rebuilt below.
        if (num_choice == 0 && dualRHS.workCutoff == 0) {
            // No primal infeasibility is left: no candidate of an earlier
            // major iteration may be pivoted on.
            for (int s = 0; s < multi_num; s++) multi_candidate[s].row_out = -1;
            kernel.unapplyTabooRowOut(dualRHS.workInfeasibility);
            // Whatever the rebuild finds next, rows are chosen afresh.
            multi_choose_again = 1;
            return;
        }
        // The list may be out of date, so rows whose present merit fell below the cutoff are
        // dropped, packing the others to the front in place.
        int num_kept = 0;
        for (int i = 0; i < num_choice; i++) {
            const int r = choice[static_cast<size_t>(i)];
            const size_t ur = static_cast<size_t>(r);
            if (infeasibility[ur] / weight[ur] >= dualRHS.workCutoff) choice[static_cast<size_t>(num_kept++)] = r;
        }
        // Too few survivors mean a stale list: of 8 rows, 2 kept lead to a new list, 3 are enough.
        // Once the pass limit is reached, the rows at hand are used, however few.
        if ((num_choice == 0 || num_kept <= num_choice / 3) && pass < kMultiMaxChoosePasses) {
            dualRHS.createInfeasList(info.col_aq_density);
            continue;
        }
        // row_out = -1 marks an empty slot, so all slots are emptied before the kept rows are
        // entered; a leftover row would be treated as a candidate.
        for (int s = 0; s < multi_num; s++) multi_candidate[s].row_out = -1;
        for (int i = 0; i < num_kept; i++) multi_candidate[i].row_out = choice[static_cast<size_t>(i)];
        majorChooseRowBtran();
        for (int s = 0; s < multi_num; s++)
            if (multi_candidate[s].row_out >= 0)
                kernel.updateOperationResultDensity(multi_candidate[s].row_ep.count * inverse_num_row,
                                                    info.row_ep_density);
        if (edge_weight_mode != kEdgeWeightModeSteepestEdge) break;
        int num_wrong = 0;
        for (int s = 0; s < multi_num; s++) {
            MChoice& candidate = multi_candidate[s];
            if (candidate.row_out < 0) continue;
            double& held_weight = kernel.dual_edge_weight_[static_cast<size_t>(candidate.row_out)];
            const double updated_weight = held_weight;
            // The exact weight is stored even for a row that is then dropped. computed_edge_weight
            // is set along with it because the acceptance test reads that member.
            held_weight = computed_edge_weight = candidate.edgeWeight;
            if (!acceptDualSteepestEdgeWeight(updated_weight)) {
                candidate.row_out = -1;
                num_wrong++;
            }
        }
        // Up to a third of wrong weights is tolerated, so 2 of 6. Otherwise rows are chosen again,
        // now ranked with the corrected weights.
        if (num_wrong <= num_kept / 3) break;
    }

    // Each candidate gets its own copy of value, bounds, infeasibility and weight. The minor
    // iterations keep these copies current, while baseValue_ and the weight array stay as they are
    // until the major update.
    multi_nChosen = 0;
    for (int s = 0; s < multi_num; s++) {
        MChoice& candidate = multi_candidate[s];
        if (candidate.row_out < 0) continue;
        const size_t r = static_cast<size_t>(candidate.row_out);
        multi_nChosen++;
        candidate.value = info.baseValue_[r];
        candidate.lower = info.baseLower_[r];
        candidate.upper = info.baseUpper_[r];
        candidate.infeasibility = infeasibility[r];
        candidate.edgeWeight = weight[r];
        // An infeasibility of 4 with weight 2 has merit 2 and gets a limit of 1.9.
        candidate.infeasibilityLimit = infeasibility[r] / weight[r] * kMultiInfeasibilityLimitFraction;
    }
    kernel.unapplyTabooRowOut(dualRHS.workInfeasibility);
    multi_nFinish = 0;
}

// Solves for the rows of all filled slots in parallel. A task writes only to its own candidate and
// its own entry of task_weight; records and candidate weights are written serially before and
// after.
void HgSpxDual::majorChooseRowBtran() {
    startClock(BtranClock);
    HgSimplexInfo& info = kernel.info_;
    HgSimplexAnalysis& analysis = kernel.analysis_;
    // Filled slots need not be adjacent, so they are numbered through to give the loop a range
    // without gaps.
    std::vector<int> task_slot;
    for (int s = 0; s < multi_num; s++)
        if (multi_candidate[s].row_out >= 0) task_slot.push_back(s);
    const int num_task = static_cast<int>(task_slot.size());
    if (analysis.analyse_summary_data)
        for (int t = 0; t < num_task; t++) analysis.operationRecordBefore(kSimplexNlaBtranEp, 1, info.row_ep_density);

    std::vector<double> task_weight(task_slot.size());
    const bool steepest_edge = edge_weight_mode == kEdgeWeightModeSteepestEdge;
    const double density = info.row_ep_density;
    spxForEach(
        tasks_on_workers, 0, num_task,
        [&](int from, int to) {
            for (int t = from; t < to; t++) {
                MChoice& candidate = multi_candidate[task_slot[static_cast<size_t>(t)]];
                const int r = candidate.row_out;
                HgVectorBase<double>& ep = candidate.row_ep;
                ep.clear();
                ep.count = 1;
                ep.index[0] = r;
                ep.array[static_cast<size_t>(r)] = 1;
                ep.packFlag = true;
                kernel.simplex_nla_.btran(ep, density, kernel.analysis_.getThreadFactorTimerClockPointer());
                double weight = kernel.dual_edge_weight_[static_cast<size_t>(r)];
                // Steepest edge takes the exact weight from the new row; the other modes keep the
                // held one.
                if (steepest_edge)
                    weight = kernel.simplex_in_scaled_space_ ? ep.norm2()
                                                             : kernel.simplex_nla_.rowEp2NormInScaledSpace(r, ep);
                task_weight[static_cast<size_t>(t)] = weight;
            }
        },
        1);

    for (int t = 0; t < num_task; t++) {
        MChoice& candidate = multi_candidate[task_slot[static_cast<size_t>(t)]];
        if (analysis.analyse_summary_data) analysis.operationRecordAfter(kSimplexNlaBtranEp, candidate.row_ep);
        candidate.edgeWeight = task_weight[static_cast<size_t>(t)];
    }
    stopClock(BtranClock);
}

// Picks the candidate with the largest infeasibility per weight and opens its pivot record. A
// merit of 0 does not win, so a row that has become feasible is passed over, and row_out stays -1
// when no slot qualifies.
void HgSpxDual::minorChooseRow() {
    multi_current = -1;
    double best_merit = 0;
    for (int s = 0; s < multi_num; s++) {
        const MChoice& candidate = multi_candidate[s];
        if (candidate.row_out < 0) continue;
        const double merit = candidate.infeasibility / candidate.edgeWeight;
        if (merit > best_merit) {
            best_merit = merit;
            multi_current = s;
        }
    }
    row_out = -1;
    if (multi_current < 0) return;
    MChoice& candidate = multi_candidate[multi_current];
    row_out = candidate.row_out;
    variable_out = kernel.basis_.basicIndex_[static_cast<size_t>(row_out)];
    delta_primal = candidate.value - (candidate.value < candidate.lower ? candidate.lower : candidate.upper);
    move_out = delta_primal < 0 ? -1 : 1;
    MPivot& pivot = multi_pivot[multi_nFinish];
    pivot.row_out = row_out;
    pivot.variable_out = variable_out;
    // The record points at the candidate's own vectors instead of copying them, so they must stay
    // in place until the major update has used them.
    pivot.row_ep = &candidate.row_ep;
    pivot.col_aq = &candidate.col_aq;
    pivot.col_BFRT = &candidate.col_BFRT;
    pivot.edgeWeight = candidate.edgeWeight;
    // Takes the row out of later choices and row updates, which would otherwise alter the vectors
    // that the pivot record refers to.
    candidate.row_out = -1;
}

// The order matters: the dual step moves candidate values by the flips, the primal step needs
// those values, the pivot step needs theta_primal, and the rows are corrected last because the
// primal step still uses them as they were before this pivot.
void HgSpxDual::minorUpdate() {
    MPivot& pivot = multi_pivot[multi_nFinish];
    // Saved for majorRollback before the updates below overwrite them: the entering move changes
    // with the pivot, and shiftBack clears the leaving variable's shift.
    pivot.enteringMove = kernel.basis_.nonbasicMove_[static_cast<size_t>(variable_in)];
    pivot.leavingShift = kernel.info_.workShift_[static_cast<size_t>(variable_out)];
    pivot.flips.clear();
    for (int i = 0; i < dualRow.workCount; i++) pivot.flips.push_back(dualRow.workData[static_cast<size_t>(i)].first);

    minorUpdateDual();
    minorUpdatePrimal();
    minorUpdatePivots();
    minorUpdateRows();
    kernel.status_.has_primal_objective_value = false;
    if (minor_new_devex_framework) minorInitialiseDevexFramework();
    // Advanced only now, since all the steps above address the current record by this index.
    multi_nFinish++;
    multi_major_pending = true;

    // Analysis of the minor iteration.
    alpha_col = alpha_row;
    // The entering column is not solved for until the major update, so the report shows the row's
    // pivot in both places.
    iterationAnalysisData();
    HgSimplexAnalysis& analysis = kernel.analysis_;
    analysis.num_major_iteration = multi_iteration;
    analysis.multi_chosen = multi_nChosen;
    analysis.multi_finished = multi_nFinish;
    analysis.iterationReport();
    if (analysis.analyse_summary_data) analysis.iterationRecord();

    // Counts the candidates still close to their first merit: with a limit of 1.9 a merit of 1.95
    // counts and 1.8 does not. When none is left, the flag makes the majorUpdate that follows
    // apply all pivots.
    int num_attractive = 0;
    for (int s = 0; s < multi_num; s++) {
        const MChoice& candidate = multi_candidate[s];
        if (candidate.row_out >= 0 && candidate.infeasibility / candidate.edgeWeight > candidate.infeasibilityLimit)
            num_attractive++;
    }
    if (num_attractive == 0) multi_choose_again = 1;
}

// Changes the duals as updateDual does, then applies the flips. Their columns are collected in the
// pivot's col_BFRT without a solve, which is left to the major update.
void HgSpxDual::minorUpdateDual() {
    HgSimplexInfo& info = kernel.info_;
    if (theta_dual == 0) {
        shiftCost(variable_in, -info.workDual_[static_cast<size_t>(variable_in)]);
    } else {
        dualRow.updateDual(theta_dual);
        if (slice_price)
            for (int k = 0; k < slice_num; k++) slice_dual_row[static_cast<size_t>(k)].updateDual(theta_dual);
    }
    info.workDual_[static_cast<size_t>(variable_in)] = 0;
    info.workDual_[static_cast<size_t>(variable_out)] = -theta_dual;
    shiftBack(variable_out);

    dualRow.updateFlip(multi_pivot[multi_nFinish].col_BFRT);

    // The candidates' basic values move with the flipped bounds.
    const HgSparseMatrix& a_matrix = kernel.lp_.a_matrix_;
    for (int s = 0; s < multi_num; s++) {
        MChoice& candidate = multi_candidate[s];
        // The current row is included although its slot was emptied, because its value after the
        // flips determines theta_primal.
        if (s != multi_current && candidate.row_out < 0) continue;
        for (int i = 0; i < dualRow.workCount; i++) {
            const HgSpxDualRow::Candidate& flip = dualRow.workData[static_cast<size_t>(i)];
            // The dot product of a candidate's row with a column gives that one entry of the
            // column's FTRAN result. A flip of 3 with an entry of 0.5 lowers the value by 1.5.
            candidate.value -= flip.second * a_matrix.computeDot(candidate.row_ep.array, flip.first);
        }
    }
}

// Computes the primal step from alpha_row, as no entering column exists yet, and carries the step
// over to the other candidates with one dot product each.
void HgSpxDual::minorUpdatePrimal() {
    const MChoice& current = multi_candidate[multi_current];
    MPivot& pivot = multi_pivot[multi_nFinish];
    if (delta_primal < 0) {
        theta_primal = (current.value - current.lower) / alpha_row;
        // The bound is kept because majorUpdatePrimal has to subtract it from the row's final
        // value.
        pivot.leavingBound = current.lower;
    }
    if (delta_primal > 0) {
        theta_primal = (current.value - current.upper) / alpha_row;
        pivot.leavingBound = current.upper;
    }
    pivot.theta_primal = theta_primal;

    // Once a renewal is pending, the pivot's reference weight is no longer worked out; the
    // framework itself is reset after the major update.
    if (edge_weight_mode == kEdgeWeightModeDevex && !new_devex_framework) {
        if (row_out < 0) {
            printf("ERROR: row_out = %d in minorUpdatePrimal\n", row_out);
        } else {
            const double updated_weight = kernel.dual_edge_weight_[static_cast<size_t>(row_out)];
            new_devex_framework = newDevexFramework(updated_weight);
            minor_new_devex_framework = new_devex_framework;
            // Weight of the row after the pivot: 8 with a pivot of 4 would be 0.5 and is kept at
            // 1.
            pivot.edgeWeight = std::max(computed_edge_weight / (alpha_row * alpha_row), 1.0);
        }
    }

    const HgSparseMatrix& a_matrix = kernel.lp_.a_matrix_;
    const double tolerance = views.primal_feasibility_tolerance;
    for (int s = 0; s < multi_num; s++) {
        MChoice& candidate = multi_candidate[s];
        if (candidate.row_out < 0) continue;
        const double dot = a_matrix.computeDot(candidate.row_ep.array, variable_in);
        candidate.value -= theta_primal * dot;
        double infeasibility = 0;
        if (candidate.value > candidate.upper + tolerance)
            infeasibility = candidate.value - candidate.upper;
        else if (candidate.value < candidate.lower - tolerance)
            infeasibility = candidate.value - candidate.lower;
        // Squared, so the sign of the violation does not matter: a value of 12 over an upper bound
        // of 10 gives 4. A violation within the tolerance counts as 0 and takes the candidate out
        // of the running.
        candidate.infeasibility = infeasibility * infeasibility;
        if (edge_weight_mode == kEdgeWeightModeDevex)
            candidate.edgeWeight = std::max(candidate.edgeWeight, pivot.edgeWeight * dot * dot);
    }
}

// Moves the basis and the row-wise matrix on to the new basis at once, since the next pricing
// needs them. The factor stays that of the start of the major iteration.
void HgSpxDual::minorUpdatePivots() {
    MPivot& pivot = multi_pivot[multi_nFinish];
    kernel.updatePivots(variable_in, row_out, move_out);
    if (edge_weight_mode == kEdgeWeightModeSteepestEdge) pivot.edgeWeight /= alpha_row * alpha_row;
    // Nonbasic value plus step. It goes into the row only when the major update is done.
    pivot.enteringValue = kernel.info_.workValue_[static_cast<size_t>(variable_in)] + theta_primal;
    kernel.updateMatrix(variable_in, variable_out);
    // A free variable that entered the basis needs no temporary move.
    dualRow.deleteFreelist(variable_in);
    pivot.variable_in = variable_in;
    pivot.alpha_row = alpha_row;
    // Row and column pivots are first compared in majorUpdate, so a minor iteration has no measure
    // to report.
    numerical_trouble = -1;
    kernel.iteration_count_++;
}

// Subtracts the multiple of the pivotal row that brings each candidate's BTRAN result to the new
// basis. With a dot product of 3 and a pivot of 1.5 the multiplier is -2, and the candidate's
// entry in the entering column becomes 3 - 2 * 1.5 = 0.
void HgSpxDual::minorUpdateRows() {
    startClock(UpdateRowClock);
    const HgVectorBase<double>* pivot_row = multi_pivot[multi_nFinish].row_ep;
    // A negative count means that the number of entries is not known, and is treated as dense.
    const bool dense = pivot_row->count < 0 || pivot_row->count > kMultiDenseRowUpdateDensity * solver_num_row;
    const bool steepest_edge = edge_weight_mode == kEdgeWeightModeSteepestEdge;
    const HgSparseMatrix& a_matrix = kernel.lp_.a_matrix_;
    std::vector<int> update_slot;
    std::vector<double> multiplier;
    for (int s = 0; s < multi_num; s++) {
        MChoice& candidate = multi_candidate[s];
        if (candidate.row_out < 0) continue;
        const double dot = a_matrix.computeDot(candidate.row_ep.array, variable_in);
        // The entering column does not reach this row, so both the row and its weight stay valid.
        if (std::fabs(dot) < kMultiTiny) continue;
        const double m = -dot / alpha_row;
        if (dense) {
            update_slot.push_back(s);
            multiplier.push_back(m);
            continue;
        }
        candidate.row_ep.saxpy(m, pivot_row);
        candidate.row_ep.tight();
        if (steepest_edge) candidate.edgeWeight = candidate.row_ep.norm2();
    }
    if (dense) {
        const int num_update = static_cast<int>(update_slot.size());
        std::vector<double> new_weight(update_slot.size());
        // Tasks share only the pivotal row, which they read; each writes one candidate's row and
        // one weight entry.
        spxForEach(
            tasks_on_workers, 0, num_update,
            [&](int from, int to) {
                for (int t = from; t < to; t++) {
                    HgVectorBase<double>& ep = multi_candidate[update_slot[static_cast<size_t>(t)]].row_ep;
                    ep.saxpy(multiplier[static_cast<size_t>(t)], pivot_row);
                    ep.tight();
                    if (steepest_edge) new_weight[static_cast<size_t>(t)] = ep.norm2();
                }
            },
            1);
        if (steepest_edge)
            for (int t = 0; t < num_update; t++)
                multi_candidate[update_slot[static_cast<size_t>(t)]].edgeWeight = new_weight[static_cast<size_t>(t)];
    }
    stopClock(UpdateRowClock);
}

// Resets the candidates' weights alone. new_devex_framework remains set until the major update
// renews the framework for all rows.
void HgSpxDual::minorInitialiseDevexFramework() {
    for (int s = 0; s < multi_num; s++) multi_candidate[s].edgeWeight = 1.0;
    minor_new_devex_framework = false;
}

// Applies all collected pivots in one go, once the major iteration is over or a rebuild is due;
// otherwise it does nothing and the next minor iteration carries on.
void HgSpxDual::majorUpdate() {
    if (rebuild_reason) multi_choose_again = 1;
    if (!multi_choose_again) return;

    multi_major_pending = false;
    majorUpdateFtranPrepare();
    majorUpdateFtranParallel();
    majorUpdateFtranFinal();

    // All pivots are checked before basic values, weights or factor change, so a failure can be
    // undone by reversing the basis records alone. Unlike alpha_row, the column entry comes from
    // the FTRAN followed by the corrections for earlier pivots.
    for (int k = 0; k < multi_nFinish; k++) {
        const MPivot& pivot = multi_pivot[k];
        const double alpha_from_col = pivot.col_aq->array[static_cast<size_t>(pivot.row_out)];
        if (kernel.reinvertOnNumericalTrouble("HgSpxDual::majorUpdate", numerical_trouble, alpha_from_col,
                                              pivot.alpha_row, kMultiNumericalTroubleTolerance)) {
            rebuild_reason = kRebuildReasonPossiblySingularBasis;
            majorRollback();
            return;
        }
    }

    majorUpdatePrimal();
    majorUpdateFactor();
    // Has to wait for the last pivot, as the reference set is taken from the basis now reached.
    if (new_devex_framework) initialiseDevexFramework();

    // Analysis of the major iteration.
    HgSimplexAnalysis& analysis = kernel.analysis_;
    const HgSimplexInfo& info = kernel.info_;
    analysis.numerical_trouble = numerical_trouble;
    analysis.min_concurrency = info.min_concurrency;
    analysis.num_concurrency = info.num_concurrency;
    analysis.max_concurrency = info.max_concurrency;
    if (edge_weight_mode == kEdgeWeightModeSteepestEdge && kernel.switchToDevex()) {
        edge_weight_mode = kEdgeWeightModeDevex;
        initialiseDevexFramework();
    }
    if (analysis.analyse_summary_data) {
        analysis.iterationRecord();
        analysis.iterationRecordMajor();
    }
}

// Builds the right-hand sides for the FTRANs. Each pivot's flips and its step times the entering
// column are summed into col_BFRT, so that a single solve gives the whole change of the basic
// values.
void HgSpxDual::majorUpdateFtranPrepare() {
    const HgSparseMatrix& a_matrix = kernel.lp_.a_matrix_;
    col_BFRT.clear();
    for (int k = 0; k < multi_nFinish; k++) {
        const MPivot& pivot = multi_pivot[k];
        HgVectorBase<double>* flips = pivot.col_BFRT;
        a_matrix.collectAj(*flips, pivot.variable_in, pivot.theta_primal);
        // Bring the step into the basis of the major iteration's start.
        for (int j = k - 1; j >= 0; j--) {
            // A vector meant for the basis after pivot k is taken back one pivot at a time, latest
            // first. Its component on the earlier entering variable, say 3 / 1.5 = 2, is
            // exchanged: twice the entering column is subtracted and twice the leaving one added,
            // so the old factor yields the same result.
            const MPivot& earlier = multi_pivot[j];
            const double* ep = earlier.row_ep->array.data();
            double x = 0;
            for (int i = 0; i < flips->count; i++) {
                const int row = flips->index[static_cast<size_t>(i)];
                x += flips->array[static_cast<size_t>(row)] * ep[row];
            }
            if (std::fabs(x) > kMultiTiny) {
                x /= earlier.alpha_row;
                a_matrix.collectAj(*flips, earlier.variable_in, -x);
                a_matrix.collectAj(*flips, earlier.variable_out, x);
            }
        }
        col_BFRT.saxpy(1.0, flips);
    }
    // The entering columns are left unadapted here; majorUpdateFtranFinal corrects them after the
    // solve.
    for (int k = 0; k < multi_nFinish; k++) {
        HgVectorBase<double>* column = multi_pivot[k].col_aq;
        column->clear();
        column->packFlag = true;
        a_matrix.collectAj(*column, multi_pivot[k].variable_in, 1.0);
    }
}

// Runs all solves side by side with the factor of the major iteration's start. The vectors are
// distinct, so tasks do not meet: with 4 pivots there are 9 solves for steepest edge, one for the
// primal change, four for weights and four for columns, and 5 in the other modes.
void HgSpxDual::majorUpdateFtranParallel() {
    startClock(FtranMixParClock);
    HgSimplexInfo& info = kernel.info_;
    HgSimplexAnalysis& analysis = kernel.analysis_;
    const bool steepest_edge = edge_weight_mode == kEdgeWeightModeSteepestEdge;
    const bool record = analysis.analyse_summary_data;

    std::vector<HgVectorBase<double>*> vectors;
    std::vector<double> densities;
    vectors.push_back(&col_BFRT);
    // The expected densities are copied before the loop; the running averages are updated serially
    // after it.
    densities.push_back(info.col_aq_density);
    if (record) analysis.operationRecordBefore(kSimplexNlaFtranBfrt, col_BFRT, info.col_aq_density);
    if (steepest_edge) {
        for (int k = 0; k < multi_nFinish; k++) {
            vectors.push_back(multi_pivot[k].row_ep);
            densities.push_back(info.row_DSE_density);
            if (record)
                analysis.operationRecordBefore(kSimplexNlaFtranDse, *multi_pivot[k].row_ep, info.row_DSE_density);
        }
    }
    for (int k = 0; k < multi_nFinish; k++) {
        vectors.push_back(multi_pivot[k].col_aq);
        densities.push_back(info.col_aq_density);
        if (record) analysis.operationRecordBefore(kSimplexNlaFtran, *multi_pivot[k].col_aq, info.col_aq_density);
    }
    spxForEach(
        tasks_on_workers, 0, static_cast<int>(vectors.size()),
        [&](int from, int to) {
            for (int t = from; t < to; t++)
                kernel.simplex_nla_.ftran(*vectors[static_cast<size_t>(t)], densities[static_cast<size_t>(t)],
                                          kernel.analysis_.getThreadFactorTimerClockPointer());
        },
        1);

    for (int k = 0; k < multi_nFinish; k++)
        kernel.total_synthetic_tick_ += multi_pivot[k].col_aq->syntheticTick + multi_pivot[k].row_ep->syntheticTick;
    if (record) analysis.operationRecordAfter(kSimplexNlaFtranBfrt, col_BFRT.count);
    for (int k = 0; k < multi_nFinish; k++) {
        const MPivot& pivot = multi_pivot[k];
        kernel.updateOperationResultDensity(pivot.col_aq->count * inverse_num_row, info.col_aq_density);
        if (record) analysis.operationRecordAfter(kSimplexNlaFtran, pivot.col_aq->count);
        if (steepest_edge) {
            kernel.updateOperationResultDensity(pivot.row_ep->count * inverse_num_row, info.row_DSE_density);
            if (record) analysis.operationRecordAfter(kSimplexNlaFtranDse, pivot.row_ep->count);
        }
    }
    stopClock(FtranMixParClock);
}

// Brings the solved columns and weight vectors from the starting basis to the basis in which each
// pivot took place. The outer loop must ascend, because the column of an earlier pivot has to be
// fully corrected before a later one uses it.
void HgSpxDual::majorUpdateFtranFinal() {
    startClock(FtranMixFinalClock);
    const bool dense = dualRHS.workCount < 0;
    const int grain = denseGrain(solver_num_row);
    // Subtracts t times the earlier pivot's column from a vector, in
    // disjoint row ranges.
    auto dense_update = [&](HgVectorBase<double>* vector, const HgVectorBase<double>* column, double t) {
        double* array = vector->array.data();
        const double* pivot_array = column->array.data();
        // Only the rows are split among tasks. The pivots themselves stay in sequence, as each
        // correction reads what the last one wrote.
        spxForEach(
            tasks_on_workers, 0, solver_num_row,
            [&](int from, int to) {
                for (int i = from; i < to; i++) array[i] -= t * pivot_array[i];
            },
            grain);
    };
    for (int k = 0; k < multi_nFinish; k++) {
        HgVectorBase<double>* column = multi_pivot[k].col_aq;
        HgVectorBase<double>* ep = multi_pivot[k].row_ep;
        for (int j = 0; j < k; j++) {
            const MPivot& earlier = multi_pivot[j];
            const size_t p = static_cast<size_t>(earlier.row_out);
            const double a = earlier.alpha_row;
            const HgVectorBase<double>* pivot_column = earlier.col_aq;
            if (dense) {
                if (j == 0) {
                    // The dense loop writes to the array alone and leaves the index list out of
                    // date, which the count of -1 records.
                    column->count = -1;
                    ep->count = -1;
                }
                const double x1 = column->array[p];
                const double x2 = ep->array[p];
                if (std::fabs(x1) > kMultiTiny) {
                    // An entry of 3 over a pivot of 1.5 gives t = 2. Another row with entry 4 and
                    // pivot column entry 0.5 becomes 3, and the pivotal row itself gets t, as it
                    // now stands for the earlier entering variable. That entry must be written
                    // after the update, which would otherwise overwrite it.
                    const double t = x1 / a;
                    dense_update(column, pivot_column, t);
                    column->array[p] = t;
                }
                if (std::fabs(x2) > kMultiTiny) {
                    const double t = x2 / a;
                    dense_update(ep, pivot_column, t);
                    ep->array[p] = t;
                }
            } else {
                const double x1 = column->array[p];
                if (std::fabs(x1) > kMultiTiny) {
                    const double t = x1 / a;
                    column->saxpy(-t, pivot_column);
                    column->array[p] = t;
                }
                const double x2 = ep->array[p];
                if (std::fabs(x2) > kMultiTiny) {
                    const double t = x2 / a;
                    ep->saxpy(-t, pivot_column);
                    ep->array[p] = t;
                }
            }
        }
    }
    stopClock(FtranMixFinalClock);
}

// Undoes the minor pivots latest first, because a variable that entered in one of them may have
// left in a later one, and the reverse order restores its earlier state correctly. The caller has
// set rebuild_reason before this.
void HgSpxDual::majorRollback() {
    SimplexBasis& basis = kernel.basis_;
    HgSimplexInfo& info = kernel.info_;
    for (int k = multi_nFinish - 1; k >= 0; k--) {
        const MPivot& pivot = multi_pivot[k];
        const size_t in = static_cast<size_t>(pivot.variable_in);
        const size_t out = static_cast<size_t>(pivot.variable_out);
        basis.nonbasicMove_[in] = pivot.enteringMove;
        basis.nonbasicFlag_[in] = 1;
        basis.nonbasicMove_[out] = 0;
        basis.nonbasicFlag_[out] = 0;
        basis.basicIndex_[static_cast<size_t>(pivot.row_out)] = pivot.variable_out;
        // The hash follows the basic set, so that the visited-basis test
        // sees the restored basis and not the rolled-back one.
        HgHashHelpers::sparse_inverse_combine(basis.hash, pivot.variable_in);
        HgHashHelpers::sparse_combine(basis.hash, pivot.variable_out);
        // The arguments are swapped against the minor update, so the matrix change is reversed.
        kernel.updateMatrix(pivot.variable_out, pivot.variable_in);
        // A second flip puts a boxed variable back on the bound it came from.
        for (const int flip : pivot.flips) kernel.flipBound(flip);
        info.workShift_[in] = 0;
        info.workShift_[out] = pivot.leavingShift;
        kernel.iteration_count_--;
    }
}

// Applies the summed primal change and the weight updates of all pivots. The pivotal rows come out
// wrong from these general updates and are set separately at the end.
void HgSpxDual::majorUpdatePrimal() {
    HgSimplexInfo& info = kernel.info_;
    std::vector<double>& weight = kernel.dual_edge_weight_;
    const bool dense = dualRHS.workCount < 0;
    const bool steepest_edge = edge_weight_mode == kEdgeWeightModeSteepestEdge;
    const bool devex = edge_weight_mode == kEdgeWeightModeDevex && !new_devex_framework;
    const double tolerance = views.primal_feasibility_tolerance;
    if (dense) {
        const int grain = denseGrain(solver_num_row);
        const double* flips = col_BFRT.array.data();
        double* value = info.baseValue_.data();
        const double* lower = info.baseLower_.data();
        const double* upper = info.baseUpper_.data();
        double* infeasibility = dualRHS.workInfeasibility.data();
        const bool squared = info.store_squared_primal_infeasibility;
        // One pass updates the value and its infeasibility. For bounds 0 and 10, a value of 12 has
        // violation 2, stored as 4 when squares are kept and as 2 otherwise.
        spxForEach(
            tasks_on_workers, 0, solver_num_row,
            [&](int from, int to) {
                for (int i = from; i < to; i++) {
                    value[i] -= flips[i];
                    const double less = lower[i] - value[i];
                    const double more = value[i] - upper[i];
                    const double x = less > tolerance ? less : (more > tolerance ? more : 0);
                    infeasibility[i] = squared ? x * x : std::fabs(x);
                }
            },
            grain);
        if (steepest_edge || devex) {
            double* w = weight.data();
            // Pivots are taken in order, since each starts from the weights that the last one
            // left; for steepest edge the rows within one pivot are shared among tasks.
            for (int k = 0; k < multi_nFinish; k++) {
                const MPivot& pivot = multi_pivot[k];
                const double e = pivot.edgeWeight;
                const double* c = pivot.col_aq->array.data();
                if (steepest_edge) {
                    const double kai = -2 / pivot.alpha_row;
                    const double* d = pivot.row_ep->array.data();
                    spxForEach(
                        tasks_on_workers, 0, solver_num_row,
                        [&](int from, int to) {
                            // With e = 2, kai = -1, c = 1 and d = 3, a weight of 5 becomes (2 - 3)
                            // * 1 + 5 = 4.
                            for (int i = from; i < to; i++)
                                w[i] = std::max(kMinDseWeight, (e * c[i] + kai * d[i]) * c[i] + w[i]);
                        },
                        grain);
                } else {
                    for (int i = 0; i < solver_num_row; i++) w[i] = std::max(w[i], e * c[i] * c[i]);
                }
            }
        }
    } else {
        // The factor is 1 because col_BFRT already contains each entering column times its step.
        dualRHS.updatePrimal(&col_BFRT, 1.0);
        dualRHS.updateInfeasList(&col_BFRT);
        for (int k = 0; k < multi_nFinish; k++) {
            const MPivot& pivot = multi_pivot[k];
            if (devex) kernel.updateDualDevexWeights(pivot.col_aq, pivot.edgeWeight);
            if (steepest_edge)
                kernel.updateDualSteepestEdgeWeights(pivot.row_out, pivot.variable_in, pivot.col_aq, pivot.edgeWeight,
                                                     -2 / pivot.alpha_row, pivot.row_ep->array.data());
            dualRHS.updateInfeasList(pivot.col_aq);
        }
    }

    for (int k = 0; k < multi_nFinish; k++) {
        const MPivot& pivot = multi_pivot[k];
        const int r = pivot.row_out;
        // The updated entry still counts from the leaving variable. Its distance from the leaving
        // bound is the effect of the later minor pivots, which is added to the entering variable's
        // value: entry 1.5, bound 0 and entering value 2 give 3.5.
        dualRHS.updatePivots(r, info.baseValue_[static_cast<size_t>(r)] - pivot.leavingBound + pivot.enteringValue);
    }

    if (steepest_edge || devex) {
        for (int k = 0; k < multi_nFinish; k++) {
            const MPivot& pivot = multi_pivot[k];
            const double e = pivot.edgeWeight;
            const double* c = pivot.col_aq->array.data();
            const double* d = pivot.row_ep->array.data();
            const double kai = -2 / pivot.alpha_row;
            // A row pivoted on earlier has a new weight since then, so the effect of each later
            // pivot is applied again starting from that weight. The assignment after this loop
            // discards what the general update left in the current pivot's row.
            for (int j = 0; j < k; j++) {
                const size_t r = static_cast<size_t>(multi_pivot[j].row_out);
                if (steepest_edge)
                    weight[r] = std::max(kMinDseWeight, (e * c[r] + kai * d[r]) * c[r] + weight[r]);
                else
                    weight[r] = std::max(weight[r], e * c[r] * c[r]);
            }
            weight[static_cast<size_t>(pivot.row_out)] = e;
            if (devex) num_devex_iterations++;
        }
    }
    if (edge_weight_mode == kEdgeWeightModeDantzig) checkNonUnitWeightError("999");
}

// Links the vectors of all pivots into two lists in pivot order and passes them with the matching
// row numbers, so that the factor takes them in a single call. Without a finished pivot there is
// no list head to pass.
void HgSpxDual::majorUpdateFactor() {
    if (multi_nFinish <= 0) return;
    std::vector<int> rows(static_cast<size_t>(multi_nFinish));
    for (int k = 0; k < multi_nFinish; k++) {
        MPivot& pivot = multi_pivot[k];
        rows[static_cast<size_t>(k)] = pivot.row_out;
        const bool last = k == multi_nFinish - 1;
        pivot.row_ep->next = last ? nullptr : multi_pivot[k + 1].row_ep;
        pivot.col_aq->next = last ? nullptr : multi_pivot[k + 1].col_aq;
    }
    kernel.updateFactor(multi_pivot[0].col_aq, multi_pivot[0].row_ep, rows.data(), &rebuild_reason);
    // When the solves since the last rebuild have cost as much as building the factor, a new
    // factor pays off. The minimum number of updates prevents this from happening too soon.
    if (kernel.total_synthetic_tick_ >= kernel.build_synthetic_tick_ &&
        kernel.info_.update_count >= kSyntheticTickMinUpdates)
        rebuild_reason = kRebuildReasonSyntheticClockSaysInvert;
}

// Dantzig pricing relies on all weights being 1. The deviations are summed over the rows, so one
// weight of 1.5 already gives 0.5 and is reported; true means that an error was found.
bool HgSpxDual::checkNonUnitWeightError(const std::string& message) const {
    if (edge_weight_mode != kEdgeWeightModeDantzig || solver_num_row <= 0) return false;
    double error = 0;
    for (int i = 0; i < solver_num_row; i++) error += std::fabs(kernel.dual_edge_weight_[static_cast<size_t>(i)] - 1);
    if (error <= 1e-4) return false;
    printf("Non-unit Edge weight error of %g: %s\n", error, message.c_str());
    return true;
}

}  // namespace linh
