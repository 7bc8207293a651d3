#pragma once
// The check of an infeasibility claim on the model's own data: a Farkas ray.
//
// Multipliers y of the rows give the one row y'A x over the bounds of x and
// the sides y'l, y'u of the rows. When no x within its bounds brings y'A x
// into the sides' range by more than round-off of the terms involved, the
// model has no point: the claim holds. A ray from a scaled working model is
// taken back to the model's own rows first (the working row i is row i
// divided by its factor, so its multiplier is divided by it too).

#include <vector>

#include "model/lp_model.h"

namespace zb::kova {

// The gap a ray must leave is the bound of the round-off of the check's own
// sums (a few units of the last place of each term, times the number of
// terms): any multipliers prove infeasibility when the inequality holds in
// the data, so only the arithmetic of the check needs room, and terms that
// cancel (1e6 a - 1e6 b at a = b) leave no gap to prove anything.
inline constexpr double c_farkas_ulps = 4.0;

// True when the multipliers `y` (one per row of `model`) prove that no point
// meets the rows and bounds of `model`.
bool farkas_ray_confirms_infeasibility(const zb::lp::lp_model& model, const std::vector<double>& y);

// The multipliers of the model's own rows for those of a working model
// whose rows were divided by `row_scale` (empty: not scaled).
std::vector<double> unscaled_row_multipliers(const std::vector<double>& y, const zb::lp::lp_model::vec_type& row_scale);

}  // namespace zb::kova
