/*
 * Stores the nonzeros of a sparse matrix in parallel arrays indexed by slot, with each live slot
 * held in one column list and one row tree at once. link and unlink update both structures and
 * their counts together, and addNonzero reuses a freed slot before it grows the arrays. Even a
 * lookup reshapes a row tree, so the root that splay returns has to be written back to rowRoot.
 * resetStructure comes first, because link relies on the heads, roots and counts it sizes.
 */
#include "solvers/linh/mip/modk/HgGFkSolve.h"

namespace linh {

void HgGFkSolve::resetStructure(int numColumns, int numRows) {
    nzRow.clear();
    nzCol.clear();
    nzValue.clear();
    freeSlots = decltype(freeSlots)();
    numCol = numColumns;
    numRow = numRows;
    colHead.assign(at(numCol), -1);
    colSize.assign(at(numCol), 0);
    rhs.assign(at(numRow), 0);
    rowRoot.assign(at(numRow), -1);
    rowSize.assign(at(numRow), 0);
}

// Needs a non-empty tree, since the node at root is read at once.
int HgGFkSolve::splay(int root, int col) {
    // L collects the nodes below col (its largest node is leftMax), R those
    // above it (its smallest node is rightMin).
    int leftRoot = -1;
    int leftMax = -1;
    int rightRoot = -1;
    int rightMin = -1;
    int t = root;
    while (true) {
        if (col < nzCol[at(t)]) {
            int y = nzLeft[at(t)];
            if (y == -1) break;
            // Two steps in the same direction: rotate y above t before descending, which shortens
            // long one-sided paths.
            if (col < nzCol[at(y)]) {
                nzLeft[at(t)] = nzRight[at(y)];
                nzRight[at(y)] = t;
                t = y;
                if (nzLeft[at(t)] == -1) break;
            }
            if (rightMin == -1)
                rightRoot = t;
            else
                nzLeft[at(rightMin)] = t;
            rightMin = t;
            t = nzLeft[at(t)];
        } else if (col > nzCol[at(t)]) {
            int y = nzRight[at(t)];
            if (y == -1) break;
            if (col > nzCol[at(y)]) {
                nzRight[at(t)] = nzLeft[at(y)];
                nzLeft[at(y)] = t;
                t = y;
                if (nzRight[at(t)] == -1) break;
            }
            if (leftMax == -1)
                leftRoot = t;
            else
                nzRight[at(leftMax)] = t;
            leftMax = t;
            t = nzRight[at(t)];
        } else {
            break;
        }
    }
    // Hang the subtrees still under t at the inner edges of L and R, then make L and R its
    // children; column order is kept.
    if (leftMax == -1)
        leftRoot = nzLeft[at(t)];
    else
        nzRight[at(leftMax)] = nzLeft[at(t)];
    if (rightMin == -1)
        rightRoot = nzRight[at(t)];
    else
        nzLeft[at(rightMin)] = nzRight[at(t)];
    nzLeft[at(t)] = leftRoot;
    nzRight[at(t)] = rightRoot;
    return t;
}

void HgGFkSolve::link(int slot) {
    const int row = nzRow[at(slot)];
    const int col = nzCol[at(slot)];

    nzNextInCol[at(slot)] = colHead[at(col)];
    nzPrevInCol[at(slot)] = -1;
    if (colHead[at(col)] != -1) nzPrevInCol[at(colHead[at(col)])] = slot;
    colHead[at(col)] = slot;
    // This can be less than the list length later on, because solve lowers it for pivot rows whose
    // slots stay linked.
    ++colSize[at(col)];

    if (rowRoot[at(row)] == -1) {
        nzLeft[at(slot)] = -1;
        nzRight[at(slot)] = -1;
    } else {
        // The splay leaves a neighbour of col at the root, so the tree splits there. With columns
        // 2, 5, 9 (5 at the root) and col 7, 9 comes up with 5 on its left; the new slot then
        // takes 5 as left child and 9 as right child.
        const int root = splay(rowRoot[at(row)], col);
        if (col >= nzCol[at(root)]) {
            nzLeft[at(slot)] = root;
            nzRight[at(slot)] = nzRight[at(root)];
            nzRight[at(root)] = -1;
        } else {
            nzRight[at(slot)] = root;
            nzLeft[at(slot)] = nzLeft[at(root)];
            nzLeft[at(root)] = -1;
        }
    }
    rowRoot[at(row)] = slot;
    ++rowSize[at(row)];
}

void HgGFkSolve::unlink(int slot) {
    const int row = nzRow[at(slot)];
    const int col = nzCol[at(slot)];

    const int next = nzNextInCol[at(slot)];
    const int prev = nzPrevInCol[at(slot)];
    if (next != -1) nzPrevInCol[at(next)] = prev;
    if (prev != -1)
        nzNextInCol[at(prev)] = next;
    else
        colHead[at(col)] = next;
    --colSize[at(col)];

    // The tree is searched by column, so the row must hold no second nonzero in col.
    const int root = splay(rowRoot[at(row)], col);
    int newRoot;
    if (nzLeft[at(root)] == -1) {
        newRoot = nzRight[at(root)];
    } else {
        // Every column here is below col, so the largest comes up without a right child and can
        // take over the right subtree.
        newRoot = splay(nzLeft[at(root)], col);
        nzRight[at(newRoot)] = nzRight[at(root)];
    }
    rowRoot[at(row)] = newRoot;
    --rowSize[at(row)];

    nzValue[at(slot)] = 0;
    // The slot can be handed out again at once, so solve reads the next link before it eliminates
    // a row.
    freeSlots.push(slot);
}

int HgGFkSolve::findNonzero(int row, int col) {
    if (rowRoot[at(row)] == -1) return -1;
    const int root = splay(rowRoot[at(row)], col);
    // Stored on a miss too: the old root may now lie deeper, and starting from it would lose
    // nodes.
    rowRoot[at(row)] = root;
    return nzCol[at(root)] == col ? root : -1;
}

// Expects that findNonzero found nothing at this position, as link does not merge duplicates.
void HgGFkSolve::addNonzero(int row, int col, unsigned value) {
    int slot;
    if (freeSlots.empty()) {
        slot = static_cast<int>(nzValue.size());
        nzRow.push_back(row);
        nzCol.push_back(col);
        nzValue.push_back(value);
        nzNextInCol.push_back(-1);
        nzPrevInCol.push_back(-1);
        nzLeft.push_back(-1);
        nzRight.push_back(-1);
    } else {
        slot = freeSlots.top();
        freeSlots.pop();
        nzPrevInCol[at(slot)] = -1;
        nzRow[at(slot)] = row;
        nzCol[at(slot)] = col;
        nzValue[at(slot)] = value;
    }
    link(slot);
}

void HgGFkSolve::storeRowPositions(int root) {
    if (root == -1) return;
    traversalStack.push_back(root);
    while (!traversalStack.empty()) {
        const int slot = traversalStack.back();
        traversalStack.pop_back();
        pivotRowSlots.push_back(slot);
        // Counts taken before elimination; solve compares them with the later ones to decide which
        // columns to queue again.
        pivotRowColSizes.push_back(colSize[at(nzCol[at(slot)])]);
        if (nzLeft[at(slot)] != -1) traversalStack.push_back(nzLeft[at(slot)]);
        if (nzRight[at(slot)] != -1) traversalStack.push_back(nzRight[at(slot)]);
    }
}

}  // namespace linh
