#pragma once
// Tells what a piece of the parse tree is, by a fixed sequence of shape
// questions, and answers with the kind of node the expression analysis
// builds for it:
//   []  (as an argument)              test_empty_atom
//   x, 3  (as an argument)            var_in_arg, const_in_arg
//   a < b  (as an argument)           inequality
//   bx.or_s([...])                    bx_expression
//   x[i, j], x(i, j) of a block       element_array, element_array_with_parent
//   FormulaPB(...), f(...)            pb_inequality, function
//   ~a, a + b                         logic
//   (a), [a, b], [e for i in r]       parent_expr, extract, for_formula
//   i = range(0, n)  (as an argument) range
// The first rule that holds gives the kind; nothing is built or cached.

#include "TParser2.h"
#include "encoder/formula/ast/base_analyzer.h"
#include "encoder/formula/ast/expression.h"

namespace zb::enc {

class check_type_formula : public base_analyzer {
public:
    using tree = antlr4::tree::ParseTree;
    using base_analyzer::base_analyzer;

    // The kind of the node; none when no rule holds.
    bformula_type type_of_expr(tree* node) const;
    // For the first test among the children of the node: inequality when it
    // is a binary comparison, foralls_stmt when it is a plain expression;
    // none without such a test.
    static bformula_type check_is_formula_type(tree* node);

    // The argument is [].
    bool check_argument_empty_atom(tree* node) const;
    // A name, or an expression that is a lone name.
    static bool check_is_variable(tree* node);
    // An argument that is a lone integer literal, or a lone name.
    static bool check_is_const_in_arg(tree* node);
    static bool check_is_var_in_arg(tree* node);
    // bx.<name>(...) with exactly one trailer.
    static bool check_is_bx_expr(tree* node);
    // The name at the top is a declared block of variables.
    bool check_business_variable(tree* node) const;
    // The name at the top is FormulaPB.
    static bool check_is_pb_inequality(tree* node);
    // The top expression has one of the operators & | ~ + - * / **.
    static bool check_is_logic(tree* node);
    // A bracketed display whose first element is a plain expression.
    static bool check_parent_expr(tree* node);
    // A list display [a, b, ...], and a list comprehension [e for ...].
    static bool check_is_extract(tree* node);
    static bool check_is_for_formula(tree* node);
    // A for clause of a comprehension, and an if clause.
    static bool check_is_for_args(tree* node);
    static bool check_is_if(tree* node);
    // A keyword argument counter = range(...).
    static bool check_range(tree* node);
    // The arithmetic reading of the node is a single name or number.
    static bool check_is_const(tree* node);
};

}  // namespace zb::enc
