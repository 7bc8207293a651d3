// linh_solver's analyses beside ranging: the standard form, the fixed LP of a
// MIP, the dual objective and the gap, and several linear objectives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/facade/tests/solve_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::at;
using testing::denseLp;
using testing::kInf;

// Columns of all five kinds (free, lower, upper, boxed, fixed) and rows of
// all five kinds (free, lower, upper, boxed, equality).
HgLp allKindsLp() {
    // The arguments run: costs, column lower bounds, column upper bounds, row lower bounds, row
    // upper bounds, dense rows. So x2 is capped at 5, x3 lies in [-1, 2], x4 is fixed at 3, and
    // row 3 is boxed in [0, 8]. The layout test below has counts, offset and right-hand sides
    // worked out from these numbers, so a change here must be carried over there.
    return denseLp({1, 1, -1, 1, 1}, {-kInf, 1, -kInf, -1, 3}, {kInf, kInf, 5, 2, 3}, {-kInf, -4, -kInf, 0, 5},
                   {kInf, kInf, 6, 8, 5},
                   {{1, 1, 1, 0, 0}, {1, -1, 0, 0, 0}, {0, 0, 1, 1, 0}, {1, 0, 1, 0, 0}, {0, 1, 0, 1, 1}});
}

// A case holds a factory rather than a finished LP, because the test moves its LP into the solver
// and needs one of its own.
struct FormCase {
    const char* name;
    std::function<HgLp()> make;
};

const FormCase kFormCases[] = {
    {"small_min", [] { return testing::smallLp(); }},
    {"all_kinds", allKindsLp},
    {"max_with_offset",
     [] {
         // Here x0 is in [0, 4], x1 >= -2 and x2 is in [1, 7], with x0 + x1 + x2 <= 8 and 1 <= x0
         // + 3 x1 <= 15. The maximum is at (4, 3, 1): 12 + 6 + 0.5 plus the offset 2.5 gives 21.
         // The nonzero lower bounds and the offset make a lost shift show up in the objective.
         HgLp lp = denseLp({3, 2, 0.5}, {0, -2, 1}, {4, kInf, 7}, {-kInf, 1}, {8, 15}, {{1, 1, 1}, {1, 3, 0}});
         lp.sense_ = ObjSense::kMaximize;
         lp.offset_ = 2.5;
         return lp;
     }},
};

class linh_standard_form : public ::testing::TestWithParam<FormCase> {};

// Compares optima instead of matrices: the LP is solved directly, then its standard form is read
// out, wrapped as an LP again and solved as well. Equal objectives up to the sense mean that
// costs, offset, rows and bounds were all carried over consistently.
TEST_P(linh_standard_form, has_the_optimum_of_the_original) {
    HgLp lp = GetParam().make();
    // The standard form is a minimisation, so a maximisation comes back with its objective
    // negated: max_with_offset has the optimum 21 and its standard form must reach -21.
    const double sense = lp.sense_ == ObjSense::kMinimize ? 1.0 : -1.0;
    // The original is solved, and its sense read above, before the LP is moved into the solver;
    // after the move its contents can't be relied on.
    const testing::FreshSolve original = testing::solveFresh(lp);
    ASSERT_EQ(original.model_status, HgModelStatus::kOptimal);

    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    int num_col = 0, num_row = 0, num_nz = 0;
    double offset = 0;
    // This call leaves out the arrays and fetches the sizes alone. The second call fills arrays
    // allocated from those sizes, so the order can't be swapped.
    ASSERT_EQ(solver.getStandardFormLp(num_col, num_row, num_nz, offset), HgStatus::kOk);
    std::vector<double> cost(at(num_col)), rhs(at(num_row)), value(at(num_nz));
    // The starts need one entry more than there are columns, since column j occupies the positions
    // from start[j] up to start[j + 1].
    std::vector<int> start(at(num_col + 1)), index(at(num_nz));
    ASSERT_EQ(solver.getStandardFormLp(num_col, num_row, num_nz, offset, cost.data(), rhs.data(), start.data(),
                                       index.data(), value.data()),
              HgStatus::kOk);
    HgLp standard;
    standard.num_col_ = num_col;
    standard.num_row_ = num_row;
    standard.col_cost_ = cost;
    // The form itself returns no bounds: each column is understood to be nonnegative without an
    // upper limit, and that has to be written out to make an ordinary LP of it.
    standard.col_lower_.assign(at(num_col), 0.0);
    standard.col_upper_.assign(at(num_col), kInf);
    // Using the right-hand side as both lower and upper bound turns each row into the equality
    // that the standard form means.
    standard.row_lower_ = rhs;
    standard.row_upper_ = rhs;
    standard.offset_ = offset;
    // The matrix keeps its own dimensions beside those of the LP, so both pairs are set.
    standard.a_matrix_.num_col_ = num_col;
    standard.a_matrix_.num_row_ = num_row;
    standard.a_matrix_.start_ = start;
    standard.a_matrix_.index_ = index;
    standard.a_matrix_.value_ = value;
    const testing::FreshSolve formed = testing::solveFresh(std::move(standard));
    ASSERT_EQ(formed.model_status, HgModelStatus::kOptimal);
    // The tolerance is relative for large objectives and 1e-7 for those of magnitude below 1, so
    // an optimum near zero doesn't demand an exact match.
    EXPECT_NEAR(formed.objective, sense * original.objective, 1e-7 * std::max(1.0, std::fabs(original.objective)));
}

