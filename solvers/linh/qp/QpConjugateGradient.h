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
// reduced gradient rg = Z'g: p = Z v with Z'QZ v = -rg. The solve ends when
// the residual is below a share of rg's size, after at most a few times k
// iterations, or at a direction of non-positive curvature.
ReducedStep conjugateGradientStep(Runtime& runtime, Basis& basis, const QpVector& g, const QpVector& rg, QpVector& p);

}  // namespace linh::qp
