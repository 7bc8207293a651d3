// CBLIN end to end below the component: tiny instances for every strategy
// on both SAT units with both readers, the mends of the search, and a
// seeded differential against brute force.

#include <gtest/gtest.h>

#include <random>

#include "solvers/ziru/tests/maxsat_fixture.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

using omsat::testing::answer;
using omsat::testing::maxsat_env;
using omsat::testing::wcnf_text;
using zb::result_status;

TEST(cblin, tiny_instances_on_every_strategy_unit_and_reader) {
    for (const char* strategy : {"0", "1", "2"}) {
        for (const char* cdst : {"false", "true"}) {
            for (bool own : {true, false}) {
                for (const omsat::testing::tiny_case& c : omsat::testing::tiny_cases()) {
                    // The environment is built in the innermost loop, so each run has its own, and
                    // the options are set before solve is called.
                    maxsat_env env;
                    env.set({{"ziru.core_g_linear_strategy", strategy}, {"ziru.use_c_solver", cdst}});
                    const answer a = env.solve(c.instance.text(), own);
                    const std::string what = std::string(c.name) + " strategy " + strategy + " cdst " + cdst +
                                             (own ? " own" : " shared");
                    // A wrong status ends the test here, so the cost below is computed only when
                    // an optimum was both expected and reported.
                    ASSERT_EQ(a.status, c.status) << what;
                    if (c.status == result_status::optimum) {
                        // The cost is recomputed from the returned values, so a correct status
                        // with a wrong witness still fails.
                        EXPECT_EQ(c.instance.cost(a.values), c.cost) << what;
                    }
                }
            }
        }
    }
}

// Random instances of up to 12 variables with tied weights: every optimum
// reported is the brute-force optimum, recomputed from the witness.
TEST(cblin, differential_against_brute_force) {
    // The fixed seed makes the generator give the same number sequence in each run, so a failing
    // round can be repeated. The failure message also carries the whole instance.
    std::mt19937 rng(27);
    for (int round = 0; round < 300; ++round) {
        const wcnf_text w = omsat::testing::random_wcnf(rng, 12, true);
        const std::int64_t best = w.brute_force();
        maxsat_env env;
        // The strategy follows round mod 3, the unit round mod 2 and the reader round mod 4.
        // Together they repeat after 12 rounds and meet in all 12 combinations, so 300 rounds try
        // each one 25 times.
        const char* strategy = round % 3 == 0 ? "0" : (round % 3 == 1 ? "1" : "2");
        env.set({{"ziru.core_g_linear_strategy", strategy}, {"ziru.use_c_solver", round % 2 == 0 ? "true" : "false"}});
        const answer a = env.solve(w.text(), round % 4 < 2);
        // A negative brute-force result stands for an instance whose hard clauses cannot be met,
        // since a real cost is at least 0.
        if (best < 0) {
            ASSERT_EQ(a.status, result_status::unsat) << "round " << round << "\n" << w.text();
        } else {
            ASSERT_EQ(a.status, result_status::optimum) << "round " << round << "\n" << w.text();
            // Costs are compared, not assignments, because tied weights can give several different
            // optimal witnesses.
            ASSERT_EQ(w.cost(a.values), best) << "round " << round << "\n" << w.text();
        }
    }
}

}  // namespace