INSTANTIATE_TEST_SUITE_P(lps, linh_standard_form, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<FormCase>& param_info) { return param_info.param.name; });

// Checks the form entry by entry on the LP with every kind of column and row. The summary line in
// the log serves as a counter: it appears once per forming, so its number of occurrences tells
// whether a query formed anew or reused the kept form.
TEST(linh_standard_form_layout, orders_columns_and_rows_by_kind_and_forms_again_only_after_a_change) {
    testing::linh_log_root root;
    linh_solver solver;
    // Output has to be on, because the test counts forms through the log.
    solver.setOptionValue("output_flag", true);
    ASSERT_EQ(solver.passModel(allKindsLp()), HgStatus::kOk);
    int num_col = 0, num_row = 0, num_nz = 0;
    double offset = 0;
    ASSERT_EQ(solver.getStandardFormLp(num_col, num_row, num_nz, offset), HgStatus::kOk);
    // 5 columns, 2 bound slacks (boxed, fixed), 1 negative part (free),
    // 4 row slacks (lower, upper, boxed twice); 5 rows from the LP's rows
    // (the free one dropped, the boxed one twice) and 2 bound rows.
    EXPECT_EQ(num_col, 12);
    EXPECT_EQ(num_row, 7);
    const std::string counts =
        "(free / lower / upper / boxed / fixed) variables (1 / 1 / 1 / 1 / 1) and constraints "
        "(1 / 1 / 1 / 1 / 1)";
    EXPECT_EQ(root.log().lines_with(counts).size(), 1u);
    std::vector<double> cost(at(num_col)), rhs(at(num_row)), value(at(num_nz));
    std::vector<int> start(at(num_col + 1)), index(at(num_nz));
    // Nothing has changed since the size query, so this call is expected to copy out the form
    // already made.
    solver.getStandardFormLp(num_col, num_row, num_nz, offset, cost.data(), rhs.data(), start.data(), index.data(),
                             value.data());
    EXPECT_EQ(root.log().lines_with(counts).size(), 1u) << "no change, no new form";
    // Costs: x0, x1, -x2 (upper bounded), x3, x4, two bound slacks, -x0 for
    // the negative part, four row slacks.
    EXPECT_EQ(cost, (std::vector<double>{1, 1, 1, 1, 1, 0, 0, -1, 0, 0, 0, 0}));
    // Offset: x1 = 1 + x1', x2 = 5 - x2', x3 = -1 + x3', x4 = 3 + x4'.
    EXPECT_DOUBLE_EQ(offset, 1 - 5 - 1 + 3);
    // Rows: r1 (>= -4 shifted by x1's 1), r2 (<= 6 shifted by x2's 5 and
    // x3's -1), r3 twice (0 and 8 shifted by x2's 5), r4 (= 5 shifted by x1,
    // x3, x4), then the bound rows of x3 (2 - (-1)) and x4 (3 - 3).
    EXPECT_EQ(rhs, (std::vector<double>{-3, 2, -5, 3, 2, 3, 0}));
    // The row slacks: -1 in r1, +1 in r2, -1 and +1 in r3's two rows.
    for (int k = 0; k < 4; k++) {
        // Columns 0 to 4 are the LP's own, 5 and 6 the bound slacks and 7 the negative part of x0,
        // which leaves 8 to 11 for the row slacks.
        const int col = 8 + k;
        // A slack has a single entry. This must hold before the next two lines read the first
        // entry of the column as the whole of it.
        ASSERT_EQ(start[at(col + 1)] - start[at(col)], 1);
        EXPECT_EQ(index[at(start[at(col)])], std::vector<int>({0, 1, 2, 3})[at(k)]);
        EXPECT_EQ(value[at(start[at(col)])], std::vector<double>({-1, 1, -1, 1})[at(k)]);
    }
    // The upper bound of x3 goes from 2 to 4. The column stays boxed, so the new form logs the
    // very same counts and the same text can be searched for again.
    ASSERT_EQ(solver.changeColBounds(3, -1, 4), HgStatus::kOk);
    solver.getStandardFormLp(num_col, num_row, num_nz, offset);
    EXPECT_EQ(root.log().lines_with(counts).size(), 2u) << "a bound change forms it again";
}

