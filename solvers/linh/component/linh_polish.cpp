// The polish of a MIP answer on the model as read, on every road that
// hands the component one (the search, PLPS's postsolved point, the
// parallel MIP), before the verdict on it.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/component/linh_algorithm_impl.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/linh/wrapper/mip_polish.h"

namespace linhg {

namespace {

const char* step_text(polish_step step) {
    switch (step) {
        case polish_step::small_costs: return "the columns of small costs solved with the others held";
        case polish_step::continuous: return "the continuous columns solved with the integer ones held";
        case polish_step::none: break;
    }
    return "nothing";
}

}  // namespace

void linh_algorithm_impl::polish_mip_answer(double elapsed) {
    if (m_result_status != zb::result_status::optimum && m_result_status != zb::result_status::feasible) return;
    if (!m_lp_model || !m_lp_model->is_solution_valid() || !m_lp_storage || !m_lp_storage->is_mip()) return;
    const double limit = linh_param::get_double(linh_param::time_limit);
    mip_polish_limits limits;
    // Within what is left of the time limit, and at most as long as the run
    // did (a second at least): the polish never more than doubles a run,
    // though the solve of the columns of small costs is a MIP of its own.
    const double left = limit > 0.0 ? limit - elapsed : std::numeric_limits<double>::infinity();
    limits.seconds = std::min(left, std::max(1.0, elapsed));
    limits.mip_rel_gap = linh_param::get_double(linh_param::mip_rel_gap);
    limits.mip_abs_gap = linh_param::get_double(linh_param::mip_abs_gap);
    limits.dual_tolerance = linh_param::get_double(linh_param::dual_feasibility_tolerance);
    const zb::lp::lp_solution& solution = m_lp_model->get_solution();
    std::vector<double> x(static_cast<std::size_t>(solution.get_x_size()));
    for (std::size_t j = 0; j < x.size(); ++j) x[j] = solution.get_x(j);
    const double before = objective_at(*m_lp_model, x);
    const auto start = std::chrono::steady_clock::now();
    const mip_polish polished = polish_mip_point(*m_lp_model, x, linh_param::claim_of_answers(), limits);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (!polished.improved) {
        ZB_LOG_TO(linh, info, "The MIP's point polished on the model as read: no better point (%.3f s)", spent.count());
        return;
    }

    zb::lp::lp_solution answer;
    answer.set(solution);
    for (std::size_t j = 0; j < x.size(); ++j) answer.set_x(j, polished.point[j]);
    answer.set_objective_value(polished.objective);
    if (!m_lp_model->set_solution(answer, false)) return;
    // A bound the polished point passes was read on the search's scaled
    // objective, whose small costs it did not see: the point's objective
    // is the bound then.
    zb::lp::lp_solution_info& info = m_lp_model->solution_info();
    const bool beyond =
        m_lp_model->get_maximization() ? polished.objective > info.dual_bound : polished.objective < info.dual_bound;
    if (beyond) info.dual_bound = polished.objective;
    if (std::isfinite(info.dual_bound)) info.solve_gap = zb::lp::relative_gap(polished.objective, info.dual_bound);
    ZB_LOG_TO(linh, notice, "The MIP's point polished on the model as read (%s, %.3f s): objective %.17g, was %.17g%s",
              step_text(polished.step), spent.count(), polished.objective, before,
              beyond ? "; the bound moves to it" : "");
}

}  // namespace linhg
