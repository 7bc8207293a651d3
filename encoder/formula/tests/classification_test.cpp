// The classification of parse-tree nodes that picks the builder of the
// expression analysis, and the parse-tree queries it rests on.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TLexer2.h"
#include "TParser2.h"
#include "encoder/formula/ast/check_type_formula.h"
#include "encoder/formula/ast/utils_analyzeer.h"
#include "encoder/formula/var_dictionary.h"

namespace zb::enc::testing {
namespace {

using P = antlr_pp::TParser2;
using u = utils_analyzeer;
using ftype = bformula_type;

// One parsed line and its tree.
struct parsed_line {
    // The members are built in declaration order, and the lexer, the token stream and the parser
    // each take the address of the one before, so reordering them would hand out pointers to
    // unbuilt objects. Callers give the text without a line end, which is added here. The whole
    // parse runs inside the constructor.
    explicit parsed_line(const std::string& text)
        : input(text + "\n"), lexer(&input), tokens(&lexer), parser(&tokens), tree(parser.file_input()) {}
    antlr4::ANTLRInputStream input;
    antlr_pp::TLexer2 lexer;
    antlr4::CommonTokenStream tokens;
    antlr_pp::TParser2 parser;
    // The nodes belong to the parser, so they are valid only as long as this object lives; a
    // pointer taken from the tree must not outlast it.
    P::File_inputContext* tree;
};

// A mission whose dictionary holds the block x and a block whose name is
// longer than the names the encoder keeps.
const std::string long_name = std::string(200, 'q');

// Declaring x here is what lets x(1, 2) be read as an element while z(1, 2), which has the same
// shape, stays a function.
mission make_mission() {
    mission m;
    m.dictionary = std::make_shared<var_dictionary>();
    m.dictionary->add_new_variable("x", zb_vector<int>{3, 3});
    m.dictionary->add_new_variable(long_name, zb_vector<int>{2});
    return m;
}

// Each row is parsed on its own, the first node of the wanted grammar rule is looked up in the
// tree, and its kind is compared with the expected one.
TEST(classification, kinds_of_arguments_expressions_and_clauses) {
    // Which node of the line is classified: the first argument of a call,
    // the outermost expression, or the first for clause.
    enum class at { argument, expression, for_clause };
    struct row {
        std::string text;
        at node;
        ftype kind;
    };
    // Several rows differ in one detail to pin a boundary: 3 is a constant but 3.5 is none, and
    // bx.or_s([a]) followed by .x stops being a bx expression and becomes a function.
    const row rows[] = {
        {"f([])", at::argument, ftype::test_empty_atom},
        {"f(x)", at::argument, ftype::var_in_arg},
        {"f(3)", at::argument, ftype::const_in_arg},
        {"f(3.5)", at::argument, ftype::none},
        {"f(a < b)", at::argument, ftype::inequality},
        {"f(i = range(0, n))", at::argument, ftype::range},
        {"f(i = 5)", at::argument, ftype::constant},
        {"f([a, b])", at::argument, ftype::extract},
        {"f([a for i in r])", at::argument, ftype::for_formula},
        {"f(x[1])", at::argument, ftype::element_array},
        {"x", at::expression, ftype::var_stmt},
        {"3", at::expression, ftype::constant},
        {"bx.or_s([a, b])", at::expression, ftype::bx_expression},
        {"bx.one()", at::expression, ftype::bx_expression},
        {"bx.or_s([a]).x", at::expression, ftype::function},
        {"x[1, 2]", at::expression, ftype::element_array},
        {"x(1, 2)", at::expression, ftype::element_array_with_parent},
        {"z(1, 2)", at::expression, ftype::function},
        {"FormulaPB(a, b, c)", at::expression, ftype::pb_inequality},
        {long_name + "(1)", at::expression, ftype::element_array_with_parent},
        {"~f(a)", at::expression, ftype::logic},
        {"a + b", at::expression, ftype::logic},
        {"a % b", at::expression, ftype::none},
        {"(a)", at::expression, ftype::parent_expr},
        {"[a, b]", at::expression, ftype::parent_expr},
        {"{a}", at::expression, ftype::next_child},
        {"[a for i in r]", at::for_clause, ftype::for_args},
        {"[a for i in r if c]", at::expression, ftype::parent_expr},
    };
    mission m = make_mission();
    const check_type_formula check(&m);
    for (const auto& r : rows) {
        parsed_line line(r.text);
        antlr4::tree::ParseTree* node = nullptr;
        switch (r.node) {
        case at::argument: node = u::get_first_element<P::ArgumentContext>(line.tree); break;
        case at::expression: node = u::get_first_element<P::ExprContext>(line.tree); break;
        case at::for_clause: node = u::get_first_element<P::Comp_forContext>(line.tree); break;
        }
        // A missing node must stop the test, because a null pointer is itself classified as none
        // and would quietly satisfy the rows that expect none, such as f(3.5) and a % b.
        ASSERT_NE(node, nullptr) << r.text;
        // The kinds are compared by their names, so that a failing row prints words instead of
        // enum numbers.
        EXPECT_EQ(type_to_string(check.type_of_expr(node)), std::string(type_to_string(r.kind))) << r.text;
    }
    EXPECT_EQ(check.type_of_expr(nullptr), ftype::none);
    // The if clause itself.
    parsed_line filtered("[a for i in r if c]");
    EXPECT_EQ(check.type_of_expr(u::get_first_element<P::Comp_iterContext>(filtered.tree)), ftype::if_op);
}

TEST(classification, statement_is_a_comparison_or_a_plain_expression) {
    const std::pair<std::string, ftype> rows[] = {
        {"a < b", ftype::inequality}, {"f(a)", ftype::foralls_stmt}, {"not a", ftype::none}};
    for (const auto& [text, kind] : rows) {
        parsed_line line(text);
        // This query is static: it judges the shape of the statement alone and needs neither a
        // mission nor a dictionary.
        EXPECT_EQ(check_type_formula::check_is_formula_type(u::get_first_element<P::TestlistContext>(line.tree)), kind)
            << text;
    }
    EXPECT_EQ(check_type_formula::check_is_formula_type(nullptr), ftype::none);
}

TEST(classification, parse_tree_queries) {
    parsed_line element("x[1, 2]");
    P::ArgumentsContext* arguments = u::get_argument_context(element.tree);
    ASSERT_NE(arguments, nullptr);
    // The bracket token shows that the arguments found are the index list of x, not a call in
    // parentheses.
    EXPECT_NE(arguments->OPEN_BRACKET(), nullptr);
    // A method name without arguments, and an atom that is no name.
    EXPECT_EQ(u::get_argument_context(parsed_line("f.g").tree), nullptr);
    // The temporary line lives until the end of the full expression, so its tree is still valid
    // during the query; the result must not be kept beyond that.
    EXPECT_EQ(u::get_argument_context(parsed_line("[a](1)").tree), nullptr);

    // Only a bare atom is the expression of an argument.
    const std::pair<std::string, std::string> args[] = {{"f(x)", "x"}, {"f([a, b])", "[a,b]"}, {"f(x + 1)", ""},
                                                        {"f(i = 1)", ""}, {"f(a for a in r)", "a"}};
    for (const auto& [text, expected] : args) {
        parsed_line line(text);
        // A null result is turned into the empty text below, so an empty expectation means that
        // the argument has no bare expression. The text of a node joins its tokens without the
        // blanks, hence [a, b] is expected as [a,b].
        P::ExprContext* e = u::get_expr_from_arg(u::get_first_element<P::ArgumentContext>(line.tree));
        EXPECT_EQ(e != nullptr ? e->getText() : std::string(), expected) << text;
    }

    parsed_line display("(a + b)");
    // The parentheses wrap exactly one expression, so the query steps inside and finds a + b. The
    // bare sum further down has two operand expressions, which leaves no single child to return,
    // and the answer is null.
    P::ExprContext* inner = u::find_child_expr_once_child(u::get_first_element<P::ExprContext>(display.tree));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getText(), "a+b");
    parsed_line sum("a + b");
    EXPECT_EQ(u::find_child_expr_once_child(u::get_first_element<P::ExprContext>(sum.tree)), nullptr);
}

}  // namespace
}  // namespace zb::enc::testing
