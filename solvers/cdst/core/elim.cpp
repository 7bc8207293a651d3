// Bounded variable elimination: a variable is replaced by the resolvents of
// its irredundant clauses when that adds at most the elimination bound more
// clauses than it removes. The removed clauses go onto the extension stack
// with the eliminated literal as witness, so models can be completed later.
// Works on occurrence lists (built once per round) with the watch lists
// released; candidates come cheapest first from a heap on occurrence counts.
#include <algorithm>
#include <limits>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

// Lower scores are tried earlier. A variable missing one polarity needs no resolvents and scores
// negative, the lower the more clauses it removes: 0 and 4 occurrences give -4. Otherwise the sum
// and the product are weighted: 2 and 3 occurrences with both weights 1 give 5 + 6 = 11.
std::int64_t elim_more::score(unsigned idx) const {
    const auto v = static_cast<int>(idx);
    const std::int64_t pos = state->occurrence_counts[InternalState::vlit(v)];
    const std::int64_t neg = state->occurrence_counts[InternalState::vlit(-v)];
    if (pos == 0) return -neg;
    if (neg == 0) return -pos;
    return static_cast<std::int64_t>(state->opts.elim_sum) * (pos + neg) +
           static_cast<std::int64_t>(state->opts.elim_prod) * pos * neg;
}

// True when a has to come after b; equal scores fall back to the smaller index, which keeps the
// order deterministic.
bool elim_more::operator()(unsigned a, unsigned b) const {
    const std::int64_t sa = score(a);
    const std::int64_t sb = score(b);
    return sa > sb || (sa == sb && a > b);
}

// The comparison reads the live occurrence counts through the state pointer, so after each count
// change the heap must be told about the variable, as the elim_update functions do.
Eliminator::Eliminator(InternalState& s)
    : internal(s), schedule(elim_more{&s}), backward_use(cdst_param::get_bool(param_id::elim_backward)) {}

// Clauses still queued, for instance after an inconsistency, lose their flag here; otherwise a
// later Eliminator would take them for already queued and ignore them.
Eliminator::~Eliminator() {
    for (std::size_t i = backward_head; i < backward.size(); ++i) backward[i]->clear(Clause::f_enqueued);
}

// The flag keeps a clause from being in the queue twice.
void Eliminator::enqueue(Clause* c) {
    if (!backward_use || c->has(Clause::f_enqueued)) return;
    backward.push_back(c);
    c->set(Clause::f_enqueued);
}

// The queue is a vector with a moving head. Its storage is only rewound once everything has been
// taken out, and that call returns null to end the caller's loop.
Clause* Eliminator::dequeue() {
    if (backward_head == backward.size()) {
        backward.clear();
        backward_head = 0;
        return nullptr;
    }
    Clause* c = backward[backward_head++];
    c->clear(Clause::f_enqueued);
    return c;
}

void remove_occs(zb::zb_vector<Clause*>& os, Clause* c) {
    os.erase(std::remove(os.begin(), os.end(), c), os.end());
}

// Only the change from unmarked to marked is counted, so a higher mark_elim than the remembered
// one tells eliminating() that there are new candidates.
void InternalState::set_elim_mark(int lit) {
    Flags& f = flags(lit);
    if (f.has(Flags::elim)) return;
    f.set(Flags::elim);
    ++stats.mark_elim;
}

// Past the conflict limit, another phase is worth running only if root units or elimination marks
// have been added since the values remembered in `last`.
bool InternalState::eliminating() const {
    if (!opts.elim_use) return false;
    if (!preprocessing && !opts.inprocessing) return false;
    if (limits.elim >= stats.conflicts) return false;
    if (last.elim_fixed < stats.all.fixed) return true;
    return last.elim_marked < stats.mark_elim;
}

