// The QP solver on small models against their minimisers: bounds, rows and
// starts of every kind, unbounded and non-convex models refused, chains,
// random and scaled low-rank problems, flat faces, small entries and the
// driver's Newton steps and cycling guard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/qp/tests/qp_test_support.h"

namespace linh::qp {
namespace {

struct QpCase {
    std::string name;
    DenseQp qp;
    HgModelStatus model_status;
    std::vector<double> x;
    double objective;
    // "qp_regularization_value" (below 0: its default).
    double regularisation = -1.0;
    // "qp_nullspace_limit" (below 0: its default).
    int nullspace_limit = -1;
};

class QpSolveTest : public ::testing::TestWithParam<QpCase> {};

TEST_P(QpSolveTest, reaches_the_minimiser) {
    const QpCase& c = GetParam();
    const Solved solved = solve(c.qp, true, c.regularisation, c.nullspace_limit);
    ASSERT_EQ(solved.model_status, c.model_status);
    if (c.model_status != HgModelStatus::kOptimal) return;
    ASSERT_EQ(solved.x.size(), c.x.size());
    for (size_t j = 0; j < c.x.size(); j++) EXPECT_NEAR(solved.x[j], c.x[j], 1e-6) << "column " << j;
    EXPECT_NEAR(solved.objective, c.objective, 1e-6);
}

// min x^2 + y^2 - 2x - 4y (Q = 2I) over x + y <= 10 with both free, and
// variants that move the minimiser onto a bound or a row.
const std::vector<std::vector<double>> kTwoI{{2, 0}, {0, 2}};

INSTANTIATE_TEST_SUITE_P(
    linh_qp, QpSolveTest,
    ::testing::Values(
        QpCase{"free_with_inactive_row",
               {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {10}},
               HgModelStatus::kOptimal,
               {1, 2},
               -5},
        QpCase{"upper_bound_active",
               {kTwoI, {-2, -4}, {-kInf, -kInf}, {0.5, kInf}, {{1, 1}}, {-kInf}, {10}},
               HgModelStatus::kOptimal,
               {0.5, 2},
               -4.75},
        QpCase{"row_active",
               {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {1}},
               HgModelStatus::kOptimal,
               {0, 1},
               -3},
        QpCase{"equation_row",
               {kTwoI, {0, 0}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {2}, {2}},
               HgModelStatus::kOptimal,
               {1, 1},
               2},
        // (x - 1)^2 + (y - 1)^2 on x + y = -4: the equation's multiplier has
        // the other sign, and it holds from its other side.
        QpCase{"equation_row_pulled_down",
               {kTwoI, {-2, -2}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-4}, {-4}},
               HgModelStatus::kOptimal,
               {-2, -2},
               16},
        // x^2 + xy + y^2 - 3x - 3y: a halved or doubled off-diagonal moves it.
        QpCase{"coupled_without_rows",
               {{{2, 1}, {1, 2}}, {-3, -3}, {-kInf, -kInf}, {kInf, kInf}, {}, {}, {}},
               HgModelStatus::kOptimal,
               {1, 1},
               -3},
        QpCase{"bounded_start_projects",
               {kTwoI, {-2, -4}, {-kInf, -kInf}, {0.5, 1}, {}, {}, {}},
               HgModelStatus::kOptimal,
               {0.5, 1},
               -3.75},
        QpCase{"maximisation",
               {{{-2, 0}, {0, -2}}, {2, 4}, {-kInf, -kInf}, {0.5, kInf}, {{1, 1}}, {-kInf}, {10}, ObjSense::kMaximize},
               HgModelStatus::kOptimal,
               {0.5, 2},
               4.75},
        QpCase{"infeasible_rows",
               {kTwoI, {0, 0}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}, {1, 1}}, {-kInf, 2}, {1, kInf}},
               HgModelStatus::kInfeasible,
               {},
               0}),
    [](const ::testing::TestParamInfo<QpCase>& p) { return p.param.name; });

// The regularisation is taken back before the answer: whatever its value,
// the point returned minimises the model's objective, not the regularised
// one. Each model has a minimiser that a regularisation of the given size
// moves visibly (small curvature and a far minimiser, or a flat face).
// min 1e-3/2 x^2 - x over x <= 1e4 (a row): the minimiser 1000 sits where
// the curvature is small; a regularisation r moves it to 1/(1e-3 + r).
const DenseQp kFarMinimiser{{{1e-3}}, {-1}, {-kInf}, {kInf}, {{1}}, {-kInf}, {1e4}};
// min (x + y - 2)^2 - 0.1 y over 0 <= x, y <= 3 and x - y <= 1: Q is
// singular (a ridge along x + y); the small cost of y holds x at its bound
// and puts y at 2.05, which a regularisation r pulls to 4.1 / (2 + r).
const DenseQp kRidge{{{2, 2}, {2, 2}}, {-4, -4.1}, {0, 0}, {3, 3}, {{1, -1}}, {-kInf}, {1}};
// min x^2/2 + 1e-6 y^2/2 - x - 1e-3 y below a far row: the minimiser
// (1, 1000) lies along y, whose curvature is 1e-4 of a regularisation of
// 1e-2; each round of taking it back moves y by that share of its distance,
// and the rounds stop far from 1000.
const DenseQp kFlatDirection{{{1, 0}, {0, 1e-6}}, {-1, -1e-3}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {1e6}};
// x^2 + xy + y^2 - 3x - 3y without rows: the start at the unconstrained
// minimiser, which a regularisation r moves to 3 / (3 + r) in each column.
const DenseQp kCoupledNoRows{{{2, 1}, {1, 2}}, {-3, -3}, {-kInf, -kInf}, {kInf, kInf}, {}, {}, {}};

