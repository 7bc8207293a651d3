/*
 * Computes row activities, keeps them current when a coefficient changes, and judges rows by them.
 * The sign of a coefficient decides which bound feeds which side, and bounds flagged infinite or
 * huge are counted rather than summed, so a sum is a real limit of the row when its counter is 0.
 * compute_row_activity builds this state from nothing, update_activity_after_coeffchange adjusts
 * it in place and reports the sides that may propagate, and update_row_activity turns those
 * reports into entries of the changed-row list. RowActivity::checkStatus only reads the state.
 */
#include "solvers/plps/problem/activity.h"

#include <algorithm>
#include <cmath>

#include "solvers/plps/problem/variable_domains.h"

namespace plps {

// A positive coefficient takes the upper bound to the maximum and the lower bound to the minimum;
// a negative one swaps them. Coefficient -2 on bounds [1, 3] adds -6 to minActivity and -2 to
// maxActivity.
RowActivity compute_row_activity(const double* values, const int* indices, int length, const VariableDomains& d) {
    RowActivity a;
    for (int k = 0; k < length; ++k) {
        const double v = values[k];
        const auto j = at(indices[k]);
        const ColFlags f = d.flags[j];
        if (f.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge)) {
            ++(v >= 0 ? a.maxInfCount : a.minInfCount);
        } else {
            (v >= 0 ? a.maxActivity : a.minActivity) += v * d.upper_bounds[j];
        }
        if (f.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge)) {
            ++(v >= 0 ? a.minInfCount : a.maxInfCount);
        } else {
            (v >= 0 ? a.minActivity : a.maxActivity) += v * d.lower_bounds[j];
        }
    }
    a.lastRound = -1;
    return a;
}

// Prepares two answers, one for a redundant right side and one for the other case, and lets the
// left side adjust both before the right side picks one. With lhs 1, rhs 10 and small tolerances,
// activity [2, 8] gives kActRedundant, [2, 12] gives kActLhsRedundant and [0, 8] gives
// kActRhsRedundant.
RowActivityStatus RowActivity::checkStatus(const Num& num, RowFlags flags, double lhs, double rhs,
                                           double maxAbsCoef) const {
    const double redundancyTol = num.row_feastol(maxAbsCoef);
    constexpr double c_relative_limit = 2.2737367544323206e-13;
    const auto relative = [](double x, double y) { return (x - y) / std::max({std::fabs(x), std::fabs(y), 1.0}); };
    RowActivityStatus ifRhsRedundant = RowActivityStatus::kActRedundant;
    RowActivityStatus otherwise = RowActivityStatus::kActUndecided;
    const bool lhsInf = flags.test(RowFlag::kLhsInfinite);
    bool lhsImplied = lhsInf;
    if (!lhsInf) {
        // Infeasibility must pass both the scaled and the relative test, so a gap that is tiny
        // beside the larger of the two values does not condemn the row.
        if (maxInfCount == 0 && num.scaled_difference(maxActivity, lhs) < -num.feastol &&
            relative(maxActivity, lhs) < -c_relative_limit)
            return RowActivityStatus::kActInfeasible;
        if (minInfCount == 0 && num.scaled_difference(minActivity, lhs) >= -redundancyTol) {
            otherwise = RowActivityStatus::kActLhsRedundant;
            lhsImplied = true;
        } else {
            ifRhsRedundant = RowActivityStatus::kActRhsRedundant;
        }
    }
    if (flags.test(RowFlag::kRhsInfinite))
        return lhsImplied ? RowActivityStatus::kActRedundant : RowActivityStatus::kActUndecided;
    if (minInfCount == 0 && num.scaled_difference(minActivity, rhs) > num.feastol &&
        relative(minActivity, rhs) > c_relative_limit)
        return RowActivityStatus::kActInfeasible;
    // An unbounded maximum can't imply the right side, so the verdict rests on the left side
    // alone.
    if (maxInfCount != 0) return otherwise;
    return num.scaled_difference(maxActivity, rhs) <= redundancyTol ? ifRhsRedundant : otherwise;
}

namespace {

bool lower_usable(ColFlags f) { return !f.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge); }
bool upper_usable(ColFlags f) { return !f.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge); }

