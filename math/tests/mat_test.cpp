/*
 * Tests a matrix template with row-major cells against results worked out by hand, refusals
 * included. Small helpers build a matrix or vector from a literal list and copy the cells back
 * into a std::vector, so that whole contents are compared at once. Matrices are local to their
 * test; what tests can share is the current root, so those that check messages declare a
 * log_capture before the calls that should log. Refusals are checked by their return value or
 * empty result and often by the destination keeping its old cells.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/testing/test_root.h"
#include "math/mat.h"
#include "math/tests/vec_check.h"

using zb::math::mat_t;
using zb::u64;
using zb::math::vec_t;
using zb::testing::log_capture;

namespace {

using math_test::items;

// Values go in by flat index, row after row, over cells already set to zero. A short or empty list
// therefore leaves zeros behind; the list must not be longer than rows * cols.
template <typename T>
mat_t<T> make(u64 rows, u64 cols, std::initializer_list<T> values) {
    mat_t<T> m(rows, cols, T(0));
    u64 i = 0;
    for (T x : values) m.set_idx(i++, x);
    return m;
}

// Overloads the vector version brought in from math_test, so both kinds compare through the same
// call. The order is that of storage, row by row.
template <typename T>
std::vector<T> items(const mat_t<T>& m) {
    return std::vector<T>(m.get_data(), m.get_data() + m.size());
}

template <typename T>
vec_t<T> vec(std::initializer_list<T> values) {
    vec_t<T> v;
    for (T x : values) v.expand(1, x);
    return v;
}

}  // namespace

// A shape of 0 x 5 differs from a matrix without a shape: it keeps its five columns and is not
// empty, though it has no cells. It passes as an identity because no cell contradicts one, yet
// do_identity refuses it for not being square.
TEST(mat, shapes_with_a_zero_dimension_are_not_empty) {
    mat_t<double> m;
    m.init(0, 5);
    EXPECT_EQ(m.get_rows(), 0u);
    EXPECT_EQ(m.get_cols(), 5u);
    EXPECT_EQ(m.size(), 0u);
    EXPECT_FALSE(m.is_empty());
    EXPECT_FALSE(m.is_square());
    EXPECT_TRUE(m.is_identity());
    EXPECT_FALSE(m.do_identity());

    // Without a shape the answers split: checks over the cells hold and the sum is 0, but the
    // matrix is no identity and is not equal even to another empty one, although their sizes
    // match.
    const mat_t<double> d;
    EXPECT_TRUE(d.is_empty());
    EXPECT_FALSE(d.is_identity());
    EXPECT_TRUE(d.is_all_zero());
    EXPECT_TRUE(d.are_all_items_integers());
    EXPECT_EQ(d.sum_items(), 0.0);
    EXPECT_TRUE(d.is_same_size(mat_t<double>()));
    EXPECT_FALSE(d.is_equal(mat_t<double>()));
}

// Near 1 the limit lies between two and four machine epsilons of the element type: 2^-22 passes
// and 2^-21 fails for float, 2^-51 passes and 2^-50 fails for double.
TEST(mat, equality_tolerance_per_element_type) {
    EXPECT_TRUE(make<float>(1, 1, {1.0f}).is_equal(make<float>(1, 1, {1.0f + 0x1p-22f})));
    EXPECT_FALSE(make<float>(1, 1, {1.0f}).is_equal(make<float>(1, 1, {1.0f + 0x1p-21f})));
    EXPECT_TRUE(make<double>(1, 1, {1.0}).is_equal(make<double>(1, 1, {1.0 + 0x1p-51})));
    EXPECT_FALSE(make<double>(1, 1, {1.0}).is_equal(make<double>(1, 1, {1.0 + 0x1p-50})));
    // Both sides hold six zeros, so the shape alone makes them unequal.
    EXPECT_FALSE(make<double>(2, 3, {}).is_equal(make<double>(3, 2, {})));
}

// Reading and writing differ here: is_identity accepts a rectangle with ones where row equals
// column, within a tolerance that takes 1e-17 for zero, while do_identity needs a square and
// leaves a rectangle as it was.
TEST(mat, identity_on_rectangular_matrices) {
    mat_t<double> m = make<double>(2, 3, {1, 0, 0, 0, 1, 0});
    EXPECT_TRUE(m.is_identity());
    EXPECT_FALSE(m.do_identity());
    EXPECT_EQ(items(m), (std::vector<double>{1, 0, 0, 0, 1, 0}));
    m.set(1, 2, 1e-17);
    EXPECT_TRUE(m.is_identity());
    m.set(1, 2, 1e-3);
    EXPECT_FALSE(m.is_identity());
    mat_t<float> sq;
    sq.create_identity(3);
    EXPECT_TRUE(sq.is_identity());
    EXPECT_TRUE(sq.do_identity());
    sq.create_identity(0);
    EXPECT_TRUE(sq.is_empty());
}

struct resize_case {
    u64 rows, cols;
    std::vector<double> expected;
};

// Cells are stored by row, so a new column count moves them: going from 3 to 2 columns must carry
// the 4 from index 3 to index 2, and going to 4 columns opens a zero after each old row.
TEST(mat, resize_keeps_the_common_top_left_block) {
    const std::vector<resize_case> cases = {
        {4, 3, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}},
        {1, 3, {1, 2, 3}},
        {3, 2, {1, 2, 4, 5, 0, 0}},
        {2, 3, {1, 2, 3, 4, 5, 6}},
        {2, 4, {1, 2, 3, 0, 4, 5, 6, 0}},
        {0, 3, {}},
    };
    for (const auto& c : cases) {
        // Built anew for each case, since a resize that cuts cells off would lose them for the
        // next one.
        mat_t<double> m = make<double>(2, 3, {1, 2, 3, 4, 5, 6});
        m.resize(c.rows, c.cols);
        EXPECT_EQ(m.get_rows(), c.rows);
        EXPECT_EQ(m.get_cols(), c.cols);
        EXPECT_EQ(items(m), c.expected) << c.rows << "x" << c.cols;
    }
}

TEST(mat, scalar_division_refuses_tiny_divisors_only) {
    mat_t<double> m = make<double>(1, 2, {3, 0});
    // The tiny divisor makes this call do nothing; it has no return value here to tell the caller
    // so.
    m.div_num(1e-17);
    EXPECT_EQ(items(m), (std::vector<double>{3, 0}));
    EXPECT_EQ(items(m.div_num_new(2)), (std::vector<double>{1.5, 0}));
    // The row form has no such guard: a zero divisor goes through by IEEE rules, 3 / 0 giving
    // infinity and 0 / 0 NaN. It returns false for a row out of range.
    EXPECT_TRUE(m.div_value_row(0, 0));
    EXPECT_TRUE(std::isinf(m.get(0, 0)));
    EXPECT_TRUE(std::isnan(m.get(0, 1)));
    EXPECT_FALSE(m.div_value_row(1, 2));
}

// The parts take a starting row and column, then a vector. A start outside the matrix is refused,
// but a vector that runs past the edge is cut off and still succeeds.
TEST(mat, row_and_column_parts_with_a_vector) {
    mat_t<double> m(3, 3, 0.0);
    EXPECT_FALSE(m.set_values_row(0, 3, vec<double>({1})));
    EXPECT_FALSE(m.set_values_row(3, 0, vec<double>({1})));
    // From column 1 there is room for two values, so 3 and 4 are dropped and do not wrap into the
    // next row.
    EXPECT_TRUE(m.set_values_row(0, 1, vec<double>({1, 2, 3, 4})));
    EXPECT_EQ(items(m), (std::vector<double>{0, 1, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(m.set_values_row(1, 0, vec_t<double>()));
    EXPECT_TRUE(m.set_values_col(2, 0, vec<double>({7, 8})));
    EXPECT_EQ(m.get(2, 0), 7.0);
    EXPECT_TRUE(m.add_values_col(0, 1, vec<double>({1, 1, 1})));
    EXPECT_TRUE(m.mul_values_row(0, 0, vec<double>({5, 2, 2})));
    EXPECT_EQ(items(m), (std::vector<double>{0, 4, 4, 0, 1, 0, 7, 1, 0}));
    // Here the arguments are a column and a value, not a row and a column. Column 2 goes from 4,
    // 0, 0 to 5, 1, 1, hence the sum of 7 below.
    EXPECT_TRUE(m.add_value_col(2, 1));
    EXPECT_EQ(m.calc_sum_of_column(2), 7.0);
    EXPECT_EQ(m.calc_sum_of_row(0), 9.0);
    EXPECT_EQ(m.calc_sum_of_row(3), 0.0);
    EXPECT_EQ(m.get_nonzero_cell_count_in_row(0), 2u);
    EXPECT_EQ(m.get_nonzero_cell_count_in_column(0), 1u);
    EXPECT_EQ(m.get_nonzero_cell_count_in_row(3), 0u);
    m.set(1, 1, std::numeric_limits<double>::quiet_NaN());
    // NaN compares unequal to zero, so it is counted along with the 1 in column 2.
    EXPECT_EQ(m.get_nonzero_cell_count_in_row(1), 2u);
}

// The index is checked before the vector is touched. On success the vector takes the length of the
// row or column, growing from 2 to 3 and then shrinking back to 2.
TEST(mat, copies_out_leave_the_vector_alone_on_a_bad_index) {
    const mat_t<double> m = make<double>(2, 3, {1, 2, 3, 4, 5, 6});
    vec_t<double> v = vec<double>({9, 9});
    EXPECT_FALSE(m.get_row_data(2, v));
    EXPECT_EQ(items(v), (std::vector<double>{9, 9}));
    EXPECT_TRUE(m.get_row_data(1, v));
    EXPECT_EQ(items(v), (std::vector<double>{4, 5, 6}));
    EXPECT_TRUE(m.get_column_data(2, v));
    EXPECT_EQ(items(v), (std::vector<double>{3, 6}));
    EXPECT_FALSE(m.get_column_data(3, v));
}

TEST(mat, integer_test) {
    // The first value is the float just below 1, so the test allows for rounding; infinity passes
    // as an integer too.
    EXPECT_TRUE(make<float>(1, 2, {1.0f - 0x1p-24f, std::numeric_limits<float>::infinity()}).are_all_items_integers());
    EXPECT_FALSE(make<float>(1, 1, {0.5f}).are_all_items_integers());
}

// ---- products

TEST(mat_products, mult_matches_the_hand_computed_product) {
    const mat_t<double> a = make<double>(2, 3, {1, 2, 3, 4, 5, 6});
    const mat_t<double> b = make<double>(3, 2, {7, 8, 9, 10, 11, 12});
    mat_t<double> c;
    ASSERT_TRUE(a.mult(c, b));
    EXPECT_EQ(c.get_rows(), 2u);
    EXPECT_EQ(c.get_cols(), 2u);
    EXPECT_EQ(items(c), (std::vector<double>{58, 64, 139, 154}));
    mat_t<double> sq = make<double>(2, 2, {1, 2, 3, 4});
    mat_t<double> out;
    // One matrix may serve as both operands, as long as the result is a different object.
    EXPECT_TRUE(sq.mult(out, sq));
    EXPECT_EQ(items(out), (std::vector<double>{7, 10, 15, 22}));
}

// An inner dimension of 0 leaves sums without terms, so 3 x 0 times 0 x 2 is a 3 x 2 matrix of
// zeros and not a refusal. The old 1 x 1 result must be reshaped and its 5 cleared.
TEST(mat_products, empty_inner_or_outer_dimensions) {
    mat_t<double> a;
    a.init(3, 0);
    mat_t<double> b;
    b.init(0, 2);
    mat_t<double> c = make<double>(1, 1, {5});
    ASSERT_TRUE(a.mult(c, b));
    EXPECT_EQ(items(c), std::vector<double>(6, 0.0));
    EXPECT_EQ(c.get_rows(), 3u);
    mat_t<double> wide;
    wide.init(0, 3);
    ASSERT_TRUE(wide.mult(c, make<double>(3, 2, {})));
    EXPECT_EQ(c.get_rows(), 0u);
    EXPECT_EQ(c.get_cols(), 2u);
    EXPECT_EQ(c.size(), 0u);
}

TEST(mat_products, refusals_log_their_message_and_leave_the_result) {
    log_capture log;
    const mat_t<double> a = make<double>(2, 3, {1, 2, 3, 4, 5, 6});
    mat_t<double> c = make<double>(1, 1, {5});
    EXPECT_FALSE(a.mult(c, a));
    EXPECT_TRUE(log.contains("Matrix multiplication {C = A*B}: A.cols(3) != B.rows(2)"));
    EXPECT_EQ(items(c), (std::vector<double>{5}));

    mat_t<double> sq = make<double>(2, 2, {1, 2, 3, 4});
    // The result is written while the operands are still being read, so it may not be one of them.
    EXPECT_FALSE(sq.mult(sq, sq));
    EXPECT_TRUE(log.contains("Matrix multiplication {C = A*B}: C == A _ C == B"));
    EXPECT_FALSE(sq.mult(sq, make<double>(2, 1, {1, 1})));
    EXPECT_TRUE(log.contains("Matrix multiplication {C = A*B}: C == A _ "));

    vec_t<double> x = vec<double>({1, 2});
    vec_t<double> out = vec<double>({9});
    EXPECT_FALSE(a.multv(out, vec_t<double>()));
    EXPECT_FALSE(a.multv(out, x));
    EXPECT_TRUE(log.contains("Matrix multiplication {C = A*B}: A.cols(3) != B.rows(2)"));
    vec_t<double> x3 = vec<double>({1, 2, 3});
    // The length 3 fits the columns of a, which leaves the shared vector as the sole reason to
    // refuse.
    EXPECT_FALSE(a.multv(x3, x3));
    EXPECT_TRUE(log.contains("Matrix multiplication {C = A*B}:  C == B"));
    EXPECT_FALSE(a.mult_tr(out, x3));
    EXPECT_TRUE(log.contains("Matrix multiplication {C = [A^T]*B}: A.rows(2) != B.rows(3)"));
    // The transposed product needs a length equal to the rows, so x with its 2 values fits and the
    // shared vector is what is refused.
    EXPECT_FALSE(a.mult_tr(x, x));
    EXPECT_TRUE(log.contains("Matrix multiplication {C = [A^T]*B}:  C == B"));
    EXPECT_EQ(items(out), (std::vector<double>{9}));

    for (const auto& e : log.entries()) {
        EXPECT_EQ(e.level, zb::logs::level_type::error);
        EXPECT_EQ(e.module, zb::logs::module_type::core);
        EXPECT_EQ(e.verbosity, 0);
    }
    EXPECT_EQ(log.entries().front().function, "mult");
    EXPECT_EQ(log.entries().back().function, "mult_tr");
}

TEST(mat_products, vector_products_and_transpose) {
    const mat_t<double> a = make<double>(2, 3, {1, 2, 3, 4, 5, 6});
    vec_t<double> out;
    ASSERT_TRUE(a.multv(out, vec<double>({1, 0, -1})));
    EXPECT_EQ(items(out), (std::vector<double>{-2, -2}));
    // Each result is a column of a weighted by the vector: 1 * 1 + 4 * 2 = 9, then 12 and 15.
    ASSERT_TRUE(a.mult_tr(out, vec<double>({1, 2})));
    EXPECT_EQ(items(out), (std::vector<double>{9, 12, 15}));

    mat_t<double> t = make<double>(1, 1, {7});
    EXPECT_FALSE(mat_t<double>().get_transposed(t));
    EXPECT_EQ(items(t), (std::vector<double>{7}));
    ASSERT_TRUE(a.get_transposed(t));
    EXPECT_EQ(t.get_rows(), 3u);
    EXPECT_EQ(items(t), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    mat_t<double> flat;
    flat.init(0, 5);
    ASSERT_TRUE(flat.get_transposed(t));
    EXPECT_EQ(t.get_rows(), 5u);
    EXPECT_EQ(t.get_cols(), 0u);
    mat_t<double> self = a;
    // Unlike mult, transposing into the source itself is allowed, even when the shape changes from
    // 2 x 3 to 3 x 2.
    ASSERT_TRUE(self.get_transposed(self));
    EXPECT_EQ(items(self), (std::vector<double>{1, 4, 2, 5, 3, 6}));
}

// Doubles near 1e16 are 2 apart, so 1e16 + 1 is a tie that rounds back to 1e16. Summing in another
// order, or in a wider type, could give 1, so both products must keep this order.
TEST(mat_products, products_round_once_per_operation_in_index_order) {
    // (1e16 + 1) - 1e16 loses the 1 only when summed left to right.
    const mat_t<double> a = make<double>(1, 3, {1e16, 1, -1e16});
    const mat_t<double> b = make<double>(3, 1, {1, 1, 1});
    mat_t<double> c;
    ASSERT_TRUE(a.mult(c, b));
    EXPECT_EQ(c.get(0, 0), 0.0);
    vec_t<double> out;
    ASSERT_TRUE(a.multv(out, vec<double>({1, 1, 1})));
    EXPECT_EQ(out.get(0), 0.0);
}

TEST(mat_products, element_wise_forms) {
    log_capture log;
    mat_t<double> a = make<double>(2, 3, {1, 2, 3, 4, 5, 6});
    const mat_t<double> other = make<double>(3, 2, {1, 1, 1, 1, 1, 1});
    a.add(other);
    EXPECT_TRUE(log.contains("Matrices have different sizes: a(2, 3) and b(3, 2)"));
    // The log names the helper that did the work, oper_me in place and oper_new for a new matrix,
    // rather than the method called.
    EXPECT_EQ(log.entries().back().function, "oper_me");
    EXPECT_EQ(items(a), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    const mat_t<double> none = a.add_new(other);
    EXPECT_TRUE(none.is_empty());
    EXPECT_EQ(log.entries().back().function, "oper_new");

    // From here to the comparison with this count nothing may log: equal shapes without cells,
    // add_ex on unequal shapes and division by zero are not errors.
    const std::size_t before = log.entries().size();
    mat_t<double> flat;
    flat.init(0, 3);
    const mat_t<double> flat_sum = flat.add_new(flat);
    EXPECT_EQ(flat_sum.get_cols(), 3u);
    EXPECT_EQ(flat_sum.size(), 0u);
    mat_t<double> ex = a;
    // Adds over the common 2 x 2 block only, so column 2 keeps its 3 and 6.
    ex.add_ex(other);
    EXPECT_EQ(items(ex), (std::vector<double>{2, 3, 3, 5, 6, 6}));
    mat_t<double> z = make<double>(1, 2, {1, 0});
    z.div_by_item(make<double>(1, 2, {0, 0}));
    EXPECT_TRUE(std::isinf(z.get(0, 0)));
    EXPECT_TRUE(std::isnan(z.get(0, 1)));
    EXPECT_EQ(log.entries().size(), before);

    mat_t<double> twice = a;
    twice.add(twice);
    EXPECT_EQ(items(twice), (std::vector<double>{2, 4, 6, 8, 10, 12}));
    twice.sub(twice);
    EXPECT_TRUE(twice.is_all_zero());
    EXPECT_EQ(items(a.mul_by_item_new(a)), (std::vector<double>{1, 4, 9, 16, 25, 36}));
    EXPECT_EQ(items(a.sub_new(a)), std::vector<double>(6, 0.0));
}

// Refusing must not depend on having somewhere to log. The assertion first makes sure that no root
// is current, as otherwise the calls below would not exercise that path.
TEST(mat_products, refusals_without_a_root_are_silent) {
    ASSERT_EQ(zb::current_root(), nullptr);
    const mat_t<double> a = make<double>(2, 3, {});
    mat_t<double> c;
    EXPECT_FALSE(a.mult(c, a));
    EXPECT_TRUE(a.add_new(make<double>(1, 1, {})).is_empty());
}
