// The presolve store: loading, the linked storage, rows and columns.
#include "solvers/linh/presolve/HgPresolve.h"

#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

void HgPresolve::logAllocationFailure(const char* operation, const char* what) {
    inner_log_e(zb::ssb("HgMemoryAllocation::%s fails with %s", operation, what).c_str());
}

bool HgPresolve::okSetInput(HgLp& lp, const HgOptions& lpOptions, int presolveReductionLimit, HgTimer* runTimer) {
    return okSetInput(lp, lp.a_matrix_, lpOptions, presolveReductionLimit, runTimer);
}

// Sizes the arrays, loads the matrix and collects the first substitution candidates. False means
// that an allocation failed or, with inputRefused set, that the matrix repeats an entry. The
// addresses of lp and lpOptions are kept, so both must outlive the use of this store.
bool HgPresolve::okSetInput(HgLp& lp, const HgSparseMatrix& matrix, const HgOptions& lpOptions,
                            int presolveReductionLimit, HgTimer* runTimer) {
    model = &lp;
    options = &lpOptions;
    timer = runTimer;
    inputRefused = false;
    const auto numCol = static_cast<std::size_t>(lp.num_col_);
    const auto numRow = static_cast<std::size_t>(lp.num_row_);
    const double inf = kHgInf;

    // No bound is implied yet, so the sources are -1 and the implied bounds infinite. These arrays
    // need their size before the matrix is loaded, because attachSums hands out their data
    // pointers.
    if (!okResize(implColLowerRow, numCol, -1) || !okResize(implColUpperRow, numCol, -1) ||
        !okResize(implColLower, numCol, -inf) || !okResize(implColUpper, numCol, inf) ||
        !okResize(colBoundsDerivedFromRow, numRow) || !okResize(rowDualBoundsDerivedFromCol, numCol) ||
        !okResize(rowDualLower, numRow, -inf) || !okResize(rowDualUpper, numRow, inf) ||
        !okResize(implRowDualLower, numRow, -inf) || !okResize(implRowDualUpper, numRow, inf) ||
        !okResize(implRowDualUpperCol, numRow, -1) || !okResize(implRowDualLowerCol, numRow, -1))
        return false;

    // A row without a lower side can only have a dual of at most 0, and one without an upper side
    // a dual of at least 0. A free row gets both limits, which fixes its dual at 0.
    for (int row = 0; row != lp.num_row_; ++row) {
        if (rowLower(row) == -inf) rowDualUpper[row] = 0.0;
        if (rowUpper(row) == inf) rowDualLower[row] = 0.0;
    }

    if (mipsolver != nullptr) {
        // Without a MIP solver every column of the caller's LP is made continuous, which
        // overwrites its integrality.
        primalFeasTol = options->mip_feasibility_tolerance;
    } else {
        primalFeasTol = options->primal_feasibility_tolerance;
        if (!okAssign(lp.integrality_, numCol, HgVarType::kContinuous)) return false;
    }

    const bool loaded = matrix.isRowwise() ? okFromCSR(matrix.value_, matrix.index_, matrix.start_)
                                           : okFromCSC(matrix.value_, matrix.index_, matrix.start_);
    if (!loaded) return false;

    // The change flags start set, so markChangedRow and markChangedCol list nothing until a flag
    // has been cleared.
    const uint8_t set = 1;
    const uint8_t clear = 0;
    if (!okResize(changedRowFlag, numRow, set) || !okResize(rowDeleted, numRow, clear) ||
        !okReserve(changedRows, numRow) || !okReserve(changedRowsWalk, numRow) ||
        !okResize(changedColFlag, numCol, set) || !okResize(colDeleted, numCol, clear) ||
        !okReserve(changedCols, numCol) || !okReserve(changedColsWalk, numCol) ||
        !okResize(rowDualFixingChecked, numRow, clear))
        return false;

    deletedRowCount = 0;
    deletedColCount = 0;

    for (int row = 0; row != lp.num_row_; ++row) {
        if (!isDualImpliedFree(row)) continue;
        for (const HgSliceEntry e : getRowVector(row))
            if (isImpliedFree(e.index())) substitutionCandidates.emplace_back(row, e.index());
    }

    // A negative limit means no limit, expressed as the largest size_t. A limit of 0 stays 0.
    if (presolveReductionLimit < 0) {
        reductionLimit = std::numeric_limits<std::size_t>::max();
    } else {
        reductionLimit = static_cast<std::size_t>(presolveReductionLimit);
        if (options->presolve != "false")
            hgLogDev(options->log_options, HgLogType::kInfo, "HgPresolve::okSetInput reductionLimit = %d",
                     presolveReductionLimit);
    }
    return true;
}

