// The normal-matrix operator, the diagonal preconditioner, conjugate
// residuals and the diagonal KKT solver.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/ipt/conjugate_residuals.h"
#include "solvers/linh/ipt/kkt_solver_diag.h"
#include "solvers/linh/ipt/normal_matrix.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::ControlWith;
using testing::kInf;
using testing::Program;

// A dense symmetric operator, counting its applications.
class DenseOperator : public LinearOperator {
public:
    // The rows are moved in. _Apply reads entries (i, j) for i and j below rhs.size(), so the
    // matrix must be square and match the vectors it is applied to.
    explicit DenseOperator(std::vector<std::vector<double>> a) : a_(std::move(a)) {}
    // Counts since construction and is not reset here, so a test that reads it uses a fresh
    // operator for one solve.
    int applications = 0;

private:
    // lhs must already have the size of rhs, as its elements are only overwritten. The two must be
    // different vectors: lhs[i] is cleared while rhs is still being read.
    void _Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) override {
        applications++;
        for (int i = 0; i < rhs.size(); i++) {
            lhs[i] = 0.0;
            for (int j = 0; j < rhs.size(); j++)
                lhs[i] += a_[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * rhs[j];
        }
        // The dot product is optional; a null pointer skips it, as the Apply helper below does.
        if (rhs_dot_lhs != nullptr) *rhs_dot_lhs = Dot(rhs, lhs);
    }
    std::vector<std::vector<double>> a_;
};

Vector Apply(LinearOperator& op, const Vector& x) {
    Vector y(x.size());
    op.Apply(x, y, nullptr);
    return y;
}

// A random primal model with m rows and n columns.
Model RandomModel(int m, int n, unsigned seed) {
    // A fixed seed makes the matrix repeatable from run to run with the same standard library.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(m),
                                          std::vector<double>(static_cast<std::size_t>(n)));
    // A first draw above 0.2 out of [-1, 1) keeps an entry, which happens for about 40% of them; a
    // second draw then sets its value. The rest stay zero.
    for (auto& row : rows)
        for (double& v : row)
            if (u(rng) > 0.2) v = u(rng);
    const Program p = Program::FromRows(
        rows, std::vector<double>(static_cast<std::size_t>(m), 1.0),
        std::vector<char>(static_cast<std::size_t>(m), '='), std::vector<double>(static_cast<std::size_t>(n), 1.0),
        std::vector<double>(static_cast<std::size_t>(n), 0.0), std::vector<double>(static_cast<std::size_t>(n), kInf));
    Model model;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void and this one returns the model.
    EXPECT_EQ(p.Load(model, ControlWith(0, 0)), 0);
    return model;
}

TEST(ipt_normal_matrix, structural_product_before_weights) {
    const Program p = Program::FromRows({{1.0, 2.0}}, {1.0}, {'<'}, {1.0, 1.0}, {0.0, 0.0}, {kInf, kInf});
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    NormalMatrix N(model);
    // The 99 must vanish: Apply overwrites lhs and does not add to it.
    Vector lhs(1, 99.0);
    double dot = -1.0;
    N.Apply(Vector{1.0}, lhs, &dot);
    // 1*1 + 2*2 = 5. The slack column would add another 1, so the result shows that without
    // Prepare only the structural columns take part.
    EXPECT_EQ(lhs[0], 5.0);
    EXPECT_EQ(dot, 5.0);
    EXPECT_GE(N.time(), 0.0);
    N.reset_time();
    EXPECT_EQ(N.time(), 0.0);
}

TEST(ipt_normal_matrix, weighted_product_matches_dense) {
    const Model model = RandomModel(5, 7, 3);
    const int m = model.rows(), nn = model.rows() + model.cols();
    Vector W(nn);
    // The weights cover structural and slack columns and are all different, so a weight applied to
    // the wrong column would change the product.
    for (int j = 0; j < nn; j++) W[j] = 0.25 + j;
    NormalMatrix N(model);
    N.Prepare(W.data());
    const Vector rhs = {1.0, -2.0, 0.5, 0.0, 3.0};
    double dot = 0.0;
    Vector lhs(m);
    N.Apply(rhs, lhs, &dot);
    const SparseMatrix& AI = model.AI();
    // Reference for entry i of AI * diag(W) * AI' * rhs, summed over columns: atr is the product
    // of column j with rhs, aij the entry of that column in row i.
    for (int i = 0; i < m; i++) {
        double ref = 0.0;
        for (int j = 0; j < nn; j++) {
            double aij = 0.0, atr = 0.0;
            for (int p = AI.begin(j); p < AI.end(j); p++) {
                if (AI.index(p) == i) aij = AI.value(p);
                atr += AI.value(p) * rhs[AI.index(p)];
            }
            ref += aij * W[j] * atr;
        }
        EXPECT_NEAR(lhs[i], ref, 1e-12);
    }
    EXPECT_NEAR(dot, Dot(rhs, lhs), 1e-12);
    // The weights are read at every application, not copied.
    W = 0.0;
    // The assignment changes the elements of W in place, so the pointer given to Prepare sees
    // zeros without a second call. It also means that W must outlive its use by N.
    N.Apply(rhs, lhs, nullptr);
    EXPECT_EQ(Infnorm(lhs), 0.0);
}

