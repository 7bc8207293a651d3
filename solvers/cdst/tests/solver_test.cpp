/*
 * Checks cdst::cd_solver on seeded random formulas against a second decider, brute force for small
 * instances and the GLCS solver for larger ones, and on a pigeonhole formula whose answer is
 * known. Each test sets its options through a cdst_env before it creates a solver, then loads
 * clauses, solves, and checks any model against the same clauses. The incremental test keeps one
 * solver over several rounds, so its own copy of the formula must grow in step with the solver's.
 * Statistics counters confirm that compaction and arena collection really ran where the options
 * are meant to provoke them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/cdst/tests/cdst_test_util.h"
#include "solvers/glcs/tests/glcs_test_util.h"
#include "solvers/testing/sat_formulas.h"

namespace {

using cdst::cd_solver;
using cdst::testing::cdst_env;
using cdst::testing::clause_list;
using cdst::testing::load;
using cdst::testing::model_satisfies;
using zb::testing::sat::brute_force_status;
using zb::testing::sat::mirrored;
using zb::testing::sat::random_kcnf;

using cdst::testing::sat;
using cdst::testing::unsat;

// Clauses to request at about 4.26 per variable, rounded to the nearest integer: 10 variables give
// 43 (from 42.6), 150 give 639.
int threshold(int vars) { return static_cast<int>(std::lround(4.26 * vars)); }

// The status is compared directly with cdst's sat and unsat, so both solvers have to use the same
// codes.
std::uint8_t glcs_status(int vars, const clause_list& formula) {
    glcs::gs_solver solver("reference");
    glcs::testing::load(solver, vars, formula);
    return static_cast<std::uint8_t>(solver.solve_(true, false));
}

// The name only labels failures in the trace; the keys go to cdst_env, and an empty map sets no
// option.
struct option_set {
    const char* name;
    std::map<std::string, std::string> keys;
};

// Option sets that steer the search through its different paths.
const option_set option_sets[] = {
    {"defaults", {}},
    {"stable only", {{"cdst.stabilize_only", "true"}}},
    {"focused only", {{"cdst.stabilize", "false"}}},
    {"always chronological", {{"cdst.chrono_always", "true"}}},
    {"no chronological backtracking", {{"cdst.chrono_use", "false"}}},
    {"frequent reduction and compaction of the arena",
     {{"cdst.reduce_interval", "10"}, {"cdst.reduce_target", "90"}, {"cdst.arena_type", "1"}}},
    {"queue-ordered arena with flushing",
     {{"cdst.reduce_interval", "10"}, {"cdst.flush_use", "true"}, {"cdst.flush_init", "50"}}},
    {"minimization without shrinking", {{"cdst.shrink_count", "0"}, {"cdst.otfs_use", "false"}}},
    {"shrinking through binaries only, without reap", {{"cdst.shrink_count", "1"}, {"cdst.shrink_reap", "false"}}},
    {"radix sorts everywhere", {{"cdst.radix_sort_limit", "0"}}},
    {"frequent restarts and rephases",
     {{"cdst.restart_interval", "1"}, {"cdst.rephase_interval", "20"}, {"cdst.stabilize_interval", "30"},
      {"cdst.reluctant_period", "8"}, {"cdst.shuffle", "true"}, {"cdst.shuffle_random", "true"}}},
    {"chains kept for proofs", {{"cdst.lrat_use", "true"}, {"cdst.target_mode", "2"}}},
    {"frequent compaction", {{"cdst.compact_min", "1"}, {"cdst.compact_int", "5"}, {"cdst.reverse", "true"}}},
};

TEST(cdst_solver, answers_like_an_independent_decider_under_every_option_set) {
    for (const auto& set : option_sets) {
        SCOPED_TRACE(set.name);
        cdst_env env(set.keys);
        // Seeding inside the loop gives every option set the same 60 formulas, so a failure under
        // one set can be compared with the others.
        std::mt19937 rng(4412);
        int answers[2] = {0, 0};
        std::int64_t compactions = 0;
        for (int i = 0; i < 60; ++i) {
            // Instances 0 to 39 have 10 to 18 variables, few enough for brute force; instances 40
            // to 59 have 60 to 79 and go to GLCS.
            const bool small = i < 40;
            const int vars = small ? 10 + i % 9 : 60 + i % 40;
            const clause_list formula = mirrored(random_kcnf(rng, vars, threshold(vars)));
            SCOPED_TRACE("instance " + std::to_string(i));
            const std::uint8_t expected =
                small ? (brute_force_status(formula) == 10 ? sat : unsat) : glcs_status(vars, formula);
            cd_solver s;
            s.init();
            load(s, formula);
            const std::uint8_t got = s.solve();
            ASSERT_EQ(got, expected);
            ++answers[got == sat ? 0 : 1];
            compactions += s.get_internal()->stats.compacts;
            if (got == sat) {
                ASSERT_TRUE(model_satisfies(s, formula));
            }
        }
        // Both answers must turn up, or a solver that always gave the same one could pass.
        EXPECT_GT(answers[0], 0);
        EXPECT_GT(answers[1], 0);
        // Only an option set that lowers the compaction threshold has to show compactions.
        if (set.keys.count("cdst.compact_min") != 0) {
            EXPECT_GT(compactions, 0);
        }
    }
}

TEST(cdst_solver, harder_instances_exercise_reduction_and_collection) {
    cdst_env env(std::map<std::string, std::string>{{"cdst.reduce_interval", "10"}});
    std::mt19937 rng(77);
    for (int i = 0; i < 6; ++i) {
        const int vars = 150;
        const clause_list formula = mirrored(random_kcnf(rng, vars, threshold(vars)));
        const std::uint8_t expected = glcs_status(vars, formula);
        cd_solver s;
        s.init();
        load(s, formula);
        ASSERT_EQ(s.solve(), expected);
        if (expected == sat) {
            EXPECT_TRUE(model_satisfies(s, formula));
        }
        EXPECT_GT(s.get_internal()->stats.collections, 1) << "the arena is used from the second collection on";
    }
}

TEST(cdst_solver, incremental_assumptions_and_constraints_match_brute_force) {
    struct run {
        const char* compact_min;
        const char* lrat;
    };
    // The random draws below never depend on a solver's answer, so with the same seed all three
    // runs see the same formulas, assumptions and constraints.
    for (const run r : {run{"100", "false"}, run{"1", "false"}, run{"100", "true"}}) {
    const char* compact_min = r.compact_min;
    SCOPED_TRACE(std::string("compaction from ") + compact_min + " inactive variables, chains " + r.lrat);
    cdst_env env(std::map<std::string, std::string>{
        {"cdst.compact_min", compact_min}, {"cdst.compact_int", "1"}, {"cdst.lrat_use", r.lrat}});
    std::mt19937 rng(9001);
    std::int64_t compactions = 0;
    for (int i = 0; i < 40; ++i) {
        const int vars = 10 + i % 6;
        // The product is truncated: 11 variables give 39 clauses (from 39.6), a lower ratio than
        // threshold() uses.
        clause_list formula = mirrored(random_kcnf(rng, vars, static_cast<int>(3.6 * vars)));
        cd_solver s;
        s.init();
        load(s, formula);
        std::uniform_int_distribution<int> pick(1, vars);
        std::bernoulli_distribution sign(0.5);
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE("instance " + std::to_string(i) + " round " + std::to_string(round));
            std::vector<int> assumed;
            // One to four literals, drawn independently: a variable may repeat, even with both
            // signs, and then the expected answer is unsat.
            for (int k = 0; k < 1 + round % 4; ++k) assumed.push_back(sign(rng) ? pick(rng) : -pick(rng));
            std::vector<int> constraint;
            // Of the eight rounds, only rounds 2 and 5 carry a constraint.
            if (round % 3 == 2) {
                for (int k = 0; k < 3; ++k) constraint.push_back(sign(rng) ? pick(rng) : -pick(rng));
            }
            // Assumptions and the constraint count for the next solve only: each round's expected
            // answer ignores those of earlier rounds. The 0 closes the constraint clause.
            for (int lit : assumed) s.assume(lit);
            for (int lit : constraint) s.constrain(lit);
            if (!constraint.empty()) s.constrain(0);
            // Expected: some model with the assumptions and one constraint literal.
            bool expected = false;
            if (constraint.empty()) {
                expected = brute_force_status(formula, assumed) == 10;
            } else {
                // A clause holds when at least one of its literals does, so the constraint is
                // tried one literal at a time, each as an extra assumption.
                for (int c : constraint) {
                    std::vector<int> with = assumed;
                    with.push_back(c);
                    expected = expected || brute_force_status(formula, with) == 10;
                }
            }
            const std::uint8_t got = s.solve();
            ASSERT_EQ(got, expected ? sat : unsat);
            if (got == sat) {
                ASSERT_TRUE(model_satisfies(s, formula));
                for (int lit : assumed) EXPECT_GT(s.val(lit), 0);
                if (!constraint.empty()) {
                    bool one = false;
                    for (int c : constraint) one = one || s.val(c) > 0;
                    EXPECT_TRUE(one);
                }
            } else {
                // The failed assumptions alone keep the formula unsatisfiable,
                // together with the constraint when that failed.
                std::vector<int> core;
                for (int lit : assumed) {
                    if (s.failed(lit)) core.push_back(lit);
                }
                if (s.constraint_failed()) {
                    // To refute the whole constraint, the core must be contradictory with each of
                    // its literals in turn.
                    for (int c : constraint) {
                        std::vector<int> with = core;
                        with.push_back(c);
                        EXPECT_FALSE(brute_force_status(formula, with) == 10) << "constraint literal " << c;
                    }
                } else {
                    // Without a failed constraint the core must suffice alone, even if the round
                    // had one; an empty core means the formula itself is unsatisfiable.
                    EXPECT_FALSE(brute_force_status(formula, core) == 10);
                }
            }
            // Sometimes the formula grows between rounds, with units that
            // fix variables and let compaction drop them.
            if (round % 2 == 1) {
                // Clauses arrive after rounds 1, 3, 5 and 7, and a unit joins them after rounds 3
                // and 7.
                clause_list more = mirrored(random_kcnf(rng, vars, 1));
                if (round % 4 == 3) more.push_back({sign(rng) ? pick(rng) : -pick(rng)});
                load(s, more);
                // Brute force reads this copy, so it must receive exactly what the solver was
                // given, or later rounds would compare different formulas.
                formula.insert(formula.end(), more.begin(), more.end());
            }
        }
        compactions += s.get_internal()->stats.compacts;
    }
    if (std::string(compact_min) == "1") {
        EXPECT_GT(compactions, 0);
    }
    }
}

TEST(cdst_solver, pigeonhole_is_unsatisfiable_and_a_conflict_budget_stops_early) {
    cdst_env env;
    const auto php = zb::testing::sat::pigeonhole(7, 6);
    cd_solver s;
    s.init();
    load(s, php);
    // Ten conflicts are too few to refute this formula, so the first solve ends without an answer,
    // reported as 0.
    EXPECT_TRUE(s.limit("conflicts", 10));
    EXPECT_EQ(s.solve(), 0);
    EXPECT_EQ(s.get_state(), cdst::UNKNOWN);
    EXPECT_EQ(s.solve(), unsat) << "the budget holds for one solve only";
    // Solving once more after a refutation must repeat the answer.
    EXPECT_EQ(s.solve(), unsat);
}

}  // namespace