// Has to come before any entry is linked, since linking adds each entry to both sums. The calls
// pass bare data pointers, so the bound arrays must already have their final size.
void HgPresolve::attachSums() {
    rowActivityBounds.setNumSums(0);
    colDualActivityBounds.setNumSums(0);
    rowActivityBounds.setBoundArrays(model->col_lower_.data(), model->col_upper_.data(), implColLower.data(),
                                     implColUpper.data(), implColLowerRow.data(), implColUpperRow.data());
    // These sums treat the matrix as transposed: row duals take the place of the variables and
    // columns that of the constraints. Hence add and remove are called with (col, row) here and
    // (row, col) for the row activities.
    colDualActivityBounds.setBoundArrays(rowDualLower.data(), rowDualUpper.data(), implRowDualLower.data(),
                                         implRowDualUpper.data(), implRowDualLowerCol.data(),
                                         implRowDualUpperCol.data());
    rowActivityBounds.setNumSums(model->num_row_);
    colDualActivityBounds.setNumSums(model->num_col_);
}

bool HgPresolve::okFromCSR(const std::vector<double>& values, const std::vector<int>& indices,
                           const std::vector<int>& starts) {
    return okFromCompressed(values, indices, starts, true);
}

bool HgPresolve::okFromCSC(const std::vector<double>& values, const std::vector<int>& indices,
                           const std::vector<int>& starts) {
    return okFromCompressed(values, indices, starts, false);
}

// Gives each nonzero one slot, whose number indexes the value, row, column and link arrays alike.
// A slot hangs in its column's doubly linked list and in its row's splay tree, which is keyed by
// column.
template <typename Values>
bool HgPresolve::okFromCompressed(const Values& values, const std::vector<int>& indices, const std::vector<int>& starts,
                                  bool rowwise) {
    const int numCol = model->num_col_;
    const int numRow = model->num_row_;
    const int numMajor = rowwise ? numRow : numCol;
    // The entries are those up to the last start; the index and value
    // arrays may be longer.
    const std::size_t numEntries =
        starts.empty() ? 0 : static_cast<std::size_t>(starts[static_cast<std::size_t>(numMajor)]);

    nzValue.clear();
    nzRow.clear();
    nzCol.clear();
    freeSlots.clear();
    if (!okAssign(colHead, static_cast<std::size_t>(numCol), -1) ||
        !okAssign(rowRoot, static_cast<std::size_t>(numRow), -1) ||
        !okAssign(colSize, static_cast<std::size_t>(numCol), 0) ||
        !okAssign(rowSize, static_cast<std::size_t>(numRow), 0) ||
        !okAssign(rowSizeInteger, static_cast<std::size_t>(numRow), 0) ||
        !okAssign(rowSizeImplInt, static_cast<std::size_t>(numRow), 0))
        return false;
    attachSums();

    if (!okReserve(nzValue, numEntries) || !okReserve(nzCol, numEntries) || !okReserve(nzRow, numEntries)) return false;
    // Explicit zeros are skipped: a zero value marks a free slot.
    for (int major = 0; major != numMajor; ++major) {
        // Slots follow the input order: with starts 0, 2, 5, major index 1 covers entries 2 to 4.
        // For a column-wise matrix, linkColumnwise depends on this order.
        const auto end = static_cast<std::size_t>(starts[static_cast<std::size_t>(major) + 1]);
        for (auto k = static_cast<std::size_t>(starts[static_cast<std::size_t>(major)]); k != end; ++k) {
            if (values[k] == 0.0) continue;
            nzValue.push_back(values[k]);
            nzRow.push_back(rowwise ? major : indices[k]);
            nzCol.push_back(rowwise ? indices[k] : major);
        }
    }
    // Taken after the zeros were dropped, so it can be less than numEntries. The link arrays must
    // match the slots one to one.
    const std::size_t numSlots = nzValue.size();
    if (!okResize(colNext, numSlots) || !okResize(colPrev, numSlots) || !okResize(rowLeft, numSlots) ||
        !okResize(rowRight, numSlots))
        return false;
    // Each row tree holds one slot per column: a repeated entry is refused.
    const int repeated = rowwise ? linkAll() : linkColumnwise();
    // The slots before the repeated one are already linked, so the store is only partly built when
    // this returns.
    if (repeated != -1) {
        hgLogUser(options->log_options, HgLogType::kError,
                  "HgPresolve: the matrix holds more than one entry in row %d, column %d", nzRow[repeated],
                  nzCol[repeated]);
        inputRefused = true;
        return false;
    }

    // An end iterator marks a row outside the set, which markRowDeleted and reinsertEquation test
    // for. The set is keyed by row size, so it can be filled only after linking has counted the
    // entries.
    if (equationsBySize.empty()) {
        try {
            equationIter.assign(static_cast<std::size_t>(numRow), equationsBySize.end());
        } catch (const std::bad_alloc& e) {
            hgLogUser(options->log_options, HgLogType::kError, "HgPresolve %s: eqiters.assign fails with %s",
                      rowwise ? "okFromCSR" : "okFromCSC", e.what());
            return false;
        }
        for (int row = 0; row != numRow; ++row)
            if (isEquation(row)) equationIter[row] = equationsBySize.emplace(rowSize[row], row).first;
    }
    return true;
}