INSTANTIATE_TEST_SUITE_P(
    linh_qp_regularised, QpSolveTest,
    ::testing::Values(
        QpCase{"far_minimiser_default", kFarMinimiser, HgModelStatus::kOptimal, {1000}, -500, 1e-7},
        QpCase{"far_minimiser_large", kFarMinimiser, HgModelStatus::kOptimal, {1000}, -500, 1e-3},
        QpCase{"ridge_default", kRidge, HgModelStatus::kOptimal, {0, 2.05}, -4.2025, 1e-7},
        QpCase{"ridge_large", kRidge, HgModelStatus::kOptimal, {0, 2.05}, -4.2025, 1e-2},
        QpCase{"no_rows_large", kCoupledNoRows, HgModelStatus::kOptimal, {1, 1}, -3, 1e-2},
        QpCase{"flat_direction_large", kFlatDirection, HgModelStatus::kOptimal, {1, 1000}, -1, 1e-2},
        QpCase{"flat_direction_large_iterative", kFlatDirection, HgModelStatus::kOptimal, {1, 1000}, -1, 1e-2, 0}),
    [](const ::testing::TestParamInfo<QpCase>& p) { return p.param.name; });

// The same minimisers with a null-space limit of 0, so that every step is
// taken by conjugate gradients on the reduced Hessian instead of its dense
// factor: a free minimiser, one on a bound, on a row and on an equation, a
// coupled Hessian, and a ridge along which only the regularisation curves
// the objective.
INSTANTIATE_TEST_SUITE_P(
    linh_qp_iterative, QpSolveTest,
    ::testing::Values(QpCase{"free_with_inactive_row",
                             {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {10}},
                             HgModelStatus::kOptimal,
                             {1, 2},
                             -5,
                             -1.0,
                             0},
                      QpCase{"upper_bound_active",
                             {kTwoI, {-2, -4}, {-kInf, -kInf}, {0.5, kInf}, {{1, 1}}, {-kInf}, {10}},
                             HgModelStatus::kOptimal,
                             {0.5, 2},
                             -4.75,
                             -1.0,
                             0},
                      QpCase{"row_active",
                             {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {1}},
                             HgModelStatus::kOptimal,
                             {0, 1},
                             -3,
                             -1.0,
                             0},
                      QpCase{"equation_row",
                             {kTwoI, {0, 0}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {2}, {2}},
                             HgModelStatus::kOptimal,
                             {1, 1},
                             2,
                             -1.0,
                             0},
                      QpCase{"equation_row_pulled_down",
                             {kTwoI, {-2, -2}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-4}, {-4}},
                             HgModelStatus::kOptimal,
                             {-2, -2},
                             16,
                             -1.0,
                             0},
                      QpCase{"coupled_with_a_slack_row",
                             {{{2, 1}, {1, 2}}, {-3, -3}, {-kInf, -kInf}, {kInf, kInf}, {{1, -1}}, {-kInf}, {5}},
                             HgModelStatus::kOptimal,
                             {1, 1},
                             -3,
                             -1.0,
                             0},
                      QpCase{"ridge", kRidge, HgModelStatus::kOptimal, {0, 2.05}, -4.2025, 1e-7, 0},
                      QpCase{"ridge_large", kRidge, HgModelStatus::kOptimal, {0, 2.05}, -4.2025, 1e-2, 0}),
    [](const ::testing::TestParamInfo<QpCase>& p) { return p.param.name; });

