#pragma once
// Sparse matrix: products with dense vectors, with a second sparse matrix
// and of two sparse vectors, and the operand check of the line operations.
//
// Every sum is formed in T, one rounding per multiplication and addition,
// and each result entry collects its products in ascending index order.
// Because a row's products are added in increasing column order whether
// the row is walked through the mesh or the columns are swept one after the
// other, the products are free to take whichever walk streams the storage
// best: the results are identical bit for bit. Included only by
// math/sparse_matrix.cpp.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/base/ssb.h"
#include "math/math_log.h"
#include "math/sparse_matrix.h"

namespace zb::math {

namespace detail {

// Column blocks live in separate allocations, so walking the columns in
// order cannot rely on the hardware prefetcher alone; asking for the first
// lines of the block a few columns ahead overlaps those waits. (A prefetch
// never faults, so it may reach past the end of a short block.)
inline constexpr u64 prefetch_distance = 16;

template <typename Block>
inline void prefetch_block(const Block* blocks, u64 c, u64 n) {
    const u64 ahead = c + prefetch_distance < n ? c + prefetch_distance : c;
    // Integer arithmetic: an empty block's address is null.
    const auto first = reinterpret_cast<std::uintptr_t>(blocks[ahead].cells.data());
    __builtin_prefetch(reinterpret_cast<const void*>(first));
    __builtin_prefetch(reinterpret_cast<const void*>(first + 64));
    __builtin_prefetch(reinterpret_cast<const void*>(first + 128));
}

}  // namespace detail

template <typename T>
bool sparse_matrix_t<T>::check_values(bool is_row, u64 row, u64 col, const vec_t<T>& vec, bool exact_size) const {
    const u64 m = get_rows();
    const u64 n = get_cols();
    if (col >= n || row >= m || vec.is_empty()) return false;
    const u64 size = vec.size();
    if (is_row) {
        if (exact_size ? size == n : size <= n) return true;
        ZB_MATH_LOG_ERROR("check_values", "Opration in row [%zd] is invalid: A-columns(%zd) != or < row-vector size(%zd)",
                          row, n, size);
        return false;
    }
    if (exact_size ? size == m : size <= m) return true;
    ZB_MATH_LOG_ERROR("check_values",
                      "Operation in column [%zd] is invalid: A-rows(%zd) != or < column-vector size(%zd)", col, m, size);
    return false;
}

template <typename T>
bool sparse_matrix_t<T>::mult(vec_t<T>& res, const vec_t<T>& b) const {
    sort_loaded_columns();
    const u64 m = get_rows();
    const u64 n = get_cols();
    if (m == 0 || n == 0 || cell_count == 0 || b.is_empty()) return false;
    if (b.size() != n) {
        ZB_MATH_LOG_ERROR("mult", "Matrix multiplication {res = A*b}: A.cols(%zd) != b.size(%zd)", n, b.size());
        return false;
    }
    if (&res == &b) {
        ZB_MATH_LOG_ERROR("mult", "Matrix multiplication {res = A*b}:  res == b");
        return false;
    }
    res.assign(m, zero);
    // Column sweep: res[r] receives row r's products in increasing column
    // order, exactly the sum a walk along row r's mesh forms.
    const T* x = b.get_data();
    const block_type* blocks = columns.data();
    for (u64 c = 0; c < n; ++c) {
        detail::prefetch_block(blocks, c, n);
        const T xc = x[c];
        for (const mcell_type& cell : columns[c].cells) res.set(cell.row, res.get(cell.row) + cell.value * xc);
    }
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::btran(vec_t<T>& res, const vec_t<T>& b) const {
    sort_loaded_columns();
    const u64 m = get_rows();
    const u64 n = get_cols();
    if (m == 0 || n == 0 || cell_count == 0 || b.is_empty()) return false;
    if (b.size() != m) {
        ZB_MATH_LOG_ERROR("btran", "Matrix multiplication {res = b*A} error: A.rows(%zd) != b.size(%zd)", m, b.size());
        return false;
    }
    if (&res == &b) {
        ZB_MATH_LOG_ERROR("btran", "Matrix multiplication {res = b*A} error:  res == b");
        return false;
    }
    res.assign(n, zero);
    const T* x = b.get_data();
    const block_type* blocks = columns.data();
    for (u64 c = 0; c < n; ++c) {
        detail::prefetch_block(blocks, c, n);
        T s = 0;
        for (const mcell_type& cell : blocks[c].cells) s = s + cell.value * x[cell.row];
        res.set(c, s);
    }
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::btran_ex1(vec_t<T>& res, const vec_t<T>& b, const T& tolerance) const {
    sort_loaded_columns();
    const u64 m = get_rows();
    const u64 n = get_cols();
    if (b.size() != m) {
        ZB_MATH_LOG_ERROR("btran_ex1", "Btran sparse {res = b*A} error: A.rows(%zd) != b.size(%zd)", m, b.size());
        return false;
    }
    if (&res == &b) {
        ZB_MATH_LOG_ERROR("btran_ex1", "Btran sparse {res = b*A} error:  res == b");
        return false;
    }
    res.assign(n, zero);
    if (m == 0) return true;
    const T* x = b.get_data();
    const T tol = tolerance;
    // A row takes part when its entry's magnitude exceeds the tolerance (a
    // NaN entry takes part). Few significant rows: walk only their mesh
    // rows. Many: sweep the columns, which streams the storage.
    u64 significant_cells = 0;
    for (u64 i = 0; i < m; ++i)
        if (!(tol >= std::fabs(x[i]))) significant_cells += row_mesh[i].items.size();
    if (significant_cells * 4 < cell_count) {
        // Each mesh item costs two dependent loads (its column's block, then
        // the cell). The significant rows ahead sit in a small ring: the
        // blocks of the row `far` places ahead and the cells of the row
        // `near` places ahead are requested early, so the row being summed
        // finds both in cache.
        constexpr u64 far = 8;
        constexpr u64 near = 4;
        const auto next_significant = [&](u64 i) {
            while (i < m && tol >= std::fabs(x[i])) ++i;
            return i;
        };
        const block_type* blocks = columns.data();
        u64 ring[far + 1];
        u64 scan = 0;
        for (u64 k = 0; k <= far; ++k) {
            scan = next_significant(scan);
            ring[k] = scan;
            if (scan < m) ++scan;
        }
        for (u64 head = 0; ring[head % (far + 1)] < m; ++head) {
            const u64 row_far = ring[(head + far) % (far + 1)];
            if (row_far < m)
                for (const mesh_item& item : row_mesh[row_far].items) __builtin_prefetch(blocks + item.column);
            const u64 row_near = ring[(head + near) % (far + 1)];
            if (row_near < m)
                for (const mesh_item& item : row_mesh[row_near].items)
                    __builtin_prefetch(blocks[item.column].cells.data() + item.position);
            const u64 now = ring[head % (far + 1)];
            const T xi = x[now];
            for (const mesh_item& item : row_mesh[now].items)
                res.set(item.column, blocks[item.column].cells[item.position].value * xi + res.get(item.column));
            // The slot just summed takes the next significant row after the ring.
            scan = next_significant(scan);
            ring[head % (far + 1)] = scan;
            if (scan < m) ++scan;
        }
        return true;
    }
    const block_type* blocks = columns.data();
    for (u64 c = 0; c < n; ++c) {
        detail::prefetch_block(blocks, c, n);
        T s = 0;
        for (const mcell_type& cell : blocks[c].cells) {
            const T xr = x[cell.row];
            if (tol >= std::fabs(xr)) continue;
            s = cell.value * xr + s;
        }
        res.set(c, s);
    }
    return true;
}

template <typename T>
T sparse_matrix_t<T>::dot_by_row(u64 row, const vec_t<T>& b) const {
    T s = 0;
    if (!check_values(true, row, 0, b, false)) return s;
    const u64 size = b.size();
    const T* x = b.get_data();
    for (const mesh_item& item : row_mesh[row].items) {
        if (item.column >= size) break;
        s = s + columns[item.column].cells[item.position].value * x[item.column];
    }
    return s;
}

template <typename T>
T sparse_matrix_t<T>::dot_by_column(u64 col, const vec_t<T>& b) const {
    sort_loaded_columns();
    T s = 0;
    if (!check_values(false, 0, col, b, false)) return s;
    const u64 size = b.size();
    const T* x = b.get_data();
    for (const mcell_type& cell : columns[col].cells) {
        if (cell.row >= size) break;
        s = s + cell.value * x[cell.row];
    }
    return s;
}

// C = A B one column at a time: column j of C gathers B(k, j) A(:, k) over
// the cells of B's column j in increasing k, so every C(i, j) adds its
// products in increasing k, the order of the row-by-row definition. Only
// the positions that receive a product are touched.
template <typename T>
sparse_matrix_t<T> sparse_matrix_t<T>::mul_mat_new(const sparse_matrix_t& other) const {
    sort_loaded_columns();
    other.sort_loaded_columns();
    const u64 m = get_rows();
    const u64 n = get_cols();
    const u64 p = other.get_cols();
    if (cell_count == 0 || m == 0 || n == 0 || other.cell_count == 0 || other.get_rows() == 0 || p == 0)
        return sparse_matrix_t();
    if (n != other.get_rows()) return sparse_matrix_t();
    sparse_matrix_t result;
    result.init(0, m, p);
    std::vector<T> acc(m, T(0));
    std::vector<u64> touched_in(m, c_no_index);  // the column j that last touched row i
    std::vector<u64> touched;
    for (u64 j = 0; j < p; ++j) {
        touched.clear();
        for (const mcell_type& bkj : other.columns[j].cells) {
            const u64 k = bkj.row;
            if (k >= n) continue;
            for (const mcell_type& aik : columns[k].cells) {
                const u64 i = aik.row;
                if (touched_in[i] != j) {
                    touched_in[i] = j;
                    acc[i] = T(0);
                    touched.push_back(i);
                }
                acc[i] = acc[i] + aik.value * bkj.value;
            }
        }
        std::sort(touched.begin(), touched.end());
        for (u64 i : touched) result.load_cell(i, j, acc[i]);
    }
    result.rebuild_mesh_from_column_data();
    return result;
}

template <typename T>
sparse_matrix_t<T>& sparse_matrix_t<T>::rectangular_product(const sparse_vector_t<T>& u, const sparse_vector_t<T>& v) {
    init(u.get_cell_count() * v.get_cell_count(), u.get_full_size(), v.get_full_size());
    for (const sparse_cell_t<T>& x : u.get_cells())
        for (const sparse_cell_t<T>& y : v.get_cells()) load_cell(x.idx, y.idx, x.value * y.value);
    rebuild_mesh_from_column_data();
    return *this;
}

}  // namespace zb::math
