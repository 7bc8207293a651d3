// Vivification: the negations of a clause's literals are assumed one after
// the other and propagated over the other clauses. A conflict or a literal
// of the clause made true shows that the assumed prefix is already implied,
// so the clause is removed (or replaced by the shorter clause); a literal
// made false, or one whose truth leads to a conflict, is dropped. Clauses
// are ordered so that consecutive ones share their leading assumptions,
// which stay on the trail.
#include <algorithm>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

// vivify_assume passes a null reason, so null counts as a decision here. Root literals set by
// vivify_assign have a null reason too, so callers test the level as well.
bool is_decision_reason(const InternalState& s, const Clause* r) {
    return r == nullptr || r == s.decision_reason || r == s.external_reason;
}

}  // namespace

// State of one round: `sorted` holds the current clause's literals that are not false at the root,
// `schedule` is consumed from its back, and `stack` is the worklist of vivify_analyze_redundant.
struct Vivifier {
    zb::zb_vector<int> sorted;
    bool redundant_mode = false;
    zb::zb_vector<Clause*> schedule;
    zb::zb_vector<Clause*> stack;
};

// Strict total order: higher count first, then smaller variable index, then the positive literal.
// Different literals do not tie, so equal literal sets sort to equal sequences, which the
// duplicate check and the reuse of assumptions rely on.
bool InternalState::vivify_more_noccs(int a, int b) {
    const std::int64_t na = noccs(a);
    const std::int64_t nb = noccs(b);
    if (na != nb) return na > nb;
    if (vidx(a) != vidx(b)) return vidx(a) < vidx(b);
    return a > b;
}

// The budget follows the search propagations since the last vivification; the upper bound is
// applied last and so wins over the lower. With vivify_rel_eff 2000 and 50000 new propagations, e
// starts as 100000. The redundant round gets a whole multiple of the clamped e, without a second
// clamp.
void InternalState::vivify() {
    if (inconsistent || terminated_asynchronously() || stats.current.irredundant == 0) return;
    start_simplifier(profile_module::vivify, mode_vivify);
    std::int64_t e = static_cast<std::int64_t>(opts.vivify_rel_eff / 1000) *
                     (stats.search_propagations - last.vivify_propagations);
    e = std::max<std::int64_t>(e, opts.vivify_min_eff);
    e = std::min<std::int64_t>(e, opts.vivify_max_eff);
    vivify_round(false, e);
    vivify_round(true, static_cast<std::int64_t>(opts.vivify_redundant_eff / 1000) * e);
    stop_simplifier(profile_module::vivify, mode_vivify);
    last.vivify_propagations = stats.search_propagations;
}

// With `once` at 1, redundant clauses already vivified are skipped; at 2, irredundant ones too. A
// redundant clause without the keep flag must meet both the glue and the size limit.
bool InternalState::consider_to_vivify_clause(const Clause* c, bool redundant_mode, int once) const {
    if (c->garbage() || c->redundant() != redundant_mode) return false;
    if (once >= 1 && c->redundant() && c->has(Clause::f_vivified)) return false;
    if (once >= 2 && !c->redundant() && c->has(Clause::f_vivified)) return false;
    if (c->redundant() && !c->keep() && !(c->glue <= limits.kept_glue && c->size <= limits.kept_size)) return false;
    return true;
}

