/*
 * Preconditions with the diagonal of AI * W * AI', where W is a diagonal weight matrix. Factorize
 * must run first, since _Apply divides by the stored diagonal.
 */
#include "solvers/linh/ipt/diagonal_precond.h"

namespace linh::ipt {

DiagonalPrecond::DiagonalPrecond(const Model& model) : model_(model), diagonal_(model.rows()) {}

void DiagonalPrecond::Factorize(const double* W, Info* /*info*/) {
    const int m = model_.rows();
    const int n = model_.cols();
    const SparseMatrix& AI = model_.AI();
    const int* Ap = AI.colptr();
    const int* Ai = AI.rowidx();
    const double* Ax = AI.values();
    double* d = diagonal_.data();
    // W holds n + m weights; the last m belong to the identity columns and enter unscaled.
    for (int i = 0; i < m; i++) d[i] = W[n + i];
    for (int j = 0; j < n; j++)
        for (int p = Ap[j]; p < Ap[j + 1]; p++) d[Ai[p]] += W[j] * Ax[p] * Ax[p];
    factorized_ = true;
}

void DiagonalPrecond::_Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) {
    const Timer timer;
    const int m = model_.rows();
    const double* d = diagonal_.data();
    const double* x = rhs.data();
    double* y = lhs.data();
    double dot = 0.0;
    for (int i = 0; i < m; i++) {
        // The dot product is gathered in the same pass.
        y[i] = x[i] / d[i];
        dot += y[i] * x[i];
    }
    if (rhs_dot_lhs != nullptr) *rhs_dot_lhs = dot;
    time_ += timer.Elapsed();
}

}  // namespace linh::ipt
