#pragma once
// glcs::gs_solver: the GLCS CDCL SAT solver, the one implementation of
// glcs::i_solver.
//
// Search: two watched literals with blocker literals (binary clauses in
// their own watch lists, which propagation serves without reading the
// arena), first-UIP learning with recursive and binary-resolution
// minimisation, LBD-average restarts with trail-based blocking (or Luby),
// learnt-database reduction by LBD (or a two-tier scheme), minimisation of
// learnt clauses at level 0 after each reduction, and a one-time strategy
// adaptation at the millionth conflict.
//
// Use: construct, init() (reads the "glcs." parameters), newVar per
// variable, add clauses at level 0, solve_ or solveLimited; repeat adding and
// solving as needed (every solve ends at level 0). A time-out (local search
// limit or the dispatcher's "global_timer") leaves the solver aborted: later
// solves answer 102 at once.
//
// Random numbers come from the process-wide C library generator (seeded at
// construction, copy and init), as the other GLCS solvers of the process do.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/events/timer.h"
#include <array>
#include <cstddef>
#include <cstdint>

#include "solvers/glcs/solver_interface.h"

namespace zb::sat {
class cnf_parser;
}
namespace zb::wit {
class witness_data;
}

namespace glcs {

// The search statistics by name, at the positions get_stat reads them from.
// Positions 0, 1, 3, 8, 21 and 22 are not counted and stay 0.
enum class search_stat : std::uint8_t {
    trail_literals = 2,                 // trail sizes summed over conflicts
    original_clauses_analysed = 4,      // problem clauses met by conflict analysis, each once
    conflict_levels = 5,                // decision levels summed over conflicts
    permanent_learnts = 6,              // learnt clauses kept for ever
    removed_learnts = 7,                // learnt clauses deleted by reductions
    binary_minimisations = 9,           // learnt clauses shortened by binary resolution
    glue_learnts = 10,                  // learnt clauses of LBD 2 or less
    binary_learnts = 11,                // learnt clauses of two literals
    unit_learnts = 12,                  // learnt clauses of one literal
    reductions = 13,                    // learnt-database reductions
    random_decisions = 14,              // decisions taken at random
    blocked_restarts = 15,              // restarts blocked by the trail size
    blocked_restart_runs = 16,          // searches (restart to restart) with a blocked restart
    last_blocked_start = 17,            // restart count at the latest of them
    decision_vars = 18,                 // variables eligible for decisions
    clause_literals = 19,               // literals of the problem clauses
    learnt_literals = 20,               // literals of the learnt clauses
    conflicts_without_decision = 23,    // conflicts with no decision since the previous one
    lcm_tried = 24,                     // learnt clauses put to minimisation at level 0
    lcm_shortened = 25,                 // of them, those that became shorter
    learnt_clause_literals = 26,        // literals of learnt clauses summed at learning
};

// The counters of search_stat, a flat array of search_stat_count positions.
class search_stats {
public:
    static constexpr std::size_t search_stat_count = 27;

    std::uint64_t& operator[](search_stat s) { return m_values[static_cast<std::size_t>(s)]; }
    std::uint64_t operator[](search_stat s) const { return m_values[static_cast<std::size_t>(s)]; }
    // The counter at a position below size().
    std::uint64_t at_position(std::size_t position) const { return m_values[position]; }
    static constexpr std::size_t size() { return search_stat_count; }

private:
    std::array<std::uint64_t, search_stat_count> m_values{};
};

// Conflicts before the next restart of round `round` of the Luby sequence
// with increase factor `inc`, times `factor`; saturates at the int maximum.
int luby_restart_limit(double inc, int round, int factor);

// All data of a solver. Copying it copies the formula, the assignment, the
// clause database and the heuristics; gs_solver's copy constructor then
// resets what belongs to one run.
struct gs_state {
    struct Watcher {
        CRef cref;
        Lit blocker;
        bool operator==(const Watcher& w) const { return cref == w.cref; }
    };
    struct WatcherDeleted {
        const ClauseAllocator* ca;
        bool operator()(const Watcher& w) const { return (*ca)[w.cref].mark() == 1; }
    };
    struct WatcherDetached {
        const ClauseAllocator* ca;
        bool operator()(const Watcher& w) const { return (*ca)[w.cref].detached(); }
    };
    struct VarData {
        CRef reason;
        int level;
    };

    // Answers.
    zb::zb_vector<lbool> model;
    zb::zb_vector<Lit> conflict;
    std::string name;

    int verbosity = 0;
    int report_period = 10000;

