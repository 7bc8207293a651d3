#include <gtest/gtest.h>

#include <cstdint>

#include "core/fs/data_block.h"

using zb::data_block_t;

namespace {

struct cell {
    int index;
    double value;
};

}  // namespace

TEST(data_block, resize_keeps_leading_elements_and_zero_frees) {
    data_block_t<std::uint32_t> block;
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(block.data(), nullptr);
    ASSERT_TRUE(block.resize(3));  // no memory yet: allocates
    for (std::uint32_t i = 0; i < 3; ++i) block[i] = 10 + i;
    ASSERT_TRUE(block.resize(1000));
    EXPECT_EQ(block.size(), 1000u);
    EXPECT_EQ(block[0], 10u);
    EXPECT_EQ(block[2], 12u);
    ASSERT_TRUE(block.resize(2));
    EXPECT_EQ(block[1], 11u);
    ASSERT_TRUE(block.resize(0));
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(block.data(), nullptr);
}

TEST(data_block, impossible_sizes_fail_and_leave_the_block_empty) {
    data_block_t<cell> block;
    ASSERT_TRUE(block.allocate(4));
    EXPECT_FALSE(block.resize(SIZE_MAX / 2));  // more bytes than the address space
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(block.size(), 0u);
    EXPECT_FALSE(block.allocate(SIZE_MAX));
    EXPECT_TRUE(block.empty());
}

TEST(data_block, fill_from_copies_and_an_empty_source_empties) {
    data_block_t<cell> source;
    ASSERT_TRUE(source.allocate(2));
    source[0] = {1, 0.5};
    source[1] = {7, -2.0};
    data_block_t<cell> copy;
    ASSERT_TRUE(copy.allocate(9));
    ASSERT_TRUE(copy.fill_from(source));
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_NE(copy.data(), source.data());
    EXPECT_EQ(copy[1].index, 7);
    EXPECT_EQ(copy[1].value, -2.0);

    data_block_t<cell> none;
    ASSERT_TRUE(copy.fill_from(none));
    EXPECT_TRUE(copy.empty());
    ASSERT_TRUE(copy.fill_from(copy));  // itself: unchanged
    EXPECT_TRUE(copy.empty());
}

TEST(data_block, moves_hand_over_the_memory) {
    data_block_t<char> first;
    ASSERT_TRUE(first.allocate(5));
    char* memory = first.data();
    data_block_t<char> second(std::move(first));
    EXPECT_EQ(second.data(), memory);
    EXPECT_EQ(second.size(), 5u);
    EXPECT_TRUE(first.empty());
    data_block_t<char> third;
    ASSERT_TRUE(third.allocate(1));
    third = std::move(second);
    EXPECT_EQ(third.data(), memory);
    EXPECT_TRUE(second.empty());
}
