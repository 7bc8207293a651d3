/*
 * Judges a solution against a problem with one feasibility tolerance. The entry point checks the
 * vector lengths, then column bounds and row activities, and for a solution of dual type goes on
 * to reduced costs, complementary slackness, the basis and the objective gap. The row check also
 * writes the row activities into the solution's slack vector, which the basis check reads
 * afterwards, so it has to run first. Columns flagged inactive and rows flagged redundant are
 * passed over by the feasibility and basis checks. A missing side or bound is recognised by its
 * flag, not by its stored number.
 */
#include "solvers/plps/presolve/postsolve_validation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/services/log.h"
#include "math/row_rule.h"
#include "solvers/plps/presolve/compensated_sum.h"

namespace plps {

namespace {

bool inactive(const Problem& problem, int col) { return problem.domains.flags[at(col)].test(ColFlag::kInactive); }
bool redundant(const Problem& problem, int row) {
    return problem.matrix.rowFlagList[at(row)].test(RowFlag::kRedundantRow);
}
// The flag decides whether the side exists, so a comparison with leftSides has to be paired with
// this test; the number stored for an infinite side is not meant to be compared.
bool lhs_finite(const Problem& problem, int row) {
    return !problem.matrix.rowFlagList[at(row)].test(RowFlag::kLhsInfinite);
}
bool rhs_finite(const Problem& problem, int row) {
    return !problem.matrix.rowFlagList[at(row)].test(RowFlag::kRhsInfinite);
}
bool lb_finite(const Problem& problem, int col) {
    return !problem.domains.flags[at(col)].test(ColFlag::kLowerInfinite);
}
bool ub_finite(const Problem& problem, int col) {
    return !problem.domains.flags[at(col)].test(ColFlag::kUpperInfinite);
}

// The name list may be shorter than the row count, for example when the model has no names; the
// log then shows an empty name instead of reading past the end.
std::string row_name(const Problem& problem, int row) {
    return static_cast<std::size_t>(row) < problem.row_names.size() ? problem.row_names[at(row)] : std::string();
}

}  // namespace

// Signed distance, positive when a is above b. In relative mode it is divided by the larger
// magnitude, but by no less than 1, so small numbers are still compared absolutely: diff(1010,
// 1000) is 10/1010, about 0.0099, while diff(0.5, 0.2) stays 0.3.
double PrimalDualSolValidation::diff(double a, double b) const {
    if (tolerances.use_abs_feasibility) return a - b;
    return (a - b) / std::max({1.0, std::abs(a), std::abs(b)});
}

// The primal checks gate the dual ones: duals are not judged at a point that is itself infeasible.
// The dual checks then all run before the method returns, so that one call logs each kind of
// failure. The duality gap is only logged and leaves the return value as it is.
int PrimalDualSolValidation::verifySolutionAndUpdateSlack(Solution& solution, const Problem& problem) const {
    const auto n = static_cast<std::size_t>(problem.getNCols());
    const auto m = static_cast<std::size_t>(problem.getNRows());
    const bool dual = solution.type == PostsolveType::dual;
    // The checks below index these vectors by the problem's column and row numbers without testing
    // the range, so a wrong length has to end the validation here.
    if (solution.primal_values.size() != n ||
        (dual && (solution.reduced_costs.size() != n || solution.row_duals.size() != m))) {
        ZB_LOG_TO(plps, warning, "Solution vector length check FAILED.");
        return 1;
    }
    // Both results are stored before they are combined; joining the two calls with || would skip
    // the row check, and with it the slack update, once a bound is violated.
    const bool bounds_violated = checkPrimalBounds(solution.primal_values, problem);
    const bool rows_violated = checkPrimalConstraintAndUpdateSlack(solution, problem);
    if (bounds_violated || rows_violated) {
        ZB_LOG_TO(plps, warning, "Primal feasibility check FAILED.");
        return 1;
    }
    if (dual) {
        bool failed = false;
        if (checkDualFeasibility(solution.primal_values, solution.row_duals, solution.reduced_costs, problem)) {
            ZB_LOG_TO(plps, warning, "Dual feasibility check FAILED.");
            failed = true;
        }
        if (checkComplementarySlackness(solution.primal_values, solution.row_duals, solution.reduced_costs, problem)) {
            ZB_LOG_TO(plps, warning, "Complementary slack check FAILED.");
            failed = true;
        }
        if (checkBasis(solution, problem)) {
            ZB_LOG_TO(plps, warning, "Basis check FAILED.");
            failed = true;
        }
        const double gap =
            getDualityGap(solution.primal_values, solution.row_duals, solution.reduced_costs, problem).first;
        if (std::abs(gap) > tolerances.feastol) ZB_LOG_TO(plps, warning, "Objective function failed.");
        if (failed) return 1;
    }
    ZB_LOG_TO(plps, info, "Solution validation   = passed successfully. Variables (columns) = %zd",
              solution.primal_values.size());
    return 0;
}

// Goes through the columns to the end and logs each violated bound, unlike the row check, which
// stops at its first. With a tolerance of 1e-6 and a lower bound of 0, a value of -5e-7 passes and
// -2e-6 fails.
bool PrimalDualSolValidation::checkPrimalBounds(const std::vector<double>& primal, const Problem& problem) const {
    const double tol = tolerances.feastol;
    bool failed = false;
    for (int j = 0; j < problem.getNCols(); ++j) {
        if (inactive(problem, j)) continue;
        const double lb = problem.domains.lower_bounds[at(j)];
        const double ub = problem.domains.upper_bounds[at(j)];
        if (lb_finite(problem, j) && diff(primal[at(j)], lb) < -tol) {
            ZB_LOG_TO(plps, info, "Column <%d> violates lower column bound: { %f >= %f }", j, primal[at(j)], lb);
            failed = true;
        }
        if (ub_finite(problem, j) && diff(primal[at(j)], ub) > tol) {
            ZB_LOG_TO(plps, info, "Column <%d> violates upper column bound: { %f <= %f }", j, primal[at(j)], ub);
            failed = true;
        }
    }
    return failed;
}

// What is stored as slack is the row's activity, not its distance to a side; checkBasis compares
// it with the sides directly. The method returns at the first broken row, so after a failure the
// later entries are still 0.
bool PrimalDualSolValidation::checkPrimalConstraintAndUpdateSlack(Solution& solution, const Problem& problem) const {
    const double tol = tolerances.feastol;
    const bool dual = solution.type == PostsolveType::dual;
    // Starts from zeros because redundant rows are skipped below and would otherwise keep stale or
    // missing entries.
    if (dual) solution.slack.assign(static_cast<std::size_t>(problem.getNRows()), 0.0);
    const ConstraintMatrix& matrix = problem.matrix;
    for (int i = 0; i < problem.getNRows(); ++i) {
        if (redundant(problem, i)) continue;
        // The row rule (math/row_rule.h): the integer columns at their
        // integers and the fixed ones move their terms to the side, the rest
        // is judged in its own scale.
        const SparseVectorView row = matrix.getRowCoefficients(i);
        const double inf = std::numeric_limits<double>::infinity();
        zb::math::row_sum sum;
        for (int k = 0; k < row.length; ++k) {
            const int j = row.indices[k];
            if (inactive(problem, j)) continue;
            const bool integral = problem.domains.flags[at(j)].test(ColFlag::kIntegerCol);
            sum.add(row.values[k], zb::math::settle(solution.primal_values[at(j)], integral,
                                                    lb_finite(problem, j) ? problem.domains.lower_bounds[at(j)] : -inf,
                                                    ub_finite(problem, j) ? problem.domains.upper_bounds[at(j)] : inf));
        }
        const double activity = sum.activity();
        const double lhs = matrix.leftSides[at(i)];
        const double rhs = matrix.rightSides[at(i)];
        const zb::math::row_judgement judged =
            zb::math::judge_row(sum, lhs_finite(problem, i) ? lhs : -inf, rhs_finite(problem, i) ? rhs : inf, tol);
        // A broken row whose excess is not positive is reported against its left side; a positive
        // excess falls through to the right side message below.
        if (judged.broken && !(judged.excess > 0)) {
            ZB_LOG_TO(plps, warning, "Row <%d>(%s) violates row left bounds: %f < {%f}", i, row_name(problem, i), lhs,
                      activity);
            return true;
        }
        if (judged.broken) {
            ZB_LOG_TO(plps, warning, "Row <%d>(%s) violates row right bounds: {%f} < %f", i, row_name(problem, i),
                      activity, rhs);
            return true;
        }
        // Noise around zero is stored as an exact 0: with a tolerance of 1e-6, an activity of 3e-7
        // becomes 0.0.
        if (dual) solution.slack[at(i)] = std::abs(activity) <= tol ? 0.0 : activity;
    }
    return false;
}

// For each active column, the row duals weighted by the column's entries plus the reduced cost
// must give the objective coefficient. Entries 2 and 1 with duals 3 and -1 and a reduced cost of 4
// give 6 - 1 + 4 = 9, so the coefficient has to be 9. The sum is compensated because cancelling
// terms could otherwise look like a violation.
bool PrimalDualSolValidation::checkDualFeasibility(const std::vector<double>& /*primal*/,
                                                   const std::vector<double>& rowDuals,
                                                   const std::vector<double>& reducedCosts,
                                                   const Problem& problem) const {
    for (int j = 0; j < problem.getNCols(); ++j) {
        if (inactive(problem, j)) continue;
        const SparseVectorView column = problem.matrix.getColumnCoefficients(j);
        CompensatedSum sum;
        for (int k = 0; k < column.length; ++k) sum.add(column.values[k] * rowDuals[at(column.indices[k])]);
        sum.add(reducedCosts[at(j)]);
        const double v = sum.value();
        if (std::abs(diff(v, problem.objective[at(j)])) > tolerances.feastol) {
            ZB_LOG_TO(plps, info, "Dual row <%d> violates dual row bounds: { %f < %f }", j, v,
                      problem.objective[at(j)]);
            return true;
        }
    }
    return false;
}

// A nonzero dual is allowed only where its row or column sits at a side or bound. For a row with
// sides 0 and 10 and activity 4, both distances exceed the tolerance, so its dual must be zero
// within the tolerance. An infinite side counts as out of reach.
bool PrimalDualSolValidation::checkComplementarySlackness(const std::vector<double>& primal,
                                                          const std::vector<double>& rowDuals,
                                                          const std::vector<double>& reducedCosts,
                                                          const Problem& problem) const {
    const double tol = tolerances.feastol;
    const ConstraintMatrix& matrix = problem.matrix;
    for (int i = 0; i < problem.getNRows(); ++i) {
        if (redundant(problem, i)) continue;
        const bool lf = lhs_finite(problem, i);
        const bool rf = rhs_finite(problem, i);
        if (!lf && !rf) continue;
        const SparseVectorView row = matrix.getRowCoefficients(i);
        double activity = 0.0;
        for (int k = 0; k < row.length; ++k)
            if (!problem.domains.flags[at(row.indices[k])].test(ColFlag::kFixedCol))
                activity += row.values[k] * primal[at(row.indices[k])];
        const bool inside = (!lf || diff(activity, matrix.leftSides[at(i)]) > tol) &&
                            (!rf || diff(activity, matrix.rightSides[at(i)]) < -tol);
        if (inside && std::abs(rowDuals[at(i)]) > tol) return true;
    }
    for (int j = 0; j < problem.getNCols(); ++j) {
        if (inactive(problem, j)) continue;
        const bool lf = lb_finite(problem, j);
        const bool uf = ub_finite(problem, j);
        const double lb = problem.domains.lower_bounds[at(j)];
        const double ub = problem.domains.upper_bounds[at(j)];
        // With equal bounds the value is at both of them at once, so a reduced cost of either sign
        // is acceptable.
        if (lf && uf && std::abs(diff(ub, lb)) <= tol) continue;
        if (!lf && !uf) continue;
        const bool inside = (!lf || diff(primal[at(j)], lb) > tol) && (!uf || diff(primal[at(j)], ub) < -tol);
        if (inside && std::abs(reducedCosts[at(j)]) > tol) return true;
    }
    return false;
}

// Without a basis there is nothing to violate. Otherwise each active column and row must have a
// status that agrees with its value and dual, and the basic ones must match the active rows in
// number.
bool PrimalDualSolValidation::checkBasis(const Solution& solution, const Problem& problem) const {
    if (!solution.has_basis) return false;
    const double tol = tolerances.feastol;
    int basic = 0;
    // Serves columns and rows alike: for a row the value is its activity and the bounds are its
    // sides. It also counts the basic entries as it goes, so it must be called exactly once per
    // column and row.
    auto fits = [&](VarBasisStatus status, double value, double dual, bool lf, double lower, bool uf, double upper) {
        switch (status) {
            case VarBasisStatus::at_upper_bound: return uf && std::abs(diff(value, upper)) <= tol;
            case VarBasisStatus::at_lower_bound: return lf && std::abs(diff(value, lower)) <= tol;
            case VarBasisStatus::at_both_bounds:
                return lf && uf && std::abs(diff(lower, upper)) <= tol && std::abs(diff(value, upper)) <= tol;
            case VarBasisStatus::free_at_zero: return !lf && !uf && std::abs(value) <= tol;
            case VarBasisStatus::basic: ++basic; return std::abs(dual) <= tol;
            case VarBasisStatus::unset: return false;
        }
        return true;  // a value outside the statuses is not checked
    };
    for (int j = 0; j < problem.getNCols(); ++j) {
        if (inactive(problem, j)) continue;
        if (!fits(solution.col_basis[at(j)], solution.primal_values[at(j)], solution.reduced_costs[at(j)],
                  lb_finite(problem, j), problem.domains.lower_bounds[at(j)], ub_finite(problem, j),
                  problem.domains.upper_bounds[at(j)]))
            return true;
    }
    int rows = 0;
    for (int i = 0; i < problem.getNRows(); ++i) {
        if (redundant(problem, i)) continue;
        ++rows;
        const double slack = static_cast<std::size_t>(i) < solution.slack.size() ? solution.slack[at(i)] : 0.0;
        if (!fits(solution.row_basis[at(i)], slack, solution.row_duals[at(i)], lhs_finite(problem, i),
                  problem.matrix.leftSides[at(i)], rhs_finite(problem, i), problem.matrix.rightSides[at(i)]))
            return true;
    }
    // A basis has one basic variable per row. With 3 active rows and 5 active columns, exactly 3
    // of the 8 statuses must be basic.
    return basic != rows;
}

// The dual objective pairs a negative multiplier with the upper side or bound and any other with
// the lower one, as fits a minimization. Minimizing x under x >= 2 with x = 2, row dual 1 and
// reduced cost 0 gives 2 on both sides, so the gap is 0.
std::pair<double, double> PrimalDualSolValidation::getDualityGap(const std::vector<double>& primal,
                                                                 const std::vector<double>& rowDuals,
                                                                 const std::vector<double>& reducedCosts,
                                                                 const Problem& problem) const {
    CompensatedSum p;
    for (int j = 0; j < problem.getNCols(); ++j) p.add(problem.objective[at(j)] * primal[at(j)]);
    CompensatedSum d;
    for (int i = 0; i < problem.getNRows(); ++i)
        d.add(rowDuals[at(i)] *
              (rowDuals[at(i)] < 0 ? problem.matrix.rightSides[at(i)] : problem.matrix.leftSides[at(i)]));
    for (int j = 0; j < problem.getNCols(); ++j)
        d.add(reducedCosts[at(j)] *
              (reducedCosts[at(j)] < 0 ? problem.domains.upper_bounds[at(j)] : problem.domains.lower_bounds[at(j)]));
    return {p.value() - d.value(), p.value()};
}

}  // namespace plps
