#pragma once
// zb::kova::pmip::node_worker: a worker (id 1 and up) that solves, one at a
// time, the presolved models of the tree nodes the scheduler hands it, each
// with an objective cut from the best incumbent, reports every result and
// asks for the next node until it is terminated.

#include <atomic>
#include <cstdint>

#include "solvers/pmip/base_worker.h"

namespace zb::kova::pmip {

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

    // One row bounding the objective by the incumbent, when it cuts the node.
    void object_cut();
    // One LINH thread, no parallel mode, the run's remaining time (at least 1 s).
    void setup_parameter();
    // Resets the pack's counters and deadline and installs it.
    void setup_callback();
    // Reports the finished solve to the scheduler.
    void deal_result();

    std::atomic<bool> running_end{false};
    std::atomic<bool> phase2{false};
    std::atomic<bool> forced_stop{false};
    std::atomic<bool> cut_by_bound{false};
};

}  // namespace zb::kova::pmip
