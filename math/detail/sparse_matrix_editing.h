#pragma once
// Sparse matrix: appending, replacing, emptying, removing and exchanging
// whole rows and columns, the column storage and the row mesh kept in step.
// Every member validates its arguments before it changes anything, so a
// refused call leaves the matrix as it was. Included only by
// math/sparse_matrix.cpp.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/base/ssb.h"
#include "math/math_log.h"
#include "math/sparse_matrix.h"

namespace zb::math {

template <typename T>
bool sparse_matrix_t<T>::set_column_data(u64 col, const vec_t<T>& values) {
    if (values.size() != get_rows()) {
        ZB_MATH_LOG_ERROR("set_column_data", "Input column data size(%zd) != rows (%zd)", values.size(), get_rows());
        return false;
    }
    if (!clear_column(col)) return false;
    auto& cells = columns[col].cells;
    for (u64 i = 0; i < values.size(); ++i) {
        const T& x = values.get(i);
        if (is_zero_value(x)) continue;
        cells.push_back(mcell_type(i, x));
        ++cell_count;
        auto& items = row_mesh[i].items;
        const u64 at = find_in_row(i, col);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
                     mesh_item{static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(cells.size() - 1)});
    }
    return true;
}

template <typename T>
u64 sparse_matrix_t<T>::add_new_column(const sparse_vector_t<T>& v) {
    sort_loaded_columns();
    if (v.is_empty() || get_cols() >= detail::max_column_count - 1) return c_no_index;
    const auto& source = v.get_cells();
    // Rows grow to hold the largest index first, so a failed allocation
    // leaves the matrix without a half-built column.
    update_row_count(source.back().idx + 1);
    const u64 j = get_cols();
    columns.emplace_back();
    auto& cells = columns.back().cells;
    cells.reserve(std::max<u64>(16, source.size()));
    // The new column is the last one: its mesh items go to the ends of their rows.
    for (const sparse_cell_t<T>& c : source) {
        if (is_zero_value(c.value)) continue;
        cells.push_back(mcell_type(c.idx, c.value));
        ++cell_count;
        row_mesh[c.idx].items.push_back(
            mesh_item{static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(cells.size() - 1)});
    }
    return j;
}

template <typename T>
u64 sparse_matrix_t<T>::add_new_row(const sparse_vector_t<T>& v) {
    sort_loaded_columns();
    if (v.is_empty()) return c_no_index;
    const auto& source = v.get_cells();
    // Refuse the whole row before touching anything: a cell in a column the
    // matrix lacks, or a cell whose value is zero.
    for (const sparse_cell_t<T>& c : source)
        if (c.idx >= get_cols() || is_zero_value(c.value)) return c_no_index;
    const u64 r = get_rows();
    row_mesh.emplace_back();
    auto& items = row_mesh.back().items;
    items.reserve(std::max<u64>(16, source.size()));
    // The new row is the last one: its cells go to the ends of their columns.
    for (const sparse_cell_t<T>& c : source) {
        auto& cells = columns[c.idx].cells;
        cells.push_back(mcell_type(r, c.value));
        ++cell_count;
        items.push_back(mesh_item{static_cast<std::uint32_t>(c.idx), static_cast<std::uint32_t>(cells.size() - 1)});
    }
    return r;
}

