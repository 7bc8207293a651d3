#pragma once
// Raw element access to a dense vector for the engine's inner loops. The
// vector owns mutable storage; its interface only hands out a const pointer.

#include "math/vec.h"

namespace zb::kova {

inline double* raw_data(zb::math::vec_t<double>& v) { return const_cast<double*>(v.get_data()); }

// Zero test of the engine: |x| <= 2^-51.
inline constexpr double zero_tolerance = 0x1p-51;
inline bool is_zero(double x) { return x >= -zero_tolerance && x <= zero_tolerance; }

}  // namespace zb::kova
