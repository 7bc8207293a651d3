// Arithmetic nodes and their evaluation, the class labels and casts of the
// tree's nodes, and the values of named statements.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "TLexer2.h"
#include "TParser2.h"
#include "core/testing/service_env.h"
#include "encoder/formula/ast/bst_ptree.h"
#include "encoder/formula/ast/expression.h"
#include "encoder/formula/ast/mission.h"
#include "encoder/formula/compiler/compiler.h"

namespace zb::enc::testing {
namespace {

using json = nlohmann::ordered_json;

// Returns the full dump as text. The check is an EXPECT because ASSERT cannot be used in a
// function that returns a value; callers parse the text before comparing, so spacing does not
// matter.
std::string full_json(const base_expression& node) {
    bst_ptree tree;
    node.fill_tree(tree);
    std::string text;
    EXPECT_TRUE(tree.get_dump(text));
    return text;
}

// Same path as full_json, but through the compact form of the node.
std::string short_json(const base_expression& node) {
    bst_ptree tree;
    node.fill_short_tree(tree);
    std::string text;
    EXPECT_TRUE(tree.get_dump(text));
    return text;
}

// The bound of "FormulaPB(Sum([x[0]]), pb.Comparator_type.LEQ, <bound>)" as
// the analysis of the text builds it.
struct parsed_bound {
    // Keeps the mission alive: the nodes point back to it with a plain pointer, so bound must not
    // be used after owner is gone.
    std::shared_ptr<mission> owner;
    math_ptr bound;
};

// Places the text as the bound of a fixed constraint, so it goes through the whole analysis. On
// failure bound stays empty, and the caller has to test it before use.
parsed_bound parse_bound(const std::string& bound) {
    compiler c(type_expr::hard);
    const std::string text = "FormulaPB(Sum([x[0]]), pb.Comparator_type.LEQ, " + bound + ")";
    EXPECT_TRUE(c.create_mission(text)) << text << ": " << c.failure();
    // The mission is taken over as a shared pointer because the compiler itself ends with this
    // function.
    parsed_bound out{c.get_mission(), {}};
    if (!out.owner || !out.owner->expression_statement) return out;
    // The cast gives null for a statement of another class, which leaves bound empty.
    const inequality* node = out.owner->expression_statement->expression->cast_inequality();
    if (node != nullptr) out.bound = node->bound;
    return out;
}

TEST(math_nodes, solve_folds_numbers_and_leaves_names_and_other_operators) {
    zb::testing::service_env env;
    // The three outcomes of solve: a number node, the very node it was called on, or an empty
    // pointer.
    enum class result { value, self, empty };
    struct row {
        const char* bound;
        result kind;
        int value;
    };
    // Subtraction goes from left to right, (10 - 2) - 3 = 5, and division drops the fraction
    // towards zero, so -7 / 2 is -3. The sum one above the largest int wraps round to INT_MIN. A
    // name without a value on either side leaves the whole sum unsolved.
    const row rows[] = {
        {"2 + 3 * 4", result::value, 14},
        {"10 - 2 - 3", result::value, 5},
        {"7 / 2", result::value, 3},
        {"(0 - 7) / 2", result::value, -3},
        {"7 / 0", result::value, 7},  // a zero divisor is skipped
        {"2147483647 + 1", result::value, INT_MIN},
        {"-(3)", result::empty, 0},  // one operand that is an operator node
        {"i + 1", result::self, 0},
        {"1 + i", result::self, 0},
    };
    for (const auto& [bound, kind, value] : rows) {
        const parsed_bound parsed = parse_bound(bound);
        ASSERT_TRUE(parsed.bound) << bound;
        const expr_ptr solved = parsed.bound->solve();
        switch (kind) {
        case result::value:
            // The value is read through the cast, so the test stops here if there is no number
            // node.
            ASSERT_TRUE(solved && solved->cast_math_number()) << bound;
            EXPECT_EQ(solved->cast_math_number()->value, value) << bound;
            EXPECT_EQ(solved->get_kind(), bformula_type::mathem_number) << bound;
            break;
        // Compares pointers: an unsolved node must come back as the same object, not as an equal
        // copy.
        case result::self: EXPECT_EQ(solved, parsed.bound) << bound; break;
        case result::empty: EXPECT_FALSE(solved) << bound; break;
        }
    }
}

// Even a plain 7 is held in a math_expr with the operator "none" and the number as its one child.
// solve passes that child on instead of making a new node.
TEST(math_nodes, a_literal_is_a_none_node_whose_solve_gives_the_number_itself) {
    zb::testing::service_env env;
    const parsed_bound parsed = parse_bound("7");
    ASSERT_TRUE(parsed.bound);
    const math_expr* wrapper = parsed.bound->cast_math_expr();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->get_str_op_math_expr(), "none");
    ASSERT_EQ(wrapper->children().size(), 1u);
    // Pointer equality again, this time with the child.
    EXPECT_EQ(parsed.bound->solve(), wrapper->get_expression(0));
    // Arithmetic nodes resolve names against the mission that parsed them.
    EXPECT_EQ(parsed.bound->owner, parsed.owner.get());
    // The parser is the mission's only while the tree is walked.
    EXPECT_EQ(parsed.owner->parser, nullptr);
}

TEST(math_nodes, names_resolve_against_the_global_constants_of_their_mission) {
    zb::testing::service_env env;
    // Declared before the nodes, which keep its address, so that it outlives them.
    mission owner;
    auto five = std::make_shared<var_stmt>();
    five->name = "n";
    five->set_int(5);
    // The constant is stored under the same text as its name; with n = 5 the sum n + 1 solves to
    // 6.
    owner.global_constants["n"] = five;
    const math_ptr sum = make_math_op(math_expr::op::plus, {make_math_var("n", &owner), make_math_number(1, &owner)}, &owner);
    const expr_ptr solved = sum->solve();
    ASSERT_TRUE(solved && solved->cast_math_number());
    EXPECT_EQ(solved->cast_math_number()->value, 6);
    // Another name stays itself, and so does the sum over it.
    const math_ptr other = make_math_op(math_expr::op::plus, {make_math_var("m", &owner), make_math_number(1, &owner)}, &owner);
    // m is not among the constants, so the known operand 1 is not enough to give a value.
    EXPECT_EQ(other->solve(), other);

    // The mission's text lists its constants before its formulas.
    const json text = json::parse(owner.to_string(0));
    // ordered_json compares keys in their order, so this also checks that the constants come
    // first. The two null entries belong to a mission to which no formula was given.
    EXPECT_EQ(text, json::parse(R"({"global_const": [{"name": "n", "value": 5}], "formulas": [null, null]})"));
}

TEST(math_nodes, operators_without_numbers_or_without_operands) {
    zb::testing::service_env env;
    // "none" over two numbers (what 7 % 2 would give) has no value.
    EXPECT_FALSE(make_math_op(math_expr::op::none, {make_math_number(7), make_math_number(2)})->solve());
    // No operand: the node itself, dumped with "args" null and no compact form.
    const auto empty = std::make_shared<math_expr>(nullptr);
    // No operands and no value are different outcomes: this node returns itself, while "none" over
    // two numbers returns nothing.
    EXPECT_EQ(empty->solve(), empty);
    EXPECT_EQ(json::parse(full_json(*empty)), json::parse(R"({"operation": "none", "args": null})"));
    EXPECT_EQ(short_json(*empty), "null");
    // Unknown operator codes read as the empty text.
    empty->operation = static_cast<math_expr::op>(9);
    // The code 9 is cast in by force to reach the fallback for values outside the enumeration.
    EXPECT_EQ(empty->get_str_op_math_expr(), "");
    // The compact dump names the operator and nests the operands.
    const math_ptr minus = make_math_op(math_expr::op::minus, {make_math_var("i"), make_math_number(1)});
    // Each operand appears inside a "math_none", because the helpers for names and numbers return
    // them wrapped in the same way as the parser does.
    EXPECT_EQ(json::parse(short_json(*minus)),
              json::parse(R"({"math_minus": [{"math_none": [{"math_var": "i"}]}, {"math_none": [{"math_number": 1}]}]})"));
    // The plain text has no spaces around the operator.
    EXPECT_EQ(minus->text(), "i-1");
}

TEST(math_nodes, a_literal_beyond_32_bits_fails_the_constraint) {
    zb::testing::service_env env;
    compiler c(type_expr::hard);
    // 99999999999 exceeds 2147483647, the largest 32-bit int. The compiler refuses the whole
    // constraint and names the number, whereas a math_expr parsed directly, as further down, reads
    // it as 0.
    EXPECT_FALSE(c.create_mission("FormulaPB(Sum([x[0]]), pb.Comparator_type.LEQ, 99999999999)"));
    EXPECT_NE(c.failure().find("index value 99999999999 is outside the 32-bit range"), std::string::npos) << c.failure();
}

// A math_expr read straight from the parse tree of a one-line text.
std::string parsed_compact(const std::string& text, int* solved) {
    // The added line end closes the logical line for the parser. Lexer, tokens and parser are
    // local, so the tree may be walked only within this function; the returned text does not
    // depend on them.
    antlr4::ANTLRInputStream input(text + "\n");
    antlr_pp::TLexer2 lexer(&input);
    antlr4::CommonTokenStream tokens(&lexer);
    antlr_pp::TParser2 parser(&tokens);
    auto node = std::make_shared<math_expr>(nullptr);
    EXPECT_TRUE(node->parse(parser.file_input())) << text;
    const expr_ptr result = node->solve();
    // The order matters: the empty result has to be ruled out before the cast is called on it. The
    // codes share the int with real values, so a row whose value is -1, -2 or -3 could not be told
    // apart from them.
    if (!result) *solved = -1;
    else if (result == node) *solved = -2;
    else *solved = result->cast_math_number() != nullptr ? result->cast_math_number()->value : -3;
    return short_json(*node);
}

TEST(math_nodes, parse_reads_arithmetic_from_the_parse_tree) {
    zb::testing::service_env env;
    struct row {
        const char* text;
        const char* compact;
        int solved;  // the value; -1 no result; -2 the node itself; -3 another node
    };
    // "(i)" solves to its child, the variable, hence -3, while "i + 1" stays itself, hence -2.
    // "-x" is a minus with one operand and has no result. "7 % 2" keeps both numbers but has
    // "none" as operator, so it gives nothing either. "-3" leaves a node without children, which
    // dumps as null and solves to itself.
    const row rows[] = {
        {"i + 1", R"({"math_plus": [{"math_none": [{"math_var": "i"}]}, {"math_none": [{"math_number": 1}]}]})", -2},
        {"(i)", R"({"math_none": [{"math_var": "i"}]})", -3},  // the variable itself
        {"7", R"({"math_none": [{"math_number": 7}]})", 7},
        {"-x", R"({"math_minus": [{"math_none": [{"math_var": "x"}]}]})", -1},
        {"2 + 3 * 4", R"({"math_plus": [{"math_none": [{"math_number": 2}]}, {"math_multiply": [{"math_none": [{"math_number": 3}]}, {"math_none": [{"math_number": 4}]}]}]})", 14},
        {"7 % 2", R"({"math_none": [{"math_none": [{"math_number": 7}]}, {"math_none": [{"math_number": 2}]}]})", -1},
        {"99999999999", R"({"math_none": [{"math_number": 0}]})", 0},
        // A signed literal is one atom whose sign and number are not read.
        {"-3", "null", -2},
    };
    for (const auto& [text, compact, solved] : rows) {
        int value = 0;
        // Both sides are parsed first, so the comparison covers structure and key order but not
        // spacing.
        EXPECT_EQ(json::parse(parsed_compact(text, &value)), json::parse(compact)) << text;
        EXPECT_EQ(value, solved) << text;
    }
    math_expr none(nullptr);
    // A null tree is refused with false instead of being walked.
    EXPECT_FALSE(none.parse(nullptr));
}

// The labels are compared letter by letter, so the expected texts keep the exact spelling the
// nodes produce, "unknow" and "enquality" included.
TEST(tree_nodes, class_labels_and_casts_name_each_class) {
    zb::testing::service_env env;
    auto q = std::make_shared<inequality>();
    q->rel = inequality::relation::leq;
    auto unknown = std::make_shared<inequality>();
    // A relation outside the enumeration must still get a label, one that carries its number; the
    // logic operator 12 below checks the same for logic_expr.
    unknown->rel = static_cast<inequality::relation>(9);
    auto logic = std::make_shared<logic_expr>(logic_expr::op::and_);
    auto odd_logic = std::make_shared<logic_expr>(static_cast<logic_expr::op>(12));
    auto call = std::make_shared<operation_expr>();
    call->set_func_name("Sum");
    auto bx = std::make_shared<bx_expr>();
    bx->operation = bx_expr::op::xor_s;
    struct row {
        expr_ptr node;
        const char* label;
    };
    // A label need not match the class: base_math_arg keeps that of its base, foralls_stmt answers
    // "formula", and logic, call and inequality nodes are named after their operation.
    const row rows[] = {
        {std::make_shared<base_expression>(bformula_type::range), "base_expression"},
        {std::make_shared<base_math_arg>(nullptr, bformula_type::mathem_var), "base_expression"},
        {std::make_shared<range>(range_type::bounds), "range"},
        {std::make_shared<elem_array_expr>(), "elem_array_expr"},
        {logic, "and"},
        {odd_logic, "unknow[12]"},
        {call, "sum"},
        {bx, "xor_s"},
        {q, "enquality_leq"},
        {unknown, "enquality_unknown[9]"},
        {std::make_shared<math_var>(nullptr, "i"), "math_var"},
        {std::make_shared<math_number>(nullptr, 3), "math_number"},
        {std::make_shared<math_expr>(nullptr), "math_expr"},
        {std::make_shared<foralls_stmt>(), "formula"},
        {std::make_shared<var_stmt>(), "var_stmt"},
        {std::make_shared<extract_array>(), "extract"},
    };
    for (const auto& [node, label] : rows) {
        EXPECT_EQ(node->get_class_name(), label);
        // Each class answers its own cast and no other.
        const int casts = (node->cast_range() != nullptr) + (node->cast_elem_array_expr() != nullptr) +
                          (node->cast_logic_expr() != nullptr) + (node->cast_operation_expr() != nullptr) +
                          (node->cast_bx_expr() != nullptr) + (node->cast_inequality() != nullptr) +
                          (node->cast_var_stmt() != nullptr) + (node->cast_foralls_stmt() != nullptr) +
                          (node->cast_math_var() != nullptr) + (node->cast_math_number() != nullptr) +
                          (node->cast_math_expr() != nullptr);
        // A list given in place has no cast of its own.
        const bool own_cast = std::string(label) != "base_expression" && std::string(label) != "extract";
        // The sum tells only how many casts answered, which rules out a class that answers for
        // another as well; which class it is follows from the label above.
        EXPECT_EQ(casts, own_cast ? 1 : 0) << label;
    }
    // The base evaluates to nothing; a retagged logic node keeps its class.
    EXPECT_FALSE(std::make_shared<base_expression>(bformula_type::none)->solve());
    // Changes the kind alone. The dump follows the kind, while the casts keep following the class,
    // so code that selects by one cannot assume the other.
    logic->set_formula_type(bformula_type::foralls_stmt);
    EXPECT_NE(logic->cast_logic_expr(), nullptr);
    EXPECT_EQ(logic->cast_foralls_stmt(), nullptr);
    EXPECT_EQ(json::parse(full_json(*logic))["type"], "foralls_stmt");
    // A plain arithmetic base dumps its kind in both forms.
    base_math_arg plain(nullptr, bformula_type::mathem_var);
    EXPECT_EQ(json::parse(full_json(plain)), json::parse(R"({"base_math_arg": "mathem_var"})"));
    EXPECT_EQ(json::parse(short_json(plain)), json::parse(R"({"base_math_arg": "mathem_var"})"));
    // Function names: exact and case-sensitive.
    operation_expr named;
    // One object takes all three names in turn: "sum" after "Sum" must give "op_no_set", so an
    // unknown name clears the earlier function instead of leaving it.
    for (const auto& [name, text] : {std::pair{"Sum", "sum"}, {"sum", "op_no_set"}, {"AndIt", "and_it"}}) {
        named.set_func_name(name);
        EXPECT_EQ(named.get_class_name(), text) << name;
    }
}

TEST(tree_nodes, lists_in_place_ranges_of_calls_and_bounds) {
    zb::testing::service_env env;
    extract_array values;
    // An empty list is still described in the full form, with a null base, but is only null in the
    // compact one.
    EXPECT_EQ(json::parse(full_json(values)), json::parse(R"({"base": null, "type": "extract"})"));
    EXPECT_EQ(short_json(values), "null");
    auto one = std::make_shared<var_stmt>();
    one->set_int(1);
    values.add_expression(one);
    EXPECT_EQ(json::parse(short_json(values)), json::parse(R"({"extract": [{"value": 1}]})"));

    // Only range objects become ranges of a call; earlier ones stay.
    operation_expr call;
    // False because the call has no range yet; the same empty list gives true further down, once a
    // range is there.
    EXPECT_FALSE(call.convert_to_ranges({}));
    auto i = std::make_shared<range>(range_type::bounds);
    i->name = "i";
    // The first object merely carries the range kind and is not of class range, so it is passed
    // over, as is the null entry. Only i is added.
    EXPECT_TRUE(call.convert_to_ranges({std::make_shared<base_expression>(bformula_type::range), i, nullptr}));
    ASSERT_EQ(call.ranges.size(), 1u);
    EXPECT_EQ(call.ranges[0], i);
    EXPECT_TRUE(call.convert_to_ranges({}));

    inequality q;
    q.set_limit_value(make_math_number(3));
    // A second limit replaces the first, so the bound solves to 4.
    q.set_limit_value(make_math_number(4));
    ASSERT_TRUE(q.bound);
    EXPECT_EQ(q.bound->solve()->cast_math_number()->value, 4);
}

TEST(tree_nodes, children_are_read_and_replaced_as_a_list) {
    base_expression node(bformula_type::logic);
    auto a = std::make_shared<var_stmt>();
    auto b = std::make_shared<var_stmt>();
    node.add_expression(a);
    EXPECT_EQ(node.get_expression(0), a);
    // The new list takes the place of the old one: a was a child already, yet the size is 2 and
    // not 3, and the order is that of the argument.
    node.set_expressions({b, a});
    ASSERT_EQ(node.children().size(), 2u);
    EXPECT_EQ(node.get_expression(0), b);
    EXPECT_EQ(node.get_expression(1), a);
}

TEST(var_statements, hold_an_integer_or_a_list_of_lists) {
    zb::testing::service_env env;
    var_stmt fresh;
    // Before any value is set, the statement is the integer 0 and not an empty one.
    EXPECT_EQ(fresh.get_int(), 0);
    EXPECT_EQ(fresh.get_int_as_str(), "0");
    EXPECT_EQ(json::parse(short_json(fresh)), json::parse(R"({"value": 0})"));

    var_stmt lists;
    lists.name = "v";
    lists.set_lists({{1, 2}, {}});
    // INT_MAX stands for "no integer here" when the statement holds lists, and the text form is
    // empty to match.
    EXPECT_EQ(lists.get_int(), INT_MAX);
    EXPECT_EQ(lists.get_int_as_str(), "");
    // Each number becomes an object with an empty key, and an empty inner list becomes null. The
    // name appears in the full form only.
    EXPECT_EQ(json::parse(short_json(lists)), json::parse(R"({"value": [[{"": 1}, {"": 2}], null]})"));
    EXPECT_EQ(json::parse(full_json(lists)), json::parse(R"({"name": "v", "value": [[{"": 1}, {"": 2}], null]})"));
    lists.set_lists({});
    // Without any inner list the value itself is null.
    EXPECT_EQ(json::parse(short_json(lists)), json::parse(R"({"value": null})"));

    lists.set_int(5);
    // Setting an integer drops the lists, so the statement holds one kind of value at a time.
    EXPECT_EQ(lists.get_lists(), nullptr);
    EXPECT_EQ(lists.get_int(), 5);
    EXPECT_EQ(lists.get_int_as_str(), "5");
    lists.set_int(INT_MAX);
    EXPECT_EQ(lists.get_int(), INT_MAX);
    // INT_MAX set as a real value reads like the marker for lists: get_int returns it, but its
    // text is empty. A constant of that size therefore has no text form.
    EXPECT_EQ(lists.get_int_as_str(), "");
}

}  // namespace
}  // namespace zb::enc::testing
