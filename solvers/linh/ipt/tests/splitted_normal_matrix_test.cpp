// The basis-preconditioned normal matrix against a dense reference built
// from the basis matrix, in the pivot order of the basis's factors.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/splitted_normal_matrix.h"
#include "solvers/linh/ipt/tests/lu_reference.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::ControlWith;
using testing::Dense;
using testing::kInf;
using testing::Program;
using testing::U;

// Solves M x = b densely (partial pivoting); M is square and nonsingular.
std::vector<double> DenseSolve(Dense M, std::vector<double> b) {
    // M and b are copies, so elimination overwrites them freely and the caller's matrix survives
    // for a second solve.
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; k++) {
        std::size_t piv = k;
        for (std::size_t i = k + 1; i < n; i++)
            if (std::fabs(M[i][k]) > std::fabs(M[piv][k])) piv = i;
        // Swapping exchanges whole rows, and b has to follow so that each equation keeps its
        // right-hand side. Taking the largest entry as pivot keeps the factors f at most 1 in
        // magnitude.
        std::swap(M[k], M[piv]);
        std::swap(b[k], b[piv]);
        for (std::size_t i = k + 1; i < n; i++) {
            const double f = M[i][k] / M[k][k];
            for (std::size_t j = k; j < n; j++) M[i][j] -= f * M[k][j];
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    // The index is unsigned, so the test comes before the decrement: the body sees n-1 down to 0
    // and stops without relying on a negative value.
    for (std::size_t k = n; k-- > 0;) {
        double s = b[k];
        for (std::size_t j = k + 1; j < n; j++) s -= M[k][j] * x[j];
        x[k] = s / M[k][k];
    }
    return x;
}

// Reads M[0] for the width, so M needs at least one row.
Dense Transposed(const Dense& M) {
    Dense T(M[0].size(), std::vector<double>(M.size()));
    for (std::size_t i = 0; i < M.size(); i++)
        for (std::size_t j = 0; j < M[0].size(); j++) T[j][i] = M[i][j];
    return T;
}

// Column j of AI as a dense vector of m entries.
std::vector<double> Column(const Model& model, int j) {
    std::vector<double> col(U(model.rows()), 0.0);
    const SparseMatrix& AI = model.AI();
    for (int p = AI.begin(j); p < AI.end(j); p++) col[U(AI.index(p))] = AI.value(p);
    return col;
}

// Both helpers return vectors indexed by basis position, so a test can compare them entry by entry
// without knowing which pivot order the factors chose.
class ipt_splitted_normal_matrix : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed seed repeats the same matrix for each test. An entry is kept when a first draw
        // exceeds -0.3, about 65% of the time, and its value comes from a second draw.
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        Dense rows(4, std::vector<double>(6, 0.0));
        for (auto& row : rows)
            for (double& v : row)
                if (u(rng) > -0.3) v = u(rng);
        const Program p = Program::FromRows(rows, {1, 1, 1, 1}, {'=', '<', '>', '='}, {1, 1, 1, 1, 1, 1},
                                            {0, 0, 0, -kInf, 0, 0}, {kInf, kInf, kInf, kInf, 5, kInf});
        ASSERT_EQ(p.Load(model, control), 0);
        // One weight for each of the 6 structural columns and 4 slacks, running from 0.5 to 2.75.
        // All differ, so a mixed-up index changes the result, and none is zero, so dividing by
        // them is fine.
        colscale = Vector(10);
        for (int j = 0; j < 10; j++) colscale[j] = 0.5 + 0.25 * j;
    }

    // The operator applied to rhs given by basis position, mapped through
    // the factors' pivot order and back.
    std::vector<double> ApplyByPosition(SplittedNormalMatrix& op, const std::vector<double>& rhs_pos) {
        const int m = model.rows();
        Vector rhs(m), lhs(m);
        // If colperm()[0] is 2, slot 0 takes rhs_pos[2] here, and lhs[0] goes back to out[2]
        // below.
        for (int i = 0; i < m; i++) rhs[i] = rhs_pos[U(op.colperm()[i])];
        double dot = 0.0;
        op.Apply(rhs, lhs, &dot);
        EXPECT_NEAR(dot, Dot(rhs, lhs), 1e-12);
        std::vector<double> out(U(m));
        for (int i = 0; i < m; i++) out[U(op.colperm()[i])] = lhs[i];
        return out;
    }

    // rhs + Db^-1 B^-1 N N' B^-T Db^-1 rhs by basis position, free positions 0.
    std::vector<double> Reference(const Basis& basis, const std::vector<double>& rhs_pos) {
        const int m = model.rows();
        const int nn = m + model.cols();
        Dense B(U(m), std::vector<double>(U(m)));
        std::vector<double> db(U(m));
        for (int p = 0; p < m; p++) {
            const int j = basis.BasicVariable(p);
            const std::vector<double> col = Column(model, j);
            for (int i = 0; i < m; i++) B[U(i)][U(p)] = col[U(i)];
            // A code of m or more marks a free basic variable, which gets weight 1 in place of its
            // colscale entry.
            db[U(p)] = basis.code(j) >= m ? 1.0 : colscale[j];
        }
        std::vector<double> t(U(m));
        // The rhs entry at a free position still enters this solve, so it can affect the other
        // positions even though its own result is zeroed at the end.
        for (int p = 0; p < m; p++) t[U(p)] = rhs_pos[U(p)] / db[U(p)];
        const std::vector<double> w = DenseSolve(Transposed(B), t);  // B^-T Db^-1 rhs
        std::vector<double> v(U(m), 0.0);
        for (int j = 0; j < nn; j++) {
            // Only code -1 contributes to N; basic columns and fixed nonbasic ones are skipped.
            if (basis.code(j) != -1) continue;
            const std::vector<double> col = Column(model, j);
            double d = 0.0;
            for (int i = 0; i < m; i++) d += col[U(i)] * w[U(i)];
            // The weight is squared because N and N' each carry one factor of colscale: column 1,
            // with weight 0.75, contributes 0.5625 times d.
            for (int i = 0; i < m; i++) v[U(i)] += colscale[j] * colscale[j] * d * col[U(i)];
        }
        std::vector<double> out = DenseSolve(B, v);
        for (int p = 0; p < m; p++) {
            out[U(p)] = rhs_pos[U(p)] + out[U(p)] / db[U(p)];
            if (basis.code(basis.BasicVariable(p)) >= m) out[U(p)] = 0.0;
        }
        return out;
    }

    Control control = ControlWith(0, 0);
    Model model;
    Vector colscale;
};

