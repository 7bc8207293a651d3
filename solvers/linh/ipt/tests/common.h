#pragma once
// The infinity and NaN values and the index cast the interior point tests
// share.

#include <cstddef>
#include <limits>

namespace linh::ipt::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An int index as a std::vector subscript.
inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

}  // namespace linh::ipt::testing
