#pragma once
// The core of the `velmar` command: the command line becomes the manager's
// init key map exactly as init_arg makes it ("-key=value", "-key value",
// reserved keys "cnf", "lp" and "c"), the manager runs, and the report says
// the outcome and, for a solved model, the objective and the values.
//
// Exit codes: 0 a definite answer (or the parameter list of
// "-show_parameters=true"); 1 an error (a solver reported ERROR, the manager
// could not initialise or start, an output the parameters ask for could not
// be written after the answer); 2 bad arguments (a reserved key without a
// file name, a model or configuration file that cannot be found or read, a
// key of the command line or the configuration file that names no
// parameter, a value that does not read as its parameter's type, lies
// outside its range or is one a solver refuses); 3 no definite answer
// (UNKNOWN, TIMEOUT, ABORT); 130 the run was interrupted (Ctrl-C). Every
// non-zero code comes with a one-line reason; an error also with the run's
// first and latest error messages and the log file's path (the details).

#include <string>
#include <vector>

#include "module/base_factory.h"

namespace zb::cli {

inline constexpr int c_exit_answer = 0;
inline constexpr int c_exit_error = 1;
inline constexpr int c_exit_usage = 2;
inline constexpr int c_exit_no_answer = 3;
inline constexpr int c_exit_interrupted = 130;
// At most this many of the run's error messages go into the details.
inline constexpr std::size_t c_error_detail_limit = 5;

struct command_options {
    bool all_values = false;         // also the zero values of an LP solution
    bool console_to_stderr = true;   // the log's console lines go to standard error
};

struct command_report {
    int exit_code = c_exit_answer;
    std::vector<std::string> lines;    // for standard output: the answer only
    std::vector<std::string> details;  // for standard error, before the reason
    std::string reason;                // one line, set for every non-zero exit code
};

// The key map the command line gives (the manager's command-line parsing);
// args[0] is the program.
std::map<std::string, std::string> parse_arguments(const std::vector<std::string>& args);

// Initialises `manager` from the command line and runs it.
command_report run_command(base_factory& manager, const std::vector<std::string>& args,
                           const command_options& options = {});
// The same on a manager of its own, freed before returning. Memory that
// runs out outside the solvers (while the answer is built) ends the run with
// the report below, not an exception.
command_report run_command(const std::vector<std::string>& args, const command_options& options = {});

inline constexpr const char* c_out_of_memory_reason = "Memory allocation error: the process ran out of memory";
// The answer of a run that ran out of memory: ERROR (101) and the reason.
command_report out_of_memory_report();

}  // namespace zb::cli
