// Clause store, assignment, unit propagation over two watched literals, and
// backtracking with phase saving.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

void ksat_solver::watch_large(lit_t a, lit_t b, ref_t ref) {
    if (m_watching) {
        ksat_watch_blocking(a, b, ref);
        ksat_watch_blocking(b, a, ref);
        return;
    }
    // Full occurrence lists: the clause is listed under each of its literals.
    const std::uint32_t size = csize(ref);
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = clit(ref, i);
        if (lit >= 2 * static_cast<std::uint64_t>(m_vars)) break;
        ksat_push_vectors(m_watches[lit], watch_unit::make(ref, watch_unit::valid_flag));
    }
}

void ksat_solver::watch_binary(lit_t a, lit_t b, bool redundant) {
    const auto flags = static_cast<std::uint8_t>(watch_unit::binary_flag | watch_unit::valid_flag |
                                                 (redundant ? watch_unit::redundant_flag : 0));
    ksat_push_vectors(m_watches[a], watch_unit::make(b, flags));
    ksat_push_vectors(m_watches[b], watch_unit::make(a, flags));
}

void ksat_solver::ksat_watch_large_delayed() {
    for (const delayed_watch& d : m_delayed) {
        if (d.watch >= 2 * static_cast<std::uint64_t>(m_vars)) {
            ZB_LOG_AS(ksat, warning, "ksat_watch_large_delayed",
                      "Error in watch large (triple) delayed: lit(%d) >= literal count (%d)", static_cast<int>(d.watch),
                      static_cast<int>(2 * m_vars));
            break;
        }
        ksat_push_blocking_watch(m_watches[d.watch], d.blocking, d.ref);
    }
    m_delayed.clear();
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
        ksat_mark_fixed_literal(lit);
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
        const lit_t not_lit = lit_not(lit);
        watch_block& block = m_watches[not_lit];
        if (block.size > block.capacity) {
            ZB_LOG_AS(ksat, warning, "ksat_search_propagate", "Invalid size [%zd] in watch_block <%d>. (capacity = %zd)",
                      static_cast<std::size_t>(block.size), static_cast<int>(lit),
                      static_cast<std::size_t>(block.capacity));
            block.size = block.capacity;
        }
        // New watches wait in m_delayed: the stack does not move during the scan.
        watch_unit* const units = m_watch_store.stack_data.data() + block.begin;
        const std::uint64_t size = block.size;
        std::uint64_t t = ((size + 31) >> 5) + 1;
        std::uint64_t p = 0, q = 0;
        while (p < size) {
            const watch_unit u = units[p];
            if (p != q) units[q] = u;
            ++p;
            ++q;
            if (u.is_free()) continue;
            const lit_t first = u.value();
            const std::int8_t fv = val(first);
            if (u.binary()) {
                if (fv > 0) continue;
                if (fv < 0) {
                    m_conflict = {INVALID_REF, not_lit, first};
                    conflict = true;
                    break;
                }
                assign(first, not_lit, true);
                ++t;
                continue;
            }
            if (p == size) break;
            const watch_unit r = units[p];
            if (p != q) units[q] = r;
            ++p;
            ++q;
            if (r.is_free()) {
                ZB_LOG_AS(ksat, warning, "ksat_search_propagate", "<tail> has invalid value: p = %zd, q = %zd",
                          static_cast<std::size_t>(p), static_cast<std::size_t>(q));
                continue;
            }
            if (fv > 0) continue;
            const ref_t ref = r.value();
            if (hdr(ref) & clause_header::garbage) {
                q -= 2;
                ++t;
                continue;
            }
            const lit_t other = clit(ref, 0) ^ clit(ref, 1) ^ not_lit;
            const std::int8_t ov = other == first ? fv : val(other);
            if (ov > 0) {
                units[q - 2] = watch_unit::make(other, watch_unit::valid_flag);
                ++t;
                continue;
            }
            // The replacement search resumes where the last one succeeded and wraps around.
            const std::uint32_t csz = csize(ref);
            const std::uint32_t pos = searched_of(ref);
            std::uint32_t k = pos;
            lit_t replacement = INVALID_LIT;
            while (k < csz && val(replacement = clit(ref, k)) < 0) ++k;
            if (k == csz) {
                k = 2;
                while (k < pos && val(replacement = clit(ref, k)) < 0) ++k;
                if (k == pos) k = csz;
            }
            if (k < csz) {
                set_searched(ref, k);
                set_clit(ref, 0, other);
                set_clit(ref, 1, replacement);
                set_clit(ref, k, not_lit);
                m_delayed.push_back({replacement, other, ref});
                q -= 2;
                t += 2;
                continue;
            }
            if (ov < 0) {
                m_conflict = {ref, INVALID_LIT, INVALID_LIT};
                conflict = true;
                ++t;
                break;
            }
            assign(other, ref, false);
            t += 2;
        }
        ticks += t;
        // The units behind a stop move down over the dropped ones.
        if (p != q) {
            while (p < size) units[q++] = units[p++];
            ksat_resize_vector(block, q);
        }
        ksat_watch_large_delayed();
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
