#pragma once
// plps::SparseStorage: a compressed sparse store of lines (the rows of the
// row-wise copy of the matrix, the columns of the column-wise one) with spare
// slots after every line, so that lines grow and shrink in place. Line i
// holds slots [lineRanges[i].beginSlot, lineRanges[i].endSlot); the closing
// range after the last line is {slotCount, slotCount}. Lines lie in
// increasing order and a line's entries by strictly increasing minor index.

#include <functional>
#include <vector>

#include "solvers/plps/problem/types.h"

namespace plps {

class SparseStorage {
public:
    // A default store: empty arrays, counts -1, no spare room.
    SparseStorage() = default;
    // slotCount = floor(nnz * roomFactor) + rows * minLineRoom, all slots
    // zero; every line range {-1, -1} until filled, the closing one
    // {slotCount, slotCount}. rows must not be negative.
    SparseStorage(int rows, int cols, int nnz, double roomFactor, int minLineRoom);

    int getNRows() const { return lineCount; }
    int getNCols() const { return indexCount; }
    int getNnz() const { return entryCount; }
    int getNAlloc() const { return slotCount; }
    // Free slots after line i (up to the next line's begin).
    int freeRoom(int i) const { return lineRanges[at(i + 1)].beginSlot - lineRanges[at(i)].endSlot; }
    SparseVectorView line(int i) const {
        const IndexRange& r = lineRanges[at(i)];
        return {entryValues.data() + r.beginSlot, entryIndices.data() + r.beginSlot, r.size()};
    }

    // Change callback of the line edits: (line, index, old value, new value).
    using ChangeCallback = std::function<void(int, int, double, double)>;
    // Merge rule for an index present in the line and among the new entries.
    using MergeRule = std::function<double(double, double)>;

    // Rewrites line i by merging it with the n new entries (index, added
    // value), both ascending; see the merge rules in the .cpp. The line must
    // have room for the result. Returns the new length.
    int changeRow(int i, const int* newIndices, const double* newValues, int n, const MergeRule& merge,
                  const ChangeCallback& callback, std::vector<int>& indexBuffer, std::vector<double>& valueBuffer);
    // Changes existing entries of line i in place, given ascending (index,
    // new value) pairs that are all in the line; a new value of exactly 0
    // drops the entry. Returns the new length.
    int changeRowInplace(int i, const int* indices, const double* values, int n, const ChangeCallback& callback);
    // Makes `extra[k]` free slots after each of the n ascending lines
    // `lines[k]`, moving at most maxShift entries of neighbours per line.
    bool shiftRows(const int* lines, int n, int maxShift, const std::vector<int>& extra);

    // Removes deleted lines (lineLengths[i] == -1), renumbers minor indices
    // whose minorLengths entry is negative out of existence and redistributes
    // the spare room; `full` packs the store tightly for good. Returns the
    // minor index map (new index or -1).
    std::vector<int> compress(const std::vector<int>& lineLengths, const std::vector<int>& minorLengths, bool full);

    std::vector<double> entryValues;
    std::vector<IndexRange> lineRanges;
    std::vector<int> entryIndices;
    int lineCount = -1;
    int indexCount = -1;
    int entryCount = -1;
    int slotCount = -1;
    double roomFactor = 0.0;
    int minLineRoom = 0;
};

}  // namespace plps
