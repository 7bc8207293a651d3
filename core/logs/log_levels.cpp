#include "core/logs/log_levels.h"

namespace zb::logs {

// Levels 9 and 10 print the labels the log readers key on: the console-only
// level reads "VERB" and the file-only level "CONSL".
const char* const c_output_level_type_name[12] = {
    "unknown", "ALERT", "CRITC", "ERROR", "WARNG", "NOTIC", "INFOR", "DEBUG", "TRACE", "VERB", "CONSL", "FILE ",
};

const char* const c_module_name[module_count] = {
    " ",    "core", "encd", "kova", "fctr", "appt", "cdst", "gsat", "ksat", "glcs",
    "mxpr", "ziru", "pbct", "plps", "linh", "antl", "penc", "pyth", "scip",
};

const char* const c_level_type_word[12] = {
    "unknown", "alert", "critical", "error", "warning", "notice",
    "info",    "debug", "trace",    "console_only", "file_only", "empty",
};

const char* get_level_label(level_type level) {
    const unsigned value = static_cast<unsigned>(level);
    return value >= 1 && value <= 11 ? c_output_level_type_name[value] : "unknown";
}

const char* get_module_name(module_type module) {
    const unsigned id = static_cast<unsigned>(module);
    return id < static_cast<unsigned>(module_count) ? c_module_name[id] : " ";
}

level_type get_level_type_from_string(const std::string& text) {
    for (unsigned value = 0; value < 12; ++value) {
        if (text == c_level_type_word[value]) return static_cast<level_type>(value);
    }
    return level_type::unknown;
}

}  // namespace zb::logs
