// Clause store, assignment, unit propagation over two watched literals, and
// backtracking with phase saving.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

void ksat_solver::set_glue(ref_t ref, std::uint32_t glue) {
    glue = std::min(glue, clause_header::c_max_glue);
    hdr(ref) = (hdr(ref) & ((1u << clause_header::glue_shift) - 1)) | (glue << clause_header::glue_shift);
}

void ksat_solver::set_used(ref_t ref, std::uint32_t used) {
    hdr(ref) = (hdr(ref) & ~clause_header::used_mask) | ((used << clause_header::used_shift) & clause_header::used_mask);
}

ref_t ksat_solver::new_clause(const std::vector<lit_t>& lits, bool redundant, std::uint32_t glue) {
    const auto ref = static_cast<ref_t>(m_arena.size());
    std::uint32_t flags = redundant ? clause_header::redundant : 0u;
    m_arena.push_back(flags);
    m_arena.push_back(static_cast<std::uint32_t>(lits.size()));
    m_arena.push_back(2);  // searched
    m_arena.insert(m_arena.end(), lits.begin(), lits.end());
    set_glue(ref, glue);
    if (redundant) {
        if (glue <= static_cast<std::uint32_t>(m_set.tier1)) hdr(ref) |= clause_header::keep;
        m_stats.inc(stat_id::clauses_redundant);
        if (m_first_reducible == INVALID_REF && !(hdr(ref) & clause_header::keep)) m_first_reducible = ref;
    } else {
        m_stats.inc(stat_id::clauses_irredundant);
    }
    m_stats.inc(stat_id::clauses_added);
    m_watches[lits[0]].push_back({lits[1], ref});
    m_watches[lits[1]].push_back({lits[0], ref});
    return ref;
}

void ksat_solver::new_binary(lit_t a, lit_t b, bool redundant) {
    m_watches[a].push_back({b, INVALID_REF});
    m_watches[b].push_back({a, INVALID_REF});
    m_stats.inc(redundant ? stat_id::clauses_redundant : stat_id::clauses_irredundant);
    m_stats.inc(stat_id::clauses_added);
}

void ksat_solver::mark_garbage(ref_t ref) {
    if (hdr(ref) & clause_header::garbage) return;
    hdr(ref) |= clause_header::garbage;
    m_stats.dec((hdr(ref) & clause_header::redundant) ? stat_id::clauses_redundant : stat_id::clauses_irredundant);
    m_stats.inc(stat_id::clauses_deleted);
}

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
            lit_t* lits = clits(w.ref);
            const std::uint32_t size = csize(w.ref);
            if (lits[0] == false_lit) std::swap(lits[0], lits[1]);
            const lit_t other = lits[0];
            const std::int8_t ov = other == w.blocking ? bv : val(other);
            if (ov > 0) {
                q[-1].blocking = other;
                continue;
            }
            // The replacement search resumes where the last one succeeded and wraps around.
            std::uint32_t& pos = searched(w.ref);
            std::uint32_t k = pos;
            while (k < size && val(lits[k]) < 0) ++k;
            if (k == size) {
                k = 2;
                while (k < pos && val(lits[k]) < 0) ++k;
                if (k == pos) k = size;
            }
            if (k < size) {
                pos = k;
                lits[1] = lits[k];
                lits[k] = false_lit;
                m_watches[lits[1]].push_back({other, w.ref});
                --q;
                continue;
            }
            if (ov < 0) {
                m_conflict = {w.ref, INVALID_LIT, INVALID_LIT};
                conflict = true;
                break;
            }
            assign(other, w.ref, false);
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
