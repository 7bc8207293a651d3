#include "solvers/scip/sc_quadratic_matrix.h"

#include <algorithm>
#include <utility>

namespace scipa {

block_matrix block_upper_matrix(const zb::lp::lp_model& model, const std::vector<std::size_t>& columns, double sign) {
    std::vector<std::size_t> local(model.get_cols(), 0);
    for (std::size_t k = 0; k < columns.size(); ++k) local[columns[k]] = k;
    const auto& quad = model.get_objective_quad().get_columns();
    std::vector<std::vector<std::pair<std::size_t, double>>> upper(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (columns[k] >= quad.size()) continue;
        for (const auto& cell : quad[columns[k]].cells) {
            if (cell.value == 0.0 || cell.row >= local.size()) continue;
            const std::size_t i = local[cell.row];
            const double value = i == k ? sign * cell.value : 0.5 * sign * cell.value;
            upper[std::max(i, k)].emplace_back(std::min(i, k), value);
        }
    }
    block_matrix matrix;
    matrix.n = static_cast<int>(columns.size());
    matrix.start.push_back(0);
    matrix.diagonal.assign(columns.size(), 0.0);
    for (std::size_t k = 0; k < upper.size(); ++k) {
        auto& column = upper[k];
        std::sort(column.begin(), column.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t e = 0; e < column.size();) {
            const std::size_t i = column[e].first;
            double sum = 0.0;
            for (; e < column.size() && column[e].first == i; ++e) sum += column[e].second;
            if (sum == 0.0) continue;
            ++matrix.entries;
            if (i == k) {
                matrix.diagonal[k] = sum;
            } else {
                matrix.index.push_back(static_cast<int>(i));
                matrix.value.push_back(sum);
            }
        }
        matrix.start.push_back(static_cast<int>(matrix.index.size()));
    }
    return matrix;
}

}  // namespace scipa
