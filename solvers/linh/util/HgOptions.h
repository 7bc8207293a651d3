#pragma once
// The option set of the LINH solver. HgOptionsStruct holds one plain member
// per option, named like the option; HgOptions adds the table of option
// records, in registration order, that gives every option its name, kind,
// description, advanced flag, default, bounds (numbers) and a pointer to the
// member holding its value. Components read the members directly; setting,
// reading and checking by name go through the records (HgOptionAccess.h).
//
// Copies of an option set build their own records pointing at their own
// members and share the log stream of the source; destroying an option set
// does not close that stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/util/HgIO.h"

namespace linh {

inline constexpr double kHgInf = std::numeric_limits<double>::infinity();
inline constexpr int kHgIInf = std::numeric_limits<int>::max();
// Machine epsilon of doubles, 2^-52.
inline constexpr double kHgMacheps = 2.220446049250313e-16;

// Words of the string options switched on, off or left to the solver.
inline constexpr const char* kHgTrueString = "true";
inline constexpr const char* kHgFalseString = "false";
inline constexpr const char* kHgAutoString = "auto";
inline constexpr const char* kHgPresolveMipString = "mip";
// Version tags of basis files.
inline constexpr const char* kHgBasisFileV1 = "v1";
inline constexpr const char* kHgBasisFileV2 = "v2";
// Default of the file-name options.
inline constexpr const char* kHgFilenameDefault = "";
// Prefixes of generated column and row names; the unique ones differ from
// every existing name.
inline constexpr const char* kHgMinimalColNamePrefix = "c";
inline constexpr const char* kHgMinimalrowNamePrefix = "r";
inline constexpr const char* kHgUniqueColNamePrefix = "c_uq";
inline constexpr const char* kHgUniquerowNamePrefix = "r_uq";
// The run-log file name; option reports leave `log_file` out when it holds it.
inline constexpr const char* kHgRunLogFile = "linh_solver.log";

// Values that select a solver in `solver`, `mip_lp_solver` and `mip_ipm_solver`.
inline constexpr const char* kSimplexString = "simplex";
inline constexpr const char* kIpmString = "ipm";
inline constexpr const char* kVodoString = "vodo";
inline constexpr const char* kIptString = "ipm2";
inline constexpr const char* kPdlpString = "pdlp";
inline constexpr const char* kQpAsmString = "qpasm";
inline constexpr const char* kDuZeroString = "duzero";
// The values the `solver` option takes: its refusals and its description
// list these.
inline constexpr std::array kSolverWords = {kHgAutoString, kSimplexString, kIpmString,   kIptString,
                                            kPdlpString,   kQpAsmString,   kDuZeroString};

namespace detail {

constexpr std::size_t textLength(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') length++;
    return length;
}

// The length of "<a>, <b> or <c>" for the words.
template <std::size_t N>
constexpr std::size_t choiceListLength(const std::array<const char*, N>& words) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < N; i++) length += textLength(words[i]) + 2 + (i == 0 ? 0 : i + 1 == N ? 4 : 2);
    return length;
}

// head, then "<a>, <b> or <c>" for the words, then tail, as one text.
template <std::size_t Length, std::size_t N>
constexpr std::array<char, Length + 1> withChoiceList(const char* head, const std::array<const char*, N>& words,
                                                      const char* tail) {
    std::array<char, Length + 1> text{};
    std::size_t at = 0;
    const auto put = [&text, &at](const char* piece) {
        for (std::size_t i = 0; piece[i] != '\0'; i++) text[at++] = piece[i];
    };
    put(head);
    for (std::size_t i = 0; i < N; i++) {
        if (i > 0) put(i + 1 == N ? " or " : ", ");
        put("<");
        put(words[i]);
        put(">");
    }
    put(tail);
    return text;
}

inline constexpr const char* kSolverHelpHead = "Solver: ";
inline constexpr const char* kSolverHelpTail =
    ". An LP is solved by the one named (<auto> chooses; <qpasm> is ignored with a warning). A MIP is solved by the "
    "MIP solver and a QP by the active-set QP solver whatever the value, which never drops integrality (only "
    "solve_relaxation does) or the quadratic term: for a MIP any value other than <auto> is ignored with a warning, "
    "for a QP any other than <auto> and <qpasm> (<ipm> is refused for a QP)";

}  // namespace detail

// The description of the `solver` option, listing kSolverWords.
inline constexpr auto kSolverHelp =
    detail::withChoiceList<detail::textLength(detail::kSolverHelpHead) + detail::choiceListLength(kSolverWords) +
                           detail::textLength(detail::kSolverHelpTail)>(detail::kSolverHelpHead, kSolverWords,
                                                                        detail::kSolverHelpTail);

