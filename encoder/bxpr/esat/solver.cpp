// Variables, clauses, the arena, watch lists, propagation and level-0
// simplification of the embedded solver.
#include "encoder/bxpr/esat/solver.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace esat {

// ---- clause arena ----

void Clause::calc_abstraction() {
    // Sets one bit per variable modulo 32, so variables 3 and 35 share bit 3. The result goes into
    // the word after the last literal, which exists only if the clause was allocated with extra
    // words.
    std::uint32_t a = 0;
    for (int i = 0; i < size(); ++i) a |= 1u << (var((*this)[i]) & 31);
    w_[header + static_cast<std::uint32_t>(size())] = a;
}

// Lays out a header, n literals and the extra words: three for an imported clause, one for a
// learnt clause or when extra_clause_field is set, otherwise none.
CRef ClauseAllocator::alloc(Lit const* lits, int n, bool learnt, bool imported) {
    std::uint32_t const extra = imported ? 3u : (learnt || extra_clause_field) ? 1u : 0u;
    std::uint64_t const words = Clause::header + static_cast<std::uint64_t>(n) + extra;
    // The undefined reference must never be a clause's.
    if (n < 0 || n > 0x1FFFFF || ra_.size() + words >= CRef_Undef) throw std::bad_alloc();
    CRef const start = ra_.alloc(static_cast<std::uint32_t>(words));
    std::uint32_t* w = ra_.at(start);
    std::memset(w, 0, static_cast<std::size_t>(words) * sizeof(std::uint32_t));
    w[0] = (static_cast<std::uint32_t>(learnt) << 2) | (1u << 22) | (extra << 23);
    w[1] = static_cast<std::uint32_t>(n);
    w[2] = 0;
    Clause c(w);
    for (int i = 0; i < n; ++i) c.set(i, lits[i]);
    if (learnt)
        c.activity(0.0f);
    else if (extra > 0)
        c.calc_abstraction();
    return start;
}

void ClauseAllocator::free(CRef r) { ra_.free((*this)[r].words()); }

// The first call for a clause copies it and leaves its new place in the old copy; later calls only
// read that place. Holders of the same reference can therefore be updated one after another, and
// the clause is copied once.
void ClauseAllocator::reloc(CRef& cr, ClauseAllocator& to) {
    Clause c = (*this)[cr];
    if (c.reloced()) {
        cr = c.relocation();
        return;
    }
    // `to` is another arena, so the literals can be read in place.
    bool const learnt = c.learnt();
    bool const imported = c.extra_size() == 3;
    CRef const nr = to.alloc(reinterpret_cast<Lit const*>(c.lits()), c.size(), learnt, imported);
    Clause n = to[nr];
    n.mark(c.mark());
    // Which watch table holds the clause must survive the move for problem
    // clauses too, or a one-watched clause would later be detached from the
    // wrong table and its watcher outlive it.
    n.one_watched(c.one_watched());
    if (learnt) {
        n.activity(c.activity());
        n.lbd(c.lbd());
        n.exported(c.exported());
        n.seen(c.seen());
        n.size_without_selectors(c.size_without_selectors());
        n.can_be_del(c.can_be_del());
        if (imported) n.origin(c.origin());
    }
    c.relocate(nr);
    cr = nr;
}

void ClauseAllocator::moveTo(ClauseAllocator& to) {
    ra_.moveTo(to.ra_);
    // alloc reads this flag to decide whether a problem clause gets an extra word, so it has to
    // travel with the memory.
    to.extra_clause_field = extra_clause_field;
}

// ---- solver ----

Solver::Solver()
    : watches(WatcherDeleted{ca}),
      watches_bin(WatcherDeleted{ca}),
      unary_watches(WatcherDeleted{ca}),
      order_heap(VarOrderLt{activity}),
      nb_clauses_before_reduce(first_reduce_db) {
    // The arena starts empty and grows with the clauses; a query over a
    // handful of clauses reserves nothing up front.
    trail_queue.initSize(static_cast<int>(size_trail_queue));
    // isvalid stays false until this many values were pushed, so search cannot restart before that
    // many conflicts.
    lbd_queue.initSize(static_cast<int>(size_lbd_queue));
}

