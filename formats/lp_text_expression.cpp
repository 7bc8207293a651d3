// Expressions of the LP text reader: the quadratic part in square brackets,
// the split into terms, each term's coefficient and names, and the consumers
// that put the terms into the objective, its quadratic part or a row.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <cstring>

#include "core/base/stru.h"
#include "core/base/chars.h"
#include "formats/reader_log.h"
#include "formats/lp_text_parser.h"
#include "model/lp_storage.h"

namespace zb::kova {

namespace {

// Marks a column that has no term yet in the row being gathered (see add_new_cell).
constexpr u64 c_npos = ~u64{0};
// Equals the capacity of the name fields of expr_unit; longer names are cut to it.
constexpr u64 c_name_limit = 250;

// The characters the format reads as operators: "^*[]<>=:/+-".
bool is_operator_char(char c) {
    switch (c) {
        case '^': case '*': case '[': case ']': case '<': case '>': case '=': case ':': case '/': case '+': case '-':
            return true;
        default:
            return false;
    }
}

using zb::is_blank;
using zb::is_digit;
// Brackets, "/", ":" and the comparison signs do not end a name; they stay in it and
// check_var_name warns about them.
bool is_name_end(char c) { return is_blank(c) || c == '*' || c == '^'; }

// Returns `end` when the rest is blank, so callers compare with the end before they read a
// character.
u64 skip_blanks(std::string_view text, u64 pos, u64 end) {
    while (pos < end && is_blank(text[pos])) ++pos;
    return pos;
}

bool has_non_blank(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return !is_blank(c); });
}

// A "+" or "-" at `pos` that belongs to a number's exponent, as in 1.5e-3.
bool is_exponent_sign(const std::string& text, u64 pos) {
    // The test reads two characters back and one ahead. In "1.5e-3" the sign is at 4, with "e" at
    // 3, "5" at 2 and "3" at 5, so it belongs to the number; in "2 e - 3 x" a blank stands before
    // the sign and it separates terms.
    if (pos < 2 || pos + 1 >= text.size()) return false;
    const char e = text[pos - 1];
    const char before = text[pos - 2];
    return (e == 'e' || e == 'E') && (is_digit(before) || before == '.') && is_digit(text[pos + 1]);
}

// End of a number's exponent "e[+-]digits" that starts at `pos`, or `pos`
// when there is none there.
u64 exponent_end(std::string_view text, u64 pos, u64 end) {
    if (pos >= end || (text[pos] != 'e' && text[pos] != 'E')) return pos;
    u64 q = pos + 1;
    if (q < end && (text[q] == '+' || text[q] == '-')) ++q;
    // Without a digit the "e" begins a name: "2e x" is not an exponent, while in "2e1x" the
    // exponent ends before "x" and the coefficient is 20.
    if (q >= end || !is_digit(text[q])) return pos;
    while (q < end && is_digit(text[q])) ++q;
    return q;
}

// "nan", "inf" or "infinity" in any letter case: words that read as numbers
// that are not finite, never as variable names of an expression.
bool is_non_finite_word(std::string_view word) {
    std::string lower(word);
    // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

// Number text of the summed-coefficient message.
static_string_t<42> coef_text(double value) { return zb::lp::number_text(value, "%g"); }

}  // namespace

