#pragma once
// Builds the expression tree of a formula. The vocabulary:
//   bx.<op>(...)              Boolean builders (impl_s, or_s, xor_s, and_s,
//                             eq_s, ite_s, one, zero)
//   x[i, j], x(i, j)          elements of a declared block of variables
//   ~ & | + - * / **          logic and arithmetic operators
//   [a, b], [e for i in r]    list displays and generators
//   Sum(...), f(i = range(..), ...)  named calls with their ranges
// Comparisons and FormulaPB(...) go to the inequality analysis, ranges and
// index arithmetic to the range analysis. Refused shapes are recorded in
// the mission's errors; long operator chains are walked iteratively.

#include <string>

#include "TParser2.h"
#include "encoder/formula/ast/base_analyzer.h"

namespace zb::enc {

class expression_analyzer : public base_analyzer {
public:
    using P = antlr_pp::TParser2;
    using base_analyzer::base_analyzer;

    expr_ptr parse_test(P::TestContext* test);
    expr_ptr parse_expr(P::ExprContext* expr);

private:
    // The builder of each kind of the classification; shapes that no rule
    // of the classification recognises are refused by parse_unclassified.
    expr_ptr parse_logic(P::ExprContext* expr);
    expr_ptr parse_unclassified(P::ExprContext* expr);
    expr_ptr parse_call(P::ExprContext* expr);
    expr_ptr parse_bx_expr(P::ExprContext* expr);
    expr_ptr parse_elem_of_array(P::ExprContext* expr);
    expr_ptr parse_variable(const std::string& name);
    expr_ptr parse_const(P::AtomContext* atom);
    expr_ptr parse_bx_expr(P::TrailerContext* trailer);
    expr_ptr parse_elem_of_array(const std::string& name, P::ArgumentsContext* arguments);
    expr_ptr parse_function_range_formula(const std::string& name, P::ExprContext* expr);
    expr_ptr parse_display(P::AtomContext* atom);
    expr_ptr parse_parent_expr(P::AtomContext* atom);
    expr_ptr parse_for_expression(P::Testlist_compContext* display);
    expr_ptr parse_extract(P::Testlist_compContext* display);
    bool parse_for_args(P::Comp_forContext* clause, operation_expr& target);
};

}  // namespace zb::enc
