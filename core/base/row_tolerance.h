#pragma once
// A tolerance in a row's own scale, as the presolves judge a row: a row of
// coefficients below 1 is broken by whole units of its columns inside an
// absolute tolerance (1e-7 x <= 5e-7 with x <= 7 misses by 2 units of x),
// so the tolerance shrinks with its largest |coefficient|; a row with a
// coefficient of 1 or more keeps the plain tolerance.

#include <algorithm>

namespace zb {

inline double tolerance_in_row_scale(double tolerance, double largest_abs_coefficient) {
    return tolerance * std::min(1.0, largest_abs_coefficient);
}

}  // namespace zb