// Runs at decision level 0 with the watches released between reset_watches() and init_watches().
// Rounds repeat while subsumption, blocking or covering still achieves something; these are tried
// in that order, a later one only when the earlier ones report nothing.
void InternalState::elim(bool update_limits) {
    if (inconsistent) return;
    if (level() > 0) backtrack(0);
    if (!propagate()) {
        learn_empty_clause();
        return;
    }
    ++stats.elim_phases;
    // Equal counters mean that no subsumption phase has run since the last elimination round
    // stored its value, so one is run first.
    if (stats.subsume_phases == last.elim_subsume_phases) subsume(update_limits);
    reset_watches();
    bool phase_complete = false;
    int round = 0;
    while (!inconsistent && !phase_complete && !terminated_asynchronously()) {
        bool completed = false;
        elim_round(completed);
        // Both a round cut short and the last allowed round leave phase_complete false, so the
        // elimination bound is not raised after them.
        if (!completed || ++round >= opts.elim_rounds) break;
        if (subsume_round() || block() || cover()) {
            if (inconsistent) break;
            continue;
        }
        phase_complete = true;
    }
    if (phase_complete) ++stats.elim_completed;
    init_watches();
    connect_watches(false);
    // Elimination propagates units over irredundant clauses only. With all watches back, the rest
    // of the trail is propagated so that redundant clauses see those units too.
    if (!inconsistent && propagated < trail.size() && !propagate()) learn_empty_clause();
    if (phase_complete) increase_elimination_bound();
    if (update_limits) {
        // The gap grows with the number of phases, which already includes this one: an interval of
        // 2000 in phase 3 gives 2000 * 4 = 8000 before scale1.
        limits.elim = stats.conflicts + scale1(static_cast<double>(opts.elim_interval) *
                                               static_cast<double>(stats.elim_phases + 1));
        last.elim_fixed = stats.all.fixed;
    }
}

