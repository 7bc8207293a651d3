// Profiling: the guard of the module levels, the switches between search
// and simplification, and search ticks counted from propagation only while
// profiling is on.

#include <gtest/gtest.h>

#include <random>

#include "core/testing/test_root.h"
#include "solvers/ksat/core/profile.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace {

using kis::kis_profile_module;
using kis::stat_id;

// The level given to init decides which modules start can activate: a module above it simply stays
// inactive. At level 0 even total is refused, so nothing is left to print.
TEST(ksat_profile, levels_admit_modules) {
    kis::profile_system off;
    off.init(0);
    off.start(kis_profile_module::total);
    EXPECT_FALSE(off.data(kis_profile_module::total).active);
    EXPECT_TRUE(off.print_profiles().empty());

    kis::profile_system one;
    one.init(1);
    for (auto m : {kis_profile_module::total, kis_profile_module::search, kis_profile_module::stable}) one.start(m);
    EXPECT_TRUE(one.data(kis_profile_module::search).active);
    EXPECT_FALSE(one.data(kis_profile_module::stable).active);  // level 2
    // One call makes the whole switch: search ends and simplify begins. The module named in the
    // call is still subject to the level, so probe stays inactive at level 1.
    one.stop_search_and_start_simplifier(kis_profile_module::probe, true);
    EXPECT_FALSE(one.data(kis_profile_module::search).active);
    EXPECT_TRUE(one.data(kis_profile_module::simplify).active);
    EXPECT_FALSE(one.data(kis_profile_module::probe).active);
    // Search and simplify are listed even without time; total never is.
    const auto listed = one.print_profiles();
    // The size is asserted first because both entries are indexed next. Their order is left open:
    // if entry 0 is search, entry 1 is compared, otherwise entry 0.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_STREQ(listed[0]->name == std::string("search") ? listed[1]->name : listed[0]->name, "simplify");
}

// The warnings go through the log manager, so the capturing one is installed by test_root before
// the profile is used. The test makes one matched switch out and back, which must log no warning,
// then repeats the way back alone.
TEST(ksat_profile, leaving_a_phase_twice_warns) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);

    kis::profile_system p;
    p.init(2);
    p.start(kis_profile_module::search);
    p.start(kis_profile_module::focused);
    p.stop_search_and_start_simplifier(kis_profile_module::walking, false);
    EXPECT_TRUE(p.data(kis_profile_module::walking).active);
    p.stop_simplifier_and_resume_search(kis_profile_module::walking, false);
    EXPECT_TRUE(p.data(kis_profile_module::focused).active);
    EXPECT_FALSE(log.contains_part("Such profiling"));
    // By now walking is stopped and search runs again, so both halves of the call find the wrong
    // state and each logs its own warning: one for stopping walking, one for starting search.
    p.stop_simplifier_and_resume_search(kis_profile_module::walking, false);
    EXPECT_TRUE(log.contains("Such profiling <walking>(32) has not been started (not active)."));
    EXPECT_TRUE(log.contains("Such profiling <search>(22) is already started (active)."));
}

TEST(ksat_profile, search_ticks_follow_propagation_only_while_profiling) {
    std::mt19937 rng(5);
    const ksat_test::clauses cnf = ksat_test::random_3cnf(rng, 60, 255);
    for (const char* level : {"0", "1"}) {
        // Level 1 expects search_ticks to equal ticks exactly, so steps that could add search
        // ticks outside propagation are switched off. Minimization is one: the deep minimization
        // test of the solver relies on its walk raising search_ticks.
        auto solver = ksat_test::make_solver(
            {{"ksat.profile_level", level}, {"ksat.minimize_use", "false"}, {"ksat.bump_reasons_use", "false"}});
        ASSERT_TRUE(ksat_test::load(*solver, cnf));
        const std::uint8_t result = solver->ksat_solve();
        EXPECT_TRUE(result == 10 || result == 20);
        const auto& st = solver->stats();
        ASSERT_GT(st.value(stat_id::ticks), 0u);
        if (std::string(level) == "0") {
            EXPECT_EQ(st.value(stat_id::search_ticks), 0u);
            EXPECT_EQ(solver->get_total_time(), 0.0);
        } else {
            EXPECT_EQ(st.value(stat_id::search_ticks), st.value(stat_id::ticks));
            EXPECT_GT(solver->get_total_time(), 0.0);
            EXPECT_GT(solver->profile().data(kis_profile_module::search).time, 0.0);
            EXPECT_FALSE(solver->profile().data(kis_profile_module::search).active);
            EXPECT_TRUE(solver->profile().data(kis_profile_module::total).active);
        }
    }
}

TEST(ksat_profile, the_highest_level_times_the_steps_of_the_search) {
    // Eight pigeons in seven holes: unsatisfiable after thousands of conflicts.
    const ksat_test::clauses cnf = zb::testing::sat::pigeonhole(8, 7);
    // Level 4 admits the inner steps of the search, and the short reduce intervals bring
    // reductions into this run so that collect gets time too.
    auto solver = ksat_test::make_solver(
        {{"ksat.profile_level", "4"}, {"ksat.reduce_init_interval", "50"}, {"ksat.reduce_interval", "50"}});
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    const std::uint8_t result = solver->ksat_solve();
    EXPECT_EQ(result, 20);
    ASSERT_GT(solver->stats().value(stat_id::conflicts), 500u);
    for (auto m : {kis_profile_module::decide, kis_profile_module::deduce, kis_profile_module::minimize,
                   kis_profile_module::bump, kis_profile_module::sort, kis_profile_module::collect}) {
        const auto& d = solver->profile().data(m);
        EXPECT_GT(d.time, 0.0) << d.name;
        EXPECT_FALSE(d.active) << d.name;
    }
}

}  // namespace