// The deletion tests and the activity order refer to a solver's own arena and activity, so they
// are built anew on this object's members. Clause references are positions in the arena, not
// pointers, which is why the copied lists and reasons fit the copied arena unchanged.
Solver::Solver(Solver const& o)
    : k_restart(o.k_restart),
      r_restart(o.r_restart),
      size_lbd_queue(o.size_lbd_queue),
      size_trail_queue(o.size_trail_queue),
      first_reduce_db(o.first_reduce_db),
      inc_reduce_db(o.inc_reduce_db),
      spec_inc_reduce_db(o.spec_inc_reduce_db),
      lbd_frozen_clause(o.lbd_frozen_clause),
      size_minim_clause(o.size_minim_clause),
      lbd_minim_clause(o.lbd_minim_clause),
      var_decay(o.var_decay),
      max_var_decay(o.max_var_decay),
      clause_decay(o.clause_decay),
      rand_var_freq(o.rand_var_freq),
      rand_seed(o.rand_seed),
      ccmin_mode(o.ccmin_mode),
      phase_saving(o.phase_saving),
      rand_pol(o.rand_pol),
      rnd_init_act(o.rnd_init_act),
      garbage_frac(o.garbage_frac),
      use_unary_watched(o.use_unary_watched),
      promote_one_watched_clause(o.promote_one_watched_clause),
      reduce_on_size(o.reduce_on_size),
      reduce_on_size_size(o.reduce_on_size_size),
      conflict_budget(o.conflict_budget),
      propagation_budget(o.propagation_budget),
      asynch_interrupt(o.asynch_interrupt),
      conflicts(o.conflicts),
      conflicts_restarts(o.conflicts_restarts),
      propagations(o.propagations),
      decisions(o.decisions),
      clauses_literals(o.clauses_literals),
      learnts_literals(o.learnts_literals),
      cur_restart(o.cur_restart),
      ok(o.ok),
      cla_inc(o.cla_inc),
      activity(o.activity),
      var_inc(o.var_inc),
      watches(o.watches, WatcherDeleted{ca}),
      watches_bin(o.watches_bin, WatcherDeleted{ca}),
      unary_watches(o.unary_watches, WatcherDeleted{ca}),
      clauses(o.clauses),
      learnts(o.learnts),
      unary_watched_clauses(o.unary_watched_clauses),
      assigns(o.assigns),
      polarity(o.polarity),
      decision(o.decision),
      trail(o.trail),
      trail_lim(o.trail_lim),
      vardata(o.vardata),
      qhead(o.qhead),
      simp_db_assigns(o.simp_db_assigns),
      simp_db_props(o.simp_db_props),
      order_heap(o.order_heap, VarOrderLt{activity}),
      remove_satisfied(o.remove_satisfied),
      // The stamp arrays are scratch, but analysis indexes them by variable
      // and level, so they start sized and cleared rather than empty.
      perm_diff(o.perm_diff.size(), 0),
      my_flag(0),
      ca(o.ca),
      nb_clauses_before_reduce(o.nb_clauses_before_reduce),
      trail_queue(o.trail_queue),
      lbd_queue(o.lbd_queue),
      sum_lbd(o.sum_lbd),
      seen(o.seen.size(), 0),
      incremental(o.incremental),
      nb_vars_initial_formula(o.nb_vars_initial_formula) {}

Solver::~Solver() = default;