// The search comes before the link because link does not detect an equal column. Returns the first
// slot that repeats an entry, or -1 once all are linked.
int HgPresolve::linkAll() {
    const int numSlots = nzValue.ssize();
    for (int slot = 0; slot != numSlots; ++slot) {
        if (findNonzero(nzRow[slot], nzCol[slot]) != -1) return slot;
        link(slot);
    }
    return -1;
}

int HgPresolve::linkColumnwise() {
    // The slots come in ascending column order, so every row receives its
    // columns in ascending order: each new slot becomes the root of its row's
    // tree with the previous root as its left child and no right child, which
    // is the tree that linking through a splay builds from that order, and a
    // repeated entry can only meet the root. The column lists and the
    // activity sums take the slots in the same order as link does.
    const int numSlots = nzValue.ssize();
    for (int slot = 0; slot != numSlots; ++slot) {
        const int row = nzRow[slot];
        const int col = nzCol[slot];
        const double val = nzValue[slot];
        const int root = rowRoot[row];
        if (root != -1 && nzCol[root] == col) return slot;

        const int head = colHead[col];
        colNext[slot] = head;
        colPrev[slot] = -1;
        if (head != -1) colPrev[head] = slot;
        colHead[col] = slot;
        ++colSize[col];

        // Columns 0, 2 and 5 of a row end as root 5 with left child 2 and below it 0, a chain
        // without right children. Later splays reshape it.
        rowLeft[slot] = root;
        rowRight[slot] = -1;
        rowRoot[row] = slot;

        rowActivityBounds.add(row, col, val);
        colDualActivityBounds.add(col, row, val);
        ++rowSize[row];
        const HgVarType type = integrality(col);
        if (type == HgVarType::kInteger)
            ++rowSizeInteger[row];
        else if (type == HgVarType::kImplicitInteger)
            ++rowSizeImplInt[row];
    }
    return -1;
}

// Brings the slot with column key to the root and returns it. If the key is missing, the result is
// the last slot on the search path, with smaller columns than key on its left and larger ones on
// its right. The caller has to store the result as the new root.
int HgPresolve::splay(int key, int root) {
    if (root == -1) return -1;
    // Top-down splay: the left tree collects slots below the key, the right
    // tree slots above it; lTail and rTail are their attachment points.
    int lHead = -1, lTail = -1, rHead = -1, rTail = -1;
    int t = root;
    while (true) {
        if (key < nzCol[t]) {
            int l = rowLeft[t];
            if (l == -1) break;
            if (key < nzCol[l]) {
                // Two steps the same way: rotating first shortens long chains. With 3 at the root,
                // 2 to its left, 1 below that and key 1, slot 2 rises above 3 and joins the right
                // tree; the result is 1, with 2 on its right and 3 on the right of 2.
                rowLeft[t] = rowRight[l];
                rowRight[l] = t;
                t = l;
                if (rowLeft[t] == -1) break;
            }
            if (rTail == -1)
                rHead = t;
            else
                rowLeft[rTail] = t;
            rTail = t;
            t = rowLeft[t];
        } else if (key > nzCol[t]) {
            int r = rowRight[t];
            if (r == -1) break;
            if (key > nzCol[r]) {
                rowRight[t] = rowLeft[r];
                rowLeft[r] = t;
                t = r;
                if (rowRight[t] == -1) break;
            }
            if (lTail == -1)
                lHead = t;
            else
                rowRight[lTail] = t;
            lTail = t;
            t = rowRight[t];
        } else {
            break;
        }
    }
    // If nothing below the key was collected, the root's own left subtree is the whole left side;
    // otherwise it goes under the largest slot collected. The right side mirrors this.
    if (lTail == -1)
        lHead = rowLeft[t];
    else
        rowRight[lTail] = rowLeft[t];
    if (rTail == -1)
        rHead = rowRight[t];
    else
        rowLeft[rTail] = rowRight[t];
    rowLeft[t] = lHead;
    rowRight[t] = rHead;
    return t;
}

