/*
 * Presolve step that works on the dual of the linear program: each row gets a dual variable, and
 * columns give dual constraints that compare their product with the duals to their cost. Row sides
 * supply the first dual bounds, column bounds decide the type of each dual constraint, and rounds
 * of propagation tighten the dual bounds while on_candidate keeps the dual activities in step. The
 * final bounds are then read for strict signs, first over the rows, then over the columns. A
 * contradiction in the dual ends the run at once, and reductions are recorded only when the column
 * bounds alone bound the objective.
 */
#include "solvers/plps/presolve/dual_infer.h"

#include <pdqsort.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <utility>

#include "solvers/plps/presolve/implied_bounds.h"
#include "solvers/plps/presolve/propagation.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/problem/variable_domains.h"

namespace plps {

namespace {

// Relative difference p - q whatever the absolute switch says.
double relative_difference(double p, double q) { return (p - q) / std::max({std::fabs(p), std::fabs(q), 1.0}); }

// The free test of one column: which of its bounds are infinite or implied
// by its rows, given the activities from which the bounds already found
// implied were removed. Implied bounds are removed from `activities` too.
std::pair<bool, bool> free_test(const Problem& problem, const Num& num, int col, std::vector<RowActivity>& activities) {
    const ConstraintMatrix& matrix = problem.matrix;
    const ColFlags original = problem.domains.flags[at(col)];
    ColFlags flags = original;
    const double l = problem.domains.lower_bounds[at(col)];
    const double u = problem.domains.upper_bounds[at(col)];
    const SparseVectorView column = matrix.getColumnCoefficients(col);
    const auto lowerOpen = [&] { return flags.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge); };
    const auto upperOpen = [&] { return flags.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge); };
    // Moves the column's bound out of its rows' activities (a huge bound
    // already counts as infinite there).
    const auto remove_bound = [&](bool upper) {
        // Taking an implied bound out of the rows stops two columns from justifying each other.
        // Take x - y = 0 with both in [0, 5]: visited first, x has its upper bound implied as (0 -
        // (-5)) / 1 = 5, and its lower bound likewise, so both leave the activity. The tests of y
        // then find one infinite contribution that is not y's own and get no bound, so y keeps its
        // bounds.
        const double bound = upper ? u : l;
        for (int k = 0; k < column.length; ++k) {
            RowActivity& act = activities[at(column.indices[k])];
            const double a = column.values[k];
            // The upper bound enters the minimum activity where a < 0 and the maximum activity
            // elsewhere; the lower bound does the opposite. The finite part loses a * bound and
            // the count rises by one, which keeps the two consistent.
            const bool fromMin = upper ? a < 0 : a >= 0;
            if (fromMin) {
                act.minActivity -= a * bound;
                act.minInfCount += 1;
            } else {
                act.maxActivity -= a * bound;
                act.maxInfCount += 1;
            }
        }
    };
    for (int k = 0; k < column.length; ++k) {
        // With both bounds open nothing is left to prove; a column that is free from the start
        // leaves here on its first entry and changes no activity.
        if (flags.test(ColFlag::kLowerInfinite) && flags.test(ColFlag::kUpperInfinite)) break;
        const int row = column.indices[k];
        const double a = column.values[k];
        const RowFlags rf = matrix.rowFlagList[at(row)];
        // The upper bound needs the side above the entry (rhs for a > 0), the
        // lower bound the side below; a bound found implied counts as
        // infinite in the later tests.
        const auto implied = [&](bool upper) -> std::optional<double> {
            const bool useRhs = upper ? a > 0 : a < 0;
            if (rf.test(useRhs ? RowFlag::kRhsInfinite : RowFlag::kLhsInfinite)) return std::nullopt;
            // The activity and the open flags are read at the moment of the call. Once the upper
            // bound is removed, the lower test on the same row must see upperOpen() as true, so
            // that the single infinite contribution is recognised as the column's own.
            return implied_column_bound(upper, a, useRhs ? matrix.rightSides[at(row)] : matrix.leftSides[at(row)],
                                        activities[at(row)], l, u, lowerOpen(), upperOpen());
        };
        if (!flags.test(ColFlag::kUpperInfinite)) {
            const std::optional<double> bound = implied(true);
            // For the upper bound it is enough that the rows give a value no larger than u within
            // the tolerance. The bound is removed from the activities before the flag is set, and
            // both must happen together, or later tests would count the bound as finite in one
            // place and open in the other.
            if (bound && num.scaled_difference(*bound, u) <= num.feastol) {
                if (!original.test(ColFlag::kUpperHuge)) remove_bound(true);
                flags.set(ColFlag::kUpperInfinite);
            }
        }
        if (!flags.test(ColFlag::kLowerInfinite)) {
            const std::optional<double> bound = implied(false);
            if (bound && num.scaled_difference(*bound, l) >= -num.feastol) {
                if (!original.test(ColFlag::kLowerHuge)) remove_bound(false);
                flags.set(ColFlag::kLowerInfinite);
            }
        }
    }
    // A bound that was infinite from the start and one that the rows imply are reported alike:
    // neither restricts the sign of the reduced cost.
    return {flags.test(ColFlag::kLowerInfinite), flags.test(ColFlag::kUpperInfinite)};
}

