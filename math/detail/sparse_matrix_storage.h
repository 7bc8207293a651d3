/*
 * Keeps the same cells in two views: each column holds its cells sorted by row, and each mesh row
 * lists the column and position of its cells. Single-cell edits go through a binary search in the
 * column and then repair the mesh, since an insertion or erasure moves every later cell of that
 * column. Zeroed cells may stay stored and counted until a threshold triggers one sweep over the
 * whole matrix. Bulk loading touches the columns only, so a load must end with a mesh rebuild,
 * which first sorts the columns that were filled out of row order.
 */
#pragma once
// Sparse matrix: sizing, counters, single cells, zero-cell removal and bulk
// loading. Included only by math/sparse_matrix.cpp.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/ssb.h"
#include "math/math_log.h"
#include "math/sparse_matrix.h"

namespace zb::math {

namespace detail {
// Mesh items hold 32-bit column numbers and positions.
inline constexpr u64 max_column_count = 0xFFFFFFFFull;
}  // namespace detail

// Gives the first place whose row is not below the wanted one, so the result serves both as a hit
// and as an insertion point. For rows 2, 5, 9, asking for 5 gives 1, asking for 7 gives 2, and
// asking for 12 gives 3, which is past the end. Callers must therefore test the place before
// reading it.
template <typename T>
u64 sparse_matrix_t<T>::find_in_column(u64 col, u64 row) const {
    // The binary search needs ascending rows, and loading may have left this column unsorted.
    sort_loaded_columns();
    const auto& cells = columns[col].cells;
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), row, [](const mcell_type& c, u64 key) { return c.row < key; });
    return static_cast<u64>(it - cells.begin());
}

// The mesh counterpart of find_in_column: it relies on the row's items being in ascending column
// order and also returns an insertion point when the column is absent.
template <typename T>
u64 sparse_matrix_t<T>::find_in_row(u64 row, u64 col) const {
    const auto& items = row_mesh[row].items;
    const auto key = static_cast<std::uint32_t>(col);
    const auto it = std::lower_bound(items.begin(), items.end(), key,
                                     [](const mesh_item& item, std::uint32_t k) { return item.column < k; });
    return static_cast<u64>(it - items.begin());
}

// Returns null for a row outside the mesh or a cell that has no item. The pointer goes into the
// row's item storage, so it is good only until that row's items are next inserted or erased.
template <typename T>
mesh_item* sparse_matrix_t<T>::mesh_item_of(u64 row, u64 col) {
    if (row >= row_mesh.size()) return nullptr;
    const u64 place = find_in_row(row, col);
    auto& items = row_mesh[row].items;
    if (place < items.size() && items[place].column == static_cast<std::uint32_t>(col)) return &items[place];
    return nullptr;
}

// Repairs the mesh after cells have moved within a column. It must run after the column was
// changed, because it reads the row of each moved cell from its new place. The cost is one mesh
// search per cell from the given place on.
template <typename T>
void sparse_matrix_t<T>::shift_positions(u64 col, u64 from, int delta) {
    const auto& cells = columns[col].cells;
    for (u64 i = from; i < cells.size(); ++i) {
        mesh_item* item = mesh_item_of(cells[i].row, col);
        if (item != nullptr) item->position = static_cast<std::uint32_t>(static_cast<std::int64_t>(item->position) + delta);
    }
}

template <typename T>
void sparse_matrix_t<T>::erase_cell(u64 col, u64 place) {
    auto& cells = columns[col].cells;
    // The row is read before the erase, since afterwards this place holds the next cell or lies
    // past the end.
    const u64 row = cells[place].row;
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(place));
    if (cell_count > 0) --cell_count;
    if (row < row_mesh.size()) {
        auto& items = row_mesh[row].items;
        const u64 at = find_in_row(row, col);
        if (at < items.size() && items[at].column == static_cast<std::uint32_t>(col))
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The cells that followed the erased one now sit one place lower. With rows 2, 5, 9 and row 5
    // erased, row 9 moves from position 2 to 1.
    shift_positions(col, place, -1);
}

