/*
 * Uses the objective and the rows' finite sides to see whether a column can move down or up
 * without harm. If one direction has nothing against it, the column is fixed at that end, or the
 * problem is reported unbounded or infeasible when the end is infinite and the move gains. If both
 * directions are blocked, row activities give a value beyond which the column need not go,
 * recorded as a new bound. Each column is handled on its own from the const problem, and execute
 * sets the mode, the relaxation and the offset once for the whole pass.
 */
#include "solvers/plps/presolve/dual_fix.h"

#include <atomic>
#include <cmath>

#include "solvers/plps/presolve/parallel_log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

DualFix::DualFix() {
    setName("dualfix");
    setTiming(ComplexityClass::medium);
    // The reductions argue from the objective, so they may cut off feasible points as long as an
    // optimal one remains.
    setArgumentType(ArgumentType::kDual);
}

bool DualFix::initialize(const Problem& /*problem*/) {
    if (plps_param::get_int(plps_param::dual_reduct_mode) == 0) setEnabled(false);
    return false;
}

namespace {

// Fixes `col` at infinity in the direction `sign`, marking its rows redundant.
void fix_at_infinity(Reductions& reductions, const SparseVectorView& column, int col, int sign) {
    // The caller gets here only with zero cost and no finite row side against the direction, so
    // moving col far enough satisfies its rows whatever the other columns do.
    reductions.startTransaction();
    reductions.lockCol(col);
    for (int k = 0; k < column.length; ++k) reductions.lockRow(column.indices[k]);
    if (sign < 0)
        reductions.fixColNegativeInfinity(col, column.length, column.indices);
    else
        reductions.fixColPositiveInfinity(col, column.length, column.indices);
    reductions.closeTransaction();
}

// The tightest new upper (`upper`) or lower bound that the column's rows
// imply when it moves the other way; recorded with `shift` added, as one
// transaction. False when some row allows no bound, or a bound would not
// improve on the current one or reach the huge value.
bool record_new_bound(const Num& num, Reductions& reductions, const Problem& problem, int col, bool upper,
                      double shift) {
    // For an upper bound this finds the value from which each row that wants col larger holds for
    // all values of the other columns; with c >= 0 nothing is gained beyond it. With x in [0, 10],
    // y in [2, 4] and 2*x + y >= 6, the residual minimum activity is 2 and the new upper bound is
    // (6 - 2) / 2 = 2.
    const ConstraintMatrix& matrix = problem.matrix;
    const ColFlags cflags = problem.domains.flags[at(col)];
    const double lb = problem.domains.lower_bounds[at(col)];
    const double ub = problem.domains.upper_bounds[at(col)];
    const bool lbInf = cflags.test(ColFlag::kLowerInfinite);
    const bool ubInf = cflags.test(ColFlag::kUpperInfinite);
    const bool integral = cflags.test(ColFlag::kIntegerCol);
    // The bound that stays in the residual activity, and the one replaced.
    const double own = upper ? lb : ub;
    const bool ownInf = upper ? lbInf : ubInf;
    const SparseVectorView column = matrix.getColumnCoefficients(col);
    bool found = false;
    double best = 0.0;
    int reason = -1;
    for (int k = 0; k < column.length; ++k) {
        const int row = column.indices[k];
        const double a = column.values[k];
        const RowFlags rflags = matrix.rowFlagList[at(row)];
        if (rflags.test(RowFlag::kRedundantRow)) continue;
        const RowActivity& act = problem.activities[at(row)];
        // Picks the row side that pushes col toward the bound being replaced: for an upper bound,
        // the left side if a > 0 and the right side if a < 0. Rows where that side is infinite ask
        // for nothing.
        const bool useRhs = upper ? a < 0.0 : a > 0.0;
        if (rflags.test(useRhs ? RowFlag::kRhsInfinite : RowFlag::kLhsInfinite)) continue;
        const double side = useRhs ? matrix.rightSides[at(row)] : matrix.leftSides[at(row)];
        const double activity = useRhs ? act.maxActivity : act.minActivity;
        const int count = useRhs ? act.maxInfCount : act.minInfCount;
        double residual = 0.0;
        // The residual is the worst activity of the other columns. Without infinite contributions
        // col's own share is subtracted; if the single infinite one is col's own, the activity
        // already leaves it out. Otherwise another column is unbounded and the row could need any
        // value of col.
        if (count == 0)
            residual = activity - a * own;
        else if (count == 1 && ownInf)
            residual = activity;
        else
            return false;
        double bound = (side - residual) / a;
        // Rounding goes to the side that still satisfies the row, so an upper bound of 2.3 becomes
        // 3 and a lower bound of 2.3 becomes 2.
        if (integral) bound = upper ? std::ceil(bound - num.epsilon) : std::floor(bound + num.epsilon);
        if (!found || (upper ? bound > best : bound < best)) {
            // The weakest bound over the rows counts, the largest for an upper bound, so once one
            // row gives no gain later rows cannot help and the search ends.
            const bool noGain = upper ? (!ubInf && bound - ub >= -num.epsilon) : (!lbInf && bound - lb <= num.epsilon);
            if (noGain || std::abs(bound) >= num.hugeval) return false;
            best = bound;
            reason = row;
            found = true;
        }
    }
    if (!found) return false;
    // The rows may already hold at the opposite bound, which gives a value beyond it; clamping
    // keeps the domain from becoming empty.
    if (upper && !lbInf) best = std::max(best, lb);
    if (!upper && !ubInf) best = std::min(best, ub);
    reductions.startTransaction();
    reductions.lockCol(col);
    reductions.lockColBounds(col);
    if (upper)
        reductions.changeColUB(col, best + shift, reason);
    else
        reductions.changeColLB(col, best + shift, reason);
    reductions.closeTransaction();
    return true;
}

}  // namespace

