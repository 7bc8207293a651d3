/*
 * Stores matrices by column, with colptr_ holding offsets into parallel arrays of row indices and
 * values, and provides the kernels that run on them. Columns arrive in bulk through
 * LoadFromArrays, which sorts them, or one at a time through a queue that add_column appends as it
 * stands. The triangular solves find the diagonal by its position in the column, so entry order
 * matters to them, and PermuteRows does not restore it.
 */
#include "solvers/linh/ipt/sparse_matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace linh::ipt {

namespace {

bool IsUpper(const char* uplo) { return uplo != nullptr && (uplo[0] == 'u' || uplo[0] == 'U'); }

bool IsTrans(char trans) { return trans == 't' || trans == 'T'; }

}  // namespace

// The single 0 is the end offset of a matrix without columns, which lets add_column append to it
// directly.
SparseMatrix::SparseMatrix() : colptr_(1, 0) {}

SparseMatrix::SparseMatrix(int nrow, int ncol) : SparseMatrix() { resize(nrow, ncol, 0); }

SparseMatrix::SparseMatrix(int nrow, int ncol, int nz) : SparseMatrix() { resize(nrow, ncol, nz); }

// Drops the old column structure: the offsets are all zero afterwards, so the caller must fill
// them along with the nz index and value slots.
void SparseMatrix::resize(int nrow, int ncol, int nz) {
    nrow_ = nrow;
    colptr_.assign(usz(ncol) + 1, 0);
    colptr_.shrink_to_fit();
    rowidx_.resize(usz(nz));
    rowidx_.shrink_to_fit();
    values_.resize(usz(nz));
    values_.shrink_to_fit();
}

// Grows only. The arrays are resized, not just reserved, because add_column copies into slots that
// must already exist.
void SparseMatrix::reserve(int nz) {
    if (capacity() < nz) {
        rowidx_.resize(usz(nz));
        values_.resize(usz(nz));
    }
}

// Separate begin and end arrays allow gaps between the input columns. Explicit zeros are dropped,
// so total is an upper bound: five input entries with one zero leave start[ncol] at 4 and one slot
// unused.
void SparseMatrix::LoadFromArrays(int nrow, int ncol, const int* Abegin, const int* Aend, const int* Ai,
                                  const double* Ax) {
    int total = 0;
    for (int j = 0; j < ncol; j++) total += Aend[j] - Abegin[j];
    resize(nrow, ncol, total);
    int* start = colptr_.data();
    int* index = rowidx_.data();
    double* value = values_.data();
    int put = 0;
    for (int j = 0; j < ncol; j++) {
        start[j] = put;
        for (int p = Abegin[j]; p < Aend[j]; p++) {
            if (Ax[p] != 0.0) {
                index[put] = Ai[p];
                value[put] = Ax[p];
                put++;
            }
        }
    }
    start[ncol] = put;
    SortIndices();
}

bool SparseMatrix::IsSorted() const {
    const int* start = colptr_.data();
    const int* index = rowidx_.data();
    for (int j = 0; j < cols(); j++)
        for (int p = start[j]; p + 1 < start[j + 1]; p++)
            if (index[p] > index[p + 1]) return false;
    return true;
}

void SparseMatrix::SortIndices() {
    if (IsSorted()) return;
    const int* start = colptr_.data();
    int longest = 0;
    for (int j = 0; j < cols(); j++) longest = std::max(longest, start[j + 1] - start[j]);
    std::vector<std::pair<int, double>> work(usz(longest));
    int* index = rowidx_.data();
    double* value = values_.data();
    for (int j = 0; j < cols(); j++) {
        const int len = start[j + 1] - start[j];
        for (int k = 0; k < len; k++) work[usz(k)] = {index[start[j] + k], value[start[j] + k]};
        // std::sort needs a strict weak ordering, which a plain < on values would break if NaN
        // occurred among equal rows. Only the first len pairs belong to this column.
        std::sort(work.begin(), work.begin() + len,
                  [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
                      if (a.first != b.first) return a.first < b.first;
                      // Equal rows only occur in a matrix that is not valid; NaN orders last.
                      if (std::isnan(a.second) || std::isnan(b.second))
                          return !std::isnan(a.second) && std::isnan(b.second);
                      return a.second < b.second;
                  });
        for (int k = 0; k < len; k++) {
            index[start[j] + k] = work[usz(k)].first;
            value[start[j] + k] = work[usz(k)].second;
        }
    }
}

