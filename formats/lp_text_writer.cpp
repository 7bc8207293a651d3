// The LP text writer: the whole file is built in memory and handed to the
// file system in one write. Numbers are written in their shortest form that
// reads back to the same double. What the format cannot carry (names the
// reader would split or misread, ranged rows, values that are not numbers)
// is reported item by item and makes the write fail before anything is
// written.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "formats/reader_log.h"
#include "formats/lp_text_parser.h"
#include "model/lp_storage.h"

namespace zb::kova {

namespace {

// Terms are gathered and moved to the text once they pass this length, so
// that lines stay readable.
constexpr std::size_t c_line_limit = 590;
// Unwritable items reported one by one before the rest is only counted.
constexpr std::size_t c_max_reported_items = 20;
constexpr const char* c_default_objective_name = "obj";

bool is_exact_integer(double value) { return value >= -0x1p63 && value < 0x1p63 && value == std::trunc(value); }

std::string shortest_text(double value) {
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string integer_text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return buffer;
}

// Right-hand sides and bounds: "+inf" / "-inf", whole numbers as integers,
// anything else in its shortest exact form.
std::string bound_text(double value) {
    if (std::isinf(value)) return value > 0 ? "+inf" : "-inf";
    if (is_exact_integer(value)) return integer_text(value);
    return shortest_text(value);
}

// A coefficient before a name: 1 and -1 as bare signs, a positive value
// after the first term with "+ " before it, a negative one with its minus
// sign directly before the digits.
std::string coefficient_text(double value, bool first) {
    if (value == 1.0) return first ? "" : "+";
    if (value == -1.0) return "-";
    // Both zeros are written "0".
    const std::string number = value == 0.0                ? std::string(1, '0')
                               : is_exact_integer(value) ? integer_text(value)
                                                         : shortest_text(value);
    if (value < 0.0 || first) return number;
    std::string text = "+ ";
    text += number;
    return text;
}

// A constant term: always a number, never a bare sign.
std::string constant_text(double value) {
    const std::string number = is_exact_integer(value) ? integer_text(value) : shortest_text(value);
    if (value < 0.0) return number;
    std::string text = "+ ";
    text += number;
    return text;
}

bool is_finite(double value) { return std::isfinite(value); }

std::string to_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Why a column name cannot stand in the text, or nullptr when it can: the
// reader splits terms at blanks, signs and operators, takes a leading digit
// or point as a coefficient, and takes "inf" words as values in bounds.
const char* column_name_problem(std::string_view name) {
    if (name.empty()) return "name is empty";
    if (name == zb::lp::column_info::invalid_name) return "name is not set";
    if (name.find_first_of(" \t\r\n\\,+-<>=:[]*^") != std::string_view::npos) {
        return "name holds a blank or a character the format reads as a sign or an operator";
    }
    if ((name[0] >= '0' && name[0] <= '9') || name[0] == '.') return "name begins with a digit or a point";
    const std::string lower = to_lower(name);
    if (lower == "inf" || lower == "infinity") return "name reads as a value";
    return nullptr;
}

// Why a row or objective name cannot stand as a label, or nullptr.
const char* label_problem(std::string_view name) {
    if (name.empty()) return "name is empty";
    if (name.size() > 250) return "name is longer than 250 characters";
    if (name.find_first_of(" \t\r\n\\:") != std::string_view::npos) {
        return "name holds a blank, a colon or a backslash";
    }
    return nullptr;
}

// Gathers terms and moves them to the text in pieces of about one line.
class term_gatherer {
public:
    term_gatherer(std::string& text, const char* continuation) : m_text(text), m_continuation(continuation) {}
    void add(const std::string& term) {
        m_terms += term;
        if (m_terms.size() > c_line_limit) {
            m_text += m_terms;
            m_text += m_continuation;
            m_terms.clear();
        }
    }
    void finish() {
        m_text += m_terms;
        m_terms.clear();
    }

private:
    std::string& m_text;
    const char* m_continuation;
    std::string m_terms;
};

// The sign and right-hand side of a row: its own sign when that carries its
// borders, otherwise the sign that does; false for two different finite
// borders or a NaN.
bool row_tail(const zb::lp::row_info& row, std::string& sign, double& rhs) {
    const double left = row.left_border;
    const double right = row.right_border;
    if (std::isnan(left) || std::isnan(right)) return false;
    const bool no_left = left == -zb::lp::c_infinity;
    const bool no_right = right == zb::lp::c_infinity;
    // The row's own sign when it carries both borders.
    switch (row.ineq_type) {
        case zb::lp::ineq_type::equality:
            if (zb::lp::is_near(left, right)) {
                sign = "=";
                rhs = right;
                return true;
            }
            break;
        case zb::lp::ineq_type::less_equal:
            if (no_left) {
                sign = "<=";
                rhs = right;
                return true;
            }
            break;
        case zb::lp::ineq_type::greater_equal:
            if (no_right) {
                sign = ">=";
                rhs = left;
                return true;
            }
            break;
        default:
            break;
    }
    // Otherwise the sign that carries the borders; a free row reads back as
    // a less_equal row without border.
    if (no_left) {
        sign = "<=";
        rhs = right;
        return true;
    }
    if (no_right) {
        sign = ">=";
        rhs = left;
        return true;
    }
    if (zb::lp::is_near(left, right)) {
        sign = "=";
        rhs = left;
        return true;
    }
    return false;
}

}  // namespace

}  // namespace zb::kova

