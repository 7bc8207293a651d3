#pragma once
// zb::kova::pmip::node_worker: a worker (id 1 and up) that solves, one at a
// time, the presolved models of the tree nodes the scheduler hands it, each
// with an objective cut from the best incumbent, reports every result and
// asks for the next node until it is terminated.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solvers/pmip/base_worker.h"

namespace zb::kova::pmip {

class mip_node;

class node_worker : public base_worker {
public:
    node_worker() = default;

    // Common set-up and the node worker's callback pack.
    bool init(unsigned int worker_id, pm_scheduler* scheduler) override;
    // Takes `node_id` (c_no_node: nothing changes).
    void set_node(std::uint64_t node_id) override;
    // Solve cycles in 100 ms steps until terminated.
    void run() override;
    void set_phase2() override;
    bool is_node_worker() const override { return true; }
    // Drops the node: a running solve stops at its next poll and an
    // unsolved node is skipped.
    void end_running() override;

    // When the incumbent lies strictly below `node`'s cutoff: copies
    // `presolved` into `model` with one row bounding the objective by the
    // incumbent, and answers true (the worker then solves `model`, else the
    // shared `presolved` itself).
    bool object_cut(const mip_node& node, const zb::lp::lp_model& presolved);
    // One LINH thread, no parallel mode, the run's remaining time (at least 1 s).
    void setup_parameter();
    // Resets the pack's counters and deadline and installs it.
    void setup_callback();
    // Reports the finished solve to the scheduler.
    void deal_result();

    // Fills `values` (one per column of the model being solved) with the run's
    // shared solution when it is new to this solve, lies below
    // `primal_bound` and maps into the node: each column by name, the point
    // a point of the node's model by the verdict's check of a MIP's answer
    // (bounds, integrality, and each row by the row rule) at the MIP's
    // feasibility tolerance.
    bool offer_shared_solution(double primal_bound, std::vector<double>& values);
    // `solved` becomes the model of the next solve; its columns are matched
    // by name with the input model's (none when one has no match).
    void start_solve(const zb::lp::lp_model& solved);

private:
    // Asks the scheduler for the next node until it answers or the worker
    // is terminated, in 100 ms steps.
    void wait_for_next_node();

    // Of the solve in progress (the worker's own thread only): its model,
    // the input model's column of each of its columns, the version of the
    // shared solution last offered to it, room for that solution and the
    // tolerance of the check of an offer.
    const zb::lp::lp_model* solving = nullptr;
    std::vector<std::size_t> input_columns;
    std::uint64_t offered_version = 0;
    std::vector<double> shared_values;
    double offer_tolerance = 0.0;

public:
    std::atomic<bool> running_end{false};
    std::atomic<bool> phase2{false};
    std::atomic<bool> forced_stop{false};
    std::atomic<bool> cut_by_bound{false};
};

}  // namespace zb::kova::pmip
