#pragma once
// Models of columns alone (bounds and an objective, no row) for the solvers,
// which work on rows and whose model builder takes no model without one.
#include <memory>

#include "model/lp_storage.h"

namespace zb::lp {

// A copy of a storage without rows but with columns, with one free row over
// its first column added, which constrains nothing. Any other storage (also
// none) is returned as it is; the caller's storage is never changed.
std::shared_ptr<lp_storage> with_free_row(const std::shared_ptr<lp_storage>& storage);

}  // namespace zb::lp
