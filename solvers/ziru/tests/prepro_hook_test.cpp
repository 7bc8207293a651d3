// CBLIN on preprocessed formulas: random instances against brute force with
// several technique strings, the model mapped back onto the input, and the
// mends of the preprocessed setup.

#include <gtest/gtest.h>

#include <random>

#include "solvers/ziru/cblin/cblin.h"
#include "solvers/ziru/tests/maxsat_fixture.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

using omsat::testing::answer;
using omsat::testing::maxsat_env;
using omsat::testing::wcnf_text;
using zb::result_status;

// Checks CBLIN with preprocessing switched on, from whole solves down to formula setup. Random
// instances go through the complete solve, and the returned values are priced on the original
// formula, so an error in mapping the model back shows up as a wrong cost. A fixed instance then
// covers equal weights, and two hand-built formulas stop at setup_formula to tell a skipped
// preprocessing from a refused formula.
TEST(cblin_preprocessed, differential_against_brute_force) {
    const char* strings[] = {"[u]#[uvsrgVGc]", "[uvsrlgc]", "#[cgl][vsr]u"};
    std::mt19937 rng(29);
    for (int round = 0; round < 240; ++round) {
        const wcnf_text w = omsat::testing::random_wcnf(rng, 12, true);
        const std::int64_t best = w.brute_force();
        maxsat_env env;
        // The strategy follows the same round % 3 as the technique string, so each string runs
        // with one strategy only. The settings repeat every 60 rounds, so 240 rounds give each
        // combination four instances.
        const char* strategy = round % 3 == 0 ? "0" : (round % 3 == 1 ? "1" : "2");
        env.set({{"ziru.preprocess_use", "true"},
                 {"ziru.preprocess_techniques", strings[round % 3]},
                 {"ziru.preprocess_reconstruct", round % 5 == 0 ? "true" : "false"},
                 {"ziru.core_g_linear_strategy", strategy},
                 {"ziru.use_c_solver", round % 2 == 0 ? "true" : "false"}});
        const answer a = env.solve(w.text(), round % 4 < 2);
        const std::string what = "round " + std::to_string(round) + "\n" + w.text();
        // A negative brute-force result stands for hard clauses that no assignment satisfies; zero
        // is a valid optimum.
        if (best < 0) {
            ASSERT_EQ(a.status, result_status::unsat) << what;
        } else {
            ASSERT_EQ(a.status, result_status::optimum) << what;
            // Must come before the cost check, which needs a value for each input variable; extra
            // values are allowed.
            ASSERT_GE(a.values.size(), static_cast<std::size_t>(w.vars)) << what;
            ASSERT_EQ(w.cost(a.values), best) << what;
            EXPECT_FALSE(env.log().contains_part("worsened after final reconstruct")) << what;
        }
    }
}

TEST(cblin_preprocessed, a_soft_clause_weighing_the_removed_weight_is_kept) {
    // x1:3 and ¬x1:3 cancel into removed weight 3; the soft ¬x2 of the same
    // weight stands on a variable of a hard unit clause and must stay.
    maxsat_env env;
    env.set({{"ziru.preprocess_use", "true"}, {"ziru.preprocess_techniques", "s"}});
    // The hard clause x2 falsifies the soft ¬x2 for 3, and either value of x1 falsifies one of its
    // two units for another 3, hence 6.
    const wcnf_text w{{{2}}, {{3, {1}}, {3, {-1}}, {3, {-2}}}, 2};
    const answer a = env.solve(w.text());
    ASSERT_EQ(a.status, result_status::optimum);
    EXPECT_EQ(w.cost(a.values), 6);
}

TEST(cblin_preprocessed, formulas_the_preprocessor_cannot_take) {
    {
        maxsat_env env;
        env.set({{"ziru.preprocess_use", "true"}});
        auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        f->var_count = 2;
        f->addSoftClause(1, omsat::testing::lits({1}));
        f->updateSumWeights(1);
        auto pb = std::make_shared<omsat::PB>(zb::zb_vector<omsat::weight_t>{1, 1}, omsat::testing::lits({1, 2}), 1, false);
        f->pb_constraints.push_back(pb);
        omsat::CBLIN algorithm;
        algorithm.init();
        algorithm.loadFormula(f);
        // Skipping is no failure: setup succeeds, the preprocessing flag is cleared and the PB
        // constraint stays in the formula.
        EXPECT_TRUE(algorithm.setup_formula());
        EXPECT_FALSE(algorithm.preprocessing);
        EXPECT_TRUE(env.log().contains_part("Preprocessing skipped"));
        EXPECT_EQ(algorithm.maxsat_formula->pb_constraints.size(), 1U);
    }
    {
        maxsat_env env;
        env.set({{"ziru.preprocess_use", "true"}});
        auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        f->var_count = 1;
        // The weights add up to 2^63 - 1, so the sum still fits a signed 64-bit integer.
        for (omsat::weight_t w : {omsat::weight_t{1} << 62, (omsat::weight_t{1} << 62) - 1}) {
            f->addSoftClause(w, omsat::testing::lits({1}));
            f->updateSumWeights(w);
        }
        omsat::CBLIN algorithm;
        algorithm.init();
        algorithm.loadFormula(f);
        // Unlike the PB case, setup itself fails here instead of going on without preprocessing.
        EXPECT_FALSE(algorithm.setup_formula());
        EXPECT_TRUE(env.log().contains_part("Preprocessing refused"));
    }
}

}  // namespace
