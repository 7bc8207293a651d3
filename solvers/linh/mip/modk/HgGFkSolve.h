#pragma once
// HgGFkSolve: sparse Gaussian elimination over the integers modulo a small
// prime k (2, 3, 5 or 7). Rows are splay trees keyed by column, columns are
// doubly linked lists; pivots are taken from the column with the fewest
// nonzeros left and, within it, from the shortest row. After the elimination
// one solution comes from back substitution and one more for each free column
// met in a pivot row, by exchanging that column into the basis. The mod-k cut
// separator is its user: one unknown per selected LP row, one equation per LP
// column plus one for the right-hand sides.
//
// One object serves one system: fromCSC<k>, write `rhs`, solve<k>, destroy.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace linh {

class HgGFkSolve {
public:
    // One nonzero of a solution. Ordered by column alone; equal when both
    // members are.
    struct SolutionEntry {
        int index;
        unsigned weight;

        bool operator<(const SolutionEntry& other) const { return index < other.index; }
        bool operator==(const SolutionEntry& other) const { return index == other.index && weight == other.weight; }
    };

    // The column-wise integer matrix reduced modulo k; entries that are
    // multiples of k are dropped. All right-hand sides become 0.
    template <unsigned k>
    void fromCSC(const std::vector<int64_t>& values, const std::vector<int>& rowIndex, const std::vector<int>& colStart,
                 int numRows);

    // Eliminates in place and calls reportSolution(std::vector<SolutionEntry>&)
    // with each solution; nothing when the system is inconsistent or
    // `interruptCheck` asks to stop.
    template <unsigned k, typename ReportSolution>
    void solve(ReportSolution&& reportSolution);

    // Reduction of an integer coefficient into 0 .. k-1.
    template <unsigned k>
    static unsigned reduce(int64_t value) {
        if constexpr (k == 2) {
            return static_cast<unsigned>(value & 1);
        } else {
            int64_t r = value % static_cast<int64_t>(k);
            if (r < 0) r += k;
            return static_cast<unsigned>(r);
        }
    }
    // p^(k-2) mod k, the inverse of p in GF(k).
    template <unsigned k>
    static unsigned inverse(unsigned p) {
        unsigned result = 1;
        for (unsigned i = 2; i < k; ++i) result = (result * p) % k;
        return result;
    }

    // Slot of the nonzero in (row, column), or -1. Splays the row's tree.
    int findNonzero(int row, int col);

    int numCol = 0;
    int numRow = 0;
    std::vector<int> nzRow;
    std::vector<int> nzCol;
    std::vector<unsigned> nzValue;
    std::vector<int> rowSize;
    std::vector<int> colSize;
    std::vector<int> colHead;
    std::vector<int> nzNextInCol;
    std::vector<int> nzPrevInCol;
    std::vector<int> rowRoot;
    std::vector<int> nzLeft;
    std::vector<int> nzRight;
    std::vector<unsigned> rhs;
    std::vector<int> pivotCol;
    std::vector<int> pivotRow;
    std::vector<uint8_t> colPivoted;
    std::vector<uint8_t> rowPivoted;
    std::vector<int> traversalStack;
    std::vector<int> pivotRowSlots;
    std::vector<int> pivotRowColSizes;
    std::priority_queue<int, std::vector<int>, std::greater<int>> freeSlots;
    std::function<bool()> interruptCheck;

private:
    // Top-down splay of the tree rooted at `root` at column `col`; returns the
    // new root (the slot of `col` if present, else the last one on the path).
    int splay(int root, int col);
    void link(int slot);
    void unlink(int slot);
    void addNonzero(int row, int col, unsigned value);
    // Appends the slots of a row tree (pre-order, right subtree first) to
    // pivotRowSlots and their column counts to pivotRowColSizes.
    void storeRowPositions(int root);
    void resetStructure(int numColumns, int numRows);
    bool interrupted(int64_t counter) const { return interruptCheck && counter % 1024 == 0 && interruptCheck(); }

    size_t at(int i) const { return static_cast<size_t>(i); }
};

template <unsigned k>
void HgGFkSolve::fromCSC(const std::vector<int64_t>& values, const std::vector<int>& rowIndex,
                         const std::vector<int>& colStart, int numRows) {
    static_assert(k == 2 || k == 3 || k == 5 || k == 7, "GF(k) is solved for k = 2, 3, 5 and 7");
    resetStructure(static_cast<int>(colStart.size()) - 1, numRows);
    nzRow.reserve(values.size());
    nzCol.reserve(values.size());
    nzValue.reserve(values.size());
    for (int j = 0; j < numCol; ++j) {
        for (int pos = colStart[at(j)]; pos < colStart[at(j) + 1]; ++pos) {
            const unsigned value = reduce<k>(values[at(pos)]);
            if (value == 0) continue;
            nzRow.push_back(rowIndex[at(pos)]);
            nzCol.push_back(j);
            nzValue.push_back(value);
        }
    }
    const size_t numSlots = nzValue.size();
    nzNextInCol.assign(numSlots, -1);
    nzPrevInCol.assign(numSlots, -1);
    nzLeft.assign(numSlots, -1);
    nzRight.assign(numSlots, -1);
    for (size_t slot = 0; slot < numSlots; ++slot) link(static_cast<int>(slot));
}

