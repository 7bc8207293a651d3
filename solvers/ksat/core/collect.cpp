// Sparse garbage collection: watches are flushed, the arena is swept from
// `start` on (garbage and root-satisfied clauses removed, root-falsified
// literals dropped, clauses of two literals turned into binary watches),
// reason references are fixed and the swept clauses are watched again.
// Dense collection: while large clauses are unwatched, the garbage clauses
// are squeezed out of the arena and nothing else changes.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

bool ksat_solver::root_fixed(lit_t lit) const { return val(lit) != 0 && m_assigned[lit_idx(lit)].level == 0; }

bool ksat_solver::root_satisfied(lit_t lit) const { return val(lit) > 0 && m_assigned[lit_idx(lit)].level == 0; }

// Points the forced variable at the new place of its reason clause and clears the reason bit,
// which is needed only while clauses move.
void ksat_solver::update_large_reason(lit_t forced, ref_t ref) {
    if (forced == INVALID_LIT) {
        ZB_LOG_AS(ksat, error, "update_large_reason", "update_large_reason: forced == INVALID_LIT(%d) ",
                  static_cast<int>(forced));
        return;
    }
    assigned_t& a = m_assigned[lit_idx(forced)];
    a.reason = ref;
    a.binary = false;
    hdr(ref) &= static_cast<std::uint8_t>(~clause_header::reason);
}

// Goes from the old internal literal through its external number to the literal now held in the
// import table, so that table must have the new numbering already. Gives INVALID_LIT for a
// variable without an export or with an eliminated import.
lit_t ksat_solver::map_lit(lit_t lit) const {
    const int e = m_exports[lit_idx(lit)];
    if (e == 0) return INVALID_LIT;
    const import_t& entry = m_imports[static_cast<std::size_t>(e < 0 ? -e : e)];
    if (entry.eliminated()) return INVALID_LIT;
    // The signs of the literal and of the export cancel or add up. If index 3 exports to -5 and
    // external 5 imports to literal 4, then 7 maps to 4 and 6 maps to 5.
    return entry.lit() ^ ((lit & 1u) ^ (e < 0 ? 1u : 0u));
}

// Compacts one watch list in place. Large watches survive only if their clause lies below `start`,
// where the sweep moves nothing; clauses from `start` on get new watches from rewatch_clauses.
void ksat_solver::flush_watched_clauses_by_literal(lit_t lit, bool compact, ref_t start) {
    const bool fixed = root_fixed(lit);
    const bool satisfied = fixed && val(lit) > 0;
    watch_block& block = m_watches[lit];
    watch_unit* const units = m_watch_store.stack_data.data() + block.begin;
    std::uint64_t q = 0;
    for (std::uint64_t p = 0; p < block.size; ++p) {
        watch_unit u = units[p];
        if (u.binary()) {
            const lit_t other = u.value();
            const lit_t mapped = compact ? map_lit(other) : other;
            if (!satisfied && !root_satisfied(other) && mapped != INVALID_LIT) {
                u.set_value(mapped);
                units[q++] = u;
            } else if (lit < other) {
                ksat_delete_binary(u.redundant(), lit, other);
            }
        } else if (p + 1 < block.size) {
            // The second unit of a large watch holds the clause reference, and the two are kept or
            // dropped together.
            const watch_unit r = units[++p];
            if (r.value() < start && !fixed) {
                units[q++] = u;
                units[q++] = r;
            }
        }
    }
    ksat_resize_vector(block, q);
    if (compact && !fixed) {
        const lit_t mapped = map_lit(lit);
        // The block replaces whatever the smaller literal's slot holds, so that slot must have
        // been flushed and moved before. Handling literals in ascending order gives this.
        if (mapped != INVALID_LIT && mapped < lit) {
            m_watches[mapped] = block;
            m_watches[lit] = watch_block{};
        }
    }
}

