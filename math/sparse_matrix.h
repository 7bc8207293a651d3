#pragma once
// zb::math::sparse_matrix_t<T>: the general sparse matrix (T = float or
// double), stored by columns with a row index beside them.
//
// Two synchronised views of the same cells:
// - columns: one sparse_block_t per column, its cells (value, row) sorted by
//   strictly increasing row;
// - row_mesh: one indexed_mesh_row per row, one mesh_item (column, position
//   of the cell inside that column) per cell of the row, sorted by column.
// Every editing member keeps both in step. Bulk building is the exception:
// init, load_cell for every cell (any order, columns only), then
// rebuild_mesh_from_column_data once. A cell arriving below the last row of
// its column is appended and the column sorted once, when it is first read
// (get, get_columns, a column reader or editor, the mesh rebuild), so
// loading stays linear in any order; single-cell readers and get_columns
// always see sorted columns.
//
// Zero cells: overwriting a single cell with zero (set_cell_value,
// delete_cell, add_with) keeps it stored with exactly 0 and counts it in
// zero_cell_count; when the count reaches zero_count_threshold (default
// 1000) delete_zero_cells sweeps all of them at once. A threshold of 0
// removes such cells immediately. Row and column edits never leave a zero
// cell behind: a line edit whose result falls within the zero tolerance
// removes the cell, and a failed line edit changes nothing.
//
// Indexes from outside: every member that takes a row or column index tests
// it and refuses a bad one (false, 0, no change) instead of touching memory
// outside the matrix. A matrix has fewer than 2^32 columns and a column
// fewer than 2^32 cells (mesh items hold 32-bit numbers).
//
// Members are defined in the files of math/detail/ (storage, line access,
// line editing, products, arithmetic and texts); sparse_matrix.cpp
// instantiates float and double. Refused calls log one error (module core)
// where the member's documentation says so.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/base/zb_vector.h"
#include "math/numeric.h"
#include "math/sparse_cells.h"
#include "math/sparse_vector.h"
#include "math/vec.h"

namespace zb::math {

template <typename T>
class sparse_matrix_t {
public:
    using mcell_type = sparse_mcell_t<T>;
    using block_type = sparse_block_t<T>;

    static constexpr T zero = T(0);
    static constexpr T one = T(1);
    static constexpr u64 default_zero_count_threshold = 1000;

    sparse_matrix_t() = default;
    sparse_matrix_t(const sparse_matrix_t& other) = default;
    sparse_matrix_t(sparse_matrix_t&& other) noexcept = default;
    sparse_matrix_t& operator=(const sparse_matrix_t& other) = default;
    sparse_matrix_t& operator=(sparse_matrix_t&& other) noexcept = default;
    ~sparse_matrix_t() = default;

    // ---- storage, sizing and single cells (detail/sparse_matrix_storage.h)

    void assign_from(const sparse_matrix_t& other);
    // An empty rows x cols matrix; false (logged, matrix unchanged) when rows or cols is 0.
    bool init(u64 cell_count_hint, u64 rows, u64 cols);
    // Drops every cell; dimensions and threshold stay.
    void clear();
    // Back to a 0 x 0 matrix, memory released, threshold 1000.
    void destroy();
    void update_column_count(u64 n);
    void update_row_count(u64 n);
    u64 get_rows() const { return row_mesh.size(); }
    u64 get_cols() const { return columns.size(); }
    u64 get_common_cell_count() const { return get_rows() * get_cols(); }
    bool has_row(u64 row) const { return row < row_mesh.size(); }
    bool has_col(u64 col) const { return col < columns.size(); }

    // Read-only views of the two storages, for code that walks them directly.
    const zb_vector<block_type>& get_columns() const {
        sort_loaded_columns();
        return columns;
    }
    const zb_vector<indexed_mesh_row>& get_row_mesh() const { return row_mesh; }

    u64 get_cell_count() const { return cell_count; }
    u64 calc_cell_count_by_columns() const;
    u64 calc_cell_count_by_rows() const;
    void set_initial_cell_count(u64 n) { initial_cell_count = n; }
    u64 get_initial_cell_count() const { return initial_cell_count; }
    void set_zero_count_threshold(u64 n) { zero_count_threshold = n; }
    u64 get_zero_count_threshold() const { return zero_count_threshold; }
    void set_default_zero_count_threshold() { zero_count_threshold = default_zero_count_threshold; }
    u64 get_zero_cell_count() const { return zero_cell_count; }
    bool is_empty(bool quick) const;
    // cell_count = initial_cell_count = mesh item total = column cell total.
    bool check_cell_counters() const;

