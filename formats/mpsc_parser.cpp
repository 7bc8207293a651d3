// The compressed MPS reader: lines and check blocks, the statistics and the
// number table, rows, the four entry sections and the MPS echo.

#include "formats/mpsc_parser.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "formats/reader_log.h"
#include "formats/mpsc_codec.h"

namespace zb::kova {

namespace {

// Size of the check text and of the line numbers kept beside it; position 0 is a blank, which
// leaves 79 for line check characters.
constexpr std::uint32_t c_check_positions = 80;
// check_count starts at 1, so it reaches this value once c_block_lines lines have been recorded.
constexpr std::uint32_t c_block_end = mpsc_parser::c_block_lines + 1;
// Rows, columns and names reserved ahead at most (cells: four times this).
constexpr std::uint64_t c_most_reserved = std::uint64_t{1} << 20;

// The text of a name declaration: blanks become "_", at most 250
// characters; an empty rest stands for the section's own name.
std::string declared_name(std::string_view rest, const char* section_name) {
    // Cut before the emptiness test, so a declaration without text falls through to the section
    // name.
    std::string name(rest.substr(0, 250));
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    if (name.empty()) name = section_name;
    return name;
}

// Reads the unsigned decimal integers of a statistics line; false unless
// `count` of them are there.
bool scan_counts(const std::string& line, std::uint32_t* values, int count) {
    // The terminating NUL is neither a blank nor a digit, so it stops both inner loops, and a line
    // with too few numbers fails at the digit test.
    const char* p = line.c_str();
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
        // Signs are refused here as well, so a negative count makes the whole line invalid.
        if (*p < '0' || *p > '9') return false;
        std::uint64_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<std::uint64_t>(*p - '0');
            // Tested after each digit, which keeps v far from the 64-bit limit however long the
            // digit run is.
            if (v > 0xFFFFFFFFull) return false;
            ++p;
        }
        values[i] = static_cast<std::uint32_t>(v);
    }
    // Text after the last wanted number is ignored. On a false return the earlier entries of
    // `values` may already be overwritten.
    return true;
}

}  // namespace

mpsc_parser::mpsc_parser() {
    parser_name = "MPSC";
    comment_char = ':';
    init();
}

mpsc_parser::~mpsc_parser() = default;

// The value table must exist before any line is read, since both the check characters and the
// decoders look values up in it.
void mpsc_parser::init() {
    char_values = mpsc_codec::make_char_values();
    block_line_numbers.assign(c_check_positions, 0);
}

// Writing this format is not offered; the call logs an error and reports failure.
bool mpsc_parser::save_data_to_file(const std::string& file_name) {
    READER_LOG(error, "Unable to save data to %s file : %s", parser_name, file_name);
    return false;
}

// Decoding goes on after a damaged field; this error-level message is how the damage reaches the
// errors_reported() test at the end of parse_file_data.
void mpsc_parser::scream(const std::string& message) const { READER_LOG(error, "%s %s", message, info_text()); }

char mpsc_parser::line_check_char(std::string_view line) const {
    return mpsc_codec::line_check_char(line, char_values);
}

// Starts a new block: check_count is the next free position, and position 0 holds the blank with
// which a check line begins. Old line numbers stay in place, to be overwritten as new lines are
// recorded.
void mpsc_parser::reset_check_block() {
    check_count = 1;
    check_text.assign(c_check_positions, '\0');
    check_text[0] = ' ';
}

// Records the check character of a data line and its line number at the same position, so that
// bad_check can turn a mismatching position into a line number. Lines past the last position are
// not recorded, and the result is true either way.
bool mpsc_parser::check_char(const std::string& line) {
    if (check_count < c_check_positions) {
        block_line_numbers[check_count] = static_cast<int>(static_cast<std::uint32_t>(line_number));
        // Guards the indexed write below, because check_line cuts check_text down to its filled
        // part for the comparison.
        if (check_text.size() < c_check_positions) check_text.resize(c_check_positions, '\0');
        check_text[check_count] = line_check_char(line);
        ++check_count;
    }
    return true;
}

