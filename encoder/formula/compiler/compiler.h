#pragma once
// The compiler of one constraint. The formula encoder drives it through its
// stages in order:
//   parse_python_constraint  text -> parse tree -> expression tree (mission)
//   check_ast                counters of nested generators
//   generate_foralls         the ranges of the "Foralls" line
//   compile                  the expression tree -> one template formula
//                            over element variables with symbolic indexes
//                            (Boolean forms through bxpr, inequalities
//                            through the pseudo-Boolean adder encoding),
//                            Tseytin-transformed into clauses when set;
//                            a lone element without foralls resolves at
//                            once into the constraint's clause
//   offset / set_offset_bx   the region of auxiliary variables
//   generate_all_constraints one instantiation of the template per binding
//                            of the forall counters -> integer clauses
// A stage that fails records the reason (failure()) and logs it; the later
// stages then do nothing and the constraint counts as failed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "encoder/bxpr/bxpr.h"
#include "encoder/formula/ast/mission.h"
#include "encoder/formula/compiler/compiler_data.h"
#include "encoder/formula/metrics/metrics_store.h"
#include "encoder/formula/var_dictionary.h"
#include "encoder/pb/clause_database.h"

namespace zb::enc {

enum class type_expr : std::uint8_t { hard = 0, soft = 1, target = 2 };

struct expression_info {
    std::string expression;
    std::string foralls;
};

struct compiler_init_param {
    bool minimize = false;
    bool use_simplification = false;
    bool use_tseytin = true;
    std::uint32_t constraint_threads = 1;
    bool result_to_file = false;
    bool var_indexes_to_file = false;
    bool constraint_ids_to_file = false;
    // Enters every auxiliary variable into the variable map by name.
    bool create_aux_var_names = false;
    std::string log_file_name;
    // Reads the settings from the parameter store.
    void fill_from_param_mng();
};

// One weighted soft unit of a weighted sum.
struct soft_unit {
    int literal = 0;
    double weight = 0.0;
};

class compiler {
public:
    explicit compiler(type_expr type) : kind(type) {}

    bool init(std::uint64_t compiler_id, const compiler_init_param& param);
    void set_expr_info(const expression_info& info) { expr_info = info; }
    const expression_info& get_expr_info() const { return expr_info; }
    void save_var_dict(const std::shared_ptr<var_dictionary>& dictionary) { var_dict = dictionary; }
    void set_weight(std::uint64_t value) { weight = value; }
    void set_minimize(bool flag) { minimize = flag; }
    // The run's metrics store (may be empty); a new store forgets the id of
    // the constraint's metric in the old one.
    void set_metrics_store(const std::shared_ptr<metrics_store>& store) {
        metrics = store;
        metric_id = c_no_metric;
    }
    // The id of this constraint's metric; kept only when a store exists.
    void set_constraint_metric_id(std::uint64_t value) {
        if (metrics) metric_id = value;
    }
    // The constraint's metric, or null without a store or an id.
    std::shared_ptr<constraint_metric> get_constraint_metric() const {
        return metrics && metric_id != c_no_metric ? metrics->get_constraint_metric(metric_id) : nullptr;
    }

    bool parse_python_constraint();
    bool check_formulas() const { return mission_data && mission_data->expression_statement; }
    bool check_ast();
    // Counters of nested ranges: a counter introduced again inside the scope
    // that introduced it, and a range whose counter is not used below its
    // node, are warned about (reported while `report` holds). `counters`
    // maps each counter in scope to the class of the node that introduced
    // it and is restored on return. False only for a missing node or a node
    // whose kind and class disagree.
    static bool check_ast_formula_same_one_index(const expr_ptr& node, std::map<std::string, std::string>& counters,
                                                 bool report);
    // Whether the counter is read below the node (a missing node counts as
    // read); the node itself is not looked at.
    static bool check_ast_not_using_index(const expr_ptr& node, const std::string& counter);
    bool generate_foralls();
    bool compile();
    int offset() const { return data_compile.aux_total; }
    void set_offset_bx(int base) { data_compile.aux_offset = base; }
    bool generate_all_constraints();

    // Parses a text into a new mission; false with the reason on syntax
    // errors or input that is not read to its end.
    bool create_mission(const std::string& text);

    // Fails the constraint from outside its stages (an exception in a task).
    void set_failure(const std::string& text) { fail("generate_cnf", text); }

