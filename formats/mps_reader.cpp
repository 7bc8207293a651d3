// The line loop of the MPS reader: header lines, the data lines of each
// section, room reservation and the final checks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/base/ssb.h"
#include "core/base/chars.h"
#include "core/base/stru.h"
#include "core/base/time.h"
#include "formats/byte_scan.h"
#include "formats/reader_log.h"
#include "formats/mps_parser.h"
#include "formats/words/format_words.h"

namespace zb::kova {

namespace {

constexpr std::size_t c_no_pos = ~std::size_t{0};

using format_words::mps_sense_is_max;

using zb::is_blank;

// The line that starts at `pos`: line breaks before it are skipped (and
// counted), the line ends before a line feed, carriage return or NUL, and
// the breaks after it are swallowed. `line` gets its text, `start` its
// offset, `breaks_before` the line breaks before it; the result is where the
// next line begins.
std::size_t next_line(const std::string& text, std::size_t pos, std::string& line, std::size_t& start,
                      std::size_t& breaks, std::size_t& breaks_before) {
    const std::size_t size = text.size();
    const char* data = text.data();
    breaks = 0;
    while (pos < size && (data[pos] == '\n' || data[pos] == '\r')) {
        if (byte_scan::is_line_break(data, pos, size)) ++breaks;
        ++pos;
    }
    breaks_before = breaks;
    start = pos;
    pos = byte_scan::find_line_end(data, pos, size);
    line.assign(data + start, pos - start);
    while (pos < size) {
        const char c = data[pos];
        if (byte_scan::is_line_break(data, pos, size)) {
            ++breaks;
        } else if (c != '\r' && c != '\0') {
            break;
        }
        ++pos;
    }
    return pos;
}

// A plain decimal word ("-12", "0.25", "1.5e-3") converted exactly: up to
// 19 significant digits below 2^53 and a power of ten up to 22, so that one
// multiplication or division of two exact doubles gives the correctly
// rounded value, the same as the C library's conversion. False for any
// other word.
bool fast_decimal(std::string_view word, double& value) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::size_t i = 0;
    const std::size_t n = word.size();
    const bool negative = i < n && word[i] == '-';
    if (negative) ++i;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool any = false;
    for (; i < n && word[i] >= '0' && word[i] <= '9'; ++i) {
        any = true;
        if (mantissa == 0 && word[i] == '0') continue;
        if (++digits > 19) return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(word[i] - '0');
    }
    const bool point = i < n && word[i] == '.';
    if (point) {
        for (++i; i < n && word[i] >= '0' && word[i] <= '9'; ++i) {
            any = true;
            ++fraction;
            if (mantissa == 0 && word[i] == '0') continue;
            if (++digits > 19) return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(word[i] - '0');
        }
    }
    if (!any) return false;
    const bool integer = !point && i == n;
    // A whole-number word is read by the integer reader, which takes 19
    // digits at most (leading zeros included) and gives +0 for "-0".
    if (integer && n - (negative ? 1 : 0) > 19) return false;
    int exponent = 0;
    if (i < n && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        const bool minus = i < n && word[i] == '-';
        if (i < n && (word[i] == '-' || word[i] == '+')) ++i;
        if (i >= n) return false;
        for (; i < n && word[i] >= '0' && word[i] <= '9'; ++i) {
            if (exponent > 1000) return false;
            exponent = exponent * 10 + (word[i] - '0');
        }
        if (minus) exponent = -exponent;
    }
    if (i != n || mantissa >= (std::uint64_t{1} << 53)) return false;
    const int k = exponent - fraction;
    if (mantissa == 0) {
        value = negative && !integer ? -0.0 : 0.0;
        return true;
    }
    if (k < -22 || k > 22) return false;
    const double m = static_cast<double>(mantissa);
    value = k >= 0 ? m * powers[k] : m / powers[-k];
    if (negative) value = -value;
    return true;
}

// The next word of a line from `pos` (cut to 250 characters, as names are);
// false, with `pos` at the end of the line, when no word is left.
bool next_word(const std::string& line, std::size_t& pos, std::string_view& word) {
    std::size_t p = pos;
    const std::size_t size = line.size();
    const char* data = line.data();
    while (p < size && is_blank(data[p])) ++p;
    if (p >= size) {
        pos = size;
        word = std::string_view();
        return false;
    }
    const std::size_t start = p;
    // Eight bytes at a time until one of them is a blank or a TAB.
    while (p + 8 <= size) {
        const std::uint64_t w = byte_scan::load_word(data, p);
        if ((byte_scan::has_byte(w, ' ') | byte_scan::has_byte(w, '\t')) != 0) break;
        p += 8;
    }
    while (p < size && !is_blank(data[p])) ++p;
    pos = p;
    word = std::string_view(data + start, p - start < 250 ? p - start : 250);
    return true;
}

// The text a value was to be read from, for messages: the word at `pos` (the
// text as written, "inf" or "nan" say), or "no value" when the line holds no
// further word. `pos` moves past the word, so that the reading goes on
// behind it and the word is not taken as a name next.
std::string skip_value_word(const std::string& line, std::size_t& pos) {
    std::string_view word;
    if (!next_word(line, pos, word)) return "no value";
    return std::string(word);
}

// The words of a line from `pos`, at most `max_words` of them; their count.
std::size_t split_words(const std::string& line, std::size_t pos, std::string_view* words, std::size_t max_words) {
    std::size_t count = 0;
    while (count < max_words) {
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos >= line.size()) break;
        const std::size_t first = pos;
        while (pos < line.size() && !is_blank(line[pos])) ++pos;
        words[count++] = std::string_view(line).substr(first, pos - first);
    }
    return count;
}

