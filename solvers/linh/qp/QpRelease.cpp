// The dropping iteration of the active-set loop: at a stationary point the
// pricing releases a constraint (or many at once), the direction off its
// bound is computed, and the factor of Z'QZ takes it.
#include <cmath>
#include <vector>

#include "solvers/linh/qp/QpIteration.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::qp::active_set {

namespace {

// A factor of Z'QZ that fails even rebuilt while Q is positive
// semidefinite (and regularised) says Z, not Q, is at fault: the entries of
// an ill-conditioned B^-T are so large that Q's curvature rounds away in
// Z'QZ. The factor is then rebuilt on a bounded null-space basis. False when
// no exchange was made or the factor still fails.
bool refactorOnBoundedNullSpace(Runtime& runtime, Basis& basis, Iteration& it) {
    return rebuildOnBoundedNullSpace(runtime, basis, it) && it.factor.recompute();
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
    if (it.releases.priced && (!it.flags.iterative || it.progress.best_iteration <= it.releases.released_at))
        return false;
    it.releases.priced = true;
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
    it.releases.released_at = runtime.statistics.iteration_count;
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
        it.lengths.cg_cap = kReleaseStepIterations;
        newton(runtime, basis, it);
        it.lengths.cg_cap = 0;
        if (it.flags.iterative_timed_out || !it.flags.iterative) break;
        if (it.lengths.cg_iterations >= kReleaseStepIterations) {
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
        if (!it.flags.iterative || round + 1 == kReleaseRounds) {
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
        it.flags.stationary = false;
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
        it.flags.factor_unchanged = false;
        it.lengths.alphamax = sigma <= 0 ? -sigma / kappa : 0.0;
    } else if (flat) {
        it.lengths.alphamax = kInf;
        it.flags.factor_unchanged = true;
    } else {
        it.flags.factor_unchanged = false;
        const int failed = it.factor.expand(it.yp, it.gyp, it.l);
        it.lengths.alphamax = sigma <= 0 ? -sigma / kappa : 0.0;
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

}  // namespace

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
    if (it.flags.iterative) {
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

}  // namespace linh::qp::active_set
