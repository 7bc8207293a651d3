#include "solvers/pmip/presolve_unit.h"

#include <algorithm>

#include "core/base/time.h"
#include "core/services/log.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/pm_util.h"

namespace zb::kova::pmip {

namespace {
constexpr std::uint64_t c_stall_limit = 100000000000ULL;
// The mapped-back solution is taken with a loose tolerance (the answer's
// own check follows); presolve works to the run's tolerances (see
// run_presolve).
constexpr double c_postsolve_tolerance = 1e-3;

const char* bool_text(bool value) { return value ? "true" : "false"; }

const zb::lp::lp_model& empty_model() {
    static const zb::lp::lp_model model;
    return model;
}
}  // namespace

void init_callback_pack(linhg::callback_pack& pack) {
    pack.interrupt_query = nullptr;
    pack.improving_solution_notify = nullptr;
    pack.objective_notify = nullptr;
    pack.worker_id = 0;
    pack.node_id = c_no_node;
    pack.time_deadline = c_inf;
    pack.iteration_limit = c_stall_limit;
    pack.total_iter_limit = c_stall_limit;
    pack.mip_log_iter_limit = 0;
    pack.gap_threshold = 0.0;
    reset_callback_pack_progress(pack);
    pack.use_interrupt_cb = true;
    pack.check_global_obj_val = true;
}

void reset_callback_pack_progress(linhg::callback_pack& pack) {
    pack.last_iteration_count = 0;
    pack.local_iterations = 0;
    pack.log_call_count = 0;
    pack.last_gap = c_inf;
    pack.best_objective = c_inf;
    pack.best_bound = -c_inf;
}

presolve_unit::presolve_unit() { init_callback_pack(pack); }

bool presolve_unit::init_pre_model(const zb::lp::lp_model& model, const std::string& name, double time_limit,
                                   pm_scheduler* owner) {
    if (model.is_empty()) {
        ZB_LOG_TO(kova, error, "Input LP model for Presolving is empty!");
        return false;
    }
    pre_model.assign_from(model);
    solver_name = name;
    scheduler = owner;
    reduced = nullptr;
    const double seconds = std::max(1.0, time_limit);
    wrapper.init(true);
    // The node's model is no longer the input model a known point is of.
    wrapper.solver->setOptionValue("mip_known_point_file", std::string());
    wrapper.set_solver_name(name);
    wrapper.set_presolve("true");
    wrapper.set_gaps(0.0, 0.0);
    wrapper.set_thread_count(1);
    wrapper.set_parallel("false");
    wrapper.set_time_limit(seconds);
    pack.worker_id = 0;
    pack.node_id = c_no_node;
    pack.time_deadline = zb::get_system_time_sec() + seconds;
    pack.interrupt_query = [this](bool forced) {
        const bool terminated = scheduler != nullptr && scheduler->terminated.load(std::memory_order_acquire);
        if (!forced && !terminated) return false;
        ZB_LOG_TO(kova, info, "Presolve unit interrupt function fired: status = <%s>; sched_term = <%s>",
                  bool_text(forced), bool_text(terminated));
        return true;
    };
    pack.improving_solution_notify = [](double) {};
    pack.objective_notify = [](double) {};
    wrapper.init_callback_node(&pack);
    return true;
}

bool presolve_unit::run_presolve() {
    if (pre_model.is_empty()) {
        ZB_LOG_TO(kova, error, "Input LP model for presolve setup is empty");
        return false;
    }
    reduced = nullptr;
    // A node's presolve works to the tolerances its solve and the answer's
    // check use: tighter ones lie below the round-off of bounds it derives
    // from fractional data, and a bound of an integer column rounded inward
    // on such a derived value cuts off feasible points (a node then
    // presolves to infeasible while the model holds better points in it).
    using linhg::linh_param;
    wrapper.set_primal_feasibility_tolerance(linh_param::get_double(linh_param::primal_feasibility_tolerance));
    wrapper.set_mip_feasibility_tolerance(linh_param::get_double(linh_param::mip_feasibility_tolerance));
    ZB_LOG_TO(kova, info, "  Presolve unit : started. Solver <%s>", solver_name);
    const std::uint64_t start = zb::get_system_time();
    const bool ok = wrapper.do_presolve(pre_model);
    const std::uint64_t end = zb::get_system_time();
    ZB_LOG_TO(kova, info, "  Presolve unit : finished. Solver <%s>; result = %s; presolve duration = %s", solver_name,
              ok ? "ok" : "failed", zb::duration_text(end - start));
    if (!ok) return false;
    // Converted here, once: afterwards node and workers only read it.
    if (!wrapper.check_presolve_infeasible() && !wrapper.check_presolve_optimal())
        reduced = &wrapper.get_presolved_lp_model();
    else
        reduced = &empty_model();
    return true;
}

bool presolve_unit::is_presolve_infeasible() const { return reduced != nullptr && wrapper.check_presolve_infeasible(); }

bool presolve_unit::is_presolve_unbounded_or_infeasible() const {
    return reduced != nullptr && wrapper.check_presolve_unbounded_or_infeasible();
}

bool presolve_unit::is_presolve_optimal() const { return reduced != nullptr && wrapper.check_presolve_optimal(); }

const zb::lp::lp_model& presolve_unit::get_presolved_model() const {
    return reduced != nullptr ? *reduced : empty_model();
}

bool presolve_unit::run_postsolve(const zb::lp::lp_solution& in, double& objective) {
    // Only a presolve that left a model (or solved it alone) has something
    // to undo, and only a solution of that model can be mapped back.
    if (reduced == nullptr || wrapper.check_presolve_infeasible() || in.get_x_size() != reduced->get_cols()) {
        objective = wrapper.get_objective_value();
        return false;
    }
    wrapper.set_primal_feasibility_tolerance(c_postsolve_tolerance);
    wrapper.set_mip_feasibility_tolerance(c_postsolve_tolerance);
    bool ran = true;
    if (in.get_x_size() == 0) {
        // Presolve alone solved the node: there are no reduced values, and
        // the undo of its reductions yields the whole solution.
        linh::HgSolution none;
        none.value_valid = true;
        ran = wrapper.solver->postsolve(none) != linh::HgStatus::kError;
    } else if (wrapper.do_postsolve(in)) {
        objective = wrapper.get_objective_value();
        return pre_model.set_solution(wrapper.get_main_lp_model().get_solution(), true);
    }
    objective = wrapper.get_objective_value();
    // LINH cannot tell the optimality of a mapped-back MIP solution, so the
    // wrapper takes no solution from it: the values are read from the solver.
    const linh::HgSolution& values = wrapper.solver->getSolution();
    if (!ran || !values.value_valid || values.col_value.size() != pre_model.get_cols()) return false;
    zb::lp::lp_solution mapped;
    if (!linhg::hg_zb_converter().convert_to_lp_solution(values, mapped)) return false;
    return pre_model.set_solution(mapped, true);
}

}  // namespace zb::kova::pmip