// Writes the clause image at `p`: header fields and literals.
void ksat_solver::write_clause(ref_t p, std::uint32_t glue, std::uint8_t flags, std::uint32_t used,
                               const std::vector<lit_t>& lits) {
    const auto size = static_cast<std::uint32_t>(lits.size());
    const std::uint64_t words = clause_words(size);
    // The target may overlap the clause being moved, so literals and header values must have been
    // copied out before. Clearing whole words also removes stale bytes behind the last literal.
    std::memset(cbytes(p), 0, static_cast<std::size_t>(words) * c_word_bytes);
    set_glue(p, glue);
    hdr(p) = flags;
    set_used(p, used);
    set_searched(p, 2);
    set_csize(p, size);
    if (size != 0) std::memcpy(cbytes(p) + clause_header::c_bytes, lits.data(), 4 * static_cast<std::size_t>(size));
}

ref_t ksat_solver::sparse_sweep_garbage_clauses(bool compact, ref_t start) {
    const bool mirror_proof = m_proof != nullptr;
    const bool mirror_checker = checker_enabled();
    const std::uint64_t end = m_arena.size();
    // Without a start the write position is the arena end, so no clause is visited and nothing is
    // collected.
    ref_t p = start == INVALID_REF ? static_cast<ref_t>(end) : start;
    // An irredundant clause below the start is not visited but still counts as the last one if
    // none follows it.
    ref_t last_irredundant = start != 0 && m_last_irredundant != INVALID_REF && m_last_irredundant < p
                                 ? m_last_irredundant
                                 : INVALID_REF;
    ref_t first_reducible = INVALID_REF, first_redundant = INVALID_REF;
    std::size_t garbage = 0, satisfied = 0, flushed = 0, visited = 0;
    std::vector<lit_t>& old_lits = m_removed_literals;
    std::vector<lit_t>& kept = m_added_literals;
    // The kept literals in the old numbering, for the checker and the proof.
    std::vector<lit_t>& kept_old = m_sweep_literals;
    for (std::uint64_t ref = p; ref < end;) {
        const auto r = static_cast<ref_t>(ref);
        // The storage size is read first, because it covers the full old extent of a shrunken
        // clause and the header may be overwritten later in this pass.
        const std::uint64_t words = clause_storage_words(r);
        ++visited;
        std::uint8_t flags = hdr(r);
        if (flags & clause_header::garbage) {
            ksat_delete_clause(r);
            ++garbage;
            ref += words;
            continue;
        }
        ref += words;
        const std::uint32_t glue = glue_of(r);
        const std::uint32_t used = used_of(r);
        const bool redundant = (flags & clause_header::redundant) != 0;
        clause_lits(r, old_lits);
        kept.clear();
        kept_old.clear();
        bool is_satisfied = false;
        std::size_t dropped = 0;
        lit_t forced = INVALID_LIT, other = INVALID_LIT;
        bool seen_true = false;
        for (std::size_t i = 0; i < old_lits.size(); ++i) {
            const lit_t lit = old_lits[i];
            if (lit >= 2 * static_cast<std::uint64_t>(m_vars)) {
                ZB_LOG_AS(ksat, error, "sparse_sweep_garbage_clauses",
                          "Error in sparse_sweep_garbage_clauses: src lit[idx=%d] = `%d`  >  count of lits = `%d` _ "
                          "{src_index = %zd}",
                          static_cast<int>(i), static_cast<int>(lit), static_cast<int>(2 * m_vars), visited);
                break;
            }
            if (root_satisfied(lit)) {
                is_satisfied = true;
                break;
            }
            // Satisfied literals were handled above, so a fixed literal here is false at the root
            // and can never help the clause.
            if (root_fixed(lit)) {
                ++dropped;
                continue;
            }
            kept.push_back(compact ? map_lit(lit) : lit);
            kept_old.push_back(lit);
            const std::int8_t v = val(lit);
            if (v > 0) {
                // A reason clause has exactly one true literal, the one it forced. A second true
                // literal shows that it is no reason, and the candidate is withdrawn. The literal
                // stays in the old numbering, which m_assigned still uses here.
                forced = seen_true ? INVALID_LIT : lit;
                seen_true = true;
            } else if (v < 0) {
                other = lit;
            }
        }
        if (is_satisfied) {
            dec_clause(redundant);
            ++satisfied;
            if (mirror_checker) ksat_remove_checker_internal(old_lits.size(), old_lits.data());
            if (mirror_proof) proof_lits(true, old_lits.data(), old_lits.size());
            continue;
        }
        flushed += dropped;
        const bool changed = dropped != 0;
        if (changed && kept.size() >= 2) {
            // The shorter clause enters the checker and the proof before the old one leaves.
            if (mirror_checker) ksat_check_and_add_internal(kept_old.size(), kept_old.data());
            if (mirror_proof) proof_lits(false, kept_old.data(), kept_old.size());
            if (mirror_checker) ksat_remove_checker_internal(old_lits.size(), old_lits.data());
            if (mirror_proof) proof_lits(true, old_lits.data(), old_lits.size());
        }
        if (kept.size() == 2) {
            // The clause now lives in the watch lists alone. Since p does not advance, its words
            // are free for the next clause.
            watch_binary(kept[0], kept[1], redundant);
            if (flags & clause_header::reason) {
                if (other == INVALID_LIT) {
                    ZB_LOG_AS(ksat, warning, "sparse_sweep_garbage_clauses",
                              "sparse_sweep_garbage_clauses: other == INVALID_LIT(%d)", static_cast<int>(other));
                } else if (forced == INVALID_LIT) {
                    ZB_LOG_AS(ksat, warning, "sparse_sweep_garbage_clauses",
                              "sparse_sweep_garbage_clauses: forced == INVALID_LIT(%d)", static_cast<int>(forced));
                } else {
                    // The forced literal no longer refers to an arena clause; its reason is now
                    // the other, falsified literal of the binary clause.
                    assigned_t& a = m_assigned[lit_idx(forced)];
                    a.binary = true;
                    a.reason = other;  // compaction maps binary reasons with the trail
                }
            }
            continue;
        }
        if (kept.size() < 2) {
            // Root propagation was not complete: the clause stays as it was.
            kept.clear();
            for (lit_t lit : old_lits) kept.push_back(compact ? map_lit(lit) : lit);
        }
        // The clause is written with exactly the words of its present size, so there is no gap
        // left to mark.
        flags = static_cast<std::uint8_t>(flags & ~clause_header::shrunken);
        // p never runs ahead of the clause being read, and a clause never grows, so the write
        // cannot reach the next unread clause.
        write_clause(p, glue, flags, used, kept);
        if (flags & clause_header::reason) update_large_reason(forced, p);
        if (redundant) {
            if (first_redundant == INVALID_REF) first_redundant = p;
            // The first reducible clause is the first redundant one without the keep bit, so it
            // can lie behind first_redundant.
            if (first_reducible == INVALID_REF && !(flags & clause_header::keep)) first_reducible = p;
        } else {
            last_irredundant = p;
        }
        p = static_cast<ref_t>(p + clause_words(kept.size()));
    }
    kept.clear();
    old_lits.clear();
    const std::uint64_t collected = (end - p) * c_word_bytes;
    if (!m_quiet) {
        const double total = static_cast<double>(satisfied + garbage);
        if (flushed != 0) {
            ksat_phase("collect", stat_id::garbage_collections, "flushed %zu falsified literals in large clauses",
                       flushed);
        }
        if (satisfied != 0) {
            ksat_phase("collect", stat_id::garbage_collections, "flushed %zu satisfied large clauses %.0f%%",
                       satisfied, 100.0 * static_cast<double>(satisfied) / total);
        }
        if (garbage != 0) {
            ksat_phase("collect", stat_id::garbage_collections, "flushed %zu large garbage clauses %.0f%%", garbage,
                       100.0 * static_cast<double>(garbage) / total);
        }
        ksat_phase("collect", stat_id::garbage_collections, "collected %s in total",
                   ksat_bytes_text(collected).c_str());
    }
    if (m_metrics) m_stats.add(stat_id::allocated_collected, collected);
    m_stats.add(stat_id::flushed, flushed);
    m_first_reducible = first_reducible;
    m_last_irredundant = last_irredundant;
    set_arena_end(p);
    ksat_shrink_arena();
    // Redundant clauses are meant to lie behind the irredundant ones. With the first redundant
    // clause at 10 and the last irredundant one at 40 they are mixed, and 10 is returned as the
    // place to start moving; with 40 and 10 the order holds and INVALID_REF is returned.
    if (first_redundant != INVALID_REF && last_irredundant != INVALID_REF && first_redundant < last_irredundant) {
        return first_redundant;
    }
    return INVALID_REF;
}

