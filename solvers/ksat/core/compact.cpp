// Compaction of the variable numbering during a sparse collection: inactive
// variables are dropped, all root-level units share one internal variable,
// and every per-variable and per-literal table is renumbered densely.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

std::uint32_t ksat_solver::ksat_compact_literals(lit_t& mfixed) {
    m_stats.inc(stat_id::compacted);
    const std::uint32_t inactive = m_vars - m_active;
    ksat_phase("compact", stat_id::compacted, "compacting garbage collection (%u inactive variables %.2f%%)", inactive,
               m_vars == 0 ? 0.0 : 100.0 * static_cast<double>(inactive) / static_cast<double>(m_vars));
    m_compacting = true;
    std::uint32_t n = 0;
    mfixed = INVALID_LIT;
    for (std::uint32_t v = 0; v < m_vars; ++v) {
        const std::uint8_t f = m_flags[v];
        const lit_t old_lit = pos_lit(v);
        if (f & var_flag::eliminated) continue;
        lit_t new_lit = INVALID_LIT;
        if (f & var_flag::fixed) {
            const lit_t negative = val(old_lit) < 0 ? 1u : 0u;
            if (mfixed == INVALID_LIT) {
                new_lit = pos_lit(n++);
                mfixed = new_lit ^ negative;
            } else {
                new_lit = mfixed ^ negative;
            }
        } else if (!(f & var_flag::active)) {
            const int e = m_exports[v];
            if (e != 0) {
                m_imports[static_cast<std::size_t>(e < 0 ? -e : e)].word &= ~import_t::imported_bit;
                m_exports[v] = 0;
            }
            continue;
        } else {
            new_lit = pos_lit(n++);
        }
        if (new_lit != old_lit) {
            const int e = m_exports[v];
            if (e != 0) reimport_literal(e, new_lit);
        }
    }
    return n;
}

void ksat_solver::reimport_literal(int e, lit_t new_lit) {
    import_t& entry = m_imports[static_cast<std::size_t>(e < 0 ? -e : e)];
    entry.set_lit(e < 0 ? lit_not(new_lit) : new_lit);
}

std::uint32_t ksat_solver::map_idx(std::uint32_t idx) const {
    const lit_t mapped = map_lit(pos_lit(idx));
    return mapped == INVALID_LIT ? INVALID_LIT : lit_idx(mapped);
}

void ksat_solver::ksat_finalize_compacting(std::uint32_t new_vars, lit_t mfixed) {
    if (new_vars == m_vars) {
        m_compacting = false;
        return;
    }
    const std::uint32_t old_vars = m_vars;
    // The new index of every old variable (INVALID_LIT when dropped).
    // Mapped positive literals and new indices, taken before the exports change.
    std::vector<lit_t>& lmap = m_compact_map;
    lmap.resize(old_vars);
    std::vector<std::uint32_t> map(old_vars);
    for (std::uint32_t v = 0; v < old_vars; ++v) {
        lmap[v] = map_lit(pos_lit(v));
        map[v] = lmap[v] == INVALID_LIT ? INVALID_LIT : lit_idx(lmap[v]);
    }
    // 1. Exports: the first fixed variable keeps its entry, other inactive ones lose it.
    bool first_fixed = true;
    for (std::uint32_t v = 0; v < old_vars; ++v) {
        const std::uint8_t f = m_flags[v];
        if (f & var_flag::active) continue;
        if ((f & var_flag::fixed) && first_fixed) {
            first_fixed = false;
            continue;
        }
        m_exports[v] = 0;
    }
    compact_trail();
    // 3. Per-variable records move to their new index (new <= old, so in order).
    for (std::uint32_t v = 0; v < old_vars; ++v) {
        const std::uint32_t w = map[v];
        if (w == INVALID_LIT || w == v) continue;
        const lit_t mapped = lmap[v];
        m_assigned[w] = m_assigned[v];
        m_flags[w] = m_flags[v];
        m_best[w] = m_best[v];
        m_saved[w] = m_saved[v];
        m_target[w] = m_target[v];
        const std::int8_t pv = m_values[pos_lit(v)], nv = m_values[lit_not(pos_lit(v))];
        m_values[mapped] = pv;
        m_values[lit_not(mapped)] = nv;
    }
    if (mfixed != INVALID_LIT) compact_units(mfixed);
    // 5. Records beyond the new numbering are cleared.
    for (std::uint32_t v = new_vars; v < old_vars; ++v) {
        m_assigned[v] = assigned_t{};
        m_flags[v] = 0;
        m_values[pos_lit(v)] = m_values[lit_not(pos_lit(v))] = 0;
        m_watches[pos_lit(v)] = watch_block{};
        m_watches[lit_not(pos_lit(v))] = watch_block{};
    }
    compact_queue(map);
    // The saved sweep schedule follows the new numbering; dropped variables leave it.
    std::size_t kept = 0;
    for (const std::uint32_t v : m_sweep_schedule) {
        if (v < old_vars && map[v] != INVALID_LIT) m_sweep_schedule[kept++] = map[v];
    }
    m_sweep_schedule.resize(kept);
    compact_scores(new_vars, map);
    compact_frames();
    compact_export(new_vars, map);
    lmap.clear();
    m_vars = new_vars;
    compact_best_and_target_values(old_vars - new_vars);
    m_compacting = false;
    ksat_decrease_size();
}

