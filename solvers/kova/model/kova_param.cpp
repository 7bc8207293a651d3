#include "solvers/kova/model/kova_param.h"

#include <cstdlib>
#include <limits>
#include <map>

#include "core/services/global_root.h"
#include "core/store/param_desc.h"

namespace zb::kova {

namespace {

using zb::store::value_type;

struct param_row {
    zb::store::param id;
    const char* key;
    value_type type;
    const char* default_value;
    const char* minimum;
    const char* maximum;
    const char* help;
};

constexpr value_type b = value_type::bool_type;
constexpr value_type i = value_type::int_type;
constexpr value_type d = value_type::double_type;
constexpr value_type s = value_type::string_type;

// The table in id order, which is also the order of registration.
constexpr param_row c_rows[] = {
    {301, "kova.algorithm_enable", b, "false", "false", "true", "Enable/disable KOVA simplex LP solver"},
    {302, "kova.dual_price_prior_norm", b, "false", "false", "true",
     "Using prioritization norm-based pricing in dual simplex"},
    {303, "kova.init_devex_col_norms", b, "true", "false", "true",
     "Using initialization devex weights with column norms"},
    {304, "kova.linear_parser_verbose_mode", b, "false", "false", "true",
     "Enable/disable verbose logging mode for all Linear parsers"},
    {305, "kova.mpsc_out_mps_file_saving", b, "false", "false", "true", "Enable saving MPS output file from MPSC file"},
    {306, "kova.mps_int_vars_as_binary", b, "true", "false", "true",
     "Treat integer variables without given upper bound as binary [0,1]"},
    {307, "kova.perturb_costs_in_dual", b, "false", "false", "true",
     "Using perturbation costs in dual simplex to avoid cycling"},
    {308, "kova.saving_statistics", b, "false", "false", "true", "Enable/disable statistics saving"},
    {309, "kova.show_basis", b, "false", "false", "true", "Show basis in simplex method"},
    {310, "kova.show_input_data", b, "false", "false", "true", "Show input data in simplex method"},
    {311, "kova.show_result_stat", b, "false", "false", "true",
     "Show resulting statistics and solution of simplex method"},
    {312, "kova.show_solution_progress", b, "true", "false", "true", "Show solving in simplex method"},
    {313, "kova.singleton_col_init_basis", b, "true", "false", "true",
     "Using exploit singleton columns when building initial basis"},
    {314, "kova.solution_verify", b, "false", "false", "true", "Verify (check) solution after solving"},
    {315, "kova.solut_only_non_zeros", b, "false", "false", "true",
     "Write only non-zero answer values to solution file"},
    {316, "kova.use_dual_simplex", b, "true", "false", "true", "Using dual simplex method instead of primal simplex"},
    {317, "kova.use_random_generator", b, "true", "false", "true", "Using random number generator to solve problem"},
    {318, "kova.use_scaling", b, "false", "false", "true", "Using scaling for LP model"},
    {319, "kova.basis_refactor_period", i, "64", "1", "10000",
     "Number of basis updates before forcing a full refactorization"},
    {320, "kova.devex_weight_reset_period", i, "150", "1", "10000",
     "Number of updates after which devex weights are reset to initial values"},
    {321, "kova.iter_display_frequency", i, "1000", "1", "1000000",
     "Frequency of displaying solution iterations (1 = every iteration)"},
    {322, "kova.iteration_limit", i, "1000000000", "1", "1000000000", "Simplex iterations limit"},
    {323, "kova.lu_fact_markow_zlatev_param", i, "3", "1", "10", "Markowitz-zlatev parameter for LU-factorization"},
    {324, "kova.reoptimization_limit", i, "64", "1", "10000", "Maximum number of reoptimization cycles allowed"},
    {325, "kova.simplex_random_seed", i, "25", "0", "1000000000", "Simplex algorithm random seed"},
    {326, "kova.sp_mat_zero_count_limit", i, "1000", "0", "1000000",
     "Limit of zero cells in sparse matrix at which all these cells are removed (0 = immediately)"},
    {327, "kova.verbose_level", i, "0", "0", "3", "Verbose level for log messages"},
    {328, "kova.constraint_check_tolerance", d, "1e-4", "1e-20", "1e10",
     "Checking tolerance of constraint and variable bounds"},
    {329, "kova.degen_ministep_factor", d, "0.01", "0.0", "1.0", "Step size factor for handling degenerate pivots"},
    {330, "kova.drop_tolerance", d, "1e-14", "1e-20", "1.0",
     "Threshold for dropping small values during numerical cleanup"},
    {331, "kova.dual_feasib_tolerance", d, "1e-8", "1e-20", "1.0",
     "Tolerance for dual feasibility checks during iterations"},
    {332, "kova.dual_small_pivot_threshold", d, "1e-4", "1e-20", "1.0",
     "Threshold for detecting small pivots in dual simplex"},
    {333, "kova.harris_tolerance_ratio", d, "0.5", "0.0", "1.0", "Ratio parameter for Harris two-pass ratio test"},
    {334, "kova.initial_condition_thresholds", d, "1e50", "1.0", "1e100",
     "Maximum allowed condition number for initial basis"},
    {335, "kova.lu_fact_singular_threshold", d, "1e-10", "1e-20", "1.0",
     "Singular threshold for LU-factorization (Absolute minimum accepted pivot magnitude)"},
    {336, "kova.lu_fact_pivot_threshold", d, "1e-2", "1e-20", "1.0",
     "Pivot threshold for LU-factorization (Relative stability threshold for Markowitz pivot candidates)"},
    {337, "kova.min_acceptable_pivot", d, "1e-6", "1e-20", "1.0",
     "Minimum absolute value for a pivot element to be considered valid"},
    {338, "kova.primal_feasib_tolerance", d, "1e-8", "1e-20", "1.0",
     "Tolerance for primal feasibility checks during iterations"},
    {339, "kova.primal_small_pivot_threshold", d, "1e-6", "1e-20", "1.0",
     "Threshold for detecting small pivots in primal simplex"},
    {340, "kova.ratio_test_zero_threshold", d, "1e-9", "1e-20", "1.0",
     "Threshold for treating a ratio test denominator as zero"},
    {341, "kova.recomp_edges_norm_threshold", d, "100.0", "0.0", "1e10",
     "Threshold for recomputing edge norms from scratch"},
    {342, "kova.recomp_reduc_costs_threshold", d, "1e-8", "1e-20", "1.0",
     "Threshold for recomputing reduced costs from scratch"},
    {343, "kova.refactor_threshold", d, "1e-9", "1e-20", "1.0",
     "Threshold for triggering basis refactorization based on numerical quality"},
    {344, "kova.relate_max_cost_perturb", d, "1e-7", "1e-20", "1.0", "Maximum relative cost perturbation allowed"},
    {345, "kova.relat_cost_perturb", d, "1e-5", "1e-20", "1.0",
     "Relative magnitude of cost perturbation for dual simplex"},
    {346, "kova.solut_feasib_tolerance", d, "1e-6", "1e-20", "1.0",
     "Tolerance for checking if a solution satisfies all constraints"},
    {347, "kova.time_limit", d, "1e300", "0.0", "1e+300", "KOVA algorithm time limit (in seconds)"},
    {348, "kova.feasibility_rule", s, "steepest_edge", "", "",
     "Pricing rule for selecting entering variable in feasibility phase"},
    {349, "kova.initial_basis_rule", s, "triangular", "", "",
     "Algorithm for constructing the initial basis (none, bixby, triang, maros)"},
    {350, "kova.optimization_rule", s, "steepest_edge", "", "",
     "Pricing rule for selecting entering variable in optimization phase"},
    {351, "kova.update_basis_rule", s, "product_form", "", "",
     "Method for updating the basis factorization after each pivot"},
    {352, "kova.write_solution_prefix", s, "solut", "", "", "Prefix for solution file name (default = <solut>)"},
    {353, "kova.write_solution_dir", s, "", "", "", "Folder for output solution file"},
    {354, "kova.statistics_prefix", s, "stat", "", "", "Prefix for statistics file name (default = <stat>"},
    {355, "kova.statistics_dir", s, "", "", "", "Folder for statistics file"},
};

static_assert(sizeof(c_rows) / sizeof(c_rows[0]) == 55, "KOVA owns the ids 301 to 355 without gaps");

const param_row* find_row(zb::store::param id) {
    if (id < kova_param::first_id || id > kova_param::last_id) return nullptr;
    return &c_rows[id - kova_param::first_id];
}

zb::store::i_param_manager* manager() {
    zb::global_root* root = zb::global_root::s_instance;
    return root != nullptr ? root->param_manager() : nullptr;
}

std::int64_t default_int64(zb::store::param id) {
    const param_row* row = find_row(id);
    return row != nullptr ? std::strtoll(row->default_value, nullptr, 10) : 0;
}

}  // namespace

void kova_param::init_map(zb::store::i_param_manager& manager) {
    std::map<param, zb::store::param_desc> table;
    for (const param_row& row : c_rows)
        table.emplace(row.id, zb::store::param_desc(row.key, row.default_value, row.minimum, row.maximum, row.type,
                                                    row.help, false));
    manager.merge_map(table);
}

bool kova_param::get_bool(param id) {
    if (zb::store::i_param_manager* pm = manager()) return pm->get_bool(id);
    const param_row* row = find_row(id);
    return row != nullptr && std::string(row->default_value) == "true";
}

std::int32_t kova_param::get_int(param id) {
    if (zb::store::i_param_manager* pm = manager()) return pm->get_int(id);
    return static_cast<std::int32_t>(default_int64(id));
}

std::uint32_t kova_param::get_uint(param id) {
    if (zb::store::i_param_manager* pm = manager()) return pm->get_uint(id);
    return static_cast<std::uint32_t>(default_int64(id));
}

double kova_param::get_double(param id) {
    if (zb::store::i_param_manager* pm = manager()) return pm->get_double(id);
    const param_row* row = find_row(id);
    if (row == nullptr) return 0.0;
    const double value = std::strtod(row->default_value, nullptr);
    // The manager's convention: 1e300 stands for an infinite value.
    if (value == 1e300) return std::numeric_limits<double>::infinity();
    if (value == -1e300) return -std::numeric_limits<double>::infinity();
    return value;
}

std::string kova_param::get_string(param id) {
    if (zb::store::i_param_manager* pm = manager()) return pm->get_string(id);
    const param_row* row = find_row(id);
    return row != nullptr ? row->default_value : "";
}

const char* kova_param::default_text(param id) {
    const param_row* row = find_row(id);
    return row != nullptr ? row->default_value : "";
}

const char* kova_param::key(param id) {
    const param_row* row = find_row(id);
    return row != nullptr ? row->key : "";
}

}  // namespace zb::kova
