#pragma once
// scipa: the symmetric matrix S of the quadratic objective's form x'Sx (its
// stored cells split evenly over both triangles), over a set of its columns,
// as the SCIP converter's sums of squares and the check of an "unbounded"
// answer read it.

#include <cstddef>
#include <vector>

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

}  // namespace scipa
