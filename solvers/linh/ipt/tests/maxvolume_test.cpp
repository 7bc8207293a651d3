// Maxvolume's basis exchanges and the basis-preconditioned KKT solver, on
// small random models whose basis matrices are checked densely.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/kkt_solver_basis.h"
#include "solvers/linh/ipt/maxvolume.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::kInf;
using testing::Program;
using testing::U;

Control ControlWithMaxvol(int heuristic) {
    Control control = testing::ControlWith(0, 0);
    Parameters p = control.parameters();
    p.maxvol_heuristic = heuristic;
    control.parameters(p);
    return control;
}

// m equality rows over n columns in [0, inf), each column with `per_col`
// entries of magnitude 0.5 to 2 at random rows.
Program RandomProgram(int m, int n, int per_col, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> row(0, m - 1);
    std::uniform_real_distribution<double> val(0.5, 2.0);
    std::vector<std::vector<double>> rows(U(m), std::vector<double>(U(n), 0.0));
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < per_col; ++k) rows[U(row(gen))][U(j)] = val(gen) * (k % 2 ? -1 : 1);
    return Program::FromRows(rows, std::vector<double>(U(m), 1.0), std::vector<char>(U(m), '='),
                             std::vector<double>(U(n), 1.0), std::vector<double>(U(n), 0.0),
                             std::vector<double>(U(n), kInf));
}

// log2 |det(B W)|, B the basis matrix and W the weights of its columns, by
// dense elimination with partial pivoting.
double Log2ScaledVolume(const Basis& basis, const Vector& weights) {
    const Model& model = basis.model();
    const int m = model.rows();
    const SparseMatrix& AI = model.AI();
    std::vector<std::vector<double>> B(U(m), std::vector<double>(U(m), 0.0));
    double logdet = 0.0;
    for (int p = 0; p < m; ++p) {
        const int j = basis.BasicVariable(p);
        for (int q = AI.begin(j); q < AI.end(j); ++q) B[U(AI.index(q))][U(p)] = AI.value(q);
        logdet += std::log2(weights[j]);
    }
    for (int k = 0; k < m; ++k) {
        int piv = k;
        for (int i = k + 1; i < m; ++i)
            if (std::abs(B[U(i)][U(k)]) > std::abs(B[U(piv)][U(k)])) piv = i;
        std::swap(B[U(k)], B[U(piv)]);
        const double d = B[U(k)][U(k)];
        if (d == 0.0) return -kInf;
        logdet += std::log2(std::abs(d));
        for (int i = k + 1; i < m; ++i) {
            const double f = B[U(i)][U(k)] / d;
            for (int c = k; c < m; ++c) B[U(i)][U(c)] -= f * B[U(k)][U(c)];
        }
    }
    return logdet;
}

// The largest scaled tableau entry |(B^-1 a_j)_p| w_j / w_B(p) over the
// nonbasic columns j.
double LargestScaledTableauEntry(Basis& basis, const Vector& weights) {
    const Model& model = basis.model();
    const int m = model.rows(), n = model.cols();
    IndexedVector ftran(m);
    double largest = 0.0;
    for (int j = 0; j < n + m; ++j) {
        if (basis.StatusOf(j) != Basis::NONBASIC) continue;
        basis.SolveForUpdate(j, ftran);
        ftran.for_each_nonzero([&](int p) {
            largest = std::max(largest, std::abs(ftran[p]) * weights[j] / weights[basis.BasicVariable(p)]);
        });
    }
    return largest;
}

// Weights that make the structural columns far more attractive than the
// slacks of the starting slack basis.
Vector RandomWeights(int m, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> w(0.1, 10.0);
    Vector weights(n + m);
    for (int j = 0; j < n; ++j) weights[j] = w(gen);
    for (int j = n; j < n + m; ++j) weights[j] = 0.01 * w(gen);
    return weights;
}

struct MaxvolCase {
    const char* name;
    int heuristic;
    int m, n, per_col;
    unsigned seed;
};

