#include "solvers/plps/presolve/dual_fix.h"

#include <atomic>
#include <cmath>

#include "solvers/plps/presolve/parallel_log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

DualFix::DualFix() {
    setName("dualfix");
    setTiming(ComplexityClass::medium);
    setArgumentType(ArgumentType::kDual);
}

bool DualFix::initialize(const Problem& /*problem*/) {
    if (plps_param::get_int(plps_param::dual_reduct_mode) == 0) setEnabled(false);
    return false;
}

namespace {

// Fixes `col` at infinity in the direction `sign`, marking its rows redundant.
void fix_at_infinity(Reductions& reductions, const SparseVectorView& column, int col, int sign) {
    reductions.startTransaction();
    reductions.lockCol(col);
    for (int k = 0; k < column.length; ++k) reductions.lockRow(column.indices[k]);
    if (sign < 0)
        reductions.fixColNegativeInfinity(col, column.length, column.indices);
    else
        reductions.fixColPositiveInfinity(col, column.length, column.indices);
    reductions.closeTransaction();
}

}  // namespace

PresolveStatus DualFix::perform_dual_fix_step(const Num& num, Reductions& reductions, const Problem& problem, int col,
                                              bool modeOne, bool relaxed, double offset) {
    const ConstraintMatrix& matrix = problem.matrix;
    const ColFlags cflags = problem.domains.flags[at(col)];
    const double c = problem.objective[at(col)];
    if (cflags.test(ColFlag::kFixedCol, ColFlag::kSubstitutedCol)) return PresolveStatus::unchanged;
    if (modeOne && c == 0.0) return PresolveStatus::unchanged;

    const SparseVectorView column = matrix.getColumnCoefficients(col);
    const double lb = problem.domains.lower_bounds[at(col)];
    const double ub = problem.domains.upper_bounds[at(col)];
    const bool lbInf = cflags.test(ColFlag::kLowerInfinite);
    const bool ubInf = cflags.test(ColFlag::kUpperInfinite);

    // Reasons not to move up or down: the objective and the rows' locks.
    int up = c > 0.0 ? 1 : 0;
    int down = c < 0.0 ? 1 : 0;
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
        if (c != 0.0) return PresolveStatus::unbounded_or_infeasible;
        if (!plps_param::get_bool(plps_param::dual_fix_infinity_allowed)) return PresolveStatus::unchanged;
        fix_at_infinity(reductions, column, col, toLower ? -1 : 1);
        return PresolveStatus::reduced;
    }

    const std::vector<RowActivity>& activities = problem.activities;
    const bool integral = cflags.test(ColFlag::kIntegerCol);

    // A new upper bound from the rows that keep the column from moving down.
    if (c >= 0.0 && (!relaxed || ubInf)) {
        bool failed = false;
        bool found = false;
        double largest = 0.0;
        int reason = -1;
        for (int k = 0; k < column.length && !failed; ++k) {
            const int row = column.indices[k];
            const double a = column.values[k];
            const RowFlags rflags = matrix.rowFlagList[at(row)];
            if (rflags.test(RowFlag::kRedundantRow)) continue;
            const RowActivity& act = activities[at(row)];
            double side = 0.0;
            double activity = 0.0;
            int count = 0;
            if (a < 0.0) {
                if (rflags.test(RowFlag::kRhsInfinite)) continue;
                side = matrix.rightSides[at(row)];
                activity = act.maxActivity;
                count = act.maxInfCount;
            } else {
                if (rflags.test(RowFlag::kLhsInfinite)) continue;
                side = matrix.leftSides[at(row)];
                activity = act.minActivity;
                count = act.minInfCount;
            }
            double residual = 0.0;
            if (count == 0)
                residual = activity - a * lb;
            else if (count == 1 && lbInf)
                residual = activity;
            else {
                failed = true;
                break;
            }
            double bound = (side - residual) / a;
            if (integral) bound = std::ceil(bound - num.epsilon);
            if (!found || bound > largest) {
                if ((!ubInf && bound - ub >= -num.epsilon) || std::abs(bound) >= num.hugeval) {
                    failed = true;
                    break;
                }
                largest = bound;
                reason = row;
                found = true;
            }
        }
        if (!failed && found && std::abs(largest) < num.hugeval) {
            double bound = largest;
            if (!lbInf) bound = std::max(bound, lb);
            reductions.startTransaction();
            reductions.lockCol(col);
            reductions.lockColBounds(col);
            reductions.changeColUB(col, relaxed ? bound + offset : bound, reason);
            reductions.closeTransaction();
            return PresolveStatus::reduced;
        }
    } else if (c >= 0.0) {
        return PresolveStatus::unchanged;
    }

    // A new lower bound from the rows that keep the column from moving up.
    if (c > 0.0 || (relaxed && !lbInf) || column.length == 0) return PresolveStatus::unchanged;
    bool found = false;
    double smallest = 0.0;
    int reason = -1;
    for (int k = 0; k < column.length; ++k) {
        const int row = column.indices[k];
        const double a = column.values[k];
        const RowFlags rflags = matrix.rowFlagList[at(row)];
        if (rflags.test(RowFlag::kRedundantRow)) continue;
        const RowActivity& act = activities[at(row)];
        double side = 0.0;
        double activity = 0.0;
        int count = 0;
        if (a > 0.0) {
            if (rflags.test(RowFlag::kRhsInfinite)) continue;
            side = matrix.rightSides[at(row)];
            activity = act.maxActivity;
            count = act.maxInfCount;
        } else {
            if (rflags.test(RowFlag::kLhsInfinite)) continue;
            side = matrix.leftSides[at(row)];
            activity = act.minActivity;
            count = act.minInfCount;
        }
        double residual = 0.0;
        if (count == 0)
            residual = activity - a * ub;
        else if (count == 1 && ubInf)
            residual = activity;
        else
            return PresolveStatus::unchanged;
        double bound = (side - residual) / a;
        if (integral) bound = std::floor(bound + num.epsilon);
        if (!found || bound < smallest) {
            if ((!lbInf && bound - lb <= num.epsilon) || std::abs(bound) >= num.hugeval)
                return PresolveStatus::unchanged;
            smallest = bound;
            reason = row;
            found = true;
        }
    }
    if (!found) return PresolveStatus::unchanged;
    double bound = smallest;
    if (!ubInf) bound = std::min(bound, ub);
    reductions.startTransaction();
    reductions.lockCol(col);
    reductions.lockColBounds(col);
    reductions.changeColLB(col, relaxed ? bound - offset : bound, reason);
    reductions.closeTransaction();
    return PresolveStatus::reduced;
}

