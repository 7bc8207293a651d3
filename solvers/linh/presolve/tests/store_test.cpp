/*
 * Checks the presolve store below the level of whole reduction rules: loading a matrix, linking
 * and unlinking entries, changing bounds, removing rows and columns, exporting, and limiting
 * fill-in. The tests load a small LP, change it by a few direct calls and compare the store's
 * lists and counters and the LP with values worked out by hand; one runs thousands of random
 * changes against a plain map. An entry shows up in the slot arrays, a row tree, a column list and
 * two length counters, and much of the checking is that these agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <random>

#include "solvers/linh/presolve/tests/presolve_fixture.h"

namespace linh::presolve {
namespace {

using testing::denseLp;
using testing::kInf;
using Result = HgPresolve::Result;

// Two rows, three columns: row 0 = x0 + 2 x2 = 4 (an equation),
// row 1 = 3 x0 + x1 + x2 <= 6.
HgLp smallLp() { return denseLp({1, 1, 1}, {0, 0, 0}, {10, 10, 10}, {4, -kInf}, {4, 6}, {{1, 0, 2}, {3, 1, 1}}); }

// The live entries of the store as a (row, col) -> value map.
std::map<std::pair<int, int>, double> liveEntries(HgPresolveInspect s) {
    // Scans the slot arrays and follows no links, so the result is independent of the row trees
    // and column lists. A value of 0 marks a slot that holds no entry.
    std::map<std::pair<int, int>, double> entries;
    for (int slot = 0; slot < s.nzValue().ssize(); ++slot)
        if (s.nzValue()[slot] != 0.0) entries[{s.nzRow()[slot], s.nzCol()[slot]}] = s.nzValue()[slot];
    return entries;
}

// ---- loading ----

struct LoadCase {
    // The name becomes part of the test's name, so it may hold only letters, digits and
    // underscores. start, index and value replace the arrays of a 2 by 2 matrix; entries is what
    // must be stored if the load succeeds.
    const char* name;
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
    bool rowwise;
    bool loads;
    std::map<std::pair<int, int>, double> entries;
};

class presolve_load : public presolve_store, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(presolve_load, stores_the_entries_up_to_the_last_start_without_zeros_or_repeats) {
    const LoadCase& c = GetParam();
    // An all-zero LP supplies the dimensions and bounds; the raw arrays are then put in by hand,
    // so that they can hold surplus, zero and repeated entries.
    lp = denseLp({1, 1}, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {{0, 0}, {0, 0}});
    lp.a_matrix_.start_ = c.start;
    lp.a_matrix_.index_ = c.index;
    lp.a_matrix_.value_ = c.value;
    if (c.rowwise) lp.a_matrix_.format_ = MatrixFormat::kRowwise;
    // Built by hand instead of through load(), which asserts success and so cannot serve the
    // refused case.
    store = std::make_unique<HgPresolve>();
    const bool loaded = store->okSetInput(lp, options, -1, &timer);
    ASSERT_EQ(loaded, c.loads);
    if (!c.loads) {
        EXPECT_TRUE(store->inputWasRefused());
        EXPECT_TRUE(root.log().contains_part("more than one entry in row 1, column 0"));
        return;
    }
    EXPECT_EQ(liveEntries(inspect()), c.entries);
    // liveEntries() skips zeros, so a zero that was linked by mistake would go unseen there; it
    // would still raise a row length and show in this sum.
    const int stored = std::accumulate(inspect().rowSize().begin(), inspect().rowSize().end(), 0);
    EXPECT_EQ(stored, static_cast<int>(c.entries.size()));
    EXPECT_EQ(store->liveNonzeros(), static_cast<int>(c.entries.size()));
}

// In the zeros case, column 0 owns positions 0 to 2 and column 1 position 2 alone, so the 2 in row
// 1, column 0 is all that remains. In the rowwise case the starts delimit rows: row 0 holds 4 in
// column 1, and row 1 holds 5 and 6. The refused case lists row 1 twice within column 0.
INSTANTIATE_TEST_SUITE_P(
    cases, presolve_load,
    ::testing::Values(
        // Entries behind the last start (here with an index out of range)
        // are not part of the matrix.
        LoadCase{"arrays_longer_than_the_last_start",
                 {0, 1, 2},
                 {0, 1, 99, 7},
                 {5, 6, 1e30, 2},
                 false,
                 true,
                 {{{0, 0}, 5}, {{1, 1}, 6}}},
        LoadCase{"explicit_zeros_are_skipped", {0, 2, 3}, {0, 1, 1}, {0.0, 2, 0.0}, false, true, {{{1, 0}, 2}}},
        LoadCase{"rowwise_input", {0, 1, 3}, {1, 0, 1}, {4, 5, 6}, true, true, {{{0, 1}, 4}, {{1, 0}, 5}, {{1, 1}, 6}}},
        LoadCase{"a_repeated_entry_is_refused", {0, 3, 3}, {0, 1, 1}, {1, 2, 3}, false, false, {}}),
    [](const ::testing::TestParamInfo<LoadCase>& caseInfo) { return std::string(caseInfo.param.name); });

// With no rows the export must still write one start per column plus the closing one, three zeros
// for two columns.
TEST_F(presolve_store, a_model_without_rows_loads_and_exports_empty_columns) {
    load(denseLp({1, 2}, {0, 0}, {1, 1}, {}, {}, {}));
    EXPECT_EQ(store->liveNonzeros(), 0);
    EXPECT_EQ(store->getColumnVector(1).begin(), store->getColumnVector(1).end());
    std::vector<double> values;
    std::vector<int> indices, starts;
    store->toCSC(values, indices, starts);
    EXPECT_EQ(starts, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(values.empty());
}

// The types are reset in the fixture's own lp, so a test that needs an integer column must set it
// after load().
TEST_F(presolve_store, loading_an_lp_makes_every_column_continuous) {
    HgLp model = smallLp();
    model.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous, HgVarType::kImplicitInteger};
    load(std::move(model));
    EXPECT_EQ(lp.integrality_, std::vector<HgVarType>(3, HgVarType::kContinuous));
}

TEST_F(presolve_store, a_negative_limit_is_unlimited_and_silent_and_zero_stops_at_once) {
    options.log_dev_level = 1;
    load(smallLp(), -1);
    // A limit of -1 turns into the largest size_t. The silence is checked before the second load,
    // because the captured log spans both.
    EXPECT_EQ(inspect().reductionLimit(), std::numeric_limits<std::size_t>::max());
    EXPECT_FALSE(root.log().contains_part("reductionLimit"));
    load(smallLp(), 0);
    EXPECT_EQ(inspect().reductionLimit(), 0u);
    EXPECT_TRUE(root.log().contains_part("HgPresolve::okSetInput reductionLimit = 0"));
    // No reduction has been recorded yet, but a limit of 0 already counts as reached.
    EXPECT_EQ(store->checkLimits(stack), Result::kStopped);
}

// A container whose every allocation fails.
template <typename T>
struct FailingAllocator {
    using value_type = T;
    // Has to be spelled out: the converting constructor below suppresses the implicit one, and a
    // default-constructed vector needs it.
    FailingAllocator() = default;
    template <typename U>
    FailingAllocator(const FailingAllocator<U>&) {}  // NOLINT
    T* allocate(std::size_t) { throw std::bad_alloc(); }
    void deallocate(T*, std::size_t) {}
    bool operator==(const FailingAllocator&) const { return true; }
};

TEST_F(presolve_store, a_failed_allocation_returns_false_with_an_error_line) {
    std::vector<int, FailingAllocator<int>> v;
    // The vector starts empty, so each call has to allocate, and the bad_alloc must come back as
    // false instead of leaving the helper.
    EXPECT_FALSE(HgPresolve::okResize(v, 10u, 0));
    EXPECT_FALSE(HgPresolve::okReserve(v, 10u));
    EXPECT_FALSE(HgPresolve::okAssign(v, 10u, 0));
    for (const char* op : {"okResize", "okReserve", "okAssign"}) {
        const std::string line = std::string("HgMemoryAllocation::") + op + " fails with";
        const auto entries = root.log().entries();
        // Text and level must match in the same entry, so the message at a lower level does not
        // pass.
        const bool atError = std::any_of(entries.begin(), entries.end(), [&](const zb::testing::log_entry& e) {
            return e.text.find(line) != std::string::npos && e.level == zb::logs::level_type::error;
        });
        EXPECT_TRUE(atError) << op;
    }
}

// ---- the linked storage ----

TEST_F(presolve_store, a_cancelled_coefficient_frees_its_slot_and_queues_its_row_and_column) {
    load(smallLp());
    auto s = inspect();
    // Queues and flags are emptied together, so that whatever is queued below comes from this one
    // change.
    s.changedRows().clear();
    s.changedCols().clear();
    std::fill(s.changedRowFlag().begin(), s.changedRowFlag().end(), 0);
    std::fill(s.changedColFlag().begin(), s.changedColFlag().end(), 0);
    // Entry (0, 2) holds 2, so adding -2 gives exactly 0, and the entry is removed instead of
    // being kept as a zero.
    store->addToMatrix(0, 2, -2.0);
    EXPECT_EQ(store->findNonzero(0, 2), -1);
    EXPECT_EQ(s.freeSlots().size(), 1u);
    EXPECT_EQ(s.rowSize()[0], 1);
    EXPECT_EQ(s.changedRows(), (HgIntVector<int>{0}));
    EXPECT_EQ(s.changedCols(), (HgIntVector<int>{2}));
    // A tiny value at a new position is stored as given, in the freed slot.
    store->addToMatrix(1, 2, 0.0);
    store->addToMatrix(0, 1, 1e-12);
    const int pos = store->findNonzero(0, 1);
    ASSERT_NE(pos, -1);
    EXPECT_EQ(s.nzValue()[pos], 1e-12);
    // An empty free list shows that the new entry took the freed slot and was not appended.
    EXPECT_TRUE(s.freeSlots().empty());
}

TEST_F(presolve_store, unlinking_down_to_one_entry_lists_a_singleton_and_to_none_a_changed_column) {
    load(denseLp({1, 1}, {0, 0}, {1, 1}, {0, 0, 0}, {1, 1, 1}, {{1, 0}, {1, 1}, {1, 0}}));
    auto s = inspect();
    s.changedCols().clear();
    s.changedColFlag()[0] = 0;
    store->unlink(store->findNonzero(0, 0));
    // Column 0 still has two entries. Column 1 has had a single entry since loading and must not
    // appear either: the list is filled by unlinking down to one, not by loading.
    EXPECT_TRUE(s.singletonColumns().empty());
    store->unlink(store->findNonzero(1, 0));
    EXPECT_EQ(s.singletonColumns(), (HgIntVector<int>{0}));
    // Cleared again because the earlier unlinks may have queued column 0 already, which would hide
    // whether the last one does.
    s.changedCols().clear();
    s.changedColFlag()[0] = 0;
    store->unlink(store->findNonzero(2, 0));
    EXPECT_EQ(s.changedCols(), (HgIntVector<int>{0}));
    EXPECT_EQ(s.colSize()[0], 0);
}

// Random links, lookups and unlinks against a reference map: every row tree
// stays a search tree holding exactly the row's entries, the column lists
// hold exactly the column's entries, and lengths agree.
TEST_F(presolve_store, row_trees_and_column_lists_follow_random_changes) {
    const int n = 12;
    // The store starts without entries; every nonzero comes from the random steps.
    std::vector<std::vector<double>> dense(n, std::vector<double>(n, 0.0));
    load(denseLp(std::vector<double>(n, 1), std::vector<double>(n, 0), std::vector<double>(n, 1),
                 std::vector<double>(n, -kInf), std::vector<double>(n, kInf), dense));
    std::map<std::pair<int, int>, double> reference;
    // The fixed seed repeats the same sequence in each run, so a failing step can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (int step = 0; step < 3000; ++step) {
        const int row = pick(rng), col = pick(rng);
        // Values are whole numbers from 1 to 12, so sums are exact and cannot cancel. A cancelled
        // sum would leave the store while the reference kept it.
        const double value = 1.0 + pick(rng);
        if (reference.count({row, col}) != 0 && step % 3 == 0) {
            store->unlink(store->findNonzero(row, col));
            reference.erase({row, col});
        } else {
            store->addToMatrix(row, col, value);
            reference[{row, col}] += value;
        }
        // Checked after each step, so a broken link is reported near the change that caused it.
        ASSERT_EQ(store->findNonzero(row, col) != -1, reference.count({row, col}) != 0);
    }
    auto s = inspect();
    EXPECT_EQ(liveEntries(s), reference);
    for (int row = 0; row < n; ++row) {
        std::vector<int> sorted, preorder;
        for (const HgSliceEntry e : store->getSortedRowVector(row)) sorted.push_back(e.index());
        for (const HgSliceEntry e : store->getRowVector(row)) preorder.push_back(e.index());
        // The reference is ordered by row and then column, so the expected columns come out
        // ascending. The plain row walk follows the tree's own order and is sorted before it is
        // compared.
        std::vector<int> expected;
        for (const auto& [key, value] : reference)
            if (key.first == row) expected.push_back(key.second);
        EXPECT_EQ(sorted, expected) << "row " << row;
        std::sort(preorder.begin(), preorder.end());
        EXPECT_EQ(preorder, expected) << "row " << row;
        EXPECT_EQ(s.rowSize()[row], static_cast<int>(expected.size()));
    }
    for (int col = 0; col < n; ++col) {
        // Gathered in a map because the order within a column list is not part of the check.
        std::map<int, double> listed;
        for (const HgSliceEntry e : store->getColumnVector(col)) listed[e.index()] = e.value();
        std::map<int, double> expected;
        for (const auto& [key, value] : reference)
            if (key.second == col) expected[key.first] = value;
        EXPECT_EQ(listed, expected) << "col " << col;
        EXPECT_EQ(s.colSize()[col], static_cast<int>(expected.size()));
    }
}

// ---- bounds ----

TEST_F(presolve_store, integer_bounds_are_rounded_once_and_crossing_bounds_are_infeasible) {
    load(smallLp());
    lp.integrality_[0] = HgVarType::kInteger;
    inspect().primalFeasTol() = 1e-6;
    // The value lies 1e-7 above 2, within the tolerance of 1e-6, so it rounds to 2 and not up to
    // 3.
    EXPECT_EQ(store->changeColLower(0, 2.0000001), Result::kOk);
    EXPECT_EQ(lp.col_lower_[0], 2.0);
    auto s = inspect();
    s.changedRows().clear();
    std::fill(s.changedRowFlag().begin(), s.changedRowFlag().end(), 0);
    // Rounding gives 2 again, which is the bound already stored, so no row may be queued.
    EXPECT_EQ(store->changeColLower(0, 2.0000001), Result::kOk);
    EXPECT_TRUE(s.changedRows().empty());

    lp.col_upper_[1] = 3;
    EXPECT_EQ(store->changeColLower(1, 5), Result::kPrimalInfeasible);
    // The crossing bound of 5 is stored although the upper bound is 3; the result code is what
    // tells the caller to stop.
    EXPECT_EQ(lp.col_lower_[1], 5.0);
}

struct FixableCase {
    const char* name;
    double coef;
    double gap;
    Result result;
    bool fixable;
};

class presolve_fixable : public presolve_store, public ::testing::WithParamInterface<FixableCase> {};

TEST_P(presolve_fixable, a_gap_is_measured_against_the_largest_coefficient) {
    const FixableCase& c = GetParam();
    load(denseLp({1}, {1}, {1 + c.gap}, {-kInf}, {kInf}, {{c.coef}}));
    inspect().primalFeasTol() = 1e-7;
    // Starts at the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails, also in the infeasible case.
    bool fixable = !c.fixable;
    EXPECT_EQ(store->checkColBounds(0, &fixable), c.result);
    EXPECT_EQ(fixable, c.fixable);
}

// With a tolerance of 1e-7, a gap of 1e-8 times a coefficient of 1e3 is 1e-5, too wide to fix the
// column; times 1 it stays at 1e-8 and fits. The crossed case has bounds 1 and 0.999, apart by far
// more than the tolerance.
INSTANTIATE_TEST_SUITE_P(cases, presolve_fixable,
                         ::testing::Values(FixableCase{"large_coefficient", 1e3, 1e-8, Result::kOk, false},
                                           FixableCase{"unit_coefficient", 1, 1e-8, Result::kOk, true},
                                           FixableCase{"wide_gap", 1, 1.0, Result::kOk, false},
                                           FixableCase{"crossed", 1, -1e-3, Result::kPrimalInfeasible, false}),
                         [](const ::testing::TestParamInfo<FixableCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// ---- rows, columns and export ----

TEST_F(presolve_store, equations_are_kept_by_length_and_deleted_with_their_row) {
    load(smallLp());
    auto s = inspect();
    // The pairs are (length, row). Row 1 is an inequality and has no pair.
    EXPECT_EQ(s.equationsBySize(), (std::set<std::pair<int, int>>{{2, 0}}));
    // Fixing x2 at 1 moves its terms into the sides: row 0 becomes 4 - 2 = 2, the upper side of
    // row 1 becomes 6 - 1 = 5, and the cost of 1 goes to the offset. Row 0 is now one entry long,
    // so its pair must be replaced.
    store->removeFixedCol(2, 1.0);
    EXPECT_EQ(s.equationsBySize(), (std::set<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(lp.row_lower_[0], 2.0);
    EXPECT_EQ(lp.row_upper_[0], 2.0);
    EXPECT_EQ(lp.row_upper_[1], 5.0);
    EXPECT_EQ(lp.offset_, 1.0);
    EXPECT_EQ(lp.col_cost_[2], 0.0);
    store->removeRow(0);
    EXPECT_TRUE(s.equationsBySize().empty());
    EXPECT_EQ(s.deletedRowCount(), 1);
    EXPECT_EQ(s.colSize()[0], 1);
}

TEST_F(presolve_store, the_export_holds_live_entries_in_slot_order_and_consumes_the_lengths) {
    load(smallLp());
    store->unlink(store->findNonzero(1, 0));
    store->addToMatrix(1, 0, 7.0);  // reuses the freed slot 1
    store->addToMatrix(0, 1, 9.0);  // a new slot at the end
    std::vector<double> values;
    std::vector<int> indices, starts;
    store->toCSC(values, indices, starts);
    // Column 1 holds slot 2 (row 1) and the appended slot 5 (row 0), so its row indices come out
    // as 1, 0: the export does not sort within a column.
    EXPECT_EQ(starts, (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 1, 0, 0, 1}));
    EXPECT_EQ(values, (std::vector<double>{1, 7, 1, 9, 2, 1}));
    // The column lengths are counted down while the entries are placed, so they no longer describe
    // the store after an export.
    for (const int size : inspect().colSize()) EXPECT_EQ(size, 0);
}

TEST_F(presolve_store, fill_in_counts_stop_at_the_limit) {
    // Eliminating x0 through row 0 adds x2 to row 1 (one fill-in) and x1, x2
    // to row 2 (two).
    load(denseLp({1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}}));
    // Row 0 is stored first because the fill-in check works on the stored row.
    store->storeRow(0);
    HgHashTable<int, int> cache;
    options.presolve_substitution_maxfillin = 3;
    EXPECT_TRUE(store->checkFillin(cache, 0, 0));
    // The cached number is one more than the row's fill-in: 1 + 1 for row 1 and 2 + 1 for row 2.
    EXPECT_EQ(*cache.find(1), 2);
    EXPECT_EQ(*cache.find(2), 3);
    // An empty cache makes the second call count the rows again instead of reusing the first
    // call's numbers.
    HgHashTable<int, int> fresh;
    // Fill: 1 - 3 - 3 + 1 + 2 = -2 is within 3; with a limit of -3 it is not.
    options.presolve_substitution_maxfillin = -3;
    EXPECT_FALSE(store->checkFillin(fresh, 0, 0));
}

}  // namespace
}  // namespace linh::presolve