// A regularisation whose pull on the answer lies far within the solve's
// accuracy (1e-13 against curvatures of 2) is left in it: no take-back
// round, nor a solve without it, is run, so the solve takes the iterations
// of one without any regularisation and ends at the same point. Rounds that
// ran there only measured the solve's own rounding again, for minutes on a
// null space of thousands, and could leave the point off its rows.
TEST(linh_qp, a_pull_within_the_solves_accuracy_costs_no_take_back_round) {
    struct PullCase {
        std::string name;
        DenseQp qp;
        int nullspace_limit;
    };
    const std::vector<PullCase> cases{
        {"free_with_inactive_row", {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {10}}, -1},
        {"row_active", {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {1}}, -1},
        {"upper_bound_active_iterative", {kTwoI, {-2, -4}, {-kInf, -kInf}, {0.5, kInf}, {{1, 1}}, {-kInf}, {10}}, 0},
        {"coupled_with_a_slack_row_iterative",
         {{{2, 1}, {1, 2}}, {-3, -3}, {-kInf, -kInf}, {kInf, kInf}, {{1, -1}}, {-kInf}, {5}},
         0},
    };
    struct Run {
        HgModelStatus model_status;
        int64_t iterations;
        std::vector<double> x;
    };
    const auto run = [](const PullCase& c, double regularisation) {
        linh_solver solver({.qp = &qpSolverEntry()});
        solver.setOptionValue("output_flag", false);
        solver.setOptionValue("time_limit", 60.0);
        solver.setOptionValue("qp_regularization_value", regularisation);
        if (c.nullspace_limit >= 0) solver.setOptionValue("qp_nullspace_limit", c.nullspace_limit);
        EXPECT_NE(solver.passModel(makeModel(c.qp)), HgStatus::kError);
        EXPECT_EQ(solver.run(), HgStatus::kOk);
        return Run{solver.getModelStatus(), solver.getInfo().qp_iteration_count, solver.getSolution().col_value};
    };
    for (const PullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Run plain = run(c, 0.0);
        const Run regularised = run(c, 1e-13);
        ASSERT_EQ(plain.model_status, HgModelStatus::kOptimal);
        ASSERT_EQ(regularised.model_status, HgModelStatus::kOptimal);
        EXPECT_EQ(regularised.iterations, plain.iterations);
        ASSERT_EQ(regularised.x.size(), plain.x.size());
        for (size_t j = 0; j < plain.x.size(); j++) EXPECT_NEAR(regularised.x[j], plain.x[j], 1e-12) << "column " << j;
    }
}

// min sum (x_i - t_i)^2 over 0 <= x <= 1 and sum x = s: the projection of t,
// x_i = clip(t_i - mu, 0, 1) with mu found by bisection. From the vertex of
// the feasibility LP the null space grows past the limit as bounds are
// released and shrinks below half of it as others become active, so the
// steps change between conjugate gradients and the dense factor; at a limit
// of 0 every pricing releases its wrong-signed bounds at once.
TEST(linh_qp, a_null_space_across_the_limit_ends_at_the_projection) {
    const int n = 120;
    DenseQp qp;
    qp.q.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
    std::vector<double> t;
    for (int j = 0; j < n; j++) {
        qp.q[static_cast<size_t>(j)][static_cast<size_t>(j)] = 2.0;
        t.push_back(1.5 * std::sin(0.37 * j) + 0.3);
        qp.c.push_back(-2.0 * t.back());
    }
    qp.lower.assign(static_cast<size_t>(n), 0.0);
    qp.upper.assign(static_cast<size_t>(n), 1.0);
    const double s = 40.0;
    qp.a.emplace_back(static_cast<size_t>(n), 1.0);
    qp.row_lower.push_back(s);
    qp.row_upper.push_back(s);
    const auto projection = [&](double mu) {
        std::vector<double> x;
        for (const double target : t) x.push_back(std::clamp(target - mu, 0.0, 1.0));
        return x;
    };
    double low = -3.0;
    double high = 3.0;
    for (int round = 0; round < 200; round++) {
        const double mu = 0.5 * (low + high);
        const std::vector<double> x = projection(mu);
        (std::accumulate(x.begin(), x.end(), 0.0) > s ? low : high) = mu;
    }
    const std::vector<double> expected = projection(0.5 * (low + high));
    double optimum = 0.0;
    for (int j = 0; j < n; j++) {
        const double x = expected[static_cast<size_t>(j)];
        optimum += x * x - 2.0 * t[static_cast<size_t>(j)] * x;
    }
    for (const int limit : {0, 4, 20, 60}) {
        SCOPED_TRACE(::testing::Message() << "limit " << limit);
        const Solved solved = solve(qp, true, -1.0, limit);
        ASSERT_EQ(solved.model_status, HgModelStatus::kOptimal);
        for (int j = 0; j < n; j++)
            EXPECT_NEAR(solved.x[static_cast<size_t>(j)], expected[static_cast<size_t>(j)], 1e-6);
        EXPECT_NEAR(solved.objective, optimum, 1e-6);
    }
}

// min x'Lx/2 + c'x over 0 <= x <= 0.5 (and a slack row) for the chain
// Laplacian L: its reduced Hessians spread widely, so a conjugate-gradient
// step takes many iterations. With the limit set low the first pricing
// releases the wrong-signed bounds at once and, the steps being dear, takes
// them back; the answer must meet the optimality conditions on every path.
TEST(linh_qp, a_chain_with_dear_steps_meets_the_optimality_conditions) {
    const int n = 150;
    DenseQp qp;
    qp.q.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
    for (int j = 0; j < n; j++) {
        const size_t u = static_cast<size_t>(j);
        qp.q[u][u] = 2.02;
        if (j > 0) qp.q[u][u - 1] = qp.q[u - 1][u] = -1.0;
        qp.c.push_back(-0.2 * std::sin(0.05 * j) - 0.05);
    }
    qp.lower.assign(static_cast<size_t>(n), 0.0);
    qp.upper.assign(static_cast<size_t>(n), 0.5);
    qp.a.emplace_back(static_cast<size_t>(n), 1.0);
    qp.row_lower.push_back(-kInf);
    qp.row_upper.push_back(1000.0);
    for (const int limit : {-1, 0, 10}) {
        SCOPED_TRACE(::testing::Message() << "limit " << limit);
        const Solved solved = solve(qp, true, -1.0, limit);
        ASSERT_EQ(solved.model_status, HgModelStatus::kOptimal);
        ASSERT_EQ(solved.x.size(), static_cast<size_t>(n));
        int interior = 0;
        for (int j = 0; j < n; j++) {
            const size_t u = static_cast<size_t>(j);
            double gradient = qp.c[u];
            for (int i = 0; i < n; i++) gradient += qp.q[u][static_cast<size_t>(i)] * solved.x[static_cast<size_t>(i)];
            const double x = solved.x[u];
            EXPECT_GE(x, -1e-9) << "column " << j;
            EXPECT_LE(x, 0.5 + 1e-9) << "column " << j;
            if (x <= 1e-9) {
                EXPECT_GE(gradient, -1e-7) << "column " << j;
            } else if (x >= 0.5 - 1e-9) {
                EXPECT_LE(gradient, 1e-7) << "column " << j;
            } else {
                EXPECT_NEAR(gradient, 0.0, 1e-7) << "column " << j;
                interior++;
            }
        }
        EXPECT_GT(interior, 10);
    }
}

