// Construction, copying, clearing and the accessors of zb::lp::lp_model.

#include "model/lp_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/lp_storage.h"

namespace zb::lp {

namespace {

// Copies `source` over the first entries of `target` when it is not empty
// and not longer; the target's length never changes.
void overwrite_prefix(zb::zb_vector<var_scope_type>& target, const zb::zb_vector<var_scope_type>& source) {
    // A source of 3 entries over a target of 5 replaces entries 0 to 2 and leaves 3 and 4; a
    // source of 6 is ignored whole, not cut to fit.
    if (source.empty() || target.size() < source.size()) return;
    std::copy(source.begin(), source.end(), target.begin());
}

void overwrite_prefix(zb::math::vec_t<double>& target, const zb::math::vec_t<double>& source) {
    if (source.is_empty() || target.size() < source.size()) return;
    target.fill_from(source);
}

}  // namespace

// ---- construction, copying and clearing

bool lp_model::assign_from(const lp_model& other) {
    if (this != &other) *this = other;
    return true;
}

// The scalars, matrices and solutions are taken over unconditionally, while each array is judged
// by its own length, so a call between models of different sizes can update some arrays and leave
// others. Size this model to match first if the result must be consistent.
bool lp_model::fill_data_from(const lp_model& other) {
    if (this == &other) return true;
    storage = other.storage;
    maximization = other.maximization;
    objective_offset = other.objective_offset;
    objective_scale_factor = other.objective_scale_factor;
    overwrite_prefix(objective_vector, other.objective_vector);
    overwrite_prefix(lower_limits, other.lower_limits);
    overwrite_prefix(upper_limits, other.upper_limits);
    overwrite_prefix(var_scope_types, other.var_scope_types);
    overwrite_prefix(left_borders, other.left_borders);
    overwrite_prefix(right_borders, other.right_borders);
    overwrite_prefix(row_scale, other.row_scale);
    overwrite_prefix(col_scale, other.col_scale);
    objective_quad = other.objective_quad;
    constraint_matrix = other.constraint_matrix;
    input_solution = other.input_solution;
    solution = other.solution;
    solution_information = other.solution_information;
    return true;
}

void lp_model::clear_data() {
    storage.reset();
    maximization = false;
    full_columns = false;
    objective_offset = 0.0;
    objective_scale_factor = 1.0;
    objective_vector.clear(false);
    lower_limits.clear(false);
    upper_limits.clear(false);
    var_scope_types.clear();
    left_borders.clear(false);
    right_borders.clear(false);
    clear_constraint_matrix();
    clear_objective_quad();
    row_scale.clear(true);
    col_scale.clear(true);
    input_solution.clear();
    solution.clear();
    solution_information.reset();
}

void lp_model::clear_constraint_matrix() {
    constraint_matrix.clear();
    constraint_matrix.set_initial_cell_count(0);
    // get_cells reads this count while the matrix is released, so it has to drop to 0 along with
    // the cells.
    released_cells = 0;
}

// Works in two phases: the comparison changes nothing, so any mismatch can return false with the
// matrix intact, and only a complete match leads to the release. A second call returns true at
// once.
bool lp_model::release_constraint_matrix() {
    if (matrix_released) return true;
    if (!storage) return false;
    const std::size_t rows = get_rows();
    const std::size_t cols = get_cols();
    const auto& cells = storage->get_cells();
    // Comparing the counts first avoids the walk over the cells when they cannot match.
    if (cells.size() != constraint_matrix.get_cell_count()) return false;
    // The matrix's cells column by column must meet the storage's one by
    // one (the same value, bit for bit, a NaN included).
    const auto& columns = constraint_matrix.get_columns();
    // Runs through the storage's cells in step with the matrix's, across column ends. If column 0
    // has 2 cells, the first cell of column 1 is compared with cells[2].
    std::size_t k = 0;
    for (std::size_t j = 0; j < cols && j < columns.size(); ++j) {
        for (const auto& cell : columns[j].cells) {
            if (k == cells.size()) return false;
            const auto& stored = cells[k++];
            // The bytes are compared because == would reject a NaN that equals its copy and would
            // accept 0.0 for -0.0.
            if (stored.col != j || stored.row != cell.row || stored.row >= rows ||
                std::memcmp(&stored.value, &cell.value, sizeof(double)) != 0)
                return false;
        }
    }
    // Storage cells left over mean that the walk did not meet all of them.
    if (k != cells.size()) return false;
    // The dimensions and the count are saved before destroy, since get_rows, get_cols and
    // get_cells answer from these fields once the flag is set.
    released_rows = rows;
    released_cols = cols;
    released_cells = constraint_matrix.get_cell_count();
    matrix_released = true;
    constraint_matrix.destroy();
    return true;
}

// The matrix readers go through here, so that a released matrix raises an error instead of passing
// for one without cells.
const lp_model::sp_mat_type& lp_model::held_matrix(const char* reader) const {
    if (!matrix_released) return constraint_matrix;
    throw released_matrix_error(std::string(reader) + ": the constraint matrix of model <" + get_model_name() +
                                "> was released (its solver holds the copy); its cells are the storage's");
}

void lp_model::clear_objective_quad() {
    objective_quad.clear();
    objective_quad.set_initial_cell_count(0);
}

// ---- storage-backed accessors

const std::string& lp_model::get_model_name() const {
    // The result is a reference, so the fallback must outlive the call; a static string does.
    static const std::string empty;
    return storage ? storage->get_model_name() : empty;
}

const std::string& lp_model::get_objective_name() const {
    static const std::string empty;
    return storage ? storage->get_objective_name() : empty;
}

ineq_type lp_model::get_inequality_type(std::size_t i) const {
    return storage ? storage->get_ineq_type(i) : ineq_type::unknown;
}

var_type lp_model::get_var_type(std::size_t j) const {
    return storage ? storage->get_var_type(j) : var_type::floating;
}

// Without a storage there is no sense to compare with, and the answer is false. One call of
// invert_objective_function flips the answer, a second one restores it.
bool lp_model::is_inverted_objective_function() const {
    return storage && maximization != storage->get_maximization();
}

// Walks the model's rows, not the storage's, and looks each type up, so every call costs one pass
// over the rows.
std::size_t lp_model::calc_row_count_by_type(ineq_type t) const {
    if (!storage) return 0;
    const std::size_t rows = get_rows();
    std::size_t n = 0;
    for (std::size_t i = 0; i < rows; ++i)
        if (storage->get_ineq_type(i) == t) ++n;
    return n;
}

// A row of any other type breaks the sum: 5 rows of which one is of the objective type count to 4,
// and the result is false. Without a storage the counts are 0, so only a model without rows
// passes.
bool lp_model::check_inequality_counters() const {
    return calc_equality_count() + calc_less_inequality_count() + calc_greater_inequality_count() == get_rows();
}

// ---- dimensions and matrix

std::size_t lp_model::get_nonzero_cell_count_in_col(std::size_t j) const {
    const std::size_t cols = get_cols();
    if (j < cols) return held_matrix("get_nonzero_cell_count_in_col").get_nonzero_cell_count_in_column(j);
    return j < cols + get_rows() ? 1 : 0;
}

bool lp_model::check_sizes() const {
    const std::size_t rows = get_rows();
    // With 3 structural columns and 2 rows, full_columns asks for 5 entries in each column array,
    // otherwise 3; the borders need 2 either way.
    const std::size_t n = full_columns ? get_cols() + rows : get_cols();
    return objective_vector.size() == n && lower_limits.size() == n && upper_limits.size() == n &&
           var_scope_types.size() == n && left_borders.size() == rows && right_borders.size() == rows;
}

bool lp_model::is_empty() const {
    // A model with rows and columns but no cell counts as empty too. The counts survive a release
    // of the matrix, so releasing it does not make a model empty.
    if (objective_vector.is_empty() || get_cells() == 0 || get_rows() == 0 || get_cols() == 0) return true;
    return storage && storage->is_empty();
}

double lp_model::get_cell_value(std::size_t i, std::size_t j) const {
    const std::size_t cols = get_cols();
    if (j < cols) return held_matrix("get_cell_value").get(i, j);
    // The slack column of row i is column cols + i: with 3 structural columns, column 4 holds 1 in
    // row 1 and 0 elsewhere.
    return (j < cols + get_rows() && i == j - cols) ? one : zero;
}

bool lp_model::get_a_column_data(std::size_t j, vec_type& out) const {
    const std::size_t cols = get_cols();
    const std::size_t rows = get_rows();
    if (j < cols) {
        const auto& columns = held_matrix("get_a_column_data").get_columns();
        // The zeros must be in place first, since only the stored cells are written afterwards. A
        // column past the matrix's column list stays all zero and still succeeds.
        out.assign(rows, zero);
        if (j < columns.size())
            for (const auto& cell : columns[j].cells) out.set(cell.row, cell.value);
        return true;
    }
    if (j < cols + rows) {
        out.assign(rows, zero);
        out.set(j - cols, one);
        return true;
    }
    return false;
}

bool lp_model::get_a_column_sp_data(std::size_t j, sp_vec_type& out) const {
    const std::size_t cols = get_cols();
    const std::size_t rows = get_rows();
    if (j < cols) {
        const auto& columns = held_matrix("get_a_column_sp_data").get_columns();
        out.clear(true);
        out.set_full_size(rows);
        // A structural column with no list of its own is a valid empty column: full dimension, no
        // cells, result true.
        if (j >= columns.size()) return true;
        const auto& cells = columns[j].cells;
        out.reserve_cells(cells.size());
        for (const auto& cell : cells) out.set_cell(cell.row, cell.value, true);
        return true;
    }
    if (j < cols + rows) {
        out.clear(true);
        out.set_cell(j - cols, one, true);
        return true;
    }
    return false;
}

bool lp_model::load_cell_to_constraint_matrix(std::size_t i, std::size_t j, double v) {
    return constraint_matrix.load_cell(i, j, v);
}

// ---- objective

std::size_t lp_model::calc_non_zero_objective_cell_count() const {
    std::size_t n = 0;
    // Runs over the whole array, so with full_columns the slack entries are examined as well.
    for (std::size_t j = 0; j < objective_vector.size(); ++j)
        if (!zb::is_zero_value(objective_vector.get(j))) ++n;
    return n;
}

double lp_model::get_objective_quad_item(std::size_t i, std::size_t j) const {
    // The lower triangle grows only as far as its cells reach, so the matrix
    // may have more rows than columns; every stored cell is read back.
    return objective_quad.get(std::max(i, j), std::min(i, j));
}

// Both index orders lead to one cell: (1, 3) and (3, 1) are stored at row 3, column 1.
void lp_model::set_objective_quad_item(std::size_t i, std::size_t j, double v) {
    const std::size_t cols = get_cols();
    if (i >= cols || j >= cols) return;
    const std::size_t r = std::max(i, j);
    const std::size_t c = std::min(i, j);
    // A zero is written only where the matrix already reaches, so clearing a coefficient does not
    // enlarge it.
    if (zb::is_zero_value(v)) {
        if (r < objective_quad.get_rows() && c < objective_quad.get_cols())
            objective_quad.set_cell_value(r, c, v, false);
        return;
    }
    objective_quad.set_cell_value(r, c, v, true);
}

// Coefficients, offset and sense must change together: the value at every point then only changes
// its sign, and the best points stay the same. Calling it twice restores the model.
void lp_model::invert_objective_function() {
    objective_vector.minus();
    objective_quad.mul_num(-1.0);
    objective_offset = -objective_offset;
    maximization = !maximization;
}

// `factor` must not be 0, as the scale factor is divided by it. For a linear objective with cost
// 3, offset 2 and factor 4, the model holds 12, 8 and scale 1/4; at x = 5 that gives (60 + 8) / 4
// = 17, the same as 15 + 2 before.
void lp_model::scale_linear_objective(double factor) {
    for (std::size_t j = 0; j < objective_vector.size(); ++j) objective_vector.set(j, objective_vector.get(j) * factor);
    objective_offset = objective_offset * factor;
    objective_scale_factor = objective_scale_factor / factor;
}

double lp_model::calc_objective_value(const lp_solution& s) const {
    const vec_type& x = s.get_full_x();
    // The common prefix keeps slack entries out of the sum, since x has one entry per structural
    // column.
    const std::size_t n = std::min<std::size_t>(objective_vector.size(), x.size());
    double linear = 0.0;
    for (std::size_t j = 0; j < n; ++j) linear = linear + objective_vector.get(j) * x.get(j);
    // The quadratic part refuses (with a message) a solution of another
    // length; a model without quadratic cells has nothing to refuse.
    const double quad = objective_quad.get_cell_count() != 0 ? calc_objective_quad_part(s) : 0.0;
    return objective_scale_factor * (quad + (linear + objective_offset));
}

// ---- columns

var_scope_type lp_model::scope_type_of(double lower, double upper, bool near_fixed) {
    // The order of the tests matters: fixed comes before boxed, so limits a hair apart are not
    // taken for a box. Whatever no test catches ends as positive, for example [3, +inf), but also
    // (-inf, 5] and crossed limits such as [5, 3].
    if (lower <= -infin && zb::is_zero_value(upper)) return var_scope_type::negative;
    if (lower <= -infin && upper >= infin) return var_scope_type::free;
    const bool fixed = near_fixed ? (lower - c_near_eps <= upper && upper <= lower + c_near_eps) : lower == upper;
    if (fixed) return var_scope_type::fixed;
    if (upper > lower && upper != infin && lower != -infin) return var_scope_type::boxed;
    return var_scope_type::positive;
}

// An index past the columns reads as -inf and +inf through the getters and so gives free, whereas
// is_var_free answers false for it.
var_scope_type lp_model::find_var_scope_type(std::size_t j) const {
    return scope_type_of(get_lower_limit(j), get_upper_limit(j), true);
}

std::size_t lp_model::calc_var_scope_type_count(var_scope_type t) const {
    return static_cast<std::size_t>(std::count(var_scope_types.begin(), var_scope_types.end(), t));
}

bool lp_model::is_var_free(std::size_t j) const {
    // The index is tested here because the getters' defaults for a missing column would look like
    // a free one.
    if (j >= lower_limits.size() || j >= upper_limits.size()) return false;
    return lower_limits.get(j) <= -infin && upper_limits.get(j) >= infin;
}

bool lp_model::is_var_positive(std::size_t j) const {
    if (j >= lower_limits.size() || j >= upper_limits.size()) return false;
    return zb::is_zero_value(lower_limits.get(j)) && upper_limits.get(j) >= infin;
}

bool lp_model::is_var_negative(std::size_t j) const {
    if (j >= lower_limits.size() || j >= upper_limits.size()) return false;
    return lower_limits.get(j) <= -infin && zb::is_zero_value(upper_limits.get(j));
}

bool lp_model::is_var_fixed(std::size_t j) const {
    if (j >= lower_limits.size() || j >= upper_limits.size()) return false;
    const double l = lower_limits.get(j);
    const double u = upper_limits.get(j);
    // The tolerance is absolute, 2^-51 on either side. It matters for limits near 1 or smaller;
    // around 1e6 adding it no longer changes a double, so there the limits must be equal.
    return l - c_near_eps <= u && u <= l + c_near_eps;
}

bool lp_model::is_var_boxed(std::size_t j) const {
    if (j >= lower_limits.size() || j >= upper_limits.size()) return false;
    const double l = lower_limits.get(j);
    const double u = upper_limits.get(j);
    // No tolerance here: limits of 1 and 1 + 2^-51 pass both this test and is_var_fixed, while
    // find_var_scope_type settles on fixed.
    return l > -infin && u < infin && u > l;
}

// ---- rows

std::size_t lp_model::get_non_zero_inf_left_borders() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < left_borders.size(); ++i) {
        const double v = left_borders.get(i);
        // A left border of -inf means no left side. Borders {-inf, 0, 4} give 1.
        if (v > -infin && !zb::is_zero_value(v)) ++n;
    }
    return n;
}

std::size_t lp_model::get_non_zero_inf_right_borders() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < right_borders.size(); ++i) {
        const double v = right_borders.get(i);
        // Mirrors the left side: here +inf is the missing border, so {+inf, 0, 4} also gives 1.
        if (v < infin && !zb::is_zero_value(v)) ++n;
    }
    return n;
}

// ---- solutions

void lp_model::reset_solution() { solution.init(get_cols()); }

}  // namespace zb::lp
