/*
 * Finds linearly dependent rows of a sparse matrix and opens the bounds of their logical
 * variables. The elimination copies the nonzeros into row lists, scales the copy, then reduces one
 * row after another against the pivot rows kept so far; a row that almost vanishes is redundant,
 * any other becomes a new pivot row. The second function turns that list into changed bounds,
 * flags and one warning. The matrix itself is only read.
 */
#include "solvers/kova/model/redundant_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/services/log.h"
#include "solvers/kova/model/var_types.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {

namespace {
// As the largest u64 it is above any real column index, so it also serves as the start value of
// the search for the lowest lead column.
constexpr u64 no_pivot = ~0ull;
// An absolute limit, meaningful because the values it is compared with come from the scaled copy.
constexpr double keep_threshold = 1e-12;

// In pivot_entries the first entry of each pivot row is the pivot itself; the entries after it
// have ascending, higher columns.
struct row_entry {
    u64 column;
    double value;
};

}  // namespace

unsigned long long rank_revealing_redundant_rows(const zb::math::sparse_matrix_t<double>& matrix,
                                                 zb::zb_vector<unsigned long long>& rows) {
    rows.clear();
    const u64 m = matrix.get_rows();
    const u64 n = matrix.get_cols();
    if (m == 0 || n == 0) return 0;

    // Row lists in ascending column order, built column by column.
    const auto& columns = matrix.get_columns();
    // Counts go one slot too high so that the running sum turns them into start offsets: rows with
    // 2, 0 and 3 nonzeros give 0,2,0,3 and then 0,2,2,5. Row i occupies row_start[i] up to
    // row_start[i + 1].
    zb::zb_vector<u64> row_start(m + 1, 0);
    for (u64 j = 0; j < n; ++j)
        for (const auto& cell : columns[j].cells)
            if (!is_zero_value(cell.value)) ++row_start[cell.row + 1];
    for (u64 i = 0; i < m; ++i) row_start[i + 1] += row_start[i];
    zb::zb_vector<row_entry> entries(row_start[m]);
    {
        // Write cursors on a copy, since row_start itself is still needed.
        zb::zb_vector<u64> next(row_start.begin(), row_start.end() - 1);
        for (u64 j = 0; j < n; ++j)
            for (const auto& cell : columns[j].cells)
                if (!is_zero_value(cell.value)) entries[next[cell.row]++] = row_entry{j, cell.value};
    }

    // Equilibration: columns to a largest magnitude near 1, then rows.
    zb::zb_vector<double> column_max(n, 0.0);
    // Dividing by square roots moves both scales gently: a column maximum of 100 is divided by 10
    // in this pass, and later passes shrink the rest.
    for (int pass = 0; pass < 20; ++pass) {
        std::fill(column_max.begin(), column_max.end(), 0.0);
        for (const row_entry& e : entries) column_max[e.column] = std::max(column_max[e.column], std::fabs(e.value));
        for (u64 i = 0; i < m; ++i) {
            double largest = 0.0;
            for (u64 t = row_start[i]; t < row_start[i + 1]; ++t) {
                row_entry& e = entries[t];
                if (column_max[e.column] > 0.0) e.value = e.value / std::sqrt(column_max[e.column]);
                largest = std::max(largest, std::fabs(e.value));
            }
            if (largest > 0.0) {
                const double factor = 1.0 / std::sqrt(largest);
                for (u64 t = row_start[i]; t < row_start[i + 1]; ++t) entries[t].value = entries[t].value * factor;
            }
        }
    }

    zb::zb_vector<double> work(n, 0.0);
    zb::zb_vector<bool> marked(n, false);
    zb::zb_vector<u64> pattern;
    zb::zb_vector<u64> pivot_of_column(n, no_pivot);
    zb::zb_vector<u64> pivot_start(1, 0);
    zb::zb_vector<row_entry> pivot_entries;
    const auto touch = [&](u64 c) {
        if (marked[c]) return;
        marked[c] = true;
        pattern.push_back(c);
    };

    for (u64 i = 0; i < m; ++i) {
        pattern.clear();
        double largest = 0.0;
        for (u64 t = row_start[i]; t < row_start[i + 1]; ++t) {
            work[entries[t].column] = entries[t].value;
            touch(entries[t].column);
            largest = std::max(largest, std::fabs(entries[t].value));
        }
        bool redundant = row_start[i] == row_start[i + 1] || largest == 0.0;
        if (!redundant) {
            const double tolerance = 1e-6 * largest;
            // Ascending order makes one sweep enough: a pivot row holds no column below its lead,
            // so a subtraction cannot refill a column already cleared.
            for (u64 c = 0; c < n; ++c) {
                if (pivot_of_column[c] == no_pivot || !(std::fabs(work[c]) > keep_threshold)) continue;
                const u64 begin = pivot_start[pivot_of_column[c]];
                const u64 end = pivot_start[pivot_of_column[c] + 1];
                // With work[c] = 6 and a pivot of 2 the factor is -3, and 6 + 2 * -3 gives 0.
                const double factor = -work[c] / pivot_entries[begin].value;
                for (u64 t = begin; t < end; ++t) {
                    const u64 k = pivot_entries[t].column;
                    work[k] = work[k] + pivot_entries[t].value * factor;
                    touch(k);
                }
                // Set exactly, so no rounding residue counts in the remainder.
                work[c] = 0.0;
            }
            double remainder = 0.0;
            for (const u64 c : pattern) remainder = std::max(remainder, std::fabs(work[c]));
            if (tolerance > remainder) {
                redundant = true;
            } else {
                u64 lead = no_pivot;
                for (const u64 c : pattern)
                    if (std::fabs(work[c]) > tolerance && c < lead) lead = c;
                // No lead is found when the remainder equals the tolerance exactly. That test must
                // come first, as no_pivot is not a valid index.
                if (lead == no_pivot || pivot_of_column[lead] != no_pivot) {
                    redundant = true;
                } else {
                    std::sort(pattern.begin(), pattern.end());
                    pivot_entries.push_back(row_entry{lead, work[lead]});
                    for (const u64 c : pattern)
                        if (c > lead && std::fabs(work[c]) > keep_threshold) pivot_entries.push_back(row_entry{c, work[c]});
                    // pivot_start begins with one element, so its size less one is the new row's
                    // number; this must be read before the push below.
                    pivot_of_column[lead] = pivot_start.size() - 1;
                    pivot_start.push_back(pivot_entries.size());
                }
            }
        }
        if (redundant) rows.push_back(i);
        // Resets just the touched columns, so the next row starts from zeros without a sweep over
        // all n.
        for (const u64 c : pattern) {
            work[c] = 0.0;
            marked[c] = false;
        }
    }
    return rows.size();
}

