/*
 * Gathers statistics of simplex solves and writes them to the log: clock times per worker thread,
 * sparsity of the linear algebra operations, distributions of step and pivot sizes, a trace of
 * iteration speed, and a density model for the stages of triangular solves. A call of setup comes
 * first, because it sizes the clocks by worker count, stores the LP dimensions that later serve as
 * divisors and clears most counters. During the solve, current values sit in members, and the
 * record methods fold them into counts, sums and running averages. The report methods then turn
 * these into text. The bits of analysis_level decide which clocks exist and whether the summary
 * data are prepared.
 */
#include "solvers/linh/simplex/HgSimplexAnalysis.h"

#include <chrono>
#include <cmath>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {

namespace {

// The position of a name is its clock slot, so the order here must match the order of the slot
// constants; a shorter list would leave null names at the end. Names are labels and not keys:
// "FTRAN" and "DEVEX_IZ" each occur twice, for different slots.
constexpr std::array<const char*, SimplexNumClock> kSimplexClockNames = {"Simplex total",
                                                                         "Iz DSE Wt",
                                                                         "Dual Phase 1",
                                                                         "Dual Phase 2",
                                                                         "Primal Phase 1",
                                                                         "Primal Phase 2",
                                                                         "GROUP1",
                                                                         "ITERATE",
                                                                         "DUAL REBUILD",
                                                                         "PRIMAL REBUILD",
                                                                         "CHUZR",
                                                                         "CHUZC",
                                                                         "FTRAN",
                                                                         "VERIFY",
                                                                         "DUAL",
                                                                         "PRIMAL",
                                                                         "DEVEX_IZ",
                                                                         "PIVOTS",
                                                                         "IZ_SIMPLEX_LP_DEF",
                                                                         "SCALE",
                                                                         "CRASH",
                                                                         "BASIS_CONDITION",
                                                                         "MATRIX_SETUP",
                                                                         "SET_NONBASICMOVE",
                                                                         "ALLOC_SIMPLEX_ARRS",
                                                                         "IZ_SIMPLEX_CO_BD",
                                                                         "DSE_IZ",
                                                                         "INVERT",
                                                                         "PERM_WT",
                                                                         "COMPUTE_DUAL",
                                                                         "CORRECT_DUAL",
                                                                         "COLLECT_PR_IFS",
                                                                         "COMPUTE_PR_IFS",
                                                                         "COMPUTE_DU_IFS",
                                                                         "COMPUTE_PRIMAL",
                                                                         "COMPUTE_DU_OBJ",
                                                                         "COMPUTE_PR_OBJ",
                                                                         "REPORT_REBUILD",
                                                                         "CHUZR_DUAL",
                                                                         "CHUZR1",
                                                                         "CHUZR2",
                                                                         "CHUZC_PRIMAL",
                                                                         "CHUZC_HYPER_IZ",
                                                                         "CHUZC_HYPER_FEAS",
                                                                         "CHUZC_HYPER_DUAL",
                                                                         "CHUZC_HYPER",
                                                                         "CHUZC0",
                                                                         "PRICE_CHUZC1",
                                                                         "CHUZC1",
                                                                         "CHUZC2",
                                                                         "CHUZC3",
                                                                         "CHUZC4",
                                                                         "CHUZC4a0",
                                                                         "CHUZC4a1",
                                                                         "CHUZC4b",
                                                                         "CHUZC4c",
                                                                         "CHUZC4d",
                                                                         "CHUZC4e",
                                                                         "CHUZC5",
                                                                         "DEVEX_WT",
                                                                         "BTRAN",
                                                                         "BTRAN_FEAS",
                                                                         "BTRAN_FULL",
                                                                         "PRICE",
                                                                         "PRICE_FEAS",
                                                                         "PRICE_FULL",
                                                                         "FTRAN",
                                                                         "FTRAN_DSE",
                                                                         "BTRAN_PSE",
                                                                         "FTRAN_MIX_PAR",
                                                                         "FTRAN_MIX_FINAL",
                                                                         "FTRAN_BFRT",
                                                                         "UPDATE_ROW",
                                                                         "UPDATE_DUAL",
                                                                         "UPDATE_DUAL_FEAS",
                                                                         "UPDATE_PRIMAL",
                                                                         "DEVEX_IZ",
                                                                         "UPDATE_DVX_WEIGHT",
                                                                         "UPDATE_DSE_WEIGHT",
                                                                         "UPDATE_PIVOTS",
                                                                         "UPDATE_FACTOR",
                                                                         "UPDATE_MATRIX",
                                                                         "UPDATE_ROW_EP"};

// Fixed properties of one kind of operation. The two limits decide when a call counts as
// hyper-sparse, and row_dimension tells whether its result has one entry per row or one per
// column.
struct OperationSetup {
    const char* name;
    double hyper_current_limit;
    double hyper_historical_limit;
    bool row_dimension;
};

// Indexed by operation type, so entries must stay in the order of those constants. The PRICE
// limits of 1.0 let every operand density up to full pass, while a BTRAN or FTRAN needs a current
// density of at most 0.05 and a historical one of at most 0.15.
constexpr std::array<OperationSetup, kNumSimplexNlaOperation> kOperationSetup = {{
    {"BTRAN Full", 0.05, 0.15, true},
    {"PRICE Full", 1.0, 1.0, false},
    {"BTRAN BcFsCg", 0.05, 0.15, true},
    {"PRICE BcFsCg", 1.0, 1.0, false},
    {"BTRAN e_p", 0.05, 0.15, true},
    {"PRICE a_p", 1.0, 1.0, false},
    {"FTRAN", 0.05, 0.15, true},
    {"FTRAN BFRT", 0.05, 0.15, true},
    {"FTRAN DSE", 0.05, 0.15, true},
    {"BTRAN PSE", 0.05, 0.15, true},
}};

// Stages stand in the order in which a solve passes through them, FTRAN before BTRAN.
// afterTranSolve reaches a stage by adding its position within the solve to the first stage, so
// the stages of one solve must stay adjacent.
constexpr std::array<const char*, kNumTranStage> kTranStageNames = {"FTRAN lower", "FTRAN upper FT", "FTRAN upper",
                                                                    "BTRAN upper", "BTRAN upper FT", "BTRAN lower"};

// Uses the steady clock, which does not jump when the system time is changed. Its starting point
// is arbitrary, so only differences of two results mean anything, as in the speed report.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The analysis output is sent to the log as one information message.
void analysisOut(const HgLogOptions& log_options, const std::string& text) {
    // The text goes in as an argument and not as the format, because finished report text contains
    // percent signs that would otherwise be read as conversions.
    hgLogUser(log_options, HgLogType::kInfo, "%s", text.c_str());
}

// Translates slots, which are fixed positions, into the clock numbers that the timer handed out
// for this record. The order of the slots is kept, and the record must have been initialised, as
// clock_ is indexed without a check.
std::vector<int> timerIndices(const HgTimerClock& record, const std::vector<int>& slots) {
    std::vector<int> indices;
    indices.reserve(slots.size());
    for (const int slot : slots) indices.push_back(record.clock_[static_cast<std::size_t>(slot)]);
    return indices;
}

}  // namespace

