// After the search: the columns moved together by the generators form
// components; a component of binary columns whose generators exchange whole
// columns of a matrix and generate all their permutations is a full
// orbitope. Orbitope columns leave the generators' domain, and generators
// that would move a column into an orbitope are dropped.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/symmetry/HgSymmetry.h"

namespace linh {

// Follows parents to the entry that is its own parent, then points the whole path at it. With 5
// below 3 and 3 below 1, the stack collects 5 and 3 and both end up directly below 1.
// compressStack is only scratch space and is left empty.
int hgFindRoot(std::vector<int>& parent, std::vector<int>& compressStack, int element) {
    int root = element;
    compressStack.clear();
    while (parent[static_cast<std::size_t>(root)] != root) {
        compressStack.push_back(root);
        root = parent[static_cast<std::size_t>(root)];
    }
    for (const int x : compressStack) parent[static_cast<std::size_t>(x)] = root;
    compressStack.clear();
    return root;
}

int HgDisjointSets<false>::getSet(int i) { return hgFindRoot(setParent, compressStack, i); }

// Relies on groundSet and groundIndex being inverse to each other: the first maps a slot to its
// column, the second a column to its slot. Generators store columns as images, one row of
// numActiveColumns entries each, while the disjoint sets work on slots.
HgSymmetryDetection::ComponentData HgSymmetryDetection::computeComponentData(const HgSymmetries& symmetries) {
    ComponentData data;
    data.columnSets = HgDisjointSets<false>(numActiveColumns);
    const int numGenerators = symmetries.numKeptGenerators;
    data.firstMovedColumn.assign(static_cast<std::size_t>(numGenerators), -1);
    data.numMovedColumns.assign(static_cast<std::size_t>(numGenerators), 0);
    HgDisjointSets<false>& sets = data.columnSets;
    const std::size_t stride = static_cast<std::size_t>(numActiveColumns);
    for (int p = 0; p < numGenerators; ++p) {
        const int* image = &symmetries.generators[static_cast<std::size_t>(p) * stride];
        for (int j = 0; j < numActiveColumns; ++j) {
            const int f = image[j];
            if (f == groundSet[static_cast<std::size_t>(j)]) continue;
            const int g = groundIndex[static_cast<std::size_t>(f)];
            ++data.numMovedColumns[static_cast<std::size_t>(p)];
            int& first = data.firstMovedColumn[static_cast<std::size_t>(p)];
            // This keeps the slot of the first moved entry's image. A permutation moves that
            // column as well, so it stands for the generator's component.
            if (first == -1) {
                first = g;
                continue;
            }
            // Everything one generator moves is joined, even across separate cycles: swapping 0
            // with 1 and 2 with 3 yields one set of four and a moved count of 4.
            const int a = sets.getSet(first);
            const int b = sets.getSet(g);
            if (a == b) continue;
            // Sizes are kept up to date only at the roots, which is why both lookups go through
            // getSet first.
            const int sizeA = sets.setSize[static_cast<std::size_t>(a)];
            const int sizeB = sets.setSize[static_cast<std::size_t>(b)];
            // The root of the strictly larger set stays root; on a tie the
            // first moved column's root goes below the other.
            if (sizeA > sizeB) {
                sets.setParent[static_cast<std::size_t>(b)] = a;
                sets.setSize[static_cast<std::size_t>(a)] += sizeB;
            } else {
                sets.setParent[static_cast<std::size_t>(a)] = b;
                sets.setSize[static_cast<std::size_t>(b)] += sizeA;
            }
        }
    }

    std::vector<std::pair<std::pair<int, int>, int>> keyed;
    keyed.reserve(stride);
    for (int j = 0; j < numActiveColumns; ++j) {
        const int root = sets.getSet(j);
        // Columns that no generator moves get key 1 and sort behind the real components, which are
        // ordered by root and then by column.
        const int single = sets.setSize[static_cast<std::size_t>(root)] == 1 ? 1 : 0;
        keyed.push_back({{single, root}, groundSet[static_cast<std::size_t>(j)]});
    }
    std::sort(keyed.begin(), keyed.end());
    data.componentColumns.reserve(stride);
    for (const auto& entry : keyed) data.componentColumns.push_back(entry.second);
    int previousRoot = -1;
    for (int pos = 0; pos < numActiveColumns; ++pos) {
        if (keyed[static_cast<std::size_t>(pos)].first.first == 1) break;
        const int root = keyed[static_cast<std::size_t>(pos)].first.second;
        if (root != previousRoot) data.componentStarts.push_back(pos);
        previousRoot = root;
    }
    data.componentStarts.push_back(numActiveColumns);

    std::vector<std::pair<std::pair<int, int>, int>> generatorKeys;
    for (int p = 0; p < numGenerators; ++p) {
        const int first = data.firstMovedColumn[static_cast<std::size_t>(p)];
        // A generator that moves nothing belongs to no component and is left out.
        if (first == -1) continue;
        // Sorting by root first gives the generator groups the same order as the column
        // components. A column component with more than one member has a generator and the reverse
        // holds too, so index i means the same component in both start arrays.
        generatorKeys.push_back({{sets.getSet(first), data.numMovedColumns[static_cast<std::size_t>(p)]}, p});
    }
    std::sort(generatorKeys.begin(), generatorKeys.end());
    previousRoot = -1;
    for (std::size_t q = 0; q < generatorKeys.size(); ++q) {
        const int root = generatorKeys[q].first.first;
        if (root != previousRoot) data.permComponentStarts.push_back(static_cast<int>(q));
        previousRoot = root;
        data.permComponents.push_back(generatorKeys[q].second);
    }
    data.permComponentStarts.push_back(static_cast<int>(generatorKeys.size()));
    return data;
}

// Checks the component step by step and changes symmetries only at the very end, so a rejected
// component leaves no trace. It reads groundSet, groundIndex and the generator rows at full width,
// so it has to run before postProcess compacts them.
bool HgSymmetryDetection::isFullOrbitope(const ComponentData& data, int component, HgSymmetries& symmetries) {
    const std::size_t i = static_cast<std::size_t>(component);
    const int s = data.componentStarts[i];
    const int t = data.componentStarts[i + 1];
    const int size = t - s;
    if (size <= 1) return false;
    for (int k = s; k < t; ++k) {
        const std::size_t col = static_cast<std::size_t>(data.componentColumns[static_cast<std::size_t>(k)]);
        // Without integrality data the columns count as continuous, and no orbitope is found.
        const HgVarType type = model->integrality_.empty() ? HgVarType::kContinuous : model->integrality_[col];
        if (type == HgVarType::kContinuous || model->col_lower_[col] != 0.0 || model->col_upper_[col] != 1.0)
            return false;
    }
    if (i + 1 >= data.permComponentStarts.size()) return false;
    const int ps = data.permComponentStarts[i];
    const int pt = data.permComponentStarts[i + 1];
    const int p0 = data.permComponents[static_cast<std::size_t>(ps)];
    const int moved = data.numMovedColumns[static_cast<std::size_t>(p0)];
    // Exchanging two matrix columns moves twice the height, so the generators must all move the
    // same even number of columns.
    if (moved % 2 != 0) return false;
    for (int q = ps; q < pt; ++q)
        if (data.numMovedColumns[static_cast<std::size_t>(data.permComponents[static_cast<std::size_t>(q)])] != moved)
            return false;
    const int height = moved / 2;
    if (height == 0 || size % height != 0) return false;
    const int width = size / height;
    // Permuting w matrix columns takes w - 1 exchanges that link them all. Six columns with
    // generators moving 4 each give height 2 and width 3, which calls for exactly two generators.
    if (width != (pt - ps) + 1) return false;

    HgOrbitopeMatrix matrix;
    matrix.width = width;
    matrix.height = height;
    matrix.entryColumns.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1);
    // Entries are stored matrix column by matrix column: with height 2, row 1 of column 2 is at
    // index 5.
    auto at = [&matrix](int row, int col) -> int& {
        return matrix.entryColumns[static_cast<std::size_t>(col * matrix.height + row)];
    };
    HgHashTable<int> used;
    const std::size_t stride = static_cast<std::size_t>(numActiveColumns);
    auto imageOf = [&](int generator, int column) {
        return symmetries.generators[static_cast<std::size_t>(generator) * stride +
                                     static_cast<std::size_t>(groundIndex[static_cast<std::size_t>(column)])];
    };

