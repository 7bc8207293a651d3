/*
 * Checks the element-wise operations of an array of linear expressions: building, adding,
 * subtracting, scaling and clearing. Each test starts from make_rows, whose rows x_k <= bound_k
 * allow expected borders and coefficients to be worked out by hand, and cells_of reads the stored
 * coefficients back. Three styles of operation appear: some append to or rebuild the array, some
 * change the elements in place, and those ending in _new return another array and leave the source
 * alone. Failure paths are observed through a log_capture that is created before the failing call,
 * so both the message and the number of entries can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/testing/test_root.h"
#include "model/linear_expression_array.h"
#include "model/tests/expression_cells.h"
#include "model/tests/special_values.h"

using zb::lp::ineq_type;
using zb::lp::linear_expression;
using zb::lp::linear_expression_array;
using zb::testing::cells_of;
using zb::testing::cells_t;
using zb::testing::inf;

namespace {

// An array of single-variable rows x_k <= bound_k, each of `count` variables.
linear_expression_array make_rows(unsigned long long count, const std::vector<double>& bounds) {
    // Row k uses variable k, so callers pass a count at least as large as the number of bounds.
    // For example make_rows(3, {1, 2}) gives r0: x_0 <= 1 and r1: x_1 <= 2, both over three
    // variables.
    linear_expression_array array;
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        linear_expression e("r" + std::to_string(k), ineq_type::less_equal, -inf, bounds[k]);
        e.set_var_count(count);
        e.set_var(k, 1.0);
        array.add_linear_expression(e);
    }
    return array;
}

}  // namespace

TEST(linear_expression_array, builders_start_from_an_empty_array) {
    linear_expression_array array = make_rows(3, {1, 2});

    // The builder replaces the two rows already present: appending would give a size of 4. Names
    // are cut to 250 characters here as well.
    EXPECT_TRUE(array.init_all_expressions_by_name({"a", std::string(260, 'b')}));
    ASSERT_EQ(array.size(), 2u);
    EXPECT_STREQ(array.items[0].get_name().c_str(), "a");
    EXPECT_EQ(array.items[1].get_name().size(), 250u);
    EXPECT_EQ(array.items[0].get_ineq_type(), ineq_type::unknown);
    EXPECT_TRUE(array.items[0].is_border_free());
    EXPECT_EQ(array.items[0].get_var_count(), 0u);

    // One expression is built per listed index, with just enough variables to reach it: index 4
    // needs 5 variables, index 0 needs 1.
    EXPECT_TRUE(array.create_individual_expressions_by_one_var({4, 0, 9}));
    ASSERT_EQ(array.get_item_count(), 3u);
    const std::vector<unsigned long long> counts = {5, 1, 10};
    const std::vector<unsigned long long> indexes = {4, 0, 9};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(array.items[i].get_var_count(), counts[i]);
        EXPECT_EQ(cells_of(array.items[i]), (cells_t{{indexes[i], 1.0}}));
        EXPECT_TRUE(array.items[i].get_name().empty());
    }

    // The four lists are parallel, so "q" takes the second entry of each: greater_equal with
    // borders 2 and inf.
    EXPECT_TRUE(array.init_all_expressions_with_borders({"p", "q"}, {ineq_type::equality, ineq_type::greater_equal},
                                                        {1, 2}, {1, inf}));
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array.items[1].get_ineq_type(), ineq_type::greater_equal);
    EXPECT_EQ(array.items[1].get_left_border(), 2);
    EXPECT_EQ(array.items[0].get_right_border(), 1);
}

TEST(linear_expression_array, init_with_borders_of_unequal_lengths_leaves_an_empty_array) {
    zb::testing::log_capture log;
    linear_expression_array array = make_rows(2, {1, 2});
    // Only the list of kinds is short, 2 against 3. The two old rows are dropped although the call
    // fails, unlike the mismatches in the next test, which leave the target as it was.
    EXPECT_FALSE(array.init_all_expressions_with_borders({"a", "b", "c"}, {ineq_type::equality, ineq_type::equality},
                                                         {0, 0, 0}, {1, 1, 1}));
    EXPECT_TRUE(array.is_empty());
    EXPECT_TRUE(log.contains("Linear expression array - init all lines with borders: name count (3) != inequality "
                             "type count (2) != left_border count (3) != right_border count (3)"));
}

TEST(linear_expression_array, length_mismatches_are_logged_and_change_nothing) {
    // The text in what selects the operation to run in the loop below; message is the log text
    // expected from it.
    struct mismatch_case {
        const char* what;
        std::string message;
    };
    // The _new operations log under the prefixes sum_expr and diff_expr, so the log line alone
    // does not tell which of the two forms was called.
    const std::vector<mismatch_case> cases = {
        {"sum_expr", "sum_expr: linear expression array size A (2) != linear expression array size B (3)"},
        {"diff_expr", "diff_expr: linear expression array size A (2) != linear expression array size B (3)"},
        {"add_expr", "add_expr: current linear expression array size (2) != other linear expression array size (3)"},
        {"sub_expr", "sub_expr: current linear expression array size (2) != other linear expression array size (3)"},
        {"add_expr_new", "sum_expr: linear expression array size A (2) != linear expression array size B (3)"},
        {"sub_expr_new", "diff_expr: linear expression array size A (2) != linear expression array size B (3)"},
        {"set_one_for_each_separately",
         "set one for each separately: linear expression array size (2) != var index count (3)"},
    };
    for (const mismatch_case& c : cases) {
        zb::testing::log_capture log;
        // Both arrays are rebuilt for each case, so a change made by one operation cannot carry
        // over into the checks of another.
        linear_expression_array array = make_rows(3, {1, 2});
        const linear_expression_array longer = make_rows(3, {1, 2, 3});
        const std::string what = c.what;
        // Stays empty unless a _new case assigns it, which lets the emptiness check below run for
        // every case.
        linear_expression_array result;
        bool ok = true;
        if (what == "sum_expr") ok = array.sum_expr(array, longer);
        if (what == "diff_expr") ok = array.diff_expr(array, longer);
        // The in-place forms return the array itself even on failure, so the caller learns of the
        // mismatch only from the log.
        if (what == "add_expr") {
            EXPECT_EQ(&array.add_expr(longer), &array);
        }
        if (what == "sub_expr") {
            EXPECT_EQ(&array.sub_expr(longer), &array);
        }
        if (what == "add_expr_new") result = array.add_expr_new(longer);
        if (what == "sub_expr_new") result = array.sub_expr_new(longer);
        if (what == "set_one_for_each_separately") ok = array.set_one_for_each_separately({0, 1, 2});
        if (what == "sum_expr" || what == "diff_expr" || what == "set_one_for_each_separately") {
            EXPECT_FALSE(ok) << c.what;
        }
        EXPECT_TRUE(result.is_empty()) << c.what;
        ASSERT_EQ(array.size(), 2u) << c.what;
        EXPECT_EQ(cells_of(array.items[0]), (cells_t{{0, 1.0}})) << c.what;
        EXPECT_EQ(array.items[1].get_right_border(), 2) << c.what;
        EXPECT_TRUE(log.contains(c.message)) << c.what;
        // A mismatch is reported once per call, not once per element.
        EXPECT_EQ(log.entries().size(), 1u) << c.what;
    }
}

TEST(linear_expression_array, sums_append_to_what_the_array_holds) {
    const linear_expression_array a = make_rows(3, {1, 2, 3});
    const linear_expression_array b = make_rows(3, {10, 20, 30});
    linear_expression_array array = make_rows(3, {7, 8});

    // The three sums go behind the two rows already held, giving 2 + 3 = 5 elements, with sum i at
    // position 2 + i.
    EXPECT_TRUE(array.sum_expr(a, b));
    ASSERT_EQ(array.size(), 5u);
    EXPECT_STREQ(array.items[0].get_name().c_str(), "r0");
    EXPECT_EQ(array.items[1].get_right_border(), 8);
    for (std::size_t i = 0; i < 3; ++i) {
        const linear_expression& sum = array.items[2 + i];
        EXPECT_TRUE(sum.get_name().empty());
        EXPECT_EQ(sum.get_ineq_type(), ineq_type::less_equal);
        // The right borders add up to 1 + 10, 2 + 20 and 3 + 30, which is 11 * (i + 1); the
        // coefficients add up to 1 + 1 = 2.
        EXPECT_EQ(sum.get_right_border(), 11.0 * static_cast<double>(i + 1));
        EXPECT_EQ(cells_of(sum), (cells_t{{i, 2.0}}));
    }

    linear_expression_array diffs;
    zb::testing::log_capture log;
    EXPECT_TRUE(diffs.diff_expr(a, b));  // x <= 1 minus x <= 10: a border conflict per element
    // Negating x <= 10 gives -x >= -10, which cannot be merged with a <= row. The call still
    // returns true and appends an empty, border-free element for each such pair, so positions keep
    // matching the operands.
    ASSERT_EQ(diffs.size(), 3u);
    EXPECT_TRUE(diffs.items[0].is_empty());
    EXPECT_TRUE(diffs.items[0].is_border_free());
    EXPECT_EQ(log.entries().size(), 3u);

    // An array summed with itself.
    linear_expression_array twice = make_rows(2, {1, 2});
    // The target is also both operands, so the sum must use the original two rows even while the
    // array grows. Element 3 is r1 + r1, with right border 2 + 2 = 4.
    EXPECT_TRUE(twice.sum_expr(twice, twice));
    ASSERT_EQ(twice.size(), 4u);
    EXPECT_EQ(twice.items[3].get_right_border(), 4);
}

TEST(linear_expression_array, in_place_sums_keep_names_and_new_sums_do_not) {
    linear_expression_array array = make_rows(2, {1, 2});
    const linear_expression_array other = make_rows(2, {3, 4});

    const linear_expression_array sums = array.add_expr_new(other);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_TRUE(sums.items[0].get_name().empty());
    EXPECT_EQ(sums.items[1].get_right_border(), 6);

    array.add_expr(other);
    EXPECT_STREQ(array.items[0].get_name().c_str(), "r0");
    // The result 1 + 3 = 4 also shows that add_expr_new above did not alter the array; otherwise
    // the border would be 7.
    EXPECT_EQ(array.items[0].get_right_border(), 4);
    EXPECT_EQ(cells_of(array.items[1]), (cells_t{{1, 2.0}}));

    linear_expression_array lower = other;
    lower.mul_num(-1);  // -x >= -3 and -y >= -4
    // Subtracting -x >= -3 amounts to adding x <= 3, so the kinds agree and there is no conflict:
    // the border becomes 4 + 3 = 7 and the coefficient 2 + 1 = 3.
    array.sub_expr(lower);
    EXPECT_EQ(array.items[0].get_right_border(), 7);
    EXPECT_EQ(cells_of(array.items[0]), (cells_t{{0, 3.0}}));

    const linear_expression_array diffs = array.sub_expr_new(lower);
    // Row 1 has gone from 2 to 6 to 10 through the two in-place calls, and subtracting -y >= -4
    // once more gives 14.
    EXPECT_EQ(diffs.items[1].get_right_border(), 14);
    EXPECT_TRUE(diffs.items[1].get_name().empty());
}

TEST(linear_expression_array, element_wise_numbers_and_resets) {
    linear_expression_array array = make_rows(2, {1, 2});
    array.items[0].set_ineq_type(ineq_type::less_equal);

    // A negative factor flips the kind and swaps the borders: x <= 1 becomes -x >= -1, and the old
    // left border -inf turns into the right border +inf.
    const linear_expression_array turned = array.mul_num_new(-1);
    EXPECT_EQ(turned.items[0].get_ineq_type(), ineq_type::greater_equal);
    EXPECT_EQ(turned.items[0].get_left_border(), -1);
    EXPECT_EQ(turned.items[0].get_right_border(), inf);
    EXPECT_EQ(array.items[0].get_ineq_type(), ineq_type::less_equal);

    const linear_expression_array raised = array.add_num_new(2.5);
    EXPECT_EQ(raised.items[1].get_constant(), 2.5);
    EXPECT_EQ(array.items[1].get_constant(), 0);
    EXPECT_EQ(array.sub_num_new(1).items[0].get_constant(), -1);
    array.add_num(4);
    array.sub_num(1);
    array.mul_num(2);
    // The constant is (0 + 4 - 1) * 2 = 6. Only the multiplication touches the border, 2 * 2 = 4;
    // added numbers stay in the constant.
    EXPECT_EQ(array.items[1].get_constant(), 6);
    EXPECT_EQ(array.items[1].get_right_border(), 4);

    // Element i gets coefficient 1 at the i-th listed index, on top of the coefficients it already
    // has. Element 0 grows to 6 variables to make room for index 5.
    EXPECT_TRUE(array.set_one_for_each_separately({5, 0}));
    EXPECT_EQ(array.items[0].get_var_count(), 6u);
    EXPECT_EQ(array.items[0].get_var(5), 1);
    EXPECT_EQ(array.items[1].get_var(0), 1);

    // Shrinking discards coefficients at or beyond the new count. Element 1 loses its 2.0 at index
    // 1 and keeps the 1.0 just set at index 0.
    array.set_var_count(1);
    EXPECT_EQ(array.get_var_count(), 1u);
    EXPECT_EQ(cells_of(array.items[0]), (cells_t{{0, 2.0}}));  // the coefficient at 5 is gone
    EXPECT_EQ(cells_of(array.items[1]), (cells_t{{0, 1.0}}));

    // Resetting the border also resets the kind, but the constant survives.
    array.reset_border();
    EXPECT_TRUE(array.items[1].is_border_free());
    EXPECT_EQ(array.items[1].get_ineq_type(), ineq_type::unknown);
    EXPECT_EQ(array.items[1].get_constant(), 6);

    // Elements and their names remain after clear_data while their contents go; clear below
    // removes the elements too.
    array.clear_data();
    EXPECT_EQ(array.size(), 2u);
    EXPECT_STREQ(array.items[1].get_name().c_str(), "r1");
    EXPECT_EQ(array.items[1].get_constant(), 0);
    EXPECT_EQ(array.get_var_count(), 0u);

    array.clear();
    EXPECT_TRUE(array.is_empty());
    EXPECT_EQ(array.get_var_count(), 0u);
    EXPECT_EQ(array.get_item(0), nullptr);
}
