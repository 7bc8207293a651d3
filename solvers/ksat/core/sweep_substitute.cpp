// Substitution of the clauses connected to a swept literal: once sweeping
// has proved s equivalent to its representative r, every clause in s's
// occurrence list (dense mode: binary clauses and irredundant large
// clauses) is rewritten with r in place of s at once, so that the
// environments of later variables see only representatives. Every new
// clause reaches checker and proof before the clause it replaces is
// deleted; units and the empty clause are handled on the spot.

#include "solvers/ksat/core/ksat_solver.h"
#include "solvers/ksat/core/sweep.h"

namespace kis {

void sweeper_t::substitute_connected_clauses(lit_t s, lit_t r) {
    ksat_solver& sv = *solver;
    if (sv.m_inconsistent || sv.val(s) != 0 || sv.val(r) != 0) return;
    std::vector<watch_unit>& delayed = sv.m_subst_moved;
    std::vector<lit_t>& lits = sv.m_subst_clause;
    delayed.clear();
    lits.clear();
    watch_block& block = sv.m_watches[s];
    std::uint64_t read = 0, write = 0;
    bool stop = false;
    for (; read < block.size && !stop; ++read) {
        const watch_unit w = sv.m_watch_store.stack_data[block.begin + read];
        bool keep = true;
        if (w.binary()) {
            const lit_t other = w.value();
            const std::int8_t value = sv.val(other);
            if (other == lit_not(r) || value > 0) {
                // A tautology under the substitution, or satisfied: left as it is.
            } else if (value < 0) {
                stop = true;
            } else if (other == r) {
                // (s | r) with s = r makes s true.
                sv.learn_root_unit(s);
                sv.m_stats.inc(stat_id::sweep_units);
                stop = true;
            } else {
                sv.ksat_check_and_add_binary(r, other);
                const lit_t added[2] = {r, other};
                sv.proof_lits(false, added, 2);
                sv.ksat_remove_checker_binary(s, other);
                const lit_t removed[2] = {s, other};
                sv.proof_lits(true, removed, 2);
                delayed.push_back(w);
                sv.ksat_substitute_large_watch(sv.m_watches[other], watch_unit::make(s, w.flags()),
                                               watch_unit::make(r, w.flags()));
                keep = false;
            }
        } else {
            const ref_t ref = w.value();
            if (!(sv.hdr(ref) & clause_header::garbage)) {
                const std::uint32_t size = sv.csize(ref);
                bool tautology = false, r_present = false, r_added = false;
                for (std::uint32_t i = 0; i < size && !tautology; ++i) {
                    const lit_t old = sv.clit(ref, i);
                    if (old == s || old == r) {
                        // s gives r; r itself is kept once.
                        if (!r_added) lits.push_back(r);
                        r_added = true;
                        r_present = r_present || old == r;
                        continue;
                    }
                    const lit_t lit = old;
                    const std::int8_t value = sv.val(lit);
                    if (lit == lit_not(r) || value > 0) {
                        tautology = true;
                    } else if (value == 0) {
                        lits.push_back(lit);
                    }
                }
                if (tautology) {
                    lits.clear();
                    sv.ksat_mark_clause_as_garbage(ref);
                } else if (lits.empty()) {
                    sv.record_root_conflict();
                    stop = true;
                } else if (lits.size() == 1) {
                    const lit_t unit = lits[0];
                    lits.clear();
                    sv.learn_root_unit(unit);
                    sv.m_stats.inc(stat_id::sweep_units);
                    stop = true;
                } else {
                    const auto m = static_cast<std::uint32_t>(lits.size());
                    const bool redundant = (sv.hdr(ref) & clause_header::redundant) != 0;
                    sv.ksat_check_and_add_internal(m, lits.data());
                    sv.proof_lits(false, lits.data(), m);
                    sv.clause_lits(ref, sv.m_subst_old);
                    sv.ksat_remove_checker_internal(sv.m_subst_old.size(), sv.m_subst_old.data());
                    sv.proof_lits(true, sv.m_subst_old.data(), sv.m_subst_old.size());
                    if (!redundant) sv.ksat_mark_added_literals(m, lits.data());
                    if (m == 2) {
                        const lit_t other = lits[0] == r ? lits[1] : lits[0];
                        lits.clear();
                        const auto flags = static_cast<std::uint8_t>(
                            watch_unit::binary_flag | watch_unit::valid_flag | (redundant ? watch_unit::redundant_flag : 0));
                        sv.ksat_substitute_large_watch(sv.m_watches[other], w, watch_unit::make(r, flags));
                        delayed.push_back(watch_unit::make(other, flags));
                        sv.hdr(ref) |= clause_header::garbage;
                        sv.m_stats.add(stat_id::arena_garbage, sv.clause_storage_words(ref) * c_word_bytes);
                    } else {
                        for (std::uint32_t i = 0; i < m; ++i) sv.set_clit(ref, i, lits[i]);
                        if (m < size) {
                            sv.set_csize(ref, m);
                            sv.set_searched(ref, 2);
                            if (redundant && sv.glue_of(ref) >= m) sv.ksat_promote_clause(ref, m - 1);
                            if (!(sv.hdr(ref) & clause_header::shrunken)) {
                                sv.hdr(ref) |= clause_header::shrunken;
                                sv.set_clit(ref, size - 1, INVALID_LIT);
                            }
                        }
                        if (!r_present) delayed.push_back(w);
                        lits.clear();
                    }
                    keep = false;
                }
            }
        }
        if (keep) sv.m_watch_store.stack_data[block.begin + write++] = w;
    }
    // After an early end the unread watches stay behind the kept ones.
    for (; read < block.size; ++read) {
        sv.m_watch_store.stack_data[block.begin + write++] = sv.m_watch_store.stack_data[block.begin + read];
    }
    sv.ksat_resize_vector(block, write);
    for (const watch_unit& u : delayed) sv.ksat_push_vectors(sv.m_watches[r], u);
    delayed.clear();
    if (sv.m_debug_mode && sv.m_proof) {
        sv.m_added_literals.clear();
        sv.m_removed_literals.clear();
    }
}

}  // namespace kis
