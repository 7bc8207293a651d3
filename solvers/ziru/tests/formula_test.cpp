// The MaxSAT formula: constraint storage by kind, the objective turned into
// soft clauses, copies, assumptions and core costs, names and texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "solvers/ziru/formula/cblin_formula.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

using omsat::MaxSATFormula;
using omsat::testing::lits;

// Checks how a formula stores what is put into it and what it derives from that. Each test starts
// from a fresh plain formula, feeds it constraints, soft clauses or names, then reads the public
// fields directly. Literals are written as signed DIMACS numbers through lits(), while variables
// inside the formula count from 0, so internal variable 0 is written 1.
std::shared_ptr<MaxSATFormula> plain() { return MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain); }

TEST(maxsat_formula, pb_constraints_are_stored_by_kind_in_at_most_form) {
    auto f = plain();
    omsat::PB amo({1, 1}, lits({1, 2}), 1, true);  // x1 + x2 <= 1: the clause -1 v -2
    f->addPBConstraint(amo);
    // Flipping to at-most form negates the literals and takes the bound from the coefficient sum:
    // 2 + 3 - 2 = 3, so 2 ~x1 + 3 ~x2 <= 3. The coefficients differ, so it stays a PB record.
    omsat::PB pb({2, 3}, lits({1, 2}), 2, false);  // 2 x1 + 3 x2 >= 2
    f->addPBConstraint(pb);
    omsat::PB empty({}, {}, 1, false);  // nothing >= 1: the empty clause
    f->addPBConstraint(empty);
    // With equal coefficients of 1 the same flip gives a cardinality record: at least 2 of 3 true
    // means at most 3 - 2 = 1 of the negations true.
    omsat::PB card({1, 1, 1}, lits({1, 2, 3}), 2, false);  // at least 2 of 3
    f->addPBConstraint(card);

    ASSERT_EQ(f->hard_clauses.size(), 2u);
    EXPECT_EQ(f->hard_clauses[0].clause, lits({-1, -2}));
    EXPECT_TRUE(f->hard_clauses[1].clause.empty());
    ASSERT_EQ(f->pb_constraints.size(), 1u);
    EXPECT_EQ(f->pb_constraints[0]->lits, lits({-1, -2}));
    EXPECT_EQ(f->pb_constraints[0]->rhs, 3);
    EXPECT_TRUE(f->pb_constraints[0]->sign);
    ASSERT_EQ(f->cardinality_constraints.size(), 1u);
    EXPECT_EQ(f->cardinality_constraints[0]->lits, lits({-1, -2, -3}));
    EXPECT_EQ(f->cardinality_constraints[0]->rhs, 1);

    // The flag reads the other way round from PB's: true here means "at least 2 of 5" and triggers
    // the flip to at most 5 - 2 = 3 negated literals, whereas true in PB marks a "<=" row.
    omsat::Card c(lits({1, 2, 3, 4, 5}), 2, true);
    EXPECT_EQ(c.lits, lits({-1, -2, -3, -4, -5}));
    EXPECT_EQ(c.rhs, 3);
    EXPECT_EQ(c.print(), "Card: ~1 ~2 ~3 ~4 ~5  <= 3 ");
}

TEST(maxsat_formula, objective_becomes_unit_soft_clauses) {
    struct row {
        std::vector<omsat::weight_t> coeffs;
        omsat::weight_t max, sum;
        int type;
    };
    for (const row& r : {row{{5, 1}, 5, 6, 1}, row{{1, 1}, 1, 2, 0}, row{{1, 7, 3}, 7, 11, 1}}) {
        auto f = plain();
        // Without an objective there is nothing to convert, and the call reports that by returning
        // false.
        EXPECT_FALSE(f->convertPBtoMaxSAT());
        zb::zb_vector<glcs::Lit> l;
        for (std::size_t i = 0; i < r.coeffs.size(); ++i) l.push_back(glcs::mkLit(static_cast<int>(i)));
        // The constant 4 stays out of the weights: coefficients 5 and 1 must still sum to 6. Each
        // objective literal becomes the unit soft clause of its negation, so making the literal
        // true costs its coefficient. Type 0 is expected when the coefficients are all 1, type 1
        // otherwise.
        f->objective = std::make_shared<omsat::PBObjFunction>(l, zb::zb_vector<omsat::weight_t>(r.coeffs), 4);
        ASSERT_TRUE(f->convertPBtoMaxSAT());
        ASSERT_EQ(f->soft_clauses.size(), r.coeffs.size());
        EXPECT_EQ(f->soft_clauses[0].clause, lits({-1}));
        EXPECT_EQ(f->max_soft_weight, r.max);
        EXPECT_EQ(f->sum_soft_weight, r.sum);
        EXPECT_EQ(f->problem_type, r.type);
    }
}

