// Starting basis: the triangular crash that fills the positions emptied of
// fixed logicals with columns keeping the basis triangular, and the two
// crash rules that exist only as messages.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/services/log.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/var_types.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {

namespace {

// Every cell of a crash candidate in a covered row is at most `limit` times
// that row's pivot: a solve with the triangular basis multiplies by no more
// than that per row.
template <typename Cells>
bool cells_within_growth(const Cells& cells, const zb::zb_vector<bool>& uncovered,
                         const zb::zb_vector<double>& row_pivot, double limit) {
    // The candidate's own pivot row is still marked uncovered when this runs, so its pivot cell is
    // skipped. With limit 10 and a row pivot of 0.5, a cell of 5 passes and one of 5.1 does not.
    // row_pivot has entries only when the growth is bounded.
    for (const auto& cell : cells)
        if (!uncovered[cell.row] && std::fabs(cell.value) > limit * row_pivot[cell.row]) return false;
    return true;
}

}  // namespace

// The smallest category leaves the crash heap first. A column without variable data shares the
// last rank with the default case.
zb::u64 BasisRepresentation::get_column_category(u64 j) const {
    if (!variables || j >= variables->size()) return 5;
    switch (variables->bound_types[j]) {
        case variable_bound_type::free:
            return 2;
        case variable_bound_type::lower_bounded:
        case variable_bound_type::upper_bounded:
            return 3;
        case variable_bound_type::boxed:
            return 4;
        default:
            return 5;
    }
}

// Smaller is preferred. A boxed column adds lower minus upper, so with zero cost [0, 10] scores
// -10 and goes before [0, 1] at -1. scale must not be zero.
double BasisRepresentation::get_column_penalty(u64 j, double scale) const {
    double penalty = std::fabs(model->get_objective_coef(j)) / scale;
    if (!variables || j >= variables->size()) return penalty;
    switch (variables->bound_types[j]) {
        case variable_bound_type::lower_bounded:
            penalty = penalty + variables->lower_bounds[j];
            break;
        case variable_bound_type::upper_bounded:
            penalty = penalty - variables->upper_bounds[j];
            break;
        case variable_bound_type::boxed:
            penalty = penalty + variables->lower_bounds[j] - variables->upper_bounds[j];
            break;
        default:
            break;
    }
    return penalty;
}

triangular_entry BasisRepresentation::get_triangular_entry(u64 j, double scale) const {
    const u64 n = structural_count();
    const u64 m = row_count();
    triangular_entry entry;
    entry.category = get_column_category(j);
    // The whole column counts, cells in covered rows included, so the value does not change while
    // the crash runs.
    if (j < n)
        entry.nonzeros = model->get_constraint_matrix().get_columns()[j].cells.size();
    else
        entry.nonzeros = j < n + m ? 1 : 0;
    entry.penalty = get_column_penalty(j, scale);
    entry.column = j;
    return entry;
}

