#pragma once
// linhg::linh_param: the settings of the linh component, ids 5001 to 5154,
// keys "linh.<name>". Ids 5001 to 5018 are the adapter's own settings; ids
// 5019 to 5154 mirror options of the LINH solver, and the wrapper passes
// each one whose value differs from the default registered here to the
// solver as the option named by the key without "linh." (5150 to 5153 name
// the adapter's solution and statistics files and no option).
//
//   linh_param::init_map(manager);                 // once per component
//   double limit = linh_param::get_double(linh_param::time_limit);
//
// The readers ask the process-wide parameter manager and fall back to the
// table's default (see core/store/param_table.h).

#include <cstdint>
#include <string>

#include "core/services/i_param_manager.h"
#include "core/store/param_table.h"
#include "model/answer_verdict.h"

namespace linhg {

class linh_param {
public:
    using param = zb::store::param;

    // The first and last id of the block, and the first id the solver reads
    // as an option.
    static constexpr param first_id = 5001;
    static constexpr param first_option_id = 5019;
    static constexpr param last_id = 5154;

    static constexpr param algorithm_enable = 5001;
    static constexpr param use_zb_reader = 5002;
    static constexpr param gap_best_use = 5003;
    static constexpr param plps_use = 5004;
    static constexpr param pmip_solver_solo_file = 5005;
    static constexpr param pmip_use_interrupt_cb = 5006;
    static constexpr param pmip_check_global_obj_val = 5007;
    static constexpr param saving_statistics = 5008;
    static constexpr param solut_only_non_zeros = 5009;
    static constexpr param show_input_data = 5010;
    static constexpr param pmip_threads = 5011;
    static constexpr param pmip_node_limit = 5012;
    static constexpr param pmip_iteration_limit = 5013;
    static constexpr param pmip_mip_log_iter_limit = 5014;
    static constexpr param pmip_total_iter_limit = 5015;
    static constexpr param pmip_gap_threshold = 5016;
    static constexpr param constraint_check_tolerance = 5017;
    static constexpr param pmip_use = 5018;
    static constexpr param output_flag = 5019;
    static constexpr param log_to_console = 5020;
    static constexpr param timeless_log = 5021;
    static constexpr param mip_detect_symmetry = 5022;
    static constexpr param mip_allow_restart = 5023;
    static constexpr param mip_improving_solution_save = 5024;
    static constexpr param mip_improving_solution_report_sparse = 5025;
    static constexpr param mip_root_presolve_only = 5026;
    static constexpr param mip_heuristic_run_feasibility_jump = 5027;
    static constexpr param mip_heuristic_run_ls_mip = 5028;
    static constexpr param mip_heuristic_run_rins = 5029;
    static constexpr param mip_heuristic_run_rens = 5030;
    static constexpr param mip_heuristic_run_root_reduced_cost = 5031;
    static constexpr param mip_heuristic_run_zi_round = 5032;
    static constexpr param mip_heuristic_run_shifting = 5033;
    static constexpr param pdlp_scaling = 5034;
    static constexpr param blend_multi_objectives = 5035;
    static constexpr param solve_relaxation = 5036;
    static constexpr param allow_unbounded_or_infeasible = 5037;
    static constexpr param use_implied_bounds_from_presolve = 5038;
    static constexpr param lp_presolve_requires_basis_postsolve = 5039;
    static constexpr param mps_parser_type_free = 5040;
    static constexpr param use_warm_start = 5041;
    static constexpr param simplex_initial_condition_check = 5042;
    static constexpr param no_unnecessary_rebuild_refactor = 5043;
    static constexpr param presolve_rule_logging = 5044;
    static constexpr param presolve_remove_slacks = 5045;
    static constexpr param use_original_HFactor_logic = 5046;
    static constexpr param less_infeasible_DSE_check = 5047;
    static constexpr param less_infeasible_DSE_choose_row = 5048;
    static constexpr param run_centring = 5049;
    static constexpr param verbose_presolve_log = 5050;
    static constexpr param debug_level = 5051;
    static constexpr param log_dev_level = 5052;
    static constexpr param random_seed = 5053;
    static constexpr param threads = 5054;
    static constexpr param user_objective_scale = 5055;
    static constexpr param user_bound_scale = 5056;
    static constexpr param user_cost_scale = 5057;
    static constexpr param analysis_level = 5058;
    static constexpr param simplex_strategy = 5059;
    static constexpr param simplex_scale_strategy = 5060;
    static constexpr param simplex_crash_strategy = 5061;
    static constexpr param simplex_dual_edge_weight_strategy = 5062;
    static constexpr param simplex_primal_edge_weight_strategy = 5063;
    static constexpr param simplex_iteration_limit = 5064;
    static constexpr param simplex_update_limit = 5065;
    static constexpr param simplex_min_concurrency = 5066;
    static constexpr param simplex_max_concurrency = 5067;
    static constexpr param glpsol_cost_row_location = 5068;
    static constexpr param mip_heuristic_ls_mip_repeat = 5069;
    static constexpr param mip_max_nodes = 5070;
    static constexpr param mip_max_stall_nodes = 5071;
    static constexpr param mip_max_start_nodes = 5072;
    static constexpr param mip_lifting_for_probing = 5073;
    static constexpr param mip_max_leaves = 5074;
    static constexpr param mip_max_improving_sols = 5075;
    static constexpr param mip_lp_age_limit = 5076;
    static constexpr param mip_pool_age_limit = 5077;
    static constexpr param mip_pool_soft_limit = 5078;
    static constexpr param mip_pscost_minreliable = 5079;
    static constexpr param mip_min_cliquetable_entries_for_parallelism = 5080;
    static constexpr param mip_report_level = 5081;
    static constexpr param pdlp_iteration_limit = 5082;
    static constexpr param pdlp_e_restart_method = 5083;
    static constexpr param qp_iteration_limit = 5084;
    static constexpr param qp_nullspace_limit = 5085;
    static constexpr param iis_strategy = 5086;
    static constexpr param keep_n_rows = 5087;
    static constexpr param cost_scale_factor = 5088;
    static constexpr param allowed_matrix_scale_factor = 5089;
    static constexpr param allowed_cost_scale_factor = 5090;
    static constexpr param ipm_iteration_limit = 5091;
    static constexpr param ipt_dualize_strategy = 5092;
    static constexpr param max_dual_simplex_cleanup_level = 5093;
    static constexpr param max_dual_simplex_phase1_cleanup_level = 5094;
    static constexpr param simplex_price_strategy = 5095;
    static constexpr param simplex_unscaled_solution_strategy = 5096;
    static constexpr param presolve_reduction_limit = 5097;
    static constexpr param restart_presolve_reduction_limit = 5098;
    static constexpr param presolve_rule_off = 5099;
    static constexpr param presolve_substitution_maxfillin = 5100;
    static constexpr param max_centring_steps = 5101;
    static constexpr param time_limit = 5102;
    static constexpr param infinite_cost = 5103;
    static constexpr param infinite_bound = 5104;
    static constexpr param small_matrix_value = 5105;
    static constexpr param large_matrix_value = 5106;
    static constexpr param kkt_tolerance = 5107;
    static constexpr param primal_feasibility_tolerance = 5108;
    static constexpr param dual_feasibility_tolerance = 5109;
    static constexpr param optimality_tolerance = 5110;
    static constexpr param primal_residual_tolerance = 5111;
    static constexpr param dual_residual_tolerance = 5112;
    static constexpr param objective_bound = 5113;
    static constexpr param objective_target = 5114;
    static constexpr param mip_feasibility_tolerance = 5115;
    static constexpr param mip_heuristic_effort = 5116;
    static constexpr param mip_heuristic_ls_mip_rel_timeout = 5117;
    static constexpr param mip_heuristic_ls_mip_abs_timeout = 5118;
    static constexpr param mip_heuristic_ls_mip_speed_lb = 5119;
    static constexpr param mip_rel_gap = 5120;
    static constexpr param mip_abs_gap = 5121;
    static constexpr param mip_min_logging_interval = 5122;
    static constexpr param qp_regularization_value = 5123;
    static constexpr param ipm_optimality_tolerance = 5124;
    static constexpr param pdlp_optimality_tolerance = 5125;
    static constexpr param simplex_initial_condition_tolerance = 5126;
    static constexpr param rebuild_refactor_solution_error_tolerance = 5127;
    static constexpr param dual_steepest_edge_weight_error_tolerance = 5128;
    static constexpr param dual_steepest_edge_weight_log_error_threshold = 5129;
    static constexpr param dual_simplex_cost_perturbation_multiplier = 5130;
    static constexpr param primal_simplex_bound_perturbation_multiplier = 5131;
    static constexpr param dual_simplex_pivot_growth_tolerance = 5132;
    static constexpr param presolve_pivot_threshold = 5133;
    static constexpr param factor_pivot_threshold = 5134;
    static constexpr param factor_pivot_tolerance = 5135;
    static constexpr param start_crossover_tolerance = 5136;
    static constexpr param centring_ratio_tolerance = 5137;
    static constexpr param solver = 5138;
    static constexpr param presolve = 5139;
    static constexpr param parallel = 5140;
    static constexpr param run_crossover = 5141;
    static constexpr param ranging = 5142;
    static constexpr param read_solution_file = 5143;
    static constexpr param read_basis_file = 5144;
    static constexpr param write_basis_file = 5145;
    static constexpr param write_model_file = 5146;
    static constexpr param write_presolved_model_file = 5147;
    static constexpr param simplex_dualize_strategy = 5148;
    static constexpr param simplex_permute_strategy = 5149;
    static constexpr param write_solution_prefix = 5150;
    static constexpr param write_solution_dir = 5151;
    static constexpr param statistics_prefix = 5152;
    static constexpr param statistics_dir = 5153;
    static constexpr param mip_known_point_file = 5154;

