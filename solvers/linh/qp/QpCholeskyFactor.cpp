/*
 * Solves systems with the reduced Hessian Z'QZ by two triangular substitutions and keeps the dense
 * factor in step with the working set. Rows and columns of U follow the order of the basis's
 * inactive_in_basis_list, so expand appends at the end and reduce takes a place in that list.
 * While `valid` is false, expand reports success without storing anything and reduce returns at
 * once; the next solve then rebuilds the factor from the basis as it stands. A change of the null
 * space that reaches neither update leaves U out of step unless `valid` is cleared.
 */
#include "solvers/linh/qp/QpCholeskyFactor.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/util/HgIO.h"

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

}  // namespace

CholeskyFactor::CholeskyFactor(Runtime& rt, Basis& b) : runtime(rt), basis(b) {
    const int n = runtime.instance.var_count;
    // Never past the null-space limit: above it the iteration works
    // without this factor.
    const int k = std::min(basis.numInactiveInBasis(), std::max(runtime.settings.nullspace_limit, 0));
    // Only room is set aside here; `valid` stays false until the first recompute. With n = 100 the
    // first term is 115 / 16 = 7, so k = 3 gives capacity 7 and k = 20 gives 20.
    capacity = std::max(std::min((n + 15) / 16, 1000), k);
    factor.assign(sz(capacity) * sz(capacity), 0.0);
}

void CholeskyFactor::release() {
    valid = false;
    dim = 0;
    capacity = 0;
    std::vector<double>().swap(factor);
}

// The capacity is the row stride, so a change of it moves every row but the first: entry (1, 0)
// goes from offset 4 to offset 8 when the capacity goes from 4 to 8. That is why entries are
// copied one by one with both strides. `dim` is left alone.
void CholeskyFactor::resize(int new_capacity) {
    std::vector<double> old = std::move(factor);
    const int old_capacity = capacity;
    factor.assign(sz(new_capacity) * sz(new_capacity), 0.0);
    const int keep = std::min(old_capacity, new_capacity);
    for (int r = 0; r < keep; r++)
        for (int c = 0; c < keep; c++) factor[sz(r) * sz(new_capacity) + sz(c)] = old[sz(r) * sz(old_capacity) + sz(c)];
    capacity = new_capacity;
}

bool CholeskyFactor::recompute() {
    reduce_count = 0;
    timed_out = false;
    // The time limit is read every 64 columns of each pass.
    const auto late = [this](int step) {
        if ((step & 63) != 63 || !runtime.out_of_time || !runtime.out_of_time()) return false;
        timed_out = true;
        valid = false;
        return true;
    };
    const int k = basis.numInactiveInBasis();
    const int n = runtime.instance.var_count;
    resize(k);
    // Z'QZ in two passes: the columns Z'Q e_i, then their transpose (rows
    // Q z_t) mapped by Z' again. Empty Hessian columns give empty columns
    // without a solve.
    Matrix m;
    m.mat.num_row = k;
    const MatrixBase& q = runtime.instance.hessian.mat;
    QpVector column(n);
    QpVector mapped(std::max(n, k));
    for (int i = 0; i < n; i++) {
        if (late(i)) return false;
        if (q.columnEmpty(i)) {
            mapped.reset();
            mapped.dim = k;
        } else {
            q.extractcol(i, column);
            basis.Ztprod(column, mapped);
        }
        // Empty columns are appended too, so that column i of m stays variable i; the second pass
        // reads its rows by variable.
        m.append(mapped);
    }
    m.transpose();
    m.has_transpose = true;
    std::vector<double> h(sz(k) * sz(k), 0.0);
    QpVector row(n);
    for (int t = 0; t < k; t++) {
        if (late(t)) return false;
        m.t_mat.extractcol(t, row);
        if (row.num_nz == 0) continue;
        basis.Ztprod(row, mapped);
        for (int e = 0; e < mapped.num_nz; e++) h[sz(t) * sz(k) + sz(mapped.listed(e))] = mapped[mapped.listed(e)];
    }
    // Column by column, reading h only on and below its diagonal. For h = [[9, 6], [6, 5]]: u00 =
    // 3, u01 = 6 / 3 = 2, u11 = sqrt(5 - 4) = 1.
    for (int j = 0; j < k; j++) {
        if (late(j)) return false;
        for (int l = 0; l <= j; l++) {
            double sum = 0.0;
            if (l < j) {
                for (int p = 0; p < l; p++) sum += at(p, l) * at(p, j);
                at(l, j) = (h[sz(j) * sz(k) + sz(l)] - sum) / at(l, l);
            } else {
                for (int p = 0; p < j; p++) sum += at(p, j) * at(p, j);
                at(j, j) = std::sqrt(h[sz(j) * sz(k) + sz(j)] - sum);
            }
        }
    }
    dim = k;
    valid = true;
    // A pivot that is not positive (or NaN): Z'QZ is not positive definite.
    for (int j = 0; j < k; j++)
        if (!(at(j, j) > 0.0) || !std::isfinite(at(j, j))) return false;
    return true;
}

