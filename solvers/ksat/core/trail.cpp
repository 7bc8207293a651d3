// Assignment, the trail and backtracking. A propagated literal takes the
// highest level among the false literals of its reason, which after a
// chronological backtrack may be below the current level; backtracking
// therefore keeps the literals of the levels that stay instead of cutting
// the trail blindly.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

void ksat_solver::ksat_push_frame(lit_t decision) {
    m_frames.push_back({decision, static_cast<std::uint32_t>(m_trail.size())});
}

// Root-level literals drop their reason: nothing looks at it, and the
// clause may be collected while the literal stays fixed. A root literal
// that is not a known unit reaches the checker and the proof here.
void ksat_solver::ksat_assign_full(std::uint32_t lvl, bool binary, lit_t lit, ref_t reason, bool unit) {
    const std::uint32_t idx = lit_idx(lit);
    m_values[lit] = 1;
    m_values[lit_not(lit)] = -1;
    --m_unassigned;
    if (lvl == 0) {
        reason = INVALID_REF;
        binary = false;
        ksat_mark_fixed_literal(lit);
        ++m_unflushed;
        if (!unit) {
            ksat_check_and_add_unit(lit);
            proof_lits(false, &lit, 1);
        }
    }
    assigned_t& a = m_assigned[idx];
    a = assigned_t{};
    a.level = lvl;
    a.trail = static_cast<std::uint32_t>(m_trail.size());
    a.reason = reason;
    a.binary = binary;
    m_trail.push_back(lit);
    if (m_set.phase_saving) m_saved[idx] = (lit & 1u) ? -1 : 1;
}

void ksat_solver::ksat_assign_decision(lit_t lit) { ksat_assign_full(level(), false, lit, INVALID_REF, false); }

void ksat_solver::ksat_assign_binary(lit_t lit, lit_t other) {
    ksat_assign_full(m_assigned[lit_idx(other)].level, true, lit, other, false);
}

void ksat_solver::ksat_assign_reference(lit_t lit, ref_t ref) {
    ksat_assign_full(ksat_assignment_level(lit, ref), false, lit, ref, false);
}

std::uint32_t ksat_solver::ksat_assignment_level(lit_t lit, ref_t ref) const {
    std::uint32_t result = 0;
    const std::uint32_t size = csize(ref);
    const std::uint64_t lits = 2 * static_cast<std::uint64_t>(m_vars);
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t other = clit(ref, i);
        if (other == lit) continue;
        if (other >= lits) {
            ZB_LOG_AS(ksat, error, "ksat_assignment_level", "assignment level: other (%d) > lit count (%d)",
                      static_cast<int>(other), static_cast<int>(lits));
            break;
        }
        if (val(other) >= 0) {
            ZB_LOG_AS(ksat, error, "ksat_assignment_level",
                      "assignment level: values[other] >= 0. (other = %d, value = %d)", static_cast<int>(other),
                      static_cast<int>(val(other)));
            break;
        }
        result = std::max(result, m_assigned[lit_idx(other)].level);
    }
    return result;
}

void ksat_solver::ksat_original_unit(lit_t lit) { ksat_assign_full(0, false, lit, INVALID_REF, true); }

void ksat_solver::ksat_learned_unit(lit_t lit) {
    ksat_assign_full(0, false, lit, INVALID_REF, true);
    ksat_check_and_add_unit(lit);
    proof_lits(false, &lit, 1);
}

void ksat_solver::ksat_flush_trail() {
    m_trail.clear();
    m_propagated = 0;
    m_unflushed = 0;
}

void ksat_solver::ksat_update_target_and_best_phases() {
    if (!m_stable) return;
    const std::uint32_t a = m_vars - m_unassigned;
    if (a > m_target_assigned) {
        m_target_assigned = a;
        for (lit_t lit : m_trail) m_target[lit_idx(lit)] = (lit & 1u) ? -1 : 1;
        m_stats.inc(stat_id::target_saved);
    }
    if (a > m_best_assigned) {
        m_best_assigned = a;
        for (lit_t lit : m_trail) m_best[lit_idx(lit)] = (lit & 1u) ? -1 : 1;
        m_stats.inc(stat_id::best_saved);
    }
}

