// Symmetry detection, first half: the model as a coloured bipartite graph,
// the colour partition and its refinement by hashed neighbour colours, the
// removal of fixed points, and the limits that end a detection early.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "core/events/timer.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/mip/symmetry/HgSymmetry.h"
#include "solvers/linh/util/HgHashHelpers.h"

namespace linh {

namespace {

constexpr std::uint64_t kM31 = (std::uint64_t{1} << 31) - 1;

// Refinement steps (vertices of popped cells) between two polls of the limits.
constexpr int kPollInterval = 1 << 14;

// One fold is enough for the product or the sum of two reduced values: 2^31 splits into 1 and 0
// and returns 1, while kM31 itself becomes 0.
std::uint64_t reduceM31(std::uint64_t x) {
    x = (x >> 31) + (x & kM31);
    if (x >= kM31) x -= kM31;
    return x;
}

// Hash contribution of a neighbour in cell `cell` over an edge of colour `color`.
std::uint32_t neighbourContribution(int cell, std::uint32_t color) {
    // The low six bits of the cell choose one of 64 bases and the remaining bits give an exponent
    // k >= 1, so cells that share a base differ in the power: cells 1 and 65 use the same base
    // with k = 1 and k = 2.
    std::uint64_t base = HgHashHelpers::c[static_cast<unsigned>(cell) & 63u] & 0x7fffffffu;
    if (base >= kM31) base -= kM31;
    std::uint64_t k = (static_cast<std::uint64_t>(cell) >> 6) + 1;
    std::uint64_t e = base;
    // Square and multiply, reading k from its low end. The power reached is k with the bits below
    // its leading one reversed: k = 5 gives base^6 and k = 6 gives base^5. Different k still reach
    // different powers. With k = 0 the loop would not end, hence the + 1 above.
    while (k != 1) {
        e = reduceM31(e * e);
        if (k & 1) e = reduceM31(e * base);
        k >>= 1;
    }
    const std::uint64_t h = ((std::uint64_t{color} * 0x80c8963be3e4c2f3ULL + 0x9eefcacfe7301de3ULL) >> 33) | 1u;
    return static_cast<std::uint32_t>(reduceM31(e * h));
}

// Key of a column class. Cost and bounds enter as colours from HgMatrixColoring, so the comparison
// is exact although the tolerance has already been applied. Columns with different keys start in
// different cells.
struct MatrixColumn {
    std::uint32_t costColor;
    std::uint32_t lowerColor;
    std::uint32_t upperColor;
    std::uint32_t integrality;
    std::uint32_t numNonzeros;

    bool operator==(const MatrixColumn& o) const {
        return costColor == o.costColor && lowerColor == o.lowerColor && upperColor == o.upperColor &&
               integrality == o.integrality && numNonzeros == o.numNonzeros;
    }
};

struct MatrixRow {
    std::uint32_t lowerColor;
    std::uint32_t upperColor;
    std::uint32_t numNonzeros;

