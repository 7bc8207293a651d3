// The KSAT instance end to end: tiny formulas, the clause-adding protocol,
// configuration modes, and a differential check against brute force.

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "core/testing/test_root.h"
#include "model/sat_limits.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace {

using ksat_test::clauses;
using kis::stat_id;

// The codes are 10 for satisfiable and 20 for unsatisfiable; a solve can also answer 0 when a
// limit ends it and 101 when the call itself is refused.
struct tiny_case {
    const char* name;
    clauses cnf;
    std::uint8_t expected;
};

TEST(ksat_solver, tiny_formulas) {
    // The rows aim at import and root propagation as much as at search. In the sparse row, 3 makes
    // 7 true through (7 | -3), which makes 100 true through (-7 | 100), so the model must be
    // readable under the caller's own indices. In the duplicates row, (-1 | -1) is the unit -1,
    // which forces 2 and then 3.
    const tiny_case cases[] = {
        {"no clause", {}, 10},
        {"only the empty clause", {{}}, 20},
        {"single unit", {{1}}, 10},
        {"contradicting units", {{1}, {-1}}, 20},
        {"empty clause", {{1, 2}, {}}, 20},
        {"unit chain", {{1}, {-1, 2}, {-2, 3}, {-3, 4}, {-4, -1}}, 20},
        {"unit chain sat", {{1}, {-1, 2}, {-2, 3}, {-3, 4}}, 10},
        {"duplicates", {{1, 1, 2}, {-1, -1}, {-2, -2, 3}}, 10},
        {"tautology dropped", {{1, -1}, {2, -2, 3}, {-3}}, 10},
        {"all four binaries", {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}}, 20},
        {"pigeons 3 in 2", {{1, 2}, {3, 4}, {5, 6}, {-1, -3}, {-1, -5}, {-3, -5}, {-2, -4}, {-2, -6}, {-4, -6}}, 20},
        {"sparse indices", {{7, -3}, {3}, {-7, 100}}, 10},
    };
    for (const auto& c : cases) {
        auto solver = ksat_test::make_solver();
        ASSERT_TRUE(ksat_test::load(*solver, c.cnf)) << c.name;
        const std::uint8_t result = solver->ksat_solve();
        EXPECT_EQ(result, c.expected) << c.name;
        if (result == 10) {
            EXPECT_TRUE(ksat_test::satisfies(*solver, c.cnf)) << c.name;
        }
    }
}

TEST(ksat_solver, adding_protocol) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);

    auto open = ksat_test::make_solver();
    // Literals collect on a stack until a 0 closes the clause. Without the 0 the solve answers 101
    // rather than dropping or closing the open clause.
    open->ksat_add(1);
    EXPECT_EQ(open->ksat_solve(), 101);
    EXPECT_TRUE(log.contains("Incomplete clause (terminating zero not added). Clause stack is not empty (size = 1)"));

    auto solver = ksat_test::make_solver();
    // INT_MIN has no positive counterpart in int, so a variable index cannot be taken from it by
    // negation. Both refusals leave the instance usable: the load and solve that follow succeed.
    EXPECT_FALSE(solver->ksat_add(INT_MIN));
    EXPECT_FALSE(solver->ksat_add(zb::sat::c_max_variable + 1));  // the shared variable limit
    ASSERT_TRUE(ksat_test::load(*solver, {{1, 2}}));
    EXPECT_EQ(solver->ksat_solve(), 10);
    // After the first search the instance is closed for input: a further literal is refused and a
    // second solve answers 101, each with its own message.
    EXPECT_FALSE(solver->ksat_add(3));
    EXPECT_TRUE(log.contains("Incremental solving not supported for lit <3>! (stat_id::searches)"));
    EXPECT_EQ(solver->ksat_solve(), 101);
    EXPECT_TRUE(log.contains("Incremental solving not supported!"));
    EXPECT_EQ(solver->get_ksat_value(0), 0);
    EXPECT_EQ(solver->get_ksat_value(99), 0);
}

TEST(ksat_solver, import_order_follows_tumble) {
    for (const char* tumble : {"true", "false"}) {
        auto solver = ksat_test::make_solver({{"ksat.tumble_use", tumble}});
        ASSERT_TRUE(ksat_test::load(*solver, {{7, -3}}));
        // With tumble on, only variables that occur are counted, so 7 and 3 need 2 internal
        // variables; with it off the caller's indices are kept, and 7 forces room for 1 to 7.
        EXPECT_EQ(solver->variables(), std::string(tumble) == "true" ? 2u : 7u) << tumble;
    }
}

