// Record operations of the MPS reader: rows, columns, cells, right-hand
// sides, ranges, bounds and quadratic objective entries, with their checks.

#include "formats/mps_parser.h"

#include <cmath>
#include <cstring>

#include "core/base/ssb.h"
#include "formats/reader_log.h"

namespace zb::kova {

namespace {

using zb::lp::number_text;

// Bounds at or beyond this magnitude mean infinity.
constexpr double c_bound_infinity = 1e20;

// The view points into the name and copies nothing, so it is valid only while the name lives
// unchanged.
std::string_view view_of(const mps_parser::name_type& name) { return {name.c_str(), name.size()}; }

const char* num_text(double value) { return zb::ssb("%s", number_text(value, "%g")).c_str(); }

}  // namespace

mps_parser::mps_parser() {
    parser_name = "MPS";
    comment_char = '*';
}

mps_parser::~mps_parser() = default;

const char* mps_parser::info_text() const { return get_position_text(); }

// Clears what one file leaves behind, so that the next one starts with empty maps, fresh data set
// filters and its own warnings and counts. The model in storage is not touched here.
void mps_parser::reset_reading_state() {
    row_map.clear();
    column_map.clear();
    ignored_rows.clear();
    ignored_map.clear();
    applied_ranges.clear();
    rhs_filter = data_set_filter{};
    ranges_filter = data_set_filter{};
    bounds_filter = data_set_filter{};
    objective_offset_set = false;
    lower_bounded_columns.clear();
    bounded_columns.clear();
    // No column has this index, so the first record cannot match the previous column and goes to
    // the map.
    last_column = ~std::size_t{0};
    section = mps_data_section::none;
    zero_cells = 0;
    row_last_column.clear();
    columns_resumed = false;
    placed_cells.clear();
    repeated_cells = 0;
    negative_bound_noted = false;
    fixed_names = false;
    fixed_decided = false;
    file_line = 0;
    quadratic_tag = c_tag_quadobj;
}

// When no file name is given, the model name is made fit for a path while basic_saving_to_file
// runs, and is put back afterwards whether the call succeeds or not. A given file name, or a
// parser without a model, goes straight through. A model called "a/b" is "a_b" during the call.
bool mps_parser::settle_output_name(std::string& file_name, const char* extension) {
    if (!file_name.empty() || !storage) return basic_saving_to_file(file_name, extension);
    const std::string model_name = storage->get_model_name();
    std::string safe = model_name;
    for (char& c : safe) {
        // The cast matters where char is signed: bytes of 128 and above would be negative, count
        // as less than 32 and be replaced, which would spoil UTF-8 names.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
    }
    storage->set_model_name(safe);
    const bool settled = basic_saving_to_file(file_name, extension);
    storage->set_model_name(model_name);
    return settled;
}

// Takes the next word separated by blanks or tabs, starting at pos, and leaves pos just behind it,
// so that repeated calls walk through the line. At the end of the line it clears the word, sets
// pos to the line's length and returns false.
bool mps_parser::get_word(name_type& word, const std::string& line, std::size_t& pos) const {
    std::size_t p = pos;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p >= line.size()) {
        word.clear();
        pos = line.size();
        return false;
    }
    const std::size_t first = p;
    while (p < line.size() && line[p] != ' ' && line[p] != '\t') ++p;
    const std::size_t length = p - first;
    // A word is cut to 250 characters, but pos still moves past all of it; otherwise the remainder
    // would be read as the next field.
    word.setn(line.data() + first, static_cast<unsigned int>(length < 250 ? length : 250));
    pos = p;
    return true;
}

