// Symmetry detection, second half: the search tree of ever finer partitions.
// Each node splits one vertex of its target cell off and refines; leaves are
// compared with the first and the best leaf by their quotient edge sets, and
// a match yields an automorphism. Certificates prune branches that cannot
// reach a leaf as good as the best one; stored automorphisms and orbits
// prune vertices whose subtrees repeat known ones.
#include <algorithm>
#include <cstdint>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/symmetry/HgSymmetry.h"
#include "solvers/linh/util/HgSplitDeque.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {

namespace {

// The ring keeps the 64 latest automorphisms. numAutomorphisms goes on counting past that, so
// readers clamp it and the writer takes it modulo 64.
constexpr int kRingSlots = 64;
// Bounds the total number of image entries in the stored generators. With 1,000,000 active
// columns, run allows 64000000 / 1000000 = 64 generators.
constexpr std::int64_t kGeneratorEntryLimit = 64000000;

}  // namespace

// Takes the active vertices from the front of cellOrder and sorts them, so a ground index orders
// vertices as their ids do and the active columns come before the rows. Vertices outside the set
// keep index -1 and must not reach getOrbit or the ring.
void HgSymmetryDetection::initializeGroundSet() {
    groundSet.assign(cellOrder.begin(), cellOrder.begin() + numActiveVertices);
    std::sort(groundSet.begin(), groundSet.end());
    groundIndex.assign(static_cast<std::size_t>(numColumns + numRows), -1);
    for (int i = 0; i < numActiveVertices; ++i)
        groundIndex[static_cast<std::size_t>(groundSet[static_cast<std::size_t>(i)])] = i;
    orbitParent.resize(static_cast<std::size_t>(numActiveVertices));
    orbitSize.assign(static_cast<std::size_t>(numActiveVertices), 1);
    for (int i = 0; i < numActiveVertices; ++i) orbitParent[static_cast<std::size_t>(i)] = i;
    automorphismRing.resize(static_cast<std::size_t>(kRingSlots) * static_cast<std::size_t>(numActiveVertices));
    numAutomorphisms = 0;
}

// Returns a ground index, not a vertex id; callers go through groundSet to get the vertex. The
// vertex must belong to the ground set.
int HgSymmetryDetection::getOrbit(int vertex) {
    return hgFindRoot(orbitParent, compressStack, groundIndex[static_cast<std::size_t>(vertex)]);
}

bool HgSymmetryDetection::mergeOrbits(int v, int w) {
    if (v == w) return false;
    int a = getOrbit(v);
    int b = getOrbit(w);
    if (a == b) return false;
    // The smaller index becomes the root. As groundSet is sorted, a root is therefore the smallest
    // vertex of its orbit, which determineNextToDistinguish relies on.
    if (a > b) std::swap(a, b);
    orbitParent[static_cast<std::size_t>(b)] = a;
    orbitSize[static_cast<std::size_t>(a)] += orbitSize[static_cast<std::size_t>(b)];
    return true;
}

// The argument is a position in cellOrder; active columns fill the positions below
// numActiveColumns. A model with empty integrality counts as continuous, so none of its columns
// qualify.
bool HgSymmetryDetection::isFromBinaryColumn(int cell) const {
    if (cell < 0 || cell >= numActiveColumns) return false;
    const std::size_t col = static_cast<std::size_t>(cellOrder[static_cast<std::size_t>(cell)]);
    const HgVarType type = model->integrality_.empty() ? HgVarType::kContinuous : model->integrality_[col];
    return model->col_lower_[col] == 0.0 && model->col_upper_[col] == 1.0 && type != HgVarType::kContinuous;
}

// Remembers how long the split stack and the certificate are now, so that switchToNextNode can
// return to exactly this state. The two -1 values mean no target cell and no vertex tried yet.
void HgSymmetryDetection::createNode() {
    nodeStack.push_back(Node{static_cast<int>(splitStack.size()), static_cast<int>(certificate.size()), -1, -1});
}