// Compacts one column in place in a single pass, moving kept cells down over the zero ones. Values
// 5, 0, 7, 0, 9 become 5, 7, 9: the 7 moves from 2 to 1 and the 9 from 4 to 2. It lowers
// cell_count for each dropped cell but leaves zero_cell_count to the caller.
template <typename T>
void sparse_matrix_t<T>::sweep_column(u64 col, bool fix_mesh) {
    auto& cells = columns[col].cells;
    u64 kept = 0;
    for (u64 i = 0; i < cells.size(); ++i) {
        if (is_zero_value(cells[i].value)) {
            if (fix_mesh && cells[i].row < row_mesh.size()) {
                auto& items = row_mesh[cells[i].row].items;
                const u64 at = find_in_row(cells[i].row, col);
                if (at < items.size() && items[at].column == static_cast<std::uint32_t>(col))
                    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
            }
            if (cell_count > 0) --cell_count;
            continue;
        }
        // Until the first zero is met nothing has moved, so neither the cell nor its mesh position
        // needs writing.
        if (kept != i) {
            cells[kept] = cells[i];
            if (fix_mesh) {
                mesh_item* item = mesh_item_of(cells[kept].row, col);
                if (item != nullptr) item->position = static_cast<std::uint32_t>(kept);
            }
        }
        ++kept;
    }
    cells.resize(kept);
}

template <typename T>
void sparse_matrix_t<T>::assign_from(const sparse_matrix_t& other) {
    if (&other != this) *this = other;
}

// Zero dimensions are refused before anything is changed, so a failed call leaves the old contents
// in place. The hint reserves no storage; it is only kept for check_cell_counters to compare
// against.
template <typename T>
bool sparse_matrix_t<T>::init(u64 cell_count_hint, u64 rows, u64 cols) {
    if (rows == 0 || cols == 0) {
        ZB_MATH_LOG_ERROR("init", "Amount of rows (%zd) or columns (%zd) is zero.", rows, cols);
        return false;
    }
    cell_count = 0;
    zero_cell_count = 0;
    zero_count_threshold = default_zero_count_threshold;
    initial_cell_count = cell_count_hint;
    reset_loading_state();
    columns.clear();
    row_mesh.clear();
    columns.resize(cols);
    row_mesh.resize(rows);
    return true;
}

// Drops the cells but keeps the dimensions and the zero threshold, unlike destroy.
template <typename T>
void sparse_matrix_t<T>::clear() {
    reset_loading_state();
    for (block_type& column : columns) column.cells.clear();
    for (indexed_mesh_row& mesh_row : row_mesh) mesh_row.items.clear();
    cell_count = 0;
    initial_cell_count = 0;
    zero_cell_count = 0;
}

template <typename T>
void sparse_matrix_t<T>::destroy() {
    // Has to come before column_unsorted is released, because it writes to that array through the
    // list of unsorted columns.
    reset_loading_state();
    column_unsorted.release();
    columns.release();
    row_mesh.release();
    cell_count = 0;
    initial_cell_count = 0;
    zero_cell_count = 0;
    zero_count_threshold = default_zero_count_threshold;
}

// Only ever grows; a smaller count leaves the matrix as it is.
template <typename T>
void sparse_matrix_t<T>::update_column_count(u64 n) {
    if (columns.size() < n) columns.resize(n);
}

template <typename T>
void sparse_matrix_t<T>::update_row_count(u64 n) {
    if (row_mesh.size() < n) row_mesh.resize(n);
}

template <typename T>
u64 sparse_matrix_t<T>::calc_cell_count_by_columns() const {
    u64 n = 0;
    for (const block_type& column : columns) n += column.cells.size();
    return n;
}

template <typename T>
u64 sparse_matrix_t<T>::calc_cell_count_by_rows() const {
    u64 n = 0;
    for (const indexed_mesh_row& mesh_row : row_mesh) n += mesh_row.items.size();
    return n;
}

