// The library's solve under the run's limits: a watch beside it that turns
// the dispatcher's stop (a global time-out or Ctrl-C) and the library's own
// time limit into the library's interrupt, and the stages of the library
// that take no interrupt entered only where the time left pays for them.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "core/base/time.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "core/services/i_dispatcher.h"
#include "core/services/log.h"
#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

constexpr double c_plus_infinity = std::numeric_limits<double>::infinity();

// How far past the library's own time limit the watch asks it to stop: the
// library's limit, when it holds, ends the solve first and says so.
constexpr double c_time_limit_grace_seconds = 0.25;
// The library checks the curvature of each quadratic row in its init-solve
// stage, which takes no interrupt, at a cost of about the cube of the row's
// columns: rows of 8000 and 6000 columns held that stage 86 s and 68 s on a
// loaded machine (6e9 and 3.2e9 cubed columns a second); the estimate takes
// 2e9. Below the floor the solve starts as one call.
constexpr double c_curvature_cubes_per_second = 2e9;
constexpr double c_init_solve_floor_seconds = 1.0;

// Watches the run's limits while the library solves on the calling thread:
// the dispatcher's "global_timer" (a global time-out or an interrupt of the
// process) and the library's own time limit, which it does not keep where a
// long step runs between its checks. Once one has run out it asks the
// library to stop. The library takes the request only in some stages of the
// solve and refuses it (with an error text) in the others, and the solve's
// start clears one made before it: the request is made once in each stage
// the solve passes while the stop is due, not again and again in one.
class interrupt_watch {
public:
    interrupt_watch(const scip_function_owner& functions, Scip* scip, double time_limit) {
        zb::global_root* root = zb::global_root::s_instance;
        if (root != nullptr && root->dispatcher() != nullptr) timer = root->dispatcher()->find_timer("global_timer");
        if (functions.SCIPinterruptSolve == nullptr || functions.SCIPgetStage == nullptr) return;
        const bool timed = time_limit < c_library_no_time_limit;
        if (!timer && !timed) return;
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = timed
                                  ? start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(time_limit + c_time_limit_grace_seconds))
                                  : std::chrono::steady_clock::time_point::max();
        watcher = std::thread([this, &functions, scip, deadline] {
            std::unique_lock<std::mutex> lock(mutex);
            int requested_stage = -1;
            while (!done) {
                const bool interrupted = timer && timer->is_expired();
                const bool late = std::chrono::steady_clock::now() >= deadline;
                if (interrupted || late) {
                    if (late && !interrupted) time_limit_hit.store(true);
                    const int stage = functions.SCIPgetStage(scip);
                    if (stage != requested_stage) {
                        requested_stage = stage;
                        functions.SCIPinterruptSolve(scip);
                        // The solve looks at the request between its steps;
                        // an LP under way would run on to its own end.
                        if (stage == c_scip_stage_solving && functions.SCIPinterruptLP != nullptr)
                            functions.SCIPinterruptLP(scip, 1u);
                    }
                }
                wake.wait_for(lock, std::chrono::milliseconds(10));
            }
        });
    }
    ~interrupt_watch() {
        if (!watcher.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        watcher.join();
    }
    interrupt_watch(const interrupt_watch&) = delete;
    interrupt_watch& operator=(const interrupt_watch&) = delete;

    // Whether the watch asked for the stop because the time limit had
    // passed (and no interrupt of the process came first).
    bool stopped_at_time_limit() const { return time_limit_hit.load(); }

private:
    std::shared_ptr<zb::events::timer> timer;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> time_limit_hit{false};
    std::thread watcher;
};

}  // namespace

