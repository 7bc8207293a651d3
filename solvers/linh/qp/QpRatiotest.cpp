/*
 * Finds how far the point can move along p before a row or variable bound stops it, and which
 * bound that is. ratiotest_textbook takes the smallest step in one scan. ratiotest either returns
 * that scan on the true bounds or uses a scan of runtime.ratiotest_instance as a cap, then prefers
 * the fastest-moving component that meets its true bound within the cap. rowmove must hold the
 * change of the row activities per unit step along p.
 */
#include "solvers/linh/qp/QpRatiotest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

constexpr double kInf = std::numeric_limits<double>::infinity();

// The step at which a component with value v moving by s reaches a bound,
// +inf when it never does; `lower` tells which bound.
double blockingStep(double v, double s, double lo, double up, double t, bool& lower) {
    // Components moving by no more than t in size never block, which also keeps tiny divisors out
    // of the quotient. A NaN bound counts as absent.
    if (lo != -kInf && !std::isnan(lo) && s < -t) {
        lower = true;
        // From v = 5 with s = -1.5 and lo = 2 the step is 2. A value already below lo gives a
        // negative step.
        return (lo - v) / s;
    }
    if (up != kInf && !std::isnan(up) && s > t) {
        lower = false;
        return (up - v) / s;
    }
    return kInf;
}

void widen(std::vector<double>& bounds, double by, double infinite) {
    for (double& bound : bounds)
        if (bound != infinite) bound += by;
}

// Listed positions of a vector in increasing order (the products list them
// so already; a vector filled otherwise is sorted here).
const std::vector<int>& sortedList(const QpVector& v, std::vector<int>& scratch) {
    // Only the first num_nz entries of index are live. The copy leaves the vector's own order
    // alone, and the returned reference lasts until scratch is filled again.
    scratch.assign(v.index.begin(), v.index.begin() + v.num_nz);
    if (!std::is_sorted(scratch.begin(), scratch.end())) std::sort(scratch.begin(), scratch.end());
    return scratch;
}

}  // namespace

Instance ratiotest_relax_instance(const Runtime& runtime) {
    // A full copy, so the runtime's own bounds stay exact. With a relaxation of 0.1, the range 0
    // to 4 becomes -0.1 to 4.1.
    Instance relaxed = runtime.instance;
    const double by = runtime.settings.ratiotest_relaxation;
    widen(relaxed.con_lower, -by, -kInf);
    widen(relaxed.con_upper, by, kInf);
    widen(relaxed.var_lower, -by, -kInf);
    widen(relaxed.var_upper, by, kInf);
    return relaxed;
}

RatiotestResult ratiotest_textbook(const Runtime& runtime, const QpVector& p, const QpVector& rowmove,
                                   const Instance& instance, double alphastart) {
    const double t = runtime.settings.ratiotest_pivot_tolerance;
    const int m = instance.con_count;
    RatiotestResult result;
    result.alpha = alphastart;
    for (int k = 0; k < p.num_nz; k++) {
        const int j = p.listed(k);
        bool lower = false;
        const double step =
            blockingStep(runtime.primal[j], p[j], instance.var_lower[sz(j)], instance.var_upper[sz(j)], t, lower);
        // Strict, so a step equal to alphastart does not block, and on ties the first component
        // found stays, variables before rows.
        if (step < result.alpha) {
            // Constraints are numbered rows first: with m = 3, variable 2 is reported as 5.
            result = {m + j, lower, step};
        }
    }
    for (int k = 0; k < rowmove.num_nz; k++) {
        const int i = rowmove.listed(k);
        bool lower = false;
        const double step = blockingStep(runtime.row_activity[i], rowmove[i], instance.con_lower[sz(i)],
                                         instance.con_upper[sz(i)], t, lower);
        if (step < result.alpha) {
            result = {i, lower, step};
        }
    }
    return result;
}

RatiotestResult ratiotest(const Runtime& runtime, const QpVector& p, const QpVector& rowmove, double alphastart) {
    if (runtime.settings.ratiotest_kind == 1)
        return ratiotest_textbook(runtime, p, rowmove, runtime.instance, alphastart);
    const RatiotestResult relaxed = ratiotest_textbook(runtime, p, rowmove, runtime.ratiotest_instance, alphastart);
    // No bound lies within alphastart, so the whole step is allowed and there is no pivot to
    // improve.
    if (relaxed.limitingconstraint == -1) return {-1, false, relaxed.alpha};
    const Instance& instance = runtime.instance;
    const int m = instance.con_count;
    const double t = runtime.settings.ratiotest_pivot_tolerance;
    // The first pass's choice stands if no component qualifies below.
    RatiotestResult result = relaxed;
    double pivot =
        relaxed.limitingconstraint < m ? rowmove[relaxed.limitingconstraint] : p[relaxed.limitingconstraint - m];
    // Second pass: only components that move can block, so the listed
    // positions in index order give the dense scan's choice (ties to the
    // later component, rows before variables).
    std::vector<int> scratch;
    for (const int i : sortedList(rowmove, scratch)) {
        const double s = rowmove[i];
        bool lower = false;
        const double step =
            blockingStep(runtime.row_activity[i], s, instance.con_lower[sz(i)], instance.con_upper[sz(i)], t, lower);
        // With a cap of 1, a component with s = 0.1 and step 0.9 gives way to one with s = 2 and
        // step 0.98, as the larger pivot divides with less error. Components that meet no bound
        // have an infinite step and fail the cap.
        if (std::fabs(s) >= std::fabs(pivot) && step <= relaxed.alpha) {
            result = {i, s < 0, step};
            pivot = s;
        }
    }
    for (const int j : sortedList(p, scratch)) {
        const double s = p[j];
        bool lower = false;
        const double step =
            blockingStep(runtime.primal[j], s, instance.var_lower[sz(j)], instance.var_upper[sz(j)], t, lower);
        if (std::fabs(s) >= std::fabs(pivot) && step <= relaxed.alpha) {
            result = {m + j, s < 0, step};
            pivot = s;
        }
    }
    // A point slightly outside its true bound yields a negative step, for example -0.001; it
    // becomes 0 so that the move never goes backwards. The negated test catches NaN as well.
    if (!(result.alpha > 0)) result.alpha = 0;
    return result;
}

}  // namespace linh::qp
