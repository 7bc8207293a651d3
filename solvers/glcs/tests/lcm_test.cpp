#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "solvers/glcs/tests/glcs_test_util.h"

namespace {

using glcs::l_True;
using glcs::testing::clause_list;
using glcs::testing::dimacs_lit;
using glcs::testing::load;
using glcs::testing::probe_solver;

// a = 1, b = 2, c = 3, x = 4, y = 5.
TEST(glcs_learnt_minimisation, shortens_learnt_clauses_by_propagating_their_negation) {
    struct lcm_case {
        const char* name;
        clause_list problem;
        std::vector<int> learnt;
        std::vector<int> expected;  // empty: the clause left the learnt list
        int fact;                   // a literal that became a level-0 fact, or 0
    };
    const lcm_case cases[] = {
        {"a true literal found on the way stops the walk", {{1, 2}}, {1, 2, 3}, {1, 2}, 0},
        {"a literal made false on the way is dropped", {{1, -2}}, {1, 2, 3}, {1, 3}, 0},
        {"a conflict keeps only the literals it needs", {{1, 4}, {1, -4}}, {1, 2, 3}, {}, 1},
        {"nothing to gain leaves the clause whole", {{4, 5}}, {1, 2, 3}, {1, 2, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe_solver solver("lcm");
        ASSERT_TRUE(load(solver, 5, c.problem));
        solver.add_learnt(c.learnt, 3);
        ASSERT_TRUE(solver.simplifyAll());
        if (c.expected.empty()) {
            EXPECT_TRUE(solver.learnts.empty());
        } else {
            ASSERT_EQ(solver.learnts.size(), 1u);
            EXPECT_EQ(solver.learnt_literals(solver.learnts[0]), c.expected);
            EXPECT_TRUE(solver.ca[solver.learnts[0]].simplified());
        }
        if (c.fact != 0) { EXPECT_EQ(solver.value(dimacs_lit(c.fact)), l_True); }
        EXPECT_EQ(solver.get_stat(24), 1u);
        EXPECT_EQ(solver.get_stat(25), c.expected.size() < c.learnt.size() ? 1u : 0u);
        // The formula keeps its answer.
        EXPECT_EQ(solver.solve_(true, false), zb::result_status::sat);
    }
}

TEST(glcs_learnt_minimisation, level_0_facts_clean_every_learnt_clause) {
    probe_solver solver("clean");
    ASSERT_TRUE(load(solver, 6, {{-2}, {6}}));
    // Sorted by LBD (higher first): the LBD-5 clause stands in the first half,
    // which is cleaned but not minimised.
    solver.add_learnt({1, 2, 3, 4}, 5);
    solver.add_learnt({1, 6, 5}, 4);
    solver.add_learnt({3, 2, 5}, 3);
    ASSERT_TRUE(solver.simplifyAll());
    // A collection may have moved the clauses, and propagation reorders
    // literals: read them from the list, sorted.
    std::vector<std::pair<std::vector<int>, bool>> kept;
    for (glcs::CRef cr : solver.learnts) {
        std::vector<int> lits = solver.learnt_literals(cr);
        std::sort(lits.begin(), lits.end());
        kept.emplace_back(lits, solver.ca[cr].simplified());
    }
    const std::vector<std::pair<std::vector<int>, bool>> expected = {{{1, 3, 4}, false}, {{3, 5}, true}};
    EXPECT_EQ(kept, expected);

    // A second pass cleans but does not minimise the simplified clause again.
    ASSERT_TRUE(solver.simplifyAll());
    EXPECT_EQ(solver.get_stat(24), 1u);
    EXPECT_EQ(solver.learnts.size(), 2u);
}

TEST(glcs_learnt_minimisation, a_unit_that_fails_to_propagate_proves_unsatisfiability) {
    probe_solver solver("fail");
    ASSERT_TRUE(load(solver, 5, {{1, 4}, {1, -4}, {-1, 5}, {-1, -5}}));
    solver.add_learnt({1, 2, 3}, 3);
    EXPECT_FALSE(solver.simplifyAll());
    EXPECT_FALSE(solver.okay());
}

TEST(glcs_learnt_minimisation, the_two_tier_strategy_leaves_learnt_clauses_alone) {
    probe_solver solver("tiers");
    ASSERT_TRUE(load(solver, 5, {{1, 2}, {-3}}));
    solver.two_tier = true;
    solver.add_learnt({1, 2, 3}, 3);
    ASSERT_TRUE(solver.simplifyAll());
    ASSERT_EQ(solver.learnts.size(), 1u);
    EXPECT_EQ(solver.learnt_literals(solver.learnts[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(solver.get_stat(24), 0u);
    // Satisfied problem clauses still go.
    solver.addClause1(dimacs_lit(1));
    ASSERT_TRUE(solver.simplifyAll());
    EXPECT_EQ(solver.nProblemClauses(), 0);
}

}  // namespace