// A dual constraint is redundant when its activity cannot violate either of
// its sides.
bool dual_redundant(const Num& num, const RowActivity& act, RowFlags flags, double c) {
    // The smallest activity must reach c for the lower side and the largest must stay at or below
    // c for the upper one. With activity in [3, 7] and c = 2, a ">= c" constraint is redundant,
    // but an equation is not, since 7 exceeds 2. An infinite contribution on the relevant side
    // rules redundancy out.
    const bool lhsOk = flags.test(RowFlag::kLhsInfinite) ||
                       (act.minInfCount == 0 && num.scaled_difference(act.minActivity, c) >= -num.feastol);
    const bool rhsOk = flags.test(RowFlag::kRhsInfinite) ||
                       (act.maxInfCount == 0 && num.scaled_difference(act.maxActivity, c) <= num.feastol);
    return lhsOk && rhsOk;
}

// The type of every column's dual constraint (an equation, >= c, <= c or
// redundant), from which of its bounds are infinite or implied; columns are
// visited by a score that lets short columns with few finite bounds go
// first, as implied bounds found earlier change the later tests.
std::vector<RowFlags> classify_dual_constraints(const Problem& problem, const Num& num, const ProblemUpdate& update) {
    const ConstraintMatrix& matrix = problem.matrix;
    const VariableDomains& domains = problem.domains;
    const int nCols = problem.getNCols();
    // A private copy, because free_test removes bounds from it as it goes and each later column
    // must see these removals; the problem's own activities stay as they are.
    std::vector<RowActivity> freeActivities = problem.activities;
    std::vector<RowFlags> dualRowFlags(at(nCols));
    // Carries both infinite-side bits besides the redundant one, so code that tests only a side
    // also finds nothing to enforce.
    const RowFlags redundantConstraint(static_cast<RowFlag>(static_cast<std::uint8_t>(RowFlag::kLhsInfinite) |
                                                            static_cast<std::uint8_t>(RowFlag::kRhsInfinite) |
                                                            static_cast<std::uint8_t>(RowFlag::kRedundantRow)));
    std::vector<std::pair<std::int64_t, int>> scored;
    const std::vector<int>& perm = update.random_col_permutation();
    for (int j = 0; j < nCols; ++j) {
        const ColFlags f = domains.flags[at(j)];
        const int len = matrix.colLengths[at(j)];
        // Integer columns give no dual constraint, as the duality argument holds for continuous
        // ones only; empty, fixed and substituted columns have nothing to constrain.
        if (f.test(ColFlag::kIntegerCol, ColFlag::kFixedCol, ColFlag::kSubstitutedCol) || len <= 0) {
            dualRowFlags[at(j)] = redundantConstraint;
            continue;
        }
        const std::int64_t finite =
            (f.test(ColFlag::kLowerInfinite) ? 0 : 1) + (f.test(ColFlag::kUpperInfinite) ? 0 : 1);
        // Multiplying by nCols leaves the permutation value as a tie-breaker among columns with
        // equal length times finite bounds. With 10 columns, length 3, one finite bound and
        // permutation value 7 the score is 3 * 10 * 1 + 7 = 37, ahead of a boxed column of length
        // 2, which scores at least 40. The product is formed in 64 bits and then capped at
        // INT_MAX, where large scores become equal.
        const std::int64_t score =
            std::min<std::int64_t>(std::int64_t{len} * nCols * finite + perm[at(j)], std::int64_t{INT_MAX});
        scored.emplace_back(score, j);
    }
    pdqsort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [score, j] : scored) {
        const auto [freeLo, freeUp] = free_test(problem, num, j, freeActivities);
        RowFlags flags;
        // Only a finite upper bound left means the reduced cost cannot be positive, so the dual
        // activity is >= c and has no rhs. Only a lower bound left gives <= c. With neither left
        // the flags stay empty, which is an equation; with both left either sign is possible and
        // the constraint says nothing.
        if (freeLo && !freeUp) flags.set(RowFlag::kRhsInfinite);
        if (!freeLo && freeUp) flags.set(RowFlag::kLhsInfinite);
        if (!freeLo && !freeUp) flags = redundantConstraint;
        dualRowFlags[at(j)] = flags;
    }

    return dualRowFlags;
}

