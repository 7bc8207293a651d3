/*
 * Factorises a square sparse basis matrix into triangular factors, working directly on the
 * caller's data. compute_lu runs a cheap pre-pass, loads row and column counts into two queues,
 * and then alternates between choosing a pivot and handing it to update_matrix, which calls
 * eliminate for the arithmetic. Between begin_elimination and end_elimination the current cells
 * live in member arrays, not in the data's own columns, so each exit from the pivot loop must
 * write them back first. Two index spaces run through the code: stored indices name cells and
 * member arrays, while positions, which change with every exchange, key the queues and are
 * compared with the step k.
 */
#include "solvers/kova/lu_decomposition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/services/log.h"
#include "solvers/kova/engine_log.h"
#include "solvers/kova/vec_access.h"

namespace zb::kova {

// Working layout of the elimination. The cells of every stored column are
// split into the frozen part (rows already pivoted: U above the diagonal and
// the pivot) and the active part (rows still to pivot, sorted by stored
// row). Every rule of the elimination that looks at "cells whose row
// position is at least k" reads the active part alone, and a merge with the
// multipliers only ever changes active rows, so the frozen part is never
// walked again; it is merged back into sorted columns once at the end. The
// row lists hold the stored columns of each row's cells in no order and
// stand in for the row mesh, which is rebuilt at the end too.

namespace {

using u64 = unsigned long long;
// Marks a queue entry whose count is not known. Markowitz search treats a row with this priority
// as a bookkeeping error, and lower_priority leaves such an entry alone.
constexpr u64 unknown_priority = ~0ull;

template <typename Cell>
void sort_by_row(zb::zb_vector<Cell>& cells) {
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.row < b.row; });
}

}  // namespace

template <typename T>
void lu_decomposition<T>::clear_work_arrays() {
    pivot_row_cells.release();
    pivot_col_cells.release();
    multipliers.release();
    merged_col_cells.release();
}

// The queue priorities are estimates: they are lowered here but not raised when fill-in adds
// cells. That is why compute_lu counts the real cells again before it accepts a priority of 1 as a
// singleton.
template <typename T>
void lu_decomposition<T>::lower_priority(queue_type& queue, u64 key) {
    if (!queue.is_in_heap(key)) return;
    const u64 priority = queue.priority_of(key);
    // Lowering 0 would wrap around to the largest unsigned value, which is the unknown marker.
    if (priority == 0 || priority == unknown_priority) return;
    queue.update(key, priority - 1);
}

template <typename T>
void lu_decomposition<T>::begin_elimination(lu_fact_data& data, u64 k) {
    const u64 rows = data.get_rows();
    const u64 cols = data.get_cols();
    // The outer arrays only grow, so a later, smaller matrix reuses them; the loops below clear
    // just the entries this matrix needs.
    if (m_active.size() < cols) m_active.resize(cols);
    if (m_frozen.size() < cols) m_frozen.resize(cols);
    if (m_row_columns.size() < rows) m_row_columns.resize(rows);
    for (u64 r = 0; r < rows; ++r) m_row_columns[r].clear();
    for (u64 c = 0; c < cols; ++c) {
        m_active[c].clear();
        m_frozen[c].clear();
        for (const auto& cell : data.column_cells(c)) {
            // The split compares positions, but the cells keep the stored-row order of the input
            // column. The binary search in find_active and the merge in eliminate both rely on
            // that order in the active part.
            if (data.row_position(cell.row) >= k)
                m_active[c].push_back(cell);
            else
                m_frozen[c].push_back(cell);
            if (cell.row < rows) m_row_columns[cell.row].push_back(c);
        }
    }
    m_eliminating = true;
}

