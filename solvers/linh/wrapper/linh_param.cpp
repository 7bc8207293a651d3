/*
 * Holds the table of the component's 154 settings and answers every question about them: listing,
 * registration, current values, and which texts go on to the solver. The constexpr table is
 * complete except for the ranges that belong to solver options. On the first call of rows(), a
 * copy is made whose empty ranges are filled in from a default-constructed HgOptions, and that
 * copy serves init_map and listings for the rest of the run. The typed readers use the constexpr
 * table directly, since the two copies differ only in bounds. On top of the readers sit the
 * tolerances and flags that an answer is claimed with.
 */
#include "solvers/linh/wrapper/linh_param.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "core/store/value_text.h"
#include "solvers/linh/util/HgOptions.h"

namespace linhg {

namespace {

using zb::store::bool_row;
using zb::store::double_row;
using zb::store::int_row;
using zb::store::param_row;
using zb::store::row_id;
using zb::store::string_row;
using zb::store::value_type;
using zb::store::word_row;

// A key of a LINH option whose range is the option's own: the solver's
// option record of that name declares it, and rows() fills it in, so the
// key's listing, its reading and its refusal follow the option exactly.
constexpr param_row option_int_row(row_id id, const char* key, const char* default_value, const char* help) {
    // The two empty texts are min and max, in that order after the default. They are the mark that
    // filled_table looks for: an empty min means "take the range from the option", so a row built
    // here has no bounds until the filled copy is made.
    return {id.value, key, value_type::int_type, default_value, "", "", help};
}

// Same pattern as option_int_row for floating-point keys. The value type chosen here has to agree
// with the kind of the solver's option record, because filled_table copies a range only when both
// are double; on a mismatch the bounds stay empty.
constexpr param_row option_double_row(row_id id, const char* key, const char* default_value, const char* help) {
    return {id.value, key, value_type::double_type, default_value, "", "", help};
}

// The table in id order, which is also the order of registration and the
// order in which the wrapper passes the solver options on. A floating-point
// default or bound of exactly 1e+300 stands for plus infinity, -1e+300 for
// minus infinity. The text keys of LINH options that take a fixed set of
// words are held to the option's words by LINH's own check
// (refused_options), and their help lists them from the same list. Numeric
// keys with a range of their own (threads, analysis_level,
// simplex_crash_strategy, iis_strategy,
// simplex_initial_condition_tolerance) take less than the option does.
constexpr std::array c_rows = {
    bool_row(linh_param::algorithm_enable, "linh.algorithm_enable", "false", "Enable/disable Linh algorithm"),
    bool_row(linh_param::use_zb_reader, "linh.use_zb_reader", "true", "Usage ZB reader for MPS and LP files"),
    bool_row(linh_param::gap_best_use, "linh.gap_best_use", "false", "Enable/disable interrupt using GAP-best method"),
    bool_row(linh_param::plps_use, "linh.plps_use", "false",
             "Enable/disable using improved Parallel Linear PreSolver (PLPS)"),
    bool_row(linh_param::pmip_solver_solo_file, "linh.pmip_solver_solo_file", "true",
             "Enable/disable using individual (solo) file for LINH solver in PMIP mode"),
    bool_row(linh_param::pmip_use_interrupt_cb, "linh.pmip_use_interrupt_cb", "true",
             "Enable/disable using LINH Interrupt callback for PMIP"),
    bool_row(linh_param::pmip_check_global_obj_val, "linh.pmip_check_global_obj_val", "true",
             "Enable/disable use Global objective function value to terminate PMIP node solving"),
    bool_row(linh_param::saving_statistics, "linh.saving_statistics", "false",
             "Enable/disable statistics saving into JSON file"),
    bool_row(linh_param::solut_only_non_zeros, "linh.solut_only_non_zeros", "false",
             "Write only non-zero answer values to solution file"),
    bool_row(linh_param::show_input_data, "linh.show_input_data", "false", "Show input data from model or from file"),
    int_row(linh_param::pmip_threads, "linh.pmip_threads", "0", "0", "256",
            "Thread count for Parallel MIP in Linh solver"),
    int_row(linh_param::pmip_node_limit, "linh.pmip_node_limit", "100000000", "2", "100000000",
            "Parallel MIP node limit in Linh solver"),
    int_row(linh_param::pmip_iteration_limit, "linh.pmip_iteration_limit", "100000000", "2", "100000000",
            "LP iteration limit in Linh solver"),
    int_row(linh_param::pmip_mip_log_iter_limit, "linh.pmip_mip_log_iter_limit", "1000000000", "2", "1000000000",
            "Limit for Linh solver log statistic messages"),
    int_row(linh_param::pmip_total_iter_limit, "linh.pmip_total_iter_limit", "1000000000", "2", "1000000000",
            "Total LP iteration limit in Linh solver"),
    double_row(linh_param::pmip_gap_threshold, "linh.pmip_gap_threshold", "0.0", "0.0", "1.0",
               "Gap upper bound value (percent) where to start anti-stalling process"),
    double_row(linh_param::constraint_check_tolerance, "linh.constraint_check_tolerance", "1e-4", "1e-20", "1e10",
               "Checking tolerance of constraint and variable bounds"),
    // An empty text is taken too: it takes the direct path, as "false".
    word_row(linh_param::pmip_use, "linh.pmip_use", "false", "auto|true|false|",
             "Using Parallel MIP and PMIP controller: <auto>, <true>, <false>"),
    bool_row(linh_param::output_flag, "linh.output_flag", "true", "Enables or disables solver output"),
    bool_row(linh_param::log_to_console, "linh.log_to_console", "true", "Enables or disables console logging"),
    bool_row(linh_param::timeless_log, "linh.timeless_log", "false", "Suppression of time-based data in logging"),
    bool_row(linh_param::mip_detect_symmetry, "linh.mip_detect_symmetry", "true",
             "Whether MIP symmetry should be detected"),
    bool_row(linh_param::mip_allow_restart, "linh.mip_allow_restart", "true", "Whether MIP restart is permitted"),
    bool_row(linh_param::mip_improving_solution_save, "linh.mip_improving_solution_save", "false",
             "Whether improving MIP solutions should be saved"),
    bool_row(linh_param::mip_improving_solution_report_sparse, "linh.mip_improving_solution_report_sparse", "false",
             "Whether improving MIP solutions should be reported in sparse format"),
    bool_row(linh_param::mip_root_presolve_only, "linh.mip_root_presolve_only", "false",
             "Whether MIP presolve is only applied at the root node"),
    bool_row(linh_param::mip_heuristic_run_feasibility_jump, "linh.mip_heuristic_run_feasibility_jump", "true",
             "Use the feasibility jump heuristic in the MIP solver"),
    bool_row(linh_param::mip_heuristic_run_ls_mip, "linh.mip_heuristic_run_ls_mip", "false",
             "Use the local MIP search heuristic in the MIP solver"),
    bool_row(linh_param::mip_heuristic_run_rins, "linh.mip_heuristic_run_rins", "true",
             "Use the RINS heuristic in the MIP solver"),
    bool_row(linh_param::mip_heuristic_run_rens, "linh.mip_heuristic_run_rens", "true",
             "Use the RENS heuristic in the MIP solver"),
    bool_row(linh_param::mip_heuristic_run_root_reduced_cost, "linh.mip_heuristic_run_root_reduced_cost", "true",
             "Use the root reduced cost heuristic in the MIP solver"),
    bool_row(linh_param::mip_heuristic_run_zi_round, "linh.mip_heuristic_run_zi_round", "false",
             "Use the ZI rounding heuristic in the MIP solver"),
    bool_row(linh_param::mip_heuristic_run_shifting, "linh.mip_heuristic_run_shifting", "false",
             "Use the shifting heuristic in the MIP solver"),
    bool_row(linh_param::pdlp_scaling, "linh.pdlp_scaling", "true", "Scaling option for PDLP solver: Default = true"),
    bool_row(linh_param::blend_multi_objectives, "linh.blend_multi_objectives", "true",
             "Blend multiple objectives or apply lexicographically: Default = true"),
    bool_row(linh_param::solve_relaxation, "linh.solve_relaxation", "false",
             "Solve the relaxation of discrete model components"),
    bool_row(linh_param::allow_unbounded_or_infeasible, "linh.allow_unbounded_or_infeasible", "false",
             "Allow Model status Unbounded or Infeasible"),
    bool_row(linh_param::use_implied_bounds_from_presolve, "linh.use_implied_bounds_from_presolve", "false",
             "Use relaxed implied bounds from presolve"),
    bool_row(linh_param::lp_presolve_requires_basis_postsolve, "linh.lp_presolve_requires_basis_postsolve", "true",
             "Prevents LP presolve steps for which postsolve cannot maintain a basis"),
    bool_row(linh_param::mps_parser_type_free, "linh.mps_parser_type_free", "true",
             "Use the free format MPS file reader"),
    bool_row(linh_param::use_warm_start, "linh.use_warm_start", "true", "Use any warm start that is available"),
    bool_row(linh_param::simplex_initial_condition_check, "linh.simplex_initial_condition_check", "true",
             "Perform initial basis condition check in simplex"),
    bool_row(linh_param::no_unnecessary_rebuild_refactor, "linh.no_unnecessary_rebuild_refactor", "true",
             "No unnecessary refactorization on simplex rebuild"),
    bool_row(linh_param::presolve_rule_logging, "linh.presolve_rule_logging", "false",
             "Log effectiveness of presolve rules for LP"),
    bool_row(linh_param::presolve_remove_slacks, "linh.presolve_remove_slacks", "false",
             "Remove slacks after presolve"),
    bool_row(linh_param::use_original_HFactor_logic, "linh.use_original_HFactor_logic", "true",
             "Use original HgFactor logic for sparse vs hyper-sparse TRANs"),
    bool_row(linh_param::less_infeasible_DSE_check, "linh.less_infeasible_DSE_check", "true",
             "Check whether LP is candidate for LiDSE"),
    bool_row(linh_param::less_infeasible_DSE_choose_row, "linh.less_infeasible_DSE_choose_row", "true",
             "Use LiDSE if LP has right properties"),
    bool_row(linh_param::run_centring, "linh.run_centring", "false", "Perform centring steps or not"),
    bool_row(linh_param::verbose_presolve_log, "linh.verbose_presolve_log", "false",
             "Show (verbose) logs in LINH presolve"),
    option_int_row(linh_param::debug_level, "linh.debug_level", "0", "Debug level for log messages"),
    option_int_row(linh_param::log_dev_level, "linh.log_dev_level", "0", "Output development messages"),
    option_int_row(linh_param::random_seed, "linh.random_seed", "0", "Random seed used by the solver"),
    int_row(linh_param::threads, "linh.threads", "0", "0", "64",
            "Number of threads used by Linh solver (0 = automatic)"),
    option_int_row(linh_param::user_objective_scale, "linh.user_objective_scale", "0",
                   "Exponent of power-of-two objective scaling for model"),
    option_int_row(linh_param::user_bound_scale, "linh.user_bound_scale", "0",
                   "Exponent of power-of-two bound scaling for model"),
    int_row(linh_param::user_cost_scale, "linh.user_cost_scale", "0", "-2147483647", "2147483647",
            "Exponent of power-of-two cost scaling for model"),
    int_row(linh_param::analysis_level, "linh.analysis_level", "128", "0", "255", "Analysis level of the solver"),
    option_int_row(
        linh_param::simplex_strategy, "linh.simplex_strategy", "1",
        "Strategy for simplex solver 0 => Choose; 1 => Dual-serial; 2 => Dual-SIP; 3 => Dual-PAMI; 4 => Primal"),
    option_int_row(
        linh_param::simplex_scale_strategy, "linh.simplex_scale_strategy", "2",
        "Simplex scaling strategy: off / choose / equilibration / forced equilibration / max value 0 / max value 1 "
        "(0/1/2/3/4/5)"),
    int_row(linh_param::simplex_crash_strategy, "linh.simplex_crash_strategy", "0", "0", "2",
            "Strategy for simplex crash: off / LTSSF / Bixby (0/1/2)"),
    option_int_row(linh_param::simplex_dual_edge_weight_strategy, "linh.simplex_dual_edge_weight_strategy", "-1",
                   "Strategy for simplex dual edge weights: Choose / Dantzig / Devex / Steepest Edge (-1/0/1/2)"),
    option_int_row(linh_param::simplex_primal_edge_weight_strategy, "linh.simplex_primal_edge_weight_strategy", "-1",
                   "Strategy for simplex primal edge weights: Choose / Dantzig / Devex / Steepest Edge (-1/0/1/2)"),
    option_int_row(linh_param::simplex_iteration_limit, "linh.simplex_iteration_limit", "2147483647",
                   "Iteration limit for simplex solver when solving LPs, but not subproblems in the MIP solver"),
    option_int_row(linh_param::simplex_update_limit, "linh.simplex_update_limit", "5000",
                   "Limit on the number of simplex UPDATE operations"),
    option_int_row(linh_param::simplex_min_concurrency, "linh.simplex_min_concurrency", "1",
                   "Minimum level of concurrency in parallel simplex"),
    option_int_row(linh_param::simplex_max_concurrency, "linh.simplex_max_concurrency", "8",
                   "Maximum level of concurrency in parallel simplex"),
    option_int_row(
        linh_param::glpsol_cost_row_location, "linh.glpsol_cost_row_location", "0",
        "Location of cost row for Glpsol file: -2 => Last; -1 => None; 0 => None if empty, otherwise data file "
        "location; 1 <= n <= num_row => Location n; n > num_row => Last"),
    option_int_row(linh_param::mip_heuristic_ls_mip_repeat, "linh.mip_heuristic_ls_mip_repeat", "1",
                   "How much time to call local MIP heuristics"),
    option_int_row(linh_param::mip_max_nodes, "linh.mip_max_nodes", "2147483647", "MIP solver max number of nodes"),
    option_int_row(linh_param::mip_max_stall_nodes, "linh.mip_max_stall_nodes", "2147483647",
                   "MIP solver max number of nodes where estimate is above cutoff bound"),
    option_int_row(linh_param::mip_max_start_nodes, "linh.mip_max_start_nodes", "500",
                   "MIP solver max number of nodes when completing a partial MIP start"),
    option_int_row(linh_param::mip_lifting_for_probing, "linh.mip_lifting_for_probing", "-1",
                   "Level of lifting for probing that is used"),
    option_int_row(linh_param::mip_max_leaves, "linh.mip_max_leaves", "2147483647",
                   "MIP solver max number of leaf nodes"),
    option_int_row(linh_param::mip_max_improving_sols, "linh.mip_max_improving_sols", "2147483647",
                   "Limit on the number of improving solutions found to stop the MIP solver prematurely"),
    option_int_row(linh_param::mip_lp_age_limit, "linh.mip_lp_age_limit", "10",
                   "Maximal age of dynamic LP rows before they are removed from the LP relaxation in the MIP solver"),
    option_int_row(linh_param::mip_pool_age_limit, "linh.mip_pool_age_limit", "30",
                   "Maximal age of rows in the MIP solver cutpool before they are deleted"),
    option_int_row(linh_param::mip_pool_soft_limit, "linh.mip_pool_soft_limit", "10000",
                   "Soft limit on the number of rows in MIP solver cutpool for dynamic age adjustment"),
    option_int_row(linh_param::mip_pscost_minreliable, "linh.mip_pscost_minreliable", "8",
                   "Minimal number of observations before MIP solver pseudo costs are considered reliable"),
    option_int_row(
        linh_param::mip_min_cliquetable_entries_for_parallelism, "linh.mip_min_cliquetable_entries_for_parallelism",
        "100000",
        "Minimal number of entries in the MIP solver cliquetable before neighbourhood queries of the conflict "
        "graph use parallel processing"),
    option_int_row(linh_param::mip_report_level, "linh.mip_report_level", "1", "MIP solver reporting level"),
    option_int_row(linh_param::pdlp_iteration_limit, "linh.pdlp_iteration_limit", "2147483647",
                   "Iteration limit for PDLP solver"),
    int_row(linh_param::pdlp_e_restart_method, "linh.pdlp_e_restart_method", "1", "0", "2",
            "Restart mode for PDLP solver: 0 => none; 1 => GPU (default); 2 => CPU"),
    option_int_row(linh_param::qp_iteration_limit, "linh.qp_iteration_limit", "2147483647",
                   "Iteration limit for QP solver"),
    option_int_row(linh_param::qp_nullspace_limit, "linh.qp_nullspace_limit", "4000", "Nullspace limit for QP solver"),
    int_row(linh_param::iis_strategy, "linh.iis_strategy", "0", "0", "1",
            "Strategy for IIS calculation: Prioritise rows (default) / Prioritise columns (0/1)"),
    option_int_row(linh_param::keep_n_rows, "linh.keep_n_rows", "-1",
                   "For multiple N-rows in MPS files: delete rows / delete entries / keep rows (-1/0/1)"),
    option_int_row(linh_param::cost_scale_factor, "linh.cost_scale_factor", "0",
                   "Exponent of power-of-two cost scaling"),
    option_int_row(linh_param::allowed_matrix_scale_factor, "linh.allowed_matrix_scale_factor", "20",
                   "Largest power-of-two factor permitted when scaling the constraint matrix"),
    option_int_row(linh_param::allowed_cost_scale_factor, "linh.allowed_cost_scale_factor", "0",
                   "Largest power-of-two factor permitted when scaling the costs"),
    option_int_row(linh_param::ipm_iteration_limit, "linh.ipm_iteration_limit", "2147483647",
                   "Iteration limit for IPM solver"),
    option_int_row(linh_param::ipt_dualize_strategy, "linh.ipt_dualize_strategy", "2",
                   "Strategy for dualizing before IPM solver"),
    option_int_row(linh_param::max_dual_simplex_cleanup_level, "linh.max_dual_simplex_cleanup_level", "1",
                   "Max level of dual simplex cleanup"),
    option_int_row(linh_param::max_dual_simplex_phase1_cleanup_level, "linh.max_dual_simplex_phase1_cleanup_level", "2",
                   "Max level of dual simplex phase 1 cleanup"),
    option_int_row(linh_param::simplex_price_strategy, "linh.simplex_price_strategy", "3",
                   "Strategy for PRICE in simplex"),
    option_int_row(linh_param::simplex_unscaled_solution_strategy, "linh.simplex_unscaled_solution_strategy", "1",
                   "Strategy for solving unscaled LP in simplex"),
    option_int_row(linh_param::presolve_reduction_limit, "linh.presolve_reduction_limit", "-1",
                   "Limit on number of presolve reductions -1 => no limit"),
    option_int_row(
        linh_param::restart_presolve_reduction_limit, "linh.restart_presolve_reduction_limit", "-1",
        "Limit on number of further presolve reductions on restart in MIP solver -1 => no limit, otherwise, must "
        "be positive"),
    option_int_row(linh_param::presolve_rule_off, "linh.presolve_rule_off", "0",
                   "Bit mask of presolve rules that are not allowed"),
    option_int_row(linh_param::presolve_substitution_maxfillin, "linh.presolve_substitution_maxfillin", "10",
                   "Maximal fillin allowed for substitutions in presolve"),
    option_int_row(linh_param::max_centring_steps, "linh.max_centring_steps", "5",
                   "Maximum number of steps to use (default = 5) when computing analytic center"),
    option_double_row(linh_param::time_limit, "linh.time_limit", "1e+300", "Time limit (in seconds)"),
    option_double_row(linh_param::infinite_cost, "linh.infinite_cost", "1e20",
                      "Limit on <cost coefficient>: values greater than or equal to this will be treated as infinite"),
    option_double_row(linh_param::infinite_bound, "linh.infinite_bound", "1e20",
                      "Limit on <constraint bound>: values greater than or equal to this will be treated as infinite"),
    option_double_row(linh_param::small_matrix_value, "linh.small_matrix_value", "1e-9",
                      "Lower limit on <matrix entries>: values less than or equal to this will be treated as zero"),
    option_double_row(
        linh_param::large_matrix_value, "linh.large_matrix_value", "1e15",
        "Upper limit on <matrix entries>: values greater than or equal to this will be treated as infinite"),
    option_double_row(linh_param::kkt_tolerance, "linh.kkt_tolerance", "1e-7",
                      "This tolerance is used for all feasibility and optimality (Simplex Data) measures"),
    option_double_row(linh_param::primal_feasibility_tolerance, "linh.primal_feasibility_tolerance", "1e-7",
                      "Primal feasibility tolerance"),
    option_double_row(linh_param::dual_feasibility_tolerance, "linh.dual_feasibility_tolerance", "1e-7",
                      "Dual feasibility tolerance"),
    option_double_row(linh_param::optimality_tolerance, "linh.optimality_tolerance", "1e-7", "Optimality tolerance"),
    option_double_row(linh_param::primal_residual_tolerance, "linh.primal_residual_tolerance", "1e-7",
                      "Primal residual tolerance"),
    option_double_row(linh_param::dual_residual_tolerance, "linh.dual_residual_tolerance", "1e-7",
                      "Dual residual tolerance"),
    option_double_row(
        linh_param::objective_bound, "linh.objective_bound", "1e+300",
        "Objective bound, as of a minimisation (a maximised objective negated): the dual simplex stops once its "
        "dual objective passes it, and "
        "the MIP discards every point at or above it (none below it: the answer says so)"),
    option_double_row(linh_param::objective_target, "linh.objective_target", "-1e+300",
                      "Objective target for termination of the MIP solver"),
    option_double_row(linh_param::mip_feasibility_tolerance, "linh.mip_feasibility_tolerance", "1e-6",
                      "MIP feasibility tolerance"),
    option_double_row(linh_param::mip_heuristic_effort, "linh.mip_heuristic_effort", "0.05",
                      "Effort spent for MIP heuristics"),
    option_double_row(linh_param::mip_heuristic_ls_mip_rel_timeout, "linh.mip_heuristic_ls_mip_rel_timeout", "1.0",
                      "Relative timeout in seconds between current time stamp and last best solution time stamp"),
    option_double_row(linh_param::mip_heuristic_ls_mip_abs_timeout, "linh.mip_heuristic_ls_mip_abs_timeout", "60.0",
                      "Timeout for each local MIP heuristic run"),
    option_double_row(
        linh_param::mip_heuristic_ls_mip_speed_lb, "linh.mip_heuristic_ls_mip_speed_lb", "0.05",
        "Lower bound of the expected convergence speed for local MIP heuristic run (in percents per second)"),
    option_double_row(
        linh_param::mip_rel_gap, "linh.mip_rel_gap", "1e-4",
        "Tolerance on relative gap, |ub-lb|/|ub|, to determine whether optimality has been reached for a MIP instance"),
    option_double_row(
        linh_param::mip_abs_gap, "linh.mip_abs_gap", "1e-6",
        "Tolerance on absolute gap of MIP, |ub-lb|, to determine whether optimality has been reached for a MIP "
        "instance"),
    option_double_row(linh_param::mip_min_logging_interval, "linh.mip_min_logging_interval", "5.0",
                      "MIP minimum logging interval"),
    option_double_row(linh_param::qp_regularization_value, "linh.qp_regularization_value", "1e-7",
                      "Regularization value added to Hessian"),
    option_double_row(linh_param::ipm_optimality_tolerance, "linh.ipm_optimality_tolerance", "1e-8",
                      "IPM optimality tolerance"),
    option_double_row(linh_param::pdlp_optimality_tolerance, "linh.pdlp_optimality_tolerance", "1e-7",
                      "Duality gap tolerance for PDLP solver: Default = 1e-7"),
    double_row(linh_param::simplex_initial_condition_tolerance, "linh.simplex_initial_condition_tolerance", "1e14",
               "1.0", "1e14", "Tolerance on initial basis condition in simplex"),
    option_double_row(linh_param::rebuild_refactor_solution_error_tolerance,
                      "linh.rebuild_refactor_solution_error_tolerance", "1e-8",
                      "Tolerance on solution error when considering refactorization on simplex rebuild"),
    option_double_row(linh_param::dual_steepest_edge_weight_error_tolerance,
                      "linh.dual_steepest_edge_weight_error_tolerance", "1e+300",
                      "Tolerance on dual steepest edge weight errors"),
    option_double_row(linh_param::dual_steepest_edge_weight_log_error_threshold,
                      "linh.dual_steepest_edge_weight_log_error_threshold", "10.0",
                      "Threshold on dual steepest edge weight errors for Devex switch"),
    option_double_row(linh_param::dual_simplex_cost_perturbation_multiplier,
                      "linh.dual_simplex_cost_perturbation_multiplier", "1.0",
                      "Dual simplex cost perturbation multiplier: 0 => no perturbation"),
    option_double_row(linh_param::primal_simplex_bound_perturbation_multiplier,
                      "linh.primal_simplex_bound_perturbation_multiplier", "1.0",
                      "Primal simplex bound perturbation multiplier: 0 => no perturbation"),
    option_double_row(linh_param::dual_simplex_pivot_growth_tolerance, "linh.dual_simplex_pivot_growth_tolerance",
                      "1e-9", "Dual simplex pivot growth tolerance"),
    option_double_row(linh_param::presolve_pivot_threshold, "linh.presolve_pivot_threshold", "0.01",
                      "Matrix factorization pivot threshold for substitutions in presolve"),
    option_double_row(linh_param::factor_pivot_threshold, "linh.factor_pivot_threshold", "0.1",
                      "Matrix factorization pivot threshold"),
    option_double_row(linh_param::factor_pivot_tolerance, "linh.factor_pivot_tolerance", "1e-10",
                      "Matrix factorization pivot tolerance"),
    option_double_row(linh_param::start_crossover_tolerance, "linh.start_crossover_tolerance", "1e-8",
                      "Tolerance to be satisfied before IPM crossover will start"),
    option_double_row(
        linh_param::centring_ratio_tolerance, "linh.centring_ratio_tolerance", "100.0",
        "Centring stops when the ratio max(x_j*s_j) / min(x_j*s_j) is below this tolerance (default = 100)"),
    string_row(linh_param::solver, "linh.solver", "auto", linh::kSolverHelp.data()),
    string_row(linh_param::presolve, "linh.presolve", "auto", linh::kPresolveKeyHelp.data()),
    string_row(linh_param::parallel, "linh.parallel", "auto", "Parallel solution"),
    string_row(linh_param::run_crossover, "linh.run_crossover", "true", "Run IPM crossover"),
    string_row(linh_param::ranging, "linh.ranging", "false", "Compute cost, bound, RHS and basic solution ranging"),
    string_row(linh_param::read_solution_file, "linh.read_solution_file", "", "Input solution file"),
    string_row(linh_param::read_basis_file, "linh.read_basis_file", "", "Input basis file"),
    string_row(linh_param::write_basis_file, "linh.write_basis_file", "", "Output basis file"),
    string_row(linh_param::write_model_file, "linh.write_model_file", "", "Output model file"),
    string_row(linh_param::write_presolved_model_file, "linh.write_presolved_model_file", "",
               "Output presolved model file"),
    string_row(
        linh_param::simplex_dualize_strategy, "linh.simplex_dualize_strategy", "-1",
        "Strategy for dualizing before simplex: -1 => off; 0 => when the rows are 10 times the columns; 1 => on"),
    string_row(linh_param::simplex_permute_strategy, "linh.simplex_permute_strategy", "-1",
               "Strategy for permuting before simplex (-1/0/1)"),
    string_row(linh_param::write_solution_prefix, "linh.write_solution_prefix", "solut",
               "Prefix for solution file name (default = <solut>)"),
    string_row(linh_param::write_solution_dir, "linh.write_solution_dir", "", "Folder for output solution file"),
    string_row(linh_param::statistics_prefix, "linh.statistics_prefix", "stat",
               "Prefix for statistics file name (default = <stat>"),
    string_row(linh_param::statistics_dir, "linh.statistics_dir", "", "Folder for statistics file"),
    string_row(linh_param::mip_known_point_file, "linh.mip_known_point_file", "",
               "Debugging: file of a feasible point (column value lines) that the MIP solver checks each "
               "reduction, cut, conflict, bound change and pruned node against"),
};

// The array's size is deduced from its initialisers, so this catches a row that was left out or
// entered twice: 5154 - 5001 + 1 = 154. To add a setting at the end, add its id constant in the
// header, raise last_id and append the row; doing only part of that stops the build here.
static_assert(c_rows.size() == linh_param::last_id - linh_param::first_id + 1, "154 rows");
// Fixes where the block begins. Together with the row count and the check for gaps, it means that
// the last row is last_id, so a row's position is its id minus 5001; linh.time_limit with id 5102
// sits at index 101.
static_assert(c_rows.front().id == linh_param::first_id, "the block starts at 5001");
// Catches what the count alone would miss: two rows swapped, or one id used twice while another is
// skipped, still make 154 rows. The order matters beyond lookup, because rows are registered and
// passed on to the solver in table order.
static_assert(zb::store::ids_contiguous(c_rows), "the linh component owns the ids 5001 to 5154 without gaps");

// A bound as the table writes it: infinities as +-1e+300, a double in the
// fewest digits that read back as the same number.
std::string bound_text(double value) {
    // Infinity is handled first so that it is written in the table's own convention and not as a
    // word. An option with no upper limit, whose upper_bound is plus infinity, therefore lists
    // "1e+300" as its max, the same text the table uses for defaults such as that of
    // linh.time_limit.
    if (std::isinf(value)) return value > 0 ? "1e+300" : "-1e+300";
    // Reading the text back must give the very same double; a rounded bound could refuse a value
    // that the option itself accepts at the edge of its range, or accept one just outside it.
    return zb::store::detail::shortest_double_text(value);
}

// The option record named like the key without "linh.", or null.
const linh::OptionRecord* option_record(const linh::HgOptions& options, const char* key) {
    // Skips the prefix by moving the pointer 5 characters on, so "linh.time_limit" becomes
    // "time_limit". Nothing checks that the prefix is there: a key shorter than 5 characters would
    // be read past its end, so each key in the table has to begin with "linh.".
    const std::string name = key + std::string_view("linh.").size();
    // A linear search by exact, case-sensitive name, so "use_original_HFactor_logic" has to be
    // spelled in the key just as in the option record. If two records shared a name, the first
    // would win. The cost is acceptable because the search runs only while the filled table is
    // built.
    for (const linh::OptionRecord* record : options.records)
        if (record->name == name) return record;
    // No option of that name is an ordinary result, not an error: the keys for the adapter's
    // solution and statistics files, such as linh.statistics_dir, have ids in the option range but
    // name no option.
    return nullptr;
}

// The table with the range of every option_*_row filled in from its option
// record. `texts` owns the filled-in bounds.
struct filled_table {
    // Starts as a full copy of the constexpr rows, so keys, defaults, help and the ranges written
    // out in the table are in place before the constructor runs. Only min and max of some rows
    // change after that.
    std::array<param_row, c_rows.size()> rows = c_rows;
    // Rows hold plain character pointers, so the bound texts need an owner that never moves them.
    // A deque leaves existing elements where they are when it grows at the end; a vector would
    // relocate them, and short strings keep their characters inside the object, so earlier
    // pointers would dangle. For the same reason a copy of a filled_table would still point into
    // the texts of the object it was copied from.
    std::deque<std::string> texts;