// Whether the column bounds alone bound the objective: no column may run
// to infinity in its cheap direction, so every direction the bounds let a
// point move along costs nothing or more. The dual bounds inferred here
// hold only where the dual has a point, that is on a model that is bounded
// (or infeasible); without this certificate the model may be unbounded and
// a change they suggest may cut its ray off.
bool bounded_by_column_bounds(const Problem& problem, const Num& num) {
    const VariableDomains& domains = problem.domains;
    const std::vector<double>& cost = problem.objective;
    for (int j = 0; j < problem.getNCols(); ++j) {
        const ColFlags f = domains.flags[at(j)];
        if (f.test(ColFlag::kFixedCol, ColFlag::kSubstitutedCol)) continue;
        // A cost of 2 on a column without a lower bound fails, as the objective could fall along
        // it forever; the same column with cost 0, or with only its upper bound missing, passes.
        // Rows are not looked at, so a false answer does not mean the model is unbounded.
        if ((cost[at(j)] > num.epsilon && f.test(ColFlag::kLowerInfinite)) ||
            (cost[at(j)] < -num.epsilon && f.test(ColFlag::kUpperInfinite)))
            return false;
    }
    return true;
}

// Rows whose dual value has a strict sign: the side it belongs to is
// active. Only on a model whose column bounds bound it.
PresolveStatus record_signed_duals(const Problem& problem, const Num& num, const VariableDomains& dual,
                                   Reductions& reductions, bool bounded) {
    const ConstraintMatrix& matrix = problem.matrix;
    const int nRows = problem.getNRows();
    const double tau = num.feastol;
    PresolveStatus result = PresolveStatus::unchanged;
    const auto permitted = [&] { return bounded; };
    const auto relative_or_absolute = [&](double v) {
        return num.use_abs_feasibility ? v : v / std::max(std::fabs(v), 1.0);
    };
    for (int i = 0; i < nRows; ++i) {
        const RowFlags f = matrix.rowFlagList[at(i)];
        const double lhs = matrix.leftSides[at(i)];
        const double rhs = matrix.rightSides[at(i)];
        // Redundant rows carry no dual information, and an equation has no second side left to
        // tighten.
        if (f.test(RowFlag::kRedundantRow) ||
            (!f.test(RowFlag::kLhsInfinite) && !f.test(RowFlag::kRhsInfinite) && lhs == rhs))
            continue;
        const RowActivity& act = problem.activities[at(i)];
        const ColFlags df = dual.flags[at(i)];
        const double k = dual.lower_bounds[at(i)];
        const double p = dual.upper_bounds[at(i)];
        // A positive dual value means the lhs is active, so the rhs can be pulled down to it. The
        // stored bound counts only when the infinite flag is clear, because an infinite side keeps
        // a meaningless 0.
        if (!df.test(ColFlag::kLowerInfinite) && relative_or_absolute(k) > tau) {
            if (std::isinf(k) && std::fabs(lhs) > num.epsilon) return PresolveStatus::unbounded_or_infeasible;
            if (!permitted()) continue;
            // If the largest activity is already within the tolerance of lhs, the row is held at
            // that side anyway and a record would bring no progress.
            if (act.maxInfCount != 0 || num.scaled_difference(lhs, act.maxActivity) < -tau) {
                reductions.startTransaction();
                reductions.lockRow(i);
                reductions.changeRowRHS(i, lhs);
                reductions.closeTransaction();
                result = PresolveStatus::reduced;
            }
        } else if (!df.test(ColFlag::kUpperInfinite) && relative_or_absolute(p) < -tau) {
            // The rhs is finite in this branch: without one the dual's lower bound starts at 0,
            // and on_candidate reports an upper bound below -feastol as a contradiction before
            // this point is reached.
            if (std::isinf(p) && std::fabs(rhs) > num.epsilon) return PresolveStatus::unbounded_or_infeasible;
            if (!permitted()) continue;
            if (act.minInfCount != 0 || num.scaled_difference(rhs, act.minActivity) > tau) {
                reductions.startTransaction();
                reductions.lockRow(i);
                reductions.changeRowLHS(i, rhs);
                reductions.closeTransaction();
                result = PresolveStatus::reduced;
            }
        }
    }

    return result;
}

