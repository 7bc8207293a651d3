// glcs::gs_solver: construction, settings, variables, clause addition, the
// solve driver with its limits, answers, probes and reporting, and the
// relocating garbage collection of the clause arena.

#include "solvers/glcs/gs_solver.h"

#include <algorithm>
#include <limits>
#include <cstdlib>

#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "model/witness_data.h"
#include "solvers/glcs/glcs_param.h"

namespace glcs {

namespace {

// Feeds clauses into a CDCL SAT solver, runs its search under budgets and time limits, and hands
// back status, model and statistics. Clauses are simplified against the current assignment, stored
// in a relocatable arena and reached through CRef handles held in watch lists, trail reasons and
// clause lists. The flags ok, aborted and mem_error link the parts: a failed allocation or a
// time-out clears ok as a proven contradiction does, so the solve driver tests the other two flags
// first. Variables must exist before literals use them, and the solve driver returns to decision
// level 0 before it stores the outcome.
constexpr unsigned int initial_seed = 91648253u;
constexpr std::uint32_t initial_arena_words = 0x100000u;

double peak_memory_mb() {
    return static_cast<double>(zb::user_and_system_info().get_app_ram_size(true)) / 1048576.0;
}

// Grows a vector's capacity geometrically to at least n.
template <class V>
void reserve_at_least(V& v, std::size_t n) {
    // Doubling keeps the cost of adding variables one at a time low, because a plain reserve(n)
    // could reallocate on each call. With capacity 4 and n = 5 the new capacity is 8; with
    // capacity 0 and n = 1 it is 1.
    if (v.capacity() < n) v.reserve(std::max(n, 2 * v.capacity()));
}

}  // namespace

// Leaves a usable solver with the default settings; init() then replaces them from the parameters
// and sizes both windows again.
gs_solver::gs_solver(const std::string& solver_name) {
    name = solver_name;
    order_heap.bind(&activity);
    // One entry more than there are variables, since decision levels run from 0 up to the number
    // of variables. newVar adds one entry per variable on top of this one.
    level_stamps.push_back(0);
    trail_window.initSize(static_cast<std::uint32_t>(trail_window_size));
    lbd_window.initSize(static_cast<std::uint32_t>(lbd_window_size));
    // A failed arena allocation shows only as a capacity below the expected size, so it is turned
    // into the solver's memory error here.
    if (ca.get_capacity() < initial_arena_words) mark_memory_error();
    m_witness = std::make_shared<zb::wit::witness_data>();
    std::srand(initial_seed);
}

// Copies the clause and variable state, then resets what belongs to one run: counters, timers, the
// last answer, assumptions and work buffers. The witness object is new, so printing from the copy
// does not touch the source's.
gs_solver::gs_solver(const gs_solver& s) : i_solver(), gs_state(s) {
    // The heap orders variables through a reference to an activity array, so the copy must be
    // bound to its own array and not to the source's.
    order_heap.bind(&activity);
    model.clear();
    conflict.clear();
    user_phases.clear();
    solves = starts = decisions = propagations = conflicts = restart_conflicts = 0;
    solve_timer.reset();
    search_timer.reset();
    level_starts.clear();
    assumptions.clear();
    analysis_stack.clear();
    to_clear.clear();
    scratch_clause.clear();
    learnt_clause.clear();
    side_list.clear();
    last_level_lits.clear();
    // The counter and the stamps have to be reset together: an old stamp left in place could equal
    // a new counter value and make a level look already visited.
    stamp_counter = 0;
    std::fill(level_stamps.begin(), level_stamps.end(), 0u);
    // A copy of a solver that already knows its formula unsatisfiable stays
    // so; a time-out of the source does not carry over.
    ok = s.ok || s.aborted;
    aborted = false;
    build_error = false;
    // A smaller arena than the source's means the copy could not be allocated. This check has to
    // follow the assignment to ok above, which would otherwise overwrite the false set by
    // mark_memory_error.
    if (s.ca.get_capacity() != 0 && ca.get_capacity() < s.ca.get_capacity()) mark_memory_error();
    m_witness = std::make_shared<zb::wit::witness_data>();
    std::srand(initial_seed);
}

gs_solver::~gs_solver() = default;

std::shared_ptr<i_solver> gs_solver::clone() const { return std::make_shared<gs_solver>(*this); }

// Clearing ok makes later clause additions fail at once, while mem_error lets solve_ report an
// error instead of unsat.
void gs_solver::mark_memory_error() {
    mem_error = true;
    ok = false;
}

// Loads the settings from glcs_param. Call it before adding variables if rnd_init_act or the
// random seed is to affect their initial activities, because newVar reads both at creation time.
bool gs_solver::init() {
    verbosity = glcs_param::get_int(glcs_param::verbose_level);
    restart_factor = glcs_param::get_double(glcs_param::k_restart);
    blocking_factor = glcs_param::get_double(glcs_param::r_restart);
    lbd_window_size = glcs_param::get_int(glcs_param::size_lbd_queue);
    trail_window_size = glcs_param::get_int(glcs_param::size_trail_queue);
    first_reduce_size = glcs_param::get_int(glcs_param::first_reduce_db);
    reduce_inc = glcs_param::get_int(glcs_param::inc_reduce_db);
    special_reduce_inc = glcs_param::get_int(glcs_param::spec_inc_reduce_db);
    frozen_lbd_bound = glcs_param::get_int(glcs_param::lbd_frozen_clause);
    two_tier = glcs_param::get_bool(glcs_param::two_tier_use);
    permanent_lbd_bound = glcs_param::get_int(glcs_param::two_tier_limit);
    minimise_size_bound = glcs_param::get_int(glcs_param::size_minim_clause);
    minimise_lbd_bound = glcs_param::get_int(glcs_param::lbd_minim_clause);
    learnt_minimisation = glcs_param::get_bool(glcs_param::lcm);
    lcm_update_lbd = glcs_param::get_bool(glcs_param::lcm_update_lbd);
    var_decay = glcs_param::get_double(glcs_param::var_decay);
    max_var_decay = glcs_param::get_double(glcs_param::max_var_decay);
    clause_decay = glcs_param::get_double(glcs_param::clause_decay);
    random_var_freq = glcs_param::get_double(glcs_param::rand_var_freq);
    ccmin_mode = glcs_param::get_int(glcs_param::ccmin_mode);
    phase_saving = glcs_param::get_int(glcs_param::phase_saving);
    rnd_init_act = glcs_param::get_bool(glcs_param::rnd_init_act);
    garbage_frac = glcs_param::get_double(glcs_param::garbage_frac);
    glu_reduction = glcs_param::get_bool(glcs_param::glu_reduction);
    restart_inc = static_cast<unsigned int>(glcs_param::get_int(glcs_param::restart_inc));
    luby_restart = glcs_param::get_bool(glcs_param::luby_restart);
    adaptation = glcs_param::get_bool(glcs_param::adapt);
    luby_restart_factor = glcs_param::get_int(glcs_param::luby_restart_factor);
    random_restart_phase = glcs_param::get_int(glcs_param::rand_phase_restart) != 0;
    fixed_random_phase = glcs_param::get_bool(glcs_param::fix_rand_phase_restart);
    conflict_phase_preference = glcs_param::get_bool(glcs_param::force_unsat);
    // With two tiers in use both increments are forced to zero, whatever the parameters say, so
    // this must come after they have been read.
    if (two_tier) {
        reduce_inc = 0;
        special_reduce_inc = 0;
    }
    if (zb::global_root* root = zb::global_root::s_instance; root != nullptr && root->log_manager() != nullptr)
        root->log_manager()->set_module_verbose(zb::logs::module_type::glcs, verbosity);
    // The window sizes may have just changed, so the queues sized by the constructor are set up
    // again.
    lbd_window.initSize(static_cast<std::uint32_t>(lbd_window_size));
    trail_window.initSize(static_cast<std::uint32_t>(trail_window_size));
    report_period = 10000;
    std::srand(static_cast<unsigned int>(glcs_param::get_int(glcs_param::rand_seed)));
    set_search_time_limit(glcs_param::get_double(glcs_param::search_time_limit));
    return true;
}

// ---- variables ----------------------------------------------------------------

int gs_solver::newVar(bool sign, bool dvar) {
    const int v = nVars();
    // The literal with sign true has the higher code of the variable's two, so initialising up to
    // it covers both.
    watches.init(mkLit(v, true).x);
    bin_watches.init(mkLit(v, true).x);
    assigns.push_back(l_Undef);
    lit_values.push_back(l_Undef);
    // The two literals of a variable store values that differ in the lowest bit, even while
    // unassigned. Undefined therefore has two codes per literal value, and code reading literal
    // values tests is_undef instead of comparing with l_Undef.
    lit_values.push_back(static_cast<lbool>(l_Undef ^ 1));
    var_info.push_back(VarData{CRef_Undef, 0});
    activity.push_back(rnd_init_act ? (static_cast<double>(std::rand()) / 2147483647.0) * 0.00001 : 0.0);
    seen.push_back(0);
    level_stamps.push_back(0);
    saved_phase.push_back(sign ? 1 : 0);
    fixed.push_back(0);
    conflict_phase.push_back(0);
    // Starts at 0 so that setDecisionVar sees a real change and counts the variable when dvar is
    // true. The activity entry must already exist, since the call also inserts the variable into
    // the activity-ordered heap.
    decision.push_back(0);
    setDecisionVar(v, dvar);
    const std::size_t n = static_cast<std::size_t>(v) + 1;
    // These buffers can hold up to one entry per variable; reserving now means that filling them
    // to that size later does not reallocate.
    reserve_at_least(trail, n);
    reserve_at_least(to_clear, n);
    reserve_at_least(analysis_stack, n);
    reserve_at_least(learnt_clause, n);
    reserve_at_least(last_level_lits, n);
    reserve_at_least(level_starts, n);
    return v;
}

// Only reserves capacity and creates no variables. Per-literal arrays get twice the room, and
// level_stamps one more entry for level 0.
void gs_solver::reserve_vars(unsigned long n) {
    const std::size_t m = static_cast<std::size_t>(n) + 1;
    watches.reserve(2 * m);
    bin_watches.reserve(2 * m);
    assigns.reserve(m);
    lit_values.reserve(2 * m);
    var_info.reserve(m);
    activity.reserve(m);
    seen.reserve(m);
    level_stamps.reserve(m + 1);
    saved_phase.reserve(m);
    fixed.reserve(m);
    conflict_phase.reserve(m);
    decision.reserve(m);
    order_heap.reserve(m);
    trail.reserve(m);
}

void gs_solver::setDecisionVar(int v, bool b) {
    std::uint8_t& d = decision[static_cast<std::size_t>(v)];
    // The counter moves only when the flag really changes, so repeating a call with the same value
    // does not count the variable twice.
    if (b && d == 0) ++stats[search_stat::decision_vars];
    else if (!b && d != 0) --stats[search_stat::decision_vars];
    d = b ? 1 : 0;
    insertVarOrder(v);
}

// Sets the saved phase and marks it as fixed. An unknown variable is ignored without a message.
void gs_solver::setPolarity(int v, bool b) {
    if (v < 0 || v >= nVars()) return;
    saved_phase[static_cast<std::size_t>(v)] = b ? 1 : 0;
    fixed[static_cast<std::size_t>(v)] = 1;
}

// Drops only the fixed marks; the phases set by setPolarity remain as ordinary saved phases.
void gs_solver::resetFixes() { std::fill(fixed.begin(), fixed.end(), 0); }

// ---- clause addition ----------------------------------------------------------

bool gs_solver::addClause(const zb::zb_vector<Lit>& lits) {
    // addClause_g sorts and shrinks the vector it is given, so the caller's clause is copied
    // first.
    scratch_clause.assign_from(lits);
    return addClause_g(scratch_clause);
}

// An empty clause cannot be satisfied, so this sets ok to false for good and returns false.
bool gs_solver::addEmptyClause() {
    scratch_clause.clear();
    return addClause_g(scratch_clause);
}

bool gs_solver::addClause1(Lit p) {
    scratch_clause.clear();
    scratch_clause.push_back(p);
    return addClause_g(scratch_clause);
}

bool gs_solver::addClause2(Lit p, Lit q) {
    scratch_clause.clear();
    scratch_clause.push_back(p);
    scratch_clause.push_back(q);
    return addClause_g(scratch_clause);
}

bool gs_solver::addClause3(Lit p, Lit q, Lit r) {
    scratch_clause.clear();
    scratch_clause.push_back(p);
    scratch_clause.push_back(q);
    scratch_clause.push_back(r);
    return addClause_g(scratch_clause);
}

// Normalises lits in place, then stores the clause, or enqueues it if only one literal is left.
// Literals are judged by their current values, so it must run at decision level 0, where
// assignments are permanent. A false result can mean a contradiction, a refused literal, a memory
// error or a time-out; the refused literal alone leaves ok unchanged.
bool gs_solver::addClause_g(zb::zb_vector<Lit>& lits) {
    if (!ok || lits.empty()) {
        ok = false;
        return false;
    }
    // A literal of a variable the solver does not have is refused: nothing
    // may be read or written beyond the per-variable arrays.
    for (Lit p : lits) {
        if (p.x < 0 || var(p) >= nVars()) {
            ZB_LOG_AS(glcs, error, "addClause_g", "Invalid literal code (%d) for %d variables.", p.x, nVars());
            return false;
        }
    }
    // Sorting puts equal and complementary literals next to each other, so comparing with the last
    // kept literal is enough to find both. For example a, b, b, ~c with c true and the rest
    // unassigned shrinks to a, b.
    lits.sort();
    Lit last = lit_Undef;
    std::size_t j = 0;
    for (std::size_t i = 0; i < lits.size(); ++i) {
        const Lit p = lits[i];
        // A clause that is already true or contains both p and ~p constrains nothing. It is
        // dropped and counted, and the call still succeeds.
        if (value(p) == l_True || p == ~last) {
            ++degenerate_count;
            return true;
        }
        if (value(p) != l_False && p != last) {
            lits[j++] = p;
            last = p;
        }
    }
    lits.resize(j);
    // Each literal was already false, so the clause contradicts the permanent assignments.
    if (lits.empty()) {
        ok = false;
        return false;
    }
    // A unit clause is not stored in the arena. Its literal goes on the trail and is propagated at
    // once, and a conflict at this level proves the formula unsatisfiable.
    if (lits.size() == 1) {
        uncheckedEnqueue(lits[0]);
        ok = propagate() == CRef_Undef;
        ++unit_count;
        return ok;
    }
    const CRef cr = alloc_clause(lits, false);
    if (cr == CRef_Undef) return false;
    problem_clauses.push_back(cr);
    attachClause(cr);
    // The clause stays attached even if the global timer has run out by now; only the return value
    // and the flags report it.
    return check_global_timer("Adding clauses");
}

CRef gs_solver::alloc_clause(const zb::zb_vector<Lit>& lits, bool learnt) {
    const CRef cr = ca.alloc(lits, learnt);
    if (cr == CRef_Undef) mark_memory_error();
    return cr;
}

// Each of the first two literals is watched through the list of its negation, the list to visit
// when that literal becomes false. The watcher also carries the other watched literal. The clause
// needs at least two literals, and its size picks the list set, so it must be detached before its
// size changes to or from 2.
void gs_solver::attachClause(CRef cr) {
    const Clause& c = ca[cr];
    OccLists<Watcher>& lists = c.size() == 2 ? bin_watches : watches;
    if (detach_batch_open) {
        lists.touch(~c[0]);
        lists.touch(~c[1]);
    }
    lists[~c[0]].push_back(Watcher{cr, c[1]});
    lists[~c[1]].push_back(Watcher{cr, c[0]});
    if (c.learnt()) stats[search_stat::learnt_literals] += c.size();
    else stats[search_stat::clause_literals] += c.size();
}

// Strict mode removes the two watchers at once at the cost of a list search. Otherwise the lists
// are only smudged and the watchers stay until cleanWatches, which finds them by the clause's
// deleted mark. Both modes read c[0] and c[1], so these must still be the watched literals.
void gs_solver::detachClause(CRef cr, bool strict) {
    const Clause& c = ca[cr];
    OccLists<Watcher>& lists = c.size() == 2 ? bin_watches : watches;
    if (strict) {
        for (int k = 0; k < 2; ++k) {
            const auto ws = lists[~c[static_cast<std::uint32_t>(k)]];
            Watcher* const first = ws.begin();
            Watcher* const last = ws.end();
            // The blocker passed is lit_Undef, so the match depends on the clause reference alone.
            Watcher* const it = std::find(first, last, Watcher{cr, lit_Undef});
            if (it != last) {
                // Shifting the tail down by one keeps the order of the remaining watchers.
                std::copy(it + 1, last, it);
                ws.shrink(ws.size() - 1);
            }
        }
    } else {
        lists.smudge(~c[0]);
        lists.smudge(~c[1]);
    }
    if (c.learnt()) stats[search_stat::learnt_literals] -= c.size();
    else stats[search_stat::clause_literals] -= c.size();
}

// Flags the clause and leaves its watchers in place, so that one pass per touched list can remove
// many clauses' watchers. The clause itself stays alive. batch_detached holds raw references that
// relocAll does not update, so the batch must be cut before the arena is compacted.
void gs_solver::batchDetach(CRef cr) {
    Clause& c = ca[cr];
    OccLists<Watcher>& lists = c.size() == 2 ? bin_watches : watches;
    lists.touch(~c[0]);
    lists.touch(~c[1]);
    c.set_detached(true);
    batch_detached.push_back(cr);
    if (c.learnt()) stats[search_stat::learnt_literals] -= c.size();
    else stats[search_stat::clause_literals] -= c.size();
}

void gs_solver::cutDetachBatch() {
    const WatcherDetached detached{&ca};
    watches.cutBatch(detached);
    bin_watches.cutBatch(detached);
    // The flags are what the predicate reads, so they can be cleared only after both list sets
    // have been cut. Afterwards the clauses can be attached again.
    for (CRef cr : batch_detached) ca[cr].set_detached(false);
    batch_detached.clear();
}

void gs_solver::closeDetachBatch() {
    cutDetachBatch();
    detach_batch_open = false;
}

// Tells whether c is the reason for a current assignment. It compares addresses, so c must be a
// reference into the arena and not a copy.
bool gs_solver::locked(const Clause& c) const {
    const auto is_reason = [&](Lit p) {
        if (value(p) != l_True) return false;
        const CRef r = reason(var(p));
        return r != CRef_Undef && &ca[r] == &c;
    };
    // In a longer clause the implied literal is expected in position 0, whereas a binary clause
    // may have implied either of its literals.
    if (c.size() > 2) return is_reason(c[0]);
    return is_reason(c[0]) || is_reason(c[1]);
}

void gs_solver::removeClause(CRef cr, bool) {
    Clause& c = ca[cr];
    if (c.size() >= 2) detachClause(cr);
    // A variable on the trail must not keep a reason that points to a freed clause, so the reason
    // is cleared before the free.
    if (c.size() >= 2 && locked(c)) {
        const Lit implied = c.size() != 2 ? c[0] : (value(c[0]) == l_True ? c[0] : c[1]);
        var_info[static_cast<std::size_t>(var(implied))].reason = CRef_Undef;
    }
    // The mark is what lets the lazy cleaning recognise leftover watchers. The freed words count
    // as waste until garbageCollect compacts the arena.
    c.mark(1);
    ca.free(cr);
}

// Looks at current values, so the clause is satisfied for good only if the true literal was
// assigned at level 0.
bool gs_solver::satisfied(const Clause& c) const {
    for (Lit p : c)
        if (value(p) == l_True) return true;
    return false;
}

// Frees the satisfied clauses and closes the gaps in place, keeping the others in order.
void gs_solver::removeSatisfied(zb::zb_vector<CRef>& cs) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const Clause& c = ca[cs[i]];
        if (satisfied(c)) removeClause(cs[i]);
        else cs[j++] = cs[i];
    }
    cs.resize(j);
}