void InternalState::vivify_round(bool redundant_mode, std::int64_t effort) {
    if (inconsistent || terminated_asynchronously()) return;
    // Sorting literals below changes which two stand in the watched positions, so the old watch
    // lists must go before it; connect_watches rebuilds them afterwards.
    if (!watches.empty()) clear_watches();
    // "cdst.vivify_once" read once per round: it does not change meanwhile.
    const auto once = cdst_param::get_int(param_id::vivify_once);
    init_noccs();
    for (const Clause* c : clauses) {
        if (!consider_to_vivify_clause(c, redundant_mode, once)) continue;
        // Short clauses weigh more: size 2 adds 1024 to each of its literals, size 3 adds 512,
        // size 11 adds 2, and size 12 or more adds 1.
        const std::int64_t w = c->size < 12 ? (std::int64_t{1} << (12 - c->size)) : 1;
        for (int lit : *c) noccs(lit) += w;
    }
    Vivifier v;
    v.redundant_mode = redundant_mode;
    auto more = [this](int a, int b) { return vivify_more_noccs(a, b); };
    for (Clause* c : clauses) {
        if (c->size <= 2 || !consider_to_vivify_clause(c, redundant_mode, once)) continue;
        std::sort(c->begin(), c->end(), more);
        v.schedule.push_back(c);
    }
    v.schedule.shrink_to_fit();
    // Duplicates (same sorted literals) go before any propagation.
    std::stable_sort(v.schedule.begin(), v.schedule.end(), [](const Clause* a, const Clause* b) {
        const int n = std::min(a->size, b->size);
        for (int i = 0; i < n; ++i)
            if ((*a)[i] != (*b)[i]) return (*a)[i] < (*b)[i];
        return a->size > b->size;
    });
    {
        std::size_t j = 0;
        Clause* prev = nullptr;
        for (Clause* c : v.schedule) {
            // Equal clauses are neighbours now, and the first of them is kept. Where one clause is
            // the start of another, the longer precedes, so (1 2 3) after (1 2 3 4) fails the size
            // test and stays.
            if (prev != nullptr && c->size >= prev->size && std::equal(prev->begin(), prev->end(), c->begin())) {
                mark_garbage(c);
                continue;
            }
            v.schedule[j++] = c;
            prev = c;
        }
        if (j != v.schedule.size()) {
            v.schedule.resize(j);
            v.schedule.shrink_to_fit();
        }
    }
    // Clauses are taken from the back, so the greatest goes first: those with f_vivify, then low
    // glue (redundant) or small size (irredundant), then literals with high counts. The literal
    // comparison also brings clauses with a common start together, which lets their assumptions be
    // shared.
    std::stable_sort(v.schedule.begin(), v.schedule.end(), [this](const Clause* a, const Clause* b) {
        const bool fa = a->has(Clause::f_vivify);
        const bool fb = b->has(Clause::f_vivify);
        // a later than b: a is "smaller" and goes nearer the front.
        if (fa != fb) return !fa && fb;
        if (a->redundant()) {
            if (a->glue != b->glue) return a->glue > b->glue;
        } else if (a->size != b->size) {
            return a->size > b->size;
        }
        const int n = std::min(a->size, b->size);
        for (int i = 0; i < n; ++i)
            if ((*a)[i] != (*b)[i]) return vivify_more_noccs((*b)[i], (*a)[i]);
        return false;
    });
    const std::int64_t limit = stats.vivify_propagations + effort;
    connect_watches(!redundant_mode);
    if (!inconsistent && !propagate()) learn_empty_clause();
    while (!inconsistent && !terminated_asynchronously() && !v.schedule.empty() &&
           stats.vivify_propagations < limit) {
        Clause* c = v.schedule.back();
        v.schedule.pop_back();
        vivify_clause(v, c);
    }
    if (level() > 0) backtrack(0);
    if (!inconsistent) {
        reset_noccs();
        // Clauses left when the budget runs out get priority in the next round, unless flagged
        // ones remain: flagging the rest as well would cancel the lead of those still waiting.
        bool prioritised = false;
        for (const Clause* c : v.schedule) prioritised = prioritised || c->has(Clause::f_vivify);
        if (!prioritised)
            for (Clause* c : v.schedule) c->set(Clause::f_vivify);
    }
    clear_watches();
    connect_watches(false);
    if (!inconsistent) {
        // The rebuilt lists have not been visited for the root literals, so both cursors go back
        // to the start of the trail.
        propagated = probe_propagated = 0;
        if (!propagate()) learn_empty_clause();
    }
    last.vivify_propagations = stats.search_propagations;
    report(redundant_mode ? 'w' : 'v');
}

// At the root the reason is dropped and the literal is recorded as a unit clause, whose id later
// proof chains cite. The trail index is read before the push, so it is the literal's own position.
void InternalState::vivify_assign(int lit, Clause* reason) {
    const int lvl = level();
    Var& v = var(lit);
    v.level = lvl;
    v.trail = static_cast<int>(trail.size());
    v.reason = lvl > 0 ? reason : nullptr;
    if (lvl == 0) learn_unit_clause(lit);
    values[lit] = 1;
    values[-lit] = -1;
    trail.push_back(lit);
}

void InternalState::vivify_assume(int lit) {
    control.push_back(Level{lit, static_cast<int>(trail.size()), 0, 2147483647});
    vivify_assign(lit, nullptr);
}

