#pragma once
// zb::kova::pmip::root_worker: worker 0 of a parallel-MIP run. It solves a
// copy of the whole input model once with LINH's own branch and cut, under
// the run's time limit; when its solve ends the run ends. Its result
// queries are read by the scheduler after the worker threads have ended.

#include <atomic>
#include <cstdint>

#include "core/events/timer.h"
#include "model/lp_solution.h"
#include "solvers/pmip/base_worker.h"

namespace zb::kova::pmip {

class root_worker : public base_worker {
public:
    root_worker() = default;

    // Common set-up, node 0, a copy of the input model, the root's LINH
    // settings and callback pack; false without an input model.
    bool init(unsigned int worker_id, pm_scheduler* scheduler) override;
    // Only node 0 is taken; it is bound to the root node of the tree.
    void set_node(std::uint64_t node_id) override;
    // One solve of the whole model.
    void run() override;

    // The wrapper's verdicts on its last solve.
    virtual bool has_feasible_incumbent() const;
    virtual bool has_optimal_incumbent() const;
    virtual bool has_infeasible_incumbent() const;
    // Neither a feasible nor an infeasible verdict.
    bool is_unknown() const { return !has_feasible_incumbent() && !has_infeasible_incumbent(); }
    // Proved optimal or infeasible.
    bool is_end() const { return has_optimal_incumbent() || has_infeasible_incumbent(); }
    // The wrapper's objective with a feasible incumbent, else +infinity.
    virtual double get_final_obj() const;
    // The solution of the wrapper's main model (warns without a feasible incumbent).
    virtual const zb::lp::lp_solution& get_final_solution() const;
    // The wrapper's LINH model status.
    virtual int get_model_status() const;
    // Logs the root result.
    virtual void print_result();
    // Deadline now + time_limit + 10 s, pack installed.
    void setup_callback();
    // How long the last solve took, 0 before it ended.
    double solve_seconds() const { return solve_sec.load(); }

private:
    // The version of the shared solution last offered to the solve.
    std::uint64_t offered_version = 0;
    // The solve's own clock: the root node's timer belongs to the tree,
    // which reads it on the thread that builds the first nodes.
    zb::events::timer solve_timer;
    // Read by the scheduler's report, which may come while a root solve
    // that did not stop in time still runs.
    std::atomic<double> solve_sec{0.0};
};

}  // namespace zb::kova::pmip