// The values the `presolve` option takes: the off-choose-on words, and
// "mip" (presolve as for a MIP). Its refusals and both descriptions, the
// option's and the "linh.presolve" key's, list these.
inline constexpr std::array kPresolveWords = {kHgFalseString, kHgAutoString, kHgTrueString, kHgPresolveMipString};

namespace detail {
inline constexpr const char* kPresolveOptionHead = "Presolve option: ";
inline constexpr const char* kPresolveKeyHead = "Presolve mode: ";
}  // namespace detail

inline constexpr auto kPresolveHelp =
    detail::withChoiceList<detail::textLength(detail::kPresolveOptionHead) + detail::choiceListLength(kPresolveWords)>(
        detail::kPresolveOptionHead, kPresolveWords, "");
inline constexpr auto kPresolveKeyHelp =
    detail::withChoiceList<detail::textLength(detail::kPresolveKeyHead) + detail::choiceListLength(kPresolveWords)>(
        detail::kPresolveKeyHead, kPresolveWords, "");

// Option names used in code.
inline constexpr const char* kPresolveString = "presolve";
inline constexpr const char* kSolverString = "solver";
inline constexpr const char* kParallelString = "parallel";
inline constexpr const char* kThreadsString = "threads";
inline constexpr const char* kRunCrossoverString = "run_crossover";
inline constexpr const char* kTimeLimitString = "time_limit";
inline constexpr const char* kSimplexStrategyString = "simplex_strategy";
inline constexpr const char* kRandomSeedString = "random_seed";
inline constexpr const char* kRangingString = "ranging";
inline constexpr const char* kReadSolutionFileString = "read_solution_file";
inline constexpr const char* kReadBasisFileString = "read_basis_file";
inline constexpr const char* kWriteSolutionFileString = "write_solution_file";
inline constexpr const char* kWriteBasisFileString = "write_basis_file";
inline constexpr const char* kWriteModelFileString = "write_model_file";
inline constexpr const char* kWritePresolvedModelFileString = "write_presolved_model_file";
inline constexpr const char* kWriteIisModelFileString = "write_iis_model_file";
inline constexpr const char* kLogFileString = "log_file";
inline constexpr const char* kMipImprovingSolutionFileString = "mip_improving_solution_file";
inline constexpr const char* kMipLpSolverString = "mip_lp_solver";
inline constexpr const char* kMipIpmSolverString = "mip_ipm_solver";
inline constexpr const char* kVodoSystemString = "vodo_system";
inline constexpr const char* kVodoParallelString = "vodo_parallel_type";
inline constexpr const char* kVodoOrderingString = "vodo_ordering";
// Names that are not options: setting `model_file` is refused.
inline constexpr const char* kModelFileString = "model_file";
inline constexpr const char* kOptionsFileString = "options_file";

// Value words of the VoDO options.
inline constexpr const char* kVodoAugmentedString = "augmented";
inline constexpr const char* kVodoNormalEqString = "normaleq";
inline constexpr const char* kVodoTreeString = "tree";
inline constexpr const char* kVodoNodeString = "node";
inline constexpr const char* kVodoBothString = "both";
inline constexpr const char* kVodoMetisString = "metis";
inline constexpr const char* kVodoAmdString = "amd";
inline constexpr const char* kVodoRcmString = "rcm";

enum class HgOptionType : int {
    kBool = 0,
    kInt = 1,
    kDouble = 2,
    kString = 3,
};

// One option of the table. The kinds below add the pointer to the member
// holding the value and the default (and bounds); constructing a record
// writes its default into that member.
class OptionRecord {
public:
    OptionRecord(HgOptionType record_type, std::string record_name, std::string record_description,
                 bool record_advanced)
        : type(record_type),
          name(std::move(record_name)),
          description(std::move(record_description)),
          advanced(record_advanced) {}
    OptionRecord(const OptionRecord&) = delete;
    OptionRecord& operator=(const OptionRecord&) = delete;
    virtual ~OptionRecord() = default;

    HgOptionType type;
    std::string name;
    std::string description;
    bool advanced;
};

class OptionRecordBool : public OptionRecord {
public:
    OptionRecordBool(std::string record_name, std::string record_description, bool record_advanced, bool* value_pointer,
                     bool default_setting)
        : OptionRecord(HgOptionType::kBool, std::move(record_name), std::move(record_description), record_advanced),
          value(value_pointer),
          default_value(default_setting) {
        *value = default_value;
    }
    bool* value;
    bool default_value;
};