PresolveStatus DualFix::execute(const Problem& problem, const ProblemUpdate& /*update*/, const Num& num,
                                Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const bool modeOne = plps_param::get_int(plps_param::dual_reduct_mode) < 2;
    const bool relaxed = plps_param::get_bool(plps_param::calculate_basis_for_dual) && problem.integer_count == 0;
    const double feastol = plps_param::get_double(plps_param::feasibility_tolerance);
    const double tightening = plps_param::get_double(plps_param::bound_tightening_offset);
    const double offset = feastol < tightening ? tightening : 10.0 * feastol;
    const int ncols = problem.getNCols();

    if (plps_param::get_bool(plps_param::dual_fix_parall) && plps_param::get_int(plps_param::max_threads) != 1) {
        std::atomic<bool> unbounded{false};
        const bool changed = for_each_index_logged(
            ncols, reductions,
            [&](int col, Reductions& log) {
                const PresolveStatus s = perform_dual_fix_step(num, log, problem, col, modeOne, relaxed, offset);
                if (s == PresolveStatus::unbounded_or_infeasible) unbounded.store(true);
                return s == PresolveStatus::reduced;
            },
            &unbounded);
        if (unbounded.load()) return PresolveStatus::unbounded_or_infeasible;
        return changed ? PresolveStatus::reduced : PresolveStatus::unchanged;
    }

    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    PresolveStatus result = PresolveStatus::unchanged;
    for (int col = 0; col < ncols && reductions.size() < cap; ++col) {
        const PresolveStatus s = perform_dual_fix_step(num, reductions, problem, col, modeOne, relaxed, offset);
        if (s == PresolveStatus::unbounded_or_infeasible) return s;
        if (s == PresolveStatus::reduced) result = PresolveStatus::reduced;
    }
    return result;
}

}  // namespace plps
