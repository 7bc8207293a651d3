// Watch lists and unit propagation.
#include <algorithm>

#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/core/proof.h"
#include "solvers/cdst/core/external.h"

namespace cdst {

// Maintains one watch list per literal and runs unit propagation over the trail. The assignment
// methods set the value, level, reason and trail position of a literal, and propagate() then
// visits the clauses watching its negation, which leads to further assignments or a conflict. The
// shared lrat_chain is filled before an assignment, consumed if that assignment becomes a root
// unit, and cleared afterwards. Watches must be sized and connected before propagation starts.
void InternalState::init_watches() { init_watches_ex(2 * var_capacity); }

void InternalState::init_watches_ex(std::size_t n) { watches.resize(n); }

void InternalState::clear_watches() {
    for (int v = 1; v <= max_var; ++v) {
        watch_list(-v).clear();
        watch_list(v).clear();
    }
}

void InternalState::reset_watches() {
    watches.clear();
    watches.shrink_to_fit();
}

// Works in two passes so that binary clauses are attached before longer ones, which puts their
// watches first in lists that start empty. propagate() gains from this order, since it handles
// binary watches without reading the clause.
void InternalState::connect_watches(bool irredundant_only) {
    profile_wrapper profile(profiles, profile_module::connecting);
    for (Clause* c : clauses) {
        if (c->garbage() || c->size > 2 || (irredundant_only && c->redundant())) continue;
        watch_clause(c);
    }
    for (Clause* c : clauses) {
        if (c->garbage() || c->size == 2 || (irredundant_only && c->redundant())) continue;
        watch_clause(c);
        if (level() != 0) continue;
        const int a = (*c)[0];
        const int b = (*c)[1];
        // With a true watch the clause is satisfied and needs no new visit.
        if (values[a] > 0 || values[b] > 0) continue;
        for (int lit : {a, b}) {
            if (values[lit] < 0) {
                const auto t = static_cast<std::size_t>(var(lit).trail);
                // The watched literal was falsified before this clause was attached, so
                // propagation has to go back to it. With propagated at 10 and the false literal at
                // trail position 4, propagated drops to 4; otherwise a unit or conflict in this
                // clause could be missed.
                if (t < propagated) propagated = t;
            }
        }
    }
}

// A stable partition: binary watches move to the front in place, the others wait in a buffer and
// are copied back behind them. The write index never passes the read position, so no unread watch
// is overwritten.
void InternalState::sort_watches() {
    zb::zb_vector<Watch> saved;
    for (int v = 1; v <= max_var; ++v) {
        for (int lit : {-v, v}) {
            zb::zb_vector<Watch>& ws = watch_list(lit);
            std::size_t j = 0;
            for (const Watch& w : ws) {
                if (w.size == 2) {
                    ws[j++] = w;
                } else {
                    saved.push_back(w);
                }
            }
            std::copy(saved.begin(), saved.end(), ws.begin() + static_cast<std::ptrdiff_t>(j));
            saved.clear();
        }
    }
}

void InternalState::search_assign(int lit, Clause* reason) {
    const bool implied_externally = reason == external_reason;
    if (implied_externally && external != nullptr) {
        const auto pseudo = static_cast<int>(assumptions.size()) + (constraint.empty() ? 0 : 1);
        // At or below the levels taken by assumptions and the constraint, the reason is fetched at
        // once. Above them the external_reason marker stays and the clause is read when it is
        // needed. A null result makes the literal a root assignment below.
        if (level() <= pseudo) reason = external->learn_external_reason_clause(lit, 0);
    }
    int lit_level;
    if (reason == nullptr) {
        lit_level = 0;
    } else if (reason == decision_reason || reason == external_reason || !opts.chrono_use) {
        lit_level = level();
    } else {
        // With chronological backtracking an implied literal belongs to the highest level among
        // the other literals of its reason. If those sit on levels 2 and 5 while the search is on
        // 7, the literal gets level 5; with no other literal it gets 0.
        lit_level = 0;
        for (int other : *reason) {
            if (other == lit) continue;
            const int l = var_table[static_cast<std::size_t>(vidx(other))].level;
            if (l > lit_level) lit_level = l;
        }
    }
    if (implied_externally && lit_level == 0) {
        // A unit the propagator implied: its clause id, if any, was recorded
        // when its reason was read.
        Var& v = var_table[static_cast<std::size_t>(vidx(lit))];
        v.level = 0;
        v.trail = static_cast<int>(trail.size());
        v.reason = nullptr;
        mark_fixed(lit);
        values[lit] = 1;
        values[-lit] = -1;
        if (!searching_lucky_phases) phases.saved[static_cast<std::size_t>(vidx(lit))] = static_cast<signed char>(lit < 0 ? -1 : 1);
        trail.push_back(lit);
        lrat_chain.clear();
        return;
    }
    assign_at_level(lit, reason, lit_level);
}

void InternalState::assign_at_level(int lit, Clause* reason, int lit_level) {
    const int idx = vidx(lit);
    Var& v = var_table[static_cast<std::size_t>(idx)];
    v.level = lit_level;
    v.trail = static_cast<int>(trail.size());
    v.reason = lit_level == 0 ? nullptr : reason;
    if (lit_level == 0) {
        if (reason != external_reason) {
            // The unit is derived from the current lrat_chain, so a caller that needs a chain must
            // build it before assigning. The chain is cleared at the end of this method.
            learn_unit_clause(lit);
        } else {
            mark_fixed(lit);
        }
    }
    values[lit] = 1;
    values[-lit] = -1;
    if (!searching_lucky_phases) phases.saved[static_cast<std::size_t>(idx)] = static_cast<signed char>(lit < 0 ? -1 : 1);
    trail.push_back(lit);
    lrat_chain.clear();
}

void InternalState::learn_unit_clause(int lit) {
    if (external != nullptr && external->has_solution()) external->check_solution_on_learned_unit_clause(lit);
    unit_ids[vlit(lit)] = ++clause_id;
    if (proof) proof->add_derived_unit_clause(clause_id, lit, lrat_chain);
    mark_fixed(lit);
}

void InternalState::search_assume_decision(int lit) {
    // The level is opened before the assignment, because search_assign() gives a decision the
    // current level. The stored trail size is the index the decision itself will take.
    control.push_back(Level{lit, static_cast<int>(trail.size()), 0, 2147483647});
    if (external != nullptr) external->notify_decision();
    search_assign(lit, decision_reason);
}

void InternalState::search_assign_driving(int lit, Clause* c) {
    search_assign(lit, c);
    if (external != nullptr) external->notify_assignments();
}

// Fills lrat_chain when the implied literal will be a root unit: first the unit ids of the other
// assigned literals in their true sign, then the id of the reason. For clause 40 with literals 3,
// -5 and 7 implying 3, the chain is the id of unit 5, the id of unit -7, then 40.
void InternalState::build_chain_for_units(int lit, Clause* reason, bool forced) {
    if (!lrat()) return;
    if (opts.chrono_use) {
        int max_level = 0;
        for (int other : *reason) {
            if (other != lit) max_level = std::max(max_level, var(other).level);
        }
        // The literals decide here, not the current level, since a root unit can be implied while
        // the search is deeper. Setting forced skips this test.
        if (max_level > 0 && !forced) return;
    } else if (level() > 0 && !forced) {
        return;
    }
    for (int other : *reason) {
        if (other == lit || values[other] == 0) continue;
        lrat_chain.push_back(unit_ids[vlit(values[other] > 0 ? other : -other)]);
    }
    lrat_chain.push_back(reason->id);
}

void InternalState::build_chain_for_empty() {
    if (!lrat() || !lrat_chain.empty() || conflict == nullptr) return;
    // Each literal of the conflict is false, so its negation is the unit to cite. This holds for a
    // conflict at the root.
    for (int lit : *conflict) lrat_chain.push_back(unit_ids[vlit(-lit)]);
    lrat_chain.push_back(conflict->id);
}

// The hot loop: the blocking literal is read before the clause, binary
// clauses are handled from the watch alone, the other watched literal is the
// exclusive-or of the first two, and the replacement search resumes at `pos`.
bool InternalState::propagate() {
    const std::size_t before = propagated;
    const bool chains = lrat();
    signed char* const vals = values;
    while (conflict == nullptr && propagated < trail.size()) {
        const int lit = -trail[propagated++];
        zb::zb_vector<Watch>& ws = watches[vlit(lit)];
        Watch* const begin = ws.data();
        Watch* const end = begin + ws.size();
        Watch* i = begin;
        Watch* j = begin;
        while (i != end) {
            // Each watch is copied to the write position at once and dropped later by stepping j
            // back.
            const Watch w = *j++ = *i++;
            const signed char b = vals[w.blocking_literal];
            if (b > 0) continue;
            if (w.size == 2) {
                if (b < 0) {
                    conflict = w.clause;
                } else {
                    if (chains) build_chain_for_units(w.blocking_literal, w.clause, false);
                    // The clause's other literal is `lit`: its level is the
                    // assignment level, found without reading the clause.
                    assign_at_level(w.blocking_literal, w.clause,
                                    opts.chrono_use ? var_table[static_cast<std::size_t>(vidx(lit))].level : level());
                }
                continue;
            }
            // A binary conflict ends the scan at the first long clause; the watches left over are
            // kept by the copy below.
            if (conflict != nullptr) break;
            Clause* const c = w.clause;
            if (c->garbage()) {
                --j;
                continue;
            }
            int* const lits = c->lits();
            // Equal values cancel: with 4 and -7 in front and lit -7, the result is 4. This relies
            // on lit being one of the first two literals.
            const int other = lits[0] ^ lits[1] ^ lit;
            const signed char u = vals[other];
            if (u > 0) {
                j[-1].blocking_literal = other;
                continue;
            }
            const int size = c->size;
            int* const middle = lits + c->pos;
            int* const stop = lits + size;
            int* k = middle;
            signed char v = -1;
            int r = 0;
            while (k != stop && (v = vals[r = *k]) < 0) ++k;
            if (v < 0) {
                k = lits + 2;
                while (k != middle && (v = vals[r = *k]) < 0) ++k;
            }
            // When both searches fail, k is back at the old position, so pos stays unchanged.
            c->pos = static_cast<int>(k - lits);
            if (v > 0) {
                j[-1].blocking_literal = r;
            } else if (v == 0) {
                lits[0] = other;
                lits[1] = r;
                *k = lit;
                // The new watch goes to the list of r, which differs from lit, so the pointers
                // into the current list stay valid.
                watch_literal(r, lit, c);
                --j;
            } else if (u == 0) {
                if (chains) build_chain_for_units(other, c, false);
                // No literal sits above the current level: when the literal
                // just falsified is on it, so is the implied one, and the
                // clause need not be scanned for the highest level.
                const int current = static_cast<int>(control.size()) - 1;
                if (!opts.chrono_use || var_table[static_cast<std::size_t>(vidx(lit))].level == current) {
                    assign_at_level(other, c, current);
                } else {
                    search_assign(other, c);
                }
            } else {
                conflict = c;
                break;
            }
        }
        if (j != i) {
            while (i != end) *j++ = *i++;
            // Closes the gap left by dropped watches, after an early break as well.
            ws.resize(static_cast<std::size_t>(j - begin));
        }
    }
    if (!searching_lucky_phases) {
        stats.search_propagations += static_cast<std::int64_t>(propagated - before);
        if (conflict == nullptr) {
            no_conflict_until = propagated;
        } else {
            ++stats.conflicts;
            if (stable) ++stats.stable_conflicts;
            // The trail below the start of the current level counts as free of conflict.
            no_conflict_until = static_cast<std::size_t>(control.back().trail);
        }
    }
    return conflict == nullptr;
}

}  // namespace cdst
