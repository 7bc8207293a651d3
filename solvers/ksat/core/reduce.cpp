// Reduction of learned clauses and the sparse collection of the arena.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// Without redundant clauses there is nothing to delete, so reaching the conflict limit alone does
// not trigger a reduction.
bool ksat_solver::ksat_reducing() const {
    return m_set.reduce && stat(stat_id::clauses_redundant) > 0 && stat(stat_id::conflicts) >= m_reduce_limit;
}

void ksat_solver::ksat_mark_reason_clauses(ref_t start, bool mark) {
    for (lit_t lit : m_trail) {
        const assigned_t& a = m_assigned[lit_idx(lit)];
        // A binary reason holds the other literal instead of an arena offset, so it must be
        // skipped before hdr() is applied. Level 0 assignments and reasons below `start` are left
        // unmarked.
        if (a.level == 0 || a.binary || a.reason == INVALID_REF || a.reason < start) continue;
        if (mark) {
            hdr(a.reason) |= clause_header::reason;
        } else {
            hdr(a.reason) &= static_cast<std::uint8_t>(~clause_header::reason);
        }
    }
}

// Returns the unsat status when the formula has become inconsistent, otherwise 0.
std::uint8_t ksat_solver::ksat_reduce() {
    profile_wrapper timer(kis_profile_module::reduce, &m_profile);
    m_stats.inc(stat_id::reductions);
    ksat_phase("reduce", stat_id::reductions, "reduce limit %zu hit after %zu conflicts",
               static_cast<std::size_t>(m_reduce_limit), static_cast<std::size_t>(stat(stat_id::conflicts)));
    const bool compact = ksat_compacting();
    // Compacting renumbers variables, which affects clauses anywhere in the arena, so it starts at
    // offset 0 instead of the first reducible clause.
    const ref_t start = compact ? 0 : m_first_reducible;
    if (!compact && m_first_reducible == INVALID_REF) {
        ksat_phase("reduce", stat_id::reductions, "nothing to reduce");
    } else {
        if (!m_quiet) {
            const std::size_t words = m_arena.size() - std::min<std::size_t>(start, m_arena.size());
            ksat_phase("reduce", stat_id::reductions, "reducing clauses after offset <%d> in arena",
                       static_cast<int>(start));
            ksat_phase("reduce", stat_id::reductions, "reducing %zu double-word %s = %.0f%%", words,
                       ksat_bytes_text(words * c_word_bytes).c_str(),
                       m_arena.empty() ? 0.0
                                       : static_cast<double>(words) * 100.0 / static_cast<double>(m_arena.size()));
        }
        // Root-level literals still on the trail are flushed first (back to
        // level 0); otherwise the reasons on the trail are protected.
        ksat_flush_and_mark_reason_clauses(start);
        if (m_inconsistent) return static_cast<std::uint8_t>(zb::result_status::unsat);
        // Candidates: redundant clauses that are not kept, not reasons and not
        // recently used; most glue, then most literals, go first.
        std::vector<std::pair<std::uint64_t, ref_t>> candidates;
        ref_t first = INVALID_REF;
        for (ref_t ref = start; ref < m_arena.size(); ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
            const std::uint8_t h = hdr(ref);
            if (!(h & clause_header::redundant) || (h & clause_header::keep)) continue;
            // Recorded before the garbage and reason checks, so a clause that is only protected
            // for now still bounds the next scan.
            if (first == INVALID_REF) first = ref;
            if (h & (clause_header::garbage | clause_header::reason)) continue;
            const std::uint32_t used = used_of(ref);
            // Each pass uses up one unit of `used`, but only glue up to tier2 is spared for it.
            // With tier2 at 6 and `used` at 2, both a glue 5 and a glue 9 clause drop to 1, yet
            // the second still becomes a candidate.
            if (used > 0) {
                set_used(ref, used - 1);
                if (glue_of(ref) <= static_cast<std::uint32_t>(m_set.tier2)) continue;
            }
            // Glue fills the high half and size the low half, so size only breaks ties in glue.
            // The complement turns the ascending sort around: glue 5 with 10 literals goes before
            // glue 4 with 90.
            const std::uint64_t key = (static_cast<std::uint64_t>(glue_of(ref)) << 32) | csize(ref);
            candidates.emplace_back(~key, ref);
        }
        m_first_reducible = first;
        if (candidates.empty() && !compact) {
            // No collection follows on this path, so the reason marks are removed here; left
            // behind, they would keep these clauses out of later candidate lists.
            ksat_mark_reason_clauses(start, false);
        } else {
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            const std::size_t n = candidates.size();
            // Rounds down: 7 candidates at 75 percent give 5, and a single candidate gives none.
            const std::size_t target = n * static_cast<std::size_t>(m_set.reduce_fraction) / 100;
            const std::uint64_t total = stat(stat_id::clauses_irredundant) + stat(stat_id::clauses_redundant);
            ksat_phase("reduce", stat_id::reductions, "reducing %zu (%.0f%%) out of %zu (%.0f%%) reducible clauses",
                       target, n == 0 ? 0.0 : static_cast<double>(target) * 100.0 / static_cast<double>(n), n,
                       total == 0 ? 0.0 : static_cast<double>(n) * 100.0 / static_cast<double>(total));
            for (std::size_t i = 0; i < target; ++i) ksat_mark_clause_as_garbage(candidates[i].second);
            m_stats.add(stat_id::clauses_reduced, target);
            candidates = {};
            ksat_sparse_collect(compact, start);
        }
    }
    // Also reached when there was nothing to reduce, so the limit is updated on that path too.
    update_conflict_limit(param_id::reduce_interval, m_set.reduce_interval, stat_id::reductions, 0, true,
                          m_reduce_limit);
    ksat_report(false, '-', "reduce");
    return m_inconsistent ? static_cast<std::uint8_t>(zb::result_status::unsat) : 0;
}

