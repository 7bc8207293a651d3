/*
 * Factorises a square sparse matrix into L and U by right-looking elimination, choosing pivots by
 * Markowitz cost under a magnitude threshold. compute_lu moves singleton columns to the front,
 * loads the rest into linked column and row lists (the active part), and lets each eliminate step
 * turn one pivot row and column into fixed cells while updating the remainder, in a plain array
 * once that is dense enough. Cells carry stored indices, while pivots, queues and order arrays use
 * logical positions; the permutations translate. They must be loaded before the active part, and
 * store_factors or store_partial must run last to write the cells back.
 */
#include "solvers/kova/lu/lu_decomposition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/services/log.h"
#include "math/numeric.h"
#include "solvers/kova/model/engine_log.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {

namespace {
// The largest u64 stands for a count that is not known, so arithmetic on priorities must never run
// into it by wrapping round.
constexpr u64 unknown_priority = ~0ull;
// Larger than any index, so the tests against m_n reject it and std::min over real rows replaces
// it.
constexpr u64 no_position = ~0ull;
// Marks a row or column outside the dense block, either because it was pivoted before the block
// was built or because a dense step has pivoted it since.
constexpr std::uint32_t no_slot = ~0u;
// The largest dense block of the tail of an elimination (cells).
constexpr u64 dense_cell_limit = 1ull << 22;

// Capacity of a segment that must grow past `length` cells.
std::uint32_t grown_capacity(std::uint32_t length) { return length + length / 2 + 4; }

// Makes room for one more item in a full segment [start, start + capacity)
// of a pool whose used part ends at `end`. The last segment of the pool
// grows in place; any other moves to the end of the pool, which grows when
// full. Segments left behind are reclaimed by the next factorisation.
template <typename Item>
void make_room_in_segment(zb::zb_vector<Item>& pool, u64& end, u64& start, std::uint32_t& capacity,
                          std::uint32_t length) {
    if (length < capacity) return;
    // A full segment of 10 cells grows to 10 + 5 + 4 = 19 places; the constant 4 lets even a
    // segment of length 0 gain room.
    const std::uint32_t wanted = grown_capacity(length);
    // Growing in place needs both conditions: nothing lies behind the segment, and the pool
    // already has the room. Otherwise the longer segment would run into its neighbour or past the
    // pool.
    if (start + capacity == end && start + wanted <= pool.size()) {
        capacity = wanted;
        end = start + wanted;
        return;
    }
    // The resize comes before the iterator is taken because it may move the storage. For the same
    // reason a pointer into the pool must not be used across a call that makes room.
    if (end + wanted > pool.size()) pool.resize(2 * (end + wanted));
    const auto first = pool.begin() + static_cast<std::ptrdiff_t>(start);
    std::copy(first, first + static_cast<std::ptrdiff_t>(length), pool.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
    capacity = wanted;
    end += wanted;
}

}  // namespace

// Only these four step buffers are released; the pools m_cells and m_entries keep their size for
// the next factorisation.
template <typename T>
void lu_decomposition<T>::clear_work_arrays() {
    pivot_row_cells.release();
    pivot_col_cells.release();
    multipliers.release();
    merged_col_cells.release();
}

// Takes one off the count kept for a position. The counts are estimates, since fill-in never
// raises them; compute_lu therefore checks a count of 1 against the live cells and writes the real
// count back when it differs.
template <typename T>
void lu_decomposition<T>::lower_priority(queue_type& queue, u64 key) {
    if (!queue.is_in_heap(key)) return;
    const u64 priority = queue.priority_of(key);
    // Taking 1 from 0 would wrap to unknown_priority, and markowitz_column would then end the
    // factorisation with a degree error.
    if (priority == 0 || priority == unknown_priority) return;
    queue.update(key, priority - 1);
}

// ---------------------------------------------------------------- positions

template <typename T>
void lu_decomposition<T>::load_permutations(const lu_fact_data& data) {
    // The permutation maps a position to a stored index and its inverse maps back. The exchanges
    // work on these copies, so the permutations in data stay as they were until
    // store_permutations, whereas row_order and col_order in data change at once.
    const u64 rows = data.get_rows();
    const u64 cols = data.get_cols();
    m_reordered = data.is_reordered;
    if (m_reordered) {
        m_row_perm.assign_from(data.row_perm);
        m_row_inv.assign_from(data.row_inv_perm);
        m_col_perm.assign_from(data.col_perm);
        m_col_inv.assign_from(data.col_inv_perm);
    } else {
        m_row_perm.fill_range(rows, 0);
        m_row_inv.fill_range(rows, 0);
        m_col_perm.fill_range(cols, 0);
        m_col_inv.fill_range(cols, 0);
    }
}

// A matrix that came in unordered and saw no exchange still has identity maps, so there is nothing
// to write. store_partial needs this call because it keeps stored indices; store_factors does not,
// as it moves the cells to their positions.
template <typename T>
void lu_decomposition<T>::store_permutations(lu_fact_data& data) const {
    if (!m_reordered) return;
    data.row_perm.assign_from(m_row_perm);
    data.row_inv_perm.assign_from(m_row_inv);
    data.col_perm.assign_from(m_col_perm);
    data.col_inv_perm.assign_from(m_col_inv);
    data.is_reordered = true;
}

// Exchanges positions a and b of a permutation and its inverse; exchanging
// two different positions marks the matrix reordered.
template <typename T>
void lu_decomposition<T>::exchange_positions(zb::zb_vector<u64>& perm, zb::zb_vector<u64>& inverse, u64 a, u64 b) {
    if (a == b) return;
    m_reordered = true;
    // The stored indices are read before the swap because they select the inverse entries. With
    // perm [2,0,1] and inverse [1,2,0], exchanging positions 0 and 2 gives perm [1,0,2] and, by
    // swapping inverse[2] and inverse[1], inverse [1,0,2].
    const u64 stored_a = perm[a];
    const u64 stored_b = perm[b];
    std::swap(perm[a], perm[b]);
    std::swap(inverse[stored_a], inverse[stored_b]);
}

template <typename T>
bool lu_decomposition<T>::exchange_rows(u64 a, u64 b) {
    // Takes positions, not stored indices. Equal positions succeed without marking the matrix
    // reordered, and a position outside the matrix is logged and changes nothing.
    const u64 rows = m_row_perm.size();
    if (a >= rows || b >= rows) {
        ZB_LOG_CORE(error, "Unable to swap rows: <%zd> and <%zd>", a, b);
        return false;
    }
    exchange_positions(m_row_perm, m_row_inv, a, b);
    return true;
}

template <typename T>
bool lu_decomposition<T>::exchange_cols(u64 a, u64 b) {
    const u64 cols = m_col_perm.size();
    if (a >= cols || b >= cols) {
        ZB_LOG_CORE(error, "Unable to swap columns: <%zd> and <%zd>", a, b);
        return false;
    }
    exchange_positions(m_col_perm, m_col_inv, a, b);
    return true;
}

// ---------------------------------------------------------------- active part

template <typename T>
void lu_decomposition<T>::load_active(const lu_fact_data& data, u64 k) {
    // Splits the matrix at position k: cells whose row and column both stand at k or later enter
    // the active lists, the others go to m_fixed with their values unchanged. The permutations
    // must already be loaded.
    const u64 rows = data.get_rows();
    const u64 cols = data.get_cols();
    m_fixed.clear();
    m_col_start.assign(cols, 0);
    m_col_length.assign(cols, 0);
    m_col_capacity.assign(cols, 0);
    m_row_start.assign(rows, 0);
    m_row_length.assign(rows, 0);
    m_row_capacity.assign(rows, 0);
    // The marks are grown but not cleared between factorisations. That works because the updates
    // only raise m_stamp, so an old mark, or the initial 0, never equals a new one.
    if (m_row_state.size() < rows) m_row_state.resize(rows, row_state{0, T(0)});
    if (m_col_mark.size() < cols) {
        m_col_mark.resize(cols, 0);
        m_col_visit.resize(cols, 0);
        m_col_negated_u.resize(cols, T(0));
    }

    // Count the active cells (row and column at a position >= k) of every
    // stored column and row.
    for (u64 c = k; c < cols; ++c) {
        const u64 j = m_col_perm[c];
        for (const auto& cell : data.column_cells(j)) {
            if (cell.row >= rows || m_row_inv[cell.row] < k) continue;
            ++m_col_length[j];
            ++m_row_length[cell.row];
        }
    }
    // The counts become segment starts with spare room for fill-in: a column of 8 cells gets 8 + 2
    // + 2 = 12 places. The lengths return to 0 because the filling loop below uses them as write
    // cursors.
    u64 cells = 0;
    for (u64 j = 0; j < cols; ++j) {
        m_col_start[j] = cells;
        m_col_capacity[j] = m_col_length[j] + m_col_length[j] / 4 + 2;
        cells += m_col_capacity[j];
        m_col_length[j] = 0;
    }
    u64 entries = 0;
    for (u64 i = 0; i < rows; ++i) {
        m_row_start[i] = entries;
        m_row_capacity[i] = m_row_length[i] + m_row_length[i] / 4 + 2;
        entries += m_row_capacity[i];
        m_row_length[i] = 0;
    }
    // Twice the used size leaves a free tail, so full segments can move there for a while before
    // the pool itself has to grow.
    if (m_cells.size() < 2 * cells + 64) m_cells.resize(2 * cells + 64);
    if (m_entries.size() < 2 * entries + 64) m_entries.resize(2 * entries + 64);
    m_cells_end = cells;
    m_entries_end = entries;
    m_active_count = 0;
    m_dense = false;

    for (u64 c = 0; c < cols; ++c) {
        const u64 j = m_col_perm[c];
        const auto col = static_cast<u32>(j);
        for (const auto& cell : data.column_cells(j)) {
            const auto row = static_cast<u32>(cell.row);
            if (c < k || cell.row >= rows || m_row_inv[cell.row] < k) {
                m_fixed.push_back(fixed_cell{row, col, cell.value});
                continue;
            }
            // Each active cell is held twice and linked both ways: the column cell knows its place
            // in the row list, the row entry its place in the column list. Places count from the
            // segment start, so moving a segment leaves the links intact, but moving a single cell
            // means correcting its partner.
            const u32 col_place = m_col_length[j]++;
            const u32 row_place = m_row_length[row]++;
            m_cells[m_col_start[j] + col_place] = active_cell{row, row_place, cell.value};
            m_entries[m_row_start[row] + row_place] = row_entry{col, col_place};
            ++m_active_count;
        }
    }
}

template <typename T>
void lu_decomposition<T>::make_room_in_column(u32 col) {
    make_room_in_segment(m_cells, m_cells_end, m_col_start[col], m_col_capacity[col], m_col_length[col]);
}

template <typename T>
void lu_decomposition<T>::make_room_in_row(u32 row) {
    make_room_in_segment(m_entries, m_entries_end, m_row_start[row], m_row_capacity[row], m_row_length[row]);
}

// Adds a fill-in to both lists. The caller must know that the column has no cell in this row yet,
// since nothing here looks for one and a duplicate would be treated as a separate cell.
template <typename T>
void lu_decomposition<T>::append_cell(u32 col, u32 row, T value) {
    make_room_in_column(col);
    make_room_in_row(row);
    const u32 col_place = m_col_length[col]++;
    const u32 row_place = m_row_length[row]++;
    m_cells[m_col_start[col] + col_place] = active_cell{row, row_place, value};
    m_entries[m_row_start[row] + row_place] = row_entry{col, col_place};
    ++m_active_count;
}

// Closes the gap with the row's last entry, which takes constant time but gives up any order
// within the row. Removing place 1 of 4 brings entry 3 to place 1, so the cell that entry points
// to must be given row_place 1.
template <typename T>
void lu_decomposition<T>::remove_row_entry(u32 row, u32 place) {
    const u64 base = m_row_start[row];
    const u32 last = --m_row_length[row];
    if (place == last) return;
    const row_entry moved = m_entries[base + last];
    m_entries[base + place] = moved;
    m_cells[m_col_start[moved.col] + moved.col_place].row_place = place;
}

// Removes a cell from both lists, filling the gap with the column's last cell. A caller walking
// the column or the row must look at the same place again afterwards, because it now holds a cell
// not yet visited.
template <typename T>
void lu_decomposition<T>::remove_cell(u32 col, u32 place) {
    const u64 base = m_col_start[col];
    const active_cell cell = m_cells[base + place];
    remove_row_entry(cell.row, cell.row_place);
    --m_active_count;
    const u32 last = --m_col_length[col];
    if (place == last) return;
    const active_cell moved = m_cells[base + last];
    m_cells[base + place] = moved;
    m_entries[m_row_start[moved.row] + moved.row_place].col_place = place;
}

// ---------------------------------------------------------------- writing back

template <typename T>
void lu_decomposition<T>::store_factors(lu_fact_data& data) {
    // Runs after the last step, when every active cell has passed into m_fixed: multipliers below
    // the diagonal, pivots on it and U above it. The unit diagonal of L is implied and not stored.
    const u64 n = m_n;
    const bool materialize = m_reordered;
    // Fixed cells by position, zero values left out as a materialisation
    // leaves them out.
    u64 kept = 0;
    for (u64 t = 0; t < m_fixed.size(); ++t) {
        fixed_cell cell = m_fixed[t];
        if (materialize && zb::math::is_zero_value(cell.value)) continue;
        // Stored indices become logical positions here, so the written matrix is already in pivot
        // order. Without any exchange the inverses are the identity and the indices stay the same.
        cell.row = static_cast<u32>(m_row_inv[cell.row]);
        cell.col = static_cast<u32>(m_col_inv[cell.col]);
        m_fixed[kept++] = cell;
    }
    m_fixed.resize(kept);
    // Rows ascending, then (stably) columns: every column's cells come out
    // sorted by row.
    m_sorted.resize(kept);
    // A counting sort: counts go one place up, so after the running sum m_bucket[i] is the first
    // free slot of row i. Rows 0, 2, 2 with n = 3 give [0,1,1,3]: row 0 goes to slot 0, the two
    // cells of row 2 to slots 1 and 2.
    m_bucket.assign(n + 1, 0);
    for (const fixed_cell& cell : m_fixed) ++m_bucket[cell.row + 1];
    for (u64 i = 0; i < n; ++i) m_bucket[i + 1] += m_bucket[i];
    for (const fixed_cell& cell : m_fixed) m_sorted[m_bucket[cell.row]++] = cell;
    // This time the counts are not summed, since they only tell how much to reserve for each
    // column. The appends below do the splitting and keep the row order.
    m_bucket.assign(n + 1, 0);
    for (const fixed_cell& cell : m_sorted) ++m_bucket[cell.col + 1];
    for (u64 j = 0; j < n; ++j) {
        auto& column = data.column_storage(j);
        column.clear();
        column.reserve(m_bucket[j + 1]);
    }
    for (const fixed_cell& cell : m_sorted)
        data.column_storage(cell.col).push_back(zb::math::sparse_mcell_t<T>(cell.row, cell.value));
    data.rebuild_mesh_in_place();
    if (materialize) {
        data.set_materialized_state();
        return;
    }
    // compute_lu raised this threshold to the maximum for the time of the elimination; here it
    // returns to its limit. The test for more than 0 keeps a limit of 0 from asking for a deletion
    // when there is nothing to delete.
    data.set_zero_count_threshold(zero_count_limit);
    if (data.get_zero_cell_count() > 0 && data.get_zero_cell_count() >= zero_count_limit) data.delete_zero_cells();
}

template <typename T>
void lu_decomposition<T>::store_partial(lu_fact_data& data) {
    const u64 rows = data.get_rows();
    const u64 cols = data.get_cols();
    // Writes back a matrix that is only partly eliminated. Fixed cells and remaining active cells
    // are joined in m_fixed, whichever form the active part has at the moment.
    if (m_dense) {
        const u64 size = m_dense_size;
        for (u64 cs = 0; cs < size; ++cs)
            for (u64 rs = 0; rs < size; ++rs) {
                const T value = m_dense_values[cs * size + rs];
                if (value != T(0)) m_fixed.push_back(fixed_cell{m_slot_row[rs], m_slot_col[cs], value});
            }
        m_dense = false;
    }
    // In dense form the column lengths are 0, set so by enter_dense, so this loop adds nothing and
    // no cell is written twice.
    for (u64 j = 0; j < cols; ++j) {
        const u64 start = m_col_start[j];
        for (u64 t = 0; t < m_col_length[j]; ++t) {
            const active_cell& cell = m_cells[start + t];
            m_fixed.push_back(fixed_cell{cell.row, static_cast<u32>(j), cell.value});
        }
        m_col_length[j] = 0;
    }
    for (u64 i = 0; i < rows; ++i) m_row_length[i] = 0;
    // Stored layout: columns by stored index, each sorted by stored row.
    m_sorted.resize(m_fixed.size());
    // Unlike in store_factors the indices stay stored ones, which is why the permutations must be
    // written along with the cells at the end.
    m_bucket.assign(rows + 1, 0);
    for (const fixed_cell& cell : m_fixed) ++m_bucket[cell.row + 1];
    for (u64 i = 0; i < rows; ++i) m_bucket[i + 1] += m_bucket[i];
    for (const fixed_cell& cell : m_fixed) m_sorted[m_bucket[cell.row]++] = cell;
    for (u64 j = 0; j < cols; ++j) data.column_storage(j).clear();
    for (const fixed_cell& cell : m_sorted)
        data.column_storage(cell.col).push_back(zb::math::sparse_mcell_t<T>(cell.row, cell.value));
    m_fixed.clear();
    data.rebuild_mesh_in_place();
    store_permutations(data);
}

// ---------------------------------------------------------------- factorisation

template <typename T>
bool lu_decomposition<T>::compute_lu(lu_fact_data& data) {
    const u64 n_rows = data.get_rows();
    const u64 n_cols = data.get_cols();
    if (n_rows != n_cols) {
        kova_log_as(zb::logs::level_type::error, "compute_lu",
                    "Basis for LU decomposition should be square matrix: rows(%zd) != cols(%zd)", n_rows, n_cols);
        return false;
    }
    const u64 n = n_rows;
    m_n = n;
    // row_order[p] and col_order[p] tell which original position now stands at position p. They
    // are swapped with every exchange through the two pointers below, so they are up to date in
    // data even when the factorisation fails.
    data.row_order.fill_range(n, 0);
    data.col_order.fill_range(n, 0);
    data.unpivoted_cols.clear();
    data.unpivoted_rows.clear();
    m_row_order = &data.row_order;
    m_col_order = &data.col_order;
    u64 k = 0;
    m_skip_events = 0;
    m_dependent_cols.clear();
    load_permutations(data);

    // Has to come before the queues are filled: they are keyed by position, and this pass
    // exchanges positions without telling them.
    singleton_pre_pass(data, k);

    for (u64 r = k; r < n; ++r) {
        const u64 stored = m_row_perm[r];
        const u64 count = stored < n_rows ? data.row_items(stored).size() : 0;
        row_queue.push(r, count, false);
    }
    for (u64 c = k; c < n; ++c) {
        // From the first cell of an active row to the end of the column.
        const auto& cells = data.column_cells(m_col_perm[c]);
        u64 first = 0;
        while (first < cells.size() && m_row_inv[cells[first].row] < k) ++first;
        // Only the leading cells in pivoted rows are skipped. The cells are not in position order,
        // so later ones may lie in pivoted rows too, and the count is an upper bound on the active
        // cells.
        col_queue.push(c, cells.size() - first, false);
    }

    data.set_zero_count_threshold(std::numeric_limits<u64>::max());
    load_active(data, k);

    while (k < n) {
        // The block is built at most once in a factorisation and never turned back into lists. It
        // is packed again when three quarters or less remain: a block of 100 shrinks at 75 rows
        // left, then at 56.
        if (!m_dense && dense_wanted(k)) enter_dense(k);
        if (m_dense && 4 * (n - k) <= 3 * m_dense_size) shrink_dense(k);
        zb::math::matrix_cell_t<T> candidate;
        bool degree_error = false;
        // A round ends with a candidate or with none. It starts again only after a false count of
        // 1 was replaced by the real one, which is not 1, so the same key cannot hold the loop up
        // for ever.
        for (;;) {
            candidate.reset();
            // Column singleton.
            if (!col_queue.empty() && col_queue.top().priority == 1) {
                // A pivot alone in its column has no multipliers, and one alone in its row has no
                // columns to update, so neither causes fill-in; hence both are tried before the
                // search. pivot_threshold is not applied to them, only singular_threshold further
                // down.
                const u64 c = col_queue.top().key;
                u64 count = 0;
                if (column_singleton(c, count, candidate)) break;
                col_queue.update(c, count);
                continue;
            }
            // Row singleton: only the cells of active columns count, so a
            // row already pivoted has none.
            if (!row_queue.empty() && row_queue.top().priority == 1) {
                const u64 r = row_queue.top().key;
                u64 count = 0;
                if (row_singleton(r, count, candidate)) break;
                row_queue.update(r, count);
                continue;
            }
            // Markowitz search over the few columns of smallest count. The
            // first candidate of smallest cost and largest magnitude wins,
            // cells of a column taken in stored-row order.
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            u64 examined = 0;
            m_examined.clear();
            m_set_aside.clear();
            while (examined < markowitz_zlatev_param && !col_queue.empty()) {
                const zb::prio_node<u64, u64> node = col_queue.pop();
                const u64 c = node.key;
                const u64 pc = node.priority;
                // With row counts of at least 2 no cell of this column can cost less than pc - 1,
                // and the queue hands out columns by rising count. With best = 3 and pc = 5 the
                // search stops, as 3 < 4; with best = 4 it goes on, because an equal cost can
                // still win by magnitude.
                if (best < static_cast<std::int64_t>(pc) - 1) {
                    col_queue.push(c, pc, false);
                    break;
                }
                const int result = markowitz_column(c, pc, best, candidate);
                if (result < 0) {
                    degree_error = true;
                    break;
                }
                // A column without a non-zero active cell does not count towards the search limit,
                // so the search moves on to the next. It can be met again in later steps:
                // m_skip_events counts each meeting, m_dependent_cols lists the column once.
                if (result == 0) {
                    ++m_skip_events;
                    if (c < n) {
                        const u64 original = data.col_order[c];
                        if (!m_dependent_cols.is_present(original)) m_dependent_cols.push_back(original);
                    }
                    m_set_aside.push_back(node);
                    continue;
                }
                m_examined.push_back(node);
                ++examined;
            }
            if (degree_error) break;
            // Popped columns return only after the search, otherwise the next pop could bring the
            // same column again. Their priorities are unchanged, as nothing has been eliminated
            // yet.
            for (const auto& node : m_examined) col_queue.push(node.key, node.priority, false);
            for (const auto& node : m_set_aside) col_queue.push(node.key, node.priority, false);
            break;
        }
        if (degree_error) {
            const u64 r = m_degree_error_row;
            kova_log_as(zb::logs::level_type::error, "compute_lu", "Wrong row degree for cell <%zd>", r);
            store_partial(data);
            return false;
        }

        // Either no column offered a cell or the best pivot is too small to divide by. The cells
        // are written back before the report, so data holds the state reached after k steps.
        if (candidate.row == zb::c_no_index || candidate.col == zb::c_no_index ||
            std::fabs(candidate.value) < singular_threshold) {
            store_partial(data);
            report_singular(data, k, n);
            return false;
        }
        if (!eliminate(k, candidate)) {
            const u64 row = candidate.row;
            const u64 col = candidate.col;
            const T value = candidate.value;
            kova_log_as(zb::logs::level_type::warning, "compute_lu",
                        "Failed to update matrix: cur_obs_col = %zd, pivot[%zd, %zd] = %f", k, row, col, value);
            store_partial(data);
            return false;
        }
        ++k;
    }

    store_factors(data);
    return true;
}

// Counts the live cells of the column at position c and gives the pivot if there is exactly one.
// The candidate may be filled with a larger count too, so it means something only when the result
// is true.
template <typename T>
bool lu_decomposition<T>::column_singleton(u64 c, u64& count, zb::math::matrix_cell_t<T>& candidate) const {
    const u64 j = c < m_n ? m_col_perm[c] : no_position;
    count = 0;
    if (j >= m_n) return false;
    if (m_dense) {
        const u32 cs = m_col_slot[j];
        if (cs == no_slot) return false;
        const u64 size = m_dense_size;
        const T* values = &m_dense_values[cs * size];
        u64 last = 0;
        for (u64 rs = 0; rs < size; ++rs) {
            if (values[rs] == T(0)) continue;
            ++count;
            last = rs;
        }
        if (count > 0) candidate = zb::math::matrix_cell_t<T>(m_row_inv[m_slot_row[last]], c, values[last]);
        return count == 1;
    }
    count = m_col_length[j];
    if (count > 0) {
        const active_cell& cell = m_cells[m_col_start[j] + count - 1];
        candidate = zb::math::matrix_cell_t<T>(m_row_inv[cell.row], c, cell.value);
    }
    return count == 1;
}

// Finds a lone cell from the row side. The row list holds no values, so the value is fetched
// through the entry's link to the column cell.
template <typename T>
bool lu_decomposition<T>::row_singleton(u64 r, u64& count, zb::math::matrix_cell_t<T>& candidate) const {
    const u64 i = r < m_n ? m_row_perm[r] : no_position;
    count = 0;
    if (i >= m_n) return false;
    if (m_dense) {
        const u32 rs = m_row_slot[i];
        if (rs == no_slot) return false;
        const u64 size = m_dense_size;
        u64 last = 0;
        for (u64 cs = 0; cs < size; ++cs) {
            if (m_dense_values[cs * size + rs] == T(0)) continue;
            ++count;
            last = cs;
        }
        if (count == 1)
            candidate = zb::math::matrix_cell_t<T>(r, m_col_inv[m_slot_col[last]], m_dense_values[last * size + rs]);
        return count == 1;
    }
    count = m_row_length[i];
    if (count == 1) {
        const row_entry entry = m_entries[m_row_start[i]];
        const T value = m_cells[m_col_start[entry.col] + entry.col_place].value;
        candidate = zb::math::matrix_cell_t<T>(r, m_col_inv[entry.col], value);
    }
    return count == 1;
}

// Examines column position c (count pc) for the Markowitz search: 0 when it
// holds no non-zero active cell, -1 on a row without a live count (the row
// is left in m_degree_error_row), 1 otherwise, with the candidate and the
// best cost updated.
template <typename T>
int lu_decomposition<T>::markowitz_column(u64 c, u64 pc, std::int64_t& best, zb::math::matrix_cell_t<T>& candidate) {
    const u64 j = c < m_n ? m_col_perm[c] : no_position;
    // The cost of a cell is (row count - 1) * (column count - 1), an upper bound on the fill-in if
    // the counts are exact: a row of 3 and a column of 4 give 2 * 3 = 6. A count of 0 is treated
    // like 1 to keep the subtraction from wrapping.
    const u64 f = pc == 0 ? 0 : pc - 1;
    if (m_dense) {
        const u32 cs = j < m_n ? m_col_slot[j] : no_slot;
        if (cs == no_slot) return 0;
        const u64 size = m_dense_size;
        const T* values = &m_dense_values[cs * size];
        u64 nonzeros = 0;
        double largest = 0.0;
        for (u64 rs = 0; rs < size; ++rs) {
            if (values[rs] == T(0) || is_zero_value(values[rs])) continue;
            ++nonzeros;
            largest = std::max(largest, std::fabs(values[rs]));
        }
        if (nonzeros == 0) return 0;
        // Cells much smaller than the largest of their column are refused as pivots, since they
        // would give large multipliers. With a pivot_threshold of 0.1, for example, and a largest
        // magnitude of 8, only cells from 0.8 upwards compete.
        const double threshold = largest * pivot_threshold;
        // Slots follow the stored rows, so this is the stored-row order.
        for (u64 rs = 0; rs < size; ++rs) {
            const T value = values[rs];
            if (value == T(0) || !(std::fabs(value) >= threshold)) continue;
            const u64 r = m_row_inv[m_slot_row[rs]];
            if (!row_queue.is_in_heap(r) || row_queue.priority_of(r) == unknown_priority) {
                m_degree_error_row = r;
                return -1;
            }
            const u64 pr = row_queue.priority_of(r);
            const auto cost = static_cast<std::int64_t>((pr == 0 ? 0 : pr - 1) * f);
            if (cost < best || (cost == best && std::fabs(value) > std::fabs(candidate.value))) {
                candidate = zb::math::matrix_cell_t<T>(r, c, value);
                best = cost;
            }
        }
        return 1;
    }
    const u64 length = j < m_n ? m_col_length[j] : 0;
    const active_cell* cells = j < m_n ? &m_cells[m_col_start[j]] : nullptr;
    u64 nonzeros = 0;
    double largest = 0.0;
    for (u64 t = 0; t < length; ++t) {
        if (is_zero_value(cells[t].value)) continue;
        ++nonzeros;
        largest = std::max(largest, std::fabs(cells[t].value));
    }
    if (nonzeros == 0) return 0;
    const double threshold = largest * pivot_threshold;
    // The cells are in no order: the column's best cell is the smallest cost,
    // then the largest magnitude, then the smallest stored row, which is the
    // first of them in stored-row order.
    u64 pick = length;
    std::int64_t pick_cost = 0;
    double pick_magnitude = 0.0;
    // The smallest stored row is reported rather than the first one met, so the message does not
    // depend on the accidental order of the cells and names the same row as the dense branch.
    u64 bad_row = no_position;
    for (u64 t = 0; t < length; ++t) {
        const double magnitude = std::fabs(cells[t].value);
        if (!(magnitude >= threshold)) continue;
        const u64 r = m_row_inv[cells[t].row];
        if (!row_queue.is_in_heap(r) || row_queue.priority_of(r) == unknown_priority) {
            bad_row = std::min<u64>(bad_row, cells[t].row);
            continue;
        }
        const u64 pr = row_queue.priority_of(r);
        const auto cost = static_cast<std::int64_t>((pr == 0 ? 0 : pr - 1) * f);
        if (pick == length || cost < pick_cost || (cost == pick_cost && magnitude > pick_magnitude) ||
            (cost == pick_cost && magnitude == pick_magnitude && cells[t].row < cells[pick].row)) {
            pick = t;
            pick_cost = cost;
            pick_magnitude = magnitude;
        }
    }
    if (bad_row != no_position) {
        m_degree_error_row = m_row_inv[bad_row];
        return -1;
    }
    // The column's best cell now meets the best of the earlier columns. Both comparisons are
    // strict, so on a full tie the column examined first keeps the pivot.
    if (pick < length &&
        (pick_cost < best || (pick_cost == best && pick_magnitude > std::fabs(candidate.value)))) {
        candidate = zb::math::matrix_cell_t<T>(m_row_inv[cells[pick].row], c, cells[pick].value);
        best = pick_cost;
    }
    return 1;
}

// ---------------------------------------------------------------- dense tail

// The active part goes dense once a tenth of it is filled, when the block
// stays small: the remaining steps then touch the values in place, with
// exactly the operations of the sparse steps.
template <typename T>
bool lu_decomposition<T>::dense_wanted(u64 k) const {
    // The limit of 2^22 cells allows at most 2048 rows. A remainder of 100 rows goes dense from
    // 1000 active cells on, while one of fewer than 8 rows stays in the lists.
    const u64 size = m_n - k;
    if (size < 8 || size * size > dense_cell_limit) return false;
    return 10 * m_active_count >= size * size;
}

template <typename T>
void lu_decomposition<T>::enter_dense(u64 k) {
    const u64 size = m_n - k;
    m_dense_size = size;
    m_row_slot.assign(m_row_perm.size(), no_slot);
    m_col_slot.assign(m_col_perm.size(), no_slot);
    // The 0 written here only marks what is still active; the loops below replace it by the real
    // slot number, and pivoted rows and columns keep no_slot.
    for (u64 p = k; p < m_n; ++p) {
        m_row_slot[m_row_perm[p]] = 0;
        m_col_slot[m_col_perm[p]] = 0;
    }
    // Slots in stored order, so that slot order is stored-row (column) order.
    m_slot_row.clear();
    m_slot_col.clear();
    for (u64 i = 0; i < m_row_slot.size(); ++i) {
        if (m_row_slot[i] == no_slot) continue;
        m_row_slot[i] = static_cast<u32>(m_slot_row.size());
        m_slot_row.push_back(static_cast<u32>(i));
    }
    for (u64 j = 0; j < m_col_slot.size(); ++j) {
        if (m_col_slot[j] == no_slot) continue;
        m_col_slot[j] = static_cast<u32>(m_slot_col.size());
        m_slot_col.push_back(static_cast<u32>(j));
    }
    // The block is stored by column: the cell of row slot rs and column slot cs lies at cs * size
    // + rs.
    m_dense_values.assign(size * size, T(0));
    for (u64 cs = 0; cs < size; ++cs) {
        const u32 j = m_slot_col[cs];
        const u64 start = m_col_start[j];
        for (u64 t = 0; t < m_col_length[j]; ++t) {
            const active_cell& cell = m_cells[start + t];
            m_dense_values[cs * size + m_row_slot[cell.row]] = cell.value;
        }
        // The lists are emptied as their cells move over, so each active cell exists in one form
        // only and store_partial can read both forms without counting it twice.
        m_col_length[j] = 0;
    }
    for (u64 i = 0; i < m_row_length.size(); ++i) m_row_length[i] = 0;
    m_active_count = 0;
    m_dense = true;
}

// Drops the slots of the rows and columns pivoted since the block was
// built; the others keep their stored order.
template <typename T>
void lu_decomposition<T>::shrink_dense(u64 k) {
    const u64 old_size = m_dense_size;
    const u64 size = m_n - k;
    // Maps old row slots to new ones, with no_slot for pivoted rows. It must be complete before
    // the first column is copied, because every column is packed through it.
    m_dense_map.assign(old_size, no_slot);
    u64 kept = 0;
    for (u64 rs = 0; rs < old_size; ++rs) {
        const u32 s = m_slot_row[rs];
        if (m_row_slot[s] == no_slot) continue;
        m_dense_map[rs] = static_cast<u32>(kept);
        m_row_slot[s] = static_cast<u32>(kept);
        m_slot_row[kept++] = s;
    }
    m_slot_row.resize(kept);
    u64 column = 0;
    for (u64 cs = 0; cs < old_size; ++cs) {
        const u32 j = m_slot_col[cs];
        if (m_col_slot[j] == no_slot) continue;
        const T* from = &m_dense_values[cs * old_size];
        // Packing happens inside the same array. If a block of 4 loses row slot 1 and column slot
        // 1, the cell at row slot 3, column slot 2 moves from index 2 * 4 + 3 = 11 to 1 * 3 + 2 =
        // 5, a place already read.
        T* to = &m_dense_values[column * size];
        // The new column starts no later than the old one: copy forwards.
        for (u64 rs = 0; rs < old_size; ++rs)
            if (m_dense_map[rs] != no_slot) to[m_dense_map[rs]] = from[rs];
        m_col_slot[j] = static_cast<u32>(column);
        m_slot_col[column++] = j;
    }
    m_slot_col.resize(column);
    m_dense_size = size;
    m_dense_values.resize(size * size);
}

// Does one elimination step on the block. With pivot 4, a cell 2 below it gives the multiplier
// 0.5, and a cell 5 in a column whose pivot-row value is 6 becomes 5 + 0.5 * (-6) = 2.
template <typename T>
void lu_decomposition<T>::dense_step(u32 pivot_row, u32 pivot_col, T p) {
    const u64 size = m_dense_size;
    const u32 rs_pivot = m_row_slot[pivot_row];
    const u32 cs_pivot = m_col_slot[pivot_col];
    const T inverse = T(1) / p;
    // The pivot column, in stored-row order.
    m_dense_rows.clear();
    m_dense_multipliers.clear();
    if (cs_pivot != no_slot) {
        T* column = &m_dense_values[cs_pivot * size];
        for (u64 rs = 0; rs < size; ++rs) {
            const T a = column[rs];
            if (a == T(0)) continue;
            // Clearing the cell takes it out of the active block. It also clears the pivot cell
            // itself, so the walk along the pivot row below does not record the pivot a second
            // time.
            column[rs] = T(0);
            const u32 s = m_slot_row[rs];
            if (rs == rs_pivot) {
                m_fixed.push_back(fixed_cell{pivot_row, pivot_col, p});
                continue;
            }
            const T l = a * inverse;
            if (!is_zero_value(l)) {
                m_fixed.push_back(fixed_cell{s, pivot_col, l});
                m_dense_rows.push_back(static_cast<u32>(rs));
                m_dense_multipliers.push_back(l);
            } else {
                lower_priority(row_queue, row_position(s));
            }
        }
        m_col_slot[pivot_col] = no_slot;
    }
    // The pivot row, in stored-column order.
    m_update_cols.clear();
    m_update_values.clear();
    if (rs_pivot != no_slot) {
        for (u64 cs = 0; cs < size; ++cs) {
            T& cell = m_dense_values[cs * size + rs_pivot];
            const T u = cell;
            if (u == T(0)) continue;
            cell = T(0);
            const u32 j = m_slot_col[cs];
            m_fixed.push_back(fixed_cell{pivot_row, j, u});
            if (!is_zero_value(u)) {
                m_update_cols.push_back(static_cast<u32>(cs));
                m_update_values.push_back(u);
            }
        }
        m_row_slot[pivot_row] = no_slot;
    }
    // w = a + l (-u) for every multiplier row of every updated column; an
    // absent cell is 0 and gets exactly the fill-in l (-u). Results within
    // the zero tolerance leave no cell. With many multiplier rows the whole
    // column is swept with the multipliers spread out, 0 elsewhere: a + 0 (-u)
    // leaves every other cell as it is while -u is finite (a stored cell is
    // either 0 or beyond the zero tolerance).
    const u64 count = m_dense_rows.size();
    const u32* rows = m_dense_rows.data();
    const T* multipliers_of = m_dense_multipliers.data();
    // The sweep is chosen once a third of the rows have multipliers, such as 30 of 90. It touches
    // more cells but runs through memory in order instead of jumping by index.
    const bool sweep = count > 0 && 3 * count >= size;
    if (sweep) {
        m_dense_spread.assign(size, T(0));
        for (u64 q = 0; q < count; ++q) m_dense_spread[rows[q]] = multipliers_of[q];
    }
    const T* spread = m_dense_spread.data();
    for (u64 t = 0; t < m_update_cols.size(); ++t) {
        T* column = &m_dense_values[m_update_cols[t] * size];
        const T negated_u = -m_update_values[t];
        // Zero times an infinite value is NaN, which would spoil cells in rows without a
        // multiplier. A column with such a factor therefore takes the indexed loop, which touches
        // multiplier rows only.
        if (sweep && std::isfinite(negated_u)) {
            // The multiplier rows are in increasing slot order; outside
            // their range every cell stays as it is.
            for (u64 rs = rows[0]; rs <= rows[count - 1]; ++rs) {
                const T w = column[rs] + spread[rs] * negated_u;
                column[rs] = std::fabs(w) > c_zero_tolerance ? w : T(0);
            }
        } else {
            for (u64 q = 0; q < count; ++q) {
                const T w = column[rows[q]] + multipliers_of[q] * negated_u;
                column[rows[q]] = std::fabs(w) > c_zero_tolerance ? w : T(0);
            }
        }
        // The column has lost its pivot-row cell, hence one less. Fill-in and cancelled cells are
        // not counted, which leaves the priority an estimate.
        lower_priority(col_queue, col_position(m_slot_col[m_update_cols[t]]));
    }
}

// Positions below k are pivoted, so entries k to n - 1 of the order arrays name what is left over.
// The deficit in the message counts the distinct empty columns met so far, not all unpivoted ones.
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
    kova_log_as(zb::logs::level_type::error, "compute_lu",
                "Basis matrix is singular! No valid pivot at step %zd of %zd (threshold = %g); rank deficit >= %zd; "
                "skip events = %zd; dependent orig cols = [%s]",
                k, n, threshold, deficit, skips, columns);
}