int InternalState::elim_round(bool& completed) {
    start_simplifier(profile_module::elim, mode_elim);
    ++stats.elim_rounds;
    // Remembered at the start, so that marks set during the round count as new work for
    // eliminating().
    last.elim_marked = stats.mark_elim;
    const std::int64_t eliminated_before = stats.all.eliminated;
    const std::int64_t fixed_before = stats.all.fixed;

    std::int64_t resolution_limit = std::numeric_limits<std::int64_t>::max();
    if (opts.elim_limited) {
        // The effort follows search propagations and is clamped to the minimum and maximum. The
        // floor of twice the active variables comes last and may lift it above the maximum.
        std::int64_t effort = static_cast<std::int64_t>(opts.elim_rel_eff / 1000) * stats.search_propagations;
        if (effort < opts.elim_min_eff) effort = opts.elim_min_eff;
        if (effort > opts.elim_max_eff) effort = opts.elim_max_eff;
        effort = std::max(effort, 2 * stats.active);
        resolution_limit = stats.elim_resolutions + effort;
    }

    // The counts have to be complete before the schedule is filled, because the heap orders
    // variables by them. Only irredundant clauses that are not satisfied at the root are counted.
    init_noccs();
    for (Clause* c : clauses) {
        if (c->garbage() || c->redundant()) continue;
        bool satisfied = false;
        bool falsified = false;
        for (int lit : *c) {
            const int f = fixed(lit);
            if (f > 0) {
                satisfied = true;
                break;
            }
            if (f < 0) falsified = true;
        }
        if (satisfied) {
            mark_garbage(c);
            continue;
        }
        for (int lit : *c) {
            if (!flags(lit).active_var()) continue;
            // A clause with a false literal is effectively shorter, so its remaining variables
            // become candidates again.
            if (falsified) set_elim_mark(lit);
            ++noccs(lit);
        }
    }

    init_occs();
    {
        Eliminator e(*this);
        for (int idx = 1; idx <= max_var; ++idx) {
            Flags& f = flags(idx);
            // Frozen variables must stay in the formula, and unmarked ones have seen no change
            // that would make a new attempt worthwhile.
            if (!f.active_var() || frozen(idx) || !f.has(Flags::elim)) continue;
            f.clear(Flags::elim);
            e.schedule.push_back(static_cast<unsigned>(idx));
        }
        e.schedule.shrink();
        for (Clause* c : clauses) {
            if (c->garbage() || c->redundant()) continue;
            for (int lit : *c)
                if (flags(lit).active_var()) occs(lit).push_back(c);
        }
        // Collection waits for a sizeable amount of garbage: with 3000000 irredundant literals the
        // limit is 2000000 + 1048576 = 3048576 garbage literals.
        const std::int64_t garbage_limit = (2 * stats.irredundant_literals) / 3 + (1 << 20);
        while (!inconsistent && !terminated_asynchronously() && stats.elim_resolutions <= resolution_limit &&
               !e.schedule.empty()) {
            const auto idx = static_cast<int>(e.schedule.pop_front());
            // Marks set while the variable waited in the heap are used up by the attempt that
            // follows.
            flags(idx).clear(Flags::elim);
            try_to_eliminate_variable(e, idx);
            if (stats.garbage.literals > garbage_limit) {
                mark_redundant_clauses_with_eliminated_variables_as_garbage();
                garbage_collection();
            }
        }
        // Only an emptied heap counts as complete; stopping on the resolution limit or on
        // termination does not.
        completed = e.schedule.empty();
        e.schedule.erase();
    }
    Instantiator inst;
    // Candidates are collected while the occurrence lists still exist, but they are instantiated
    // only after the lists are released and the simplifier is stopped.
    if (!inconsistent && !terminated_asynchronously(1) && opts.instantiate) collect_instantiation_candidates(inst);
    reset_occs();
    reset_noccs();
    if (!inconsistent) mark_redundant_clauses_with_eliminated_variables_as_garbage();
    last.elim_subsume_phases = stats.subsume_phases;
    const int eliminated = static_cast<int>(stats.all.eliminated - eliminated_before);
    if (opts.report_all || eliminated > 0 || stats.all.fixed > fixed_before) report('e');
    stop_simplifier(profile_module::elim, mode_elim);
    if (!inconsistent && !terminated_asynchronously(1) && !inst.candidates.empty()) instantiate(inst);
    return eliminated;
}

// Tries one variable: a dry run of all resolvents first, then the real additions, and only then
// the removal of the old clauses, which the resolvents are derived from. Backward subsumption with
// the new resolvents comes last.
void InternalState::try_to_eliminate_variable(Eliminator& e, int pivot) {
    if (!flags(pivot).active_var()) return;
    const std::size_t pos = flush_occs(pivot);
    const std::size_t neg = flush_occs(-pivot);
    // A pivot with clauses on one side only passes whatever its count, since nothing has to be
    // resolved.
    if (pos != 0 && neg != 0 && std::max(pos, neg) > static_cast<std::size_t>(opts.elim_occur_limit)) return;
    // The pivot becomes the literal with fewer occurrences, which the outer loops run over: with 7
    // positive and 2 negative clauses it is negated.
    if (neg < pos) pivot = -pivot;
    auto by_size = [](const Clause* a, const Clause* b) { return a->size < b->size; };
    std::stable_sort(occs(pivot).begin(), occs(pivot).end(), by_size);
    std::stable_sort(occs(-pivot).begin(), occs(-pivot).end(), by_size);
    if (pos != 0 && neg != 0) find_gate_clauses(e, pivot);
    // The gate search may itself have fixed the pivot or found the formula inconsistent, so both
    // are checked again.
    if (!inconsistent && val(pivot) == 0 && elim_resolvents_are_bounded(e, pivot)) {
        elim_add_resolvents(e, pivot);
        if (!inconsistent) mark_eliminated_clauses_as_garbage(e, pivot);
        // A unit resolvent may have fixed the pivot in the meantime; it then no longer counts as
        // eliminated.
        if (flags(pivot).active_var()) mark_eliminated(pivot);
    }
    unmark_gate_clauses(e);
    elim_backward_clauses(e);
}

