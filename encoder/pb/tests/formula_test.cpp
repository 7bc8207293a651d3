// Formula trees: simplifying builders, numbering, cache, clausification.

#include <gtest/gtest.h>

#include "encoder/pb/clause_database.h"
#include "encoder/pb/formula.h"

namespace {

using F = FormulaClass::Ptr;

// Checks formula trees from building to clauses: the builders fold trivial cases, a process-wide
// cache may share equal nodes, and a database turns an asserted tree into clauses. Clause lists
// are pinned exactly, because the order of translation decides which number each helper variable
// gets. Very long chains are built, translated, printed and released as well.
F var(int lit) { return FormulaClass::newVar(lit); }

TEST(formula, builders_simplify) {
    F x = var(1), y = var(2), c = var(3), t = var(4), e = var(5);
    EXPECT_EQ(AND(x, _true_)->data, x->data);
    EXPECT_EQ(AND(x, ~x), _false_);
    EXPECT_EQ(AND(x, x)->data, x->data);
    EXPECT_EQ(OR(x, _true_)->data, _true_->data);
    EXPECT_EQ(XOR(x, x), _false_);
    EXPECT_EQ(XOR(x, ~x), _true_);
    EXPECT_EQ(XOR(_true_, _true_), _false_);
    EXPECT_EQ(ITE(c, t, t)->data, t->data);
    EXPECT_EQ(ITE(_false_, t, e)->data, e->data);
    EXPECT_EQ(ITE(c, ~e, e)->flags, FormulaClass::kind_equiv);
    // The sum bit is the exclusive or of three inputs, so two equal ones cancel and two opposite
    // ones flip the third.
    EXPECT_EQ(FAs(x, x, y)->data, y->data);
    EXPECT_EQ(FAs(~x, x, y)->data, (~y)->data);
    EXPECT_EQ(FAc(x, ~x, y)->data, y->data);
    // A carry needs two true inputs; with one fixed to false it is a plain conjunction of the
    // others.
    F carry = FAc(_false_, x, y);
    EXPECT_EQ(carry->flags, FormulaClass::kind_and);
    EXPECT_EQ(~_undef_, _undef_);
    F neg = ~AND(x, y);
    // The lowest bit of data carries the sign, so a node without negation is even and var(-3)
    // below is odd.
    EXPECT_EQ(noNeg(neg)->data % 2, 0);
    EXPECT_EQ(var(-3)->data, 15);
}

TEST(formula, cache_shares_equal_nodes_only_when_switched_on) {
    auto on = std::make_shared<PBConfigClass>();
    on->use_formula_cache = true;
    F a = var(1), b = var(2);
    {
        VectorClauseDatabase db(on);  // sets the process-wide slot
        EXPECT_EQ(AND(a, b), AND(a, b));
    }
    // Building a database with default settings switches the slot off again, so equal conjunctions
    // become separate nodes.
    VectorClauseDatabase off(std::make_shared<PBConfigClass>());
    EXPECT_NE(AND(a, b)->data, AND(a, b)->data);
}

TEST(formula, text_forms) {
    F x = var(1), y = var(-2);
    F a = AND(x, y);
    EXPECT_EQ(printFormula(a), "( -2 & 1 )");  // larger number first
    EXPECT_EQ(printFormula(_true_), "True");
    EXPECT_EQ(printFormula(_undef_), "_undef_");
    EXPECT_EQ(printFormula(Pure_ITE(x, y, x)), "( if 1 then -2 else 1 )");
    EXPECT_EQ(printFormula(FormulaClass::newMonotonic_ITE(x, a, _false_)), "( if (Mono) 1 then ( -2 & 1 ) else False )");
    // Exclusive or is kept as an equivalence with one side negated: 1 differs from 3 exactly when
    // 1 equals -3.
    EXPECT_EQ(printFormula(XOR(x, var(3))), "( 1 = -3 )");
    EXPECT_EQ(printFormula(FormulaClass::newFAs(x, y, x)), "CANNOT PRINT NODE");
}

struct ClausifyCase {
    char const* name;
    F formula;
    std::vector<std::vector<int>> clauses;
    int variablesTaken;
};

TEST(formula, clausification_of_small_formulas) {
    F x = var(1), y = var(2);
    ClausifyCase const cases[] = {
        {"false", _false_, {{10}, {-10}}, 1},
        {"true", _true_, {{10}, {10}}, 1},
        {"literal", var(-5), {{-5}}, 0},
        {"or", OR(x, y), {{10, 2, 1}, {-10}}, 1},
        {"undef_logs_and_leaves_the_variable_free", _undef_, {{10}}, 1},
    };
    for (auto const& c : cases) {
        VectorClauseDatabase db;
        AuxVarManager aux(10);
        db.addFormula(c.formula, aux);
        std::vector<std::vector<int>> got = db.getClauses();
        if (std::string(c.name) == "or") {
            // The order inside the conjunction depends on node numbers.
            ASSERT_EQ(got.size(), 2u);
            // Sorting starts at the second literal because the first is the helper variable, whose
            // place is fixed.
            std::sort(got[0].begin() + 1, got[0].end(), std::greater<int>());
        }
        EXPECT_EQ(got, c.clauses) << c.name;
        // The counter starts at 10, so 9 means that no variable was taken.
        EXPECT_EQ(aux.getBiggestReturnedAuxVar() - 9, c.variablesTaken) << c.name;
    }
}

TEST(formula, clausification_order_follows_the_recursive_translation) {
    F x1 = var(1), x2 = var(2), x3 = var(3);
    VectorClauseDatabase db;
    AuxVarManager aux(4);
    db.addConditional(9);
    db.addFormula(AND(x1, OR(x2, x3)), aux);
    // Variable 4 is the whole conjunction and 5 the negated disjunction: 5 holds if 2 and 3 are
    // both false, and 4 excludes 5. The condition 9 ends each clause negated.
    EXPECT_EQ(db.getClauses(), (std::vector<std::vector<int>>{{5, 3, 2, -9}, {-4, -5, -9}, {-4, 1, -9}, {4, -9}}));
    std::string s;
    db.ClauseDatabase::to_string(s);
    EXPECT_EQ(s, "4 0");
}

TEST(formula, shared_subformula_is_translated_once_per_assertion) {
    F x = var(1), y = var(2), z = var(3);
    F shared = AND(x, y);
    F f = AND(OR(shared, z), OR(shared, ~z));
    VectorClauseDatabase db;
    AuxVarManager aux(10);
    db.addFormula(f, aux);
    // f, the two disjunctions and ~shared (once): four variables.
    EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 13);
    // Sharing lasts for one assertion only, so the same tree takes four new variables, 14 to 17.
    db.addFormula(f, aux);
    EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 17);
}

TEST(formula, long_chains_do_not_deepen_the_stack) {
    F acc = _false_;
    for (int i = 1; i <= 200000; ++i) acc = OR(acc, AND(var(i), var(i + 1)));
    VectorClauseDatabase db;
    // The chain uses literals up to 200001, so helper variables must start above that.
    AuxVarManager aux(300000);
    db.addFormula(acc, aux);
    EXPECT_GT(db.getClauses().size(), 200000u);
    EXPECT_GT(printFormula(acc).size(), 200000u);
    acc.reset();  // releasing the chain must not recurse per node either
}

}  // namespace
