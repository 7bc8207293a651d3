// The step of the active-set loop along its direction: the ratio test,
// the exchange of the blocking constraint into the working set, and the
// move of the point.
#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/linh/qp/QpIteration.h"
#include "solvers/linh/qp/QpRatiotest.h"

namespace linh::qp::active_set {

namespace {

// A fall of the objective counts as progress when it beats the largest so
// far by more than this share of the objective's size and of all the steps
// changed it by.
constexpr double kProgressRounding = 1e-13;

// Adds the fall of the objective along the step alpha p to the running one:
// -(alpha g'p + alpha^2 p'Qp / 2) with g the gradient before the step.
void recordFall(const Runtime& runtime, Iteration& it, double alpha) {
    if (alpha == 0.0) return;
    const double slope = it.p.dot(it.gradient.get());
    const double curvature = it.p.dot(it.qp);
    const double change = alpha * (slope + 0.5 * alpha * curvature);
    Progress& progress = it.progress;
    progress.fall -= change;
    progress.moved += std::fabs(change);
    // The running sum rounds by a share of all it has added.
    if (progress.fall >
        progress.best_fall + kProgressRounding * (std::fabs(progress.start_objective) + progress.moved)) {
        progress.best_fall = progress.fall;
        progress.best_iteration = runtime.statistics.iteration_count;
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
    exchange.ratio = ratiotest(runtime, it.p, it.rowmove, it.lengths.alphamax);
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
        exchange.ratio = ratiotest(runtime, it.p, it.rowmove, it.lengths.alphamax);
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
    const bool newton = !it.flags.stationary && !it.flags.iterative;
    it.flags.stationary = newton && it.flags.newton_reached;
    it.flags.newton_reached = newton && !it.flags.stationary;
}

// The blocking constraint enters the working set in the place of the
// leaving one, and the factor of Z'QZ follows the exchange.
Pass exchangeConstraint(Runtime& runtime, Basis& basis, Iteration& it, QpModelStatus& status,
                        const Exchange& exchange) {
    it.flags.newton_reached = false;
    const int c = exchange.ratio.limitingconstraint;
    // A walked direction never entered the factor, which therefore does
    // not follow this exchange: it is rebuilt when next needed.
    if (it.flags.factor_unchanged)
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
    it.flags.stationary = it.flags.stationary && basis.numActive() == runtime.instance.var_count;
    return Pass::kContinue;
}

// The point, the row activities and the gradient move by alpha p.
void moveAlong(Runtime& runtime, Iteration& it, double alpha) {
    recordFall(runtime, it, alpha);
    it.lengths.last_step = alpha;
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
    if (it.lengths.alphamax < kInf || !std::isfinite(alpha)) return false;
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
    if (it.flags.factor_unchanged) {
        if (it.factor.expand(it.yp, it.gyp, it.l) != 0) return false;
        it.flags.factor_unchanged = false;
    }
    it.lengths.alphamax = -it.p.dot(it.gradient.get()) / it.p.dot(it.qp);
    return true;
}

}  // namespace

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
        runtime.settings.short_steps && !it.flags.iterative ? norm == 0.0 : norm < runtime.settings.direction_norm_zero;
    if (short_step || it.lengths.alphamax == 0.0) {
        it.flags.stationary = true;
        it.flags.newton_reached = false;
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

}  // namespace linh::qp::active_set
