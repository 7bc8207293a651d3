#pragma once
// What the parallel-row and parallel-column searches share: support
// identifiers (the first line with the same index list) and a coefficient
// hash that is equal for lines that are multiples of each other.

#include <cstdint>
#include <vector>

#include "solvers/plps/problem/sparse_storage.h"

namespace plps {

// For every line of `store`, the index of the lowest-numbered line with the
// same length and identical index list. Lines are keyed on (length, 64-bit
// hash of the index list) and compared in place with the candidates of the
// same key.
void compute_support_ids(const SparseStorage& store, std::vector<std::uint32_t>& ids);

// One step of the coefficient hash: folds the ratio x (a coefficient times
// the line's scale) into h by its 14-bit mantissa and its exponent.
std::uint32_t coefficient_hash_step(std::uint32_t h, double x);

// The coefficient hash of a line of n coefficients: n, folded with every
// coefficient after the first divided by the first (times the golden
// ratio); lines that are multiples of each other share it up to the
// truncation of the ratios.
std::uint32_t coefficient_hash(const double* values, int n);

}  // namespace plps
