#include "solvers/scip/sc_quadratic_factor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace scipa {

namespace {

constexpr std::size_t c_no_parent = std::numeric_limits<std::size_t>::max();
// A pivot within this share of the largest diagonal of S is rounding: a
// pivot of a column S spans nothing of, or, below it, the sign of a matrix
// that is not semidefinite.
constexpr double c_pivot_share = 1e-11;

// The elimination tree of S (the parent of column j is the first row below
// j in column j of L) and the entries of each column of L below its
// diagonal. Row k of L holds the columns on the paths from the entries of
// column k of S up the tree to k.
std::size_t elimination_tree(const std::vector<sparse_column>& upper, std::vector<std::size_t>& parent) {
    const std::size_t n = upper.size();
    parent.assign(n, c_no_parent);
    std::vector<std::size_t> visited(n, c_no_parent);
    std::size_t fill = 0;
    for (std::size_t k = 0; k < n; ++k) {
        visited[k] = k;
        for (const auto& [i, value] : upper[k]) {
            for (std::size_t j = i; j < k && visited[j] != k; j = parent[j]) {
                if (parent[j] == c_no_parent) parent[j] = k;
                ++fill;
                visited[j] = k;
            }
        }
    }
    return fill;
}

}  // namespace

ldl_outcome factor_semidefinite(const std::vector<sparse_column>& upper, std::size_t fill_limit, ldl_factor& factor) {
    factor = ldl_factor();
    const std::size_t n = upper.size();
    double largest_diagonal = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        for (const auto& [i, value] : upper[k]) {
            if (!std::isfinite(value) || i > k) return ldl_outcome::not_semidefinite;
            if (i == k) largest_diagonal = std::max(largest_diagonal, std::fabs(value));
        }
    }
    std::vector<std::size_t> parent;
    if (elimination_tree(upper, parent) > fill_limit) return ldl_outcome::too_much_fill;
    const double tolerance = c_pivot_share * largest_diagonal;

    // Row by row: row k of L solves L(0:k, 0:k) D l = S(0:k, k) over the
    // columns of its pattern, taken in the order of the tree (each before its
    // ancestors), so each update reaches a column not yet used.
    ldl_factor out;
    out.below.resize(n);
    out.pivots.assign(n, 0.0);
    std::vector<double> work(n, 0.0);
    std::vector<std::size_t> visited(n, c_no_parent);
    std::vector<std::size_t> pattern(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t top = n;
        visited[k] = k;
        for (const auto& [i, value] : upper[k]) {
            work[i] += value;
            std::size_t length = 0;
            for (std::size_t j = i; visited[j] != k; j = parent[j]) {
                pattern[length++] = j;
                visited[j] = k;
            }
            while (length > 0) pattern[--top] = pattern[--length];
        }
        double pivot = work[k];
        work[k] = 0.0;
        for (std::size_t p = top; p < n; ++p) {
            const std::size_t i = pattern[p];
            const double y = work[i];
            work[i] = 0.0;
            for (const auto& [row, value] : out.below[i]) work[row] -= value * y;
            // A column of zero pivot spans nothing of S: no later row may
            // reach it beyond rounding.
            if (out.pivots[i] == 0.0) {
                if (std::fabs(y) > tolerance) return ldl_outcome::not_semidefinite;
                continue;
            }
            const double l = y / out.pivots[i];
            pivot -= l * y;
            out.below[i].emplace_back(k, l);
        }
        if (!std::isfinite(pivot) || pivot < -tolerance) return ldl_outcome::not_semidefinite;
        out.pivots[k] = pivot > tolerance ? pivot : 0.0;
    }
    factor = std::move(out);
    return ldl_outcome::factored;
}

}  // namespace scipa
