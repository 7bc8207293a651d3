#include "solvers/linh/mip/pools/HgDynamicRowMatrix.h"

#include <cstddef>

namespace linh {

int hgTakeFreeBlock(std::set<std::pair<int, int>>& freeBlocks, int len) {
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

int HgDynamicRowMatrix::addRow(const int* index, const double* value, int len, bool linkColumns) {
    int start = hgTakeFreeBlock(freeBlocks_, len);
    if (start == -1) {
        start = static_cast<int>(entryColumn_.size());
        const std::size_t newSize = static_cast<std::size_t>(start) + static_cast<std::size_t>(len);
        entryColumn_.resize(newSize);
        entryValue_.resize(newSize);
        entryRow_.resize(newSize);
        nextPosInColumn_.resize(newSize, -1);
        prevPosInColumn_.resize(newSize, -1);
        nextNegInColumn_.resize(newSize, -1);
        prevNegInColumn_.resize(newSize, -1);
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
            const bool positive = entryValue_[pos] > 0.0;
            std::vector<int>& head = positive ? columnFirstPos_ : columnFirstNeg_;
            std::vector<int>& next = positive ? nextPosInColumn_ : nextNegInColumn_;
            std::vector<int>& prev = positive ? prevPosInColumn_ : prevNegInColumn_;
            prev[pos] = -1;
            next[pos] = head[col];
            if (head[col] != -1) prev[static_cast<std::size_t>(head[col])] = p;
            head[col] = p;
        }
    }
    return row;
}

void HgDynamicRowMatrix::unlinkPosition(int p) {
    const std::size_t pos = static_cast<std::size_t>(p);
    const std::size_t col = static_cast<std::size_t>(entryColumn_[pos]);
    const bool positive = entryValue_[pos] > 0.0;
    std::vector<int>& head = positive ? columnFirstPos_ : columnFirstNeg_;
    std::vector<int>& next = positive ? nextPosInColumn_ : nextNegInColumn_;
    std::vector<int>& prev = positive ? prevPosInColumn_ : prevNegInColumn_;
    const int prevPos = prev[pos];
    const int nextPos = next[pos];
    if (nextPos != -1) prev[static_cast<std::size_t>(nextPos)] = prevPos;
    if (prevPos == -1)
        head[col] = nextPos;
    else
        next[static_cast<std::size_t>(prevPos)] = nextPos;
}

void HgDynamicRowMatrix::removeRow(int row) {
    const std::size_t r = static_cast<std::size_t>(row);
    const int start = rowRanges_[r].first;
    const int end = rowRanges_[r].second;
    if (rowColumnsLinked_[r])
        for (int p = start; p < end; ++p) unlinkPosition(p);
    freeRowIndices_.push_back(row);
    freeBlocks_.emplace(end - start, start);
    rowRanges_[r] = {-1, -1};
}

void HgDynamicRowMatrix::unlinkColumns(int row) {
    const std::size_t r = static_cast<std::size_t>(row);
    if (!rowColumnsLinked_[r]) return;
    rowColumnsLinked_[r] = 0;
    for (int p = rowRanges_[r].first; p < rowRanges_[r].second; ++p) unlinkPosition(p);
}

}  // namespace linh
