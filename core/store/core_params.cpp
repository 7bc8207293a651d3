#include "core/store/core_params.h"

#include <map>

#include "core/store/param_desc.h"

namespace zb::core_param {

namespace {

using zb::store::param_desc;
using zb::store::value_type;

param_desc bool_row(const char* name, const char* default_value, const char* description) {
    return param_desc(name, default_value, "false", "true", value_type::bool_type, description);
}

param_desc string_row(const char* name, const char* default_value, const char* description) {
    return param_desc(name, default_value, "", "", value_type::string_type, description);
}

}  // namespace

void init_map(zb::store::i_param_manager& manager) {
    const std::map<param, param_desc> table = {
        {log_file_enable, bool_row("log_file_enable", "true", "Enable/disable logging to file")},
        {log_vs_enable,
         bool_row("log_vs_enable", "false", "Enable/disable logging to MS Visual Studio debug output")},
        {log_console_enable,
         bool_row("log_console_enable", "true", "Enable/disable logging to console (terminal)")},
        {log_stdout_dumped, bool_row("log_stdout_dumped", "false", "Enable/disable stdout dump to log file")},
        {log_debug_info, bool_row("log_debug_info", "false", "Enable/disable debug mode fot log system")},
        {log_func_name,
         bool_row("log_func_name", "false", "Enable/disable showing function name in log file")},
        {log_thread_id, bool_row("log_thread_id", "false", "Enable/disable showing thread ID in log file")},
        {log_time, bool_row("log_time", "true", "Enable/disable showing log time in log file")},
        {log_global_time,
         bool_row("log_global_time", "false", "Enable/disable showing log global time in log file")},
        {log_os_ext_folder, bool_row("log_os_ext_folder", "false", "Use extra OS folder")},
        {log_console_output_level,
         string_row("log_console_output_level", "info",
                    "Log level for console output (trace, debug, info, notice, warning..)")},
        {log_file_output_level,
         string_row("log_file_output_level", "info",
                    "Log level for file output (trace, debug, info, notice, warning..)")},
        {log_syslog_output_level,
         string_row("log_syslog_output_level", "info",
                    "Log level for syslog (trace, debug, info, notice, warning..)")},
        {log_file_folder, string_row("log_file_folder", "logs", "Relative path to log folder")},
        {syslog_server, string_row("syslog_server", "", "IP address or hostname of linux syslog server")},
        {show_file_load_info, bool_row("show_file_load_info", "false", "Show input file loading information")},
        {show_parameters, bool_row("show_parameters", "false", "Show all parameters")},
        {show_parameters_help,
         bool_row("show_parameters_help", "false", "Show help (description) for all parameters")},
        {input_cnf_file,
         string_row("input_cnf_file", "", "Input CNF (or WCNF) file for all (max)SAT algorithms")},
        {input_lp_file,
         string_row("input_lp_file", "",
                    "Input LP (lp, mps, zblp) file for all LP algorithms (Linear programming)")},
        {input_pcs_file, string_row("input_pcs_file", "", "Input PCS file for parameters in <1+1> algorithm")},
        {input_solut_file,
         string_row("input_solut_file", "", "Input solution file of CNF file for verification")},
        {cnf_storage_clean_clauses,
         bool_row("cnf_storage_clean_clauses", "false", "Clauses into CNF storage will be cleared")},
        {show_var_mapping,
         bool_row("show_var_mapping", "false", "Show variables mapping (index - name) when saving CNF file")},
        {py_module_mode,
         bool_row("py_module_mode", "false", "Python module mode (*.PYD, *.SO): <import brisel>")},
        {witness_interpreter_use,
         bool_row("witness_interpreter_use", "false", "Enable/disable using witness interpreter")},
    };
    manager.merge_map(table);
}

}  // namespace zb::core_param