// Registers one timer clock for each name and keeps the number returned by clock_def under the
// slot. The other methods go from slot to clock number through this table, so it has to run before
// any start, stop or read on the record.
void SimplexTimer::initialiseSimplexClocks(HgTimerClock& simplex_timer_clock) {
    simplex_timer_clock.clock_.resize(SimplexNumClock);
    for (std::size_t slot = 0; slot < kSimplexClockNames.size(); ++slot)
        simplex_timer_clock.clock_[slot] = simplex_timer_clock.timer_pointer_->clock_def(kSimplexClockNames[slot]);
}

// Reports the given slots against the reading of the total clock, which therefore has to be timed
// for the proportions to make sense.
void SimplexTimer::reportSimplexClockList(const char* grep_name, const std::vector<int>& slots,
                                          const HgTimerClock& simplex_timer_clock, double tolerance) {
    // A negative tolerance asks for the default; reportSimplexTimer passes -1 for this purpose.
    if (tolerance < 0) tolerance = 1e-8;
    HgTimer& timer = *simplex_timer_clock.timer_pointer_;
    const double ideal = timer.read(simplex_timer_clock.clock_[SimplexTotalClock]);
    std::vector<int> clocks = timerIndices(simplex_timer_clock, slots);
    timer.reportOnTolerance(grep_name, clocks, ideal, tolerance);
}

// Works as initialiseSimplexClocks does, but takes the labels from factorClockName. The record's
// timer pointer must be set beforehand, since the clocks are defined in that timer.
void FactorTimerReport::initialiseFactorClocks(HgTimerClock& factor_timer_clock) {
    factor_timer_clock.clock_.resize(FactorNumClock);
    for (std::size_t slot = 0; slot < static_cast<std::size_t>(FactorNumClock); ++slot)
        factor_timer_clock.clock_[slot] =
            factor_timer_clock.timer_pointer_->clock_def(factorClockName(static_cast<int>(slot)));
}

void FactorTimerReport::reportFactorLevel0Clock(HgTimerClock& factor_timer_clock) {
    reportFactorClockList("FactorLevel0", factor_timer_clock, {FactorInvert, FactorReinvert, FactorFtran, FactorBtran});
}

// Reports the same times at three depths. Level 2 repeats the four INVERT parts of level 1 and
// splits the lower and upper FTRAN and BTRAN times into their variants, so times of different
// levels must not be added together.
void FactorTimerReport::reportFactorClock(HgTimerClock& factor_timer_clock) {
    reportFactorLevel0Clock(factor_timer_clock);
    reportFactorClockList("FactorLevel1", factor_timer_clock,
                          {FactorInvertSimple, FactorInvertKernel, FactorInvertDeficient, FactorInvertFinish,
                           FactorFtranLower, FactorFtranUpper, FactorBtranLower, FactorBtranUpper});
    reportFactorClockList(
        "FactorLevel2", factor_timer_clock,
        {FactorInvertSimple,     FactorInvertKernel,     FactorInvertDeficient,  FactorInvertFinish,
         FactorFtranLowerAPF,    FactorFtranLowerDse,    FactorFtranLowerSps,    FactorFtranLowerHyper,
         FactorFtranUpperFT,     FactorFtranUpperMPF,    FactorFtranUpperDse,    FactorFtranUpperSps0,
         FactorFtranUpperSps1,   FactorFtranUpperSps2,   FactorFtranUpperHyper0, FactorFtranUpperHyper1,
         FactorFtranUpperHyper2, FactorFtranUpperHyper3, FactorFtranUpperHyper4, FactorFtranUpperHyper5,
         FactorFtranUpperPF,     FactorBtranLowerDse,    FactorBtranLowerSps,    FactorBtranLowerHyper,
         FactorBtranLowerAPF,    FactorBtranUpperPF,     FactorBtranUpperDse,    FactorBtranUpperSps,
         FactorBtranUpperHyper,  FactorBtranUpperFT,     FactorBtranUpperMPS});
}

// There is no total clock for the factor work, so the sum of the INVERT, FTRAN and BTRAN clocks
// serves as the reference time. FactorReinvert is listed at level 0 but is not part of that sum.
void FactorTimerReport::reportFactorClockList(const char* grep_name, HgTimerClock& factor_timer_clock,
                                              const std::vector<int>& slots) {
    HgTimer& timer = *factor_timer_clock.timer_pointer_;
    const auto& c = factor_timer_clock.clock_;
    const double ideal = timer.read(c[FactorInvert]) + timer.read(c[FactorFtran]) + timer.read(c[FactorBtran]);
    std::vector<int> clocks = timerIndices(factor_timer_clock, slots);
    timer.reportOnTolerance(grep_name, clocks, ideal, 1e-8);
}

HgSimplexAnalysis::HgSimplexAnalysis() = default;

// The answer depends on the calling thread, as it comes from that thread's own deque. The clock
// vectors are sized with it at setup and reportFactorTimer loops up to it, so the report must not
// run where the count is larger than it was at setup.
int HgSimplexAnalysis::numWorkers() const {
    const HgSplitDeque* deque = HgTaskExecutor::threadLocalWorkerDequePtr();
    // A thread without an executor times as one worker.
    return deque != nullptr ? deque->getWorkerCount() : 1;
}

// Takes the dimensions and the model name from the LP and passes them on. The name given by the
// caller is kept apart from the model name, and both appear in the one-line records of the
// reports.
void HgSimplexAnalysis::setup(const std::string& lp_name_, const HgLp& lp, const HgOptions& options,
                              int iteration_count_) {
    setup(lp_name_, lp.num_col_, lp.num_row_, lp.model_name_, options, iteration_count_);
}

