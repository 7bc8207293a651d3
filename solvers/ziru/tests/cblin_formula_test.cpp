// The working formula of the core-boosted search: max-resolution of cores,
// hardening against the gap, and the choice of stratification levels.

#include <gtest/gtest.h>

#include "solvers/ziru/formula/cblin_formula.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

using omsat::cblin_formula;
using omsat::testing::lits;
using omsat::weight_t;

// Soft unit clauses -v (v = 1..n) with the given weights, assumptions set.
std::shared_ptr<cblin_formula> with_softs(const std::vector<weight_t>& weights) {
    // The i-th weight goes to the unit clause on variable i + 1. init_assumptions runs after the
    // loop, when the whole set of softs is in place, and the counters are updated last.
    auto f = std::make_shared<cblin_formula>();
    f->var_count = static_cast<std::int64_t>(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        f->addSoftClause(weights[i], lits({-static_cast<int>(i + 1)}));
        f->updateSumWeights(weights[i]);
    }
    f->init_assumptions();
    f->update_added_counters();
    return f;
}

TEST(cblin_formula, max_resolution_of_a_core) {
    omsat::testing::ziru_env env(std::map<std::string, std::string>{{"ziru.core_g_linear_strategy", "0"}});
    auto f = with_softs({3, 3, 5});
    // The core is the assumption literals (true = relaxed) of the three softs.
    const zb::zb_vector<glcs::Lit> core = lits({1, 2, 3});
    // The core costs 3, its smallest weight. Both softs of weight 3 drop to 0, lose their
    // assumption variable and count as removed; the third keeps 5 - 3 = 2 and stays active.
    f->relax_core(core, 3);
    EXPECT_EQ(f->soft_clauses[0].weight, 0u);
    EXPECT_EQ(f->soft_clauses[0].assumption_var, glcs::lit_Undef);
    EXPECT_EQ(f->soft_clauses[2].weight, 2u);
    EXPECT_EQ(f->removed_softs, 2u);
    // d0 = x4, d1 = x5; then each soft (-ci v -di) gets its variable r.
    const std::vector<zb::zb_vector<glcs::Lit>> expected = {
        lits({1, 2, 3}), lits({-4, 5, 2}), lits({4, -2}), lits({4, -5}), lits({5, -3}), lits({-5, 3}),
        lits({-1, -4, 6}), lits({-2, -5, 7})};
    // The order of the clauses is checked too. The core comes first, then x4 <-> (x5 or x2) and x5
    // <-> x3, then the two new softs of weight 3. With all three literals true, x4 and x5 hold, so
    // x6 and x7 are forced: 3 for the core plus 3 + 3 gives the full 9.
    ASSERT_EQ(f->hard_clauses.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(f->hard_clauses[i].clause, expected[i]) << i;
    EXPECT_EQ(f->soft_clauses.size(), 5u);
    EXPECT_EQ(f->soft_clauses[3].weight, 3u);
    EXPECT_EQ(f->soft_clauses[3].assumption_var, omsat::dimacs_to_lit(6));
    EXPECT_EQ(f->relaxed_lits, 3);
}

TEST(cblin_formula, hardening_follows_the_gap) {
    omsat::testing::ziru_env env;
    auto f = with_softs({7, 5, 5, 3});
    std::vector<zb::zb_vector<glcs::Lit>> sent;
    auto callback = [&](const zb::zb_vector<glcs::Lit>& c, omsat::solver_unit_type) { sent.push_back(c); };
    EXPECT_FALSE(f->hardenClauses(callback));  // no model yet: UB is all ones
    EXPECT_TRUE(env.logged_part("UB = weight_max"));
    f->ub = 15;
    f->lb = 10;
    // The gap is 15 - 10 = 5. Weight 7 exceeds it, so soft 1 becomes hard whatever the model says.
    // Weight 5 only equals it, so soft 2 is hardened because the model satisfies it, while soft 3
    // stays soft. Weight 3 is below the gap.
    f->harden_limit = 100;
    // Soft 2 (-2) is true in the model, soft 3 (-3) is not.
    f->model = {glcs::l_False, glcs::l_False, glcs::l_True, glcs::l_False};
    ASSERT_TRUE(f->hardenClauses(callback));
    EXPECT_EQ(sent, (std::vector<zb::zb_vector<glcs::Lit>>{lits({-1}), lits({-2})}));
    EXPECT_EQ(f->soft_clauses[2].weight, 5u);
    EXPECT_EQ(f->harden_limit, 5u);
    EXPECT_EQ(f->removed_softs, 2u);
}

TEST(cblin_formula, stratification_levels) {
    omsat::testing::ziru_env env;
    auto f = with_softs({100, 100, 100, 7, 5});
    f->sat_calls = 1;
    f->assumptions_count = 2;
    EXPECT_EQ(f->findNextWeightDiversity(100), 100u);
    f->assumptions_count = 3;
    EXPECT_EQ(f->findNextWeightDiversity(100), 7u);
    // The next level is the largest weight strictly below the argument, or 1 when there is none.
    // moreThanWeight includes its argument: 100, 100, 100 and 7 make 4.
    EXPECT_EQ(f->findNextWeight(100), 7u);
    EXPECT_EQ(f->findNextWeight(5), 1u);
    EXPECT_EQ(f->moreThanWeight(7), 4);

    struct top_case {
        weight_t largest, top;
    };
    // The starting level is the largest power of ten not above the largest weight.
    for (const top_case& c : {top_case{573, 100}, top_case{9, 1}, top_case{10, 10}}) {
        auto g = with_softs({c.largest, c.largest, c.largest});
        g->initializeDivisionFactor(true, false);
        EXPECT_EQ(g->current_weight(), c.top) << c.largest;
    }
    auto h = with_softs({1000, 900, 40});
    // Dividing by 100 gives 10, 9 and 0, still just two nonzero weights; dividing by 10 brings in
    // 40 as 4.
    h->set_current_weight(1000);
    h->assumptions_count = 2;
    h->updateDivisionFactorLinear();
    EXPECT_EQ(h->current_weight(), 10u);

    auto k = with_softs({4, 2});
    k->set_current_weight(2);
    zb::zb_vector<glcs::Lit> objective;
    // Weights are divided by the level: 4 / 2 = 2 and 2 / 2 = 1.
    zb::zb_vector<weight_t> weights;
    k->initRelaxation(objective, weights);
    EXPECT_EQ(objective, lits({1, 2}));
    EXPECT_EQ(weights, (zb::zb_vector<weight_t>{2, 1}));
    k->assumptions = lits({-3});
    // The repeated 3 is entered once, and the earlier -3 is gone afterwards.
    k->extend_assumptions({3, 3}, true);
    EXPECT_EQ(k->assumptions, lits({3}));
}

}  // namespace