// Adds (sign +1) or removes (sign -1) the contribution of one bound of a
// column with coefficient a.
void bound_part(RowActivity& act, bool lower, bool usable, double bound, double a, int sign) {
    if (a == 0.0) return;
    // Coefficient -2 with upper bound 3 belongs to the minimum and moves it by -6 when added, by
    // +6 when removed.
    const bool toMin = lower == (a >= 0);
    if (!usable)
        (toMin ? act.minInfCount : act.maxInfCount) += sign;
    else
        (toMin ? act.minActivity : act.maxActivity) += sign * a * bound;
}

// The finite part of one side over the row, with column `col` at `coef`.
double side_from_scratch(bool minSide, int col, double coef, int length, const int* indices, const double* values,
                         const VariableDomains& d) {
    double sum = 0.0;
    const auto add = [&](int j, double a) {
        const ColFlags f = d.flags[at(j)];
        const bool useLower = minSide == (a >= 0);
        if (useLower ? lower_usable(f) : upper_usable(f))
            sum += a * (useLower ? d.lower_bounds[at(j)] : d.upper_bounds[at(j)]);
    };
    for (int k = 0; k < length; ++k)
        if (indices[k] != col) add(indices[k], values[k]);
    add(col, coef);
    return sum;
}

}  // namespace

void update_activity_after_coeffchange(const VariableDomains& d, int col, double a0, double a1, RowActivity& act,
                                       int rowLength, const int* rowIndices, const double* rowValues, const Num& num,
                                       const ActivityCallback& callback) {
    const ColFlags f = d.flags[at(col)];
    const double l = d.lower_bounds[at(col)];
    const double u = d.upper_bounds[at(col)];
    const bool lUsable = lower_usable(f);
    const bool uUsable = upper_usable(f);
    // The entry appears, vanishes or flips its sign. A flip moves each bound to the opposite side,
    // so the old parts are taken out and the new ones put in, counters included.
    if (a0 * a1 <= 0.0) {
        const RowActivity before = act;
        bound_part(act, true, lUsable, l, a0, -1);
        bound_part(act, false, uUsable, u, a0, -1);
        bound_part(act, true, lUsable, l, a1, +1);
        bound_part(act, false, uUsable, u, a1, +1);
        // A side is reported if its counter is now 0 and either the counter was nonzero before or
        // the sum has moved.
        const auto qualifies = [](int oldCount, int newCount, double oldSum, double newSum) {
            if (newCount != 0) return false;
            if (oldCount != 0) return true;
            return oldSum != newSum || std::isnan(newSum);
        };
        if (qualifies(before.minInfCount, act.minInfCount, before.minActivity, act.minActivity))
            callback(ActivityChange::kMinActivity, act);
        if (qualifies(before.maxInfCount, act.maxInfCount, before.maxActivity, act.maxActivity))
            callback(ActivityChange::kMaxActivity, act);
        return;
    }
    // With the sign kept, each bound stays on its side and the counters stand. Going from 2 to 5
    // on bounds [1, 4] adds 3 to minActivity and 12 to maxActivity.
    const double delta = a1 - a0;
    const auto same_sign_part = [&](bool lower, bool usable, double bound) {
        if (!usable || bound == 0.0) return;
        const bool toMin = lower == (a1 > 0);
        double& side = toMin ? act.minActivity : act.maxActivity;
        // A huge delta would drown the other terms of the sum in rounding, so the side is summed
        // afresh.
        if (std::fabs(delta) < num.hugeval)
            side += delta * bound;
        else
            side = side_from_scratch(toMin, col, a1, rowLength, rowIndices, rowValues, d);
        if ((toMin ? act.minInfCount : act.maxInfCount) == 0)
            callback(toMin ? ActivityChange::kMinActivity : ActivityChange::kMaxActivity, act);
    };
    same_sign_part(true, lUsable, l);
    same_sign_part(false, uUsable, u);
}

void update_row_activity(const VariableDomains& domains, int row, int col, double oldCoef, double newCoef,
                         RowActivity& activity, const SparseVectorView& rowView, const Num& num,
                         std::vector<int>& changedActivities, int round) {
    update_activity_after_coeffchange(
        domains, col, oldCoef, newCoef, activity, rowView.length, rowView.indices, rowView.values, num,
        [&](ActivityChange, RowActivity& act) { register_activity_row(row, act, changedActivities, round); });
}

}  // namespace plps
