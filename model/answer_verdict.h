#pragma once
// zb::lp::judge_answer and zb::lp::settle_answer: the one verdict on the
// answer a solver road gives for an LP model. Every road (LINH, PLPS's
// postsolved point, the parallel MIP, SCIP, KOVA) states what it claims of
// its answers in an answer_claim; the verdict decides how the point is read
// (as an answer of the model with its integrality, or of an LP), whether the
// status claims a point at all, and what a point that fails the check does.
//
//   const zb::lp::answer_claim claim{1e-6, 1e-4, false, zb::logs::module_type::linh};
//   status = zb::lp::settle_answer(model, status, claim);  // its solution judged, dropped or kept

#include <cstdint>
#include <string>
#include <vector>

#include "core/services/algorithm_types.h"
#include "core/services/types.h"
#include "math/certificate.h"
#include "model/lp_model.h"

namespace zb::lp {

// What a road claims of its answers: the tolerance it keeps the answer of a
// model with integer, binary, semi-continuous or semi-integer columns to
// (bounds, rows, integrality, semi-continuity), the tolerance it keeps an
// LP answer to (a model without such columns, or a road that answers the LP
// relaxation), whether it answers the relaxation of such a model, and the
// log module its verdict line goes to.
struct answer_claim {
    double mip_tolerance = 1e-6;
    double lp_tolerance = 1e-6;
    bool relaxation = false;
    zb::logs::module_type module = zb::logs::module_type::core;
    // How far an LP optimum's objective may lie from the dual bound of its
    // row duals, in the scale of the objective.
    double optimality_tolerance = 1e-6;
    // The road's dual feasibility tolerance (relative). It proves nothing on
    // a model the rational check reaches; beyond that size the dual bound
    // reads a reduced cost within this share of its terms as round-off.
    double dual_tolerance = 1e-6;
};

// The proof a road hands with an LP claim, checked on the model as read
// (math/certificate.h); each part may be empty:
// - row_duals, of an OPTIMUM: the multipliers y of the rows, c - A'y the
//   reduced costs in the model's sense; row_duals_low, empty or an entry per
//   row, their low part where the road hands them in double length
//   (y = row_duals + row_duals_low);
// - ray, of an UNBOUNDED: a direction of the recession cone along which the
//   objective falls, from `point`, a feasible point (the point judged when
//   `point` is empty);
// - farkas, of an INFEASIBLE: multipliers of the rows that no point meets.
struct answer_certificate {
    std::vector<double> row_duals;
    std::vector<double> ray;
    std::vector<double> point;
    std::vector<double> farkas;
    // Last, and with its own initializer, so that an aggregate of the four
    // parts above needs no entry for it.
    std::vector<double> row_duals_low = {};
    // Of a QP's OPTIMUM, the proof of its bound an earlier check found
    // (empty `at`: none): read first, the claim still judged by it.
    zb::math::qp_bound_proof qp_proof = {};
};

// How the point was read: the model's own answer with its integrality, an
// LP's answer, or the answer of the LP relaxation of a model with integer or
// semi-continuous columns.
enum class answer_reading : std::uint8_t { mip, lp, relaxation };

struct answer_verdict {
    // The status the answer goes out with.
    zb::result_status status = zb::result_status::unknown;
    // False when the status claims nothing a point could break (infeasible,
    // unbounded, error) or no point was given: nothing was checked.
    bool checked = false;
    // False when the point must not go out (an unclaimed point that fails
    // the check).
    bool keep_point = true;
    answer_reading reading = answer_reading::lp;
    double tolerance = 0.0;
    point_check_result check;
    // True when a certificate was given and the claim's fails it: the
    // status is UNKNOWN then, the point (when it passed its check) kept.
    bool certificate_failed = false;
    // True when a certificate was given and the claim holds by it.
    bool certified = false;
    // The check that failed, where the certificate failed in a check of its
    // vectors (fault none otherwise: a missing part, a point that fails): a
    // road repairs its proof from it (an open column bound names the column
    // whose reduced cost asks for its infinite bound).
    zb::math::certificate_check failed_check;
    // The line that tells what the verdict changed; empty when it changed nothing.
    std::string text;
};

// The verdict on `x` given with `status` for `model`:
// - the point is read as the model's answer (point_demands::mip) when the
//   model has integer, binary, semi-continuous or semi-integer columns and
//   the road does not answer the relaxation, at claim.mip_tolerance;
//   otherwise as an LP's (point_demands::relaxation) at claim.lp_tolerance;
// - OPTIMUM and FEASIBLE claim the point: one that fails the check makes the
//   status ERROR (the point stays with it);
// - TIMEOUT, UNKNOWN and ABORT claim nothing: a point that fails is dropped,
//   the status stays;
// - any other status is not checked.
// With a certificate, an LP claim (an LP's, or a relaxation's) is held to it
// as well: an OPTIMUM whose point passed to the dual bound of its row duals
// (for a quadratic objective its Wolfe bound, by multipliers fitted to the
// point where no row duals are given), an UNBOUNDED to a feasible point and
// its ray (not for a quadratic objective), an INFEASIBLE to its Farkas ray;
// so is a MIP's UNBOUNDED, to a point of the MIP (its integrality kept, at
// claim.mip_tolerance) and a ray of its relaxation, and a MIP's INFEASIBLE
// where the data's exact argument proves it (crossed bounds or borders, an
// empty row whose sides leave out 0); a claim that fails becomes UNKNOWN. Without one (null) no claim is
// held to more than its point.
// Logs nothing.
answer_verdict judge_answer(const lp_model& model, zb::result_status status, const lp_model::vec_type& x,
                            const answer_claim& claim, const answer_certificate* certificate = nullptr);

// Whether `x` (an entry per column) holds as a feasible point of `model`
// by the verdict above, at the claim's tolerance.
bool holds_as_feasible(const lp_model& model, const std::vector<double>& x, const answer_claim& claim);

// The verdict on the solution `model` holds (none: nothing to judge): a
// point that fails is reset, and the status that goes out is stored in the
// model's solution information and returned. What the verdict changed is
// logged in one line (an error where a claim fails, a warning where a point
// is dropped, an error where a certificate fails) under claim.module. With
// a certificate, an INFEASIBLE or UNBOUNDED without a solution is judged too.
zb::result_status settle_answer(lp_model& model, zb::result_status status, const answer_claim& claim,
                                const answer_certificate* certificate = nullptr);

}  // namespace zb::lp
