// Scaling of an lp_model and the solutions stored in it: start solution,
// solution found, objective value and verification.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"

namespace zb::lp {

// ---- scaling

void lp_model::set_scaling(const vec_type& rows_factors, const vec_type& cols_factors) {
    // The sizes are not checked here; apply_scaling() compares them with the matrix before it uses
    // a factor.
    row_scale.assign_from(rows_factors);
    col_scale.assign_from(cols_factors);
}

// With both vectors empty, apply_scaling() returns false without a log line, and
// restore_solution_after_scaling() refuses a model that has columns.
void lp_model::reset_scaling() {
    row_scale.clear(true);
    col_scale.clear(true);
}

// Divides every row and every column of the matrix by its factor, in place; the borders follow the
// rows and the linear objective follows the columns. All checks stand before the first write, so
// false means that nothing was changed. With row factor 2 and column factor 4, a cell of 16
// becomes 2, a border of 10 becomes 5 and an objective entry of 8 becomes 2. Each call that
// succeeds divides again, because the factors stay stored.
bool lp_model::apply_scaling() {
    const std::size_t rows = get_rows();
    const std::size_t cols = get_cols();
    if (rows == 0 || cols == 0) {
        ZB_LOG_CORE(error, "A-matrix is empty (rows = %zd; cols = %zd)", rows, cols);
        return false;
    }
    // Having no factors at all is an ordinary case and is not logged. If just one of the two is
    // set, the size check below refuses it, since both are needed.
    if (row_scale.is_empty() && col_scale.is_empty()) return false;
    // After the release the cells are read from the storage, and the model has no matrix of its
    // own left to divide.
    if (matrix_released) {
        ZB_LOG_CORE(warning, "The constraint matrix was released: scaling refused.");
        return false;
    }
    if (row_scale.size() != rows || col_scale.size() != cols) {
        ZB_LOG_CORE(warning,
                    "Row or column scale has invalid size (row scale size = %zd (rows = %zd); column scale size = "
                    "%zd (cols = %zd))",
                    row_scale.size(), rows, col_scale.size(), cols);
        return false;
    }
    // The borders and objective entries exist for every row and column only
    // when the arrays have their sizes; a model that breaks this is left alone.
    if (left_borders.size() < rows || right_borders.size() < rows || objective_vector.size() < cols) {
        ZB_LOG_CORE(error, "LP model arrays do not fit the A-matrix (rows = %zd; cols = %zd): scaling refused.",
                    rows, cols);
        return false;
    }
    // Both borders are divided by the same factor as the row's cells, so for a positive factor the
    // row admits the same points as before. An infinite border stays infinite.
    for (std::size_t i = 0; i < rows; ++i) {
        const double r = row_scale.get(i);
        constraint_matrix.mul_row_by_value(i, 1.0 / r);
        left_borders.set(i, left_borders.get(i) / r);
        right_borders.set(i, right_borders.get(i) / r);
    }
    // Dividing column j by c makes its variable stand for c * x. With c = 4 and x = 3, a cell of 8
    // becomes 2 and the scaled variable is 12; the term is 24 either way.
    for (std::size_t j = 0; j < cols; ++j) {
        const double c = col_scale.get(j);
        constraint_matrix.mul_col_by_value(j, 1.0 / c);
        objective_vector.set(j, objective_vector.get(j) / c);
    }
    return true;
}

// Takes the stored solution from the variables of the scaled model back to those of the unscaled
// one, in place. The linear objective needs no correction, since (cost / c) * (c * x) = cost * x,
// and the row factors play no part because they do not change the variables. Call it once per
// scaled solution: a second call would divide again.
bool lp_model::restore_solution_after_scaling() {
    const std::size_t cols = get_cols();
    if (col_scale.size() < cols) {
        ZB_LOG_CORE(warning, "Column_scale is invalid after model scaling. Valid cols = %zd", cols);
        return false;
    }
    // Entries of x beyond the model's columns are tolerated and stay as they are.
    if (solution.get_x_size() < cols) {
        ZB_LOG_CORE(warning, "LP solution X count (%zd) != model vars (%zd) after model scaling.",
                    static_cast<std::size_t>(solution.get_x_size()), cols);
        return false;
    }
    for (std::size_t j = 0; j < cols; ++j) {
        const double c = col_scale.get(j);
        // A scaled value of 12 with c = 4 goes back to 3. A factor near zero has no usable
        // reciprocal, so its entry is left alone.
        if (!is_near_zero(c)) solution.x.set(j, (1.0 / c) * solution.x.get(j));
    }
    return true;
}

// ---- solutions

bool lp_model::set_input_solution(const lp_solution& s) {
    // The count must match exactly, and a refusal leaves the earlier start solution in both
    // places. The validity flag of s is not tested here.
    const std::size_t cols = get_cols();
    if (s.get_x_size() != cols) {
        ZB_LOG_CORE(error, "Input LP solution X count (%zd) != model vars (%zd)",
                    static_cast<std::size_t>(s.get_x_size()), cols);
        return false;
    }
    input_solution.set(s);
    // The storage keeps a start solution of its own, so both are updated together; a model without
    // storage keeps just the one above.
    if (storage) storage->set_input_solution(s);
    return true;
}

// Stores s in one of two ways. With recalc the objective value is computed here and the result is
// marked valid; without it s must already pass is_valid() and is taken over whole. A refusal
// leaves the stored solution as it was.
bool lp_model::set_solution(const lp_solution& s, bool recalc) {
    const std::size_t cols = get_cols();
    if (s.get_x_size() != cols) {
        ZB_LOG_CORE(error, "LP solution X count (%zd) != model vars (%zd)", static_cast<std::size_t>(s.get_x_size()),
                    cols);
        return false;
    }
    if (recalc) {
        // The objective value and flag that come with s are both overwritten below, so an s that
        // was never marked valid is accepted on this path.
        solution.set(s);
        solution.objective_value = calc_objective_value(solution);
        solution.valid = true;
        return true;
    }
    // The flag alone is not enough: is_valid() also refuses an empty x and an objective value of
    // +infinity, which means that none was set.
    if (s.is_valid()) {
        solution.set(s);
        return true;
    }
    ZB_LOG_CORE(error,
                "LP solution is invalid: obj_value = %s; {all X count = %zd; non-zero X count = %zd}; valid = %s",
                number_text(s.get_objective_value(), "%g"), static_cast<std::size_t>(s.get_x_size()),
                static_cast<std::size_t>(s.calc_non_zero_x_count()), s.is_valid() ? "true" : "false");
    return false;
}

// Takes a bare vector of values where set_solution() takes a whole solution, and so works out the
// objective value itself in every case.
bool lp_model::fill_solution(const vec_type& x) {
    const std::size_t cols = get_cols();
    if (x.size() != cols) {
        ZB_LOG_CORE(error, "LP solution X count (%zd) != model vars (%zd) during filling of solution.", x.size(),
                    cols);
        return false;
    }
    solution.x.assign_from(x);
    solution.valid = true;
    // This has to follow the assignment of x, because the value is computed from the solution just
    // stored; until here objective_value still belongs to the earlier one.
    solution.objective_value = calc_objective_value(solution);
    return true;
}

// Adds value * x[row] * x[column] over the stored cells. No factor of one half is applied and no
// symmetry is assumed, so a pair stored at both (0,1) and (1,0) counts twice. With x = (1, 2), a
// cell (0,0) of 2 and a cell (1,0) of 3 give 2 * 1 * 1 + 3 * 2 * 1 = 8. A wrong x count gives 0,
// the same answer as a model without a quadratic part; only the log tells them apart.
double lp_model::calc_objective_quad_part(const lp_solution& s) const {
    const std::size_t cols = get_cols();
    if (s.get_x_size() != cols) {
        ZB_LOG_CORE(error, "LP solution X count (%zd) != model vars (%zd) (for quad part of objective function)",
                    static_cast<std::size_t>(s.get_x_size()), cols);
        return 0.0;
    }
    if (objective_quad.get_cell_count() == 0 || objective_quad.get_rows() == 0 || objective_quad.get_cols() == 0)
        return 0.0;
    const vec_type& x = s.get_full_x();
    const auto& quad_columns = objective_quad.get_columns();
    double sum = 0.0;
    // A cell carries its row, while its column is the position i of the list that holds it.
    for (std::size_t i = 0; i < quad_columns.size() && i < cols; ++i) {
        for (const auto& cell : quad_columns[i].cells) {
            // The setters keep the matrix inside the columns; a cell outside
            // has no variable to read and adds nothing.
            if (cell.row >= cols) continue;
            sum = sum + (cell.value * x.get(cell.row)) * x.get(i);
        }
    }
    return sum;
}

// Gives the value of each row at x, and 0 for a row without cells. If largest_term is given, it
// receives the largest absolute term of each row, which shows how much cancelled out: terms 1e9,
// -1e9 and 0.5 give an activity of 0.5 and a largest term of 1e9. When matrix_released is set,
// storage must not be null.
std::vector<double> lp_model::row_activities(const vec_type& x, std::vector<double>* largest_term) const {
    // One pass down the columns. Each row still adds its terms by rising
    // column, as a walk along the row would, so the sums are the same to the
    // last bit. A released matrix's cells are the storage's, in the same
    // order.
    const std::size_t rows = get_rows();
    // An x shorter than the model is accepted; the columns it lacks add nothing, as if they were
    // 0.
    const std::size_t cols = std::min<std::size_t>(get_cols(), x.size());
    std::vector<double> activity(rows, 0.0);
    if (largest_term != nullptr) largest_term->assign(rows, 0.0);
    // Both walks below add through this one lambda, so the arithmetic cannot drift apart between
    // them.
    const auto add = [&](std::size_t row, double term) {
        activity[row] = activity[row] + term;
        if (largest_term != nullptr) (*largest_term)[row] = std::max((*largest_term)[row], std::fabs(term));
    };
    if (matrix_released) {
        for (const auto& cell : storage->get_cells())
            if (cell.row < rows && cell.col < cols) add(cell.row, cell.value * x.get(cell.col));
        return activity;
    }
    const auto& columns = constraint_matrix.get_columns();
    const std::size_t walked = std::min<std::size_t>(cols, columns.size());
    for (std::size_t j = 0; j < walked; ++j) {
        const double xj = x.get(j);
        for (const auto& cell : columns[j].cells)
            if (cell.row < rows) add(cell.row, cell.value * xj);
    }
    return activity;
}

// Walks the cells as row_activities() does, but passes the coefficient, the value and the column's
// settled flag to the row's accumulator separately instead of adding up plain products. It needs
// the storage under the same condition.
std::vector<zb::math::row_sum> lp_model::row_sums(const vec_type& x, const std::vector<bool>& settled) const {
    const std::size_t rows = get_rows();
    // The shortest of the three decides, so a column without a value or without a flag is left out
    // of the sums.
    const std::size_t cols = std::min<std::size_t>({get_cols(), x.size(), settled.size()});
    std::vector<zb::math::row_sum> sums(rows);
    if (matrix_released) {
        for (const auto& cell : storage->get_cells())
            if (cell.row < rows && cell.col < cols) sums[cell.row].add(cell.value, x.get(cell.col), settled[cell.col]);
        return sums;
    }
    const auto& columns = constraint_matrix.get_columns();
    const std::size_t walked = std::min<std::size_t>(cols, columns.size());
    for (std::size_t j = 0; j < walked; ++j) {
        const double xj = x.get(j);
        // The flag is read once per column and passed on with each of its cells.
        const bool moved = settled[j];
        for (const auto& cell : columns[j].cells)
            if (cell.row < rows) sums[cell.row].add(cell.value, xj, moved);
    }
    return sums;
}

// Checks the stored solution against the column limits and row borders of the model; the variable
// types and row kinds come from the storage. It does not stop at the first failure but logs each
// one, and it returns true when no column lies outside its limits and no row outside its borders.
// Nothing is changed.
bool lp_model::solution_verification(bool show, double in_eps) const {
    // The sign of the tolerance does not matter: -1e-6 works as 1e-6.
    const double eps = std::fabs(in_eps);
    if (!storage) {
        ZB_LOG_CORE(warning, "LP storage for solution verification is null.");
        return false;
    }
    const lp_storage& st = *storage;
    if (!solution.is_valid()) {
        ZB_LOG_CORE(warning, "LP solution is invalid during verification. Model name = <%s>; objective value = %s",
                    st.get_model_name(), number_text(solution.get_objective_value(), "%g"));
        return false;
    }
    const std::size_t rows = get_rows();
    const std::size_t cols = get_cols();
    // x must match the columns exactly, while the limit and border arrays may be longer; the loops
    // below read them without further checks.
    const vec_type& x = solution.get_full_x();
    if (x.size() != cols || lower_limits.size() < cols || upper_limits.size() < cols || left_borders.size() < rows ||
        right_borders.size() < rows) {
        ZB_LOG_CORE(warning,
                    "LP solution X count (%zd) or model arrays do not fit the model [rows = %zd, cols = %zd]: "
                    "verification refused.",
                    x.size(), rows, cols);
        return false;
    }

    // True when v lies within eps of target. A NaN is near nothing, because both comparisons fail.
    auto near = [eps](double v, double target) { return v + eps >= target && v - eps <= target; };
    std::size_t invalid_vars = 0;
    for (std::size_t j = 0; j < cols; ++j) {
        const double v = x.get(j);
        const double l = lower_limits.get(j);
        const double u = upper_limits.get(j);
        const var_type t = st.get_var_type(j);
        // A semi-continuous or semi-integer column takes 0 or a value
        // within its limits.
        const bool semi_zero = (t == var_type::semi || t == var_type::semi_int) && near(v, 0.0);
        // For a semi column with limits 2 and 10, the value 0 passes and 1 fails. A NaN fails both
        // tests, even between infinite limits.
        const bool lower_ok = semi_zero || v >= l - eps;
        const bool upper_ok = semi_zero || u + eps >= v;
        if (!lower_ok) ZB_LOG_CORE(warning, "var %3zd: lower (%12g) <= x (%12g) \t <--- failed", j, l, v);
        if (!upper_ok) ZB_LOG_CORE(warning, "var %3zd: x (%12g) <= upper (%12g) \t <--- failed", j, v, u);
        // A column counts once even when both of its limits fail.
        if (!lower_ok || !upper_ok) ++invalid_vars;
        if (t == var_type::integer || t == var_type::semi_int) {
            double whole = 0.0;
            // The distance to a whole number may show on either side: 3.0000001 leaves a fraction
            // near 0 and 2.9999999 one near 1, so both ends are tested. The absolute value covers
            // negative x.
            const double f = std::fabs(std::modf(v, &whole));
            if (!near(f, 0.0) && !near(f, 1.0))
                ZB_LOG_CORE(warning,
                            "var %3zd: x (%12g = %.12f) is not integer (integral) variable; eps = %f \t <--- failed",
                            j, v, v, eps);
        } else if (t == var_type::binary) {
            if (!near(v, 0.0) && !near(v, 1.0))
                ZB_LOG_CORE(warning, "var %3zd: x (%12g) is not binary (boolean) variable \t <--- failed", j, v);
        }
    }
    if (invalid_vars != 0)
        ZB_LOG_CORE(warning, "Verification of variable limits failed: invalid vars = %zd", invalid_vars);

    // Inequality rows get a hundredth of eps, more in proportion to an
    // objective above 1 in size; never less, so an optimum of 0 reached with
    // round-off (|o| about 1e-15) does not shrink the tolerance to nothing.
    const double o = solution.get_objective_value();
    // With eps = 1e-6, an objective of 500 gives 5e-6 and an objective of 0 gives 1e-8.
    const double row_tol = eps * 0.01 * std::max(1.0, std::fabs(o));
    const std::vector<double> activity = row_activities(x);
    std::size_t invalid_rows = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const double row_res = activity[i];
        const double left = left_borders.get(i);
        const double right = right_borders.get(i);
        // Both sides start as failed, so a kind that the switch does not handle can pass only
        // through the rule for infinite sides below. A row of kind objective is excluded from that
        // rule too.
        bool left_ok = false;
        bool right_ok = false;
        const ineq_type kind = st.get_ineq_type(i);
        switch (kind) {
            case ineq_type::less_equal:
            case ineq_type::greater_equal:
            // A row typed by borders that are both infinite (a free row read
            // back from a solver's model) or not typed at all: its borders.
            case ineq_type::unknown:
                left_ok = row_res >= left - row_tol;
                right_ok = right + row_tol >= row_res;
                break;
            case ineq_type::equality:
                // Equality rows are held to eps itself, not to the tighter row_tol.
                if (left == right) {
                    left_ok = row_res - eps <= left && left <= row_res + eps;
                    right_ok = row_res - eps <= right && right <= row_res + eps;
                } else {
                    // A ranged equality row (an MPS range): [rhs, rhs + |R|]
                    // or [rhs - |R|, rhs].
                    left_ok = row_res + eps >= left;
                    // With rhs = 10 and R = -3 the borders are 7 and 10, and any activity between
                    // them passes.
                    right_ok = right + eps >= row_res;
                }
                break;
            default:
                break;
        }
        // An infinite side bounds nothing and is never violated.
        if (kind != ineq_type::objective) {
            // Only the infinity that leaves a side open counts; a left border of +infinity still
            // has to pass the test above.
            if (left == -c_infinity) left_ok = true;
            if (right == c_infinity) right_ok = true;
        }
        if (!left_ok || !right_ok) {
            ZB_LOG_CORE(warning,
                        "row %3zd: left (%12g) <= row_res (%12g) <= right (%12g) \t <--- boundaries violation: %s "
                        "%s;\t row_name <%s>",
                        i, left, row_res, right, left_ok ? "" : "left", right_ok ? "" : "right",
                        st.get_row_info(i).get_name());
            ++invalid_rows;
        }
    }
    if (invalid_rows != 0)
        ZB_LOG_CORE(warning, "Verification of equation bounds failed: invalid rows = %zd", invalid_rows);

    const bool ok = invalid_vars == 0 && invalid_rows == 0;
    if (ok)
        ZB_LOG_CORE(info,
                    "solution verify : successful. Variable limits = %zd (columns); equation bounds = %zd (rows)",
                    cols, rows);
    return ok;
}

}  // namespace zb::lp
