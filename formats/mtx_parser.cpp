/*
 * Turns the text of a sparse matrix file into rows, columns and cells of the shared storage
 * object. parse_file_data loads the text and walks it line by line: comments are passed over, the
 * first data line goes to read_size_line, and each later one to read_entry_line until one is
 * refused. The size line has to come first because it creates the rows and columns that entry
 * indexes are checked against. The helpers share line_pos as the cursor within the line and m_line
 * for messages, so both are set before a helper runs. Success is decided at the end from the entry
 * count, the reported errors and the state of the storage.
 */
#include "formats/mtx_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/base/time.h"
#include "formats/reader_log.h"
#include "model/lp_storage.h"

namespace zb::kova {

namespace {

// An entry line takes at least four bytes ("1 1" and its line break).
constexpr std::uint64_t c_min_entry_bytes = 4;
// Rows or columns a matrix may have beyond those its entries can touch.
constexpr std::uint64_t c_max_empty_lines = 1u << 20;

}  // namespace

mtx_parser::mtx_parser() {
    parser_name = "MTX";
    comment_char = '%';
}

mtx_parser::~mtx_parser() = default;

bool mtx_parser::save_data_to_file(const std::string& file_name) {
    READER_LOG(error, "Unable to save data to %s file : %s", parser_name, file_name);
    return false;
}

// Works in two passes over the three counts: first all are parsed and must be at least 1, then all
// are compared with their limits. Storage is touched only after both passes, so a refused size
// line creates no rows or columns.
bool mtx_parser::read_size_line(std::string_view line) {
    // Entries need a line each. Rows and columns may be empty, but each
    // costs a record of the model: beyond those the entries can reach, a
    // count may claim c_max_empty_lines more, and no more.
    const char* const messages[3] = {
        "%s format parsing error: incorrect number of rows (%zd). \t__ Info: %s",
        "%s format parsing error: incorrect number of columns (%zd). \t__ Info: %s",
        "%s format parsing error: incorrect number of cells (%zd). \t__ Info: %s",
    };
    std::int64_t counts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        bool error = false;
        if (!parse_int(counts[k], line, line_pos, error) || counts[k] < 1) {
            READER_LOG_AS("parse_file_data", error, messages[k], parser_name, static_cast<long>(counts[k]),
                          get_position_text());
            return false;
        }
    }
    // The limits come from the loaded text, so a short file cannot demand a huge allocation. With
    // 4000 bytes the entry limit is 1000; a header declaring 500 entries may then claim up to 500
    // + 1048576 = 1049076 rows, and as many columns.
    const std::uint64_t entry_limit = file_data.size() / c_min_entry_bytes;
    const std::uint64_t entries = static_cast<std::uint64_t>(counts[2]);
    const std::uint64_t limits[3] = {std::min(entries, entry_limit) + c_max_empty_lines,
                                     std::min(entries, entry_limit) + c_max_empty_lines, entry_limit};
    for (int k = 0; k < 3; ++k) {
        if (static_cast<std::uint64_t>(counts[k]) > limits[k]) {
            error_text = "Count is larger than the file can hold";
            READER_LOG_AS("parse_file_data", error, messages[k], parser_name, static_cast<long>(counts[k]),
                          get_position_text());
            return false;
        }
    }
    const u64 rows = static_cast<u64>(counts[0]);
    const u64 cols = static_cast<u64>(counts[1]);
    m_declared_entries = entries;

    zb::lp::lp_storage& s = *storage;
    // The row records must exist before the loop below indexes them, while columns are only
    // reserved and then appended by add_var.
    s.resize_row_infos_memory(rows);
    char name[48];
    for (u64 i = 0; i < rows; ++i) {
        std::snprintf(name, sizeof name, "row_%llu", static_cast<unsigned long long>(i));
        zb::lp::row_info& row = s.row_infos[i];
        row.set_name(name);
        row.set_ineq_type(zb::lp::ineq_type::equality);
        // Infinite borders on both sides leave the row without a restriction, since the file
        // carries no right-hand sides.
        row.set_borders(-zb::lp::c_infinity, zb::lp::c_infinity);
    }
    s.col_infos.reserve(cols);
    for (u64 j = 0; j < cols; ++j) {
        std::snprintf(name, sizeof name, "x_%llu", static_cast<unsigned long long>(j));
        s.add_var(name);
    }
    // No costs in the format: one zero coefficient per column.
    s.update_objective_size(cols);
    s.reserve_cells_memory(m_declared_entries + 1);
    return true;
}

