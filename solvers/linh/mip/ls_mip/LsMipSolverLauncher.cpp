/*
 * Wraps the load, search and fetch sequence of LsMIPSolver, for one seed on the calling thread or
 * for several seeds on threads of their own. Each search builds its own solver from the shared LP
 * and settings, which are only read. In the parallel case the workers leave their outcome in a
 * results vector; the caller waits for the started threads and then compares the records to fill
 * the outputs.
 */
#include "solvers/linh/mip/ls_mip/LsMipSolverLauncher.h"

#include <limits>
#include <string>

#include "core/base/ssb.h"
#include "core/services/global_root.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/ls_mip/LsMIPSolver.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

constexpr std::size_t kLauncherSeed = 2823;
constexpr double kNoTarget = -std::numeric_limits<double>::infinity();

// The result of one seed of a parallel run.
struct lm_result {
    int status = ls_mip_status::kSuccess;
    // A task that finds no point leaves this at the largest double and the solution empty.
    double objective = std::numeric_limits<double>::max();
    std::vector<double> solution;
};

}  // namespace

ls_mip_solver_launcher::ls_mip_solver_launcher(const HgLp& lp_, const common_settings& settings_)
    : lp(&lp_), settings(settings_) {}

int ls_mip_solver_launcher::run(double& objective, std::vector<double>& solution) {
    LsMIPSolver solver(settings);
    if (!solver.load_model(*lp)) {
        inner_log_w("LM: Failed to load model for LsMIP heuristics");
        return ls_mip_status::kLoadFailed;
    }
    if (print_flag) solver.print_info();
    // The outputs are written only below this point, so a failed load or search leaves the
    // caller's values alone.
    if (!solver.run(kLauncherSeed, kNoTarget)) return ls_mip_status::kNotFound;
    if (print_flag) solver.print_solution();
    solver.get_solution(solution);
    objective = solver.get_obj_value();
    return ls_mip_status::kSuccess;
}

int ls_mip_solver_launcher::run_parallel(double& objective, std::vector<double>& solution,
                                         const std::vector<std::size_t>& seeds) {
    if (seeds.empty()) return ls_mip_status::kSuccess;
    // Sized before any thread starts; each worker writes only its own record.
    std::vector<lm_result> results(seeds.size());
    zb::global_root* root = zb::current_root();
    zb::threads::i_thread_manager* threads = root != nullptr ? root->thread_manager() : nullptr;
    std::vector<std::string> started;
    for (std::size_t i = 0; i < seeds.size() && threads != nullptr; ++i) {
        const std::string name = "lm_node_" + std::to_string(i);
        // results and seeds are captured by reference and must outlive the thread; i is copied
        // because the loop goes on changing it.
        auto work = [this, &results, &seeds, i]() {
            lm_result& result = results[i];
            LsMIPSolver solver(settings);
            // Set before the load, so a search that ends without a point, which has no branch of
            // its own, keeps it.
            result.status = ls_mip_status::kNotFound;
            if (!solver.load_model(*lp)) {
                inner_log_w(zb::ssb("LM: Failed to load model for LsMIP heuristics, task #%zu", i).c_str());
                result.status = ls_mip_status::kLoadFailed;
            } else if (solver.run(seeds[i], kNoTarget)) {
                result.status = ls_mip_status::kSuccess;
                solver.get_solution(result.solution);
                result.objective = solver.get_obj_value();
                inner_log_i(zb::ssb("LM #%zu: Found solution in parallel mode %f", i, result.objective).c_str());
            }
        };
        if (threads->create_thread(name, true, work) != nullptr) started.push_back(name);
    }
    // The records are read only after this wait. With no thread manager, started is empty and the
    // null pointer is not used.
    for (const std::string& name : started) threads->waiting_thread_end(name, false);

    std::size_t chosen = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        inner_log_i(zb::ssb("#%zu i, obj_value = %f", i, results[i].objective).c_str());
        if (results[i].objective < results[chosen].objective) chosen = i;
    }
    const lm_result& best = results[chosen];
    if (best.solution.empty()) return ls_mip_status::kSuccess;
    inner_log_i(zb::ssb("Parallel LM: #%zu result was chosen, obj_value = %f", chosen, best.objective).c_str());
    solution = best.solution;
    objective = best.objective;
    return best.status;
}

}  // namespace linh
