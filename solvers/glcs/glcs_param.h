#pragma once
// glcs::glcs_param: the GLCS parameter table, ids 3001 to 3056 with keys
// "glcs.<name>". init_map registers the whole table with a parameter manager
// in one merge_map call (the component facade does this when it is built);
// afterwards every value can be set by key and is read by id.
//
// Ids follow the value type: 3001-3003 bool, 3004 int, 3005-3024 bool,
// 3025-3047 int, 3048-3056 double.

#include "core/services/i_param_manager.h"
#include "core/store/param_table.h"

namespace glcs {

class glcs_param {
public:
    using param = zb::store::param;

    static constexpr param algorithm_enable = 3001;
    static constexpr param quiet_mode = 3002;
    static constexpr param profile_status = 3003;
    static constexpr param verbose_level = 3004;
    static constexpr param adapt = 3005;
    static constexpr param two_tier_use = 3006;
    static constexpr param fix_rand_phase_restart = 3007;
    static constexpr param force_unsat = 3008;
    static constexpr param glu_reduction = 3009;
    static constexpr param lcm = 3010;
    static constexpr param lcm_update_lbd = 3011;
    static constexpr param luby_restart = 3012;
    static constexpr param no_reused_clauses = 3013;
    static constexpr param plingeling = 3014;
    static constexpr param remove_older = 3015;
    static constexpr param rnd_init_act = 3016;
    static constexpr param show_statistics = 3017;
    static constexpr param univ_cnf_parser_use = 3018;
    static constexpr param use_asymm = 3019;
    static constexpr param use_elim = 3020;
    static constexpr param use_rchecks = 3021;
    static constexpr param witness_output = 3022;
    static constexpr param witness_in_file = 3023;
    static constexpr param witness_binary_format = 3024;
    static constexpr param ccmin_mode = 3025;
    static constexpr param two_tier_limit = 3026;
    static constexpr param clause_lim = 3027;
    static constexpr param fifo_size_core = 3028;
    static constexpr param first_reduce_db = 3029;
    static constexpr param grow_clauses = 3030;
    static constexpr param inc_reduce_db = 3031;
    static constexpr param lbd_frozen_clause = 3032;
    static constexpr param lbd_minim_clause = 3033;
    static constexpr param luby_restart_factor = 3034;
    static constexpr param max_memory = 3035;
    static constexpr param max_solvers = 3036;
    static constexpr param phase_saving = 3037;
    static constexpr param rand_phase_restart = 3038;
    static constexpr param rand_seed = 3039;
    static constexpr param restart_inc = 3040;
    static constexpr param size_lbd_queue = 3041;
    static constexpr param size_minim_clause = 3042;
    static constexpr param size_trail_queue = 3043;
    static constexpr param solver_multithreads = 3044;
    static constexpr param spec_inc_reduce_db = 3045;
    static constexpr param stats_interval = 3046;
    static constexpr param subsump_lim = 3047;
    static constexpr param clause_decay = 3048;
    static constexpr param garbage_frac = 3049;
    static constexpr param k_restart = 3050;
    static constexpr param max_var_decay = 3051;
    static constexpr param r_restart = 3052;
    static constexpr param rand_var_freq = 3053;
    static constexpr param search_time_limit = 3054;
    static constexpr param simp_garbage_frac = 3055;
    static constexpr param var_decay = 3056;

    // Registers the 56 rows with `manager` in one merge_map call; ids already
    // registered keep their descriptors and values (the manager warns).
    static void init_map(zb::store::i_param_manager& manager);

    // The table's rows in id order.
    static zb::store::param_rows rows();

    // Readers through the process-wide manager; they fall back to the
    // table's default when there is no root or manager or the manager does
    // not hold the id with that type (see core/store/param_table.h).
    static bool get_bool(param id);
    static int get_int(param id);
    static double get_double(param id);
};

}  // namespace glcs