// The quick form trusts the counter and also treats a matrix without rows or columns as empty. The
// full form counts both views, so leftover cells in either one make it return false even if
// cell_count is 0.
template <typename T>
bool sparse_matrix_t<T>::is_empty(bool quick) const {
    if (quick) return cell_count == 0 || row_mesh.empty() || columns.empty();
    return cell_count == 0 && calc_cell_count_by_rows() == 0 && calc_cell_count_by_columns() == 0;
}

// Holds only while the cell count equals the hint given to init and both views agree, so it fails
// between loading cells and rebuilding the mesh.
template <typename T>
bool sparse_matrix_t<T>::check_cell_counters() const {
    const u64 by_rows = calc_cell_count_by_rows();
    const u64 by_columns = calc_cell_count_by_columns();
    return cell_count == initial_cell_count && cell_count == by_rows && by_columns == cell_count &&
           by_rows == by_columns;
}

template <typename T>
T sparse_matrix_t<T>::get(u64 row, u64 col) const {
    if (!has_col(col)) return zero;
    const u64 place = find_in_column(col, row);
    return cell_at(col, place, row) ? columns[col].cells[place].value : zero;
}

// For a zero value the result is true when there was no cell to change and false when a stored
// cell was hit. A nonzero value inside the matrix gives true, and a position outside it gives
// false.
template <typename T>
bool sparse_matrix_t<T>::set_cell_value(u64 row, u64 col, const T& value, bool grow) {
    // Column numbers must fit the 32 bits of a mesh item, so a larger column does not grow the
    // matrix and falls through to the range check.
    if (grow && col < detail::max_column_count - 1) {
        update_row_count(row + 1);
        update_column_count(col + 1);
    }
    if (!has_col(col) || !has_row(row)) return false;
    if (is_zero_value(value)) {
        if (zero_count_threshold == 0) return !delete_cell_now(row, col);
        const u64 place = find_in_column(col, row);
        if (!cell_at(col, place, row)) return true;
        T& stored = columns[col].cells[place].value;
        // A cell that already holds zero is not counted a second time. With a threshold of 3, the
        // third distinct cell set to zero starts the sweep.
        if (!(stored == T(0))) {
            stored = T(0);
            ++zero_cell_count;
        }
        if (zero_cell_count >= zero_count_threshold) delete_zero_cells();
        return false;
    }
    u64 position = 0;
    // True means that a new cell was inserted, which has no mesh item yet. An overwritten cell
    // keeps its place, so its item stays valid.
    if (add_cell(row, col, value, position)) {
        auto& items = row_mesh[row].items;
        const u64 at = find_in_row(row, col);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
                     mesh_item{static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(position)});
    }
    return true;
}

// Overwrites or inserts in the column only; after a true result the caller must add the mesh item
// at the returned position. False covers an overwrite, a zero value and a position outside the
// matrix alike.
template <typename T>
bool sparse_matrix_t<T>::add_cell(u64 row, u64 col, const T& value, u64& position) {
    position = 0;
    if (!has_col(col) || !has_row(row)) return false;
    auto& cells = columns[col].cells;
    const u64 place = find_in_column(col, row);
    if (cell_at(col, place, row)) {
        T& stored = cells[place].value;
        // Giving a zeroed cell a real value again takes it off the count of cells waiting for the
        // sweep.
        if (stored == T(0) && !(value == T(0)) && zero_cell_count > 0) --zero_cell_count;
        stored = value;
        position = place;
        return false;
    }
    if (is_zero_value(value)) return false;
    cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(place), mcell_type(row, value));
    ++cell_count;
    position = place;
    // Cells after the insertion point moved up by one. Inserting row 7 into rows 2, 5, 9 puts it
    // at 2 and moves row 9 from 2 to 3.
    shift_positions(col, place + 1, +1);
    return true;
}