// Splits a statement in two: the bracketed part is cut out of `text`, then the remaining linear
// terms go to the objective or to the row `name` through a consumer. The bracketed part is read
// for the objective and refused for a row. `text` is changed by the call.
bool ibm_lp_parser::parse_full_expression(std::string& text, const name_string& name, bool is_objective) {
    // The objective branch lowers the counter for its messages, so each way out of that branch has
    // to put this value back.
    const u64 saved_line_number = line_number;
    if (is_objective) {
        // The objective is read when the next keyword arrives; its messages
        // show the gathered text and the line before the keyword.
        current_line = text;
        line_pos = 0;
        // The counter is unsigned; at 0 the decrement would wrap around.
        if (line_number > 0) --line_number;
    }

    // A sign with no term after it: the text was cut short, or a term is
    // missing.
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    // Tested on the whole text because parsing_expression ignores a sign at the very end: "2 x +"
    // would otherwise read as 2 x. A blank text has no last character and goes on as an expression
    // without terms.
    if (last != std::string::npos && (text[last] == '+' || text[last] == '-')) {
        READER_LOG(error,
                   "Expression <%s> of <%s> ends with the sign <%c> in %s file: a term is missing. \t__ Info: %s",
                   get_clipped_text(text), name, text[last], parser_name, get_position_text());
        line_number = saved_line_number;
        return false;
    }

    std::string quad_text;
    quadratic_scale scale;
    const bool bracket_ok = extract_quadratic_part(text, quad_text, scale);

    // A malformed bracketed part leaves text that would only give
    // follow-on messages: the statement fails without reading it.
    bool result = false;
    if (bracket_ok && is_objective) {
        // The linear terms are read before the bracketed part, so new variables outside the
        // brackets get the lower column numbers even when the brackets come first in the file.
        result = parsing_expression(text, [this](const expr_unit& unit) { return add_new_objective_item(unit); });
    } else if (bracket_ok) {
        result = parsing_expression(text, [this, &name](const expr_unit& unit) { return add_new_cell(name, unit); });
    }

    if (is_objective) {
        // Runs even when a linear term failed, so faults of both parts are logged in one pass.
        if (bracket_ok && !quad_text.empty() && !parse_quadratic_part(quad_text, scale)) {
            READER_LOG(error, "Error parsing quadratic expression: \"%s\". Row name <%s>", get_clipped_text(quad_text),
                       name);
            result = false;
        }
        line_number = saved_line_number;
    } else if (!quad_text.empty()) {
        // The model holds no quadratic rows: a row with a bracketed part is
        // refused rather than read without it.
        READER_LOG(error, "Quadratic coefficients in constraint <%s> is not supported. Expression: \"%s\"", name,
                   get_clipped_text(quad_text));
        result = false;
    }
    return result;
}

