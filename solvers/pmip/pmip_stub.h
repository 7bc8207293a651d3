#pragma once
// zb::kova::pmip::pm_controller: the entry object of the parallel branch and
// bound, in the reduced form the LP path needs: the run settings
// (work_desc) with their clamping, the model hand-over and a run that leaves
// a pure LP untouched.
//
//   pmip::pm_controller controller;      // starts no thread, logs nothing
//   controller.init(desc);               // clamps a copy of desc
//   controller.set_model(model);         // shared; a maximisation is negated
//   controller.optimize();               // restores the model; unknown (0)
//
// The branch and bound itself (workers, tree, node solves) is not part of
// this unit: optimize reports no result, so a caller keeps its own answer.

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/services/algorithm_types.h"
#include "core/events/timer.h"
#include "model/lp_solution.h"
#include "solvers/pmip/mip_tree.h"

namespace zb::lp {
class lp_model;
}

namespace zb::kova::pmip {

class mip_node;
class base_worker;

inline constexpr std::uint32_t c_min_thread_count = 2;
inline constexpr std::uint32_t c_max_thread_count = 256;
inline constexpr std::uint64_t c_min_node_limit = 3;

// Settings of one parallel run.
struct work_desc {
    std::uint32_t thread_count = 8;  // 0: one worker per hardware thread
    double time_limit = 600.0;       // seconds, whole run
    double mip_rel_gap = 1e-6;
    double mip_abs_gap = 1e-6;
    double gap_threshold = 0.0;  // fraction 0..1
    std::uint64_t node_limit = 10000000;
    std::uint64_t iteration_limit = 1000000000;
    std::uint64_t total_iter_limit = 100000000000ULL;
    std::uint64_t mip_log_iter_limit = 1000000000;
    bool gap_best_use = false;
};

// Holds the settings, the model and the results of one run.
class pm_scheduler {
public:
    bool init(const work_desc& desc);
    // Shares the model; a maximisation objective is negated for the run.
    bool set_model(const std::shared_ptr<zb::lp::lp_model>& model);
    // Gives a negated objective back to the model; no search takes place.
    zb::result_status optimize();

    const work_desc& get_desc() const { return desc; }
    const std::shared_ptr<zb::lp::lp_model>& get_input_model() const { return model; }
    const zb::lp::lp_solution& get_best_solution() const { return best_solution; }
    std::uint64_t get_mip_node_count() const { return 0; }
    std::uint64_t get_best_mip_node_id() const { return ~std::uint64_t{0}; }
    std::uint64_t get_best_mip_node_lp_iteration_count() const { return 0; }

    // ---- the search tree and its nodes

    // A node with the next id (the length of the node list), appended.
    std::shared_ptr<mip_node> create_new_mip_node();
    // The node of `id`; none for c_no_node or an id past the list.
    std::shared_ptr<mip_node> get_node(std::uint64_t id);
    std::uint64_t get_node_count();
    void change_node_status(std::uint64_t id, node_status s) { tree.change_node_status(id, s); }

    // Branching counts per column name.
    std::uint64_t get_var_branch_in_solved(const std::string& name) const;
    void set_var_branch_in_solved(const std::string& name, std::uint64_t count);
    bool update_var_branch_in_solved(const std::string& name, int delta);

    bool have_global_incumbent();
    double get_incumbent() const;
    bool is_root_worker_done() const;
    std::uint64_t get_idle_worker_count() const;
    // Seconds on the run timer: now while it runs, else its stop, minus its start.
    double get_elapsed_sec() const;

    mip_tree tree;
    zb::events::timer timer;
    std::atomic<bool> terminated{false};
    std::atomic<double> root_incumbent_obj{std::numeric_limits<double>::infinity()};
    std::atomic<double> node_incumbent_obj{std::numeric_limits<double>::infinity()};
    std::atomic<double> global_best_obj{std::numeric_limits<double>::infinity()};
    std::shared_ptr<base_worker> root_worker;
    std::vector<std::shared_ptr<base_worker>> workers;

private:
    std::mutex nodes_mutex;
    std::vector<std::shared_ptr<mip_node>> nodes;
    std::unordered_map<std::string, std::uint64_t> var_branch_in_solved;
    std::atomic<bool> have_incumbent{false};

    work_desc desc;
    std::shared_ptr<zb::lp::lp_model> model;
    bool objective_inverted = false;
    zb::lp::lp_solution best_solution;
};

class pm_controller {
public:
    pm_controller();

    // Clamps a copy of desc and hands it to the scheduler.
    bool init(const work_desc& desc);
    static void verify_limits(work_desc& desc);
    bool set_model(const std::shared_ptr<zb::lp::lp_model>& model);
    zb::result_status optimize();

    std::shared_ptr<zb::lp::lp_model> get_input_model() const;
    const zb::lp::lp_solution& get_best_solution() const;
    std::uint64_t get_mip_node_count() const;
    std::uint64_t get_best_mip_node_id() const;
    std::uint64_t get_best_mip_node_lp_iteration_count() const;

private:
    std::shared_ptr<pm_scheduler> scheduler;
};

}  // namespace zb::kova::pmip
