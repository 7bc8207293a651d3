// Constraint texts with their exact clauses, the refused texts with their
// messages, and the encoder's bookkeeping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/formula/tests/formula_test_util.h"
#include "model/var_mapping.h"

namespace zb::enc::testing {
namespace {

struct clause_case {
    const char* name;
    const char* expression;
    const char* foralls;
    // An empty list expects no clause at all, which means the constraint always holds. A list with
    // one empty list in it expects a single empty clause, which nothing can satisfy.
    clauses expected;
};

class exact_clauses : public formula_fixture, public ::testing::WithParamInterface<clause_case> {};

// Worked values for the cases below: y[1, 0] is 4 + 2 + 0 = 6. With j from range(i, 2), i = 0
// gives the variables 4 and 5, i = 1 gives 7, and from i = 2 on the inner range is empty. An outer
// range up to 9 therefore never reaches an index outside y.
TEST_P(exact_clauses, the_text_encodes_to_these_clauses) {
    const clause_case& c = GetParam();
    encoder.add_constraint(c.expression, c.foralls);
    // On failure the first logged problem is printed, as the return value alone does not tell why
    // a text was refused.
    ASSERT_TRUE(encoder.generate_cnf()) << (env.log().problems().empty() ? "" : env.log().problems().front());
    EXPECT_EQ(hard_clauses(*encoder.get_cnf_storage()), c.expected);
}

// x[0..2] are the variables 1..3, y[i, j] is 4 + 2i + j.
INSTANTIATE_TEST_SUITE_P(
    formula, exact_clauses,
    ::testing::Values(
        clause_case{"element", "x[1]", "", {{2}}},
        clause_case{"element_over_foralls", "x[i]", "Foralls: {i: range(0, 3)}", {{1}, {2}, {3}}},
        clause_case{"call_form_of_a_block_is_the_same_element", "x(i)", "Foralls: {i: range(3)}", {{1}, {2}, {3}}},
        clause_case{"negated_element", "~x[i]", "Foralls: {i: range(1, 3)}", {{-2}, {-3}}},
        clause_case{"listed_values", "x[k]", "Foralls: {k: [0, 2]}", {{1}, {3}}},
        clause_case{"index_arithmetic", "x[2 - i]", "Foralls: {i: range(0, 3)}", {{3}, {2}, {1}}},
        clause_case{"negative_literal_index", "x[-1 + i]", "Foralls: {i: range(1, 2)}", {{1}}},
        clause_case{"or_over_a_generator", "bx.or_s([x[i] for i in range(0, 3)])", "", {{1, 2, 3}}},
        clause_case{"generator_inside_foralls",
                    "bx.or_s([y[i, j] for j in range(0, 2)])",
                    "Foralls: {i: range(0, 2)}",
                    {{4, 5}, {6, 7}}},
        clause_case{"and_of_a_list", "bx.and_s([x[0], ~x[2]])", "", {{1}, {-3}}},
        clause_case{
            "clause_with_shifted_index", "bx.or_s([~x[i], x[i + 1]])", "Foralls: {i: range(0, 2)}", {{-1, 2}, {-2, 3}}},
        clause_case{"dependent_ranges", "y[i, j]", "Foralls: {i: range(0, 2), j: range(i, 2)}", {{4}, {5}, {7}}},
        clause_case{"long_outer_range_emptied_by_a_dependent_one",
                    "y[i, j]",
                    "Foralls: {i: range(0, 9), j: range(i, 2)}",
                    {{4}, {5}, {7}}},
        clause_case{"and_over_nothing_is_true", "bx.and_s([])", "", {}},
        clause_case{"or_over_nothing_is_an_empty_clause", "bx.or_s([])", "", {{}}},
        clause_case{"zero_is_an_empty_clause", "bx.zero()", "", {{}}},
        clause_case{"empty_forall_range_holds_vacuously", "bx.zero()", "Foralls: {i: range(3, 3)}", {}},
        clause_case{"sum_as_a_hard_constraint", "Sum(*[x[i] for i in range(0, 2)])", "", {{1}, {2}}}),
    [](const ::testing::TestParamInfo<clause_case>& param_info) { return param_info.param.name; });

struct refusal_case {
    const char* name;
    // This is an owning string, unlike the other fields, because the nesting case builds its text
    // at run time; a plain pointer into that temporary would dangle.
    std::string expression;
    const char* foralls;
    // This is a part of the logged message, so the cases do not depend on the text around it.
    const char* message;
};

class refused_texts : public formula_fixture, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(refused_texts, fail_the_generation_with_a_message) {
    const refusal_case& c = GetParam();
    // A good constraint goes in first, to show that a refusal neither removes clauses already made
    // nor stops the count at anything but one failure.
    encoder.add_constraint("x[0]", "");
    encoder.add_constraint(c.expression, c.foralls);
    EXPECT_FALSE(encoder.generate_cnf());
    EXPECT_EQ(encoder.get_failed_count(), 1u);
    EXPECT_TRUE(env.log().contains_part(c.message)) << c.message;
    // The good constraint is still encoded, the failed one adds nothing.
    EXPECT_EQ(hard_clauses(*encoder.get_cnf_storage()), (clauses{{1}}));
}

// Some limits in numbers: x has three elements, so i - 1 at i = 0 gives -1 and range(0, 4) reaches
// 3. In the list [0, 7, 1] the middle value is the one that fails, as 2 * 7 = 14. Two ranges of
// 20000 make 400000000 bindings, above the cap of 100000000, although x[0] uses neither counter.
// The 150 parentheses exceed the limit of 100 levels.
INSTANTIATE_TEST_SUITE_P(
    formula, refused_texts,
    ::testing::Values(
        refusal_case{"index_below_the_block", "x[i - 1]", "Foralls: {i: range(0, 2)}",
                     "index x[-1] is outside the block"},
        refusal_case{"index_above_the_block", "x[i]", "Foralls: {i: range(0, 4)}", "index x[3] is outside the block"},
        // Ranges far beyond the block or too long to expand are refused
        // before any binding is made.
        refusal_case{"range_far_beyond_the_block", "x[i]", "Foralls: {i: range(0, 50000000)}",
                     "forall range <i> reaches index x[49999999] is outside the block"},
        refusal_case{"listed_value_beyond_the_block", "y[1, 2 * j]", "Foralls: {j: [0, 7, 1]}",
                     "forall range <j> reaches index y[1,14] is outside the block"},
        refusal_case{"unused_ranges_past_the_binding_cap", "x[0]", "Foralls: {i: range(0, 20000), j: range(0, 20000)}",
                     "the foralls expand to more than 100000000 bindings"},
        refusal_case{"unknown_block", "z[0]", "", "unknown variable block <z>"},
        refusal_case{"unbound_counter", "x[j]", "Foralls: {i: range(0, 2)}",
                     "counter <j> of element <x> is bound neither"},
        refusal_case{"wrong_index_count", "x[0, 1]", "", "element of <x> takes 1 indexes, got 2"},
        refusal_case{"second_index_list", "x[0][1]", "", "element <x> takes one index list"},
        refusal_case{"syntax_error", "bx.or_s([x[0], ])) +", "", "syntax error [line 1"},
        refusal_case{"text_after_the_grammar_ends", "x[0]\n)", "", "unexpected <)> at line 2"},
        refusal_case{"keyword_or_at_the_top", "x[0] or x[1]", "", "the text holds no formula"},
        refusal_case{"keyword_or_inside", "bx.and_s([x[0] or x[1]])", "", "use bx.and_s, bx.or_s and ~"},
        refusal_case{"unknown_operation", "bx.foo([x[0]])", "", "unknown Boolean operation bx.foo"},
        refusal_case{"implication_of_three", "bx.impl_s(x[0], x[1], x[2])", "", "bx.impl_s takes two formulas, got 3"},
        refusal_case{"product_of_variables", "FormulaPB(x[0] * x[1], pb.Comparator_type.LEQ, 1)", "",
                     "a product of variables is not a pseudo-Boolean term"},
        refusal_case{"bound_not_a_number", "FormulaPB(x[0] + x[1], pb.Comparator_type.LEQ, n)", "",
                     "the bound <n> of a comparison must be a number"},
        refusal_case{"unknown_comparator", "FormulaPB(x[0] + x[1], pb.Comparator_type.LT, 1)", "",
                     "unknown comparator <LT>"},
        refusal_case{"greater_or_equal_is_not_a_comparison_here", "bx.and_s([x[0] + x[1] >= 1])", "",
                     "comparison operator not supported"},
        refusal_case{"deep_nesting", std::string(150, '(') + "x[0]" + std::string(150, ')'), "",
                     "the text nests deeper than 100 levels"},
        refusal_case{"condition_in_a_generator", "bx.or_s([x[i] for i in range(3) if i > 0])", "",
                     "conditions (if) in generators are not supported"},
        refusal_case{"objective_as_hard_constraint", "FormulaPB(x[0] + x[1], None, None)", "",
                     "objective of a soft constraint"},
        refusal_case{"no_formula", "'just a comment'", "", "the text holds no formula"},
        refusal_case{"range_without_values", "x[i]", "Foralls: {i: n}", "forall range <i> has no values"},
        refusal_case{"unclosed_bracket", "bx.xor_s([x[0], y[0, 0]", "", "syntax error"},
        refusal_case{"invalid_utf8", "x[0] # \xff\xfe", "", "the constraint text is not valid UTF-8"}),
    [](const ::testing::TestParamInfo<refusal_case>& param_info) { return param_info.param.name; });

TEST_F(formula_fixture, syntax_errors_are_logged_in_the_parser_module) {
    // Columns count from 0: x[0] takes 0 to 3 and the blank takes 4, so the dollar sign stands at
    // position 5, as the expected message says.
    encoder.add_constraint("x[0] $ x[1]", "");
    EXPECT_FALSE(encoder.generate_cnf());
    bool found = false;
    // The whole log is searched because other entries may surround this one. Module, function and
    // the beginning of the text must all match in the same entry.
    for (const auto& entry : env.log().entries())
        if (entry.module == logs::module_type::antl && entry.function == "log_e" &&
            entry.text.rfind("[line 1, pos 5] msg: token recognition error at: '$'", 0) == 0)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(formula_fixture, long_operator_chains_are_read_without_deep_recursion) {
    // A sum of 3000 terms parses into a left-deep tree of that depth.
    std::string sum = "x[0]";
    // The remainder keeps the indexes within 0 to 2, so that the block bounds cannot be the reason
    // for a refusal. With the first x[0] this makes 3000 terms.
    for (int k = 1; k < 3000; ++k) sum += " + x[" + std::to_string(k % 3) + "]";
    // The same chain is used twice: as a pseudo-Boolean sum, where it is valid, and as an operand
    // of and_s, where arithmetic is not allowed. One failure in total, with the message about
    // arithmetic, shows that the first was accepted and the second refused in the ordinary way.
    encoder.add_constraint("FormulaPB(" + sum + ", pb.Comparator_type.LEQ, 100000)", "");
    encoder.add_constraint("bx.and_s([" + sum + "])", "");
    EXPECT_FALSE(encoder.generate_cnf());
    EXPECT_EQ(encoder.get_failed_count(), 1u);
    EXPECT_TRUE(env.log().contains_part("arithmetic is not a Boolean formula")) << ::testing::PrintToString(env.log().problems());
}

TEST_F(formula_fixture, a_formula_outside_clause_form_needs_the_tseytin_transformation) {
    // The parameter is changed before reinit, so that the encoder under test starts with the
    // transformation switched off.
    env.params().set_bool(encoder_param::enable_tseytin, false);
    reinit();
    encoder.add_constraint("bx.xor_s([x[0], x[1]])", "");
    EXPECT_FALSE(encoder.generate_cnf());
    EXPECT_TRUE(env.log().contains_part("is not in clause form"));
}

TEST_F(formula_fixture, variables_are_numbered_and_named_in_declaration_order) {
    // The eight variables are the dummy with number 0, three of x and four of y. Rows of y follow
    // each other, so y[1, 1] is 4 + 2 + 1 = 7.
    EXPECT_EQ(encoder.get_business_var_count(), 8u);
    const auto& names = encoder.get_var_mapping()->get_var_map();
    EXPECT_EQ(names.at("dummy_var[0]"), 0u);
    EXPECT_EQ(names.at("x[0]"), 1u);
    EXPECT_EQ(names.at("x[2]"), 3u);
    EXPECT_EQ(names.at("y[0,0]"), 4u);
    EXPECT_EQ(names.at("y[1,1]"), 7u);
}

TEST_F(formula_fixture, reserved_and_duplicate_block_names_are_refused) {
    // The first four names are reserved and x is already declared by the fixture, so the count
    // must stay at 8 after the loop.
    for (const char* name : {"bx", "bxor", "pb_aux", "pb", "x"}) encoder.create_variables(name, zb_vector<int>{2});
    EXPECT_EQ(encoder.get_business_var_count(), 8u);
    EXPECT_TRUE(env.log().contains_part("Variable name <bxor> is reserved for auxiliary variables!"));
    EXPECT_TRUE(env.log().contains("Variable name <x> already exists! No new variable will be added."));
}

// A refused block names its reason to the caller; nothing of it is declared.
TEST_F(formula_fixture, a_refused_block_returns_the_reason_it_logs) {
    struct block_case {
        const char* name;
        std::string block;
        zb_vector<int> shape;
        std::string reason;
    };
    // The name p returns in the refused cases and is finally declared in the last one. Had an
    // earlier case left p behind, the last would be refused as a duplicate, so its place at the
    // end matters. The extents 100000 by 100000 make 10000000000 variables, more than 32 bits can
    // number.
    const block_case cases[] = {
        {"negative extent", "p", zb_vector<int>{-3, 2},
         "Variable block <p> has the extent -3: every extent must be 1 or more."},
        {"zero extent", "p", zb_vector<int>{0}, "Variable block <p> has the extent 0: every extent must be 1 or more."},
        {"no extent", "p", zb_vector<int>{}, "Variable block <p> needs at least one extent."},
        {"no name", "", zb_vector<int>{2}, "A variable block needs a name."},
        {"past 32 bits", "p", zb_vector<int>{100000, 100000},
         "Variable <p> does not fit into the 32-bit variable range."},
        // 65537^4 wraps around in 64 bits to a small count.
        {"past 64 bits", "p", zb_vector<int>{65537, 65537, 65537, 65537},
         "Variable <p> does not fit into the 32-bit variable range."},
        {"duplicate", "x", zb_vector<int>{2}, "Variable name <x> already exists! No new variable will be added."},
        {"declared", "p", zb_vector<int>{2, 2}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = encoder.get_business_var_count();
        EXPECT_EQ(encoder.create_variables(c.block, c.shape), c.reason);
        // The count is read anew before each case. It grows by 2 * 2 = 4 for the accepted block
        // and stays the same for a refused one.
        EXPECT_EQ(encoder.get_business_var_count(), before + (c.reason.empty() ? 4u : 0u));
        // The accepted block returns an empty reason, for which there is no log entry to look up.
        if (!c.reason.empty()) {
            EXPECT_EQ(env.level_of(c.reason), zb::logs::level_type::error);
        }
    }
}

TEST_F(formula_fixture, the_encoder_without_a_manager_refuses_to_start) {
    // The manager has to be gone before the second encoder starts; the fixture's own encoder was
    // set up while it was still there.
    env.drop_root();
    formula_encoder other;
    EXPECT_FALSE(other.init_encoder("alone"));
    // Calls after the failed start must stay harmless: the constraint can be handed in, generation
    // reports failure, and the mapping is null, which callers have to check.
    other.add_constraint("x[0]", "");
    EXPECT_FALSE(other.generate_cnf());
    EXPECT_EQ(other.get_var_mapping(), nullptr);
}

TEST_F(formula_fixture, auxiliary_regions_follow_each_other_and_the_business_variables) {
    // Each constraint's Tseytin auxiliaries take a region after variable 7.
    encoder.add_constraint("bx.xor_s([x[i], y[i, 0]])", "Foralls: {i: range(0, 2)}");
    encoder.add_constraint("bx.eq_s([x[0], x[1]])", "");
    ASSERT_TRUE(encoder.generate_cnf());
    int largest = 0;
    // The sign of a literal only marks negation, so the largest absolute value is the highest
    // variable number in use.
    for (const auto& clause : hard_clauses(*encoder.get_cnf_storage()))
        for (const int lit : clause) largest = std::max(largest, std::abs(lit));
    EXPECT_GT(largest, 7);
    // If the count were larger than the highest used variable, numbers would have been reserved
    // past the last region; if it were smaller, a clause would name an uncounted variable.
    EXPECT_EQ(static_cast<int>(encoder.get_cnf_storage()->get_variable_count()), largest);
}

TEST_F(formula_fixture, soft_constraints_and_weighted_sums_become_soft_clauses) {
    encoder.add_soft_constraint("x[i]", "Foralls: {i: range(0, 2)}", 3, false);
    // The last argument turns the literal around: with false x[i] gives the positive literals 1
    // and 2, with true x[2] gives -3.
    encoder.add_soft_constraint("x[2]", "", 4, true);
    // A weighted sum is split into one soft clause per term, weighted by coefficient times weight:
    // 2 * 5 = 10 for x[0] and 1 * 5 = 5 for y[1, 1]. With the flag set the positive term becomes
    // -1, while the negative coefficient flips the sign once more and gives 7.
    encoder.add_soft_constraint("FormulaPB(2 * x[0] - y[1, 1], None, None)", "", 5, true);
    // A weight of 0 adds no soft clause and is not an error, so the generation still succeeds.
    encoder.add_soft_constraint("x[0]", "", 0, false);
    ASSERT_TRUE(encoder.generate_cnf());
    const auto& soft = encoder.get_cnf_storage()->get_soft_clauses();
    std::vector<std::pair<std::vector<int>, double>> got;
    for (const auto& c : soft) got.emplace_back(std::vector<int>(c.lits.begin(), c.lits.end()), c.weight);
    const std::vector<std::pair<std::vector<int>, double>> expected = {
        {{1}, 3.0}, {{2}, 3.0}, {{-3}, 4.0}, {{-1}, 10.0}, {{7}, 5.0}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(hard_clauses(*encoder.get_cnf_storage()).empty());
}

TEST_F(formula_fixture, targets_add_no_clauses_and_another_witness_adds_business_units) {
    encoder.add_target("x[0]");
    // The variables of the fixture end at 7, so -9 names none of them and is dropped, while the
    // other three literals become unit clauses. The target x[0] adds no second clause {1}.
    encoder.set_another_witness(zb_vector<int>{1, -2, 3, -9});
    ASSERT_TRUE(encoder.generate_cnf());
    EXPECT_EQ(hard_clauses(*encoder.get_cnf_storage()), (clauses{{1}, {-2}, {3}}));
}

TEST_F(formula_fixture, witnesses_are_compared_over_the_business_variables) {
    encoder.set_witness(zb_vector<int>{1, 2, 3, 4, 5, 6, 7, 8});
    // The two witnesses differ only at 8, which lies past the last business variable 7, so they
    // count as equal. The later one differs at variable 2, and that is reported.
    encoder.set_another_witness(zb_vector<int>{1, 2, 3, 4, 5, 6, 7, -8});
    EXPECT_TRUE(encoder.check_another_witness());
    encoder.set_another_witness(zb_vector<int>{1, -2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(encoder.check_another_witness());
    EXPECT_TRUE(env.log().contains("Witness python != witness cpp"));
}

TEST_F(formula_fixture, reset_empties_the_storage_a_caller_still_holds) {
    encoder.add_constraint("x[0]", "");
    ASSERT_TRUE(encoder.generate_cnf());
    // The storage is fetched before the reset, to show that reset empties this very object and
    // does not merely put a new one in its place. The declared variables are kept, as the count of
    // 8 shows.
    auto held = encoder.get_cnf_storage();
    EXPECT_EQ(held->get_received_clause_count(), 1u);
    encoder.reset();
    EXPECT_EQ(held->get_received_clause_count(), 0u);
    EXPECT_EQ(encoder.get_business_var_count(), 8u);
}

TEST_F(formula_fixture, constraint_records_are_appended_to_named_files) {
    const std::string file = env.path("records/constraints.txt");
    encoder.add_to_file_constraint(file, "x[i]", "Foralls: {i: range(0, 3)}");
    encoder.add_to_file_constraint(file, "x[0]", "");
    // A record is two lines, the expression and its foralls. The second record has no foralls but
    // still writes the empty line, hence the double line end, and it follows the first record
    // instead of replacing it.
    EXPECT_EQ(zb::testing::read_bytes(file), "x[i]\nForalls: {i: range(0, 3)}\nx[0]\n\n");
}

}  // namespace
}  // namespace zb::enc::testing
