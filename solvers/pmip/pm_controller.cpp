#include "solvers/pmip/pm_controller.h"

#include <new>

#include "core/base/system_info.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "solvers/pmip/pm_scheduler.h"

namespace zb::kova::pmip {

namespace {
const zb::lp::lp_solution c_no_solution;
}  // namespace

pm_controller::pm_controller() {
    try {
        scheduler = std::make_shared<pm_scheduler>();
    } catch (const std::bad_alloc&) {
        scheduler.reset();
    }
}

void pm_controller::verify_limits(work_desc& desc) {
    if (desc.thread_count == 0) {
        desc.thread_count = zb::user_and_system_info().get_cpu_cores();
        ZB_LOG_TO(kova, info, "Number of MIP threads (PMIP controller) will be set to %d (due to automatic mode)",
                  static_cast<int>(desc.thread_count));
    }
    if (desc.thread_count < c_min_thread_count) {
        ZB_LOG_TO(kova, info, "Number of MIP threads (currently %d) will be set to %d (it is minimum)",
                  static_cast<int>(desc.thread_count), static_cast<int>(c_min_thread_count));
        desc.thread_count = c_min_thread_count;
    } else if (desc.thread_count > c_max_thread_count) {
        ZB_LOG_TO(kova, info, "Number of MIP threads (currently %d) will be set to %d (it is maximum)",
                  static_cast<int>(desc.thread_count), static_cast<int>(c_max_thread_count));
        desc.thread_count = c_max_thread_count;
    }
    if (desc.time_limit < 1.0) {
        ZB_LOG_TO(kova, info, "Node time limit (currently %.3f) cannot be less than 1 sec.", desc.time_limit);
        desc.time_limit = 1.0;
    }
    if (desc.node_limit <= 2) {
        ZB_LOG_TO(kova, info, "Node limit (currently %zd) cannot be less than %zd.",
                  static_cast<std::size_t>(desc.node_limit), static_cast<std::size_t>(c_min_node_limit));
        desc.node_limit = c_min_node_limit;
    }
    if (desc.iteration_limit <= 4) desc.iteration_limit = 5;
    if (desc.total_iter_limit <= 4) desc.total_iter_limit = 5;
    if (desc.gap_threshold < 0.0) desc.gap_threshold = 0.0;
    if (desc.gap_threshold > 1.0) desc.gap_threshold = 1.0;
    ZB_LOG_TO(kova, info, "  gap threshold : %.6f (%e) for PMIP; mip_rel_gap = %g; mip_abs_gap = %g",
              desc.gap_threshold, desc.gap_threshold, desc.mip_rel_gap, desc.mip_abs_gap);
}

bool pm_controller::init(const work_desc& desc) {
    if (!scheduler) {
        ZB_LOG_TO(kova, error, "Error in creation of <%s>!", "PMIP scheduler");
        return false;
    }
    work_desc checked = desc;
    verify_limits(checked);
    return scheduler->init(checked);
}

bool pm_controller::set_model(const std::shared_ptr<zb::lp::lp_model>& model) {
    return scheduler ? scheduler->set_model(model) : false;
}

zb::result_status pm_controller::optimize() { return scheduler ? scheduler->optimize() : zb::result_status::unknown; }

std::shared_ptr<zb::lp::lp_model> pm_controller::get_input_model() const {
    return scheduler ? scheduler->get_input_model() : nullptr;
}

const zb::lp::lp_solution& pm_controller::get_best_solution() const {
    return scheduler ? scheduler->get_best_solution() : c_no_solution;
}

std::uint64_t pm_controller::get_mip_node_count() const { return scheduler ? scheduler->get_node_count() : 0; }

std::uint64_t pm_controller::get_best_mip_node_id() const {
    return scheduler ? scheduler->get_best_info().node_id : ~std::uint64_t{0};
}

std::uint64_t pm_controller::get_best_mip_node_lp_iteration_count() const {
    return scheduler ? scheduler->get_best_info().info.total_iterations : 0;
}

}  // namespace zb::kova::pmip
