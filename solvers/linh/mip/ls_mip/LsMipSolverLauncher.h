#pragma once
// ls_mip_solver_launcher: LS-MIP for a caller that holds an HgLp. run loads
// the model, searches once with a fixed seed on the calling thread and hands
// back the best point, one value per column of the LP, with its objective in
// the LP's sense (the LP's offset not included). run_parallel searches once
// per seed, each on a thread of the process's thread manager, and keeps the
// best result.
//
//   common_settings settings;
//   settings.absolute_cutoff = 5.0;
//   ls_mip_solver_launcher launcher(lp, settings);
//   double objective = 0.0;
//   std::vector<double> solution;
//   if (launcher.run(objective, solution) == ls_mip_status::kSuccess) ...

#include <cstddef>
#include <vector>

#include "solvers/linh/mip/ls_mip/Common.h"

namespace linh {

class HgLp;

// The launcher's results.
struct ls_mip_status {
    static constexpr int kSuccess = 0;     // a verified point was found
    static constexpr int kLoadFailed = 1;  // the model cannot be loaded
    static constexpr int kNotFound = 13;   // the search ended without a verified point
};

class ls_mip_solver_launcher {
public:
    // The LP must outlive the launcher; the settings are copied.
    ls_mip_solver_launcher(const HgLp& lp, const common_settings& settings);

    // One search with seed 2823 and no objective target. On success the
    // outputs hold the point and its objective; otherwise they are untouched.
    int run(double& objective, std::vector<double>& solution);
    // One search per seed on threads named "lm_node_<i>"; the outputs get the
    // best record's point and objective. No seeds: nothing runs, 0.
    int run_parallel(double& objective, std::vector<double>& solution, const std::vector<std::size_t>& seeds);

    // Dumps the model and the solution to the info log around a run.
    bool print_flag = false;

private:
    const HgLp* lp;
    common_settings settings;
};

}  // namespace linh
