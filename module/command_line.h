#pragma once
// The core of the `velmar` command: the command line becomes the manager's
// init key map exactly as init_arg makes it ("-key=value", "-key value",
// reserved keys "cnf", "lp" and "c"), the manager runs, and the report says
// the outcome and, for a solved model, the objective and the values.
//
// Exit codes: 0 a definite answer; 1 an error (a solver reported ERROR, the
// manager could not initialise or start); 2 bad arguments (a reserved key
// without a file name, a model file that cannot be read, a key that names no
// parameter, a value that does not read as its parameter's type); 3 no definite
// answer (UNKNOWN, TIMEOUT, ABORT). Every non-zero code comes with a
// one-line reason.

#include <string>
#include <vector>

#include "module/base_factory.h"

namespace zb::cli {

inline constexpr int c_exit_answer = 0;
inline constexpr int c_exit_error = 1;
inline constexpr int c_exit_usage = 2;
inline constexpr int c_exit_no_answer = 3;

struct command_report {
    int exit_code = c_exit_answer;
    std::vector<std::string> lines;  // for standard output
    std::string reason;              // one line, set for every non-zero exit code
};

// The key map the command line gives (the manager's command-line parsing);
// args[0] is the program.
std::map<std::string, std::string> parse_arguments(const std::vector<std::string>& args);

// Initialises `manager` from the command line and runs it.
command_report run_command(base_factory& manager, const std::vector<std::string>& args);
// The same on a manager of its own, freed before returning.
command_report run_command(const std::vector<std::string>& args);

}  // namespace zb::cli
