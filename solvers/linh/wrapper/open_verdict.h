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
#include "model/answer_verdict.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"

namespace linhg {

struct open_verdict {
    // unbounded, infeasible, or unknown when neither was shown.
    zb::result_status status = zb::result_status::unknown;
    // Why the verdict stays open; empty when it was settled.
    std::string reason;
    // Of an UNBOUNDED: the feasible point and the ray it rests on, in the
    // model's columns, for the verdict on the answer to check.
    std::vector<double> point;
    std::vector<double> ray;
};

// Whether the relaxation of `model` (integrality dropped) has a finite
// optimum, so that the model is not unbounded.
bool relaxation_is_bounded(const zb::lp::lp_model& model);

// Settles `model` (its own objective sense). `point`, when given, is a known
// feasible point of it; without one a point is searched for within
// `time_limit` seconds (none when that is not above 0). A model with a
// quadratic objective stays open.
open_verdict settle_open_verdict(const zb::lp::lp_model& model, const zb::lp::lp_solution* point, double time_limit);

// A MIP's claim that `model` is unbounded, held by the one verdict on an
// answer (model/answer_verdict.h) to its certificate: a point of the MIP
// (the model's solution where it has one, else searched for within
// `time_limit` seconds) and a ray of its relaxation, from
// settle_open_verdict. UNBOUNDED where they hold; otherwise UNKNOWN, with
// the reason logged. The model's solution and its information are those the
// verdict leaves.
zb::result_status settle_unbounded_mip(zb::lp::lp_model& model, double time_limit, const zb::lp::answer_claim& claim);

// The same, with the settling done: `verdict` of settle_open_verdict on
// `model` (anything but UNBOUNDED leaves the claim without a certificate).
zb::result_status certify_unbounded(zb::lp::lp_model& model, const open_verdict& verdict,
                                    const zb::lp::answer_claim& claim);

}  // namespace linhg