// Dry run that counts resolvents without adding them. It still simplifies on the way, since
// resolve_clauses assigns units, strengthens clauses and drops satisfied ones. False means the
// pivot stays for now, or was fixed, or the formula became inconsistent.
bool InternalState::elim_resolvents_are_bounded(Eliminator& e, int pivot) {
    ++stats.elim_tried;
    const bool substitute = !e.gates.empty();
    const zb::zb_vector<Clause*>& ps = occs(pivot);
    const zb::zb_vector<Clause*>& ns = occs(-pivot);
    if (ps.empty() || ns.empty()) return limits.elimbound >= 0;
    // The bound uses the clause counts from before the run: 3 and 4 clauses with elimbound 0 allow
    // 7 resolvents, and the eighth makes the attempt fail. Tautologies are not counted.
    const std::int64_t bound = static_cast<std::int64_t>(ps.size() + ns.size()) + limits.elimbound;
    std::int64_t resolvents = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        Clause* c = ps[i];
        if (c->garbage()) continue;
        for (std::size_t j = 0; j < ns.size(); ++j) {
            Clause* d = ns[j];
            if (d->garbage()) continue;
            // With a gate definition only pairs of one gate and one other clause are resolved; the
            // remaining resolvents are tautological or implied by these.
            if (substitute && c->has(Clause::f_gate) == d->has(Clause::f_gate)) continue;
            ++stats.elim_tried_resolutions;
            if (resolve_clauses(e, c, pivot, d, true)) {
                const std::size_t size = clause.size();
                clause.clear();
                if (size > static_cast<std::size_t>(opts.elim_clause_limit)) return false;
                if (resolvents >= bound) return false;
                ++resolvents;
            } else if (inconsistent || val(pivot) != 0) {
                return false;
            }
            // Resolving may have replaced or removed c, which ends its row.
            if (c->garbage()) break;
        }
    }
    return true;
}

