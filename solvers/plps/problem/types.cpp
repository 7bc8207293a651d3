/*
 * Numerical helpers of the presolver: relative differences, largest coefficients and row-scaled
 * tolerances.
 */
#include "solvers/plps/problem/types.h"

#include "core/base/row_tolerance.h"

#include <algorithm>
#include <cmath>

namespace plps {

double Num::scaled_difference(double p, double q) const {
    const double d = p - q;
    if (use_abs_feasibility) return d;
    // The floor of 1.0 prevents division by zero; p = 300 and q = 200 give 100 / 300.
    return d / std::max({std::fabs(p), std::fabs(q), 1.0});
}

double max_abs_value(const SparseVectorView& v) {
    double largest = 0.0;
    for (int k = 0; k < v.length; ++k) largest = std::max(largest, std::fabs(v.values[k]));
    return largest;
}

double Num::row_feastol(double maxAbsCoef) const { return zb::tolerance_in_row_scale(feastol, maxAbsCoef); }

}  // namespace plps
