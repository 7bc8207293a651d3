// The L D L' factors: the sparse one restores its matrix under either pivot
// rule, solves against a known x, refuses what its rule refuses with the
// pivot named, and stops at its fill limit; the pivoted one ends a
// semidefinite matrix after its rank, where the fixed order meets a pivot
// of rounding's size.

#include "math/ldl_factor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using zb::math::ldl_outcome;
using zb::math::ldl_pivot_rule;
using zb::math::ldl_status;
using Dense = std::vector<std::vector<double>>;

std::size_t sz(int value) { return static_cast<std::size_t>(value); }

// A symmetric matrix as the factors read it: by columns, with either the
// strict upper triangle alone or both triangles (the entries below the
// diagonal are not read), and its diagonal apart.
struct matrix_input {
    int n = 0;
    std::vector<int> start = {0};
    std::vector<int> index;
    std::vector<double> value;
    std::vector<double> diagonal;
};

matrix_input input_of(const Dense& a, bool both_triangles = false) {
    matrix_input in;
    in.n = static_cast<int>(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i == k || a[i][k] == 0.0 || (i > k && !both_triangles)) continue;
            in.index.push_back(static_cast<int>(i));
            in.value.push_back(a[i][k]);
        }
        in.start.push_back(static_cast<int>(in.index.size()));
        in.diagonal.push_back(a[k][k]);
    }
    return in;
}

// The second-difference matrix of a chain, with an arrow column in front: a
// factor in the given order fills all of L.
Dense chain_with_arrow(int n, double chain_diagonal) {
    Dense q(sz(n), std::vector<double>(sz(n), 0.0));
    for (std::size_t i = 1; i < q.size(); i++) {
        q[i][i] = chain_diagonal;
        if (i + 1 < q.size()) q[i][i + 1] = q[i + 1][i] = -1;
        q[0][i] = q[i][0] = 0.005;
    }
    q[0][0] = 1;
    return q;
}

// M'M for M the n x n matrix of 0..n^2-1 row by row (the Hessian of a
// least-squares model): rank 2, integer entries exact in a double up to n =
// 1000. M_ri = n r + i, so (M'M)_ij = n^2 S2 + n S1 (i + j) + n i j with S1
// and S2 the sums of r and r^2.
Dense least_squares_hessian(int n) {
    const int64_t m = n;
    const int64_t s1 = m * (m - 1) / 2;
    const int64_t s2 = (m - 1) * m * (2 * m - 1) / 6;
    Dense p(sz(n), std::vector<double>(sz(n), 0.0));
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < m; ++j)
            p[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                static_cast<double>(m * m * s2 + m * s1 * (i + j) + m * i * j);
    return p;
}

// L D L' from the sparse factor's view.
Dense product(const zb::math::sparse_ldl& ldl) {
    const std::size_t n = sz(ldl.size());
    Dense l(n, std::vector<double>(n, 0.0));
    for (std::size_t j = 0; j < n; ++j) {
        l[j][j] = 1.0;
        const auto rows = ldl.column_rows(static_cast<int>(j));
        const auto values = ldl.column_values(static_cast<int>(j));
        for (std::size_t e = 0; e < rows.size(); ++e) l[sz(rows[e])][j] = values[e];
    }
    Dense a(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t j = 0; j < n; ++j) a[i][k] += l[i][j] * ldl.pivot(static_cast<int>(j)) * l[k][j];
    return a;
}

double largest_entry(const Dense& a) {
    double largest = 0.0;
    for (const auto& row : a)
        for (const double v : row) largest = std::max(largest, std::fabs(v));
    return largest;
}

