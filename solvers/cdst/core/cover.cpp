// Covered clause elimination: an irredundant clause is extended by the
// literals unit propagation over the other irredundant clauses makes false
// (asymmetric literal addition) and by the literals common to all resolution
// partners of one of its literals that are not satisfied twice (covered
// literal addition). When the extension becomes an asymmetric tautology the
// clause is removed; when it becomes blocked it is removed and the steps of
// the extension go to the extension stack, whose witnesses rebuild a model.
// Assignments are written straight into the value array on one temporary
// level and undone after every attempt.
#include <algorithm>

#include "core/services/log.h"
#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

using p = param_id;

// Transient in one round: every literal of the clause has a frozen variable.
constexpr Clause::flag f_cover_frozen = static_cast<Clause::flag>(1u << 7);

// Clauses tried before first, then the shorter ones: the round takes the
// schedule from its back, so untried long clauses go first.
bool clause_covered_or_smaller(const Clause* a, const Clause* b) {
    const bool ca = a->has(Clause::f_covered), cb = b->has(Clause::f_covered);
    if (ca != cb) return ca;
    return a->size < b->size;
}

bool clause_smaller_size(const Clause* a, const Clause* b) { return a->size < b->size; }

}  // namespace

// One object serves the whole round, so its vectors keep their storage between clauses. Undoing an
// attempt relies on `added`: a literal assigned without being pushed there would stay assigned.
// `covered` is a subset of `added`; literals found by propagation are in `added` alone.
struct Coveror {
    zb::zb_vector<int> added;  // literals made false, the trail of the attempt
    std::int64_t asymmetric_count = 0;
    zb::zb_vector<int> extend;  // records: 0, witness, clause literals
    std::int64_t covered_count = 0;
    zb::zb_vector<int> covered;       // the clause plus covered additions
    zb::zb_vector<int> intersection;  // scratch of covered literal addition
    // Places of the first unprocessed literal in `added` and `covered`.
    std::size_t next_added = 0, next_covered = 0;
};

// Makes `lit` false as a consequence of propagation. It is not put in `covered`, so it gets no
// place in the extension records. The covered cursor restarts because the new value may satisfy a
// resolution partner a second time, and a literal tried in vain before can then succeed.
void InternalState::asymmetric_literal_addition(int lit, Coveror& cov) {
    values[lit] = -1;
    values[-lit] = 1;
    cov.added.push_back(lit);
    ++cov.asymmetric_count;
    ++stats.cover_asymmetric_added;
    cov.next_covered = 0;
}

// Records the clause as it stands, with `lit` as witness. With `covered` holding 3, 5, -7 and
// `lit` 5 the record is 0 5 3 -7; cover_clause relies on the witness coming right after the 0.
void InternalState::cover_push_extension(int lit, Coveror& cov) {
    cov.extend.push_back(0);
    cov.extend.push_back(lit);
    for (int other : cov.covered) {
        if (other != lit) cov.extend.push_back(other);
    }
}

// The record must be written before the loop, since it has to hold the clause without the literals
// this step adds. Those literals are unassigned here: the caller skips false ones and partners
// with a second true literal.
void InternalState::covered_literal_addition(int lit, Coveror& cov) {
    cover_push_extension(lit, cov);
    for (int other : cov.intersection) {
        values[other] = -1;
        values[-other] = 1;
        cov.covered.push_back(other);
        cov.added.push_back(other);
        ++cov.covered_count;
        ++stats.cover_covered_added;
    }
    cov.next_covered = 0;
}

