/*
 * Translates integer literal codes into calls on one solver object and its answers back into
 * integers and bools. Clauses and assumptions pass through ensure_var first, so the solver never
 * receives a literal from here whose variable does not exist yet. Every solve runs between a start
 * and a stop of the same timer, and the time-based solve_limited reads that timer to turn seconds
 * into propagation and conflict budgets. Cores and models are read from the solver after a solve.
 */
#include "solvers/glcs/solver_interface.h"

#include <algorithm>

#include "core/base/time.h"
#include "solvers/glcs/gs_solver.h"

namespace glcs {

// init() is not called here, unlike in create_solver; the owner of the wrapper calls it.
solver_wrapper::solver_wrapper(const std::string& name) : solver(std::make_shared<gs_solver>(name)) {}

std::shared_ptr<i_solver> solver_wrapper::create_solver(const std::string& name) {
    auto created = std::make_shared<gs_solver>(name.empty() ? std::string("glu_solver") : name);
    created->init();
    return created;
}

void solver_wrapper::bools_to_lbools(const zb::zb_vector<bool>& in, zb::zb_vector<lbool>& out) {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i] ? l_True : l_False;
}

bool solver_wrapper::init() { return solver ? solver->init() : false; }

bool solver_wrapper::set_time_limit(double seconds) {
    if (!solver) return false;
    solver->set_search_time_limit(seconds);
    return true;
}

void solver_wrapper::reserve_vars(unsigned long n) {
    if (solver) solver->reserve_vars(n);
}

void solver_wrapper::ensure_var(int code) {
    // The shift drops the sign bit, so codes 6 and 7 both mean variable 3. With max_var_index at
    // 1, either one creates variables 2 and 3. The count matches the solver's numbering only while
    // no one else adds variables to it.
    const int v = code >> 1;
    while (max_var_index < v) {
        solver->newVar(true, true);
        ++max_var_index;
    }
}

void solver_wrapper::addClause(const zb::zb_vector<int>& lits) {
    // All variables are created before the switch, since the short cases convert the codes
    // directly with toLit.
    for (int code : lits) ensure_var(code);
    switch (lits.size()) {
        case 1: solver->addClause1(toLit(lits[0])); return;
        case 2: solver->addClause2(toLit(lits[0]), toLit(lits[1])); return;
        case 3: solver->addClause3(toLit(lits[0]), toLit(lits[1]), toLit(lits[2])); return;
        // Takes the empty clause as well as those of four or more literals. addClause_g wants a
        // modifiable vector, hence the local copy.
        default: {
            zb::zb_vector<Lit> converted;
            intsToLits(lits, converted);
            solver->addClause_g(converted);
        }
    }
}

void solver_wrapper::addClause1(int a) {
    ensure_var(a);
    solver->addClause1(toLit(a));
}

void solver_wrapper::addClause2(int a, int b) {
    ensure_var(a);
    ensure_var(b);
    solver->addClause2(toLit(a), toLit(b));
}

void solver_wrapper::addClause3(int a, int b, int c) {
    ensure_var(a);
    ensure_var(b);
    ensure_var(c);
    solver->addClause3(toLit(a), toLit(b), toLit(c));
}

void solver_wrapper::addClauses(zb::zb_vector<zb::zb_vector<int>>::const_iterator first,
                                zb::zb_vector<zb::zb_vector<int>>::const_iterator last) {
    for (; first != last; ++first) addClause(*first);
}

void solver_wrapper::addClauses(const zb::zb_vector<zb::zb_vector<int>>& clauses) {
    addClauses(clauses.begin(), clauses.end());
}

void solver_wrapper::intsToLits(const zb::zb_vector<int>& in, zb::zb_vector<Lit>& out) {
    // The existing size is counted in because the literals are appended to what `out` already
    // holds.
    out.reserve(out.size() + in.size());
    for (int code : in) {
        ensure_var(code);
        out.push_back(toLit(code));
    }
}

void solver_wrapper::litsToInts(const zb::zb_vector<Lit>& in, zb::zb_vector<int>& out) const {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = toInt(in[i]);
}

zb::result_status solver_wrapper::solve() {
    solve_timer.start();
    // Lifts budgets left by an earlier solve_limited, which would otherwise still bound this
    // solve.
    solver->budgetOff();
    const zb::result_status status = solver->solveLimited(zb::zb_vector<Lit>(), true, false);
    solve_timer.stop();
    return status;
}

