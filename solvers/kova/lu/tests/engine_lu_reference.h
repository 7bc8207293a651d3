/*
 * Factorises a square sparse matrix in place, leaving the multipliers of L below the diagonal and
 * U on and above it. A first pass takes singleton columns; then each round picks a pivot, swaps it
 * to position k and eliminates below it. Cells carry stored rows while pivots and queue keys are
 * positions, so indices are translated between the two throughout, and storage is really
 * rearranged at the end of a successful run. The queues' counts steer the choice, may be out of
 * date, and outlive a call, so a singular matrix affects the next one.
 */
#pragma once
// A plain Markowitz elimination written straight on the reordered sparse
// matrix (sorted columns, row mesh, column replacement through
// set_column_block_with_mesh): the yardstick for the pivot order and the
// factor values of zb::kova::lu_decomposition, which works on its own flat
// layout. Same rules, same arithmetic, no attention to speed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/base/basic_types.h"
#include "math/sparse_cells.h"
#include "solvers/kova/lu/lu_decomposition.h"
#include "solvers/kova/lu/pivot_queue.h"

namespace kova_test {

using zb::u64;

class reference_lu {
public:
    using queue = zb::indexed_priority_queue<u64, u64>;
    using cell = zb::math::sparse_mcell_t<double>;

    double singular_threshold = 1e-9;
    // Relative to the largest active cell of the column: with 0.001, a column whose largest is 50
    // admits cells from 0.05 up.
    double pivot_threshold = 0.001;
    // Limits the columns examined per search; columns without an active non-zero do not use it up.
    u64 zlatev = 3;
    queue row_queue;
    queue col_queue;
    // Grows each time a search meets an empty column, so one column may count several times, while
    // `dependent` lists it once.
    u64 skip_events = 0;
    std::vector<u64> dependent;

