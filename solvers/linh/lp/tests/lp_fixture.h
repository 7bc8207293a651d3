#pragma once
// Small LPs for the LP layer's tests, built column-wise from dense rows.
#include <limits>
#include <vector>

#include "solvers/linh/lp/HgLp.h"

namespace linh::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// An LP from dense rows (dense[i][j] is the entry of row i, column j); zeros are not stored.
inline HgLp denseLp(const std::vector<double>& cost, const std::vector<double>& col_lower,
                    const std::vector<double>& col_upper, const std::vector<double>& row_lower,
                    const std::vector<double>& row_upper, const std::vector<std::vector<double>>& dense) {
    HgLp lp;
    lp.num_col_ = static_cast<int>(cost.size());
    lp.num_row_ = static_cast<int>(row_lower.size());
    lp.col_cost_ = cost;
    lp.col_lower_ = col_lower;
    lp.col_upper_ = col_upper;
    lp.row_lower_ = row_lower;
    lp.row_upper_ = row_upper;
    HgSparseMatrix& matrix = lp.a_matrix_;
    matrix.num_col_ = lp.num_col_;
    matrix.num_row_ = lp.num_row_;
    matrix.start_.assign(1, 0);
    matrix.index_.clear();
    matrix.value_.clear();
    for (std::size_t j = 0; j < cost.size(); j++) {
        for (std::size_t i = 0; i < dense.size(); i++) {
            if (dense[i][j] == 0) continue;
            matrix.index_.push_back(static_cast<int>(i));
            matrix.value_.push_back(dense[i][j]);
        }
        matrix.start_.push_back(static_cast<int>(matrix.index_.size()));
    }
    return lp;
}

// min -x - y s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0: optimum (1.6, 1.2), objective -2.8.
inline HgLp smallLp() { return denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {4, 6}, {{1, 2}, {3, 1}}); }

}  // namespace linh::testing
