/*
 * Prepares the working model and offers products with the extended matrix, in which each row adds
 * a unit column. assign_from first sizes the storage through dual_init_memory, then copies the
 * data of the given model, and last empties what an earlier iteration left behind. The sizing step
 * also sets the starting basis, so it has to come before anything that reads the index lists.
 */
#include "solvers/kova/model/dual_model.h"

#include "core/services/log.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {


dual_model::dual_model() = default;

dual_model::dual_model(const zb::lp::lp_model& model) : zb::lp::lp_model(model) {}

dual_model::~dual_model() = default;

void dual_model::reset_pivot_choice() {
    leaving_row = c_no_index;
    entering_position = c_no_index;
    leaving_variable = c_no_index;
    entering_variable = c_no_index;
}

bool dual_model::assign_from(const zb::lp::lp_model& model) {
    if (!dual_init_memory(model.get_rows(), model.get_cols())) {
        ZB_LOG_TO(kova, error, "Unable to initialization Dual model");
        return false;
    }
    if (!fill_data_from(model)) {
        ZB_LOG_TO(kova, error, "Unable to fill data from another model");
        return false;
    }
    non_basic_costs.clear(true);
    pivot_row.clear(true);
    pivot_column.clear(true);
    flipped_positions.clear();
    flipped_columns.clear(true);
    reset_pivot_choice();
    return true;
}

bool dual_model::dual_init_memory(u64 rows, u64 cols) {
    if (!init_memory(rows, cols, true)) return false;
    // Scale factors of an earlier model must not survive into this one.
    reset_scaling();
    multi_basis = std::make_shared<zb::lp::multi_basis_t<double>>();
    if (!multi_basis) {
        ZB_LOG_TO(kova, error, "Multi-basis was not created.");
        return false;
    }
    multi_basis->init(rows);
    // The all-logical basis: with 3 columns and 2 rows, variables 0, 1, 2 are non-basic and 3, 4
    // are basic.
    non_basic_list.fill_range(cols, 0);
    basic_list.fill_range(rows, cols);
    logical_values.assign(rows, 0.0);
    row_rhs.assign(rows, 0.0);
    bound_shifts.assign(cols + rows, 0.0);
    objective_constant = 0.0;
    primal_infeasibility = 0.0;
    dual_step = 0.0;
    return true;
}

bool dual_model::dot_vector(vec_type& out, const vec_type& y) const {
    const u64 n = get_cols();
    const u64 m = get_rows();
    // Resized and zeroed before y is read, so out must not be the same vector as y.
    out.assign(n + m, 0.0);
    double* result = raw_data(out);
    const double* values = y.get_data();
    // Entries of y beyond its length count as zero.
    const u64 known = y.size();
    const auto& columns = constraint_matrix.get_columns();
    for (u64 j = 0; j < n; ++j) {
        double sum = 0.0;
        for (const auto& cell : columns[j].cells)
            if (cell.row < known) sum = sum + cell.value * values[cell.row];
        result[j] = sum;
    }
    // The unit columns pass y through: with A = [3 4] and y = (2), the result is (6, 8, 2).
    for (u64 i = 0; i < m && i < known; ++i) result[n + i] = values[i];
    return true;
}

dual_model::vec_type dual_model::get_extend_full_x() const {
    vec_type full;
    full.assign_from(solution.x);
    full.insert_to_end(logical_values);
    return full;
}

}  // namespace zb::kova
