/*
 * Edits and repacks the lines of the sparse store inside one pair of parallel arrays. The line
 * edits read the old entries through the line's range, write the result from the same begin slot
 * and then adjust the range end and entryCount together. They never move other lines, so a growing
 * line needs its free room beforehand. compress is the step that moves lines: it closes the gaps
 * of deleted ones, trims surplus room and renumbers the minor indices.
 */
#include "solvers/plps/problem/sparse_storage.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace plps {

SparseStorage::SparseStorage(int rows, int cols, int nnz, double ratio, int space)
    : lineCount(rows), indexCount(cols), entryCount(nnz), roomFactor(ratio), minLineRoom(space) {
    assert(rows >= 0);
    // The product is truncated before the per-line room is added: 7 entries at ratio 1.5 with 3
    // lines of 2 spare slots give 10 + 6 = 16.
    slotCount = static_cast<int>(nnz * ratio) + rows * space;
    entryValues.assign(at(slotCount), 0.0);
    entryIndices.assign(at(slotCount), 0);
    lineRanges.assign(at(rows) + 1, IndexRange{});
    lineRanges.back() = {slotCount, slotCount};
}

int SparseStorage::changeRow(int i, const int* newIndices, const double* newValues, int n, const MergeRule& merge,
                             const ChangeCallback& callback, std::vector<int>& indexBuffer,
                             std::vector<double>& valueBuffer) {
    // Merges into the buffers first, because inserting in place could overwrite old entries not
    // yet read. With a summing rule, line {1: 2, 3: 5} and new entries {1: -2, 2: 4} give {2: 4,
    // 3: 5}: index 1 cancels and is dropped. The new entries must not live in the two buffers,
    // which are cleared here.
    IndexRange& range = lineRanges[at(i)];
    int* idx = entryIndices.data();
    double* val = entryValues.data();
    const int oldLength = range.size();
    indexBuffer.clear();
    valueBuffer.clear();
    indexBuffer.reserve(at(oldLength + n));
    valueBuffer.reserve(at(oldLength + n));
    int p = range.beginSlot;
    int k = 0;
    const auto notify = [&](int index, double oldValue, double newValue) {
        if (callback) callback(i, index, oldValue, newValue);
    };
    while (p < range.endSlot || k < n) {
        // Testing k == n first keeps newIndices[k] from being read past its end once the new
        // entries run out.
        const bool takeLine = k == n || (p < range.endSlot && idx[p] < newIndices[k]);
        if (takeLine) {
            indexBuffer.push_back(idx[p]);
            valueBuffer.push_back(val[p]);
            ++p;
        } else if (p < range.endSlot && idx[p] == newIndices[k]) {
            const double w = merge(val[p], newValues[k]);
            notify(idx[p], val[p], w);
            if (w != 0.0) {
                indexBuffer.push_back(idx[p]);
                valueBuffer.push_back(w);
            }
            ++p;
            ++k;
        } else {
            // A new index is stored as given, without a zero test.
            notify(newIndices[k], 0.0, newValues[k]);
            indexBuffer.push_back(newIndices[k]);
            valueBuffer.push_back(newValues[k]);
            ++k;
        }
    }
    const int newLength = static_cast<int>(indexBuffer.size());
    // The result must end before the next line begins; beyond that the copies would overwrite the
    // neighbour's entries.
    assert(range.beginSlot + newLength <= lineRanges[at(i + 1)].beginSlot);
    std::copy(indexBuffer.begin(), indexBuffer.end(), entryIndices.begin() + range.beginSlot);
    std::copy(valueBuffer.begin(), valueBuffer.end(), entryValues.begin() + range.beginSlot);
    range.endSlot = range.beginSlot + newLength;
    entryCount += newLength - oldLength;
    indexBuffer.clear();
    valueBuffer.clear();
    return newLength;
}

