// Sizing an lp_model, loading it from a shared lp_storage, and growing it
// by single rows and columns.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/integer_bounds.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"

namespace zb::lp {

namespace {

// The order in which the storage's cells are loaded. A cell is appended at
// the end of its column when the rows of that column arrive in ascending
// order, so cells are loaded by ascending row: in storage order when every
// column already sees its rows ascending (the usual row-by-row building;
// the order comes back empty then), otherwise after a stable counting sort
// by row (insertion order is kept among equal positions, so a later
// duplicate still overwrites an earlier one). Either way loading stays
// linear in the cells. Cells outside rows x cols are left out and counted;
// col_counts gets the cells each column receives (duplicates included).
std::vector<std::size_t> loading_order(const lp_storage& st, std::size_t rows, std::size_t cols,
                                       std::vector<std::size_t>& col_counts, std::size_t& skipped,
                                       std::size_t& first_skipped) {
    const std::size_t n = st.get_cell_count();
    const auto& cells = st.get_cells();
    skipped = 0;
    first_skipped = n;
    bool ascending = true;
    std::vector<std::size_t> row_start(rows + 1, 0);
    col_counts.assign(cols, 0);
    {
        std::vector<std::size_t> last_row(cols, 0);
        for (std::size_t k = 0; k < n; ++k) {
            const auto& cell = cells[k];
            if (cell.row >= rows || cell.col >= cols) {
                if (skipped == 0) first_skipped = k;
                ++skipped;
                continue;
            }
            ++row_start[cell.row + 1];
            ++col_counts[cell.col];
            if (cell.row < last_row[cell.col]) ascending = false;
            last_row[cell.col] = cell.row;
        }
    }
    std::vector<std::size_t> order;
    if (ascending) return order;
    for (std::size_t i = 0; i < rows; ++i) row_start[i + 1] += row_start[i];
    order.resize(n - skipped);
    for (std::size_t k = 0; k < n; ++k) {
        const auto& cell = cells[k];
        if (cell.row < rows && cell.col < cols) order[row_start[cell.row]++] = k;
    }
    return order;
}

// True when no value of the column's kind fits between its bounds.
bool has_contradictory_bounds(const column_info& column) {
    const double l = column.get_lower_var_bound();
    const double u = column.get_upper_var_bound();
    if (!(u >= l)) return true;  // NaN bounds fail here too
    switch (column.get_var_type()) {
        case var_type::binary: {
            const bool has_zero = l - c_near_eps <= 0.0 && u + c_near_eps >= 0.0;
            const bool has_one = l - c_near_eps <= 1.0 && u + c_near_eps >= 1.0;
            return !has_zero && !has_one;
        }
        case var_type::integer: return !integer_bounds_hold_integer(l, u, c_integer_bound_tolerance);
        default:
            return false;
    }
}

}  // namespace

bool lp_model::init_memory(std::size_t rows, std::size_t cols, bool full) {
    if (rows == 0 || cols == 0) {
        ZB_LOG_CORE(warning,
                    "Invalid number of rows (%zd) or columns (%zd) in LP model for <memory initialization>.", rows,
                    cols);
        return false;
    }
    full_columns = full;
    matrix_released = false;
    contradictory_relaxation = false;
    integer_column_without_value = zb::c_no_index;
    released_rows = released_cols = released_cells = 0;
    objective_offset = 0.0;
    objective_scale_factor = 1.0;
    const std::size_t n = full ? cols + rows : cols;
    objective_vector.assign(n, zero);
    clear_objective_quad();
    lower_limits.assign(n, zero);
    upper_limits.assign(n, infin);
    var_scope_types.assign(n, var_scope_type::positive);
    left_borders.assign(rows, -infin);
    right_borders.assign(rows, infin);
    if (!constraint_matrix.init(2 * rows, rows, cols)) return false;
    solution.init(cols);
    solution_information.reset();
    return true;
}

bool lp_model::init_from_storage(const std::shared_ptr<lp_storage>& a_storage, bool check) {
    if (!a_storage || a_storage->is_empty()) {
        ZB_LOG_CORE(error, "LP storage is empty for model initialization.");
        return false;
    }
    storage = a_storage;
    return load_data_from_storage(check);
}

void lp_model::attach_storage(const std::shared_ptr<lp_storage>& a_storage) {
    storage = a_storage;
    if (!storage) return;
    maximization = storage->get_maximization();
    objective_offset = storage->get_objective_offset();
    objective_scale_factor = storage->get_objective_scale_factor();
}

bool lp_model::load_data_from_storage(bool check) {
    if (!storage || storage->is_empty()) {
        ZB_LOG_CORE(warning, "LP storage is empty.");
        return false;
    }
    const lp_storage& st = *storage;
    if (!st.check_column_infos()) {
        ZB_LOG_CORE(warning, "Invalid column infos in LP storage.");
        return false;
    }
    const std::size_t rows = st.get_row_count();
    const std::size_t cols = st.get_col_count();
    if (!init_memory(rows, cols, false)) return false;

    // Objective. The vector gets exactly one coefficient per column: a
    // shorter storage objective is padded with zeros, coefficients of
    // columns that no longer exist are dropped.
    objective_offset = st.get_objective_offset();
    objective_scale_factor = st.get_objective_scale_factor();
    maximization = st.get_maximization();
    const auto& objective = st.get_objective();
    const std::size_t kept = std::min<std::size_t>(objective.size(), cols);
    for (std::size_t j = 0; j < kept; ++j) objective_vector.set(j, objective[j]);
    std::size_t dropped = 0;
    for (std::size_t j = kept; j < objective.size(); ++j)
        if (!is_near_zero(objective[j])) ++dropped;
    if (dropped != 0)
        ZB_LOG_CORE(warning,
                    "LP storage objective has %zd coefficients (%zd non-zero) beyond the column count (%zd): "
                    "they are skipped.",
                    objective.size() - cols, dropped, cols);

    // Quadratic objective: its cells must address existing columns, since the
    // objective value reads x at both indexes of every cell.
    const sp_mat_type& quad = st.get_objective_quad();
    if (quad.get_rows() <= cols && quad.get_cols() <= cols) {
        objective_quad = quad;
    } else {
        std::size_t outside = 0;
        objective_quad.init(quad.get_cell_count(), cols, cols);
        const auto& quad_columns = quad.get_columns();
        for (std::size_t c = 0; c < quad_columns.size(); ++c) {
            for (const auto& cell : quad_columns[c].cells) {
                if (c < cols && cell.row < cols)
                    objective_quad.load_cell(cell.row, c, cell.value);
                else
                    ++outside;
            }
        }
        objective_quad.rebuild_mesh_from_column_data();
        if (outside != 0)
            ZB_LOG_CORE(warning,
                        "Quadratic objective of LP storage [rows = %zd, cols = %zd] is larger than the variable "
                        "count (%zd): %zd cells outside are skipped.",
                        quad.get_rows(), quad.get_cols(), cols, outside);
    }

    // Constraint matrix.
    constraint_matrix.set_initial_cell_count(st.get_cell_count());
    std::size_t skipped = 0;
    std::size_t first_skipped = 0;
    std::vector<std::size_t> col_counts;
    const std::vector<std::size_t> order = loading_order(st, rows, cols, col_counts, skipped, first_skipped);
    // Every column is sized once, in column order, so the blocks lie one
    // after the other and the mesh rebuild needs no relay copy.
    for (std::size_t j = 0; j < cols; ++j) constraint_matrix.reserve_column(j, col_counts[j]);
    if (order.empty()) {
        // load_cell leaves out the cells outside the model.
        for (const auto& cell : st.get_cells()) constraint_matrix.load_cell(cell.row, cell.col, cell.value);
    } else {
        for (std::size_t k : order) {
            const auto& cell = st.get_cell(k);
            constraint_matrix.load_cell(cell.row, cell.col, cell.value);
        }
    }
    constraint_matrix.rebuild_mesh_from_column_data(false);
    if (skipped != 0) {
        const auto& cell = st.get_cell(first_skipped);
        ZB_LOG_CORE(warning,
                    "LP storage has %zd cells outside the model [rows = %zd, cols = %zd]: they are skipped "
                    "(first: cell[%zd, %zd]).",
                    skipped, rows, cols, static_cast<std::size_t>(cell.row), static_cast<std::size_t>(cell.col));
    }

    // Column limits and their scope types, loaded with exact equality as the
    // test of a fixed column.
    bool contradictory = false;
    for (std::size_t j = 0; j < cols; ++j) {
        const column_info& column = st.get_col_info(j);
        const double l = column.get_lower_var_bound();
        const double u = column.get_upper_var_bound();
        lower_limits.set(j, l);
        upper_limits.set(j, u);
        var_scope_types[j] = scope_type_of(l, u, false);
        if (has_contradictory_bounds(column)) {
            ZB_LOG_CORE(warning, "Model <%s>: variable has contradictory bounds for its type: %s",
                        st.get_model_name(), column.to_string());
            // An integer column with bounds [0.3, 0.7]: its relaxation keeps
            // the point 0.5.
            if (column.get_var_type() == var_type::integer && u >= l) {
                if (integer_column_without_value == zb::c_no_index) integer_column_without_value = j;
            } else {
                contradictory = true;
            }
        }
    }

    // Row borders; names and inequality types stay in the storage.
    for (std::size_t i = 0; i < rows; ++i) {
        const row_info& row = st.get_row_info(i);
        left_borders.set(i, row.get_left_border());
        right_borders.set(i, row.get_right_border());
        if (!row.validate_border()) {
            ZB_LOG_CORE(warning, "Model <%s>: row has contradictory borders [left > right]: %s",
                        st.get_model_name(), row.to_string());
            contradictory = true;
        }
    }

    contradictory_relaxation = st.input_infeasible || contradictory;
    if (contradictory_relaxation || integer_column_without_value != zb::c_no_index) {
        ZB_LOG_CORE(warning, "Model <%s> is infeasible by its input data (contradictory bounds or borders).",
                    st.get_model_name());
        solution_information.result_status = result_status::infeasible;
    }

    const vec_type& start = st.input_solution;
    if (st.input_solution_valid && !start.is_empty() && start.size() == cols && st.input_objective_value < infin) {
        input_solution.x.assign_from(start);
        input_solution.objective_value = st.input_objective_value;
        input_solution.valid = true;
    }

    return check ? check_model_data() : true;
}

bool lp_model::add_row_to_constraint_matrix(const sp_vec_type& row, double left, double right) {
    const std::size_t i = matrix_released ? zb::c_no_index : constraint_matrix.add_new_row(row);
    if (i == zb::c_no_index) {
        ZB_LOG_CORE(error, "Unable to add new row to constraint matrix. Old matrix size: [rows = %zd, cols = %zd]",
                    get_rows(), get_cols());
        return false;
    }
    if (left_borders.size() != right_borders.size()) {
        ZB_LOG_CORE(error, "Unable to add new left and right borders. Left count (%zd) != right count (%zd)",
                    left_borders.size(), right_borders.size());
        return false;
    }
    const std::size_t rows = get_rows();
    left_borders.resize(rows, -infin);
    right_borders.resize(rows, infin);
    if (full_columns) {
        const std::size_t n = get_cols() + rows;
        objective_vector.resize(n, zero);
        lower_limits.resize(n, zero);
        upper_limits.resize(n, infin);
        var_scope_types.resize(n, var_scope_type::positive);
    }
    left_borders.set(i, left);
    right_borders.set(i, right);
    return true;
}

bool lp_model::add_column_to_constraint_matrix(const sp_vec_type& column, double lower, double upper) {
    const std::size_t rows = get_rows();
    // A cell below the last row would make the matrix grow rows that have no
    // borders (and no slack entries); such a column is refused whole.
    const bool beyond = !column.is_empty() && column.get_cells().back().idx >= rows;
    const std::size_t j = beyond || matrix_released ? zb::c_no_index : constraint_matrix.add_new_column(column);
    if (j == zb::c_no_index) {
        ZB_LOG_CORE(error,
                    "Unable to add new column to constraint matrix. Old matrix size: [rows = %zd, cols = %zd]",
                    rows, get_cols());
        return false;
    }
    if (lower_limits.size() != upper_limits.size()) {
        ZB_LOG_CORE(error,
                    "Unable to add new lower and upper variable limits. Lower count (%zd) != upper count (%zd)",
                    lower_limits.size(), upper_limits.size());
        return false;
    }
    const std::size_t n = get_cols();
    if (full_columns) {
        // The structural entries stay in front of the slack entries.
        objective_vector.resize(std::max<std::size_t>(objective_vector.size(), j), zero);
        lower_limits.resize(std::max<std::size_t>(lower_limits.size(), j), zero);
        upper_limits.resize(std::max<std::size_t>(upper_limits.size(), j), infin);
        if (var_scope_types.size() < j) var_scope_types.resize(j, var_scope_type::free);
        objective_vector.insert_at(j, zero);
        lower_limits.insert_at(j, zero);
        upper_limits.insert_at(j, infin);
        var_scope_types.insert(var_scope_types.begin() + static_cast<std::ptrdiff_t>(j), var_scope_type::free);
    } else {
        objective_vector.resize(n, zero);
        lower_limits.resize(n, zero);
        upper_limits.resize(n, infin);
        var_scope_types.resize(n, var_scope_type::free);
    }
    lower_limits.set(j, lower);
    upper_limits.set(j, upper);
    var_scope_types[j] = scope_type_of(lower, upper, true);
    solution.resize_x(n);
    return true;
}

}  // namespace zb::lp