TEST(ldl_factor, a_sparse_factor_restores_its_matrix_and_solves_against_a_known_x) {
    struct factor_case {
        const char* name;
        Dense matrix;
        ldl_pivot_rule rule;
        std::vector<double> pivots;  // empty: not checked
        int64_t entries_below;
    };
    const ldl_pivot_rule positive = ldl_pivot_rule::positive();
    const ldl_pivot_rule semidefinite = ldl_pivot_rule::semidefinite(zb::math::c_ldl_semidefinite_share);
    const factor_case cases[] = {
        // The second difference: pivots 2, 3/2, 4/3, 5/4, no fill.
        {"tridiagonal",
         {{2, -1, 0, 0}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}},
         positive,
         {2.0, 1.5, 4.0 / 3.0, 1.25},
         3},
        // Entries that meet only below the diagonal fill one entry in.
        {"fill in", {{4, 2, 2}, {2, 5, 0}, {2, 0, 5}}, positive, {4.0, 4.0, 3.75}, 3},
        // The hub of an arrow first fills the whole of L; last, none of it.
        {"arrow, hub first", chain_with_arrow(6, 3), positive, {}, 15},
        {"arrow, hub last", {{4, 0, 0, 1}, {0, 4, 0, 1}, {0, 0, 4, 1}, {1, 1, 1, 4}}, positive, {}, 3},
        // Semidefinite: (x0 + x1 + x2)^2 is one square, the other pivots 0
        // (the column of a zero pivot keeps its pattern, with zeros).
        {"rank one", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, semidefinite, {1.0, 0.0, 0.0}, 3},
        // A column without any entry spans nothing.
        {"empty column", {{4, 0, 2}, {0, 0, 0}, {2, 0, 2}}, semidefinite, {4.0, 0.0, 1.0}, 1},
        // A pivot of -1e-13, within the share of the largest diagonal, is 0.
        {"negative within the share", {{1, 1}, {1, 1 - 1e-13}}, semidefinite, {1.0, 0.0}, 1},
        {"definite, semidefinite rule", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, semidefinite, {2.0, 1.5, 4.0 / 3.0}, 2},
    };
    for (const factor_case& c : cases) {
        for (const bool both_triangles : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (both_triangles ? ", both triangles" : ", upper triangle"));
            const matrix_input in = input_of(c.matrix, both_triangles);
            zb::math::sparse_ldl ldl;
            ASSERT_TRUE(ldl.analyse(in.n, in.start, in.index, in.value));
            EXPECT_EQ(ldl.entries_below(), c.entries_below);
            const ldl_outcome outcome = ldl.factor(in.start, in.index, in.value, in.diagonal, c.rule);
            ASSERT_TRUE(outcome.factored()) << outcome.column;
            for (std::size_t k = 0; k < c.pivots.size(); ++k)
                EXPECT_NEAR(ldl.pivot(static_cast<int>(k)), c.pivots[k], 1e-12) << k;
            for (int k = 0; k < in.n; ++k) {
                const auto rows = ldl.column_rows(k);
                EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << "rows rise";
                EXPECT_TRUE(rows.empty() || rows.front() > k) << "below the diagonal";
            }
            const Dense restored = product(ldl);
            for (std::size_t i = 0; i < c.matrix.size(); ++i)
                for (std::size_t k = 0; k < c.matrix.size(); ++k)
                    EXPECT_NEAR(restored[i][k], c.matrix[i][k], 1e-12) << i << ", " << k;
            if (c.rule.kind != zb::math::ldl_pivot_kind::positive) continue;
            // A x for x = (1, -2, 3, ...) solves back to x.
            std::vector<double> x(c.matrix.size());
            for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(i + 1);
            std::vector<double> b(x.size(), 0.0);
            for (std::size_t i = 0; i < x.size(); ++i)
                for (std::size_t j = 0; j < x.size(); ++j) b[i] += c.matrix[i][j] * x[j];
            ldl.solve(b);
            for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(b[i], x[i], 1e-12) << i;
        }
    }
}