int SparseStorage::changeRowInplace(int i, const int* indices, const double* values, int n,
                                    const ChangeCallback& callback) {
    // One pass with a read slot p and a write slot p - removed. For indices {0, 2, 4} and the pair
    // (2, 0.0), p stops at the second entry, removed becomes 1, and the tail loop moves index 4
    // one slot left, leaving length 2.
    IndexRange& range = lineRanges[at(i)];
    int* idx = entryIndices.data();
    double* val = entryValues.data();
    int removed = 0;
    int p = range.beginSlot;
    for (int k = 0; k < n; ++k) {
        while (idx[p] != indices[k]) {
            assert(p < range.endSlot);
            if (removed != 0) {
                idx[p - removed] = idx[p];
                val[p - removed] = val[p];
            }
            ++p;
        }
        // Runs before the write below, which replaces the old value when nothing has been removed
        // yet.
        if (callback) callback(i, indices[k], val[p], values[k]);
        if (values[k] == 0.0) {
            ++removed;
        } else {
            idx[p - removed] = indices[k];
            val[p - removed] = values[k];
        }
        ++p;
    }
    // Without a removal the remaining entries already lie in their slots, and neither the range
    // nor the count changes.
    if (removed != 0) {
        for (; p < range.endSlot; ++p) {
            idx[p - removed] = idx[p];
            val[p - removed] = val[p];
        }
        range.endSlot -= removed;
        entryCount -= removed;
    }
    return range.size();
}

std::vector<int> SparseStorage::compress(const std::vector<int>& lineLengths, const std::vector<int>& minorLengths,
                                         bool full) {
    if (full) {
        roomFactor = 1.0;
        minLineRoom = 0;
    }
    // Surviving indices are numbered in their old order, so lines stay ascending after
    // renumbering. A length of 0 survives; only negative ones map to -1: lengths {2, -1, 0} give
    // {0, -1, 1}.
    std::vector<int> minorMap(minorLengths.size(), -1);
    int survivors = 0;
    for (std::size_t j = 0; j < minorLengths.size(); ++j)
        if (minorLengths[j] >= 0) minorMap[j] = survivors++;
    indexCount = survivors;

    // The number of slots by which the next line moves left.
    int shift = 0;
    int kept = 0;
    for (int i = 0; i < lineCount; ++i) {
        const IndexRange range = lineRanges[at(i)];
        const int span = lineRanges[at(i) + 1].beginSlot - range.beginSlot;
        if (lineLengths[at(i)] == -1) {
            shift += span;
            continue;
        }
        const int length = range.size();
        IndexRange moved{range.beginSlot - shift, range.endSlot - shift};
        // The old and new places of a line can overlap, hence memmove rather than memcpy.
        if (shift != 0) {
            std::memmove(entryValues.data() + moved.beginSlot, entryValues.data() + range.beginSlot,
                         sizeof(double) * at(length));
            std::memmove(entryIndices.data() + moved.beginSlot, entryIndices.data() + range.beginSlot,
                         sizeof(int) * at(length));
        }
        // kept never exceeds i, so this write leaves the ranges of later lines unread and intact.
        lineRanges[at(kept++)] = moved;
        // A line keeps its scaled length plus the minimum room, and the surplus moves later lines
        // left. A span of 10 with length 4, factor 1.5 and minimum 1 keeps 7 and adds 3 to the
        // shift. The clamp at 0 means a line short of room gets less than its target instead of
        // pushing lines right.
        shift = std::max(0, shift + span - (static_cast<int>(length * roomFactor) + minLineRoom));
    }
    const IndexRange closing = lineRanges[at(lineCount)];
    slotCount -= shift;
    lineRanges[at(kept)] = {closing.beginSlot - shift, closing.endSlot - shift};
    lineCount = kept;
    lineRanges.resize(at(kept) + 1);
    entryValues.resize(at(slotCount));
    entryIndices.resize(at(slotCount));
    if (full) {
        lineRanges.shrink_to_fit();
        entryValues.shrink_to_fit();
        entryIndices.shrink_to_fit();
    }
    for (int i = 0; i < lineCount; ++i) {
        const IndexRange& r = lineRanges[at(i)];
        int* idx = entryIndices.data();
        // An entry of a dropped minor index would become -1 here, so such entries must leave the
        // surviving lines before compress runs.
        for (int p = r.beginSlot; p < r.endSlot; ++p) idx[p] = minorMap[at(idx[p])];
    }
    return minorMap;
}

}  // namespace plps
