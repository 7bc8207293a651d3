#pragma once
// Metrics of one encoding run: per constraint its texts, the durations of
// its compilation steps, a histogram of clause lengths and counts of the
// literals by kind, plus a summary of the run. The encoder and the
// compilers record into one metrics_store while they work; the store writes
// a JSON document or a tab-separated table on request.
//
// How much is recorded and written is set by one level, read from
// "encd.metrics_log_level" when the store is made; every recording site and
// every part of the output tests it first.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/zb_vector.h"
#include "encoder/formula/ast/bst_ptree.h"

namespace zb::enc {

enum class metrics_level : std::uint8_t {
    none = 0,
    generation_info = 1,
    generation_detail = 2,
    generation_deep = 3,
    debug = 4,
    deep_debug = 5,
};

inline constexpr const char* c_metrics_levels_name[] = {"none",  "generation_info", "generation_detail",
                                                        "generation_deep", "debug", "deep_debug"};

// The level named by the text (letters A-Z compared in lower case, nothing
// else changed); none for an empty or unknown text.
metrics_level get_metrics_level_from_string(const std::string& text);


// Literal occurrences by kind and sign.
struct constraint_variables_metric {
    int positive_business = 0;
    int negative_business = 0;
    int positive_bx = 0;
    int negative_bx = 0;
    int positive_pb = 0;
    int negative_pb = 0;

    void add(const constraint_variables_metric& other);
    int extra_vars() const { return positive_bx + negative_bx + positive_pb + negative_pb; }
    void fill_tree(bst_ptree& tree) const;
    static void create_csv_header2(std::string& text);
    void fill_csv(std::string& text) const;
};

// Histogram of clause lengths, in ascending length.
struct clauses_metric {
    std::map<int, int> lengths;

    void append_len_clause(int length, int count);
    void append_clauses_iteration(const clauses_metric& other);
    std::int64_t calc_all_clauses_sum() const;
    void fill_tree(bst_ptree& tree) const;
    static void create_csv_header1(std::string& text, const zb_vector<int>& sizes);
    void fill_csv(std::string& text, const zb_vector<int>& sizes) const;
};

struct common_metric {
    int number_of_constraints = 0;
    int number_of_iterations = 0;
    int number_of_clauses = 0;
    int business_vars = 0;
    int used_business_vars = 0;
    int extra_vars = 0;
    int pb_vars = 0;
    int bx_vars = 0;
    std::uint64_t start_us = 0;
    std::uint64_t finish_us = 0;
    std::string start_time;
    std::string finish_time;
    zb_vector<int> clauses_sizes;

    common_metric();
    // Both record the finish time first.
    void create_tree(bst_ptree& tree);
    void create_csv(std::string& text);

private:
    void record_finish();
};

struct variable_metric {
    std::uint64_t id = 0;
    std::string name;  // at most 194 characters
    zb_vector<int> dims;

    // Product of the dimensions (32-bit), 0 without dimensions.
    int count() const;
    void fill_tree(bst_ptree& tree) const;
};

struct inequality_metric {
    std::string expr;
    std::string pb_const;
    int added_pb = 0;

    void fill_tree(bst_ptree& tree) const;
};

struct constraint_iteration_metric {
    int id = 0;
    std::vector<std::string> iteration;
    std::unordered_map<std::string, int> known_indexes;
    clauses_metric clauses;
    constraint_variables_metric vars;

    void fill_tree(bst_ptree& tree) const;
};

class metrics_store;

struct constraint_metric {
    std::string constraint;
    std::string foralls;
    std::string lexical_ast;
    std::string logical_ast;
    std::string logical_ast_short;
    std::string template_non_simply;
    std::string template_text;
    constraint_variables_metric vars;
    std::vector<std::shared_ptr<inequality_metric>> ineqs;
    clauses_metric clauses;
    std::vector<std::shared_ptr<constraint_iteration_metric>> iterations;
    std::uint64_t generated_ast = 0;
    std::uint64_t check_ast = 0;
    std::uint64_t generated_foralls = 0;
    std::uint64_t generated_templates = 0;
    std::uint64_t generated_offsets = 0;
    std::uint64_t generated_constraints = 0;
    std::uint64_t id = 0;
    const metrics_store* parent_store = nullptr;

    constraint_metric(const std::string& constraint_text, const std::string& foralls_text, const metrics_store* store)
        : constraint(constraint_text), foralls(foralls_text), parent_store(store) {}

    void append_iteration_metric(const std::shared_ptr<constraint_iteration_metric>& record);
    std::uint64_t total_duration() const;
    void fill_tree(bst_ptree& tree) const;
    void fill_csv(std::string& text, const zb_vector<int>& sizes) const;
};

class metrics_store {
public:
    // Takes the level from "encd.metrics_log_level" of the process root's
    // parameters (none without a root).
    metrics_store();
    explicit metrics_store(metrics_level fixed_level) : level(fixed_level) {}

    bool at_least(metrics_level wanted) const { return level >= wanted; }

    std::uint64_t create_constraint_metric(const std::string& constraint, const std::string& foralls);
    std::uint64_t create_variable_metric(const std::string& name, const zb_vector<int>& dims);
    std::shared_ptr<constraint_metric> get_constraint_metric(std::uint64_t id) const;
    void update_constraint_metrics();

    void create_header(std::string& text) const;
    std::string json_text();
    std::string csv_text();
    bool save_json(const std::string& path);
    bool save_csv(const std::string& path);

    common_metric common;
    std::vector<std::shared_ptr<variable_metric>> variables;
    std::vector<std::shared_ptr<constraint_metric>> constraints;
    const metrics_level level = metrics_level::none;
    bool metrics_to_file = false;
    bool metrics_to_log = false;
};

}  // namespace zb::enc
