// The working model, the variable bookkeeping and values, the rank-one
// factors of the middle product form and the product-form eta file.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "solvers/kova/model/basis_history.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/lu/rank_one_update.h"
#include "solvers/kova/model/tests/engine_test_support.h"
#include "solvers/kova/model/var_types.h"
#include "solvers/kova/lu/var_values.h"

namespace {

using namespace kova_test;
using zb::kova::variable_bound_type;
using zb::kova::variable_status;
using zb::kova::variables_info;
using index_list = zb::zb_vector<unsigned long long>;

// ---------------------------------------------------------------- working model

TEST(dual_model, assign_from_sizes_logical_columns_and_refuses_empty_models) {
    // An empty model must be refused with both messages logged: the size complaint first, then the
    // failed initialization. The log capture has to exist before the call so that it sees them.
    zb::testing::log_capture log;
    zb::kova::dual_model working;
    EXPECT_FALSE(working.assign_from(zb::lp::lp_model()));
    EXPECT_TRUE(log.contains("Invalid number of rows (0) or columns (0) in LP model for <memory initialization>."));
    EXPECT_TRUE(log.contains("Unable to initialization Dual model"));

    // Three structural columns and two rows, so indices 0 to 2 are structurals and 3 and 4 are the
    // logicals of rows 0 and 1.
    lp_data lp;
    lp.a = {{1, 2, 0}, {0, 3, 4}};
    lp.cost = {5, 6, 7};
    lp.lower = {-1, 0, 2};
    lp.upper = {1, 9, inf};
    lp.left = {-inf, 1};
    lp.right = {4, 1};
    ASSERT_TRUE(working.assign_from(*make_model(lp)));
    ASSERT_EQ(working.get_objective_vector().size(), 5u);
    // The logicals come out with cost 0 and the range [0, inf) although the rows have the borders
    // (-inf, 4] and [1, 1]. assign_from does not carry row borders into these limits;
    // variables_info::initialize_bounds does that for its own arrays, as a later test shows.
    for (u64 j = 3; j < 5; ++j) {
        EXPECT_EQ(working.get_objective_coef(j), 0.0);
        EXPECT_EQ(working.get_lower_limit(j), 0.0);
        EXPECT_EQ(working.get_upper_limit(j), inf);
    }
    EXPECT_EQ(working.get_objective_coef(1), 6.0);
    EXPECT_EQ(working.get_upper_limit(1), 9.0);
    EXPECT_EQ(to_std(working.logical_values), (std::vector<double>{0, 0}));
    // The starting basis is made of the logicals, numbered from the column count upwards: row i
    // has index 3 + i.
    EXPECT_EQ(working.basic_list, (index_list{3, 4}));
    ASSERT_TRUE(working.multi_basis);
    EXPECT_EQ(working.multi_basis->get_dimension(), 2u);

    // A second model of other sizes replaces everything.
    const auto first_history = working.multi_basis;
    // One column and three rows: the extended cost vector shrinks from 5 to 1 + 3 = 4 while the
    // logical values grow from 2 to 3, so leftovers from the first model would show in either
    // direction.
    lp_data other;
    other.a = {{1}, {2}, {3}};
    ASSERT_TRUE(working.assign_from(*make_model(other)));
    EXPECT_EQ(working.get_objective_vector().size(), 4u);
    EXPECT_EQ(working.logical_values.size(), 3u);
    // The history is a new object and not the old one resized, so a pointer kept from before the
    // call does not follow the model.
    EXPECT_NE(working.multi_basis, first_history);
    EXPECT_EQ(working.multi_basis->get_dimension(), 3u);
}

TEST(dual_model, dot_vector_and_full_primal_vector) {
    lp_data lp;
    lp.a = {{1, 2, 0}, {0, 3, 4}};
    auto working = make_working_model(lp);
    zb::math::vec_t<double> out;
    // dot_vector combines the rows of [A | I] with the given weights. Weights {0, 1} pick row 1,
    // which gives {0, 3, 4}, and the identity part then repeats the weights as the last two
    // entries.
    ASSERT_TRUE(working->dot_vector(out, to_vec({0, 1})));
    EXPECT_EQ(to_std(out), (std::vector<double>{0, 3, 4, 0, 1}));
    // With weights {2, -1} the structural part is 2*1 - 0 = 2, 2*2 - 3 = 1 and 0 - 4 = -4,
    // followed by the weights themselves. The output vector is reused on purpose: old contents
    // must not add up.
    ASSERT_TRUE(working->dot_vector(out, to_vec({2, -1})));
    EXPECT_EQ(to_std(out), (std::vector<double>{2, 1, -4, 2, -1}));
    // Structural and logical values live in two separate vectors; the extended vector joins them
    // with the structurals in front, which is the index order used throughout these tests.
    working->solution_x() = to_vec({7, 8, 9});
    working->logical_values = to_vec({-1, -2});
    EXPECT_EQ(to_std(working->get_extend_full_x()), (std::vector<double>{7, 8, 9, -1, -2}));
}

// ---------------------------------------------------------------- variable bookkeeping

variables_info bookkeeping(const std::vector<std::pair<double, double>>& bounds) {
    // Builds bookkeeping straight from bound pairs, with no model behind it. The arrays must be
    // sized before they are indexed, and the types are computed from the bounds before the default
    // statuses are set.
    variables_info info;
    info.resize(bounds.size());
    index_list all;
    for (u64 j = 0; j < bounds.size(); ++j) {
        info.lower_bounds[j] = bounds[j].first;
        info.upper_bounds[j] = bounds[j].second;
        all.push_back(j);
    }
    info.compute_variable_types(all);
    info.initialize_to_default_status();
    return info;
}

TEST(variables_info, default_statuses_and_bound_types) {
    struct row {
        double lower;
        double upper;
        variable_bound_type type;
        variable_status status;
    };
    // The three boxed rows pin down the default side: the bound of smaller magnitude wins, so [0,
    // 5] starts at 0 and [-5, 3] starts at 3, and the tie in [-1, 1] goes to the upper bound. A
    // half-bounded variable starts at its one finite bound.
    const std::vector<row> rows = {
        {-1, 1, variable_bound_type::boxed, variable_status::at_upper_bound},
        {0, 5, variable_bound_type::boxed, variable_status::at_lower_bound},
        {-5, 3, variable_bound_type::boxed, variable_status::at_upper_bound},
        {-inf, inf, variable_bound_type::free, variable_status::free},
        {2, 2, variable_bound_type::fixed, variable_status::fixed_value},
        {0, inf, variable_bound_type::lower_bounded, variable_status::at_lower_bound},
        {-inf, 4, variable_bound_type::upper_bounded, variable_status::at_upper_bound},
    };
    std::vector<std::pair<double, double>> bounds;
    for (const row& r : rows) bounds.emplace_back(r.lower, r.upper);
    const variables_info info = bookkeeping(bounds);
    // The row number is streamed into the message, since a failing comparison inside the loop
    // would not tell which table entry it belongs to.
    for (u64 j = 0; j < rows.size(); ++j) {
        EXPECT_EQ(info.bound_types[j], rows[j].type) << j;
        EXPECT_EQ(info.statuses[j], rows[j].status) << j;
        EXPECT_FALSE(info.is_basic[j]);
    }
    // Indices 3, 4 and 0 are the free, the fixed and the first boxed row of the table. A free
    // variable may move both ways, while a fixed one has no room between equal bounds and is left
    // out of the relevant set.
    EXPECT_TRUE(info.can_increase[3] && info.can_decrease[3]) << "free";
    EXPECT_FALSE(info.is_relevant[4]) << "fixed";
    EXPECT_TRUE(info.is_non_basic_boxed[0] && info.is_relevant[0]);
}

TEST(variables_info, logical_bounds_mirror_the_row_borders) {
    lp_data lp;
    lp.a = {{1}, {1}, {1}};
    lp.left = {3, -inf, 5};
    lp.right = {7, 4, 5};
    auto working = make_working_model(lp);
    variables_info info;
    // Logicals follow from A x + s = 0, so s = -(row value) and a row border pair [l, r] turns
    // into [-r, -l], with the sides swapped. Size 4 is one structural plus three logicals.
    ASSERT_TRUE(info.initialize_bounds(working));
    ASSERT_EQ(info.size(), 4u);
    // Row 0 is 3 <= x <= 7, hence s in [-7, -3].
    EXPECT_EQ(info.lower_bounds[1], -7.0);
    EXPECT_EQ(info.upper_bounds[1], -3.0);
    EXPECT_EQ(info.bound_types[1], variable_bound_type::boxed);
    // Row 1 has no left border, so its logical has no upper bound: the infinity changes sign and
    // side, and an upper-bounded row gets a lower-bounded logical.
    EXPECT_EQ(info.lower_bounds[2], -4.0);
    EXPECT_EQ(info.upper_bounds[2], inf);
    EXPECT_EQ(info.bound_types[2], variable_bound_type::lower_bounded);
    // Equal borders 5 and 5 give -5 on both sides, so an equation row has a fixed logical.
    EXPECT_EQ(info.bound_types[3], variable_bound_type::fixed);
}

TEST(variables_info, status_updates_keep_the_bits_in_step_and_refuse_basic) {
    zb::testing::log_capture log;
    variables_info info = bookkeeping({{0, 1}, {0, inf}, {-inf, inf}, {3, 3}});
    // Entering the basis must clear the movement and relevance bits together with setting
    // is_basic; a basic variable left marked as relevant would still look like a candidate. An
    // empty list counts as a refusal, not as a successful no-op.
    EXPECT_TRUE(info.update_to_basis_status({1}));
    EXPECT_TRUE(info.is_basic[1]);
    EXPECT_FALSE(info.can_increase[1] || info.can_decrease[1] || info.is_relevant[1]);
    EXPECT_FALSE(info.update_to_basis_status({}));

    // Variable 1 has the bounds [0, inf), yet with the status free both directions open: the bits
    // follow the status that is passed in, not the bound type.
    EXPECT_TRUE(info.update_to_non_basic_status({1}, variable_status::free));
    EXPECT_TRUE(info.can_increase[1] && info.can_decrease[1] && !info.is_basic[1]);
    EXPECT_FALSE(info.update_to_non_basic_status({0}, variable_status::basic));
    EXPECT_TRUE(log.contains("Variable status to be set must not be <basic>!"));

    // A list of statuses must be as long as the list of variables; this is checked separately from
    // the values in it.
    EXPECT_FALSE(info.update_to_non_basic_status({0, 1}, zb::zb_vector<variable_status>{variable_status::free}));
    EXPECT_TRUE(log.contains("Number of variables (2) must match number of statuses (1)!"));
    EXPECT_FALSE(info.update_to_non_basic_status(
        {0, 1, 2}, zb::zb_vector<variable_status>{variable_status::at_upper_bound, variable_status::basic,
                                                  variable_status::at_lower_bound}));
    EXPECT_TRUE(log.contains("Variable status for update to be set must not be <basic>!"));
    // Variable 0 started at its lower bound, so at_upper_bound proves that the first pair was
    // written before the refusal. Callers cannot count on an all-or-nothing update here.
    EXPECT_EQ(info.statuses[0], variable_status::at_upper_bound) << "pairs before the basic one stay applied";
    EXPECT_EQ(info.statuses[2], variable_status::free) << "pairs after it are not applied";

    // Makes the bounds of variable 0 cross, 2 above 1. It sits in the middle of the list so that
    // the check has to get past a valid entry to find it.
    info.lower_bounds[0] = 2;
    EXPECT_FALSE(info.compute_variable_types({3, 0, 2}));
    EXPECT_TRUE(log.contains(
        "Variable lower bounds should (2.000000) be smaller than variable upper bounds (1.000000)!"));
}

TEST(variables_info, dual_phase_one_bounds_come_and_go) {
    zb::testing::log_capture log;
    variables_info info = bookkeeping({{0, inf}, {-inf, inf}, {-inf, 2}, {1, 4}, {3, 3}});
    // Variable 1 goes into the basis before the transformation, because basic and non-basic
    // variables are treated differently by it.
    info.update_to_basis_status({1});
    // Copies taken before the transformation; the way back is judged by exact equality with them,
    // so bounds have to be saved and restored, not recomputed.
    const auto lower = info.lower_bounds;
    const auto upper = info.upper_bounds;
    const auto types = info.bound_types;
    // Reduced costs by variable. The sign picks the bound: -1 sends variable 0 to its upper bound
    // and 0.5 sends variable 2 to its lower one, which in both cases makes d * x as small as the
    // box allows.
    const zb::math::vec_t<double> d = to_vec({-1, 0, 0.5, 2, 0});
    ASSERT_TRUE(info.transform_to_dual_phase_one_problem(1e-8, d));
    // A variable with a lower bound alone gets the box [0, 1].
    EXPECT_EQ(info.lower_bounds[0], 0.0);
    EXPECT_EQ(info.upper_bounds[0], 1.0);
    EXPECT_EQ(info.bound_types[0], variable_bound_type::boxed);
    EXPECT_EQ(info.statuses[0], variable_status::at_upper_bound);
    EXPECT_EQ(info.lower_bounds[1], -inf) << "a basic variable keeps only its zero bounds";
    EXPECT_EQ(info.upper_bounds[1], inf);
    EXPECT_EQ(info.bound_types[1], variable_bound_type::free);
    // The mirror case, an upper bound alone, gets -1 as its lower bound.
    EXPECT_EQ(info.lower_bounds[2], -1.0);
    EXPECT_EQ(info.statuses[2], variable_status::at_lower_bound);
    // A variable that was boxed, here [1, 4], becomes fixed for phase one, so its reduced cost of
    // 2 has no say in the status.
    EXPECT_EQ(info.bound_types[3], variable_bound_type::fixed);
    EXPECT_EQ(info.statuses[3], variable_status::fixed_value);
    // A second transformation must be refused: it would take the phase-one bounds for the original
    // ones and lose the bounds to go back to.
    EXPECT_FALSE(info.transform_to_dual_phase_one_problem(1e-8, d));
    EXPECT_TRUE(log.contains("Task was previously transformed for phase one!"));

    ASSERT_TRUE(info.transform_to_original_problem(1e-8, d));
    EXPECT_EQ(info.lower_bounds, lower);
    EXPECT_EQ(info.upper_bounds, upper);
    EXPECT_EQ(info.bound_types, types);
    // Variable 3 was fixed during phase one, so its old status is gone and the sign of d decides
    // again: 2 > 0 puts it at its lower bound 1.
    EXPECT_EQ(info.statuses[3], variable_status::at_lower_bound) << "boxed with d > 0";
    EXPECT_FALSE(info.transform_to_original_problem(1e-8, d));
    EXPECT_TRUE(log.contains("Task was not previously transformed for phase one!"));
}

TEST(variables_info, boxed_relevance_switch) {
    variables_info info = bookkeeping({{0, 1}, {0, inf}});
    EXPECT_TRUE(info.is_relevant[0]);
    // The switch takes out boxed variable 0 and leaves variable 1, which has just a lower bound,
    // untouched.
    info.set_boxed_variables_relevance(false);
    EXPECT_FALSE(info.is_relevant[0]);
    EXPECT_TRUE(info.is_relevant[1]);
    // A status update while the switch is off must not bring the relevance bit back, although the
    // same update would set it otherwise.
    info.update_to_non_basic_status({0}, variable_status::at_upper_bound);
    EXPECT_FALSE(info.is_relevant[0]);
    info.set_boxed_variables_relevance(true);
    EXPECT_TRUE(info.is_relevant[0]);
}

// ---------------------------------------------------------------- values

struct valued_model {
    // The order matters. Bounds and default statuses must exist before the values are reset,
    // because the reset reads them, and the logicals are marked basic last, so until then they too
    // sit at the value of their default status. values.init just stores the address of basis,
    // which is why basis may be set up afterwards.
    explicit valued_model(const lp_data& lp) {
        model = make_working_model(lp);
        info = std::make_shared<variables_info>();
        info->initialize_bounds(model);
        info->initialize_to_default_status();
        values.init(model, info, &basis);
        values.reset_for_non_basic_variables(0.0);
        basis.init(model, info, false);
        info->update_to_basis_status(basis.basis_heading);
    }
    std::shared_ptr<zb::kova::dual_model> model;
    std::shared_ptr<variables_info> info;
    // values holds a raw pointer to basis. Declared in this order, values is destroyed first; a
    // copy of the struct would still point into the object it was copied from.
    zb::kova::BasisRepresentation basis;
    zb::kova::variable_values values;
};

// The tests below share these numbers. At the default statuses x = (1, 3, 2), so the rows read 1 +
// 6 = 7, 9 + 8 = 17 and 1 + 2 = 3 against right sides of 10: row 1 alone is violated.
lp_data small_lp() {
    lp_data lp;
    lp.a = {{1, 2, 0}, {0, 3, 4}, {1, 0, 1}};
    lp.lower = {1, -inf, 2};
    lp.upper = {5, 3, 6};
    lp.right = {10, 10, 10};
    return lp;
}

TEST(variable_values, init_and_all_logical_basis) {
    zb::testing::log_capture log;
    valued_model v(small_lp());
    // An infinite objective together with valid == false marks a solution record that has not been
    // computed yet.
    EXPECT_EQ(v.model->get_solution().get_objective_value(), inf);
    EXPECT_FALSE(v.model->get_solution().valid);
    // Non-basic structurals at 1, 3 and 2.
    EXPECT_EQ(v.values.get_value(0), 1.0);
    EXPECT_EQ(v.values.get_value(1), 3.0);
    EXPECT_EQ(v.values.get_value(2), 2.0);
    ASSERT_TRUE(v.values.recompute_for_basic_variables());
    // The basis is the identity here, so the logicals are simply the negated row values 7, 17 and
    // 3. Small integers are exact in doubles, which allows the comparisons without a tolerance.
    EXPECT_EQ(to_std(v.model->logical_values), (std::vector<double>{-7, -17, -3}));
    EXPECT_EQ(v.values.compute_maximum_primal_residual(), 0.0);
    // Row 1 reads 17 <= 10: its logical lies 7 below its lower bound -10.
    EXPECT_EQ(v.values.compute_maximum_primal_infeasibility(), 7.0);
    // Equal to the maximum because one variable is violated; the distances of the others to their
    // bounds are negative and must not reduce the sum.
    EXPECT_EQ(v.values.compute_sum_of_primal_infeasibilities(), 7.0);

    // A non-zero count means that the basis has changed since it was factorized, and a full
    // recomputation is refused then.
    v.basis.update_count = 2;
    EXPECT_FALSE(v.values.recompute_for_basic_variables());
    EXPECT_TRUE(log.contains("Basis should be refactorized!"));
}

TEST(variable_values, pivot_step_and_non_basic_changes) {
    zb::testing::log_capture log;
    valued_model v(small_lp());
    v.values.recompute_for_basic_variables();
    const auto before = v.model->get_extend_full_x();
    // Infinite and NaN steps must be caught before the first write, since they would spoil the
    // basic values beyond repair; the comparison with the earlier copy checks that nothing moved.
    EXPECT_FALSE(v.values.update_on_pivoting(to_vec({1, 0, 0}), 0, inf));
    EXPECT_FALSE(v.values.update_on_pivoting(to_vec({1, 0, 0}), 0, std::nan("")));
    EXPECT_TRUE(log.contains("Primal step should be finite!"));
    EXPECT_EQ(to_std(v.model->get_extend_full_x()), to_std(before));

    // Column 0 moves up by 2: the logicals of rows 0 and 2 follow.
    ASSERT_TRUE(v.values.update_on_pivoting(to_vec({1, 0, 1}), 0, 2.0));
    // The logicals lose step * alpha: -7 - 2 = -9 and -3 - 2 = -5, while row 1 has alpha 0 and
    // stays at -17. The entering value rises from 1 to 3, so A x + s = 0 still holds.
    EXPECT_EQ(to_std(v.model->get_extend_full_x()), (std::vector<double>{3, 3, 2, -9, -17, -5}));
    EXPECT_EQ(v.values.compute_maximum_primal_residual(), 0.0);

    // A basic variable in the list: nothing is written.
    v.info->update_to_non_basic_status({0}, variable_status::at_upper_bound);
    // Index 4 is the logical of row 1 and basic. Variable 0 comes first in the list and would move
    // to 5, so finding it still at 3 shows that the whole list is checked before writing.
    EXPECT_FALSE(v.values.set_non_basic_var_values_from_status({0, 4}));
    EXPECT_TRUE(log.contains("This operation can be performed only for non-basic variables! (status = 0)"));
    EXPECT_EQ(v.values.get_value(0), 3.0);

    // Incremental correction matches a full recomputation.
    v.values.update_using_non_basic_variables({0}, true);
    EXPECT_EQ(v.values.get_value(0), 5.0);
    // Variable 0 rose by 2, so the logicals should now be -11, -17 and -7, which is also what the
    // rows 5 + 6, 17 and 5 + 2 give from scratch.
    const auto incremental = v.model->get_extend_full_x();
    ASSERT_TRUE(v.values.recompute_for_basic_variables());
    EXPECT_EQ(to_std(incremental), to_std(v.model->get_extend_full_x()));
}

TEST(variable_values, refinement_restores_the_basic_values_of_a_mixed_basis) {
    zb::testing::log_capture log;
    valued_model v(small_lp());
    // Columns 0 and 2 and the logical of row 1: B = [[1,0,0],[0,1,4],[1,0,1]].
    v.basis.basis_heading = {0, 4, 2};
    // Set to a non-zero count first: refine_basic_values below works only at zero, so the
    // refactorization has to bring the counter back itself.
    v.basis.update_count = -1;
    ASSERT_TRUE(v.basis.refactorization());
    // Non-basic: column 1 at 3 and the logicals of rows 0 and 2 at -7 and -4.
    // A x + s = 0 then holds for x0 = 1, x2 = 3, s1 = -21.
    v.values.set_value(1, 3.0);
    // The order of basis_heading, {0, 4, 2}, decides which solved component belongs to which
    // variable. The non-basic values are set exactly, and the errors go into variables 0, 2 and 4
    // alone.
    v.values.set_value(3, -7.0);
    v.values.set_value(5, -4.0);
    v.values.set_value(0, 1.25);
    v.values.set_value(2, 2.5);
    v.values.set_value(4, -20.0);
    // Row sums A x + s are 1.25 + 6 - 7 = 0.25, 9 + 10 - 20 = -1 and 1.25 + 2.5 - 4 = -0.25, so
    // the largest magnitude is 1.
    EXPECT_EQ(v.values.compute_maximum_primal_residual(), 1.0);
    // Solving B d = (-0.25, 1, 0.25) gives d = (-0.25, -1, 0.5) in heading order, which moves
    // variable 0 to 1, variable 4 to -21 and variable 2 to 3.
    ASSERT_TRUE(v.values.refine_basic_values());
    EXPECT_NEAR(v.values.get_value(0), 1.0, 1e-12);
    EXPECT_NEAR(v.values.get_value(2), 3.0, 1e-12);
    EXPECT_NEAR(v.values.get_value(4), -21.0, 1e-12);
    // Non-basic values stay.
    EXPECT_EQ(v.values.get_value(1), 3.0);
    EXPECT_EQ(v.values.get_value(3), -7.0);
    EXPECT_EQ(v.values.get_value(5), -4.0);
    EXPECT_LT(v.values.compute_maximum_primal_residual(), 1e-12);

    // Stale factors: nothing is corrected.
    v.values.set_value(0, 2.0);
    // The wrong value 2 must survive the refusal, so the counter is checked before any correction
    // is computed.
    v.basis.update_count = 1;
    EXPECT_FALSE(v.values.refine_basic_values());
    EXPECT_TRUE(log.contains("Basis should be refactorized!"));
    EXPECT_EQ(v.values.get_value(0), 2.0);
}

TEST(variable_values, infeasibilities_and_residual_lists) {
    zb::testing::log_capture log;
    valued_model v(small_lp());
    v.values.set_value(0, 5.0);
    // Narrows the bound in the bookkeeping directly: x = 5 over an upper bound of 3 is a violation
    // of 2.
    v.info->upper_bounds[0] = 3.0;
    zb::math::vec_t<double> out;
    ASSERT_TRUE(v.values.compute_infeasibilities(out, {0}));
    EXPECT_EQ(out.get(0), 2.0);
    v.values.set_value(0, 1.0);
    v.info->lower_bounds[0] = 0.0;
    // With x = 1 in [0, 3] the result is max(1 - 3, 0 - 1) = -1. Negative values are not clipped:
    // they give the distance to the nearer bound. Results are stored by position in the list, not
    // by variable index.
    ASSERT_TRUE(v.values.compute_infeasibilities(out, {0, 1}));
    EXPECT_EQ(out.get(0), -1.0);
    // The repeated index is not adjacent, so comparing neighbours would miss it.
    EXPECT_FALSE(v.values.compute_infeasibilities(out, {2, 0, 2}));
    EXPECT_TRUE(log.contains("All rows should be unique!"));

    ASSERT_TRUE(v.values.compute_primal_residuals(out, {1, 3}));
    // With a list, the residual covers the listed columns alone: column 1 adds 2*3 and 3*3, and
    // index 3 is the logical of row 0. Row 2 is touched by neither and yields a negated zero,
    // which compares equal to 0.
    EXPECT_EQ(to_std(out), (std::vector<double>{-(2 * 3.0) - v.values.get_value(3), -(3 * 3.0), 0}));
    EXPECT_FALSE(v.values.compute_primal_residuals(out, {1, 1}));
    EXPECT_TRUE(log.contains("All column indexes should be unique!"));
}

TEST(variable_values, dual_infeasibility_sum_is_the_negated_cost_product) {
    lp_data lp = small_lp();
    lp.cost = {1, -2, 0.5};
    valued_model v(lp);
    // 1 - 6 + 1 = -4, so the result is 4. Logicals cost nothing, so their values play no part and
    // no recomputation is needed first.
    EXPECT_EQ(v.values.compute_sum_of_dual_infeasibilities(), -(1 * 1.0 - 2 * 3.0 + 0.5 * 2.0));
}

// ---------------------------------------------------------------- rank-one factors

TEST(rank_one_update, solves_invert_the_elementary_matrix) {
    // The matrix is E = I + u v^T. Its inverse needs the denominator 1 + u . v, here 1 + 0.5 + 0.5
    // = 2, and both solves divide by it.
    const std::vector<double> u = {1, 0, -2, 0.5};
    const std::vector<double> v = {0.5, 3, 0, 1};
    zb::kova::rank_one_update_rlementary_matrix e(to_vec(u), to_vec(v));
    EXPECT_EQ(e.get_denominator(), 1 + 0.5 + 0.5);
    const std::vector<double> x = {1, 2, 3, 4};
    zb::math::vec_t<double> y = to_vec(x);
    // ftran replaces y by x - u (v . x) / 2. With v . x = 10.5 that is (-4.25, 2, 13.5, 1.375).
    // The check multiplies back by E and does not repeat the formula.
    ASSERT_TRUE(e.ftran(y));
    // E y = y + u (v . y) gives x back.
    double vy = 0;
    for (u64 i = 0; i < 4; ++i) vy += v[i] * y.get(i);
    for (u64 i = 0; i < 4; ++i) EXPECT_NEAR(y.get(i) + u[i] * vy, x[i], 1e-14);
    // Starts again from x because the solves work in place. btran is the transposed solve, with u
    // and v changing roles.
    y = to_vec(x);
    ASSERT_TRUE(e.btran(y));
    double uy = 0;
    for (u64 i = 0; i < 4; ++i) uy += u[i] * y.get(i);
    for (u64 i = 0; i < 4; ++i) EXPECT_NEAR(y.get(i) + v[i] * uy, x[i], 1e-14);
}

TEST(rank_one_update, empty_singular_and_mismatched_vectors) {
    zb::testing::log_capture log;
    // An empty u makes the product zero, so the factor acts as the identity: the denominator is 1
    // and both solves succeed without touching x.
    zb::kova::rank_one_update_rlementary_matrix empty(zb::math::vec_t<double>(), to_vec({1, 2}));
    EXPECT_EQ(empty.get_denominator(), 1.0);
    zb::math::vec_t<double> x = to_vec({3, 4});
    EXPECT_TRUE(empty.ftran(x));
    EXPECT_TRUE(empty.btran(x));
    EXPECT_EQ(to_std(x), (std::vector<double>{3, 4}));

    // u . v = -1 makes the denominator 0, so E has no inverse. Both solves must refuse and leave x
    // as it was.
    zb::kova::rank_one_update_rlementary_matrix singular(to_vec({1, 1}), to_vec({-0.5, -0.5}));
    EXPECT_FALSE(singular.ftran(x));
    EXPECT_FALSE(singular.btran(x));
    EXPECT_EQ(to_std(x), (std::vector<double>{3, 4}));
    EXPECT_TRUE(log.contains("Rank-one elementary matrix is singular!"));
    EXPECT_EQ(log.entries().back().function, "btran");

    // Only the common length takes part; entries of x beyond it stay.
    zb::kova::rank_one_update_rlementary_matrix shorter(to_vec({1}), to_vec({1, 5}));
    // The 5 in v has no partner in u and stays out of the denominator, 1 + 1*1 = 2, just as if u
    // were padded with zeros.
    EXPECT_EQ(shorter.get_denominator(), 2.0);
    x = to_vec({2, 7, 9});
    ASSERT_TRUE(shorter.ftran(x));
    // v still meets both leading entries of x: 1*2 + 5*7 = 37. As u has one entry, x[0] alone
    // changes, to 2 - 18.5 = -16.5.
    EXPECT_EQ(to_std(x), (std::vector<double>{2 - 1 * ((2 + 35) / 2.0), 7, 9}));
}

// ---------------------------------------------------------------- eta file

TEST(multi_basis, etas_keep_their_non_zeros_inline_or_in_a_block) {
    zb::lp::multi_basis_t<double> history;
    // The slots are reserved up front, 125 for 100 rows; the growth checks at the end of the test
    // rely on this number.
    history.init(100);
    EXPECT_EQ(history.get_slot_count(), 125u);
    zb::math::vec_t<double> eta(100, 0.0);
    // An eta without non-zeros is still accepted and takes a slot, with no entries to store.
    ASSERT_TRUE(history.add_iteration(3, eta));
    EXPECT_EQ(history.get_iteration(0).get_entry_count(), 0u);
    EXPECT_TRUE(history.get_iteration(0).get_is_inline());
    for (u64 i = 0; i < 64; ++i) eta.set(i, 1.0 + static_cast<double>(i));
    // 1e-17 counts as zero and is dropped, which leaves 64 entries: the largest number seen here
    // that still fits inline.
    eta.set(70, 1e-17);
    ASSERT_TRUE(history.add_iteration(4, eta));
    EXPECT_EQ(history.get_iteration(1).get_entry_count(), 64u);
    EXPECT_TRUE(history.get_iteration(1).get_is_inline());
    // The 65th non-zero pushes the eta out of the inline storage into a block. Entries are kept by
    // ascending row, so row 99 is the last one, at index 64.
    eta.set(99, -2.0);
    ASSERT_TRUE(history.add_iteration(5, eta));
    const auto& block = history.get_iteration(2);
    EXPECT_FALSE(block.get_is_inline());
    ASSERT_EQ(block.get_entry_count(), 65u);
    EXPECT_EQ(block.entries()[64].row, 99u);
    EXPECT_EQ(block.entries()[64].value, -2.0);
    EXPECT_EQ(block.get_position(), 5u);
    EXPECT_EQ(block.get_position_entry(), 5u) << "the entry of position 5 is the sixth non-zero";
    EXPECT_EQ(history.get_iteration(0).get_position_entry(), 0u) << "no entries: none at the position";
    // Removes row 4 and the tiny value at 70, leaving 63 of the first 64 rows plus row 99, or 64
    // entries. Position 70 then has no entry and reports the entry count, an index just past the
    // end.
    eta.set(80, 0.0);
    eta.set(70, 0.0);
    eta.set(4, 0.0);
    ASSERT_TRUE(history.add_iteration(70, eta));
    EXPECT_EQ(history.get_iteration(3).get_position_entry(), history.get_iteration(3).get_entry_count())
        << "a position without a non-zero has no entry";
    ASSERT_TRUE(history.add_iteration(99, eta));
    // Row 99 is the last of the 64 entries, hence index 63.
    EXPECT_EQ(history.get_iteration(4).get_position_entry(), 63u);

    // An eta shorter than the 100 rows is refused and must not use up a slot.
    EXPECT_FALSE(history.add_iteration(1, zb::math::vec_t<double>(99, 1.0)));
    EXPECT_EQ(history.get_count(), 5u);
    // Fills the slots up to exactly 125, which must not yet cause growth; the next add does, and
    // takes the count of slots to 200.
    for (u64 k = 5; k < 125; ++k) ASSERT_TRUE(history.add_iteration(0, eta));
    EXPECT_EQ(history.get_slot_count(), 125u);
    ASSERT_TRUE(history.add_iteration(0, eta));
    EXPECT_EQ(history.get_slot_count(), 200u);
    // Growth moves the stored etas, so the eta is fetched again here; the reference taken before
    // it is not to be used any more.
    EXPECT_EQ(history.get_iteration(2).get_entry_count(), 65u) << "a moved block eta keeps its entries";
    EXPECT_EQ(history.get_iteration(2).entries()[64].value, -2.0);

    // init on a used history drops its iterations. With a single row, growth must still work from
    // the smallest starting size.
    history.init(1);
    EXPECT_EQ(history.get_count(), 0u);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(history.add_iteration(0, zb::math::vec_t<double>(1, 2.0)));
    EXPECT_EQ(history.get_count(), 3u) << "a one-row history still grows";
}

}  // namespace
