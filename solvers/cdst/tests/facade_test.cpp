/*
 * Drives cd_solver through the calls its users make and checks the results, states, values and log
 * lines they get back. A table of misuses gives each case a fresh solver, brings it into some
 * state and makes one call that must be refused. The other tests follow longer sequences: init,
 * options, clauses, assumptions or a constraint, solve, and then questions about the answer,
 * flips, export or a copy. Solve answers 10 for satisfiable, 20 for unsatisfiable and 102 when a
 * termination request stops it. Each test creates its environment before its solvers, since it
 * collects the log lines they write.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>
#include <vector>
#include <functional>
#include <string>

#include "formats/cnf_parser.h"
#include "solvers/cdst/tests/cdst_test_util.h"
#include "solvers/glcs/tests/glcs_test_util.h"

namespace {

using cdst::cd_solver;
using cdst::testing::cdst_env;
using zb::logs::level_type;

// Each refused call writes its one line and returns its neutral result.
TEST(cdst_facade, misuse_is_refused_with_one_line_and_a_neutral_result) {
    cdst_env env;
    struct misuse_case {
        const char* name;
        // Brings the solver into the state in which the call is wrong. Whatever it logs is
        // discarded before the call.
        std::function<void(cd_solver&)> prepare;
        // The wide return type lets calls that return truth values and calls that return numbers
        // share one table.
        std::function<long long(cd_solver&)> call;
        long long neutral;
        std::string line;
    };
    auto nothing = [](cd_solver&) {};
    auto ready = [](cd_solver& s) { s.init(); };
    auto satisfied = [](cd_solver& s) {
        s.init();
        s.add_clause(1, 2);
        // The answer is dropped, because only the state the solve leaves behind matters to the
        // cases.
        s.solve();
    };
    auto unsatisfied = [](cd_solver& s) {
        s.init();
        s.add_clause(1);
        // The clauses 1 and -1 contradict each other without any assumption, so the solver ends in
        // the unsatisfied state.
        s.add_clause(-1);
        s.solve();
    };
    const misuse_case cases[] = {
        {"add before init", nothing, [](cd_solver& s) { return s.add(1); }, 0,
         "cd_solver is in invalid state: <wrong_main_state> (0)"},
        {"assume of the smallest int", ready, [](cd_solver& s) { return s.assume(INT_MIN); }, 0,
         "Invalid literal <-2147483648>"},
        {"assume of 0", ready, [](cd_solver& s) { return s.assume(0); }, 0, "Invalid literal <0>"},
        {"solve with an open clause",
         [](cd_solver& s) {
             s.init();
             // No 0 follows, so the clause stays open and solve has to refuse.
             s.add(5);
         },
         [](cd_solver& s) { return s.solve(); }, 0, "Clause incomplete (terminating zero not added): <8>"},
        {"failed after a satisfiable solve", satisfied, [](cd_solver& s) { return s.failed(2); }, 0,
         "Can only get failed assumptions in unsatisfied state (32)"},
        {"constraint_failed while satisfied", satisfied, [](cd_solver& s) { return s.constraint_failed(); }, 0,
         "Can only determine if constraint failed in unsatisfied state"},
        {"flip while unsatisfied", unsatisfied, [](cd_solver& s) { return s.flip(1); }, 0,
         "Can only flip value in satisfied state (64)"},
        {"flippable while unsatisfied", unsatisfied, [](cd_solver& s) { return s.flippable(1); }, 0,
         "Can only flip value in satisfied state (64)"},
        {"melt of a variable never frozen", ready, [](cd_solver& s) { return s.melt(7); }, 0,
         "Can not melt completely melted literal '7'"},
        {"set_state with two bits", ready, [](cd_solver& s) { return s.set_state(6); }, 0,
         "Attempt to set invalid main state [wrong_main_state](6). Current state: [CONFIGURING]"},
        {"connecting no propagator", ready,
         [](cd_solver& s) { return s.connect_external_propagator(nullptr); }, 0, "Can not connect zero propagator"},
        {"connecting no learner", ready, [](cd_solver& s) { return s.connect_learner(nullptr); }, 0,
         "Can not connect zero learner"},
        {"negative simplification rounds", ready, [](cd_solver& s) { return s.simplify(-1); }, 0,
         "negative number of simplification rounds '-1'"},
        {"add_clause of a null list", ready,
         [](cd_solver& s) { return s.add_clause(static_cast<const int*>(nullptr), 3); }, 0,
         "Add clause: <lits> is null. (size = 3)"},
        {"set after a clause", satisfied, [](cd_solver& s) { return s.set("cdst.elim_rel_eff", 500); }, 0,
         "Can only set option 'set (<cdst.elim_rel_eff>, 500)' right after initialization"},
        {"configure after an assumption",
         [](cd_solver& s) {
             s.init();
             s.assume(1);
         },
         [](cd_solver& s) { return s.configure("plain"); }, 0,
         "can only set configuration 'plain' right after initialization"},
        {"read_dimacs without a file name", ready,
         [](cd_solver& s) {
             // A parser is supplied so that the empty file name is what the call is refused for.
             s.input = std::make_shared<zb::sat::cnf_parser>();
             return s.read_dimacs();
         },
         0, "CNF file name is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cd_solver s;
        c.prepare(s);
        // The log is cleared after the preparation, so the expected line can only come from the
        // call under test.
        env.log().reset();
        const std::uint32_t state = s.get_state();
        EXPECT_EQ(c.call(s), c.neutral);
        EXPECT_TRUE(env.logged(c.line)) << c.line;
        // A refusal must leave the state alone, so that the caller can carry on as if the call had
        // not been made.
        EXPECT_EQ(s.get_state(), state);
    }
}

TEST(cdst_facade, states_results_and_values_follow_the_calls) {
    cdst_env env;
    cd_solver s;
    // Asking for the number of variables is allowed before init and logs no problem, unlike adding
    // a literal.
    EXPECT_EQ(s.vars(), 0);
    EXPECT_TRUE(env.log().problems().empty());
    s.init();
    EXPECT_EQ(s.get_state(), cdst::CONFIGURING);
    EXPECT_TRUE(s.set("cdst.elim_rel_eff", 500));
    EXPECT_EQ(s.get("cdst.elim_rel_eff"), 500);
    EXPECT_FALSE(s.set("verbose", 1)) << "exempt from the state rule, but not a key";
    EXPECT_TRUE(s.is_valid_configuration("sat"));
    EXPECT_FALSE(s.configure("sat"));
    // The negative limit is accepted and does not stop the solves below, which all reach an
    // answer.
    EXPECT_TRUE(s.limit("conflicts", -5));
    EXPECT_FALSE(s.limit("restarts", 3));
    s.add_clause(1, -2);
    s.add_clause(2, 3);
    // The first clause ends the configuring state, and with it the time for setting options.
    EXPECT_EQ(s.get_state(), cdst::UNKNOWN);
    s.assume(1);
    ASSERT_EQ(s.solve(), 10);
    EXPECT_EQ(s.get_state(), cdst::SATISFIED);
    EXPECT_GT(s.val(1), 0);
    EXPECT_EQ(s.val(-1), -1);
    // A variable the solver does not know counts as false and is reported with its own number:
    // 1000 gives -1000, and its negation gives 1000. Asking does not create it, as the variable
    // count of 3 below shows.
    EXPECT_EQ(s.val(1000), -1000);
    EXPECT_EQ(s.val(-1000), 1000);
    EXPECT_EQ(s.vars(), 3);
    // The assumption held for one solve only.
    s.add_clause(-1, -3);
    // Assuming -3 forces 2 by 2 3 and then 1 by 1 -2, and the new clause -1 -3 holds as well.
    s.assume(-3);
    ASSERT_EQ(s.solve(), 10);
    EXPECT_LT(s.val(3), 0);
    s.assume(3);
    s.assume(-3);
    ASSERT_EQ(s.solve(), 20);
    // After an unsatisfiable answer there is no model, so a variable reads 0.
    EXPECT_EQ(s.val(3), 0);
    EXPECT_TRUE(s.failed(3));
    EXPECT_TRUE(s.failed(-3));
    ASSERT_EQ(s.solve(), 10) << "assumptions dropped after the answer";
    // A constraint with only root-false literals fails every solve under it.
    s.add_clause(-2);
    // The unit -2 makes the only literal of the constraint false before any decision is taken.
    s.constrain(2);
    s.constrain(0);
    ASSERT_EQ(s.solve(), 20);
    EXPECT_TRUE(s.constraint_failed());
    // The constraint, like the assumptions, is dropped after one solve. What remains has the model
    // -1, -2, 3.
    EXPECT_EQ(s.solve(), 10);
}

TEST(cdst_facade, an_empty_clause_and_empty_formulas) {
    cdst_env env;
    {
        cd_solver s;
        s.init();
        // A 0 with no literal before it adds the empty clause, so the solver is inconsistent even
        // before it is asked to solve.
        s.add(0);
        EXPECT_EQ(s.get_state(), cdst::UNKNOWN);
        EXPECT_TRUE(s.inconsistent());
        EXPECT_EQ(s.solve(), 20);
    }
    {
        cd_solver s;
        s.init();
        // Declares variables without any clause, so there are values to give but nothing to
        // satisfy.
        s.reserve_vars(3);
        EXPECT_EQ(s.solve(), 10);
        EXPECT_EQ(s.get_state(), cdst::SATISFIED);
        EXPECT_TRUE(env.logged("No clause to satisfy: the formula is satisfiable. (vars = 3, clauses = 0)"));
    }
    {
        // Tautologies leave no clause to satisfy either.
        cd_solver s;
        s.init();
        s.add_clause(1, -1);
        s.add_clause(2, -2);
        EXPECT_EQ(s.solve(), 10);
        EXPECT_EQ(s.get_state(), cdst::SATISFIED);
    }
    // Without clauses the assumptions still decide: contradicting ones make
    // the formula unsatisfiable under them, consistent ones are kept.
    struct assumption_case {
        const char* name;
        std::vector<int> assumed;
        int expected;
    };
    const assumption_case cases[] = {
        {"contradicting", {1, -1}, 20},
        {"consistent", {1, -2}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cd_solver s;
        s.init();
        // Both variables are declared first, so the assumptions refer to variables the solver
        // already has.
        s.reserve_vars(2);
        for (int lit : c.assumed) s.assume(lit);
        EXPECT_EQ(s.solve(), c.expected);
        if (c.expected == 10) {
            for (int lit : c.assumed) EXPECT_GT(s.val(lit), 0);
        }
    }
}

TEST(cdst_facade, flipping_keeps_every_clause_satisfied) {
    cdst_env env;
    cd_solver s;
    s.init();
    s.add_clause(1, 2);
    // The phases steer both variables to true, so the clause is satisfied twice. Otherwise the
    // search could leave one of them false, and there would be no spare literal to flip.
    s.do_phase(1);
    s.do_phase(2);
    ASSERT_EQ(s.solve(), 10);
    ASSERT_GT(s.val(1), 0);
    ASSERT_GT(s.val(2), 0);
    // Only asks: the value changes with the flip on the next line.
    EXPECT_TRUE(s.flippable(1));
    EXPECT_TRUE(s.flip(1));
    EXPECT_LT(s.val(1), 0);
    // 2 is now the only true literal of 1 2, so the flip is refused and its value stays.
    EXPECT_FALSE(s.flip(2)) << "1 is false now";
    EXPECT_GT(s.val(2), 0);
}

TEST(cdst_facade, write_dimacs_lists_the_clauses_and_copy_rebuilds_the_formula) {
    cdst_env env;
    cd_solver s;
    s.init();
    s.add_clause(1, -2);
    s.add_clause(2, 3);
    const std::string file = env.path("out.cnf");
    ASSERT_TRUE(s.write_dimacs(file, 0));
    EXPECT_EQ(zb::testing::read_bytes(file), "p cnf 3 2\n1 -2 0\n2 3 0\n");
    // The second argument raises the number of variables in the header. With 0 the header gives
    // the 3 in use, with 10 it gives 10, while the clauses stay the same.
    ASSERT_TRUE(s.write_dimacs(file, 10));
    // The header line takes 11 characters with its newline, so the twelfth is the start of the
    // first clause.
    EXPECT_EQ(zb::testing::read_bytes(file).substr(0, 12), "p cnf 10 2\n1");
    EXPECT_FALSE(s.write_dimacs("", 0));
    EXPECT_TRUE(env.logged("File name for cd_solver.write_dimacs is empty."));
    cd_solver t;
    t.init();
    const int i2 = s.get_external()->external_to_internal[2];
    // Clears two marks on variable 2 of the source, so that a copy that left them at their initial
    // setting would be noticed.
    s.get_internal()->flags(i2).clear(cdst::Flags::elim | cdst::Flags::block_neg);
    ASSERT_TRUE(s.copy(t));
    // The copy is looked up through its own table, since internal numbers belong to one solver.
    const int t2 = t.get_external()->external_to_internal[2];
    EXPECT_FALSE(t.get_internal()->flags(t2).has(cdst::Flags::elim | cdst::Flags::block_neg))
        << "the candidate marks travel with the copy";
    // This mark was not cleared in the source, so the copy must still carry it: clearing every
    // mark would fail here.
    EXPECT_TRUE(t.get_internal()->flags(t2).has(cdst::Flags::subsume));
    t.add_clause(-3);
    t.add_clause(-1);
    // -3 forces 2 by 2 3, then 1 by 1 -2, which contradicts -1. The answer needs both copied
    // clauses, so losing either would show.
    EXPECT_EQ(t.solve(), 20);
    cd_solver u;
    u.init();
    u.add_clause(1);
    // The target has to be free of clauses; u already holds one, so the copy is refused.
    EXPECT_FALSE(s.copy(u));
    EXPECT_TRUE(env.logged("Target solver already modified"));
}

}  // namespace

namespace {

TEST(cdst_facade, a_termination_request_stops_one_solve) {
    cdst_env env;
    cd_solver s;
    s.init();
    cdst::testing::load(s, zb::testing::sat::pigeonhole(5, 4));
    // The request comes before the solve, is kept until it starts, and is used up by it.
    s.mark_terminate();
    EXPECT_TRUE(env.logged("Forcing asynchronous termination!"));
    EXPECT_EQ(s.solve(), 102);
    EXPECT_EQ(s.solve(), 20) << "the request held for one solve";

    cd_solver hard;
    hard.init();
    // Chosen to be far too hard to finish within the delay, so the solver is still searching when
    // the request arrives.
    cdst::testing::load(hard, zb::testing::sat::pigeonhole(13, 12));
    // mark_terminate is called from a second thread while solve runs in this one. The thread
    // refers to `hard`, so it must be joined before the solver goes out of scope.
    std::thread stopper([&hard] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        hard.mark_terminate();
    });
    // EXPECT rather than ASSERT, because a failing ASSERT would return before the join, and
    // destroying a thread that is still joinable ends the whole program.
    EXPECT_EQ(hard.solve(), 102);
    stopper.join();
}

}  // namespace
