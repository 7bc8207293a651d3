/*
 * Loads small LPs and inspects the model that results. Constraint 0 is the objective and the rows
 * follow from index 1 in less-or-equal form, while variables are reached from LP columns through
 * col2var. Most tests stop after load_model; a few go on to run the search, to check that values
 * and objective come back in the terms of the LP. The log root is created before the solver,
 * because loading can already log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/linh/mip/ls_mip/LsMIPSolver.h"
#include "solvers/linh/mip/ls_mip/tests/lsmip_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::C;
using testing::denseMip;
using testing::I;
using testing::kInf;

// One constraint of the loaded model, as a comparable record.
struct con_view {
    std::vector<double> coeffs;  // by LP column
    double rhs;
    bool isLarge;
    bool isEqual;
};

// Terms sit in the constraint in an order that loading may change, so they are spread back over
// the LP columns before comparing. A column without a variable maps to SIZE_MAX, matches no term
// and keeps coefficient 0.
con_view view(const LsMIPSolver& solver, std::size_t c, std::size_t numCol) {
    const model_con& con = solver.conUtil.conSet[c];
    con_view out{std::vector<double>(numCol, 0.0), con.RHS, con.isLarge, con.isEqual};
    for (std::size_t j = 0; j < numCol; ++j) {
        const std::size_t v = solver.varUtil.col2var[j];
        for (std::size_t t = 0; t < con.varIdxSet.size(); ++t)
            if (con.varIdxSet[t] == v) out.coeffs[j] = con.coeffSet[t];
    }
    return out;
}

// lower and upper are the two sides of the single row x + y; an infinite side yields no
// constraint.
struct row_case {
    const char* id;
    double lower;
    double upper;
    std::vector<con_view> expected;  // the constraints after the objective
};

class ls_mip_loader_rows : public ::testing::TestWithParam<row_case> {};

TEST_P(ls_mip_loader_rows, each_finite_side_of_a_row_becomes_one_less_or_equal_constraint) {
    const row_case& param = GetParam();
    testing::linh_log_root root;
    // x and y continuous on [0, 10], so that no single-term rule applies.
    const HgLp lp = denseMip({1, 1}, {0, 0}, {10, 10}, {param.lower}, {param.upper}, {{1, 1}}, {C, C});
    LsMIPSolver solver(common_settings{});
    ASSERT_TRUE(solver.load_model(lp));
    // The extra one is the objective, which conNum counts too.
    ASSERT_EQ(solver.conUtil.conNum, param.expected.size() + 1);
    for (std::size_t c = 0; c < param.expected.size(); ++c) {
        const con_view got = view(solver, c + 1, 2);
        EXPECT_EQ(got.coeffs, param.expected[c].coeffs) << "constraint " << c + 1;
        // Exact comparison is fine, since the expected numbers differ from the row's by sign at
        // most.
        EXPECT_EQ(got.rhs, param.expected[c].rhs) << "constraint " << c + 1;
        EXPECT_EQ(got.isLarge, param.expected[c].isLarge) << "constraint " << c + 1;
        EXPECT_EQ(got.isEqual, param.expected[c].isEqual) << "constraint " << c + 1;
    }
}

// A lower side is stored negated: x + y >= 2 becomes -x - y <= -2 with isLarge set. A ranged row
// puts this negated side first, whereas an equality starts with the plain half and marks both
// halves isEqual.
INSTANTIATE_TEST_SUITE_P(
    rows, ls_mip_loader_rows,
    ::testing::Values(row_case{"upper", -kInf, 5, {{{1, 1}, 5, false, false}}},
                      row_case{"lower", 2, kInf, {{{-1, -1}, -2, true, false}}},
                      row_case{
                          "ranged_keeps_both_sides", 2, 5, {{{-1, -1}, -2, true, false}, {{1, 1}, 5, false, false}}},
                      row_case{"equality", 3, 3, {{{1, 1}, 3, false, true}, {{-1, -1}, -3, false, true}}}),
    [](const auto& param_info) { return std::string(param_info.param.id); });

TEST(ls_mip_loader, equality_halves_are_named_after_the_row) {
    testing::linh_log_root root;
    HgLp lp = denseMip({1, 1}, {0, 0}, {10, 10}, {3}, {3}, {{1, 1}}, {C, C});
    lp.row_names_ = {"r"};
    LsMIPSolver solver(common_settings{});
    ASSERT_TRUE(solver.load_model(lp));
    EXPECT_EQ(solver.conUtil.conSet[1].name, "r");
    // The negated half gets the row's name with an exclamation mark added, which keeps the two
    // apart.
    EXPECT_EQ(solver.conUtil.conSet[2].name, "r!");
}

TEST(ls_mip_loader, a_maximised_objective_is_negated_and_its_value_reported_in_the_lp_sense) {
    testing::linh_log_root root;
    HgLp lp = denseMip({3}, {0}, {4}, {-kInf}, {10}, {{1}}, {I});
    lp.sense_ = ObjSense::kMaximize;
    LsMIPSolver solver(testing::quickSettings());
    ASSERT_TRUE(solver.load_model(lp));
    EXPECT_EQ(solver.conUtil.MIN, -1);
    // The cost 3 times MIN gives -3, so the search minimises -3x. At x = 4 that is -12, and
    // get_obj_value turns it back into 12.
    EXPECT_EQ(solver.conUtil.conSet[0].coeffSet, std::vector<double>{-3.0});
    // A target of minus infinity cannot be met by a finite objective, so it does not end the
    // search early.
    ASSERT_TRUE(solver.run(1, -kInf));
    std::vector<double> x;
    solver.get_solution(x);
    EXPECT_EQ(x, std::vector<double>{4.0});
    EXPECT_DOUBLE_EQ(solver.get_obj_value(), 12.0);
}

TEST(ls_mip_loader, a_single_term_row_tightens_an_integer_bound_and_stays) {
    testing::linh_log_root root;
    const HgLp lp = denseMip({1, 1}, {0, 0}, {10, 10}, {-kInf, -kInf}, {2.5, 30}, {{1, 0}, {1, 1}}, {I, I});
    LsMIPSolver solver(common_settings{});
    ASSERT_TRUE(solver.load_model(lp));
    // The row x <= 2.5 lowers the bound from 10, and rounding for an integer brings it to 2.
    EXPECT_EQ(solver.varUtil.varSet[solver.varUtil.col2var[0]].upperBound, 2.0);
    EXPECT_EQ(solver.conUtil.conSet[1].coeffSet.size(), 1u);
    // The row keeps its term and is not marked as satisfied, although the bound now implies it.
    EXPECT_FALSE(solver.conUtil.conSet[1].inferSAT);
}

TEST(ls_mip_loader, fixed_columns_leave_the_model_and_move_into_the_right_hand_side) {
    testing::linh_log_root root;
    // x fixed at 2 (integer), y, z continuous: 3x + y + z <= 10 becomes y + z <= 4.
    const HgLp lp = denseMip({1, 1, 1}, {2, 0, 0}, {2, 10, 10}, {-kInf}, {10}, {{3, 1, 1}}, {I, C, C});
    LsMIPSolver solver(common_settings{});
    ASSERT_TRUE(solver.load_model(lp));
    const model_con& row = solver.conUtil.conSet[1];
    // Two of the three terms are left, because x is gone from the row.
    EXPECT_EQ(row.coeffSet.size(), 2u);
    EXPECT_DOUBLE_EQ(row.RHS, 4.0);
    // The cost 1 of x times its value 2 is kept here, so the objective does not lose the part of
    // the removed variable.
    EXPECT_DOUBLE_EQ(solver.varUtil.objBias, 2.0);
    EXPECT_EQ(solver.varUtil.fixedNum, 1u);
    // The two-way position lists still agree after the swap removal.
    for (std::size_t t = 0; t < row.varIdxSet.size(); ++t) {
        // Follow the link from the term to the variable and back: it must end at constraint 1 and
        // the same position t. Moving a term into a gap without updating posInCon would break
        // this.
        const model_var& var = solver.varUtil.varSet[row.varIdxSet[t]];
        EXPECT_EQ(var.conIdxSet[row.posInVar[t]], 1u);
        EXPECT_EQ(var.posInCon[row.posInVar[t]], t);
    }
}

// All the listed messages must appear in the log, in any order.
struct failure_case {
    const char* id;
    HgLp lp;
    std::vector<std::string> messages;
};

class ls_mip_loader_failures : public ::testing::TestWithParam<failure_case> {};

TEST_P(ls_mip_loader_failures, an_unusable_model_is_refused_with_its_message) {
    testing::linh_log_root root;
    LsMIPSolver solver(common_settings{});
    EXPECT_FALSE(solver.load_model(GetParam().lp));
    for (const std::string& message : GetParam().messages) EXPECT_TRUE(root.log().contains(message)) << message;
}

// Takes the LP by value and returns it with names, so a case can be written inline in the table
// below. The message for crossed bounds quotes the column name.
HgLp namedLp(HgLp lp, const std::vector<std::string>& cols) {
    lp.col_names_ = cols;
    return lp;
}

INSTANTIATE_TEST_SUITE_P(
    failures, ls_mip_loader_failures,
    ::testing::Values(
        failure_case{
            "free_row", denseMip({1}, {0}, {1}, {-kInf}, {kInf}, {{1}}, {I}), {"LM: Unsupported comparison type (N)"}},
        // x fixed at 1 turns 2x + y <= 1 into y <= -1 while y >= 0.
        failure_case{"crossed_bounds",
                     namedLp(denseMip({1, 1}, {1, 0}, {1, 5}, {-kInf}, {1}, {{2, 1}}, {I, I}), {"x", "y"}),
                     {"LM: y LB: 0.000000; UB: -1.000000"}},
        // Both columns fixed at 1: 1 + 1 <= 1.98 misses by 0.02.
        failure_case{"empty_row_beyond_its_slack",
                     denseMip({1, 1}, {1, 1}, {1, 1}, {-kInf}, {1.98}, {{1, 1}}, {I, I}),
                     {"LM: con.rhs -0.020000", "LM: model is infeasible"}}),
    [](const auto& param_info) { return std::string(param_info.param.id); });

TEST(ls_mip_loader, an_empty_row_within_its_slack_is_dropped_as_always_satisfied) {
    testing::linh_log_root root;
    // The two fixed columns leave 0 <= 1.995 - 2 = -0.005, which is accepted, while the -0.02 of
    // the failing case above is refused.
    const HgLp lp =
        denseMip({1, 1, 1}, {1, 1, 0}, {1, 1, 1}, {-kInf, -kInf}, {1.995, 5}, {{1, 1, 0}, {0, 0, 1}}, {I, I, I});
    LsMIPSolver solver(common_settings{});
    ASSERT_TRUE(solver.load_model(lp));
    // The dropped row keeps its place in conSet, so the indices of later rows do not move; it is
    // marked and counted instead.
    EXPECT_TRUE(solver.conUtil.conSet[1].inferSAT);
    EXPECT_EQ(solver.deleteConNum, 1u);
}

// Columns and rows are keyed by index: missing or repeated names neither
// merge columns nor rows, and a column that occurs nowhere still gets a value.
TEST(ls_mip_loader, columns_and_rows_are_keyed_by_index_whatever_their_names) {
    testing::linh_log_root root;
    // max x + y + w, x + y <= 1, y + w <= 1 on binaries, z occurs nowhere and lies on [2, 7].
    HgLp lp = denseMip({1, 1, 0, 1}, {0, 0, 2, 0}, {1, 1, 7, 1}, {-kInf, -kInf}, {1, 1}, {{1, 1, 0, 0}, {0, 1, 0, 1}},
                       {I, I, I, I});
    lp.sense_ = ObjSense::kMaximize;
    lp.col_names_ = {"x", "x", "", "x"};
    lp.row_names_ = {"r", "r"};
    LsMIPSolver solver(testing::quickSettings());
    ASSERT_TRUE(solver.load_model(lp));
    // Four columns give three variables: z has no cost and no row entry, and the three columns
    // named x stay separate.
    EXPECT_EQ(solver.varUtil.varNum, 3u);
    // Two rows that share the name r, plus the objective.
    EXPECT_EQ(solver.conUtil.conNum, 3u);
    ASSERT_TRUE(solver.run(3, -kInf));
    std::vector<double> x;
    solver.get_solution(x);
    ASSERT_EQ(x.size(), 4u);
    EXPECT_TRUE(testing::feasibleIn(lp, x, 1e-6));
    // z has no variable in the model, so this value is supplied when the solution is mapped back
    // to the LP columns.
    EXPECT_EQ(x[2], 2.0);
    EXPECT_DOUBLE_EQ(solver.get_obj_value(), testing::objectiveOf(lp, x));
    // The best point is x = w = 1 with y = 0, as y = 1 would force both others to 0 and give 1.
    EXPECT_DOUBLE_EQ(solver.get_obj_value(), 2.0);
}

TEST(ls_mip_loader, a_second_load_starts_from_a_cleared_model) {
    testing::linh_log_root root;
    LsMIPSolver solver(common_settings{});
    ASSERT_TRUE(solver.load_model(denseMip({1, 1}, {0, 0}, {3, 3}, {1}, {kInf}, {{1, 1}}, {I, I})));
    const HgLp second = denseMip({1}, {0}, {3}, {-kInf}, {2}, {{1}}, {I});
    ASSERT_TRUE(solver.load_model(second));
    EXPECT_EQ(solver.conUtil.conNum, 2u);
    EXPECT_EQ(solver.varUtil.varNum, 1u);
    // MakeVar never shrinks col2var, so a size of 1 shows that the two entries of the first load
    // were cleared.
    EXPECT_EQ(solver.varUtil.col2var.size(), 1u);
}

}  // namespace
}  // namespace linh
