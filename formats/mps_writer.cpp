// The MPS writer: the held storage as free MPS text, built in memory and
// handed to the file system in one call.
//
// Numbers are written as the shortest text that reads back to the same
// double. Every row is written with the letter its borders call for, so a
// ranged row keeps both borders and a free row stays free; columns without
// entries get a zero objective entry so that they reach the file. Items the
// format cannot carry are reported, left out, and make the result false.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "formats/reader_log.h"
#include "formats/mps_parser.h"

namespace zb::kova {

namespace {

using zb::lp::c_infinity;
using zb::lp::ineq_type;
using zb::lp::var_type;

// Written for an infinite bound where the record needs a value: the reader
// takes every bound of magnitude 1e20 or more as infinite.
constexpr const char* c_plus_infinity_bound = "1e+30";
constexpr const char* c_minus_infinity_bound = "-1e+30";
constexpr const char* c_default_objective_name = "obj";
constexpr const char* c_invalid_column_name = "invalid_column_name";

// The shortest text that reads back to the same double; whole numbers below
// 2^63 in magnitude as integers.
void append_number(std::string& out, double v) {
    char buffer[64];
    std::to_chars_result r{};
    if (std::isinf(v)) {
        out.append(v > 0 ? "+inf" : "-inf");
        return;
    }
    if (v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0) {
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, v);
    }
    out.append(buffer, r.ptr);
}

std::string number_string(double v) {
    std::string text;
    append_number(text, v);
    return text;
}

// A bound value; an infinite one as the large value the reader maps back.
std::string bound_string(double v) {
    if (std::isinf(v)) return v > 0 ? c_plus_infinity_bound : c_minus_infinity_bound;
    return number_string(v);
}

void append_padded(std::string& out, const char* text, std::size_t width) {
    const std::size_t length = std::strlen(text);
    out.append(text, length);
    if (length < width) out.append(width - length, ' ');
}

// Why a name cannot stand in a blank-separated file, or null when it can.
const char* name_problem(const char* name, bool leading_word) {
    if (name[0] == 0) return "is empty";
    for (const char* p = name; *p != 0; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') return "contains a blank or a line break";
    }
    if (leading_word && (name[0] == '*' || (name[0] == '/' && name[1] == '/'))) {
        return "begins with a comment mark";
    }
    return nullptr;
}

// How a row is written: its letter, right-hand side and range.
struct row_form {
    const char* letter = "";
    double rhs = 0.0;
    bool has_rhs = false;
    bool has_range = false;
    // False when no range rebuilds both borders exactly.
    bool range_exact = true;
    double range = 0.0;
};

// A range R that rebuilds the other border exactly the way the reader does:
// right = left + R (from the left border) or left = right - |R| (from the
// right border). The difference of the borders is tried first, then its
// neighbours. False when none of them fits.
bool find_exact_range(double l, double r, bool from_left, double& range) {
    const double d = r - l;
    const double candidates[] = {d, std::nextafter(d, c_infinity), std::nextafter(d, -c_infinity)};
    for (const double candidate : candidates) {
        if (!(candidate > 0.0) || std::isinf(candidate)) continue;
        if (from_left ? l + candidate == r : r - candidate == l) {
            range = candidate;
            return true;
        }
    }
    range = d;
    return false;
}

// The row letter follows the borders, so that the reader rebuilds them
// whatever kind the row carries: a free row becomes an N row, one-sided
// rows L or G, equal borders E (an L or G row keeps its letter with a
// zero range), and two different finite borders keep the
// row's own kind (L for a kind without letter) with a range that rebuilds
// both borders exactly. An equality row may count its range from either
// border (a negative range counts down from the right-hand side).
row_form get_row_form(const zb::lp::row_info& row) {
    row_form form;
    const double l = row.left_border;
    const double r = row.right_border;
    if (l == -c_infinity && r == c_infinity) {
        form.letter = "N";
        return form;
    }
    form.has_rhs = true;
    if (l == -c_infinity) {
        form.letter = "L";
        form.rhs = r;
        return form;
    }
    if (r == c_infinity) {
        form.letter = "G";
        form.rhs = l;
        return form;
    }
    if (l == r) {
        // Equal borders: an equality, or an L or G row with a zero range,
        // which keeps the row's kind.
        form.rhs = l;
        form.letter = "E";
        if (row.ineq_type == ineq_type::less_equal || row.ineq_type == ineq_type::greater_equal) {
            form.letter = row.ineq_type == ineq_type::less_equal ? "L" : "G";
            form.has_range = true;
            form.range = 0.0;
        }
        return form;
    }
    form.has_range = true;
    switch (row.ineq_type) {
        case ineq_type::equality:
            form.letter = "E";
            form.rhs = l;
            form.range_exact = find_exact_range(l, r, true, form.range);
            if (!form.range_exact && find_exact_range(l, r, false, form.range)) {
                form.rhs = r;
                form.range = -form.range;
                form.range_exact = true;
            }
            break;
        case ineq_type::greater_equal:
            form.letter = "G";
            form.rhs = l;
            form.range_exact = find_exact_range(l, r, true, form.range);
            break;
        default:
            form.letter = "L";
            form.rhs = r;
            form.range_exact = find_exact_range(l, r, false, form.range);
            break;
    }
    return form;
}

class mps_text_writer {
public:
    mps_text_writer(const zb::lp::lp_storage& a_storage, std::string& a_text, const std::string& a_format,
                    const std::string& a_path)
        : storage(a_storage), text(a_text), format(a_format), path(a_path) {}

