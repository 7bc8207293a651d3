#pragma once
// Conversions between parameter values and their text forms, shared by the
// registration, the listing and the configuration file.

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "core/base/stru.h"

namespace zb::store::detail {

// Bound and default texts use exactly 1e300 / -1e300 for the infinities.
inline constexpr double infinity_text_value = 1e300;

// "true", "1", "yes", "y", "on" (any case, blanks around) are true; every
// other text is false.
inline bool scan_bool_text(const std::string& text) {
    bool error = false;
    return zb::stru::scan_bool(text, error);
}

// Decimal text with an optional "+"; the leading number of a text that goes on
// with other characters, 0 for a text that does not scan.
inline std::int64_t scan_int_text(const std::string& text) {
    bool error = false;
    return static_cast<std::int64_t>(zb::stru::scan_int64(text, error));
}

inline double scan_double_text(const std::string& text) {
    bool error = false;
    const double value = zb::stru::scan_double(text, error);
    if (value == infinity_text_value) return std::numeric_limits<double>::infinity();
    if (value == -infinity_text_value) return -std::numeric_limits<double>::infinity();
    return value;
}

// Strict readers of a value given as text (command line, configuration
// file, name -> value map): false, with `out` untouched, for a text that
// does not read whole as the type. Blanks around the text are allowed.
//
// bool: the words of scan_bool_text for true, "false", "0", "no", "n",
// "off" for false (any case).
inline bool read_bool_text(const std::string& text, bool& out) {
    bool error = false;
    const bool value = zb::stru::scan_bool(text, error);
    if (error) return false;
    out = value;
    return true;
}

// A decimal integer with an optional sign, within the signed 64-bit range.
inline bool read_int_text(const std::string& text, std::int64_t& out) {
    bool error = false;
    const long long value = zb::stru::scan_int64(text, error);
    if (error) return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

// A number of the C library's syntax without a range error; NaN is no
// value a parameter can take. The infinity texts map as scan_double_text.
inline bool read_double_text(const std::string& text, double& out) {
    bool error = false;
    const double value = zb::stru::scan_double(text, error);
    if (error || value != value) return false;
    if (value == infinity_text_value) {
        out = std::numeric_limits<double>::infinity();
    } else if (value == -infinity_text_value) {
        out = -std::numeric_limits<double>::infinity();
    } else {
        out = value;
    }
    return true;
}

// The shortest text that reads back (strtod) to exactly the same double;
// infinities and NaN as "inf", "-inf" and "nan".
inline std::string shortest_double_text(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace zb::store::detail
