// Postsolve: every record type written straight into a postsolve storage and
// undone against values worked out by hand, the dual extensions, and the
// check of the reconstructed solution.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "solvers/plps/presolve/postsolve.h"
#include "solvers/plps/presolve/postsolve_validation.h"
#include "solvers/plps/presolve/tests/plps_env.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps::testing {
namespace {

// Three columns in [0, 10] and one equation x0 + x1 + x2 = 6; costs 1, 2, 3.
TinyModel sum_of_three() {
    return {{1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, {}, {{1.0, 1.0, 1.0}}, {6.0}, {6.0}};
}

struct record_case {
    const char* name;
    std::function<void(PostsolveStorage&, const Problem&)> store;
    std::vector<double> reduced;
    std::vector<double> expected;
};

TEST(postsolve, every_primal_record_is_undone_to_the_hand_computed_values) {
    plps_env env;
    const record_case cases[] = {
        {"no record spreads the reduced values", [](PostsolveStorage&, const Problem&) {}, {1, 2, 3}, {1, 2, 3}},
        {"fixed column takes its value",
         [](PostsolveStorage& s, const Problem& p) {
             s.storeFixedCol(1, 2.0, p.matrix.getColumnCoefficients(1), p.objective);
         },
         {1, 0, 3},
         {1, 2, 3}},
        {"column substituted through 2 x0 + x1 = 8",
         [](PostsolveStorage& s, const Problem&) {
             const double values[] = {2.0, 1.0};
             const int indices[] = {0, 1};
             s.storeSubstitution(0, SparseVectorView{values, indices, 2}, 8.0);
         },
         {0, 2, 1},
         {3, 2, 1}},
        {"merged parallel columns split from the lower bound of the kept one",
         [](PostsolveStorage& s, const Problem&) {
             double lb = 0.0;
             double ub = 10.0;
             double lb2 = 0.0;
             double ub2 = 10.0;
             double scale = 2.0;
             s.storeParallelCols(0, false, false, lb, false, ub, 1, false, false, lb2, false, ub2, scale);
         },
         {0, 5, 3.5},
         {2.5, 0, 3.5}},
        {"column eliminated through its row",
         [](PostsolveStorage& s, const Problem& p) { s.storeSubstitution(2, 0, p); },
         {1, 2, 0},
         {1, 2, 3}},
        {"column fixed at plus infinity goes as far as its row needs",
         [](PostsolveStorage& s, const Problem& p) { s.storeFixedInfCol(2, 1.0, 0.0, false, p); },
         {1, 2, 0},
         {1, 2, 3}},
        {"dual-only records change no primal value",
         [](PostsolveStorage& s, const Problem&) {
             s.storeRedundantRow(0);
             s.storeVarBoundChange(true, 0, 0.0, false, 1.0);
             s.storeRowBoundChange(true, 0, 5.0, false, 6.0, false);
             s.storeDualValue(true, 0, 9.0);
         },
         {1, 2, 3},
         {1, 2, 3}},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem problem = build(sum_of_three());
        PostsolveStorage storage(problem, Num{});
        c.store(storage, problem);
        Solution reduced(c.reduced);
        Solution original;
        EXPECT_EQ(Postsolve(storage.tolerances).undo(reduced, original, storage), 0);
        ASSERT_EQ(original.primal_values.size(), c.expected.size());
        for (std::size_t j = 0; j < c.expected.size(); ++j)
            EXPECT_DOUBLE_EQ(original.primal_values[j], c.expected[j]) << j;
        EXPECT_TRUE(original.slack.empty()) << "a primal solution gets no slacks";
    }
}

TEST(postsolve, later_records_are_undone_first) {
    plps_env env;
    const Problem problem = build(sum_of_three());
    PostsolveStorage storage(problem, Num{});
    // x2 was fixed at 3 first, then x0 substituted through x0 + x1 = 1: the
    // substitution (the newer record) is undone before the fixing, so it
    // sees x2 still at its reduced value.
    storage.storeFixedCol(2, 3.0, problem.matrix.getColumnCoefficients(2), problem.objective);
    const double values[] = {1.0, 1.0, 1.0};
    const int indices[] = {0, 1, 2};
    storage.storeSubstitution(0, SparseVectorView{values, indices, 3}, 6.0);
    Solution original;
    EXPECT_EQ(Postsolve(storage.tolerances).undo(Solution({0, 2, 0}), original, storage), 1)
        << "x0 = 6 - 2 - 0 = 4 with x2 = 3 breaks the row";
    EXPECT_DOUBLE_EQ(original.primal_values[0], 4.0);
    EXPECT_DOUBLE_EQ(original.primal_values[2], 3.0);
    EXPECT_TRUE(env.contains("Postsolving solution failed. Please use debug mode to obtain more information."));
}

TEST(postsolve, a_substitution_met_within_epsilon_gives_exactly_zero) {
    plps_env env;
    const Problem problem = build(sum_of_three());
    PostsolveStorage storage(problem, Num{});
    const double values[] = {1.0, 1.0};
    const int indices[] = {0, 1};
    storage.storeSubstitution(0, SparseVectorView{values, indices, 2}, 2.0 + 1e-12);
    Solution original;
    Postsolve(storage.tolerances).undo(Solution({5, 2, 4}), original, storage);
    EXPECT_EQ(original.primal_values[0], 0.0);
}

// The dual extensions: reduced costs, row duals and basis statuses.
TEST(postsolve, dual_records_restore_reduced_costs_duals_and_statuses) {
    plps_env env;
    const Problem problem = build(sum_of_three());
    auto dual_storage = [&] {
        PostsolveStorage storage(problem, Num{});
        storage.postsolve_type = PostsolveType::dual;
        return storage;
    };
    auto reduced = [] {
        Solution s({1, 2, 3});
        s.type = PostsolveType::dual;
        s.has_basis = true;
        s.row_duals = {0.5};
        s.reduced_costs = {0.5, 1.5, 2.5};
        s.col_basis = {VarBasisStatus::basic, VarBasisStatus::at_lower_bound, VarBasisStatus::at_lower_bound};
        s.row_basis = {VarBasisStatus::at_both_bounds};
        return s;
    };
    {
        SCOPED_TRACE("fixed column: cost minus coefficient times row dual, at both bounds");
        PostsolveStorage storage = dual_storage();
        storage.storeFixedCol(1, 2.0, problem.matrix.getColumnCoefficients(1), problem.objective);
        Solution original;
        Postsolve(storage.tolerances).undo(reduced(), original, storage);
        EXPECT_EQ(original.type, PostsolveType::dual);
        EXPECT_TRUE(original.has_basis);
        EXPECT_DOUBLE_EQ(original.reduced_costs[1], 2.0 - 1.0 * 0.5);
        EXPECT_EQ(original.col_basis[1], VarBasisStatus::at_both_bounds);
        EXPECT_EQ(original.slack, std::vector<double>{6.0}) << "the check fills the slacks of a dual solution";
    }
    {
        SCOPED_TRACE("dual values, a redundant row and a left side change");
        PostsolveStorage storage = dual_storage();
        storage.storeRowBoundChange(true, 0, 5.0, false, 6.0, false);
        storage.storeRedundantRow(0);
        storage.storeDualValue(true, 2, 4.0);
        storage.storeDualValue(false, 0, -1.0);
        Solution original;
        Postsolve(storage.tolerances).undo(reduced(), original, storage);
        EXPECT_DOUBLE_EQ(original.reduced_costs[2], 4.0);
        EXPECT_DOUBLE_EQ(original.row_duals[0], -1.0);
        // Undone newest first: the redundant row becomes basic, then the
        // side change leaves a basic row alone.
        EXPECT_EQ(original.row_basis[0], VarBasisStatus::basic);
    }
    {
        SCOPED_TRACE("a left side change of a row at both sides leaves it at its right side");
        PostsolveStorage storage = dual_storage();
        storage.storeRowBoundChange(true, 0, 5.0, false, 6.0, false);
        Solution original;
        Postsolve(storage.tolerances).undo(reduced(), original, storage);
        EXPECT_EQ(original.row_basis[0], VarBasisStatus::at_upper_bound);
    }
    {
        SCOPED_TRACE("without the basis switch no status is set");
        env.set({{"plps.calculate_basis_for_dual", "false"}});
        PostsolveStorage storage = dual_storage();
        storage.storeFixedCol(1, 2.0, problem.matrix.getColumnCoefficients(1), problem.objective);
        Solution original;
        Postsolve(storage.tolerances).undo(reduced(), original, storage);
        EXPECT_FALSE(original.has_basis);
        EXPECT_EQ(original.col_basis[1], VarBasisStatus::at_lower_bound) << "spread, not set by the walk";
        env.set({{"plps.calculate_basis_for_dual", "true"}});
    }
}

// x0 + x1 >= 1 and its parallel twin 2 x0 + 2 x1 >= 2; costs 1 and 1.
TinyModel twin_rows() { return {{1, 1}, {0, 0}, {inf, inf}, {}, {{1, 1}, {2, 2}}, {1, 2}, {inf, inf}}; }

Solution dual_solution(std::vector<double> x, std::vector<double> y, std::vector<double> d,
                       std::vector<VarBasisStatus> cols, std::vector<VarBasisStatus> rows) {
    Solution s(std::move(x));
    s.type = PostsolveType::dual;
    s.has_basis = true;
    s.row_duals = std::move(y);
    s.reduced_costs = std::move(d);
    s.col_basis = std::move(cols);
    s.row_basis = std::move(rows);
    return s;
}

TEST(postsolve, a_side_taken_from_a_parallel_row_hands_its_dual_back) {
    plps_env env;
    const Problem problem = build(twin_rows());
    PostsolveStorage storage(problem, Num{});
    storage.postsolve_type = PostsolveType::dual;
    // Row 0 took its left side over from row 1 (coefficient ratio 1 / 2).
    storage.storeReasonForRowBoundChangeForcedByRow(0, 1, 0.5);
    storage.storeRowBoundChangeForcedByRow(true, 0, 1.0, false);
    Solution original;
    Postsolve(storage.tolerances)
        .undo(dual_solution({1, 0}, {0.8, 0.0}, {0.2, 0.2}, {VarBasisStatus::basic, VarBasisStatus::at_lower_bound},
                            {VarBasisStatus::at_both_bounds, VarBasisStatus::unset}),
              original, storage);
    EXPECT_DOUBLE_EQ(original.row_duals[1], 0.8 * 0.5);
    EXPECT_DOUBLE_EQ(original.row_duals[0], 0.0);
    EXPECT_EQ(original.row_basis[1], VarBasisStatus::at_lower_bound);
    EXPECT_EQ(original.row_basis[0], VarBasisStatus::basic);
}

TEST(postsolve, a_bound_forced_by_a_saved_row_moves_the_columns_dual_to_the_row) {
    plps_env env;
    const Problem problem = build({{1, 1}, {0, 0}, {inf, inf}, {}, {{1, 1}}, {1}, {inf}});
    PostsolveStorage storage(problem, Num{});
    storage.postsolve_type = PostsolveType::dual;
    // Row 0 (x0 + x1 >= 1) was the reason to raise x0's lower bound to 1.
    storage.storeSavedRow(0, problem.matrix.getRowCoefficients(0), 1.0, 0.0, problem.matrix.rowFlagList[0]);
    storage.storeVarBoundChange(true, 0, 0.0, false, 1.0);
    Solution original;
    Postsolve(storage.tolerances)
        .undo(dual_solution({1, 0}, {0.0}, {2.0, 1.0}, {VarBasisStatus::at_lower_bound, VarBasisStatus::basic},
                            {VarBasisStatus::basic}),
              original, storage);
    EXPECT_DOUBLE_EQ(original.row_duals[0], 2.0) << "0 + 2 / 1";
    EXPECT_DOUBLE_EQ(original.reduced_costs[0], 0.0);
    EXPECT_DOUBLE_EQ(original.reduced_costs[1], 1.0 - 2.0 * 1.0);
    EXPECT_EQ(original.row_basis[0], VarBasisStatus::at_lower_bound) << "the row sits at its left side";
    EXPECT_EQ(original.col_basis[0], VarBasisStatus::basic);
}

// The Lagrangian bound of row duals y on a minimisation: each row's side
// and each column's bound the sign of its multiplier selects, -inf where
// that side or bound is infinite.
double lagrangian_bound(const Problem& problem, const std::vector<double>& y) {
    const ConstraintMatrix& m = problem.matrix;
    double bound = 0.0;
    for (int i = 0; i < problem.getNRows(); ++i) {
        const double v = y[at(i)];
        if (v == 0.0) continue;
        const bool lhs = v > 0.0;
        if (m.rowFlagList[at(i)].test(lhs ? RowFlag::kLhsInfinite : RowFlag::kRhsInfinite)) return -inf;
        bound += v * (lhs ? m.leftSides[at(i)] : m.rightSides[at(i)]);
    }
    for (int j = 0; j < problem.getNCols(); ++j) {
        const SparseVectorView column = m.getColumnCoefficients(j);
        double d = problem.objective[at(j)];
        for (int k = 0; k < column.length; ++k) d -= column.values[k] * y[at(column.indices[k])];
        if (d == 0.0) continue;
        const bool lower = d > 0.0;
        if (problem.domains.flags[at(j)].test(lower ? ColFlag::kLowerInfinite : ColFlag::kUpperInfinite)) return -inf;
        bound += d * (lower ? problem.domains.lower_bounds[at(j)] : problem.domains.upper_bounds[at(j)]);
    }
    return bound;
}

struct dual_case {
    const char* name;
    TinyModel model;
    std::function<void(PostsolveStorage&, const Problem&)> store;
    // The reduced problem's optimum in original indices (an eliminated
    // column's value and a removed row's dual are 0).
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> d;
    double optimum;
};

// The dual postsolve of the reductions that remove rows or change them:
// the row duals it maps back give the Lagrangian bound of the optimum on the
// problem as it was, worked out by hand.
TEST(postsolve, mapped_back_row_duals_bound_the_original_optimum) {
    plps_env env;
    const dual_case cases[] = {
        // min x0 + x1 + 3 x2, x0 - x1 = 0, x0 + x1 + x2 >= 2 on [0, 10]:
        // the second row plus the equation is 2 x0 + x2 >= 2, with duals
        // (-1, 1); the equation's own dual is 0, the optimum 2.
        {"a multiple of an equation added to a row",
         {{1, 1, 3}, {0, 0, 0}, {10, 10, 10}, {}, {{1, -1, 0}, {1, 1, 1}}, {0, 2}, {0, inf}},
         [](PostsolveStorage& s, const Problem&) { s.storeSparsify(0, 1, 1.0); },
         {1, 1, 0},
         {-1, 1},
         {0, 0, 2},
         2.0},
        // min 2 x0 + x1 + 3 x2, x0 + x1 + x2 = 4, x0 - x2 >= 1, x0 free: x0
        // taken out through the equation leaves -x1 - 2 x2 >= -3 (dual 1)
        // and 8 - x1 + x2; the optimum is 5 at (1, 3, 0), duals (1, 1).
        {"a free column eliminated through an equation of three",
         {{2, 1, 3}, {-inf, 0, 0}, {inf, 10, 10}, {}, {{1, 1, 1}, {1, 0, -1}}, {4, 1}, {4, inf}},
         [](PostsolveStorage& s, const Problem& p) { s.storeSubstitution(0, 0, p); },
         {0, 3, 0},
         {0, 1},
         {0, 0, 3},
         5.0},
        // min -x1, x0 - x1 = 0, x0 in [0, 2], x1 in [0, 10]: x0 taken out
        // leaves x1 in [0, 2] with reduced cost -1 at 2; in the problem as
        // it was that cost is x0's, at its upper bound: dual 1, optimum -2.
        {"a doubleton equation whose column's bound is the other's",
         {{0, -1}, {0, 0}, {2, 10}, {}, {{1, -1}}, {0}, {0}},
         [](PostsolveStorage& s, const Problem& p) {
             s.storeVarBoundChange(false, 1, 10.0, false, 2.0);
             s.storeSubstitution(0, 0, p);
         },
         {0, 2},
         {0},
         {0, -1},
         -2.0},
        // min x1, x0 fixed at 1, with x0 + x1 >= 1 made an equation: a dual
        // of the wrong sign for the row as it was (within a solver's
        // tolerance) is dropped; the optimum is 0 at (1, 0).
        {"a side added to a one-sided row",
         {{0, 1}, {1, 0}, {1, 10}, {}, {{1, 1}}, {1}, {inf}},
         [](PostsolveStorage& s, const Problem&) { s.storeRowBoundChange(false, 0, 1.0, false, 0.0, true); },
         {1, 0},
         {-1e-9},
         {1e-9, 1 + 1e-9},
         0.0},
    };
    for (const dual_case& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem problem = build(c.model);
        PostsolveStorage storage(problem, Num{});
        storage.postsolve_type = PostsolveType::dual;
        c.store(storage, problem);
        Solution reduced(c.x);
        reduced.type = PostsolveType::dual;
        reduced.row_duals = c.y;
        reduced.reduced_costs = c.d;
        Solution original;
        Postsolve(storage.tolerances).undo(reduced, original, storage);
        EXPECT_NEAR(lagrangian_bound(problem, original.row_duals), c.optimum, 1e-12);
        EXPECT_LT(lagrangian_bound(problem, c.y), c.optimum - 1e-6) << "the reduced duals alone do not bound it";
    }
}

TEST(postsolve, integral_parallel_columns_round_the_kept_column) {
    plps_env env;
    // x0 integral in [0, 3], x1 in [2, 10]: merged column y = x1 + 2 x0 at 1
    // puts x1 below its bound with x0 = 0, so x0 moves down to floor(...).
    const Problem problem = build({{0.0, 0.0}, {0.0, 2.0}, {3.0, 10.0}, {true, false}, {}, {}, {}});
    PostsolveStorage storage(problem, Num{});
    double lb1 = -3.0;
    double ub1 = 3.0;
    double lb2 = 2.0;
    double ub2 = 10.0;
    double scale = 2.0;
    storage.storeParallelCols(0, true, false, lb1, false, ub1, 1, false, false, lb2, false, ub2, scale);
    Solution original;
    Postsolve(storage.tolerances).undo(Solution({0, 1}), original, storage);
    // floor(((1 - 2) * 2 + 1 - 2) / 4 + 0.5) = floor(-0.25) = -1; x1 = 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(original.primal_values[0], -1.0);
    EXPECT_DOUBLE_EQ(original.primal_values[1], 3.0);
}

TEST(postsolve_validation, finds_each_kind_of_primal_violation) {
    plps_env env;
    const Problem problem = build(sum_of_three());
    const PrimalDualSolValidation check{Num{}};
    struct check_case {
        const char* name;
        std::vector<double> x;
        int expected;
        const char* message;
    };
    const check_case cases[] = {
        {"feasible", {1, 2, 3}, 0, "Solution validation   = passed successfully. Variables (columns) = 3"},
        {"one value too few", {1, 2}, 1, "Solution vector length check FAILED."},
        {"below a lower bound", {-1, 4, 3}, 1, "Column <0> violates lower column bound: { -1.000000 >= 0.000000 }"},
        {"row above its right side", {2, 2, 3}, 1, "Row <0>(r0) violates row right bounds: {7.000000} < 6.000000"},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        env.log().reset();
        Solution s(c.x);
        EXPECT_EQ(check.verifySolutionAndUpdateSlack(s, problem), c.expected);
        EXPECT_TRUE(env.contains(c.message));
        EXPECT_EQ(env.contains("Primal feasibility check FAILED."), c.expected == 1 && c.x.size() == 3);
    }
}

TEST(postsolve_validation, dual_checks_find_a_dual_on_a_slack_row_and_a_basis_too_large) {
    plps_env env;
    // x0 + x1 <= 10 with x = (1, 2): the row is slack; costs (1, 1).
    const Problem problem = build({{1.0, 1.0}, {0.0, 0.0}, {inf, inf}, {}, {{1.0, 1.0}}, {-inf}, {10.0}});
    const PrimalDualSolValidation check{Num{}};
    Solution s({1, 2});
    s.type = PostsolveType::dual;
    s.has_basis = true;
    s.row_duals = {1e-3};
    s.reduced_costs = {1.0 - 1e-3, 1.0 - 1e-3};
    s.col_basis = {VarBasisStatus::basic, VarBasisStatus::basic};
    s.row_basis = {VarBasisStatus::basic};
    EXPECT_EQ(check.verifySolutionAndUpdateSlack(s, problem), 1);
    EXPECT_TRUE(env.contains("Complementary slack check FAILED."));
    EXPECT_TRUE(env.contains("Basis check FAILED."));
    EXPECT_FALSE(env.contains("Dual feasibility check FAILED."));
}

}  // namespace
}  // namespace plps::testing
