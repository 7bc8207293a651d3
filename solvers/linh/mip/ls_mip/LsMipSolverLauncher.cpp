#include "solvers/linh/mip/ls_mip/LsMipSolverLauncher.h"

#include "solvers/linh/lp/HgLp.h"

namespace linh {

ls_mip_solver_launcher::ls_mip_solver_launcher(const HgLp& lp_, const common_settings& settings_)
    : lp(&lp_), settings(settings_) {}

int ls_mip_solver_launcher::run(double& /*objective*/, std::vector<double>& /*solution*/) {
    return ls_mip_status::kNotFound;
}

int ls_mip_solver_launcher::run_parallel(double& /*objective*/, std::vector<double>& /*solution*/,
                                         const std::vector<std::size_t>& /*seeds*/) {
    return ls_mip_status::kSuccess;
}

}  // namespace linh
