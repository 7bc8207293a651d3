// Blocked clause elimination: an irredundant clause is blocked on a literal
// when every resolvent on it is a tautology; it is removed and kept on the
// extension stack with that literal as witness. All clauses of a pure
// literal go the same way. Runs between elimination rounds on occurrence
// lists, literals with the fewest negative occurrences first.
#include <algorithm>

#include "core/services/log.h"
#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/external.h"

namespace cdst {

namespace {

// Heap indices carry the sign in the lowest bit: 6 gives 3 and 7 gives -3. It has to stay the
// inverse of vlit(), which block_push() uses to make the index.
int lit_of(unsigned u) {
    const int v = static_cast<int>(u / 2);
    return (u & 1u) != 0 ? -v : v;
}

// One Flags object serves both signs of a variable, so the sign picks the bit. Passing the wrong
// sign silently marks the opposite literal.
std::uint32_t block_bit(int lit) { return lit > 0 ? Flags::block_pos : Flags::block_neg; }
std::uint32_t skip_bit(int lit) { return lit > 0 ? Flags::skip_pos : Flags::skip_neg; }

}  // namespace

// Heap order on live counts: fewer clauses with the negation come first, then fewer clauses with
// the literal itself, then the smaller index. With noccs(-3) == 1 and noccs(-5) == 4, literal 3 is
// popped before 5. The keys are read from noccs at compare time, so a changed count needs an
// update() of the entries it affects.
struct block_more_occs_size {
    InternalState* state;
    bool operator()(unsigned a, unsigned b) const {
        const int la = lit_of(a), lb = lit_of(b);
        const std::int64_t na = state->noccs(-la), nb = state->noccs(-lb);
        if (na != nb) return na > nb;
        const std::int64_t pa = state->noccs(la), pb = state->noccs(lb);
        if (pa != pb) return pa > pb;
        return a > b;
    }
};

// Working state of one block() call. block_literal() fills and empties candidates within a single
// literal, while reschedule hands the removed clauses back to block(), which lowers the counts.
struct Blocker {
    explicit Blocker(InternalState* s) : schedule(block_more_occs_size{s}) {}
    zb::zb_vector<Clause*> candidates;
    zb::zb_vector<Clause*> reschedule;
    heap<block_more_occs_size> schedule;
};

namespace {

void block_push(InternalState& s, Blocker& b, int lit) {
    const auto u = static_cast<unsigned>(InternalState::vlit(lit));
    if (b.schedule.contains(u)) {
        b.schedule.update(u);
    } else {
        b.schedule.push_back(u);
    }
    (void)s;
}

// The clause goes on reschedule even though it becomes garbage, because block() still reads its
// literals to adjust noccs. The pointer must therefore stay readable until that queue is drained.
void block_remove(InternalState& s, Blocker& b, Clause* c, int witness) {
    if (s.external != nullptr) s.external->push_clause_on_extension_stack(c, witness);
    b.reschedule.push_back(c);
    s.mark_garbage(c);
}

// Every resolvent of c on lit is a tautology. The literal that made a
// resolvent tautological moves to the front of its clause, and a clause
// that gave a non-tautological resolvent to the front of the list, so that
// later tests meet them first.
bool is_blocked_clause(InternalState& s, Clause* c, int lit) {
    for (int x : *c) s.mark(x);
    zb::zb_vector<Clause*>& os = s.occs(-lit);
    bool blocked = true;
    for (std::size_t i = 0; i < os.size(); ++i) {
        Clause* d = os[i];
        if (d->garbage()) continue;
        ++s.stats.block_resolutions;
        int* lits = d->lits();
        int found = -1;
        for (int k = 0; k < d->size; ++k) {
            // c holds lit and d holds -lit, so that pair clashes in every resolvent and proves
            // nothing. Only a second clashing pair makes the resolvent a tautology.
            if (lits[k] != -lit && s.marked(lits[k]) < 0) {
                found = k;
                break;
            }
        }
        if (found >= 0) {
            std::rotate(lits, lits + found, lits + found + 1);
            continue;
        }
        // Rotating by one keeps the order of the others: with i == 2, [a, b, d] becomes [d, a, b].
        // Index i is stale afterwards, which is harmless only because the loop ends here.
        std::rotate(os.begin(), os.begin() + static_cast<std::ptrdiff_t>(i), os.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        blocked = false;
        break;
    }
    for (int x : *c) s.unmark(x);
    return blocked;
}

}  // namespace

// Builds occurrence lists and counts over irredundant clauses, schedules literals, then alternates
// between block_literal() and draining the removed clauses, since each removal can make further
// literals blockable. The result reflects blocked clauses only: a round that finds nothing but
// pure literals returns false.
bool InternalState::block() {
    if (!opts.block_use || inconsistent || stats.current.irredundant == 0 || terminated_asynchronously()) return false;
    // Pending root assignments are propagated first, over watches built just for this and torn
    // down again. A conflict here means the formula is unsatisfiable, and the return comes before
    // start_simplifier(), so there is no mode to leave.
    if (propagated < trail.size()) {
        init_watches();
        connect_watches(false);
        if (!propagate()) learn_empty_clause();
        clear_watches();
        reset_watches();
        if (inconsistent) return false;
    }
    start_simplifier(profile_module::block, mode_block);
    ++stats.block_calls;
    mark_satisfied_clauses_as_garbage();
    init_occs();
    init_noccs();
    const std::int64_t blocked_before = stats.blocked;
    const std::int64_t pure_before = stats.all.pure;
    {
        Blocker b(this);
        for (Clause* c : clauses) {
            if (c->garbage() || c->redundant() || c->size <= opts.block_max_clause_limit) continue;
            // Blocking on -lit would have to resolve against this oversized clause of lit, so -lit
            // is the literal to skip.
            for (int lit : *c) flags(lit).set(skip_bit(-lit));
        }
        for (Clause* c : clauses) {
            if (c->garbage() || c->redundant()) continue;
            for (int lit : *c) occs(lit).push_back(c);
        }
        for (int idx = 1; idx <= max_var; ++idx) {
            if (!flags(idx).active_var()) continue;
            noccs(-idx) = static_cast<std::int64_t>(occs(-idx).size());
            noccs(idx) = static_cast<std::int64_t>(occs(idx).size());
        }
        for (int idx = 1; idx <= max_var; ++idx) {
            if (!flags(idx).active_var() || frozen(idx)) continue;
            for (const int lit : {-idx, idx}) {
                Flags& f = flags(lit);
                if (f.has(skip_bit(lit)) || !f.has(block_bit(lit))) continue;
                // The bit is used up on scheduling, so a later call tries this literal again only
                // if the bit has been set anew.
                f.clear(block_bit(lit));
                block_push(*this, b, lit);
            }
        }
        while (!terminated_asynchronously() && !b.schedule.empty()) {
            const int lit = lit_of(b.schedule.pop_front());
            block_literal(b, lit);
            while (!b.reschedule.empty()) {
                Clause* c = b.reschedule.back();
                b.reschedule.pop_back();
                for (int o : *c) {
                    // Losing a clause with o leaves -o one resolution partner fewer, so -o may now
                    // be blocked and is queued again even if it was tried before. Removing (1 -2)
                    // lowers noccs(1) and noccs(-2), which brings back -1 and 2.
                    --noccs(o);
                    const auto neg = static_cast<unsigned>(vlit(-o));
                    if (b.schedule.contains(neg)) {
                        b.schedule.update(neg);
                    } else if (flags(o).active_var() && !frozen(o) && !flags(o).has(skip_bit(-o))) {
                        b.schedule.push_back(neg);
                    }
                    const auto own = static_cast<unsigned>(vlit(o));
                    // noccs(o) is also the tie-breaker in the key of o itself, so that entry has
                    // to move as well.
                    if (b.schedule.contains(own)) b.schedule.update(own);
                }
            }
        }
    }
    // The Blocker's scope has ended by now; its heap compares through noccs and must not be used
    // after this reset.
    reset_noccs();
    reset_occs();
    // Redundant clauses were never in the occurrence lists, so those that mention a newly pure
    // variable still have to be swept out.
    if (stats.all.pure != pure_before) mark_redundant_clauses_with_eliminated_variables_as_garbage();
    if (opts.report_all || stats.blocked > blocked_before) report('b');
    stop_simplifier(profile_module::block, mode_block);
    return stats.blocked > blocked_before;
}

// Tries one literal: removes all its clauses if the negation has none left, otherwise tests a
// filtered set of candidates. It leaves noccs untouched, since block() lowers the counts from
// b.reschedule afterwards.
void InternalState::block_literal(Blocker& b, int lit) {
    // The literal may have changed state between being scheduled and being popped, so this is
    // tested again.
    if (!flags(lit).active_var() || frozen(lit)) return;
    if (noccs(-lit) > opts.block_occur_limit) return;
    ++stats.block_tried;
    if (noccs(-lit) == 0) {
        if (!frozen(lit)) {
            ++stats.pure_literals;
            for (Clause* c : occs(lit)) {
                if (c->garbage()) continue;
                block_remove(*this, b, c, lit);
                ++stats.pured;
            }
            occs(lit).clear();
            occs(lit).shrink_to_fit();
            occs(-lit).clear();
            occs(-lit).shrink_to_fit();
            mark_pure(lit);
            ++stats.pured;
        }
    } else if (noccs(lit) > 0) {
        zb::zb_vector<Clause*>& negs = occs(-lit);
        std::size_t j = 0;
        std::size_t longest = 0;
        // Compacts the list in place, dropping garbage, and finds the longest clause left.
        for (Clause* d : negs) {
            if (d->garbage()) continue;
            negs[j++] = d;
            longest = std::max(longest, static_cast<std::size_t>(d->size));
        }
        negs.resize(j);
        if (negs.empty()) negs.shrink_to_fit();
        if (negs.empty() && noccs(-lit) == 1)
            ZB_LOG_AS(cdst, error, "block_literal_with_one_negative_occ", "Clause {d} is NULL. (lit <%d>", lit);
        // One overlong clause of -lit rules out the whole literal: it cannot just be left out, as
        // a clause is blocked only if its resolvents with all of negs are tautologies.
        if (!negs.empty() && longest <= static_cast<std::size_t>(opts.block_max_clause_limit)) {
            // Candidates: clauses of lit with a literal whose negation occurs
            // in a clause of -lit.
            for (Clause* d : negs)
                for (int x : *d) marks[static_cast<std::size_t>(vidx(x))] |= static_cast<signed char>(x > 0 ? 1 : 2);
            auto neg_marked = [this](int x) {
                const signed char m = marks[static_cast<std::size_t>(vidx(x))];
                return (m & (x > 0 ? 2 : 1)) != 0;
            };
            zb::zb_vector<Clause*>& pos = occs(lit);
            std::size_t k = 0;
            for (Clause* c : pos) {
                if (c->garbage()) continue;
                pos[k++] = c;
                // The size limits only bar a clause from being a candidate; it has already been
                // kept in the list.
                if (c->size < opts.block_min_clause_limit || c->size > opts.block_max_clause_limit) continue;
                for (int x : *c) {
                    if (x != lit && neg_marked(x)) {
                        b.candidates.push_back(c);
                        break;
                    }
                }
            }
            pos.resize(k);
            if (pos.empty()) pos.shrink_to_fit();
            for (Clause* d : negs)
                for (int x : *d) marks[static_cast<std::size_t>(vidx(x))] = 0;
            bool impossible = false;
            // Cheap test for all candidates at once: if some d has no literal besides -lit that
            // clashes with any candidate, its resolvent with each of them is no tautology and none
            // can be blocked. Candidates (1 2) and (1 3) both fail on d = (-1 4).
            if (b.candidates.size() >= 2) {
                for (Clause* c : b.candidates)
                    for (int x : *c) marks[static_cast<std::size_t>(vidx(x))] |= static_cast<signed char>(x > 0 ? 1 : 2);
                for (Clause* d : negs) {
                    bool clash = false;
                    for (int x : *d) clash = clash || (x != -lit && neg_marked(x));
                    if (!clash) impossible = true;
                }
                for (Clause* c : b.candidates)
                    for (int x : *c) marks[static_cast<std::size_t>(vidx(x))] = 0;
            }
            std::int64_t blocked = 0;
            if (!impossible) {
                // The test looks only at clauses of -lit, so removing one candidate does not
                // change the outcome for the next.
                for (Clause* c : b.candidates) {
                    if (!is_blocked_clause(*this, c, lit)) continue;
                    block_remove(*this, b, c, lit);
                    ++blocked;
                }
            }
            b.candidates.clear();
            stats.blocked += blocked;
            if (blocked > 0) flush_occs(lit);
        }
    }
    // The attempt is finished. The early returns at the top leave the bit as it is.
    flags(lit).clear(block_bit(lit));
}

}  // namespace cdst