TEST(ipt_normal_matrix, model_without_structural_columns_applies_slack_weights) {
    // A program without rows in the dual form has no structural columns.
    const int Ap[] = {0, 0};
    // The single column is empty, as Ap = {0, 0} says. Ai, Ax, rhs and type hold one placeholder
    // each, since C++ has no arrays of length zero.
    const int Ai[] = {0};
    const double Ax[] = {0.0}, rhs[] = {0.0}, obj[] = {2.0}, lb[] = {0.0}, ub[] = {kInf};
    const char type[] = {'<'};
    Model model;
    ASSERT_EQ(model.Load(ControlWith(1), 0, 1, Ap, Ai, Ax, rhs, type, 0.0, obj, lb, ub), 0);
    ASSERT_EQ(model.cols(), 0);
    const double W[] = {3.0};
    NormalMatrix N(model);
    N.Prepare(W);
    // Only the slack is left, so the operator is its weight: 3 * 2 = 6.
    EXPECT_EQ(Apply(N, Vector{2.0})[0], 6.0);
}

TEST(ipt_conjugate_residuals, spd_system_converges_within_its_size) {
    DenseOperator C({{4, 1, 0, 0}, {1, 3, 1, 0}, {0, 1, 2, 0.5}, {0, 0, 0.5, 1}});
    const Vector rhs = {1.0, 2.0, 3.0, 4.0};
    Vector lhs(4);
    const Control control = ControlWith(-1);
    ConjugateResiduals cr(control);
    cr.Solve(C, rhs, 1e-10, nullptr, -1, lhs);
    EXPECT_EQ(cr.errflag(), 0);
    // A symmetric tridiagonal matrix with nonzero off-diagonals has distinct eigenvalues, here
    // four, which bounds the iterations in exact arithmetic. The fifth is room for rounding.
    EXPECT_LE(cr.iter(), 5);  // four in exact arithmetic
    EXPECT_GE(cr.iter(), 3);
    // The residual is recomputed from the operator, so the check does not rest on the one the
    // solver updates as it goes.
    Vector r = Apply(C, lhs);
    r -= rhs;
    EXPECT_LE(Infnorm(r), 1e-10);
    EXPECT_GE(cr.time(), 0.0);
}

TEST(ipt_conjugate_residuals, consistent_semidefinite_system_converges) {
    // Rank 2: the third row is the sum of the first two; rhs in the range.
    DenseOperator C({{2, -1, 1}, {-1, 2, 1}, {1, 1, 2}});
    // C x = (0, 3, 3). Adding a multiple of (1, 1, -1) to x gives the same product, so the
    // solution is not unique and the test checks the residual instead of comparing lhs with x.
    const Vector x = {1.0, 2.0, 0.0};
    const Vector rhs = Apply(C, x);
    Vector lhs(3);
    const Control control = ControlWith(-1);
    ConjugateResiduals cr(control);
    cr.Solve(C, rhs, 1e-10, nullptr, -1, lhs);
    EXPECT_EQ(cr.errflag(), 0);
    // The nonzero eigenvalues are both 3, so one iteration would do in exact arithmetic; the bound
    // leaves room for rounding.
    EXPECT_LE(cr.iter(), 3);
    Vector r = Apply(C, lhs);
    r -= rhs;
    EXPECT_LE(Infnorm(r), 1e-10);
}

TEST(ipt_conjugate_residuals, starting_guess_is_used) {
    DenseOperator C({{2, 0}, {0, 3}});
    Vector lhs = {0.5, 1.0 / 3.0};  // exact solution of rhs (1, 1)
    const Control control = ControlWith(-1);
    ConjugateResiduals cr(control);
    // 2 * 0.5 and 3 * (1/3) give the right-hand side up to rounding, so the tolerance is met
    // before the first step. From a zero start the residual would be 1 and iterations would be
    // needed.
    cr.Solve(C, Vector{1.0, 1.0}, 1e-12, nullptr, -1, lhs);
    EXPECT_EQ(cr.errflag(), 0);
    EXPECT_EQ(cr.iter(), 0);
}

