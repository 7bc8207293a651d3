#pragma once
// The infinity and the quiet NaN that the model tests write into bounds,
// borders, coefficients and solution values.

#include <limits>

namespace zb::testing {

inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr double qnan = std::numeric_limits<double>::quiet_NaN();
// The same NaN under the name the LP storage tests give it.
inline constexpr double nan_value = qnan;

}  // namespace zb::testing