namespace zb::math {

static_string_t<42> value_to_string_plus(double value, bool first, bool plain) {
    static_string_t<42> text;
    if (std::isinf(value)) {
        text = value > 0 ? "+inf" : "-inf";
        return text;
    }
    if (!plain && zb::lp::is_near_one(value)) {
        text = first ? "" : "+";
        return text;
    }
    if (!plain && zb::lp::is_near(value, -1.0)) {
        text = "-";
        return text;
    }
    const bool integral = value >= -0x1p63 && value < 0x1p63 && zb::lp::is_near(value, std::trunc(value));
    if (integral && value > 0) {
        text.combine(first ? "%lld" : "+ %lld", static_cast<long long>(std::trunc(value)));
    } else if (integral && value < 0) {
        text.combine("%lld", static_cast<long long>(std::trunc(value)));
    } else {
        text.combine(value >= 0 && !first ? "+ %g" : "%g", value);
    }
    return text;
}

}  // namespace zb::math

namespace zb::kova {

bool ibm_lp_parser::save_data_to_file(const std::string& file_name) {
    const std::uint64_t start_time = get_system_time();
    std::string path = file_name;
    if (!basic_saving_to_file(path, "lp")) return false;
    zb::lp::lp_storage& model = *storage;
    model.set_file_name(path);

    const u64 rows = model.get_row_count();
    const u64 cols = model.get_col_count();
    std::size_t problems = 0;
    auto report = [&](const std::string& text) {
        if (problems < c_max_reported_items) READER_LOG_AS("save_data_to_file", error, "%s", text);
        ++problems;
    };

    // Everything that cannot be written is found before the text is built.
    std::unordered_set<std::string_view> seen;
    seen.reserve(cols);
    for (u64 j = 0; j < cols; ++j) {
        const zb::lp::column_info& column = model.col_infos[j];
        const std::string_view name(column.name.c_str(), column.name.size());
        const char* problem = column_name_problem(name);
        if (problem == nullptr && !seen.insert(name).second) problem = "name is duplicated";
        if (problem == nullptr && (std::isnan(column.lower_var_bound) || std::isnan(column.upper_var_bound))) {
            problem = "a bound is not a number";
        }
        if (problem == nullptr && !is_finite(model.get_objective_coef(j))) {
            problem = "its objective coefficient is not a finite number";
        }
        if (problem != nullptr) {
            report(ssb("Column <%s> (index = %zu) cannot be written in %s format: %s.", column.name,
                       static_cast<std::size_t>(j), parser_name, problem)
                       .c_str());
        }
    }
    seen.clear();
    seen.reserve(rows);
    std::vector<std::string> signs(rows);
    std::vector<double> rhs(rows, 0.0);
    for (u64 i = 0; i < rows; ++i) {
        const zb::lp::row_info& row = model.row_infos[i];
        const std::string_view name(row.name.c_str(), row.name.size());
        const char* problem = label_problem(name);
        if (problem == nullptr && !seen.insert(name).second) problem = "name is duplicated";
        if (problem == nullptr && !row_tail(row, signs[i], rhs[i])) {
            problem = std::isnan(row.left_border) || std::isnan(row.right_border)
                          ? "a border is not a number"
                          : "it has two different finite borders and the format has no ranged rows";
        }
        if (problem != nullptr) {
            report(ssb("Row <%s> (index = %zu) [%s, %s] cannot be written in %s format: %s.", row.name,
                       static_cast<std::size_t>(i), bound_text(row.left_border), bound_text(row.right_border),
                       parser_name, problem)
                       .c_str());
        }
    }
    const std::string objective_name =
        model.get_objective_name().empty() ? c_default_objective_name : model.get_objective_name();
    if (const char* problem = label_problem(objective_name)) {
        report(ssb("Objective name <%s> cannot be written in %s format: %s.", get_clipped_text(objective_name),
                   parser_name, problem)
                   .c_str());
    }
    if (!is_finite(model.get_objective_offset())) {
        report(ssb("Objective offset %s cannot be written in %s format: it is not a finite number.",
                   bound_text(model.get_objective_offset()), parser_name)
                   .c_str());
    }

    // Cells by row, each row's cells in the order they were added.
    std::vector<u64> row_start(rows + 1, 0);
    for (const auto& cell : model.cells) {
        if (cell.row < rows && cell.col < cols) ++row_start[cell.row + 1];
    }
    for (u64 i = 0; i < rows; ++i) row_start[i + 1] += row_start[i];
    std::vector<u64> row_cells(row_start[rows]);
    {
        std::vector<u64> fill(row_start.begin(), row_start.end() - 1);
        for (u64 k = 0; k < model.cells.size(); ++k) {
            const auto& cell = model.cells[k];
            if (cell.row >= rows || cell.col >= cols) {
                READER_LOG(warning, "Cell [%zu, %zu] lies outside the rows or columns of the model: it is not written.",
                           static_cast<std::size_t>(cell.row), static_cast<std::size_t>(cell.col));
                continue;
            }
            if (!is_finite(cell.value)) {
                report(ssb("Coefficient of column <%s> in row <%s> cannot be written in %s format: %s is not a "
                           "finite number.",
                           model.col_infos[cell.col].name, model.row_infos[cell.row].name, parser_name,
                           bound_text(cell.value))
                           .c_str());
            }
            row_cells[fill[cell.row]++] = k;
        }
    }
    const zb::lp::lp_storage::quad_matrix_type& quad = model.objective_quad;
    for (u64 c = 0; c < quad.get_cols(); ++c) {
        for (const auto& entry : quad.get_columns()[c].cells) {
            if (zb::lp::is_near_zero(entry.value)) continue;
            if (entry.row >= cols || c >= cols || !is_finite(entry.value)) {
                report(ssb("Quadratic objective entry (%zu, %zu) = %s cannot be written in %s format: %s.",
                           static_cast<std::size_t>(entry.row), static_cast<std::size_t>(c), bound_text(entry.value),
                           parser_name,
                           is_finite(entry.value) ? "it lies outside the columns" : "it is not a finite number")
                           .c_str());
            }
        }
    }
    if (problems > 0) {
        READER_LOG(error, "%zu items of the model cannot be written in %s format: file <%s> is not written.", problems,
                   parser_name, path);
        return false;
    }

    std::string& text = file_data;
    text.clear();
    std::string model_name = model.get_model_name();
    for (char& c : model_name) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    text += comment_char;
    text += " name " + model_name + " \n";
    text += model.get_maximization() ? "maximize \n" : "minimize \n";

    // The objective names every column in column order, a column without a
    // coefficient with 0, so that every column reaches the file and the
    // columns read back in their order.
    text += "   " + objective_name + ": ";
    {
        term_gatherer terms(text, "\n   ");
        bool first = true;
        for (u64 j = 0; j < cols; ++j) {
            const double coef = model.get_objective_coef(j);
            const double value = zb::lp::is_near_zero(coef) ? 0.0 : coef;
            terms.add(coefficient_text(value, first) + " " + model.col_infos[j].name.c_str() + " ");
            first = false;
        }
        if (zb::lp::is_non_zero(model.get_objective_offset())) {
            terms.add(constant_text(model.get_objective_offset()) + " ");
        }
        if (quad.get_cell_count() > 0) {
            terms.add("+ [ ");
            bool first_quad = true;
            for (u64 c = 0; c < quad.get_cols(); ++c) {
                for (const auto& entry : quad.get_columns()[c].cells) {
                    if (zb::lp::is_near_zero(entry.value)) continue;
                    std::string term = coefficient_text(entry.value, first_quad) + " " +
                                       model.col_infos[entry.row].name.c_str();
                    term += entry.row == c ? " ^ 2 " : std::string(" * ") + model.col_infos[c].name.c_str() + " ";
                    terms.add(term);
                    first_quad = false;
                }
            }
            terms.add("] ");
        }
        terms.finish();
    }
    text += "\nsubject to \n";

    for (u64 i = 0; i < rows; ++i) {
        const zb::lp::row_info& row = model.row_infos[i];
        text += "   ";
        text += row.name.c_str();
        text += ": ";
        term_gatherer terms(text, "\n     ");
        bool first = true;
        for (u64 k = row_start[i]; k < row_start[i + 1]; ++k) {
            const auto& cell = model.cells[row_cells[k]];
            if (zb::lp::is_near_zero(cell.value)) continue;
            terms.add(coefficient_text(cell.value, first) + " " + model.col_infos[cell.col].name.c_str() + " ");
            first = false;
        }
        terms.finish();
        text += " " + signs[i] + " " + bound_text(rhs[i]) + " \n";
    }

    // Bounds other than [0, +inf); a binary column only when they are not [0, 1].
    std::string bounds;
    for (u64 j = 0; j < cols; ++j) {
        const zb::lp::column_info& column = model.col_infos[j];
        const double lower = column.lower_var_bound;
        const double upper = column.upper_var_bound;
        const bool default_bounds = lower == 0.0 && upper == zb::lp::c_infinity;
        const bool binary_bounds = column.is_binary() && lower == 0.0 && upper == 1.0;
        if (default_bounds || binary_bounds) continue;
        bounds += "   " + bound_text(lower) + " <= " + column.name.c_str() + " <= " + bound_text(upper) + " \n";
    }
    if (!bounds.empty()) {
        text += "bounds \n";
        text += bounds;
    }

    const std::pair<zb::lp::var_type, const char*> type_sections[] = {
        {zb::lp::var_type::binary, "binaries"},
        {zb::lp::var_type::integer, "generals"},
        {zb::lp::var_type::semi, "semi-continuous"},
        {zb::lp::var_type::semi_int, "semi-integer"},
    };
    for (const auto& [kind, keyword] : type_sections) {
        std::string names;
        std::size_t line_length = 0;
        for (u64 j = 0; j < cols; ++j) {
            const zb::lp::column_info& column = model.col_infos[j];
            if (column.var_type != kind) continue;
            names += column.name.c_str();
            names += ' ';
            line_length += column.name.size() + 1;
            if (line_length > c_line_limit) {
                names += "\n   ";
                line_length = 0;
            }
        }
        if (names.empty()) continue;
        text += keyword;
        text += " \n   ";
        text += names;
        text += "\n";
    }
    text += "end \n";

    global_root* root = global_root::s_instance;
    fs::i_file_system* files = root != nullptr ? root->file_system() : nullptr;
    if (files == nullptr) {
        READER_LOG(error, "Unable to save data to file <%s>: no file system.", path);
        std::string().swap(file_data);
        return false;
    }
    const bool written = files->write_str_to_file(path, text);
    const std::size_t size = text.size();
    std::string().swap(file_data);
    if (written) {
        READER_LOG(info, "%s data [size = %zu] successfully saved to file <%s>. Saving duration = %s", parser_name,
                   size, path, get_duration_text(get_system_time() - start_time));
    }
    return written;
}

}  // namespace zb::kova
