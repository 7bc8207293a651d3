/*
 * Keeps the maps from reduced to original indices in step with the model and records duplicate
 * column merges. The maps start as the identity, shrink with each compaction, and grow or shrink
 * at the end when cut rows come and go. Records hold original indices, so they stay valid after
 * later compactions.
 */
#include "solvers/linh/presolve/HgPostsolveStack.h"

#include <cmath>
#include <numeric>

namespace linh::presolve {

void HgPostsolveStack::initializeIndexMaps(int numRow, int numCol) {
    originalNumRow = numRow;
    originalNumCol = numCol;
    originalRowIndex.resize(static_cast<std::size_t>(numRow));
    std::iota(originalRowIndex.begin(), originalRowIndex.end(), 0);
    originalColIndex.resize(static_cast<std::size_t>(numCol));
    std::iota(originalColIndex.begin(), originalColIndex.end(), 0);
    transformableCol.resize(static_cast<std::size_t>(numCol), 1);
}

namespace {

// Composes a reduced-to-original map with a compaction; kept indices never
// move up, so one ascending pass suffices.
void compressIndexMap(std::vector<int>& map, const std::vector<int>& newIndex) {
    // For map [0, 2, 5] and newIndex [0, -1, 1], n drops to 2, the 5 moves to position 1, and the
    // result is [0, 5].
    std::size_t n = map.size();
    for (std::size_t i = 0; i != newIndex.size(); ++i) {
        if (newIndex[i] == -1)
            --n;
        else
            map[static_cast<std::size_t>(newIndex[i])] = map[i];
    }
    map.resize(n);
}

}  // namespace

void HgPostsolveStack::compressIndexMaps(const std::vector<int>& newRowIndex, const std::vector<int>& newColIndex) {
    compressIndexMap(originalRowIndex, newRowIndex);
    compressIndexMap(originalColIndex, newColIndex);
}

bool HgPostsolveStack::duplicateColumn(double colScale, double colLower, double colUpper, double duplicateColLower,
                                       double duplicateColUpper, int col, int duplicateCol, bool colIntegral,
                                       bool duplicateColIntegral, double tolerance) {
    const DuplicateColumn record{colScale,
                                 colLower,
                                 colUpper,
                                 duplicateColLower,
                                 duplicateColUpper,
                                 origCol(col),
                                 origCol(duplicateCol),
                                 colIntegral,
                                 duplicateColIntegral};
    // Tested before the push, so a refused merge leaves the stack unchanged.
    if (!record.okMerge(tolerance)) return false;
    valueStack.push(record);
    // Has to follow the push, since the entry stores the size of the value stack after it.
    reductionAdded(ReductionType::kDuplicateColumn);
    // The flags are indexed by original column, hence record.col and not col.
    transformableCol[static_cast<std::size_t>(record.col)] = 0;
    transformableCol[static_cast<std::size_t>(record.duplicateCol)] = 0;
    return true;
}

void HgPostsolveStack::appendCutsToModel(int numCuts) {
    const std::size_t numRow = originalRowIndex.size();
    originalRowIndex.resize(numRow + static_cast<std::size_t>(numCuts));
    // With 5 original rows, two cuts get the indices 5 and 6.
    for (int i = 0; i < numCuts; ++i) originalRowIndex[numRow + static_cast<std::size_t>(i)] = originalNumRow + i;
    originalNumRow += numCuts;
}

void HgPostsolveStack::removeCutsFromModel(int numCuts) {
    // Lowered first, as the loop below recognises cuts by an index at or above it. Testing the
    // index instead of counting entries also works when a compaction has already dropped some
    // cuts.
    originalNumRow -= numCuts;
    std::size_t keep = originalRowIndex.size();
    while (keep > 0 && originalRowIndex[keep - 1] >= originalNumRow) --keep;
    originalRowIndex.resize(keep);
}

}  // namespace linh::presolve
