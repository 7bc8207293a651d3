#pragma once
// scipa: the symmetric matrix S of the quadratic objective's form x'Sx (its
// stored cells split evenly over both triangles), over a set of its columns,
// as the SCIP converter's sums of squares and the check of an "unbounded"
// answer read it.

#include <cstddef>
#include <vector>

#include "math/ldl_factor.h"
#include "model/lp_model.h"

namespace scipa {

// The symmetric matrix S of a block's form x'Sx (its stored cells split
// evenly over both triangles) in the block's own numbering of its columns,
// as its diagonal and its strict upper triangle by columns (rows rising,
// each entry once, exact zeros left out); sign -1 takes -S.
struct block_matrix {
    int n = 0;
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
    std::vector<double> diagonal;
    // The entries of S's upper triangle, the diagonal's included.
    std::size_t entries = 0;
};

// S over `columns` (in their order, the block's own numbering), times sign:
// a block, every cell of its columns in a row of its columns (all of the
// model's columns are one).
block_matrix block_upper_matrix(const zb::lp::lp_model& model, const std::vector<std::size_t>& columns, double sign);

// How far each entry of the block's S may lie from the value meant where
// its cells were written with few decimals: half a unit of the last
// decimal of the fewest (1 to 12) that write every cell, or every cell's
// double (the halves of an LP text's "[ ... ] / 2"), exactly; 0 where every
// cell is whole (an integer is exact however it was written) or where they
// take more.
double written_rounding(const zb::lp::lp_model& model, const std::vector<std::size_t>& columns);

// S = diag(d) + L P L' + R: d >= 0, L P L' semidefinite of rank at most
// max_rank (as pivoted_ldl gives it, by the block's columns) and every entry
// of R within `rounding`. A covariance of a few factors and a variance of
// each column's own (S = F F' + D) is such a split whose rank is the
// factors', where S's own factor has a pivot per column.
struct low_rank_split {
    std::vector<double> diagonal;
    zb::math::pivoted_ldl_factor factor;
    // The largest |R_ab|, and sum_ab |R_ab| m_a m_b over the columns'
    // magnitudes m: the most x'Rx reaches within them (infinite where an
    // unbounded column meets an entry of R).
    double largest_residual = 0.0;
    double residual_bound = 0.0;
};

// The split of S, found from two cross approximations of its entries off
// the diagonal (the second over columns the first did not pivot on, for
// the first's own diagonal) and proved by the pivoted factor of S - diag(d)
// to within `rounding`; false where none of rank max_rank holds S so.
bool split_low_rank(const block_matrix& matrix, double rounding, int max_rank, const std::vector<double>& magnitude,
                    low_rank_split& out);

}  // namespace scipa