// With a nonzero threshold the cell is only set to zero, which avoids shifting the column and its
// mesh positions on every deletion. Deleting a cell that is already zero still returns true.
template <typename T>
bool sparse_matrix_t<T>::delete_cell(u64 row, u64 col) {
    if (!has_col(col) || !has_row(row)) return false;
    if (zero_count_threshold == 0) return delete_cell_now(row, col);
    const u64 place = find_in_column(col, row);
    if (!cell_at(col, place, row)) return false;
    T& stored = columns[col].cells[place].value;
    if (!(stored == T(0))) {
        stored = T(0);
        ++zero_cell_count;
    }
    if (zero_cell_count >= zero_count_threshold) delete_zero_cells();
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::delete_cell_now(u64 row, u64 col) {
    if (!has_col(col) || !has_row(row)) return false;
    const u64 place = find_in_column(col, row);
    if (!cell_at(col, place, row)) return false;
    const T removed = columns[col].cells[place].value;
    if (cell_count == 0)
        ZB_MATH_LOG_ERROR("delete_cell_now", "Cell deletion: cell counter(%zd) is invalid! ", cell_count);
    // A stored zero was counted when it was written, so that count has to drop along with the
    // cell.
    if (is_zero_value(removed)) {
        if (zero_cell_count > 0)
            --zero_cell_count;
        else
            ZB_MATH_LOG_ERROR("delete_cell_now", "Cell deletion: zero cell counter(%zd) is invalid!", zero_cell_count);
    }
    erase_cell(col, place);
    return true;
}

// With a threshold of 0 the first test never stops it, so every call sweeps.
template <typename T>
bool sparse_matrix_t<T>::check_for_excess_zeros() {
    if (zero_cell_count < zero_count_threshold) return false;
    return delete_zero_cells();
}

template <typename T>
bool sparse_matrix_t<T>::delete_zero_cells() {
    for (u64 col = 0; col < columns.size(); ++col) sweep_column(col, true);
    zero_cell_count = 0;
    return true;
}

// Fills the columns without touching the mesh, so rebuild_mesh_from_column_data has to follow.
// False means the cell count did not grow: the value was zero, the position was outside, or a
// duplicate had its value replaced.
template <typename T>
bool sparse_matrix_t<T>::load_cell(u64 row, u64 col, const T& value) {
    if (is_zero_value(value) || !has_col(col) || !has_row(row)) return false;
    auto& cells = columns[col].cells;
    const bool unsorted = col < column_unsorted.size() && column_unsorted[col] != 0;
    // Rows usually arrive in increasing order: append without a search.
    if (!unsorted && (cells.empty() || cells.back().row < row)) {
        cells.push_back(mcell_type(row, value));
        ++cell_count;
        return true;
    }
    u64 place = 0;
    bool duplicate = false;
    if (unsorted) {
        const auto found = loaded_positions.find(loaded_cell_key{row, col});
        duplicate = found != loaded_positions.end();
        if (duplicate) place = found->second;
    } else {
        // The column is sorted; no settling of the other columns here.
        const auto it = std::lower_bound(cells.begin(), cells.end(), row,
                                         [](const mcell_type& c, u64 key) { return c.row < key; });
        place = static_cast<u64>(it - cells.begin());
        duplicate = place < cells.size() && cells[place].row == row;
    }
    if (duplicate) {
        const T old_value = cells[place].value;
        ZB_MATH_LOG_ERROR("load_cell", "Loading: cell[%zd, %zd] is duplicated: value %s is replaced by %s", row, col,
                          value_text(static_cast<double>(old_value)), value_text(static_cast<double>(value)));
        cells[place].value = value;
        return false;
    }
    // A row below the column's last one: append, index the column's cells
    // for the duplicate test and leave the sort to the first reader, instead
    // of shifting the cells after the insertion point (quadratic in a column
    // filled in falling row order).
    if (!unsorted) {
        // The flags are sized on first need and again if columns were added since.
        if (column_unsorted.size() < columns.size()) column_unsorted.resize(columns.size(), 0);
        column_unsorted[col] = 1;
        unsorted_columns.push_back(col);
        // Example: after rows 2 and 5, row 3 arrives. Rows 2 and 5 are indexed at 0 and 1, and row
        // 3 is appended at 2. A second row 5 is then found at 1 without a search through the
        // column.
        for (u64 p = 0; p < cells.size(); ++p) loaded_positions.emplace(loaded_cell_key{cells[p].row, col}, p);
    }
    // The size before the append is the new cell's position, so this must precede push_back.
    loaded_positions.emplace(loaded_cell_key{row, col}, cells.size());
    cells.push_back(mcell_type(row, value));
    ++cell_count;
    return true;
}

template <typename T>
void sparse_matrix_t<T>::sort_unsorted_columns() const {
    // Rows within a column are distinct (duplicates were merged on arrival),
    // so the sorted order is unique.
    for (const u64 col : unsorted_columns) {
        auto& cells = columns[col].cells;
        std::sort(cells.begin(), cells.end(), [](const mcell_type& a, const mcell_type& b) { return a.row < b.row; });
        column_unsorted[col] = 0;
    }
    unsorted_columns.clear();
    // Sorting moved the cells, so the recorded positions no longer hold.
    loaded_positions.clear();
}

// Forgets the pending sorts without doing them, so it fits only where the cells themselves are
// dropped next, as init, clear and destroy do.
template <typename T>
void sparse_matrix_t<T>::reset_loading_state() {
    for (const u64 col : unsorted_columns) column_unsorted[col] = 0;
    unsorted_columns.clear();
    loaded_positions.clear();
}

// Bulk loading grows the column blocks in whatever order the cells come,
// which scatters them over the heap; every later column walk then pays a
// cache and TLB miss per column. Copying all blocks into fresh, exactly
// sized buffers, allocated in column order while the old ones are still
// held, puts them (mostly) one after the other. Cells and their order do not
// change.
template <typename T>
void relay_columns(zb_vector<sparse_block_t<T>>& columns) {
    zb_vector<zb_vector<sparse_mcell_t<T>>> fresh(columns.size());
    for (u64 c = 0; c < columns.size(); ++c) fresh[c].assign(columns[c].cells.begin(), columns[c].cells.end());
    for (u64 c = 0; c < columns.size(); ++c) columns[c].cells.swap(fresh[c]);
}

// Recreates the row view from the columns, skipping cells whose row lies outside the mesh. Returns
// false when there are no rows.
template <typename T>
bool sparse_matrix_t<T>::rebuild_mesh_from_column_data(bool relay) {
    // Mesh items store positions within a column, so the columns must be in final order first.
    // Relaying may come after the sort because it keeps those positions.
    sort_loaded_columns();
    if (relay) relay_columns(columns);
    const u64 rows = row_mesh.size();
    // Count first, so every mesh row is sized once.
    std::vector<std::uint32_t> counts(rows, 0);
    for (const block_type& column : columns)
        for (const mcell_type& cell : column.cells)
            if (cell.row < rows) ++counts[cell.row];
    for (u64 r = 0; r < rows; ++r) {
        auto& items = row_mesh[r].items;
        items.clear();
        items.reserve(counts[r]);
    }
    // Visiting the columns in ascending order leaves each mesh row sorted by column, which
    // find_in_row needs. With rows 0 and 2 in column 0 and row 0 in column 1, mesh row 0 gets
    // column 0 position 0, then column 1 position 0, and mesh row 2 gets column 0 position 1.
    for (u64 col = 0; col < columns.size(); ++col) {
        const auto& cells = columns[col].cells;
        for (u64 p = 0; p < cells.size(); ++p)
            if (cells[p].row < rows)
                row_mesh[cells[p].row].items.push_back(
                    mesh_item{static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(p)});
    }
    return rows > 0;
}

}  // namespace zb::math
