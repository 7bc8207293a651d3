// Variable instantiation: a rarely occurring literal is dropped from its
// clause when assuming it true and every other literal of the clause false
// propagates to a conflict; the clause then holds without it. Candidates are
// collected while an elimination round still has its occurrence lists and
// tried after the round on watch lists of their own. Trial propagation
// records no reasons or levels; undoing it only clears values.
#include <algorithm>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/proof.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {
using p = param_id;
}  // namespace

void InternalState::collect_instantiation_candidates(Instantiator& inst) {
    const int clause_limit = cdst_param::get_int(p::instant_clause_limit);
    const int occur_limit = cdst_param::get_int(p::instant_occur_limit);
    const bool once = cdst_param::get_bool(p::instantiate_once);
    for (int idx = 1; idx <= max_var; ++idx) {
        if (frozen(idx) || !flags(idx).active_var() || flags(idx).has(Flags::elim)) continue;
        for (const int lit : {-idx, idx}) {
            // The limit applies to each phase separately, so a variable may yield candidates for
            // one sign only.
            if (noccs(lit) > occur_limit) continue;
            for (Clause* c : occs(lit)) {
                if (c->garbage()) continue;
                if (once && c->has(Clause::f_instantiated)) continue;
                if (c->size == 0 || c->size < clause_limit) continue;
                bool satisfied = false;
                int unassigned = 0;
                for (int other : *c) {
                    const signed char v = val(other);
                    if (v > 0) {
                        satisfied = true;
                        break;
                    }
                    if (v == 0) ++unassigned;
                }
                // Dropping the literal must leave two unassigned ones to watch, hence at least
                // three now.
                if (satisfied || unassigned < 3) continue;
                // The candidate holds a plain clause pointer, so the clause must still exist when
                // instantiate runs. Its contents may have changed by then, and
                // instantiate_candidate checks them again.
                inst.candidates.push_back(Instantiator::Candidate{
                    lit, static_cast<std::uint64_t>(c->size), static_cast<std::uint64_t>(occs(-lit).size()), c});
            }
        }
    }
}

void InternalState::unwatch_clause(Clause* c) {
    for (int k = 0; k < 2; ++k) {
        // Relies on the watched literals being the first two, so it must be called before the
        // clause's literals are changed or reordered.
        zb::zb_vector<Watch>& ws = watch_list((*c)[k]);
        std::size_t j = 0;
        for (std::size_t i = 0; i < ws.size(); ++i) {
            if (ws[i].clause != c) ws[j++] = ws[i];
        }
        ws.resize(j);
    }
}

// Propagates the trial assignments and returns false on a conflict. Under LRAT, inst_chain
// receives one clause per propagated literal in trail order and the conflicting clause last; the
// undo loop of instantiate_candidate depends on that pairing.
bool InternalState::inst_propagate() {
    profile_wrapper profile(profiles, profile_module::propagate);
    const bool chain = lrat();
    bool ok = true;
    auto assign = [&](int l) {
        values[l] = 1;
        values[-l] = -1;
        trail.push_back(l);
    };
    while (ok && propagated < trail.size()) {
        const int lit = -trail[propagated++];
        zb::zb_vector<Watch>& ws = watch_list(lit);
        std::size_t i = 0, j = 0;
        const std::size_t n = ws.size();
        while (ok && i < n) {
            const Watch w = ws[i++];
            const signed char b = values[w.blocking_literal];
            if (b > 0) {
                ws[j++] = w;
                continue;
            }
            Clause* c = w.clause;
            // For a binary clause the blocking literal is the whole rest, so its value decides
            // without reading the clause.
            if (w.size == 2) {
                ws[j++] = w;
                if (chain) inst_chain.push_back(c);
                if (b < 0) {
                    ok = false;
                } else {
                    assign(w.blocking_literal);
                }
                continue;
            }
            int* lits = c->lits();
            // Moves the falsified literal to position 1, leaving the other watch in position 0.
            if (lits[0] == lit) std::swap(lits[0], lits[1]);
            const int other = lits[0];
            const signed char u = values[other];
            if (u > 0) {
                ws[j++] = Watch{c, other, w.size};
                continue;
            }
            int k = 0, r = 0;
            const signed char v = replacement_watch(c, k, r);
            // A true replacement only becomes the new blocking literal and the watch stays here.
            // An unassigned one takes over the watch: the entry is not copied back, and since r
            // differs from lit, the list that grows is not the one being compacted.
            if (v >= 0) {
                c->pos = k;
                if (v > 0) {
                    ws[j++] = Watch{c, r, w.size};
                } else {
                    lits[1] = r;
                    lits[k] = lit;
                    watch_literal(r, lit, c);
                }
                continue;
            }
            // No replacement is left: the clause either forces its other watch or, if that is
            // false too, is the conflict.
            ws[j++] = w;
            if (chain) inst_chain.push_back(c);
            if (u == 0) {
                assign(other);
            } else {
                ok = false;
            }
        }
        while (i < n) ws[j++] = ws[i++];
        // The loop above has kept the entries not visited after a conflict, so only watches that
        // moved to another literal disappear.
        ws.resize(j);
    }
    return ok;
}