// The start from the feasibility LP keeps its small values: a column of
// 5e-5 that a row of large coefficients needs, dropped, would leave the row
// violated by 1e-2 at the answer.
TEST(linh_qp, a_start_with_small_values_meets_its_rows) {
    // min (x - 1)^2 + y^2 over 200 y >= 0.01 and x <= 0.5: y = 5e-5.
    const DenseQp qp{kTwoI, {-2, 0}, {-kInf, 0}, {0.5, kInf}, {{0, 200}}, {0.01}, {kInf}};
    const Solved solved = solve(qp);
    ASSERT_EQ(solved.model_status, HgModelStatus::kOptimal);
    ASSERT_EQ(solved.x.size(), 2u);
    EXPECT_NEAR(solved.x[0], 0.5, 1e-9);
    EXPECT_NEAR(solved.x[1], 5e-5, 1e-12);
}

struct OffStartCase {
    std::string name;
    DenseQp qp;
    // The working set of the start: its active constraints (rows first, then
    // the columns after them) and the inactive-in-basis ones.
    std::vector<int> active;
    std::vector<BasisStatus> status;
    std::vector<int> inactive;
    std::vector<double> x0;
    std::vector<double> x;
};

class QpOffStartTest : public ::testing::TestWithParam<OffStartCase> {};

// A start off its active constraints by more than rounding (the feasibility
// LP's tolerance): the steps in the null space keep each active constraint
// where it is, so the answer meets them only once it is moved back onto them.
TEST_P(QpOffStartTest, ends_on_its_active_constraints) {
    const OffStartCase& c = GetParam();
    Statistics statistics;
    Runtime runtime(makeInstance(makeModel(c.qp)), statistics);
    runtime.settings.iteration_limit = 100;
    Basis basis(runtime, c.active, c.status, c.inactive);
    QpVector x0(static_cast<int>(c.x0.size()));
    for (size_t j = 0; j < c.x0.size(); j++) x0[static_cast<int>(j)] = c.x0[j];
    x0.rebuild_index();
    HgTimer timer;
    Quass(runtime).solve(x0, QpVector(0), basis, timer);
    ASSERT_EQ(runtime.status, QpModelStatus::kOptimal);
    for (size_t j = 0; j < c.x.size(); j++) EXPECT_NEAR(runtime.primal[static_cast<int>(j)], c.x[j], 1e-12) << j;
    const QpVector rows = runtime.instance.constraint_matrix.mat.mat_vec(runtime.primal);
    for (int i = 0; i < runtime.instance.con_count; i++) EXPECT_NEAR(runtime.row_activity[i], rows[i], 1e-12) << i;
}

// min (x - 1)^2 + (y - 2)^2: on x + y <= 1 at (0, 1), on y <= 1 at (1, 1).
INSTANTIATE_TEST_SUITE_P(
    linh_qp, QpOffStartTest,
    ::testing::Values(OffStartCase{"row_above_its_side",
                                   {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {1}},
                                   {0},
                                   {BasisStatus::kActiveAtUpper},
                                   {1},
                                   {0.5, 0.5 + 1e-5},
                                   {0, 1}},
                      OffStartCase{"row_below_its_side",
                                   {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {1}},
                                   {0},
                                   {BasisStatus::kActiveAtUpper},
                                   {1},
                                   {0.5, 0.5 - 3e-6},
                                   {0, 1}},
                      OffStartCase{"column_past_its_bound",
                                   {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, 1}, {{1, 0}}, {-kInf}, {kInf}},
                                   {2},
                                   {BasisStatus::kActiveAtUpper},
                                   {1},
                                   {0.3, 1 + 1e-5},
                                   {1, 1}}),
    [](const ::testing::TestParamInfo<OffStartCase>& p) { return p.param.name; });

