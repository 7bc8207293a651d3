/*
 * Solves with a basis matrix whose columns are replaced one at a time, without refactorising after
 * each change. A replacement needs _FtranForUpdate for the entering column and _BtranForUpdate for
 * the leaving position, in either order; they leave the spike and the row eta in members, and
 * _Update consumes both. Solves permute into work_, run through L, the etas and U (reversed for
 * the transpose) and permute out. work_ is shared scratch, so its contents do not outlive a call.
 */
#include "solvers/linh/ipt/forrest_tomlin.h"

#include <algorithm>
#include <cmath>
#include <ios>

namespace linh::ipt {

ForrestTomlin::ForrestTomlin(const Control& control, int dim, std::unique_ptr<LuFactorization>& factorization)
    : control_(control), dim_(dim), factorization_(std::move(factorization)), work_(dim + kMaxUpdates) {}

int ForrestTomlin::_Factorize(const int* Bbegin, const int* Bend, const int* Bi, const double* Bx,
                              bool strict_abs_pivottol) {
    R_ = SparseMatrix(dim_, 0);
    replaced_.clear();
    // A pending spike or eta refers to the old factors' numbering, so it is dropped together with
    // the stored updates.
    replace_next_ = -1;
    spike_index_.clear(), spike_value_.clear();
    eta_index_.clear(), eta_value_.clear();
    factorization_->Factorize(dim_, Bbegin, Bend, Bi, Bx, pivottol_, strict_abs_pivottol, &L_, &U_, &row_perm_,
                              &col_perm_, &dependent_cols_);
    row_perm_inv_ = InversePerm(row_perm_);
    col_perm_inv_ = InversePerm(col_perm_);
    double bnz = 0;
    for (int j = 0; j < dim_; ++j) bnz += Bend[j] - Bbegin[j];
    fill_factor_ = (static_cast<double>(L_.entries()) + U_.entries()) / bnz;
    if (control_.is_debug(1)) {
        const double normLinv = NormestInverse(L_, "lower", 1);
        const double normUinv = NormestInverse(U_, "upper", 0);
        control_.Debug(3, " normLinv = " + Format(normLinv, 0, 2, std::ios_base::scientific) +
                              ", normUinv = " + Format(normUinv, 0, 2, std::ios_base::scientific) +
                              ", stability = " + Format(factorization_->stability(), 0, 2, std::ios_base::scientific));
    }
    int flags = 0;
    // The negated test also flags a NaN stability.
    if (!(factorization_->stability() <= 1e-12)) flags |= kLuUnstable;
    if (!dependent_cols_.empty()) flags |= kLuSingular;
    return flags;
}

void ForrestTomlin::_GetFactors(SparseMatrix* L, SparseMatrix* U, int* rowperm, int* colperm,
                                std::vector<int>* dependent_cols) {
    if (L) *L = L_;
    if (U) *U = U_;
    if (rowperm) std::copy(row_perm_.begin(), row_perm_.end(), rowperm);
    if (colperm) std::copy(col_perm_.begin(), col_perm_.end(), colperm);
    if (dependent_cols) *dependent_cols = dependent_cols_;
}

void ForrestTomlin::ApplyEtas() {
    // Oldest first: eta k may read a position that a later update replaces, and must do so before
    // that value moves to its new slot.
    for (int k = 0; k < num_updates(); ++k) {
        const int rk = replaced_[usz(k)];
        double x = work_[rk];
        for (int p = R_.begin(k); p < R_.end(k); ++p) x -= R_.value(p) * work_[R_.index(p)];
        work_[dim_ + k] = x;
        work_[rk] = 0.0;
    }
}

void ForrestTomlin::ApplyEtasTransposed() {
    for (int k = num_updates() - 1; k >= 0; --k) {
        const double v = work_[dim_ + k];
        for (int p = R_.begin(k); p < R_.end(k); ++p) work_[R_.index(p)] -= R_.value(p) * v;
        work_[replaced_[usz(k)]] = work_[dim_ + k];
        work_[dim_ + k] = 0.0;
    }
}

void ForrestTomlin::SolvePermuted(bool trans) {
    const int K = num_updates();
    if (!trans) {
        TriangularSolve(L_, work_, 'n', "lower", 1);
        ApplyEtas();
        TriangularSolve(U_, work_, 'n', "upper", 0);
        // Newest first, because one column can be replaced repeatedly. With dim_ 5 and replaced_
        // {2, 5}, slot 6 goes to 5 and then 5 to 2; the other order would leave a stale value in
        // 2.
        for (int k = K - 1; k >= 0; --k) {
            work_[replaced_[usz(k)]] = work_[dim_ + k];
            work_[dim_ + k] = 0.0;
        }
    } else {
        for (int k = 0; k < K; ++k) {
            work_[dim_ + k] = work_[replaced_[usz(k)]];
            // A zero here stays zero through the unit column of U, so the entries still stored in
            // row replaced_[k] add nothing to later positions.
            work_[replaced_[usz(k)]] = 0.0;
        }
        TriangularSolve(U_, work_, 't', "upper", 0);
        ApplyEtasTransposed();
        TriangularSolve(L_, work_, 't', "lower", 1);
    }
}

void ForrestTomlin::_SolveDense(const Vector& rhs, Vector& lhs, char trans) {
    if (trans == 'T' || trans == 't') {
        for (int i = 0; i < dim_; ++i) work_[i] = rhs[col_perm_[usz(i)]];
        SolvePermuted(true);
        for (int i = 0; i < dim_; ++i) lhs[row_perm_[usz(i)]] = work_[i];
    } else {
        for (int i = 0; i < dim_; ++i) work_[i] = rhs[row_perm_[usz(i)]];
        SolvePermuted(false);
        for (int i = 0; i < dim_; ++i) lhs[col_perm_[usz(i)]] = work_[i];
    }
}

void ForrestTomlin::ComputeSpike(int nz, const int* bi, const double* bx) {
    work_ = 0.0;
    for (int t = 0; t < nz; ++t) work_[row_perm_inv_[usz(bi[t])]] = bx[t];
    TriangularSolve(L_, work_, 'n', "lower", 1);
    ApplyEtas();
    spike_index_.clear(), spike_value_.clear();
    const int n = dim_ + num_updates();
    // Scanned upwards so that the indices increase, as the merge in _Update needs.
    for (int i = 0; i < n; ++i)
        if (work_[i] != 0.0 || std::isnan(work_[i])) {
            spike_index_.push_back(i);
            spike_value_.push_back(work_[i]);
        }
}

void ForrestTomlin::_FtranForUpdate(int nz, const int* bi, const double* bx) { ComputeSpike(nz, bi, bx); }

void ForrestTomlin::_FtranForUpdate(int nz, const int* bi, const double* bx, IndexedVector& lhs) {
    ComputeSpike(nz, bi, bx);
    TriangularSolve(U_, work_, 'n', "upper", 0);
    for (int k = num_updates() - 1; k >= 0; --k) work_[replaced_[usz(k)]] = work_[dim_ + k];
    for (int i = 0; i < dim_; ++i) lhs[col_perm_[usz(i)]] = work_[i];
    lhs.MarkPatternUnknown();
}

void ForrestTomlin::ComputeEta(int p) {
    int pos = col_perm_inv_[usz(p)];
    // Follows repeated replacements to the live slot: with dim_ 5 and replaced_ {2, 5}, position 2
    // becomes 5 at k = 0 and 6 at k = 1.
    for (int k = 0; k < num_updates(); ++k)
        if (replaced_[usz(k)] == pos) pos = dim_ + k;
    work_ = 0.0;
    work_[pos] = 1.0;
    TriangularSolve(U_, work_, 't', "upper", 0);
    eta_index_.clear(), eta_value_.clear();
    // The solution is zero before pos, and d is 1 / U(pos,pos). For U with rows (2 4) and (0 8)
    // and pos 0, work_ is (0.5, -0.25) and the eta 0.5: half of the second row cancels the 4.
    const double d = work_[pos];
    const int n = dim_ + num_updates();
    for (int i = pos + 1; i < n; ++i)
        if (work_[i] != 0.0 || std::isnan(work_[i])) {
            eta_index_.push_back(i);
            eta_value_.push_back(-work_[i] / d);
        }
    replace_next_ = pos;
}

void ForrestTomlin::_BtranForUpdate(int p) { ComputeEta(p); }

void ForrestTomlin::_BtranForUpdate(int p, IndexedVector& lhs) {
    ComputeEta(p);
    ApplyEtasTransposed();
    TriangularSolve(L_, work_, 't', "lower", 1);
    for (int i = 0; i < dim_; ++i) lhs[row_perm_[usz(i)]] = work_[i];
    lhs.MarkPatternUnknown();
}

int ForrestTomlin::_Update(double pivot) {
    const int pos = replace_next_;
    const int K = num_updates();
    // The spike's entry at pos, and the eta times the spike.
    double spike_diag = 0.0;
    int diag_at = -1;
    for (size_t t = 0; t < spike_index_.size(); ++t)
        if (spike_index_[t] == pos) {
            spike_diag = spike_value_[t];
            diag_at = static_cast<int>(t);
        }
    double dot = 0.0;
    for (size_t a = 0, b = 0; a < eta_index_.size() && b < spike_index_.size();) {
        if (eta_index_[a] == spike_index_[b]) {
            dot += eta_value_[a++] * spike_value_[b++];
        } else if (eta_index_[a] < spike_index_[b]) {
            ++a;
        } else {
            ++b;
        }
    }
    // The old diagonal is the last entry of its column and must be read before it is set to 1
    // below. With an old diagonal of 2 and pivot 1.5 the new one is 3, which should agree with
    // spike_diag - dot.
    const double new_diag = pivot * U_.value(U_.end(pos) - 1);
    if (diag_at >= 0) {
        spike_index_.erase(spike_index_.begin() + diag_at);
        spike_value_.erase(spike_value_.begin() + diag_at);
    }
    spike_index_.push_back(dim_ + K);
    spike_value_.push_back(new_diag);
    // The replaced column becomes a unit column (its entries stay stored).
    for (int p = U_.begin(pos); p < U_.end(pos) - 1; ++p) U_.values()[p] = 0.0;
    U_.values()[U_.end(pos) - 1] = 1.0;
    U_.clear_queue();
    for (size_t t = 0; t < spike_index_.size(); ++t) U_.push_back(spike_index_[t], spike_value_[t]);
    U_.add_column();
    R_.clear_queue();
    for (size_t t = 0; t < eta_index_.size(); ++t) R_.push_back(eta_index_[t], eta_value_[t]);
    R_.add_column();
    replaced_.push_back(pos);
    replace_next_ = -1;
    spike_index_.clear(), spike_value_.clear();
    eta_index_.clear(), eta_value_.clear();

    // The update is already stored here, so after -1 U holds a zero diagonal and needs a new
    // _Factorize.
    if (new_diag == 0.0) return -1;
    double max_eta = 0.0;
    for (int p = R_.begin(K); p < R_.end(K); ++p) max_eta = std::max(max_eta, std::fabs(R_.value(p)));
    if (max_eta > 1e10) control_.Debug(3, " max eta = " + Format(max_eta, 0, 2, std::ios_base::scientific));
    const double relerr = std::fabs((new_diag - (spike_diag - dot)) / new_diag);
    // The two ways of computing the diagonal disagree, or gave NaN; the update stays stored.
    if (!(relerr <= 1e-8)) {
        control_.Debug(
            3, " relative error in new diagonal entry of U = " + Format(relerr, 0, 2, std::ios_base::scientific));
        return 1;
    }
    return 0;
}

bool ForrestTomlin::_NeedFreshFactorization() {
    const int K = num_updates();
    // work_ has no room for a further slot, so _Update must not follow without a new
    // factorisation.
    if (K >= kMaxUpdates) return true;
    if (K < 100) return false;
    if (R_.entries() > dim_ + L_.entries()) return true;
    // U_.begin(dim_) counts the entries of the first dim_ columns, which keep their storage when
    // zeroed, hence the size of the fresh U: 10000 there means a refactorisation above 17000.
    return U_.entries() > 1.7 * U_.begin(dim_);
}

}  // namespace linh::ipt
