// The sparse LU kernel against dense references: factors, solves, the
// reallocation protocol, refusals and column replacement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/ipt/sparselu_kernel.h"
#include "solvers/linh/ipt/tests/lu_reference.h"

namespace linh {
namespace ipt {
namespace {

using testing::at;
using testing::CscMatrix;
using testing::Dense;
using testing::entry;
using testing::filled;
using testing::FromDense;
using testing::MaxAbsDiff;
using testing::RandomSparse;
using testing::RandomSparseDense;
using testing::RandomVector;
using testing::Zeros;

// Kernel arrays owned by the test, grown by the calling protocol.
struct Kernel {
    int m;
    // These two stores have a fixed size that depends on the dimension alone. The second also
    // carries the slots through which parameters, capacities and statistics are exchanged with the
    // kernel.
    std::vector<int> is;
    std::vector<double> rs;
    // Index arrays that pair up with the value arrays below; the two of a pair are kept at equal
    // length. Unlike the stores they grow during a factorisation or an update.
    std::vector<int> Li, Ui, Wi;
    std::vector<double> Lx, Ux, Wx;

    // The capacities are written into slots of `rs`, so the stores must be initialised before
    // resize runs. With the default of 0 the kernel is told that it has no room at all, and the
    // first factorisation has to ask for some.
    explicit Kernel(int dim, int mem = 0)
        : m(dim),
          is(static_cast<size_t>(sparselu_int_store_size(dim))),
          rs(static_cast<size_t>(sparselu_real_store_size(dim))) {
        EXPECT_EQ(sparselu_initialize(m, is.data(), rs.data()), sparselu_ok);
        resize(mem, mem, mem);
    }
    // The kernel learns its capacities from the slots, not from the vectors, so both must change
    // together. The vectors keep at least one element, which gives data() something to point to,
    // while the slot still records a requested 0. Growing a vector preserves its contents, and a
    // resumed factorisation depends on that.
    void resize(int l, int u, int w) {
        Li.resize(static_cast<size_t>(std::max(l, 1))), Lx.resize(Li.size());
        Ui.resize(static_cast<size_t>(std::max(u, 1))), Ux.resize(Ui.size());
        Wi.resize(static_cast<size_t>(std::max(w, 1))), Wx.resize(Wi.size());
        at(rs, lu_slot_mem_L) = l;
        at(rs, lu_slot_mem_U) = u;
        at(rs, lu_slot_mem_W) = w;
    }
    // Counts are stored as doubles among the other slots; this converts them back for comparison
    // with integers.
    int islot(int k) const { return static_cast<int>(at(rs, k)); }
    double slot(int k) const { return at(rs, k); }
    void set(int k, double x) { at(rs, k) = x; }
    // Gives each array half as much again as its capacity plus the reported shortfall: a capacity
    // of 0 with 40 missing becomes 61. An array with no shortfall grows too, which keeps the
    // number of retries low.
    void grow() {
        resize((islot(lu_slot_mem_L) + islot(lu_slot_more_L)) * 3 / 2 + 1,
               (islot(lu_slot_mem_U) + islot(lu_slot_more_U)) * 3 / 2 + 1,
               (islot(lu_slot_mem_W) + islot(lu_slot_more_W)) * 3 / 2 + 1);
    }
// A macro and not a set of saved pointers: resizing may move the vectors, so data() has to be
// evaluated anew at each kernel call.
#define KERNEL_ARRAYS is.data(), rs.data(), Li.data(), Lx.data(), Ui.data(), Ux.data(), Wi.data(), Wx.data()
    // A `resume` of 0 starts a new factorisation; 1 continues one that stopped for lack of room,
    // and is refused when none is pending.
    int factorize_once(const CscMatrix& b, int resume) {
        return sparselu_factorize(KERNEL_ARRAYS, b.begin.data(), b.end.data(), b.index.data(), b.value.data(), resume);
    }
    // Repeats only while the kernel asks for room. The same matrix is handed over again on each
    // resumption, and any other status, including a singular matrix or a refusal, goes straight
    // back to the caller.
    int factorize(const CscMatrix& b) {
        int status = factorize_once(b, 0);
        while (status == sparselu_reallocate) {
            grow();
            status = factorize_once(b, 1);
        }
        return status;
    }
    std::vector<double> solve_dense(const std::vector<double>& rhs, char trans) {
        std::vector<double> lhs = filled(m, 0.0);
        EXPECT_EQ(sparselu_solve_dense(KERNEL_ARRAYS, rhs.data(), lhs.data(), trans), sparselu_ok);
        return lhs;
    }
    // Packs the nonzeros of the right-hand side into index and value lists, as the sparse solve
    // wants them, and returns the solution as a full vector. The pattern is checked on the way, so
    // each test that solves through this helper tests the pattern too.
    std::vector<double> solve_sparse(const std::vector<double>& rhs, char trans) {
        std::vector<int> irhs;
        std::vector<double> xrhs;
        for (int i = 0; i < m; ++i)
            if (at(rhs, i) != 0) irhs.push_back(i), xrhs.push_back(at(rhs, i));
        std::vector<double> lhs = filled(m, 0.0);
        std::vector<int> ilhs = filled(m, 0);
        // Starts at an impossible count: were it left untouched, the check would find no listed
        // position and complain about the first nonzero.
        int nz = -1;
        EXPECT_EQ(sparselu_solve_sparse(KERNEL_ARRAYS, static_cast<int>(irhs.size()), irhs.data(), xrhs.data(), &nz,
                                        ilhs.data(), lhs.data(), trans),
                  sparselu_ok);
        CheckPattern(lhs, ilhs, nz);
        return lhs;
    }
    // The pattern lists every nonzero exactly once.
    void CheckPattern(const std::vector<double>& lhs, const std::vector<int>& ilhs, int nz) const {
        // Counts how often each position is listed. A listed position may hold a zero, for example
        // after cancellation, so only duplicates and missing nonzeros are errors.
        std::vector<int> seen = filled(m, 0);
        for (int k = 0; k < nz; ++k) at(seen, at(ilhs, k))++;
        for (int i = 0; i < m; ++i) {
            EXPECT_LE(at(seen, i), 1) << "position " << i;
            if (at(lhs, i) != 0) {
                EXPECT_EQ(at(seen, i), 1) << "position " << i;
            }
        }
    }
    // Prepares and makes the replacement of basis position `col` by the
    // column (ai, ax). Returns the update status; B^-1 a goes to `ftran`.
    int replace(int col, const std::vector<int>& ai, const std::vector<double>& ax, std::vector<double>* ftran,
                double pivot_scale = 1.0) {
        // An update takes three steps in a fixed order: the forward solve with the new column, the
        // transposed solve for the replaced position, and the update itself, which relies on what
        // the two solves prepared. Each step may ask for room and is then repeated from its own
        // beginning, not from the start of the sequence.
        std::vector<double> lhs = filled(m, 0.0);
        std::vector<int> ilhs = filled(m, 0);
        int nz = 0;
        int status;
        while ((status = sparselu_solve_for_update(KERNEL_ARRAYS, static_cast<int>(ai.size()), ai.data(), ax.data(),
                                                   &nz, ilhs.data(), lhs.data(), 'N')) == sparselu_reallocate) {
            // The repeated solve expects a zero vector, so whatever the stopped attempt may have
            // written is wiped first.
            std::fill(lhs.begin(), lhs.end(), 0.0);
            grow();
        }
        if (status != sparselu_ok) return status;
        CheckPattern(lhs, ilhs, nz);
        // Handed out before the later steps, so the caller has the solution even when the update
        // is then refused as singular.
        if (ftran) *ftran = lhs;
        // The pivot of the replacement is the entry of B^-1 a at the replaced position. A scale
        // other than 1 passes a deliberately false pivot to the kernel.
        const double pivot = at(lhs, col) * pivot_scale;
        // For the transposed solve the index argument is not a list: it points to the position to
        // be replaced, the count is 0 and there are no values.
        int irhs = col;
        std::vector<double> row = filled(m, 0.0);
        while ((status = sparselu_solve_for_update(KERNEL_ARRAYS, 0, &irhs, nullptr, &nz, ilhs.data(), row.data(),
                                                   'T')) == sparselu_reallocate) {
            std::fill(row.begin(), row.end(), 0.0);
            grow();
        }
        if (status != sparselu_ok) return status;
        CheckPattern(row, ilhs, nz);
        while ((status = sparselu_update(KERNEL_ARRAYS, pivot)) == sparselu_reallocate) grow();
        return status;
    }
};

// |B x - rhs| / (|B| |x| + |rhs|) in the infinity norm.
double RelativeResidual(const CscMatrix& b, const std::vector<double>& x, const std::vector<double>& rhs, char trans) {
    // Dividing by the size of the matrix, the solution and the right-hand side makes this a
    // backward error: it stays small for a stable solve even when the matrix is badly conditioned
    // and the solution itself is far off.
    const std::vector<double> bx = b.multiply(x, trans == 'T');
    double bnorm = 0, xnorm = 0, rnorm = 0;
    const Dense d = b.dense();
    for (int i = 0; i < b.m; ++i) {
        double row = 0;
        // Row sums of |B|, or of its transpose when that is the system solved, so the norm belongs
        // to the same operator as the residual.
        for (int j = 0; j < b.m; ++j) row += std::fabs(trans == 'T' ? entry(d, j, i) : entry(d, i, j));
        bnorm = std::max(bnorm, row);
        xnorm = std::max(xnorm, std::fabs(at(x, i)));
        rnorm = std::max(rnorm, std::fabs(at(rhs, i)));
    }
    return MaxAbsDiff(bx, rhs) / (bnorm * xnorm + rnorm);
}

// L*U from get_factors equals B with rows and columns permuted and unit
// columns at the dependent positions.
void ExpectFactorsReproduce(Kernel& k, const CscMatrix& b) {
    const int m = k.m;
    const int rank = k.islot(lu_slot_rank);
    std::vector<int> rowperm = filled(m, 0), colperm = filled(m, 0);
    std::vector<int> Lbegin = filled(m + 1, 0), Ubegin = filled(m + 1, 0);
    // The slots count off-diagonal entries only, whereas the extracted factors include a diagonal
    // of m entries each.
    const int nzL = k.islot(lu_slot_nz_L) + m, nzU = k.islot(lu_slot_nz_U) + m;
    std::vector<int> Lindex = filled(nzL, 0), Uindex = filled(nzU, 0);
    std::vector<double> Lvalue = filled(nzL, 0.0), Uvalue = filled(nzU, 0.0);
    // A failed ASSERT leaves only this helper, not the test that called it; the caller then goes
    // on with its own checks.
    ASSERT_EQ(sparselu_get_factors(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(),
                                   k.Wi.data(), k.Wx.data(), rowperm.data(), colperm.data(), Lbegin.data(),
                                   Lindex.data(), Lvalue.data(), Ubegin.data(), Uindex.data(), Uvalue.data()),
              sparselu_ok);
    Dense L = Zeros(m), U = Zeros(m);
    for (int j = 0; j < m; ++j) {
        // Rules out empty columns of L before the next line reads the first entry of the column.
        ASSERT_GT(at(Lbegin, j + 1), at(Lbegin, j));
        EXPECT_EQ(at(Lindex, at(Lbegin, j)), j);          // diagonal first
        EXPECT_EQ(at(Uindex, at(Ubegin, j + 1) - 1), j);  // diagonal last
        for (int p = at(Lbegin, j); p < at(Lbegin, j + 1); ++p) {
            EXPECT_GE(at(Lindex, p), j);
            entry(L, at(Lindex, p), j) = at(Lvalue, p);
        }
        for (int p = at(Ubegin, j); p < at(Ubegin, j + 1); ++p) {
            EXPECT_LE(at(Uindex, p), j);
            entry(U, at(Uindex, p), j) = at(Uvalue, p);
        }
    }
    const Dense B = b.dense();
    // Starts at 1 so that the tolerance does not shrink to nothing for an all-zero or very small
    // matrix.
    double scale = 1;
    for (const auto& row : B)
        for (double v : row) scale = std::max(scale, std::fabs(v));
    for (int i = 0; i < m; ++i)
        for (int k2 = 0; k2 < m; ++k2) {
            double lu = 0;
            for (int t = 0; t < m; ++t) lu += entry(L, i, t) * entry(U, t, k2);
            // Entry (i, k2) of L*U is B at row rowperm[i] and column colperm[k2]. Positions from
            // the rank onwards hold columns without a pivot, replaced by unit columns: with m = 3
            // and rank 2, position 2 must reproduce (0, 0, 1).
            const double want = k2 >= rank ? (i == k2 ? 1.0 : 0.0) : entry(B, at(rowperm, i), at(colperm, k2));
            EXPECT_NEAR(lu, want, 1e-12 * scale) << "row " << i << " position " << k2;
        }
}

// One matrix with the expected outcome. The dependent list is left empty where the choice of the
// dependent column is up to the kernel, and the test then checks the rank alone.
struct FactorCase {
    const char* name;
    Dense a;
    int status;
    int rank;
    // Columns expected among the dependent ones (the last positions).
    std::vector<int> dependent;
};

Dense Diagonal(std::vector<double> d) {
    const int m = static_cast<int>(d.size());
    Dense a = Zeros(m);
    for (int i = 0; i < m; ++i) entry(a, i, i) = at(d, i);
    return a;
}

// 2 on the diagonal and 1 below it, cyclically: every line has two
// entries, so the whole matrix is eliminated through doubleton columns.
Dense DoubletonCycle(int m) {
    Dense a = Diagonal(std::vector<double>(static_cast<size_t>(m), 2.0));
    // The wrap-around puts the last column's second entry into row 0. For m = 60 the determinant
    // is 2^60 - 1, so the matrix is regular although no line is a singleton.
    for (int j = 0; j < m; ++j) entry(a, (j + 1) % m, j) = 1.0;
    return a;
}

// Regular matrices come first, followed by singular ones. For the latter the kernel still delivers
// factors, completed by unit columns, so they go through the same reproduction check.
std::vector<FactorCase> FactorCases() {
    std::vector<FactorCase> cases;
    cases.push_back({"doubleton_cycle_60", DoubletonCycle(60), sparselu_ok, 60, {}});
    // Pivot (0, 0) on a doubleton column: row 1 loses column 1 exactly.
    cases.push_back({"doubleton_cancellation", {{1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, sparselu_ok, 3, {}});
    // Pivot (0, 0) on a column of three: column 1 cancels in rows 1 and 2,
    // column 3 fills both.
    cases.push_back(
        {"general_cancellation", {{1, 1, 0, 2}, {2, 2, 1, 0}, {3, 3, 4, 1}, {0, 1, 1, 5}}, sparselu_ok, 4, {}});
    // Pivot columns of more than 65 entries keep every fill entry.
    cases.push_back({"long_pivot_columns_80", RandomSparseDense(80, 75, 5), sparselu_ok, 80, {}});
    // With 50 rows a column cannot reach the 65 entries mentioned for the previous case, so this
    // one covers the shorter pivot columns.
    cases.push_back({"masked_pivot_columns_50", RandomSparseDense(50, 20, 9), sparselu_ok, 50, {}});
    cases.push_back({"identity", Diagonal({1, 1, 1, 1, 1}), sparselu_ok, 5, {}});
    cases.push_back({"dense_3x3", {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}}, sparselu_ok, 3, {}});
    cases.push_back({"random_sparse_40", RandomSparseDense(40, 4, 7), sparselu_ok, 40, {}});
    cases.push_back({"random_dense_12", RandomSparseDense(12, 12, 3), sparselu_ok, 12, {}});
    // Column 1 is the only possible dependent one, so it can be named.
    cases.push_back({"zero_column", {{1, 0, 2}, {0, 0, 3}, {4, 0, 5}}, sparselu_singular, 2, {1}});
    // Column 1 is twice column 0. Either of them may end up without a pivot, hence no expected
    // column.
    cases.push_back(
        {"dependent_columns", {{1, 2, 0, 1}, {2, 4, 1, 0}, {3, 6, 0, 2}, {0, 0, 5, 1}}, sparselu_singular, 3, {}});
    // Three columns share two nonzero rows, so the rank is 2, but which column is left over
    // depends on the pivot choice.
    cases.push_back({"zero_row", {{1, 2, 3}, {0, 0, 0}, {4, 5, 7}}, sparselu_singular, 2, {}});
    // Column 1 is not zero, but its entries of 1e-15 and 1e-16 are too small to be accepted as
    // pivots, so it counts as dependent.
    cases.push_back({"tiny_column", {{1, 1e-15, 0}, {0, 1e-16, 1}, {1, 0, 3}}, sparselu_singular, 2, {1}});
    // The extreme case: no pivot at all, and the reproduced product is the identity.
    cases.push_back({"all_zero", Zeros(3), sparselu_singular, 0, {0, 1, 2}});
    return cases;
}

class SparseluFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(SparseluFactor, factors_reproduce_the_matrix_and_solve) {
    const FactorCase& c = GetParam();
    const CscMatrix b = FromDense(c.a);
    const int m = b.m;
    Kernel k(m);
    ASSERT_EQ(k.factorize(b), c.status);
    EXPECT_EQ(k.islot(lu_slot_rank), c.rank);
    EXPECT_EQ(k.islot(lu_slot_matrix_nz), static_cast<int>(b.index.size()));
    ExpectFactorsReproduce(k, b);
    std::vector<int> colperm = filled(m, 0);
    // Outputs that are not wanted may be null; here only the column order is asked for.
    ASSERT_EQ(sparselu_get_factors(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(),
                                   k.Wi.data(), k.Wx.data(), nullptr, colperm.data(), nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
              sparselu_ok);
    // The pivot order places dependent columns last, so a position at or beyond the rank means
    // that the column got no pivot.
    for (int col : c.dependent) {
        const auto pos = std::find(colperm.begin(), colperm.end(), col) - colperm.begin();
        EXPECT_GE(pos, c.rank) << "column " << col << " should be dependent";
    }
    // A singular matrix has no unique solution to compare with, so the solves are tested for
    // regular ones only.
    if (c.status != sparselu_ok) return;
    EXPECT_LT(k.slot(lu_slot_residual_test), 1e-12);
    const std::vector<double> x = RandomVector(m, 11);
    for (char trans : {'N', 'T'}) {
        // The right-hand side is built from a known x, so the solve can be compared with x
        // directly instead of through a residual.
        const std::vector<double> rhs = b.multiply(x, trans == 'T');
        EXPECT_LT(MaxAbsDiff(k.solve_dense(rhs, trans), x), 1e-10) << trans;
        EXPECT_LT(MaxAbsDiff(k.solve_sparse(rhs, trans), x), 1e-10) << trans;
    }
}

INSTANTIATE_TEST_SUITE_P(sparselu, SparseluFactor, ::testing::ValuesIn(FactorCases()),
                         [](const ::testing::TestParamInfo<FactorCase>& c) { return c.param.name; });

TEST(sparselu, random_sparse_matrices_solve_with_sparse_and_dense_right_hand_sides) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // Spreads the dimensions between 5 and 154 without a pattern in the seed: seed 1 gives 42
        // and seed 5 gives 40.
        const int m = 5 + static_cast<int>(seed * 37 % 150);
        const CscMatrix b = RandomSparse(m, 3, seed);
        Kernel k(m);
        ASSERT_EQ(k.factorize(b), sparselu_ok) << "seed " << seed;
        EXPECT_LT(k.slot(lu_slot_residual_test), 1e-12);
        // A dense solution and one with a single nonzero (hypersparse).
        std::vector<double> single = filled(m, 0.0);
        // With one nonzero in x the right-hand side is a multiple of a single column or row of the
        // matrix, so both it and the solution are very sparse.
        at(single, static_cast<int>(seed) % m) = 2.5;
        for (const std::vector<double>& x : {RandomVector(m, seed + 100), single})
            for (char trans : {'N', 'T'}) {
                const std::vector<double> rhs = b.multiply(x, trans == 'T');
                EXPECT_LT(MaxAbsDiff(k.solve_dense(rhs, trans), x), 1e-9) << "seed " << seed << trans;
                EXPECT_LT(MaxAbsDiff(k.solve_sparse(rhs, trans), x), 1e-9) << "seed " << seed << trans;
            }
        // The sparse solve of a unit vector equals a column of the inverse.
        std::vector<double> e = filled(m, 0.0);
        at(e, m / 2) = 1;
        // Compares the two solve routines with each other, as the exact column of the inverse is
        // not known here. Both use the same factors, so the tolerance can be tighter than for the
        // comparison with x.
        EXPECT_LT(MaxAbsDiff(k.solve_sparse(e, 'N'), k.solve_dense(e, 'N')), 1e-12);
        EXPECT_LT(MaxAbsDiff(k.solve_sparse(e, 'T'), k.solve_dense(e, 'T')), 1e-12);
    }
}

TEST(sparselu, dense_solve_accepts_the_same_array_in_and_out) {
    const CscMatrix b = RandomSparse(30, 3, 5);
    Kernel k(30);
    ASSERT_EQ(k.factorize(b), sparselu_ok);
    const std::vector<double> x = RandomVector(30, 1);
    for (char trans : {'N', 't'}) {
        std::vector<double> y = b.multiply(x, trans == 't');
        // The same pointer serves as input and output, so the solve must not need the original
        // right-hand side after it has begun to write the result.
        ASSERT_EQ(sparselu_solve_dense(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(),
                                       k.Wi.data(), k.Wx.data(), y.data(), y.data(), trans),
                  sparselu_ok);
        EXPECT_LT(MaxAbsDiff(y, x), 1e-10);
    }
}

// The padding and growth settings control the spare room left to a line when it is placed; with
// both at zero a line that receives fill has nowhere to grow.
struct GrowthCase {
    const char* name;
    int line_pad;
    double line_growth;
};

class SparseluGrowth : public ::testing::TestWithParam<GrowthCase> {};

// Arrays grown only by the shortfall each time, so that every stage stops
// and resumes, with tight line padding so that lines move and the file is
// compacted during the elimination.
TEST_P(SparseluGrowth, factorization_from_empty_arrays_asks_for_room_and_resumes) {
    const CscMatrix b = RandomSparse(80, 6, 9);
    const int nz = static_cast<int>(b.index.size());
    Kernel k(80);
    // The settings go into the slots before the first call, because the factorisation works with
    // them from its start.
    k.set(lu_slot_line_pad, GetParam().line_pad);
    k.set(lu_slot_line_growth, GetParam().line_growth);
    // With capacities of 0 the first call stops at once, and it asks for as many entries in each
    // of the three arrays as the matrix has.
    ASSERT_EQ(k.factorize_once(b, 0), sparselu_reallocate);
    EXPECT_EQ(k.islot(lu_slot_more_L), nz);
    EXPECT_EQ(k.islot(lu_slot_more_U), nz);
    EXPECT_EQ(k.islot(lu_slot_more_W), nz);
    int status = sparselu_reallocate, rounds = 0;
    while (status == sparselu_reallocate) {
        // Grows by the exact shortfall instead of the generous amount of Kernel::grow, so that the
        // factorisation stops as often as possible.
        k.resize(k.islot(lu_slot_mem_L) + k.islot(lu_slot_more_L), k.islot(lu_slot_mem_U) + k.islot(lu_slot_more_U),
                 k.islot(lu_slot_mem_W) + k.islot(lu_slot_more_W));
        status = k.factorize_once(b, 1);
        // Bounds the loop: a kernel that kept asking without making progress would otherwise hang
        // the test.
        ASSERT_LT(++rounds, 1000);
    }
    ASSERT_EQ(status, sparselu_ok);
    EXPECT_GT(rounds, 2);
    // Moves and compressions are demanded only for the case without padding; with spare room in
    // the lines they need not occur.
    if (GetParam().line_pad == 0) {
        EXPECT_GT(k.slot(lu_slot_line_moves), 0);
        EXPECT_GT(k.slot(lu_slot_file_compressions), 0);
    }
    const std::vector<double> x = RandomVector(80, 2);
    EXPECT_LT(MaxAbsDiff(k.solve_dense(b.multiply(x, false), 'N'), x), 1e-9);
    ExpectFactorsReproduce(k, b);
}

INSTANTIATE_TEST_SUITE_P(sparselu, SparseluGrowth,
                         ::testing::Values(GrowthCase{"default_padding", 4, 0.3}, GrowthCase{"no_padding", 0, 0.0},
                                           GrowthCase{"one_entry_padding", 1, 0.0}),
                         [](const ::testing::TestParamInfo<GrowthCase>& c) { return c.param.name; });

TEST(sparselu, resume_without_a_pending_factorization_is_refused) {
    const CscMatrix b = RandomSparse(4, 2, 1);
    // Ample capacities make sure that the refusal is due to the missing earlier stop and not to a
    // lack of room.
    Kernel k(4, 100);
    EXPECT_EQ(k.factorize_once(b, 1), sparselu_invalid_call);
}

// A 2 by 2 matrix given by separate begin and end positions per column, so that ranges which
// contradict each other can be expressed as well.
struct BadMatrixCase {
    const char* name;
    std::vector<int> begin, end, index;
    std::vector<double> value = {};  // all 1 when empty
};

class SparseluBadMatrix : public ::testing::TestWithParam<BadMatrixCase> {};

TEST_P(SparseluBadMatrix, is_refused_as_invalid) {
    const BadMatrixCase& c = GetParam();
    CscMatrix b;
    b.m = 2;
    b.begin = c.begin;
    b.end = c.end;
    b.index = c.index;
    b.value = c.value.empty() ? filled(static_cast<int>(c.index.size()), 1.0) : c.value;
    // Enough room from the beginning, so the matrix check is not preceded by a request for memory.
    Kernel k(2, 100);
    EXPECT_EQ(k.factorize(b), sparselu_invalid_argument);
    // No factorisation: solves are refused.
    std::vector<double> x = filled(2, 1.0);
    EXPECT_EQ(sparselu_solve_dense(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(),
                                   k.Wi.data(), k.Wx.data(), x.data(), x.data(), 'N'),
              sparselu_invalid_call);
}

// The defects by case: column 0 lists row 1 twice; row 2 or row -1 lies outside 0 to 1; column 1
// begins at 1 but ends at 0; or a value is not finite.
INSTANTIATE_TEST_SUITE_P(sparselu, SparseluBadMatrix,
                         ::testing::Values(BadMatrixCase{"duplicate_row", {0, 2}, {2, 3}, {1, 1, 0}},
                                           BadMatrixCase{"row_out_of_range", {0, 1}, {1, 2}, {0, 2}},
                                           BadMatrixCase{"negative_row", {0, 1}, {1, 2}, {-1, 1}},
                                           BadMatrixCase{"end_before_begin", {0, 1}, {1, 0}, {0}},
                                           BadMatrixCase{"nan_entry", {0, 1}, {1, 2}, {0, 1}, {1.0, NAN}},
                                           BadMatrixCase{"infinite_entry", {0, 1}, {1, 2}, {0, 1}, {INFINITY, 1.0}}),
                         [](const ::testing::TestParamInfo<BadMatrixCase>& c) { return c.param.name; });

TEST(sparselu, calls_check_the_stores_and_their_arguments) {
    std::vector<int> is(static_cast<size_t>(sparselu_int_store_size(3)));
    std::vector<double> rs(static_cast<size_t>(sparselu_real_store_size(3)));
    // The kernel itself refuses dimension 0, unlike the object further down, which can be
    // initialised with it.
    EXPECT_EQ(sparselu_initialize(0, is.data(), rs.data()), sparselu_invalid_argument);
    EXPECT_EQ(sparselu_initialize(-2, is.data(), rs.data()), sparselu_invalid_argument);
    EXPECT_EQ(sparselu_initialize(3, nullptr, rs.data()), sparselu_argument_missing);

    const CscMatrix b = FromDense({{2, 0, 1}, {0, 3, 0}, {1, 0, 4}});
    Kernel k(3, 100);
    ASSERT_EQ(k.factorize(b), sparselu_ok);
    std::vector<double> lhs = filled(3, 0.0), x = filled(3, 1.0);
    std::vector<int> ilhs = filled(3, 0);
    int nz = 0;
    const std::vector<int> too_many = {0, 1, 2, 0};
    const std::vector<int> below = {-1}, above = {3};
    // Varies only the count and the indices of a sparse solve, so that each refusal below can be
    // traced to one of these two.
    auto sparse = [&](int n, const int* idx) {
        return sparselu_solve_sparse(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(),
                                     k.Wi.data(), k.Wx.data(), n, idx, x.data(), &nz, ilhs.data(), lhs.data(), 'N');
    };
    EXPECT_EQ(sparse(4, too_many.data()), sparselu_invalid_argument);
    EXPECT_EQ(sparse(1, below.data()), sparselu_invalid_argument);
    EXPECT_EQ(sparse(1, above.data()), sparselu_invalid_argument);
    EXPECT_EQ(sparse(-1, above.data()), sparselu_invalid_argument);
    // With a count of 0 the index list is not looked at: the out-of-range 3 does no harm, and the
    // solution is zero with an empty pattern.
    EXPECT_EQ(sparse(0, above.data()), sparselu_ok);
    EXPECT_EQ(nz, 0);
    // Two things are wrong here, a null count pointer and the index -1; the missing argument is
    // the one reported.
    EXPECT_EQ(
        sparselu_solve_sparse(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(), k.Wi.data(),
                              k.Wx.data(), 1, below.data(), x.data(), nullptr, ilhs.data(), lhs.data(), 'N'),
        sparselu_argument_missing);
    // Position 3 is one past the last of a matrix of dimension 3. The outputs are null, yet the
    // position is what gets reported.
    EXPECT_EQ(
        sparselu_solve_for_update(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(),
                                  k.Wi.data(), k.Wx.data(), 0, above.data(), nullptr, nullptr, nullptr, nullptr, 'T'),
        sparselu_invalid_argument);
    // An update needs the forward and the transposed solve before it; right after a factorisation
    // neither has been made.
    EXPECT_EQ(sparselu_update(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(), k.Wi.data(),
                              k.Wx.data(), 1.0),
              sparselu_invalid_call);

    // An overwritten check value: -1, and the status slot stays as it was.
    k.set(lu_slot_status, 42);
    k.is[0] = 1;
    EXPECT_EQ(k.factorize(b), sparselu_uninitialized);
    EXPECT_EQ(k.slot(lu_slot_status), 42);
}

// The two runs must take the same pivots, so the entry counts and even the smallest pivot are
// compared for exact equality.
TEST(sparselu, relative_pivot_tolerance_above_one_acts_as_one) {
    const CscMatrix b = RandomSparse(50, 6, 21);
    Kernel one(50), five(50);
    one.set(lu_slot_rel_pivot_tol, 1.0);
    five.set(lu_slot_rel_pivot_tol, 5.0);
    ASSERT_EQ(one.factorize(b), sparselu_ok);
    ASSERT_EQ(five.factorize(b), sparselu_ok);
    EXPECT_EQ(one.islot(lu_slot_nz_L), five.islot(lu_slot_nz_L));
    EXPECT_EQ(one.islot(lu_slot_nz_U), five.islot(lu_slot_nz_U));
    EXPECT_EQ(one.slot(lu_slot_min_pivot), five.slot(lu_slot_min_pivot));
}

TEST(sparselu, row_singletons_first_when_asked) {
    // Lower bidiagonal: column and row singletons both exist.
    const Dense a = {{2, 0, 0}, {1, 3, 0}, {0, 1, 4}};
    const CscMatrix b = FromDense(a);
    // Follow the two orders through the matrix. With 1, column 2 holds only row 2; taking that
    // pivot moves row 2's entry of column 1 into U, and so on backwards. With -1, row 0 holds only
    // column 0, and the entry below the pivot goes into L. The diagonal is not counted, which
    // leaves 2 entries on one side and 0 on the other.
    for (int order : {1, -1}) {
        Kernel k(3);
        k.set(lu_slot_singleton_order, order);
        ASSERT_EQ(k.factorize(b), sparselu_ok);
        ExpectFactorsReproduce(k, b);
        // Row singletons put the entries into L, column singletons into U.
        if (order < 0) {
            EXPECT_EQ(k.islot(lu_slot_nz_L), 2);
            EXPECT_EQ(k.islot(lu_slot_nz_U), 0);
        } else {
            EXPECT_EQ(k.islot(lu_slot_nz_L), 0);
            EXPECT_EQ(k.islot(lu_slot_nz_U), 2);
        }
    }
}

// ---- column replacement ----

// Applies a sequence of random replacements and checks after each that
// solves agree with the explicitly updated matrix.
TEST(sparselu, replacements_solve_like_a_fresh_factorization) {
    // Summed over all seeds, because a single run need not contain a cyclic replacement.
    int cyclic = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const int m = 10 + static_cast<int>(seed * 13 % 60);
        Dense a = RandomSparseDense(m, 3, seed);
        Kernel k(m);
        ASSERT_EQ(k.factorize(FromDense(a)), sparselu_ok);
        std::mt19937 gen(seed);
        std::uniform_int_distribution<int> pick(0, m - 1);
        int done = 0, accepted = 0;
        // Twice the dimension is an upper limit; a run ends earlier when the kernel reports that
        // it can take no more updates.
        for (int step = 0; step < 2 * m; ++step) {
            const int col = pick(gen);
            // The seed depends on both the run and the step, so a failure named by these two
            // numbers can be repeated. Only one randomly chosen column of the candidate is used.
            const Dense candidate = RandomSparseDense(m, 2, seed * 1000 + static_cast<unsigned>(step));
            std::vector<int> ai;
            std::vector<double> ax;
            const int source = pick(gen);
            for (int i = 0; i < m; ++i)
                if (entry(candidate, i, source) != 0) ai.push_back(i), ax.push_back(entry(candidate, i, source));
            std::vector<double> ftran;
            const int status = k.replace(col, ai, ax, &ftran);
            if (status == sparselu_max_updates) break;
            // A refused replacement leaves the old factors in place, so the reference matrix must
            // stay unchanged too.
            if (status == sparselu_singular_update) continue;
            ASSERT_EQ(status, sparselu_ok) << "seed " << seed << " step " << step;
            // Counted before the pivot check below, because the kernel has already made this
            // update; its total, compared after the loop, goes on across refactorisations.
            ++accepted;
            double fmax = 0;
            for (double v : ftran) fmax = std::max(fmax, std::fabs(v));
            // Compares the pivot with the largest entry of B^-1 a. With a largest entry of 5, a
            // pivot below 0.5 counts as too small to build further updates on.
            if (std::fabs(at(ftran, col)) < 0.1 * fmax) {
                // A pivot a simplex-type caller would not take: refactorise.
                for (int i = 0; i < m; ++i) entry(a, i, col) = 0;
                for (size_t t = 0; t < ai.size(); ++t) entry(a, ai[t], col) = ax[t];
                // A result that is not negative is enough, since the changed matrix may turn out
                // singular. The rank decides in the next line: below m there is nothing left to
                // solve with, and this run ends.
                ASSERT_EQ(k.factorize(FromDense(a)) >= 0, true);
                if (k.islot(lu_slot_rank) < m) break;
                continue;
            }
            EXPECT_LT(k.slot(lu_slot_pivot_error), 1e-8);
            // The reference matrix follows only now that the replacement has been accepted, and
            // before the solves are compared with it.
            for (int i = 0; i < m; ++i) entry(a, i, col) = 0;
            for (size_t t = 0; t < ai.size(); ++t) entry(a, ai[t], col) = ax[t];
            ++done;
            // Backward errors: the matrices drift towards bad conditioning.
            const CscMatrix b = FromDense(a);
            const std::vector<double> rhs = RandomVector(m, static_cast<unsigned>(step));
            for (char trans : {'N', 'T'}) {
                EXPECT_LT(RelativeResidual(b, k.solve_sparse(rhs, trans), rhs, trans), 1e-10)
                    << "seed " << seed << " step " << step;
                EXPECT_LT(RelativeResidual(b, k.solve_dense(rhs, trans), rhs, trans), 1e-10)
                    << "seed " << seed << " step " << step;
            }
            EXPECT_LE(k.islot(lu_slot_update_count), step + 1);
        }
        EXPECT_GT(done, 0);
        // Replacements of the cyclic kind are the ones neither total counts.
        EXPECT_EQ(k.islot(lu_slot_update_count_total), accepted);
        // Leaves out the cyclic replacements, so the difference from the accepted number is their
        // count.
        const int counted = k.islot(lu_slot_ft_updates_total) + k.islot(lu_slot_perm_updates_total);
        EXPECT_LE(counted, accepted);
        cyclic += accepted - counted;
    }
    EXPECT_GT(cyclic, 0);
}

TEST(sparselu, replacing_a_column_by_itself_keeps_its_pivot) {
    const CscMatrix b = RandomSparse(20, 3, 4);
    Kernel k(20);
    ASSERT_EQ(k.factorize(b), sparselu_ok);
    std::vector<int> ai;
    std::vector<double> ax;
    b.column(7, ai, ax);
    std::vector<double> ftran;
    // Column 7 is column 7 of the matrix itself, so B^-1 a is the unit vector at 7 and the pivot
    // is 1 up to rounding.
    ASSERT_EQ(k.replace(7, ai, ax, &ftran), sparselu_ok);
    EXPECT_NEAR(at(ftran, 7), 1.0, 1e-12);
    EXPECT_LT(k.slot(lu_slot_pivot_error), 1e-12);
    const std::vector<double> x = RandomVector(20, 3);
    EXPECT_LT(MaxAbsDiff(k.solve_dense(b.multiply(x, false), 'N'), x), 1e-10);
}

// Replacements whose new column has no entry in the replaced column's pivot
// row. Where a path through U lets the pivots move around a cycle and U
// stays triangular, no row eta is stored; otherwise the row eta eliminates
// the row. Each replacement is checked against the changed matrix: B^-1 a
// against the matrix before it, solves after it against the new matrix and
// against a fresh factorisation of it.
enum class UpdateKind { cyclic, row_eta };

// `col` is the position replaced, `column` the new column in full length, and `kind` the way in
// which the kernel is expected to carry it out.
struct Replacement {
    int col;
    std::vector<double> column;
    UpdateKind kind;
};

// The steps run one after the other on the same factors, so each one meets the permutations and
// row etas left by those before it.
struct CyclicCase {
    std::string name;
    Dense b;
    std::vector<Replacement> steps;
};

class SparseluCyclic : public ::testing::TestWithParam<CyclicCase> {};

// Identity plus a superdiagonal: U's rows form the path 0 -> 1 -> ... -> m-1.
Dense Bidiagonal(int m) {
    Dense a = Zeros(m);
    for (int j = 0; j < m; ++j) {
        // The diagonal is 2, 3, 4 and so on. For m = 3 the rows are (2, 1, 0), (0, 3, 1) and (0,
        // 0, 4).
        entry(a, j, j) = 2.0 + j;
        if (j + 1 < m) entry(a, j, j + 1) = 1.0;
    }
    return a;
}

std::vector<double> UnitColumn(int m, int i, double v) {
    std::vector<double> e = filled(m, 0.0);
    at(e, i) = v;
    return e;
}

// In the first case the matrix becomes (0, 1, 0), (1, 3, 0), (0, 0, 4): entry (0, 0) vanishes, but
// row 0 can pivot on column 1 and row 1 on column 0. In that order the factor is still triangular,
// so nothing has to be eliminated.
std::vector<CyclicCase> CyclicCases() {
    const Dense bi = Bidiagonal(6);
    return {
        // Row 0 of U holds column 1's entry; the new column lives in row 1.
        {"path_of_one_step", {{2, 1, 0}, {0, 3, 0}, {0, 0, 4}}, {{0, {0, 1, 0}, UpdateKind::cyclic}}},
        // The path runs through every row of U; the next replacements take
        // paths through the already permuted factors.
        {"long_paths_in_sequence",
         bi,
         {{0, UnitColumn(6, 5, 1.5), UpdateKind::cyclic},
          {5, {2, 0, 0, 0, 0, 7}, UpdateKind::cyclic},
          {0, UnitColumn(6, 4, 2.0), UpdateKind::cyclic}}},
        // Row 0 reaches column 2 also through column 1: moving column 2 to
        // row 0 would leave U without a triangular order.
        {"second_path_to_the_successor", {{1, 1, 1}, {0, 1, 2}, {0, 0, 1}}, {{0, {0, 0, 1}, UpdateKind::row_eta}}},
        // The new column also has an entry in row 2, whose column follows
        // the path's last column.
        {"new_column_behind_the_path", {{1, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{0, {0, 1, 2}, UpdateKind::row_eta}}},
        // The first and the third case side by side: a cyclic replacement,
        // then one that needs the row eta.
        {"cyclic_then_row_eta",
         {{2, 1, 0, 0, 0, 0},
          {0, 3, 0, 0, 0, 0},
          {0, 0, 4, 0, 0, 0},
          {0, 0, 0, 1, 1, 1},
          {0, 0, 0, 0, 1, 2},
          {0, 0, 0, 0, 0, 1}},
         {{0, {0, 1, 0, 0, 0, 0}, UpdateKind::cyclic}, {3, {0, 0, 0, 0, 0, 1}, UpdateKind::row_eta}}},
    };
}

TEST_P(SparseluCyclic, solves_like_the_changed_matrix) {
    const CyclicCase& c = GetParam();
    Dense a = c.b;
    const int m = static_cast<int>(a.size());
    Kernel k(m);
    ASSERT_EQ(k.factorize(FromDense(a)), sparselu_ok);
    int step = 0;
    for (const Replacement& r : c.steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        std::vector<int> ai;
        std::vector<double> ax;
        for (int i = 0; i < m; ++i)
            if (at(r.column, i) != 0) ai.push_back(i), ax.push_back(at(r.column, i));
        // Taken before the replacement, because the kind of update shows only in which counters
        // move.
        const int ft = k.islot(lu_slot_ft_updates), perm = k.islot(lu_slot_perm_updates_total);
        const int nz_R = k.islot(lu_slot_nz_R);
        std::vector<double> ftran;
        ASSERT_EQ(k.replace(r.col, ai, ax, &ftran), sparselu_ok);
        // B^-1 a of the matrix before the replacement.
        EXPECT_LT(MaxAbsDiff(FromDense(a).multiply(ftran, false), r.column), 1e-13);
        EXPECT_LT(k.slot(lu_slot_pivot_error), 1e-13);
        // Neither kind is recorded as a permutation update, so this total must stand still in both
        // branches.
        EXPECT_EQ(k.islot(lu_slot_perm_updates_total), perm);
        // A cyclic replacement only reorders pivots: no row eta is counted and none is stored. The
        // other kind raises the count by exactly one.
        if (r.kind == UpdateKind::cyclic) {
            EXPECT_EQ(k.islot(lu_slot_ft_updates), ft);
            EXPECT_EQ(k.islot(lu_slot_nz_R), nz_R);
        } else {
            EXPECT_EQ(k.islot(lu_slot_ft_updates), ft + 1);
        }
        for (int i = 0; i < m; ++i) entry(a, i, r.col) = at(r.column, i);
        const CscMatrix b = FromDense(a);
        // A second kernel factorises the changed matrix from scratch, which separates errors of
        // the update from errors that any factorisation of this matrix would show.
        Kernel fresh(m);
        ASSERT_EQ(fresh.factorize(b), sparselu_ok);
        const std::vector<double> x = RandomVector(m, static_cast<unsigned>(step));
        for (char trans : {'N', 'T'}) {
            SCOPED_TRACE(std::string(1, trans));
            const std::vector<double> rhs = b.multiply(x, trans == 'T');
            const std::vector<double> sparse = k.solve_sparse(rhs, trans);
            EXPECT_LT(MaxAbsDiff(sparse, x), 1e-12);
            EXPECT_LT(MaxAbsDiff(k.solve_dense(rhs, trans), x), 1e-12);
            EXPECT_LT(MaxAbsDiff(sparse, fresh.solve_sparse(rhs, trans)), 1e-12);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(sparselu, SparseluCyclic, ::testing::ValuesIn(CyclicCases()),
                         [](const ::testing::TestParamInfo<CyclicCase>& c) { return c.param.name; });

TEST(sparselu, results_at_or_below_the_drop_tolerance_are_left_out) {
    const CscMatrix b = RandomSparse(40, 3, 41);
    Kernel k(40);
    ASSERT_EQ(k.factorize(b), sparselu_ok);
    // Set after the factorisation, so the tolerance affects the solves and the factors are the
    // usual ones.
    k.set(lu_slot_drop_tol, 0.05);
    for (char trans : {'N', 'T'}) {
        std::vector<double> rhs = filled(40, 0.0);
        at(rhs, 7) = 1.0;
        const std::vector<double> x = k.solve_sparse(rhs, trans);  // checks the pattern
        int kept = 0;
        for (double v : x) {
            // A result is either exactly zero or larger than the tolerance; a small value left in
            // the vector would also upset the pattern check.
            EXPECT_TRUE(v == 0.0 || std::fabs(v) > 0.05) << v;
            kept += v != 0.0;
        }
        // Makes sure that the test does not pass merely because everything was dropped.
        EXPECT_GT(kept, 0);
    }
}

TEST(sparselu, a_wrong_pivot_from_the_caller_shows_in_the_pivot_error) {
    const CscMatrix b = RandomSparse(20, 3, 4);
    Kernel k(20);
    ASSERT_EQ(k.factorize(b), sparselu_ok);
    std::vector<int> ai;
    std::vector<double> ax;
    b.column(3, ai, ax);
    // Column 3 is replaced by itself, so the true pivot is 1 and the kernel is told 1.5. The
    // update goes through all the same; the mismatch is reported only through the pivot error,
    // which the caller has to look at.
    ASSERT_EQ(k.replace(3, ai, ax, nullptr, 1.5), sparselu_ok);
    EXPECT_GT(k.slot(lu_slot_pivot_error), 0.1);
}

TEST(sparselu, a_replacement_that_makes_the_matrix_singular_is_refused_and_the_old_factors_stay) {
    const CscMatrix b = RandomSparse(15, 3, 8);
    Kernel k(15);
    ASSERT_EQ(k.factorize(b), sparselu_ok);
    // Column 2 replaced by a copy of column 5: B^-1 a is e_5, zero at 2.
    std::vector<int> ai;
    std::vector<double> ax;
    b.column(5, ai, ax);
    std::vector<double> ftran;
    EXPECT_EQ(k.replace(2, ai, ax, &ftran), sparselu_singular_update);
    // The helper fills this vector before it attempts the update, so it can be read although the
    // replacement was refused.
    EXPECT_LT(std::fabs(at(ftran, 2)), 1e-14);
    // The refused attempt is not counted, and the solves below still belong to the original
    // matrix.
    EXPECT_EQ(k.islot(lu_slot_update_count), 0);
    const std::vector<double> x = RandomVector(15, 3);
    EXPECT_LT(MaxAbsDiff(k.solve_dense(b.multiply(x, false), 'N'), x), 1e-10);
    EXPECT_LT(MaxAbsDiff(k.solve_sparse(b.multiply(x, true), 'T'), x), 1e-10);
}

TEST(sparselu, row_eta_updates_stop_at_the_dimension_and_factors_are_refused_after_updates) {
    // A dense lower triangular matrix: replacing its first column by a dense
    // column always needs a row eta.
    const int m = 6;
    Dense a = Zeros(m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j <= i; ++j) entry(a, i, j) = i == j ? 4.0 : 1.0;
    Kernel k(m);
    ASSERT_EQ(k.factorize(FromDense(a)), sparselu_ok);
    int updates = 0;
    int status = sparselu_ok;
    // Three rounds through the columns are more than the kernel can take, so the loop should end
    // through the status and not through its limit.
    for (int step = 0; step < 3 * m && status == sparselu_ok; ++step) {
        std::vector<int> ai;
        std::vector<double> ax;
        // Step 0 gives (5, 1.1, 1.2, 1.3, 1.4, 1.5): full columns with a dominant diagonal that
        // grows with the step, so that no replacement fails for want of a usable pivot.
        for (int i = 0; i < m; ++i) ai.push_back(i), ax.push_back(i == step % m ? 5.0 + step : 1.0 + 0.1 * i);
        status = k.replace(step % m, ai, ax, nullptr);
        if (status == sparselu_ok) ++updates;
    }
    EXPECT_EQ(status, sparselu_max_updates);
    // The limit applies to row etas: exactly m of them fit. Updates that need none may come on
    // top, which is why the number of accepted ones is only bounded from below.
    EXPECT_EQ(k.islot(lu_slot_ft_updates), m);
    EXPECT_GE(updates, m);
    int rowperm[m];
    // The factors can be extracted only as a fresh factorisation leaves them; after updates the
    // call is refused, even when no more than the row order is wanted.
    EXPECT_EQ(
        sparselu_get_factors(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(), k.Wi.data(),
                             k.Wx.data(), rowperm, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        sparselu_invalid_call);
}

TEST(sparselu, transposed_solve_for_update_of_a_column_with_an_empty_row_of_u_gives_its_inverse_pivot) {
    // In a diagonal matrix row 1 of U has nothing beside its pivot 4, so the transposed solve has
    // a single result, 1/4 at position 1, and the pattern has length 1.
    const CscMatrix b = FromDense({{2, 0, 0}, {0, 4, 0}, {0, 0, 8}});
    Kernel k(3);
    ASSERT_EQ(k.factorize(b), sparselu_ok);
    std::vector<double> lhs = filled(3, 0.0);
    std::vector<int> ilhs = filled(3, 0);
    int nz = 0;
    const int col = 1;
    ASSERT_EQ(sparselu_solve_for_update(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(),
                                        k.Wi.data(), k.Wx.data(), 0, &col, nullptr, &nz, ilhs.data(), lhs.data(), 'T'),
              sparselu_ok);
    EXPECT_EQ(nz, 1);
    EXPECT_EQ(at(ilhs, 0), 1);
    EXPECT_EQ(lhs, (std::vector<double>{0.0, 0.25, 0.0}));
}

TEST(sparselu, forward_solve_for_update_without_room_asks_for_it_and_leaves_work_clean) {
    const CscMatrix b = RandomSparse(30, 4, 12);
    Kernel k(30);
    ASSERT_EQ(k.factorize(b), sparselu_ok);
    // Shrink U's capacity to what is used: the spike has no room.
    const int used = k.islot(lu_slot_mem_U);
    (void)used;
    std::vector<int> ai;
    std::vector<double> ax;
    // A full column, so that the solve is certain to need new room in U.
    for (int i = 0; i < 30; ++i) ai.push_back(i), ax.push_back(1.0 + i);
    const std::vector<double> x = RandomVector(30, 5);
    // Only the recorded capacity drops to 0. The arrays themselves and the factors in them remain,
    // so restoring the slot from the vector's size afterwards is enough to go on.
    k.set(lu_slot_mem_U, 0);
    int status =
        sparselu_solve_for_update(k.is.data(), k.rs.data(), k.Li.data(), k.Lx.data(), k.Ui.data(), k.Ux.data(),
                                  k.Wi.data(), k.Wx.data(), 30, ai.data(), ax.data(), nullptr, nullptr, nullptr, 'N');
    EXPECT_EQ(status, sparselu_reallocate);
    EXPECT_GT(k.islot(lu_slot_more_U), 0);
    k.set(lu_slot_mem_U, static_cast<double>(k.Ui.size()));
    // Solves are still right: the kernel's work array was left zero.
    EXPECT_LT(MaxAbsDiff(k.solve_sparse(b.multiply(x, false), 'N'), x), 1e-10);
}

TEST(sparselu, many_updates_keep_the_pivot_sequence_bounded) {
    // Columns stay diagonally dominant, so every matrix is regular.
    const int m = 12;
    Dense a = Zeros(m);
    std::mt19937 fill(77);
    std::uniform_int_distribution<int> any(0, m - 1);
    for (int j = 0; j < m; ++j) {
        entry(a, j, j) = 4.0;
        // Two draws for the off-diagonal places; a draw that hits the diagonal is skipped and a
        // repeated one writes the same 0.5. The off-diagonal sum of a column is therefore at most
        // 1 against a diagonal of 4.
        for (int t = 0; t < 2; ++t) {
            const int i = any(fill);
            if (i != j) entry(a, i, j) = 0.5;
        }
    }
    Kernel k(m);
    ASSERT_EQ(k.factorize(FromDense(a)), sparselu_ok);
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> pick(0, m - 1);
    for (int step = 0; step < 200; ++step) {
        const int col = pick(gen);
        // A column with one large entry on the replaced column's row keeps
        // the matrix well conditioned and favours permutation updates.
        std::vector<int> ai;
        std::vector<double> ax;
        for (int i = 0; i < m; ++i) entry(a, i, col) = 0;
        const int r = pick(gen);
        for (int i = 0; i < m; ++i) {
            // The diagonal test comes first, so r == col gives a column with the 5.0 alone;
            // otherwise there is one more entry of 0.5.
            const double v = i == col ? 5.0 : (i == r ? 0.5 : 0.0);
            // Here the reference changes before the replacement is attempted. If the kernel
            // refuses, factorising `a` brings the factors up to date with it, so both agree again
            // at the next step.
            entry(a, i, col) = v;
            if (v != 0) ai.push_back(i), ax.push_back(v);
        }
        int status = k.replace(col, ai, ax, nullptr);
        if (status == sparselu_max_updates || status == sparselu_singular_update) {
            ASSERT_GE(k.factorize(FromDense(a)), 0);
            continue;
        }
        ASSERT_EQ(status, sparselu_ok);
        const CscMatrix b = FromDense(a);
        const std::vector<double> x = RandomVector(m, static_cast<unsigned>(step));
        EXPECT_LT(MaxAbsDiff(k.solve_dense(b.multiply(x, false), 'N'), x), 1e-8) << step;
        EXPECT_LT(MaxAbsDiff(k.solve_sparse(b.multiply(x, true), 'T'), x), 1e-8) << step;
    }
    // Shows that the 200 steps did reach permutation updates, the kind this choice of columns is
    // meant to provoke.
    EXPECT_GT(k.islot(lu_slot_perm_updates_total), 0);
}

// ---- the object ----

TEST(sparselu, object_grows_its_arrays_and_solves) {
    const CscMatrix b = RandomSparse(80, 4, 31);
    lu_object obj;
    ASSERT_EQ(sparselu_obj_initialize(&obj, 80), sparselu_ok);
    // The object enlarges its own arrays, so one call suffices where the bare kernel needs the
    // loop of resumptions.
    ASSERT_EQ(sparselu_obj_factorize(&obj, b.begin.data(), b.end.data(), b.index.data(), b.value.data()), sparselu_ok);
    const std::vector<double> x = RandomVector(80, 4);
    const std::vector<double> rhs = b.multiply(x, false);
    std::vector<double> lhs = filled(80, 0.0);
    ASSERT_EQ(sparselu_obj_solve_dense(&obj, rhs.data(), lhs.data(), 'N'), sparselu_ok);
    EXPECT_LT(MaxAbsDiff(lhs, x), 1e-10);
    // Two sparse solves in a row: the first result is cleared before the second.
    const std::vector<int> i1 = {3}, i2 = {40};
    const std::vector<double> v1 = {1.0}, v2 = {2.0};
    ASSERT_EQ(sparselu_obj_solve_sparse(&obj, 1, i1.data(), v1.data(), 'N'), sparselu_ok);
    ASSERT_EQ(sparselu_obj_solve_sparse(&obj, 1, i2.data(), v2.data(), 'N'), sparselu_ok);
    std::vector<double> e = filled(80, 0.0), want = filled(80, 0.0);
    at(e, 40) = 2.0;
    ASSERT_EQ(sparselu_obj_solve_dense(&obj, e.data(), want.data(), 'N'), sparselu_ok);
    // The whole vector is copied and compared, not only the listed positions, so an entry left
    // over from the first solve would be noticed.
    std::vector<double> got(obj.lhs, obj.lhs + 80);
    EXPECT_LT(MaxAbsDiff(got, want), 1e-12);
    // A column replacement through the object.
    std::vector<int> ai;
    std::vector<double> ax;
    b.column(10, ai, ax);
    ASSERT_EQ(sparselu_obj_solve_for_update(&obj, static_cast<int>(ai.size()), ai.data(), ax.data(), 'N', 1),
              sparselu_ok);
    // The same order as with the bare kernel: forward solve, transposed solve for the position,
    // update. Column 10 is replaced by itself, which is why the pivot passed below is exactly 1.
    const int col = 10;
    ASSERT_EQ(sparselu_obj_solve_for_update(&obj, 0, &col, nullptr, 'T', 0), sparselu_ok);
    EXPECT_EQ(sparselu_obj_update(&obj, 1.0), sparselu_ok);
    sparselu_obj_free(&obj);
    // After the release the count of the solution is -1, and the object refuses further work until
    // it is initialised again.
    EXPECT_EQ(obj.nzlhs, -1);
    EXPECT_EQ(sparselu_obj_factorize(&obj, b.begin.data(), b.end.data(), b.index.data(), b.value.data()),
              sparselu_invalid_object);
}

TEST(sparselu, object_of_dimension_zero_refuses_every_call) {
    lu_object obj;
    EXPECT_EQ(sparselu_obj_initialize(nullptr, 3), sparselu_argument_missing);
    EXPECT_EQ(sparselu_obj_initialize(&obj, -1), sparselu_invalid_argument);
    // Dimension 0 is accepted here, but the object holds nothing to work with, so the calls below
    // are refused just as they are after a release.
    ASSERT_EQ(sparselu_obj_initialize(&obj, 0), sparselu_ok);
    double x = 1;
    EXPECT_EQ(sparselu_obj_solve_dense(&obj, &x, &x, 'N'), sparselu_invalid_object);
    EXPECT_EQ(sparselu_obj_update(&obj, 1.0), sparselu_invalid_object);
    sparselu_obj_free(&obj);
}

}  // namespace
}  // namespace ipt
}  // namespace linh
