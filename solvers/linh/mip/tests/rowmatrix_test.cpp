#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/mip/pools/HgDynamicRowMatrix.h"

namespace linh {
namespace {

int addRowOfLength(HgDynamicRowMatrix& matrix, int len, bool link = false) {
    std::vector<int> index(static_cast<std::size_t>(len));
    std::vector<double> value(static_cast<std::size_t>(len), 1.0);
    for (int k = 0; k < len; ++k) index[static_cast<std::size_t>(k)] = k;
    return matrix.addRow(index.data(), value.data(), len, link);
}

std::vector<int> walkPositive(const HgDynamicRowMatrix& m, int col) {
    std::vector<int> rows;
    for (int p = m.getColumnFirstPositive(col); p != -1; p = m.getNextPositive(p)) rows.push_back(m.getARrow()[p]);
    return rows;
}

std::vector<int> walkNonPositive(const HgDynamicRowMatrix& m, int col) {
    std::vector<int> rows;
    for (int p = m.getColumnFirstNonPositive(col); p != -1; p = m.getNextNonPositive(p))
        rows.push_back(m.getARrow()[p]);
    return rows;
}

TEST(linh_dynamic_row_matrix, rows_are_appended_and_a_freed_block_is_reused_by_best_fit) {
    HgDynamicRowMatrix m(10);
    // lengths 2, 4, 6, 4, 5 at starts 0, 2, 6, 12, 16
    const std::vector<int> lengths{2, 4, 6, 4, 5};
    for (size_t k = 0; k < lengths.size(); ++k) EXPECT_EQ(addRowOfLength(m, lengths[k]), static_cast<int>(k));
    EXPECT_EQ(m.getRowStart(1), 2);
    EXPECT_EQ(m.getRowEnd(4), 21);

    // Removing row 4 (length 5) and adding a row of length 3 reuses index 4 and the block's front.
    m.removeRow(4);
    EXPECT_EQ(m.getRowStart(4), -1);
    EXPECT_EQ(addRowOfLength(m, 3), 4);
    EXPECT_EQ(m.getRowStart(4), 16);
    EXPECT_EQ(m.getFreeBlocks(), (std::set<std::pair<int, int>>{{2, 19}}));

    // Free blocks (4, 2), (6, 6), (4, 12): length 4 takes the lowest start, length 5 the block of 6.
    m.removeRow(3);
    m.removeRow(2);
    m.removeRow(1);
    EXPECT_EQ(addRowOfLength(m, 4), 1);  // last removed index first
    EXPECT_EQ(m.getRowStart(1), 2);
    EXPECT_EQ(addRowOfLength(m, 5), 2);
    EXPECT_EQ(m.getRowStart(2), 6);
    EXPECT_EQ(m.getFreeBlocks(), (std::set<std::pair<int, int>>{{1, 11}, {2, 19}, {4, 12}}));
    EXPECT_EQ(m.getNumEntries(), 21);
    EXPECT_EQ(m.getNumLiveRows(), 4);

    // A block that nothing fits makes the arrays grow.
    EXPECT_EQ(addRowOfLength(m, 7), 3);
    EXPECT_EQ(m.getRowStart(3), 21);
}

TEST(linh_dynamic_row_matrix, column_lists_follow_the_sign_and_survive_unlinking_anywhere) {
    HgDynamicRowMatrix m(3);
    const int idx[] = {0, 1};
    const double pos[] = {2.0, 0.0};  // zero goes to the non-positive list
    const double neg[] = {-1.0, 3.0};
    const int r0 = m.addRow(idx, pos, 2, true);
    const int r1 = m.addRow(idx, neg, 2, true);
    const int r2 = m.addRow(idx, pos, 2, true);
    const int r3 = m.addRow(idx, pos, 2, false);                // stored, not linked
    EXPECT_EQ(walkPositive(m, 0), (std::vector<int>{r2, r0}));  // newest first
    EXPECT_EQ(walkNonPositive(m, 0), (std::vector<int>{r1}));
    EXPECT_EQ(walkNonPositive(m, 1), (std::vector<int>{r2, r0}));
    EXPECT_EQ(walkPositive(m, 1), (std::vector<int>{r1}));
    EXPECT_FALSE(m.columnsLinked(r3));

    m.unlinkColumns(r2);  // the head: the next entry becomes the head
    EXPECT_EQ(walkPositive(m, 0), (std::vector<int>{r0}));
    m.unlinkColumns(r2);  // already unlinked: nothing changes
    EXPECT_EQ(walkNonPositive(m, 1), (std::vector<int>{r0}));
    m.removeRow(r2);  // frees the block without touching the lists
    EXPECT_EQ(walkPositive(m, 0), (std::vector<int>{r0}));

    m.removeRow(r0);  // the last entry of a list: the head becomes -1
    EXPECT_EQ(m.getColumnFirstPositive(0), -1);
    EXPECT_EQ(walkNonPositive(m, 0), (std::vector<int>{r1}));
    const int r4 = m.addRow(idx, neg, 2, true);  // reuses r0's index and block
    EXPECT_EQ(r4, r0);
    EXPECT_EQ(walkNonPositive(m, 0), (std::vector<int>{r4, r1}));
    EXPECT_EQ(walkPositive(m, 1), (std::vector<int>{r4, r1}));
}

}  // namespace
}  // namespace linh
