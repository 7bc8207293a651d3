/*
 * Sorts a parse tree node into a kind by asking shape questions in a fixed order and taking the
 * first that holds. type_of_expr sets that order, and the order matters because the shapes
 * overlap. Some tests look only at the node they are given, while others first descend to an
 * expression below it through the tree helpers. The block test also reads the variable dictionary
 * of the mission; the rest depend on the tree alone. Missing children are answered with false,
 * null or none, so a node of an unexpected class simply fails a test.
 */
#include "encoder/formula/ast/check_type_formula.h"

#include "encoder/formula/ast/utils_analyzeer.h"
#include "encoder/formula/var_dictionary.h"

namespace zb::enc {

using P = antlr_pp::TParser2;
using u = utils_analyzeer;

namespace {

// Null has two meanings here: there is no expression below the node, or the expression has no atom
// of its own, as with a + b. Callers must test for it before using the atom.
P::AtomContext* atom_of_first_expr(antlr4::tree::ParseTree* node) {
    P::ExprContext* e = u::get_first_element<P::ExprContext>(node);
    return e != nullptr ? e->atom() : nullptr;
}

// The empty string stands for "no name at the top", so a caller can compare the result without a
// null check.
std::string top_name(antlr4::tree::ParseTree* node) {
    P::AtomContext* atom = atom_of_first_expr(node);
    return atom != nullptr && atom->name() != nullptr ? atom->name()->getText() : std::string();
}

// The first element of a display when it is a plain expression.
P::ExprContext* first_display_expr(P::Testlist_compContext* display) {
    // Callers pass testlist_comp() unchecked, so a null display is expected. For [a < b] the
    // comparison holds two comparisons and no expression, which makes the final expr() null.
    if (display == nullptr || display->test().empty()) return nullptr;
    auto logical = display->test(0)->logical_test();
    if (logical.empty() || logical[0]->comparison() == nullptr) return nullptr;
    return logical[0]->comparison()->expr();
}

// How many operands the arithmetic reading of an expression gives its
// node: a lone name or decimal integer one, a parenthesised expression what
// its content gives, an operator expression one per operand.
std::size_t math_operands(P::ExprContext* e) {
    if (e == nullptr || e->children.empty()) return 0;
    // Operator tokens are not expressions and are not counted: a + b gives 2. An indexed name such
    // as x[i] is an atom followed by a trailer, with no direct expression child, and gives 0.
    if (e->children.size() > 1) {
        std::size_t operands = 0;
        for (auto* child : e->children)
            if (dynamic_cast<P::ExprContext*>(child) != nullptr) ++operands;
        return operands;
    }
    auto* atom = dynamic_cast<P::AtomContext*>(e->children.front());
    if (atom == nullptr || atom->children.empty()) return 0;
    antlr4::tree::ParseTree* first = atom->children.front();
    if (dynamic_cast<P::NameContext*>(first) != nullptr) return 1;
    if (auto* number = dynamic_cast<P::NumberContext*>(first)) {
        auto* integer = number->children.empty() ? nullptr : dynamic_cast<P::IntegerContext*>(number->children.front());
        // Only a decimal integer counts as an operand; another kind of literal gives 0, the same
        // as a shape that is not arithmetic.
        return integer != nullptr && integer->DECIMAL_INTEGER() != nullptr ? 1 : 0;
    }
    // Brackets add no operand of their own, so ((7)) gives 1 and (a + b) gives 2. A comparison
    // inside them has no direct expression, and the recursion then ends at the null test with 0.
    if (atom->OPEN_PAREN() != nullptr && atom->testlist_comp() != nullptr && !atom->testlist_comp()->children.empty()) {
        auto* test = dynamic_cast<P::TestContext*>(atom->testlist_comp()->children.front());
        P::Logical_testContext* logical = test != nullptr ? test->logical_test(0) : nullptr;
        P::ComparisonContext* comparison = logical != nullptr ? logical->comparison() : nullptr;
        return comparison != nullptr ? math_operands(comparison->expr()) : 0;
    }
    return 0;
}

}  // namespace

bool check_type_formula::check_argument_empty_atom(tree* node) const {
    auto* argument = dynamic_cast<P::ArgumentContext*>(node);
    if (argument == nullptr || argument->test().empty()) return false;
    auto logical = argument->test(0)->logical_test();
    if (logical.empty() || logical[0]->comparison() == nullptr || logical[0]->comparison()->expr() == nullptr) return false;
    // An element between the brackets would be a third child of the atom, so the count of two is
    // what separates [] from [a].
    P::AtomContext* atom = logical[0]->comparison()->expr()->atom();
    // The atom's tree text is "(atom [ ])": the two brackets and nothing
    // between them.
    return atom != nullptr && atom->children.size() == 2 && atom->OPEN_BRACKET() != nullptr &&
           atom->CLOSE_BRACKET() != nullptr;
}

bool check_type_formula::check_is_variable(tree* node) {
    if (dynamic_cast<P::NameContext*>(node) != nullptr) return true;
    auto* e = dynamic_cast<P::ExprContext*>(node);
    // The child count keeps indexed names out: x is a lone atom, while x[i] has a trailer as
    // second child and is left to the array rules.
    return e != nullptr && e->children.size() <= 1 && e->atom() != nullptr && e->atom()->name() != nullptr;
}

bool check_type_formula::check_is_const_in_arg(tree* node) {
    P::ExprContext* e = u::get_expr_from_arg(node);
    // number() alone would also accept literals that are not integers, so the integer child is
    // required too.
    return e != nullptr && e->atom() != nullptr && e->atom()->number() != nullptr &&
           e->atom()->number()->integer() != nullptr;
}

bool check_type_formula::check_is_var_in_arg(tree* node) {
    P::ExprContext* e = u::get_expr_from_arg(node);
    return e != nullptr && e->atom() != nullptr && e->atom()->name() != nullptr;
}

// Looks at direct children only and skips those that are not tests, such as separators. In a < b
// the first child of the comparison is another comparison, which gives inequality; in a + b it is
// an expression, which gives foralls_stmt.
bformula_type check_type_formula::check_is_formula_type(tree* node) {
    if (node == nullptr) return bformula_type::none;
    for (auto* child : node->children) {
        auto* test = dynamic_cast<P::TestContext*>(child);
        if (test == nullptr || test->children.empty()) continue;
        auto* logical = dynamic_cast<P::Logical_testContext*>(test->children.front());
        if (logical == nullptr || logical->children.empty()) continue;
        auto* comparison = dynamic_cast<P::ComparisonContext*>(logical->children.front());
        if (comparison == nullptr || comparison->children.empty()) continue;
        antlr4::tree::ParseTree* first = comparison->children.front();
        if (dynamic_cast<P::ComparisonContext*>(first) != nullptr) return bformula_type::inequality;
        if (dynamic_cast<P::ExprContext*>(first) != nullptr) return bformula_type::foralls_stmt;
    }
    return bformula_type::none;
}

bool check_type_formula::check_is_bx_expr(tree* node) {
    P::ExprContext* e = u::get_first_element<P::ExprContext>(node);
    // A second chained trailer would make three children, so such a chain is not taken as a bx
    // expression.
    if (e == nullptr || e->children.size() != 2) return false;
    auto* atom = dynamic_cast<P::AtomContext*>(e->children[0]);
    return atom != nullptr && dynamic_cast<P::TrailerContext*>(e->children[1]) != nullptr && atom->name() != nullptr &&
           atom->name()->getText() == "bx";
}

// The lookup uses the name as shortened by cut_name, not the text in the tree. Without a
// dictionary in the mission no name counts as a block, and x(i, j) is then classified as a
// function.
bool check_type_formula::check_business_variable(tree* node) const {
    const std::string name = cut_name(top_name(node));
    return !name.empty() && m->dictionary && m->dictionary->find(name) != nullptr;
}

bool check_type_formula::check_is_pb_inequality(tree* node) { return top_name(node) == "FormulaPB"; }

// Only tokens directly under the first expression are examined. The plus in x[i + 1] lies deeper,
// inside the trailer, and does not make the whole expression logic.
bool check_type_formula::check_is_logic(tree* node) {
    P::ExprContext* e = u::get_first_element<P::ExprContext>(node);
    if (e == nullptr) return false;
    for (auto* child : e->children) {
        auto* token = dynamic_cast<antlr4::tree::TerminalNode*>(child);
        if (token == nullptr) continue;
        switch (token->getSymbol()->getType()) {
        case P::AND_OP: case P::OR_OP: case P::NOT_OP: case P::ADD: case P::MINUS: case P::STAR: case P::DIV:
        case P::POWER: return true;
        default: break;
        }
    }
    return false;
}

// Accepts only a node that is itself an expression and does not ask which bracket opens the atom.
// The two list tests below descend from the node first and insist on a square bracket.
bool check_type_formula::check_parent_expr(tree* node) {
    auto* e = dynamic_cast<P::ExprContext*>(node);
    return e != nullptr && e->atom() != nullptr && first_display_expr(e->atom()->testlist_comp()) != nullptr;
}

// Differs from check_is_for_formula only in the comp_for test, so one display never satisfies
// both. An empty display satisfies neither.
bool check_type_formula::check_is_extract(tree* node) {
    P::AtomContext* atom = atom_of_first_expr(node);
    return atom != nullptr && atom->OPEN_BRACKET() != nullptr && atom->testlist_comp() != nullptr &&
           !atom->testlist_comp()->test().empty() && atom->testlist_comp()->comp_for() == nullptr;
}

bool check_type_formula::check_is_for_formula(tree* node) {
    P::AtomContext* atom = atom_of_first_expr(node);
    return atom != nullptr && atom->OPEN_BRACKET() != nullptr && atom->testlist_comp() != nullptr &&
           !atom->testlist_comp()->test().empty() && atom->testlist_comp()->comp_for() != nullptr;
}

bool check_type_formula::check_is_for_args(tree* node) { return dynamic_cast<P::Comp_forContext*>(node) != nullptr; }

bool check_type_formula::check_is_if(tree* node) {
    P::Comp_iterContext* clause = u::get_first_element<P::Comp_iterContext>(node);
    return clause != nullptr && clause->IF() != nullptr;
}

bool check_type_formula::check_range(tree* node) {
    auto* argument = dynamic_cast<P::ArgumentContext*>(node);
    // The three children are the counter, the equals sign and the value, so a range passed without
    // a counter is not accepted.
    if (argument == nullptr || argument->children.size() != 3) return false;
    P::NameContext* name = u::get_first_element<P::NameContext>(argument->children.back());
    return name != nullptr && name->NAME() != nullptr && name->NAME()->getText() == "range";
}

bool check_type_formula::check_is_const(tree* node) {
    // The arithmetic reading follows the first children down to an
    // expression; only the number of operands it would give is needed.
    for (tree* at = node; at != nullptr && !at->children.empty(); at = at->children.front())
        if (auto* e = dynamic_cast<P::ExprContext*>(at)) return math_operands(e) == 1;
    return false;
}

bformula_type check_type_formula::type_of_expr(tree* node) const {
    using t = bformula_type;
    if (node == nullptr) return t::none;
    if (check_argument_empty_atom(node)) return t::test_empty_atom;
    // Asked early because a lone name also counts as one arithmetic operand and would otherwise
    // satisfy check_is_const further down.
    if (check_is_variable(node)) return t::var_stmt;
    if (check_is_const_in_arg(node)) return t::const_in_arg;
    if (check_is_var_in_arg(node)) return t::var_in_arg;
    // Only the inequality answer is used here; a foralls_stmt answer falls through to the more
    // specific rules below.
    if (check_is_formula_type(node) == t::inequality) return t::inequality;
    // Must come before the argument rules, which would see the call parentheses of bx.or_s(...)
    // and could report a plain function.
    if (check_is_bx_expr(node)) return t::bx_expression;
    if (P::ArgumentsContext* arguments = u::get_argument_context(node)) {
        // A round bracket is ambiguous: it may index a declared block, open a FormulaPB or call a
        // function, so the dictionary is asked first and function is what remains. A square
        // bracket needs no lookup.
        if (arguments->OPEN_PAREN() != nullptr) {
            if (check_business_variable(node)) return t::element_array_with_parent;
            if (check_is_pb_inequality(node)) return t::pb_inequality;
            return t::function;
        }
        if (arguments->OPEN_BRACKET() != nullptr) return t::element_array;
    }
    if (check_is_logic(node)) return t::logic;
    if (check_parent_expr(node)) return t::parent_expr;
    if (check_is_extract(node)) return t::extract;
    if (check_is_for_formula(node)) return t::for_formula;
    if (check_is_for_args(node)) return t::for_args;
    if (check_is_if(node)) return t::if_op;
    if (check_range(node)) return t::range;
    if (check_is_const(node)) return t::constant;
    // Last resort: only the presence of a deeper expression is tested, and the caller has to go
    // down to it itself.
    if (u::find_child_expr_once_child(node) != nullptr) return t::next_child;
    return t::none;
}

}  // namespace zb::enc