// Finds the first cell with at least two vertices. Cells before the parent's target were single
// when that target was chosen, and refinement only splits cells, so the scan may start there. A
// result of -1 means every cell is single: a leaf.
int HgSymmetryDetection::selectTargetCell() {
    const int from = nodeStack.size() >= 2 ? nodeStack[nodeStack.size() - 2].targetCell : 0;
    // At a cell start cellLink holds the cell's end; at other positions it points back towards the
    // start, which makes the difference negative. A cell on positions 1 to 3 gives 4 - 1 = 3.
    for (int p = std::max(from, 0); p < numActiveVertices; ++p)
        if (cellLink[static_cast<std::size_t>(p)] - p > 1) return p;
    return -1;
}

// Returns false when a stored automorphism maps the vertex to a smaller one. Vertices of a cell
// are tried in ascending order, so the smaller image has had its turn.
bool HgSymmetryDetection::checkStoredAutomorphism(int vertex) {
    const int n = std::min(numAutomorphisms, kRingSlots);
    if (n == 0) return true;
    const std::size_t g = static_cast<std::size_t>(groundIndex[static_cast<std::size_t>(vertex)]);
    const std::size_t stride = static_cast<std::size_t>(numActiveVertices);
    const int d = static_cast<int>(nodeStack.size()) - 2;
    for (int k = 0; k < n; ++k) {
        const int* image = &automorphismRing[static_cast<std::size_t>(k) * stride];
        // No path vertex lies in the range to be checked here, so the image of the vertex alone
        // decides.
        if (d < firstLeafDepth) {
            if (image[g] < vertex) return false;
            continue;
        }
        bool fixesPath = true;
        // Below the first path, an automorphism counts if it maps the path vertices from the
        // parent up to level firstLeafDepth to themselves.
        for (int i = d; i >= firstLeafDepth && fixesPath; --i) {
            const int last = nodeStack[static_cast<std::size_t>(i)].lastDistinguished;
            if (last != -1 && image[groundIndex[static_cast<std::size_t>(last)]] != last) fixesPath = false;
        }
        if (fixesPath && image[g] < vertex) return false;
    }
    return true;
}

// Leaves the position of the next vertex in distinguishCandidates, or returns false when the cell
// is used up. It goes by vertex id, not position, since refinement reorders the cell. With cell 7,
// 3, 9 and last vertex 3, it takes 7 if that qualifies, else 9. The splits below this node must be
// undone first, or cellLink gives too short a cell.
bool HgSymmetryDetection::determineNextToDistinguish() {
    distinguishCandidates.clear();
    Node& node = nodeStack.back();
    const int s = node.targetCell;
    const int e = cellLink[static_cast<std::size_t>(s)];
    if (node.lastDistinguished == -1) {
        int best = s;
        for (int p = s + 1; p < e; ++p)
            if (cellOrder[static_cast<std::size_t>(p)] < cellOrder[static_cast<std::size_t>(best)]) best = p;
        distinguishCandidates.push_back(best);
        return true;
    }
    // Nodes still on the first path try one vertex per orbit, its smallest. Further nodes cannot
    // use the orbits, because those ignore which path vertices an automorphism moves, and ask the
    // stored automorphisms instead.
    const bool leftFirstPath = static_cast<int>(nodeStack.size()) > firstLeafDepth;
    int bestPos = -1;
    for (int p = s; p < e; ++p) {
        const int v = cellOrder[static_cast<std::size_t>(p)];
        if (v <= node.lastDistinguished) continue;
        if (bestPos != -1 && v >= cellOrder[static_cast<std::size_t>(bestPos)]) continue;
        const bool qualifies =
            leftFirstPath ? checkStoredAutomorphism(v) : groundSet[static_cast<std::size_t>(getOrbit(v))] == v;
        if (qualifies) bestPos = p;
    }
    if (bestPos == -1) return false;
    distinguishCandidates.push_back(bestPos);
    return true;
}

// Moves the chosen vertex to the end of its cell and splits it off as a cell of its own.
// determineNextToDistinguish must have run just before, as the position comes from
// distinguishCandidates.
bool HgSymmetryDetection::distinguishVertex(int targetCell) {
    const int e = cellLink[static_cast<std::size_t>(targetCell)];
    const std::size_t last = static_cast<std::size_t>(e - 1);
    std::swap(cellOrder[static_cast<std::size_t>(distinguishCandidates[0])], cellOrder[last]);
    // Set before the split, so the vertex counts as tried even when the split is rejected.
    nodeStack.back().lastDistinguished = cellOrder[last];
    if (!splitCell(targetCell, e - 1)) return false;
    updateCellMembership(e - 1, e - 1, true);
    return true;
}

