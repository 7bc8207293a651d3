#pragma once
// MatrixBase: a column-wise sparse matrix (entries of a column in the order
// stored). Matrix: a MatrixBase with a kept transposed form, which holds the
// rows of a constraint matrix as columns; `has_transpose` says whether it
// matches (callers set it after transpose()).
#include <vector>

#include "solvers/linh/qp/QpVector.h"

namespace linh::qp {

struct MatrixBase {
    int num_row = 0;
    int num_col = 0;
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;

    // M x, walking the listed positions of x.
    QpVector mat_vec(const QpVector& x) const;
    // M x into target (reset first), walking the listed positions of x.
    void mat_vec(const QpVector& x, QpVector& target) const;
    // M' x, one dense dot product per column.
    QpVector vec_mat(const QpVector& x) const;
    // Column c, or for c >= num_col the unit vector at c - num_col.
    QpVector extractcol(int c) const;
    void extractcol(int c, QpVector& target) const;
    // Adds `by` to every stored diagonal entry (a column without one keeps
    // its 0 there).
    void addToStoredDiagonal(double by);
    bool columnEmpty(int c) const { return start[static_cast<size_t>(c)] == start[static_cast<size_t>(c) + 1]; }
};

struct Matrix {
    MatrixBase t_mat;
    bool has_transpose = false;
    MatrixBase mat;

    void transpose();
    void append(const QpVector& v);
    // Builds the transposed form once.
    const MatrixBase& rows() {
        if (!has_transpose) {
            transpose();
            has_transpose = true;
        }
        return t_mat;
    }
};

}  // namespace linh::qp
