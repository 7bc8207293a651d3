#pragma once
// zb::kova::pmip::mip_node: one node of the search tree, a whole MIP
// sub-model. It splits itself on one column, takes the outcome of its solve,
// closes its ancestors once both children of one have ended and its whole
// subtree when it ends, and maps a solution back through the chain of
// presolves to the run's input model.
//
// Nodes live in the scheduler's node list; a node reaches its parent and
// children by id through that list and works on a copy of the handle.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/random.h"
#include "core/events/timer.h"
#include "model/lp_model.h"
#include "solvers/pmip/mip_types.h"
#include "solvers/pmip/presolve_unit.h"

namespace zb::kova::pmip {

class pm_scheduler;
class base_worker;

class mip_node {
public:
    mip_node(std::uint64_t id, pm_scheduler* scheduler);
    ~mip_node();
    mip_node(const mip_node&) = delete;
    mip_node& operator=(const mip_node&) = delete;

    bool init(std::uint64_t parent_id, double cutoff);
    bool init_presolve(const zb::lp::lp_model& model);
    bool compute_reduced_model();
    // False when presolve closed the node or its reduced model is unusable.
    bool activate();
    bool init_model();
    bool check_presolve_optimal();
    bool check_presolve_infeasible();

    const set_key& get_skey() const { return key; }

    // Splits the node: makes two children, returns their ids.
    bool select_var_to_branch(std::vector<std::uint64_t>& children);
    bool select_one_var(std::uint64_t column);
    bool obj_cut();
    std::uint64_t update_var_msg();
    std::uint64_t increase_var_branch_in_solved();

    void set_worker(base_worker* w);
    base_worker* get_worker() const { return worker; }
    void worker_running_end();

    // Each tells whether this node became the tree's best node.
    bool deal_optimal(const zb::lp::lp_solution& solution);
    bool deal_feasible(const zb::lp::lp_solution& solution);
    bool deal_end_feasible(const zb::lp::lp_solution& solution, double objective);
    void deal_infeasible();
    void deal_bound_exceeded();

    bool run_postsolve(const zb::lp::lp_solution& reduced);
    std::pair<bool, double> run_postsolve_ex();
    // The record of this node's solve by `solver` (its objective, verdict,
    // gap, bound and iterations, the node's solve time).
    node_result_info worker_record(const base_worker& solver) const;
    // Records the solve of the node's worker and offers it to the tree's
    // best record; (whether it became the best, its objective).
    std::pair<bool, double> check_me_for_best_node();

    void up_propagation();
    void down_propagation();
    // The best solution this node knows, mapped as far up the tree as it goes.
    void solution_propagation(zb::lp::lp_solution& out);
    // Maps `reduced`, a solution of this node's reduced model, through the
    // presolves of this node and of every ancestor onto the input model.
    // The records of the nodes stay as they are. False when a postsolve fails.
    bool map_to_input_space(const zb::lp::lp_solution& reduced, zb::lp::lp_solution& out);

    void clear_model();
    void clear_node();

    // Read by the tree, the scheduler and the workers.
    std::uint64_t id;
    std::uint64_t depth = 0;
    std::uint64_t parent_id = c_no_node;
    std::uint64_t left_id = c_no_node;
    std::uint64_t right_id = c_no_node;
    // Set under the tree's lock while the scheduler's loop reads them to
    // see whether the tree has closed, so they are atomic.
    std::atomic<zb::result_status> result_status{zb::result_status::unknown};
    std::atomic<node_status> status{node_status::new_node};
    set_key key;
    pm_scheduler* scheduler;
    presolve_unit presolve;
    zb::lp::lp_model model;
    base_worker* worker = nullptr;
    std::string branch_var_name;
    // Lowered by a split under the tree's lock while the node's worker may
    // read it for its own objective cut, so it is atomic.
    std::atomic<double> cutoff;
    node_result_info result_info;
    zb::events::timer node_timer;

    struct branch_candidate {
        std::uint64_t index = c_no_node;
        std::uint64_t solved = 0;
        std::uint64_t cells = 0;
    };
    branch_candidate candidate;
    std::vector<std::uint64_t> column_cells;
    std::vector<std::uint64_t> ties;
    zb::random_generator rng;

private:
    void reset_result_info();
    void close();
    std::shared_ptr<mip_node> lookup(std::uint64_t node_id) const;
};

// The split value of a column with bounds [lb, ub].
double branch_split_value(double lb, double ub);

}  // namespace zb::kova::pmip