// Moves the bracketed part with its sign and factor out of `text`. From "x - [ 2 x ^ 2 ] / 2 + y"
// it leaves "x + y", puts " 2 x ^ 2 " into `quad_text` and sets the sign to -1 and the factor to 2
// with `divide` on. False means the part is malformed; `text` is cut even then, and the caller
// must not read it.
bool ibm_lp_parser::extract_quadratic_part(std::string& text, std::string& quad_text, quadratic_scale& scale) {
    quad_text.clear();
    scale = quadratic_scale{};
    const std::size_t open = text.find('[');
    // No bracket is the usual case and a success with an empty `quad_text`.
    if (open == std::string::npos) return true;
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string::npos) {
        READER_LOG_AS("parse_full_expression", error, "Symbol ']' after symbol '[' (pos = %zu) not found!",
                      static_cast<std::size_t>(open));
        return true;
    }

    const u64 n = text.size();
    bool ok = true;
    // The sign before the bracket belongs to the whole bracketed part and
    // leaves the text with it: "x - [ 2 x ^ 2 ] / 2" is x - x^2. Anything
    // else before the bracket (a coefficient, a name) would be read as a term
    // of its own.
    u64 cut_begin = open;
    u64 before = open;
    while (before > 0 && is_blank(text[before - 1])) --before;
    if (before > 0 && (text[before - 1] == '+' || text[before - 1] == '-')) {
        cut_begin = before - 1;
        if (text[cut_begin] == '-') scale.sign = -1.0;
        // As before a term, the sign between the parts may come before
        // this one ("x - - [ ... ]" adds the part); a third sign is an
        // error.
        const auto sign_before = [&](u64 at) {
            while (at > 0 && is_blank(text[at - 1])) --at;
            return at > 0 && (text[at - 1] == '+' || text[at - 1] == '-') ? at - 1 : std::string::npos;
        };
        // In "x - - [ ... ]" the nearer minus sets the sign to -1 and this one turns it back to
        // +1; both are cut, so no stray sign stays among the linear terms.
        const u64 between = sign_before(cut_begin);
        if (between != std::string::npos) {
            cut_begin = between;
            if (text[between] == '-') scale.sign = -scale.sign;
        }
        // Looks one sign further back: "x + - - [ ... ]" is refused here.
        if (between != std::string::npos && sign_before(between) != std::string::npos) {
            READER_LOG_AS("parsing_expression", error,
                          "Unexpected sign [%c] (pos: %zu) in expression \"%s\". \t__ Info: %s", text[before - 1],
                          static_cast<std::size_t>(before - 1), get_clipped_text(text), get_position_text());
            ok = false;
        }
    } else if (before > 0) {
        READER_LOG_AS("parse_full_expression", error,
                      "Symbol '[' (pos = %zu) follows <%c>, not a sign '+' or '-'. Expression: \"%s\"",
                      static_cast<std::size_t>(open), text[before - 1], get_clipped_text(text));
        ok = false;
    }

    u64 cut_end = close + 1;
    const u64 op = skip_blanks(text, close + 1, n);
    if (op < n && (text[op] == '/' || text[op] == '*')) {
        u64 q = op + 1;
        while (q < n && (is_digit(text[q]) || text[q] == '.' || is_blank(text[q]))) ++q;
        // An exponent counts only when it touches the digits: "/ 2e3" divides by 2000, while in "/
        // 2 e3" the scan ended on a blank and "e3" is refused below as text without a sign.
        if (q > op + 1 && (is_digit(text[q - 1]) || text[q - 1] == '.')) q = exponent_end(text, q, n);
        std::string factor_text = text.substr(op + 1, q - op - 1);
        stru::crop_spaces(factor_text);
        bool error = false;
        const double value = stru::scan_double(factor_text, error);
        // Set before the value is judged, so a faulty factor is cut away with the brackets as
        // well.
        cut_end = q;
        if (error || std::isnan(value)) {
            READER_LOG_AS("parse_full_expression", error,
                          "Factor <%s> after symbol ']' (pos = %zu) is not a number. Expression: \"%s\"", factor_text,
                          static_cast<std::size_t>(close), get_clipped_text(text));
            ok = false;
        } else if (text[op] == '/') {
            if (zb::lp::is_near_zero(value)) {
                READER_LOG_AS("parse_full_expression", error,
                              "Divisor after symbol ']' (pos = %zu) is zero. Expression: \"%s\"",
                              static_cast<std::size_t>(close), get_clipped_text(text));
                ok = false;
            } else {
                scale.factor = value;
                scale.divide = true;
            }
        } else {
            // Zero is allowed as a multiplier, unlike as a divisor: the scaled terms become 0 and
            // add_new_quad_objective_item drops them.
            scale.factor = value;
        }
    }
    // Terms may follow the bracketed part, each with its sign; only one
    // bracketed part is allowed.
    const u64 next = skip_blanks(text, cut_end, n);
    // Text such as "y" in "[ x ^ 2 ] / 2 y" would join the linear terms once the part is cut.
    // Testing `ok` first keeps one fault from being reported several times.
    if (ok && next < n && text[next] != '+' && text[next] != '-') {
        READER_LOG_AS("parse_full_expression", error,
                      "Symbol ']' (pos = %zu) is followed by <%c>, not by a sign '+' or '-'. Expression: \"%s\"",
                      static_cast<std::size_t>(close), text[next], get_clipped_text(text));
        ok = false;
    }
    const std::size_t second = text.find('[', cut_end);
    if (ok && second != std::string::npos) {
        READER_LOG_AS("parse_full_expression", error,
                      "Second part in square brackets (pos = %zu): an expression holds one quadratic part. "
                      "Expression: \"%s\"",
                      static_cast<std::size_t>(second), get_clipped_text(text));
        ok = false;
    }
    // Taken before the erase, because `open` and `close` are positions in the uncut text.
    std::string content = text.substr(open + 1, close - open - 1);
    if (has_non_blank(content)) quad_text.swap(content);
    text.erase(cut_begin, cut_end - cut_begin);
    return ok;
}

