#pragma once
// glcs::i_solver: the abstract SAT solver through which the rest of the
// system drives GLCS. Callers hold it as std::shared_ptr<i_solver> (from
// glcs::solver_wrapper::create_solver) and use it in this order: init,
// newVar for every variable (reserve_vars / reserve_clauses first when the
// counts are known), clauses at decision level 0, then any number of solves,
// each optionally preceded by budgets, limits, phases and assumptions.
// Clauses and variables may be added between solves.
//
// Results of solving are zb::result_status values: 10 satisfiable,
// 20 unsatisfiable, 0 undecided (a budget ran out), 102 time-out, and 101
// when the clause arena could not grow.
//
// The parallel* operations belong to a clause-sharing design that GLCS does
// not use; its solver implements them as no-ops.

#include <memory>
#include <string>

#include "core/events/timer.h"

#include "core/services/algorithm_types.h"
#include "core/base/zb_vector.h"
#include "solvers/glcs/solver_types.h"

namespace glcs {

class i_solver {
public:
    virtual ~i_solver() = default;

    virtual bool init() = 0;
    virtual std::shared_ptr<i_solver> clone() const = 0;
    virtual const std::string& get_sat_name() const = 0;
    virtual int newVar(bool sign, bool decision) = 0;
    virtual int clauses() const = 0;
    virtual int unit_clauses() const = 0;
    virtual int degenerate_clauses() const = 0;
    virtual int nVars() const = 0;
    virtual lbool get_value_v(Lit p) const = 0;
    virtual bool addClause(const zb::zb_vector<Lit>& lits) = 0;
    virtual bool addEmptyClause() = 0;
    virtual bool addClause1(Lit p) = 0;
    virtual bool addClause2(Lit p, Lit q) = 0;
    virtual bool addClause3(Lit p, Lit q, Lit r) = 0;
    virtual bool addClause_g(zb::zb_vector<Lit>& lits) = 0;
    virtual bool check_global_timer(const char* where) = 0;
    virtual const zb::zb_vector<lbool>& get_model() const = 0;
    virtual zb::zb_vector<lbool>& get_model() = 0;
    virtual lbool get_model_item(unsigned long i) const = 0;
    virtual const zb::zb_vector<Lit>& get_conflict_list() const = 0;
    virtual zb::result_status solveLimited(const zb::zb_vector<Lit>& assumptions, bool do_simp,
                                           bool turn_off_simp) = 0;
    virtual void set_build_error(bool flag) = 0;
    virtual void reserve_vars(unsigned long n) = 0;
    virtual void reserve_clauses(unsigned long n) = 0;
    virtual void setPolarity(int v, bool negative) = 0;
    virtual void resetActivity(unsigned long v) = 0;
    virtual bool okay() const = 0;
    virtual bool is_aborted() const = 0;
    // True once an allocation failed (the solver is then no longer okay).
    virtual bool has_memory_error() const = 0;
    virtual void setTimeBudget(long long seconds) = 0;
    virtual void budgetOff() = 0;
    virtual void set_search_time_limit(double seconds) = 0;
    virtual double get_search_time_limit() const = 0;
    virtual void set_verbosity(int verbosity) = 0;
    virtual void resetFixes() = 0;
    virtual void setSolutionBasedPhaseSaving(bool on) = 0;
    virtual void user_phase_clear() = 0;
    virtual zb::zb_vector<lbool>& get_user_phase_saving() = 0;
    virtual unsigned long long get_solves() const = 0;
    virtual int unassignedLiterals(const zb::zb_vector<Lit>& lits) const = 0;
    virtual bool isUnsatisfied(const zb::zb_vector<Lit>& lits) const = 0;
    virtual zb::result_status solve_(bool do_simp, bool turn_off_simp) = 0;
    virtual void garbageCollect() = 0;
    virtual void parallelImportClauseDuringConflictAnalysis(Clause& c, CRef confl) = 0;
    virtual bool parallelImportClauses() = 0;
    virtual void parallelImportUnaryClauses() = 0;
    virtual void parallelExportUnaryClause(Lit p) = 0;
    virtual void parallelExportClauseDuringSearch(Clause& c) = 0;
    virtual bool parallelJobIsFinished() = 0;
    virtual bool panicModeIsEnabled() = 0;
    virtual void reduceDB() = 0;
    virtual void relocAll(ClauseAllocator& to) = 0;
};

// glcs::solver_wrapper: a plain-integer front of one GLCS solver for the
// MaxSAT preprocessor. The integers are literal codes 2*v + s (v from 0,
// s = 1 negated), the very values of glcs::Lit. Variables are created on
// demand: before a literal is used, the wrapper creates solver variables up
// to its variable. Use only the wrapper to create variables of its solver.
class solver_wrapper {
public:
    explicit solver_wrapper(const std::string& name);

    // A new, initialised GLCS solver named `name` ("glu_solver" when empty).
    static std::shared_ptr<i_solver> create_solver(const std::string& name);
    static void bools_to_lbools(const zb::zb_vector<bool>& in, zb::zb_vector<lbool>& out);

    bool init();
    bool set_time_limit(double seconds);
    void reserve_vars(unsigned long n);

    void addClause(const zb::zb_vector<int>& lits);
    void addClause1(int a);
    void addClause2(int a, int b);
    void addClause3(int a, int b, int c);
    void addClauses(zb::zb_vector<zb::zb_vector<int>>::const_iterator first,
                    zb::zb_vector<zb::zb_vector<int>>::const_iterator last);
    void addClauses(const zb::zb_vector<zb::zb_vector<int>>& clauses);

    // Appends the codes as literals (creating variables); `out` is not cleared.
    void intsToLits(const zb::zb_vector<int>& in, zb::zb_vector<Lit>& out);
    void litsToInts(const zb::zb_vector<Lit>& in, zb::zb_vector<int>& out) const;

    zb::result_status solve();
    zb::result_status solve(zb::zb_vector<int>& assumptions);
    // Budgets are allowances on top of the solver's current conflict and
    // propagation counts.
    zb::result_status solve_limited(zb::zb_vector<int>& assumptions, long long propagation_budget,
                                    long long conflict_budget);
    // A time allowance, turned into budgets at the rate of the previous solve.
    zb::result_status solve_limited(zb::zb_vector<int>& assumptions, double seconds);
    zb::result_status solve_limited(double seconds);

    void getCore(zb::zb_vector<int>& out) const;
    void getModel(zb::zb_vector<bool>& out) const;
    void lboolsToBools(const zb::zb_vector<lbool>& in, zb::zb_vector<bool>& out) const;

    // Unit propagation of the assumptions (see gs_solver::prop_check).
    bool propagate(zb::zb_vector<int>& assumptions, zb::zb_vector<int>& out, int phase_saving);
    bool testUPConflict(zb::zb_vector<int>& lits, int phase_saving);

    const std::shared_ptr<i_solver>& get_solver() const { return solver; }
    int get_max_var_index() const { return max_var_index; }

private:
    void ensure_var(int code);

    std::shared_ptr<i_solver> solver;
    zb::events::timer solve_timer;
    int max_var_index = -1;
};

}  // namespace glcs