    void write();
    std::size_t get_unwritten() const { return unwritten; }

private:
    void check_names();
    void write_header();
    void write_rows();
    void write_columns();
    void write_rhs_and_ranges();
    void write_bounds();
    void write_quadratic();
    void write_marker(std::size_t number, bool start);
    void write_entry(const char* column, const char* row, const std::string& value);
    void write_bound(const char* code, const char* column, const std::string& value);
    bool bad_value(double v, const char* what, const char* name);

    const zb::lp::lp_storage& storage;
    std::string& text;
    const std::string& format;
    const std::string& path;
    std::string objective_name;
    std::vector<bool> row_ok;
    std::vector<bool> column_ok;
    std::size_t unwritten = 0;
};

void mps_text_writer::write() {
    check_names();
    write_header();
    write_rows();
    write_columns();
    write_rhs_and_ranges();
    write_bounds();
    write_quadratic();
    text.append("ENDATA\n");
}

void mps_text_writer::check_names() {
    const auto& rows = storage.get_row_infos();
    row_ok.assign(rows.size(), true);
    std::unordered_set<std::string_view> row_names;
    row_names.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const char* name = rows[i].name.c_str();
        if (name[0] == 0) {
            row_ok[i] = false;  // reported where the row's data is written
            continue;
        }
        const char* problem = name_problem(name, false);
        if (problem == nullptr && name[0] == '\'') problem = "begins with an apostrophe";
        if (problem == nullptr && !row_names.insert(std::string_view(name, rows[i].name.size())).second) {
            problem = "is used twice";
        }
        if (problem != nullptr) {
            READER_LOG(warning, "Name <%s> of %s (index = %zu) %s: it cannot be saved to %s file", name, "row", i,
                       problem, format);
            row_ok[i] = false;
            ++unwritten;
        }
    }