    // Runs through the rows once and gives each one with an empty range the bounds of its option.
    // The body may call keep() because both members are already initialised by then. A row that
    // finds no option, or one of another type, is left as it was and raises no error.
    filled_table() {
        // A default-constructed option set serves only as the source of the declared bounds; no
        // values set by the user are involved. The records are used only while this object is
        // alive, and what is taken from them is turned into texts of our own, so nothing refers to
        // it after the constructor ends.
        const linh::HgOptions options;
        // By reference, since the bounds are written into the row itself; a loop over copies would
        // leave the table unfilled.
        for (param_row& row : rows) {
            // Ids 5001 to 5018 are the adapter's own and must not pick up a range from a solver
            // option that happens to have the same name. For example, linh.pmip_threads (5011) is
            // skipped here, while linh.threads (5054) goes on to the lookup.
            if (row.id < linh_param::first_option_id) continue;
            const linh::OptionRecord* record = option_record(options, row.key);
            // Without this test the type checks below would read through a null pointer for keys
            // that name no option.
            if (record == nullptr) continue;
            // Three conditions have to hold. The key is an integer; its min is still empty, so a
            // range written in the table wins (linh.threads keeps 0 to 64); and the record really
            // is an integer option. Boolean and text rows also reach this point and fall through
            // both branches unchanged.
            if (row.type == value_type::int_type && row.min[0] == '\0' && record->type == linh::HgOptionType::kInt) {
                // The cast is unchecked, so it relies on the kInt test just made: the record's
                // type tag is the only evidence that the object is an OptionRecordInt.
                const auto& numbers = static_cast<const linh::OptionRecordInt&>(*record);
                // min and max are filled in together. A row with only one of them set would be
                // half open, and since an empty min is the mark for "not filled", the two must not
                // be separated.
                row.min = keep(std::to_string(numbers.lower_bound));
                row.max = keep(std::to_string(numbers.upper_bound));
            } else if (row.type == value_type::double_type && row.min[0] == '\0' &&
                       record->type == linh::HgOptionType::kDouble) {
                // As in the integer branch, the kDouble tag is what makes this downcast valid; the
                // key's own type says nothing about the record's class.
                const auto& numbers = static_cast<const linh::OptionRecordDouble&>(*record);
                // Uses bound_text and not std::to_string, as the integer branch does: with six
                // fixed decimals a bound such as 1e-10 would turn into "0.000000", and an infinite
                // one would not follow the 1e+300 convention.
                row.min = keep(bound_text(numbers.lower_bound));
                row.max = keep(bound_text(numbers.upper_bound));
            }
        }
    }