void mtx_parser::entry_error(const char* what) {
    READER_LOG_AS("parse_file_data", error, "%s file <%s>, line %zu: %s. \t__ Info: %s", parser_name, m_file_name,
                  static_cast<std::size_t>(m_line), what, get_position_text());
}

bool mtx_parser::read_entry_line(std::string_view line) {
    zb::lp::lp_storage& s = *storage;
    // The bounds are taken from the storage that read_size_line filled, not from the header text.
    const u64 rows = s.get_row_count();
    const u64 cols = s.get_col_count();
    bool error = false;
    std::int64_t index[2] = {0, 0};
    const char* const names[2] = {"row", "column"};
    const u64 sizes[2] = {rows, cols};
    for (int k = 0; k < 2; ++k) {
        // Remembers where the index starts, so that an out-of-range index can be reported from its
        // own position instead of from behind it.
        const u64 start = line_pos;
        if (!parse_int(index[k], line, line_pos, error)) {
            entry_error(ssb("the %s index is missing or not a whole number", names[k]).c_str());
            return false;
        }
        if (index[k] < 1 || static_cast<u64>(index[k]) > sizes[k]) {
            line_pos = start;
            entry_error(ssb("the %s index %lld is outside 1..%llu", names[k], static_cast<long long>(index[k]),
                            static_cast<unsigned long long>(sizes[k]))
                            .c_str());
            return false;
        }
    }
    // Counted before the value is looked at, so that a stored zero still counts towards the
    // declared number. A header "2 2 3" followed by three entries, one of them 0, matches with 3
    // entries read and 2 cells added.
    ++m_read_entries;
    double value = 1.0;  // a pattern entry has no value
    if (!parse_double(value, line, line_pos, error)) {
        // A failed parse has two meanings: with the error flag set the text is malformed and the
        // line is refused; without it the value is absent and the entry becomes 1.
        if (error) {
            entry_error(ssb("the value of entry [%lld, %lld] is not a number", static_cast<long long>(index[0]),
                            static_cast<long long>(index[1]))
                            .c_str());
            return false;
        }
        value = 1.0;
    }
    // A stored zero is an entry of the file, not a coefficient of the model.
    if (value == 0.0) return true;
    // Converts one-based indexes to zero-based ones: "2 3 5.0" puts 5.0 into row_1 and x_2. The
    // range check above guarantees that the subtraction cannot go below zero.
    if (!s.add_cell(static_cast<u64>(index[0] - 1), static_cast<u64>(index[1] - 1), value)) {
        entry_error(ssb("the entry [%lld, %lld] cannot be stored", static_cast<long long>(index[0]),
                        static_cast<long long>(index[1]))
                        .c_str());
        return false;
    }
    return true;
}

// Splits off up to five blank-separated words in lower case, so the comparison ignores case. In
// "%%MatrixMarket matrix coordinate complex general" the field is words[3]. Any other line
// beginning with "%%", or one with fewer than four words, passes as an ordinary comment.
bool mtx_parser::read_banner(std::string_view line) {
    // "%%MatrixMarket matrix <format> <field> <symmetry>": of the fields only
    // real, integer and pattern values fit the model's coefficients.
    std::string words[5];
    std::size_t count = 0;
    std::size_t at = 0;
    while (count < 5) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        // Trailing blanks end the split here, so they do not count as an empty word.
        if (at >= line.size()) break;
        const std::size_t begin = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        for (std::size_t k = begin; k < at; ++k)
            words[count].push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(line[k]))));
        ++count;
    }
    if (count < 4 || words[0] != "%%matrixmarket") return true;
    if (words[3] == "complex") {
        READER_LOG_AS("parse_file_data", error,
                      "%s file <%s>, line %zu: the matrix holds complex values, which a model cannot take: give "
                      "its real part as a real matrix",
                      parser_name, m_file_name, static_cast<std::size_t>(m_line));
        return false;
    }
    return true;
}

