#pragma once
// Parameters of the formula encoder, ids 201 to 221, keys "encd.*".

#include <array>
#include <cstdint>
#include <string>

#include "core/services/i_param_manager.h"
#include "core/store/param_table.h"

namespace zb::enc {

class encoder_param {
public:
    using param = zb::store::param;

    static constexpr param encoder_enable = 201;
    static constexpr param result_to_file = 202;
    static constexpr param var_indexes_to_file = 203;
    static constexpr param constraint_ids_to_file = 204;
    static constexpr param hard_constr_to_file = 205;
    static constexpr param soft_constr_to_file = 206;
    static constexpr param enable_simplification = 207;
    static constexpr param enable_tseytin = 208;
    static constexpr param debug_mode_use = 209;
    static constexpr param show_expression = 210;
    static constexpr param clear_compiles_after_generat = 211;
    static constexpr param multithreading_auto = 212;
    static constexpr param create_aux_var_names = 213;
    static constexpr param metrics_to_log = 214;
    static constexpr param metrics_to_file = 215;
    static constexpr param metrics_log_level = 216;
    static constexpr param generate_ast_threads = 217;
    static constexpr param checking_ast_threads = 218;
    static constexpr param generate_forall_threads = 219;
    static constexpr param generate_template_threads = 220;
    static constexpr param generate_constraint_threads = 221;

    // Registers the table with the parameter store.
    static void init_map(store::i_param_manager& manager);
    static store::param_rows rows();

    // The current value of one encoder parameter, read through the shared
    // table reader (the table's default when no store is running).
    static bool get_bool(param id) { return store::read_bool(rows(), id); }
    static std::uint32_t get_uint(param id) { return store::read_uint(rows(), id); }
    static std::string get_string(param id) { return store::read_string(rows(), id); }
};

}  // namespace zb::enc
