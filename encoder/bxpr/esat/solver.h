#pragma once
// A small conflict-driven clause-learning SAT solver for the satisfiability
// queries and model enumeration of Boolean expressions.
//
// Clauses live in one arena of 32-bit words addressed by 32-bit references;
// each clause is watched on its first two literals, with a blocker literal
// in every watcher, and two-literal clauses have their own watch table.
// Propagation allocates nothing except when a watch list grows. Learning is
// first-UIP with recursive and binary-resolution minimisation; restarts and
// learnt-clause reduction are driven by literal-block distance (LBD).
//
// Use: newVar() for each variable, addClause_() between solves, solve_().
// After a satisfiable solve `model` holds the assignment; the solver is back
// at level 0 after every solve, so more clauses can be added.
//
// Optional modes, all off by default:
// - one-watched ("purgatory") clauses: clauses attached with
//   attachClausePurgatory() are watched on a single literal and only checked
//   for conflicts when use_unary_watched is set;
// - incremental mode (setIncrementalMode): variables above
//   nb_vars_initial_formula are selectors, guarded clauses are switched on by
//   assuming their selector false and off for good by a unit clause;
// - reduce_on_size: clause quality is measured by size rather than by the
//   number of decision levels.

#include "encoder/bxpr/esat/containers.h"
#include "encoder/bxpr/esat/queues.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace esat {

struct Lit {
    int x;
    bool operator==(Lit o) const { return x == o.x; }
    bool operator!=(Lit o) const { return x != o.x; }
    bool operator<(Lit o) const { return x < o.x; }
};
inline Lit mkLit(int v, bool sign = false) { return Lit{v + v + static_cast<int>(sign)}; }
inline Lit operator~(Lit p) { return Lit{p.x ^ 1}; }
inline int var(Lit p) { return p.x >> 1; }
// Index of a literal in per-literal tables.
inline std::size_t toInt(Lit p) { return static_cast<std::size_t>(p.x); }
inline bool sign(Lit p) { return (p.x & 1) != 0; }
constexpr Lit lit_Undef{-2};
constexpr Lit lit_Error{-1};

// 0 true, 1 false; any value with bit 1 set is undefined.
struct lbool {
    std::uint8_t value;
    constexpr bool operator==(lbool b) const {
        return ((b.value & 2) && (value & 2)) || (!(b.value & 2) && value == b.value);
    }
    constexpr bool operator!=(lbool b) const { return !(*this == b); }
    constexpr lbool operator^(bool b) const {
        return lbool{static_cast<std::uint8_t>(value ^ static_cast<std::uint8_t>(b))};
    }
};
constexpr lbool l_True{0};
constexpr lbool l_False{1};
constexpr lbool l_Undef{2};

// In-place sort under `lt`: quicksort on the middle element, selection sort
// below 16 elements. The order of equivalent elements is part of the
// solver's behaviour (learnt-clause reduction), hence not std::sort.
template <class T, class LessThan>
void selectionSort(T* a, std::size_t n, LessThan lt) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j < n; ++j)
            if (lt(a[j], a[best])) best = j;
        T const t = a[i];
        a[i] = a[best];
        a[best] = t;
    }
}

template <class T, class LessThan>
void sort(T* a, std::size_t n, LessThan lt) {
    // Recurse on the smaller part and loop on the larger one, so the stack
    // depth stays logarithmic whatever the input order.
    while (n >= 16) {
        T const pivot = a[n / 2];
        std::size_t i = 0, j = n - 1;
        for (;;) {
            while (lt(a[i], pivot)) ++i;
            while (lt(pivot, a[j])) --j;
            if (i >= j) break;
            T const t = a[i];
            a[i] = a[j];
            a[j] = t;
            ++i;
            --j;
        }
        if (i < n - i) {
            sort(a, i, lt);
            a += i;
            n -= i;
        } else {
            sort(a + i, n - i, lt);
            n = i;
        }
    }
    selectionSort(a, n, lt);
}

