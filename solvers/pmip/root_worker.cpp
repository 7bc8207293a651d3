#include "solvers/pmip/root_worker.h"

#include <limits>

namespace zb::kova::pmip {

bool root_worker::init(unsigned int id, pm_scheduler* owner) {
    base_worker::init(id, owner);
    node_id = 0;
    return true;
}

void root_worker::set_node(std::uint64_t) {}
void root_worker::run() {}

bool root_worker::has_feasible_incumbent() const { return wrapper.is_feasible_incumbent(); }
bool root_worker::has_optimal_incumbent() const { return wrapper.is_optimal_incumbent(); }
bool root_worker::has_infeasible_incumbent() const { return wrapper.is_infeasible_incumbent(); }

double root_worker::get_final_obj() const {
    return has_feasible_incumbent() ? wrapper.get_objective_value() : std::numeric_limits<double>::infinity();
}

const zb::lp::lp_solution& root_worker::get_final_solution() const { return wrapper.get_main_lp_model().get_solution(); }
int root_worker::get_model_status() const { return wrapper.get_model_status(); }
void root_worker::print_result() {}
void root_worker::setup_callback() {}

}  // namespace zb::kova::pmip
