#pragma once
// The records the parallel branch and bound shares between its scheduler,
// its search tree and its nodes: the state of a tree node, the key that
// orders nodes in the tree's sets, and the record of one node result.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

#include "model/lp_solution.h"

namespace zb::kova::pmip {

// No node: the id of a missing parent, child or selection.
inline constexpr std::uint64_t c_no_node = ~std::uint64_t{0};

// The period of every poll of the run's threads, and the step in which a
// poll looks whether it can end early.
inline constexpr auto c_poll_period = std::chrono::milliseconds(100);
inline constexpr auto c_poll_step = std::chrono::milliseconds(5);

// One poll period of the calling thread: sleeps 100 ms in short steps and
// wakes early once `done` holds, so that a thread whose wait is over (the
// run ended, work arrived) is not held back by the rest of the period.
template <typename Done>
void poll_period(Done done) {
    const auto end = std::chrono::steady_clock::now() + c_poll_period;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(c_poll_step, end - now));
    }
}

enum class node_status : std::uint8_t {
    new_node = 0,          // made, not yet placed in the tree
    waiting = 1,           // presolved and ready, waiting for a worker
    running = 2,           // being solved by a worker
    branched_waiting = 3,  // was waiting and has been split
    branched_running = 4,  // was running and has been split; its solve goes on
    end = 5,               // closed
};

inline constexpr const char* c_node_status_name[] = {"new_node",         "waiting",          "running",
                                                     "branched_waiting", "branched_running", "end"};

// The name of a status; "unknown" outside the table.
const char* node_status_name(node_status s);

// Ordering key of a node: the size of its model and how fast it was solved.
struct set_key {
    std::uint64_t id = c_no_node;
    std::uint64_t cells = 0;
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    double rate = 0.0;  // cells per second of the node's timed solve
};

// Larger models first; keys with the same id are one element.
struct mip_node_select_waiting {
    bool operator()(const set_key& a, const set_key& b) const;
};

// Higher cell rate first, then as mip_node_select_waiting.
struct mip_node_select_running {
    bool operator()(const set_key& a, const set_key& b) const;
};

// The outcome of one node solve; objectives in the minimisation sense.
struct node_result_info {
    zb::lp::lp_solution_info info;
    std::uint64_t node_id = c_no_node;
    std::int64_t worker_id = -1;
    double obj_value = std::numeric_limits<double>::infinity();

    void reset() { *this = node_result_info(); }
    // "worker_W^node[id=N]: obj_value = V; { solution information }".
    std::string to_string() const;
};

}  // namespace zb::kova::pmip