using CRef = std::uint32_t;
constexpr CRef CRef_Undef = 0xFFFFFFFFu;

// A view of one clause in the arena; invalid once the arena grows.
// Header: word 0 mark(2) learnt(1) size_without_selectors(19) can_be_del(1)
// extra_size(2); word 1 size(21) seen(1) reloced(1) exported(2)
// one_watched(1); word 2 lbd(13); then the literals, then the extra words
// (activity of a learnt clause, abstraction of a problem clause, then the
// origin of an imported one).
class Clause {
public:
    static constexpr std::uint32_t header = 3;
    explicit Clause(std::uint32_t* w) : w_(w) {}

    unsigned mark() const { return w_[0] & 3u; }
    void mark(unsigned m) { w_[0] = (w_[0] & ~3u) | (m & 3u); }
    bool learnt() const { return (w_[0] >> 2) & 1u; }
    unsigned size_without_selectors() const { return (w_[0] >> 3) & 0x7FFFFu; }
    void size_without_selectors(unsigned n) { w_[0] = (w_[0] & ~(0x7FFFFu << 3)) | ((n & 0x7FFFFu) << 3); }
    bool can_be_del() const { return (w_[0] >> 22) & 1u; }
    void can_be_del(bool b) { set_bit(0, 22, b); }
    unsigned extra_size() const { return (w_[0] >> 23) & 3u; }
    int size() const { return static_cast<int>(w_[1] & 0x1FFFFFu); }
    bool seen() const { return (w_[1] >> 21) & 1u; }
    void seen(bool b) { set_bit(1, 21, b); }
    bool reloced() const { return (w_[1] >> 22) & 1u; }
    unsigned exported() const { return (w_[1] >> 23) & 3u; }
    void exported(unsigned e) { w_[1] = (w_[1] & ~(3u << 23)) | ((e & 3u) << 23); }
    bool one_watched() const { return (w_[1] >> 25) & 1u; }
    void one_watched(bool b) { set_bit(1, 25, b); }
    unsigned lbd() const { return w_[2] & 0x1FFFu; }
    void lbd(unsigned n) { w_[2] = n >= 4096 ? 4096u : n; }

    Lit operator[](int i) const { return Lit{lits()[i]}; }
    void set(int i, Lit p) { lits()[i] = p.x; }
    int* lits() const { return reinterpret_cast<int*>(w_ + header); }
    float activity() const {
        float f;
        std::memcpy(&f, w_ + header + size(), sizeof f);
        return f;
    }
    void activity(float f) { std::memcpy(w_ + header + size(), &f, sizeof f); }
    std::uint32_t abstraction() const { return w_[header + static_cast<std::uint32_t>(size())]; }
    std::uint32_t origin() const { return w_[header + static_cast<std::uint32_t>(size()) + 1]; }
    void origin(std::uint32_t o) { w_[header + static_cast<std::uint32_t>(size()) + 1] = o; }
    void calc_abstraction();
    CRef relocation() const { return w_[header]; }
    void relocate(CRef to) {
        set_bit(1, 22, true);
        w_[header] = to;
    }
    std::uint32_t words() const { return header + static_cast<std::uint32_t>(size()) + extra_size(); }

private:
    void set_bit(int word, int bit, bool b) {
        if (b)
            w_[word] |= (1u << bit);
        else
            w_[word] &= ~(1u << bit);
    }
    std::uint32_t* w_;
};

// The arena. Starts empty and grows with the clauses it holds.
class ClauseAllocator {
public:
    CRef alloc(Lit const* lits, int n, bool learnt, bool imported = false);
    Clause operator[](CRef r) { return Clause(ra_.at(r)); }
    void free(CRef r);
    void reloc(CRef& cr, ClauseAllocator& to);
    std::uint32_t size() const { return ra_.size(); }
    std::uint32_t wasted() const { return ra_.wasted(); }
    void capacity(std::uint32_t min_words) { ra_.capacity(min_words); }
    std::size_t capacity() const { return ra_.capacity(); }
    // Hands the words to `to`; extra_clause_field is reset there.
    void moveTo(ClauseAllocator& to);