    // Moves the text into the deque first and only then takes its address, so the returned pointer
    // refers to the stored string and not to the parameter, which ends with the call. The pointer
    // stays valid as long as this object lives and the stored string is not changed or removed.
    const char* keep(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }
};

// The single filled table, shared by all callers. It is built on the first call and not at program
// start, so no HgOptions is constructed during static initialisation.
const filled_table& table() {
    // The language guarantees that only one thread runs this initialisation while others wait for
    // it. Afterwards the object is const and can be read from several threads without a lock.
    // Should the constructor throw, the next call tries again.
    static const filled_table filled;
    return filled;
}

}  // namespace

// Registers the filled rows and not c_rows, so that the manager gets the option ranges as well. If
// nobody has asked for the rows before, this call also builds the filled table.
void linh_param::init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, rows()); }

// The key, default and bound texts of these rows are not the caller's to free: they are literals
// or strings owned by the static table, and stay valid until static objects are destroyed at
// program exit.
zb::store::param_rows linh_param::rows() { return table().rows; }

// Decides in two stages, by the default first and by the id only if the default is empty. With
// default "auto", the value "off" passes and "auto" does not. With an empty default, a path for
// read_basis_file passes, while a folder for write_solution_dir does not.
bool linh_param::text_option_passes(param id, const std::string& value, const std::string& default_text) {
    // A plain comparison of texts, with no regard to case or meaning: "TRUE" against the default
    // "true" counts as different and passes. So does an empty value, since it too differs from a
    // non-empty default. The id plays no part in this stage.
    if (!default_text.empty()) return value != default_text;
    // With an empty default, an empty value means the file was not asked for, so there is nothing
    // to hand over, whichever key it is.
    if (value.empty()) return false;
    // A closed list: a new text key with an empty default stays out of the solver's options until
    // its id is added here, even when the user sets it.
    return id == read_solution_file || id == read_basis_file || id == write_basis_file ||
           id == write_presolved_model_file || id == mip_known_point_file;
}

