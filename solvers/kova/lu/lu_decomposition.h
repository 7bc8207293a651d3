#pragma once
// Sparse LU factorisation P B Q = L U of the square basis matrix by
// right-looking Gaussian elimination.
//
// A pre-pass moves singleton columns to the front. Every step then takes a
// column singleton, else a row singleton, else a Markowitz pivot with
// threshold pivoting among the few columns of smallest count. Row and column
// counts live in two indexed heaps; exchanges are bookkeeping of the
// permutations until the end, when the factors are written in pivot order.
//
// On success the working matrix holds U on and above the diagonal and the
// multipliers of L below it (unit diagonal not stored); row_order and
// col_order give P and Q: B[row_order[i]][col_order[j]] = sum L[i][t] U[t][j].
// On a singular matrix the input rows and columns left without a pivot are
// listed in unpivoted_rows / unpivoted_cols for the basis repair.
//
// The elimination does not work on the matrix itself but on a flat copy of
// its active part (rows and columns not yet pivoted): every active column is
// a segment of one cell pool and every active row a segment of one entry
// pool, each cell knowing its place in its row and each row entry the place
// of its cell in the column. A cell is found, changed or removed in constant
// time, so a step costs what it changes: a column singleton with a long
// pivot row only moves that row's cells out of the active part, and an
// update walks either the pivot column's rows or the pivot row's columns,
// whichever is shorter. Cells leaving the active part are collected and
// sorted into the factor matrix once at the end. The pivot choices, the
// arithmetic and the order of the count updates are those of an elimination
// on the sorted columns and row mesh of the matrix, so the factors are the
// same value for value.

#include <cstdint>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/sparse_cells.h"
#include "solvers/kova/lu/pivot_queue.h"
#include "solvers/kova/model/reorder_matrix.h"

namespace zb::kova {

// The data of one factorisation: the working matrix (B on entry, the
// factors on successful exit) and the orders.
class lu_fact_data : public zb::math::reorder_sparse_matrix_t<double> {
public:

    // Entry p: index in the input matrix of the row (column) at position p.
    zb::zb_vector<u64> row_order;
    zb::zb_vector<u64> col_order;
    // On a singular matrix: entries k .. n-1 of col_order / row_order.
    zb::zb_vector<u64> unpivoted_cols;
    zb::zb_vector<u64> unpivoted_rows;
};

template <typename T>
class lu_decomposition {
public:
    using queue_type = zb::indexed_priority_queue<u64, u64>;

    // Factorises `data` in place; true when all n steps pivoted.
    bool compute_lu(lu_fact_data& data);
    // Moves singleton columns to the front; k advances past those moved.
    bool extract_singleton_columns(lu_fact_data& data, u64& k);
    // One elimination step with the given pivot (positions and value).
    bool update_matrix(lu_fact_data& data, u64 k, const zb::math::matrix_cell_t<T>& pivot);
    // Empties the four work arrays (their capacity is given back).
    void clear_work_arrays();

    // Smallest accepted pivot magnitude.
    double singular_threshold = 1e-9;
    // Relative stability threshold of the Markowitz candidates.
    double pivot_threshold = 0.001;
    // Non-empty columns one Markowitz search examines.
    u64 markowitz_zlatev_param = 3;
    // Zero-cell limit given back to the factor matrix at the end.
    u64 zero_count_limit = 1000;

    queue_type row_queue;
    queue_type col_queue;
    // Work arrays of a step: the pivot row right of the pivot (positions),
    // the rebuilt pivot column and the multipliers (stored rows), and the
    // cells filled into one column.
    zb::zb_vector<zb::math::matrix_cell_t<T>> pivot_row_cells;
    zb::zb_vector<zb::math::sparse_mcell_t<T>> pivot_col_cells;
    zb::zb_vector<zb::math::sparse_mcell_t<T>> multipliers;
    zb::zb_vector<zb::math::sparse_mcell_t<T>> merged_col_cells;

private:
    using u32 = std::uint32_t;

    // One active cell: stored row, its place in that row's entry segment, value.
    struct active_cell {
        u32 row;
        u32 row_place;
        T value;
    };
    // One entry of an active row: stored column and the place of its cell
    // in that column's segment.
    struct row_entry {
        u32 col;
        u32 col_place;
    };
    // A cell that left the active part (U, the pivot or a multiplier of L),
    // by stored row and column.
    struct fixed_cell {
        u32 row;
        u32 col;
        T value;
    };

    // Positions: local copies of the permutations of the matrix.
    void load_permutations(const lu_fact_data& data);
    void store_permutations(lu_fact_data& data) const;
    bool exchange_rows(u64 a, u64 b);
    bool exchange_cols(u64 a, u64 b);
    void exchange_positions(zb::zb_vector<u64>& perm, zb::zb_vector<u64>& inverse, u64 a, u64 b);
    u64 row_position(u64 stored) const { return m_row_inv[stored]; }
    u64 col_position(u64 stored) const { return m_col_inv[stored]; }

