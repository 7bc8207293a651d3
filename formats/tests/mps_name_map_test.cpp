// The name -> index map of the MPS readers: names that share their first
// eight characters or differ only in length, growth past many rehashes,
// first insert wins, and clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/mps_name_map.h"

namespace {

using zb::kova::name_index_map;

// Each name is stored with its position in the list as its index, so a find that confuses two
// names gives the wrong position.
TEST(mps_name_map, names_are_told_apart_by_every_character_and_their_length) {
    const std::vector<std::string> names = {
        "",           "a",          "ab",         "abcdefgh",         "abcdefghi", "abcdefghj",
        "abcdefgh0",  "abcdefg",    "ABCDEFGH",   std::string(250, 'x'), std::string(249, 'x'),
        std::string(250, 'x').replace(200, 1, "y"), "R0000001", "R0000010", std::string(255, 'z'),
        std::string(300, 'z'), std::string(301, 'z'), std::string(300, 'z').replace(299, 1, "w"),
    };
    name_index_map map;
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(map.emplace(names[i], i)) << names[i];
    EXPECT_EQ(map.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(map.find(names[i]), i) << names[i];
    // Near misses: "abcdefghk" differs from a stored name in its last character alone, and of the
    // runs of x the lengths 249 and 250 are stored, 251 is not.
    EXPECT_EQ(map.find("abcdefghk"), name_index_map::npos);
    EXPECT_EQ(map.find("abcdefghij"), name_index_map::npos);
    EXPECT_EQ(map.find(std::string(251, 'x')), name_index_map::npos);
    // The first insert wins.
    EXPECT_FALSE(map.emplace("abcdefghi", 99));
    // "abcdefghi" is entry 4 of the list, so the refused 99 has not replaced its index.
    EXPECT_EQ(map.find("abcdefghi"), 4u);
}

TEST(mps_name_map, grows_through_many_rehashes) {
    name_index_map map;
    // Far fewer than the 200000 names inserted below, so the map has to grow during the loop.
    map.reserve(10);
    const std::size_t n = 200000;
    for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(map.emplace("name_with_some_length_" + std::to_string(i), i));
    for (std::size_t i = 0; i < n; i += 7) {
        ASSERT_EQ(map.find("name_with_some_length_" + std::to_string(i)), i);
        map.prefetch("name_with_some_length_" + std::to_string(i));
    }
    // The insert loop stopped at n - 1, so this name was never stored.
    EXPECT_FALSE(map.contains("name_with_some_length_" + std::to_string(n)));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.contains("name_with_some_length_1"));
    EXPECT_TRUE(map.emplace("again", 3));
    EXPECT_EQ(map.find("again"), 3u);
}

TEST(mps_name_map, index_beyond_32_bits_is_refused) {
    name_index_map map;
    EXPECT_FALSE(map.emplace("big", 0x100000000ull));
    // 2^32 is one past the largest index accepted below; its refusal must leave no entry, or the
    // next insert of the same name would fail.
    EXPECT_FALSE(map.contains("big"));
    EXPECT_TRUE(map.emplace("big", 0xFFFFFFFFull));
    EXPECT_EQ(map.find("big"), 0xFFFFFFFFull);
}

}  // namespace
