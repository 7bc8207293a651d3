// The reconstruction steps of the larger postsolve records: merged parallel
// columns, columns eliminated through a saved row, column bound changes
// forced by a row, columns fixed at infinity and row sides taken over from a
// parallel row.

#include <algorithm>
#include <cmath>

#include "solvers/plps/presolve/compensated_sum.h"
#include "solvers/plps/presolve/postsolve.h"

namespace plps {

namespace {

// A row saved by a record 11 just before a column bound change (at position
// i - 1, or i - 2 when the record between is of another type), rebuilt with
// the activity at the current primal values.
struct SavedRow {
    Num tolerances;  // the defaults, whatever the postsolve's tolerances are
    int row = 0;
    std::vector<int> cols;
    std::vector<double> coefs;
    // Computed once from the x given to the constructor; later changes of x do not show.
    double activity = 0.0;
    bool lhs_infinite = true;
    double lhs = 0.0;
    bool rhs_infinite = true;
    double rhs = 0.0;
    int length = 0;

    // The record holds (row, entry count), (left infinite, left side), (right infinite, right
    // side), then one (column, coefficient) pair per entry. If neither i - 1 nor i - 2 is a
    // saved_row, record i - 1 would be misread as one, so has_reason_row() must hold before a
    // SavedRow is built.
    SavedRow(int i, const std::vector<ReductionType>& types, const std::vector<int>& starts,
             const std::vector<int>& indices, const std::vector<double>& values, const std::vector<double>& x) {
        int source = i - 1;
        if (i >= 2 && types[at(i - 1)] != ReductionType::saved_row && types[at(i - 2)] == ReductionType::saved_row)
            source = i - 2;
        const int p = starts[at(source)];
        row = indices[at(p)];
        length = static_cast<int>(values[at(p)]);
        lhs_infinite = indices[at(p + 1)] == 1;
        lhs = values[at(p + 1)];
        rhs_infinite = indices[at(p + 2)] == 1;
        rhs = values[at(p + 2)];
        CompensatedSum sum;
        for (int k = p + 3; k < p + 3 + length; ++k) {
            cols.push_back(indices[at(k)]);
            coefs.push_back(values[at(k)]);
            sum.add(values[at(k)] * x[at(indices[at(k)])]);
        }
        activity = sum.value();
    }