    // Settings (parameters of the "glcs." table).
    double restart_factor = 0.8;
    double blocking_factor = 1.4;
    double lbd_window_size = 50;
    double trail_window_size = 5000;
    int first_reduce_size = 2000;
    int reduce_inc = 300;
    int special_reduce_inc = 1000;
    int frozen_lbd_bound = 30;
    bool two_tier = false;  // keep learnt clauses of small LBD for ever
    int permanent_lbd_bound = 5;
    int minimise_size_bound = 30;
    int minimise_lbd_bound = 6;
    bool learnt_minimisation = false;
    bool lcm_update_lbd = false;
    double var_decay = 0.8;
    double max_var_decay = 0.95;
    double clause_decay = 0.999;
    double random_var_freq = 0.0;
    int ccmin_mode = 2;
    int phase_saving = 2;
    bool rnd_init_act = false;
    double garbage_frac = 0.2;

    bool solution_phase = false;
    zb::zb_vector<lbool> user_phases;

    search_stats stats;

    std::uint64_t solves = 0;
    std::uint64_t starts = 0;
    std::uint64_t decisions = 0;
    std::uint64_t propagations = 0;
    std::uint64_t conflicts = 0;
    std::uint64_t restart_conflicts = 0;

    // Conflict-based reduction: it fires at reduce_stage * reduce_limit conflicts.
    int reduce_stage = 1;
    bool glu_reduction = true;
    unsigned int restart_inc = 2;
    bool luby_restart = false;
    bool adaptation = true;
    int luby_restart_factor = 100;

    double search_time_limit = 0.0;

    // Phases after a restart: bit d of the pattern signs the decision at
    // level d; new_descent lasts from a restart to the next conflict.
    bool random_restart_phase = false;
    bool fixed_random_phase = false;
    bool new_descent = true;
    std::uint32_t restart_phase_pattern = 0;
    bool conflict_phase_preference = true;
    bool decision_since_conflict = false;

    bool build_error = false;
    bool ok = true;
    bool aborted = false;
    // The clause arena could not grow: every later solve reports an error.
    bool mem_error = false;

    double clause_increment = 1.0;
    std::vector<double> activity;
    double var_increment = 1.0;

    std::uint64_t unit_count = 0;
    std::uint64_t degenerate_count = 0;

    zb::events::timer solve_timer;
    zb::events::timer search_timer;

    // Watchers by literal code: clauses of three or more literals, and
    // binary clauses (whose blocker is the other literal).
    OccLists<Watcher> watches;
    OccLists<Watcher> bin_watches;

    zb::zb_vector<CRef> problem_clauses;
    zb::zb_vector<CRef> learnts;
    // Entries of learnts promoted to the permanent tier by the conflict
    // analysis (their clause is no longer learnt); compact_learnts drops
    // them, keeping the order of the others, before learnts is read.
    std::size_t learnts_promoted = 0;
    zb::zb_vector<CRef> permanent_learnts;

    // Per variable.
    std::vector<lbool> assigns;
    // The same assignment by literal code: entry p is the value of literal p
    // (assigns of its variable combined with its sign), so that propagation
    // reads a literal's value with one load.
    std::vector<lbool> lit_values;
    std::vector<std::uint8_t> saved_phase;  // 1: the negative literal first
    std::vector<std::uint8_t> fixed;
    std::vector<std::int8_t> conflict_phase;
    std::vector<std::uint8_t> decision;

    std::vector<Lit> trail;
    std::vector<int> level_starts;
    std::vector<VarData> var_info;
    int prop_head = 0;
    // Level-0 simplification runs again once the trail has grown and the
    // propagations since the last one have used up the budget.
    int simplify_trail_mark = -1;
    std::int64_t simplify_budget = 0;

    zb::zb_vector<Lit> assumptions;

    Heap order_heap;

    // LBD counting: a level (or, in binary-resolution minimisation, a
    // variable) is counted once per stamp_counter value.
    std::vector<unsigned int> level_stamps;
    // Literals of the conflict level implied by learnt clauses (analysis).
    zb::zb_vector<Lit> last_level_lits;

    ClauseAllocator ca{0x100000u};

    int reduce_limit = 2000;

    bqueue trail_window;
    bqueue lbd_window;
    double lbd_sum = 0;

    std::vector<std::uint8_t> seen;
    zb::zb_vector<Lit> analysis_stack;
    zb::zb_vector<Lit> to_clear;
    zb::zb_vector<Lit> scratch_clause;
    zb::zb_vector<Lit> learnt_clause;
    zb::zb_vector<Lit> side_list;