// Hangs a slot whose row, column and value are already set into both structures and counts it in
// the sizes and sums. The row must not hold this column yet: an equal key would be placed as if it
// were larger.
void HgPresolve::link(int pos) {
    const int row = nzRow[pos];
    const int col = nzCol[pos];
    const double val = nzValue[pos];

    colNext[pos] = colHead[col];
    colPrev[pos] = -1;
    if (colHead[col] != -1) colPrev[colHead[col]] = pos;
    colHead[col] = pos;
    ++colSize[col];

    rowLeft[pos] = -1;
    rowRight[pos] = -1;
    if (rowRoot[row] != -1) {
        const int t = splay(col, rowRoot[row]);
        // The splay leaves a neighbour of col at the root, and the new slot splits the tree there.
        // With columns 2, 5 and 9, new column 6 and 5 at the root, 9 goes to the right of 6, and 5
        // with 2 to its left.
        if (col < nzCol[t]) {
            rowLeft[pos] = rowLeft[t];
            rowRight[pos] = t;
            rowLeft[t] = -1;
        } else {
            rowRight[pos] = rowRight[t];
            rowLeft[pos] = t;
            rowRight[t] = -1;
        }
    }
    rowRoot[row] = pos;

    rowActivityBounds.add(row, col, val);
    colDualActivityBounds.add(col, row, val);
    ++rowSize[row];
    if (integrality(col) == HgVarType::kInteger)
        ++rowSizeInteger[row];
    else if (integrality(col) == HgVarType::kImplicitInteger)
        ++rowSizeImplInt[row];
}

// Reverses link and frees the slot. A row or column marked deleted beforehand is neither queued
// nor has its sum updated, which is why removeRow and removeFixedCol mark first.
void HgPresolve::unlink(int pos) {
    const int row = nzRow[pos];
    const int col = nzCol[pos];
    const double val = nzValue[pos];

    const int next = colNext[pos];
    const int prev = colPrev[pos];
    if (next != -1) colPrev[next] = prev;
    if (prev != -1)
        colNext[prev] = next;
    else
        colHead[col] = next;
    --colSize[col];
    if (!colDeleted[col]) {
        // Only a size of exactly 1 queues a singleton; any other size, 0 included, marks the
        // column as changed.
        if (colSize[col] == 1)
            singletonColumns.push_back(col);
        else
            markChangedCol(col);
        colDualActivityBounds.remove(col, row, val);
    }

    splay(col, rowRoot[row]);  // brings pos to the root
    // Joins the two subtrees. Every key on the left is below col, so splaying there for col brings
    // up the largest, which has no right child; the right subtree goes into that place.
    if (rowLeft[pos] == -1) {
        rowRoot[row] = rowRight[pos];
    } else {
        const int newRoot = splay(col, rowLeft[pos]);  // the largest column of the left subtree
        rowRight[newRoot] = rowRight[pos];
        rowRoot[row] = newRoot;
    }

    --rowSize[row];
    if (integrality(col) == HgVarType::kInteger)
        --rowSizeInteger[row];
    else if (integrality(col) == HgVarType::kImplicitInteger)
        --rowSizeImplInt[row];
    if (!rowDeleted[row]) {
        if (rowSize[row] == 1)
            singletonRows.push_back(row);
        else
            markChangedRow(row);
        rowActivityBounds.remove(row, col, val);
    }

    // Bounds derived from this column or row may rest on the entry just removed, so they are
    // dropped.
    resetRowDualImpliedBoundsDerivedFromCol(col);
    resetColImpliedBoundsDerivedFromRow(row);

    // Zero marks the slot as free, which makes exportCompressed pass over it; the free list lets
    // addToMatrix use it again.
    nzValue[pos] = 0.0;
    freeSlots.push_back(pos);
}

