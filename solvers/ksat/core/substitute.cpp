// Equivalent-literal substitution: literals that imply each other through
// binary clauses form a class (a strongly connected component of the binary
// implication graph); every clause is rewritten in terms of the smallest
// literal of its class and the other variables leave the formula, their
// values coming back through the extension stack. Runs at the root level
// during a probing round on the search's watch lists.

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {

// Ticks of visiting a watch list of `entries` units.
std::uint64_t list_ticks(std::uint64_t entries) { return 1 + (entries + 31) / 32; }

}  // namespace

// The flag m_large_after_binary is lowered before any early return, and substitute_rounds raises
// it only after the large clauses are watched again, so it tells whether that rebuild took place
// in this call.
void ksat_solver::ksat_substitute() {
    if (m_inconsistent) return;
    m_large_after_binary = false;
    if (!pbool(param_id::substitute_use)) return;
    if (check_terminate(8)) return;
    substitute_rounds();
}

void ksat_solver::substitute_rounds() {
    profile_wrapper timer(kis_profile_module::substitute, &m_profile);
    m_stats.inc(stat_id::substitutions);
    const auto max_rounds = static_cast<unsigned>(std::max(pint(param_id::substitute_rounds), std::int32_t{1}));
    // The effort is given in thousandths of the search ticks since the last probing. With 2000000
    // such ticks and an effort of 10, a round may cost 20000 ticks. The cost is compared after the
    // round, so the first round runs in full and the limit only decides whether another follows.
    const double effort = static_cast<double>(std::max(pint(param_id::substitute_effort), std::int32_t{0})) / 1000.0;
    for (unsigned round = 1; round <= max_rounds; ++round) {
        const std::uint64_t before = stat(stat_id::substitute_ticks);
        if (!substitute_round(round)) break;
        const std::uint64_t cost = stat(stat_id::substitute_ticks) - before;
        const std::uint64_t reference = stat(stat_id::search_ticks) - m_limits.last_probe_ticks;
        const auto limit = static_cast<std::uint64_t>(static_cast<double>(reference) * effort);
        if (cost > limit) break;
    }
    if (m_inconsistent) return;
    // substitute_binaries drops the large watches and substitute_clauses rewrites literals in
    // place, so the large clauses need fresh watches. Units found in between were propagated
    // without them, which is why propagation starts again from the beginning of the trail.
    ksat_watch_large_clauses();
    m_large_after_binary = true;
    m_propagated = 0;
    probing_propagate();
}

// The equivalences enter the proof before any rewriting and leave it last, because each rewritten
// clause follows from an old clause only together with them. Another round is worthwhile only if
// this one removed variables, as rewriting can produce new binary clauses and so new classes.
bool ksat_solver::substitute_round(unsigned round) {
    const std::uint32_t before = m_active;
    std::vector<lit_t>& repr = m_representatives;
    repr.assign(2 * static_cast<std::size_t>(m_vars), INVALID_LIT);
    determine_representatives(repr);
    const bool added = add_representative_equivalences(repr);
    substitute_binaries(repr);
    substitute_clauses(repr);
    if (added) remove_representative_equivalences(repr);
    const std::uint32_t removed = before - m_active;
    const double percent = before == 0 ? 0.0 : 100.0 * removed / before;
    ksat_phase("substitute", stat_id::substitutions, "round %u removed %u variables %.0f%%", round, removed, percent);
    ksat_report(removed == 0, 'd', "remove");
    return removed != 0 && !m_inconsistent;
}

bool ksat_solver::substitute_active(lit_t lit) const {
    return (m_flags[lit_idx(lit)] & var_flag::active) != 0 && val(lit) == 0;
}