    // The objective needs a row name of its own.
    objective_name = storage.get_objective_name();
    if (!objective_name.empty()) {
        // The objective's name stands in the row field of COLUMNS records,
        // where a leading apostrophe would make them marker lines.
        const char* problem = name_problem(objective_name.c_str(), false);
        if (problem == nullptr && objective_name[0] == '\'') problem = "begins with an apostrophe";
        if (problem == nullptr && row_names.count(objective_name) != 0) problem = "is also the name of a row";
        if (problem != nullptr) {
            READER_LOG(warning, "Name <%s> of %s (index = %zu) %s: it cannot be saved to %s file", objective_name,
                       "objective", std::size_t{0}, problem, format);
            ++unwritten;
            objective_name.clear();
        }
    }
    if (objective_name.empty()) {
        objective_name = c_default_objective_name;
        for (std::size_t k = 0; row_names.count(objective_name) != 0; ++k) {
            objective_name = std::string(c_default_objective_name) + "_" + std::to_string(k);
        }
    }

    const auto& columns = storage.get_col_infos();
    column_ok.assign(columns.size(), true);
    std::unordered_set<std::string_view> column_names;
    column_names.reserve(columns.size());
    bool invalid_reported = false;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const char* name = columns[j].name.c_str();
        if (name[0] == 0) {
            column_ok[j] = false;
            continue;
        }
        if (std::strcmp(name, c_invalid_column_name) == 0) {
            // A column that never got a name: the file would not read back.
            column_ok[j] = false;
            ++unwritten;
            if (!invalid_reported) {
                READER_LOG(warning, "%s format: invalid column infos (column names are empty)", format);
                invalid_reported = true;
            }
            continue;
        }
        const char* problem = name_problem(name, true);
        if (problem == nullptr && !column_names.insert(std::string_view(name, columns[j].name.size())).second) {
            problem = "is used twice";
        }
        if (problem != nullptr) {
            READER_LOG(warning, "Name <%s> of %s (index = %zu) %s: it cannot be saved to %s file", name, "column", j,
                       problem, format);
            column_ok[j] = false;
            ++unwritten;
        }
    }
}

bool mps_text_writer::bad_value(double v, const char* what, const char* name) {
    if (std::isfinite(v)) return false;
    READER_LOG(warning, "Value <%s> of %s <%s> is not a finite number: it cannot be saved to %s file", number_string(v),
               what, name, format);
    ++unwritten;
    return true;
}

void mps_text_writer::write_header() {
    std::string model_name = storage.get_model_name();
    // A line break (or a NUL, which the reader takes as one) would end the
    // name line early.
    for (char& c : model_name) {
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    }
    text.append("NAME        ").append(model_name).append("\n");

    std::size_t lhs = storage.calc_non_zero_inf_left_border_count();
    std::size_t rhs = storage.calc_non_zero_inf_right_border_count();
    text.append(zb::ssb("* rows %zu; columns %zu; cells %zu; bounds %zu; lhs %zu; rhs %zu;\n",
                        static_cast<std::size_t>(storage.get_row_count()),
                        static_cast<std::size_t>(storage.get_col_count()),
                        static_cast<std::size_t>(storage.get_cell_count()),
                        static_cast<std::size_t>(storage.calc_var_bound_count()), lhs, rhs)
                    .c_str());
    text.append("OBJSENSE\n  ").append(storage.get_maximization() ? "MAX" : "MIN").append("\n");
}

void mps_text_writer::write_rows() {
    text.append("ROWS\n");
    text.append(" N  ").append(objective_name).append("\n");
    const auto& rows = storage.get_row_infos();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row whose name cannot be written is left out with its data.
        if (!row_ok[i]) continue;
        text.append(" ").append(get_row_form(rows[i]).letter).append("  ").append(rows[i].name.c_str()).append("\n");
    }
}

void mps_text_writer::write_entry(const char* column, const char* row, const std::string& value) {
    text.append("    ");
    append_padded(text, column, 16);
    text.append("    ");
    append_padded(text, row, 20);
    text.append("    ").append(value).append("\n");
}

void mps_text_writer::write_marker(std::size_t number, bool start) {
    text.append(zb::ssb("    MARK00%02zu     'MARKER'                 '%s'\n", number, start ? "INTORG" : "INTEND")
                    .c_str());
}