    unsigned int stamp_counter = 0;

    std::int64_t conflict_budget = -1;
    std::int64_t propagation_budget = -1;
    std::int64_t time_budget = -1;

    std::uint64_t adapt_threshold = 1000000;

    double last_solve_time = 0.0;
    double total_sat_time = 0.0;
    double total_unsat_time = 0.0;
    int sat_count = 0;
    int unsat_count = 0;

    // Learnt-clause minimisation: due after the next reduction; the trail
    // length where the minimisation of one clause began.
    int lcm_pending = 1;
    int trail_record = 0;
    zb::zb_vector<Lit> lcm_literals;
    // The open detach batch and its clauses.
    bool detach_batch_open = false;
    zb::zb_vector<CRef> batch_detached;
    zb::zb_vector<CRef> lcm_reasons;
};

class gs_solver : public i_solver, protected gs_state {
public:
    explicit gs_solver(const std::string& name);
    gs_solver(const gs_solver& s);
    gs_solver& operator=(const gs_solver&) = delete;
    ~gs_solver() override;

    static const char* get_algorithm_name() { return "GLCS"; }

    // ---- i_solver ----
    bool init() override;
    std::shared_ptr<i_solver> clone() const override;
    const std::string& get_sat_name() const override { return name; }
    int newVar(bool sign, bool dvar) override;
    int clauses() const override {
        return static_cast<int>(problem_clauses.size() + unit_count + degenerate_count);
    }
    int unit_clauses() const override { return static_cast<int>(unit_count); }
    int degenerate_clauses() const override { return static_cast<int>(degenerate_count); }
    int nVars() const override { return static_cast<int>(var_info.size()); }
    // l_Undef for a literal of a variable the solver does not have.
    lbool get_value_v(Lit p) const override {
        return p.x >= 0 && var(p) < nVars() ? value(p) : l_Undef;
    }
    bool addClause(const zb::zb_vector<Lit>& lits) override;
    bool addEmptyClause() override;
    bool addClause1(Lit p) override;
    bool addClause2(Lit p, Lit q) override;
    bool addClause3(Lit p, Lit q, Lit r) override;
    bool addClause_g(zb::zb_vector<Lit>& lits) override;
    bool check_global_timer(const char* where) override;
    const zb::zb_vector<lbool>& get_model() const override { return model; }
    zb::zb_vector<lbool>& get_model() override { return model; }
    lbool get_model_item(unsigned long i) const override;
    const zb::zb_vector<Lit>& get_conflict_list() const override { return conflict; }
    zb::result_status solveLimited(const zb::zb_vector<Lit>& assumps, bool do_simp, bool turn_off_simp) override;
    void set_build_error(bool flag) override { build_error = flag; }
    void reserve_vars(unsigned long n) override;
    void reserve_clauses(unsigned long n) override { problem_clauses.reserve(n); }
    void setPolarity(int v, bool b) override;
    void resetActivity(unsigned long v) override {
        if (v < activity.size()) activity[v] = 0.0;
    }
    bool okay() const override { return ok; }
    bool is_aborted() const override { return aborted; }
    void setTimeBudget(long long seconds) override { time_budget = seconds; }
    void budgetOff() override { conflict_budget = propagation_budget = time_budget = -1; }
    void set_search_time_limit(double seconds) override { search_time_limit = seconds; }
    double get_search_time_limit() const override { return search_time_limit; }
    void set_verbosity(int v) override { verbosity = v; }
    void resetFixes() override;
    void setSolutionBasedPhaseSaving(bool on) override { solution_phase = on; }
    void user_phase_clear() override { user_phases.clear(); }
    zb::zb_vector<lbool>& get_user_phase_saving() override { return user_phases; }
    unsigned long long get_solves() const override { return solves; }
    int unassignedLiterals(const zb::zb_vector<Lit>& lits) const override;
    bool isUnsatisfied(const zb::zb_vector<Lit>& lits) const override;
    zb::result_status solve_(bool do_simp, bool turn_off_simp) override;
    void garbageCollect() override;
    void parallelImportClauseDuringConflictAnalysis(Clause&, CRef) override {}
    bool parallelImportClauses() override { return false; }
    void parallelImportUnaryClauses() override {}
    void parallelExportUnaryClause(Lit) override {}
    void parallelExportClauseDuringSearch(Clause&) override {}
    bool parallelJobIsFinished() override { return false; }
    bool panicModeIsEnabled() override { return false; }
    void reduceDB() override;
    void relocAll(ClauseAllocator& to) override;