// The search reshapes the row's tree even when it finds nothing, so it must not run during a walk
// over the same tree. Walks over a column list or over stored positions are not disturbed.
int HgPresolve::findNonzero(int row, int col) {
    if (rowRoot[row] == -1) return -1;
    rowRoot[row] = splay(col, rowRoot[row]);
    return nzCol[rowRoot[row]] == col ? rowRoot[row] : -1;
}

// Adds val to an entry or creates it. A new entry needs a nonzero val, since zero marks a free
// slot. The row's key in equationsBySize is not renewed here; reinsertEquation does that.
void HgPresolve::addToMatrix(int row, int col, double val) {
    int pos = findNonzero(row, col);
    markChangedRow(row);
    markChangedCol(col);
    if (pos == -1) {
        if (freeSlots.empty()) {
            pos = nzValue.ssize();
            nzValue.push_back(val);
            nzRow.push_back(row);
            nzCol.push_back(col);
            colNext.push_back(-1);
            colPrev.push_back(-1);
            rowLeft.push_back(-1);
            rowRight.push_back(-1);
        } else {
            pos = freeSlots.back();
            freeSlots.pop_back();
            nzValue[pos] = val;
            nzRow[pos] = row;
            nzCol[pos] = col;
            colPrev[pos] = -1;
        }
        link(pos);
        resetRowDualImpliedBoundsDerivedFromCol(col);
        resetColImpliedBoundsDerivedFromRow(row);
        return;
    }
    const double sum = nzValue[pos] + val;
    // A sum this small counts as cancelled: with small_matrix_value 1e-9, 3 plus -3.0000000001
    // removes the entry.
    if (std::fabs(sum) <= options->small_matrix_value) {
        unlink(pos);
        return;
    }
    resetRowDualImpliedBoundsDerivedFromCol(col);
    resetColImpliedBoundsDerivedFromRow(row);
    // The old coefficient has to leave both sums before the slot's value is overwritten, because
    // remove needs the value that was added.
    rowActivityBounds.remove(row, col, nzValue[pos]);
    colDualActivityBounds.remove(col, row, nzValue[pos]);
    nzValue[pos] = sum;
    rowActivityBounds.add(row, col, sum);
    colDualActivityBounds.add(col, row, sum);
}

void HgPresolve::markChangedRow(int row) {
    if (!changedRowFlag[row]) {
        changedRows.push_back(row);
        changedRowFlag[row] = 1;
    }
    // Cleared even if the row is already listed, since an earlier check does not cover the new
    // change.
    rowDualFixingChecked[row] = 0;
}

void HgPresolve::markChangedCol(int col) {
    if (!changedColFlag[col]) {
        changedCols.push_back(col);
        changedColFlag[col] = 1;
    }
}

void HgPresolve::markRowDeleted(int row) {
    // Whatever its sides now are (a side written as NaN is equal to nothing),
    // a deleted row leaves the set of equations.
    if (equationIter[row] != equationsBySize.end()) {
        equationsBySize.erase(equationIter[row]);
        equationIter[row] = equationsBySize.end();
    }
    // The set flag keeps markChangedRow from listing a deleted row.
    changedRowFlag[row] = 1;
    rowDeleted[row] = 1;
    ++deletedRowCount;
}

// The positions are stored before unlinking because each unlink reshapes the row's tree. This
// overwrites rowPositions, so a row stored earlier is lost.
void HgPresolve::removeRow(int row) {
    markRowDeleted(row);
    storeRow(row);
    for (const int pos : rowPositions) unlink(pos);
}

void HgPresolve::markColDeleted(int col) {
    changedColFlag[col] = 1;
    colDeleted[col] = 1;
    ++deletedColCount;
}

// Moves the column's share into the row sides and the offset. With fixval 4, an entry 2 turns
// sides 3 and 10 into -5 and 2, and a cost of 1.5 adds 6 to the offset. Infinite sides stay as
// they are.
void HgPresolve::removeFixedCol(int col, double fixval) {
    markColDeleted(col);
    for (int pos = colHead[col]; pos != -1;) {
        // Successor, row and coefficient are read before unlink, which takes the slot out of the
        // list and zeroes its value.
        const int next = colNext[pos];
        const int row = nzRow[pos];
        const double a = nzValue[pos];
        if (std::isfinite(rowLower(row))) rowLower(row) -= a * fixval;
        if (std::isfinite(rowUpper(row))) rowUpper(row) -= a * fixval;
        unlink(pos);
        // unlink has shortened the row, so an equation's key in the set is out of date until this
        // call.
        reinsertEquation(row);
        pos = next;
    }
    model->offset_ += fixval * colCost(col);
    colCost(col) = 0.0;
}

