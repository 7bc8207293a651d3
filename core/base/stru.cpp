/*
 * Cuts paths, splits and cleans texts, reads command lines, checks UTF-8 and converts numbers,
 * working on the caller's strings and buffers. The path functions rest on one search for the end
 * of the directory part, and the splitter runs on the line reader, feeding each returned position
 * into the next call. Line numbers come from the same line-break test as the line reader, so the
 * two agree. Whole-text scanners crop a copy and then convert it, while the fast scanners walk a
 * buffer from right to left and copy nothing. State between calls exists just in the line counter
 * and in a C locale created once.
 */
#include "core/base/stru.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/base/chars.h"
#include "core/base/text_marks.h"

namespace zb::stru {

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Shifts by 32 within ASCII, so the result does not depend on the process locale and bytes of 0x80
// and up, such as parts of UTF-8 characters, stay as they are.
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Inserts without replacing: the first occurrence of a key wins.
void store_arg(std::map<std::string, std::string>& args, const std::string& key, const std::string& value) {
    // emplace leaves an existing entry untouched, whereas operator[] with an assignment would let
    // the last occurrence win.
    args.emplace(key, value);
}

// The C locale for strtod, so that the decimal point never follows the
// process locale that an embedding program may have set.
locale_t c_locale() {
    // Created on the first call and kept for the life of the process; the initialisation of a
    // local static is thread-safe. It is null if newlocale fails, which scan_double tests for.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Positions of the fast scanners are 32-bit signed values; both must be
// valid and ordered. `l` is then moved back over trailing blanks and TABs;
// false too when nothing else is left.
bool fast_range(const char* buffer, unsigned long long first, unsigned long long last, int& f, int& l) {
    // A position from 2^31 up to 2^32 - 1 turns negative here and is refused by the test below, as
    // f directly or as l < f.
    f = static_cast<int>(first);
    l = static_cast<int>(last);
    if (buffer == nullptr || f < 0 || l < f) return false;
    while (l >= f && is_blank(buffer[l])) --l;
    return l >= f;
}

}  // namespace

// ---- paths -----------------------------------------------------------------

std::size_t get_directory_name_pos(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t backslash = path.rfind('\\');
    std::size_t pos = 0;
    if (slash != std::string::npos) pos = slash + 1;
    // The later of the two separators wins: for "a\b/c" the slash at 3 beats the backslash at 1,
    // and the result is 4.
    if (backslash != std::string::npos && backslash + 1 > pos) pos = backslash + 1;
    return pos;
}

bool get_file_name_from_path(const std::string& path, std::string& name) {
    // A path that ends in a separator gives a position equal to its size, which substr accepts and
    // answers with an empty name.
    name = path.substr(get_directory_name_pos(path));
    return !name.empty();
}

bool get_directory_from_path(const std::string& path, std::string& directory) {
    directory = path.substr(0, get_directory_name_pos(path));
    return !directory.empty();
}

void crop_file_extension(std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return;
    // A dot in a directory name lies before the name position and a hidden file's dot lies exactly
    // on it, so "dir.x/file" and ".rc" stay whole. Just the last extension goes: "a.tar.gz"
    // becomes "a.tar".
    if (dot > get_directory_name_pos(path)) path.resize(dot);
}

bool get_file_extension(const std::string& path, std::string& extension) {
    extension.clear();
    const std::size_t dot = path.rfind('.');
    // Refuses, in this order, a path without a dot, a dot in the directory part or at the start of
    // the name, and a dot with nothing behind it. The output has been cleared by then.
    if (dot == std::string::npos || dot <= get_directory_name_pos(path) || dot + 1 >= path.size()) return false;
    extension = path.substr(dot + 1);
    do_lower_case_string(extension);
    return true;
}

bool get_file_name_without_ext(const std::string& path, std::string& name) {
    if (!get_file_name_from_path(path, name)) return false;
    // The name has no directory part any more, so the crop compares its dot with position 0 and
    // ".rc" is kept.
    crop_file_extension(name);
    return true;
}

// ---- texts -----------------------------------------------------------------

void crop_spaces(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && is_white(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && is_white(text[begin])) ++begin;
    // The tail goes first because `end` counts from the original start; erasing the front first
    // would shift it. A text of white space alone has begin == end == 0 and ends up empty.
    text.erase(end);
    text.erase(0, begin);
}

void crop_braces(std::string& text, const std::string& leading, const std::string& trailing) {
    std::size_t end = text.size();
    if (!trailing.empty()) {
        while (end > 0 && trailing.find(text[end - 1]) != std::string::npos) --end;
    }
    std::size_t begin = 0;
    // An empty set crops nothing on its side. The bound begin < end keeps the two crops from
    // overlapping when one character is in both sets.
    if (!leading.empty()) {
        while (begin < end && leading.find(text[begin]) != std::string::npos) ++begin;
    }
    text.erase(end);
    text.erase(0, begin);
}

void do_upper_case_string(std::string& text) {
    for (char& c : text) c = to_upper(c);
}

void do_lower_case_string(std::string& text) {
    for (char& c : text) c = to_lower(c);
}

bool case_insensitive_compare(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (to_lower(a[i]) != to_lower(b[i])) return false;
    }
    return true;
}

