#pragma once
// The bounds of an integer column, as every solver and check reads them. A
// bound within the feasibility tolerance of an integer is that integer (a
// lower bound of 1.0000001 is 1 at a tolerance of 1e-6); any other bound
// rounds inward, a lower one up and an upper one down (0.3 becomes 1, 7.9
// becomes 7). The same rule holds for the limits of a semi-integer column.
// Infinite bounds stay infinite, a NaN stays NaN.

#include <cmath>

namespace zb {

// The solvers' default feasibility tolerance, for a reader of the bounds
// that has no solver's tolerance at hand (the model's load).
inline constexpr double c_integer_bound_tolerance = 1e-6;

// Adding 0 turns the -0 that ceil(-1e-7) gives into 0.
inline double integer_lower_bound(double lower, double tolerance) { return std::ceil(lower - tolerance) + 0.0; }

inline double integer_upper_bound(double upper, double tolerance) { return std::floor(upper + tolerance) + 0.0; }

// True when an integer lies within the bounds by the rule above (an infinite
// side always leaves one).
inline bool integer_bounds_hold_integer(double lower, double upper, double tolerance) {
    return integer_lower_bound(lower, tolerance) <= integer_upper_bound(upper, tolerance);
}

}  // namespace zb
