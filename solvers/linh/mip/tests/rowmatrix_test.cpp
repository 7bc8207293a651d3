#include <gtest/gtest.h>

#include <algorithm>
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

// Rows of `len` entries over columns 0..len-1 whose signs alternate by row
// and column, half of them linked; removing every other row frees more than
// half of the live positions, so the next row that fits no free block moves
// the live rows together first.
TEST(linh_dynamic_row_matrix, compaction_keeps_rows_and_column_list_order_and_drops_the_free_blocks) {
    const int len = 1024;
    const int numRows = 2 * (HgDynamicRowMatrix::kCompactMinFree / len + 1);
    HgDynamicRowMatrix m(len);
    auto rowValues = [&](int r) {
        std::vector<double> value(static_cast<std::size_t>(len));
        for (int k = 0; k < len; ++k) value[static_cast<std::size_t>(k)] = ((r + k) % 2 == 0 ? 1.0 : -1.0) * (r + 1);
        return value;
    };
    std::vector<int> index(static_cast<std::size_t>(len));
    for (int k = 0; k < len; ++k) index[static_cast<std::size_t>(k)] = k;
    for (int r = 0; r < numRows; ++r) {
        const std::vector<double> value = rowValues(r);
        ASSERT_EQ(m.addRow(index.data(), value.data(), len, r % 4 < 2), r);
    }
    for (int r = 0; r < numRows; r += 2) m.removeRow(r);
    m.unlinkColumns(5);  // a linked row in the middle of the lists
    const std::vector<int> before[] = {walkPositive(m, 0), walkNonPositive(m, 0), walkPositive(m, len - 1),
                                       walkNonPositive(m, len - 1)};
    const int liveEntries = m.getNumEntries() - m.getNumFreeEntries();
    ASSERT_GE(m.getNumFreeEntries(), HgDynamicRowMatrix::kCompactMinFree);

    // Longer than every free block: the arrays are compacted, then the row is appended.
    std::vector<int> longIndex(static_cast<std::size_t>(len + 1));
    for (int k = 0; k <= len; ++k) longIndex[static_cast<std::size_t>(k)] = k % len;
    const std::vector<double> longValue(static_cast<std::size_t>(len + 1), 1.0);
    const int added = m.addRow(longIndex.data(), longValue.data(), len + 1, false);
    EXPECT_EQ(added, numRows - 2);  // the last removed index
    EXPECT_TRUE(m.getFreeBlocks().empty());
    EXPECT_EQ(m.getNumFreeEntries(), 0);
    EXPECT_EQ(m.getNumEntries(), liveEntries + len + 1);
    EXPECT_EQ(m.getRowStart(added), liveEntries);

    for (int r = 1; r < numRows; r += 2) {
        const int start = m.getRowStart(r);
        ASSERT_EQ(m.getRowEnd(r) - start, len) << r;
        const std::vector<double> value = rowValues(r);
        EXPECT_TRUE(std::equal(index.begin(), index.end(), m.getARindex() + start)) << r;
        EXPECT_TRUE(std::equal(value.begin(), value.end(), m.getARvalue() + start)) << r;
        for (int p = start; p < start + len; ++p) ASSERT_EQ(m.getARrow()[p], r);
    }
    EXPECT_EQ(walkPositive(m, 0), before[0]);
    EXPECT_EQ(walkNonPositive(m, 0), before[1]);
    EXPECT_EQ(walkPositive(m, len - 1), before[2]);
    EXPECT_EQ(walkNonPositive(m, len - 1), before[3]);

    // The moved lists still unlink anywhere, and a new linked row goes to their front.
    m.unlinkColumns(1);
    m.removeRow(numRows - 1);
    const std::vector<double> value = rowValues(1);  // non-positive in column 0
    const int linked = m.addRow(index.data(), value.data(), len, true);
    std::vector<int> expected{linked};
    for (const int r : before[1])
        if (r != 1 && r != numRows - 1) expected.push_back(r);
    EXPECT_EQ(walkNonPositive(m, 0), expected);
    EXPECT_GT(expected.size(), 3u);
}

}  // namespace
}  // namespace linh
