// The probing round: a scheduled simplification phase at the root level that
// substitutes equivalent literals and learns backbone units from the binary
// clauses, twice, and schedules the next round by a growing conflict limit.

#include "core/services/log.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

bool ksat_solver::ksat_probing() const {
    if (!m_limits.probe_enabled) return false;
    if (stat(stat_id::reductions) < m_limits.probe_wait_reductions) return false;
    return stat(stat_id::conflicts) >= m_limits.probe_limit;
}

std::uint8_t ksat_solver::ksat_probe() {
    m_stats.inc(stat_id::probings);
    m_limits.probing = true;
    probe1();
    update_conflict_limit(param_id::probe_interval, stat_id::probings,
                          [](std::uint64_t n) { return ksat_nlogpown(n, 1); }, true, m_limits.probe_limit);
    m_limits.probe_wait_reductions = stat(stat_id::reductions) + 1;
    m_limits.last_probe_ticks = stat(stat_id::search_ticks);
    m_limits.probing = false;
    return m_inconsistent ? static_cast<std::uint8_t>(zb::result_status::unsat) : 0;
}

void ksat_solver::probe1() {
    backtrack_and_propagate_at_root();
    stop_search_and_start_simplifier(kis_profile_module::probe);
    ksat_phase("probe", stat_id::probings, "probing limit hit after %zu conflicts",
               static_cast<std::size_t>(m_limits.probe_limit));
    ksat_substitute();
    ksat_binary_clauses_backbone();
    ksat_vivify();
    ksat_sweep();
    ksat_substitute();
    ksat_binary_clauses_backbone();
    stop_simplifier_and_resume_search(kis_profile_module::probe);
}

void ksat_solver::backtrack_and_propagate_at_root() {
    if (m_inconsistent) return;
    if (level() > 0) ksat_backtrack_in_consistent_state(0);
    probing_propagate();
}

void ksat_solver::probing_propagate() {
    if (m_inconsistent) return;
    // A conflict on level 0 is recorded by the propagation.
    if (level() == 0) ksat_search_propagate();
}

}  // namespace kis