// True when the word reads as a number the way the value fields are read.
bool is_number_word(std::string_view word) {
    if (word.empty()) return false;
    double value = 0.0;
    if (fast_decimal(word, value) || lp_parser_base::infinity_word(word, value)) return true;
    if (word[0] == '+' && word.size() > 1) {
        word.remove_prefix(1);
        if (word[0] == '+' || word[0] == '-') return false;
    }
    std::string text(word);
    bool error = false;
    if (word.find_first_of(".,eE") != std::string_view::npos) {
        stru::scan_double(text, error);
    } else {
        stru::fast_scan_int(text.data(), 0, text.size() - 1, error);
    }
    return !error;
}

// ---- fixed-column files

// Fixed-column MPS places the fields of a record line by column (0-based
// here): the code in 1-2, names in 4-11, 14-21 and 39-46, numbers in 24-35
// and 49-60. A name there may hold blanks.
struct fixed_field {
    std::size_t from;
    std::size_t length;
};
constexpr fixed_field c_fixed_names[] = {{4, 8}, {14, 8}, {39, 8}};
constexpr fixed_field c_fixed_numbers[] = {{24, 12}, {49, 12}};
// Columns between the fields, blank in a fixed-column line.
constexpr std::size_t c_fixed_gaps[] = {0, 3, 12, 13, 22, 23, 36, 37, 38, 47, 48};
constexpr std::size_t c_fixed_width = 61;
// Stands for a blank inside a name while a fixed-column line is read, so
// that the name stays one word.
constexpr char c_name_blank = c_name_blank_stand_in;

// Marks, for the messages, the read during which names may hold stand-ins;
// the mark ends with the read, however it ends.
class stand_in_scope {
public:
    stand_in_scope() { reader_names_have_stand_ins() = false; }
    ~stand_in_scope() { reader_names_have_stand_ins() = false; }
    stand_in_scope(const stand_in_scope&) = delete;
    stand_in_scope& operator=(const stand_in_scope&) = delete;
    void begin() { reader_names_have_stand_ins() = true; }
};

std::string_view field_text(std::string_view line, fixed_field field) {
    if (field.from >= line.size()) return {};
    std::string_view text = line.substr(field.from, field.length);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// How a record line stands to the fixed-column layout.
enum class fixed_fit : std::uint8_t { no, plain, blank_names };

// `line` without its line end and trailing blanks; `section` the section it
// belongs to. A record line fits when its gaps are blank, it ends within the
// last field and its number fields hold numbers where the section has them.
fixed_fit fit_fixed_layout(std::string_view line, mps_data_section section, bool bound_without_value) {
    if (line.size() > c_fixed_width || line.find('\t') != std::string_view::npos) return fixed_fit::no;
    for (const std::size_t gap : c_fixed_gaps) {
        if (gap < line.size() && line[gap] != ' ') return fixed_fit::no;
    }
    const bool rows = section == mps_data_section::rows;
    if (rows && line.size() > 12) return fixed_fit::no;
    if (!rows && line.find("'MARKER'") != std::string_view::npos) return fixed_fit::plain;
    if (!rows) {
        const std::string_view first = field_text(line, c_fixed_numbers[0]);
        if (first.empty() ? !bound_without_value : !is_number_word(first)) return fixed_fit::no;
        const std::string_view second = field_text(line, c_fixed_numbers[1]);
        if (!second.empty() && !is_number_word(second)) return fixed_fit::no;
    }
    for (const fixed_field field : c_fixed_names) {
        if (field_text(line, field).find(' ') != std::string_view::npos) return fixed_fit::blank_names;
    }
    return fixed_fit::plain;
}

// Line feeds between `from` and the first line that begins with `tag` (or
// the end of the text), and that distance in bytes.
void count_lines_until(const std::string& text, std::size_t from, const char* tag, std::size_t& lines,
                       std::size_t& bytes) {
    if (from > text.size()) from = text.size();
    // A header line starts right after a line feed.
    const std::string pattern = std::string("\n") + tag;
    const void* found = memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
    const std::size_t to = found != nullptr
                               ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + 1
                               : text.size();
    lines = static_cast<std::size_t>(std::count(text.data() + from, text.data() + to, '\n'));
    bytes = to - from;
}

// A room estimate: the line count, but never more than the bytes can hold
// as record lines nor more than `most` (beyond it the containers grow
// geometrically), so that a file of blank lines cannot make the reader
// reserve memory out of proportion to the model.
std::size_t bounded_estimate(std::size_t lines, std::size_t bytes, std::size_t most) {
    return std::min(std::min(lines, bytes / 8), most);
}

constexpr std::size_t c_most_reserved_rows = std::size_t{1} << 22;
constexpr std::size_t c_most_reserved_cells = std::size_t{1} << 24;

}  // namespace

