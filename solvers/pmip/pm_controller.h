#pragma once
// zb::kova::pmip::pm_controller: the entry object of the parallel branch and
// bound. It clamps the run settings (work_desc) and hands the settings and
// the model to its scheduler, which runs the search on worker threads.
//
//   pmip::pm_controller controller;      // starts no thread, logs nothing
//   controller.init(desc);               // clamps a copy of desc
//   controller.set_model(model);         // shared; a maximisation is negated
//   status = controller.optimize();      // blocks; the answer is in `model`
//
// One controller serves one run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/parallel_mip/parallel_mip_controller.h"
#include "core/services/algorithm_types.h"
#include "model/lp_solution.h"

namespace zb::lp {
class lp_model;
}

namespace zb::kova::pmip {

class pm_scheduler;

inline constexpr std::uint32_t c_min_thread_count = 2;
inline constexpr std::uint32_t c_max_thread_count = 256;
inline constexpr std::uint64_t c_min_node_limit = 3;

// Settings of one parallel run.
struct work_desc {
    std::uint32_t thread_count = 8;  // workers: one root and thread_count - 1 node workers; 0: one per hardware thread
    double time_limit = 600.0;       // seconds, whole run
    double mip_rel_gap = 1e-6;       // gap of every LINH solve; its absolute value is the tree's gap criterion
    double mip_abs_gap = 1e-6;
    double gap_threshold = 0.0;                  // fraction 0..1 below which stalled progress is counted
    std::uint64_t node_limit = 10000000;         // largest reported node id before the run stops
    std::uint64_t iteration_limit = 1000000000;  // per node solve, LP iterations without gap progress
    std::uint64_t total_iter_limit = 100000000000ULL;
    std::uint64_t mip_log_iter_limit = 1000000000;  // per node solve, MIP log events without progress; 0: off
    bool gap_best_use = false;                      // a node result reaching the gap criterion ends the run
};

class pm_controller : public zb::parallel_mip_controller {
public:
    // Creates the scheduler; nothing else (no thread, no log line).
    pm_controller();

    // Clamps a copy of desc and hands it to the scheduler; false without one.
    bool init(const work_desc& desc);
    // Clamps the record in place, logging what it changes; one line for the
    // user per setting it raised or lowered.
    static std::vector<std::string> verify_limits(work_desc& desc);
    // The lines of the clamps of the last init.
    const std::vector<std::string>& get_adjustments() const { return adjustments; }
    // Shares the model; false for an empty pointer.
    bool set_model(const std::shared_ptr<zb::lp::lp_model>& model);
    // Runs the search; blocks until its answer is written into the model.
    zb::result_status optimize();

    std::shared_ptr<zb::lp::lp_model> get_input_model() const;
    // In the input model's space, objective in the run's minimisation sense.
    const zb::lp::lp_solution& get_best_solution() const;
    std::uint64_t get_mip_node_count() const;
    std::uint64_t get_best_mip_node_id() const;
    std::uint64_t get_best_mip_node_lp_iteration_count() const;

    const std::shared_ptr<pm_scheduler>& get_scheduler() const { return scheduler; }

private:
    std::shared_ptr<pm_scheduler> scheduler;
    std::vector<std::string> adjustments;
};

}  // namespace zb::kova::pmip
