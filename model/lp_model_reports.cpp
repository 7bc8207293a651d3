// Reports of an lp_model: the model in the log, its column names, the
// statistics of a solve and the LP solution file.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/static_string.h"
#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/i_file_system.h"
#include "core/services/log.h"
#include "core/stat/profiler.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"

namespace zb::fs {

// Returns the bytes the file took, the length prefix included. Complete success is `text.size()`
// without the prefix and 8 more with it, so a caller detects a short write by comparing the result
// with that sum.
std::uint64_t write(i_file& file, const std::string& text, bool with_length) {
    std::uint64_t written = 0;
    if (with_length) {
        const std::uint64_t length = text.size();
        // The prefix is the raw 64-bit value in the machine's own byte order, so a reader must
        // take 8 bytes in that same order before the text.
        written += file.write_buf(&length, sizeof length);
    }
    if (!text.empty()) written += file.write_buf(text.data(), text.size());
    return written;
}

}  // namespace zb::fs

namespace zb::lp {

namespace {

using line_string = static_string_t<2042>;

bool is_integral_in_range(double v) {
    // The range comes first because callers cast the value to `long long`: -2^63 fits, 2^63 does
    // not, so the upper end is excluded. NaN fails both comparisons. The fraction is measured from
    // the truncated value, so 2.9999999999 has a fraction near 1 and goes out through "%g" instead
    // of being cut to 2.
    return v >= -0x1p63 && v < 0x1p63 && is_near(v - std::trunc(v), 0.0);
}

// A coefficient as it stands in a sum: "+ 3" or "+ 2.5" after the first
// term, "3" or "2.5" as the first one, "-3" or "-2.5" when negative.
number_string coefficient_text(double v, bool first) {
    number_string text;
    // The infinities are taken before the integer test and carry their sign whatever `first` says.
    // A NaN fails each test above the last branch and is printed there by "%g" without a "+".
    if (v >= c_infinity) {
        text.set("+inf");
    } else if (v <= -c_infinity) {
        text.set("-inf");
    } else if (is_integral_in_range(v)) {
        const auto whole = static_cast<long long>(std::trunc(v));
        text.combine((v >= 0.0 && !first) ? "+ %lld" : "%lld", whole);
    } else {
        text.combine((v >= 0.0 && !first) ? "+ %g" : "%g", v);
    }
    return text;
}

// A quadratic coefficient: always with its sign in front.
number_string quad_coefficient_text(double v) {
    // Differs from coefficient_text in having no form for a first term, since the quadratic terms
    // follow the linear ones. A zero matches neither integer branch and ends in the last one as "+
    // 0".
    number_string text;
    if (v >= c_infinity)
        text.set("+inf");
    else if (v <= -c_infinity)
        text.set("-inf");
    else if (is_integral_in_range(v) && v > 0.0)
        text.combine("+ %lld", static_cast<long long>(std::trunc(v)));
    else if (is_integral_in_range(v) && v < 0.0)
        text.combine("%lld", static_cast<long long>(std::trunc(v)));
    else
        text.combine(v >= 0.0 ? "+ %g" : "%g", v);
    return text;
}

// Marker of a column kind after its name in the objective text.
const char* var_type_marker(var_type t) {
    switch (t) {
        case var_type::integer: return "<i>";
        case var_type::binary: return "<b>";
        case var_type::semi: return "<m>";
        case var_type::semi_int: return "<t>";
        default: return "";
    }
}

// A text that goes into a file name: directory separators become "_", so
// the name cannot leave the folder it is put in.
std::string file_name_part(const std::string& text) {
    // Works on a copy, one character for one: "a/b\c" becomes "a_b_c", and the length stays the
    // same.
    std::string out = text;
    for (char& c : out)
        if (c == '/' || c == '\\') c = '_';
    return out;
}

}  // namespace

// Builds the objective as one text, linear terms first, then quadratic ones, then the offset, and
// logs it before the column names and the rows. Near-zero coefficients are left out unless
// `show_all` is set. It works without a storage too, but then with substitute column names and no
// quadratic terms.
void lp_model::show_data(bool show_all) const {
    std::string objective_text;
    line_string line;
    for (std::size_t j = 0; j < objective_vector.size(); ++j) {
        const double c = objective_vector.get(j);
        if (is_near_zero(c) && !show_all) continue;
        std::string name;
        if (storage) {
            const column_info& column = storage->get_col_info(j);
            name = column.get_name().c_str();
            name += var_type_marker(column.get_var_type());
        } else {
            ZB_LOG_CORE(warning, "LP storage is null (show data).");
            // Without a storage there are no names to ask for, so column 3 appears as "v3".
            name = line.combine("v%zd", j);
        }
        line.combine("%s * %s ", coefficient_text(c, j == 0), name);
        objective_text += line.c_str();
    }

    // The storage is required here because both factors of a quadratic term are named through it.
    if (storage && objective_quad.get_cell_count() != 0 && objective_quad.get_rows() != 0 &&
        objective_quad.get_cols() != 0) {
        const std::size_t q_rows = objective_quad.get_rows();
        const std::size_t q_cols = objective_quad.get_cols();
        const std::size_t q_cells = objective_quad.get_cell_count();
        const std::size_t common = q_rows * q_cols;
        // The share of the full matrix that is stored: 3 cells in a 2 by 3 matrix give 3 / 6 =
        // 0.5.
        const double occupancy = common == 0 ? 0.0 : static_cast<double>(q_cells) / static_cast<double>(common);
        us_string shape;
        shape.combine("[rows=%zd; cols=%zd]; cells=%zd; {common=%zd; occupancy=%g}", q_rows, q_cols, q_cells, common,
                     occupancy);
        ZB_LOG_CORE(info, "Quadratic coefficients of objective function info: %s", shape);
        const auto& quad_columns = objective_quad.get_columns();
        for (std::size_t b = 0; b < quad_columns.size(); ++b) {
            // The position in the column list is one factor and the cell's row index the other,
            // and both are column indices of the model. Cells are printed as they are stored: (i,
            // j) and (j, i) are not merged into one term.
            for (const auto& cell : quad_columns[b].cells) {
                if (is_near_zero(cell.value) && !show_all) continue;
                line.combine("%s * %s * %s ", quad_coefficient_text(cell.value), storage->get_col_info(b).get_name(),
                             storage->get_col_info(cell.row).get_name());
                objective_text += line.c_str();
            }
        }
    }

    // The offset goes in unconditionally, so the text ends in "+ 0" when it is zero. Passing false
    // for `first` gives it a sign even if no term stands before it.
    objective_text += coefficient_text(objective_offset, false).c_str();
    ZB_LOG_CORE(info, "Objective funct = %s", objective_text);
    ZB_LOG_CORE(info, "LP part of objective: %s", objective_vector.to_string(" ", 5));

    const std::string dashes(102, '-');
    const std::string header = std::string(53, '-') + " [by columns] " + std::string(35, '-');
    ZB_LOG_CORE(info, "%s", header);
    std::string text;
    column_info_to_string(text);
    ZB_LOG_CORE(info, "%s", text);
    ZB_LOG_CORE(info, "%s", dashes);

    // A released matrix's rows are the storage's cells: nothing to show here.
    if (matrix_released) {
        ZB_LOG_CORE(info, "rows            : %zd (the constraint matrix is released)", get_rows());
        ZB_LOG_CORE(info, "%s", dashes);
        return;
    }
    const std::size_t rows = get_rows();
    for (std::size_t i = 0; i < rows; ++i) {
        // The same string held the column names and then the previous row, so it has to be emptied
        // before this row is added.
        text.clear();
        constraint_matrix.row_to_string(text, i, true);
        name_string row_name;
        // Stays "_" when there is no storage to tell the kind of row.
        const char* relation = "_";
        if (storage) {
            const row_info& row = storage->get_row_info(i);
            row_name = row.get_name();
            const double a = row.get_left_border();
            const double b = row.get_right_border();
            // Sides 2 and 8 give "2 <= 8". Equal sides 4 and 4 give "4 = 4" only if the row is
            // also typed as an equality, otherwise "4 <= 4". The relation is decided on the
            // storage's sides, while the numbers printed below come from the model's own getters.
            if (a != b)  // also when either is NaN
                relation = "<=";
            else
                relation = row.get_ineq_type() == ineq_type::equality ? "=" : "<=";
        }
        line.combine("  {%s} %s %s %s", row_name, number_text(get_left_border(i), "%g"), relation,
                     number_text(get_right_border(i), "%g"));
        text += line.c_str();
        ZB_LOG_CORE(info, "%s", text);
    }
    ZB_LOG_CORE(info, "%s", dashes);
}

// Appends to `text` without clearing it, so the caller decides what stands before. Without a
// storage it logs a warning and leaves `text` as it was. Names are right-aligned to 8 characters,
// and a longer one widens its place.
void lp_model::column_info_to_string(std::string& text) const {
    if (!storage) {
        ZB_LOG_CORE(warning, "LP storage is null.");
        return;
    }
    text += "name:";
    us_string piece;
    const std::size_t cols = get_cols();
    for (std::size_t j = 0; j < cols; ++j) {
        piece.combine("%8s  ", storage->get_col_info(j).get_name());
        text += piece.c_str();
    }
}

void lp_model::calc_average_cell_count() const {
    // Logs an error for a model without columns or without rows and does nothing otherwise. The
    // caller gets no result back, and the model is unchanged.
    if (get_cols() == 0 || get_rows() == 0)
        ZB_LOG_CORE(error, "A-matrix is empty (cols = %zd; rows = %zd)", get_cols(), get_rows());
}

// Copies the result of the last solve into the profiler's unit of that name. The return value
// tells whether the unit was filled: false means no storage, no profiler or no valid unit, and in
// these cases no value has been written.
bool lp_model::save_output_statistics(const std::string& algorithm_name) const {
    if (!storage) {
        ZB_LOG_CORE(error, "LP storage is null.");
        return false;
    }
    global_root* root = current_root();
    stat::i_profiler* profiler = root != nullptr ? root->profiler() : nullptr;
    if (profiler == nullptr) {
        ZB_LOG_CORE(error, "Statistical unit <%s> not found.", algorithm_name);
        return false;
    }
    // Held by reference, so the assignments below go straight into the profiler's own unit. It may
    // be used only after its `valid` flag has been checked.
    stat::statistical_unit& unit = profiler->stat(algorithm_name);
    if (!unit.valid) {
        ZB_LOG_CORE(error, "Statistical unit <%s> not found.", algorithm_name);
        return false;
    }
    unit.str_values[stat::sst::algorithm_name] = algorithm_name;
    // The count for the starting point is written only if there was a valid one. Otherwise the
    // entry is not touched, which differs from writing 0.
    if (input_solution.is_valid())
        unit.int_values[stat::ist::solution_nz_input_x] =
            static_cast<std::int64_t>(input_solution.calc_non_zero_x_count());
    unit.int_values[stat::ist::solution_nz_x] = static_cast<std::int64_t>(solution.calc_non_zero_x_count());
    unit.double_values[stat::dst::obj_value] = solution.get_objective_value();
    unit.int_values[stat::ist::solution_result] = static_cast<std::int64_t>(solution_information.result_status);
    unit.double_values[stat::dst::solution_time] = solution_information.solving_time;
    // An infinite gap, and likewise an infinite dual bound below, is left out of the unit instead
    // of being stored as a number.
    if (!std::isinf(solution_information.solve_gap))
        unit.double_values[stat::dst::solve_gap] = solution_information.solve_gap;
    if (!std::isinf(solution_information.dual_bound))
        unit.double_values[stat::dst::dual_bound] = solution_information.dual_bound;
    unit.int_values[stat::ist::total_iters] = static_cast<std::int64_t>(solution_information.total_iterations);
    return true;
}

namespace {

// What an answer of the LP relaxation ignored of the model, as the command
// says it (" of the LP relaxation: integrality ignored (N integer
// columns)"); empty for an answer of the model itself.
std::string relaxation_text(const lp_storage& storage, const lp_solution_info& info) {
    // Binary columns count as integer ones, while semi-integer columns are counted only in the
    // second group. With 3 integer, 2 binary and 1 semi-integer column the text reads "integrality
    // ignored (5 integer columns), semi-continuity ignored (1 semi-continuous or semi-integer
    // columns)".
    if (!info.relaxation_answer) return {};
    const std::size_t integers =
        storage.calc_vars_by_type_count(var_type::integer) + storage.calc_vars_by_type_count(var_type::binary);
    const std::size_t semis =
        storage.calc_vars_by_type_count(var_type::semi) + storage.calc_vars_by_type_count(var_type::semi_int);
    std::string text = " of the LP relaxation:";
    if (integers != 0) text += " integrality ignored (" + std::to_string(integers) + " integer columns)";
    if (integers != 0 && semis != 0) text += ",";
    if (semis != 0)
        text += " semi-continuity ignored (" + std::to_string(semis) + " semi-continuous or semi-integer columns)";
    // A relaxation of a model with none of these columns ignored nothing, so the text is empty
    // even though the flag is set.
    return integers + semis != 0 ? text : std::string();
}

}  // namespace

// Writes the text format that read_saved_solution reads back, so a change of layout here needs the
// same change there. The checks on storage, name, solution and size all come before the file is
// opened, so a refused call creates no file. False is also returned when a write falls short, and
// then a partial file may remain.
bool lp_model::save_solution(const std::string& folder, const std::string& prefix, bool non_zero_only) const {
    if (folder.empty()) {
        ZB_LOG_CORE(error, "File path for LP solution saving is empty.");
        return false;
    }
    if (!storage) {
        ZB_LOG_CORE(error, "LP storage for LP solution saving is null.");
        return false;
    }
    const lp_storage& st = *storage;
    const std::string& file_name = st.get_file_name();
    std::string name;
    if (!stru::get_file_name_without_ext(file_name, name)) {
        ZB_LOG_CORE(warning, "Failed to get file name from path: <%s>", file_name);
        return false;
    }
    if (!solution.is_valid()) {
        ZB_LOG_CORE(warning, "LP solution is invalid. File name: <%s>", file_name);
        return false;
    }
    const std::size_t n = solution.get_x_size();
    // The loop below uses one index for both the value and the column name, so the two counts must
    // agree.
    if (st.get_col_count() != n) {
        ZB_LOG_CORE(warning, "LP solution saving: column count (%zd) != solution size (%zd)",
                    static_cast<std::size_t>(st.get_col_count()), n);
        return false;
    }

    // The model file's name has no directory part left; the prefix comes from
    // the caller and is kept from adding one.
    std::string path = folder;
    // `back()` needs a non-empty folder, which the first check ensures. Folder "out", prefix "a/b"
    // and name "m" give "out/a_b_m.sol".
    if (path.back() != '/') path += '/';
    if (!prefix.empty()) path += file_name_part(prefix) + "_";
    path += name + ".sol";

    global_root* root = current_root();
    fs::i_file_system* file_system = root != nullptr ? root->file_system() : nullptr;
    // No root, no file system and a failed open all end in a null pointer, so one test covers the
    // three.
    std::shared_ptr<fs::i_file> file = file_system != nullptr ? file_system->open_write_file(path) : nullptr;
    if (!file) {
        ZB_LOG_CORE(warning, "Failed to open LP solution file <%s> for writing", path);
        return false;
    }

    const std::uint64_t start = get_system_time();
    const vec_type& x = solution.get_full_x();
    const std::size_t nz = solution.calc_non_zero_x_count();
    const std::size_t expected = non_zero_only ? nz : n;

    line_string line;
    std::string header;
    // The same line buffer is refilled by each call, so its text is appended to the header at
    // once. This first line must begin with `c_saved_first_line`, by which a solution file is
    // recognised.
    header += line.combine("# File_name = %s\n", name);
    header += line.combine("# Model_name = %s\n", st.get_model_name());
    const result_status status = solution_information.result_status;
    header += line.combine("# Result_status = %s (%d)%s\n\n", get_lp_result_status_name(status),
                           static_cast<int>(status), relaxation_text(st, solution_information));
    // The reader expects this line and the two counts after it in this order with nothing between
    // them. New "# " lines can be added above it, where they are skipped, but not among these
    // three.
    header += line.combine("Objective %.12f\n", solution.get_objective_value());
    header += line.combine("# vars %zd\n", n);
    header += line.combine("# non_zero_vars %zd\n\n", nz);
    bool ok = fs::write(*file, header, false) == header.size();

    std::size_t written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = x.get(i);
        // A skipped column leaves a gap in the indices, not a shift: each line carries its
        // original index, and the reader takes missing columns as 0.
        if (non_zero_only && !is_non_zero(v)) continue;
        line.combine("%zd %s %s\n", i, st.get_col_info(i).get_name(), number_text(v, "%.9f"));
        ++written;
        // A short write is remembered and the loop goes on. The failure is reported once after the
        // loop and through the return value.
        if (file->write_buf(line.c_str(), line.size()) != line.size()) ok = false;
    }
    const std::uint64_t elapsed = get_system_time() - start;

