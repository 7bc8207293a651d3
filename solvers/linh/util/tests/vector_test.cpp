// Work vectors, double-double arithmetic, the index set and the sparse
// double-double accumulator.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgSet.h"
#include "solvers/linh/util/HgSparseVectorSum.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

// Tests break the set's invariant through it.
struct hg_set_test_access {
    // pointer_ is indexed by the entry and holds its slot in entry_, or -1 for an entry that is
    // not a member. Both functions return references, so a write through them changes the set
    // itself.
    static std::vector<int>& pointer(HgSet& set) { return set.pointer_; }
    static std::vector<int>& entry(HgSet& set) { return set.entry_; }
};

}  // namespace linh

namespace {

using linh::HgCDouble;
using linh::HgSet;
using linh::HgSparseVectorSum;
using linh::HgVectorBase;

// A vector of dimension n with the given listed (position, value) pairs.
template <typename T>
HgVectorBase<T> listed(int n, const std::vector<std::pair<int, double>>& entries) {
    HgVectorBase<T> v;
    v.setup(n);
    for (auto [p, x] : entries) {
        // index keeps the order in which the pairs are given, while array is addressed by
        // position. A position given twice would be listed twice.
        v.index.data()[v.count++] = p;
        v.array.data()[p] = T(x);
    }
    return v;
}

TEST(hg_cdouble, two_sum_and_two_product_are_exact) {
    double s, e;
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 and the lost 1 must come out
    // as the error term.
    HgCDouble::twoSum(1e16, 1.0, s, e);
    EXPECT_EQ(s, 1e16);
    EXPECT_EQ(e, 1.0);
    // The exact square is 1 + 2^-29 + 2^-60. The last term is too small to fit in a double next to
    // 1, so it has to appear in e.
    const double a = 1.0 + std::ldexp(1.0, -30);
    double p;
    HgCDouble::twoProduct(a, a, p, e);
    EXPECT_EQ(p, 1.0 + std::ldexp(1.0, -29));
    EXPECT_EQ(e, std::ldexp(1.0, -60));
}

TEST(hg_cdouble, floor_and_ceil_see_the_low_part) {
    struct Case {
        const char* name;
        HgCDouble x;
        HgCDouble floor;
        HgCDouble ceil;
    };
    // The high part alone would mislead: 3 - 1e-20 has a high part of 3 but a floor of 2. Near
    // 1e17 doubles are 16 apart, so the ceiling 1e17 + 1 can be held only as a pair.
    const Case cases[] = {
        {"integer_with_tiny_deficit", HgCDouble(3.0, -1e-20), 2.0, 3.0},
        {"integer_with_tiny_excess", HgCDouble(3.0, 1e-20), 3.0, 4.0},
        {"half", HgCDouble(0.5), 0.0, 1.0},
        {"minus_half", HgCDouble(-0.5), -1.0, -0.0},
        {"large_with_half_in_low_part", HgCDouble(1e17, 0.5), 1e17, HgCDouble(1e17, 1.0)},
        {"exact_negative_integer", HgCDouble(-4.0), -4.0, -4.0},
    };
    for (const Case& c : cases) {
        // Subtracting before rounding compares both parts. Comparing the rounded values would not
        // tell 1e17 from 1e17 + 1.
        EXPECT_EQ((floor(c.x) - c.floor).value(), 0.0) << c.name;
        EXPECT_EQ((ceil(c.x) - c.ceil).value(), 0.0) << c.name;
    }
}

TEST(hg_cdouble, sums_keep_what_doubles_lose) {
    HgCDouble x(1e16);
    x += 1.0;
    x += -1e16;
    EXPECT_EQ(x.value(), 1.0);
    HgCDouble y = HgCDouble(1.0) * (1.0 + std::ldexp(1.0, -30));
    HgCDouble z = y * HgCDouble(1.0 + std::ldexp(1.0, -30));
    // The product is 1 + 2^-29 + 2^-60, so taking away the first two terms leaves the part a plain
    // double would have lost.
    z -= 1.0 + std::ldexp(1.0, -29);
    EXPECT_EQ(z.value(), std::ldexp(1.0, -60));
    // Both parts have to change sign: -2 + 0.5 is -1.5, and flipping the high part alone would
    // give 2.5.
    EXPECT_EQ(linh::abs(HgCDouble(-2.0, 0.5)).value(), 1.5);
}

// Clearing is sparse up to 30% fill: an unlisted stale value survives a
// sparse clear and is wiped by a dense one.
TEST(hg_vector_base, clear_goes_dense_only_above_thirty_percent) {
    struct Case {
        int listed;
        bool dense;
    };
    // Three of ten is exactly 30% and still clears sparsely; four is the first count above it.
    for (Case c : {Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.listed);
        HgVectorBase<double> v;
        v.setup(10);
        for (int i = 0; i < c.listed; i++) {
            v.index.data()[v.count++] = i;
            v.array.data()[i] = 1.0;
        }
        v.array.data()[9] = 7.0;  // stale, unlisted
        v.syntheticTick = 3;
        v.clear();
        EXPECT_EQ(v.count, 0);
        EXPECT_EQ(v.syntheticTick, 0);
        for (int i = 0; i < c.listed; i++) EXPECT_EQ(v.array.data()[i], 0.0);
        EXPECT_EQ(v.array.data()[9], c.dense ? 0.0 : 7.0);
    }
}

TEST(hg_vector_base, re_index_rebuilds_only_invalid_or_long_lists) {
    struct Case {
        const char* name;
        int count;
        bool rebuilt;
    };
    // The array holds three nonzeros in all cases, but a count of 1 is within ten percent of the
    // dimension, so its incomplete list is trusted and left as it is. A count of -1 marks the list
    // as invalid.
    for (Case c : {Case{"at ten percent", 1, false}, Case{"above ten percent", 2, true}, Case{"invalid", -1, true}}) {
        SCOPED_TRACE(c.name);
        HgVectorBase<double> v;
        v.setup(10);
        v.array.data()[2] = 1.0;
        // NaN compares unequal to zero, so a rebuild must list it instead of losing it.
        v.array.data()[5] = std::numeric_limits<double>::quiet_NaN();
        v.array.data()[7] = -3.0;
        // The list starts out of order, so the ascending 2, 5, 7 further down shows that it was
        // really rebuilt.
        v.index.data()[0] = 7;
        v.index.data()[1] = 2;
        v.count = c.count;
        v.reIndex();
        if (c.rebuilt) {
            ASSERT_EQ(v.count, 3);
            EXPECT_EQ(v.index.data()[0], 2);
            EXPECT_EQ(v.index.data()[1], 5);
            EXPECT_EQ(v.index.data()[2], 7);
        } else {
            EXPECT_EQ(v.count, c.count);
            EXPECT_EQ(v.index.data()[0], 7);
        }
    }
}

TEST(hg_vector_base, tight_drops_small_values) {
    // The cut is made on the magnitude: 1e-15 and -5e-15 go, and their array values are set to
    // zero along with their removal from the list.
    auto v = listed<double>(6, {{0, 1e-15}, {3, 2.0}, {4, -1e-14}, {5, -5e-15}});
    v.tight();
    ASSERT_EQ(v.count, 2);
    EXPECT_EQ(v.index.data()[0], 3);
    EXPECT_EQ(v.index.data()[1], 4);  // exactly 1e-14 is kept
    EXPECT_EQ(v.array.data()[0], 0.0);
    EXPECT_EQ(v.array.data()[5], 0.0);

    auto dense = listed<HgCDouble>(4, {{1, 1e-15}, {2, 1.0}});
    // Without a valid list the values are filtered over the whole array, and the count stays -1
    // instead of turning into a valid one.
    dense.count = -1;
    dense.tight();
    EXPECT_EQ(dense.count, -1);
    EXPECT_EQ(dense.array.data()[1].hi, 0.0);
    EXPECT_EQ(dense.array.data()[2].value(), 1.0);
}

TEST(hg_vector_base, saxpy_keeps_cancelled_positions_listed_once) {
    auto pivot = listed<double>(5, {{1, 1.0}, {3, 2.0}});
    auto v = listed<double>(5, {{1, -1.0}});
    // Position 1 becomes -1 + 1 = 0 but is stored as a tiny nonzero placeholder. A true zero would
    // look like an unlisted position, and the next update would list it a second time. Position 3
    // is new and goes to the end of the list.
    v.saxpy(1.0, &pivot);
    ASSERT_EQ(v.count, 2);
    EXPECT_EQ(v.index.data()[1], 3);
    EXPECT_EQ(v.array.data()[1], linh::kHgZeroPlaceholder);
    EXPECT_EQ(v.array.data()[3], 2.0);
    // Now position 3 cancels, 2 - 2, while position 1 is filled again from its placeholder. The
    // count stays 2.
    v.saxpy(-1.0, &pivot);
    EXPECT_EQ(v.count, 2);
    EXPECT_EQ(v.array.data()[3], linh::kHgZeroPlaceholder);

    auto empty = listed<double>(5, {});
    empty.count = -1;
    // A pivot with a negative count offers no listed positions, so nothing is added.
    v.saxpy(3.0, &empty);
    EXPECT_EQ(v.count, 2);
}

// The four mixes of value types: a double-double operand turns the update
// compensated, so 1e16 + 1 - 1e16 comes out as 1 (0 in plain doubles).
TEST(hg_vector_base, saxpy_in_double_double_keeps_small_terms) {
    auto big_d = listed<double>(1, {{0, 1e16}});
    auto one_d = listed<double>(1, {{0, 1.0}});
    auto big_c = listed<HgCDouble>(1, {{0, 1e16}});
    auto one_c = listed<HgCDouble>(1, {{0, 1.0}});

    HgVectorBase<HgCDouble> acc;
    acc.setup(1);
    acc.saxpy(1.0, &big_d);
    acc.saxpy(1.0, &one_d);
    acc.saxpy(-1.0, &big_d);
    EXPECT_EQ(acc.array.data()[0].value(), 1.0);

    acc.clear();
    // This round mixes the types: a double-double factor with a double-double pivot, a double
    // factor with a double-double pivot, and a double-double factor with a double pivot.
    acc.saxpy(HgCDouble(1.0), &big_c);
    acc.saxpy(1.0, &one_c);
    acc.saxpy(HgCDouble(-1.0), &big_d);
    EXPECT_EQ(acc.array.data()[0].value(), 1.0);

    // A double vector keeps only the rounded sum after each update.
    HgVectorBase<double> plain;
    plain.setup(1);
    plain.saxpy(HgCDouble(1e16), &one_d);
    // The sum is rounded to double on storing, so the 1 is lost here and the next update cancels
    // to exactly zero, which is stored as the placeholder.
    plain.saxpy(1.0, &one_c);
    EXPECT_EQ(plain.array.data()[0], 1e16);
    plain.saxpy(-1.0, &big_d);
    EXPECT_EQ(plain.array.data()[0], linh::kHgZeroPlaceholder);
}

TEST(hg_vector_base, copy_converts_and_takes_the_list) {
    auto from = listed<HgCDouble>(4, {{2, 0.0}});
    // The low part is too small to survive the conversion, so the double vector receives exactly
    // 1.
    from.array.data()[2] = HgCDouble(1.0, 1e-20);
    from.syntheticTick = 5;
    HgVectorBase<double> to;
    to.setup(4);
    to.array.data()[1] = 9.0;
    // The 9.0 is not listed and the list is marked invalid, so the copy has to wipe the whole
    // target array to get rid of it.
    to.count = -1;
    to.copy(&from);
    EXPECT_EQ(to.count, 1);
    EXPECT_EQ(to.index.data()[0], 2);
    EXPECT_EQ(to.array.data()[2], 1.0);
    EXPECT_EQ(to.array.data()[1], 0.0);
    EXPECT_EQ(to.syntheticTick, 5);

    auto dense = listed<double>(3, {{0, 4.0}});
    // A negative count is copied as it stands, but the values are not: they are reached through
    // the list, so the 4.0 stays behind and the target is all zeros.
    dense.count = -2;
    HgVectorBase<HgCDouble> back;
    back.setup(3);
    back.copy(&dense);
    EXPECT_EQ(back.count, -2);
    for (auto& x : back.array) EXPECT_EQ(x.value(), 0.0);
}

TEST(hg_vector_base, norm2_sums_listed_squares) {
    auto v = listed<double>(4, {{0, 3.0}, {2, 4.0}});
    EXPECT_EQ(v.norm2(), 25.0);
    v.count = -1;
    // The values 3 and 4 are still in the array, but a sum over an invalid list covers nothing.
    EXPECT_EQ(v.norm2(), 0.0);
    // The square is 1 + 2^-29 + 2^-60, and the last term ends up in the low part.
    auto c = listed<HgCDouble>(2, {{0, 1.0 + std::ldexp(1.0, -30)}});
    HgCDouble n = c.norm2();
    EXPECT_EQ(n.hi, 1.0 + std::ldexp(1.0, -29));
    EXPECT_EQ(n.lo, std::ldexp(1.0, -60));
}

TEST(hg_vector_base, is_equal_compares_whole_index_and_values) {
    auto a = listed<double>(4, {{1, 2.0}});
    auto b = listed<double>(4, {{1, 2.0}});
    EXPECT_TRUE(a.isEqual(b));
    b.index.data()[3] = 2;  // stale entry beyond count
    EXPECT_FALSE(a.isEqual(b));
    b.index.data()[3] = a.index.data()[3];
    b.array.data()[0] = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal even to itself, so vectors with the same contents differ once one is present.
    a.array.data()[0] = b.array.data()[0];
    EXPECT_FALSE(a.isEqual(b));
    a.array.data()[0] = b.array.data()[0] = 0;
    b.syntheticTick = 1;
    EXPECT_FALSE(a.isEqual(b));
    b.syntheticTick = 0;
    // The pack count takes no part in the comparison, unlike syntheticTick above.
    b.packCount = 3;
    EXPECT_TRUE(a.isEqual(b));
}

TEST(hg_vector_base, pack_copies_the_list_only_when_asked) {
    auto v = listed<double>(4, {{3, 1.5}, {0, -2.0}});
    // A marker value: without packFlag the call must leave it alone.
    v.packCount = 7;
    v.pack();
    EXPECT_EQ(v.packCount, 7);
    v.packFlag = true;
    v.pack();
    // The request is used up by the call, so packing again needs the flag set again.
    EXPECT_FALSE(v.packFlag);
    ASSERT_EQ(v.packCount, 2);
    EXPECT_EQ(v.packIndex.data()[0], 3);
    EXPECT_EQ(v.packValue.data()[1], -2.0);
}

TEST(hg_vector_base, hyper_sparse_buffers_come_on_first_use) {
    HgVectorBase<double> v;
    v.setup(8);
    EXPECT_TRUE(v.charWork.empty());
    EXPECT_TRUE(v.intWork.empty());
    v.hyperSparseWork();
    EXPECT_EQ(v.charWork.size(), 8u + linh::kHgCharWorkExtra);
    // Four integers per position: 4 * 8 = 32.
    EXPECT_EQ(v.intWork.size(), 32u);
    // Once the buffers are in use, a new setup resizes them to the new dimension.
    v.setup(3);
    EXPECT_EQ(v.charWork.size(), 3u + linh::kHgCharWorkExtra);
}

TEST(hg_set, add_remove_and_membership) {
    HgSet s;
    EXPECT_FALSE(s.setup(0, 5));
    EXPECT_FALSE(s.setup(3, -1));
    // Refused setups leave the set without a valid state, and debug reports that as false.
    EXPECT_FALSE(s.debug());
    ASSERT_TRUE(s.setup(2, 5, false, nullptr, true));
    EXPECT_FALSE(s.add(-1));
    for (int e : {1, 4, 9}) EXPECT_TRUE(s.add(e));  // 9 grows the pointers
    // A duplicate is refused and the set is unchanged; the count further down relies on it.
    EXPECT_FALSE(s.add(9));
    EXPECT_TRUE(s.in(9));
    EXPECT_FALSE(s.in(10));
    EXPECT_FALSE(s.in(-3));
    EXPECT_TRUE(s.remove(1));  // the last entry moves into slot 0
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.entry().data()[0], 9);
    EXPECT_FALSE(s.remove(1));
    EXPECT_FALSE(s.remove(11));
    EXPECT_TRUE(s.debug());
    s.clear();
    EXPECT_EQ(s.count(), 0);
    EXPECT_FALSE(s.in(4));
}

