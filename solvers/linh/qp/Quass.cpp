#include "solvers/linh/qp/Quass.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "solvers/linh/qp/QpIteration.h"
#include "solvers/linh/qp/QpRatiotest.h"

namespace linh::qp::active_set {

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

// A fresh factor that found B singular has dropped constraints from the
// working set (see Basis::rebuild): the null space has grown, so the point
// need not be stationary on it, and the factor of Z'QZ and the reduced
// gradient are computed again.
void forgetWorkingSet(Iteration& it) {
    it.factor.valid = false;
    it.reducedgradient.valid = false;
    it.reducedcosts.valid = false;
    it.flags.stationary = false;
    it.flags.newton_reached = false;
}

void newton(Runtime& runtime, Basis& basis, Iteration& it) {
    const QpVector& rg = it.reducedgradient.get();
    if (it.flags.iterative) {
        it.guess.reset();
        if (it.lengths.alphamax == 1.0 && it.lengths.last_step > 0.0 && it.lengths.last_step < 1.0) {
            it.guess.assign(it.p);
            it.guess.scale(1.0 - it.lengths.last_step);
        }
    }
    it.lengths.alphamax = 1.0;
    if (it.flags.iterative) {
        const ReducedStep result =
            conjugateGradientStep(runtime, basis, it.gradient.get(), rg, it.guess, &it.preconditioner, it.p,
                                  it.lengths.cg_cap, it.lengths.cg_iterations);
        it.flags.iterative_timed_out = result == ReducedStep::kTimeLimit;
        // Along a direction without curvature the objective falls as far as
        // a bound lets it, if it falls by more than rounding (and not only by
        // the regularisation's pull); else the point is stationary.
        if (result == ReducedStep::kCurvature)
            it.lengths.alphamax = unregularisedDescent(runtime, it.p, it.gradient.get()) ? kInf : 0.0;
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
    it.flags.factor_unchanged = false;
    // A Newton step along a descent ray of the unregularised problem is
    // taken as far as a bound allows, unless it follows a whole Newton step
    // (see step): it then only takes back that step's rounding, and walked
    // to a bound it can lead back to a constraint just released.
    if (!it.flags.newton_reached && flatDirection(runtime, it.p) &&
        unregularisedDescent(runtime, it.p, it.gradient.get()))
        it.lengths.alphamax = kInf;
}

// Above the null-space limit the steps are taken by conjugate gradients and
// the dense factor is given up; they go back to it once the null space has
// shrunk to half the limit, so that a working set near the limit does not
// rebuild a large factor at each exchange.
void chooseStep(Settings& settings, const Basis& basis, Iteration& it) {
    const int k = basis.numInactiveInBasis();
    if (!it.flags.iterative && k > settings.nullspace_limit) {
        it.flags.iterative = true;
        it.factor.release();
        int limit = settings.nullspace_limit;
        settings.nullspace_limit_event.fire(limit);
    } else if (it.flags.iterative && k <= settings.nullspace_limit / 2) {
        it.flags.iterative = false;
    }
}

namespace {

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

}  // namespace linh::qp::active_set

namespace linh::qp {

void Quass::solve(const QpVector& x0, const QpVector& /*r0*/, Basis& basis, HgTimer& timer) {
    using namespace active_set;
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
    it.flags.stationary = basis.numActive() == n;
    double log_interval = 10.0;
    double last_log_time = 0.0;
    int last_logged_iteration = statistics.iteration_count - 1;
    if (settings.report_frequency < 1) settings.report_frequency = 1;
    it.progress.start_objective = instance.objval(runtime.primal);
    it.progress.best_iteration = statistics.iteration_count;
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
                if (!it.flags.iterative) it.factor.recompute();
                it.gradient.recompute();
                it.reducedcosts.valid = false;
                it.reducedcosts.get();
                it.reducedgradient.valid = false;
                it.reducedgradient.get();
            }
            Pass pass = Pass::kContinue;
            if (it.flags.stationary)
                pass = dropping(runtime, basis, it, status);
            else
                newton(runtime, basis, it);
            // A factor rebuild the time limit cut short leaves no direction.
            if (it.factor.timed_out || it.flags.iterative_timed_out) {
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
            if (statistics.iteration_count - it.progress.best_iteration >= stall_limit) {
                int stalled = statistics.iteration_count - it.progress.best_iteration;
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
