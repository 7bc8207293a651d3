// The Forrest-Tomlin basis: solves from LU factors, column replacements
// with their permutations and row etas, capacity and singular outcomes.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "solvers/kova/lu/fts_basis.h"
#include "solvers/kova/model/tests/engine_test_support.h"

namespace {

using namespace kova_test;
using zb::kova::fts_basis;

// The matrix b comes from the caller, which has to apply each column replacement to it as well as
// to the basis. A refused solve returns inf and so fails the comparison.
double residual(fts_basis& basis, const dense& b, const std::vector<double>& rhs) {
    zb::math::vec_t<double> x = to_vec(rhs);
    if (!basis.ftran(x)) return inf;
    double worst = max_difference(multiply(b, to_std(x)), rhs);
    zb::math::vec_t<double> y = to_vec(rhs);
    if (!basis.btran(y)) return inf;
    worst = std::max(worst, max_difference(multiply_transposed(b, to_std(y)), rhs));
    return worst;
}

void replace_column(dense& b, u64 q, const std::vector<double>& a) {
    for (u64 i = 0; i < b.size(); ++i) b[i][q] = a[i];
}

dense identity(u64 m) {
    dense b(m, std::vector<double>(m, 0.0));
    for (u64 i = 0; i < m; ++i) b[i][i] = 1.0;
    return b;
}

TEST(fts_basis, empty_and_identity_bases) {
    fts_basis basis;
    ASSERT_TRUE(basis.create_identity(0, 4));
    // A basis without rows accepts an empty vector and reports success, so callers need no special
    // case for it.
    zb::math::vec_t<double> x;
    EXPECT_TRUE(basis.ftran(x));
    EXPECT_TRUE(basis.btran(x));
    EXPECT_EQ(x.size(), 0u);
    ASSERT_TRUE(basis.create_identity(3, 4));
    x = to_vec({1, -2, 3});
    ASSERT_TRUE(basis.ftran(x));
    EXPECT_EQ(to_std(x), (std::vector<double>{1, -2, 3}));
    ASSERT_TRUE(basis.btran(x));
    EXPECT_EQ(to_std(x), (std::vector<double>{1, -2, 3}));
}

TEST(fts_basis, factors_from_lu_solve_and_multiply_back) {
    // B = L U with L = [[1, 0], [0.5, 1]] and U = [[2, 1], [0, 3]].
    zb::kova::lu_factors factors;
    // The permutations are the identity here. The unit diagonal of L is implied and the pivots of
    // U sit in diagonal, so lower and upper hold one entry each. The product has 0.5 * 1 + 3 = 3.5
    // in its last cell.
    factors.pivot_rows = {0, 1};
    factors.v_rows = {0, 1};
    factors.v_cols = {0, 1};
    factors.lower = to_sparse({{0, 0}, {0.5, 0}});
    factors.upper = to_sparse({{0, 1}, {0, 0}});
    factors.diagonal = {2, 3};
    fts_basis basis;
    ASSERT_TRUE(basis.create_from_lu(4, factors));
    EXPECT_LT(residual(basis, {{2, 1}, {1, 3.5}}, {1, 2}), 1e-15);

    const std::vector<double> x = {3, -1};
    zb::math::vec_t<double> v = to_vec(x);
    // Each solve is followed by the multiplication that undoes it, and the numbers are simple
    // enough to demand the very same vector back.
    basis.f_solve(v);
    basis.f_mult(v);
    EXPECT_EQ(to_std(v), x);
    basis.ft_solve(v);
    basis.ft_mult(v);
    EXPECT_EQ(to_std(v), x);
    zb::math::vec_t<double> rhs = to_vec(x);
    zb::math::vec_t<double> out(2, 0.0);
    ASSERT_TRUE(basis.v_solve(rhs, out));
    zb::math::vec_t<double> back;
    basis.v_mult(out, back);
    EXPECT_EQ(to_std(back), x);
    // The right-hand side is filled again so that the transposed solve does not depend on what the
    // solve before left in it.
    rhs = to_vec(x);
    ASSERT_TRUE(basis.vt_solve(rhs, out));
    basis.vt_mult(out, back);
    EXPECT_EQ(to_std(back), x);
}

TEST(fts_basis, column_replacements_from_the_identity) {
    const u64 m = 8;
    fts_basis basis;
    ASSERT_TRUE(basis.create_identity(m, 64));
    dense b = identity(m);
    std::mt19937 engine(3);
    u64 accepted = 0;
    for (int step = 0; step < 30; ++step) {
        const u64 q = std::uniform_int_distribution<u64>(0, m - 1)(engine);
        std::vector<double> a = random_vector(m, static_cast<std::uint32_t>(100 + step), 0.5);
        a[q] = 2.0 + a[q];  // keeps the new basis well away from singular
        // update takes the new column itself, not one already solved with the basis, as
        // BasisRepresentation::update does.
        ASSERT_EQ(basis.update(q, to_vec(a)), fts_basis::status_updated) << "step " << step;
        replace_column(b, q, a);
        ++accepted;
        EXPECT_LT(residual(basis, b, random_vector(m, static_cast<std::uint32_t>(7 + step))), 1e-9) << "step " << step;
        // Solving with a column of the basis gives the unit vector of its position, so this shows
        // that the new column sits at position q and nowhere else.
        zb::math::vec_t<double> unit = to_vec(a);
        ASSERT_TRUE(basis.ftran(unit));
        for (u64 i = 0; i < m; ++i) EXPECT_NEAR(unit.get(i), i == q ? 1.0 : 0.0, 1e-9);
    }
    // The run must have stored row etas and changed the order, or the round trips below would be
    // made on a basis as plain as the identity.
    EXPECT_GT(basis.nfs, 0u);
    EXPECT_TRUE(basis.v_factor.is_reordered);
    zb::math::vec_t<double> x = to_vec(random_vector(m, 5));
    const auto kept = to_std(x);
    basis.h_solve(x);
    basis.h_mult(x);
    for (u64 i = 0; i < m; ++i) EXPECT_NEAR(x.get(i), kept[i], 1e-12);
    basis.ht_solve(x);
    basis.ht_mult(x);
    for (u64 i = 0; i < m; ++i) EXPECT_NEAR(x.get(i), kept[i], 1e-12);
}

TEST(fts_basis, an_unchanged_column_needs_no_eta) {
    fts_basis basis;
    basis.create_identity(3, 2);
    // Column 1 of the identity is replaced by itself.
    EXPECT_EQ(basis.update(1, to_vec({0, 1, 0})), fts_basis::status_updated);
    EXPECT_EQ(basis.nfs, 0u);
    EXPECT_FALSE(basis.v_factor.is_reordered);
    // Entries only above the replaced position keep the order too.
    EXPECT_EQ(basis.update(2, to_vec({4, 0, 2})), fts_basis::status_updated);
    EXPECT_FALSE(basis.v_factor.is_reordered);
    EXPECT_LT(residual(basis, {{1, 0, 4}, {0, 1, 0}, {0, 0, 2}}, {1, 2, 3}), 1e-15);
}

TEST(fts_basis, a_cyclic_shift_moves_the_replaced_row_and_column_last) {
    zb::testing::log_capture log;
    fts_basis basis;
    basis.create_identity(3, 2);
    // The new column reaches down to row 2, so index 0 moves behind 1 and 2. In the order 1, 2, 0
    // the rows read (1, 0, 1), (0, 1, 1), (0, 0, 1). This is upper triangular as it stands, so
    // nothing is eliminated and nfs stays 0.
    EXPECT_EQ(basis.update(0, to_vec({1, 1, 1})), fts_basis::status_updated);
    basis.print_state("shift");
    EXPECT_TRUE(log.contains("fts_basis state [shift]: rows = 3; nfs = 0"));
    EXPECT_TRUE(log.contains("  pp_inv (U-row -> V-row): 1, 2, 0,"));
    EXPECT_TRUE(log.contains("  qq_ind (U-col -> V-col): 1, 2, 0,"));
    EXPECT_TRUE(log.contains("  U-row 2 (V-row 0): 0.000000, 0.000000, 1.000000,"));
    EXPECT_TRUE(log.contains("  U-row 0 (V-row 1): 1.000000, 0.000000, 1.000000,"));
    EXPECT_LT(residual(basis, {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}, {1, 2, 3}), 1e-15);
}

TEST(fts_basis, singular_replacements_and_a_full_eta_file) {
    zb::testing::log_capture log;
    fts_basis basis;
    basis.create_identity(3, 1);
    // The zero column is still put in place, with pivot 0, so the basis cannot solve afterwards
    // and has to be created anew.
    EXPECT_EQ(basis.update(1, to_vec({0, 0, 0})), fts_basis::status_singular);
    EXPECT_EQ(basis.vr_piv[1], 0.0);
    zb::math::vec_t<double> x = to_vec({1, 1, 1});
    EXPECT_FALSE(basis.ftran(x));
    EXPECT_TRUE(log.contains("fts_basis: zero pivot at V-row [1] (singular basis)."));

    // Capacity 1: the first update that needs a row eta stores it, the next
    // one reports the full file.
    basis.create_identity(3, 1);
    ASSERT_EQ(basis.update(0, to_vec({1, 2, 0})), fts_basis::status_updated);
    // The first replacement is handled by reordering alone. Now the block is [[1, 1], [2, 1]], and
    // the 2 below the diagonal must be eliminated with factor 2, which takes the one free eta and
    // leaves the pivot 1 - 2 = -1.
    ASSERT_EQ(basis.update(1, to_vec({1, 1, 0})), fts_basis::status_updated);
    EXPECT_EQ(basis.nfs, 1u);
    // This replacement needs another elimination and finds no room. The count stays at 1, and the
    // caller is expected to refactorise.
    EXPECT_EQ(basis.update(0, to_vec({1, 0, 1})), fts_basis::status_capacity);
    EXPECT_EQ(basis.nfs, 1u);

    // The capacity is checked even for an eta without entries.
    EXPECT_FALSE(basis.add_eta_factor(0, zb::zb_vector<fts_basis::cell_type>{}));
    EXPECT_TRUE(log.contains(
        "fts_basis: cannot add eta factor, capacity reached (nfs = 1, nfs_limit = 1); refactorization required."));
}

}  // namespace
