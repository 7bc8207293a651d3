#pragma once
// sat_like: weighted local search with dynamic clause weights. It flips one
// variable at a time, preferring the flip that gains the most dynamic
// weight, raises the weights of clauses that stay falsified and now and then
// smooths raised weights back. An assignment counts once every hard clause
// is satisfied; of those the one with the least falsified soft weight is
// kept.
//
// Storage is flat: the literals of all clauses in one array (each clause
// followed by a sentinel), the occurrences of all variables in another, the
// neighbour lists in a third, each with an offset per clause or variable.
// Scores are kept up to date by every flip.
//
// Randomness comes from the C library's process-wide rand(), never seeded
// here.

#include <cstdint>
#include <vector>

#include "solvers/ziru/prepro/instance.h"

namespace sat_like {

struct litk {
    int clause_index = -1;  // -1 in a sentinel
    int var_index = 0;      // from 1; 0 in a sentinel
    std::int8_t positive = 0;
};

class Wls {
public:
    using weight_t = unsigned long long;

    Wls() = default;
    ~Wls() { free_memory(); }
    Wls(const Wls&) = delete;
    Wls& operator=(const Wls&) = delete;

    // Loads an instance. `lits` holds the literal lists of the clauses in
    // clause order, each followed by one sentinel; a clause whose weight
    // equals `marker` is hard.
    void build_instance(int vars, int clauses, weight_t marker, const std::vector<litk>& lits,
                        const std::vector<int>& counts, const std::vector<weight_t>& weights);
    void settings();
    void allocate_memory();
    void free_memory();
    void build_neighbor_relation();
    // start: empty (random values) or var_count + 1 values, position 0 unused.
    void init(const std::vector<int>& start);
    int pick_var();
    void flip(int v);
    void increase_weights();
    void smooth_weights();
    void update_clause_weights();
    void update_goodvarstack1(int v);
    void update_goodvarstack2(int v);
    // A try loop of its own without time limit; records into best_assignment.
    void local_search(const std::vector<int>& start);
    void print_best_solution() const;
    int verify_sol() const;
    void simple_print() const;

    // One try from `start`, at most `timeLimit` seconds from `began`
    // (microseconds); best feasible values go to `result`.
    bool search(const std::vector<int>& start, mxpr::vec<bool>& result, double timeLimit, std::uint64_t began);

    // ---- instance ----
    int is_weighted = 0;
    int has_hard = 0;
    int max_clause_length = 0;
    int min_clause_length = 100000000;
    int var_count = 0;
    int clause_count = 0;
    int hard_count = 0;
    int soft_count = 0;
    int try_number = 0;
    int try_limit = 100000000;
    int flip_limit = 0;
    int stall_limit = 0;
    int step = 0;
    double best_time = 0;

    std::vector<litk> clause_literals;      // flat, sentinel after each clause
    std::vector<std::size_t> clause_begin;  // per clause
    std::vector<litk> var_occurrences;      // flat, sentinel after each variable
    std::vector<std::size_t> var_begin;     // per variable
    std::vector<int> neighbors;             // flat
    std::vector<std::size_t> neighbor_begin;
    std::vector<int> occurrence_count;
    std::vector<int> literal_count;
    std::vector<long long> score;
    std::vector<long long> last_flip;
    std::vector<int> neighbor_count;
    std::vector<int> neighbor_mark;
    std::vector<int> neighbor_scratch;
    bool neighbors_built = false;

    weight_t hard_weight_marker = 0;
    std::vector<weight_t> input_weight;
    weight_t total_soft_weight = 0;
    std::vector<weight_t> dynamic_weight;
    std::vector<int> true_count;
    std::vector<int> critical_var;
    std::vector<litk> unit_clauses;
    int unit_clause_count = 0;

    std::vector<int> falsified_hard;
    std::vector<int> falsified_hard_pos;
    int falsified_hard_fill = 0;
    std::vector<int> falsified_soft;
    std::vector<int> falsified_soft_pos;
    int falsified_soft_fill = 0;
    std::vector<int> good_vars;
    std::vector<int> good_var_pos;  // -1: absent
    int good_var_fill = 0;

    std::vector<int> assignment;
    std::vector<int> best_assignment;
    int best_feasible = 0;
    int falsified_hard_total = 0;
    weight_t falsified_soft_weight = 0;
    weight_t best_soft_weight = 0;

    std::vector<int> heavy_hard;
    int heavy_hard_fill = 0;
    int smooth_threshold = 0;
    std::vector<int> heavy_soft;
    std::vector<char> heavy_soft_flag;
    int heavy_soft_fill = 0;

    float clause_walk_probability = 0;
    float good_var_walk_probability = 0;
    float smooth_probability = 0;
    int sample_size = 0;
    int hard_increment = 0;
    weight_t soft_weight_limit = 0;

private:
    bool is_hard(int c) const { return input_weight[static_cast<std::size_t>(c)] == hard_weight_marker; }
    void add_score(int v, long long delta);
    void push_good(int v);
    void remove_good(int v);
    void remove_falsified(int c);
    void push_falsified(int c);
    // The better of two variables: higher score, then longer unflipped.
    int better(int best, int cand) const;
    // Records the current assignment when it is feasible and cheaper; true
    // when the try should stop (nothing falsified at all).
    bool record(mxpr::vec<bool>* result);
};

// Searches a cheap assignment of `instance` (weights of component
// `objective`) starting from `start` (empty: random values), for at most
// `timeLimit` seconds. True when a feasible assignment was found; `result`
// then holds the best one, one bit per variable.
bool do_search(const mxpr::ProblemInstance& instance, const mxpr::vec<bool>& start, mxpr::vec<bool>& result,
               double timeLimit, int objective);

}  // namespace sat_like