    // Sides [5, 10] with activity 5 give at_lower_bound, with activity 7 basic. The sides are
    // compared with feastol and the zero of a row without sides with epsilon, both absolutely.
    VarBasisStatus status() const {
        const bool at_left = !lhs_infinite && std::abs(activity - lhs) <= tolerances.feastol;
        const bool at_right = !rhs_infinite && std::abs(activity - rhs) <= tolerances.feastol;
        if (at_left && at_right) return VarBasisStatus::at_both_bounds;
        if (at_right) return VarBasisStatus::at_upper_bound;
        if (at_left) return VarBasisStatus::at_lower_bound;
        if (lhs_infinite && rhs_infinite && std::abs(activity) <= tolerances.epsilon)
            return VarBasisStatus::free_at_zero;
        return VarBasisStatus::basic;
    }
};

// Whether column `col` sits (at value x) at a bound that one of the two
// records before `position` tightened, on the side its reduced cost d asks
// for: the bound a doubleton equation moved over from its eliminated
// column, which that column's reduced cost is then due to.
bool holds_tightened_bound(const std::vector<ReductionType>& types, const std::vector<int>& starts,
                           const std::vector<int>& indices, const std::vector<double>& values, int position, int col,
                           double d, double x, double tol) {
    for (int k = position - 1; k >= 0 && k >= position - 2; --k) {
        if (types[at(k)] != ReductionType::var_bound_change) continue;
        const int p = starts[at(k)];
        const bool lower = indices[at(p)] == 1;
        // A positive reduced cost asks for a lower bound and a negative one for an upper bound, so
        // d = 2 matches a lower-bound record and d = -2 an upper-bound one.
        if (indices[at(p + 1)] == col && lower == (d > 0.0) && std::abs(x - values[at(p + 1)]) <= tol) return true;
    }
    return false;
}

// Accepts the same two places that the SavedRow constructor reads from; both must change together.
bool has_reason_row(int i, const std::vector<ReductionType>& types) {
    return (i >= 1 && types[at(i - 1)] == ReductionType::saved_row) ||
           (i >= 2 && types[at(i - 2)] == ReductionType::saved_row);
}

// Bits of the flag words in a parallel_cols record. They combine: 20 is an integral column with a
// finite lower bound and no upper one.
constexpr int c_lower_infinite = 1;
constexpr int c_upper_infinite = 4;
constexpr int c_integral = 16;

}  // namespace

// Splits the merged value y = x2 + s * x1, found in column c2, between the two columns. The five
// pairs hold (c1, lb1), (c1's flags, ub1), (c2, lb2), (c2's flags, ub2) and s. An integral c1 is
// moved in whole steps; otherwise x2 starts at a bound and x1 takes the rest.
void Postsolve::apply_parallel_col_to_original_solution(Solution& original, const std::vector<int>& indices,
                                                        const std::vector<double>& values, int first,
                                                        BoundStorage& bounds) const {
    const int c1 = indices[at(first)];
    const double lb1 = values[at(first)];
    const int f1 = indices[at(first + 1)];
    const double ub1 = values[at(first + 1)];
    const int c2 = indices[at(first + 2)];
    const double lb2 = values[at(first + 2)];
    const int f2 = indices[at(first + 3)];
    const double ub2 = values[at(first + 3)];
    const double s = values[at(first + 4)];
    const double tol = tolerances.feastol;
    const bool lb1_inf = (f1 & c_lower_infinite) != 0;
    const bool ub1_inf = (f1 & c_upper_infinite) != 0;
    const bool lb2_inf = (f2 & c_lower_infinite) != 0;
    const bool ub2_inf = (f2 & c_upper_infinite) != 0;
    std::vector<double>& x = original.primal_values;
    const double y = x[at(c2)];
    double x1 = 0.0;
    double x2 = 0.0;

    if ((f1 & c_integral) != 0) {
        x1 = std::max(lb1, std::min(ub1, 0.0));
        x2 = y - s * x1;
        const double u = std::abs(std::floor(s + 0.5));
        if (diff(x2, lb2) < -tol) {
            // For integral s, y and lb2 this picks the x1 that leaves x2 at the smallest value not
            // below lb2, whatever the sign of s. With s = 2, y = -3 and lb2 = 0: (-6 + 1 - 2) / 4
            // + 0.5 = -1.25, so x1 = -2 and x2 = -3 + 4 = 1.
            x1 = std::floor(((y - lb2) * 2 + 1 - u) / (2 * s) + 0.5);
            x2 = y - s * x1;
        } else if (diff(x2, ub2) > tol) {
            // The mirror case gives the largest x2 not above ub2. With s = 2, y = 5 and ub2 = 1:
            // (8 + 2 - 1) / 4 + 0.5 = 2.75, so x1 = 2 and x2 = 1.
            x1 = std::floor(((y - ub2) * 2 + u - 1) / (2 * s) + 0.5);
            x2 = y - s * x1;
        }
    } else {
        // Prefers the lower bound, then the upper one, then 0. With s = 2, y = 12, x2 starting at
        // 0 and x1 in [0, 5], x1 = 6 is too large, so x1 = 5 and x2 = 2.
        const double start = !lb2_inf ? lb2 : (ub2_inf ? 0.0 : ub2);
        x2 = start;
        x1 = (y - x2) / s;
        if (!lb1_inf && diff(x1, lb1) < -tol) {
            x1 = lb1;
            x2 = y - s * lb1;
        } else if (!ub1_inf && diff(x1, ub1) > tol) {
            x1 = ub1;
            x2 = y - s * ub1;
        }
        // Rounding x2 away from `start` draws x1 back from the bound it was clamped to. With s =
        // 2, y = 11.5 and ub1 = 5, x2 = 1.5 becomes 2 and x1 = 4.75; rounding to 1 would push x1
        // to 5.25.
        if ((f2 & c_integral) != 0 && std::abs(diff(x2, std::floor(x2 + 0.5))) > tol) {
            x2 = x2 > start ? std::ceil(x2) : std::floor(x2);
            x1 = (y - x2) / s;
        }
    }
    x[at(c1)] = x1;
    x[at(c2)] = x2;
    if (original.type != PostsolveType::dual) return;

    bounds.setLower(c1, lb1, lb1_inf);
    bounds.setUpper(c1, ub1, ub1_inf);
    bounds.setLower(c2, lb2, lb2_inf);
    bounds.setUpper(c2, ub2, ub2_inf);
    const double eps = tolerances.epsilon;
    const bool at_ub1 = !ub1_inf && std::abs(x1 - ub1) <= eps;
    const bool tight1 = at_ub1 || (!lb1_inf && std::abs(x1 - lb1) <= eps);
    const bool at_ub2 = !ub2_inf && std::abs(x2 - ub2) <= eps;
    const bool tight2 = at_ub2 || (!lb2_inf && std::abs(x2 - lb2) <= eps);
    std::vector<double>& d = original.reduced_costs;
    // Column c1 counts as s times column c2, and so does its reduced cost: with s = 2 and 3 for
    // c2, c1 gets 6. Where c2's value is about 0, it is derived from c1's instead.
    if (tight1 && tight2) {
        if (std::abs(d[at(c2)]) <= eps)
            d[at(c2)] = d[at(c1)] / s;
        else
            d[at(c1)] = d[at(c2)] * s;
    }
    if (!original.has_basis) return;
    auto status_of = [](bool tight, bool at_upper) {
        if (!tight) return VarBasisStatus::basic;
        return at_upper ? VarBasisStatus::at_upper_bound : VarBasisStatus::at_lower_bound;
    };
    original.col_basis[at(c1)] = status_of(tight1, at_ub1);
    // When both columns sit at bounds and the merged one was basic, c2 stays basic, so the pair
    // still supplies one basic column.
    if (!(tight1 && tight2 && original.col_basis[at(c2)] == VarBasisStatus::basic))
        original.col_basis[at(c2)] = status_of(tight2, at_ub2);
}

// Solves saved row r for the eliminated column c, then rebuilds the dual of r and the reduced cost
// of c. The record holds (r, n), the side, a pair not read here and n row entries; then a column
// block with (c, m), the cost, the upper bound, the lower bound and m (row, coefficient) entries.
// With n = 2 that block starts at first + 5.
void Postsolve::apply_substituted_column_to_original_solution(
    Solution& original, const std::vector<ReductionType>& types, const std::vector<int>& starts,
    const std::vector<int>& indices, const std::vector<double>& values, int position, BoundStorage& bounds) const {
    const int first = starts[at(position)];
    const int end = starts[at(position + 1)];
    const int r = indices[at(first)];
    const int n = static_cast<int>(values[at(first)]);
    const int col_block = first + n + 3;
    const int c = indices[at(col_block)];
    const double side = values[at(first + 1)];
    std::vector<double>& x = original.primal_values;
    double a = 0.0;
    CompensatedSum s;
    for (int k = first + 3; k < first + 3 + n; ++k) {
        if (indices[at(k)] == c)
            a = values[at(k)];
        else
            s.add(values[at(k)] * x[at(indices[at(k)])]);
    }
    s.add(-side);
    const double q = s.value();
    x[at(c)] = std::abs(q) <= tolerances.epsilon ? 0.0 : -q / a;
    if (original.type != PostsolveType::dual || end - col_block < 4) return;

    const int m = static_cast<int>(values[at(col_block)]);
    const double cost = values[at(col_block + 1)];
    const bool ub_inf = indices[at(col_block + 2)] == 1;
    const double ub = values[at(col_block + 2)];
    const bool lb_inf = indices[at(col_block + 3)] == 1;
    const double lb = values[at(col_block + 3)];
    const int entries = col_block + 4;
    bounds.setLower(c, lb, lb_inf);
    bounds.setUpper(c, ub, ub_inf);
    const double tol = tolerances.feastol;
    const bool at_lower = !lb_inf && std::abs(diff(x[at(c)], lb)) <= tol;
    const bool at_upper = !ub_inf && std::abs(diff(x[at(c)], ub)) <= tol;
    std::vector<double>& y = original.row_duals;
    std::vector<double>& d = original.reduced_costs;

    // The reduced problem holds the row (with the dual y[r] found for it)
    // or not (y[r] = 0), the column's cost moved onto the row's other
    // columns and the column taken out of its other rows. Row r's dual
    // grows by (cost - sum over the other rows k of a_k y_k - d_c) / a_r,
    // which keeps every other column's reduced cost d_j as the reduced
    // problem gave it but for (a_rj / a_r) d_c. The column's own reduced
    // cost d_c is 0 unless the column sits at a bound and takes over the
    // reduced cost of the other column of a doubleton equation, held by a
    // bound the equation moved over from this column.
    double a_r = 0.0;
    CompensatedSum rest(cost);
    for (int k = entries; k < entries + m; ++k) {
        if (indices[at(k)] == r)
            a_r = values[at(k)];
        else
            rest.add(-values[at(k)] * y[at(indices[at(k)])]);
    }
    // Row r has no entry in the column block, so there is nothing to divide by and the duals stay
    // as they are.
    if (a_r == 0.0) return;
    double d_c = 0.0;
    int other = -1;
    if (n == 2 && (at_lower || at_upper)) {
        const int k = indices[at(first + 3)] == c ? first + 4 : first + 3;
        other = indices[at(k)];
        // The reduced cost c must take so that the other column's drops to 0. With a_r = 1, a
        // coefficient 2 and a reduced cost 4 for the other column, moved = -2, and 4 + 2 * -2 = 0.
        // A negative value needs c at its upper bound, a positive one at its lower.
        const double moved = -d[at(other)] * a_r / values[at(k)];
        if (((at_lower && moved > 0.0) || (at_upper && moved < 0.0)) &&
            holds_tightened_bound(types, starts, indices, values, position, other, d[at(other)], x[at(other)], tol))
            d_c = moved;
    }
    rest.add(-d_c);
    // Saved because both updates need the old dual. With cost 10, another row of coefficient 3 and
    // dual 2, a_r = 2, y_reduced = 1 and d_c = 0: rest = 4, y[r] = 1 + 2 = 3 and d[c] = -2, which
    // equals 10 - 6 - 2 * 3.
    const double y_reduced = y[at(r)];
    y[at(r)] = y_reduced + rest.value() / a_r;
    d[at(c)] = d_c - a_r * y_reduced;
    if (d_c != 0.0) d[at(other)] = 0.0;
    if (!original.has_basis) return;
    // A column strictly between its bounds has to be basic, so the equation becomes nonbasic. The
    // next case makes the same exchange when row r was basic but now has a nonzero dual, which a
    // basic row cannot carry.
    if (!(at_lower || at_upper)) {
        original.col_basis[at(c)] = VarBasisStatus::basic;
        original.row_basis[at(r)] = VarBasisStatus::at_both_bounds;
    } else if (original.row_basis[at(r)] == VarBasisStatus::basic && std::abs(y[at(r)]) > tol) {
        original.col_basis[at(c)] = VarBasisStatus::basic;
        original.row_basis[at(r)] = VarBasisStatus::at_both_bounds;
    } else if (at_lower && at_upper) {
        original.col_basis[at(c)] = VarBasisStatus::at_both_bounds;
    } else {
        original.col_basis[at(c)] = at_lower ? VarBasisStatus::at_lower_bound : VarBasisStatus::at_upper_bound;
    }
}

// Puts the old bound back and moves a reduced cost that the tightened bound had justified into the
// dual of the saved row. The record holds the lower flag, (c, new bound) and (old infinite, old
// bound). The bound is restored first because the free_at_zero test below has to see it.
void Postsolve::apply_var_bound_change_forced_by_column_in_original_solution(
    Solution& original, const std::vector<ReductionType>& types, const std::vector<int>& starts,
    const std::vector<int>& indices, const std::vector<double>& values, int position, int first,
    BoundStorage& bounds) const {
    const bool lower_change = indices[at(first)] == 1;
    const int c = indices[at(first + 1)];
    const double new_bound = values[at(first + 1)];
    const bool old_infinite = indices[at(first + 2)] == 1;
    const double old_bound = values[at(first + 2)];
    if (lower_change)
        bounds.setLower(c, old_bound, old_infinite);
    else
        bounds.setUpper(c, old_bound, old_infinite);

    std::vector<double>& x = original.primal_values;
    std::vector<double>& d = original.reduced_costs;
    const double tol = tolerances.feastol;
    const double eps = tolerances.epsilon;
    const double dc = d[at(c)];
    const double ds = tolerances.use_abs_feasibility ? dc : dc / std::max(1.0, std::abs(dc));
    const bool wrong_sign = lower_change ? ds > tol : ds < -tol;
    // Without a reason row saved before the change there is nowhere to move
    // the dual to; the transfer is skipped.
    const bool moves = wrong_sign && std::abs(diff(new_bound, x[at(c)])) <= tol && has_reason_row(position, types);
    if (moves) {
        const SavedRow saved(position, types, starts, indices, values, x);
        double a = 0.0;
        for (std::size_t k = 0; k < saved.cols.size(); ++k)
            if (saved.cols[k] == c) {
                a = saved.coefs[k];
                break;
            }
        std::vector<double>& y = original.row_duals;
        // The other columns of the row give up dc / a times their coefficient, which keeps their
        // reduced costs consistent with the new dual. With dc = 6 and a = 2 the dual grows by 3,
        // and a column with coefficient 4 loses 12.
        y[at(saved.row)] += dc / a;
        int changes = 0;
        if (original.has_basis && original.row_basis[at(saved.row)] == VarBasisStatus::basic &&
            std::abs(y[at(saved.row)]) > eps) {
            original.row_basis[at(saved.row)] = saved.status();
            changes = 1;
        }
        for (std::size_t k = 0; k < saved.cols.size(); ++k) {
            const int v = saved.cols[k];
            if (v == c) continue;
            d[at(v)] -= dc / a * saved.coefs[k];
            if (original.has_basis && original.col_basis[at(v)] == VarBasisStatus::basic && std::abs(d[at(v)]) > eps) {
                original.col_basis[at(v)] = bounds.column_status(v, x[at(v)]);
                ++changes;
            }
        }
        // Whatever left the basis above, the row or a column with a nonzero reduced cost, c enters
        // it in exchange.
        if (original.has_basis && changes > 0) original.col_basis[at(c)] = VarBasisStatus::basic;
        d[at(c)] = 0.0;
    }
    if (!original.has_basis) return;
    VarBasisStatus& s = original.col_basis[at(c)];
    const bool free_at_zero = bounds.lower_infinite[at(c)] && bounds.upper_infinite[at(c)] && std::abs(x[at(c)]) <= eps;
    // A column at the loosened bound becomes basic, and the saved row's status is derived afresh;
    // if it has no bounds left and sits at 0, it is free_at_zero instead. A column at both bounds
    // keeps the side that did not change.
    switch (s) {
        case VarBasisStatus::at_upper_bound:
            if (free_at_zero) {
                s = VarBasisStatus::free_at_zero;
            } else if (!lower_change) {
                remove_row_from_basis(original, types, starts, indices, values, position, bounds);
                s = VarBasisStatus::basic;
            }
            break;
        case VarBasisStatus::at_lower_bound:
            if (free_at_zero) {
                s = VarBasisStatus::free_at_zero;
            } else if (lower_change) {
                remove_row_from_basis(original, types, starts, indices, values, position, bounds);
                s = VarBasisStatus::basic;
            }
            break;
        case VarBasisStatus::at_both_bounds:
            s = lower_change ? VarBasisStatus::at_upper_bound : VarBasisStatus::at_lower_bound;
            break;
        default: break;
    }
}

void Postsolve::remove_row_from_basis(Solution& original, const std::vector<ReductionType>& types,
                                      const std::vector<int>& starts, const std::vector<int>& indices,
                                      const std::vector<double>& values, int position, BoundStorage& /*bounds*/) const {
    // Without a saved row there is no row to update, and the basis statuses of the rows stay as
    // they are.
    if (!has_reason_row(position, types)) return;
    const SavedRow saved(position, types, starts, indices, values, original.primal_values);
    original.row_basis[at(saved.row)] = saved.status();
}

// Gives a finite value to a column sent to plus infinity (direction >= 0) or minus infinity,
// working from its bound and m saved rows. After (c, direction), m and (bound infinite, bound)
// come m blocks of (row, n), left side, right side and n entries, so a block takes 3 + n pairs.
// undo() uses the returned m to skip the records of those rows.
int Postsolve::apply_fix_infinity_variable_in_original_solution(Solution& original, const std::vector<int>& indices,
                                                                const std::vector<double>& values, int first,
                                                                const Problem& originalProblem,
                                                                BoundStorage& bounds) const {
    const int c = indices[at(first)];
    const bool up = values[at(first)] >= 0.0;
    const int m = indices[at(first + 1)];
    const bool bound_infinite = indices[at(first + 2)] == 1;
    const double bound = values[at(first + 2)];
    const double eps = tolerances.epsilon;
    const bool basis = original.has_basis;
    std::vector<double>& x = original.primal_values;
    double current = 0.0;
    // The rows' blocks, for the duals below: (row, coefficient of c).
    std::vector<std::pair<int, double>> rows;
    if (m > 0) {
        current = bound;
        int p = first + 3;
        for (int b = 0; b < m; ++b) {
            const int r = indices[at(p)];
            const int n = static_cast<int>(values[at(p)]);
            const double lhs = values[at(p + 1)];
            const double rhs = values[at(p + 2)];
            double a = 0.0;
            CompensatedSum rest;
            for (int k = p + 3; k < p + 3 + n; ++k) {
                if (indices[at(k)] == c)
                    a = values[at(k)];
                else
                    rest.add(values[at(k)] * x[at(indices[at(k)])]);
            }
            rows.emplace_back(r, a);
            // Going up, the left side limits c when a > 0 and the right side when a < 0; going
            // down it is the reverse. For 2 c + z >= 10 with z = 4, going up, the candidate is (10
            // - 4) / 2 = 3. The largest candidate wins going up, the smallest going down.
            const double side = up ? (a < 0 ? rhs : lhs) : (a > 0 ? rhs : lhs);
            const double candidate = (side - rest.value()) / a;
            VarBasisStatus status = VarBasisStatus::basic;
            if (up && candidate - current > eps) {
                current = candidate;
                status = a > eps ? VarBasisStatus::at_lower_bound : VarBasisStatus::at_upper_bound;
            } else if (!up && candidate - current < -eps) {
                current = candidate;
                status = a > eps ? VarBasisStatus::at_upper_bound : VarBasisStatus::at_lower_bound;
            }
            if (basis) original.row_basis[at(r)] = status;
            p += 3 + n;
        }
    } else {
        current = bound_infinite ? 0.0 : bound;
    }
    // Rounds on in the column's own direction, where these rows do not limit it: going up 2.4
    // becomes 3, going down 2. The eps keeps a value just past an integer from moving a whole
    // step.
    if (originalProblem.domains.flags[at(c)].test(ColFlag::kIntegerCol))
        current = up ? std::ceil(current - eps) : std::floor(current + eps);
    x[at(c)] = current;
    if (original.type != PostsolveType::dual) return m;

    // No cost term enters the sum, so the column's cost is taken as 0.
    CompensatedSum sum;
    for (const auto& [r, a] : rows) sum.add(-a * original.row_duals[at(r)]);
    original.reduced_costs[at(c)] = sum.value();
    if (up) {
        bounds.setLower(c, bound, bound_infinite);
        bounds.setUpper(c, 0.0, true);
    } else {
        bounds.setLower(c, 0.0, true);
        bounds.setUpper(c, bound, bound_infinite);
    }
    if (basis) {
        // Tests the final, rounded value: a column that its rows pushed off the bound is basic.
        if (m == 0 && bound_infinite)
            original.col_basis[at(c)] = VarBasisStatus::free_at_zero;
        else if (std::abs(current - bound) <= eps)
            original.col_basis[at(c)] = up ? VarBasisStatus::at_lower_bound : VarBasisStatus::at_upper_bound;
        else
            original.col_basis[at(c)] = VarBasisStatus::basic;
    }
    return m;
}

// Undoes a side that row `kept` took over from its parallel row `other`. The record just before
// this one supplies the ratio and `other`, so the two must stay adjacent in the storage.
void Postsolve::apply_row_bound_change_to_original_solution(
    Solution& original, const std::vector<ReductionType>& /*types*/, const std::vector<int>& starts,
    const std::vector<int>& indices, const std::vector<double>& values, int position, int first) const {
    const int kept = static_cast<int>(values[at(first)]);
    const bool lhs = indices[at(first)] == 1;
    const int reason = starts[at(position - 1)];
    const double ratio = values[at(reason)];
    const int other = indices[at(reason + 1)];
    const double eps = tolerances.epsilon;
    std::vector<double>& y = original.row_duals;
    const double yx = y[at(kept)];
    const bool basis = original.has_basis;

    // A positive dual asks for the left side and a negative one for the right. When that is the
    // side taken over, the dual belongs to `other`.
    if ((lhs && yx > eps) || (!lhs && yx < -eps)) {
        // The factor fits kept = ratio * other: ratio 2 and dual 3 give `other` the dual 6. Ratio
        // -2 gives -6, which asks for the opposite side, so the statuses below are mirrored for a
        // negative ratio.
        y[at(other)] = yx * ratio;
        y[at(kept)] = 0.0;
        if (!basis) return;
        const VarBasisStatus s = original.row_basis[at(kept)];
        VarBasisStatus& t = original.row_basis[at(other)];
        if (s == VarBasisStatus::at_both_bounds) {
            if (lhs)
                t = ratio >= 0 ? VarBasisStatus::at_lower_bound : VarBasisStatus::at_upper_bound;
            else
                t = ratio < 0 ? VarBasisStatus::at_lower_bound : VarBasisStatus::at_upper_bound;
            original.row_basis[at(kept)] = VarBasisStatus::basic;
        } else if (!lhs && s == VarBasisStatus::basic && t != VarBasisStatus::unset) {
            t = VarBasisStatus::at_both_bounds;
        } else {
            if (ratio > 0)
                t = s;
            else if (s == VarBasisStatus::at_lower_bound)
                t = VarBasisStatus::at_upper_bound;
            else if (s == VarBasisStatus::at_upper_bound)
                t = VarBasisStatus::at_lower_bound;
            original.row_basis[at(kept)] = VarBasisStatus::basic;
        }
        return;
    }
    // The dual does not ask for the side taken over, so it stays and statuses alone change. A row
    // held by that side passes its status to `other` and becomes basic; one held by both keeps its
    // remaining side.
    if (!basis) return;
    const VarBasisStatus s = original.row_basis[at(kept)];
    if (lhs) {
        if (s == VarBasisStatus::at_lower_bound || s == VarBasisStatus::free_at_zero) {
            original.row_basis[at(other)] = s;
            original.row_basis[at(kept)] = VarBasisStatus::basic;
        } else if (s == VarBasisStatus::at_both_bounds) {
            original.row_basis[at(kept)] = VarBasisStatus::at_upper_bound;
        }
    } else {
        if (s == VarBasisStatus::at_upper_bound) {
            original.row_basis[at(other)] = s;
            original.row_basis[at(kept)] = VarBasisStatus::basic;
        } else if (s == VarBasisStatus::at_both_bounds) {
            original.row_basis[at(kept)] = VarBasisStatus::at_lower_bound;
        }
    }
}

}  // namespace plps
