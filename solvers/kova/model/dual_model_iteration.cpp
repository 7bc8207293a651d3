// The standalone dual simplex iteration of the working model: a canonical
// form of the LP (reflections and bound shifts), the all-logical start, dual
// feasibility, the phase-one model, three pricing rules, the plain and the
// bound-flipping ratio test and the basis exchange. It works on the
// model's own index lists and value arrays only; the pivot row and the
// entering column are filled from outside before a ratio test and
// update_basis.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/engine_log.h"

namespace zb::kova {

namespace {

constexpr double c_inf = std::numeric_limits<double>::infinity();
constexpr double c_cost_eps = 1e-12;
constexpr double c_feasibility_eps = 1e-7;
constexpr double c_relative_eps = 1e-9;
constexpr double c_pivot_eps = 1e-7;
constexpr double c_ratio_tie = 1e-12;
constexpr double c_phase1_free_box = 10000.0;

// A bound as text: "+inf", "-inf", an integer when within 2^-51 of one, else %g.
std::string bound_text(double v) {
    if (v == c_inf) return "+inf";
    if (v == -c_inf) return "-inf";
    char buffer[64];
    const double rounded = std::nearbyint(v);
    // The range test guards the cast, since converting a double beyond the integer's range is
    // undefined; 9.2e18 lies just below 2^63.
    if (std::isfinite(v) && std::fabs(v - rounded) <= c_zero_tolerance && std::fabs(rounded) < 9.2e18)
        std::snprintf(buffer, sizeof buffer, "%zd", static_cast<std::ptrdiff_t>(rounded));
    else
        std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace

double dual_model::canonical_objective_value() const {
    const u64 common = std::min<u64>(objective_vector.size(), solution.x.size());
    double sum = 0.0;
    for (u64 k = 0; k < common; ++k) sum = sum + objective_vector.get(k) * solution.x.get(k);
    const double quadratic = objective_quad.get_cell_count() != 0 ? calc_objective_quad_part(solution) : 0.0;
    return objective_scale_factor * (quadratic + sum + objective_offset);
}

// The order matters: turn the sense, take over the logical bounds, reflect, negate A, then shift,
// because the shift multiplies by the final matrix entries and costs. The model is rewritten in
// place, so a second call on the same data would turn signs again. Arrays shorter than n + m make
// it return without any change.
void dual_model::generate_canonical() {
    const u64 n = get_cols();
    const u64 m = get_rows();
    const u64 total = n + m;
    if (objective_vector.size() < total || lower_limits.size() < total || upper_limits.size() < total) return;
    if (row_rhs.size() != m) row_rhs.assign(m, 0.0);
    if (bound_shifts.size() != total) bound_shifts.assign(total, 0.0);

    objective_constant = objective_offset;
    if (maximization) {
        objective_constant = -objective_offset;
        for (u64 k = 0; k < objective_vector.size(); ++k) objective_vector.set(k, -objective_vector.get(k));
    }
    for (u64 i = 0; i < m; ++i) {
        lower_limits.set(n + i, left_borders.get(i));
        upper_limits.set(n + i, right_borders.get(i));
    }
    // Reflection of every column bounded only from above: x -> -x.
    for (u64 j = 0; j < total; ++j) {
        const double l = lower_limits.get(j);
        const double u = upper_limits.get(j);
        if (!(l == -c_inf && u != c_inf)) continue;
        // A column with x <= 5 and cost 2 becomes x' >= -5 with cost -2. For a logical, the sign
        // change goes to its row of A, because its own unit column is not stored and has to stay
        // +1.
        objective_vector.set(j, -objective_vector.get(j));
        lower_limits.set(j, -u);
        upper_limits.set(j, c_inf);
        if (j < n)
            constraint_matrix.mul_col_by_value(j, -1.0);
        else
            constraint_matrix.mul_row_by_value(j - n, -1.0);
    }
    // With the unit logical columns the system becomes -A x + s = 0.
    constraint_matrix.mul_num(-1.0);

    // Bounds shifted to zero; the shift moves into the right-hand side and
    // the objective constant.
    const auto& columns = constraint_matrix.get_columns();
    for (u64 j = 0; j < total; ++j) {
        const double l = lower_limits.get(j);
        const double u = upper_limits.get(j);
        double shift = 0.0;
        bool shifted = false;
        // A box [2, 5] becomes [0, 3] with shift 2, and a fixed variable becomes [0, 0]. Free
        // variables and lower bounds already at zero add nothing.
        if (l == u && std::isfinite(l)) {
            lower_limits.set(j, 0.0);
            upper_limits.set(j, 0.0);
            shift = l;
            shifted = true;
        } else if (std::isfinite(l) && l != 0.0) {
            lower_limits.set(j, 0.0);
            if (std::isfinite(u)) upper_limits.set(j, u - l);
            shift = l;
            shifted = true;
        } else if (l == -c_inf && std::isfinite(u) && u != 0.0) {
            upper_limits.set(j, 0.0);
            shift = u;
            shifted = true;
        }
        if (!shifted) continue;
        bound_shifts.set(j, shift);
        // Replacing x by x' + shift moves shift times the column to the other side: shift 2 and an
        // entry 4 lower that row's right-hand side by 8. A logical's column has the single entry
        // 1.
        if (j < n) {
            for (const auto& cell : columns[j].cells)
                if (cell.row < m) row_rhs.set(cell.row, row_rhs.get(cell.row) - shift * cell.value);
        } else {
            row_rhs.set(j - n, row_rhs.get(j - n) - shift);
        }
        objective_constant = objective_constant + shift * objective_vector.get(j);
    }
    solution.objective_value = canonical_objective_value();
}

// Reduced costs come first, since their signs choose the bounds. Values are stored by non-basic
// position, not by variable; the objective sum at the end relies on the two agreeing, as they do
// while non_basic_list holds 0 to n - 1.
bool dual_model::init_data() {
    calc_dn();
    const u64 n = get_cols();
    const u64 m = get_rows();
    solution.x.assign(n + m, 0.0);
    solution.objective_value = c_inf;
    solution.valid = false;
    for (u64 p = 0; p < n && p < non_basic_list.size(); ++p) {
        const u64 k = non_basic_list[p];
        const double l = get_lower_limit(k);
        const double u = get_upper_limit(k);
        if (!std::isfinite(l) || !std::isfinite(u)) continue;
        const double d = non_basic_costs.get(p);
        // A positive reduced cost wants the lower bound and a negative one the upper. A cost
        // smaller than 1e-12 in magnitude leaves the value at zero, the lower end of a shifted
        // box.
        if (d > c_cost_eps)
            solution.x.set(p, l);
        else if (d <= -c_cost_eps)
            solution.x.set(p, u);
    }
    // Starting values of the all-logical basis: s = rhs - N x_N.
    vec_type product;
    logical_values.assign(m, 0.0);
    if (an_dot_vector(product, solution.x, 0, false))
        for (u64 i = 0; i < m; ++i) logical_values.set(i, row_rhs.get(i) - product.get(i));
    solution.objective_value = canonical_objective_value();
    return true;
}

// With all logicals basic the basis is the unit matrix, so y is simply their costs and no solve is
// needed. A logical that is itself non-basic gets reduced cost 0, as its own cost is subtracted
// from itself.
void dual_model::calc_dn() {
    const u64 n = get_cols();
    const u64 m = get_rows();
    non_basic_costs.assign(n, 0.0);
    const auto& columns = constraint_matrix.get_columns();
    for (u64 p = 0; p < n && p < non_basic_list.size(); ++p) {
        const u64 k = non_basic_list[p];
        double dot = 0.0;
        if (k < n) {
            for (const auto& cell : columns[k].cells)
                if (cell.row < m) dot = dot + cell.value * get_objective_coef(n + cell.row);
        } else {
            dot = get_objective_coef(k);  // y_i of the logical of row i = k - n
        }
        non_basic_costs.set(p, get_objective_coef(k) - dot);
    }
}

// Both directions map a non-basic position through non_basic_list to its column, with a logical
// acting as a unit column. The result is assigned before v is read, so out and v must be different
// vectors.
bool dual_model::an_dot_vector(vec_type& out, const vec_type& v, unsigned long long offset, bool by_columns) const {
    const u64 n = get_cols();
    const u64 m = get_rows();
    const u64 positions = std::min<u64>(n, non_basic_list.size());
    const auto& columns = constraint_matrix.get_columns();
    // Entries of v beyond its length count as zero.
    auto entry = [&](u64 i) { return offset <= v.size() && i < v.size() - offset ? v.get(offset + i) : 0.0; };
    if (by_columns) {
        out.assign(positions, 0.0);
        for (u64 p = 0; p < positions; ++p) {
            const u64 k = non_basic_list[p];
            double sum = 0.0;
            if (k < n) {
                for (const auto& cell : columns[k].cells) sum = sum + cell.value * entry(cell.row);
            } else if (k < n + m) {
                sum = entry(k - n);
            }
            out.set(p, sum);
        }
    } else {
        // Column by column into the rows, which gives every row the same
        // sum as a search of each row's cell in every column.
        out.assign(m, 0.0);
        for (u64 p = 0; p < positions; ++p) {
            const double value = entry(p);
            if (value == 0.0) continue;
            const u64 k = non_basic_list[p];
            if (k < n) {
                for (const auto& cell : columns[k].cells)
                    if (cell.row < m) out.set(cell.row, out.get(cell.row) + cell.value * value);
            } else if (k < n + m) {
                out.set(k - n, out.get(k - n) + value);
            }
        }
    }
    return !out.is_empty();
}

bool dual_model::check_feasible() const {
    const u64 n = get_cols();
    if (n == 0) return true;
    for (u64 p = 0; p < n && p < non_basic_list.size() && p < non_basic_costs.size(); ++p) {
        const u64 k = non_basic_list[p];
        const double l = get_lower_limit(k);
        const double u = get_upper_limit(k);
        const double d = non_basic_costs.get(p);
        // Only one-sided variables are tested: boxed ones can meet either sign by resting at the
        // other bound, and free and fixed ones pass as well. One cost beyond 1e-7 on the wrong
        // side is enough to fail.
        const bool only_upper = l == -c_inf && u != c_inf;
        const bool only_lower = l != -c_inf && u == c_inf;
        if (only_upper && d > c_feasibility_eps) return false;
        if (only_lower && d < -c_feasibility_eps) return false;
    }
    return true;
}

// Replaces the bounds by artificial boxes: an upper bound only gives [-1, 0], a lower bound only
// [0, 1], free [-10000, 10000], and fixed or boxed [0, 0]. The target's right-hand side is zero
// from dual_init_memory. False is also returned when the target cannot be sized.
bool dual_model::build_phase1_model(dual_model& target) {
    const u64 n = get_cols();
    const u64 m = get_rows();
    if (!target.dual_init_memory(m, n)) return false;
    target.maximization = maximization;
    bool any_open = false;
    for (u64 j = 0; j < n + m; ++j) {
        const double l = get_lower_limit(j);
        const double u = get_upper_limit(j);
        target.set_objective_coef(j, get_objective_coef(j));
        zb::lp::var_scope_type scope = zb::lp::var_scope_type::boxed;
        double lower = 0.0;
        double upper = 0.0;
        bool set_bounds = true;
        if (l == -c_inf && u != c_inf) {
            scope = zb::lp::var_scope_type::negative;
            lower = -1.0;
            any_open = true;
        } else if (std::isfinite(l) && u == c_inf) {
            scope = zb::lp::var_scope_type::positive;
            upper = 1.0;
            any_open = true;
        } else if (l == -c_inf && u == c_inf) {
            scope = zb::lp::var_scope_type::free;
            lower = -c_phase1_free_box;
            upper = c_phase1_free_box;
            any_open = true;
        } else if (l == u && std::isfinite(l)) {
            scope = zb::lp::var_scope_type::fixed;
        } else if (std::isfinite(l) && std::isfinite(u)) {
            scope = zb::lp::var_scope_type::boxed;
        } else {
            ZB_LOG_TO(kova, warning, "Invalid scope for phase1 model: [lj = %s; uj = %s]", bound_text(l), bound_text(u));
            set_bounds = false;
        }
        target.set_var_scope_type(j, scope);
        if (set_bounds) {
            target.set_lower_limit(j, lower);
            target.set_upper_limit(j, upper);
        }
    }
    target.constraint_matrix = constraint_matrix;
    return any_open;
}

// Chooses the row for which pivot_row must then be filled. logical_values[r] is read as the value
// of variable basic_list[r], whatever kind that is. Violations below a bound are negative and
// those above positive, and the smallest signed one wins: of -0.5, -3 and 7 the row with -3 is
// taken. When it returns true, primal_infeasibility is left at infinity.
bool dual_model::pricing() {
    leaving_row = c_no_index;
    leaving_variable = c_no_index;
    primal_infeasibility = c_inf;
    const u64 m = std::min<u64>({static_cast<u64>(get_rows()), basic_list.size(), logical_values.size()});
    if (m == 0) return true;
    bool feasible = true;
    for (u64 r = 0; r < m; ++r) {
        const u64 k = basic_list[r];
        const double v = logical_values.get(r);
        const double l = get_lower_limit(k);
        const double u = get_upper_limit(k);
        // The tolerance grows with the bound: for l = 1000 it is 1e-7 + 1e-6 = 1.1e-6. A lower
        // bound of -inf or an upper one of +inf makes its comparison false, so it never counts as
        // violated.
        double delta = 0.0;
        if (v < l - c_feasibility_eps - c_relative_eps * std::fabs(l))
            delta = v - l;
        else if (v > u + c_feasibility_eps + c_relative_eps * std::fabs(u))
            delta = v - u;
        else
            continue;
        feasible = false;
        if (delta < primal_infeasibility) {
            primal_infeasibility = delta;
            leaving_row = r;
            leaving_variable = k;
        }
    }
    return feasible;
}

bool dual_model::pricing_01() { return pricing(); }

// Compares magnitudes, so of -3 and 7 the row with 7 leaves, but the sign is kept for the later
// steps. On equal magnitudes the first row stays, and primal_infeasibility is 0 when no row is
// violated.
bool dual_model::pricing_02() {
    leaving_row = c_no_index;
    leaving_variable = c_no_index;
    primal_infeasibility = 0.0;
    const u64 m = std::min<u64>({static_cast<u64>(get_rows()), basic_list.size(), logical_values.size()});
    for (u64 r = 0; r < m; ++r) {
        const u64 k = basic_list[r];
        const double v = logical_values.get(r);
        const double l = get_lower_limit(k);
        const double u = get_upper_limit(k);
        double delta = 0.0;
        if (v < l - c_feasibility_eps)
            delta = v - l;
        else if (v > u + c_feasibility_eps)
            delta = v - u;
        if (delta == 0.0) continue;
        if (std::fabs(delta) > std::fabs(primal_infeasibility)) {
            primal_infeasibility = delta;
            leaving_row = r;
            leaving_variable = k;
        }
    }
    return leaving_row == c_no_index;
}

// Compares without a tolerance, as pricing has already applied one. It can return true with both
// flags false when the value is within its bounds; then only free variables qualify in
// ratio_candidate.
bool dual_model::leaving_direction(bool& below, bool& above) const {
    below = above = false;
    if (leaving_row >= logical_values.size() || leaving_variable == c_no_index) return false;
    const double value = logical_values.get(leaving_row);
    below = value < get_lower_limit(leaving_variable);
    above = value > get_upper_limit(leaving_variable);
    return true;
}

bool dual_model::ratio_candidate(u64 p, bool below, bool above, double& ratio) const {
    const u64 k = non_basic_list[p];
    const double l = get_lower_limit(k);
    const double u = get_upper_limit(k);
    if (l == u) return false;
    const double alpha = pivot_row.get(p);
    if (std::fabs(alpha) <= c_zero_tolerance) return false;
    const double x = p < solution.x.size() ? solution.x.get(p) : 0.0;
    const bool free = l == -c_inf && u == c_inf;
    // Exact equality works because resting values are copied from the bounds or set to the zero of
    // a shifted bound.
    const bool at_lower = x == l;
    const bool at_upper = x == u;
    // Raising x_p by dx changes the leaving variable by -alpha dx. A leaving variable below its
    // bound has to rise, so x_p at its lower bound, which can only grow, needs a negative alpha;
    // the other three cases mirror this.
    const bool candidate = free ||
                           (at_lower && ((below && alpha < -c_pivot_eps) || (above && alpha > c_pivot_eps))) ||
                           (at_upper && ((below && alpha > c_pivot_eps) || (above && alpha < -c_pivot_eps)));
    if (!candidate) return false;
    ratio = non_basic_costs.get(p) / alpha;
    return true;
}

// False means that an entering variable was found, true that nothing can enter or that there is no
// usable leaving row. The step keeps the sign of the ratio, which update_basis needs for the
// costs.
bool dual_model::ratio_test() {
    dual_step = 0.0;
    entering_position = c_no_index;
    entering_variable = c_no_index;
    const u64 n = std::min<u64>({static_cast<u64>(get_cols()), non_basic_list.size(), pivot_row.size(),
                                 non_basic_costs.size()});
    if (n == 0) return true;
    bool below = false;
    bool above = false;
    if (!leaving_direction(below, above)) return true;
    double best_ratio = 0.0;
    double best_abs = c_inf;
    double best_alpha = 0.0;
    for (u64 p = 0; p < n; ++p) {
        double t = 0.0;
        if (!ratio_candidate(p, below, above, t)) continue;
        const double abs_t = std::fabs(t);
        const double abs_alpha = std::fabs(pivot_row.get(p));
        // A smaller ratio wins whatever its alpha. Otherwise a ratio at most 1e-12 larger wins
        // with a bigger pivot entry, which is numerically steadier: after 0.5 with alpha 0.1, a
        // ratio of 0.5 + 1e-13 with alpha 2 takes over.
        const bool wins = entering_position == c_no_index || abs_t < best_abs ||
                          (abs_t <= best_abs + c_ratio_tie && abs_alpha > best_alpha);
        if (!wins) continue;
        entering_position = p;
        best_ratio = t;
        best_abs = abs_t;
        best_alpha = abs_alpha;
    }
    if (entering_position == c_no_index) return true;
    entering_variable = non_basic_list[entering_position];
    dual_step = best_ratio;
    return false;
}

// The result tells whether something was flipped, not whether a variable enters. Callers need
// entering_position for that: it stays at c_no_index if every candidate was flipped, and dual_step
// then keeps its previous value. It expects the canonical form, where u is the width of a box.
bool dual_model::ratio_test_bf() {
    entering_position = c_no_index;
    entering_variable = c_no_index;
    flipped_positions.clear();
    const u64 m = get_rows();
    flipped_columns.assign(m, 0.0);
    const u64 n = std::min<u64>({static_cast<u64>(get_cols()), non_basic_list.size(), pivot_row.size(),
                                 non_basic_costs.size()});
    bool below = false;
    bool above = false;
    if (n == 0 || !leaving_direction(below, above)) return false;

    // Candidates by increasing |ratio|; each ratio stays with its variable.
    bf_candidates.clear();
    for (u64 p = 0; p < n; ++p) {
        double t = 0.0;
        if (ratio_candidate(p, below, above, t)) bf_candidates.push_back({std::fabs(t), t, p});
    }
    std::stable_sort(bf_candidates.begin(), bf_candidates.end(),
                     [](const bf_candidate& a, const bf_candidate& b) { return a.abs_ratio < b.abs_ratio; });

    const auto& columns = constraint_matrix.get_columns();
    const double delta = primal_infeasibility;
    double slope = std::fabs(delta);
    double previous_ratio = 0.0;
    double moved = 0.0;  // sum of alpha_p times the change of x_p
    bool positive_step = false;
    for (const bf_candidate& c : bf_candidates) {
        const u64 p = c.position;
        const u64 k = non_basic_list[p];
        const double l = get_lower_limit(k);
        const double u = get_upper_limit(k);
        const double alpha = pivot_row.get(p);
        // For delta = -10, a first candidate with box [0, 2] and alpha -3 leaves slope 10 - 6 = 4
        // and is flipped. A second with box [0, 5] and alpha -1 would give 4 - 5 = -1, so it
        // enters. An infinite upper bound also ends the loop here.
        const double new_slope = slope - (u - l) * std::fabs(alpha);
        // A variable whose box is as wide as the whole infeasibility, or one
        // whose flip would turn the slope, enters the basis.
        if (!(u < std::fabs(delta / alpha)) || !(new_slope > 0.0)) {
            entering_position = p;
            entering_variable = k;
            dual_step = c.ratio;
            break;
        }
        const double x = solution.x.get(p);
        double target = x;
        if (u > x)
            target = u;
        else if (l < x)
            target = l;
        else
            ZB_LOG_TO(kova, warning, "Starange variable xN[%zd]", static_cast<std::size_t>(p));
        if (target != x) {
            // For that first candidate x goes from 0 to 2, so moved becomes -6 and the
            // infeasibility ends at -10 + 6 = -4, matching the remaining slope.
            const double change = target - x;
            solution.x.set(p, target);
            moved = moved + alpha * change;
            flipped_positions.push_back(p);
            if (k < get_cols()) {
                for (const auto& cell : columns[k].cells)
                    if (cell.row < m) flipped_columns.set(cell.row, flipped_columns.get(cell.row) + cell.value * change);
            } else if (k - get_cols() < m) {
                flipped_columns.set(k - get_cols(), flipped_columns.get(k - get_cols()) + change);
            }
        }
        solution.objective_value = solution.objective_value + (c.abs_ratio - previous_ratio) * slope;
        previous_ratio = c.abs_ratio;
        slope = new_slope;
        positive_step = true;
    }
    // The flips move the leaving variable by -sum(alpha_p dx_p): its
    // infeasibility shrinks by that much. The other basic values move by
    // -B^-1 flipped_columns, which the caller applies with its basis.
    primal_infeasibility = delta - moved;
    return positive_step;
}

// Expects the choices of pricing and of a ratio test, with pivot_column belonging to that entering
// variable. The checks precede the first write, which is how a refusal leaves the state untouched.
bool dual_model::update_basis() {
    if (pivot_column.is_empty() || leaving_row >= pivot_column.size()) return false;
    const double pivot = pivot_column.get(leaving_row);
    if (std::fabs(pivot) <= c_zero_tolerance) return false;
    if (entering_position >= non_basic_list.size() || leaving_row >= basic_list.size()) return false;
    const u64 m = std::min<u64>(pivot_column.size(), logical_values.size());
    const u64 n = std::min<u64>(non_basic_costs.size(), pivot_row.size());

    solution.objective_value = solution.objective_value + primal_infeasibility * dual_step;
    non_basic_list[entering_position] = leaving_variable;
    basic_list[leaving_row] = entering_variable;
    for (u64 p = 0; p < n; ++p) non_basic_costs.set(p, non_basic_costs.get(p) - dual_step * pivot_row.get(p));
    // The loop takes the entering cost to zero, but the slot now belongs to the leaving variable,
    // whose basic cost 0 and pivot row entry 1 give 0 - dual_step.
    if (entering_position < non_basic_costs.size()) non_basic_costs.set(entering_position, -dual_step);
    // The step of the entering variable that brings the leaving one to its bound: with
    // infeasibility -4 and pivot -2, theta is 2 and the leaving value rises by 4.
    const double theta = primal_infeasibility / pivot;
    for (u64 r = 0; r < m; ++r) logical_values.set(r, logical_values.get(r) - theta * pivot_column.get(r));
    // Read before the slot is overwritten below with the leaving variable's bound; the leaving row
    // then holds the entering variable at its old value plus theta.
    const double entering_value = entering_position < solution.x.size() ? solution.x.get(entering_position) : 0.0;
    if (leaving_row < logical_values.size()) logical_values.set(leaving_row, theta + entering_value);
    // The sign of the infeasibility tells which bound was violated, and the leaving variable comes
    // to rest exactly there, as the equality tests of ratio_candidate require.
    if (entering_position < solution.x.size())
        solution.x.set(entering_position, primal_infeasibility < 0.0 ? get_lower_limit(leaving_variable)
                                                                     : get_upper_limit(leaving_variable));
    return true;
}

}  // namespace zb::kova
