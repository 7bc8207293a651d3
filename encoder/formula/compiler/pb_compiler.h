#pragma once
// Turns the arithmetic side of a pseudo-Boolean inequality into weighted
// literals: 2*x[1] - x[2] + 3 gives {x(1): 2, x(2): -1} and the constant 3.
// Generators (Sum(*[x[i] for i in range(0, 3)])) are enumerated with their
// counters substituted; counters of the foralls stay symbolic in the
// element texts. Each element text gets one pseudo-Boolean variable number,
// recorded in remain_vars, so that the same element keeps its number over
// all inequalities of a constraint. A product of variables, a division and
// an unbound name are refused.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "encoder/bxpr/bxpr.h"
#include "encoder/formula/ast/expression.h"
#include "encoder/pb/clause_database.h"
#include "encoder/pb/pb_constraint.h"

namespace zb::enc {

class template_builder;

class pb_compiler {
public:
    // A literal of the template with its weight.
    struct term {
        bxpr::bx_t literal;
        std::int64_t weight = 0;
    };

    // New numbers come from the variables manager; the start number and the
    // flag carry no behaviour.
    pb_compiler(template_builder& builder, AuxVarManager& variables, int start, bool flag);

    void set_remain_vars(const std::map<int, std::string>& texts);
    void set_known_indexes(const known_values& known) { cur_index_arr = known; }

    // Compiles the expression into numbered weighted literals (result) and
    // its constant part; false with the reason recorded in the compiler.
    bool compile_pb_ranged(const base_expression& expression);
    // Adds the terms of a node, scaled by factor, to terms and its constant
    // part to constant.
    bool compile_pb_expr(const base_expression& node, std::int64_t factor, std::vector<term>& terms,
                         std::int64_t& constant);

    const std::vector<PBL::WeightedLit>& result() const { return result_lits; }
    const std::map<int, std::string>& get_remain_vars() const { return remain_vars; }
    std::int64_t constant_part() const { return constant_sum; }

private:
    bool check_index_operations(const elem_array_expr& element) const;

    template_builder& owner;
    AuxVarManager& vars;
    known_values cur_index_arr;
    std::vector<PBL::WeightedLit> result_lits;
    std::map<int, std::string> remain_vars;
    // The number of each text in remain_vars, for lookups by text.
    std::unordered_map<std::string, int> number_of_text;
    std::int64_t constant_sum = 0;
};

}  // namespace zb::enc
