/*
 * Puts a thin layer between callers and the parallel MIP scheduler. The settings are brought into
 * range on a copy, and the scheduler is given that copy, so it starts from clamped limits. The
 * other calls are passed straight on to the scheduler, which holds the model and the results.
 * Every forwarding method first tests the scheduler pointer, since construction may leave it
 * empty, and then returns a neutral value instead. The calls go in the order init, set_model,
 * optimize, and the getters are read afterwards.
 */
#include "solvers/pmip/pm_controller.h"

#include <new>

#include "core/base/ssb.h"
#include "core/base/system_info.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "solvers/pmip/pm_scheduler.h"

namespace zb::kova::pmip {

namespace {
// get_best_solution returns a reference, so the fallback needs an object that outlives the call; a
// temporary would dangle.
const zb::lp::lp_solution c_no_solution;
}  // namespace

pm_controller::pm_controller() {
    // Running out of memory here does not reach the caller as an exception: the pointer stays
    // empty, and init reports the failure by returning false.
    try {
        scheduler = std::make_shared<pm_scheduler>();
    } catch (const std::bad_alloc&) {
        scheduler.reset();
    }
}

std::vector<std::string> pm_controller::verify_limits(work_desc& desc) {
    std::vector<std::string> notes;
    const auto raised = [&notes](const char* what, std::uint64_t used, std::uint64_t asked, const char* bound) {
        notes.push_back(zb::ssb("the parallel MIP %s %zd, not %zd (its %s)", what, static_cast<std::size_t>(used),
                                static_cast<std::size_t>(asked), bound)
                            .c_str());
    };
    // Zero is resolved before the range test, so the detected count is clamped as well: one core
    // gives 1, which becomes 2 with a note.
    if (desc.thread_count == 0) {
        desc.thread_count = zb::user_and_system_info().get_cpu_cores();
        ZB_LOG_TO(kova, info, "Number of MIP threads (PMIP controller) will be set to %d (due to automatic mode)",
                  static_cast<int>(desc.thread_count));
    }
    if (desc.thread_count < c_min_thread_count) {
        ZB_LOG_TO(kova, info, "Number of MIP threads (currently %d) will be set to %d (it is minimum)",
                  static_cast<int>(desc.thread_count), static_cast<int>(c_min_thread_count));
        raised("thread count is", c_min_thread_count, desc.thread_count, "minimum");
        desc.thread_count = c_min_thread_count;
    } else if (desc.thread_count > c_max_thread_count) {
        ZB_LOG_TO(kova, info, "Number of MIP threads (currently %d) will be set to %d (it is maximum)",
                  static_cast<int>(desc.thread_count), static_cast<int>(c_max_thread_count));
        raised("thread count is", c_max_thread_count, desc.thread_count, "maximum");
        desc.thread_count = c_max_thread_count;
    }
    if (desc.time_limit < 1.0) {
        ZB_LOG_TO(kova, info, "Node time limit (currently %.3f) cannot be less than 1 sec.", desc.time_limit);
        notes.push_back(zb::ssb("the parallel MIP time limit is 1 s, not %g s (its minimum)", desc.time_limit).c_str());
        desc.time_limit = 1.0;
    }
    // The test matches c_min_node_limit = 3: a limit of 2 becomes 3, and 3 itself stays as it is.
    if (desc.node_limit <= 2) {
        ZB_LOG_TO(kova, info, "Node limit (currently %zd) cannot be less than %zd.",
                  static_cast<std::size_t>(desc.node_limit), static_cast<std::size_t>(c_min_node_limit));
        raised("node limit is", c_min_node_limit, desc.node_limit, "minimum");
        desc.node_limit = c_min_node_limit;
    }
    if (desc.iteration_limit <= 4) {
        raised("LP iteration limit is", 5, desc.iteration_limit, "minimum");
        desc.iteration_limit = 5;
    }
    if (desc.total_iter_limit <= 4) {
        raised("total LP iteration limit is", 5, desc.total_iter_limit, "minimum");
        desc.total_iter_limit = 5;
    }
    // The fraction is forced into 0..1 without a note for the user: 1.5 becomes 1.0 and -0.2
    // becomes 0.0.
    if (desc.gap_threshold < 0.0) desc.gap_threshold = 0.0;
    if (desc.gap_threshold > 1.0) desc.gap_threshold = 1.0;
    ZB_LOG_TO(kova, info, "  gap threshold : %.6f (%e) for PMIP; mip_rel_gap = %g; mip_abs_gap = %g",
              desc.gap_threshold, desc.gap_threshold, desc.mip_rel_gap, desc.mip_abs_gap);
    return notes;
}

bool pm_controller::init(const work_desc& desc) {
    if (!scheduler) {
        ZB_LOG_TO(kova, error, "Error in creation of <%s>!", "PMIP scheduler");
        return false;
    }
    work_desc checked = desc;
    // The notes replace those of an earlier init. Without a scheduler this line is not reached and
    // the old notes stay.
    adjustments = verify_limits(checked);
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
    // Node ids start at 0, so "no node" is told by the all-ones value and not by zero.
    return scheduler ? scheduler->get_best_info().node_id : ~std::uint64_t{0};
}

std::uint64_t pm_controller::get_best_mip_node_lp_iteration_count() const {
    return scheduler ? scheduler->get_best_info().info.total_iterations : 0;
}

}  // namespace zb::kova::pmip
