#pragma once
// The core parameters (ids 1 to 28): the application's log outputs and
// levels, the listing of parameters at start, the input files used when the
// caller hands over no model, and switches of the model types and the module.
// Their names carry no component prefix.

#include "core/services/i_param_manager.h"
#include "core/store/param_table.h"

namespace zb::core_param {

using zb::store::param;

inline constexpr param log_file_enable = 1;
inline constexpr param log_vs_enable = 2;
inline constexpr param log_console_enable = 3;
inline constexpr param log_stdout_dumped = 4;
inline constexpr param log_debug_info = 5;
inline constexpr param log_func_name = 6;
inline constexpr param log_thread_id = 7;
inline constexpr param log_time = 8;
inline constexpr param log_global_time = 9;
inline constexpr param log_os_ext_folder = 10;
inline constexpr param log_console_output_level = 12;
inline constexpr param log_file_output_level = 13;
inline constexpr param log_syslog_output_level = 14;
inline constexpr param log_file_folder = 15;
inline constexpr param syslog_server = 17;
inline constexpr param show_file_load_info = 18;
inline constexpr param show_parameters = 19;
inline constexpr param show_parameters_help = 20;
inline constexpr param input_cnf_file = 21;
inline constexpr param input_lp_file = 22;
inline constexpr param input_pcs_file = 23;
inline constexpr param input_solut_file = 24;
inline constexpr param cnf_storage_clean_clauses = 25;
inline constexpr param show_var_mapping = 26;
inline constexpr param py_module_mode = 27;
inline constexpr param witness_interpreter_use = 28;

// Registers the core table with the manager in one merge_map call.
void init_map(zb::store::i_param_manager& manager);

// The core table's rows in id order.
zb::store::param_rows rows();

}  // namespace zb::core_param
