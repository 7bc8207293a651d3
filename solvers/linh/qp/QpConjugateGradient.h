#pragma once
// The null-space step without a factor: conjugate gradients on the reduced
// Hessian Z'QZ, each product with it one solve with B', one product with Q
// and one solve with B. The active-set iteration takes its steps this way
// where the null space is too large for the dense reduced-Hessian factor
// (k x k doubles and a rebuild of k solves and k^3/6 operations).
#include <vector>

#include "math/ldl_factor.h"
#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/qp/QpBasis.h"

namespace linh::qp {

// A preconditioner of Z'QZ from the working set itself: M = Z'DZ, D the
// diagonal of Q with a floor, applied without Z. M^-1 r is the coordinates
// of the p in the null space of the active constraints with D p - s =
// A_act' y for an s with Z's = r (s = B E r: the normals of the
// inactive-in-basis constraints weighted by r). The active bounds fix their
// variables at 0; on the free variables F the active rows R give
// p_F = D_F^-1 (s_F + A_RF' y) with S y = -A_RF D_F^-1 s_F,
// S = A_RF D_F^-1 A_RF', positive definite as the active normals are
// independent. Where Q is diagonal and positive on F, M is Z'QZ itself and
// conjugate gradients end in one iteration; each entry of D raised to the
// floor adds at most one more. A step takes it up only once plain
// iterations have not ended it within a few, and starts with it while the
// active rows are those S was factorised on; a change of them factorises S
// afresh at most every few steps. The sparse factor of S is kept from step to
// step: a bound entering or leaving the working set changes S by one
// rank-one term, which a small dense capacitance matrix takes up until there
// are too many of them or the active rows change, when S is factorised
// afresh.
class WorkingSetPreconditioner {
public:
    // Brings the preconditioner to the basis's working set; false where
    // there is none (Q has no positive diagonal entry on F, or S is too
    // dense to factor or singular to rounding).
    bool prepare(Runtime& runtime, const Basis& basis);
    // Whether S was factorised on the basis's active rows (a change of them
    // needs a fresh factor, a change of the bounds only terms).
    bool rowsCurrent(const Runtime& runtime, const Basis& basis) const;
    // Factorises S afresh without the terms taken up since; false where
    // there were none (or there is no preconditioner).
    bool refresh(Runtime& runtime, const Basis& basis);
    // Whether the steps start with the preconditioner: set once a step
    // without it took more than a few iterations.
    bool wanted = false;
    // The factorisations of S that fell back to the LU factor (the sparse
    // L D L' one would fill past its limit or refused a pivot).
    int lu_factors = 0;
    // u = M^-1 r, both by inactive-in-basis constraint in list order.
    void apply(Runtime& runtime, const Basis& basis, const std::vector<double>& r, std::vector<double>& u);

private:
    bool build(Runtime& runtime, const Basis& basis);
    bool factorSchur(Runtime& runtime);
    // rhs = S^-1 rhs, both by active row in the order of `rows`.
    void solveSchur(std::vector<double>& rhs) const;
    bool addUpdate(Runtime& runtime, int j, bool fixing);
    bool factorCapacitance();

    bool ready = false;
    // The steps prepared, and the step of the last factorisation.
    int steps = 0;
    int factored_at = -1;
    // A model whose S is too dense is not tried again.
    bool refused = false;
    std::vector<double> diagonal;
    // Whether variable j is fixed at a bound in the S represented.
    std::vector<char> fixed;
    std::vector<int> local;
    std::vector<int> rows;
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
    bool use_ldl = false;
    zb::math::sparse_ldl ldl;
    std::vector<int> basic;
    HgFactor schur;
    // A rank-one term sigma w w' taken up since the factor: its variable,
    // w's entries by row, and S^-1 w dense.
    struct RankOneTerm {
        int var;
        std::vector<std::pair<int, double>> w;
        std::vector<double> v;
        double sigma;
    };
    std::vector<RankOneTerm> terms;
    // The LU factor of C^-1 + W'S^-1 W (row-major, with its row exchanges).
    std::vector<double> capacitance;
    std::vector<int> pivots;
    mutable std::vector<double> work;
    std::vector<double> s;
    std::vector<double> y;
};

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
// `preconditioner` (null: none) is brought to the working set and used.
// `cap` (above 0) lowers the iteration cap; `iterations` is set to the
// iterations taken.
ReducedStep conjugateGradientStep(Runtime& runtime, Basis& basis, const QpVector& g, const QpVector& rg,
                                  const QpVector& guess, WorkingSetPreconditioner* preconditioner, QpVector& p, int cap,
                                  int& iterations);

}  // namespace linh::qp
