// Watches of new clauses and unit propagation over two watched literals.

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

bool ksat_solver::ksat_search_propagate() {
    profile_wrapper timer(kis_profile_module::propagate, &m_profile);
    std::uint64_t ticks = 0;
    const std::size_t start = m_propagated;
    bool conflict = false;
    while (m_propagated < m_trail.size() && !conflict) {
        const lit_t lit = m_trail[m_propagated++];
        const lit_t not_lit = lit_not(lit);
        watch_block& block = m_watches[not_lit];
        const std::uint32_t lit_level = m_assigned[lit_idx(lit)].level;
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
                    m_conflict = {INVALID_REF, not_lit, first, u.redundant()};
                    conflict = true;
                    break;
                }
                // Assigned on the level of the false literal, not the current one.
                ksat_assign_full(lit_level, true, first, not_lit, false);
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
            // The highest level among the other false literals; it is the
            // level of `lit` unless that is below the current level.
            ksat_assign_full(lit_level == level() ? lit_level : ksat_assignment_level(other, ref), false, other, ref,
                             false);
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
        if (level() == 0 && !m_inconsistent) {
            m_inconsistent = true;
            proof_empty();
            ksat_check_and_add_empty();
        }
    } else if (level() == 0 && m_unflushed != 0) {
        ksat_flush_trail();
    }
    return conflict;
}

}  // namespace kis
