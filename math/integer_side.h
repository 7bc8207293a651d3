#pragma once
// Exact arithmetic for the test whether an equation over integer columns
// has an integer point: the side of `sum a_j x_j = b`, in the step of the
// lattice its coefficients span, computed in 128-bit integers.
//
// With coefficients a_j = c_j * a_r / c_r (integers c_j, one reference entry
// a_r), every activity at an integer point is a multiple of a_r / c_r
// (times the divisor of the c_j): the side b has an integer point only as
// near as b * c_r / a_r lies to an integer. A double scale of 1/3 is not
// exact: 30000000003 * fl(1/3) is 1.7e-7 off 10000000001 in double, and a
// test that took it for a fraction called `3 x = 30000000003` infeasible.
// Here b (a sum of doubles: the row's side and the exact parts of the terms
// of fixed columns moved to it), c_r and a_r are exact integers times powers
// of two, and b * c_r / a_r is a fraction N / D of 128-bit integers: its
// distance to the nearest integer is exact up to one rounding of a long
// double, or the fraction is not formed (a number beyond 127 bits) and the
// test concludes nothing.
//
//   zb::math::exact_fraction f;
//   if (zb::math::scaled_exact_sum(parts, count, c_r, a_r, f))
//       distance = zb::math::distance_to_integer(f);

#include <cstddef>
#include <cstdint>

namespace zb::math {

// N / D with D > 0.
struct exact_fraction {
    __int128 numerator = 0;
    __int128 denominator = 1;
};

// The exact (parts[0] + ... + parts[count-1]) * factor / divisor, for finite
// doubles and a non-zero finite divisor; false when a number would leave
// 127 bits (or an argument is no finite number, or the divisor is zero).
bool scaled_exact_sum(const double* parts, std::size_t count, std::int64_t factor, double divisor, exact_fraction& out);

// The distance of N / D to the nearest integer, in [0, 1/2] (exact but for
// the one rounding of the quotient to a long double).
long double distance_to_integer(const exact_fraction& f);

// Whether a * c == b * d exactly, for doubles a, b and integers c, d below
// 2^53 in magnitude: the products are compared as the exact sums fma gives.
bool exact_products_equal(double a, std::int64_t c, double b, std::int64_t d);

}  // namespace zb::math
