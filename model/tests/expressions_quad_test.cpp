/*
 * Exercises quad_expression, which joins a linear part with a matrix of quadratic terms. Tests
 * build operands with make and make_quad, run a product, sum or scaling, and then examine both
 * parts separately, since each has its own dimension and its own rules for zeros. The linear part
 * drops near-zero coefficients, while a quadratic term that cancels stays stored with value 0.
 * Refused operations are checked for an unchanged target as well as for their message.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/testing/test_root.h"
#include "model/quad_expression.h"
#include "model/tests/expression_cells.h"
#include "model/tests/special_values.h"

using zb::lp::ineq_type;
using zb::lp::linear_expression;
using zb::lp::quad_expression;
using zb::testing::cells_of;
using zb::testing::cells_t;
using zb::testing::inf;

namespace {

// (row, column, value) of the stored quadratic terms, column by column.
using terms_t = std::vector<std::tuple<unsigned long long, unsigned long long, double>>;

// Walks the stored cells and not the index pairs, so a cancelled term still appears with value 0
// and expected lists must include it.
terms_t terms_of(const quad_expression& q) {
    terms_t out;
    const auto& columns = q.get_quad_coefficients().get_columns();
    for (unsigned long long j = 0; j < columns.size(); ++j)
        for (const auto& cell : columns[j].cells) out.emplace_back(cell.row, j, cell.value);
    return out;
}

// The name matters here because set_as_product builds the name of the product from those of its
// factors.
linear_expression make(const std::string& name, unsigned long long count, const cells_t& cells, double constant) {
    linear_expression e(name, ineq_type::unknown);
    e.set_var_count(count);
    for (const auto& [i, v] : cells) e.set_var(i, v);
    e.set_constant(constant);
    return e;
}

// The dimension has to come first: set_quad_item refuses indexes outside it, and a later change of
// the count would drop the terms. A refused term fails the test at once, so a bad setup does not
// pass unnoticed.
quad_expression make_quad(unsigned long long dim, const terms_t& terms) {
    quad_expression q;
    q.set_var_count(dim);
    for (const auto& [i, j, v] : terms) EXPECT_TRUE(q.set_quad_item(i, j, v));
    return q;
}

}  // namespace

TEST(quad_expression, default_has_no_dimension_and_refuses_terms) {
    quad_expression q;
    EXPECT_EQ(q.get_quad_var_count(), 0u);
    EXPECT_EQ(q.get_var_count(), 0u);
    EXPECT_TRUE(q.is_empty_quad_part());
    // With dimension 0 even the pair (0, 0) lies outside, so the write is refused, while reading
    // it simply gives 0.
    EXPECT_FALSE(q.set_quad_item(0, 0, 1));
    EXPECT_EQ(q.get_quad_item(0, 0), 0);
    EXPECT_EQ(q.get_quad_coefficients().get_zero_count_threshold(), 1000u);
}

TEST(quad_expression, terms_are_kept_once_in_the_lower_triangle) {
    struct item_case {
        unsigned long long i;
        unsigned long long j;
        double v;
        bool stored;
    };
    const std::vector<item_case> cases = {
        {1, 3, 2.5, true},
        {3, 1, 4, true},  // the same pair as (1, 3)
        {2, 2, -1, true},
        {0, 4, 1, false},  // outside dimension 4
        {4, 4, 1, false},
        {0, 1, 0, false},  // near 0: refused
        {0, 1, 1e-17, false},
    };
    // All cases run on this one expression in order, so the second write replaces 2.5 by 4.
    quad_expression q = make_quad(4, {});
    for (const item_case& c : cases) EXPECT_EQ(q.set_quad_item(c.i, c.j, c.v), c.stored) << c.i << "," << c.j;
    EXPECT_EQ(q.get_quad_item(1, 3), 4);
    EXPECT_EQ(q.get_quad_item(3, 1), 4);
    EXPECT_EQ(q.get_quad_item(2, 2), -1);
    // Reading outside the dimension gives 0 and is not an error.
    EXPECT_EQ(q.get_quad_item(7, 0), 0);
    // The pair (1, 3) is held as row 3, column 1, whichever way round it was written.
    EXPECT_EQ(terms_of(q), (terms_t{{3, 1, 4}, {2, 2, -1}}));
    EXPECT_EQ(q.get_quad_count(), 2u);

    // A near-zero value does not remove an existing term.
    EXPECT_FALSE(q.set_quad_item(1, 3, 0));
    EXPECT_EQ(q.get_quad_item(1, 3), 4);
}

TEST(quad_expression, dimension_changes_and_resets) {
    quad_expression q = make_quad(3, {{1, 0, 2}, {2, 2, 3}});
    q.set_var(1, 5);
    q.set_constant(4);
    q.set_name("q");

    // Only the terms go; the dimension and the linear part stay.
    q.reset_quad_part();
    EXPECT_TRUE(q.is_empty_quad_part());
    EXPECT_EQ(q.get_quad_var_count(), 3u);
    EXPECT_EQ(q.get_var(1), 5);

    ASSERT_TRUE(q.set_quad_item(2, 1, 7));
    // A new count applies to both parts and drops every quadratic term, even (2, 1), which would
    // still fit into 5 variables. Linear coefficients within the new count would survive such a
    // change.
    q.set_var_count(5);
    EXPECT_TRUE(q.is_empty_quad_part());
    EXPECT_EQ(q.get_quad_var_count(), 5u);
    EXPECT_EQ(q.get_var_count(), 5u);

    ASSERT_TRUE(q.set_quad_item(4, 4, 1));
    // init_quad resizes only the matrix, so the two counts may differ afterwards: 2 for the terms
    // and 5 for the linear part.
    q.init_quad(2);
    EXPECT_TRUE(q.is_empty_quad_part());
    EXPECT_EQ(q.get_quad_var_count(), 2u);
    EXPECT_EQ(q.get_var_count(), 5u);

    ASSERT_TRUE(q.set_quad_item(1, 1, 1));
    // The linear count falls to 0, but the matrix keeps its dimension 2 and loses only its terms.
    q.clear_data();
    EXPECT_TRUE(q.is_empty_quad_part());
    EXPECT_EQ(q.get_quad_var_count(), 2u);
    EXPECT_EQ(q.get_var_count(), 0u);
    EXPECT_EQ(q.get_constant(), 0);
    EXPECT_STREQ(q.get_name().c_str(), "q");
}

TEST(quad_expression, zero_dimension_is_refused_by_the_matrix) {
    zb::testing::log_capture log;
    quad_expression q = make_quad(3, {{2, 0, 6}});
    q.set_var(2, 1);
    // The linear part accepts 0 while the matrix refuses it, so dimension 3 and the term 6 remain.
    q.set_var_count(0);
    EXPECT_EQ(q.get_var_count(), 0u);
    // is_empty looks at the linear part only: it is true here although a quadratic term is still
    // stored.
    EXPECT_TRUE(q.is_empty());
    EXPECT_EQ(q.get_quad_var_count(), 3u);
    EXPECT_EQ(q.get_quad_item(2, 0), 6);
    // Refused in the same way, which makes the second of the two log entries counted below.
    q.init_quad(0);
    EXPECT_EQ(q.get_quad_item(0, 2), 6);
    EXPECT_EQ(log.entries().size(), 2u);
    EXPECT_TRUE(log.contains("Amount of rows (0) or columns (0) is zero."));
}

TEST(quad_expression, init_sets_row_part_and_dimension) {
    quad_expression q = make_quad(2, {{1, 1, 3}});
    q.set_var(0, 2);
    q.set_constant(1);
    // Unlike init_quad, this call sets both counts to 3 and also clears the linear part and the
    // constant.
    q.init(3, "objective", ineq_type::objective);
    EXPECT_STREQ(q.get_name().c_str(), "objective");
    EXPECT_EQ(q.get_ineq_type(), ineq_type::objective);
    EXPECT_TRUE(q.is_border_free());
    EXPECT_EQ(q.get_var_count(), 3u);
    EXPECT_EQ(q.get_quad_var_count(), 3u);
    EXPECT_TRUE(q.is_empty());
    EXPECT_TRUE(q.is_empty_quad_part());
    EXPECT_EQ(q.get_constant(), 0);
    EXPECT_TRUE(q.set_quad_item(2, 0, 4));
    EXPECT_EQ(q.get_quad_item(0, 2), 4);
    // Valid indexes run from 0 to 2, so 3 is just outside.
    EXPECT_FALSE(q.set_quad_item(3, 0, 1));
}

TEST(quad_expression, products_of_linear_expressions) {
    struct product_case {
        const char* what;
        linear_expression a;
        linear_expression b;
        terms_t terms;
        cells_t linear;
        double constant;
        unsigned long long dim;
        std::size_t messages;
    };
    // In the first case x0*x1 collects 1 * (-1) + 2 * 1 = 1, the linear x0 gets 1 * 1 + 3 * 1 = 4,
    // and x1 gets 2 * 1 + 3 * (-1) = -1. A factor without variables still multiplies correctly,
    // but one message is logged for each such factor.
    const std::vector<product_case> cases = {
        {"(x0 + 2x1 + 3)(x0 - x1 + 1)", make("a", 2, {{0, 1}, {1, 2}}, 3), make("b", 2, {{0, 1}, {1, -1}}, 1),
         {{0, 0, 1}, {1, 0, 1}, {1, 1, -2}}, {{0, 4}, {1, -1}}, 3, 2, 0},
        // The pair {0, 1} cancels: its term stays stored with value 0.
        {"(x0 - x1)(x0 + x1)", make("a", 2, {{0, 1}, {1, -1}}, 0), make("b", 2, {{0, 1}, {1, 1}}, 0),
         {{0, 0, 1}, {1, 0, 0}, {1, 1, -1}}, {}, 0, 2, 0},
        {"different counts take the larger", make("a", 1, {{0, 2}}, 0), make("b", 3, {{2, 5}}, 1),
         {{2, 0, 10}}, {{0, 2}}, 0, 3, 0},
        {"constant factor", make("a", 0, {}, 2), make("b", 2, {{1, 3}}, 1), {}, {{1, 6}}, 2, 2, 1},
        {"two constants", make("a", 0, {}, 2), make("b", 0, {}, 3), {}, {}, 6, 0, 2},
    };
    for (const product_case& c : cases) {
        zb::testing::log_capture log;
        // The target starts with a term, a coefficient, a constant and a border, so anything left
        // over from before the product would show in the checks.
        quad_expression q = make_quad(2, {{1, 1, 9}});
        q.set_var(0, 7);
        q.set_constant(5);
        q.set_ineq_type(ineq_type::less_equal);
        q.set_borders(-inf, 3);
        EXPECT_TRUE(q.set_as_product(c.a, c.b)) << c.what;
        EXPECT_EQ(terms_of(q), c.terms) << c.what;
        EXPECT_EQ(cells_of(q), c.linear) << c.what;
        EXPECT_EQ(q.get_constant(), c.constant) << c.what;
        EXPECT_EQ(q.get_var_count(), c.dim) << c.what;
        EXPECT_STREQ(q.get_name().c_str(), "a x b") << c.what;
        EXPECT_TRUE(q.is_border_free()) << c.what;
        EXPECT_EQ(q.get_ineq_type(), ineq_type::unknown) << c.what;
        EXPECT_EQ(log.entries().size(), c.messages) << c.what;
    }
}

TEST(quad_expression, product_details) {
    quad_expression q;
    ASSERT_TRUE(q.set_as_product(make("a", 2, {{0, 1}, {1, -1}}, 0), make("b", 2, {{0, 1}, {1, 1}}, 0)));
    EXPECT_EQ(q.get_quad_item(0, 1), 0);
    EXPECT_EQ(q.get_quad_item(1, 0), 0);
    // The count includes the cancelled pair, 1 * 1 + (-1) * 1 = 0, next to the two squares.
    EXPECT_EQ(q.get_quad_count(), 3u);
    EXPECT_FALSE(q.is_empty_quad_part());

    // The product name is cut to 250 characters.
    ASSERT_TRUE(q.set_as_product(make(std::string(200, 'a'), 1, {{0, 1}}, 0), make(std::string(200, 'b'), 1, {}, 1)));
    EXPECT_EQ(q.get_name().size(), 250u);
    // 200 letters, then the separator: positions 198 and 199 are the last of the first name, and "
    // x " follows.
    EXPECT_EQ(q.get_name().to_std_string().substr(198, 5), "aa x ");
}

TEST(quad_expression, product_with_itself_as_a_factor_is_refused) {
    struct self_case {
        bool self_first;
        bool self_second;
        std::string message;
    };
    // The <a> and <b> in these texts are fixed words, not the names of the factors, which are q
    // and o here.
    const std::vector<self_case> cases = {
        {true, false,
         "Unable to create quad_expression from linear_expression <a> and linear_expression <b> (a == this )"},
        {false, true,
         "Unable to create quad_expression from linear_expression <a> and linear_expression <b> ( b == this)"},
        {true, true,
         "Unable to create quad_expression from linear_expression <a> and linear_expression <b> (a == this b == this)"},
    };
    for (const self_case& c : cases) {
        zb::testing::log_capture log;
        quad_expression q = make_quad(2, {{1, 0, 3}});
        q.set_var(1, 2);
        q.set_name("q");
        const linear_expression other = make("o", 2, {{0, 1}}, 1);
        // The reference binds to q itself and not to a copy, which the comparison with this
        // depends on.
        const linear_expression& first = c.self_first ? q : other;
        const linear_expression& second = c.self_second ? q : other;
        EXPECT_FALSE(q.set_as_product(first, second));
        EXPECT_TRUE(log.contains(c.message)) << c.message;
        // The refusal comes before anything is cleared, so terms, coefficients and name are as
        // they were.
        EXPECT_EQ(q.get_quad_item(1, 0), 3);
        EXPECT_EQ(q.get_var(1), 2);
        EXPECT_STREQ(q.get_name().c_str(), "q");
    }
}

TEST(quad_expression, sums_combine_both_parts_up_to_the_larger_dimension) {
    quad_expression a = make_quad(2, {{0, 0, 1}, {1, 0, 2}});
    a.set_var(0, 1);
    a.set_constant(1);
    quad_expression b = make_quad(3, {{1, 0, -2}, {2, 1, 5}});
    b.set_var(2, 4);
    b.set_constant(2);

    zb::testing::log_capture log;
    quad_expression sum;
    sum.sum_expr(a, b);
    EXPECT_EQ(sum.get_quad_var_count(), 3u);
    EXPECT_EQ(sum.get_quad_item(0, 0), 1);
    EXPECT_EQ(sum.get_quad_item(0, 1), 0);  // 2 - 2 cancels, kept as a zero cell
    EXPECT_EQ(sum.get_quad_item(1, 2), 5);
    EXPECT_EQ(sum.get_quad_count(), 3u);
    EXPECT_EQ(sum.get_constant(), 3);
    // The linear parts have different variable counts: b's coefficients are dropped and that is reported.
    EXPECT_EQ(cells_of(sum), (cells_t{{0, 1}}));
    EXPECT_EQ(log.entries().size(), 1u);

    // Runs after the log count was checked, because the same mismatch of linear counts occurs
    // again. The terms give 2 - (-2) = 4 and 0 - 5 = -5.
    quad_expression diff = a.sub_expr_new(b);
    EXPECT_EQ(diff.get_quad_item(1, 0), 4);
    EXPECT_EQ(diff.get_quad_item(2, 1), -5);
    EXPECT_EQ(diff.get_constant(), -1);
    EXPECT_TRUE(diff.get_name().empty());

    // The expression is its own operand, so each term must double exactly once: 2 becomes 4.
    quad_expression& same = a.add_expr(a);
    EXPECT_EQ(&same, &a);
    EXPECT_EQ(a.get_quad_item(0, 1), 4);
    EXPECT_EQ(a.get_var(0), 2);
    EXPECT_EQ(a.get_constant(), 2);
    a.sub_expr(a);
    EXPECT_EQ(a.get_quad_item(0, 1), 0);
    EXPECT_EQ(a.get_constant(), 0);
    EXPECT_TRUE(a.is_empty());

    const quad_expression sum_new = b.add_expr_new(b);
    EXPECT_EQ(sum_new.get_quad_item(2, 1), 10);
    EXPECT_EQ(sum_new.get_var(2), 8);
}

TEST(quad_expression, number_operations_scale_both_parts) {
    quad_expression q = make_quad(2, {{0, 0, 2}, {1, 0, -3}});
    q.set_var(1, 4);
    q.set_constant(1);
    q.set_name("q");

    // The factor reaches the terms, the linear coefficients and the constant alike; q itself stays
    // as it was, as the last check of this group shows.
    const quad_expression scaled = q.mul_num_new(-2);
    EXPECT_EQ(scaled.get_quad_item(0, 0), -4);
    EXPECT_EQ(scaled.get_quad_item(0, 1), 6);
    EXPECT_EQ(scaled.get_var(1), -8);
    EXPECT_EQ(scaled.get_constant(), -2);
    EXPECT_STREQ(scaled.get_name().c_str(), "q");
    EXPECT_EQ(q.get_quad_item(0, 0), 2);

    const quad_expression raised = q.add_num_new(3);
    EXPECT_EQ(raised.get_constant(), 4);
    EXPECT_EQ(raised.get_quad_item(0, 1), -3);
    EXPECT_EQ(q.sub_num_new(3).get_constant(), -2);

    // A factor that is not near 0 keeps even products that are.
    const quad_expression tiny = make_quad(1, {{0, 0, 0.1}}).mul_num_new(1e-15);
    EXPECT_EQ(tiny.get_quad_count(), 1u);
    // 0.1 * 1e-15 is rounded, so the comparison allows for a few steps of error. set_quad_item
    // refuses near-zero values, but scaling keeps this one.
    EXPECT_DOUBLE_EQ(tiny.get_quad_item(0, 0), 1e-16);

    // Factor 0 removes the cells altogether instead of leaving zeros, unlike terms that cancel in
    // a sum. Both counts stay at 2.
    q.mul_num(0);
    EXPECT_TRUE(q.is_empty_quad_part());
    EXPECT_TRUE(q.is_empty());
    EXPECT_EQ(q.get_quad_var_count(), 2u);
    EXPECT_EQ(q.get_var_count(), 2u);
}