TEST(ksat_solver, configuration_modes) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    const struct {
        const char* text;
        kis::config_mode mode;
    } names[] = {{"SAT", kis::config_mode::sat}, {"none", kis::config_mode::none},
                 {"User", kis::config_mode::user}, {"bogus", kis::config_mode::none},
                 {"", kis::config_mode::none}};
    // Names match without regard to case. An unknown or empty text falls back to none, each with
    // its own message.
    for (const auto& n : names) EXPECT_EQ(kis::parse_configuration_mode(n.text), n.mode) << n.text;
    EXPECT_TRUE(log.contains("Unknown configuration mode <bogus>. Valid values: { <default>, <basic>, <plain>, <sat>, <unsat> }"));
    EXPECT_TRUE(log.contains("Empty configuration mode! Valid values: { <default>, <basic>, <plain>, <sat>, <unsat> }"));

    auto basic = ksat_test::make_solver({}, 2);
    EXPECT_FALSE(basic->settings().restart);
    EXPECT_FALSE(basic->settings().reduce);
    EXPECT_FALSE(basic->settings().minimize);
    EXPECT_EQ(basic->settings().stable_mode, 0);

    auto sat = ksat_test::make_solver({{"ksat.configuration", "Sat"}});
    EXPECT_EQ(sat->configuration_mode, 4);
    EXPECT_EQ(sat->settings().target_mode, 2);
    EXPECT_EQ(sat->settings().restart_interval, 50);

    // Mode 6: a bool row's generated value lands in the integer map; integer
    // values are clamped to the row's range.
    auto user = std::make_unique<kis::ksat_solver>();
    // The solver is built by hand because user_params must be in place before init, which turns
    // them into settings. A tier2 of 5000 comes out as 1000, while restart_use given as 0 still
    // leaves restart on.
    user->set_param_store(ksat_test::make_params());
    user->configuration_mode = 6;
    user->user_params = {{kis::ksat_param::raw(kis::param_id::restart_use), 0},
                         {kis::ksat_param::raw(kis::param_id::tier2), 5000},
                         {kis::ksat_param::raw(kis::param_id::tumble_use), 0}};
    user->init();
    EXPECT_TRUE(user->settings().restart);
    EXPECT_EQ(user->settings().tier2, 1000);
    EXPECT_FALSE(user->settings().tumble);
}

TEST(ksat_solver, deep_minimization_uses_no_call_stack) {
    // Decision a (level 1) implies the chain c1 -> ... -> cK; decisions e and
    // b follow, and b forces a conflict through cK. The learned clause holds
    // -cK, whose test for redundancy walks the whole chain back to a: with a
    // huge depth limit that walk runs on the heap, not the call stack.
    const int k = 200000;
    const int x = k + 1, b = k + 2, e = k + 3, a = k + 4;
    clauses cnf;
    std::vector<int> first;  // imports c1..cK and x first, so a, e, b are decided in that order
    for (int i = 1; i <= x; ++i) first.push_back(i);
    cnf.push_back(first);
    // Once b, cK and e hold, these two clauses demand x and -x. Resolving them on x gives (-b |
    // -cK | -e), the clause from which minimization tries to remove -cK.
    cnf.push_back({-b, -k, -e, x});
    cnf.push_back({-b, -k, -e, -x});
    cnf.push_back({-a, 1});
    // Each clause is one link of the implication chain, and a recursive walk would need one call
    // frame per link, about 200000 deep.
    for (int i = 1; i < k; ++i) cnf.push_back({-i, i + 1});
    // The depth limit of 1000000 lies above the 200000 links, so the walk is not cut short. The
    // decisions must be made true, since a false a would imply nothing.
    auto solver = ksat_test::make_solver(
        {{"ksat.minimize_depth", "1000000"}, {"ksat.shrink", "0"}, {"ksat.stable_mode", "0"}, {"ksat.phase_use", "true"},
         // Strengthening would shorten the reason of x and learn nothing.
         {"ksat.on_fly_strengthen_use", "false"}});
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    EXPECT_EQ(solver->ksat_solve(), 10);
    EXPECT_TRUE(ksat_test::satisfies(*solver, cnf));
    EXPECT_GE(solver->stats().value(stat_id::conflicts), 1u);
    EXPECT_GE(solver->stats().value(stat_id::search_ticks), static_cast<std::uint64_t>(k));  // the walk was made
}

