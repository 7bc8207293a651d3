#pragma once
// zb::kova::pmip::mip_tree: the search tree of one parallel-MIP run. It
// keeps every placed node in the container of its status, builds the
// initial nodes, splits nodes when workers would be idle, chooses the node
// an idle worker gets next, takes in node results, and keeps the record of
// the best node.
//
// Locks, always taken in this order: tree_mutex, sets_mutex, then the
// scheduler's nodes_mutex; children_mutex and best_mutex alone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/events/timer.h"
#include "model/lp_solution.h"
#include "solvers/pmip/mip_types.h"

namespace zb::kova::pmip {

class pm_scheduler;
class mip_node;
struct work_desc;

class mip_tree {
public:
    mip_tree();

    bool init(pm_scheduler* owner, const work_desc& desc);
    bool build_init_nodes(const zb::events::timer& run_timer);
    bool build_root_node();
    void insert_waiting_nodes(std::uint64_t id);
    std::uint64_t select_waiting_node_to_branch();
    std::uint64_t select_running_node_to_branch();
    void activate_nodes(const std::vector<std::uint64_t>& ids);
    void partition_nodes(const std::vector<std::uint64_t>& ids);
    bool get_init_nodes_to_run(std::vector<std::uint64_t>& ids);
    std::uint64_t get_node_id_to_run();
    void change_node_status(std::uint64_t id, node_status s);
    bool inform_node_result(std::uint64_t id, int model_status, bool has_solution, const zb::lp::lp_solution& solution,
                            double objective, bool& gap_reached);
    void prune_node_by_bound(std::uint64_t id);
    std::pair<bool, double> update_best_node(const node_result_info& info);
    // A copy of the best node record, read under its own lock.
    node_result_info get_best_info() const;
    // Maps `solution` of node `id`'s reduced model onto the input model
    // (into `out`, its objective recomputed there); false when a step of
    // the chain fails.
    bool map_to_input_space(std::uint64_t id, const zb::lp::lp_solution& solution, zb::lp::lp_solution& out);
    // The root node has ended: every node of the tree is closed.
    bool is_closed() const { return root_closed.load(); }
    // The tree is closed and its root's result is infeasible; false as well
    // while the tree's lock is held elsewhere (asked again later).
    bool closed_infeasible();
    void inform_about_end();

    bool is_root_branched() const;
    bool is_tree_exhausted() const;
    bool is_solved() const;
    bool is_optimal() const;
    bool is_infeasible() const;
    bool is_unknown() const;
    bool is_feasible() const;

    // Sizes, read without a lock (hints).
    std::size_t waiting_count() const { return waiting.size(); }
    std::size_t running_count() const { return running.size(); }
    // Whether `id` is in the container of status `s`.
    bool holds(std::uint64_t id, node_status s) const;

    std::shared_ptr<mip_node> root;
    pm_scheduler* scheduler = nullptr;
    std::uint32_t worker_count = 0;
    std::atomic<bool> init_nodes_built{false};
    bool init_nodes_taken = false;
    double time_limit = 600.0;
    double gap_limit = 0.0;
    zb::events::timer tree_timer;
    std::atomic<std::uint64_t> results_in_progress{0};
    // Some node was closed as infeasible or unbounded (its presolve or its
    // solve could not tell which): its subtree holds no finite optimum, but
    // the tree alone proves no optimum or infeasibility of the model unless
    // the model's relaxation is bounded.
    std::atomic<bool> unresolved{false};
    // Some node was closed without a verdict (it had no reduced model to
    // solve): a closed tree then proves nothing.
    std::atomic<bool> abandoned{false};
    // Set once the root node has ended.
    std::atomic<bool> root_closed{false};

private:
    std::shared_ptr<mip_node> lookup(std::uint64_t id) const;
    std::uint64_t take_first(node_status from, node_status to);
    // The children of the last split pass get their activation and their place.
    void place_new_children();
    bool split_step(std::uint64_t id);
    bool root_result_is(zb::result_status s) const;
    double run_elapsed_sec(const zb::events::timer& run_timer) const;

    std::set<set_key, mip_node_select_waiting> waiting;
    std::set<set_key, mip_node_select_running> running;
    std::unordered_set<std::uint64_t> branched_waiting;
    std::unordered_set<std::uint64_t> branched_running;
    std::unordered_set<std::uint64_t> ended;
    std::vector<std::uint64_t> new_children;
    node_result_info best_info;

    std::mutex tree_mutex;
    std::mutex children_mutex;
    mutable std::mutex sets_mutex;
    mutable std::mutex best_mutex;
};

// A duration in microseconds as "%.3f (%s)" in min, sec, ms or mks.
std::string format_duration_us(std::uint64_t us);

}  // namespace zb::kova::pmip