// Tarjan's algorithm with an explicit stack instead of recursion. visit holds the order of
// discovery, with 0 for unseen, and reach the lowest number known to be reachable among open
// literals. Each literal is handled twice: first it is numbered and its successors are pushed,
// then, once they are done, its reach is computed.
void ksat_solver::determine_representatives(std::vector<lit_t>& repr) {
    const std::size_t lits = 2 * static_cast<std::size_t>(m_vars);
    std::vector<std::uint32_t>& visit = m_subst_visit;
    std::vector<std::uint32_t>& reach = m_subst_reach;
    visit.assign(lits, 0);
    reach.assign(lits, 0);
    std::vector<lit_t>& scc = m_subst_scc;
    std::vector<lit_t>& work = m_subst_work;
    std::vector<lit_t>& units = m_subst_units;
    scc.clear();
    work.clear();
    units.clear();
    const std::vector<watch_unit>& store = m_watch_store.stack_data;
    std::uint32_t counter = 0;
    std::uint64_t ticks = 0;
    bool stop = false;
    for (lit_t root = 0; root < lits && !stop; ++root) {
        if (visit[root] != 0 || !substitute_active(root)) continue;
        const std::uint32_t root_mark = counter + 1;
        bool root_unit = false;
        work.push_back(root);
        while (!work.empty() && !stop) {
            lit_t lit = work.back();
            work.pop_back();
            if (lit != INVALID_LIT) {
                // Several predecessors can push a literal before it is first visited; the later
                // copies are dropped here.
                if (visit[lit] != 0) continue;
                work.push_back(lit);
                // INVALID_LIT on top of a literal marks its second visit, which comes up when
                // everything pushed above it has been worked off.
                work.push_back(INVALID_LIT);
                scc.push_back(lit);
                ++counter;
                visit[lit] = reach[lit] = counter;
                // The list of the negation holds the clauses (not lit or other), and each of them
                // is an implication from lit to other.
                const watch_block& block = m_watches[lit_not(lit)];
                for (std::uint64_t i = 0; i < block.size; ++i) {
                    const watch_unit& w = store[block.begin + i];
                    // A large watch takes two units, so the second one must be skipped and not
                    // read as a watch.
                    if (!w.binary()) {
                        ++i;
                        continue;
                    }
                    const lit_t other = w.value();
                    if (substitute_active(other) && visit[other] == 0) work.push_back(other);
                }
                ticks += list_ticks(block.size);
                continue;
            }
            lit = work.back();
            work.pop_back();
            std::uint32_t low = reach[lit];
            const watch_block& block = m_watches[lit_not(lit)];
            for (std::uint64_t i = 0; i < block.size; ++i) {
                const watch_unit& w = store[block.begin + i];
                if (!w.binary()) {
                    ++i;
                    continue;
                }
                const lit_t other = w.value();
                if (substitute_active(other)) low = std::min(low, reach[other]);
            }
            ticks += list_ticks(block.size);
            // A lower number is reachable, so the class began earlier. The literal stays on the
            // class stack until that earlier one closes it.
            if (low != visit[lit]) {
                reach[lit] = low;
                continue;
            }
            // `lit` closes a class: it and everything above it on the class stack.
            auto first = scc.end();
            do {
                --first;
            } while (*first != lit);
            // Taking the smallest member makes the choice independent of the order of traversal: a
            // class of 4, 9 and 12 is represented by 4. It also guarantees that a representative
            // is never larger than its literal, which substitute_binaries relies on.
            lit_t r = *first;
            for (auto it = first; it != scc.end(); ++it) r = std::min(r, *it);
            for (auto it = first; it != scc.end() && !stop; ++it) {
                const lit_t m = *it;
                repr[m] = r;
                // Takes closed literals out of the reach computation: INVALID_LIT has to compare
                // above every visit number, so the minimum ignores them.
                reach[m] = INVALID_LIT;
                const lit_t q = repr[lit_not(m)];
                if (q == INVALID_LIT) continue;
                // A literal and its negation in one class contradict each other. The unit is still
                // recorded, so that assigning and propagating it derives the conflict.
                if (q == r) {
                    units.push_back(r);
                    stop = true;
                } else if (!root_unit && visit[lit_not(m)] >= root_mark) {
                    units.push_back(lit_not(root));
                    root_unit = true;
                }
            }
            scc.erase(first, scc.end());
        }
        if (check_terminate(8)) stop = true;
    }
    m_stats.add(stat_id::substitute_ticks, ticks);
    work.clear();
    scc.clear();
    // Units wait until the traversal is over, because assigning them earlier would change which
    // literals count as active in the middle of the search for classes.
    assign_and_propagate_units(units);
    // Literals without a class stand for themselves, so later passes can look up any literal
    // without a test.
    for (std::size_t l = 0; l < lits; ++l) {
        if (repr[l] == INVALID_LIT) repr[l] = static_cast<lit_t>(l);
    }
}

