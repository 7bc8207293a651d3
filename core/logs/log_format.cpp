#include "core/logs/log_format.h"

#include <cstring>

namespace zb::logs {

void format_date_text(short_text& out, const date_and_time& date) {
    out.combine("%04d-%02d-%02d_%02d:%02d:%02d.%03d", static_cast<int>(date.year), static_cast<int>(date.month),
                static_cast<int>(date.day), static_cast<int>(date.hour), static_cast<int>(date.minute),
                static_cast<int>(date.second), static_cast<int>(date.millisecond));
}

void format_elapsed_text(short_text& out, const date_and_time& elapsed) {
    if (elapsed.day != 0) {
        out.combine("%dd.%02d:%02d:%02d.%03d", static_cast<int>(elapsed.day), static_cast<int>(elapsed.hour),
                    static_cast<int>(elapsed.minute), static_cast<int>(elapsed.second),
                    static_cast<int>(elapsed.millisecond));
    } else {
        out.combine("%02d:%02d:%02d.%03d", static_cast<int>(elapsed.hour), static_cast<int>(elapsed.minute),
                    static_cast<int>(elapsed.second), static_cast<int>(elapsed.millisecond));
    }
}

void format_thread_marker(short_text& out, std::uint64_t thread_id) {
    out.combine("[th:%5zu]", static_cast<std::size_t>(thread_id));
}

void make_console_line(line_string& out, const line_parts& parts) {
    out.combine("(%s){%s}%s|[%s] %s", parts.elapsed, parts.label, parts.thread, parts.module, parts.text);
}

void make_file_line(line_string& out, const line_parts& parts, const file_line_flags& flags) {
    // The function field is "name(line)" right-aligned in 80 columns; a longer
    // field keeps its last 80 characters so the line number always shows.
    line_string field;
    int width = 1;
    const char* shown = " ";
    if (flags.show_function) {
        field.combine("%s(%d)", parts.function, parts.line);
        width = c_function_field_width;
        shown = field.c_str();
        if (field.size() > static_cast<unsigned>(c_function_field_width))
            shown += field.size() - static_cast<unsigned>(c_function_field_width);
    }
    if (!flags.show_elapsed) {
        out.combine("{%s}%*s%s|[%s] %s", parts.label, width, shown, parts.thread, parts.module, parts.text);
    } else if (!flags.show_date) {
        out.combine("(%s){%s}%*s%s|[%s] %s", parts.elapsed, parts.label, width, shown, parts.thread, parts.module,
                    parts.text);
    } else {
        out.combine("[%s](%s){%s}%*s%s|[%s] %s", parts.date, parts.elapsed, parts.label, width, shown, parts.thread,
                    parts.module, parts.text);
    }
}

void make_syslog_line(line_string& out, const line_parts& parts) {
    out.combine("[%s](%s){%s}|[%s] %s", parts.date, parts.elapsed, parts.label, parts.module, parts.text);
}

}  // namespace zb::logs