    // ---- budgets, answers and probes ----
    void setConfBudget(std::int64_t x) { conflict_budget = x; }
    void setPropBudget(std::int64_t x) { propagation_budget = x; }
    std::uint64_t get_conflicts() const { return conflicts; }
    std::uint64_t get_propagations() const { return propagations; }
    std::uint64_t get_decisions() const { return decisions; }
    std::uint64_t get_starts() const { return starts; }
    std::uint64_t get_stat(unsigned long i) const;
    double get_last_solve_time() const { return last_solve_time; }
    zb::zb_vector<Lit>& get_assumptions() { return assumptions; }
    int nLearnts() const { return static_cast<int>(learnts.size() - learnts_promoted); }
    int nPermanentLearnts() const { return static_cast<int>(permanent_learnts.size()); }
    int nProblemClauses() const { return static_cast<int>(problem_clauses.size()); }
    // Bounds the clause arena (in 32-bit words); growth beyond it fails.
    void set_arena_limit(std::uint32_t words) { ca.max_capacity = words; }
    bool has_memory_error() const override { return mem_error; }

    // Unit propagation of assumptions from the current level; see the
    // integer facade. `out` gets the literals implied from the first opened
    // level on (and, after a conflict, the first literal of the conflict).
    bool prop_check(const zb::zb_vector<Lit>& assumps, zb::zb_vector<Lit>& out, int psaving);
    bool prop_confl_check(const zb::zb_vector<Lit>& lits, int psaving);

    // ---- reporting ----
    int print_model(zb::result_status status);
    void printStats() const;
    const std::shared_ptr<zb::wit::witness_data>& get_witness() const { return m_witness; }

    // ---- DIMACS ----
    void set_cnf_reader(const std::shared_ptr<zb::sat::cnf_parser>& reader) { m_reader = reader; }
    const std::shared_ptr<zb::sat::cnf_parser>& get_cnf_reader() const { return m_reader; }
    // Reads the reader's file into its storage with the GLCS DIMACS reader.
    bool parse_dimacs();
    bool toDimacs(const char* path, const zb::zb_vector<Lit>& assumps);
    bool toDimacs(std::FILE* f, const zb::zb_vector<Lit>& assumps);
    bool toDimacs(std::FILE* f, Clause& c, zb::zb_vector<int>& map, int& max);

    // A duration in microseconds as "%.3f (%s)" in min, sec, ms or mks.
    static std::string duration_text(std::uint64_t microseconds);

protected:
    lbool value(int x) const { return assigns[static_cast<std::size_t>(x)]; }
    lbool value(Lit p) const { return lit_values[static_cast<std::size_t>(p.x)]; }
    bool isTrue(Lit p) const { return value(p) == l_True; }
    bool isFalse(Lit p) const { return value(p) == l_False; }
    CRef reason(int x) const { return var_info[static_cast<std::size_t>(x)].reason; }
    int level(int x) const { return var_info[static_cast<std::size_t>(x)].level; }
    // Sets variable v to b (l_Undef or the value of its positive literal).
    void set_value(std::size_t v, lbool b) {
        assigns[v] = b;
        lit_values[2 * v] = b;
        lit_values[2 * v + 1] = static_cast<lbool>(b ^ 1);
    }
    int decisionLevel() const { return static_cast<int>(level_starts.size()); }
    int nAssigns() const { return static_cast<int>(trail.size()); }

    void uncheckedEnqueue(Lit p, CRef from = CRef_Undef) {
        const std::size_t v = static_cast<std::size_t>(var(p));
        set_value(v, static_cast<lbool>(p.x & 1));
        var_info[v].reason = from;
        var_info[v].level = decisionLevel();
        trail.push_back(p);
    }
    void newDecisionLevel() { level_starts.push_back(static_cast<int>(trail.size())); }
    void setDecisionVar(int v, bool b);
    void insertVarOrder(int x) {
        if (!order_heap.inHeap(x) && decision[static_cast<std::size_t>(x)] != 0) order_heap.insert(x);
    }

    // Clause store.
    CRef alloc_clause(const zb::zb_vector<Lit>& lits, bool learnt);
    void attachClause(CRef cr);
    void detachClause(CRef cr, bool strict = false);
    // Strict detach of many clauses in one pass over each list: between
    // openDetachBatch and closeDetachBatch, batchDetach marks a clause and
    // attachClause appends as usual; cutDetachBatch (due before any read of
    // the watch lists) leaves them as one strict detach per clause would
    // have, and the batch stays open.
    void openDetachBatch() { detach_batch_open = true; }
    void batchDetach(CRef cr);
    void cutDetachBatch();
    void closeDetachBatch();
    void removeClause(CRef cr, bool in_purgatory = false);
    bool locked(const Clause& c) const;
    bool satisfied(const Clause& c) const;
    void removeSatisfied(zb::zb_vector<CRef>& cs);
    // Drops the promoted entries from learnts (see learnts_promoted).
    void compact_learnts();
    void checkGarbage() {
        if (static_cast<double>(ca.wasted()) > static_cast<double>(ca.size()) * garbage_frac) garbageCollect();
    }
    void cleanWatches();

