/*
 * Checks a nine-slot shape class and the typed array built on it, using expected values worked out
 * by hand. A shape turns its extents into a dimension, an item count and row-major strides. An
 * index tuple becomes a linear position through those strides, and the position becomes a tuple or
 * bracketed text again. The array tests then reach items through the same positions and cover
 * whole-array operations, refusals and the description text. Input out of range is expected to
 * give false, zero or an empty result, with stored items left as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "math/mdn_array.h"
#include "math/mdn_shape.h"

using zb::zb_vector;
using zb::math::create_uinfo;
using zb::math::create_ushape;
using zb::math::mdn_array_t;
using zb::math::mdn_shape;
using zb::u64;
using zb::math::ushape_t;

namespace {

// Copies into a standard vector so that results can be compared with plain std::vector<int>
// literals.
std::vector<int> list(const zb_vector<int>& v) { return {v.begin(), v.end()}; }

}  // namespace

struct shape_case {
    ushape_t extents;
    // One more than the last slot whose extent is not 1, and at least 1: {1, 5, 1, ...} has
    // dimension 2, all ones has 1.
    u64 dimension;
    u64 item_count;
    // A used slot holds the product of the used extents after it; the slots past the dimension
    // hold 0, not 1.
    ushape_t strides;
    const char* shape_text;  // with ", "

    // GoogleTest finds this by argument-dependent lookup and names a failing case by its shape
    // text instead of dumping its bytes.
    friend void PrintTo(const shape_case& c, std::ostream* os) { *os << c.shape_text; }
};

class mdn_shape_layout : public ::testing::TestWithParam<shape_case> {};

TEST_P(mdn_shape_layout, counts_dimensions_items_and_strides) {
    const shape_case& c = GetParam();
    const mdn_shape shape(c.extents);
    EXPECT_EQ(shape.get_dimension(), c.dimension);
    EXPECT_EQ(shape.get_item_count(), c.item_count);
    // Compares all nine slots, so the zeros behind the used dimensions are part of what is
    // checked.
    EXPECT_EQ(shape.get_strides(), c.strides);
    EXPECT_STREQ(shape.get_shape_info_str(), c.shape_text);
}

// For {2, 3, 4} the strides are 3 * 4 = 12, then 4, then 1. A 2 in the last slot makes all nine
// slots count, with stride 2 everywhere before it. A zero extent clears the item count and the
// strides in front of it, but not those behind: {3, 0, 4} gives 0, 4, 1.
INSTANTIATE_TEST_SUITE_P(
    shapes, mdn_shape_layout,
    ::testing::Values(shape_case{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0}, "[1]"},
                      shape_case{{2, 3, 4, 1, 1, 1, 1, 1, 1}, 3, 24, {12, 4, 1, 0, 0, 0, 0, 0, 0}, "[2, 3, 4]"},
                      shape_case{{1, 5, 1, 1, 1, 1, 1, 1, 1}, 2, 5, {5, 1, 0, 0, 0, 0, 0, 0, 0}, "[1, 5]"},
                      // An inner extent of 1 is a dimension of its own.
                      shape_case{{2, 1, 3, 1, 1, 1, 1, 1, 1}, 3, 6, {3, 3, 1, 0, 0, 0, 0, 0, 0}, "[2, 1, 3]"},
                      shape_case{{3, 1, 1, 1, 1, 1, 1, 1, 2}, 9, 6, {2, 2, 2, 2, 2, 2, 2, 2, 1}, "[3, 1, 1, 1, 1, 1, 1, 1, 2]"},
                      shape_case{{3, 0, 4, 1, 1, 1, 1, 1, 1}, 3, 0, {0, 4, 1, 0, 0, 0, 0, 0, 0}, "[3, 0, 4]"},
                      shape_case{{7, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 7, {1, 0, 0, 0, 0, 0, 0, 0, 0}, "[7]"}));

TEST(mdn_shape, six_extent_constructor_fills_the_last_slots_with_one) {
    const mdn_shape shape(2, 3);
    EXPECT_TRUE(shape.is_equal(mdn_shape(ushape_t{2, 3, 1, 1, 1, 1, 1, 1, 1})));
    EXPECT_EQ(shape.get_ushape(), (ushape_t{2, 3, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(shape.is_equal(mdn_shape(3, 2)));  // same counts, other extents
    const mdn_shape defaults;
    EXPECT_TRUE(defaults.is_equal(mdn_shape(1)));
}

TEST(mdn_shape, position_and_tuple_round_trip_on_2_3_4) {
    const mdn_shape shape(2, 3, 4);
    u64 pos = 99;
    // 1 * 12 + 2 * 4 + 3 * 1 = 23, the last of the 24 positions.
    EXPECT_TRUE(shape.get_pos(pos, ushape_t{1, 2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pos, 23u);
    // Index 2 is outside an extent of 2. The refusal also resets pos, which still held 23, so a
    // caller cannot rely on the old value surviving.
    EXPECT_FALSE(shape.get_pos(pos, ushape_t{2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pos, 0u);
    EXPECT_STREQ(shape.get_indexes_str(23, ","), "[1,2,3]");
    // A null separator is accepted and joins the numbers with nothing between them.
    EXPECT_STREQ(shape.get_indexes_str(23, nullptr), "[123]");
    EXPECT_EQ(list(shape.get_indexes_info(0)), (std::vector<int>{0, 0, 0}));
    // 24 is one past the end: the result is an empty list and an empty text, not "[]".
    EXPECT_TRUE(shape.get_indexes_info(24).empty());
    EXPECT_STREQ(shape.get_indexes_str(24), "");
    EXPECT_EQ(list(shape.get_strides_info()), (std::vector<int>{12, 4, 1}));
    EXPECT_STREQ(shape.get_strides_info_str(", "), "[12, 4, 1]");
    EXPECT_STREQ(shape.get_shape_info_str(","), "[2,3,4]");
    EXPECT_STREQ(shape.get_shape_info_str(nullptr), "[234]");
}

TEST(mdn_shape, index_beyond_the_used_dimensions_is_refused) {
    const mdn_shape shape(2, 3);
    for (unsigned slot = 2; slot < 9; ++slot) {
        // Indexes (1, 1) are valid by themselves, so a refusal can only come from the extra slot.
        // Unused slots have stride 0; without the check the tuple would silently share position 4
        // with (1, 1).
        ushape_t tuple{1, 1, 0, 0, 0, 0, 0, 0, 0};
        tuple[slot] = 1;
        u64 pos = 7;
        EXPECT_FALSE(shape.get_pos(pos, tuple)) << "slot " << slot;
        EXPECT_FALSE(shape.check_indexes(tuple)) << "slot " << slot;
    }
    EXPECT_TRUE(shape.check_indexes(ushape_t{1, 2, 0, 0, 0, 0, 0, 0, 0}));
}

// Every index tuple of a shape must have its own position and come back as
// the same tuple and text, whatever extents of 1 sit between larger ones.
TEST(mdn_shape, every_tuple_has_a_distinct_position_and_text) {
    const std::vector<ushape_t> shapes = {
        {2, 1, 3, 1, 1, 1, 1, 1, 1}, {1, 4, 1, 2, 1, 1, 1, 1, 1}, {2, 3, 1, 1, 2, 1, 1, 1, 1},
        {3, 1, 1, 1, 1, 1, 1, 1, 2}, {2, 2, 2, 2, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}};
    for (const ushape_t& extents : shapes) {
        const mdn_shape shape(extents);
        std::set<u64> seen;
        std::set<std::string> texts;
        ushape_t tuple{};
        // Captures by reference, so each call sees the odometer's current tuple. A failing ASSERT
        // returns from this lambda only; the loop outside goes on to the next tuple.
        const auto visit = [&] {
            u64 pos = 0;
            ASSERT_TRUE(shape.get_pos(pos, tuple)) << shape.get_shape_info_str();
            EXPECT_TRUE(seen.insert(pos).second) << "two tuples share position " << pos;
            const zb_vector<int> back = shape.get_indexes_info(pos);
            // Must stop here on a mismatch, as the loop below indexes back up to the shape's
            // dimension.
            ASSERT_EQ(back.size(), shape.get_dimension());
            std::string expected = "[";
            for (u64 k = 0; k < shape.get_dimension(); ++k) {
                EXPECT_EQ(back[k], static_cast<int>(tuple[k]));
                // Index texts use "," by default, while shape texts use ", ".
                expected += (k ? "," : "") + std::to_string(tuple[k]);
            }
            expected += "]";
            EXPECT_EQ(shape.get_indexes_str(pos), expected);
            texts.insert(expected);
        };
        // Odometer over all tuples of the extents.
        for (u64 n = 0; n < shape.get_item_count(); ++n) {
            visit();
            // The last slot turns fastest; a slot that reaches its extent returns to 0 and carries
            // to the left. With {2, 1, 3}, (0, 0, 2) is followed by (1, 0, 0). After the last
            // tuple all slots are 0 again, so the item count has to end the outer loop.
            for (std::size_t k = 9; k-- > 0;) {
                if (++tuple[k] < extents[k]) break;
                tuple[k] = 0;
            }
        }
        EXPECT_EQ(seen.size(), shape.get_item_count());
        EXPECT_EQ(texts.size(), shape.get_item_count());
    }
}

TEST(mdn_shape, variable_names_of_a_block_follow_row_major_order) {
    const mdn_shape shape(2, 3);
    std::vector<std::string> names;
    // Walking positions upward makes the last index vary fastest, which fixes the order of the
    // names.
    for (u64 p = 0; p < shape.get_item_count(); ++p) names.push_back(std::string("x") + shape.get_indexes_str(p, ","));
    EXPECT_EQ(names, (std::vector<std::string>{"x[0,0]", "x[0,1]", "x[0,2]", "x[1,0]", "x[1,1]", "x[1,2]"}));
}

TEST(mdn_shape, zero_extent_holds_no_item) {
    const mdn_shape shape(3, 0, 4);
    u64 pos = 5;
    // Even the all-zero tuple is refused, because no index is below an extent of 0; position 0 is
    // out of range for the same reason.
    EXPECT_FALSE(shape.get_pos(pos, ushape_t{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(shape.get_indexes_info(0).empty());
    EXPECT_STREQ(shape.get_indexes_str(0), "");
}

TEST(mdn_shape, slot_queries_stop_at_slot_eight) {
    const mdn_shape shape(2);
    EXPECT_EQ(shape.get_dim(0), 2u);
    EXPECT_EQ(shape.get_dim(8), 1u);
    // Slots run from 0 to 8. An unused slot reports 1, but a slot beyond them reports 0, so no
    // index can pass check_dim there.
    EXPECT_EQ(shape.get_dim(9), 0u);
    EXPECT_FALSE(shape.check_dim(9, 0));
    EXPECT_FALSE(shape.check_dim(0, 2));
    EXPECT_TRUE(shape.check_dim(0, 1));
    EXPECT_EQ(shape.get_max_dimension(), 9u);
}

TEST(mdn_shape, long_text_is_cut_before_the_closing_bracket) {
    // Uncut, the text would have 6 * 10 digits and 5 * 30 separator characters, 210 in all, more
    // than the 194 kept. Only the text is checked: the product of these extents is far beyond 64
    // bits.
    const mdn_shape shape(4000000000u, 4000000000u, 4000000000u, 4000000000u, 4000000000u, 4000000000u);
    const std::string sep(30, '-');
    const std::string text = shape.get_shape_info_str(sep.c_str());
    ASSERT_EQ(text.size(), 196u);  // 194 characters between the brackets
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.back(), ']');
    EXPECT_EQ(text.substr(1, 10), "4000000000");
}

TEST(mdn_shape, shapes_beyond_32_bit_item_counts_keep_positions_apart) {
    const mdn_shape shape(70000, 70000);
    EXPECT_EQ(shape.get_item_count(), 4900000000ull);
    u64 a = 0;
    u64 b = 0;
    ASSERT_TRUE(shape.get_pos(a, ushape_t{69999, 69999, 0, 0, 0, 0, 0, 0, 0}));
    // With 32-bit products (69999, 69999) would wrap onto this tuple's position.
    ASSERT_TRUE(shape.get_pos(b, ushape_t{8643, 22703, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b, 605032703ull);
    // 69999 * 70000 + 69999 = 4899999999. Less 2^32 that is 605032703, which is also 8643 * 70000
    // + 22703, the position of the second tuple.
    EXPECT_EQ(a, 4899999999ull);
    EXPECT_NE(a, b);
    EXPECT_STREQ(shape.get_indexes_str(a), "[69999,69999]");
}

TEST(mdn_free_functions, uinfo_and_ushape) {
    EXPECT_EQ(list(create_uinfo(ushape_t{3, 4, 1, 1, 1, 1, 1, 1, 1})), (std::vector<int>{3, 4}));
    EXPECT_EQ(list(create_uinfo(ushape_t{2, 3, 1, 4, 1, 1, 1, 1, 1})), (std::vector<int>{2, 3}));
    EXPECT_TRUE(create_uinfo(ushape_t{1, 5, 1, 1, 1, 1, 1, 1, 1}).empty());
    // A leading 0 gives an empty list just as a leading 1 does.
    EXPECT_TRUE(create_uinfo(ushape_t{0, 5, 1, 1, 1, 1, 1, 1, 1}).empty());
    // The shape's own extents are all kept, an inner or trailing 1 included
    // up to the last used dimension (create_uinfo stops at the first 1).
    EXPECT_EQ(list(mdn_shape().get_shape_info()), (std::vector<int>{1}));
    EXPECT_EQ(list(mdn_shape(2, 1, 3).get_shape_info()), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(list(mdn_shape(1, 5).get_shape_info()), (std::vector<int>{1, 5}));
    EXPECT_EQ(list(mdn_shape(4, 2).get_shape_info()), (std::vector<int>{4, 2}));

    // A negative entry and the slots past the end of the list take the fill value, here 1.
    EXPECT_EQ(create_ushape(zb_vector<int>{4, -1, 3}, 1), (ushape_t{4, 1, 3, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(create_ushape(zb_vector<int>{2, 0, 3}, 0), (ushape_t{2, 0, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(create_ushape(zb_vector<int>{}, 5), (ushape_t{5, 5, 5, 5, 5, 5, 5, 5, 5}));
    // Ten entries are too many for nine slots: the whole list is dropped for the fill value rather
    // than cut to nine.
    EXPECT_EQ(create_ushape(zb_vector<int>(10, 2), 1), (ushape_t{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(create_ushape(zb_vector<int>(9, 2), 1), (ushape_t{2, 2, 2, 2, 2, 2, 2, 2, 2}));
}

// ---- arrays

TEST(mdn_array, built_from_extents_holds_zeros) {
    const mdn_array_t<double> a(ushape_t{2, 3, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(a.get_dimension(), 2u);
    EXPECT_EQ(a.get_item_count(), 6u);
    EXPECT_EQ(a.get_item_size(), 8u);
    // The full size is in bytes: 6 items of 8 bytes.
    EXPECT_EQ(a.get_full_size(), 48u);
    EXPECT_EQ(a.get_data(), std::vector<double>(6, 0.0));
    EXPECT_EQ(mdn_array_t<signed char>(ushape_t{2, 2, 1, 1, 1, 1, 1, 1, 1}).get_full_size(), 4u);
    EXPECT_EQ(mdn_array_t<float>(mdn_shape(5)).get_full_size(), 20u);
}

TEST(mdn_array, three_ways_of_addressing_agree) {
    mdn_array_t<double> a(ushape_t{2, 3, 1, 1, 1, 1, 1, 1, 1});
    // The value comes first, then nine indexes. (1, 2) lies at 1 * 3 + 2 = 5.
    EXPECT_TRUE(a.set_by_index(7.5, 1, 2, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(a.get_by_pos(5), 7.5);
    EXPECT_EQ(a.get(ushape_t{1, 2, 0, 0, 0, 0, 0, 0, 0}), 7.5);
    EXPECT_EQ(a.get_by_index(1, 2, 0, 0, 0, 0, 0, 0, 0), 7.5);
    for (unsigned slot = 2; slot < 9; ++slot) {
        ushape_t t{0, 0, 0, 0, 0, 0, 0, 0, 0};
        t[slot] = 1;
        EXPECT_FALSE(a.set(1.0, t)) << "slot " << slot;
    }
    EXPECT_FALSE(a.set_by_index(1.0, 0, 0, 1, 0, 0, 0, 0, 0, 0));
    // A read past the end yields 0, which the caller cannot tell from a stored zero; only the
    // setters report the refusal.
    EXPECT_EQ(a.get_by_pos(6), 0.0);
    EXPECT_FALSE(a.set_by_pos(1.0, 6));
    EXPECT_TRUE(a.set_by_pos(-2.0, 0));
    EXPECT_EQ(a.get_data(), (std::vector<double>{-2.0, 0, 0, 0, 0, 7.5}));
}

TEST(mdn_array, inner_extent_of_one_gives_every_item_its_own_slot) {
    mdn_array_t<int> a(ushape_t{2, 1, 3, 1, 1, 1, 1, 1, 1});
    int v = 0;
    for (unsigned i = 0; i < 2; ++i)
        for (unsigned k = 0; k < 3; ++k) EXPECT_TRUE(a.set_by_index(++v, i, 0, k, 0, 0, 0, 0, 0, 0));
    // The strides are 3, 3, 1, so (1, 0, 0) lands at 3, right behind (0, 0, 2), and the values
    // appear in the order written.
    EXPECT_EQ(a.get_data(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(mdn_array, empty_extent_refuses_every_access) {
    mdn_array_t<signed char> a(ushape_t{0, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(a.get_item_count(), 0u);
    EXPECT_EQ(a.get_full_size(), 0u);
    EXPECT_TRUE(a.get_data().empty());
    EXPECT_FALSE(a.set(1, ushape_t{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(a.set_by_pos(1, 0));
    EXPECT_EQ(a.get_by_pos(0), 0);
    // Whole-array operations must accept an array without items and leave it empty.
    a.set_all(3);
    a.mul(2);
    a.clear();
    EXPECT_TRUE(a.get_data().empty());
}

TEST(mdn_array, whole_array_operations_and_their_refusals) {
    mdn_array_t<double> a(mdn_shape(2, 3));
    mdn_array_t<double> b(mdn_shape(2, 3));
    mdn_array_t<double> other(mdn_shape(3, 2));
    a.set_all(1.5);
    b.set_by_pos(4.0, 2);
    // Copying an array onto itself succeeds, whereas swapping it with itself is refused.
    EXPECT_TRUE(a.copy_from(a));
    EXPECT_FALSE(a.swap(a));
    EXPECT_FALSE(a.swap_data(a));
    // The other array also has 6 items, so the refusal depends on the extents and not on the
    // count.
    EXPECT_FALSE(a.add(other));
    EXPECT_FALSE(a.sub(other));
    EXPECT_FALSE(a.copy_from(other));
    EXPECT_FALSE(a.swap_data(other));
    EXPECT_EQ(a.get_data(), std::vector<double>(6, 1.5));

    EXPECT_TRUE(a.add(b));
    EXPECT_EQ(a.get_by_pos(2), 5.5);
    EXPECT_TRUE(a.add(a));  // itself: doubles
    EXPECT_EQ(a.get_by_pos(2), 11.0);
    EXPECT_TRUE(a.sub(a));
    EXPECT_EQ(a.get_data(), std::vector<double>(6, 0.0));

    EXPECT_TRUE(a.copy_from(b));
    EXPECT_TRUE(a.is_equal(b));
    // Makes the two arrays differ again, 8 against 4 at position 2, so that the swap of data can
    // be seen.
    a.mul(2.0);
    EXPECT_TRUE(a.swap_data(b));
    EXPECT_EQ(a.get_by_pos(2), 4.0);
    EXPECT_EQ(b.get_by_pos(2), 8.0);
}

TEST(mdn_array, swap_exchanges_shapes_sizes_and_items) {
    mdn_array_t<float> a(mdn_shape(4));
    mdn_array_t<float> b(mdn_shape(2, 2));
    a.set_all(1.0f);
    b.set_all(2.0f);
    mdn_array_t<float> wide(mdn_shape(3, 3));
    // Unlike swap_data, swap takes arrays of different shapes, since the shape and sizes move
    // along with the items.
    EXPECT_TRUE(a.swap(wide));
    EXPECT_EQ(a.get_item_count(), 9u);
    EXPECT_EQ(a.get_full_size(), 36u);
    EXPECT_EQ(wide.get_dimension(), 1u);
    EXPECT_EQ(wide.get_data(), std::vector<float>(4, 1.0f));
    // Both sides hold 4 items here; the change of dimension from 1 to 2 shows that the shape moved
    // too.
    EXPECT_TRUE(wide.swap(b));
    EXPECT_EQ(wide.get_dimension(), 2u);
    EXPECT_EQ(wide.get_data(), std::vector<float>(4, 2.0f));
    EXPECT_EQ(b.get_data(), std::vector<float>(4, 1.0f));
}

TEST(mdn_array, integer_items_wrap_around) {
    mdn_array_t<signed char> s8(mdn_shape(1));
    s8.set_by_pos(100, 0);
    s8.mul(2);
    // 200 does not fit in eight signed bits: 200 - 256 = -56. Adding 100 and 100 below wraps the
    // same way.
    EXPECT_EQ(s8.get_by_pos(0), -56);
    mdn_array_t<signed char> other(mdn_shape(1));
    other.set_by_pos(100, 0);
    s8.set_by_pos(100, 0);
    EXPECT_TRUE(s8.add(other));
    EXPECT_EQ(s8.get_by_pos(0), -56);

    mdn_array_t<int> i32(mdn_shape(2));
    mdn_array_t<int> ones(mdn_shape(2));
    i32.set_by_pos(2147483647, 0);
    i32.set_by_pos(-2147483647 - 1, 1);
    ones.set_all(1);
    // Item 0 wraps from the largest int to the smallest, and sub brings it back. Signed overflow
    // is undefined in C++, so plain int addition would not guarantee this.
    EXPECT_TRUE(i32.add(ones));
    EXPECT_EQ(i32.get_by_pos(0), -2147483647 - 1);
    EXPECT_TRUE(i32.sub(ones));
    EXPECT_EQ(i32.get_by_pos(0), 2147483647);
    EXPECT_EQ(i32.get_by_pos(1), -2147483647 - 1);
}

TEST(mdn_array, floating_items_compare_by_value) {
    mdn_array_t<float> a(mdn_shape(2));
    mdn_array_t<float> b(mdn_shape(2));
    a.set_by_pos(0.0f, 0);
    b.set_by_pos(-0.0f, 0);
    // 0.0 and -0.0 differ in their bits but are equal as values, so a bytewise comparison would
    // fail here.
    EXPECT_TRUE(a.is_equal(b));
    a.set_by_pos(std::numeric_limits<float>::quiet_NaN(), 1);
    // A NaN is unequal to itself, so an array holding one is not equal even to itself; a shortcut
    // for the same object would break this.
    EXPECT_FALSE(a.is_equal(a));
    const mdn_array_t<float> e1(mdn_shape(0));
    const mdn_array_t<float> e2(mdn_shape(0));
    EXPECT_TRUE(e1.is_equal(e2));
    // Both hold six zeros, so only the extents tell them apart.
    EXPECT_FALSE(mdn_array_t<float>(mdn_shape(2, 3)).is_equal(mdn_array_t<float>(mdn_shape(3, 2))));
}

TEST(mdn_array, description_text) {
    // full_size counts bytes and data_size counts items. The shape and strides list the used
    // dimensions only, leaving out the filler slots.
    EXPECT_STREQ(mdn_array_t<double>(mdn_shape(2, 3)).to_string(),
                 "{dimension = 2, item_size = 8, item_count = 6, full_size = 48, data_size = 6}; shape = [2, 3]; "
                 "strides = [3, 1]");
    EXPECT_STREQ(mdn_array_t<int>(ushape_t{1, 1, 1, 1, 1, 1, 1, 1, 1}).to_string(),
                 "{dimension = 1, item_size = 4, item_count = 1, full_size = 4, data_size = 1}; shape = [1]; "
                 "strides = [1]");
}
