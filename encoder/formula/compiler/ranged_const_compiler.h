#pragma once
// A constraint that is a Sum of elements, Sum(*[x[i] for i in range(0, 3)])
// or Sum(x[0], x[2]), states that every element holds: it compiles to the
// conjunction of the element variables (one variable stands alone, none
// gives ONE). Weights other than positive are refused.

#include "encoder/bxpr/bxpr.h"
#include "encoder/formula/ast/expression.h"

namespace zb::enc {

class template_builder;

class ranged_const_compiler {
public:
    explicit ranged_const_compiler(template_builder& builder) : owner(builder) {}

    // True when the expression is a Sum that compiled; the conjunction is
    // then in result().
    bool compile(const base_expression& expression);
    // The conjunction of the elements of a Sum; empty on failure.
    bxpr::bx_t compile_ranged_consts(const operation_expr& sum);
    const bxpr::bx_t& result() const { return compiled; }

private:
    template_builder& owner;
    bxpr::bx_t compiled;
};

}  // namespace zb::enc
