/*
 * Lets a sparse matrix be permuted cheaply by recording row and column swaps in index vectors, and
 * applies them to the stored cells later in one step. While is_reordered is set, the cells still
 * lie in their old places and the permutations say where they belong; materialize_reordering moves
 * them and returns to identity. The remaining methods replace column data and keep the row mesh,
 * which lists for each row the columns and cell positions, in step with it.
 */
#include "solvers/kova/model/reorder_matrix.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/services/log.h"

namespace zb::math {

// Sets all four vectors to identity, sized from the current columns and mesh rows, so it has to
// run after the matrix data has changed size.
template <typename T>
void reorder_sparse_matrix_t<T>::init_col_row_indexes() {
    const u64 cols = this->columns.size();
    const u64 rows = this->row_mesh.size();
    col_perm.fill_range(cols, 0);
    col_inv_perm.fill_range(cols, 0);
    row_perm.fill_range(rows, 0);
    row_inv_perm.fill_range(rows, 0);
}

// The flag travels with the permutations, so a copy with pending swaps stays pending.
template <typename T>
void reorder_sparse_matrix_t<T>::assign_from(const reorder_sparse_matrix_t& other) {
    if (&other == this) return;
    base_type::operator=(other);
    is_reordered = other.is_reordered;
    col_perm.assign_from(other.col_perm);
    row_perm.assign_from(other.row_perm);
    col_inv_perm.assign_from(other.col_inv_perm);
    row_inv_perm.assign_from(other.row_inv_perm);
}

// Passing this object's own base part is allowed: the cells stay and pending swaps are dropped
// without being applied.
template <typename T>
void reorder_sparse_matrix_t<T>::assign_matrix(const base_type& matrix) {
    if (static_cast<const base_type*>(this) != &matrix) base_type::operator=(matrix);
    is_reordered = false;
    init_col_row_indexes();
}

template <typename T>
bool reorder_sparse_matrix_t<T>::swap_rows(u64 a, u64 b) {
    const u64 rows = this->row_mesh.size();
    if (a >= rows || b >= rows) {
        ZB_LOG_CORE(error, "Unable to swap rows: <%zd> and <%zd>", a, b);
        return false;
    }
    if (a == b) return true;
    // The vectors are reset at the first real swap; a rejected or a == b call returns earlier and
    // leaves the flag alone.
    if (!is_reordered) {
        init_col_row_indexes();
        is_reordered = true;
    }
    // The inverse is indexed by stored rows, so these are read before the swap. From identity on
    // three rows, swap (0,2) gives row_perm 2,1,0; then (0,1) gives row_perm 1,2,0 and inverse
    // 2,0,1.
    const u64 ra = row_perm[a];
    const u64 rb = row_perm[b];
    std::swap(row_perm[a], row_perm[b]);
    std::swap(row_inv_perm[ra], row_inv_perm[rb]);
    return true;
}

template <typename T>
bool reorder_sparse_matrix_t<T>::swap_cols(u64 a, u64 b) {
    const u64 cols = this->columns.size();
    if (a >= cols || b >= cols) {
        ZB_LOG_CORE(error, "Unable to swap columns: <%zd> and <%zd>", a, b);
        return false;
    }
    if (a == b) return true;
    if (!is_reordered) {
        init_col_row_indexes();
        is_reordered = true;
    }
    const u64 ca = col_perm[a];
    const u64 cb = col_perm[b];
    std::swap(col_perm[a], col_perm[b]);
    std::swap(col_inv_perm[ca], col_inv_perm[cb]);
    return true;
}

template <typename T>
void reorder_sparse_matrix_t<T>::materialize_reordering() {
    if (!is_reordered) return;
    const u64 rows = this->row_mesh.size();
    const u64 cols = this->columns.size();
    // Column j of the result is stored column col_perm[j] with its rows
    // renumbered and sorted; zero values are left out, as loading cells one
    // by one would leave them.
    zb::zb_vector<typename base_type::block_type> permuted(cols);
    u64 count = 0;
    for (u64 j = 0; j < cols; ++j) {
        auto& cells = permuted[j].cells;
        for (const mcell_type& cell : this->columns[col_perm[j]].cells)
            if (!is_zero_value(cell.value)) cells.push_back(mcell_type(row_inv_perm[cell.row], cell.value));
        // Renumbering breaks the row order within a column, which the merge in
        // set_column_block_with_mesh depends on.
        std::sort(cells.begin(), cells.end(), [](const mcell_type& a, const mcell_type& b) { return a.row < b.row; });
        count += cells.size();
    }
    this->columns.swap(permuted);
    this->cell_count = count;
    this->initial_cell_count = 0;
    this->zero_cell_count = 0;
    this->zero_count_threshold = base_type::default_zero_count_threshold;
    if (rows > 0 && cols > 0) this->rebuild_mesh_from_column_data();
    is_reordered = false;
    // The order is now in the cells themselves; keeping the old permutations would apply it twice.
    init_col_row_indexes();
}

// Replaces one column by merging its old and new cells, both of which must be sorted by row. Old
// rows 1,3,5 and new rows 1,4,5: row 1 gets position 0, row 3 loses its mesh item, row 4 gains one
// at position 1, row 5 moves to position 2. The column and row indexes must be in range; they are
// not checked.
template <typename T>
void reorder_sparse_matrix_t<T>::set_column_block_with_mesh(u64 col, const zb::zb_vector<mcell_type>& cells) {
    auto& old_cells = this->columns[col].cells;
    const auto key = static_cast<std::uint32_t>(col);
    const auto by_column = [](const mesh_item& item, std::uint32_t k) { return item.column < k; };
    const u64 old_count = old_cells.size();
    const u64 new_count = cells.size();
    u64 j = 0;
    u64 i = 0;
    for (;;) {
        // An exhausted list yields the largest u64, so the other list's remaining rows are handled
        // first.
        const u64 old_row = j < old_count ? old_cells[j].row : ~0ull;
        const u64 new_row = i < new_count ? cells[i].row : ~0ull;
        if (j >= old_count && i >= new_count) break;
        if (old_row < new_row) {
            auto& items = this->row_mesh[old_row].items;
            auto it = std::lower_bound(items.begin(), items.end(), key, by_column);
            if (it != items.end() && it->column == key) items.erase(it);
            ++j;
        } else if (old_row == new_row) {
            auto& items = this->row_mesh[old_row].items;
            auto it = std::lower_bound(items.begin(), items.end(), key, by_column);
            if (it != items.end() && it->column == key) it->position = static_cast<std::uint32_t>(i);
            ++i;
            ++j;
        } else {
            auto& items = this->row_mesh[new_row].items;
            auto it = std::lower_bound(items.begin(), items.end(), key, by_column);
            items.insert(it, mesh_item{key, static_cast<std::uint32_t>(i)});
            ++i;
        }
    }
    this->cell_count = this->cell_count + new_count - old_count;
    // Stored last, because the merge above still reads the old rows.
    old_cells.assign(cells.begin(), cells.end());
}

template <typename T>
void reorder_sparse_matrix_t<T>::rebuild_mesh_from_columns() {
    u64 count = 0;
    for (const auto& column : this->columns) count += column.cells.size();
    this->cell_count = count;
    this->rebuild_mesh_from_column_data();
}

// Refills the existing row lists in two passes, counting first so that each list reserves its
// space once. Visiting columns in ascending order leaves the items sorted by column, as the binary
// searches in set_column_block_with_mesh require. A cell whose row is outside the mesh gets no
// item but still counts in cell_count.
template <typename T>
void reorder_sparse_matrix_t<T>::rebuild_mesh_in_place() {
    const u64 rows = this->row_mesh.size();
    const u64 cols = this->columns.size();
    zb::zb_vector<std::uint32_t> counts(rows, 0);
    u64 count = 0;
    for (u64 c = 0; c < cols; ++c) {
        for (const mcell_type& cell : this->columns[c].cells)
            if (cell.row < rows) ++counts[cell.row];
        count += this->columns[c].cells.size();
    }
    this->cell_count = count;
    for (u64 r = 0; r < rows; ++r) {
        auto& items = this->row_mesh[r].items;
        items.clear();
        items.reserve(counts[r]);
    }
    for (u64 c = 0; c < cols; ++c) {
        const auto& cells = this->columns[c].cells;
        for (u64 p = 0; p < cells.size(); ++p)
            if (cells[p].row < rows)
                this->row_mesh[cells[p].row].items.push_back(
                    mesh_item{static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(p)});
    }
}

// For columns that already hold their final order: it resets counters and permutations but moves
// no cells and leaves cell_count and the mesh as they are.
template <typename T>
void reorder_sparse_matrix_t<T>::set_materialized_state() {
    this->initial_cell_count = 0;
    this->zero_cell_count = 0;
    this->zero_count_threshold = base_type::default_zero_count_threshold;
    is_reordered = false;
    init_col_row_indexes();
}

// The template bodies live here, so another element type needs its own instantiation line to link.
template class reorder_sparse_matrix_t<double>;

}  // namespace zb::math