    // Stored value of (row, col), 0 when absent or outside the matrix.
    T get(u64 row, u64 col) const;
    void set(u64 row, u64 col, const T& value) { set_cell_value(row, col, value, true); }
    // Writes one cell in both views. With grow the matrix first grows to hold
    // (row, col). Non-zero value: true. Zero value: false when it zeroed or
    // removed a cell, true when there was none. Outside the matrix without
    // grow: false, nothing changes.
    bool set_cell_value(u64 row, u64 col, const T& value, bool grow);
    // Column side of a write: true only when a new cell was inserted, whose
    // index lands in `position` (the caller adds its mesh item).
    bool add_cell(u64 row, u64 col, const T& value, u64& position);
    // Deferred removal (the cell becomes a counted zero cell); true when it existed.
    bool delete_cell(u64 row, u64 col);
    // Immediate removal from the column and the mesh; true when it existed.
    bool delete_cell_now(u64 row, u64 col);
    bool check_for_excess_zeros();
    // Removes every stored cell whose value is within the zero tolerance.
    bool delete_zero_cells();

    // Bulk loading: column side only, any order; true when a cell was added.
    // A zero value, a cell outside the matrix and a duplicate (whose value is
    // overwritten, logged) give false.
    bool load_cell(u64 row, u64 col, const T& value);
    // Room for n cells in column col before bulk loading; reserving every
    // column in column order with its exact count lays the blocks out one
    // after the other, so the mesh rebuild can skip its relay copy.
    void reserve_column(u64 col, u64 n) {
        if (has_col(col)) columns[col].cells.reserve(n);
    }
    // Sorts the columns that received cells out of row order; a no-op
    // when there are none.
    void sort_loaded_columns() const {
        if (!unsorted_columns.empty()) sort_unsorted_columns();
    }
    // With relay (the default) the column blocks are first copied into fresh
    // buffers in column order; a caller that filled the columns in order
    // can skip that copy.
    bool rebuild_mesh_from_column_data(bool relay = true);

    // ---- line access (detail/sparse_matrix_access.h)

    u64 get_nonzero_cell_count_in_column(u64 col) const;
    u64 get_nonzero_cell_count_in_row(u64 row) const;
    // True also for a line outside the matrix (it holds no cell).
    bool is_column_empty(u64 col) const;
    bool is_row_empty(u64 row) const;
    bool get_column_data(u64 col, vec_t<T>& out) const;
    bool get_column_sp_data(u64 col, sparse_vector_t<T>& out) const;
    bool get_row_data(u64 row, vec_t<T>& out) const;
    bool get_row_sp_data(u64 row, sparse_vector_t<T>& out) const;
    // Every cell of the line times factor; cells whose product is zero are removed.
    void mul_row_by_value(u64 row, const T& factor);
    void mul_col_by_value(u64 col, const T& factor);
    // A line with a dense vector of at most the line's length (check_values).
    bool set_values_row(u64 row, const vec_t<T>& values);
    bool add_values_row(u64 row, const vec_t<T>& values);
    bool sub_values_row(u64 row, const vec_t<T>& values);
    bool mul_values_row(u64 row, const vec_t<T>& values);
    bool div_values_row(u64 row, const vec_t<T>& values);
    bool set_values_col(u64 col, const vec_t<T>& values);
    bool add_values_col(u64 col, const vec_t<T>& values);
    bool sub_values_col(u64 col, const vec_t<T>& values);
    bool mul_values_col(u64 col, const vec_t<T>& values);
    bool div_values_col(u64 col, const vec_t<T>& values);

    // ---- line editing (detail/sparse_matrix_editing.h)

    // Column col becomes the non-zero entries of a dense vector of one entry per row.
    bool set_column_data(u64 col, const vec_t<T>& values);
    // Appends a column / row holding the vector's cells; its index, or
    // c_no_index with the matrix unchanged.
    u64 add_new_column(const sparse_vector_t<T>& cells);
    u64 add_new_row(const sparse_vector_t<T>& cells);
    bool clear_column(u64 col);
    bool delete_column(u64 col);
    bool clear_row(u64 row);
    bool delete_row(u64 row);
    bool swap_rows(u64 a, u64 b);
    bool swap_cols(u64 a, u64 b);
    // The mesh half of swap_cols for the listed rows (rows outside are skipped;
    // columns outside the matrix change nothing).
    void swap_cols_in_row_mesh(const zb_vector<u64>& rows, u64 a, u64 b);

    // ---- products and checks (detail/sparse_matrix_products.h)

