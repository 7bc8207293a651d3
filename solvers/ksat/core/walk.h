#pragma once
// kis::walker: the local search that rephasing runs. Starting from the
// decision phases it flips variables to reduce the number of unsatisfied
// irredundant clauses (probabilistic choice weighted by break counts) and
// writes the best assignment it reaches into the saved phases.
//
// The walker works on the solver's value array (restored afterwards) and
// keeps its own occurrence lists of counter indices in one flat array. The
// caller connects the clauses: binary clauses first, then large ones.

#include <cstdint>
#include <vector>

#include "solvers/ksat/core/dense.h"
#include "solvers/ksat/core/types.h"

namespace kis {

class ksat_solver;

struct counter_t {
    std::uint32_t true_count = 0;
    std::uint32_t unsat_pos = 0;
};

// Break constant fitted to the average clause size.
double fit_cbval(double size);

class walker {
public:
    static constexpr std::uint32_t trail_invalid = 0xFFFFFFFFu;
    static constexpr std::uint32_t c_binary_tag = 0x80000000u;

    explicit walker(ksat_solver& solver);
    walker(const walker&) = delete;
    walker& operator=(const walker&) = delete;

    // Set-up: the root values are saved, decision phases imported.
    void init_walker();
    // Connects a binary clause with its index in the caller's binary list;
    // false when a literal has no value.
    bool connect_binary(lit_t a, lit_t b, std::uint32_t index);
    // Connects a large clause by its reference (literals without a value
    // are left out of its occurrences).
    void connect_large(ref_t ref, const lit_t* lits, std::uint32_t size);
    // The solver's irredundant binary clauses (from dense mode) and its
    // large irredundant clauses up to the last one; large clauses true at
    // the root are marked garbage instead.
    void connect_binary_counters(const std::vector<litpair>& binaries);
    void connect_large_counters();
    // After connecting: occurrence lists, unsatisfied stack, score table and
    // messages. `binaries`, `large` and `unsat_*` counts are for the messages.
    void finish_connect();
    void init_walker_limit();
    void local_search_round();
    void save_final_minimum();
    void release_walker();

    // Exposed for tests and the caller.
    std::uint32_t currently_unsatisfied() const { return static_cast<std::uint32_t>(unsat_stack.size()); }
    std::uint32_t minimum() const { return minimum_unsat; }
    std::uint32_t initial() const { return initial_unsat; }
    std::uint32_t table() const { return table_size; }
    double eps() const { return epsilon; }
    double base_cb() const { return cb; }
    std::uint64_t flips() const { return flip_count; }
    const std::vector<std::uint32_t>& clause_references() const { return clause_refs; }

private:
    void import_decision_phases();
    void init_score_table();
    void local_search_step();
    lit_t pick_literal();
    std::uint32_t break_value(lit_t lit);
    double scale_score(std::uint32_t breaks) const { return breaks < table_size ? score_table[breaks] : epsilon; }
    void make_clauses(lit_t lit);
    void break_clauses(lit_t lit);
    std::uint32_t flip_literal(lit_t lit);
    void push_unsat(std::uint32_t i);
    bool pop_unsat(std::uint32_t i, std::uint32_t pos);
    void push_flipped(lit_t lit);
    void update_best();
    void save_all_values();
    void save_walker_trail(bool keep);
    void charge(std::uint64_t ticks);

    ksat_solver& s;
    std::uint32_t best_trail_size = 0;
    std::uint32_t clause_count = 0;
    std::uint32_t table_size = 0;
    std::uint32_t initial_unsat = 0, minimum_unsat = 0;
    std::uint32_t binary_count = 0, binary_unsat = 0, large_count = 0, large_unsat = 0;
    std::vector<counter_t> counters;
    std::vector<std::int8_t> saved_values;
    std::vector<std::uint32_t> clause_refs;
    std::vector<double> score_table;
    std::vector<double> candidate_scores;
    std::vector<lit_t> candidates;
    std::vector<std::uint32_t> unsat_stack;
    std::vector<lit_t> flip_trail;
    // Connected clauses: their literals with a value, flat, and per literal
    // the counter indices of the clauses containing it (flat, by offsets).
    std::vector<lit_t> clause_lits;
    std::vector<std::uint32_t> clause_start;
    std::vector<std::uint32_t> occ_start, occs;
    double average_size = 0.0;
    double epsilon = 0.0;
    double cb = 2.0;
    std::uint64_t step_limit = 0;
    std::uint64_t flip_count = 0;
};

}  // namespace kis