unsigned long long detect_and_free_redundant_rows(const zb::math::sparse_matrix_t<double>& matrix,
                                                  variables_info& variables, zb::zb_vector<bool>& freed_rows) {
    zb::zb_vector<u64> rows;
    rank_revealing_redundant_rows(matrix, rows);
    const u64 m = matrix.get_rows();
    const u64 n = matrix.get_cols();
    freed_rows.assign(m, false);
    constexpr double infinity = std::numeric_limits<double>::infinity();
    std::string text;
    for (const u64 i : rows) {
        freed_rows[i] = true;
        // Logical variables follow the n columns: with n = 5, row 2 has variable 7. Each array is
        // checked separately because its length may differ.
        const u64 k = n + i;
        if (k < variables.lower_bounds.size()) variables.lower_bounds[k] = -infinity;
        if (k < variables.upper_bounds.size()) variables.upper_bounds[k] = infinity;
        if (k < variables.saved_lower_bounds.size()) variables.saved_lower_bounds[k] = -infinity;
        if (k < variables.saved_upper_bounds.size()) variables.saved_upper_bounds[k] = infinity;
        if (k < variables.bound_types.size()) variables.bound_types[k] = variable_bound_type::free;
        text += zb::ssb("%zd ", i).c_str();
    }
    const u64 count = rows.size();
    if (count > 0) {
        const u64 rank = m - count;
        ZB_LOG_TO(kova, warning, "Presolve: A has %zd redundant constraint row(s) (rank(A) = %zd < %zd); freed their slacks: [%s]",
                        count, rank, m, text);
    }
    return count;
}

}  // namespace zb::kova