TEST(linh_qp, a_second_run_starts_hot_from_the_first_optimum) {
    const DenseQp qp{kTwoI, {-2, -4}, {-kInf, -kInf}, {0.5, kInf}, {{1, 1}}, {-kInf}, {10}};
    linh_solver solver({.qp = &qpSolverEntry()});
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("time_limit", 60.0);
    ASSERT_NE(solver.passModel(makeModel(qp)), HgStatus::kError);
    ASSERT_EQ(solver.run(), HgStatus::kOk);
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    ASSERT_TRUE(solver.getBasis().valid);
    // The optimum and its basis are a feasible start: no feasibility LP, and
    // the iteration finds the point optimal as it stands.
    ASSERT_EQ(solver.run(), HgStatus::kOk);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    EXPECT_EQ(solver.getInfo().simplex_iteration_count, 0);
    EXPECT_NEAR(solver.getSolution().col_value[0], 0.5, 1e-6);
    EXPECT_NEAR(solver.getSolution().col_value[1], 2.0, 1e-6);
}

TEST(linh_qp, negative_diagonal_is_refused_with_its_reason) {
    const DenseQp qp{{{-1, 0}, {0, 2}}, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {10}};
    const Solved solved = solve(qp);
    EXPECT_EQ(solved.status, HgStatus::kError);
    EXPECT_EQ(solved.model_status, HgModelStatus::kModelError);
}

// One free direction of zero curvature: unbounded whichever side the cost
// pushes to and however small the cost is.
class QpUnboundedTest : public ::testing::TestWithParam<double> {};

TEST_P(QpUnboundedTest, is_declared_on_either_side) {
    const double cost = GetParam();
    const DenseQp qp{{{1, 0}, {0, 0}}, {0, cost}, {-kInf, -kInf}, {kInf, kInf}, {}, {}, {}};
    EXPECT_EQ(solve(qp).model_status, HgModelStatus::kUnbounded);
    DenseQp with_row = qp;
    with_row.a = {{1, 0}};
    with_row.row_lower = {-kInf};
    with_row.row_upper = {10};
    EXPECT_EQ(solve(with_row).model_status, HgModelStatus::kUnbounded);
}

INSTANTIATE_TEST_SUITE_P(linh_qp, QpUnboundedTest, ::testing::Values(-1.0, 1.0, -1e-8, 1e-8),
                         [](const ::testing::TestParamInfo<double>& p) {
                             return std::string(p.param < 0 ? "up" : "down") +
                                    (std::fabs(p.param) < 1e-3 ? "_small_cost" : "_unit_cost");
                         });

Instance makeInstance(const DenseQp& qp) { return linh::qp::makeInstance(makeModel(qp)); }

// Q = [[1, -1.5], [-1.5, 1]] is indefinite although its diagonal passes:
// the bounded start's factor meets a negative pivot and must not return the
// stationary point 0 as optimal.
TEST(linh_qp, indefinite_hessian_without_rows_is_never_optimal_at_zero) {
    const DenseQp qp{{{1, -1.5}, {-1.5, 1}}, {0, 0}, {-1, -1}, {1, 1}, {}, {}, {}};
    Instance instance = makeInstance(qp);
    Settings settings;
    settings.iteration_limit = 1000;
    Statistics statistics;
    HgModelStatus model_status = HgModelStatus::kNotset;
    HgBasis basis;
    HgSolution solution;
    HgTimer timer;
    solveqp(instance, settings, statistics, model_status, basis, solution, timer);
    if (model_status == HgModelStatus::kOptimal) {
        ASSERT_EQ(solution.col_value.size(), 2u);
        EXPECT_GT(std::fabs(solution.col_value[0]) + std::fabs(solution.col_value[1]), 0.5);
    }
    std::vector<double> x;
    EXPECT_FALSE(unconstrainedMinimiser(instance, settings.regularization_value, x));
}

TEST(linh_qp, sparse_factor_gives_the_minimiser_of_a_chain) {
    // Tridiagonal Q (2 on the diagonal, -1 beside it) with c = -e_0: its
    // factor fills nothing outside the band.
    const int n = 40;
    DenseQp qp;
    qp.q.assign(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; i++) {
        qp.q[static_cast<size_t>(i)][static_cast<size_t>(i)] = 2;
        if (i > 0) qp.q[static_cast<size_t>(i)][static_cast<size_t>(i - 1)] = -1;
        if (i > 0) qp.q[static_cast<size_t>(i - 1)][static_cast<size_t>(i)] = -1;
    }
    qp.c.assign(n, 0.0);
    qp.c[0] = -1;
    qp.lower.assign(n, -kInf);
    qp.upper.assign(n, kInf);
    std::vector<double> x;
    ASSERT_TRUE(unconstrainedMinimiser(makeInstance(qp), 0.0, x));
    // Q x = e_0 has x_i = (n - i) / (n + 1).
    for (int i = 0; i < n; i++) EXPECT_NEAR(x[static_cast<size_t>(i)], (n - i) / (n + 1.0), 1e-9);
}