// Returns the next data line, or an empty string at the end of the data. The two cannot be
// confused, since a returned line has at least two characters. Each returned line is recorded for
// the block check, and when it completes a block the check line after it is consumed as well, so
// callers see data lines only.
std::string mpsc_parser::read_line() {
    std::string line;
    line.reserve(80);
    current_line.clear();
    const std::size_t size = file_data.size();
    bool found = false;
    while (data_pos < size) {
        unsigned long long breaks = 0;
        const unsigned long long next = stru::get_next_line(file_data, data_pos, line, breaks, 0, false);
        // The line reader always moves forward; guard against a stall all the same.
        data_pos = next > data_pos ? next : data_pos + 1;
        // Skipped lines count here too, so messages give the position in the file and not the
        // number of data lines.
        line_number += breaks;
        // These lines are left out of the check block. ":" is not in the alphabet, so no encoded
        // field can start with it.
        if (line.size() < 2 || line[0] == ':') continue;
        found = true;
        break;
    }
    if (!found) return std::string();
    current_line = line;
    check_char(line);
    // A failed check does not hold the line back: reading goes on and parse_file_data rejects the
    // result at the end through check_failures.
    if (check_count >= c_block_end && !check_line()) {
        READER_LOG(warning, "Checking line (%d) failed", static_cast<int>(line_number));
    }
    return line;
}

// Compares the next line of the file with the characters gathered since the block began. It takes
// that line as it comes, without the skipping that read_line does, so it must be called exactly
// where a check line is due. At the end of the data there is nothing to compare and the block
// counts as matched.
bool mpsc_parser::check_line() {
    current_line.clear();
    bool matched = true;
    if (data_pos < file_data.size()) {
        // Drops the unused positions: after three recorded lines check_count is 4, and the
        // expected text is a blank and three characters.
        check_text.resize(check_count);
        std::string line;
        unsigned long long breaks = 0;
        const unsigned long long next = stru::get_next_line(file_data, data_pos, line, breaks, 0, false);
        data_pos = next > data_pos ? next : data_pos + 1;
        line_number += breaks;
        current_line = line;
        if (line != check_text) {
            bad_check(line);
            matched = false;
        }
    }
    // Done after a mismatch too, so one bad block does not spoil the comparison of the next.
    reset_check_block();
    return matched;
}

void mpsc_parser::bad_check(const std::string& line) {
    // Any count above zero makes parse_file_data return false.
    ++check_failures;
    READER_LOG(error, "MPCS Check sum error: expected <%s>,   but got <%s>", check_text, line);
    current_line = line;
    // Only a line that starts with the blank has the shape of a check line; for others, comparing
    // positions would blame lines at random.
    if (!line.empty() && line[0] == ' ') {
        const std::size_t shorter = line.size() < check_text.size() ? line.size() : check_text.size();
        // Position 0 is the blank and stands for no line, so the comparison starts at 1.
        for (std::size_t i = 1; i + 1 < shorter; ++i) {
            if (line[i] != check_text[i] && i < block_line_numbers.size()) {
                READER_LOG(warning, "Bad check sum for line <%d>", block_line_numbers[i]);
            }
        }
    }
}

// Adds logging to the codec function; the caller still gets -1 for a damaged index and has to
// handle it.
int mpsc_parser::decode_index(std::string_view& text) {
    std::string error;
    const int index = mpsc_codec::decode_index(text, char_values, error);
    if (!error.empty()) scream(error);
    return index;
}

// Supplies the number table and kmax, so the result depends on how far parse_file_data has come:
// before kmax is set after the table loop, references are errors. A damaged field yields an empty
// text and the value 0.
zb::static_string_t<42> mpsc_parser::decode_number(std::string_view& text, double& value) {
    std::string error;
    const mpsc_codec::number_field field =
        mpsc_codec::decode_number(text, char_values, number_texts, number_values, kmax, error);
    if (!error.empty()) scream(error);
    value = field.value;
    return field.text;
}

// Variant for callers that own a string: the view measures how much was consumed and that much is
// erased from the front. The view points into `text` and must not be used after the erase.
int mpsc_parser::expand_index(std::string& text) {
    std::string_view view(text);
    const int index = decode_index(view);
    text.erase(0, text.size() - view.size());
    return index;
}

