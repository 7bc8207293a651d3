/*
 * Checks the clock table of HgTimer: creation, accumulation, misuse messages and the report on a
 * tolerance. A clock gathers time between start and stop, and a read of a running clock adds the
 * open interval without storing it. Tests that look at messages create a linh_log_root before
 * using the timer and then search its log.
 */
#include <gtest/gtest.h>

#include "solvers/linh/util/HgTimer.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

TEST(linh_timer, starts_with_the_four_named_clocks_stopped_at_zero) {
    HgTimer timer;
    ASSERT_EQ(timer.num_clock, 4);
    EXPECT_EQ(timer.clock_name, (std::vector<std::string>{"Run LINH", "Presolve", "Solve", "Postsolve"}));
    EXPECT_EQ(timer.presolve_clock, 1);
    EXPECT_EQ(timer.solve_clock, 2);
    EXPECT_EQ(timer.postsolve_clock, 3);
    const int added = timer.clock_def("Extra");
    EXPECT_EQ(added, 4);
    // A new clock has a start_time of 1.0, yet it reads zero and counts as stopped.
    EXPECT_EQ(timer.start_time[4], 1.0);
    EXPECT_EQ(timer.read(added), 0.0);
    EXPECT_FALSE(timer.running(added));
}

TEST(linh_timer, clocks_accumulate_intervals_and_running_reads_leave_totals_alone) {
    testing::linh_log_root root;
    HgTimer timer;
    const int clock = timer.clock_def("Work");
    timer.start(clock);
    timer.stop(clock);
    const double first = timer.total_time[4];
    EXPECT_GE(first, 0.0);
    timer.start(clock);
    const double before = HgTimer::getWallTime();
    // Waits until the wall clock moves. Without this the running read could equal the first total,
    // and the strict comparison below would fail on a coarse clock.
    while (HgTimer::getWallTime() == before) {}
    const double running = timer.read(clock);
    EXPECT_GT(running, first);
    EXPECT_EQ(timer.total_time[4], first);
    timer.stop(clock);
    EXPECT_EQ(timer.call_count[4], 2);
    // The stop comes after the running read, so the final total cannot be smaller than that read.
    EXPECT_GE(timer.read(clock), running);
    EXPECT_TRUE(root.log().entries().empty());
}

TEST(linh_timer, misuse_is_reported_through_the_log_not_standard_output) {
    testing::linh_log_root root;
    HgTimer timer;
    ::testing::internal::CaptureStdout();
    timer.start(0);
    // The second start finds clock 0 still running, while the stop below hits clock 1, which was
    // never started. These are two separate messages.
    timer.start(0);
    timer.stop(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(root.log().count("Clock 0 - Run LINH - still running"), 1u);
    EXPECT_EQ(root.log().count("Clock 1 - Presolve - not running"), 1u);

    root.log().reset();
    while (timer.num_clock <= 10) timer.clock_def("Spare");
    // With 11 clocks in the table, starting clock 9 twice logs nothing.
    timer.start(9);
    timer.start(9);
    // With the flag off, a repeated start of clock 3 is silent too.
    timer.warn_misuse = false;
    timer.start(3);
    timer.start(3);
    EXPECT_TRUE(root.log().entries().empty());
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

TEST(linh_timer, clock_table_on_tolerance_goes_to_the_log) {
    testing::linh_log_root root;
    HgTimer timer;
    const int work = timer.clock_def("WORK");
    const int idle = timer.clock_def("IDLE");
    std::vector<int> none;
    std::vector<int> clocks = {work, idle};
    // Nothing to report: an empty list, or clocks without calls.
    EXPECT_FALSE(timer.reportOnTolerance("T", none, 1.0, 0.0));
    EXPECT_FALSE(timer.reportOnTolerance("T", clocks, 1.0, 0.0));
    timer.start(work);
    volatile double sink = 0;
    // Ends as soon as the clock reads above zero, and the cap of 100000 rounds keeps it from
    // running forever if the time does not move.
    for (int k = 0; k < 100000 && timer.read(work) <= 0; k++) sink = sink + 1;
    timer.stop(work);
    ASSERT_TRUE(timer.reportOnTolerance("T", clocks, 0.0, 0.0));
    EXPECT_TRUE(root.log().contains_part("T-time  WORK"));
    // IDLE had no call: it is left out of the table.
    EXPECT_FALSE(root.log().contains_part("T-time  IDLE"));
    // The sum covers every listed clock, also one left out of the table
    // for want of calls, so its local share is 100%.
    timer.total_time[static_cast<std::size_t>(idle)] = timer.read(work);
    // Both clocks now hold the same time, so WORK alone makes up half of the sum, although IDLE
    // still has a call count of zero.
    ASSERT_TRUE(timer.reportOnTolerance("S", clocks, 0.0, 0.0));
    // Without this flag the test would pass even if no SUM line were printed, because the check in
    // the loop would not run.
    bool sumLine = false;
    for (const auto& entry : root.log().entries())
        if (entry.text.rfind("S-time  SUM", 0) == 0) {
            sumLine = true;
            EXPECT_EQ(entry.text.substr(entry.text.size() - 9), "; 100.0%)") << entry.text;
        }
    EXPECT_TRUE(sumLine);
    EXPECT_FALSE(root.log().contains_part("S-time  IDLE"));
    timer.total_time[static_cast<std::size_t>(idle)] = 0.0;
    // A tolerance above every clock's local share prints no table, but a
    // clock left running is still reported.
    timer.start(idle);
    // A share of the sum cannot exceed 100%, so a tolerance of 101 rules out every clock.
    EXPECT_FALSE(timer.reportOnTolerance("U", clocks, 0.0, 101.0));
    EXPECT_FALSE(root.log().contains_part("U-time"));
    // IDLE is clock 5: the four built-in clocks take 0 to 3 and WORK takes 4.
    EXPECT_TRUE(root.log().contains_part("Clock 5 - IDLE - still running"));
    timer.stop(idle);
    // Switched off, the timer reports nothing.
    timer.report_clocks = false;
    EXPECT_FALSE(timer.reportOnTolerance("T", clocks, 0.0, 0.0));
}

}  // namespace
}  // namespace linh
