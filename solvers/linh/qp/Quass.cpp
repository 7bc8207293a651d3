#include "solvers/linh/qp/Quass.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "solvers/linh/qp/QpCholeskyFactor.h"
#include "solvers/linh/qp/QpConjugateGradient.h"
#include "solvers/linh/qp/QpGradient.h"
#include "solvers/linh/qp/QpPricing.h"
#include "solvers/linh/qp/QpRatiotest.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

constexpr double kInf = std::numeric_limits<double>::infinity();
// Relative rounding of a slope summed from the gradient's terms.
constexpr double kSlopeRounding = 1e-10;

int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One row of the iteration log in the statistics.
void loginformation(Runtime& runtime, const Basis& basis, const CholeskyFactor& factor, HgTimer& timer) {
    Statistics& statistics = runtime.statistics;
    const Instance& instance = runtime.instance;
    statistics.logged_iteration.push_back(statistics.iteration_count);
    statistics.logged_nullspace_dim.push_back(instance.var_count - basis.numActive());
    statistics.logged_objective.push_back(instance.objval(runtime.primal));
    statistics.logged_time.push_back(timer.read(HgTimer::kRunClock));
    double sum = 0.0;
    int count = 0;
    auto violation = [&](double value, double lower, double upper) {
        if (value < lower) {
            sum += lower - value;
            count++;
        } else if (value > upper) {
            sum += value - upper;
            count++;
        }
    };
    for (int i = 0; i < instance.con_count; i++)
        violation(runtime.row_activity[i], instance.con_lower[sz(i)], instance.con_upper[sz(i)]);
    for (int j = 0; j < instance.var_count; j++)
        violation(runtime.primal[j], instance.var_lower[sz(j)], instance.var_upper[sz(j)]);
    statistics.logged_primal_infeasibility_sum.push_back(sum);
    statistics.logged_primal_infeasibility_count.push_back(count);
    statistics.logged_dual_infeasibility_sum.push_back(0.0);
    statistics.logged_factor_density.push_back(factor.density());
}

// rowmove = A p with the components of active constraints set to zero.
void computeRowmove(Runtime& runtime, const Basis& basis, QpVector& p, QpVector& rowmove) {
    runtime.instance.constraint_matrix.mat.mat_vec(p, rowmove);
    const int m = runtime.instance.con_count;
    for (const int a : basis.active_list) {
        if (a < m)
            rowmove[a] = 0.0;
        else
            p[a - m] = 0.0;
    }
}

// What the driver (and regularize_in_solver) add to Q's stored diagonal.
double regularisation(const Settings& settings) {
    return settings.regularization_value * (settings.regularize_in_solver ? 2.0 : 1.0);
}

// A sum over products of the problem's data: its value, and the size of the
// terms it sums, to which its rounding is relative.
struct Sum {
    double value = 0.0;
    double size = 0.0;
};

// The curvature p'Qp of the unregularised objective.
Sum unregularisedCurvature(const Runtime& runtime, const QpVector& p) {
    const MatrixBase& q = runtime.instance.hessian.mat;
    const double regularization = regularisation(runtime.settings);
    Sum curvature;
    for (int e = 0; e < p.num_nz; e++) {
        const int j = p.listed(e);
        for (int el = q.start[sz(j)]; el < q.start[sz(j) + 1]; el++) {
            const int i = q.index[sz(el)];
            const double entry = i == j ? q.value[sz(el)] - regularization : q.value[sz(el)];
            const double term = p[i] * entry * p[j];
            curvature.value += term;
            curvature.size += std::fabs(term);
        }
    }
    return curvature;
}

// Whether the unregularised objective has no curvature along p: p'Qp is
// within curvature_zero of the size of its terms. The test is relative, so
// that it holds alike for a Hessian of any scale and a direction of any
// length: a bound on p'Qp itself took the short steps of a Hessian with
// small entries (a drop at a vertex scales its direction by the gradient)
// for flat, and walking them to a bound past the minimiser along them made
// the objective rise and the working sets cycle.
bool flatDirection(const Runtime& runtime, const QpVector& p) {
    const Sum curvature = unregularisedCurvature(runtime, p);
    return curvature.value <= runtime.settings.curvature_zero * curvature.size;
}

// The slope g'p of the unregularised objective: the gradient less the
// regularisation's pull towards its centre.
Sum unregularisedSlope(const Runtime& runtime, const QpVector& p, const QpVector& g) {
    const MatrixBase& q = runtime.instance.hessian.mat;
    const QpVector& x = runtime.primal;
    const double regularization = regularisation(runtime.settings);
    Sum slope;
    for (int e = 0; e < p.num_nz; e++) {
        const int j = p.listed(e);
        double added = 0.0;
        double size = std::fabs(runtime.instance.costs[j]);
        for (int el = q.start[sz(j)]; el < q.start[sz(j) + 1]; el++) {
            const int i = q.index[sz(el)];
            if (i == j) added += regularization;
            size += std::fabs(q.value[sz(el)] * x[i]);
        }
        const double centre =
            runtime.instance.regularisation_centre.empty() ? 0.0 : runtime.instance.regularisation_centre[sz(j)];
        slope.value += p[j] * (g[j] - added * (x[j] - centre));
        slope.size += std::fabs(p[j]) * size;
    }
    return slope;
}

// Whether the unregularised objective falls along p by more than rounding
// (however small its cost). Along a flat p it then falls without end unless
// a bound stops the step. A flat direction along which only the
// regularisation makes it fall lies in a flat face of the objective: taken
// to a bound it gains nothing, the regularisation pulls the next step back,
// and the steps would cycle.
bool unregularisedDescent(const Runtime& runtime, const QpVector& p, const QpVector& g) {
    const Sum slope = unregularisedSlope(runtime, p, g);
    return slope.value < -kSlopeRounding * slope.size;
}

