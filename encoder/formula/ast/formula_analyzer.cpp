/*
 * Turns the parse tree of one statement into nodes stored in the mission. parse_statement
 * separates the Foralls annotation, whose ranges go through parse_range_value, from a formula,
 * which descends through parse_test and parse_expr to the operators, elements, calls and displays.
 * Indexes and bounds take a separate path, parse_math, which accepts integer arithmetic only. A
 * refusal adds a text to the mission's errors and returns null, and callers hand the null upwards.
 * The mission's is_block has to be set before parsing, because it decides whether x(i) is an
 * element or a call.
 */
#include "encoder/formula/ast/formula_analyzer.h"

#include <cerrno>
#include <cstdlib>

#include "core/services/log.h"

namespace zb::enc {

using P = antlr_pp::TParser2;

namespace {

// The single test of an expression statement, or null for the starred and
// tuple forms.
P::TestContext* single_test(P::Testlist_star_exprContext* list) {
    if (list == nullptr) return nullptr;
    if (list->testlist() != nullptr) {
        auto tests = list->testlist()->test();
        // A trailing comma makes a tuple in Python even with one item, so "x," has one test but is
        // still refused here.
        return tests.size() == 1 && list->testlist()->COMMA().empty() ? tests[0] : nullptr;
    }
    return nullptr;
}

// The expression of a test that is a plain expression (no comparison, no
// logical operator, no conditional).
P::ExprContext* plain_expr(P::TestContext* test) {
    // A test may nest a conditional, a logical operator and a comparison around the expression,
    // and each layer is peeled off only if it adds nothing. With "and", "or" or "not" the logical
    // test has no comparison of its own; with "a < b" the comparison has no expression of its own.
    // Null therefore means that some operator of these layers is present.
    if (test == nullptr || test->IF() != nullptr || test->LAMBDA() != nullptr) return nullptr;
    auto logical = test->logical_test();
    if (logical.size() != 1) return nullptr;
    P::ComparisonContext* comparison = logical[0]->comparison();
    if (comparison == nullptr || comparison->expr() == nullptr) return nullptr;
    return comparison->expr();
}

// The atom at the top of a statement's expression, looking through ~.
P::AtomContext* top_atom(P::TestContext* test) {
    P::ExprContext* e = plain_expr(test);
    // Only ~ is looked through, so ~bx.and_s(a, b) is found by its atom bx, while a & b stops at
    // the operator and gives null.
    while (e != nullptr && e->oper != nullptr && e->oper->getType() == P::NOT_OP && !e->expr().empty())
        e = e->expr(0);
    return e != nullptr ? e->atom() : nullptr;
}

// Reads a decimal integer literal; false when it is no decimal integer or
// lies outside 64 bits.
bool read_integer(P::NumberContext* number, bool negative, std::int64_t& out) {
    // Floats and the other integer notations have no DECIMAL_INTEGER token and are refused here.
    if (number == nullptr || number->integer() == nullptr || number->integer()->DECIMAL_INTEGER() == nullptr)
        return false;
    const std::string text = number->integer()->DECIMAL_INTEGER()->getText();
    // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would make
    // a good number look too large.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    // The digits are read without their sign, so the value is not negative and negating it cannot
    // overflow. The price is that the lowest 64-bit number is refused, as its digits alone exceed
    // the maximum.
    out = negative ? -value : value;
    return true;
}

std::string name_text(P::NameContext* name) { return name != nullptr ? name->getText() : std::string(); }

}  // namespace

// parse_math, parse_test and parse_expr create a depth_guard and then ask here, before they
// descend. A depth equal to the limit still passes. The flag keeps the error to one entry, since
// many branches of one deep formula can reach the limit; the callers return null without adding a
// text.
bool formula_analyzer::too_deep() {
    if (depth <= c_max_nesting_depth) return false;
    if (!depth_reported) {
        depth_reported = true;
        m->errors.push_back("expression nesting is deeper than " + std::to_string(c_max_nesting_depth) + " levels");
    }
    return true;
}

// Returns an empty expr_ptr so that a formula builder can refuse in one statement. Functions that
// return a math_ptr, a range or a bool call it for the text and then return their own empty value.
expr_ptr formula_analyzer::fail(const std::string& text) {
    m->errors.push_back(text);
    return {};
}

void formula_analyzer::parse_statement(P::StmtContext* statement) {
    if (statement == nullptr || statement->simple_stmt() == nullptr) return;
    // Only the first small statement of the line is considered. Other kinds of statement, such as
    // an import, are passed over without an error, because a source may hold more than formulas.
    auto smalls = statement->simple_stmt()->small_stmt();
    if (smalls.empty()) return;
    auto* expr_stmt = dynamic_cast<P::Expr_stmtContext*>(smalls[0]);
    if (expr_stmt == nullptr) return;
    P::TestContext* test = single_test(expr_stmt->testlist_star_expr());
    P::AtomContext* atom = top_atom(test);
    if (expr_stmt->assign_part() != nullptr) {
        // Any other assignment is skipped silently. A later Foralls replaces the ranges of an
        // earlier one, as the mission has a single place for them.
        if (atom == nullptr || name_text(atom->name()) != "Foralls") return;
        auto foralls = std::make_shared<foralls_stmt>();
        parse_foralls(expr_stmt->assign_part(), *foralls);
        m->foralls_statement = foralls;
        return;
    }
    // A lone string, None or ... is a comment; a statement whose top is an
    // operator or a comparison has no atom there and is not a formula.
    if (atom == nullptr || (atom->children.size() == 1 && atom->name() == nullptr)) return;
    auto statement_node = std::make_shared<foralls_stmt>();
    // The node is stored even when the parse was refused, so its expression may be null. Whoever
    // reads the statement has to test it or look at the mission's errors first.
    statement_node->expression = parse_test(test);
    m->expression_statement = statement_node;
}

void formula_analyzer::parse_foralls(P::Assign_partContext* assign, foralls_stmt& target) {
    // Only the annotation form "Foralls: {...}" carries ranges.
    if (assign->COLON() == nullptr || assign->test() == nullptr) return;
    P::ExprContext* e = plain_expr(assign->test());
    if (e == nullptr || e->atom() == nullptr || e->atom()->dictorsetmaker() == nullptr) return;
    auto tests = e->atom()->dictorsetmaker()->test();
    // The tests of a dictionary display alternate between key and value, so k points at the values
    // 1, 3, 5 and k - 1 at their keys. A last key without a value is not visited.
    for (std::size_t k = 1; k < tests.size(); k += 2) {
        P::AtomContext* key = top_atom(tests[k - 1]);
        if (key == nullptr) continue;
        std::string counter = key->getText();
        // A counter may be written as a name or as a quoted string, and both 'i' and "i" become i.
        // The size test keeps at least one character between the quotes.
        if (counter.size() > 2 && (counter.front() == '\'' || counter.front() == '"') && counter.back() == counter.front())
            counter = counter.substr(1, counter.size() - 2);
        auto values = parse_range_value(cut_name(counter), tests[k]);
        // A null range has already left its reason in the errors; it is left out so that the list
        // holds only usable pointers.
        if (values) target.foralls.push_back(values);
    }
}

// The value takes one of three shapes: a call with bounds, a list display, or anything else, which
// becomes a range without elements. A list with one bad entry gives null for the whole range,
// because dropping the entry would change the values the counter runs over.
std::shared_ptr<range> formula_analyzer::parse_range_value(const std::string& counter, P::TestContext* value) {
    P::ExprContext* e = plain_expr(value);
    if (e != nullptr && e->atom() != nullptr && !e->trailer().empty()) {
        auto bounds = std::make_shared<range>(range_type::bounds);
        bounds->name = counter;
        // The result is not tested: on failure the target is left as it was, so the range stays
        // without elements and counts as one without bounds, just like a bare name.
        read_range_call(e->trailer(0), *bounds);
        return bounds;
    }
    if (e != nullptr && e->atom() != nullptr && e->atom()->OPEN_BRACKET() != nullptr) {
        auto list = std::make_shared<range>(range_type::list);
        list->name = counter;
        if (auto* display = e->atom()->testlist_comp(); display != nullptr) {
            if (display->comp_for() != nullptr) {
                fail("range <" + counter + ">: a generator cannot list the values of a range");
                return {};
            }
            for (auto* test : display->test()) {
                math_ptr v = parse_math_test(test);
                if (!v) return {};
                list->elements.push_back(v);
            }
        }
        return list;
    }
    // A bare name or number: a range without bounds, refused when it is read.
    auto empty = std::make_shared<range>(range_type::bounds);
    empty->name = counter;
    return empty;
}

// Accepts range(end) and range(begin, end) and touches the target only once every bound is parsed,
// so a false result leaves it unchanged. Callers add their own text for a wrong shape, while a
// bound that fails to parse has already reported itself.
bool formula_analyzer::read_range_call(P::TrailerContext* trailer, range& target) {
    if (trailer == nullptr || trailer->arguments() == nullptr || trailer->arguments()->OPEN_PAREN() == nullptr ||
        trailer->arguments()->arglist() == nullptr)
        return false;
    auto arglist = trailer->arguments()->arglist();
    auto args = arglist->argument();
    // Between n arguments stand n - 1 commas, so an equal count means a trailing comma: range(2,
    // 7,) has two of each and is refused.
    if (!arglist->COMMA().empty() && arglist->COMMA().size() >= args.size()) return false;
    std::vector<math_ptr> bounds;
    for (auto* arg : args) {
        if (arg->test().size() != 1 || arg->ASSIGN() != nullptr || arg->comp_for() != nullptr) return false;
        math_ptr v = parse_math_test(arg->test(0));
        if (!v) return false;
        bounds.push_back(v);
    }
    if (bounds.size() == 1) {
        // The missing begin is filled in with 0, so range(5) is stored like range(0, 5) and later
        // readers need to handle only the form with two elements.
        target.elements = {make_math_number(0, m), bounds[0]};
    } else if (bounds.size() == 2) {
        target.elements = bounds;
    } else {
        return false;
    }
    return true;
}

// Unwraps a test for parse_math. Indexes, bounds, list entries and parenthesised parts come
// through here, so a comparison or a conditional inside any of them gets the same error.
math_ptr formula_analyzer::parse_math_test(P::TestContext* test) {
    P::ExprContext* e = plain_expr(test);
    if (e == nullptr) {
        fail("an index or a bound must be an integer expression");
        return {};
    }
    return parse_math(e);
}

math_ptr formula_analyzer::parse_math(P::ExprContext* expr) {
    depth_guard guard(*this);
    if (too_deep()) return {};
    if (expr->oper == nullptr) {
        P::AtomContext* atom = expr->atom();
        // A trailer means a call or an index, as in n[0] or f(i), and neither has an integer value
        // during the parse.
        if (atom == nullptr || !expr->trailer().empty()) {
            fail("an index must be an integer, a counter or arithmetic over them");
            return {};
        }
        if (atom->name() != nullptr) return make_math_var(atom->name()->getText(), m);
        if (atom->number() != nullptr) {
            std::int64_t value = 0;
            if (!read_integer(atom->number(), atom->MINUS() != nullptr, value)) {
                fail("<" + atom->number()->getText() + "> is not a decimal integer of 64 bits");
                return {};
            }
            // The literal was read with 64 bits, and a math_number takes an int. The test must
            // come before the cast, which would otherwise silently change the value.
            if (value < INT32_MIN || value > INT32_MAX) {
                fail("index value " + std::to_string(value) + " is outside the 32-bit range");
                return {};
            }
            return make_math_number(static_cast<int>(value), m);
        }
        // Parentheses only group here, so they give no node of their own. The conditions admit
        // exactly one test and keep out the tuple (i,) and a generator.
        if (atom->OPEN_PAREN() != nullptr && atom->testlist_comp() != nullptr &&
            atom->testlist_comp()->test().size() == 1 && atom->testlist_comp()->comp_for() == nullptr &&
            atom->testlist_comp()->COMMA().empty())
            return parse_math_test(atom->testlist_comp()->test(0));
        fail("an index must be an integer, a counter or arithmetic over them");
        return {};
    }
    const std::size_t type = expr->oper->getType();
    auto operands = expr->expr();
    if (operands.size() == 1) {
        math_ptr inner = parse_math(operands[0]);
        if (!inner) return {};
        if (type == P::ADD) return inner;
        // A minus node with one operand is a negation, and one with more is a subtraction, so code
        // that evaluates the node has to look at the number of operands. A unary plus leaves no
        // node.
        if (type == P::MINUS) return make_math_op(math_expr::op::minus, {inner}, m);
        fail("operator <" + expr->oper->getText() + "> is not allowed in an index");
        return {};
    }
    math_expr::op operation;
    switch (type) {
    case P::ADD: operation = math_expr::op::plus; break;
    case P::MINUS: operation = math_expr::op::minus; break;
    case P::STAR: operation = math_expr::op::multiply; break;
    case P::DIV:
    // Both / and // become the same div node, but the chain below compares token types, so a / b
    // // c still gives a div node inside another.
    case P::IDIV: operation = math_expr::op::div; break;
    default:
        fail("operator <" + expr->oper->getText() + "> is not allowed in an index");
        return {};
    }
    // A left-leaning chain of one operator is flattened without recursion.
    std::vector<P::ExprContext*> right_operands;
    P::ExprContext* left = expr;
    // The tree of a + b + c is ((a + b) + c). The walk collects c, then b, and stops at a, so the
    // loop below goes backwards to restore the order a, b, c. A different operator ends the walk,
    // and a - b + c becomes a plus node whose first operand is the minus node. The nesting depth
    // grows by one however long the chain is.
    while (left->oper != nullptr && left->oper->getType() == type && left->expr().size() == 2) {
        right_operands.push_back(left->expr(1));
        left = left->expr(0);
    }
    std::vector<math_ptr> args;
    math_ptr first = parse_math(left);
    if (!first) return {};
    args.push_back(first);
    for (auto it = right_operands.rbegin(); it != right_operands.rend(); ++it) {
        math_ptr next = parse_math(*it);
        if (!next) return {};
        args.push_back(next);
    }
    return make_math_op(operation, args, m);
}

expr_ptr formula_analyzer::parse_test(P::TestContext* test) {
    depth_guard guard(*this);
    if (too_deep() || test == nullptr) return {};
    if (test->IF() != nullptr || test->LAMBDA() != nullptr)
        return fail("conditional and lambda expressions are not formulas");
    auto logical = test->logical_test();
    // With "not", "and" and "or" the logical test has no comparison, which is how the keywords are
    // recognised.
    if (logical.size() != 1 || logical[0]->comparison() == nullptr)
        return fail("use bx.and_s, bx.or_s and ~ instead of the keywords and, or, not");
    P::ComparisonContext* comparison = logical[0]->comparison();
    // The grammar wraps a plain expression in a comparison as well; it has an expression of its
    // own only if no comparison operator was used.
    if (comparison->expr() != nullptr) return parse_expr(comparison->expr());
    return parse_comparison(comparison);
}

expr_ptr formula_analyzer::parse_comparison(P::ComparisonContext* comparison) {
    auto sides = comparison->comparison();
    // For a < b < c the left side is itself a comparison and has no expression, so the test for
    // expressions refuses the chain although there are two sides.
    if (sides.size() != 2 || sides[0]->expr() == nullptr || sides[1]->expr() == nullptr)
        return fail("a chained comparison is not a pseudo-Boolean constraint");
    auto node = std::make_shared<inequality>();
    if (comparison->EQUALS() != nullptr) node->rel = inequality::relation::equal;
    else if (comparison->LESS_THAN() != nullptr) node->rel = inequality::relation::less;
    else if (comparison->GREATER_THAN() != nullptr) node->rel = inequality::relation::great;
    else return fail("comparison operator not supported; use ==, < or >, or FormulaPB with pb.Comparator_type");
    expr_ptr lhs = parse_expr(sides[0]->expr());
    if (!lhs) return {};
    node->add_expression(lhs);
    // The right side is parsed as an index expression, which fixes the direction: x[1] + x[2] < 3
    // gives the relation less with bound 3, while 3 > x[1] is refused because an element cannot be
    // a bound.
    node->bound = parse_math(sides[1]->expr());
    if (!node->bound) return {};
    return node;
}

expr_ptr formula_analyzer::parse_expr(P::ExprContext* expr) {
    depth_guard guard(*this);
    if (too_deep() || expr == nullptr) return {};
    // An expression without an operator is an atom with its trailers. Both branches call back into
    // parse_expr or parse_test for their operands, which is why the depth is counted here.
    if (expr->oper == nullptr) return parse_atom_expr(expr);
    return parse_binary(expr);
}

expr_ptr formula_analyzer::parse_binary(P::ExprContext* expr) {
    const std::size_t type = expr->oper->getType();
    auto operands = expr->expr();
    if (operands.size() == 1) {
        logic_expr::op operation;
        if (type == P::NOT_OP) operation = logic_expr::op::neg;
        else if (type == P::MINUS) operation = logic_expr::op::minus;
        else if (type == P::ADD) return parse_expr(operands[0]);
        else return fail("operator <" + expr->oper->getText() + "> is not supported");
        expr_ptr inner = parse_expr(operands[0]);
        if (!inner) return {};
        auto node = std::make_shared<logic_expr>(operation);
        node->add_expression(inner);
        return node;
    }
    logic_expr::op operation;
    switch (type) {
    case P::AND_OP: operation = logic_expr::op::and_; break;
    case P::OR_OP: operation = logic_expr::op::or_; break;
    case P::ADD: operation = logic_expr::op::plus; break;
    case P::MINUS: operation = logic_expr::op::minus; break;
    case P::STAR: operation = logic_expr::op::multi; break;
    case P::DIV: operation = logic_expr::op::div; break;
    case P::POWER: operation = logic_expr::op::power; break;
    default: return fail("operator <" + expr->oper->getText() + "> is not supported");
    }
    auto node = std::make_shared<logic_expr>(operation);
    // Powers are not flattened, since regrouping a ** b ** c would change its value. Each one
    // keeps a node with its operands as the grammar grouped them.
    if (operation == logic_expr::op::power) {
        for (auto* operand : operands) {
            expr_ptr child = parse_expr(operand);
            if (!child) return {};
            node->add_expression(child);
        }
        return node;
    }
    // Flatten a left-leaning chain of + (or of one other operator) into one
    // node, walking it iteratively; a - b - c keeps a first and subtracts
    // every later operand.
    std::vector<P::ExprContext*> right_operands;
    P::ExprContext* left = expr;
    // For a & b & c & d the walk collects d, c and b and stops at a, which is the only operand of
    // the chain that is still on the left. A parenthesised part is an atom, so a - (b - c) keeps
    // its inner node and its meaning.
    while (left->oper != nullptr && left->oper->getType() == type && left->expr().size() == 2) {
        right_operands.push_back(left->expr(1));
        left = left->expr(0);
    }
    expr_ptr first = parse_expr(left);
    if (!first) return {};
    node->add_expression(first);
    // The operands were collected from right to left; going backwards puts them in the order of
    // the source, which minus and div depend on.
    for (auto it = right_operands.rbegin(); it != right_operands.rend(); ++it) {
        expr_ptr next = parse_expr(*it);
        if (!next) return {};
        node->add_expression(next);
    }
    return node;
}

namespace {

// An element reads its first trailer as the index list; conversions the
// modelling layer appends (`x(i).to_pb()`, `x(i).to_bx()`) name no index and
// are passed over. A second index list (`x[1][2]`) is refused.
bool only_method_calls_follow(const std::vector<P::TrailerContext*>& trailers) {
    // Starts at 1 because the first trailer is the index list, which parse_element reads.
    for (std::size_t k = 1; k < trailers.size(); ++k)
        if (trailers[k]->DOT() == nullptr) return false;
    return true;
}

}  // namespace

// The order of the tests decides what a name means. A name without trailers is a counter, then
// come bx operations, bracketed elements, elements of a known block in parentheses, and last the
// named calls, which refuse whatever does not fit.
expr_ptr formula_analyzer::parse_atom_expr(P::ExprContext* expr) {
    P::AtomContext* atom = expr->atom();
    if (atom == nullptr) return fail("expression without an atom");
    auto trailers = expr->trailer();
    if (atom->name() != nullptr) {
        const std::string name = atom->name()->getText();
        if (trailers.empty()) {
            auto counter = std::make_shared<var_stmt>();
            counter->name = cut_name(name);
            return counter;
        }
        // The operation and its arguments form one trailer, so exactly one is expected. Something
        // like bx.and_s(a).f() falls through to parse_call, which refuses a dot straight after the
        // name.
        if (name == "bx" && trailers.size() == 1 && trailers[0]->DOT() != nullptr) return parse_bx_call(trailers[0]);
        P::ArgumentsContext* arguments = trailers[0]->arguments();
        // Brackets can only mean an element, so the array needs no declaration at this point.
        if (trailers[0]->DOT() == nullptr && arguments != nullptr && arguments->OPEN_BRACKET() != nullptr) {
            if (!only_method_calls_follow(trailers))
                return fail("element <" + name + "> takes one index list: write " + name + "[i, j]");
            return parse_element(name, arguments);
        }
        // Parentheses fit both an element and a call, so x(1) is an element only if is_block is
        // set and knows the name. The name is shortened by cut_name first, the same form in which
        // the element is stored.
        if (trailers[0]->DOT() == nullptr && arguments != nullptr && m->is_block && m->is_block(cut_name(name))) {
            if (!only_method_calls_follow(trailers))
                return fail("element <" + name + "> takes one index list: write " + name + "(i, j)");
            return parse_element(name, arguments);
        }
        return parse_call(name, expr);
    }
    if (!trailers.empty()) return fail("a display or a number cannot be called or indexed");
    if (atom->number() != nullptr) {
        std::int64_t value = 0;
        if (!read_integer(atom->number(), atom->MINUS() != nullptr, value) || value < INT32_MIN || value > INT32_MAX)
            return fail("<" + atom->getText() + "> is not a decimal integer of 32 bits");
        auto constant = std::make_shared<var_stmt>();
        constant->set_int(static_cast<int>(value));
        // A constant and a counter share the class var_stmt, and this type is what tells them
        // apart.
        constant->set_formula_type(bformula_type::constant);
        return constant;
    }
    // Displays come last, after names and numbers. Strings, None and the other atoms fall through
    // to the refusal.
    if (atom->OPEN_BRACKET() != nullptr || atom->OPEN_PAREN() != nullptr) return parse_display(atom);
    return fail("<" + atom->getText() + "> is not part of a formula");
}

expr_ptr formula_analyzer::parse_bx_call(P::TrailerContext* trailer) {
    auto node = std::make_shared<bx_expr>();
    std::string op_name = name_text(trailer->name());
    // The operation is matched without regard to case, so bx.AND_S equals bx.and_s, and the
    // lower-case form is also the one stored in the node.
    for (char& ch : op_name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    node->op_name = op_name;
    static const std::pair<const char*, bx_expr::op> names[] = {
        {"impl_s", bx_expr::op::impl_s}, {"or_s", bx_expr::op::or_s}, {"xor_s", bx_expr::op::xor_s},
        {"and_s", bx_expr::op::and_s},   {"eq_s", bx_expr::op::eq_s}, {"ite_s", bx_expr::op::ite_s},
        {"one", bx_expr::op::one},       {"zero", bx_expr::op::zero},
    };
    // The names are distinct, so at most one entry matches. Without a match the node keeps none,
    // and the test below depends on that starting value.
    for (const auto& [text, code] : names)
        if (op_name == text) node->operation = code;
    if (node->operation == bx_expr::op::none) {
        ZB_LOG_AS(encd, error, "parse_bx_expr", "Unknown bx_expression!   %s", op_name);
        return fail("unknown Boolean operation bx." + op_name);
    }
    P::ArgumentsContext* arguments = trailer->arguments();
    // A call without arguments gives a node without children, as bx.one() and bx.zero() need. The
    // number of arguments is not compared with the operation here.
    if (arguments == nullptr || arguments->arglist() == nullptr) return node;
    for (auto* arg : arguments->arglist()->argument()) {
        if (arg->test().size() != 1 || arg->ASSIGN() != nullptr || arg->comp_for() != nullptr || arg->POWER() != nullptr)
            return fail("bx." + op_name + " takes formulas or a list of formulas");
        // A list counts as one child: bx.and_s([a, b]) has a single extract node that holds two
        // formulas, while bx.and_s(a, b) has two children. Code that reads the operands has to
        // expect both forms.
        expr_ptr child = parse_test(arg->test(0));
        if (!child) return {};
        node->add_expression(child);
    }
    return node;
}

expr_ptr formula_analyzer::parse_element(const std::string& name, P::ArgumentsContext* arguments) {
    auto node = std::make_shared<elem_array_expr>();
    node->array_name = cut_name(name);
    std::vector<P::TestContext*> indexes;
    // The grammar puts x[i, j] into a subscript list and x(i, j) into an argument list. Both
    // branches reduce to a list of tests, so the rest of the method does not depend on the
    // notation.
    if (arguments->subscriptlist() != nullptr) {
        for (auto* subscript : arguments->subscriptlist()->subscript()) {
            if (subscript->COLON() != nullptr || subscript->ELLIPSIS() != nullptr || subscript->test().size() != 1)
                return fail("element <" + name + ">: slices are not indexes");
            indexes.push_back(subscript->test(0));
        }
    } else if (arguments->arglist() != nullptr) {
        for (auto* arg : arguments->arglist()->argument()) {
            if (arg->test().size() != 1 || arg->ASSIGN() != nullptr || arg->comp_for() != nullptr || arg->STAR() != nullptr ||
                arg->POWER() != nullptr)
                return fail("element <" + name + ">: an index must be an integer expression");
            indexes.push_back(arg->test(0));
        }
    }
    // Reached by x(), which has an argument trailer but no list inside it.
    if (indexes.empty()) return fail("element <" + name + "> has no index");
    // The shapes of all indexes are checked before the first is parsed. A single index that fails
    // refuses the element, since leaving it out would name another variable.
    for (auto* test : indexes) {
        math_ptr index = parse_math_test(test);
        if (!index) return {};
        node->indexes.push_back(index);
    }
    return node;
}

expr_ptr formula_analyzer::parse_call(const std::string& name, P::ExprContext* expr) {
    auto trailers = expr->trailer();
    if (trailers[0]->DOT() != nullptr) return fail("<" + name + "." + name_text(trailers[0]->name()) + "> is not a formula");
    P::ArgumentsContext* arguments = trailers[0]->arguments();
    if (arguments == nullptr || arguments->OPEN_PAREN() == nullptr || arguments->arglist() == nullptr)
        return fail("call of <" + name + "> without arguments");
    // Calls after the first one must have the form of a method, so f(a).g() passes while f(a)(b)
    // and f(a)[1] are refused.
    for (std::size_t k = 1; k < trailers.size(); ++k)
        if (trailers[k]->DOT() == nullptr) return fail("call of <" + name + "> followed by a call or an index");
    // FormulaPB gives an inequality and must be recognised before the general case, which would
    // read its comparator as a formula.
    if (name == "FormulaPB") {
        expr_ptr node = parse_formula_pb(arguments->arglist());
        if (node && trailers.size() > 1) {
            auto call = std::make_shared<operation_expr>();
            // Only the name of the last method is kept; its arguments and any methods before it
            // are not stored.
            call->set_func_name(name_text(trailers.back()->name()));
            node->set_another_call(call);
        }
        return node;
    }
    auto node = std::make_shared<operation_expr>();
    node->set_func_name(name);
    for (auto* arg : arguments->arglist()->argument()) {
        // Keyword arguments go to the ranges and the others to the children, each in source order.
        // In f(a, i = range(3), b) the children are a and b, and the range of i is 0 to 3; where
        // the keyword stood is not kept.
        if (arg->test().size() == 2 && arg->ASSIGN() != nullptr) {
            P::AtomContext* key = top_atom(arg->test(0));
            P::ExprContext* value = plain_expr(arg->test(1));
            if (key == nullptr || key->name() == nullptr || value == nullptr || value->atom() == nullptr ||
                name_text(value->atom()->name()) != "range" || value->trailer().empty())
                return fail("call of <" + name + ">: a keyword argument must be counter = range(...)");
            auto r = std::make_shared<range>(range_type::bounds);
            r->name = cut_name(key->name()->getText());
            if (!read_range_call(value->trailer(0), *r)) return fail("range <" + r->name + "> needs range(end) or range(begin, end)");
            node->ranges.push_back(r);
            continue;
        }
        // A generator directly in the call, as in Sum(x[i] for i in range(3)), is refused; in
        // brackets it is a list display and reaches parse_display.
        if (arg->test().size() != 1 || arg->comp_for() != nullptr || arg->POWER() != nullptr)
            return fail("call of <" + name + ">: unsupported argument");
        expr_ptr child = parse_test(arg->test(0));
        if (!child) return {};
        node->add_expression(child);
    }
    if (trailers.size() > 1) {
        auto call = std::make_shared<operation_expr>();
        call->set_func_name(name_text(trailers.back()->name()));
        node->set_another_call(call);
    }
    return node;
}

expr_ptr formula_analyzer::parse_formula_pb(P::ArglistContext* arglist) {
    auto args = arglist->argument();
    if (args.size() != 3) return fail("FormulaPB takes a sum, a comparator and a bound");
    for (auto* arg : args)
        if (arg->test().size() != 1 || arg->ASSIGN() != nullptr || arg->comp_for() != nullptr)
            return fail("FormulaPB takes a sum, a comparator and a bound");
    auto node = std::make_shared<inequality>();
    // The comparator: pb.Comparator_type.X or pb.X; None (with a bound of
    // None) makes a weighted sum, the objective of a soft constraint.
    P::ExprContext* comparator = plain_expr(args[1]->test(0));
    P::ExprContext* bound = plain_expr(args[2]->test(0));
    const bool none_comparator = comparator != nullptr && comparator->atom() != nullptr &&
                                 comparator->atom()->NONE() != nullptr && comparator->trailer().empty();
    if (none_comparator) {
        // The two None values belong together: a bound without a comparator would have no meaning
        // for a sum that is only weighed.
        if (bound == nullptr || bound->atom() == nullptr || bound->atom()->NONE() == nullptr)
            return fail("FormulaPB without a comparator takes None as its bound");
        // The bound stays null for this relation, so readers of an inequality must test it, as its
        // full dump does.
        node->rel = inequality::relation::weighted_sum;
    } else {
        if (comparator == nullptr || comparator->atom() == nullptr || name_text(comparator->atom()->name()) != "pb" ||
            comparator->trailer().empty() || comparator->trailer().back()->DOT() == nullptr)
            return fail("FormulaPB: the comparator must be pb.Comparator_type.LEQ, GEQ or BOTH");
        // Only the last name counts, which lets pb.LEQ and pb.Comparator_type.LEQ give the same
        // relation.
        const std::string which = name_text(comparator->trailer().back()->name());
        if (which == "LEQ") node->rel = inequality::relation::leq;
        else if (which == "GEQ") node->rel = inequality::relation::geq;
        else if (which == "BOTH") node->rel = inequality::relation::equal;
        else return fail("FormulaPB: unknown comparator <" + which + ">");
        if (bound == nullptr) return fail("FormulaPB: the bound must be an integer expression");
        // The bound is parsed before the sum, so if both are wrong only the error of the bound is
        // recorded.
        node->bound = parse_math(bound);
        if (!node->bound) return {};
    }
    expr_ptr lhs = parse_test(args[0]->test(0));
    if (!lhs) return {};
    node->add_expression(lhs);
    return node;
}

expr_ptr formula_analyzer::parse_display(P::AtomContext* atom) {
    P::Testlist_compContext* display = atom->testlist_comp();
    if (atom->OPEN_PAREN() != nullptr) {
        // Parentheses only group a formula. An empty pair, the tuple (a,) and a generator in
        // parentheses are refused, and the inner formula is returned without a node of its own.
        if (display == nullptr || display->test().size() != 1 || display->comp_for() != nullptr || !display->COMMA().empty())
            return fail("a parenthesised formula must hold exactly one formula");
        return parse_test(display->test(0));
    }
    if (display == nullptr) {
        // An empty list is a valid extract node without children, so code that walks the formulas
        // must cope with none.
        auto empty = std::make_shared<base_expression>(bformula_type::extract);
        return empty;
    }
    if (!display->star_expr().empty()) return fail("starred items are not allowed in a list of formulas");
    if (display->comp_for() != nullptr) {
        if (display->test().size() != 1) return fail("a generator has one body");
        // The body is parsed before the counters are known. That works because a counter is stored
        // by name, both as an index and as a bare name, and is not looked up here.
        expr_ptr body = parse_test(display->test(0));
        if (!body) return {};
        auto node = std::make_shared<operation_expr>();
        // For [x[i] for i in range(3)] the node has the operation ranged, the element x[i] as its
        // only child and one range, i from 0 to 3.
        node->operation = operation_expr::op::ranged;
        node->add_expression(body);
        if (!parse_for_clauses(display->comp_for(), *node)) return {};
        return node;
    }
    auto list = std::make_shared<base_expression>(bformula_type::extract);
    for (auto* test : display->test()) {
        expr_ptr child = parse_test(test);
        if (!child) return {};
        list->add_expression(child);
    }
    return list;
}

bool formula_analyzer::parse_for_clauses(P::Comp_forContext* clause, operation_expr& target) {
    // A second "for" hangs below the first, so the loop follows the links and appends the ranges
    // with the outermost first: "for i in ... for j in ..." gives i, then j. A later range may
    // thus use the counter of an earlier one as its bound.
    while (clause != nullptr) {
        // One plain name is required, so "for i, j in pairs" is refused.
        if (clause->exprlist() == nullptr || clause->exprlist()->expr().size() != 1 ||
            clause->exprlist()->expr(0)->atom() == nullptr || clause->exprlist()->expr(0)->atom()->name() == nullptr) {
            fail("a generator loops over one counter");
            return false;
        }
        const std::string counter = cut_name(clause->exprlist()->expr(0)->atom()->name()->getText());
        auto r = parse_iterable(counter, clause->logical_test());
        if (!r) return false;
        target.ranges.push_back(r);
        P::Comp_iterContext* next = clause->comp_iter();
        if (next == nullptr) return true;
        // What follows a clause is either another "for" or an "if". A condition is refused and not
        // skipped, because ignoring it would add elements that the source excludes.
        if (next->comp_for() == nullptr) {
            ZB_LOG_AS(encd, error, "parse_for_args", "unknown situation!");
            fail("conditions (if) in generators are not supported");
            return false;
        }
        clause = next->comp_for();
    }
    return true;
}

std::shared_ptr<range> formula_analyzer::parse_iterable(const std::string& counter, P::Logical_testContext* test) {
    // The grammar gives the iterable as a logical test and not as a full test, so plain_expr
    // cannot be used and the layers are opened by hand.
    P::ExprContext* e = test != nullptr && test->comparison() != nullptr ? test->comparison()->expr() : nullptr;
    if (e == nullptr || e->atom() == nullptr) {
        fail("generator over <" + counter + ">: iterate over range(...) or a list");
        return {};
    }
    if (name_text(e->atom()->name()) == "range" && e->trailer().size() == 1) {
        auto r = std::make_shared<range>(range_type::bounds);
        r->name = counter;
        // Unlike parse_range_value, which keeps a range without bounds, a generator refuses it at
        // once. A bound that failed to parse has then two entries in the errors, its own and this
        // one.
        if (!read_range_call(e->trailer(0), *r)) {
            fail("range <" + counter + "> needs range(end) or range(begin, end)");
            return {};
        }
        return r;
    }
    if (e->atom()->OPEN_BRACKET() != nullptr && e->trailer().empty()) {
        auto r = std::make_shared<range>(range_type::list);
        r->name = counter;
        // An empty list leaves the range without elements; otherwise [1, 3] gives the two values
        // in their order, and one bad entry refuses the whole range.
        if (auto* display = e->atom()->testlist_comp(); display != nullptr) {
            for (auto* item : display->test()) {
                math_ptr v = parse_math_test(item);
                if (!v) return {};
                r->elements.push_back(v);
            }
        }
        return r;
    }
    fail("generator over <" + counter + ">: iterate over range(...) or a list");
    return {};
}

}  // namespace zb::enc
