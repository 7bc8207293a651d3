/*
 * Implements the run set-up and bookkeeping of the parallel branch and bound. The controller
 * clamps a copy of the settings and passes each call on to the scheduler it owns, answering with a
 * neutral value when there is none. The scheduler shares the caller's model, negates a
 * maximisation objective in place when the model is set and negates it back in optimize, so
 * set_model and optimize belong together as a pair. It also keeps the node list, under a mutex,
 * the branching counts per column name and the incumbent queries, in which infinity means that no
 * solution is known.
 */
#include "solvers/pmip/pmip_stub.h"

#include <new>

#include "core/base/system_info.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "solvers/pmip/base_worker.h"
#include "solvers/pmip/mip_node.h"

namespace zb::kova::pmip {

namespace {
// Has static lifetime, so get_best_solution can return a reference to it when there is no
// scheduler.
const zb::lp::lp_solution c_no_solution;
}  // namespace

// ---- scheduler

bool pm_scheduler::init(const work_desc& value) {
    // Stored as given: the clamping happens in pm_controller::init, so a direct caller must pass
    // settings already in range.
    desc = value;
    return true;
}

bool pm_scheduler::set_model(const std::shared_ptr<zb::lp::lp_model>& value) {
    // An empty pointer is refused before any state changes; an earlier model stays set, with its
    // objective still negated if it was.
    if (!value) {
        ZB_LOG_TO(kova, error, "Original LP model for PMIP is empty!");
        return false;
    }
    // A model handed over twice must not keep the inversion of the first time.
    if (model && objective_inverted) model->invert_objective_function();
    model = value;
    // Read before the negation below, and kept as a flag so that optimize knows whether there is
    // anything to undo.
    objective_inverted = model->get_maximization();
    if (objective_inverted) model->invert_objective_function();
    return true;
}

zb::result_status pm_scheduler::optimize() {
    if (model && objective_inverted) {
        model->invert_objective_function();
        // Cleared so that a second optimize, or a later set_model, does not negate the restored
        // objective again.
        objective_inverted = false;
    }
    return zb::result_status::unknown;
}

// ---- scheduler: the search tree and its nodes

std::shared_ptr<mip_node> pm_scheduler::create_new_mip_node() {
    // The lock spans both reading the size and appending, which keeps each node's id equal to its
    // index; get_node relies on that.
    std::lock_guard<std::mutex> lock(nodes_mutex);
    auto node = std::make_shared<mip_node>(nodes.size(), this);
    nodes.push_back(node);
    return node;
}

std::shared_ptr<mip_node> pm_scheduler::get_node(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(nodes_mutex);
    return id < nodes.size() ? nodes[id] : nullptr;
}

std::uint64_t pm_scheduler::get_node_count() {
    std::lock_guard<std::mutex> lock(nodes_mutex);
    return nodes.size();
}

std::uint64_t pm_scheduler::get_var_branch_in_solved(const std::string& name) const {
    auto it = var_branch_in_solved.find(name);
    return it == var_branch_in_solved.end() ? 0 : it->second;
}

void pm_scheduler::set_var_branch_in_solved(const std::string& name, std::uint64_t count) {
    var_branch_in_solved[name] = count;
}

// Adds delta to a count already present, stopping at zero. A count of 2 with delta -2 becomes 0
// and gives true; with delta -3 it also becomes 0 but gives false. An unknown name gives false too
// and is not inserted.
bool pm_scheduler::update_var_branch_in_solved(const std::string& name, int delta) {
    auto it = var_branch_in_solved.find(name);
    if (it == var_branch_in_solved.end()) return false;
    // Signed arithmetic: a count is far below 2^63.
    long long v = static_cast<long long>(it->second) + delta;
    it->second = v > 0 ? static_cast<std::uint64_t>(v) : 0;
    return v >= 0;
}

// Latches: once any of the three sources has shown a solution, later calls return true without
// looking at them again.
bool pm_scheduler::have_global_incumbent() {
    if (have_incumbent) return true;
    constexpr double inf = std::numeric_limits<double>::infinity();
    have_incumbent = tree.is_feasible() || root_incumbent_obj.load() < inf || node_incumbent_obj.load() < inf;
    return have_incumbent;
}

// The smallest of the three values wins, as the run minimises; infinity comes back while none of
// them holds a solution.
double pm_scheduler::get_incumbent() const {
    double best = tree.get_best_info().obj_value;
    double node_value = node_incumbent_obj.load();
    double root_value = root_incumbent_obj.load();
    if (node_value < best) best = node_value;
    if (root_value < best) best = root_value;
    return best;
}

// A missing root worker counts as done, so a caller does not wait for one that was not created.
bool pm_scheduler::is_root_worker_done() const { return !root_worker || !root_worker->is_busy(); }

std::uint64_t pm_scheduler::get_idle_worker_count() const {
    std::uint64_t idle = 0;
    for (const auto& w : workers)
        if (w && w->is_node_worker() && !w->is_busy()) ++idle;
    return idle;
}

double pm_scheduler::get_elapsed_sec() const { return static_cast<double>(timer.elapsed_us()) / 1e6; }

// ---- controller

pm_controller::pm_controller() {
    try {
        scheduler = std::make_shared<pm_scheduler>();
    } catch (const std::bad_alloc&) {
        // An allocation failure leaves the pointer empty instead of escaping the constructor; init
        // then reports it, and the other calls fall back to their defaults.
        scheduler.reset();
    }
}

void pm_controller::verify_limits(work_desc& desc) {
    // Automatic mode is resolved before the range check, so the detected count is clamped as well:
    // one core still gives 2 threads.
    if (desc.thread_count == 0) {
        desc.thread_count = zb::user_and_system_info().get_cpu_cores();
        ZB_LOG_TO(kova, info, "Number of MIP threads (PMIP controller) will be set to %d (due to automatic mode)",
                  static_cast<int>(desc.thread_count));
    }
    if (desc.thread_count < c_min_thread_count) {
        ZB_LOG_TO(kova, info, "Number of MIP threads (currently %d) will be set to %d (it is minimum)",
                  static_cast<int>(desc.thread_count), static_cast<int>(c_min_thread_count));
        desc.thread_count = c_min_thread_count;
    } else if (desc.thread_count > c_max_thread_count) {
        ZB_LOG_TO(kova, info, "Number of MIP threads (currently %d) will be set to %d (it is maximum)",
                  static_cast<int>(desc.thread_count), static_cast<int>(c_max_thread_count));
        desc.thread_count = c_max_thread_count;
    }
    if (desc.time_limit < 1.0) {
        ZB_LOG_TO(kova, info, "Node time limit (currently %.3f) cannot be less than 1 sec.", desc.time_limit);
        desc.time_limit = 1.0;
    }
    // The literal 2 is c_min_node_limit - 1, so a limit of 2 becomes 3 and 3 is kept; change the
    // two together.
    if (desc.node_limit <= 2) {
        ZB_LOG_TO(kova, info, "Node limit (currently %zd) cannot be less than %zd.",
                  static_cast<std::size_t>(desc.node_limit), static_cast<std::size_t>(c_min_node_limit));
        desc.node_limit = c_min_node_limit;
    }
    if (desc.iteration_limit <= 4) desc.iteration_limit = 5;
    if (desc.total_iter_limit <= 4) desc.total_iter_limit = 5;
    if (desc.gap_threshold < 0.0) desc.gap_threshold = 0.0;
    if (desc.gap_threshold > 1.0) desc.gap_threshold = 1.0;
    ZB_LOG_TO(kova, info, "  gap threshold : %.6f (%e) for PMIP; mip_rel_gap = %g; mip_abs_gap = %g",
              desc.gap_threshold, desc.gap_threshold, desc.mip_rel_gap, desc.mip_abs_gap);
}

bool pm_controller::init(const work_desc& desc) {
    if (!scheduler) {
        ZB_LOG_TO(kova, error, "Error in creation of <%s>!", "PMIP scheduler");
        return false;
    }
    // Clamping works on a copy, so the caller's settings keep their values, including a thread
    // count of 0.
    work_desc checked = desc;
    verify_limits(checked);
    return scheduler->init(checked);
}

bool pm_controller::set_model(const std::shared_ptr<zb::lp::lp_model>& model) {
    return scheduler ? scheduler->set_model(model) : false;
}

zb::result_status pm_controller::optimize() { return scheduler ? scheduler->optimize() : zb::result_status::unknown; }

std::shared_ptr<zb::lp::lp_model> pm_controller::get_input_model() const {
    return scheduler ? scheduler->get_input_model() : nullptr;
}

const zb::lp::lp_solution& pm_controller::get_best_solution() const {
    return scheduler ? scheduler->get_best_solution() : c_no_solution;
}

std::uint64_t pm_controller::get_mip_node_count() const { return scheduler ? scheduler->get_mip_node_count() : 0; }

std::uint64_t pm_controller::get_best_mip_node_id() const {
    // All bits set stands for no node, the same answer the scheduler gives; 0 would be the id of
    // the first node.
    return scheduler ? scheduler->get_best_mip_node_id() : ~std::uint64_t{0};
}

std::uint64_t pm_controller::get_best_mip_node_lp_iteration_count() const {
    return scheduler ? scheduler->get_best_mip_node_lp_iteration_count() : 0;
}

}  // namespace zb::kova::pmip
