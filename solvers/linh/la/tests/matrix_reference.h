#pragma once
// Dense references for the sparse matrix tests: random sparse matrices from a fixed seed and their dense form.
#include <random>
#include <utility>
#include <vector>

#include "solvers/linh/la/HgSparseMatrix.h"

namespace linh::testing {

using Dense = std::vector<std::vector<double>>;  // rows of values

inline double& at(Dense& d, int row, int col) { return d[static_cast<size_t>(row)][static_cast<size_t>(col)]; }
inline double at(const Dense& d, int row, int col) { return d[static_cast<size_t>(row)][static_cast<size_t>(col)]; }

inline Dense zeros(int num_row, int num_col) {
    return Dense(static_cast<size_t>(num_row), std::vector<double>(static_cast<size_t>(num_col), 0.0));
}

// The dense form of a matrix in any format (only the first numNz() entries count).
inline Dense toDense(const HgSparseMatrix& m) {
    Dense d = zeros(m.num_row_, m.num_col_);
    const int num_vec = m.isColwise() ? m.num_col_ : m.num_row_;
    for (int v = 0; v < num_vec; v++) {
        for (int k = m.start_.data()[v]; k < m.start_.data()[v + 1]; k++) {
            const int other = m.index_.data()[k];
            if (m.isColwise()) {
                at(d, other, v) += m.value_.data()[k];
            } else {
                at(d, v, other) += m.value_.data()[k];
            }
        }
    }
    return d;
}

// The column-wise matrix of a dense one, rows increasing in every column.
inline HgSparseMatrix fromDense(const Dense& d, int num_col) {
    HgSparseMatrix m;
    m.num_row_ = static_cast<int>(d.size());
    m.num_col_ = num_col;
    m.start_.assign(1, 0);
    for (int j = 0; j < num_col; j++) {
        for (int i = 0; i < m.num_row_; i++) {
            if (at(d, i, j) == 0) continue;
            m.index_.push_back(i);
            m.value_.push_back(at(d, i, j));
        }
        m.start_.push_back(static_cast<int>(m.index_.size()));
    }
    return m;
}

// A column-wise matrix with about `density` of its entries nonzero, values in [-4, 4] with some integers.
inline HgSparseMatrix randomMatrix(std::mt19937& rng, int num_row, int num_col, double density) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> small(-4, 4);
    Dense d = zeros(num_row, num_col);
    for (int i = 0; i < num_row; i++) {
        for (int j = 0; j < num_col; j++) {
            if (unit(rng) >= density) continue;
            const double v = unit(rng) < 0.5 ? small(rng) : 8 * unit(rng) - 4;
            at(d, i, j) = v == 0 ? 1 : v;
        }
    }
    return fromDense(d, num_col);
}

// A work vector of dimension n listing the given (position, value) pairs in this order.
inline HgVectorBase<double> listed(int n, const std::vector<std::pair<int, double>>& entries) {
    HgVectorBase<double> v;
    v.setup(n);
    for (const auto& [position, value] : entries) {
        v.array.data()[position] = value;
        v.index.data()[v.count++] = position;
    }
    return v;
}

}  // namespace linh::testing
