// Problem compaction: deleted rows and columns are squeezed out of the
// model and the store, and every stored index is renumbered. Storage slots
// keep their positions, so no list or tree is rebuilt.
#include <algorithm>
#include <cmath>

#include "solvers/linh/presolve/HgPresolve.h"

namespace linh::presolve {

namespace {

// Moves entry from to entry to of every vector in the pack.
template <typename... Vectors>
void moveEntry(std::size_t from, std::size_t to, Vectors&... vectors) {
    ((vectors[to] = std::move(vectors[from])), ...);
}

template <typename... Vectors>
void cutTo(std::size_t count, Vectors&... vectors) {
    (vectors.resize(count), ...);
}

// Renumbers a list of indices, dropping those that map to -1.
void renumberList(HgIntVector<int>& list, const std::vector<int>& newIndex) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i != list.size(); ++i) {
        const int mapped = newIndex[static_cast<std::size_t>(list[i])];
        if (mapped != -1) list[kept++] = mapped;
    }
    list.resize(kept);
}

}  // namespace

void HgPresolve::renumberIndices(const std::vector<int>& newRowIndex, const std::vector<int>& newColIndex,
                                 std::size_t numRow) {
    // Cross references between rows and columns.
    for (int& row : implColLowerRow)
        if (row != -1) row = newRowIndex[static_cast<std::size_t>(row)];
    for (int& row : implColUpperRow)
        if (row != -1) row = newRowIndex[static_cast<std::size_t>(row)];
    for (std::size_t i = 0; i != numRow; ++i) {
        int& lowerCol = implRowDualLowerCol[i];
        if (lowerCol != -1) lowerCol = newColIndex[static_cast<std::size_t>(lowerCol)];
        int& upperCol = implRowDualUpperCol[i];
        if (upperCol != -1) upperCol = newColIndex[static_cast<std::size_t>(upperCol)];
        colBoundsDerivedFromRow[i].renumber(newColIndex);
    }
    for (HgIndexSet& rows : rowDualBoundsDerivedFromCol) rows.renumber(newRowIndex);

    // Live slots get their new indices; free slots keep stale ones until reused.
    for (std::size_t slot = 0; slot != nzValue.size(); ++slot) {
        if (nzValue[slot] == 0.0) continue;
        nzCol[slot] = newColIndex[static_cast<std::size_t>(nzCol[slot])];
        nzRow[slot] = newRowIndex[static_cast<std::size_t>(nzRow[slot])];
    }
}

