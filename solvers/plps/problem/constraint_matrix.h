#pragma once
// plps::ConstraintMatrix: the constraint matrix held twice, by rows
// (rowStore) and by columns (colStore), with two-sided rows, row flags and
// the entry counts of every row and column (-1 marks a deleted line until
// the next compression). The matrix operations keep both stores in step and
// the row activities current.

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "solvers/plps/problem/activity.h"
#include "solvers/plps/problem/sparse_storage.h"
#include "solvers/plps/problem/types.h"

namespace plps {

class MatrixBuffer;
struct VariableDomains;

class ConstraintMatrix {
public:
    ConstraintMatrix() = default;
    // Takes all five by move and fills the row and column lengths from the
    // line ranges.
    ConstraintMatrix(SparseStorage rowStore, SparseStorage colStore, std::vector<double> leftSides,
                     std::vector<double> rightSides, std::vector<RowFlags> rowFlags);

    int getNRows() const { return rowStore.lineCount; }
    int getNCols() const { return rowStore.indexCount; }
    int getNnz() const { return rowStore.entryCount; }
    SparseVectorView getRowCoefficients(int row) const { return rowStore.line(row); }
    SparseVectorView getColumnCoefficients(int col) const { return colStore.line(col); }

    // Inserts a coefficient for an entry not yet in row `row`; false (and
    // nothing changed) when the row or the column has at most one free slot.
    bool change_coefficient(const Num& num, int row, int col, double value, const VariableDomains& domains,
                            std::vector<int>& indexBuffer, std::vector<double>& valueBuffer,
                            std::vector<int>& changedActivities, std::vector<RowActivity>& activities, int round);

    // Applies a buffer of new values of existing entries to both stores.
    using CoeffCallback = std::function<void(int, int, double, double)>;
    void changeCoefficients(const MatrixBuffer& buffer, std::vector<int>& singletonRows,
                            std::vector<int>& singletonCols, std::vector<int>& emptyCols,
                            std::vector<RowActivity>& activities, const CoeffCallback& callback);

    // Removes the listed rows and columns from the stores and clears both lists.
    void deleteRowsAndCols(std::vector<int>& deletedRows, std::vector<int>& deletedCols,
                           std::vector<RowActivity>& activities, std::vector<int>& singletonRows,
                           std::vector<int>& singletonCols, std::vector<int>& emptyCols);

    // Whether column `col` may be substituted through `equation` within the
    // fill-in and shift limits; makes the room it needs.
    bool checkAggregationSparsityCondition(int col, const SparseVectorView& equation, int maxFillin, int maxShift,
                                           std::vector<int>& scratch);
    // Substitutes column `col` out of all its rows through the equation row
    // (a view into rowStore) with right side `rhs`.
    void aggregate(const Num& num, int col, const SparseVectorView& equation, double rhs,
                   const VariableDomains& domains, std::vector<int>& indexBuffer, std::vector<double>& valueBuffer,
                   std::vector<std::tuple<int, int, double>>& columnChanges, std::vector<int>& changedActivities,
                   std::vector<RowActivity>& activities, std::vector<int>& singletonRows,
                   std::vector<int>& singletonCols, std::vector<int>& emptyCols, int round);
    // Adds scale times equation row `eqRow` to `targetRow` when that cancels
    // entries; returns the net number of entries removed, 0 when nothing done.
    int sparsify(const Num& num, int eqRow, double scale, int targetRow, std::vector<int>& indexBuffer,
                 std::vector<double>& valueBuffer, const VariableDomains& domains, std::vector<int>& changedActivities,
                 std::vector<RowActivity>& activities, std::vector<int>& singletonRows, std::vector<int>& singletonCols,
                 std::vector<int>& emptyCols, int round);

    // Renumbers rows and columns densely; returns (row map, column map).
    std::pair<std::vector<int>, std::vector<int>> compress(bool full);

    // Adds `shift` to each finite side of `row`; a row with two finite sides
    // that now meet becomes an equation.
    void shiftSides(int row, double shift) {
        RowFlags& f = rowFlagList[at(row)];
        const bool lhsInf = f.test(RowFlag::kLhsInfinite);
        const bool rhsInf = f.test(RowFlag::kRhsInfinite);
        if (!lhsInf) leftSides[at(row)] += shift;
        if (!rhsInf) rightSides[at(row)] += shift;
        if (!lhsInf && !rhsInf && !f.test(RowFlag::kEquality) && leftSides[at(row)] == rightSides[at(row)])
            f.set(RowFlag::kEquality);
    }

    SparseStorage rowStore;
    SparseStorage colStore;
    std::vector<double> leftSides;
    std::vector<double> rightSides;
    std::vector<RowFlags> rowFlagList;
    std::vector<int> rowLengths;
    std::vector<int> colLengths;
};

// The merge rule of additions to a line: a sum within epsilon of zero is
// exactly zero (and drops the entry).
inline double add_dropping_tiny(double v, double x, double epsilon) {
    const double w = v + x;
    return std::fabs(w) <= epsilon ? 0.0 : w;
}

// Compacts v in place by an index map (new index or -1).
template <typename T>
void compress_vector(const std::vector<int>& map, std::vector<T>& v, bool full = false) {
    if (v.empty()) return;  // a table not computed yet (activities, locks)
    std::size_t kept = 0;
    for (std::size_t i = 0; i < map.size() && i < v.size(); ++i) {
        if (map[i] == -1) continue;
        v[at(map[i])] = std::move(v[i]);
        ++kept;
    }
    v.resize(kept);
    if (full) v.shrink_to_fit();
}

}  // namespace plps