void mps_text_writer::write_columns() {
    const auto& columns = storage.get_col_infos();
    const auto& rows = storage.get_row_infos();
    const std::size_t column_count = columns.size();
    std::vector<column_item> items;
    items.reserve(storage.get_cell_count() + storage.get_objective_count());
    std::vector<bool> has_entry(column_count, false);
    // Unnamed columns whose loss was reported with one of their entries.
    std::vector<bool> reported(column_count, false);

    const auto& objective = storage.get_objective();
    for (std::size_t j = 0; j < objective.size() && j < column_count; ++j) {
        const double v = objective[j];
        if (v == 0.0) continue;
        if (columns[j].name.empty()) {
            READER_LOG(warning, "Variable (index = %zu) name is empty!", j);
            ++unwritten;
            reported[j] = true;
            continue;
        }
        if (!column_ok[j] || bad_value(v, "objective coefficient of column", columns[j].name.c_str())) continue;
        items.push_back(column_item{columns[j].var_type, j, ~std::size_t{0}, v});
        has_entry[j] = true;
    }
    for (const auto& cell : storage.get_cells()) {
        if (cell.value == 0.0) continue;
        if (cell.col >= column_count || cell.row >= rows.size()) continue;
        if (columns[cell.col].name.empty() || rows[cell.row].name.empty()) {
            READER_LOG(warning, "Variable (index = %d) name or row (index = %d) name is empty!",
                       static_cast<int>(cell.col), static_cast<int>(cell.row));
            ++unwritten;
            reported[cell.col] = true;
            continue;
        }
        if (!column_ok[cell.col] || !row_ok[cell.row]) continue;
        if (bad_value(cell.value, "cell of column", columns[cell.col].name.c_str())) continue;
        items.push_back(column_item{columns[cell.col].var_type, cell.col, cell.row, cell.value});
        has_entry[cell.col] = true;
    }
    // A column without entries is still declared, by a zero objective entry;
    // an unnamed one cannot be.
    for (std::size_t j = 0; j < column_count; ++j) {
        if (!has_entry[j] && column_ok[j]) items.push_back(column_item{columns[j].var_type, j, ~std::size_t{0}, 0.0});
        if (columns[j].name.empty() && !reported[j]) {
            READER_LOG(warning, "Variable (index = %zu) name is empty!", j);
            ++unwritten;
        }
    }
    std::stable_sort(items.begin(), items.end());

    text.append("COLUMNS\n");
    std::size_t marker = 0;
    bool in_block = false;
    std::string value;
    for (const column_item& item : items) {
        const bool integer = item.kind == var_type::integer || item.kind == var_type::binary;
        if (integer != in_block) {
            write_marker(marker++, integer);
            in_block = integer;
        }
        value.clear();
        append_number(value, item.value);
        const char* row_name = item.row == ~std::size_t{0} ? objective_name.c_str() : rows[item.row].name.c_str();
        write_entry(columns[item.column].name.c_str(), row_name, value);
    }
    if (in_block) write_marker(marker, false);
}

