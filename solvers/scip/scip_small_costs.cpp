// The library's answer of a MIP whose objective holds costs too small
// beside its largest for the library to see once the objective is scaled:
// the columns of the larger costs held at the answer's values, the rest
// solved again with their own costs.

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/services/log.h"
#include "math/objective_scale.h"
#include "model/answer_verdict.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "solvers/scip/scip_algorithm_impl.h"
#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

bool is_integer_kind(zb::lp::var_type kind) {
    return kind == zb::lp::var_type::integer || kind == zb::lp::var_type::binary;
}

bool has_semi_columns(const zb::lp::lp_model& model) {
    for (std::size_t j = 0; j < model.get_cols(); ++j) {
        const zb::lp::var_type kind = model.get_var_type(j);
        if (kind == zb::lp::var_type::semi || kind == zb::lp::var_type::semi_int) return true;
    }
    return false;
}

}  // namespace

zb::result_status scip_algorithm_impl::check_small_costs(zb::result_status status) {
    if ((status != zb::result_status::optimum && status != zb::result_status::feasible) ||
        !m_lp_model->is_solution_valid() || m_lp_model->get_objective_quad_count() != 0 ||
        has_semi_columns(*m_lp_model))
        return status;
    double tolerance = c_default_dual_tolerance;
    if (!wrapper->get_real_param(c_library_dual_tolerance, tolerance)) tolerance = c_default_dual_tolerance;
    const std::size_t cols = m_lp_model->get_cols();
    std::vector<double> costs(cols);
    for (std::size_t j = 0; j < cols; ++j) costs[j] = m_lp_model->get_objective_coef(j);
    const std::vector<bool> seen = zb::math::seen_cost_columns(costs, tolerance);
    if (seen.empty()) return status;

    const zb::lp::lp_solution first = m_lp_model->get_solution();
    const double before = m_lp_model->calc_own_objective_value();
    zb::lp::lp_model rest = *m_lp_model;
    for (std::size_t j = 0; j < cols; ++j) {
        if (!seen[j]) continue;
        const double x = first.get_x(j);
        const double value = is_integer_kind(m_lp_model->get_var_type(j)) ? std::round(x) : x;
        rest.set_lower_limit(j, value);
        rest.set_upper_limit(j, value);
        rest.set_objective_coef(j, 0.0);
    }
    ZB_LOG_TO(scip, info,
              "The objective holds costs below the library's dual tolerance beside its largest: the columns of the "
              "others are held at the answer's values and the rest solved again with their own costs.");
    scip_wrapper::solve_figures figures = wrapper->get_figures();
    bool solved = wrapper->load_model(rest);
    const zb::result_status again = solved ? solve_again() : zb::result_status::unknown;
    zb::lp::lp_solution solution;
    solved = solved && (again == zb::result_status::optimum || again == zb::result_status::feasible) &&
             wrapper->get_solution(solution);
    // The library holds the model as read again for whatever follows.
    const bool reloaded = wrapper->load_model(*m_lp_model);
    bool better = false;
    if (solved && m_lp_model->set_solution(solution, true)) {
        const double after = m_lp_model->calc_own_objective_value();
        const bool improves = m_lp_model->get_maximization() ? after > before : after < before;
        better =
            improves &&
            zb::lp::judge_answer(*m_lp_model, zb::result_status::feasible, solution.get_full_x(), claim()).status ==
                zb::result_status::feasible;
    }
    if (!better) {
        m_lp_model->set_solution(first, true);
        wrapper->set_figures(figures);
        ZB_LOG_TO(scip, info, "The solve of the columns of small costs finds no better point: the answer stands.");
        return reloaded ? status : zb::result_status::error;
    }
    const double after = m_lp_model->calc_own_objective_value();
    // The first solve's bound was read on costs whose small ones it did
    // not see: a bound the better point passes moves to it.
    const bool beyond = m_lp_model->get_maximization() ? after > figures.dual : after < figures.dual;
    if (beyond) figures.dual = after;
    figures.primal = after;
    if (std::isfinite(figures.dual)) figures.gap = zb::lp::relative_gap(after, figures.dual);
    wrapper->set_figures(figures);
    ZB_LOG_TO(scip, notice, "The columns of small costs solved again: objective %.17g, was %.17g%s.", after, before,
              beyond ? "; the bound moves to it" : "");
    if (!reloaded) return zb::result_status::error;
    return settle_answer(status);
}

}  // namespace scipa