class OptionRecordInt : public OptionRecord {
public:
    OptionRecordInt(std::string record_name, std::string record_description, bool record_advanced, int* value_pointer,
                    int lower, int default_setting, int upper)
        : OptionRecord(HgOptionType::kInt, std::move(record_name), std::move(record_description), record_advanced),
          value(value_pointer),
          lower_bound(lower),
          default_value(default_setting),
          upper_bound(upper) {
        *value = default_value;
    }
    int* value;
    int lower_bound;
    int default_value;
    int upper_bound;
};

class OptionRecordDouble : public OptionRecord {
public:
    OptionRecordDouble(std::string record_name, std::string record_description, bool record_advanced,
                       double* value_pointer, double lower, double default_setting, double upper)
        : OptionRecord(HgOptionType::kDouble, std::move(record_name), std::move(record_description), record_advanced),
          value(value_pointer),
          lower_bound(lower),
          upper_bound(upper),
          default_value(default_setting) {
        *value = default_value;
    }
    double* value;
    double lower_bound;
    double upper_bound;
    double default_value;
};

class OptionRecordString : public OptionRecord {
public:
    OptionRecordString(std::string record_name, std::string record_description, bool record_advanced,
                       std::string* value_pointer, std::string default_setting)
        : OptionRecord(HgOptionType::kString, std::move(record_name), std::move(record_description), record_advanced),
          value(value_pointer),
          default_value(std::move(default_setting)) {
        *value = default_value;
    }
    std::string* value;
    std::string default_value;
};

// The option values, one member per option in a fixed order, then the log
// settings.
class HgOptionsStruct {
public:
    HgOptionsStruct() = default;
    HgOptionsStruct(const HgOptionsStruct&) = default;
    HgOptionsStruct& operator=(const HgOptionsStruct&) = default;
    virtual ~HgOptionsStruct() = default;

