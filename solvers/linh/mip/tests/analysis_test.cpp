// The MIP timing analysis: with its switches off (the only state a solve
// reaches) clock operations do nothing, while sub-solver call times are
// always accumulated, also from two threads at once.
#include <gtest/gtest.h>

#include <thread>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/HgMipAnalysis.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {
namespace {

TEST(mip_analysis, switched_off_clocks_do_nothing_and_read_zero) {
    linh_log_root root;
    HgTimer timer;
    HgSubSolverCallTime record;
    HgMipAnalysis analysis;
    analysis.timer = &timer;
    analysis.subSolverCallTime = &record;
    analysis.mipClocks.timer_pointer_ = &timer;
    analysis.mipClocks.clock_.assign(kMipClockSubMipSolve + 1, timer.clock_def("MIP clock"));
    analysis.analyseMipTime = true;
    HgLp lp;
    lp.model_name_ = "tiny";
    analysis.setup(lp, HgOptions());
    EXPECT_FALSE(analysis.analyseMipTime) << "setup clears the switch";
    EXPECT_EQ(analysis.modelName, "tiny");

    const int clock = analysis.mipClocks.clock_[kMipClockSearch];
    analysis.mipTimerStart(kMipClockSearch);
    EXPECT_FALSE(timer.running(clock));
    EXPECT_FALSE(analysis.mipTimerRunning(kMipClockSearch));
    analysis.mipTimerAdd(kMipClockSearch, 3, 1.5);
    analysis.mipTimerStop(kMipClockSearch);
    EXPECT_EQ(timer.call_count[static_cast<std::size_t>(clock)], 0);
    EXPECT_EQ(analysis.mipTimerRead(kMipClockSearch), 0.0);
    EXPECT_EQ(analysis.mipTimerNumCall(kMipClockSearch), 0);
    EXPECT_EQ(analysis.getSepaClockIndex("Separation: Clique"), -1);
    analysis.reportMipTimer();
    EXPECT_FALSE(root.log().contains_part("-time"));
}

TEST(mip_analysis, sub_solver_call_times_accumulate_from_two_threads) {
    HgSubSolverCallTime record;
    HgMipAnalysis analysis;
    analysis.subSolverCallTime = &record;
    HgSubSolverCallTime one;
    one.calls(HgSubSolverKind::kIpm) = 1;
    one.time(HgSubSolverKind::kIpm) = 0.5;
    constexpr int kAdds = 2000;
    // The analytic-centre task adds its records beside the MIP thread's.
    std::thread centre([&] {
        for (int k = 0; k < kAdds; ++k) analysis.addSubSolverCallTime(one, true);
    });
    for (int k = 0; k < kAdds; ++k) analysis.addSubSolverCallTime(one, false);
    centre.join();
    EXPECT_EQ(record.calls(HgSubSolverKind::kIpm), kAdds);
    EXPECT_EQ(record.calls(HgSubSolverKind::kIpmAc), kAdds);
    EXPECT_DOUBLE_EQ(record.time(HgSubSolverKind::kIpmAc), 0.5 * kAdds);
}

}  // namespace
}  // namespace linh::testing