template <typename T>
bool sparse_matrix_t<T>::clear_column(u64 col) {
    sort_loaded_columns();
    if (!has_col(col)) {
        ZB_MATH_LOG_ERROR("clear_column", "Unable to clear column <%zd> because number of columns = %zd", col,
                          get_cols());
        return false;
    }
    auto& cells = columns[col].cells;
    cell_count -= std::min<u64>(cell_count, cells.size());
    for (const mcell_type& cell : cells) {
        if (cell.row >= row_mesh.size()) continue;
        auto& items = row_mesh[cell.row].items;
        const u64 at = find_in_row(cell.row, col);
        if (at < items.size() && items[at].column == static_cast<std::uint32_t>(col))
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    }
    cells.clear();
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::delete_column(u64 col) {
    sort_loaded_columns();
    if (!has_col(col)) {
        ZB_MATH_LOG_ERROR("delete_column", "Unable to delete column <%zd> because number of columns = %zd", col,
                          get_cols());
        return false;
    }
    clear_column(col);
    columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(col));
    for (indexed_mesh_row& mesh_row : row_mesh)
        for (mesh_item& item : mesh_row.items)
            if (item.column > col) --item.column;
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::clear_row(u64 row) {
    sort_loaded_columns();
    if (!has_row(row)) {
        ZB_MATH_LOG_ERROR("clear_row", "Unable to clear row <%zd> because number of rows = %zd", row, get_rows());
        return false;
    }
    auto& items = row_mesh[row].items;
    for (const mesh_item& item : items) {
        auto& cells = columns[item.column].cells;
        if (item.position >= cells.size()) continue;
        cells.erase(cells.begin() + item.position);
        if (cell_count > 0) --cell_count;
        shift_positions(item.column, item.position, -1);
    }
    items.clear();
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::delete_row(u64 row) {
    sort_loaded_columns();
    if (!has_row(row)) {
        ZB_MATH_LOG_ERROR("delete_row", "Unable to delete row <%zd> because number of rows = %zd", row, get_rows());
        return false;
    }
    clear_row(row);
    row_mesh.erase(row_mesh.begin() + static_cast<std::ptrdiff_t>(row));
    for (block_type& column : columns)
        for (mcell_type& cell : column.cells)
            if (cell.row > row) --cell.row;
    rebuild_mesh_from_column_data();
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::swap_rows(u64 a, u64 b) {
    sort_loaded_columns();
    if (!has_row(a) || !has_row(b)) {
        ZB_MATH_LOG_ERROR("swap_rows", "Unable to swap rows: <%zd> and <%zd>", a, b);
        return false;
    }
    if (a == b) return true;
    const u64 lo = std::min(a, b);
    const u64 hi = std::max(a, b);
    const auto& lo_items = row_mesh[lo].items;
    const auto& hi_items = row_mesh[hi].items;
    zb_vector<mesh_item> new_lo;
    zb_vector<mesh_item> new_hi;
    new_lo.reserve(hi_items.size());
    new_hi.reserve(lo_items.size());
    // Re-points the mesh items of the cells [first, last) of column k, which
    // all belong to rows strictly between lo and hi, to their places.
    const auto repoint = [this](u64 k, u64 first, u64 last) {
        for (u64 i = first; i < last; ++i) {
            mesh_item* item = mesh_item_of(columns[k].cells[i].row, k);
            if (item != nullptr) item->position = static_cast<std::uint32_t>(i);
        }
    };
    u64 i = 0;
    u64 j = 0;
    constexpr u64 none = ~0ull;
    while (i < lo_items.size() || j < hi_items.size()) {
        const u64 klo = i < lo_items.size() ? lo_items[i].column : none;
        const u64 khi = j < hi_items.size() ? hi_items[j].column : none;
        if (klo == khi) {
            auto& cells = columns[klo].cells;
            std::swap(cells[lo_items[i].position].value, cells[hi_items[j].position].value);
            new_lo.push_back(lo_items[i++]);
            new_hi.push_back(hi_items[j++]);
        } else if (klo < khi) {
            // Only row lo has a cell here: it becomes row hi and moves down
            // past the cells of the rows in between.
            auto& cells = columns[klo].cells;
            const u64 p = lo_items[i].position;
            const u64 q = find_in_column(klo, hi);  // first cell at or below row hi
            cells[p].row = hi;
            std::rotate(cells.begin() + static_cast<std::ptrdiff_t>(p), cells.begin() + static_cast<std::ptrdiff_t>(p + 1),
                        cells.begin() + static_cast<std::ptrdiff_t>(q));
            repoint(klo, p, q - 1);
            new_hi.push_back(mesh_item{static_cast<std::uint32_t>(klo), static_cast<std::uint32_t>(q - 1)});
            ++i;
        } else {
            // Only row hi has a cell here: it becomes row lo and moves up.
            auto& cells = columns[khi].cells;
            const u64 p = hi_items[j].position;
            const u64 q = find_in_column(khi, lo + 1);  // first cell below row lo
            cells[p].row = lo;
            std::rotate(cells.begin() + static_cast<std::ptrdiff_t>(q), cells.begin() + static_cast<std::ptrdiff_t>(p),
                        cells.begin() + static_cast<std::ptrdiff_t>(p + 1));
            repoint(khi, q + 1, p + 1);
            new_lo.push_back(mesh_item{static_cast<std::uint32_t>(khi), static_cast<std::uint32_t>(q)});
            ++j;
        }
    }
    row_mesh[lo].items.swap(new_lo);
    row_mesh[hi].items.swap(new_hi);
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::swap_cols(u64 a, u64 b) {
    sort_loaded_columns();
    if (!has_col(a) || !has_col(b)) {
        ZB_MATH_LOG_ERROR("swap_cols", "Unable to swap columns: <%zd> and <%zd>", a, b);
        return false;
    }
    if (a == b) return true;
    const auto& ca = columns[a].cells;
    const auto& cb = columns[b].cells;
    zb_vector<u64> rows;
    rows.reserve(ca.size() + cb.size());
    u64 i = 0;
    u64 j = 0;
    while (i < ca.size() || j < cb.size()) {
        const u64 ra = i < ca.size() ? ca[i].row : ~0ull;
        const u64 rb = j < cb.size() ? cb[j].row : ~0ull;
        rows.push_back(std::min(ra, rb));
        if (ra <= rb) ++i;
        if (rb <= ra) ++j;
    }
    swap_cols_in_row_mesh(rows, a, b);
    columns[a].cells.swap(columns[b].cells);
    return true;
}

template <typename T>
void sparse_matrix_t<T>::swap_cols_in_row_mesh(const zb_vector<u64>& rows, u64 a, u64 b) {
    // Mesh items naming a column the matrix lacks would send row walks outside it.
    if (a == b || !has_col(a) || !has_col(b)) return;
    const auto lo = static_cast<std::uint32_t>(std::min(a, b));
    const auto hi = static_cast<std::uint32_t>(std::max(a, b));
    const auto bound = [](auto first, auto last, std::uint32_t key) {
        return std::lower_bound(first, last, key, [](const mesh_item& item, std::uint32_t k) { return item.column < k; });
    };
    for (u64 r : rows) {
        if (!has_row(r)) continue;
        auto& items = row_mesh[r].items;
        auto l = bound(items.begin(), items.end(), lo);
        const bool has_l = l != items.end() && l->column == lo;
        auto h = bound(has_l ? l + 1 : l, items.end(), hi);
        const bool has_h = h != items.end() && h->column == hi;
        if (has_l && has_h) {
            std::swap(l->position, h->position);
        } else if (has_l) {
            const std::uint32_t position = l->position;
            items.erase(l);
            items.insert(bound(items.begin(), items.end(), hi), mesh_item{hi, position});
        } else if (has_h) {
            const std::uint32_t position = h->position;
            items.erase(h);
            items.insert(bound(items.begin(), items.end(), lo), mesh_item{lo, position});
        }
    }
}

}  // namespace zb::math