    type_expr get_type() const { return kind; }
    std::uint64_t get_weight() const { return weight; }
    bool get_minimize() const { return minimize; }
    bool ast_checked() const { return checked; }
    bool failed() const { return !failure_text.empty(); }
    const std::string& failure() const { return failure_text; }
    const std::vector<range_data>& get_forall_ranges() const { return data_compile.ranges; }
    // The clauses, each closed by 0 (an empty clause is a lone 0).
    const std::vector<int>& get_result_lits() const { return result_vec; }
    // The clauses as lists of literals.
    std::vector<std::vector<int>> get_result_vec() const;
    const std::vector<soft_unit>& get_soft_units() const { return soft_units; }
    const std::shared_ptr<mission>& get_mission() const { return mission_data; }
    // Text of the template formula, empty without one.
    std::string template_text() const;
    // Keeps the text of the parse tree (rule names, indented) of the next
    // missions, for the run's metrics.
    void set_keep_parse_text(bool keep) { keep_parse_text = keep; }
    // Keeps one record per compiled inequality (its compact dump, its
    // pseudo-Boolean text and the auxiliaries its encoding took).
    void set_keep_inequalities(bool keep) { keep_inequalities = keep; }
    const std::vector<std::shared_ptr<inequality_metric>>& get_inequality_records() const { return inequality_records; }
    const std::string& get_parse_text() const { return parse_text; }
    // Counts the generated clauses by length and their literals by kind
    // (business, Tseytin auxiliary, pseudo-Boolean auxiliary) and sign.
    void count_results(clauses_metric& clauses, constraint_variables_metric& vars) const;

private:
    friend class template_builder;
    friend class pb_compiler;
    friend class ranged_const_compiler;

    // A literal of the template: an element with symbolic indexes, or an
    // auxiliary variable of the pseudo-Boolean or the Tseytin encoding.
    enum class ref_kind : std::uint8_t { element, pb_aux, bx_aux };
    struct element_ref {
        std::size_t block = 0;
        std::vector<math_ptr> indexes;
    };
    struct lit_ref {
        ref_kind kind = ref_kind::element;
        bool negated = false;
        std::uint32_t ref = 0;  // element index or local auxiliary number
    };
    struct weighted_ref {
        lit_ref lit;
        std::int64_t weight = 0;
    };

    bool fail(const std::string& function, const std::string& text);
    // Instantiates the template once per binding of the forall counters.
    bool generate_constraints_by_foralls();
    bool prepare_items(const bxpr::bx_t& formula);
    bool classify_literal(const bxpr::bx_t& literal, lit_ref& out);
    // Enumerates every binding of the forall counters into `bindings`
    // (one row of values per binding); false with a message on a bad range.
    bool enumerate_bindings(std::vector<int>& bindings, std::uint64_t& count);
    // Refuses, before any binding is made, foralls whose static ranges
    // expand to too many bindings or take an element outside its block.
    bool check_forall_ranges();
    // Instantiates the template for the bindings [first, last).
    bool instantiate(std::uint64_t first, std::uint64_t last, const std::vector<int>& bindings, std::vector<int>& lits,
                     std::vector<soft_unit>& units, std::string& error) const;
    // The literal of a reference at one binding; `outside` receives the
    // element's text (x[3]) when it lies outside its block.
    bool resolve(const lit_ref& lit, std::uint64_t iteration, const int* values, int& out, std::string& error,
                 std::string* outside = nullptr) const;

    static constexpr std::uint64_t c_no_metric = ~0ULL;

    std::uint64_t id = ~0ULL;
    std::shared_ptr<metrics_store> metrics;
    std::uint64_t metric_id = c_no_metric;
    expression_info expr_info;
    std::shared_ptr<var_dictionary> var_dict;
    type_expr kind;
    std::uint64_t weight = 0;
    bool minimize = false;
    compiler_init_param params;
    bool keep_parse_text = false;
    bool keep_inequalities = false;
    std::vector<std::shared_ptr<inequality_metric>> inequality_records;
    std::string parse_text;
    // Debug output files beside the log file; empty when not wanted.
    std::string result_file_name;
    std::string var_indexes_file_name;
    std::string constraint_ids_file_name;
    bool checked = false;
    std::string failure_text;

    std::shared_ptr<mission> mission_data;
    std::vector<std::shared_ptr<range>> forall_nodes;

    bxpr::Context context;
    AuxVarManager aux_vars{1};
    indexes_of_range data_compile;
    bool unsatisfiable = false;
    bool weighted_sum = false;
    // The constraint is one element without foralls: its clause is final
    // once the template stage has run.
    bool element_clause = false;
    std::vector<element_ref> elements;
    std::unordered_map<std::string, std::uint32_t> element_by_name;
    std::unordered_map<std::string, std::uint32_t> pb_aux_by_name;
    std::vector<std::vector<lit_ref>> items;
    std::vector<weighted_ref> sum_terms;
    std::uint64_t iterations = 0;

    // The clauses of the constraint, flat: each closed by 0.
    std::vector<int> result_vec;
    std::vector<soft_unit> soft_units;
};

}  // namespace zb::enc
