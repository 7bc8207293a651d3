/*
 * Holds the KOVA settings as one compile-time table and answers lookups on it. Each row ties an id
 * to its key, default, description and, for numbers and word choices, the permitted values, all
 * written as text. The typed readers hand this table and the id to the shared store helpers, so
 * the fallback default and the registered default come from the same row and cannot drift apart.
 * default_text and key search the table directly and do not involve a manager. The functions keep
 * no changeable state of their own; a value set by a user reaches the solver through the parameter
 * manager, after init_map has registered the rows.
 */
#include "solvers/kova/model/kova_param.h"

#include <array>

namespace zb::kova {

namespace {

using zb::store::bool_row;
using zb::store::double_row;
using zb::store::int_row;
using zb::store::string_row;
using zb::store::word_row;

// The table in id order, which is also the order of registration.
constexpr std::array c_rows = {
    bool_row(kova_param::algorithm_enable, "kova.algorithm_enable", "false", "Enable/disable KOVA simplex LP solver"),
    bool_row(kova_param::dual_price_prior_norm, "kova.dual_price_prior_norm", "false",
             "Using prioritization norm-based pricing in dual simplex"),
    bool_row(kova_param::init_devex_col_norms, "kova.init_devex_col_norms", "true",
             "Using initialization devex weights with column norms"),
    bool_row(kova_param::linear_parser_verbose_mode, "kova.linear_parser_verbose_mode", "false",
             "Enable/disable verbose logging mode for all Linear parsers"),
    bool_row(kova_param::mpsc_out_mps_file_saving, "kova.mpsc_out_mps_file_saving", "false",
             "Enable saving MPS output file from MPSC file"),
    bool_row(kova_param::mps_int_vars_as_binary, "kova.mps_int_vars_as_binary", "true",
             "Treat integer variables without given upper bound as binary [0,1]"),
    bool_row(kova_param::perturb_costs_in_dual, "kova.perturb_costs_in_dual", "false",
             "Using perturbation costs in dual simplex to avoid cycling"),
    bool_row(kova_param::saving_statistics, "kova.saving_statistics", "false", "Enable/disable statistics saving"),
    bool_row(kova_param::show_basis, "kova.show_basis", "false", "Show basis in simplex method"),
    bool_row(kova_param::show_input_data, "kova.show_input_data", "false", "Show input data in simplex method"),
    bool_row(kova_param::show_result_stat, "kova.show_result_stat", "false",
             "Show resulting statistics and solution of simplex method"),
    bool_row(kova_param::show_solution_progress, "kova.show_solution_progress", "true",
             "Show solving in simplex method"),
    bool_row(kova_param::singleton_col_init_basis, "kova.singleton_col_init_basis", "true",
             "Using exploit singleton columns when building initial basis"),
    bool_row(kova_param::solution_verify, "kova.solution_verify", "false", "Verify (check) solution after solving"),
    bool_row(kova_param::solut_only_non_zeros, "kova.solut_only_non_zeros", "false",
             "Write only non-zero answer values to solution file"),
    bool_row(kova_param::use_dual_simplex, "kova.use_dual_simplex", "true",
             "Using dual simplex method instead of primal simplex"),
    bool_row(kova_param::use_random_generator, "kova.use_random_generator", "true",
             "Using random number generator to solve problem"),
    bool_row(kova_param::use_scaling, "kova.use_scaling", "true", "Using scaling for LP model"),
    int_row(kova_param::basis_refactor_period, "kova.basis_refactor_period", "64", "1", "10000",
            "Number of basis updates before forcing a full refactorization"),
    int_row(kova_param::devex_weight_reset_period, "kova.devex_weight_reset_period", "150", "1", "10000",
            "Number of updates after which devex weights are reset to initial values"),
    int_row(kova_param::iter_display_frequency, "kova.iter_display_frequency", "1000", "1", "1000000",
            "Frequency of displaying solution iterations (1 = every iteration)"),
    int_row(kova_param::iteration_limit, "kova.iteration_limit", "1000000000", "1", "1000000000",
            "Simplex iterations limit"),
    int_row(kova_param::lu_fact_markow_zlatev_param, "kova.lu_fact_markow_zlatev_param", "3", "1", "10",
            "Markowitz-zlatev parameter for LU-factorization"),
    int_row(kova_param::reoptimization_limit, "kova.reoptimization_limit", "64", "1", "10000",
            "Maximum number of reoptimization cycles allowed"),
    int_row(kova_param::simplex_random_seed, "kova.simplex_random_seed", "25", "0", "1000000000",
            "Simplex algorithm random seed"),
    int_row(kova_param::sp_mat_zero_count_limit, "kova.sp_mat_zero_count_limit", "1000", "0", "1000000",
            "Limit of zero cells in sparse matrix at which all these cells are removed (0 = immediately)"),
    int_row(kova_param::verbose_level, "kova.verbose_level", "0", "0", "3", "Verbose level for log messages"),
    double_row(kova_param::constraint_check_tolerance, "kova.constraint_check_tolerance", "1e-4", "1e-20", "1e10",
               "Checking tolerance of constraint and variable bounds"),
    double_row(kova_param::degen_ministep_factor, "kova.degen_ministep_factor", "0.01", "0.0", "1.0",
               "Step size factor for handling degenerate pivots"),
    double_row(kova_param::drop_tolerance, "kova.drop_tolerance", "1e-14", "1e-20", "1.0",
               "Threshold for dropping small values during numerical cleanup"),
    double_row(kova_param::dual_feasib_tolerance, "kova.dual_feasib_tolerance", "1e-8", "1e-20", "1.0",
               "Tolerance for dual feasibility checks during iterations"),
    double_row(kova_param::dual_small_pivot_threshold, "kova.dual_small_pivot_threshold", "1e-4", "1e-20", "1.0",
               "Threshold for detecting small pivots in dual simplex"),
    double_row(kova_param::harris_tolerance_ratio, "kova.harris_tolerance_ratio", "0.5", "0.0", "1.0",
               "Ratio parameter for Harris two-pass ratio test"),
    double_row(kova_param::initial_condition_thresholds, "kova.initial_condition_thresholds", "1e50", "1.0", "1e100",
               "Maximum allowed condition number for initial basis"),
    double_row(kova_param::lu_fact_singular_threshold, "kova.lu_fact_singular_threshold", "1e-10", "1e-20", "1.0",
               "Singular threshold for LU-factorization (Absolute minimum accepted pivot magnitude)"),
    double_row(kova_param::lu_fact_pivot_threshold, "kova.lu_fact_pivot_threshold", "1e-2", "1e-20", "1.0",
               "Pivot threshold for LU-factorization (Relative stability threshold for Markowitz pivot candidates)"),
    double_row(kova_param::min_acceptable_pivot, "kova.min_acceptable_pivot", "1e-6", "1e-20", "1.0",
               "Minimum absolute value for a pivot element to be considered valid"),
    double_row(kova_param::primal_feasib_tolerance, "kova.primal_feasib_tolerance", "1e-8", "1e-20", "1.0",
               "Tolerance for primal feasibility checks during iterations"),
    double_row(kova_param::primal_small_pivot_threshold, "kova.primal_small_pivot_threshold", "1e-6", "1e-20", "1.0",
               "Threshold for detecting small pivots in primal simplex"),
    double_row(kova_param::ratio_test_zero_threshold, "kova.ratio_test_zero_threshold", "1e-9", "1e-20", "1.0",
               "Threshold for treating a ratio test denominator as zero"),
    double_row(kova_param::recomp_edges_norm_threshold, "kova.recomp_edges_norm_threshold", "100.0", "0.0", "1e10",
               "Threshold for recomputing edge norms from scratch"),
    double_row(kova_param::recomp_reduc_costs_threshold, "kova.recomp_reduc_costs_threshold", "1e-8", "1e-20", "1.0",
               "Threshold for recomputing reduced costs from scratch"),
    double_row(kova_param::refactor_threshold, "kova.refactor_threshold", "1e-9", "1e-20", "1.0",
               "Threshold for triggering basis refactorization based on numerical quality"),
    double_row(kova_param::relate_max_cost_perturb, "kova.relate_max_cost_perturb", "1e-7", "1e-20", "1.0",
               "Maximum relative cost perturbation allowed"),
    double_row(kova_param::relat_cost_perturb, "kova.relat_cost_perturb", "1e-5", "1e-20", "1.0",
               "Relative magnitude of cost perturbation for dual simplex"),
    double_row(kova_param::solut_feasib_tolerance, "kova.solut_feasib_tolerance", "1e-6", "1e-20", "1.0",
               "Tolerance for checking if a solution satisfies all constraints"),
    double_row(kova_param::time_limit, "kova.time_limit", "1e300", "0.0", "1e+300",
               "KOVA algorithm time limit (in seconds)"),
    word_row(kova_param::feasibility_rule, "kova.feasibility_rule", "steepest_edge", "steepest_edge|dantzig|devex",
             "Pricing rule for selecting entering variable in feasibility phase"),
    word_row(kova_param::initial_basis_rule, "kova.initial_basis_rule", "triangular",
             "none|bixby|triangular|triang|maros",
             "Algorithm for constructing the initial basis (none, bixby, triang, maros)"),
    word_row(kova_param::optimization_rule, "kova.optimization_rule", "steepest_edge", "steepest_edge|dantzig|devex",
             "Pricing rule for selecting entering variable in optimization phase"),
    word_row(kova_param::update_basis_rule, "kova.update_basis_rule", "product_form",
             "product_form|pf|middle_product_form|mpf|alternative_product_form|apf|forrest_tomlin|ft|fts",
             "Method for updating the basis factorization after each pivot"),
    string_row(kova_param::write_solution_prefix, "kova.write_solution_prefix", "solut",
               "Prefix for solution file name (default = <solut>)"),
    string_row(kova_param::write_solution_dir, "kova.write_solution_dir", "", "Folder for output solution file"),
    string_row(kova_param::statistics_prefix, "kova.statistics_prefix", "stat",
               "Prefix for statistics file name (default = <stat>"),
    string_row(kova_param::statistics_dir, "kova.statistics_dir", "", "Folder for statistics file"),
};

// Checked at compile time, so c_rows has to stay constexpr. With contiguous ids, the first and
// last id fix the size of the table: 355 - 301 + 1 = 55 rows. A new setting at the end therefore
// needs three edits together: its id in the header, a row at the end of the table, and a raised
// last_id. The message below names the range in words and has to be changed by hand along with
// them. Removing a row from the middle would leave a gap and stop the build, unless the later ids
// are renumbered.
static_assert(zb::store::ids_contiguous(c_rows) && c_rows.front().id == kova_param::first_id &&
                  c_rows.back().id == kova_param::last_id,
              "KOVA owns the ids 301 to 355 without gaps");

}  // namespace

// Rows are handed over in table order, to the manager the caller passes in. The readers below take
// no manager argument and ask the process-wide one, so registering with some other manager does
// not change what they return.
void kova_param::init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, c_rows); }

