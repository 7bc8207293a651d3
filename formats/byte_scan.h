#pragma once
// Word-at-a-time byte searches of the text readers: eight bytes are tested
// with one 64-bit operation where a plain loop would test them one by one.

#include <cstdint>
#include <cstring>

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

// True when the byte at `p` ends a line: a LF, or a CR that no LF follows
// (CR-LF is one line break, counted at its LF; a lone CR is one too).
inline bool is_line_break(const char* text, std::uint64_t p, std::uint64_t size) {
    return text[p] == '\n' || (text[p] == '\r' && (p + 1 == size || text[p + 1] != '\n'));
}

// The length of the line break at `p`: 2 for a CR-LF, 1 for a LF or a lone
// CR, 0 when the byte at `p` ends no line. A byte-by-byte reader that passes
// the whole length at once sees every line end as one break.
inline std::uint64_t line_break_length(const char* text, std::uint64_t p, std::uint64_t size) {
    if (text[p] == '\n') return 1;
    if (text[p] != '\r') return 0;
    return p + 1 < size && text[p + 1] == '\n' ? 2 : 1;
}

}  // namespace zb::byte_scan