// Works in two steps: the terms are first summed per column pair in `quad_terms`, then each sum is
// merged with what the storage already holds. The merge also runs after a failed term, and the
// result still reports the failure.
bool ibm_lp_parser::parse_quadratic_part(const std::string& quad_text, const quadratic_scale& scale) {
    quad_terms.clear();
    const bool ok = parsing_expression(quad_text, [this, &scale](const expr_unit& unit) {
        expr_unit scaled = unit;
        // For "- [ 4 x * y ] / 2" this gives -1 * (4 / 2) = -2. Dividing directly avoids the
        // second rounding that a multiplication by 1 / factor would bring.
        scaled.coef = scale.sign * (scale.divide ? unit.coef / scale.factor : unit.coef * scale.factor);
        return add_new_quad_objective_item(scaled);
    });
    for (const auto& [key, sum] : quad_terms) {
        const double existing = storage->get_objective_quad_item(key.first, key.second);
        const double total = sum + existing;
        if (zb::lp::is_non_zero(total)) {
            storage->set_objective_quad_item(key.first, key.second, total);
        } else if (zb::lp::is_non_zero(existing)) {
            // The sum cancels a stored coefficient, for example 2 and -2: the cell is removed
            // instead of being kept as a zero.
            storage->objective_quad.delete_cell_now(key.first, key.second);
        }
    }
    quad_terms.clear();
    return ok;
}

// Cuts the text at its signs and hands each term to `consumer`. The two kinds of failure differ: a
// term that cannot be read ends the scan at once, while a term the consumer refuses only makes the
// result false and the later terms are still read. Terms consumed before a failure are not taken
// back.
bool ibm_lp_parser::parsing_expression(const std::string& text, const term_consumer& consumer) {
    if (!consumer) {
        READER_LOG(error, "Expression unit function is empty (invalid)! Expression: \"%s\"", get_clipped_text(text));
        return false;
    }
    bool result = true;
    const u64 n = text.size();
    u64 pos = 0;
    expr_unit unit;
    while (pos < n) {
        pos = skip_blanks(text, pos, n);
        if (pos >= n) break;
        double sign = 1.0;
        if (text[pos] == '+' || text[pos] == '-') {
            if (text[pos] == '-') sign = -1.0;
            ++pos;
            // A sign of the coefficient may follow the one between the
            // terms: "2 x + -3 y" is 2 x - 3 y.
            const u64 second = skip_blanks(text, pos, n);
            // At most two signs are taken per term; a third one leaves an empty term and is
            // reported below.
            if (second < n && (text[second] == '+' || text[second] == '-')) {
                if (text[second] == '-') sign = -sign;
                pos = second + 1;
            }
        }
        pos = skip_blanks(text, pos, n);
        u64 term_end = pos;
        while (term_end < n) {
            const char c = text[term_end];
            // A sign ends the term unless it sits in an exponent, so "2e-3 x - y" splits into
            // "2e-3 x " and "- y".
            if ((c == '+' || c == '-') && !is_exponent_sign(text, term_end)) break;
            ++term_end;
        }
        if (term_end == pos) {
            // A sign at the very end is ignored; a sign right after a sign is
            // reported and starts the next term.
            if (pos >= n) break;
            READER_LOG(error, "Unexpected sign [%c] (pos: %zu) in expression \"%s\". \t__ Info: %s", text[pos],
                       static_cast<std::size_t>(pos), get_clipped_text(text), get_position_text());
            // The loop still advances: `pos` is on a sign, which the next pass takes as the start
            // of its term.
            continue;
        }
        if (!parse_term(text, pos, term_end, sign, unit)) return false;
        if (!consumer(unit)) result = false;
        pos = term_end;
    }
    return result;
}