bool mtx_parser::parse_file_data(const std::string& file_name) {
    const std::uint64_t start_time = get_system_time();
    // Stays false on every early return below; only the last assignment can make it true.
    is_ok = false;
    if (!load_data(file_name)) return false;
    data_pos = 0;
    line_pos = 0;
    line_number = 0;
    current_line.clear();
    error_text.clear();
    m_declared_entries = 0;
    m_read_entries = 0;
    m_file_name = file_name;
    m_line = 0;
    u64 size_line = 0;

    bool size_read = false;
    bool entries_ok = true;
    unsigned long long pos = 0;
    unsigned long long breaks = 0;
    u64 line_feeds = 0;  // before the current position
    while (pos < file_data.size()) {
        data_pos = pos;
        // The line's own number: one past the line feeds before its first
        // character.
        unsigned long long leading = 0;
        pos = stru::get_next_line(file_data, pos, current_line, breaks, 0, true, &leading);
        // Must be computed before the breaks of this line are added to line_feeds. With 4 line
        // feeds already passed and 2 blank lines skipped ahead of the text, the line is number 4 +
        // 2 + 1 = 7.
        m_line = line_feeds + leading + 1;
        line_number += breaks;
        line_feeds += breaks;
        line_pos = 0;
        // Also guarantees that line[0] exists for the comment test below.
        if (current_line.empty()) continue;
        const std::string_view line(current_line);
        if (line.substr(0, 2) == "//") continue;
        // Has to precede the comment test, which would otherwise skip the banner because it begins
        // with "%" too. Once the size line is read, such lines are plain comments.
        if (!size_read && line.substr(0, 2) == "%%" && !read_banner(line)) return false;
        if (line[0] == comment_char) {
            if (line.size() >= 6 && line.substr(2, 4) == "name") {
                // For "% name: demo" the text after the keyword is ": demo"; dropping one colon
                // and one blank leaves "demo".
                std::string_view text = line.substr(6);
                if (!text.empty() && text[0] == ':') text.remove_prefix(1);
                if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
                READER_LOG(info, "Field <name> from %s file: <%s>", parser_name, std::string(text));
            }
            continue;
        }
        if (!size_read) {
            if (!read_size_line(line)) return false;
            size_read = true;
            size_line = m_line;
            continue;
        }
        if (!read_entry_line(line)) {
            entries_ok = false;
            // Leaves the loop instead of returning, so the file text is still released and the
            // summary logged. The cleared entries_ok makes the read fail and suppresses the count
            // message, which would only repeat the consequence of stopping early.
            break;
        }
    }
    const std::uint64_t end_time = get_system_time();

    zb::lp::lp_storage& s = *storage;
    // Every entry the header declares must be there, once: a file cut short
    // would otherwise be read as a smaller matrix.
    bool cells_match = entries_ok;
    if (entries_ok && size_read && m_read_entries != m_declared_entries) {
        cells_match = false;
        READER_LOG(error, "%s file <%s>: the header (line %zu) declares %zu entries, the file holds %zu", parser_name,
                   m_file_name, static_cast<std::size_t>(size_line), static_cast<std::size_t>(m_declared_entries),
                   static_cast<std::size_t>(m_read_entries));
    }
    // Errors reported during the read fail it even when the number of entries agrees.
    if (errors_reported()) cells_match = false;
    const bool names_ok = s.check_column_infos();
    if (!names_ok) READER_LOG(warning, "%s format: invalid column infos (column names are empty)", parser_name);

    const std::size_t data_size = file_data.size();
    // Swapping with an empty temporary gives the buffer's memory back, which clear() need not do.
    // The size is saved first because the summary still needs it.
    std::string().swap(file_data);
    READER_LOG(notice, "%s parser: parsed <%zd> cells (data size = %zd bytes). Parsing duration = %s", parser_name,
               static_cast<std::size_t>(s.get_cell_count()), data_size, get_duration_text(end_time - start_time));

    // Matching counts alone are not enough: if the storage held no cells before, a file whose
    // entries are all stored zeros adds none and is refused here.
    is_ok = cells_match && names_ok && s.get_row_count() != 0 && s.get_col_count() != 0 && s.get_cell_count() != 0 &&
            s.get_objective_count() != 0;
    return is_ok;
}

}  // namespace zb::kova
