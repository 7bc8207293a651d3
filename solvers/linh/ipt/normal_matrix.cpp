/*
 * Computes lhs = AI * diag(W) * AI' * rhs: the slack weights start lhs off, then each structural
 * column adds itself times its weighted inner product with rhs.
 */
#include "solvers/linh/ipt/normal_matrix.h"

namespace linh::ipt {

void NormalMatrix::_Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) {
    const Timer timer;
    const int m = model_.rows();
    const int n = model_.cols();
    const SparseMatrix& AI = model_.AI();
    const int* Ap = AI.colptr();
    const int* Ai = AI.rowidx();
    const double* Ax = AI.values();
    const double* x = rhs.data();
    double* y = lhs.data();
    if (W_ != nullptr) {
        // Slack weights follow the n structural ones. y is written while x is still needed below,
        // so rhs and lhs must not share storage.
        for (int i = 0; i < m; i++) y[i] = W_[n + i] * x[i];
    } else {
        for (int i = 0; i < m; i++) y[i] = 0.0;
    }
    for (int j = 0; j < n; j++) {
        const int begin = Ap[j];
        const int end = Ap[j + 1];
        double t = 0.0;
        for (int p = begin; p < end; p++) t += Ax[p] * x[Ai[p]];
        if (W_ != nullptr) t *= W_[j];
        for (int p = begin; p < end; p++) y[Ai[p]] += t * Ax[p];
    }
    if (rhs_dot_lhs != nullptr) *rhs_dot_lhs = Dot(rhs, lhs);
    time_ += timer.Elapsed();
}

}  // namespace linh::ipt
