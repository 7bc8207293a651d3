// Bounded variable elimination: a variable whose irredundant clauses can be
// replaced by at most as many resolvents (plus the bound) is removed; its
// clauses go to the extension stack and come back as values through model
// extension. Runs in dense mode with full occurrence lists.

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// An index beyond the flag table counts as not eliminated instead of being read out of bounds.
bool ksat_solver::variable_eliminated(std::uint32_t idx) const {
    return idx < m_flags.size() && (m_flags[idx] & var_flag::eliminated) != 0;
}

void ksat_solver::mark_elimination_candidate(std::uint32_t idx) {
    if (!variable_eliminated(idx)) ksat_mark_removed_literal(pos_lit(idx));
}

bool ksat_solver::ksat_eliminating() const {
    if (!m_limits.eliminate_enabled) return false;
    if (stat(stat_id::clauses_irredundant) == 0) return false;
    if (stat(stat_id::reductions) < m_limits.eliminate_wait_reductions) return false;
    if (stat(stat_id::conflicts) < m_limits.eliminate_limit) return false;
    // Both comparisons are strict. Once the maximum bound is completed, set_next_elimination_bound
    // stores the current counts here, so elimination rests until another variable is added or
    // removed.
    return m_limits.eliminate_added_limit < stat(stat_id::variables_added) ||
           m_limits.eliminate_removed_limit < stat(stat_id::variables_removed);
}

std::uint8_t ksat_solver::ksat_eliminate() {
    m_stats.inc(stat_id::eliminations);
    do_eliminate();
    update_conflict_limit(param_id::eliminate_interval, stat_id::eliminations,
                          [](std::uint64_t n) { return ksat_nlogpown(n, 2); }, true, m_limits.eliminate_limit);
    // ksat_eliminating refuses to start while fewer reductions than this have run, so one more has
    // to happen first, even if the conflict limit is reached earlier.
    m_limits.eliminate_wait_reductions = stat(stat_id::reductions) + 1;
    m_limits.last_eliminate_ticks = stat(stat_id::search_ticks);
    // Zero means undecided, and the search goes on with the reduced formula.
    return m_inconsistent ? static_cast<std::uint8_t>(zb::result_status::unsat) : 0;
}

// The guard keeps the empty clause from being recorded twice when several places detect the same
// conflict.
void ksat_solver::root_inconsistent() {
    if (m_inconsistent) return;
    record_root_conflict();
}

// The empty clause reaches proof and checker after the root units it rests
// on (they reached both when they were assigned).
void ksat_solver::record_root_conflict() {
    proof_empty();
    ksat_check_and_add_empty();
    m_inconsistent = true;
}

void ksat_solver::do_eliminate() {
    if (level() > 0) ksat_backtrack_in_consistent_state(0);
    // A conflict here is on level 0: propagation records it.
    if (ksat_search_propagate()) return;
    stop_search_and_start_simplifier(kis_profile_module::eliminate);
    ksat_phase("eliminate", stat_id::eliminations, "elimination limit of <%zu> conflicts hit",
               static_cast<std::size_t>(m_limits.eliminate_limit));
    init_map_and_kit();
    std::vector<litwatch> litwatches;
    // Passing only `litwatches` sets the redundant binaries aside and leaves the irredundant ones
    // in the lists. Resolution and weakening must work on irredundant clauses alone, and redundant
    // binaries over an eliminated variable are dropped when sparse mode resumes.
    ksat_enter_dense_mode(nullptr, &litwatches);
    eliminate_variables();
    ksat_resume_sparse_mode(true, nullptr, &litwatches);
    reset_map_and_kit();
    stop_simplifier_and_resume_search(kis_profile_module::eliminate);
}