// Moves columns with a single non-zero in the active rows to the front. Such a column has no
// non-zero below its pivot, so nothing has to be eliminated and the original values in data can be
// read throughout.
template <typename T>
void lu_decomposition<T>::singleton_pre_pass(const lu_fact_data& data, u64& k) {
    const u64 n = m_col_perm.size();
    if (k >= n) return;
    zb::zb_vector<u64>& row_order = *m_row_order;
    zb::zb_vector<u64>& col_order = *m_col_order;
    for (;;) {
        bool found = false;
        for (u64 i = k; i < n; ++i) {
            u64 count = 0;
            u64 row = 0;
            double value = 0.0;
            for (const auto& cell : data.column_cells(m_col_perm[i])) {
                if (is_zero_value(cell.value)) continue;
                if (cell.row >= m_row_inv.size()) continue;
                const u64 r = m_row_inv[cell.row];
                if (r < k) continue;
                // Two cells already rule the column out, so the rest of it need not be read.
                if (++count == 2) break;
                row = r;
                value = cell.value;
            }
            if (count != 1 || !(std::fabs(value) >= singular_threshold)) continue;
            // Both early returns, here and for i == k, leave k unchanged, so the column stays in
            // the active part; in compute_lu the main loop then deals with it.
            if (row == k) return;
            if (!exchange_rows(row, k)) return;
            // The order array is swapped directly after the exchange, so it agrees with the
            // permutation even when the pass returns on the next line.
            std::swap(row_order[row], row_order[k]);
            if (i == k) return;
            if (!exchange_cols(i, k)) return;
            std::swap(col_order[i], col_order[k]);
            ++k;
            found = true;
        }
        // Pivoting one column takes its row out of the active part and can make another column a
        // singleton, so the scan repeats until it finds none. With columns {r0, r1} and {r0}, the
        // first qualifies only once the second is pivoted.
        if (!(found && k < n)) return;
    }
}