// The state of one solve.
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
    bool stationary = false;
    bool factor_unchanged = false;
    // Whether the steps are taken by conjugate gradients instead of the
    // dense factor (see chooseStep), and whether the time limit stopped one.
    bool iterative = false;
    bool iterative_timed_out = false;
    // Whether a stationary point has been priced, and the iteration of the
    // last release of many constraints at once (see releaseAll).
    bool priced = false;
    int released_at = -1;
    // The length of the last step taken along p, and the part of a Newton
    // step that a constraint cut off, from which the next one starts.
    double last_step = 0.0;
    QpVector guess;
    // A cap on the iterations of the next conjugate-gradient step (0: its
    // own), and the iterations the last one took.
    int step_cap = 0;
    int step_iterations = 0;
    WorkingSetPreconditioner preconditioner;
    // The last step was a whole Newton step that no constraint blocked.
    bool newton_reached = false;
    double alphamax = 0.0;
    // The objective at the start, its fall since then as the steps add it
    // up, the sum of the steps' changes in size, the largest fall so far and
    // the iteration that reached it.
    double start_objective = 0.0;
    double fall = 0.0;
    double moved = 0.0;
    double best_fall = 0.0;
    int best_iteration = 0;
};

// A fall of the objective counts as progress when it beats the largest so
// far by more than this share of the objective's size and of all the steps
// changed it by.
constexpr double kProgressRounding = 1e-13;

// Outcome of one pass: go on, go on without the step (the direction was
// dropped), close with the runtime's status, or return.
enum class Pass { kContinue, kNewDirection, kClose, kReturn };

// Largest entry of Z at a variable outside B that a rebuild on a bounded
// null-space basis leaves.
constexpr double kNullSpaceGrowth = 4.0;

// The basis takes bounds of variables for the constraints that span the
// null space until Z's entries are bounded, and B is factorised afresh; the
// gradient, the multipliers and the factor of Z'QZ are then computed again
// when next needed. The working set and the point stay the same. False when
// no exchange was made.
bool rebuildOnBoundedNullSpace(Runtime& runtime, Basis& basis, Iteration& it) {
    if (basis.boundNullSpaceBasis(runtime.settings, *it.pricing, kNullSpaceGrowth) == 0) return false;
    basis.rebuild();
    it.gradient.valid = false;
    it.reducedcosts.valid = false;
    it.reducedgradient.valid = false;
    it.factor.valid = false;
    return true;
}

// A factor of Z'QZ that fails even rebuilt while Q is positive
// semidefinite (and regularised) says Z, not Q, is at fault: the entries of
// an ill-conditioned B^-T are so large that Q's curvature rounds away in
// Z'QZ. The factor is then rebuilt on a bounded null-space basis. False when
// no exchange was made or the factor still fails.
bool refactorOnBoundedNullSpace(Runtime& runtime, Basis& basis, Iteration& it) {
    return rebuildOnBoundedNullSpace(runtime, basis, it) && it.factor.recompute();
}

// A null-space basis Z with entries past this (estimated from one solve) at
// the start is exchanged for a bounded one before the first step.
constexpr double kStartGrowth = 1e8;

// The start's basis B comes from the feasibility LP, which picks its
// constraints for feasibility, not for the conditioning of B: a chain of
// rows whose B^-T grows by a factor at each row gives a Z whose entries
// overflow, and the first step with it leaves the point at infinity. Such a
// start is rebuilt on a bounded null-space basis.
void boundStartBasis(Runtime& runtime, Basis& basis, Iteration& it) {
    if (basis.nullSpaceBasisGrowth() > kStartGrowth) rebuildOnBoundedNullSpace(runtime, basis, it);
}

// A fresh factor that found B singular has dropped constraints from the
// working set (see Basis::rebuild): the null space has grown, so the point
// need not be stationary on it, and the factor of Z'QZ and the reduced
// gradient are computed again.
void forgetWorkingSet(Iteration& it) {
    it.factor.valid = false;
    it.reducedgradient.valid = false;
    it.reducedcosts.valid = false;
    it.stationary = false;
    it.newton_reached = false;
}

// An equation holds at both its bounds alike: a multiplier of the wrong
// sign for the side it is listed at says only that it holds from the other
// side. Its side is changed instead of releasing it, which would move the
// point off it for the ratio test to stop the step at once at its other
// bound, and bring it back, in two iterations.
bool holdFromTheOtherSide(const Runtime& runtime, Basis& basis, int c) {
    if (runtime.instance.lowerBound(c) != runtime.instance.upperBound(c)) return false;
    BasisStatus& status = basis.status_map[sz(c)];
    status = status == BasisStatus::kActiveAtLower ? BasisStatus::kActiveAtUpper : BasisStatus::kActiveAtLower;
    return true;
}

void newton(Runtime& runtime, Basis& basis, Iteration& it);
void chooseStep(Settings& settings, const Basis& basis, Iteration& it);

// At the first stationary point, typically the vertex the feasibility LP
// ended at, every active constraint whose multiplier has the wrong sign is
// released at once where that takes the null space past the limit: built up
// one constraint per iteration, a null space of thousands would take as many
// iterations of the dense factor, each of a cost that grows with its square.
// The steps go on by conjugate gradients. Before the first is taken, the
// released constraints that it would move off their feasible side come
// back into the working set at once (each costs no basis change, as it is
// still in the basis), and the step is computed again, for a few rounds;
// the ratio test takes back the others the steps reach. With the dense
// factor only this first pricing releases more than one, so the iteration
// after it is the usual one; with conjugate-gradient steps every pricing
// does, as the steps, preconditioned, cost about as much however many
// constraints they free. The release pays where the steps are cheap; where one round's step
// takes more than a few conjugate-gradient iterations (an optimum near the
// vertex, or a reduced Hessian of a wide spread), every released
// constraint comes back, nothing has moved, and the usual pricing goes on.
constexpr int kReleaseRounds = 20;
constexpr int kReleaseStepIterations = 50;