// Prepares the object for a solve that starts at the given iteration count. The part up to the
// early return runs whatever the analysis level is; the rest is only for the summary data.
void HgSimplexAnalysis::setup(const std::string& lp_name_, int lp_num_col, int lp_num_row,
                              const std::string& lp_model_name, const HgOptions& options, int iteration_count_) {
    num_row = lp_num_row;
    num_col = lp_num_col;
    num_tot = num_row + num_col;
    model_name = lp_model_name;
    lp_name = lp_name_;
    // The level is a set of bits, so each kind of analysis is switched on independently of the
    // others. setupSimplexTime and setupFactorTime test their own bits in the same way.
    const int level = options.analysis_level;
    analyse_summary_data = (level & kAnalyseSummaryData) != 0;
    analyse_report_details = (level & kAnalyseReportDetails) != 0;
    analyse_invert_form = (level & kAnalyseInvertForm) != 0;
    user_log_time = 0;
    // Minus infinity lies before every finite time, so the time elapsed since the last log starts
    // out as infinite and exceeds any interval.
    last_user_log_time = -std::numeric_limits<double>::infinity();
    user_log_interval = 5.0;
    setupSimplexTime(options);
    setupFactorTime(options);
    start_iteration = iteration_count_;
    messaging(options.log_options);
    timeless_log = options.timeless_log;

    // The densities start at 0, as if results were hyper-sparse, until measured values replace
    // them. The dual column is the exception and starts as fully dense.
    col_aq_density = row_ep_density = row_ap_density = row_DSE_density = col_PSE_density = 0;
    col_basic_feasibility_change_density = row_basic_feasibility_change_density = 0;
    col_BFRT_density = primal_col_density = 0;
    dual_col_density = 1;

    // Done before the early return, so that predictEndDensity and afterTranSolve find their stages
    // even when no summary data are wanted. Before the first setup tran_stages may be empty, which
    // the range checks in those methods allow for.
    tran_stages.assign(kNumTranStage, TranStageAnalysis{});
    for (std::size_t stage = 0; stage < tran_stages.size(); ++stage) {
        tran_stages[stage].name = kTranStageNames[stage];
        initialiseScatterData(kTranStageScatterPoints, tran_stages[stage].density_scatter);
    }

    // Under other strategy values the error statistics keep what they held before.
    if (options.simplex_dual_edge_weight_strategy == 2 || options.simplex_dual_edge_weight_strategy == -1)
        dse_weight_error_statistics = HgDseWeightErrorStatistics{};

    num_devex_framework = 0;
    invert_lines_since_header = iteration_lines_since_header = -1;
    entering_variable = leaving_row = -1;
    // A negative average means that there is no sample yet: iterationRecordMajor then takes the
    // first sample as it is, instead of blending it with a made-up start value.
    average_concurrency = average_fraction_performed = -1;
    sum_multi_chosen = sum_multi_finished = 0;

    // Without the summary bit, the counters, trace and distributions below stay as they were.
    // iterationRecord and the operation records do not test the bit themselves, so callers must do
    // so before calling them.
    if (!analyse_summary_data) return;
    previous_iteration = iteration_count_;
    for (std::size_t type = 0; type < operation_records.size(); ++type) {
        const OperationSetup& s = kOperationSetup[type];
        HgSimplexOperationRecord& record = operation_records[type];
        record = HgSimplexOperationRecord{};
        record.name = s.name;
        record.hyper_current_limit = s.hyper_current_limit;
        record.hyper_historical_limit = s.hyper_historical_limit;
        // This is the length of the operation's result. operationRecordAfter divides by it, so an
        // operation must not be recorded for an LP in which it is 0.
        record.dimension = s.row_dimension ? num_row : num_col;
        initialiseValueDistribution("", "density ", 1e-8, 1.0, 10.0, record.density_distribution);
    }
    rebuild_reason_count.fill(0);
    iterations_by_edge_weight_mode.fill(0);
    num_col_price = num_row_price = num_row_price_with_switch = 0;
    num_primal_cycling_detection = num_dual_cycling_detection = 0;
    num_quad_chuzc = num_heap_chuzc = 0;
    sum_quad_chuzc_size = sum_heap_chuzc_size = 0;
    max_quad_chuzc_size = max_heap_chuzc_size = 0;
    num_improve_chuzc_row_call = num_pivot_removed_from_pack = 0;
    num_correct_dual_primal_flip = 0;
    // Starting from infinity lets the first recorded infeasibility become the minimum. With no
    // flips recorded, the one-line flip and shift record prints this infinity.
    min_correct_dual_primal_flip_dual_infeasibility = std::numeric_limits<double>::infinity();
    max_correct_dual_primal_flip = 0;
    num_correct_dual_cost_shift = 0;
    max_correct_dual_cost_shift_dual_infeasibility = max_correct_dual_cost_shift = 0;
    num_single_cost_shift = 0;
    max_single_cost_shift = sum_single_cost_shift = 0;

    num_trace = 0;
    trace_interval = 1;
    // Record 0 is only the baseline from which the first interval is measured, so it needs no more
    // than an iteration and a time. The speed report prints from record 1 on.
    iteration_trace[0] = HgIterationTraceRecord{};
    iteration_trace[0].iteration = start_iteration;
    iteration_trace[0].time = steadySeconds();

    initialiseValueDistribution("Primal step summary", "", 1e-16, 1e16, 10.0, primal_step_distribution);
    initialiseValueDistribution("Dual step summary", "", 1e-16, 1e16, 10.0, dual_step_distribution);
    initialiseValueDistribution("Simplex pivot summary", "", 1e-8, 1e16, 10.0, simplex_pivot_distribution);
    initialiseValueDistribution("Numerical trouble summary", "", 1e-16, 1.0, 10.0, numerical_trouble_distribution);
    // Growing by a factor of 5 from 8e-4 gives 0.004, 0.02, 0.1 and 0.5, so the steps meet the
    // upper end of the range exactly.
    initialiseValueDistribution("Factor pivot threshold summary", "", 8e-4, 0.5, 5.0,
                                factor_pivot_threshold_distribution);
    initialiseValueDistribution("Edge weight error summary", "", 1e-16, 1.0, 10.0, edge_weight_error_distribution);
    initialiseValueDistribution("Cleanup primal change summary", "", 1e-16, 1e16, 10.0,
                                cleanup_primal_change_distribution);
    initialiseValueDistribution("Cleanup dual step summary", "", 1e-16, 1e16, 10.0, cleanup_dual_step_distribution);
}

// Gives each worker its own set of clock numbers, so that threads do not start and stop each
// other's clocks. With the bit off no clocks are made, and the timer methods return before they
// would index the vector.
void HgSimplexAnalysis::setupSimplexTime(const HgOptions& options) {
    analyse_simplex_time = (options.analysis_level & kAnalyseSimplexTime) != 0;
    if (!analyse_simplex_time) return;
    const int workers = numWorkers();
    thread_simplex_clocks.assign(static_cast<std::size_t>(workers), HgTimerClock{timer, {}});
    for (HgTimerClock& record : thread_simplex_clocks) SimplexTimer::initialiseSimplexClocks(record);
}

// Does for the factor clocks what setupSimplexTime does for the simplex clocks. In addition it
// keeps serial_factor_clocks in step: null when timing is off, otherwise the record of worker 0.
void HgSimplexAnalysis::setupFactorTime(const HgOptions& options) {
    analyse_factor_time = (options.analysis_level & kAnalyseFactorTime) != 0;
    if (!analyse_factor_time) {
        serial_factor_clocks = nullptr;
        return;
    }
    const int workers = numWorkers();
    thread_factor_clocks.assign(static_cast<std::size_t>(workers), HgTimerClock{timer, {}});
    for (HgTimerClock& record : thread_factor_clocks) FactorTimerReport::initialiseFactorClocks(record);
    // Taken only after the assignment above, which may move the vector's storage and would leave
    // an earlier pointer dangling. For the same reason, pointers got from
    // getThreadFactorTimerClockPointer do not outlive another setup.
    serial_factor_clocks = &thread_factor_clocks[0];
}

// The text built by the reports goes out through these options. Calling this after setup redirects
// later output without touching the statistics.
void HgSimplexAnalysis::messaging(const HgLogOptions& log_options_) { log_options = log_options_; }

// The slot is looked up in the record of the given thread to get the timer's clock number. Neither
// index is checked: thread_id must be below the worker count seen at setup. With timing off the
// call does nothing, so callers need no test of their own.
void HgSimplexAnalysis::simplexTimerStart(int slot, int thread_id) {
    if (!analyse_simplex_time) return;
    const HgTimerClock& record = thread_simplex_clocks[static_cast<std::size_t>(thread_id)];
    record.timer_pointer_->start(record.clock_[static_cast<std::size_t>(slot)]);
}

void HgSimplexAnalysis::simplexTimerStop(int slot, int thread_id) {
    if (!analyse_simplex_time) return;
    const HgTimerClock& record = thread_simplex_clocks[static_cast<std::size_t>(thread_id)];
    record.timer_pointer_->stop(record.clock_[static_cast<std::size_t>(slot)]);
}

bool HgSimplexAnalysis::simplexTimerRunning(int slot, int thread_id) const {
    if (!analyse_simplex_time) return false;
    const HgTimerClock& record = thread_simplex_clocks[static_cast<std::size_t>(thread_id)];
    return record.timer_pointer_->running(record.clock_[static_cast<std::size_t>(slot)]);
}