// Each unit is propagated before the next is taken, so a later one may already be true and is
// skipped, or already false, which makes the formula inconsistent.
void ksat_solver::assign_and_propagate_units(std::vector<lit_t>& units) {
    while (!m_inconsistent && !units.empty()) {
        const lit_t lit = units.back();
        units.pop_back();
        if (val(lit) > 0) continue;
        if (val(lit) < 0) {
            root_inconsistent();
            break;
        }
        learn_root_unit(lit);
        m_stats.inc(stat_id::substitute_units);
        probing_propagate();
    }
    units.clear();
}

// For a variable l replaced by r, the clauses (not l or r) and (l or not r) go to the checker and
// the proof, but not to the watch lists. The bits record which variables need the matching removal
// later. The result is false only when the solver is already inconsistent.
bool ksat_solver::add_representative_equivalences(const std::vector<lit_t>& repr) {
    std::vector<bool>& bits = m_subst_bits;
    bits.clear();
    if (m_inconsistent) return false;
    bits.assign(m_vars, false);
    for (std::uint32_t v = 0; v < m_vars; ++v) {
        const lit_t l = pos_lit(v);
        if (!substitute_active(l)) continue;
        const lit_t r = repr[l];
        if (r == l) continue;
        ksat_check_and_add_binary(lit_not(l), r);
        const lit_t first[2] = {lit_not(l), r};
        proof_lits(false, first, 2);
        ksat_check_and_add_binary(l, lit_not(r));
        const lit_t second[2] = {l, lit_not(r)};
        proof_lits(false, second, 2);
        bits[v] = true;
    }
    return true;
}

