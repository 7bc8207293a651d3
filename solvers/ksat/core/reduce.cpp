// Reduction of learned clauses and the compacting collection of the arena.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

bool ksat_solver::ksat_reducing() const {
    return m_set.reduce && stat(stat_id::clauses_redundant) > 0 && stat(stat_id::conflicts) >= m_reduce_limit;
}

std::uint8_t ksat_solver::ksat_reduce() {
    profile_wrapper timer(kis_profile_module::reduce, &m_profile);
    m_stats.inc(stat_id::reductions);
    ksat_report(false, '-', "reduce");
    ksat_phase("reduce", stat_id::reductions, "reduce limit %zu hit after %zu conflicts",
               static_cast<std::size_t>(m_reduce_limit), static_cast<std::size_t>(stat(stat_id::conflicts)));
    // Reasons of the current trail are protected from deletion.
    for (lit_t lit : m_trail) {
        const assigned_t& a = m_assigned[lit_idx(lit)];
        if (a.level > 0 && !a.binary && a.reason != INVALID_REF) hdr(a.reason) |= clause_header::reason;
    }
    // Candidates: redundant clauses that are not kept, not reasons and not
    // recently used; most glue, then most literals, go first.
    std::vector<std::pair<std::uint64_t, ref_t>> candidates;
    ref_t first = INVALID_REF;
    const ref_t start = m_first_reducible == INVALID_REF ? static_cast<ref_t>(m_arena.size()) : m_first_reducible;
    for (ref_t ref = start; ref < m_arena.size(); ref += clause_header::c_words + csize(ref)) {
        const std::uint32_t h = hdr(ref);
        if (!(h & clause_header::redundant) || (h & clause_header::keep)) continue;
        if (first == INVALID_REF) first = ref;
        if (h & (clause_header::garbage | clause_header::reason)) continue;
        const std::uint32_t used = used_of(ref);
        if (used > 0) {
            set_used(ref, used - 1);
            if (glue_of(ref) <= static_cast<std::uint32_t>(m_set.tier2)) continue;
        }
        const std::uint64_t key = (static_cast<std::uint64_t>(glue_of(ref)) << 32) | csize(ref);
        candidates.emplace_back(~key, ref);
    }
    m_first_reducible = first;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t target = candidates.size() * static_cast<std::size_t>(m_set.reduce_fraction) / 100;
    for (std::size_t i = 0; i < target; ++i) mark_garbage(candidates[i].second);
    m_stats.add(stat_id::clauses_reduced, target);
    for (lit_t lit : m_trail) {
        const assigned_t& a = m_assigned[lit_idx(lit)];
        if (a.level > 0 && !a.binary && a.reason != INVALID_REF) hdr(a.reason) &= ~clause_header::reason;
    }
    if (level() == 0) flush_root_satisfied();
    collect_garbage();
    update_conflict_limit(param_id::reduce_interval, m_set.reduce_interval, stat_id::reductions, 0, true,
                          m_reduce_limit);
    return 0;
}

// At level 0: clauses satisfied at the root become garbage, binary ones are
// dropped from the watches.
void ksat_solver::flush_root_satisfied() {
    proof_root_units();
    for (ref_t ref = 0; ref < m_arena.size(); ref += clause_header::c_words + csize(ref)) {
        if (hdr(ref) & clause_header::garbage) continue;
        const lit_t* lits = clits(ref);
        for (std::uint32_t i = 0; i < csize(ref); ++i) {
            if (val(lits[i]) > 0) {
                mark_garbage(ref);
                break;
            }
        }
    }
}

void ksat_solver::collect_garbage() {
    ksat_report(false, 'G', "garbage_collection");
    if (m_proof || checker_enabled()) {
        for (ref_t ref = 0; ref < m_arena.size(); ref += clause_header::c_words + csize(ref)) {
            if (!(hdr(ref) & clause_header::garbage)) continue;
            proof_lits(true, clits(ref), csize(ref));
            ksat_remove_checker_internal(csize(ref), clits(ref));
        }
    }
    // Move the surviving clauses to the front; remember old -> new references.
    std::vector<std::pair<ref_t, ref_t>> moved;
    ref_t to = 0;
    for (ref_t ref = 0; ref < m_arena.size();) {
        const std::uint32_t words = clause_header::c_words + csize(ref);
        if (!(hdr(ref) & clause_header::garbage)) {
            if (to != ref) std::copy(m_arena.begin() + ref, m_arena.begin() + ref + words, m_arena.begin() + to);
            moved.emplace_back(ref, to);
            to += words;
        }
        ref += words;
    }
    m_arena.resize(to);
    m_stats.inc(stat_id::garbage_collections);
    m_stats.inc(stat_id::sparse_garbage_colls);
    auto forward = [&](ref_t old) {
        auto it = std::lower_bound(moved.begin(), moved.end(), std::make_pair(old, ref_t{0}));
        return it->second;
    };
    for (lit_t lit : m_trail) {
        assigned_t& a = m_assigned[lit_idx(lit)];
        if (!a.binary && a.reason != INVALID_REF) a.reason = forward(a.reason);
    }
    if (m_first_reducible != INVALID_REF) {
        auto it = std::lower_bound(moved.begin(), moved.end(), std::make_pair(m_first_reducible, ref_t{0}));
        m_first_reducible = it == moved.end() ? INVALID_REF : it->second;
    }
    // Watches of large clauses are rebuilt; binary watches stay.
    for (auto& ws : m_watches) {
        ws.erase(std::remove_if(ws.begin(), ws.end(), [](const watch_t& w) { return !w.binary(); }), ws.end());
    }
    for (ref_t ref = 0; ref < m_arena.size(); ref += clause_header::c_words + csize(ref)) {
        const lit_t* lits = clits(ref);
        m_watches[lits[0]].push_back({lits[1], ref});
        m_watches[lits[1]].push_back({lits[0], ref});
    }
}

}  // namespace kis