// Visits the clauses watching the false literal `lit` and returns true when one of them has no
// literal left that is not false. A unit clause makes its last literal true by adding the negation
// as a false literal. `ignore` is the candidate itself: its own literals are being made false, so
// it would clash with itself and look redundant.
bool InternalState::cover_propagate_asymmetric(int lit, Clause* ignore, Coveror& cov) {
    ++stats.cover_propagations;
    zb::zb_vector<Watch>& ws = watch_list(lit);
    std::size_t i = 0, j = 0;
    const std::size_t n = ws.size();
    bool clash = false;
    while (!clash && i < n) {
        const Watch w = ws[i++];
        if (w.clause == ignore) {
            ws[j++] = w;
            continue;
        }
        if (values[w.blocking_literal] > 0) {
            ws[j++] = w;
            continue;
        }
        Clause* c = w.clause;
        // The watch is not copied back, which drops it from the list.
        if (c->garbage()) continue;
        // The watch alone decides a binary clause: the blocking literal is its other literal, and
        // the test above has shown that it is not true.
        if (w.size == 2) {
            const signed char b = values[w.blocking_literal];
            ws[j++] = w;
            if (b < 0) {
                clash = true;
            } else {
                asymmetric_literal_addition(-w.blocking_literal, cov);
            }
            continue;
        }
        int* lits = c->lits();
        // Moves `lit` to place 1, so place 0 holds the other watched literal.
        if (lits[0] == lit) std::swap(lits[0], lits[1]);
        const int other = lits[0];
        const signed char u = values[other];
        if (u > 0) {
            ws[j++] = Watch{c, other, w.size};
            continue;
        }
        int k = 0, r = 0;
        // A result of 0 or more means that `r`, at place `k`, is not false. If `r` is true, the
        // watch stays here with `r` as blocking literal. If it is unassigned, `r` and `lit` trade
        // places and the watch goes to the list of `r`, so it is not copied back here.
        const signed char v = replacement_watch(c, k, r);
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
        ws[j++] = w;
        if (u == 0) {
            asymmetric_literal_addition(-other, cov);
        } else {
            clash = true;
        }
    }
    while (i < n) ws[j++] = ws[i++];
    // After a clash the unvisited watches have been moved down first, or the resize would cut them
    // off. With n = 8, i = 3 and j = 2, five watches move to places 2 to 6 and the list keeps 7.
    ws.resize(j);
    return clash;
}

