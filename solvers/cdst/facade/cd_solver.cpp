/*
 * Wraps a pair of solver objects, the external one facing the caller's literals and the internal
 * one holding clauses and limits, behind a state machine that decides which calls are allowed.
 * Input calls pass through a guard, then a shared transition that drops the leftovers of the last
 * result, and then reach the external object. Solving stores its outcome in the state, and the
 * result queries read that state before they answer. Options live in a parameter manager reached
 * through the global root, and most can be changed only between init() and the first input.
 */
#include "solvers/cdst/facade/cd_solver.h"

#include <climits>
#include <cstring>
#include <new>

#include "core/services/global_root.h"
#include "model/witness_data.h"
#include "core/services/log.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/cdst/core/tracer.h"

namespace cdst {

// Covers the single states and also the composite masks READY, VALID and INVALID. Any other value,
// such as 0 before init() has run or the mixture 6, gives "wrong_main_state".
const char* main_state_name(std::uint32_t s) {
    switch (s) {
        case INITIALIZING: return "INITIALIZING";
        case CONFIGURING: return "CONFIGURING";
        case UNKNOWN: return "UNKNOWN";
        case ADDING: return "ADDING";
        case SOLVING: return "SOLVING";
        case SATISFIED: return "SATISFIED";
        case UNSATISFIED: return "UNSATISFIED";
        case DELETING: return "DELETING";
        case READY: return "READY";
        case VALID: return "VALID";
        case INVALID: return "INVALID";
        default: return "wrong_main_state";
    }
}

cdst_config::cdst_config() {
    m_rows = {{"default", "set default advanced internal options"},
              {"plain", "disable all internal preprocessing options"},
              {"sat", "set internal options to target satisfiable instances"},
              {"unsat", "set internal options to target unsatisfiable instances"}};
}

// The null test must come first, because the lookup builds a std::string from the pointer and that
// is undefined for null.
bool cdst_config::has(const char* name) const { return name != nullptr && m_rows.count(name) != 0; }

cd_solver::cd_solver() { init_memory(); }

// The state moves to DELETING only from 0, a valid state or SOLVING; otherwise the guard logs an
// error and the state stays. The external object, which was built from the internal one, is
// released first. Both are shared pointers, so a holder that copied one through the getters keeps
// that object alive.
cd_solver::~cd_solver() {
    if (require_valid_or_solving_state("~cd_solver")) state = DELETING;
    external.reset();
    internal.reset();
}

// Creates the objects in dependency order, since the external object is constructed from the
// internal one. The first failed allocation is logged and ends the method with false, so the
// pointers that come later are left as they were.
bool cd_solver::init_memory() {
    try {
        internal = std::make_shared<InternalState>();
    } catch (const std::bad_alloc&) {
        ZB_LOG_AS(cdst, error, "init_memory", "Memory allocation error for InternalState!");
        return false;
    }
    try {
        external = std::make_shared<External>(internal);
    } catch (const std::bad_alloc&) {
        ZB_LOG_AS(cdst, error, "init_memory", "Memory allocation error for External!");
        return false;
    }
    try {
        witness = std::make_shared<zb::wit::witness_data>();
    } catch (const std::bad_alloc&) {
        ZB_LOG_AS(cdst, error, "init_memory", "Memory allocation error for witness data!");
        return false;
    }
    return true;
}

// Brings the state to CONFIGURING, which is what opens the window for options, configurations and
// proof tracing. It allocates nothing and relies on init_memory() for the objects.
bool cd_solver::init() {
    adding_clause = adding_constraint = false;
    state = INITIALIZING;
    if (witness) witness->reset_data();
    set_api_tracing(cdst_param::get_bool(param_id::solver_api_tracing));
    // Both switches are copied into members here. A later change of the parameters does not reach
    // these copies until init() runs again or, for check_internal, set_check_internal() is called.
    check_internal = cdst_param::get_bool(param_id::check_internal);
    check_proof = cdst_param::get_bool(param_id::check_proof);
    state = CONFIGURING;
    return true;
}

void cd_solver::set_api_tracing(bool on) {
    api_tracing = on;
    api_trace_level = static_cast<std::uint8_t>(on ? 8 : 11);
}

// Writes the parameter, this solver's copy and the external object's copy together, so that the
// three agree. start_checking_on_leaving_configuration() looks at the member and not at the
// parameter.
void cd_solver::set_check_internal(bool on) {
    cdst_param::set_bool(param_id::check_internal, on);
    check_internal = on;
    if (external) external->check_internal = on;
}

bool cd_solver::set_state(std::uint32_t s) {
    // A main state must be exactly one bit. Clearing the lowest set bit with s & (s - 1) leaves 0
    // only for a power of two: 8 & 7 is 0 and passes, while READY is 102 and 102 & 101 is 100, so
    // it is refused. Zero needs its own test because it has no bit at all.
    if (s == 0 || (s & (s - 1)) != 0) {
        ZB_LOG_AS(cdst, warning, "set_state", "Attempt to set invalid main state [%s](%d). Current state: [%s]",
                 main_state_name(s), static_cast<int>(s), main_state_name(state));
        return false;
    }
    state = s;
    return true;
}

// ---- guards --------------------------------------------------------------------

bool cd_solver::require_valid_state(const char*) const {
    // VALID is a mask of the five states CONFIGURING, UNKNOWN, ADDING, SATISFIED and UNSATISFIED,
    // so one bit test covers them. SOLVING is not among them, which makes calls behind this guard
    // fail while a solve is running.
    if ((state & VALID) != 0) return true;
    ZB_LOG_AS(cdst, error, "require_valid_state", "cd_solver is in invalid state: <%s> (%d)", main_state_name(state),
             static_cast<int>(state));
    return false;
}

// The wider guard, for calls that also make sense during a solve, such as a termination request or
// a callback that asks about a variable. State 0, before init(), passes too.
bool cd_solver::require_valid_or_solving_state(const char*) const {
    if (state == 0 || (state & (VALID | SOLVING)) != 0) return true;
    ZB_LOG_AS(cdst, error, "require_valid_or_solving_state", "cd_solver neither in valid nor solving state. State: <%d>",
             static_cast<int>(state));
    return false;
}

bool cd_solver::require_valid_lit(int lit, const char*) const {
    if (variable_in_range(lit)) return true;
    // Zero is the clause terminator and INT_MIN has no positive counterpart in an int, so neither
    // names a variable. Other rejected literals are reported as exceeding the variable limit.
    if (lit == 0 || lit == INT_MIN) {
        ZB_LOG_AS(cdst, error, "require_valid_lit", "Invalid literal <%d>", lit);
    } else {
        ZB_LOG_AS(cdst, error, "require_valid_lit", "Variable of literal <%d> is too large (limit %d)", lit,
                  c_max_variable);
    }
    return false;
}

bool cd_solver::require_ready_state(const char* function) const {
    if (!require_valid_state(function)) return false;
    // ADDING is the one state that belongs to VALID but not to READY, so this single comparison is
    // enough once the valid check has passed.
    if (state != ADDING) return true;
    ZB_LOG_AS(cdst, error, "require_ready_state", "Clause incomplete (terminating zero not added): <%d>", static_cast<int>(state));
    return false;
}

// Has an effect only while the state is still CONFIGURING, so callers must run it before they
// assign a new state. After that assignment the condition is false, and checking is started at
// most once per init().
void cd_solver::start_checking_on_leaving_configuration() {
    if (state == CONFIGURING && check_internal && check_proof) internal->check();
}

// Common step before the problem is changed. Assumptions and the constraint stay in place after a
// result so that failed() and constraint_failed() can be answered, and the first change afterwards
// discards them. For example, after an UNSATISFIED solve, assume(3) first clears the old
// assumptions and then records 3; a following assume(4) finds UNKNOWN and keeps 3.
void cd_solver::transition_to_unknown_state() {
    start_checking_on_leaving_configuration();
    if (state == SATISFIED || state == UNSATISFIED) {
        external->reset_assumptions();
        external->reset_constraint();
    }
    state = UNKNOWN;
}

// ---- problem input --------------------------------------------------------------

int cd_solver::vars() {
    if (!require_valid_or_solving_state("vars")) return 0;
    return external->max_external_var;
}

// Goes through the same transition as adding a literal, so it ends the configuring window and
// drops the last result. Options, configurations and trace_proof() therefore have to come earlier.
bool cd_solver::reserve_vars(int n) {
    transition_to_unknown_state();
    external->reset_extended();
    external->init(n);
    return true;
}

bool cd_solver::reserve_clauses(std::uint64_t n) {
    internal->reserve_ids(static_cast<unsigned>(n));
    return true;
}

// Takes a clause one literal at a time, with 0 as its end. Starting from CONFIGURING, add(1) and
// add(-2) each leave the state at ADDING, where solve() is refused, and add(0) brings it to
// UNKNOWN, where solve() is accepted.
bool cd_solver::add(int lit) {
    if (!require_valid_state("add")) return false;
    // Zero skips the literal check because here it closes the clause, whereas require_valid_lit()
    // would reject it.
    if (lit != 0 && !require_valid_lit(lit, "add")) return false;
    transition_to_unknown_state();
    const bool res = external->add(lit);
    adding_clause = lit != 0;
    // The transition above has already set UNKNOWN, so ADDING must be assigned after it and again
    // for each literal.
    if (lit != 0) state = ADDING;
    else if (!adding_constraint) state = UNKNOWN;
    return res;
}

bool cd_solver::add_clause(int a) {
    const bool r = add(a);
    add(0);
    return r;
}

// The plain & evaluates both operands, so the second add() is called even if the first returned
// false; && would skip it. The returned value covers the literals and not the closing add(0).
bool cd_solver::add_clause(int a, int b) {
    const bool r = add(a) & add(b);
    add(0);
    return r;
}

bool cd_solver::add_clause(int a, int b, int c) {
    const bool r = add(a) & add(b) & add(c);
    add(0);
    return r;
}

bool cd_solver::add_clause(int a, int b, int c, int d) {
    const bool r = add(a) & add(b) & add(c) & add(d);
    add(0);
    return r;
}

// An empty list returns false before anything is touched, so this call does not add an empty
// clause. The size is tested before the pointer, which means a null pointer with size 0 produces
// no error line.
bool cd_solver::add_clause(const int* lits, std::uint64_t size) {
    if (size == 0) return false;
    if (lits == nullptr) {
        ZB_LOG_AS(cdst, error, "add_clause", "Add clause: <lits> is null. (size = %zd)", static_cast<std::size_t>(size));
        return false;
    }
    bool r = true;
    // add() stands to the left of && so that it runs for each literal even after r has become
    // false.
    for (std::uint64_t i = 0; i < size; ++i) r = add(lits[i]) && r;
    add(0);
    return r;
}

bool cd_solver::add_clause(const zb::zb_vector<int>& lits) {
    if (lits.empty()) return false;
    return add_clause(lits.data(), lits.size());
}

// Mirrors add() for the constraint: literals arrive one by one, 0 ends them, and the state is
// ADDING in between. A constraint belongs to the coming solve and is dropped by the first
// transition after a SATISFIED or UNSATISFIED result.
bool cd_solver::constrain(int lit) {
    if (!require_valid_state("constrain")) return false;
    if (lit != 0 && !require_valid_lit(lit, "constrain")) return false;
    transition_to_unknown_state();
    external->constrain(lit);
    adding_constraint = lit != 0;
    if (lit != 0) state = ADDING;
    else if (!adding_clause) state = UNKNOWN;
    return true;
}

// Unlike add() and constrain(), zero is an error here, because each call records one complete
// assumption and there is no list to terminate.
bool cd_solver::assume(int lit) {
    if (!require_valid_state("assume") || !require_valid_lit(lit, "assume")) return false;
    transition_to_unknown_state();
    external->assume(lit);
    return true;
}

void cd_solver::reset_assumptions() {
    if (!require_valid_state("reset_assumptions")) return;
    transition_to_unknown_state();
    external->reset_assumptions();
}

void cd_solver::reset_constraint() {
    if (!require_valid_state("reset_constraint")) return;
    transition_to_unknown_state();
    external->reset_constraint();
}

bool cd_solver::inconsistent() const { return internal->inconsistent; }

// Unit clauses are counted apart from the clause list, so both numbers go into the total: 5 listed
// clauses and 2 original units give 7.
std::int64_t cd_solver::clauses() const {
    return static_cast<std::int64_t>(internal->clauses.size() + internal->original_units);
}

std::int64_t cd_solver::unit_clauses() const { return static_cast<std::int64_t>(internal->original_units); }

bool cd_solver::freeze(int lit) {
    if (!require_valid_state("freeze") || !require_valid_lit(lit, "freeze")) return false;
    external->freeze(lit);
    return true;
}

bool cd_solver::melt(int lit) {
    if (!require_valid_state("melt") || !require_valid_lit(lit, "melt")) return false;
    // Melting undoes an earlier freeze, so a literal that is not frozen at this point is refused
    // before the external object is changed.
    if (!external->frozen(lit)) {
        ZB_LOG_AS(cdst, error, "melt", "Can not melt completely melted literal '%d'", lit);
        return false;
    }
    external->melt(lit);
    return true;
}

bool cd_solver::frozen(int lit) {
    if (!require_valid_state("frozen") || !require_valid_lit(lit, "frozen")) return false;
    return external->frozen(lit);
}

// ---- solving ----------------------------------------------------------------------

std::uint8_t cd_solver::call_external_solve_and_check_results(bool preprocess_only) {
    start_checking_on_leaving_configuration();
    // Covers a second solve directly after a result, with no input in between. Assumptions hold
    // for one solve only, so the new run starts without them unless the caller has assumed them
    // again, which would already have moved the state to UNKNOWN.
    if (state == SATISFIED || state == UNSATISFIED) {
        external->reset_assumptions();
        external->reset_constraint();
    }
    state = SOLVING;
    const zb::result_status res = external->solve(preprocess_only);
    if (res == zb::result_status::sat) {
        state = SATISFIED;
    } else if (res == zb::result_status::unsat) {
        state = UNSATISFIED;
    } else {
        state = UNKNOWN;
        // Without a result there is no later transition out of SATISFIED or UNSATISFIED that would
        // clear the assumptions, so an unknown outcome clears them here.
        if (res == zb::result_status::unknown) external->reset_assumptions();
    }
    return static_cast<std::uint8_t>(res);
}

bool cd_solver::trace_proof(const std::string& path) {
    if (!require_valid_state("trace_proof")) return false;
    // Tracing must start before any input, while the state is still CONFIGURING. The order is
    // init(), trace_proof(path), then the first add(); even reserve_vars() in between makes this
    // call fail.
    if (state != CONFIGURING) {
        ZB_LOG_AS(cdst, error, "trace_proof", "Can only start proof tracing to <%s> right after initialization. State: <%d>",
                  path, static_cast<int>(state));
        return false;
    }
    if (internal->has_tracer()) {
        ZB_LOG_AS(cdst, error, "trace_proof", "Already tracing proof");
        return false;
    }
    return internal->trace(path);
}

bool cd_solver::flush_proof_trace() {
    if (!require_valid_state("flush_proof_trace")) return false;
    if (!internal->has_tracer()) {
        ZB_LOG_AS(cdst, error, "flush_proof_trace", "proof is not traced");
        return false;
    }
    // A tracer can still be attached after its trace was closed, so being present and being open
    // are separate checks with separate messages.
    if (!internal->tracer->is_open()) {
        ZB_LOG_AS(cdst, error, "flush_proof_trace", "proof trace already closed");
        return false;
    }
    if (internal->flush_trace()) return true;
    ZB_LOG_AS(cdst, error, "flush_proof_trace", "proof trace <%s> could not be written", internal->tracer->path());
    return false;
}

bool cd_solver::close_proof_trace() {
    if (!require_valid_state("close_proof_trace")) return false;
    if (!internal->has_tracer()) {
        ZB_LOG_AS(cdst, error, "close_proof_trace", "proof is not traced");
        return false;
    }
    if (!internal->tracer->is_open()) {
        ZB_LOG_AS(cdst, error, "close_proof_trace", "proof trace already closed");
        return false;
    }
    if (internal->close_trace()) return true;
    ZB_LOG_AS(cdst, error, "close_proof_trace", "proof trace <%s> could not be written", internal->tracer->path());
    return false;
}

std::uint8_t cd_solver::solve() {
    if (!require_ready_state("solve")) return 0;
    return call_external_solve_and_check_results(false);
}

// Runs the same path as solve() but asks for preprocessing only. Zero rounds are accepted and
// negative ones refused; as in solve(), an open clause blocks the call.
std::uint8_t cd_solver::simplify(int rounds) {
    if (!require_ready_state("simplify")) return 0;
    if (rounds < 0) {
        ZB_LOG_AS(cdst, error, "simplify", "negative number of simplification rounds '%d'", rounds);
        return 0;
    }
    // The limit has to be in place before the external solver starts, since the rounds are not
    // passed to the call below.
    internal->limit("preprocessing", rounds);
    return call_external_solve_and_check_results(true);
}

int cd_solver::lookahead() {
    if (!require_valid_or_solving_state("lookahead")) return 0;
    return external->lookahead();
}

int cd_solver::generate_cubes(CubesWithStatus& cubes, int depth, int min_depth) {
    if (!require_valid_or_solving_state("generate_cubes")) return 0;
    return external->generate_cubes(cubes, depth, min_depth);
}

void cd_solver::mark_terminate() {
    if (!require_valid_or_solving_state("mark_terminate")) return;
    ZB_LOG_AS(cdst, notice, "mark_terminate", "Forcing asynchronous termination!");
    // Only raises a flag on the internal object and does not wait for the solve to stop. The guard
    // before it reads the atomic state, which is normally SOLVING at this moment.
    internal->termination_forced.exchange(true);
}

void cd_solver::set_search_time_limit(double seconds) { internal->set_search_time_limit(seconds); }
double cd_solver::get_search_time_limit() const { return internal->search_time_limit; }
void cd_solver::restore_time_limit() { internal->restore_time_limit(); }
std::uint64_t cd_solver::get_solving_calls() const { return internal->solving_calls; }

// ---- results -----------------------------------------------------------------------

int cd_solver::val(int lit) {
    if (!require_valid_state("val") || !require_valid_lit(lit, "val")) return 0;
    if (state != SATISFIED) return 0;
    // The model is extended lazily, on the first query after a satisfiable solve; later queries
    // find the flag set and go straight to the value.
    if (!external->extended) external->extend();
    return external->model_value(lit);
}

// Meaningful only between an UNSATISFIED result and the next change of the problem, because that
// change clears the assumptions and leaves the state.
bool cd_solver::failed(int lit) {
    if (!require_valid_state("failed") || !require_valid_lit(lit, "failed")) return false;
    if (state != UNSATISFIED) {
        ZB_LOG_AS(cdst, error, "failed", "Can only get failed assumptions in unsatisfied state (%d)", static_cast<int>(state));
        return false;
    }
    return external->failed(lit);
}

bool cd_solver::constraint_failed() {
    if (!require_valid_state("constraint_failed")) return false;
    if (state != UNSATISFIED) {
        ZB_LOG_AS(cdst, error, "constraint_failed", "Can only determine if constraint failed in unsatisfied state");
        return false;
    }
    return external->failed_constraint();
}

int cd_solver::fixed(int lit) {
    if (!require_valid_state("fixed") || !require_valid_lit(lit, "fixed")) return 0;
    return external->fixed(lit);
}

bool cd_solver::flip(int lit) {
    if (!require_valid_state("flip") || !require_valid_lit(lit, "flip")) return false;
    if (state != SATISFIED) {
        ZB_LOG_AS(cdst, error, "flip", "Can only flip value in satisfied state (%d)", static_cast<int>(state));
        return false;
    }
    // Flipping is refused while a propagator is connected, and flippable() applies the same two
    // conditions, so a state that fails here fails there as well.
    if (external->propagator) {
        ZB_LOG_AS(cdst, error, "flip", "Can only flip when no external propagator is present");
        return false;
    }
    return external->flip(lit);
}

bool cd_solver::flippable(int lit) {
    if (!require_valid_state("flippable") || !require_valid_lit(lit, "flippable")) return false;
    if (state != SATISFIED) {
        ZB_LOG_AS(cdst, error, "flippable", "Can only flip value in satisfied state (%d)", static_cast<int>(state));
        return false;
    }
    if (external->propagator) {
        ZB_LOG_AS(cdst, error, "flippable", "Can only <flippable> when no external propagator is present");
        return false;
    }
    return external->flippable(lit);
}

// Allowed during a solve as well, and it does not pass through the transition, so a result that is
// present stays readable.
bool cd_solver::do_phase(int lit) {
    if (!require_valid_or_solving_state("do_phase") || !require_valid_lit(lit, "do_phase")) return false;
    external->do_phase(lit);
    return true;
}

bool cd_solver::do_unphase(int lit) {
    if (!require_valid_or_solving_state("do_unphase") || !require_valid_lit(lit, "do_unphase")) return false;
    external->do_unphase(lit);
    return true;
}

// ---- learner and propagator ----------------------------------------------------------

bool cd_solver::connect_learner(Learner* l) {
    if (!require_valid_state("connect_learner")) return false;
    if (l == nullptr) {
        ZB_LOG_AS(cdst, error, "connect_learner", "Can not connect zero learner");
        return false;
    }
    external->learner = l;
    return true;
}

bool cd_solver::disconnect_learner() {
    if (!require_valid_state("disconnect_learner")) return false;
    external->learner = nullptr;
    return true;
}

// At most one propagator is connected at a time. The internal object holds its own copies of the
// connected and lazy flags, which have to be updated together with the pointer.
bool cd_solver::connect_external_propagator(std::shared_ptr<ExternalPropagator> p) {
    if (!require_valid_state("connect_external_propagator")) return false;
    if (!p) {
        ZB_LOG_AS(cdst, error, "connect_external_propagator", "Can not connect zero propagator");
        return false;
    }
    // Disconnecting the old propagator first also clears its observed variables, so the new one
    // does not inherit them.
    if (external->propagator) disconnect_external_propagator();
    external->propagator = std::move(p);
    internal->propagator_connected = true;
    // The lazy flag is read through the external object because p is empty after the move. It is
    // sampled once, so a later change in the propagator is not noticed here.
    internal->propagator_lazy = external->propagator->lazy;
    return true;
}

// Succeeds even when nothing is connected. Observed variables are reset only if there was a
// propagator, and before the pointer to it is released.
bool cd_solver::disconnect_external_propagator() {
    if (!require_valid_state("disconnect_external_propagator")) return false;
    if (external->propagator) external->reset_observed_vars();
    external->propagator.reset();
    internal->propagator_connected = false;
    internal->propagator_lazy = true;
    return true;
}

std::shared_ptr<ExternalPropagator> cd_solver::get_propagator() const { return external->propagator; }

bool cd_solver::add_observed_var(int lit) {
    if (!require_valid_or_solving_state("add_observed_var") || !require_valid_lit(lit, "add_observed_var")) return false;
    external->add_observed_var(lit);
    return true;
}

// Needs a valid state and so fails during a solve, whereas add_observed_var() and
// reset_observed_vars() are accepted there.
bool cd_solver::remove_observed_var(int lit) {
    if (!require_valid_state("remove_observed_var") || !require_valid_lit(lit, "remove_observed_var")) return false;
    external->remove_observed_var(lit);
    return true;
}

bool cd_solver::reset_observed_vars() {
    if (!require_valid_or_solving_state("reset_observed_vars")) return false;
    external->reset_observed_vars();
    return true;
}

bool cd_solver::observed(int lit) {
    if (!require_valid_or_solving_state("observed") || !require_valid_lit(lit, "observed")) return false;
    return external->observed(lit);
}

bool cd_solver::is_witness(int lit) {
    if (!require_valid_or_solving_state("is_witness") || !require_valid_lit(lit, "is_witness")) return false;
    return external->is_witness(lit);
}

bool cd_solver::is_decision(int lit) {
    if (!require_valid_or_solving_state("is_decision") || !require_valid_lit(lit, "is_decision")) return false;
    return external->is_decision(lit);
}

std::int64_t cd_solver::active() {
    if (!require_valid_state("active")) return 0;
    return internal->stats.active;
}

std::int64_t cd_solver::redundant() {
    if (!require_valid_state("redundant")) return 0;
    return internal->stats.current.redundant;
}

std::int64_t cd_solver::irredundant() {
    if (!require_valid_state("irredundant")) return 0;
    return internal->stats.current.irredundant;
}

// ---- options, limits, configurations -----------------------------------------------

namespace {

// Returns null while no global root exists or when it has no parameter manager, so callers must
// test the pointer.
zb::store::i_param_manager* params() {
    zb::global_root* root = zb::global_root::s_instance;
    return root == nullptr ? nullptr : root->param_manager();
}

// These names control output, and set() accepts them in any valid state; all others are tied to
// the configuring window.
bool exempt_name(const char* name) {
    for (const char* n : {"log", "quiet", "report", "verbose"}) {
        if (std::strcmp(n, name) == 0) return true;
    }
    return false;
}

// The "plain" configuration switches off exactly these parameters. A new preprocessing switch has
// to be listed here, or "plain" leaves it on.
const param_id preprocessing_switches[] = {
    param_id::block_use,   param_id::compact_use, param_id::cover_use,        param_id::decompose_use,
    param_id::deduplicate_use, param_id::elim_use, param_id::instantiate,    param_id::probe_use,
    param_id::subsume,     param_id::ternary_mode, param_id::trans_reduct_mode, param_id::vivify,
};

}  // namespace

int cd_solver::get(const char* name) {
    if (!require_valid_or_solving_state("get")) return 0;
    zb::store::i_param_manager* m = params();
    if (m == nullptr || name == nullptr) return 0;
    const zb::store::param id = m->get_inverse_param(name);
    // Id 0 stands for a name the manager does not know. The caller gets 0 then, the same answer as
    // for an option whose value is 0.
    if (id == 0) return 0;
    return m->get_int(id);
}

// The checks run from cheap to specific: state and null, the configuring window, the propagator
// conflict, and last the name lookup. A name that is both unknown and too late is therefore
// reported as too late.
bool cd_solver::set(const char* name, int value) {
    if (!require_valid_state("set") || name == nullptr) return false;
    if (!exempt_name(name) && state != CONFIGURING) {
        ZB_LOG_AS(cdst, error, "set", "Can only set option 'set (<%s>, %d)' right after initialization", name, value);
        return false;
    }
    // Applies to any value given for "lrat", including 0, as long as a propagator is connected.
    if (std::strcmp(name, "lrat") == 0 && internal->propagator_connected) {
        ZB_LOG_AS(cdst, error, "set", "<lrat> is currently not compatible with external propagation");
        return false;
    }
    zb::store::i_param_manager* m = params();
    if (m == nullptr) return false;
    const zb::store::param id = m->get_inverse_param(name);
    if (id == 0) return false;
    return m->set_int64(id, value);
}

// Limits, unlike options, can be changed in any valid state, so they may be set anew between two
// solves.
bool cd_solver::limit(const char* name, int value) {
    if (!require_valid_state("limit") || name == nullptr) return false;
    return internal->limit(name, value);
}

bool cd_solver::is_valid_limit(const char* name) { return name != nullptr && InternalState::is_valid_limit(name); }

void cd_solver::prefix(const char* text) {
    if (!require_valid_or_solving_state("prefix") || text == nullptr) return;
    internal->prefix = text;
}

bool cd_solver::is_valid_configuration(const char* name) const { return m_configurations.has(name); }

// Configurations act by writing parameters, so they are bound to the same window as set().
// Applying "default" after single options resets those options as well, so it belongs before them.
bool cd_solver::configure(const char* name) {
    if (!require_valid_state("configure") || name == nullptr) return false;
    if (state != CONFIGURING) {
        ZB_LOG_AS(cdst, error, "configure", "can only set configuration '%s' right after initialization", name);
        return false;
    }
    if (std::strcmp(name, "default") == 0) {
        if (zb::store::i_param_manager* m = params()) m->reset_all_to_default();
        return true;
    }
    if (std::strcmp(name, "plain") == 0) {
        disable_preprocessing();
        return true;
    }
    return false;
}

// Static, because it changes only parameters and no member of a solver. Switches outside the list
// keep their values.
void cd_solver::disable_preprocessing() {
    for (param_id p : preprocessing_switches) cdst_param::set_bool(p, false);
}

}  // namespace cdst