template <unsigned k, typename ReportSolution>
void HgGFkSolve::solve(ReportSolution&& reportSolution) {
    static_assert(k == 2 || k == 3 || k == 5 || k == 7, "GF(k) is solved for k = 2, 3, 5 and 7");
    // Column queue: (count, column), fewest nonzeros on top; stale entries are
    // recognised on removal by their count.
    struct CountGreater {
        bool operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const { return a.first > b.first; }
    };
    std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, CountGreater> colQueue;
    for (int c = 0; c < numCol; ++c) colQueue.emplace(colSize[at(c)], c);

    const int pivotLimit = std::min(numCol, numRow);
    pivotCol.clear();
    pivotRow.clear();
    pivotCol.reserve(at(pivotLimit));
    pivotRow.reserve(at(pivotLimit));
    colPivoted.assign(at(numCol), 0);
    rowPivoted.assign(at(numRow), 0);

    int64_t iteration = 0;
    while (!colQueue.empty()) {
        if (interrupted(iteration++)) return;
        const auto [count, c] = colQueue.top();
        colQueue.pop();
        if (colSize[at(c)] == 0) continue;
        if (count != colSize[at(c)]) {
            colQueue.emplace(colSize[at(c)], c);
            continue;
        }

        int pivotSlot = -1;
        int bestLen = 0;
        for (int s = colHead[at(c)]; s != -1; s = nzNextInCol[at(s)]) {
            const int r = nzRow[at(s)];
            if (rowPivoted[at(r)]) continue;
            if (pivotSlot == -1 || rowSize[at(r)] < bestLen) {
                pivotSlot = s;
                bestLen = rowSize[at(r)];
            }
        }
        const int pivot = nzRow[at(pivotSlot)];
        const unsigned pivotInverse = inverse<k>(nzValue[at(pivotSlot)]);

        pivotRowSlots.clear();
        pivotRowColSizes.clear();
        storeRowPositions(rowRoot[at(pivot)]);

        for (int s = colHead[at(c)]; s != -1;) {
            const int next = nzNextInCol[at(s)];
            const int r = nzRow[at(s)];
            if (s != pivotSlot && !rowPivoted[at(r)]) {
                const unsigned factor = (pivotInverse * (k - nzValue[at(s)])) % k;
                rhs[at(r)] = (rhs[at(pivot)] * factor + rhs[at(r)]) % k;
                for (const int q : pivotRowSlots) {
                    const int col = nzCol[at(q)];
                    const int t = findNonzero(r, col);
                    if (t == -1) {
                        const unsigned value = (nzValue[at(q)] * factor) % k;
                        if (value != 0) addNonzero(r, col, value);
                    } else {
                        nzValue[at(t)] = (nzValue[at(q)] * factor + nzValue[at(t)]) % k;
                        if (nzValue[at(t)] == 0) unlink(t);
                    }
                }
            }
            s = next;
        }

        pivotCol.push_back(c);
        pivotRow.push_back(pivot);
        colPivoted[at(c)] = 1;
        rowPivoted[at(pivot)] = 1;
        if (static_cast<int>(pivotCol.size()) == pivotLimit) break;

        for (int i = 0; i < bestLen; ++i) {
            const int d = nzCol[at(pivotRowSlots[at(i)])];
            const int oldCount = pivotRowColSizes[at(i)];
            const int n = colSize[at(d)];
            colSize[at(d)] = n - 1;
            if (n - 1 != 0 && n <= oldCount) colQueue.emplace(n - 1, d);
        }
    }

    for (int r = 0; r < numRow; ++r)
        if (!rowPivoted[at(r)] && rhs[at(r)] != 0) return;

    // Free columns, each tied to the latest pivot row that holds it.
    std::vector<std::pair<int, int>> freeCols;
    const int numPivots = static_cast<int>(pivotCol.size());
    for (int i = numPivots - 1; i >= 0; --i) {
        pivotRowSlots.clear();
        pivotRowColSizes.clear();
        storeRowPositions(rowRoot[at(pivotRow[at(i)])]);
        for (const int s : pivotRowSlots) {
            const int d = nzCol[at(s)];
            if (colPivoted[at(d)] != 0) continue;
            colPivoted[at(d)] = 255;
            freeCols.emplace_back(i, d);
        }
    }

    std::vector<SolutionEntry> solution;
    solution.reserve(at(numCol));
    size_t position = 0;
    int64_t step = 0;
    while (true) {
        if (interruptCheck && interruptCheck()) return;
        solution.clear();
        for (int i = numPivots - 1; i >= 0; --i) {
            if (interrupted(step)) return;
            const int r = pivotRow[at(i)];
            const int c = pivotCol[at(i)];
            unsigned sum = 0;
            for (const SolutionEntry& e : solution) {
                const int t = findNonzero(r, e.index);
                if (t != -1) sum += e.weight * nzValue[at(t)];
            }
            const unsigned p = nzValue[at(findNonzero(r, c))];
            const unsigned value = ((k - sum % k + rhs[at(r)]) * inverse<k>(p)) % k;
            if (value != 0) solution.push_back(SolutionEntry{c, value});
            ++step;
        }
        reportSolution(solution);
        if (position == freeCols.size()) return;
        const auto [i, d] = freeCols[position++];
        const int leaving = pivotCol[at(i)];
        pivotCol[at(i)] = d;
        colPivoted[at(d)] = 1;
        colPivoted[at(leaving)] = 0;
    }
}

}  // namespace linh