// The table is constant and has static storage duration, so callers see the same 55 rows on every
// call, whether or not init_map has run.
zb::store::param_rows kova_param::rows() { return c_rows; }

// Meant for the ids 301 to 318, the rows built with bool_row. The table goes along with the id so
// that a default can be found when the manager has no answer: without a manager,
// get_bool(use_dual_simplex) finds row 316 with the text "true" and returns true.
bool kova_param::get_bool(param id) { return zb::store::read_bool(c_rows, id); }

// Meant for the ids 319 to 327. The largest upper limit among these rows is 1000000000, below the
// 32-bit maximum of 2147483647, so cutting the stored 64-bit value loses nothing for a value
// within its range. A new row with a higher limit would break that.
std::int32_t kova_param::get_int(param id) { return zb::store::read_int(c_rows, id); }

// Reads the same integer rows as get_int. Their lower limits are 0 or 1, so for a value within
// range both readers give the same number. A row that allowed negative values should not be read
// this way: -1 cut to 32 unsigned bits becomes 4294967295.
std::uint32_t kova_param::get_uint(param id) { return zb::store::read_uint(c_rows, id); }

// Meant for the ids 328 to 347. The default of time_limit is 1e300 seconds, which is also the top
// of its range: a finite number, so comparisons with elapsed time work as usual and in practice
// never reach it.
double kova_param::get_double(param id) { return zb::store::read_double(c_rows, id); }