// Reads the slice from `first` up to `last`, whose leading signs are already taken into `sign`.
// "3.5e1 x * y" with the sign -1 gives the coefficient -35 and the names "x" and "y". Once the
// unit is filled, surplus names are logged but do not make the result false.
bool ibm_lp_parser::parse_term(const std::string& text, u64 first, u64 last, double sign, expr_unit& unit) {
    // The caller reuses one unit for all terms; without the reset a second name would carry over
    // into the next term.
    unit.coef = 0.0;
    unit.name1.clear();
    unit.name2.clear();
    const std::string_view term = std::string_view(text).substr(first, last - first);
    const u64 n = term.size();

    // The coefficient: digits and points with an optional exponent; a term
    // with nothing else is a constant.
    double coef = 1.0;
    u64 pos = 0;
    while (pos < n && (is_digit(term[pos]) || term[pos] == '.')) ++pos;
    // Without digits the coefficient stays 1, so "- x" is -1 times x.
    if (pos > 0) {
        pos = exponent_end(term, pos, n);
        const std::from_chars_result read = std::from_chars(term.data(), term.data() + pos, coef);
        // The conversion must use up the whole number: "1.2.3" stops after "1.2", a lone "." has
        // no digits and "1e999" is out of range, and all three are errors.
        const bool error = read.ec != std::errc() || read.ptr != term.data() + pos;
        const u64 after = skip_blanks(term, pos, n);
        // A second number after a blank, as in "2 3 x", is an error rather than a product or a
        // name.
        if (error || (after < n && (is_digit(term[after]) || term[after] == '.'))) {
            READER_LOG_AS("parsing_expression", error,
                          "Coefficient in string \"%s\" is not a number (pos: %zu)! \t__ Info: %s", std::string(term),
                          static_cast<std::size_t>(first), get_position_text());
            return false;
        }
        pos = after;
        if (pos >= n) {
            // A lone number, such as "5" after a minus, becomes the coefficient -5 with the
            // constant marker, which the consumers recognise through is_constant.
            unit.coef = sign * coef;
            unit.name2 = expr_unit::c_constant_marker;
            return true;
        }
    }

    // The name runs to a blank, tab, "*" or "^". A comma may sit inside a
    // name (the format allows it: y(1,2), ship_('A',_'d1')); one that starts
    // the name is a decimal comma ("1,5 x") or a list ("x ,y"), no name.
    const u64 name_start = pos;
    if (name_start < n && term[name_start] == ',') {
        READER_LOG(error, "Commas ',' are not allowed in numbers or at the start of variable names. (pos = %zu)",
                   static_cast<std::size_t>(first + name_start));
        return false;
    }
    u64 name_end = name_start;
    while (name_end < n && !is_name_end(term[name_end])) ++name_end;
    // Also reached by "2 * x": the text after the coefficient begins with "*", which ends the name
    // before it starts.
    if (name_end == name_start) {
        READER_LOG_AS("parsing_expression", error, "Variable name in string \"%s\" is empty (pos: %zu)! \t__ Info: %s",
                      std::string(term), static_cast<std::size_t>(first + name_start), get_position_text());
        return false;
    }

    // A square: "^" followed by the exponent 2.
    bool square = false;
    // The search starts after the first character of the name, since a term beginning with "^" has
    // already failed as an empty name.
    const std::size_t caret = term.find('^', name_start + 1);
    if (caret != std::string::npos) {
        const u64 digits = skip_blanks(term, caret + 1, n);
        if (digits >= n || !is_digit(term[digits])) {
            READER_LOG_AS("parsing_expression", error,
                          "Power of variable after symbol '^' (pos: %zu) is not a number. String \"%s\" \t__ Info: %s",
                          static_cast<std::size_t>(first + caret), std::string(term), get_position_text());
            return false;
        }
        u64 power_end = digits;
        while (power_end < n && !is_blank(term[power_end])) ++power_end;
        bool error = false;
        const int power = stru::scan_int(std::string(term.substr(digits, power_end - digits)), error);
        // Only squares have a place in a quadratic objective, so "x ^ 3" and "x ^ 1" fail here.
        if (error || power != 2) {
            READER_LOG_AS("parsing_expression", error,
                          "Power of variable (%d) is not equal to 2. String \"%s\" (pos: %zu) \t__ Info: %s", power,
                          std::string(term), static_cast<std::size_t>(first + name_start), get_position_text());
            return false;
        }
        square = true;
    }

    // Only a warning: the name is cut to 250 characters, and two names that agree in those become
    // the same variable.
    if (name_end - name_start > c_name_limit) {
        READER_LOG_AS("parsing_expression", warning, "Variable name is too long (%d > %d limit): %s",
                      static_cast<int>(name_end - name_start), static_cast<int>(c_name_limit),
                      get_clipped_text(term.substr(name_start)));
    }
    // The whole word is compared, so "inf x" is refused while "info" and "nano" remain ordinary
    // names.
    if (is_non_finite_word(term.substr(name_start, name_end - name_start))) {
        READER_LOG_AS("parsing_expression", error,
                      "Coefficient <%s> in string \"%s\" is not a finite number (pos: %zu)! \t__ Info: %s",
                      std::string(term.substr(name_start, name_end - name_start)), std::string(term),
                      static_cast<std::size_t>(first + name_start), get_position_text());
        return false;
    }
    // The name is passed with its length, because a string_view into the statement is not
    // terminated where the name ends.
    unit.name1.setn(term.data() + name_start,
                    static_cast<unsigned int>(std::min<u64>(name_end - name_start, c_name_limit)));
    check_var_name(unit.name1);

    if (square) {
        // The same name twice is the sign of a square for the consumers, which compare `name2`
        // with `name1`.
        unit.name2 = unit.name1;
        u64 rest = name_end;
        // Steps over the "^ 2" itself; anything left after it, like "y" in "x ^ 2 y", is reported.
        while (rest < n && (is_digit(term[rest]) || term[rest] == '*' || term[rest] == '^' || is_blank(term[rest]))) {
            ++rest;
        }
        if (rest < n) {
            READER_LOG_AS("parsing_expression", error,
                          "Too many variables in one item {%s} of %s file: <%s>^2 and {%s} (pos: %zu) are ignored. "
                          "\t__ Info: %s",
                          std::string(term), parser_name, unit.name1, std::string(term.substr(rest)),
                          static_cast<std::size_t>(first + rest), get_position_text());
        }
    } else {
        u64 second = name_end;
        while (second < n && (is_blank(term[second]) || term[second] == '*' || term[second] == '^')) ++second;
        if (second < n && term[second] == ',') {
            READER_LOG(error, "Commas ',' are not allowed in numbers or at the start of variable names. (pos = %zu)",
                       static_cast<std::size_t>(first + second));
            return false;
        }
        // "x * y" and "x y" give the same product; with nothing left, `name2` stays empty and the
        // term is linear.
        if (second < n) {
            u64 second_end = second;
            while (second_end < n && !is_name_end(term[second_end])) ++second_end;
            if (second_end - second > c_name_limit) {
                READER_LOG_AS("parsing_expression", warning, "Second variable name is too long (%d > %d): %s",
                              static_cast<int>(second_end - second), static_cast<int>(c_name_limit),
                              get_clipped_text(term.substr(second)));
            }
            if (is_non_finite_word(term.substr(second, second_end - second))) {
                READER_LOG_AS("parsing_expression", error,
                              "Coefficient <%s> in string \"%s\" is not a finite number (pos: %zu)! \t__ Info: %s",
                              std::string(term.substr(second, second_end - second)), std::string(term),
                              static_cast<std::size_t>(first + second), get_position_text());
                return false;
            }
            unit.name2.setn(term.data() + second,
                            static_cast<unsigned int>(std::min<u64>(second_end - second, c_name_limit)));
            check_var_name(unit.name2);
            u64 rest = second_end;
            while (rest < n && (is_blank(term[rest]) || term[rest] == '*')) ++rest;
            if (rest < n) {
                READER_LOG_AS("parsing_expression", error,
                              "Too many variables in one item {%s} of %s file: <%s>, <%s> and {%s} (pos: %zu) are "
                              "ignored. \t__ Info: %s",
                              std::string(term), parser_name, unit.name1, unit.name2, std::string(term.substr(rest)),
                              static_cast<std::size_t>(first + rest), get_position_text());
            }
        }
    }
    unit.coef = sign * coef;
    return true;
}