// A binary clause sits in the lists of both its literals, and each side is rewritten when its list
// is visited. The test lit < other makes the proof and deletion steps happen once per clause.
void ksat_solver::substitute_binaries(const std::vector<lit_t>& repr) {
    if (m_inconsistent) return;
    std::vector<lit_t>& units = m_subst_units;
    std::vector<litwatch>& deletions = m_subst_deletions;
    std::vector<litpair>& removals = m_subst_removals;
    std::vector<watch_unit>& moved = m_subst_moved;
    units.clear();
    deletions.clear();
    removals.clear();
    moved.clear();
    const lit_t lits = 2 * m_vars;
    for (lit_t lit = 0; lit < lits; ++lit) {
        const lit_t r = repr[lit];
        watch_block& block = m_watches[lit];
        std::uint64_t write = 0;
        for (std::uint64_t read = 0; read < block.size; ++read) {
            const watch_unit w = m_watch_store.stack_data[block.begin + read];
            // Large watches are neither kept nor moved, so they vanish when the list is resized
            // below.
            if (!w.binary()) {
                ++read;  // a large watch takes two units
                continue;
            }
            const lit_t other = w.value();
            const lit_t o = repr[other];
            // With a and b in one class, (a or not b) becomes (a or not a), a tautology that can
            // go.
            if (o == lit_not(r)) {
                if (lit < other) deletions.push_back(litwatch{lit, other, w.redundant()});
                continue;
            }
            // With a and b in one class, (a or b) becomes the unit a.
            if (o == r) {
                if (lit < other) {
                    units.push_back(r);
                    deletions.push_back(litwatch{lit, other, w.redundant()});
                }
                continue;
            }
            const watch_unit changed = watch_unit::make(o, w.flags());
            if (lit == r) {
                // The write position never passes the read position, so compacting in place cannot
                // overwrite an unread unit.
                m_watch_store.stack_data[block.begin + write++] = other == o ? w : changed;
            } else {
                moved.push_back(changed);
            }
            if ((lit != r || other != o) && lit < other) {
                const lit_t clause[2] = {r, o};
                proof_lits(false, clause, 2);
                ksat_check_and_add_binary(r, o);
                removals.push_back(litpair{lit, other});
            }
        }
        ksat_resize_vector(block, write);
        // The representative is smaller than lit, so its list was already processed and the
        // appended watches, which are rewritten, are not visited again.
        if (lit != r) {
            for (const watch_unit& w : moved) ksat_push_vectors(m_watches[r], w);
            moved.clear();
        }
    }
    // Units are derived before the old binaries are deleted, as those clauses justify them. The
    // replaced clauses are likewise removed only after their successors were added.
    assign_and_propagate_units(units);
    for (const litwatch& d : deletions) ksat_delete_binary(d.redundant, d.lit, d.other);
    deletions.clear();
    for (const litpair& p : removals) {
        const lit_t clause[2] = {p.first, p.second};
        proof_lits(true, clause, 2);
        ksat_remove_checker_binary(p.first, p.second);
    }
    removals.clear();
}

// Each live clause is mapped to representatives, with false literals and duplicates dropped. A
// true literal or a complementary pair makes it garbage. What remains decides its fate: empty is a
// contradiction, one literal a unit, two a binary clause, and more are written back in place.
void ksat_solver::substitute_clauses(const std::vector<lit_t>& repr) {
    if (m_inconsistent) return;
    if (m_elim_marks.size() < 2 * static_cast<std::size_t>(m_vars)) {
        m_elim_marks.resize(2 * static_cast<std::size_t>(m_vars), 0);
    }
    std::vector<lit_t>& units = m_subst_units;
    std::vector<ref_t>& unit_clauses = m_subst_unit_clauses;
    std::vector<lit_t>& lits = m_subst_clause;
    units.clear();
    unit_clauses.clear();
    for (ref_t ref = 0; ref < m_arena.size() && !m_inconsistent;
         ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
        const std::uint32_t size = csize(ref);
        if (size == 0) break;
        if (hdr(ref) & clause_header::garbage) continue;
        lits.clear();
        bool changed = false;
        bool satisfied = false;
        for (std::uint32_t i = 0; i < size && !satisfied; ++i) {
            const lit_t lit = clit(ref, i);
            const std::int8_t v = val(lit);
            if (v < 0) {
                changed = true;
                continue;
            }
            if (v > 0) {
                satisfied = true;
                break;
            }
            const lit_t r = repr[lit];
            changed = changed || r != lit;
            const std::int8_t rv = val(r);
            // The marks show which representatives the new clause already holds. With a and b in
            // one class, (a or b or c) becomes (a or c), while (a or not b or c) is satisfied.
            if (rv < 0 || m_elim_marks[r] != 0) {
                changed = true;
            } else if (rv > 0 || m_elim_marks[lit_not(r)] != 0) {
                satisfied = true;
            } else {
                m_elim_marks[r] = 1;
                lits.push_back(r);
            }
        }
        // The marks must be zero again before the next clause, on every path, so they are cleared
        // ahead of the first continue.
        for (lit_t lit : lits) m_elim_marks[lit] = 0;
        if (satisfied) {
            ksat_mark_clause_as_garbage(ref);
            continue;
        }
        if (!changed) continue;
        const bool redundant = (hdr(ref) & clause_header::redundant) != 0;
        if (lits.empty()) {
            root_inconsistent();
            break;
        }
        if (lits.size() == 1) {
            // The clause stays until its unit has been learned after the walk; deleting it now
            // would take away the unit's justification.
            units.push_back(lits[0]);
            unit_clauses.push_back(ref);
            continue;
        }
        if (lits.size() == 2) {
            ksat_new_binary_clause(redundant, lits[0], lits[1]);
            ksat_mark_clause_as_garbage(ref);
            continue;
        }
        proof_lits(false, lits.data(), lits.size());
        ksat_check_and_add_internal(lits.size(), lits.data());
        // The old literals are copied for the deletion step before set_clit overwrites them, and
        // the new clause is added while the old one still supports it.
        clause_lits(ref, m_subst_old);
        proof_lits(true, m_subst_old.data(), m_subst_old.size());
        ksat_remove_checker_internal(m_subst_old.size(), m_subst_old.data());
        const auto new_size = static_cast<std::uint32_t>(lits.size());
        for (std::uint32_t i = 0; i < new_size; ++i) set_clit(ref, i, lits[i]);
        if (new_size < size) {
            set_csize(ref, new_size);
            // A saved search position could lie beyond the shortened end, so it returns to the
            // first literal after the two at the front.
            set_searched(ref, 2);
            // Cutting 6 literals to 4 puts INVALID_LIT in slot 5, the last one of the old extent
            // and always past the live literals. If the flag is already set, size no longer gives
            // the original end, so nothing is written.
            if (!(hdr(ref) & clause_header::shrunken)) {
                hdr(ref) |= clause_header::shrunken;
                set_clit(ref, size - 1, INVALID_LIT);
            }
        }
    }
    lits.clear();
    if (!m_inconsistent) assign_and_propagate_units(units);
    units.clear();
    for (ref_t ref : unit_clauses) {
        if (!(hdr(ref) & clause_header::garbage)) ksat_mark_clause_as_garbage(ref);
    }
    unit_clauses.clear();
}

