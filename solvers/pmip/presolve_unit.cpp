#include "solvers/pmip/presolve_unit.h"

#include "core/services/log.h"

namespace zb::kova::pmip {

bool presolve_unit::init_pre_model(const zb::lp::lp_model& model, const std::string& name, double, pm_scheduler*) {
    if (model.is_empty()) {
        ZB_LOG_TO(kova, error, "Input LP model for Presolving is empty!");
        has_model = false;
        return false;
    }
    solver_name = name;
    main_model.assign_from(model);
    presolved_model = zb::lp::lp_model();
    has_model = true;
    return true;
}

bool presolve_unit::run_presolve() {
    if (!has_model) {
        ZB_LOG_TO(kova, error, "Input LP model for presolve setup is empty");
        return false;
    }
    return presolved_model.assign_from(main_model);
}

bool presolve_unit::run_postsolve(const zb::lp::lp_solution& reduced, double& objective) {
    if (!has_model || reduced.get_x_size() != main_model.get_cols()) return false;
    if (!main_model.set_solution(reduced, true)) return false;
    objective = main_model.calc_own_objective_value();
    return true;
}

}  // namespace zb::kova::pmip
