// Failed-literal probing: roots of the binary implication graph are assigned
// alone at level 1 and propagated, binary clauses first. A conflict makes
// the negation of its dominator in the probing implication tree a root unit
// (and the negations of the dominator's ancestors up to the probe). A literal
// implied by a longer clause gets its dominator as parent and, by default,
// the hyper-binary resolvent (-dominator | literal) as reason.
#include <algorithm>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

using p = param_id;

// Runs rounds that assign one literal at level 1, propagate it, and either backtrack or turn the
// conflict into root units. probing tests limits and counters to decide whether to start; probe
// finishes root propagation, simplifies, drives the rounds and sets the next limit. Propagation
// has two positions on the trail: probe_propagated for binary clauses runs ahead of propagated for
// longer ones. next_reason and lrat_chain carry the reason and the proof ids into probe_assign, so
// they must be filled before the assignment that uses them and emptied after it.
bool InternalState::probing() const {
    if (!opts.probe_use) return false;
    if (!preprocessing && !opts.inprocessing) return false;
    if (stats.probe_phases != 0 && stats.reductions == last.probe_reductions) return false;
    return limits.probe <= stats.conflicts;
}

void InternalState::probe(bool update_limits) {
    if (inconsistent) return;
    if (level() > 0) backtrack(0);
    if (!propagate()) {
        learn_empty_clause();
        return;
    }
    ++stats.probe_phases;
    decompose();
    if (ternary()) decompose();
    mark_duplicated_binary_clauses_as_garbage();
    const auto rounds = cdst_param::get_int(p::probe_rounds);
    for (int round = 0; round < rounds; ++round)
        if (!probe_round()) break;
    decompose();
    last.probe_propagations = stats.search_propagations;
    if (update_limits) {
        // The wait grows with each phase: with an interval of 5000 and probe_phases at 2, the next
        // probing is due 15000 conflicts from now. Storing the reductions also holds it back until
        // another one has happened.
        limits.probe = stats.conflicts + cdst_param::get_int(p::probe_interval) * (stats.probe_phases + 1);
        last.probe_reductions = stats.reductions;
    }
}

// Judges the clause under the current assignment, not by its size: (1 | 2 | 3) with 3 false counts
// as the binary clause (1 | 2). The outputs are written only when it returns true.
bool InternalState::is_binary_clause(const Clause* c, int& a, int& b) const {
    if (c->garbage()) return false;
    int found = 0;
    int lits[2] = {0, 0};
    for (int lit : *c) {
        const signed char v = val(lit);
        if (v > 0) return false;
        if (v < 0) continue;
        if (found == 2) return false;
        lits[found++] = lit;
    }
    if (found != 2) return false;
    a = lits[0];
    b = lits[1];
    return true;
}

void InternalState::count_binary_occurrences() {
    init_noccs();
    for (const Clause* c : clauses) {
        int a = 0, b = 0;
        if (!is_binary_clause(c, a, b)) continue;
        ++noccs(a);
        ++noccs(b);
    }
}

void InternalState::sort_probes() {
    // noccs(-a) counts the binary clauses that assigning a triggers. The order is ascending
    // because next_probe takes from the back, so the literal with the most implications goes
    // first.
    std::stable_sort(probes.begin(), probes.end(), [this](int a, int b) {
        return static_cast<std::uint64_t>(noccs(-a)) < static_cast<std::uint64_t>(noccs(-b));
    });
}

void InternalState::generate_probes() {
    count_binary_occurrences();
    for (int idx = 1; idx <= max_var; ++idx) {
        const bool pos = noccs(idx) > 0;
        const bool neg = noccs(-idx) > 0;
        // A root occurs in binary clauses in one polarity only, and the probe is the opposite
        // literal, which triggers them: if variable 4 occurs only in (-4 | 7), then 4 is probed.
        if (pos == neg) continue;
        const int probe_lit = neg ? idx : -idx;
        // The stamp is the value of stats.all.fixed when the literal was last assigned above level
        // 0. Until another variable is fixed, the literal is not probed again.
        if (probe_stamps[vlit(probe_lit)] >= stats.all.fixed) continue;
        probes.push_back(probe_lit);
    }
    sort_probes();
    reset_noccs();
    probes.shrink_to_fit();
}