template <typename T>
void lu_decomposition<T>::end_elimination(lu_fact_data& data, bool materialized_next) {
    // Makes the call harmless when no elimination is open, as the flag is cleared at the end of
    // the first one.
    if (!m_eliminating) return;
    const u64 cols = data.get_cols();
    // A reordered matrix is permuted and sorted again by its materialisation,
    // which also rebuilds the mesh: the cells need no order here then.
    const bool sorted = !(materialized_next && data.is_reordered);
    for (u64 c = 0; c < cols; ++c) {
        auto& column = data.column_storage(c);
        column.clear();
        auto& frozen = m_frozen[c];
        if (sorted) {
            // Frozen cells were appended in the order their rows were pivoted, so they need
            // sorting, while the active cells have stayed sorted and can go straight into the
            // merge.
            sort_by_row(frozen);
            std::merge(frozen.begin(), frozen.end(), m_active[c].begin(), m_active[c].end(),
                       std::back_inserter(column),
                       [](const zb::math::sparse_mcell_t<T>& a, const zb::math::sparse_mcell_t<T>& b) {
                           return a.row < b.row;
                       });
        } else {
            column.swap(frozen);
            column.insert(column.end(), m_active[c].begin(), m_active[c].end());
        }
    }
    if (sorted) data.rebuild_mesh_from_columns();
    m_eliminating = false;
}

// Cleans the list in place and returns a reference to it, so the result changes with the next call
// for the same row or when fill-in is added to that row. For example, with column 2 already
// pivoted and the cell in column 7 cancelled, the list 4, 7, 4, 2 shrinks to just 4.
template <typename T>
zb::zb_vector<u64>& lu_decomposition<T>::active_row_columns(const lu_fact_data& data, u64 stored_row, u64 k) {
    // Entries go stale when their column is pivoted or their cell cancels,
    // and a cell filled in again after cancelling is listed twice: keep each
    // column once, and only while its active part holds the row.
    zb::zb_vector<u64>& list = m_row_columns[stored_row];
    if (m_column_stamp.size() < data.get_cols()) m_column_stamp.resize(data.get_cols(), 0);
    // A new stamp value voids the marks of all earlier calls without clearing the array. It is
    // raised before use, so the zeros of freshly added entries never count as a mark.
    ++m_stamp;
    u64 kept = 0;
    for (u64 t = 0; t < list.size(); ++t) {
        const u64 j = list[t];
        if (data.col_position(j) < k || m_column_stamp[j] == m_stamp) continue;
        if (find_active(j, stored_row) == m_active[j].size()) continue;
        m_column_stamp[j] = m_stamp;
        list[kept++] = j;
    }
    list.resize(kept);
    return list;
}

// Binary search, valid only while the active cells are sorted by stored row. Callers recognise a
// missing cell by comparing the result with the cell count.
template <typename T>
u64 lu_decomposition<T>::find_active(u64 stored_col, u64 stored_row) const {
    const auto& cells = m_active[stored_col];
    const auto it = std::lower_bound(cells.begin(), cells.end(), stored_row,
                                     [](const zb::math::sparse_mcell_t<T>& c, u64 row) { return c.row < row; });
    return it != cells.end() && it->row == stored_row ? static_cast<u64>(it - cells.begin()) : cells.size();
}