class MaxvolumeRun : public ::testing::TestWithParam<MaxvolCase> {};

// Every exchange multiplies the scaled volume by the scaled tableau entry it
// pivots on: the volume gained is what the method reports, the basis still
// factorises, and the sequential method ends with no entry above its
// tolerance.
TEST_P(MaxvolumeRun, gains_the_volume_it_reports) {
    const MaxvolCase& c = GetParam();
    const Control control = ControlWithMaxvol(c.heuristic);
    Model model;
    ASSERT_EQ(RandomProgram(c.m, c.n, c.per_col, c.seed).Load(model, control), 0);
    Basis basis(control, model);
    const Vector weights = RandomWeights(c.m, c.n, c.seed + 1);
    const double before = Log2ScaledVolume(basis, weights);
    Maxvolume maxvolume(control);
    const int errflag =
        c.heuristic ? maxvolume.RunHeuristic(weights.data(), basis) : maxvolume.RunSequential(weights.data(), basis);
    ASSERT_EQ(errflag, 0);
    EXPECT_GT(maxvolume.updates(), 0);
    const double after = Log2ScaledVolume(basis, weights);
    EXPECT_NEAR(after - before, maxvolume.volinc(), 1e-8 * std::max(1.0, std::abs(after)));
    EXPECT_GT(after, before);
    ASSERT_EQ(basis.Factorize(), 0);
    if (!c.heuristic) {
        EXPECT_LE(LargestScaledTableauEntry(basis, weights), control.parameters().volume_tolerance + 1e-9);
        EXPECT_GE(maxvolume.passes(), 2);  // the last pass exchanges nothing
    }
}

INSTANTIATE_TEST_SUITE_P(ipt, MaxvolumeRun,
                         ::testing::Values(MaxvolCase{"sequential_small", 0, 6, 12, 2, 3},
                                           MaxvolCase{"sequential_wide", 0, 10, 40, 3, 7},
                                           MaxvolCase{"heuristic_small", 1, 6, 12, 2, 3},
                                           MaxvolCase{"heuristic_wide", 1, 10, 40, 3, 7}),
                         [](const ::testing::TestParamInfo<MaxvolCase>& c) { return c.param.name; });

TEST(ipt_maxvolume, a_basis_already_of_maximal_volume_is_left_alone) {
    const Control control = ControlWithMaxvol(0);
    Model model;
    ASSERT_EQ(RandomProgram(5, 8, 2, 11).Load(model, control), 0);
    Basis basis(control, model);
    // Slacks weigh far more than any structural column: no exchange pays.
    Vector weights(13, 1e-3);
    for (int j = 8; j < 13; ++j) weights[j] = 1e3;
    const std::vector<int> before = basis.basic_vars();
    Maxvolume maxvolume(control);
    ASSERT_EQ(maxvolume.RunSequential(weights.data(), basis), 0);
    EXPECT_EQ(maxvolume.updates(), 0);
    EXPECT_EQ(maxvolume.passes(), 1);
    EXPECT_EQ(maxvolume.volinc(), 0.0);
    EXPECT_EQ(basis.basic_vars(), before);
}

// An interior iterate of the random program: every variable strictly
// inside its bounds with positive duals (slacks of '=' rows are fixed at 0
// in the model and get a box around it).
void InteriorIterate(const Model& model, Iterate& it, unsigned seed, Vector& xl, Vector& xu, Vector& zl, Vector& zu) {
    const int m = model.rows(), nn = model.rows() + model.cols();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.5, 2.0);
    Vector x(nn), y(m);
    xl = Vector(nn);
    xu = Vector(nn, kInf);
    zl = Vector(nn);
    zu = Vector(nn);
    for (int j = 0; j < nn; j++) {
        xl[j] = u(rng);
        zl[j] = u(rng);
        if (model.ub()[j] == 0.0) xu[j] = u(rng), zu[j] = u(rng);
    }
    it.Initialize(x, xl, xu, y, zl, zu);
}

class KktBasisSolve : public ::testing::TestWithParam<int> {};

