#pragma once
// The method of conjugate residuals for a symmetric positive (semi)definite
// system C lhs = rhs, with C (and a preconditioner P approximating C^-1)
// given only as operators. One object serves one solve.

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/linear_operator.h"

namespace linh::ipt {

// Error flags of a solve (0: converged); an interrupt code of the control
// ends a solve likewise.
enum CrError : int {
    kCrIterationLimit = 201,
    kCrOperatorIndefinite = 202,
    kCrPreconditionerIndefinite = 203,
    kCrStalled = 204,
    kCrNonFinite = 205,
};

class ConjugateResiduals {
public:
    explicit ConjugateResiduals(const Control& control) : control_(control) {}

    // lhs holds the starting guess on entry and the last iterate on return.
    // The solve converges when max |scales_i r_i| (or |r_i| without scales)
    // is at most tol; a negative maxiter means size + 100.
    void Solve(LinearOperator& C, const Vector& rhs, double tol, const double* scales, int maxiter, Vector& lhs);
    void Solve(LinearOperator& C, LinearOperator& P, const Vector& rhs, double tol, const double* scales, int maxiter,
               Vector& lhs);
    int errflag() const { return errflag_; }
    int iter() const { return iter_; }
    double time() const { return time_; }

private:
    // At the iteration limit: logs, sets the flag and returns true.
    bool LimitReached(const char* method, int iter, int limit, double rn, double tol);

    const Control& control_;
    int errflag_ = 0;
    int iter_ = 0;
    double time_ = 0.0;
};

}  // namespace linh::ipt
