// Minimization and shrinking of the learned clause.
#include <algorithm>

#include "solvers/cdst/core/internal.h"
#include "core/services/log.h"
#include "solvers/cdst/core/external.h"

namespace cdst {

namespace {

// Shortens the learned clause in `clause` while its literals are still false on the trail.
// minimize_clause drops each literal whose reasons lead back to kept ones;
// shrink_and_minimize_clause goes level by level and tries to replace all literals of a level by a
// single one, falling back to minimization. Verdicts are shared through variable flags, and
// `minimized` remembers which to reset, so clear_minimized_literals must run last. With LRAT on,
// the ids of the reasons used are collected and appended to lrat_chain in reverse.
bool real_reason(const InternalState& s, const Clause* r) {
    return r != nullptr && r != s.decision_reason && r != s.external_reason;
}

}  // namespace

// Takes the true literal, the negation of the one in the clause, and follows its reason
// recursively. It succeeds when every path ends at level 0 or at a literal flagged keep or
// removable.
bool InternalState::minimize_literal(int lit, int depth) {
    const Var& v = var(lit);
    if (v.level == 0) return true;
    Flags& f = flags(lit);
    if (f.has(Flags::keep) || f.has(Flags::removable)) return true;
    if (f.has(Flags::poison)) return false;
    if (!real_reason(*this, v.reason)) return false;
    const Level& l = control[static_cast<std::size_t>(v.level)];
    // Refuses without a walk: the current level, a literal alone on its level, one no later on the
    // trail than its level's seen_trail, or too deep a recursion. This refusal sets no flag,
    // because it can depend on the depth and a shallower call may still succeed.
    if (v.level == level() || (depth == 0 && l.seen_count <= 1) || l.seen_trail >= v.trail ||
        depth > opts.minimize_depth) {
        return false;
    }
    bool res = true;
    for (int other : *v.reason) {
        if (other == lit) continue;
        if (!minimize_literal(-other, depth + 1)) {
            res = false;
            break;
        }
    }
    f.set(res ? Flags::removable : Flags::poison);
    minimized.push_back(lit);
    return res;
}

// The ids justifying the removal of `lit`, reasons after the reasons they
// depend on. Walked with an explicit stack: implication chains can be far
// longer than the call stack allows. A literal followed by a 0 on the stack
// closes that literal: its reason's id is due once the literals above it
// were handled.
void InternalState::calculate_minimize_chain(int lit) {
    minimize_stack.clear();
    minimize_stack.push_back(lit);
    while (!minimize_stack.empty()) {
        int l = minimize_stack.back();
        minimize_stack.pop_back();
        if (l == 0) {
            l = minimize_stack.back();
            minimize_stack.pop_back();
            scratch_chain.push_back(var(l).reason->id);
            continue;
        }
        const Var& v = var(l);
        Flags& f = flags(l);
        // A kept literal stays in the clause and needs no justification; an added one has its
        // reason in the chain already or due on the stack.
        if (f.has(Flags::keep) || f.has(Flags::added)) continue;
        if (v.level == 0) {
            if (f.has(Flags::seen)) continue;
            f.set(Flags::seen);
            analyzed.push_back(l);
            unit_chain.push_back(unit_ids[vlit(l)]);
            continue;
        }
        f.set(Flags::added);
        const Clause* r = v.reason;
        if (!real_reason(*this, r)) continue;
        // Example: 5 has reason 9 (5 | -3), 3 has reason 7 (3 | -2), and 2 is kept. The stack
        // holds 5, 0, 3, then 5, 0, 3, 0, 2. Popping 2 adds nothing, closing 3 adds id 7 and
        // closing 5 adds id 9, so scratch_chain is 7, 9.
        minimize_stack.push_back(l);
        minimize_stack.push_back(0);
        // Pushed in reverse so that the reason's literals are handled in order.
        for (int k = r->size - 1; k >= 0; --k) {
            const int other = (*r)[k];
            if (other != l) minimize_stack.push_back(-other);
        }
    }
}

void InternalState::clear_minimized_literals() {
    for (int lit : minimized) {
        flags(lit).clear(Flags::poison | Flags::removable | Flags::shrinkable | Flags::added);
    }
    for (int lit : clause) flags(lit).clear(Flags::keep | Flags::shrinkable | Flags::added);
    minimized.clear();
}

void InternalState::minimize_clause() {
    profile_wrapper profile(profiles, profile_module::minimize);
    if (external != nullptr && external->has_solution()) external->check_solution_on_learned_clause();
    // Earliest assigned first. The other literals of a reason were assigned before the one it
    // implies, so every clause literal that a test can reach already has its verdict.
    auto rank = [this](int lit) { return static_cast<std::uint64_t>(static_cast<unsigned>(var(lit).trail)); };
    if (static_cast<std::int64_t>(clause.size()) > opts.radix_sort_limit) {
        rsort(clause, sort_buffer, rank);
    } else {
        std::sort(clause.begin(), clause.end(), [&](int a, int b) { return rank(a) < rank(b); });
    }
    std::size_t j = 0;
    for (std::size_t i = 0; i < clause.size(); ++i) {
        const int lit = clause[i];
        if (minimize_literal(-lit, 0)) {
            ++stats.minimized;
            if (lrat()) {
                calculate_minimize_chain(-lit);
                minimize_chain.insert(minimize_chain.end(), scratch_chain.begin(), scratch_chain.end());
                scratch_chain.clear();
            }
        } else {
            clause[j++] = lit;
            flags(lit).set(Flags::keep);
        }
    }
    clause.resize(j);
    // The keep and added flags must last until here: the chain walks above stop at them, which
    // also keeps a shared reason from being listed twice.
    clear_minimized_literals();
    lrat_chain.insert(lrat_chain.end(), minimize_chain.rbegin(), minimize_chain.rend());
    minimize_chain.clear();
}

// ---- shrinking ---------------------------------------------------------------

void InternalState::mark_shrinkable_as_removable() {
    for (int lit : shrinkable) {
        Flags& f = flags(lit);
        f.clear(Flags::shrinkable);
        if (f.has(Flags::removable)) continue;
        f.set(Flags::removable);
        minimized.push_back(lit);
    }
}

// Returns 1 for a literal newly opened on this level, 0 for one that needs no more work, and -1
// for a lower-level literal not known to be implied, which would lengthen the clause and so fails
// the block.
int InternalState::shrink_literal(int lit, int blevel, unsigned max_trail) {
    const Var& v = var(lit);
    Flags& f = flags(lit);
    if (v.level == 0 || f.has(Flags::shrinkable)) return 0;
    if (v.level < blevel) {
        if (f.has(Flags::removable)) return 0;
        if (opts.shrink_count >= 3 && minimize_literal(-lit, 1)) return 0;
        return -1;
    }
    f.set(Flags::shrinkable);
    f.clear(Flags::poison);
    shrinkable.push_back(lit);
    // The distance from max_trail is the key, so that the smallest one is the latest assignment:
    // with max_trail 40, trail position 37 is pushed as 3 and read back as trail[40 - 3].
    if (opts.shrink_reap) reap.push(max_trail - static_cast<unsigned>(v.trail));
    return 1;
}

unsigned InternalState::shrink_along_reason(int uip, int blevel, bool resolve_large_clauses, bool& block_failed,
                                            unsigned max_trail) {
    const Var& v = var(uip);
    Clause* r = v.reason;
    if (r == nullptr) {
        ZB_LOG_AS(cdst, error, "shrink_along_reason",
                 "Shrinking along reason: Clause in <v.reason> is NULL!   uip = <%d>; dlevel = <%d>; trail = <%d>", uip,
                 v.level, v.trail);
        block_failed = true;
        return 0;
    }
    if (r == decision_reason || r == external_reason || (r->size > 2 && !resolve_large_clauses)) {
        block_failed = true;
        return 0;
    }
    unsigned open = 0;
    for (int other : *r) {
        if (other == uip) continue;
        const int res = shrink_literal(other, blevel, max_trail);
        if (res < 0) {
            block_failed = true;
            return open;
        }
        if (res > 0) ++open;
    }
    return open;
}

// The whole block becomes the negated UIP in slot block_start; the other slots get uip0 as a
// marker for removal, to be dropped by the caller's final pass. The level's seen data is rewritten
// to describe this one literal for later minimize_literal calls.
unsigned InternalState::shrunken_block_uip(int uip, int blevel, int block_start, int block_end, int uip0) {
    (void)blevel;
    const int neg = -uip;
    clause[static_cast<std::size_t>(block_start)] = neg;
    const Var& v = var(uip);
    Level& l = control[static_cast<std::size_t>(v.level)];
    l.seen_trail = v.trail;
    l.seen_count = 1;
    Flags& f = flags(neg);
    if (!f.has(Flags::seen)) {
        analyzed.push_back(neg);
        f.set(Flags::seen);
    }
    f.set(Flags::keep);
    unsigned removed = 0;
    for (int i = block_start - 1; i >= block_end; --i) {
        int& lit = clause[static_cast<std::size_t>(i)];
        if (lit == -uip0) continue;
        lit = uip0;
        ++removed;
    }
    mark_shrinkable_as_removable();
    return removed;
}

void InternalState::shrunken_block_no_uip(int block_start, int block_end, unsigned& block_minimized, int uip0) {
    // Indexes fall while trail positions rise, so this too tests the earliest assigned literal
    // first.
    for (int i = block_start; i >= block_end; --i) {
        int& lit = clause[static_cast<std::size_t>(i)];
        if (opts.minimize && minimize_literal(-lit, 0)) {
            lit = uip0;
            ++block_minimized;
        } else {
            flags(lit).set(Flags::keep);
        }
    }
}

unsigned InternalState::shrink_block(int block_start, int block_end, int blevel, unsigned& open,
                                     unsigned& block_minimized, int uip0, unsigned max_trail) {
    for (int i = block_start; i >= block_end; --i) shrink_literal(clause[static_cast<std::size_t>(i)], blevel, max_trail);
    bool failed = false;
    int uip = 0;
    std::size_t scan = static_cast<std::size_t>(max_trail) + 1;
    const bool resolve_large = opts.shrink_count >= 3;
    // Resolves on the latest open literal until one is left, the block's UIP. With open literals
    // at trail 10 and 12: 12 is taken and its reason opens 9; 10 is taken and its reason adds only
    // 9 again, which counts 0; then 9 is the last one. `open` must start as the number of literals
    // in the block.
    for (;;) {
        if (opts.shrink_reap) {
            const unsigned d = reap.pop();
            uip = trail[max_trail - d];
        } else {
            do {
                uip = trail[--scan];
            } while (!flags(uip).has(Flags::shrinkable));
        }
        if (--open == 0) break;
        open += shrink_along_reason(uip, blevel, resolve_large, failed, max_trail);
        if (failed) break;
    }
    unsigned res = 0;
    if (!failed) {
        res = shrunken_block_uip(uip, blevel, block_start, block_end, uip0);
    } else {
        // A flag left behind would make shrink_literal return 0 when a higher block meets this
        // literal, as if it were already accounted for.
        for (int lit : shrinkable) flags(lit).clear(Flags::shrinkable);
        shrunken_block_no_uip(block_start, block_end, block_minimized, uip0);
    }
    if (opts.shrink_reap) reap.clear();
    shrinkable.clear();
    return res;
}

// Handles the run of equal levels that ends at block_start and returns the start of the next one.
// With levels 9, 7, 7, 4, 4 in slots 0 to 4, the calls start at 4 and 2 and the last returns 0.
// Slot 0 is never in a block.
int InternalState::minimize_and_shrink_block(int block_start, unsigned& total_shrunken, unsigned& total_minimized,
                                             int uip0) {
    const int blevel = var(clause[static_cast<std::size_t>(block_start)]).level;
    unsigned max_trail = 0;
    int block_end = block_start;
    unsigned open = 0;
    for (int i = block_start; i >= 1; --i) {
        const int lit = clause[static_cast<std::size_t>(i)];
        if (var(lit).level != blevel) break;
        block_end = i;
        max_trail = std::max(max_trail, static_cast<unsigned>(var(lit).trail));
        ++open;
    }
    if (open == 1) {
        const int lit = clause[static_cast<std::size_t>(block_start)];
        flags(lit).set(Flags::keep);
        minimized.push_back(lit);
    } else {
        unsigned block_minimized = 0;
        total_shrunken += shrink_block(block_start, block_end, blevel, open, block_minimized, uip0, max_trail);
        total_minimized += block_minimized;
    }
    return block_end - 1;
}

void InternalState::shrink_and_minimize_clause() {
    if (external != nullptr && external->has_solution()) external->check_solution_on_learned_clause();
    {
        profile_wrapper profile(profiles, profile_module::shrink);
        // The complement turns the ascending sort into a descending one by level, then trail. Slot
        // 0 thus holds the highest literal, and walking from the end finishes lower levels before
        // the higher ones that lean on them.
        auto rank = [this](int lit) {
            const Var& v = var(lit);
            return ~((static_cast<std::uint64_t>(static_cast<unsigned>(v.level)) << 32) |
                     static_cast<std::uint64_t>(static_cast<unsigned>(v.trail)));
        };
        if (static_cast<std::int64_t>(clause.size()) > opts.radix_sort_limit) {
            rsort(clause, sort_buffer, rank);
        } else {
            std::sort(clause.begin(), clause.end(), [&](int a, int b) { return rank(a) < rank(b); });
        }
        const int uip0 = clause[0];
        const bool chains = lrat();
        if (chains) minimize_stack.assign(clause.begin(), clause.end());
        unsigned total_shrunken = 0;
        unsigned total_minimized = 0;
        for (int i = static_cast<int>(clause.size()) - 1; i >= 1;) {
            i = minimize_and_shrink_block(i, total_shrunken, total_minimized, uip0);
        }
        if (chains) {
            // The chain walk reuses minimize_stack: take the sorted copy first.
            zb::zb_vector<int> before;
            before.swap(minimize_stack);
            // A slot that differs from the sorted copy lost its literal, so the reasons for that
            // must enter the chain. This has to precede clear_minimized_literals, because the walk
            // stops at keep flags.
            for (std::size_t i = 1; i < before.size(); ++i) {
                if (before[i] == clause[i]) continue;
                calculate_minimize_chain(-before[i]);
                minimize_chain.insert(minimize_chain.end(), scratch_chain.begin(), scratch_chain.end());
                scratch_chain.clear();
            }
        }
        std::size_t j = 1;
        for (std::size_t i = 1; i < clause.size(); ++i) {
            if (clause[i] != uip0) clause[j++] = clause[i];
        }
        clause.resize(j);
        stats.shrunken += total_shrunken;
        stats.minishrunken += total_minimized;
    }
    {
        profile_wrapper profile(profiles, profile_module::minimize);
        clear_minimized_literals();
    }
    lrat_chain.insert(lrat_chain.end(), minimize_chain.rbegin(), minimize_chain.rend());
    minimize_chain.clear();
}

}  // namespace cdst
