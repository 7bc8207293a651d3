#pragma once
// cdst::cd_solver: the incremental interface of the CDST solver.
//
//   cdst::cd_solver s;
//   s.init();
//   s.add(1); s.add(-2); s.add(0);     // clause 1 -2
//   s.assume(2);
//   if (s.solve() == 10) { int v = s.val(1); }   // v > 0: 1 is true
//   else if (s.failed(2)) { ... }              // 2 is in the failed core
//
// Every operation first checks the state machine (`main_state`) and its
// literal; misuse writes one error line and returns the neutral result
// (false, 0 or nothing) without other effects. One thread uses a solver at a
// time; only mark_terminate may come from another thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/services/algorithm_types.h"
#include "core/base/zb_vector.h"
#include "model/sat_limits.h"
#include "solvers/cdst/core/external.h"

namespace zb::sat {
class cnf_parser;
}
namespace zb::wit {
class witness_data;
}

namespace cdst {

enum main_state : std::uint32_t {
    INITIALIZING = 1,
    CONFIGURING = 2,
    UNKNOWN = 4,
    ADDING = 8,
    SOLVING = 16,
    SATISFIED = 32,
    UNSATISFIED = 64,
    DELETING = 128,
    READY = CONFIGURING | UNKNOWN | SATISFIED | UNSATISFIED,
    VALID = READY | ADDING,
    INVALID = INITIALIZING | DELETING,
};

const char* main_state_name(std::uint32_t state);

using zb::sat::c_max_variable;
using zb::sat::variable_in_range;

// The named configurations a facade recognises.
class cdst_config {
public:
    cdst_config();
    bool has(const char* name) const;

private:
    std::map<std::string, std::string> m_rows;
};

class cd_solver {
public:
    cd_solver();
    ~cd_solver();
    cd_solver(const cd_solver&) = delete;
    cd_solver& operator=(const cd_solver&) = delete;

    bool init_memory();
    bool init();
    void set_api_tracing(bool on);
    void set_check_internal(bool on);
    bool set_state(std::uint32_t s);
    std::uint32_t get_state() const { return state; }

    // ---- problem input ----
    int vars();
    bool reserve_vars(int n);
    bool reserve_clauses(std::uint64_t n);
    bool add(int lit);
    bool add_clause(int a);
    bool add_clause(int a, int b);
    bool add_clause(int a, int b, int c);
    bool add_clause(int a, int b, int c, int d);
    bool add_clause(const int* lits, std::uint64_t size);
    bool add_clause(const zb::zb_vector<int>& lits);
    bool constrain(int lit);
    bool assume(int lit);
    void reset_assumptions();
    void reset_constraint();
    bool inconsistent() const;
    std::int64_t clauses() const;
    std::int64_t unit_clauses() const;
    bool freeze(int lit);
    bool melt(int lit);
    bool frozen(int lit);

    // ---- solving ----
    std::uint8_t solve();
    std::uint8_t simplify(int rounds);
    int lookahead();

    // ---- proof ----
    // Starts writing the proof to `path`; only right after initialization.
    bool trace_proof(const std::string& path);
    bool flush_proof_trace();
    bool close_proof_trace();
    int generate_cubes(CubesWithStatus& cubes, int depth, int min_depth);
    void mark_terminate();
    void set_search_time_limit(double seconds);
    double get_search_time_limit() const;
    void restore_time_limit();
    std::uint64_t get_solving_calls() const;

    // ---- results ----
    int val(int lit);
    bool failed(int lit);
    bool constraint_failed();
    int fixed(int lit);
    bool flip(int lit);
    bool flippable(int lit);
    bool do_phase(int lit);
    bool do_unphase(int lit);

    // ---- learner and propagator ----
    bool connect_learner(Learner* learner);
    bool disconnect_learner();
    bool connect_external_propagator(std::shared_ptr<ExternalPropagator> p);
    bool disconnect_external_propagator();
    std::shared_ptr<ExternalPropagator> get_propagator() const;
    bool add_observed_var(int lit);
    bool remove_observed_var(int lit);
    bool reset_observed_vars();
    bool observed(int lit);
    bool is_witness(int lit);
    bool is_decision(int lit);

    // ---- counters ----
    std::int64_t active();
    std::int64_t redundant();
    std::int64_t irredundant();
    void dump_cnf() {}
    void configurations() {}

    // ---- options, limits and configurations ----
    int get(const char* name);
    bool set(const char* name, int value);
    bool limit(const char* name, int value);
    static bool is_valid_limit(const char* name);
    void prefix(const char* text);
    bool is_valid_configuration(const char* name) const;
    bool configure(const char* name);
    static void disable_preprocessing();

    // ---- traversal and output (cd_solver_output.cpp) ----
    bool traverse_clauses(ClauseIterator& it);
    bool traverse_witnesses_backward(WitnessIterator& it);
    bool traverse_witnesses_forward(WitnessIterator& it);
    bool write_dimacs(const std::string& path, int min_max_var);
    bool write_extension(const std::string& path);
    bool copy(cd_solver& target);
    bool print_witness(zb::result_status outcome);
    bool read_dimacs();
    std::uint8_t read_solution(const std::string& path);
    void section(const char* title);
    void statistics();
    void resources();

    // ---- access for the component, the reader and tests ----
    const std::shared_ptr<InternalState>& get_internal() const { return internal; }
    const std::shared_ptr<External>& get_external() const { return external; }
    const std::shared_ptr<zb::wit::witness_data>& get_witness() const { return witness; }

    std::string solver_name;
    std::shared_ptr<zb::sat::cnf_parser> input;

private:
    bool require_valid_state(const char* function) const;
    bool require_valid_or_solving_state(const char* function) const;
    bool require_valid_lit(int lit, const char* function) const;
    bool require_ready_state(const char* function) const;
    void transition_to_unknown_state();
    // Internal proof checking starts when the configuring state is left with
    // both check switches on.
    void start_checking_on_leaving_configuration();
    std::uint8_t call_external_solve_and_check_results(bool preprocess_only);

    bool adding_clause = false;
    bool adding_constraint = false;
    // Atomic: a termination request from another thread reads it.
    std::atomic<std::uint32_t> state{0};
    std::shared_ptr<zb::wit::witness_data> witness;
    std::shared_ptr<InternalState> internal;
    std::shared_ptr<External> external;
    bool api_tracing = false;
    bool check_internal = false;
    bool check_proof = false;
    std::uint8_t api_trace_level = 8;
    std::uint8_t api_trace_module = 6;
    cdst_config m_configurations;
};

}  // namespace cdst