// smallLp is min -x - y s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0, with its optimum at (1.6, 1.2).
TEST(linh_other_queries, dual_objective_and_gap_of_a_solved_lp) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
    ASSERT_NE(solver.run(), HgStatus::kError);
    double dual_objective = 0;
    ASSERT_EQ(solver.getDualObjectiveValue(dual_objective), HgStatus::kOk);
    // The row duals solve y1 + 3 y2 = -1 and 2 y1 + y2 = -1, so y1 = -0.4 and y2 = -0.2. The dual
    // objective is then 4 * -0.4 + 6 * -0.2 = -2.8, equal to the primal -1.6 - 1.2.
    EXPECT_NEAR(dual_objective, -2.8, 1e-9);
    EXPECT_EQ(solver.getGap(), kInf) << "an LP has no MIP bound";
    bool valid = false, integral = false, feasible = false;
    EXPECT_EQ(solver.assessPrimalSolution(valid, integral, feasible), HgStatus::kOk);
    EXPECT_TRUE(valid && integral && feasible) << "an LP solution is integral by definition";
    // The count has to be positive first, otherwise the zero after the reset would prove nothing.
    EXPECT_GT(solver.getInfo().simplex_iteration_count, 0);
    solver.zeroIterationCounts();
    EXPECT_EQ(solver.getInfo().simplex_iteration_count, 0);
    // Both start at -1, so a zero below was written by the call and is not left over from here.
    int objective_scale = -1, bound_scale = -1;
    EXPECT_EQ(solver.getObjectiveBoundScaling(objective_scale, bound_scale), HgStatus::kOk);
    EXPECT_EQ(objective_scale, 0) << "costs of 1 need no scaling";
    EXPECT_EQ(bound_scale, 0);
    HgLp fixed;
    EXPECT_EQ(solver.getFixedLp(fixed), HgStatus::kError) << "an LP is no MIP";
    EXPECT_EQ(fixed.num_col_, 0) << "the output is left alone";
}

// One discrete column with its lower bound and a given value x. The status is what getFixedLp must
// return, and fixed tells whether both bounds of the column end at x.
struct FixCase {
    const char* name;
    HgVarType type;
    double lower;
    double x;
    HgStatus status;
    bool fixed;
};