void gs_solver::cleanWatches() {
    const WatcherDeleted deleted{&ca};
    watches.cleanAll(deleted);
    bin_watches.cleanAll(deleted);
}

// ---- garbage collection ---------------------------------------------------------

void gs_solver::relocAll(ClauseAllocator& to) {
    compact_learnts();  // before the arena moves: promoted entries are read by their flag
    // Watchers of deleted clauses must go first, or the loop below would carry dead clauses into
    // the new arena.
    cleanWatches();
    for (int v = 0; v < nVars(); ++v) {
        for (int s = 0; s < 2; ++s) {
            const Lit p = mkLit(v, s != 0);
            for (Watcher& w : watches[p]) ca.reloc(w.cref, to);
            for (Watcher& w : bin_watches[p]) ca.reloc(w.cref, to);
        }
    }
    for (Lit p : trail) {
        VarData& vd = var_info[static_cast<std::size_t>(var(p))];
        if (vd.reason == CRef_Undef) continue;
        // The reloced test comes first because a clause that has moved can no longer be examined
        // by locked.
        if (ca[vd.reason].reloced() || locked(ca[vd.reason])) ca.reloc(vd.reason, to);
    }
    for (CRef& cr : learnts) ca.reloc(cr, to);
    for (CRef& cr : permanent_learnts) ca.reloc(cr, to);
    for (CRef& cr : problem_clauses) ca.reloc(cr, to);
}

