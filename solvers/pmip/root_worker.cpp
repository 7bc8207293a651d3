#include "solvers/pmip/root_worker.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/services/log.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/pm_scheduler.h"

namespace zb::kova::pmip {

namespace {
// The shortest LINH time limit of the root solve, in seconds.
constexpr double c_min_root_time_limit = 0.5;
}  // namespace

bool root_worker::init(unsigned int id, pm_scheduler* owner) {
    base_worker::init(id, owner);
    node_id = 0;
    wrapper.set_solver_name(
        zb::ssb("worker_%d^node[id=%zd]_root", static_cast<int>(worker_id), static_cast<std::ptrdiff_t>(node_id))
            .c_str());
    const std::shared_ptr<zb::lp::lp_model> input = scheduler != nullptr ? scheduler->input_model : nullptr;
    if (!input || input->is_empty()) {
        ZB_LOG_TO(kova, error, "Unable to initialize Root worker - scheduler input model is empty!");
        return false;
    }
    model.assign_from(*input);
    const work_desc& desc = scheduler->desc;
    wrapper.set_time_limit(std::max(desc.time_limit, c_min_root_time_limit));
    wrapper.set_thread_count(1);
    wrapper.set_parallel("false");
    pack.worker_id = worker_id;
    pack.node_id = 0;
    copy_limits_to_pack();
    pack.interrupt_query = [this](bool forced) {
        // The root's own limits end the whole run: its deadline, else its
        // stall limits.
        if (forced) {
            scheduler->note_stop(zb::get_system_time_sec() > pack.time_deadline ? zb::lp::end_cause::time_limit
                                                                                : zb::lp::end_cause::iteration_limit);
            scheduler->set_user_termination();
        }
        return forced || stop.load(std::memory_order_acquire);
    };
    pack.improving_solution_notify = [this](double value) { scheduler->root_incumbent_obj.store(value); };
    // The root solves the input model itself: its solutions are the run's
    // without mapping, and the others' are offered to it as they come.
    pack.improving_point_notify = [this](double value, const std::vector<double>& values) {
        scheduler->offer_incumbent(values, value, worker_id);
    };
    pack.solution_offer_query = [this](double primal_bound, std::vector<double>& values) {
        return scheduler->take_incumbent(worker_id, offer_bound(primal_bound), offered_version, values);
    };
    pack.objective_notify = [this](double value) { scheduler->update_best_obj_value_all_nodes(value); };
    pack.time_deadline = zb::get_system_time_sec() + 5.0 * desc.time_limit;
    wrapper.init_callback_node(&pack);
    return true;
}

void root_worker::set_node(std::uint64_t id) {
    if (id != 0) {
        ZB_LOG_TO(kova, warning, "Worker_%d: wrong node_id, root should have node_id = 0. ",
                  static_cast<int>(worker_id));
        return;
    }
    node_id = 0;
    pack.node_id = 0;
    // The tree makes the root node when the scheduler is set up; a missing
    // one is left alone. Only the binding is set: the root node's record is
    // the tree's (its presolve may close the root while this worker solves),
    // and this worker reports into a record of its own (root_result).
    if (scheduler == nullptr) return;
    if (std::shared_ptr<mip_node> root = scheduler->get_node(0)) root->worker = this;
}

void root_worker::setup_callback() {
    pack.time_deadline = deadline_after_limit();
    wrapper.init_callback_node(&pack);
}

void root_worker::run() {
    base_worker::run();
    set_precision_mode(false);
    set_node(node_id);
    setup_callback();
    const std::shared_ptr<mip_node> node = scheduler->get_node(node_id);
    solve_sec.store(0.0);
    solve_timer.start();
    set_busy();
    wrapper.do_solve_ex(model);
    solve_timer.stop();
    const double seconds = static_cast<double>(solve_timer.stop_us - solve_timer.start_us) / 1e6;
    solve_sec.store(seconds);
    const double sign = scheduler->obj_inverted ? -1.0 : 1.0;
    const double objective = wrapper.get_objective_value() * sign;
    // The root's result enters the tree's best record before the scheduler
    // can see the root done and take the results; a root thread released
    // from a finished run leaves that run's record alone.
    const bool best = node && scheduler->root_result(*node);
    set_idle();
    ZB_LOG_TO(kova, info, "   MIP <worker_%-2d> : completed. Last node[id=%zd]", static_cast<int>(worker_id),
              static_cast<std::ptrdiff_t>(node_id));
    ZB_LOG_TO(kova, info,
              "Root worker(solver) is finished%s;  Objective value = %.9f {%s};  Solving duration = %.3f sec",
              best ? " - root node is best" : "", objective, scheduler->obj_inverted ? "max" : "min", seconds);
}

bool root_worker::has_feasible_incumbent() const { return wrapper.is_feasible_incumbent(); }
bool root_worker::has_optimal_incumbent() const { return wrapper.is_optimal_incumbent(); }
bool root_worker::has_infeasible_incumbent() const { return wrapper.is_infeasible_incumbent(); }

double root_worker::get_final_obj() const {
    return has_feasible_incumbent() ? wrapper.get_objective_value() : std::numeric_limits<double>::infinity();
}

const zb::lp::lp_solution& root_worker::get_final_solution() const {
    if (!has_feasible_incumbent())
        ZB_LOG_TO(kova, warning, "Root worker has no feasible solution - returning invalid solution!");
    return wrapper.get_main_lp_model().get_solution();
}

int root_worker::get_model_status() const { return wrapper.get_model_status(); }

void root_worker::print_result() {
    const char* state = "unknown";
    if (has_optimal_incumbent())
        state = "optimal";
    else if (has_feasible_incumbent())
        state = "feasible";
    else if (has_infeasible_incumbent())
        state = "infeasible";
    ZB_LOG_TO(kova, info, "Root solver mod status = %s(%d); [solution size = %zd]  Root worker is %s",
              wrapper.get_model_status_str(), get_model_status(),
              static_cast<std::size_t>(wrapper.get_main_lp_model().get_solution().get_x_size()), state);
    const double sign = scheduler != nullptr && scheduler->obj_inverted ? -1.0 : 1.0;
    ZB_LOG_TO(kova, info, "Root solver objc value = %.9f  (gap = %.6f %%)", wrapper.get_objective_value() * sign,
              wrapper.get_mip_gap() * 100.0);
}

}  // namespace zb::kova::pmip
