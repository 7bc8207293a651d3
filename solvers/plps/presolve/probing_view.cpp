/*
 * Applies a tentative fixing to a trial copy of bounds, flags and row activities and propagates
 * it. A changed bound updates the activities of its column's rows and queues these rows for the
 * next round; propagateDomains works through the rounds until no row is queued or a conflict sets
 * infeasible. The order of calls matters: fix, propagate, storeImplications and reset for one
 * value, then fix, propagate, analyzeImplications and reset for the other. Changed columns and
 * rows are listed on the way so that reset undoes only those.
 */
#include "solvers/plps/presolve/probing_view.h"

#include <algorithm>
#include <cmath>

#include "solvers/plps/presolve/propagation.h"

namespace plps {

namespace {

// d relative to the larger of |p|, |q| and 1, whatever the absolute switch.
double rel_always(double d, double p, double q) { return d / std::max({std::fabs(p), std::fabs(q), 1.0}); }

// The smallest relative violation that counts as infeasible whatever the
// absolute switch: 2^-42.
constexpr double kMinRelativeViolation = 2.2737367544323206e-13;

// The mark is ~ rather than a minus sign so that it also works for column 0, which becomes -1. A
// marked entry had no usable bound before the change.
int column_of(int entry) { return entry < 0 ? ~entry : entry; }

}  // namespace

// The copies are made once; later resets restore only what a probe touched. The integer threshold
// follows the tolerance, so a feastol of 1e-6 gives 1e-3, while Probing::execute sets the
// continuous one.
ProbingView::ProbingView(const Problem& p, const Num& n)
    : minIntDomainRed(1000.0 * n.feastol),
      problem(p),
      num(n),
      lowerBounds(p.domains.lower_bounds),
      upperBounds(p.domains.upper_bounds),
      colFlags(p.domains.flags),
      activities(p.activities) {}

void ProbingView::changeLb(int col, double value) { change_bound(col, value, false); }

void ProbingView::changeUb(int col, double value) { change_bound(col, value, true); }

void ProbingView::change_bound(int col, double value, bool upper) {
    const ColFlag infinite = upper ? ColFlag::kUpperInfinite : ColFlag::kLowerInfinite;
    const ColFlag huge = upper ? ColFlag::kUpperHuge : ColFlag::kLowerHuge;
    std::vector<double>& bounds = upper ? upperBounds : lowerBounds;
    const std::vector<double>& problemBounds = upper ? problem.domains.upper_bounds : problem.domains.lower_bounds;
    std::vector<int>& changed = upper ? changedUbs : changedLbs;
    ColFlags& f = colFlags[at(col)];
    // A bound that was infinite or huge enters the activities for the first
    // time; a finite one moves them by the difference.
    const bool wasUnbounded = f.test(infinite, huge);
    // Lowering an upper bound from 10 to 4 with coefficient 3 gives a delta of -6 and takes 18 off
    // the maximal activity. If the bound was unbounded, the full 4 enters as 12 and the infinite
    // count drops by one.
    double delta = value;
    if (wasUnbounded) {
        f.unset(infinite, huge);
        changed.push_back(~col);
    } else {
        // Lists a bound at its first change only. Later its value differs from the problem's, and
        // one unbounded in the problem was already listed with the mark. A second entry would
        // store the same implication twice.
        if (bounds[at(col)] == problemBounds[at(col)] && !problem.domains.flags[at(col)].test(infinite, huge))
            changed.push_back(col);
        delta = value - bounds[at(col)];
    }
    // The bound and its flags must be current before the loop, because activityChanged may
    // recompute a whole row from them.
    bounds[at(col)] = value;
    const SparseVectorView column = problem.matrix.getColumnCoefficients(col);
    for (int k = 0; k < column.length; ++k) {
        const int r = column.indices[k];
        const double a = column.values[k];
        RowActivity& act = activities[at(r)];
        // A lower bound enters the maximal activity through a negative
        // coefficient, an upper bound through a positive one.
        if ((a < 0) != upper) {
            act.maxActivity += a * delta;
            if (wasUnbounded) --act.maxInfCount;
            activityChanged(ActivityChange::kMaxActivity, r, act);
        } else {
            act.minActivity += a * delta;
            if (wasUnbounded) --act.minInfCount;
            activityChanged(ActivityChange::kMinActivity, r, act);
        }
    }
}

// Replaces both activities and both infinite counts from the view's current bounds. lastRound
// stays as it is, so the row is not queued or listed again by mistake.
void ProbingView::recompute_activity(int row, RowActivity& act) const {
    const SparseVectorView line = problem.matrix.getRowCoefficients(row);
    act.minActivity = act.maxActivity = 0.0;
    act.minInfCount = act.maxInfCount = 0;
    for (int k = 0; k < line.length; ++k) {
        const int j = line.indices[k];
        const double a = line.values[k];
        const ColFlags f = colFlags[at(j)];
        const bool lowInf = f.test(ColFlag::kLowerUnbounded);
        const bool upInf = f.test(ColFlag::kUpperUnbounded);
        // The bound that gives each activity its extreme value.
        const bool minFromLower = a > 0;
        if (minFromLower ? lowInf : upInf)
            ++act.minInfCount;
        else
            act.minActivity += a * (minFromLower ? lowerBounds[at(j)] : upperBounds[at(j)]);
        if (minFromLower ? upInf : lowInf)
            ++act.maxInfCount;
        else
            act.maxActivity += a * (minFromLower ? upperBounds[at(j)] : lowerBounds[at(j)]);
    }
}

void ProbingView::activityChanged(ActivityChange change, int row, RowActivity& act) {
    // Rounds are numbered from -2 downwards after a reset, so a lastRound below -1 means that this
    // probe has already listed the row.
    if (act.lastRound >= -1) changedActivities.push_back(row);
    // A row changed several times in one round is queued once.
    if (act.lastRound != propRound) nextPropRows.push_back(row);
    act.lastRound = propRound;

    const RowActivity& original = problem.activities[at(row)];
    const RowFlags rf = problem.matrix.rowFlagList[at(row)];
    if (change == ActivityChange::kMaxActivity) {
        if (act.maxInfCount > 1) return;
        // A sum that cancelled down to almost nothing is recomputed exactly.
        if (act.maxActivity != 0.0 && original.maxActivity != 0.0 &&
            std::fabs(act.maxActivity / original.maxActivity) <= num.epsilon)
            recompute_activity(row, act);
        // If even the largest reachable sum misses the left side, the branch is impossible: a
        // maximum of 2 against a side of 3. Both tests must agree, so a miss of 1e-5 at a side of
        // 1e9, relatively 1e-14, does not count.
        if (act.maxInfCount == 0 && !rf.test(RowFlag::kLhsInfinite)) {
            const double lhs = problem.matrix.leftSides[at(row)];
            const double d = lhs - act.maxActivity;
            if (num.scaled_difference(lhs, act.maxActivity) > num.feastol &&
                rel_always(d, lhs, act.maxActivity) > kMinRelativeViolation)
                infeasible = true;
        }
    } else {
        if (act.minInfCount > 1) return;
        if (act.minActivity != 0.0 && original.minActivity != 0.0 &&
            std::fabs(act.minActivity / original.minActivity) <= num.epsilon)
            recompute_activity(row, act);
        if (act.minInfCount == 0 && !rf.test(RowFlag::kRhsInfinite)) {
            const double rhs = problem.matrix.rightSides[at(row)];
            const double d = rhs - act.minActivity;
            if (num.scaled_difference(rhs, act.minActivity) < -num.feastol &&
                rel_always(d, rhs, act.minActivity) < -kMinRelativeViolation)
                infeasible = true;
        }
    }
}

void ProbingView::propagated(BoundChange kind, int col, double value) {
    if (std::fabs(value) >= num.hugeval) return;
    const ColFlags f = colFlags[at(col)];
    double v = value;
    double threshold = minContDomainRed;
    if (f.test(ColFlag::kIntegerCol, ColFlag::kImpliedIntegerCol)) {
        // Rounds inwards with feastol of leeway: at 1e-6 an upper bound of 2.7 becomes 2, but
        // 2.9999999 becomes 3 instead of cutting off that value.
        v = kind == BoundChange::kLowerBound ? std::ceil(v - num.feastol) : std::floor(v + num.feastol);
        threshold = minIntDomainRed;
    }
    const double l = lowerBounds[at(col)];
    const double u = upperBounds[at(col)];
    if (kind == BoundChange::kLowerBound) {
        if (!f.test(ColFlag::kUpperInfinite) && v > u) {
            if (num.scaled_difference(v, u) > num.feastol) {
                infeasible = true;
                return;
            }
            // A crossing within the tolerance is taken as a fixing at the other bound, which keeps
            // lower <= upper.
            v = u;
        }
        // A first finite bound is taken whatever its size. Otherwise the cut must be a large
        // enough share of the current width, as raising 0 to 3 on 0..10 removes 0.3; this avoids
        // long runs of tiny steps. A positive v - l with v at most u keeps the divisor positive.
        if (f.test(ColFlag::kLowerUnbounded) ||
            (!f.test(ColFlag::kUpperInfinite) && v - l > 0 && (v - l) / (u - l) >= threshold))
            changeLb(col, v);
    } else {
        if (!f.test(ColFlag::kLowerInfinite) && v < l) {
            if (num.scaled_difference(v, l) < -num.feastol) {
                infeasible = true;
                return;
            }
            v = l;
        }
        if (f.test(ColFlag::kUpperUnbounded) ||
            (!f.test(ColFlag::kLowerInfinite) && u - v > 0 && (u - v) / (u - l) >= threshold))
            changeUb(col, v);
    }
}

void ProbingView::propagateDomains() {
    std::swap(propRows, nextPropRows);
    nextPropRows.clear();
    const ConstraintMatrix& matrix = problem.matrix;
    while (!propRows.empty()) {
        // The new number is taken before any row is handled, so changes made in this round can
        // queue rows for the next, including rows of the present one.
        --propRound;
        for (int r : propRows) {
            const RowFlags rf = matrix.rowFlagList[at(r)];
            const RowActivity& act = activities[at(r)];
            // A side yields bounds only while at most one column contributes infinity to its
            // activity. That column can still be bounded through the others; with two, none can.
            if (!((!rf.test(RowFlag::kRhsInfinite) && act.minInfCount <= 1) ||
                  (!rf.test(RowFlag::kLhsInfinite) && act.maxInfCount <= 1)))
                continue;
            const SparseVectorView line = matrix.getRowCoefficients(r);
            propagate_row(num, r, line.values, line.indices, line.length, act, matrix.leftSides[at(r)],
                          matrix.rightSides[at(r)], rf, lowerBounds, upperBounds, colFlags,
                          [this](BoundChange kind, int col, double value, int /*row*/) {
                              // After a conflict the row's remaining bounds are ignored, and the
                              // view stays partly propagated until reset.
                              if (!infeasible) propagated(kind, col, value);
                          });
            if (infeasible) return;
        }
        std::swap(propRows, nextPropRows);
        nextPropRows.clear();
    }
}

void ProbingView::storeImplications() {
    storedInfeasible = infeasible;
    // An infeasible branch leaves the old list in place; analyzeImplications returns before
    // reading it in that case.
    if (storedInfeasible) return;
    storedImplications.clear();
    for (int entry : changedLbs) {
        const int j = column_of(entry);
        // The probed column's own bound is the assumption, not an implication, so it is left out.
        if (j != probingCol) storedImplications.emplace_back(lowerBounds[at(j)], j, false, -1);
    }
    for (int entry : changedUbs) {
        const int j = column_of(entry);
        if (j != probingCol) storedImplications.emplace_back(upperBounds[at(j)], j, true, -1);
    }
}

// Call it before the second reset: the view then holds this branch and storedImplications the
// other. It returns true only if both are infeasible.
bool ProbingView::analyzeImplications() {
    const VariableDomains& domains = problem.domains;
    if (storedInfeasible) {
        if (infeasible) return true;
        // Only the current branch is possible: its bounds hold for the problem.
        for (int entry : changedLbs)
            probingBoundChanges.emplace_back(lowerBounds[at(column_of(entry))], column_of(entry), false, -1);
        // The lists include the probed column itself, so its fixing to the remaining value is
        // recorded with the rest.
        for (int entry : changedUbs)
            probingBoundChanges.emplace_back(upperBounds[at(column_of(entry))], column_of(entry), true, -1);
        return false;
    }
    // The probed column must take the other value, and the loop below passes the stored bounds on
    // unchanged, as they come from the only possible branch.
    if (infeasible) {
        if (probingValue)
            probingBoundChanges.emplace_back(0.0, probingCol, true, -1);
        else
            probingBoundChanges.emplace_back(1.0, probingCol, false, -1);
    }
    for (const ProbingBoundChg& stored : storedImplications) {
        const int j = static_cast<int>(stored.col);
        const double b = stored.bound;
        const ColFlags pf = domains.flags[at(j)];
        // The stored branch fixed j if its bound reached the opposite bound of the problem, such
        // as an upper bound of 0 on 0..1.
        const bool atBound = stored.upper ? !pf.test(ColFlag::kLowerUnbounded) && b == domains.lower_bounds[at(j)]
                                          : !pf.test(ColFlag::kUpperUnbounded) && b == domains.upper_bounds[at(j)];
        if (infeasible) {
            probingBoundChanges.push_back(stored);
            continue;
        }
        const ColFlags vf = colFlags[at(j)];
        if (!vf.test(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite) && atBound &&
            lowerBounds[at(j)] == upperBounds[at(j)]) {
            const double g = lowerBounds[at(j)];
            // If j is 2 when the probed column is 0 and 5 when it is 1, factor 3 and offset 2
            // reproduce both. Equal values fall through to the plain bound change.
            if (std::fabs(num.scaled_difference(g, b)) > num.feastol) {
                // Both branches fix j: j moves with the probed column.
                ProbingSubstitution sub{probingValue ? g - b : b - g, probingValue ? b : g, j, probingCol};
                // Here the higher index is replaced by the lower. For j = 1 - x, factor -1 and
                // offset 1 turn into factor -1 and offset 1 for x = 1 - j, so probing either
                // column gives the same (col, implcol) pair for the merge.
                if (j < probingCol && std::fabs(sub.factor) == 1.0 && (sub.offset == 0.0 || sub.offset == 1.0) &&
                    vf.test(ColFlag::kIntegerCol))
                    sub = {sub.factor, -sub.factor * sub.offset, probingCol, j};
                probingSubstitutions.push_back(sub);
                continue;
            }
        }
        // A bound holds for the problem only if both branches grant it, so the weaker one counts:
        // 4 and 6 on a column up to 10 give 6. If this branch left the bound at 10, nothing is
        // gained.
        if (stored.upper) {
            if (vf.test(ColFlag::kUpperInfinite)) continue;
            const double u = upperBounds[at(j)];
            if (!pf.test(ColFlag::kUpperInfinite) && !(u < domains.upper_bounds[at(j)])) continue;
            probingBoundChanges.emplace_back(std::max(b, u), j, true, probingCol);
        } else {
            if (vf.test(ColFlag::kLowerInfinite)) continue;
            const double l = lowerBounds[at(j)];
            if (!pf.test(ColFlag::kLowerInfinite) && !(l > domains.lower_bounds[at(j)])) continue;
            probingBoundChanges.emplace_back(std::min(b, l), j, false, probingCol);
        }
    }
    return false;
}

// The stored results of the first branch are kept, as the second branch still has to be compared
// with them.
void ProbingView::reset() {
    const VariableDomains& domains = problem.domains;
    for (int entry : changedLbs) {
        const int j = column_of(entry);
        lowerBounds[at(j)] = domains.lower_bounds[at(j)];
        ColFlags& f = colFlags[at(j)];
        f.set_to(domains.flags[at(j)].test(ColFlag::kLowerInfinite), ColFlag::kLowerInfinite);
        f.set_to(domains.flags[at(j)].test(ColFlag::kLowerHuge), ColFlag::kLowerHuge);
    }
    changedLbs.clear();
    for (int entry : changedUbs) {
        const int j = column_of(entry);
        upperBounds[at(j)] = domains.upper_bounds[at(j)];
        ColFlags& f = colFlags[at(j)];
        f.set_to(domains.flags[at(j)].test(ColFlag::kUpperInfinite), ColFlag::kUpperInfinite);
        f.set_to(domains.flags[at(j)].test(ColFlag::kUpperHuge), ColFlag::kUpperHuge);
    }
    changedUbs.clear();
    for (int r : changedActivities) {
        // This is the work that execute charges to its budget: 5 changed rows of 4 entries add 20,
        // however often each row changed.
        work += problem.matrix.rowLengths[at(r)];
        // The copy also brings back lastRound, so the next probe can list the row again.
        activities[at(r)] = problem.activities[at(r)];
    }
    changedActivities.clear();
    propRound = -2;
    probingCol = -1;
    propRows.clear();
    nextPropRows.clear();
    infeasible = false;
}

}  // namespace plps