    // The singleton pre-pass on the matrix's columns and the local positions.
    void singleton_pre_pass(const lu_fact_data& data, u64& k);
    // Builds the active part for step k from the matrix (rows and columns at
    // positions >= k); every other cell is fixed.
    void load_active(const lu_fact_data& data, u64 k);
    // Writes the factors (materialised) or, after a failure, the partly
    // eliminated matrix back into the data.
    void store_factors(lu_fact_data& data);
    void store_partial(lu_fact_data& data);

    // Pool bookkeeping.
    void make_room_in_column(u32 col);
    void make_room_in_row(u32 row);
    void compact_cells(u64 extra);
    void compact_entries(u64 extra);
    void append_cell(u32 col, u32 row, T value);
    // Removes the cell at `place` of an active column from the column and
    // from its row.
    void remove_cell(u32 col, u32 place);
    // Removes the entry at `place` of an active row from that row only.
    void remove_row_entry(u32 row, u32 place);

    bool eliminate(u64 k, const zb::math::matrix_cell_t<T>& pivot);
    // Pivot choice on the active part (sparse or dense).
    bool column_singleton(u64 c, u64& count, zb::math::matrix_cell_t<T>& candidate) const;
    bool row_singleton(u64 r, u64& count, zb::math::matrix_cell_t<T>& candidate) const;
    int markowitz_column(u64 c, u64 pc, std::int64_t& best, zb::math::matrix_cell_t<T>& candidate);
    // The dense tail: once the active part is dense enough it moves into a
    // square block (slots in stored order) and the steps work in place.
    bool dense_wanted(u64 k) const;
    void enter_dense(u64 k);
    void shrink_dense(u64 k);
    void dense_step(u32 pivot_row, u32 pivot_col, T p);
    void update_by_columns();
    void update_by_rows();
    void report_singular(lu_fact_data& data, u64 k, u64 n);
    // Lowers a live queue key's priority by one (not below 0, never from the
    // "unknown" value).
    static void lower_priority(queue_type& queue, u64 key);

    u64 m_n = 0;
    bool m_reordered = false;
    zb::zb_vector<u64> m_row_perm;
    zb::zb_vector<u64> m_row_inv;
    zb::zb_vector<u64> m_col_perm;
    zb::zb_vector<u64> m_col_inv;
    zb::zb_vector<u64>* m_row_order = nullptr;
    zb::zb_vector<u64>* m_col_order = nullptr;

    zb::zb_vector<active_cell> m_cells;
    zb::zb_vector<u64> m_col_start;
    zb::zb_vector<u32> m_col_length;
    zb::zb_vector<u32> m_col_capacity;
    u64 m_cells_end = 0;
    zb::zb_vector<row_entry> m_entries;
    zb::zb_vector<u64> m_row_start;
    zb::zb_vector<u32> m_row_length;
    zb::zb_vector<u32> m_row_capacity;
    u64 m_entries_end = 0;
    zb::zb_vector<fixed_cell> m_fixed;
    u64 m_active_count = 0;

    bool m_dense = false;
    u64 m_dense_size = 0;
    zb::zb_vector<T> m_dense_values;
    zb::zb_vector<u32> m_row_slot;
    zb::zb_vector<u32> m_col_slot;
    zb::zb_vector<u32> m_slot_row;
    zb::zb_vector<u32> m_slot_col;
    zb::zb_vector<u32> m_dense_map;
    zb::zb_vector<u32> m_dense_rows;
    zb::zb_vector<T> m_dense_multipliers;
    zb::zb_vector<T> m_dense_spread;

    // Step scratch: the pivot row's entries (stored-column order), the
    // updated columns with their pivot-row values, the multiplier marks by
    // stored row, the update marks by stored column, and the stamps that tell
    // which marks belong to the current step.
    zb::zb_vector<row_entry> m_pivot_row;
    zb::zb_vector<T> m_update_values;
    zb::zb_vector<u32> m_update_cols;
    struct row_state {
        u64 mark;
        T multiplier;
    };
    zb::zb_vector<row_state> m_row_state;
    zb::zb_vector<u64> m_col_mark;
    zb::zb_vector<T> m_col_negated_u;
    zb::zb_vector<u64> m_col_visit;
    zb::zb_vector<u64> m_dropped_rows;
    u64 m_stamp = 0;

    // Sorting the fixed cells into the factor matrix.
    zb::zb_vector<u64> m_bucket;
    zb::zb_vector<fixed_cell> m_sorted;

    u64 m_skip_events = 0;
    u64 m_degree_error_row = 0;
    zb::zb_vector<u64> m_dependent_cols;
    zb::zb_vector<zb::prio_node<u64, u64>> m_examined;
    zb::zb_vector<zb::prio_node<u64, u64>> m_set_aside;
};

extern template class lu_decomposition<double>;

}  // namespace zb::kova