// Only cuts the arena; an end behind the present size is logged and ignored.
void ksat_solver::set_arena_end(ref_t end) {
    if (end > m_arena.size()) {
        ZB_LOG_AS(ksat, error, "set_arena_end", "Error in m_arena.set_end(): new size = %zd, end pos = %zd",
                  static_cast<std::ptrdiff_t>(end), static_cast<std::ptrdiff_t>(m_arena.size()));
        return;
    }
    m_arena.resize(end);
}

void ksat_solver::ksat_dense_collect() {
    profile_wrapper timer(kis_profile_module::collect, &m_profile);
    m_stats.inc(stat_id::garbage_collections);
    m_stats.inc(stat_id::dense_garbage_colls);
    ksat_report(false, 'G', "garbage_collection");
    dense_sweep_garbage_clauses();
    ksat_report(false, 'C', "rewatch_clauses");
}

// Squeezes the garbage clauses out of the arena while no watch refers to a
// large clause: every other clause moves down unchanged (a shrunken clause
// loses its end marker and takes the words of its current size).
void ksat_solver::dense_sweep_garbage_clauses() {
    const std::uint64_t end = m_arena.size();
    // Clauses move without any update of reason references, so none may point to a clause in the
    // arena at this time.
    ref_t p = 0;
    ref_t first_reducible = INVALID_REF, last_irredundant = INVALID_REF;
    std::size_t garbage = 0;
    for (std::uint64_t ref = 0; ref < end;) {
        const auto r = static_cast<ref_t>(ref);
        const std::uint64_t words = clause_storage_words(r);
        ref += words;
        // Flags and size are taken before the move, since the destination may overlap the old
        // header.
        const std::uint8_t flags = hdr(r);
        if (flags & clause_header::garbage) {
            ksat_delete_clause(r);
            ++garbage;
            continue;
        }
        const std::uint32_t size = csize(r);
        const std::uint64_t kept_words = clause_words(size);
        const std::size_t used_bytes = clause_header::c_bytes + 4 * static_cast<std::size_t>(size);
        // Source and destination can overlap when only a small gap has opened up, hence memmove.
        if (p != r) std::memmove(cbytes(p), cbytes(r), used_bytes);
        // Bytes behind the literals in the last word hold no stale marker.
        const std::size_t total_bytes = static_cast<std::size_t>(kept_words) * c_word_bytes;
        // Only the rest of the last word is cleared; for a shrunken clause the words freed behind
        // it belong to the next clause written.
        std::memset(cbytes(p) + used_bytes, 0, total_bytes - used_bytes);
        hdr(p) = static_cast<std::uint8_t>(flags & ~clause_header::shrunken);
        if (flags & clause_header::redundant) {
            if (first_reducible == INVALID_REF && !(flags & clause_header::keep)) first_reducible = p;
        } else {
            last_irredundant = p;
        }
        p = static_cast<ref_t>(p + kept_words);
    }
    const std::uint64_t collected = (end - p) * c_word_bytes;
    if (!m_quiet) {
        ksat_phase("collect", stat_id::garbage_collections, "flushed <%zu> large garbage clauses", garbage);
        ksat_phase("collect", stat_id::garbage_collections, "collected %s in total",
                   ksat_bytes_text(collected).c_str());
    }
    if (m_metrics) m_stats.add(stat_id::allocated_collected, collected);
    m_first_reducible = first_reducible;
    m_last_irredundant = last_irredundant;
    set_arena_end(p);
    ksat_shrink_arena();
}

