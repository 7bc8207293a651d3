#pragma once
// Parse-tree queries shared by the analyzers.

#include <cstdint>
#include <string>

#include "TParser2.h"

namespace zb::enc {

class utils_analyzeer {
public:
    using P = antlr_pp::TParser2;

    // The first node of class T in a depth-first, pre-order walk of the
    // subtree, the node itself first; null when there is none.
    template <class T>
    static T* get_first_element(antlr4::tree::ParseTree* node) {
        if (node == nullptr) return nullptr;
        if (auto* hit = dynamic_cast<T*>(node); hit != nullptr) return hit;
        for (auto* child : node->children)
            if (T* hit = get_first_element<T>(child); hit != nullptr) return hit;
        return nullptr;
    }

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
