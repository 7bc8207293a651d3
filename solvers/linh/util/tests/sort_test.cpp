/*
 * Tests the heap sorts, the bounded decreasing heap, the checks for increasing sets and the
 * sorting of data along with a set. The heap routines count from 1, so their arrays carry one
 * extra element in front; the plain sorts leave it alone, while the decreasing heap uses position
 * 0 of the indices as a flag for a built heap. Results are compared with std::sort, and payload
 * indices are traced back to the original values to prove that keys and payload moved together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "solvers/linh/util/HgSort.h"

namespace linh {
namespace {

// Draws multiples of 0.5 starting at -3, so 9 distinct values span -3 to 1. Few distinct values
// force many ties, and doubling a value gives an exact integer.
std::vector<double> randomValues(std::mt19937& rng, size_t n, int distinct) {
    std::uniform_int_distribution<int> pick(0, distinct - 1);
    std::vector<double> values(n);
    for (double& v : values) v = pick(rng) * 0.5 - 3;
    return values;
}

TEST(linh_sort, maxheapsort_orders_keys_like_std_sort_and_moves_payload) {
    std::mt19937 rng(12345);
    for (const size_t n : std::vector<size_t>{0, 1, 2, 3, 7, 64, 301}) {
        const std::vector<double> values = randomValues(rng, n, 9);
        std::vector<double> keys(n + 1, 0.0);
        std::vector<int> payload(n + 1, 0);
        std::vector<int> int_keys(n + 1, 0);
        std::vector<int> int_payload(n + 1, 0);
        for (size_t i = 0; i < n; i++) {
            keys[i + 1] = values[i];
            payload[i + 1] = static_cast<int>(i);
            // Doubling is exact, -2.5 becoming -5, so the int keys have the same order and the
            // same ties as the doubles.
            int_keys[i + 1] = static_cast<int>(values[i] * 2);
            int_payload[i + 1] = static_cast<int>(i);
        }
        // Copied before the sorts run, so the version without payload starts from the same
        // unsorted keys.
        std::vector<int> bare_keys = int_keys;
        const int count = static_cast<int>(n);
        maxheapsort(keys.data(), payload.data(), count);
        maxheapsort(int_keys.data(), int_payload.data(), count);
        maxheapsort(bare_keys.data(), count);

        std::vector<double> expected(values);
        std::sort(expected.begin(), expected.end());
        for (size_t i = 0; i < n; i++) {
            EXPECT_EQ(keys[i + 1], expected[i]) << "n=" << n << " i=" << i;
            // The payload holds the original zero-based position, so looking it up must give the
            // key now beside it.
            EXPECT_EQ(values[static_cast<size_t>(payload[i + 1])], keys[i + 1]);
            EXPECT_EQ(int_keys[i + 1], static_cast<int>(expected[i] * 2));
            EXPECT_EQ(static_cast<int>(values[static_cast<size_t>(int_payload[i + 1])] * 2), int_keys[i + 1]);
            EXPECT_EQ(bare_keys[i + 1], int_keys[i + 1]);
        }
        // The payload is a permutation: nothing lost or doubled.
        std::vector<int> seen(payload.begin() + 1, payload.end());
        std::sort(seen.begin(), seen.end());
        for (size_t i = 0; i < n; i++) EXPECT_EQ(seen[i], static_cast<int>(i));
    }
}

// 99 and -7 are markers in position 0: a sort that counted from 0 would move them.
TEST(linh_sort, heap_sorts_leave_position_zero_alone_and_follow_tie_rules) {
    std::vector<int> keys = {99, 5, 3};
    std::vector<int> payload = {-7, 0, 1};
    maxheapsort(keys.data(), payload.data(), 2);
    EXPECT_EQ(keys, (std::vector<int>{99, 3, 5}));
    EXPECT_EQ(payload, (std::vector<int>{-7, 1, 0}));
    maxheapsort(keys.data(), payload.data(), 2);  // already in order: unchanged
    EXPECT_EQ(payload, (std::vector<int>{-7, 1, 0}));

    // Equal keys: the order of their payloads is fixed by the sift rules.
    std::vector<int> equal = {0, 4, 4, 4};
    std::vector<int> order = {0, 0, 1, 2};
    maxheapsort(equal.data(), order.data(), 3);
    // The sort is not stable: three equal keys turn payloads 0, 1, 2 into 2, 0, 1. Changing the
    // sift comparisons would alter this order.
    EXPECT_EQ(order, (std::vector<int>{0, 2, 0, 1}));
}

// maxHeapsort, with a capital H, expects a heap that buildMaxheap has already made, whereas
// maxheapsort does both steps.
TEST(linh_sort, build_then_sort_equals_one_call) {
    std::vector<double> keys = {0, 4, -1, 8, 8, 2, 0.5};
    std::vector<int> payload = {0, 1, 2, 3, 4, 5, 6};
    std::vector<double> keys2 = keys;
    std::vector<int> payload2 = payload;
    const int n = 6;
    buildMaxheap(keys.data(), payload.data(), n);
    // In a heap counted from 1 the parent of i is i / 2, and it must not be smaller than its
    // child.
    for (size_t i = 2; i <= 6; i++) EXPECT_GE(keys[i / 2], keys[i]);
    maxHeapsort(keys.data(), payload.data(), n);
    maxheapsort(keys2.data(), payload2.data(), n);
    EXPECT_EQ(keys, keys2);
    EXPECT_EQ(payload, payload2);
}

TEST(linh_sort, decreasing_heap_keeps_the_largest_values_in_decreasing_order) {
    std::mt19937 rng(7);
    const int capacity = 10;
    // The sizes cover an empty heap, a partly filled one, exactly full, one beyond capacity and
    // many replacements.
    for (const size_t offered : std::vector<size_t>{0, 1, 5, 10, 11, 200}) {
        const std::vector<double> values = randomValues(rng, offered, 40);
        std::vector<double> heap_values(capacity + 1, 0.0);
        std::vector<int> heap_indices(capacity + 1, 0);
        // Passed by reference and raised by the calls until it reaches capacity; sorting then uses
        // it as the number of valid entries.
        int count = 0;
        for (size_t i = 0; i < offered; i++)
            addToDecreasingHeap(count, capacity, heap_values, heap_indices, values[i], static_cast<int>(i));
        EXPECT_EQ(count, std::min(static_cast<int>(offered), capacity));
        sortDecreasingHeap(count, heap_values, heap_indices);
        std::vector<double> expected(values);
        std::sort(expected.begin(), expected.end(), std::greater<>());
        for (size_t k = 0; k < static_cast<size_t>(count); k++) {
            EXPECT_EQ(heap_values[k + 1], expected[k]) << offered << " " << k;
            EXPECT_EQ(values[static_cast<size_t>(heap_indices[k + 1])], heap_values[k + 1]);
        }
    }
}

TEST(linh_sort, full_decreasing_heap_rejects_a_tie_with_its_smallest_but_sets_the_flag) {
    std::vector<double> values(3, 0.0);
    std::vector<int> indices(3, 0);
    int count = 0;
    addToDecreasingHeap(count, 2, values, indices, 5.0, 0);
    addToDecreasingHeap(count, 2, values, indices, 3.0, 1);
    // Clears the flag by hand, so the 1 found at the end must come from the next call, even though
    // that call stores nothing.
    indices[0] = 0;
    const std::vector<double> before = values;
    addToDecreasingHeap(count, 2, values, indices, 3.0, 2);
    EXPECT_EQ(values, before);
    // The smallest kept value sits in position 1. The new 3.0 ties with it and is dropped, so
    // index 1 stays and index 2 does not enter.
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[0], 1);
}

// With indices[0] at 0 the input is taken as a plain unordered array, so the heap has to be built
// before sorting. Only the indices of unique values at both ends are checked, because the two 4s
// may come out in either order.
TEST(linh_sort, sort_decreasing_heap_builds_the_heap_when_not_flagged) {
    std::vector<double> values = {0, 1, 9, -2, 4, 4};
    std::vector<int> indices = {0, 10, 11, 12, 13, 14};
    sortDecreasingHeap(5, values, indices);
    EXPECT_EQ(values, (std::vector<double>{0, 9, 4, 4, 1, -2}));
    EXPECT_EQ(indices[1], 11);
    EXPECT_EQ(indices[5], 12);
    EXPECT_EQ(indices[0], 0);
}

// lower above upper, written as 1 and 0 in the cases, means that the set has no bounds. strict
// demands a real increase between neighbours; otherwise equal ones pass.
struct IntSetCase {
    const char* name;
    std::vector<int> set;
    int lower;
    int upper;
    bool strict;
    bool ok;
};

class linh_increasing_int_set : public ::testing::TestWithParam<IntSetCase> {};

TEST_P(linh_increasing_int_set, accepts_or_rejects) {
    const IntSetCase& c = GetParam();
    EXPECT_EQ(increasingSetOk(c.set, c.lower, c.upper, c.strict), c.ok);
}

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Without bounds the smallest int values are still refused: strict starts at -kIntMax + 1, loose
// at -kIntMax. With kIntMin as an explicit lower bound that value is accepted, so the check must
// not compute lower - 1, which would overflow.
INSTANTIATE_TEST_SUITE_P(
    linh_sort, linh_increasing_int_set,
    ::testing::Values(IntSetCase{"empty", {}, 0, 5, true, true},
                      IntSetCase{"in_bounds_strict", {0, 2, 5}, 0, 5, true, true},
                      IntSetCase{"above_upper", {0, 6}, 0, 5, true, false},
                      IntSetCase{"below_lower", {-1, 2}, 0, 5, false, false},
                      IntSetCase{"equal_neighbours_strict", {1, 1}, 0, 5, true, false},
                      IntSetCase{"equal_neighbours_loose", {1, 1}, 0, 5, false, true},
                      IntSetCase{"no_bounds_strict_rejects_minus_max", {-kIntMax}, 1, 0, true, false},
                      IntSetCase{"no_bounds_strict_accepts_minus_max_plus_one", {-kIntMax + 1}, 1, 0, true, true},
                      IntSetCase{"no_bounds_loose_rejects_int_min", {kIntMin}, 1, 0, false, false},
                      IntSetCase{"no_bounds_loose_accepts_minus_max_twice", {-kIntMax, -kIntMax}, 1, 0, false, true},
                      IntSetCase{"lower_bound_int_min_strict", {kIntMin, 0}, kIntMin, 0, true, true},
                      IntSetCase{"decreasing", {3, 2}, 1, 0, false, false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct DoubleSetCase {
    const char* name;
    std::vector<double> set;
    double lower;
    double upper;
    bool strict;
    bool ok;
};

class linh_increasing_double_set : public ::testing::TestWithParam<DoubleSetCase> {};

TEST_P(linh_increasing_double_set, accepts_or_rejects) {
    const DoubleSetCase& c = GetParam();
    EXPECT_EQ(increasingSetOk(c.set, c.lower, c.upper, c.strict), c.ok);
}

// The lower bound itself is accepted in strict mode, whether negative, zero or positive, and there
// is no tolerance: -1e-14 fails against 0. A nan is refused even when no bounds apply.
INSTANTIATE_TEST_SUITE_P(
    linh_sort, linh_increasing_double_set,
    ::testing::Values(DoubleSetCase{"zero_lower_strict_accepts_zero", {0.0, 1.0}, 0, 1, true, true},
                      DoubleSetCase{"zero_lower_strict_rejects_minus_tiny", {-1e-14}, 0, 1, true, false},
                      DoubleSetCase{"negative_lower_strict_accepts_lower", {-2.0}, -2, 1, true, true},
                      DoubleSetCase{"positive_lower_strict_accepts_lower", {3.0}, 3, 4, true, true},
                      DoubleSetCase{"loose_rejects_below_lower", {2.9}, 3, 4, false, false},
                      DoubleSetCase{"above_upper", {1.5}, 0, 1, false, false},
                      DoubleSetCase{"no_bounds_equal_strict", {1.0, 1.0}, 1, 0, true, false},
                      DoubleSetCase{"no_bounds_equal_loose", {-1e300, 1.0, 1.0}, 1, 0, false, true},
                      DoubleSetCase{"nan_rejected", {std::numeric_limits<double>::quiet_NaN()}, 1, 0, false, false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The set is sorted in place, while each data array is written in the new order to its own result
// array. A null data pointer means there is nothing to permute.
TEST(linh_sort, sort_set_data_permutes_data_with_the_set_and_keeps_duplicates) {
    std::vector<int> set = {7, 2, 7, 0};
    const double d0[] = {70, 20, 71, 0};
    const double d2[] = {-7, -2, -7.5, -0};
    double r0[4] = {};
    // Filled with 1 and not 0, so that a stray write of zeros would be noticed.
    double r1[4] = {1, 1, 1, 1};
    double r2[4] = {};
    sortSetData(4, set, d0, nullptr, d2, r0, r1, r2);
    EXPECT_EQ(set, (std::vector<int>{0, 2, 7, 7}));
    EXPECT_EQ(r0[0], 0);
    EXPECT_EQ(r0[1], 20);
    EXPECT_EQ(r2[1], -2);
    // The two 7s keep their own data, adjacent.
    EXPECT_TRUE((r0[2] == 70 && r0[3] == 71 && r2[2] == -7 && r2[3] == -7.5) ||
                (r0[2] == 71 && r0[3] == 70 && r2[2] == -7.5 && r2[3] == -7));
    for (double v : r1) EXPECT_EQ(v, 1);  // no data, result untouched

    std::vector<int> types_set = {3, 1, 2};
    const HgVarType types[] = {HgVarType::kInteger, HgVarType::kContinuous, HgVarType::kSemiInteger};
    HgVarType sorted[3] = {};
    // The overload for variable types follows the same rule: index 1 was second in the set, so
    // kContinuous comes out first.
    sortSetData(3, types_set, types, sorted);
    EXPECT_EQ(types_set, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sorted[0], HgVarType::kContinuous);
    EXPECT_EQ(sorted[1], HgVarType::kSemiInteger);
    EXPECT_EQ(sorted[2], HgVarType::kInteger);
}

}  // namespace
}  // namespace linh
