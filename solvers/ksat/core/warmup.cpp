// Warm-up before local search: decisions by the current heuristic, each
// followed by propagation that ignores conflicts, until every active
// variable is assigned. Every assignment saves its phase, so the saved
// phases then hold a complete assignment for the walker to start from.

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

void ksat_solver::ksat_warmup() {
    profile_wrapper timer(kis_profile_module::warmup, &m_profile);
    m_stats.inc(stat_id::warmups);
    while (m_unassigned > 0) {
        ksat_decide();
        ksat_propagate_beyond_conflicts();
    }
    ksat_backtrack_without_updating_phases(0);
}

}  // namespace kis
