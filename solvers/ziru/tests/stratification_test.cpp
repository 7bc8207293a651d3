// The weight steps of the stratified searches (diversity rule and next
// weight of WBO, OLL and OLL_ITER) and OLL_ITER's hardening against the gap.

#include <gtest/gtest.h>

#include <functional>

#include "solvers/ziru/algorithms/oll.h"
#include "solvers/ziru/algorithms/oll_iter.h"
#include "solvers/ziru/algorithms/wbo.h"
#include "solvers/ziru/tests/maxsat_fixture.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

using omsat::weight_t;

std::shared_ptr<omsat::MaxSATFormula> units(const std::vector<weight_t>& weights) {
    auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
    f->var_count = static_cast<std::int64_t>(weights.size());
    int v = 1;
    for (weight_t w : weights) f->addSoftClause(w, omsat::testing::lits({v++}));
    return f;
}

struct step_case {
    const char* name;
    std::vector<weight_t> weights;
    int sat_calls;
    weight_t from;
    weight_t diversity;  // findNextWeightDiversity(from)
    weight_t next;       // findNextWeight(from)
};

const step_case c_steps[] = {
    {"one clause per weight descends to 1", {5, 1}, 1, 5, 1, 1},
    {"two of the top weight stay", {5, 5, 1}, 1, 5, 5, 1},
    {"a ratio of exactly 1.25 does not stop", {8, 7, 6, 5, 5, 1}, 1, 8, 1, 7},
    {"every clause counted stops", {4, 3}, 1, 4, 3, 3},
    {"after later models the first step goes below", {6, 6, 3, 3, 1}, 2, 6, 3, 3},
    {"nothing lower gives 1", {2, 2}, 2, 2, 1, 1},
};

// The three searches with their own weight steps, over the same soft clauses.
struct stepper {
    const char* name;
    std::function<std::pair<weight_t, weight_t>(const step_case&)> run;
};

TEST(stratification, diversity_and_next_weight_of_every_stratified_search) {
    omsat::testing::maxsat_env env;
    const stepper steppers[] = {
        {"WBO",
         [](const step_case& c) {
             omsat::WBO a;
             a.init();
             a.loadFormula(units(c.weights));
             a.sat_calls = c.sat_calls;
             return std::make_pair(a.findNextWeightDiversity(c.from), a.findNextWeight(c.from));
         }},
        {"OLL",
         [](const step_case& c) {
             omsat::OLL a;
             a.init();
             a.loadFormula(units(c.weights));
             a.sat_calls = c.sat_calls;
             return std::make_pair(a.findNextWeightDiversity(c.from, a.output_assumptions),
                                   a.findNextWeight(c.from, a.output_assumptions));
         }},
        {"OLL_ITER",
         [](const step_case& c) {
             omsat::OLL_ITER a;
             a.init();
             a.loadFormula(units(c.weights));
             a.initAssumptions();
             a.sat_calls = c.sat_calls;
             return std::make_pair(a.findNextWeightDiversity(c.from), a.findNextWeight(c.from));
         }},
    };
    for (const stepper& s : steppers) {
        for (const step_case& c : c_steps) {
            const auto [diversity, next] = s.run(c);
            EXPECT_EQ(diversity, c.diversity) << s.name << ": " << c.name;
            EXPECT_EQ(next, c.next) << s.name << ": " << c.name;
        }
    }
}

// WBO's weight-diversity strata: where the rule finds no stratum short of
// every soft clause, WBO steps one weight down instead (with all soft
// clauses at once its core splits multiply).
TEST(stratification, wbo_steps_one_weight_down_where_the_diversity_rule_takes_every_clause) {
    omsat::testing::maxsat_env env;
    const struct {
        const char* name;
        std::vector<weight_t> weights;
        weight_t threshold;  // max_soft_weight after updateCurrentWeight(2)
    } cases[] = {
        {"distinct weights", {8, 7, 6, 5, 5, 1}, 7},
        {"a stratum of the rule stays", {5, 5, 1}, 5},
        {"the next weight takes every clause", {4, 3}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        omsat::WBO a;
        a.init();
        a.loadFormula(units(c.weights));
        a.sat_calls = 1;
        a.maxsat_formula->max_soft_weight = c.weights.front();
        a.updateCurrentWeight(2);
        EXPECT_EQ(a.maxsat_formula->max_soft_weight, c.threshold);
    }
}

// Gap 5: weight 6 is hardened, weight 5 only when its soft clause holds in
// the saved model, weight 4 stays and sets the next limit.
TEST(stratification, oll_iter_hardens_items_heavier_than_the_gap) {
    omsat::testing::maxsat_env env;
    omsat::OLL_ITER a;
    a.init();
    a.loadFormula(units({6, 5, 5, 4}));
    a.initAssumptions();
    a.glcs_unit = a.new_glcs_solver();
    omsat::MaxSAT::new_sat_variables(a.glcs_unit, 4);
    a.ub_cost = 12;
    a.lb_cost = 7;
    a.harden_limit = 6;
    a.maxsat_formula->model = {glcs::l_False, glcs::l_True, glcs::l_False, glcs::l_False};
    omsat::OLL_ITER::encoder_list encoders;
    EXPECT_TRUE(a.hardenClauses(encoders));
    const auto& softs = a.maxsat_formula->soft_clauses;
    EXPECT_EQ(softs[0].weight, 0u);
    EXPECT_EQ(softs[1].weight, 0u);  // x2 holds in the model
    EXPECT_EQ(softs[2].weight, 5u);  // x3 does not
    EXPECT_EQ(softs[3].weight, 4u);
    EXPECT_EQ(a.harden_limit, 5u);
    EXPECT_EQ(a.consumed_count, 2);
    EXPECT_EQ(softs[0].assumption_var, glcs::lit_Undef);
    // The hardened clauses are units of the solver now.
    EXPECT_EQ(a.glcs_unit->get_value_v(omsat::dimacs_to_lit(1)), glcs::l_True);
    EXPECT_EQ(a.glcs_unit->get_value_v(omsat::dimacs_to_lit(2)), glcs::l_True);
}

}  // namespace
