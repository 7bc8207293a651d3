/*
 * Checks the profiler's start/stop bookkeeping and the mode word that simplifier and walk phases
 * change. Each profiler block builds its environment first, so the parameters are in place before
 * init_profiling runs. Return values tell whether a call took effect, and the log tells a silent
 * refusal from a reported misuse.
 */
#include <gtest/gtest.h>

#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/tests/cdst_test_util.h"

namespace {

using cdst::profile_module;
using cdst::profile_system;
using cdst::testing::cdst_env;

TEST(cdst_profiles, timing_follows_the_status_and_level_parameters) {
    {
        cdst_env env;
        profile_system p;
        // Without init_profiling a start is refused silently and no time accrues.
        EXPECT_FALSE(p.start_profiling_module(profile_module::parse));
        EXPECT_EQ(p.solve_time(), 0.0);
        EXPECT_TRUE(env.log().entries().empty());
    }
    {
        cdst_env env(std::map<std::string, std::string>{{"cdst.profile_status", "true"}});
        profile_system p;
        ASSERT_TRUE(p.init_profiling());
        EXPECT_TRUE(p.start_profiling_module(profile_module::parse));
        EXPECT_FALSE(p.start_profiling_module(profile_module::search)) << "level 1 is above the profile level 0";
        // A refusal because of the level logs nothing, unlike the unmatched stop below.
        EXPECT_TRUE(env.log().entries().empty());
        EXPECT_TRUE(p.stop_profiling_module(profile_module::parse));
        EXPECT_FALSE(p.stop_profiling_module(profile_module::parse));
        EXPECT_TRUE(env.logged("Such profiling <parse>(22) has not been started (not active)."));
    }
    {
        cdst_env env(std::map<std::string, std::string>{{"cdst.profile_status", "true"}, {"cdst.profile_level", "4"}});
        profile_system p;
        ASSERT_TRUE(p.init_profiling());
        EXPECT_TRUE(p.start_profiling_module(profile_module::search));
        // Level 4 admits search, so this refusal comes from the module already being active.
        EXPECT_FALSE(p.start_profiling_module(profile_module::search));
        EXPECT_TRUE(env.logged("Such profiling <search>(29) is already started (active)."));
        EXPECT_EQ(p.get_level(profile_module::walk), 2);
    }
}

TEST(cdst_profiles, simplifier_modes_switch_the_mode_bits) {
    cdst_env env;
    cdst::InternalState s;
    s.stable = true;
    EXPECT_EQ(s.mode, 256);
    EXPECT_TRUE(s.start_simplifier(profile_module::probe, 128));
    // 256 is replaced, not kept: the mode is 640 until the stop brings 256 back.
    EXPECT_EQ(s.mode, 128 | 512);
    EXPECT_TRUE(s.stop_simplifier(profile_module::probe, 128));
    EXPECT_EQ(s.mode, 256);
    s.preprocessing = true;
    EXPECT_FALSE(s.start_inner_walk());
    // The refused start must leave the walk bit 16384 clear.
    EXPECT_EQ(s.mode & 16384, 0);
    s.preprocessing = false;
    EXPECT_TRUE(s.start_outer_walk());
    EXPECT_EQ(s.mode & 16384, 16384);
    EXPECT_TRUE(s.stop_outer_walk());
    EXPECT_EQ(s.mode, 256);
}

}  // namespace
