#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/util/HgHashTree.h"

namespace linh {
namespace {

// A key that carries its own hash, so the tests can place keys at chosen places of the trie: equal top bits
// share branch chunks, equal bits 10..63 end in one list at the deepest level.
struct PlacedKey {
    std::uint64_t hash;
    int id;
    bool operator==(const PlacedKey& other) const { return id == other.id && hash == other.hash; }
};

}  // namespace

template <>
std::uint64_t HgHashHelpers::hash<PlacedKey>(const PlacedKey& key) {
    return key.hash;
}

namespace {

using Tree = HgHashTree<PlacedKey, int>;

// Key sets that drive the trie through its node kinds.
std::vector<PlacedKey> makeKeys(const std::string& kind) {
    std::vector<PlacedKey> keys;
    std::mt19937_64 rng(7);
    if (kind == "random") {
        for (int i = 0; i < 3000; ++i) keys.push_back({rng(), i});
    } else if (kind == "same_top_chunk") {
        // All share the top six bits: a full leaf splits into a branch with a single child, which is rehashed
        // one level down and split again there.
        for (int i = 0; i < 120; ++i) keys.push_back({(std::uint64_t{0x2a} << 58) | (rng() >> 6), i});
    } else if (kind == "many_chunks") {
        // 55 keys over 55 different top chunks: the split gives class-1 children only.
        for (int i = 0; i < 55; ++i) keys.push_back({(static_cast<std::uint64_t>(i) << 58) | (rng() >> 6), i});
    } else if (kind == "deep_lists") {
        // Hashes equal in bits 10..63 and differing only below: a leaf at the deepest branch level overflows
        // into list leaves. Two groups of them, plus a few keys elsewhere.
        const std::uint64_t top = rng() & ~std::uint64_t{0x3ff};
        for (int i = 0; i < 70; ++i) keys.push_back({top | static_cast<std::uint64_t>(i % 7), i});
        const std::uint64_t top2 = top ^ (std::uint64_t{1} << 12);
        for (int i = 70; i < 100; ++i) keys.push_back({top2 | static_cast<std::uint64_t>(i % 3), i});
        for (int i = 100; i < 110; ++i) keys.push_back({rng(), i});
    } else if (kind == "equal_hashes") {
        for (int i = 0; i < 80; ++i) keys.push_back({0x123456789abcdefULL, i});
    }
    return keys;
}

void expectContents(const Tree& tree, const std::map<int, int>& expected, const std::vector<PlacedKey>& keys) {
    for (const PlacedKey& key : keys) {
        const int* value = tree.find(key);
        const auto it = expected.find(key.id);
        if (it == expected.end()) {
            ASSERT_EQ(value, nullptr) << "erased key " << key.id << " is still found";
        } else {
            ASSERT_NE(value, nullptr) << "key " << key.id << " is lost";
            ASSERT_EQ(*value, it->second);
        }
    }
    std::map<int, int> walked;
    tree.for_each([&](const PlacedKey& key, int value) { EXPECT_TRUE(walked.emplace(key.id, value).second); });
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(tree.size(), expected.size());
}

class HashTreeKeys : public ::testing::TestWithParam<std::string> {};

TEST_P(HashTreeKeys, insert_find_walk_copy_and_erase_agree_with_a_map) {
    const std::vector<PlacedKey> keys = makeKeys(GetParam());
    Tree tree;
    std::map<int, int> expected;
    for (const PlacedKey& key : keys) {
        const auto [value, inserted] = tree.insert(key, 10 * key.id);
        ASSERT_TRUE(inserted);
        ASSERT_EQ(*value, 10 * key.id);
        expected[key.id] = 10 * key.id;
        // A present key keeps its value and reports false, also when its leaf is full.
        const auto [again, insertedAgain] = tree.insert(key, -1);
        ASSERT_FALSE(insertedAgain);
        ASSERT_EQ(*again, 10 * key.id);
    }
    expectContents(tree, expected, keys);

    const Tree copy(tree);
    std::vector<PlacedKey> order = keys;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (std::size_t i = 0; i < order.size(); ++i) {
        tree.erase(order[i]);
        tree.erase(order[i]);  // absent now: nothing changes
        expected.erase(order[i].id);
        if (i % 7 == 0 || expected.size() < 60) expectContents(tree, expected, keys);
    }
    // A branch emptied this way leaves an empty leaf behind, which holds and finds nothing.
    EXPECT_EQ(tree.size(), 0u);
    EXPECT_EQ(tree.find(keys.front()), nullptr);

    // The copy is deep: emptying the original left it whole.
    std::map<int, int> all;
    for (const PlacedKey& key : keys) all[key.id] = 10 * key.id;
    expectContents(copy, all, keys);
}

INSTANTIATE_TEST_SUITE_P(linh_hashtree, HashTreeKeys,
                         ::testing::Values("random", "same_top_chunk", "many_chunks", "deep_lists", "equal_hashes"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

TEST(linh_hashtree, leaves_grow_and_shrink_across_size_classes_without_losing_keys) {
    // Around each class capacity (6, 22, 38, 54) insert one more, erase it again, and check everything.
    HgHashTree<int, int> tree;
    std::map<int, int> expected;
    for (int n = 1; n <= 60; ++n) {
        tree.insert(n, n);
        expected[n] = n;
        tree.insert(1000 + n, 0);
        tree.erase(1000 + n);
        for (const auto& [key, value] : expected) ASSERT_EQ(*tree.find(key), value) << "n = " << n;
        ASSERT_EQ(tree.find(1000 + n), nullptr);
    }
    for (int n = 60; n >= 1; --n) {
        tree.erase(n);
        for (int k = 1; k < n; ++k) ASSERT_NE(tree.find(k), nullptr) << "n = " << n;
    }
    EXPECT_TRUE(tree.empty());
}

TEST(linh_hashtree, find_common_returns_a_shared_key_or_null) {
    struct Case {
        std::vector<int> a;
        std::vector<int> b;
        std::vector<int> common;
    };
    std::vector<int> manyEven, manyOdd, manyEvenPlus;
    for (int i = 0; i < 2000; ++i) {
        manyEven.push_back(2 * i);
        manyOdd.push_back(2 * i + 1);
    }
    manyEvenPlus = manyOdd;
    manyEvenPlus.push_back(1234);
    const std::vector<Case> cases = {
        {{}, {1, 2, 3}, {}},        {{1, 2, 3}, {4, 5, 6}, {}},        {{1, 2, 3}, {3, 4}, {3}},
        {manyEven, manyOdd, {}},    {manyEven, manyEvenPlus, {1234}},  {{7}, manyEven, {}},
        {{1500}, manyEven, {1500}}, {manyEven, {17, 400, 999}, {400}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        HgHashTree<int, int> a;
        HgHashTree<int, int> b;
        for (int k : cases[c].a) a.insert(k, 0);
        for (int k : cases[c].b) b.insert(k, 0);
        for (int round = 0; round < 2; ++round) {
            const auto* hit = round == 0 ? a.find_common(b) : b.find_common(a);
            if (cases[c].common.empty()) {
                EXPECT_EQ(hit, nullptr) << "case " << c;
            } else {
                ASSERT_NE(hit, nullptr) << "case " << c;
                EXPECT_NE(std::find(cases[c].common.begin(), cases[c].common.end(), hit->key()), cases[c].common.end());
            }
        }
    }
}

TEST(linh_hashtree, find_common_looks_list_entries_up_in_the_other_tree) {
    HgHashTree<PlacedKey, int> lists;
    HgHashTree<PlacedKey, int> other;
    const std::uint64_t top = 0xfedcba9876543000ULL;
    for (int i = 0; i < 60; ++i) lists.insert(PlacedKey{top | static_cast<std::uint64_t>(i % 4), i}, i);
    for (int i = 100; i < 110; ++i) other.insert(PlacedKey{top | 1u, i}, i);
    EXPECT_EQ(lists.find_common(other), nullptr);
    other.insert(PlacedKey{top | 2u, 42}, 0);
    const auto* hit = other.find_common(lists);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->key().id, 42);
}

TEST(linh_hashtree, sets_walk_with_early_stop_and_pair_keys_map_doubles) {
    HgHashTree<int, void> set;
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(set.insert(i).second);
    EXPECT_FALSE(set.insert(17).second);
    EXPECT_EQ(*set.insert(17).first, 17);
    int visited = 0;
    EXPECT_TRUE(set.for_each([&](int) { return ++visited == 10; }));
    EXPECT_EQ(visited, 10);
    visited = 0;
    EXPECT_FALSE(set.for_each([&](int) {
        ++visited;
        return false;
    }));
    EXPECT_EQ(visited, 500);
    HgHashTree<int, void> moved(std::move(set));
    EXPECT_TRUE(set.empty());
    EXPECT_NE(moved.find(499), nullptr);

    HgHashTree<std::pair<int, int>, double> pairs;
    for (int i = 0; i < 100; ++i) pairs.insert(std::make_pair(i, -i), 0.5 * i);
    ASSERT_NE(pairs.find({40, -40}), nullptr);
    EXPECT_EQ(*pairs.find({40, -40}), 20.0);
    EXPECT_EQ(pairs.find({40, 40}), nullptr);
}

}  // namespace
}  // namespace linh
