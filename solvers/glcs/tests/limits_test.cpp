/*
 * Drives gs_solver into its resource limits and pins the result it then gives: timeout for its own
 * search limit or for the dispatcher's "global_timer", error for a full clause arena. A test
 * builds a solver under the fixture's root, loads clauses, trips one limit, then reads back the
 * result, the state flags and often the captured log. A time limit hit while searching or adding
 * clauses marks the solver aborted, and later solves keep answering timeout. A timer that ran out
 * before the solve leaves the solver's state untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/time.h"
#include "core/events/dispatcher.h"
#include "core/testing/test_root.h"
#include "solvers/glcs/gs_solver.h"
#include "solvers/glcs/tests/glcs_test_util.h"

namespace {

using glcs::gs_solver;
using glcs::testing::dimacs_lit;
using glcs::testing::load;
using zb::result_status;

// A root with a real dispatcher (for "global_timer") and a captured log.
class limits_test : public ::testing::Test {
protected:
    limits_test() : m_root(table()) {}

    zb::service_table table() {
        zb::service_table t;
        t.dispatcher = &m_dispatcher;
        t.log_manager = &m_log;
        return t;
    }
    bool logged_part(const std::string& part) const { return m_log.contains_part(part); }

    // Pigeonhole 11 into 10: far beyond a fraction of a second.
    static void load_hard(gs_solver& solver) { load(solver, 110, zb::testing::sat::pigeonhole(11, 10)); }

    // The member order matters: table() hands the addresses of the dispatcher and the log to
    // m_root, so both must be constructed before it and destroyed after it.
    zb::events::dispatcher m_dispatcher;
    zb::testing::capture_log_manager m_log;
    zb::testing::test_root m_root;
};

TEST_F(limits_test, a_search_time_limit_aborts_with_timeout_for_good) {
    gs_solver solver("limited");
    load_hard(solver);
    solver.set_search_time_limit(0.2);
    const std::uint64_t start = zb::get_system_time();
    EXPECT_EQ(solver.solve_(true, false), result_status::timeout);
    EXPECT_LT(zb::get_system_time() - start, 5000000u);
    // The limit bounds the whole solve and each search between restarts;
    // whichever check sees it first reports it.
    EXPECT_TRUE(logged_part("GLCS solution aborted after <local> timeout: ") ||
                logged_part("GLCS search aborted after <local search> timeout: "));
    // The limit is set in seconds but logged in milliseconds: 0.2 becomes 200.000.
    EXPECT_TRUE(logged_part("{limit = 200.000 (ms)}"));
    EXPECT_TRUE(solver.is_aborted());
    EXPECT_FALSE(solver.okay());

    // A time-out is never turned into an unsatisfiable answer later.
    const auto solves = solver.get_solves();
    EXPECT_EQ(solver.solve_(true, false), result_status::timeout);
    // The unchanged count shows that the repeated solve_ returned its timeout without starting
    // another solve.
    EXPECT_EQ(solver.get_solves(), solves);
    EXPECT_FALSE(solver.addClause1(dimacs_lit(1)));
    EXPECT_EQ(solver.solveLimited({dimacs_lit(2)}, true, false), result_status::timeout);
}

TEST_F(limits_test, a_running_global_timer_aborts_the_search) {
    auto global = m_dispatcher.create_timer("global_timer");
    // 200000 microseconds is 0.2 seconds, which the pigeonhole instance outlasts, so the timer
    // runs out in the middle of the search.
    global->limit_us = 200000;
    global->start();
    gs_solver solver("global");
    load_hard(solver);
    EXPECT_EQ(solver.solve_(true, false), result_status::timeout);
    EXPECT_TRUE(logged_part("GLCS search aborted after <global> timeout: ") ||
                logged_part("GLCS solution aborted after <global> timeout: "));
    EXPECT_TRUE(solver.is_aborted());
    EXPECT_EQ(solver.solve_(true, false), result_status::timeout);
}

TEST_F(limits_test, a_stopped_global_timer_counts_only_when_it_ran_out) {
    struct timer_case {
        const char* name;
        std::uint64_t elapsed_us;
        std::uint64_t limit_us;
        result_status expected;
    };
    const timer_case cases[] = {
        {"stopped early by an earlier run", 1000, 10000000, result_status::unsat},
        {"stopped without a limit", 50000000, 0, result_status::unsat},
        {"stopped after its limit", 3000000, 2000000, result_status::timeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.reset();
        auto global = m_dispatcher.create_timer("global_timer");
        global->limit_us = c.limit_us;
        // The fields are written by hand to describe a finished run without waiting for it. In the
        // last case 3000000 elapsed against a limit of 2000000 counts as run out, while a limit of
        // 0 means no limit, however long the run was.
        global->start_us = 1000;
        global->stop_us = 1000 + c.elapsed_us;
        global->total_us = c.elapsed_us;
        global->running = false;

        gs_solver solver("stopped");
        load(solver, 12, zb::testing::sat::pigeonhole(4, 3));
        EXPECT_EQ(solver.solve_(true, false), c.expected);
        if (c.expected == result_status::timeout) {
            EXPECT_TRUE(m_log.contains("GLCS solution aborted after global timeout: 3.000 (sec)"));
            // Nothing else changes: the solver was never searched.
            EXPECT_TRUE(solver.okay());
            EXPECT_FALSE(solver.is_aborted());
            EXPECT_EQ(solver.get_solves(), 0u);
        }
    }
}

TEST_F(limits_test, clause_addition_stops_once_the_global_timer_has_expired) {
    auto global = m_dispatcher.create_timer("global_timer");
    global->limit_us = 60000000;
    global->start();
    gs_solver solver("adding");
    load(solver, 4, {{1, 2}});
    ASSERT_EQ(solver.solve_(true, false), result_status::sat);  // looks the timer up

    // The timer is still running, so raising its accumulated total to the 60-second limit makes it
    // count as expired at once.
    global->total_us = global->limit_us;  // as if the limit's time had passed
    EXPECT_FALSE(solver.addClause2(dimacs_lit(3), dimacs_lit(4)));
    EXPECT_TRUE(logged_part("Adding clauses aborted after <global> timeout: "));
    EXPECT_TRUE(solver.is_aborted());
    EXPECT_FALSE(solver.addClause2(dimacs_lit(-3), dimacs_lit(4)));
    EXPECT_EQ(solver.solve_(true, false), result_status::timeout);
}

TEST_F(limits_test, a_full_clause_arena_is_an_error_not_an_answer) {
    gs_solver solver("arena");
    solver.set_arena_limit(0x100000);  // no growth beyond the initial block
    load(solver, 1000, {});
    zb::zb_vector<glcs::Lit> wide;
    // Each variable occurs once, with every third literal negated, so the clause has no duplicate
    // or complementary pair that could shorten it or make it trivially true.
    for (int v = 0; v < 1000; ++v) wide.push_back(glcs::mkLit(v, (v % 3) == 0));
    bool refused = false;
    // With three header words a clause takes 1003 words, so 3000 copies would need about 3
    // million, far beyond 0x100000 (1048576). The loop must therefore end by a refusal.
    for (int i = 0; i < 3000 && !refused; ++i) refused = !solver.addClause(wide);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(solver.has_memory_error());
    EXPECT_TRUE(m_log.contains("OutOfMemoryException - xrealloc_mem: mem is null"));
    EXPECT_EQ(solver.solve_(true, false), result_status::error);
    EXPECT_FALSE(solver.addClause1(dimacs_lit(1)));
    EXPECT_EQ(solver.solve_(true, false), result_status::error);
}

}  // namespace