// Resolves the extended clause on `lit` with the clauses holding -lit. Partners with a second true
// literal give tautologies and do not count. If none is left the clause is blocked on `lit` and
// the result is true; otherwise the literals shared by the remaining partners are added.
bool InternalState::cover_propagate_covered(int lit, Coveror& cov) {
    // A frozen literal is not used as a witness, so model rebuilding does not flip its variable
    // through these records.
    if (frozen(lit)) return false;
    ++stats.cover_propagations;
    zb::zb_vector<Clause*>& os = occs(-lit);
    bool first = true, stop = false;
    for (std::size_t i = 0; !stop && i < os.size(); ++i) {
        Clause* d = os[i];
        if (d->garbage()) continue;
        bool twice = false;
        for (int other : *d) {
            // -lit is true because `lit` is false, so it has to be left out of the search for a
            // second true literal.
            if (other != -lit && values[other] > 0) {
                twice = true;
                break;
            }
        }
        if (twice) continue;
        if (first) {
            first = false;
            for (int other : *d) {
                if (other == -lit || values[other] < 0) continue;
                cov.intersection.push_back(other);
                mark(other);
            }
            // This partner adds nothing outside the extension, so the intersection stays empty
            // whatever the other partners hold.
            if (cov.intersection.empty()) stop = true;
            continue;
        }
        // Between partners the marks match the intersection exactly. This loop unmarks what the
        // partner shares, so a literal still marked below is missing from it and is dropped, while
        // an unmarked one is marked again and kept. With intersection 4, 5 and partner literals 5,
        // 6, literal 4 goes and 5 stays.
        for (int other : *d) {
            if (other == -lit || values[other] < 0) continue;
            if (marked(other) > 0) unmark(other);
        }
        std::size_t keep = 0;
        for (int other : cov.intersection) {
            if (marked(other) > 0) {
                unmark(other);
            } else {
                mark(other);
                cov.intersection[keep++] = other;
            }
        }
        cov.intersection.resize(keep);
        if (keep == 0) {
            // Brings the partner that emptied the intersection to the front, so a later try on
            // this list meets it early. With i = 2, A B C D becomes C A B D.
            std::rotate(os.begin(), os.begin() + static_cast<std::ptrdiff_t>(i),
                        os.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            stop = true;
        }
    }
    // No partner got past the test for a second true literal, which includes the case of no
    // partners at all.
    if (first) {
        cover_push_extension(lit, cov);
        return true;
    }
    if (!cov.intersection.empty()) covered_literal_addition(lit, cov);
    // The marks are shared with other code and with the next call, so they must be cleared before
    // the intersection is.
    for (int other : cov.intersection) unmark(other);
    cov.intersection.clear();
    return false;
}

// Must be called at the root level, since the end of the attempt cuts `control` back to its first
// entry. Returns true when the extension made the clause redundant; a clause already satisfied is
// also marked garbage, but gives false and is not counted as covered.
bool InternalState::cover_clause(Clause* c, Coveror& cov) {
    for (int lit : *c) {
        if (val(lit) > 0) {
            mark_garbage(c);
            return false;
        }
    }
    const Level root = control[0];
    control.push_back(Level{0, static_cast<int>(trail.size()), 0, 2147483647});
    for (int lit : *c) {
        // Literals that are already false add nothing and stay out of the extension records.
        if (val(lit) != 0) continue;
        asymmetric_literal_addition(lit, cov);
        cov.covered.push_back(lit);
    }
    // `cov` is reused, so the cursors still hold the places of the previous clause.
    cov.next_added = cov.next_covered = 0;
    bool success = false;
    for (;;) {
        // Propagation runs until `added` is used up before a covered step is tried. Consequences
        // need no record, and they can satisfy more partners.
        if (cov.next_added < cov.added.size()) {
            const int lit = cov.added[cov.next_added++];
            if (cover_propagate_asymmetric(lit, c, cov)) {
                success = true;
                break;
            }
        } else if (cov.next_covered < cov.covered.size()) {
            const int lit = cov.covered[cov.next_covered++];
            if (cover_propagate_covered(lit, cov)) {
                success = true;
                break;
            }
        } else {
            break;
        }
    }
    if (success) {
        ++stats.covered;
        // With no covered step taken, the other clauses imply this one and a model needs no
        // repair. Once a step was taken its record is needed, even if the success came from a
        // clash in propagation.
        if (cov.extend.empty()) {
            ++stats.cover_asymmetric;
            mark_garbage(c);
        } else {
            ++stats.cover_blocked;
            mark_garbage(c);
            if (external != nullptr) {
                bool after_zero = false;
                // Turns a record such as 0 5 3 -7 into the stack entries 0 5 0 5 3 -7: the witness
                // between zeros, then the whole clause including the witness.
                for (int e : cov.extend) {
                    if (e == 0) {
                        after_zero = true;
                        continue;
                    }
                    if (after_zero) {
                        external->push_zero_on_extension_stack();
                        external->push_witness_literal_on_extension_stack(e);
                        external->push_zero_on_extension_stack();
                        after_zero = false;
                    }
                    external->push_clause_literal_on_extension_stack(e);
                }
            }
        }
    }
    for (int lit : cov.added) {
        values[lit] = 0;
        values[-lit] = 0;
    }
    control.clear();
    control.push_back(root);
    cov.added.clear();
    cov.extend.clear();
    cov.covered.clear();
    return success;
}

std::int64_t InternalState::cover_round() {
    if (inconsistent) return 0;
    init_watches();
    connect_watches(true);

    const int rel = cdst_param::get_int(p::cover_rel_eff) / 1000;
    std::int64_t effort = static_cast<std::int64_t>(rel) * stats.search_propagations;
    effort = std::max<std::int64_t>(effort, cdst_param::get_int(p::cover_min_eff));
    effort = std::min<std::int64_t>(effort, cdst_param::get_int(p::cover_max_eff));
    // This floor comes last and can exceed the configured maximum: with a maximum of 1000 and 600
    // active variables the effort is 1200.
    effort = std::max<std::int64_t>(effort, 2 * stats.active);
    const std::int64_t limit = stats.cover_propagations + effort;
    const int min_size = cdst_param::get_int(p::cover_min_clause_limit);
    const int max_size = cdst_param::get_int(p::cover_max_clause_limit);

    init_occs();
    zb::zb_vector<Clause*> schedule;
    for (Clause* c : clauses) {
        if (c->garbage() || c->redundant()) continue;
        bool satisfied = false, all_frozen = true;
        for (int lit : *c) {
            if (fixed_true(lit)) satisfied = true;
            if (!frozen(lit)) all_frozen = false;
        }
        if (satisfied) {
            mark_garbage(c);
            continue;
        }
        // Such a clause can be left out of the occurrence lists without missing a partner, because
        // resolution is tried on unfrozen literals and it has none. The flag tells the second pass
        // to skip it.
        if (all_frozen) {
            c->set(f_cover_frozen);
            continue;
        }
        for (int lit : *c) occs(lit).push_back(c);
        if (c->size >= min_size && c->size <= max_size && !c->has(Clause::f_covered)) schedule.push_back(c);
    }
    // While untried clauses remain, the tried ones are added behind them. When none remain, the
    // flags are cleared and a new sweep begins.
    const bool fresh = !schedule.empty();
    for (Clause* c : clauses) {
        if (c->garbage() || c->redundant()) continue;
        const bool was_frozen = c->has(f_cover_frozen);
        c->clear(f_cover_frozen);
        if (was_frozen || c->size < min_size || c->size > max_size) continue;
        if (fresh) {
            if (c->has(Clause::f_covered)) schedule.push_back(c);
        } else {
            c->clear(Clause::f_covered);
            schedule.push_back(c);
        }
    }
    std::stable_sort(schedule.begin(), schedule.end(), clause_covered_or_smaller);
    for (int idx = 1; idx <= max_var; ++idx) {
        if (!flags(idx).active_var()) continue;
        for (const int lit : {-idx, idx}) {
            zb::zb_vector<Clause*>& os = occs(lit);
            std::stable_sort(os.begin(), os.end(), clause_smaller_size);
        }
    }

    std::int64_t removed = 0;
    {
        Coveror cov;
        // The limit is tested between clauses, so an attempt once begun runs to its end.
        while (!terminated_asynchronously() && !schedule.empty() && stats.cover_propagations < limit) {
            Clause* c = schedule.back();
            schedule.pop_back();
            if (c->garbage()) continue;
            // Set before the attempt, so a later round starts with the clauses this one did not
            // reach.
            c->set(Clause::f_covered);
            if (cover_clause(c, cov)) ++removed;
        }
    }
    reset_occs();
    clear_watches();
    reset_watches();
    return removed;
}

bool InternalState::cover() {
    if (!cdst_param::get_bool(p::cover_use) || inconsistent || terminated_asynchronously() ||
        stats.current.irredundant == 0)
        return false;
    if (cdst_param::get_bool(p::restore_flush)) return false;
    start_simplifier(profile_module::cover, mode_cover);
    ++stats.cover_calls;
    // Pending root assignments are propagated over the full set of watches first. If that gives a
    // conflict, the empty clause is learned and cover_round returns 0 at once.
    if (propagated < trail.size()) {
        init_watches();
        connect_watches(false);
        if (!propagate()) learn_empty_clause();
        clear_watches();
        reset_watches();
    }
    const std::int64_t removed = cover_round();
    stop_simplifier(profile_module::cover, mode_cover);
    if (opts.report_all || removed > 0) report('c');
    return removed > 0;
}

}  // namespace cdst