// An integer column is fixed at the value as given, without rounding: 2.4 stays 2.4 and costs a
// warning. For a semi-continuous column with lower bound 4 the dividing line is 2: the value 1 is
// fixed, the value 3 leaves the column open.
const FixCase kFixCases[] = {
    {"integer_at_integer", HgVarType::kInteger, 0, 3, HgStatus::kOk, true},
    {"integer_at_fraction", HgVarType::kInteger, 0, 2.4, HgStatus::kWarning, true},
    {"semi_continuous_below_half_its_lower", HgVarType::kSemiContinuous, 4, 1, HgStatus::kOk, true},
    {"semi_continuous_above_half_its_lower", HgVarType::kSemiContinuous, 4, 3, HgStatus::kOk, false},
};

class linh_fixed_lp : public ::testing::TestWithParam<FixCase> {};

// Hands the solver a solution instead of running it, so the value of the discrete column is known
// exactly, fractional ones included.
TEST_P(linh_fixed_lp, fixes_the_discrete_columns_at_their_values) {
    const FixCase& c = GetParam();
    testing::linh_log_root root;
    linh_solver solver;
    solver.setOptionValue("output_flag", true);
    // Both columns are at most 10, so the row x0 + x1 <= 20 cuts nothing off and the outcome
    // depends on the column types and values alone.
    HgLp lp = denseLp({1, 1}, {c.lower, 0}, {10, 10}, {-kInf}, {20}, {{1, 1}});
    lp.integrality_ = {c.type, HgVarType::kContinuous};
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    HgLp fixed;
    EXPECT_EQ(solver.getFixedLp(fixed), HgStatus::kError) << "no solution yet";
    HgSolution solution;
    solution.col_value = {c.x, 0.5};
    solution.value_valid = true;
    // An outright error would leave nothing to fix, so it ends the test here; a warning is let
    // through.
    ASSERT_NE(solver.setSolution(solution), HgStatus::kError);
    EXPECT_EQ(solver.getFixedLp(fixed), c.status);
    // The result must be a plain LP, so no column types may remain, even where a column was left
    // unfixed.
    EXPECT_TRUE(fixed.integrality_.empty());
    // Compares two truth values. In the unfixed case it is enough that one of the bounds differs
    // from x.
    EXPECT_EQ(fixed.col_lower_[0] == c.x && fixed.col_upper_[0] == c.x, c.fixed);
    // The solution has 0.5 for this column, so a lower bound copied from the solution would show.
    EXPECT_EQ(fixed.col_lower_[1], 0.0) << "a continuous column keeps its bounds";
    // The message names the distance to the nearest integer: 2.4 lies 0.4 away from 2.
    if (c.status == HgStatus::kWarning) {
        EXPECT_EQ(root.log().lines_with("Fixed LP has 1 variables fixed at max fractional value of 0.4").size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, linh_fixed_lp, ::testing::ValuesIn(kFixCases),
                         [](const ::testing::TestParamInfo<FixCase>& param_info) { return param_info.param.name; });

// Shortens the case tables below. The two tolerances say how far a later stage may move away from
// this objective's best value when objectives are taken one after the other.
HgLinearObjective objective(double weight, double offset, std::vector<double> coefficients, double abs_tol,
                            double rel_tol, int priority) {
    HgLinearObjective o;
    o.weight = weight;
    o.offset = offset;
    o.coefficients = std::move(coefficients);
    o.abs_tol = abs_tol;
    o.rel_tol = rel_tol;
    o.priority = priority;
    return o;
}

// With blend the objectives are summed by weight into one; without it they are optimised one at a
// time, the highest priority first. The lexicographic cases list priority 1 before priority 5 on
// purpose, so following the list order would give the wrong point.
struct MultiCase {
    const char* name;
    bool blend;
    std::vector<HgLinearObjective> objectives;
    HgStatus status;
    std::vector<double> x;
};

// On min -x - y s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0.
const MultiCase kMultiCases[] = {
    // (-x - y + 1) - (x + 2) = -2x - y - 1: the vertex (1.6, 1.2).
    {"blended_weights_one_and_minus_one",
     true,
     {objective(1, 1, {-1, -1}, 0, 0, 0), objective(-1, 2, {1, 0}, 0, 0, 0)},
     HgStatus::kOk,
     {1.6, 1.2}},
    // Priority 5 first: max x gives x = 2, kept within 0.3; then max y.
    {"lexicographic_by_priority",
     false,
     {objective(-1, 0, {0, 1}, 0, -1, 1), objective(-1, 0, {1, 0}, 0.3, -1, 5)},
     HgStatus::kOk,
     {1.7, 0.9}},
    // The same with no room for the first objective: x stays at 2.
    {"lexicographic_tight",
     false,
     {objective(-1, 0, {0, 1}, 0, -1, 1), objective(0, 0, {1, 0}, 0, 0, 5)},
     HgStatus::kOk,
     {2, 0}},
};

class linh_multi_objective : public ::testing::TestWithParam<MultiCase> {};

// The expected points are hand-computed vertices. With x allowed to fall from 2 to 1.7, the row 3x
// + y <= 6 leaves y = 0.9; with x held at 2 it leaves y = 0.
TEST_P(linh_multi_objective, reaches_the_known_optimum_and_restores_the_rows) {
    const MultiCase& c = GetParam();
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("blend_multi_objectives", c.blend);
    ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
    ASSERT_EQ(solver.passLinearObjectives(static_cast<int>(c.objectives.size()), c.objectives.data()), HgStatus::kOk);
    EXPECT_EQ(solver.run(), c.status);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    // The sizes are compared first because the loop indexes the solution by the length of the
    // expected point.
    ASSERT_EQ(solver.getSolution().col_value.size(), c.x.size());
    for (std::size_t j = 0; j < c.x.size(); j++) EXPECT_NEAR(solver.getSolution().col_value[j], c.x[j], 1e-7);
    // Holding an earlier objective near its best takes an extra row per stage. The caller's LP has
    // two rows and must show two again after the run.
    EXPECT_EQ(solver.getLp().num_row_, 2) << "the objective rows are gone again";
}

INSTANTIATE_TEST_SUITE_P(cases, linh_multi_objective, ::testing::ValuesIn(kMultiCases),
                         [](const ::testing::TestParamInfo<MultiCase>& param_info) { return param_info.param.name; });

TEST(linh_multi_objective_refusals, wrong_sizes_and_repeated_priorities) {
    testing::linh_log_root root;
    linh_solver solver;
    solver.setOptionValue("output_flag", true);
    ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
    // The second argument is the number of the objective and turns up in the message as "linear
    // objective 0".
    EXPECT_EQ(solver.addLinearObjective(objective(1, 0, {1, 2, 3}, 0, 0, 0), 0), HgStatus::kError);
    EXPECT_EQ(root.log().lines_with("Coefficient vector for linear objective 0 has size 3 != 2 = lp.num_col_").size(),
              1u);
    // Equal priorities are refused when objectives are taken one by one, so blending goes off
    // before the first one is added. The blended case above uses priority 0 twice and is accepted.
    solver.setOptionValue("blend_multi_objectives", false);
    ASSERT_EQ(solver.addLinearObjective(objective(1, 0, {1, 0}, 0, 0, 3)), HgStatus::kOk);
    EXPECT_EQ(solver.addLinearObjective(objective(1, 0, {0, 1}, 0, 0, 3)), HgStatus::kError);
    EXPECT_EQ(root.log().lines_with("Repeated priorities for lexicographic optimization is illegal").size(), 1u);
    // The refused objective was not stored, so the list still holds a single priority 3.
    EXPECT_FALSE(solver.hasRepeatedLinearObjectivePriorities());
    const HgLinearObjective same_priority = objective(1, 0, {0, 1}, 0, 0, 3);
    // Given a candidate, the check compares it with the stored objectives as well, without adding
    // it.
    EXPECT_TRUE(solver.hasRepeatedLinearObjectivePriorities(&same_priority));
}

TEST(linh_multi_objective_refusals, a_refused_objective_keeps_the_ones_before_it) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
    // min -x alone reaches (2, 0); the model's own min -x - y reaches
    // (1.6, 1.2). The second objective has the wrong size.
    const std::vector<HgLinearObjective> objectives = {objective(1, 0, {-1, 0}, 0, 0, 0),
                                                       objective(1, 0, {1, 1, 1}, 0, 0, 0)};
    EXPECT_EQ(solver.passLinearObjectives(2, objectives.data()), HgStatus::kError);
    // The run succeeds on the first objective alone, which shows that the refusal of the second
    // didn't empty the list.
    ASSERT_EQ(solver.run(), HgStatus::kOk);
    ASSERT_EQ(solver.getSolution().col_value.size(), 2u);
    EXPECT_NEAR(solver.getSolution().col_value[0], 2, 1e-7);
    EXPECT_NEAR(solver.getSolution().col_value[1], 0, 1e-7);
}

TEST(linh_multi_objective_refusals, a_qp_takes_no_linear_objective) {
    testing::linh_log_root root;
    linh_solver solver;
    solver.setOptionValue("output_flag", true);
    ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
    // x^2 / 2 + y^2 / 2.
    const int start[] = {0, 1};
    const int index[] = {0, 1};
    const double value[] = {1, 1};
    ASSERT_EQ(solver.passHessian(2, 2, 1, start, index, value), HgStatus::kOk);
    const std::vector<HgLinearObjective> objectives = {objective(1, 0, {-1, 0}, 0, 0, 0)};
    EXPECT_EQ(solver.addLinearObjective(objectives[0]), HgStatus::kError);
    EXPECT_EQ(solver.passLinearObjectives(1, objectives.data()), HgStatus::kError);
    // Each of the two ways of adding an objective logs its own refusal, hence two lines.
    EXPECT_EQ(root.log().lines_with("Cannot define additional linear objective for QP").size(), 2u);
    // Nothing was taken: the run reaches the QP road, not the refusal of
    // several objectives on a QP.
    solver.run();
    EXPECT_FALSE(root.log().contains_part("lexicographic optimization for QP"));
}

TEST(linh_multi_objective_refusals, a_stage_without_an_optimum_stops_with_a_warning_and_drops_the_added_rows) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("blend_multi_objectives", false);
    // x <= 4, x, y >= 0. Stage one maximises x (kept as x >= 4 by a new
    // row); stage two minimises -y, which is unbounded.
    ASSERT_EQ(solver.passModel(denseLp({0, 0}, {0, 0}, {kInf, kInf}, {-kInf}, {4}, {{1, 0}})), HgStatus::kOk);
    const std::vector<HgLinearObjective> objectives = {objective(-1, 0, {1, 0}, 0, 0, 2),
                                                       objective(1, 0, {0, -1}, 0, 0, 1)};
    // Both objectives are well formed, so passing them succeeds; the trouble appears in the second
    // stage of the run.
    ASSERT_EQ(solver.passLinearObjectives(2, objectives.data()), HgStatus::kOk);
    EXPECT_EQ(solver.run(), HgStatus::kWarning);
    EXPECT_NE(solver.getModelStatus(), HgModelStatus::kOptimal);
    // The row x >= 4 added for stage one must be removed on the early exit too, which leaves the
    // caller's single row.
    EXPECT_EQ(solver.getLp().num_row_, 1);
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

struct IllCase {
    const char* name;
    bool constraint;
    // The two rows of x, y >= 0 whose only point is x = y = 1.
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
};

// Columns (constraint view: rows) nearly opposite: half of each nearly cancels.
const IllCase kIllCases[] = {
    {"column_view", false, {{1, -1}, {1, -1.0001}}, {0, -0.0001}},
    {"constraint_view", true, {{1, 1}, {-1, -1.0001}}, {2, -2.0001}},
};

class linh_ill_conditioning : public ::testing::TestWithParam<IllCase> {};

// Solves a system of two equalities whose basis must consist of both columns, then asks for the
// combination of basis columns, or of rows, that comes closest to zero. Half of each vector nearly
// cancels: (1, 1) / 2 + (-1, -1.0001) / 2 = (0, -0.00005).
TEST_P(linh_ill_conditioning, two_nearly_parallel_columns_are_reported) {
    const IllCase& c = GetParam();
    testing::linh_log_root root;
    linh_solver solver;
    solver.setOptionValue("output_flag", true);
    // The right-hand side goes in as both row bounds, which makes equalities and pins the point to
    // (1, 1).
    ASSERT_EQ(solver.passModel(denseLp({1, 1}, {0, 0}, {kInf, kInf}, c.rhs, c.rhs, c.rows)), HgStatus::kOk);
    ASSERT_NE(solver.run(), HgStatus::kError);
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    // With a slack in the basis the two nearly parallel vectors would not meet in it, and the
    // analysis would have nothing to report.
    ASSERT_EQ(solver.getBasis().col_status, std::vector<HgBasisStatus>(2, HgBasisStatus::kBasic));
    for (const int method : {0, 1}) {
        SCOPED_TRACE(method);
        HgIllConditioning result;
        ASSERT_EQ(solver.getIllConditioning(result, c.constraint, method, 1e-3), HgStatus::kOk);
        ASSERT_EQ(result.record.size(), 2u);
        // Magnitudes are compared because negating both multipliers describes the same
        // combination.
        EXPECT_NEAR(std::fabs(result.record[0].multiplier), 0.5, 1e-3);
        EXPECT_NEAR(std::fabs(result.record[1].multiplier), 0.5, 1e-3);
        // The order of the two records is left open, but they must name different vectors.
        EXPECT_NE(result.record[0].index, result.record[1].index);
    }
    const std::string view = c.constraint ? "Constraint" : "Column";
    const auto lines = root.log().lines_with(view + " view ill-conditioning analysis: 1-norm distance");
    // Each of the two methods logs one line; the estimate is read from the first.
    ASSERT_EQ(lines.size(), 2u);
    // About half the difference of the two columns: 5e-5.
    const std::string marker = "estimated to be ";
    const std::size_t where = lines[0].find(marker);
    // Without this stop a missing marker would send the npos value into the substring position
    // below.
    ASSERT_NE(where, std::string::npos) << lines[0];
    // std::stod reads the number at the start of the rest of the line and ignores the text after
    // it.
    EXPECT_NEAR(std::stod(lines[0].substr(where + marker.size())), 5e-5, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(views, linh_ill_conditioning, ::testing::ValuesIn(kIllCases),
                         [](const ::testing::TestParamInfo<IllCase>& param_info) { return param_info.param.name; });

TEST(linh_ill_conditioning_edges, the_all_slack_basis_is_at_distance_one_and_a_small_bound_admits_nothing) {
    testing::linh_log_root root;
    linh_solver solver;
    solver.setOptionValue("output_flag", true);
    HgIllConditioning result;
    ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
    EXPECT_EQ(solver.getIllConditioning(result, false), HgStatus::kError) << "no basis yet";
    EXPECT_EQ(root.log().lines_with("Cannot get ill-conditioning without a valid basis").size(), 1u);
    // With zero costs the all-slack basis is optimal.
    solver.changeColsCost(0, 1, std::vector<double>{0, 0}.data());
    ASSERT_NE(solver.run(), HgStatus::kError);
    // Both rows basic means that the basis matrix is made of unit columns, the premise of the
    // distance 1 expected below.
    ASSERT_EQ(solver.getBasis().row_status, std::vector<HgBasisStatus>(2, HgBasisStatus::kBasic));
    for (const bool constraint : {false, true}) {
        ASSERT_EQ(solver.getIllConditioning(result, constraint, 0), HgStatus::kOk);
        EXPECT_FALSE(result.record.empty());
        // The bound 0.5 lies below the distance 1, so no combination qualifies and the records of
        // the previous call must be cleared.
        ASSERT_EQ(solver.getIllConditioning(result, constraint, 1, 0.5), HgStatus::kOk);
        EXPECT_TRUE(result.record.empty());
    }
    // Method 0 logs its distance once per view and method 1 its refusal once per view, so each
    // text is expected twice.
    EXPECT_EQ(root.log().lines_with("singularity is estimated to be 1").size(), 2u);
    EXPECT_EQ(root.log().lines_with("ill-conditioning bound of 0.5 is insufficient for analysis: try 5").size(), 2u);
}

}  // namespace
}  // namespace linh
