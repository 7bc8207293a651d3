/*
 * Decides column by column whether a continuous variable may be treated as integral, by dividing
 * each row by the column's coefficient and checking that what remains is integral. A single
 * suitable equation settles it; failing that, a weaker argument that needs all rows and both
 * bounds is tried if the parameters permit it. The columns are tested independently, possibly in
 * parallel, each writing to the log it is handed.
 */
#include "solvers/plps/presolve/implied_integer.h"

#include <cmath>

#include "solvers/plps/presolve/parallel_log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

ImplIntDetection::ImplIntDetection() {
    setName("implint");
    setTiming(ComplexityClass::exhaustive);
    setColumnRequirement(ColumnRequirement::both);
}

namespace {

// Rounds to the nearest integer and compares with an absolute tolerance, whatever the size of x.
bool is_integral(double x, double epsilon) { return std::abs(x - std::floor(x + 0.5)) <= epsilon; }

// Every entry of `row` other than `col`'s is integral and an integral
// multiple of 1/q.
bool others_integral(const Problem& problem, int row, int col, double q, double epsilon) {
    const SparseVectorView line = problem.matrix.getRowCoefficients(row);
    for (int k = 0; k < line.length; ++k) {
        if (line.indices[k] == col) continue;
        // Columns already marked as implied integral count as integral too, so one detection can
        // enable others in a later run.
        if (!problem.domains.flags[at(line.indices[k])].test(ColFlag::kIntegerCol, ColFlag::kImpliedIntegerCol))
            return false;
        if (!is_integral(line.values[k] * q, epsilon)) return false;
    }
    return true;
}

}  // namespace

PresolveStatus ImplIntDetection::perform_implied_integer_task(const Num& num, Reductions& reductions,
                                                              const Problem& problem, int col) {
    const ColFlags cflags = problem.domains.flags[at(col)];
    if (cflags.test(ColFlag::kIntegerCol, ColFlag::kFixedCol, ColFlag::kSubstitutedCol, ColFlag::kImpliedIntegerCol))
        return PresolveStatus::unchanged;
    const ConstraintMatrix& matrix = problem.matrix;
    const SparseVectorView column = matrix.getColumnCoefficients(col);
    const double eps = num.epsilon;

    // An equation with integral data forces the column to an integer.
    bool inEquation = false;
    for (int k = 0; k < column.length; ++k) {
        const int row = column.indices[k];
        const RowFlags rflags = matrix.rowFlagList[at(row)];
        if (!rflags.test(RowFlag::kEquality) || rflags.test(RowFlag::kRedundantRow)) continue;
        inEquation = true;
        // For 2x + 4y - 6z = 8 with y and z integral, q = 0.5 gives rhs 4 and coefficients 2 and
        // -3, so x = 4 - 2y + 3z is an integer. With rhs 7 the scaled side is 3.5 and the row
        // proves nothing.
        const double q = 1.0 / column.values[k];
        if (is_integral(matrix.rightSides[at(row)] * q, eps) && others_integral(problem, row, col, q, eps)) {
            reductions.impliedInteger(col);
            return PresolveStatus::reduced;
        }
    }
    // A column in an equation that failed above would fail the same checks in the loop over all
    // rows, so leaving here loses nothing.
    if (inEquation || plps_param::get_int(plps_param::dual_reduct_mode) != 2) return PresolveStatus::unchanged;

    // Integral bounds and integral data in every row: some optimum has the
    // column at an integer.
    if (!cflags.test(ColFlag::kLowerInfinite) && !is_integral(problem.domains.lower_bounds[at(col)], eps))
        return PresolveStatus::unchanged;
    if (!cflags.test(ColFlag::kUpperInfinite) && !is_integral(problem.domains.upper_bounds[at(col)], eps))
        return PresolveStatus::unchanged;
    // Once the other columns are fixed at integers, each scaled row limits this one at an integer:
    // 2x + 4y <= 6 with y = 1 gives x <= 1. The feasible interval then has integral ends, and a
    // linear objective needs no point between them. Infinite sides set no limit and are not
    // checked.
    for (int k = 0; k < column.length; ++k) {
        const int row = column.indices[k];
        const RowFlags rflags = matrix.rowFlagList[at(row)];
        if (rflags.test(RowFlag::kRedundantRow)) continue;
        const double q = 1.0 / column.values[k];
        if (!rflags.test(RowFlag::kRhsInfinite) && !is_integral(matrix.rightSides[at(row)] * q, eps))
            return PresolveStatus::unchanged;
        if (!rflags.test(RowFlag::kLhsInfinite) && !is_integral(matrix.leftSides[at(row)] * q, eps))
            return PresolveStatus::unchanged;
        if (!others_integral(problem, row, col, q, eps)) return PresolveStatus::unchanged;
    }
    reductions.impliedInteger(col);
    return PresolveStatus::reduced;
}

PresolveStatus ImplIntDetection::execute(const Problem& problem, const ProblemUpdate& /*update*/, const Num& num,
                                         Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    // A thread limit of 1 selects the sequential run even if the parallel switch is on.
    const bool parallel =
        plps_param::get_bool(plps_param::implied_integer_parall) && plps_param::get_int(plps_param::max_threads) != 1;
    return run_indexed(problem.getNCols(), reductions, parallel,
                       [&](int col, Reductions& log) { return perform_implied_integer_task(num, log, problem, col); });
}

}  // namespace plps
