// The clauses of a constraint hold for exactly the assignments of the
// business variables that satisfy the constraint: every assignment of x[0..3]
// is checked against a direct evaluation, the auxiliary variables being
// existentially quantified by a small search.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoder/bxpr/bxpr.h"

#include "encoder/formula/tests/formula_test_util.h"

namespace zb::enc::testing {
namespace {

using assignment = std::vector<bool>;  // index = variable number

// True when some values of the unassigned variables satisfy every clause.
bool satisfiable(const clauses& cnf, std::vector<int>& value, int next, int last) {
    // Each entry of value is 1 for true, -1 for false and 0 for not yet chosen. The clauses are
    // tested before the recursion goes deeper, so a partial assignment that already breaks one
    // clause is dropped without trying the rest.
    for (const auto& clause : cnf) {
        bool open = false;
        bool sat = false;
        for (const int lit : clause) {
            const int v = value[static_cast<std::size_t>(std::abs(lit))];
            // A literal without a value keeps its clause undecided, since a later choice may still
            // make it true.
            if (v == 0) open = true;
            else if ((v > 0) == (lit > 0)) sat = true;
        }
        // All literals of the clause have values and none is true, so no deeper choice can repair
        // it. With the clause (-1, 5), value[1] = 1 and value[5] = -1 end the branch here. An
        // empty clause ends it at once.
        if (!sat && !open) return false;
    }
    // Every variable up to last has a value by now, so no clause was open above and passing the
    // loop means that each one is true.
    if (next > last) return true;
    for (const int choice : {1, -1}) {
        value[static_cast<std::size_t>(next)] = choice;
        if (satisfiable(cnf, value, next + 1, last)) {
            // The entry is cleared on success too, so the caller gets its vector back as it passed
            // it.
            value[static_cast<std::size_t>(next)] = 0;
            return true;
        }
    }
    // Without this reset the caller's second choice would meet a stale value of a deeper variable,
    // and the clause test would take it for a decided one and could prune a branch that has a
    // solution.
    value[static_cast<std::size_t>(next)] = 0;
    return false;
}

// One constraint in the encoder's language next to the same condition in C++. The two are written
// by hand, so a change to one needs the matching change to the other.
struct equivalence_case {
    // Becomes the suffix of the test name, so it has to be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    const char* expression;
    const char* foralls;
    std::function<bool(const assignment&)> holds;  // x[k] is a[k]
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class brute_force : public formula_fixture, public ::testing::WithParamInterface<equivalence_case> {
protected:
    // The base constructor has set up x[3] and y[2,2]. Starting the encoder again with x[4] alone
    // makes x[0..3] the variables 1..4, which the tests rely on when they fix values by number.
    brute_force() {
        EXPECT_TRUE(encoder.init_encoder("brute"));
        encoder.create_variables("x", zb_vector<int>{4});
    }
};

int count(const assignment& a) { return a[0] + a[1] + a[2] + a[3]; }

TEST_P(brute_force, clauses_hold_exactly_where_the_constraint_holds) {
    const equivalence_case& c = GetParam();
    encoder.add_constraint(c.expression, c.foralls);
    // A case in this table needs at least one satisfying assignment, because generate_cnf also
    // returns false for a formula that compiles to false; the random test further down handles
    // that outcome separately.
    ASSERT_TRUE(encoder.generate_cnf());
    const auto storage = encoder.get_cnf_storage();
    const clauses cnf = hard_clauses(*storage);
    // The lower limit of 4 keeps room for x[0..3] when the storage counts fewer variables. With
    // last = 4 the search that starts at 5 has nothing to choose and only checks the clauses.
    const int last = std::max(4, static_cast<int>(storage->get_variable_count()));
    // Bit k of the number is x[k]: 5 is binary 0101, so x[0] and x[2] are true and x[1] and x[3]
    // are false.
    for (unsigned bits = 0; bits < 16; ++bits) {
        assignment a(4);
        // One entry more than the highest number, since variables count from 1 and entry 0 stays
        // unused.
        std::vector<int> value(static_cast<std::size_t>(last) + 1, 0);
        for (std::size_t k = 0; k < 4; ++k) {
            a[k] = ((bits >> k) & 1U) != 0;
            value[k + 1] = a[k] ? 1 : -1;
        }
        // The search starts at 5, the first number after x[0..3], so only auxiliary variables are
        // guessed. Its cost can double with each of them, which suits small formulas only. EXPECT
        // lets one run report every assignment that disagrees.
        EXPECT_EQ(satisfiable(cnf, value, 5, last), c.holds(a)) << "assignment " << bits;
    }
}

// The upper end of range is excluded: range(0, 3) gives i = 0, 1, 2, and the constraint must hold
// for each of them, so the predicates of the foralls cases join their instances with &&. A
// predicate may use a simpler equal form: 2 * x[1] + 2 * x[3] < 3 is a[1] + a[3] <= 1, as the sum
// can only be 0, 2 or 4. In the weights case x = 1,1,1,0 gives 3 - 1 + 0 + 0 + 1 = 3 and fails the
// bound 4.
INSTANTIATE_TEST_SUITE_P(
    formula, brute_force,
    ::testing::Values(
        equivalence_case{"at_most_two", "FormulaPB(Sum(*[x[i] for i in range(0, 4)]), pb.Comparator_type.LEQ, 2)", "",
                         [](const assignment& a) { return count(a) <= 2; }},
        equivalence_case{"at_least_three", "FormulaPB(Sum(*[x[i] for i in range(0, 4)]), pb.Comparator_type.GEQ, 3)",
                         "", [](const assignment& a) { return count(a) >= 3; }},
        equivalence_case{"exactly_one", "FormulaPB(Sum(*[x[i] for i in range(0, 4)]), pb.Comparator_type.BOTH, 1)", "",
                         [](const assignment& a) { return count(a) == 1; }},
        equivalence_case{
            "conversions_of_the_modelling_layer",
            "FormulaPB(Sum(*[x(i).to_pb() for i in range(0, 4)]), pb.Comparator_type.BOTH, 1).to_bx(manager)", "",
            [](const assignment& a) { return count(a) == 1; }},
        equivalence_case{"strictly_less", "bx.and_s([Sum(*[x[i] for i in range(0, 4)]) < 2])", "",
                         [](const assignment& a) { return count(a) < 2; }},
        equivalence_case{"strictly_greater", "bx.and_s([Sum(*[x[i] for i in range(0, 4)]) > 2])", "",
                         [](const assignment& a) { return count(a) > 2; }},
        equivalence_case{"weights_negatives_and_constants",
                         "FormulaPB(3 * x[0] - x[1] + 2 * ~x[2] + x[3] + 1, pb.Comparator_type.GEQ, 4)", "",
                         [](const assignment& a) { return 3 * a[0] - a[1] + 2 * !a[2] + a[3] + 1 >= 4; }},
        equivalence_case{"pairs_over_foralls", "FormulaPB(x[i] + x[i + 1], pb.Comparator_type.LEQ, 1)",
                         "Foralls: {i: range(0, 3)}",
                         [](const assignment& a) { return a[0] + a[1] <= 1 && a[1] + a[2] <= 1 && a[2] + a[3] <= 1; }},
        equivalence_case{"xor", "bx.xor_s([x[0], x[1], x[2]])", "",
                         [](const assignment& a) { return (a[0] ^ a[1] ^ a[2]) != 0; }},
        equivalence_case{"equivalence", "bx.eq_s([x[0], ~x[3]])", "",
                         [](const assignment& a) { return a[0] == !a[3]; }},
        equivalence_case{"implication", "bx.impl_s(bx.and_s([x[0], x[1]]), x[2])", "",
                         [](const assignment& a) { return !(a[0] && a[1]) || a[2]; }},
        equivalence_case{"if_then_else", "bx.ite_s(x[0], x[1], ~x[2])", "",
                         [](const assignment& a) { return a[0] ? a[1] : !a[2]; }},
        equivalence_case{"negated_or", "~bx.or_s([x[1], x[3]])", "",
                         [](const assignment& a) { return !a[1] && !a[3]; }},
        equivalence_case{"implication_chain_over_foralls", "bx.impl_s(x[i], x[i + 1])", "Foralls: {i: range(0, 3)}",
                         [](const assignment& a) { return (!a[0] || a[1]) && (!a[1] || a[2]) && (!a[2] || a[3]); }},
        equivalence_case{"inequality_inside_a_form", "bx.or_s([x[0], Sum(*[x[i] for i in range(1, 4)]) == 2])", "",
                         [](const assignment& a) { return a[0] || a[1] + a[2] + a[3] == 2; }},
        // Inequalities under a negation or on both sides of a xor: their
        // auxiliary variables must not let the negation hold by themselves.
        equivalence_case{"negated_equality_of_equal_weights",
                         "~FormulaPB(Sum(3 * x[0], 3 * x[1]), pb.Comparator_type.BOTH, 3)", "",
                         [](const assignment& a) { return 3 * a[0] + 3 * a[1] != 3; }},
        equivalence_case{"negated_infix_equality", "~(3 * x[0] + 3 * x[1] == 3)", "",
                         [](const assignment& a) { return 3 * a[0] + 3 * a[1] != 3; }},
        equivalence_case{"negated_difference", "~(2 * x[0] - 2 * x[1] == 0)", "",
                         [](const assignment& a) { return 2 * a[0] - 2 * a[1] != 0; }},
        equivalence_case{"xor_with_an_equality", "bx.xor_s([2 * x[0] - 2 * x[1] == 0, x[0]])", "",
                         [](const assignment& a) { return (2 * a[0] - 2 * a[1] == 0) != a[0]; }},
        equivalence_case{"negated_at_most", "~FormulaPB(2 * x[0] + 3 * x[1] + x[2], pb.Comparator_type.LEQ, 3)", "",
                         [](const assignment& a) { return 2 * a[0] + 3 * a[1] + a[2] > 3; }},
        equivalence_case{"premise_of_an_implication",
                         "bx.impl_s(FormulaPB(2 * x[0] + 2 * x[1] + 2 * x[2], pb.Comparator_type.GEQ, 4), x[3])", "",
                         [](const assignment& a) { return 2 * (a[0] + a[1] + a[2]) < 4 || a[3]; }},
        equivalence_case{"equivalence_of_two_rows", "bx.eq_s([x[0] + x[1] + x[2] == 2, 2 * x[1] + 2 * x[3] < 3])", "",
                         [](const assignment& a) { return (a[0] + a[1] + a[2] == 2) == (a[1] + a[3] <= 1); }},
        equivalence_case{"condition_of_a_choice", "bx.ite_s(3 * x[0] + 3 * x[1] == 3, x[2], ~x[3])", "",
                         [](const assignment& a) { return 3 * a[0] + 3 * a[1] == 3 ? a[2] : !a[3]; }},
        equivalence_case{
            "xor_over_foralls", "bx.xor_s([2 * x[i] + 2 * x[i + 1] == 2, x[3]])", "Foralls: {i: range(0, 2)}",
            [](const assignment& a) { return (((a[0] + a[1]) == 1) != a[3]) && (((a[1] + a[2]) == 1) != a[3]); }}),
    [](const ::testing::TestParamInfo<equivalence_case>& param_info) { return param_info.param.name; });

// Random formulas over pseudo-Boolean rows (equal and unequal weights,
// negative terms, ==, <= and >=) under ~, xor, and, or, equivalence and
// implication, each checked on every assignment of x[0..3]; the auxiliary
// variables are left to the embedded solver.
struct random_formula {
    std::string text;
    // Built together with the text, step by step, so it evaluates the same formula without using
    // the encoder.
    std::function<bool(const assignment&)> holds;
};

// Draws a formula top down and returns its text and predicate as a pair. A seed repeats its
// formulas only with the same standard library, since the output of uniform_int_distribution is
// left to the implementation.
class formula_maker {
public:
    explicit formula_maker(std::uint32_t seed) : rng(seed) {}

