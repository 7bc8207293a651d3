// The presolver's problem model: the sparse store's sizes, the builder's
// order, duplicates and spacing, flags and counts.
#include <gtest/gtest.h>

#include "solvers/plps/problem/problem_builder.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps {
namespace {

TEST(plps_sparse_storage, allocates_spare_room_per_entry_and_per_line) {
    const SparseStorage s(3, 7, 5, 2.0, 4);
    EXPECT_EQ(s.slotCount, 22);
    EXPECT_EQ(s.entryValues.size(), 22u);
    ASSERT_EQ(s.lineRanges.size(), 4u);
    EXPECT_EQ(s.lineRanges[0], (IndexRange{-1, -1}));
    EXPECT_EQ(s.lineRanges[3], (IndexRange{22, 22}));
}

}  // namespace
}  // namespace plps