    // Matrix columns 0 and 1: the pairs the first generator exchanges.
    int row = 0;
    for (int k = 0; k < numActiveColumns; ++k) {
        const int column = groundSet[static_cast<std::size_t>(k)];
        const int image = imageOf(p0, column);
        // This skips fixed columns, whose image has slot k itself, and the second half of a pair,
        // which was handled at its smaller slot.
        if (groundIndex[static_cast<std::size_t>(image)] <= k) continue;
        // The generator must swap the pair back, so a cycle of three is rejected. The row test
        // keeps a surplus pair from writing past the matrix column.
        if (row == height || imageOf(p0, image) != column) return false;
        if (!used.insert(column) || !used.insert(image)) return false;
        at(row, 0) = column;
        at(row, 1) = image;
        ++row;
    }
    if (row != height) return false;

    // Each further generator maps a known matrix column onto a new one.
    bool fallbackUsed = false;
    for (int c = 2; c < width; ++c) {
        if (static_cast<int>(used.size()) != c * height) return false;
        // The column placed last is tried first, which follows a chain of exchanges 0-1, 1-2, 2-3.
        int reference = c - 1;
        bool filled = false;
        while (!filled) {
            for (int q = ps + 1; q < pt && !filled; ++q) {
                const int p = data.permComponents[static_cast<std::size_t>(q)];
                const int top = at(0, reference);
                const int topImage = imageOf(p, top);
                // The generator is of no use here if it leaves the reference column in place or
                // leads to one that is already placed.
                if (topImage == top || used.contains(topImage)) continue;
                for (int r = 0; r < height; ++r) {
                    const int y = at(r, reference);
                    const int x = imageOf(p, y);
                    // Each image must swap back and be new. With height such pairs, the
                    // generator's whole moved count is used up, so it moves nothing outside these
                    // two matrix columns. Writing x into the row of y keeps the rows aligned.
                    if (imageOf(p, x) != y || !used.insert(x)) return false;
                    at(r, c) = x;
                }
                filled = true;
            }
            if (filled) break;
            // Matrix column 0 serves as a second starting point, for generators such as 0-1 and
            // 0-2. The switch is available once per matrix; needing it again rejects the
            // component.
            if (fallbackUsed || reference == 0) return false;
            fallbackUsed = true;
            reference = 0;
        }
    }
    if (static_cast<int>(used.size()) != size) return false;