zb::result_status scip_wrapper::solve() {
    if (scip == nullptr) {
        ZB_LOG_TO(scip, warning, "Unable to solve SCIP model: SCIP solver is not initialized.");
        return zb::result_status::unknown;
    }
    const scip_function_owner& f = *function_owner;
    settled_without_point = false;
    stopped_before_init_solve = false;
    open = false;
    last_library_status = -1;
    library_error = false;
    zero_objective_point.clear();
    if (saved_costs.empty()) open_ray.clear();
    const std::uint64_t start = zb::get_system_time();
    int code = 0;
    double time_limit = c_plus_infinity;
    if (f.SCIPgetRealParam == nullptr || f.SCIPgetRealParam(scip, c_library_time_limit, &time_limit) != c_scip_okay)
        time_limit = c_plus_infinity;
    bool stopped_at_time_limit = false;
    {
        const interrupt_watch watch(f, scip, time_limit);
        code = solve_within(time_limit, start);
        stopped_at_time_limit = watch.stopped_at_time_limit();
    }
    const std::uint64_t duration = zb::get_system_time() - start;
    if (code != c_scip_okay) {
        library_error = true;
        ZB_LOG_TO(scip, warning, "Unable to solve SCIP model! (error code = %d) Solution duration = %s", code,
                  zb::duration_text(duration));
        return zb::result_status::unknown;
    }
    // Stopped before the init-solve stage: the library, left presolved,
    // has no status of its own; the stop is the time limit's.
    int status = stopped_before_init_solve ? c_scip_status_time_limit : SCIPgetStatus1(f, scip);
    ZB_LOG_TO(scip, info, "     SCIP model : successfully solved in %s. Solve status = %d", zb::duration_text(duration),
              status);
    last_library_status = status;
    // The library's "infeasible or unbounded" and its "unbounded" are open
    // until the caller settles them (prepare_zero_objective): on some models
    // with integer columns the library says "unbounded" where no integer
    // point exists.
    open = status == c_scip_status_infeasible_or_unbounded || status == c_scip_status_unbounded;
    // The solve with a zero objective that settles it leaves no ray.
    if (open && saved_costs.empty()) open_ray = primal_ray();
    result_status = scip_status_to_result_status(status);
    stop_cause = scip_status_to_end_cause(status);
    // The watch's stop at the time limit reaches the library as an interrupt.
    if (status == c_scip_status_user_interrupt && stopped_at_time_limit) stop_cause = zb::lp::end_cause::time_limit;
    read_figures(status, duration);
    return result_status;
}

double scip_wrapper::init_solve_seconds() const {
    double cubes = 0.0;
    for (const std::size_t columns : problem.objective_row_columns) {
        const double k = static_cast<double>(columns);
        cubes += k * k * k;
    }
    return cubes / c_curvature_cubes_per_second;
}

int scip_wrapper::solve_within(double time_limit, std::uint64_t start) {
    const scip_function_owner& f = *function_owner;
    const double estimate = init_solve_seconds();
    if (time_limit >= c_library_no_time_limit || estimate < c_init_solve_floor_seconds || f.SCIPpresolve == nullptr ||
        f.SCIPgetStage(scip) >= c_scip_stage_presolved)
        return f.SCIPsolve(scip);
    // The presolve takes the watch's interrupt; what it leaves decides
    // whether the stage that takes none can start.
    // A presolve stopped by a limit or an interrupt has a status of its own
    // (and a solve started now would clear the interrupt).
    const int code = f.SCIPpresolve(scip);
    if (code != c_scip_okay || f.SCIPgetStage(scip) != c_scip_stage_presolved ||
        SCIPgetStatus1(f, scip) != c_scip_status_unknown)
        return code;
    const double left = time_limit - static_cast<double>(zb::get_system_time() - start) / 1000000.0;
    if (estimate <= left) return f.SCIPsolve(scip);
    std::size_t largest = 0;
    for (const std::size_t columns : problem.objective_row_columns) largest = std::max(largest, columns);
    ZB_LOG_TO(scip, notice,
              "SCIP's init-solve stage, which takes no interrupt, checks the curvature of each quadratic row of the "
              "objective (the largest of %zd columns): about %.1f s, more than the %.1f s left of the time limit "
              "\"scip_%s\" = %g: the solve stops before that stage.",
              largest, estimate, std::max(left, 0.0), c_library_time_limit, time_limit);
    stopped_before_init_solve = true;
    return c_scip_okay;
}

void scip_wrapper::settle_symmetry(bool quadratic_objective) {
    if (!exist_param(c_library_symmetry)) return;
    if (library_symmetry < 0 && !get_int_param(c_library_symmetry, library_symmetry)) return;
    // The library's symmetry computation reads neither the clock nor the
    // interrupt: on a portfolio of 1000 columns and the linear forms of its
    // factors it held the solve past its time limit and Ctrl-C. A quadratic
    // objective's columns are rarely symmetric (each has its own
    // variance), so such a model goes without it unless the user set it.
    const bool off = quadratic_objective && library_symmetry != 0 && !param_set_by_user(c_library_symmetry);
    function_owner->SCIPsetIntParam(scip, c_library_symmetry, off ? 0 : library_symmetry);
    if (off)
        ZB_LOG_TO(scip, notice,
                  "SCIP handles no symmetry of a model with a quadratic objective (\"scip_%s\" = 0): its symmetry "
                  "computation takes neither the time limit nor an interrupt.",
                  c_library_symmetry);
}

}  // namespace scipa
