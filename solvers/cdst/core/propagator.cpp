// The search side of the external propagator protocol.
#include <algorithm>

#include "solvers/cdst/core/external.h"
#include "core/services/log.h"
#include "solvers/cdst/core/proof.h"

namespace cdst {

namespace {

bool active_propagator(const External& e) {
    return e.propagator && e.internal->propagator_connected && !e.internal->propagator_lazy;
}

}  // namespace

void External::notify_assignments() {
    if (!active_propagator(*this)) return;
    InternalState& s = *internal;
    while (s.notified < s.trail.size()) {
        const int ilit = s.trail[s.notified++];
        if (s.observed_counts[static_cast<std::size_t>(std::abs(ilit))] == 0) continue;
        if (s.fixed(ilit) != 0) continue;
        propagator->notify_assignment(external_of(ilit), false);
    }
}

void External::notify_decision() {
    if (active_propagator(*this)) propagator->notify_new_decision_level();
}

void External::notify_backtrack(int level) {
    if (active_propagator(*this)) propagator->notify_backtrack(level);
}

int External::ask_decision() {
    if (!active_propagator(*this)) return 0;
    const int elit = propagator->cb_decide();
    if (elit == 0 || !observed(elit)) return 0;
    const int ilit = internalize(elit);
    if (ilit == 0 || internal->flags(ilit).fixed_var() || internal->values[ilit] != 0) return 0;
    return ilit;
}

// Reads one clause from the propagator (the reason of `propagated_elit`
// when it is not 0) into the core's `clause`: duplicates and root-false
// literals dropped, a tautology or a root-satisfied clause dropped whole.
Clause* External::add_external_clause(int propagated_elit) {
    InternalState& s = *internal;
    s.clause.clear();
    s.original.clear();
    bool skip = false;
    bool any = false;
    int unassigned = 0;
    zb::zb_vector<int>& seen_levels = s.levels;
    seen_levels.clear();
    const bool chains = s.lrat();
    const bool tracing = s.proof != nullptr;
    s.lrat_chain.clear();
    proof_clause.literals.clear();
    for (;;) {
        const int elit = propagated_elit != 0 ? propagator->cb_add_reason_clause_lit(propagated_elit)
                                              : propagator->cb_add_external_clause_lit();
        if (check_internal && (check_witness || check_failed)) saved_formula.push_back(elit);
        if (elit == 0) break;
        any = true;
        bool justified = false;
        if (tracing) proof_clause.literals.push_back(elit);
        if (chains) {
            const std::size_t before = s.lrat_chain.size();
            chain_external_unit(elit);
            justified = s.lrat_chain.size() != before;
        }
        const int ilit = internalize(elit);
        if (ilit == 0) continue;
        s.original.push_back(ilit);
        signed char& m = s.marks[static_cast<std::size_t>(std::abs(ilit))];
        const signed char sign = ilit < 0 ? -1 : 1;
        if (m == sign) continue;
        if (m == -sign) {
            skip = true;
            continue;
        }
        m = sign;
        const int f = s.fixed(ilit);
        if (f > 0) {
            skip = true;
        } else if (f < 0) {
            if (chains && !justified) s.lrat_chain.push_back(s.unit_ids[InternalState::vlit(-ilit)]);
            continue;
        } else {
            s.clause.push_back(ilit);
            if (s.values[ilit] == 0) {
                ++unassigned;
            } else if (std::find(seen_levels.begin(), seen_levels.end(), s.var(ilit).level) == seen_levels.end()) {
                seen_levels.push_back(s.var(ilit).level);
            }
        }
    }
    for (int ilit : s.original) s.marks[static_cast<std::size_t>(std::abs(ilit))] = 0;
    if (chains) clear_unit_id_marks(proof_clause.literals);
    unsigned id = ++s.clause_id;
    // The clause as read enters the proof as an original clause of the
    // propagator's theory.
    if (tracing) {
        proof_clause.id = id;
        s.proof->add_external_original_clause(proof_clause);
    }
    const bool dropped = s.clause.size() != s.original.size();
    s.original.clear();
    const int glue = unassigned + static_cast<int>(seen_levels.size());
    seen_levels.clear();
    if (skip) {
        if (tracing) s.proof->delete_external_original_clause(proof_clause);
        proof_clause.literals.clear();
        s.clause.clear();
        s.lrat_chain.clear();
        return nullptr;
    }
    if (dropped && has_solution()) check_solution_on_learned_clause();
    // A shortened clause is derived from the clause as read (its chain ends
    // with that clause's id), which then leaves the proof.
    if (dropped && tracing) {
        const unsigned read_id = id;
        id = ++s.clause_id;
        s.proof_old_clause.literals.assign(s.clause.begin(), s.clause.end());
        s.proof_old_clause.id = id;
        if (chains) s.lrat_chain.push_back(read_id);
        s.proof->add_derived_clause(s.proof_old_clause, s.lrat_chain);
        s.proof->delete_external_original_clause(proof_clause);
        s.proof_old_clause.literals.clear();
        s.proof_old_clause.id = 0;
    }
    proof_clause.literals.clear();
    s.lrat_chain.clear();
    if (s.clause.empty()) {
        if (any) ZB_LOG_AS(cdst, warning, "add_external_clause", "falsified clause is learnt from external propagator");
        s.inconsistent = true;
        s.conflict_id = id;
        return nullptr;
    }
    if (s.clause.size() == 1) {
        s.unit_ids[InternalState::vlit(s.clause[0])] = id;
        return nullptr;
    }
    s.move_literal_to_watch(false);
    s.move_literal_to_watch(true);
    Clause* c = s.new_clause(false, glue);
    c->id = id;
    s.watch_clause(c);
    s.clause.clear();
    return c;
}

bool External::handle_external_clause(Clause* c) {
    InternalState& s = *internal;
    if (c == nullptr) {
        if (s.clause.size() != 1) return false;
        const int lit = s.clause[0];
        if (s.level() > 0) s.backtrack(0);
        s.clause.clear();
        if (s.values[lit] == 0) s.assign_original_unit(s.clause_id, lit);
        return true;
    }
    const int a = (*c)[0];
    const int b = (*c)[1];
    if (s.values[a] < 0 && s.values[b] < 0) {
        bool jumped = false;
        if (!s.opts.chrono_use && s.var(a).level != s.level()) {
            s.backtrack(s.var(a).level);
            jumped = true;
        }
        s.conflict = c;
        return jumped;
    }
    if (s.values[a] == 0 && s.values[b] < 0) {
        if (!s.opts.chrono_use && s.var(b).level != s.level()) s.backtrack(s.var(b).level);
        s.search_assign_driving(a, c);
        return true;
    }
    return false;
}

Clause* External::learn_external_reason_clause(int ilit, int elit) {
    ++internal->stats.external_reasons;
    if (elit == 0) elit = external_of(ilit);
    Clause* c = add_external_clause(elit);
    if (c == nullptr) internal->clause.clear();
    return c;
}

// Fetches the lazy reasons of the literals of `reason` (other than `lit`)
// that the propagator implied, and marks those with a real reason above the
// root as open for the walk of `explain_external_propagations`.
void External::explain_reason(int lit, const Clause* reason, int& open) {
    InternalState& s = *internal;
    for (int other : *reason) {
        if (other == lit) continue;
        if (s.flags(other).has(Flags::seen) || s.var(other).level == 0) continue;
        if (s.var(other).reason == s.external_reason) {
            ++s.stats.external_reasons;
            // Reading the clause may create variables: no reference into the
            // variable tables is held across it.
            Clause* c = add_external_clause(external_of(-other));
            Var& fetched = s.var(other);
            if (c != nullptr) {
                fetched.reason = c;
            } else {
                s.clause.clear();
                fetched.reason = nullptr;
                fetched.level = 0;
                s.mark_fixed(-other);
            }
        }
        Flags& f = s.flags(other);
        const Var& v = s.var(other);
        if (v.level > 0 && v.reason != nullptr && v.reason != s.decision_reason && v.reason != s.external_reason) {
            f.set(Flags::seen);
            ++open;
        }
    }
}

// Before a conflict is analysed, every literal it depends on that the
// propagator implied gets its reason clause. A literal whose reason turns out
// to hold only root-level literals becomes a root-level unit.
void External::explain_external_propagations() {
    InternalState& s = *internal;
    if (s.conflict == nullptr) return;
    int open = 0;
    explain_reason(0, s.conflict, open);
    zb::zb_vector<int>& seen = m_explained;
    seen.clear();
    for (std::size_t i = s.trail.size(); i-- > 0 && open > 0;) {
        const int lit = s.trail[i];
        if (!s.flags(lit).has(Flags::seen)) continue;
        seen.push_back(lit);
        const Var& v = s.var(lit);
        if (v.level > 0 && v.reason != nullptr && v.reason != s.decision_reason && v.reason != s.external_reason) {
            --open;
            explain_reason(lit, v.reason, open);
        }
    }
    for (std::size_t i = seen.size(); i-- > 0;) {
        const int lit = seen[i];
        Var& v = s.var(lit);
        Clause* r = v.reason;
        if (r != nullptr && r != s.decision_reason && r != s.external_reason) {
            int real_level = 0;
            for (int other : *r) {
                if (other != lit) real_level = std::max(real_level, s.var(other).level);
            }
            if (real_level == 0 && v.level != 0) {
                s.build_chain_for_units(lit, r, true);
                s.learn_unit_clause(lit);
                s.lrat_chain.clear();
                v.reason = nullptr;
            }
            v.level = real_level;
        }
        s.flags(lit).clear(Flags::seen);
    }
    seen.clear();
}

bool External::propagate_externally() {
    InternalState& s = *internal;
    if (!active_propagator(*this) || s.conflict != nullptr) return true;
    const std::size_t before = s.trail.size();
    notify_assignments();
    for (int elit = propagator->cb_propagate(); elit != 0; elit = propagator->cb_propagate()) {
        const int ilit = internalize(elit);
        if (ilit == 0) continue;
        const signed char v = s.values[ilit];
        if (v == 0) {
            s.search_assign_external(ilit);
            if (s.inconsistent || s.conflict != nullptr || !s.propagate()) break;
            notify_assignments();
        } else if (v < 0) {
            const int lvl = s.level();
            const std::size_t size = s.trail.size();
            Clause* c = add_external_clause(elit);
            const bool changed = handle_external_clause(c);
            if (s.inconsistent || s.conflict != nullptr) break;
            if (changed || lvl != s.level() || size != s.trail.size()) {
                if (!s.propagate()) break;
                notify_assignments();
            }
        }
    }
    while (!s.inconsistent && s.conflict == nullptr && propagator->cb_has_external_clause()) {
        const int lvl = s.level();
        const std::size_t size = s.trail.size();
        Clause* c = add_external_clause(0);
        const bool changed = handle_external_clause(c);
        if (s.inconsistent || s.conflict != nullptr) break;
        if (changed || lvl != s.level() || size != s.trail.size()) {
            if (!s.propagate()) break;
            notify_assignments();
        }
    }
    if (s.trail.size() > before) s.external_propagation_done = true;
    return s.conflict == nullptr;
}

// ---- the core's side ------------------------------------------------------

bool InternalState::external_propagate() { return external == nullptr || external->propagate_externally(); }

bool InternalState::external_check_solution() {
    return external == nullptr || external->check_solution_externally();
}

int InternalState::ask_decision() { return external != nullptr ? external->ask_decision() : 0; }

void InternalState::search_assign_external(int lit) {
    search_assign(lit, external_reason);
    if (external != nullptr) external->notify_assignments();
}

// Watch selection on the scratch clause: the best candidate from the given
// position on moves there. True literals on low levels come first, then
// unassigned ones, then false ones on high levels; ties keep the earlier.
void InternalState::move_literal_to_watch(bool position) {
    const std::size_t pos = position ? 1 : 0;
    auto better = [this](int cand, int best) {
        const signed char cv = values[cand];
        const signed char bv = values[best];
        if (cv > 0) return bv <= 0 || var(cand).level < var(best).level;
        if (cv == 0) return bv < 0;
        return bv < 0 && var(cand).level > var(best).level;
    };
    std::size_t best = pos;
    for (std::size_t k = pos + 1; k < clause.size(); ++k) {
        if (better(clause[k], clause[best])) best = k;
    }
    std::swap(clause[pos], clause[best]);
}

// The propagator approves a complete model or offers clauses against it. A
// rejection that offers no clause leaves the model unapproved: the search
// then ends without an answer instead of reporting it satisfiable.
bool External::check_solution_externally() {
    InternalState& s = *internal;
    if (!propagator || !s.propagator_connected) return true;
    for (;;) {
        notify_assignments();
        if (!s.satisfied()) return true;
        ++s.stats.external_checks;
        // Observed variables are frozen, so the extension never changes
        // them: their model values are the core's values.
        m_model_buffer.clear();
        for (int v = 1; v < static_cast<int>(observed_marks.size()); ++v) {
            if (!observed_marks[static_cast<std::size_t>(v)]) continue;
            const int ilit = v <= max_external_var ? external_to_internal[static_cast<std::size_t>(v)] : 0;
            m_model_buffer.push_back(ilit != 0 && s.values[ilit] > 0 ? v : -v);
        }
        if (propagator->cb_check_found_model(m_model_buffer)) return true;
        bool offered = false;
        bool changed = false;
        while (propagator->cb_has_external_clause()) {
            offered = true;
            const std::size_t size = s.trail.size();
            Clause* c = add_external_clause(0);
            changed = handle_external_clause(c) || size != s.trail.size();
            if (s.inconsistent || s.conflict != nullptr || changed) break;
        }
        if (s.inconsistent) return s.conflict == nullptr;
        if (s.conflict != nullptr) {
            const int lvl = s.var((*s.conflict)[0]).level;
            if (lvl != s.level()) s.backtrack(lvl);
            return false;
        }
        if (!offered) {
            model_rejected = true;
            return true;
        }
        // The clause may complete the assignment at once (a unit at the
        // root): the new assignment is checked again before it can count.
        if (changed) continue;
    }
}

}  // namespace cdst
