// The one verdict on a solver road's answer: how its point is read, which
// statuses claim it, and what a point that fails the check does.

#include "model/answer_verdict.h"

#include <cmath>
#include <string>

#include "core/services/log.h"
#include "model/format_text.h"
#include "model/lp_certificate.h"
#include "model/lp_storage.h"

namespace zb::lp {

namespace {

bool has_integrality(const lp_model& model) {
    for (std::size_t j = 0; j < model.get_cols(); ++j) {
        const var_type t = model.get_var_type(j);
        if (t == var_type::integer || t == var_type::binary || t == var_type::semi || t == var_type::semi_int)
            return true;
    }
    return false;
}

bool claims_point(zb::result_status status) {
    return status == zb::result_status::optimum || status == zb::result_status::feasible;
}

bool carries_unclaimed_point(zb::result_status status) {
    return status == zb::result_status::timeout || status == zb::result_status::unknown ||
           status == zb::result_status::abort;
}

const char* reading_name(answer_reading reading) {
    switch (reading) {
        case answer_reading::mip: return "MIP";
        case answer_reading::relaxation: return "LP relaxation";
        case answer_reading::lp: break;
    }
    return "LP";
}

std::string model_name(const lp_model& model) {
    const lp_storage* storage = model.get_storage().get();
    return storage != nullptr ? storage->get_model_name() : std::string();
}

std::string verdict_line(const lp_model& model, zb::result_status claimed, const answer_verdict& v) {
    const std::string name = model_name(model);
    const char* reading = reading_name(v.reading);
    if (claims_point(claimed)) {
        // "The MIP answer ...", "The answer of the LP relaxation ...", "The LP answer ...".
        const std::string what = v.reading == answer_reading::relaxation ? std::string("answer of the ") + reading
                                                                         : std::string(reading) + " answer";
        return "The " + what + " of model <" + name + "> fails the point check: " + v.check.text + "; result status " +
               zb::get_result_status_name(claimed) + " (" + std::to_string(static_cast<int>(claimed)) + ") becomes " +
               zb::get_result_status_name(v.status) + " (" + std::to_string(static_cast<int>(v.status)) + ").";
    }
    return "The " + std::string(reading) + " point of model <" + name + "> (result status " +
           zb::get_result_status_name(claimed) + ") fails the point check: " + v.check.text + "; it is not kept.";
}

std::string certificate_line(const lp_model& model, zb::result_status claimed, const std::string& reason) {
    return "The " + std::string(zb::get_lp_result_status_name(claimed)) + " claim of model <" + model_name(model) +
           "> fails its certificate: " + reason + "; result status " + zb::get_result_status_name(claimed) + " (" +
           std::to_string(static_cast<int>(claimed)) + ") becomes UNKNOWN (0).";
}

// The reason the certificate of `status` fails, empty when it holds; the
// check that failed in `failed` (left as it is where no check ran).
std::string certificate_fault_of(const lp_model& model, zb::result_status status, const lp_model::vec_type& x,
                                 const answer_claim& claim, const answer_certificate& certificate,
                                 answer_reading reading, zb::math::certificate_check& failed) {
    const certificate_data data(model);
    const std::size_t rows = data.view().rows;
    const std::size_t cols = data.view().cols;
    if (status == zb::result_status::optimum && model.get_objective_quad_count() != 0) {
        // A QP's bound is its Wolfe bound at the point; without row duals it
        // fits its own to the point.
        if ((!certificate.row_duals.empty() && certificate.row_duals.size() != rows) || x.size() != cols)
            return "no row duals for every row were given";
        const quadratic_cells quad(model);
        const zb::math::qp_certificate qp = zb::math::check_qp_dual_bound(
            data.view(), quad, x.get_data(), certificate.row_duals.empty() ? nullptr : certificate.row_duals.data(),
            claim.optimality_tolerance, claim.dual_tolerance,
            certificate.qp_proof.at.empty() ? nullptr : &certificate.qp_proof);
        if (qp.check.holds) return std::string();
        failed = qp.check;
        return describe_certificate(qp.check, model, status);
    }
    if (status == zb::result_status::optimum) {
        if (certificate.row_duals.size() != rows || x.size() != cols) return "no row duals for every row were given";
        const std::vector<double>& low = certificate.row_duals_low;
        if (!low.empty() && low.size() != rows) return "the row duals' low part has no entry for every row";
        // The road's dual tolerance is passed but read by no check: a sign
        // is read beyond the round-off bound of its own sum.
        const zb::math::certificate_check c = zb::math::check_dual_bound(
            data.view(), x.get_data(), certificate.row_duals.data(), low.empty() ? nullptr : low.data(),
            claim.optimality_tolerance, claim.dual_tolerance);
        if (c.holds && !(c.value < -c.limit)) return std::string();
        failed = c;
        if (c.holds) {
            // No point of the model is better than the bound: an objective
            // beyond it by more than the distance an optimum may keep from it
            // (a loose point check lets such a point through) is that of a
            // point outside the model, not the optimum.
            failed.holds = false;
            failed.fault = zb::math::certificate_fault::gap;
            return format_text(
                "the objective %.12g lies %.6g beyond the dual bound %.12g of the row duals (allowed "
                "%.3g): the point lies outside the model's rows or bounds",
                c.objective, -c.value, c.bound, c.limit);
        }
        return describe_certificate(c, model, status);
    }
    if (status == zb::result_status::unbounded) {
        if (certificate.ray.size() != cols) return "no ray was given";
        lp_model::vec_type point;
        if (!certificate.point.empty()) {
            point.resize(certificate.point.size(), 0.0);
            for (std::size_t j = 0; j < certificate.point.size(); ++j) point.set(j, certificate.point[j]);
        } else {
            point = x;
        }
        if (point.size() != cols) return "no feasible point was given with the ray";
        // A MIP's ray starts from a point of the MIP, integrality and all:
        // the data are rational, so some multiple of the ray keeps the
        // integer columns whole and the objective falls without end.
        const bool mip = reading == answer_reading::mip;
        const point_check_result p = model.check_point(point, mip ? claim.mip_tolerance : claim.lp_tolerance,
                                                       mip ? point_demands::mip : point_demands::relaxation);
        if (!p.passed()) return "the point the ray starts from fails the point check: " + p.text;
        const zb::math::certificate_check c = zb::math::check_ray(data.view(), certificate.ray.data());
        if (c.holds) return std::string();
        failed = c;
        return describe_certificate(c, model, status);
    }
    if (status == zb::result_status::infeasible) {
        // Crossed bounds, a row whose borders cross, or a row without
        // entries whose sides leave out 0, prove it without multipliers.
        if (zb::math::check_exact_infeasibility(data.view()).holds) return std::string();
        if (certificate.farkas.size() != rows || rows == 0) return "no Farkas ray was given";
        const zb::math::certificate_check c = zb::math::check_farkas_ray(data.view(), certificate.farkas.data());
        if (c.holds) return std::string();
        failed = c;
        return describe_certificate(c, model, status);
    }
    return std::string();
}

// The claim stands where its certificate holds; else it is UNKNOWN, with
// the reason.
void settle_by_certificate(answer_verdict& v, const lp_model& model, zb::result_status status,
                           const lp_model::vec_type& x, const answer_claim& claim,
                           const answer_certificate& certificate) {
    const std::string reason = certificate_fault_of(model, status, x, claim, certificate, v.reading, v.failed_check);
    v.certified = reason.empty();
    if (reason.empty()) return;
    v.status = zb::result_status::unknown;
    v.certificate_failed = true;
    v.text = certificate_line(model, status, reason);
}

}  // namespace

answer_verdict judge_answer(const lp_model& model, zb::result_status status, const lp_model::vec_type& x,
                            const answer_claim& claim, const answer_certificate* certificate) {
    answer_verdict v;
    v.status = status;
    const bool integral = has_integrality(model);
    v.reading = !integral ? answer_reading::lp : claim.relaxation ? answer_reading::relaxation : answer_reading::mip;
    v.tolerance = v.reading == answer_reading::mip ? claim.mip_tolerance : claim.lp_tolerance;
    // A quadratic objective's OPTIMUM is held to its own dual bound; its
    // rays are its own: only its infeasibility, a matter of its rows, is
    // held to the LP's Farkas ray.
    const bool linear = model.get_objective_quad_count() == 0;
    // A MIP's UNBOUNDED is held to a point of the MIP and a ray of its
    // relaxation; its other claims rest on its search.
    const bool mip_unbounded = v.reading == answer_reading::mip && linear && status == zb::result_status::unbounded;
    const bool lp_claim = v.reading != answer_reading::mip &&
                          (status == zb::result_status::infeasible || status == zb::result_status::optimum ||
                           (linear && status == zb::result_status::unbounded));
    // Crossed bounds or borders, or a row without entries whose sides leave
    // out 0, leave no point whatever the integrality: a MIP's INFEASIBLE
    // holds by that exact argument as an LP's does.
    const bool mip_infeasible = v.reading == answer_reading::mip && status == zb::result_status::infeasible &&
                                certificate != nullptr &&
                                zb::math::check_exact_infeasibility(certificate_data(model).view()).holds;
    const bool certified_claim = certificate != nullptr && (mip_unbounded || mip_infeasible || lp_claim);
    if (certified_claim && status != zb::result_status::optimum) {
        // A claim of no point, or of an unbounded objective: its rays decide.
        settle_by_certificate(v, model, status, x, claim, *certificate);
        return v;
    }
    if (!claims_point(status) && !carries_unclaimed_point(status)) return v;
    v.checked = true;
    const point_demands demands = v.reading == answer_reading::mip ? point_demands::mip : point_demands::relaxation;
    v.check = model.check_point(x, v.tolerance, demands);
    if (v.check.passed()) {
        if (!certified_claim) return v;
        settle_by_certificate(v, model, status, x, claim, *certificate);
        return v;
    }
    // A claim that fails is an error (the point stays, for the user to see
    // what the solver gave); a point without a claim is no answer.
    if (claims_point(status))
        v.status = zb::result_status::error;
    else
        v.keep_point = false;
    v.text = verdict_line(model, status, v);
    return v;
}

bool holds_as_feasible(const lp_model& model, const std::vector<double>& x, const answer_claim& claim) {
    lp_model::vec_type point(static_cast<unsigned long long>(x.size()), 0.0);
    for (std::size_t j = 0; j < x.size(); ++j) point.set(static_cast<unsigned long long>(j), x[j]);
    return judge_answer(model, zb::result_status::feasible, point, claim).status == zb::result_status::feasible;
}

zb::result_status settle_answer(lp_model& model, zb::result_status status, const answer_claim& claim,
                                const answer_certificate* certificate) {
    const bool claims_no_point = status == zb::result_status::infeasible || status == zb::result_status::unbounded;
    if (!model.is_solution_valid() && (certificate == nullptr || !claims_no_point)) return status;
    const lp_model::vec_type none;
    const answer_verdict v = judge_answer(
        model, status, model.is_solution_valid() ? model.get_solution().get_full_x() : none, claim, certificate);
    if (!v.text.empty()) {
        const zb::logs::level_type level = v.status == zb::result_status::error || v.certificate_failed
                                               ? zb::logs::level_type::error
                                               : zb::logs::level_type::warning;
        ZB_LOG(level, claim.module, 0, "%s", v.text);
    }
    if (!v.keep_point) model.reset_solution();
    model.solution_info().result_status = v.status;
    model.solution_info().relaxation_answer = v.reading == answer_reading::relaxation;
    model.solution_info().certified = v.certified;
    return v.status;
}

}  // namespace zb::lp