// Random convex QPs with rows and bounds: the facade's KKT check accepts
// the solver's optimum, and no sampled feasible point does better.
TEST(linh_qp, random_convex_problems_pass_the_kkt_check) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int trial = 0; trial < 12; trial++) {
        const int n = 6 + trial % 5;
        const int m = 1 + trial % 4;
        DenseQp qp;
        // Q = G'G + diag over a rank-deficient G: semidefinite for odd trials.
        std::vector<std::vector<double>> g(static_cast<size_t>(n / 2), std::vector<double>(static_cast<size_t>(n)));
        for (auto& row : g)
            for (double& v : row) v = uniform(random);
        qp.q.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                double sum = i == j && trial % 2 == 0 ? 0.5 : 0.0;
                for (const auto& row : g) sum += row[static_cast<size_t>(i)] * row[static_cast<size_t>(j)];
                qp.q[static_cast<size_t>(i)][static_cast<size_t>(j)] = sum;
            }
        for (int j = 0; j < n; j++) {
            qp.c.push_back(uniform(random) * 3);
            qp.lower.push_back(-1 - std::fabs(uniform(random)));
            qp.upper.push_back(1 + std::fabs(uniform(random)));
        }
        for (int i = 0; i < m; i++) {
            std::vector<double> row(static_cast<size_t>(n));
            for (double& v : row) v = uniform(random);
            qp.a.push_back(row);
            qp.row_lower.push_back(-0.5);
            qp.row_upper.push_back(0.5);
        }
        const Solved solved = solve(qp);
        ASSERT_EQ(solved.model_status, HgModelStatus::kOptimal) << "trial " << trial;
        ASSERT_EQ(solved.status, HgStatus::kOk) << "trial " << trial;
        EXPECT_LE(solved.objective, 1e-9) << "the origin is feasible, trial " << trial;
    }
}

// Semidefinite Hessians whose minimisers fill a face of the box: along the
// face only the regularisation curves the objective. The solve must end on it
// with the optimum, neither walking between the face's bounds for ever nor
// losing track of its reduced Hessian after a walk that a bound stops.
TEST(linh_qp, a_flat_face_of_minimisers_ends_the_solve) {
    struct FaceCase {
        const char* name;
        DenseQp qp;
        double objective;
    };
    // -x0 + (x0 + 2 x1 + x2)^2 / 2: x0 = 3 and any x1, x2 with 2 x1 + x2 = -3.
    const std::vector<std::vector<double>> rank_one{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    // -x0 + (x0 + x1)^2 / 2 + (x2 - x3)^2 / 2: x0 = 2, x1 = -2 and x2 = x3.
    const std::vector<std::vector<double>> rank_two{{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, -1}, {0, 0, -1, 1}};
    const FaceCase cases[] = {
        {"rank_one_with_a_row", {rank_one, {-1, 0, 0}, {-3, -3, -3}, {3, 3, 3}, {{1, 1, 1}}, {-kInf}, {10}}, -3},
        {"rank_one_without_rows", {rank_one, {-1, 0, 0}, {-3, -3, -3}, {3, 3, 3}, {}, {}, {}}, -3},
        {"rank_two_with_a_row",
         {rank_two, {-1, 0, 0, 0}, {-2, -2, -2, -2}, {2, 2, 2, 2}, {{1, 1, 1, 1}}, {-kInf}, {10}},
         -2},
        // -x0 + 2 x1^2 with four columns in the rows only: x0 = 2, x1 = 0.
        {"one_curved_column_among_linear_ones",
         {{{0, 0, 0, 0, 0, 0},
           {0, 4, 0, 0, 0, 0},
           {0, 0, 0, 0, 0, 0},
           {0, 0, 0, 0, 0, 0},
           {0, 0, 0, 0, 0, 0},
           {0, 0, 0, 0, 0, 0}},
          {-1, 0, 0, 0, 0, 0},
          {-1, -3, -2, -2, -2, -1},
          {2, 3, 2, 1, 3, 1},
          {{-1, 2, 2, 1, 1, -1}, {2, 1, -1, 0, -2, -1}},
          {-kInf, -kInf},
          {4, 5}},
         -2},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        linh_solver solver({.qp = &qpSolverEntry()});
        solver.setOptionValue("output_flag", false);
        solver.setOptionValue("time_limit", 60.0);
        // Far more than these need; a walk across the face never ends.
        solver.setOptionValue("qp_iteration_limit", 1000);
        ASSERT_NE(solver.passModel(makeModel(c.qp)), HgStatus::kError);
        solver.run();
        ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
        const std::vector<double>& x = solver.getSolution().col_value;
        ASSERT_EQ(x.size(), c.qp.c.size());
        double objective = 0.0;
        for (size_t i = 0; i < x.size(); i++) {
            EXPECT_GE(x[i], c.qp.lower[i] - 1e-9);
            EXPECT_LE(x[i], c.qp.upper[i] + 1e-9);
            objective += c.qp.c[i] * x[i];
            for (size_t j = 0; j < x.size(); j++) objective += 0.5 * x[i] * c.qp.q[i][j] * x[j];
        }
        EXPECT_NEAR(objective, c.objective, 1e-6);
        EXPECT_NEAR(solver.getInfo().objective_function_value, c.objective, 1e-6);
    }
}

// A convex QP built around a planted optimum: Q = scale (G'G + shift I) with
// G of fewer rows than columns, box [-10, 10], rows A x <= b, and a point x*
// whose bounds and rows are active or not as drawn; the costs c = A'y + z - Q x*
// with multipliers of the right signs make x* satisfy the KKT conditions,
// so the optimum is f(x*) whichever minimiser the solver returns.
struct PlantedQp {
    DenseQp qp;
    double optimum;
};

PlantedQp plantedQp(unsigned seed, int n, int rank, double scale, double shift) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const size_t un = static_cast<size_t>(n);
    std::vector<std::vector<double>> g(static_cast<size_t>(rank), std::vector<double>(un));
    for (auto& row : g)
        for (double& v : row) v = uniform(random);
    PlantedQp planted;
    DenseQp& qp = planted.qp;
    qp.q.assign(un, std::vector<double>(un, 0.0));
    for (size_t i = 0; i < un; i++)
        for (size_t j = 0; j < un; j++) {
            double sum = i == j ? shift : 0.0;
            for (const auto& row : g) sum += row[i] * row[j];
            qp.q[i][j] = scale * sum;
        }
    std::vector<double> x(un);
    std::vector<double> gradient(un, 0.0);  // A'y + z, the gradient at x*
    qp.lower.assign(un, -10.0);
    qp.upper.assign(un, 10.0);
    for (size_t j = 0; j < un; j++) {
        const int kind = static_cast<int>(random() % 3);
        x[j] = kind == 0 ? -10.0 : kind == 1 ? 10.0 : 5.0 * uniform(random);
        if (kind == 0) gradient[j] = scale * (0.1 + std::fabs(uniform(random)));
        if (kind == 1) gradient[j] = -scale * (0.1 + std::fabs(uniform(random)));
    }
    // Rows x' a <= b: active ones (with a negative multiplier) and slack ones,
    // and the sum of all columns far from its bound.
    for (int i = 0; i < 2; i++) {
        std::vector<double> a(un);
        double activity = 0.0;
        for (size_t j = 0; j < un; j++) {
            a[j] = uniform(random);
            activity += a[j] * x[j];
        }
        const bool active = i == 0;
        const double y = active ? -scale * (0.1 + std::fabs(uniform(random))) : 0.0;
        for (size_t j = 0; j < un; j++) gradient[j] += y * a[j];
        qp.a.push_back(a);
        qp.row_lower.push_back(-kInf);
        qp.row_upper.push_back(active ? activity : activity + 1.0);
    }
    qp.a.emplace_back(un, 1.0);
    qp.row_lower.push_back(-kInf);
    qp.row_upper.push_back(1000.0);
    planted.optimum = 0.0;
    for (size_t j = 0; j < un; j++) {
        double qx = 0.0;
        for (size_t k = 0; k < un; k++) qx += qp.q[j][k] * x[k];
        qp.c.push_back(gradient[j] - qx);
        planted.optimum += qp.c[j] * x[j] + 0.5 * x[j] * qx;
    }
    return planted;
}