// Two cursors run over the trail: probe_propagated serves binary clauses and is exhausted before
// propagated takes the next literal to the longer ones. On false, the clause is left in
// `conflict`, and the caller must reset it and backtrack.
bool InternalState::vivify_propagate() {
    profile_wrapper profile(profiles, profile_module::propagate);
    const std::size_t start = propagated;
    probe_propagated = propagated;
    for (;;) {
        if (probe_propagated < trail.size()) {
            const int t = trail[probe_propagated++];
            zb::zb_vector<Watch>& ws = watch_list(-t);
            for (std::size_t i = 0; i < ws.size(); ++i) {
                const Watch w = ws[i];
                if (w.size != 2 || w.clause->garbage()) continue;
                const int x = w.blocking_literal;
                const signed char v = val(x);
                if (v > 0) continue;
                if (v < 0) {
                    conflict = w.clause;
                    continue;
                }
                build_chain_for_units(x, w.clause, false);
                vivify_assign(x, w.clause);
                lrat_chain.clear();
            }
            continue;
        }
        if (conflict != nullptr || propagated == probe_propagated) break;
        const int t = trail[propagated++];
        const int f = -t;
        zb::zb_vector<Watch>& ws = watch_list(f);
        std::size_t j = 0;
        std::size_t i = 0;
        for (; i < ws.size(); ++i) {
            const Watch w = ws[i];
            ws[j++] = w;
            if (w.size == 2 || val(w.blocking_literal) > 0) continue;
            Clause* c = w.clause;
            if (c->garbage()) {
                --j;
                continue;
            }
            // The clause under test must not propagate: with -a and -b assumed, (a b c) would
            // imply c by itself and seem redundant.
            if (c == ignored_clause) continue;
            int* lits = c->lits();
            // f is one of the first two literals, so the XOR cancels it and leaves the other: -3
            // and 5 with f = -3 give 5.
            const int other = lits[0] ^ lits[1] ^ f;
            if (val(other) > 0) {
                ws[j - 1].blocking_literal = other;
                continue;
            }
            int found = 0;
            // The search resumes at the last replacement's position and then wraps round to 2.
            // Replacements have an index of at least 2, so 0 can mean none.
            for (int k = c->pos; k < c->size && found == 0; ++k)
                if (val(lits[k]) >= 0) found = k;
            for (int k = 2; k < c->pos && found == 0; ++k)
                if (val(lits[k]) >= 0) found = k;
            if (found != 0) {
                c->pos = found;
                const int r = lits[found];
                if (val(r) > 0) {
                    ws[j - 1].blocking_literal = r;
                } else {
                    lits[0] = other;
                    lits[1] = r;
                    lits[found] = f;
                    watch_literal(r, f, c);
                    --j;
                }
                continue;
            }
            if (val(other) < 0) {
                conflict = c;
                ++i;
                break;
            }
            build_chain_for_units(other, c, false);
            vivify_assign(other, c);
            lrat_chain.clear();
        }
        for (; i < ws.size(); ++i) ws[j++] = ws[i];
        ws.resize(j);
    }
    stats.vivify_propagations += static_cast<std::int64_t>(probe_propagated - start);
    return conflict == nullptr;
}

// Appends the antecedents of `reason` (all but `lit`) before the reason
// itself. An explicit stack: implication chains can be as long as the trail.
void InternalState::vivify_build_lrat(int lit, Clause* reason) {
    // A frame remembers how far its clause has been read, so an id is appended after the ids it
    // depends on. A `lit` of 0 skips no literal, as a conflict clause needs. Seen marks last until
    // clear_analyzed_literals, so a second call before that does not repeat reasons.
    struct frame {
        int lit;
        Clause* clause;
        int next;
    };
    zb::zb_vector<frame> stack;
    stack.push_back(frame{lit, reason, 0});
    while (!stack.empty()) {
        frame& top = stack.back();
        if (top.next == top.clause->size) {
            lrat_chain.push_back(top.clause->id);
            stack.pop_back();
            continue;
        }
        const int x = (*top.clause)[top.next++];
        if (x == top.lit) continue;
        Flags& f = flags(x);
        if (f.has(Flags::seen)) continue;
        f.set(Flags::seen);
        analyzed.push_back(x);
        const Var& v = var(x);
        if (val(x) == 0) continue;
        if (v.level > 0) {
            // The push may move the frames, so `top` must not be used after it.
            if (!is_decision_reason(*this, v.reason)) stack.push_back(frame{x, v.reason, 0});
        } else {
            lrat_chain.push_back(unit_ids[vlit(-x)]);
        }
    }
}

