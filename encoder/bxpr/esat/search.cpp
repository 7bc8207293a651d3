// Conflict analysis, branching, the search loop with its restart and
// learnt-clause reduction policies, and the solve entry.
#include "encoder/bxpr/esat/solver.h"

#include <algorithm>

namespace esat {

// Runs conflict-driven clause learning: solve_ repeats search until it has an answer or a limit
// ends it, and one search call lasts until a restart or an answer. Its loop propagates; on a
// conflict analyze derives a clause and a backtrack level, cancelUntil undoes the trail, and the
// clause's first literal is enqueued. Without a conflict it may restart, simplify, thin out the
// learnt clauses, take the next assumption or branch on a variable. The methods share the seen
// marks, which must be zero again when an analysis ends, and the stamps in perm_diff, which
// raising my_flag voids in one step.
double Solver::drand() {
    rand_seed *= 1389796;
    // q is the whole part of the quotient, so the subtraction leaves the remainder and the seed
    // stays below 2147483647. The product stays under 2^53, which a double holds exactly. A seed
    // of 0 would stay 0.
    int const q = static_cast<int>(rand_seed / 2147483647);
    rand_seed -= static_cast<double>(q) * 2147483647;
    return rand_seed / 2147483647;
}

void Solver::varBumpActivity(int v) {
    double& a = activity[static_cast<std::size_t>(v)];
    if ((a += var_inc) > 1e100) {
        // Scaling the activities and the increment by the same factor keeps their order, so the
        // heap needs no rebuild.
        for (double& x : activity) x *= 1e-100;
        var_inc *= 1e-100;
    }
    // Activity only grew, so v can only move towards the top. A variable already popped is absent
    // here and returns through insertVarOrder.
    if (order_heap.inHeap(v)) order_heap.increase(v);
}

void Solver::claBumpActivity(Clause c) {
    float const a = static_cast<float>(cla_inc) + c.activity();
    c.activity(a);
    if (a > 1e20f) {
        for (CRef cr : learnts) {
            Clause l = ca[cr];
            l.activity(l.activity() * 1e-20f);
        }
        cla_inc *= 1e-20;
    }
}

// Counts distinct decision levels by stamping perm_diff[level] with a fresh my_flag: literals at
// levels 3, 3, 7 and 9 give 3. In incremental mode selectors don't count, and the scan stops after
// nonsel_limit other literals.
unsigned Solver::computeLBD(Lit const* lits, std::size_t n, std::size_t nonsel_limit) {
    ++my_flag;
    unsigned nblevels = 0;
    if (incremental != 0) {
        std::size_t nonsel = 0;
        for (std::size_t i = 0; i < n && nonsel < nonsel_limit; ++i) {
            int const v = var(lits[i]);
            if (isSelector(v)) continue;
            ++nonsel;
            auto const l = static_cast<std::size_t>(level(v));
            if (perm_diff[l] != my_flag) {
                perm_diff[l] = my_flag;
                ++nblevels;
            }
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            auto const l = static_cast<std::size_t>(level(var(lits[i])));
            if (perm_diff[l] != my_flag) {
                perm_diff[l] = my_flag;
                ++nblevels;
            }
        }
    }
    if (reduce_on_size) {
        auto const size = static_cast<unsigned>(n);
        return n < reduce_on_size_size ? size : size + nblevels;
    }
    return nblevels;
}

// Resolves backwards along the trail from the conflict until one literal of the current level is
// left. Its negation becomes out_learnt[0], and literals of lower levels follow. Must run before
// cancelUntil, because it reads the trail and the current values.
void Solver::analyze(CRef confl, vec<Lit>& out_learnt, vec<Lit>& selectors, int& out_btlevel, unsigned& nblevels,
                     unsigned& sz_without_selectors) {
    int path_c = 0;
    Lit p = lit_Undef;
    out_learnt.clear();
    selectors.clear();
    out_learnt.push_back(lit_Undef);
    int index = static_cast<int>(trail.size()) - 1;
    do {
        Clause c = ca[confl];
        // Propagation leaves two-literal clauses in their stored order, so the implied literal may
        // sit second. The swap puts it first, as the loop below skips position 0 of a reason.
        if (p != lit_Undef && c.size() == 2 && value(c[0]) == l_False) {
            Lit const t = c[0];
            c.set(0, c[1]);
            c.set(1, t);
        }
        if (c.learnt())
            claBumpActivity(c);
        else
            c.seen(true);
        if (c.learnt() && c.lbd() > 2) {
            unsigned const nb = computeLBD(reinterpret_cast<Lit const*>(c.lits()), static_cast<std::size_t>(c.size()),
                                           c.size_without_selectors());
            // Only a drop of at least 2 is recorded: a stored 6 becomes 4 but not 5. A clause
            // already at or under lbd_frozen_clause is then also spared by the next reduceDB.
            if (nb + 1 < c.lbd()) {
                if (c.lbd() <= lbd_frozen_clause) c.can_be_del(false);
                c.lbd(nb);
            }
        }
        for (int j = p == lit_Undef ? 0 : 1; j < c.size(); ++j) {
            Lit const q = c[j];
            int const v = var(q);
            if (seen[static_cast<std::size_t>(v)] || level(v) == 0) continue;
            bool const selector = isSelector(v);
            if (!selector) varBumpActivity(v);
            seen[static_cast<std::size_t>(v)] = 1;
            if (level(v) >= decisionLevel()) {
                // path_c counts marked literals of the current level that are still to be
                // resolved; lower-level ones go straight into the result.
                ++path_c;
                CRef const r = reason(v);
                if (!selector && r != CRef_Undef && ca[r].learnt()) last_decision_level.push_back(q);
            } else if (selector) {
                selectors.push_back(q);
            } else {
                out_learnt.push_back(q);
            }
        }
        // Steps back to the latest marked trail entry. index ends one below it, hence the + 1 on
        // the next line.
        while (!seen[static_cast<std::size_t>(var(trail[static_cast<std::size_t>(index--)]))]) {}
        p = trail[static_cast<std::size_t>(index + 1)];
        confl = reason(var(p));
        seen[static_cast<std::size_t>(var(p))] = 0;
        --path_c;
    } while (path_c > 0);
    out_learnt[0] = ~p;
    for (Lit q : selectors) out_learnt.push_back(q);
    // Keeps the literals from before minimisation, so that the marks of those dropped later are
    // cleared too. litRedundant appends the ones it marks.
    analyze_toclear = out_learnt;

    std::size_t i = 1, j = 1;
    if (ccmin_mode == 2) {
        std::uint32_t abstract_level = 0;
        // One bit per level modulo 32, so levels 5 and 37 share bit 5. A collision can only cost
        // litRedundant extra work, not a wrong answer, since it still follows the reasons.
        for (std::size_t k = 1; k < out_learnt.size(); ++k) abstract_level |= 1u << (level(var(out_learnt[k])) & 31);
        for (; i < out_learnt.size(); ++i)
            if (reason(var(out_learnt[i])) == CRef_Undef || !litRedundant(out_learnt[i], abstract_level))
                out_learnt[j++] = out_learnt[i];
    } else if (ccmin_mode == 1) {
        for (; i < out_learnt.size(); ++i) {
            int const x = var(out_learnt[i]);
            // The cheaper mode looks one step back: a literal is dropped when the other literals
            // of its reason are already marked or fixed at level 0.
            if (reason(x) == CRef_Undef) {
                out_learnt[j++] = out_learnt[i];
                continue;
            }
            Clause c = ca[reason(x)];
            for (int k = c.size() == 2 ? 0 : 1; k < c.size(); ++k) {
                int const y = var(c[k]);
                if (!seen[static_cast<std::size_t>(y)] && level(y) > 0) {
                    out_learnt[j++] = out_learnt[i];
                    break;
                }
            }
        }
    } else {
        i = j = out_learnt.size();
    }
    out_learnt.resize(j);

    if (incremental == 0 && out_learnt.size() <= size_minim_clause) minimisationWithBinaryResolution(out_learnt);

    if (out_learnt.size() == 1) {
        out_btlevel = 0;
    } else {
        // The literal of the highest remaining level goes to position 1. It is the second watch,
        // and its level is where the clause becomes unit: with levels 9, 2, 6 and 4 the solver
        // returns to 6.
        std::size_t max_i = 1;
        for (std::size_t k = 2; k < out_learnt.size(); ++k)
            if (level(var(out_learnt[k])) > level(var(out_learnt[max_i]))) max_i = k;
        std::swap(out_learnt[max_i], out_learnt[1]);
        out_btlevel = level(var(out_learnt[1]));
    }

    if (incremental != 0) {
        // Leading non-selector literals; a selector in front is passed over.
        sz_without_selectors = 0;
        for (std::size_t k = 0; k < out_learnt.size(); ++k) {
            if (!isSelector(var(out_learnt[k])))
                ++sz_without_selectors;
            else if (k > 0)
                break;
        }
    } else {
        sz_without_selectors = static_cast<unsigned>(out_learnt.size());
    }

    nblevels = computeLBD(out_learnt.data(), out_learnt.size(), out_learnt.size() - selectors.size());
    // Variables of the current level implied by a learnt clause with a lower LBD than the new
    // clause get a second bump.
    for (Lit q : last_decision_level)
        if (ca[reason(var(q))].lbd() < nblevels) varBumpActivity(var(q));
    last_decision_level.clear();

    for (Lit q : analyze_toclear) seen[static_cast<std::size_t>(var(q))] = 0;
    for (Lit q : selectors) seen[static_cast<std::size_t>(var(q))] = 0;
}

// Tests whether p follows from literals already marked, walking reasons with an explicit stack. p
// itself must have a reason, which the caller checks first.
bool Solver::litRedundant(Lit p, std::uint32_t abstract_levels) {
    analyze_stack.clear();
    analyze_stack.push_back(p);
    std::size_t const top = analyze_toclear.size();
    while (!analyze_stack.empty()) {
        CRef const r = reason(var(analyze_stack.back()));
        analyze_stack.pop_back();
        Clause c = ca[r];
        if (c.size() == 2 && value(c[0]) == l_False) {
            Lit const t = c[0];
            c.set(0, c[1]);
            c.set(1, t);
        }
        for (int i = 1; i < c.size(); ++i) {
            Lit const q = c[i];
            int const v = var(q);
            if (seen[static_cast<std::size_t>(v)] || level(v) == 0) continue;
            // A decision, or a level that does not occur in the clause, cannot be resolved away,
            // so the test fails there.
            if (reason(v) != CRef_Undef && (abstract_levels & (1u << (level(v) & 31))) != 0) {
                seen[static_cast<std::size_t>(v)] = 1;
                analyze_stack.push_back(q);
                analyze_toclear.push_back(q);
            } else {
                // On failure only the marks made by this call are undone. On success they stay,
                // which spares later calls the same walk.
                for (std::size_t k = top; k < analyze_toclear.size(); ++k)
                    seen[static_cast<std::size_t>(var(analyze_toclear[k]))] = 0;
                analyze_toclear.resize(top);
                return false;
            }
        }
    }
    return true;
}

// Drops a literal l when a two-literal clause joins out[0] with ~l, since resolving the two leaves
// the same clause without l. Needs the values from before backtracking, when ~l is still true.
void Solver::minimisationWithBinaryResolution(vec<Lit>& out) {
    unsigned const lbd = computeLBD(out.data(), out.size(), out.size());
    if (lbd > lbd_minim_clause) return;
    ++my_flag;
    for (std::size_t i = 1; i < out.size(); ++i) perm_diff[static_cast<std::size_t>(var(out[i]))] = my_flag;
    int nb = 0;
    for (Watcher const& w : watches_bin[~out[0]]) {
        Lit const b = w.blocker;
        if (perm_diff[static_cast<std::size_t>(var(b))] == my_flag && value(b) == l_True) {
            ++nb;
            // The older stamp marks the literal for removal and also keeps a repeated two-literal
            // clause from being counted twice.
            perm_diff[static_cast<std::size_t>(var(b))] = my_flag - 1;
        }
    }
    if (nb > 0) {
        std::size_t l = out.size() - 1;
        // Swaps dropped literals to the tail, then cuts it. With [a, b, c, d] and c dropped, c
        // trades places with d, slot 2 is looked at again, and the size becomes 3. out[0] stays
        // put.
        for (std::size_t i = 1; i < out.size() - static_cast<std::size_t>(nb); ++i) {
            if (perm_diff[static_cast<std::size_t>(var(out[i]))] != my_flag) {
                std::swap(out[i], out[l]);
                --l;
                --i;
            }
        }
        out.resize(out.size() - static_cast<std::size_t>(nb));
    }
}

// Collects the assumptions behind a failed one by following reasons down the trail. Entries
// without a reason above level 0 are assumptions here, because search calls this before any free
// branching; they are stored negated.
void Solver::analyzeFinal(Lit p, vec<Lit>& out_conflict) {
    out_conflict.clear();
    out_conflict.push_back(p);
    if (decisionLevel() == 0) return;
    seen[static_cast<std::size_t>(var(p))] = 1;
    for (int i = static_cast<int>(trail.size()) - 1; i >= trail_lim[0]; --i) {
        int const x = var(trail[static_cast<std::size_t>(i)]);
        if (!seen[static_cast<std::size_t>(x)]) continue;
        if (reason(x) == CRef_Undef) {
            out_conflict.push_back(~trail[static_cast<std::size_t>(i)]);
        } else {
            Clause c = ca[reason(x)];
            for (int j = c.size() == 2 ? 0 : 1; j < c.size(); ++j)
                if (level(var(c[j])) > 0) seen[static_cast<std::size_t>(var(c[j]))] = 1;
        }
        seen[static_cast<std::size_t>(x)] = 0;
    }
    seen[static_cast<std::size_t>(var(p))] = 0;
}

// Undoes the assignments made above lvl and puts their variables back in the heap; a level at or
// above the current one is a no-op.
void Solver::cancelUntil(unsigned long lvl) {
    if (static_cast<unsigned long>(decisionLevel()) <= lvl) return;
    int const start = trail_lim[lvl];
    for (int c = static_cast<int>(trail.size()) - 1; c >= start; --c) {
        int const x = var(trail[static_cast<std::size_t>(c)]);
        assigns[static_cast<std::size_t>(x)] = l_Undef;
        // Mode 1 remembers the sign only for entries after the last decision, higher modes for
        // each one undone.
        if (phase_saving > 1 || (phase_saving == 1 && c > trail_lim.back()))
            polarity[static_cast<std::size_t>(x)] = static_cast<char>(sign(trail[static_cast<std::size_t>(c)]));
        insertVarOrder(x);
    }
    qhead = start;
    trail.resize(static_cast<std::size_t>(start));
    trail_lim.resize(lvl);
}

Lit Solver::pickBranchLit() {
    int next = -1;
    // A random pick stays in the heap and is skipped later if it comes up while assigned.
    if (drand() < rand_var_freq && !order_heap.empty())
        next = order_heap[static_cast<std::size_t>(irand(static_cast<int>(order_heap.size())))];
    while (next == -1 || value(next) != l_Undef || !decision[static_cast<std::size_t>(next)]) {
        if (order_heap.empty()) return lit_Undef;
        next = order_heap.removeMin();
    }
    return mkLit(next, rand_pol ? drand() < 0.5 : polarity[static_cast<std::size_t>(next)] != 0);
}

lbool Solver::search(int) {
    for (;;) {
        CRef const confl = propagate();
        if (confl != CRef_Undef) {
            ++conflicts;
            ++conflicts_restarts;
            if (conflicts % 5000 == 0 && var_decay < max_var_decay) var_decay += 0.01;
            if (decisionLevel() == 0) return l_False;
            trail_queue.push(static_cast<std::uint32_t>(trail.size()));
            // A trail much longer than its recent average suggests a model is near, so the LBD
            // window is emptied, which holds off restarts until it fills again.
            if (conflicts_restarts > 10000 && lbd_queue.isvalid() &&
                static_cast<double>(trail.size()) > r_restart * trail_queue.getavg())
                lbd_queue.fastclear();

            int backtrack_level = 0;
            unsigned nblevels = 0;
            unsigned sz_without_selectors = 0;
            analyze(confl, learnt_clause, learnt_selectors, backtrack_level, nblevels, sz_without_selectors);
            lbd_queue.push(nblevels);
            sum_lbd += static_cast<float>(nblevels);
            cancelUntil(static_cast<unsigned long>(backtrack_level));

            if (learnt_clause.size() == 1) {
                // A one-literal clause is not stored; after the return to level 0 it is simply a
                // fixed assignment.
                uncheckedEnqueue(learnt_clause[0]);
            } else {
                CRef const cr = ca.alloc(learnt_clause.data(), static_cast<int>(learnt_clause.size()), true);
                Clause c = ca[cr];
                c.lbd(nblevels);
                c.one_watched(false);
                c.size_without_selectors(sz_without_selectors);
                learnts.push_back(cr);
                attachClause(cr);
                claBumpActivity(ca[cr]);
                uncheckedEnqueue(learnt_clause[0], cr);
            }
            // Raising the increment instead of lowering each activity has the same relative
            // effect: a decay of 0.8 makes the next bump 1.25 times as large.
            var_inc *= 1 / var_decay;
            cla_inc *= 1 / clause_decay;
            continue;
        }

        // Restarts when recent clauses are worse than the overall mean. With k_restart at 0.8, a
        // window average of 10 restarts once the mean is below 8.
        if (lbd_queue.isvalid() && static_cast<float>(lbd_queue.getavg()) * static_cast<float>(k_restart) >
                                       sum_lbd / static_cast<float>(conflicts_restarts)) {
            lbd_queue.fastclear();
            // Incremental mode keeps the levels of the assumptions made so far.
            std::size_t const keep =
                incremental != 0 ? std::min(static_cast<std::size_t>(decisionLevel()), assumptions.size()) : 0;
            cancelUntil(keep);
            return l_Undef;
        }
        if (decisionLevel() == 0 && !simplify()) return l_False;
        if (conflicts >=
                static_cast<std::uint64_t>(cur_restart) * static_cast<std::uint64_t>(nb_clauses_before_reduce) &&
            !learnts.empty()) {
            // With a spacing of 2000 and inc_reduce_db of 300, the reduction at conflict 2000 sets
            // cur_restart to 2 and the spacing to 2300, so the next comes at 4600 unless reduceDB
            // widens it further.
            cur_restart = static_cast<int>(conflicts / static_cast<std::uint64_t>(nb_clauses_before_reduce)) + 1;
            reduceDB();
            nb_clauses_before_reduce += inc_reduce_db;
        }
        Lit next = lit_Undef;
        while (decisionLevel() < static_cast<int>(assumptions.size())) {
            Lit const a = assumptions[static_cast<std::size_t>(decisionLevel())];
            if (value(a) == l_True) {
                // An assumption that already holds still opens an empty level, so that the
                // decision level keeps serving as the index of the next assumption.
                trail_lim.push_back(static_cast<int>(trail.size()));
            } else if (value(a) == l_False) {
                analyzeFinal(~a, conflict);
                return l_False;
            } else {
                next = a;
                break;
            }
        }
        if (next == lit_Undef) {
            ++decisions;
            next = pickBranchLit();
            if (next == lit_Undef) return l_True;
        }
        trail_lim.push_back(static_cast<int>(trail.size()));
        uncheckedEnqueue(next);
    }
}

// Sorts the worst clauses first (high LBD, then low activity, two-literal ones last) and removes
// from the first half.
void Solver::reduceDB() {
    auto before = [this](CRef x, CRef y) {
        Clause cx = ca[x];
        Clause cy = ca[y];
        if (cx.size() > 2 && cy.size() == 2) return true;
        if (cx.size() == 2) return false;
        if (cx.lbd() != cy.lbd()) return cx.lbd() > cy.lbd();
        return cx.activity() < cy.activity();
    };
    esat::sort(learnts.data(), learnts.size(), before);

    std::size_t limit = learnts.size() / 2;
    if (ca[learnts[limit]].lbd() <= 3) nb_clauses_before_reduce += spec_inc_reduce_db;
    if (ca[learnts.back()].lbd() <= 5) nb_clauses_before_reduce += spec_inc_reduce_db;

    std::size_t j = 0;
    for (std::size_t i = 0; i < learnts.size(); ++i) {
        CRef const cr = learnts[i];
        Clause c = ca[cr];
        if (c.lbd() > 2 && c.size() > 2 && c.can_be_del() && !locked(c, cr) && i < limit) {
            removeClause(cr);
        } else {
            // A protected clause moves the limit on by one, so protection doesn't reduce the
            // number considered. It holds for a single reduction and is then reset.
            if (!c.can_be_del()) ++limit;
            c.can_be_del(true);
            learnts[j++] = cr;
        }
    }
    learnts.resize(j);
    if (ca.wasted() > ca.size() * garbage_frac) garbageCollect();
}

lbool Solver::solve_(bool, bool) {
    model.clear();
    conflict.clear();
    if (!ok) return l_False;
    lbool status = l_Undef;
    while (status == l_Undef) {
        status = search();
        if (status != l_Undef || asynch_interrupt) break;
        // Budgets are compared only between search calls, so a run can go past them; a negative
        // budget means no limit.
        if (conflict_budget >= 0 && conflicts >= static_cast<std::uint64_t>(conflict_budget)) break;
        if (propagation_budget >= 0 && propagations >= static_cast<std::uint64_t>(propagation_budget)) break;
    }
    if (status == l_True) {
        model.resize(static_cast<std::size_t>(nVars()));
        for (int v = 0; v < nVars(); ++v) model[static_cast<std::size_t>(v)] = value(v);
    } else if (status == l_False && conflict.empty()) {
        // Without failed assumptions the contradiction lies in the clauses themselves, so later
        // calls fail at once.
        ok = false;
    }
    // Comes after the model is copied, since it clears the values above level 0.
    cancelUntil(0);
    return status;
}

}  // namespace esat
