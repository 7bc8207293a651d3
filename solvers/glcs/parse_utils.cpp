/*
 * Reads DIMACS-style text one character at a time through a cursor kept in the shared reader. The
 * number readers first skip blanks and line breaks, then consume a sign, then digits, and stop at
 * the first character that does not fit. parseDouble hands its exponent to parseInt, so both share
 * the sign rule and the out-of-range mark. Failures give a zero and a log entry or a mark, never
 * an exception of their own.
 */
#include "solvers/glcs/parse_utils.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/base/text_marks.h"
#include "core/services/log.h"
#include "formats/cnf_parser.h"

namespace glcs {

StringBuffer::StringBuffer(std::shared_ptr<zb::sat::cnf_parser> input) : m_input(std::move(input)) {}

StringBuffer::~StringBuffer() {
    if (m_input) m_input->clear_data();
}

void StringBuffer::skip_whitespace() {
    while (current() == ' ' || current() == '\t' || current() == '\v') advance();
    // A LF, a CR-LF and a lone CR each end one line.
    while (current() == '\n' || current() == '\r') {
        // The character is kept before the cursor moves, because whether a break is finished
        // depends on the pair: for a CR-LF only the LF raises the line counter.
        const char taken = static_cast<char>(current());
        advance();
        if (!zb::text::line_break_goes_on(taken, current())) ++m_input->line_number;
    }
}

void StringBuffer::skip_line() {
    while (!at_end() && current() != '\n' && current() != '\r') advance();
}

bool StringBuffer::number_follows_on_line() {
    while (current() == ' ' || current() == '\t' || current() == '\v') advance();
    const int ch = current();
    return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+';
}

bool StringBuffer::eager_match(const char* word) {
    for (; *word != 0; ++word) {
        // At the end of the text current() gives 0xFF, which no ASCII keyword contains, so a
        // cut-off word fails here.
        if (current() != static_cast<unsigned char>(*word)) return false;
        advance();
    }
    return true;
}

bool StringBuffer::skip_sign() {
    const bool negative = current() == '-';
    if (negative || current() == '+') advance();
    return negative;
}

int StringBuffer::parseInt() {
    skip_whitespace();
    const bool negative = skip_sign();
    // The offending character stays at the cursor, so a caller that loops on parseInt must move
    // past it itself; the returned 0 looks the same as a real 0.
    if (current() < '0' || current() > '9') {
        ZB_LOG_AS(glcs, error, "parseInt", "Parse error (parseInt)! {1..9} Unexpected char: %c", static_cast<char>(current()));
        return 0;
    }
    // The magnitude saturates just above the 32-bit range, so a long run of
    // digits can neither wrap nor overflow; a value outside the signed
    // 32-bit range reads as 0 and marks the buffer.
    constexpr std::int64_t c_saturated = std::int64_t{1} << 32;
    std::int64_t value = 0;
    while (current() >= '0' && current() <= '9') {
        // Once saturated, further digits are still consumed, so the cursor ends after the whole
        // number.
        if (value < c_saturated) value = value * 10 + (current() - '0');
        advance();
    }
    const std::int64_t result = negative ? -value : value;
    // The sign is applied before this test, so -2147483648 is accepted while 2147483648 is not.
    // The mark stays set through later reads.
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max()) {
        m_out_of_range = true;
        m_out_of_range_value = result;
        return 0;
    }
    return static_cast<int>(result);
}

double StringBuffer::parseDouble() {
    skip_whitespace();
    if (current() == end_marker) return 0.0;
    const bool negative = skip_sign();
    if (current() < '1' || current() > '9') {
        ZB_LOG_AS(glcs, error, "parseDouble", "Parse error (parseDouble)! {1..9} Unexpected char: <%c>",
                        static_cast<char>(current()));
        return 0.0;
    }
    double mantissa = current() - '0';
    advance();
    if (current() != '.') {
        ZB_LOG_AS(glcs, error, "parseDouble", "Parse error (parseDouble)! {.} Unexpected char: <%c>",
                        static_cast<char>(current()));
        return 0.0;
    }
    advance();
    // For 2.5e3 the mantissa goes from 2 to 2 + 0.1 * 5 = 2.5, and the exponent 3 makes it 2500.
    double weight = 0.1;
    while (current() >= '0' && current() <= '9') {
        mantissa += weight * (current() - '0');
        weight /= 10.0;
        advance();
    }
    if (current() != 'e') {
        ZB_LOG_AS(glcs, error, "parseDouble", "Parse error (parseDouble)! {e} Unexpected char: %c",
                        static_cast<char>(current()));
        return 0.0;
    }
    advance();
    const int exponent = parseInt();
    const double result = mantissa * std::pow(10.0, exponent);
    return negative ? -result : result;
}

}  // namespace glcs