TEST(ksat_solver, random_formulas_match_brute_force_in_every_mode) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 60; ++round) {
        const int vars = 8 + round % 10;
        // Sizes run from 8 to 17 variables, small enough for brute force, and the clause count is
        // cut down to an integer: 8 * 4.26 gives 34 and 17 * 4.26 gives 72. Near that ratio random
        // 3-CNF formulas come out both satisfiable and unsatisfiable.
        const clauses cnf = ksat_test::random_3cnf(rng, vars, static_cast<int>(vars * 4.26));
        const std::uint8_t expected = ksat_test::brute_force(cnf);
        for (std::uint8_t mode = 0; mode <= 5; ++mode) {
            // The switch pattern repeats every 12 rounds and the size every 10, so no two of the
            // 60 rounds share both. The tiny intervals bring reductions, mode switches and
            // rephasing into searches that end after few conflicts.
            auto solver = ksat_test::make_solver({{"ksat.reduce_init_interval", "2"}, {"ksat.reduce_interval", "2"},
                                                  {"ksat.mode_init", "10"}, {"ksat.rephase_init_interval", "10"},
                                                  {"ksat.rephase_interval", "10"},
                                                  {"ksat.shrink", std::to_string(round % 4)},
                                                  // chronological backtracking off, on every jump, as by default
                                                  {"ksat.chrono_use", round % 3 == 0 ? "false" : "true"},
                                                  {"ksat.chrono_levels", round % 3 == 1 ? "0" : "100"},
                                                  {"ksat.on_fly_strengthen_use", (round / 3) % 2 == 0 ? "true" : "false"}},
                                                 mode);
            ASSERT_TRUE(ksat_test::load(*solver, cnf));
            const std::uint8_t result = solver->ksat_solve();
            ASSERT_EQ(result, expected) << "round " << round << " mode " << int(mode);
            if (result == 10) {
                ASSERT_TRUE(ksat_test::satisfies(*solver, cnf)) << round;
            }
        }
    }
}

TEST(ksat_solver, larger_random_formulas_and_fixed_seed_repeats) {
    std::mt19937 rng(777);
    for (int round = 0; round < 6; ++round) {
        // At 150 variables brute force is out of reach, so a model is checked against the clauses
        // and an unsatisfiable answer only against the second run.
        const clauses cnf = ksat_test::random_3cnf(rng, 150, 640);
        std::uint64_t conflicts[2] = {0, 0};
        std::uint8_t results[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            auto solver = ksat_test::make_solver({{"ksat.seed", "42"}, {"ksat.stable_mode", "1"}});
            ASSERT_TRUE(ksat_test::load(*solver, cnf));
            results[k] = solver->ksat_solve();
            conflicts[k] = solver->stats().value(stat_id::conflicts);
            if (results[k] == 10) {
                EXPECT_TRUE(ksat_test::satisfies(*solver, cnf));
            }
        }
        // Equality alone would also accept two runs that both gave up.
        EXPECT_TRUE(results[0] == 10 || results[0] == 20);
        EXPECT_EQ(results[0], results[1]);
        // An equal conflict count is the sign that the same seed led to the same search, not
        // merely to the same answer.
        EXPECT_EQ(conflicts[0], conflicts[1]);
    }
}

TEST(ksat_solver, conflict_and_decision_limits_end_one_search) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    std::mt19937 rng(11);
    const clauses cnf = ksat_test::random_3cnf(rng, 80, 340);

    auto conflicts = ksat_test::make_solver();
    ASSERT_TRUE(ksat_test::load(*conflicts, cnf));
    // The setter returns the limit it took. A search ended by a limit answers 0, undecided,
    // instead of 10 or 20.
    EXPECT_EQ(conflicts->ksat_set_conflict_limit(5), 5u);
    EXPECT_EQ(conflicts->ksat_solve(), 0);
    // Tested in rounds without a conflict: a conflict in the round after the
    // fifth one still counts.
    EXPECT_GE(conflicts->stats().value(stat_id::conflicts), 5u);
    EXPECT_LE(conflicts->stats().value(stat_id::conflicts), 8u);

    auto decisions = ksat_test::make_solver();
    ASSERT_TRUE(ksat_test::load(*decisions, cnf));
    decisions->ksat_set_decision_limit(3);
    EXPECT_EQ(decisions->ksat_solve(), 0);
    EXPECT_EQ(decisions->stats().value(stat_id::decisions), 3u);

    // The number passed in only labels the request: the answer follows terminate_flag, and the
    // label appears in the message as the bit.
    EXPECT_FALSE(decisions->check_terminate(3));
    decisions->terminate_flag = true;
    EXPECT_TRUE(decisions->check_terminate(5));
    EXPECT_TRUE(log.contains("Terminated triggered (bit = 5)"));
}

// The report hook prints nothing but refreshes the cached log level, which
// decides whether phase messages are written.
TEST(ksat_solver, report_hook_refreshes_the_log_level) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    std::mt19937 rng(3);
    const clauses cnf = ksat_test::random_3cnf(rng, 30, 128);

    auto solver = ksat_test::make_solver();
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    // The level is changed in the stored parameters after loading, while the solver still holds
    // its cached value. The phase message expected below depends on the solve reading the
    // parameter again.
    solver->params()->int_values[kis::ksat_param::raw(kis::param_id::log_level)] = 1;
    // Loading reports only the arena's growth.
    EXPECT_FALSE(log.contains_part("initializing <focus> search"));
    EXPECT_TRUE(log.contains_part("enlarged arena from <2> to <4> 16-byte-words = 64 bytes {"));
    const std::uint8_t result = solver->ksat_solve();
    EXPECT_TRUE(result == 10 || result == 20);
    EXPECT_TRUE(log.contains_part("initializing <focus> search after <0> conflicts"));
}

}  // namespace