// Takes the current feasibility tolerance but caps it at the key's default, so a tighter setting
// tightens the claim while a looser one leaves it at the default.
double linh_param::lp_claim_tolerance() {
    // The default of the key, as its row lists it: LINH's own default.
    static const double standard = [] {
        // Taking the number from the row keeps it the same as the registered default; a second
        // constant here could drift away from the table. The lookup and the parsing happen once,
        // which is enough because the default cannot change at run time.
        const param_row* row = zb::store::find_row(rows(), primal_feasibility_tolerance);
        // The row's text "1e-7" becomes the number 1e-7. If the row were not found, the result 0.0
        // would mean "no default known", and the return below then leaves out the cap.
        return row != nullptr ? std::strtod(row->default_value, nullptr) : 0.0;
    }();
    // Read anew on each call, unlike the default above, so a setting changed between two solves is
    // seen by the next claim.
    const double tolerance = get_double(primal_feasibility_tolerance);
    // With the default 1e-7, a setting of 1e-9 gives 1e-9, and 1e-5 gives 1e-7. The comparison is
    // written as a negation on purpose of its effect on NaN: NaN is not less than anything, so it
    // yields the default, whereas "tolerance >= standard" would let it through.
    return standard > 0.0 && !(tolerance < standard) ? standard : tolerance;
}