// True only when `clause` holds a resolvent of at least two literals that has to be kept. In all
// other cases `clause` is left empty and the finding was handled here: a satisfied parent removed,
// a unit assigned, the empty clause learned or a parent strengthened.
bool InternalState::resolve_clauses(Eliminator& e, Clause* c, int pivot, Clause* d, bool propagate_units) {
    ++stats.elim_resolutions;
    if (c->garbage() || d->garbage()) return false;
    // The shorter clause is the one that gets marked. Negating the pivot along with the swap keeps
    // c the clause with `pivot` and d the one with -pivot.
    if (d->size < c->size) {
        std::swap(c, d);
        pivot = -pivot;
    }
    const bool chains = lrat();
    // Both parents may share a false literal; the seen flag puts its unit into the chain just
    // once.
    auto falsified = [&](int lit) {
        if (!chains) return;
        Flags& f = flags(lit);
        if (f.has(Flags::seen)) return;
        f.set(Flags::seen);
        analyzed.push_back(lit);
        lrat_chain.push_back(unit_ids[vlit(-lit)]);
    };
    // s and t count the literals of c and d that are not false, the pivot included, for comparison
    // with the size of the resolvent further down.
    int s = 0;
    for (int lit : *c) {
        if (lit == pivot) {
            ++s;
            continue;
        }
        const int f = fixed(lit);
        if (f > 0) {
            elim_update_removed_clause(e, c, lit);
            mark_garbage(c);
            for (int m : clause) unmark(m);
            clause.clear();
            lrat_chain.clear();
            clear_analyzed_literals();
            return false;
        }
        if (f < 0) {
            falsified(lit);
            continue;
        }
        mark(lit);
        clause.push_back(lit);
        ++s;
    }
    // Only the literals taken from c are marked. Those added from d follow behind this position
    // and must not be unmarked.
    const std::size_t first_marked = clause.size();
    int t = 0;
    int satisfying = 0;
    bool tautological = false;
    for (int lit : *d) {
        if (lit == -pivot) {
            ++t;
            continue;
        }
        const int f = fixed(lit);
        if (f > 0) {
            satisfying = lit;
            break;
        }
        if (f < 0) {
            falsified(lit);
            continue;
        }
        const int m = marked(lit);
        if (m < 0) {
            tautological = true;
            break;
        }
        if (m == 0) clause.push_back(lit);
        ++t;
    }
    clear_analyzed_literals();
    for (std::size_t i = 0; i < first_marked; ++i) unmark(clause[i]);
    // After the units, d leaves only -pivot and c is then falsified, so a checker needs d before
    // c.
    if (chains) {
        lrat_chain.push_back(d->id);
        lrat_chain.push_back(c->id);
    }
    if (satisfying != 0) {
        elim_update_removed_clause(e, d, satisfying);
        mark_garbage(d);
        clause.clear();
        lrat_chain.clear();
        return false;
    }
    if (tautological) {
        clause.clear();
        lrat_chain.clear();
        return false;
    }
    const auto r = static_cast<int>(clause.size());
    if (r == 1) {
        const int unit = clause[0];
        clause.clear();
        assign_unit(unit);
        // While resolvents are being added, the unit is only assigned here; its consequences are
        // left to later propagation.
        if (propagate_units) elim_propagate(e, unit);
        return false;
    }
    if (r == 0) {
        clause.clear();
        learn_empty_clause();
        return false;
    }
    // A resolvent shorter than a parent contains that parent without its pivot. From (p | a | b)
    // and (-p | a | b) comes (a | b) with r = 2 and s = t = 3, so it replaces both: c is
    // strengthened and d removed.
    if (r < s && r < t) {
        clause.clear();
        elim_on_the_fly_self_subsumption(e, c, pivot);
        ++stats.elim_otfs_subsumed;
        ++stats.subsumed;
        elim_update_removed_clause(e, d, -pivot);
        mark_garbage(d);
        return false;
    }
    if (r < s) {
        clause.clear();
        elim_on_the_fly_self_subsumption(e, c, pivot);
        return false;
    }
    // From (p | a) and (-p | a | b) comes (a | b) with r = 2, s = 2 and t = 3, so only d loses its
    // pivot literal.
    if (r < t) {
        clause.clear();
        elim_on_the_fly_self_subsumption(e, d, -pivot);
        return false;
    }
    // The dry run adds no clause and drops the chain; elim_add_resolvents still needs it for the
    // new clause and clears it afterwards.
    if (propagate_units) lrat_chain.clear();
    return true;
}

// Strengthens by adding a new clause without the pivot and the false literals, then discarding c.
// Expects `clause` to be empty and lrat_chain to hold the derivation left by resolve_clauses.
// Leaving the pivot out of the count update keeps it from being scheduled again during its own
// attempt.
void InternalState::elim_on_the_fly_self_subsumption(Eliminator& e, Clause* c, int pivot) {
    ++stats.strengthened;
    ++stats.elim_otfs_strengthened;
    for (int lit : *c)
        if (lit != pivot && fixed(lit) >= 0) clause.push_back(lit);
    Clause* r = new_resolved_irredundant_clause();
    elim_update_added_clause(e, r);
    clause.clear();
    lrat_chain.clear();
    elim_update_removed_clause(e, c, pivot);
    mark_garbage(c);
}