    random_formula make(int depth) {
        // At depth 0 only the leaves 0..2 can come up, which ends the recursion. Above it a leaf
        // still has 3 chances in 10, so formulas are often shallower than the depth allows; from
        // depth 3 there are at most 8 leaves.
        const int choice = depth == 0 ? pick(0, 2) : pick(0, 9);
        if (choice <= 1) return row();
        if (choice == 2) {
            const std::size_t k = static_cast<std::size_t>(pick(0, 3));
            // k is captured by value because the predicate outlives this call.
            return {"x[" + std::to_string(k) + "]", [k](const assignment& a) { return a[k]; }};
        }
        // The operands are made in separate statements, which fixes the order of their random
        // draws; as arguments of one call their order would be unspecified.
        random_formula first = make(depth - 1);
        if (choice == 3) {
            // The predicate is copied into the lambda, since first is gone when the lambda runs.
            auto inner = first.holds;
            return {"~(" + first.text + ")", [inner](const assignment& a) { return !inner(a); }};
        }
        random_formula second = make(depth - 1);
        auto f = first.holds;
        auto g = second.holds;
        // The list form taken by xor_s, and_s, or_s and eq_s. impl_s takes premise and conclusion
        // as two arguments, so the default branch writes its own text.
        const std::string both = "[" + first.text + ", " + second.text + "]";
        switch (choice) {
            // Two numbers lead to xor, which makes it twice as frequent as each other operator.
            case 4:
            case 5: return {"bx.xor_s(" + both + ")", [f, g](const assignment& a) { return f(a) != g(a); }};
            case 6: return {"bx.and_s(" + both + ")", [f, g](const assignment& a) { return f(a) && g(a); }};
            case 7: return {"bx.or_s(" + both + ")", [f, g](const assignment& a) { return f(a) || g(a); }};
            case 8: return {"bx.eq_s(" + both + ")", [f, g](const assignment& a) { return f(a) == g(a); }};
            // Reached for 9 only, as the smaller choices have been handled above.
            default:
                return {"bx.impl_s(" + first.text + ", " + second.text + ")",
                        [f, g](const assignment& a) { return !f(a) || g(a); }};
        }
    }

private:
    // Both ends are included, and each call advances the shared generator.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Draws one weighted row. Variables are drawn independently, so a row may name one twice, even
    // as x[1] and ~x[1]; the predicate adds term by term and needs no merging.
    random_formula row() {
        const int terms = pick(2, 3);
        // Equal weights concern the magnitude only; the sign is still drawn for each term.
        const bool equal_weights = pick(0, 1) == 1;
        const int shared = pick(1, 3);
        std::string sum;
        std::vector<std::pair<std::size_t, int>> weights;  // variable, signed weight
        std::vector<bool> complemented;
        for (int t = 0; t < terms; ++t) {
            const int magnitude = equal_weights ? shared : pick(1, 3);
            const int weight = pick(0, 3) == 0 ? -magnitude : magnitude;
            const std::size_t k = static_cast<std::size_t>(pick(0, 3));
            const bool negated = pick(0, 4) == 0;
            const std::string literal = (negated ? "~x[" : "x[") + std::to_string(k) + "]";
            // The first sign is attached to its number and later ones stand between the terms:
            // weights -2 and 3 may give "-2 * x[1] + 3 * ~x[0]".
            if (t == 0)
                sum = (weight < 0 ? "-" : "") + std::to_string(magnitude) + " * " + literal;
            else
                sum += (weight < 0 ? " - " : " + ") + std::to_string(magnitude) + " * " + literal;
            // weights and complemented grow in step, so index t means the same term in both.
            weights.emplace_back(k, weight);
            complemented.push_back(negated);
        }
        const int comparator = pick(0, 2);
        // The bound can lie beyond what the sum reaches: two terms of weight 1 never get to 6.
        // Such a row is constant and can make the whole formula false, a case the test below
        // expects.
        const int bound = pick(-3, 6);
        // Written as FormulaPB, or infix with ==, < and > (the strict ones
        // one step beyond the bound).
        static const char* const names[] = {"BOTH", "LEQ", "GEQ"};
        static const char* const infix[] = {" == ", " < ", " > "};
        // Moves the bound for the strict signs: with bound 2, <= is written "< 3" and >= is
        // written "> 1", which agree with them on integers. The entries follow the order of names
        // and infix.
        static const int step[] = {0, 1, -1};
        const std::string text =
            pick(0, 1) == 0
                ? "FormulaPB(" + sum + ", pb.Comparator_type." + names[comparator] + ", " + std::to_string(bound) + ")"
                : "(" + sum + infix[comparator] + std::to_string(bound + step[comparator]) + ")";
        return {text, [weights, complemented, comparator, bound](const assignment& a) {
                    int total = 0;
                    for (std::size_t t = 0; t < weights.size(); ++t)
                        total += weights[t].second * (a[weights[t].first] != complemented[t] ? 1 : 0);
                    // The comparator numbers mean ==, <= and >= in the same order as in names.
                    return comparator == 0 ? total == bound : comparator == 1 ? total <= bound : total >= bound;
                }};
    }

