#pragma once
// What the compiler of one constraint learns about it, read by every
// instantiation of the constraint: the template with symbolic indexes, the
// forall ranges, the weighted literals of its last pseudo-Boolean
// inequality, the texts of the pseudo-Boolean variable numbers, and the
// counts and offset that place its auxiliary variables in the global
// numbering. Auxiliaries of the constraint occupy the indexes
//   B + aux_offset ... B + aux_offset + aux_total - 1
// (B the first index after the business variables); instantiation k owns
// the block starting at B + aux_offset + k * (pb_aux_count + bx_aux_count),
// its pseudo-Boolean auxiliaries first, then its Tseytin auxiliaries.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "encoder/bxpr/bxpr.h"
#include "encoder/formula/ast/expression.h"
#include "encoder/pb/pb_constraint.h"

namespace zb::enc {

struct indexes_of_range {
    std::vector<PBL::WeightedLit> pb_literals;
    bxpr::bx_t template_formula;
    std::vector<range_data> ranges;
    std::int32_t pb_aux_count = 0;
    std::int32_t bx_aux_count = 0;
    std::int32_t aux_offset = 0;
    std::int32_t aux_total = 0;
    // Pseudo-Boolean variable number -> text of the element it stands for,
    // kept over all inequalities of the constraint so that one element
    // keeps one number.
    std::map<int, std::string> remain_vars;
};

}  // namespace zb::enc