// Works like expand_index; the result is taken before the erase, while the view is still valid.
zb::static_string_t<42> mpsc_parser::expand_form(std::string& text, double& value) {
    std::string_view view(text);
    zb::static_string_t<42> result = decode_number(view, value);
    text.erase(0, text.size() - view.size());
    return result;
}

// Replaces blanks in place, one character for one, so the returned length is the one the name came
// with.
unsigned int mpsc_parser::blank_fix(name_type& name) {
    for (unsigned int i = 0; i < name.size(); ++i) {
        if (name.get_char(i) == ' ') name.set_char(i, '_', false);
    }
    return name.size();
}

// Rows and columns share one numbering: rows from 1 to row_count, columns directly after them.
// names_size is the declared limit, while the vector grows only as far as names are actually set.
void mpsc_parser::set_row_col_name(std::uint64_t index, const std::string& name) {
    if (index >= names_size) {
        READER_LOG(error, "Bad index (%zu) into set_row_col_name", static_cast<std::size_t>(index));
        return;
    }
    if (index >= names.size()) {
        // Names past the end of the data are empty, as unset ones read.
        if (name.empty()) return;
        names.resize(static_cast<std::size_t>(index) + 1);
    }
    // Within the current size an empty name is stored as well and replaces an earlier one.
    names[static_cast<std::size_t>(index)] = name;
}

mps_parser::name_type mpsc_parser::get_row_col_name(std::uint64_t index) const {
    // parse_column passes the largest 64-bit value for an index that failed to decode; it ends
    // here, giving one logged error and an empty name.
    if (index >= names_size) {
        READER_LOG(error, "Bad index (%zu) into get_row_col_name", static_cast<std::size_t>(index));
        return name_type();
    }
    // A declared name that was never read is empty.
    return index < names.size() ? name_type(names[static_cast<std::size_t>(index)]) : name_type();
}

bool mpsc_parser::check_declared_counts(std::uint64_t size) const {
    // Every row and column takes a line of two characters or more, every
    // entry at least two characters, every table number at least one.
    const std::uint64_t entries = std::uint64_t{columns_entries} + rhs_entries + ranges_entries + bounds_entries;
    // A lower bound on the bytes needed: 2 rows, 3 columns, 6 entries and 4 numbers need at least
    // 2 * 11 + 4 = 26.
    const std::uint64_t needed = 2 * (std::uint64_t{row_count} + column_count + entries) + table_size;
    // The table size must also fit in an int, because kmax is one.
    return needed <= size && table_size <= 0x7FFFFFFFu;
}

// Reads one line per declared row: the first character is the type, the rest the name. Every row
// is numbered, including objective rows, because the later sections refer to rows by that number.
void mpsc_parser::parse_rows() {
    for (std::uint32_t i = 1; i <= row_count; ++i) {
        const std::string line = read_line();
        // The heading is tied to the first row, so a file that declares no rows gets none in the
        // echo.
        if (i == 1 && save_mps) mps_text.append("ROWS\n");
        // At the end of the data the type is NUL, which matches no case: no row is added, and the
        // loop runs on to the declared count.
        const char type = line.empty() ? '\0' : line[0];
        std::string name = line.size() > 1 ? line.substr(1, 250) : std::string();
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        if (save_mps) mps_text.append(line_text.combine(" %c  %s\n", type, name));
        // Stored before the type is looked at, so later indexes resolve even for rows that never
        // reach add_row.
        set_row_col_name(i, name);
        const name_type row_name(name);
        switch (type) {
            case 'E':
            case 'e':
                add_row(row_name, zb::lp::ineq_type::equality);
                break;
            case 'L':
            case 'l':
                add_row(row_name, zb::lp::ineq_type::less_equal);
                break;
            case 'G':
            case 'g':
                add_row(row_name, zb::lp::ineq_type::greater_equal);
                break;
            case 'N':
            case 'n':
                // The first named N row becomes the objective; further ones cause a warning and
                // are not added as rows.
                if (!storage->get_objective_name().empty()) {
                    READER_LOG_INFO(warning, "Objective function name <%s> is duplicated in %s file!",
                                    storage->get_objective_name(), parser_name);
                } else if (!name.empty()) {
                    storage->set_objective_name(name);
                } else {
                    READER_LOG_INFO(warning, "Objective function name <%s> is empty in %s file!", name, parser_name);
                }
                break;
            default:
                break;
        }
    }
}

