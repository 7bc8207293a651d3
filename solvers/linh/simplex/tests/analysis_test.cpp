/*
 * Checks the simplex analysis record through the counters it keeps and the lines it logs. Most
 * tests build a record on a private timer and a captured log, set its public fields by hand as a
 * solver would, call one recording or reporting method, and compare fields or exact log text. The
 * record carries state from call to call, such as header counters, the trace and the regression
 * points, so the order of calls inside a test matters. Worker counts must be fixed before setup,
 * because setup creates one clock set per worker.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "solvers/linh/simplex/HgSimplexAnalysis.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/simplex/tests/kernel_fixture.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::executor_scope;

// An analysis record on its own timer, set up for a 100-row, 50-column LP
// with the given analysis level and the log options of the fixture.
struct analysis_setup {
    // Options and timer are filled in before setup, which reads the levels and may define clocks
    // on the timer. The column count, 50, comes before the row count, 100. The iteration count is
    // where this solve starts, so later reports count from it.
    explicit analysis_setup(testing::linh_log_root& root, int analysis_level, int iteration_count = 0) {
        options.analysis_level = analysis_level;
        options.log_options = root.options;
        analysis.timer = &timer;
        analysis.setup("lp", 50, 100, "model", options, iteration_count);
    }
    // Kept as a member so that a test can change an option and pass the same object to a further
    // setup call.
    HgOptions options;
    // The analysis holds a plain pointer to this timer. Declared before the analysis, it is
    // destroyed after it, and the struct must stay where it was built for the pointer to remain
    // valid.
    HgTimer timer;
    HgSimplexAnalysis analysis;
};

// simplex_strategy of the plain dual and of the primal simplex.
constexpr int kDualStrategy = 1;
constexpr int kPrimalStrategy = 4;

// Counts log entries that contain the part, not occurrences: an entry that holds it twice adds
// one. The cast is there because the log is reached through a non-const accessor; the entries are
// just read.
std::size_t count_containing(const testing::linh_log_root& root, const std::string& part) {
    std::size_t n = 0;
    for (const auto& entry : const_cast<testing::linh_log_root&>(root).log().entries())
        if (entry.text.find(part) != std::string::npos) ++n;
    return n;
}

// ---- clocks ----

TEST(linh_simplex_analysis, default_level_defines_no_clock_and_reads_as_off) {
    testing::linh_log_root root;
    analysis_setup s(root, 128);
    // The timer holds 4 clocks before any analysis clock is defined, which is the base for the
    // sums in the tests below.
    EXPECT_EQ(s.timer.num_clock, 4);
    // With timing off, a read gives -1 for both time and call count, so that it can't be mistaken
    // for a clock that exists but has not run, which reads 0 calls.
    EXPECT_EQ(s.analysis.simplexTimerRead(PriceClock), -1.0);
    EXPECT_EQ(s.analysis.simplexTimerNumCall(PriceClock), -1);
    EXPECT_FALSE(s.analysis.simplexTimerRunning(PriceClock));
    EXPECT_EQ(s.analysis.getThreadFactorTimerClockPointer(), nullptr);
    EXPECT_EQ(s.analysis.serial_factor_clocks, nullptr);
    s.analysis.simplexTimerStart(PriceClock);  // a no-op while timing is off
    s.analysis.simplexTimerStop(PriceClock);
}

TEST(linh_simplex_analysis, each_setup_defines_the_clock_sets_of_every_worker) {
    testing::linh_log_root root;
    // The executor must exist before setup runs, since the number of workers decides how many
    // clock sets are made: 4 workers give 4 sets.
    executor_scope executor(4);
    analysis_setup s(root, kAnalyseSimplexTime);
    EXPECT_EQ(s.timer.num_clock, 4 + 4 * SimplexNumClock);
    ASSERT_EQ(s.analysis.thread_simplex_clocks.size(), 4u);
    // A clock id such as Chuzc3Clock is an index into the worker's clock_ table, whose entry is in
    // turn the position of the clock on the shared timer.
    EXPECT_EQ(s.timer.clock_name[static_cast<std::size_t>(s.analysis.thread_simplex_clocks[2].clock_[Chuzc3Clock])],
              "CHUZC3");
    // Another setup defines fresh sets and does not reuse the old ones, so the timer grows from 4
    // + 4 sets to 4 + 8 sets. Indices taken before this call refer to the earlier clocks.
    s.analysis.setup("lp", 50, 100, "model", s.options, 0);
    EXPECT_EQ(s.timer.num_clock, 4 + 8 * SimplexNumClock);
    // The level asks for simplex timing without factor timing, so the factor clock pointer stays
    // null even though simplex clocks exist.
    EXPECT_EQ(s.analysis.getThreadFactorTimerClockPointer(), nullptr);
}

TEST(linh_simplex_analysis, clocks_of_one_worker_leave_the_others_alone) {
    testing::linh_log_root root;
    executor_scope executor(2);
    // The levels are bit flags; joining them with | turns on both the simplex and the factor clock
    // sets.
    analysis_setup s(root, kAnalyseSimplexTime | kAnalyseFactorTime);
    // The second argument is the worker. Starting the clock of worker 1 must leave the same clock
    // id of worker 0 stopped, as each worker has its own timer entry.
    s.analysis.simplexTimerStart(FtranClock, 1);
    EXPECT_TRUE(s.analysis.simplexTimerRunning(FtranClock, 1));
    EXPECT_FALSE(s.analysis.simplexTimerRunning(FtranClock, 0));
    s.analysis.simplexTimerStop(FtranClock, 1);
    EXPECT_EQ(s.analysis.simplexTimerNumCall(FtranClock, 1), 1);
    EXPECT_EQ(s.analysis.simplexTimerNumCall(FtranClock, 0), 0);
    EXPECT_GE(s.analysis.simplexTimerRead(FtranClock, 1), 0.0);
    // The calling thread is worker 0 and gets the first factor clock set.
    ASSERT_EQ(s.analysis.thread_factor_clocks.size(), 2u);
    EXPECT_EQ(s.analysis.getThreadFactorTimerClockPointer(), &s.analysis.thread_factor_clocks[0]);
    EXPECT_EQ(s.analysis.serial_factor_clocks, &s.analysis.thread_factor_clocks[0]);
}

TEST(linh_simplex_analysis, factor_tables_add_a_sum_only_for_several_workers) {
    // One worker gives one table. Two workers give a table each and one for their sum, so the
    // INVERT row appears 1 or 3 times.
    for (const int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        testing::linh_log_root root;
        executor_scope executor(workers);
        analysis_setup s(root, kAnalyseFactorTime);
        // One timed build per worker, of a known length.
        for (HgTimerClock& clocks : s.analysis.thread_factor_clocks) {
            // Writing the call count and the time straight into the timer gives each INVERT row
            // known data without running a factorisation.
            const auto invert = static_cast<std::size_t>(clocks.clock_[FactorInvert]);
            s.timer.call_count[invert] = 1;
            s.timer.total_time[invert] = 0.5;
        }
        const int clocks_before = s.timer.num_clock;
        s.analysis.reportFactorTimer();
        EXPECT_EQ(count_containing(root, "reportFactorTimer: HgFactor clocks for thread"),
                  static_cast<std::size_t>(workers));
        EXPECT_EQ(count_containing(root, "FactorLevel0-time  INVERT "), static_cast<std::size_t>(workers == 1 ? 1 : 3));
        EXPECT_EQ(root.log().count("reportFactorTimer: HgFactor clocks for all 2 threads"), workers == 1 ? 0u : 1u);
        // The sum over the workers goes into a clock set of its own, newly defined on the timer
        // during the report. That adds FactorNumClock clocks for two workers and none for one.
        EXPECT_EQ(s.timer.num_clock, clocks_before + (workers == 1 ? 0 : FactorNumClock));
    }
}

// ---- progress reports ----

TEST(linh_simplex_analysis, density_codes) {
    struct density_case {
        double density;
        int code;
    };
    // The code is -2 * log10(density), cut to a whole number: 0.01 gives 4, 1e-3 gives 6, and 0.5
    // gives 0.6 and so 0. Zero and negative densities have no logarithm and get 99.
    for (const density_case& c : {density_case{0.01, 4}, density_case{1.0, 0}, density_case{0.0, 99},
                                  density_case{0.5, 0}, density_case{-1.0, 99}, density_case{1e-3, 6}}) {
        SCOPED_TRACE(c.density);
        EXPECT_EQ(HgSimplexAnalysis::intLog10(c.density), c.code);
    }
    HgSimplexAnalysis analysis;
    // This record has had no setup, so the test supplies the stream that the column writers append
    // to.
    analysis.report_stream = std::make_unique<std::stringstream>();
    analysis.reportOneDensity(0.01);
    analysis.reportOneDensity(0);
    // Each code fills a field five characters wide, so successive calls line up as columns.
    EXPECT_EQ(analysis.report_stream->str(), "    4   99");
}

TEST(linh_simplex_analysis, iteration_lines_only_from_developer_level_three_with_headers_every_fifty) {
    testing::linh_log_root root;
    analysis_setup s(root, 128);
    s.analysis.simplex_strategy = kDualStrategy;
    s.analysis.leaving_row = 3;
    root.log_dev_level = 2;
    s.analysis.iterationReport();
    // The value -1 means that no header has been written yet. A call below the needed log level
    // must leave it alone, or the first visible line would lack its header.
    EXPECT_EQ(s.analysis.iteration_lines_since_header, -1);

    root.log_dev_level = 3;
    // The first call writes a header and sets the counter to 1; each further line adds one, so 50
    // calls end at 50.
    for (int line = 0; line < 50; ++line) s.analysis.iterationReport();
    EXPECT_EQ(s.analysis.iteration_lines_since_header, 50);
    s.analysis.iterationReport();  // the 51st line comes after a new header
    EXPECT_EQ(s.analysis.iteration_lines_since_header, 1);
    // Verbose developer lines are formatted but never reach the log.
    EXPECT_TRUE(root.log().entries().empty());

    // An iteration that did not pivot makes no line.
    s.analysis.leaving_row = -1;
    s.analysis.iterationReport();
    EXPECT_EQ(s.analysis.iteration_lines_since_header, 1);
    s.analysis.simplex_strategy = kPrimalStrategy;
    // The primal strategy goes by the entering variable instead: the leaving row is still -1 here,
    // and the line is counted all the same.
    s.analysis.entering_variable = 7;
    s.analysis.iterationReport();
    EXPECT_EQ(s.analysis.iteration_lines_since_header, 2);
}

TEST(linh_simplex_analysis, rebuild_lines_get_a_header_after_iteration_lines) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    analysis_setup s(root, 128);
    // Strategy 4 with phase 2 produces the label Prim_Phase2 at the start of the developer line.
    s.analysis.simplex_strategy = kPrimalStrategy;
    s.analysis.solve_phase = 2;
    s.analysis.iteration_count = 12;
    s.analysis.objective_value = -2.5;
    s.analysis.leaving_row = 1;
    s.analysis.entering_variable = 4;
    s.analysis.num_primal_infeasibility = 2;
    s.analysis.sum_primal_infeasibility = 0.5;
    s.analysis.rebuild_reason = 1;
    s.analysis.rebuild_reason_text = "Update limit reached";
    s.analysis.invertReport();
    // The 11 leading blanks stand over the 11 characters of the phase label. The user header
    // further down has no such label and starts without them.
    const std::string header =
        "           "
        "  iteration |          objective |    out_index |    entering |   "
        " infeasibility iterators (sum)";
    const std::string line =
        "Prim_Phase2         12                 -2.5              1             4     "
        " Prim = 2     (sum = 0.5) Update limit reached";
    auto entries = root.log().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, header);
    EXPECT_EQ(entries[1].text, line);

    root.log().reset();
    s.analysis.invertReport();  // no header: no iteration line since the last one
    EXPECT_EQ(root.log().entries().size(), 1u);

    root.log().reset();
    // Pretends that three iteration lines were printed since the last header. They would separate
    // the rebuild lines from their own header, so the next rebuild line must bring it again.
    s.analysis.iteration_lines_since_header = 3;
    s.analysis.invertReport();
    EXPECT_EQ(root.log().count(header), 1u);

    // A rebuild without a reason makes the next iteration line start with a header.
    s.analysis.rebuild_reason = 0;
    s.analysis.invertReport();
    EXPECT_EQ(s.analysis.iteration_lines_since_header, -1);
}

TEST(linh_simplex_analysis, user_lines_come_at_most_every_interval_unless_forced) {
    testing::linh_log_root root;
    analysis_setup s(root, 128);
    // Timeless logging replaces elapsed time by a count of calls, which makes the interval exact
    // and repeatable. The option was changed after the constructor ran setup, so setup has to run
    // again to take it up.
    s.options.timeless_log = true;
    s.analysis.setup("lp", 50, 100, "model", s.options, 0);
    EXPECT_EQ(s.analysis.user_log_interval, 5.0);
    s.analysis.num_primal_infeasibility = -1;
    s.analysis.invertReport();  // header and the first line
    EXPECT_EQ(root.log().entries().size(), 2u);
    EXPECT_EQ(root.log().entries()[0].text,
              "  iteration |          objective |    out_index |    entering |    infeasibility iterators (sum)");
    root.log().reset();
    // These are calls 1 to 3 after the first line, still inside the interval of 5, and therefore
    // silent.
    for (int call = 0; call < 3; ++call) s.analysis.invertReport();
    EXPECT_TRUE(root.log().entries().empty());
    s.analysis.userInvertReport(true);  // forced: a line, no header
    EXPECT_EQ(root.log().entries().size(), 1u);
    root.log().reset();
    // With counted calls the next unforced line comes 5 calls after the last.
    for (int call = 0; call < 4; ++call) s.analysis.invertReport();
    EXPECT_TRUE(root.log().entries().empty());
    s.analysis.invertReport();
    EXPECT_EQ(root.log().entries().size(), 1u);
}

TEST(linh_simplex_analysis, forced_user_line_brings_its_header_in_a_new_solve) {
    testing::linh_log_root root;
    analysis_setup s(root, 128);
    // Nothing has been printed since setup, so the forced line must bring the header along: two
    // entries, against one in the test above, where the header was already out.
    s.analysis.userInvertReport(true);
    EXPECT_EQ(root.log().entries().size(), 2u);
}

TEST(linh_simplex_analysis, iteration_data_columns_by_case) {
    struct data_case {
        const char* name;
        int leaving_row;
        int entering_variable;
        const char* expected;
    };
    // Columns that have no meaning for a case are left blank at their full width, so later columns
    // keep their place. Without a pivot row the primal delta, numerical trouble and pivot value
    // are blank; without an entering variable the two steps are blank and the delta remains.
    const data_case cases[] = {
        {"bound flip", -1, 5, "       5       9      -1        0.25         1.5                                    "},
        {"no entering", 2, -1, "      -1       9       2                                0.75                        "},
        {"pivot", 2, 5, "       5       9       2        0.25         1.5        0.75       1e-09           3"},
    };
    for (const data_case& c : cases) {
        SCOPED_TRACE(c.name);
        HgSimplexAnalysis analysis;
        analysis.report_stream = std::make_unique<std::stringstream>();
        analysis.leaving_row = c.leaving_row;
        analysis.entering_variable = c.entering_variable;
        analysis.leaving_variable = 9;
        analysis.dual_step = 0.25;
        analysis.primal_step = 1.5;
        analysis.primal_delta = 0.75;
        analysis.numerical_trouble = 1e-9;
        analysis.pivot_value_from_column = 3;
        // The argument false asks for the values; the header is a separate call with true.
        analysis.reportIterationData(false);
        EXPECT_EQ(analysis.report_stream->str(), c.expected);
    }
}

// ---- statistics ----

TEST(linh_simplex_analysis, trace_halves_itself_instead_of_growing) {
    testing::linh_log_root root;
    analysis_setup s(root, kAnalyseSummaryData, 100);
    HgSimplexAnalysis& a = s.analysis;
    // The solve starts at iteration 100, so these 20 calls record one trace entry each and fill
    // the trace at interval 1.
    for (int iteration = 101; iteration <= 120; ++iteration) {
        a.iteration_count = iteration;
        a.iterationRecord();
    }
    EXPECT_EQ(a.num_trace, 20);
    EXPECT_EQ(a.trace_interval, 1);
    // The record due at 121 finds the trace full. Every second entry is kept and the interval
    // doubles to 2, leaving 10 entries; 121 itself is then just one iteration past the last kept
    // entry, 120, and is not stored.
    a.iteration_count = 121;
    a.iterationRecord();
    EXPECT_EQ(a.num_trace, 10);
    EXPECT_EQ(a.trace_interval, 2);
    // Entry 0 stands for the start, so after halving, entry i holds iteration 100 + 2 * i: entry 1
    // is 102 and entry 10 is 120.
    EXPECT_EQ(a.iteration_trace[10].iteration, 120);
    EXPECT_EQ(a.iteration_trace[1].iteration, 102);
    a.iteration_count = 122;
    a.iterationRecord();
    EXPECT_EQ(a.num_trace, 11);
    // The count per edge weight mode goes up on each call, including 121, which left no trace
    // entry: iterations 101 to 122 make 22.
    EXPECT_EQ(a.iterations_by_edge_weight_mode[kEdgeWeightModeSteepestEdge], 22);
}

TEST(linh_simplex_analysis, speed_analysis_after_seven_compressions) {
    testing::linh_log_root root;
    analysis_setup s(root, kAnalyseSummaryData);
    HgSimplexAnalysis& a = s.analysis;
    // With interval k the trace is full at iteration 20 * k, and the record due at 21 * k halves
    // it. Interval 64 therefore lasts until 21 * 64 = 1344, so stopping at 1343 leaves it in
    // force.
    for (int iteration = 1; iteration < 1344; ++iteration) {
        a.iteration_count = iteration;
        a.iterationRecord();
    }
    EXPECT_EQ(a.trace_interval, 64);
    a.iteration_count = 1344;
    a.iterationRecord();
    EXPECT_EQ(a.trace_interval, 128);
    // The report closes the trace with a record for the final iteration and takes it off again
    // afterwards, so that recording could go on undisturbed.
    a.summaryReport();
    EXPECT_EQ(count_containing(root, " Iteration speed analysis"), 1u);
    EXPECT_EQ(a.num_trace, 10);  // the extra record is removed again
}

TEST(linh_simplex_analysis, operation_records_count_hyper_sparse_inputs_and_results) {
    testing::linh_log_root root;
    analysis_setup s(root, kAnalyseSummaryData);
    HgSimplexAnalysis& a = s.analysis;
    // PRICE results have one entry per column, so a count of 50 is a density of 50 / 50 = 1.0.
    // Equality with the limit still counts as hyper-sparse.
    a.operationRecordBefore(kSimplexNlaPriceAp, 50, 0.5);  // PRICE limits are 1.0
    // BTRAN works on the 100 rows, so the count of 6 is a density of 0.06. The low predicted
    // density, 0.01, does not help: both values must be within their limits.
    a.operationRecordBefore(kSimplexNlaBtranEp, 6, 0.01);  // 0.06 exceeds the BTRAN limit 0.05
    EXPECT_EQ(a.operation_records[kSimplexNlaPriceAp].num_hyper_operation, 1);
    EXPECT_EQ(a.operation_records[kSimplexNlaBtranEp].num_hyper_operation, 0);
    a.operationRecordAfter(kSimplexNlaFtran, 5);
    // Taken by reference, so the checks after the second call see its effect.
    const auto& ftran = a.operation_records[kSimplexNlaFtran];
    EXPECT_EQ(ftran.num_hyper_result, 1);
    EXPECT_DOUBLE_EQ(ftran.sum_log10_density, std::log10(0.05));
    // An empty result counts as hyper-sparse but adds nothing to the sum of logarithms, since
    // log10(0) would turn the sum into minus infinity.
    a.operationRecordAfter(kSimplexNlaFtran, 0);
    EXPECT_EQ(ftran.num_hyper_result, 2);
    EXPECT_DOUBLE_EQ(ftran.sum_log10_density, std::log10(0.05));
    EXPECT_EQ(a.operation_records[kSimplexNlaPriceFull].dimension, 50);
    EXPECT_EQ(a.operation_records[kSimplexNlaPriceFull].name, "PRICE Full");
}

TEST(linh_simplex_analysis, dual_steepest_edge_weight_errors) {
    HgSimplexAnalysis low;
    // The first argument is the true weight, the second the one carried along by updates. Here the
    // latter is five times too low, which is rejected and enters the average as log(5).
    low.dualSteepestEdgeWeightError(1.0, 0.2);
    const auto& l = low.dse_weight_error_statistics;
    EXPECT_EQ(l.num_check, 1);
    EXPECT_EQ(l.num_reject, 1);
    // A new error enters a running average with weight 0.01, and the average starts at 0, so one
    // check leaves 0.01 * log(5).
    EXPECT_DOUBLE_EQ(l.average_log_low_error, 0.01 * std::log(5.0));
    EXPECT_DOUBLE_EQ(l.average_frequency_low_error, 0.01);
    EXPECT_DOUBLE_EQ(l.max_sum_average_frequency_error, 0.01);

    HgSimplexAnalysis high;
    high.dualSteepestEdgeWeightError(1.0, 3.0);
    const auto& h = high.dse_weight_error_statistics;
    EXPECT_EQ(h.num_reject, 0);
    // A weight three times too high still enters the average error, but it is not large enough to
    // raise the frequency of high errors, which stays at 0.
    EXPECT_DOUBLE_EQ(h.average_log_high_error, 0.01 * std::log(3.0));
    EXPECT_DOUBLE_EQ(h.average_frequency_high_error, 0.0);
}

TEST(linh_simplex_analysis, setup_keeps_weight_error_statistics_unless_steepest_edge_may_run) {
    testing::linh_log_root root;
    analysis_setup s(root, 128);
    s.analysis.dualSteepestEdgeWeightError(1.0, 0.2);
    // With this fixed strategy setup leaves the statistics as they are; with -1, where steepest
    // edge may run, it clears them for the new solve.
    s.options.simplex_dual_edge_weight_strategy = 1;
    s.analysis.setup("lp", 50, 100, "model", s.options, 0);
    EXPECT_EQ(s.analysis.dse_weight_error_statistics.num_check, 1);
    s.options.simplex_dual_edge_weight_strategy = -1;
    s.analysis.setup("lp", 50, 100, "model", s.options, 0);
    EXPECT_EQ(s.analysis.dse_weight_error_statistics.num_check, 0);
}

TEST(linh_simplex_analysis, rebuild_reasons_outside_the_counted_range_are_ignored) {
    testing::linh_log_root root;
    analysis_setup s(root, kAnalyseSummaryData);
    // The counted range runs from 1 to 11. The values -1, 0 and 12 lie just outside either end and
    // must not be used as an index into the counts.
    for (const int reason : {-1, 0, 1, 11, 12}) {
        s.analysis.rebuild_reason = reason;
        s.analysis.iterationRecord();
    }
    int total = 0;
    for (const int count : s.analysis.rebuild_reason_count) total += count;
    EXPECT_EQ(total, 2);
    EXPECT_EQ(s.analysis.rebuild_reason_count[1], 1);
    EXPECT_EQ(s.analysis.rebuild_reason_count[11], 1);
}

TEST(linh_simplex_analysis, summary_of_a_solve_without_iterations_is_empty) {
    testing::linh_log_root root;
    // The solve starts at iteration 7, so a current count of 7 means no iterations, and the
    // summary returns without a line. This also keeps the percentages from dividing by zero.
    analysis_setup s(root, kAnalyseSummaryData, 7);
    s.analysis.iteration_count = 7;
    s.analysis.summaryReport();
    EXPECT_TRUE(root.log().entries().empty());
    // Two iterations after the start at 7 are reported as 8 to 9. The mode and rebuild counts are
    // set by hand to match, as no iteration was recorded.
    s.analysis.iteration_count = 9;
    s.analysis.iterations_by_edge_weight_mode[kEdgeWeightModeDevex] = 2;
    s.analysis.rebuild_reason_count[1] = 1;
    s.analysis.summaryReport();
    EXPECT_EQ(count_containing(root, "Analysis of 2 iterations (8 to 9)"), 1u);
    EXPECT_EQ(count_containing(root, "Dvx for            2 (100%) iterations"), 1u);
    EXPECT_EQ(count_containing(root, "           1 (100%) Invert operations due to update limit reached"), 1u);
    EXPECT_EQ(count_containing(root, "grepFlipShift,model,lp,0,0,inf,0,0,0,0,0,0"), 1u);
}

TEST(linh_simplex_analysis, factorisation_statistics) {
    testing::linh_log_root root;
    analysis_setup s(root, kAnalyseInvertForm);
    HgFactor factor;
    // The fill factor is the size of the factors over that of the basis matrix: 150 / 100 = 1.5. A
    // kernel of dimension 0 is not counted and leaves the kernel average at its starting value of
    // 1.
    factor.basis_matrix_num_el = 100;
    factor.invert_num_el = 150;
    factor.kernel_dim = 0;
    s.analysis.updateInvertFormData(factor);
    EXPECT_EQ(s.analysis.num_invert, 1);
    EXPECT_EQ(s.analysis.num_kernel, 0);
    EXPECT_DOUBLE_EQ(s.analysis.sum_invert_fill_factor, 1.5);
    EXPECT_DOUBLE_EQ(s.analysis.running_average_kernel_fill_factor, 1.0);

    factor.kernel_dim = 20;  // a fifth of the rows: a major kernel
    // Of the 100 basis entries 50 lie outside the kernel. Taking them from the 150 factor entries
    // leaves 100 for the kernel, so its fill factor is 100 / 50 = 2.
    factor.kernel_num_el = 50;
    s.analysis.updateInvertFormData(factor);
    EXPECT_EQ(s.analysis.num_kernel, 1);
    EXPECT_EQ(s.analysis.num_major_kernel, 1);
    EXPECT_DOUBLE_EQ(s.analysis.max_kernel_dim, 0.2);
    EXPECT_DOUBLE_EQ(s.analysis.sum_kernel_fill_factor, 2.0);
    s.analysis.reportInvertFormData();
    EXPECT_EQ(count_containing(root, "grep_kernel,model,lp,2,1,1,0.2,0.01,0.2,Fill-in,1.5,2,2,"), 1u);
}

// ---- triangular-solve stages ----

// The decision counts of a stage, in the order of its record.
std::array<int, 5> decisionCounts(const TranStageAnalysis& stage) {
    return {stage.num_decision, stage.num_wrong_original_sparse, stage.num_wrong_original_hyper,
            stage.num_wrong_new_sparse, stage.num_wrong_new_hyper};
}

TEST(linh_simplex_analysis, tran_stage_decisions_are_judged_by_the_result_density) {
    struct Case {
        const char* what;
        double predicted;
        double end_density;
        bool original_sparse;
        bool new_sparse;
        std::array<int, 5> counts;
    };
    // A result below density 0.1 should have used the hyper-sparse form, one at or above it the
    // ordinary form. Each logic is judged separately: at 0.05 with both flags sparse, both sparse
    // counters go up. A prediction of 0 means none was made, so no decision is counted.
    const Case cases[] = {
        {"no prediction, no decision", 0, 0.05, true, true, {0, 0, 0, 0, 0}},
        {"sparse result, both logics sparse", 0.05, 0.05, true, true, {1, 1, 0, 1, 0}},
        {"result at the limit, both hyper", 0.5, 0.1, false, false, {1, 0, 0, 0, 0}},
        {"dense result, original hyper", 0.3, 0.3, false, true, {1, 0, 1, 0, 0}},
        {"dense result, new hyper", 0.01, 0.3, true, false, {1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::linh_log_root root;
        analysis_setup s(root, kAnalyseSummaryData);
        s.analysis.afterTranStage(kTranStageBtranLower, 0.02, c.end_density, 0.5, c.predicted, c.original_sparse,
                                  c.new_sparse);
        const TranStageAnalysis& stage = s.analysis.tran_stages[kTranStageBtranLower];
        EXPECT_EQ(decisionCounts(stage), c.counts);
        EXPECT_EQ(stage.density_scatter.num_point_, 1) << "every call adds its point";
    }
}

TEST(linh_simplex_analysis, end_density_is_predicted_once_the_stage_has_enough_points) {
    testing::linh_log_root root;
    analysis_setup s(root, kAnalyseSummaryData);
    HgSimplexAnalysis& a = s.analysis;
    double predicted = -1;
    // Each prediction is asked for before the k-th point is added, so the last refused one still
    // has one point too few.
    for (int k = 1; k <= kMinRegressionPoints; ++k) {
        EXPECT_FALSE(a.predictEndDensity(kTranStageFtranUpper, 0.1, predicted));
        // The points lie exactly on end = 2 * start + 0.01, so the fit at 0.1 must give 0.21.
        a.afterTranStage(kTranStageFtranUpper, 0.01 * k, 0.02 * k + 0.01, 0, 0, true, true);
    }
    // A refused prediction must leave the caller's variable as it was.
    EXPECT_EQ(predicted, -1);
    ASSERT_TRUE(a.predictEndDensity(kTranStageFtranUpper, 0.1, predicted));
    EXPECT_NEAR(predicted, 0.21, 1e-12);
    EXPECT_FALSE(a.predictEndDensity(kTranStageFtranLower, 0.1, predicted)) << "each stage has its own points";
    // One index below and one above the valid stages: both methods must check the index before
    // they touch the stage array.
    for (const int stage : {-1, static_cast<int>(kNumTranStage)}) {
        a.afterTranStage(stage, 0.1, 0.2, 0, 1, true, true);
        EXPECT_FALSE(a.predictEndDensity(stage, 0.1, predicted));
    }
}

TEST(linh_simplex_analysis, solve_notes_feed_their_stages_and_the_new_logic_follows_the_prediction) {
    testing::linh_log_root root;
    analysis_setup s(root, kAnalyseSummaryData);
    HgSimplexAnalysis& a = s.analysis;
    HgTranStageNotes notes;
    notes[2] = {true, true, -1, 0.5};  // no valid list at the start: nothing to learn from
    // Hyper-sparse BTRAN U solves whose result has twice the start density.
    for (int k = 1; k <= kMinRegressionPoints; ++k) {
        notes[0] = {true, false, 0.01 * k, 0.02 * k};
        a.afterTranSolve(kTranStageBtranUpper, notes, 0.1);
    }
    EXPECT_EQ(a.tran_stages[kTranStageBtranUpper].density_scatter.num_point_, kMinRegressionPoints);
    for (const int stage : {kTranStageFtranLower, kTranStageFtranUpperFt, kTranStageFtranUpper, kTranStageBtranUpperFt,
                            kTranStageBtranLower})
        EXPECT_EQ(a.tran_stages[static_cast<std::size_t>(stage)].density_scatter.num_point_, 0) << stage;
    // The last solve of the loop found one point too few, because the prediction is made before
    // the solve's own point is added. So no decision has been counted yet.
    EXPECT_EQ(decisionCounts(a.tran_stages[kTranStageBtranUpper]), (std::array<int, 5>{0, 0, 0, 0, 0}));
    // Predicted 0.2 picks the ordinary form; the result, 0.05, says hyper.
    notes[0] = {true, false, 0.1, 0.05};
    a.afterTranSolve(kTranStageBtranUpper, notes, 0.1);
    EXPECT_EQ(decisionCounts(a.tran_stages[kTranStageBtranUpper]), (std::array<int, 5>{1, 0, 0, 1, 0}));
}

TEST(linh_simplex_analysis, factor_summary_stops_at_the_first_stage_without_decisions) {
    testing::linh_log_root root;
    analysis_setup s(root, kAnalyseSummaryData);
    TranStageAnalysis& first = s.analysis.tran_stages[kTranStageFtranLower];
    first.num_decision = 3;
    first.num_wrong_original_sparse = 1;
    first.num_wrong_new_hyper = 2;
    // This stage has decisions, but the one before it has none, and the report ends there. So one
    // table is expected, not two.
    s.analysis.tran_stages[kTranStageFtranUpper].num_decision = 5;
    s.analysis.summaryReportFactor();
    EXPECT_EQ(count_containing(root, "Sps/Hyper decisions"), 1u);
    // The whole table is a single log entry with embedded line breaks, which is why the search
    // text spans three lines.
    EXPECT_EQ(count_containing(root,
                               "Of          3 Sps/Hyper decisions made using regression:\n"
                               "            1 wrong sparseTRAN;          0 wrong hyperTRAN: using original logic\n"
                               "            0 wrong sparseTRAN;          2 wrong hyperTRAN: using new      logic"),
              1u);
}

TEST(linh_simplex_analysis, iterations_per_phase_and_their_total_check) {
    struct phase_case {
        const char* name;
        int iterations;
        std::size_t error_lines;
    };
    for (const phase_case& c : {phase_case{"consistent", 12, 0u}, phase_case{"one too many", 13, 1u}}) {
        SCOPED_TRACE(c.name);
        testing::linh_log_root root;
        HgSimplexInfo info;
        info.dual_phase2_iteration_count = 5;
        // The call with true stores the current counts as the starting point and logs nothing. The
        // 5 dual iterations made so far must not show up in the later report.
        reportSimplexPhaseIterations(root.options, 100, info, true);
        EXPECT_TRUE(root.log().entries().empty());
        info.dual_phase2_iteration_count += 10;
        info.primal_phase2_iteration_count += 2;
        // Reports the differences since the starting point: 15 - 5 = 10 dual and 2 primal, 12
        // together. The caller's total grew by 12 or by 13; the latter disagrees and adds an error
        // line.
        reportSimplexPhaseIterations(root.options, 100 + c.iterations, info, false);
        EXPECT_EQ(root.log().count(hgFormatToString("Iteration total error 0 + 10 + 0 + 2 = 12 != %d", c.iterations)),
                  c.error_lines);
        // Phases without iterations are left out here, while the error line lists all four. The
        // total shown is the caller's, even when it disagrees with the sum.
        EXPECT_EQ(root.log().count(hgFormatToString(
                      "Simplex iterations    = {Dual Phase2 = 10; Prim Phase2 = 2; }, Total = %d", c.iterations)),
                  1u);
    }
}

TEST(linh_simplex_analysis, quiet_runs_report_no_phase_iterations) {
    testing::linh_log_root root;
    HgSimplexInfo info;
    info.run_quiet = true;
    reportSimplexPhaseIterations(root.options, 0, info, true);
    info.dual_phase2_iteration_count = 3;
    // The totals disagree, 3 against 5, yet a quiet run must not log the mismatch either.
    reportSimplexPhaseIterations(root.options, 5, info, false);
    EXPECT_TRUE(root.log().entries().empty());
}

}  // namespace
}  // namespace linh