// True when the inactive variables exceed compact_lim percent of all variables. The comparison is
// strict: with 1000 variables and a limit of 10, 100 inactive ones are not enough but 101 are. The
// product is formed in 64 bits so that it cannot wrap for large variable counts.
bool ksat_solver::ksat_compacting() const {
    if (!m_set.compact_gc) return false;
    const std::uint64_t inactive = m_vars - m_active;
    return inactive > static_cast<std::uint64_t>(m_vars) * static_cast<std::uint64_t>(m_set.compact_lim) / 100;
}

// Expects the clauses to be dropped to be marked as garbage already. The order of steps matters,
// because watches refer to clauses by arena offset and the sweep and the move can change those
// offsets.
void ksat_solver::ksat_sparse_collect(bool compact, ref_t start) {
    profile_wrapper timer(kis_profile_module::collect, &m_profile);
    m_stats.inc(stat_id::garbage_collections);
    m_stats.inc(stat_id::sparse_garbage_colls);
    ksat_report(false, 'G', "garbage_collection");
    std::uint32_t new_vars = m_vars;
    lit_t mfixed = INVALID_LIT;
    if (compact) new_vars = ksat_compact_literals(mfixed);
    // Still walks the old variable numbering; the new count is handed to ksat_finalize_compacting
    // only after the sweep.
    for (std::uint32_t v = 0; v < m_vars; ++v) {
        flush_watched_clauses_by_literal(pos_lit(v), compact, start);
        flush_watched_clauses_by_literal(lit_not(pos_lit(v)), compact, start);
    }
    const ref_t move = sparse_sweep_garbage_clauses(compact, start);
    if (compact) ksat_finalize_compacting(new_vars, mfixed);
    if (move != INVALID_REF) move_redundant_clauses_to_end(move);
    // Comes last because large clauses can be watched again only once their offsets are final.
    rewatch_clauses(start);
    ksat_report(false, 'C', "rewatch_clauses");
}

}  // namespace kis
