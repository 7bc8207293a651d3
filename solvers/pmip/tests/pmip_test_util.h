#pragma once
// Values the parallel-MIP tests share.

#include <limits>

namespace zb::kova::testing {

inline constexpr double inf = std::numeric_limits<double>::infinity();

}  // namespace zb::kova::testing
