/*
 * Reads the integer side of a constraint text: the ranges of counters, the bounds of range(...)
 * calls, and the arithmetic in indices and bounds. Both range readers, one for the Foralls line
 * and one for generators, hand calls to parse_range_bounds and list items to parse_math_test,
 * which unwraps a test and passes it to parse_math. Parse_math recurses over the operands and
 * yields math nodes, or null once a shape is refused. Callers test for null and stop at the first
 * refusal.
 */
#include "encoder/formula/ast/ranges_analyzer.h"

#include <cstdint>

#include "encoder/formula/ast/utils_analyzeer.h"

namespace zb::enc {

using P = antlr_pp::TParser2;
using u = utils_analyzeer;

// For a counter k, [1, 3, 7] gives a list range with three elements in text order, duplicates
// kept, and [] gives a list range with no elements. Null is returned for a generator or for an
// item that is not integer arithmetic.
std::shared_ptr<range> ranges_analyzer::parse_range(const std::string& counter, P::TestContext* value) {
    P::ExprContext* e = u::plain_expr(value);
    if (e != nullptr && e->atom() != nullptr && !e->trailer().empty()) {
        auto bounds = std::make_shared<range>(range_type::bounds);
        bounds->name = counter;
        parse_range_bounds(e->trailer(0), *bounds);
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

// Writes target.elements only on success, always as the pair begin, end: range(5) stores 0 and 5,
// range(2, 5) stores 2 and 5. A false result leaves target untouched, so the caller decides
// whether to report it.
bool ranges_analyzer::parse_range_bounds(P::TrailerContext* trailer, range& target) {
    if (trailer == nullptr || trailer->arguments() == nullptr || trailer->arguments()->OPEN_PAREN() == nullptr ||
        trailer->arguments()->arglist() == nullptr)
        return false;
    auto arglist = trailer->arguments()->arglist();
    auto args = arglist->argument();
    // As many commas as arguments means a trailing comma, as in range(3,), which is refused.
    if (!arglist->COMMA().empty() && arglist->COMMA().size() >= args.size()) return false;
    std::vector<math_ptr> bounds;
    for (auto* arg : args) {
        if (arg->test().size() != 1 || arg->ASSIGN() != nullptr || arg->comp_for() != nullptr) return false;
        math_ptr v = parse_math_test(arg->test(0));
        if (!v) return false;
        bounds.push_back(v);
    }
    if (bounds.size() == 1) {
        target.elements = {make_math_number(0, m), bounds[0]};
    } else if (bounds.size() == 2) {
        target.elements = bounds;
    } else {
        return false;
    }
    return true;
}

math_ptr ranges_analyzer::parse_math_test(P::TestContext* test) {
    P::ExprContext* e = u::plain_expr(test);
    if (e == nullptr) {
        fail("an index or a bound must be an integer expression");
        return {};
    }
    return parse_math(e);
}

math_ptr ranges_analyzer::parse_math(P::ExprContext* expr) {
    // Parentheses and operands on the right recurse, so the guard has to be taken before the depth
    // test for this level to count.
    depth_guard guard(m);
    if (too_deep()) return {};
    if (expr->oper == nullptr) {
        P::AtomContext* atom = expr->atom();
        if (atom == nullptr || !expr->trailer().empty()) {
            fail("an index must be an integer, a counter or arithmetic over them");
            return {};
        }
        if (atom->name() != nullptr) return make_math_var(atom->name()->getText(), m);
        if (atom->number() != nullptr) {
            std::int64_t value = 0;
            // A minus held by the atom itself is passed along with the digits, so -2147483648 is
            // read as one value and fits, while 2147483648 is refused below.
            if (!u::read_integer(atom->number(), atom->MINUS() != nullptr, value)) {
                fail("<" + atom->number()->getText() + "> is not a decimal integer of 64 bits");
                return {};
            }
            // Math numbers hold an int; without this check the cast would silently change a larger
            // value.
            if (value < INT32_MIN || value > INT32_MAX) {
                fail("index value " + std::to_string(value) + " is outside the 32-bit range");
                return {};
            }
            return make_math_number(static_cast<int>(value), m);
        }
        // One parenthesised test without a comma is a grouping and adds no node; (i, j) and (i,)
        // fall through to the refusal.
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
        // A minus node with a single operand stands for negation; with more operands it is a
        // subtraction.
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
    case P::IDIV: operation = math_expr::op::div; break;
    default:
        fail("operator <" + expr->oper->getText() + "> is not allowed in an index");
        return {};
    }
    // A left-leaning chain of one operator is flattened without recursion.
    std::vector<P::ExprContext*> right_operands;
    P::ExprContext* left = expr;
    // For i + 1 + 2 + j this collects j, 2, 1 and stops with left at i. The operand count keeps a
    // unary form out: in -i - 1 the left part is also a minus but has no second operand. Comparing
    // token types ends the chain where / meets //, though both map to div.
    while (left->oper != nullptr && left->oper->getType() == type && left->expr().size() == 2) {
        right_operands.push_back(left->expr(1));
        left = left->expr(0);
    }
    std::vector<math_ptr> args;
    math_ptr first = parse_math(left);
    if (!first) return {};
    args.push_back(first);
    // Operands were collected from right to left, so walking them backwards restores text order,
    // which subtraction and division depend on.
    for (auto it = right_operands.rbegin(); it != right_operands.rend(); ++it) {
        math_ptr next = parse_math(*it);
        if (!next) return {};
        args.push_back(next);
    }
    return make_math_op(operation, args, m);
}

std::shared_ptr<range> ranges_analyzer::parse_range_of_for(const std::string& counter, P::Logical_testContext* test) {
    P::ExprContext* e = test != nullptr && test->comparison() != nullptr ? test->comparison()->expr() : nullptr;
    if (e == nullptr || e->atom() == nullptr) {
        fail("generator over <" + counter + ">: iterate over range(...) or a list");
        return {};
    }
    // Exactly one trailer is required, so range(0, 3)[1] does not pass as a range.
    if (u::name_text(e->atom()->name()) == "range" && e->trailer().size() == 1) {
        auto r = std::make_shared<range>(range_type::bounds);
        r->name = counter;
        if (!parse_range_bounds(e->trailer(0), *r)) {
            fail("range <" + counter + "> needs range(end) or range(begin, end)");
            return {};
        }
        return r;
    }
    if (e->atom()->OPEN_BRACKET() != nullptr && e->trailer().empty()) {
        auto r = std::make_shared<range>(range_type::list);
        r->name = counter;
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