TEST(ldl_factor, a_pivot_the_rule_refuses_ends_the_factor_and_is_named) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ldl_pivot_rule positive = ldl_pivot_rule::positive();
    const ldl_pivot_rule semidefinite = ldl_pivot_rule::semidefinite(zb::math::c_ldl_semidefinite_share);
    Dense chain = chain_with_arrow(6, 3);
    chain[3][3] = 0.2;
    struct refused_case {
        const char* name;
        Dense matrix;
        ldl_pivot_rule rule;
        ldl_status status;
        int column;
        int reached;
        double pivot;
    };
    const refused_case cases[] = {
        {"indefinite", {{1, 2}, {2, 1}}, positive, ldl_status::refused, 1, -1, -3.0},
        {"indefinite, semidefinite rule", {{1, 2}, {2, 1}}, semidefinite, ldl_status::refused, 1, -1, -3.0},
        {"negative diagonal", {{1, 0}, {0, -1}}, semidefinite, ldl_status::refused, 1, -1, -1.0},
        // x0 x1 alone: a zero pivot whose column a later row reaches.
        {"zero pivot reached", {{0, 1}, {1, 1}}, semidefinite, ldl_status::refused, 1, 0, 1.0},
        {"zero pivot, positive rule", {{0, 1}, {1, 1}}, positive, ldl_status::refused, 0, -1, 0.0},
        // The chain's fourth pivot goes below zero, past a fill of the hub.
        // (negative; its value not written out here: nan).
        {"deep in a chain", chain, positive, ldl_status::refused, 3, -1, nan},
        {"below the floor", {{1, 0}, {0, 0.4}}, ldl_pivot_rule::positive(0.0, 0.5), ldl_status::refused, 1, -1, 0.4},
        // 1e-13 is positive but within 1e-12 of its diagonal.
        {"below the share",
         {{1, 1}, {1, 1 + 1e-13}},
         ldl_pivot_rule::positive(1e-12),
         ldl_status::refused,
         1,
         -1,
         1e-13},
        {"not finite entry", {{1, nan}, {nan, 1}}, semidefinite, ldl_status::not_finite, 1, -1, 0.0},
        {"not finite diagonal", {{1, 0}, {0, inf}}, positive, ldl_status::not_finite, 1, -1, 0.0},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        const matrix_input in = input_of(c.matrix);
        zb::math::sparse_ldl ldl;
        ASSERT_TRUE(ldl.analyse(in.n, in.start, in.index, in.value));
        const ldl_outcome outcome = ldl.factor(in.start, in.index, in.value, in.diagonal, c.rule);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.column, c.column);
        EXPECT_EQ(outcome.reached, c.reached);
        if (c.status != ldl_status::refused) continue;
        if (std::isnan(c.pivot)) {
            EXPECT_LT(outcome.pivot, 0.0);
        } else {
            EXPECT_NEAR(outcome.pivot, c.pivot, 1e-6 * std::fabs(c.pivot) + 1e-16);
        }
    }
}

TEST(ldl_factor, the_analysis_refuses_a_factor_past_its_fill_limit) {
    const matrix_input arrow = input_of(chain_with_arrow(6, 3));
    zb::math::sparse_ldl ldl;
    EXPECT_FALSE(ldl.analyse(arrow.n, arrow.start, arrow.index, arrow.value, 14));
    EXPECT_EQ(ldl.size(), 0) << "nothing analysed";
    EXPECT_TRUE(ldl.analyse(arrow.n, arrow.start, arrow.index, arrow.value, 15));
    EXPECT_EQ(ldl.entries_below(), 15);
    // The same arrow with its hub last keeps its three entries.
    const matrix_input last = input_of({{4, 0, 0, 1}, {0, 4, 0, 1}, {0, 0, 4, 1}, {1, 1, 1, 4}});
    EXPECT_TRUE(ldl.analyse(last.n, last.start, last.index, last.value, 3));
    // Zero entries are no part of the pattern.
    matrix_input zeros = last;
    std::fill(zeros.value.begin(), zeros.value.end(), 0.0);
    EXPECT_TRUE(ldl.analyse(zeros.n, zeros.start, zeros.index, zeros.value, 0));
}

// x'Ax = sum_k d_k (l_k'x)^2 as the pivoted factor gives it.
Dense pivoted_product(const zb::math::pivoted_ldl_factor& factor) {
    const std::size_t n = sz(factor.n);
    Dense a(n, std::vector<double>(n, 0.0));
    for (int k = 0; k < factor.rank(); ++k) {
        const auto l = factor.column(k);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) a[i][j] += factor.pivots[sz(k)] * l[i] * l[j];
    }
    return a;
}