// Repeats rounds over the candidate variables until one completes without eliminating anything, or
// until the round limit, the resolution budget, termination or a root conflict ends the loop.
// `complete` then decides whether the bound may grow.
void ksat_solver::eliminate_variables() {
    std::uint32_t active = 0;
    for (std::uint32_t idx = 0; idx < m_vars; ++idx) active += (m_flags[idx] & var_flag::active) != 0;
    // Added to the budget as extra resolutions, so a large formula gets an allowance in proportion
    // to its clause count even when the search has used few ticks.
    const std::uint64_t adjustment =
        2 * (stat(stat_id::clauses_irredundant) + stat(stat_id::clauses_redundant)) +
        static_cast<std::uint64_t>(ksat_nlogpown(active + 1, 1));
    const std::uint64_t budget = set_effort_limit(param_id::eliminate_effort, stat_id::eliminate_resolutions, adjustment);
    const std::int32_t max_rounds = std::max(pint(param_id::eliminate_rounds), std::int32_t{1});
    const bool forward = pbool(param_id::forward_bve_use);
    bool complete = false;
    std::uint32_t total = 0;
    std::int32_t round = 1;
    for (;; ++round) {
        complete = true;
        ksat_flush_large_connected();
        if (forward) {
            const std::uint32_t propagated = m_propagated;
            complete = ksat_forward_subsume_during_elimination();
            if (m_inconsistent) break;
            ksat_flush_large_connected();
            ksat_connect_irredundant_large_clauses();
            // Going back to the trail position saved before subsumption makes eliminate_propagate
            // visit the literals assigned since then over the occurrence lists just connected.
            // Otherwise clauses that these units satisfy or shorten could be missed.
            m_propagated = propagated;
            eliminate_propagate();
            if (m_inconsistent) break;
        } else {
            ksat_connect_irredundant_large_clauses();
        }
        std::uint32_t eliminated = 0;
        for (std::uint32_t idx = 0; idx < m_vars && !m_inconsistent; ++idx) {
            if (check_terminate(3) || abort_flag.load(std::memory_order_relaxed)) {
                complete = false;
                break;
            }
            constexpr std::uint8_t wanted = var_flag::active | var_flag::eliminate;
            if ((m_flags[idx] & wanted) != wanted || val(pos_lit(idx)) != 0) continue;
            // The budget is checked between variables, so the last one tried may exceed it.
            // Stopping here leaves the round incomplete, and the remaining candidates keep their
            // flag.
            if (stat(stat_id::eliminate_resolutions) > budget) {
                complete = false;
                break;
            }
            if (eliminate_variable(idx)) ++eliminated;
            // Units from the new resolvents are propagated before the next candidate, so that it
            // sees current values and satisfied large clauses are already garbage.
            if (!m_inconsistent) eliminate_propagate();
        }
        // An elimination changes the occurrences of neighbouring variables, which weaken_clauses
        // offers as candidates again, so a round that removed something cannot count as complete.
        if (eliminated > 0) {
            total += eliminated;
            complete = false;
        }
        if (!m_inconsistent) {
            // No large-clause occurrence is left, so the arena can be squeezed.
            ksat_flush_large_connected();
            ksat_dense_collect();
        }
        ksat_phase("eliminate", stat_id::eliminations, "eliminated %u variables in round %d", eliminated, round);
        ksat_report(eliminated == 0, 'e', "eliminate");
        if (m_inconsistent || complete) break;
        if (round >= max_rounds || stat(stat_id::eliminate_resolutions) > budget || check_terminate(4)) {
            complete = false;
            break;
        }
    }
    ksat_phase("eliminate", stat_id::eliminations, "eliminated %u variables %.0f%% out of %u in %d rounds", total,
               active != 0 ? 100.0 * total / active : 0.0, active, round);
    if (!m_inconsistent) set_next_elimination_bound(complete);
}

// Raises the bound only after a complete run: with a maximum of 10 the sequence is 0, 1, 2, 4, 8,
// 10. An incomplete run keeps the bound, so the next elimination continues with the candidates
// still flagged.
void ksat_solver::set_next_elimination_bound(bool complete) {
    const auto max = static_cast<std::uint32_t>(std::max(pint(param_id::eliminate_bound), std::int32_t{0}));
    const auto bound = static_cast<std::uint32_t>(m_limits.eliminate_bound);
    if (!complete) {
        ksat_phase("eliminate", stat_id::eliminations, "incomplete elimination bound %u", bound);
        return;
    }
    if (bound >= max) {
        ksat_phase("eliminate", stat_id::eliminations, "completed maximum elimination bound %u", bound);
        m_limits.eliminate_added_limit = stat(stat_id::variables_added);
        m_limits.eliminate_removed_limit = stat(stat_id::variables_removed);
        if (!m_quiet) {
            const bool first = m_limits.eliminate_bound_completed == 0;
            ++m_limits.eliminate_bound_completed;
            ksat_report(!first, first ? '!' : ':', "elimination_next");
        }
        return;
    }
    const std::uint32_t next = bound == 0 ? 1 : std::min(2 * bound, max);
    ksat_phase("eliminate", stat_id::eliminations, "completed elimination bound %u next %u", bound, next);
    m_limits.eliminate_bound = next;
    // Variables rejected under the smaller bound may pass under the larger one, so the flag is set
    // for all of them again.
    for (std::uint32_t idx = 0; idx < m_vars; ++idx) m_flags[idx] |= var_flag::eliminate;
    // With a limit of zero, one variable removed at any time so far is enough for ksat_eliminating
    // to pass its last test.
    m_limits.eliminate_removed_limit = 0;
    ksat_report(false, '^', "eliminate_again");
}