// Returns -1 when timing is off, which a caller can tell apart from a clock that was never started
// and has 0 calls. simplexTimerRead uses -1.0 in the same way.
int HgSimplexAnalysis::simplexTimerNumCall(int slot, int thread_id) const {
    if (!analyse_simplex_time) return -1;
    const HgTimerClock& record = thread_simplex_clocks[static_cast<std::size_t>(thread_id)];
    const int clock = record.clock_[static_cast<std::size_t>(slot)];
    return record.timer_pointer_->call_count[static_cast<std::size_t>(clock)];
}

double HgSimplexAnalysis::simplexTimerRead(int slot, int thread_id) const {
    if (!analyse_simplex_time) return -1.0;
    const HgTimerClock& record = thread_simplex_clocks[static_cast<std::size_t>(thread_id)];
    return record.timer_pointer_->read(record.clock_[static_cast<std::size_t>(slot)]);
}

// Finds the record that belongs to the calling thread by its worker id. A thread without an
// executor gets record 0, in agreement with numWorkers, which counts it as one worker. Null means
// that factor timing is off, so callers have to test the result.
HgTimerClock* HgSimplexAnalysis::getThreadFactorTimerClockPointer() {
    if (!analyse_factor_time) return nullptr;
    const HgSplitDeque* deque = HgTaskExecutor::threadLocalWorkerDequePtr();
    const int worker = deque != nullptr ? deque->getWorkerId() : 0;
    return &thread_factor_clocks[static_cast<std::size_t>(worker)];
}

// Covers only the clocks of thread 0; times taken under other thread ids are not in this report.
void HgSimplexAnalysis::reportSimplexTimer() {
    if (!analyse_simplex_time) return;
    SimplexTimer::reportSimplexClockList("SimplexInner", kSimplexInnerClockSlots, thread_simplex_clocks[0], -1);
}

// Prints the clocks of each worker in turn and then, with more than one worker, a report of their
// sums.
void HgSimplexAnalysis::reportFactorTimer() {
    if (!analyse_factor_time) return;
    const int workers = numWorkers();
    if (workers <= 0) return;
    for (int worker = 0; worker < workers; ++worker) {
        analysisOut(log_options,
                    hgFormatToString("reportFactorTimer: HgFactor clocks for thread %d / %d\n", worker, workers - 1));
        FactorTimerReport::reportFactorClock(thread_factor_clocks[static_cast<std::size_t>(worker)]);
    }
    // With a single worker the sums would only repeat the report just printed.
    if (workers == 1) return;
    // The sums go into a newly defined set of clocks in the timer of worker 0, so the workers' own
    // clocks keep their values.
    HgTimerClock all{thread_factor_clocks[0].timer_pointer_, {}};
    FactorTimerReport::initialiseFactorClocks(all);
    HgTimer& sum_timer = *all.timer_pointer_;
    for (const HgTimerClock& record : thread_factor_clocks) {
        // Slots are common to all records while clock numbers differ, so both sides are translated
        // before adding. The result is work summed over threads, not elapsed time: two workers
        // with 3 and 4 seconds of FTRAN show as 7, even if they ran side by side.
        for (std::size_t slot = 0; slot < FactorNumClock; ++slot) {
            const auto to = static_cast<std::size_t>(all.clock_[slot]);
            const auto from = static_cast<std::size_t>(record.clock_[slot]);
            sum_timer.call_count[to] += record.timer_pointer_->call_count[from];
            sum_timer.total_time[to] += record.timer_pointer_->total_time[from];
        }
    }
    analysisOut(log_options, hgFormatToString("reportFactorTimer: HgFactor clocks for all %d threads\n", workers));
    FactorTimerReport::reportFactorClock(all);
}

// Statistics of a solve.

void HgSimplexAnalysis::addTraceRecord(HgIterationTraceRecord& record) {
    record.iteration = iteration_count;
    record.time = steadySeconds();
    // The average is negative until a major iteration has been recorded. Storing 0 instead lets
    // reportIterationSpeed leave out the PAMI column when no record has a positive fraction.
    record.fraction_performed = std::max(average_fraction_performed, 0.0);
    record.col_aq_density = col_aq_density;
    record.row_ep_density = row_ep_density;
    record.row_ap_density = row_ap_density;
    record.edge_weight_mode = edge_weight_mode;
    if (edge_weight_mode == kEdgeWeightModeSteepestEdge) {
        record.row_DSE_density = row_DSE_density;
        record.col_PSE_density = col_PSE_density;
        record.costly_DSE_measure = costly_DSE_measure;
    } else {
        // Stored as 0 so that a density left over from an earlier steepest edge phase is not taken
        // for a current one. The speed report drops its DSE columns when these values sum to 0.
        record.row_DSE_density = 0;
        record.costly_DSE_measure = 0;
    }
}

// Folds the current members into the summary data. It is meant to be called once for each
// iteration, after the members have been updated, because every call adds one sample to the
// distributions.
void HgSimplexAnalysis::iterationRecord() {
    // Values outside the counted range, such as 0, are passed over. A reason that is still set at
    // the next call is counted again.
    if (rebuild_reason >= 1 && rebuild_reason <= kMaxRebuildReasonCounted)
        ++rebuild_reason_count[static_cast<std::size_t>(rebuild_reason)];
    // Credits all iterations since the last call to the current mode: going from iteration 10 to
    // 13 adds 3. A repeated call at the same iteration adds nothing, and the range test protects
    // the array index.
    if (iteration_count > previous_iteration && edge_weight_mode >= 0 && edge_weight_mode < kEdgeWeightModeCount)
        iterations_by_edge_weight_mode[static_cast<std::size_t>(edge_weight_mode)] +=
            iteration_count - previous_iteration;
    const HgIterationTraceRecord& last = iteration_trace[static_cast<std::size_t>(num_trace)];
    // The test is for equality, so a record is due at exactly one iteration count, and the trace
    // relies on a call being made there. Calls before that count leave the trace alone.
    if (iteration_count == last.iteration + trace_interval) {
        if (num_trace == kIterationTraceCompressAt) {
            // Keep every second record and double the interval, so the trace
            // never grows past its fixed size.
            for (std::size_t k = 1; k <= kIterationTraceCompressAt / 2; ++k)
                iteration_trace[k] = iteration_trace[2 * k];
            // The current iteration gets no record here, since it lies only one old interval after
            // the last kept one. If the limit were 4 and the interval 1, records 0 to 4 would hold
            // iterations 0, 1, 2, 3, 4. At iteration 5 records 2 and 4 move down, leaving 0, 2, 4
            // with interval 2, and the next record falls at iteration 6.
            num_trace = kIterationTraceCompressAt / 2;
            trace_interval *= 2;
        } else {
            ++num_trace;
            addTraceRecord(iteration_trace[static_cast<std::size_t>(num_trace)]);
        }
    }
    previous_iteration = iteration_count;
    updateValueDistribution(primal_step, cleanup_primal_change_distribution);
    updateValueDistribution(primal_step, primal_step_distribution);
    updateValueDistribution(dual_step, cleanup_dual_step_distribution);
    updateValueDistribution(dual_step, dual_step_distribution);
    updateValueDistribution(pivot_value_from_column, simplex_pivot_distribution);
    updateValueDistribution(factor_pivot_threshold, factor_pivot_threshold_distribution);
    // Negative values are kept out, so that the distribution holds only actual measurements.
    if (numerical_trouble >= 0) updateValueDistribution(numerical_trouble, numerical_trouble_distribution);
    updateValueDistribution(edge_weight_error, edge_weight_error_distribution);
}

