#pragma once
// omsat::ziru_param: the MaxSAT parameter table, ids 4001 to 4042 with keys
// "ziru.<name>". init_map registers the whole table with a parameter manager
// in one merge_map call (the component does this when it is built); every
// MaxSAT class then reads the value it needs by id at the moment it needs it.
//
// Ids follow the value type: 4001-4023 bool, 4024-4036 int, 4037-4040
// double, 4041-4042 text.

#include <string>

#include "core/services/i_param_manager.h"
#include "core/store/param_table.h"

namespace omsat {

class ziru_param {
public:
    using param = zb::store::param;

    static constexpr param algorithm_enable = 4001;
    static constexpr param quiet_mode = 4002;
    static constexpr param profile_status = 4003;
    static constexpr param linear_search_bmo = 4004;
    static constexpr param core_g_reinit_solver = 4005;
    static constexpr param core_g_var_resolution = 4006;
    static constexpr param core_g_var_resolution_cg = 4007;
    static constexpr param core_g_relax_stratific = 4008;
    static constexpr param core_g_inc_var_resolut = 4009;
    static constexpr param prefatory_use = 4010;
    static constexpr param preprocess_use = 4011;
    static constexpr param preprocess_reconstruct = 4012;
    static constexpr param preprocess_minimize = 4013;
    static constexpr param print_soft = 4014;
    static constexpr param reset_timer_init_search = 4015;
    static constexpr param univ_wcnf_parser_use = 4016;
    static constexpr param use_c_solver = 4017;
    static constexpr param wbo_symmetry = 4018;
    static constexpr param witness_output = 4019;
    static constexpr param witness_in_file = 4020;
    static constexpr param witness_in_result_file = 4021;
    static constexpr param witness_binary_format = 4022;
    static constexpr param witness_hard_in_file = 4023;
    static constexpr param verbose_level = 4024;
    static constexpr param ziru_algorithm_type = 4025;
    static constexpr param partition_strategy = 4026;
    static constexpr param graph_type = 4027;
    static constexpr param cardinality_encoding = 4028;
    static constexpr param amo_encoding = 4029;
    static constexpr param pb_encoding = 4030;
    static constexpr param wbo_formula_type = 4031;
    static constexpr param wbo_weight_strategy = 4032;
    static constexpr param wbo_symmetry_limit = 4033;
    static constexpr param core_g_linear_strategy = 4034;
    static constexpr param preprocess_min_strategy = 4035;
    static constexpr param weight_scale_level = 4036;
    static constexpr param core_g_phase_limit = 4037;
    static constexpr param global_time_limit = 4038;
    static constexpr param preprocess_build_time = 4039;
    static constexpr param iter_exp_time_factor = 4040;
    static constexpr param preprocess_techniques = 4041;
    static constexpr param print_unsat_soft_file = 4042;

    // Registers the 42 rows with `manager` in one merge_map call; ids already
    // registered keep their descriptors and values (the manager warns).
    static void init_map(zb::store::i_param_manager& manager);

    // The table's rows in id order.
    static zb::store::param_rows rows();

    // Readers through the process-wide manager, falling back to the table's
    // default (see core/store/param_table.h).
    static bool get_bool(param id);
    static int get_int(param id);
    static double get_double(param id);
    static std::string get_string(param id);
};

}  // namespace omsat