bool releaseAll(Runtime& runtime, Basis& basis, Iteration& it) {
    // A later release is made only where the objective has fallen since
    // the last one: at a degenerate optimum the released constraints come
    // back one after another at steps of 0, and each release would cost
    // its rounds of steps again.
    if (it.priced && (!it.iterative || it.best_iteration <= it.released_at)) return false;
    it.priced = true;
    const QpVector& lambda = it.reducedcosts.get();
    const double tolerance = runtime.settings.multiplier_tolerance;
    std::vector<int> released;
    for (const int c : basis.active_list) {
        const int position = basis.position(c);
        if (position < 0) continue;
        const double v = lambda[position];
        const BasisStatus status = basis.status(c);
        if (std::fabs(v) > tolerance &&
            ((status == BasisStatus::kActiveAtLower && v < 0) || (status == BasisStatus::kActiveAtUpper && v > 0)))
            released.push_back(c);
    }
    if (released.size() < 2 ||
        basis.numInactiveInBasis() + static_cast<int>(released.size()) <= runtime.settings.nullspace_limit)
        return false;
    it.released_at = runtime.statistics.iteration_count;
    std::vector<BasisStatus> bound;
    for (const int c : released) {
        bound.push_back(basis.status(c));
        basis.deactivate(c);
    }
    runtime.statistics.iteration_count++;
    chooseStep(runtime.settings, basis, it);
    const int m = runtime.instance.con_count;
    for (int round = 0; round < kReleaseRounds; round++) {
        it.reducedcosts.valid = false;
        it.reducedgradient.valid = false;
        it.step_cap = kReleaseStepIterations;
        newton(runtime, basis, it);
        it.step_cap = 0;
        if (it.iterative_timed_out || !it.iterative) break;
        if (it.step_iterations >= kReleaseStepIterations) {
            for (size_t e = 0; e < released.size(); e++)
                if (basis.inInactiveList(released[e]))
                    basis.activate(runtime.settings, released[e], bound[e], released[e], *it.pricing);
            it.reducedcosts.valid = false;
            it.reducedgradient.valid = false;
            chooseStep(runtime.settings, basis, it);
            return false;
        }
        int back = 0;
        for (size_t e = 0; e < released.size(); e++) {
            const int c = released[e];
            if (!basis.inInactiveList(c)) continue;
            const double move = c < m ? it.rowmove[c] : it.p[c - m];
            const bool lower = bound[e] == BasisStatus::kActiveAtLower;
            if (lower ? move >= 0.0 : move <= 0.0) continue;
            if (basis.activate(runtime.settings, c, bound[e], c, *it.pricing) == 0) back++;
        }
        if (back == 0) break;
        chooseStep(runtime.settings, basis, it);
        // Back under half the limit the dense factor takes the step; after
        // the last round the step is computed once more, so that it moves
        // no constraint brought back (the ratio test stops it at the others
        // it moves off their feasible side).
        if (!it.iterative || round + 1 == kReleaseRounds) {
            it.reducedgradient.valid = false;
            it.reducedcosts.valid = false;
            newton(runtime, basis, it);
            break;
        }
    }
    it.reducedcosts.valid = false;
    it.reducedgradient.valid = false;
    return true;
}

// The constraint a pricing releases, and the slope g'yp of the gradient
// along its direction yp (the row of B^-1 at its position).
struct Release {
    int constraint = -1;
    double slope = 0.0;
};

// Anti-cycling guard: a constraint whose slope does not confirm its
// multiplier's sign (two computations of one number that differ only by
// rounding) would be stopped at once at its own bound and released again
// without end, so it is refused.
bool releaseIsRounding(const Runtime& runtime, const Basis& basis, int c, double slope) {
    const bool lower = basis.status(c) == BasisStatus::kActiveAtLower;
    return !((lower ? -slope : slope) > runtime.settings.multiplier_tolerance);
}

// Pricing at a stationary point: the active constraint to release, or -1
// when none has a multiplier of the wrong sign (the point is optimal). The
// multiplier pricing reads (B^-1 g at c's position) and the slope g'yp along
// the released direction are one number computed two ways; where they
// differ in sign both are rounding, and the direction (its side taken from
// the slope) would leave c's bound on its infeasible side. Such a
// constraint is held: its multiplier counts as zero (the pricing's refused
// list), and pricing looks for another one. An equation changes its side
// instead of being released (holdFromTheOtherSide). Leaves yp set for the
// constraint returned.
Release price(Runtime& runtime, Basis& basis, Iteration& it) {
    const QpVector& g = it.gradient.get();
    Release release;
    QpVector unit(runtime.instance.var_count);
    it.pricing->refused.clear();
    while (true) {
        release.constraint = it.pricing->price();
        if (release.constraint == -1) break;
        const int c = release.constraint;
        if (holdFromTheOtherSide(runtime, basis, c)) continue;
        unit.unit(basis.position(c));
        basis.btran(unit, it.yp, true, c);
        double s = 0.0;
        for (int e = 0; e < g.num_nz; e++) s += g[g.listed(e)] * it.yp[g.listed(e)];
        release.slope = s;
        if (!releaseIsRounding(runtime, basis, c, s)) break;
        it.pricing->refused.push_back(c);
    }
    it.pricing->refused.clear();
    return release;
}

