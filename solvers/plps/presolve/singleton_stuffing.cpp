/*
 * Applies the singleton eliminations with exact cost tests and then settles several singleton
 * columns of one inequality together. The first pass handles equations and single columns; a
 * column that inequality_column cannot decide is remembered, and a row with two of them is queued.
 * In dual mode 2, stuff_row then treats a queued row like a continuous knapsack: it ranks the
 * columns by cost per unit of row and fixes those that fit even in the worst case. The queued rows
 * have one finite side, because inequality_column skips columns in rows with two.
 */
#include "solvers/plps/presolve/singleton_stuffing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "solvers/plps/presolve/singleton_elimination.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

SingletonStuffing::SingletonStuffing() {
    setName("stuffing");
    setTiming(ComplexityClass::medium);
    setArgumentType(ArgumentType::kSingletonCol);
}

namespace {

// A remembered column counts towards queuing its row for stuffing; a skipped one does not.
enum class Outcome { skipped, remembered, reduced, unbounded };

// The singleton pass for one column in an inequality row.
Outcome inequality_column(const Singleton& x, double c, int dualMode, bool removeSlacks, bool scaled,
                          Reductions& reductions) {
    const ConstraintMatrix& matrix = x.problem.matrix;
    const Num& num = x.num;
    // The cost is compared with exact zero here, so in mode 1 even a tiny cost lets the column
    // through.
    if (dualMode == 0 || (dualMode == 1 && c == 0.0)) return Outcome::skipped;
    const RowFlags rowFlags = matrix.rowFlagList[at(x.row)];
    const bool lhsFinite = !rowFlags.test(RowFlag::kLhsInfinite);
    const bool rhsFinite = !rowFlags.test(RowFlag::kRhsInfinite);
    const bool upLock = x.a < 0 ? lhsFinite : rhsFinite;
    const bool downLock = x.a < 0 ? rhsFinite : lhsFinite;
    // Leaves rows with at most one finite side, which stuff_row relies on when it picks the side
    // to work with.
    if (upLock && downLock) return Outcome::skipped;

    // Lowering x is free when no finite side stops it. A zero-cost column free both ways goes to
    // its lower bound, as this test comes first.
    const bool fixLower = !downLock && c >= 0.0;
    const bool fixUpper = !fixLower && !upLock && c <= 0.0;
    if (fixLower || fixUpper) {
        const bool infinite =
            fixLower ? x.flags().test(ColFlag::kLowerInfinite) : x.flags().test(ColFlag::kUpperInfinite);
        // A nonzero cost drives x towards an infinite bound with no row in the way; a zero cost
        // gives no reason to move it.
        if (infinite) return c != 0.0 ? Outcome::unbounded : Outcome::skipped;
        reductions.startTransaction();
        reductions.lockColBounds(x.col);
        reductions.fixCol(x.col, fixLower ? x.lower() : x.upper());
        reductions.closeTransaction();
        return Outcome::reduced;
    }
    // The arguments below let x take whatever value makes the row tight, which may be fractional.
    if (x.flags().test(ColFlag::kIntegerCol)) return Outcome::skipped;

    const double y = c / x.a;
    // Limits the magnitude to 1: 50 becomes 1, -4 becomes -1 and 0.3 stays. For a tolerance below
    // 1 the same side is chosen either way.
    const double ry = num.use_abs_feasibility ? y : y / std::max(std::abs(y), 1.0);
    const double tau = num.feastol;
    const double lhs = matrix.leftSides[at(x.row)];
    const double rhs = matrix.rightSides[at(x.row)];
    const bool lbImplied = x.lower_implied();
    const bool ubImplied = x.upper_implied();
    // The column's own bound may stop it before the row does, so it can be settled only together
    // with the other columns of the row.
    if (!lbImplied && !ubImplied) return Outcome::remembered;
    if (lbImplied && ubImplied) {
        if (ry > tau)
            return eliminate_singleton(x, true, true, lhs, true, scaled, reductions) ? Outcome::reduced
                                                                                     : Outcome::skipped;
        if (ry < -tau)
            return eliminate_singleton(x, true, true, rhs, true, scaled, reductions) ? Outcome::reduced
                                                                                     : Outcome::skipped;
        return Outcome::remembered;
    }
    // One bound implied: the objective must push the column against the
    // finite side, which the row then meets as an equation.
    const bool atLhs = lbImplied ? (x.a > 0 && ry > tau) : (x.a < 0 && ry > tau);
    const bool atRhs = lbImplied ? (x.a < 0 && ry < -tau) : (x.a > 0 && ry < -tau);
    if (!atLhs && !atRhs) return Outcome::remembered;
    // The cost is nonzero by now, so with a tolerance of 0.0 slack removal is granted only if the
    // problem has integral columns.
    return eliminate_at_side(x, lbImplied, atLhs, atLhs ? lhs : rhs, slack_removal_allowed(x, c, 0.0, removeSlacks),
                             scaled, reductions)
               ? Outcome::reduced
               : Outcome::skipped;
}

struct Candidate {
    int col;
    double d;  // coefficient with the row's sign applied
};

// Fixes the candidates of one stuffing row that the row accommodates in
// every optimal solution; false when nothing was recorded.
bool stuff_row(const Problem& problem, const Num& num, int row, std::vector<Candidate>& candidates,
               Reductions& reductions) {
    const ConstraintMatrix& matrix = problem.matrix;
    const RowFlags rflags = matrix.rowFlagList[at(row)];
    // Works on the row as sum d * x <= s: x + y >= 4 is read as -x - y <= -4.
    const bool negate = rflags.test(RowFlag::kRhsInfinite);
    const double sign = negate ? -1.0 : 1.0;
    // Loses one contribution per column below and ends as the room left with every candidate at
    // the bound its cost prefers; a negative value means they do not all fit.
    double s = negate ? -matrix.leftSides[at(row)] : matrix.rightSides[at(row)];
    const auto& lower = problem.domains.lower_bounds;
    const auto& upper = problem.domains.upper_bounds;
    const auto& flags = problem.domains.flags;
    const auto& obj = problem.objective;

    candidates.clear();
    const SparseVectorView line = matrix.getRowCoefficients(row);
    for (int k = 0; k < line.length; ++k) {
        const int j = line.indices[k];
        const double d = sign * line.values[k];
        const ColFlags f = flags[at(j)];
        const double c = obj[at(j)];
        // Only a continuous column with no other row can be traded freely against the others by
        // cost per unit of row.
        if (matrix.colLengths[at(j)] == 1 && !f.test(ColFlag::kIntegerCol)) {
            // Cost wants x high while the row wants it low, so x competes for the room and is
            // first counted at its upper bound.
            if (d > 0 && !f.test(ColFlag::kUpperUnbounded) && c < 0) {
                candidates.push_back({j, d});
                s -= d * upper[at(j)];
                continue;
            }
            // The mirrored case: lowering x saves cost but raises d * x, as d is negative.
            if (d < 0 && !f.test(ColFlag::kLowerUnbounded) && c > 0) {
                candidates.push_back({j, d});
                s -= d * lower[at(j)];
                continue;
            }
            // Cost and row both favour the lower bound, so x is counted there, at its smallest
            // contribution.
            if (d > 0 && !f.test(ColFlag::kLowerInfinite) && c >= 0) {
                s -= d * lower[at(j)];
                continue;
            }
            if (d < 0 && !f.test(ColFlag::kUpperInfinite) && c <= 0) {
                s -= d * upper[at(j)];
                continue;
            }
        }
        // Any other column at its largest contribution.
        if (d > 0) {
            // An unbounded contribution leaves no finite room to compute, so the row is given up.
            // A candidate whose preferred bound is unbounded also ends here.
            if (f.test(ColFlag::kUpperUnbounded)) return false;
            s -= d * upper[at(j)];
        } else {
            if (f.test(ColFlag::kLowerUnbounded)) return false;
            s -= d * lower[at(j)];
        }
    }
    if (candidates.empty()) return false;
    // The least profitable first; equal ratios keep the row order.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& p, const Candidate& q) {
        // Candidate ratios are negative, so descending order puts the smallest gain per unit of
        // row first.
        return obj[at(p.col)] / p.d > obj[at(q.col)] / q.d;
    });

    double e = s;
    std::size_t k = 0;
    const auto rel = [&](double v) { return num.use_abs_feasibility ? v : v / std::max(std::abs(v), 1.0); };
    // Moves the least profitable candidates to their opposite bound until the rest fit. Take x + y
    // + z <= 5 with upper bounds 2, 3 and 1, lower bounds 0, costs -3 for x and -1 for y, and z no
    // singleton: e starts at -1, giving up y adds 3, and x is fixed at 2 while y stays open.
    while (k < candidates.size() && rel(e) < -num.feastol) {
        const Candidate& cand = candidates[k];
        const ColFlags f = flags[at(cand.col)];
        // The width added next needs the opposite bound finite; nothing has been recorded yet when
        // the row is given up.
        if (cand.d > 0 ? f.test(ColFlag::kLowerUnbounded) : f.test(ColFlag::kUpperUnbounded)) return false;
        e += std::abs(cand.d) * (upper[at(cand.col)] - lower[at(cand.col)]);
        ++k;
    }
    // The remaining candidates fit at their preferred bounds even with the other columns at the
    // contributions counted above.
    for (; k < candidates.size(); ++k) {
        const Candidate& cand = candidates[k];
        reductions.startTransaction();
        reductions.lockColBounds(cand.col);
        reductions.fixCol(cand.col, cand.d > 0 ? upper[at(cand.col)] : lower[at(cand.col)], row);
        reductions.closeTransaction();
    }
    return true;
}

}  // namespace