// Follows reasons from `start` back to the decisions and marks the variables above the root as
// seen. only_binary survives if no visited clause, `start` included, has more than two literals.
// The caller clears the marks.
void InternalState::vivify_analyze_redundant(Vivifier& v, Clause* start, bool& only_binary) {
    only_binary = true;
    v.stack.clear();
    v.stack.push_back(start);
    while (!v.stack.empty()) {
        Clause* d = v.stack.back();
        v.stack.pop_back();
        if (d->size > 2) only_binary = false;
        for (int x : *d) {
            const Var& r = var(x);
            if (val(x) == 0 || r.level == 0) continue;
            Flags& f = flags(x);
            if (f.has(Flags::seen)) continue;
            f.set(Flags::seen);
            analyzed.push_back(x);
            if (!is_decision_reason(*this, r.reason)) v.stack.push_back(r.reason);
        }
    }
}

// True when the literals of c other than `lit` are false and each is fixed at the root or a
// decision the analysis reached, so no assumption proved unneeded.
bool InternalState::vivify_all_decisions(const Clause* c, int lit) const {
    for (int x : *c) {
        if (x == lit) continue;
        if (val(x) >= 0) return false;
        const Var& r = var(x);
        if (r.level == 0) continue;
        if (!is_decision_reason(*this, r.reason) || !flags(x).has(Flags::seen)) return false;
    }
    return true;
}

// Collects in `clause` the literals that the derivation used. With -a, -b and -c assumed for (a b
// c d) and a conflict that goes back to -a and -c, the result is (a c). An empty result tells
// vivify_clause to leave c as it is.
void InternalState::vivify_post_process_analysis(const Clause* c, int lit) {
    clause.clear();
    if (vivify_all_decisions(c, lit)) return;
    for (int x : *c) {
        if (x == lit) {
            clause.push_back(x);
            continue;
        }
        const Var& r = var(x);
        if (val(x) < 0 && r.level > 0 && is_decision_reason(*this, r.reason) && flags(x).has(Flags::seen))
            clause.push_back(x);
    }
}

// Replaces c by the literals in `clause`, which must not be empty. A single literal becomes a root
// assignment and is propagated at once.
void InternalState::vivify_strengthen(Clause* c) {
    ++stats.vivify_strengthened;
    if (clause.size() == 1) {
        const int unit = clause[0];
        backtrack(0);
        assign_unit(unit);
        if (!propagate()) learn_empty_clause();
    } else {
        // Literals that are not false come first, then false ones from the latest assigned to the
        // earliest, so backtracking frees the front ones soonest.
        std::sort(clause.begin(), clause.end(), [this](int a, int b) {
            const bool fa = val(a) < 0;
            const bool fb = val(b) < 0;
            if (fa != fb) return !fa;
            return var(a).trail > var(b).trail;
        });
        const int l0 = clause[0];
        const int l1 = clause[1];
        const int current = level();
        // Finds a level where the first two literals can be watched. If l0 is false at level 4 and
        // l1 at level 2, n becomes 3, then 1, which frees both. A false l1 may stay if l0 is true
        // at the same or a lower level, since l0 then lasts as long.
        int n = current;
        if (val(l0) < 0) n = var(l0).level - 1;
        if (val(l1) < 0 && !(val(l0) > 0 && var(l0).level <= var(l1).level)) n = var(l1).level - 1;
        if (n < current) backtrack(std::max(n, 0));
        new_clause_as(c);
    }
    clause.clear();
    mark_garbage(c);
    lrat_chain.clear();
}

