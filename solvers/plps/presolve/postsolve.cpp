/*
 * Rebuilds a full-size solution from one of the reduced problem. The reduced values are first
 * scattered to their original indices; then the records are undone from last to first, so a step
 * works on what the later reductions' steps have left. A record is a slice of paired index and
 * value arrays, from its entry in `record_start` to the next one, and the index half may carry a
 * flag. BoundStorage travels along a dual walk with the column bounds valid at the current record.
 * A check against the original problem gives the return value.
 */
#include "solvers/plps/presolve/postsolve.h"

#include <algorithm>
#include <cmath>

#include "core/services/log.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/presolve/compensated_sum.h"
#include "solvers/plps/presolve/postsolve_validation.h"

namespace plps {

// A disabled store keeps its vectors empty, so the setters and column_status() need one built
// enabled. There a column starts without bounds on either side until a record sets them.
BoundStorage::BoundStorage(const Num& num, int nCols, int /*nRows*/, bool enabled) {
    if (!enabled) return;
    tolerances = num;
    const auto n = static_cast<std::size_t>(nCols);
    lower.assign(n, 0.0);
    upper.assign(n, 0.0);
    lower_infinite.assign(n, true);
    upper_infinite.assign(n, true);
}

// Compares with the absolute tolerance epsilon, unlike diff(). With bounds [0, 5], x = 5 gives
// at_upper_bound and x = 2 gives basic. A column without bounds is free_at_zero near 0 and basic
// elsewhere.
VarBasisStatus BoundStorage::column_status(int col, double x) const {
    const double eps = tolerances.epsilon;
    const bool at_upper = !upper_infinite[at(col)] && std::abs(x - upper[at(col)]) <= eps;
    const bool at_lower = !lower_infinite[at(col)] && std::abs(x - lower[at(col)]) <= eps;
    if (at_upper && at_lower) return VarBasisStatus::at_both_bounds;
    if (at_upper) return VarBasisStatus::at_upper_bound;
    if (at_lower) return VarBasisStatus::at_lower_bound;
    if (lower_infinite[at(col)] && upper_infinite[at(col)] && std::abs(x) <= eps) return VarBasisStatus::free_at_zero;
    return VarBasisStatus::basic;
}

void Postsolve::drop_dual_of_added_side(Solution& original, int row, bool lhs) {
    // Minimised, a left side held by its row has a dual >= 0, a right one
    // a dual <= 0.
    double& y = original.row_duals[at(row)];
    // A dual of the opposite sign belongs to the row's other side and is kept: for the left side 3
    // becomes 0 while -3 stays.
    if (lhs ? y > 0.0 : y < 0.0) y = 0.0;
}

// In the relative mode the divisor is the larger magnitude but at least 1, so small values are
// still compared absolutely. For a = 1010 and b = 1000 the result is 10 / 1010, about 0.0099.
// Negative means a lies below b.
double Postsolve::diff(double a, double b) const {
    if (tolerances.use_abs_feasibility) return a - b;
    return (a - b) / std::max({1.0, std::abs(a), std::abs(b)});
}

// Entries of removed columns and rows hold 0 or `unset` until a record sets them. With the column
// mapping {0, 3}, reduced column 1 lands in original column 3. The loops stop at the shortest
// array, so a short reduced vector leaves defaults.
void Postsolve::copy_from_reduced_to_original(const Solution& reduced, Solution& original,
                                              const PostsolveStorage& storage) const {
    // The type is raised to dual and never lowered here: an original already marked dual stays so
    // even when the reduced solution is not.
    if (reduced.type == PostsolveType::dual) original.type = PostsolveType::dual;
    const std::vector<int>& cols = storage.original_col_mapping;
    const std::vector<int>& rows = storage.original_row_mapping;
    original.primal_values.assign(static_cast<std::size_t>(storage.original_col_count), 0.0);
    for (std::size_t j = 0; j < reduced.primal_values.size() && j < cols.size(); ++j)
        original.primal_values[at(cols[j])] = reduced.primal_values[j];

    const bool keep_basis = plps_param::get_bool(plps_param::calculate_basis_for_dual);
    if (original.type != PostsolveType::dual) return;
    original.has_basis = storage.original_problem.integer_count == 0 && reduced.has_basis && keep_basis;
    original.row_duals.assign(static_cast<std::size_t>(storage.original_row_count), 0.0);
    for (std::size_t i = 0; i < reduced.row_duals.size() && i < rows.size(); ++i)
        original.row_duals[at(rows[i])] = reduced.row_duals[i];
    original.reduced_costs.assign(static_cast<std::size_t>(storage.original_col_count), 0.0);
    for (std::size_t j = 0; j < reduced.primal_values.size() && j < reduced.reduced_costs.size() && j < cols.size();
         ++j)
        original.reduced_costs[at(cols[j])] = reduced.reduced_costs[j];
    // Tests the reduced flag, not the one set above, so statuses are copied even when
    // `original.has_basis` is false; the steps of the walk then leave them alone.
    if (!reduced.has_basis) return;
    original.col_basis.assign(static_cast<std::size_t>(storage.original_col_count), VarBasisStatus::unset);
    for (std::size_t j = 0; j < reduced.primal_values.size() && j < reduced.col_basis.size() && j < cols.size(); ++j)
        original.col_basis[at(cols[j])] = reduced.col_basis[j];
    original.row_basis.assign(static_cast<std::size_t>(storage.original_row_count), VarBasisStatus::unset);
    for (std::size_t i = 0; i < reduced.row_duals.size() && i < reduced.row_basis.size() && i < rows.size(); ++i)
        original.row_basis[at(rows[i])] = reduced.row_basis[i];
}

int Postsolve::undo(const Solution& reduced, Solution& original, const PostsolveStorage& storage) const {
    // Must come first: it sizes the arrays the steps write into and settles `type`, from which
    // `dual` is read.
    copy_from_reduced_to_original(reduced, original, storage);
    const bool dual = original.type == PostsolveType::dual;
    BoundStorage bounds(tolerances, storage.original_col_count, storage.original_row_count, dual);

    const std::vector<ReductionType>& types = storage.record_types;
    const std::vector<int>& starts = storage.record_start;
    const std::vector<int>& indices = storage.pair_indices;
    const std::vector<double>& values = storage.pair_values;
    std::vector<double>& x = original.primal_values;

    for (int i = static_cast<int>(types.size()) - 1; i >= 0; --i) {
        const int first = starts[at(i)];
        // `record_start` needs one entry more than there are records, since the last record's end
        // is read here too.
        const int end = starts[at(i + 1)];
        switch (types[at(i)]) {
            case ReductionType::fixed_col: {
                const int c = indices[at(first)];
                const double v = values[at(first)];
                x[at(c)] = v;
                if (!dual) break;
                // The second pair holds the entry count m and the column's cost, followed by m
                // (row, coefficient) pairs. Cost 5 with a coefficient 2 in a row of dual 1 gives
                // the reduced cost 5 - 2 = 3.
                const int m = indices[at(first + 1)];
                CompensatedSum cost(values[at(first + 1)]);
                for (int k = first + 2; k < first + 2 + m; ++k)
                    cost.add(-values[at(k)] * original.row_duals[at(indices[at(k)])]);
                original.reduced_costs[at(c)] = cost.value();
                if (original.has_basis) original.col_basis[at(c)] = VarBasisStatus::at_both_bounds;
                // Closes both bounds onto the value, so column_status() sees a fixed column until
                // an earlier record widens them.
                bounds.setLower(c, v, false);
                bounds.setUpper(c, v, false);
                break;
            }
            case ReductionType::substituted_col: {
                const int c = indices[at(first)];
                const double side = values[at(first)];
                // Solves the saved row for c; the row's entries must include c itself, whose
                // coefficient is the divisor. For 2 c + 3 z = 12 with z = 2, s = 6 - 12 = -6 and c
                // = 6 / 2 = 3.
                double a = 0.0;
                CompensatedSum s;
                for (int k = first + 1; k < end; ++k) {
                    if (indices[at(k)] == c)
                        a = values[at(k)];
                    else
                        s.add(values[at(k)] * x[at(indices[at(k)])]);
                }
                s.add(-side);
                const double r = s.value();
                x[at(c)] = std::abs(r) <= tolerances.epsilon ? 0.0 : -r / a;
                break;
            }
            case ReductionType::parallel_cols:
                apply_parallel_col_to_original_solution(original, indices, values, first, bounds);
                break;
            case ReductionType::substituted_col_with_row:
                apply_substituted_column_to_original_solution(original, types, starts, indices, values, i, bounds);
                break;
            case ReductionType::var_bound_change:
                if (dual)
                    apply_var_bound_change_forced_by_column_in_original_solution(original, types, starts, indices,
                                                                                 values, i, first, bounds);
                break;
            case ReductionType::fixed_inf_col: {
                const int m = apply_fix_infinity_variable_in_original_solution(original, indices, values, first,
                                                                               storage.original_problem, bounds);
                // The rows of the column were marked redundant just before;
                // the step has set their statuses already.
                if (dual) i -= m;
                break;
            }
            case ReductionType::redundant_row:
                if (original.has_basis) original.row_basis[at(indices[at(first)])] = VarBasisStatus::basic;
                break;
            case ReductionType::row_bound_change: {
                if (!dual) break;
                // Here the row number sits in the value half and the side flag in the index half,
                // so the look-back below reads a neighbouring side change's row from `values`.
                const int r = static_cast<int>(values[at(first)]);
                const bool lhs = indices[at(first)] == 1;
                // A side the presolve added to a one-sided row (an
                // inequality made an equation) takes no dual of its sign in
                // the row as it was: such a dual is dropped.
                if (indices[at(first + 2)] == 1) drop_dual_of_added_side(original, r, lhs);
                if (!original.has_basis) break;
                auto first_index = [&](int record) { return indices[at(starts[at(record)])]; };
                // A side change that follows a coefficient change of the same
                // row, itself following the row's substitution, leaves the
                // row's status alone (one record of the row may lie between).
                const bool follows_substitution =
                    (i >= 2 && types[at(i - 1)] == ReductionType::coefficient_change &&
                     types[at(i - 2)] == ReductionType::substituted_col_with_row && first_index(i - 1) == r &&
                     first_index(i - 2) == r) ||
                    (i >= 3 && types[at(i - 2)] == ReductionType::coefficient_change &&
                     types[at(i - 3)] == ReductionType::substituted_col_with_row && first_index(i - 2) == r &&
                     first_index(i - 3) == r && static_cast<int>(values[at(starts[at(i - 1)])]) == r);
                if (follows_substitution) break;
                VarBasisStatus& s = original.row_basis[at(r)];
                // Undoing the change loosens one side. A row held by that side becomes basic, and
                // one held by both keeps the other: with the left side loosened, at_both_bounds
                // becomes at_upper_bound.
                if (s == VarBasisStatus::at_upper_bound && !lhs)
                    s = VarBasisStatus::basic;
                else if (s == VarBasisStatus::at_lower_bound && lhs)
                    s = VarBasisStatus::basic;
                else if (s == VarBasisStatus::at_both_bounds)
                    s = lhs ? VarBasisStatus::at_upper_bound : VarBasisStatus::at_lower_bound;
                break;
            }
            case ReductionType::row_bound_change_forced_by_row:
                if (dual)
                    apply_row_bound_change_to_original_solution(original, types, starts, indices, values, i, first);
                break;
            case ReductionType::reduced_bounds_and_cost: {
                if (!dual) break;
                const std::vector<int>& cols = storage.original_col_mapping;
                // Two pairs per reduced column, lower then upper: j = 3 reads first + 6 and first
                // + 7. Bounds set earlier in the walk for these columns are overwritten.
                for (std::size_t j = 0; j < cols.size(); ++j) {
                    const int o = cols[j];
                    const int p = first + 2 * static_cast<int>(j);
                    bounds.setLower(o, values[at(p)], indices[at(p)] == 1);
                    bounds.setUpper(o, values[at(p + 1)], indices[at(p + 1)] == 1);
                }
                break;
            }
            // Reduced costs need no update, because the equation's new share makes up for the
            // multiple leaving the target row. With scale 2 and a target dual of 3 the equation's
            // dual grows by 6.
            case ReductionType::sparsified_row:
                // The target row's new form holds `scale` times the
                // equation: the equation takes that share of its dual.
                if (dual)
                    original.row_duals[at(indices[at(first)])] +=
                        values[at(first)] * original.row_duals[at(indices[at(first + 1)])];
                break;
            case ReductionType::column_dual_value:
                if (dual) original.reduced_costs[at(indices[at(first)])] = values[at(first)];
                break;
            case ReductionType::row_dual_value:
                if (dual) original.row_duals[at(indices[at(first)])] = values[at(first)];
                break;
            default:
                // Reasons, saved rows and coefficient changes are read by
                // their neighbours.
                break;
        }
    }

    // A failed check leads to a warning and the return value; the walk is not rolled back.
    const int failed =
        PrimalDualSolValidation(tolerances).verifySolutionAndUpdateSlack(original, storage.original_problem);
    if (failed == 1)
        ZB_LOG_TO(plps, warning, "Postsolving solution failed. Please use debug mode to obtain more information.");
    return failed;
}

}  // namespace plps
