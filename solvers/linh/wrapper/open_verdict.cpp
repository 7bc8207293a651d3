/*
 * Settles whether a linear model, with or without integer columns, is infeasible or unbounded, or
 * reports why the question stays open. settle_open_verdict puts the question to a fresh solver and
 * leaves the caller's model untouched. settle_unbounded_mip feeds it the solution the model
 * already holds and passes the verdict to certify_unbounded, which writes the outcome into the
 * model. relaxation_is_bounded stands apart and answers from the relaxation alone.
 */
#include "solvers/linh/wrapper/open_verdict.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "core/services/log.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/wrapper/executor_scope.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/wrapper/linh_wrapper.h"

namespace linhg {

namespace {

using linh::HgModelStatus;
using zb::result_status;

constexpr double c_inf = std::numeric_limits<double>::infinity();
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Sets just the reason; the status keeps the default of open_verdict.
open_verdict open(const char* reason) {
    open_verdict v;
    v.reason = reason;
    return v;
}

}  // namespace

// True means the relaxation was solved to optimality, which bounds the integer model as well,
// since its points are among the relaxation's. False proves nothing: an unreadable or quadratic
// model and an infeasible relaxation give it too.
bool relaxation_is_bounded(const zb::lp::lp_model& model) {
    const executor_scope executor;
    linh::HgModel hg;
    if (!hg_zb_converter().read_hg_model_from_lp_model(model, hg) || hg.isQp()) return false;
    return linh::solveRelaxation(std::move(hg.lp_), c_inf).status == HgModelStatus::kOptimal;
}

open_verdict settle_open_verdict(const zb::lp::lp_model& model, const zb::lp::lp_solution* point, double time_limit) {
    const executor_scope executor;
    linh::HgModel hg;
    if (!hg_zb_converter().read_hg_model_from_lp_model(model, hg)) return open("the model could not be read");
    if (hg.isQp()) return open("a model with a quadratic objective is not settled");
    linh::HgLp& lp = hg.lp_;
    for (const linh::HgVarType kind : lp.integrality_)
        if (kind == linh::HgVarType::kSemiContinuous || kind == linh::HgVarType::kSemiInteger)
            return open("a model with semi-continuous columns is not settled");

    // The one settling of the facade, on a solver of the model; without time
    // for a search its relaxation is still solved.
    linh::linh_solver solver(solver_entries());
    // A limit of 30 gives the solver 30 seconds and turns the search on; a limit of 0 or less
    // gives it infinity, with the search off below.
    quiet_solver(solver, time_limit > 0.0 ? time_limit : c_inf);
    std::vector<double> x;
    if (point != nullptr) {
        // Columns the point does not cover start at 0 and surplus values are ignored: 3 values for
        // 5 columns leave the last two at 0. This needs num_col_, so it runs before passModel
        // takes lp away.
        x.assign(at(lp.num_col_), 0.0);
        for (std::size_t j = 0; j < x.size() && j < point->get_x_size(); ++j) x[j] = point->get_x(j);
    }
    if (solver.passModel(std::move(lp)) == linh::HgStatus::kError) return open("the model could not be read");
    linh::HgOpenRequest request;
    // The request points at the local x, which lives past the settleOpenStatus call.
    request.point = point != nullptr ? &x : nullptr;
    request.search = time_limit > 0.0;
    const linh::HgOpenProof proof = solver.settleOpenStatus(request);
    open_verdict verdict;
    switch (proof.status) {
        case HgModelStatus::kInfeasible:
            verdict.status = result_status::infeasible;
            ZB_LOG_TO(linh, notice, "Open verdict settled: <%s> is infeasible", model.get_model_name());
            return verdict;
        case HgModelStatus::kUnbounded:
            verdict.status = result_status::unbounded;
            // Both halves travel with the verdict because certify_unbounded hands them on as the
            // certificate.
            verdict.point = proof.point;
            verdict.ray = proof.ray;
            ZB_LOG_TO(linh, notice, "Open verdict settled: <%s> is unbounded (a feasible point and an unbounded ray)",
                      model.get_model_name());
            return verdict;
        // Without an objective the point is optimal: the model is bounded.
        case HgModelStatus::kOptimal: return open("the model has a feasible point and a bounded relaxation");
        case HgModelStatus::kNotset: return open(proof.reason);
        default: return open("the search for a feasible point ended at a limit");
    }
}

zb::result_status settle_unbounded_mip(zb::lp::lp_model& model, double time_limit, const zb::lp::answer_claim& claim) {
    // The pointer leads into the model's own solution; settle_open_verdict copies the values
    // before certify_unbounded may reset them.
    const zb::lp::lp_solution* known = model.is_solution_valid() ? &model.get_solution() : nullptr;
    return certify_unbounded(model, settle_open_verdict(model, known, time_limit), claim);
}

// An infeasible verdict also ends as unknown here, not as infeasible: this function settles
// nothing but the unbounded claim.
zb::result_status certify_unbounded(zb::lp::lp_model& model, const open_verdict& verdict,
                                    const zb::lp::answer_claim& claim) {
    if (verdict.status != result_status::unbounded) {
        ZB_LOG_TO(linh, warning, "The MIP's UNBOUNDED claim of <%s> has no certificate: %s; the answer is unknown.",
                  model.get_model_name(),
                  verdict.status == result_status::infeasible ? "the model has no point" : verdict.reason.c_str());
        // The stored solution is dropped together with the claim, so the model keeps no point
        // beside an unknown status.
        model.reset_solution();
        model.solution_info().result_status = result_status::unknown;
        model.solution_info().certified = false;
        return result_status::unknown;
    }
    // With point and ray at hand the last word is settle_answer's, and its status is what the
    // caller gets.
    zb::lp::answer_certificate proof;
    proof.point = verdict.point;
    proof.ray = verdict.ray;
    return zb::lp::settle_answer(model, result_status::unbounded, claim, &proof);
}

}  // namespace linhg