// Compacts the arena by copying the live clauses into a fresh one. On success, CRef values and
// Clause references held by callers are no longer valid.
void gs_solver::garbageCollect() {
    ClauseAllocator to;
    to.max_capacity = ca.max_capacity;
    // When the compacted arena cannot be had, the current one stays valid.
    if (!to.capacity(ca.size() - ca.wasted())) return;
    relocAll(to);
    to.moveTo(ca);
}

// ---- solving ----------------------------------------------------------------------

void gs_solver::refresh_global_timer() {
    m_global_timer.reset();
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->dispatcher() != nullptr) m_global_timer = root->dispatcher()->find_timer("global_timer");
}

bool gs_solver::check_global_timer(const char* where) {
    const zb::events::timer* g = m_global_timer.get();
    if (g == nullptr || g->limit_us == 0 || !g->running) return true;
    const std::uint64_t now = zb::get_system_time();
    // Time already accumulated in total_us counts as well. With 4 s accumulated, a 10 s limit and
    // 7 s since the start, the sum is 11 s and the timer has expired.
    if (now + g->total_us < g->start_us + g->limit_us) return true;
    // Clearing ok stops further additions; aborted records that the cause was time, so solve_
    // answers timeout and not unsat.
    ok = false;
    aborted = true;
    ZB_LOG_AS(glcs, warning, "check_global_timer", "%s aborted after <%s> timeout: %s {limit = %s}", where, "global",
                    duration_text(now - g->start_us), duration_text(g->limit_us));
    return false;
}