void replace_string(std::string& text, const std::string& pattern, const std::string& replacement) {
    // An empty pattern is found at each position without using up text, so the loop below would
    // not end.
    if (pattern.empty() || pattern == replacement) return;
    std::size_t pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), replacement);
        // Steps over the inserted text. Replacing "a" by "aa" would otherwise find its own output
        // again and grow the text forever.
        pos += replacement.size();
    }
}

unsigned long long get_next_line(const std::string& text, unsigned long long pos, std::string& line,
                                 unsigned long long& line_breaks, char stop, bool skip,
                                 unsigned long long* breaks_before) {
    line_breaks = 0;
    if (breaks_before != nullptr) *breaks_before = 0;
    line.clear();
    const unsigned long long size = text.size();
    // For an empty text size - 1 wraps to the largest unsigned value, so a caller's loop on pos <
    // size() ends.
    if (pos >= size) return size - 1;

    // LF, CR-LF and a lone CR each end one line.
    const auto is_break = [&](unsigned long long at) { return zb::text::is_line_break(text, at); };
    while (pos < size) {
        const char c = text[pos];
        // The CR of a CR-LF is no break by itself: it falls to the next branch and is passed over
        // uncounted, and its LF then counts the pair once.
        if (is_break(pos)) {
            ++line_breaks;
        } else if (!(c == '\r' || (skip && is_blank(c)))) {
            break;
        }
        ++pos;
    }
    // Taken before the breaks behind the line are added. For "a\r\n\nb" read from 0, the line is
    // "a", this stays 0, line_breaks ends at 2 and the returned position is 4, at "b".
    if (breaks_before != nullptr) *breaks_before = line_breaks;

    const unsigned long long start = pos;
    while (pos < size) {
        const char c = text[pos];
        if (c == '\0' || c == '\n' || c == '\r' || c == stop) break;
        ++pos;
    }
    const unsigned long long end = pos;

    // An embedded NUL ends the line like a line break does, and is swallowed
    // with the breaks that follow, so repeated calls always move forward.
    while (pos < size) {
        const char c = text[pos];
        // Unlike the loop before the line, this one leaves blanks alone; they are dropped by the
        // next call if it sets `skip`.
        if (is_break(pos)) {
            ++line_breaks;
        } else if (!(c == '\r' || c == stop || c == '\0')) {
            break;
        }
        ++pos;
    }

    line.assign(text, start, end - start);
    return pos;
}

std::size_t line_of_position(std::string_view text, std::size_t position) {
    const std::string_view before = text.substr(0, std::min(position, text.size()));
    std::size_t breaks = 0;
    for (std::size_t k = 0; k < before.size(); ++k) {
        // Tests against the whole text and not the prefix, so that a CR just before the position
        // still sees the LF behind it and is not counted as a lone CR.
        if (text::is_line_break(text, k)) ++breaks;
    }
    return 1 + breaks;
}

std::size_t line_counter::line_of(std::size_t position) {
    position = std::min(position, m_text.size());
    if (position < m_position) {
        m_position = 0;
        m_line = 1;
    }
    // A lone CR ends a line as a LF does (a CR-LF counts once, at its LF).
    for (std::size_t k = m_position; k < position; ++k) {
        if (text::is_line_break(m_text, k)) ++m_line;
    }
    m_position = position;
    return m_line;
}

void split_string(const std::string& text, char delimiter, std::vector<std::string>& pieces) {
    // An empty text adds no piece, although the loop below, which runs at least once, would add an
    // empty one.
    if (text.empty()) return;
    unsigned long long pos = 0;
    unsigned long long line_breaks = 0;
    std::string piece;
    do {
        // A run of delimiters is swallowed after a piece but not before the first: with ',' the
        // text ",a,,b" gives "", "a" and "b". Pieces are appended, so earlier contents of the
        // vector remain.
        pos = get_next_line(text, pos, piece, line_breaks, delimiter, true);
        pieces.push_back(piece);
    } while (pos < text.size());
}