void InternalState::vivify_clause(Vivifier& v, Clause* c) {
    c->set(Clause::f_vivified);
    c->clear(Clause::f_vivify);
    if (c->garbage()) return;
    v.sorted.clear();
    for (int lit : *c) {
        const int f = fixed(lit);
        if (f > 0) {
            mark_garbage(c);
            return;
        }
        if (f < 0) continue;
        v.sorted.push_back(lit);
    }
    // Propagation swaps literals inside clauses when it moves watches, so the order made at the
    // start of the round may be gone.
    std::sort(v.sorted.begin(), v.sorted.end(), [this](int a, int b) { return vivify_more_noccs(a, b); });
    // Assumptions kept from the previous clause were propagated while c could take part. If c
    // implied one of its own literals, that level must go. A reason clause has one literal that is
    // not false, so the first such literal decides.
    if (level() > 0) {
        for (int lit : *c) {
            if (val(lit) < 0) continue;
            if (val(lit) > 0 && var(lit).reason == c) backtrack(var(lit).level - 1);
            break;
        }
    }
    // Keeps the levels that negate this clause's leading literals. With decisions -a, -b, -d and
    // sorted literals a, b, c, the third level differs and backtrack(2) keeps the first two.
    if (level() > 0) {
        int i = 1;
        bool stopped = false;
        for (int lit : v.sorted) {
            if (control[static_cast<std::size_t>(i)].decision == -lit) {
                if (i == level()) {
                    stopped = true;
                    break;
                }
                ++i;
            } else {
                backtrack(i - 1);
                stopped = true;
                break;
            }
        }
        // Every literal matched a level but decisions of other literals
        // remain above them: they are no assumption of this clause.
        if (!stopped) backtrack(i - 1);
    }
    ignored_clause = c;
    int remove = 0;
    int subsume = 0;
    bool conflicting = false;
    bool only_binary = false;
    bool analysed = false;
    for (int lit : v.sorted) {
        if (subsume != 0) break;
        const signed char value = val(lit);
        if (value == 0) {
            vivify_assume(-lit);
            if (!vivify_propagate()) {
                conflicting = true;
                break;
            }
        } else if (var(lit).level == 0 || is_decision_reason(*this, var(lit).reason)) {
            continue;
        } else if (value > 0) {
            subsume = lit;
            if (v.redundant_mode) break;
        } else {
            remove = lit;
        }
    }
    if (conflicting) {
        // The analysis reads the current assignment, so it must come before the backtrack. The
        // marks are cleared in between because vivify_build_lrat uses the same seen flags.
        if (v.redundant_mode) {
            vivify_analyze_redundant(v, conflict, only_binary);
            analysed = true;
            if (!only_binary) vivify_post_process_analysis(c, -2147483647 - 1);
            clear_analyzed_literals();
            if (lrat()) {
                vivify_build_lrat(0, conflict);
                clear_analyzed_literals();
            }
        }
        backtrack(level() - 1);
        conflict = nullptr;
        ignored_clause = nullptr;
    } else if (subsume != 0 && v.redundant_mode) {
        Clause* reason = var(subsume).reason;
        flags(subsume).set(Flags::seen);
        analyzed.push_back(-subsume);
        vivify_analyze_redundant(v, reason, only_binary);
        analysed = true;
        if (!only_binary) vivify_post_process_analysis(c, subsume);
        clear_analyzed_literals();
        if (lrat()) {
            vivify_build_lrat(subsume, reason);
            clear_analyzed_literals();
        }
        backtrack(level() - 1);
        ignored_clause = nullptr;
    }
    if (conflicting || subsume != 0) {
        ignored_clause = nullptr;
        // An irredundant clause found implied is removed. A redundant one is removed if binary
        // clauses alone imply it; otherwise the clause from the analysis replaces it, or it stays
        // when that is empty.
        if (!v.redundant_mode || only_binary || !analysed) {
            mark_garbage(c);
            ++stats.vivify_subsumed;
        } else if (!clause.empty()) {
            vivify_strengthen(c);
        }
        lrat_chain.clear();
        return;
    }
    int drop = remove;
    // Second try, on the last literal t: the top level is swapped for one where t is true. A
    // conflict shows that the remaining assumptions exclude t, so c can lose it, and t takes
    // precedence over `remove`. The proof needs both c and the conflict clause.
    if (opts.vivify_instant && !v.sorted.empty()) {
        const int t = v.sorted.back();
        if (t != remove && level() > 0) {
            backtrack(level() - 1);
            vivify_assume(t);
            if (!vivify_propagate()) {
                if (lrat()) {
                    vivify_build_lrat(0, c);
                    vivify_build_lrat(0, conflict);
                    clear_analyzed_literals();
                }
                backtrack(level() - 1);
                conflict = nullptr;
                drop = t;
            }
        }
    }
    ignored_clause = nullptr;
    if (drop != 0) {
        clause.clear();
        // Unassigned literals and assumptions stay. Besides `drop`, root literals and others set
        // by propagation are left out.
        for (int x : *c) {
            if (x == drop) continue;
            if (val(x) != 0 && var(x).level == 0) continue;
            if (val(x) != 0 && !is_decision_reason(*this, var(x).reason)) continue;
            clause.push_back(x);
        }
        if (lrat() && lrat_chain.empty()) {
            vivify_build_lrat(0, c);
            clear_analyzed_literals();
        }
        vivify_strengthen(c);
    }
    lrat_chain.clear();
}

}  // namespace cdst
