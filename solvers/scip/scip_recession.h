#pragma once
// scipa: the check of an "unbounded" answer for a model with a quadratic
// objective q(x) + c'x. From a feasible point x the objective along x + t d
// is f(x) + t (c'd + 2 x'Sd) + t^2 d'Sd (S the symmetric matrix of q), so a
// direction d of the model's recession cone (its rows and bounds with their
// finite sides at 0) with Sd = 0 and c'd < 0 (minimising) makes the model
// unbounded; for a convex q there is no other way to be. Such a direction
// is sought by the LP
//     min c'd  s.t.  Sd = 0 (each row of S scaled by its own largest entry),
//                    d in the recession cone,  -1 <= d <= 1,
// built here as a model for the library, and the point that LP answers is
// confirmed here against the model's own data: the LP's tolerances alone
// let a direction through that only nearly keeps Sd = 0.
//
//   auto lp = scipa::recession_direction_storage(model);    // solve it, read d
//   scipa::recession_check c = scipa::check_recession_direction(model, d);

#include <memory>
#include <string>

#include "model/lp_model.h"

namespace zb::lp {
class lp_storage;
}

namespace scipa {

// The LP of the directions of `model`, one column d_j per column of the
// model, minimising; null when the model has no quadratic objective or its
// matrix is released.
std::shared_ptr<zb::lp::lp_storage> recession_direction_storage(const zb::lp::lp_model& model);

struct recession_check {
    bool confirmed = false;
    // The objective's slope along d (c'd, or -c'd when maximising).
    double slope = 0;
    // What failed, or empty.
    std::string text;
};

// Whether `d` (one entry per column of the model, the direction LP's
// answer: entries off the cone's bounds, where that LP's tolerance let them
// slip, are moved onto them first) is a direction along which the objective
// falls without end: Sd = 0 to round-off of its terms (the certificates'
// share, zb::math::c_certificate_round_off, of sum |S_kj d_j|), and the
// shared check of a ray (zb::math::check_ray: the cone's rows and bounds and
// a slope c'd below zero beyond round-off) on the model as read.
recession_check check_recession_direction(const zb::lp::lp_model& model, const zb::lp::lp_model::vec_type& d);

// Where q is not convex, a direction d of the recession cone with
// d'Sd < 0 (minimising) makes the model unbounded whatever its linear part.
// Sought among the columns (d = +-e_j) and the pairs of columns q couples
// (d = +-e_i +- e_j), within a budget of matrix entries read; confirmed
// with the columns it moves named in `text`.
recession_check negative_curvature_direction(const zb::lp::lp_model& model);

}  // namespace scipa