// Reads one of the four entry sections. An entry is an index followed by a number, or for bounds a
// type, a column and sometimes a number. Index 0 instead declares the name that the following
// entries belong to. Declarations are not counted in `count`, and a line may hold several entries.
void mpsc_parser::parse_column(const char* section_name, std::uint32_t count, mps_data_section kind) {
    if (count == 0) {
        // An empty COLUMNS or RHS section keeps its heading in the echo, while empty RANGES and
        // BOUNDS leave no trace.
        if (save_mps && (kind == mps_data_section::columns || kind == mps_data_section::rhs)) {
            mps_text.append(section_name).append("\n");
        }
        return;
    }
    std::string line;
    std::string_view text;
    // Takes the next data line when the current one is used up.
    auto refill = [&]() {
        // `text` is a view into `line`, so the two must change together. At the end of the data
        // the view stays empty, and the next decode reports an error instead of waiting for more.
        if (text.empty()) {
            line = read_line();
            text = line;
        }
    };
    // Kept across entries and lines until the next declaration replaces it.
    std::string current_name;
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        refill();
        if (entry == 0 && save_mps) mps_text.append(section_name).append("\n");
        int index = decode_index(text);
        // A loop, since declarations may follow one another when a column has no entries. It ends
        // at the end of the data too, where decode_index gives -1.
        while (index == 0) {
            // A name declaration: the rest of the line.
            const std::string name = declared_name(text, section_name);
            current_name = name;
            if (kind == mps_data_section::columns) {
                // Counted even for a column without entries, because bounds refer to columns by
                // position. The counter starts at row_count, so the first column is stored at
                // row_count + 1.
                if (column_counter < 0xFFFFFFFFu) ++column_counter;
                set_row_col_name(column_counter, name);
            }
            // A declaration uses up its whole line, so the entry itself starts on the next one.
            line = read_line();
            text = line;
            index = decode_index(text);
        }

        name_type other_name;
        const char* bound_code = "";
        double value = 0.0;
        zb::static_string_t<42> number;
        if (kind == mps_data_section::bounds) {
            // Bound types run from 1 to 6. A type outside this range leaves the field layout
            // unknown, so the rest of the section is given up.
            if (index >= 7) {
                scream("Bad bound type index [" + std::to_string(index) + "]");
                return;
            }
            refill();
            // Columns are numbered from 1 on their own here: with 5 rows, column 2 is name 7.
            const int column = decode_index(text);
            other_name = column < 0 ? get_row_col_name(~std::uint64_t{0})
                                    : get_row_col_name(std::uint64_t{row_count} + static_cast<std::uint64_t>(column));
            // Index 0 was consumed by the declaration loop, so only a failed decode arrives here.
            if (index <= 0) {
                scream("Bad bound type index after decrement [" + std::to_string(index - 1) + "]");
                return;
            }
            bound_code = c_bt[index - 1];
            // The first three types carry a number. For the others `number` stays empty, which
            // selects the shorter echo line below, and `value` stays 0.
            if (index <= 3) {
                refill();
                number = decode_number(text, value);
            }
        } else {
            other_name = get_row_col_name(index < 0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(index));
            // The index may have been the last field on its line, so the number can stand on the
            // next one.
            refill();
            number = decode_number(text, value);
        }

        const std::string other(other_name.c_str());
        // The entry is echoed before it is stored, so the echo also holds entries that the storage
        // refuses below.
        if (save_mps) {
            // Names are padded, never cut: the echo is read as free MPS.
            if (kind != mps_data_section::bounds) {
                // Left-aligned names and a right-aligned number, for example a name of 3
                // characters followed by 5 blanks of padding.
                mps_text.append(line_text.combine("    %-8s  %-8s  %15s\n", current_name, other, number));
            } else if (number.empty()) {
                mps_text.append(line_text.combine(" %s %-8s  %8s\n", bound_code, current_name, other));
            } else {
                mps_text.append(line_text.combine(" %s %-8s  %-8s  %15s\n", bound_code, current_name, other, number));
            }
        }

        const name_type name(current_name);
        switch (kind) {
            case mps_data_section::columns:
                if (name.empty()) {
                    READER_LOG_INFO(warning, "Var name <%s> (column) for new variable is empty in %s file!", name,
                                    parser_name);
                }
                if (other_name.empty()) {
                    READER_LOG_INFO(warning, "Equation name <%s> (row) for new variable <%s> is empty in %s file!",
                                    other_name, name, parser_name);
                }
                // A refused cell with the value 0 is passed over silently, as it would not change
                // the model.
                if (!add_new_cell(other_name, name, value, false) && value != 0.0) {
                    READER_LOG_INFO(warning, "Unable to add variable  (%s, %s) = <%.3f> in %s file!", other_name, name,
                                    value, parser_name);
                }
                break;
            case mps_data_section::rhs:
            case mps_data_section::ranges: {
                const bool ranges = kind == mps_data_section::ranges;
                if (name.empty()) {
                    if (ranges) {
                        READER_LOG_INFO(warning, "RANGE name <%s> is empty in %s file!", name, parser_name);
                    } else {
                        READER_LOG_INFO(warning, "RHS name <%s> is empty in %s file!", name, parser_name);
                    }
                }
                if (other_name.empty()) {
                    if (ranges) {
                        READER_LOG_INFO(warning, "Equation name <%s> (row) for RANGE <%s> is empty in %s file!",
                                        other_name, name, parser_name);
                    } else {
                        READER_LOG_INFO(warning, "Equation name <%s> (row) for RHS <%s> is empty in %s file!",
                                        other_name, name, parser_name);
                    }
                }
                // Rows are found by name and not by the decoded number, as storage positions can
                // differ from file numbers: N rows are numbered in the file but not passed to
                // add_row.
                const std::size_t found = row_map.find(std::string_view(other_name.c_str(), other_name.size()));
                if (found != name_index_map::npos && found < storage->get_row_count()) {
                    if (ranges) {
                        storage->set_row_range(found, value);
                    } else {
                        storage->set_row_rhs(found, value);
                    }
                } else {
                    READER_LOG_INFO(warning, "Equation name <%s> (row) for %s is invalid in %s file!", other_name,
                                    ranges ? c_tag_ranges : c_tag_rhs, parser_name);
                }
                break;
            }
            case mps_data_section::bounds:
                if (name.empty()) {
                    READER_LOG_INFO(warning, "Bound group <%s> for %s is empty or invalid in %s file!", name,
                                    c_tag_bounds, parser_name);
                    // Leaves only the switch, so this bound is dropped and the loop goes on with
                    // the next entry.
                    break;
                }
                if (other_name.empty()) {
                    READER_LOG_INFO(warning, "Variable name <%s> (column) for %s is empty or invalid in %s file!",
                                    other_name, c_tag_bounds, parser_name);
                    break;
                }
                if (!add_bound_info(name_type(bound_code), other_name, value, true)) {
                    READER_LOG_INFO(warning, "Unable to add bound <%s> with value = <%.3f> in %s file!", other_name,
                                    value, parser_name);
                }
                break;
            default:
                break;
        }
    }
}