// Accepts codes of exactly two characters in either case, so "up" is read as "UP". The length is
// checked before the characters are copied; null and other lengths give unknown.
mps_bound_type mps_parser::get_mps_bound_type(const char* code) {
    static constexpr const char* codes[] = {"LO", "UP", "FX", "FR", "MI", "PL", "BV", "LI", "UI", "SC", "SI"};
    if (code == nullptr || std::strlen(code) != 2) return mps_bound_type::unknown;
    char upper[3] = {code[0], code[1], 0};
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (int i = 0; i < 11; ++i) {
        // The position in the list gives the enum value: "LO" at 0 becomes 1 and "SI" at 10
        // becomes 11. The list, the enum and the list in get_bound_str must therefore keep the
        // same order.
        if (std::strcmp(upper, codes[i]) == 0) return static_cast<mps_bound_type>(i + 1);
    }
    return mps_bound_type::unknown;
}

const char* mps_parser::get_bound_str(mps_bound_type type) {
    static constexpr const char* codes[] = {"", "LO", "UP", "FX", "FR", "MI", "PL", "BV", "LI", "UI", "SC", "SI"};
    // As an unsigned number a negative value becomes a large one, so the single comparison below
    // covers both ends of the list.
    const auto index = static_cast<unsigned>(type);
    return index <= 11 ? codes[index] : "";
}

// Enters a row, returning false when the read has to fail. A row that arrives with type objective
// is not put into the model: it is remembered as ignored, so that records naming it can be told
// from records naming an unknown row.
bool mps_parser::add_row(const name_type& name, zb::lp::ineq_type type) {
    // A second row of one name would take the values written for the first
    // (or the first would take them all): the model would not be the one
    // in the file, so the read fails.
    if (const std::size_t found = row_map.find(view_of(name)); found != name_index_map::npos) {
        READER_LOG_INFO(error, "Equation (row) name <%s> (index = %zu) is duplicated in %s file!", name, found,
                        parser_name);
        return false;
    }
    if (type == zb::lp::ineq_type::objective) {
        // A repeated ignored row gets a warning and not an error, because add_cell_value drops the
        // values of ignored rows in any case.
        if (ignored_map.contains(view_of(name))) {
            READER_LOG_INFO(warning, "Equation (row) name <%s> is duplicated in set of <ignored row names> in %s file!",
                            name, parser_name);
            return true;
        }
        ignored_map.emplace(view_of(name), ignored_rows.size());
        ignored_rows.push_back(name);
        return true;
    }
    // Later records refer to a row by name alone, so a name shared by an <N> row and a constraint
    // would leave their values without a clear owner.
    if (ignored_map.contains(view_of(name)) || storage->objective_name == view_of(name)) {
        READER_LOG_INFO(error, "Equation (row) name <%s> is duplicated in %s file: it already names an <N> row!", name,
                        parser_name);
        return false;
    }
    const std::size_t index = storage->add_row_info(type, name);
    // A row without a right-hand side record keeps 0. set_row_rhs_value also relies on this start
    // value when it looks for an earlier record.
    storage->set_row_rhs(index, 0.0);
    row_map.emplace(view_of(name), index);
    return true;
}

std::size_t mps_parser::get_new_var(const name_type& name, bool is_integer, bool& existed) {
    return find_or_add_column(view_of(name), is_integer, existed);
}

// Returns the column's index, adding the column when its name is new, and sets existed
// accordingly. The result becomes last_column, which the next record is compared with first.
std::size_t mps_parser::find_or_add_column(std::string_view name, bool is_integer, bool& existed) {
    std::size_t index = 0;
    // Records of one column come together: the previous column is checked
    // first, without a map search.
    if (last_column < storage->get_col_count() && view_of(storage->col_infos[last_column].name) == name) {
        index = last_column;
        existed = true;
    } else {
        if (const std::size_t found = column_map.find(name); found != name_index_map::npos) {
            index = found;
            existed = true;
            if (index != last_column) {
                READER_LOG_INFO(warning,
                                "Column <%s> (index = %zu) of %s file is repeated: records of one column must not be "
                                "split by other columns.",
                                std::string(name), index, parser_name);
                // Once a column comes back after another one, row_last_column no longer shows
                // every repeated cell. From then on a set of all placed cells is kept; it is
                // filled here once with those already stored, so files with unsplit columns do not
                // pay for it.
                if (!columns_resumed) {
                    columns_resumed = true;
                    for (const auto& cell : storage->get_cells()) placed_cells.emplace(cell.row, cell.col);
                }
            }
        } else {
            name_type column_name;
            column_name.setn(name.data(), static_cast<unsigned int>(name.size()));
            index = storage->add_var(column_name);
            column_map.emplace(name, index);
            existed = false;
        }
    }
    last_column = index;
    if (is_integer) {
        zb::lp::column_info& column = storage->col_info(index);
        // The type changes in one direction: a record inside the marker pair makes the column
        // integer, and a later one outside leaves it so. A new column is changed without a
        // warning, since it has no earlier records to disagree with.
        if (column.var_type != zb::lp::var_type::integer) {
            if (existed) {
                READER_LOG_INFO(
                    warning, "Column <%s> of %s file has records outside and inside the <%s> pair: column is integer.",
                    std::string(name), parser_name, c_tag_marker);
            }
            column.var_type = zb::lp::var_type::integer;
        }
    }
    return index;
}