// Extends the per-variable arrays and the watch lists of both literals in step; the new index is
// the variable count before the call.
int Solver::newVar(bool sgn, bool dvar) {
    int const v = nVars();
    watches.init(mkLit(v, false));
    watches.init(mkLit(v, true));
    watches_bin.init(mkLit(v, false));
    watches_bin.init(mkLit(v, true));
    unary_watches.init(mkLit(v, false));
    unary_watches.init(mkLit(v, true));
    assigns.push_back(l_Undef);
    vardata.push_back({CRef_Undef, 0});
    activity.push_back(rnd_init_act ? drand() * 0.00001 : 0.0);
    seen.push_back(0);
    polarity.push_back(static_cast<char>(sgn));
    decision.push_back(0);
    // Stamps are indexed by variable and also by decision level, which starts at 0, hence one slot
    // more than there are variables.
    perm_diff.resize(static_cast<std::size_t>(v) + 2, 0);
    trail.reserve(static_cast<std::size_t>(v) + 1);
    // Has to be set before insertVarOrder, which passes over variables not meant for branching.
    decision[static_cast<std::size_t>(v)] = static_cast<char>(dvar);
    insertVarOrder(v);
    return v;
}

void Solver::insertVarOrder(int v) {
    // The presence test matters: Heap::insert doesn't check, and a second entry for v would leave
    // the first without a valid position.
    if (!order_heap.inHeap(v) && decision[static_cast<std::size_t>(v)]) order_heap.insert(v);
}

// Normalises ps in place, then stores it. Must run at decision level 0, because literals false
// under the current assignment are dropped for good. Returns false once the clauses are known to
// contradict each other.
bool Solver::addClause_(vec<Lit>& ps) {
    if (!ok) return false;
    // The order puts equal and opposite literals side by side, so comparing with the last kept
    // literal p is enough to find duplicates and tautologies.
    sort(ps.data(), ps.size(), [](Lit x, Lit y) { return x < y; });
    Lit p = lit_Undef;
    std::size_t j = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].x < 0 || var(ps[i]) >= nVars())
            throw std::out_of_range("esat: a clause names an undeclared variable");
        // A true literal or an opposite pair makes the clause hold anyway, so nothing is stored.
        // Otherwise [a, b, b, c] with c false shrinks to [a, b].
        if (value(ps[i]) == l_True || ps[i] == ~p) return true;
        if (value(ps[i]) != l_False && ps[i] != p) ps[j++] = p = ps[i];
    }
    ps.resize(j);
    if (ps.empty()) return ok = false;
    if (ps.size() == 1) {
        // A single literal becomes a fixed assignment without a reason instead of a stored clause,
        // and is propagated at once so that a contradiction shows up in ok.
        uncheckedEnqueue(ps[0]);
        return ok = (propagate() == CRef_Undef);
    }
    CRef cr = ca.alloc(ps.data(), static_cast<int>(ps.size()), false);
    clauses.push_back(cr);
    attachClause(cr);
    return true;
}

// p must be unassigned, which is not checked. The sign doubles as the value: 0, for a positive
// literal, is true and 1 is false. The consequences wait until propagate reaches the entry through
// qhead.
void Solver::uncheckedEnqueue(Lit p, CRef from) {
    assigns[static_cast<std::size_t>(var(p))] = lbool{static_cast<std::uint8_t>(sign(p))};
    vardata[static_cast<std::size_t>(var(p))] = {from, decisionLevel()};
    trail.push_back(p);
}

void Solver::attachClause(CRef cr) {
    Clause c = ca[cr];
    WatchLists& ws = c.size() == 2 ? watches_bin : watches;
    // Filed under the negated literals, so that when p becomes true the list of p holds the
    // clauses in which ~p just became false. The other watched literal serves as blocker.
    ws[~c[0]].push_back({cr, c[1]});
    ws[~c[1]].push_back({cr, c[0]});
    (c.learnt() ? learnts_literals : clauses_literals) += static_cast<std::uint64_t>(c.size());
}

// c[0] and c[1] must still be the watched pair. Strict mode erases both watchers now; the lazy
// mode only marks the lists, and the watchers stay until cleanAll.
void Solver::detachClause(CRef cr, bool strict) {
    Clause c = ca[cr];
    WatchLists& ws = c.size() == 2 ? watches_bin : watches;
    if (strict) {
        for (Lit l : {~c[0], ~c[1]}) {
            auto& list = ws[l];
            auto it = std::find_if(list.begin(), list.end(), [cr](Watcher const& w) { return w.cref == cr; });
            if (it != list.end()) list.erase(it);
        }
    } else {
        ws.smudge(~c[0]);
        ws.smudge(~c[1]);
    }
    (c.learnt() ? learnts_literals : clauses_literals) -= static_cast<std::uint64_t>(c.size());
}