// Serves both the word rows 348 to 351 and the free-text rows 352 to 355. Some word lists admit
// several spellings, such as product_form and pf for update_basis_rule, and nothing in this table
// folds them into one, so code that compares the text has to allow for each listed spelling. The
// result is a std::string of its own, which the caller may keep.
std::string kova_param::get_string(param id) { return zb::store::read_string(c_rows, id); }

// Gives the table's default even when the manager holds another value, so it suits help texts and
// comparisons with the default, not reading the current setting. The text lives as long as the
// program; the caller must not free it.
const char* kova_param::default_text(param id) {
    // The search gives null for an id outside the table, such as 300 or 356, so the row must be
    // tested before use.
    const zb::store::param_row* row = zb::store::find_row(c_rows, id);
    // The fallback is a literal and not a null pointer, so the result can go straight into a "%s"
    // format or a std::string.
    return row != nullptr ? row->default_value : "";
}

// Returns the full key with its "kova." prefix, for example "kova.use_scaling" for id 318, so
// callers must not add the prefix again. As with default_text, the pointer stays valid for the
// whole run.
const char* kova_param::key(param id) {
    // A lookup by id and not by position: subtracting first_id to index the array would need a
    // range check of its own.
    const zb::store::param_row* row = zb::store::find_row(c_rows, id);
    // An unknown id ends in a literal here too, so callers need no null test.
    return row != nullptr ? row->key : "";
}

}  // namespace zb::kova
