/*
 * Checks that shrinking the problem removes deleted rows and columns and renumbers whatever refers
 * to the rest. The tests load a small model, delete through the store, plant index data through
 * the inspector and then call shrinkProblem. Afterwards the model, the postsolve index maps and
 * the store's own lists must agree on the new numbers.
 */
#include <gtest/gtest.h>

#include "solvers/linh/presolve/tests/presolve_fixture.h"

namespace linh::presolve {
namespace {

using testing::denseLp;
using testing::kInf;

// Three rows, four columns; row 1 is an equation.
HgLp threeByFour() {
    return denseLp({1, 2, 3, 4}, {0, 0, 0, 0}, {1, 2, 3, 4}, {-kInf, 2, 0}, {5, 2, kInf},
                   {{1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 1, 1}});
}

class presolve_compaction : public presolve_store {};

// Columns 0, 2, 3 become 0, 1, 2, and rows 1, 2 become 0, 1. Fixing column 1 at 1 also lowers the
// equation's side from 2 to 1.
TEST_F(presolve_compaction, deleted_rows_and_columns_leave_and_everything_is_renumbered) {
    HgLp model = threeByFour();
    model.col_names_ = {"a", "b", "c", "d"};
    model.row_names_ = {"r0", "r1", "r2"};
    load(std::move(model));
    auto s = inspect();
    store->removeFixedCol(1, 1.0);  // column b at 1
    store->removeRow(0);
    s.implColLower()[3] = 0.5;
    s.implColLowerRow()[3] = 2;
    // Pairs of row and column: {2, 1} names the deleted column and drops out, {2, 3} becomes {1,
    // 2} and {1, 2} becomes {0, 1}.
    s.substitutionCandidates() = {{2, 1}, {2, 3}, {1, 2}};
    s.singletonRows() = {0, 2, 1};
    // A freed slot keeps its old row index, and renumbering must pass over it.
    const int freedSlot = s.freeSlots().front();
    const int staleRow = s.nzRow()[freedSlot];

    store->shrinkProblem(stack);

    EXPECT_EQ(lp.num_col_, 3);
    EXPECT_EQ(lp.num_row_, 2);
    EXPECT_EQ(lp.col_names_, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(lp.row_names_, (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{1, 3, 4}));
    EXPECT_EQ(lp.row_lower_, (std::vector<double>{1, 0}));
    EXPECT_EQ(lp.a_matrix_.num_col_, 3);
    EXPECT_EQ(stack.getOrigColsIndex(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(stack.getOrigRowsIndex(), (std::vector<int>{1, 2}));
    EXPECT_EQ(s.deletedRowCount(), 0);
    EXPECT_EQ(s.deletedColCount(), 0);
    EXPECT_EQ(s.rowDeleted(), (HgIntVector<uint8_t>{0, 0}));
    EXPECT_EQ(s.colDeleted(), (HgIntVector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(s.implColLower()[2], 0.5);
    EXPECT_EQ(s.implColLowerRow()[2], 1);
    EXPECT_EQ(s.substitutionCandidates(), (std::vector<std::pair<int, int>>{{1, 2}, {0, 1}}));
    EXPECT_EQ(s.singletonRows(), (HgIntVector<int>{1, 0}));
    EXPECT_EQ(s.nzRow()[freedSlot], staleRow);
    // The row-wise view agrees with the renumbered slots.
    std::vector<int> cols;
    for (const HgSliceEntry e : store->getSortedRowVector(1)) cols.push_back(e.index());
    EXPECT_EQ(cols, (std::vector<int>{0, 1, 2}));
    // The equation lost one of its two entries, so it is filed under size 1 and its new number 0.
    EXPECT_EQ(s.equationsBySize(), (std::set<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(s.rowActivityBounds().numSums(), 2);
    EXPECT_EQ(s.rowActivityBounds().getSumUpper(1), 1 + 3 + 4.0);
}

TEST_F(presolve_compaction, a_bound_from_a_deleted_row_stays_without_its_source) {
    load(threeByFour());
    auto s = inspect();
    s.implColUpper()[0] = 0.75;
    s.implColUpperRow()[0] = 0;
    store->removeRow(0);
    store->shrinkProblem(stack);
    EXPECT_EQ(s.implColUpper()[0], 0.75);
    // The bound's value survives, but its source row is gone, and -1 stands for no row.
    EXPECT_EQ(s.implColUpperRow()[0], -1);
}

TEST_F(presolve_compaction, with_nothing_deleted_only_new_equations_are_registered) {
    load(threeByFour());
    auto s = inspect();
    lp.row_lower_[0] = 5;  // row 0 became an equation after loading
    store->shrinkProblem(stack);
    EXPECT_EQ(lp.num_col_, 4);
    EXPECT_EQ(lp.num_row_, 3);
    EXPECT_EQ(stack.getOrigColsIndex(), (std::vector<int>{0, 1, 2, 3}));
    // Both equations have two entries; row 0 joins the set although it became an equation only
    // after loading.
    EXPECT_EQ(s.equationsBySize(), (std::set<std::pair<int, int>>{{2, 0}, {2, 1}}));
}

}  // namespace
}  // namespace linh::presolve
