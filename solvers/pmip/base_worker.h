#pragma once
// zb::kova::pmip::base_worker: what the search tree and its nodes need of a
// worker thread: its id, whether it is busy, the outcome of its last solve,
// and the request to stop the solve of a node that has been closed.
// The worker threads implement it.

#include <cstdint>

#include "core/services/algorithm_types.h"

namespace zb::kova::pmip {

class base_worker {
public:
    virtual ~base_worker() = default;

    virtual std::int64_t get_worker_id() const = 0;
    virtual bool is_node_worker() const = 0;
    virtual bool is_busy() const = 0;
    // Stops the current node solve and drops its result; safe from any thread.
    virtual void end_running() = 0;

    // The last solve, in the minimisation sense of the run.
    virtual double get_objective_value() const = 0;
    virtual zb::result_status get_rez_status() const = 0;
    virtual double get_mip_gap() const = 0;
    virtual double get_mip_dual_bound() const = 0;
    virtual std::uint64_t get_simplex_total_iteration_count() const = 0;
};

}  // namespace zb::kova::pmip
