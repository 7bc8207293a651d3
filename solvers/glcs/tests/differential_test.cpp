/*
 * Checks the solver's answers on seeded random formulas by comparing them with something other
 * than the solver itself. Small formulas are compared with exhaustive enumeration and mid-sized
 * ones with a plain DPLL. Larger ones are compared across differently configured solvers, so there
 * an unsatisfiable answer rests on agreement alone. One solver object is first queried under
 * assumptions and then without them, in that order, to show that a refutation under assumptions
 * leaves no trace. Counters kept over the loops prove at the end that the interesting cases did
 * occur.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/glcs/tests/glcs_test_util.h"
#include "solvers/testing/sat_formulas.h"

namespace {

using glcs::gs_solver;
using glcs::Lit;
using glcs::testing::clause_list;
using glcs::testing::dimacs_lit;
using glcs::testing::load;
using glcs::testing::satisfies;
using zb::result_status;
using zb::testing::sat::brute_force_status;
using zb::testing::sat::mirrored;
using zb::testing::sat::random_kcnf;

// Rounds to the nearest whole clause count: 8 variables give 34.08, so 34 clauses, and 95 give
// 404.7, so 405.
int clauses_at_threshold(int vars) { return static_cast<int>(std::lround(4.26 * vars)); }

// Random 3-CNFs near the satisfiability threshold: the small ones against
// exhaustive enumeration (also under assumptions), the larger ones against a
// plain DPLL.
TEST(glcs_differential, random_3cnf_answers_match_an_independent_decider) {
    // The fixed seed keeps the instance sequence the same from run to run, so the instance number
    // in the trace is enough to find a failure again.
    std::mt19937 rng(8051);
    int sat_seen = 0;
    int unsat_seen = 0;
    for (int i = 0; i < 200; ++i) {
        const bool small = i < 150;
        // Small instances have 8 to 18 variables, which keeps enumeration at 2^18 assignments or
        // fewer. The remaining 50 have 20 to 35 and go to the DPLL.
        const int vars = small ? 8 + i % 11 : 20 + i % 16;
        const clause_list formula = mirrored(random_kcnf(rng, vars, clauses_at_threshold(vars)));
        SCOPED_TRACE("instance " + std::to_string(i) + " with " + std::to_string(vars) + " variables");
        // The enumerator reports satisfiable as 10, so both deciders are reduced to one bool here.
        const bool expected = small ? brute_force_status(formula) == 10 : glcs::testing::dpll(vars, formula).solve();

        // Assumptions first: a refutation under them must leave the formula open.
        std::uniform_int_distribution<int> pick(1, vars);
        // Braces evaluate left to right, so the positive literal always takes the first draw and
        // the negative one the second.
        std::vector<int> assumed = {pick(rng), -pick(rng)};
        // Two draws of the same variable, say 5 and 5, would assume 5 and -5 together and be
        // refuted whatever the formula says. Dropping the second leaves the single assumption 5.
        if (std::abs(assumed[0]) == std::abs(assumed[1])) assumed.pop_back();
        gs_solver solver("differential");
        load(solver, vars, formula);
        zb::zb_vector<Lit> assumptions;
        for (int v : assumed) assumptions.push_back(dimacs_lit(v));
        const result_status under = solver.solveLimited(assumptions, true, false);
        // For the larger instances the answer under assumptions has no reference; just the model
        // or the conflict below is checked.
        if (small) {
            const bool expected_under = brute_force_status(formula, assumed) == 10;
            ASSERT_EQ(under, expected_under ? result_status::sat : result_status::unsat);
        }
        if (under == result_status::sat) {
            ASSERT_TRUE(satisfies(solver.get_model(), formula));
            for (int v : assumed) EXPECT_EQ(solver.get_model_item(static_cast<std::size_t>(std::abs(v) - 1)), v > 0 ? glcs::l_True : glcs::l_False);
        } else if (!solver.get_conflict_list().empty()) {
            // The conflict is a set of negated assumptions that alone refutes.
            std::vector<int> blamed;
            for (Lit p : solver.get_conflict_list()) {
                // Back to DIMACS numbering: variable index 4 with its sign set becomes -5.
                const int v = glcs::sign(p) ? -(glcs::var(p) + 1) : glcs::var(p) + 1;
                // The size test guards assumed[1], which is gone when both draws hit the same
                // variable.
                ASSERT_TRUE(v == -assumed[0] || (assumed.size() > 1 && v == -assumed[1])) << v;
                blamed.push_back(-v);
            }
            // Adding the blamed assumptions alone must already make the formula unsatisfiable,
            // otherwise the conflict left out one that was needed.
            if (small) {
                EXPECT_FALSE(brute_force_status(formula, blamed) == 10);
            }
        }

        // Same solver, now without assumptions: a clause wrongly learnt from the assumptions would
        // show up here as a false unsat.
        const result_status status = solver.solveLimited({}, true, false);
        ASSERT_EQ(status, expected ? result_status::sat : result_status::unsat);
        if (status == result_status::sat) {
            ++sat_seen;
            ASSERT_EQ(solver.get_model().size(), static_cast<std::size_t>(vars));
            EXPECT_TRUE(satisfies(solver.get_model(), formula));
        } else {
            ++unsat_seen;
        }
    }
    // Near the threshold both answers must have come up often.
    EXPECT_GT(sat_seen, 40);
    // Without both minimums a one-sided generator could let the test pass while hardly testing one
    // of the answers.
    EXPECT_GT(unsat_seen, 40);
}

// Larger instances through every search variant: reductions, learnt-clause
// minimisation, two tiers, Luby restarts, the strategy switch, frequent
// garbage collection, random decisions and phases. All must agree, and every
// model must satisfy the formula.
TEST(glcs_differential, search_variants_agree_on_larger_instances) {
    using glcs::testing::probe_solver;
    struct variant {
        const char* name;
        // A plain function pointer suffices because the lambdas below capture nothing.
        void (*apply)(probe_solver&);
    };
    // A row changes just the settings it names, and whatever it leaves alone stays at the solver's
    // default. The defaults row comes first and so supplies the reference answer.
    const variant variants[] = {
        {"defaults", [](probe_solver&) {}},
        {"learnt minimisation", [](probe_solver& s) { s.learnt_minimisation = true; }},
        {"frequent reductions with minimisation", [](probe_solver& s) {
             s.learnt_minimisation = true;
             s.reduce_limit = 150;
         }},
        {"learnt minimisation with LBD update", [](probe_solver& s) {
             s.learnt_minimisation = true;
             s.lcm_update_lbd = true;
         }},
        {"two tiers", [](probe_solver& s) {
             s.two_tier = true;
             s.glu_reduction = false;
         }},
        {"luby restarts, no minimisation", [](probe_solver& s) {
             s.luby_restart = true;
             s.ccmin_mode = 0;
         }},
        {"basic minimisation, limited phase saving", [](probe_solver& s) {
             s.ccmin_mode = 1;
             s.phase_saving = 1;
         }},
        {"strategy switch early, collect often", [](probe_solver& s) {
             s.adapt_threshold = 300;
             s.garbage_frac = 0.01;
             s.learnt_minimisation = true;
             s.reduce_limit = 100;
         }},
        {"random decisions and phases", [](probe_solver& s) {
             s.random_var_freq = 0.05;
             s.random_restart_phase = true;
             s.phase_saving = 0;
         }},
        {"fixed random phases", [](probe_solver& s) { s.fixed_random_phase = true; }},
    };
    std::mt19937 rng(424242);
    std::uint64_t reductions = 0;
    std::uint64_t minimised = 0;
    std::uint64_t made_permanent = 0;
    for (int i = 0; i < 12; ++i) {
        // Gives 90, 95, 100 or 105 variables, hence 383 to 447 requested clauses.
        const int vars = 90 + 5 * (i % 4);
        const clause_list formula = mirrored(random_kcnf(rng, vars, clauses_at_threshold(vars)));
        SCOPED_TRACE("instance " + std::to_string(i));
        // A negative value means that no variant has answered this instance yet.
        int first = -1;
        for (const auto& v : variants) {
            SCOPED_TRACE(v.name);
            probe_solver solver(v.name);
            // Settings are applied to a fresh solver before loading, so they already hold while
            // clauses are added and nothing carries over from the variant before.
            v.apply(solver);
            load(solver, vars, formula);
            const result_status status = solver.solve_(true, false);
            ASSERT_TRUE(status == result_status::sat || status == result_status::unsat);
            if (first < 0) first = static_cast<int>(status);
            EXPECT_EQ(static_cast<int>(status), first);
            if (status == result_status::sat) { EXPECT_TRUE(satisfies(solver.get_model(), formula)); }
            // Summed over every variant and instance, since a single configuration may well leave
            // one of these counters at zero.
            reductions += solver.get_stat(13);
            minimised += solver.get_stat(24);
            made_permanent += solver.get_stat(6);
        }
    }
    // The variants did reach the database management they are meant to test.
    EXPECT_GT(reductions, 0u);
    EXPECT_GT(minimised, 0u);
    EXPECT_GT(made_permanent, 0u);
}

}  // namespace