    // Returns false on a singular matrix, with the swaps so far still pending and the remaining
    // keys left in the queues.
    bool compute(zb::kova::lu_fact_data& d) {
        const u64 n = d.get_rows();
        d.row_order.fill_range(n, 0);
        d.col_order.fill_range(n, 0);
        d.unpivoted_cols.clear();
        d.unpivoted_rows.clear();
        u64 k = 0;
        skip_events = 0;
        dependent.clear();
        // Has to run before the queues are filled, because its swaps do not move queue keys.
        pre_pass(d, k);
        // A key still in the heap from a singular run is refused here and keeps its old count.
        for (u64 r = k; r < n; ++r) row_queue.push(r, d.row_items(d.stored_row(r)).size(), false);
        for (u64 c = k; c < n; ++c) {
            const auto& cells = d.column_cells(d.stored_col(c));
            // Skips just the leading pivoted rows. With k = 2 and cells at positions 0, 5, 1 the
            // count is 2 though one cell is active; the singleton check recounts.
            u64 first = 0;
            while (first < cells.size() && d.row_position(cells[first].row) < k) ++first;
            col_queue.push(c, cells.size() - first, false);
        }
        while (k < n) {
            zb::math::matrix_cell_t<double> cand;
            // Column singletons come first, then row singletons, then the cost search. A count
            // that proves wrong is corrected and the choice starts over.
            for (;;) {
                cand.reset();
                if (!col_queue.empty() && col_queue.top().priority == 1) {
                    const u64 c = col_queue.top().key;
                    u64 count = 0;
                    for (const cell& x : d.column_cells(d.stored_col(c))) {
                        const u64 r = d.row_position(x.row);
                        if (r < k) continue;
                        ++count;
                        cand = zb::math::matrix_cell_t<double>(r, c, x.value);
                    }
                    if (count == 1) break;
                    col_queue.update(c, count);
                    continue;
                }
                if (!row_queue.empty() && row_queue.top().priority == 1) {
                    const u64 r = row_queue.top().key;
                    u64 count = 0;
                    // A row already pivoted holds no active cell.
                    if (r >= k) {
                        for (const auto& item : d.row_items(d.stored_row(r))) {
                            const u64 c = d.col_position(item.column);
                            if (c < k) continue;
                            ++count;
                            cand = zb::math::matrix_cell_t<double>(r, c, d.item_value(item));
                        }
                    }
                    if (count == 1) break;
                    row_queue.update(r, count);
                    continue;
                }
                std::int64_t best = std::numeric_limits<std::int64_t>::max();
                u64 examined = 0;
                std::vector<zb::prio_node<u64, u64>> kept;
                std::vector<zb::prio_node<u64, u64>> aside;
                while (examined < zlatev && !col_queue.empty()) {
                    const auto node = col_queue.pop();
                    const u64 c = node.key;
                    const u64 pc = node.priority;
                    // With at least 2 cells in a row, a column of pc cells costs at least pc - 1.
                    // If best is 2, a column of 4 ends the search, but one of 3 is still examined
                    // since it could tie with a larger value.
                    if (best < static_cast<std::int64_t>(pc) - 1) {
                        col_queue.push(c, pc, false);
                        break;
                    }
                    const auto& cells = d.column_cells(d.stored_col(c));
                    u64 nonzeros = 0;
                    double largest = 0.0;
                    for (const cell& x : cells) {
                        if (d.row_position(x.row) < k || zero(x.value)) continue;
                        ++nonzeros;
                        largest = std::max(largest, std::fabs(x.value));
                    }
                    if (nonzeros == 0) {
                        ++skip_events;
                        if (std::find(dependent.begin(), dependent.end(), d.col_order[c]) == dependent.end())
                            dependent.push_back(d.col_order[c]);
                        aside.push_back(node);
                        continue;
                    }
                    const double threshold = largest * pivot_threshold;
                    // Guards the unsigned subtraction against a count of 0.
                    const u64 f = pc == 0 ? 0 : pc - 1;
                    for (const cell& x : cells) {
                        const u64 r = d.row_position(x.row);
                        if (r < k || !(std::fabs(x.value) >= threshold)) continue;
                        const u64 pr = row_queue.priority_of(r);
                        // Markowitz cost: a row count of 3 and a column count of 4 give 2 * 3 = 6.
                        // Ties go to the larger magnitude, then to the cell met first.
                        const auto cost = static_cast<std::int64_t>((pr == 0 ? 0 : pr - 1) * f);
                        if (cost < best || (cost == best && std::fabs(x.value) > std::fabs(cand.value))) {
                            cand = zb::math::matrix_cell_t<double>(r, c, x.value);
                            best = cost;
                        }
                    }
                    kept.push_back(node);
                    ++examined;
                }
                // The order of these pushes decides how equal counts lie in the heap, and so which
                // column later searches meet first.
                for (const auto& node : kept) col_queue.push(node.key, node.priority, false);
                for (const auto& node : aside) col_queue.push(node.key, node.priority, false);
                break;
            }
            if (cand.row == zb::c_no_index || std::fabs(cand.value) < singular_threshold) {
                // Lists original indices, as col_order and row_order have followed the swaps.
                for (u64 j = k; j < n; ++j) {
                    d.unpivoted_cols.push_back(d.col_order[j]);
                    d.unpivoted_rows.push_back(d.row_order[j]);
                }
                return false;
            }
            step(d, k, cand);
            ++k;
        }
        d.materialize_reordering();
        return true;
    }

private:
    static bool zero(double v) { return v >= -0x1p-51 && v <= 0x1p-51; }

    // Leaves a count of 0 alone, so it cannot wrap around.
    void lower(queue& q, u64 key) {
        if (!q.is_in_heap(key)) return;
        const u64 p = q.priority_of(key);
        if (p != 0 && p != ~0ull) q.update(key, p - 1);
    }