// Adds one major iteration to the parallel statistics. multi_chosen must be positive because it
// divides. The averages give a new sample a weight of 0.05: an average fraction of 0.5 followed by
// a sample of 0.9 becomes 0.475 + 0.045 = 0.52.
void HgSimplexAnalysis::iterationRecordMajor() {
    sum_multi_chosen += multi_chosen;
    sum_multi_finished += multi_finished;
    const double concurrency = num_concurrency;
    const double fraction = static_cast<double>(multi_finished) / multi_chosen;
    average_concurrency = average_concurrency < 0 ? concurrency : 0.95 * average_concurrency + 0.05 * concurrency;
    average_fraction_performed =
        average_fraction_performed < 0 ? fraction : 0.95 * average_fraction_performed + 0.05 * fraction;
}

void HgSimplexAnalysis::operationRecordBefore(int operation_type, const HgVectorBase<double>& vector,
                                              double historical_density) {
    operationRecordBefore(operation_type, vector.count, historical_density);
}

// Called before the operation, with the nonzero count of its operand. That count is measured
// against num_row for every type, whereas operationRecordAfter measures the result against the
// operation's own dimension. Both densities must pass: with 1000 rows, an FTRAN on 40 nonzeros and
// a historical density of 0.1 counts as hyper-sparse, but one on 60 nonzeros does not.
void HgSimplexAnalysis::operationRecordBefore(int operation_type, int current_count, double historical_density) {
    HgSimplexOperationRecord& record = operation_records[static_cast<std::size_t>(operation_type)];
    ++record.num_call;
    const double current_density = static_cast<double>(current_count) / num_row;
    if (current_density <= record.hyper_current_limit && historical_density <= record.hyper_historical_limit)
        ++record.num_hyper_operation;
}

void HgSimplexAnalysis::operationRecordAfter(int operation_type, const HgVectorBase<double>& vector) {
    operationRecordAfter(operation_type, vector.count);
}

// Completes the record that operationRecordBefore opened. It does not raise num_call, so the two
// have to be called in pairs for the percentages in the summary to be right.
void HgSimplexAnalysis::operationRecordAfter(int operation_type, int result_count) {
    HgSimplexOperationRecord& record = operation_records[static_cast<std::size_t>(operation_type)];
    const double density = static_cast<double>(result_count) / record.dimension;
    if (density <= 0.1) ++record.num_hyper_result;
    // Summing logarithms gives a geometric mean in summaryReport: densities of 0.01 and 0.0001 sum
    // to -6, and 10 to the power -6/2 is 0.001. An empty result is left out because its logarithm,
    // minus infinity, would swamp the sum.
    if (density > 0) record.sum_log10_density += std::log10(density);
    updateValueDistribution(density, record.density_distribution);
}

// Compares an updated dual steepest edge weight with the one computed afresh, keeping errors on
// the low and the high side apart. With a computed weight of 8 and an updated one of 1, the update
// is rejected since 1 < 0.25 * 8, the ratio is 8, the low log average gains 0.01 * ln 8, or about
// 0.021, and the low frequency gains 0.01. Both weights should be positive, as each can be a
// divisor.
void HgSimplexAnalysis::dualSteepestEdgeWeightError(double computed_edge_weight, double updated_edge_weight) {
    constexpr double kAcceptRatio = 0.25;
    constexpr double kLargeErrorRatio = 4.0;
    constexpr double kRunningWeight = 0.99;
    constexpr double kNewWeight = 0.01;
    HgDseWeightErrorStatistics& s = dse_weight_error_statistics;
    ++s.num_check;
    // Written as a negated comparison so that a NaN weight, for which every comparison is false,
    // counts as rejected.
    if (!(updated_edge_weight >= kAcceptRatio * computed_edge_weight)) ++s.num_reject;
    // An indicator is either 0 or the weight of one new sample, so adding it below turns the
    // frequencies into running shares of checks whose ratio exceeded 4. At most one of the two is
    // set in a check.
    double low_indicator = 0;
    double high_indicator = 0;
    if (computed_edge_weight > updated_edge_weight) {
        const double ratio = computed_edge_weight / updated_edge_weight;
        s.average_log_low_error = kRunningWeight * s.average_log_low_error + kNewWeight * std::log(ratio);
        if (ratio > kLargeErrorRatio) low_indicator = kNewWeight;
    } else {
        // Equal weights come here too, with ratio 1 and logarithm 0, so an exact update only lets
        // the high average decay.
        const double ratio = updated_edge_weight / computed_edge_weight;
        s.average_log_high_error = kRunningWeight * s.average_log_high_error + kNewWeight * std::log(ratio);
        if (ratio > kLargeErrorRatio) high_indicator = kNewWeight;
    }
    // Both frequencies decay at every check, whichever side was in error. The log averages differ
    // in this: only the one on the side of the current error changes.
    s.average_frequency_low_error = kRunningWeight * s.average_frequency_low_error + low_indicator;
    s.average_frequency_high_error = kRunningWeight * s.average_frequency_high_error + high_indicator;
    s.max_average_frequency_low_error = std::max(s.max_average_frequency_low_error, s.average_frequency_low_error);
    s.max_average_frequency_high_error = std::max(s.max_average_frequency_high_error, s.average_frequency_high_error);
    // The sum has its own maximum because the two single maxima may come from different checks, so
    // adding them could overstate it.
    s.max_sum_average_frequency_error =
        std::max(s.max_sum_average_frequency_error, s.average_frequency_low_error + s.average_frequency_high_error);
    s.max_average_log_low_error = std::max(s.max_average_log_low_error, s.average_log_low_error);
    s.max_average_log_high_error = std::max(s.max_average_log_high_error, s.average_log_high_error);
    s.max_sum_average_log_error =
        std::max(s.max_sum_average_log_error, s.average_log_low_error + s.average_log_high_error);
}

// Records how much the factor grew over the basis matrix. The counts are first copied to doubles
// so that the ratios are not integer divisions. The basis matrix must have entries, because its
// count divides.
void HgSimplexAnalysis::updateInvertFormData(const HgFactor& factor) {
    const double basis_num_el = factor.basis_matrix_num_el;
    const double invert_num_el = factor.invert_num_el;
    ++num_invert;
    const double fill = invert_num_el / basis_num_el;
    sum_invert_fill_factor += fill;
    running_average_invert_fill_factor = 0.95 * running_average_invert_fill_factor + 0.05 * fill;
    // Without a kernel there is nothing to add to the kernel averages, and the division by the
    // kernel's entry count below would not be valid.
    if (factor.kernel_dim == 0) return;
    const double kernel_relative_dim = static_cast<double>(factor.kernel_dim) / num_row;
    ++num_kernel;
    max_kernel_dim = std::max(max_kernel_dim, kernel_relative_dim);
    sum_kernel_dim += kernel_relative_dim;
    running_average_kernel_dim = 0.95 * running_average_kernel_dim + 0.05 * kernel_relative_dim;
    const double kernel_num_el = factor.kernel_num_el;
    // All growth is charged to the kernel: whatever the factor has beyond the basis matrix is
    // added to the kernel's own entries. With 1000 basis entries, 200 of them in the kernel, and
    // 1500 in the factor, the overall fill is 1.5 but the kernel fill is (1500 - 1000 + 200) / 200
    // = 3.5.
    const double kernel_fill = (invert_num_el - basis_num_el + kernel_num_el) / kernel_num_el;
    sum_kernel_fill_factor += kernel_fill;
    running_average_kernel_fill_factor = 0.95 * running_average_kernel_fill_factor + 0.05 * kernel_fill;
    // A kernel counts as major when it covers more than a tenth of the rows. With 1000 rows,
    // dimension 101 qualifies and 100 does not.
    if (kernel_relative_dim > 0.1) {
        ++num_major_kernel;
        sum_major_kernel_fill_factor += kernel_fill;
        running_average_major_kernel_fill_factor = 0.95 * running_average_major_kernel_fill_factor + 0.05 * kernel_fill;
    }
}