void int_vector_to_string(std::string& text, const zb_vector<int>& values, const char* delimiter) {
    if (delimiter == nullptr) delimiter = "";
    char buffer[64];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i == 0) {
            std::snprintf(buffer, sizeof buffer, "%d", values[i]);
        } else {
            std::snprintf(buffer, sizeof buffer, "%s%d", delimiter, values[i]);
        }
        // Holds 42 characters of delimiter and number together. An int takes up to 11 with its
        // sign, so a delimiter of up to 31 characters is sure to fit.
        const static_string_t<42> piece(buffer);
        text.append(piece.c_str(), piece.size());
    }
}

bool wstr_from_string(const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return false;
    wide.reserve(text.size());
    // The cast to signed char gives the same result where plain char is unsigned; bytes from 0x80
    // up are sign-extended.
    for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<signed char>(c)));
    return true;
}

bool wstr_from_utf8(const std::string&, std::wstring& wide) {
    wide.clear();
    return false;
}

bool str_from_wstring(const std::wstring&, std::string& text) {
    text.clear();
    return false;
}

// A key without "=" waits in `pending` until the next argument shows whether it has a value. "prog
// -a 1 -b -c=2 file" gives arg0=prog, a=1, b="", c=2 and file="".
std::vector<std::pair<std::string, std::string>> list_cmd_args(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (argc < 1 || argv == nullptr) return pairs;
    pairs.emplace_back("arg0", argv[0] != nullptr ? argv[0] : "");

    std::string pending;
    bool has_pending = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        const std::string arg = argv[i];
        if (arg.empty()) continue;
        // Anything with a leading dash is a key, so "-n -5" yields the two keys "n" and "5"; a
        // negative value has to be written as "-n=-5". One dash is removed, and "--x" becomes the
        // key "-x".
        if (arg[0] == '-') {
            if (has_pending) pairs.emplace_back(pending, "");
            has_pending = false;
            pending.clear();
            // A lone dash adds no pair, yet it has already closed the pending key with an empty
            // value.
            if (arg.size() == 1) continue;
            const std::size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                pairs.emplace_back(arg.substr(1, equals - 1), arg.substr(equals + 1));
            } else {
                pending = arg.substr(1);
                has_pending = true;
            }
        } else if (has_pending) {
            pairs.emplace_back(pending, arg);
            has_pending = false;
            pending.clear();
        } else {
            pairs.emplace_back(arg, "");
        }
    }
    if (has_pending) pairs.emplace_back(pending, "");
    return pairs;
}

bool parse_cmd_args(int argc, char** argv, std::map<std::string, std::string>& args) {
    args.clear();
    if (argc < 1 || argv == nullptr) return false;
    // "arg0" comes first in the list, so an argument "-arg0=x" cannot replace the program name.
    for (const auto& [key, value] : list_cmd_args(argc, argv)) store_arg(args, key, value);
    return true;
}

utf8_check check_utf8(const char* data, std::size_t size) {
    utf8_check check;
    std::size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time: a model file is mostly ASCII.
        if (i + 8 <= size) {
            std::uint64_t word = 0;
            // memcpy reads the word at any alignment. The mask tests the top bit of each byte, so
            // byte order does not matter.
            std::memcpy(&word, data + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = static_cast<unsigned char>(data[i]);
        std::size_t length = 0;
        // Range allowed for the second byte; some lead bytes narrow it below. Later bytes take the
        // full 0x80 to 0xBF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong forms
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong forms
            if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
        } else {
            // Reached by stray continuation bytes, by 0xC0 and 0xC1, which could start just
            // overlong forms, and by leads above 0xF4.
            check.valid = i;
            check.fault = i;
            return check;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= size) {
                // `valid` stays at the lead byte so that the unfinished character is left out: the
                // bytes E2 82 alone give valid 0 and fault 2.
                check.valid = i;
                check.fault = size;
                check.truncated = true;
                return check;
            }
            const unsigned char byte = static_cast<unsigned char>(data[i + k]);
            const unsigned char min = k == 1 ? low : 0x80;
            const unsigned char max = k == 1 ? high : 0xBF;
            if (byte < min || byte > max) {
                check.valid = i;
                check.fault = i + k;
                return check;
            }
        }
        i += length;
    }
    check.valid = size;
    check.fault = size;
    return check;
}

// ---- scanners of whole texts ----------------------------------------------

bool scan_bool(std::string text, bool& error) {
    do_lower_case_string(text);
    crop_spaces(text);
    error = false;
    if (text == "true" || text == "1" || text == "yes" || text == "y" || text == "on") return true;
    if (text == "false" || text == "0" || text == "no" || text == "n" || text == "off") return false;
    error = true;
    return false;
}