// Reports just the first operator character of a name and changes nothing: "x/2" stays one name,
// with a warning for "/" at position 1.
void ibm_lp_parser::check_var_name(const name_string& name) const {
    const char* text = name.c_str();
    std::size_t bad = 0;
    while (bad < name.size() && !is_operator_char(text[bad])) ++bad;
    if (bad == name.size()) return;
    READER_LOG(
        warning,
        "Variable name <%s> has invalid character [%c] (pos: %d) for %s format. Name is used as is. \t__ Info: %s",
        name, text[bad], static_cast<int>(bad), parser_name, get_position_text());
}

// Finds a variable's column or appends one. The storage and `col_map` have to grow together here:
// a column missing from the map would be created a second time when its name comes up again.
zb::u64 ibm_lp_parser::get_new_var(const name_string& name, bool& existed) {
    const u64 found = col_map.find(view(name));
    if (found != name_index_table::npos) {
        existed = true;
        return found;
    }
    existed = false;
    const u64 column = storage->add_var(name);
    col_map.insert(view(name), column);
    return column;
}

bool ibm_lp_parser::add_new_objective_item(const expr_unit& unit) {
    if (unit.is_constant()) {
        // Constants add up in the offset, so several of them may stand in one objective.
        storage->add_objective_offset(unit.coef);
        return true;
    }
    if (!unit.name2.empty()) {
        if (unit.name2 == unit.name1) {
            READER_LOG(error,
                       "Objective item has squared variable <%s> outside [ ] brackets in %s file. Power is ignored. "
                       "\t__ Info: %s",
                       unit.name1, parser_name, get_position_text());
        } else {
            READER_LOG(error,
                       "Objective item has more than one variable: <%s> and <%s> outside [ ] brackets in %s file. Only "
                       "<%s> is used. \t__ Info: %s",
                       unit.name1, unit.name2, parser_name, unit.name1, get_position_text());
        }
    }
    bool existed = false;
    const u64 column = get_new_var(unit.name1, existed);
    double coef = unit.coef;
    const double previous = storage->get_objective_coef(column);
    // A known variable whose objective coefficient is still zero, for instance after "0 x", is not
    // treated as a duplicate.
    const bool summed = existed && zb::lp::is_non_zero(previous);
    if (summed) {
        READER_LOG(warning, "Variable <%s> is duplicated in objective function! Prev coef = %f __ Info: %s", unit.name1,
                   previous, get_position_text());
        // From here `coef` is the total, not the increment: "2 x + 3 x" hands 5 to the storage.
        coef += previous;
    }
    if (zb::lp::is_non_zero(coef)) {
        storage->add_objective_item(column, coef);
    } else if (summed) {
        // The terms cancelled, as in "2 x - 2 x"; without this write the earlier 2 would remain in
        // the objective.
        storage->objective[column] = 0.0;
    }
    return true;
}

