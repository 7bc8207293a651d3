#pragma once
// zb::sat::wcnf_storage: a weighted CNF model. It is a cnf_storage (the hard
// clauses stay in the flat literal list) plus a list of weighted soft
// clauses with weight bookkeeping, so it travels wherever a CNF storage is
// expected and the virtual members dispatch to the weighted versions.
//
// Two weights have a fixed meaning: 2^63 marks a hard clause and 2^64 "no
// weight" (the initial minimum weight and weight limit). Fractional weights
// can be scaled by a power of ten with check_weights_scale.

#include <memory>
#include <vector>

#include "model/cnf_storage.h"

namespace zb::sat {

inline constexpr double c_hard_weight = 9223372036854775808.0;   // 2^63
inline constexpr double c_max_weight = 18446744073709551616.0;   // 2^64

// Whether a double holds the whole number `weight` exactly (every number up
// to 2^53 and some larger ones). Readers refuse a weight that fails this
// rather than store a neighbouring value.
bool is_exact_weight(u64 weight);
// The weight limit that stands for the whole-number top weight `top`: the
// smallest double not below it, so every weight below `top` that a double
// holds exactly stays below the limit.
double weight_limit_of_top(u64 top);

// One weighted clause; its literals carry no closing 0.
struct soft_clause {
    double weight = 0.0;
    zb::zb_vector<int> lits;

    soft_clause() = default;
    soft_clause(const zb::zb_vector<int>& literals, double w) : weight(w), lits(literals) {}
};

class wcnf_storage : public cnf_storage {
public:
    // A cnf_storage named "wcnf" of format wcnf with the initial weights.
    wcnf_storage();
    // The hard part of `source` (its counters, name, literals and preset
    // literals), no soft clauses, initial weights, format wcnf.
    explicit wcnf_storage(const cnf_storage& source);
    // A full copy, soft clauses and weights included (the base part as the
    // cnf_storage copy).
    wcnf_storage(const wcnf_storage& other) = default;
    wcnf_storage& operator=(const wcnf_storage&) = delete;
    ~wcnf_storage() override = default;

    // add_int for each literal, then 0; nothing for an empty list.
    void add_hard_clause(const zb::zb_vector<int>& lits);
    // Appends a copy unless the weight is exactly 0 (a clause without
    // literals is kept: every assignment falsifies it);
    // updates the largest magnitude, the weight range and the fractional mode.
    void insert_soft_clause(const soft_clause& clause);
    void add_soft_clause(const zb::zb_vector<int>& lits, double weight);
    // Hard literals of `other` through add_int, then its soft clauses.
    bool merge_ptr(const std::shared_ptr<wcnf_storage>& other);

    // The i-th soft clause; past the end one shared empty clause.
    const soft_clause& get_soft_clause(u64 i) const;
    const std::vector<soft_clause>& get_soft_clauses() const { return soft_clauses; }
    u64 get_soft_clause_count() const { return soft_clauses.size(); }
    u64 get_hard_clause_count() const { return received_clause_count; }
    u64 get_all_clause_count() const { return soft_clauses.size() + received_clause_count; }
    // Empties the soft list and releases its memory; weights stay.
    void clear_soft_clauses();

    double get_min_weight() const { return min_weight; }
    double get_max_weight() const { return max_weight; }
    double get_weight_limit() const { return weight_limit; }
    void set_weight_limit(double limit) { weight_limit = limit; }
    bool get_fractional_mode() const { return fractional_mode; }
    int get_weight_scale_level() const { return weight_scale_level; }

    u64 get_received_clause_count() const override { return soft_clauses.size() + received_clause_count; }
    void reset_data() override;
    void clear_clauses() override;
    // Not empty while a soft clause is held, otherwise as a cnf_storage.
    bool is_empty() const override;
    const char* to_string() const override;
    void set_weight_scale_level(int level) override { weight_scale_level = level; }
    // Multiplies fractional weights by a power of ten chosen from the weight
    // range and the scale level; false when the range cannot be scaled.
    bool check_weights_scale() override;
    u64 save_soft_clauses(std::shared_ptr<zb::fs::i_file> file) const override;

    // The summary text of a weight: "hard_weight", "weight_max", a whole
    // number or "%f"; at most 42 characters.
    static std::string weight_to_string(double weight);
    // The weight of a soft clause line of a DIMACS file: "h" for the hard
    // and the no-weight values, else the shortest text that reads back as
    // exactly the same double.
    static std::string weight_to_dimacs(double weight);

private:
    void reset_weights();

    std::vector<soft_clause> soft_clauses;
    double min_weight = c_max_weight;
    double max_weight = 0.0;
    double weight_limit = c_max_weight;
    int weight_scale_level = 6;
    bool fractional_mode = false;
};

}  // namespace zb::sat
