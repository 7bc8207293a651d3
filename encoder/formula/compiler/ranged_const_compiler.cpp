/*
 * Reuses the pseudo-Boolean term walk to list the elements of a Sum, then joins their literals
 * into a conjunction, using the weights only to refuse terms that are not positive.
 */
#include "encoder/formula/compiler/ranged_const_compiler.h"

#include <vector>

#include "encoder/formula/compiler/pb_compiler.h"
#include "encoder/formula/compiler/template_builder.h"

namespace zb::enc {

bool ranged_const_compiler::compile(const base_expression& expression) {
    const operation_expr* sum = expression.cast_operation_expr();
    // Returns false without recording a reason when the expression is no Sum, so the caller checks
    // the kind first, as template_builder::build does.
    if (sum == nullptr || sum->operation != operation_expr::op::sum) return false;
    bxpr::bx_t conjunction = compile_ranged_consts(*sum);
    if (!conjunction) return false;
    compiled = conjunction;
    return true;
}

bxpr::bx_t ranged_const_compiler::compile_ranged_consts(const operation_expr& sum) {
    pb_compiler terms_of(owner, owner.c.aux_vars, owner.c.aux_vars.getBiggestReturnedAuxVar(), false);
    std::vector<pb_compiler::term> terms;
    std::int64_t constant = 0;
    if (!terms_of.compile_pb_expr(sum, 1, terms, constant)) return {};
    std::vector<bxpr::bx_t> literals;
    for (const auto& t : terms) {
        if (t.weight <= 0) return owner.fail("Sum as a constraint takes elements with positive weights");
        literals.push_back(t.literal);
    }
    return bxpr::and_(literals);
}

}  // namespace zb::enc