// Propagates breadth first over the occurrence lists, as there are no watches during a round. For
// each true literal, clauses with its negation are checked for units and conflicts first, then the
// clauses it satisfies are removed.
void InternalState::elim_propagate(Eliminator& e, int unit) {
    zb::zb_vector<int> work;
    work.push_back(unit);
    for (std::size_t i = 0; i < work.size() && !inconsistent; ++i) {
        const int lit = work[i];
        const zb::zb_vector<Clause*>& falsified_in = occs(-lit);
        for (std::size_t k = 0; k < falsified_in.size(); ++k) {
            Clause* c = falsified_in[k];
            if (c->garbage()) continue;
            int unassigned = 0;
            int other = 0;
            int satisfying = 0;
            for (int l : *c) {
                const signed char v = val(l);
                if (v > 0) {
                    satisfying = l;
                    break;
                }
                // `other` keeps the first unassigned literal and is meaningful only if the count
                // ends at 1.
                if (v == 0 && ++unassigned == 1) other = l;
            }
            if (satisfying != 0) {
                elim_update_removed_clause(e, c, satisfying);
                mark_garbage(c);
            } else if (unassigned == 0) {
                // The conflict is set just long enough for learn_empty_clause() to see which
                // clause was falsified.
                conflict = c;
                learn_empty_clause();
                conflict = nullptr;
                break;
            } else if (unassigned == 1) {
                build_chain_for_units(other, c, true);
                assign_unit(other);
                work.push_back(other);
            }
        }
        if (inconsistent) break;
        const zb::zb_vector<Clause*>& satisfied_in = occs(lit);
        for (std::size_t k = 0; k < satisfied_in.size(); ++k) {
            Clause* c = satisfied_in[k];
            if (c->garbage()) continue;
            elim_update_removed_clause(e, c, lit);
            mark_garbage(c);
        }
    }
}

// New occurrences make a variable more expensive, so it is only moved within the heap and not
// scheduled again. Frozen literals get list entries but no counts, because they are not
// candidates.
void InternalState::elim_update_added_clause(Eliminator& e, Clause* c) {
    for (int lit : *c) {
        if (!flags(lit).active_var()) continue;
        occs(lit).push_back(c);
        if (frozen(lit)) continue;
        ++noccs(lit);
        const auto idx = static_cast<unsigned>(vidx(lit));
        if (e.schedule.contains(idx)) e.schedule.update(idx);
    }
}

// A lost occurrence makes elimination cheaper, so a variable that already left the heap gets
// another chance in the same round.
void InternalState::elim_update_removed_lit(Eliminator& e, int lit) {
    if (!flags(lit).active_var() || frozen(lit)) return;
    --noccs(lit);
    const auto idx = static_cast<unsigned>(vidx(lit));
    if (e.schedule.contains(idx)) {
        e.schedule.update(idx);
    } else {
        e.schedule.push_back(idx);
    }
}

// `except` is skipped, typically the pivot or a satisfied literal; 0 matches no literal and
// updates all of them.
void InternalState::elim_update_removed_clause(Eliminator& e, Clause* c, int except) {
    for (int lit : *c)
        if (lit != except) elim_update_removed_lit(e, lit);
}

// Repeats the pairs of the dry run, now adding the resolvents. No new clause contains the pivot,
// so the two lists being walked do not grow.
void InternalState::elim_add_resolvents(Eliminator& e, int pivot) {
    const bool substitute = !e.gates.empty();
    if (substitute) ++stats.elim_substitutions;
    const zb::zb_vector<Clause*>& ps = occs(pivot);
    const zb::zb_vector<Clause*>& ns = occs(-pivot);
    for (std::size_t i = 0; i < ps.size() && !inconsistent; ++i) {
        Clause* c = ps[i];
        if (c->garbage()) continue;
        for (std::size_t j = 0; j < ns.size() && !inconsistent; ++j) {
            Clause* d = ns[j];
            if (d->garbage()) continue;
            if (substitute && c->has(Clause::f_gate) == d->has(Clause::f_gate)) continue;
            if (!resolve_clauses(e, c, pivot, d, false)) {
                if (c->garbage()) break;
                continue;
            }
            Clause* r = new_resolved_irredundant_clause();
            elim_update_added_clause(e, r);
            e.enqueue(r);
            clause.clear();
            lrat_chain.clear();
        }
    }
}

