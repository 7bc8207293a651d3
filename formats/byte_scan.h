#pragma once
// Word-at-a-time byte searches of the text readers: eight bytes are tested
// with one 64-bit operation where a plain loop would test them one by one.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/base/text_marks.h"

namespace zb::byte_scan {

constexpr std::uint64_t c_ones = 0x0101010101010101ull;
constexpr std::uint64_t c_highs = 0x8080808080808080ull;

// Nonzero when one of the eight bytes of `word` is zero.
constexpr std::uint64_t has_zero_byte(std::uint64_t word) { return (word - c_ones) & ~word & c_highs; }

// Nonzero when one of the eight bytes of `word` equals `c`.
constexpr std::uint64_t has_byte(std::uint64_t word, char c) {
    return has_zero_byte(word ^ (c_ones * static_cast<unsigned char>(c)));
}

// The eight bytes of `text` from `p` as one word.
inline std::uint64_t load_word(const char* text, std::uint64_t p) {
    std::uint64_t word = 0;
    std::memcpy(&word, text + p, 8);
    return word;
}

// The position of the first LF, CR or NUL at or after `p` in a text of
// `size` bytes; `size` when there is none.
inline std::uint64_t find_line_end(const char* text, std::uint64_t p, std::uint64_t size) {
    while (p + 8 <= size) {
        const std::uint64_t word = load_word(text, p);
        if ((has_zero_byte(word) | has_byte(word, '\n') | has_byte(word, '\r')) != 0) break;
        p += 8;
    }
    while (p < size && text[p] != '\n' && text[p] != '\r' && text[p] != '\0') ++p;
    return p;
}

// The line break rules of every reader (a lone CR ends a line as a LF does).
inline bool is_line_break(const char* text, std::uint64_t p, std::uint64_t size) {
    return zb::text::is_line_break(std::string_view(text, size), p);
}

inline std::uint64_t line_break_length(const char* text, std::uint64_t p, std::uint64_t size) {
    return zb::text::line_break_length(std::string_view(text, size), p);
}

}  // namespace zb::byte_scan
