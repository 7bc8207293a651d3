/*
 * Reads a zblp text line by line into the shared lp_storage and judges at the end whether the
 * whole text was understood. parse_file_data cuts each line at its comment, picks a line reader by
 * the tag letter, and that reader takes its fields from left to right through get_int, get_double
 * and get_name, which hand a moving `pos` from one to the next. Parameter lines size the storage
 * and fill `counters`, so they have to come before the column and cell lines that index into it. A
 * bad line only raises m_rejected_lines; after the last line the storage is compared with the
 * declared counts.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/base/stru.h"
#include "core/base/chars.h"
#include "core/base/time.h"
#include "formats/reader_log.h"
#include "formats/zblp_parser.h"
#include "model/lp_storage.h"

namespace zb::lp {

// A letter outside the four pairs is no error here: 'U', like a stray 'x', gives unknown, and
// read_row_line stores the row with that kind.
ineq_type get_inequality_sign_type(char sign) {
    switch (sign) {
        case 'E':
        case 'e': return ineq_type::equality;
        case 'L':
        case 'l': return ineq_type::less_equal;
        case 'G':
        case 'g': return ineq_type::greater_equal;
        case 'N':
        case 'n': return ineq_type::objective;
        default: return ineq_type::unknown;
    }
}

// The default hides wrong letters, since 'f', a blank and 'z' all give floating. A caller that
// must refuse a wrong letter has to test it first, as read_column_line does.
var_type get_var_type(char letter) {
    switch (letter) {
        case 'i': return var_type::integer;
        case 'b': return var_type::binary;
        case 'm': return var_type::semi;
        case 't': return var_type::semi_int;
        default: return var_type::floating;
    }
}

}  // namespace zb::lp

namespace zb::kova {

namespace {

using zb::lp::is_non_zero;

using zb::is_blank;

// A `pos` already past the end comes back unchanged, so callers compare the result with `>=` and
// not `==`. The line readers rely on it: for a line holding just "a" they start at first + 2, one
// beyond its end.
std::uint64_t skip_blanks(std::string_view line, std::uint64_t pos) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    return pos;
}

// Every data line takes at least four bytes, so a declared count above a
// quarter of the text cannot be honest and must not size anything.
constexpr std::uint64_t c_min_line_bytes = 4;

}  // namespace

// Tags are matched in lower case only, unlike the sign letters, so "R" is an unknown tag.
tag_type get_tag(char letter) {
    switch (letter) {
        case 'p': return tag_type::tag_param;
        case 't': return tag_type::tag_objective;
        case 'r': return tag_type::tag_row;
        case 'c': return tag_type::tag_column;
        case 'a': return tag_type::tag_cell;
        default: return tag_type::tag_none;
    }
}

char get_tag_symbol(tag_type tag) {
    switch (tag) {
        case tag_type::tag_param: return 'p';
        case tag_type::tag_objective: return 't';
        case tag_type::tag_row: return 'r';
        case tag_type::tag_column: return 'c';
        case tag_type::tag_cell: return 'a';
        default: return '\0';
    }
}

// comment_char has to be set before value_delimiters is built from it, or a parameter value would
// not end at a comment.
zblp_parser::zblp_parser() {
    parser_name = "ZBLP";
    text_format = false;
    comment_char = '#';
    value_delimiters = std::string(" \t") + comment_char;
}

zblp_parser::~zblp_parser() = default;

// ---- field readers ------------------------------------------------------------

bool zblp_parser::get_int(std::int64_t& value, std::string_view line, u64& pos) const {
    value = 0;
    const u64 start = skip_blanks(line, pos);
    if (start >= line.size()) {
        // `pos` moves to the end even without a field, so a further field reader fails in the same
        // way instead of reading something twice.
        pos = start;
        return false;
    }
    u64 end = start;
    while (end < line.size() && !is_blank(line[end])) ++end;
    pos = end;
    bool error = false;
    // The scan takes the index of the last character, not one past it. `end - 1` cannot fall below
    // `start`, because the character at `start` is known not to be a blank.
    value = stru::fast_scan_int(line.data(), start, end - 1, error);
    return !error;
}

// Two kinds of failure are kept apart: false means there was no field at all, while true with
// `bad` set means a field was there but is no number. read_number turns them into different
// messages. With stop_at_bracket, "10]" is read as 10 and `pos` stays on the bracket for the
// caller to check.
bool zblp_parser::get_double(double& value, std::string_view line, u64& pos, bool& bad, bool stop_at_bracket) const {
    value = 0.0;
    bad = false;
    const u64 start = skip_blanks(line, pos);
    if (start >= line.size()) {
        pos = start;
        return false;
    }
    u64 end = start;
    while (end < line.size() && !is_blank(line[end]) && !(stop_at_bracket && line[end] == ']')) ++end;
    pos = end;
    bad = !string_to_value(line.substr(start, end - start), value);
    return true;
}

// A name runs to the next blank or quote, and the quotes around it are optional. False leaves
// `name` empty, so callers may store it after a warning. `pos` ends on the closing quote, not
// behind it.
bool zblp_parser::get_name(zb::lp::name_string& name, std::string_view line, u64& pos) const {
    name.clear();
    u64 start = skip_blanks(line, pos);
    // "" is how an unnamed row or column is written: an empty name, not a missing one.
    if (start + 1 < line.size() && line[start] == '"' && line[start + 1] == '"') {
        pos = start + 2;
        return true;
    }
    while (start < line.size() && (is_blank(line[start]) || line[start] == '"')) ++start;
    u64 end = start;
    while (end < line.size() && !is_blank(line[end]) && line[end] != '"') ++end;
    pos = end;
    if (end == start) return false;
    // A longer name is cut to the storage's capacity without a message; `pos` has already passed
    // the full text.
    const u64 length = std::min<u64>(end - start, zb::lp::c_name_capacity);
    name.setn(line.data() + start, static_cast<unsigned int>(length));
    return true;
}

// `value` is 0 on every failure. The limit of 64 characters keeps the folded copy inside the local
// buffer, so a longer text is refused even when it is a valid number.
bool zblp_parser::string_to_value(std::string_view text, double& value) const {
    value = 0.0;
    if (text.empty() || text.size() > 64) return false;
    char lower[65];
    // Folding by hand touches ASCII letters alone and does not depend on the locale. It lets "INF"
    // and "Infinity" match the lower case words below.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view word(lower, text.size());
    if (word == "inf" || word == "+inf" || word == "infinity" || word == "+infinity") {
        value = zb::lp::c_infinity;
        return true;
    }
    if (word == "-inf" || word == "-infinity") {
        value = -zb::lp::c_infinity;
        return true;
    }
    // Decimal with an optional exponent, or nan; the whole text must be used
    // and the value must be a double (no overflow).
    const char* first = word.data();
    const char* last = first + word.size();
    // std::from_chars takes no leading plus sign, so one is skipped here. The next line refuses a
    // lone "+" and a second plus, as in "++5".
    if (*first == '+') ++first;
    if (first == last || *first == '+') return false;
    double parsed = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, parsed, std::chars_format::general);
    // Both tests are needed: "1e999" is well formed but out of range and sets `ec`, while "12abc"
    // parses as 12 and is caught only because `ptr` stops before the end.
    if (result.ec != std::errc() || result.ptr != last) return false;
    value = parsed;
    return true;
}

// `pos` moves only on success. In "rows = 3 cols" the first call gives "rows" and "3" and leaves
// `pos` behind the 3; the second finds no "=" and returns false with `pos` still there, which is
// how read_param_line notices the leftover "cols".
bool zblp_parser::get_key_and_value(std::string& key, std::string& value, std::string_view line, u64& pos) const {
    key.clear();
    value.clear();
    const u64 key_start = skip_blanks(line, pos);
    if (key_start >= line.size() || line[key_start] == comment_char) return false;
    u64 key_end = key_start;
    while (key_end < line.size() && !is_blank(line[key_end]) && line[key_end] != '=') ++key_end;
    // Only blanks may stand between the key and its "=".
    const u64 equals = skip_blanks(line, key_end);
    if (key_end == key_start || equals >= line.size() || line[equals] != '=') return false;
    const u64 value_start = skip_blanks(line, equals + 1);
    u64 value_end = value_start;
    while (value_end < line.size() && value_delimiters.find(line[value_end]) == std::string::npos) ++value_end;
    key.assign(line.substr(key_start, key_end - key_start));
    value.assign(line.substr(value_start, value_end - value_start));
    pos = value_end;
    return true;
}

// Text keys are handled first, and whatever remains must carry a non-negative whole number. Keys
// match in any case. False leaves the model and the counters as they were, and the caller gives
// the warning.
bool zblp_parser::parse_param(const std::string& key_text, const std::string& value) {
    if (!storage) return false;
    std::string key(key_text);
    stru::do_lower_case_string(key);
    zb::lp::lp_storage& s = *storage;

    if (key == "name") {
        s.set_model_name(value);
        READER_LOG(info, "Model %s from %s file = %s", "name", parser_name, value);
        return true;
    }
    if (key == "objective_name") {
        s.set_objective_name(value);
        READER_LOG(info, "<%s> from %s file = %s", "objective_name", parser_name, value);
        return true;
    }
    if (key == "sense") {
        std::string sense(value);
        stru::do_lower_case_string(sense);
        // Only the two short words are taken; "maximize" is refused here although other formats
        // accept it.
        if (sense != "max" && sense != "min") return false;
        s.set_maximization(sense == "max");
        return true;
    }
    if (key == "c0") {
        bool error = false;
        const double offset = stru::scan_double(value, error);
        // A partial number would silently shift the objective.
        if (error) return false;
        s.set_objective_offset(offset);
        return true;
    }

    bool error = false;
    const std::int64_t number = stru::scan_int64(value, error);
    if (error || number < 0) return false;
    const u64 count = static_cast<u64>(number);
    // These four keys set memory sizes, so zero and oversized counts are refused. The other three
    // are only kept for check_counters, where zero is a valid declaration.
    const bool sizing = key == "rows" || key == "columns" || key == "cells" || key == "objectives";
    if (sizing) {
        if (count == 0) return false;
        // With 400 bytes of text the largest count accepted is 100. The test needs file_data to be
        // loaded still: with an empty text the limit is 0 and every sizing key is refused.
        if (count > file_data.size() / c_min_line_bytes) {
            READER_LOG(error, "%s format parsing error: <%s> count %s is larger than the file can hold. \t__ Info: %s",
                       parser_name, key, value, get_position_text());
            return false;
        }
    }
    if (key == "rows") {
        s.resize_row_infos_memory(count);
        counters.rows = count;
    } else if (key == "columns") {
        s.resize_col_infos_memory(count);
        s.update_objective_size(count);
        counters.columns = count;
    } else if (key == "cells") {
        s.reserve_cells_memory(count);
        counters.cells = count;
    } else if (key == "objectives") {
        s.update_objective_size(count);
        counters.objectives = count;
    } else if (key == "lhs") {
        counters.lhs = count;
    } else if (key == "rhs") {
        counters.rhs = count;
    } else if (key == "bounds") {
        counters.bounds = count;
    } else {
        return false;
    }
    return true;
}

// ---- checks ----------------------------------------------------------------------

zblp_parser::declared_counts zblp_parser::count_storage(const zb::lp::lp_storage& storage) {
    // Counting follows the same rules as the declared numbers, so both sides can be compared one
    // to one. Explicit zeros in the objective are not counted.
    declared_counts c;
    c.rows = storage.get_row_count();
    c.columns = storage.get_col_count();
    for (double v : storage.get_objective())
        if (is_non_zero(v)) ++c.objectives;
    for (const zb::lp::row_info& row : storage.get_row_infos()) {
        // A row [-inf L 5] adds to rhs only, [5 E 5] adds to both and [0 E 0] to neither. Written
        // as negated equalities, the tests also count a nan border.
        if (!(row.left_border == 0.0) && !(row.left_border == -zb::lp::c_infinity)) ++c.lhs;
        if (!(row.right_border == 0.0) && !(row.right_border == zb::lp::c_infinity)) ++c.rhs;
    }
    // An upper bound of 0 counts here, unlike a right border of 0 above, since only +inf means "no
    // bound". A column [0 1]b therefore adds one, and a plain [0 inf] adds none.
    for (const zb::lp::column_info& column : storage.get_col_infos())
        if (is_non_zero(column.lower_var_bound) || !(column.upper_var_bound == zb::lp::c_infinity)) ++c.bounds;
    c.cells = storage.get_cell_count();
    return c;
}

bool zblp_parser::check_counters() const {
    if (!storage) return false;
    const declared_counts s = count_storage(*storage);
    bool same = true;
    // Each `text` is used as a format with exactly two places, the declared number first. The
    // lambda records a difference and goes on, so one call reports all of them. A count the file
    // never declared is still 0 and differs as soon as the storage holds such items.
    auto compare = [&same](u64 declared, u64 stored, const char* text) {
        if (declared == stored) return;
        same = false;
        READER_LOG_AS("check_counters", warning, text, declared, stored);
    };
    compare(counters.rows, s.rows, "Checking counters: param <row count> (%zd) != storage row count (%zd)");
    compare(counters.columns, s.columns, "Checking counters: param <column count> (%zd) != storage column count (%zd)");
    compare(counters.objectives, s.objectives,
            "Checking counters: param <non-zero objective count> (%zd) != storage non-zero objective count (%zd)");
    compare(counters.lhs, s.lhs, "Checking counters: param <LHS count> (%zd) != storage non-zero LHS count (%zd)");
    compare(counters.rhs, s.rhs, "Checking counters: param <RHS count> (%zd) != storage non-zero RHS count (%zd)");
    compare(counters.bounds, s.bounds, "Checking counters: param <bound count> (%zd) != storage bound count (%zd)");
    compare(counters.cells, s.cells, "Checking counters: param cell count (%zd) != storage cell count (%zd)");
    return same;
}

// ---- lines -----------------------------------------------------------------------

void zblp_parser::reject_line() {
    // This count is what fails the read: parse_file_data returns true only when it is still 0.
    // Callers that know where in the line the trouble starts set line_pos before the call.
    ++m_rejected_lines;
    READER_LOG_AS("parse_file_data", warning,
                  "%s format: the line cannot be read, fields are missing or invalid. \t__ Info: %s", parser_name,
                  get_position_text());
}

void zblp_parser::reject_number(std::string_view text) {
    ++m_rejected_lines;
    READER_LOG_AS("parse_file_data", warning, "%s format: incorrect number <%s>. \t__ Info: %s", parser_name,
                  std::string(text), get_position_text());
}

bool zblp_parser::read_number(double& value, std::string_view line, u64& pos, bool stop_at_bracket) {
    bool bad = false;
    // The start of the field is kept before get_double moves `pos`, so that a malformed number can
    // be quoted exactly. On false the line has already been reported and counted; the caller just
    // returns and must not reject it again.
    const u64 token = skip_blanks(line, pos);
    if (!get_double(value, line, pos, bad, stop_at_bracket)) {
        reject_line();
        return false;
    }
    if (bad) {
        reject_number(line.substr(token, pos - token));
        return false;
    }
    return true;
}

void zblp_parser::read_param_line(std::string_view line, u64 pos) {
    std::string key;
    std::string value;
    while (get_key_and_value(key, value, line, pos)) {
        if (value.empty()) continue;  // an empty name is written as "name=" and means none
        // A refused pair does not end the loop: the pairs after it on the same line are still
        // applied.
        if (!parse_param(key, value)) {
            stru::do_lower_case_string(key);
            READER_LOG_AS("parse_file_data", warning,
                          "Unable to set %s input parameter at parsing: key <%s>, value <%s> \t__ Info: %s",
                          parser_name, key, value, get_position_text());
        }
    }
    // The loop stops both at the end of the line and at text that is no pair. Anything but blanks
    // from `pos` on means the second case.
    if (skip_blanks(line, pos) < line.size()) {
        line_pos = skip_blanks(line, pos);
        reject_line();
    }
}

void zblp_parser::read_objective_line(std::string_view line, u64 pos) {
    std::int64_t index = -1;
    double value = 0.0;
    if (!get_int(index, line, pos) || index < 0) {
        reject_line();
        return;
    }
    if (!read_number(value, line, pos)) return;
    // A written zero is valid but is neither stored nor counted, so the declared number of
    // objectives must leave it out.
    if (value == 0.0) return;
    zb::lp::lp_storage& s = *storage;
    const u64 column = static_cast<u64>(index);
    // Grows the objective to the column and sets it; a value within 2^-51 of
    // 0 is a zero and is not stored.
    if (s.add_objective_item(column, value)) {
        ++m_read_count;
        return;
    }
    // An index beyond the columns means a lost coefficient and fails the read. A near-zero value
    // dropped for an existing column gets the warning alone.
    if (column >= s.get_col_count()) ++m_rejected_lines;
    READER_LOG_AS("parse_file_data", warning, "Unable to set objective item: index = %zd, coef = %f __ Info: %s",
                  static_cast<long>(index), value, get_position_text());
}

// In `r 0 [-inf L 10] "c1"` the index is 0, the left border -inf, the sign less_equal, and the
// right border 10, stopping on the bracket. Nothing is stored until the whole bracket has been
// read, so a line rejected on the way leaves the row untouched.
void zblp_parser::read_row_line(std::string_view line, u64 pos) {
    std::int64_t index = -1;
    if (!get_int(index, line, pos) || index < 0) {
        reject_line();
        return;
    }
    pos = skip_blanks(line, pos);
    if (pos >= line.size() || line[pos] != '[') {
        reject_line();
        return;
    }
    ++pos;
    double left = 0.0;
    double right = 0.0;
    if (!read_number(left, line, pos)) return;
    // The sign: one letter, followed by a blank.
    const u64 sign_start = skip_blanks(line, pos);
    u64 sign_end = sign_start;
    while (sign_end < line.size() && !is_blank(line[sign_end])) ++sign_end;
    // A sign that runs to the end of the line is refused too, as no right border can follow it. An
    // unknown single letter passes and is stored as an unknown kind.
    if (sign_end >= line.size() || sign_end - sign_start != 1) {
        line_pos = sign_start;
        reject_line();
        return;
    }
    const zb::lp::ineq_type kind = zb::lp::get_inequality_sign_type(line[sign_start]);
    pos = sign_end;
    if (!read_number(right, line, pos, true)) return;
    const u64 close = line.find(']', pos);
    // The first bracket from `pos` on must be reached over blanks alone: "10 ]" is accepted and
    // "10 x]" is rejected.
    if (close == std::string_view::npos || skip_blanks(line, pos) != close) {
        line_pos = pos;
        reject_line();
        return;
    }
    pos = close + 1;
    zb::lp::name_string name;
    // A missing name costs a warning only, and the row is stored with an empty one. A name written
    // as "" succeeds and gives no warning.
    if (!get_name(name, line, pos)) {
        READER_LOG_AS("parse_file_data", warning, "Unable to get name: index = %zd __ Info: %s",
                      static_cast<long>(index), get_position_text());
    }
    zb::lp::lp_storage& s = *storage;
    if (!s.set_row_info_by_index(static_cast<u64>(index), kind, name)) {
        ++m_rejected_lines;
        READER_LOG_AS("parse_file_data", warning, "Unable to set row info: index = %zd, name <%s> __ Info: %s",
                      static_cast<long>(index), name, get_position_text());
        return;
    }
    // Borders are written only after the storage has accepted the index in the call above.
    s.set_row_borders(static_cast<u64>(index), left, right);
}

void zblp_parser::read_column_line(std::string_view line, u64 pos) {
    std::int64_t index = -1;
    if (!get_int(index, line, pos) || index < 0) {
        reject_line();
        return;
    }
    zb::lp::lp_storage& s = *storage;
    // A column line fills an existing column and does not add one. The test has to stand before
    // col_info, which is then used as a reference into the storage.
    if (static_cast<u64>(index) >= s.get_col_count()) {
        ++m_rejected_lines;
        READER_LOG_AS("parse_file_data", warning, "Invalid index column = %zd __ Info: %s", static_cast<long>(index),
                      get_position_text());
        return;
    }
    zb::lp::column_info& column = s.col_info(static_cast<u64>(index));
    pos = skip_blanks(line, pos);
    // Without a bracket the column's type and bounds are left as the storage has them, and only
    // the name is set.
    if (pos < line.size() && line[pos] == '[') {
        // "[lower upper]" directly followed by the type letter.
        const u64 close = line.find(']', pos + 1);
        if (close == std::string_view::npos) {
            line_pos = pos;
            reject_line();
            return;
        }
        // For `c 2 [0 10]i "x"` the group is "0 10", which splits into lower "0" and upper "10",
        // and the letter behind the bracket is 'i'. The group must hold exactly two fields, so
        // "[0]" and "[0 5 10]" are both rejected.
        const std::string_view group = line.substr(pos + 1, close - pos - 1);
        const u64 lower_start = skip_blanks(group, 0);
        u64 lower_end = lower_start;
        while (lower_end < group.size() && !is_blank(group[lower_end])) ++lower_end;
        const u64 upper_start = skip_blanks(group, lower_end);
        u64 upper_end = upper_start;
        while (upper_end < group.size() && !is_blank(group[upper_end])) ++upper_end;
        const char letter = close + 1 < line.size() ? line[close + 1] : ' ';
        // get_var_type would turn any unknown letter into floating without a word, so wrong
        // letters are caught here. A blank, or nothing at all after the bracket, stands for
        // floating.
        const bool known_letter = is_blank(letter) || std::string_view("fibmt").find(letter) != std::string_view::npos;
        if (lower_end == lower_start || upper_end == upper_start || skip_blanks(group, upper_end) < group.size() ||
            !known_letter) {
            line_pos = pos;
            reject_line();
            return;
        }
        double lower = 0.0;
        double upper = 0.0;
        const std::string_view lower_text = group.substr(lower_start, lower_end - lower_start);
        const std::string_view upper_text = group.substr(upper_start, upper_end - upper_start);
        // Both bounds are converted before the column is changed; a malformed upper bound must not
        // leave a new type or lower bound behind.
        if (!string_to_value(lower_text, lower)) {
            reject_number(lower_text);
            return;
        }
        if (!string_to_value(upper_text, upper)) {
            reject_number(upper_text);
            return;
        }
        // Binary sets the bounds to [0, 1]; the bracket numbers are stored after.
        column.set_var_type(zb::lp::get_var_type(letter));
        column.set_var_bound(lower, upper);
        // Skips the bracket and the type letter. When the bracket ends the line this lies beyond
        // its end, which get_name treats as a missing name.
        pos = close + 2;
    }
    zb::lp::name_string name;
    if (!get_name(name, line, pos)) {
        READER_LOG_AS("parse_file_data", warning, "Unable to get column(variable) name: index = %zd __ Info: %s",
                      static_cast<long>(index), get_position_text());
    }
    column.set_name(name);
}

// The row is read before the column, and the `||` chain stops at the first failure, so one bad
// line is rejected once.
void zblp_parser::read_cell_line(std::string_view line, u64 pos) {
    std::int64_t row = -1;
    std::int64_t col = -1;
    double value = 0.0;
    if (!get_int(row, line, pos) || row < 0 || !get_int(col, line, pos) || col < 0) {
        reject_line();
        return;
    }
    if (!read_number(value, line, pos)) return;
    // Zero cells are accepted but not stored, and check_counters compares the declared cells with
    // what is stored, so the "cells" parameter must not include them.
    if (value == 0.0) return;
    zb::lp::lp_storage& s = *storage;
    const u64 r = static_cast<u64>(row);
    const u64 c = static_cast<u64>(col);
    // Indexes are zero-based: with 3 rows, "a 3 0 5" lies outside and fails the read. The test
    // also keeps add_cell from being called with an index beyond the declared size.
    const bool inside = r < s.get_row_count() && c < s.get_col_count();
    if (inside && s.add_cell(r, c, value)) {
        ++m_read_count;
        return;
    }
    // A value within 2^-51 of 0 is a zero and may be dropped; a cell outside
    // the matrix is lost data.
    if (!inside) ++m_rejected_lines;
    READER_LOG_AS("parse_file_data", warning, "Unable to add cell (%zd; %zd), value = %f __ Info: %s",
                  static_cast<long>(row), static_cast<long>(col), value, get_position_text());
}

// ---- the read --------------------------------------------------------------------

bool zblp_parser::parse_file_data(const std::string& file_name) {
    const std::uint64_t start_time = get_system_time();
    // Cleared first, so that a failed load does not leave the success of an earlier read standing.
    is_ok = false;
    if (!load_data(file_name)) return false;
    // One parser serves many reads, so counts, positions and messages of the previous file have to
    // go before the first line; old rejected lines would otherwise fail a good file.
    reset_counters();
    data_pos = 0;
    line_pos = 0;
    line_number = 0;
    current_line.clear();
    error_text.clear();
    m_read_count = 0;
    m_rejected_lines = 0;

    unsigned long long pos = 0;
    unsigned long long breaks = 0;
    while (pos < file_data.size()) {
        data_pos = pos;
        pos = stru::get_next_line(file_data, pos, current_line, breaks, 0, false);
        line_number += breaks;
        line_pos = 0;
        if (current_line.empty()) continue;
        // The view points into current_line and is valid only until the next line is fetched, so
        // the line readers must copy what they keep.
        std::string_view line(current_line);
        const u64 first = skip_blanks(line, 0);
        if (first >= line.size()) continue;
        if (line[first] == comment_char || line.substr(first, 2) == "//") continue;
        // A comment character ends the data wherever it stands, within quotes as well, while "//"
        // counts only at the start of a line.
        const u64 comment = line.find(comment_char, first);
        if (comment != std::string_view::npos) line = line.substr(0, comment);

        const char letter = line[first];
        const tag_type tag = get_tag(letter);
        line_pos = first;
        if (tag == tag_type::tag_none) {
            ++m_rejected_lines;
            READER_LOG(warning, "Unknown tag <%c> in %s file. \t__ Info: %s", letter, parser_name, get_position_text());
            continue;
        }
        // The tag is followed by one separator; "t12 5" must not read as column 2.
        if (first + 1 < line.size() && !is_blank(line[first + 1])) {
            reject_line();
            continue;
        }
        line_pos = first + 2;
        switch (tag) {
            case tag_type::tag_param: read_param_line(line, first + 2); break;
            case tag_type::tag_objective: read_objective_line(line, first + 2); break;
            case tag_type::tag_row: read_row_line(line, first + 2); break;
            case tag_type::tag_column: read_column_line(line, first + 2); break;
            case tag_type::tag_cell: read_cell_line(line, first + 2); break;
            default: break;
        }
    }
    const std::uint64_t end_time = get_system_time();

    zb::lp::lp_storage& s = *storage;
    // The three checks run one after another into flags instead of in one `&&` chain, so a failing
    // one does not hide the warnings of the others.
    const bool cells_match = s.check_counters(static_cast<zb::lp::lp_storage::i64>(m_read_count), error_text);
    if (!cells_match) READER_LOG(warning, "%s format parsing warning: %s", parser_name, error_text);
    const bool names_ok = s.check_column_infos();
    if (!names_ok) READER_LOG(warning, "%s format: invalid column infos (column names are empty)", parser_name);
    const bool counters_ok = check_counters();

    const std::size_t data_size = file_data.size();
    // Swapping with an empty string gives the memory back, which clear() need not do. It must wait
    // until all lines are read, since parse_param limits counts by the size of this text; the size
    // for the message is saved above.
    std::string().swap(file_data);
    READER_LOG(notice, "%s parser: parsed <%zd> cells (data size = %zd bytes). Parsing duration = %s", parser_name,
               static_cast<std::size_t>(s.get_cell_count()), data_size, get_duration_text(end_time - start_time));

    // Clean lines are not enough: a text that declares and holds no cells passes check_counters
    // with 0 against 0, yet fails here because the model is incomplete.
    is_ok = cells_match && names_ok && counters_ok && m_rejected_lines == 0 && s.get_row_count() != 0 &&
            s.get_col_count() != 0 && s.get_cell_count() != 0 && s.get_objective_count() != 0;
    return is_ok;
}

}  // namespace zb::kova