void HgPresolve::removeFixedCol(int col) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleFixedCol);
    // Fixes at the lower bound, so the bounds should already be equal or close enough, as
    // checkColBounds reports through fixable.
    removeFixedCol(col, colLower(col));
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleFixedCol);
}

HgPresolve::Result HgPresolve::changeColLower(int col, double newLower) {
    if (integrality(col) != HgVarType::kContinuous) {
        // With tolerance 1e-6, 2.3 becomes 3 but 2.0000001 becomes 2. If rounding gives the bound
        // already in place, no row is marked.
        newLower = std::ceil(newLower - primalFeasTol);
        if (newLower == colLower(col)) return Result::kOk;
    }
    const double oldLower = colLower(col);
    colLower(col) = newLower;
    // On an infeasible result the bound is stored but the row sums still count the old one, so
    // callers have to pass the result up.
    const Result result = checkColBounds(col);
    if (result != Result::kOk) return result;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        rowActivityBounds.updatedVarLower(nzRow[pos], col, nzValue[pos], oldLower);
        markChangedRow(nzRow[pos]);
    }
    return Result::kOk;
}

HgPresolve::Result HgPresolve::changeColUpper(int col, double newUpper) {
    if (integrality(col) != HgVarType::kContinuous) {
        // Mirrors the lower bound: with tolerance 1e-6, 2.7 becomes 2 but 2.9999999 becomes 3.
        newUpper = std::floor(newUpper + primalFeasTol);
        if (newUpper == colUpper(col)) return Result::kOk;
    }
    const double oldUpper = colUpper(col);
    colUpper(col) = newUpper;
    const Result result = checkColBounds(col);
    if (result != Result::kOk) return result;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        rowActivityBounds.updatedVarUpper(nzRow[pos], col, nzValue[pos], oldUpper);
        markChangedRow(nzRow[pos]);
    }
    return Result::kOk;
}

HgPresolve::Result HgPresolve::changeColBounds(int col, double newLower, double newUpper) {
    Result result;
    // The order keeps the bounds from crossing on the way. Going from [0, 3] to [5, 8], the lower
    // bound first would give [5, 3] and a false infeasible result. Going from [5, 8] to [0, 3],
    // the lower bound goes first.
    if (newLower > colUpper(col)) {
        result = changeColUpper(col, newUpper);
        if (result != Result::kOk) return result;
        return changeColLower(col, newLower);
    }
    result = changeColLower(col, newLower);
    if (result != Result::kOk) return result;
    return changeColUpper(col, newUpper);
}

HgPresolve::Result HgPresolve::checkColBounds(int col, bool* fixable) {
    if (fixable != nullptr) *fixable = false;
    const double gap = colUpper(col) - colLower(col);
    if (gap > primalFeasTol) return Result::kOk;
    // A small gap still counts if a large coefficient magnifies it: with gap 1e-7, coefficient 100
    // and tolerance 1e-6, the effect of 1e-5 keeps the column from being fixable.
    if (gap > options->small_matrix_value && getMaxAbsColVal(col) * gap > primalFeasTol) return Result::kOk;
    // Bounds crossed by no more than the tolerance count as equal, so such a column is fixable,
    // not infeasible.
    if (gap < -primalFeasTol) return Result::kPrimalInfeasible;
    if (fixable != nullptr) *fixable = true;
    return Result::kOk;
}

void HgPresolve::reinsertEquation(int row) {
    if (!isEquation(row)) return;
    const auto it = equationIter[row];
    // The set still holds the old size, so the entry is erased through its iterator; a lookup by
    // the current size would miss it. A row outside the set is not added.
    if (it == equationsBySize.end() || it->first == rowSize[row]) return;
    equationsBySize.erase(it);
    equationIter[row] = equationsBySize.emplace(rowSize[row], row).first;
}

void HgPresolve::getRowPositions(int row, std::vector<int>& out) const {
    out.clear();
    const auto slice = getSortedRowVector(row);
    for (auto it = slice.begin(); it != slice.end(); ++it) out.push_back(it.position());
}

