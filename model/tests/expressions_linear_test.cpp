/*
 * Exercises linear_expression through its public calls: filling and clearing coefficients,
 * scaling, adding, subtracting, and keeping borders and constant in step. Most tests are tables of
 * cases. Each case builds its operands with make or make_row, runs one operation, and compares the
 * coefficients as index and value pairs. Coefficients near zero are not stored, so expected lists
 * leave them out. Where messages matter, a log_capture is opened before the operation, since both
 * the text and the number of entries are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/testing/test_root.h"
#include "model/linear_expression.h"
#include "model/tests/expression_cells.h"
#include "model/tests/special_values.h"

using zb::lp::ineq_type;
using zb::lp::linear_expression;
using zb::testing::cells_of;
using zb::testing::cells_t;
using zb::testing::inf;
using zb::testing::qnan;

namespace {

// An expression of `count` variables holding the given coefficients.
linear_expression make(unsigned long long count, const cells_t& cells, double constant = 0.0) {
    // The count is set before the cells, because set_var raises it when an index lies beyond it. A
    // case that needs exactly `count` variables must therefore keep its indexes below count.
    linear_expression e;
    e.set_var_count(count);
    for (const auto& [i, v] : cells) e.set_var(i, v);
    e.set_constant(constant);
    return e;
}

// Kind and borders go through separate setters and are not compared here, so a test can build a
// less_equal row with borders 0 and 4. The constant stays 0 unless the caller sets it afterwards.
linear_expression make_row(unsigned long long count, const cells_t& cells, ineq_type kind, double left,
                           double right) {
    linear_expression e = make(count, cells);
    e.set_ineq_type(kind);
    e.set_borders(left, right);
    return e;
}

}  // namespace

TEST(linear_expression, constructors_and_resets) {
    const linear_expression plain;
    EXPECT_EQ(plain.get_var_count(), 0u);
    EXPECT_EQ(plain.get_constant(), 0.0);
    EXPECT_TRUE(plain.is_empty());
    EXPECT_TRUE(plain.is_border_free());
    EXPECT_EQ(plain.get_ineq_type(), ineq_type::unknown);

    // The arguments after the kind are the left and the right border, in that order.
    const linear_expression named("c", ineq_type::less_equal, -inf, 10);
    EXPECT_STREQ(named.get_name().c_str(), "c");
    EXPECT_EQ(named.get_right_border(), 10);
    // A name is cut to 250 characters, so 300 letters leave 250.
    EXPECT_EQ(linear_expression(std::string(300, 'a'), ineq_type::objective).get_name().size(), 250u);

    // Name, kind, borders, coefficients and constant all get values first, so that anything init
    // fails to replace would show.
    linear_expression e = make(5, {{1, 2}, {3, 4}}, 7);
    e.set_name("row");
    e.set_ineq_type(ineq_type::equality);
    e.set_borders(1, 1);
    // init replaces name, kind and borders and drops coefficients and constant, but keeps the
    // variable count at 5.
    e.init("again", ineq_type::greater_equal, 2, inf);
    EXPECT_STREQ(e.get_name().c_str(), "again");
    EXPECT_EQ(e.get_var_count(), 5u);
    EXPECT_TRUE(e.is_empty());
    EXPECT_EQ(e.get_constant(), 0.0);
    EXPECT_EQ(e.get_left_border(), 2);

    e = make(5, {{1, 2}}, 7);
    e.set_name("kept");
    e.set_borders(0, 3);
    e.set_ineq_type(ineq_type::less_equal);
    // clear_data works the other way round from init: the name stays, while the variable count
    // falls to 0 and kind and borders return to their defaults.
    e.clear_data();
    EXPECT_STREQ(e.get_name().c_str(), "kept");
    EXPECT_EQ(e.get_var_count(), 0u);
    EXPECT_TRUE(e.is_empty());
    EXPECT_EQ(e.get_constant(), 0.0);
    EXPECT_TRUE(e.is_border_free());
    EXPECT_EQ(e.get_ineq_type(), ineq_type::unknown);
}

TEST(linear_expression, set_var_grows_count_and_near_zero_removes) {
    linear_expression e = make(5, {});
    // Writing past the end raises the count to index + 1, here from 5 to 11.
    e.set_var(10, 2);
    EXPECT_EQ(e.get_var_count(), 11u);
    EXPECT_EQ(e.get_var(10), 2);
    // A value of 1e-17 counts as zero and removes the coefficient. The count does not shrink back
    // with it.
    e.set_var(10, 1e-17);
    EXPECT_EQ(e.get_var_count(), 11u);
    EXPECT_TRUE(e.is_empty());

    linear_expression f = make(5, {});
    // Even a zero write, which stores nothing, raises the count to 11.
    f.set_var(10, 0);
    EXPECT_EQ(f.get_var_count(), 11u);
    EXPECT_TRUE(f.is_empty());

    // Neither reading nor updating an index beyond the count raises it: get_var gives 0 and
    // update_var does nothing, unlike set_var.
    EXPECT_EQ(e.get_var(100), 0.0);
    e.update_var(100, 3);
    EXPECT_EQ(e.get_var_count(), 11u);

    linear_expression g = make(3, {{0, 2}, {2, 5}});
    // update_var multiplies the stored coefficient instead of replacing it: 2 * 1.5 = 3. The
    // factor 1e-17 further down takes 5 to about 5e-17, which is near zero, so that coefficient
    // disappears.
    g.update_var(0, 1.5);
    g.update_var(1, 4);  // absent coefficient stays absent
    g.update_var(2, 1e-17);
    EXPECT_EQ(cells_of(g), (cells_t{{0, 3}}));
}

// Writes in any index order give the coefficients of the same writes made
// in rising order: the last write of an index wins, near-zero values remove,
// and every reader (copy, sum, count change) sees the merged coefficients.
TEST(linear_expression, set_var_order_does_not_change_the_coefficients) {
    struct order_case {
        const char* name;
        cells_t writes;
    };
    // Each list of writes ends in the same five coefficients. In the rewrite case index 6 gets 9
    // and later 0, so it vanishes, and index 5 gets 1 and later 3, so 3 remains.
    const std::vector<order_case> cases = {
        {"rising", {{0, 1}, {2, 7}, {3, 2}, {5, 3}, {8, 4}}},
        {"falling", {{8, 4}, {5, 3}, {3, 2}, {2, 7}, {0, 1}}},
        {"falling with rewrites", {{8, 4}, {6, 9}, {5, 1}, {3, 2}, {6, 0}, {5, 3}, {2, 7}, {1, 1e-17}, {0, 1}}},
        {"mixed", {{3, 2}, {8, 1}, {0, 5}, {5, 3}, {0, 1}, {2, 7}, {8, 4}, {4, 6}, {4, 1e-17}}},
    };
    const cells_t expected = {{0, 1}, {2, 7}, {3, 2}, {5, 3}, {8, 4}};
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expression starts with no variables, so the writes alone must bring the count to 8 +
        // 1 = 9.
        linear_expression e;
        for (const auto& [i, v] : c.writes) e.set_var(i, v);
        EXPECT_EQ(e.get_var_count(), 9u);
        // The copy is taken before any coefficient of e is read, so no earlier read can have put
        // the writes in order for it.
        const linear_expression copy(e);
        EXPECT_EQ(cells_of(copy), expected);
        EXPECT_EQ(e.get_var(5), 3.0);
        EXPECT_EQ(cells_of(e), expected);
        // The second operand is given 9 variables to match e. With a different count its
        // coefficient would be ignored instead of added.
        EXPECT_EQ(cells_of(e.add_expr_new(make(9, {{1, 1}}))),
                  (cells_t{{0, 1}, {1, 1}, {2, 7}, {3, 2}, {5, 3}, {8, 4}}));
        // More writes below the last index after a read, then a shrink.
        e.set_var(1, 5);
        e.set_var(6, 2);
        // Shrinking to 6 keeps indexes 0 to 5, so it drops both the old coefficient at 8 and the
        // one just written at 6.
        e.set_var_count(6);
        EXPECT_EQ(cells_of(e), (cells_t{{0, 1}, {1, 5}, {2, 7}, {3, 2}, {5, 3}}));
        // A write right before clear_data must not come back afterwards, whatever its place among
        // the other indexes.
        e.set_var(4, 1);
        e.clear_data();
        EXPECT_TRUE(e.is_empty());
        EXPECT_EQ(e.get_var_count(), 0u);
    }
}

TEST(linear_expression, set_var_count_drops_cells_beyond_the_new_count) {
    linear_expression e = make(5, {{1, 2}, {4, 3}});
    // Only indexes below 3 survive, so the coefficient at 4 is lost.
    e.set_var_count(3);
    EXPECT_EQ(cells_of(e), (cells_t{{1, 2}}));
    // Growing again does not bring the dropped coefficient back; it only raises the count.
    e.set_var_count(100);
    EXPECT_EQ(cells_of(e), (cells_t{{1, 2}}));
    EXPECT_EQ(e.get_var_count(), 100u);
}

TEST(linear_expression, set_ones_shifts_and_grows) {
    linear_expression e;
    // The second argument is added to each index, so 0 and 2 become 3 and 5, and the count becomes
    // 5 + 1 = 6.
    e.set_ones({0, 2}, 3);
    EXPECT_EQ(cells_of(e), (cells_t{{3, 1}, {5, 1}}));
    EXPECT_EQ(e.get_var_count(), 6u);
}

TEST(linear_expression, coefficient_counters) {
    struct counter_case {
        cells_t cells;
        bool integers;
        unsigned long long ones;
        bool all_one;
    };
    // With no coefficients both yes-or-no answers are true, as nothing contradicts them. Values
    // one rounding step from 1, on either side, count as 1, but 3 + 2^-51 is no longer taken as an
    // integer. The value -1 is an integer and not a one, so the second case counts two ones out of
    // four.
    const std::vector<counter_case> cases = {
        {{}, true, 0, true},
        {{{0, 1}, {1, 1 + 0x1p-52}, {2, -1}, {3, 2}}, true, 2, false},
        {{{0, 1}, {1, 1 - 0x1p-53}}, true, 2, true},
        {{{0, 3 + 0x1p-51}}, false, 0, false},
        {{{0, 2.5}}, false, 0, false},
        {{{0, -4}, {1, 1e6}}, true, 0, false},
    };
    for (const counter_case& c : cases) {
        // Each expression has 4 variables however few coefficients it holds. Variables without a
        // coefficient do not spoil the answers: the case with ones at 0 and 1 only still reports
        // all ones.
        const linear_expression e = make(4, c.cells);
        EXPECT_EQ(e.are_all_coefficients_integers(), c.integers) << c.cells.size();
        EXPECT_EQ(e.get_1_coefficient_count(), c.ones) << c.cells.size();
        EXPECT_EQ(e.all_coefficients_equal_to_one(), c.all_one) << c.cells.size();
    }
}

TEST(linear_expression, mul_num_scales_and_turns_rows_around) {
    struct mul_case {
        ineq_type kind;
        double left;
        double right;
        double factor;
        ineq_type kind_after;
        double left_after;
        double right_after;
        cells_t cells_after;
        double constant_after;
    };
    // A negative factor swaps the borders and turns the kind around: x0 + x1 >= 3 times -2 gives
    // -2x0 - 2x1 <= -6. An equality stays an equality, with both borders moved from 2 to -2. With
    // factor 0 a finite border becomes 0 while an infinite one stays infinite; a plain product of
    // 0 and infinity would be NaN.
    const std::vector<mul_case> cases = {
        {ineq_type::greater_equal, 3, inf, -2, ineq_type::less_equal, -inf, -6, {{0, -2}, {1, -2}}, -2},
        {ineq_type::less_equal, -inf, 4, 0.5, ineq_type::less_equal, -inf, 2, {{0, 0.5}, {1, 0.5}}, 0.5},
        {ineq_type::greater_equal, 3, inf, 0, ineq_type::greater_equal, 0, inf, {}, 0},
        {ineq_type::unknown, -inf, inf, 0, ineq_type::unknown, -inf, inf, {}, 0},
        {ineq_type::equality, 2, 2, -1, ineq_type::equality, -2, -2, {{0, -1}, {1, -1}}, -1},
        // A factor within 2^-51 of 0 clears the coefficients yet scales the borders.
        {ineq_type::less_equal, -inf, 4, 0x1p-52, ineq_type::less_equal, -inf, 4 * 0x1p-52, {}, 0x1p-52},
    };
    for (const mul_case& c : cases) {
        linear_expression e = make_row(2, {{0, 1}, {1, 1}}, c.kind, c.left, c.right);
        // With a starting constant of 1 the expected constant is simply the factor itself.
        e.set_constant(1);
        e.mul_num(c.factor);
        EXPECT_EQ(e.get_ineq_type(), c.kind_after) << c.factor;
        EXPECT_EQ(e.get_left_border(), c.left_after) << c.factor;
        EXPECT_EQ(e.get_right_border(), c.right_after) << c.factor;
        EXPECT_EQ(cells_of(e), c.cells_after) << c.factor;
        EXPECT_EQ(e.get_constant(), c.constant_after) << c.factor;
        // The count stays at 2 even when the factor removes every coefficient.
        EXPECT_EQ(e.get_var_count(), 2u);
    }
}

TEST(linear_expression, constant_operations_and_copies) {
    linear_expression e = make_row(2, {{0, 1}}, ineq_type::less_equal, -inf, 4);
    e.set_name("e");
    // Adding a number touches only the constant. The right border stays at 4 and is not shifted to
    // make up for it.
    e.add_num(5);
    EXPECT_EQ(e.get_constant(), 5);
    EXPECT_EQ(e.get_right_border(), 4);
    e.sub_num(2);
    EXPECT_EQ(e.get_constant(), 3);

    // The forms ending in _new work on a copy that carries over name and borders.
    const linear_expression added = e.add_num_new(1);
    EXPECT_EQ(added.get_constant(), 4);
    EXPECT_STREQ(added.get_name().c_str(), "e");
    EXPECT_EQ(added.get_right_border(), 4);
    EXPECT_EQ(e.sub_num_new(3).get_constant(), 0);
    // The copy is turned around as by mul_num, so less_equal becomes greater_equal. The checks on
    // e below show that the original kept its constant 3 and coefficient 1.
    const linear_expression scaled = e.mul_num_new(-1);
    EXPECT_EQ(scaled.get_ineq_type(), ineq_type::greater_equal);
    EXPECT_EQ(scaled.get_var(0), -1);
    EXPECT_EQ(e.get_constant(), 3);
    EXPECT_EQ(e.get_var(0), 1);
}

TEST(linear_expression, sums_combine_borders_by_pattern) {
    struct sum_case {
        const char* what;
        ineq_type a_kind;
        double a_left;
        double a_right;
        ineq_type b_kind;
        double b_left;
        double b_right;
        bool subtract;
        // True when the two border patterns cannot be combined. The result then loses both
        // borders, its kind becomes unknown, and one message is logged.
        bool conflict;
        ineq_type kind;
        double left;
        double right;
    };
    // Borders add up when both rows are open on the same side: 4 + 6 = 10. For a difference the
    // second row is turned around first, so subtracting x1 >= 1 adds -x1 <= -1 and gives 4 - 1 =
    // 3. That is why le - ge works while le - le conflicts. Two equalities also conflict, so 3 and
    // 4 are not summed to 7.
    const std::vector<sum_case> cases = {
        {"free + free", ineq_type::unknown, -inf, inf, ineq_type::unknown, -inf, inf, false, false,
         ineq_type::unknown, -inf, inf},
        {"le + le", ineq_type::less_equal, -inf, 4, ineq_type::less_equal, -inf, 6, false, false,
         ineq_type::less_equal, -inf, 10},
        {"ge + ge", ineq_type::greater_equal, 1, inf, ineq_type::greater_equal, 2, inf, false, false,
         ineq_type::greater_equal, 3, inf},
        {"eq + eq", ineq_type::equality, 3, 3, ineq_type::equality, 4, 4, false, true, ineq_type::unknown, -inf,
         inf},
        {"le + ge", ineq_type::less_equal, -inf, 4, ineq_type::greater_equal, 1, inf, false, true,
         ineq_type::unknown, -inf, inf},
        {"le + free", ineq_type::less_equal, -inf, 4, ineq_type::unknown, -inf, inf, false, true,
         ineq_type::unknown, -inf, inf},
        {"le - ge", ineq_type::less_equal, -inf, 4, ineq_type::greater_equal, 1, inf, true, false,
         ineq_type::less_equal, -inf, 3},
        {"ge - le", ineq_type::greater_equal, 2, inf, ineq_type::less_equal, -inf, 5, true, false,
         ineq_type::greater_equal, -3, inf},
        {"le - le", ineq_type::less_equal, -inf, 4, ineq_type::less_equal, -inf, 1, true, true,
         ineq_type::unknown, -inf, inf},
    };
    for (const sum_case& c : cases) {
        // The capture lives for one case, so the entry count below belongs to that case alone.
        zb::testing::log_capture log;
        // The operands use different variables, so each coefficient in the result can be traced to
        // its row.
        const linear_expression a = make_row(2, {{0, 1}}, c.a_kind, c.a_left, c.a_right);
        const linear_expression b = make_row(2, {{1, 1}}, c.b_kind, c.b_left, c.b_right);
        linear_expression t;
        t.set_name("target");
        if (c.subtract)
            t.diff_expr(a, b);
        else
            t.sum_expr(a, b);
        EXPECT_EQ(t.get_ineq_type(), c.kind) << c.what;
        EXPECT_EQ(t.get_left_border(), c.left) << c.what;
        EXPECT_EQ(t.get_right_border(), c.right) << c.what;
        // Coefficients are combined even when the borders conflict: only the borders and the kind
        // are given up, and the target keeps its own name.
        EXPECT_EQ(cells_of(t), (cells_t{{0, 1}, {1, c.subtract ? -1.0 : 1.0}})) << c.what;
        EXPECT_STREQ(t.get_name().c_str(), "target") << c.what;
        EXPECT_EQ(log.contains("calc_borders: both borders of linear expression will be reset"), c.conflict)
            << c.what;
        EXPECT_EQ(log.entries().size(), c.conflict ? 1u : 0u) << c.what;
    }
}

TEST(linear_expression, calc_borders_rejects_nan_and_ranged_rows) {
    zb::testing::log_capture log;
    linear_expression t;
    // A row with two different finite borders is refused even when it is combined with itself.
    const linear_expression ranged = make_row(1, {}, ineq_type::less_equal, 0, 4);
    EXPECT_FALSE(t.calc_borders(ranged, ranged));
    // A NaN border must be refused as well; otherwise it would spread into the borders of the sum.
    const linear_expression nan_row = make_row(1, {}, ineq_type::less_equal, -inf, qnan);
    EXPECT_FALSE(t.calc_borders(nan_row, nan_row));
    EXPECT_TRUE(t.is_border_free());
    // This has to be an ASSERT, because the lines below index into the entries. Each refusal
    // leaves one message.
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].level, zb::logs::level_type::error);
    EXPECT_EQ(log.entries()[0].module, zb::logs::module_type::core);
    EXPECT_EQ(log.entries()[0].function, "calc_borders");
}

TEST(linear_expression, add_and_sub_in_place_keep_name_and_kind) {
    linear_expression objective = make(3, {{0, 2}, {2, 1}}, 1);
    objective.set_name("obj");
    objective.set_ineq_type(ineq_type::objective);
    const linear_expression other = make(3, {{0, -2}, {1, 4}}, 2);

    // The call returns the object itself, so further calls can be chained on it.
    linear_expression& same = objective.add_expr(other);
    EXPECT_EQ(&same, &objective);
    EXPECT_EQ(cells_of(objective), (cells_t{{1, 4}, {2, 1}}));  // 2 - 2 cancels
    EXPECT_EQ(objective.get_constant(), 3);
    EXPECT_EQ(objective.get_ineq_type(), ineq_type::objective);
    EXPECT_STREQ(objective.get_name().c_str(), "obj");

    // Index 0 had cancelled and is absent, so 0 - (-2) brings back 2, while 4 - 4 removes index 1.
    // The subtraction thus restores the coefficients from before the addition.
    objective.sub_expr(other);
    EXPECT_EQ(cells_of(objective), (cells_t{{0, 2}, {2, 1}}));
    EXPECT_EQ(objective.get_constant(), 1);

    // Unlike the in-place form, the new expression takes neither the name nor the objective kind
    // of its first operand.
    const linear_expression sum = objective.add_expr_new(other);
    EXPECT_TRUE(sum.get_name().empty());
    EXPECT_EQ(sum.get_ineq_type(), ineq_type::unknown);
    EXPECT_EQ(sum.get_constant(), 3);
    const linear_expression diff = objective.sub_expr_new(other);
    // 2 - (-2) = 4 at index 0, and 0 - 4 = -4 at index 1, where the first operand has no
    // coefficient.
    EXPECT_EQ(cells_of(diff), (cells_t{{0, 4}, {1, -4}, {2, 1}}));
    EXPECT_EQ(diff.get_constant(), -1);
    EXPECT_EQ(cells_of(objective), (cells_t{{0, 2}, {2, 1}}));
}

TEST(linear_expression, an_expression_combined_with_itself) {
    linear_expression e = make_row(2, {{0, 1}, {1, 3}}, ineq_type::less_equal, -inf, 4);
    e.set_constant(2);
    // Operand and target are the same object, so old values must be read before they are
    // overwritten. Everything doubles once: 1 to 2, 3 to 6, the constant 2 to 4 and the border 4
    // to 8.
    e.add_expr(e);
    EXPECT_EQ(cells_of(e), (cells_t{{0, 2}, {1, 6}}));
    EXPECT_EQ(e.get_constant(), 4);
    EXPECT_EQ(e.get_right_border(), 8);

    // Here the target is both operands at once. The right border goes from 8 to 16, not further,
    // so the borders are also taken from the old state.
    e.sum_expr(e, e);
    EXPECT_EQ(cells_of(e), (cells_t{{0, 4}, {1, 12}}));
    EXPECT_EQ(e.get_right_border(), 16);

    zb::testing::log_capture log;
    e.sub_expr(e);  // x <= 16 minus itself reads as x <= 16 plus x >= -16: a conflict
    // The conflict costs only the borders; coefficients and constant still cancel to nothing.
    EXPECT_TRUE(e.is_empty());
    EXPECT_EQ(e.get_constant(), 0);
    EXPECT_TRUE(log.contains("calc_borders: both borders of linear expression will be reset"));
}

TEST(linear_expression, different_variable_counts_keep_first_operand_and_report_the_loss) {
    struct count_case {
        const char* what;
        unsigned long long a_count;
        unsigned long long b_count;
        cells_t b_cells;
        bool reported;
    };
    // Only a real loss is reported. With b shorter, even its coefficient at index 0, which a also
    // has, is ignored. With b empty the counts differ too, but nothing can be lost, so there is no
    // message.
    const std::vector<count_case> cases = {
        {"b longer", 2, 3, {{2, 5}}, true},
        {"b shorter", 3, 2, {{0, 5}}, true},
        {"b without coefficients", 3, 0, {}, false},
        {"same count", 3, 3, {{1, 5}}, false},
    };
    for (const count_case& c : cases) {
        // The constants 1 and 2 are combined whatever the counts are, giving 3 for the sums and -1
        // for the difference.
        const linear_expression a = make(c.a_count, {{0, 1}}, 1);
        linear_expression b = make(c.b_count, c.b_cells, 2);

        zb::testing::log_capture log;
        linear_expression in_place = a;
        in_place.add_expr(b);
        const linear_expression sum = a.add_expr_new(b);
        const linear_expression diff = a.sub_expr_new(b);
        EXPECT_EQ(in_place.get_constant(), 3) << c.what;
        EXPECT_EQ(sum.get_constant(), 3) << c.what;
        EXPECT_EQ(diff.get_constant(), -1) << c.what;
        EXPECT_EQ(sum.get_var_count(), c.a_count) << c.what;
        if (c.reported) {
            EXPECT_EQ(cells_of(in_place), cells_of(a)) << c.what;
            EXPECT_EQ(cells_of(sum), cells_of(a)) << c.what;
            EXPECT_EQ(cells_of(diff), cells_of(a)) << c.what;
        }
        // One entry per operation, in the order of the three calls above. The _new forms report
        // under sum_expr and diff_expr, so these names are expected and not those of the calls
        // made here.
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), c.reported ? 3u : 0u) << c.what;
        if (c.reported) {
            EXPECT_EQ(entries[0].function, "add_expr");
            EXPECT_EQ(entries[1].function, "sum_expr");
            EXPECT_EQ(entries[2].function, "diff_expr");
            for (const auto& entry : entries) {
                EXPECT_EQ(entry.level, zb::logs::level_type::error);
                EXPECT_NE(entry.text.find("coefficient(s) of the second expression are ignored"), std::string::npos);
            }
        }
    }
}

TEST(linear_expression, set_and_mul_by_coefficient_lists) {
    struct list_case {
        const char* what;
        bool multiply;
        std::vector<unsigned long long> indexes;
        std::vector<double> values;
        bool result;
        cells_t cells_after;
        std::string message;
    };
    // The starting coefficients for every case, in an expression of 5 variables. Index 1 is empty,
    // so writes and multiplications can be told apart there.
    const cells_t start = {{0, 2}, {3, 4}};
    // A length mismatch is found before anything changes, but a bad index is met along the way:
    // with indexes 1 and 7 the write at 1 stays and the call still returns false. Pairs are
    // applied in order, so a repeated index takes the last value when set, and when multiplied
    // gives 2 * 3 * 2 = 12.
    const std::vector<list_case> cases = {
        {"set", false, {1, 3}, {5, 0}, true, {{0, 2}, {1, 5}}, ""},
        {"set repeated index takes last", false, {1, 1}, {5, 6}, true, {{0, 2}, {1, 6}, {3, 4}}, ""},
        {"set stops at a bad index", false, {1, 7}, {2, 3}, false, {{0, 2}, {1, 2}, {3, 4}},
         "Set by coefs: index (7) >= variable count (5)"},
        {"set length mismatch", false, {0, 1}, {1}, false, start,
         "Set by coefs: index count (2) != coefficient count (1)"},
        {"set empty", false, {}, {}, true, start, ""},
        {"mul", true, {0, 1, 3}, {3, 9, 0.5}, true, {{0, 6}, {3, 2}}, ""},
        {"mul repeated index multiplies again", true, {0, 0}, {3, 2}, true, {{0, 12}, {3, 4}}, ""},
        {"mul to near zero removes", true, {3}, {1e-17}, true, {{0, 2}}, ""},
        {"mul stops at a bad index", true, {0, 5}, {2, 2}, false, {{0, 4}, {3, 4}},
         "Multiply by coefs: index (5) >= variable count (5)"},
        {"mul length mismatch", true, {0}, {1, 2}, false, start,
         "Multiply by coefs: index count (1) != coefficient count (2)"},
    };
    for (const list_case& c : cases) {
        zb::testing::log_capture log;
        linear_expression e = make(5, start);
        const zb::zb_vector<unsigned long long> indexes(c.indexes.begin(), c.indexes.end());
        const zb::zb_vector<double> values(c.values.begin(), c.values.end());
        const bool result = c.multiply ? e.mul_by_coefs(indexes, values) : e.set_by_coefs(indexes, values);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(cells_of(e), c.cells_after) << c.what;
        // Unlike set_var, these calls refuse an index beyond the count and do not raise it.
        EXPECT_EQ(e.get_var_count(), 5u) << c.what;
        if (c.message.empty()) {
            EXPECT_TRUE(log.entries().empty()) << c.what;
        } else {
            EXPECT_TRUE(log.contains(c.message)) << c.what;
            ASSERT_EQ(log.entries().size(), 1u) << c.what;
            EXPECT_EQ(log.entries()[0].function, c.multiply ? "mul_by_coefs" : "set_by_coefs");
        }
    }
}

TEST(linear_expression, set_and_mul_by_sparse_coefficients) {
    struct sparse_case {
        const char* what;
        bool multiply;
        unsigned long long shift;
        unsigned long long sp_size;
        cells_t sp_cells;
        bool result;
        cells_t cells_after;
        std::string message;
    };
    const cells_t start = {{2, 3}, {4, 5}};
    // A sparse entry at i lands on shift + i, so shift 2 puts entries 0 and 1 at 2 and 3. Position
    // 4 is covered but has no entry, and it keeps its 5. The huge shift plus size 2 would wrap to
    // 1 and seem to fit. An empty vector at shift 5 is accepted, since 5 + 0 does not exceed the
    // count.
    const std::vector<sparse_case> cases = {
        {"set inside", false, 2, 3, {{0, 7}, {1, 8}}, true, {{2, 7}, {3, 8}, {4, 5}}, ""},
        {"set full size too long", false, 2, 4, {{0, 7}}, false, start,
         "Set by sp_coefs: coefficient last pos (6) > var count (5)"},
        {"set huge shift does not wrap", false, ~0ull, 2, {{0, 1}}, false, start, "Set by sp_coefs:"},
        {"set empty sparse at the end", false, 5, 0, {}, true, start, ""},
        {"mul", true, 1, 4, {{1, 2}, {2, 9}, {3, 0.5}}, true, {{2, 6}, {4, 2.5}}, ""},
        {"mul full size too long", true, 3, 3, {{0, 2}}, false, start,
         "Multiply by sp_coefs: coefficient last pos (6) > var count (5)"},
    };
    for (const sparse_case& c : cases) {
        zb::testing::log_capture log;
        linear_expression e = make(5, start);
        zb::math::sparse_vector_t<double> sp;
        // The range check uses this full size and not the last stored entry: shift 2 with size 4
        // ends at 6 and is refused, though its only entry would land on 2.
        sp.set_full_size(c.sp_size);
        for (const auto& [i, v] : c.sp_cells) sp.set_cell(i, v, false);
        const bool result = c.multiply ? e.mul_by_sp_coefs(c.shift, sp) : e.set_by_sp_coefs(c.shift, sp);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(cells_of(e), c.cells_after) << c.what;
        // A match on part of a message is accepted too, as the huge shift case lists only the
        // beginning of its text.
        if (c.message.empty())
            EXPECT_TRUE(log.entries().empty()) << c.what;
        else
            EXPECT_TRUE(log.contains(c.message) || log.contains_part(c.message)) << c.what;
    }
}

TEST(linear_expression, failures_without_a_root_are_silent_and_safe) {
    // No process-wide root: the refusals still happen, the messages are dropped.
    linear_expression e = make(2, {{0, 1}});
    EXPECT_FALSE(e.set_by_coefs({5}, {1.0}));
    EXPECT_FALSE(e.mul_by_coefs({0, 1}, {1.0}));
    // Differs from e in both count and borders: 3 variables against 2, and a second equality,
    // which cannot be added to the first. The addition below therefore meets both problems at
    // once, resets the borders and ignores the coefficient at index 2.
    const linear_expression other = make_row(3, {{2, 1}}, ineq_type::equality, 1, 1);
    e.set_ineq_type(ineq_type::equality);
    e.set_borders(2, 2);
    e.add_expr(other);
    EXPECT_TRUE(e.is_border_free());
    EXPECT_EQ(cells_of(e), (cells_t{{0, 1}}));
}
