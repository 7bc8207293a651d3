#pragma once
// The null-space step without a factor: conjugate gradients on the reduced
// Hessian Z'QZ, each product with it one solve with B', one product with Q
// and one solve with B. The active-set iteration takes its steps this way
// where the null space is too large for the dense reduced-Hessian factor
// (k x k doubles and a rebuild of k solves and k^3/6 operations).
#include "solvers/linh/qp/QpBasis.h"

namespace linh::qp {

enum class ReducedStep {
    // p is the Newton step, to the solve's tolerance, or the best point of
    // the iteration cap: either way the quadratic falls along it up to p.
    kNewton,
    // p is -Z rg, the steepest descent in the null space, along which Z'QZ
    // has no positive curvature.
    kCurvature,
    // The time limit stopped the solve: p is empty.
    kTimeLimit,
};

// The step p (by variable, in the null space of the active set) from the
// reduced gradient rg = Z'g of the gradient g: p = Z v with Z'QZ v = -rg.
// The solve starts from the coordinates of `guess` (a direction by variable,
// such as the part of the last step a bound cut off; empty: none) where they
// leave a smaller residual than zero. It ends when the residual is below a
// share of rg's size or of rounding in it, after at most a few times k
// iterations, or at a direction of non-positive curvature.
// `cap` (above 0) lowers the iteration cap; `iterations` is set to the
// iterations taken.
ReducedStep conjugateGradientStep(Runtime& runtime, Basis& basis, const QpVector& g, const QpVector& rg,
                                  const QpVector& guess, QpVector& p, int cap, int& iterations);

}  // namespace linh::qp
