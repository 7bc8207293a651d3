#pragma once
// The two rules every text reader of the system holds, whatever its format:
// a UTF-8 byte order mark at the start of a file is no part of its text (an
// editor writes one unseen), and a line ends at a LF, a CR-LF or a lone CR
// (a file written on an old Mac ends its lines with CR alone; a reader that
// waits for a LF would take the whole file for one line).

#include <cstddef>
#include <string_view>

namespace zb::text {

// The UTF-8 encoding of U+FEFF, which some editors put first in a file.
inline constexpr std::string_view c_utf8_byte_order_mark = "\xEF\xBB\xBF";

// The length of the byte order mark `text` begins with: 3, or 0 for none.
constexpr std::size_t byte_order_mark_length(std::string_view text) {
    return text.substr(0, c_utf8_byte_order_mark.size()) == c_utf8_byte_order_mark ? c_utf8_byte_order_mark.size() : 0;
}

// True when the byte at `p` of `text` ends a line: a LF, or a CR that no LF
// follows (a CR-LF is one line break, counted at its LF).
constexpr bool is_line_break(std::string_view text, std::size_t p) {
    return p < text.size() && (text[p] == '\n' || (text[p] == '\r' && (p + 1 == text.size() || text[p + 1] != '\n')));
}

// The length of the line break at `p`: 2 for a CR-LF, 1 for a LF or a lone
// CR, 0 when the byte at `p` begins no line break. A reader that passes the
// whole length at once sees every line end as one break.
constexpr std::size_t line_break_length(std::string_view text, std::size_t p) {
    if (p >= text.size()) return 0;
    if (text[p] == '\n') return 1;
    if (text[p] != '\r') return 0;
    return p + 1 < text.size() && text[p + 1] == '\n' ? 2 : 1;
}

// True for the bytes a line break is made of (LF, CR): a reader that scans
// to a line's end stops at either.
constexpr bool is_line_break_byte(char c) { return c == '\n' || c == '\r'; }

// For a reader that takes its text one byte at a time: true when the byte
// `next` after the line break byte `taken` belongs to the same break (the LF
// of a CR-LF), so that the reader takes it too and counts one line.
constexpr bool line_break_goes_on(char taken, int next) { return taken == '\r' && next == '\n'; }

}  // namespace zb::text
