// The clauses of a constraint hold for exactly the assignments of the
// business variables that satisfy the constraint: every assignment of x[0..3]
// is checked against a direct evaluation, the auxiliary variables being
// existentially quantified by a small search.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "encoder/formula/tests/formula_test_util.h"

namespace zb::enc::testing {
namespace {

using assignment = std::vector<bool>;  // index = variable number

// True when some values of the unassigned variables satisfy every clause.
bool satisfiable(const clauses& cnf, std::vector<int>& value, int next, int last) {
    for (const auto& clause : cnf) {
        bool open = false;
        bool sat = false;
        for (const int lit : clause) {
            const int v = value[static_cast<std::size_t>(std::abs(lit))];
            if (v == 0) open = true;
            else if ((v > 0) == (lit > 0)) sat = true;
        }
        if (!sat && !open) return false;
    }
    if (next > last) return true;
    for (const int choice : {1, -1}) {
        value[static_cast<std::size_t>(next)] = choice;
        if (satisfiable(cnf, value, next + 1, last)) {
            value[static_cast<std::size_t>(next)] = 0;
            return true;
        }
    }
    value[static_cast<std::size_t>(next)] = 0;
    return false;
}

struct equivalence_case {
    const char* name;
    const char* expression;
    const char* foralls;
    std::function<bool(const assignment&)> holds;  // x[k] is a[k]
};

class brute_force : public formula_fixture, public ::testing::WithParamInterface<equivalence_case> {
protected:
    brute_force() {
        EXPECT_TRUE(encoder.init_encoder("brute"));
        encoder.create_variables("x", zb_vector<int>{4});
    }
};

int count(const assignment& a) { return a[0] + a[1] + a[2] + a[3]; }

TEST_P(brute_force, clauses_hold_exactly_where_the_constraint_holds) {
    const equivalence_case& c = GetParam();
    encoder.add_constraint(c.expression, c.foralls);
    ASSERT_TRUE(encoder.generate_cnf());
    const auto storage = encoder.get_cnf_storage();
    const clauses cnf = hard_clauses(*storage);
    const int last = std::max(4, static_cast<int>(storage->get_variable_count()));
    for (unsigned bits = 0; bits < 16; ++bits) {
        assignment a(4);
        std::vector<int> value(static_cast<std::size_t>(last) + 1, 0);
        for (std::size_t k = 0; k < 4; ++k) {
            a[k] = ((bits >> k) & 1U) != 0;
            value[k + 1] = a[k] ? 1 : -1;
        }
        EXPECT_EQ(satisfiable(cnf, value, 5, last), c.holds(a)) << "assignment " << bits;
    }
}

INSTANTIATE_TEST_SUITE_P(
    formula, brute_force,
    ::testing::Values(
        equivalence_case{"at_most_two", "FormulaPB(Sum(*[x[i] for i in range(0, 4)]), pb.Comparator_type.LEQ, 2)", "",
                         [](const assignment& a) { return count(a) <= 2; }},
        equivalence_case{"at_least_three", "FormulaPB(Sum(*[x[i] for i in range(0, 4)]), pb.Comparator_type.GEQ, 3)", "",
                         [](const assignment& a) { return count(a) >= 3; }},
        equivalence_case{"exactly_one", "FormulaPB(Sum(*[x[i] for i in range(0, 4)]), pb.Comparator_type.BOTH, 1)", "",
                         [](const assignment& a) { return count(a) == 1; }},
        equivalence_case{"conversions_of_the_modelling_layer",
                         "FormulaPB(Sum(*[x(i).to_pb() for i in range(0, 4)]), pb.Comparator_type.BOTH, 1).to_bx(manager)",
                         "", [](const assignment& a) { return count(a) == 1; }},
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
                         [](const assignment& a) { return a[0] || a[1] + a[2] + a[3] == 2; }}),
    [](const ::testing::TestParamInfo<equivalence_case>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace zb::enc::testing