// Returns false for a non-square matrix, a missing or too small pivot, or inconsistent
// bookkeeping. After a failure inside the pivot loop the data holds a partly eliminated matrix,
// not the input, so a caller that wants to retry must load the basis again.
template <typename T>
bool lu_decomposition<T>::compute_lu(lu_fact_data& data) {
    const u64 n_rows = data.get_rows();
    const u64 n_cols = data.get_cols();
    if (n_rows != n_cols) {
        KOVA_LOG(error, "Basis for LU decomposition should be square matrix: rows(%zd) != cols(%zd)", n_rows, n_cols);
        return false;
    }
    const u64 n = n_rows;
    data.row_order.fill_range(n, 0);
    data.col_order.fill_range(n, 0);
    data.unpivoted_cols.clear();
    data.unpivoted_rows.clear();
    u64 k = 0;
    m_skip_events = 0;
    m_dependent_cols.clear();

    extract_singleton_columns(data, k);

    // Queue keys are positions. The full item count of a row can serve here because each column
    // moved by the pre-pass had its only remaining non-zero in the row moved with it, so later
    // rows have no non-zero cell in those columns.
    for (u64 r = k; r < n; ++r) {
        const u64 stored = data.stored_row(r);
        const u64 count = stored < n_rows ? data.row_items(stored).size() : 0;
        row_queue.push(r, count, false);
    }
    for (u64 c = k; c < n; ++c) {
        // From the first cell of an active row to the end of the column.
        const auto& cells = data.column_cells(data.stored_col(c));
        // Cells are ordered by stored row, not by position, so pivoted rows may still follow the
        // first active one and the count can be too high. With k = 2 and cells at positions 0, 5,
        // 1, 6, the count is 3 although only two are active.
        u64 first = 0;
        while (first < cells.size() && data.row_position(cells[first].row) < k) ++first;
        col_queue.push(c, cells.size() - first, false);
    }

    data.set_zero_count_threshold(std::numeric_limits<u64>::max());
    begin_elimination(data, k);

    while (k < n) {
        zb::math::matrix_cell_t<T> candidate;
        // Each pass either settles on a candidate or replaces one outdated singleton count with
        // the real one and looks again. A corrected entry no longer has priority 1, so the retries
        // come to an end.
        for (;;) {
            candidate.reset();
            // Column singleton.
            if (!col_queue.empty() && col_queue.top().priority == 1) {
                // A column singleton leaves no multipliers, so its step changes no value in the
                // other columns; it only moves their cells in the pivot row into U.
                const u64 c = col_queue.top().key;
                const auto& active = m_active[data.stored_col(c)];
                const u64 count = active.size();
                if (count > 0)
                    candidate = zb::math::matrix_cell_t<T>(data.row_position(active.back().row), c, active.back().value);
                if (count == 1) break;
                col_queue.update(c, count);
                continue;
            }
            // Row singleton.
            if (!row_queue.empty() && row_queue.top().priority == 1) {
                // With a row singleton no other active column has a cell in the pivot row, so the
                // step only computes multipliers and creates no fill-in. Neither kind of singleton
                // is put to the relative threshold test; only singular_threshold applies to them.
                const u64 r = row_queue.top().key;
                const u64 stored_row = data.stored_row(r);
                const auto& columns = active_row_columns(data, stored_row, k);
                const u64 count = columns.size();
                if (count == 1) {
                    const u64 place = find_active(columns[0], stored_row);
                    const T value = place < m_active[columns[0]].size() ? m_active[columns[0]][place].value : T(0);
                    candidate = zb::math::matrix_cell_t<T>(r, data.col_position(columns[0]), value);
                    break;
                }
                row_queue.update(r, count);
                continue;
            }
            // Markowitz search over the few columns of smallest count.
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            u64 examined = 0;
            m_examined.clear();
            m_set_aside.clear();
            while (examined < markowitz_zlatev_param && !col_queue.empty()) {
                const zb::prio_node<u64, u64> node = col_queue.pop();
                const u64 c = node.key;
                const u64 pc = node.priority;
                // Columns arrive by rising count, and a row with at least two cells gives a cost
                // of at least pc - 1. With a best cost of 2, a column of count 4 would cost 3 or
                // more, so the search stops and the popped column goes back.
                if (best < static_cast<std::int64_t>(pc) - 1) {
                    col_queue.push(c, pc, false);
                    break;
                }
                const auto& active = m_active[data.stored_col(c)];
                u64 nonzeros = 0;
                double largest = 0.0;
                for (const auto& cell : active) {
                    if (is_zero(cell.value)) continue;
                    ++nonzeros;
                    largest = std::max(largest, std::fabs(cell.value));
                }
                // Such a column can never regain a cell, because fill-in needs a non-zero in the
                // pivot row, so the run is bound to end as singular. The search still goes on with
                // the other columns, which keeps the set left for the repair small. The column is
                // recorded once by its input index and does not use up the search limit.
                if (nonzeros == 0) {
                    ++m_skip_events;
                    const u64 original = data.col_order[c];
                    if (!m_dependent_cols.is_present(original)) m_dependent_cols.push_back(original);
                    m_set_aside.push_back(node);
                    continue;
                }
                // With the default pivot_threshold of 0.001 and a largest magnitude of 50, cells
                // below 0.05 are refused, since dividing by them would give large multipliers. The
                // negated comparison below also refuses NaN.
                const double threshold = largest * pivot_threshold;
                const u64 f = pc == 0 ? 0 : pc - 1;
                for (const auto& cell : active) {
                    if (!(std::fabs(cell.value) >= threshold)) continue;
                    const u64 r = data.row_position(cell.row);
                    if (!row_queue.is_in_heap(r) || row_queue.priority_of(r) == unknown_priority) {
                        KOVA_LOG(error, "Wrong row degree for cell <%zd>", r);
                        end_elimination(data, false);
                        return false;
                    }
                    const u64 pr = row_queue.priority_of(r);
                    // The cost bounds the fill-in of the step: a row count of 3 and a column count
                    // of 4 give 2 * 3 = 6 cells. Equal costs are decided by the larger magnitude.
                    const auto cost = static_cast<std::int64_t>((pr == 0 ? 0 : pr - 1) * f);
                    if (cost < best || (cost == best && std::fabs(cell.value) > std::fabs(candidate.value))) {
                        candidate = zb::math::matrix_cell_t<T>(r, c, cell.value);
                        best = cost;
                    }
                }
                m_examined.push_back(node);
                ++examined;
            }
            // The search only looks at columns; the chosen one must be back in the queue too,
            // because eliminate swaps its key and then erases it.
            for (const auto& node : m_examined) col_queue.push(node.key, node.priority, false);
            for (const auto& node : m_set_aside) col_queue.push(node.key, node.priority, false);
            break;
        }

        // A candidate that is still reset means that no column offered a usable pivot. The working
        // cells are written back before the remaining rows and columns are reported.
        if (candidate.row == zb::math::no_index || candidate.col == zb::math::no_index ||
            std::fabs(candidate.value) < singular_threshold) {
            end_elimination(data, false);
            report_singular(data, k, n);
            return false;
        }
        if (!update_matrix(data, k, candidate)) {
            KOVA_LOG(warning, "Failed to update matrix: cur_obs_col = %zd, pivot[%zd, %zd] = %f", k, candidate.row,
                     candidate.col, candidate.value);
            end_elimination(data, false);
            return false;
        }
        ++k;
    }

    // The elimination stores no zero cell, so the zero-cell purge that the
    // limit asks for never has anything to do before the materialisation.
    end_elimination(data, true);
    data.set_zero_count_threshold(zero_count_limit);
    if (data.get_zero_cell_count() > 0 && data.get_zero_cell_count() >= zero_count_limit) data.delete_zero_cells();
    // This must follow end_elimination: for a reordered matrix that call left the columns unsorted
    // and the row mesh unbuilt, counting on this step to do both.
    data.materialize_reordering();
    return true;
}

