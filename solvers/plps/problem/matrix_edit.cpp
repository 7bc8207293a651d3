// Editing the constraint matrix in place: inserting one coefficient, the
// buffered coefficient flush and the deletion of rows and columns. Both
// stores change together; every coefficient change of a row keeps its
// activity current.
#include <algorithm>

#include <pdqsort.h>
#include <tbb/parallel_invoke.h>

#include "solvers/plps/problem/constraint_matrix.h"
#include "solvers/plps/problem/matrix_buffer.h"
#include "solvers/plps/problem/variable_domains.h"

namespace plps {
namespace {

// Lists a row whose activity changed once per round.
// Groups the buffer's entries by line in the walk's order, keeping the last
// value of a position given twice, and hands each group to `apply`.
template <bool RowMajor, typename Apply>
void for_each_line(const MatrixBuffer& buffer, std::vector<int>& indices, std::vector<double>& values, Apply apply) {
    MatrixBuffer::Stack stack;
    const MatrixEntry* e = buffer.begin<RowMajor>(stack);
    while (e != buffer.end()) {
        const int line = RowMajor ? e->row : e->col;
        // Clearing keeps the capacity, so the vectors are reused from line to line. `apply` reads
        // them through the caller's own references and must be done with them when it returns.
        indices.clear();
        values.clear();
        while (e != buffer.end() && (RowMajor ? e->row : e->col) == line) {
            const int index = RowMajor ? e->col : e->row;
            // Entries of one position are neighbours in the walk, the later one last, so comparing
            // with the previous index is enough. (2, 5, 1.0) followed by (2, 5, 3.0) leaves index
            // 5 once, with 3.0.
            if (!indices.empty() && indices.back() == index)
                values.back() = e->val;
            else {
                indices.push_back(index);
                values.push_back(e->val);
            }
            e = buffer.next<RowMajor>(stack);
        }
        apply(line);
    }
}

}  // namespace

// Writes one coefficient to both stores, and the row's activity follows through the callback of
// the row store. A false result means that a line lacked room; the caller then has to get the
// change in by another way.
bool ConstraintMatrix::change_coefficient(const Num& num, int row, int col, double value,
                                          const VariableDomains& domains, std::vector<int>& indexBuffer,
                                          std::vector<double>& valueBuffer, std::vector<int>& changedActivities,
                                          std::vector<RowActivity>& activities, int round) {
    // Both lines are tested before the first write, so a refusal leaves neither store ahead of the
    // other. A single free slot is not enough.
    if (rowStore.freeRoom(row) <= 1 || colStore.freeRoom(col) <= 1) return false;
    // Taken before changeRow runs, because the activity update is given the row's extent from
    // before the edit.
    const SparseVectorView before = rowStore.line(row);
    RowActivity& activity = activities[at(row)];
    const auto onChange = [&](int, int index, double oldValue, double newValue) {
        update_row_activity(domains, row, index, oldValue, newValue, activity, before, num, changedActivities, round);
    };
    const auto replace = [](double, double x) { return x; };
    rowLengths[at(row)] = rowStore.changeRow(row, &col, &value, 1, replace, onChange, indexBuffer, valueBuffer);
    // The same change with row and column swapped. It gets no callback, since the row store's call
    // already serves the activity and a second one would count the change twice.
    colLengths[at(col)] = colStore.changeRow(col, &row, &value, 1, replace, nullptr, indexBuffer, valueBuffer);
    return true;
}

// Applies all buffered changes, the row store in one task and the column store in the other. The
// tasks share only the buffer, which they read with a stack each; lengths, lists and activities
// belong to one task alone. The callback goes to the row store only, so whatever it touches must
// not be used by the column task.
void ConstraintMatrix::changeCoefficients(const MatrixBuffer& buffer, std::vector<int>& singletonRows,
                                          std::vector<int>& singletonCols, std::vector<int>& emptyCols,
                                          std::vector<RowActivity>& activities, const CoeffCallback& callback) {
    tbb::parallel_invoke(
        [&] {
            std::vector<int> indices;
            std::vector<double> values;
            for_each_line<true>(buffer, indices, values, [&](int r) {
                const int n = rowStore.changeRowInplace(r, indices.data(), values.data(),
                                                        static_cast<int>(indices.size()), callback);
                // Only a changed length matters here: a row going from 3 entries to 1 is listed,
                // one that had a single entry before and still has it is not. Since each row forms
                // one group, it is listed at most once per call.
                if (n != rowLengths[at(r)]) {
                    if (n == 0) {
                        // An empty row has activity zero, so the bounds are set outright and carry
                        // no rounding left over from earlier updates.
                        activities[at(r)].minActivity = 0.0;
                        activities[at(r)].maxActivity = 0.0;
                    } else if (n == 1) {
                        singletonRows.push_back(r);
                    }
                    rowLengths[at(r)] = n;
                }
            });
        },
        [&] {
            std::vector<int> indices;
            std::vector<double> values;
            for_each_line<false>(buffer, indices, values, [&](int c) {
                const int n = colStore.changeRowInplace(c, indices.data(), values.data(),
                                                        static_cast<int>(indices.size()), nullptr);
                // Unlike the rows, columns that become empty are listed for the caller.
                if (n != colLengths[at(c)]) {
                    if (n == 0)
                        emptyCols.push_back(c);
                    else if (n == 1)
                        singletonCols.push_back(c);
                    colLengths[at(c)] = n;
                }
            });
        });
}

// Works in three stages, each finished before the next begins: the -1 marks must be complete
// before counts are reduced, and the counts final before entries are moved. Within a stage, one
// task writes what concerns the row store and the other what concerns the column store. The
// singleton and empty lists are appended to, not reset. Each deleted index must be given once and
// still be live.
void ConstraintMatrix::deleteRowsAndCols(std::vector<int>& deletedRows, std::vector<int>& deletedCols,
                                         std::vector<RowActivity>& activities, std::vector<int>& singletonRows,
                                         std::vector<int>& singletonCols, std::vector<int>& emptyCols) {
    if (deletedRows.empty() && deletedCols.empty()) return;
    // Stage 1: mark the lines deleted.
    tbb::parallel_invoke(
        [&] {
            for (int r : deletedRows) {
                // The length has to be read before the mark overwrites it. A row given twice would
                // subtract the mark -1 and so raise the count.
                rowStore.entryCount -= rowLengths[at(r)];
                rowLengths[at(r)] = -1;
            }
        },
        [&] {
            for (int c : deletedCols) colLengths[at(c)] = -1;
        });
    // Stage 2: the lines of the other store lose the deleted entries' counts
    // (and are listed as touched); the deleted lines become empty.
    std::vector<int> touchedCols;
    std::vector<int> touchedRows;
    tbb::parallel_invoke(
        [&] {
            for (int r : deletedRows) {
                const SparseVectorView row = rowStore.line(r);
                for (int k = 0; k < row.length; ++k) {
                    const int c = row.indices[k];
                    // A deleted column must keep its mark; decrementing it to -2 would make the
                    // later tests for -1 miss it.
                    if (colLengths[at(c)] == -1) continue;
                    --colLengths[at(c)];
                    touchedCols.push_back(c);
                }
                // The empty range moves to the start of the next line, so the ranges stay in
                // ascending order and the freed slots join the gap behind the preceding line. This
                // comes after the loop, which needed the old range.
                const int next = rowStore.lineRanges[at(r + 1)].beginSlot;
                rowStore.lineRanges[at(r)] = {next, next};
                leftSides[at(r)] = 0.0;
                rightSides[at(r)] = 0.0;
                // An empty vector means that the caller keeps no activities yet.
                if (!activities.empty()) {
                    RowActivity& a = activities[at(r)];
                    a.minActivity = a.maxActivity = 0.0;
                    a.minInfCount = a.maxInfCount = 0;
                }
            }
        },
        [&] {
            for (int c : deletedCols) {
                const SparseVectorView col = colStore.line(c);
                for (int k = 0; k < col.length; ++k) {
                    const int r = col.indices[k];
                    if (rowLengths[at(r)] == -1) continue;
                    --rowLengths[at(r)];
                    touchedRows.push_back(r);
                }
                const int next = colStore.lineRanges[at(c + 1)].beginSlot;
                colStore.lineRanges[at(c)] = {next, next};
            }
        });
    // Stage 3: drop the entries of deleted lines from the surviving lines.
    // Only the touched lines can have changed; they are visited in index
    // order, as a pass over every line would meet them.
    const auto sorted_unique = [](std::vector<int>& v) {
        pdqsort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    tbb::parallel_invoke(
        [&] {
            sorted_unique(touchedCols);
            for (int c : touchedCols) {
                const int length = colLengths[at(c)];
                IndexRange& range = colStore.lineRanges[at(c)];
                // The length is already the new one while the range still spans the old entries;
                // their difference is the number of entries to drop.
                if (length == -1 || length == range.size()) continue;
                if (length == 1) singletonCols.push_back(c);
                if (length == 0) {
                    emptyCols.push_back(c);
                    const int next = colStore.lineRanges[at(c + 1)].beginSlot;
                    range = {next, next};
                    continue;
                }
                int* idx = colStore.entryIndices.data();
                double* val = colStore.entryValues.data();
                int out = range.beginSlot;
                // Compacts in place and keeps the order; out never passes p, so no unread entry is
                // overwritten. With rows 1, 4, 6, 9 in slots 10 to 13 and row 4 deleted, 6 and 9
                // move to slots 11 and 12 and the range becomes {10, 13}. The other task reads the
                // marks at the same time, which works because neither changes a length in this
                // stage.
                for (int p = range.beginSlot; p < range.endSlot; ++p) {
                    if (rowLengths[at(idx[p])] == -1) continue;
                    idx[out] = idx[p];
                    val[out] = val[p];
                    ++out;
                }
                range.endSlot = range.beginSlot + length;
            }
        },
        [&] {
            sorted_unique(touchedRows);
            for (int r : touchedRows) {
                const int length = rowLengths[at(r)];
                IndexRange& range = rowStore.lineRanges[at(r)];
                if (length == -1 || length == range.size()) continue;
                if (length == 1) singletonRows.push_back(r);
                if (length == 0 && !activities.empty()) {
                    activities[at(r)].minActivity = 0.0;
                    activities[at(r)].maxActivity = 0.0;
                }
                int* idx = rowStore.entryIndices.data();
                double* val = rowStore.entryValues.data();
                // An emptied row needs no branch of its own as the columns do: nothing is kept,
                // and the range shrinks to its own beginSlot.
                int out = range.beginSlot;
                for (int p = range.beginSlot; p < range.endSlot; ++p) {
                    if (colLengths[at(idx[p])] == -1) continue;
                    idx[out] = idx[p];
                    val[out] = val[p];
                    ++out;
                }
                // Must precede the change of endSlot, from which the number of dropped entries is
                // taken. Entries in deleted rows were subtracted in stage 1 and such rows are
                // skipped here, so an entry whose row and column both go is counted once.
                rowStore.entryCount -= range.endSlot - out;
                range.endSlot = range.beginSlot + length;
            }
        });
    // Only the row side kept count; the value is copied after both tasks have ended.
    colStore.entryCount = rowStore.entryCount;
    // The lists are used up, so a repeated call with them returns at once instead of deleting the
    // same lines again.
    deletedRows.clear();
    deletedCols.clear();
}

}  // namespace plps