    // Registers the 154 rows with `manager` in one merge_map call.
    static void init_map(zb::store::i_param_manager& manager);

    // The table's rows in id order.
    static zb::store::param_rows rows();

    // Whether a text key's value reaches the solver as an option: a value
    // other than the registered default; with an empty default only the
    // solver's file options (read_solution_file, read_basis_file,
    // write_basis_file, write_presolved_model_file, mip_known_point_file)
    // pass, when set. The
    // other keys with empty defaults belong to the adapter.
    static bool text_option_passes(param id, const std::string& value, const std::string& default_text);

    // The tolerance an LP answer's point is claimed at: the one LINH's
    // solves keep a point's rows and bounds to,
    // "linh.primal_feasibility_tolerance", at most its default (a looser
    // value is the user's to choose for the search; the answer check does
    // not read it, and a point it lets through that fails the check is
    // solved again at the default). "linh.constraint_check_tolerance" only
    // sets the check that the run's log reports.
    static double lp_claim_tolerance();

    // What the component and the parallel MIP claim of an answer: a MIP's
    // at "linh.mip_feasibility_tolerance", an LP's (or a relaxation's, where
    // "linh.solve_relaxation" asks for it) at lp_claim_tolerance().
    static zb::lp::answer_claim claim_of_answers();

    static bool get_bool(param id);
    static std::int64_t get_int64(param id);
    static double get_double(param id);
    static std::string get_string(param id);
};

}  // namespace linhg