TEST(maxsat_formula, assumptions_cores_and_copies) {
    auto f = plain();
    f->var_count = 3;
    f->addSoftClause(5, lits({1, 2}));
    f->addSoftClause(2, lits({-3}));
    f->updateSumWeights(5);
    f->updateSumWeights(2);
    f->setMaximumWeight(5);
    f->addHardClause(lits({1, 3}));
    // The assumption literal expected for each soft clause is the negation of its first literal:
    // -1 for (1 v 2), 3 for (-3).
    f->init_assumptions();
    EXPECT_EQ(f->soft_clauses[0].assumption_var, omsat::dimacs_to_lit(-1));
    EXPECT_EQ(f->soft_clauses[1].assumption_var, omsat::dimacs_to_lit(3));
    // A core costs the smallest weight among its soft clauses, min(5, 2) = 2; an empty core has no
    // weight to lower the starting maximum.
    EXPECT_EQ(f->computeCostCore(lits({-1, 3})), 2u);
    EXPECT_EQ(f->computeCostCore({}), omsat::c_weight_max);
    // Under type 0 a core costs 1 whatever weights are stored, here 5.
    f->problem_type = 0;
    EXPECT_EQ(f->computeCostCore(lits({-1})), 1u);

    zb::zb_vector<glcs::Lit> clause = lits({2});
    // The clause is relaxed by the new variable: hard (2 v 4) forces 4 true when 2 is false, which
    // breaks the soft unit -4 and costs 4. The caller's vector is overwritten with that unit. The
    // map leads from the assumption literal back to soft index 2.
    f->addSoftClauseAndAssumptionVar(4, clause);  // new variable 4
    EXPECT_EQ(clause, lits({-4}));
    EXPECT_EQ(f->hard_clauses.back().clause, lits({2, 4}));
    EXPECT_EQ(f->soft_clauses.back().assumption_var, omsat::dimacs_to_lit(4));
    EXPECT_EQ(f->assumption_to_soft.at(glcs::toInt(omsat::dimacs_to_lit(4))), 2u);
    EXPECT_EQ(f->var_count, 4);

    auto copy = f->copySoftsFromFormula();
    EXPECT_EQ(copy->soft_clauses.size(), 3u);
    EXPECT_TRUE(copy->hard_clauses.empty());
    EXPECT_EQ(copy->soft_clauses[2].assumption_var, glcs::lit_Undef);
    // 7 is the 5 + 2 passed to updateSumWeights; the weight 4 of the third clause is not in it.
    EXPECT_EQ(copy->sum_soft_weight, 7u);
    EXPECT_EQ(copy->var_count, 4);

    auto cb = MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::cblin);
    ASSERT_NE(dynamic_cast<omsat::cblin_formula*>(cb.get()), nullptr);
    cb->model.push_back(glcs::l_True);
    // The argument is the destination: it receives the two hard clauses and loses its old model,
    // but keeps its own formula type.
    f->copyMaxSATFormula(cb);
    EXPECT_EQ(cb->hard_clauses.size(), 2u);
    EXPECT_TRUE(cb->model.empty());
    EXPECT_EQ(cb->formula_type, omsat::maxsat_formula_type::cblin);
}

// x<N> names map to their numbers whatever order they first appear in;
// any other name, a shared number or a huge gap keeps the internal order.
TEST(maxsat_formula, file_numbering_follows_the_names) {
    // The count says how many variables, in order of creation, take part; order[n - 1] is the
    // internal index of x<n>, -1 marks a number no name uses, and an empty order means the
    // internal one is kept.
    struct row {
        std::vector<std::string> names;
        std::int64_t count;
        std::vector<std::int32_t> order;
    };
    // For x3, x1 the indices are 0 and 1, so the slots for x1, x2, x3 hold 1, -1, 0. The names x1
    // and x01 collide on number 1, and x0 has no slot because numbers start at 1.
    const std::vector<row> rows = {
        {{"x3", "x2", "x1"}, 3, {2, 1, 0}},
        {{"x3", "x1"}, 2, {1, -1, 0}},
        {{"x2", "x1", "x9"}, 2, {1, 0}},  // x9 lies beyond the counted names
        {{"x1", "y"}, 2, {}},
        {{"x1", "x01"}, 2, {}},
        {{"x0"}, 1, {}},
        {{"x9999999"}, 1, {}},
    };
    for (const row& r : rows) {
        auto f = plain();
        for (const std::string& name : r.names) f->newVarName(name);
        EXPECT_EQ(f->file_numbering(r.count), r.order) << r.names.front() << " ... " << r.names.back();
    }
}

TEST(maxsat_formula, names_and_texts) {
    // Must exist before the factory call at the end, whose message it is asked for.
    zb::testing::log_capture log;
    auto f = plain();
    EXPECT_EQ(f->newVarName("x"), 0);
    EXPECT_EQ(f->newVarName("y"), 1);
    // Registering a known name again returns its index and leaves var_count alone, while varID
    // only looks up and answers -1 for an unknown name.
    EXPECT_EQ(f->newVarName("x"), 0);
    EXPECT_EQ(f->var_count, 2);
    EXPECT_EQ(f->varID("z"), -1);
    // These two special values are printed as words instead of numbers.
    f->sum_soft_weight = omsat::c_weight_max;
    f->max_soft_weight = omsat::c_hard_weight_text;
    EXPECT_STREQ(f->info_to_string(),
                 "vars=2; soft_cls=0, hard_cls=0; prefatoty=0; weights_sum=weight_max; max_weight=hard_weight");
    omsat::PB pb({2, 3}, lits({1, -2}), 2, false);
    EXPECT_EQ(pb.print(), "PB: 2 1 3 ~2  >= 2");
    // A type value outside the known ones yields a null pointer and a logged message.
    EXPECT_FALSE(MaxSATFormula::create_new_formula(static_cast<omsat::maxsat_formula_type>(7)));
    EXPECT_TRUE(log.contains("Unable to create Max-SAT formula with type = 7"));
}

}  // namespace
