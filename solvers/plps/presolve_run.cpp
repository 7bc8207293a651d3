/*
 * Logs the numerical ranges of a problem, runs the default presolvers on it once, and hands the
 * postsolve storage and the status to the caller. The ranges are gathered in the
 * NumericalStatistics constructor, which has to run before Presolve::apply because apply reduces
 * the same problem in place. Two helpers feed it: line_range summarises one sparse row or column,
 * while finite_range accumulates single values over the whole problem. Running out of memory
 * becomes a false return instead of an exception.
 */
#include "solvers/plps/presolve_run.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/services/log.h"
#include "solvers/plps/presolve/presolve.h"

namespace plps {

namespace {

// The smallest and largest absolute value of a line (both 0 when empty).
std::pair<double, double> line_range(const SparseVectorView& line) {
    // Without this test values[0] would be read from an empty line; callers see lo 0 and skip the
    // ratio hi / lo.
    if (line.length == 0) return {0.0, 0.0};
    double lo = std::abs(line.values[0]);
    double hi = lo;
    for (int k = 1; k < line.length; ++k) {
        const double a = std::abs(line.values[k]);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    return {lo, hi};
}

// Running range of finite values: the minimum skips zeros, the maximum not.
struct finite_range {
    double lo = 0.0;
    double hi = 0.0;
    bool any_lo = false;
    void add(double value) {
        const double a = std::abs(value);
        hi = std::max(hi, a);
        // Without any_lo the starting 0 could not be undercut and lo would stay 0. Adding 0, -3
        // and 2 gives lo 2 and hi 3.
        if (a != 0.0 && (!any_lo || a < lo)) {
            lo = a;
            any_lo = true;
        }
    }
};

}  // namespace

NumericalStatistics::NumericalStatistics(const Problem& problem) {
    const ConstraintMatrix& matrix = problem.matrix;
    for (int i = 0; i < problem.getNRows(); ++i) {
        const auto [lo, hi] = line_range(matrix.getRowCoefficients(i));
        matrix_max = std::max(matrix_max, hi);
        // The first row seeds the minimum, since the initial 0 would otherwise win each std::min.
        // An empty row brings lo 0 and so pulls matrix_min down to 0.
        matrix_min = i == 0 ? lo : std::min(matrix_min, lo);
        // Entries 2 and -8 in one row give a dynamism of 4; the largest ratio over the rows is
        // kept.
        if (lo != 0.0) row_dynamism = std::max(row_dynamism, hi / lo);
    }
    finite_range sides;
    for (int i = 0; i < problem.getNRows(); ++i) {
        const RowFlags flags = matrix.rowFlagList[at(i)];
        if (!flags.test(RowFlag::kLhsInfinite)) sides.add(matrix.leftSides[at(i)]);
        if (!flags.test(RowFlag::kRhsInfinite)) sides.add(matrix.rightSides[at(i)]);
    }
    sides_min = sides.lo;
    sides_max = sides.hi;
    finite_range bounds;
    for (int j = 0; j < problem.getNCols(); ++j) {
        const auto [lo, hi] = line_range(matrix.getColumnCoefficients(j));
        if (lo != 0.0) col_dynamism = std::max(col_dynamism, hi / lo);
        const ColFlags flags = problem.domains.flags[at(j)];
        if (!flags.test(ColFlag::kLowerInfinite)) bounds.add(problem.domains.lower_bounds[at(j)]);
        if (!flags.test(ColFlag::kUpperInfinite)) bounds.add(problem.domains.upper_bounds[at(j)]);
    }
    bounds_min = bounds.lo;
    bounds_max = bounds.hi;
    finite_range objective;
    for (double c : problem.objective)
        if (c != 0.0) objective.add(c);
    objective_min = objective.lo;
    objective_max = objective.hi;
}

void NumericalStatistics::printStatistics() const {
    ZB_LOG_TO(plps, info,
              " Num statistics : Matrix range = {%g, %g}; Objective range = {%g, %g}; Bounds range = {%g, %g}; RHS "
              "range = {%g, %g}; Dynamism variables = %g; Dynamism rows = %g",
              matrix_min, matrix_max, objective_min, objective_max, bounds_min, bounds_max, sides_min, sides_max,
              col_dynamism, row_dynamism);
}

bool presolve_and_solve(const std::shared_ptr<Problem>& problem, PresolveResult& result, int step,
                        bool dual_postsolve) {
    ZB_LOG_TO(plps, notice, "%s PLPS started - step %d %s", "<< ------------------------------[", step,
              "]------------------------------ >>");
    try {
        NumericalStatistics(*problem).printStatistics();
        Presolve presolve;
        presolve.addDefaultPresolvers();
        PresolveResult reduced = presolve.apply(*problem, dual_postsolve);
        result.postsolve = std::move(reduced.postsolve);
        result.status = reduced.status;
        ZB_LOG_TO(plps, info, "%s presolving %s after %.3f seconds (step %d)", "PLPS",
                  presolve_status_text(result.status), presolve.getPresolveTime(), step);
    } catch (const std::bad_alloc&) {
        ZB_LOG_TO(plps, error, "Memory out exception occurred! Please assign more memory");
        // Here the return value is what counts, not result.status: the exception can strike before
        // the status is assigned.
        return false;
    }
    return !ends_presolve(result.status);
}

}  // namespace plps