zb::result_status solver_wrapper::solve(zb::zb_vector<int>& assumptions) {
    zb::zb_vector<Lit> lits;
    intsToLits(assumptions, lits);
    solve_timer.start();
    solver->budgetOff();
    const zb::result_status status = solver->solveLimited(lits, true, false);
    solve_timer.stop();
    return status;
}

zb::result_status solver_wrapper::solve_limited(zb::zb_vector<int>& assumptions, long long propagation_budget,
                                                long long conflict_budget) {
    zb::zb_vector<Lit> lits;
    intsToLits(assumptions, lits);
    // The budget setters and counters are not part of i_solver. The cast holds because the
    // constructor always creates a gs_solver and nothing in the wrapper replaces it.
    auto& gs = static_cast<gs_solver&>(*solver);
    // The solver compares against running totals, so the allowance is added to the present count:
    // 5000 conflicts so far and an allowance of 200 give a limit of 5200.
    gs.setConfBudget(static_cast<std::int64_t>(gs.get_conflicts()) + conflict_budget);
    gs.setPropBudget(static_cast<std::int64_t>(gs.get_propagations()) + propagation_budget);
    solve_timer.start();
    const zb::result_status status = solver->solveLimited(lits, true, false);
    solve_timer.stop();
    return status;
}

zb::result_status solver_wrapper::solve_limited(zb::zb_vector<int>& assumptions, double seconds) {
    // With the timer stopped this is the length of the last timed solve in microseconds; with it
    // running, the time since its start.
    const std::uint64_t elapsed =
        (solve_timer.running ? zb::get_system_time() : solve_timer.stop_us.load()) - solve_timer.start_us;
    // The added 0.01 s keeps the division below from a zero divisor when the solve took no
    // measurable time.
    const double elapsed_s = static_cast<double>(elapsed) / 1000000.0 + 0.01;
    // Up to 20 seconds the full time is allowed, above that half of it plus 10: 10 stays 10, while
    // 30 becomes 25.
    const double allowed = std::min(0.5 * seconds + 10.0, seconds);
    const double ratio = allowed / elapsed_s;
    const auto& gs = static_cast<const gs_solver&>(*solver);
    // The offsets 10000 and 100 leave a usable budget when the counters are still near zero. With
    // 4.99 s elapsed and 25 s allowed the ratio is 5, so 990000 propagations give a budget of
    // 5000000 and 1900 conflicts give 9999.
    const auto propagation_budget =
        static_cast<long long>((static_cast<double>(gs.get_propagations()) + 10000.0) * ratio);
    const auto conflict_budget = static_cast<long long>((static_cast<double>(gs.get_conflicts()) + 100.0) * ratio - 1.0);
    return solve_limited(assumptions, propagation_budget, conflict_budget);
}

zb::result_status solver_wrapper::solve_limited(double seconds) {
    // A named vector is needed because the assumptions are taken by non-const reference.
    zb::zb_vector<int> none;
    return solve_limited(none, seconds);
}

void solver_wrapper::getCore(zb::zb_vector<int>& out) const {
    const zb::zb_vector<Lit>& core = solver->get_conflict_list();
    out.resize(core.size());
    // The literals are passed on with the sign they have in the solver's conflict list; nothing is
    // negated here.
    for (std::size_t i = 0; i < core.size(); ++i) out[i] = toInt(core[i]);
}

void solver_wrapper::getModel(zb::zb_vector<bool>& out) const { lboolsToBools(solver->get_model(), out); }

void solver_wrapper::lboolsToBools(const zb::zb_vector<lbool>& in, zb::zb_vector<bool>& out) const {
    out.resize(in.size());
    // An undefined value becomes false, so a caller cannot tell an unassigned variable from a
    // false one.
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i] == l_True;
}

bool solver_wrapper::propagate(zb::zb_vector<int>& assumptions, zb::zb_vector<int>& out, int phase_saving) {
    zb::zb_vector<Lit> lits;
    intsToLits(assumptions, lits);
    zb::zb_vector<Lit> propagated;
    const bool result = static_cast<gs_solver&>(*solver).prop_check(lits, propagated, phase_saving);
    // litsToInts resizes `out`, so its earlier contents are replaced, not extended.
    litsToInts(propagated, out);
    return result;
}

bool solver_wrapper::testUPConflict(zb::zb_vector<int>& lits, int phase_saving) {
    zb::zb_vector<Lit> converted;
    intsToLits(lits, converted);
    return static_cast<gs_solver&>(*solver).prop_confl_check(converted, phase_saving);
}

}  // namespace glcs