// Columns whose reduced cost has a strict sign for every admissible dual
// go to the bound that sign demands; an infinite such bound says the model
// is unbounded or infeasible. The fixings only on a model whose column
// bounds bound it.
PresolveStatus record_signed_costs(const Problem& problem, const Num& num, const VariableDomains& dual,
                                   const std::vector<RowActivity>& dualActivity,
                                   const std::vector<RowFlags>& dualRowFlags, Reductions& reductions, bool bounded) {
    const ConstraintMatrix& matrix = problem.matrix;
    const VariableDomains& domains = problem.domains;
    const std::vector<double>& cost = problem.objective;
    const int nCols = problem.getNCols();
    const double tau = num.feastol;
    PresolveStatus result = PresolveStatus::unchanged;
    // About 2.3e-13. It demands a relative gap as well, which matters when tolerances are
    // absolute: with c = 1e9 and a gap of 1e-5, a feastol of 1e-6 is passed, but the relative gap
    // of 1e-14 is only rounding noise and fixes nothing.
    constexpr double kRelativeFloor = 0x1p-42;
    for (int j = 0; j < nCols; ++j) {
        const SparseVectorView column = matrix.getColumnCoefficients(j);
        if (column.length == 0) continue;
        RowActivity act = dualActivity[at(j)];
        // Propagation stops updating a constraint once it is redundant, and those redundant from
        // the start hold only a placeholder. Their activity is therefore computed afresh from the
        // final dual bounds, which lets boxed columns be fixed too.
        if (dualRowFlags[at(j)].test(RowFlag::kRedundantRow))
            act = compute_row_activity(column.values, column.indices, column.length, dual);
        const double c = cost[at(j)];
        const ColFlags f = domains.flags[at(j)];
        bool toLower = false;
        bool toUpper = false;
        // The reduced cost is c minus the dual activity. If the largest activity is 3 and c is 5,
        // it is at least 2 for every dual point, so the column goes to its lower bound; a smallest
        // activity above c sends it to the upper one.
        if (act.maxInfCount == 0 && num.scaled_difference(act.maxActivity, c) < -tau &&
            relative_difference(act.maxActivity, c) < -kRelativeFloor)
            toLower = true;
        else if (act.minInfCount == 0 && num.scaled_difference(act.minActivity, c) > tau &&
                 relative_difference(act.minActivity, c) > kRelativeFloor)
            toUpper = true;
        if (!toLower && !toUpper) continue;
        // This verdict comes before the test of `bounded`, since it suggests no change to the
        // model and so needs no certificate.
        if (toLower ? f.test(ColFlag::kLowerInfinite) : f.test(ColFlag::kUpperInfinite))
            return PresolveStatus::unbounded_or_infeasible;
        if (!bounded) continue;
        reductions.startTransaction();
        reductions.lockColBounds(j);
        reductions.fixCol(j, toLower ? domains.lower_bounds[at(j)] : domains.upper_bounds[at(j)]);
        reductions.closeTransaction();
        result = PresolveStatus::reduced;
    }
    return result;
}

}  // namespace

DualInfer::DualInfer() {
    setName("dualinfer");
    setTiming(ComplexityClass::exhaustive);
    setColumnRequirement(ColumnRequirement::continuous);
}

bool DualInfer::initialize(const Problem& /*problem*/) {
    // With dual reductions switched off the method disables itself, as every result here rests on
    // duality.
    if (plps_param::get_int(plps_param::dual_reduct_mode) == 0) setEnabled(false);
    return false;
}