namespace {

// Returns y raised to the Luby exponent of index x, counted from 0. The first loop finds the
// smallest complete subsequence containing x, and the second descends into its halves until x is
// the last element. For x = 0 to 6 the results are 1, 1, y, 1, 1, y, y*y.
double luby(double y, int x) {
    int size = 1;
    int seq = 0;
    for (; size < x + 1; seq++, size = 2 * size + 1) {
    }
    while (size - 1 != x) {
        size = (size - 1) >> 1;
        seq--;
        x = x % size;
    }
    double result = 1.0;
    for (int i = 0; i < seq; ++i) result *= y;
    return result;
}

}  // namespace

// With inc = 2 and factor = 100, rounds 0, 2 and 6 give 100, 200 and 400 conflicts.
int luby_restart_limit(double inc, int round, int factor) {
    // inc^k * factor exceeds int quickly for a large increase factor: the
    // limit saturates (a restart that never comes) instead of overflowing.
    const double limit = luby(inc, round) * static_cast<double>(factor);
    // The negated comparison also catches NaN, which would fail a plain "greater or equal" test
    // and reach the cast.
    if (!(limit < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    return static_cast<int>(limit);
}

// A negative budget means no limit, and zero is used up from the start. Elapsed time is cut to
// whole seconds, so 1.9 s still fits a budget of 2. The time check relies on solve_timer having
// been started by solve_.
bool gs_solver::withinBudget() const {
    if (conflict_budget >= 0 && conflicts >= static_cast<std::uint64_t>(conflict_budget)) return false;
    if (propagation_budget >= 0 && propagations >= static_cast<std::uint64_t>(propagation_budget)) return false;
    if (time_budget >= 0) {
        const std::uint64_t elapsed = zb::get_system_time() - solve_timer.start_us;
        if (static_cast<std::uint64_t>(time_budget) <= elapsed / 1000000u) return false;
    }
    return true;
}

zb::result_status gs_solver::solveLimited(const zb::zb_vector<Lit>& assumps, bool do_simp, bool turn_off_simp) {
    assumptions.assign_from(assumps);
    return solve_(do_simp, turn_off_simp);
}

// Runs search in rounds until it answers, a budget runs out or a timer expires. Both flags are
// ignored. Limits are tested here only between rounds.
zb::result_status gs_solver::solve_(bool, bool) {
    refresh_global_timer();
    if (const zb::events::timer* g = m_global_timer.get(); g != nullptr && !g->running) {
        // A timer left stopped by an earlier run counts only when it did
        // run out: its recorded time reached its limit.
        const std::uint64_t elapsed = g->stop_us - g->start_us;
        if (g->is_spent()) {
            ZB_LOG_AS(glcs, warning, "solve_", "%s solution aborted after global timeout: %s", get_algorithm_name(),
                      duration_text(elapsed));
            return zb::result_status::timeout;
        }
    }
    // A time-out is not an answer: an aborted solver keeps reporting it.
    if (aborted) return zb::result_status::timeout;
    // This has to precede the test of ok, because a memory error clears ok too and would otherwise
    // be reported as unsat.
    if (mem_error) return zb::result_status::error;

    // Seconds become microseconds, so 2.5 gives 2500000; a limit of 0 means none.
    solve_timer.limit_us = static_cast<std::uint64_t>(search_time_limit * 1000000.0);
    solve_timer.start();
    model.clear();
    conflict.clear();
    if (!ok) {
        solve_timer.stop();
        return zb::result_status::unsat;
    }
    ++solves;

    zb::result_status status = zb::result_status::unknown;
    for (int restart_round = 0;; ++restart_round) {
        const int restart_after =
            luby_restart ? luby_restart_limit(static_cast<double>(restart_inc), restart_round, luby_restart_factor) : 0;
        status = search(restart_after);
        // A definite answer leaves the loop before the timers are looked at, so it counts even if
        // time ran out meanwhile. An exhausted budget returns unknown and leaves the solver
        // usable.
        if (!withinBudget() || status != zb::result_status::unknown) break;

        const std::uint64_t now = zb::get_system_time();
        bool local = false;
        if (solve_timer.limit_us != 0 && solve_timer.running &&
            now + solve_timer.total_us >= solve_timer.start_us + solve_timer.limit_us) {
            local = true;
            solve_timer.stop();
        }
        const zb::events::timer* g = m_global_timer.get();
        const bool global =
            g != nullptr && g->limit_us != 0 && g->running && now + g->total_us >= g->start_us + g->limit_us;
        if (local || global) {
            // Assignments above level 0 are undone before leaving, so the trail holds only
            // permanent ones.
            cancelUntil(0);
            ok = false;
            aborted = true;
            const std::uint64_t elapsed = global ? now - g->start_us : solve_timer.stop_us - solve_timer.start_us;
            const std::uint64_t limit = global ? g->limit_us : solve_timer.limit_us;
            ZB_LOG_AS(glcs, warning, "solve_", "%s solution aborted after <%s> timeout: %s {limit = %s}",
                            get_algorithm_name(), global ? "global" : "local", duration_text(elapsed), duration_text(limit));
            solve_timer.stop();
            return zb::result_status::timeout;
        }
    }
    solve_timer.stop();

    if (status == zb::result_status::sat) {
        // The values must be copied before cancelUntil(0) below, which undoes the assignment they
        // are read from.
        model.resize(static_cast<std::size_t>(nVars()));
        for (int i = 0; i < nVars(); ++i) model[static_cast<std::size_t>(i)] = value(i);
    } else if (status == zb::result_status::unsat && conflict.empty()) {
        // An empty conflict means that no assumption was involved, so the formula itself is
        // unsatisfiable. Otherwise ok stays true, and another solve with different assumptions is
        // possible.
        ok = false;
    }
    cancelUntil(0);
    last_solve_time = static_cast<double>(solve_timer.stop_us - solve_timer.start_us) / 1000000.0;
    if (status == zb::result_status::sat) {
        ++sat_count;
        total_sat_time += last_solve_time;
    } else if (status == zb::result_status::unsat) {
        ++unsat_count;
        total_unsat_time += last_solve_time;
    }
    return status;
}

// ---- answers ------------------------------------------------------------------------

lbool gs_solver::get_model_item(unsigned long i) const {
    if (i >= model.size()) {
        ZB_LOG_AS(glcs, error, "get_model_item", "Invalid solver model index (%d).", static_cast<int>(i));
        return l_Undef;
    }
    return model[i];
}

std::uint64_t gs_solver::get_stat(unsigned long i) const {
    if (i >= stats.size()) {
        ZB_LOG_AS(glcs, error, "get_stat", "Invalid solver statistics index (%d).", static_cast<int>(i));
        return 0;
    }
    return stats.at_position(i);
}

// Returns 0 for a clause that is already true and also when no literal is unassigned;
// isUnsatisfied tells the two apart. With a false and b, c unassigned the result is 2. Literals of
// unknown variables are skipped.
int gs_solver::unassignedLiterals(const zb::zb_vector<Lit>& lits) const {
    int n = 0;
    for (Lit p : lits) {
        if (p.x < 0 || var(p) >= nVars()) continue;
        const lbool v = value(p);
        if (v == l_True) return 0;
        if (is_undef(v)) ++n;
    }
    return n;
}

// An empty clause counts as unsatisfied, while a literal of an unknown variable makes the answer
// false.
bool gs_solver::isUnsatisfied(const zb::zb_vector<Lit>& lits) const {
    for (Lit p : lits)
        if (p.x < 0 || var(p) >= nVars() || value(p) != l_False) return false;
    return true;
}

// ---- propagation probes ---------------------------------------------------------------

bool gs_solver::assume_and_propagate(const zb::zb_vector<Lit>& lits, CRef& confl) {
    for (Lit p : lits) {
        if (p.x < 0 || var(p) >= nVars()) continue;
        const lbool v = value(p);
        if (v == l_False) return false;
        if (is_undef(v)) {
            newDecisionLevel();
            uncheckedEnqueue(p);
            confl = propagate();
            if (confl != CRef_Undef) return false;
        }
    }
    return true;
}

// Collects in out what the assumptions entail, the newly decided ones included, and then restores
// the decision level. It returns false if they clash. If all were already true, out stays empty
// and the result is true.
bool gs_solver::prop_check(const zb::zb_vector<Lit>& assumps, zb::zb_vector<Lit>& out, int psaving) {
    out.clear();
    if (!ok) return false;
    const int level = decisionLevel();
    const int saved = phase_saving;
    phase_saving = psaving;
    CRef cr = CRef_Undef;
    const bool st = assume_and_propagate(assumps, cr);
    if (decisionLevel() > level) {
        // The trail from the start of the first new level holds just what this probe added; it
        // must be read before cancelUntil removes it.
        for (std::size_t c = static_cast<std::size_t>(level_starts[static_cast<std::size_t>(level)]); c < trail.size(); ++c)
            out.push_back(trail[c]);
        if (cr != CRef_Undef) out.push_back(ca[cr][0]);
        cancelUntil(level);
    }
    // Restored only after cancelUntil, so undoing the probe also runs under psaving.
    phase_saving = saved;
    return st;
}

// Like prop_check, but reports only whether the literals can be assumed together without a
// conflict by propagation. True does not prove satisfiability.
bool gs_solver::prop_confl_check(const zb::zb_vector<Lit>& lits, int psaving) {
    if (!ok) return false;
    const int level = decisionLevel();
    const int saved = phase_saving;
    phase_saving = psaving;
    CRef cr = CRef_Undef;
    const bool st = assume_and_propagate(lits, cr);
    cancelUntil(level);
    phase_saving = saved;
    return st;
}

// ---- reporting -------------------------------------------------------------------------

std::string gs_solver::duration_text(std::uint64_t microseconds) { return zb::events::duration_text(microseconds); }

// Returns 1 only if output was requested, the model is not empty and printing succeeded.
int gs_solver::print_model(zb::result_status status) {
    if (!m_witness) {
        ZB_LOG_AS(glcs, error, "print_model", "Glcs witness data was not created.");
        return 0;
    }
    zb::wit::witness_data& w = *m_witness;
    w.reset_data();
    w.log_output = glcs_param::get_bool(glcs_param::witness_output);
    w.file_output = glcs_param::get_bool(glcs_param::witness_in_file);
    w.binary_format = glcs_param::get_bool(glcs_param::witness_binary_format);
    w.variable_count = model.size();
    w.res_status = status;
    w.algorithm_name = "glcs";
    if (m_reader && m_reader->storage && !m_reader->storage->get_model_name().empty())
        w.input_file_name = m_reader->storage->get_model_name();
    w.witness.reserve(model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        const int lit = static_cast<int>(i) + 1;
        // Variables are numbered from 1 in the output, with a minus sign for anything not true. A
        // model of true, undefined becomes 1, -2.
        w.witness.push_back(model[i] == l_True ? lit : -lit);
    }
    if (w.variable_count > 0 && (w.log_output || w.file_output))
        return w.print([](const char* line) { ZB_LOG_AS(glcs, info, "operator()", "%s", line); }) ? 1 : 0;
    return 0;
}

void gs_solver::printStats() const {
    if (!glcs_param::get_bool(glcs_param::show_statistics)) return;
    ZB_LOG_AS(glcs, info, "printStats", "Memory used           : %.3f MB", peak_memory_mb());
    ZB_LOG_AS(glcs, info, "printStats", "CPU time              : %s",
                    duration_text(solve_timer.stop_us - solve_timer.start_us));
}

}  // namespace glcs
