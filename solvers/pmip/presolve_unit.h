#pragma once
// zb::kova::pmip::presolve_unit: the presolve and postsolve of one tree node.
// It keeps the model the node was made from (the main model) and the reduced
// model a worker solves, and maps a reduced solution back onto the main model.
//
// This form reduces nothing: the reduced model is a copy of the main model
// and postsolve takes the solution as it is, so presolve never closes a node.

#include <string>

#include "model/lp_model.h"
#include "model/lp_solution.h"

namespace zb::kova::pmip {

class pm_scheduler;

class presolve_unit {
public:
    // Copies `model` as the main model; `time_left` seconds for the presolve.
    bool init_pre_model(const zb::lp::lp_model& model, const std::string& name, double time_left,
                        pm_scheduler* scheduler);
    bool run_presolve();
    // Maps `reduced` onto the main model's solution; `objective` := its value.
    bool run_postsolve(const zb::lp::lp_solution& reduced, double& objective);

    bool is_presolve_infeasible() const { return false; }
    bool is_presolve_optimal() const { return false; }
    const zb::lp::lp_model& get_presolved_model() const { return presolved_model; }
    const zb::lp::lp_model& get_main_model() const { return main_model; }
    const zb::lp::lp_solution& get_own_solution() const { return own_solution; }

private:
    std::string solver_name;
    zb::lp::lp_model main_model;
    zb::lp::lp_model presolved_model;
    zb::lp::lp_solution own_solution;
    bool has_model = false;
};

}  // namespace zb::kova::pmip