// Appends the queue as one column: with 5 entries stored and 3 queued, the new end offset is 8. An
// empty queue adds an empty column.
void SparseMatrix::add_column() {
    const int put = entries();
    const int len = queue_size();
    reserve(put + len);
    std::copy(queue_index_.begin(), queue_index_.end(), rowidx_.begin() + put);
    std::copy(queue_value_.begin(), queue_value_.end(), values_.begin() + put);
    colptr_.push_back(put + len);
    clear_queue();
}

// Counting sort by row: counts of 2, 0, 1 give offsets 0, 2, 2, 3, and count then serves as the
// next free slot of each row. Columns are visited in ascending order, so the result has sorted
// indices. AT must not be A, since it is resized before A is read.
void Transpose(const SparseMatrix& A, SparseMatrix& AT) {
    const int m = A.rows();
    const int n = A.cols();
    const int nz = A.entries();
    AT.resize(n, m, nz);
    std::vector<int> count(usz(m) + 1, 0);
    const int* Ap = A.colptr();
    const int* Ai = A.rowidx();
    const double* Ax = A.values();
    for (int p = 0; p < nz; p++) count[usz(Ai[p])]++;
    int* ATp = AT.colptr();
    int sum = 0;
    for (int i = 0; i < m; i++) {
        ATp[i] = sum;
        sum += count[usz(i)];
        count[usz(i)] = ATp[i];
    }
    ATp[m] = sum;
    int* ATi = AT.rowidx();
    double* ATx = AT.values();
    int* next = count.data();
    for (int j = 0; j < n; j++) {
        for (int p = Ap[j]; p < Ap[j + 1]; p++) {
            const int put = next[Ai[p]]++;
            ATi[put] = j;
            ATx[put] = Ax[p];
        }
    }
}

SparseMatrix Transpose(const SparseMatrix& A) {
    SparseMatrix AT;
    Transpose(A, AT);
    return AT;
}

// Columns follow the order of cols, repeats included. Counting the entries first lets one reserve
// cover them all.
SparseMatrix CopyColumns(const SparseMatrix& A, const std::vector<int>& cols) {
    SparseMatrix B(A.rows(), 0);
    int nz = 0;
    for (int j : cols) nz += A.end(j) - A.begin(j);
    B.reserve(nz);
    for (int j : cols) {
        for (int p = A.begin(j); p < A.end(j); p++) B.push_back(A.index(p), A.value(p));
        B.add_column();
    }
    return B;
}

// perm[i] is the new row of old row i. Sorted columns may be unsorted afterwards.
void PermuteRows(SparseMatrix& A, const std::vector<int>& perm) {
    int* Ai = A.rowidx();
    const int* pm = perm.data();
    const int nz = A.entries();
    for (int p = 0; p < nz; p++) Ai[p] = pm[Ai[p]];
}

// Compacts in place: put never passes p, so no unread entry is overwritten, and begin is read
// before Ap[j] changes. A column without a diagonal entry reports 0 in diag. Returns the number of
// entries removed.
int RemoveDiagonal(SparseMatrix& A, double* diag) {
    int* Ap = A.colptr();
    int* Ai = A.rowidx();
    double* Ax = A.values();
    const int n = A.cols();
    const int old_nz = A.entries();
    int put = 0;
    for (int j = 0; j < n; j++) {
        if (diag != nullptr) diag[j] = 0.0;
        const int begin = Ap[j];
        const int end = Ap[j + 1];
        Ap[j] = put;
        for (int p = begin; p < end; p++) {
            if (Ai[p] == j) {
                if (diag != nullptr) diag[j] = Ax[p];
            } else {
                Ai[put] = Ai[p];
                Ax[put] = Ax[p];
                put++;
            }
        }
    }
    Ap[n] = put;
    return old_nz - put;
}