// Borders U with the column (l, sqrt(mu - l'l)), where gyp is Q yp and l solves U'l = Z'Q yp. With
// U = [2], l = [1] and mu = 5 the new pivot is sqrt(5 - 1) = 2, and U'U becomes [[4, 2], [2, 5]].
// On a return of 1 the factor keeps its old dimension.
int CholeskyFactor::expand(const QpVector& yp, QpVector& gyp, QpVector& l) {
    if (!valid) return 0;
    double mu = 0.0;
    for (int e = 0; e < gyp.num_nz; e++) mu += gyp[gyp.listed(e)] * yp[gyp.listed(e)];
    // The triangular solves write values without keeping the index list, so it is rebuilt before
    // the norm is taken.
    l.rebuild_index();
    const double lambda = l.norm2();
    const double pivot_square = mu - lambda;
    if (!(pivot_square > 0)) return 1;
    if (capacity <= dim + 1) {
        const int limit = runtime.settings.nullspace_limit + 1;
        // After a recompute the capacity equals dim. At 40 it doubles to 80, but a null-space
        // limit of 50 holds it to 51.
        resize(std::max(dim + 2, std::min(std::max(2 * capacity, dim + 2), limit)));
    }
    const int k = dim;
    for (int i = 0; i < k; i++) at(i, k) = i < l.dim ? l[i] : 0.0;
    at(k, k) = std::sqrt(pivot_square);
    dim = k + 1;
    return 0;
}

// Zeroes entry (j, i) by rotating rows i and j against the pivot (i, i). A rotation from the left
// leaves U'U unchanged. With d = 3 and v = 4, r is 5, c = 0.6 and s = -0.8: the pivot becomes 5
// and the entry 0.
void CholeskyFactor::eliminate(int i, int j) {
    const double v = at(j, i);
    if (v == 0) return;
    const double d = at(i, i);
    const double r = std::sqrt(d * d + v * v);
    // v is not zero here, so r is 0 only when both squares underflow.
    if (r == 0) {
        at(j, i) = 0;
        return;
    }
    const double c = d / r;
    const double s = -v / r;
    if (s != 0 && c != 0) {
        for (int x = 0; x < dim; x++) {
            const double a = at(i, x);
            const double b = at(j, x);
            at(i, x) = c * a - s * b;
            at(j, x) = s * a + c * b;
        }
    } else if (c == 0) {
        for (int x = 0; x < dim; x++) {
            const double a = at(i, x);
            const double b = at(j, x);
            at(i, x) = s > 0 ? -b : b;
            at(j, x) = s > 0 ? a : -a;
        }
    } else if (c < 0) {
        for (int x = 0; x < dim; x++) {
            at(i, x) = -at(i, x);
            at(j, x) = -at(j, x);
        }
    }
    at(j, i) = 0;
}

