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

#include <cstdint>
#include <memory>

#include "core/services/algorithm_types.h"
#include "model/lp_solution.h"

namespace zb::lp {
class lp_model;
}

namespace zb::kova::pmip {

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

private:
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
