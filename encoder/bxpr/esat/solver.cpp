// Variables, clauses, the arena, watch lists, propagation and level-0
// simplification of the embedded solver.
#include "encoder/bxpr/esat/solver.h"

#include <algorithm>
#include <stdexcept>

namespace esat {

// ---- clause arena ----

void Clause::calc_abstraction()
{
    std::uint32_t a = 0;
    for (int i = 0; i < size(); ++i)
        a |= 1u << (var((*this)[i]) & 31);
    w_[header + static_cast<std::uint32_t>(size())] = a;
}

CRef ClauseAllocator::alloc(Lit const* lits, int n, bool learnt, bool imported)
{
    std::uint32_t const extra = imported ? 3u : (learnt || extra_clause_field) ? 1u : 0u;
    std::uint64_t const words = Clause::header + static_cast<std::uint64_t>(n) + extra;
    std::uint64_t const start = mem_.size();
    if (n < 0 || n > 0x1FFFFF || start + words >= CRef_Undef)
        throw std::bad_alloc();
    mem_.resize(static_cast<std::size_t>(start + words), 0);
    std::uint32_t* w = mem_.data() + start;
    w[0] = (static_cast<std::uint32_t>(learnt) << 2) | (1u << 22) | (extra << 23);
    w[1] = static_cast<std::uint32_t>(n);
    w[2] = 0;
    Clause c(w);
    for (int i = 0; i < n; ++i)
        c.set(i, lits[i]);
    if (learnt)
        c.activity(0.0f);
    else if (extra > 0)
        c.calc_abstraction();
    return static_cast<CRef>(start);
}

void ClauseAllocator::free(CRef r)
{
    wasted_ += (*this)[r].words();
}

void ClauseAllocator::reloc(CRef& cr, ClauseAllocator& to)
{
    Clause c = (*this)[cr];
    if (c.reloced()) {
        cr = c.relocation();
        return;
    }
    std::vector<Lit> lits(static_cast<std::size_t>(c.size()));
    for (int i = 0; i < c.size(); ++i)
        lits[static_cast<std::size_t>(i)] = c[i];
    bool const learnt = c.learnt();
    CRef nr = to.alloc(lits.data(), c.size(), learnt, c.extra_size() == 3);
    c = (*this)[cr];
    Clause n = to[nr];
    n.mark(c.mark());
    if (learnt) {
        n.activity(c.activity());
        n.lbd(c.lbd());
        n.exported(c.exported());
        n.one_watched(c.one_watched());
        n.seen(c.seen());
        n.size_without_selectors(c.size_without_selectors());
        n.can_be_del(c.can_be_del());
    }
    c.relocate(nr);
    cr = nr;
}

void ClauseAllocator::moveTo(ClauseAllocator& to)
{
    to.mem_ = std::move(mem_);
    to.wasted_ = wasted_;
    to.extra_clause_field = extra_clause_field;
    mem_.clear();
    wasted_ = 0;
}

// ---- small containers ----

void Solver::BoundedQueue::initSize(int n)
{
    elems_.assign(static_cast<std::size_t>(n), 0);
    max_size_ = n;
    first_ = last_ = cur_size_ = 0;
    sum_ = 0;
}

void Solver::BoundedQueue::push(std::uint32_t x)
{
    if (cur_size_ == max_size_) {
        sum_ -= elems_[static_cast<std::size_t>(last_)];
        if (++last_ == max_size_)
            last_ = 0;
    } else {
        ++cur_size_;
    }
    sum_ += x;
    elems_[static_cast<std::size_t>(first_)] = x;
    if (++first_ == max_size_) {
        first_ = 0;
        last_ = 0;
    }
}

void Solver::Heap::up(int i)
{
    int const v = heap_[static_cast<std::size_t>(i)];
    while (i > 0) {
        int const parent = (i - 1) >> 1;
        int const pv = heap_[static_cast<std::size_t>(parent)];
        if (!lt(v, pv))
            break;
        heap_[static_cast<std::size_t>(i)] = pv;
        index_[static_cast<std::size_t>(pv)] = i;
        i = parent;
    }
    heap_[static_cast<std::size_t>(i)] = v;
    index_[static_cast<std::size_t>(v)] = i;
}

void Solver::Heap::down(int i)
{
    int const v = heap_[static_cast<std::size_t>(i)];
    int const n = static_cast<int>(heap_.size());
    while (2 * i + 1 < n) {
        int child = 2 * i + 1;
        if (child + 1 < n && lt(heap_[static_cast<std::size_t>(child + 1)], heap_[static_cast<std::size_t>(child)]))
            ++child;
        int const cv = heap_[static_cast<std::size_t>(child)];
        if (!lt(cv, v))
            break;
        heap_[static_cast<std::size_t>(i)] = cv;
        index_[static_cast<std::size_t>(cv)] = i;
        i = child;
    }
    heap_[static_cast<std::size_t>(i)] = v;
    index_[static_cast<std::size_t>(v)] = i;
}

void Solver::Heap::insert(int v)
{
    if (index_.size() <= static_cast<std::size_t>(v))
        index_.resize(static_cast<std::size_t>(v) + 1, -1);
    index_[static_cast<std::size_t>(v)] = static_cast<int>(heap_.size());
    heap_.push_back(v);
    up(static_cast<int>(heap_.size()) - 1);
}

int Solver::Heap::removeMin()
{
    int const x = heap_[0];
    heap_[0] = heap_.back();
    index_[static_cast<std::size_t>(heap_[0])] = 0;
    index_[static_cast<std::size_t>(x)] = -1;
    heap_.pop_back();
    if (heap_.size() > 1)
        down(0);
    return x;
}

void Solver::Heap::build(vec<int> const& vs)
{
    for (int v : heap_)
        index_[static_cast<std::size_t>(v)] = -1;
    heap_.clear();
    for (int v : vs) {
        if (index_.size() <= static_cast<std::size_t>(v))
            index_.resize(static_cast<std::size_t>(v) + 1, -1);
        index_[static_cast<std::size_t>(v)] = static_cast<int>(heap_.size());
        heap_.push_back(v);
    }
    for (int i = static_cast<int>(heap_.size()) / 2 - 1; i >= 0; --i)
        down(i);
}

void Solver::OccLists::cleanAll(ClauseAllocator& ca)
{
    for (Lit p : dirties) {
        auto& ws = occs[static_cast<std::size_t>(p.x)];
        ws.erase(std::remove_if(ws.begin(), ws.end(), [&](Watcher const& w) { return ca[w.cref].mark() == 1; }),
                 ws.end());
        dirty[static_cast<std::size_t>(p.x)] = 0;
    }
    dirties.clear();
}

// ---- solver ----

Solver::Solver() : order_heap(activity), nb_clauses_before_reduce(first_reduce_db)
{
    // The arena starts empty and grows with the clauses; a query over a
    // handful of clauses reserves nothing up front.
    trail_queue.initSize(static_cast<int>(size_trail_queue));
    lbd_queue.initSize(static_cast<int>(size_lbd_queue));
}

Solver::~Solver() = default;

int Solver::newVar(bool sgn, bool dvar)
{
    int const v = nVars();
    watches.init(mkLit(v, false));
    watches.init(mkLit(v, true));
    watches_bin.init(mkLit(v, false));
    watches_bin.init(mkLit(v, true));
    assigns.push_back(l_Undef);
    vardata.push_back({CRef_Undef, 0});
    activity.push_back(rnd_init_act ? drand() * 0.00001 : 0.0);
    seen.push_back(0);
    polarity.push_back(static_cast<char>(sgn));
    decision.push_back(0);
    perm_diff.resize(static_cast<std::size_t>(v) + 2, 0);
    trail.reserve(static_cast<std::size_t>(v) + 1);
    decision[static_cast<std::size_t>(v)] = static_cast<char>(dvar);
    insertVarOrder(v);
    return v;
}

void Solver::insertVarOrder(int v)
{
    if (!order_heap.inHeap(v) && decision[static_cast<std::size_t>(v)])
        order_heap.insert(v);
}

bool Solver::addClause_(vec<Lit>& ps)
{
    if (!ok)
        return false;
    std::sort(ps.begin(), ps.end());
    Lit p = lit_Undef;
    std::size_t j = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].x < 0 || var(ps[i]) >= nVars())
            throw std::out_of_range("esat: a clause names an undeclared variable");
        if (value(ps[i]) == l_True || ps[i] == ~p)
            return true;
        if (value(ps[i]) != l_False && ps[i] != p)
            ps[j++] = p = ps[i];
    }
    ps.resize(j);
    if (ps.empty())
        return ok = false;
    if (ps.size() == 1) {
        uncheckedEnqueue(ps[0]);
        return ok = (propagate() == CRef_Undef);
    }
    CRef cr = ca.alloc(ps.data(), static_cast<int>(ps.size()), false);
    clauses.push_back(cr);
    attachClause(cr);
    return true;
}