// Collects the claim from the settings as they are at this moment. The result is a separate value,
// so a claim fetched earlier does not follow later changes; fetch it again after changing a
// tolerance or the relaxation flag.
zb::lp::answer_claim linh_param::claim_of_answers() {
    zb::lp::answer_claim claim;
    // The MIP tolerance is taken just as it is set, with no cap: a user who sets 1e-4 in place of
    // the default 1e-6 gets answers claimed at 1e-4.
    claim.mip_tolerance = get_double(mip_feasibility_tolerance);
    // Goes through lp_claim_tolerance() and not through get_double, because the raw setting may be
    // looser than what an LP answer is to be claimed at.
    claim.lp_tolerance = lp_claim_tolerance();
    // Tells whoever receives the claim that integrality was dropped on request, so that the answer
    // is to be judged at the LP tolerance and not at the MIP one.
    claim.relaxation = get_bool(solve_relaxation);
    claim.module = zb::logs::module_type::linh;
    return claim;
}

// All four readers pass c_rows and not rows(): keys and defaults are the same in both, and a read
// then never has to construct the solver's options. The bounds of option rows are empty in this
// table, so code that needs a range has to go through rows().
bool linh_param::get_bool(param id) { return zb::store::read_bool(c_rows, id); }
// Integer settings come back as 64 bits although the table's largest values fit in 32, such as
// 2147483647 for the iteration limits; a caller that narrows the result has to allow for that.
std::int64_t linh_param::get_int64(param id) { return zb::store::read_int64(c_rows, id); }
double linh_param::get_double(param id) { return zb::store::read_double(c_rows, id); }
// Some keys look like numbers or flags but are text rows, so they belong to this reader:
// linh.simplex_dualize_strategy has the default text "-1", and linh.run_crossover has "true". The
// builder used for the row in the table, not the look of the default, tells which reader fits.
std::string linh_param::get_string(param id) { return zb::store::read_string(c_rows, id); }

}  // namespace linhg