PresolveStatus DualInfer::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                  Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    // The pause asked for equals the call count, so it grows with each further call.
    addSkipRounds(getNCalls());
    const ConstraintMatrix& matrix = problem.matrix;
    const std::vector<double>& cost = problem.objective;
    const int nRows = problem.getNRows();
    const int nCols = problem.getNCols();
    const double tau = num.feastol;
    const double minBoundRed = plps_param::get_double(plps_param::dualinfer_min_bound_red);

    // The dual values, one per row: a finite rhs lets the dual go down
    // without bound, a finite lhs lets it go up.
    VariableDomains dual;
    dual.lower_bounds.assign(at(nRows), 0.0);
    dual.upper_bounds.assign(at(nRows), 0.0);
    dual.flags.assign(at(nRows), ColFlags{});
    for (int i = 0; i < nRows; ++i) {
        const RowFlags f = matrix.rowFlagList[at(i)];
        // A redundant row keeps its dual fixed at [0, 0]. A row with only a rhs gets (-inf, 0],
        // one with only a lhs [0, inf), and one with both sides a free dual.
        if (f.test(RowFlag::kRedundantRow)) continue;
        if (!f.test(RowFlag::kRhsInfinite)) dual.flags[at(i)].set(ColFlag::kLowerInfinite);
        if (!f.test(RowFlag::kLhsInfinite)) dual.flags[at(i)].set(ColFlag::kUpperInfinite);
    }

    std::vector<RowFlags> dualRowFlags = classify_dual_constraints(problem, num, update);

    // The dual activities and the first propagation list.
    std::vector<RowActivity> dualActivity(at(nCols));
    std::vector<int> current;
    std::vector<int> next;
    for (int j = 0; j < nCols; ++j) {
        const SparseVectorView column = matrix.getColumnCoefficients(j);
        RowFlags& flags = dualRowFlags[at(j)];
        if (flags.test(RowFlag::kRedundantRow)) {
            // Every entry is counted as infinite on both sides, so the placeholder can never pass
            // for a real activity.
            dualActivity[at(j)] = RowActivity{0.0, 0.0, column.length, column.length, -1};
            continue;
        }
        RowActivity& act = dualActivity[at(j)];
        act = compute_row_activity(column.values, column.indices, column.length, dual);
        // Marks the constraint as not yet queued in any round, so that changes in round 0 can put
        // it on the next list.
        act.lastRound = -1;
        if (dual_redundant(num, act, flags, cost[at(j)]))
            flags.set(RowFlag::kRedundantRow);
        else if ((!flags.test(RowFlag::kLhsInfinite) && act.maxInfCount <= 1) ||
                 (!flags.test(RowFlag::kRhsInfinite) && act.minInfCount <= 1))
            current.push_back(j);
    }

    const auto largest_in_row = [&](int row) {
        const SparseVectorView r = matrix.getRowCoefficients(row);
        double largest = 0.0;
        for (int k = 0; k < r.length; ++k) largest = std::max(largest, std::fabs(r.values[k]));
        return largest;
    };
    bool contradiction = false;
    int round = 0;
    // Receives each dual bound that propagate_row derives, for row i. It cannot stop the caller by
    // a return value, so it raises `contradiction` and ignores whatever follows.
    const auto on_candidate = [&](BoundChange kind, int i, double v, int /*col*/) {
        if (contradiction) return;
        ColFlags& f = dual.flags[at(i)];
        const bool upperKind = kind == BoundChange::kUpperBound;
        if (upperKind) {
            if (!f.test(ColFlag::kLowerInfinite)) {
                const double lower = dual.lower_bounds[at(i)];
                const double d = v - lower;
                if (d < -tau) {
                    contradiction = true;
                    return;
                }
                // A new bound that nearly meets the opposite one is set equal to it, which fixes
                // the dual exactly and avoids slightly crossed bounds. For a small positive gap
                // this is done only if the gap times the row's largest coefficient is within
                // feastol, so that no dual activity moves noticeably.
                if (d <= tau && (d <= 0 || d * largest_in_row(i) <= tau)) v = lower;
            }
            const double a = dual.upper_bounds[at(i)];
            // An existing bound must improve by a relative minimum: from 100, with a minimum of
            // 0.01, the new upper bound has to be below 99. A bound that was infinite accepts any
            // value.
            if (!f.test(ColFlag::kUpperInfinite) && !(v < a - std::max(std::fabs(a), 1.0) * minBoundRed)) return;
        } else {
            if (!f.test(ColFlag::kUpperInfinite)) {
                const double upper = dual.upper_bounds[at(i)];
                const double d = upper - v;
                if (d < -num.epsilon) {
                    contradiction = true;
                    return;
                }
                if (d <= tau && (d <= 0 || d * largest_in_row(i) <= tau)) v = upper;
            }
            const double a = dual.lower_bounds[at(i)];
            if (!f.test(ColFlag::kLowerInfinite) && !(v > a + std::max(std::fabs(a), 1.0) * minBoundRed)) return;
        }
        const ColFlag infFlag = upperKind ? ColFlag::kUpperInfinite : ColFlag::kLowerInfinite;
        // The flag and the old value are saved first, because `bound` refers to the stored entry
        // and both are needed to correct the activities after the overwrite.
        const bool wasInfinite = f.test(infFlag);
        double& bound = upperKind ? dual.upper_bounds[at(i)] : dual.lower_bounds[at(i)];
        const double old = bound;
        f.unset(infFlag);
        bound = v;
        const SparseVectorView row = matrix.getRowCoefficients(i);
        for (int k = 0; k < row.length; ++k) {
            const int j = row.indices[k];
            const double w = row.values[k];
            RowFlags& flags = dualRowFlags[at(j)];
            if (flags.test(RowFlag::kRedundantRow)) continue;
            RowActivity& act = dualActivity[at(j)];
            const bool minSide = upperKind ? w < 0 : w >= 0;
            double& side = minSide ? act.minActivity : act.maxActivity;
            int& infCount = minSide ? act.minInfCount : act.maxInfCount;
            // A formerly infinite bound leaves the count and adds its whole product. A finite one
            // adds only the difference: with w = 2, lowering the upper bound from 5 to 3 takes 4
            // off the maximum activity.
            if (wasInfinite) {
                infCount -= 1;
                side += w * v;
            } else {
                side += w * (v - old);
            }
            if (dual_redundant(num, act, flags, cost[at(j)])) {
                flags.set(RowFlag::kRedundantRow);
                continue;
            }
            // Only a change on the side that propagation reads can give new bounds: the minimum
            // serves "<= c", the maximum ">= c".
            const bool canPropagate = minSide ? !flags.test(RowFlag::kRhsInfinite) && act.minInfCount <= 1
                                              : !flags.test(RowFlag::kLhsInfinite) && act.maxInfCount <= 1;
            // Stamping the round keeps a column from entering the next list twice when several of
            // its duals change.
            if (act.lastRound != round && canPropagate) {
                act.lastRound = round;
                next.push_back(j);
            }
        }
    };
    while (!current.empty() && round < kMaxPropagationRounds) {
        for (const int j : current) {
            // The column may have become redundant after it was queued, through a bound found
            // earlier in the same round.
            if (dualRowFlags[at(j)].test(RowFlag::kRedundantRow)) continue;
            const SparseVectorView column = matrix.getColumnCoefficients(j);
            propagate_row(num, j, column.values, column.indices, column.length, dualActivity[at(j)], cost[at(j)],
                          cost[at(j)], dualRowFlags[at(j)], dual.lower_bounds, dual.upper_bounds, dual.flags,
                          on_candidate);
            // An empty dual domain means that the dual has no point, and by linear programming
            // duality the model is then unbounded or infeasible.
            if (contradiction) return PresolveStatus::unbounded_or_infeasible;
        }
        // After the swap `next` holds the list just processed, so clearing it drops the finished
        // work and keeps the new.
        current.swap(next);
        next.clear();
        ++round;
    }

    const bool bounded = bounded_by_column_bounds(problem, num);
    const PresolveStatus rows = record_signed_duals(problem, num, dual, reductions, bounded);
    if (rows == PresolveStatus::unbounded_or_infeasible) return rows;
    const PresolveStatus cols =
        record_signed_costs(problem, num, dual, dualActivity, dualRowFlags, reductions, bounded);
    if (cols == PresolveStatus::unbounded_or_infeasible) return cols;
    return max_status({rows, cols});
}

}  // namespace plps
