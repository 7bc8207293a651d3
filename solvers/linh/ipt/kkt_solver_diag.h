#pragma once
// The KKT solver of the starting point and the initial iterations: the
// normal equations (AI W AI') y = AI W a - b with W = inverse(G), solved by
// preconditioned conjugate residuals with the diagonal preconditioner.

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/diagonal_precond.h"
#include "solvers/linh/ipt/kkt_solver.h"
#include "solvers/linh/ipt/model.h"
#include "solvers/linh/ipt/normal_matrix.h"

namespace linh::ipt {

class KKTSolverDiag : public KKTSolver {
public:
    KKTSolverDiag(const Control& control, const Model& model);
    // Iteration limit of each solve; negative: the solver's own (size + 100).
    void maxiter(int limit) { maxiter_ = limit; }
    int maxiter() const { return maxiter_; }
    const Vector& weights() const { return W_; }
    const Vector& residual_scales() const { return resscale_; }
    const DiagonalPrecond& precond() const { return precond_; }

private:
    void _Factorize(Iterate* iterate, Info* info) override;
    void _Solve(const Vector& a, const Vector& b, double tol, Vector& x, Vector& y, Info* info) override;
    int _iter() const override { return iter_; }

    const Control& control_;
    const Model& model_;
    NormalMatrix normal_matrix_;
    DiagonalPrecond precond_;
    Vector W_;
    Vector resscale_;
    bool factorized_ = false;
    int maxiter_ = -1;
    int iter_ = 0;
};

}  // namespace linh::ipt
