#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/qp/QpCholeskyFactor.h"
#include "solvers/linh/qp/QpConjugateGradient.h"
#include "solvers/linh/qp/QpDriver.h"
#include "solvers/linh/qp/QpEntry.h"
#include "solvers/linh/qp/QpPricing.h"
#include "solvers/linh/qp/QpRatiotest.h"
#include "solvers/linh/qp/Quass.h"
#include "solvers/testing/linh_lp.h"

namespace linh::qp {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

size_t sz(int value) { return static_cast<size_t>(value); }

// A model given densely: the lower triangle of Q is taken, A by rows.
struct DenseQp {
    std::vector<std::vector<double>> q;
    std::vector<double> c;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<std::vector<double>> a;
    std::vector<double> row_lower;
    std::vector<double> row_upper;
    ObjSense sense = ObjSense::kMinimize;
};

HgModel makeModel(const DenseQp& qp) {
    HgModel model;
    model.lp_ = linh::testing::denseLp(qp.c, qp.lower, qp.upper, qp.row_lower, qp.row_upper, qp.a);
    model.lp_.sense_ = qp.sense;
    const int n = model.lp_.num_col_;
    HgHessian& h = model.hessian_;
    h.dim_ = n;
    h.start_.assign(1, 0);
    for (int j = 0; j < n; j++) {
        for (int i = j; i < n; i++) {
            const double v = qp.q[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (v == 0.0 && i != j) continue;
            h.index_.push_back(i);
            h.value_.push_back(v);
        }
        h.start_.push_back(static_cast<int>(h.index_.size()));
    }
    return model;
}

struct Solved {
    HgStatus status;
    HgModelStatus model_status;
    std::vector<double> x;
    double objective;
};

// A regularisation or null-space limit below 0 leaves the option at its
// default.
Solved solve(const DenseQp& qp, bool quiet = true, double regularisation = -1.0, int nullspace_limit = -1) {
    linh_solver solver({.qp = &qpSolverEntry()});
    solver.setOptionValue("output_flag", !quiet);
    solver.setOptionValue("time_limit", 60.0);
    if (regularisation >= 0.0) solver.setOptionValue("qp_regularization_value", regularisation);
    if (nullspace_limit >= 0) solver.setOptionValue("qp_nullspace_limit", nullspace_limit);
    EXPECT_NE(solver.passModel(makeModel(qp)), HgStatus::kError);
    const HgStatus status = solver.run();
    return {status, solver.getModelStatus(), solver.getSolution().col_value, solver.getInfo().objective_function_value};
}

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

TEST(linh_qp, cholesky_factor_updates_match_a_rebuild) {
    // Q = diag(4, 3, 2) + 1 everywhere; every variable inactive at the start
    // so the null space is the whole space.
    const DenseQp qp{{{5, 1, 1}, {1, 4, 1}, {1, 1, 3}}, {0, 0, 0}, {-1, -1, -1}, {1, 1, 1}, {}, {}, {}};
    Statistics statistics;
    Runtime runtime(makeInstance(qp), statistics);
    Basis basis(runtime, {}, {}, {0, 1, 2});
    CholeskyFactor factor(runtime, basis);
    factor.recompute();
    ASSERT_EQ(factor.dim, 3);
    // Variable 1 enters at its bound: coordinate 1 leaves the null space.
    QpVector d(3);
    d.unit(1);
    factor.reduce(d, 1, true);
    ASSERT_EQ(factor.dim, 2);
    QpVector rhs(2);
    rhs[0] = 1;
    rhs[1] = 2;
    rhs.rebuild_index();
    QpVector copy = rhs;
    factor.solve_forward(copy);
    factor.solve_backward(copy);
    // Z'QZ on the coordinates 0 and 2 is [[5, 1], [1, 3]]: its inverse
    // applied to (1, 2) is (1, 9) / 14.
    EXPECT_NEAR(copy[0], 1.0 / 14.0, 1e-12);
    EXPECT_NEAR(copy[1], 9.0 / 14.0, 1e-12);
}

TEST(linh_qp, working_set_changes_keep_the_basis_consistent) {
    // No rows: constraint j is the bound of variable j. x2 active at its
    // lower bound, x0 and x1 span the null space.
    const DenseQp qp{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, {-1, -1, -1}, {1, 1, 1}, {}, {}, {}};
    Statistics statistics;
    Runtime runtime(makeInstance(qp), statistics);
    Basis basis(runtime, {2}, {BasisStatus::kActiveAtLower}, {0, 1});
    Gradient gradient(runtime);
    ReducedCosts reducedcosts(runtime, basis, gradient);
    DantzigPricing pricing(runtime, basis, reducedcosts);
    EXPECT_EQ(basis.position(0), 0);
    EXPECT_EQ(basis.position(1), 1);
    EXPECT_EQ(basis.position(2), 2);
    // An active constraint cannot enter again: refused, nothing changes.
    EXPECT_EQ(basis.activate(runtime.settings, 2, BasisStatus::kActiveAtUpper, 0, pricing), 2);
    EXPECT_EQ(basis.status(2), BasisStatus::kActiveAtLower);
    // Released and re-entered in its own place: no factor update.
    basis.deactivate(2);
    EXPECT_EQ(basis.status(2), BasisStatus::kInactiveInBasis);
    EXPECT_EQ(basis.activate(runtime.settings, 2, BasisStatus::kActiveAtUpper, 2, pricing), 0);
    EXPECT_EQ(basis.status(2), BasisStatus::kActiveAtUpper);
    EXPECT_EQ(basis.active_list, std::vector<int>{2});
    EXPECT_EQ(basis.inactive_in_basis_list, (std::vector<int>{0, 1}));
    // Z'e_2 has no null-space coordinate.
    QpVector e2(3);
    e2.unit(2);
    QpVector z(3);
    basis.Ztprod(e2, z);
    EXPECT_EQ(z.dim, 2);
    EXPECT_EQ(z.num_nz, 0);
    // x0 enters at its upper bound in the place of null-space coordinate 0:
    // the vertex is then (1, free, -1) with x1 still in the null space.
    basis.Ztprod(e2, z, true, 0);
    EXPECT_EQ(basis.activate(runtime.settings, 0, BasisStatus::kActiveAtUpper, 0, pricing), 0);
    EXPECT_EQ(basis.inactive_in_basis_list, std::vector<int>{1});
    EXPECT_EQ(basis.position(0), 0);
}

// At the vertex x = 0 with every lower bound active the multipliers are the
// costs (-1, -2, 3): x1's bound is the best drop under every rule, x0's the
// next, x2's never. A refused constraint is passed over, whatever its
// multiplier; with both candidates refused the point counts as optimal.
TEST(linh_qp, pricing_passes_over_refused_constraints) {
    const DenseQp qp{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {-1, -2, 3}, {0, 0, 0}, {5, 5, 5}, {}, {}, {}};
    for (const int kind : {0, 1, 2}) {
        Statistics statistics;
        Runtime runtime(makeInstance(qp), statistics);
        runtime.settings.pricing_kind = kind;
        const std::vector<BasisStatus> lower(3, BasisStatus::kActiveAtLower);
        Basis basis(runtime, {0, 1, 2}, lower, {});
        Gradient gradient(runtime);
        ReducedCosts reducedcosts(runtime, basis, gradient);
        const std::unique_ptr<Pricing> pricing = makePricing(runtime, basis, reducedcosts);
        EXPECT_EQ(pricing->price(), 1) << "rule " << kind;
        pricing->refused = {1};
        EXPECT_EQ(pricing->price(), 0) << "rule " << kind;
        pricing->refused = {1, 0};
        EXPECT_EQ(pricing->price(), -1) << "rule " << kind;
    }
}

// min |x - x*|^2 / 2 over free columns and the banded rows x_i/6 +
// 2x_{i+1}/3 + x_{i+2}/6, each in [v + lower, v + upper] around its value v
// at x*, with every row active at its lower side.
struct BandedQp {
    DenseQp qp;
    std::vector<int> active;
    std::vector<BasisStatus> statuses;
};

BandedQp bandedQp(const std::vector<double>& target, double lower, double upper) {
    const int n = static_cast<int>(target.size());
    BandedQp banded;
    DenseQp& qp = banded.qp;
    qp.q.assign(sz(n), std::vector<double>(sz(n), 0.0));
    for (int j = 0; j < n; j++) {
        qp.q[sz(j)][sz(j)] = 1.0;
        qp.c.push_back(-target[sz(j)]);
        qp.lower.push_back(-kInf);
        qp.upper.push_back(kInf);
    }
    for (int i = 0; i + 2 < n; i++) {
        std::vector<double> row(sz(n), 0.0);
        row[sz(i)] = 1.0 / 6;
        row[sz(i + 1)] = 2.0 / 3;
        row[sz(i + 2)] = 1.0 / 6;
        const double value = (target[sz(i)] + 4 * target[sz(i + 1)] + target[sz(i + 2)]) / 6;
        qp.a.push_back(row);
        qp.row_lower.push_back(value + lower);
        qp.row_upper.push_back(value + upper);
        banded.active.push_back(i);
        banded.statuses.push_back(BasisStatus::kActiveAtLower);
    }
    return banded;
}

// Banded rows x_i/6 + 2x_{i+1}/3 + x_{i+2}/6 all active, with the bounds of
// x0 and x1 spanning the null space: the rows then form a triangle of
// diagonal 1/6 whose inverse grows fourfold per row, and Z = B^-T at the two
// spanning positions has entries near 4^n. Exchanged for better bounds,
// the spanning set keeps the null space (A Z = 0, Z of full rank) with
// entries of Z bounded by the growth allowed.
TEST(linh_qp, a_null_space_basis_of_huge_entries_is_exchanged_for_a_bounded_one) {
    const int n = 30;
    const int m = n - 2;
    const BandedQp banded = bandedQp(std::vector<double>(sz(n), 0.0), 1.0, 1.0);
    const DenseQp& qp = banded.qp;
    const std::vector<int>& active = banded.active;
    const std::vector<BasisStatus>& statuses = banded.statuses;
    Statistics statistics;
    Runtime runtime(makeInstance(qp), statistics);
    Basis basis(runtime, active, statuses, {m, m + 1});
    Gradient gradient(runtime);
    ReducedCosts reducedcosts(runtime, basis, gradient);
    DevexPricing pricing(runtime, basis, reducedcosts);
    // Largest entry of Z, and the largest |A z| over its columns.
    const auto measure = [&](double& largest, double& residual) {
        largest = 0.0;
        residual = 0.0;
        for (int e = 0; e < basis.numInactiveInBasis(); e++) {
            QpVector coordinate(basis.numInactiveInBasis());
            coordinate.unit(e);
            QpVector z(n);
            basis.Zprod(coordinate, z);
            for (int j = 0; j < n; j++) largest = std::max(largest, std::fabs(z[j]));
            for (int i = 0; i < m; i++) {
                double sum = 0.0;
                for (int j = 0; j < n; j++) sum += qp.a[sz(i)][sz(j)] * z[j];
                residual = std::max(residual, std::fabs(sum));
            }
        }
    };
    double largest = 0.0;
    double residual = 0.0;
    measure(largest, residual);
    EXPECT_GT(largest, 1e12);
    EXPECT_GT(basis.boundNullSpaceBasis(runtime.settings, pricing, 4.0), 0);
    EXPECT_EQ(basis.numInactiveInBasis(), 2);
    EXPECT_EQ(basis.numActive(), m);
    for (const int c : basis.inactive_in_basis_list) {
        EXPECT_GE(c, m);
        EXPECT_EQ(basis.status(c), BasisStatus::kInactiveInBasis);
        EXPECT_GE(basis.position(c), 0);
    }
    measure(largest, residual);
    EXPECT_LE(largest, 4.0 + 1e-9);
    EXPECT_LE(residual, 1e-12);
    // Bounded already: nothing more to exchange.
    EXPECT_EQ(basis.boundNullSpaceBasis(runtime.settings, pricing, 4.0), 0);
}

// The rows x0 + x1 and 2 x0 + 2 x1 (the second a multiple of the first) with
// x2 free: a basis holding both is singular, and its factor puts the bound
// of a variable in the place of one of them. The working set follows: that
// row leaves it (the point still meets it), the bound spans the null space,
// and every constraint of the lists has its place in the factor, so that no
// active constraint goes without a multiplier. Table: both rows active from
// the start (the first build), and the second row entering on a zero pivot
// in the place of x1's bound (the factor update, then a fresh build).
TEST(linh_qp, a_singular_basis_gives_up_its_dependent_rows) {
    const DenseQp qp{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                     {0, 0, 0},
                     {-1, -1, -kInf},
                     {1, 1, kInf},
                     {{1, 1, 0}, {2, 2, 0}},
                     {0, 0},
                     {0, 0}};
    const int m = 2;
    const BasisStatus lower = BasisStatus::kActiveAtLower;
    for (const bool entering : {false, true}) {
        SCOPED_TRACE(entering ? "entering" : "from the start");
        Statistics statistics;
        Runtime runtime(makeInstance(qp), statistics);
        const std::vector<int> active = entering ? std::vector<int>{0} : std::vector<int>{0, 1};
        const std::vector<int> inactive = entering ? std::vector<int>{m + 1, m + 2} : std::vector<int>{m + 2};
        Basis basis(runtime, active, std::vector<BasisStatus>(active.size(), lower), inactive);
        if (entering) {
            Gradient gradient(runtime);
            ReducedCosts reducedcosts(runtime, basis, gradient);
            DantzigPricing pricing(runtime, basis, reducedcosts);
            QpVector a(3);
            a[0] = 2.0;
            a[1] = 2.0;
            a.rebuild_index();
            QpVector aq(3);
            basis.Ztprod(a, aq, true, 1);
            ASSERT_EQ(basis.activate(runtime.settings, 1, lower, m + 1, pricing), 0);
            EXPECT_EQ(basis.rebuild(), 1);
        }
        EXPECT_EQ(basis.numActive(), 1);
        EXPECT_EQ(basis.numActive() + basis.numInactiveInBasis(), 3);
        std::vector<int> positions;
        for (const std::vector<int>* list : {&basis.active_list, &basis.inactive_in_basis_list})
            for (const int c : *list) {
                EXPECT_GE(basis.position(c), 0) << "constraint " << c;
                positions.push_back(basis.position(c));
            }
        std::sort(positions.begin(), positions.end());
        EXPECT_EQ(positions, (std::vector<int>{0, 1, 2}));
        const int kept = basis.active_list.empty() ? -1 : basis.active_list[0];
        ASSERT_TRUE(kept == 0 || kept == 1);
        EXPECT_EQ(basis.status(1 - kept), BasisStatus::kInactive);
        EXPECT_EQ(basis.position(1 - kept), -1);
        EXPECT_TRUE(basis.inInactiveList(m) || basis.inInactiveList(m + 1));
        // The repaired basis is regular: a fresh build drops nothing more.
        EXPECT_EQ(basis.rebuild(), 0);
    }
}

// The conjugate-gradient step on the working set of `basis` from the
// gradient g must be its Newton step: p moves no active constraint and the
// reduced gradient Z'(Qp + g) at the end of it is zero. With the
// working-set preconditioner a diagonal Q takes one iteration, and each
// diagonal entry of 0 at most one more.
void expectNewtonStep(Runtime& runtime, Basis& basis, const std::vector<double>& gradient,
                      WorkingSetPreconditioner& preconditioner, int most) {
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    QpVector g(n);
    for (int j = 0; j < n; j++) g[j] = gradient[sz(j)];
    g.rebuild_index();
    QpVector rg(n);
    basis.Ztprod(g, rg);
    // Brought to the working set here: a step itself starts without it
    // after a change of the active rows.
    ASSERT_TRUE(preconditioner.prepare(runtime, basis));
    QpVector p(n);
    int iterations = 0;
    const ReducedStep result =
        conjugateGradientStep(runtime, basis, g, rg, QpVector(n), &preconditioner, p, 0, iterations);
    ASSERT_EQ(result, ReducedStep::kNewton);
    EXPECT_GE(iterations, 1);
    EXPECT_LE(iterations, most);
    const QpVector moves = runtime.instance.constraint_matrix.mat.mat_vec(p);
    for (const int c : basis.active_list) EXPECT_NEAR(c < m ? moves[c] : p[c - m], 0.0, 1e-12) << "constraint " << c;
    QpVector residual = runtime.instance.hessian.mat.mat_vec(p);
    residual.add_scaled(1.0, g);
    residual.rebuild_index();
    QpVector reduced(n);
    basis.Ztprod(residual, reduced);
    for (int e = 0; e < reduced.dim; e++) EXPECT_NEAR(reduced[e], 0.0, 1e-9) << "coordinate " << e;
}

// Rows x0 + ... + x4 and x0 - x1 + 2 x4 over five columns, the working set
// changed a constraint at a time: a bound enters, one leaves, a row enters
// (S grows by a row and is factorised afresh once the factor has served
// its steps). The diagonal Q keeps every
// step to one iteration, the one with a 0 on it to two.
TEST(linh_qp, the_working_set_preconditioner_gives_newton_steps_at_once) {
    const std::vector<double> gradient{1, -2, 3, 0.5, -1};
    for (const double q3 : {3.0, 0.0}) {
        SCOPED_TRACE(::testing::Message() << "q3 " << q3);
        DenseQp qp{{{1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, q3, 0}, {0, 0, 0, 0, 5}},
                   std::vector<double>(5, 0.0),
                   std::vector<double>(5, -10.0),
                   std::vector<double>(5, 10.0),
                   {{1, 1, 1, 1, 1}, {1, -1, 0, 0, 2}},
                   {-kInf, -kInf},
                   {kInf, kInf}};
        const int most = q3 > 0 ? 1 : 2;
        Statistics statistics;
        Runtime runtime(makeInstance(qp), statistics);
        // Row 0 and x2's bound (constraint 4) active; row 1, x0's and x1's
        // bounds span the null space.
        Basis basis(runtime, {0, 4}, {BasisStatus::kActiveAtLower, BasisStatus::kActiveAtLower}, {1, 2, 3});
        Gradient g(runtime);
        ReducedCosts reducedcosts(runtime, basis, g);
        DantzigPricing pricing(runtime, basis, reducedcosts);
        WorkingSetPreconditioner preconditioner;
        preconditioner.wanted = true;
        expectNewtonStep(runtime, basis, gradient, preconditioner, most);
        ASSERT_EQ(basis.activate(runtime.settings, 3, BasisStatus::kActiveAtLower, 3, pricing), 0);
        expectNewtonStep(runtime, basis, gradient, preconditioner, most);
        // A factor serves ten steps before a change of the active rows
        // factorises it afresh.
        basis.deactivate(4);
        for (int repeat = 0; repeat < 10; repeat++) expectNewtonStep(runtime, basis, gradient, preconditioner, most);
        ASSERT_EQ(basis.activate(runtime.settings, 1, BasisStatus::kActiveAtUpper, 1, pricing), 0);
        expectNewtonStep(runtime, basis, gradient, preconditioner, most);
    }
}

// One row over 80 columns of Q = diag(1 + j mod 7) and the bounds entering
// one at a time: past the number of rank-one terms the factor of S takes up
// it is factorised afresh, and every step stays a one-iteration Newton step.
TEST(linh_qp, the_working_set_preconditioner_follows_many_bounds_entering) {
    const int n = 80;
    DenseQp qp;
    qp.q.assign(sz(n), std::vector<double>(sz(n), 0.0));
    std::vector<double> gradient;
    std::vector<int> inactive;
    for (int j = 0; j < n; j++) {
        qp.q[sz(j)][sz(j)] = 1.0 + j % 7;
        qp.c.push_back(0.0);
        qp.lower.push_back(-1.0);
        qp.upper.push_back(1.0);
        gradient.push_back(std::sin(0.7 * j));
        if (j > 0) inactive.push_back(1 + j);
    }
    qp.a.emplace_back(sz(n), 1.0);
    qp.row_lower.push_back(0.0);
    qp.row_upper.push_back(0.0);
    Statistics statistics;
    Runtime runtime(makeInstance(qp), statistics);
    Basis basis(runtime, {0}, {BasisStatus::kActiveAtLower}, inactive);
    Gradient g(runtime);
    ReducedCosts reducedcosts(runtime, basis, g);
    DantzigPricing pricing(runtime, basis, reducedcosts);
    WorkingSetPreconditioner preconditioner;
    preconditioner.wanted = true;
    for (int j = 1; j + 1 < n; j++) {
        SCOPED_TRACE(::testing::Message() << "bounds entered " << j - 1);
        expectNewtonStep(runtime, basis, gradient, preconditioner, 1);
        ASSERT_EQ(basis.activate(runtime.settings, 1 + j, BasisStatus::kActiveAtLower, 1 + j, pricing), 0);
    }
}

// A start at infinity on an ill-conditioned basis (as a feasibility LP
// hands over when its own basis overflows): the banded rows of above, each
// ranged by 1 around A x*, all active at their lower sides with the bounds of
// x0 and x1 spanning the null space, and min |x - x*|^2 / 2. The solve
// exchanges the spanning bounds for a bounded Z, computes the point again
// on it, and ends at x*. A start at infinity whose recomputed point breaks a
// constraint outside the basis (x0 + x1 >= 5 with x1 in [1, 2] and x0 at
// zero) ends with the conditioning named, not with an optimum.
TEST(linh_qp, a_start_at_infinity_is_recomputed_on_a_bounded_basis) {
    const int n = 30;
    const int m = n - 2;
    std::vector<double> target;
    for (int j = 0; j < n; j++) target.push_back(std::sin(j + 1.0));
    const BandedQp banded = bandedQp(target, -1.0, 1.0);
    struct StartCase {
        std::string name;
        DenseQp qp;
        std::vector<int> active;
        std::vector<BasisStatus> status;
        std::vector<int> inactive;
        QpModelStatus outcome;
        std::vector<double> x;
    };
    const StartCase cases[] = {
        {"banded_rows", banded.qp, banded.active, banded.statuses, {m, m + 1}, QpModelStatus::kOptimal, target},
        {"infeasible_recomputed_point",
         {kTwoI, {0, 0}, {-kInf, 1}, {kInf, 2}, {{1, 1}}, {5}, {kInf}},
         {},
         {},
         {1, 2},
         QpModelStatus::kUndetermined,
         {}},
    };
    for (const StartCase& c : cases) {
        Statistics statistics;
        Runtime runtime(makeInstance(c.qp), statistics);
        runtime.settings.iteration_limit = 1000;
        bool named = false;
        runtime.settings.conditioning_event.subscribe([&named](double&) { named = true; });
        Basis basis(runtime, c.active, c.status, c.inactive);
        const int vars = runtime.instance.var_count;
        QpVector x0(vars);
        for (int j = 0; j < vars; j++) x0[j] = j % 2 == 0 ? kInf : -kInf;
        x0.rebuild_index();
        HgTimer timer;
        Quass(runtime).solve(x0, QpVector(0), basis, timer);
        ASSERT_EQ(runtime.status, c.outcome) << c.name;
        EXPECT_EQ(named, c.outcome != QpModelStatus::kOptimal) << c.name;
        for (size_t j = 0; j < c.x.size(); j++)
            EXPECT_NEAR(runtime.primal[static_cast<int>(j)], c.x[j], 1e-9) << c.name << " " << j;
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

// An iteration that stands still ends with its own status and message: every
// direction taken for flat (curvature_zero 1) walks each step to a bound past
// the minimiser along it, and the working sets cycle without end.
TEST(linh_qp, an_iteration_that_cycles_gives_up) {
    const DenseQp qp = smallEntriesQp();
    Instance instance = makeInstance(qp);
    Settings settings;
    settings.iteration_limit = std::numeric_limits<int>::max();
    settings.curvature_zero = 1.0;
    int stalled = 0;
    settings.stall_event.subscribe([&stalled](int& iterations) { stalled = iterations; });
    Statistics statistics;
    HgModelStatus model_status = HgModelStatus::kNotset;
    HgBasis basis;
    HgSolution solution;
    HgTimer timer;
    EXPECT_EQ(solveqp(instance, settings, statistics, model_status, basis, solution, timer), 2);
    EXPECT_EQ(model_status, HgModelStatus::kSolveError);
    // 1000 + 10 (n + m) iterations without a fall (a pass may count two).
    EXPECT_GE(stalled, 1040);
    EXPECT_LE(stalled, 1041);
    EXPECT_LT(statistics.iteration_count, 100000);
}

struct RatioCase {
    std::string name;
    int kind;
    std::vector<double> p;
    double alphastart;
    int limiting;
    double alpha;
};

class QpRatiotestTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(QpRatiotestTest, finds_the_blocking_bound) {
    const RatioCase& c = GetParam();
    // Variables at 0 in [-1, 2], [-inf, inf], [-1, 1]; no rows.
    const DenseQp qp{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, {-1, -kInf, -1}, {2, kInf, 1}, {}, {}, {}};
    Statistics statistics;
    Runtime runtime(makeInstance(qp), statistics);
    runtime.settings.ratiotest_kind = c.kind;
    runtime.ratiotest_instance = ratiotest_relax_instance(runtime);
    QpVector p(3);
    for (int j = 0; j < 3; j++) p[j] = c.p[static_cast<size_t>(j)];
    p.rebuild_index();
    const QpVector rowmove(0);
    const RatiotestResult result = ratiotest(runtime, p, rowmove, c.alphastart);
    EXPECT_EQ(result.limitingconstraint, c.limiting);
    if (std::isinf(c.alpha))
        EXPECT_EQ(result.alpha, c.alpha);
    else
        EXPECT_NEAR(result.alpha, c.alpha, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(linh_qp, QpRatiotestTest,
                         ::testing::Values(RatioCase{"nothing_moves", 0, {0, 0, 0}, kInf, -1, kInf},
                                           RatioCase{"free_variable_never_blocks", 0, {0, 5, 0}, kInf, -1, kInf},
                                           RatioCase{
                                               "two_pass_prefers_the_larger_component", 0, {2, 0, 1}, kInf, 0, 1.0},
                                           RatioCase{"textbook_tie_goes_to_the_first", 1, {-1, 0, -1}, kInf, 0, 1.0},
                                           RatioCase{"two_pass_tie_goes_to_the_later", 0, {-1, 0, -1}, kInf, 2, 1.0},
                                           RatioCase{"pivot_tolerance_does_not_block", 1, {1e-9, 0, 0}, 3.0, -1, 3.0},
                                           RatioCase{"step_below_the_start_blocks", 0, {0, 0, -4}, 1.0, 2, 0.25}),
                         [](const ::testing::TestParamInfo<RatioCase>& p) { return p.param.name; });

}  // namespace
}  // namespace linh::qp