// Partitions the arena from `ref` on and keeps the order within both groups. Example: a redundant
// clause of 4 words at 10, an irredundant one of 3 at 14 and a redundant one of 2 at 17 become the
// irredundant one at 10, then the redundant ones at 13 and 17. Watches are not adjusted, so it has
// to run before these clauses are watched again.
void ksat_solver::move_redundant_clauses_to_end(ref_t ref) {
    m_stats.inc(stat_id::moved);
    if (ref == INVALID_REF || ref >= m_arena.size()) return;
    ksat_phase("move", stat_id::moved, "moving redundant clauses of %s to the end",
               ksat_bytes_text((m_arena.size() - ref) * c_word_bytes).c_str());
    // Reason clauses are flagged before anything moves, because the references in m_assigned are
    // stale afterwards. The flag travels with the clause and lets fix_reason find it at its new
    // place.
    ksat_mark_reason_clauses(ref, true);
    std::vector<dsize_t> buffer;
    buffer.reserve(m_arena.size() - ref);
    std::vector<ref_t> moved_redundant;
    ref_t p = ref;
    m_last_irredundant = INVALID_REF;
    auto fix_reason = [&](ref_t at) {
        if (!(hdr(at) & clause_header::reason)) return;
        lit_t forced = INVALID_LIT;
        // The forced literal is the true literal of the clause; its position does not matter.
        for (std::uint32_t i = 0; i < csize(at) && forced == INVALID_LIT; ++i) {
            if (val(clit(at, i)) > 0) forced = clit(at, i);
        }
        update_large_reason(forced, at);
    };
    for (ref_t c = ref; c < m_arena.size();) {
        const auto words = static_cast<ref_t>(clause_storage_words(c));
        if (hdr(c) & clause_header::redundant) {
            // Redundant clauses wait in the buffer, as their old words may be overwritten by
            // irredundant ones sliding down.
            buffer.insert(buffer.end(), m_arena.begin() + c, m_arena.begin() + c + words);
        } else {
            if (p != c) std::copy(m_arena.begin() + c, m_arena.begin() + c + words, m_arena.begin() + p);
            fix_reason(p);
            m_last_irredundant = p;
            p += words;
        }
        c += words;
    }
    // The buffer holds exactly the words that the irredundant clauses left free, so it ends at the
    // arena end.
    std::copy(buffer.begin(), buffer.end(), m_arena.begin() + p);
    m_first_reducible = INVALID_REF;
    // Redundant clauses get their reasons fixed only now, because their final positions were
    // unknown while they were in the buffer.
    for (ref_t c = p; c < m_arena.size(); c = static_cast<ref_t>(c + clause_storage_words(c))) {
        fix_reason(c);
        if (m_first_reducible == INVALID_REF && !(hdr(c) & clause_header::keep)) m_first_reducible = c;
    }
}