bool mps_parser::add_new_cell(const name_type& row, const name_type& column, double value, bool is_integer) {
    return add_cell_value(view_of(row), view_of(column), value, is_integer, name_index_map::hash_of(view_of(row)));
}

// Stores one value in the objective or in a row. row_hash must be hash_of(row), because the row
// search does not compute it again. A false result means that no value was stored and is not
// always an error: zero and repeated values return false too, while a value for an ignored row
// returns true.
bool mps_parser::add_cell_value(std::string_view row, std::string_view column, double value, bool is_integer,
                                std::uint64_t row_hash) {
    bool existed = false;
    // The column is entered before the value is looked at, so a column whose values are all zero
    // still exists in the model and can take bounds.
    const std::size_t column_index = find_or_add_column(column, is_integer, existed);
    if (zb::lp::is_near_zero(value)) {
        ++zero_cells;
        if (verbose_mode) {
            READER_LOG_INFO(warning,
                            "Value of cell with {row name <%s>; column name <%s> } in %s file is zero! (Total zero "
                            "cells = %zu)",
                            std::string(row), std::string(column), parser_name, zero_cells);
        }
        return false;
    }
    if (storage->objective_name == row) {
        // Values near zero have already been turned away above, so a coefficient other than 0.0
        // here means an earlier record for this column.
        if (column_index < storage->objective.size() && storage->objective[column_index] != 0.0) {
            note_repeated_cell(row, column, storage->objective[column_index], value);
            return false;
        }
        return storage->add_objective_item(column_index, value);
    }
    if (const std::size_t found = row_map.find(row, row_hash); found != name_index_map::npos) {
        // The column that last put a value in each row: a second value of
        // one cell within the column's records is found without a search.
        if (found >= row_last_column.size()) row_last_column.resize(storage->get_row_count(), c_no_column);
        if (row_last_column[found] == column_index) {
            note_repeated_cell(row, column, 0.0, value);
            return false;
        }
        row_last_column[found] = column_index;
        // Example: A has a value in R1, then B has one in R1, then A returns with R1. The last
        // column of R1 is now B, so the check above passes, but the set already holds the pair of
        // R1 and A and refuses it.
        if (columns_resumed && !placed_cells.emplace(found, column_index).second) {
            note_repeated_cell(row, column, 0.0, value);
            return false;
        }
        return storage->add_cell(found, column_index, value);
    }
    if (ignored_map.contains(row)) return true;
    READER_LOG_INFO(error, "There is no row (equation) with this name <%s> in %s file!", std::string(row), parser_name);
    return false;
}

