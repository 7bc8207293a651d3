/*
 * Compares HgIndexSet with std::set under random insertions and erasures, then checks overwriting,
 * renumbering, copying, moving and swapping on small sets worked out by hand. The two members
 * overloads turn either kind of set into a vector, so one equality covers both contents and
 * iteration order. The random test changes both sets in step and reads them only between rounds,
 * which lets a run of changes pile up before the next read.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "solvers/linh/presolve/HgIndexSet.h"

namespace linh::presolve {
namespace {

// Nothing is sorted here: the vector keeps the set's own iteration order, so a match with the
// std::set version also shows ascending order without repeats.
std::vector<int> members(const HgIndexSet& set) { return std::vector<int>(set.begin(), set.end()); }

std::vector<int> members(const std::set<int>& set) { return std::vector<int>(set.begin(), set.end()); }

struct OperationMix {
    const char* name;
    int universe;     // indices drawn from [0, universe)
    int operations;   // per round
    int insertShare;  // per cent of the operations that insert
    bool ascending;   // insertions in ascending order (the run's fast path)
};

class index_set_mix : public ::testing::TestWithParam<OperationMix> {};

// Random insertions and erasures, read back between rounds in every way the
// presolve store reads a set, agree with an ordered set throughout.
TEST_P(index_set_mix, agrees_with_an_ordered_set_after_every_round) {
    const OperationMix& mix = GetParam();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> index(0, mix.universe - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    HgIndexSet set;
    std::set<int> expected;
    // Runs on across rounds, so an ascending insertion never repeats an index. It is not held
    // below universe: 20 rounds of 300 operations at 70 per cent make about 4200 insertions,
    // enough to pass 4000.
    int next = 0;
    for (int round = 0; round != 20; ++round) {
        for (int k = 0; k != mix.operations; ++k) {
            if (percent(random) < mix.insertShare) {
                const int i = mix.ascending ? next++ : index(random);
                set.insert(i);
                expected.insert(i);
            } else {
                // Drawn whether or not the index is present, so erasing an absent one must change
                // nothing.
                const int i = index(random);
                set.erase(i);
                expected.erase(i);
            }
        }
        ASSERT_EQ(set.empty(), expected.empty()) << "round " << round;
        ASSERT_EQ(set.size(), expected.size()) << "round " << round;
        ASSERT_EQ(members(set), members(expected)) << "round " << round;
        const int probe = index(random);
        ASSERT_EQ(set.count(probe), expected.count(probe)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(mixes, index_set_mix,
                         ::testing::Values(OperationMix{"few_indices_many_repeats", 8, 30, 50, false},
                                           OperationMix{"growing", 5000, 400, 80, false},
                                           OperationMix{"shrinking", 300, 200, 20, false},
                                           OperationMix{"ascending_insertions", 4000, 300, 70, true},
                                           OperationMix{"single_operations", 50, 1, 50, false}),
                         [](const ::testing::TestParamInfo<OperationMix>& param) { return param.param.name; });

// The last operation on an index decides, whatever came before it.
TEST(index_set, the_last_operation_on_an_index_decides) {
    HgIndexSet set;
    for (int i = 20; i != 0; --i) set.insert(i);
    set.erase(5);
    set.insert(5);
    set.erase(7);
    set.erase(7);
    set.insert(3);
    set.erase(21);
    EXPECT_EQ(set.count(5), 1u);
    EXPECT_EQ(set.count(7), 0u);
    EXPECT_EQ(set.count(3), 1u);
    // Twenty insertions less the erased 7 give 19: the second erasure of 7, the repeated insertion
    // of 3 and the erasure of the absent 21 do not count.
    EXPECT_EQ(set.size(), 19u);
    for (int i = 1; i <= 20; ++i)
        if (i != 7) set.erase(i);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
}

TEST(index_set, renumbering_drops_unmapped_members_and_keeps_the_order) {
    HgIndexSet set;
    for (const int i : {9, 2, 6, 4, 0}) set.insert(i);
    set.erase(6);
    // Entry i is the new index of i, -1 for none. The members 0, 2, 4 and 9 become 0, 1, 2 and 4;
    // 6 was erased before, so its target 3 stays free until the insertion below.
    const std::vector<int> newIndex = {0, -1, 1, -1, 2, -1, 3, -1, -1, 4};
    set.renumber(newIndex);
    EXPECT_EQ(members(set), (std::vector<int>{0, 1, 2, 4}));
    set.insert(3);
    EXPECT_EQ(members(set), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(index_set, copies_are_independent_and_a_move_or_swap_empties_the_source) {
    HgIndexSet set;
    for (int i = 0; i != 12; ++i) set.insert(11 - i);
    HgIndexSet copy(set);
    copy.erase(3);
    EXPECT_EQ(set.count(3), 1u);
    EXPECT_EQ(copy.size(), 11u);

    HgIndexSet moved(std::move(set));
    EXPECT_EQ(moved.size(), 12u);
    EXPECT_TRUE(set.empty());  // NOLINT: a moved-from set is empty

    HgIndexSet other;
    other.swap(moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(other.size(), 12u);
    copy = other;
    EXPECT_EQ(members(copy), members(other));
}

}  // namespace
}  // namespace linh::presolve
