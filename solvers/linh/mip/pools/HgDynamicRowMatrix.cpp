/*
 * Stores rows in shared entry arrays and threads their entries into doubly linked column lists, so
 * that a row can be added or taken out without touching unrelated ones. A new row takes a freed
 * block if one fits; otherwise the arrays grow, after compact has closed the gaps if too many
 * positions are free. The links are positions in the same arrays, so compact has to rewrite links,
 * list heads and row ranges together. The flag rowColumnsLinked_ decides whether a row's links
 * mean anything.
 */
#include "solvers/linh/mip/pools/HgDynamicRowMatrix.h"

#include <algorithm>
#include <cstddef>

namespace linh {

int hgTakeFreeBlock(std::set<std::pair<int, int>>& freeBlocks, int len) {
    // Starts are never negative, so (len, -1) sorts before every block of length len, and the
    // search finds the lowest start among the shortest that fit. Taking 6 from the block of length
    // 10 at 40 returns 40 and puts back length 4 at 46.
    auto it = freeBlocks.lower_bound(std::make_pair(len, -1));
    if (it == freeBlocks.end()) return -1;
    const int blockLen = it->first;
    const int start = it->second;
    freeBlocks.erase(it);
    if (blockLen > len) freeBlocks.emplace(blockLen - len, start + len);
    return start;
}

HgDynamicRowMatrix::HgDynamicRowMatrix(int numCols)
    : columnFirstPos_(static_cast<std::size_t>(numCols), -1), columnFirstNeg_(static_cast<std::size_t>(numCols), -1) {}

// The index and value pointers must not point into this object's own arrays, because compacting or
// resizing may move those before the entries are copied.
int HgDynamicRowMatrix::addRow(const int* index, const double* value, int len, bool linkColumns) {
    int start = hgTakeFreeBlock(freeBlocks_, len);
    if (start != -1) {
        numFreeEntries_ -= len;
    } else {
        const int numLive = getNumEntries() - numFreeEntries_;
        // With 30000 live and 17000 free entries the arrays are compacted; with 40000 live they
        // simply grow. This has to happen before start is read, since compacting shortens the
        // arrays.
        if (numFreeEntries_ >= kCompactMinFree && numFreeEntries_ > numLive / 2) compact();
        start = static_cast<int>(entryColumn_.size());
        const std::size_t newSize = static_cast<std::size_t>(start) + static_cast<std::size_t>(len);
        entryColumn_.resize(newSize);
        entryValue_.resize(newSize);
        entryRow_.resize(newSize);
        nextInColumn_.resize(newSize, -1);
        prevInColumn_.resize(newSize, -1);
    }
    const int end = start + len;

    int row;
    if (freeRowIndices_.empty()) {
        row = static_cast<int>(rowRanges_.size());
        rowRanges_.emplace_back(start, end);
        rowColumnsLinked_.push_back(linkColumns ? 1 : 0);
    } else {
        row = freeRowIndices_.back();
        freeRowIndices_.pop_back();
        rowRanges_[static_cast<std::size_t>(row)] = {start, end};
        rowColumnsLinked_[static_cast<std::size_t>(row)] = linkColumns ? 1 : 0;
    }

    for (int k = 0; k < len; ++k) {
        const std::size_t pos = static_cast<std::size_t>(start + k);
        entryColumn_[pos] = index[k];
        entryValue_[pos] = value[k];
        entryRow_[pos] = row;
    }

    if (linkColumns) {
        for (int p = start; p < end; ++p) {
            const std::size_t pos = static_cast<std::size_t>(p);
            const std::size_t col = static_cast<std::size_t>(entryColumn_[pos]);
            // A zero coefficient goes to the non-positive list. unlinkPosition repeats this test
            // to find the list head, so an entry's value and column must not change while it is
            // linked.
            const bool positive = entryValue_[pos] > 0.0;
            std::vector<int>& head = positive ? columnFirstPos_ : columnFirstNeg_;
            prevInColumn_[pos] = -1;
            nextInColumn_[pos] = head[col];
            if (head[col] != -1) prevInColumn_[static_cast<std::size_t>(head[col])] = p;
            head[col] = p;
        }
    }
    return row;
}

// Takes one entry out in constant time by joining its neighbours. Its own links keep their old
// values, so calling this twice for one entry would damage the list.
void HgDynamicRowMatrix::unlinkPosition(int p) {
    const std::size_t pos = static_cast<std::size_t>(p);
    const std::size_t col = static_cast<std::size_t>(entryColumn_[pos]);
    const bool positive = entryValue_[pos] > 0.0;
    std::vector<int>& head = positive ? columnFirstPos_ : columnFirstNeg_;
    const int prevPos = prevInColumn_[pos];
    const int nextPos = nextInColumn_[pos];
    if (nextPos != -1) prevInColumn_[static_cast<std::size_t>(nextPos)] = prevPos;
    if (prevPos == -1)
        head[col] = nextPos;
    else
        nextInColumn_[static_cast<std::size_t>(prevPos)] = nextPos;
}

void HgDynamicRowMatrix::removeRow(int row) {
    const std::size_t r = static_cast<std::size_t>(row);
    const int start = rowRanges_[r].first;
    const int end = rowRanges_[r].second;
    // The entries must leave their lists before the block is handed out again, or column walks
    // would run into another row's entries.
    if (rowColumnsLinked_[r])
        for (int p = start; p < end; ++p) unlinkPosition(p);
    freeRowIndices_.push_back(row);
    freeBlocks_.emplace(end - start, start);
    numFreeEntries_ += end - start;
    rowRanges_[r] = {-1, -1};
}

void HgDynamicRowMatrix::compact() {
    std::vector<std::pair<int, int>> liveRows;  // (start, row)
    liveRows.reserve(rowRanges_.size() - freeRowIndices_.size());
    for (std::size_t r = 0; r < rowRanges_.size(); ++r)
        if (rowRanges_[r].first != -1) liveRows.emplace_back(rowRanges_[r].first, static_cast<int>(r));
    std::sort(liveRows.begin(), liveRows.end());

    // The new position of every live entry is worked out before anything moves, because a link may
    // lead to a block that is moved later. Live blocks [0, 3) and [7, 9) start at 0 and 3
    // afterwards, and position 8 becomes 4.
    std::vector<int> newPos(entryColumn_.size(), -1);
    std::vector<int> newStart(liveRows.size());
    int next = 0;
    for (std::size_t k = 0; k < liveRows.size(); ++k) {
        const auto [start, row] = liveRows[k];
        newStart[k] = next;
        const int end = rowRanges_[static_cast<std::size_t>(row)].second;
        for (int p = start; p < end; ++p) newPos[static_cast<std::size_t>(p)] = next++;
    }
    auto moved = [&](int p) { return p == -1 ? -1 : newPos[static_cast<std::size_t>(p)]; };

    // Every block moves down or stays, and the blocks go in the order of
    // their starts, so a position is read before anything overwrites it.
    for (std::size_t k = 0; k < liveRows.size(); ++k) {
        const auto [start, row] = liveRows[k];
        std::pair<int, int>& range = rowRanges_[static_cast<std::size_t>(row)];
        const int to0 = newStart[k];
        const bool linked = rowColumnsLinked_[static_cast<std::size_t>(row)] != 0;
        for (int p = start; p < range.second; ++p) {
            const std::size_t from = static_cast<std::size_t>(p);
            const std::size_t to = static_cast<std::size_t>(to0 + (p - start));
            entryColumn_[to] = entryColumn_[from];
            entryValue_[to] = entryValue_[from];
            entryRow_[to] = entryRow_[from];
            // An unlinked row may still hold link values from earlier use of its positions. They
            // mean nothing, so they are reset instead of translated.
            nextInColumn_[to] = linked ? moved(nextInColumn_[from]) : -1;
            prevInColumn_[to] = linked ? moved(prevInColumn_[from]) : -1;
        }
        range = {to0, to0 + (range.second - start)};
    }
    for (int& head : columnFirstPos_) head = moved(head);
    for (int& head : columnFirstNeg_) head = moved(head);

    const std::size_t size = static_cast<std::size_t>(next);
    entryColumn_.resize(size);
    entryValue_.resize(size);
    entryRow_.resize(size);
    nextInColumn_.resize(size);
    prevInColumn_.resize(size);
    // The gaps are gone, so the old free blocks would point at live entries or past the end.
    // freeRowIndices_ is kept, as removed rows remain reusable.
    freeBlocks_.clear();
    numFreeEntries_ = 0;
}

void HgDynamicRowMatrix::unlinkColumns(int row) {
    const std::size_t r = static_cast<std::size_t>(row);
    if (!rowColumnsLinked_[r]) return;
    // Clearing the flag keeps removeRow, or a second call here, from unlinking the same entries
    // again.
    rowColumnsLinked_[r] = 0;
    for (int p = rowRanges_[r].first; p < rowRanges_[r].second; ++p) unlinkPosition(p);
}

}  // namespace linh