TEST(ldl_factor, diagonal_pivoting_ends_a_semidefinite_block_after_its_rank) {
    struct pivoted_case {
        const char* name;
        Dense matrix;
        int rank;
        int first;  // the first pivot's column
    };
    const pivoted_case cases[] = {
        {"definite", {{2, -1, 0, 0}, {-1, 3, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}}, 4, 1},
        {"rank one", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1, 0},
        {"least squares, n = 10", least_squares_hessian(10), 2, 9},
        // At n = 1000 the block's order has a second pivot of 7.5e-13 of the
        // first, below the rounding threshold: the order refuses it.
        {"least squares, n = 1000", least_squares_hessian(1000), 2, 999},
    };
    for (const pivoted_case& c : cases) {
        SCOPED_TRACE(c.name);
        const matrix_input in = input_of(c.matrix);
        zb::math::pivoted_ldl_factor factor;
        const ldl_outcome outcome = zb::math::pivoted_ldl(in.n, in.start, in.index, in.value, in.diagonal,
                                                          zb::math::c_ldl_semidefinite_share, in.n, factor);
        ASSERT_TRUE(outcome.factored()) << outcome.column << ", " << outcome.reached << ": " << outcome.pivot;
        ASSERT_EQ(factor.rank(), c.rank);
        EXPECT_EQ(factor.order.front(), c.first) << "the largest diagonal first";
        for (int k = 0; k < factor.rank(); ++k) {
            EXPECT_GT(factor.pivots[sz(k)], 0.0);
            EXPECT_EQ(factor.column(k)[sz(factor.order[sz(k)])], 1.0);
            for (int earlier = 0; earlier < k; ++earlier)
                EXPECT_EQ(factor.column(k)[sz(factor.order[sz(earlier)])], 0.0);
        }
        const Dense restored = pivoted_product(factor);
        const double scale = largest_entry(c.matrix);
        for (std::size_t i = 0; i < c.matrix.size(); ++i)
            for (std::size_t j = 0; j < c.matrix.size(); ++j)
                ASSERT_NEAR(restored[i][j], c.matrix[i][j], 1e-13 * scale) << i << ", " << j;
    }
    const matrix_input in = input_of(least_squares_hessian(1000));
    zb::math::sparse_ldl ldl;
    ASSERT_TRUE(ldl.analyse(in.n, in.start, in.index, in.value));
    const ldl_outcome in_order = ldl.factor(in.start, in.index, in.value, in.diagonal,
                                            ldl_pivot_rule::semidefinite(zb::math::c_ldl_semidefinite_share));
    EXPECT_EQ(in_order.status, ldl_status::refused) << "the second pivot taken as rounding";
}

TEST(ldl_factor, diagonal_pivoting_refuses_what_is_not_semidefinite_or_past_its_rank) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct refused_case {
        const char* name;
        Dense matrix;
        int max_rank;
        ldl_status status;
        int column;
        int reached;
        double entry;
    };
    const refused_case cases[] = {
        // The first pivot leaves 1 - 4 = -3.
        {"indefinite", {{1, 2}, {2, 1}}, 2, ldl_status::refused, 1, 1, -3.0},
        // No diagonal to pivot on, but an entry off it.
        {"zero diagonal", {{0, 1}, {1, 0}}, 2, ldl_status::refused, 0, 1, 1.0},
        {"past the rank", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, 2, ldl_status::too_much_fill, -1, -1, 0.0},
        {"not finite", {{1, nan}, {nan, 1}}, 2, ldl_status::not_finite, 1, -1, 0.0},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        const matrix_input in = input_of(c.matrix);
        zb::math::pivoted_ldl_factor factor;
        factor.pivots = {1.0};
        const ldl_outcome outcome = zb::math::pivoted_ldl(in.n, in.start, in.index, in.value, in.diagonal,
                                                          zb::math::c_ldl_semidefinite_share, c.max_rank, factor);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.column, c.column);
        EXPECT_EQ(outcome.reached, c.reached);
        if (c.status == ldl_status::refused) {
            EXPECT_DOUBLE_EQ(outcome.pivot, c.entry);
        }
        EXPECT_EQ(factor.rank(), 0) << "nothing half-made";
    }
}

}  // namespace
