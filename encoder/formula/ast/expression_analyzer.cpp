#include "encoder/formula/ast/expression_analyzer.h"

#include <cstdint>

#include "core/services/log.h"
#include "encoder/formula/ast/check_type_formula.h"
#include "encoder/formula/ast/inequality_analyzer.h"
#include "encoder/formula/ast/ranges_analyzer.h"
#include "encoder/formula/ast/utils_analyzeer.h"

namespace zb::enc {

using P = antlr_pp::TParser2;
using u = utils_analyzeer;

expr_ptr expression_analyzer::parse_test(P::TestContext* test) {
    depth_guard guard(m);
    if (too_deep() || test == nullptr) return {};
    if (test->IF() != nullptr || test->LAMBDA() != nullptr)
        return fail("conditional and lambda expressions are not formulas");
    auto logical = test->logical_test();
    if (logical.size() != 1 || logical[0]->comparison() == nullptr)
        return fail("use bx.and_s, bx.or_s and ~ instead of the keywords and, or, not");
    P::ComparisonContext* comparison = logical[0]->comparison();
    if (comparison->expr() != nullptr) return parse_expr(comparison->expr());
    return inequality_formula_analyzer(m).parse(comparison);
}

expr_ptr expression_analyzer::parse_expr(P::ExprContext* expr) {
    depth_guard guard(m);
    if (too_deep() || expr == nullptr) return {};
    using t = bformula_type;
    switch (check_type_formula(m).type_of_expr(expr)) {
    case t::var_stmt: return parse_variable(expr->atom()->name()->getText());
    case t::logic: return parse_logic(expr);
    case t::bx_expression: return parse_bx_expr(expr);
    case t::element_array:
    case t::element_array_with_parent: return parse_elem_of_array(expr);
    case t::pb_inequality:
    case t::function: return parse_function_range_formula(expr->atom()->name()->getText(), expr);
    case t::parent_expr:
    case t::extract:
    case t::for_formula:
        if (expr->trailer().empty()) return parse_display(expr->atom());
        break;
    case t::constant:
        if (expr->trailer().empty() && expr->atom() != nullptr && expr->atom()->number() != nullptr)
            return parse_const(expr->atom());
        break;
    default: break;
    }
    return parse_unclassified(expr);
}

expr_ptr expression_analyzer::parse_logic(P::ExprContext* expr) {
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
    while (left->oper != nullptr && left->oper->getType() == type && left->expr().size() == 2) {
        right_operands.push_back(left->expr(1));
        left = left->expr(0);
    }
    expr_ptr first = parse_expr(left);
    if (!first) return {};
    node->add_expression(first);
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
    for (std::size_t k = 1; k < trailers.size(); ++k)
        if (trailers[k]->DOT() == nullptr) return false;
    return true;
}

}  // namespace

expr_ptr expression_analyzer::parse_unclassified(P::ExprContext* expr) {
    // An operator that is no formula operator: refused by the operator
    // reading.
    if (expr->oper != nullptr) return parse_logic(expr);
    P::AtomContext* atom = expr->atom();
    if (atom == nullptr) return fail("expression without an atom");
    auto trailers = expr->trailer();
    if (atom->name() != nullptr) {
        if (trailers.empty()) return parse_variable(atom->name()->getText());
        return parse_call(expr);
    }
    if (!trailers.empty()) return fail("a display or a number cannot be called or indexed");
    if (atom->number() != nullptr) return parse_const(atom);
    if (atom->OPEN_BRACKET() != nullptr || atom->OPEN_PAREN() != nullptr) return parse_display(atom);
    return fail("<" + atom->getText() + "> is not part of a formula");
}

expr_ptr expression_analyzer::parse_call(P::ExprContext* expr) {
    const std::string name = expr->atom()->name()->getText();
    auto trailers = expr->trailer();
    P::ArgumentsContext* arguments = trailers[0]->arguments();
    if (trailers[0]->DOT() == nullptr && arguments != nullptr &&
        (arguments->OPEN_BRACKET() != nullptr || check_type_formula(m).check_business_variable(expr))) {
        if (!only_method_calls_follow(trailers))
            return fail("element <" + name + "> takes one index list: write " + name +
                        (arguments->OPEN_BRACKET() != nullptr ? "[i, j]" : "(i, j)"));
        return parse_elem_of_array(name, arguments);
    }
    return parse_function_range_formula(name, expr);
}