// Runs the pre-pass alone: only permutations and order arrays change, the cells stay where they
// are. The caller must have sized both order arrays, and k is raised by the number of columns
// placed. True does not mean that a singleton was found.
template <typename T>
bool lu_decomposition<T>::extract_singleton_columns(lu_fact_data& data, u64& k) {
    const u64 n = data.get_cols();
    if (k >= n) return false;
    if (data.row_order.size() != data.get_rows() || data.col_order.size() != n) return false;
    m_n = n;
    m_row_order = &data.row_order;
    m_col_order = &data.col_order;
    load_permutations(data);
    singleton_pre_pass(data, k);
    store_permutations(data);
    return true;
}

// Does a single elimination step at position k. The pivot is given by positions, not stored
// indices, and both order arrays must already match the size of the matrix.
template <typename T>
bool lu_decomposition<T>::update_matrix(lu_fact_data& data, u64 k, const zb::math::matrix_cell_t<T>& pivot) {
    const u64 n_rows = data.get_rows();
    const u64 n_cols = data.get_cols();
    if (k >= n_rows || k >= n_cols) {
        kova_log_as(zb::logs::level_type::error, "update_matrix",
                    "Update matrix: current observed column and row = cur_obs_col(%zd) >= rows(%zd) or >= cols(%zd)", k,
                    n_rows, n_cols);
        return false;
    }
    if (data.row_order.size() != n_rows || data.col_order.size() != n_cols) {
        const u64 row_size = data.row_order.size();
        const u64 col_size = data.col_order.size();
        kova_log_as(zb::logs::level_type::error, "update_matrix",
                    "Update matrix: row permutation size(%zd) != rows(%zd) or column permutation size(%zd) != cols(%zd)",
                    row_size, n_rows, col_size, n_cols);
        return false;
    }
    // Called on its own, the step works on an active part of its own and
    // writes the matrix back.
    m_n = std::min(n_rows, n_cols);
    m_row_order = &data.row_order;
    m_col_order = &data.col_order;
    load_permutations(data);
    load_active(data, k);
    const bool ok = eliminate(k, pivot);
    // Written back even when the step fails, because row_order and col_order are changed in place
    // and the permutations in data must agree with them.
    store_partial(data);
    return ok;
}

