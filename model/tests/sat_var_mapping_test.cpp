/*
 * Checks zb::var_mapping, which keeps names with their numbers and, on request, an inverse table
 * that lists the names by number. Tests fill a mapping through add_var, set_var_map or
 * set_var_blocks, call build_inverse_map, and then read the inverse table or the text made from
 * it. A build succeeds when the recorded largest number and the numbers themselves fit into as
 * many slots as there are names, so the tests play count against maximum. The later tests compare
 * set_var_blocks with set_var_map down to iteration order, and check that a refused call leaves
 * the old map in place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/var_mapping.h"

using zb::var_mapping;

namespace {

using entries = std::vector<std::pair<std::string, unsigned long long>>;

void register_all(var_mapping& mapping, const entries& names) {
    for (const auto& [name, number] : names) mapping.add_var(name, number);
}

}  // namespace

// Building and checking are separate answers. With a=0, b=0, c=2 there are three names and the
// largest number is 2, so the build succeeds, yet no name fills slot 1 and check_inverse_map says
// false. With a=1, b=2 number 2 has no place among two slots, so the build itself is refused.
TEST(var_mapping, inverse_map_needs_every_number_from_zero) {
    struct row {
        const char* name;
        entries names;
        bool built;
        std::vector<std::string> inverse;
        bool complete;
    };
    const row rows[] = {
        {"complete from 0", {{"a", 0}, {"b", 1}, {"c", 2}}, true, {"a", "b", "c"}, true},
        {"no number 0", {{"a", 1}, {"b", 2}}, false, {}, false},
        {"two names share a number", {{"a", 0}, {"b", 0}, {"c", 2}}, true, {}, false},
        {"nothing registered", {}, false, {}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        var_mapping mapping;
        register_all(mapping, r.names);
        EXPECT_FALSE(mapping.check_inverse_map());
        EXPECT_EQ(mapping.build_inverse_map(), r.built);
        // The row with a shared number leaves its expected table empty and skips this comparison,
        // because whether a or b ends in slot 0 depends on the map's iteration order.
        if (!r.inverse.empty()) {
            EXPECT_EQ(mapping.get_inverse_map(), r.inverse);
        }
        EXPECT_EQ(mapping.check_inverse_map(), r.complete);
    }
}

TEST(var_mapping, texts_by_number_and_by_name) {
    var_mapping mapping;
    register_all(mapping, {{"a", 0}, {"b", 1}, {"c", 2}});
    std::string text = "head\n";
    mapping.to_string(text, true);
    EXPECT_EQ(text, "head\n");  // nothing before the inverse map is built
    ASSERT_TRUE(mapping.build_inverse_map());
    mapping.to_string(text, true);
    EXPECT_EQ(text, "head\n0 = a\n1 = b\n2 = c\n");

    // Text by name needs no inverse map: number 7 with a single name could not even be built into
    // one.
    var_mapping single;
    single.add_var("x[1]", 7);
    std::string by_name;
    single.to_string(by_name, false);
    EXPECT_EQ(by_name, "x[1] = 7\n");

    std::string name;
    EXPECT_TRUE(mapping.get_var_index_name(2, name));
    EXPECT_EQ(name, "c");
    // A number past the end also clears the caller's string, which still holds "c" from the lookup
    // before.
    EXPECT_FALSE(mapping.get_var_index_name(5, name));
    EXPECT_EQ(name, "");
}

TEST(var_mapping, replaced_number_keeps_the_recorded_maximum) {
    var_mapping mapping;
    mapping.add_var("a", 5);
    // Registering a known name again overwrites its number and leaves the count at 1, but does not
    // lower the maximum.
    mapping.add_var("a", 1);
    EXPECT_EQ(mapping.get_var_map().at("a"), 1u);
    EXPECT_EQ(mapping.get_serial_count(), 1u);
    // One name, yet the maximum is still 5.
    EXPECT_FALSE(mapping.build_inverse_map());
}

TEST(var_mapping, set_var_map_replaces_unless_empty) {
    var_mapping mapping;
    register_all(mapping, {{"a", 0}, {"b", 1}, {"c", 2}});
    mapping.set_var_map({});
    EXPECT_EQ(mapping.get_serial_count(), 3u);

    mapping.set_var_map({{"x", 0}, {"y", 1}});
    EXPECT_EQ(mapping.get_var_map(), (std::unordered_map<std::string, zb::u64>{{"x", 0}, {"y", 1}}));
    ASSERT_TRUE(mapping.build_inverse_map());
    EXPECT_EQ(mapping.get_inverse_map(), (std::vector<std::string>{"x", "y"}));

    // Its own map given back changes nothing.
    mapping.set_var_map(mapping.get_var_map());
    EXPECT_EQ(mapping.get_serial_count(), 2u);

    // A number outside the map cannot be placed: the build is refused and
    // the inverse map stays as it was.
    mapping.set_var_map({{"p", 0}, {"q", 7}});
    EXPECT_FALSE(mapping.build_inverse_map());
    EXPECT_EQ(mapping.get_inverse_map(), (std::vector<std::string>{"x", "y"}));

    // Clearing must also forget the recorded maximum. One name with number 0 builds again below,
    // which a leftover maximum above 0 would prevent.
    mapping.clear_data();
    EXPECT_EQ(mapping.get_serial_count(), 0u);
    EXPECT_TRUE(mapping.get_inverse_map().empty());
    mapping.add_var("z", 0);
    EXPECT_TRUE(mapping.build_inverse_map());
}

// Thread t registers the numbers from t * 500 to t * 500 + 499, so the ranges do not overlap and
// together cover 0 to 1999. A lost insertion would show as a smaller count or as a hole in the
// inverse table.
TEST(var_mapping, names_registered_from_several_threads_all_arrive) {
    var_mapping mapping;
    constexpr unsigned threads = 4;
    constexpr unsigned per_thread = 500;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while earlier threads may still run.
        // The mapping is shared by reference and outlives the workers, which are joined before it
        // is read.
        workers.emplace_back([&mapping, t] {
            for (unsigned i = 0; i < per_thread; ++i) {
                const unsigned number = t * per_thread + i;
                mapping.add_var("v" + std::to_string(number), number);
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(mapping.get_serial_count(), threads * per_thread);
    ASSERT_TRUE(mapping.build_inverse_map());
    EXPECT_TRUE(mapping.check_inverse_map());
    EXPECT_EQ(mapping.get_inverse_map()[1234], "v1234");
}

namespace {

// The entries of a map in its iteration order.
entries in_order(const std::unordered_map<std::string, zb::u64>& map) {
    entries result;
    for (const auto& [name, number] : map) result.emplace_back(name, number);
    return result;
}

}  // namespace

TEST(var_mapping, set_var_blocks_builds_the_map_of_the_merged_names) {
    struct row {
        const char* name;
        std::vector<zb::var_block> blocks;
        entries names;
        // The merged names: first place of each name, its last number.
        entries merged;
    };
    // Names of a block count up from its first number with the last index running fastest: x has
    // sizes 2 and 3 and starts at 1, so x[1,0] gets 1 + 1 * 3 + 0 = 4. A block without sizes still
    // gives one name, flag[], as the product of no sizes is 1.
    const row rows[] = {
        {"two blocks and further names",
         {{"x", {2, 3}, 1}, {"flag", {}, 7}},
         {{"_aux[0]", 8}, {"_aux[1]", 9}},
         {{"x[0,0]", 1}, {"x[0,1]", 2}, {"x[0,2]", 3}, {"x[1,0]", 4}, {"x[1,1]", 5}, {"x[1,2]", 6},
          {"flag[]", 7}, {"_aux[0]", 8}, {"_aux[1]", 9}}},
        {"a size 0 gives no name", {{"e", {3, 0}, 0}, {"d", {2}, 0}}, {}, {{"d[0]", 0}, {"d[1]", 1}}},
        {"a name met again keeps its place and takes the later number",
         {{"v", {3}, 0}},
         {{"v[1]", 5}, {"w", 3}},
         {{"v[0]", 0}, {"v[1]", 5}, {"v[2]", 2}, {"w", 3}}},
        {"many names of three indexes",
         {{"cube", {7, 11, 13}, 0}},
         {},
         [] {
             // all.size() is read before the new entry goes in, so it serves as the running
             // number. For example, cube[1,2,3] gets 1 * 143 + 2 * 13 + 3 = 172.
             entries all;
             for (unsigned i = 0; i < 7; ++i)
                 for (unsigned j = 0; j < 11; ++j)
                     for (unsigned k = 0; k < 13; ++k)
                         all.emplace_back("cube[" + std::to_string(i) + "," + std::to_string(j) + "," +
                                              std::to_string(k) + "]",
                                          all.size());
             return all;
         }()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // set_var_map of the merged names as a dict conversion makes them:
        // reserved for their count, entered in order.
        std::unordered_map<std::string, zb::u64> expected_map;
        // The reserve fixes the bucket count up front, and iteration order depends on it. A map
        // that grew by rehashing could list the same entries differently.
        expected_map.reserve(r.merged.size());
        for (const auto& [name, number] : r.merged) expected_map.emplace(name, number);
        var_mapping expected;
        expected.set_var_map(expected_map);

        std::vector<std::string> names;
        std::vector<zb::u64> numbers;
        for (const auto& [name, number] : r.names) {
            names.push_back(name);
            numbers.push_back(number);
        }
        var_mapping mapping;
        // This entry must be gone afterwards, since set_var_blocks replaces the map as a whole and
        // does not add to it.
        mapping.add_var("before", 40);
        EXPECT_EQ(mapping.set_var_blocks(r.blocks, names, numbers), "");
        // Comparing the maps with == would ignore order, so their entries are compared as lists.
        EXPECT_EQ(in_order(mapping.get_var_map()), in_order(expected.get_var_map()));
        std::string text;
        std::string expected_text;
        mapping.to_string(text, false);
        expected.to_string(expected_text, false);
        EXPECT_EQ(text, expected_text);
        // The largest number is the size minus 1, as after set_var_map.
        EXPECT_EQ(mapping.build_inverse_map(), expected.build_inverse_map());
        EXPECT_EQ(mapping.get_inverse_map(), expected.get_inverse_map());
    }
}

TEST(var_mapping, set_var_blocks_refuses_without_a_change) {
    constexpr zb::u64 largest = ~zb::u64{0};
    struct row {
        const char* name;
        std::vector<zb::var_block> blocks;
        std::vector<std::string> names;
        std::vector<zb::u64> numbers;
        std::string reason;
    };
    // The limit is 2^27 names. Sizes 2^14 and 2^14 make 2^28, and two blocks of 2^26 reach the
    // limit exactly, so the further name c tips them over. In the huge row the first two sizes
    // would wrap to 1 in 64 bits and the last size is 0, yet the row is still refused. The top
    // block would need a second number after 2^64 - 1.
    const row rows[] = {
        {"names without numbers", {}, {"a", "b"}, {1}, "names and numbers differ in length (2 names, 1 numbers)"},
        {"too many names",
         {{"big", {1u << 14, 1u << 14}, 0}},
         {},
         {},
         "more than 134217728 names in the blocks (block <big>)"},
        {"a size product past 64 bits",
         {{"huge", {largest, largest, 0}, 0}},
         {},
         {},
         "more than 134217728 names in the blocks (block <huge>)"},
        {"the blocks together too many",
         {{"a", {1u << 26}, 0}, {"b", {1u << 26}, 0}},
         {"c"},
         {0},
         "more than 134217728 names in the blocks (block <b>)"},
        {"numbers past the largest",
         {{"top", {2}, largest}},
         {},
         {},
         "numbers of block <top> run past 18446744073709551615"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        var_mapping mapping;
        mapping.add_var("kept", 0);
        // The returned text is the reason of a refusal; an empty text means success.
        EXPECT_EQ(mapping.set_var_blocks(r.blocks, r.names, r.numbers), r.reason);
        EXPECT_EQ(in_order(mapping.get_var_map()), (entries{{"kept", 0}}));
    }
    // Nothing to map changes nothing, as an empty set_var_map.
    var_mapping mapping;
    mapping.add_var("kept", 0);
    EXPECT_EQ(mapping.set_var_blocks({{"none", {0}, 5}}, {}, {}), "");
    EXPECT_EQ(in_order(mapping.get_var_map()), (entries{{"kept", 0}}));
}

TEST(var_mapping, rebuilt_inverse_map_keeps_texts_no_name_reaches) {
    var_mapping mapping;
    register_all(mapping, {{"a", 0}, {"b", 1}, {"c", 2}});
    ASSERT_TRUE(mapping.build_inverse_map());
    // c moves onto b's number: number 2 keeps its earlier text.
    mapping.add_var("c", 1);
    ASSERT_TRUE(mapping.build_inverse_map());
    const std::vector<std::string>& inverse = mapping.get_inverse_map();
    ASSERT_EQ(inverse.size(), 3u);
    EXPECT_EQ(inverse[0], "a");
    // b and c now share number 1, and the one entered last stays, which depends on iteration
    // order.
    EXPECT_TRUE(inverse[1] == "b" || inverse[1] == "c");
    EXPECT_EQ(inverse[2], "c");
}