// Rechecks left-over probes against the current binary clauses: a variable may have been fixed,
// stopped being a root, or become a root in the other polarity, in which case the probe is
// flipped.
void InternalState::flush_probes() {
    count_binary_occurrences();
    std::size_t j = 0;
    for (int lit : probes) {
        if (!flags(lit).active_var()) continue;
        const bool pos = noccs(lit) > 0;
        const bool neg = noccs(-lit) > 0;
        if (pos == neg) continue;
        const int probe_lit = pos ? -lit : lit;
        if (probe_stamps[vlit(probe_lit)] >= stats.all.fixed) continue;
        probes[j++] = probe_lit;
    }
    probes.resize(j);
    sort_probes();
    reset_noccs();
    probes.shrink_to_fit();
}

int InternalState::next_probe() {
    bool generated = false;
    for (;;) {
        // Generates at most once per call, so the loop ends with 0 when even a fresh list has
        // nothing to offer.
        if (probes.empty()) {
            if (generated) return 0;
            generate_probes();
            generated = true;
            continue;
        }
        const int lit = probes.back();
        probes.pop_back();
        if (!flags(lit).active_var() || probe_stamps[vlit(lit)] >= stats.all.fixed) continue;
        return lit;
    }
}

void InternalState::probe_assign(int lit, int parent) {
    const int idx = vidx(lit);
    const int lvl = level();
    Var& v = var_table[static_cast<std::size_t>(idx)];
    v.level = lvl;
    v.trail = static_cast<int>(trail.size());
    v.reason = lvl > 0 ? next_reason : nullptr;
    next_reason = nullptr;
    // Stored as seen from the positive literal, and probe_parent turns the sign back. Assigning -5
    // with parent 3 stores -3, so probe_parent(-5) gives 3 and probe_parent(5) gives -3.
    parents[static_cast<std::size_t>(idx)] = lit < 0 ? -parent : parent;
    if (lvl == 0) learn_unit_clause(lit);
    values[lit] = 1;
    values[-lit] = -1;
    trail.push_back(lit);
    if (lvl > 0) probe_stamps[vlit(lit)] = static_cast<int>(stats.all.fixed);
}

void InternalState::probe_assign_decision(int lit) {
    control.push_back(Level{lit, static_cast<int>(trail.size()), 0, 2147483647});
    probe_assign(lit, 0);
}

// Builds the chain for a unit derived at level 0: the unit ids of the other literals, then the
// reason itself. It reads next_reason, so it must run before probe_assign resets it.
void InternalState::probe_lrat_for_units(int lit) {
    if (!lrat() || level() > 0 || next_reason == nullptr) return;
    for (int x : *next_reason) {
        if (x == lit || val(x) == 0) continue;
        lrat_chain.push_back(unit_ids[vlit(val(x) > 0 ? x : -x)]);
    }
    lrat_chain.push_back(next_reason->id);
}

void InternalState::probe_propagate2() {
    while (probe_propagated < trail.size()) {
        const int t = trail[probe_propagated++];
        zb::zb_vector<Watch>& ws = watch_list(-t);
        for (std::size_t i = 0; i < ws.size(); ++i) {
            const Watch w = ws[i];
            if (w.size != 2 || w.clause->garbage()) continue;
            const int b = w.blocking_literal;
            const signed char v = val(b);
            if (v > 0) continue;
            if (v < 0) {
                conflict = w.clause;
                continue;
            }
            next_reason = w.clause;
            probe_lrat_for_units(b);
            probe_assign(b, t);
            lrat_chain.clear();
        }
    }
}