void mps_text_writer::write_rhs_and_ranges() {
    text.append("RHS\n");
    const double offset = storage.get_objective_offset();
    if (offset != 0.0) {
        if (std::isinf(offset) || std::isnan(offset)) {
            READER_LOG(warning, "Value <%s> of %s <%s> is not a number: it cannot be saved to %s file",
                       number_string(offset), "objective offset", objective_name, format);
            ++unwritten;
        } else {
            text.append("    rhs       ");
            append_padded(text, objective_name.c_str(), 16);
            text.append("    ").append(number_string(-offset)).append("\n");
        }
    }
    std::vector<std::pair<std::size_t, double>> ranges;
    const auto& rows = storage.get_row_infos();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const zb::lp::row_info& row = rows[i];
        if (row.name.empty()) {
            READER_LOG(warning, "Row (index = %zu) name is empty!", i);
            ++unwritten;
            continue;
        }
        if (!row_ok[i]) continue;
        if (std::isnan(row.left_border) || std::isnan(row.right_border)) {
            bad_value(std::isnan(row.left_border) ? row.left_border : row.right_border, "border of row",
                      row.name.c_str());
            continue;
        }
        if (row.left_border == c_infinity || row.right_border == -c_infinity) {
            READER_LOG(
                warning,
                "Right hand side of row (index <%zu>, name <%s>, type <%s>) is infinite: it is not saved to %s file", i,
                row.name, get_row_form(row).letter, format);
            ++unwritten;
            continue;
        }
        if (row.left_border > row.right_border) {
            READER_LOG(warning,
                       "Row <%s> (index = %zu) has contradictory borders [%s, %s]: it cannot be saved to %s file",
                       row.name, i, number_string(row.left_border), number_string(row.right_border), format);
            ++unwritten;
            continue;
        }
        const row_form form = get_row_form(row);
        if (!form.has_rhs) continue;
        if (form.rhs != 0.0) {
            text.append("    rhs       ");
            append_padded(text, row.name.c_str(), 16);
            text.append("    ").append(number_string(form.rhs)).append("\n");
        }
        if (!form.has_range) continue;
        if (!form.range_exact) {
            if (std::isinf(form.range)) {
                // Two finite borders too far apart for one double.
                READER_LOG(warning, "Error in row (name <%s>): range value = %s", row.name, number_string(form.range));
            } else {
                READER_LOG(
                    warning,
                    "Borders [%s, %s] of row <%s> cannot be rebuilt from a right hand side and a range: the range "
                    "is not saved to %s file",
                    number_string(row.left_border), number_string(row.right_border), row.name, format);
            }
            ++unwritten;
            continue;
        }
        ranges.emplace_back(i, form.range);
    }
    if (ranges.empty()) return;
    text.append("RANGES\n");
    for (const auto& [index, range] : ranges) {
        const char* name = rows[index].name.c_str();
        text.append("    rng       ");
        append_padded(text, name, 16);
        text.append("    ").append(number_string(range)).append("\n");
    }
}

void mps_text_writer::write_bound(const char* code, const char* column, const std::string& value) {
    text.append(" ").append(code).append(" bnd       ");
    append_padded(text, column, 16);
    text.append("    ").append(value).append("\n");
}

void mps_text_writer::write_bounds() {
    text.append("BOUNDS\n");
    std::size_t written = 0;
    const auto& columns = storage.get_col_infos();
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const zb::lp::column_info& column = columns[j];
        if (!column_ok[j]) continue;
        const char* name = column.name.c_str();
        const double l = column.lower_var_bound;
        const double u = column.upper_var_bound;
        if (std::isnan(l) || std::isnan(u)) {
            bad_value(std::isnan(l) ? l : u, "bound of column", name);
            continue;
        }
        const std::size_t before = text.size();
        if (column.var_type == var_type::semi || column.var_type == var_type::semi_int) {
            if (u == c_infinity) {
                READER_LOG(warning, "Semi-variable <%s> has no upper bound: it cannot be saved to %s file correctly",
                           name, format);
            }
            write_bound(column.var_type == var_type::semi ? "SC" : "SI", name, bound_string(u));
            if (l == -c_infinity) {
                write_bound("MI", name, "");
            } else {
                write_bound("LO", name, bound_string(l));
            }
        } else if (column.var_type == var_type::binary) {
            write_bound("BV", name, "");
            // Bounds other than [0, 1] follow the BV record.
            if (l == u) {
                write_bound("FX", name, bound_string(l));
            } else {
                if (l != 0.0) write_bound(l == -c_infinity ? "MI" : "LO", name, l == -c_infinity ? "" : bound_string(l));
                if (u != 1.0) write_bound(u == c_infinity ? "PL" : "UP", name, u == c_infinity ? "" : bound_string(u));
            }
        } else if (l == -c_infinity && u != c_infinity) {
            write_bound("MI", name, "");
            write_bound("UP", name, bound_string(u));
        } else if (l == -c_infinity) {
            write_bound("FR", name, "");
        } else if (l == u) {
            write_bound("FX", name, bound_string(l));
        } else if (l != 0.0) {
            write_bound("LO", name, bound_string(l));
            if (u != c_infinity) write_bound("UP", name, bound_string(u));
        } else if (u != c_infinity) {
            // A negative upper bound alone would free the lower one.
            if (u < 0.0) write_bound("LO", name, bound_string(l));
            write_bound("UP", name, bound_string(u));
        } else if (column.var_type == var_type::integer) {
            write_bound("PL", name, "");
        }
        if (text.size() != before) ++written;
    }
    const std::size_t cached = storage.calc_var_bound_count();
    if (written != cached) {
        READER_LOG(warning, "Real bound count(%zu) != cached bound count(%zu) when saving file <%s>", written, cached,
                   path);
    }
}