    // Brings singleton columns to the front; with nothing below the pivot they need no
    // elimination. Scans repeat because removing a row can create new singletons.
    void pre_pass(zb::kova::lu_fact_data& d, u64& k) {
        const u64 n = d.get_cols();
        for (;;) {
            bool found = false;
            for (u64 i = k; i < n; ++i) {
                u64 count = 0;
                u64 row = 0;
                double value = 0.0;
                for (const cell& x : d.column_cells(d.stored_col(i))) {
                    const u64 r = d.row_position(x.row);
                    if (zero(x.value) || r < k) continue;
                    if (++count == 2) break;
                    row = r;
                    value = x.value;
                }
                if (count != 1 || !(std::fabs(value) >= singular_threshold)) continue;
                // Ends the pass without advancing k; the main loop takes over from this position.
                if (row == k) return;
                d.swap_rows(row, k);
                std::swap(d.row_order[row], d.row_order[k]);
                if (i == k) return;
                d.swap_cols(i, k);
                std::swap(d.col_order[i], d.col_order[k]);
                ++k;
                found = true;
            }
            if (!(found && k < n)) return;
        }
    }

    void step(zb::kova::lu_fact_data& d, u64 k, const zb::math::matrix_cell_t<double>& pivot) {
        // Matrix, order vector and queue keys must swap together, or a count would describe
        // another row.
        if (pivot.row != k && d.swap_rows(pivot.row, k)) {
            std::swap(d.row_order[pivot.row], d.row_order[k]);
            row_queue.swap_keys(pivot.row, k);
        }
        if (pivot.col != k && d.swap_cols(pivot.col, k)) {
            std::swap(d.col_order[pivot.col], d.col_order[k]);
            col_queue.swap_keys(pivot.col, k);
        }
        row_queue.erase(k, false);
        col_queue.erase(k, false);
        const double p = pivot.value;
        // Copied out first, because replacing columns below rewrites the row lists being read
        // here.
        std::vector<std::pair<u64, double>> pivot_row;
        for (const auto& item : d.row_items(d.stored_row(k))) {
            const u64 c = d.col_position(item.column);
            if (c > k) pivot_row.emplace_back(c, d.item_value(item));
        }
        zb::zb_vector<cell> column;
        std::vector<cell> mult;
        // Multiplying by the inverse can round differently from dividing, which matters when
        // factors are compared bit for bit.
        const double inverse = 1.0 / p;
        for (const cell& x : d.column_cells(d.stored_col(k))) {
            const u64 r = d.row_position(x.row);
            if (r < k) {
                column.push_back(x);
            } else if (r == k) {
                column.push_back(cell(x.row, p));
            } else {
                const double l = x.value * inverse;
                if (!zero(l)) {
                    column.push_back(cell(x.row, l));
                    mult.push_back(cell(x.row, l));
                } else {
                    // The dropped multiplier takes a cell from this row. Fill and cancellation
                    // below leave the row counts unchanged.
                    lower(row_queue, r);
                }
            }
        }
        d.set_column_block_with_mesh(d.stored_col(k), column);
        for (const auto& [c, u] : pivot_row) {
            if (zero(u)) continue;
            const u64 j = d.stored_col(c);
            const auto& old = d.column_cells(j);
            zb::zb_vector<cell> merged;
            u64 a = 0;
            u64 b = 0;
            // Merges by stored row, with the all-ones value standing for an exhausted list. Rows
            // without a multiplier, the pivot row among them, are copied unchanged, which keeps
            // the entries of U.
            while (a < old.size() || b < mult.size()) {
                const u64 ra = a < old.size() ? old[a].row : ~0ull;
                const u64 rb = b < mult.size() ? mult[b].row : ~0ull;
                if (ra == rb) {
                    // For example, an old value of 5 with multiplier 0.5 and u = 4 becomes 5 - 2 =
                    // 3.
                    const double w = old[a].value + mult[b].value * (-u);
                    if (!zero(w)) merged.push_back(cell(ra, w));
                    ++a;
                    ++b;
                } else if (ra < rb) {
                    merged.push_back(old[a++]);
                } else {
                    const double fill = mult[b].value * (-u);
                    if (!zero(fill)) merged.push_back(cell(rb, fill));
                    ++b;
                }
            }
            d.set_column_block_with_mesh(j, merged);
            // The column's cell in row k is no longer active; fill is not added to the count.
            lower(col_queue, c);
        }
    }
};

}  // namespace kova_test
