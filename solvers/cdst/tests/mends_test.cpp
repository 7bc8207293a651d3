// One case per fault mended against the letter of the design.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/application.h"
#include "core/services/i_dispatcher.h"
#include "core/testing/file_fixtures.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/facade/parse.h"
#include "solvers/cdst/tests/cdst_test_util.h"
#include "solvers/glcs/tests/glcs_test_util.h"

namespace {

using cdst::cd_solver;
using cdst::testing::cdst_env;
using cdst::testing::load;

// Status codes used in this file: 10 means satisfiable, 20 unsatisfiable, and 102 that a limit
// stopped the search.
TEST(cdst_mends, a_timed_out_solve_does_not_poison_the_next) {
    cdst_env env;
    cd_solver s;
    s.init();
    load(s, zb::testing::sat::pigeonhole(9, 8));
    s.set_search_time_limit(1e-7);
    // A solve that finished within the tiny limit would leave nothing to recover from, so the test
    // ends here unless the timeout really happened.
    ASSERT_EQ(s.solve(), 102);
    // Input is still accepted and the next solve with room finishes.
    EXPECT_TRUE(s.add(1));
    // The unit clause 1 cannot make an unsatisfiable formula satisfiable, so 20 stays the right
    // answer below.
    EXPECT_TRUE(s.add(0));
    s.set_search_time_limit(100);
    EXPECT_EQ(s.solve(), 20);
}

TEST(cdst_mends, a_stopped_global_timer_counts_only_when_it_reached_its_limit) {
    auto app = std::make_unique<zb::application>();
    app->set_app_name("cdst_timer_test");
    ASSERT_TRUE(app->main_init());
    cdst::cdst_param::init_map(*app->get_root()->param_manager());
    zb::events::i_dispatcher* dispatcher = app->get_root()->dispatcher();
    ASSERT_NE(dispatcher, nullptr);
    // The timer is looked up by name and created only when the dispatcher has none yet.
    std::shared_ptr<zb::events::timer> timer = dispatcher->find_timer("global_timer");
    if (!timer) timer = dispatcher->create_timer("global_timer");
    ASSERT_TRUE(timer != nullptr);
    struct timer_case {
        const char* name;
        std::uint64_t limit;
        std::uint64_t stop;
        std::uint8_t expected;
    };
    const timer_case cases[] = {
        {"stopped before its limit", 1000000, 500000, 10},
        {"stopped without a limit", 0, 500000, 10},
        {"stopped at its limit", 1000000, 1000000, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state of a stopped timer is written by hand, so no real time has to pass. With start
        // at 0 the elapsed time is the stop value: 500000 against a limit of 1000000 lets the
        // solve run, 1000000 against 1000000 ends it with 102, and a limit of 0 means that there
        // is none.
        timer->running = false;
        timer->start_us = 0;
        timer->total_us = 0;
        timer->limit_us = c.limit;
        timer->stop_us = c.stop;
        cd_solver s;
        s.init();
        // One clause of two free variables is trivially satisfiable, so a status other than 10 can
        // only come from the timer.
        s.add_clause(1, 2);
        EXPECT_EQ(s.solve(), c.expected);
    }
    timer->reset();
}

// A lazy propagator that refuses every model and offers nothing instead.
class refusing_propagator : public cdst::ExternalPropagator {
public:
    refusing_propagator() { lazy = true; }
    void notify_assignment(int, bool) override {}
    void notify_new_decision_level() override {}
    void notify_backtrack(int) override {}
    bool cb_check_found_model(const zb::zb_vector<int>&) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

TEST(cdst_mends, a_model_refused_without_a_clause_is_not_reported_satisfiable) {
    cdst_env env;
    cd_solver s;
    s.init();
    auto p = std::make_shared<refusing_propagator>();
    ASSERT_TRUE(s.connect_external_propagator(p));
    s.add_observed_var(1);
    s.add_clause(1, 2);
    // The assignment meets the solver's own clause, which rules out 20, and the refusal rules out
    // 10, so the status is 0. A single question shows that the solver gives up instead of offering
    // models forever, and the value 0 shows that the refused model is not exposed.
    EXPECT_EQ(s.solve(), 0);
    EXPECT_EQ(p->asked, 1);
    EXPECT_EQ(s.val(1), 0);
}

TEST(cdst_mends, tables_grow_past_tiny_capacities) {
    using cdst::InternalState;
    // The arguments are the old capacity and the index that must fit. The expected results match
    // the larger of index + 1 and 1.4 times the old capacity rounded down: 10 grows to 14 for
    // index 10 but to 31 for index 30. For capacity 1 the factor alone would give 1 again, so
    // index + 1 has to win.
    EXPECT_EQ(InternalState::grown_capacity(0, 5), 6u);
    EXPECT_EQ(InternalState::grown_capacity(1, 1), 2u);
    EXPECT_EQ(InternalState::grown_capacity(2, 2), 3u);
    EXPECT_EQ(InternalState::grown_capacity(10, 10), 14u);
    EXPECT_EQ(InternalState::grown_capacity(10, 30), 31u);
    cdst_env env;
    cd_solver s;
    s.init();
    // The last clause names variable 41, so tables indexed by variable need slots 0 to 41, which
    // is the 42 checked below.
    for (int v = 1; v <= 40; ++v) s.add_clause(v, -(v + 1));
    EXPECT_EQ(s.solve(), 10);
    EXPECT_GE(s.get_internal()->var_capacity, 42u);
}

TEST(cdst_mends, the_minimization_chain_walks_long_implication_chains_without_recursion) {
    cdst_env env;
    cdst::InternalState state;
    constexpr int n = 400000;
    state.init_vars(n);
    // Each clause (-v or v+1) says that v implies v+1, so deciding 1 forces all the others, one
    // after another.
    for (int v = 1; v < n; ++v) {
        state.add_original_lit(-v);
        state.add_original_lit(v + 1);
        state.add_original_lit(0);
    }
    state.search_assume_decision(1);
    ASSERT_TRUE(state.propagate());
    ASSERT_EQ(state.trail.size(), static_cast<std::size_t>(n));
    // The last variable depends on every earlier one, so a recursive walk would go about 400000
    // calls deep and could exhaust the stack. The decision has no reason clause, which leaves n -
    // 1 ids in the chain.
    state.calculate_minimize_chain(n);
    EXPECT_EQ(state.scratch_chain.size(), static_cast<std::size_t>(n - 1));
    EXPECT_EQ(state.scratch_chain.front(), state.var(2).reason->id) << "reasons after the reasons they depend on";
    EXPECT_EQ(state.scratch_chain.back(), state.var(n).reason->id);
    state.scratch_chain.clear();
    state.minimized.assign(state.trail.begin(), state.trail.end());
    state.clear_minimized_literals();
}

TEST(cdst_mends, a_molten_literal_refuses_its_whole_clause) {
    cdst_env env(std::map<std::string, std::string>{{"cdst.check_frozen", "true"}});
    cd_solver s;
    s.init();
    s.add_clause(1, 2, 3);
    s.freeze(1);
    ASSERT_EQ(s.solve(), 10);  // 2 and 3 are molten from here on
    // Emptying the log ensures that the message checked below comes from the clause added next.
    env.log().reset();
    s.add(-1);
    s.add(2);
    s.add(0);
    EXPECT_TRUE(env.logged("can not reuse molten literal <2>"));
    // Splitting would have left the unit clause -1.
    s.assume(1);
    // With 2 dropped and -1 kept, the assumption 1 would contradict a unit clause and the result
    // would be 20.
    EXPECT_EQ(s.solve(), 10);
    EXPECT_GT(s.val(1), 0);
}

TEST(cdst_mends, a_header_count_beyond_the_text_reserves_nothing) {
    cdst_env env(std::map<std::string, std::string>{{"cdst.univ_cnf_parser_use", "false"}});
    cd_solver s;
    s.init();
    s.input = std::make_shared<zb::sat::cnf_parser>();
    s.input->cnf_file = env.file("huge.cnf", "p cnf 2 2000000000\n1 2 0\n");
    s.input->strictness = 1;
    EXPECT_FALSE(s.read_dimacs());
    EXPECT_TRUE(env.log().contains_part("err desc <clause missing>"));
    // The header promises two billion clauses while the text holds one, so storage must grow with
    // the literals read and not with the announced count.
    EXPECT_LT(s.input->storage->get_input_lits().capacity(), 1000u);
}

// A variable beyond the solver's limit is refused by every literal-taking
// call before any per-variable table is sized for it.
TEST(cdst_mends, a_variable_beyond_the_limit_is_refused) {
    cdst_env env;
    cd_solver s;
    s.init();
    // The first two values are the extremes where computing variable + 1 in an int would overflow;
    // the third is the first variable past the limit.
    for (const int lit : {2147483647, -2147483647, 33554433}) {
        SCOPED_TRACE(lit);
        EXPECT_FALSE(s.add(lit));
        EXPECT_FALSE(s.assume(lit));
        EXPECT_FALSE(s.freeze(lit));
        EXPECT_TRUE(
            env.log().contains_part("Variable of literal <" + std::to_string(lit) + "> is too large (limit 33554432)"));
    }
    EXPECT_EQ(s.vars(), 0);
    // The refused literals must leave no half-built clause behind: this clause is accepted and the
    // formula stays satisfiable.
    ASSERT_TRUE(s.add(1));
    ASSERT_TRUE(s.add(0));
    EXPECT_EQ(s.solve(), 10);
}

}  // namespace
