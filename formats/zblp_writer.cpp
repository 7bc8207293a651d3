/*
 * Turns an LP model held in storage into text with one item per line and hands the finished text
 * to the file system in a single write. Saving first checks that names and objective length fit
 * the format, then builds header, objective, row, column and cell lines in file_data. Rows and
 * columns are referred to by zero-based index, so names are labels only. The small helpers choose
 * letters and spell numbers, and column bounds come from build_bound_str, which reads the same
 * storage. A failed check returns before the file system is asked to write.
 */
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/base/time.h"
#include "core/services/global_root.h"
#include "formats/reader_log.h"
#include "formats/zblp_parser.h"
#include "model/lp_storage.h"

namespace zb::kova {

namespace {

// Characters that would end or cut a quoted name of a row or column line.
bool is_writable_name(std::string_view name) { return name.find_first_of(" \t\"#\r\n", 0) == std::string_view::npos; }

// Characters that would end or cut the value of a "p" pair.
bool is_writable_value(std::string_view value) { return value.find_first_of(" \t#\r\n") == std::string_view::npos; }

// Searched separately because find_first_of takes its character set as a C string, which a NUL
// inside the set would end early.
bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The kind is written between the two borders rather than left to be derived from them, as in
// "[-inf L 5]" for a row that is at most 5.
char sign_letter(zb::lp::ineq_type kind) {
    switch (kind) {
        case zb::lp::ineq_type::equality: return 'E';
        case zb::lp::ineq_type::less_equal: return 'L';
        case zb::lp::ineq_type::greater_equal: return 'G';
        case zb::lp::ineq_type::objective: return 'N';
        default: return 'U';  // read back as kind unknown
    }
}

// Kinds without a case, floating among them, share 'f'. A floating column with default bounds
// shows no letter, since build_bound_str returns empty text for it.
char type_letter(zb::lp::var_type kind) {
    switch (kind) {
        case zb::lp::var_type::integer: return 'i';
        case zb::lp::var_type::binary: return 'b';
        case zb::lp::var_type::semi: return 'm';
        case zb::lp::var_type::semi_int: return 't';
        default: return 'f';
    }
}

// The buffer has room to spare: the largest 64-bit value takes 20 digits. to_chars adds no
// terminating NUL, so the end of the text is taken from result.ptr.
void append_uint(std::string& text, unsigned long long value) {
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

}  // namespace

zb::lp::number_string zblp_parser::value_to_string(double value) {
    zb::lp::number_string text;
    // NaN must be tested first, because it compares unequal to everything and would fall through
    // to to_chars, which may put a minus sign in front of it.
    if (std::isnan(value)) {
        text = "nan";
    } else if (value == zb::lp::c_infinity) {
        text = "+inf";
    } else if (value == -zb::lp::c_infinity) {
        text = "-inf";
    } else if (value == 0.0) {
        text = "0";  // also -0.0
    } else {
        char digits[40];
        // Without a precision argument to_chars gives the shortest text that parses back to
        // exactly the same double, so 0.1 stays "0.1". Such text needs at most 24 characters, and
        // the result does not depend on the locale.
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
        text.setn(digits, static_cast<unsigned int>(result.ptr - digits));
    }
    return text;
}

static_string_t<194> zblp_parser::build_bound_str(u64 column) const {
    static_string_t<194> text;
    // Empty text is returned both here and for default bounds; only this case logs an error.
    if (!storage || storage->get_row_count() == 0 || storage->get_col_count() == 0 ||
        storage->get_cell_count() == 0 || storage->get_objective_count() == 0) {
        READER_LOG(error, "LP storage for <%s> file is empty!", parser_name);
        return text;
    }
    const zb::lp::column_info& info = storage->get_col_info(column);
    if (!info.is_valid()) return text;
    const double lower = info.get_lower_var_bound();
    const double upper = info.get_upper_var_bound();
    // A continuous column from zero to infinity is the default and gets no bound text. An integer
    // column with the same bounds still needs its letter: it gives "[0 +inf]i", and one from 0 to
    // 5 gives "[0 5]i".
    if (info.get_var_type() == zb::lp::var_type::floating && zb::lp::is_near_zero(lower) &&
        upper == zb::lp::c_infinity) {
        return text;
    }
    // Every kind keeps its own bounds, binary included: a binary column with
    // other bounds than [0, 1] reads back as it was.
    text.combine("[%s %s]%c", value_to_string(lower), value_to_string(upper), type_letter(info.get_var_type()));
    return text;
}

bool zblp_parser::save_data_to_file(const std::string& file_name) {
    const std::uint64_t start_time = get_system_time();
    std::string name(file_name);
    // Runs before storage is dereferenced, and the later steps use name rather than file_name.
    if (!basic_saving_to_file(name, "zblp")) return false;
    zb::lp::lp_storage& s = *storage;
    s.set_file_name(name);
    // Text left by an earlier save that failed at the write is dropped here, as the lines below
    // only append.
    file_data.clear();

    // Items the format cannot carry make the write fail before anything is written.
    const std::string& model_name = s.get_model_name();
    const std::string& objective_name = s.get_objective_name();
    if (!is_writable_value(model_name) || has_nul(model_name)) {
        READER_LOG(error, "%s format cannot hold the model name <%s> (blank, tab, \"#\" or line break). File: <%s>",
                   parser_name, model_name, name);
        return false;
    }
    if (!is_writable_value(objective_name) || has_nul(objective_name)) {
        READER_LOG(error, "%s format cannot hold the objective name <%s> (blank, tab, \"#\" or line break). File: <%s>",
                   parser_name, objective_name, name);
        return false;
    }
    // Only the characters are checked: empty and duplicate names pass, since cell lines point to
    // rows and columns by index.
    for (u64 i = 0; i < s.get_row_count(); ++i) {
        const zb::lp::name_string& row_name = s.get_row_info(i).get_name();
        if (!is_writable_name(std::string_view(row_name.c_str(), row_name.size()))) {
            READER_LOG(error,
                       "%s format cannot hold the name <%s> of row %zd (blank, tab, quote, \"#\" or line break).",
                       parser_name, row_name, static_cast<std::size_t>(i));
            return false;
        }
    }
    for (u64 i = 0; i < s.get_col_count(); ++i) {
        const zb::lp::name_string& col_name = s.get_col_info(i).get_name();
        if (!is_writable_name(std::string_view(col_name.c_str(), col_name.size()))) {
            READER_LOG(error,
                       "%s format cannot hold the name <%s> of column %zd (blank, tab, quote, \"#\" or line break).",
                       parser_name, col_name, static_cast<std::size_t>(i));
            return false;
        }
    }
    const zb::zb_vector<double>& objective = s.get_objective();
    // The objective may be longer than the column list as long as the surplus is zero. With 3
    // columns and 5 coefficients, entries 3 and 4 must be 0; a NaN there also fails the save.
    for (u64 i = s.get_col_count(); i < objective.size(); ++i) {
        if (objective[i] != 0.0) {
            READER_LOG(error, "%s format cannot hold objective coefficient %zd: the model has only %zd columns.",
                       parser_name, static_cast<std::size_t>(i), static_cast<std::size_t>(s.get_col_count()));
            return false;
        }
    }

    const declared_counts c = count_storage(s);
    std::string& text = file_data;
    // A rough estimate to avoid repeated reallocation, not a limit. With 2 rows, 3 columns, 4
    // cells and 3 coefficients it reserves 64 * 12 + 512 = 1280 bytes.
    text.reserve(64 * (s.get_row_count() + s.get_col_count() + s.get_cell_count() + objective.size()) + 512);

    text += "p name=";
    text += model_name;
    // The blank before the line break ends the value, which is unquoted; this is why blanks are
    // refused in the model name while a quote is allowed.
    text += " \np objective_name=";
    text += objective_name;
    text += " \np rows=";
    append_uint(text, c.rows);
    text += "  columns=";
    append_uint(text, c.columns);
    text += "  cells=";
    append_uint(text, c.cells);
    text += "  objectives=";
    append_uint(text, c.objectives);
    text += "  lhs=";
    append_uint(text, c.lhs);
    text += "  rhs=";
    append_uint(text, c.rhs);
    text += "  bounds=";
    append_uint(text, c.bounds);
    text += "  c0=";
    text += value_to_string(s.get_objective_offset()).c_str();
    text += "  sense=";
    text += s.get_maximization() ? "max" : "min";
    text += " \n";

    // Guards both ways: surplus coefficients, already known to be zero, are skipped, and an
    // objective shorter than the column list is not read past its end.
    const u64 objective_end = std::min<u64>(objective.size(), s.get_col_count());
    for (u64 i = 0; i < objective_end; ++i) {
        if (objective[i] == 0.0) continue;  // NaN is written
        text += "t ";
        append_uint(text, i);
        text += ' ';
        text += value_to_string(objective[i]).c_str();
        text += '\n';
    }
    for (u64 i = 0; i < s.get_row_count(); ++i) {
        const zb::lp::row_info& row = s.get_row_info(i);
        text += "r ";
        append_uint(text, i);
        text += " [";
        text += value_to_string(row.get_left_border()).c_str();
        text += ' ';
        text += sign_letter(row.get_ineq_type());
        text += ' ';
        text += value_to_string(row.get_right_border()).c_str();
        text += "] \t\"";
        text.append(row.get_name().c_str(), row.get_name().size());
        text += "\"\n";
    }
    for (u64 i = 0; i < s.get_col_count(); ++i) {
        const zb::lp::column_info& column = s.get_col_info(i);
        // An empty name is only worth a warning; the line is still written, with "" as the name.
        if (column.get_name().empty()) {
            READER_LOG(warning, "Variable name is empty - in column <%zd>", static_cast<std::size_t>(i));
        }
        const static_string_t<194> bounds = build_bound_str(i);
        text += "c ";
        append_uint(text, i);
        text += ' ';
        // With default bounds nothing is added here, so column 3 named x becomes "c 3", two
        // blanks, a tab and "x" in quotes.
        text.append(bounds.c_str(), bounds.size());
        text += " \t\"";
        text.append(column.get_name().c_str(), column.get_name().size());
        text += "\"\n";
    }
    // A cell in row 2, column 0 with value 1.5 becomes "a 2 0 1.5", in the order storage holds the
    // cells.
    for (const zb::lp::lp_storage::cell_type& cell : s.get_cells()) {
        if (cell.value == 0.0) continue;  // NaN is written
        text += "a ";
        append_uint(text, cell.row);
        text += ' ';
        append_uint(text, cell.col);
        text += ' ';
        text += value_to_string(cell.value).c_str();
        text += '\n';
    }

    global_root* root = global_root::s_instance;
    fs::i_file_system* files = root != nullptr ? root->file_system() : nullptr;
    // A missing root, a missing file system and a failed write end in the same error. The text
    // then stays in file_data.
    if (files == nullptr || !files->write_str_to_file(name, text)) {
        READER_LOG(error, "Unable to write %s data to file <%s>", parser_name, name);
        return false;
    }
    // Taken before the swap, because text is a reference to file_data and is empty afterwards.
    const std::size_t size = text.size();
    // Swapping with a temporary releases the memory, whereas clear() would normally keep the
    // capacity of a possibly very large text.
    std::string().swap(file_data);
    READER_LOG(info, "%s data [size = %zd] successfully saved to file <%s>. Saving duration = %s", parser_name, size,
               name, get_duration_text(get_system_time() - start_time));
    return true;
}

}  // namespace zb::kova
