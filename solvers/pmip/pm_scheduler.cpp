#include "solvers/pmip/pm_scheduler.h"

#include <new>

#include "core/base/system_info.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "solvers/pmip/base_worker.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/node_worker.h"
#include "solvers/pmip/root_worker.h"

namespace zb::kova::pmip {

// ---- scheduler

pm_scheduler::pm_scheduler() = default;
pm_scheduler::~pm_scheduler() = default;

bool pm_scheduler::init(const work_desc& value) {
    desc = value;
    return true;
}

bool pm_scheduler::set_model(const std::shared_ptr<zb::lp::lp_model>& value) {
    if (!value) {
        ZB_LOG_TO(kova, error, "Original LP model for PMIP is empty!");
        return false;
    }
    // A model handed over twice must not keep the inversion of the first time.
    if (input_model && obj_inverted) input_model->invert_objective_function();
    input_model = value;
    obj_inverted = input_model->get_maximization();
    if (obj_inverted) input_model->invert_objective_function();
    return true;
}

zb::result_status pm_scheduler::optimize() {
    if (input_model && obj_inverted) {
        input_model->invert_objective_function();
        obj_inverted = false;
    }
    return zb::result_status::unknown;
}

// ---- scheduler: the search tree and its nodes

std::shared_ptr<mip_node> pm_scheduler::create_new_mip_node() {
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

bool pm_scheduler::update_var_branch_in_solved(const std::string& name, int delta) {
    auto it = var_branch_in_solved.find(name);
    if (it == var_branch_in_solved.end()) return false;
    // Signed arithmetic: a count is far below 2^63.
    long long v = static_cast<long long>(it->second) + delta;
    it->second = v > 0 ? static_cast<std::uint64_t>(v) : 0;
    return v >= 0;
}

bool pm_scheduler::have_global_incumbent() {
    if (have_incumbent) return true;
    constexpr double inf = std::numeric_limits<double>::infinity();
    have_incumbent = tree.is_feasible() || root_incumbent_obj.load() < inf || node_incumbent_obj.load() < inf;
    return have_incumbent;
}

double pm_scheduler::get_incumbent() const {
    double best = tree.get_best_info().obj_value;
    double node_value = node_incumbent_obj.load();
    double root_value = root_incumbent_obj.load();
    if (node_value < best) best = node_value;
    if (root_value < best) best = root_value;
    return best;
}

bool pm_scheduler::is_root_worker_done() const { return !root_worker || !root_worker->is_busy(); }

std::uint64_t pm_scheduler::get_idle_worker_count() const {
    std::uint64_t idle = 0;
    for (const auto& w : workers)
        if (w && w->is_node_worker() && !w->is_busy()) ++idle;
    return idle;
}

double pm_scheduler::get_elapsed_sec() const { return static_cast<double>(timer.elapsed_us()) / 1e6; }

}  // namespace zb::kova::pmip
