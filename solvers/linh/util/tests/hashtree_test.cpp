#include <gtest/gtest.h>

#include "solvers/linh/util/HgHashTree.h"

namespace linh {
namespace {

TEST(linh_hashtree, inserts_finds_and_erases) {
    HgHashTree<int, int> tree;
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(tree.insert(i, 2 * i).second);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(*tree.find(i), 2 * i);
    for (int i = 0; i < 1000; i += 2) tree.erase(i);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(tree.find(i) != nullptr, i % 2 == 1);
}

}  // namespace
}  // namespace linh