// Returns true when the clause was shortened. For (1 2 3 4) and literal 1 it assumes 1, -2, -3 and
// -4; a conflict shows that 1 implies (2 3 4), and the clause itself covers the case where 1 is
// false.
bool InternalState::instantiate_candidate(int lit, Clause* c) {
    if (c->garbage()) return false;
    bool found = false;
    int unassigned = 0;
    for (int other : *c) {
        // Earlier candidates may have shortened this clause or assigned its variables, so the
        // conditions from collection are tested again.
        if (other == lit) found = true;
        const signed char v = val(other);
        if (v > 0) return false;
        if (v == 0) {
            if (!flags(other).active_var()) return false;
            ++unassigned;
        }
    }
    if (!found || unassigned < 3) return false;

    // Everything below this mark must already be propagated, because the undo resets `propagated`
    // to it as well.
    const std::size_t before = trail.size();
    c->set(Clause::f_instantiated);
    const Level root = control[0];
    control.push_back(Level{0, static_cast<int>(trail.size()), 0, 2147483647});
    auto assign = [&](int l) {
        values[l] = 1;
        values[-l] = -1;
        trail.push_back(l);
    };
    assign(lit);
    for (int other : *c) {
        if (other != lit && val(other) == 0) assign(-other);
    }
    const bool ok = inst_propagate();
    const bool chain = lrat();
    if (ok) {
        inst_chain.clear();
    } else if (chain && !inst_chain.empty()) {
        // The last entry is the clause that failed. Its literals seed the seen flags, which then
        // select the reasons the proof needs.
        Clause* conflicting = inst_chain.back();
        inst_chain.pop_back();
        lrat_chain.push_back(conflicting->id);
        for (int other : *conflicting) {
            Flags& f = flags(other);
            if (!f.has(Flags::seen)) {
                f.set(Flags::seen);
                analyzed.push_back(other);
            }
        }
    }
    while (trail.size() > before) {
        const int l = trail.back();
        trail.pop_back();
        values[l] = 0;
        values[-l] = 0;
        // Trail and reasons shrink in step, newest first. The assumed literals lie below the
        // propagated ones and have no reason, so inst_chain is empty once they are reached.
        if (!ok && chain && !inst_chain.empty()) {
            Clause* reason = inst_chain.back();
            inst_chain.pop_back();
            if (flags(l).has(Flags::seen)) {
                lrat_chain.push_back(reason->id);
                for (int other : *reason) {
                    Flags& f = flags(other);
                    if (!f.has(Flags::seen)) {
                        f.set(Flags::seen);
                        analyzed.push_back(other);
                    }
                }
                flags(l).clear(Flags::seen);
            }
        }
    }
    propagated = before;
    control.clear();
    control.push_back(root);
    if (ok) return false;

    if (chain) {
        // The trial assumed `lit`; in the proof the old clause derives it from the negated rest,
        // and it is needed only if the conflict depends on `lit`.
        if (flags(lit).has(Flags::seen)) lrat_chain.push_back(c->id);
        // The literals of the clause are given by negating the shortened clause and need no unit.
        // Flags still set after this belong to literals false at the root, whose unit ids join the
        // chain.
        for (int other : *c) flags(other).clear(Flags::seen);
        for (int other : analyzed) {
            Flags& f = flags(other);
            if (!f.has(Flags::seen)) {
                f.set(Flags::seen);
            } else {
                lrat_chain.push_back(unit_ids[vlit(-other)]);
            }
        }
        clear_analyzed_literals();
        // The chain was collected from the conflict backwards; a proof checker needs the units
        // first and the conflicting clause last.
        std::reverse(lrat_chain.begin(), lrat_chain.end());
    }
    inst_chain.clear();
    // The old watches go while the first two literals are still the watched ones; new ones are set
    // after the removal, which may change those positions.
    unwatch_clause(c);
    strengthen_clause(c, lit);
    watch_literal((*c)[0], (*c)[1], c);
    watch_literal((*c)[1], (*c)[0], c);
    lrat_chain.clear();
    return true;
}

void InternalState::instantiate(Instantiator& inst) {
    profile_wrapper profile(profiles, profile_module::instantiate);
    init_watches();
    connect_watches(false);
    // Trials start from a completely propagated root, so pending units are handled on the new
    // watch lists first.
    if (propagated < trail.size() && !propagate()) learn_empty_clause();
    std::int64_t removed = 0;
    // Candidates are taken from the back, last collected first; on termination or inconsistency
    // the rest stay in the list untried.
    while (!inconsistent && !terminated_asynchronously(1) && !inst.candidates.empty()) {
        const Instantiator::Candidate cand = inst.candidates.back();
        inst.candidates.pop_back();
        // An earlier success or root propagation may have made the variable inactive since it was
        // collected.
        if (!flags(cand.lit).active_var()) continue;
        if (instantiate_candidate(cand.lit, cand.clause)) ++removed;
    }
    stats.instantiated += removed;
    report('I');
    reset_watches();
}

}  // namespace cdst