// Watches a single literal, so such a clause can report a conflict but doesn't imply literals.
// That makes it cheaper to keep than a fully attached one.
void Solver::attachClausePurgatory(CRef cr) {
    Clause c = ca[cr];
    unary_watches[~c[0]].push_back({cr, c[1]});
    (c.learnt() ? learnts_literals : clauses_literals) += static_cast<std::uint64_t>(c.size());
}

void Solver::detachClausePurgatory(CRef cr, bool strict) {
    Clause c = ca[cr];
    if (strict) {
        auto& list = unary_watches[~c[0]];
        auto it = std::find(list.begin(), list.end(), Watcher{cr, lit_Undef});
        if (it != list.end()) list.erase(it);
    } else {
        unary_watches.smudge(~c[0]);
    }
    (c.learnt() ? learnts_literals : clauses_literals) -= static_cast<std::uint64_t>(c.size());
}

// Tells whether the clause is the reason of a current assignment. Longer clauses keep the implied
// literal at position 0, while propagation doesn't reorder two-literal ones, so both of their
// places are checked.
bool Solver::locked(Clause const& c, CRef cr) const {
    if (c.size() == 2) {
        for (int i = 0; i < 2; ++i)
            if (value(c[i]) == l_True && reason(var(c[i])) == cr) return true;
        return false;
    }
    return value(c[0]) == l_True && reason(var(c[0])) == cr;
}

// The caller must say which table holds the clause and must drop cr from its own list. The
// watchers go lazily, so the mark has to be set before the next cleanAll.
void Solver::removeClause(CRef cr, bool in_purgatory) {
    if (in_purgatory)
        detachClausePurgatory(cr, false);
    else
        detachClause(cr, false);
    Clause c = ca[cr];
    int const watched = c.size() == 2 ? 2 : 1;
    // Clears a reason that points to this clause, so that neither analysis nor relocation follows
    // it afterwards.
    for (int i = 0; i < watched; ++i)
        if (value(c[i]) == l_True && reason(var(c[i])) == cr)
            vardata[static_cast<std::size_t>(var(c[i]))].reason = CRef_Undef;
    c.mark(1);
    ca.free(cr);
}

bool Solver::satisfied(Clause const& c) const {
    // Incremental mode looks at the first two literals only, which saves time on clauses long with
    // selectors. A satisfied clause may then be kept, which does no harm.
    int const n = incremental != 0 ? std::min(c.size(), 2) : c.size();
    for (int i = 0; i < n; ++i)
        if (value(c[i]) == l_True) return true;
    return false;
}

// Compacts cs in place, keeping its order. Meant for level 0, where a true literal stays true.
void Solver::removeSatisfied(vec<CRef>& cs) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        Clause const c = ca[cs[i]];
        if (satisfied(c))
            removeClause(cs[i], c.one_watched());
        else
            cs[j++] = cs[i];
    }
    cs.resize(j);
}

// Leaves out assigned variables, which pickBranchLit would otherwise have to pop and discard one
// by one.
void Solver::rebuildOrderHeap() {
    vec<int> vs;
    for (int v = 0; v < nVars(); ++v)
        if (decision[static_cast<std::size_t>(v)] && value(v) == l_Undef) vs.push_back(v);
    order_heap.build(vs);
}

