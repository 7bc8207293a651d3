#pragma once
// The shape the solvers' model builders need: at least one row and an
// objective entry for every column. Models of columns alone (bounds and an
// objective, no row) and models without an objective (feasibility problems,
// or a storage whose objective was never set) are valid models but would be
// taken for empty ones.
#include <memory>

#include "model/lp_storage.h"

namespace zb::lp {

// A storage the solvers can load: when the storage has columns but no row, or
// rows without a single matrix entry, a copy with one more row, free, over its
// first column (which constrains nothing; the empty rows keep their sides);
// when its objective is shorter than its column count, a copy whose objective
// is filled with zeros to the column count. Any other storage (also none) is
// returned as it is; the caller's storage is never changed.
std::shared_ptr<lp_storage> for_solver(const std::shared_ptr<lp_storage>& storage);

}  // namespace zb::lp