    // The header's count comes from the solution and `written` from the test in the loop. A
    // difference only logs a warning, but the reader refuses a file whose number of value lines is
    // neither the column count nor the header's non-zero count.
    if (expected != written)
        ZB_LOG_CORE(warning,
                    "LP solution saving: number of non-zero solution values from calculation (%zd) != from increment "
                    "(%zd)",
                    expected, written);
    if (!ok) ZB_LOG_CORE(error, "LP solution saving error: model_name <%s>", st.get_model_name());
    ZB_LOG_CORE(notice,
                "    LP solution : saved to file <%s>; model name = <%s>; vars = %zd (non-zero %zd); save time = %s",
                path, st.get_model_name(), n, nz, duration_text(elapsed));
    return ok;
}

namespace {

// Must stay equal to the start of the first header line that save_solution writes.
constexpr std::string_view c_saved_first_line = "# File_name = ";

// A text shorter than `head` simply compares unequal, so no length check is needed before the
// call.
bool starts_with(const std::string& text, std::string_view head) { return text.compare(0, head.size(), head) == 0; }

// The lines of a solution file, without their line ends (a "\r" before the
// "\n" included).
class saved_lines {
public:
    // Keeps a reference to the stream, which must outlive this object.
    explicit saved_lines(std::istream& in) : in_(in) {}
    bool next(std::string& line) {
        if (!std::getline(in_, line)) return false;
        // The files are opened in binary mode, so a "\r" from a "\r\n" line end arrives here and
        // would otherwise become part of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number_;
        return true;
    }
    // The next line that is not blank; false at the end.
    bool next_filled(std::string& line) {
        // Skipped blank lines are still counted by `next`, so the numbers in error messages match
        // the file.
        while (next(line))
            if (line.find_first_not_of(" \t") != std::string::npos) return true;
        return false;
    }
    // The number of the last line read, counting from 1. A failed read at the end does not advance
    // it, so a message about a missing line names the last one present.
    std::size_t number() const { return number_; }

private:
    std::istream& in_;
    std::size_t number_ = 0;
};

// Accepts digits only, over the whole text: "12" passes, while "12a", " 12", "-1", an empty text
// and a number too large for the type fail. `value` may be changed even on failure ("12a" leaves
// 12 in it), so use it only after true.
bool whole_size(std::string_view text, std::size_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A finite number written whole ("+inf", "-inf" and NaN are none).
bool whole_finite(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parser itself accepts "inf" and "nan", hence the separate test for a finite value. A
    // leading "+" is refused, while "-2.5" and "1e3" pass.
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

// "<head><count>", the count a whole number.
bool count_line(const std::string& line, std::string_view head, std::size_t& count) {
    // The head is tested first because `substr` throws when the line is shorter than the head.
    return starts_with(line, head) && whole_size(std::string_view(line).substr(head.size()), count);
}

std::string line_reason(std::size_t number, const std::string& what) {
    return "line " + std::to_string(number) + ": " + what;
}

// The header up to the value lines: the column count and the count of
// non-zero values it gives, checked against the model's `cols`.
bool read_saved_header(saved_lines& lines, std::size_t cols, std::size_t& non_zero, std::string& reason) {
    std::string line;
    // Uses `next`, not `next_filled`: the mark must be on the very first line, as
    // is_saved_solution_file also demands.
    if (!lines.next(line) || !starts_with(line, c_saved_first_line)) {
        reason = "it does not start with \"" + std::string(c_saved_first_line) + "\"";
        return false;
    }
    // Passes over blank lines and the descriptive "# " lines without checking them. If the file
    // ends here, `line` holds no "Objective" line, so the test below reports it.
    while (lines.next_filled(line) && starts_with(line, "# ")) {}
    double objective = 0.0;
    // 10 is the length of "Objective ". The value must be a finite number but is then dropped: the
    // caller gets only the point.
    if (!starts_with(line, "Objective ") || !whole_finite(std::string_view(line).substr(10), objective)) {
        reason = line_reason(lines.number(), "\"Objective <value>\" expected");
        return false;
    }
    std::size_t vars = 0;
    // The two counts must follow directly, without blank lines. The chain stops at the first
    // failure, so the line number reported is that of the offending line.
    if (!lines.next(line) || !count_line(line, "# vars ", vars) || !lines.next(line) ||
        !count_line(line, "# non_zero_vars ", non_zero)) {
        reason = line_reason(lines.number(), "\"# vars <n>\" and \"# non_zero_vars <n>\" expected");
        return false;
    }
    if (vars != cols) {
        reason = "it is for " + std::to_string(vars) + " columns, not " + std::to_string(cols);
        return false;
    }
    if (non_zero > vars) {
        reason = "it counts " + std::to_string(non_zero) + " non-zero values of " + std::to_string(vars) + " columns";
        return false;
    }
    return true;
}

}  // namespace

// Looks at the first line only, so true does not mean that read_saved_solution will accept the
// rest. A file that cannot be opened gives false.
bool lp_model::is_saved_solution_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    return in && std::getline(in, line) && starts_with(line, c_saved_first_line);
}

// Reads into a local vector and hands it over at the end, so on failure `x` keeps its old contents
// and `reason` says why. Each value line must match the model's column by index and by name.
bool lp_model::read_saved_solution(const std::string& path, std::vector<double>& x, std::string& reason) const {
    if (!storage) {
        reason = "the model has no storage";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "it cannot be opened";
        return false;
    }
    const std::size_t cols = storage->get_col_count();
    saved_lines lines(in);
    std::size_t non_zero = 0;
    if (!read_saved_header(lines, cols, non_zero, reason)) return false;
    // Starting from zeros is what makes a file of non-zero values complete: a column without a
    // line keeps 0.
    std::vector<double> values(cols, 0.0);
    std::vector<char> seen(cols, 0);
    std::size_t count = 0;
    std::string line;
    while (lines.next_filled(line)) {
        // "<index> <name> <value>": the name is what lies between the first
        // and the last blank, so that it may be empty.
        const std::size_t first = line.find(' ');
        // In "3 x 1 2.5" the first blank ends the index and the last one starts the value, which
        // leaves the name "x 1". In "3  2.5" the two blanks are adjacent and the name is empty. A
        // single blank makes both positions equal and is refused.
        const std::size_t last = line.rfind(' ');
        std::size_t j = 0;
        double v = 0.0;
        if (first == std::string::npos || first == last || !whole_size(std::string_view(line).substr(0, first), j) ||
            !whole_finite(std::string_view(line).substr(last + 1), v)) {
            reason = line_reason(lines.number(), "\"<index> <name> <finite value>\" expected");
            return false;
        }
        // The order matters: the range test protects `seen[j]`, and the count rises only for an
        // index that is in range and new. It therefore cannot exceed `cols`, and the message needs
        // only its two cases.
        if (j >= cols || seen[j] != 0 || ++count > cols) {
            reason = line_reason(lines.number(), "column index " + std::to_string(j) +
                                                     (j >= cols ? " is out of range" : " is given twice"));
            return false;
        }
        const std::string name = line.substr(first + 1, last - first - 1);
        const std::string model_name = storage->get_var_name(j);
        // Catches a file of another model that happens to have as many columns, or the same model
        // with its columns in another order.
        if (name != model_name) {
            reason = line_reason(lines.number(), "column " + std::to_string(j) + " is <" + model_name +
                                                     "> in the model, not <" + name + ">");
            return false;
        }
        seen[j] = 1;
        values[j] = v;
    }
    // Detects a file that was cut short. With 100 columns and 7 non-zero values, 100 or 7 lines
    // are accepted and 50 are refused. A header count of 0 with no value lines is accepted as the
    // all-zero point.
    if (count != cols && count != non_zero) {
        reason = "it holds " + std::to_string(count) + " values, neither all " + std::to_string(cols) + " nor the " +
                 std::to_string(non_zero) + " non-zero ones";
        return false;
    }
    x = std::move(values);
    return true;
}

}  // namespace zb::lp
