/*
 * Tightens one-sided rows by shrinking large coefficients of integral columns and moving the side
 * to match. execute() walks the rows whose activity changed and passes each to
 * perform_coefficient_tightening(), which records at most one transaction per row. The rows are
 * handled either in parallel, with a scratch list per thread, or one after another up to a limit
 * on recorded reductions. The problem itself is only read; all changes go into the reductions log.
 */
#include "solvers/plps/presolve/coefficient_strengthening.h"

#include <oneapi/tbb/enumerable_thread_specific.h>

#include <cmath>

#include "solvers/plps/presolve/parallel_log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

CoefficientStrengthening::CoefficientStrengthening() {
    setName("coeffstrengt");
    setTiming(ComplexityClass::fast);
    setColumnRequirement(ColumnRequirement::integral);
    setArgumentType(ArgumentType::kSaturation);
}

// A >= row is handled as its negation, so one set of formulas serves both directions. For
// binaries, 3x + 2y <= 4 has largest activity 5 and excess d = 1; both coefficients drop to 1, the
// side goes 4 - 2 - 1 = 1, and x + y <= 1 remains.
bool CoefficientStrengthening::perform_coefficient_tightening(
    const Num& num, const VariableDomains& domains, const std::vector<RowActivity>& activities, int row,
    const ConstraintMatrix& matrix, const std::vector<double>& lhs, const std::vector<double>& rhs,
    const std::vector<RowFlags>& rowFlags, const std::vector<ColFlags>& colFlags, Reductions& reductions,
    std::vector<std::pair<double, int>>& scratch) {
    const SparseVectorView entries = matrix.getRowCoefficients(row);
    const RowActivity& activity = activities[at(row)];
    const RowFlags flags = rowFlags[at(row)];
    // The row as activity <= side: a <= row as it is, a >= row negated.
    double side = 0.0;
    double excessBase = 0.0;
    double sign = 1.0;
    if (flags.test(RowFlag::kLhsInfinite)) {
        // An infinite contribution would leave no finite largest activity to compare with the
        // side.
        if (entries.length < 2 || activity.maxInfCount != 0) return false;
        side = rhs[at(row)];
        excessBase = activity.maxActivity;
    } else {
        // Rows with two finite sides are left alone: moving one side to match the new coefficients
        // would not preserve the other.
        if (!flags.test(RowFlag::kRhsInfinite) || entries.length < 2 || activity.minInfCount != 0) return false;
        side = -lhs[at(row)];
        excessBase = -activity.minActivity;
        sign = -1.0;
    }
    double d = excessBase - side;
    if (std::fabs(d) <= num.epsilon) {
        d = 0.0;
    } else {
        // Only a value just below an integer is snapped, as 0.9999999999 to 1. One just above
        // keeps its value, because ceil() then gives the next integer.
        const double g = std::ceil(d);
        if (std::fabs(num.scaled_difference(d, g)) <= num.feastol) d = g;
    }
    scratch.clear();
    for (int k = 0; k < entries.length; ++k) {
        const int col = entries.indices[k];
        const ColFlags f = colFlags[at(col)];
        if (!f.test(ColFlag::kIntegerCol, ColFlag::kImpliedIntegerCol) || f.test(ColFlag::kFixedCol)) continue;
        // The same d serves all columns of the row: cutting a coefficient lowers the largest
        // activity and the side by the same amount, so their difference stays d.
        if (num.scaled_difference(d, std::fabs(entries.values[k])) < -num.feastol)
            scratch.emplace_back(sign * entries.values[k], col);
    }
    // Leaving here keeps empty transactions out of the log.
    if (scratch.empty()) return false;
    double s = side;
    reductions.startTransaction();
    reductions.lockRow(row);
    for (const auto& [a, col] : scratch) {
        double coefficient = 0.0;
        if (a < 0) {
            coefficient = -d;
            // A negative coefficient reaches its largest contribution at the lower bound, so that
            // bound sets the shift. With a lower bound of 0 the side does not move.
            s -= (a + d) * domains.lower_bounds[at(col)];
        } else {
            coefficient = d;
            s += (d - a) * domains.upper_bounds[at(col)];
        }
        // The scratch list holds coefficients of the negated row for a >= row; the sign turns them
        // back.
        reductions.changeMatrixEntry(row, col, sign * coefficient);
    }
    if (sign > 0) {
        if (s != rhs[at(row)]) reductions.changeRowRHS(row, s);
    } else if (-s != lhs[at(row)]) {
        reductions.changeRowLHS(row, -s);
    }
    reductions.closeTransaction();
    return true;
}

PresolveStatus CoefficientStrengthening::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                                 Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const std::vector<int>& rows = update.changed_activity_rows();
    const ConstraintMatrix& matrix = problem.matrix;
    const auto tighten = [&](int row, Reductions& log, std::vector<std::pair<double, int>>& scratch) {
        return perform_coefficient_tightening(num, problem.domains, problem.activities, row, matrix, matrix.leftSides,
                                              matrix.rightSides, matrix.rowFlagList, problem.domains.flags, log,
                                              scratch);
    };
    if (plps_param::get_bool(plps_param::coef_strengthening_parall) &&
        plps_param::get_int(plps_param::max_threads) != 1) {
        // Each subrange keeps one scratch list for its rows.
        tbb::enumerable_thread_specific<std::vector<std::pair<double, int>>> scratches;
        const bool changed =
            for_each_index_logged(static_cast<int>(rows.size()), reductions,
                                  [&](int i, Reductions& log) { return tighten(rows[at(i)], log, scratches.local()); });
        return changed ? PresolveStatus::reduced : PresolveStatus::unchanged;
    }
    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    std::vector<std::pair<double, int>> scratch;
    PresolveStatus result = PresolveStatus::unchanged;
    for (const int row : rows) {
        // Tested between rows, so a row's transaction is never cut short, though the log may end
        // slightly above the limit. The remaining rows are not visited in this call.
        if (reductions.size() >= cap) break;
        if (tighten(row, reductions, scratch)) result = PresolveStatus::reduced;
    }
    return result;
}

}  // namespace plps