// The direct path's release: the direction off the released constraint's
// bound on the working set without it, p = +-yp - Z (Z'QZ)^-1 Z'Q yp with
// yp's sign from the slope (at a vertex, yp scaled by the slope), and then
// c leaves the working set. Leaves Q yp in gyp, and Z'Q yp solved forward
// with the factor in l, for the factor's expansion.
void releaseDirect(Runtime& runtime, Basis& basis, Iteration& it, const Release& release) {
    const Instance& instance = runtime.instance;
    const int n = instance.var_count;
    const int k = basis.numInactiveInBasis();
    const double s = release.slope;
    it.l.reserve(k);
    it.w.reserve(k);
    it.l.dim = k;
    it.w.dim = k;
    instance.hessian.mat.mat_vec(it.yp, it.gyp);
    if (basis.numActive() < n) {
        basis.Ztprod(it.gyp, it.w);
        it.l.assign(it.w);
        if (!it.factor.valid) it.factor.recompute();
        if (it.factor.dim == it.l.dim)
            it.factor.solve_forward(it.l);
        else
            inner_log_w("dimension mismatch");
        it.w.assign(it.l);
        it.factor.solve_backward(it.w);
        it.w.rebuild_index();
        basis.Zprod(it.w, it.p);
        it.p.negate();
        it.p.drop_zeros();
        it.p.add_scaled(s < 0 ? 1.0 : -1.0, it.yp);
        it.p.rebuild_index();
    } else {
        it.p.assign(it.yp);
        it.p.scale(-s);
    }
    basis.deactivate(release.constraint);
    computeRowmove(runtime, basis, it.p, it.rowmove);
    instance.hessian.mat.mat_vec(it.p, it.qp);
}

// Anti-cycling guard: along a flat direction that is no descent ray of the
// unregularised objective only the regularisation makes the objective
// fall, so walking it to a bound would gain nothing and the next step would
// come back; the regularised step is taken instead.
bool onlyRegularisationFalls(const Runtime& runtime, Iteration& it, bool flat, double kappa) {
    return flat && kappa > 0 && !unregularisedDescent(runtime, it.p, it.gradient.get());
}

// A factor of Z'QZ that failed on the released direction also rebuilt:
// the point is stationary on the working set before the drop, and on the
// one without c a Newton step goes on from it where a bounded null-space
// basis takes the factor. Else the reduced Hessian is not positive definite
// and the solve ends with that reason.
Pass rebuildOrRefuse(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status) {
    if (refactorOnBoundedNullSpace(runtime, basis, it)) {
        it.stationary = false;
        return Pass::kNewDirection;
    }
    if (it.factor.timed_out) return Pass::kContinue;
    int dimension = basis.numInactiveInBasis();
    runtime.settings.curvature_event.fire(dimension);
    status = QpModelStatus::kUndetermined;
    return Pass::kReturn;
}

// The factor of Z'QZ takes the released direction, and the step along it is
// bounded by the minimiser of the objective on it. A flat direction the
// factor cannot take (its new pivot, of the regularisation's size, may
// round away) is walked as far as a bound lets it, and the factor is left
// as it was.
Pass expandFactor(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status) {
    const double kappa = it.p.dot(it.qp);
    const double sigma = it.p.dot(it.gradient.get());
    const bool flat = flatDirection(runtime, it.p);
    bool expanded = false;
    if (onlyRegularisationFalls(runtime, it, flat, kappa)) expanded = it.factor.expand(it.yp, it.gyp, it.l) == 0;
    if (expanded) {
        it.factor_unchanged = false;
        it.alphamax = sigma <= 0 ? -sigma / kappa : 0.0;
    } else if (flat) {
        it.alphamax = kInf;
        it.factor_unchanged = true;
    } else {
        it.factor_unchanged = false;
        const int failed = it.factor.expand(it.yp, it.gyp, it.l);
        it.alphamax = sigma <= 0 ? -sigma / kappa : 0.0;
        // The updated factor's pivot square yp'Q yp - l'l is a difference
        // of two large numbers that rounding (and the updates since the last
        // rebuild) can take below zero while the direction is curved (kappa
        // > 0 says so): rebuilt from the working set, which now holds the
        // released constraint, the factor takes it. Only a rebuilt factor
        // that still fails shows a reduced Hessian that is not positive
        // definite.
        if (failed != 0 && !it.factor.recompute() && !it.factor.timed_out)
            return rebuildOrRefuse(runtime, basis, it, status);
    }
    it.reducedgradient.expand(it.yp);
    return Pass::kContinue;
}

// A dropping iteration: at a stationary point the pricing releases one
// constraint (or many at once, see releaseAll), and the direction off its
// bound is computed, by the iterative path's Newton step on the enlarged
// working set or by the direct path's update of the factor.
Pass dropping(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status) {
    if (releaseAll(runtime, basis, it)) return Pass::kContinue;
    const Release release = price(runtime, basis, it);
    if (release.constraint == -1) {
        status = QpModelStatus::kOptimal;
        return Pass::kClose;
    }
    runtime.statistics.iteration_count++;
    if (it.iterative) {
        // The step from the enlarged working set: the Newton step on its
        // null space moves the released constraint off its bound.
        basis.deactivate(release.constraint);
        it.reducedgradient.valid = false;
        newton(runtime, basis, it);
        return Pass::kContinue;
    }
    releaseDirect(runtime, basis, it, release);
    return expandFactor(runtime, basis, it, status);
}

