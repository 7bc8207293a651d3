/*
 * Tests presolve against a known solution given in the input problem's column order. The first
 * check picks out the values of the surviving columns through original_col_mapping and holds them
 * against the reduced problem's bounds and rows. The second feeds the same restricted values to
 * Postsolve and compares the result with the solution, variable by variable. Both take their
 * tolerances from the PostsolveStorage, so it must belong to the same presolve run as the problem.
 * The outcome is only logged, not returned to the caller of validateProblem.
 */
#include "solvers/plps/presolve/validation.h"

#include <algorithm>
#include <cmath>

#include "core/services/log.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/presolve/postsolve.h"

namespace plps {

namespace {

// The sign is kept: positive means a exceeds b, so callers compare with tol for upper limits and
// -tol for lower ones. The floor of 1.0 prevents division by zero and leaves small values on an
// absolute scale: 1000.5 against 1000 gives about 0.0005, but 0.5 against 0 gives 0.5.
double scaled(const Num& num, double a, double b) {
    if (num.use_abs_feasibility) return a - b;
    return (a - b) / std::max({std::abs(a), std::abs(b), 1.0});
}

// The fallback is static because the function returns a reference, which must outlive the call.
const std::string& name_at(const std::vector<std::string>& names, int index) {
    static const std::string none;
    return index >= 0 && static_cast<std::size_t>(index) < names.size() ? names[at(index)] : none;
}

}  // namespace

bool Validation::parse_solution(const PostsolveStorage& /*postsolve*/, const std::string& /*file_name*/,
                                Solution& /*solution*/) {
    return false;
}

bool Validation::check_if_solution_is_contained_in_problem(const Problem& problem, const PostsolveStorage& postsolve,
                                                           Solution solution) {
    const Num& num = postsolve.tolerances;
    const double tol = num.feastol;
    const std::vector<int>& cols = postsolve.original_col_mapping;
    const std::vector<int>& rows = postsolve.original_row_mapping;
    // Takes a reduced column index and translates it, since solution is indexed by original
    // columns.
    auto value = [&](int c) { return solution.primal_values[at(cols[at(c)])]; };
    bool ok = true;
    for (int c = 0; c < problem.getNCols(); ++c) {
        const double v = value(c);
        const ColFlags flags = problem.domains.flags[at(c)];
        const std::string& name = name_at(problem.col_names, cols[at(c)]);
        // The infinity flag is tested first, so the stored bound is not used for an unbounded
        // side.
        if (!flags.test(ColFlag::kUpperInfinite) && scaled(num, v, problem.domains.upper_bounds[at(c)]) > tol) {
            ZB_LOG_TO(plps, info, "ub <%f> of var <%s> violates bounds for value <%f>",
                      problem.domains.upper_bounds[at(c)], name, v);
            ok = false;
        }
        if (!flags.test(ColFlag::kLowerInfinite) && scaled(num, v, problem.domains.lower_bounds[at(c)]) < -tol) {
            ZB_LOG_TO(plps, info, "lb <%f> of var <%s> violates bounds for value <%f>",
                      problem.domains.lower_bounds[at(c)], name, v);
            ok = false;
        }
    }
    const ConstraintMatrix& matrix = problem.matrix;
    for (int r = 0; r < problem.getNRows(); ++r) {
        const SparseVectorView row = matrix.getRowCoefficients(r);
        double a = 0.0;
        // The row's indices are reduced columns, hence the lookup through value.
        for (int k = 0; k < row.length; ++k) a += row.values[k] * value(row.indices[k]);
        const RowFlags flags = matrix.rowFlagList[at(r)];
        const std::string& name = name_at(problem.row_names, rows[at(r)]);
        const double rhs = matrix.rightSides[at(r)];
        const double lhs = matrix.leftSides[at(r)];
        // An equality is compared with its right side alone, in both directions; the continue
        // keeps it out of the one-sided tests below.
        if (flags.test(RowFlag::kEquality)) {
            if (std::abs(scaled(num, a, rhs)) > tol) {
                ZB_LOG_TO(plps, info, "equality in row <%s> is violated: %f != %f", name, a, rhs);
                ok = false;
            }
            continue;
        }
        if (!flags.test(RowFlag::kRhsInfinite) && scaled(num, a, rhs) > tol) {
            ZB_LOG_TO(plps, info, "LE inequality in row <%s> is violated: %f !<= %f", name, a, rhs);
            ok = false;
        }
        if (!flags.test(RowFlag::kLhsInfinite) && scaled(num, a, lhs) < -tol) {
            ZB_LOG_TO(plps, info, "GE inequality in row <%s> is violated: %f !>= %f", name, a, lhs);
            ok = false;
        }
    }
    // Strong dual reductions may discard some optimal solutions as long as one remains, so a
    // violation in this mode need not mean a faulty reduction. The result stays false all the
    // same.
    if (!ok && plps_param::get_int(plps_param::dual_reduct_mode) == 2)
        ZB_LOG_TO(plps, warning, "Strong dual reduction might have cut off the given optimal solution.");
    return ok;
}

bool Validation::can_reduced_solution_be_recalculated(const Problem& problem, const PostsolveStorage& postsolve,
                                                      const Solution& solution) {
    const Num& num = postsolve.tolerances;
    Solution reduced;
    reduced.type = PostsolveType::primal;
    // Appending in mapping order puts the value of reduced column c at position c.
    for (int col : postsolve.original_col_mapping) reduced.primal_values.push_back(solution.primal_values[at(col)]);
    Solution recalculated;
    Postsolve(num).undo(reduced, recalculated, postsolve);
    bool ok = true;
    for (int j = 0; j < postsolve.original_col_count; ++j) {
        const double given = solution.primal_values[at(j)];
        const double again = recalculated.primal_values[at(j)];
        // Compares values, not objectives, so a different solution of equal cost also counts as a
        // mismatch.
        if (std::abs(scaled(num, given, again)) > num.feastol) {
            ZB_LOG_TO(plps, info, "postsolve for variable <%s> not equal: %f != %f", name_at(problem.col_names, j),
                      given, again);
            ok = false;
        }
    }
    if (!ok && plps_param::get_int(plps_param::dual_reduct_mode) == 2)
        ZB_LOG_TO(plps, warning, "Strong dual reduction might have ambiguate postsolving the given optimal solution.");
    return ok;
}

void Validation::validateProblem(const Problem& problem, const PostsolveStorage& postsolve,
                                 const std::string& file_name, PresolveStatus status) {
    Solution solution;
    const bool parsed = parse_solution(postsolve, file_name, solution);
    // Relies on the order of the PresolveStatus enumerators: a status after reduced fails without
    // running the checks.
    bool ok = parsed && status <= PresolveStatus::reduced;
    if (ok)
        ok = check_if_solution_is_contained_in_problem(problem, postsolve, solution) &&
             can_reduced_solution_be_recalculated(problem, postsolve, solution);
    ZB_LOG_TO(plps, info, "validation: %s", ok ? "SUCCESS" : "FAILURE");
}

}  // namespace plps