    bool operator==(const MatrixRow& o) const {
        return lowerColor == o.lowerColor && upperColor == o.upperColor && numNonzeros == o.numNonzeros;
    }
};

}  // namespace

// ---- colours ----

HgMatrixColoring::HgMatrixColoring(double tol) : tolerance(tol) {
    colorMap.emplace(0.0, 1u);
    colorMap.emplace(1.0, 2u);
    colorMap.emplace(-std::numeric_limits<double>::infinity(), 3u);
    colorMap.emplace(std::numeric_limits<double>::infinity(), 4u);
}

// The smallest key not below value - tolerance decides: inside the window its colour is reused,
// otherwise value becomes a new key. With tolerance 0.1, the value 1.05 finds the key 1.0 and gets
// colour 2. The first value that matches none of the four preset keys gets colour 5.
std::uint32_t HgMatrixColoring::color(double value) {
    auto it = colorMap.lower_bound(value - tolerance);
    if (it != colorMap.end() && it->first <= value + tolerance) return it->second;
    const std::uint32_t newColor = static_cast<std::uint32_t>(colorMap.size()) + 1;
    colorMap.emplace_hint(it, value, newColor);
    return newColor;
}

// ---- limits ----

void HgSymmetryDetection::setLimits(std::chrono::steady_clock::time_point stopAt,
                                    std::shared_ptr<zb::events::timer> signal) {
    deadline = stopAt;
    stopSignal = std::move(signal);
}

// Once a limit has been hit the answer stays true, so stopRequested tells callers whether a
// refinement ended through a limit or through a refused split.
bool HgSymmetryDetection::limitReached() {
    if (stopRequested) return true;
    if ((deadline != std::chrono::steady_clock::time_point::max() && std::chrono::steady_clock::now() >= deadline) ||
        (stopSignal && stopSignal->is_expired()))
        stopRequested = true;
    return stopRequested;
}

// ---- the graph ----

void HgSymmetryDetection::loadModelAsGraph(const HgLp& lp, double tolerance) {
    model = &lp;
    numColumns = lp.num_col_;
    numRows = lp.num_row_;
    numActiveVertices = numColumns + numRows;
    const std::size_t numVertices = static_cast<std::size_t>(numActiveVertices);
    queuedCell.assign(numVertices, 0);
    vertexCell.assign(numVertices, 0);
    refineQueue.reserve(numVertices);
    certificate.reserve(numVertices);

    HgSparseMatrix colwise;
    const HgSparseMatrix& matrix = colwiseMatrix(lp, colwise);
    const std::vector<int>& start = matrix.start_;
    const std::vector<int>& index = matrix.index_;
    const std::vector<double>& value = matrix.value_;
    const int numNonzeros = numColumns > 0 ? start[static_cast<std::size_t>(numColumns)] : 0;

    HgMatrixColoring coloring(tolerance);
    edgeBegin.assign(numVertices + 1, 0);
    // Every nonzero is stored twice: the column's copy at the nonzero's own index, the row's copy
    // in the second half. With column 0 in rows 0 and 1 and column 1 in row 1, edgeBegin becomes
    // 0, 2, 3, 4, 6.
    edges.resize(2 * static_cast<std::size_t>(numNonzeros));
    std::vector<int> rowCount(static_cast<std::size_t>(numRows), 0);
    for (int c = 0; c < numColumns; ++c) {
        edgeBegin[static_cast<std::size_t>(c)] = start[static_cast<std::size_t>(c)];
        for (int j = start[static_cast<std::size_t>(c)]; j < start[static_cast<std::size_t>(c) + 1]; ++j) {
            const std::size_t jj = static_cast<std::size_t>(j);
            edges[jj] = GraphEdge{numColumns + index[jj], coloring.color(value[jj])};
            ++rowCount[static_cast<std::size_t>(index[jj])];
        }
    }
    int offset = numNonzeros;
    for (int r = 0; r < numRows; ++r) {
        edgeBegin[static_cast<std::size_t>(numColumns + r)] = offset;
        offset += rowCount[static_cast<std::size_t>(r)];
    }
    edgeBegin[numVertices] = 2 * numNonzeros;
    // Next free position of each row, kept apart from edgeBegin because that must stay unchanged.
    // Walking the columns in order leaves each row's edges sorted by column.
    std::vector<int> fill(edgeBegin.begin() + numColumns, edgeBegin.begin() + numColumns + numRows);
    for (int c = 0; c < numColumns; ++c) {
        for (int j = start[static_cast<std::size_t>(c)]; j < start[static_cast<std::size_t>(c) + 1]; ++j) {
            const std::size_t jj = static_cast<std::size_t>(j);
            const int pos = fill[static_cast<std::size_t>(index[jj])]++;
            edges[static_cast<std::size_t>(pos)] = GraphEdge{c, edges[jj].color};
        }
    }
    edgeSplit.assign(edgeBegin.begin() + 1, edgeBegin.end());

    // Vertex colours: column classes (binary ones first), then row classes.
    std::vector<int> vertexColor(numVertices);
    HgHashTable<MatrixColumn, int> columnClasses;
    for (int c = 0; c < numColumns; ++c) {
        const std::size_t cc = static_cast<std::size_t>(c);
        const HgVarType type = lp.integrality_.empty() ? HgVarType::kContinuous : lp.integrality_[cc];
        const MatrixColumn key{coloring.color(lp.col_cost_[cc]), coloring.color(lp.col_lower_[cc]),
                               coloring.color(lp.col_upper_[cc]), static_cast<std::uint32_t>(type),
                               static_cast<std::uint32_t>(start[cc + 1] - start[cc])};
        int* known = columnClasses.find(key);
        if (known == nullptr) {
            // Binary classes get numbers up to numColumns, other column classes numColumns + 2 to
            // 2 * numColumns + 1, and row classes start at 2 * numColumns + 2. With 3 columns that
            // is 1 to 3, 5 to 7 and 8 upwards, so no cell can mix columns with rows.
            int number = static_cast<int>(columnClasses.size()) + 1;
            const bool binary = lp.col_lower_[cc] == 0.0 && lp.col_upper_[cc] == 1.0 && type != HgVarType::kContinuous;
            if (!binary) number += numColumns + 1;
            columnClasses.insert(key, number);
            vertexColor[cc] = number;
        } else {
            vertexColor[cc] = *known;
        }
    }
    HgHashTable<MatrixRow, int> rowClasses;
    for (int r = 0; r < numRows; ++r) {
        const std::size_t rr = static_cast<std::size_t>(r);
        const MatrixRow key{coloring.color(lp.row_lower_[rr]), coloring.color(lp.row_upper_[rr]),
                            static_cast<std::uint32_t>(rowCount[rr])};
        int* known = rowClasses.find(key);
        int number;
        if (known == nullptr) {
            number = static_cast<int>(rowClasses.size()) + 1;
            rowClasses.insert(key, number);
        } else {
            number = *known;
        }
        vertexColor[static_cast<std::size_t>(numColumns + r)] = number + 2 * numColumns + 1;
    }

    cellOrder.resize(numVertices);
    for (std::size_t v = 0; v < numVertices; ++v) cellOrder[v] = static_cast<int>(v);
    std::stable_sort(cellOrder.begin(), cellOrder.end(), [&](int a, int b) {
        return vertexColor[static_cast<std::size_t>(a)] < vertexColor[static_cast<std::size_t>(b)];
    });
    // A cell is named by its first position. There cellLink holds the position one past the cell's
    // end; at the other positions it holds a smaller position that leads back to the start. A cell
    // over positions 3 to 5 has cellLink[3] = 6 and cellLink[4] = cellLink[5] = 3.
    cellLink.assign(numVertices, 0);
    int cellStart = 0;
    for (int p = 0; p < numActiveVertices; ++p) {
        const int v = cellOrder[static_cast<std::size_t>(p)];
        if (p > cellStart && vertexColor[static_cast<std::size_t>(v)] !=
                                 vertexColor[static_cast<std::size_t>(cellOrder[static_cast<std::size_t>(cellStart)])])
            cellStart = p;
        vertexCell[static_cast<std::size_t>(v)] = cellStart;
        if (p == cellStart)
            cellLink[static_cast<std::size_t>(p)] = p + 1;
        else {
            cellLink[static_cast<std::size_t>(p)] = cellStart;
            cellLink[static_cast<std::size_t>(cellStart)] = p + 1;
        }
    }
}

// ---- refinement ----

std::uint32_t HgSymmetryDetection::getVertexHash(int vertex) const {
    const std::uint32_t* hash = vertexHash.find(vertex);
    return hash == nullptr ? 0u : *hash;
}

// A link larger than its position marks a cell start. Other links are followed down to such a
// start, and the positions passed are then pointed straight at it: with cellLink[9] = 7,
// cellLink[7] = 4 and cellLink[4] = 12, the call for 9 returns 4 and sets cellLink[9] to 4.
int HgSymmetryDetection::getCellStart(int position) {
    const std::size_t p = static_cast<std::size_t>(position);
    if (cellLink[p] > position) return position;
    int start = cellLink[p];
    if (cellLink[static_cast<std::size_t>(start)] >= start) return start;
    compressStack.clear();
    compressStack.push_back(position);
    while (cellLink[static_cast<std::size_t>(start)] < start) {
        compressStack.push_back(start);
        start = cellLink[static_cast<std::size_t>(start)];
    }
    for (const int q : compressStack) cellLink[static_cast<std::size_t>(q)] = start;
    compressStack.clear();
    return start;
}

void HgSymmetryDetection::markCellForRefinement(int cell) {
    const std::size_t c = static_cast<std::size_t>(cell);
    if (cellLink[c] - cell <= 1 || queuedCell[c]) return;
    queuedCell[c] = 1;
    refineQueue.push_back(cell);
    // The min-heap hands out the cell with the smallest start first, whatever order cells were
    // marked in, so the sequence of splits, and with it the certificate, does not depend on the
    // marking order.
    std::push_heap(refineQueue.begin(), refineQueue.end(), std::greater<int>());
}

// Gives each vertex the sum of its neighbours' contributions, for which edge order is irrelevant.
// The loop takes vertices by number up to numActiveVertices, so it has to run before
// removeFixPoints lowers that count.
void HgSymmetryDetection::initializeHashValues() {
    for (int v = 0; v < numActiveVertices; ++v) {
        const int cell = vertexCell[static_cast<std::size_t>(v)];
        for (int j = edgeBegin[static_cast<std::size_t>(v)]; j < edgeSplit[static_cast<std::size_t>(v)]; ++j) {
            const GraphEdge& edge = edges[static_cast<std::size_t>(j)];
            std::uint32_t& hash = vertexHash[edge.target];
            hash = static_cast<std::uint32_t>(reduceM31(std::uint64_t{hash} + neighbourContribution(cell, edge.color)));
        }
        markCellForRefinement(cell);
    }
}

// Moves the vertex at this position into the cell and, on request, adds the new cell's
// contribution to the hashes of its active neighbours and queues their cells. The old cell's share
// is not subtracted: hashes serve to tell members of one cell apart, and what reached them from
// the new cell is enough for that.
bool HgSymmetryDetection::updateCellMembership(int position, int cell, bool markNeighbors) {
    const int v = cellOrder[static_cast<std::size_t>(position)];
    if (vertexCell[static_cast<std::size_t>(v)] == cell) return false;
    vertexCell[static_cast<std::size_t>(v)] = cell;
    // A start position keeps its link, because that holds the cell's end.
    if (position != cell) cellLink[static_cast<std::size_t>(position)] = cell;
    if (markNeighbors) {
        for (int j = edgeBegin[static_cast<std::size_t>(v)]; j < edgeSplit[static_cast<std::size_t>(v)]; ++j) {
            const GraphEdge& edge = edges[static_cast<std::size_t>(j)];
            const int neighbourCell = vertexCell[static_cast<std::size_t>(edge.target)];
            if (cellLink[static_cast<std::size_t>(neighbourCell)] - neighbourCell <= 1) continue;
            std::uint32_t& hash = vertexHash[edge.target];
            hash = static_cast<std::uint32_t>(reduceM31(std::uint64_t{hash} + neighbourContribution(cell, edge.color)));
            markCellForRefinement(neighbourCell);
        }
    }
    return true;
}

// Must run before the split is made, as the end is read from the undivided cell. Positions and
// hashes go in but no vertex numbers, so paths that differ by a symmetry can produce equal values.
std::uint32_t HgSymmetryDetection::certificateValue(int cell, int splitPoint) const {
    const std::uint64_t end = static_cast<std::uint32_t>(cellLink[static_cast<std::size_t>(cell)]);
    const std::uint64_t split = static_cast<std::uint32_t>(splitPoint);
    const std::uint64_t start = static_cast<std::uint32_t>(cell);
    const std::uint64_t hashSplit = getVertexHash(cellOrder[static_cast<std::size_t>(splitPoint)]);
    const std::uint64_t hashCell = getVertexHash(cellOrder[static_cast<std::size_t>(cell)]);
    const std::uint64_t* c = HgHashHelpers::c;
    const std::uint64_t value = (hashSplit + c[0]) * (hashCell + c[1]) + (split + c[4]) * ((split - start) + c[5]) +
                                (start + c[2]) * ((end - split) + c[3]);
    return static_cast<std::uint32_t>(value >> 32);
}

// Records the split and returns true, or returns false with nothing changed when the path is to be
// abandoned. It sets just two link entries; vertexCell and the links of the new cell's other
// positions are left to updateCellMembership.
bool HgSymmetryDetection::splitCell(int cell, int splitPoint) {
    const std::uint32_t value = certificateValue(cell, splitPoint);
    if (!firstLeafCertificate.empty()) {
        const int n = static_cast<int>(certificate.size());
        if (firstLeafMatch == n && n < static_cast<int>(firstLeafCertificate.size()) &&
            firstLeafCertificate[static_cast<std::size_t>(n)] == value)
            ++firstLeafMatch;
        if (bestLeafMatch == n && n < static_cast<int>(bestLeafCertificate.size()) &&
            bestLeafCertificate[static_cast<std::size_t>(n)] == value)
            ++bestLeafMatch;
        // A path that matched the best leaf's whole certificate and splits
        // further has nothing left to be compared with: it is kept.
        const int p = bestLeafMatch;
        // A path that has left both leaves is judged at its first difference p from the best one.
        // With best certificate 5, 9, 7 and path 5, 9, a next value of 8 is refused, while 6 is
        // accepted and later splits are still judged by that 6 against the 7.
        if (firstLeafMatch <= n && p <= n && p < static_cast<int>(bestLeafCertificate.size())) {
            const std::uint32_t current = p == n ? value : certificate[static_cast<std::size_t>(p)];
            if (current > bestLeafCertificate[static_cast<std::size_t>(p)]) return false;
        }
    }
    const std::size_t c = static_cast<std::size_t>(cell);
    // The old end has to be copied before the next line overwrites it.
    cellLink[static_cast<std::size_t>(splitPoint)] = cellLink[c];
    cellLink[c] = splitPoint;
    splitStack.push_back(splitPoint);
    certificate.push_back(value);
    return true;
}

// Splits queued cells by hash until the queue is empty. Returns false when a limit was hit or
// splitCell refused; the splits made up to then stay on splitStack, while queue, flags and hashes
// are reset for the next call.
bool HgSymmetryDetection::partitionRefinement() {
    auto fail = [this]() {
        for (const int cell : refineQueue) queuedCell[static_cast<std::size_t>(cell)] = 0;
        refineQueue.clear();
        vertexHash.clear();
        return false;
    };
    if (stopRequested) return fail();
    std::vector<std::pair<std::uint32_t, int>> sorted;
    while (!refineQueue.empty()) {
        std::pop_heap(refineQueue.begin(), refineQueue.end(), std::greater<int>());
        const int s = refineQueue.back();
        refineQueue.pop_back();
        queuedCell[static_cast<std::size_t>(s)] = 0;
        const int e = cellLink[static_cast<std::size_t>(s)];
        if (e - s <= 1) continue;
        stepsUntilPoll -= e - s;
        if (stepsUntilPoll <= 0) {
            stepsUntilPoll = kPollInterval;
            if (limitReached()) return fail();
        }

        // Untouched vertices first, touched ones last.
        int u = e;
        // After a swap, position i holds a vertex not yet examined, so i stays put. In a cell at
        // positions 4 to 8 with touched vertices at 5 and 7, u ends at 7: positions 4 to 6 are
        // untouched, 7 and 8 touched.
        for (int i = s; i < u;) {
            if (vertexHash.find(cellOrder[static_cast<std::size_t>(i)]) == nullptr)
                ++i;
            else
                std::swap(cellOrder[static_cast<std::size_t>(i)], cellOrder[static_cast<std::size_t>(--u)]);
        }
        if (u == e) continue;
        sorted.clear();
        for (int i = u; i < e; ++i) {
            const int v = cellOrder[static_cast<std::size_t>(i)];
            // The hashes are copied because the updates below write to vertexHash. The copies stay
            // right: every edge joins a column and a row, and a cell holds one kind, so updating
            // neighbours does not reach the cell being split.
            sorted.emplace_back(*vertexHash.find(v), v);
        }
        std::sort(sorted.begin(), sorted.end());
        for (int i = u; i < e; ++i)
            cellOrder[static_cast<std::size_t>(i)] = sorted[static_cast<std::size_t>(i - u)].second;

        // The untouched part keeps the number s, so its vertices need no update and send nothing
        // to their neighbours.
        if (u > s) {
            if (!splitCell(s, u)) return fail();
            updateCellMembership(u, u, true);
        }
        int a = u;
        std::uint32_t m = sorted[0].first;
        for (int i = u + 1; i < e; ++i) {
            const std::uint32_t hash = sorted[static_cast<std::size_t>(i - u)].first;
            if (hash != m) {
                if (!splitCell(a, i)) return fail();
                a = i;
            }
            updateCellMembership(i, a, true);
            m = hash;
        }
    }
    vertexHash.clear();
    return true;
}

// Takes vertices that are alone in their cells out of the partition, since no symmetry can move
// them. It may run just once per loaded graph: afterwards the edges beyond edgeSplit hold cell
// numbers, which a second run would misread as vertices.
void HgSymmetryDetection::removeFixPoints() {
    const int numVertices = numColumns + numRows;
    auto inLargeCell = [this](int vertex) {
        const int cell = vertexCell[static_cast<std::size_t>(vertex)];
        return cellLink[static_cast<std::size_t>(cell)] - cell > 1;
    };
    for (int v = 0; v < numVertices; ++v) {
        int i = edgeBegin[static_cast<std::size_t>(v)];
        int end = edgeBegin[static_cast<std::size_t>(v) + 1];
        // Needs the old cells, so it precedes the renumbering below. Edges into larger cells move
        // to the front and stay active.
        while (i < end) {
            if (inLargeCell(edges[static_cast<std::size_t>(i)].target))
                ++i;
            else
                std::swap(edges[static_cast<std::size_t>(i)], edges[static_cast<std::size_t>(--end)]);
        }
        edgeSplit[static_cast<std::size_t>(v)] = i;
    }

    // Drop the vertices of one-element cells; each gets a frozen cell number
    // above every position of the new partition.
    int frozen = numActiveVertices;
    // Frozen numbers count down from numActiveVertices - 1 to the new vertex count. With 10
    // vertices of which 3 are fixed they are 9, 8 and 7, and the remaining cells lie in 0 to 6.
    int kept = 0;
    for (int p = 0; p < numActiveVertices; ++p) {
        const int v = cellOrder[static_cast<std::size_t>(p)];
        if (cellLink[static_cast<std::size_t>(p)] - p == 1 && vertexCell[static_cast<std::size_t>(v)] == p)
            vertexCell[static_cast<std::size_t>(v)] = --frozen;
        else
            cellOrder[static_cast<std::size_t>(kept++)] = v;
    }
    for (int v = 0; v < numVertices; ++v)
        for (int j = edgeSplit[static_cast<std::size_t>(v)]; j < edgeBegin[static_cast<std::size_t>(v) + 1]; ++j) {
            GraphEdge& edge = edges[static_cast<std::size_t>(j)];
            edge.target = vertexCell[static_cast<std::size_t>(edge.target)];
        }

    if (kept == numActiveVertices) {
        numActiveColumns = numColumns;
        return;
    }
    numActiveVertices = kept;
    cellOrder.resize(static_cast<std::size_t>(kept));
    cellLink.assign(static_cast<std::size_t>(kept), 0);
    queuedCell.assign(static_cast<std::size_t>(kept), 0);
    refineQueue.clear();
    int cellStart = 0;
    int oldCell = -1;
    for (int p = 0; p < kept; ++p) {
        const int v = cellOrder[static_cast<std::size_t>(p)];
        int& cell = vertexCell[static_cast<std::size_t>(v)];
        // The comparison uses the saved old number because the previous vertex already carries its
        // new one. Members of an old cell are still adjacent, as dropping vertices kept their
        // order.
        if (p == 0 || cell != oldCell) {
            oldCell = cell;
            cellStart = p;
            cellLink[static_cast<std::size_t>(p)] = p + 1;
        } else {
            cellLink[static_cast<std::size_t>(p)] = cellStart;
            cellLink[static_cast<std::size_t>(cellStart)] = p + 1;
        }
        cell = cellStart;
    }
    numActiveColumns = 0;
    // Column colours lie below row colours, so the remaining columns form a prefix of cellOrder.
    while (numActiveColumns < kept && cellOrder[static_cast<std::size_t>(numActiveColumns)] < numColumns)
        ++numActiveColumns;
}

// The refinement's result is not used, since a limit shows in stopRequested, and a partition cut
// short must not reach removeFixPoints. False means that there is nothing to search: a stop, or no
// column left in a cell with others.
bool HgSymmetryDetection::initializeDetection() {
    initializeHashValues();
    partitionRefinement();
    if (stopRequested) return false;
    removeFixPoints();
    return numActiveColumns != 0;
}

}  // namespace linh
