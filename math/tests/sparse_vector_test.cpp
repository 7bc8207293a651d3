/*
 * Exercises the sparse vector by building operands from short lists of index and value pairs,
 * running one operation, and comparing the stored cells with results worked out by hand. Most
 * checks go through two helpers: one builds a vector of a given full size, the other flattens its
 * cells into pairs of doubles. Stored cells and full size are checked separately, because an
 * operation may drop cells while the size stays. One test replaces hand-made results with a dense
 * calculation over pseudo-random patterns. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "math/sparse_vector.h"
#include "math/tests/vec_check.h"

using math_test::items;
using math_test::qnan;
using zb::u64;
using zb::math::sparse_cell_t;
using zb::math::sparse_vector_t;
using zb::math::vec_t;

namespace {

using cells_t = std::vector<std::pair<u64, double>>;

// The full size is set first because cells are written with growth turned off, so an index at or
// past full_size is refused and fails the expectation. Listed values must not be zero either:
// writing a zero where no cell exists returns false.
template <typename T = double>
sparse_vector_t<T> make(u64 full_size, const cells_t& cells) {
    sparse_vector_t<T> v;
    v.set_full_size(full_size);
    for (const auto& [idx, value] : cells) EXPECT_TRUE(v.set_cell(idx, static_cast<T>(value), false));
    return v;
}

// Keeps the stored order, so comparing the result with a literal list also checks that the cells
// are sorted. Widening float to double is exact.
template <typename T>
cells_t cells_of(const sparse_vector_t<T>& v) {
    cells_t out;
    for (const sparse_cell_t<T>& c : v.get_cells()) out.emplace_back(c.idx, static_cast<double>(c.value));
    return out;
}

// Checks the storage rule: indexes strictly ascending and below the full size. The >= also rejects
// duplicates, and a vector without cells passes.
template <typename T>
bool sorted_and_inside(const sparse_vector_t<T>& v) {
    const auto& cells = v.get_cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].idx >= v.get_full_size()) return false;
        if (i > 0 && cells[i - 1].idx >= cells[i].idx) return false;
    }
    return true;
}

}  // namespace

TEST(sparse_vector, set_cell_grows_inserts_overwrites_and_removes) {
    sparse_vector_t<double> v;
    v.set_full_size(3);
    // Writing a zero at 7 still grows the size from 3 to 8, yet returns false because no cell was
    // stored or removed.
    EXPECT_FALSE(v.set_cell(7, 0.0, true));
    EXPECT_EQ(v.get_cell_count(), 0u);
    EXPECT_EQ(v.get_full_size(), 8u);

    sparse_vector_t<double> w = make(5, {});
    // Index 5 is the first one outside a size of 5. Without growth the write is refused and the
    // size stays; with growth the size becomes 6.
    EXPECT_FALSE(w.set_cell(5, 1.0, false));
    EXPECT_EQ(w.get_full_size(), 5u);
    EXPECT_TRUE(w.set_cell(5, 1.0, true));
    EXPECT_EQ(w.get_full_size(), 6u);
    EXPECT_TRUE(w.set_cell(2, 4.0, false));
    EXPECT_TRUE(w.set_cell(0, 3.0, false));
    EXPECT_TRUE(w.set_cell(2, -4.0, false));
    EXPECT_EQ(cells_of(w), (cells_t{{0, 3}, {2, -4}, {5, 1}}));
    // 1e-17 counts as zero, so the write erases the cell at 2. It returns true because a cell did
    // change, and the later delete of the same index finds nothing.
    EXPECT_TRUE(w.set_cell(2, 1e-17, true));
    EXPECT_EQ(cells_of(w), (cells_t{{0, 3}, {5, 1}}));
    EXPECT_FALSE(w.delete_cell(2));
    EXPECT_TRUE(w.delete_cell(0));
    EXPECT_EQ(w.get(5), 1.0);
    // Reading past the end gives 0, just as reading an index inside the vector that has no cell
    // does.
    EXPECT_EQ(w.get(6), 0.0);
    EXPECT_EQ(w.get(3), 0.0);
}

// For float, 1e-7 is already zero and erases the existing cell, while 1e-6 is stored as a new one.
TEST(sparse_vector, float_zero_tolerance_is_wider) {
    sparse_vector_t<float> v = make<float>(4, {{2, 1}});
    EXPECT_TRUE(v.set_cell(2, 1e-7f, true));
    EXPECT_EQ(v.get_cell_count(), 0u);
    EXPECT_TRUE(v.set_cell(2, 1e-6f, true));
    EXPECT_EQ(v.get_cell_count(), 1u);
}

// NaN is not treated as zero, so it takes up a cell. As it compares unequal even to itself, a
// vector holding it is not equal to itself.
TEST(sparse_vector, nan_is_stored_and_equals_nothing) {
    sparse_vector_t<double> v = make(3, {});
    EXPECT_TRUE(v.set_cell(1, qnan, false));
    EXPECT_EQ(v.get_cell_count(), 1u);
    EXPECT_FALSE(v.is_equal(v));
    EXPECT_EQ(v.data_with_index_to_str(), "[1] nan; ");
}

TEST(sparse_vector, shrinking_drops_the_cells_beyond) {
    sparse_vector_t<double> v = make(10, {{0, 1}, {2, 2}, {3, 3}, {9, 9}});
    // Index 3 is the first one outside the new size, so it goes together with 9. Growing to 20
    // afterwards must not bring either back.
    v.set_full_size(3);
    EXPECT_EQ(cells_of(v), (cells_t{{0, 1}, {2, 2}}));
    v.set_full_size(20);
    EXPECT_EQ(cells_of(v), (cells_t{{0, 1}, {2, 2}}));
    EXPECT_EQ(v.get_full_size(), 20u);
}

TEST(sparse_vector, mul_cell_value_scales_existing_cells_only) {
    sparse_vector_t<double> v = make(4, {{1, 2}});
    // Neither an index without a cell nor one outside the vector is an error: both return false
    // and create nothing.
    EXPECT_FALSE(v.mul_cell_value(0, 3));
    EXPECT_FALSE(v.mul_cell_value(4, 3));
    EXPECT_EQ(v.get_cell_count(), 1u);
    EXPECT_TRUE(v.mul_cell_value(1, 3));
    EXPECT_EQ(v.get(1), 6.0);
    // Scaling by 0 removes the cell and still returns true, since the cell existed.
    EXPECT_TRUE(v.mul_cell_value(1, 0));
    EXPECT_EQ(v.get_cell_count(), 0u);
}

// One row of the merge table. The operands have separate full sizes so that a mismatch can be
// described too.
struct merge_case {
    const char* name;
    u64 size_a;
    cells_t a;
    u64 size_b;
    cells_t b;
    cells_t sum;        // a + b
    cells_t difference;  // a - b
};

TEST(sparse_vector, sums_and_differences_merge_in_place_and_into_new_vectors) {
    // In the first row index 0 gives 1 + -1 = 0 and vanishes from the sum, but gives 1 - -1 = 2 in
    // the difference. In the row with different sizes the left operand comes back unchanged: index
    // 1 stays 1 instead of becoming 2.
    const std::vector<merge_case> cases = {
        {"cancelling cell disappears", 6, {{0, 1}, {3, 2}}, 6, {{0, -1}, {4, 5}}, {{3, 2}, {4, 5}},
         {{0, 2}, {3, 2}, {4, -5}}},
        {"interleaved", 9, {{1, 1}, {5, 5}}, 9, {{0, 2}, {3, 4}, {8, 1}}, {{0, 2}, {1, 1}, {3, 4}, {5, 5}, {8, 1}},
         {{0, -2}, {1, 1}, {3, -4}, {5, 5}, {8, -1}}},
        {"left without cells", 4, {}, 4, {{2, 3}}, {{2, 3}}, {{2, -3}}},
        {"right without cells", 4, {{2, 3}}, 4, {}, {{2, 3}}, {{2, 3}}},
        {"sizes differ", 5, {{1, 1}}, 6, {{1, 1}}, {{1, 1}}, {{1, 1}}},
        {"everything cancels", 3, {{0, 1}, {2, 2}}, 3, {{0, -1}, {2, -2}}, {}, {{0, 2}, {2, 4}}},
        {"head kept, tail cancels", 8, {{0, 1}, {1, 1}, {6, 2}}, 8, {{6, -2}, {7, 3}}, {{0, 1}, {1, 1}, {7, 3}},
         {{0, 1}, {1, 1}, {6, 4}, {7, -3}}},
    };
    for (const auto& c : cases) {
        const sparse_vector_t<double> a = make(c.size_a, c.a);
        const sparse_vector_t<double> b = make(c.size_b, c.b);
        EXPECT_EQ(cells_of(a.add_new(b)), c.sum) << c.name;
        EXPECT_EQ(cells_of(a.sub_new(b)), c.difference) << c.name;
        // Works on a copy because a is needed again for the subtraction and for the size check.
        sparse_vector_t<double> in_place = a;
        in_place.add(b);
        EXPECT_EQ(cells_of(in_place), c.sum) << c.name;
        EXPECT_TRUE(sorted_and_inside(in_place)) << c.name;
        in_place = a;
        in_place.sub(b);
        EXPECT_EQ(cells_of(in_place), c.difference) << c.name;
        EXPECT_EQ(a.add_new(b).get_full_size(), c.size_a) << c.name;
    }
    sparse_vector_t<double> self = make(4, {{1, 2}, {3, -1}});
    // The operand is the vector being modified, so the merge must read each cell before
    // overwriting it: 2 becomes 4 and -1 becomes -2.
    self.add(self);
    EXPECT_EQ(cells_of(self), (cells_t{{1, 4}, {3, -2}}));
    const sparse_vector_t<double> gone = self.sub_new(self);
    EXPECT_EQ(gone.get_cell_count(), 0u);
    EXPECT_EQ(gone.get_full_size(), 4u);
}

// The in-place merge against a plain dense sum, over random patterns that
// include cancellations.
TEST(sparse_vector, random_in_place_sums_match_a_dense_reference) {
    // The fixed seed repeats the same generator sequence on each run, so a failing round can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(-3, 3);
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 1 to 40, so very short vectors are covered as well.
        const u64 n = 1 + rng() % 40;
        std::vector<double> da(n), db(n);
        sparse_vector_t<double> a = make(n, {});
        sparse_vector_t<double> b = make(n, {});
        for (u64 i = 0; i < n; ++i) {
            // About two thirds of the positions are zero, and a drawn value may be zero too. Small
            // integers add exactly in double, so cancellations give exactly 0 and the comparison
            // below needs no tolerance.
            da[i] = rng() % 3 == 0 ? value(rng) : 0;
            db[i] = rng() % 3 == 0 ? value(rng) : 0;
            // The result is ignored because writing a zero to an empty position returns false.
            a.set_cell(i, da[i], false);
            b.set_cell(i, db[i], false);
        }
        const bool subtract = round % 2 == 1;
        subtract ? a.sub(b) : a.add(b);
        ASSERT_TRUE(sorted_and_inside(a));
        for (u64 i = 0; i < n; ++i) {
            const double expected = subtract ? da[i] - db[i] : da[i] + db[i];
            ASSERT_EQ(a.get(i), expected) << "round " << round << " at " << i;
        }
        // Both counts agree only if the merge removed the cells that cancelled to zero.
        ASSERT_EQ(a.get_cell_count(), a.get_nonzero_cell_count());
    }
}

// Only indexes present in both operands survive: 3 * 10 = 30 at 2 and 4 * -1 = -4 at 5. An operand
// without cells or of another size yields a vector of full size 0, not an empty one of size 6.
TEST(sparse_vector, element_wise_products) {
    const sparse_vector_t<double> a = make(6, {{0, 2}, {2, 3}, {5, 4}});
    const sparse_vector_t<double> b = make(6, {{2, 10}, {3, 1}, {5, -1}});
    EXPECT_EQ(cells_of(a.mul_by_item_new(b)), (cells_t{{2, 30}, {5, -4}}));
    const sparse_vector_t<double> none = a.mul_by_item_new(make(6, {}));
    EXPECT_EQ(none.get_full_size(), 0u);
    EXPECT_EQ(a.mul_by_item_new(make(7, {{0, 1}})).get_full_size(), 0u);

    vec_t<double> dense(6, 0.0);
    dense.set(0, 0.5);
    dense.set(5, 2);
    // Index 2 has a cell, but the dense factor there is 0, so the product is dropped.
    EXPECT_EQ(cells_of(a.mul_by_item_new_dense(dense)), (cells_t{{0, 1}, {5, 8}}));
    EXPECT_EQ(a.mul_by_item_new_dense(vec_t<double>(5, 1.0)).get_full_size(), 0u);
}

TEST(sparse_vector, scaling_may_leave_tiny_cells_that_counters_skip) {
    sparse_vector_t<double> v = make(5, {{1, 1e-10}, {3, 2}});
    // 1e-10 * 1e-10 = 1e-20 stays stored although it counts as zero. The cell count is therefore 2
    // while the nonzero count is 1, until delete_zero_cells removes it; a second call has nothing
    // left and returns false.
    v.mul_num(1e-10);
    EXPECT_EQ(v.get_cell_count(), 2u);
    EXPECT_EQ(v.get_nonzero_cell_count(), 1u);
    EXPECT_EQ(v.get_nonzero_indexes(), (zb::zb_vector<u64>{3}));
    EXPECT_EQ(v.get_nonzero_values(), (zb::zb_vector<double>{2e-10}));
    EXPECT_TRUE(v.delete_zero_cells());
    EXPECT_FALSE(v.delete_zero_cells());
    EXPECT_EQ(v.get_cell_count(), 1u);

    v.mul_num(0.0);
    EXPECT_EQ(v.get_cell_count(), 0u);
    EXPECT_EQ(v.get_full_size(), 5u);

    sparse_vector_t<double> d = make(3, {{0, 4}, {2, 8}});
    // Division by zero leaves the cells untouched.
    d.div_num(0.0);
    EXPECT_EQ(cells_of(d), (cells_t{{0, 4}, {2, 8}}));
    d.div_num(4);
    EXPECT_EQ(cells_of(d), (cells_t{{0, 1}, {2, 2}}));
    // The quotients 1e-20 and 2e-20 leave no cells, unlike the 1e-20 that the scaling above kept.
    d.div_num(1e20);
    EXPECT_EQ(d.get_cell_count(), 0u);
    EXPECT_EQ(cells_of(make(2, {{1, 3}}).minus_new()), (cells_t{{1, -3}}));
}

TEST(sparse_vector, dense_results_and_dot_products) {
    const sparse_vector_t<double> v = make(4, {{1, 2}, {3, -1}});
    vec_t<double> dense(4, 1.0);
    vec_t<double> out(2, 9.0);
    // A dense operand of length 3 does not fit size 4, so the call fails and out keeps its two old
    // items. On success out is resized to 4.
    EXPECT_FALSE(v.add_new_dense(out, vec_t<double>(3, 1.0)));
    EXPECT_EQ(items(out), (std::vector<double>{9, 9}));
    ASSERT_TRUE(v.add_new_dense(out, dense));
    EXPECT_EQ(items(out), (std::vector<double>{1, 3, 1, 0}));
    ASSERT_TRUE(v.sub_new_dense(out, dense));
    EXPECT_EQ(items(out), (std::vector<double>{-1, 1, -1, -2}));

    // Index 2 has no partner in v, leaving 2 * 3 + -1 * 1 = 5. With unequal sizes the dot product
    // is 0, even though index 1 is present in both.
    EXPECT_EQ(v.dot(make(4, {{1, 3}, {2, 5}, {3, 1}})), 5.0);
    EXPECT_EQ(v.dot(make(5, {{1, 3}})), 0.0);
    EXPECT_EQ(v.dot_dense(dense), 1.0);
    EXPECT_EQ(v.dot_dense(vec_t<double>(3, 1.0)), 0.0);
    EXPECT_EQ(v.length_sq(), 5.0);
    EXPECT_EQ(v.sum_items(), 1.0);
    EXPECT_EQ(v.sum_abs_items(), 3.0);
    EXPECT_EQ(v.sum_negative_items(), -1.0);
}

TEST(sparse_vector, dense_conversions) {
    vec_t<double> dense(5, 0.0);
    dense.set(1, 2.5);
    dense.set(4, 1e-17);
    const sparse_vector_t<double> v(dense);
    EXPECT_EQ(v.get_full_size(), 5u);
    EXPECT_EQ(cells_of(v), (cells_t{{1, 2.5}}));
    vec_t<double> back(1, 7.0);
    ASSERT_TRUE(v.get_full_vector(back));
    EXPECT_EQ(items(back), (std::vector<double>{0, 2.5, 0, 0, 0}));

    const sparse_vector_t<double> hollow = make(4, {});
    // Without cells the conversion returns false and empties the output, even though the full size
    // is 4.
    EXPECT_FALSE(hollow.get_full_vector(back));
    EXPECT_TRUE(back.is_empty());
    // The starting ">" shows that the text is appended, which is why the string is cleared before
    // the next call.
    std::string text = ">";
    hollow.full_data_to_string(text);
    EXPECT_EQ(text, ">{empty}");
    text.clear();
    make(4, {{1, 2.5}}).full_data_to_string(text);
    EXPECT_EQ(text, "0 2.5 0 0");
}

// Two vectors without cells are equal if their sizes match, whereas the dense vector calls two
// empty ones unequal. Values may differ by 2^-52 but not by 2^-50.
TEST(sparse_vector, equality) {
    EXPECT_TRUE(make(4, {}).is_equal(make(4, {})));
    EXPECT_FALSE(make(4, {}).is_equal(make(5, {})));
    EXPECT_TRUE(make(4, {{1, 1}}).is_equal(make(4, {{1, 1 + 0x1p-52}})));
    EXPECT_FALSE(make(4, {{1, 1}}).is_equal(make(4, {{1, 1 + 0x1p-50}})));
    EXPECT_FALSE(make(4, {{1, 1}}).is_equal(make(4, {{2, 1}})));
    EXPECT_FALSE(make(4, {{1, 1}}).is_equal(make(4, {})));
}

// The last cell is the double just below 3, a distance of 2^-51, and fails the integer test that 1
// - 2^-53 passes.
TEST(sparse_vector, counts_by_tolerance) {
    const sparse_vector_t<double> v = make(9, {{0, 1 + 0x1p-52}, {1, 1 + 0x1p-50}, {2, 3.0}, {3, 1 - 0x1p-53},
                                               {4, 2.5}, {5, 3 - 0x1p-51}});
    EXPECT_EQ(v.get_1_cell_count(), 2u);  // 1 + 2^-52 and 1 - 2^-53
    EXPECT_EQ(v.get_integer_cell_count(), 3u);  // 1 + 2^-52, 3 and 1 - 2^-53
    EXPECT_FALSE(v.are_all_cells_integers());
    EXPECT_TRUE(make(3, {{0, 4}, {2, -7}}).are_all_cells_integers());
}

// Occupancy is cells over full size, 3 / 12 = 0.25, and prints as 0 for size 0. The indexed text
// ends with a separator after its last cell.
TEST(sparse_vector, texts) {
    EXPECT_STREQ(make(12, {{0, 1}, {4, 2}, {7, 3}}).to_string(), "cells=3; {common=12; occupancy=0.25}");
    EXPECT_STREQ(sparse_vector_t<float>().to_string(), "cells=0; {common=0; occupancy=0}");
    EXPECT_EQ(make(6, {{1, 2.5}, {4, -1}}).data_with_index_to_str(), "[1] 2.500000; [4] -1.000000; ");
}

struct value_text_case {
    double value;
    const char* text;
};

TEST(sparse_vector, cell_value_text) {
    const double inf = std::numeric_limits<double>::infinity();
    // Negative zero loses its sign, and 1 + 2^-52 prints as a plain 1. -2^63, the lowest signed
    // 64-bit integer, is written in full, while 1e19 lies beyond that range and takes the exponent
    // form.
    const std::vector<value_text_case> cases = {
        {3.0, "3"},     {-2.0, "-2"},   {2.5, "2.5"},  {1e19, "1e+19"}, {1e300, "1e+300"},
        {-0.0, "0"},    {inf, "+inf"},  {-inf, "-inf"}, {qnan, "nan"},   {1 + 0x1p-52, "1"},
        {-0x1p63, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_STREQ(sparse_cell_t<double>(0, c.value).value_to_str().c_str(), c.text);
    EXPECT_STREQ(sparse_cell_t<float>(0, 4.0f).value_to_str().c_str(), "4");
    // The text must not show the digits that appear when 0.1f is widened to double, such as
    // 0.100000001.
    EXPECT_STREQ(sparse_cell_t<float>(0, 0.1f).value_to_str().c_str(), "0.1");
}
