#pragma once
// zb::lp::format_text: a printf-style line of at most 511 characters for the
// model layer's messages, its arguments checked against the format by the
// compiler.
//
//   const std::string line = zb::lp::format_text("row <%s> (%zd)", name, i);

#include <cstdarg>
#include <cstdio>
#include <string>

namespace zb::lp {

inline std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline std::string format_text(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

}  // namespace zb::lp
