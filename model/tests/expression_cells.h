#pragma once
// The linear coefficients of an expression as (index, value) pairs, for the
// expression tests.

#include <utility>
#include <vector>

#include "model/linear_expression.h"

namespace zb::testing {

using cells_t = std::vector<std::pair<unsigned long long, double>>;

// The stored coefficients in index order.
inline cells_t cells_of(const lp::linear_expression& e) {
    cells_t out;
    for (const auto& c : e.get_linear_coefficients().get_cells()) out.emplace_back(c.idx, c.value);
    return out;
}

}  // namespace zb::testing
