/*
 * Turns the two spellings of a pseudo-Boolean constraint, an infix comparison and a FormulaPB
 * call, into one kind of node: an inequality with a relation, a left-hand expression and a bound.
 * The left side goes to expression_analyzer and the bound to ranges_analyzer, both working on the
 * same mission. A null from either is passed straight up, so no half-built node is returned.
 */
#include "encoder/formula/ast/inequality_analyzer.h"

#include "encoder/formula/ast/expression_analyzer.h"
#include "encoder/formula/ast/ranges_analyzer.h"
#include "encoder/formula/ast/utils_analyzeer.h"

namespace zb::enc {

using P = antlr_pp::TParser2;
using u = utils_analyzeer;

expr_ptr inequality_formula_analyzer::parse(P::ComparisonContext* comparison) {
    auto sides = comparison->comparison();
    // In a < b < c one of the two sides is itself a comparison and has no expr(), which is how a
    // chain is told from a single comparison.
    if (sides.size() != 2 || sides[0]->expr() == nullptr || sides[1]->expr() == nullptr)
        return fail("a chained comparison is not a pseudo-Boolean constraint");
    auto node = std::make_shared<inequality>();
    if (comparison->EQUALS() != nullptr) node->rel = inequality::relation::equal;
    else if (comparison->LESS_THAN() != nullptr) node->rel = inequality::relation::less;
    else if (comparison->GREATER_THAN() != nullptr) node->rel = inequality::relation::great;
    else return fail("comparison operator not supported; use ==, < or >, or FormulaPB with pb.Comparator_type");
    expr_ptr lhs = expression_analyzer(m).parse_expr(sides[0]->expr());
    if (!lhs) return {};
    node->add_expression(lhs);
    // The bound must stand on the right: 3 == Sum(...) is refused, since parse_math accepts no
    // atom with a call behind it.
    node->bound = ranges_analyzer(m).parse_math(sides[1]->expr());
    if (!node->bound) return {};
    return node;
}

expr_ptr inequality_analyzer::parse_PB(P::ArglistContext* arglist) {
    auto args = arglist->argument();
    if (args.size() != 3) return fail("FormulaPB takes a sum, a comparator and a bound");
    for (auto* arg : args)
        if (arg->test().size() != 1 || arg->ASSIGN() != nullptr || arg->comp_for() != nullptr)
            return fail("FormulaPB takes a sum, a comparator and a bound");
    auto node = std::make_shared<inequality>();
    // The comparator: pb.Comparator_type.X or pb.X; None (with a bound of
    // None) makes a weighted sum, the objective of a soft constraint.
    P::ExprContext* comparator = u::plain_expr(args[1]->test(0));
    P::ExprContext* bound = u::plain_expr(args[2]->test(0));
    const bool none_comparator = comparator != nullptr && comparator->atom() != nullptr &&
                                 comparator->atom()->NONE() != nullptr && comparator->trailer().empty();
    if (none_comparator) {
        // None as comparator and None as bound go together; the node then keeps a null bound,
        // which readers of a weighted_sum must expect.
        if (bound == nullptr || bound->atom() == nullptr || bound->atom()->NONE() == nullptr)
            return fail("FormulaPB without a comparator takes None as its bound");
        node->rel = inequality::relation::weighted_sum;
    } else {
        if (comparator == nullptr || comparator->atom() == nullptr || u::name_text(comparator->atom()->name()) != "pb" ||
            comparator->trailer().empty() || comparator->trailer().back()->DOT() == nullptr)
            return fail("FormulaPB: the comparator must be pb.Comparator_type.LEQ, GEQ or BOTH");
        // The last trailer names the relation, so pb.LEQ and pb.Comparator_type.LEQ both give leq;
        // BOTH gives the same relation as == in parse.
        const std::string which = u::name_text(comparator->trailer().back()->name());
        if (which == "LEQ") node->rel = inequality::relation::leq;
        else if (which == "GEQ") node->rel = inequality::relation::geq;
        else if (which == "BOTH") node->rel = inequality::relation::equal;
        else return fail("FormulaPB: unknown comparator <" + which + ">");
        if (bound == nullptr) return fail("FormulaPB: the bound must be an integer expression");
        node->bound = ranges_analyzer(m).parse_math(bound);
        if (!node->bound) return {};
    }
    expr_ptr lhs = expression_analyzer(m).parse_test(args[0]->test(0));
    if (!lhs) return {};
    node->add_expression(lhs);
    return node;
}

}  // namespace zb::enc
