// The MIP timing analysis: with its switches off clock operations do
// nothing, while sub-solver call times are always accumulated, also from two
// threads at once; the bit kAnalyseMipTime of analysis_level switches the
// clocks and their table on.
#include <gtest/gtest.h>

#include <thread>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/driver/HgMipAnalysis.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {
namespace {

// An analysis attached to a timer and a sub-solver record of its own, as a
// top-level MIP solver attaches its analysis.
struct AttachedAnalysis {
    AttachedAnalysis() {
        analysis.timer = &timer;
        analysis.subSolverCallTime = &record;
    }
    HgTimer timer;
    HgSubSolverCallTime record;
    HgMipAnalysis analysis;
};

TEST(mip_analysis, switched_off_clocks_do_nothing_and_read_zero) {
    linh_log_root root;
    AttachedAnalysis attached;
    HgTimer& timer = attached.timer;
    HgMipAnalysis& analysis = attached.analysis;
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

struct LevelCase {
    const char* name;
    int analysisLevel;
    bool timed;
};

class mip_analysis_level : public ::testing::TestWithParam<LevelCase> {};

TEST_P(mip_analysis_level, only_the_mip_time_bit_switches_the_clocks_on) {
    const LevelCase& c = GetParam();
    linh_log_root root;
    AttachedAnalysis attached;
    HgTimer& timer = attached.timer;
    HgMipAnalysis& analysis = attached.analysis;
    HgOptions options;
    options.analysis_level = c.analysisLevel;
    analysis.setup(HgLp(), options);
    ASSERT_EQ(analysis.analyseMipTime, c.timed);
    timer.start(HgTimer::kRunClock);
    {
        // A heuristic called from inside another counts once.
        const HgMipClockScope outer(analysis, kMipClockPrimalHeuristics);
        const HgMipClockScope inner(analysis, kMipClockPrimalHeuristics);
        EXPECT_EQ(analysis.mipTimerRunning(kMipClockPrimalHeuristics), c.timed);
    }
    EXPECT_FALSE(analysis.mipTimerRunning(kMipClockPrimalHeuristics));
    // The symmetry detection task's time is added when the root joins it.
    analysis.mipTimerAdd(kMipClockSymmetryDetection, 1, 0.25);
    timer.stop(HgTimer::kRunClock);
    EXPECT_EQ(analysis.mipTimerNumCall(kMipClockPrimalHeuristics), c.timed ? 1 : 0);
    EXPECT_EQ(analysis.mipTimerNumCall(kMipClockSymmetryDetection), c.timed ? 1 : 0);
    EXPECT_EQ(analysis.mipTimerRead(kMipClockSymmetryDetection), c.timed ? 0.25 : 0.0);
    EXPECT_EQ(analysis.mipTimerRead(kMipClockTotal), c.timed ? timer.read(HgTimer::kRunClock) : 0.0);

    analysis.reportMipTimer();
    EXPECT_EQ(root.log().contains_part("MipSolve_-time  Symmetry detection"), c.timed);
    EXPECT_EQ(root.log().contains_part("MipSolve_-time  Primal heuristics"), c.timed);
    EXPECT_EQ(root.log().contains_part("MipSolve_-time  TOTAL"), c.timed);
    EXPECT_FALSE(root.log().contains_part("still running"));

    // A second run on the same timer adds to the clocks it defined.
    const int clocks = timer.num_clock;
    analysis.setup(HgLp(), options);
    analysis.mipTimerAdd(kMipClockSymmetryDetection, 1, 0.5);
    EXPECT_EQ(timer.num_clock, clocks);
    EXPECT_EQ(analysis.mipTimerNumCall(kMipClockSymmetryDetection), c.timed ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(levels, mip_analysis_level,
                         ::testing::Values(LevelCase{"none", 0, false}, LevelCase{"default", 128, false},
                                           LevelCase{"simplex_time", 8, false}, LevelCase{"mip_time", 64, true},
                                           LevelCase{"mip_time_and_more", 64 | 128 | 8, true}),
                         [](const ::testing::TestParamInfo<LevelCase>& param_info) { return param_info.param.name; });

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
