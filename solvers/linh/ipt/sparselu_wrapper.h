#pragma once
// The LU interfaces over the sparse LU kernel.
//
// SparseLu keeps the kernel's state between calls and uses the kernel's own
// column replacement; SparseLuKernel factorises from scratch on every call
// and hands the factors to an update that keeps them fixed (ForrestTomlin).
// Kernel failures other than reallocation, singularity and a singular update
// become std::logic_error; exhausted memory std::bad_alloc.

#include <vector>

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/lu_update.h"
#include "solvers/linh/ipt/sparselu_kernel.h"

namespace linh::ipt {

class SparseLu : public LuUpdate {
public:
    SparseLu(const Control& control, int dim);
    ~SparseLu() override = default;

private:
    int _Factorize(const int* Bbegin, const int* Bend, const int* Bi, const double* Bx,
                   bool strict_abs_pivottol) override;
    void _GetFactors(SparseMatrix* L, SparseMatrix* U, int* rowperm, int* colperm,
                     std::vector<int>* dependent_cols) override;
    void _SolveDense(const Vector& rhs, Vector& lhs, char trans) override;
    void _FtranForUpdate(int nz, const int* bi, const double* bx) override;
    void _FtranForUpdate(int nz, const int* bi, const double* bx, IndexedVector& lhs) override;
    void _BtranForUpdate(int p) override;
    void _BtranForUpdate(int p, IndexedVector& lhs) override;
    int _Update(double pivot) override;
    bool _NeedFreshFactorization() override;
    double _fill_factor() const override { return fill_factor_; }
    double _pivottol() const override;
    void _pivottol(double new_pivottol) override;

    // Grows the factor arrays by the kernel's shortfalls.
    void Reallocate();
    double slot(int k) const { return real_store_[usz(k)]; }
    int SolveForUpdate(int nz, const int* bi, const double* bx, IndexedVector* lhs, char trans);

    const Control& control_;
    int dim_;
    std::vector<int> int_store_;
    std::vector<double> real_store_;
    std::vector<int> L_index_, U_index_, W_index_;
    std::vector<double> L_value_, U_value_, W_value_;
    double fill_factor_ = 0.0;
};

class SparseLuKernel : public LuFactorization {
public:
    ~SparseLuKernel() override = default;

private:
    void _Factorize(int dim, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx, double pivottol,
                    bool strict_abs_pivottol, SparseMatrix* L, SparseMatrix* U, std::vector<int>* rowperm,
                    std::vector<int>* colperm, std::vector<int>* dependent_cols) override;
};

// Owns one kernel object for the duration of one factorisation.
class SparseLuHelper {
public:
    explicit SparseLuHelper(int dim);
    ~SparseLuHelper() { sparselu_obj_free(&obj_); }
    SparseLuHelper(const SparseLuHelper&) = delete;
    SparseLuHelper& operator=(const SparseLuHelper&) = delete;
    lu_object* object() { return &obj_; }

private:
    lu_object obj_;
};

}  // namespace linh::ipt