PresolveStatus DualFix::perform_dual_fix_step(const Num& num, Reductions& reductions, const Problem& problem, int col,
                                              bool modeOne, bool relaxed, double offset) {
    const ConstraintMatrix& matrix = problem.matrix;
    const ColFlags cflags = problem.domains.flags[at(col)];
    const double c = problem.objective[at(col)];
    if (cflags.test(ColFlag::kFixedCol, ColFlag::kSubstitutedCol)) return PresolveStatus::unchanged;
    // With zero cost a reduction can remove some of several equally good solutions; mode one keeps
    // away from that.
    if (modeOne && c == 0.0) return PresolveStatus::unchanged;

    const SparseVectorView column = matrix.getColumnCoefficients(col);
    const double lb = problem.domains.lower_bounds[at(col)];
    const double ub = problem.domains.upper_bounds[at(col)];
    const bool lbInf = cflags.test(ColFlag::kLowerInfinite);
    const bool ubInf = cflags.test(ColFlag::kUpperInfinite);

    // Reasons not to move up or down: the objective and the rows' locks.
    int up = c > 0.0 ? 1 : 0;
    int down = c < 0.0 ? 1 : 0;
    // Only zero or nonzero matters afterwards, so the scan stops once both directions are blocked.
    // In x - y <= 4 the finite right side blocks x from moving up and y from moving down.
    for (int k = 0; k < column.length && (up == 0 || down == 0); ++k) {
        const RowFlags rflags = matrix.rowFlagList[at(column.indices[k])];
        const bool lhsFinite = !rflags.test(RowFlag::kLhsInfinite);
        const bool rhsFinite = !rflags.test(RowFlag::kRhsInfinite);
        if (column.values[k] < 0.0) {
            up += lhsFinite ? 1 : 0;
            down += rhsFinite ? 1 : 0;
        } else {
            down += lhsFinite ? 1 : 0;
            up += rhsFinite ? 1 : 0;
        }
    }

    if (down == 0 || up == 0) {
        // If neither direction is blocked, the lower bound is preferred.
        const bool toLower = down == 0;
        const bool infinite = toLower ? lbInf : ubInf;
        if (!infinite) {
            reductions.startTransaction();
            reductions.lockCol(col);
            // Only the fixing at the upper bound locks the rows.
            if (!toLower)
                for (int k = 0; k < column.length; ++k) reductions.lockRow(column.indices[k]);
            reductions.fixCol(col, toLower ? lb : ub);
            reductions.closeTransaction();
            return PresolveStatus::reduced;
        }
        // A nonzero cost here means that moving col improves the objective without limit, so any
        // feasible point would make the problem unbounded.
        if (c != 0.0) return PresolveStatus::unbounded_or_infeasible;
        if (!plps_param::get_bool(plps_param::dual_fix_infinity_allowed)) return PresolveStatus::unchanged;
        fix_at_infinity(reductions, column, col, toLower ? -1 : 1);
        return PresolveStatus::reduced;
    }

    // A new bound on the side the objective favours, from the rows that
    // block the other side: the upper bound when c >= 0 (relaxed mode only
    // for an infinite one), else, or when that fails, the lower bound.
    if (c >= 0.0 && relaxed && !ubInf) return PresolveStatus::unchanged;
    // A failed attempt goes on to the lower bound only when c is zero, since a positive cost gives
    // no reason to raise it.
    if (c >= 0.0 && record_new_bound(num, reductions, problem, col, true, relaxed ? offset : 0.0))
        return PresolveStatus::reduced;
    if (c > 0.0 || (relaxed && !lbInf)) return PresolveStatus::unchanged;
    // The offset is negated so that a relaxed lower bound, like a relaxed upper one, moves outward
    // and stays looser than the rows imply.
    return record_new_bound(num, reductions, problem, col, false, relaxed ? -offset : 0.0) ? PresolveStatus::reduced
                                                                                           : PresolveStatus::unchanged;
}

PresolveStatus DualFix::execute(const Problem& problem, const ProblemUpdate& /*update*/, const Num& num,
                                Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    // Mode 0 has already disabled the method in initialize, so this separates mode 1 from the
    // higher ones.
    const bool modeOne = plps_param::get_int(plps_param::dual_reduct_mode) < 2;
    const bool relaxed = plps_param::get_bool(plps_param::calculate_basis_for_dual) && problem.integer_count == 0;
    const double feastol = plps_param::get_double(plps_param::feasibility_tolerance);
    const double tightening = plps_param::get_double(plps_param::bound_tightening_offset);
    // For a positive feasibility tolerance the offset is larger than it in both cases: a tolerance
    // of 1e-6 with a tightening offset of 1e-7 gives 1e-5.
    const double offset = feastol < tightening ? tightening : 10.0 * feastol;
    const bool parallel =
        plps_param::get_bool(plps_param::dual_fix_parall) && plps_param::get_int(plps_param::max_threads) != 1;
    return run_indexed(problem.getNCols(), reductions, parallel, [&](int col, Reductions& log) {
        return perform_dual_fix_step(num, log, problem, col, modeOne, relaxed, offset);
    });
}

}  // namespace plps