// Builds one comma-separated line with a fixed tag in front, so that the results of many runs can
// be pulled out of their logs. An average without samples is left out of the line rather than
// divided by zero.
void HgSimplexAnalysis::reportInvertFormData() const {
    std::string line = hgFormatToString("grep_kernel,%s,%s,%d,%d,%d,", model_name.c_str(), lp_name.c_str(), num_invert,
                                        num_kernel, num_major_kernel);
    if (num_kernel > 0) line += hgFormatToString("%g", sum_kernel_dim / num_kernel);
    line += hgFormatToString(",%g,%g,", running_average_kernel_dim, max_kernel_dim);
    if (num_invert > 0) line += hgFormatToString("Fill-in,%g", sum_invert_fill_factor / num_invert);
    line += ",";
    if (num_kernel > 0) line += hgFormatToString("%g", sum_kernel_fill_factor / num_kernel);
    line += ",";
    if (num_major_kernel > 0) line += hgFormatToString("%g", sum_major_kernel_fill_factor / num_major_kernel);
    line += hgFormatToString(",%g,%g,%g\n", running_average_invert_fill_factor, running_average_kernel_fill_factor,
                             running_average_major_kernel_fill_factor);
    analysisOut(log_options, line);
}

namespace {

// Truncates instead of rounding, so 2 of 3 gives 66 and listed shares can add up to less than 100.
// The factor 100.0 makes the product a double, which avoids integer overflow for large counts.
int percentOf(int of, int in) { return in != 0 ? static_cast<int>(100.0 * of / in) : 0; }

// Shows a density by its order of magnitude. A code below -98 becomes five blanks, the same width
// as the printed number, so the columns of the speed report stay aligned.
std::string densityCode(double density) {
    const int code = HgSimplexAnalysis::intLog10(density);
    return code < -98 ? std::string("     ") : hgFormatToString(" %4d", code);
}

// Every name has three letters to fit its table column, including the one for a mode not listed
// here.
const char* edgeWeightModeName(int mode) {
    switch (mode) {
        case kEdgeWeightModeSteepestEdge: return "DSE";
        case kEdgeWeightModeDevex: return "Dvx";
        case kEdgeWeightModeDantzig: return "Dan";
        default: return "XXX";
    }
}

}  // namespace