// Trail literals and binary reasons in the new numbering; the root-level
// literals, which all map to the one true fixed literal, keep one entry.
void ksat_solver::compact_trail() {
    const std::size_t root_end = level() == 0 ? m_trail.size() : m_frames[1].trail;
    const std::size_t drop = root_end > 1 ? root_end - 1 : 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < m_trail.size(); ++i) {
        if (i > 0 && i < root_end) continue;
        const lit_t old_lit = m_trail[i];
        assigned_t& a = m_assigned[lit_idx(old_lit)];
        if (i >= root_end) {
            a.trail = static_cast<std::uint32_t>(j);
            if (a.binary) a.reason = mapped_literal(a.reason);
        }
        m_trail[j++] = mapped_literal(old_lit);
    }
    m_trail.resize(j);
    if (drop != 0) {
        for (std::size_t k = 1; k < m_frames.size(); ++k) m_frames[k].trail -= static_cast<std::uint32_t>(drop);
        m_propagated = m_propagated > drop ? m_propagated - static_cast<std::uint32_t>(drop) : std::min<std::uint32_t>(m_propagated, 1);
    }
    // The root units reached the proof when they were assigned; the one
    // left on the trail stands for them all.
    if (m_unflushed != 0) m_unflushed = root_end > 0 ? 1 : 0;
}

void ksat_solver::compact_units(lit_t mfixed) {
    for (int u : m_external_units) {
        import_t& entry = m_imports[static_cast<std::size_t>(u < 0 ? -u : u)];
        entry.set_lit(u < 0 ? lit_not(mfixed) : mfixed);
    }
}

void ksat_solver::compact_queue(const std::vector<std::uint32_t>& map) {
    const std::size_t n = map.size();
    std::vector<std::int32_t> prev(n, -1), next(n, -1);
    std::vector<std::uint32_t> stamp(n, 0);
    m_queue_stamp = 0;
    std::int32_t last = -1;
    const std::int32_t old_search = m_search_index;
    m_search_index = -1;
    m_search_stamp = 0;
    std::int32_t first = -1;
    for (std::int32_t i = m_queue_first; i >= 0; i = m_next[static_cast<std::uint32_t>(i)]) {
        const auto w = static_cast<std::int32_t>(map[static_cast<std::uint32_t>(i)]);
        const auto wi = static_cast<std::uint32_t>(w);
        prev[wi] = last;
        stamp[wi] = ++m_queue_stamp;
        if (i == old_search) {
            m_search_index = w;
            m_search_stamp = stamp[wi];
        }
        if (last >= 0) {
            next[static_cast<std::uint32_t>(last)] = w;
        } else {
            first = w;
        }
        last = w;
    }
    m_queue_first = first;
    m_queue_last = last;
    if (last >= 0) next[static_cast<std::uint32_t>(last)] = -1;
    m_prev.swap(prev);
    m_next.swap(next);
    m_stamp.swap(stamp);
}

void ksat_solver::compact_scores(std::uint32_t new_vars, const std::vector<std::uint32_t>& map) {
    std::vector<double> scores(new_vars, 0.0);
    for (std::uint32_t v = 0; v < map.size(); ++v) {
        if (map[v] != INVALID_LIT && (m_flags[map[v]] & var_flag::active)) scores[map[v]] = m_scores[v];
    }
    const std::vector<std::uint32_t> old_heap = m_heap;
    m_scores.swap(scores);
    m_scores.resize(m_heap_pos.size(), 0.0);
    m_heap.clear();
    std::fill(m_heap_pos.begin(), m_heap_pos.end(), INVALID_REF);
    for (std::uint32_t v : old_heap) {
        const std::uint32_t w = map[v];
        if (w != INVALID_LIT) push_heap(w);
    }
}

void ksat_solver::compact_frames() {
    for (std::size_t k = 1; k < m_frames.size(); ++k) {
        if (m_frames[k].decision != INVALID_LIT) m_frames[k].decision = mapped_literal(m_frames[k].decision);
    }
}

void ksat_solver::compact_export(std::uint32_t new_vars, const std::vector<std::uint32_t>& map) {
    std::vector<int> exports(new_vars, 0);
    for (std::uint32_t v = 0; v < map.size(); ++v) {
        if (m_exports[v] != 0 && map[v] != INVALID_LIT) exports[map[v]] = m_exports[v];
    }
    m_exports.swap(exports);
    m_exports.shrink_to_fit();
}

// The target and best counts are numbers of assigned variables; the
// variables that left the numbering were all assigned or never active.
void ksat_solver::compact_best_and_target_values(std::uint32_t removed) {
    m_best_assigned = m_best_assigned > removed ? m_best_assigned - removed : 0;
    m_target_assigned = m_target_assigned > removed ? m_target_assigned - removed : 0;
}

}  // namespace kis