void Solver::uncheckedEnqueue(Lit p, CRef from)
{
    assigns[static_cast<std::size_t>(var(p))] = lbool{static_cast<std::uint8_t>(sign(p))};
    vardata[static_cast<std::size_t>(var(p))] = {from, decisionLevel()};
    trail.push_back(p);
}

void Solver::attachClause(CRef cr)
{
    Clause c = ca[cr];
    OccLists& ws = c.size() == 2 ? watches_bin : watches;
    ws[~c[0]].push_back({cr, c[1]});
    ws[~c[1]].push_back({cr, c[0]});
    (c.learnt() ? learnts_literals : clauses_literals) += static_cast<std::uint64_t>(c.size());
}

void Solver::detachClause(CRef cr, bool strict)
{
    Clause c = ca[cr];
    OccLists& ws = c.size() == 2 ? watches_bin : watches;
    if (strict) {
        for (Lit l : {~c[0], ~c[1]}) {
            auto& list = ws[l];
            auto it = std::find_if(list.begin(), list.end(), [cr](Watcher const& w) { return w.cref == cr; });
            if (it != list.end())
                list.erase(it);
        }
    } else {
        ws.smudge(~c[0]);
        ws.smudge(~c[1]);
    }
    (c.learnt() ? learnts_literals : clauses_literals) -= static_cast<std::uint64_t>(c.size());
}