// A column with exactly one cell left in uncovered rows takes that row as its pivot; covering the
// row may leave other columns with one cell. The other cells of a pick thus lie in rows covered
// before it, which keeps the basis triangular in pick order. Row e and heading position e are the
// same index. Rows for which no candidate qualifies keep empty_position, and the result is still
// true.
bool BasisRepresentation::complete_triangular_basis(index_list& heading, bool only_zero_cost_columns,
                                                    double cost_scale_factor, double pivot_tolerance,
                                                    double growth_limit) const {
    if (!model) return true;
    const u64 m = row_count();
    const u64 n = structural_count();
    const u64 total = n + m;
    const auto& columns = model->get_constraint_matrix().get_columns();
    const auto& costs = model->get_objective_vector();

    zb::zb_vector<bool> uncovered(m, false);
    // Positions past the end of a short heading count as covered and are not filled.
    for (u64 r = 0; r < m && r < heading.size(); ++r) uncovered[r] = heading[r] == empty_position;
    // The pivot magnitude of every covered row: 1 for a logical column.
    const bool bounded = growth_limit < std::numeric_limits<double>::infinity();
    zb::zb_vector<double> row_pivot(bounded ? m : 0, 1.0);

    // The incidence pattern of the candidates on the uncovered rows, by
    // columns (cell rows) and by rows (cell numbers), with a live flag per
    // cell in place of stored values.
    zb::zb_vector<u64> col_start(total + 1, 0);
    zb::zb_vector<u64> cell_row;
    for (u64 j = 0; j < total; ++j) {
        const bool candidate = !only_zero_cost_columns || (j < costs.size() && is_zero_value(costs.get(j)));
        if (candidate) {
            if (j < n) {
                for (const auto& cell : columns[j].cells)
                    if (uncovered[cell.row]) cell_row.push_back(cell.row);
            } else if (uncovered[j - n]) {
                cell_row.push_back(j - n);
            }
        }
        col_start[j + 1] = cell_row.size();
    }
    zb::zb_vector<bool> alive(cell_row.size(), true);
    // Counting sort of the cells by row: for cell rows 2, 0, 2 and m = 3 the counts 0, 1, 0, 2
    // become the starts 0, 1, 1, 3, so row 2 owns places 1 and 2.
    zb::zb_vector<u64> row_start(m + 1, 0);
    for (const u64 r : cell_row) ++row_start[r + 1];
    for (u64 r = 0; r < m; ++r) row_start[r + 1] += row_start[r];
    zb::zb_vector<u64> row_cells(cell_row.size(), 0);
    zb::zb_vector<u64> row_cell_column(cell_row.size(), 0);
    {
        zb::zb_vector<u64> next(row_start.begin(), row_start.end() - 1);
        for (u64 j = 0; j < total; ++j)
            for (u64 t = col_start[j]; t < col_start[j + 1]; ++t) {
                const u64 place = next[cell_row[t]]++;
                row_cells[place] = t;
                row_cell_column[place] = j;
            }
    }
    zb::zb_vector<u64> remaining(total, 0);
    for (u64 j = 0; j < total; ++j) remaining[j] = col_start[j + 1] - col_start[j];

    double largest_cost = 0.0;
    for (u64 j = 0; j < costs.size(); ++j) largest_cost = std::max(largest_cost, std::fabs(costs.get(j)));
    // All-zero costs would make the penalty divide by zero, hence 1. With factor 1000 and largest
    // cost 50, a cost of 25 adds 25 / 50000 = 0.0005.
    const double scale = is_zero_value(largest_cost) ? 1.0 : cost_scale_factor * largest_cost;

    // The standard heap keeps the largest element in front; the reversed comparison brings the
    // smallest entry there.
    const auto later = [](const triangular_entry& a, const triangular_entry& b) { return b < a; };
    zb::zb_vector<triangular_entry> heap;
    for (u64 j = 0; j < total; ++j)
        if (remaining[j] == 1) heap.push_back(get_triangular_entry(j, scale));
    std::make_heap(heap.begin(), heap.end(), later);

    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const u64 d = heap.back().column;
        heap.pop_back();
        if (m == 0) continue;
        u64 live = 0;
        u64 e = 0;
        for (u64 t = col_start[d]; t < col_start[d + 1]; ++t) {
            if (!alive[t]) continue;
            ++live;
            e = cell_row[t];
        }
        // A later pick may have covered the column's last row while it waited in the heap; it then
        // has no live cell and is dropped.
        if (live != 1) continue;

        double pivot = 0.0;
        double column_max = 0.0;
        if (d < n) {
            pivot = model->get_constraint_matrix().get(e, d);
            for (const auto& cell : columns[d].cells) column_max = std::max(column_max, std::fabs(cell.value));
        } else {
            pivot = d == n + e ? 1.0 : 0.0;
            column_max = 1.0;
        }
        // The pivot is measured against the whole column: at tolerance 0.01 a maximum of 50 needs
        // a pivot of at least 0.5. A column refused here or by the growth test is not queued
        // again, since its count can only fall from 1 to 0.
        if (column_max * pivot_tolerance > std::fabs(pivot)) continue;
        if (bounded && d < n && !cells_within_growth(columns[d].cells, uncovered, row_pivot, growth_limit)) continue;

        heading[e] = d;
        if (bounded) row_pivot[e] = std::fabs(pivot);
        uncovered[e] = false;
        for (u64 place = row_start[e]; place < row_start[e + 1]; ++place) {
            const u64 j = row_cell_column[place];
            const u64 t = row_cells[place];
            if (j == d || !alive[t]) continue;
            alive[t] = false;
            // An old count of 2 means one cell is left, so a column enters the heap at most once.
            // For cells in rows 2 and 5, covering row 2 queues the column with row 5 as its pivot.
            if (remaining[j]-- == 2) {
                heap.push_back(get_triangular_entry(j, scale));
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
    }
    return true;
}

bool BasisRepresentation::complete_bixby_basis(index_list& heading) const {
    const u64 candidates = heading.size();
    ZB_LOG_TO(kova, error, "complete_bixby_basis is not implemented. Candidates size = %zd", candidates);
    return false;
}

bool BasisRepresentation::complete_maros_basis(index_list& heading, bool only_zero_cost_columns) const {
    (void)heading;
    const int flag = only_zero_cost_columns ? 1 : 0;
    ZB_LOG_TO(kova, error, "complete_maros_basis() is not implemented: only_allow_zero_cost_column = %d", flag);
    return false;
}

}  // namespace zb::kova
