#pragma once
// The interior point solver's sparse matrix: m rows and n columns in
// compressed-column form, plus a queue in which the entries of a new column
// are collected before add_column appends it. The free functions are the
// kernels the model, the LU factorisations, the basis and the normal-matrix
// operators run on: transposition, column extraction, row permutation,
// diagonal removal, products, in-place triangular solves and norms.
//
// Triangular factors are square. A lower factor with a stored diagonal holds
// it first in every column, an upper one last; a unit-diagonal factor stores
// no diagonal entries.

#include <vector>

#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class SparseMatrix {
public:
    SparseMatrix();
    SparseMatrix(int nrow, int ncol);
    SparseMatrix(int nrow, int ncol, int nz);

    int rows() const { return nrow_; }
    int cols() const { return static_cast<int>(colptr_.size()) - 1; }
    int entries() const { return colptr_.back(); }
    int begin(int j) const { return colptr_.data()[j]; }
    int end(int j) const { return colptr_.data()[j + 1]; }
    int index(int p) const { return rowidx_.data()[p]; }
    double value(int p) const { return values_.data()[p]; }
    int* colptr() { return colptr_.data(); }
    int* rowidx() { return rowidx_.data(); }
    double* values() { return values_.data(); }
    const int* colptr() const { return colptr_.data(); }
    const int* rowidx() const { return rowidx_.data(); }
    const double* values() const { return values_.data(); }
    // Length of the entry arrays (at least entries()).
    int capacity() const { return static_cast<int>(rowidx_.size()); }

    // nrow rows and ncol empty columns; the entry arrays are exactly nz long
    // and spare capacity is given back. The queue is kept.
    void resize(int nrow, int ncol, int nz = 0);
    // Lengthens the entry arrays to nz when they are shorter.
    void reserve(int nz);
    void clear() { resize(0, 0, 0); }

    // Loads column j from the entries Abegin[j] .. Aend[j]-1, dropping values
    // equal to 0.0 (NaN is kept), then sorts every column by row index.
    void LoadFromArrays(int nrow, int ncol, const int* Abegin, const int* Aend, const int* Ai, const double* Ax);
    void SortIndices();
    bool IsSorted() const;

    void push_back(int row, double value) {
        queue_index_.push_back(row);
        queue_value_.push_back(value);
    }
    // Appends the queued entries, in queue order, as a new last column.
    void add_column();
    void clear_queue() {
        queue_index_.clear();
        queue_value_.clear();
    }
    int queue_size() const { return static_cast<int>(queue_index_.size()); }

private:
    int nrow_ = 0;
    std::vector<int> colptr_;
    std::vector<int> rowidx_;
    std::vector<double> values_;
    std::vector<int> queue_index_;
    std::vector<double> queue_value_;
};

// AT = the n x m transpose of A, every column sorted. AT's queue is kept.
void Transpose(const SparseMatrix& A, SparseMatrix& AT);
SparseMatrix Transpose(const SparseMatrix& A);
// Column k of the result is a copy of column cols[k] of A.
SparseMatrix CopyColumns(const SparseMatrix& A, const std::vector<int>& cols);
// Every stored row index i becomes perm[i].
void PermuteRows(SparseMatrix& A, const std::vector<int>& perm);
// Removes the entries (j, j); diag (when given) receives their values, 0
// where a column had none. Returns the number removed.
int RemoveDiagonal(SparseMatrix& A, double* diag);
// trans 'T'/'t': lhs += alpha * A' * rhs; otherwise lhs += alpha * A * rhs.
void MultiplyAdd(const SparseMatrix& A, const Vector& rhs, double alpha, Vector& lhs, char trans);
// lhs += A * D^2 * A' * rhs in one pass over the columns (D may be null).
void AddNormalProduct(const SparseMatrix& A, const double* D, const Vector& rhs, Vector& lhs);
// Solves T x = b (or T' x = b for trans 'T'/'t') in place; uplo starting with
// 'u'/'U' means upper. Returns the number of nonzero solution components.
int TriangularSolve(const SparseMatrix& T, Vector& x, char trans, const char* uplo, int unitdiag);
// Solves L U x = b and (L U)' x = b in place (L unit lower, U upper with its
// diagonal stored).
void ForwardSolve(const SparseMatrix& L, const SparseMatrix& U, Vector& x);
void BackwardSolve(const SparseMatrix& L, const SparseMatrix& U, Vector& x);
double Onenorm(const SparseMatrix& A);
double Infnorm(const SparseMatrix& A);
// A lower estimate of the 1-norm of inverse(T) for triangular T.
double NormestInverse(const SparseMatrix& T, const char* uplo, int unitdiag);

}  // namespace linh::ipt
