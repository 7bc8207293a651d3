/*
 * Folds the weights of the basic variables into U_ and those of the nonbasic ones into N_ once, so
 * that applying the operator needs only solves and one product. Prepare must come before an
 * application, and again whenever the basis or the weights change, because _Apply just reads what
 * it stored. The three timers add up over applications until reset_time.
 */
#include "solvers/linh/ipt/splitted_normal_matrix.h"

#include <algorithm>

#include "solvers/linh/ipt/basis.h"

namespace linh::ipt {

SplittedNormalMatrix::SplittedNormalMatrix(const Model& model)
    : model_(model), colperm_(usz(model.rows())), rowperm_inv_(usz(model.rows())), work_(model.rows()) {}

void SplittedNormalMatrix::reset_time() {
    time_B_ = 0.0;
    time_Bt_ = 0.0;
    time_NNt_ = 0.0;
}

void SplittedNormalMatrix::Prepare(const Basis& basis, const double* colscale) {
    const int m = model_.rows();
    const int n = model_.cols();
    N_.clear();

    std::vector<int> rowperm(usz(m));
    basis.GetLuFactors(&L_, &U_, rowperm.data(), colperm_.data());
    rowperm_inv_ = InversePerm(rowperm);

    // Scale the columns of U by the weights of the non-free basic variables.
    double* Ux = U_.values();
    for (int i = 0; i < m; i++) {
        const int j = basis.BasicVariable(colperm_[usz(i)]);
        const int code = basis.code(j);
        // Code m or more marks a free basic variable. Its column keeps its plain values, since its
        // weight can be infinite and would ruin U_.
        if (code >= 0 && code < m) {
            const double s = colscale[j];
            for (int p = U_.begin(i); p < U_.end(i); p++) Ux[p] *= s;
        }
    }

    // The weighted nonbasic columns that are not fixed, rows in factor order.
    std::vector<int> nonbasic;
    for (int j = 0; j < n + m; j++)
        if (basis.code(j) == -1) nonbasic.push_back(j);
    N_ = CopyColumns(model_.AI(), nonbasic);
    PermuteRows(N_, rowperm_inv_);
    double* Nx = N_.values();
    // Column k came from variable nonbasic[k], so weights are looked up through that list. N~
    // enters the operator twice, hence a weight of 3 counts as 9.
    for (std::size_t k = 0; k < nonbasic.size(); k++) {
        const double s = colscale[nonbasic[k]];
        const int col = static_cast<int>(k);
        for (int p = N_.begin(col); p < N_.end(col); p++) Nx[p] *= s;
    }

    free_positions_.clear();
    for (int i = 0; i < m; i++)
        if (basis.code(basis.BasicVariable(colperm_[usz(i)])) >= m) free_positions_.push_back(i);
}

void SplittedNormalMatrix::_Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) {
    Timer timer;
    if (work_.size() != rhs.size()) work_.resize(rhs.size());
    std::copy(rhs.begin(), rhs.end(), work_.begin());

    timer.Reset(false);
    BackwardSolve(L_, U_, work_);
    time_Bt_ += timer.Elapsed();

    // lhs is cleared before rhs is read again for the identity term, so the two must be different
    // vectors.
    lhs = 0.0;
    timer.Reset(false);
    AddNormalProduct(N_, nullptr, work_, lhs);
    time_NNt_ += timer.Elapsed();

    timer.Reset(false);
    ForwardSolve(L_, U_, lhs);
    time_B_ += timer.Elapsed();

    lhs += rhs;
    for (int i : free_positions_) lhs[i] = 0.0;
    if (rhs_dot_lhs != nullptr) *rhs_dot_lhs = Dot(rhs, lhs);
}

}  // namespace linh::ipt