// Runs the whole read in file order: name line, two statistics lines, number table, rows, then the
// four entry sections. Each step relies on the ones before it, as the statistics give the loop
// counts and the table and names resolve later indexes. Damage found after the statistics does not
// stop the read but turns the result to false at the end.
bool mpsc_parser::parse_file_data(const std::string& file_name) {
    data_pos = 0;
    line_pos = 0;
    line_number = 0;
    current_line.clear();
    error_text.clear();
    line_number = 1;
    const std::uint64_t start_time = zb::get_system_time();
    // A failed load returns before the reading state is reset.
    if (!load_data(file_name)) return false;
    // The inherited name maps and bound records index the previous storage.
    reset_reading_state();
    data_pos = 0;
    line_pos = 0;
    line_number = 1;
    current_line.clear();
    error_text.clear();
    // Counted anew for each file, so failures from an earlier one do not reject this one.
    check_failures = 0;

    save_mps = get_bool_param(c_param_mpsc_out_mps_file_saving, false);
    mps_text.clear();
    reset_check_block();

    // Name line.
    std::string line = read_line();
    // The first data line is consumed whether or not it carries the name tag; without the tag no
    // model name is set.
    std::string head = line.substr(0, 4);
    stru::do_upper_case_string(head);
    if (head == c_tag_name) {
        std::string name = line.substr(4);
        stru::crop_spaces(name);
        if (!name.empty()) {
            storage->set_model_name(name);
            if (show_load_info) READER_LOG(info, "<%s> from %s file = <%s>", c_tag_name, parser_name, name);
        }
        if (save_mps) mps_text.append(line).append("\n");
    }
    kmax = -1;
    // The name line does not belong to a check block, so its recorded position is given back.
    check_count = 1;

    // Statistics lines.
    std::uint32_t first[8] = {};
    line = read_line();
    if (!scan_counts(line, first, 8)) {
        scream("Bad statistics first line: <" + line + ">");
        // Swapping with an empty string releases the memory, which clear() need not do.
        std::string().swap(file_data);
        return false;
    }
    std::uint32_t second[3] = {};
    line = read_line();
    if (!scan_counts(line, second, 3)) {
        scream("Bad statistics second line: <" + line + ">");
        std::string().swap(file_data);
        return false;
    }
    // The counts in first[4], first[6] and second[0] must be present in the file but are not used.
    row_count = first[0];
    column_count = first[1];
    objective_hint = first[2];
    columns_entries = first[3];
    rhs_entries = first[5];
    ranges_entries = first[7];
    bounds_entries = second[1];
    table_size = second[2];
    // Has to come before the reservations and loops below, which take their sizes from these
    // counts.
    if (!check_declared_counts(file_data.size())) {
        scream(zb::ssb("Statistics of %s file declare more data than the file can hold: rows = %u, columns = %u, "
                       "entries = %u + %u + %u + %u, numbers = %u, file size = %zu bytes",
                       parser_name, row_count, column_count, columns_entries, rhs_entries, ranges_entries,
                       bounds_entries, table_size, file_data.size())
                   .c_str());
        std::string().swap(file_data);
        return false;
    }

    // The statistics lines are outside the check blocks too; the first block starts with the
    // number table.
    check_count = 1;
    column_counter = row_count;
    // The table grows as its numbers are read (see below).
    number_texts.assign(1, zb::static_string_t<42>());
    // Entry 0 is the empty number; real entries start at 1, matching the loop below.
    number_values.assign(1, 0.0);
    // The name table grows as names are read, up to its declared size.
    names.assign(1, std::string());
    // One more than the names declared, because numbering starts at 1 and slot 0 stays unused.
    names_size = std::uint64_t{row_count} + column_count + 1;
    // Room is made for what is declared, up to a bound: the containers grow
    // geometrically past it, so memory follows what the file really holds.
    const auto bounded = [](std::uint64_t n, std::uint64_t most) { return static_cast<std::size_t>(n < most ? n : most); };
    storage->row_infos.reserve(bounded(row_count, c_most_reserved));
    storage->col_infos.reserve(bounded(column_count, c_most_reserved));
    storage->reserve_cells_memory(bounded(columns_entries, 4 * c_most_reserved));
    // The objective cannot have more entries than there are columns, so the smaller of the two
    // counts is taken.
    storage->reserve_objective_memory(bounded(objective_hint < column_count ? objective_hint : column_count, c_most_reserved));
    row_map.reserve(bounded(row_count, c_most_reserved));
    column_map.reserve(bounded(column_count, c_most_reserved));
    if (save_mps) {
        mps_text.append(line_text.combine("* rows %d; columns %d; cells %d; rhs %d; ranges %d; bounds %d; \n",
                                          static_cast<int>(row_count), static_cast<int>(column_count),
                                          static_cast<int>(columns_entries), static_cast<int>(rhs_entries),
                                          static_cast<int>(ranges_entries), static_cast<int>(bounds_entries)));
    }

    // Number table.
    std::string table_line;
    std::string_view text;
    // Numbers are packed several to a line, so a new line is read only when the view is used up.
    for (std::uint32_t j = 1; j <= table_size; ++j) {
        if (text.empty()) {
            table_line = read_line();
            text = table_line;
            // Past the end of the data every entry would decode from an
            // empty text alike: the table keeps what was read, and the
            // decoder answers for the rest.
            if (text.empty() && data_pos >= file_data.size()) break;
        }
        double value = 0.0;
        // Text and value are appended in step, so one index fits both vectors.
        number_texts.push_back(decode_number(text, value));
        number_values.push_back(value);
    }
    // Set to the declared size even if the loop stopped early: the decoder then treats a missing
    // entry as an empty text instead of an index error. From here on references are accepted.
    kmax = static_cast<int>(table_size);

    // This order is required: rows fill the first part of the name table, COLUMNS the second, and
    // RHS, RANGES and BOUNDS look their names up in it.
    parse_rows();
    parse_column(c_tag_columns, columns_entries, mps_data_section::columns);
    parse_column(c_tag_rhs, rhs_entries, mps_data_section::rhs);
    parse_column(c_tag_ranges, ranges_entries, mps_data_section::ranges);
    parse_column(c_tag_bounds, bounds_entries, mps_data_section::bounds);
    // At 2 or more, lines were recorded since the last check, so a shorter final block still has
    // its check line to read. After a full block the count is back at 1.
    if (check_count >= 2) check_line();

    if (save_mps) mps_text.append("ENDATA\n");
    if (show_load_info) READER_LOG(info, "Finding <ENDATA> in line: %d", static_cast<int>(line_number));
    check_count = 1;
    line = read_line();
    // Surplus data is only warned about; by itself this does not make the result false.
    if (!line.empty()) READER_LOG(warning, "Data after <END DATA>: %s", line);
    const std::uint64_t duration = zb::get_system_time() - start_time;

    bool result = true;
    // The remaining tests only lower the result and none returns early, so the summary and the
    // echo below are still produced for a rejected file.
    if (!storage->check_column_infos()) {
        READER_LOG(warning, "%s format: invalid column infos (column names are empty)", parser_name);
        result = false;
    }
    if (check_failures > 0) {
        READER_LOG(error, "%s file <%s> failed %zu check line(s): the data are not trusted", parser_name, file_name,
                   static_cast<std::size_t>(check_failures));
        result = false;
    }
    // An error reported while reading (a cell of an unknown row, a bad
    // index) means the model is not the one in the file.
    if (errors_reported()) result = false;
    // Taken before the buffer is released, since the summary still prints it.
    const std::size_t data_size = file_data.size();
    std::string().swap(file_data);
    READER_LOG(notice, "%s parser: <%zu> cells (data size = %zu bytes). Parsing duration = %s", parser_name,
               static_cast<std::size_t>(columns_entries), data_size, get_duration_text(duration));
    READER_LOG(info, "     LP storage : %s", storage->to_string_ex());
    // Its outcome is not looked at, so a failed echo leaves the returned result as it is.
    save_result_mps_file();
    return result;
}

// Returns true only when the echo was really written; false also covers the ordinary case that no
// echo was requested.
bool mpsc_parser::save_result_mps_file() {
    if (!save_mps) return false;
    if (mps_text.empty()) {
        READER_LOG(warning, "%s result_data (from %s file) is empty!", "MPS", parser_name);
        return false;
    }
    std::string path;
    if (!settle_output_name(path, "mps") || path.empty()) return false;
    global_root* root = global_root::s_instance;
    // Without a root object there is no file system, and the call ends in the write error below
    // instead of using a null pointer.
    fs::i_file_system* files = root != nullptr ? root->file_system() : nullptr;
    if (files != nullptr && files->write_str_to_file(path, mps_text)) {
        READER_LOG(info, "%s data [size = %zu] from %s file <%s> successfully saved to file <%s>", "MPS",
                   mps_text.size(), parser_name, storage->get_file_name(), path);
        return true;
    }
    READER_LOG(error, "Cannot write %s data in file: <%s>", "MPS", path);
    return false;
}

}  // namespace zb::kova