    // All draws come from this one sequence, so adding, dropping or moving a pick changes the
    // later formulas of every seed.
    std::mt19937 rng;
};

// True when some values of the variables after the first four satisfy the
// clauses with x[0..3] fixed to the assignment.
bool holds_for_some_auxiliaries(const clauses& cnf, const assignment& a) {
    // A fresh context for each call keeps the variables of one check apart from those of the next.
    bxpr::Context context;
    std::vector<bxpr::bx_t> conjunction;
    auto variable = [&](int number) { return context.get_var("v" + std::to_string(number)); };
    for (const auto& clause : cnf) {
        std::vector<bxpr::bx_t> literals;
        // The name is built from the number alone, so a positive and a negative literal of one
        // variable refer to the same name.
        for (const int lit : clause) literals.push_back(lit > 0 ? variable(lit) : ~variable(-lit));
        conjunction.push_back(bxpr::or_(literals));
    }
    // Fixes x[0..3] by single literals; the solver is free only in the remaining variables.
    for (std::size_t k = 0; k < 4; ++k) {
        const bxpr::bx_t v = variable(static_cast<int>(k) + 1);
        conjunction.push_back(a[k] ? v : ~v);
    }
    return bxpr::and_(conjunction)->sat().first;
}

class random_rows : public formula_fixture, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(random_rows, compiled_formulas_agree_with_brute_force) {
    formula_maker maker(GetParam());
    // Twelve formulas for each seed; with 20 seeds that makes 240 formulas, each checked on 16
    // assignments.
    for (int round = 0; round < 12; ++round) {
        const random_formula f = maker.make(3);
        // Starts the encoder again for each formula, so that the constraint of one round does not
        // join the next and x is again 1..4.
        ASSERT_TRUE(encoder.init_encoder("random"));
        encoder.create_variables("x", zb_vector<int>{4});
        encoder.add_constraint(f.text, "");
        // A false result for another reason, such as a text that was not accepted, also lands here
        // and is reported as soon as some assignment satisfies the formula.
        if (!encoder.generate_cnf()) {
            // A formula that compiles to false leaves no clauses to check:
            // no assignment may satisfy it then.
            for (unsigned bits = 0; bits < 16; ++bits) {
                assignment a(4);
                for (std::size_t k = 0; k < 4; ++k) a[k] = ((bits >> k) & 1U) != 0;
                EXPECT_FALSE(f.holds(a)) << f.text << " compiled to nothing, assignment " << bits;
            }
            continue;
        }
        const clauses cnf = hard_clauses(*encoder.get_cnf_storage());
        for (unsigned bits = 0; bits < 16; ++bits) {
            assignment a(4);
            for (std::size_t k = 0; k < 4; ++k) a[k] = ((bits >> k) & 1U) != 0;
            // ASSERT ends the test of this seed at its first mismatch, with the formula's text in
            // the message.
            ASSERT_EQ(holds_for_some_auxiliaries(cnf, a), f.holds(a)) << f.text << ", assignment " << bits;
        }
    }
}

// The end is excluded, so the seeds are 1 to 20.
INSTANTIATE_TEST_SUITE_P(formula, random_rows, ::testing::Range<std::uint32_t>(1, 21));

}  // namespace
}  // namespace zb::enc::testing
