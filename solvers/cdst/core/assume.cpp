// Assumptions, the constraint clause, failed cores and flipping.
#include <algorithm>
#include <climits>

#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/internal.h"

namespace cdst {

namespace {

// Keeps the temporary conditions of a solve, assumptions and one constraint clause, and explains
// afterwards which assumptions caused a failure. Their variables are frozen on entry and melted on
// reset, so the counts stay balanced. The explanation is computed on the first call of failed, by
// walking from the failure through reasons to assigned literals that have none. A second part
// works on an existing assignment and tests or changes the value of one variable while keeping the
// clauses satisfied. It first brings the watches up to date with the trail.
constexpr unsigned saturated = UINT_MAX;

std::uint32_t assumed_bit(int lit) { return lit > 0 ? Flags::assumed_pos : Flags::assumed_neg; }
std::uint32_t failed_bit(int lit) { return lit > 0 ? Flags::failed_pos : Flags::failed_neg; }

}  // namespace

void InternalState::freeze(int lit) {
    // The count stops at its maximum instead of wrapping to 0, which would release a variable
    // still in use.
    unsigned& c = frozen_counts[static_cast<std::size_t>(vidx(lit))];
    if (c != saturated) ++c;
}

void InternalState::melt(int lit) {
    const auto i = static_cast<std::size_t>(vidx(lit));
    unsigned& c = frozen_counts[i];
    // A saturated count no longer tells how many references exist, so it is never lowered. A count
    // of 0 is left alone to prevent wrapping below zero.
    if (c == saturated || c == 0) return;
    // The last reference stays while the variable is observed, even if the caller gives up its
    // own.
    if (c == 1 && observed_counts[i] != 0) return;
    --c;
}

void InternalState::assume(int lit) {
    Flags& f = flags(lit);
    // A repeated assumption is ignored, so it is frozen once and melted once. The bit depends on
    // the sign, which allows both x and -x to be assumed; failing handles that clash.
    if (f.has(assumed_bit(lit))) return;
    f.set(assumed_bit(lit));
    assumptions.push_back(lit);
    freeze(lit);
}

void InternalState::reset_assumptions() {
    for (int lit : assumptions) {
        flags(lit).clear(assumed_bit(lit) | failed_bit(lit));
        melt(lit);
    }
    assumptions.clear();
    // With no assumptions left there is nothing to explain, so failed must not start an analysis.
    failed_marked = true;
}

// The analysis runs on the first query and its marks are reused by later ones. It reads the
// assignment and reasons of the failure, so these must still be in place at that time.
bool InternalState::failed(int lit) {
    if (!failed_marked) {
        failing();
        failed_marked = true;
    }
    return flags(lit).has(failed_bit(lit));
}

// Collects literals until a 0 closes the clause, then simplifies it at the root level. Duplicates
// and root-false literals are removed; a tautology or a root-true literal drops the clause. With 8
// false at the root, 3, -5, 3, 8, 0 leaves (3, -5).
void InternalState::constrain(int lit) {
    if (lit != 0) {
        constraint.push_back(lit);
        return;
    }
    if (level() > 0) backtrack(0);
    bool drop = false;
    std::size_t j = 0;
    for (std::size_t i = 0; i < constraint.size(); ++i) {
        const int l = constraint[i];
        signed char& m = marks[static_cast<std::size_t>(vidx(l))];
        const signed char sign = l < 0 ? -1 : 1;
        if (m == sign) continue;
        if (m == -sign || fixed(l) > 0) {
            drop = true;
            break;
        }
        if (fixed(l) < 0) continue;
        m = sign;
        constraint[j++] = l;
    }
    // The marks are shared with other procedures and must be zero again, including after an early
    // exit from the loop above.
    for (std::size_t i = 0; i < j; ++i) marks[static_cast<std::size_t>(vidx(constraint[i]))] = 0;
    for (std::size_t i = j; i < constraint.size(); ++i) marks[static_cast<std::size_t>(vidx(constraint[i]))] = 0;
    constraint.resize(j);
    // Must be tested before the empty case: a clause that is already satisfied imposes nothing,
    // whereas one whose literals are all false at the root makes the constraint fail.
    if (drop) {
        constraint.clear();
        return;
    }
    if (constraint.empty()) {
        constraint_failed = true;
        return;
    }
    for (int l : constraint) freeze(l);
}

void InternalState::reset_constraint() {
    for (int lit : constraint) melt(lit);
    constraint.clear();
    constraint_failed = false;
}

namespace {

// Decisions and external propagations carry placeholder reasons, compared by address. They have no
// antecedents to walk through, so the analysis treats them as end points.
bool real_reason(const InternalState& s, const Clause* r) {
    return r != nullptr && r != s.decision_reason && r != s.external_reason;
}

}  // namespace

// Walks a false literal back to the decided assumptions it depends on. The
// chain receives, children first, the unit ids of root-level literals and the
// ids of the reasons resolved; a decided assumption's negation goes to
// `clause`. An explicit stack replaces the recursion over reasons.
void InternalState::assume_analyze_literal(int lit) {
    struct frame {
        int lit;
        int next;
    };
    zb::zb_vector<frame> stack;
    auto enter = [&](int l) {
        Flags& f = flags(l);
        // The seen flag prevents repeated work on shared antecedents, and also stops the walk when
        // a reason lists its own propagated literal.
        if (f.has(Flags::seen)) return;
        f.set(Flags::seen);
        analyzed.push_back(l);
        const Var& v = var(l);
        if (v.level == 0) {
            lrat_chain.push_back(unit_ids[vlit(-l)]);
        } else if (real_reason(*this, v.reason)) {
            stack.push_back(frame{l, 0});
        } else {
            clause.push_back(l);
        }
    };
    enter(lit);
    while (!stack.empty()) {
        frame& top = stack.back();
        const Clause* r = var(top.lit).reason;
        if (top.next < r->size) {
            // The position is advanced before enter is called, because enter may grow the stack
            // and so invalidate the reference top.
            const int other = (*r)[top.next++];
            enter(other);
            continue;
        }
        // A reason is added once all its literals have been handled, so the chain lists
        // antecedents before the clause that needs them.
        lrat_chain.push_back(r->id);
        stack.pop_back();
    }
}

void InternalState::assume_analyze_reason(int lit, Clause* reason) {
    for (int other : *reason) {
        if (other != lit) assume_analyze_literal(other);
    }
    lrat_chain.push_back(reason->id);
}

// Marks the assumptions that together force the unsatisfiable answer, walking
// back from the failure through reason clauses to decided assumptions. Under
// LRAT the walk also collects the chain that justifies the core clause.
void InternalState::failing() {
    profile_wrapper profile(profiles, profile_module::analyze);
    clause.clear();
    lrat_chain.clear();
    constraint_chains.clear();
    int first = 0;
    // Under a failed constraint the search starts from the negation of each constraint literal,
    // since all of them together rule the constraint out.
    if (constraint_failed) {
        for (int c : constraint) {
            Flags& f = flags(c);
            if (f.has(Flags::seen)) continue;
            f.set(Flags::seen);
            analyzed.push_back(-c);
        }
    } else {
        int root = 0;
        int clash = 0;
        for (int lit : assumptions) {
            if (values[lit] >= 0) continue;
            const Var& v = var(lit);
            // An assumption false at the root fails alone, so it takes precedence over the other
            // cases and ends the scan.
            if (v.level == 0) {
                root = lit;
                break;
            }
            // The assumption is false without a clause behind it, so the opposite literal was put
            // on the trail directly. Both signs are then marked as the failed pair.
            if (!real_reason(*this, v.reason)) {
                clash = lit;
                break;
            }
            // Without a simpler case, the false assumption on the lowest level is used, as its
            // reason depends on the fewest levels.
            if (first == 0 || v.level < var(first).level) first = lit;
        }
        const int failed_lit = root != 0 ? root : clash != 0 ? clash : first;
        if (failed_lit == 0) return;
        flags(failed_lit).set(failed_bit(failed_lit));
        if (root != 0) return;
        if (clash != 0) {
            flags(-clash).set(failed_bit(-clash));
            return;
        }
        flags(first).set(Flags::seen);
        analyzed.push_back(-first);
        clause.push_back(-first);
    }
    if (!lrat()) {
        // analyzed serves as the work list and grows inside the loop, hence the index. It holds
        // true literals: one with a reason contributes the negations of its other literals, and
        // one without is marked as failed.
        for (std::size_t i = 0; i < analyzed.size(); ++i) {
            const int lit = analyzed[i];
            const Var& v = var(lit);
            if (v.level == 0) continue;
            if (real_reason(*this, v.reason)) {
                for (int other : *v.reason) {
                    Flags& f = flags(other);
                    if (f.has(Flags::seen)) continue;
                    f.set(Flags::seen);
                    analyzed.push_back(-other);
                }
            } else {
                clause.push_back(-lit);
                flags(lit).set(failed_bit(lit));
            }
        }
        clear_analyzed_literals();
    } else if (constraint_failed) {
        // The flags set for the seeds would stop the walks below at once, so they are cleared
        // first.
        clear_analyzed_literals();
        zb::zb_vector<int> core;
        for (int c : constraint) {
            assume_analyze_literal(c);
            for (int l : clause) {
                // Several constraint literals can lead to the same assumption. The failed bit
                // keeps it from entering the core twice.
                if (flags(-l).has(failed_bit(-l))) continue;
                core.push_back(l);
                flags(-l).set(failed_bit(-l));
            }
            clause.clear();
            // Clearing between literals makes each walk complete, so its chain stands on its own
            // without relying on an earlier one.
            clear_analyzed_literals();
            constraint_chains.push_back(lrat_chain);
            lrat_chain.clear();
        }
        clause = core;
    } else {
        assume_analyze_reason(-first, var(first).reason);
        for (int l : clause) flags(-l).set(failed_bit(-l));
        clear_analyzed_literals();
    }
    clear_analyzed_literals();
    // The core clause holds the negations of the failed assumptions; with a
    // failed constraint one such clause per constraint literal is derived.
    const bool check = external != nullptr && external->has_solution();
    if (constraint_failed) {
        for (std::size_t i = 0; i < constraint.size(); ++i) {
            // The constraint literal is added for the duration of one check and removed again, so
            // the core itself is shared by all rounds.
            clause.push_back(-constraint[i]);
            if (check) external->check_solution_on_learned_clause();
            if (lrat() && i < constraint_chains.size()) {
                const zb::zb_vector<unsigned>& chain = constraint_chains[i];
                lrat_chain.insert(lrat_chain.end(), chain.begin(), chain.end());
            }
            lrat_chain.clear();
            clause.pop_back();
        }
    } else {
        if (check) external->check_solution_on_learned_clause();
    }
    lrat_chain.clear();
    clause.clear();
}

// ---- flipping -------------------------------------------------------------------

void InternalState::proper_gate() {
    // Catches up on trail literals not yet handled and moves long-clause watches from false
    // literals to non-false ones where possible. flip and flippable rely on this, because they
    // inspect only the watches of the variable in question.
    while (full_propagated < trail.size()) {
        const int lit = -trail[full_propagated++];
        zb::zb_vector<Watch>& ws = watch_list(lit);
        std::size_t j = 0;
        for (std::size_t i = 0; i < ws.size(); ++i) {
            const Watch w = ws[i];
            if (w.size == 2) {
                ws[j++] = w;
                continue;
            }
            Clause* c = w.clause;
            if (c->garbage()) continue;
            // The clause's other watched literal, found by XOR regardless of which of the two
            // positions lit has.
            const int other = (*c)[0] ^ (*c)[1] ^ lit;
            if (values[other] > 0) {
                ws[j++] = w;
                continue;
            }
            // The search resumes at the saved position and wraps round to 2, so repeated visits do
            // not rescan the same false literals.
            int k = c->pos;
            int found = -1;
            for (int s = k; s < c->size && found < 0; ++s) {
                if (values[(*c)[s]] >= 0) found = s;
            }
            for (int s = 2; s < k && found < 0; ++s) {
                if (values[(*c)[s]] >= 0) found = s;
            }
            if (found < 0) {
                ws[j++] = w;
                continue;
            }
            c->pos = found;
            const int r = (*c)[found];
            (*c)[0] = other;
            (*c)[1] = r;
            (*c)[found] = lit;
            // r is not false while lit is, so this appends to a different list and the compaction
            // of ws is not disturbed.
            watch_literal(r, lit, c);
        }
        ws.resize(j);
    }
}

// Inverts the value of an assigned variable if the clauses watched by its true literal stay
// satisfied without it. Returns false and leaves the assignment as it was if some clause depends
// on it.
bool InternalState::flip(int ilit) {
    const int idx = vidx(ilit);
    if (flags(idx).status() > Flags::active) return false;
    if (full_propagated < trail.size()) proper_gate();
    const int lit = values[idx] > 0 ? idx : -idx;
    zb::zb_vector<Watch>& ws = watch_list(lit);
    // Binary clauses are checked first, as they have no replacement literal. A failure here
    // returns before any watch has been moved.
    for (const Watch& w : ws) {
        if (w.size == 2 && values[w.blocking_literal] <= 0) return false;
    }
    std::size_t j = 0;
    std::size_t i = 0;
    bool ok = true;
    for (; i < ws.size(); ++i) {
        const Watch w = ws[i];
        if (w.size == 2) {
            ws[j++] = w;
            continue;
        }
        Clause* c = w.clause;
        if (c->garbage()) continue;
        const int other = (*c)[0] ^ (*c)[1] ^ lit;
        // The other watched literal already satisfies the clause, so lit may become false and stay
        // watched.
        if (values[other] > 0) {
            ws[j++] = w;
            continue;
        }
        int found = -1;
        for (int s = c->pos; s < c->size && found < 0; ++s) {
            // lit is still true at this point but is about to become false, so it cannot serve as
            // its own replacement.
            if (values[(*c)[s]] >= 0 && (*c)[s] != lit) found = s;
        }
        for (int s = 2; s < c->pos && found < 0; ++s) {
            if (values[(*c)[s]] >= 0 && (*c)[s] != lit) found = s;
        }
        if (found < 0) {
            ok = false;
            break;
        }
        c->pos = found;
        const int r = (*c)[found];
        (*c)[0] = other;
        (*c)[1] = r;
        (*c)[found] = lit;
        watch_literal(r, lit, c);
    }
    if (!ok) {
        // Watches not yet visited are kept, and those already moved are valid under the unchanged
        // assignment, so an abandoned attempt leaves the lists consistent.
        for (; i < ws.size(); ++i) ws[j++] = ws[i];
        ws.resize(j);
        return false;
    }
    ws.resize(j);
    values[lit] = -1;
    values[-lit] = 1;
    // The trail entry is replaced in place, so level and position stay the same. Flipping 4,
    // assigned at position 17, makes 4 false, -4 true and trail[17] equal to -4.
    trail[static_cast<std::size_t>(var(idx).trail)] = -lit;
    return true;
}

// Answers the question of flip without changing the assignment or moving watches. What it updates
// are search hints: the saved position and the blocking literal.
bool InternalState::flippable(int ilit) {
    const int idx = vidx(ilit);
    if (flags(idx).status() > Flags::active) return false;
    if (full_propagated < trail.size()) proper_gate();
    const int lit = values[idx] > 0 ? idx : -idx;
    for (Watch& w : watch_list(lit)) {
        if (values[w.blocking_literal] > 0) continue;
        if (w.size == 2) return false;
        Clause* c = w.clause;
        if (c->garbage()) continue;
        int other = (*c)[0] ^ (*c)[1] ^ lit;
        if (values[other] <= 0) {
            int found = -1;
            for (int s = c->pos; s < c->size && found < 0; ++s) {
                // A true literal is required here, since the clause must remain satisfied once lit
                // turns false.
                if (values[(*c)[s]] > 0) found = s;
            }
            for (int s = 2; s < c->pos && found < 0; ++s) {
                if (values[(*c)[s]] > 0) found = s;
            }
            if (found < 0) return false;
            c->pos = found;
            other = (*c)[found];
        }
        // Storing the true literal that was found lets the next query pass this clause by the test
        // at the top of the loop, without reading its literals.
        w.blocking_literal = other;
    }
    return true;
}

}  // namespace cdst
