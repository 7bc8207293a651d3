/*
 * Pins down the value rules of the types that describe a linear program: near comparison and
 * number text, row borders and kinds, column bounds and variable types, and the mapping from block
 * elements to column indexes. Many tests loop over a table of cases, and several stream the inputs
 * into the failure text so that the failing row can be found. Kind and bounds are stored
 * separately: simple setters change one and leave the other, while the constructors, set_var_type
 * and the validate methods may adjust them together. Text checks compare whole strings, so a
 * change in padding, sign or wording shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/lp_types.h"
#include "model/tests/special_values.h"

using zb::lp::c_infinity;
using zb::lp::column_info;
using zb::lp::ineq_type;
using zb::lp::row_info;
using zb::lp::var_scope_type;
using zb::lp::var_type;
using zb::lp::variable_block_info;
using zb::testing::inf;
using zb::testing::qnan;

TEST(lp_types, near_test_is_inclusive_at_two_epsilon_and_rejects_nan) {
    struct near_case {
        double v;
        double x;
        bool near;
    };
    // The tolerance is absolute and equals 2^-51, twice the double epsilon of 2^-52; a difference
    // of exactly 2^-51 is still near, 2^-50 is not. Equal infinities must count as near although
    // inf - inf is NaN, so a bare difference test would reject them.
    const std::vector<near_case> cases = {
        {0.0, 0.0, true},
        {0x1p-51, 0.0, true},
        {-0x1p-51, 0.0, true},
        {0x1p-50, 0.0, false},
        {1.0 + 0x1p-52, 1.0, true},
        {1.0 - 0x1p-51, 1.0, true},
        {1.0 + 0x1p-50, 1.0, false},
        {qnan, 0.0, false},
        {inf, inf, true},
    };
    for (const near_case& c : cases) EXPECT_EQ(zb::lp::is_near(c.v, c.x), c.near) << c.v << " near " << c.x;
    // NaN is not near zero, hence it counts as non-zero; code that skips zeros will not skip it.
    EXPECT_TRUE(zb::lp::is_non_zero(qnan));
    // Both markers are the largest 64-bit unsigned value, 2^64 - 1, which reads as -1 when printed
    // as signed.
    EXPECT_EQ(zb::c_no_index, 18446744073709551615ull);
    EXPECT_EQ(zb::lp::c_unknown_var_block, 18446744073709551615ull);
}

TEST(lp_types, number_text_prints_infinities_integers_and_fractions) {
    struct text_case {
        double value;
        const char* format;
        std::string text;
    };
    // Values near an integer are printed as integers and ignore the format, so -7 with "%.9f"
    // gives "-7". This holds only where the value fits a signed 64-bit integer: -2^63 is printed
    // in full, while 2^63 is one too large and goes through the format.
    const std::vector<text_case> cases = {
        {inf, "%g", "+inf"},
        {-inf, "%g", "-inf"},
        {3.0, "%g", "3"},
        {-7.0, "%.9f", "-7"},
        {1.0000000000000002, "%g", "1"},  // within 2^-51 of 1
        {2.5, "%g", "2.5"},
        {12.5, "%.9f", "12.500000000"},
        {5e18, "%g", "5000000000000000000"},
        {-0x1p63, "%g", "-9223372036854775808"},
        {0x1p63, "%g", "9.22337e+18"},  // not below 2^63: fraction format
        {1e20, "%g", "1e+20"},
        {qnan, "%g", "nan"},
    };
    for (const text_case& c : cases) EXPECT_EQ(zb::lp::number_text(c.value, c.format).to_std_string(), c.text);
    // A long fraction text is cut to 42 characters.
    EXPECT_EQ(zb::lp::number_text(1.5e300, "%.9f").size(), 42u);
}

TEST(row_info, default_row_is_free_and_of_unknown_kind) {
    const row_info row;
    EXPECT_TRUE(row.get_name().empty());
    EXPECT_EQ(row.get_left_border(), -inf);
    EXPECT_EQ(row.get_right_border(), inf);
    EXPECT_EQ(row.get_ineq_type(), ineq_type::unknown);
    EXPECT_STREQ(row.get_ineq_char(), "");
    EXPECT_TRUE(row.is_border_free());
    // The range of a free row is inf - (-inf), which is inf and not NaN.
    EXPECT_EQ(row.get_range(), inf);
}

TEST(row_info, border_tests_follow_kind_and_border_values) {
    struct border_case {
        ineq_type kind;
        double left;
        double right;
        bool fixed;
        bool valid;
        bool free;
    };
    // The three tests look at different things. Fixed needs both the equality kind and equal
    // borders, valid needs left <= right and so fails on NaN, and free looks at the border values
    // whatever the kind, as the objective row shows.
    const std::vector<border_case> cases = {
        {ineq_type::equality, 2, 2, true, true, false},
        {ineq_type::less_equal, 2, 2, false, true, false},  // equal borders under another kind
        {ineq_type::equality, 2, 3, false, true, false},
        {ineq_type::greater_equal, 3, 2, false, false, false},
        {ineq_type::less_equal, qnan, 2, false, false, false},
        {ineq_type::objective, -inf, inf, false, true, true},
    };
    for (const border_case& c : cases) {
        row_info row("r", c.kind, c.left, c.right);
        EXPECT_EQ(row.is_border_fixed(), c.fixed) << c.left << " " << c.right;
        EXPECT_EQ(row.validate_border(), c.valid) << c.left << " " << c.right;
        EXPECT_EQ(row.is_border_free(), c.free) << c.left << " " << c.right;
    }
}

TEST(row_info, kind_and_borders_are_independent_until_reset) {
    row_info row("c", ineq_type::equality, 4, 4);
    // Changing the kind moves no border, so the row is now greater_equal but still has the finite
    // right border 4.
    row.set_ineq_type(ineq_type::greater_equal);
    EXPECT_EQ(row.get_left_border(), 4);
    EXPECT_EQ(row.get_right_border(), 4);
    // Each border is shifted by itself: 4 - 1 = 3 on the left and 4 + inf = inf on the right.
    row.add_left_border(-1);
    row.add_right_border(inf);
    EXPECT_EQ(row.get_left_border(), 3);
    EXPECT_EQ(row.get_right_border(), inf);
    // The reset covers borders and kind; the name stays.
    row.reset_borders();
    EXPECT_TRUE(row.is_border_free());
    EXPECT_EQ(row.get_ineq_type(), ineq_type::unknown);
    EXPECT_STREQ(row.get_name().c_str(), "c");
}

TEST(row_info, ineq_char_and_text_of_every_kind) {
    struct kind_case {
        ineq_type kind;
        const char* letter;
        std::string text;
    };
    // The text "[obj]" is wider than the three columns of the sign and pushes the right border
    // further along. The value 9 lies outside the named kinds and is handled like unknown.
    const std::vector<kind_case> cases = {
        {ineq_type::equality, "E", "<c1>       5   =       5"},
        {ineq_type::less_equal, "L", "<c1>       5  <=       5"},
        {ineq_type::greater_equal, "G", "<c1>       5  >=       5"},
        {ineq_type::objective, "N", "<c1>       5 [obj]       5"},
        // An empty sign still fills its three columns.
        {ineq_type::unknown, "", "<c1>       5" + std::string(5, ' ') + "      5"},
        {static_cast<ineq_type>(9), "", "<c1>       5" + std::string(5, ' ') + "      5"},
    };
    for (const kind_case& c : cases) {
        const row_info row("c1", c.kind, 5, 5);
        EXPECT_STREQ(row.get_ineq_char(), c.letter);
        EXPECT_EQ(std::string(row.to_string()), c.text);
    }
    // Infinite borders are padded like numbers, so the columns stay aligned, and positive infinity
    // carries an explicit plus sign.
    EXPECT_EQ(std::string(row_info("c1", ineq_type::less_equal, -inf, 5).to_string()), "<c1>    -inf  <=       5");
    EXPECT_EQ(std::string(row_info("r", ineq_type::greater_equal, 2.5, inf).to_string()), "<r>     2.5  >=    +inf");
}

TEST(row_info, names_are_cut_to_250_characters) {
    row_info row;
    // The setter and the constructor both apply the limit; a longer name is shortened, not
    // refused.
    row.set_name(std::string(300, 'n'));
    EXPECT_EQ(row.get_name().size(), 250u);
    const row_info built(std::string(260, 'm'), ineq_type::equality);
    EXPECT_EQ(built.get_name().to_std_string(), std::string(250, 'm'));
}

TEST(column_info, default_column_is_invalid_positive_and_of_no_block) {
    const column_info col;
    // The column is invalid even though its bounds 0 and inf are in order, so validity depends on
    // more than the bounds.
    EXPECT_FALSE(col.is_valid());
    EXPECT_STREQ(col.get_name().c_str(), "invalid_column_name");
    EXPECT_EQ(col.get_lower_var_bound(), 0.0);
    EXPECT_EQ(col.get_upper_var_bound(), inf);
    EXPECT_EQ(col.get_var_block_index(), zb::lp::c_unknown_var_block);
    EXPECT_TRUE(col.is_double());
    EXPECT_TRUE(col.is_default_bound());
    // The marker for an unknown block is printed as a signed number, hence block=-1.
    EXPECT_EQ(std::string(col.to_string()),
              "<invalid_column_name> (var_type=float) [lower=0, upper=+inf] {block=-1}");
}

TEST(column_info, names_are_cut_to_250_characters_from_every_source) {
    const std::string long_text(300, 'n');
    column_info col;
    // The limit has to hold for each accepted form of a name: std::string, C string and the fixed
    // name_string.
    col.set_name(long_text);
    EXPECT_EQ(std::string(col.get_name().c_str()), long_text.substr(0, 250));
    col.set_name(long_text.c_str());
    EXPECT_EQ(col.get_name().size(), 250u);
    col.set_name(zb::lp::name_string(long_text));
    EXPECT_EQ(col.get_name().size(), 250u);
    const column_info built(std::string(260, 'm'));
    EXPECT_EQ(std::string(built.get_name().c_str()), std::string(250, 'm'));
    col.set_name(std::string(248, 'a'));
    // Appending to the name directly obeys the same limit: 248 + 4 would be 252, so only the first
    // two characters of "[12]" fit.
    col.name.append("[12]");
    EXPECT_EQ(std::string(col.get_name().c_str()), std::string(248, 'a') + "[1");
    // The name converts to the fixed string without losing characters.
    EXPECT_EQ(zb::lp::name_string(col.get_name()).size(), 250u);
    // A name prints through the formatters as its characters.
    EXPECT_EQ(std::string(column_info("a_longer_name_than_fifteen", 0, 1).to_string()),
              "<a_longer_name_than_fifteen> (var_type=float) [lower=0, upper=1] {block=-1}");
}

TEST(column_info, constructor_and_set_var_type_force_binary_bounds_but_kind_setters_do_not) {
    // The given bounds -5 and 5 are overwritten with 0 and 1 because the kind is binary.
    const column_info built("b", -5, 5, 0, var_type::binary);
    EXPECT_EQ(built.get_lower_var_bound(), 0.0);
    EXPECT_EQ(built.get_upper_var_bound(), 1.0);
    EXPECT_TRUE(built.is_valid());

    column_info col("x", -5, 7);
    // This setter changes the kind alone, so a binary column can hold bounds such as -5 and 7
    // until set_var_type or validate_binary corrects them.
    col.set_binary();
    EXPECT_TRUE(col.is_binary());
    EXPECT_EQ(col.get_lower_var_bound(), -5);
    EXPECT_EQ(col.get_upper_var_bound(), 7);
    col.set_var_type(var_type::binary);
    EXPECT_EQ(col.get_lower_var_bound(), 0);
    EXPECT_EQ(col.get_upper_var_bound(), 1);
    // Leaving the binary kind does not bring back the earlier bounds: the upper bound stays 1 and
    // does not return to 7.
    col.set_var_type(var_type::integer);
    EXPECT_TRUE(col.is_integer());
    EXPECT_EQ(col.get_upper_var_bound(), 1);
}

TEST(column_info, bound_tests_and_scope_type) {
    struct scope_case {
        double lower;
        double upper;
        var_scope_type scope;
        bool free;
        bool positive;
        bool negative;
        bool fixed;
        bool boxed;
    };
    // The scope type always yields one class, and positive is also its fallback: [-inf, 5], [-3,
    // inf] and even the reversed [3, 1] end up there. The predicate is_var_positive is stricter
    // and is true here only for [0, inf], so the two are not interchangeable. The upper bound
    // 2^-52 still counts as zero and makes the column negative.
    const std::vector<scope_case> cases = {
        {0, inf, var_scope_type::positive, false, true, false, false, false},
        {-inf, 0, var_scope_type::negative, false, false, true, false, false},
        {-inf, 0x1p-52, var_scope_type::negative, false, false, true, false, false},
        {-inf, 5, var_scope_type::positive, false, false, false, false, false},
        {-3, inf, var_scope_type::positive, false, false, false, false, false},
        {2, 2, var_scope_type::fixed, false, false, false, true, false},
        {-1, 3, var_scope_type::boxed, false, false, false, false, true},
        {-inf, inf, var_scope_type::free, true, false, false, false, false},
        {3, 1, var_scope_type::positive, false, false, false, false, false},
    };
    for (const scope_case& c : cases) {
        column_info col("x", c.lower, c.upper);
        EXPECT_EQ(col.get_var_scope_type(), c.scope) << c.lower << " " << c.upper;
        EXPECT_EQ(col.is_var_free(), c.free) << c.lower << " " << c.upper;
        EXPECT_EQ(col.is_var_positive(), c.positive) << c.lower << " " << c.upper;
        EXPECT_EQ(col.is_var_negative(), c.negative) << c.lower << " " << c.upper;
        EXPECT_EQ(col.is_var_fixed(), c.fixed) << c.lower << " " << c.upper;
        EXPECT_EQ(col.is_var_boxed(), c.boxed) << c.lower << " " << c.upper;
    }
    // Reversed bounds and NaN are rejected, while equal bounds are accepted as a fixed variable.
    EXPECT_FALSE(column_info("x", 3, 1).validate_bound());
    EXPECT_FALSE(column_info("x", qnan, 1).is_valid_var_bound());
    EXPECT_TRUE(column_info("x", 1, 1).validate_bound());
}

TEST(column_info, bound_setters) {
    column_info col("x");
    // The set_var_as_ calls each replace both bounds, so they can follow one another without a
    // reset in between.
    col.set_var_as_free();
    EXPECT_TRUE(col.is_var_free());
    col.set_var_as_negative();
    EXPECT_TRUE(col.is_var_negative());
    col.set_var_as_fixed(4.5);
    EXPECT_TRUE(col.is_var_fixed());
    // Starting from 4.5 on both sides, the shifts give 4.5 - 1.5 = 3 and 4.5 + 1 = 5.5, so the
    // column is no longer fixed.
    col.add_lower_var_bound(-1.5);
    col.add_upper_var_bound(1);
    EXPECT_EQ(col.get_lower_var_bound(), 3);
    EXPECT_EQ(col.get_upper_var_bound(), 5.5);
    col.set_var_as_positive();
    EXPECT_TRUE(col.is_default_bound());
}

TEST(column_info, validate_integer_promotes_zero_one_columns) {
    struct promote_case {
        var_type kind;
        double lower;
        double upper;
        var_type kind_after;
        double lower_after;
        double upper_after;
    };
    // An integer column becomes binary when both bounds are near 0 or 1. Its bounds are kept and
    // not widened to [0, 1], since that would release a variable fixed at 0 or 1, and near values
    // such as 2^-52 are not rounded. The reversed pair [1, 0] is the exception: it ends as [1, 1].
    // Floating columns are left alone even with bounds 0 and 1.
    const std::vector<promote_case> cases = {
        {var_type::integer, 0, 1, var_type::binary, 0, 1},
        {var_type::integer, 0, 0, var_type::binary, 0, 0},
        {var_type::integer, 1, 1, var_type::binary, 1, 1},
        {var_type::integer, 1, 0, var_type::binary, 1, 1},
        {var_type::integer, 0x1p-52, 1 - 0x1p-52, var_type::binary, 0x1p-52, 1 - 0x1p-52},
        {var_type::integer, 0, 2, var_type::integer, 0, 2},
        {var_type::integer, -1, 1, var_type::integer, -1, 1},
        {var_type::floating, 0, 1, var_type::floating, 0, 1},
    };
    for (const promote_case& c : cases) {
        column_info col("x", c.lower, c.upper, 0, c.kind);
        col.validate_integer();
        EXPECT_EQ(col.get_var_type(), c.kind_after) << c.lower << " " << c.upper;
        EXPECT_EQ(col.get_lower_var_bound(), c.lower_after) << c.lower << " " << c.upper;
        EXPECT_EQ(col.get_upper_var_bound(), c.upper_after) << c.lower << " " << c.upper;
    }
}

TEST(column_info, validate_binary_pulls_bounds_into_zero_one) {
    struct binary_case {
        double lower;
        double upper;
        bool harmless;
        double lower_after;
        double upper_after;
    };
    // The result is false when a finite or NaN bound had to be changed; replacing an infinite
    // bound by 0 or 1 counts as harmless. Bounds 2 and 3 lie wholly outside and become 0 and 1, so
    // the column then admits values it excluded before, which the false result reports.
    const std::vector<binary_case> cases = {
        {-inf, inf, true, 0, 1},
        {0, 5, false, 0, 1},
        {-2, 1, false, 0, 1},
        {1, 1, true, 1, 1},
        {0, 0, true, 0, 0},
        {2, 3, false, 0, 1},
        {-inf, 1, true, 0, 1},
        {0, qnan, false, 0, 1},
    };
    for (const binary_case& c : cases) {
        column_info col("b");
        // The order and the choice of setter matter: set_binary leaves bounds alone and the bounds
        // are set afterwards, whereas the constructor or set_var_type would force 0 and 1 before
        // validate_binary could see the case.
        col.set_binary();
        col.set_var_bound(c.lower, c.upper);
        EXPECT_EQ(col.validate_binary(), c.harmless) << c.lower << " " << c.upper;
        EXPECT_EQ(col.get_lower_var_bound(), c.lower_after) << c.lower << " " << c.upper;
        EXPECT_EQ(col.get_upper_var_bound(), c.upper_after) << c.lower << " " << c.upper;
    }
    // Other kinds pass through unchanged and give true, even with bounds far outside 0 and 1.
    column_info floating("f", -3, 9);
    EXPECT_TRUE(floating.validate_binary());
    EXPECT_EQ(floating.get_lower_var_bound(), -3);
}

TEST(column_info, text_names_kind_bounds_and_signed_block) {
    struct text_case {
        var_type kind;
        double lower;
        double upper;
        unsigned long long block;
        std::string text;
    };
    // A kind outside the named ones, here 7, is printed as float. The block index is shown as
    // signed, so the unknown marker appears as -1.
    const std::vector<text_case> cases = {
        {var_type::integer, -inf, 10, 3, "<x> (var_type=integer) [lower=-inf, upper=10] {block=3}"},
        {var_type::semi, 0.5, 2, 0, "<x> (var_type=semi) [lower=0.5, upper=2] {block=0}"},
        {var_type::semi_int, 0, inf, zb::lp::c_unknown_var_block,
         "<x> (var_type=semi_int) [lower=0, upper=+inf] {block=-1}"},
        {static_cast<var_type>(7), 0, 1, 1, "<x> (var_type=float) [lower=0, upper=1] {block=1}"},
    };
    for (const text_case& c : cases) {
        column_info col("x", c.lower, c.upper, c.block);
        col.set_var_type(c.kind);
        EXPECT_EQ(std::string(col.to_string()), c.text);
    }
    column_info bin("y", 0, 1, 0, var_type::binary);
    EXPECT_EQ(std::string(bin.to_string()), "<y> (var_type=binary) [lower=0, upper=1] {block=0}");
}

TEST(variable_block_info, default_block_has_one_element) {
    const variable_block_info block;
    EXPECT_EQ(block.get_item_count(), 1u);
    EXPECT_EQ(block.get_shape().get_dimension(), 1u);
    EXPECT_EQ(block.get_initial_shift(), 0u);
    // Lookups do not depend on validity: this block is invalid, yet position 0 maps to column 0
    // and position 1, past its single element, gives c_no_index.
    EXPECT_FALSE(block.is_valid());
    EXPECT_EQ(block.get_var_index_by_pos(0), 0u);
    EXPECT_EQ(block.get_var_index_by_pos(1), zb::c_no_index);
}

TEST(variable_block_info, index_lookups_map_elements_to_columns) {
    // With the shift of 10 set next, element (i, j) of this 3 by 4 block maps to column 10 + 4 * i
    // + j, so the block covers columns 10 to 21.
    variable_block_info block("x", zb::math::mdn_shape(3, 4));
    block.set_initial_shift(10);
    EXPECT_EQ(block.get_item_count(), 12u);

    struct uinfo_case {
        std::vector<int> indexes;
        unsigned long long column;
    };
    // A negative index reads as 0, so {2, -1} gives 10 + 4 * 2 = 18, and missing trailing indexes
    // are 0 too, so {1} gives 14. Each index is checked against its own dimension: without that,
    // {0, 4} would land on 14, the column of element (1, 0).
    const std::vector<uinfo_case> cases = {
        {{2, -1}, 18},
        {{2, 3}, 21},
        {{0, 1}, 11},
        {{1}, 14},
        {{3, 0}, zb::c_no_index},
        {{0, 4}, zb::c_no_index},
        {{0, 0, 1}, zb::c_no_index},  // a third index must be 0
        {{}, 10},
        {std::vector<int>(10, 1), 10},  // ten entries read as all zeros
    };
    for (const uinfo_case& c : cases) {
        const zb::zb_vector<int> list(c.indexes.begin(), c.indexes.end());
        EXPECT_EQ(block.get_var_index_by_uinfo(list), c.column) << list.size();
    }

    // A position counts elements in storage order from 0, so 11 is the last of the twelve and 12
    // is already outside.
    EXPECT_EQ(block.get_var_index_by_pos(11), 21u);
    EXPECT_EQ(block.get_var_index_by_pos(12), zb::c_no_index);
    // The fixed nine-entry form follows the same formula, 10 + 4 * 1 + 2 = 16. Entries past the
    // two dimensions of the block must be 0, down to the ninth.
    EXPECT_EQ(block.get_var_index_by_ushape({1, 2, 0, 0, 0, 0, 0, 0, 0}), 16u);
    EXPECT_EQ(block.get_var_index_by_ushape({1, 4, 0, 0, 0, 0, 0, 0, 0}), zb::c_no_index);
    EXPECT_EQ(block.get_var_index_by_ushape({0, 0, 0, 0, 0, 0, 0, 0, 1}), zb::c_no_index);
}

TEST(variable_block_info, constructor_forces_binary_bounds_and_init_keeps_given_ones) {
    // The constructor replaces -5 and 5 by the binary bounds, but init further down stores the
    // same arguments as given. Code that re-initialises a block as binary therefore has to pass
    // the bounds it wants.
    variable_block_info block("b", zb::math::mdn_shape(2, 3), -5, 5, 0, var_type::binary);
    EXPECT_EQ(block.get_lower_var_bound(), 0);
    EXPECT_EQ(block.get_upper_var_bound(), 1);
    EXPECT_EQ(block.get_item_count(), 6u);
    EXPECT_EQ(block.get_initial_shift(), 0u);

    // A non-zero shift is set first so that the check after init can show it going back to 0; a
    // caller must set the shift again after each init.
    block.set_initial_shift(7);
    block.init("c", zb::math::mdn_shape(4), -5, 5, 2, var_type::binary);
    EXPECT_STREQ(block.get_name().c_str(), "c");
    EXPECT_EQ(block.get_lower_var_bound(), -5);
    EXPECT_EQ(block.get_upper_var_bound(), 5);
    EXPECT_EQ(block.get_var_block_index(), 2u);
    EXPECT_TRUE(block.is_binary());
    EXPECT_EQ(block.get_item_count(), 4u);
    EXPECT_EQ(block.get_initial_shift(), 0u);

    // Re-initialising from the block's own shape keeps it.
    block.init("c", block.get_shape(), 0, 1, 2, var_type::integer);
    EXPECT_EQ(block.get_item_count(), 4u);
}