bool Solver::locked(Clause const& c, CRef cr) const
{
    if (c.size() == 2) {
        for (int i = 0; i < 2; ++i)
            if (value(c[i]) == l_True && reason(var(c[i])) == cr)
                return true;
        return false;
    }
    return value(c[0]) == l_True && reason(var(c[0])) == cr;
}

void Solver::removeClause(CRef cr)
{
    detachClause(cr, false);
    Clause c = ca[cr];
    int const watched = c.size() == 2 ? 2 : 1;
    for (int i = 0; i < watched; ++i)
        if (value(c[i]) == l_True && reason(var(c[i])) == cr)
            vardata[static_cast<std::size_t>(var(c[i]))].reason = CRef_Undef;
    c.mark(1);
    ca.free(cr);
}

bool Solver::satisfied(Clause const& c) const
{
    for (int i = 0; i < c.size(); ++i)
        if (value(c[i]) == l_True)
            return true;
    return false;
}

void Solver::removeSatisfied(vec<CRef>& cs)
{
    std::size_t j = 0;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        if (satisfied(ca[cs[i]]))
            removeClause(cs[i]);
        else
            cs[j++] = cs[i];
    }
    cs.resize(j);
}

void Solver::rebuildOrderHeap()
{
    vec<int> vs;
    for (int v = 0; v < nVars(); ++v)
        if (decision[static_cast<std::size_t>(v)] && value(v) == l_Undef)
            vs.push_back(v);
    order_heap.build(vs);
}

CRef Solver::propagate()
{
    CRef confl = CRef_Undef;
    std::int64_t num_props = 0;
    watches.cleanAll(ca);
    watches_bin.cleanAll(ca);
    while (qhead < static_cast<int>(trail.size())) {
        Lit const p = trail[static_cast<std::size_t>(qhead++)];
        ++num_props;

        // Two-literal clauses first: the blocker is the other literal.
        for (Watcher const& w : watches_bin[p]) {
            Lit const imp = w.blocker;
            if (value(imp) == l_False)
                return w.cref;
            if (value(imp) == l_Undef)
                uncheckedEnqueue(imp, w.cref);
        }

        vec<Watcher>& ws = watches[p];
        Lit const false_lit = ~p;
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
            if (lits[0] == false_lit.x) {
                lits[0] = lits[1];
                lits[1] = false_lit.x;
            }
            ++i;
            Lit const first{lits[0]};
            Watcher const w{cr, first};
            if (first != blocker && value(first) == l_True) {
                *j++ = w;
                continue;
            }
            int const sz = c.size();
            bool moved = false;
            for (int k = 2; k < sz; ++k) {
                if (value(Lit{lits[k]}) != l_False) {
                    lits[1] = lits[k];
                    lits[k] = false_lit.x;
                    watches[~Lit{lits[1]}].push_back(w);
                    moved = true;
                    break;
                }
            }
            if (moved)
                continue;
            *j++ = w;
            if (value(first) == l_False) {
                confl = cr;
                qhead = static_cast<int>(trail.size());
                while (i < end)
                    *j++ = *i++;
            } else {
                uncheckedEnqueue(first, cr);
            }
        }
        ws.resize(static_cast<std::size_t>(j - ws.data()));
    }
    propagations += static_cast<std::uint64_t>(num_props);
    simp_db_props -= num_props;
    return confl;
}

bool Solver::simplify()
{
    if (!ok || propagate() != CRef_Undef)
        return ok = false;
    if (static_cast<int>(trail.size()) == simp_db_assigns || simp_db_props > 0)
        return true;
    removeSatisfied(learnts);
    if (remove_satisfied)
        removeSatisfied(clauses);
    if (ca.wasted() > ca.size() * garbage_frac)
        garbageCollect();
    rebuildOrderHeap();
    simp_db_assigns = static_cast<int>(trail.size());
    simp_db_props = static_cast<std::int64_t>(clauses_literals + learnts_literals);
    return true;
}

void Solver::relocAll(ClauseAllocator& to)
{
    watches.cleanAll(ca);
    watches_bin.cleanAll(ca);
    for (OccLists* ol : {&watches, &watches_bin})
        for (auto& ws : ol->occs)
            for (Watcher& w : ws)
                ca.reloc(w.cref, to);
    for (Lit p : trail) {
        int const v = var(p);
        CRef& r = vardata[static_cast<std::size_t>(v)].reason;
        if (r == CRef_Undef)
            continue;
        Clause c = ca[r];
        if (c.reloced() || locked(c, r))
            ca.reloc(r, to);
    }
    for (CRef& cr : learnts)
        ca.reloc(cr, to);
    for (CRef& cr : clauses)
        ca.reloc(cr, to);
}

void Solver::garbageCollect()
{
    ClauseAllocator to;
    to.reserve(ca.size() - ca.wasted());
    relocAll(to);
    to.moveTo(ca);
}

} // namespace esat