    bool extra_clause_field = false;

private:
    RegionAllocator ra_;
};

class Solver {
public:
    struct Watcher {
        CRef cref;
        Lit blocker;
        // Watchers are identified by their clause.
        bool operator==(Watcher const& o) const { return cref == o.cref; }
    };
    // Holds for a watcher whose clause has been deleted.
    struct WatcherDeleted {
        ClauseAllocator& ca;
        bool operator()(Watcher const& w) const { return ca[w.cref].mark() == 1; }
    };
    struct VarData {
        CRef reason;
        int level;
    };
    // Most active variable first.
    struct VarOrderLt {
        vec<double> const& activity;
        bool operator()(int x, int y) const {
            return activity[static_cast<std::size_t>(x)] > activity[static_cast<std::size_t>(y)];
        }
    };
    using WatchLists = OccLists<Lit, vec<Watcher>, WatcherDeleted>;

    Solver();
    virtual ~Solver();
    // An independent solver with the same variables, clauses (learnt ones
    // included), assignment, activities and settings; model, conflict,
    // assumptions and the analysis scratch start empty.
    Solver(Solver const& o);
    Solver& operator=(Solver const&) = delete;

    virtual int newVar(bool sign = true, bool dvar = true);
    virtual bool addClause_(vec<Lit>& ps);
    virtual void garbageCollect();
    virtual lbool solve_(bool do_simp = true, bool turn_off_simp = false);
    virtual void reduceDB();
    virtual void relocAll(ClauseAllocator& to);

    int nVars() const { return static_cast<int>(assigns.size()); }
    lbool value(int v) const { return assigns[static_cast<std::size_t>(v)]; }
    lbool value(Lit p) const { return assigns[static_cast<std::size_t>(var(p))] ^ sign(p); }
    bool okay() const { return ok; }

    void uncheckedEnqueue(Lit p, CRef from = CRef_Undef);
    CRef propagate();
    void attachClause(CRef cr);
    void detachClause(CRef cr, bool strict = false);
    // Watches a clause of two or more literals on c[0] alone (blocker c[1]);
    // see use_unary_watched.
    void attachClausePurgatory(CRef cr);
    void detachClausePurgatory(CRef cr, bool strict = false);
    void removeClause(CRef cr, bool in_purgatory = false);
    // Some literal is true; in incremental mode only c[0] and c[1] count,
    // so a clause made true by its selector alone is kept.
    bool satisfied(Clause const& c) const;
    void removeSatisfied(vec<CRef>& cs);
    void rebuildOrderHeap();
    bool simplify();
    void cancelUntil(unsigned long level);

    // Incremental (selector) mode: variables above the initial formula's
    // are selectors, kept apart in learnt clauses and their LBD.
    void setIncrementalMode() { incremental = 1; }
    void initNbInitialVars(int nb) { nb_vars_initial_formula = nb; }
    bool isIncremental() const { return incremental != 0; }

    vec<lbool> model;
    vec<Lit> conflict;

    // Parameters (fixed at construction).
    double k_restart = 0.8;
    double r_restart = 1.4;
    double size_lbd_queue = 50;
    double size_trail_queue = 5000;
    int first_reduce_db = 2000;
    int inc_reduce_db = 300;
    int spec_inc_reduce_db = 1000;
    unsigned lbd_frozen_clause = 30;
    std::uint64_t size_minim_clause = 30;
    unsigned lbd_minim_clause = 6;
    double var_decay = 0.8;
    double max_var_decay = 0.95;
    double clause_decay = 0.999;
    double rand_var_freq = 0;
    double rand_seed = 91648253;
    int ccmin_mode = 2;
    int phase_saving = 2;
    bool rand_pol = false;
    bool rnd_init_act = false;
    double garbage_frac = 0.2;
    // Check one-watched clauses during propagation (they only ever report
    // conflicts, never imply a literal).
    bool use_unary_watched = false;
    // Move a one-watched clause that caused a conflict to two watches.
    bool promote_one_watched_clause = true;
    // Measure learnt clauses by size: below reduce_on_size_size a clause's
    // quality is its size, above it size plus the number of levels.
    bool reduce_on_size = false;
    std::uint64_t reduce_on_size_size = 12;

