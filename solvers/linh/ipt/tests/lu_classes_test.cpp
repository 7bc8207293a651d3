// The LU interfaces over the kernel: the kernel's own update (SparseLu) and
// the Forrest-Tomlin update over fresh kernel factors, checked against
// dense references through a sequence of exchanges; the indexed vector.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/forrest_tomlin.h"
#include "solvers/linh/ipt/indexed_vector.h"
#include "solvers/linh/ipt/lu_update.h"
#include "solvers/linh/ipt/sparselu_wrapper.h"
#include "solvers/linh/ipt/tests/lu_reference.h"

namespace linh::ipt {
namespace {

using testing::at;
using testing::CscMatrix;
using testing::Dense;
using testing::entry;
using testing::FromDense;
using testing::RandomSparseDense;
using testing::RandomVector;
using testing::Zeros;

// Runs one set of checks over two ways of updating an LU factorization, then tests particular to
// one class, then the indexed vector. Each LuKind pairs a test name with a factory, so every
// parameterized test builds its own object and sees it only through LuUpdate. Matrices start
// dense, become compressed columns for Factorize, and right-hand sides are made by multiplying a
// known x, so a solve is judged against x itself. A column exchange goes in a fixed order:
// FtranForUpdate with the new column, BtranForUpdate with the position, then Update with the
// pivot.
struct LuKind {
    const char* name;
    std::function<std::unique_ptr<LuUpdate>(const Control&, int)> make;
};

std::vector<LuKind> LuKinds() {
    return {{"kernel_update", [](const Control& c, int m) { return std::make_unique<SparseLu>(c, m); }},
            {"forrest_tomlin", [](const Control& c, int m) {
                 // The ForrestTomlin constructor takes the kernel out of this named pointer and
                 // leaves it null, so the pointer must be an lvalue and cannot be used afterwards.
                 std::unique_ptr<LuFactorization> kernel = std::make_unique<SparseLuKernel>();
                 return std::make_unique<ForrestTomlin>(c, m, kernel);
             }}};
}

Vector ToVector(const std::vector<double>& x) {
    Vector v(static_cast<int>(x.size()));
    for (int i = 0; i < v.size(); ++i) v[i] = at(x, i);
    return v;
}

// The length comes from a, so b must have at least as many entries.
double MaxDiff(const Vector& a, const std::vector<double>& b) {
    double d = 0;
    for (int i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - at(b, i)));
    return d;
}

// The result is 0 for a plain success; otherwise it carries flags such as kLuSingular, which the
// tests pick out with a mask.
int Factorize(LuUpdate& lu, const CscMatrix& b, bool strict = false) {
    return lu.Factorize(b.begin.data(), b.end.data(), b.index.data(), b.value.data(), strict);
}

class LuClasses : public ::testing::TestWithParam<LuKind> {
protected:
    Control control_;
};

TEST_P(LuClasses, solves_match_the_matrix_for_both_directions_and_in_place) {
    const int m = 60;
    const CscMatrix b = FromDense(RandomSparseDense(m, 3, 5));
    auto lu = GetParam().make(control_, m);
    EXPECT_EQ(Factorize(*lu, b), 0);
    EXPECT_EQ(lu->updates(), 0);
    EXPECT_GT(lu->fill_factor(), 0.0);
    const std::vector<double> x = RandomVector(m, 3);
    for (char trans : {'N', 'T'}) {
        // For 'T' the product is B'x, so each direction has its own right-hand side with the same
        // solution x.
        Vector rhs = ToVector(b.multiply(x, trans == 'T'));
        Vector lhs(m);
        lu->SolveDense(rhs, lhs, trans);
        EXPECT_LT(MaxDiff(lhs, x), 1e-10) << trans;
        // Input and output are the same vector here. The solve above wrote only to lhs, so rhs
        // must still hold the product; a change to it there would show up as a wrong result now.
        lu->SolveDense(rhs, rhs, trans);
        EXPECT_LT(MaxDiff(rhs, x), 1e-10) << trans;
    }
}

TEST_P(LuClasses, singular_matrix_reports_the_dependent_position_and_factors_with_a_unit_column) {
    Dense a = RandomSparseDense(8, 2, 9);
    for (int i = 0; i < 8; ++i) entry(a, i, 3) = 0.0;  // an empty column
    const CscMatrix b = FromDense(a);
    auto lu = GetParam().make(control_, 8);
    // Only the singular bit is compared, so other flags may be set beside it.
    EXPECT_EQ(Factorize(*lu, b) & kLuSingular, kLuSingular);
    SparseMatrix L, U;
    // The permutations are passed as raw arrays and need their full size beforehand, while
    // dependent is passed as a vector and can start empty.
    std::vector<int> rowperm(8), colperm(8), dependent;
    lu->GetFactors(&L, &U, rowperm.data(), colperm.data(), &dependent);
    // The dependent column is moved to the last position. The list holds positions, not column
    // numbers: position 7 stands for column 3 through colperm.
    ASSERT_EQ(dependent, std::vector<int>{7});
    EXPECT_EQ(at(colperm, 7), 3);
    // L*U reproduces B(rowperm, colperm) with e_7 in position 7.
    for (int k = 0; k < 8; ++k) {
        Vector col(8);
        for (int p = U.begin(k); p < U.end(k); ++p) col[U.index(p)] = U.value(p);
        Vector lcol = col;
        // L is stored without its unit diagonal, so lcol starts as the column of U and gains the
        // rest. Going down from 7 keeps lcol[t] at its U value until it is used. With U entries 2
        // and 3 in rows 0 and 1 and L(1,0) = 0.5, step 0 adds 1 to row 1, giving 4.
        for (int t = 7; t >= 0; --t)
            for (int p = L.begin(t); p < L.end(t); ++p) lcol[L.index(p)] += L.value(p) * lcol[t];
        for (int i = 0; i < 8; ++i) {
            const double want = k == 7 ? (i == 7 ? 1.0 : 0.0) : entry(a, at(rowperm, i), at(colperm, k));
            EXPECT_NEAR(lcol[i], want, 1e-12) << "row " << i << " position " << k;
        }
    }
}

// Random exchanges against the explicitly changed matrix, including the
// same position replaced twice in a row.
TEST_P(LuClasses, exchanges_solve_like_a_fresh_factorization) {
    const int m = 40;
    Dense a = RandomSparseDense(m, 3, 17);
    auto lu = GetParam().make(control_, m);
    ASSERT_EQ(Factorize(*lu, FromDense(a)), 0);
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> pick(0, m - 1);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    int done = 0, last = 0;
    for (int step = 0; step < 60; ++step) {
        // The dense copy holds every accepted exchange, so a fresh factorization can start from it
        // at any step.
        if (lu->NeedFreshFactorization()) {
            ASSERT_EQ(Factorize(*lu, FromDense(a)), 0);
        }
        // Every seventh step replaces the position of the step before again.
        const int p = step % 7 == 1 ? last : pick(gen);
        // Recorded before the pivot test below, so a repeated position may follow a step that was
        // skipped.
        last = p;
        // The old column plus a sparse perturbation: a pivot near 1, mostly.
        std::vector<double> col = testing::filled(m, 0.0);
        for (int i = 0; i < m; ++i) at(col, i) = entry(a, i, p);
        // The old column alone would give the unit vector of p and hence pivot 1. The perturbation
        // adds row p of the inverse times the three changes.
        for (int t = 0; t < 3; ++t) at(col, pick(gen)) += val(gen);
        std::vector<int> ai;
        std::vector<double> ax;
        for (int i = 0; i < m; ++i)
            if (at(col, i) != 0) ai.push_back(i), ax.push_back(at(col, i));
        IndexedVector ftran(m), btran(m);
        lu->FtranForUpdate(static_cast<int>(ai.size()), ai.data(), ax.data(), ftran);
        double fmax = 0;
        for (int i = 0; i < m; ++i) fmax = std::max(fmax, std::fabs(ftran[i]));
        // Skipping leaves both the factors and the dense copy at the old matrix; the next step
        // begins again with its own FtranForUpdate.
        if (std::fabs(ftran[p]) < 0.1 * fmax) continue;  // a pivot no caller would take
        lu->BtranForUpdate(p, btran);
        // Row p of B^-1 times a equals the pivot.
        double dot = 0;
        // The two solves reach the pivot by different routes, one through the new column and one
        // through row p of the inverse, so they must agree before Update is given the value.
        for (size_t t = 0; t < ai.size(); ++t) dot += btran[ai[t]] * ax[t];
        EXPECT_NEAR(dot, ftran[p], 1e-9 * (1 + std::fabs(ftran[p])));
        const int before = lu->updates();
        ASSERT_EQ(lu->Update(ftran[p]), 0) << "step " << step;
        EXPECT_EQ(lu->updates(), before + 1);
        ++done;
        // The whole column is cleared first, since an old entry may have no counterpart in the new
        // pattern.
        for (int i = 0; i < m; ++i) entry(a, i, p) = 0;
        for (size_t t = 0; t < ai.size(); ++t) entry(a, ai[t], p) = ax[t];
        const CscMatrix b = FromDense(a);
        const std::vector<double> x = RandomVector(m, static_cast<unsigned>(step));
        for (char trans : {'N', 'T'}) {
            Vector rhs = ToVector(b.multiply(x, trans == 'T'));
            lu->SolveDense(rhs, rhs, trans);
            EXPECT_LT(MaxDiff(rhs, x), 1e-8) << "step " << step << trans;
        }
    }
    // Guards against the pivot test skipping so many of the 60 steps that little is checked.
    EXPECT_GT(done, 40);
}

TEST_P(LuClasses, update_that_makes_the_matrix_singular_returns_minus_one) {
    const int m = 10;
    const Dense a = RandomSparseDense(m, 2, 23);
    const CscMatrix b = FromDense(a);
    auto lu = GetParam().make(control_, m);
    ASSERT_EQ(Factorize(*lu, b), 0);
    // Position 2 replaced by a copy of column 6.
    std::vector<int> ai;
    std::vector<double> ax;
    b.column(6, ai, ax);
    IndexedVector ftran(m);
    lu->FtranForUpdate(static_cast<int>(ai.size()), ai.data(), ax.data(), ftran);
    lu->BtranForUpdate(2);
    // Column 6 is still in the matrix, so its solve gives the unit vector of position 6 and the
    // pivot at position 2 is exactly 0.
    EXPECT_EQ(lu->Update(0.0), -1);
    // The failed update is counted as well.
    EXPECT_EQ(lu->updates(), 1);
}

TEST_P(LuClasses, a_new_column_without_an_entry_at_the_replaced_position_of_u_is_accepted) {
    // Column 0 of an upper triangular B replaced by (0, 1, 0): the spike
    // has nothing at the replaced position, the row eta makes the pivot.
    auto lu = GetParam().make(control_, 3);
    ASSERT_EQ(Factorize(*lu, FromDense({{2, 1, 0}, {0, 3, 0}, {0, 0, 4}})), 0);
    const int ai = 1;
    const double ax = 1.0;
    IndexedVector ftran(3);
    lu->FtranForUpdate(1, &ai, &ax, ftran);
    // Row 1 gives 3 x1 = 1, so x1 = 1/3; row 0 gives 2 x0 + 1/3 = 0, so x0 = -1/6. The pivot is
    // nonzero, and the determinant goes from 24 to -4.
    EXPECT_NEAR(ftran[0], -1.0 / 6, 1e-15);
    lu->BtranForUpdate(0);
    EXPECT_EQ(lu->Update(ftran[0]), 0);
    const CscMatrix b = FromDense({{0, 1, 0}, {1, 3, 0}, {0, 0, 4}});
    const std::vector<double> x = {1.0, -2.0, 3.0};
    for (char trans : {'N', 'T'}) {
        Vector rhs = ToVector(b.multiply(x, trans == 'T'));
        lu->SolveDense(rhs, rhs, trans);
        EXPECT_LT(MaxDiff(rhs, x), 1e-14) << trans;
    }
}

TEST_P(LuClasses, update_with_a_wrong_pivot_fails_its_stability_check) {
    const int m = 10;
    const CscMatrix b = FromDense(RandomSparseDense(m, 2, 29));
    auto lu = GetParam().make(control_, m);
    ASSERT_EQ(Factorize(*lu, b), 0);
    std::vector<int> ai;
    std::vector<double> ax;
    b.column(4, ai, ax);
    lu->FtranForUpdate(static_cast<int>(ai.size()), ai.data(), ax.data());
    lu->BtranForUpdate(4);
    // Column 4 is replaced by itself, so the true pivot is 1 and the given 1.5 contradicts the
    // factors. The result 1 is distinct from the -1 of a singular update.
    EXPECT_EQ(lu->Update(1.5), 1);
}

TEST_P(LuClasses, a_matrix_with_a_nan_entry_raises_a_logic_error) {
    Dense a = RandomSparseDense(6, 2, 31);
    // A NaN compares unequal to zero, so FromDense stores it and it reaches the factorization.
    entry(a, 2, 4) = std::nan("");
    auto lu = GetParam().make(control_, 6);
    EXPECT_THROW(Factorize(*lu, FromDense(a)), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(ipt, LuClasses, ::testing::ValuesIn(LuKinds()),
                         [](const ::testing::TestParamInfo<LuKind>& k) { return k.param.name; });

TEST(ipt_lu, strict_absolute_pivot_test_takes_out_a_tiny_column) {
    const Dense a = {{1, 0, 0}, {0, 1e-5, 0}, {0, 0, 2}};
    const CscMatrix b = FromDense(a);
    Control control;
    SparseLu lu(control, 3);
    EXPECT_EQ(Factorize(lu, b, false), 0);
    EXPECT_EQ(Factorize(lu, b, true) & kLuSingular, kLuSingular);
    std::vector<int> dependent;
    // Factors and permutations can be left out with null pointers when only the dependent
    // positions are wanted.
    lu.GetFactors(nullptr, nullptr, nullptr, nullptr, &dependent);
    EXPECT_EQ(dependent, std::vector<int>{2});
    SparseLuKernel kernel;
    SparseMatrix L, U;
    std::vector<int> rowperm, colperm;
    kernel.Factorize(3, b.begin.data(), b.end.data(), b.index.data(), b.value.data(), 0.1, true, &L, &U, &rowperm,
                     &colperm, &dependent);
    EXPECT_EQ(dependent, std::vector<int>{2});
    // Position 2 holds column 1, the one with the 1e-5 entry.
    EXPECT_EQ(at(colperm, 2), 1);
    kernel.Factorize(3, b.begin.data(), b.end.data(), b.index.data(), b.value.data(), 0.1, false, &L, &U, &rowperm,
                     &colperm, &dependent);
    // The list still held position 2 from the strict call, so the kernel has to empty it.
    EXPECT_TRUE(dependent.empty());
    EXPECT_LT(kernel.stability(), 1e-14);
}

TEST(ipt_lu, kernel_update_asks_for_refactorization_once_row_etas_pile_up) {
    // Dense matrix and dense replacements: nearly every update stores a row
    // eta, so the advice must come at the latest when their count reaches m.
    const int m = 5;
    Dense a = Zeros(m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) entry(a, i, j) = i == j ? 8.0 : 1.0 + 0.1 * i;
    Control control;
    SparseLu lu(control, m);
    ASSERT_EQ(Factorize(lu, FromDense(a)), 0);
    int updates = 0;
    // The cap of 15 updates ends the loop if the advice never comes, and the last check then
    // fails.
    while (!lu.NeedFreshFactorization() && updates < 3 * m) {
        const int p = updates % m;
        std::vector<int> ai;
        std::vector<double> ax;
        // At most 14 updates precede a column, so its four other entries stay at or below 1.9 and
        // sum to at most 7.6, under the 9 on the diagonal. The matrix therefore stays nonsingular.
        for (int i = 0; i < m; ++i) ai.push_back(i), ax.push_back(i == p ? 9.0 : 0.5 + 0.1 * updates);
        IndexedVector ftran(m);
        lu.FtranForUpdate(m, ai.data(), ax.data(), ftran);
        lu.BtranForUpdate(p);
        ASSERT_EQ(lu.Update(ftran[p]), 0);
        ++updates;
    }
    EXPECT_TRUE(lu.NeedFreshFactorization());
    EXPECT_LT(updates, 3 * m);
}

TEST(ipt_lu, forrest_tomlin_keeps_updating_without_advice_for_99_updates) {
    const int m = 6;
    Dense a = Zeros(m);
    for (int i = 0; i < m; ++i) entry(a, i, i) = 2.0;
    Control control;
    std::unique_ptr<LuFactorization> kernel = std::make_unique<SparseLuKernel>();
    ForrestTomlin lu(control, m, kernel);
    EXPECT_EQ(kernel, nullptr);
    ASSERT_EQ(Factorize(lu, FromDense(a)), 0);
    for (int k = 0; k < 99; ++k) {
        // A dense replacement of position 0 each time: the etas grow fast.
        std::vector<int> ai;
        std::vector<double> ax;
        for (int i = 0; i < m; ++i) ai.push_back(i), ax.push_back(i == 0 ? 3.0 : 0.25);
        IndexedVector ftran(m);
        lu.FtranForUpdate(m, ai.data(), ax.data(), ftran);
        lu.BtranForUpdate(0);
        // The first pivot is 3/2 = 1.5; from then on the column replaces itself and the pivot is
        // 1.
        ASSERT_EQ(lu.Update(ftran[0]), 0);
        EXPECT_FALSE(lu.NeedFreshFactorization()) << k;
    }
}

// ---- indexed vector ----

TEST(ipt_indexed_vector, sparsity_follows_the_tenth_of_the_dimension) {
    IndexedVector v(10);
    EXPECT_EQ(v.nnz(), 0);
    EXPECT_TRUE(v.sparse());
    v.set_to_zero();
    EXPECT_EQ(v.nnz(), 0);

    v[3] = 1.0;
    // Writing an element does not record its index; the caller fills the pattern and sets the
    // count itself. One entry of ten still counts as sparse, two do not.
    v.pattern()[0] = 3;
    v.set_nnz(1);
    EXPECT_TRUE(v.sparse());
    v[7] = 2.0;
    v.pattern()[1] = 7;
    v.set_nnz(2);
    EXPECT_FALSE(v.sparse());
    v[5] = 4.0;  // not listed: the dense clear removes it too
    v.set_to_zero();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(v[i], 0.0);
    EXPECT_EQ(v.nnz(), 0);

    v[1] = 1.0;
    // Without a known pattern the vector counts as dense, and clearing it brings back a valid,
    // empty pattern.
    v.MarkPatternUnknown();
    EXPECT_FALSE(v.sparse());
    v.set_to_zero();
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v.nnz(), 0);
}

TEST(ipt_indexed_vector, dot_uses_the_pattern_only_when_sparse) {
    IndexedVector v(20);
    Vector y(20, 1.0);
    v[4] = 2.0;
    v[9] = 5.0;  // stale value outside the pattern
    v.pattern()[0] = 4;
    v.set_nnz(1);
    // With y all ones, the listed entry alone gives 2; once the pattern is unknown, the full sum
    // is 2 + 5 = 7.
    EXPECT_EQ(Dot(v, y), 2.0);
    v.MarkPatternUnknown();
    EXPECT_EQ(Dot(v, y), 7.0);
    EXPECT_THROW(IndexedVector(-1), std::length_error);
}

}  // namespace
}  // namespace linh::ipt