struct CrStopCase {
    std::string name;
    std::vector<std::vector<double>> a;
    Vector rhs;
    double tol;
    // Empty stands for a null pointer, that is, an unscaled residual.
    std::vector<double> scales;
    int maxiter;
    bool preconditioned;
    // Read only when preconditioned is set; the other cases leave it empty.
    std::vector<std::vector<double>> p;
    int errflag;
    int iter;
};

class ipt_conjugate_residuals_stop : public ::testing::TestWithParam<CrStopCase> {};

TEST_P(ipt_conjugate_residuals_stop, with_its_flag_and_iterations) {
    const CrStopCase& c = GetParam();
    DenseOperator C(c.a);
    Vector lhs(c.rhs.size());
    const Control control = ControlWith(-1);
    ConjugateResiduals cr(control);
    // data() of an empty vector need not be null, so the null pointer is chosen explicitly.
    const double* scales = c.scales.empty() ? nullptr : c.scales.data();
    if (c.preconditioned) {
        DenseOperator P(c.p);
        cr.Solve(C, P, c.rhs, c.tol, scales, c.maxiter, lhs);
    } else {
        cr.Solve(C, c.rhs, c.tol, scales, c.maxiter, lhs);
    }
    EXPECT_EQ(cr.errflag(), c.errflag);
    EXPECT_EQ(cr.iter(), c.iter);
    // lhs starts at zero, so a stop before the first step must leave it at zero, whether the stop
    // is a success or a failure.
    if (c.iter == 0) {
        EXPECT_EQ(Infnorm(lhs), 0.0);  // lhs unchanged
    }
}

