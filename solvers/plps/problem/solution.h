#pragma once
// plps::Solution: a solution of the presolver's problem, primal values and,
// for a dual postsolve, row duals, reduced costs, slacks and basis statuses.

#include <cstdint>
#include <vector>

namespace plps {

enum class PostsolveType : std::int32_t { primal = 0, dual = 1 };

// Basis status of a column or a row (for a row: lower bound = lhs, upper = rhs).
enum class VarBasisStatus : std::int32_t {
    at_upper_bound = 0,
    at_lower_bound = 1,
    at_both_bounds = 2,
    free_at_zero = 3,
    basic = 4,
    unset = 5,
};

struct Solution {
    PostsolveType type = PostsolveType::primal;
    bool has_basis = false;
    std::vector<double> primal_values;
    std::vector<double> row_duals;
    std::vector<double> reduced_costs;
    std::vector<double> slack;
    std::vector<VarBasisStatus> col_basis;
    std::vector<VarBasisStatus> row_basis;

    Solution() = default;
    explicit Solution(std::vector<double> values) : primal_values(std::move(values)) {}
};

}  // namespace plps
