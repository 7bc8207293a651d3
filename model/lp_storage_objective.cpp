// LP storage: the linear and quadratic objective.

#include <algorithm>
#include <cstddef>

#include "core/services/log.h"
#include "model/linear_expression.h"
#include "model/lp_storage.h"
#include "model/quad_expression.h"

namespace zb::lp {

// Only ever grows the vector, and new slots hold 0. It can stay shorter than the column count, so
// readers must check the index against its size too.
void lp_storage::update_objective_size(u64 n) {
    if (objective.size() < n) objective.resize(n, 0.0);
}

double lp_storage::get_objective_coef(u64 i) const {
    // A column past the end of the vector has had no coefficient stored and reads as 0, like an
    // index beyond the last column.
    return i < get_col_count() && i < objective.size() ? objective[i] : 0.0;
}

u64 lp_storage::calc_non_zero_objective_cell_count() const {
    u64 n = 0;
    for (double v : objective)
        if (is_non_zero(v)) ++n;
    return n;
}

bool lp_storage::add_objective_item(u64 i, double v) {
    if (i >= get_col_count()) return false;
    // Growth comes before the zero test, so a near-zero v returns false but still leaves slots up
    // to i.
    update_objective_size(i + 1);
    if (is_near_zero(v)) return false;
    // Replaces instead of accumulating: 3 and then 4 for the same column leaves 4. A near-zero
    // value never gets here, so it cannot erase an earlier coefficient.
    objective[i] = v;
    update_value_range(v);
    return true;
}

void lp_storage::clear_objective_coefficients() {
    // The length stays, as do the offset, the name and the quadratic part.
    for (u64 i = 0; i < objective.size(); ++i) objective[i] = 0.0;
}

bool lp_storage::add_objective_from_expression(const linear_expression& expression, const std::string& name) {
    // The name is settled first, whatever follows.
    if (!name.empty())
        objective_name = name;
    else if (objective_name.empty())
        objective_name = "target";

    const u64 cols = get_col_count();
    // On a mismatch the offset and coefficients stay untouched; only the name may have changed.
    if (expression.get_var_count() != cols) {
        ZB_LOG_CORE(warning,
                    "Add objective from expression: <linear_expression> variable count (%zd) != storage variable "
                    "count (%zd)",
                    static_cast<std::size_t>(expression.get_var_count()), static_cast<std::size_t>(cols));
        return false;
    }
    objective_offset = expression.get_constant();
    // Columns the expression does not mention keep their coefficients.
    for (const auto& term : expression.get_linear_coefficients().get_cells()) {
        if (term.idx >= cols) continue;
        update_objective_size(term.idx + 1);
        // A near-zero term also leaves the old coefficient standing: a column at 5 given a term of
        // 0 keeps 5.
        if (is_near_zero(term.value)) continue;
        objective[term.idx] = term.value;
        update_value_range(term.value);
    }
    // Slots from earlier calls count too. A constant-only expression on a storage with no slots
    // yet returns false, although its offset has been stored.
    return !objective.empty();
}

bool lp_storage::init_objective_quad(u64 n) { return objective_quad.init(0, n, n); }

bool lp_storage::is_objective_quadratic() const {
    // Dimensions alone do not make the objective quadratic: a freshly initialised n-by-n matrix
    // has no cells.
    return objective_quad.get_cell_count() > 0 && objective_quad.get_rows() > 0 && objective_quad.get_cols() > 0;
}

bool lp_storage::set_objective_quad_item(u64 i, u64 j, double v) {
    const u64 cols = get_col_count();
    if (i >= cols || j >= cols || is_near_zero(v)) return false;
    // A smaller matrix grows as a square, so it stays n-by-n.
    const u64 n = std::max(i, j) + 1;
    objective_quad.update_row_count(n);
    objective_quad.update_column_count(n);
    // Each pair is kept once, in the lower triangle: (1, 3) and (3, 1) both become row 3, column
    // 1, in a matrix of at least 4 by 4. The getter must fold its indexes the same way.
    objective_quad.set_cell_value(std::max(i, j), std::min(i, j), v, false);
    update_value_range(v);
    return true;
}

double lp_storage::get_objective_quad_item(u64 i, u64 j) const {
    const u64 cols = get_col_count();
    if (i >= cols || j >= cols) return 0.0;
    // The matrix answers 0 for a position outside it.
    return objective_quad.get(std::max(i, j), std::min(i, j));
}

bool lp_storage::add_objective_from_quad_expression(const quad_expression& expression, const std::string& name) {
    // The linear part goes first; if it fails, the existing quadratic entries survive.
    if (!add_objective_from_expression(expression, name)) {
        ZB_LOG_CORE(warning, "Addition of objective coef from expression failed");
        return false;
    }
    const u64 n = get_col_count();
    // Earlier quadratic entries are gone in every case; a storage without
    // columns keeps the old dimensions (the matrix refuses a 0 x 0 shape).
    if (!objective_quad.init(0, n, n)) objective_quad.clear();

    const quad_matrix_type& source = expression.get_quad_coefficients();
    // Returning here does not undo anything: the linear part is already stored and the earlier
    // quadratic entries are gone.
    if (source.get_cell_count() == 0 || source.get_rows() != source.get_cols()) {
        ZB_LOG_CORE(error,
                    "Sparse matrix of quadratic coefficients of objective function is not square: rows = %zd, cols = "
                    "%zd",
                    static_cast<std::size_t>(source.get_rows()), static_cast<std::size_t>(source.get_cols()));
        return false;
    }
    const auto& columns = source.get_columns();
    for (u64 c = 0; c < columns.size(); ++c) {
        for (const auto& cell : columns[c].cells) {
            const u64 r = cell.row;
            // The source may be larger than the storage; with 4 columns, a cell at (1, 5) is
            // skipped.
            if (r >= n || c >= n || is_near_zero(cell.value)) continue;
            // Both (r, c) and (c, r) land on one lower-triangle entry; the one
            // visited later wins.
            objective_quad.set_cell_value(std::max(r, c), std::min(r, c), cell.value, false);
            update_value_range(cell.value);
        }
    }
    return objective_quad.get_cell_count() > 0;
}

}  // namespace zb::lp
