// The certificate of an LP answer that the solver did not give on the model
// as read: PLPS's reduced model and the parallel MIP's answer of an LP
// relaxation. An optimum of PLPS's reduced model is first held to the row
// duals PLPS's postsolve maps back with the point. Where those do not prove
// it (or for the parallel MIP) the duals come from a solve of the model as
// read by the solver itself, within what is left of the run's time limit
// (for an LP from the basis a crossover finds from the road's point): their
// dual bound holds the road's own point to OPTIMUM. Where it does not
// hold, or that solve answers otherwise, its own answer is held to its own
// certificate instead, and a claim that fails that too is UNKNOWN.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/time.h"
#include "core/services/log.h"
#include "model/answer_verdict.h"
#include "model/lp_model.h"
#include "solvers/linh/component/linh_algorithm_impl.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/plps/plps_wrapper.h"

namespace linhg {

namespace {

bool lp_claim(zb::result_status status) {
    return status == zb::result_status::optimum || status == zb::result_status::unbounded ||
           status == zb::result_status::infeasible;
}

// Whether the verdict holds `status` of `model` to an LP certificate: an LP
// claim read as an LP's answer or a relaxation's (not a MIP's), of a linear
// objective unless it claims no point.
bool wants_lp_certificate(const zb::lp::lp_model& model, zb::result_status status, const zb::lp::answer_claim& claim) {
    if (!lp_claim(status)) return false;
    if (status != zb::result_status::infeasible && model.get_objective_quad_count() != 0) return false;
    // The verdict says how it reads the answer before it checks anything:
    // a status it checks nothing of gives the reading alone.
    const zb::lp::lp_model::vec_type none;
    return zb::lp::judge_answer(model, zb::result_status::error, none, claim).reading != zb::lp::answer_reading::mip;
}

}  // namespace

// The basis a crossover finds from the road's optimal point of an LP, for
// the solve of the model as read to start from (the primal simplex then
// has a few steps left to do, not the whole solve); true when there is one.
// The crossover takes no MIP: a relaxation is solved cold.
bool warm_start_from_point(linh::linh_solver& solver, const zb::lp::lp_model& model) {
    if (!model.is_solution_valid() || model.get_objective_quad_count() != 0) return false;
    const zb::lp::lp_solution& point = model.get_solution();
    std::vector<double> values(point.get_x_size());
    for (std::size_t j = 0; j < values.size(); ++j) values[j] = point.get_x(j);
    return warm_start_from_values(solver, std::move(values));
}

bool warm_start_from_values(linh::linh_solver& solver, std::vector<double> values) {
    if (solver.getLp().isMip() || values.size() != static_cast<std::size_t>(solver.getLp().num_col_)) return false;
    linh::HgSolution start;
    start.col_value = std::move(values);
    start.value_valid = true;
    if (solver.crossover(start) != linh::HgStatus::kError && solver.getBasis().valid) return true;
    ZB_LOG_TO(linh, info, "No basis from the crossover of the point: the solve of the model as read starts cold.");
    return false;
}

bool linh_algorithm_impl::postsolved_point_fails() const {
    if (m_result_status != zb::result_status::optimum || !m_lp_model->is_solution_valid()) return false;
    const zb::lp::answer_claim claim = linh_param::claim_of_answers();
    if (!wants_lp_certificate(*m_lp_model, m_result_status, claim)) return false;
    const zb::lp::answer_verdict v =
        zb::lp::judge_answer(*m_lp_model, m_result_status, m_lp_model->get_solution().get_full_x(), claim);
    return v.status == zb::result_status::error;
}

bool linh_algorithm_impl::settle_by_postsolved_duals(zb::result_status& settled) {
    if (m_result_status != zb::result_status::optimum || !presolver || !m_lp_model->is_solution_valid()) return false;
    const zb::lp::answer_claim claim = linh_param::claim_of_answers();
    if (!wants_lp_certificate(*m_lp_model, m_result_status, claim)) return false;
    const std::vector<double>& duals = presolver->postsolved_row_duals();
    if (duals.size() != m_lp_model->get_rows()) {
        ZB_LOG_TO(linh, info, "PLPS's postsolve gave no row duals of the model as read.");
        return false;
    }
    const zb::lp::lp_model::vec_type& x = m_lp_model->get_solution().get_full_x();
    zb::lp::answer_certificate proof;
    proof.row_duals = duals;
    // The certificate itself reads a multiplier whose row's terms are
    // round-off beside the others' as 0, then the multipliers as given.
    const zb::lp::answer_verdict v = zb::lp::judge_answer(*m_lp_model, m_result_status, x, claim, &proof);
    // A point that fails its own check is left to the verdict of the solve
    // of the model as read, which says so.
    if (!v.certified && !v.certificate_failed) return false;
    if (!v.certified) {
        ZB_LOG_TO(linh, notice, "The dual bound of PLPS's postsolved row duals does not prove the OPTIMUM (%s).",
                  v.text.empty() ? "no reason given" : v.text.c_str());
        return false;
    }
    settled = zb::lp::settle_answer(*m_lp_model, m_result_status, claim, &proof);
    if (!m_lp_model->get_solution_info().certified) return false;
    ZB_LOG_TO(linh, notice,
              "The OPTIMUM answer of PLPS's reduced model holds by the dual bound of PLPS's postsolved row duals.");
    return true;
}

zb::result_status linh_algorithm_impl::settle_by_direct_solve(const char* road, double elapsed) {
    const zb::lp::answer_claim claim = linh_param::claim_of_answers();
    const zb::result_status claimed = m_result_status;
    // A MIP's INFEASIBLE holds by the data's exact argument where they have
    // one (the verdict reads no multipliers of a MIP).
    const zb::lp::answer_certificate no_multipliers;
    const bool mip_infeasible =
        claimed == zb::result_status::infeasible && !wants_lp_certificate(*m_lp_model, claimed, claim);
    const zb::result_status checked =
        zb::lp::settle_answer(*m_lp_model, claimed, claim, mip_infeasible ? &no_multipliers : nullptr);
    linh::linh_solver* solver = wrapper.solver.get();
    if (solver == nullptr) return checked;
    // A claimed LP point that fails its check: the model as read is solved
    // where looser tolerances than LINH's defaults may have let it through.
    std::optional<default_tolerances_scope> defaults;
    if (checked == zb::result_status::error && claimed != checked && wants_lp_certificate(*m_lp_model, claimed, claim))
        defaults.emplace(*solver);
    const bool again_at_defaults = defaults && !defaults->loose().empty();
    if (!wants_lp_certificate(*m_lp_model, checked, claim) && !again_at_defaults) return checked;
    const char* name = zb::get_lp_result_status_name(checked);
    const double limit = linh_param::get_double(linh_param::time_limit);
    const double left = limit > 0.0 ? limit - elapsed : std::numeric_limits<double>::infinity();
    // A limit (the time limit, or the solve's own) ends the run before a
    // certificate: the point of an optimum passed its check and stays,
    // unclaimed.
    const auto out_of_time = [&](zb::lp::end_cause cause) {
        ZB_LOG_TO(linh, warning,
                  "The %s answer of %s has no certificate on the model as read: a limit ends the run before one "
                  "(time limit %.3f s).",
                  name, road, limit);
        zb::lp::lp_solution_info& info = m_lp_model->solution_info();
        info.result_status = zb::result_status::timeout;
        info.cause = cause;
        info.certified = false;
        return zb::result_status::timeout;
    };
    if (!(left > 0.0)) return again_at_defaults ? checked : out_of_time(zb::lp::end_cause::time_limit);
    if (again_at_defaults)
        ZB_LOG_TO(linh, warning,
                  "The %s answer of %s fails its check at %s: the model as read is solved at LINH's default "
                  "tolerances.",
                  zb::get_lp_result_status_name(claimed), road, defaults->text());
    ZB_LOG_TO(linh, notice,
              "The %s answer of %s has no certificate on the model as read: solving the model as read for one (%.3f "
              "s left of the time limit).",
              name, road, left);
    const auto fail = [&](const char* reason) {
        ZB_LOG_TO(linh, warning, "No solve proves the %s answer of %s (%s): the answer is unknown.", name, road,
                  reason);
        m_lp_model->solution_info().result_status = zb::result_status::unknown;
        m_lp_model->solution_info().certified = false;
        return zb::result_status::unknown;
    };
    if (!wrapper.set_model_from_lp_model(*m_lp_model)) return fail("the solver does not take the model as read");
    solver_holds_model = true;
    // From here the solver holds the model as read, for an LP of PLPS's
    // road as on the direct road (the simplex may take over below).
    if (!pmip_in_use) work_model = m_lp_model;
    const double saved_limit = solver->getOptions().time_limit;
    // The solver's clock counts on over its runs: the run stops where the
    // time left of the component's limit ends.
    if (left < std::numeric_limits<double>::infinity())
        solver->setOptionValue("time_limit", solver->getRunTime() + left);
    const std::uint64_t start = zb::get_system_time();
    const int saved_strategy = solver->getOptions().simplex_strategy;
    if (checked == zb::result_status::optimum && warm_start_from_point(*solver, *m_lp_model))
        solver->setOptionValue(linh::kSimplexStrategyString, static_cast<int>(linh::kSimplexStrategyPrimal));
    const bool ran = wrapper.run_loaded_model();
    solver->setOptionValue(linh::kSimplexStrategyString, saved_strategy);
    const std::uint64_t stop = zb::get_system_time();
    m_foreign.solver += stop >= start ? stop - start : 0;
    solver->setOptionValue("time_limit", saved_limit);
    if (!ran) return fail("the solve of the model as read failed");
    const zb::result_status again = wrapper.get_result_status_from_model();
    if (again == zb::result_status::timeout)
        return out_of_time(end_cause_from_model_status(solver->getModelStatus(), solver->getOptions()));
    if (again == zb::result_status::optimum && checked == zb::result_status::optimum) {
        // The road's own point, held to the dual bound of the solve's duals.
        zb::lp::answer_certificate proof = solver_certificate(*solver, again);
        const zb::lp::answer_verdict v =
            zb::lp::judge_answer(*m_lp_model, checked, m_lp_model->get_solution().get_full_x(), claim, &proof);
        if (v.certified) {
            ZB_LOG_TO(linh, notice, "The OPTIMUM answer of %s holds by the dual bound of the model as read.", road);
            m_lp_model->solution_info().result_status = zb::result_status::optimum;
            m_lp_model->solution_info().certified = true;
            return zb::result_status::optimum;
        }
        ZB_LOG_TO(linh, warning, "%s: the answer of the solve of the model as read is taken instead.", v.text);
    } else if (again == checked) {
        ZB_LOG_TO(linh, notice, "The solve of the model as read answers %s too: its certificate decides.", name);
    } else {
        ZB_LOG_TO(linh, warning,
                  "The solve of the model as read answers %s, not %s: its answer is taken, held to its own "
                  "certificate.",
                  zb::get_lp_result_status_name(again), name);
    }
    // The solve's own answer and its own certificate.
    m_lp_model->reset_solution();
    const bool filled = wrapper.fill_lp_solution(*m_lp_model);
    if (!pmip_in_use && work_model == m_lp_model) {
        // The solver holds the model as read in place of PLPS's reduced
        // one: its answer is settled as the direct road's, so the repair
        // ladder takes a certificate or point that fails and a solve
        // without an answer (the simplex solves it).
        defaults.reset();
        m_result_status = again;
        const double spent = static_cast<double>(stop >= start ? stop - start : 0) / 1e6;
        const zb::result_status settled = settle_certified(false, elapsed + spent);
        if (m_lp_model->get_solution_info().certified)
            ZB_LOG_TO(linh, notice, "The %s answer of the solve of the model as read holds by its certificate.",
                      zb::get_lp_result_status_name(settled));
        return settled;
    }
    if (!filled && again == zb::result_status::optimum) return fail("the solve of the model as read left no point");
    zb::lp::answer_certificate proof = solver_certificate(*solver, again);
    const zb::result_status settled = zb::lp::settle_answer(*m_lp_model, again, claim, &proof);
    if (settled == zb::result_status::unknown && again != zb::result_status::unknown)
        return fail("the answer of the solve of the model as read fails its certificate too");
    if (m_lp_model->get_solution_info().certified)
        ZB_LOG_TO(linh, notice, "The %s answer of the solve of the model as read holds by its certificate.",
                  zb::get_lp_result_status_name(settled));
    return settled;
}

}  // namespace linhg
