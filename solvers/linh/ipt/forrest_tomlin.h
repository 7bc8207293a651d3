#pragma once
// Forrest-Tomlin update over any LuFactorization: the fresh factors L and U
// stay fixed; each column replacement appends the new column (the spike) to
// U at index dim+k, reduces the replaced column to a unit column and stores
// a row eta in R that eliminates the replaced row. Indices of U and R run
// over the extended space 0..dim+K-1 after K updates; at most 5000 updates
// are held.

#include <memory>
#include <vector>

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/lu_update.h"

namespace linh::ipt {

class ForrestTomlin : public LuUpdate {
public:
    // Takes the factorisation over (the caller's pointer is left empty).
    ForrestTomlin(const Control& control, int dim, std::unique_ptr<LuFactorization>& factorization);
    ~ForrestTomlin() override = default;

    static constexpr int kMaxUpdates = 5000;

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
    double _pivottol() const override { return pivottol_; }
    void _pivottol(double new_pivottol) override { pivottol_ = new_pivottol; }

    int num_updates() const { return static_cast<int>(replaced_.size()); }
    // Solves with the updated factors in the extended numbering, in work_.
    void SolvePermuted(bool trans);
    // Applies the row etas of the stored updates (forward direction).
    void ApplyEtas();
    // Applies the transposed row etas, newest first, moving values back.
    void ApplyEtasTransposed();
    void ComputeSpike(int nz, const int* bi, const double* bx);
    void ComputeEta(int p);

    const Control& control_;
    const int dim_;
    std::unique_ptr<LuFactorization> factorization_;
    std::vector<int> row_perm_, col_perm_, row_perm_inv_, col_perm_inv_;
    std::vector<int> dependent_cols_;
    SparseMatrix L_, U_, R_;
    std::vector<int> replaced_;
    int replace_next_ = -1;
    double fill_factor_ = 0.0;
    double pivottol_ = 0.1;
    Vector work_;
    // The pending spike and row eta (increasing indices).
    std::vector<int> spike_index_, eta_index_;
    std::vector<double> spike_value_, eta_value_;
};

}  // namespace linh::ipt
