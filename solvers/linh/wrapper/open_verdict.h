#pragma once
// linhg::settle_open_verdict: what a model is that a solve left "infeasible
// or unbounded", settled by the facade's one settling of it
// (linh_solver::settleOpenStatus, HgOpenStatus.h) on a solver of the model:
// an infeasible relaxation or a search that finds no point proves it
// infeasible; a feasible point and a ray of the relaxation (checked on the
// model's data, whole numbers on the integer columns where a small factor
// makes them so) prove it unbounded. Otherwise the verdict stays open
// (unknown) with the reason.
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

}  // namespace linhg