void MultiplyAdd(const SparseMatrix& A, const Vector& rhs, double alpha, Vector& lhs, char trans) {
    const int n = A.cols();
    const int* Ap = A.colptr();
    const int* Ai = A.rowidx();
    const double* Ax = A.values();
    const double* x = rhs.data();
    double* y = lhs.data();
    if (IsTrans(trans)) {
        for (int j = 0; j < n; j++) {
            double d = 0.0;
            for (int p = Ap[j]; p < Ap[j + 1]; p++) d += x[Ai[p]] * Ax[p];
            y[j] += alpha * d;
        }
    } else {
        for (int j = 0; j < n; j++) {
            if (Ap[j] == Ap[j + 1]) continue;
            const double t = alpha * x[j];
            for (int p = Ap[j]; p < Ap[j + 1]; p++) y[Ai[p]] += Ax[p] * t;
        }
    }
}

// Adds A * D^2 * A' * rhs to lhs. D is squared here, so D[j] = 3 weighs column j by 9, whereas
// NormalMatrix uses its weights as given.
void AddNormalProduct(const SparseMatrix& A, const double* D, const Vector& rhs, Vector& lhs) {
    const int n = A.cols();
    const int* Ap = A.colptr();
    const int* Ai = A.rowidx();
    const double* Ax = A.values();
    const double* x = rhs.data();
    double* y = lhs.data();
    for (int j = 0; j < n; j++) {
        const int begin = Ap[j];
        const int end = Ap[j + 1];
        if (begin == end) continue;
        double t = 0.0;
        for (int p = begin; p < end; p++) t += Ax[p] * x[Ai[p]];
        if (D != nullptr) t *= D[j] * D[j];
        for (int p = begin; p < end; p++) y[Ai[p]] += Ax[p] * t;
    }
}

// Solves in place and returns the number of nonzeros in the solution. For an upper T with columns
// (2) and (1, 4) and x = (4, 8), the last entry becomes 8 / 4 = 2, the first (4 - 1 * 2) / 2 = 1,
// and the result is 2.
int TriangularSolve(const SparseMatrix& T, Vector& x, char trans, const char* uplo, int unitdiag) {
    const int n = T.cols();
    const int* Tp = T.colptr();
    const int* Ti = T.rowidx();
    const double* Tx = T.values();
    double* v = x.data();
    const bool upper = IsUpper(uplo);
    // The off-diagonal entries of a column: all of them with a unit diagonal,
    // else all but the first (lower) or the last (upper).
    const int skip_first = (!unitdiag && !upper) ? 1 : 0;
    const int skip_last = (!unitdiag && upper) ? 1 : 0;
    int nonzeros = 0;
    if (IsTrans(trans)) {
        if (upper) {
            // Column j of T is row j of T', so each unknown is an inner product with those already
            // solved; an upper T therefore runs forward and a lower one backward.
            for (int j = 0; j < n; j++) {
                const int end = Tp[j + 1] - skip_last;
                double d = 0.0;
                for (int p = Tp[j]; p < end; p++) d += v[Ti[p]] * Tx[p];
                v[j] -= d;
                if (!unitdiag) v[j] /= Tx[end];
                if (v[j] != 0.0) nonzeros++;
            }
        } else {
            for (int j = n - 1; j >= 0; j--) {
                const int begin = Tp[j] + skip_first;
                double d = 0.0;
                for (int p = begin; p < Tp[j + 1]; p++) d += v[Ti[p]] * Tx[p];
                v[j] -= d;
                if (!unitdiag) v[j] /= Tx[Tp[j]];
                if (v[j] != 0.0) nonzeros++;
            }
        }
    } else {
        if (upper) {
            for (int j = n - 1; j >= 0; j--) {
                const int end = Tp[j + 1] - skip_last;
                if (!unitdiag) v[j] /= Tx[end];
                const double pivot = v[j];
                // A zero unknown contributes nothing to the others, so its column is skipped.
                if (pivot != 0.0) {
                    for (int p = Tp[j]; p < end; p++) v[Ti[p]] -= Tx[p] * pivot;
                    nonzeros++;
                }
            }
        } else {
            for (int j = 0; j < n; j++) {
                const int begin = Tp[j] + skip_first;
                if (!unitdiag) v[j] /= Tx[Tp[j]];
                const double pivot = v[j];
                if (pivot != 0.0) {
                    for (int p = begin; p < Tp[j + 1]; p++) v[Ti[p]] -= Tx[p] * pivot;
                    nonzeros++;
                }
            }
        }
    }
    return nonzeros;
}