TEST_F(ipt_splitted_normal_matrix, matches_the_dense_reference) {
    Basis basis(control, model);
    // Basic: columns 0, 2, 5 and the slack of row 1 (variable 7); column 2
    // basic free; column 4 nonbasic fixed.
    const std::vector<int> status = {0, -1, 1, -1, -2, 0, -1, 0, -1, -1};
    // Four entries are 0 or 1, one for each row. The -1 entries leave columns 1, 3, 6, 8 and 9 in
    // N.
    ASSERT_EQ(basis.Load(status.data()), 0);
    ASSERT_TRUE(basis.FactorizationIsFresh());
    SplittedNormalMatrix op(model);
    op.Prepare(basis, colscale.data());
    const std::vector<double> rhs = {1.0, -2.0, 0.5, 3.0};
    const std::vector<double> got = ApplyByPosition(op, rhs);
    const std::vector<double> want = Reference(basis, rhs);
    // The tolerance grows with the expected value: for 3 it is 4e-10.
    for (int p = 0; p < 4; p++) EXPECT_NEAR(got[U(p)], want[U(p)], 1e-10 * (1.0 + std::fabs(want[U(p)]))) << p;
    // The free basic variable's position is zero whatever rhs holds.
    EXPECT_EQ(got[U(basis.PositionOf(2))], 0.0);
    // The timers are only checked for sign, since a solve this small may measure as zero.
    EXPECT_GE(op.time_B(), 0.0);
    EXPECT_GE(op.time_Bt(), 0.0);
    EXPECT_GE(op.time_NNt(), 0.0);
    op.reset_time();
    EXPECT_EQ(op.time_B() + op.time_Bt() + op.time_NNt(), 0.0);
}

TEST_F(ipt_splitted_normal_matrix, no_nonbasic_columns_leaves_rhs) {
    Basis basis(control, model);
    // Every nonbasic variable fixed: N has no columns.
    const std::vector<int> status = {0, -2, 1, -2, -2, 0, -2, 0, -2, -2};
    // With N N' zero the operator reduces to the identity outside free positions, so the results
    // are compared exactly.
    ASSERT_EQ(basis.Load(status.data()), 0);
    SplittedNormalMatrix op(model);
    op.Prepare(basis, colscale.data());
    const std::vector<double> rhs = {1.0, -2.0, 0.5, 3.0};
    const std::vector<double> got = ApplyByPosition(op, rhs);
    for (int p = 0; p < 4; p++) {
        const bool free_position = basis.code(basis.BasicVariable(p)) >= 4;
        EXPECT_EQ(got[U(p)], free_position ? 0.0 : rhs[U(p)]) << p;
    }
}

TEST_F(ipt_splitted_normal_matrix, slack_basis_is_the_weighted_normal_matrix) {
    // With the slack basis B = I: lhs = rhs + Db^-1 N N' Db^-1 rhs.
    Basis basis(control, model);
    // The slacks are variables 6 to 9, which leaves the six structural columns to form N.
    ASSERT_EQ(basis.SetToSlackBasis(), 0);
    SplittedNormalMatrix op(model);
    op.Prepare(basis, colscale.data());
    const std::vector<double> rhs = {0.25, 1.0, -1.0, 2.0};
    const std::vector<double> got = ApplyByPosition(op, rhs);
    const std::vector<double> want = Reference(basis, rhs);
    for (int p = 0; p < 4; p++) EXPECT_NEAR(got[U(p)], want[U(p)], 1e-12) << p;
}

}  // namespace
}  // namespace linh::ipt
