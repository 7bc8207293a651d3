#pragma once
// zb::stru: stateless helpers over std::string shared by the whole system.
//
//   - paths: directory, file name and extension ("/" and "\" both separate);
//   - line scanning of whole texts held in memory (configuration and model
//     files), splitting, cropping, ASCII case folding and replacing;
//   - the command-line key map;
//   - number scanners. Every scanner takes a `bool& error` that it always
//     writes: false on success, true on failure.
//
// Nothing here logs or throws (only allocation errors can escape), and every
// function is reentrant.

#include <charconv>
#include <cstddef>
#include <system_error>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/static_string.h"
#include "core/base/zb_vector.h"

namespace zb {

// The exact powers of ten 10^0 .. 10^22.
inline constexpr double c_pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

namespace stru {

// ---- paths -----------------------------------------------------------------

// Position just after the last "/" or "\" of the path, 0 without separator.
std::size_t get_directory_name_pos(const std::string& path);
// The file-name part; true when it is not empty.
bool get_file_name_from_path(const std::string& path, std::string& name);
// The directory part with its last separator; true when it is not empty.
bool get_directory_from_path(const std::string& path, std::string& directory);
// Cuts the path before its last "." when that dot lies inside the file name
// (a leading dot of a hidden file does not count).
void crop_file_extension(std::string& path);
// The lower-cased text after the last dot of the file name; false (and an
// empty output) when there is none or the name ends in the dot.
bool get_file_extension(const std::string& path, std::string& extension);
// The file name without its extension; false when the path has no file name.
bool get_file_name_without_ext(const std::string& path, std::string& name);

// ---- texts -----------------------------------------------------------------

// Removes blanks, TABs, LFs and CRs at both ends.
void crop_spaces(std::string& text);
// Removes leading characters found in `leading` and trailing ones found in
// `trailing`.
void crop_braces(std::string& text, const std::string& leading, const std::string& trailing);
void do_upper_case_string(std::string& text);
void do_lower_case_string(std::string& text);
// Same length and equal after folding A-Z to lower case.
bool case_insensitive_compare(const std::string& a, const std::string& b);
// Replaces every occurrence of `pattern`; an inserted replacement is never
// searched again.
void replace_string(std::string& text, const std::string& pattern, const std::string& replacement);
// Appends the pieces of `text` between delimiters (line breaks also end a
// piece, runs of delimiters count as one, leading blanks are dropped).
void split_string(const std::string& text, char delimiter, std::vector<std::string>& pieces);

// Reads the line that starts at `pos` (after skipping line breaks and, with
// `skip` set, blanks and TABs) and swallows the line breaks and `stop`
// characters that follow it. `line_breaks` counts the line breaks passed over (LF, CR-LF or a lone CR);
// `breaks_before`, when given, those before the line (the line's number is
// that many past the one `pos` is on). Returns the position where the next
// call starts; at or beyond the end of the text it returns size() - 1
// (unsigned) with an empty line.
unsigned long long get_next_line(const std::string& text, unsigned long long pos, std::string& line,
                                 unsigned long long& line_breaks, char stop, bool skip,
                                 unsigned long long* breaks_before = nullptr);

// The number (from 1) of the line that `position` of `text` is on: one past
// the line breaks (LF, CR-LF, a lone CR) before it (a position past the end counts them all).
std::size_t line_of_position(std::string_view text, std::size_t position);

// The line numbers of positions in one text for a reader that moves forward:
// each call counts only the line feeds since the position of the call before,
// so the calls of a whole pass cost one scan of the text. A position before
// the last one asked is counted again from the start. The text must outlive
// the counter and not change while it is in use.
class line_counter {
public:
    explicit line_counter(std::string_view text = {}) : m_text(text) {}
    void reset(std::string_view text) {
        m_text = text;
        m_position = 0;
        m_line = 1;
    }
    // As line_of_position(text, position).
    std::size_t line_of(std::size_t position);

private:
    std::string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_line = 1;
};

// Appends the values as "%d" joined by `delimiter`.
void int_vector_to_string(std::string& text, const zb_vector<int>& values, const char* delimiter);

// Widens each byte (read as signed char); false for an empty text.
bool wstr_from_string(const std::string& text, std::wstring& wide);
// No UTF-8 decoding is provided: clears the output, returns false.
bool wstr_from_utf8(const std::string& text, std::wstring& wide);
// No narrowing is provided: clears the output, returns false.
bool str_from_wstring(const std::wstring& wide, std::string& text);

// Turns a command line into a key map: "arg0" is the program, "-key value",
// "-key=value" and bare words (keys with empty values). The first occurrence
// of a key wins. False (and an empty map) when there is no argument.
bool parse_cmd_args(int argc, char** argv, std::map<std::string, std::string>& args);
// The same pairs in the order they are written, repeated keys included
// ("arg0" first); empty when there is no argument.
std::vector<std::pair<std::string, std::string>> list_cmd_args(int argc, char** argv);

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond
// U+10FFFF). `valid` is the length of the well-formed part before the first
// fault (the whole size when there is none); `fault` the index of the byte
// that breaks it; `truncated` is set when the bytes end inside a character.
struct utf8_check {
    std::size_t valid = 0;
    std::size_t fault = 0;
    bool truncated = false;
};
utf8_check check_utf8(const char* data, std::size_t size);

// ---- scanners of whole texts ----------------------------------------------

// true/1/yes/y/on and false/0/no/n/off, any case, surrounding white space ignored.
bool scan_bool(std::string text, bool& error);
// Decimal integers; surrounding white space and one leading "+" are ignored.
// 0 with the error set when no digit converts or the value does not fit;
// the value of the leading digits with the error set when characters remain.
int scan_int(const std::string& text, bool& error);
long long scan_int64(const std::string& text, bool& error);

namespace detail {
// Crops white space, drops one leading "+", converts with std::from_chars.
template <typename T>
T scan_integer(const std::string& source, bool& error) {
    std::string text(source);
    crop_spaces(text);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    T value = 0;
    const std::from_chars_result result = std::from_chars(begin, end, value, 10);
    if (result.ec != std::errc()) {
        error = true;
        return 0;
    }
    error = result.ptr != end;
    return value;
}
}  // namespace detail

template <unsigned int N>
int scan_int(const static_string_t<N>& text, bool& error) {
    return scan_int(std::string(text.c_str(), text.size()), error);
}

template <typename T>
T scan_number(std::string text, bool& error) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "scan_number reads integer types");
    return detail::scan_integer<T>(text, error);
}

// C-locale strtod syntax (decimal, hexadecimal, inf, nan); range errors and
// trailing characters set the error.
double scan_double(const std::string& text, bool& error);

// ---- fast scanners over a line buffer -------------------------------------

// Read buffer[first..last] (last included) from right to left without
// copying: trailing blanks are skipped, a blank or TAB left of the number ends
// it. At most 19 digits and no overflow of a signed 64-bit value. Positions
// are taken as 32-bit signed values.
long long fast_scan_int(const char* buffer, unsigned long long first, unsigned long long last, bool& error);
// Same, with an optional decimal point and no exponent.
double fast_scan_double(const char* buffer, unsigned long long first, unsigned long long last, bool& error);

}  // namespace stru
}  // namespace zb