// Lists everything from position k on: with n = 5 and a stop at k = 3, the input indices at
// positions 3 and 4. The logged dependent columns can be fewer, as they include only those a
// search found empty.
template <typename T>
void lu_decomposition<T>::report_singular(lu_fact_data& data, u64 k, u64 n) {
    data.unpivoted_cols.clear();
    data.unpivoted_rows.clear();
    for (u64 j = k; j < n; ++j) {
        data.unpivoted_cols.push_back(data.col_order[j]);
        data.unpivoted_rows.push_back(data.row_order[j]);
    }
    std::string columns;
    const u64 listed = std::min<u64>(32, m_dependent_cols.size());
    for (u64 i = 0; i < listed; ++i) {
        if (i > 0) columns += ", ";
        columns += std::to_string(m_dependent_cols[i]);
    }
    if (m_dependent_cols.size() > 32) columns += ", ...";
    const u64 deficit = m_dependent_cols.size();
    const u64 skips = m_skip_events;
    const double threshold = singular_threshold;
    KOVA_LOG(error,
             "Basis matrix is singular! No valid pivot at step %zd of %zd (threshold = %g); rank deficit >= %zd; "
             "skip events = %zd; dependent orig cols = [%s]",
             k, n, threshold, deficit, skips, columns);
}

