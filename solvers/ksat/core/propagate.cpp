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
    // Propagation neither resizes the value table nor adds clauses: the bases
    // stay put, and locals keep them out of reach of the unit stores.
    const std::int8_t* const values = m_values.data();
    unsigned char* const arena = cbytes(0);
    const auto lit_at = [arena](ref_t ref, std::uint32_t i) {
        return load32(arena + static_cast<std::size_t>(ref) * c_word_bytes + clause_header::c_bytes + 4 * i);
    };
    const std::uint64_t literals = 2 * static_cast<std::uint64_t>(m_vars);
    // A new watch goes straight to the end of its block when the two slots
    // behind it are free; otherwise it waits in m_delayed until the scan is
    // over. Either way every block receives its new watches in the order
    // they are found: once a block's slots are taken, they stay taken until
    // the scan ends, so its later watches wait too.
    const bool direct = m_watching && !m_checking_vectors;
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
        // The stack does not move during the scan: direct appends only fill
        // free slots, other pushes wait.
        watch_unit* const stack = m_watch_store.stack_data.data();
        const std::uint64_t stack_size = m_watch_store.stack_data.size();
        const std::uint64_t scan_begin = block.begin;
        watch_unit* const units = stack + scan_begin;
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
            const std::int8_t fv = values[first];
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
            // The blocking literal decides before the clause is touched.
            if (fv > 0) continue;
            const ref_t ref = r.value();
            unsigned char* const clause = arena + static_cast<std::size_t>(ref) * c_word_bytes;
            if (clause[clause_header::off_flags] & clause_header::garbage) {
                q -= 2;
                ++t;
                continue;
            }
            const lit_t other = lit_at(ref, 0) ^ lit_at(ref, 1) ^ not_lit;
            const std::int8_t ov = other == first ? fv : values[other];
            if (ov > 0) {
                units[q - 2] = watch_unit::make(other, watch_unit::valid_flag);
                ++t;
                continue;
            }
            // The replacement search resumes where the last one succeeded and wraps around.
            const std::uint32_t csz = load32(clause + clause_header::off_size);
            const std::uint32_t pos = load32(clause + clause_header::off_searched);
            lit_t replacement = INVALID_LIT;
            const std::uint32_t k =
                find_replacement(values, [&](std::uint32_t i) { return lit_at(ref, i); }, csz, pos, replacement);
            if (k < csz) {
                store32(clause + clause_header::off_searched, k);
                store32(clause + clause_header::c_bytes, other);
                store32(clause + clause_header::c_bytes + 4, replacement);
                store32(clause + clause_header::c_bytes + 4 * static_cast<std::size_t>(k), not_lit);
                q -= 2;
                t += 2;
                if (direct && replacement < literals) {
                    watch_block& target = m_watches[replacement];
                    const std::uint64_t end = target.begin + target.size;
                    if (target.begin != 0 && target.size != 0 && end + 1 < stack_size && stack[end].is_free() &&
                        stack[end + 1].is_free() && (end + 2 <= scan_begin || end >= scan_begin + size)) {
                        stack[end] = watch_unit::make(other, watch_unit::valid_flag);
                        stack[end + 1] = watch_unit::make(ref, watch_unit::valid_flag);
                        target.size += 2;
                        if (target.capacity < target.size) target.capacity = target.size;
                        m_watch_store.usable -= 2;
                        continue;
                    }
                }
                m_delayed.push_back({replacement, other, ref});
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
        // The units behind a stop move down over the dropped ones, and the
        // slots freed at the block's end are marked free.
        if (p != q) {
            while (p < size) units[q++] = units[p++];
            for (std::uint64_t i = q; i < size; ++i) units[i] = c_invalid_unit;
            m_watch_store.usable += size - q;
            block.size = q;
            if (m_checking_vectors) ksat_check_vectors();
        }
        if (!m_delayed.empty()) ksat_watch_large_delayed();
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