// Solves L * U * x = b, where L stores no unit diagonal. BackwardSolve handles the transpose, so
// it takes the factors in reverse order.
void ForwardSolve(const SparseMatrix& L, const SparseMatrix& U, Vector& x) {
    TriangularSolve(L, x, 'n', "lower", 1);
    TriangularSolve(U, x, 'n', "upper", 0);
}

void BackwardSolve(const SparseMatrix& L, const SparseMatrix& U, Vector& x) {
    TriangularSolve(U, x, 't', "upper", 0);
    TriangularSolve(L, x, 't', "lower", 1);
}

double Onenorm(const SparseMatrix& A) {
    double norm = 0.0;
    for (int j = 0; j < A.cols(); j++) {
        double sum = 0.0;
        for (int p = A.begin(j); p < A.end(j); p++) sum += std::fabs(A.value(p));
        norm = std::max(norm, sum);
    }
    return norm;
}

double Infnorm(const SparseMatrix& A) {
    Vector rowsum(A.rows());
    const int nz = A.entries();
    for (int p = 0; p < nz; p++) rowsum[A.index(p)] += std::fabs(A.value(p));
    return Infnorm(rowsum);
}

// Estimates the one-norm of the inverse of T from two solves, first with T' and then with T. Both
// the largest entry of the first solution and the growth in one-norm over the second solve are
// lower bounds of that norm, so the larger is returned.
double NormestInverse(const SparseMatrix& T, const char* uplo, int unitdiag) {
    const int m = T.rows();
    const int* Tp = T.colptr();
    const int* Ti = T.rowidx();
    const double* Tx = T.values();
    const bool upper = IsUpper(uplo);
    Vector x(m);
    // Solve T' x = e, each e[i] = +-1 chosen to make x[i] large.
    auto visit = [&](int i) {
        int begin = Tp[i];
        int end = Tp[i + 1];
        if (!unitdiag) {
            if (upper)
                end--;
            else
                begin++;
        }
        double s = 0.0;
        for (int p = begin; p < end; p++) s -= x[Ti[p]] * Tx[p];
        // Taking the sign of s makes the added 1 increase the magnitude: s = 2 gives 3 and s = -3
        // gives -4.
        x[i] = s >= 0.0 ? s + 1.0 : s - 1.0;
        if (!unitdiag) x[i] /= upper ? Tx[end] : Tx[Tp[i]];
    };
    if (upper)
        for (int i = 0; i < m; i++) visit(i);
    else
        for (int i = m - 1; i >= 0; i--) visit(i);
    // Both norms must be taken before the second solve overwrites x.
    const double xnorm1 = Onenorm(x);
    const double xnorminf = Infnorm(x);
    TriangularSolve(T, x, 'n', uplo, unitdiag);
    const double estimate = Onenorm(x) / xnorm1;
    return xnorminf > estimate ? xnorminf : estimate;
}

}  // namespace linh::ipt
