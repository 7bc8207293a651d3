// PLPS's reduced LP on LINH's first-order road. The first-order method may
// run to its limit without an answer where the simplex solves the same LP in
// a fraction of it: its solve of the reduced LP gets half the time limit,
// and where it ends without an answer that holds on the model as read, the
// model as read is solved by the simplex with what is left.

#include <limits>
#include <string>

#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/component/linh_algorithm_impl.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/wrapper/linh_param.h"

namespace linhg {

namespace {

bool first_order_road(const linh::HgOptions& options) {
    return options.solver == linh::kPdlpString || options.solver == linh::kDuZeroString;
}

}  // namespace

bool linh_algorithm_impl::first_order_on_reduced_lp() const {
    const linh::linh_solver* solver = wrapper.solver.get();
    return solver != nullptr && !pmip_in_use && work_model && work_model != m_lp_model && work_model->get_storage() &&
           !work_model->get_storage()->is_mip() && work_model->get_objective_quad_count() == 0 &&
           first_order_road(solver->getOptions());
}

void linh_algorithm_impl::share_time_with_model_as_read() {
    const double limit = linh_param::get_double(linh_param::time_limit);
    if (!(limit > 0.0) || !(limit < std::numeric_limits<double>::infinity())) return;
    ZB_LOG_TO(linh, info,
              "The first-order solve of PLPS's reduced LP gets %.3f s of the time limit; the rest is kept for the "
              "model as read where it ends without an answer.",
              0.5 * limit);
    wrapper.solver->setOptionValue("time_limit", wrapper.solver->getRunTime() + 0.5 * limit);
}

bool linh_algorithm_impl::reduced_lp_without_answer() const {
    if (m_result_status == zb::result_status::optimum) return postsolved_point_fails();
    return m_result_status == zb::result_status::unknown || m_result_status == zb::result_status::error ||
           m_result_status == zb::result_status::timeout;
}

bool linh_algorithm_impl::solve_model_as_read() {
    linh::linh_solver& solver = *wrapper.solver;
    const std::string road = solver.getOptions().solver;
    const bool first_order = first_order_road(solver.getOptions());
    const double limit = linh_param::get_double(linh_param::time_limit);
    const double left = limit > 0.0 ? limit - solver.getRunTime() : std::numeric_limits<double>::infinity();
    const char* by = first_order ? " by the simplex" : "";
    if (m_result_status == zb::result_status::optimum)
        ZB_LOG_TO(linh, warning,
                  "The point PLPS's postsolve maps back fails its check on the model as read: the model as read is "
                  "solved%s (%.3f s left of the time limit).",
                  by, left);
    else
        ZB_LOG_TO(linh, warning,
                  "The %s solve of PLPS's reduced LP ends %s, without an answer: the model as read is solved%s (%.3f "
                  "s left of the time limit).",
                  road, zb::get_lp_result_status_name(m_result_status), by, left);
    work_model = m_lp_model;
    m_lp_model->reset_solution();
    m_result_status = zb::result_status::unknown;
    if (first_order) solver.setOptionValue("solver", std::string(linh::kSimplexString));
    const bool ok = solve();
    if (first_order) solver.setOptionValue("solver", road);
    return ok;
}

}  // namespace linhg