// The basis-preconditioned solve meets both block rows of the KKT system
//     G x + AI' y = a,   AI x = b,   G = diag(zl/xl + zu/xu),
// whichever maxvolume variant prepared its basis.
TEST_P(KktBasisSolve, satisfies_both_block_rows) {
    const Control control = ControlWithMaxvol(GetParam());
    Model model;
    ASSERT_EQ(RandomProgram(6, 14, 2, 21).Load(model, control), 0);
    const int m = model.rows(), nn = m + model.cols();
    Iterate it(model);
    Vector xl, xu, zl, zu;
    InteriorIterate(model, it, 5, xl, xu, zl, zu);
    Basis basis(control, model);
    KKTSolverBasis kkt(control, basis);
    Info info;
    kkt.Factorize(&it, &info);
    ASSERT_EQ(info.errflag, 0);
    EXPECT_EQ(kkt.basis(), &basis);
    EXPECT_EQ(kkt.basis_changes(), info.updates_ipm);
    Vector a(nn), b(m);
    for (int j = 0; j < nn; j++) a[j] = std::sin(j + 1.0);
    for (int i = 0; i < m; i++) b[i] = std::cos(i + 1.0);
    Vector sx(nn), sy(m);
    kkt.Solve(a, b, 1e-12, sx, sy, &info);
    ASSERT_EQ(info.errflag, 0);
    const SparseMatrix& AI = model.AI();
    Vector ax(m);
    MultiplyAdd(AI, sx, 1.0, ax, 'N');
    for (int i = 0; i < m; i++) EXPECT_NEAR(ax[i], b[i], 1e-9) << i;
    for (int j = 0; j < nn; j++) {
        const double g = zl[j] / xl[j] + zu[j] / xu[j];
        double r = g * sx[j] - a[j];
        for (int p = AI.begin(j); p < AI.end(j); p++) r += AI.value(p) * sy[AI.index(p)];
        EXPECT_NEAR(r, 0.0, 1e-7) << j;
    }
}

INSTANTIATE_TEST_SUITE_P(ipt, KktBasisSolve, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& c) {
    return std::string(c.param ? "heuristic" : "sequential") + "_maxvolume";
});

// A basic variable that has converged to its bound (x tiny, its dual large)
// leaves the basis or is freed; a nonbasic variable whose dual has
// converged to zero enters or is fixed.
TEST(ipt_kkt_basis, converged_variables_are_dropped) {
    const Control control = ControlWithMaxvol(0);
    Model model;
    ASSERT_EQ(RandomProgram(5, 10, 2, 8).Load(model, control), 0);
    const int m = model.rows(), n = model.cols(), nn = m + n;
    Basis basis(control, model);
    KKTSolverBasis kkt(control, basis);
    Iterate it(model);
    Vector xl, xu, zl, zu;
    InteriorIterate(model, it, 6, xl, xu, zl, zu);
    // The slack in position 0 sits on its lower bound; structural column 0
    // (nonbasic) has a vanishing dual.
    const int jb = basis.BasicVariable(0);
    xl[jb] = 1e-12;
    zl[jb] = 10.0;
    xl[0] = 10.0;
    zl[0] = 1e-12;
    Vector x(nn), y(m);
    it.Initialize(x, xl, xu, y, zl, zu);
    Info info;
    kkt.DropPrimal(&it, &info);
    ASSERT_EQ(info.errflag, 0);
    EXPECT_TRUE(basis.StatusOf(jb) != Basis::BASIC || info.primal_dropped == 1);
    EXPECT_EQ(info.updates_ipm + info.primal_dropped, 1);
    const int updates = info.updates_ipm;
    kkt.DropDual(&it, &info);
    ASSERT_EQ(info.errflag, 0);
    EXPECT_TRUE(basis.StatusOf(0) != Basis::NONBASIC || info.dual_dropped == 1);
    EXPECT_EQ(info.updates_ipm - updates + info.dual_dropped, 1);
}

}  // namespace
}  // namespace linh::ipt
