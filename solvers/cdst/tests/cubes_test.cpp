// Lookahead and cube generation: the chosen literal is the probe whose
// propagation assigns most, and the cubes split the formula so that it is
// satisfiable exactly when solving under some cube is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/tests/cdst_formulas.h"
#include "solvers/cdst/tests/cdst_test_util.h"

namespace {

using cdst::cd_solver;
using cdst::CubesWithStatus;
using cdst::testing::cdst_env;
using cdst::testing::clause_list;

// Copies a cube into a plain vector, so that it can be compared with an expected list as a whole,
// the order of literals included.
std::vector<int> literals_of(const cdst::raw_clause& c) { return {c.literals.begin(), c.literals.end()}; }

TEST(cdst_lookahead, the_probe_assigning_most_is_chosen) {
    struct lookahead_case {
        const char* name;
        clause_list formula;
        // An external literal with its sign, or 0 when lookahead has nothing to offer.
        int expected;
    };
    const std::vector<lookahead_case> cases = {
        // 1 implies four literals, every other probe at most one more.
        {"widest implication", {{-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-6, 7}}, 1},
        // 3 implies 2, 1, 5 and 6; no other probe reaches as far.
        {"longest chain", {{1, -2}, {2, -3}, {-1, 5}, {-1, 6}}, 3},
        // Nothing binary: the most occurring literal, -2 (three times).
        {"no probe", {{1, -2, 3}, {-1, -2, 4}, {-2, -3, -4}, {2, 3, 4}}, -2},
        // The root units fix every variable: no literal to offer.
        {"everything fixed", {{1}, {-1, 2}}, 0},
        // Inconsistent at the root.
        {"unsatisfiable", {{1, 2}, {-1}, {-2}}, 0},
    };
    for (const lookahead_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case gets its own environment and solver, so nothing learnt while probing one formula
        // can sway the next.
        cdst_env env;
        cd_solver s;
        s.init();
        cdst::testing::load(s, c.formula);
        EXPECT_EQ(s.lookahead(), c.expected);
        cdst::InternalState& in = *s.get_internal();
        // Probing works above the root, so the call has to return to level 0 and take back its
        // flag and mode bit, or the next call would start in the middle of a probe.
        EXPECT_EQ(in.level(), 0);
        EXPECT_FALSE(in.looking_ahead);
        EXPECT_EQ(in.mode & 128, 0);
        // The literal is a decision left to make: unassigned at the root.
        if (c.expected != 0) {
            // The table is indexed by variable, so the sign is dropped: for the expected -2, entry
            // 2 is read. The two checks below hold for either sign of a variable.
            const int ilit = in.external->external_to_internal[static_cast<std::size_t>(std::abs(c.expected))];
            EXPECT_EQ(in.val(ilit), 0);
            EXPECT_TRUE(in.flags(ilit).active_var());
        }
    }
}

TEST(cdst_lookahead, equal_trail_lengths_go_to_the_more_recently_bumped_variable) {
    cdst_env env;
    cd_solver s;
    s.init();
    // Probes 1 and 3 each assign two literals.
    cdst::testing::load(s, {{-1, 2}, {-3, 4}});
    cdst::InternalState& in = *s.get_internal();
    // Both rounds use the same solver, so the second shows that the choice follows the current
    // stamps and neither the probing order nor the earlier answer.
    for (const int winner : {1, 3}) {
        SCOPED_TRACE(winner);
        // The stamps are written directly. This relies on variables 1 and 3 having the same
        // numbers inside the solver as outside.
        in.bump_stamps[static_cast<std::size_t>(winner)] = 100 + winner;
        // 4 - winner is the other probe: 3 when 1 should win, 1 when 3 should.
        in.bump_stamps[static_cast<std::size_t>(4 - winner)] = 0;
        const int lit = s.lookahead();
        EXPECT_EQ(lit, winner);
    }
}

TEST(cdst_cubes, the_formula_is_satisfiable_exactly_when_some_cube_is) {
    std::vector<std::pair<std::string, clause_list>> formulas = {
        {"php 4 3", zb::testing::sat::pigeonhole(4, 3)},
        {"php 3 3", zb::testing::sat::pigeonhole(3, 3)},
        {"parity 5 contradicted", cdst::testing::parity_chain(5, true)},
        {"parity 6", cdst::testing::parity_chain(6, false)},
        {"odd cycle 2 colours", cdst::testing::colouring(5, 2, false)},
        {"cycle with chords 3 colours", cdst::testing::colouring(6, 3, true)},
    };
    for (unsigned seed = 1; seed <= 6; ++seed)
        formulas.emplace_back("random " + std::to_string(seed), zb::testing::sat::random_kcnf(seed, 12, 54));
    for (const auto& [name, f] : formulas) {
        // Reached without the solver, in the same codes that solve returns, so it can serve as the
        // reference for the cubes as well as for the last solve.
        const int expected = zb::testing::sat::brute_force_status(f);
        for (const int depth : {1, 3}) {
            SCOPED_TRACE(name + " / depth " + std::to_string(depth));
            cdst_env env;
            cd_solver s;
            s.init();
            cdst::testing::load(s, f);
            CubesWithStatus cubes;
            ASSERT_EQ(s.generate_cubes(cubes, depth, 0), 1);
            // Each level splits a cube in two at most, so depth 1 allows 2 cubes and depth 3
            // allows 8. Fewer come out when a branch is refuted or not split further.
            EXPECT_LE(cubes.cubes.size(), std::size_t{1} << depth);
            // A satisfiable formula with free variables is split at least once.
            if (expected == 10) {
                // Together with the bound above, this pins depth 1 to exactly two cubes.
                EXPECT_GE(cubes.cubes.size(), 2u);
            }
            // A status other than 0 means the formula was decided while the cubes were made. The
            // loop below then has nothing to solve, and `some` stays false.
            if (cubes.status != 0) {
                EXPECT_EQ(cubes.status, cdst::testing::unsat);
                EXPECT_TRUE(cubes.cubes.empty());
            }
            // A literal left over from the splitting would silently join the first cube solved
            // below.
            EXPECT_TRUE(s.get_internal()->assumptions.empty());
            bool some = false;
            for (const cdst::raw_clause& cube : cubes.cubes) {
                EXPECT_TRUE(cdst::non_tautological_cube(cube));
                // No assumptions were made before the call, so a cube holds splitting literals
                // alone and depth bounds its length.
                EXPECT_LE(cube.literals.size(), static_cast<std::size_t>(depth));
                // Assumptions last for one solve, so the cubes can be tried in turn on one solver
                // without any cleaning up.
                for (int lit : cube.literals) s.assume(lit);
                const int r = s.solve();
                ASSERT_TRUE(r == cdst::testing::sat || r == cdst::testing::unsat) << r;
                if (r == cdst::testing::sat) {
                    some = true;
                    EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
                    for (int lit : cube.literals) EXPECT_GT(s.val(lit), 0) << lit;
                }
            }
            // Checks both directions: a satisfiable formula must keep a model under some cube, and
            // an unsatisfiable one must not gain a model under any.
            EXPECT_EQ(some, expected == 10);
            // What was learnt under the cubes must follow from the formula alone, so a solve
            // without assumptions still gives the reference answer.
            EXPECT_EQ(s.solve(), expected);
        }
    }
}

TEST(cdst_cubes, edge_cases_of_depth_assumptions_and_decided_formulas) {
    // Satisfiable with 5 true, for example by 2, 3, -4 and 5, which the solve under the assumption
    // 5 relies on.
    const clause_list f = {{1, 2, 3}, {-1, 2}, {-2, 3, 4}, {-3, -4}, {1, -4, 5}};
    {
        SCOPED_TRACE("depth 0: nothing");
        cdst_env env;
        cd_solver s;
        s.init();
        cdst::testing::load(s, f);
        CubesWithStatus cubes;
        // Stale contents, put there to show that the call resets the result even when it produces
        // nothing.
        cubes.status = 20;
        cubes.cubes.emplace_back();
        EXPECT_EQ(s.generate_cubes(cubes, 0, 0), 0);
        EXPECT_EQ(cubes.status, 0);
        EXPECT_TRUE(cubes.cubes.empty());
    }
    {
        SCOPED_TRACE("negative depth: the assumptions, kept in order");
        cdst_env env;
        cd_solver s;
        s.init();
        cdst::testing::load(s, f);
        s.assume(5);
        s.assume(-3);
        CubesWithStatus cubes;
        // No split takes place, so the single cube is just the assumption list.
        EXPECT_EQ(s.generate_cubes(cubes, -1, 0), 1);
        EXPECT_EQ(cubes.status, 0);
        ASSERT_EQ(cubes.cubes.size(), 1u);
        EXPECT_EQ(literals_of(cubes.cubes[0]), (std::vector<int>{5, -3}));
    }
    {
        SCOPED_TRACE("every cube begins with the assumptions, which survive the call");
        cdst_env env;
        cd_solver s;
        s.init();
        cdst::testing::load(s, f);
        s.assume(5);
        CubesWithStatus cubes;
        EXPECT_EQ(s.generate_cubes(cubes, 2, 0), 1);
        ASSERT_FALSE(cubes.cubes.empty());
        for (const cdst::raw_clause& cube : cubes.cubes) {
            ASSERT_FALSE(cube.literals.empty());
            EXPECT_EQ(cube.literals[0], 5);
            EXPECT_TRUE(cdst::non_tautological_cube(cube));
        }
        const cdst::InternalState& in = *s.get_internal();
        ASSERT_EQ(in.assumptions.size(), 1u);
        // Assumptions are stored as internal literals, hence the mapping before the comparison.
        EXPECT_EQ(in.assumptions[0], in.external->external_to_internal[5]);
        // 5 is not assumed again here: its value below comes from the assumption the call has left
        // in place.
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_GT(s.val(5), 0);
    }
    struct decided_case {
        const char* name;
        clause_list formula;
        std::uint8_t status;
    };
    const std::vector<decided_case> decided = {
        // Root propagation conflicts before any cube is made.
        {"inconsistent at the root", {{1}, {-1, 2}, {-2}, {3, 4}}, cdst::testing::unsat},
        // Only probing finds the conflict: the cube is dropped.
        {"inconsistent under the first cube", {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {3, 4}}, 0},
    };
    // In the second formula every clause has two literals, so root propagation finds nothing.
    // Assigning 1 forces 2 by -1 2 and falsifies -1 -2; with -1 fixed, 1 2 forces 2 and 1 -2 is
    // falsified.
    for (const decided_case& c : decided) {
        SCOPED_TRACE(c.name);
        cdst_env env;
        cd_solver s;
        s.init();
        cdst::testing::load(s, c.formula);
        CubesWithStatus cubes;
        EXPECT_EQ(s.generate_cubes(cubes, 2, 0), 1);
        // An empty list with status 0 is not a sign of satisfiability: the second case ends that
        // way and is unsatisfiable.
        EXPECT_EQ(cubes.status, c.status);
        EXPECT_TRUE(cubes.cubes.empty());
        // The solver keeps the verdict.
        EXPECT_TRUE(s.get_internal()->inconsistent);
        EXPECT_EQ(s.solve(), cdst::testing::unsat);
        // An assumption is still accepted, but it cannot change a verdict that does not rest on
        // assumptions.
        s.assume(3);
        EXPECT_EQ(s.solve(), cdst::testing::unsat);
    }
}

// The empty cube passes, a repeated or clashing literal does not, and 0 is accepted only when it
// stands alone.
TEST(cdst_cubes, the_cube_predicate) {
    const std::vector<std::pair<std::vector<int>, bool>> cases = {
        {{}, true}, {{0}, true}, {{1, -2, 3}, true}, {{1, 2, 1}, false}, {{1, -1}, false}, {{2, 0}, false},
    };
    for (const auto& [lits, expected] : cases) {
        cdst::raw_clause cube;
        cube.literals.assign(lits.begin(), lits.end());
        EXPECT_EQ(cdst::non_tautological_cube(cube), expected) << ::testing::PrintToString(lits);
    }
}

}  // namespace
