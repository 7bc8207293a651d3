/*
 * Solves C lhs = rhs by conjugate residuals, with or without a preconditioner, touching the
 * operators only through Apply. Both Solve overloads start from the true residual, then loop: test
 * convergence, the limit and definiteness, take a step along p, update the residual by recurrence
 * and build the next direction. Cp is carried along by the same recurrence as p, so an iteration
 * needs one product with C. A run resets errflag_, iter_ and time_ first, so the accessors
 * describe the latest solve.
 */
#include "solvers/linh/ipt/conjugate_residuals.h"

#include <algorithm>
#include <cmath>
#include <ios>

namespace linh::ipt {

namespace {

double ResidualNorm(const Vector& r, const double* scales) {
    if (scales == nullptr) return Infnorm(r);
    double norm = 0.0;
    for (int i = 0; i < r.size(); i++) norm = std::max(norm, std::fabs(scales[i] * r[i]));
    return norm;
}

// Two digits after the point and no padding: 0.00123 gives 1.23e-03.
std::string Sci(double value) { return Format(value, 0, 2, std::ios_base::scientific); }

// x += alpha * p
void Axpy(double alpha, const Vector& p, Vector& x) {
    const double* pv = p.data();
    double* xv = x.data();
    for (int i = 0; i < x.size(); i++) xv[i] += alpha * pv[i];
}

// p = r + beta * p
void Xpby(const Vector& r, double beta, Vector& p) {
    const double* rv = r.data();
    double* pv = p.data();
    for (int i = 0; i < p.size(); i++) pv[i] = rv[i] + beta * pv[i];
}

// r = rhs - C lhs; a zero starting guess saves the product.
void InitialResidual(LinearOperator& C, const Vector& rhs, const Vector& lhs, Vector& r) {
    if (Infnorm(lhs) == 0.0) {
        r = rhs;
        return;
    }
    C.Apply(lhs, r, nullptr);
    for (int i = 0; i < r.size(); i++) r[i] = rhs[i] - r[i];
}

}  // namespace

bool ConjugateResiduals::LimitReached(const char* method, int iter, int limit, double rn, double tol) {
    // Equality is enough because iter_ starts at 0 and rises by one per step. A limit of 0 stops
    // before the first step.
    if (iter != limit) return false;
    control_.Debug(3, std::string(" ") + method + " method not converged in " + std::to_string(limit) +
                          " iterations. residual = " + Sci(rn) + ", tolerance = " + Sci(tol));
    errflag_ = kCrIterationLimit;
    return true;
}

void ConjugateResiduals::Solve(LinearOperator& C, const Vector& rhs, double tol, const double* scales, int maxiter,
                               Vector& lhs) {
    const Timer timer;
    const int k = rhs.size();
    errflag_ = 0;
    iter_ = 0;
    time_ = 0.0;
    const int limit = maxiter < 0 ? k + 100 : maxiter;

    Vector r(k), p(k), Cp(k), Cr(k);
    InitialResidual(C, rhs, lhs, r);
    double rho = 0.0;
    // Apply hands back the dot product of its input and output, here rho = r'Cr, which saves a
    // separate Dot.
    C.Apply(r, Cr, &rho);
    p = r;
    Cp = Cr;

    while (true) {
        const double rn = ResidualNorm(r, scales);
        // Convergence is tested before the limit, so a solve that reaches tol on its last
        // permitted iteration still ends with flag 0.
        if (rn <= tol) break;
        if (LimitReached("CR", iter_, limit, rn, tol)) break;
        // For positive definite C and nonzero r, rho is positive. Stopping here also keeps the
        // later division by rho valid.
        if (rho <= 0.0) {
            errflag_ = kCrOperatorIndefinite;
            break;
        }
        // This step length minimizes the 2-norm of r - alpha * Cp. With C = 2, rhs = 4 and lhs =
        // 0: r = 4, Cr = 8, rho = 32, alpha = 32 / 64 = 0.5, giving lhs = 2 and r = 0.
        const double alpha = rho / Dot(Cp, Cp);
        // A zero or overflowing Cp'Cp ends up here. The test must precede the updates so that lhs
        // keeps its last iterate.
        if (!std::isfinite(alpha)) {
            errflag_ = kCrNonFinite;
            break;
        }
        Axpy(alpha, p, lhs);
        Axpy(-alpha, Cp, r);
        double rho_new = 0.0;
        C.Apply(r, Cr, &rho_new);
        const double beta = rho_new / rho;
        Xpby(r, beta, p);
        // Since p became r + beta * p, C p equals Cr + beta * Cp. Using the same beta here keeps
        // Cp in step with p without another product.
        Xpby(Cr, beta, Cp);
        rho = rho_new;
        iter_++;
        errflag_ = control_.InterruptCheck(-1);
        if (errflag_ != 0) break;
    }
    time_ = timer.Elapsed();
}

void ConjugateResiduals::Solve(LinearOperator& C, LinearOperator& P, const Vector& rhs, double tol,
                               const double* scales, int maxiter, Vector& lhs) {
    const Timer timer;
    const int k = rhs.size();
    errflag_ = 0;
    iter_ = 0;
    time_ = 0.0;
    const int limit = maxiter < 0 ? k + 100 : maxiter;

    // q and Cs share one vector: q is consumed before Cs is computed.
    Vector r(k), s(k), p(k), Cp(k), work(k);
    InitialResidual(C, rhs, lhs, r);
    double sigma = 0.0;
    // s holds the preconditioned residual P r, and sigma = r'Pr is the reference value for the
    // stall test below.
    P.Apply(r, s, &sigma);
    double gamma = 0.0;
    C.Apply(s, work, &gamma);
    p = s;
    Cp = work;

    while (true) {
        const double rn = ResidualNorm(r, scales);
        if (rn <= tol) break;
        if (LimitReached("PCR", iter_, limit, rn, tol)) break;
        if (gamma <= 0.0) {
            control_.Debug(3, " matrix in PCR method not posdef. cdot = " + Sci(gamma) + ", infnorm(sresidual) = " +
                                  Sci(Infnorm(s)) + ", infnorm(residual) = " + Sci(Infnorm(r)));
            errflag_ = kCrOperatorIndefinite;
            break;
        }
        double pi = 0.0;
        P.Apply(Cp, work, &pi);  // work = q
        // pi = Cp'P Cp must be positive when P is positive definite. It is also the divisor of
        // alpha.
        if (pi <= 0.0) {
            errflag_ = kCrPreconditionerIndefinite;
            break;
        }
        const double alpha = gamma / pi;
        if (!std::isfinite(alpha)) {
            errflag_ = kCrNonFinite;
            break;
        }
        Axpy(alpha, p, lhs);
        Axpy(-alpha, Cp, r);
        // r has just lost alpha * Cp, so s = P r loses alpha * P Cp, which is what work holds.
        // This must come before the next C.Apply overwrites work.
        Axpy(-alpha, work, s);
        double gamma_new = 0.0;
        C.Apply(s, work, &gamma_new);  // work = Cs
        const double beta = gamma_new / gamma;
        Xpby(s, beta, p);
        Xpby(work, beta, Cp);
        gamma = gamma_new;
        iter_++;
        // Every fifth iteration s is computed afresh from r, replacing the value carried by
        // recurrence. The norm r'Pr must have fallen strictly since the previous such check: with
        // sigma = 9 from the start, a value of 9 or more after iteration 5 ends the solve as
        // stalled.
        if (iter_ % 5 == 0) {
            double sigma_new = 0.0;
            P.Apply(r, s, &sigma_new);
            if (sigma_new >= sigma) {
                control_.Debug(3, " resnorm_precond_system old = " + Sci(sigma) +
                                      "     resnorm_precond_system new = " + Sci(sigma_new));
                errflag_ = kCrStalled;
                break;
            }
            sigma = sigma_new;
        }
        errflag_ = control_.InterruptCheck(-1);
        if (errflag_ != 0) break;
    }
    time_ = timer.Elapsed();
}

}  // namespace linh::ipt