    vec<Lit> add_tmp;
    std::int64_t conflict_budget = -1;
    std::int64_t propagation_budget = -1;
    bool asynch_interrupt = false;
    vec<Lit> assumptions;

    std::uint64_t conflicts = 0;
    std::uint64_t conflicts_restarts = 0;
    std::uint64_t propagations = 0;
    std::uint64_t decisions = 0;
    std::uint64_t clauses_literals = 0;
    std::uint64_t learnts_literals = 0;

    std::size_t nLearnts() const { return learnts.size(); }
    std::size_t nClauses() const { return clauses.size(); }
    // Words the clause arena has reserved.
    std::size_t arenaCapacity() const { return ca.capacity(); }

protected:
    int decisionLevel() const { return static_cast<int>(trail_lim.size()); }
    int level(int v) const { return vardata[static_cast<std::size_t>(v)].level; }
    CRef reason(int v) const { return vardata[static_cast<std::size_t>(v)].reason; }
    bool locked(Clause const& c, CRef cr) const;
    bool isSelector(int v) const { return incremental != 0 && v > nb_vars_initial_formula; }
    CRef propagateUnaryWatches(Lit p);
    void insertVarOrder(int v);
    double drand();
    int irand(int n) { return static_cast<int>(drand() * n); }
    void varBumpActivity(int v);
    void claBumpActivity(Clause c);
    // Number of distinct decision levels among the first `nonsel_limit`
    // non-selector literals (all literals outside incremental mode), or the
    // size-based measure under reduce_on_size.
    unsigned computeLBD(Lit const* lits, std::size_t n, std::size_t nonsel_limit);

    void analyze(CRef confl, vec<Lit>& out_learnt, vec<Lit>& selectors, int& out_btlevel, unsigned& nblevels,
                 unsigned& sz_without_selectors);
    bool litRedundant(Lit p, std::uint32_t abstract_levels);
    void minimisationWithBinaryResolution(vec<Lit>& out_learnt);
    void analyzeFinal(Lit p, vec<Lit>& out_conflict);
    Lit pickBranchLit();
    lbool search(int nof_conflicts = 0);

    int cur_restart = 1;
    bool ok = true;
    double cla_inc = 1.0;
    vec<double> activity;
    double var_inc = 1.0;
    WatchLists watches;
    WatchLists watches_bin;
    WatchLists unary_watches;
    vec<CRef> clauses;
    vec<CRef> learnts;
    vec<CRef> unary_watched_clauses;
    vec<lbool> assigns;
    vec<char> polarity;
    vec<char> decision;
    vec<Lit> trail;
    vec<int> trail_lim;
    vec<VarData> vardata;
    int qhead = 0;
    int simp_db_assigns = -1;
    std::int64_t simp_db_props = 0;
    Heap<VarOrderLt> order_heap;
    bool remove_satisfied = true;
    vec<unsigned> perm_diff;
    unsigned my_flag = 0;
    vec<Lit> last_decision_level;
    ClauseAllocator ca;
    int nb_clauses_before_reduce;
    BoundedQueue trail_queue;
    BoundedQueue lbd_queue;
    float sum_lbd = 0;
    vec<char> seen;
    vec<Lit> analyze_stack;
    vec<Lit> analyze_toclear;
    vec<Lit> learnt_clause;
    vec<Lit> learnt_selectors;
    int incremental = 0;
    int nb_vars_initial_formula = 2147483647;
};

}  // namespace esat