// Processes the trail from qhead on until nothing new follows or a clause has only false literals,
// which it returns. Assignments made on the way are appended to the same trail and handled in
// turn.
CRef Solver::propagate() {
    CRef confl = CRef_Undef;
    std::int64_t num_props = 0;
    // Done once up front: the loops below do not mark lists, so no deleted clause is met while
    // they run.
    watches.cleanAll();
    watches_bin.cleanAll();
    unary_watches.cleanAll();
    while (qhead < static_cast<int>(trail.size())) {
        Lit const p = trail[static_cast<std::size_t>(qhead++)];
        ++num_props;

        // Two-literal clauses first: the blocker is the other literal.
        for (Watcher const& w : watches_bin[p]) {
            Lit const imp = w.blocker;
            if (value(imp) == l_False) return w.cref;
            if (value(imp) == l_Undef) uncheckedEnqueue(imp, w.cref);
        }

        vec<Watcher>& ws = watches[p];
        Lit const false_lit = ~p;
        // i reads and j writes the same list, so watchers that stay are moved down over those that
        // leave.
        Watcher* i = ws.data();
        Watcher* j = i;
        Watcher* const end = i + ws.size();
        while (i != end) {
            Lit const blocker = i->blocker;
            if (value(blocker) == l_True) {
                *j++ = *i++;
                continue;
            }
            CRef const cr = i->cref;
            Clause c = ca[cr];
            int* lits = c.lits();
            // Puts the literal that just became false at position 1, so that position 0 holds the
            // one that may be implied.
            if (lits[0] == false_lit.x) {
                lits[0] = lits[1];
                lits[1] = false_lit.x;
            }
            ++i;
            Lit const first{lits[0]};
            Watcher const w{cr, first};
            // The other watch already satisfies the clause; it is stored as the new blocker, so
            // the next visit can skip the clause without reading it.
            if (first != blocker && value(first) == l_True) {
                *j++ = w;
                continue;
            }
            int const sz = c.size();
            int pick = -1;
            if (incremental == 0) {
                for (int k = 2; k < sz; ++k) {
                    if (value(Lit{lits[k]}) != l_False) {
                        pick = k;
                        break;
                    }
                }
            } else if (sz >= 3) {
                // Prefer a true literal or an ordinary variable over a
                // selector, which stays false while its clauses are active;
                // past the assumption levels any non-false literal will do.
                bool const any = decisionLevel() > static_cast<int>(assumptions.size());
                for (int k = 2; k < sz; ++k) {
                    Lit const l{lits[k]};
                    lbool const val = value(l);
                    if (val == l_False) continue;
                    pick = k;
                    if (val == l_True || !isSelector(var(l)) || any) break;
                }
            }
            if (pick >= 0) {
                lits[1] = lits[pick];
                lits[pick] = false_lit.x;
                // The new watch is not false, so it differs from ~p and its list is not ws.
                // Appending therefore leaves i, j and end valid.
                watches[~Lit{lits[1]}].push_back(w);
                continue;
            }
            *j++ = w;
            if (value(first) == l_False) {
                confl = cr;
                // Ends the outer loop; the watchers not yet visited are kept by the copy below.
                qhead = static_cast<int>(trail.size());
                while (i < end) *j++ = *i++;
            } else {
                // The implied literal is at position 0, which locked, analyze and litRedundant
                // rely on for longer clauses.
                uncheckedEnqueue(first, cr);
            }
        }
        ws.resize(static_cast<std::size_t>(j - ws.data()));
        // One-watched clauses come last for each literal and only if no conflict was found, as
        // they can add nothing but a conflict.
        if (use_unary_watched && confl == CRef_Undef) confl = propagateUnaryWatches(p);
    }
    propagations += static_cast<std::uint64_t>(num_props);
    simp_db_props -= num_props;
    return confl;
}