    // Search.
    CRef propagate();
    void cancelUntil(int level);
    Lit pickBranchLit();
    void analyze(CRef confl, zb::zb_vector<Lit>& learnt, zb::zb_vector<Lit>& side_list, int& backtrack_level,
                 unsigned int& levels, unsigned int& learnt_size);
    bool litRedundant(Lit p, unsigned int level_mask);
    void minimisationWithBinaryResolution(zb::zb_vector<Lit>& learnt);
    void analyzeFinal(Lit p, zb::zb_vector<Lit>& out);
    template <class Lits>
    unsigned int computeLBD(const Lits& lits, int end = -1);
    zb::result_status search(int restart_after);
    bool simplify();
    void rebuildOrderHeap();
    void adaptSolver();
    bool timed_out(const char* where);
    void claBumpActivity(Clause& c);
    void varBumpActivity(int v) {
        double& a = activity[static_cast<std::size_t>(v)];
        if ((a += var_increment) > 1e100) rescaleVarActivity();
        if (order_heap.inHeap(v)) order_heap.increase(v);
    }
    void rescaleVarActivity();
    void varDecayActivity() { var_increment *= 1.0 / var_decay; }
    void claDecayActivity() { clause_increment *= 1.0 / clause_decay; }
    bool withinBudget() const;

    // Learnt-clause minimisation at level 0.
    bool simplifyAll();
    void simplifyLearnt(Clause& c);
    CRef simplePropagate();
    // Assumes each literal in range at a new decision level and propagates;
    // false at the first literal already false or the first conflict (its
    // clause in `confl`). The caller backtracks.
    bool assume_and_propagate(const zb::zb_vector<Lit>& lits, CRef& confl);
    void simpleUncheckEnqueue(Lit p, CRef from = CRef_Undef) {
        const std::size_t v = static_cast<std::size_t>(var(p));
        set_value(v, static_cast<lbool>(p.x & 1));
        var_info[v].reason = from;
        trail.push_back(p);
    }
    // Watched-literal propagation shared by the search (`Simple` false: full
    // assignment with levels, counted in the statistics and the simplify
    // budget) and the level-0 minimisation (`Simple` true: no levels, no counts).
    template <bool Simple>
    CRef propagate_watches();
    void simpleAnalyze(CRef confl, zb::zb_vector<Lit>& learnt, zb::zb_vector<CRef>& reason_clause,
                       bool from_true_literal);
    void cancelUntilTrailRecord();

    // Reads the dispatcher's "global_timer" afresh.
    void refresh_global_timer();
    void mark_memory_error();

    std::shared_ptr<zb::events::timer> m_global_timer;
    std::shared_ptr<zb::sat::cnf_parser> m_reader;
    std::shared_ptr<zb::wit::witness_data> m_witness;
};

// Clause orders of the reduction; they read the arena. Both put longer
// clauses before binary ones and leave binary ones unordered: the order the
// sizes decide, or none when they do not.
inline std::optional<bool> reduce_size_order(const Clause& a, const Clause& b) {
    if (a.size() > 2 && b.size() == 2) return true;
    if (b.size() > 2 && a.size() == 2) return false;
    if (a.size() == 2 && b.size() == 2) return false;
    return std::nullopt;
}

struct reduceDB_lt {
    const ClauseAllocator& ca;
    bool operator()(CRef x, CRef y) const {
        const Clause& a = ca[x];
        const Clause& b = ca[y];
        if (const std::optional<bool> by_size = reduce_size_order(a, b)) return *by_size;
        if (a.lbd() > b.lbd()) return true;
        if (a.lbd() < b.lbd()) return false;
        return a.activity() < b.activity();
    }
};

struct reduceDBAct_lt {
    const ClauseAllocator& ca;
    bool operator()(CRef x, CRef y) const {
        const Clause& a = ca[x];
        const Clause& b = ca[y];
        if (const std::optional<bool> by_size = reduce_size_order(a, b)) return *by_size;
        return a.activity() < b.activity();
    }
};

}  // namespace glcs
