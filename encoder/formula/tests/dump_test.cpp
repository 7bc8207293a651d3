// JSON dumps of the expression tree: the conventions of the node dumps, the
// texts of ranges, the mission's text, the compact and full dumps of small
// constraint texts, and their place in the metrics of a run.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "encoder/formula/ast/bst_ptree.h"
#include "core/testing/service_env.h"
#include "encoder/formula/ast/expression.h"
#include "encoder/formula/ast/mission.h"
#include "encoder/formula/compiler/compiler.h"
#include "encoder/formula/tests/formula_test_util.h"

namespace zb::enc::testing {
namespace {

using json = nlohmann::ordered_json;

std::string full_text(const base_expression& node) { return node.to_string(); }

// The compact form is built in two steps: the node fills a tree, then the tree is written as text.
// A failed write is recorded as a test failure, but the text is still returned, so the caller's
// comparison runs as well.
std::string short_text(const base_expression& node) {
    bst_ptree tree;
    node.fill_short_tree(tree);
    std::string text;
    EXPECT_TRUE(tree.get_dump(text));
    return text;
}

math_ptr number(int v) { return make_math_number(v); }

TEST(expression_dump, empty_nodes_are_null_and_the_base_writes_call_then_children) {
    zb::testing::service_env env;
    // The node is given the kind of a range without being a range object. The cast below therefore
    // yields null: the kind tag alone does not make a node castable.
    base_expression plain(bformula_type::range);
    EXPECT_EQ(full_text(plain), "null");
    EXPECT_EQ(short_text(plain), "null");
    EXPECT_EQ(plain.cast_range(), nullptr);
    EXPECT_STREQ(type_to_string(static_cast<bformula_type>(25)), "none");
    EXPECT_EQ(full_text(foralls_stmt()), "null");

    // The attached call and the children are added separately, and the full dump keeps them apart,
    // under another_call and expressions.
    auto call = std::make_shared<bx_expr>();
    call->operation = bx_expr::op::one;
    plain.set_another_call(call);
    plain.add_expression(std::make_shared<logic_expr>(logic_expr::op::neg));
    plain.add_expression(std::make_shared<var_stmt>());
    const char* plain_full =
        R"({"another_call": {"base": null, "type": "bx_expression", "bx_fun_name": "ONE"}, "expressions": )"
        R"([{"base": null, "type": "logic", "operand": "neg"}, {"name": "", "value": 0}]})";
    // Both sides are parsed into ordered JSON, which keeps the order of the keys and compares it
    // too. Spacing is ignored, but moving a key in an expected text or in a dump breaks the
    // comparison.
    EXPECT_EQ(json::parse(full_text(plain)), json::parse(plain_full));
    // The compact form drops the attached call, shows the negation without operands as null, and
    // leaves out the empty name of the variable.
    EXPECT_EQ(json::parse(short_text(plain)), json::parse(R"({"base_expression": [null, {"value": 0}]})"));
    // The text form is the four-space indented rendering.
    EXPECT_EQ(full_text(var_stmt()), "{\n    \"name\": \"\",\n    \"value\": 0\n}");
}

// The ranges are built by hand, without the parser, so that a known range, a listed one, one that
// depends on a counter and a repeated name can be combined in one statement.
TEST(expression_dump, ranges_show_their_values_only_when_known_without_counters) {
    zb::testing::service_env env;
    auto bounds = std::make_shared<range>(range_type::bounds);
    bounds->name = "i";
    bounds->elements = {number(0), number(10)};
    auto list = std::make_shared<range>(range_type::list);
    list->name = "k";
    list->elements = {number(1), number(3), number(5)};
    auto open = std::make_shared<range>(range_type::bounds);
    open->name = "j";
    // The end of this range is the counter i, so its values cannot be told from the range alone,
    // and the compact dump has to leave it out.
    open->elements = {number(0), make_math_var("i")};
    auto again = std::make_shared<range>(range_type::bounds);
    again->name = "i";
    again->elements = {number(2), number(4)};

    foralls_stmt statement;
    statement.foralls = {bounds, list, open, again};
    // The name i occurs twice: the later range(2, 4) replaces the text of range(0, 10) but keeps
    // the first place in the order. The range of j is missing because its end is a counter.
    EXPECT_EQ(json::parse(short_text(statement)),
              json::parse(R"j({"ranges_str": {"i": "i=range(2, 4)", "k": "k=range[1, 3, 5]"}})j"));
    // With the open range as the sole entry nothing is left to show, and the value becomes null
    // rather than an empty object.
    statement.foralls = {open};
    EXPECT_EQ(json::parse(short_text(statement)), json::parse(R"({"ranges_str": null})"));

    const char* open_full =
        R"({"type": "for", "name": "j", "begin": {"operation": "none", "args": [{"const_value": 0, )"
        R"("base_math_arg": {"base_math_arg": "mathem_number"}}]}, "end": {"operation": "none", "args": [{"variable": "i"}]}})";
    // The full dump has no such limit: it writes the end of the range as the variable i instead of
    // a number.
    EXPECT_EQ(json::parse(full_text(*open)), json::parse(open_full));
    EXPECT_EQ(json::parse(full_text(*list)).at("arr_range_el").size(), 3U);
    // The compact dump of a range is a one-element list of its full dump.
    EXPECT_EQ(json::parse(short_text(*bounds)), json::array({json::parse(full_text(*bounds))}));
}

TEST(expression_dump, an_element_without_indexes_warns_and_writes_nothing) {
    zb::testing::service_env env;
    elem_array_expr element;
    element.array_name = "x";
    // The compact dump has to run before the log is searched, since filling the tree is what
    // writes the warning. The full dump below still names the array and shows its indexes as null.
    EXPECT_EQ(short_text(element), "null");
    EXPECT_TRUE(env.logged_part("Expressions is empty (fill_short_tree)."));
    EXPECT_EQ(json::parse(full_text(element)), json::parse(R"({"indexes": null, "type": "element_array", "name_arr": "x"})"));
}

TEST(expression_dump, a_mission_lists_both_statements) {
    zb::testing::service_env env;
    mission empty;
    // Both statements are unset here, and each still takes its place in the list as null, so the
    // list has two entries even for an empty mission.
    EXPECT_EQ(empty.to_string(0), "{\n    \"formulas\": [\n        null,\n        null\n    ]\n}");
}

// The mission made from a constraint text and its foralls line.
std::shared_ptr<mission> parse(const std::string& text) {
    compiler c(type_expr::hard);
    // A refused text is recorded as a failure together with the compiler's reason, but the
    // function goes on and returns whatever mission there is. Callers therefore check the pointer
    // before they use it.
    EXPECT_TRUE(c.create_mission(text)) << text << ": " << c.failure();
    return c.get_mission();
}

TEST(expression_dump, constraint_texts_give_exact_compact_dumps) {
    zb::testing::service_env env;
    struct row {
        const char* text;
        const char* compact;
    };
    // Only the expression statement is dumped, so the foralls line of the second row leaves no
    // trace in the expected text. A range inside a generator does appear, as ranges_str next to
    // the ranged element. bx.one() has no compact form and gives null, while its full dump in the
    // next test names the operation.
    const row rows[] = {
        {"x[0]", R"({"expression": {"elem_array": "x[0]"}})"},
        {"bx.or_s([x[i], ~y[i, 0]])\nForalls: {i: range(0, 2)}",
         R"({"expression": {"or_s": [{"base_expression": [{"elem_array": "x[i]"}, {"neg": [{"elem_array": "y[i,0]"}]}]}]}})"},
        {"bx.and_s([x[i] for i in range(0, 3)])",
         R"j({"expression": {"and_s": [{"ranges_str": {"i": "i=range(0, 3)"}, "ranged": [{"elem_array": "x[i]"}]}]}})j"},
        {"FormulaPB(Sum([x[i] for i in [0, 2]]), pb.Comparator_type.LEQ, 1)",
         R"({"expression": {"enquality_leq": [{"sum": [{"ranges_str": {"i": "i=range[0, 2]"}, "ranged": [{"elem_array": "x[i]"}]}]}]}})"},
        // Without declared blocks x(0) reads as a call of x.
        {"bx.impl_s(x(0), bx.xor_s([x[1], x[2]]))",
         R"({"expression": {"impl_s": [{"op_no_set": [{"value": 0}]}, )"
         R"({"xor_s": [{"base_expression": [{"elem_array": "x[1]"}, {"elem_array": "x[2]"}]}]}]}})"},
        {"bx.one()", R"({"expression": null})"},
    };
    for (const auto& [text, compact] : rows) {
        const auto made = parse(text);
        // A row that does not compile is reported and skipped, so that the remaining rows are
        // still checked and no null pointer is followed.
        if (!made || !made->expression_statement) { ADD_FAILURE() << text; continue; }
        EXPECT_EQ(json::parse(short_text(*made->expression_statement)), json::parse(compact)) << text;
    }
}

TEST(expression_dump, constraint_texts_give_exact_full_dumps) {
    zb::testing::service_env env;
    struct row {
        const char* text;
        const char* full;
    };
    // The last row shows the nesting of the full form: the inequality holds the bound 1 as its
    // value, below it stands the function Sum, and the generator is a function with an empty name
    // that carries the ranges. A plain index is written as name and value, so 0 has an empty name
    // and i keeps the value 0.
    const row rows[] = {
        {"x[0]", R"({"expression": {"indexes": [{"name": "", "value": 0}], "type": "element_array", "name_arr": "x"}})"},
        {"bx.one()", R"({"expression": {"base": null, "type": "bx_expression", "bx_fun_name": "ONE"}})"},
        {"FormulaPB(Sum([x[i] for i in [0, 2]]), pb.Comparator_type.LEQ, 1)",
         R"({"expression": {"base": {"expressions": [{"base": {"expressions": [{"base": {"expressions": [)"
         R"({"indexes": [{"name": "i", "value": 0}], "type": "element_array", "name_arr": "x"}]}, )"
         R"("type": "function", "operation_name": "", "ranges": [{"type": "for", "name": "i", "arr_range_el": [)"
         R"({"operation": "none", "args": [{"const_value": 0, "base_math_arg": {"base_math_arg": "mathem_number"}}]}, )"
         R"({"operation": "none", "args": [{"const_value": 2, "base_math_arg": {"base_math_arg": "mathem_number"}}]}]}]}]}, )"
         R"("type": "function", "operation_name": "Sum"}]}, "type": "inequality", "type_ineq": "leq", )"
         R"("value": {"operation": "none", "args": [{"const_value": 1, "base_math_arg": {"base_math_arg": "mathem_number"}}]}}})"},
    };
    for (const auto& [text, full] : rows) {
        const auto made = parse(text);
        if (!made || !made->expression_statement) {
            ADD_FAILURE() << text;
            continue;
        }
        EXPECT_EQ(json::parse(made->expression_statement->to_string()), json::parse(full)) << text;
    }
}

TEST(expression_dump, index_arithmetic_shows_as_logic_over_statements) {
    zb::testing::service_env env;
    elem_array_expr element;
    element.array_name = "x";
    // The first index is i + 1, the second a minus with the single operand j. Neither is a bare
    // counter or number.
    element.indexes = {make_math_op(math_expr::op::plus, {make_math_var("i"), number(1)}),
                       make_math_op(math_expr::op::minus, {make_math_var("j")})};
    // The compact text has no form for index arithmetic: both index texts stay empty and only the
    // comma between them remains, giving x[,].
    EXPECT_EQ(json::parse(short_text(element)), json::parse(R"({"elem_array": "x[,]"})"));
    const char* full =
        R"({"indexes": [{"base": {"expressions": [{"name": "i", "value": 0}, {"name": "", "value": 1}]}, "type": "logic", )"
        R"("operand": "plus"}, {"base": {"expressions": [{"name": "j", "value": 0}]}, "type": "logic", "operand": "minus"}], )"
        R"("type": "element_array", "name_arr": "x"})";
    // In the full dump the arithmetic survives as logic nodes whose operand is plus or minus; the
    // number 1 becomes a statement with an empty name and the value 1.
    EXPECT_EQ(json::parse(full_text(element)), json::parse(full));
}

class dump_metrics : public formula_fixture {};

TEST_F(dump_metrics, the_constraint_record_holds_both_dumps_of_its_expression) {
    // The record keeps the texts from the first level on; the file shows
    // them from the debug level.
    env.params().set_string(encoder_param::metrics_log_level, "debug");
    reinit();
    // The fixture declares the block x, so x(i) is read as the element x[i] in the dump below.
    // Without a declared block the same form would be read as a call.
    encoder.add_constraint("bx.or_s([x(i), ~y[i, 0]])", "Foralls: {i: range(0, 2)}");
    ASSERT_TRUE(encoder.generate_cnf());
    const std::string path = env.path("m/metrics.json");
    encoder.save_metrics_json(path);
    std::ifstream in(path, std::ios::binary);
    const json doc = json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // The lookups through at throw when a key is missing, so a changed layout of the file fails
    // here instead of yielding an empty value.
    const json& ast = doc.at("constraints_info").at(0).at("ast");
    const std::string logical = ast.at("logical_ast").at("text").get<std::string>();
    const std::string compact = ast.at("logical_ast_short").at("text").get<std::string>();
    // The dumps are stored in the file as strings, not as nested objects, so they have to be
    // parsed a second time before they can be compared.
    EXPECT_EQ(json::parse(compact),
              json::parse(R"({"expression": {"or_s": [{"base_expression": [{"elem_array": "x[i]"}, )"
                          R"({"neg": [{"elem_array": "y[i,0]"}]}]}]}})"));
    EXPECT_EQ(json::parse(logical)["expression"]["bx_fun_name"], "or_s");
    // The texts are the indented rendering.
    EXPECT_EQ(logical.rfind("{\n    \"expression\": {\n        \"base\": {", 0), 0U);
}

TEST_F(dump_metrics, each_compiled_inequality_is_recorded_at_the_deepest_level) {
    env.params().set_string(encoder_param::metrics_log_level, "deep_debug");
    reinit();
    // The two generators cover x[0] to x[2] and y[0, 0] to y[0, 1], which are the variables 1 to 3
    // and 4 to 5. That gives the five terms of the recorded inequality.
    encoder.add_constraint("FormulaPB(Sum([x(i) for i in range(0, 3)] + [y(0, j) for j in range(0, 2)]), pb.Comparator_type.BOTH, 2)", "");
    encoder.add_constraint("x(0)", "");
    ASSERT_TRUE(encoder.generate_cnf());
    const std::string path = env.path("m/ineqs.json");
    encoder.save_metrics_json(path);
    std::ifstream in(path, std::ios::binary);
    const json doc = json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    const json& records = doc.at("constraints_info").at(0).at("ineqs");
    // The comparator BOTH bounds the sum from both sides, yet it makes one record, not two: the
    // bound 2 appears on the left and on the right of the same text.
    ASSERT_EQ(records.size(), 1U);
    const json& record = records.at(0);
    EXPECT_EQ(json::parse(record.at("expr").get<std::string>()),
              json::parse(R"j({"enquality_equal": [{"sum": [{"plus": [{"ranges_str": {"i": "i=range(0, 3)"}, )j"
                          R"j("ranged": [{"elem_array": "x[i]"}]}, {"ranges_str": {"j": "j=range(0, 2)"}, )j"
                          R"j("ranged": [{"elem_array": "y[0,j]"}]}]}]}]})j"));
    EXPECT_EQ(record.at("pb_const"), "2 <= +x1+x2+x3+x4+x5 <= 2") << record.dump();
    // The number of added clauses depends on the encoding chosen for the inequality, so it is
    // checked only for being positive.
    EXPECT_GT(record.at("added_pb").get<int>(), 0) << record.dump();
    // A constraint without inequalities has no records.
    EXPECT_FALSE(doc.at("constraints_info").at(1).contains("ineqs"));
}

}  // namespace
}  // namespace zb::enc::testing