void mps_parser::note_repeated_cell(std::string_view row, std::string_view column, double kept, double value) {
    // As the peers' readers do, the first value stays and the reading goes
    // on (files are written so); the user is told on the first one.
    ++repeated_cells;
    if (repeated_cells > c_max_shown_invalid_bounds) return;
    // For constraint rows the callers pass 0.0 as the kept value, as they do not look the old one
    // up; the message then leaves it out.
    const std::string kept_text = kept != 0.0 ? std::string(" <") + num_text(kept) + ">" : std::string();
    READER_LOG_INFO(warning,
                    "Cell {row <%s>; column <%s>} is given a second value <%s> in %s file: the first value%s is kept.",
                    std::string(row), std::string(column), num_text(value), parser_name, kept_text);
    // The log shows the first few repeated cells, up to the limit above, but the user gets one
    // note per file.
    if (repeated_cells == 1) {
        user_notes.push_back(zb::ssb("%s file <%s>, line %zu: the cell {row <%s>; column <%s>} is given a second "
                                     "value: the first value is kept",
                                     parser_name, storage->get_file_name(), file_line, std::string(row),
                                     std::string(column))
                                 .c_str());
    }
}

// The two special results let the caller pass over a record for an ignored row and still treat an
// unknown name differently. The name is not compared with the objective's name here.
std::size_t mps_parser::get_row_index(const name_type& name) const {
    if (const std::size_t found = row_map.find(view_of(name)); found != name_index_map::npos) return found;
    if (ignored_map.contains(view_of(name))) return c_ignored_row;
    return c_unknown_row;
}

// Tells whether a record belongs to the vector in use, which is the first one named in its
// section. The filter remembers the latest skipped name, so a skipped vector whose records stand
// together is reported once and not at each record.
bool mps_parser::use_data_set(data_set_filter& filter, const name_type& set_name, const char* section_name) {
    if (!filter.used) {
        filter.first_name = set_name;
        filter.used = true;
        return true;
    }
    if (set_name == filter.first_name) return true;
    if (set_name == filter.skipped_name) return false;
    filter.skipped_name = set_name;
    READER_LOG_INFO(
        warning, "%s file has more than one <%s> vector. Only the first vector <%s> is used, vector <%s> is skipped.",
        parser_name, section_name, filter.first_name, set_name);
    return false;
}

void mps_parser::set_row_rhs_value(std::size_t row, double value) {
    const zb::lp::row_info& info = storage->get_row_info(row);
    // A greater_equal row has its right-hand side in the left border; for the other types the
    // right border is looked at.
    const double current =
        info.ineq_type == zb::lp::ineq_type::greater_equal ? info.left_border : info.right_border;
    // Rows start at 0, so a finite border other than 0 is taken as a sign of an earlier record.
    // The later value wins, with a warning.
    if (current != 0.0 && !std::isinf(current)) {
        READER_LOG_INFO(
            warning, "Row <%s> (index = %zu) has more than one %s record in %s file. Value <%s> is replaced by <%s>.",
            info.name, row, c_tag_rhs, parser_name, num_text(current), num_text(value));
    }
    storage->set_row_rhs(row, value);
    // The range is applied again on top of the new right-hand side, so a range record read before
    // the right-hand side keeps its effect.
    restore_row_range(row);
}

void mps_parser::restore_row_range(std::size_t row) {
    const auto found = applied_ranges.find(row);
    if (found != applied_ranges.end()) storage->set_row_range(row, found->second);
}

// Unlike right-hand sides, the first range of a row wins. Its value is kept in applied_ranges,
// both to detect a second one and so that restore_row_range can apply it again.
bool mps_parser::apply_row_range(std::size_t row, double value) {
    const auto found = applied_ranges.find(row);
    if (found != applied_ranges.end()) {
        READER_LOG_INFO(warning,
                        "Row <%s> (index = %zu) has a duplicated %s record in %s file. First value <%s> is used, value "
                        "<%s> is skipped.",
                        storage->get_row_info(row).name, row, c_tag_ranges, parser_name, num_text(found->second),
                        num_text(value));
        return false;
    }
    applied_ranges.emplace(row, value);
    return storage->set_row_range(row, value);
}