// No arithmetic is needed here: a moved column has no non-zero below its diagonal, so it brings no
// multipliers and leaves the other columns unchanged. compute_lu ignores the result and relies on
// k alone.
template <typename T>
bool lu_decomposition<T>::extract_singleton_columns(lu_fact_data& data, u64& k) {
    const u64 n = data.get_cols();
    if (k >= n) return false;
    bool found = false;
    // Sweeps repeat because taking a row can create new singletons. If one column has only row 1
    // and another has rows 1 and 2, moving the first leaves the second with row 2 alone.
    for (;;) {
        found = false;
        for (u64 i = k; i < n; ++i) {
            u64 count = 0;
            u64 row = 0;
            double value = 0.0;
            for (const auto& cell : data.column_cells(data.stored_col(i))) {
                if (is_zero(cell.value)) continue;
                const u64 r = data.row_position(cell.row);
                if (r < k) continue;
                if (++count == 2) break;
                row = r;
                value = cell.value;
            }
            if (count != 1 || !(std::fabs(value) >= singular_threshold)) continue;
            // Ending here leaves nothing half done: k has not advanced, so compute_lu queues this
            // column with the rest, and its main loop handles them.
            if (row == k) return found;
            if (!data.swap_rows(row, k)) return found;
            // The order arrays must follow each exchange, or the factors could no longer be mapped
            // back to the input rows and columns.
            std::swap(data.row_order[row], data.row_order[k]);
            if (i == k) return found;
            if (!data.swap_cols(i, k)) return found;
            std::swap(data.col_order[i], data.col_order[k]);
            ++k;
            found = true;
        }
        if (!(found && k < n)) return found;
    }
}

template <typename T>
bool lu_decomposition<T>::update_matrix(lu_fact_data& data, u64 k, const zb::math::matrix_cell_t<T>& pivot) {
    const u64 n_rows = data.get_rows();
    const u64 n_cols = data.get_cols();
    if (k >= n_rows || k >= n_cols) {
        KOVA_LOG(error, "Update matrix: current observed column and row = cur_obs_col(%zd) >= rows(%zd) or >= cols(%zd)",
                 k, n_rows, n_cols);
        return false;
    }
    if (data.row_order.size() != n_rows || data.col_order.size() != n_cols) {
        const u64 row_size = data.row_order.size();
        const u64 col_size = data.col_order.size();
        KOVA_LOG(error,
                 "Update matrix: row permutation size(%zd) != rows(%zd) or column permutation size(%zd) != cols(%zd)",
                 row_size, n_rows, col_size, n_cols);
        return false;
    }
    // Called on its own, the step works on a layout of its own.
    const bool standalone = !m_eliminating;
    // A standalone call splits and rebuilds the whole matrix for a single step, which is why
    // compute_lu keeps one layout open across all its steps.
    if (standalone) begin_elimination(data, k);
    const bool ok = eliminate(data, k, pivot);
    if (standalone) end_elimination(data, false);
    return ok;
}