// Expects that clauses from `start` on have no large watches yet; a second run would watch them
// twice.
void ksat_solver::rewatch_clauses(ref_t start) {
    if (start == INVALID_REF) return;
    if (start >= m_arena.size()) {
        if (start != 0 || !m_arena.empty()) return;
        ksat_dereference_clause(start);
        return;
    }
    std::vector<lit_t>& lits = m_added_literals;
    for (ref_t ref = start; ref < m_arena.size(); ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
        const std::uint32_t size = csize(ref);
        if (size == 0) {
            ZB_LOG_AS(ksat, warning, "rewatch_clauses", "rewatch_clauses: clause size = 0; (%d)",
                      static_cast<int>(size));
            break;
        }
        if (hdr(ref) & clause_header::garbage) continue;
        clause_lits(ref, lits);
        if (!ksat_sort_literals(size, lits.data())) continue;
        // Sorting worked on a copy. The order is written back because the clause is watched by its
        // first two literals, which must stand at positions 0 and 1.
        set_clit(ref, 0, lits[0]);
        set_clit(ref, 1, lits[1]);
        for (std::uint32_t i = 2; i < size; ++i) set_clit(ref, i, lits[i]);
        // A saved search position means nothing after reordering; the search for a replacement
        // starts again behind the two watches.
        set_searched(ref, 2);
        watch_large(lits[0], lits[1], ref);
    }
    lits.clear();
}

}  // namespace kis
