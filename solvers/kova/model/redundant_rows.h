#pragma once
// Detection of constraint rows that are linearly dependent on earlier rows.
//
// rank_revealing_redundant_rows runs a threshold Gaussian elimination over
// the rows of an equilibrated copy of A (20 equilibration passes, relative
// threshold 1e-6, entries above 1e-12 kept) and lists every row that adds
// nothing to the rank; rows are processed in index order, so of two equal
// rows the later one is listed.
//
// detect_and_free_redundant_rows frees the logical variable of every listed
// row (bounds (-inf, +inf), bound type free; the status is not changed),
// marks the row in `freed_rows` and logs the finding. Neither the model nor
// the basis changes. The simplex solver's members of the same names call
// these.

#include "core/base/zb_vector.h"
#include "math/sparse_matrix.h"

namespace zb::kova {

class variables_info;

// Fills `rows` (cleared first) with the redundant rows in ascending order;
// returns their number. An empty matrix has none.
unsigned long long rank_revealing_redundant_rows(const zb::math::sparse_matrix_t<double>& matrix,
                                                 zb::zb_vector<unsigned long long>& rows);

// Frees the logicals (variables n + i) of the redundant rows of `matrix`
// in `variables`; `freed_rows` becomes one bit per row, set for the freed
// ones. Returns the number of rows freed.
unsigned long long detect_and_free_redundant_rows(const zb::math::sparse_matrix_t<double>& matrix,
                                                  variables_info& variables, zb::zb_vector<bool>& freed_rows);

}  // namespace zb::kova
