// The sparse factor S = L D L' a large block of a quadratic objective goes
// to the library with: the product restores S, a singular S gets zero
// pivots, and a matrix that is not semidefinite, not finite, or whose factor
// fills in beyond its limit is refused.

#include "solvers/scip/sc_quadratic_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using scipa::ldl_factor;
using scipa::ldl_outcome;
using scipa::sparse_column;

// A dense symmetric matrix by rows, as the entries (i, k), i <= k, of each
// column k (zeros left out).
std::vector<sparse_column> upper_of(const std::vector<std::vector<double>>& dense) {
    std::vector<sparse_column> upper(dense.size());
    for (std::size_t k = 0; k < dense.size(); ++k)
        for (std::size_t i = 0; i <= k; ++i)
            if (dense[i][k] != 0.0) upper[k].emplace_back(i, dense[i][k]);
    return upper;
}

// (L D L')(i, k) from the factor.
std::vector<std::vector<double>> product(const ldl_factor& factor) {
    const std::size_t n = factor.pivots.size();
    std::vector<std::vector<double>> l(n, std::vector<double>(n, 0.0));
    for (std::size_t j = 0; j < n; ++j) {
        l[j][j] = 1.0;
        for (const auto& [i, value] : factor.below[j]) l[i][j] = value;
    }
    std::vector<std::vector<double>> s(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t j = 0; j < n; ++j) s[i][k] += l[i][j] * factor.pivots[j] * l[k][j];
    return s;
}

TEST(quadratic_factor, a_semidefinite_matrix_factors_sparsely_and_its_product_restores_it) {
    struct factor_case {
        const char* name;
        std::vector<std::vector<double>> matrix;
        std::vector<double> pivots;
        std::size_t entries_below;
    };
    const factor_case cases[] = {
        // The second difference: pivots 2, 3/2, 4/3, 5/4, no fill.
        {"tridiagonal", {{2, -1, 0, 0}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}}, {2.0, 1.5, 4.0 / 3.0, 1.25}, 3},
        // (x0 + x1 + x2)^2: one square, the other pivots zero.
        {"rank one", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {1.0, 0.0, 0.0}, 2},
        // A column without any entry spans nothing.
        {"empty column", {{4, 0, 2}, {0, 0, 0}, {2, 0, 2}}, {4.0, 0.0, 1.0}, 1},
        // Entries that meet only below the diagonal fill one entry in.
        {"fill in", {{4, 2, 2}, {2, 5, 0}, {2, 0, 5}}, {4.0, 4.0, 3.75}, 3},
    };
    for (const factor_case& c : cases) {
        SCOPED_TRACE(c.name);
        ldl_factor factor;
        ASSERT_EQ(scipa::factor_semidefinite(upper_of(c.matrix), 100, factor), ldl_outcome::factored);
        ASSERT_EQ(factor.pivots.size(), c.pivots.size());
        std::size_t below = 0;
        for (std::size_t k = 0; k < c.pivots.size(); ++k) {
            EXPECT_NEAR(factor.pivots[k], c.pivots[k], 1e-12) << k;
            below += factor.below[k].size();
            for (std::size_t p = 1; p < factor.below[k].size(); ++p)
                EXPECT_LT(factor.below[k][p - 1].first, factor.below[k][p].first) << "rows rise";
        }
        EXPECT_EQ(below, c.entries_below);
        const auto restored = product(factor);
        for (std::size_t i = 0; i < c.matrix.size(); ++i)
            for (std::size_t k = 0; k < c.matrix.size(); ++k) EXPECT_NEAR(restored[i][k], c.matrix[i][k], 1e-12);
    }
}

TEST(quadratic_factor, a_matrix_that_is_not_semidefinite_finite_or_sparse_is_refused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct refused_case {
        const char* name;
        std::vector<sparse_column> upper;
        std::size_t fill_limit;
        ldl_outcome outcome;
    };
    const refused_case cases[] = {
        {"indefinite", upper_of({{1, 2}, {2, 1}}), 10, ldl_outcome::not_semidefinite},
        {"negative diagonal", upper_of({{1, 0}, {0, -1}}), 10, ldl_outcome::not_semidefinite},
        // A zero pivot whose column reaches a later row: x0 x1 alone.
        {"zero pivot reached", upper_of({{0, 1}, {1, 1}}), 10, ldl_outcome::not_semidefinite},
        {"not finite", {{{0, nan}}}, 10, ldl_outcome::not_semidefinite},
        {"entry below the diagonal", {{{1, 1.0}}, {}}, 10, ldl_outcome::not_semidefinite},
        // An arrow whose hub comes first fills the whole lower triangle in.
        {"arrow, hub first", upper_of({{4, 1, 1, 1}, {1, 4, 0, 0}, {1, 0, 4, 0}, {1, 0, 0, 4}}), 5,
         ldl_outcome::too_much_fill},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        ldl_factor factor;
        factor.pivots = {1.0};
        EXPECT_EQ(scipa::factor_semidefinite(c.upper, c.fill_limit, factor), c.outcome);
        EXPECT_TRUE(factor.pivots.empty()) << "nothing half-made";
        EXPECT_TRUE(factor.below.empty());
    }
    // The same arrow with its hub last keeps its three entries.
    ldl_factor factor;
    EXPECT_EQ(scipa::factor_semidefinite(upper_of({{4, 0, 0, 1}, {0, 4, 0, 1}, {0, 0, 4, 1}, {1, 1, 1, 4}}), 3, factor),
              ldl_outcome::factored);
}

}  // namespace
