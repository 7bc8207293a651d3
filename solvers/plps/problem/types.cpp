#include "solvers/plps/problem/types.h"

#include <algorithm>
#include <cmath>

namespace plps {

double Num::scaled_difference(double p, double q) const {
    const double d = p - q;
    if (use_abs_feasibility) return d;
    return d / std::max({std::fabs(p), std::fabs(q), 1.0});
}

}  // namespace plps
