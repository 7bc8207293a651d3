#pragma once
// scipa::factor_semidefinite: S = L D L' for a sparse symmetric positive
// semidefinite S, L unit lower triangular and sparse, D >= 0, in the given
// order of the columns (no pivoting). x'Sx is then sum_k d_k (L'x)_k^2, a sum
// of weighted squares of sparse linear forms of x.
//
//   std::vector<scipa::sparse_column> upper(n);      // S(i, k), i <= k, per column k
//   upper[k].push_back({i, s_ik});
//   scipa::ldl_factor factor;
//   if (scipa::factor_semidefinite(upper, fill_limit, factor) == scipa::ldl_outcome::factored) ...
//
// The factor is refused, not approximated, where S is not semidefinite to
// within the rounding of its largest diagonal, where a value is not finite,
// or where L would hold more than `fill_limit` entries below its diagonal
// (known from the elimination tree before any arithmetic).

#include <cstddef>
#include <utility>
#include <vector>

namespace scipa {

// The entries of one column of a sparse matrix: (row, value).
using sparse_column = std::vector<std::pair<std::size_t, double>>;

struct ldl_factor {
    // Column k of L below its unit diagonal, rows rising.
    std::vector<sparse_column> below;
    // The pivots d_k, each >= 0; 0 for a column S spans nothing of.
    std::vector<double> pivots;
};

enum class ldl_outcome { factored, not_semidefinite, too_much_fill };

// `upper[k]` holds the entries S(i, k) with i <= k, each (i, k) once and in
// any order. On any outcome but factored `factor` is left empty.
ldl_outcome factor_semidefinite(const std::vector<sparse_column>& upper, std::size_t fill_limit, ldl_factor& factor);

}  // namespace scipa