// Occurrences of `lit` in dense mode: binary clauses (by their other
// literal) and large clauses that are not garbage.
void ksat_solver::gather_occurrences(lit_t lit, std::vector<lit_t>& binaries, std::vector<ref_t>& large) {
    binaries.clear();
    large.clear();
    const watch_block& block = m_watches[lit];
    const std::vector<watch_unit>& stack = m_watch_store.stack_data;
    for (std::uint64_t p = 0; p < block.size; ++p) {
        const watch_unit u = stack[block.begin + p];
        if (u.binary()) {
            binaries.push_back(u.value());
        } else if (!(hdr(u.value()) & clause_header::garbage)) {
            large.push_back(u.value());
        }
    }
}

bool ksat_solver::eliminate_variable(std::uint32_t idx) {
    // Cleared before the attempt, so a variable that is rejected is not tried again until
    // something flags it anew.
    m_flags[idx] &= static_cast<std::uint8_t>(~var_flag::eliminate);
    lit_t pivot = INVALID_LIT;
    if (!ksat_generate_resolvents(idx, pivot)) return false;
    // The resolvents follow from the pivot's clauses, so they are added while those clauses still
    // exist; weaken_clauses then removes them.
    connect_resolvents();
    if (!m_inconsistent) weaken_clauses(pivot);
    m_stats.inc(stat_id::eliminated);
    m_stats.inc(stat_id::gates_eliminated);
    ksat_mark_eliminated_variable(idx);
    return true;
}

// Reads m_resolvents as a flat list in which INVALID_LIT ends each clause. For a, b, INVALID_LIT,
// c, INVALID_LIT with a false and the others unassigned, a is dropped and both b and c are learned
// as units. Values are read clause by clause, so later resolvents are simplified by units assigned
// on the way.
void ksat_solver::connect_resolvents() {
    m_clause.clear();
    bool satisfied = false;
    for (lit_t lit : m_resolvents) {
        if (lit != INVALID_LIT) {
            if (satisfied) continue;
            const std::int8_t value = val(lit);
            if (value > 0) {
                satisfied = true;
            } else if (value == 0) {
                m_clause.push_back(lit);
            }
            continue;
        }
        if (satisfied) {
            satisfied = false;
        } else if (m_clause.empty()) {
            // No literal is left and none was true, so the resolvent is the empty clause and the
            // remaining ones no longer matter.
            root_inconsistent();
            break;
        } else if (m_clause.size() == 1) {
            learn_root_unit(m_clause[0]);
        } else {
            ksat_new_irredundant_clause();
        }
        m_clause.clear();
    }
    m_clause.clear();
    m_resolvents.clear();
}