// Writes the collected summary data to the log and does nothing if no iteration was made since
// setup. It relies on setup having run with the summary bit on. With a start at 100 and a current
// count of 150 the heading reads 50 iterations, 101 to 150.
void HgSimplexAnalysis::summaryReport() {
    const int num_iteration = iteration_count - start_iteration;
    if (num_iteration <= 0) return;
    std::string out = hgFormatToString("\nAnalysis of %d iterations (%d to %d)\n", num_iteration, start_iteration + 1,
                                       iteration_count);
    // Each text is used as a format for a count and a percentage, so a new entry must take two
    // integers in that order.
    static constexpr std::array<std::pair<int, const char*>, 3> kModeLines = {{
        {kEdgeWeightModeSteepestEdge, "DSE for %12d (%3d%%) iterations\n"},
        {kEdgeWeightModeDevex, "Dvx for %12d (%3d%%) iterations\n"},
        {kEdgeWeightModeDantzig, "Dan for %12d (%3d%%) iterations\n"},
    }};
    for (const auto& [mode, format] : kModeLines) {
        const int count = iterations_by_edge_weight_mode[static_cast<std::size_t>(mode)];
        if (count > 0) out += hgFormatToString(format, count, percentOf(count, num_iteration));
    }
    analysisOut(log_options, out);
    for (const HgSimplexOperationRecord& record : operation_records) {
        out = hgFormatToString("\n%-10s performed %d times\n", record.name.c_str(), record.num_call);
        if (record.num_call > 0) {
            out += hgFormatToString("%12d hyper-sparse operations (%3d%%)\n", record.num_hyper_operation,
                                    percentOf(record.num_hyper_operation, record.num_call));
            out += hgFormatToString("%12d hyper-sparse results    (%3d%%)\n", record.num_hyper_result,
                                    percentOf(record.num_hyper_result, record.num_call));
            // This is the geometric mean of the result densities, which a few dense results
            // distort less than an arithmetic mean would be.
            const double average_density = std::pow(10.0, record.sum_log10_density / record.num_call);
            out += hgFormatToString("%12g density of result (%d / %d nonzeros)\n", average_density,
                                    static_cast<int>(average_density * record.dimension), record.dimension);
        }
        analysisOut(log_options, out);
        if (record.num_call > 0) logValueDistribution(log_options, record.density_distribution, record.dimension);
    }
    out.clear();
    int num_rebuild = 0;
    // Starts at 1 because iterationRecord does not count reason 0. The total is the denominator
    // for the percentages below.
    for (int reason = 1; reason <= kMaxRebuildReasonCounted; ++reason)
        num_rebuild += rebuild_reason_count[static_cast<std::size_t>(reason)];
    if (num_rebuild > 0) {
        out += hgFormatToString("\nInvert    performed %d times: average frequency = %d\n", num_rebuild,
                                num_iteration / num_rebuild);
        // Reason 4 has no line here, yet it is part of num_rebuild, so the printed percentages can
        // add up to less than 100.
        static constexpr std::array<std::pair<int, const char*>, 7> kReasonWords = {{
            {1, "update limit reached"},
            {2, "pseudo-clock"},
            {3, "possibly optimal"},
            {5, "possibly primal unbounded"},
            {6, "possibly dual unbounded"},
            {7, "possibly singular basis"},
            {8, "primal infeasible in primal simplex"},
        }};
        for (const auto& [reason, words] : kReasonWords) {
            const int count = rebuild_reason_count[static_cast<std::size_t>(reason)];
            if (count > 0)
                out += hgFormatToString("%12d (%3d%%) Invert operations due to %s\n", count,
                                        percentOf(count, num_rebuild), words);
        }
    }
    const int num_price = num_col_price + num_row_price + num_row_price_with_switch;
    if (num_price > 0) {
        out += hgFormatToString("\n%12d Price operations:\n", num_price);
        out += hgFormatToString("%12d Col Price      (%3d%%)\n", num_col_price, percentOf(num_col_price, num_price));
        out += hgFormatToString("%12d Row Price      (%3d%%)\n", num_row_price, percentOf(num_row_price, num_price));
        out += hgFormatToString("%12d Row PriceWSw   (%3d%%)\n", num_row_price_with_switch,
                                percentOf(num_row_price_with_switch, num_price));
    }
    out += hgFormatToString("\n%12d (%3d%%) costly DSE        iterations\n", num_costly_DSE_iteration,
                            percentOf(num_costly_DSE_iteration, num_iteration));
    if (num_devex_framework != 0) {
        out += "\nDevex summary\n";
        out += hgFormatToString("%12d Devex frameworks\n", num_devex_framework);
        out += hgFormatToString("%12d average number of iterations\n", devex_iteration_count / num_devex_framework);
    }
    if (num_primal_cycling_detection + num_dual_cycling_detection != 0) {
        out +=
            hgFormatToString("\nCycling detected %d times:", num_primal_cycling_detection + num_dual_cycling_detection);
        if (num_primal_cycling_detection != 0)
            out += hgFormatToString("%d in primal simplex", num_primal_cycling_detection);
        if (num_primal_cycling_detection != 0 && num_dual_cycling_detection != 0) out += "; ";
        if (num_dual_cycling_detection != 0) out += hgFormatToString("%d in dual simplex", num_dual_cycling_detection);
        out += "\n";
    }
    // Worked out before the test because the one-line record further down prints them in any case,
    // with 0 when there was no such search.
    const int quad_average = num_quad_chuzc != 0 ? static_cast<int>(sum_quad_chuzc_size / num_quad_chuzc) : 0;
    const int heap_average = num_heap_chuzc != 0 ? static_cast<int>(sum_heap_chuzc_size / num_heap_chuzc) : 0;
    if (num_quad_chuzc != 0 || num_heap_chuzc != 0) {
        out += "\nQuad/heap CHUZC summary\n";
        if (num_quad_chuzc != 0)
            out += hgFormatToString("%12d quad CHUZC: average / max = %d / %d\n", num_quad_chuzc, quad_average,
                                    max_quad_chuzc_size);
        if (num_heap_chuzc != 0)
            out += hgFormatToString("%12d heap CHUZC: average / max = %d / %d\n", num_heap_chuzc, heap_average,
                                    max_heap_chuzc_size);
    }
    // Printed even if all counts are 0, so that each summary yields one such line, found by its
    // tag.
    out += hgFormatToString("\ngrepQuadHeapChuzc,%s,%s, %d, ,%d,%d, %d, ,%d,%d\n", model_name.c_str(), lp_name.c_str(),
                            num_quad_chuzc, quad_average, max_quad_chuzc_size, num_heap_chuzc, heap_average,
                            max_heap_chuzc_size);
    if (num_improve_chuzc_row_call >= 0) {
        out += hgFormatToString("\nDual_CHUZC: Number of improve CHUZC row calls =  %d\n", num_improve_chuzc_row_call);
        out += hgFormatToString("Dual_CHUZC: Number of pivots removed from pack = %d\n", num_pivot_removed_from_pack);
    }
    if (num_correct_dual_primal_flip != 0 || num_correct_dual_cost_shift != 0 || num_single_cost_shift != 0) {
        out += "\nFlip/shift summary\n";
        if (num_correct_dual_primal_flip != 0)
            out += hgFormatToString("%12d   correct dual primal flips (max = %g) for min dual infeasibility = %g\n",
                                    num_correct_dual_primal_flip, max_correct_dual_primal_flip,
                                    min_correct_dual_primal_flip_dual_infeasibility);
        if (num_correct_dual_cost_shift != 0)
            out += hgFormatToString("%12d   correct dual  cost shifts (max = %g) for max dual infeasibility = %g\n",
                                    num_correct_dual_cost_shift, max_correct_dual_cost_shift,
                                    max_correct_dual_cost_shift_dual_infeasibility);
        if (num_single_cost_shift != 0)
            out += hgFormatToString("%12d   single        cost shifts (sum / max = %g / %g)\n", num_single_cost_shift,
                                    sum_single_cost_shift, max_single_cost_shift);
    }
    out += hgFormatToString("\ngrepFlipShift,%s,%s,%d,%g,%g,%d,%g,%g,%d,%g,%g\n", model_name.c_str(), lp_name.c_str(),
                            num_correct_dual_primal_flip, max_correct_dual_primal_flip,
                            min_correct_dual_primal_flip_dual_infeasibility, num_correct_dual_cost_shift,
                            max_correct_dual_cost_shift, max_correct_dual_cost_shift_dual_infeasibility,
                            num_single_cost_shift, sum_single_cost_shift, max_single_cost_shift);
    // Stays 0 unless iterationRecordMajor has run, and in that case the average concurrency would
    // still be its negative start value.
    if (sum_multi_chosen > 0) {
        out += hgFormatToString("\nPAMI summary: for average of %0.1g threads \n", average_concurrency);
        out += hgFormatToString("%12d Major iterations\n", num_major_iteration);
        out += hgFormatToString("%12d Minor iterations\n", sum_multi_finished);
        // Compares finished with chosen rows: 30 finished out of 40 chosen gives 75%.
        out += hgFormatToString("%12d Total rows chosen: performed %3d%% of possible minor iterations\n",
                                sum_multi_chosen, percentOf(sum_multi_finished, sum_multi_chosen));
    }
    // The text must go out here, since the distributions that follow write to the log by
    // themselves and would otherwise appear ahead of it.
    analysisOut(log_options, out);

    hgLogDev(log_options, HgLogType::kInfo, "\nCost perturbation summary\n");
    // These hold single values and not densities of a vector, so 0 is passed where the operation
    // records pass their dimension.
    for (const HgValueDistribution* distribution :
         {&primal_step_distribution, &dual_step_distribution, &simplex_pivot_distribution,
          &factor_pivot_threshold_distribution, &numerical_trouble_distribution, &edge_weight_error_distribution,
          &cleanup_primal_change_distribution, &cleanup_dual_step_distribution})
        logValueDistribution(log_options, *distribution, 0);

    // The interval starts at 1 and doubles each time the trace is compressed, so its size shows
    // how long the solve has been. Short solves get no speed table.
    if (trace_interval >= kSpeedAnalysisTraceInterval) reportIterationSpeed();
}

// Judges two choices for a finished stage, the one actually made and the one the prediction would
// have made, against the density that resulted. It changes the stage's data without locking;
// afterTranSolve holds the mutex when it calls this.
void HgSimplexAnalysis::afterTranStage(int stage, double start_density, double end_density,
                                       double /*historical_density*/, double predicted_end_density,
                                       bool original_sparse, bool new_sparse) {
    if (stage < 0 || stage >= static_cast<int>(tran_stages.size())) return;
    TranStageAnalysis& analysis = tran_stages[static_cast<std::size_t>(stage)];
    // A prediction that is not positive means that the model had nothing to offer, so neither
    // choice is judged. The sample is still learnt from below.
    if (predicted_end_density > 0) {
        ++analysis.num_decision;
        // A result at or below the limit should have been solved hyper-sparse, so choosing the
        // ordinary sparse solve was wrong. Above the limit it is the other way round. The two
        // choices are tested separately, so both can be wrong for the same stage.
        if (end_density <= kTranStageHyperResultDensity) {
            if (original_sparse) ++analysis.num_wrong_original_sparse;
            if (new_sparse) ++analysis.num_wrong_new_sparse;
        } else {
            if (!original_sparse) ++analysis.num_wrong_original_hyper;
            if (!new_sparse) ++analysis.num_wrong_new_hyper;
        }
    }
    // The sample is added after the tally, so a prediction is judged only against a result it had
    // not yet seen. Refitting at once makes the new sample count in the next prediction.
    updateScatterData(start_density, end_density, analysis.density_scatter);
    regressScatterData(analysis.density_scatter);
}