    // The index is taken before the push and the columns are entered before the move, which
    // empties the matrix.
    const int index = static_cast<int>(symmetries.orbitopeMatrices.size());
    for (const int column : matrix.entryColumns) symmetries.orbitopeOfColumn.insert(column, index);
    symmetries.orbitopeMatrices.push_back(std::move(matrix));
    return true;
}

// Orbitopes are detected first, on the complete arrays; then the generators to drop and the slots
// to remove are marked, and the arrays are compacted. At the end groundSet and groundIndex are
// moved into symmetries, so this object can no longer use them.
void HgSymmetryDetection::postProcess(HgSymmetries& symmetries) {
    groundIndex.resize(static_cast<std::size_t>(numColumns));
    const ComponentData data = computeComponentData(symmetries);
    for (std::size_t i = 0; i + 1 < data.componentStarts.size(); ++i)
        if (data.componentStarts[i + 1] - data.componentStarts[i] > 1)
            isFullOrbitope(data, static_cast<int>(i), symmetries);

    const std::size_t stride = static_cast<std::size_t>(numActiveColumns);
    const int numGenerators = symmetries.numKeptGenerators;
    std::vector<std::uint8_t> doomed(static_cast<std::size_t>(numGenerators), 0);
    if (!symmetries.orbitopeOfColumn.empty()) {
        for (int p = 0; p < numGenerators; ++p) {
            const int* image = &symmetries.generators[static_cast<std::size_t>(p) * stride];
            // A permutation's moved images are also its moved columns, so this catches generators
            // that move a column out of an orbitope as well. The generators that formed an
            // orbitope go too, since the matrix now stands for their symmetry.
            for (int j = 0; j < numActiveColumns; ++j)
                if (image[j] != groundSet[static_cast<std::size_t>(j)] &&
                    symmetries.orbitopeOfColumn.contains(image[j])) {
                    doomed[static_cast<std::size_t>(p)] = 1;
                    break;
                }
        }
    }
    std::vector<std::uint8_t> removed(stride, 0);
    int numRemoved = 0;
    for (int j = 0; j < numActiveColumns; ++j) {
        const int column = groundSet[static_cast<std::size_t>(j)];
        // Generators that are kept fix each removed column, so deleting its entry leaves a valid
        // permutation of the remaining ones.
        if (orbitSize[static_cast<std::size_t>(getOrbit(column))] == 1 ||
            symmetries.orbitopeOfColumn.contains(column)) {
            removed[static_cast<std::size_t>(j)] = 1;
            ++numRemoved;
        }
    }
    // Skipping this block cannot miss a doomed generator: one exists only if there is an orbitope,
    // and its columns count as removed.
    if (numRemoved > 0) {
        for (int j = 0; j < numActiveColumns; ++j) {
            if (!removed[static_cast<std::size_t>(j)]) continue;
            groundIndex[static_cast<std::size_t>(groundSet[static_cast<std::size_t>(j)])] = -1;
            groundSet[static_cast<std::size_t>(j)] = -1;
        }
        // The rows are compacted in place, which works because write does not get ahead of the
        // read position. With five slots of which 1 and 3 are removed, row 1 is read from 5, 7 and
        // 9 and written to 3, 4 and 5. Images are columns, so they need no renumbering.
        std::size_t write = 0;
        for (int p = 0; p < numGenerators; ++p) {
            if (doomed[static_cast<std::size_t>(p)]) {
                // The loop runs on the original count in numGenerators, so lowering the member
                // here does not cut it short.
                --symmetries.numKeptGenerators;
                continue;
            }
            const std::size_t from = static_cast<std::size_t>(p) * stride;
            for (std::size_t j = 0; j < stride; ++j)
                if (!removed[j]) symmetries.generators[write++] = symmetries.generators[from + j];
        }
        int kept = 0;
        // The remaining columns move up in their old order, the same order in which the generator
        // rows were compacted, so slot and row entry still match. Removed columns keep slot -1.
        for (int j = 0; j < numActiveColumns; ++j) {
            const int column = groundSet[static_cast<std::size_t>(j)];
            if (column == -1) continue;
            groundSet[static_cast<std::size_t>(kept)] = column;
            groundIndex[static_cast<std::size_t>(column)] = kept;
            ++kept;
        }
        // The count may shrink only now, because the loops above still address the old row width.
        numActiveColumns -= numRemoved;
    }
    groundSet.resize(static_cast<std::size_t>(numActiveColumns));
    symmetries.domainColumns = std::move(groundSet);
    symmetries.columnSlot = std::move(groundIndex);
    symmetries.generators.resize(static_cast<std::size_t>(symmetries.numKeptGenerators) *
                                 static_cast<std::size_t>(numActiveColumns));
}

}  // namespace linh
