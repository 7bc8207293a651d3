#include <gtest/gtest.h>

#include "solvers/linh/mip/HgCliqueTable.h"

namespace linh {
namespace {

TEST(linh_clique, new_table_is_empty) {
    HgCliqueTable table(3);
    EXPECT_EQ(table.numCliques(), 0);
    EXPECT_EQ(table.getNumEntries(), 0);
}

}  // namespace
}  // namespace linh