namespace {

// True when a record line holds a blank inside one of its name fields.
bool blank_in_name_fields(std::string_view line) {
    for (const fixed_field field : c_fixed_names) {
        if (field_text(line, field).find(' ') != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

bool mps_parser::has_fixed_blank_names() const {
    // Every record line of the sections with records must fit the layout,
    // and one name at least must hold a blank: a file written in free form
    // is never read by columns.
    mps_data_section current = mps_data_section::none;
    bool blank_names = false;
    const std::string_view text(file_data);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty() || line.front() == comment_char) continue;
        if (line.front() != ' ' && line.front() != '\t') {
            std::string keyword(line.substr(0, line.find_first_of(" \t")));
            stru::do_upper_case_string(keyword);
            current = keyword == c_tag_rows      ? mps_data_section::rows
                      : keyword == c_tag_columns ? mps_data_section::columns
                      : keyword == c_tag_rhs     ? mps_data_section::rhs
                      : keyword == c_tag_ranges  ? mps_data_section::ranges
                      : keyword == c_tag_bounds  ? mps_data_section::bounds
                      : keyword == c_tag_quadobj || keyword == c_tag_qmatrix || keyword == c_tag_qsection
                          ? mps_data_section::quadobj
                          : mps_data_section::none;
            continue;
        }
        if (current == mps_data_section::none) continue;
        bool bound_without_value = false;
        if (current == mps_data_section::bounds && line.size() > 2) {
            const std::string code(field_text(line, {1, 2}));
            const mps_bound_type type = get_mps_bound_type(code.c_str());
            bound_without_value = type == mps_bound_type::fr || type == mps_bound_type::mi ||
                                  type == mps_bound_type::pl || type == mps_bound_type::bv;
        }
        const fixed_fit fit = fit_fixed_layout(line, current, bound_without_value);
        if (fit == fixed_fit::no) return false;
        if (fit == fixed_fit::blank_names) blank_names = true;
    }
    return blank_names;
}

void mps_parser::join_fixed_names(std::string& line) const {
    for (const fixed_field field : c_fixed_names) {
        if (field.from >= line.size()) break;
        const std::size_t end = std::min(line.size(), field.from + field.length);
        std::size_t first = field.from;
        while (first < end && line[first] == ' ') ++first;
        std::size_t last = end;
        while (last > first && line[last - 1] == ' ') --last;
        for (std::size_t i = first; i < last; ++i) {
            if (line[i] == ' ') line[i] = c_name_blank;
        }
    }
}

void mps_parser::restore_fixed_names() {
    const auto restored = [](const char* text) {
        std::string name(text);
        std::replace(name.begin(), name.end(), c_name_blank, ' ');
        return name;
    };
    for (zb::lp::row_info& info : storage->row_infos) {
        if (std::strchr(info.name.c_str(), c_name_blank) != nullptr) info.set_name(restored(info.name.c_str()));
    }
    for (std::size_t j = 0; j < storage->get_col_count(); ++j) {
        const char* name = storage->get_var_name(j);
        if (std::strchr(name, c_name_blank) != nullptr) storage->set_col_name_by_index(j, name_type{restored(name)});
    }
    const std::string objective = storage->get_objective_name();
    if (objective.find(c_name_blank) != std::string::npos) storage->set_objective_name(restored(objective.c_str()));
    for (std::string& note : user_notes) note = restored(note.c_str());
}

bool mps_parser::parse_file_data(const std::string& file_name) {
    if (!load_data(file_name)) return false;

    is_ok = false;
    data_pos = 0;
    line_pos = 0;
    line_number = 0;
    current_line.clear();
    error_text.clear();
    int_vars_as_binary = get_bool_param(c_param_mps_int_vars_as_binary, true);
    reset_reading_state();
    storage->set_maximization(false);
    read_state state;
    stand_in_scope stand_ins;
    const std::uint64_t start_time = zb::get_system_time();

    const std::size_t size = file_data.size();
    std::size_t pos = 0;
    // Line breaks before `pos`: a line's number is one past those before it.
    std::size_t breaks_seen = 0;
    while (pos < size) {
        std::size_t line_start = 0;
        std::size_t breaks = 0;
        std::size_t breaks_before = 0;
        pos = next_line(file_data, pos, current_line, line_start, breaks, breaks_before);
        file_line = breaks_seen + breaks_before + 1;
        breaks_seen += breaks;
        line_number = file_line;
        data_pos = line_start;
        if (current_line.empty()) continue;
        std::size_t first = 0;
        while (first < current_line.size() && is_blank(current_line[first])) ++first;
        if (first == current_line.size()) {
            line_pos = c_no_pos;
            continue;
        }
        line_pos = first;
        const char c = current_line[first];
        if (c == comment_char || (c == '/' && first + 1 < current_line.size() && current_line[first + 1] == '/')) {
            continue;
        }
        next_line_pos = pos;
        if (section == mps_data_section::endata) {
            // The model ends at ENDATA: what follows is not read.
            const std::string note =
                ssb("%s file <%s>: %s%zu)", parser_name, file_name, format_words::c_mps_text_after_end, file_line)
                    .c_str();
            READER_LOG(warning, "%s", note);
            user_notes.push_back(note);
            break;
        }
        if (first != 0) {
            // The first record line with a blank inside a name field decides
            // once whether the file is read by column: the lines before it
            // read alike either way.
            if (!fixed_decided && blank_in_name_fields(current_line)) {
                fixed_decided = true;
                fixed_names = has_fixed_blank_names();
                if (fixed_names) {
                    stand_ins.begin();
                    READER_LOG(notice,
                               "%s file <%s> has names with blanks in fixed columns: its records are read by column",
                               parser_name, file_name);
                }
            }
            if (fixed_names) join_fixed_names(current_line);
        }
        if (first == 0) {
            if (!read_header_line(current_line, state, pos)) break;
        } else if (!read_data_line(current_line, state)) {
            break;
        }
    }
    data_pos = pos;

    bool result = true;
    finish_reading(state, start_time, result);
    // The name maps index the storage the caller now owns; a large model's
    // maps would otherwise stay with the parser through the solve.
    row_map.clear();
    column_map.clear();
    return result;
}

bool mps_parser::read_header_line(const std::string& line, read_state& state, std::size_t next_pos) {
    std::size_t keyword_end = 0;
    while (keyword_end < line.size() && !is_blank(line[keyword_end])) ++keyword_end;
    std::string keyword = line.substr(0, keyword_end);
    stru::do_upper_case_string(keyword);
    if (show_load_info) {
        READER_LOG(info, "  %4s file tag : <%s> in line %d", parser_name, keyword, static_cast<int>(line_number));
    }

    if (keyword == c_tag_name) {
        std::string name = line.size() > 4 ? line.substr(4) : std::string();
        stru::crop_spaces(name);
        if (!name.empty()) {
            storage->set_model_name(name);
            if (show_load_info) READER_LOG(info, "  %4s file tag : <%s>; value = <%s>", parser_name, c_tag_name, name);
        }
        return true;
    }
    if (keyword == c_tag_obj_name || keyword == c_tag_obj_sense) {
        section = keyword == c_tag_obj_name ? mps_data_section::obj_name : mps_data_section::obj_sense;
        if (keyword_end < line.size()) {
            line_pos = keyword_end;
            return read_data_line(line, state);
        }
        return true;
    }
    if (keyword == c_tag_rows) {
        section = mps_data_section::rows;
        reserve_rows(next_pos);
    } else if (keyword == c_tag_columns) {
        section = mps_data_section::columns;
        reserve_cells(next_pos);
    } else if (keyword == c_tag_rhs) {
        section = mps_data_section::rhs;
        if (state.ranges_seen) {
            READER_LOG_INFO(warning,
                            "Section <%s> is placed after section <%s> in %s file, but it must be before it. Applied "
                            "ranges are restored.",
                            c_tag_rhs, c_tag_ranges, parser_name);
        }
    } else if (keyword == c_tag_ranges) {
        section = mps_data_section::ranges;
        state.ranges_seen = true;
    } else if (keyword == c_tag_bounds) {
        section = mps_data_section::bounds;
    } else if (keyword == c_tag_quadobj || keyword == c_tag_qmatrix) {
        section = mps_data_section::quadobj;
        quadratic_tag = keyword == c_tag_quadobj ? c_tag_quadobj : c_tag_qmatrix;
        if (show_load_info) {
            READER_LOG(info, "     LP storage : section <%s> - quadratic coefficients of objective function", keyword);
        }
    } else if (keyword == c_tag_qsection || keyword == c_tag_qcmatrix) {
        read_quadratic_row_header(line, keyword, keyword_end);
    } else if (keyword == c_tag_sos) {
        // The sets restrict the model: solved without them, the answer would
        // be that of another model.
        section = mps_data_section::sos;
        READER_LOG_INFO(error,
                        "%s section <%s> is not supported: the special ordered sets would be left out of the model, "
                        "so the file is refused.",
                        parser_name, c_tag_sos);
    } else if (keyword == c_tag_endata) {
        section = mps_data_section::endata;
    } else if (section == mps_data_section::endata) {
        // Behind the end of the model: text of another program, not read.
        READER_LOG_INFO(warning, "Unknown tag <%s> in %s file.", keyword, parser_name);
        return false;
    } else {
        // An unknown section may change the model in any way; its records
        // are not read as those of the section before it.
        section = mps_data_section::sos;
        READER_LOG_INFO(error, "Unknown section <%s> in %s file: its records cannot be read, so the file is refused.",
                        keyword, parser_name);
    }
    return true;
}

void mps_parser::read_quadratic_row_header(const std::string& line, const std::string& keyword,
                                           std::size_t keyword_end) {
    // The row whose quadratic part follows: the objective's part is read as
    // that of QUADOBJ and QMATRIX (both halves of the matrix or one give the
    // same storage), an ignored N row's part is skipped; constraint rows with
    // a quadratic part are not supported.
    section = mps_data_section::sos;
    name_type row;
    std::size_t pos = keyword_end;
    if (!get_word(row, line, pos)) {
        READER_LOG_INFO(error, "Section <%s> of %s file names no row.", keyword, parser_name);
        return;
    }
    const std::string_view name(row.c_str(), row.size());
    if (!storage->get_objective_name().empty() && name == storage->get_objective_name()) {
        section = mps_data_section::quadobj;
        quadratic_tag = c_tag_qsection;
        return;
    }
    if (ignored_map.contains(name)) {
        READER_LOG_INFO(warning, "Section <%s> of %s file is that of the ignored N row <%s>: it is skipped.", keyword,
                        parser_name, row);
        return;
    }
    if (row_map.find(name) != name_index_map::npos) {
        READER_LOG_INFO(error,
                        "Section <%s> of %s file gives row <%s> a quadratic part: quadratic constraint rows are not "
                        "supported, so the file is refused.",
                        keyword, parser_name, row);
        return;
    }
    READER_LOG_INFO(error, "Section <%s> of %s file names the row <%s>, which is not defined.", keyword, parser_name,
                    row);
}

void mps_parser::reserve_rows(std::size_t from) {
    std::size_t lines = 0;
    std::size_t bytes = 0;
    count_lines_until(file_data, from, c_tag_columns, lines, bytes);
    if (show_load_info) {
        READER_LOG(info, "     LP storage : reserve memory for row infos; rows = %zu (%zu)", lines, bytes / 16);
    }
    const std::size_t rows = bounded_estimate(lines, bytes, c_most_reserved_rows);
    storage->row_infos.reserve(storage->row_infos.size() + rows);
    row_map.reserve(row_map.size() + rows);
}

void mps_parser::reserve_cells(std::size_t from) {
    // The section is most of the file: room is estimated from the bytes left
    // (a record line takes some 24 bytes or more), without reading them
    // twice. Lines are only counted for the load report.
    const std::size_t left = from < file_data.size() ? file_data.size() - from : 0;
    if (show_load_info) {
        std::size_t lines = 0;
        std::size_t bytes = 0;
        count_lines_until(file_data, from, c_tag_rhs, lines, bytes);
        READER_LOG(info, "     LP storage : reserve memory for cells; cells = %zu (%zu); vars = %zu", lines, bytes / 50,
                   lines / 8);
    }
    const std::size_t cells = std::min(left / 24, c_most_reserved_cells);
    storage->reserve_cells_memory(storage->get_cell_count() + cells);
    storage->reserve_objective_memory(cells / 8 / 20);
    storage->col_infos.reserve(storage->col_infos.size() + cells / 8);
    column_map.reserve(column_map.size() + cells / 8);
}

bool mps_parser::read_data_line(const std::string& line, read_state& state) {
    std::string_view first_word;
    std::size_t pos = line_pos;
    if (!next_word(line, pos, first_word)) {
        line_pos = pos;
        READER_LOG_INFO(warning, "First word not found!");
        return true;
    }
    line_pos = pos;
    // The records of COLUMNS, by far the most, are read without copying names.
    if (section == mps_data_section::columns) {
        read_columns_line(line, first_word, state);
        return true;
    }
    const name_type first{std::string(first_word)};
    switch (section) {
        case mps_data_section::none:
        case mps_data_section::sos:
            return true;
        case mps_data_section::endata:
            return false;
        case mps_data_section::obj_name:
            storage->set_objective_name(first.c_str());
            state.objective_name_given = true;
            if (show_load_info) {
                READER_LOG(info, "  %4s file tag : <%s>; value = <%s>", parser_name, c_tag_obj_name, first);
            }
            return true;
        case mps_data_section::obj_sense: {
            std::string word(first.c_str());
            stru::do_upper_case_string(word);
            const std::optional<bool> maximize = mps_sense_is_max(word);
            if (maximize) {
                storage->set_maximization(*maximize);
                if (show_load_info) {
                    READER_LOG(info, "  %4s file tag : <%s>; value = <%s>", parser_name, c_tag_obj_sense, first);
                }
            } else {
                // Read as either sense, the answer would be that of another
                // model.
                READER_LOG_INFO(error, "Unknown %s word <%s> in %s file (the words are %s), so the file is refused.",
                                c_tag_obj_sense, first, parser_name, format_words::c_mps_sense_list);
            }
            return true;
        }
        case mps_data_section::rows:
            read_rows_line(line, first, state);
            return true;
        case mps_data_section::columns:
            return true;
        case mps_data_section::rhs:
            read_rhs_line(line, first, false);
            return true;
        case mps_data_section::ranges:
            read_rhs_line(line, first, true);
            return true;
        case mps_data_section::bounds:
            read_bounds_line(line, first);
            return true;
        case mps_data_section::quadobj:
            read_quadobj_line(line, first);
            return true;
    }
    return true;
}

void mps_parser::read_rows_line(const std::string& line, const name_type& first, read_state& state) {
    zb::lp::ineq_type kind = zb::lp::ineq_type::unknown;
    switch (first.front()) {
        case 'E':
        case 'e':
            kind = zb::lp::ineq_type::equality;
            break;
        case 'L':
        case 'l':
            kind = zb::lp::ineq_type::less_equal;
            break;
        case 'G':
        case 'g':
            kind = zb::lp::ineq_type::greater_equal;
            break;
        case 'N':
        case 'n':
            kind = zb::lp::ineq_type::objective;
            break;
        default: READER_LOG_INFO(warning, "Wrong inequality type (%c)", first.front()); return;
    }
    name_type name;
    std::size_t pos = line_pos;
    const bool has_name = get_word(name, line, pos);
    line_pos = pos;
    if (kind != zb::lp::ineq_type::objective) {
        if (!has_name) {
            READER_LOG_INFO(warning, "Equation name <%s> is wrong or empty in %s file!", name, parser_name);
            return;
        }
        add_row(name, kind);
        return;
    }
    // An N row named like a constraint row: add_row refuses it.
    if (has_name && row_map.contains(std::string_view(name.c_str(), name.size()))) {
        add_row(name, kind);
        return;
    }
    const std::string& objective_name = storage->get_objective_name();
    if (state.objective_name_given) {
        if (has_name && objective_name != name.c_str()) add_row(name, kind);
        return;
    }
    if (!has_name) {
        READER_LOG_INFO(warning, "Objective function name <%s> is empty in %s file!", name, parser_name);
        return;
    }
    if (objective_name.empty() || objective_name == name.c_str()) {
        storage->set_objective_name(name.c_str());
        return;
    }
    READER_LOG_INFO(warning, "Objective function already has name in %s file. First name <%s>; second name <%s>.",
                    parser_name, objective_name, name);
    add_row(name, kind);
}

double mps_parser::read_value(const std::string& line, u64& pos, bool& read, bool* bad) {
    if (bad != nullptr) *bad = false;
    // A plain decimal word is converted here, exactly as the base's number
    // reader would; every other word (signs, commas, many digits, values out
    // of the plain range, errors) goes to the base's reader with its messages.
    std::size_t p = pos;
    std::string_view word;
    if (next_word(line, p, word) && word[0] != comment_char && p - static_cast<std::size_t>(word.data() - line.data()) == word.size()) {
        double value = 0.0;
        if (fast_decimal(word, value)) {
            pos = p;
            read = true;
            return value;
        }
    }
    double value = 0.0;
    bool error = false;
    read = parse_double(value, line, pos, error);
    if (bad != nullptr) *bad = error;
    return value;
}

void mps_parser::prefetch_next_row(std::string_view column) const {
    // The first two words of the next line, if it is a record line: their
    // slots load while this line is read.
    const char* data = file_data.data();
    const std::size_t size = file_data.size();
    std::size_t p = next_line_pos;
    if (p >= size || !is_blank(data[p])) return;
    while (p < size && is_blank(data[p])) ++p;
    const std::size_t first = p;
    while (p < size && !is_blank(data[p]) && data[p] != '\n' && data[p] != '\r') ++p;
    const std::string_view next_column(data + first, p - first);
    if (!next_column.empty() && next_column != column) column_map.prefetch(next_column);
    while (p < size && is_blank(data[p])) ++p;
    const std::size_t start = p;
    while (p < size && !is_blank(data[p]) && data[p] != '\n' && data[p] != '\r' && data[p] != '\0') ++p;
    if (p > start) row_map.prefetch(std::string_view(data + start, p - start < 250 ? p - start : 250));
}

void mps_parser::read_columns_line(const std::string& line, std::string_view first, read_state& state) {
    prefetch_next_row(first);
    std::string_view row;
    std::size_t pos = line_pos;
    if (!next_word(line, pos, row)) {
        line_pos = pos;
        READER_LOG_INFO(warning, "Equation name <%s> (row) for new variable <%s> is empty in %s file!", "",
                        std::string(first), parser_name);
        return;
    }
    line_pos = pos;
    if (row.front() == '\'') {
        std::string word(row);
        stru::crop_braces(word, "{([\"'", "'\"])}");
        stru::do_upper_case_string(word);
        if (word != c_tag_marker) return;
        std::string_view mark;
        const bool has_mark = next_word(line, pos, mark);
        line_pos = pos;
        if (has_mark) {
            std::string flag(mark);
            stru::crop_braces(flag, "{([\"'", "'\"])}");
            stru::do_upper_case_string(flag);
            if (flag == "INTORG") state.integer_block = true;
            if (flag == "INTEND") state.integer_block = false;
            if (verbose_mode && state.integer_block) {
                ++state.integer_markers;
                READER_LOG(info, "%s file: marker '%s' in line %d   (Total <INT-start> markers = %zu)", parser_name,
                           flag, static_cast<int>(line_number), state.integer_markers);
            }
        }
        return;
    }

    for (int pair = 0; pair < 2; ++pair) {
        if (pair == 1) {
            pos = line_pos;
            if (!next_word(line, pos, row)) return;
            line_pos = pos;
        }
        const std::uint64_t row_hash = name_index_map::hash_of(row);
        if (pair == 1) row_map.prefetch(row_hash);
        bool read = false;
        const std::size_t value_pos = line_pos;
        const double value = read_value(line, line_pos, read);
        // Infinity is a bound or a side, never a coefficient.
        if (!read || std::isinf(value)) {
            std::size_t after = value_pos;
            READER_LOG_INFO(error, "%s format parsing error: incorrect double value (%s) in <%s>.", parser_name,
                            skip_value_word(line, after), c_tag_columns);
            line_pos = after;
            continue;
        }
        const std::size_t repeated = repeated_cells;
        if (add_cell_value(row, first, value, state.integer_block, row_hash)) {
            ++state.cells_read;
        } else if (value != 0.0 && repeated == repeated_cells) {
            if (pair == 0) {
                READER_LOG_INFO(warning, "Unable to add variable  (%s, %s) = <%.3f> in %s file!", std::string(row),
                                std::string(first), value, parser_name);
            } else {
                READER_LOG_INFO(warning, "Unable to add second var(%s, %s) = <%.3f> in %s file!", std::string(row),
                                std::string(first), value, parser_name);
            }
        }
    }
}

bool mps_parser::set_name_left_out(const std::string& line, const name_type& first) const {
    // The first word is taken; look at it together with the rest.
    std::string_view words[6];
    words[0] = std::string_view(first.c_str(), first.size());
    const std::size_t count = 1 + split_words(line, line_pos, words + 1, 5);
    if (section == mps_data_section::rhs || section == mps_data_section::ranges) {
        // "row value [row value]" instead of "set row value [row value]".
        if (count == 2) return is_number_word(words[1]);
        if (count == 4) return is_number_word(words[1]) && is_number_word(words[3]);
        return false;
    }
    // BOUNDS: "code column [value]" instead of "code set column [value]".
    const mps_bound_type type = get_mps_bound_type(first.c_str());
    if (type == mps_bound_type::unknown) return false;
    const bool needs_value = type != mps_bound_type::fr && type != mps_bound_type::mi &&
                             type != mps_bound_type::pl && type != mps_bound_type::bv;
    if (count == 2) return !needs_value;
    if (count != 3) return false;
    const bool second_is_column = column_map.contains(words[1]);
    const bool third_is_column = column_map.contains(words[2]);
    if (needs_value) return is_number_word(words[2]) && !third_is_column;
    return second_is_column && !third_is_column;
}

bool mps_parser::read_rhs_pair(const std::string& line, const name_type& row, bool ranges) {
    const char* tag = ranges ? c_tag_ranges : c_tag_rhs;
    bool read = false;
    const std::size_t value_pos = line_pos;
    const double value = read_value(line, line_pos, read);
    if (!read) {
        // A value that is missing or does not read as a number: the record
        // cannot be taken, and the model would differ from the file. The
        // reading goes on behind the bad word, which is no row name.
        std::size_t after = value_pos;
        READER_LOG_INFO(error, "%s format parsing error: incorrect double value (%s) in <%s>.", parser_name,
                        skip_value_word(line, after), tag);
        line_pos = after;
        return true;
    }
    const std::size_t index = get_row_index(row);
    if (index == c_ignored_row) {
        if (ranges) {
            READER_LOG_INFO(warning, "Range <%f> of ignored row <%s> was not added. Invalid value in %s file!", value,
                            row, parser_name);
        } else {
            READER_LOG_INFO(warning, "RHS <%f> of ignored row <%s> was not added. Invalid value in %s file!", value,
                            row, parser_name);
        }
        return true;
    }
    if (index == c_unknown_row) {
        const std::string& objective_name = storage->get_objective_name();
        if (!objective_name.empty() && objective_name == row.c_str()) {
            if (!ranges) {
                set_objective_offset_from_rhs(row, value);
            } else {
                READER_LOG_INFO(warning, "Range <%f> of the objective row <%s> was not added in %s file!", value, row,
                                parser_name);
            }
            return true;
        }
        // The value was meant for a row: dropped, the model would not be the
        // one in the file.
        READER_LOG_INFO(error, "Row <%s> of a <%s> record is not defined (in <%s> before it) in %s file!", row, tag,
                        c_tag_rows, parser_name);
        return false;
    }
    if (ranges) {
        apply_row_range(index, value);
    } else {
        set_row_rhs_value(index, value);
    }
    return true;
}

void mps_parser::read_rhs_line(const std::string& line, const name_type& first, bool ranges) {
    const char* tag = ranges ? c_tag_ranges : c_tag_rhs;
    data_set_filter& filter = ranges ? ranges_filter : rhs_filter;
    name_type set_name;
    name_type row;
    if (set_name_left_out(line, first)) {
        if (!use_data_set(filter, set_name, tag)) return;
        row = first;
    } else {
        set_name = first;
        if (!use_data_set(filter, set_name, tag)) return;
        std::size_t pos = line_pos;
        const bool has_row = get_word(row, line, pos);
        line_pos = pos;
        if (!has_row) {
            READER_LOG_INFO(warning, "Equation name <%s> (row) for %s is empty in %s file!", row, tag, parser_name);
            return;
        }
    }
    if (!read_rhs_pair(line, row, ranges)) return;
    std::size_t pos = line_pos;
    if (!get_word(row, line, pos)) return;
    line_pos = pos;
    read_rhs_pair(line, row, ranges);
}

void mps_parser::read_bounds_line(const std::string& line, const name_type& first) {
    name_type set_name;
    name_type column;
    std::size_t pos = line_pos;
    if (set_name_left_out(line, first)) {
        if (!use_data_set(bounds_filter, set_name, c_tag_bounds)) return;
        get_word(column, line, pos);
        line_pos = pos;
    } else {
        const bool has_set = get_word(set_name, line, pos);
        line_pos = pos;
        if (!has_set) {
            READER_LOG_INFO(warning, "Bound group <%s> for %s is empty or invalid in %s file!", set_name, c_tag_bounds,
                            parser_name);
            return;
        }
        if (!use_data_set(bounds_filter, set_name, c_tag_bounds)) return;
        const bool has_column = get_word(column, line, pos);
        line_pos = pos;
        if (!has_column) {
            READER_LOG_INFO(warning, "Variable name <%s> (column) for %s is empty or invalid in %s file!", column,
                            c_tag_bounds, parser_name);
            return;
        }
    }
    bool has_value = false;
    bool bad_value = false;
    const std::size_t value_pos = line_pos;
    const double value = read_value(line, line_pos, has_value, &bad_value);
    if (bad_value) {
        std::size_t after = value_pos;
        READER_LOG_INFO(error, "%s format parsing error: incorrect double value (%s) in <%s>.", parser_name,
                        skip_value_word(line, after), c_tag_bounds);
        return;
    }
    if (!column_map.contains(std::string_view(column.c_str(), column.size()))) {
        // A bound of a column that COLUMNS has not (yet) defined would be
        // dropped: the model would not be the one in the file.
        READER_LOG_INFO(error, "Column <%s> of a <%s> record is not defined (in <%s> before it) in %s file!", column,
                        c_tag_bounds, c_tag_columns, parser_name);
        return;
    }
    if (!add_bound_info(first, column, value, has_value)) {
        READER_LOG_INFO(warning, "Unable to add bound <%s> with value = <%.3f> in %s file!", column, value,
                        parser_name);
    }
}

void mps_parser::read_quadobj_line(const std::string& line, const name_type& first) {
    expr_unit unit;
    unit.coef = 1.0;
    unit.name1 = first;
    std::size_t pos = line_pos;
    const bool has_second = get_word(unit.name2, line, pos);
    line_pos = pos;
    if (!has_second) {
        READER_LOG_INFO(warning,
                        "Variable <%s> for quadratic coefficients of objective function from <%s> section is empty or "
                        "invalid in %s file!",
                        unit.name2, quadratic_tag, parser_name);
        return;
    }
    bool read = false;
    const std::size_t value_pos = line_pos;
    const double value = read_value(line, line_pos, read);
    if (!read || std::isinf(value)) {
        std::size_t after = value_pos;
        READER_LOG_INFO(error, "%s format parsing error: incorrect double value (%s) in <%s>.", parser_name,
                        skip_value_word(line, after), quadratic_tag);
        return;
    }
    const std::size_t i = column_map.find(std::string_view(unit.name1.c_str(), unit.name1.size()));
    const std::size_t j = column_map.find(std::string_view(unit.name2.c_str(), unit.name2.size()));
    if (i == name_index_map::npos || j == name_index_map::npos) {
        // The coefficient of a column that COLUMNS has not (yet) defined
        // would be dropped: the model would not be the one in the file.
        READER_LOG_INFO(error, "Column <%s> of a <%s> record is not defined (in <%s> before it) in %s file!",
                        i == name_index_map::npos ? unit.name1 : unit.name2, quadratic_tag, c_tag_columns, parser_name);
        return;
    }
    unit.coef = value;
    if (!add_quad_obj(i, j, unit)) {
        READER_LOG_INFO(warning, "Unable to add variable <%s> or <%s> with value = <%.3f> in %s file!", unit.name1,
                        unit.name2, unit.coef, parser_name);
    }
}

void mps_parser::finish_reading(read_state& state, std::uint64_t start_time, bool& result) {
    const std::uint64_t duration = zb::get_system_time() - start_time;
    if (fixed_names) restore_fixed_names();
    storage->update_objective_size(storage->get_col_count());
    storage->validate_data();
    if (verbose_mode && zero_cells > 0) {
        READER_LOG(warning, "  After reading : total zero cells = %zu  (total non-zero cells = %lld)", zero_cells,
                   state.cells_read);
    }
    if (show_load_info && state.integer_markers > 0) {
        READER_LOG(info, "%3s file parser : total <INT-start> markers = %zu", parser_name, state.integer_markers);
    }
    const long long objs = static_cast<long long>(storage->calc_non_zero_objective_cell_count());
    const long long mat = static_cast<long long>(storage->get_cell_count());
    if (state.cells_read != mat + objs) {
        error_text = zb::ssb("wrong number of non-zero cells: read cells from lines(%d) != common cell count{ all(%zd) "
                             "= mat(%zd) + objs(%zd) } _ Difference = %d.",
                             static_cast<int>(state.cells_read), mat + objs, mat, objs,
                             static_cast<int>(state.cells_read - (mat + objs)))
                         .c_str();
        READER_LOG(warning, "%s format parsing warning: %s", parser_name, error_text);
    }
    const bool names_valid = storage->check_column_infos();
    if (!names_valid) READER_LOG(warning, "%s format: invalid column infos (column names are empty)", parser_name);
    apply_default_integer_bounds();
    check_var_bounds();
    check_for_empty_rows();

    const bool reached_end = section == mps_data_section::endata;
    // The last line read.
    const std::size_t last_line = file_line;
    const std::size_t data_size = file_data.size();
    std::string().swap(file_data);
    READER_LOG(notice, "   %3s parser : {%s} parsed <%zu> cells (data size = %zu bytes). Parsing duration = %s",
               parser_name, reached_end ? "OK" : "no <END>", static_cast<std::size_t>(storage->get_cell_count()),
               data_size, get_duration_text(duration));

    result = names_valid && storage->get_row_count() > 0 && storage->get_col_count() > 0 &&
             storage->get_cell_count() > 0 && storage->get_objective_count() > 0;
    // A file that stops before ENDATA may have been cut anywhere, and any
    // error reported above dropped part of it: either way the model is not
    // the one written, so the read fails.
    if (!reached_end) {
        READER_LOG(error, "%s file <%s> ends at line %zu without <%s>: the file is incomplete.", parser_name,
                   storage->get_file_name(), last_line, c_tag_endata);
    }
    if (errors_reported()) result = false;
}

}  // namespace zb::kova
