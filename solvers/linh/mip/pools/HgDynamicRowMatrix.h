#pragma once
// Row-wise sparse store for rows that come and go all the time (the cut
// pool's cuts). Each row owns one contiguous block of the shared entry
// arrays, a removed row's block goes to a free set and is handed to a later
// row by best fit (shortest block that fits, lowest start on ties), and
// removed row indices are reused last in, first out. Free blocks are never
// merged; when a row fits none and the free positions outnumber half the
// live ones (and at least kCompactMinFree), the live rows are first moved
// together in the order of their blocks, so that the arrays stay within
// about one and a half times the live entries. Row indices and the order of
// the column lists survive the move; positions do not. A row may also be threaded into per-column lists, one for
// positive and one for non-positive coefficients, so that propagation can
// visit exactly the rows whose activity bound a column's bound move changes.
// An entry sits in one of its column's two lists, so one pair of link arrays
// serves both.
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace linh {

// Best-fit reuse of freed entry blocks, shared by the row matrix and the
// conflict pool: takes the shortest free block of at least len positions
// (lowest start on ties) out of the set, puts the remainder back and returns
// the block's start; -1 when no free block fits. Blocks are never merged.
int hgTakeFreeBlock(std::set<std::pair<int, int>>& freeBlocks, int len);

class HgDynamicRowMatrix {
public:
    // Free positions below which the arrays are never compacted.
    static constexpr int kCompactMinFree = 1 << 14;

    explicit HgDynamicRowMatrix(int numCols);

    // Stores a row (entries copied in the given order) and returns its index.
    // With linkColumns the entries are put at the front of their column lists.
    int addRow(const int* index, const double* value, int len, bool linkColumns = true);
    // Removes a live row; its index and block become free.
    void removeRow(int row);
    // Takes a linked row out of the column lists; the row stays stored.
    void unlinkColumns(int row);

    // Number of row indices ever handed out (live and free).
    int getNumRows() const { return static_cast<int>(rowRanges_.size()); }
    int getNumDelRows() const { return static_cast<int>(freeRowIndices_.size()); }
    int getNumLiveRows() const { return getNumRows() - getNumDelRows(); }
    // Number of entry positions in use or free (the arrays' length).
    int getNumEntries() const { return static_cast<int>(entryColumn_.size()); }
    // Positions in free blocks.
    int getNumFreeEntries() const { return numFreeEntries_; }
    int getNumCols() const { return static_cast<int>(columnFirstPos_.size()); }

    // Block [start, end) of a row; (-1, -1) for a removed row.
    int getRowStart(int row) const { return rowRanges_[static_cast<std::size_t>(row)].first; }
    int getRowEnd(int row) const { return rowRanges_[static_cast<std::size_t>(row)].second; }
    bool columnsLinked(int row) const { return rowColumnsLinked_[static_cast<std::size_t>(row)] != 0; }

    const int* getARindex() const { return entryColumn_.data(); }
    const double* getARvalue() const { return entryValue_.data(); }
    const int* getARrow() const { return entryRow_.data(); }
    const std::vector<double>& getValueVector() const { return entryValue_; }

    // Column list walks: start at the head, follow the next links to -1.
    int getColumnFirstPositive(int col) const { return columnFirstPos_[static_cast<std::size_t>(col)]; }
    int getColumnFirstNonPositive(int col) const { return columnFirstNeg_[static_cast<std::size_t>(col)]; }
    int getNextPositive(int pos) const { return nextInColumn_[static_cast<std::size_t>(pos)]; }
    int getNextNonPositive(int pos) const { return nextInColumn_[static_cast<std::size_t>(pos)]; }

    // Free entry blocks as (length, start), shortest first.
    const std::set<std::pair<int, int>>& getFreeBlocks() const { return freeBlocks_; }

private:
    void unlinkPosition(int pos);
    // Moves the live rows' blocks to the front, in the order of their starts,
    // and empties the free set.
    void compact();

    std::vector<std::pair<int, int>> rowRanges_;
    std::vector<int> entryColumn_;
    std::vector<double> entryValue_;
    std::vector<int> entryRow_;
    std::vector<int> nextInColumn_;
    std::vector<int> prevInColumn_;
    std::vector<int> columnFirstPos_;
    std::vector<int> columnFirstNeg_;
    std::vector<uint8_t> rowColumnsLinked_;
    std::set<std::pair<int, int>> freeBlocks_;
    std::vector<int> freeRowIndices_;
    int numFreeEntries_ = 0;
};

}  // namespace linh