// Removes coordinate pos. Once it is last, its old row is a spike along the bottom that rotations
// must clear before the last row and column can be cut off. Unless in_null_space is set, the other
// columns of Z also change, each z_t losing (d[t] / d[pos]) z_pos, so d[pos] must not be zero.
void CholeskyFactor::reduce(const QpVector& d, int pos, bool in_null_space) {
    const int k = dim;
    if (k == 0 || !valid) return;
    reduce_count++;
    // Symmetric permutation moving coordinate pos to the end.
    std::vector<double> saved(sz(k));
    for (int c = 0; c < k; c++) saved[sz(c)] = at(pos, c);
    for (int r = pos + 1; r < k; r++)
        for (int c = 0; c < k; c++) at(r - 1, c) = at(r, c);
    for (int c = 0; c < k; c++) at(k - 1, c) = saved[sz(c)];
    for (int r = 0; r < k; r++) {
        const double value = at(r, pos);
        for (int c = pos + 1; c < k; c++) at(r, c - 1) = at(r, c);
        at(r, k - 1) = value;
    }
    if (k == 1) {
        dim = 0;
        return;
    }
    if (!in_null_space) {
        // Empties the last column above its pivot. Going upwards matters: the bottom row has no
        // entry left of column r + 1 yet, so row r stays upper triangular.
        for (int r = pos - 1; r >= 0; r--) eliminate(k - 1, r);
        const double pivot = d[pos];
        for (int e = 0; e < d.num_nz; e++) {
            const int t = d.listed(e);
            if (t == pos) continue;
            // Columns after pos have moved one to the left: with pos = 2, t = 4 is now column 3.
            const int shifted = t < pos ? t : t - 1;
            // The last column now has its pivot as its sole entry, so subtracting a multiple of it
            // touches the bottom row alone.
            at(k - 1, shifted) -= (d[t] / pivot) * at(k - 1, k - 1);
        }
    }
    // Left to right, so that the bottom row is already zero before column i and brings nothing
    // below the diagonal of row i.
    for (int i = 0; i < k - 1; i++) eliminate(i, k - 1);
    dim = k - 1;
}

void CholeskyFactor::solve_forward(QpVector& b) const {
    // U'x = b by rows of U (contiguous in storage): once x_j is known, row j
    // updates the later entries; a zero x_j costs nothing.
    for (int j = 0; j < dim; j++) {
        if (b[j] == 0.0) continue;
        const double xj = b[j] / at(j, j);
        b[j] = xj;
        const double* row = &factor[static_cast<size_t>(j) * static_cast<size_t>(capacity)];
        for (int i = j + 1; i < dim; i++) b[i] -= xj * row[i];
    }
}

void CholeskyFactor::solve_backward(QpVector& b) const {
    // Never past the stored factor, whatever the vector's dimension.
    for (int j = std::min(b.dim, dim) - 1; j >= 0; j--) {
        const double* row = &factor[static_cast<size_t>(j) * static_cast<size_t>(capacity)];
        // Four partial sums break the dependency chain of one long sum.
        double partial[4] = {0.0, 0.0, 0.0, 0.0};
        int x = j + 1;
        // With j = 0 and dim = 7, entries 1 to 4 go through the partial sums and 5 and 6 through
        // the loop after it.
        for (; x + 3 < dim; x += 4)
            for (int k = 0; k < 4; k++) partial[k] += b[x + k] * row[x + k];
        for (; x < dim; x++) partial[0] += b[x] * row[x];
        b[j] = (b[j] - ((partial[0] + partial[1]) + (partial[2] + partial[3]))) / row[j];
    }
}

void CholeskyFactor::solve(QpVector& rhs) {
    // Rotations add rounding with each reduce, so after n / 2 of them U is built afresh, which
    // also resets the count.
    if (!valid || reduce_count >= runtime.instance.var_count / 2) recompute();
    if (dim == rhs.dim) {
        solve_forward(rhs);
        solve_backward(rhs);
    } else {
        inner_log_w("dimension mismatch");
    }
    // Both substitutions write entries directly, so the list of nonzeros is stale until this call.
    rhs.rebuild_index();
}

double CholeskyFactor::density() const {
    if (dim == 0) return 0.0;
    int count = 0;
    for (int r = 0; r < dim; r++)
        for (int c = 0; c < dim; c++)
            if (std::fabs(at(r, c)) > 1e-7) count++;
    // The divisor is the number of places in the upper triangle, 6 for dim = 3.
    return count / (dim * (dim + 1) / 2.0);
}

}  // namespace linh::qp
