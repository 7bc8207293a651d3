// On-the-fly strengthening during conflict analysis: a reason clause whose
// literals other than the resolved one form the whole resolvent loses that
// literal and becomes the new conflict; on the first resolution step it also
// subsumes the conflict it came from, which is then deleted.

#include <utility>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

void ksat_solver::ksat_on_the_fly_strengthen(ref_t ref, lit_t lit) {
    if (!(hdr(ref) & clause_header::redundant)) {
        std::uint8_t& f = m_flags[lit_idx(lit)];
        if (!(f & (var_flag::eliminate | var_flag::fixed))) {
            f |= var_flag::eliminate;
            m_stats.inc(stat_id::variables_removed);
        }
    }
    if (m_antecedent_size == 3) {
        binary_on_the_fly_strengthen(ref, lit);
    } else {
        large_on_the_fly_strengthen(ref, lit);
    }
}

// Three non-root literals: the two besides `lit` form a new binary clause
// and the reason is deleted.
void ksat_solver::binary_on_the_fly_strengthen(ref_t ref, lit_t lit) {
    lit_t first = INVALID_LIT, last = INVALID_LIT;
    const std::uint32_t size = csize(ref);
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t other = clit(ref, i);
        if (other == lit || m_assigned[lit_idx(other)].level == 0) continue;
        if (first == INVALID_LIT) first = other;
        last = other;
    }
    const bool redundant = (hdr(ref) & clause_header::redundant) != 0;
    ksat_new_binary_clause(redundant, first, last);
    ksat_unwatch_blocking(clit(ref, 0), ref);
    ksat_unwatch_blocking(clit(ref, 1), ref);
    ksat_mark_clause_as_garbage(ref);
    m_conflict = {INVALID_REF, first, last, redundant};
    m_stats.inc(stat_id::conflicts);
}

// The reason keeps its reference: `lit` and its root-level literals go, it
// is watched by its first literal and the remaining one of highest level.
void ksat_solver::large_on_the_fly_strengthen(ref_t ref, lit_t lit) {
    m_stats.inc(stat_id::on_fly_strengthened);
    if (clit(ref, 0) == lit) {
        set_clit(ref, 0, clit(ref, 1));
        set_clit(ref, 1, lit);
    }
    ksat_unwatch_blocking(lit, ref);
    const lit_t first = clit(ref, 0);
    ksat_shrink_clause_in_proof(ref, lit, first);
    ksat_check_shrink_clause(ref, lit, first);
    const bool redundant = (hdr(ref) & clause_header::redundant) != 0;
    const std::uint32_t old_size = csize(ref);
    std::uint32_t n = 1;
    for (std::uint32_t i = 2; i < old_size; ++i) {
        const lit_t other = clit(ref, i);
        if (m_assigned[lit_idx(other)].level == 0) continue;
        if (!redundant) {
            std::uint8_t& f = m_flags[lit_idx(other)];
            if (!(f & var_flag::subsume)) {
                f |= var_flag::subsume;
                m_stats.inc(stat_id::variables_added);
            }
        }
        set_clit(ref, n++, other);
    }
    set_csize(ref, n);
    set_searched(ref, 2);
    if (redundant && glue_of(ref) >= n) ksat_promote_clause(ref, n - 1);
    if (!(hdr(ref) & clause_header::shrunken)) {
        hdr(ref) |= clause_header::shrunken;
        set_clit(ref, old_size - 1, INVALID_LIT);
    }
    std::uint32_t best = 1;
    std::uint32_t best_level = m_assigned[lit_idx(clit(ref, 1))].level;
    for (std::uint32_t k = 2; k < n; ++k) {
        const std::uint32_t lv = m_assigned[lit_idx(clit(ref, k))].level;
        if (lv > best_level) {
            best = k;
            best_level = lv;
        }
    }
    if (best != 1) {
        const lit_t moved = clit(ref, best);
        set_clit(ref, best, clit(ref, 1));
        set_clit(ref, 1, moved);
    }
    const lit_t second = clit(ref, 1);
    ksat_watch_blocking(second, first, ref);
    // The first literal's watch now blocks on the new second literal.
    if (m_watching) {
        const watch_block& block = m_watches[first];
        std::vector<watch_unit>& stack = m_watch_store.stack_data;
        for (std::uint64_t i = 0; i < block.size;) {
            const watch_unit u = stack[block.begin + i];
            if (u.is_free() || u.binary()) {
                ++i;
                continue;
            }
            if (i + 1 < block.size && stack[block.begin + i + 1].value() == ref) {
                stack[block.begin + i] = watch_unit::make(second, watch_unit::valid_flag);
                break;
            }
            i += 2;
        }
    }
    m_conflict = {ref, INVALID_LIT, INVALID_LIT, false};
    m_stats.inc(stat_id::conflicts);
}

void ksat_solver::ksat_on_the_fly_subsume(ref_t ref) {
    const bool old_redundant = (hdr(ref) & clause_header::redundant) != 0;
    const std::uint32_t old_glue = glue_of(ref);
    ksat_mark_clause_as_garbage(ref);
    m_stats.inc(stat_id::on_fly_subsumed);
    const ref_t c = m_conflict.ref;
    const bool redundant = c == INVALID_REF ? m_conflict.redundant : (hdr(c) & clause_header::redundant) != 0;
    if (!redundant) return;
    if (old_redundant) {
        if (c == INVALID_REF || (hdr(c) & clause_header::keep)) return;
        if (old_glue < glue_of(c)) ksat_promote_clause(c, old_glue);
        if (glue_of(c) <= static_cast<std::uint32_t>(m_set.tier2) && used_of(c) <= 1) set_used(c, 2);
        return;
    }
    // An irredundant clause is subsumed by a learned one: the learned one
    // takes its place among the irredundant clauses.
    if (c == INVALID_REF) {
        for (const lit_t lit : {m_conflict.a, m_conflict.b}) {
            const watch_block& block = m_watches[lit];
            if (block.size == 0) continue;
            watch_unit& u = m_watch_store.stack_data[block.begin + block.size - 1];
            u.set_flags(static_cast<std::uint8_t>(u.flags() & ~watch_unit::redundant_flag));
        }
        m_conflict.redundant = false;
    } else {
        hdr(c) &= static_cast<std::uint8_t>(~clause_header::redundant);
        if (m_last_irredundant == INVALID_REF || m_last_irredundant >= m_arena.size() || m_last_irredundant < c) {
            m_last_irredundant = c;
        }
    }
    m_stats.inc(stat_id::clauses_irredundant);
    m_stats.dec(stat_id::clauses_redundant);
}

}  // namespace kis