CRef Solver::propagateUnaryWatches(Lit p) {
    CRef confl = CRef_Undef;
    // Every clause on the list of p is watched on c[0] = ~p, now false.
    vec<Watcher>& ws = unary_watches[p];
    Watcher* i = ws.data();
    Watcher* j = i;
    Watcher* const end = i + ws.size();
    while (i != end) {
        if (value(i->blocker) == l_True) {
            *j++ = *i++;
            continue;
        }
        CRef const cr = i->cref;
        Clause c = ca[cr];
        int* lits = c.lits();
        int const sz = c.size();
        // Looks for a literal that is not false. If there is one the watch moves there, even if it
        // is the last one left and would be implied; only a clause with no such literal counts as
        // a conflict.
        int k = 1;
        while (k < sz && value(Lit{lits[k]}) == l_False) ++k;
        if (k < sz) {
            Lit const old_first{lits[0]};
            lits[0] = lits[k];
            lits[k] = old_first.x;
            unary_watches[~Lit{lits[0]}].push_back({cr, old_first});
            ++i;
            continue;
        }
        confl = cr;
        qhead = static_cast<int>(trail.size());
        while (i < end) *j++ = *i++;
    }
    // Must come before the promotion below, which erases a watcher from this same list.
    ws.resize(static_cast<std::size_t>(j - ws.data()));

    if (confl != CRef_Undef && promote_one_watched_clause) {
        // Watch the conflicting clause on two literals from now on: c[0]
        // (just falsified) and the first literal of the highest level.
        Clause c = ca[confl];
        int const sz = c.size();
        int best = 1;
        // The second watch should be among the last to be unassigned on backtracking. With levels
        // 3, 8 and 5 after c[0], the literal of level 8 moves to position 1.
        for (int k = 2; k < sz; ++k)
            if (level(var(c[k])) > level(var(c[best]))) best = k;
        Lit const t = c[1];
        c.set(1, c[best]);
        c.set(best, t);
        // Runs while c[0] is unchanged, because the watcher is looked up under ~c[0]. Attaching
        // afterwards files the clause in the ordinary tables, and the cleared flag makes later
        // removals look there.
        detachClausePurgatory(confl, true);
        attachClause(confl);
        c.one_watched(false);
        c.exported(2);
    }
    return confl;
}

// Expects decision level 0, so that satisfied clauses can be removed for good. Returns false, and
// clears ok, when propagation finds a contradiction.
bool Solver::simplify() {
    if (!ok || propagate() != CRef_Undef) return ok = false;
    // Scans again only if new assignments were fixed since the last scan and propagate has used up
    // the allowance. With 1000 literals in the attached clauses, that takes 1000 counted
    // propagations.
    if (static_cast<int>(trail.size()) == simp_db_assigns || simp_db_props > 0) return true;
    removeSatisfied(learnts);
    removeSatisfied(unary_watched_clauses);
    if (remove_satisfied) removeSatisfied(clauses);
    if (ca.wasted() > ca.size() * garbage_frac) garbageCollect();
    rebuildOrderHeap();
    simp_db_assigns = static_cast<int>(trail.size());
    simp_db_props = static_cast<std::int64_t>(clauses_literals + learnts_literals);
    return true;
}

// Redirects the clause references held by the watch lists, the reasons and the three clause lists.
// A holder left out would keep a position in the old arena.
void Solver::relocAll(ClauseAllocator& to) {
    // Lazily removed watchers must go first, or the loop below would copy deleted clauses into the
    // new arena.
    watches.cleanAll();
    watches_bin.cleanAll();
    unary_watches.cleanAll();
    // The watch lists go first, so clauses visited together in propagation end up next to each
    // other in the new arena.
    for (WatchLists* ol : {&watches, &watches_bin, &unary_watches})
        for (auto& ws : ol->lists())
            for (Watcher& w : ws) ca.reloc(w.cref, to);
    for (Lit p : trail) {
        int const v = var(p);
        CRef& r = vardata[static_cast<std::size_t>(v)].reason;
        if (r == CRef_Undef) continue;
        Clause c = ca[r];
        // Reasons were normally moved with the watch lists, and then only the new position is
        // taken over.
        if (c.reloced() || locked(c, r)) ca.reloc(r, to);
    }
    for (CRef& cr : learnts) ca.reloc(cr, to);
    for (CRef& cr : clauses) ca.reloc(cr, to);
    for (CRef& cr : unary_watched_clauses) ca.reloc(cr, to);
}

void Solver::garbageCollect() {
    ClauseAllocator to;
    // Reserves just the words still in use: an arena of 1000 words with 300 wasted asks for 700.
    to.capacity(ca.size() - ca.wasted());
    relocAll(to);
    // ca takes over the new memory but remains the same object, so the references to it inside the
    // watch lists' deletion tests stay valid.
    to.moveTo(ca);
}

}  // namespace esat