// Joins each split-off cell to the one before it, newest first, because position d - 1 must lie in
// the cell that d was split from. With cells 0-2 and 3-4, d = 3 gives s = 0 and t = 5, so
// cellLink[0] becomes 5 and cellLink[3] becomes 0. vertexCell and the split stack are left stale
// until cleanupBacktrack runs.
void HgSymmetryDetection::backtrack(int mark, int end) {
    for (int i = end; i > mark; --i) {
        const int d = splitStack[static_cast<std::size_t>(i - 1)];
        const int s = getCellStart(d - 1);
        const int t = cellLink[static_cast<std::size_t>(d)];
        cellLink[static_cast<std::size_t>(d)] = s;
        cellLink[static_cast<std::size_t>(s)] = t;
    }
}

// Gives the vertices of merged cells their surviving cell number and then shortens the split
// stack. Doing this apart from backtrack means that leaving several levels pays for it once.
void HgSymmetryDetection::cleanupBacktrack(int mark) {
    for (int i = static_cast<int>(splitStack.size()) - 1; i >= mark; --i) {
        const int d = splitStack[static_cast<std::size_t>(i)];
        const int f = getCellStart(d);
        const int t = cellLink[static_cast<std::size_t>(f)];
        if (f == d || d >= t) continue;
        // The run ends at the first vertex with another cell number: it belongs to a later split,
        // whose own entry has already been handled.
        for (int p = d; p < t && vertexCell[static_cast<std::size_t>(cellOrder[static_cast<std::size_t>(p)])] == d;
             ++p) {
            vertexCell[static_cast<std::size_t>(cellOrder[static_cast<std::size_t>(p)])] = f;
            cellLink[static_cast<std::size_t>(p)] = f;
        }
    }
    splitStack.resize(static_cast<std::size_t>(mark));
}

// Keeps the first depth nodes, then climbs until some node has another vertex whose split and
// refinement succeed, and puts a new node below it. An empty stack on return means the search is
// over.
void HgSymmetryDetection::switchToNextNode(int depth) {
    nodeStack.resize(static_cast<std::size_t>(depth));
    if (depth == 0) return;
    int n = static_cast<int>(splitStack.size());
    for (;;) {
        if (stopRequested) {
            nodeStack.clear();
            return;
        }
        Node& node = nodeStack.back();
        backtrack(node.splitStackSize, n);
        const int count = static_cast<int>(nodeStack.size());
        // These four values say how many nodes and certificate entries the current path shares
        // with the first and best leaf. They must shrink with the path, or a later leaf would be
        // taken for a match.
        firstLeafDepth = std::min(firstLeafDepth, count);
        bestLeafDepth = std::min(bestLeafDepth, count);
        firstLeafMatch = std::min(firstLeafMatch, node.certificateSize);
        bestLeafMatch = std::min(bestLeafMatch, node.certificateSize);
        certificate.resize(static_cast<std::size_t>(node.certificateSize));
        if (determineNextToDistinguish()) {
            cleanupBacktrack(node.splitStackSize);
            if (distinguishVertex(node.targetCell)) {
                if (partitionRefinement()) {
                    createNode();
                    return;
                }
                // The failed refinement left splits behind; the next round has to undo them before
                // trying another vertex.
                n = static_cast<int>(splitStack.size());
                continue;
            }
        }
        // Splits above this mark are already undone, though still on the split stack, so the
        // parent starts from here. The value is read before pop_back destroys the node.
        const int popped = node.splitStackSize;
        nodeStack.pop_back();
        if (nodeStack.empty()) return;
        n = popped;
    }
}

