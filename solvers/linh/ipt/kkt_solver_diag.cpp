/*
 * Solves the KKT systems through the normal equations with a diagonal weight W and a diagonal
 * preconditioner. The factorize step derives W from the barrier pairs, or sets it to 1 without an
 * iterate, and passes it to both the operator and the preconditioner. The solve step reads the
 * same W to form the right-hand side and to recover x, so it must follow a factorize for the
 * current point.
 */
#include "solvers/linh/ipt/kkt_solver_diag.h"

#include <cmath>

#include "solvers/linh/ipt/conjugate_residuals.h"

namespace linh::ipt {

KKTSolverDiag::KKTSolverDiag(const Control& control, const Model& model)
    : control_(control),
      model_(model),
      normal_matrix_(model),
      precond_(model),
      W_(model.rows() + model.cols()),
      resscale_(model.rows()) {}

void KKTSolverDiag::_Factorize(Iterate* iterate, Info* info) {
    const int m = model_.rows();
    const int n = model_.cols();
    iter_ = 0;
    factorized_ = false;
    if (iterate != nullptr) {
        const Vector& xl = iterate->xl();
        const Vector& xu = iterate->xu();
        const Vector& zl = iterate->zl();
        const Vector& zu = iterate->zu();
        double dmin = iterate->mu();
        for (int j = 0; j < n + m; j++) {
            // A variable without barrier terms has d = 0 and an infinite weight, replaced below.
            // With mu = 0.1 and d values 4, 0.01 and 0, dmin ends at 0.01 and the last weight
            // becomes 100. Since dmin starts at mu, the replacement is never below 1/mu.
            const double d = zl[j] / xl[j] + zu[j] / xu[j];
            if (d < dmin && d != 0.0) dmin = d;
            W_[j] = 1.0 / d;
        }
        // Variables without a barrier term get the largest weight in use.
        for (int j = 0; j < n + m; j++)
            if (std::isinf(W_[j])) W_[j] = 1.0 / dmin;
    } else {
        W_ = 1.0;
    }
    for (int i = 0; i < m; i++) resscale_[i] = 1.0 / std::sqrt(W_[n + i]);
    normal_matrix_.Prepare(W_.data());
    precond_.Factorize(W_.data(), info);
    factorized_ = info->errflag == 0;
}

void KKTSolverDiag::_Solve(const Vector& a, const Vector& b, double tol, Vector& x, Vector& y, Info* info) {
    const int m = model_.rows();
    const int n = model_.cols();
    const SparseMatrix& AI = model_.AI();
    const int* Ap = AI.colptr();
    const int* Ai = AI.rowidx();
    const double* Ax = AI.values();

    Vector rhs(m);
    for (int i = 0; i < m; i++) rhs[i] = -b[i];
    for (int j = 0; j < n + m; j++) {
        const double t = W_[j] * a[j];
        if (t == 0.0) continue;
        for (int p = Ap[j]; p < Ap[j + 1]; p++) rhs[Ai[p]] += t * Ax[p];
    }
    // The iteration starts from y = 0, so nothing of the caller's y enters the result.
    y = 0.0;
    normal_matrix_.reset_time();
    precond_.reset_time();
    ConjugateResiduals cr(control_);
    cr.Solve(normal_matrix_, precond_, rhs, tol, resscale_.data(), maxiter_, y);
    // An error does not stop the method: x is still computed from the y reached.
    info->errflag = cr.errflag();
    info->kktiter1 += cr.iter();
    info->time_cr1 += cr.time();
    info->time_cr1_AAt += normal_matrix_.time();
    info->time_cr1_pre += precond_.time();
    iter_ += cr.iter();

    // x from the first block row; the slacks absorb its residual, so that
    // AI x = b holds whatever the accuracy of y.
    for (int i = 0; i < m; i++) x[n + i] = b[i];
    for (int j = 0; j < n; j++) {
        double aty = 0.0;
        for (int p = Ap[j]; p < Ap[j + 1]; p++) aty += Ax[p] * y[Ai[p]];
        x[j] = W_[j] * (a[j] - aty);
        for (int p = Ap[j]; p < Ap[j + 1]; p++) x[n + Ai[p]] -= x[j] * Ax[p];
    }
}

}  // namespace linh::ipt
