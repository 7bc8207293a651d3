#pragma once
// The texts a log line is made of and the three line layouts (console, log
// file, syslog). Pure functions over their inputs, so the layouts can be
// checked without a clock or a thread.
//
//   console  (elapsed){LABEL}[th:   17]|[module] text
//   file     [date](elapsed){LABEL}<function(line) in 80 columns>[th:...]|[module] text
//   syslog   [date](elapsed){LABEL}|[module] text

#include <cstdint>

#include "core/base/static_string.h"
#include "core/base/time.h"

namespace zb::logs {

using line_string = static_string_t<2042>;
using short_text = static_string_t<42>;

// Width of the function field of file lines when function names are shown.
constexpr int c_function_field_width = 80;

// "2026-01-01_12:34:56.789"
void format_date_text(short_text& out, const date_and_time& date);

// "01:01:01.001", or "1d.01:01:01.001" once the duration reaches a day.
void format_elapsed_text(short_text& out, const date_and_time& elapsed);

// "[th:   17]": the thread id right-aligned in five columns.
void format_thread_marker(short_text& out, std::uint64_t thread_id);

// Everything a line may show; texts are never null.
struct line_parts {
    const char* date = "";
    const char* elapsed = "";
    const char* label = "";
    const char* thread = "";
    const char* module = "";
    const char* text = "";
    const char* function = "";
    int line = 0;
};

struct file_line_flags {
    bool show_function = false;
    bool show_elapsed = true;
    // Takes effect only together with show_elapsed.
    bool show_date = false;
};

void make_console_line(line_string& out, const line_parts& parts);
void make_file_line(line_string& out, const line_parts& parts, const file_line_flags& flags);
void make_syslog_line(line_string& out, const line_parts& parts);

}  // namespace zb::logs