bool InternalState::probe_propagate() {
    profile_wrapper profile(profiles, profile_module::propagate);
    probe_propagated = propagated;
    const std::size_t start = probe_propagated;
    while (conflict == nullptr) {
        if (probe_propagated < trail.size()) {
            probe_propagate2();
            continue;
        }
        if (propagated >= trail.size()) break;
        const int f = -trail[propagated++];
        std::size_t j = 0;
        // Indexed access: resolvents learned on the way may append watches
        // to this very list.
        for (std::size_t i = 0; i < watch_list(f).size(); ++i) {
            const Watch w = watch_list(f)[i];
            watch_list(f)[j++] = w;
            if (w.size == 2 || val(w.blocking_literal) > 0) continue;
            Clause* c = w.clause;
            if (c->garbage()) continue;
            int* lits = c->lits();
            // One of the two watched literals is f, so the XOR cancels it and leaves the other
            // without a branch.
            const int other = lits[0] ^ lits[1] ^ f;
            if (val(other) > 0) {
                watch_list(f)[j - 1].blocking_literal = other;
                continue;
            }
            const int size = c->size;
            int found = 0;
            // The search resumes at the saved position and wraps around to slot 2. Slots 0 and 1
            // are the watched ones, so found == 0 can stand for no replacement.
            for (int k = c->pos; k < size && found == 0; ++k)
                if (val(lits[k]) >= 0) found = k;
            for (int k = 2; k < c->pos && found == 0; ++k)
                if (val(lits[k]) >= 0) found = k;
            if (found != 0) {
                c->pos = found;
                const int r = lits[found];
                // A true replacement only becomes the blocking literal and the watch stays. An
                // unassigned one takes over the watch, and --j drops the entry just copied from
                // this list.
                if (val(r) > 0) {
                    watch_list(f)[j - 1].blocking_literal = r;
                } else {
                    lits[found] = f;
                    lits[0] = other;
                    lits[1] = r;
                    watch_literal(r, other, c);
                    --j;
                }
                continue;
            }
            if (val(other) < 0) {
                conflict = c;
                // Goes on after a conflict so that the remaining watches are copied too; the
                // resize below would otherwise cut them off.
                continue;
            }
            if (level() == 1) {
                // hyper_binary_resolve expects the implied literal in slot 0 and a false one in
                // slot 1, and it leaves next_reason set for probe_assign.
                lits[0] = other;
                lits[1] = f;
                const int parent = hyper_binary_resolve(c);
                probe_assign(other, parent);
            } else {
                next_reason = c;
                probe_lrat_for_units(other);
                probe_assign(other, 0);
                lrat_chain.clear();
            }
            // Drains the binary implications of the new literal before the next long clause is
            // examined, which keeps binary clauses first.
            probe_propagate2();
        }
        watch_list(f).resize(j);
    }
    stats.probe_propagations += static_cast<std::int64_t>(probe_propagated - start);
    return conflict == nullptr;
}

int InternalState::probe_parent(int lit) const {
    const int stored = parents[static_cast<std::size_t>(vidx(lit))];
    return lit < 0 ? -stored : stored;
}

// Finds the closest common ancestor of two true literals by replacing the later one on the trail
// with its parent. With 1 implying 2 and 3, 2 implying 4, and trail 1, 2, 3, 4, the pair (4, 3)
// becomes (3, 2), then (2, 1), and 1 is returned because it has no parent.
int InternalState::probe_dominator(int a, int b) {
    while (a != b) {
        int l = a, k = b;
        if (var(l).trail > var(k).trail) std::swap(l, k);
        if (probe_parent(l) == 0) return l;
        a = l;
        b = probe_parent(k);
    }
    return a;
}