// In the scaled cases the starting residual (0.5, 0.01) times the scales (1, 100) is (0.5, 1),
// with largest entry 1. That meets a tolerance of 1.0 at once but not 0.99, where a limit of 0
// then sets the flag. zero_rhs shows that a residual equal to a tolerance of 0 counts as met.
// precond_exact_inverse needs one step because P times C is the identity.
INSTANTIATE_TEST_SUITE_P(
    cases, ipt_conjugate_residuals_stop,
    ::testing::Values(
        CrStopCase{"zero_rhs", {{1, 0}, {0, 1}}, {0.0, 0.0}, 0.0, {}, -1, false, {}, 0, 0},
        CrStopCase{"maxiter_zero", {{1, 0}, {0, 1}}, {1.0, 0.0}, 1e-8, {}, 0, false, {}, kCrIterationLimit, 0},
        CrStopCase{"zero_curvature", {{0, 0}, {0, 0}}, {1.0, 0.0}, 1e-8, {}, -1, false, {}, kCrOperatorIndefinite, 0},
        CrStopCase{
            "negative_curvature", {{-1, 0}, {0, -2}}, {1.0, 1.0}, 1e-8, {}, -1, false, {}, kCrOperatorIndefinite, 0},
        CrStopCase{"scaled_residual_met", {{1, 0}, {0, 1}}, {0.5, 0.01}, 1.0, {1.0, 100.0}, -1, false, {}, 0, 0},
        CrStopCase{"scaled_residual_not_met",
                   {{1, 0}, {0, 1}},
                   {0.5, 0.01},
                   0.99,
                   {1.0, 100.0},
                   0,
                   false,
                   {},
                   kCrIterationLimit,
                   0},
        CrStopCase{"precond_indefinite",
                   {{2, 0}, {0, 1}},
                   {1.0, 1.0},
                   1e-10,
                   {},
                   -1,
                   true,
                   {{-1, 0}, {0, -1}},
                   kCrPreconditionerIndefinite,
                   0},
        CrStopCase{
            "precond_exact_inverse", {{2, 0}, {0, 4}}, {1.0, 1.0}, 1e-12, {}, -1, true, {{0.5, 0}, {0, 0.25}}, 0, 1}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_conjugate_residuals, stall_test_waits_for_the_fifth_iteration) {
    // Four iterations: one preconditioner product to start and one per
    // iteration, none for the stall test.
    DenseOperator C({{4, 1, 0, 0}, {1, 3, 1, 0}, {0, 1, 2, 0.5}, {0, 0, 0.5, 1}});
    // The identity leaves the iterates as they would be without a preconditioner and serves only
    // to count products.
    DenseOperator P({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    Vector lhs(4);
    const Control control = ControlWith(-1);
    ConjugateResiduals cr(control);
    cr.Solve(C, P, Vector{1.0, 2.0, 3.0, 4.0}, 1e-10, nullptr, -1, lhs);
    EXPECT_EQ(cr.errflag(), 0);
    // Fatal, because the counts below hold only while the stall test has not run.
    ASSERT_LT(cr.iter(), 5);
    EXPECT_EQ(P.applications, 1 + cr.iter());
    EXPECT_EQ(C.applications, 1 + cr.iter());
    // With a limit of five the stall test runs once after the fifth.
    DenseOperator C6({{6, 1, 0, 0, 0, 0},
                      {1, 5, 1, 0, 0, 0},
                      {0, 1, 4, 1, 0, 0},
                      {0, 0, 1, 3, 1, 0},
                      {0, 0, 0, 1, 2, 0.5},
                      {0, 0, 0, 0, 0.5, 1}});
    DenseOperator P6({{1, 0, 0, 0, 0, 0},
                      {0, 1, 0, 0, 0, 0},
                      {0, 0, 1, 0, 0, 0},
                      {0, 0, 0, 1, 0, 0},
                      {0, 0, 0, 0, 1, 0},
                      {0, 0, 0, 0, 0, 1}});
    Vector lhs6(6);
    // A tolerance of 0 is out of reach in practice, so the limit of 5 ends the solve.
    cr.Solve(C6, P6, Vector{1.0, -1.0, 2.0, -2.0, 3.0, -3.0}, 0.0, nullptr, 5, lhs6);
    EXPECT_EQ(cr.iter(), 5);
    // One product to start, five for the iterations and one for the stall test: 7.
    EXPECT_EQ(P6.applications, 1 + 5 + 1);
}

TEST(ipt_conjugate_residuals, time_limit_stops_after_an_iteration) {
    Control control = ControlWith(-1);
    Parameters params = control.parameters();
    params.time_limit = 0.0;
    control.parameters(params);
    // The offset puts the elapsed time past the zero limit from the start, so the outcome does not
    // depend on how fast the machine is.
    control.SetTimerOffset(1.0);
    DenseOperator C({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}});
    Vector lhs(3);
    ConjugateResiduals cr(control);
    cr.Solve(C, Vector{1.0, 2.0, 3.0}, 1e-14, nullptr, -1, lhs);
    EXPECT_EQ(cr.errflag(), IPT_ERROR_interrupt_time);
    // The clock is checked after a step, so one iteration is done even when the time is already
    // up.
    EXPECT_EQ(cr.iter(), 1);
}

TEST(ipt_kkt_diag, identity_weights_without_an_iterate) {
    const Model model = RandomModel(4, 6, 9);
    const Control control = ControlWith(0);
    KKTSolverDiag kkt(control, model);
    Info info;
    kkt.Factorize(nullptr, &info);
    EXPECT_EQ(info.errflag, 0);
    for (double w : kkt.weights()) EXPECT_EQ(w, 1.0);
    for (double s : kkt.residual_scales()) EXPECT_EQ(s, 1.0);
    const SparseMatrix& AI = model.AI();
    for (int i = 0; i < 4; i++) {
        // Starts at 1 for the slack column, whose entry and weight are both 1; the loop adds the
        // squares of row i over the six structural columns. This is the diagonal of AI * AI'.
        double ref = 1.0;
        for (int j = 0; j < 6; j++)
            for (int p = AI.begin(j); p < AI.end(j); p++)
                if (AI.index(p) == i) ref += AI.value(p) * AI.value(p);
        EXPECT_DOUBLE_EQ(kkt.precond().diagonal()[i], ref);
    }
    EXPECT_EQ(kkt.iter(), 0);
    EXPECT_EQ(kkt.basis_changes(), 0);
    EXPECT_EQ(kkt.basis(), nullptr);

    // Filled with 7 so that the zeros expected below must have been written by Solve. x has 6
    // structural and 4 slack entries.
    Vector x(10, 7.0), y(4, 7.0);
    kkt.Solve(Vector(10), Vector(4), 1e-10, x, y, &info);
    EXPECT_EQ(Infnorm(x), 0.0);
    EXPECT_EQ(Infnorm(y), 0.0);
    EXPECT_EQ(kkt.iter(), 0);
}

TEST(ipt_kkt_diag, free_variables_take_the_largest_weight) {
    // Column 0 free, column 1 bounded below; slack of a '<' row.
    const Program p = Program::FromRows({{1.0, 1.0}}, {1.0}, {'<'}, {1.0, 1.0}, {-kInf, 0.0}, {kInf, kInf});
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    Iterate it(model);
    const Control control = ControlWith(0);
    KKTSolverDiag kkt(control, model);
    Info info;
    // mu = 0.01 with every nonzero d at least 0.01: the free weight is 100.
    it.Initialize(Vector{0.0, 1.0, 1.0}, Vector{kInf, 1.0, 1.0}, Vector{kInf, kInf, kInf}, Vector{0.0},
                  Vector{0.0, 0.01, 0.01}, Vector{0.0, 0.0, 0.0});
    // d is zl/xl + zu/xu and a weight is 1/d. Column 1 and the slack both have d = 0.01/1, and mu
    // = (0.01 + 0.01)/2 = 0.01.
    kkt.Factorize(&it, &info);
    EXPECT_DOUBLE_EQ(kkt.weights()[0], 100.0);
    EXPECT_DOUBLE_EQ(kkt.weights()[1], 100.0);
    // A smaller d: 1/d is the largest weight and the free one takes it.
    it.Initialize(Vector{0.0, 1.0, 1.0}, Vector{kInf, 1.0, 100.0}, Vector{kInf, kInf, kInf}, Vector{0.0},
                  Vector{0.0, 0.01, 0.1}, Vector{0.0, 0.0, 0.0});
    // The slack now has d = 0.1/100 = 0.001 and weight 1000, while mu rises to (0.01 + 10)/2 =
    // 5.005. Taking 1/mu would give the free column only about 0.2.
    kkt.Factorize(&it, &info);
    EXPECT_DOUBLE_EQ(kkt.weights()[0], 1000.0);
    EXPECT_DOUBLE_EQ(kkt.residual_scales()[0], 1.0 / std::sqrt(1000.0));
}

TEST(ipt_kkt_diag, solution_satisfies_both_block_rows) {
    const Model model = RandomModel(6, 9, 21);
    const int m = 6, nn = 15;
    Iterate it(model);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0.5, 2.0);
    Vector x(nn), xl(nn), xu(nn, kInf), y(m), zl(nn), zu(nn);
    for (int j = 0; j < nn; j++) {
        xl[j] = u(rng);
        zl[j] = u(rng);
        // Structural columns have an infinite upper bound here, so ub = 0 picks out the slacks.
        // Elsewhere xu stays infinite and zu zero, which makes zu/xu vanish in g below.
        if (model.ub()[j] == 0.0) xu[j] = u(rng), zu[j] = u(rng);  // slacks of '=' rows are boxed
    }
    it.Initialize(x, xl, xu, y, zl, zu);
    const Control control = ControlWith(0);
    KKTSolverDiag kkt(control, model);
    Info info;
    kkt.Factorize(&it, &info);
    Vector a(nn), b(m);
    for (int j = 0; j < nn; j++) a[j] = std::sin(j + 1.0);
    for (int i = 0; i < m; i++) b[i] = std::cos(i + 1.0);
    Vector sx(nn), sy(m);
    // Solves G x + AI' y = a together with AI x = b, where G is the diagonal matrix of the g
    // computed below.
    kkt.Solve(a, b, 1e-12, sx, sy, &info);
    ASSERT_EQ(info.errflag, 0);
    EXPECT_GT(kkt.iter(), 0);
    EXPECT_EQ(info.kktiter1, kkt.iter());
    const SparseMatrix& AI = model.AI();
    Vector ax(m);
    MultiplyAdd(AI, sx, 1.0, ax, 'N');
    // Held to 1e-12, against 1e-8 for the other block row, because this equation does not depend
    // on how far the iteration got.
    for (int i = 0; i < m; i++) EXPECT_NEAR(ax[i], b[i], 1e-12);
    for (int j = 0; j < nn; j++) {
        const double g = zl[j] / xl[j] + zu[j] / xu[j];
        double r = g * sx[j] - a[j];
        for (int p = AI.begin(j); p < AI.end(j); p++) r += AI.value(p) * sy[AI.index(p)];
        EXPECT_NEAR(r, 0.0, 1e-8) << j;
    }
    // An iteration limit: flagged, and AI x = b still holds.
    kkt.maxiter(1);
    // One iteration leaves y inaccurate, so only AI x = b is checked afterwards.
    kkt.Solve(a, b, 1e-14, sx, sy, &info);
    EXPECT_EQ(info.errflag, kCrIterationLimit);
    // MultiplyAdd adds to ax, so the product from the first check has to be cleared.
    ax = 0.0;
    MultiplyAdd(AI, sx, 1.0, ax, 'N');
    for (int i = 0; i < m; i++) EXPECT_NEAR(ax[i], b[i], 1e-12);
    // iter counts every solve since the last Factorize.
    EXPECT_GT(kkt.iter(), 1);
    kkt.Factorize(&it, &info);
    EXPECT_EQ(kkt.iter(), 0);
}

}  // namespace
}  // namespace linh::ipt