void InternalState::mark_eliminated_clauses_as_garbage(Eliminator& e, int pivot) {
    const bool substitute = !e.gates.empty();
    for (const int lit : {pivot, -pivot}) {
        zb::zb_vector<Clause*>& os = occs(lit);
        for (std::size_t i = 0; i < os.size(); ++i) {
            Clause* c = os[i];
            if (c->garbage()) continue;
            mark_garbage(c);
            // When the pivot has a gate definition, the gate clauses alone determine its value in
            // a model, so the others need not be kept for the extension.
            if (external != nullptr && (!substitute || c->has(Clause::f_gate)))
                external->push_clause_on_extension_stack(c, lit);
            elim_update_removed_clause(e, c, lit);
        }
        os.clear();
        os.shrink_to_fit();
    }
}

// Redundant clauses are not in the occurrence lists and were not resolved, so they are found by a
// scan of all clauses. They must be gone before watches are connected again, or an eliminated
// variable would come back into use.
void InternalState::mark_redundant_clauses_with_eliminated_variables_as_garbage() {
    for (Clause* c : clauses) {
        if (c->garbage() || !c->redundant()) continue;
        for (int lit : *c) {
            const Flags::status_type st = flags(lit).status();
            if (st == Flags::eliminated || st == Flags::pure) {
                mark_garbage(c);
                break;
            }
        }
    }
}

// The bound goes from negative to 0, 1, 2, 4 and so on, cut off at the maximum. All active
// variables are marked again, since one that failed under the old bound may pass under the new
// one.
void InternalState::increase_elimination_bound() {
    if (limits.elimbound >= opts.elim_bound_max) return;
    if (limits.elimbound < 0) {
        limits.elimbound = 0;
    } else if (limits.elimbound == 0) {
        limits.elimbound = 1;
    } else {
        limits.elimbound *= 2;
    }
    limits.elimbound = std::min<std::int64_t>(limits.elimbound, opts.elim_bound_max);
    for (int idx = 1; idx <= max_var; ++idx)
        if (flags(idx).active_var()) set_elim_mark(idx);
    report('^');
}

void InternalState::elim_backward_clauses(Eliminator& e) {
    if (!e.backward_use) return;
    profile_wrapper profile(profiles, profile_module::backward);
    // Strengthened clauses are queued again by elim_backward_clause, so the loop ends only when no
    // clause is left to try.
    while (!inconsistent) {
        Clause* c = e.dequeue();
        if (c == nullptr) break;
        elim_backward_clause(e, c);
    }
}