// Appends the antecedents of `reason` below `dom`, each before the clause
// that uses it, then the reason itself. An explicit stack: implication
// chains at level 1 can be as long as the trail.
void InternalState::probe_dominator_lrat(int dom, Clause* reason) {
    if (!lrat() || dom == 0) return;
    struct frame {
        Clause* clause;
        int next;
    };
    zb::zb_vector<frame> stack;
    stack.push_back(frame{reason, 0});
    while (!stack.empty()) {
        // Fetched anew in each pass: a push may move the frames, so this reference must not be
        // used after one.
        frame& top = stack.back();
        if (top.next == top.clause->size) {
            lrat_chain.push_back(top.clause->id);
            stack.pop_back();
            continue;
        }
        const int x = (*top.clause)[top.next++];
        if (val(x) >= 0 || -x == dom) continue;
        Flags& f = flags(x);
        if (f.has(Flags::seen)) continue;
        f.set(Flags::seen);
        analyzed.push_back(-x);
        const Var& v = var(x);
        if (v.level > 0) {
            if (v.reason != nullptr && v.reason != decision_reason && v.reason != external_reason)
                stack.push_back(frame{v.reason, 0});
        } else {
            lrat_chain.push_back(unit_ids[vlit(-x)]);
        }
    }
}

int InternalState::hyper_binary_resolve(Clause* reason) {
    int* lits = reason->lits();
    int dom = -lits[1];
    next_reason = reason;
    if (reason->size == 2) return dom;
    int counted = 0;
    for (int k = 2; k < reason->size; ++k) {
        const int x = lits[k];
        if (var(x).level == 0) continue;
        if (dom != -x) dom = probe_dominator(dom, -x);
        ++counted;
    }
    // The other literals are all false at level 0, so the clause already acts as a binary one and
    // stays the reason; no resolvent is needed.
    if (counted == 0) return dom;
    if (opts.probe_hbr) {
        // If the reason contains -dom, the resolvent is a part of it and replaces it. For (5 | -3
        // | -2) with probe 2 implying 3, the dominator is 2 and (-2 | 5) makes the long clause
        // garbage; it must then be irredundant if the long clause was.
        bool contained = false;
        for (int k = 1; k < reason->size; ++k)
            if (lits[k] == -dom) contained = true;
        const bool red = !contained || reason->redundant();
        const int implied = lits[0];
        clause.clear();
        clause.push_back(-dom);
        clause.push_back(implied);
        probe_dominator_lrat(dom, reason);
        if (lrat()) clear_analyzed_literals();
        Clause* c = new_hyper_binary_resolved_clause(red, 2);
        next_reason = c;
        if (red) c->set(Clause::f_hyper);
        clause.clear();
        lrat_chain.clear();
        if (contained) mark_garbage(reason);
    } else if (lrat()) {
        // Without a resolvent there is no clause id to cite for dom implying lits[0], so the chain
        // is kept for failed_literal to fetch.
        probe_dominator_lrat(dom, reason);
        clear_analyzed_literals();
        set_probehbr_lrat(dom, lits[0]);
    }
    return dom;
}

void InternalState::failed_literal(int probe_lit) {
    profile_wrapper profile(profiles, profile_module::analyze);
    ++stats.failed;
    if (conflict == nullptr) return;
    int dom = 0;
    for (int lit : *conflict) {
        if (var(lit).level == 0) continue;
        if (dom == 0) {
            dom = -lit;
        } else if (dom != -lit) {
            dom = probe_dominator(dom, -lit);
        }
    }
    // The chain and the path below need the reasons and parents of level 1, so both are built
    // before backtracking and before new root assignments overwrite them.
    probe_dominator_lrat(dom, conflict);
    if (lrat()) clear_analyzed_literals();
    zb::zb_vector<int> path;
    // Collects the ancestors from the dominator up to the probe. With 1 implying 2 and 2 implying
    // 3 as dominator, path is 2, 1; if the probe itself is the dominator, it stays empty.
    for (int l = dom; l != probe_lit && l != 0;) {
        l = probe_parent(l);
        if (l != 0) path.push_back(l);
    }
    backtrack(0);
    conflict = nullptr;
    probe_assign(-dom, 0);
    lrat_chain.clear();
    if (!probe_propagate()) {
        learn_empty_clause();
        conflict = nullptr;
    }
    int prev = dom;
    for (int ancestor : path) {
        if (inconsistent) break;
        // Once prev is false, its parent must be false too. A true ancestor therefore contradicts
        // the formula, an unassigned one becomes a new unit, and one already false needs no step.
        const signed char v = val(ancestor);
        if (v > 0) {
            get_probehbr_lrat(ancestor, prev);
            learn_empty_clause();
        } else if (v == 0) {
            get_probehbr_lrat(ancestor, prev);
            probe_assign(-ancestor, 0);
            lrat_chain.clear();
            if (!probe_propagate()) {
                learn_empty_clause();
                conflict = nullptr;
            }
        }
        prev = ancestor;
    }
}

