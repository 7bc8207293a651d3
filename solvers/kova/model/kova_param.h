#pragma once
// zb::kova::kova_param: the settings of the KOVA simplex solver, ids 301 to
// 355, keys "kova.<name>".
//
//   kova_param::init_map(manager);                        // once per component
//   bool dual = kova_param::get_bool(kova_param::use_dual_simplex);
//
// init_map registers the whole table with one merge_map call; a second
// registration changes nothing (the manager warns once per id). The typed
// readers below ask the process-wide parameter manager and fall back to the
// table's default when no root or no manager exists or the id is not
// registered (tests, after a manager was freed), so solver code never has to
// check for the services itself.

#include <cstdint>
#include <string>

#include "core/services/i_param_manager.h"
#include "core/store/param_table.h"

namespace zb::kova {

class kova_param {
public:
    using param = zb::store::param;

    // ---- bool settings
    static constexpr param algorithm_enable = 301;
    static constexpr param dual_price_prior_norm = 302;
    static constexpr param init_devex_col_norms = 303;
    static constexpr param linear_parser_verbose_mode = 304;
    static constexpr param mpsc_out_mps_file_saving = 305;
    static constexpr param mps_int_vars_as_binary = 306;
    static constexpr param perturb_costs_in_dual = 307;
    static constexpr param saving_statistics = 308;
    static constexpr param show_basis = 309;
    static constexpr param show_input_data = 310;
    static constexpr param show_result_stat = 311;
    static constexpr param show_solution_progress = 312;
    static constexpr param singleton_col_init_basis = 313;
    static constexpr param solution_verify = 314;
    static constexpr param solut_only_non_zeros = 315;
    static constexpr param use_dual_simplex = 316;
    static constexpr param use_random_generator = 317;
    static constexpr param use_scaling = 318;
    // ---- integer settings
    static constexpr param basis_refactor_period = 319;
    static constexpr param devex_weight_reset_period = 320;
    static constexpr param iter_display_frequency = 321;
    static constexpr param iteration_limit = 322;
    static constexpr param lu_fact_markow_zlatev_param = 323;
    static constexpr param reoptimization_limit = 324;
    static constexpr param simplex_random_seed = 325;
    static constexpr param sp_mat_zero_count_limit = 326;
    static constexpr param verbose_level = 327;
    // ---- floating-point settings
    static constexpr param constraint_check_tolerance = 328;
    static constexpr param degen_ministep_factor = 329;
    static constexpr param drop_tolerance = 330;
    static constexpr param dual_feasib_tolerance = 331;
    static constexpr param dual_small_pivot_threshold = 332;
    static constexpr param harris_tolerance_ratio = 333;
    static constexpr param initial_condition_thresholds = 334;
    static constexpr param lu_fact_singular_threshold = 335;
    static constexpr param lu_fact_pivot_threshold = 336;
    static constexpr param min_acceptable_pivot = 337;
    static constexpr param primal_feasib_tolerance = 338;
    static constexpr param primal_small_pivot_threshold = 339;
    static constexpr param ratio_test_zero_threshold = 340;
    static constexpr param recomp_edges_norm_threshold = 341;
    static constexpr param recomp_reduc_costs_threshold = 342;
    static constexpr param refactor_threshold = 343;
    static constexpr param relate_max_cost_perturb = 344;
    static constexpr param relat_cost_perturb = 345;
    static constexpr param solut_feasib_tolerance = 346;
    static constexpr param time_limit = 347;
    // ---- string settings
    static constexpr param feasibility_rule = 348;
    static constexpr param initial_basis_rule = 349;
    static constexpr param optimization_rule = 350;
    static constexpr param update_basis_rule = 351;
    static constexpr param write_solution_prefix = 352;
    static constexpr param write_solution_dir = 353;
    static constexpr param statistics_prefix = 354;
    static constexpr param statistics_dir = 355;

    static constexpr param first_id = 301;
    static constexpr param last_id = 355;

    // Registers the 55 settings with `manager` in one merge_map call.
    static void init_map(zb::store::i_param_manager& manager);

    // The table's rows in id order.
    static zb::store::param_rows rows();

    // Typed readers through the process-wide manager, or the table's default
    // when there is no root or manager or the manager does not hold the id
    // with that type (see core/store/param_table.h). get_int and get_uint
    // cut the stored 64-bit value like the manager's own getters.
    static bool get_bool(param id);
    static std::int32_t get_int(param id);
    static std::uint32_t get_uint(param id);
    static double get_double(param id);
    static std::string get_string(param id);

    // The descriptor text of a setting's default, or an empty text for an
    // id outside the table.
    static const char* default_text(param id);
    static const char* key(param id);
};

}  // namespace zb::kova
