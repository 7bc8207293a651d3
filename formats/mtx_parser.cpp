#include "formats/mtx_parser.h"

#include <algorithm>
#include <cstdio>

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
    s.resize_row_infos_memory(rows);
    char name[48];
    for (u64 i = 0; i < rows; ++i) {
        std::snprintf(name, sizeof name, "row_%llu", static_cast<unsigned long long>(i));
        zb::lp::row_info& row = s.row_infos[i];
        row.set_name(name);
        row.set_ineq_type(zb::lp::ineq_type::equality);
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

void mtx_parser::read_entry_line(std::string_view line) {
    bool error = false;
    std::int64_t row = 0;
    std::int64_t col = 0;
    if (!parse_int(row, line, line_pos, error) || row < 1) {
        READER_LOG_AS("parse_file_data", warning, "%s format parsing error: incorrect row index (%zd). \t__ Info: %s",
                      parser_name, static_cast<long>(row - 1), get_position_text());
        return;
    }
    if (!parse_int(col, line, line_pos, error) || col < 1) {
        READER_LOG_AS("parse_file_data", warning,
                      "%s format parsing error: incorrect column index (%zd). \t__ Info: %s", parser_name,
                      static_cast<long>(col - 1), get_position_text());
        return;
    }
    double value = 1.0;  // a pattern entry has no value
    if (!parse_double(value, line, line_pos, error)) {
        if (error) {
            READER_LOG_AS("parse_file_data", warning,
                          "%s format parsing error: incorrect value of cell [%lld, %lld]. \t__ Info: %s", parser_name,
                          static_cast<long long>(row - 1), static_cast<long long>(col - 1), get_position_text());
            return;
        }
        value = 1.0;
    }
    zb::lp::lp_storage& s = *storage;
    if (!s.add_cell(static_cast<u64>(row - 1), static_cast<u64>(col - 1), value)) {
        READER_LOG_AS(
            "parse_file_data", warning,
            "%s format parsing error: incorrect row or column indexes [%lld, %lld]. Matrix resolution = {%zd, "
            "%zd} \t__ Info: %s",
            parser_name, static_cast<long long>(row - 1), static_cast<long long>(col - 1),
            static_cast<std::size_t>(s.get_row_count()), static_cast<std::size_t>(s.get_col_count()),
            get_position_text());
    }
}

bool mtx_parser::parse_file_data(const std::string& file_name) {
    const std::uint64_t start_time = get_system_time();
    is_ok = false;
    if (!load_data(file_name)) return false;
    data_pos = 0;
    line_pos = 0;
    line_number = 0;
    current_line.clear();
    error_text.clear();
    m_declared_entries = 0;

    bool size_read = false;
    unsigned long long pos = 0;
    unsigned long long breaks = 0;
    while (pos < file_data.size()) {
        data_pos = pos;
        pos = stru::get_next_line(file_data, pos, current_line, breaks, 0, true);
        line_number += breaks;
        line_pos = 0;
        if (current_line.empty()) continue;
        const std::string_view line(current_line);
        if (line.substr(0, 2) == "//") continue;
        if (line[0] == comment_char) {
            if (line.size() >= 6 && line.substr(2, 4) == "name") {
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
            continue;
        }
        read_entry_line(line);
    }
    const std::uint64_t end_time = get_system_time();

    zb::lp::lp_storage& s = *storage;
    const bool cells_match = s.check_counters(static_cast<zb::lp::lp_storage::i64>(m_declared_entries), error_text);
    if (!cells_match) READER_LOG(warning, "%s format parsing warning: %s", parser_name, error_text);
    const bool names_ok = s.check_column_infos();
    if (!names_ok) READER_LOG(warning, "%s format: invalid column infos (column names are empty)", parser_name);

    const std::size_t data_size = file_data.size();
    std::string().swap(file_data);
    READER_LOG(notice, "%s parser: parsed <%zd> cells (data size = %zd bytes). Parsing duration = %s", parser_name,
               static_cast<std::size_t>(s.get_cell_count()), data_size, get_duration_text(end_time - start_time));

    is_ok = cells_match && names_ok && s.get_row_count() != 0 && s.get_col_count() != 0 && s.get_cell_count() != 0 &&
            s.get_objective_count() != 0;
    return is_ok;
}

}  // namespace zb::kova