template <typename T>
bool lu_decomposition<T>::eliminate(lu_fact_data& data, u64 k, const zb::math::matrix_cell_t<T>& pivot) {
    const u64 r0 = pivot.row;
    const u64 c0 = pivot.col;
    const T p = pivot.value;
    // Matrix, order array and queue must change together, since queue keys are positions. After
    // both exchanges the pivot sits at position k, and its row and column leave the queues.
    if (r0 != k && data.swap_rows(r0, k)) {
        std::swap(data.row_order[r0], data.row_order[k]);
        if (!row_queue.swap_keys(r0, k)) return false;
    }
    if (c0 != k && data.swap_cols(c0, k)) {
        std::swap(data.col_order[c0], data.col_order[k]);
        if (!col_queue.swap_keys(c0, k)) return false;
    }
    row_queue.erase(k, false);
    col_queue.erase(k, false);
    if (is_zero(p)) {
        KOVA_LOG(error, "Update LU matrix: zero pivot value");
        return false;
    }

    // The pivot row right of the pivot, in stored-column order.
    pivot_row_cells.clear();
    const u64 pivot_row = data.stored_row(k);
    for (const u64 stored_col : active_row_columns(data, pivot_row, k)) {
        const u64 c = data.col_position(stored_col);
        if (c <= k) continue;
        const u64 place = find_active(stored_col, pivot_row);
        const T value = place < m_active[stored_col].size() ? m_active[stored_col][place].value : T(0);
        pivot_row_cells.push_back(zb::math::matrix_cell_t<T>(k, c, value));
    }
    // Row lists have no fixed order, so sorting makes the sequence of column updates independent
    // of how the list was filled.
    std::sort(pivot_row_cells.begin(), pivot_row_cells.end(),
              [&data](const zb::math::matrix_cell_t<T>& a, const zb::math::matrix_cell_t<T>& b) {
                  return data.stored_col(a.col) < data.stored_col(b.col);
              });

    // The pivot column: its active cells become the pivot and the
    // multipliers, and the whole column leaves the active part. Once pivoted
    // it also leaves the row lists (lazily), which therefore need no update.
    multipliers.clear();
    // With a pivot of 4, a cell of 2 below it becomes the multiplier 0.5. Multipliers inherit the
    // stored-row order of the active cells, which the merge below needs.
    const T inverse = T(1) / p;
    const u64 pivot_col = data.stored_col(k);
    auto& frozen = m_frozen[pivot_col];
    for (const auto& cell : m_active[pivot_col]) {
        const u64 r = data.row_position(cell.row);
        if (r == k) {
            frozen.push_back(zb::math::sparse_mcell_t<T>(cell.row, p));
            continue;
        }
        const T l = cell.value * inverse;
        if (!is_zero(l)) {
            frozen.push_back(zb::math::sparse_mcell_t<T>(cell.row, l));
            multipliers.push_back(zb::math::sparse_mcell_t<T>(cell.row, l));
        } else {
            // The cell is dropped instead of stored, so its row has one cell less.
            lower_priority(row_queue, r);
        }
    }
    m_active[pivot_col].clear();

    // Every other active column with a cell in the pivot row: that cell
    // becomes part of U; a non-zero one also brings the multipliers in.
    for (const auto& entry : pivot_row_cells) {
        const u64 j = data.stored_col(entry.col);
        const T u = entry.value;
        auto& active = m_active[j];
        // A zero in the pivot row would add nothing to the other cells, so only this cell moves to
        // the frozen part and the merge is skipped.
        if (is_zero(u)) {
            const u64 place = find_active(j, pivot_row);
            if (place < active.size()) {
                m_frozen[j].push_back(active[place]);
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(place));
            }
            continue;
        }
        // The buffers travel between columns with the swap below: reserve
        // once here instead of growing cell by cell.
        merged_col_cells.clear();
        merged_col_cells.reserve(active.size() + multipliers.size());
        u64 a = 0;
        u64 b = 0;
        // Merges two lists sorted by stored row, computing active - multiplier * u. Take u = 3,
        // active cells 2:10, 5:3 and 8:1 with 5 as pivot row, and multipliers 2:0.5 and 7:2. Row 2
        // becomes 8.5, row 5 goes to U, row 7 is filled with -6 and row 8 stays. An exhausted list
        // reports the largest index, so it never wins against a real row.
        while (a < active.size() || b < multipliers.size()) {
            const u64 row_a = a < active.size() ? active[a].row : ~0ull;
            const u64 row_b = b < multipliers.size() ? multipliers[b].row : ~0ull;
            if (row_a == row_b) {
                const T w = active[a].value + multipliers[b].value * (-u);
                if (!is_zero(w)) merged_col_cells.push_back(zb::math::sparse_mcell_t<T>(row_a, w));
                ++a;
                ++b;
            } else if (row_a < row_b) {
                // The pivot row is not among the multipliers, so its cell can only turn up in this
                // branch.
                if (row_a == pivot_row)
                    m_frozen[j].push_back(active[a]);
                else
                    merged_col_cells.push_back(active[a]);
                ++a;
            } else {
                const T fill = multipliers[b].value * (-u);
                if (!is_zero(fill)) {
                    merged_col_cells.push_back(zb::math::sparse_mcell_t<T>(row_b, fill));
                    // Without this entry active_row_columns would miss the new cell, and a later
                    // step pivoting on that row would leave column j out of its update.
                    m_row_columns[row_b].push_back(j);
                }
                ++b;
            }
        }
        active.swap(merged_col_cells);
        // Accounts only for the cell that went to U; fill-in is not added. A count of 3 drops to 2
        // even if the merge created two new cells.
        lower_priority(col_queue, entry.col);
    }
    return true;
}

// The member templates are defined in this source, so each further element type needs its own
// instantiation here, matching the extern declaration in the header.
template class lu_decomposition<double>;

}  // namespace zb::kova