expr_ptr expression_analyzer::parse_bx_expr(P::ExprContext* expr) {
    // bx(...) and bx[...] are no Boolean builders.
    P::TrailerContext* trailer = expr->trailer(0);
    return trailer->DOT() != nullptr ? parse_bx_expr(trailer) : parse_call(expr);
}

expr_ptr expression_analyzer::parse_elem_of_array(P::ExprContext* expr) {
    // An element whose first trailer is a method (x.f[0]) is read as a call,
    // which refuses it.
    return parse_call(expr);
}

expr_ptr expression_analyzer::parse_variable(const std::string& name) {
    auto counter = std::make_shared<var_stmt>();
    counter->name = cut_name(name);
    return counter;
}

expr_ptr expression_analyzer::parse_const(P::AtomContext* atom) {
    std::int64_t value = 0;
    if (!u::read_integer(atom->number(), atom->MINUS() != nullptr, value) || value < INT32_MIN || value > INT32_MAX)
        return fail("<" + atom->getText() + "> is not a decimal integer of 32 bits");
    auto constant = std::make_shared<var_stmt>();
    constant->set_int(static_cast<int>(value));
    constant->set_formula_type(bformula_type::constant);
    return constant;
}

expr_ptr expression_analyzer::parse_bx_expr(P::TrailerContext* trailer) {
    auto node = std::make_shared<bx_expr>();
    std::string op_name = u::name_text(trailer->name());
    for (char& ch : op_name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    node->op_name = op_name;
    static const std::pair<const char*, bx_expr::op> names[] = {
        {"impl_s", bx_expr::op::impl_s}, {"or_s", bx_expr::op::or_s}, {"xor_s", bx_expr::op::xor_s},
        {"and_s", bx_expr::op::and_s},   {"eq_s", bx_expr::op::eq_s}, {"ite_s", bx_expr::op::ite_s},
        {"one", bx_expr::op::one},       {"zero", bx_expr::op::zero},
    };
    for (const auto& [text, code] : names)
        if (op_name == text) node->operation = code;
    if (node->operation == bx_expr::op::none) {
        ZB_LOG_AS(encd, error, "parse_bx_expr", "Unknown bx_expression!   %s", op_name);
        return fail("unknown Boolean operation bx." + op_name);
    }
    P::ArgumentsContext* arguments = trailer->arguments();
    if (arguments == nullptr || arguments->arglist() == nullptr) return node;
    for (auto* arg : arguments->arglist()->argument()) {
        if (arg->test().size() != 1 || arg->ASSIGN() != nullptr || arg->comp_for() != nullptr || arg->POWER() != nullptr)
            return fail("bx." + op_name + " takes formulas or a list of formulas");
        expr_ptr child = parse_test(arg->test(0));
        if (!child) return {};
        node->add_expression(child);
    }
    return node;
}

expr_ptr expression_analyzer::parse_elem_of_array(const std::string& name, P::ArgumentsContext* arguments) {
    auto node = std::make_shared<elem_array_expr>();
    node->array_name = cut_name(name);
    std::vector<P::TestContext*> indexes;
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
    if (indexes.empty()) return fail("element <" + name + "> has no index");
    for (auto* test : indexes) {
        math_ptr index = ranges_analyzer(m).parse_math_test(test);
        if (!index) return {};
        node->indexes.push_back(index);
    }
    return node;
}

expr_ptr expression_analyzer::parse_function_range_formula(const std::string& name, P::ExprContext* expr) {
    auto trailers = expr->trailer();
    if (trailers[0]->DOT() != nullptr) return fail("<" + name + "." + u::name_text(trailers[0]->name()) + "> is not a formula");
    P::ArgumentsContext* arguments = trailers[0]->arguments();
    if (arguments == nullptr || arguments->OPEN_PAREN() == nullptr || arguments->arglist() == nullptr)
        return fail("call of <" + name + "> without arguments");
    for (std::size_t k = 1; k < trailers.size(); ++k)
        if (trailers[k]->DOT() == nullptr) return fail("call of <" + name + "> followed by a call or an index");
    if (name == "FormulaPB") {
        expr_ptr node = inequality_analyzer(m).parse_PB(arguments->arglist());
        if (node && trailers.size() > 1) {
            auto call = std::make_shared<operation_expr>();
            call->set_func_name(u::name_text(trailers.back()->name()));
            node->set_another_call(call);
        }
        return node;
    }
    auto node = std::make_shared<operation_expr>();
    node->set_func_name(name);
    for (auto* arg : arguments->arglist()->argument()) {
        if (arg->test().size() == 2 && arg->ASSIGN() != nullptr) {
            P::AtomContext* key = u::top_atom(arg->test(0));
            P::ExprContext* value = u::plain_expr(arg->test(1));
            if (key == nullptr || key->name() == nullptr || value == nullptr || value->atom() == nullptr ||
                u::name_text(value->atom()->name()) != "range" || value->trailer().empty())
                return fail("call of <" + name + ">: a keyword argument must be counter = range(...)");
            auto r = std::make_shared<range>(range_type::bounds);
            r->name = cut_name(key->name()->getText());
            if (!ranges_analyzer(m).parse_range_bounds(value->trailer(0), *r)) return fail("range <" + r->name + "> needs range(end) or range(begin, end)");
            node->ranges.push_back(r);
            continue;
        }
        if (arg->test().size() != 1 || arg->comp_for() != nullptr || arg->POWER() != nullptr)
            return fail("call of <" + name + ">: unsupported argument");
        expr_ptr child = parse_test(arg->test(0));
        if (!child) return {};
        node->add_expression(child);
    }
    if (trailers.size() > 1) {
        auto call = std::make_shared<operation_expr>();
        call->set_func_name(u::name_text(trailers.back()->name()));
        node->set_another_call(call);
    }
    return node;
}

expr_ptr expression_analyzer::parse_display(P::AtomContext* atom) {
    if (atom->OPEN_PAREN() != nullptr) return parse_parent_expr(atom);
    P::Testlist_compContext* display = atom->testlist_comp();
    if (display != nullptr && display->comp_for() != nullptr && display->test().size() != 1)
        ZB_LOG_AS(encd, error, "parse_for_expression", "Unknown operation! (%zd)", display->test().size());
    if (display != nullptr && !display->star_expr().empty())
        return fail("starred items are not allowed in a list of formulas");
    if (display != nullptr && display->comp_for() != nullptr) return parse_for_expression(display);
    return parse_extract(display);
}

expr_ptr expression_analyzer::parse_parent_expr(P::AtomContext* atom) {
    P::Testlist_compContext* display = atom->testlist_comp();
    if (display == nullptr || display->test().size() != 1 || display->comp_for() != nullptr || !display->COMMA().empty())
        return fail("a parenthesised formula must hold exactly one formula");
    return parse_test(display->test(0));
}

expr_ptr expression_analyzer::parse_for_expression(P::Testlist_compContext* display) {
    if (display->test().size() != 1) return fail("a generator has one body");
    expr_ptr body = parse_test(display->test(0));
    if (!body) return {};
    auto node = std::make_shared<operation_expr>();
    node->operation = operation_expr::op::ranged;
    node->add_expression(body);
    if (!parse_for_args(display->comp_for(), *node)) return {};
    return node;
}

expr_ptr expression_analyzer::parse_extract(P::Testlist_compContext* display) {
    auto list = std::make_shared<base_expression>(bformula_type::extract);
    if (display == nullptr) return list;
    for (auto* test : display->test()) {
        expr_ptr child = parse_test(test);
        if (!child) return {};
        list->add_expression(child);
    }
    return list;
}

bool expression_analyzer::parse_for_args(P::Comp_forContext* clause, operation_expr& target) {
    while (clause != nullptr) {
        if (clause->exprlist() == nullptr || clause->exprlist()->expr().size() != 1 ||
            clause->exprlist()->expr(0)->atom() == nullptr || clause->exprlist()->expr(0)->atom()->name() == nullptr) {
            fail("a generator loops over one counter");
            return false;
        }
        const std::string counter = cut_name(clause->exprlist()->expr(0)->atom()->name()->getText());
        auto r = ranges_analyzer(m).parse_range_of_for(counter, clause->logical_test());
        if (!r) return false;
        target.ranges.push_back(r);
        P::Comp_iterContext* next = clause->comp_iter();
        if (next == nullptr) return true;
        if (next->comp_for() == nullptr) {
            ZB_LOG_AS(encd, error, "parse_for_args", "unknown situation!");
            fail("conditions (if) in generators are not supported");
            return false;
        }
        clause = next->comp_for();
    }
    return true;
}

}  // namespace zb::enc