namespace {

using omsat::MaxSATFormula;

std::shared_ptr<MaxSATFormula> formula_of(const std::vector<std::pair<omsat::weight_t, int>>& units, int type) {
    auto f = MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
    // The variable count is fixed at 3, so the literals passed in must lie within -3..3. The next
    // free variable is then 4, which the standardization test relies on.
    f->var_count = 3;
    for (const auto& [w, d] : units) {
        f->addSoftClause(w, {omsat::dimacs_to_lit(d)});
        f->updateSumWeights(w);
    }
    f->problem_type = type;
    return f;
}

TEST(maxsat_base, standardization_merges_weighted_units_and_keeps_unweighted_ones_apart) {
    omsat::testing::maxsat_env env;
    omsat::MaxSAT weighted;
    weighted.init();
    // Softs 1 (weight 3) and -1 (weight 5) contradict each other, so 3 is lost in any assignment.
    // That amount moves into the lower bound and the offset, and -1 keeps 5 - 3 = 2. The two softs
    // on 2 add up to 6.
    auto w = formula_of({{3, 1}, {5, -1}, {2, 2}, {4, 2}}, 1);
    w->addSoftClause(2, {omsat::dimacs_to_lit(2), omsat::dimacs_to_lit(3)});
    weighted.loadFormula(w);
    ASSERT_TRUE(weighted.setup_formula());
    const auto& softs = weighted.maxsat_formula->soft_clauses;
    ASSERT_EQ(softs.size(), 3u);  // the relaxed clause, then -1 (5 - 3) and 2 (2 + 4)
    EXPECT_EQ(softs[0].weight, 2u);
    EXPECT_EQ(softs[1].clause, omsat::testing::lits({-1}));
    EXPECT_EQ(softs[1].weight, 2u);
    EXPECT_EQ(softs[2].weight, 6u);
    EXPECT_EQ(weighted.lb_cost, 3u);
    EXPECT_EQ(weighted.objective_offset, 3u);
    // The soft clause (2 or 3) is not a unit, so it gets the fresh variable 4 and becomes the hard
    // clause (2 or 3 or 4). Its weight of 2 now hangs on that variable.
    EXPECT_EQ(weighted.maxsat_formula->hard_clauses.back().clause, omsat::testing::lits({2, 3, 4}));

    omsat::MaxSAT unweighted;
    unweighted.init();
    // With problem type 0 the two softs on 1 are not merged: one soft of weight 2 would break the
    // rule that each weight is 1.
    unweighted.loadFormula(formula_of({{1, 1}, {1, 1}, {1, 2}}, 0));
    ASSERT_TRUE(unweighted.setup_formula());
    ASSERT_EQ(unweighted.maxsat_formula->soft_clauses.size(), 3u);
    for (const auto& s : unweighted.maxsat_formula->soft_clauses) EXPECT_EQ(s.weight, 1u);
}

TEST(maxsat_base, levels_costs_and_refusals) {
    omsat::testing::maxsat_env env;
    struct bmo_case {
        std::vector<std::pair<omsat::weight_t, int>> units;
        bool bmo;
    };
    // Each distinct weight must be at least the sum of all smaller ones, and equality is enough.
    // In the first case 2 >= 1 + 1 and 4 >= 2 + 1 + 1; in the last 8 >= 2 + 2 + 2 + 1 + 1. The
    // middle case fails because 3 < 2 + 2.
    for (const bmo_case& c : {bmo_case{{{4, 1}, {2, 2}, {1, 3}, {1, 1}}, true}, bmo_case{{{3, 1}, {2, 2}, {2, 3}}, false},
                              bmo_case{{{8, 1}, {2, 1}, {2, 2}, {2, 3}, {1, 1}, {1, 2}}, true}}) {
        omsat::MaxSAT m;
        m.init();
        m.loadFormula(formula_of(c.units, 1));
        EXPECT_EQ(m.isBMO(false), c.bmo);
    }
    omsat::MaxSAT m;
    m.init();
    m.loadFormula(formula_of({{5, 1}, {2, -2}}, 1));
    const zb::zb_vector<glcs::lbool> model = {glcs::l_False, glcs::l_True, glcs::l_True};
    // The model sets variable 1 false and variable 2 true, which falsifies both softs: 5 + 2 = 7.
    // Restricted to weight 2, only the second one counts.
    EXPECT_EQ(m.computeCostModel(model), 7u);
    EXPECT_EQ(m.computeCostModel(model, 2), 2u);
    EXPECT_EQ(m.search(), zb::result_status::error);
    // No SAT unit has been created yet, so the call reports an error instead of an answer.
    EXPECT_EQ(m.search_sat_solver(omsat::solver_unit_type::cdst, {}), zb::result_status::error);
    m.create_new_sat_solver(omsat::solver_unit_type::cdst);
    m.add_new_solver_clause(omsat::testing::lits({1, -5}), omsat::solver_unit_type::cdst);
    // The assumptions -1 and 5 falsify the only clause, (1 or -5). The core is asked for right
    // after this unsat answer and with the same assumptions.
    EXPECT_EQ(m.search_sat_solver(omsat::solver_unit_type::cdst, omsat::testing::lits({-1, 5})),
              zb::result_status::unsat);
    zb::zb_vector<glcs::Lit> core;
    EXPECT_TRUE(m.get_core_list(omsat::solver_unit_type::cdst, omsat::testing::lits({-1, 5}), core));
}

// A run whose hard part alone outlasts the time limit ends with 102 and no
// witness: never an optimum, never a model it does not have.
TEST(cblin, a_timed_out_hard_check_answers_timeout_without_a_model) {
    const wcnf_text w = omsat::testing::pigeonhole_wcnf(9);
    for (const char* cdst : {"true", "false"}) {
        maxsat_env env;
        env.set({{"ziru.global_time_limit", "1"}, {"ziru.use_c_solver", cdst}});
        const answer a = env.solve(w.text());
        // A unit that finishes the refutation within the second may rightly answer unsat, so both
        // results are accepted. An optimum is not, as the hard clauses have no model.
        EXPECT_TRUE(a.status == result_status::timeout || a.status == result_status::unsat) << cdst;
        EXPECT_TRUE(a.values.empty());
    }
}

}  // namespace

namespace {

TEST(maxsat_base, falsified_soft_clauses_go_to_their_file) {
    omsat::testing::maxsat_env env;
    const std::string out = env.file("unsat.cnf", "");
    env.set({{"ziru.print_soft", "true"}, {"ziru.print_unsat_soft_file", out}});
    // Variables 1 and 3 exclude each other, so the optimum keeps the soft of weight 5 and gives up
    // the one of weight 4. Only that clause reaches the file, and the top in the header is 4 + 1 =
    // 5.
    wcnf_text w{{{-1, -3}}, {{5, {1}}, {2, {2}}, {4, {3}}}, 3};
    ASSERT_EQ(env.solve(w.text()).status, result_status::optimum);
    // Weighted lines under the weighted header, its top above their sum.
    EXPECT_EQ(zb::testing::read_bytes(out), "p wcnf 3 1 5\n4 3  0\n");
    std::string text;
    omsat::MaxSAT m;
    m.init();
    m.loadFormula(omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain));
    // The line holds the weight, the literals and a closing 0, with two spaces before the 0 just
    // as in the file above.
    m.printSoftClause(omsat::Soft(omsat::testing::lits({1, -3}), 5, glcs::lit_Undef, {}), text);
    EXPECT_EQ(text, "5 1 -3  0\n");
    // The PB encodings are numbered 0 to 2, so 3 is the first invalid kind.
    m.print_PB_configuration(3);
    EXPECT_TRUE(env.log().contains("Error: Invalid PB encoding."));
}

}  // namespace
