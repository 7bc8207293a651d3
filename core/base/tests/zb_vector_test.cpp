/*
 * Checks the helpers that zb_vector adds to std::vector, mostly at their edges: empty vectors, a
 * count of zero, integer wrap, NaN and appending a vector to itself. Capacity is compared before
 * and after to tell operations that keep the storage from the one that gives it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/zb_vector.h"

using zb::zb_vector;

TEST(zb_vector, to_string_puts_delimiters_between_elements_only) {
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((zb_vector<int>{1, 2, 3}.to_string(", ")), "1, 2, 3");
    EXPECT_EQ(zb_vector<int>{}.to_string(", "), "");
    EXPECT_EQ(zb_vector<int>{9}.to_string(", "), "9");
    EXPECT_EQ((zb_vector<double>{1, 0.25}.to_string(" ")), "1.000000 0.250000");
    EXPECT_EQ((zb_vector<signed char>{-5, 7}.to_string(",")), "-5,7");
    EXPECT_EQ((zb_vector<unsigned char>{255, 0}.to_string(",")), "255,0");
}

TEST(zb_vector, fill_range_wraps_in_element_type) {
    zb_vector<int> v(7, 0);
    const auto cap = v.capacity();
    v.fill_range(4, 10);
    EXPECT_EQ(v, (zb_vector<int>{10, 11, 12, 13}));
    // Going from 7 elements to 4 does not reallocate.
    EXPECT_EQ(v.capacity(), cap);

    zb_vector<unsigned char> u;
    u.fill_range(3, 254);
    EXPECT_EQ(u, (zb_vector<unsigned char>{254, 255, 0}));
    zb_vector<signed char> s;
    s.fill_range(3, 126);
    // 127 + 1 wraps to -128 in a signed char.
    EXPECT_EQ(s, (zb_vector<signed char>{126, 127, -128}));
    zb_vector<float> f;
    f.fill_range(2, 16777216.0f);
    // 16777216 is 2^24; adding 1 rounds back to the same float.
    EXPECT_EQ(f[0], f[1]);  // past float's integer precision
    v.fill_range(0, 5);
    EXPECT_TRUE(v.empty());
}

TEST(zb_vector, membership_uses_element_equality) {
    zb_vector<double> d{1.0, std::numeric_limits<double>::quiet_NaN(), 0.0};
    // NaN is not equal to itself, so it is not found even though it is stored; -0.0 equals the
    // stored 0.0.
    EXPECT_FALSE(d.is_present(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(d.is_present(-0.0));
    EXPECT_FALSE(d.is_present(2.0));
}

TEST(zb_vector, storage_and_back_operations) {
    zb_vector<int> e;
    // fill() overwrites existing elements and adds none.
    e.fill(7);
    EXPECT_TRUE(e.empty());

    zb_vector<int> v{4, 5};
    EXPECT_EQ(v.back_pop(), 5);
    EXPECT_EQ(v, (zb_vector<int>{4}));

    zb_vector<int> w{1, 2, 3};
    const auto cap = w.capacity();
    w.shrink_back(0);
    EXPECT_EQ(w.size(), 3u);
    w.shrink_back(3);
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(w.capacity(), cap);
    w.release();
    EXPECT_EQ(w.capacity(), 0u);

    zb_vector<int> a{3, 1, 2};
    a.sort();
    EXPECT_EQ(a, (zb_vector<int>{1, 2, 3}));
    zb_vector<int> b;
    b.assign_from(a);
    b.insert_to_end(a);
    EXPECT_EQ(b, (zb_vector<int>{1, 2, 3, 1, 2, 3}));
    // The vector is its own source here: its 6 elements are appended once, giving 12.
    b.insert_to_end(b);
    EXPECT_EQ(b.size(), 12u);
}