// ---------------------------------------------------------------- one step

template <typename T>
bool lu_decomposition<T>::eliminate(u64 k, const zb::math::matrix_cell_t<T>& pivot) {
    // Brings the pivot to position (k, k), then splits the work in three: the pivot column becomes
    // multipliers, the pivot row becomes U, and the remaining cells are updated as a + l * (-u).
    const u64 r0 = pivot.row;
    const u64 c0 = pivot.col;
    const T p = pivot.value;
    if (r0 != k && exchange_rows(r0, k)) {
        std::swap((*m_row_order)[r0], (*m_row_order)[k]);
        // The queue is keyed by position, so the priorities must change places together with the
        // rows. Key k then belongs to the pivot and can be erased below; without the swap the
        // count of another row would be lost.
        if (!row_queue.swap_keys(r0, k)) return false;
    }
    if (c0 != k && exchange_cols(c0, k)) {
        std::swap((*m_col_order)[c0], (*m_col_order)[k]);
        if (!col_queue.swap_keys(c0, k)) return false;
    }
    row_queue.erase(k, false);
    col_queue.erase(k, false);
    if (is_zero_value(p)) {
        kova_log_as(zb::logs::level_type::error, "update_matrix", "Update LU matrix: zero pivot value");
        return false;
    }

    const auto pivot_row = static_cast<u32>(m_row_perm[k]);
    const auto pivot_col = static_cast<u32>(m_col_perm[k]);
    if (m_dense) {
        dense_step(pivot_row, pivot_col, p);
        return true;
    }

    // The pivot column leaves the active part: its pivot cell and its non-zero
    // multipliers become fixed, a multiplier that vanishes is dropped and its
    // row counts one cell less.
    multipliers.clear();
    m_dropped_rows.clear();
    const T inverse = T(1) / p;
    {
        const u64 base = m_col_start[pivot_col];
        const u32 length = m_col_length[pivot_col];
        for (u32 t = 0; t < length; ++t) {
            const active_cell cell = m_cells[base + t];
            // Taking each cell out of its row list also removes the pivot cell from the pivot row,
            // so the row walk below meets only the other columns.
            remove_row_entry(cell.row, cell.row_place);
            if (cell.row == pivot_row) {
                m_fixed.push_back(fixed_cell{pivot_row, pivot_col, p});
                continue;
            }
            const T l = cell.value * inverse;
            if (!is_zero_value(l)) {
                m_fixed.push_back(fixed_cell{cell.row, pivot_col, l});
                multipliers.push_back(zb::math::sparse_mcell_t<T>(cell.row, l));
            } else {
                m_dropped_rows.push_back(cell.row);
            }
        }
        m_active_count -= length;
        m_col_length[pivot_col] = 0;
        m_col_capacity[pivot_col] = 0;
    }
    if (!m_dropped_rows.empty()) {
        // The list gives the rows in no particular order. Sorting makes the queue see the changes
        // by stored row, as in dense_step, so that the order of the cells has no say in how equal
        // priorities are arranged.
        std::sort(m_dropped_rows.begin(), m_dropped_rows.end());
        for (const u64 s : m_dropped_rows) lower_priority(row_queue, row_position(s));
    }

    // The pivot row in stored-column order: its cells become fixed (U); the
    // columns whose cell is not zero are updated with the multipliers.
    {
        // Works on a copy that can be sorted while the row's own list is dropped. The copied
        // col_place values stay valid, because taking a cell out of one column shifts places in
        // that column only and each column occurs once.
        const u64 base = m_row_start[pivot_row];
        const u32 length = m_row_length[pivot_row];
        m_pivot_row.assign(m_entries.begin() + static_cast<std::ptrdiff_t>(base),
                           m_entries.begin() + static_cast<std::ptrdiff_t>(base + length));
        std::sort(m_pivot_row.begin(), m_pivot_row.end(),
                  [](const row_entry& a, const row_entry& b) { return a.col < b.col; });
        m_row_length[pivot_row] = 0;
    }
    m_update_cols.clear();
    m_update_values.clear();
    for (const row_entry& entry : m_pivot_row) {
        const u32 j = entry.col;
        const u32 place = entry.col_place;
        const u64 base = m_col_start[j];
        const T u = m_cells[base + place].value;
        m_fixed.push_back(fixed_cell{pivot_row, j, u});
        // Out of column j only: the pivot row's own list is dropped whole.
        --m_active_count;
        const u32 last = --m_col_length[j];
        if (place != last) {
            const active_cell moved = m_cells[base + last];
            m_cells[base + place] = moved;
            m_entries[m_row_start[moved.row] + moved.row_place].col_place = place;
        }
        if (!is_zero_value(u)) {
            m_update_cols.push_back(j);
            m_update_values.push_back(u);
        }
    }

    if (!multipliers.empty() && !m_update_cols.empty()) {
        // Estimates how many cells each method would walk. The factor 4 favours columns, since a
        // row entry leads to a cell elsewhere in memory: with a row cost of 100, columns are used
        // up to a cost of 400. Both methods compute the same values and may differ in the order of
        // the cells.
        u64 column_cost = 0;
        for (const u32 j : m_update_cols) column_cost += m_col_length[j];
        u64 row_cost = 0;
        for (const auto& cell : multipliers) row_cost += m_row_length[cell.row];
        if (column_cost <= 4 * row_cost)
            update_by_columns();
        else
            update_by_rows();
    }
    for (const u32 j : m_update_cols) lower_priority(col_queue, col_position(j));
    return true;
}

