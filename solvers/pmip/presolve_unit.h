#pragma once
// zb::kova::pmip::presolve_unit: the presolve and postsolve of one tree node.
// It keeps a copy of the model the node was made from (pre_model), reduces it
// with a LINH instance of its own, and maps a solution of the reduced model
// back onto pre_model.
//
//   presolve_unit unit;
//   unit.init_pre_model(model, "pre_node[id=3]^(depth=2)", seconds_left, scheduler);
//   if (unit.run_presolve() && !unit.is_presolve_infeasible()) {
//       const lp_model& reduced = unit.get_presolved_model();   // read-only, any thread
//       ...                                                      // solve `reduced`
//       double objective;
//       unit.run_postsolve(reduced_solution, objective);         // into pre_model's solution
//   }
//
// One thread at a time uses a unit. The reduced model is converted once, on
// the presolving thread, and is read-only afterwards, so node and workers
// share it.

#include <string>

#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "solvers/linh/wrapper/linh_wrapper.h"

namespace zb::kova::pmip {

class pm_scheduler;

// Gives a callback pack the values its owner starts from: no callables, no
// node, no deadline, stall limits of 1e11 iterations, counters at 0, no gap
// seen, no objective or bound seen, interrupts and the global-objective test
// on.
void init_callback_pack(linhg::callback_pack& pack);
// Clears what a pack has counted and seen: stall counters, last gap, best
// objective and bound.
void reset_callback_pack_progress(linhg::callback_pack& pack);

class presolve_unit {
public:
    presolve_unit();
    presolve_unit(const presolve_unit&) = delete;
    presolve_unit& operator=(const presolve_unit&) = delete;

    // Copies `model` and prepares the wrapper for a presolve of it with a
    // time limit of max(1, `time_limit`) seconds; false only for an empty
    // model. The pack's interrupt stops the presolve (logged) on a forced
    // stop or once `scheduler` (may be null) is terminated.
    bool init_pre_model(const zb::lp::lp_model& model, const std::string& name, double time_limit,
                        pm_scheduler* scheduler);
    // Runs LINH's presolve on pre_model; true when it ran without error.
    bool run_presolve();
    // Maps `reduced`, a solution of the reduced model, back onto pre_model,
    // whose solution it becomes; `objective` := LINH's objective value of
    // it. True when pre_model received the mapped solution.
    bool run_postsolve(const zb::lp::lp_solution& reduced, double& objective);

    // The presolve verdicts; false before a successful presolve. An
    // infeasible verdict includes "infeasible or unbounded", which the
    // second query tells apart.
    bool is_presolve_infeasible() const;
    bool is_presolve_unbounded_or_infeasible() const;
    bool is_presolve_optimal() const;
    // The reduced model; empty before a successful presolve.
    const zb::lp::lp_model& get_presolved_model() const;
    const zb::lp::lp_model& get_main_model() const { return pre_model; }
    const zb::lp::lp_solution& get_own_solution() const { return solution; }

    zb::lp::lp_model pre_model;
    linhg::linh_wrapper wrapper;
    // Empty; the postsolve input when presolve alone solved the node.
    zb::lp::lp_solution solution;
    std::string solver_name;
    linhg::callback_pack pack;

private:
    pm_scheduler* scheduler = nullptr;
    // The wrapper's reduced model, once converted after a successful presolve.
    const zb::lp::lp_model* reduced = nullptr;
};

}  // namespace zb::kova::pmip