void newton(Runtime& runtime, Basis& basis, Iteration& it) {
    const QpVector& rg = it.reducedgradient.get();
    if (it.iterative) {
        it.guess.reset();
        if (it.alphamax == 1.0 && it.last_step > 0.0 && it.last_step < 1.0) {
            it.guess.assign(it.p);
            it.guess.scale(1.0 - it.last_step);
        }
    }
    it.alphamax = 1.0;
    if (it.iterative) {
        const ReducedStep result = conjugateGradientStep(runtime, basis, it.gradient.get(), rg, it.guess,
                                                         &it.preconditioner, it.p, it.step_cap, it.step_iterations);
        it.iterative_timed_out = result == ReducedStep::kTimeLimit;
        // Along a direction without curvature the objective falls as far as
        // a bound lets it, if it falls by more than rounding (and not only by
        // the regularisation's pull); else the point is stationary.
        if (result == ReducedStep::kCurvature)
            it.alphamax = unregularisedDescent(runtime, it.p, it.gradient.get()) ? kInf : 0.0;
    } else {
        QpVector v(rg.dim);
        for (int e = 0; e < rg.num_nz; e++) {
            v.index[sz(v.num_nz++)] = rg.listed(e);
            v[rg.listed(e)] = -rg[rg.listed(e)];
        }
        v.drop_small(1e-14);
        it.factor.solve(v);
        v.drop_small(1e-14);
        basis.Zprod(v, it.p);
    }
    computeRowmove(runtime, basis, it.p, it.rowmove);
    runtime.instance.hessian.mat.mat_vec(it.p, it.qp);
    it.factor_unchanged = false;
    // A Newton step along a descent ray of the unregularised problem is
    // taken as far as a bound allows, unless it follows a whole Newton step
    // (see step): it then only takes back that step's rounding, and walked
    // to a bound it can lead back to a constraint just released.
    if (!it.newton_reached && flatDirection(runtime, it.p) && unregularisedDescent(runtime, it.p, it.gradient.get()))
        it.alphamax = kInf;
}

// Adds the fall of the objective along the step alpha p to the running one:
// -(alpha g'p + alpha^2 p'Qp / 2) with g the gradient before the step.
void recordFall(const Runtime& runtime, Iteration& it, double alpha) {
    if (alpha == 0.0) return;
    const double slope = it.p.dot(it.gradient.get());
    const double curvature = it.p.dot(it.qp);
    const double change = alpha * (slope + 0.5 * alpha * curvature);
    it.fall -= change;
    it.moved += std::fabs(change);
    // The running sum rounds by a share of all it has added.
    if (it.fall > it.best_fall + kProgressRounding * (std::fabs(it.start_objective) + it.moved)) {
        it.best_fall = it.fall;
        it.best_iteration = runtime.statistics.iteration_count;
    }
}

// The position of the entry of v largest in magnitude (0 when v is empty).
int largestEntry(const QpVector& v) {
    int largest = 0;
    for (int e = 0; e < v.num_nz; e++)
        if (std::fabs(v[v.listed(e)]) > std::fabs(v[largest])) largest = v.listed(e);
    return largest;
}

// The largest magnitude of the entries of a.
double largestMagnitude(const QpVector& a) {
    double largest = 0.0;
    for (int e = 0; e < a.num_nz; e++) largest = std::max(largest, std::fabs(a[a.listed(e)]));
    return largest;
}

// An exchange pivot (the entry of Z'a at the leaving constraint) below this
// share of the entering constraint's largest coefficient is read again from
// a fresh factor of B before it is taken. A constraint that depends on the
// active ones has the pivot 0, but a factor worn by many updates gives it a
// small nonzero one (1e-14 to 1e-6 seen), and taking it into the basis
// leaves B near singular: the multipliers and directions solved with it
// are noise, and a released constraint blocks its own step at once and is
// released again without end. A genuine small pivot reads the same from
// the fresh factor.
constexpr double kDoubtfulPivot = 1e-3;

// The ratio test's answer with the exchange it asks for: the constraint
// that blocks the step (limitingconstraint, -1 for none), the constraint of
// the basis it takes the place of, the coordinate of that one in the null
// space, Z'a there (in aq), and whether the blocking constraint is itself
// in the basis (a bound of the null space).
struct Exchange {
    RatiotestResult ratio;
    int coordinate = 0;
    int leaving = -1;
    bool in_null_space = false;
};

// A blocking constraint that is in the basis, inactive, leaves its own
// coordinate of the null space: Z'a is that unit vector.
void exchangeInNullSpace(const Basis& basis, Iteration& it, int c, Exchange& exchange) {
    exchange.coordinate = 0;
    const auto& list = basis.inactive_in_basis_list;
    for (size_t e = 0; e < list.size(); e++)
        if (list[e] == c) exchange.coordinate = static_cast<int>(e);
    it.aq.reset();
    it.aq.reserve(basis.numInactiveInBasis());
    it.aq.dim = basis.numInactiveInBasis();
    it.aq.unit(exchange.coordinate);
}

// Z'a of the blocking constraint c (a in it.a, Z'a in it.aq) and the
// coordinate of its largest entry, whose constraint leaves the basis.
void pivotColumn(Basis& basis, Iteration& it, int c, Exchange& exchange) {
    basis.Ztprod(it.a, it.aq, true, c);
    exchange.coordinate = largestEntry(it.aq);
    exchange.leaving = basis.inactive_in_basis_list[sz(exchange.coordinate)];
}

// Anti-cycling guard: an exchange pivot below kDoubtfulPivot of the
// entering constraint's largest coefficient may be a dependent constraint's
// zero worn into noise by the factor's updates, and taking it leaves B near
// singular so that a released constraint blocks its own step and is
// released again without end; it is read again from a fresh factor.
bool doubtfulPivot(const Basis& basis, const Iteration& it, int coordinate, double size) {
    return std::fabs(it.aq[coordinate]) < kDoubtfulPivot * size && basis.updatesSinceBuild() > 0;
}

// A blocking constraint whose normal has no part in the null space moves
// only by rounding along p: its movement is taken as the zero it is.
void setAside(Runtime& runtime, Iteration& it, int c) {
    const int m = runtime.instance.con_count;
    if (c < m) {
        it.rowmove[c] = 0.0;
    } else {
        it.p[c - m] = 0.0;
        runtime.instance.hessian.mat.mat_vec(it.p, it.qp);
    }
}