// Every updated column walks its cells and meets the multiplier rows
// through a mark by stored row. A row met is marked visited (mark + 1); the
// rows left unvisited get a fill-in, and every multiplier row is then marked
// for the next column (mark + 2).
template <typename T>
void lu_decomposition<T>::update_by_columns() {
    // Three stamps per column avoid clearing the marks: from m_stamp = 10 a waiting row has 11, a
    // row met 12, and 13 is the waiting mark for the next column.
    u64 mark = m_stamp + 1;
    row_state* state = m_row_state.data();
    for (const auto& cell : multipliers) state[cell.row] = row_state{mark, cell.value};
    for (u64 t = 0; t < m_update_cols.size(); ++t) {
        const u32 j = m_update_cols[t];
        const T negated_u = -m_update_values[t];
        // Fetched anew for every column, because append_cell may move the pool. The fill-ins of a
        // column come after its walk, so the pointer is no longer used by then.
        active_cell* cells = m_cells.data() + m_col_start[j];
        u32 length = m_col_length[j];
        u32 i = 0;
        while (i < length) {
            row_state& row = state[cells[i].row];
            if (row.mark == mark) {
                // The row is marked as met before the result is tested, so a cell that cancels to
                // zero is not mistaken for an absent one and given a fill-in.
                row.mark = mark + 1;
                const T w = cells[i].value + row.multiplier * negated_u;
                if (std::fabs(w) <= c_zero_tolerance) {
                    remove_cell(j, i);
                    --length;
                    continue;
                }
                cells[i].value = w;
            }
            ++i;
        }
        const u64 next = mark + 2;
        for (const auto& multiplier : multipliers) {
            row_state& row = state[multiplier.row];
            if (row.mark == mark) {
                const T fill = multiplier.value * negated_u;
                if (std::fabs(fill) > c_zero_tolerance) append_cell(j, static_cast<u32>(multiplier.row), fill);
            }
            row.mark = next;
        }
        mark = next;
    }
    // The rows still carry this last mark. The next update starts one above it, so they cannot
    // match by accident.
    m_stamp = mark;
}

