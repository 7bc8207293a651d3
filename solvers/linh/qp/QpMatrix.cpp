/*
 * Column-wise sparse products, column extraction and the transposed copy of a matrix. Column c
 * occupies the entries from start[c] up to start[c + 1], and every routine walks that range. The
 * transposed copy goes stale when append adds a column, which is why append lowers has_transpose.
 */
#include "solvers/linh/qp/QpMatrix.h"

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

}  // namespace

void MatrixBase::addToStoredDiagonal(double by) {
    for (int col = 0; col < num_col; col++)
        for (int el = start[sz(col)]; el < start[sz(col) + 1]; el++)
            if (index[sz(el)] == col) value[sz(el)] += by;
}

void MatrixBase::mat_vec(const QpVector& x, QpVector& target) const {
    target.reset();
    for (int k = 0; k < x.num_nz; k++) {
        const int col = x.listed(k);
        const double xj = x[col];
        for (int el = start[sz(col)]; el < start[sz(col) + 1]; el++) target[index[sz(el)]] += value[sz(el)] * xj;
    }
    target.rebuild_index();
}

QpVector MatrixBase::mat_vec(const QpVector& x) const {
    QpVector result(num_row);
    mat_vec(x, result);
    return result;
}

QpVector MatrixBase::vec_mat(const QpVector& x) const {
    QpVector result(num_col);
    for (int col = 0; col < num_col; col++) {
        double sum = 0.0;
        for (int el = start[sz(col)]; el < start[sz(col) + 1]; el++) sum += value[sz(el)] * x[index[sz(el)]];
        result[col] = sum;
    }
    result.rebuild_index();
    return result;
}

void MatrixBase::extractcol(int c, QpVector& target) const {
    target.reset();
    // Indices from num_col on stand for unit columns: with 4 columns, c = 6 gives the unit vector
    // at 2.
    if (c >= num_col) {
        target.unit(c - num_col);
        return;
    }
    for (int el = start[sz(c)]; el < start[sz(c) + 1]; el++) {
        const int row = index[sz(el)];
        // The reset left the list empty, so the entries are listed directly as they are copied,
        // without a scan over all rows.
        target.index[sz(target.num_nz++)] = row;
        target[row] = value[sz(el)];
    }
}

QpVector MatrixBase::extractcol(int c) const {
    QpVector result(num_row);
    extractcol(c, result);
    return result;
}

void Matrix::transpose() {
    if (has_transpose) return;
    // Bucket distribution: count the entries of every row, then place them
    // in increasing column order.
    std::vector<int> count(sz(mat.num_row), 0);
    const int num_nz = mat.start.empty() ? 0 : mat.start[sz(mat.num_col)];
    for (int el = 0; el < num_nz; el++) count[sz(mat.index[sz(el)])]++;
    t_mat.start.assign(sz(mat.num_row) + 1, 0);
    // Running sums of the counts: rows with 2, 0 and 1 entries give starts 0, 2, 2, 3.
    for (int row = 0; row < mat.num_row; row++) t_mat.start[sz(row) + 1] = t_mat.start[sz(row)] + count[sz(row)];
    t_mat.index.assign(sz(num_nz), 0);
    t_mat.value.assign(sz(num_nz), 0.0);
    // The next free slot of each row; a copy, because placing entries advances it while
    // t_mat.start must stay as it is.
    std::vector<int> fill(t_mat.start.begin(), t_mat.start.end() - 1);
    for (int col = 0; col < mat.num_col; col++) {
        for (int el = mat.start[sz(col)]; el < mat.start[sz(col) + 1]; el++) {
            const int at = fill[sz(mat.index[sz(el)])]++;
            t_mat.index[sz(at)] = col;
            t_mat.value[sz(at)] = mat.value[sz(el)];
        }
    }
    t_mat.num_row = mat.num_col;
    t_mat.num_col = mat.num_row;
}

void Matrix::append(const QpVector& v) {
    // A matrix without columns may have no start array yet, and the sum below needs its leading 0.
    // Appending vectors of 2 and then 1 entries gives 0, 2, 3.
    if (mat.num_col == 0 && mat.start.empty()) mat.start.push_back(0);
    for (int k = 0; k < v.num_nz; k++) {
        const int i = v.listed(k);
        mat.index.push_back(i);
        mat.value.push_back(v[i]);
    }
    // Reads the end of the last column, so it must come before num_col goes up.
    mat.start.push_back(mat.start[sz(mat.num_col)] + v.num_nz);
    mat.num_col++;
    has_transpose = false;
}

}  // namespace linh::qp