// For a stage out of range it returns false and leaves end_density alone, so callers should set
// that to a value they can recognise. It reads data that afterTranStage changes, and takes no lock
// itself.
bool HgSimplexAnalysis::predictEndDensity(int stage, double start_density, double& end_density) const {
    if (stage < 0 || stage >= static_cast<int>(tran_stages.size())) return false;
    return predictFromScatterData(tran_stages[static_cast<std::size_t>(stage)].density_scatter, start_density,
                                  end_density);
}

void HgSimplexAnalysis::summaryReportFactor() const {
    for (const TranStageAnalysis& stage : tran_stages) {
        printScatterDataRegressionComparison(stage.name, stage.density_scatter);
        if (stage.num_decision == 0) return;
        // Both lines describe the same decisions. The first counts the errors of the choice the
        // solver made, the second those of the choice based on the regression, so their difference
        // shows whether the regression would choose better.
        std::string out = hgFormatToString("Of %10d Sps/Hyper decisions made using regression:\n", stage.num_decision);
        out += hgFormatToString("   %10d wrong sparseTRAN; %10d wrong hyperTRAN: using original logic\n",
                                stage.num_wrong_original_sparse, stage.num_wrong_original_hyper);
        out += hgFormatToString("   %10d wrong sparseTRAN; %10d wrong hyperTRAN: using new      logic\n",
                                stage.num_wrong_new_sparse, stage.num_wrong_new_hyper);
        analysisOut(log_options, out);
    }
}

// Takes the notes of one complete solve and feeds its stages to the density model in order. Each
// stage is predicted before its own result is added.
void HgSimplexAnalysis::afterTranSolve(int first_stage, const HgTranStageNotes& notes, double historical_density) {
    // Solves on several threads may finish together and share the same stage data. The lock is
    // held over the whole loop so that predicting, tallying and refitting are not interleaved with
    // those of another solve.
    const std::lock_guard<std::mutex> lock(tran_stage_mutex);
    for (int k = 0; k < kNumTranSolveStage; ++k) {
        const HgTranStageNote& note = notes[static_cast<std::size_t>(k)];
        // A stage that did not run, or started without a list or without a
        // nonzero, has no density to learn from.
        if (!note.noted || !(note.start_density > 0)) continue;
        // The caller's first stage picks the kind of solve. From first stage 3, for example, k = 1
        // gives stage 4, "BTRAN upper FT".
        const int stage = first_stage + k;
        // The result of the call is not looked at. If no prediction is written, the 0 remains, and
        // afterTranStage then counts no decision.
        double predicted_end_density = 0;
        predictEndDensity(stage, note.start_density, predicted_end_density);
        // The new logic solves hyper-sparse exactly when the prediction is
        // a result that the tally counts as best solved so.
        const bool new_sparse = predicted_end_density > kTranStageHyperResultDensity;
        afterTranStage(stage, note.start_density, note.end_density, historical_density, predicted_end_density,
                       note.ordinary, new_sparse);
    }
}

// Prints one table row for each traced interval, each row being the difference between a record
// and the one before it. The last row covers the iterations since the last regular record.
void HgSimplexAnalysis::reportIterationSpeed() {
    // The trace with one more record at the current iteration, removed
    // again at the end.
    const int saved_num_trace = num_trace;
    // Adds the closing record only if iterations were made since the last one, which avoids an
    // empty row, and only if the fixed array has room for it.
    if (iteration_count > iteration_trace[static_cast<std::size_t>(num_trace)].iteration &&
        num_trace + 1 < kIterationTraceSize) {
        ++num_trace;
        addTraceRecord(iteration_trace[static_cast<std::size_t>(num_trace)]);
    }
    // These sums only decide which columns appear. A column whose values are 0 in every record is
    // left out of the heading and the rows alike.
    double sum_fraction = 0;
    double sum_dse = 0;
    double sum_pse = 0;
    for (int k = 1; k <= num_trace; ++k) {
        const HgIterationTraceRecord& record = iteration_trace[static_cast<std::size_t>(k)];
        sum_fraction += std::fabs(record.fraction_performed);
        sum_dse += std::fabs(record.row_DSE_density);
        sum_pse += std::fabs(record.col_PSE_density);
    }
    const bool show_pami = sum_fraction > 0;
    const bool show_dse = sum_dse > 0;
    const bool show_pse = sum_pse > 0;
    std::string out = "\n Iteration speed analysis\n";
    out += "        Iter (      FmIter:      ToIter)      Time      Iter/sec ";
    if (show_pami) out += "| PAMI ";
    out += "| C_Aq R_Ep R_Ap ";
    if (show_dse) out += " DSE ";
    if (show_pse) out += " PSE ";
    out += "| EdWt ";
    out += show_dse ? "| CostlyDse\n" : "\n";
    for (int k = 1; k <= num_trace; ++k) {
        const HgIterationTraceRecord& prev = iteration_trace[static_cast<std::size_t>(k - 1)];
        const HgIterationTraceRecord& record = iteration_trace[static_cast<std::size_t>(k)];
        const int delta_iteration = record.iteration - prev.iteration;
        const double delta_time = record.time - prev.time;
        // Regular records lie exactly one interval apart, also after a compression, since that
        // doubles spacing and interval together. The last record is exempt because it may be the
        // one added above, at a shorter distance.
        if (k < num_trace && delta_iteration != trace_interval)
            out +=
                hgFormatToString("STRANGE: %d = dlIter != AnIterTraceIterDl = %d\n", delta_iteration, trace_interval);
        // If the clock did not advance between two records the rate is given as 0 to avoid a
        // division by zero. Otherwise it is truncated: 100 iterations in 0.03 seconds give 3333.
        const int rate = delta_time > 0 ? static_cast<int>(delta_iteration / delta_time) : 0;
        out += hgFormatToString("%12d (%12d:%12d) %9.4f  %12d ", delta_iteration, prev.iteration, record.iteration,
                                delta_time, rate);
        if (show_pami) out += hgFormatToString("|  %3d ", static_cast<int>(100 * record.fraction_performed));
        out += "|";
        out += densityCode(record.col_aq_density);
        out += densityCode(record.row_ep_density);
        out += densityCode(record.row_ap_density);
        const bool steepest_edge = record.edge_weight_mode == kEdgeWeightModeSteepestEdge;
        // The value 99 marks a record made under another weight mode. It cannot be mistaken for a
        // density, as a density is at most 1 and its logarithm is not positive.
        if (show_dse) out += steepest_edge ? densityCode(record.row_DSE_density) : hgFormatToString(" %4d", 99);
        out += hgFormatToString(" |  %3s ", edgeWeightModeName(record.edge_weight_mode));
        if (show_dse)
            out += "|     " + (steepest_edge ? densityCode(record.costly_DSE_measure) : hgFormatToString(" %4d", 99));
        out += "\n";
    }
    out += "\n";
    analysisOut(log_options, out);
    // Drops the closing record again, so that iterationRecord goes on from the last regular one
    // and keeps the spacing even if the solve continues after this report.
    num_trace = saved_num_trace;
}

}  // namespace linh
