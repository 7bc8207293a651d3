// The one verdict on a solver road's answer: how its point is read, which
// statuses claim it, and what a point that fails the check does.

#include "model/answer_verdict.h"

#include <cmath>
#include <string>

#include "core/services/log.h"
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

}  // namespace

answer_verdict judge_answer(const lp_model& model, zb::result_status status, const lp_model::vec_type& x,
                            const answer_claim& claim) {
    answer_verdict v;
    v.status = status;
    const bool integral = has_integrality(model);
    v.reading = !integral ? answer_reading::lp : claim.relaxation ? answer_reading::relaxation : answer_reading::mip;
    v.tolerance = v.reading == answer_reading::mip ? claim.mip_tolerance : claim.lp_tolerance;
    if (!claims_point(status) && !carries_unclaimed_point(status)) return v;
    v.checked = true;
    const point_demands demands = v.reading == answer_reading::mip ? point_demands::mip : point_demands::relaxation;
    v.check = model.check_point(x, v.tolerance, demands);
    if (v.check.passed()) return v;
    // A claim that fails is an error (the point stays, for the user to see
    // what the solver gave); a point without a claim is no answer.
    if (claims_point(status))
        v.status = zb::result_status::error;
    else
        v.keep_point = false;
    v.text = verdict_line(model, status, v);
    return v;
}

zb::result_status settle_answer(lp_model& model, zb::result_status status, const answer_claim& claim) {
    if (!model.is_solution_valid()) return status;
    const answer_verdict v = judge_answer(model, status, model.get_solution().get_full_x(), claim);
    if (!v.text.empty()) {
        const zb::logs::level_type level =
            v.status == zb::result_status::error ? zb::logs::level_type::error : zb::logs::level_type::warning;
        ZB_LOG(level, claim.module, 0, "%s", v.text);
    }
    if (!v.keep_point) model.reset_solution();
    model.solution_info().result_status = v.status;
    return v.status;
}

}  // namespace zb::lp