HgSymmetryDetection::QuotientGraph HgSymmetryDetection::dumpCurrentGraph() {
    QuotientGraph graph;
    for (int c = 0; c < numColumns; ++c) {
        const int colCell = vertexCell[static_cast<std::size_t>(c)];
        for (int j = edgeBegin[static_cast<std::size_t>(c)]; j < edgeSplit[static_cast<std::size_t>(c)]; ++j) {
            const GraphEdge& edge = edges[static_cast<std::size_t>(j)];
            graph.insert(std::make_tuple(vertexCell[static_cast<std::size_t>(edge.target)], colCell, edge.color));
        }
        // Targets from edgeSplit onwards are entered as they stand, without a lookup in
        // vertexCell.
        for (int j = edgeSplit[static_cast<std::size_t>(c)]; j < edgeBegin[static_cast<std::size_t>(c) + 1]; ++j) {
            const GraphEdge& edge = edges[static_cast<std::size_t>(j)];
            graph.insert(std::make_tuple(edge.target, colCell, edge.color));
        }
    }
    return graph;
}

// Stops at the first edge the stored set lacks and reports its column cell, from which handleLeaf
// picks the level to return to. On a match wrongCell is unchanged.
bool HgSymmetryDetection::compareCurrentGraph(const QuotientGraph& graph, int& wrongCell) {
    for (int c = 0; c < numColumns; ++c) {
        const int colCell = vertexCell[static_cast<std::size_t>(c)];
        for (int j = edgeBegin[static_cast<std::size_t>(c)]; j < edgeBegin[static_cast<std::size_t>(c) + 1]; ++j) {
            const GraphEdge& edge = edges[static_cast<std::size_t>(j)];
            const int rowCell = j < edgeSplit[static_cast<std::size_t>(c)]
                                    ? vertexCell[static_cast<std::size_t>(edge.target)]
                                    : edge.target;
            if (!graph.contains(std::make_tuple(rowCell, colCell, edge.color))) {
                wrongCell = colCell;
                return false;
            }
        }
    }
    return true;
}

// Maps the vertex at each position of the current leaf to the one at the same position of the
// stored leaf: orders 4, 2 and 2, 4 give a swap of 2 and 4. The result is false once the generator
// limit is reached.
bool HgSymmetryDetection::recordAutomorphism(const std::vector<int>& leafOrder, HgSymmetries& symmetries) {
    const std::size_t stride = static_cast<std::size_t>(numActiveVertices);
    int* image = &automorphismRing[static_cast<std::size_t>(numAutomorphisms % kRingSlots) * stride];
    ++numAutomorphisms;
    for (int i = 0; i < numActiveVertices; ++i)
        image[groundIndex[static_cast<std::size_t>(cellOrder[static_cast<std::size_t>(i)])]] =
            leafOrder[static_cast<std::size_t>(i)];
    bool joinsColumns = false;
    for (int g = 0; g < numActiveVertices; ++g) {
        const int v = groundSet[static_cast<std::size_t>(g)];
        // mergeOrbits stands before the column test on purpose, so row orbits are joined too. An
        // automorphism that joins no column orbits stays in the ring but does not become a
        // generator.
        if (image[g] != v && mergeOrbits(image[g], v) && g < numActiveColumns) joinsColumns = true;
    }
    if (!joinsColumns) return true;
    symmetries.generators.insert(symmetries.generators.end(), image, image + numActiveColumns);
    ++symmetries.numKeptGenerators;
    return symmetries.numKeptGenerators < generatorLimit;
}