// The stored row is shared state that countFillin reads, and it lasts until the next storeRow.
void HgPresolve::storeRow(int row) { getRowPositions(row, rowPositions); }

void HgPresolve::scaleRow(int row, double scale, bool integral) {
    storeRow(row);
    scaleStoredRow(row, scale, integral);
}

double HgPresolve::getMaxAbsColVal(int col) const {
    // An empty column gives 0, so in checkColBounds its coefficients cannot keep a gap within the
    // tolerance from being fixable.
    double maxVal = 0.0;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) maxVal = std::max(maxVal, std::fabs(nzValue[pos]));
    return maxVal;
}

double HgPresolve::getMaxAbsRowVal(int row) const {
    double maxVal = 0.0;
    for (const HgSliceEntry e : getRowVector(row)) maxVal = std::max(maxVal, std::fabs(e.value()));
    return maxVal;
}

// Counts the stored row's columns that this row lacks, the entries it would gain if a multiple of
// the stored row were added. With columns 1, 4, 7 stored and 1, 7 present, the result is 1.
int HgPresolve::countFillin(int row) {
    int fillin = 0;
    for (const int pos : rowPositions)
        if (findNonzero(row, nzCol[pos]) == -1) ++fillin;
    return fillin;
}

// Tells whether substituting col out through row keeps the growth in entries within the limit. The
// row must be the one last stored, and the cache is valid for that stored row alone.
bool HgPresolve::checkFillin(HgHashTable<int, int>& fillinCache, int row, int col) {
    if (colHead[col] == -1) return true;
    const int maxFillin = options->presolve_substitution_maxfillin;
    // Starts with what disappears, the row and the column with their shared entry counted once.
    // Sizes 3 and 4 give -6; if the other rows gain 2, 0 and 5 entries, the total is 1.
    int fillin = 1 - rowSize[row] - colSize[col];
    // Rows counted before first, so that a cached excess stops early.
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const int other = nzRow[pos];
        if (other == row) continue;
        const int* cached = fillinCache.find(other);
        if (cached == nullptr || *cached == 0) continue;
        fillin += *cached - 1;
        if (fillin > maxFillin) return false;
    }
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const int other = nzRow[pos];
        if (other == row) continue;
        int& cached = fillinCache[other];
        if (cached != 0) continue;
        const int n = countFillin(other);
        // Stored plus one, so that 0 can mean not counted yet; a row without fill-in is kept as 1.
        // Rows added up by the first loop are skipped here for the same reason.
        cached = n + 1;
        fillin += n;
        if (fillin > maxFillin) return false;
    }
    return true;
}

// The major sizes serve as counters and are zero at the end, so a direction can be exported once
// per load.
void HgPresolve::exportCompressed(std::vector<double>& values, std::vector<int>& indices, std::vector<int>& starts,
                                  HgIntVector<int>& majorSize, const HgIntVector<int>& major,
                                  const HgIntVector<int>& minor) {
    const std::size_t numMajor = majorSize.size();
    starts.resize(numMajor + 1);
    starts[0] = 0;
    for (std::size_t k = 0; k != numMajor; ++k) starts[k + 1] = starts[k] + majorSize[k];
    const auto nnz = static_cast<std::size_t>(starts[numMajor]);
    values.resize(nnz);
    indices.resize(nnz);
    // Slot order within each major index.
    for (int slot = 0; slot != nzValue.ssize(); ++slot) {
        if (nzValue[slot] == 0.0) continue;
        const int k = major[slot];
        // majorSize[k] is the number of entries still to place. With starts 0, 2, 5, major index 1
        // fills positions 5 - 3 = 2, then 3, then 4.
        const auto at = static_cast<std::size_t>(starts[static_cast<std::size_t>(k) + 1] - majorSize[k]);
        --majorSize[k];
        values[at] = nzValue[slot];
        indices[at] = minor[slot];
    }
}

// Uses up colSize but leaves rowSize, so toCSR can still follow, in either order.
void HgPresolve::toCSC(std::vector<double>& values, std::vector<int>& indices, std::vector<int>& starts) {
    exportCompressed(values, indices, starts, colSize, nzCol, nzRow);
}

void HgPresolve::toCSR(std::vector<double>& values, std::vector<int>& indices, std::vector<int>& starts) {
    exportCompressed(values, indices, starts, rowSize, nzRow, nzCol);
}

}  // namespace linh::presolve
