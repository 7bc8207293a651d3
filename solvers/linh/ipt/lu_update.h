#pragma once
// The two interfaces through which the interior point basis reaches LU
// factorisations of its basis matrix B (square, dimension m, given by
// columns: column j holds Bi[p], Bx[p] for Bbegin[j] <= p < Bend[j]).
//
// LuFactorization computes fresh factors L (unit lower, diagonal not
// stored) and U (upper, diagonal last in each column) with
// L*U = B(rowperm, colperm), each position listed in dependent_cols holding
// the unit column e_k instead, and measures their stability.
//
// LuUpdate is an updatable factorisation: solves, the two solves that
// prepare a column replacement (FTRAN of the entering column, BTRAN of the
// leaving position, in either order), the replacement and advice when to
// refactorise.

#include <vector>

#include "solvers/linh/ipt/indexed_vector.h"
#include "solvers/linh/ipt/sparse_matrix.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

// Result flags of LuUpdate::Factorize.
enum LuFactorizeFlag : int {
    kLuUnstable = 1,  // the factors reproduce B badly
    kLuSingular = 2,  // some positions were factorised as unit columns
};

// Thrown by a factorization that the stop check of its thread ended
// (sparselu_set_stop_hook): its factors are not to be used.
struct LuInterrupted {};

class LuFactorization {
public:
    virtual ~LuFactorization() = default;

    // Factorises B and estimates the stability of the factors.
    void Factorize(int dim, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx, double pivottol,
                   bool strict_abs_pivottol, SparseMatrix* L, SparseMatrix* U, std::vector<int>* rowperm,
                   std::vector<int>* colperm, std::vector<int>* dependent_cols);
    // Relative residual of the factors on sign-chosen right-hand sides.
    double stability() const { return stability_; }

private:
    virtual void _Factorize(int dim, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx,
                            double pivottol, bool strict_abs_pivottol, SparseMatrix* L, SparseMatrix* U,
                            std::vector<int>* rowperm, std::vector<int>* colperm, std::vector<int>* dependent_cols) = 0;
    double stability_ = 0.0;
};

class LuUpdate {
public:
    virtual ~LuUpdate() = default;

    // Fresh factorisation; a combination of LuFactorizeFlag.
    int Factorize(const int* Bbegin, const int* Bend, const int* Bi, const double* Bx, bool strict_abs_pivottol) {
        updates_ = 0;
        return _Factorize(Bbegin, Bend, Bi, Bx, strict_abs_pivottol);
    }
    // Copies what is asked for (null pointers are skipped); rowperm and
    // colperm need room for m entries.
    void GetFactors(SparseMatrix* L, SparseMatrix* U, int* rowperm, int* colperm, std::vector<int>* dependent_cols) {
        _GetFactors(L, U, rowperm, colperm, dependent_cols);
    }
    // B*lhs = rhs, or B'*lhs = rhs for 'T'/'t'; lhs may be rhs.
    void SolveDense(const Vector& rhs, Vector& lhs, char trans) { _SolveDense(rhs, lhs, trans); }
    // Prepares the entering column a (nz entries bi/bx); optionally B^-1 a.
    void FtranForUpdate(int nz, const int* bi, const double* bx) { _FtranForUpdate(nz, bi, bx); }
    void FtranForUpdate(int nz, const int* bi, const double* bx, IndexedVector& lhs) {
        _FtranForUpdate(nz, bi, bx, lhs);
    }
    // Prepares the replacement of position p; optionally row p of B^-1.
    void BtranForUpdate(int p) { _BtranForUpdate(p); }
    void BtranForUpdate(int p, IndexedVector& lhs) { _BtranForUpdate(p, lhs); }
    // Replaces the prepared position by the prepared column. pivot is the
    // caller's (B^-1 a)_p. 0 success, 1 done but failed its stability check,
    // -1 singular; after a nonzero result refactorise before further use.
    int Update(double pivot) {
        ++updates_;
        return _Update(pivot);
    }
    bool NeedFreshFactorization() { return _NeedFreshFactorization(); }
    double fill_factor() const { return _fill_factor(); }
    double pivottol() const { return _pivottol(); }
    void pivottol(double new_pivottol) { _pivottol(new_pivottol); }
    // Calls of Update since the last Factorize, failed ones included.
    int updates() const { return updates_; }

private:
    virtual int _Factorize(const int* Bbegin, const int* Bend, const int* Bi, const double* Bx,
                           bool strict_abs_pivottol) = 0;
    virtual void _GetFactors(SparseMatrix* L, SparseMatrix* U, int* rowperm, int* colperm,
                             std::vector<int>* dependent_cols) = 0;
    virtual void _SolveDense(const Vector& rhs, Vector& lhs, char trans) = 0;
    virtual void _FtranForUpdate(int nz, const int* bi, const double* bx) = 0;
    virtual void _FtranForUpdate(int nz, const int* bi, const double* bx, IndexedVector& lhs) = 0;
    virtual void _BtranForUpdate(int p) = 0;
    virtual void _BtranForUpdate(int p, IndexedVector& lhs) = 0;
    virtual int _Update(double pivot) = 0;
    virtual bool _NeedFreshFactorization() = 0;
    virtual double _fill_factor() const = 0;
    virtual double _pivottol() const = 0;
    virtual void _pivottol(double new_pivottol) = 0;

    int updates_ = 0;
};

// Inner product of an indexed vector with a dense one: over the pattern
// when sparse, else over every position.
double Dot(const IndexedVector& x, const Vector& y);

}  // namespace linh::ipt
