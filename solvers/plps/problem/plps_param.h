#pragma once
// plps::plps_param: the settings of the PLPS presolver, ids 6001 to 6059,
// keys "plps.<name>".
//
//   plps_param::init_map(manager);                       // once per component
//   int threads = plps_param::get_int(plps_param::max_threads);
//
// Ids follow the value type: 6001-6020 bool, 6021-6041 int, 6042-6059
// double. init_map registers the whole table with one merge_map call; a
// second registration changes nothing (the manager warns once per id). The
// readers ask the process-wide parameter manager at the moment of the call
// and fall back to the table's default without one (see
// core/store/param_table.h); the presolver keeps no copy of a value.

#include <cstdint>

#include "core/services/i_param_manager.h"
#include "core/store/param_table.h"

namespace plps {

class plps_param {
public:
    using param = zb::store::param;

    // ---- switches
    static constexpr param algorithm_enable = 6001;
    static constexpr param apply_res_immediat_sequent = 6002;
    static constexpr param use_abs_feasibility = 6003;
    static constexpr param bound_relax = 6004;
    static constexpr param calculate_basis_for_dual = 6005;
    static constexpr param constraint_propagat_parall = 6006;
    static constexpr param coef_strengthening_parall = 6007;
    static constexpr param dual_fix_infinity_allowed = 6008;
    static constexpr param dual_fix_parall = 6009;
    static constexpr param implied_integer_parall = 6010;
    static constexpr param parall_cols_symmetry_mode = 6011;
    static constexpr param verify_veripb = 6012;
    static constexpr param remove_slack_vars = 6013;
    static constexpr param simple_probing_parall = 6014;
    static constexpr param simple_substitut_parall = 6015;
    static constexpr param simplify_inequalit_parall = 6016;
    static constexpr param substitut_bin_ints = 6017;
    static constexpr param show_stat = 6018;
    static constexpr param validat_every_postsolv_step = 6019;
    static constexpr param clique_merging_enabled = 6020;
    // ---- integer settings
    static constexpr param component_max_int = 6021;
    static constexpr param detect_lin_depend = 6022;
    static constexpr param dual_reduct_mode = 6023;
    static constexpr param max_fillin_per_substitut = 6024;
    static constexpr param max_shift_per_row = 6025;
    static constexpr param max_consec_rounds_bound_chan = 6026;
    static constexpr param max_rounds = 6027;
    static constexpr param max_threads = 6028;
    static constexpr param presolve_cycles = 6029;
    static constexpr param prob_max_initial_badge_size = 6030;
    static constexpr param prob_min_badge_size = 6031;
    static constexpr param prob_max_badge_size = 6032;
    static constexpr param weaken_lp_var_bounds = 6033;
    static constexpr param veri_pb_propagat_mode = 6034;
    static constexpr param random_seed = 6035;
    static constexpr param max_reduction_seq = 6036;
    static constexpr param clique_max_edges_parall = 6037;
    static constexpr param clique_max_edges_sequen = 6038;
    static constexpr param clique_max_clique_size = 6039;
    static constexpr param clique_max_greedy_calls = 6040;
    static constexpr param clique_max_calls = 6041;
    // ---- floating-point settings
    static constexpr param abort_factor_fast = 6042;
    static constexpr param abort_factor_medium = 6043;
    static constexpr param abort_factor_exhaust = 6044;
    static constexpr param bound_tightening_offset = 6045;
    static constexpr param compress_factor = 6046;
    static constexpr param cycle_threshold = 6047;
    static constexpr param epsilon_tolerance = 6048;
    static constexpr param feasibility_tolerance = 6049;
    static constexpr param huge_value = 6050;
    static constexpr param lp_abort_factor_fast = 6051;
    static constexpr param lp_abort_factor_medium = 6052;
    static constexpr param lp_abort_factor_exhaust = 6053;
    static constexpr param markowitz_tolerance = 6054;
    static constexpr param min_abs_coeff = 6055;
    static constexpr param prob_min_cont_domain_red = 6056;
    static constexpr param sparsify_max_scale = 6057;
    static constexpr param time_limit = 6058;
    static constexpr param dualinfer_min_bound_red = 6059;

    static constexpr param first_id = 6001;
    static constexpr param last_id = 6059;

    // Registers the 59 settings with `manager` in one merge_map call.
    static void init_map(zb::store::i_param_manager& manager);

    // The table's rows in id order.
    static zb::store::param_rows rows();

    // Typed readers through the process-wide manager, or the table's default.
    static bool get_bool(param id);
    static std::int32_t get_int(param id);
    static double get_double(param id);
};

}  // namespace plps