// Moves the pivot's clauses to the extension stack and deletes the clauses of both sides. Only the
// side of `lit` is stored in full; the other side is represented by a single unit.
void ksat_solver::weaken_clauses(lit_t lit) {
    for (int side = 0; side < 2; ++side) {
        const lit_t l = side == 0 ? lit : lit_not(lit);
        // The first pair of gate vectors serves as scratch space for both sides and overwrites
        // what was gathered there, so the resolvents must be finished by now.
        gather_occurrences(l, m_elim_bin[0], m_elim_large[0]);
        for (lit_t other : m_elim_bin[0]) {
            // A clause with a literal true at the root holds in any model and needs no entry on
            // the stack.
            if (side == 0 && val(other) <= 0) ksat_weaken_binary(l, other);
            ksat_eliminate_binary(l, other);
            mark_elimination_candidate(lit_idx(other));
        }
        for (ref_t ref : m_elim_large[0]) {
            bool satisfied = false;
            const std::uint32_t size = csize(ref);
            for (std::uint32_t i = 0; i < size; ++i) {
                const lit_t other = clit(ref, i);
                satisfied = satisfied || val(other) > 0;
                if (lit_idx(other) != lit_idx(lit)) mark_elimination_candidate(lit_idx(other));
            }
            if (side == 0 && !satisfied) {
                clause_lits(ref, m_removed_literals);
                ksat_weaken_clause(l, m_removed_literals.data(), m_removed_literals.size());
            }
            ksat_mark_clause_as_garbage(ref);
        }
        // The unit goes on last and is therefore read first by the extension. For pivot x with
        // clauses (x or a) and (not x or b), x starts false; if a is false, the stored clause
        // turns x true, and b then holds because of the resolvent (a or b).
        if (side == 1 && !(m_elim_bin[0].empty() && m_elim_large[0].empty())) ksat_weaken_unit(l);
        ksat_resize_vector(m_watches[l], 0);
    }
}

void ksat_solver::ksat_eliminate_binary(lit_t lit, lit_t other) {
    if (m_watching) {
        ZB_LOG_AS(ksat, warning, "ksat_disconnect_binary", "watching is enabled in disconnect_binary(): lit <%u>, other <%u>",
                  lit, other);
    } else {
        // Only the entry in the list of `other` is taken out; weaken_clauses empties the list of
        // `lit` as a whole. The unit is built without the redundant flag, so it stands for an
        // irredundant binary.
        ksat_remove_from_vector(m_watches[other],
                                watch_unit::make(lit, watch_unit::binary_flag | watch_unit::valid_flag));
    }
    ksat_delete_binary(false, lit, other);
}

// Root propagation over the occurrence lists of dense mode; clauses that a
// new unit satisfies become garbage.
void ksat_solver::eliminate_propagate() {
    const std::vector<watch_unit>& stack = m_watch_store.stack_data;
    while (m_propagated < m_trail.size() && !m_inconsistent) {
        const lit_t lit = m_trail[m_propagated++];
        const lit_t not_lit = lit_not(lit);
        m_stats.inc(stat_id::dense_propagations);
        // These lists hold complete occurrences rather than two watches per clause, so no
        // replacement watch is sought: each clause is scanned for its unassigned literals.
        const watch_block& falsified = m_watches[not_lit];
        for (std::uint64_t p = 0; p < falsified.size && !m_inconsistent; ++p) {
            const watch_unit u = stack[falsified.begin + p];
            if (u.binary()) {
                const lit_t other = u.value();
                if (val(other) < 0) {
                    root_inconsistent();
                } else if (val(other) == 0) {
                    ksat_assign_full(0, false, other, INVALID_REF, false);
                }
                continue;
            }
            const ref_t ref = u.value();
            if (hdr(ref) & clause_header::garbage) continue;
            const std::uint32_t size = csize(ref);
            lit_t unit = INVALID_LIT;
            std::uint32_t unassigned = 0;
            bool satisfied = false;
            for (std::uint32_t i = 0; i < size && !satisfied; ++i) {
                const lit_t other = clit(ref, i);
                if (val(other) > 0) satisfied = true;
                if (val(other) == 0) {
                    ++unassigned;
                    unit = other;
                }
            }
            if (satisfied) continue;
            // For (not a or b or c) with a just made true and b already false, c is the one
            // unassigned literal and is assigned. With c false as well, the root conflict is
            // recorded.
            if (unassigned == 0) {
                root_inconsistent();
            } else if (unassigned == 1) {
                ksat_assign_full(0, false, unit, INVALID_REF, false);
            }
        }
        if (m_inconsistent) break;
        const watch_block& satisfied = m_watches[lit];
        for (std::uint64_t p = 0; p < satisfied.size; ++p) {
            const watch_unit u = stack[satisfied.begin + p];
            // Satisfied binaries stay in the lists, which is why weaken_clauses tests the value of
            // the other literal before storing one.
            if (!u.binary()) ksat_mark_clause_as_garbage(u.value());
        }
    }
}

}  // namespace kis