bool ksat_solver::backtrack_unassign(lit_t lit) {
    const std::uint64_t lits = 2 * static_cast<std::uint64_t>(m_vars);
    if (lit >= lits || lit_not(lit) >= lits) {
        ZB_LOG_AS(ksat, error, "backtrack_unassign", "Invalid literal <%d>. Literal count = <%d>", static_cast<int>(lit),
                  static_cast<int>(lits));
        return false;
    }
    m_values[lit] = 0;
    m_values[lit_not(lit)] = 0;
    if (m_unassigned >= m_vars) {
        ZB_LOG_AS(ksat, error, "backtrack_unassign", "Unassigned literal count (%d) >= Var count (%d). Literal <%d>",
                  static_cast<int>(m_unassigned), static_cast<int>(m_vars), static_cast<int>(lit));
    } else {
        ++m_unassigned;
    }
    return true;
}

void ksat_solver::ksat_backtrack_without_updating_phases(std::uint32_t new_level) {
    if (new_level >= level()) return;
    const std::uint32_t start = m_frames.at(new_level + 1).trail;
    std::size_t q = start;
    for (std::size_t i = start; i < m_trail.size(); ++i) {
        const lit_t lit = m_trail[i];
        const std::uint32_t idx = lit_idx(lit);
        assigned_t& a = m_assigned[idx];
        if (a.level <= new_level) {
            // Assigned out of order on a level that stays: it moves down.
            a.trail = static_cast<std::uint32_t>(q);
            m_trail[q++] = lit;
            continue;
        }
        if (!backtrack_unassign(lit)) continue;
        if (m_stable) {
            push_heap(idx);
        } else if (m_search_index < 0 || m_stamp[idx] > m_search_stamp) {
            m_search_index = static_cast<std::int32_t>(idx);
            m_search_stamp = m_stamp[idx];
        }
    }
    m_trail.resize(q);
    m_frames.resize(new_level + 1);
    // Kept literals are propagated again; a literal below `start` that was
    // not yet propagated stays due.
    m_propagated = std::min(m_propagated, start);
}

void ksat_solver::ksat_backtrack_in_consistent_state(std::uint32_t new_level) {
    ksat_update_target_and_best_phases();
    ksat_backtrack_without_updating_phases(new_level);
}

void ksat_solver::ksat_backtrack_after_conflict(std::uint32_t new_level) {
    if (level() > 0) ksat_backtrack_without_updating_phases(level() - 1);
    ksat_update_target_and_best_phases();
    ksat_backtrack_without_updating_phases(new_level);
}

void ksat_solver::ksat_backtrack_propagate_and_flush_trail() {
    if (level() == 0) return;
    ksat_update_target_and_best_phases();
    ksat_backtrack_without_updating_phases(0);
    ksat_search_propagate();
}

bool ksat_solver::ksat_flush_and_mark_reason_clauses(ref_t start) {
    if (m_unflushed != 0) {
        ksat_backtrack_propagate_and_flush_trail();
    } else {
        ksat_mark_reason_clauses(start, true);
    }
    return true;
}

// Jumping back over more than "ksat.chrono_levels" levels is replaced by
// backtracking one level only.
std::uint32_t ksat_solver::determine_new_level(std::uint32_t jump) {
    if (!m_params || !m_set.chrono || level() == 0) return jump;
    const std::uint32_t n = level() - 1;
    if (jump == n || n - jump <= static_cast<std::uint32_t>(std::max(m_set.chrono_levels, 0))) return jump;
    m_stats.inc(stat_id::chronological);
    return n;
}

}  // namespace kis