void mps_text_writer::write_quadratic() {
    if (!storage.is_objective_quadratic()) return;
    struct quad_entry {
        std::size_t row;
        std::size_t column;
        double value;
    };
    std::vector<quad_entry> entries;
    const auto& matrix = storage.get_objective_quad();
    const auto& matrix_columns = matrix.get_columns();
    for (std::size_t j = 0; j < matrix_columns.size(); ++j) {
        for (const auto& cell : matrix_columns[j].cells) {
            if (cell.value == 0.0) continue;
            entries.push_back(quad_entry{static_cast<std::size_t>(cell.row), j, cell.value});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const quad_entry& a, const quad_entry& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    text.append("QUADOBJ\n");
    const auto& columns = storage.get_col_infos();
    std::size_t written = 0;
    for (const quad_entry& entry : entries) {
        if (entry.row >= columns.size() || entry.column >= columns.size() || columns[entry.row].name.empty() ||
            columns[entry.column].name.empty()) {
            READER_LOG(warning, "Variable (index = %zu) name is empty!",
                       entry.row >= columns.size() || columns[entry.row].name.empty() ? entry.row : entry.column);
            ++unwritten;
            continue;
        }
        if (!column_ok[entry.row] || !column_ok[entry.column]) continue;
        // The diagonal is written doubled: it must stay finite.
        const double written_value = entry.row == entry.column ? 2.0 * entry.value : entry.value;
        if (bad_value(written_value, "quadratic coefficient of column", columns[entry.row].name.c_str())) continue;
        text.append("    ");
        append_padded(text, columns[entry.column].name.c_str(), 16);
        text.append("    ");
        append_padded(text, columns[entry.row].name.c_str(), 16);
        text.append("    ")
            .append(number_string(written_value))
            .append("\n");
        ++written;
    }
    const std::size_t stored = storage.get_objective_quad_count();
    if (written != stored) {
        READER_LOG(warning, "Saved quadratic objective count(%zu) != stored count(%zu) when saving file <%s>", written,
                   stored, path);
    }
}

}  // namespace

bool mps_parser::save_data_to_file(const std::string& file_name) {
    const std::uint64_t start_time = zb::get_system_time();
    std::string path = file_name;
    if (!settle_output_name(path, "mps")) return false;
    storage->set_file_name(path);
    file_data.clear();

    mps_text_writer writer(*storage, file_data, parser_name, path);
    writer.write();

    global_root* root = global_root::s_instance;
    fs::i_file_system* files = root != nullptr ? root->file_system() : nullptr;
    if (files == nullptr || !files->write_str_to_file(path, file_data)) return false;
    READER_LOG(info, "%s data [size = %zu] successfully saved to file <%s>. Saving duration = %s", parser_name,
               file_data.size(), path, get_duration_text(zb::get_system_time() - start_time));
    if (writer.get_unwritten() > 0) {
        READER_LOG(error, "%s data saved to file <%s> is incomplete: %zu item(s) cannot be written", parser_name, path,
                   writer.get_unwritten());
        return false;
    }
    return true;
}

}  // namespace zb::kova