// The ratio test along p, and the exchange its blocking constraint asks
// for. A blocking constraint whose normal has no part in the null space
// (Z'a = 0 up to pivot_zero times a's largest coefficient) is a combination
// of the active ones: along any null-space direction it does not move, and
// only rounding in its A p made it block. It is set aside and the ratio
// test asked again; each constraint is set aside once at most. A doubtful
// pivot read again from a fresh factor that finds B singular has changed
// the working set: the direction is computed again (kNewDirection).
Pass ratioTestWithSetAsides(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status, Exchange& exchange) {
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    exchange.ratio = ratiotest(runtime, it.p, it.rowmove, it.alphamax);
    exchange.leaving = exchange.ratio.limitingconstraint;
    for (int set_aside = 0; exchange.ratio.limitingconstraint != -1; set_aside++) {
        const int c = exchange.ratio.limitingconstraint;
        exchange.in_null_space = basis.inInactiveList(c);
        exchange.leaving = c;
        if (exchange.in_null_space) {
            exchangeInNullSpace(basis, it, c, exchange);
            break;
        }
        runtime.instance.constraint_matrix.rows().extractcol(c, it.a);
        it.aq.reserve(basis.numInactiveInBasis());
        pivotColumn(basis, it, c, exchange);
        const double size = largestMagnitude(it.a);
        if (doubtfulPivot(basis, it, exchange.coordinate, size)) {
            if (basis.rebuild() > 0) {
                forgetWorkingSet(it);
                return Pass::kNewDirection;
            }
            pivotColumn(basis, it, c, exchange);
        }
        if (std::fabs(it.aq[exchange.coordinate]) >= size * runtime.settings.pivot_zero) break;
        if (set_aside >= n + m) {
            std::pair<int, double> degeneracy(exchange.coordinate, std::log10(std::fabs(it.aq[exchange.coordinate])));
            runtime.settings.degeneracy_event.fire(degeneracy);
            status = QpModelStatus::kUndetermined;
            return Pass::kReturn;
        }
        setAside(runtime, it, c);
        exchange.ratio = ratiotest(runtime, it.p, it.rowmove, it.alphamax);
    }
    return Pass::kContinue;
}

// Anti-cycling guard: a whole Newton step lands on the working set's
// minimiser, so a second whole one in a row only takes back rounding and
// leaves the point stationary, which ends Newton steps whose rounding stays
// above the absolute bound on a step's length.
void landOnMinimiser(Iteration& it) {
    // The bound direction_norm_zero on the step is absolute, and on a
    // problem of large values the rounding's steps stay above it. A
    // conjugate-gradient step may end short of the minimiser (its cap), and
    // its own test says when the point is stationary. The whole step along a
    // released constraint's direction does not count as such a landing: that
    // direction is not the Newton step of the larger subspace to rounding,
    // and taking the point after it as that subspace's minimiser ended the
    // next Newton step as stationary too early, from where the pricing went
    // round the same working sets.
    const bool newton = !it.stationary && !it.iterative;
    it.stationary = newton && it.newton_reached;
    it.newton_reached = newton && !it.stationary;
}

// The blocking constraint enters the working set in the place of the
// leaving one, and the factor of Z'QZ follows the exchange.
Pass exchangeConstraint(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status,
                        const Exchange& exchange) {
    it.newton_reached = false;
    const int c = exchange.ratio.limitingconstraint;
    // A walked direction never entered the factor, which therefore does
    // not follow this exchange: it is rebuilt when next needed.
    if (it.factor_unchanged)
        it.factor.valid = false;
    else
        it.factor.reduce(it.aq, exchange.coordinate, exchange.in_null_space);
    it.reducedgradient.valid = false;
    const BasisStatus entering =
        exchange.ratio.nowactiveatlower ? BasisStatus::kActiveAtLower : BasisStatus::kActiveAtUpper;
    if (basis.activate(runtime.settings, c, entering, exchange.leaving, *it.pricing) != 0) {
        status = QpModelStatus::kUndetermined;
        return Pass::kReturn;
    }
    it.stationary = it.stationary && basis.numActive() == runtime.instance.var_count;
    return Pass::kContinue;
}

// The point, the row activities and the gradient move by alpha p.
void moveAlong(Runtime& runtime, Iteration& it, double alpha) {
    recordFall(runtime, it, alpha);
    it.last_step = alpha;
    runtime.primal.drop_zeros();
    runtime.primal.add_scaled(alpha, it.p);
    runtime.primal.rebuild_index();
    runtime.row_activity.drop_zeros();
    runtime.row_activity.add_scaled(alpha, it.rowmove);
    runtime.row_activity.rebuild_index();
    it.gradient.update(it.qp, alpha);
    it.reducedcosts.valid = false;
}

// Anti-cycling guard: a walk (a flat direction taken as far as a bound
// lets it) is judged by the unregularised objective, which the rounding of
// a Hessian's written values can curve down by as much as the
// regularisation curves it up (a covariance of a few factors written with
// 6 or 7 decimals). Walked to a bound at or past where the regularised
// objective is back at its start (to rounding), the step does not lower
// the objective the iteration minimises, its next steps come back and the
// working sets go round between two objectives.
bool walkDoesNotFall(Iteration& it, double alpha) {
    if (it.alphamax < kInf || !std::isfinite(alpha)) return false;
    const double slope = it.p.dot(it.gradient.get());
    const double curvature = it.p.dot(it.qp);
    const double linear = alpha * slope;
    const double quadratic = 0.5 * alpha * alpha * curvature;
    return curvature > 0.0 && linear + quadratic >= -kSlopeRounding * (std::fabs(linear) + quadratic);
}

