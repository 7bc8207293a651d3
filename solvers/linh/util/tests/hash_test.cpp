/*
 * Checks the hash functions against values worked out separately, and the hash table against known
 * capacities and std::unordered_map. The sparse hash adds one term per index modulo a prime, so
 * that an index can be taken out again; the key hash mixes 32-bit words, and the top bits of the
 * result give a key its ideal slot. Several table tests choose their keys to reach exact load
 * limits or to crowd one slot, and follow growth and shrinking through capacity(), with 128 slots
 * as the smallest size seen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "solvers/linh/util/HgHashTable.h"

namespace linh {
namespace {

constexpr uint64_t kM = HgHashHelpers::kM61;

TEST(linh_hash, sparse_combine_of_the_first_index_is_the_masked_constant) {
    uint64_t hash = 0;
    HgHashHelpers::sparse_combine(hash, 0);
    EXPECT_EQ(hash, 0x08497d2a400d9551ULL);
    // Index 64 contributes the square of the masked first constant, index 5 its own masked constant.
    const uint64_t b0 = HgHashHelpers::c[0] & kM;
    // The product of two 61-bit factors needs up to 122 bits, hence the 128-bit type before the
    // reduction.
    const uint64_t square = static_cast<uint64_t>((static_cast<__uint128_t>(b0) * b0) % kM);
    uint64_t h64 = 0;
    HgHashHelpers::sparse_combine(h64, 64);
    EXPECT_EQ(h64, square);
    uint64_t h5 = 0;
    HgHashHelpers::sparse_combine(h5, 5);
    EXPECT_EQ(h5, HgHashHelpers::c[5] & kM);
    // The exponent of index 4 * 64 + 1 (k = 5) is b^6 by the loop, not b^5.
    const uint64_t b1 = HgHashHelpers::c[1] & kM;
    uint64_t power6 = 1;
    for (int i = 0; i < 6; i++) power6 = static_cast<uint64_t>((static_cast<__uint128_t>(power6) * b1) % kM);
    EXPECT_EQ(HgHashHelpers::sparse_term(4 * 64 + 1), power6);
}

TEST(linh_hash, combine_then_inverse_combine_restores_and_order_does_not_matter) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> pick(0, 100000);
    // Repeats may occur among the drawn indices; a repeated index adds its term again, and the
    // last loop takes it out as often.
    std::vector<int> indices(300);
    for (int& i : indices) i = pick(rng);
    uint64_t forward = 0;
    for (int i : indices) HgHashHelpers::sparse_combine(forward, i);
    uint64_t backward = 0;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) HgHashHelpers::sparse_combine(backward, *it);
    EXPECT_EQ(forward, backward);
    EXPECT_LT(forward, kM);
    for (int i : indices) {
        uint64_t h = forward;
        HgHashHelpers::sparse_combine(h, i);
        HgHashHelpers::sparse_inverse_combine(h, i);
        EXPECT_EQ(h, forward);
    }
    for (int i : indices) HgHashHelpers::sparse_inverse_combine(forward, i);
    EXPECT_EQ(forward, 0u);
}

TEST(linh_hash, reduction_stays_below_the_prime) {
    // 2 * (kM - 1) is one kM plus kM - 2. kM itself must fold to 0, or equal residues would have
    // two forms. kM - 1 stands for -1, and its square is 1.
    EXPECT_EQ(HgHashHelpers::fold_modM61((kM - 1) + (kM - 1)), kM - 2);
    EXPECT_EQ(HgHashHelpers::fold_modM61(kM), 0u);
    EXPECT_EQ(HgHashHelpers::multiply_modM61(kM - 1, kM - 1), 1u);
}

TEST(linh_hash, key_hash_mixes_the_words_of_the_key) {
    const uint64_t* c = HgHashHelpers::c;
    const int key = 7;
    // A 4-byte key is a single word, so it enters only the sums with c[0] and c[2]; the products
    // wrap modulo 2^64.
    EXPECT_EQ(HgHashHelpers::hash(key), (((7 + c[0]) * c[1]) >> 32) ^ ((7 + c[2]) * c[3]));
    const std::pair<int, int> pair_key{3, 4};
    EXPECT_EQ(HgHashHelpers::hash(pair_key), (((3 + c[0]) * (4 + c[1])) >> 32) ^ ((3 + c[2]) * (4 + c[3])));
    struct Three {
        uint32_t w[3];
    };
    const Three three{{1, 2, 3}};
    // The third word has no partner, so its second factor is c[3] alone, as if the missing word
    // were 0.
    const uint64_t s = (3 + c[2]) * c[3];
    EXPECT_EQ(HgHashHelpers::hash(three), (((1 + c[0]) * (2 + c[1])) ^ (s >> 32)) * 0x9e3779b97f4a7c15ULL);
}

TEST(linh_hash, vector_hash_is_zero_when_empty_equal_for_equal_arrays_and_depends_on_order_and_length) {
    EXPECT_EQ(HgHashHelpers::vector_hash(static_cast<const uint32_t*>(nullptr), 0), 0u);
    const std::vector<int> a{3, 9, 12};
    const std::vector<int> same{3, 9, 12};
    const std::vector<int> swapped{9, 3, 12};
    const std::vector<int> padded{3, 9, 12, 0};
    EXPECT_EQ(HgHashHelpers::vector_hash(a.data(), a.size()), HgHashHelpers::vector_hash(same.data(), same.size()));
    EXPECT_NE(HgHashHelpers::vector_hash(a.data(), a.size()),
              HgHashHelpers::vector_hash(swapped.data(), swapped.size()));
    EXPECT_NE(HgHashHelpers::vector_hash(a.data(), a.size()), HgHashHelpers::vector_hash(padded.data(), padded.size()));
}

// Drives the table and a std::unordered_map with the same random inserts, reads and erases, through growth and
// back down through shrinking.
TEST(linh_hash_table, agrees_with_unordered_map_under_growth_and_shrinking) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> pick_key(-5000, 5000);
    HgHashTable<int, int> table;
    std::unordered_map<int, int> reference;
    uint64_t largest_capacity = 0;
    // Looking up each reference entry finds lost or wrong values; the visit count then shows that
    // the table holds no extra or duplicate entries.
    auto check_all = [&] {
        ASSERT_EQ(table.size(), reference.size());
        for (const auto& [key, value] : reference) {
            const int* found = table.find(key);
            ASSERT_NE(found, nullptr) << key;
            ASSERT_EQ(*found, value);
        }
        uint64_t visited = 0;
        table.for_each([&](const int& key, const int& value) {
            ++visited;
            EXPECT_EQ(reference.at(key), value);
        });
        ASSERT_EQ(visited, reference.size());
    };
    for (int step = 0; step < 6000; step++) {
        const int key = pick_key(rng);
        // Up to step 4000 the four actions are equally likely; after that only erases run, which
        // drives the table down through its shrinking.
        const int action = step < 4000 ? static_cast<int>(rng() % 4) : 3;
        if (action == 0) {
            // insert must leave the value of a present key alone, as emplace does; an overwritten
            // value would show in check_all.
            EXPECT_EQ(table.insert(key, step), reference.emplace(key, step).second);
        } else if (action == 1) {
            table[key] += 1;
            reference[key] += 1;
        } else if (action == 2) {
            EXPECT_EQ(table.find(key) != nullptr, reference.count(key) == 1);
        } else {
            EXPECT_EQ(table.erase(key), reference.erase(key) == 1);
        }
        largest_capacity = std::max(largest_capacity, table.capacity());
        if (step % 500 == 0) check_all();
        // The load never passes seven eighths; above the minimum it never drops below a quarter.
        EXPECT_LE(table.size() * 8, table.capacity() * 7);
        if (table.capacity() > 128) {
            EXPECT_GE(table.size() * 4, table.capacity());
        }
    }
    check_all();
    EXPECT_GE(largest_capacity, 2048u);
    for (int key = -5000; key <= 5000; key++) table.erase(key);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.capacity(), 128u);
}

TEST(linh_hash_table, grows_at_seven_eighths_and_shrinks_below_a_quarter) {
    HgHashTable<int, void> set;
    // 112 is seven eighths of 128, so these keys fit without growth. The duplicate below adds
    // nothing, and key 112, the 113th entry, doubles the table.
    for (int k = 0; k < 112; k++) ASSERT_TRUE(set.insert(k));
    EXPECT_EQ(set.capacity(), 128u);
    EXPECT_FALSE(set.insert(5));
    EXPECT_EQ(set.size(), 112u);
    EXPECT_TRUE(set.insert(112));
    EXPECT_EQ(set.capacity(), 256u);
    // Erasing at capacity 128 never shrinks; at 256 the table halves when it falls below 64 entries.
    for (int k = 112; k >= 64; k--) ASSERT_TRUE(set.erase(k));
    EXPECT_EQ(set.size(), 64u);
    EXPECT_EQ(set.capacity(), 256u);
    // 64 of 256 is exactly a quarter and keeps the size; this erase leaves 63, below it, so the
    // table halves.
    EXPECT_TRUE(set.erase(63));
    EXPECT_EQ(set.capacity(), 128u);
    for (int k = 0; k < 63; k++) EXPECT_NE(set.find(k), nullptr) << k;
    for (int k = 0; k < 63; k++) ASSERT_TRUE(set.erase(k));
    EXPECT_EQ(set.capacity(), 128u);
    EXPECT_FALSE(set.erase(0));
}

TEST(linh_hash_table, operator_index_returns_the_value_of_a_present_key_without_inserting) {
    HgHashTable<int64_t, double> table;
    table.insert(int64_t{42}, 1.5);
    EXPECT_EQ(table[42], 1.5);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table[43], 0.0);
    EXPECT_EQ(table.size(), 2u);
}

TEST(linh_hash_table, clear_returns_to_the_minimum_capacity) {
    HgHashTable<uint64_t, void> set;
    set.clear();
    EXPECT_EQ(set.capacity(), 128u);
    for (uint64_t k = 0; k < 800; k++) set.insert(k << 3);
    // 800 entries exceed 448, the limit at 512 slots, and fit within 896, the limit at 1024.
    EXPECT_EQ(set.capacity(), 1024u);
    set.clear();
    EXPECT_EQ(set.capacity(), 128u);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.insert(uint64_t{8}));
    EXPECT_FALSE(set.contains(16));
}

TEST(linh_hash_table, hashes_differing_in_low_bits_spread_and_keys_own_strings_survive_moves) {
    // 64-bit basis hashes that differ only in their low bits still find distinct ideal slots.
    std::unordered_set<uint64_t> ideal_slots;
    for (uint64_t k = 0; k < 64; k++)
        ideal_slots.insert(HgHashHelpers::hash(uint64_t{0xabcdef0000000000ULL} + k) >> 57);
    // The top seven bits pick one of 128 slots. At random, 64 keys would fall on about 50 of them,
    // so 30 leaves a wide margin.
    EXPECT_GT(ideal_slots.size(), 30u);

    HgHashTable<int, std::string> names;
    for (int k = 0; k < 1000; k++) names[k] = std::string(40, static_cast<char>('a' + k % 26));
    // 1000 entries need 2048 slots. Going below 512 shrinks the table to 1024 on the way to 500,
    // so the surviving strings are moved.
    for (int k = 0; k < 1000; k += 2) names.erase(k);
    HgHashTable<int, std::string> copy = names;
    for (int k = 1; k < 1000; k += 2) ASSERT_EQ(*copy.find(k), std::string(40, static_cast<char>('a' + k % 26)));
    EXPECT_EQ(copy.find(0), nullptr);
}

// Keys whose ideal slot in a table of 256 slots is the given one.
std::vector<int> keysWithIdealSlot(uint64_t slot, int count, int& next_candidate) {
    std::vector<int> keys;
    while (static_cast<int>(keys.size()) < count) {
        // The counter belongs to the caller and advances past each key tried, so a further call
        // repeats none unless it is set back, as the test below does.
        const int key = next_candidate++;
        if ((HgHashHelpers::hash(key) >> 56) == slot) keys.push_back(key);
    }
    return keys;
}

// A new key that displaces an entry whose probe sequence is already at its limit makes the table grow while
// the key is being placed; operator[] must still hand back the key's own value.
TEST(linh_hash_table, operator_index_finds_its_key_again_after_growing_during_placement) {
    const uint64_t slot = 40;
    int candidate = 0;
    const std::vector<int> first = keysWithIdealSlot(slot, 102, candidate);
    candidate = 0;
    const std::vector<int> second = keysWithIdealSlot(slot + 1, 27, candidate);
    // 101 + 27 = 128 entries fill half of the 256 slots, well under the 224 allowed, so when the
    // capacity doubles below, crowding is the reason and not the load.
    HgHashTable<int, int> table(256);
    for (size_t k = 0; k < 101; k++) table.insert(first[k], static_cast<int>(k));
    for (size_t k = 0; k < 27; k++) table.insert(second[k], 1000 + static_cast<int>(k));
    ASSERT_EQ(table.capacity(), 256u);
    // The value is assigned through the reference that operator[] returns. If that still meant the
    // place chosen before the growth, 77 would be lost or land on another key.
    table[first[101]] = 77;
    EXPECT_EQ(table.capacity(), 512u);
    ASSERT_NE(table.find(first[101]), nullptr);
    EXPECT_EQ(*table.find(first[101]), 77);
    for (size_t k = 0; k < 101; k++) EXPECT_EQ(*table.find(first[k]), static_cast<int>(k));
    for (size_t k = 0; k < 27; k++) EXPECT_EQ(*table.find(second[k]), 1000 + static_cast<int>(k));
}

}  // namespace
}  // namespace linh
