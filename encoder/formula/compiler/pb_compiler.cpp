/*
 * Flattens an arithmetic expression tree into weighted literals and one constant, then gives each
 * literal's variable a number. The recursive walk carries a factor down to the leaves, so signs
 * and multipliers are already applied when a term is added. Counters bound by generators live in a
 * member that the loop over bindings updates while the walk reads it. The number-to-text map and
 * its reverse must stay in step, so both change together. Earlier numbers and counter values have
 * to be set before the ranged compilation, and results read only after it returns true; a failure
 * records its reason in the builder.
 */
#include "encoder/formula/compiler/pb_compiler.h"

#include <cmath>

#include "core/services/log.h"
#include "encoder/formula/compiler/template_builder.h"

namespace zb::enc {

namespace {

// Returns true when the sum fits. On overflow the builtin still stores the wrapped value in total,
// so callers must stop using total after a false.
bool checked_add(std::int64_t& total, std::int64_t value) { return !__builtin_add_overflow(total, value, &total); }

// The first operator of an index that element indexes do not take, or
// none; only + - * / and a lone operand reach an index.
const math_expr* unknown_index_operation(const base_math_arg& node) {
    // Numbers and counters are not operations and give null, which ends the recursion.
    const math_expr* e = node.cast_math_expr();
    if (e == nullptr) return nullptr;
    // An operator-less node over a single child only wraps that child, so it passes and the child
    // is examined instead.
    if (e->operation == math_expr::op::none && e->children().size() != 1) return e;
    for (std::size_t k = 0; k < e->children().size(); ++k)
        if (const base_math_arg* operand = e->operand(k))
            if (const math_expr* bad = unknown_index_operation(*operand)) return bad;
    return nullptr;
}

}  // namespace

// Builder and manager are held by reference and must outlive this object. The manager also
// supplies the encoder's auxiliaries, which keeps their numbers apart from those of the elements.
pb_compiler::pb_compiler(template_builder& builder, AuxVarManager& variables, int /*start*/, bool /*flag*/)
    : owner(builder), vars(variables) {}

void pb_compiler::set_remain_vars(const std::map<int, std::string>& texts) {
    remain_vars = texts;
    // The reverse map is rebuilt from scratch, because emplace leaves an existing entry alone and
    // old numbers would survive.
    number_of_text.clear();
    // Increasing number order: a text held twice answers its first number.
    for (const auto& [number, text] : remain_vars) number_of_text.emplace(text, number);
}

bool pb_compiler::check_index_operations(const elem_array_expr& element) const {
    for (const auto& index : element.indexes) {
        // An empty index pointer is skipped here and not dereferenced.
        if (!index) continue;
        if (const math_expr* bad = unknown_index_operation(*index)) {
            ZB_LOG_AS(encd, error, "compile_pb_expr", "Unknown operation (%d) in arr element",
                      static_cast<int>(bad->operation));
            owner.fail("element <" + element.array_name + "> has an index operation that is not + - * /");
            return false;
        }
    }
    return true;
}

// May be called repeatedly: literals and constant restart each time, while the numbering is kept
// and extended. After a failure the literal list is empty, but the constant may hold a partial
// sum.
bool pb_compiler::compile_pb_ranged(const base_expression& expression) {
    result_lits.clear();
    std::vector<term> terms;
    constant_sum = 0;
    if (!compile_pb_expr(expression, 1, terms, constant_sum)) return false;
    // One number per element text, kept in remain_vars; the encoding's own
    // auxiliaries are numbered after them by the same manager.
    for (const auto& t : terms) {
        const bool negated = t.literal->get_kind() == bxpr::BaseExpr::COMP;
        // The number belongs to the plain variable, so x and ~x share it and the sign carries the
        // complement. If x has number 5, the term 2*~x becomes the literal -5 with weight 2.
        const bxpr::bx_t v = negated ? ~t.literal : t.literal;
        std::string text;
        v->to_string(text);
        auto it = number_of_text.find(text);
        if (it == number_of_text.end()) {
            const int number = vars.getVariable();
            remain_vars[number] = text;
            it = number_of_text.emplace(text, number).first;
        }
        // A term of weight zero keeps its number but adds no literal. Equal elements are not
        // merged here: x + x gives two entries of weight 1.
        if (t.weight != 0) result_lits.emplace_back(negated ? -it->second : it->second, t.weight);
    }
    return true;
}

// Walks the tree depth first and appends to terms and constant, which may be partly filled when it
// returns false. With factor 1, -(x[1] - 3) passes -1 to the inner difference, which gives x[1]
// the weight -1 and adds 3 to the constant.
bool pb_compiler::compile_pb_expr(const base_expression& node, std::int64_t factor, std::vector<term>& terms,
                                  std::int64_t& constant) {
    // This must be a reference: for_each_binding writes counter values through it, and the nested
    // calls read the same member.
    known_values& known = cur_index_arr;
    if (const elem_array_expr* element = node.cast_elem_array_expr()) {
        if (!check_index_operations(*element)) return false;
        bxpr::bx_t v = owner.element_var(*element, known);
        if (!v) return false;
        terms.push_back({v, factor});
        return true;
    }
    if (const var_stmt* v = node.cast_var_stmt()) {
        // A nameless node is a literal number. A named one must be in the known values, so a bare
        // forall counter is refused as a term even though it may appear in an element's index.
        std::int64_t value = v->get_int();
        if (!v->name.empty()) {
            auto it = known.find(v->name);
            if (it == known.end()) {
                ZB_LOG_AS(encd, error, "compile_pb_expr", "m_cur_index_arr.find  get_name(%s) is wrong", v->name);
                owner.fail("<" + v->name + "> in a sum is neither an element nor a counter bound by a generator");
                return false;
            }
            value = it->second;
        }
        std::int64_t product = 0;
        // Both the product and the running sum are checked. A counter of value 4 under factor -3
        // adds -12.
        if (__builtin_mul_overflow(value, factor, &product) || !checked_add(constant, product)) {
            owner.fail("the constant terms of the sum overflow");
            return false;
        }
        return true;
    }
    if (const logic_expr* l = node.cast_logic_expr()) {
        const auto& kids = l->children();
        switch (l->operation) {
        case logic_expr::op::neg: {
            // c * ~x is the complemented literal with weight c.
            const elem_array_expr* element = kids.size() == 1 ? kids[0]->cast_elem_array_expr() : nullptr;
            // Only a direct element can be complemented, so ~ over a sum is refused.
            if (element == nullptr) {
                owner.fail("~ in a sum applies to an element");
                return false;
            }
            bxpr::bx_t v = owner.element_var(*element, known);
            if (!v) return false;
            terms.push_back({~v, factor});
            return true;
        }
        case logic_expr::op::plus:
            for (const auto& kid : kids)
                if (!compile_pb_expr(*kid, factor, terms, constant)) return false;
            return true;
        case logic_expr::op::minus:
            for (std::size_t k = 0; k < kids.size(); ++k)
                if (!compile_pb_expr(*kids[k], k == 0 && kids.size() > 1 ? factor : -factor, terms, constant))
                    return false;
            return true;
        case logic_expr::op::multi:
        case logic_expr::op::power: {
            // Every factor but at most one must be constant.
            std::int64_t scalar = 1;
            const base_expression* variable_part = nullptr;
            std::vector<std::int64_t> values;
            for (const auto& kid : kids) {
                // Each factor is first compiled alone with weight 1, only to learn whether it
                // contains elements; the scratch terms are then dropped.
                std::vector<term> sub;
                std::int64_t sub_constant = 0;
                if (!compile_pb_expr(*kid, 1, sub, sub_constant)) return false;
                if (sub.empty()) {
                    values.push_back(sub_constant);
                    continue;
                }
                // A second factor with elements would make the product nonlinear, and a power
                // refuses elements in either position.
                if (variable_part != nullptr || l->operation == logic_expr::op::power) {
                    owner.fail("a product of variables is not a pseudo-Boolean term");
                    return false;
                }
                variable_part = kid.get();
                // The neutral 1 keeps the variable part out of the scalar product.
                values.push_back(1);
            }
            if (l->operation == logic_expr::op::power) {
                const double p = std::pow(static_cast<double>(values[0]), static_cast<double>(values.size() > 1 ? values[1] : 1));
                // Written as a negated comparison so that NaN is refused along with infinity. The
                // limit lies below the 64-bit maximum, which keeps the cast that follows in range.
                if (!(std::fabs(p) < 9.0e18)) {
                    owner.fail("a power in the sum overflows");
                    return false;
                }
                scalar = static_cast<std::int64_t>(p);
            } else {
                for (const std::int64_t v : values)
                    if (__builtin_mul_overflow(scalar, v, &scalar)) {
                        owner.fail("a product in the sum overflows");
                        return false;
                    }
            }
            std::int64_t scaled = 0;
            // The power 3^2 under factor -2 gives a scalar of 9 and a scaled value of -18.
            if (__builtin_mul_overflow(scalar, factor, &scaled)) {
                owner.fail("a product in the sum overflows");
                return false;
            }
            if (variable_part == nullptr) {
                if (!checked_add(constant, scaled)) {
                    owner.fail("the constant terms of the sum overflow");
                    return false;
                }
                return true;
            }
            // The variable part is compiled again with the whole multiplier, so its own constants
            // scale too: 3*(x[1] + 2) gives x[1] the weight 3 and adds 6 to the constant.
            // element_var keys elements by name, so the second pass registers none twice.
            return compile_pb_expr(*variable_part, scaled, terms, constant);
        }
        // A division is refused even when both sides are constants.
        default:
            owner.fail(std::string("operator ") + (l->operation == logic_expr::op::div ? "/" : "& or |") + " is not allowed in a sum");
            return false;
        }
    }
    if (const operation_expr* op = node.cast_operation_expr()) {
        if (op->operation == operation_expr::op::ranged)
            return owner.for_each_binding(op->ranges, 0, known,
                                    [&]() { return compile_pb_expr(*op->children().front(), factor, terms, constant); });
        if (op->operation != operation_expr::op::sum) {
            owner.fail("unknown function <" + op->func_name + "> in a sum");
            return false;
        }
        // A Sum with its own ranges adds all its children once per binding, under the same factor.
        if (!op->ranges.empty())
            return owner.for_each_binding(op->ranges, 0, known, [&]() {
                for (const auto& kid : op->children())
                    if (!compile_pb_expr(*kid, factor, terms, constant)) return false;
                return true;
            });
        for (const auto& kid : op->children())
            if (!compile_pb_expr(*kid, factor, terms, constant)) return false;
        return true;
    }
    if (node.get_kind() == bformula_type::extract) {
        for (const auto& kid : node.children())
            if (!compile_pb_expr(*kid, factor, terms, constant)) return false;
        return true;
    }
    owner.fail(std::string(type_to_string(node.get_kind())) + " is not a term of a sum");
    return false;
}


}  // namespace zb::enc
