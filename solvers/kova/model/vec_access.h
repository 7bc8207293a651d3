#pragma once
// Raw element access to a dense vector for the engine's inner loops. The
// vector owns mutable storage; its interface only hands out a const pointer.

#include "core/base/basic_types.h"
#include "math/vec.h"

namespace zb::kova {

inline double* raw_data(zb::math::vec_t<double>& v) { return const_cast<double*>(v.get_data()); }

}  // namespace zb::kova
