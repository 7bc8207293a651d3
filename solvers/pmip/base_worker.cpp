/*
 * Common base of the MIP workers: it ties a solver wrapper and a callback pack to the scheduler
 * whose work description supplies gaps, limits and the time limit. init must come first, since it
 * stores the scheduler pointer and readies the wrapper. Progress is published through the atomic
 * flags busy, stop and terminated, while result queries are forwarded to the wrapper. Several
 * hooks have empty or constant bodies here.
 */
#include "solvers/pmip/base_worker.h"

#include <algorithm>
#include <cmath>

#include "core/base/time.h"
#include "core/services/log.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/presolve_unit.h"

namespace zb::kova::pmip {

base_worker::base_worker() { init_callback_pack(pack); }
base_worker::~base_worker() = default;

bool base_worker::init(unsigned int id, pm_scheduler* owner) {
    worker_id = id;
    scheduler = owner;
    busy.store(false);
    model.clear_data();
    stop.store(false);
    terminated.store(false);
    // Must precede the option call below, which goes through wrapper.solver.
    wrapper.init(true);
    // A known point to check against is a point of the input model: only the
    // root worker solves that model, the node workers solve reduced nodes.
    if (worker_id != 0) wrapper.solver->setOptionValue("mip_known_point_file", std::string());
    return true;
}

void base_worker::set_node(std::uint64_t) {}

void base_worker::run() { ZB_LOG_TO(kova, info, "MIP <worker_%-2d> : has started", static_cast<int>(worker_id)); }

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

// The release store lets a thread that reads false with acquire order also see what this worker
// wrote before going idle.
void base_worker::set_idle() { busy.store(false, std::memory_order_release); }

// Only raises flags and does not wait for the solve to end. stop is set before terminated, so a
// thread that sees terminated also sees the stop request.
void base_worker::do_terminate() {
    stop.store(true);
    ZB_LOG_TO(kova, info, "MIP <worker_%-2d> was terminated: stop = %s", static_cast<int>(worker_id),
              stop.load() ? "true" : "false");
    terminated.store(true);
}

// Precision mode sets both gaps to zero, and so does a worker without a scheduler; otherwise the
// gaps come from the work description.
void base_worker::set_precision_mode(bool on) {
    if (on || scheduler == nullptr)
        wrapper.set_gaps(0.0, 0.0);
    else
        wrapper.set_gaps(scheduler->desc.mip_abs_gap, scheduler->desc.mip_rel_gap);
}

// Requires a scheduler, as there is no null check. The values are copied, so later changes to the
// description need another call.
void base_worker::copy_limits_to_pack() {
    const work_desc& desc = scheduler->desc;
    pack.iteration_limit = desc.iteration_limit;
    pack.total_iter_limit = desc.total_iter_limit;
    pack.mip_log_iter_limit = desc.mip_log_iter_limit;
    pack.gap_threshold = desc.gap_threshold;
}

// Lowers a finite bound by a margin that is relative above magnitude 1 and absolute below: 1000
// becomes 999.999999, and 0 becomes -1e-9. Infinite values return early, because infinity minus
// infinity would give NaN.
double base_worker::offer_bound(double primal_bound) {
    constexpr double c_margin = 1e-9;
    if (!std::isfinite(primal_bound)) return primal_bound;
    return primal_bound - c_margin * std::max(1.0, std::fabs(primal_bound));
}

// An absolute time counted from the moment of the call, so calling again later gives a later
// deadline. Requires a scheduler.
double base_worker::deadline_after_limit() const {
    return zb::get_system_time_sec() + scheduler->desc.time_limit + c_deadline_margin_sec;
}

}  // namespace zb::kova::pmip
