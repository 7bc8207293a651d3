// Reading arithmetic straight from the parse tree of an expression.

#include "core/base/stru.h"
#include "encoder/formula/ast/expression.h"

namespace zb::enc {

using P = antlr_pp::TParser2;

// Follows first children down to the nearest expression and reads that one. True does not promise
// an operand: a path that ends in a leaf before any expression also returns true with nothing
// added.
bool math_expr::parse(antlr4::tree::ParseTree* tree) {
    if (tree == nullptr || tree->children.empty()) return false;
    for (antlr4::tree::ParseTree* node = tree; node != nullptr;) {
        if (node->children.empty()) return true;
        if (auto* expr = dynamic_cast<P::ExprContext*>(node)) return parse_from_expr(expr);
        node = node->children.front();
    }
    return true;
}

// Fills this node in place. A lone name or number becomes one operand and leaves operation as it
// was; an operator form sets operation and adds one child node per operand. For i + 1 that is plus
// over two math_expr nodes, one holding the variable i and the other the number 1.
bool math_expr::parse_from_expr(P::ExprContext* context) {
    if (context == nullptr || context->children.empty()) return false;
    if (context->children.size() == 1) {
        auto* atom = dynamic_cast<P::AtomContext*>(context->children.front());
        if (atom == nullptr || atom->children.empty()) return true;
        antlr4::tree::ParseTree* first = atom->children.front();
        if (auto* name = dynamic_cast<P::NameContext*>(first)) {
            add_expression(std::make_shared<math_var>(owner, name->getText()));
            return true;
        }
        if (auto* number = dynamic_cast<P::NumberContext*>(first); number != nullptr && !number->children.empty()) {
            auto* integer = dynamic_cast<P::IntegerContext*>(number->children.front());
            if (integer != nullptr && integer->DECIMAL_INTEGER() != nullptr) {
                // A literal beyond 32 bits reads as 0.
                bool error = false;
                add_expression(std::make_shared<math_number>(owner, stru::scan_int(integer->DECIMAL_INTEGER()->getText(), error)));
            }
            return true;
        }
        // A parenthesised expression adds no level.
        if (atom->OPEN_PAREN() != nullptr && atom->testlist_comp() != nullptr && !atom->testlist_comp()->children.empty()) {
            // The inner expression is read into this same node, so (i + 1) sets operation to plus
            // here, just as i + 1 would.
            auto* test = dynamic_cast<P::TestContext*>(atom->testlist_comp()->children.front());
            P::Logical_testContext* logical = test != nullptr ? test->logical_test(0) : nullptr;
            P::ComparisonContext* comparison = logical != nullptr ? logical->comparison() : nullptr;
            P::ExprContext* inner = comparison != nullptr ? comparison->expr() : nullptr;
            if (inner != nullptr) parse_from_expr(inner);
        }
        return true;
    }
    // An operator outside these four leaves op::none, yet its operands are still added below.
    if (context->ADD() != nullptr) operation = op::plus;
    else if (context->MINUS() != nullptr) operation = op::minus;
    else if (context->STAR() != nullptr) operation = op::multiply;
    else if (context->DIV() != nullptr) operation = op::div;
    else operation = op::none;
    for (antlr4::tree::ParseTree* child : context->children) {
        // Operator tokens are skipped by the cast. Chains stay nested here: i + 1 + 2 becomes
        // plus(plus(i, 1), 2), whereas ranges_analyzer::parse_math builds one flat node.
        auto* operand_context = dynamic_cast<P::ExprContext*>(child);
        if (operand_context == nullptr) continue;
        auto operand = std::make_shared<math_expr>(owner);
        operand->parse_from_expr(operand_context);
        add_expression(operand);
    }
    return true;
}

}  // namespace zb::enc