// Uses c to remove or shorten other clauses. Its literals that are not false are marked, k is
// their number, and the candidates come from the shortest occurrence list among them.
void InternalState::elim_backward_clause(Eliminator& e, Clause* c) {
    if (c->garbage()) return;
    bool satisfied = false;
    int best = 0;
    std::size_t best_length = 0;
    int k = 0;
    for (int lit : *c) {
        const int f = fixed(lit);
        if (f > 0) {
            satisfied = true;
            break;
        }
        if (f < 0) continue;
        mark(lit);
        ++k;
        const std::size_t length = occs(lit).size();
        if (best == 0 || length < best_length) {
            best = lit;
            best_length = length;
        }
    }
    auto unmark_c = [&] {
        for (int lit : *c) unmark(lit);
    };
    if (satisfied) {
        unmark_c();
        elim_update_removed_clause(e, c, 0);
        mark_garbage(c);
        return;
    }
    if (best == 0 || best_length == 0 || best_length > static_cast<std::size_t>(opts.elim_occur_limit)) {
        unmark_c();
        return;
    }
    const bool chains = lrat();
    auto add_units = [&](const Clause* clause_with_units) {
        for (int lit : *clause_with_units) {
            if (fixed(lit) >= 0) continue;
            Flags& f = flags(lit);
            if (f.has(Flags::seen)) continue;
            f.set(Flags::seen);
            analyzed.push_back(lit);
            lrat_chain.push_back(unit_ids[vlit(-lit)]);
        }
    };
    // Candidates contain `best` itself, so a clause that could only be strengthened on the
    // negation of `best` is not found here.
    const zb::zb_vector<Clause*>& candidates_of_best = occs(best);
    for (std::size_t i = 0; i < candidates_of_best.size() && !inconsistent; ++i) {
        Clause* d = candidates_of_best[i];
        // A clause with fewer than k literals cannot match all marked ones.
        if (d == c || d->garbage() || d->size < k) continue;
        int found = 0;
        int negated = 0;
        bool d_satisfied = false;
        bool unfit = false;
        // All k marked literals must be found in d, at most one of them negated. With c = (a | b)
        // and d = (a | -b | x), both are found and `negated` is -b, so d can become (a | x). A
        // second negated literal would make the resolvent tautological.
        for (int lit : *d) {
            if (found == k) break;
            const int f = fixed(lit);
            if (f > 0) {
                d_satisfied = true;
                break;
            }
            if (f < 0) continue;
            const int m = marked(lit);
            if (m == 0) continue;
            if (m < 0) {
                if (negated != 0) {
                    unfit = true;
                    break;
                }
                negated = lit;
            }
            ++found;
        }
        if (d_satisfied) {
            elim_update_removed_clause(e, d, 0);
            mark_garbage(d);
            continue;
        }
        if (unfit || found < k) continue;
        if (negated == 0) {
            elim_update_removed_clause(e, d, 0);
            mark_garbage(d);
            ++stats.subsumed;
            ++stats.elim_backward_subsumed;
            continue;
        }
        int unassigned = 0;
        int unit = 0;
        // The matching loop may have stopped early, so d is read in full here: a true literal can
        // still turn up, and the count decides between an empty clause, a unit and a shorter
        // clause.
        for (int lit : *d) {
            const int f = fixed(lit);
            if (f > 0) {
                d_satisfied = true;
                break;
            }
            if (f == 0 && lit != negated && ++unassigned == 1) unit = lit;
        }
        if (d_satisfied) {
            elim_update_removed_clause(e, d, 0);
            mark_garbage(d);
            continue;
        }
        if (chains) {
            if (unassigned <= 1) {
                add_units(d);
            } else {
                // The literals of d stay in the shortened clause: only the
                // false literals of c outside d need their units.
                for (int lit : *d) {
                    Flags& f = flags(lit);
                    if (f.has(Flags::seen)) continue;
                    f.set(Flags::seen);
                    analyzed.push_back(lit);
                }
            }
            add_units(c);
            clear_analyzed_literals();
            // With the shortened clause assumed false, d forces `negated`, which then falsifies c;
            // so d precedes c.
            lrat_chain.push_back(d->id);
            lrat_chain.push_back(c->id);
        }
        if (unassigned == 0) {
            // Every other literal of the candidate is false at the root: the
            // strengthened clause would be empty.
            learn_empty_clause();
            break;
        }
        // The literal left over is `best`, because every candidate contains it. It also satisfies
        // c, so nothing more can be gained from c and the loop ends.
        if (unassigned == 1) {
            assign_unit(unit);
            elim_propagate(e, unit);
            lrat_chain.clear();
            break;
        }
        // The limit bounds the linear search in remove_occs; beyond it d is left as it is. The
        // list changed here belongs to `negated`, not to `best`, so the walk over the candidates
        // is not disturbed. The shorter d is queued because it may now subsume further clauses.
        if (occs(negated).size() <= static_cast<std::size_t>(opts.elim_occur_limit)) {
            strengthen_clause(d, negated);
            remove_occs(occs(negated), d);
            elim_update_removed_lit(e, negated);
            ++stats.elim_backward_strengthened;
            e.enqueue(d);
        }
        lrat_chain.clear();
    }
    unmark_c();
}

}  // namespace cdst