int scan_int(const std::string& text, bool& error) { return detail::scan_integer<int>(text, error); }

long long scan_int64(const std::string& text, bool& error) { return detail::scan_integer<long long>(text, error); }

double scan_double(const std::string& source, bool& error) {
    std::string text(source);
    crop_spaces(text);
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise be taken for a new one.
    errno = 0;
    const locale_t locale = c_locale();
    const double value = locale != static_cast<locale_t>(nullptr) ? strtod_l(begin, &end, locale)
                                                                  : std::strtod(begin, &end);
    const bool range_error = errno == ERANGE;
    // Comparing with the full size also catches a NUL inside the text, where strtod stops. The
    // value is returned even when the error is set.
    error = end == begin || end != begin + text.size() || range_error;
    return value;
}

// ---- fast scanners ----------------------------------------------------------

long long fast_scan_int(const char* buffer, unsigned long long first, unsigned long long last, bool& error) {
    // Adds digits from the right with a growing place value until a sign, a blank or `first` ends
    // the number. "x -42" gives 2, then 42, then -42, and what lies left of the blank is not
    // looked at. On an error the value gathered so far is returned.
    error = false;
    int f = 0;
    int i = 0;
    if (!fast_range(buffer, first, last, f, i)) {
        error = true;
        return 0;
    }

    constexpr unsigned long long max_value = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    unsigned long long value = 0;
    unsigned long long place = 1;
    int digits = 0;
    bool negative = false;
    for (; i >= f; --i) {
        const char c = buffer[i];
        if (is_digit(c)) {
            if (digits == 19) {
                error = true;
                break;
            }
            const unsigned long long d = static_cast<unsigned long long>(c - '0');
            // Both tests divide or subtract, so they cannot overflow themselves; d != 0 guards the
            // division. 9223372036854775807 passes, while for 9223372036854775808 the last step
            // finds 223372036854775808 above the remaining 223372036854775807. The sign is not
            // known yet, so the smallest 64-bit value is refused too.
            if (d != 0 && (place > max_value / d || value > max_value - d * place)) {
                error = true;
                break;
            }
            value += d * place;
            ++digits;
            // A 19th digit uses the place 10^18, and no larger place is needed since a 20th digit,
            // even a leading zero, is an error.
            if (digits < 19) place *= 10;
        } else if (c == '+' || c == '-') {
            if (c == '-') negative = !negative;
            // A sign must open the number: "3-4" sets the error, while a sign at `first` or after
            // a blank is accepted.
            if (i - 1 >= f && !is_blank(buffer[i - 1])) error = true;
            break;
        } else if (is_blank(c)) {
            break;
        } else {
            error = true;
            break;
        }
    }
    if (digits == 0) error = true;
    const long long result = static_cast<long long>(value);
    return negative ? -result : result;
}

// Gathers the digits as if there were no point and scales once at the end: "12.5" becomes 125 with
// one decimal, then 125 / 10. An exponent is an error, since its letter is neither digit, point,
// sign nor blank.
double fast_scan_double(const char* buffer, unsigned long long first, unsigned long long last, bool& error) {
    error = false;
    int f = 0;
    int i = 0;
    if (!fast_range(buffer, first, last, f, i)) {
        error = true;
        return 0.0;
    }

    double value = 0.0;
    double place = 1.0;
    int digits = 0;
    int decimals = 0;
    bool point_seen = false;
    for (; i >= f; --i) {
        const char c = buffer[i];
        if (is_digit(c)) {
            value += static_cast<double>(c - '0') * place;
            place *= 10.0;
            ++digits;
        } else if (c == '.') {
            if (point_seen) {
                error = true;
                break;
            }
            point_seen = true;
            // Coming from the right, the digits counted so far are exactly those behind the point.
            // "5." has no decimals and ".5" has one; a lone "." fails the digit check below.
            decimals = digits;
        } else if (c == '+' || c == '-') {
            if (c == '-') value = -value;
            if (i - 1 >= f && !is_blank(buffer[i - 1])) error = true;
            break;
        } else if (is_blank(c)) {
            break;
        } else {
            error = true;
            break;
        }
    }
    if (digits == 0) error = true;

    if (decimals >= 1 && decimals <= 22) {
        // Powers up to 10^22 are exact in a double, so this division rounds once, unlike repeated
        // multiplication by the inexact 0.1.
        value /= c_pow10[decimals];
    } else if (decimals >= 23) {
        for (int k = 0; k < decimals; ++k) value *= 0.1;
    }
    return value;
}

}  // namespace zb::stru