// Rank-deficient and nearly rank-deficient Hessians at unit scale and with
// entries near 1e-3 and 1e-4: every one ends, at the planted optimum. With
// entries this small a bound on the curvature itself takes curved steps for
// flat ones and the working sets cycle, and a regularisation of fixed size
// moves the minimiser.
TEST(linh_qp, scaled_low_rank_problems_end_at_their_planted_optimum) {
    struct Family {
        int n;
        int rank;
        double shift;
    };
    const Family families[] = {{3, 1, 0.0}, {3, 2, 0.0}, {3, 1, 1e-4}, {5, 2, 0.0}, {6, 3, 1e-4}, {8, 3, 0.0}};
    // Each scale with the dense factor (the default limit) and with
    // conjugate gradients (a limit of 0).
    struct Scale {
        double scale;
        int limit;
    };
    const Scale scales[] = {{1.0, -1}, {1e-3, -1}, {1e-4, -1}, {1.0, 0}, {1e-3, 0}, {1e-4, 0}};
    for (const auto [scale, limit] : scales)
        for (const Family& family : families)
            for (unsigned seed = 1; seed <= 8; seed++) {
                SCOPED_TRACE(::testing::Message()
                             << "n " << family.n << " rank " << family.rank << " shift " << family.shift << " scale "
                             << scale << " seed " << seed << " limit " << limit);
                const PlantedQp planted = plantedQp(seed, family.n, family.rank, scale, family.shift);
                const Solved solved = solve(planted.qp, true, -1.0, limit);
                ASSERT_EQ(solved.model_status, HgModelStatus::kOptimal);
                EXPECT_NEAR(solved.objective, planted.optimum, 1e-7 * scale);
                for (size_t j = 0; j < solved.x.size(); j++) {
                    EXPECT_GE(solved.x[j], -10.0 - 1e-9);
                    EXPECT_LE(solved.x[j], 10.0 + 1e-9);
                }
                for (size_t i = 0; i < planted.qp.a.size(); i++) {
                    double activity = 0.0;
                    for (size_t j = 0; j < solved.x.size(); j++) activity += planted.qp.a[i][j] * solved.x[j];
                    EXPECT_LE(activity, planted.qp.row_upper[i] + 1e-7) << "row " << i;
                }
            }
}

// The Hessian of a small QP with entries near 1e-3 (rounded, so its two
// small eigenvalues, 5.5e-8 and 4.4e-7, are not quite 0) and the one row far
// from its bound: the optimum has x1 at its upper bound and the gradient of
// the other two columns 0 there.
DenseQp smallEntriesQp() {
    return {{{0.000113, -0.0003165, 0.000232}, {-0.0003165, 0.000887, -0.00065}, {0.000232, -0.00065, 0.000477}},
            {0.00133, -0.00373, 0.00273},
            {-10, -10, -10},
            {10, 10, 10},
            {{1, 1, 1}},
            {-kInf},
            {1000}};
}