    std::string presolve{};
    std::string solver{};
    std::string parallel{};
    int threads{};
    std::string run_crossover{};
    double time_limit{};
    std::string read_solution_file{};
    std::string read_basis_file{};
    std::string write_model_file{};
    std::string write_solution_file{};
    std::string write_basis_file{};
    std::string write_presolved_model_file{};
    int random_seed{};
    std::string ranging{};
    double infinite_cost{};
    double infinite_bound{};
    double small_matrix_value{};
    double large_matrix_value{};
    double kkt_tolerance{};
    double primal_feasibility_tolerance{};
    double dual_feasibility_tolerance{};
    double primal_residual_tolerance{};
    double dual_residual_tolerance{};
    double optimality_tolerance{};
    double objective_bound{};
    double objective_target{};
    int user_objective_scale{};
    int user_bound_scale{};
    int debug_level{};
    int analysis_level{};
    int simplex_strategy{};
    int simplex_scale_strategy{};
    int simplex_crash_strategy{};
    int simplex_dual_edge_weight_strategy{};
    int simplex_primal_edge_weight_strategy{};
    int simplex_iteration_limit{};
    int simplex_update_limit{};
    int simplex_min_concurrency{};
    int simplex_max_concurrency{};
    std::string log_file{};
    int write_solution_style{};
    int glpsol_cost_row_location{};
    std::string write_iis_model_file{};
    bool output_flag{};
    bool log_to_console{};
    bool timeless_log{};
    bool verbose_presolve_log{};
    double ipm_optimality_tolerance{};
    int ipm_iteration_limit{};
    std::string vodo_system{};
    std::string vodo_parallel_type{};
    std::string vodo_ordering{};
    int vodo_block_size{};
    int pdlp_iteration_limit{};
    int pdlp_scaling_mode{};
    int pdlp_ruiz_iterations{};
    int pdlp_restart_strategy{};
    int pdlp_folpc_restart_method{};
    int pdlp_step_size_strategy{};
    double pdlp_optimality_tolerance{};
    // PDLP feature switches without an option of their own (bit 0 scaling
    // off, bit 1 restart off, bit 2 adaptive step sizes off).
    int pdlp_features_off = 0;
    bool qp_allow_hot_start{};
    int qp_iteration_limit{};
    int qp_nullspace_limit{};
    double qp_regularization_value{};
    int iis_strategy{};
    double iis_time_limit{};
    bool blend_multi_objectives{};
    int log_dev_level{};
    bool solve_relaxation{};
    bool allow_unbounded_or_infeasible{};
    bool use_implied_bounds_from_presolve{};
    bool lp_presolve_requires_basis_postsolve{};
    bool mps_parser_type_free{};
    bool use_warm_start{};
    bool write_matrix_image{};
    bool write_hessian_image{};
    int keep_n_rows{};
    int cost_scale_factor{};
    int allowed_matrix_scale_factor{};
    int allowed_cost_scale_factor{};
    int ipt_dualize_strategy{};
    int simplex_dualize_strategy{};
    int simplex_permute_strategy{};
    int max_dual_simplex_cleanup_level{};
    int max_dual_simplex_phase1_cleanup_level{};
    int simplex_price_strategy{};
    int simplex_unscaled_solution_strategy{};
    int presolve_reduction_limit{};
    int restart_presolve_reduction_limit{};
    int presolve_substitution_maxfillin{};
    int presolve_rule_off{};
    int presolve_rule_test{};
    bool presolve_rule_logging{};
    bool presolve_remove_slacks{};
    bool simplex_initial_condition_check{};
    bool no_unnecessary_rebuild_refactor{};
    double simplex_initial_condition_tolerance{};
    double rebuild_refactor_solution_error_tolerance{};
    double dual_steepest_edge_weight_error_tolerance{};
    double dual_steepest_edge_weight_log_error_threshold{};
    double dual_simplex_cost_perturbation_multiplier{};
    double primal_simplex_bound_perturbation_multiplier{};
    double dual_simplex_pivot_growth_tolerance{};
    double presolve_pivot_threshold{};
    double factor_pivot_threshold{};
    double factor_pivot_tolerance{};
    double start_crossover_tolerance{};
    bool less_infeasible_DSE_check{};
    bool less_infeasible_DSE_choose_row{};
    bool use_original_HFactor_logic{};
    bool run_centring{};
    int max_centring_steps{};
    double centring_ratio_tolerance{};
    bool qcrash{};
    bool qcrash_dualize{};
    std::string qcrash_strategy{};
    double qcrash_starting_weight{};
    int qcrash_iterations{};
    int qcrash_approx_iter{};
    bool qcrash_exact{};
    bool qcrash_breakpoints{};
    bool mip_detect_symmetry{};
    bool mip_allow_restart{};
    int mip_max_nodes{};
    int mip_max_stall_nodes{};
    int mip_max_start_nodes{};
    int mip_max_leaves{};
    int mip_max_improving_sols{};
    int mip_lp_age_limit{};
    int mip_pool_age_limit{};
    int mip_pool_soft_limit{};
    int mip_pscost_minreliable{};
    int mip_min_cliquetable_entries_for_parallelism{};
    int mip_report_level{};
    double mip_feasibility_tolerance{};
    double mip_rel_gap{};
    double mip_abs_gap{};
    double mip_heuristic_effort{};
    bool mip_heuristic_run_feasibility_jump{};
    bool mip_heuristic_run_ls_mip{};
    int mip_heuristic_ls_mip_repeat{};
    double mip_heuristic_ls_mip_rel_timeout{};
    double mip_heuristic_ls_mip_abs_timeout{};
    double mip_heuristic_ls_mip_speed_lb{};
    bool mip_heuristic_run_rins{};
    bool mip_heuristic_run_rens{};
    bool mip_heuristic_run_root_reduced_cost{};
    bool mip_heuristic_run_zi_round{};
    bool mip_heuristic_run_shifting{};
    double mip_min_logging_interval{};
    std::string mip_lp_solver{};
    std::string mip_ipm_solver{};
    bool mip_improving_solution_save{};
    bool mip_improving_solution_report_sparse{};
    std::string mip_improving_solution_file{};
    std::string mip_known_point_file{};
    bool mip_root_presolve_only{};
    int mip_lifting_for_probing{};
    bool mip_search_simulate_concurrency{};
    bool mip_allow_cut_separation_at_nodes{};

    HgLogOptions log_options;
};

class HgOptions : public HgOptionsStruct {
public:
    HgOptions();
    HgOptions(const HgOptions& other);
    HgOptions& operator=(const HgOptions& other);
    ~HgOptions() override;

    // Points the log settings at this set's `output_flag`, `log_to_console`
    // and `log_dev_level`.
    void setLogOptions();

    std::vector<OptionRecord*> records;

private:
    void initRecords();
    // The record groups, in registration order.
    void addSolverRecords();
    void addOutputRecords();
    void addMipRecords();
    void addMethodRecords();
    void addTuningRecords();
    template <typename Record, typename... Args>
    void add(Args&&... args);
    void deleteRecords();
};

// The number of options of every option set.
inline constexpr int kHgNumOptions = 159;

}  // namespace linh
