/*
 * Holds the parse-tree lookups that the analyzers share, together with their two ways of reporting
 * trouble. The lookups return null as soon as the tree has another shape, and callers take that as
 * "not this form". Errors are collected in the mission instead of thrown, and
 * compiler::create_mission fails on the first one after the walk.
 */
#include "encoder/formula/ast/utils_analyzeer.h"

#include <cerrno>
#include <cstdlib>

#include "encoder/formula/ast/base_analyzer.h"

namespace zb::enc {

using P = antlr_pp::TParser2;

// The flag in the mission limits the report to one message, although every enclosing call that is
// too deep may ask again while the analysis unwinds.
bool base_analyzer::too_deep() const {
    if (m->analysis_depth <= c_max_nesting_depth) return false;
    if (!m->depth_reported) {
        m->depth_reported = true;
        m->errors.push_back("expression nesting is deeper than " + std::to_string(c_max_nesting_depth) + " levels");
    }
    return true;
}

expr_ptr base_analyzer::fail(const std::string& text) const {
    m->errors.push_back(text);
    return {};
}

P::TestContext* utils_analyzeer::single_test(P::Testlist_star_exprContext* list) {
    if (list == nullptr) return nullptr;
    if (list->testlist() != nullptr) {
        auto tests = list->testlist()->test();
        return tests.size() == 1 && list->testlist()->COMMA().empty() ? tests[0] : nullptr;
    }
    return nullptr;
}

P::ExprContext* utils_analyzeer::plain_expr(P::TestContext* test) {
    if (test == nullptr || test->IF() != nullptr || test->LAMBDA() != nullptr) return nullptr;
    auto logical = test->logical_test();
    if (logical.size() != 1) return nullptr;
    P::ComparisonContext* comparison = logical[0]->comparison();
    if (comparison == nullptr || comparison->expr() == nullptr) return nullptr;
    return comparison->expr();
}

// For ~~x[i] the loop steps down twice and returns the atom x. An expression headed by another
// operator is not entered.
P::AtomContext* utils_analyzeer::top_atom(P::TestContext* test) {
    P::ExprContext* e = plain_expr(test);
    while (e != nullptr && e->oper != nullptr && e->oper->getType() == P::NOT_OP && !e->expr().empty())
        e = e->expr(0);
    return e != nullptr ? e->atom() : nullptr;
}

P::ArgumentsContext* utils_analyzeer::get_argument_context(antlr4::tree::ParseTree* node) {
    P::ExprContext* e = get_first_element<P::ExprContext>(node);
    if (e == nullptr || e->atom() == nullptr || e->atom()->name() == nullptr) return nullptr;
    auto trailers = e->trailer();
    return trailers.empty() ? nullptr : trailers[0]->arguments();
}

P::ExprContext* utils_analyzeer::get_expr_from_arg(antlr4::tree::ParseTree* node) {
    auto* argument = dynamic_cast<P::ArgumentContext*>(node);
    if (argument == nullptr || argument->test().size() != 1) return nullptr;
    auto logical = argument->test(0)->logical_test();
    if (logical.empty() || logical[0]->children.empty()) return nullptr;
    antlr4::tree::ParseTree* comparison = logical[0]->children.front();
    if (comparison->children.empty()) return nullptr;
    auto* e = dynamic_cast<P::ExprContext*>(comparison->children.front());
    return e != nullptr && e->children.size() == 1 ? e : nullptr;
}

// The search starts at the atom because get_first_element tests its start node first; started at
// the expression, it would return that same expression.
P::ExprContext* utils_analyzeer::find_child_expr_once_child(antlr4::tree::ParseTree* node) {
    auto* e = dynamic_cast<P::ExprContext*>(node);
    if (e == nullptr || e->atom() == nullptr) return nullptr;
    return get_first_element<P::ExprContext>(e->atom());
}

// The sign arrives separately, so the digits themselves must fit: 9223372036854775808 is refused
// even with negative set. Clearing errno first matters because strtoll leaves an old ERANGE in
// place when it succeeds.
bool utils_analyzeer::read_integer(P::NumberContext* number, bool negative, std::int64_t& out) {
    if (number == nullptr || number->integer() == nullptr || number->integer()->DECIMAL_INTEGER() == nullptr)
        return false;
    const std::string text = number->integer()->DECIMAL_INTEGER()->getText();
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    out = negative ? -value : value;
    return true;
}

}  // namespace zb::enc
