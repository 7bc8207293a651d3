#pragma once
// The state one active-set solve keeps between its steps, and the steps the
// loop in Quass.cpp calls: the dropping iteration (pricing, the release of a
// constraint and the factor's expansion, QpRelease.cpp), the step along the
// direction (the ratio test, the exchange of a constraint and the move,
// QpExchange.cpp), and the Newton direction both take (Quass.cpp).
#include <cstddef>
#include <limits>
#include <memory>

#include "solvers/linh/qp/QpBasis.h"
#include "solvers/linh/qp/QpCholeskyFactor.h"
#include "solvers/linh/qp/QpConjugateGradient.h"
#include "solvers/linh/qp/QpGradient.h"
#include "solvers/linh/qp/QpPricing.h"

namespace linh::qp::active_set {

inline size_t sz(int value) { return static_cast<size_t>(value); }

constexpr double kInf = std::numeric_limits<double>::infinity();
// Relative rounding of a slope summed from the gradient's terms.
constexpr double kSlopeRounding = 1e-10;

// What the steps tell the ones after them about the point and the
// direction.
struct StepFlags {
    // The point is stationary on the working set: the next iteration prices.
    bool stationary = false;
    // The last step was a whole Newton step that no constraint blocked.
    bool newton_reached = false;
    // The direction was walked without entering the factor of Z'QZ, which
    // therefore does not follow the next exchange.
    bool factor_unchanged = false;
    // Whether the steps are taken by conjugate gradients instead of the
    // dense factor (see chooseStep), and whether the time limit stopped one.
    bool iterative = false;
    bool iterative_timed_out = false;
};

// The lengths of the steps along p: the longest the ratio test may take,
// the length of the last one taken, and a cap on the iterations of the next
// conjugate-gradient step (0: its own) with the iterations the last one
// took.
struct StepLengths {
    double alphamax = 0.0;
    double last_step = 0.0;
    int cg_cap = 0;
    int cg_iterations = 0;
};

// Whether a stationary point has been priced, and the iteration of the last
// release of many constraints at once (see releaseAll).
struct ReleaseHistory {
    bool priced = false;
    int released_at = -1;
};

// The objective at the start, its fall since then as the steps add it up,
// the sum of the steps' changes in size, the largest fall so far and the
// iteration that reached it.
struct Progress {
    double start_objective = 0.0;
    double fall = 0.0;
    double moved = 0.0;
    double best_fall = 0.0;
    int best_iteration = 0;
};

// The state of one solve: the gradient and what is derived from it, the
// factor of Z'QZ, the pricing, the direction p with its products, and the
// steps' shared state.
struct Iteration {
    Iteration(Runtime& runtime, Basis& basis)
        : gradient(runtime),
          reducedcosts(runtime, basis, gradient),
          reducedgradient(runtime, basis, gradient),
          factor(runtime, basis),
          p(runtime.instance.var_count),
          rowmove(runtime.instance.con_count),
          yp(runtime.instance.var_count),
          gyp(runtime.instance.var_count),
          l(runtime.instance.var_count),
          w(runtime.instance.var_count),
          qp(runtime.instance.var_count),
          aq(runtime.instance.var_count),
          a(runtime.instance.var_count) {}

    Gradient gradient;
    ReducedCosts reducedcosts;
    ReducedGradient reducedgradient;
    CholeskyFactor factor;
    std::unique_ptr<Pricing> pricing;
    QpVector p;
    QpVector rowmove;
    QpVector yp;
    QpVector gyp;
    QpVector l;
    QpVector w;
    QpVector qp;
    QpVector aq;
    QpVector a;
    // The part of a Newton step that a constraint cut off, from which the
    // next conjugate-gradient step starts.
    QpVector guess;
    WorkingSetPreconditioner preconditioner;
    StepFlags flags;
    StepLengths lengths;
    ReleaseHistory releases;
    Progress progress;
};

// Outcome of one pass: go on, go on without the step (the direction was
// dropped), close with the runtime's status, or return.
enum class Pass { kContinue, kNewDirection, kClose, kReturn };

// Quass.cpp: the direction and what the steps share.
void computeRowmove(Runtime& runtime, const Basis& basis, QpVector& p, QpVector& rowmove);
bool flatDirection(const Runtime& runtime, const QpVector& p);
bool unregularisedDescent(const Runtime& runtime, const QpVector& p, const QpVector& g);
bool rebuildOnBoundedNullSpace(Runtime& runtime, Basis& basis, Iteration& it);
void forgetWorkingSet(Iteration& it);
void newton(Runtime& runtime, Basis& basis, Iteration& it);
void chooseStep(Settings& settings, const Basis& basis, Iteration& it);

// QpRelease.cpp: a dropping iteration at a stationary point.
Pass dropping(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status);

// QpExchange.cpp: a step along p.
Pass step(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status);

}  // namespace linh::qp::active_set
