#pragma once
// Character classes of the text formats, independent of the locale (unlike
// <cctype>) and safe for any char value, negative ones included.

namespace zb {

// A space or a tab: the separators inside a line.
constexpr bool is_blank(int c) { return c == ' ' || c == '\t'; }
// A decimal digit '0'..'9'.
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace zb
