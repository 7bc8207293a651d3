// The sparse matrix: building, sorting, transposition, products and
// triangular solves, checked against dense references.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/ipt/sparse_matrix.h"
#include "solvers/linh/ipt/tests/common.h"
#include "solvers/linh/ipt/tests/lu_reference.h"

namespace linh::ipt {
namespace {

using testing::Dense;
using testing::kNaN;

// Adds stored entries up instead of assigning them, so a row stored twice in a column would show
// as its sum, and the order of entries within a column makes no difference. The transposition and
// row permutation tests rely on the latter, since they compare matrices whose columns are out of
// order.
Dense ToDense(const SparseMatrix& A) {
    Dense d(static_cast<std::size_t>(A.rows()), std::vector<double>(static_cast<std::size_t>(A.cols()), 0.0));
    for (int j = 0; j < A.cols(); j++)
        for (int p = A.begin(j); p < A.end(j); p++)
            d[static_cast<std::size_t>(A.index(p))][static_cast<std::size_t>(j)] += A.value(p);
    return d;
}

// Starts with zero columns and lets add_column close each one after its entries were queued. Rows
// are queued in ascending order, so the columns come out sorted, and zeros are not stored. The
// column count is a parameter because a Dense without rows could not tell it.
SparseMatrix ToSparse(const Dense& d, int ncol) {
    SparseMatrix A(static_cast<int>(d.size()), 0);
    for (int j = 0; j < ncol; j++) {
        for (std::size_t i = 0; i < d.size(); i++)
            if (d[i][static_cast<std::size_t>(j)] != 0.0)
                A.push_back(static_cast<int>(i), d[i][static_cast<std::size_t>(j)]);
        A.add_column();
    }
    return A;
}

// An entry is kept with probability `density` and then takes a second draw, mapped from [0, 1) to
// [-2, 2): a draw of 0.25 becomes -1. The results depend on how far the generator has already been
// advanced, so adding a draw changes all later matrices of a test.
SparseMatrix RandomMatrix(int m, int n, double density, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Dense d(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (auto& row : d)
        for (double& v : row)
            if (u(rng) < density) v = u(rng) * 4.0 - 2.0;
    return ToSparse(d, n);
}

TEST(ipt_sparse_matrix, default_and_resized_shapes) {
    SparseMatrix A;
    EXPECT_EQ(A.rows(), 0);
    EXPECT_EQ(A.cols(), 0);
    EXPECT_EQ(A.entries(), 0);
    EXPECT_TRUE(A.IsSorted());

    SparseMatrix B(2, 0);
    B.push_back(1, 3.0);
    B.add_column();
    B.push_back(0, 4.0);  // stays queued across resize
    // Resizing discards the stored column with its entry 3.0 and sets shape and capacity anew, but
    // the queue is separate from the columns: the 4.0 queued for row 0 is still waiting, hence a
    // queue size of 1 beside 0 entries.
    B.resize(3, 2, 5);
    EXPECT_EQ(B.rows(), 3);
    EXPECT_EQ(B.cols(), 2);
    EXPECT_EQ(B.entries(), 0);
    EXPECT_EQ(B.capacity(), 5);
    EXPECT_EQ(B.queue_size(), 1);
}

TEST(ipt_sparse_matrix, add_column_with_empty_or_cleared_queue_appends_empty_column) {
    SparseMatrix A(3, 0);
    A.add_column();
    A.push_back(0, 1.0);
    A.push_back(2, 2.0);
    A.clear_queue();
    A.add_column();
    A.push_back(2, 5.0);
    A.push_back(0, 6.0);
    A.add_column();
    EXPECT_EQ(A.cols(), 3);
    // Column 1 is empty because clear_queue threw away the two entries queued for it; only the
    // entries of column 2 were ever stored.
    EXPECT_EQ(A.end(1) - A.begin(1), 0);
    ASSERT_EQ(A.entries(), 2);
    EXPECT_EQ(A.index(0), 2);  // queue order kept, no sorting
    EXPECT_FALSE(A.IsSorted());
}

TEST(ipt_sparse_matrix, load_drops_zeros_keeps_nan_and_sorts) {
    // Column 0 covers positions 0 to 2 and column 1 positions 3 to 5, whose rows 5, 2, 7 are out
    // of order. Both signed zeros compare equal to 0.0 and are dropped, while NaN compares unequal
    // and stays, so 4 of the 6 input entries remain.
    const std::vector<int> begin = {0, 3}, end = {3, 6}, index = {0, 1, 2, 5, 2, 7};
    const std::vector<double> value = {0.0, -0.0, kNaN, 1.5, 2.5, 3.5};
    SparseMatrix A;
    A.LoadFromArrays(8, 2, begin.data(), end.data(), index.data(), value.data());
    ASSERT_EQ(A.entries(), 4);
    // The capacity follows the 6 entries of the input, not the 4 that survive.
    EXPECT_EQ(A.capacity(), 6);
    EXPECT_EQ(A.end(0) - A.begin(0), 1);
    EXPECT_TRUE(std::isnan(A.value(0)));
    // Column 1 was given as rows 5, 2, 7 and is read back as 2, 5, 7; the values must move along
    // with their rows, so 2.5 now comes before 1.5.
    EXPECT_EQ(A.index(1), 2);
    EXPECT_EQ(A.value(1), 2.5);
    EXPECT_EQ(A.index(2), 5);
    EXPECT_EQ(A.value(2), 1.5);
    EXPECT_EQ(A.index(3), 7);
    EXPECT_TRUE(A.IsSorted());
}

TEST(ipt_sparse_matrix, transpose_twice_sorts_and_restores) {
    SparseMatrix A(3, 0);
    A.push_back(2, 1.0);
    A.push_back(0, 2.0);
    A.add_column();
    A.push_back(1, 3.0);
    A.push_back(2, 4.0);
    A.add_column();
    // Column 0 of A holds row 2 before row 0. A transpose is sorted whatever the order of its
    // source, so transposing twice is a way of sorting the columns without changing the matrix.
    const SparseMatrix AT = Transpose(A);
    EXPECT_EQ(AT.rows(), 2);
    EXPECT_EQ(AT.cols(), 3);
    EXPECT_TRUE(AT.IsSorted());
    const SparseMatrix ATT = Transpose(AT);
    EXPECT_TRUE(ATT.IsSorted());
    EXPECT_EQ(ToDense(ATT), ToDense(A));
    EXPECT_EQ(ATT.index(0), 0);
    EXPECT_EQ(ATT.value(0), 2.0);
}

TEST(ipt_sparse_matrix, copy_permute_and_remove_diagonal) {
    const Dense d = {{1, 0, 2}, {3, 4, 0}, {0, 5, 6}};
    SparseMatrix A = ToSparse(d, 3);
    // The list names the source column for each new one, and a column may be taken more than once:
    // here column 2 comes first and again last.
    const SparseMatrix C = CopyColumns(A, {2, 0, 2});
    EXPECT_EQ(C.cols(), 3);
    EXPECT_EQ(ToDense(C), (Dense{{2, 1, 2}, {0, 3, 0}, {6, 0, 6}}));

    SparseMatrix P = A;
    // The permutation gives the new place of each old row: row 0 moves to row 2, row 1 to row 0
    // and row 2 to row 1. Reading it the other way round would give a different matrix for this
    // cyclic shift.
    PermuteRows(P, {2, 0, 1});
    EXPECT_EQ(ToDense(P), (Dense{{3, 4, 0}, {0, 5, 6}, {1, 0, 2}}));

    double diag[3] = {9, 9, 9};
    // The return value counts the diagonal entries taken out, and their values go to the array,
    // replacing the 9s.
    EXPECT_EQ(RemoveDiagonal(A, diag), 3);
    EXPECT_EQ(diag[0], 1.0);
    EXPECT_EQ(diag[1], 4.0);
    EXPECT_EQ(diag[2], 6.0);
    EXPECT_EQ(ToDense(A), (Dense{{0, 0, 2}, {3, 0, 0}, {0, 5, 0}}));
    // Removal closes the gaps in place: 3 entries are left but the room for the original 6 is
    // kept.
    EXPECT_EQ(A.capacity(), 6);

    double none[3] = {9, 9, 9};
    // With no diagonal left the call still writes the array, putting zeros where the 9s were.
    EXPECT_EQ(RemoveDiagonal(A, none), 0);
    EXPECT_EQ(none[0] + none[1] + none[2], 0.0);
}

TEST(ipt_sparse_matrix, products_match_dense_reference) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; trial++) {
        // The rows run through 1 to 6 and the columns through 1 to 7 in a different rhythm, so the
        // trials include wide, tall and square matrices.
        const int m = 1 + trial % 6, n = 1 + (trial * 3) % 7;
        const SparseMatrix A = RandomMatrix(m, n, 0.4, rng);
        const Dense d = ToDense(A);
        Vector xn(n), xm(m), D(n);
        for (int j = 0; j < n; j++) xn[j] = j - 1.5, D[j] = 0.5 + j;
        for (int i = 0; i < m; i++) xm[i] = 1.0 + i * i;

        // The targets start at 1 rather than 0, so a product that overwrote its target instead of
        // adding to it would fail the comparison.
        Vector y(m, 1.0);
        MultiplyAdd(A, xn, -1.0, y, 'N');
        Vector yt(n, 1.0);
        MultiplyAdd(A, xm, 2.0, yt, 't');
        Vector ny(m, 1.0);
        // Adds A * D^2 * A' * xm: D holds the unsquared scaling factors, which is why the
        // reference multiplies by D[j] twice. With a null pointer, as in the next call, the
        // scaling is left out.
        AddNormalProduct(A, D.data(), xm, ny);
        Vector ny0(m);
        AddNormalProduct(A, nullptr, xm, ny0);
        for (int i = 0; i < m; i++) {
            double ref = 1.0, nref = 1.0, nref0 = 0.0;
            for (int j = 0; j < n; j++) {
                ref -= d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * xn[j];
                // Entry j of A' * xm, the inner factor of the normal product, shared by the scaled
                // and the unscaled reference.
                double t = 0.0;
                for (int k = 0; k < m; k++) t += d[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] * xm[k];
                nref += d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * t * D[j] * D[j];
                nref0 += d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * t;
            }
            EXPECT_NEAR(y[i], ref, 1e-12);
            EXPECT_NEAR(ny[i], nref, 1e-10);
            EXPECT_NEAR(ny0[i], nref0, 1e-10);
        }
        for (int j = 0; j < n; j++) {
            double ref = 1.0;
            for (int i = 0; i < m; i++)
                ref += 2.0 * d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * xm[i];
            EXPECT_NEAR(yt[j], ref, 1e-12);
        }
    }
}

// A random triangular factor in the storage conventions: a stored diagonal
// first (lower) or last (upper) in each column, none when unit.
SparseMatrix RandomTriangular(int n, bool upper, bool unit, std::mt19937& rng, Dense& dense) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    dense.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    SparseMatrix T(n, 0);
    for (int j = 0; j < n; j++) {
        // Pivots have a magnitude of at least 1 and below 2, while off-diagonal values stay within
        // 0.5 of zero, so no division by a small pivot can spoil the comparison with the exact
        // solution.
        const double pivot = unit ? 1.0 : (u(rng) < 0.5 ? -1.0 : 1.0) * (1.0 + u(rng));
        dense[static_cast<std::size_t>(j)][static_cast<std::size_t>(j)] = pivot;
        // The position of this push decides the storage order: for a lower factor the pivot is
        // queued before the rows below it, for an upper one only after the loop over the rows
        // above it.
        if (!unit && !upper) T.push_back(j, pivot);
        for (int i = 0; i < n; i++) {
            if ((upper && i < j) || (!upper && i > j)) {
                if (u(rng) < 0.5) {
                    const double v = u(rng) - 0.5;
                    dense[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
                    T.push_back(i, v);
                }
            }
        }
        if (!unit && upper) T.push_back(j, pivot);
        T.add_column();
    }
    return T;
}

struct TriCase {
    std::string name;
    bool upper;
    bool unit;
    char trans;
};

class ipt_triangular_solve : public ::testing::TestWithParam<TriCase> {};

TEST_P(ipt_triangular_solve, solves_against_dense_product) {
    const TriCase& c = GetParam();
    std::mt19937 rng(11);
    for (int n : {1, 2, 5, 9}) {
        Dense d;
        const SparseMatrix T = RandomTriangular(n, c.upper, c.unit, rng, d);
        Vector x(n);
        // Every third entry is zero so that the count of nonzeros is worth testing: n = 5 gives 1,
        // 0, 3, 4, 0.
        for (int i = 0; i < n; i++) x[i] = (i % 3 == 1) ? 0.0 : 1.0 + i;
        Vector b(n);
        // Only T and t select the transpose; other letters, such as the x in one of the cases,
        // mean the plain solve.
        const bool trans = c.trans == 'T' || c.trans == 't';
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                b[i] += (trans ? d[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]
                               : d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) *
                        x[j];
        const int nz = TriangularSolve(T, b, c.trans, c.upper ? "upper" : "lower", c.unit ? 1 : 0);
        int expected_nz = 0;
        for (int i = 0; i < n; i++) {
            EXPECT_NEAR(b[i], x[i], 1e-10) << n << " " << i;
            // Counted on the computed solution rather than on x, since rounding may leave a tiny
            // nonzero where x is exactly zero.
            expected_nz += b[i] != 0.0;
        }
        EXPECT_EQ(nz, expected_nz);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, ipt_triangular_solve,
    ::testing::Values(TriCase{"lower_stored", false, false, 'N'}, TriCase{"lower_unit", false, true, 'n'},
                      TriCase{"upper_stored", true, false, 'N'}, TriCase{"upper_unit", true, true, 'x'},
                      TriCase{"lower_stored_trans", false, false, 'T'}, TriCase{"lower_unit_trans", false, true, 't'},
                      TriCase{"upper_stored_trans", true, false, 'T'}, TriCase{"upper_unit_trans", true, true, 't'}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_triangular_solve_edges, zero_rhs_and_empty_unit_factor) {
    // The diagonal is queued last in each column, as an upper solve with a stored diagonal expects
    // it.
    SparseMatrix U(2, 0);
    U.push_back(0, 2.0);
    U.add_column();
    U.push_back(0, 1.0);
    U.push_back(1, 4.0);
    U.add_column();
    Vector zero(2);
    EXPECT_EQ(TriangularSolve(U, zero, 'N', "Upper", 0), 0);
    EXPECT_EQ(zero[0], 0.0);
    EXPECT_EQ(zero[1], 0.0);

    const SparseMatrix I(3, 3);  // unit diagonal, no entries
    Vector b = {1.0, 0.0, -2.0};
    EXPECT_EQ(TriangularSolve(I, b, 'N', "lower", 1), 2);
    EXPECT_EQ(b[2], -2.0);
    EXPECT_EQ(NormestInverse(I, "lower", 1), 1.0);
}

TEST(ipt_sparse_matrix, lu_solves_and_norms) {
    // L unit lower (diagonal removed), U upper with diagonal last.
    const Dense l = {{1, 0, 0}, {0.5, 1, 0}, {-1, 2, 1}};
    const Dense u = {{2, 1, 0}, {0, -1, 3}, {0, 0, 4}};
    SparseMatrix L = ToSparse(l, 3);
    // The solves take L without its ones, and a null pointer says that the removed values are not
    // wanted.
    RemoveDiagonal(L, nullptr);
    const SparseMatrix U = ToSparse(u, 3);
    Dense lu(3, std::vector<double>(3, 0.0));
    for (std::size_t i = 0; i < 3; i++)
        for (std::size_t j = 0; j < 3; j++)
            for (std::size_t k = 0; k < 3; k++) lu[i][j] += l[i][k] * u[k][j];
    const Vector x = {1.0, -2.0, 0.5};
    Vector b(3), bt(3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            b[i] += lu[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * x[j];
            bt[i] += lu[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] * x[j];
        }
    // The forward solve undoes L*U and the backward solve its transpose, both overwriting the
    // right-hand side with x.
    ForwardSolve(L, U, b);
    BackwardSolve(L, U, bt);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(b[i], x[i], 1e-14);
        EXPECT_NEAR(bt[i], x[i], 1e-14);
    }

    // The column sums of |U| are 2, 2 and 7 and the row sums 3, 4 and 4, so the two norms differ
    // and cannot be mixed up unnoticed.
    EXPECT_EQ(Onenorm(U), 7.0);
    EXPECT_EQ(Infnorm(U), 4.0);
    EXPECT_EQ(Onenorm(SparseMatrix()), 0.0);
    EXPECT_EQ(Infnorm(SparseMatrix(0, 3)), 0.0);
    // inverse(U) = [[.5,.5,-.375],[0,-1,.75],[0,0,.25]]: 1-norm 1.5; the
    // estimate is a lower bound and finds it here.
    EXPECT_NEAR(NormestInverse(U, "upper", 0), 1.5, 1e-12);
}

}  // namespace
}  // namespace linh::ipt
