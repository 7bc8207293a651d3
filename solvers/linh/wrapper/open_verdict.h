#pragma once
// linhg::settle_open_verdict: what a model is that a solve left "infeasible
// or unbounded". That verdict proves neither, so it is settled with proofs
// of either:
// - the relaxation (integrality dropped) is infeasible: the model is;
// - a feasible point and an unbounded ray of the relaxation whose direction
//   scales to whole numbers on the integer columns: the model is unbounded
//   (the point moved along the ray stays feasible and integral);
// - a search for any feasible point (the model with a zero objective)
//   that proves there is none: the model is infeasible.
// Otherwise the verdict stays open (unknown) with the reason.
//
//   const linhg::open_verdict v = linhg::settle_open_verdict(model, nullptr, seconds_left);
//   if (v.status == zb::result_status::unbounded) ...

#include <string>
#include <vector>

#include "core/services/algorithm_types.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"

namespace linhg {

struct open_verdict {
    // unbounded, infeasible, or unknown when neither was shown.
    zb::result_status status = zb::result_status::unknown;
    // Why the verdict stays open; empty when it was settled.
    std::string reason;
};

// Whether the relaxation of `model` (integrality dropped) has a finite
// optimum, so that the model is not unbounded.
bool relaxation_is_bounded(const zb::lp::lp_model& model);

// Settles `model` (its own objective sense). `point`, when given, is a known
// feasible point of it; without one a point is searched for within
// `time_limit` seconds (none when that is not above 0). A model with a
// quadratic objective stays open.
open_verdict settle_open_verdict(const zb::lp::lp_model& model, const zb::lp::lp_solution* point, double time_limit);

// A direction of `count` values whose entries at `integer` columns are
// scaled, by the smallest factor that does it, to whole numbers within
// 1e-6; false when no factor up to 1000 (after scaling the largest entry to
// 1) does.
bool scale_to_integral_direction(std::vector<double>& direction, const std::vector<bool>& integer);

}  // namespace linhg