void HgPresolve::shrinkProblem(HgPostsolveStack& postsolveStack) {
    HgLp& lp = *model;

    // Columns.
    const auto oldNumCol = static_cast<std::size_t>(lp.num_col_);
    std::vector<int> newColIndex(oldNumCol);
    const bool colNames = !lp.col_names_.empty();
    const bool colTypes = !lp.integrality_.empty();
    std::size_t numCol = 0;
    for (std::size_t j = 0; j != oldNumCol; ++j) {
        if (colDeleted[j]) {
            newColIndex[j] = -1;
            continue;
        }
        const std::size_t k = numCol++;
        newColIndex[j] = static_cast<int>(k);
        if (k == j) continue;
        moveEntry(j, k, lp.col_cost_, lp.col_lower_, lp.col_upper_, implColLower, implColUpper, implColLowerRow,
                  implColUpperRow, rowDualBoundsDerivedFromCol, colHead, colSize, changedColFlag);
        if (colTypes) lp.integrality_[k] = lp.integrality_[j];
        if (colNames) lp.col_names_[k] = std::move(lp.col_names_[j]);
    }
    lp.num_col_ = static_cast<int>(numCol);
    colDeleted.assign(numCol, 0);
    cutTo(numCol, lp.col_cost_, lp.col_lower_, lp.col_upper_, implColLower, implColUpper, implColLowerRow,
          implColUpperRow, rowDualBoundsDerivedFromCol, colHead, colSize, changedColFlag);
    if (colTypes) lp.integrality_.resize(numCol);
    if (colNames) lp.col_names_.resize(numCol);
    deletedColCount = 0;

    // Rows.
    const auto oldNumRow = static_cast<std::size_t>(lp.num_row_);
    std::vector<int> newRowIndex(oldNumRow);
    const bool rowNames = !lp.row_names_.empty();
    std::size_t numRow = 0;
    for (std::size_t i = 0; i != oldNumRow; ++i) {
        if (rowDeleted[i]) {
            newRowIndex[i] = -1;
            continue;
        }
        const std::size_t k = numRow++;
        newRowIndex[i] = static_cast<int>(k);
        if (k == i) continue;
        moveEntry(i, k, lp.row_lower_, lp.row_upper_, rowDualLower, rowDualUpper, implRowDualLower, implRowDualUpper,
                  implRowDualLowerCol, implRowDualUpperCol, colBoundsDerivedFromRow, rowRoot, rowSize, rowSizeInteger,
                  rowSizeImplInt, changedRowFlag, rowDualFixingChecked);
        if (rowNames) lp.row_names_[k] = std::move(lp.row_names_[i]);
    }
    lp.num_row_ = static_cast<int>(numRow);

    // With nothing deleted every index keeps its value: the derivation sets
    // and the slots are not rewritten.
    const bool renumber = numCol != oldNumCol || numRow != oldNumRow;
    if (renumber) renumberIndices(newRowIndex, newColIndex, numRow);

    rowDeleted.assign(numRow, 0);
    cutTo(numRow, lp.row_lower_, lp.row_upper_, rowDualLower, rowDualUpper, implRowDualLower, implRowDualUpper,
          implRowDualLowerCol, implRowDualUpperCol, colBoundsDerivedFromRow, rowRoot, rowSize, rowSizeInteger,
          rowSizeImplInt, changedRowFlag, rowDualFixingChecked);
    if (rowNames) lp.row_names_.resize(numRow);
    deletedRowCount = 0;

    postsolveStack.compressIndexMaps(newRowIndex, newColIndex);
    rowActivityBounds.shrink(newRowIndex, lp.num_row_);
    colDualActivityBounds.shrink(newColIndex, lp.num_col_);
    // The bound arrays were cut in place; attach them again all the same.
    rowActivityBounds.setBoundArrays(lp.col_lower_.data(), lp.col_upper_.data(), implColLower.data(),
                                     implColUpper.data(), implColLowerRow.data(), implColUpperRow.data());
    colDualActivityBounds.setBoundArrays(rowDualLower.data(), rowDualUpper.data(), implRowDualLower.data(),
                                         implRowDualUpper.data(), implRowDualLowerCol.data(),
                                         implRowDualUpperCol.data());

    renumberList(singletonColumns, newColIndex);
    renumberList(changedCols, newColIndex);
    renumberList(singletonRows, newRowIndex);
    renumberList(changedRows, newRowIndex);

    std::size_t kept = 0;
    for (const auto& [row, col] : substitutionCandidates) {
        if (row == -1) continue;
        const int newRow = newRowIndex[static_cast<std::size_t>(row)];
        const int newCol = newColIndex[static_cast<std::size_t>(col)];
        if (newRow != -1 && newCol != -1) substitutionCandidates[kept++] = {newRow, newCol};
    }
    substitutionCandidates.resize(kept);

    // The equation set is rebuilt, which also registers rows that became
    // equations after loading.
    equationsBySize.clear();
    equationIter.assign(numRow, equationsBySize.end());
    for (int row = 0; row != lp.num_row_; ++row)
        if (rowLower(row) == rowUpper(row)) equationIter[row] = equationsBySize.emplace(rowSize[row], row).first;

    // The MIP's structures indexed by row or column follow the renumbering.
    if (mipRules != nullptr) mipRules->rebuildAfterShrink(*this, postsolveStack, newColIndex, newRowIndex);

    lp.setMatrixDimensions();
    analysis.resetNumDeleted();
}

}  // namespace linh::presolve
