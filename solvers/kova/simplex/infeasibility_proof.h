#pragma once
// The check of an infeasibility claim on the model's own data: a Farkas ray,
// judged by the one check of such rays (math/certificate.h). A ray from a
// scaled working model is taken back to the model's own rows first (the
// working row i is row i divided by its factor, so its multiplier is
// divided by it too).

#include <vector>

#include "model/lp_model.h"

namespace zb::kova {

// True when the multipliers `y` (one per row of `model`) prove that no point
// meets the rows and bounds of `model`.
bool farkas_ray_confirms_infeasibility(const zb::lp::lp_model& model, const std::vector<double>& y);
// Whether the model as read is infeasible by an exact argument, without
// multipliers: crossed bounds, a row whose sides cross, or a row without
// entries whose sides leave out 0. `tolerance` is read no more.
bool exactly_infeasible(const zb::lp::lp_model& model, double tolerance);

// The multipliers of the model's own rows for those of a working model
// whose rows were divided by `row_scale` (empty: not scaled).
std::vector<double> unscaled_row_multipliers(const std::vector<double>& y, const zb::lp::lp_model::vec_type& row_scale);

}  // namespace zb::kova
