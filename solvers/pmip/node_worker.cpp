#include "solvers/pmip/node_worker.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/presolve_unit.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/pm_util.h"

namespace zb::kova::pmip {

namespace {
// The shortest LINH time limit of a node solve, in seconds.
constexpr double c_min_node_time_limit = 1.0;

void raise_to(std::atomic<std::uint64_t>& target, std::uint64_t value) {
    std::uint64_t current = target.load();
    while (value > current && !target.compare_exchange_weak(current, value)) {}
}
}  // namespace

bool node_worker::init(unsigned int id, pm_scheduler* owner) {
    base_worker::init(id, owner);
    node_id = c_no_node;
    running_end.store(false);
    pack.worker_id = worker_id;
    pack.node_id = c_no_node;
    pack.interrupt_query = [this](bool forced) {
        if (forced) forced_stop.store(true);
        const bool requested = stop.load(std::memory_order_acquire);
        if (!requested && pack.check_global_obj_val) {
            // The bound test stops the solve at the next poll.
            const double global = scheduler->global_best_obj.load();
            if (pack.best_bound > global) {
                ZB_LOG_TO(kova, info,
                          "%s terminated the node solving because dual bound (%f) of current node exceeded global "
                          "objective function value (%f)",
                          pack.tag(), pack.best_bound, global);
                stop.store(true);
                cut_by_bound.store(true);
            }
        }
        return forced || requested;
    };
    // The objectives of a node solve are its reduced model's, whose point may
    // lie outside the input model once mapped: they prune nothing before the
    // scheduler has mapped and checked the point (offer_incumbent then
    // lowers the run's figures).
    pack.improving_solution_notify = [](double) {};
    // In the node's reduced columns: the scheduler maps it for the others.
    pack.improving_point_notify = [this](double value, const std::vector<double>& values) {
        scheduler->queue_node_point(node_id, worker_id, value, values);
    };
    pack.solution_offer_query = [this](double primal_bound, std::vector<double>& values) {
        return offer_shared_solution(primal_bound, values);
    };
    pack.objective_notify = [](double) {};
    pack.time_deadline = deadline_after_limit();
    copy_limits_to_pack();
    wrapper.init_callback_node(&pack);
    return true;
}

void node_worker::set_node(std::uint64_t id) {
    if (id == c_no_node) return;
    wrapper.set_solver_name(
        zb::ssb("worker_%d^node[id=%zd]", static_cast<int>(worker_id), static_cast<std::ptrdiff_t>(id)).c_str());
    if (id == 0)
        ZB_LOG_TO(kova, warning, "Worker_%d: wrong node_id, only root should have node_id = 0. ",
                  static_cast<int>(worker_id));
    node_id = id;
    pack.node_id = id;
}

void node_worker::set_phase2() { phase2.store(true); }

void node_worker::end_running() {
    if (is_busy()) stop.store(true);
    running_end.store(true);
}

bool node_worker::object_cut(const mip_node& node, const zb::lp::lp_model& presolved) {
    if (!scheduler->have_global_incumbent() || presolved.is_empty() || node_id == c_no_node) return false;
    const double cutoff = node.cutoff.load();
    const double incumbent = scheduler->get_incumbent();
    if (incumbent >= cutoff) return false;  // a NaN on either side cuts
    model.assign_from(presolved);
    zb::lp::lp_model::sp_vec_type row;
    row.set_data(model.get_objective_vector());
    model.add_row_to_constraint_matrix(row, -c_inf,
                                       incumbent - model.get_objective_offset() + 0.5 * scheduler->desc.mip_abs_gap);
    return true;
}

void node_worker::setup_parameter() {
    wrapper.set_thread_count(1);
    wrapper.set_parallel("false");
    wrapper.set_time_limit(std::max(c_min_node_time_limit, scheduler->desc.time_limit - scheduler->get_elapsed_sec()));
}

void node_worker::setup_callback() {
    stop.store(false);
    cut_by_bound.store(false);
    reset_callback_pack_progress(pack);
    pack.time_deadline = deadline_after_limit();
    wrapper.init_callback_node(&pack);
}

void node_worker::deal_result() {
    const bool end = scheduler->node_result(node_id, wrapper, worker_id, forced_stop.load(), cut_by_bound.load());
    raise_to(scheduler->max_node_id, node_id);
    if (end) do_terminate();
}

void node_worker::start_solve(const zb::lp::lp_model& solved) {
    solving = &solved;
    offered_version = 0;
    offer_tolerance = linhg::linh_param::claim_of_answers().mip_tolerance;
    input_columns.clear();
    const std::shared_ptr<zb::lp::lp_model>& input = scheduler->input_model;
    const std::shared_ptr<zb::lp::lp_storage>& from = solved.get_storage();
    const std::shared_ptr<zb::lp::lp_storage> to = input ? input->get_storage() : nullptr;
    if (!from || !to || from->get_col_count() != solved.get_cols()) return;
    const auto& names = to->get_var_map();
    input_columns.reserve(solved.get_cols());
    for (std::uint64_t j = 0; j < solved.get_cols(); ++j) {
        auto it = names.find(from->get_col_info(j).name);
        if (it == names.end() || it->second >= input->get_cols()) {
            input_columns.clear();
            return;
        }
        input_columns.push_back(static_cast<std::size_t>(it->second));
    }
}

bool node_worker::offer_shared_solution(double primal_bound, std::vector<double>& values) {
    if (solving == nullptr || input_columns.empty()) return false;
    if (!scheduler->take_incumbent(worker_id, offer_bound(primal_bound), offered_version, shared_values)) return false;
    values.resize(input_columns.size());
    zb::lp::lp_model::vec_type point;
    point.resize(values.size(), 0.0);
    for (std::size_t j = 0; j < values.size(); ++j) {
        values[j] = shared_values[input_columns[j]];
        point.set(j, values[j]);
    }
    // A point of the node: its bounds, integrality and rows, judged as the
    // one verdict judges a MIP's answer (the row rule in each row's scale).
    return solving->check_point(point, offer_tolerance, zb::lp::point_demands::mip).passed();
}

void node_worker::wait_for_next_node() {
    // Asked again as soon as the results being taken in are through.
    while (!terminated.load() && !scheduler->prepare_node_to_run(worker_id))
        poll_period([this] { return terminated.load() || scheduler->tree.results_in_progress.load() == 0; });
}

void node_worker::run() {
    base_worker::run();
    phase2.store(false);
    // A node that failed to load is tried again after a whole pause.
    bool retry = false;
    while (!terminated.load()) {
        forced_stop.store(false);
        // A node handed over, a request to ask for one or the end of the run
        // cut the cycle's pause short.
        poll_period([this, retry] { return terminated.load() || (is_busy() && !retry) || phase2.load(); });
        retry = false;
        if (phase2.load()) {
            wait_for_next_node();
            phase2.store(false);
        }
        if (!is_busy()) continue;
        if (!running_end.load()) {
            // Held until the result is reported: the node, its presolve unit
            // and the reduced model stay alive through the solve.
            const std::shared_ptr<mip_node> node = scheduler->get_node(node_id);
            if (!node) {
                ZB_LOG_TO(kova, error, "Unable to run node worker because node is empty.");
                retry = true;
                continue;
            }
            const zb::lp::lp_model& presolved = node->presolve.get_presolved_model();
            if (presolved.is_empty()) {
                ZB_LOG_TO(kova, error, "Presolved model for node[id=%zd] is empty.",
                          static_cast<std::ptrdiff_t>(node_id));
                retry = true;
                continue;
            }
            // The shared reduced model is copied only to carry the cut.
            const zb::lp::lp_model& solved = object_cut(*node, presolved) ? model : presolved;
            start_solve(solved);
            set_precision_mode(false);
            setup_callback();
            setup_parameter();
            if (!terminated.load() && !running_end.load()) {
                wrapper.do_solve_ex(solved);
                if (!scheduler->get_node(node_id))
                    ZB_LOG_TO(kova, error, "Unable to get solution from node worker because node is empty.");
                deal_result();
            }
            solving = nullptr;
        }
        set_idle();
        wait_for_next_node();
        running_end.store(false);
    }
    ZB_LOG_TO(kova, info, "   MIP <worker_%-2d> : completed. Last node[id=%zd]", static_cast<int>(worker_id),
              static_cast<std::ptrdiff_t>(node_id));
}

}  // namespace zb::kova::pmip
