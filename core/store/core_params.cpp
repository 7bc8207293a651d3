/*
 * Keeps the core parameters as one constant table and serves it in two ways: init_map registers it
 * with a manager, and rows() hands it to code that only wants to read it. Both take the same
 * array, so what is registered and what is listed cannot differ. The ids come from the header; a
 * new parameter needs a constant there and a row here, and the static_assert checks the ids at
 * compile time.
 */
#include "core/store/core_params.h"

#include <array>

namespace zb::core_param {

namespace {

using zb::store::bool_row;
using zb::store::string_row;
using zb::store::word_row;

// The table in id order; ids 11 and 16 are not used.
// The levels the console and the file take (error to trace), and syslog
// (warning to trace), in lower case, as the log reads them.
constexpr const char* c_level_words = "error|warning|notice|info|debug|trace";
// The same list without "error": set_value_from_string refuses that word for
// log_syslog_output_level, while the console and file levels take it.
constexpr const char* c_syslog_level_words = "warning|notice|info|debug|trace";

// The length is deduced from the rows, 26 of them for 28 ids with two gaps. Defaults are given as
// text whatever the type, so the booleans read "true" or "false" here.
constexpr std::array c_rows = {
    bool_row(log_file_enable, "log_file_enable", "true", "Enable/disable logging to file"),
    bool_row(log_vs_enable, "log_vs_enable", "false", "Enable/disable logging to MS Visual Studio debug output"),
    bool_row(log_console_enable, "log_console_enable", "true", "Enable/disable logging to console (terminal)"),
    bool_row(log_stdout_dumped, "log_stdout_dumped", "false", "Enable/disable stdout dump to log file"),
    bool_row(log_debug_info, "log_debug_info", "false", "Enable/disable debug mode fot log system"),
    bool_row(log_func_name, "log_func_name", "false", "Enable/disable showing function name in log file"),
    bool_row(log_thread_id, "log_thread_id", "false", "Enable/disable showing thread ID in log file"),
    bool_row(log_time, "log_time", "true", "Enable/disable showing log time in log file"),
    bool_row(log_global_time, "log_global_time", "false", "Enable/disable showing log global time in log file"),
    bool_row(log_os_ext_folder, "log_os_ext_folder", "false", "Use extra OS folder"),
    word_row(log_console_output_level, "log_console_output_level", "info", c_level_words,
             "Log level for console output (trace, debug, info, notice, warning..)", false),
    word_row(log_file_output_level, "log_file_output_level", "info", c_level_words,
             "Log level for file output (trace, debug, info, notice, warning..)", false),
    word_row(log_syslog_output_level, "log_syslog_output_level", "info", c_syslog_level_words,
             "Log level for syslog (trace, debug, info, notice, warning..)", false),
    string_row(log_file_folder, "log_file_folder", "logs", "Relative path to log folder"),
    string_row(syslog_server, "syslog_server", "", "IP address or hostname of linux syslog server"),
    bool_row(show_file_load_info, "show_file_load_info", "false", "Show input file loading information"),
    bool_row(show_parameters, "show_parameters", "false", "Show all parameters"),
    bool_row(show_parameters_help, "show_parameters_help", "false", "Show help (description) for all parameters"),
    string_row(input_cnf_file, "input_cnf_file", "", "Input CNF (or WCNF) file for all (max)SAT algorithms"),
    string_row(input_lp_file, "input_lp_file", "",
               "Input LP (lp, mps, zblp) file for all LP algorithms (Linear programming)"),
    string_row(input_pcs_file, "input_pcs_file", "", "Input PCS file for parameters in <1+1> algorithm"),
    string_row(input_solut_file, "input_solut_file", "", "Input solution file of CNF file for verification"),
    bool_row(cnf_storage_clean_clauses, "cnf_storage_clean_clauses", "false",
             "Clauses into CNF storage will be cleared"),
    bool_row(show_var_mapping, "show_var_mapping", "false",
             "Show variables mapping (index - name) when saving CNF file"),
    bool_row(py_module_mode, "py_module_mode", "false", "Python module mode (*.PYD, *.SO): <import brisel>"),
    bool_row(witness_interpreter_use, "witness_interpreter_use", "false", "Enable/disable using witness interpreter"),
};

// The two gaps are where the table steps from 10 to 12 and from 15 to 17. A parameter taken out
// later has to be named in this list, or the build stops.
static_assert(zb::store::ids_contiguous(c_rows, std::array<param, 2>{11, 16}),
              "the core ids run from 1 to 28 with only 11 and 16 left out");

}  // namespace

// Has to run before a configuration is applied: until then the manager does not know these names,
// and a file that sets log_time would have it noted as an unknown key.
void init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, c_rows); }

zb::store::param_rows rows() { return c_rows; }

}  // namespace zb::core_param
