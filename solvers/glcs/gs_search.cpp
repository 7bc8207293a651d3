// glcs::gs_solver: propagation, conflict analysis, decisions, the search
// loop with its restarts, learnt-database reduction and the one-time
// strategy adaptation.

#include <algorithm>
#include <cstdlib>

#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/services/log.h"
#include "solvers/glcs/gs_solver.h"

namespace glcs {

namespace {

// With a RAND_MAX of 2147483647 the result lies between 0 and 1 with both ends included. A caller
// that scales it to an index has to handle the value 1.0.
inline double draw() { return static_cast<double>(std::rand()) / 2147483647.0; }

}  // namespace

// ---- propagation ----------------------------------------------------------------------

template <bool Simple>
CRef gs_solver::propagate_watches() {
    // Runs unit propagation to a fixed point and returns the clause that became false, or
    // CRef_Undef. A list is indexed by the literal whose truth endangers its clauses, so the list
    // of p holds the clauses that watch ~p. The Simple form records no levels and leaves the
    // search counters alone.
    CRef confl = CRef_Undef;
    [[maybe_unused]] int processed = 0;
    // Cleaning and compacting rearrange the lists, so both come before the base pointers are
    // taken.
    if (watches.has_dirties() || bin_watches.has_dirties()) cleanWatches();
    watches.compact_if_sparse();
    bin_watches.compact_if_sparse();

    // Nothing below grows the assignment, the arena or the binary watch
    // pool, so their base pointers stay valid for the whole call; the long
    // watch pool may move when a watcher is appended to another list, which
    // the loop checks. Keeping them in locals spares reloading them after
    // every byte store into the assignment (a byte store may alias any
    // member as far as the compiler knows).
    lbool* const vals = assigns.data();
    // This table is indexed by literal rather than by variable, so a literal's value is one load
    // with no sign to apply. It must agree with assigns at all times, which is why assign writes
    // both.
    lbool* const lit_vals = lit_values.data();
    std::uint32_t* const arena = ca.base();
    auto* const long_spans = watches.spans.data();
    const auto* const bin_spans = bin_watches.spans.data();
    const Watcher* const bin_pool = bin_watches.pool.data();
    Watcher* long_pool = watches.pool.data();
    VarData* const info = var_info.data();
    const int dl = decisionLevel();
    const auto val = [lit_vals](Lit q) { return lit_vals[q.x]; };
    // For q.x = 6 the variable is 3 and the literal is positive: vals[3] becomes 0, entry 6
    // becomes true and entry 7 false. For q.x = 7 the variable gets 1 and the two entries swap
    // roles.
    const auto assign = [&](Lit q, CRef from) {
        const std::size_t v = static_cast<std::size_t>(q.x >> 1);
        vals[v] = static_cast<lbool>(q.x & 1);
        lit_vals[q.x] = l_True;
        lit_vals[q.x ^ 1] = l_False;
        info[v].reason = from;
        if constexpr (!Simple) info[v].level = dl;
        trail.push_back(q);
    };

    // The trail doubles as the work queue. Each assign appends to it, so the loop ends only when
    // no consequence is left or a conflict is found.
    while (prop_head < static_cast<int>(trail.size())) {
        const Lit p = trail[static_cast<std::size_t>(prop_head++)];

        // Binary clauses: the other literal is the blocker, so the arena is
        // never read here.
        {
            const auto& wbin = bin_spans[p.x];
            const Watcher* w = bin_pool + wbin.start;
            const Watcher* const wend = w + wbin.size;
            for (; w != wend; ++w) {
                const Lit imp = w->blocker;
                const lbool v = val(imp);
                // This leaves prop_head short of the end of the trail. Backtracking from the
                // conflict sets it again in cancelUntil.
                if (v == l_False) return w->cref;
                if (is_undef(v)) assign(imp, w->cref);
            }
        }

        auto& ws = long_spans[p.x];
        Watcher* i = long_pool + ws.start;
        // The list is compacted in place: i reads, j writes, and a watcher that moves to another
        // list is simply not written back.
        Watcher* j = i;
        Watcher* end = i + ws.size;
        const Lit false_lit = ~p;
        while (i != end) {
            const Lit blocker = i->blocker;
            if (val(blocker) == l_True) {
                *j++ = *i++;
                continue;
            }
            const CRef cr = i->cref;
            // Start loading the next watcher's clause when its blocker does
            // not already settle it.
            if (i + 1 != end && val(i[1].blocker) != l_True) __builtin_prefetch(arena + i[1].cref);
            Clause& c = *reinterpret_cast<Clause*>(arena + cr);
            Lit* const lits = c.begin();
            // Puts the false literal second, so that lits[0] is the other watched literal. If the
            // clause turns out to be unit, its implied literal is then at position 0, where
            // analyze and litRedundant expect it in longer clauses.
            if (lits[0] == false_lit) {
                lits[0] = lits[1];
                lits[1] = false_lit;
            }
            ++i;
            const Lit first = lits[0];
            const Watcher w{cr, first};
            if (first != blocker && val(first) == l_True) {
                *j++ = w;
                continue;
            }
            Lit* k = lits + 2;
            Lit* const kend = lits + c.size();
            while (k != kend && val(*k) == l_False) ++k;
            if (k != kend) {
                const Lit watch = *k;
                lits[1] = watch;
                *k = false_lit;
                const std::ptrdiff_t i_at = i - long_pool;
                const std::ptrdiff_t j_at = j - long_pool;
                const std::ptrdiff_t end_at = end - long_pool;
                // The new watch is not false while p is true, so ~watch differs from p and the
                // push never goes to the list being walked. The offsets are saved beforehand
                // because pointers into an old pool could not be converted afterwards.
                watches.push(static_cast<std::size_t>((~watch).x), w);
                if (watches.pool.data() != long_pool) {
                    // The pool moved: the same places in the new one.
                    long_pool = watches.pool.data();
                    i = long_pool + i_at;
                    j = long_pool + j_at;
                    end = long_pool + end_at;
                }
                continue;
            }
            *j++ = w;
            // Without a replacement the clause is either in conflict or unit. On a conflict the
            // unread watchers still have to be copied down, or the shortened list would lose them,
            // and moving prop_head to the end stops the outer loop.
            if (val(first) == l_False) {
                confl = cr;
                prop_head = static_cast<int>(trail.size());
                while (i != end) *j++ = *i++;
            } else {
                assign(first, cr);
            }
        }
        ws.size = static_cast<std::uint32_t>(j - (long_pool + ws.start));
        ++processed;
    }
    // simplify() waits until simplify_budget is used up, so the work done here decides how soon
    // the next clean-up at level 0 may run.
    if constexpr (!Simple) {
        propagations += static_cast<std::uint64_t>(processed);
        simplify_budget -= processed;
    }
    return confl;
}

CRef gs_solver::propagate() { return propagate_watches<false>(); }

// Reasons are still recorded, but level() is not updated for the variables assigned here, so code
// that depends on levels must not use them.
CRef gs_solver::simplePropagate() { return propagate_watches<true>(); }

// ---- backtracking and decisions ----------------------------------------------------------

void gs_solver::cancelUntil(int lvl) {
    // Entry lvl of level_starts is the trail size at which level lvl + 1 was opened. With starts 3
    // and 7, going back to level 1 undoes the trail from index 7 on and keeps one start.
    if (decisionLevel() <= lvl) return;
    const int stop = level_starts[static_cast<std::size_t>(lvl)];
    const int last_start = level_starts.back();
    for (int c = static_cast<int>(trail.size()) - 1; c >= stop; --c) {
        const Lit p = trail[static_cast<std::size_t>(c)];
        const std::size_t x = static_cast<std::size_t>(var(p));
        set_value(x, l_Undef);
        // In mode 1 only the deepest level is remembered, and index last_start, the decision
        // itself, is left out. Mode 2 saves each undone variable. Variables marked in fixed keep
        // their stored phase in either mode.
        if (fixed[x] == 0 && (phase_saving > 1 || (phase_saving == 1 && c > last_start)))
            saved_phase[x] = sign(p) ? 1 : 0;
        // pickBranchLit takes variables out of the heap, so an unassigned one has to return here
        // or it could not be chosen again.
        insertVarOrder(static_cast<int>(x));
    }
    prop_head = stop;
    trail.resize(static_cast<std::size_t>(stop));
    level_starts.resize(static_cast<std::size_t>(lvl));
}

// Chooses a variable first and its sign second. The sign comes from the first rule that applies: a
// user phase, the random restart pattern, the phase seen in conflicts, then the saved phase.
// lit_Undef means no decision variable is left unassigned, which search() reports as satisfiable.
Lit gs_solver::pickBranchLit() {
    int next = var_Undef;
    if (random_var_freq > draw() && !order_heap.empty()) {
        std::size_t idx = static_cast<std::size_t>(draw() * static_cast<double>(order_heap.size()));
        // draw() can return exactly 1.0, which would give an index one past the end.
        if (idx >= order_heap.size()) idx = order_heap.size() - 1;
        next = order_heap[idx];
        if (is_undef(value(next)) && decision[static_cast<std::size_t>(next)] != 0)
            ++stats[search_stat::random_decisions];
    }
    // A random pick that is already assigned or is not a decision variable falls through to the
    // heap. Assigned variables may linger in the heap and are discarded as they come up.
    for (;;) {
        if (next != var_Undef && is_undef(value(next)) && decision[static_cast<std::size_t>(next)] != 0) {
            if (solution_phase && static_cast<std::size_t>(next) < user_phases.size()) {
                const lbool u = user_phases[static_cast<std::size_t>(next)];
                if (u == l_True || u == l_False) return mkLit(next, u == l_False);
            }
            break;
        }
        if (order_heap.empty()) return lit_Undef;
        next = order_heap.removeMin();
    }
    const std::size_t v = static_cast<std::size_t>(next);
    const int dl = decisionLevel();
    // Applies on even levels until the first conflict after a restart. Level 34 uses bit 2 of the
    // pattern, since 34 % 32 is 2, and a set bit picks the negative literal.
    if (random_restart_phase && !fixed_random_phase && new_descent && (dl % 2) == 0)
        return mkLit(next, ((restart_phase_pattern >> (dl % 32)) & 1u) != 0);
    if (fixed_random_phase && dl < 7) return mkLit(next, ((restart_phase_pattern >> dl) & 1u) != 0);
    // analyze stores 1 for a variable that was true in a conflict and -1 for one that was false,
    // so this repeats the value that took part in the conflict.
    if (conflict_phase_preference && new_descent && conflict_phase[v] != 0) return mkLit(next, conflict_phase[v] < 0);
    return mkLit(next, saved_phase[v] != 0);
}

// ---- activities ---------------------------------------------------------------------------

void gs_solver::rescaleVarActivity() {
    // Activities and the increment shrink by the same factor, so the relative order is kept and
    // the heap needs no rebuild.
    for (double& a : activity) a *= 1e-100;
    var_increment *= 1e-100;
}

void gs_solver::claBumpActivity(Clause& c) {
    float& a = c.activity();
    a += static_cast<float>(clause_increment);
    if (a > 1e20f) {
        // Promoted clauses leave the list first, so only those still marked learnt are rescaled.
        // The call can shorten learnts, so do not bump activities while walking that list by
        // index.
        compact_learnts();
        for (CRef cr : learnts) ca[cr].activity() *= 1e-20f;
        clause_increment *= 1e-20;
    }
}

// ---- conflict analysis -------------------------------------------------------------------

template <class Lits>
unsigned int gs_solver::computeLBD(const Lits& lits, int end) {
    // Counts the distinct decision levels among the first end literals, or among all of them when
    // end is negative. Levels 7, 7, 4, 2 give 3. A fresh stamp value replaces clearing the table.
    // The literals must still be assigned, because an undone variable's level is stale.
    unsigned int levels = 0;
    ++stamp_counter;
    const int n = end < 0 ? static_cast<int>(lits.size()) : end;
    for (int i = 0; i < n; ++i) {
        const std::size_t l = static_cast<std::size_t>(level(var(lits[static_cast<std::uint32_t>(i)])));
        if (level_stamps[l] != stamp_counter) {
            level_stamps[l] = stamp_counter;
            ++levels;
        }
    }
    return levels;
}

// The template body is in this source file, so the two forms that code elsewhere may call have to
// be instantiated explicitly.
template unsigned int gs_solver::computeLBD<Clause>(const Clause&, int);
template unsigned int gs_solver::computeLBD<zb::zb_vector<Lit>>(const zb::zb_vector<Lit>&, int);

// Derives a first-UIP clause by resolving the conflict backwards along the trail until one literal
// of the current level remains. learnt must arrive empty. It leaves with the asserting literal at
// index 0 and, if longer than one, a literal of the backtrack level at index 1. The seen marks
// must be zero on entry and are zero again on return. It has to run before backtracking, because
// it reads levels, reasons and the trail.
void gs_solver::analyze(CRef confl, zb::zb_vector<Lit>& learnt, zb::zb_vector<Lit>& side, int& backtrack_level,
                        unsigned int& lbd, unsigned int& learnt_size) {
    int path_count = 0;
    Lit p = lit_Undef;
    learnt.push_back(lit_Undef);
    int index = static_cast<int>(trail.size()) - 1;
    const int dl = decisionLevel();

    do {
        Clause& c = ca[confl];
        // Propagation does not reorder binary clauses, so the implied literal may be second. The
        // loop below skips position 0 and relies on this swap.
        if (p != lit_Undef && c.size() == 2 && value(c[0]) == l_False) std::swap(c[0], c[1]);

        if (c.learnt()) {
            claBumpActivity(c);
        } else if (!c.seen()) {
            ++stats[search_stat::original_clauses_analysed];
            c.set_seen(true);
        }

        if (c.learnt() && c.lbd() > 2) {
            const unsigned int levels = computeLBD(c);
            // The LBD changes only when it improves by at least two: a stored 6 stays with a new 5
            // and is replaced by a new 4. A clause under the frozen bound is also protected from
            // the next reduceDB.
            if (levels + 1 < c.lbd()) {
                if (c.lbd() <= static_cast<unsigned int>(frozen_lbd_bound)) c.set_can_be_del(false);
                if (!two_tier || levels > static_cast<unsigned int>(permanent_lbd_bound)) {
                    c.set_lbd(levels);
                } else {
                    // The clause leaves learnts at the next compaction.
                    c.set_learnt(false);
                    ++learnts_promoted;
                    permanent_learnts.push_back(confl);
                    ++stats[search_stat::permanent_learnts];
                }
            }
        }

        const Lit* lits = c.begin();
        const std::uint32_t size = c.size();
        for (std::uint32_t j = (p == lit_Undef) ? 0 : 1; j < size; ++j) {
            const Lit q = lits[j];
            const int v = var(q);
            const std::size_t vi = static_cast<std::size_t>(v);
            // Literals fixed at level 0 are false for good and are left out of the learnt clause.
            if (seen[vi] == 0 && level(v) > 0) {
                varBumpActivity(v);
                conflict_phase[vi] = sign(q) ? 1 : -1;
                seen[vi] = 1;
                // Literals of the current level are only counted, since they will be resolved
                // away. Those of lower levels go straight into the learnt clause.
                if (level(v) >= dl) {
                    ++path_count;
                    const CRef r = reason(v);
                    if (r != CRef_Undef && ca[r].learnt()) last_level_lits.push_back(q);
                } else {
                    learnt.push_back(q);
                }
            }
        }

        // Finds the latest marked literal on the trail. The post-decrement leaves index one below
        // it, hence index + 1 on the next line.
        while (seen[static_cast<std::size_t>(var(trail[static_cast<std::size_t>(index--)]))] == 0) {
        }
        p = trail[static_cast<std::size_t>(index + 1)];
        confl = reason(var(p));
        seen[static_cast<std::size_t>(var(p))] = 0;
        --path_count;
    } while (path_count > 0);
    learnt[0] = ~p;

    // The copy is taken before minimisation drops literals, so that the marks of the dropped ones
    // are cleared at the end too.
    to_clear.assign_from(learnt);
    std::size_t i = 1;
    std::size_t j = 1;
    if (ccmin_mode == 2) {
        // A 32-bit summary of the levels in the clause. Levels 3 and 35 share a bit, so a match
        // proves nothing, but a missing bit shows that a level is absent and lets litRedundant
        // give up early.
        unsigned int level_mask = 0;
        for (std::size_t k = 1; k < learnt.size(); ++k)
            level_mask |= 1u << (static_cast<unsigned int>(level(var(learnt[k]))) & 31u);
        for (; i < learnt.size(); ++i)
            if (reason(var(learnt[i])) == CRef_Undef || !litRedundant(learnt[i], level_mask))
                learnt[j++] = learnt[i];
    } else if (ccmin_mode == 1 && learnt.size() >= 2) {
        for (; i < learnt.size(); ++i) {
            const int x = var(learnt[i]);
            const CRef r = reason(x);
            if (r == CRef_Undef) {
                learnt[j++] = learnt[i];
                continue;
            }
            const Clause& rc = ca[r];
            // A literal can go when the rest of its reason is already marked or fixed at level 0.
            // Binary reasons are scanned from position 0 because their order is not fixed. The
            // literal's own variable is still marked, so including it does no harm.
            for (std::uint32_t k = rc.size() == 2 ? 0 : 1; k < rc.size(); ++k) {
                const int y = var(rc[k]);
                if (seen[static_cast<std::size_t>(y)] == 0 && level(y) > 0) {
                    learnt[j++] = learnt[i];
                    break;
                }
            }
        }
    } else {
        i = j = learnt.size();
    }
    learnt.resize(learnt.size() - (i - j));

    if (learnt.size() <= static_cast<std::size_t>(minimise_size_bound))
        minimisationWithBinaryResolution(learnt);

    if (learnt.size() == 1) {
        backtrack_level = 0;
    } else {
        // Both watched positions must suit the state after backtracking: index 0 becomes free and
        // index 1 is the last literal to have become false. Levels 9, 2, 5, 3 are reordered to 9,
        // 5, 2, 3, with backtrack level 5.
        std::size_t max_i = 1;
        for (std::size_t k = 2; k < learnt.size(); ++k)
            if (level(var(learnt[k])) > level(var(learnt[max_i]))) max_i = k;
        std::swap(learnt[1], learnt[max_i]);
        backtrack_level = level(var(learnt[1]));
    }

    learnt_size = static_cast<unsigned int>(learnt.size());
    lbd = computeLBD(learnt);

    // Gives an extra bump to current-level variables whose learnt reason has a lower LBD than the
    // new clause.
    for (Lit q : last_level_lits)
        if (ca[reason(var(q))].lbd() < lbd) varBumpActivity(var(q));
    last_level_lits.clear();

    for (Lit q : to_clear) seen[static_cast<std::size_t>(var(q))] = 0;
    for (Lit q : side) seen[static_cast<std::size_t>(var(q))] = 0;
}

// Tests whether p follows from the other marked literals by following reasons back. p must have a
// reason itself. The test fails at an unmarked literal that is a decision or whose level is not in
// the mask. Marks added during a failed test are undone, while those of a successful one stay, so
// later calls can reuse them, and analyze clears them through to_clear.
bool gs_solver::litRedundant(Lit p, unsigned int level_mask) {
    analysis_stack.clear();
    analysis_stack.push_back(p);
    const std::size_t top = to_clear.size();
    while (!analysis_stack.empty()) {
        const Lit q = analysis_stack.back();
        analysis_stack.pop_back();
        Clause& c = ca[reason(var(q))];
        if (c.size() == 2 && value(c[0]) == l_False) std::swap(c[0], c[1]);
        if (c.size() < 2) continue;
        for (std::uint32_t i = 1; i < c.size(); ++i) {
            const Lit l = c[i];
            const int v = var(l);
            const std::size_t vi = static_cast<std::size_t>(v);
            if (seen[vi] != 0 || level(v) <= 0) continue;
            if (reason(v) != CRef_Undef && (level_mask & (1u << (static_cast<unsigned int>(level(v)) & 31u))) != 0) {
                seen[vi] = 1;
                analysis_stack.push_back(l);
                to_clear.push_back(l);
            } else {
                for (std::size_t k = top; k < to_clear.size(); ++k)
                    seen[static_cast<std::size_t>(var(to_clear[k]))] = 0;
                to_clear.resize(top);
                return false;
            }
        }
    }
    return true;
}

// Shortens the clause with binary clauses that contain learnt[0]. From (a or not b or c) and (a or
// b) follows (a or c), so not b is dropped.
void gs_solver::minimisationWithBinaryResolution(zb::zb_vector<Lit>& learnt) {
    const unsigned int lbd = computeLBD(learnt);
    if (lbd > static_cast<unsigned int>(minimise_lbd_bound)) return;
    const Lit p = ~learnt[0];
    // level_stamps is indexed by variable here and by level in computeLBD, so it has to be large
    // enough for both. The new stamp value keeps the two uses apart.
    ++stamp_counter;
    for (std::size_t i = 1; i < learnt.size(); ++i) level_stamps[static_cast<std::size_t>(var(learnt[i]))] = stamp_counter;
    std::size_t nb = 0;
    for (const Watcher& w : bin_watches[p]) {
        const Lit imp = w.blocker;
        const std::size_t vi = static_cast<std::size_t>(var(imp));
        if (level_stamps[vi] == stamp_counter && value(imp) == l_True) {
            ++nb;
            // The older stamp marks the literal for removal and also keeps a repeated binary
            // clause from counting it twice.
            level_stamps[vi] = stamp_counter - 1;
        }
    }
    if (nb == 0) return;
    ++stats[search_stat::binary_minimisations];
    std::size_t l = learnt.size() - 1;
    // Swaps the marked literals to the tail, which is then cut off. Stepping i back re-examines
    // the literal just swapped in. Index 0 is never touched, so the asserting literal keeps its
    // place.
    for (std::size_t i = 1; i < learnt.size() - nb; ++i) {
        if (level_stamps[static_cast<std::size_t>(var(learnt[i]))] != stamp_counter) {
            std::swap(learnt[l], learnt[i]);
            --l;
            --i;
        }
    }
    learnt.resize(learnt.size() - nb);
}

// Collects the reason why an assumption fails. search() passes the negation of the failed
// assumption, and out receives it together with the negations of the earlier decisions that force
// it. While assumptions are still being placed, those decisions are assumptions themselves. At
// level 0 the formula alone forces the literal, so nothing is added.
void gs_solver::analyzeFinal(Lit p, zb::zb_vector<Lit>& out) {
    out.clear();
    out.push_back(p);
    if (decisionLevel() == 0) return;
    seen[static_cast<std::size_t>(var(p))] = 1;
    for (int i = static_cast<int>(trail.size()) - 1; i >= level_starts[0]; --i) {
        const int x = var(trail[static_cast<std::size_t>(i)]);
        const std::size_t xi = static_cast<std::size_t>(x);
        if (seen[xi] == 0) continue;
        const CRef r = reason(x);
        if (r == CRef_Undef) {
            out.push_back(~trail[static_cast<std::size_t>(i)]);
        } else {
            const Clause& c = ca[r];
            for (std::uint32_t j = c.size() == 2 ? 0 : 1; j < c.size(); ++j)
                if (level(var(c[j])) > 0) seen[static_cast<std::size_t>(var(c[j]))] = 1;
        }
        seen[xi] = 0;
    }
    // The walk stops above level 0, so a literal fixed there would otherwise keep its mark.
    seen[static_cast<std::size_t>(var(p))] = 0;
}

// ---- search --------------------------------------------------------------------------------

bool gs_solver::timed_out(const char* where) {
    // On expiry this undoes all decisions and sets ok to false, though nothing was proved
    // unsatisfiable; aborted records the difference. A limit of 0 means that clock has no limit.
    const std::uint64_t now = zb::get_system_time();
    bool local = false;
    // Time already in total_us counts against the limit: with a limit of 10 s and a total of 4 s,
    // the timer expires 6 s after its start. Adding on both sides avoids an unsigned subtraction.
    if (search_timer.limit_us != 0 && search_timer.running &&
        now + search_timer.total_us >= search_timer.start_us + search_timer.limit_us) {
        local = true;
        search_timer.stop();
    }
    // The limit holds for the whole solve, not for one search between two
    // restarts (a search of the later restarts runs many conflicts): the
    // solve's own clock is read here as well.
    const bool whole = solve_timer.limit_us != 0 && solve_timer.running &&
                       now + solve_timer.total_us >= solve_timer.start_us + solve_timer.limit_us;
    if (whole) local = true;
    const zb::events::timer* g = m_global_timer.get();
    const bool global = g != nullptr && g->limit_us != 0 && g->running && now + g->total_us >= g->start_us + g->limit_us;
    if (!local && !global) return false;
    cancelUntil(0);
    ok = false;
    aborted = true;
    const zb::events::timer& own = whole ? solve_timer : search_timer;
    const std::uint64_t elapsed =
        global ? now - g->start_us : (whole ? now - own.start_us : own.stop_us - own.start_us);
    const std::uint64_t limit = global ? g->limit_us : own.limit_us;
    ZB_LOG_AS(glcs, warning, where, "%s search aborted after <%s> timeout: %s {limit = %s}", get_algorithm_name(),
                    global ? "global" : "local search", duration_text(elapsed), duration_text(limit));
    return true;
}

// Runs until a restart is due or an answer is found. unknown asks the caller to call again after a
// restart or after the strategy change, while the other statuses are final for this solve.
// restart_after matters only with Luby restarts.
zb::result_status gs_solver::search(int restart_after) {
    search_timer.limit_us = static_cast<std::uint64_t>(search_time_limit * 1000000.0);
    search_timer.start();
    zb::events::timer_wrapper stop_on_return(&search_timer);
    ++starts;

    // Set after a reduceDB, so the learnt clauses are minimised once per reduction, at the start
    // of the following search call. A failure caused by memory must not be reported as
    // unsatisfiable.
    if (learnt_minimisation && lcm_pending != 0) {
        compact_learnts();
        std::sort(learnts.begin(), learnts.end(), reduceDB_lt{ca});
        if (!simplifyAll()) return mem_error ? zb::result_status::error : zb::result_status::unsat;
        lcm_pending = 0;
    }

    int call_conflicts = 0;
    bool blocked = false;
    int backtrack_level = 0;
    unsigned int levels = 0;
    unsigned int learnt_size = 0;

    for (;;) {
        const CRef confl = propagate();
        if (timed_out("search")) return zb::result_status::timeout;

        if (confl != CRef_Undef) {
            new_descent = false;
            if (!decision_since_conflict) ++stats[search_stat::conflicts_without_decision];
            decision_since_conflict = false;
            stats[search_stat::conflict_levels] += static_cast<std::uint64_t>(decisionLevel());
            stats[search_stat::trail_literals] += trail.size();
            ++conflicts;
            ++restart_conflicts;
            // Raising the decay from 0.80 to 0.95 in steps of 0.01 takes about 75000 conflicts.
            if (conflicts % 5000 == 0 && var_decay < max_var_decay) var_decay += 0.01;
            if (conflicts % (10 * static_cast<std::uint64_t>(report_period)) == 0)
                ZB_LOG_AS(glcs, info, "search", "     %s search: current number of conflicts = %zd   [mem %.0f MB]",
                                get_algorithm_name(), conflicts,
                                static_cast<double>(zb::user_and_system_info().get_app_ram_size(true)) / 1048576.0);
            // No decision is left to undo, so the formula itself is contradictory.
            if (decisionLevel() == 0) return zb::result_status::unsat;

            // adaptSolver may delete learnt clauses, including the one in confl, so this conflict
            // is dropped rather than analysed. After the return to level 0, propagation starts
            // over.
            if (adaptation && conflicts == adapt_threshold) {
                cancelUntil(0);
                adaptSolver();
                adaptation = false;
                return zb::result_status::unknown;
            }

            trail_window.push(static_cast<std::uint32_t>(trail.size()));
            // A trail well above its recent average suggests that a full assignment is near.
            // Clearing the window postpones the restart until it has filled again. With a factor
            // of 1.4 and an average of 5000, the trail has to exceed 7000.
            if (restart_conflicts > 10000 && lbd_window.isvalid() &&
                static_cast<double>(trail.size()) > blocking_factor * static_cast<double>(trail_window.getavg())) {
                lbd_window.clear();
                ++stats[search_stat::blocked_restarts];
                if (!blocked) {
                    stats[search_stat::last_blocked_start] = starts;
                    ++stats[search_stat::blocked_restart_runs];
                    blocked = true;
                }
            }

            learnt_clause.clear();
            side_list.clear();
            analyze(confl, learnt_clause, side_list, backtrack_level, levels, learnt_size);
            stats[search_stat::learnt_clause_literals] += learnt_clause.size();
            lbd_window.push(levels);
            lbd_sum += levels;
            // Must come after analyze, which needs the levels, and before the clause is attached,
            // so that its first literal is free to be enqueued.
            cancelUntil(backtrack_level);

            if (learnt_clause.size() == 1) {
                uncheckedEnqueue(learnt_clause[0]);
                ++stats[search_stat::unit_learnts];
            } else {
                CRef cr;
                if (!two_tier || levels > static_cast<unsigned int>(permanent_lbd_bound)) {
                    cr = alloc_clause(learnt_clause, true);
                    if (cr == CRef_Undef) return zb::result_status::error;
                    ca[cr].set_lbd(levels);
                    // The clause joins the list before it is bumped, so a rescale triggered by the
                    // bump covers it too.
                    learnts.push_back(cr);
                    claBumpActivity(ca[cr]);
                } else {
                    cr = alloc_clause(learnt_clause, false);
                    if (cr == CRef_Undef) return zb::result_status::error;
                    permanent_learnts.push_back(cr);
                    ++stats[search_stat::permanent_learnts];
                }
                if (levels <= 2) ++stats[search_stat::glue_learnts];
                if (learnt_clause.size() == 2) ++stats[search_stat::binary_learnts];
                attachClause(cr);
                uncheckedEnqueue(learnt_clause[0], cr);
            }
            varDecayActivity();
            claDecayActivity();
            ++call_conflicts;
            continue;
        }

        // No conflict: restart, simplify, reduce, then decide.
        const bool restart =
            luby_restart ? call_conflicts >= restart_after
                         : (lbd_window.isvalid() &&
                            static_cast<double>(lbd_window.getavg()) * restart_factor > lbd_sum / static_cast<double>(restart_conflicts));
        // Without Luby, a restart is due when recent clauses are worse than the long-term average.
        // With a factor of 0.8, a recent LBD of 10 and an overall average of 7, 8 is greater than
        // 7 and the search restarts. The window must be full first, so restart_conflicts is not
        // zero in the division.
        if (restart) {
            lbd_window.clear();
            new_descent = true;
            if (random_restart_phase || fixed_random_phase)
                restart_phase_pattern =
                    (static_cast<std::uint32_t>(std::rand()) << 16) ^ static_cast<std::uint32_t>(std::rand());
            cancelUntil(0);
            return zb::result_status::unknown;
        }

        // Only at level 0 are assignments permanent, so only there may satisfied clauses be
        // deleted.
        if (decisionLevel() == 0 && !simplify()) return zb::result_status::unsat;

        const bool reduce = two_tier && !glu_reduction
                                ? learnts.size() - learnts_promoted >
                                      static_cast<std::size_t>(std::max(first_reduce_size, 0))
                                : glu_reduction && conflicts >= static_cast<std::uint64_t>(reduce_stage) *
                                                                static_cast<std::uint64_t>(reduce_limit) &&
                                      learnts.size() != learnts_promoted;
        if (reduce) {
            // With reduce_limit 2000 and stage 1 the first reduction comes at 2000 conflicts and
            // the stage becomes 2. If reduceDB adds nothing and the increment is 300, the next is
            // due at 2 * 2300 = 4600.
            reduce_stage = static_cast<int>(conflicts / static_cast<std::uint64_t>(std::max(reduce_limit, 1))) + 1;
            reduceDB();
            lcm_pending = 1;
            reduce_limit += reduce_inc;
        }

        Lit next = lit_Undef;
        // Each assumption owns one decision level. One that already holds gets an empty level, so
        // that the level number keeps pointing at the next assumption.
        while (decisionLevel() < static_cast<int>(assumptions.size())) {
            const Lit p = assumptions[static_cast<std::size_t>(decisionLevel())];
            const lbool v = (p.x >= 0 && var(p) < nVars()) ? value(p) : l_True;
            if (v == l_True) {
                newDecisionLevel();
            } else if (v == l_False) {
                analyzeFinal(~p, conflict);
                return zb::result_status::unsat;
            } else {
                next = p;
                break;
            }
        }
        if (next == lit_Undef) {
            ++decisions;
            next = pickBranchLit();
            if (next == lit_Undef) return zb::result_status::sat;
        }
        newDecisionLevel();
        uncheckedEnqueue(next);
        decision_since_conflict = true;
    }
}

bool gs_solver::simplify() {
    if (!ok || propagate() != CRef_Undef) {
        ok = false;
        return false;
    }
    // Skips the work when no variable was fixed since the last pass, or when too little
    // propagation has been done to pay for walking the clauses.
    if (nAssigns() == simplify_trail_mark || simplify_budget > 0) return true;
    // A promoted clause is still in learnts as well as in permanent_learnts. Without this step the
    // same clause could be removed twice below.
    compact_learnts();
    removeSatisfied(learnts);
    removeSatisfied(permanent_learnts);
    removeSatisfied(problem_clauses);
    checkGarbage();
    rebuildOrderHeap();
    simplify_trail_mark = nAssigns();
    simplify_budget =
        static_cast<std::int64_t>(stats[search_stat::clause_literals] + stats[search_stat::learnt_literals]);
    return true;
}

void gs_solver::rebuildOrderHeap() {
    zb::zb_vector<int> vs;
    for (int v = 0; v < nVars(); ++v)
        if (decision[static_cast<std::size_t>(v)] != 0 && is_undef(value(v))) vs.push_back(v);
    order_heap.build(vs);
}

void gs_solver::compact_learnts() {
    // Drops the clauses whose learnt flag analyze has cleared and keeps the order of the rest.
    // Until it runs, learnts.size() is too large by learnts_promoted, which is why search()
    // subtracts that count.
    if (learnts_promoted == 0) return;
    std::size_t j = 0;
    for (std::size_t i = 0; i < learnts.size(); ++i)
        if (ca[learnts[i]].learnt()) learnts[j++] = learnts[i];
    learnts.resize(j);
    learnts_promoted = 0;
}

void gs_solver::reduceDB() {
    ++stats[search_stat::reductions];
    compact_learnts();
    if (learnt_minimisation && !two_tier) {
        std::sort(learnts.begin(), learnts.end(), reduceDBAct_lt{ca});
        // Protects the last tenth of the activity order for this round. With 100 clauses these are
        // indices 90 to 99.
        for (std::size_t i = learnts.size() * 45 / 50; i < learnts.size(); ++i) ca[learnts[i]].set_can_be_del(false);
    }
    if (two_tier) {
        std::sort(learnts.begin(), learnts.end(), reduceDBAct_lt{ca});
    } else {
        std::sort(learnts.begin(), learnts.end(), reduceDB_lt{ca});
        if (!learnts.empty()) {
            // Low LBDs at the middle or the end of the order mean the clauses are worth keeping,
            // so the next reduction is put off.
            if (ca[learnts[learnts.size() / 2]].lbd() <= 3) reduce_limit += special_reduce_inc;
            if (ca[learnts.back()].lbd() <= 5) reduce_limit += special_reduce_inc;
        }
    }
    std::size_t limit = learnts.size() / 2;
    std::size_t j = 0;
    for (std::size_t i = 0; i < learnts.size(); ++i) {
        Clause& c = ca[learnts[i]];
        // Binary clauses, those with LBD up to 2 and those serving as a reason are kept. Deleting
        // a reason would leave an assigned variable pointing at a removed clause.
        if (c.can_be_del() && c.size() > 2 && c.lbd() > 2 && !locked(c) && i < limit) {
            removeClause(learnts[i]);
            ++stats[search_stat::removed_learnts];
        } else {
            // A protected clause uses up no deletion slot. With 10 clauses the limit is 5, and one
            // protected clause at index 0 raises it to 6. The flag is then reset, so protection
            // lasts one round.
            if (!c.can_be_del()) ++limit;
            c.set_can_be_del(true);
            learnts[j++] = learnts[i];
        }
    }
    learnts.resize(j);
    checkGarbage();
}

// Picks a strategy from the statistics gathered so far. search() calls it at level 0, just after
// counting a conflict, so the division by conflicts is defined. The later tests override the
// earlier ones where both set a value, so their order matters.
void gs_solver::adaptSolver() {
    bool adjusted = false;
    bool reinitialise = false;
    const double decisions_per_conflict = static_cast<double>(decisions) / static_cast<double>(conflicts);
    if (decisions_per_conflict <= static_cast<double>(1.2f)) {
        two_tier = true;
        permanent_lbd_bound = 4;
        glu_reduction = true;
        adjusted = true;
        first_reduce_size = 2000;
        reduce_limit = first_reduce_size;
        // Continues the schedule from the present count: at 100000 conflicts the stage becomes 51,
        // and the next reduction is due at 102000. With no increment and two tiers, the spacing
        // stays at 2000.
        reduce_stage = static_cast<int>(conflicts / static_cast<std::uint64_t>(reduce_limit)) + 1;
        reduce_inc = 0;
        reinitialise = true;
    }
    if (stats[search_stat::conflicts_without_decision] < 30000) {
        luby_restart = true;
        luby_restart_factor = 100;
        var_decay = 0.999;
        max_var_decay = 0.999;
        adjusted = true;
    } else if (stats[search_stat::conflicts_without_decision] > 54400) {
        two_tier = true;
        glu_reduction = true;
        permanent_lbd_bound = 3;
        first_reduce_size = 30000;
        var_decay = 0.99;
        max_var_decay = 0.99;
        random_restart_phase = true;
        adjusted = true;
    }
    // The counters are unsigned, so the casts keep a negative difference from wrapping to a huge
    // number.
    if (static_cast<std::int64_t>(stats[search_stat::glue_learnts]) -
            static_cast<std::int64_t>(stats[search_stat::binary_learnts]) >
        20000) {
        var_decay = 0.91;
        max_var_decay = 0.91;
        adjusted = true;
    }
    // Promoted clauses are already in permanent_learnts. Removing them from learnts first keeps
    // the loop below from adding them again.
    compact_learnts();
    if (adjusted) {
        // The restart test divides lbd_sum by restart_conflicts, so both start over together,
        // along with the window.
        lbd_window.clear();
        lbd_sum = 0;
        restart_conflicts = 0;
        if (two_tier) {
            std::size_t j = 0;
            for (std::size_t i = 0; i < learnts.size(); ++i) {
                if (ca[learnts[i]].lbd() <= static_cast<std::uint32_t>(permanent_lbd_bound)) permanent_learnts.push_back(learnts[i]);
                else learnts[j++] = learnts[i];
            }
            learnts.resize(j);
        }
    }
    // The clauses within the permanent bound were moved out above, so only the remaining learnt
    // clauses are deleted here.
    if (reinitialise) {
        for (CRef cr : learnts) removeClause(cr);
        learnts.clear();
        checkGarbage();
    }
}

}  // namespace glcs