// Such a walk stops at the regularised objective's minimiser along p
// instead. A released direction was walked without entering the factor,
// which takes it now; where it cannot (its pivot rounds away) the walk
// goes on. False then.
bool stopWalk(Iteration& it) {
    if (it.factor_unchanged) {
        if (it.factor.expand(it.yp, it.gyp, it.l) != 0) return false;
        it.factor_unchanged = false;
    }
    it.alphamax = -it.p.dot(it.gradient.get()) / it.p.dot(it.qp);
    return true;
}

// A step along p: a direction too short to move leaves the point
// stationary; else the ratio test cuts it at the first blocking constraint,
// which enters the working set, or the whole step is taken.
Pass step(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status) {
    const double norm = it.p.norm2();
    // A step that is not finite comes from a basis too ill-conditioned to
    // solve with; taken, it would leave the point at infinity.
    if (!std::isfinite(norm)) {
        double growth = basis.nullSpaceBasisGrowth();
        runtime.settings.conditioning_event.fire(growth);
        status = QpModelStatus::kUndetermined;
        return Pass::kReturn;
    }
    const bool short_step =
        runtime.settings.short_steps && !it.iterative ? norm == 0.0 : norm < runtime.settings.direction_norm_zero;
    if (short_step || it.alphamax == 0.0) {
        it.stationary = true;
        it.newton_reached = false;
        return Pass::kContinue;
    }
    runtime.statistics.iteration_count++;
    Exchange exchange;
    Pass pass = ratioTestWithSetAsides(runtime, basis, it, status, exchange);
    if (pass != Pass::kContinue) return pass;
    if (walkDoesNotFall(it, exchange.ratio.alpha) && stopWalk(it)) {
        pass = ratioTestWithSetAsides(runtime, basis, it, status, exchange);
        if (pass != Pass::kContinue) return pass;
    }
    if (exchange.ratio.limitingconstraint == -1) {
        if (exchange.ratio.alpha >= kInf) {
            status = QpModelStatus::kUnbounded;
            return Pass::kReturn;
        }
        it.reducedgradient.valid = false;
        landOnMinimiser(it);
    } else if (exchangeConstraint(runtime, basis, it, status, exchange) == Pass::kReturn) {
        return Pass::kReturn;
    }
    moveAlong(runtime, it, exchange.ratio.alpha);
    return Pass::kContinue;
}

// Above the null-space limit the steps are taken by conjugate gradients and
// the dense factor is given up; they go back to it once the null space has
// shrunk to half the limit, so that a working set near the limit does not
// rebuild a large factor at each exchange.
void chooseStep(Settings& settings, const Basis& basis, Iteration& it) {
    const int k = basis.numInactiveInBasis();
    if (!it.iterative && k > settings.nullspace_limit) {
        it.iterative = true;
        it.factor.release();
        int limit = settings.nullspace_limit;
        settings.nullspace_limit_event.fire(limit);
    } else if (it.iterative && k <= settings.nullspace_limit / 2) {
        it.iterative = false;
    }
}

// Moves the point back onto the active constraints of the working set and
// sets the row activities from it. The start may be off them by the
// feasibility LP's tolerance, and the steps in the null space keep every
// active constraint where it is, so without this the final point would stay
// off its rows by as much; at the end it takes back the rounding. The
// correction d solves B' d = r, r the gap of each active constraint to its
// bound and zero for the inactive-in-basis ones, which keep their values.
void restoreWorkingSet(Runtime& runtime, Basis& basis) {
    const Instance& instance = runtime.instance;
    const int n = instance.var_count;
    const int m = instance.con_count;
    QpVector& x = runtime.primal;
    instance.constraint_matrix.mat.mat_vec(x, runtime.row_activity);
    QpVector gap(n);
    for (const int c : basis.active_list) {
        const bool lower = basis.status(c) == BasisStatus::kActiveAtLower;
        const double bound = lower ? instance.lowerBound(c) : instance.upperBound(c);
        const double value = c < m ? runtime.row_activity[c] : x[c - m];
        const int position = basis.position(c);
        if (position < 0 || !std::isfinite(bound) || bound == value) continue;
        gap[position] = bound - value;
        gap.index[sz(gap.num_nz++)] = position;
    }
    if (gap.num_nz == 0) return;
    const QpVector d = basis.btran(gap);
    x.drop_zeros();
    x.add_scaled(1.0, d);
    x.rebuild_index();
    instance.constraint_matrix.mat.mat_vec(x, runtime.row_activity);
}

// Whether every value of x is a finite number.
bool finitePoint(const QpVector& x) {
    for (int e = 0; e < x.num_nz; e++)
        if (!std::isfinite(x[x.listed(e)])) return false;
    return true;
}

// The value nearest zero in [lower, upper].
double nearestZero(double lower, double upper) { return std::min(std::max(0.0, lower), upper); }

// The feasibility LP computes its point on its own basis, and an
// ill-conditioned one (see boundStartBasis) leaves it at infinity. The
// point is then computed again on the working set's bounded basis: each
// active constraint at its bound and each inactive-in-basis one at the
// value of its range nearest zero. False when that point is not finite
// either or leaves a constraint outside B by more than the ratio test's
// relaxation: the iteration needs a feasible start.
bool restartOnBasis(Runtime& runtime, Basis& basis) {
    const Instance& instance = runtime.instance;
    const int n = instance.var_count;
    const int m = instance.con_count;
    QpVector rhs(n);
    for (int c = 0; c < n + m; c++) {
        const int position = basis.position(c);
        if (position < 0) continue;
        const double lower = instance.lowerBound(c);
        const double upper = instance.upperBound(c);
        const BasisStatus status = basis.status(c);
        rhs[position] = status == BasisStatus::kActiveAtLower   ? lower
                        : status == BasisStatus::kActiveAtUpper ? upper
                                                                : nearestZero(lower, upper);
        rhs.index[sz(rhs.num_nz++)] = position;
    }
    QpVector& x = runtime.primal;
    x = basis.btran(rhs);
    if (!finitePoint(x)) return false;
    instance.constraint_matrix.mat.mat_vec(x, runtime.row_activity);
    const double slack = runtime.settings.ratiotest_relaxation;
    for (int c = 0; c < n + m; c++) {
        const double value = c < m ? runtime.row_activity[c] : x[c - m];
        const double lower = instance.lowerBound(c);
        const double upper = instance.upperBound(c);
        if (value < lower - slack || value > upper + slack) return false;
    }
    return true;
}

}  // namespace

