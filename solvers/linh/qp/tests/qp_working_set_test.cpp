// The QP solver's working set: the factor updates of its null-space basis,
// the basis kept consistent and bounded, dependent rows given up, pricing
// over refused constraints, the working-set preconditioner's Newton steps
// (on its sparse factor and on the LU one it falls back to),
// a start at infinity and the ratio test's blocking bound.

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

// S of an arrow: one row over the first column of every pair and one row
// over each pair, so that the first row shares a column with every other
// row and they share none with each other. With that row first, L D L' in
// the rows' own order fills its whole triangle, past the sparse factor's
// limit, and S is factorised by LU; with it last L keeps the arrow's
// pattern. Either way the diagonal Q keeps the step to one iteration.
TEST(linh_qp, the_working_set_preconditioner_falls_back_to_lu_where_the_sparse_factor_fills) {
    const int pairs = 500;
    const int n = 2 * pairs;
    const int m = pairs + 1;
    for (const bool hub_first : {true, false}) {
        SCOPED_TRACE(::testing::Message() << (hub_first ? "hub row first" : "hub row last"));
        DenseQp qp;
        qp.q.assign(sz(n), std::vector<double>(sz(n), 0.0));
        std::vector<double> gradient;
        for (int j = 0; j < n; j++) {
            qp.q[sz(j)][sz(j)] = 1.0 + j % 5;
            qp.c.push_back(0.0);
            qp.lower.push_back(-1.0);
            qp.upper.push_back(1.0);
            gradient.push_back(std::cos(0.3 * j));
        }
        // Column t and column pairs + t make pair t.
        std::vector<double> hub(sz(n), 0.0);
        std::fill(hub.begin(), hub.begin() + pairs, 1.0);
        if (hub_first) qp.a.push_back(hub);
        for (int t = 0; t < pairs; t++) {
            std::vector<double> row(sz(n), 0.0);
            row[sz(t)] = 1.0;
            row[sz(pairs + t)] = -2.0;
            qp.a.push_back(row);
        }
        if (!hub_first) qp.a.push_back(hub);
        qp.row_lower.assign(sz(m), 0.0);
        qp.row_upper.assign(sz(m), 0.0);
        Statistics statistics;
        Runtime runtime(makeInstance(qp), statistics);
        // Every row active; the bounds of the second columns of all pairs
        // but the last span the null space.
        std::vector<int> active(sz(m));
        std::iota(active.begin(), active.end(), 0);
        std::vector<int> inactive;
        for (int t = 0; t + 1 < pairs; t++) inactive.push_back(m + pairs + t);
        Basis basis(runtime, active, std::vector<BasisStatus>(sz(m), BasisStatus::kActiveAtLower), inactive);
        WorkingSetPreconditioner preconditioner;
        preconditioner.wanted = true;
        expectNewtonStep(runtime, basis, gradient, preconditioner, 1);
        EXPECT_EQ(preconditioner.lu_factors, hub_first ? 1 : 0);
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