void mps_parser::set_objective_offset_from_rhs(const name_type& row, double value) {
    // By the MPS convention the right-hand side of the objective row is the constant with its sign
    // turned: a value of 5 gives an offset of -5.
    const double offset = -value;
    // A flag is used and not a test for a non-zero offset, so a second record is reported even
    // when the first one was 0.
    if (objective_offset_set) {
        READER_LOG_INFO(
            warning,
            "%s file has more than one <%s> record for the objective row <%s>. Constant <%s> is replaced by <%s>.",
            parser_name, c_tag_rhs, row, num_text(storage->objective_offset), num_text(offset));
    }
    storage->set_objective_offset(offset);
    objective_offset_set = true;
    if (show_load_info) {
        READER_LOG(info, "  %4s file tag : <%s>; objective offset = <%s>", parser_name, c_tag_rhs, num_text(offset));
    }
}

// Applies one bound record to its column. An unknown column returns false without a message here,
// while an unknown code or a missing value is logged as an error. Records take effect in file
// order, so a later one overwrites the same bound.
bool mps_parser::add_bound_info(const name_type& code, const name_type& column, double value, bool has_value) {
    const std::size_t index = column_map.find(view_of(column));
    if (index == name_index_map::npos) return false;
    const mps_bound_type type = get_mps_bound_type(code.c_str());
    if (type == mps_bound_type::unknown) {
        // The record's bound would be dropped: the model would differ.
        READER_LOG_INFO(error, "Unknown bound type <%s> for variable <%s> in %s file!", code, column, parser_name);
        return false;
    }
    // These four types are complete without a number; if the record has one, the switch below does
    // not use it.
    const bool needs_value = type != mps_bound_type::fr && type != mps_bound_type::mi &&
                             type != mps_bound_type::pl && type != mps_bound_type::bv;
    if (needs_value && !has_value) {
        READER_LOG_INFO(error, "Bound type <%s> for variable <%s> requires a value in %s file!", code, column,
                        parser_name);
        return false;
    }
    double v = value;
    // A bound of 1e20 or 1e30 becomes c_infinity, so later code meets one value for "no bound".
    // The sign is kept, also for a lower bound of 1e20.
    if (v >= c_bound_infinity) v = zb::lp::c_infinity;
    if (v <= -c_bound_infinity) v = -zb::lp::c_infinity;

    // Notes which columns have had their lower side settled by a record. This has to stand before
    // the second switch, where a negative upper bound depends on it.
    switch (type) {
        case mps_bound_type::lo:
        case mps_bound_type::mi:
        case mps_bound_type::fx:
        case mps_bound_type::fr:
        case mps_bound_type::bv:
        case mps_bound_type::li:
            lower_bounded_columns.insert(index);
            break;
        default:
            break;
    }
    // Every accepted record counts, even one that leaves the bounds as they were:
    // apply_default_integer_bounds then leaves the column alone.
    bounded_columns.insert(index);

    zb::lp::column_info& info = storage->col_info(index);
    switch (type) {
        case mps_bound_type::lo:
            info.lower_var_bound = v;
            break;
        case mps_bound_type::up:
            info.upper_var_bound = v;
            // With UP -5 alone the column becomes [-inf, -5]; with LO -10 before it, [-10, -5]. If
            // the LO record comes after, the warning has been given already, but the lower bound
            // still ends at -10.
            if (v < 0.0 && lower_bounded_columns.count(index) == 0) {
                info.lower_var_bound = -zb::lp::c_infinity;
                READER_LOG_INFO(warning,
                                "Negative upper bound <%s> of variable <%s> has no lower bound in %s file: lower bound "
                                "is set to -inf.",
                                num_text(v), column, parser_name);
                // The box [0, u] would be empty: the rule changes the model
                // the file may mean, so the user is told (once).
                if (!negative_bound_noted) {
                    negative_bound_noted = true;
                    user_notes.push_back(parser_name + " file <" + storage->get_file_name() + ">, line " +
                                         std::to_string(file_line) + ": the upper bound " + num_text(v) +
                                         " of column <" + column.c_str() +
                                         "> is negative and it has no lower bound: its lower bound is -inf");
                }
            }
            break;
        case mps_bound_type::fx:
            info.set_var_bound(v, v);
            break;
        case mps_bound_type::fr:
            info.set_var_as_free();
            break;
        case mps_bound_type::mi:
            info.lower_var_bound = -zb::lp::c_infinity;
            break;
        case mps_bound_type::pl:
            info.upper_var_bound = zb::lp::c_infinity;
            break;
        case mps_bound_type::bv:
            info.var_type = zb::lp::var_type::binary;
            break;
        case mps_bound_type::li:
            info.lower_var_bound = v;
            info.var_type = zb::lp::var_type::integer;
            break;
        case mps_bound_type::ui:
            info.upper_var_bound = v;
            info.var_type = zb::lp::var_type::integer;
            break;
        // The value of a semi-continuous record is its upper bound; the lower bound stays as
        // earlier records left it. The same holds for SI below.
        case mps_bound_type::sc:
            info.upper_var_bound = v;
            info.var_type = zb::lp::var_type::semi;
            break;
        case mps_bound_type::si:
            info.upper_var_bound = v;
            info.var_type = zb::lp::var_type::semi_int;
            break;
        case mps_bound_type::unknown:
            break;
    }
    return true;
}