TEST(hg_set, operations_without_setup_set_it_up) {
    HgSet a;
    EXPECT_TRUE(a.add(6));
    EXPECT_TRUE(a.in(6));
    EXPECT_TRUE(a.debug());
    HgSet b;
    // The removal fails, yet it sets the set up on the way, so the check below succeeds.
    EXPECT_FALSE(b.remove(0));
    EXPECT_TRUE(b.debug());
}

TEST(hg_set, debug_report_goes_to_its_stream) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    HgSet s;
    s.setup(1, 3, true, f);
    s.add(2);
    s.print();
    // A stream open for both writing and reading needs a repositioning between the two, and this
    // also goes back to the start of the report.
    std::rewind(f);
    char buf[256] = {};
    size_t n = fread(buf, 1, sizeof(buf) - 1, f);
    // The stream belongs to the test. It is closed while the set still exists, so the set must not
    // write to it after this point, not even on destruction.
    fclose(f);
    EXPECT_GT(n, 0u);
    EXPECT_NE(std::string(buf).find("Set(1, 3):"), std::string::npos);
}

// debug() names the first broken invariant in its own words, then dumps the set.
TEST(hg_set, debug_names_the_broken_invariant) {
    using access = linh::hg_set_test_access;
    struct Case {
        const char* what;
        std::function<void(HgSet&)> corrupt;
        const char* line;
    };
    // Each corruption starts from a set where 1 sits in slot 0 and 4 in slot 1. Writing 7 as the
    // pointer of 4 leaves the slot range, writing 3 into slot 0 contradicts the pointer of 1, and
    // clearing the pointer of 4 leaves one pointer for two members.
    const Case cases[] = {
        {"pointer beyond the members", [](HgSet& s) { access::pointer(s).data()[4] = 7; },
         "HgSet: ERROR pointer_[4] = 7 is not in [0, 2]\n"},
        {"slot holding another entry", [](HgSet& s) { access::entry(s).data()[0] = 3; },
         "HgSet: ERROR entry_[0] is 3, not 1\n"},
        {"member without a pointer", [](HgSet& s) { access::pointer(s).data()[4] = -1; },
         "HgSet: ERROR pointer_ has 1 pointers, not 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        HgSet s;
        ASSERT_TRUE(s.setup(2, 5, true, f));
        s.add(1);
        s.add(4);
        c.corrupt(s);
        EXPECT_FALSE(s.debug());
        std::rewind(f);
        std::string text(512, '\0');
        // Cuts the buffer down to the bytes actually read, so no padding is searched.
        text.resize(fread(text.data(), 1, text.size(), f));
        fclose(f);
        // A match at position 0 means the message comes before everything else in the report.
        EXPECT_EQ(text.rfind(c.line, 0), 0u) << text;
        EXPECT_NE(text.find("Set(2, 5):"), std::string::npos) << "the dump follows";
    }
}

TEST(hg_sparse_vector_sum, cancelled_sums_stay_touched) {
    HgSparseVectorSum s;
    s.setDimension(5);
    s.add(3, 1e16);
    s.add(1, 2.0);
    s.add(3, 1.0);
    s.add(3, -1e16);
    EXPECT_EQ(s.getValue(3), 1.0);
    s.add(1, -2.0);
    // After 2 - 2 the slot holds the smallest positive normal double instead of zero, which keeps
    // it marked as touched.
    EXPECT_EQ(s.getValue(1), 2.2250738585072014e-308);
    // Adding to the cancelled position must not list it again, so two indices remain, in the order
    // of first touch: 3, then 1.
    s.add(1, 1.0);
    ASSERT_EQ(s.nonzeroIndices.size(), 2u);
    EXPECT_EQ(s.nonzeroIndices.data()[0], 3);
    EXPECT_EQ(s.nonzeroIndices.data()[1], 1);
    s.clear();
    EXPECT_TRUE(s.nonzeroIndices.empty());
    for (auto& v : s.values) EXPECT_EQ(v.value(), 0.0);
}

}  // namespace
