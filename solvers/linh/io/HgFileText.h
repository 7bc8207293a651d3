#pragma once
// Text pieces of the model file writers, formatted without the locale and
// without fixed buffers that could cut a long name.
#include <charconv>
#include <cmath>
#include <string>

namespace linh {

// `value` as printf's "%.15g" in the C locale would write it; with
// `force_sign` a "+" before a value without a minus sign ("%+.15g").
inline void appendDouble15(std::string& out, double value, bool force_sign = false) {
    if (force_sign && !std::signbit(value)) out.push_back('+');
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    out.append(text, result.ptr);
}

// `name` left-aligned in a field of `width` characters ("%-8s" for 8); a
// longer name is written whole.
inline void appendPadded(std::string& out, const std::string& name, size_t width) {
    out += name;
    if (name.size() < width) out.append(width - name.size(), ' ');
}

}  // namespace linh
