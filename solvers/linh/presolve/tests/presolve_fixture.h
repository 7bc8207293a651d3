/*
 * Gives tests a loaded presolve store and direct access to its inner state. load() moves an LP
 * into the fixture, builds a fresh store on it and prepares the postsolve stack for the LP's size;
 * a test then calls rules on the store and reads the outcome through inspect(), the stack or lp.
 * The store changes lp in place, so after a rule lp shows the reduced bounds and costs, not the
 * input. An inspector refers to the store that was current when it was made and must not be used
 * after the next load().
 */
#pragma once
// Access to the presolve store's internals for the presolve tests, and a
// store loaded from a small LP with the log captured.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh::presolve {

// Friend of the store: exposes its fields by reference.
struct HgPresolveInspect {
    explicit HgPresolveInspect(HgPresolve& store) : p(store) {}
    HgPresolve& p;

    HgLp& model() { return *p.model; }
    double& primalFeasTol() { return p.primalFeasTol; }
    HgIntVector<double>& nzValue() { return p.nzValue; }
    HgIntVector<int>& nzRow() { return p.nzRow; }
    HgIntVector<int>& nzCol() { return p.nzCol; }
    HgIntVector<int>& colHead() { return p.colHead; }
    HgIntVector<int>& colNext() { return p.colNext; }
    HgIntVector<int>& rowSize() { return p.rowSize; }
    HgIntVector<int>& colSize() { return p.colSize; }
    HgIntVector<int>& freeSlots() { return p.freeSlots; }
    HgIntVector<int>& changedRows() { return p.changedRows; }
    HgIntVector<int>& changedCols() { return p.changedCols; }
    HgIntVector<uint8_t>& changedRowFlag() { return p.changedRowFlag; }
    HgIntVector<uint8_t>& changedColFlag() { return p.changedColFlag; }
    HgIntVector<int>& singletonRows() { return p.singletonRows; }
    HgIntVector<int>& singletonColumns() { return p.singletonColumns; }
    HgIntVector<uint8_t>& rowDeleted() { return p.rowDeleted; }
    HgIntVector<uint8_t>& colDeleted() { return p.colDeleted; }
    HgIntVector<double>& implColLower() { return p.implColLower; }
    HgIntVector<double>& implColUpper() { return p.implColUpper; }
    HgIntVector<int>& implColLowerRow() { return p.implColLowerRow; }
    HgIntVector<int>& implColUpperRow() { return p.implColUpperRow; }
    HgIntVector<double>& rowDualLower() { return p.rowDualLower; }
    HgIntVector<double>& rowDualUpper() { return p.rowDualUpper; }
    HgIntVector<double>& implRowDualLower() { return p.implRowDualLower; }
    HgIntVector<double>& implRowDualUpper() { return p.implRowDualUpper; }
    HgIntVector<HgIndexSet>& colBoundsDerivedFromRow() { return p.colBoundsDerivedFromRow; }
    HgLinearSumBounds& rowActivityBounds() { return p.rowActivityBounds; }
    HgLinearSumBounds& colDualActivityBounds() { return p.colDualActivityBounds; }
    std::vector<std::pair<int, int>>& substitutionCandidates() { return p.substitutionCandidates; }
    std::set<std::pair<int, int>>& equationsBySize() { return p.equationsBySize; }
    // By value, unlike the accessors around it: tests can read the limit here but set it through
    // load().
    std::size_t reductionLimit() const { return p.reductionLimit; }
    int& deletedRowCount() { return p.deletedRowCount; }
    int& deletedColCount() { return p.deletedColCount; }
    int& prevNumCol() { return p.prevNumCol; }
    int& prevNumRow() { return p.prevNumRow; }
};

// A store loaded from an LP that the fixture owns, with LINH's log captured.
class presolve_store : public ::testing::Test {
protected:
    // Development logging starts off; a test that expects such lines raises the level before it
    // calls load().
    presolve_store() { options.log_dev_level = 0; }

    // Loads the LP; the stack gets identity maps for it.
    void load(HgLp model, int reductionLimit = -1) {
        // A second load() in one test replaces the LP and the store but leaves options and the
        // captured log as they are. Tests that go on to read the records assign an empty stack
        // first.
        lp = std::move(model);
        store = std::make_unique<HgPresolve>();
        ASSERT_TRUE(store->okSetInput(lp, options, reductionLimit, &timer));
        stack.initializeIndexMaps(lp.num_row_, lp.num_col_);
    }
    HgPresolveInspect inspect() { return HgPresolveInspect(*store); }

    testing::linh_log_root root;
    HgOptions options;
    HgTimer timer;
    HgLp lp;
    HgPostsolveStack stack;
    // Declared after options, timer and lp, which okSetInput receives by reference or pointer, so
    // the store is destroyed before them.
    std::unique_ptr<HgPresolve> store;
};

}  // namespace linh::presolve