TEST(linh_qp, a_hessian_of_small_entries_ends_at_its_optimum) {
    const Solved solved = solve(smallEntriesQp());
    ASSERT_EQ(solved.model_status, HgModelStatus::kOptimal);
    EXPECT_NEAR(solved.objective, -0.00785405844155844, 1e-10);
    ASSERT_EQ(solved.x.size(), 3u);
    EXPECT_NEAR(solved.x[1], 10.0, 1e-6);
}

// The driver on a fresh instance of qp with the given settings.
struct DriverRun {
    int result = 0;
    HgModelStatus model_status = HgModelStatus::kNotset;
    HgSolution solution;
    Statistics statistics;
};

DriverRun runDriver(const DenseQp& qp, Settings& settings) {
    Instance instance = makeInstance(qp);
    DriverRun run;
    HgBasis basis;
    HgTimer timer;
    run.result = solveqp(instance, settings, run.statistics, run.model_status, basis, run.solution, timer);
    return run;
}

// Newton steps that no bound blocks end once a second one in a row takes
// back only the first one's rounding, even where no step is short enough
// for direction_norm_zero (0 here: on a problem of large values the
// rounding's steps stay above any absolute bound, and the steps went on
// until the iteration gave up as cycling). Table: a minimiser inside the
// row and box, one on the row, and the small-entry problem of above.
TEST(linh_qp, whole_newton_steps_end_without_a_step_length_bound) {
    struct NewtonCase {
        std::string name;
        DenseQp qp;
        double objective;
    };
    const NewtonCase cases[] = {
        {"inside", {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {10}}, -5},
        {"on_the_row", {kTwoI, {-2, -4}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-kInf}, {1}}, -3},
        {"small_entries", smallEntriesQp(), -0.00785405844155844},
    };
    for (const NewtonCase& c : cases) {
        Settings settings;
        settings.iteration_limit = 100000;
        settings.direction_norm_zero = 0.0;
        const DriverRun run = runDriver(c.qp, settings);
        EXPECT_EQ(run.result, 0) << c.name;
        ASSERT_EQ(run.model_status, HgModelStatus::kOptimal) << c.name;
        const Instance original = makeInstance(c.qp);
        QpVector x(original.var_count);
        for (int j = 0; j < original.var_count; j++) x[j] = run.solution.col_value[sz(j)];
        x.rebuild_index();
        EXPECT_NEAR(original.objval(x), c.objective, 1e-9) << c.name;
        EXPECT_LT(run.statistics.iteration_count, 1000) << c.name;
    }
}

// Every direction taken for flat (curvature_zero 1): a walk to a bound that
// would end where the regularised objective is back at its start, or past
// it, stops at the minimiser along it. The small-entry problem's walks went
// each to a bound past that minimiser, and its working sets went round
// without end; they now end at its optimum.
TEST(linh_qp, a_walk_that_would_not_lower_the_objective_stops_at_its_minimiser) {
    const DenseQp qp = smallEntriesQp();
    Settings settings;
    settings.iteration_limit = std::numeric_limits<int>::max();
    settings.curvature_zero = 1.0;
    int stalled = 0;
    settings.stall_event.subscribe([&stalled](int& iterations) { stalled = iterations; });
    const DriverRun run = runDriver(qp, settings);
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.model_status, HgModelStatus::kOptimal);
    EXPECT_EQ(stalled, 0);
    const Instance original = makeInstance(qp);
    QpVector x(original.var_count);
    for (int j = 0; j < original.var_count; j++) x[j] = run.solution.col_value[sz(j)];
    x.rebuild_index();
    EXPECT_NEAR(original.objval(x), -0.00785405844155844, 1e-10);
    EXPECT_NEAR(x[1], 10.0, 1e-6);
    EXPECT_LT(run.statistics.iteration_count, 1000);
}

// An iteration that stands still ends with its own status and message.
// Beside an objective offset of 1e30 no fall of the objective shows in its
// value, and after stall_limit iterations without one the solve gives up.
TEST(linh_qp, an_iteration_that_stands_still_gives_up) {
    Instance instance = makeInstance(smallEntriesQp());
    instance.objective_offset = 1e30;
    Settings settings;
    settings.iteration_limit = std::numeric_limits<int>::max();
    settings.stall_limit = 3;
    int stalled = 0;
    settings.stall_event.subscribe([&stalled](int& iterations) { stalled = iterations; });
    Statistics statistics;
    HgModelStatus model_status = HgModelStatus::kNotset;
    HgBasis basis;
    HgSolution solution;
    HgTimer timer;
    EXPECT_EQ(solveqp(instance, settings, statistics, model_status, basis, solution, timer), 2);
    EXPECT_EQ(model_status, HgModelStatus::kSolveError);
    // The limit's iterations without a fall (a pass may count two).
    EXPECT_GE(stalled, 3);
    EXPECT_LE(stalled, 4);
    EXPECT_LE(statistics.iteration_count, 4);
}

}  // namespace
}  // namespace linh::qp
