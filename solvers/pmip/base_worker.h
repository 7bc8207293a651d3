#pragma once
// zb::kova::pmip::base_worker: one worker of a parallel-MIP run, with its
// own LINH instance (wrapper), the model it solves and the callback pack
// through which a running solve reaches the scheduler. The root worker
// (id 0) solves the whole input model; node workers (ids 1 and up) solve
// the tree nodes the scheduler hands them. Each runs `run` once on a thread
// of its own; the scheduler holds it through a shared pointer.
//
// Threads: `run` and the pack's callables on the worker's own thread;
// `init`, the initial set_node/set_busy, set_phase2, do_terminate and reads
// of `busy` on the scheduler's thread; end_running from the tree's threads.

#include <atomic>
#include <cstdint>

#include "core/services/algorithm_types.h"
#include "model/lp_model.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/pmip/mip_types.h"

namespace zb::kova::pmip {

class pm_scheduler;

class base_worker {
public:
    base_worker();
    base_worker(const base_worker&) = delete;
    base_worker& operator=(const base_worker&) = delete;

    // Frees pack, wrapper and model.
    virtual ~base_worker();
    // Common set-up: id, scheduler, flags, an empty model, the wrapper in
    // parallel-MIP mode. Called once before the worker's thread exists.
    virtual bool init(unsigned int worker_id, pm_scheduler* scheduler);
    // Gives the worker a node; the base does nothing.
    virtual void set_node(std::uint64_t node_id);
    // The thread body; the base logs the start.
    virtual void run();
    // busy := true (release store, after node_id has been written).
    virtual void set_busy();
    // Node workers ask the scheduler for a node themselves from their next
    // cycle on; the base does nothing.
    virtual void set_phase2();
    virtual bool is_node_worker() const;
    // The node the worker holds needs no more solving; the base does nothing.
    virtual void end_running();

    // The last solve, read from the wrapper (minimisation sense of the run).
    virtual double get_objective_value() const;
    virtual zb::result_status get_rez_status() const;
    virtual double get_mip_gap() const;
    virtual double get_mip_dual_bound() const;
    virtual std::uint64_t get_simplex_total_iteration_count() const;

    // busy := false; only the worker itself calls it.
    void set_idle();
    // Acquire load of busy.
    bool is_busy() const { return busy.load(std::memory_order_acquire); }
    std::int64_t get_worker_id() const { return static_cast<std::int64_t>(worker_id); }
    // Ends the worker: stop, log, terminated. Its solve stops at the next
    // poll and `run` returns at its next check.
    void do_terminate();
    // Both MIP gaps 0 when on, else the run's gaps.
    void set_precision_mode(bool on);

protected:
    // Seconds a solve may run past the run's time limit before its own
    // callback stops it.
    static constexpr double c_deadline_margin_sec = 10.0;
    // The objective below which the run's shared solution is offered to a
    // solve whose own best is `primal_bound` (+inf without one): it must
    // beat it by more than a fraction 1e-9 of it (of at least 1).
    static double offer_bound(double primal_bound);
    // The run's iteration, log-event and gap-stall limits into the pack.
    void copy_limits_to_pack();
    // now + the run's time limit + the margin, on the process clock.
    double deadline_after_limit() const;

public:
    std::uint32_t worker_id = 0;
    std::uint64_t node_id = c_no_node;
    std::atomic<bool> busy{false};
    pm_scheduler* scheduler = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> terminated{false};
    zb::lp::lp_model model;
    linhg::linh_wrapper wrapper;
    linhg::callback_pack pack;
};

}  // namespace zb::kova::pmip