// Every multiplier row walks its entries and meets the updated columns
// through a mark by stored column; columns it does not reach get a fill-in.
template <typename T>
void lu_decomposition<T>::update_by_rows() {
    // One mark names the updated columns for the whole call, and each multiplier row takes a
    // further stamp for its visits. That way the columns reached by one row are told from those
    // reached by the row before without any clearing.
    const u64 mark = ++m_stamp;
    for (u64 t = 0; t < m_update_cols.size(); ++t) {
        const u32 j = m_update_cols[t];
        m_col_mark[j] = mark;
        m_col_negated_u[j] = -m_update_values[t];
    }
    for (const auto& multiplier : multipliers) {
        const auto s = static_cast<u32>(multiplier.row);
        const T l = multiplier.value;
        const u64 visit = ++m_stamp;
        u32 i = 0;
        // The length is read again on every pass because remove_cell shortens this very row and
        // puts its last entry at place i, which is why i stays put after a removal.
        while (i < m_row_length[s]) {
            const row_entry entry = m_entries[m_row_start[s] + i];
            const u32 j = entry.col;
            if (m_col_mark[j] == mark) {
                m_col_visit[j] = visit;
                active_cell& cell = m_cells[m_col_start[j] + entry.col_place];
                const T w = cell.value + l * m_col_negated_u[j];
                if (is_zero_value(w)) {
                    remove_cell(j, entry.col_place);
                    continue;
                }
                cell.value = w;
            }
            ++i;
        }
        for (const u32 j : m_update_cols) {
            // A column visited by this row had a cell there, even if it has just cancelled, so
            // only unvisited columns can receive a fill-in.
            if (m_col_visit[j] == visit) continue;
            const T fill = l * m_col_negated_u[j];
            if (!is_zero_value(fill)) append_cell(j, s, fill);
        }
    }
}

// The member bodies are defined in a source file, so users of the header can link only against the
// instantiation made here, which is for double.
template class lu_decomposition<double>;

}  // namespace zb::kova
