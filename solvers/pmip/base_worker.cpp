#include "solvers/pmip/base_worker.h"

#include "solvers/pmip/pm_scheduler.h"

namespace zb::kova::pmip {

base_worker::base_worker() = default;
base_worker::~base_worker() = default;

bool base_worker::init(unsigned int id, pm_scheduler* owner) {
    worker_id = id;
    scheduler = owner;
    busy.store(false);
    model.clear_data();
    stop.store(false);
    terminated.store(false);
    return wrapper.init(true);
}

void base_worker::set_node(std::uint64_t) {}
void base_worker::run() {}
void base_worker::set_busy() { busy.store(true, std::memory_order_release); }
void base_worker::set_phase2() {}
bool base_worker::is_node_worker() const { return false; }
void base_worker::end_running() {}

double base_worker::get_objective_value() const { return wrapper.get_objective_value(); }
zb::result_status base_worker::get_rez_status() const { return wrapper.get_rez_status(); }
double base_worker::get_mip_gap() const { return wrapper.get_mip_gap(); }
double base_worker::get_mip_dual_bound() const { return wrapper.get_mip_dual_bound(); }
std::uint64_t base_worker::get_simplex_total_iteration_count() const {
    return wrapper.get_simplex_total_iteration_count();
}

void base_worker::set_idle() { busy.store(false, std::memory_order_release); }

void base_worker::do_terminate() {
    stop.store(true);
    terminated.store(true);
}

void base_worker::set_precision_mode(bool on) {
    if (on || scheduler == nullptr)
        wrapper.set_gaps(0.0, 0.0);
    else
        wrapper.set_gaps(scheduler->desc.mip_abs_gap, scheduler->desc.mip_rel_gap);
}

}  // namespace zb::kova::pmip
