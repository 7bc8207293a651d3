#pragma once
// Sparse LU factorisation P B Q = L U of the square basis matrix by
// right-looking Gaussian elimination in place on a reordered sparse matrix.
//
// A pre-pass moves singleton columns to the front. Every step then takes a
// column singleton, else a row singleton, else a Markowitz pivot with
// threshold pivoting among the few columns of smallest count. Row and column
// counts live in two indexed heaps; exchanges are bookkeeping of the
// reordered matrix until the end, when the matrix is permuted once.
//
// On success the working matrix holds U on and above the diagonal and the
// multipliers of L below it (unit diagonal not stored); row_order and
// col_order give P and Q: B[row_order[i]][col_order[j]] = sum L[i][t] U[t][j].
// On a singular matrix the input rows and columns left without a pivot are
// listed in unpivoted_rows / unpivoted_cols for the basis repair.

#include "core/base/zb_vector.h"
#include "math/sparse_cells.h"
#include "solvers/kova/pivot_queue.h"
#include "solvers/kova/reorder_matrix.h"

namespace zb::kova {

// The data of one factorisation: the working matrix (B on entry, the
// factors on successful exit) and the orders.
class lu_fact_data : public zb::math::reorder_sparse_matrix_t<double> {
public:
    using u64 = unsigned long long;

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
    using u64 = unsigned long long;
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
    zb::zb_vector<zb::math::matrix_cell_t<T>> pivot_row_cells;
    zb::zb_vector<zb::math::sparse_mcell_t<T>> pivot_col_cells;
    zb::zb_vector<zb::math::sparse_mcell_t<T>> multipliers;
    zb::zb_vector<zb::math::sparse_mcell_t<T>> merged_col_cells;

private:
    void report_singular(lu_fact_data& data, u64 k, u64 n);
    // Splits the columns into frozen and active cells for step k and builds
    // the row lists; end_elimination writes the sorted columns and the row
    // mesh back into the data.
    void begin_elimination(lu_fact_data& data, u64 k);
    void end_elimination(lu_fact_data& data, bool materialized_next);
    // One elimination step on the working layout.
    bool eliminate(lu_fact_data& data, u64 k, const zb::math::matrix_cell_t<T>& pivot);
    // Cleans a row's list down to the active columns holding an active cell
    // in that row, each once, and returns it.
    zb::zb_vector<u64>& active_row_columns(const lu_fact_data& data, u64 stored_row, u64 k);
    // Place of a stored row among the active cells of a stored column (the
    // cell count when absent).
    u64 find_active(u64 stored_col, u64 stored_row) const;
    // Lowers a live queue key's priority by one (not below 0, never from the
    // "unknown" value).
    static void lower_priority(queue_type& queue, u64 key);

    // Per stored column: cells of rows still to pivot (sorted by stored row)
    // and cells of pivoted rows (in no order until the end).
    zb::zb_vector<zb::zb_vector<zb::math::sparse_mcell_t<T>>> m_active;
    zb::zb_vector<zb::zb_vector<zb::math::sparse_mcell_t<T>>> m_frozen;
    // Per stored row: the stored columns of its cells, in no order.
    zb::zb_vector<zb::zb_vector<u64>> m_row_columns;
    zb::zb_vector<u64> m_column_stamp;
    u64 m_stamp = 0;
    bool m_eliminating = false;
    u64 m_skip_events = 0;
    zb::zb_vector<u64> m_dependent_cols;
    zb::zb_vector<zb::prio_node<u64, u64>> m_examined;
    zb::zb_vector<zb::prio_node<u64, u64>> m_set_aside;
};

extern template class lu_decomposition<double>;

}  // namespace zb::kova