PresolveStatus SingletonStuffing::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                          Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const bool removeSlacks = plps_param::get_bool(plps_param::remove_slack_vars);
    const int dualMode = plps_param::get_int(plps_param::dual_reduct_mode);
    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    const bool scaled = !update.postsolve().is_dual();
    const ConstraintMatrix& matrix = problem.matrix;
    const std::vector<int>& singletons = update.singleton_columns();
    // Remembered columns per row, held at 2 so that the byte cannot overflow.
    std::vector<std::uint8_t> marker(at(problem.getNRows()), 0);
    std::vector<int> stuffingRows;
    PresolveStatus result = PresolveStatus::unchanged;

    // Goes through the list from its start, since a row's count would come out short if earlier
    // columns were left out.
    for (const int col : singletons) {
        if (reductions.size() >= cap) break;
        const SparseVectorView column = matrix.getColumnCoefficients(col);
        if (column.length != 1) continue;
        const Singleton x{problem, num, col, column.indices[0], column.values[0]};
        const double c = problem.objective[at(col)];
        if (matrix.rowFlagList[at(x.row)].test(RowFlag::kEquality)) {
            // Exact objective test: a slack column needs c = 0.
            if (eliminate_equation_singleton(x, c, 0.0, slack_removal_allowed(x, c, 0.0, removeSlacks), scaled,
                                             reductions))
                result = PresolveStatus::reduced;
            continue;
        }
        switch (inequality_column(x, c, dualMode, removeSlacks, scaled, reductions)) {
            case Outcome::unbounded: return PresolveStatus::unbounded_or_infeasible;
            case Outcome::reduced: result = PresolveStatus::reduced; break;
            case Outcome::remembered:
                // Queues the row when its count reaches 2; a third column finds the marker at 2
                // and does not queue it again.
                if (marker[at(x.row)] < 2 && ++marker[at(x.row)] == 2) stuffingRows.push_back(x.row);
                break;
            case Outcome::skipped: break;
        }
    }

    // Modes 0 and 1 end here, so rows queued in mode 1 are not stuffed.
    if (dualMode != 2) return result;
    // Shared by the rows to reuse its storage; stuff_row clears it before filling.
    std::vector<Candidate> candidates;
    for (const int row : stuffingRows)
        if (stuff_row(problem, num, row, candidates, reductions)) result = PresolveStatus::reduced;
    return result;
}

}  // namespace plps