    bool check_values(bool is_row, u64 row, u64 col, const vec_t<T>& vec, bool exact_size) const;
    // res := A b (m entries).
    bool mult(vec_t<T>& res, const vec_t<T>& b) const;
    bool ftran(vec_t<T>& res, const vec_t<T>& b) const { return mult(res, b); }
    // res := b A (n entries).
    bool btran(vec_t<T>& res, const vec_t<T>& b) const;
    // res := b A over the rows i with |b[i]| > tolerance.
    bool btran_ex1(vec_t<T>& res, const vec_t<T>& b, const T& tolerance) const;
    T dot_by_row(u64 row, const vec_t<T>& b) const;
    T dot_by_column(u64 col, const vec_t<T>& b) const;
    sparse_matrix_t mul_mat_new(const sparse_matrix_t& other) const;
    // This matrix becomes u v^T.
    sparse_matrix_t& rectangular_product(const sparse_vector_t<T>& u, const sparse_vector_t<T>& v);

    // ---- arithmetic, sums and texts (detail/sparse_matrix_arith.h)

    void mul_num(const T& factor);
    sparse_matrix_t mul_num_new(const T& factor) const;
    bool mul_cell_value(u64 row, u64 col, const T& factor);
    // A := A + other (or A - other); A grows to other's size. True when A has a row.
    bool add_with(const sparse_matrix_t& other, bool subtract);
    sparse_matrix_t add_new(const sparse_matrix_t& other) const;
    sparse_matrix_t sub_new(const sparse_matrix_t& other) const;
    bool create_identity(u64 n);
    T sum_items() const;
    T sum_items_sq() const;
    bool are_all_cells_integers() const;
    const char* to_string() const;
    void row_to_string(std::string& out, u64 row, bool by_columns) const;
    void storage_column_to_string(std::string& out) const;

protected:
    // Index of the first cell of column col whose row is not below row.
    u64 find_in_column(u64 col, u64 row) const;
    // Index of the first item of mesh row row whose column is not below col.
    u64 find_in_row(u64 row, u64 col) const;
    bool cell_at(u64 col, u64 place, u64 row) const {
        return place < columns[col].cells.size() && columns[col].cells[place].row == row;
    }
    // Mesh item of the cell of (row, col), or null.
    mesh_item* mesh_item_of(u64 row, u64 col);
    // Adds delta to the mesh positions of the cells of col from index `from` on.
    void shift_positions(u64 col, u64 from, int delta);
    // Removes the cell at `place` of column col from both views.
    void erase_cell(u64 col, u64 place);
    // Removes every zero-valued cell of column col; with fix_mesh the mesh
    // follows, otherwise the caller rebuilds it.
    void sweep_column(u64 col, bool fix_mesh);
    // Writes the result of a line edit: a zero result removes the cell.
    void write_line_result(u64 row, u64 col, const T& result);
    template <typename Op>
    bool values_row(u64 row, const vec_t<T>& values, bool stored_only, Op op);
    template <typename Op>
    bool values_col(u64 col, const vec_t<T>& values, bool stored_only, Op op);

    void sort_unsorted_columns() const;
    // Forgets the columns loaded out of order (their cells are gone).
    void reset_loading_state();

    // Key of a cell of a column loaded out of order, for the duplicate test.
    struct loaded_cell_key {
        u64 row = 0;
        u64 col = 0;
        bool operator==(const loaded_cell_key& other) const { return row == other.row && col == other.col; }
    };
    struct loaded_cell_hash {
        std::size_t operator()(const loaded_cell_key& key) const {
            return static_cast<std::size_t>(key.row * 0x9E3779B97F4A7C15ull ^ key.col);
        }
    };

    u64 cell_count = 0;
    u64 initial_cell_count = 0;
    u64 zero_cell_count = 0;
    u64 zero_count_threshold = default_zero_count_threshold;
    // Mutable for the sort of the columns loaded out of order, which the
    // first reader does; it changes the order of their cells, not the cells.
    mutable zb_vector<block_type> columns;
    zb_vector<indexed_mesh_row> row_mesh;
    // Columns loaded out of order (each once, marked in column_unsorted)
    // and the position of every cell in them.
    mutable zb_vector<u64> unsorted_columns;
    mutable zb_vector<std::uint8_t> column_unsorted;
    mutable std::unordered_map<loaded_cell_key, u64, loaded_cell_hash> loaded_positions;
};

extern template class sparse_matrix_t<float>;
extern template class sparse_matrix_t<double>;

}  // namespace zb::math
