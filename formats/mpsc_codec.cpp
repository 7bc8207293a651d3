/*
 * Turns the printable characters of compressed MPS lines into indexes and numbers, and numbers
 * back into decimal text. Every decoder looks characters up in the table built by
 * make_char_values, which the caller keeps and passes in, so nothing is stored here between calls.
 * A number field either goes through decode_index to the caller's number table or is built as a
 * literal by int_text or decimal_text and then parsed by text_value. The decoders shorten the
 * caller's view as they read, so successive calls walk along a line.
 */
#include "formats/mpsc_codec.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace zb::kova::mpsc_codec {

namespace {

// Half of the 92 character values: one character can hold a base-46 digit and, by adding 46, also
// mark the end of the number.
constexpr std::int64_t c_base_index = 46;
constexpr std::int64_t c_base_mantissa = 92;
// A mantissa group is closed once it reaches this value.
constexpr std::int64_t c_group_limit = 100000000;
// Exponent bias of the decimal literals.
constexpr int c_exponent_bias = 50;

// Both casts matter: plain char may be signed, and a byte above 127 would otherwise index the
// table with a negative number or come back negative.
int value_of(const std::string& char_values, char c) {
    return static_cast<unsigned char>(char_values[static_cast<unsigned char>(c)]);
}

// Base-46 digits after the first one: x = x * 46 + d, closed by the first
// character whose value is 46 or more. `pos` is the index of the first
// digit to read; on success it is moved past the closing character. False
// when the text ends before the closing character or x leaves 64 bits.
bool read_base46_tail(std::string_view text, std::size_t& pos, const std::string& char_values, std::int64_t& x) {
    // The largest digit value, 92, is taken off before dividing, so x * 46 + d still fits in 64
    // bits when x equals the limit.
    constexpr std::int64_t limit = (std::numeric_limits<std::int64_t>::max() - c_outside_value) / c_base_index;
    while (pos < text.size()) {
        const int d = value_of(char_values, text[pos]);
        // The position moves before the overflow test, so a caller that drops `pos` characters
        // also drops the one that failed.
        ++pos;
        if (x > limit) return false;
        x = x * c_base_index + d;
        // The closing digit is added with its extra 46 still inside; callers subtract 46 once from
        // the result.
        if (d >= c_base_index) return true;
    }
    return false;
}

std::string int_text(std::int64_t value) {
    // A 64-bit integer needs at most 20 characters with its sign, so the conversion cannot run out
    // of room and its error code is not examined.
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

double text_value(const zb::static_string_t<42>& text) {
    // from_chars leaves the variable untouched when it fails, so unparsable or out-of-range text
    // gives 0.
    double value = 0.0;
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // A leading "-" is part of the general format; from_chars takes the
    // longest valid prefix, as strtod would, without the locale.
    std::from_chars(begin, end, value, std::chars_format::general);
    return value;
}

}  // namespace

std::string make_char_values() {
    std::string table(256, static_cast<char>(c_outside_value));
    int value = 0;
    for (int c = '!'; c <= '~'; ++c) {
        // The two skipped characters keep the outside value and do not advance the counter, so ";"
        // follows "9" directly: 24, then 25.
        if (c == ':' || c == '\\') continue;
        table[static_cast<unsigned char>(c)] = static_cast<char>(value++);
    }
    return table;
}

// Inverse of the table from make_char_values, with one step added for each skipped character
// passed.
char alphabet_char(int value) {
    int c = '!' + value;
    if (c >= ':') ++c;
    // This must follow the ":" step: value 58 starts at "[", moves to the backslash, and only then
    // moves on to "]".
    if (c >= '\\') ++c;
    return static_cast<char>(c);
}

char line_check_char(std::string_view line, const std::string& char_values) {
    std::uint32_t h = 0;
    for (const char c : line) {
        if (c == '\n') break;
        // Rotates right by one bit, the low bit returning as bit 14, then adds the value, so the
        // order of characters counts. For the line "! with a double quote before it, h goes 1,
        // then 16384; 16384 % 92 = 8, which is ")".
        h = (h >> 1) + ((h & 1u) << 14) + static_cast<std::uint32_t>(value_of(char_values, c));
    }
    return alphabet_char(static_cast<int>(h % c_alphabet_size));
}

int decode_index(std::string_view& text, const std::string& char_values, std::string& error) {
    if (text.size() < 2) {
        error = "String too short in expand_form = " + std::to_string(text.size());
        return -1;
    }
    const int v = value_of(char_values, text[0]);
    if (v >= c_base_index) {
        error = "Bad index in <" + std::string(text) + ">";
        return -1;
    }
    // The one-character form: "8" has the value 23 and gives index 0, "9" gives 1.
    if (v >= 23) {
        text.remove_prefix(1);
        return v - 23;
    }
    // The longer form: a double quote (1) followed by "P" (46) gives 1 * 46 + 46 = 92, less 46 is
    // index 46.
    std::int64_t x = v;
    std::size_t pos = 1;
    const bool closed = read_base46_tail(text, pos, char_values, x);
    const std::int64_t index = x - c_base_index;
    if (!closed || index > std::numeric_limits<int>::max()) {
        // The message is built before the prefix is dropped, so it still shows the damaged
        // characters.
        error = "Bad index in <" + std::string(text) + ">";
        text.remove_prefix(pos);
        return -1;
    }
    text.remove_prefix(pos);
    return static_cast<int>(index);
}

std::string decimal_text(const std::string& digits, int e, bool negative) {
    const int n = static_cast<int>(digits.size());
    // Position of the decimal point counted from the first digit; zero or less puts it in front of
    // them all.
    const int p = e + n;
    // Width limit for plain notation, one less for a negative number to leave room for the sign.
    const int w = negative ? 11 : 12;
    std::string text;
    if (e >= 1 && (p < w || e <= 2)) {
        // "12" with e = 3 gives "12000."; the point is written even for whole numbers.
        text = digits;
        text.append(static_cast<std::size_t>(e), '0');
        text.push_back('.');
    } else if (e <= 0 && p > 0) {
        // "1234" with e = -2 has p = 2 and gives "12.34".
        text = digits.substr(0, static_cast<std::size_t>(p));
        text.push_back('.');
        text.append(digits, static_cast<std::size_t>(p), std::string::npos);
    } else if (p == 0) {
        text = "." + digits;
    } else if (p < 0 && e > -w) {
        // "12" with e = -4 has p = -2 and gives ".0012".
        text = ".";
        text.append(static_cast<std::size_t>(-p), '0');
        text.append(digits);
    } else {
        // Exponent in the form with one digit before the point.
        const int x = p - 1;
        if (x == -10) {
            text = "." + digits + "E-9";
        } else if (x >= 10 && x <= n + 8) {
            // Keeps the exponent at 9 by moving the point right: "12345" with e = 8 has x = 12, so
            // four digits precede it, giving "1234.5E9". The bound n + 8 ensures that many digits
            // exist.
            text = digits.substr(0, static_cast<std::size_t>(x - 8));
            text.push_back('.');
            text.append(digits, static_cast<std::size_t>(x - 8), std::string::npos);
            text.append("E9");
        } else {
            // "123" with e = 20 gives "1.23E22".
            text = digits.substr(0, 1);
            text.push_back('.');
            if (n > 1) text.append(digits, 1, std::string::npos);
            text.push_back('E');
            text.append(std::to_string(x));
        }
    }
    return negative ? "-" + text : text;
}

number_field decode_number(std::string_view& text, const std::string& char_values,
                           const std::vector<zb::static_string_t<42>>& texts, const std::vector<double>& values,
                           int kmax, std::string& error) {
    number_field field;
    // An empty text reads like a byte outside the alphabet.
    const int v = text.empty() ? c_outside_value : value_of(char_values, text[0]);
    if (v < c_base_index) {
        const int index = decode_index(text, char_values, error);
        if (index < 0) return field;
        // While the table is being read kmax is -1, so each reference from one table entry to
        // another ends here.
        if (index > kmax) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "index [%d] > kmax [%d] in <", index, kmax);
            error = buffer + std::string(text) + ">";
            return field;
        }
        if (static_cast<std::size_t>(index) < texts.size() && static_cast<std::size_t>(index) < values.size()) {
            field.text = texts[static_cast<std::size_t>(index)];
            field.value = values[static_cast<std::size_t>(index)];
        } else if (index > 0) {
            // An entry of the table that the data ended before: it reads as
            // the empty text decodes.
            field.text = "-6";
            field.value = -6.0;
        }
        return field;
    }

    const std::string_view whole = text;
    if (!text.empty()) text.remove_prefix(1);
    // The 46 literal values split into 23 positive and 23 negative ones; within each half 0 to 10
    // are decimals, 11 to 16 base-46 integers, and 17 up small integers.
    int w = v - c_base_index;
    const bool negative = w >= 23;
    if (negative) w -= 23;

    std::string magnitude;
    if (w >= 17) {
        // Gives 0 to 5 for alphabet characters. An empty text has v = 92, so w = 46 - 23 = 23 and
        // the result is "-6".
        magnitude = int_text(w - 17);
    } else if (w >= 11) {
        std::int64_t x = w - 11;
        std::size_t pos = 0;
        if (!read_base46_tail(text, pos, char_values, x)) {
            error = "Bad number in <" + std::string(whole) + ">";
            text.remove_prefix(pos);
            return field;
        }
        text.remove_prefix(pos);
        magnitude = int_text(x - c_base_index);
    } else {
        // The exponent character and w + 1 mantissa digits follow.
        const std::size_t needed = static_cast<std::size_t>(w) + 2;
        if (text.size() < needed) {
            error = "Bad number in <" + std::string(whole) + ">";
            // Drops the rest of the line, so no later call starts in the middle of the damaged
            // literal.
            text.remove_prefix(text.size());
            return field;
        }
        const int e = value_of(char_values, text[0]) - c_exponent_bias;
        std::int64_t x = value_of(char_values, text[1]);
        std::int64_t high = 0;
        for (std::size_t i = 2; i < needed; ++i) {
            const int d = value_of(char_values, text[i]);
            // The limit is tested before multiplying, so a group stays below 10 to the power 10.
            if (x >= c_group_limit) {
                high = x;
                x = d;
            } else {
                x = x * c_base_mantissa + d;
            }
        }
        text.remove_prefix(needed);
        std::string digits;
        if (high == 0) {
            digits = int_text(x);
        } else {
            digits = int_text(high);
            // The second group carries a leading 1 that keeps its zeros.
            std::string tail;
            // Stops at the leading 1: x = 1005 yields 5, 0, 0 and then leaves 1, so the tail
            // appended in reverse is "005".
            while (x >= 2) {
                tail.push_back(static_cast<char>('0' + x % 10));
                x /= 10;
            }
            digits.append(tail.rbegin(), tail.rend());
        }
        field.text = decimal_text(digits, e, negative);
        // The value is parsed from the finished text, so the echoed text and the stored number
        // come from one source.
        field.value = text_value(field.text);
        return field;
    }
    field.text = negative ? "-" + magnitude : magnitude;
    field.value = text_value(field.text);
    return field;
}

}  // namespace zb::kova::mpsc_codec