void Quass::solve(const QpVector& x0, const QpVector& /*r0*/, Basis& basis, HgTimer& timer) {
    Statistics& statistics = runtime.statistics;
    Settings& settings = runtime.settings;
    Instance& instance = runtime.instance;
    const int n = instance.var_count;
    statistics.start_time = steadyNow();
    runtime.primal.assign(x0);
    Iteration it(runtime, basis);
    it.pricing = makePricing(runtime, basis, it.reducedcosts);
    boundStartBasis(runtime, basis, it);
    if (!finitePoint(runtime.primal) && !restartOnBasis(runtime, basis)) {
        double growth = basis.nullSpaceBasisGrowth();
        settings.conditioning_event.fire(growth);
        runtime.status = QpModelStatus::kUndetermined;
        return;
    }
    // The iteration then works on the rows themselves, not on rows shifted
    // by the start's gaps.
    restoreWorkingSet(runtime, basis);
    if (settings.regularize_in_solver) instance.hessian.mat.addToStoredDiagonal(settings.regularization_value);
    runtime.ratiotest_instance = ratiotest_relax_instance(runtime);
    // The process's stop signal (Ctrl-C) ends the solve as its time limit.
    std::shared_ptr<zb::events::timer> global_timer;
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        global_timer = root->dispatcher()->find_timer("global_timer");
    runtime.out_of_time = [&timer, &settings, global_timer] {
        return timer.read(HgTimer::kRunClock) >= settings.time_limit || (global_timer && global_timer->is_expired());
    };
    it.stationary = basis.numActive() == n;
    double log_interval = 10.0;
    double last_log_time = 0.0;
    int last_logged_iteration = statistics.iteration_count - 1;
    if (settings.report_frequency < 1) settings.report_frequency = 1;
    it.start_objective = instance.objval(runtime.primal);
    it.best_iteration = statistics.iteration_count;
    const int stall_limit =
        settings.stall_limit > 0 ? settings.stall_limit : 1000 + 10 * std::min(n + instance.con_count, 100000000);

    QpModelStatus status = QpModelStatus::kIterationLimit;
    if (statistics.iteration_count < settings.iteration_limit) {
        while (true) {
            double t = timer.read(HgTimer::kRunClock);
            if (runtime.out_of_time()) {
                status = QpModelStatus::kTimeLimit;
                break;
            }
            chooseStep(settings, basis, it);
            const int i = statistics.iteration_count;
            if ((i % settings.report_frequency == 0 || t - last_log_time > log_interval) && i > last_logged_iteration) {
                if (i > 10 * settings.report_frequency) {
                    settings.report_frequency *= 10;
                } else {
                    loginformation(runtime, basis, it.factor, timer);
                    settings.iteration_event.fire(statistics);
                    last_log_time = t;
                    last_logged_iteration = i;
                }
                if (10 * log_interval < t) log_interval *= 2;
            }
            if (basis.refactor_hint) {
                if (basis.rebuild() > 0) forgetWorkingSet(it);
                if (!it.iterative) it.factor.recompute();
                it.gradient.recompute();
                it.reducedcosts.valid = false;
                it.reducedcosts.get();
                it.reducedgradient.valid = false;
                it.reducedgradient.get();
            }
            Pass pass = Pass::kContinue;
            if (it.stationary)
                pass = dropping(runtime, basis, it, status);
            else
                newton(runtime, basis, it);
            // A factor rebuild the time limit cut short leaves no direction.
            if (it.factor.timed_out || it.iterative_timed_out) {
                status = QpModelStatus::kTimeLimit;
                break;
            }
            if (pass == Pass::kContinue) pass = step(runtime, basis, it, status);
            if (pass == Pass::kNewDirection) continue;
            if (pass == Pass::kReturn) {
                runtime.status = status;
                return;
            }
            if (pass == Pass::kClose) break;
            // An active-set iteration on a convex QP never raises the
            // objective and falls within finitely many working sets; one
            // that stands still this long cycles and would never end.
            if (statistics.iteration_count - it.best_iteration >= stall_limit) {
                int stalled = statistics.iteration_count - it.best_iteration;
                settings.stall_event.fire(stalled);
                runtime.status = QpModelStatus::kUndetermined;
                return;
            }
            if (statistics.iteration_count >= settings.iteration_limit) {
                status = QpModelStatus::kIterationLimit;
                break;
            }
        }
    }
    // Closing steps.
    runtime.status = status;
    loginformation(runtime, basis, it.factor, timer);
    settings.iteration_event.fire(statistics);
    const QpVector& lambda = it.reducedcosts.get();
    const int m = instance.con_count;
    for (const int a : basis.active_list) {
        const double multiplier = lambda[basis.position(a)];
        if (a < m)
            runtime.dual_con[a] = multiplier;
        else
            runtime.dual_var[a - m] = multiplier;
    }
    runtime.dual_con.rebuild_index();
    runtime.dual_var.rebuild_index();
    for (int j = 0; j < n; j++) runtime.status_var[sz(j)] = basis.status(m + j);
    for (int i = 0; i < m; i++) runtime.status_con[sz(i)] = basis.status(i);
    if (basis.numActive() == n)
        runtime.primal = basis.recomputex(instance);
    else
        restoreWorkingSet(runtime, basis);
    statistics.end_time = steadyNow();
}

}  // namespace linh::qp
