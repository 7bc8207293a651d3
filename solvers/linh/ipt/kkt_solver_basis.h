#pragma once
// The KKT solver of the main interior point phase: normal equations
// preconditioned by a basis that maxvolume keeps well conditioned, with
// converged variables dropped from the iteration.

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/iterate.h"
#include "solvers/linh/ipt/kkt_solver.h"
#include "solvers/linh/ipt/splitted_normal_matrix.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class KKTSolverBasis : public KKTSolver {
public:
    KKTSolverBasis(const Control& control, Basis& basis);

    // Basic variables converged to a bound leave the basis or are freed.
    void DropPrimal(Iterate* iterate, Info* info);
    // Nonbasic variables whose bound dual converged to zero enter or are fixed.
    void DropDual(Iterate* iterate, Info* info);

    const Vector& colscale() const { return colscale_; }

private:
    void _Factorize(Iterate* iterate, Info* info) override;
    void _Solve(const Vector& a, const Vector& b, double tol, Vector& x, Vector& y, Info* info) override;
    int _iter() const override { return iter_; }
    int _basis_changes() const override { return basis_changes_; }
    const Basis* _basis() const override { return &basis_; }

    const Control& control_;
    const Model& model_;
    Basis& basis_;
    SplittedNormalMatrix splitted_normal_matrix_;
    Vector colscale_;
    bool factorized_ = false;
    int maxiter_ = -1;
    int iter_ = 0;
    int basis_changes_ = 0;
};

}  // namespace linh::ipt