// Adds one quadratic objective term for columns i and j. A coefficient near zero is counted with
// the zero cells and not stored, and the result is then false.
bool mps_parser::add_quad_obj(std::size_t i, std::size_t j, const expr_unit& unit) {
    if (zb::lp::is_near_zero(unit.coef)) {
        ++zero_cells;
        if (verbose_mode) {
            READER_LOG_INFO(warning,
                            "Coefficient of quadric function {var1 name <%s>; var2 name <%s> } in %s file is zero! "
                            "(Total zero cells = %zu)",
                            unit.name1, unit.name2, parser_name, zero_cells);
        }
        return false;
    }
    // The file gives Q of 1/2 x'Qx, the model the coefficient of the product itself. A diagonal 4
    // is stored as 2, for 2 x^2. An off-diagonal 3 that stands for both symmetric places stays 3,
    // as the two halves add up to it.
    return storage->set_objective_quad_item(i, j, i == j ? unit.coef / 2.0 : unit.coef);
}

// Gives integer columns without any bound record the box [0, 1] when int_vars_as_binary is set. It
// has to run after the last bound record, because bounded_columns is complete only then. The
// column type stays integer.
void mps_parser::apply_default_integer_bounds() {
    if (!int_vars_as_binary) return;
    std::size_t changed = 0;
    const std::size_t count = storage->get_col_count();
    for (std::size_t i = 0; i < count; ++i) {
        zb::lp::column_info& info = storage->col_info(i);
        if (info.var_type != zb::lp::var_type::integer || bounded_columns.count(i) != 0) continue;
        info.set_var_bound(0.0, 1.0);
        ++changed;
    }
    if (show_load_info && changed > 0) {
        READER_LOG(info, "%3s file parser : integer columns without a <BOUNDS> record = %zu : bounds [0, 1] are used",
                   parser_name, changed);
    }
}

// Reports columns whose upper bound is below the lower one. It changes nothing and does not make
// the read fail.
void mps_parser::check_var_bounds() const {
    std::size_t invalid = 0;
    for (const zb::lp::column_info& info : storage->get_col_infos()) {
        // Equal bounds pass, as they fix the variable. A NaN bound makes the comparison false and
        // is counted as an empty box too.
        if (info.upper_var_bound >= info.lower_var_bound) continue;
        ++invalid;
        if (invalid <= c_max_shown_invalid_bounds) {
            READER_LOG(warning, "%s format: variable <%s> has an empty box [%s, %s]", parser_name, info.name,
                       num_text(info.lower_var_bound), num_text(info.upper_var_bound));
        }
    }
    // The total is known only after the loop, so it follows the single messages, and only when
    // some of them were held back.
    if (invalid > c_max_shown_invalid_bounds) {
        READER_LOG(warning, "%s format: variables with an empty box = %zu (only the first %zu are shown)", parser_name,
                   invalid, c_max_shown_invalid_bounds);
    }
}

}  // namespace zb::kova