bool InternalState::probe_round() {
    if (inconsistent || terminated_asynchronously()) return false;
    start_simplifier(profile_module::probe, mode_probe);
    std::int64_t budget = (cdst_param::get_int(p::probe_rel_eff) / 1000) *
                          (stats.search_propagations - last.probe_propagations);
    budget = std::max<std::int64_t>(budget, cdst_param::get_int(p::probe_min_eff));
    budget = std::min<std::int64_t>(budget, cdst_param::get_int(p::probe_max_eff));
    // The clamped budget gets twice the active variables on top, so a round has some allowance
    // even when little search happened since the last probing.
    const std::int64_t limit = stats.probe_propagations + budget + 2 * stats.active;
    const std::int64_t failed_before = stats.failed;
    if (!probes.empty()) flush_probes();
    // Comes after flush_probes, which still filters by the stamps of the previous round. From here
    // on -1 makes each literal eligible again.
    for (int idx = 1; idx <= max_var; ++idx) probe_stamps[vlit(idx)] = probe_stamps[vlit(-idx)] = -1;
    propagated = probe_propagated = trail.size();
    init_probehbr_lrat();
    while (!inconsistent && !terminated_asynchronously() && stats.probe_propagations < limit) {
        const int probe_lit = next_probe();
        if (probe_lit == 0) break;
        probe_assign_decision(probe_lit);
        if (probe_propagate()) {
            backtrack(0);
        } else {
            failed_literal(probe_lit);
        }
        clean_probehbr_lrat();
    }
    if (!inconsistent && propagated < trail.size()) {
        if (propagate()) {
            sort_watches();
        } else {
            learn_empty_clause();
        }
    }
    stop_simplifier(profile_module::probe, mode_probe);
    report('p');
    // Another round is worthwhile only if this one found a failed literal, since new units can
    // expose further ones.
    return !inconsistent && stats.failed > failed_before;
}

// Chains of binary clauses (-a | b) that were not learned, kept per pair of
// literals only while hyper-binary resolvents are off in internal LRAT mode.
bool InternalState::probehbr_in_use() const { return lrat() && !opts.probe_hbr; }

void InternalState::init_probehbr_lrat() {
    if (probehbr_in_use()) probehbr_chains.reserve(64);
}

void InternalState::clean_probehbr_lrat() {
    if (probehbr_in_use()) probehbr_chains.clear();
}

void InternalState::set_probehbr_lrat(int a, int b) {
    if (!probehbr_in_use()) return;
    const std::uint64_t key = (static_cast<std::uint64_t>(vlit(a)) << 32) | static_cast<std::uint64_t>(vlit(b));
    // Moves the ids away and empties lrat_chain, so that the assignment that follows does not
    // carry them along.
    probehbr_chains[key].assign(lrat_chain.begin(), lrat_chain.end());
    lrat_chain.clear();
}

// Prepares the proof that a is false, given that a implies b and -b is a root unit: the stored
// chain for the pair, if there is one, followed by the id of that unit. -b must therefore have
// been learned before the call.
void InternalState::get_probehbr_lrat(int a, int b) {
    if (!probehbr_in_use()) return;
    const std::uint64_t key = (static_cast<std::uint64_t>(vlit(a)) << 32) | static_cast<std::uint64_t>(vlit(b));
    lrat_chain.clear();
    if (auto it = probehbr_chains.find(key); it != probehbr_chains.end())
        lrat_chain.assign(it->second.begin(), it->second.end());
    lrat_chain.push_back(unit_ids[vlit(-b)]);
}

}  // namespace cdst
