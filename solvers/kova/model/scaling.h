#pragma once
// Curtis-Reid scaling of the constraint matrix of an LP model.
//
// With l_ij = ln|a_ij| over the stored entries, the factors R_i = exp(rho_i)
// and C_j = exp(gamma_j) minimise the sum of (l_ij - rho_i - gamma_j)^2; the
// least-squares problem is solved by the Curtis-Reid conjugate-gradient
// recurrence, which alternates a row-space and a column-space residual. A
// final balancing makes the largest row factor equal to the largest column
// factor; the products R_i C_j do not change. Factors are not rounded.
//
// Dividing a_ij by R_i C_j brings its magnitude close to 1 (the model's
// apply_scaling does that). Entries within 2^-51 of zero count in the row
// and column entry counts but not in the logarithms.

#include "model/lp_model.h"

namespace zb::kova {

// Stores the row factors in the model's row scale and the column factors in
// its column scale; false, the model unchanged, when the largest column
// factor is zero. Each iteration holds one row and one column half-step.
bool curtis_reid_scale(zb::lp::lp_model& model, double tolerance, unsigned long long iteration_limit);

// The rows, then the columns, whose largest entry lies below `threshold`
// (the smallest pivot the simplex accepts): no pivot could ever be taken in
// them as they stand. Each gets the power of two that brings its largest
// entry into [1, 2) as its factor (every other factor is 1), stored in the
// model's row and column scale as curtis_reid_scale stores its factors;
// the counts of scaled rows and columns, the model unchanged when both are 0.
struct tiny_line_counts {
    u64 rows = 0;
    u64 cols = 0;
};
tiny_line_counts scale_tiny_lines(zb::lp::lp_model& model, double threshold);

// The costs and offset of a model without quadratic part multiplied by the
// power of two of zb::math::objective_scale_exponent for `dual_tolerance`
// (tiny costs raised, costs above 1e6 brought down), the objective scale
// factor divided by it, so that every objective value stays in the model's
// units; the factor applied, 1 when none.
double scale_objective(zb::lp::lp_model& model, double dual_tolerance);

}  // namespace zb::kova
