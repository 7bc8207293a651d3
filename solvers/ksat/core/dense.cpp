// Dense mode: the watch lists lose their large-clause watches so that a
// technique can connect complete occurrence lists; binary clauses stay or
// are set aside in side vectors and come back when sparse mode resumes.

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

void ksat_solver::flush_large_watches(std::vector<litpair>* litpairs, std::vector<litwatch>* litwatches) {
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    const auto lits = static_cast<lit_t>(2 * m_vars);
    for (lit_t lit = 0; lit < lits; ++lit) {
        watch_block& block = m_watches[lit];
        std::uint64_t q = 0;
        for (std::uint64_t p = 0; p < block.size; ++p) {
            const watch_unit u = stack[block.begin + p];
            if (!u.binary()) continue;  // both units of a large-clause watch go
            const lit_t other = u.value();
            if (val(lit) != 0 || val(other) != 0) {
                if (lit < other) ksat_delete_binary(u.redundant(), lit, other);
                continue;
            }
            if (litpairs != nullptr && !u.redundant()) {
                if (lit < other) litpairs->push_back({lit, other});
                continue;
            }
            if (litwatches != nullptr && u.redundant()) {
                if (lit < other) litwatches->push_back({lit, other, true});
                continue;
            }
            stack[block.begin + q++] = u;
        }
        ksat_resize_vector(block, q);
    }
}

void ksat_solver::ksat_enter_dense_mode(std::vector<litpair>* litpairs, std::vector<litwatch>* litwatches) {
    if (litpairs == nullptr && litwatches == nullptr) {
        ksat_flush_large_watches();
    } else {
        flush_large_watches(litpairs, litwatches);
    }
    m_watching = false;
}

void ksat_solver::ksat_resume_sparse_mode(bool flush_eliminated, std::vector<litpair>* litpairs,
                                          std::vector<litwatch>* litwatches) {
    if (m_inconsistent) return;
    // Large-clause occurrences a technique left connected go first.
    ksat_flush_large_connected();
    m_watching = true;
    if (litpairs != nullptr) {
        for (const litpair& p : *litpairs) watch_binary(p.first, p.second, false);
    }
    if (litwatches != nullptr) {
        for (const litwatch& w : *litwatches) {
            if (flush_eliminated && (variable_eliminated(lit_idx(w.lit)) || variable_eliminated(lit_idx(w.other)))) {
                ksat_delete_binary(w.redundant, w.lit, w.other);
            } else {
                watch_binary(w.lit, w.other, w.redundant);
            }
        }
    }
    if (flush_eliminated) {
        resume_watching_large_clauses_after_elimination();
    } else {
        ksat_watch_large_clauses();
    }
    // The whole root trail is propagated again over the restored watches by
    // the search's next propagation.
    m_propagated = 0;
}

// Clauses satisfied at the root or over an eliminated variable go; the
// others are watched again.
void ksat_solver::resume_watching_large_clauses_after_elimination() {
    std::vector<lit_t>& lits = m_added_literals;
    for (ref_t ref = 0; ref < m_arena.size(); ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
        if (hdr(ref) & clause_header::garbage) continue;
        clause_lits(ref, lits);
        bool drop = false;
        for (lit_t lit : lits) drop = drop || val(lit) > 0 || variable_eliminated(lit_idx(lit));
        if (drop) {
            ksat_mark_clause_as_garbage(ref);
            continue;
        }
        if (!ksat_sort_literals(csize(ref), lits.data())) continue;
        for (std::uint32_t i = 0; i < lits.size(); ++i) set_clit(ref, i, lits[i]);
        set_searched(ref, 2);
        ksat_push_blocking_watch(m_watches[lits[0]], lits[1], ref);
        ksat_push_blocking_watch(m_watches[lits[1]], lits[0], ref);
        rewatched_at_root(ref, lits);
    }
    lits.clear();
}

}  // namespace kis
