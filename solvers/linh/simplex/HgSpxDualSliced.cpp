// The parallel set-up of the dual simplex and sliced pricing: the columns
// are cut into slices of about equal nonzeros, each priced and ratio-tested
// by its own task, and the DSE and bound-flip FTRANs run beside the column
// choice and the main FTRAN.
#include <algorithm>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxDual.h"
#include "solvers/linh/simplex/HgSpxDualTasks.h"

namespace linh {

namespace {
// A BTRAN result sparser than this is priced serially: hyper-sparse
// row-wise pricing then costs less than the tasks.
constexpr double kSlicePriceMinDensity = 0.01;
// Row-wise pricing of a slice switches to column-wise above this density.
constexpr double kSliceRowPriceSwitchDensity = 0.1;
}  // namespace

void HgSpxDual::initialiseInstanceParallel(SimplexDataK& kernel_) {
    const int strategy = kernel_.info_.simplex_strategy;
    if (strategy != kSimplexStrategyDualTasks && strategy != kSimplexStrategyDualMulti) return;
    const int concurrency = kernel_.info_.num_concurrency;
    int num_slice = 0;
    if (strategy == kSimplexStrategyDualTasks) {
        num_slice = concurrency - 2;
        if (concurrency < 3)
            hgLogDev(kernel_.options_->log_options, HgLogType::kWarning,
                     "SIP trying to use using %d slices due to concurrency (%d) being too small: results "
                     "unpredictable\n",
                     num_slice, concurrency);
    } else {
        multi_num = std::clamp(concurrency, 1, kHgSlicedLimit);
        for (int s = 0; s < multi_num; s++) {
            MChoice& choice = multi_candidate[s];
            choice.row_out = -1;
            choice.row_ep.setup(solver_num_row);
            choice.col_aq.setup(solver_num_row);
            choice.col_BFRT.setup(solver_num_row);
        }
        num_slice = std::max(multi_num - 1, 1);
    }
    initSlice(num_slice);
    multi_iteration = 0;
    const HgSplitDeque* deque = linhg::parallel::currentDeque();
    parallel_gate.setup(deque != nullptr ? deque->getWorkerCount() : 1, kernel_.lp_.a_matrix_.numNz(),
                        kernel_.task_mode_ != SimplexTaskMode::kMeasured);
}

void HgSpxDual::initSlice(int initial_num_slice) {
    slice_num = std::max(initial_num_slice, 1);
    if (slice_num > kHgSlicedLimit) {
        hgLogDev(kernel.options_->log_options, HgLogType::kWarning,
                 "WARNING: %d = slice_num > kHgSlicedLimit = %d so truncating slice_num\n", slice_num, kHgSlicedLimit);
        slice_num = kHgSlicedLimit;
    }
    const HgSparseMatrix& a_matrix = kernel.lp_.a_matrix_;
    const int* start = a_matrix.start_.data();
    const int num_col = solver_num_col;
    slice_start.assign(static_cast<size_t>(kHgSlicedLimit) + 1, 0);
    if (num_col > 0) {
        const double quota = static_cast<double>(start[num_col]) / slice_num;
        for (int k = 0; k < slice_num - 1; k++) {
            const int stop = static_cast<int>((k + 1) * quota);
            int end_col = slice_start[static_cast<size_t>(k)] + 1;
            while (end_col < num_col && start[end_col] < stop) end_col++;
            slice_start[static_cast<size_t>(k) + 1] = end_col;
            if (end_col >= num_col) {
                slice_num = k + 1;
                break;
            }
        }
    }
    slice_start[static_cast<size_t>(slice_num)] = num_col;

    const size_t count = static_cast<size_t>(slice_num);
    slice_a_matrix.assign(count, HgSparseMatrix());
    slice_ar_matrix.assign(count, HgSparseMatrix());
    slice_row_ap.assign(count, HgVectorBase<double>());
    slice_dual_row.assign(count, HgSpxDualRow());
    for (size_t k = 0; k < count; k++) {
        const int from_col = slice_start[k];
        const int to_col = slice_start[k + 1] - 1;
        slice_a_matrix[k].createSlice(a_matrix, from_col, to_col);
        slice_ar_matrix[k].createRowwise(slice_a_matrix[k]);
        slice_row_ap[k].setup(to_col - from_col + 1);
        slice_dual_row[k].setupSlice(views, to_col - from_col + 1);
    }
}

void HgSpxDual::iterateTasks() {
    slice_price = true;
    chooseRow();
    if (row_ep.count * inverse_num_row < kSlicePriceMinDensity) slice_price = false;

    startClock(Group1Clock);
    {
        SpxTaskGroup group(tasks_on_workers);
        // The DSE FTRAN runs whatever the weight mode; whether a rebuild is
        // due is read here, before the column choice can set it. Its vector
        // is copied here too: the serial column choice refines row_ep in
        // place when its pivot is too small, and the task must neither race
        // with that nor see a different vector depending on when it runs.
        const bool run_dse = rebuild_reason == kRebuildReasonNo;
        col_DSE.copy(&row_ep);
        group.spawn([this, run_dse]() {
            if (run_dse) ftranDSE(&col_DSE);
        });
        if (slice_price)
            chooseColumnSlice(&row_ep);
        else
            chooseColumn(&row_ep);
        group.spawn([this]() { updateFtranBFRT(); });
        updateFtran();
        group.taskWait();
    }
    stopClock(Group1Clock);

    updateVerify();
    updateDual();
    updatePrimal(&col_DSE);
    updatePivots();
}

void HgSpxDual::chooseColumnSlice(HgVectorBase<double>* row_ep_) {
    if (rebuild_reason) return;
    HgSimplexInfo& info = kernel.info_;
    HgSimplexAnalysis& analysis = kernel.analysis_;

    startClock(Chuzc0Clock);
    dualRow.clear();
    dualRow.leavingDelta = delta_primal;
    dualRow.createFreemove(row_ep_);
    stopClock(Chuzc0Clock);

    const double local_density = row_ep_->count * inverse_num_row;
    bool use_col_price;
    bool use_row_price_w_switch;
    kernel.choosePriceTechnique(info.price_strategy, local_density, use_col_price, use_row_price_w_switch);
    if (analysis.analyse_summary_data) {
        analysis.operationRecordBefore(kSimplexNlaPriceAp, *row_ep_, use_col_price ? 0.0 : info.row_ep_density);
        if (use_col_price)
            analysis.num_col_price++;
        else if (use_row_price_w_switch)
            analysis.num_row_price_with_switch++;
        else
            analysis.num_row_price++;
    }

    startClock(PriceChuzc1Clock);
    {
        SpxTaskGroup group(tasks_on_workers);
        group.spawn([this, row_ep_]() {
            dualRow.chooseMakepack(row_ep_, solver_num_col);
            dualRow.choosePossible();
        });
        const double row_ap_density = info.row_ap_density;
        const int8_t* flag = kernel.basis_.nonbasicFlag_.data();
        spxForEach(
            tasks_on_workers, 0, slice_num,
            [&](int from, int to) {
                for (int k = from; k < to; k++) {
                    const size_t s = static_cast<size_t>(k);
                    HgVectorBase<double>& slice_row = slice_row_ap[s];
                    slice_row.clear();
                    if (use_col_price)
                        slice_a_matrix[s].priceByColumn(false, slice_row, *row_ep_);
                    else if (use_row_price_w_switch)
                        slice_ar_matrix[s].priceByRowWithSwitch(false, slice_row, *row_ep_, row_ap_density, 0,
                                                                kSliceRowPriceSwitchDensity);
                    else
                        slice_ar_matrix[s].priceByRow(false, slice_row, *row_ep_);
                    // Basic columns take no part in the ratio test, and
                    // their duals must not move with the slice's row.
                    const int first = slice_start[s];
                    for (int i = 0; i < slice_row.count; i++) {
                        const int j = slice_row.index[static_cast<size_t>(i)];
                        slice_row.array[static_cast<size_t>(j)] *= flag[first + j];
                    }
                    HgSpxDualRow& slice_dual = slice_dual_row[s];
                    slice_dual.clear();
                    slice_dual.leavingDelta = delta_primal;
                    slice_dual.chooseMakepack(&slice_row, first);
                    slice_dual.choosePossible();
                }
            },
            1);
        group.taskWait();
    }
    if (analysis.analyse_summary_data) {
        int count = 0;
        for (int k = 0; k < slice_num; k++) count += slice_row_ap[static_cast<size_t>(k)].count;
        analysis.operationRecordAfter(kSimplexNlaPriceAp, count);
    }
    for (int k = 0; k < slice_num; k++) dualRow.chooseJoinpack(&slice_dual_row[static_cast<size_t>(k)]);
    stopClock(PriceChuzc1Clock);

    variable_in = -1;
    if (dualRow.dualStep <= 0 || dualRow.workCount == 0) {
        rebuild_reason = kRebuildReasonPossiblyDualUnbounded;
        dualRow.deleteFreemove();
        return;
    }
    const int final_status = dualRow.chooseFinal();
    if (final_status) {
        rebuild_reason = final_status < 0 ? kRebuildReasonChooseColumnFail : kRebuildReasonPossiblyDualUnbounded;
        dualRow.deleteFreemove();
        return;
    }

    // The logicals' part and every slice hold a share of the Devex weight.
    takeChosenColumn(slice_num);
}

}  // namespace linh
