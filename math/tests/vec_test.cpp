/*
 * Checks the dense vector on small literal inputs, mainly at the edges of its rules: values near
 * the tolerances, empty operands, unequal lengths, overlapping copies and ranges that would
 * overflow. Vectors are built by appending one value at a time and read back as std::vector, so
 * whole contents can be compared exactly. Where rounding matters, expected values are computed
 * with the same steps as the code under test. Each test builds its own vectors and depends on no
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "math/tests/vec_check.h"
#include "math/vec.h"

using math_test::items;
using math_test::qnan;
using zb::u64;
using zb::math::vec_t;

namespace {

// Appends value by value, so an empty list leaves a default vector.
template <typename T>
vec_t<T> make(std::initializer_list<T> values) {
    vec_t<T> v;
    for (T x : values) v.expand(1, x);
    return v;
}

constexpr double plus_inf = std::numeric_limits<double>::infinity();

}  // namespace

struct equality_case {
    const char* name;
    std::vector<double> a;
    std::vector<double> b;
    bool equal;
};

TEST(vec, is_equal_uses_the_zero_tolerance_and_refuses_empty_vectors) {
    // Two empty vectors are unequal because is_equal returns false for no data before it compares
    // sizes. Near 1 a double step is 2^-52, so two steps pass and three fail.
    const std::vector<equality_case> cases = {
        {"both empty", {}, {}, false},
        {"one empty", {}, {1}, false},
        {"sizes differ", {1, 2}, {1}, false},
        {"within 2^-51", {1}, {1 + 0x1p-51}, true},
        {"3 ulps off", {1}, {1 + 3 * 0x1p-52}, false},
        {"NaN", {qnan}, {qnan}, false},
        {"same", {1, -2, 0.5}, {1, -2, 0.5}, true},
    };
    for (const auto& c : cases) {
        vec_t<double> a, b;
        for (double x : c.a) a.expand(1, x);
        for (double x : c.b) b.expand(1, x);
        EXPECT_EQ(a.is_equal(b), c.equal) << c.name;
    }
    // The float tolerance is wider: 2^-22 is two float steps above 1 and passes, 2^-21 is four and
    // fails.
    EXPECT_TRUE(make<float>({1.0f}).is_equal(make<float>({1.0f + 0x1p-22f})));
    EXPECT_FALSE(make<float>({1.0f}).is_equal(make<float>({1.0f + 0x1p-21f})));
}

TEST(vec, counts_and_sums_skip_values_within_the_zero_tolerance) {
    EXPECT_TRUE(make<double>({0x1p-51, -0x1p-51}).is_all_zero());
    // An empty vector passes because the loop finds no nonzero item.
    EXPECT_TRUE(vec_t<double>().is_all_zero());
    const vec_t<double> tiny = make<double>({1e-16});
    EXPECT_EQ(tiny.calc_nonzero_item_count(), 0u);
    EXPECT_EQ(tiny.sum_items(), 0.0);
    EXPECT_EQ(tiny.sum_abs_items(), 0.0);
    // sum_positive_items tests only x > 0, so it keeps the 1e-16 that sum_items and sum_abs_items
    // skip as zero.
    EXPECT_EQ(tiny.sum_positive_items(), 1e-16);
    EXPECT_EQ(make<double>({1, 1 + 0x1p-52, 0.5}).calc_1_item_count(), 2u);
    const vec_t<double> mixed = make<double>({3, -2, 0.5, -0.25, qnan});
    // NaN is not within the tolerance of zero, so it is counted and also carries through the sum.
    EXPECT_EQ(mixed.calc_nonzero_item_count(), 5u);
    EXPECT_TRUE(std::isnan(mixed.sum_items()));
    EXPECT_EQ(make<double>({3, -2, 0.5, -0.25}).sum_abs_items(), 5.75);
    EXPECT_EQ(make<double>({3, -2, 0.5, -0.25}).sum_negative_items(), -2.25);
}

TEST(vec, integer_test_accepts_fractions_within_the_integer_tolerance) {
    // 0.9999999999999999 is about 1.1e-16 below 1 and counts as an integer; at 1e-15 below, the
    // value on the next line does not.
    EXPECT_EQ(make<double>({1, 2.5, -3, 0.9999999999999999}).calc_integer_item_count(), 3u);
    EXPECT_EQ(make<double>({0.999999999999999}).calc_integer_item_count(), 0u);
    // The one that counts is infinity, as the next check confirms; NaN is refused.
    EXPECT_EQ(make<double>({plus_inf, qnan}).calc_integer_item_count(), 1u);
    EXPECT_TRUE(make<double>({1, -7, plus_inf}).are_all_items_integers());
    EXPECT_FALSE(make<double>({1, 2.5, 3}).are_all_items_integers());
    EXPECT_TRUE(make<float>({1.0f - 0x1p-24f}).are_all_items_integers());
    EXPECT_TRUE(vec_t<float>().are_all_items_integers());
}

TEST(vec, division_by_a_scalar_multiplies_by_one_reciprocal) {
    vec_t<double> v = make<double>({3, 7});
    // 1e-16 is within the zero tolerance, so div_num returns without a change. 1e-15 is outside it
    // and does divide.
    v.div_num(1e-16);
    EXPECT_EQ(items(v), (std::vector<double>{3, 7}));
    v.div_num(1e-15);
    // Repeats the code's own rounding: 3 * (1 / 1e-15) can differ in the last bit from 3 / 1e-15,
    // and the comparison is exact.
    const double r = 1 / 1e-15;
    EXPECT_EQ(items(v), (std::vector<double>{3 * r, 7 * r}));
    const vec_t<double> w = make<double>({10});
    EXPECT_EQ(w.div_num_new(3).get(0), 10 * (1.0 / 3));
    EXPECT_EQ(w.div_num_new(0).get(0), 10.0);
    EXPECT_EQ(w.get(0), 10.0);
}

TEST(vec, normalize_scales_to_unit_length_or_leaves_alone) {
    vec_t<double> v = make<double>({3, 4});
    v.normalize();
    // The squared length is 25, so the factor is 0.2, and 3 * 0.2 rounds to 0.6000000000000001 in
    // double.
    EXPECT_EQ(items(v), (std::vector<double>{0.6000000000000001, 0.8}));
    EXPECT_TRUE(v.is_normalized());
    // Squared lengths of 1, 0 and 0 make normalize return before scaling. The loop variable is a
    // copy because the items of a braced list are const.
    for (auto same : {make<double>({1, 0}), make<double>({0, 0}), vec_t<double>()}) {
        const std::vector<double> before = items(same);
        same.normalize();
        EXPECT_EQ(items(same), before);
    }
    vec_t<float> f = make<float>({3.0f, 4.0f});
    f.normalize();
    EXPECT_EQ(items(f), (std::vector<float>{3.0f * 0.2f, 4.0f * 0.2f}));
    EXPECT_EQ(vec_t<double>().length(), 0.0);
    EXPECT_FALSE(vec_t<double>().is_normalized());
    EXPECT_EQ(make<double>({3, 4}).length(), 5.0);
    // NaN > 0 is false, so length tests for NaN separately; otherwise it would return 0 here.
    EXPECT_TRUE(std::isnan(make<double>({qnan}).length()));
}

TEST(vec, operations_with_another_vector_use_the_common_prefix) {
    const vec_t<double> a = make<double>({1, 2, 3});
    const vec_t<double> b = make<double>({10, 20});
    EXPECT_EQ(make<double>({1, 2, 3}).dot(make<double>({4, 5})), 14.0);
    EXPECT_EQ(a.dot(vec_t<double>()), 0.0);
    // In-place add keeps the third item, which has no partner. add_new first copies only the
    // common prefix, so its result has two items.
    EXPECT_EQ(items(vec_t<double>(a).add(b)), (std::vector<double>{11, 22, 3}));
    EXPECT_EQ(items(a.add_new(b)), (std::vector<double>{11, 22}));
    EXPECT_EQ(items(a.sub_new(b)), (std::vector<double>{-9, -18}));
    EXPECT_EQ(items(a.mul_by_item_new(b)), (std::vector<double>{10, 40}));
    EXPECT_EQ(items(b.div_by_item_new(a)), (std::vector<double>{10, 10}));
    EXPECT_TRUE(a.add_new(vec_t<double>()).is_empty());
    vec_t<double> self = a;
    self.add(self);
    EXPECT_EQ(items(self), (std::vector<double>{2, 4, 6}));
    // Unlike div_num, element-wise division has no zero check: 1 / 0 gives infinity and 0 / 0
    // gives NaN.
    vec_t<double> z = make<double>({1, 0});
    z.div_by_item(make<double>({0, 0}));
    EXPECT_TRUE(std::isinf(z.get(0)));
    EXPECT_TRUE(std::isnan(z.get(1)));
}

TEST(vec, parts_of_vectors) {
    vec_t<double> v(3);
    // A shorter source overwrites only the first items and leaves the tail, while a longer one is
    // refused before anything is written.
    EXPECT_TRUE(v.fill_from(make<double>({1, 2})));
    EXPECT_EQ(items(v), (std::vector<double>{1, 2, 0}));
    EXPECT_FALSE(v.fill_from(make<double>({1, 2, 3, 4})));
    EXPECT_EQ(items(v), (std::vector<double>{1, 2, 0}));
    EXPECT_TRUE(v.fill_from(vec_t<double>()));
    EXPECT_EQ(items(v), (std::vector<double>{1, 2, 0}));

    const vec_t<double> w = make<double>({1, 2, 3, 4});
    EXPECT_EQ(items(w.get_part(1, 2)), (std::vector<double>{2, 3}));
    EXPECT_TRUE(w.get_part(4, 0).is_empty());
    // A length of 0 returns an empty part before the position is looked at, so even 99 is
    // accepted.
    EXPECT_TRUE(w.get_part(99, 0).is_empty());

    vec_t<double> up = make<double>({1, 2, 3, 4, 5});
    // The target lies after the source in the same buffer, so the copy must run backward; a
    // forward one would spread the first item and give 1, 1, 1, 1, 5. The next case moves the
    // other way and needs a forward copy.
    up.set_data_part(1, 3, up, 0);
    EXPECT_EQ(items(up), (std::vector<double>{1, 1, 2, 3, 5}));
    vec_t<double> down = make<double>({1, 2, 3, 4, 5});
    down.set_data_part(0, 3, down, 2);
    EXPECT_EQ(items(down), (std::vector<double>{3, 4, 5, 4, 5}));
    vec_t<double> other = make<double>({0, 0, 0});
    other.set_data_part(1, 2, w, 2);
    EXPECT_EQ(items(other), (std::vector<double>{0, 3, 4}));
}

TEST(vec, ranges_outside_the_vector_are_refused_without_touching_memory) {
    vec_t<double> v = make<double>({1, 2, 3});
    EXPECT_TRUE(v.get_part(2, 2).is_empty());
    // Here pos + n would wrap around to 1 and look valid. has_range avoids the sum by checking pos
    // against the size first, then n against what remains.
    EXPECT_TRUE(v.get_part(~0ull, 2).is_empty());
    v.set_data_part(2, 2, v, 0);
    v.set_data_part(0, 2, v, ~0ull - 1);
    v.insert_at(4, 9.0);
    v.insert_at(7, 2, 9.0);
    EXPECT_EQ(items(v), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(v.has_index(2));
    EXPECT_FALSE(v.has_index(3));
    // An empty range at the very end is valid, which is also why insert_at accepts position 3
    // below and appends.
    EXPECT_TRUE(v.has_range(3, 0));
    EXPECT_FALSE(v.has_range(2, ~0ull));
    v.insert_at(3, 4.0);
    v.insert_at(0, 2, 0.5);
    EXPECT_EQ(items(v), (std::vector<double>{0.5, 0.5, 1, 2, 3, 4}));
}

TEST(vec, sizing_keeps_or_frees_the_buffer) {
    vec_t<double> v(100, 1.0);
    v.clear(false);
    EXPECT_EQ(v.size(), 0u);
    v.resize(50, 2.0);
    // Shrinking must keep the buffer, so the pointer taken here has to match after the resize to
    // 10. Only clear(true) gives the memory back, leaving a null pointer.
    const double* kept = v.get_data();
    v.resize(10, 0.0);
    EXPECT_EQ(v.get_data(), kept);
    v.expand(2, 3.0);
    EXPECT_EQ(v.size(), 12u);
    EXPECT_EQ(v.get(11), 3.0);
    v.clear(true);
    EXPECT_EQ(v.get_data(), nullptr);
    v.assign(3, vec_t<double>::zero);
    EXPECT_EQ(items(v), (std::vector<double>(3, 0.0)));
}

TEST(vec, minus_flips_the_sign_of_zero) {
    const vec_t<double> v = make<double>({0.0});
    // Negation turns 0.0 into -0.0, which 0.0 - x would not. The two compare equal, so the sign
    // bit is tested.
    EXPECT_TRUE(std::signbit(v.minus_new().get(0)));
    EXPECT_EQ(items(make<double>({1, -2}).minus()), (std::vector<double>{-1, 2}));
}

struct text_case {
    std::vector<double> values;
    const char* delimiter;
    int decimals;
    std::string text;
};

TEST(vec, text_form) {
    // A null delimiter joins with nothing, and percent signs in a delimiter are copied literally.
    // In the last row the number takes 19 of the 42 characters a piece can hold, so the delimiter
    // is cut to 23.
    const std::vector<text_case> cases = {
        {{}, " ", 5, "{empty}"},
        {{1, 2.5, -3}, " ", 5, "1 2.5 -3"},
        {{1, 2.5, -3}, ", ", 5, "1, 2.5, -3"},
        {{1, 2.5, -3}, nullptr, 5, "12.5-3"},
        {{1.0 / 3}, " ", 3, "0.333"},
        {{123456}, " ", 5, "1.2346e+05"},
        {{7}, ", ", 5, "7"},
        {{1, 2}, "%d%%", 5, "1%d%%2"},
        {{1.0 / 3, 2}, " | that is a long delimiter going on", 17,
         "0.33333333333333331 | that is a long delim2"},
    };
    for (const auto& c : cases) {
        vec_t<double> v;
        for (double x : c.values) v.expand(1, x);
        EXPECT_EQ(v.to_string(c.delimiter, c.decimals), c.text);
    }
    // Nine digits reveal the float's rounding, since the value is widened to double before
    // printing.
    EXPECT_EQ(make<float>({0.1f}).to_string(" ", 9), "0.100000001");
    // Format "%.5g" (4 characters) leaves room for 38 delimiter characters.
    const std::string long_delimiter(40, '-');
    EXPECT_EQ(make<double>({1, 2}).to_string(long_delimiter.c_str(), 5), "1" + std::string(38, '-') + "2");
}
