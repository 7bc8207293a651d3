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

// The shortest text that reads back (strtod) to exactly the same double;
// infinities and NaN as "inf", "-inf" and "nan".
inline std::string shortest_double_text(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace zb::store::detail