bool ibm_lp_parser::add_new_quad_objective_item(const expr_unit& unit) {
    // Tested before the names are looked up, so a zero product creates no columns, unlike a zero
    // linear term.
    if (zb::lp::is_near_zero(unit.coef)) return true;
    if (unit.is_constant()) {
        // The unit is already scaled by parse_quadratic_part: "[ 6 ] / 2" adds 3 to the offset.
        storage->add_objective_offset(unit.coef);
        return true;
    }
    if (unit.name2.empty()) {
        READER_LOG(
            error,
            "Quad item with variable <%s> inside [ ] brackets has no second variable in %s file. Item is skipped. "
            "\t__ Info: %s",
            unit.name1, parser_name, get_position_text());
        return false;
    }
    bool existed = false;
    const u64 i = get_new_var(unit.name1, existed);
    const u64 j = get_new_var(unit.name2, existed);
    // Putting the larger column first makes x * y and y * x share one entry: columns 1 and 4 give
    // the key (4, 1) in either order.
    quad_terms[{std::max(i, j), std::min(i, j)}] += unit.coef;
    return true;
}

bool ibm_lp_parser::add_new_cell(const name_string& a_row_name, const expr_unit& unit) {
    u64 row = current_row;
    // The terms of a statement usually belong to the current row, and comparing its name saves a
    // map search. The bounds test comes first because `current_row` may not be a valid index.
    if (row >= storage->get_row_count() || view(storage->row_infos[row].name) != view(a_row_name)) {
        row = row_map.find(view(a_row_name));
        if (row == name_index_table::npos) {
            READER_LOG(error, "There is no row (equation) with this name <%s> in %s file! \t__ Info: %s", a_row_name,
                       parser_name, get_position_text());
            return false;
        }
    }
    if (unit.is_constant()) {
        zb::lp::row_info& info = storage->row_infos[row];
        // A constant moves to the other side of the relation with its sign turned: x + 3 <= 10
        // means x <= 7, so -3 goes to both borders.
        info.add_left_border(-unit.coef);
        info.add_right_border(-unit.coef);
        return true;
    }
    if (!unit.name2.empty()) {
        if (unit.name2 == unit.name1) {
            READER_LOG(
                error,
                "Item of row <%s> has squared variable <%s> in %s file. Quadratic constraints are not supported, "
                "power is ignored. \t__ Info: %s",
                a_row_name, unit.name1, parser_name, get_position_text());
        } else {
            READER_LOG(error,
                       "Item of row <%s> has more than one variable: <%s> and <%s> in %s file. Only <%s> is used. \t__ "
                       "Info: %s",
                       a_row_name, unit.name1, unit.name2, parser_name, unit.name1, get_position_text());
        }
    }
    bool existed = false;
    // Looked up before the zero test, so "0 x" still makes the variable known to the model
    // although it gives no cell.
    const u64 column = get_new_var(unit.name1, existed);
    if (zb::lp::is_near_zero(unit.coef)) return true;

    // `place` is indexed by column, and get_new_var may just have added one; the new slots start
    // as "no term yet".
    if (row_terms.place.size() < storage->get_col_count()) row_terms.place.resize(storage->get_col_count(), c_npos);
    const u64 place = row_terms.place[column];
    if (place == c_npos) {
        // Notes the index the term is about to take, so it must be read before the append below.
        row_terms.place[column] = row_terms.terms.size();
        row_terms.terms.emplace_back(column, unit.coef);
        return true;
    }
    double& value = row_terms.terms[place].second;
    // A sum that has cancelled to zero is filled again without a warning.
    if (zb::lp::is_non_zero(value)) {
        READER_LOG(
            warning,
            "Variable <%s> is duplicated in row <%s> of %s file: coefficients are summed (%s + %s). \t__ Info: %s",
            unit.name1, a_row_name, parser_name, coef_text(value), coef_text(unit.coef), get_position_text());
    }
    // Repeated variables share one entry: "2 x + 3 x" gives a single cell of 5.
    value += unit.coef;
    return true;
}

// Writes the gathered terms as cells of `row`. The buffer does not record which row it was filled
// for, so the caller has to flush before terms of another row are added.
void ibm_lp_parser::flush_row_cells(u64 row) {
    // Orders the cells by column. Sorting breaks the indexes kept in `place`, so the buffer must
    // be cleared before it takes another term.
    std::sort(row_terms.terms.begin(), row_terms.terms.end());
    for (const auto& [column, value] : row_terms.terms) {
        // Coefficients that cancelled, as in "x - x", leave no cell.
        if (zb::lp::is_non_zero(value)) storage->add_cell(row, column, value);
    }
    row_terms.clear();
}

}  // namespace zb::kova
