/*
 * Walks the columns that have a single matrix entry and removes or fixes them through their one
 * row. Equations go straight to eliminate_equation_singleton. For an inequality the loop first
 * derives from the finite sides which way the column is free to move, fixes it when its cost
 * agrees, and otherwise uses the sign of cost over coefficient to show the row tight before
 * calling eliminate_at_side. The problem is only read here; the changes are recorded in reductions
 * as transactions.
 */
#include "solvers/plps/presolve/singleton_cols.h"

#include <cmath>
#include <optional>

#include "solvers/plps/presolve/singleton_elimination.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

SingletonCols::SingletonCols() {
    setName("colsingleton");
    setTiming(ComplexityClass::fast);
    setArgumentType(ArgumentType::kSingletonCol);
}

PresolveStatus SingletonCols::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                      Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const bool removeSlacks = plps_param::get_bool(plps_param::remove_slack_vars);
    const int dualMode = plps_param::get_int(plps_param::dual_reduct_mode);
    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    const bool scaled = !update.postsolve().is_dual();
    const double eps = num.epsilon;
    const ConstraintMatrix& matrix = problem.matrix;
    const std::vector<int>& singletons = update.singleton_columns();
    PresolveStatus result = PresolveStatus::unchanged;
    for (std::size_t k = at(update.first_new_singleton_column()); k < singletons.size(); ++k) {
        // The cap is tested between columns, so a transaction once begun is recorded whole.
        if (reductions.size() >= cap) break;
        const int col = singletons[k];
        const SparseVectorView column = matrix.getColumnCoefficients(col);
        // The substitution holds for exactly one entry, and an empty column has no indices[0] to
        // read.
        if (column.length != 1) continue;
        const Singleton x{problem, num, col, column.indices[0], column.values[0]};
        const double c = problem.objective[at(col)];
        const RowFlags rowFlags = matrix.rowFlagList[at(x.row)];
        const double lhs = matrix.leftSides[at(x.row)];
        const double rhs = matrix.rightSides[at(x.row)];

        if (rowFlags.test(RowFlag::kEquality)) {
            if (eliminate_equation_singleton(x, c, eps, slack_removal_allowed(x, c, eps, removeSlacks), scaled,
                                             reductions))
                result = PresolveStatus::reduced;
            continue;
        }

        // Mode 1 leaves zero-cost columns alone, because fixing one can cut off other solutions of
        // equal objective.
        if (dualMode == 0 || (dualMode == 1 && std::fabs(c) <= eps)) continue;
        const bool lhsFinite = !rowFlags.test(RowFlag::kLhsInfinite);
        const bool rhsFinite = !rowFlags.test(RowFlag::kRhsInfinite);
        // Raising x changes the row by a per unit, so the rhs stops it for a > 0 and the lhs for a
        // < 0: -x >= -4 stops x at 4.
        const bool upLock = x.a < 0 ? lhsFinite : rhsFinite;
        const bool downLock = x.a < 0 ? rhsFinite : lhsFinite;
        // Past this test at most one side of the row is finite.
        if (upLock && downLock) continue;
        // Dual fixing: nothing keeps the column from the bound its cost
        // prefers.
        const bool fixLower = !downLock && c >= -eps;
        const bool fixUpper = !fixLower && !upLock && c <= eps;
        if (fixLower || fixUpper) {
            const bool infinite =
                fixLower ? x.flags().test(ColFlag::kLowerInfinite) : x.flags().test(ColFlag::kUpperInfinite);
            // With a cost, the objective improves without limit towards the infinite bound;
            // without one, there is no value to fix at.
            if (infinite) {
                if (std::fabs(c) > eps) return PresolveStatus::unbounded_or_infeasible;
                continue;
            }
            reductions.startTransaction();
            reductions.lockCol(col);
            reductions.fixCol(col, fixLower ? x.lower() : x.upper());
            reductions.closeTransaction();
            result = PresolveStatus::reduced;
            continue;
        }
        // An integral column need not reach the side exactly: 2x >= 3 stops at x = 2 with activity
        // 4, so the row is not tight.
        if (x.flags().test(ColFlag::kIntegerCol)) continue;
        // The row's dual value that gives the column zero reduced cost; positive points to the
        // lhs, negative to the rhs.
        const double y = c / x.a;
        const bool lbImplied = x.lower_implied();
        const bool ubImplied = x.upper_implied();
        // If neither bound is implied, the column's own bound may stop it before the row does.
        if (!lbImplied && !ubImplied) continue;
        bool done = false;
        if (lbImplied && ubImplied) {
            if (y > eps)
                done = eliminate_singleton(x, true, true, lhs, true, scaled, reductions);
            else if (y < -eps)
                done = eliminate_singleton(x, true, true, rhs, true, scaled, reductions);
        } else {
            // One bound implied: the objective must push the column against
            // the finite side, which the row then meets as an equation.
            const bool atLhs = lbImplied ? (x.a > eps && y > eps) : (x.a <= eps && y > eps);
            // For -x + z <= 4 with c = 3, y is -3: lowering x is profitable until the rhs stops it
            // at x = z - 4.
            const bool atRhs = lbImplied ? (x.a <= eps && y < -eps) : (x.a > eps && y < -eps);
            if (!atLhs && !atRhs) continue;
            done = eliminate_at_side(x, lbImplied, atLhs, atLhs ? lhs : rhs,
                                     slack_removal_allowed(x, c, eps, removeSlacks), scaled, reductions);
        }
        if (done) result = PresolveStatus::reduced;
    }
    return result;
}

}  // namespace plps