// Runs after all clauses are rewritten, when the replaced variables no longer need their
// equivalences in the proof. It retires each of them and stores what is needed to recompute its
// value from the representative.
void ksat_solver::remove_representative_equivalences(const std::vector<lit_t>& repr) {
    std::vector<bool>& bits = m_subst_bits;
    if (!m_inconsistent && !bits.empty()) {
        const bool incremental = pbool(param_id::incremental_solv_use);
        for (std::uint32_t v = 0; v < m_vars; ++v) {
            if (!bits[v]) continue;
            const lit_t l = pos_lit(v);
            const lit_t r = repr[l];
            const lit_t first[2] = {lit_not(l), r};
            const lit_t second[2] = {l, lit_not(r)};
            ksat_remove_checker_binary(lit_not(l), r);
            proof_lits(true, first, 2);
            ksat_remove_checker_binary(l, lit_not(r));
            proof_lits(true, second, 2);
            m_stats.inc(stat_id::substituted);
            ksat_mark_eliminated_variable(v);
            const std::int8_t rv = val(r);
            // Units found during rewriting may have fixed r. Then one clause is enough: with r
            // false, (not l or r) forces l to false, and with r true, (l or not r) forces l to
            // true.
            if (rv < 0) {
                ksat_weaken_binary(lit_not(l), r);
            } else if (rv > 0) {
                ksat_weaken_binary(l, lit_not(r));
            } else if (incremental) {
                ksat_weaken_binary(lit_not(l), r);
                ksat_weaken_binary(l, lit_not(r));
            } else {
                // Read back from the top of the stack, the unit first sets l to true, and the
                // clause below it then turns l to false if r is false, so l ends up equal to r.
                // The incremental case stores both clauses instead, since the unit alone does not
                // follow from the formula.
                ksat_weaken_binary(lit_not(l), r);
                ksat_weaken_unit(l);
            }
        }
    }
    bits.clear();
}

}  // namespace kis