// Returns how many nodes switchToNextNode shall keep. The leaf has a node of its own, so nodeCount
// - 1 merely drops the leaf.
int HgSymmetryDetection::handleLeaf(HgSymmetries& symmetries, bool& generatorLimitReached) {
    const int length = static_cast<int>(certificate.size());
    const int nodeCount = static_cast<int>(nodeStack.size());
    int wrongCell = -1;

    if (firstLeafOrder.empty()) {
        firstLeafOrder = cellOrder;
        firstLeafCertificate = certificate;
        bestLeafCertificate = certificate;
        firstLeafGraph = dumpCurrentGraph();
        firstLeafDepth = nodeCount;
        bestLeafDepth = nodeCount;
        firstLeafMatch = length;
        bestLeafMatch = length;
        // Only symmetry among binary columns is searched beyond the first
        // leaf: go back to the deepest node that splits a binary column cell.
        for (int k = nodeCount - 2; k >= 0; --k)
            if (isFromBinaryColumn(nodeStack[static_cast<std::size_t>(k)].targetCell)) return k + 1;
        // Without a binary target cell the whole stack is dropped, which ends the search with no
        // generators.
        return 0;
    }

    const bool triedFirst = firstLeafMatch == length;
    if (triedFirst && compareCurrentGraph(firstLeafGraph, wrongCell)) {
        generatorLimitReached = !recordAutomorphism(firstLeafOrder, symmetries);
        // The rest of this branch mirrors the known one, so the search resumes at the deepest node
        // shared with the first leaf.
        return std::min(firstLeafDepth, nodeCount - 1);
    }
    if (firstLeafMatch != length && bestLeafMatch != length) {
        bestLeafCertificate = certificate;
        bestLeafGraph = dumpCurrentGraph();
        bestLeafOrder = cellOrder;
        bestLeafDepth = nodeCount;
        bestLeafMatch = length;
        return nodeCount - 1;
    }
    // bestLeafOrder stays empty while the first leaf is also the best one; bestLeafGraph is not
    // filled until then either.
    if (!bestLeafOrder.empty() && bestLeafMatch == length && compareCurrentGraph(bestLeafGraph, wrongCell)) {
        generatorLimitReached = !recordAutomorphism(bestLeafOrder, symmetries);
        return std::min(bestLeafDepth, nodeCount - 1);
    }
    const int m = bestLeafMatch;
    // A match covering the best certificate has no stored value to compare
    // with: such a leaf is not counted as worse.
    if (triedFirst && m < length && m < static_cast<int>(bestLeafCertificate.size()) &&
        certificate[static_cast<std::size_t>(m)] > bestLeafCertificate[static_cast<std::size_t>(m)]) {
        // Finds the first node made after the certificate left the best one. With m = 10 and
        // certificate sizes 4, 8, 12 the third node is the first above 10, so two nodes are kept.
        for (int j = std::max(firstLeafDepth - 1, 0); j < nodeCount; ++j)
            if (nodeStack[static_cast<std::size_t>(j)].certificateSize > m) return std::min(j, nodeCount - 1);
        return nodeCount - 1;
    }
    // Drops the deepest node that split the mismatching cell, and all below it. If no comparison
    // ran, wrongCell is -1 and matches the leaf's own unset target.
    for (int k = nodeCount - 1; k >= 0; --k)
        if (nodeStack[static_cast<std::size_t>(k)].targetCell == wrongCell) return k;
    return nodeCount - 1;
}

void HgSymmetryDetection::run(HgSymmetries& symmetries) {
    initializeGroundSet();
    splitStack.clear();
    certificate.clear();
    createNode();
    // The divisor is at least 1, so a graph without active columns does not divide by zero.
    generatorLimit = static_cast<int>(kGeneratorEntryLimit / std::max(numActiveColumns, 1));
    HgSplitDeque* const deque = HgTaskExecutor::threadLocalWorkerDequePtr();

    bool generatorLimitReached = false;
    while (!nodeStack.empty() && !stopRequested) {
        const int target = selectTargetCell();
        if (target != -1) {
            nodeStack.back().targetCell = target;
            // The result can be ignored: a new node has tried no vertex, and then a candidate is
            // always found.
            determineNextToDistinguish();
            if (!distinguishVertex(target)) {
                // A rejected split gives up the node itself, while a failed refinement further
                // down keeps it and tries its next vertex.
                switchToNextNode(static_cast<int>(nodeStack.size()) - 1);
                continue;
            }
            if (partitionRefinement())
                createNode();
            else
                switchToNextNode(static_cast<int>(nodeStack.size()));
            continue;
        }
        const int depth = handleLeaf(symmetries, generatorLimitReached);
        // Unlike a stop request, reaching the generator limit keeps the generators found so far.
        if (generatorLimitReached) break;
        switchToNextNode(depth);
        if (deque != nullptr) deque->throwIfCancelled();
        limitReached();
    }

    if (stopRequested) {
        // A limit ended the search: what it found so far is not used.
        symmetries.clear();
        return;
    }
    symmetries.numFoundGenerators = symmetries.numKeptGenerators;
    if (symmetries.numFoundGenerators > 0) postProcess(symmetries);
}

}  // namespace linh
