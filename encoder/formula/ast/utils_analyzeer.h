#pragma once
// Parse-tree queries shared by the analyzers.

#include <cstdint>
#include <string>
#include <vector>

#include "TParser2.h"

namespace zb::enc {

class utils_analyzeer {
public:
    using P = antlr_pp::TParser2;

    // The first node of class T in a depth-first, pre-order walk of the
    // subtree, the node itself first; null when there is none.
    // The walk keeps its own stack, so a long operator chain does not
    // exhaust the thread's.
    template <class T>
    static T* get_first_element(antlr4::tree::ParseTree* node) {
        if (node == nullptr) return nullptr;
        if (auto* hit = dynamic_cast<T*>(node); hit != nullptr) return hit;
        std::vector<antlr4::tree::ParseTree*> pending(node->children.rbegin(), node->children.rend());
        while (!pending.empty()) {
            antlr4::tree::ParseTree* next = pending.back();
            pending.pop_back();
            if (auto* hit = dynamic_cast<T*>(next); hit != nullptr) return hit;
            pending.insert(pending.end(), next->children.rbegin(), next->children.rend());
        }
        return nullptr;
    }
    // The arguments of the first trailer of a call or an element: the first
    // expression under the node must be a name with trailers; null when the
    // first trailer is a .name without arguments.
    static P::ArgumentsContext* get_argument_context(antlr4::tree::ParseTree* node);
    // The bare atom expression of an argument that holds one test and
    // nothing else (a name, a number, a display); null otherwise.
    static P::ExprContext* get_expr_from_arg(antlr4::tree::ParseTree* node);
    // The first expression inside the atom of an expression.
    static P::ExprContext* find_child_expr_once_child(antlr4::tree::ParseTree* node);

    // The single test of an expression statement, or null for the starred
    // and tuple forms.
    static P::TestContext* single_test(P::Testlist_star_exprContext* list);
    // The expression of a test that is a plain expression (no comparison,
    // no logical keyword, no conditional).
    static P::ExprContext* plain_expr(P::TestContext* test);
    // The atom at the top of a test's expression, looking through ~.
    static P::AtomContext* top_atom(P::TestContext* test);
    // Reads a decimal integer literal; false when it is no decimal integer
    // or lies outside 64 bits.
    static bool read_integer(P::NumberContext* number, bool negative, std::int64_t& out);
    static std::string name_text(P::NameContext* name) { return name != nullptr ? name->getText() : std::string(); }
};

}  // namespace zb::enc
