// Clause store, assignment, unit propagation over two watched literals, and
// backtracking with phase saving.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

void ksat_solver::watch_large(lit_t a, lit_t b, ref_t ref) {
    m_watches[a].push_back({b, ref});
    m_watches[b].push_back({a, ref});
}

void ksat_solver::watch_binary(lit_t a, lit_t b, bool redundant) {
    const ref_t tag = redundant ? INVALID_REF - 1 : INVALID_REF;
    m_watches[a].push_back({b, tag});
    m_watches[b].push_back({a, tag});
}

void ksat_solver::ksat_defrag_watches_if_needed() {}

void ksat_solver::ksat_push_frame(lit_t decision) {
    m_frames.push_back({decision, static_cast<std::uint32_t>(m_trail.size())});
}

void ksat_solver::assign(lit_t lit, ref_t reason, bool binary) {
    const std::uint32_t idx = lit_idx(lit);
    assigned_t& a = m_assigned[idx];
    a.level = level();
    a.trail = static_cast<std::uint32_t>(m_trail.size());
    a.reason = reason;
    a.binary = binary;
    if (a.level == 0) {
        a.reason = INVALID_REF;
        a.binary = false;
    }
    m_values[lit] = 1;
    m_values[lit_not(lit)] = -1;
    m_trail.push_back(lit);
    --m_unassigned;
    if (m_set.phase_saving) m_saved[idx] = (lit & 1u) ? -1 : 1;
}

bool ksat_solver::ksat_search_propagate() {
    profile_wrapper timer(kis_profile_module::propagate, &m_profile);
    std::uint64_t ticks = 0;
    const std::size_t start = m_propagated;
    bool conflict = false;
    while (m_propagated < m_trail.size() && !conflict) {
        const lit_t lit = m_trail[m_propagated++];
        const lit_t false_lit = lit_not(lit);
        std::vector<watch_t>& ws = m_watches[false_lit];
        watch_t* q = ws.data();
        const watch_t* p = ws.data();
        const watch_t* end = ws.data() + ws.size();
        ticks += 1 + ws.size() / 8;
        while (p != end) {
            const watch_t w = *q++ = *p++;
            const std::int8_t bv = val(w.blocking);
            if (bv > 0) continue;
            if (w.binary()) {
                if (bv < 0) {
                    m_conflict = {INVALID_REF, false_lit, w.blocking};
                    conflict = true;
                    break;
                }
                assign(w.blocking, false_lit, true);
                continue;
            }
            ++ticks;
            const ref_t ref = w.ref;
            const std::uint32_t size = csize(ref);
            lit_t l0 = clit(ref, 0);
            if (l0 == false_lit) {
                l0 = clit(ref, 1);
                set_clit(ref, 0, l0);
                set_clit(ref, 1, false_lit);
            }
            const lit_t other = l0;
            const std::int8_t ov = other == w.blocking ? bv : val(other);
            if (ov > 0) {
                q[-1].blocking = other;
                continue;
            }
            // The replacement search resumes where the last one succeeded and wraps around.
            const std::uint32_t pos = searched_of(ref);
            std::uint32_t k = pos;
            lit_t replacement = INVALID_LIT;
            while (k < size && val(replacement = clit(ref, k)) < 0) ++k;
            if (k == size) {
                k = 2;
                while (k < pos && val(replacement = clit(ref, k)) < 0) ++k;
                if (k == pos) k = size;
            }
            if (k < size) {
                set_searched(ref, k);
                set_clit(ref, 1, replacement);
                set_clit(ref, k, false_lit);
                m_watches[replacement].push_back({other, ref});
                --q;
                continue;
            }
            if (ov < 0) {
                m_conflict = {ref, INVALID_LIT, INVALID_LIT};
                conflict = true;
                break;
            }
            assign(other, ref, false);
        }
        while (p != end) *q++ = *p++;
        ws.resize(static_cast<std::size_t>(q - ws.data()));
    }
    const std::uint64_t props = m_propagated - start;
    m_stats.add(stat_id::propagations, props);
    m_stats.add(stat_id::search_propagations, props);
    m_stats.add(m_stable ? stat_id::stable_propagations : stat_id::focused_propagations, props);
    m_stats.add(stat_id::ticks, ticks);
    // The schedule's search ticks grow with propagation only while profiling.
    if (m_profile.enabled) m_stats.add(stat_id::search_ticks, ticks);
    if (conflict) {
        if (level() == 0) m_inconsistent = true;
    }
    return conflict;
}

void ksat_solver::update_target_and_best() {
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

void ksat_solver::backtrack(std::uint32_t new_level, bool save_phases) {
    if (new_level >= level()) return;
    if (save_phases) update_target_and_best();
    const std::uint32_t start = m_frames[new_level + 1].trail;
    for (std::size_t i = m_trail.size(); i > start; --i) {
        const lit_t lit = m_trail[i - 1];
        const std::uint32_t idx = lit_idx(lit);
        m_values[lit] = 0;
        m_values[lit_not(lit)] = 0;
        ++m_unassigned;
        if (m_stable) {
            push_heap(idx);
        } else if (m_search_index < 0 || m_stamp[idx] > m_search_stamp) {
            m_search_index = static_cast<std::int32_t>(idx);
            m_search_stamp = m_stamp[idx];
        }
    }
    m_trail.resize(start);
    m_frames.resize(new_level + 1);
    m_propagated = std::min<std::uint32_t>(m_propagated, start);
}

}  // namespace kis
