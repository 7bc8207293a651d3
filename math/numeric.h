#pragma once
// Shared numeric vocabulary of the math containers: the index type, the
// failure index, and the zero and integer tolerances with the tests built on
// them. Every floating-point container decides "zero", "one", "equal" and
// "integral" through these helpers, so float and double containers differ
// only in the tolerance values below.
//
// A value x lies within tolerance t of a target a when x + t >= a and
// x - t <= a, both computed in the element type: both bounds are inclusive
// and a NaN lies within tolerance of nothing.

#include <cmath>

#include "core/base/basic_types.h"
#include "core/base/static_string.h"

namespace zb::math {

// Sizes, counts, indexes and positions are zb::u64; zb::c_no_index is the
// result of the members that return an index and find or add none (a failed
// row or column append, an unset matrix cell record).

template <typename T>
struct tolerance;

template <>
struct tolerance<float> {
    static constexpr float zero = 0x1p-22f;     // twice the float epsilon
    static constexpr float integer = 0x1p-23f;  // the float epsilon
};

template <>
struct tolerance<double> {
    static constexpr double zero = c_zero_tolerance;  // twice the double epsilon
    static constexpr double integer = 0x1p-52;  // the double epsilon
};

template <typename T>
inline bool is_within(const T& x, const T& tol, const T& target) {
    return x + tol >= target && x - tol <= target;
}

template <typename T>
inline bool is_zero_value(const T& x) {
    return is_within<T>(x, tolerance<T>::zero, T(0));
}

template <typename T>
inline bool is_one_value(const T& x) {
    return is_within<T>(x, tolerance<T>::zero, T(1));
}

// True when the magnitude of x's fractional part lies within the integer
// tolerance of 0 or of 1. Infinities count (their fractional part is 0),
// NaN does not.
template <typename T>
inline bool is_integral_value(const T& x) {
    T whole;
    const T f = std::fabs(std::modf(x, &whole));
    return is_within<T>(f, tolerance<T>::integer, T(0)) || is_within<T>(f, tolerance<T>::integer, T(1));
}

// Text of one cell value: "+inf" / "-inf"; a value within 2^-51 of an
// integer inside [-2^63, 2^63) as that integer; anything else (NaN too) as
// "%g". Float values are widened before the test, so both element types
// print alike.
static_string_t<42> value_text(double value);

// Whole numbers that fit a signed 64-bit integer, which the matrix texts
// print with an integer conversion.
inline bool fits_int64(double value) { return value >= -0x1p63 && value < 0x1p63; }

}  // namespace zb::math
