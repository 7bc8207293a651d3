// LP storage: construction, rows, columns, variable blocks, cells and
// summaries. The objective operations live in lp_storage_objective.cpp and
// the whole-model checks in lp_storage_validation.cpp.

#include "model/lp_storage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/base/ssb.h"
#include "core/services/log.h"
#include "model/linear_expression.h"

namespace zb::lp {

namespace {

// Room for "[i,j,..]" of the largest index tuple: nine numbers of at most
// ten digits, their commas and the brackets.
constexpr std::size_t c_index_text_capacity = 9 * 11 + 1;

// Writes "[i,j,..]" of the first `dimension` indexes at `out`; the end of the
// text.
char* append_index_text(char* out, const zb::math::ushape_t& index, u64 dimension) {
    *out++ = '[';
    // The indexes (2, 0, 13) with dimension 3 give "[2,0,13]".
    for (u64 k = 0; k < dimension; ++k) {
        if (k > 0) *out++ = ',';
        // Ten characters hold the largest unsigned 32-bit number, 4294967295.
        out = std::to_chars(out, out + 10, index[k]).ptr;
    }
    *out++ = ']';
    // No terminating zero is written; the caller gets the length from the returned pointer.
    return out;
}

// The key of a name in the name maps.
const std::string& key_of(const name_text& name) { return name.str(); }

// The shared answers of the checked readers for an index out of range:
// created once, never changed.
const row_info& default_row() {
    // Being static, the object outlives the call, so a getter can return a reference to it for an
    // index that has no row.
    static const row_info row;
    return row;
}
const column_info& default_column() {
    static const column_info column;
    return column;
}
const variable_block_info& default_block() {
    static const variable_block_info block;
    return block;
}
const lp_storage::cell_type& default_cell() {
    static const lp_storage::cell_type cell;
    return cell;
}

// Grows a vector's capacity geometrically before a batch of n appends, so
// that many small batches stay amortised constant time per element.
template <typename V>
void make_room(V& vec, u64 n) {
    // With 100 elements in a capacity of 100, a batch of 10 reserves 200 and a batch of 150
    // reserves 250. Reserving the exact need each time would move all elements again for every
    // small batch.
    const u64 needed = vec.size() + n;
    if (needed <= vec.capacity()) return;
    const u64 doubled = 2 * static_cast<u64>(vec.capacity());
    vec.reserve(needed > doubled ? needed : doubled);
}

// The format must take exactly one size_t: "row_%zd" with 4 gives row_4.
name_string indexed_name(const char* format, u64 i) {
    name_string name;
    name.combine(format, static_cast<std::size_t>(i));
    return name;
}

}  // namespace

// The map may hold as many entries as it has buckets. create_variables_from_block() reads this
// factor back to decide when to reserve.
lp_storage::lp_storage() { var_map.max_load_factor(1.0f); }

// Drops the rows, columns, blocks, cells and objective data together, because they refer to one
// another by index. The model name, the cells_cleaning flag and the start solution are not touched
// here; clear_input_solution() handles the last.
void lp_storage::reset_data() {
    // Minimum and maximum start reversed, as an empty range: any finite value lies below the one
    // and above the other.
    variable_min = c_infinity;
    variable_max = -c_infinity;
    objective_offset = 0.0;
    objective_scale_factor = 1.0;
    input_infeasible = false;
    objective.clear();
    row_infos.clear();
    col_infos.clear();
    var_block_infos.clear();
    var_block_map.clear();
    var_map.clear();
    cells.release();
    objective_quad.clear();
}

// ---- rows

void lp_storage::resize_row_infos_memory(u64 n) { row_infos.resize(n); }

// Appends a row and returns its index. The borders keep the defaults of row_info until a border
// setter or set_row_rhs() runs, and a name already in use is not noticed.
u64 lp_storage::add_row_info(ineq_type kind, const name_string& name) {
    row_info row;
    row.name = name;
    row.ineq_type = kind;
    row_infos.push_back(row);
    return row_infos.size() - 1;
}

// The row must exist already; nothing is grown here. The borders are not adapted to the new kind,
// so set_row_rhs() has to come after this call.
bool lp_storage::set_row_info_by_index(u64 i, ineq_type kind, const name_string& name) {
    if (i >= row_infos.size()) return false;
    row_infos[i].name = name;
    row_infos[i].ineq_type = kind;
    return true;
}

const row_info& lp_storage::get_row_info(u64 i) const { return i < row_infos.size() ? row_infos[i] : default_row(); }

bool lp_storage::set_row_left_border(u64 i, double v) {
    if (i >= row_infos.size()) return false;
    row_infos[i].left_border = v;
    return true;
}

bool lp_storage::set_row_right_border(u64 i, double v) {
    if (i >= row_infos.size()) return false;
    row_infos[i].right_border = v;
    return true;
}

bool lp_storage::set_row_borders(u64 i, double left, double right) {
    if (i >= row_infos.size()) return false;
    row_infos[i].set_borders(left, right);
    return true;
}

double lp_storage::get_row_range(u64 i) const { return i < row_infos.size() ? row_infos[i].get_range() : 0.0; }

bool lp_storage::is_row_border_fixed(u64 i) const {
    return i < row_infos.size() && row_infos[i].is_border_fixed();
}

// Counts the left borders that say something: of -infinity, 0 and 5 only the last counts. A left
// border of +infinity or NaN is counted as well.
u64 lp_storage::calc_non_zero_inf_left_border_count() const {
    u64 n = 0;
    for (const row_info& row : row_infos) {
        const double v = row.left_border;
        if (!(v == 0.0) && !(v == -c_infinity)) ++n;
    }
    return n;
}

// The mirror of the count above: here +infinity is the open side, and -infinity is counted.
u64 lp_storage::calc_non_zero_inf_right_border_count() const {
    u64 n = 0;
    for (const row_info& row : row_infos) {
        const double v = row.right_border;
        if (!(v == 0.0) && !(v == c_infinity)) ++n;
    }
    return n;
}

// Turns a single right-hand side into two borders according to the row's kind, which must
// therefore be set first. For rhs = 10 an equality gets [10, 10], less_equal gets [-infinity, 10]
// and greater_equal gets [10, +infinity]. Both borders are overwritten, so a range has to be
// applied afterwards.
bool lp_storage::set_row_rhs(u64 i, double rhs) {
    if (i >= row_infos.size()) return false;
    row_info& row = row_infos[i];
    switch (row.ineq_type) {
        case ineq_type::equality:
            row.set_borders(rhs, rhs);
            return true;
        case ineq_type::less_equal:
            row.set_borders(-c_infinity, rhs);
            return true;
        case ineq_type::greater_equal:
            row.set_borders(rhs, c_infinity);
            return true;
        case ineq_type::objective:
            // The objective row bounds nothing. As in MPS files, its right-hand side is the
            // negated constant of the objective, so an rhs of 5 gives an offset of -5.
            row.set_borders(-c_infinity, c_infinity);
            objective_offset = -rhs;
            return true;
        // The kind is not known yet, so there is no way to place the value; the row stays
        // unchanged.
        default:
            return false;
    }
}

// Widens a row to a two-sided one by the rule for MPS ranges, starting from the borders that
// set_row_rhs() left. For rhs = 10 and r = 3 or -3, less_equal becomes [7, 10] and greater_equal
// becomes [10, 13]. Other kinds are refused with a warning.
bool lp_storage::set_row_range(u64 i, double r) {
    if (i >= row_infos.size()) return false;
    row_info& row = row_infos[i];
    switch (row.ineq_type) {
        case ineq_type::equality:
            // Only for an equality does the sign matter: r = 3 turns [10, 10] into [10, 13] and r
            // = -3 into [7, 10], while 0 leaves it fixed. The border is moved from where it
            // stands, so a second call widens the row further.
            if (r > 0.0)
                row.right_border += r;
            else if (r < 0.0)
                row.left_border += r;
            return true;
        case ineq_type::less_equal:
            row.left_border = row.right_border - std::fabs(r);
            return true;
        case ineq_type::greater_equal:
            row.right_border = row.left_border + std::fabs(r);
            return true;
        default:
            ZB_LOG_CORE(warning, "Row info has invalid equality type: <%s> (%d)!", get_ineq_char(row.ineq_type),
                        static_cast<int>(row.ineq_type));
            return false;
    }
}

// Derives the kind of every row from its borders, replacing the one it had: [5, 5] is an equality,
// [-infinity, 5] less_equal and [5, +infinity] greater_equal. The result is false when a row is
// still unknown at the end; the other rows are typed all the same.
bool lp_storage::create_ineq_type_by_borders() {
    bool all_known = true;
    for (row_info& row : row_infos) {
        const double a = row.left_border;
        const double b = row.right_border;
        // Both borders must be finite before they are compared. Borders that differ by a rounding
        // error also count as an equality, and their values are not changed.
        if (a > -c_infinity && b < c_infinity && is_near(b, a)) {
            row.ineq_type = ineq_type::equality;
        } else if (a == -c_infinity) {
            // A row open on both sides keeps the kind it had, because its borders say nothing; if
            // that was unknown, the function returns false.
            if (b < c_infinity) row.ineq_type = ineq_type::less_equal;
        } else {
            // A row with two different finite borders, such as [2, 5], is typed less_equal; its
            // left border stays set.
            row.ineq_type = b == c_infinity ? ineq_type::greater_equal : ineq_type::less_equal;
        }
        if (row.ineq_type == ineq_type::unknown) all_known = false;
    }
    return all_known;
}

// Logs the reason for a refusal and changes nothing. The variable count must equal the present
// column count, so the columns have to exist before rows are built from expressions.
bool lp_storage::check_row_expression(const linear_expression& expression) const {
    const ineq_type kind = expression.get_ineq_type();
    if (kind == ineq_type::objective || kind == ineq_type::unknown) {
        ZB_LOG_CORE(warning, "Add row from expression: <linear_expression> has invalid equality type: <%s> (%d)!",
                    get_ineq_char(kind), static_cast<int>(kind));
        return false;
    }
    if (expression.get_var_count() != get_col_count()) {
        ZB_LOG_CORE(warning,
                    "Add row from expression: <linear_expression> variable count (%zd) != storage variable count "
                    "(%zd)",
                    static_cast<std::size_t>(expression.get_var_count()), static_cast<std::size_t>(get_col_count()));
        return false;
    }
    return true;
}

// Adds a row and its cells and returns the row's index. The expression must have passed
// check_row_expression(). An exception can leave the row half built, so both callers save the old
// sizes and restore them.
u64 lp_storage::append_row_expression(const linear_expression& expression, const name_string& name) {
    const u64 index = row_infos.size();
    row_info row;
    // An empty name is replaced by one made from the index: the row added after seven others is
    // row_7.
    row.name = name.empty() ? indexed_name("row_%zd", index) : name;
    row.ineq_type = expression.get_ineq_type();
    // The constant moves to the right-hand side; infinite borders stay.
    const double constant = expression.get_constant();
    // For 2x + 3 <= 10 the right border is 10 and the constant 3, which is stored as 2x <= 7.
    row.left_border = expression.get_left_border() - constant;
    row.right_border = expression.get_right_border() - constant;
    // The row has to be in place before its cells, because add_mat_cell() refuses a row index that
    // does not exist yet.
    row_infos.push_back(row);
    const u64 cols = get_col_count();
    for (const auto& term : expression.get_linear_coefficients().get_cells()) {
        // Terms beyond the last column are skipped, and add_cell() drops coefficients near zero,
        // so the row may end up with fewer cells than the expression has terms.
        if (term.idx < cols) add_cell(index, term.idx, term.value);
    }
    return index;
}

// Returns the index of the new row, or -1 for a refused expression.
lp_storage::i64 lp_storage::add_row_from_expression(const linear_expression& expression, const name_string& name) {
    if (!check_row_expression(expression)) return -1;
    const u64 old_rows = row_infos.size();
    const u64 old_cells = cells.size();
    // The value range is saved as well, since cutting the cells back does not narrow it again.
    const double old_min = variable_min;
    const double old_max = variable_max;
    try {
        return static_cast<i64>(append_row_expression(expression, name));
    } catch (...) {
        // Out of memory half-way: leave no partial row behind.
        row_infos.resize(old_rows);
        // Rows and cells are only ever appended during the attempt, so cutting both to their old
        // sizes removes exactly what was added.
        cells.resize(old_cells);
        variable_min = old_min;
        variable_max = old_max;
        throw;
    }
}

// Adds all the rows or none, both when an expression is refused and when an exception is thrown.
bool lp_storage::add_rows_from_expressions(const std::vector<linear_expression>& expressions,
                                           const std::vector<std::string>& names) {
    if (expressions.empty()) {
        ZB_LOG_CORE(warning, "Add rows from expressions: list of <linear_expression> is empty.");
        return false;
    }
    // An empty list of names is allowed and gives every row its default name; otherwise there must
    // be one name per expression.
    if (!names.empty() && names.size() != expressions.size()) {
        ZB_LOG_CORE(warning, "Add rows from expressions: linear expression count (%zd) != row name count (%zd)",
                    expressions.size(), names.size());
        return false;
    }
    // Every expression is checked before the first row is added, so a
    // refused one leaves the storage as it was.
    bool all_valid = true;
    for (const linear_expression& expression : expressions) {
        // The loop goes on after a bad expression, so that the log names the reason for each one.
        if (!check_row_expression(expression)) all_valid = false;
    }
    if (!all_valid) return false;

    const u64 old_rows = row_infos.size();
    const u64 old_cells = cells.size();
    const double old_min = variable_min;
    const double old_max = variable_max;
    try {
        make_room(row_infos, expressions.size());
        for (std::size_t k = 0; k < expressions.size(); ++k) {
            // An empty string among the names also leads to the default name.
            append_row_expression(expressions[k], names.empty() ? name_string() : name_string(names[k]));
        }
    } catch (...) {
        row_infos.resize(old_rows);
        cells.resize(old_cells);
        variable_min = old_min;
        variable_max = old_max;
        throw;
    }
    return true;
}

// For an existing row this is its stored name, for any other index a default such as row_7.
// Nothing is added, and no check is made that another row has that name.
name_string lp_storage::get_new_row_name(u64 i) const {
    if (i < row_infos.size()) return row_infos[i].name;
    return indexed_name("row_%zd", i);
}

// ---- columns

void lp_storage::resize_col_infos_memory(u64 n) { col_infos.resize(n); }

const column_info& lp_storage::get_col_info(u64 i) const {
    return i < col_infos.size() ? col_infos[i] : default_column();
}

// The name goes into the column only. The map searched by get_var_index_by_full_name() is filled
// when a block's variables are created.
u64 lp_storage::add_var(const name_string& name) {
    column_info column;
    column.name = name;
    col_infos.push_back(column);
    return col_infos.size() - 1;
}

bool lp_storage::set_col_name_by_index(u64 i, const name_string& name) {
    if (i >= col_infos.size()) return false;
    col_infos[i].name = name;
    return true;
}

bool lp_storage::set_var_bound_info(u64 i, double lower, double upper) {
    if (i >= col_infos.size()) return false;
    col_infos[i].set_var_bound(lower, upper);
    return true;
}

bool lp_storage::set_lower_var_bound(u64 i, double v) {
    if (i >= col_infos.size()) return false;
    col_infos[i].lower_var_bound = v;
    return true;
}

bool lp_storage::set_upper_var_bound(u64 i, double v) {
    if (i >= col_infos.size()) return false;
    col_infos[i].upper_var_bound = v;
    return true;
}

// These four set the limits and leave the variable type alone; the set_var_as_double() group below
// does the opposite.
bool lp_storage::set_var_as_free(u64 i) { return set_var_bound_info(i, -c_infinity, c_infinity); }
bool lp_storage::set_var_as_positive(u64 i) { return set_var_bound_info(i, 0.0, c_infinity); }
bool lp_storage::set_var_as_negative(u64 i) { return set_var_bound_info(i, -c_infinity, 0.0); }
bool lp_storage::set_var_as_fixed(u64 i, double v) { return set_var_bound_info(i, v, v); }

bool lp_storage::set_spec_var_type(u64 i, var_type kind) {
    if (i >= col_infos.size()) return false;
    col_infos[i].set_var_type(kind);
    return true;
}

namespace {
// The limits stay as they are, so a column made binary this way does not get the limits 0 and 1
// that a column of a binary block gets.
bool set_kind_only(zb_vector<column_info>& columns, u64 i, var_type kind) {
    if (i >= columns.size()) return false;
    columns[i].var_type = kind;
    return true;
}
}  // namespace

bool lp_storage::set_var_as_double(u64 i) { return set_kind_only(col_infos, i, var_type::floating); }
bool lp_storage::set_var_as_integer(u64 i) { return set_kind_only(col_infos, i, var_type::integer); }
bool lp_storage::set_var_as_binary(u64 i) { return set_kind_only(col_infos, i, var_type::binary); }
bool lp_storage::set_var_as_semi(u64 i) { return set_kind_only(col_infos, i, var_type::semi); }
bool lp_storage::set_var_as_semi_int(u64 i) { return set_kind_only(col_infos, i, var_type::semi_int); }

u64 lp_storage::calc_vars_by_type_count(var_type kind) const {
    u64 n = 0;
    for (const column_info& column : col_infos)
        if (column.var_type == kind) ++n;
    return n;
}

// Integer and binary columns decide; semi and semi_int columns do not count here.
bool lp_storage::is_mip() const {
    for (const column_info& column : col_infos)
        if (column.var_type == var_type::integer || column.var_type == var_type::binary) return true;
    return false;
}

// Counts the columns whose limits differ from the plain 0 to +infinity, each once: [0, 8] and a
// free column count, [0, +infinity] does not.
u64 lp_storage::calc_var_bound_count() const {
    u64 n = 0;
    for (const column_info& column : col_infos)
        if (!is_near_zero(column.lower_var_bound) || column.upper_var_bound < c_infinity) ++n;
    return n;
}

// True as well when there are no columns.
bool lp_storage::check_column_infos() const {
    for (const column_info& column : col_infos)
        if (!column.is_valid()) return false;
    return true;
}

name_string lp_storage::get_new_var_name(u64 i) const {
    return i < col_infos.size() ? name_string(col_infos[i].name) : indexed_name("var_%zd", i);
}

// The name must be the complete one, with the indexes for a block element, as in x[1,2]. An
// unknown name gives c_no_index.
u64 lp_storage::get_var_index_by_full_name(const name_string& name) const {
    const auto found = var_map.find(name);
    return found == var_map.end() ? c_no_index : found->second;
}

// ---- variable blocks

lp_storage::i64 lp_storage::create_variable_block(const name_string& name, const zb_vector<int>& dims, var_type kind,
                                                  double lower, double upper) {
    // The checks run before anything is stored, so a refused block leaves the storage unchanged.
    if (name.empty() || dims.empty()) {
        ZB_LOG_CORE(warning, "Variable block name or dimension is empty! No new variable will be added.");
        return -1;
    }
    for (int d : dims) {
        // One zero makes the whole block empty; the complete dimension list is put together for
        // the log.
        if (d != 0) continue;
        std::string text;
        for (int v : dims) {
            text += ' ';
            text += std::to_string(v);
        }
        ZB_LOG_CORE(error,
                    "Variable block dimension has zero! No new variable will be added. Block dimension: {%s}",
                    text);
        return -1;
    }
    if (const variable_block_info* block = find_block(name)) {
        ZB_LOG_CORE(warning,
                    "Variable block with name <%s> already exists! No new variable will be added. Will be "
                    "returned old block.",
                    name);
        // The caller gets the index of the existing block, and the dimensions, type and limits of
        // this call are ignored, even if they differ.
        return static_cast<i64>(block->var_block_index);
    }
    variable_block_info block;
    block.name = name;
    // A binary block ignores the limits passed in.
    if (kind == var_type::binary)
        block.set_var_bound(0.0, 1.0);
    else
        block.set_var_bound(lower, upper);
    // This is the position the block will take in var_block_infos. It is fixed now because the
    // columns created below record it before the block itself is stored.
    block.var_block_index = var_block_infos.size();
    block.var_type = kind;
    block.shape = zb::math::mdn_shape(zb::math::create_ushape(dims));
    // The index of the block's first column, read before any of its columns is added. The columns
    // lie next to each other, so element k is column initial_shift + k.
    block.initial_shift = col_infos.size();
    if (!create_variables_from_block(block)) {
        ZB_LOG_CORE(error,
                    "Variable block with name <%s> is empty! No new variable will be added. (Function returns "
                    "block index = -1)",
                    name);
        return -1;
    }
    var_block_infos.push_back(block);
    // try_emplace keeps an entry that is already there. That happens when an earlier block with
    // this name was renamed; the entry still points to that block, and find_block() then reaches
    // the new one by its scan.
    var_block_map.try_emplace(key_of(block.name), var_block_infos.size() - 1);
    return static_cast<i64>(block.var_block_index);
}

// Appends one column per element of the block and enters its full name in var_map. A block without
// elements returns false before anything is added.
bool lp_storage::create_variables_from_block(const variable_block_info& block) {
    const u64 count = block.get_item_count();
    if (count == 0) return false;
    make_room(col_infos, count);
    // One rehash for the whole block at most, still growing geometrically.
    const u64 entries = var_map.size() + count;
    // With 1000 names in 1000 buckets, a block of 10 makes 1010 entries and reserves 2000, so the
    // next small blocks fit without a rehash.
    if (static_cast<double>(entries) >
        static_cast<double>(var_map.bucket_count()) * static_cast<double>(var_map.max_load_factor()))
        var_map.reserve(std::max<u64>(entries, 2 * var_map.size()));
    // One column serves as a pattern for the block: the limits, type and block index are the same
    // for all elements, and only the name changes in the loop.
    column_info column;
    if (block.var_type == var_type::binary)
        column.set_var_bound(0.0, 1.0);
    else
        column.set_var_bound(block.lower_var_bound, block.upper_var_bound);
    column.var_block_index = block.var_block_index;
    column.var_type = block.var_type;
    // Element k is named by the block's name and its indexes "[i,j,..]" (as
    // mdn_shape::get_indexes_str writes them with the separator ","), cut
    // to the name capacity. The indexes step through the elements in
    // row-major order, the last one fastest, instead of being split off
    // and formatted anew for every element.
    const u64 dimension = block.shape.get_dimension();
    const zb::math::ushape_t& extents = block.shape.get_ushape();
    zb::math::ushape_t index{};
    char text[c_name_capacity + c_index_text_capacity];
    const std::size_t prefix = block.name.size();
    // The block's name is written once; each element then overwrites just the index text behind
    // it.
    std::memcpy(text, block.name.c_str(), prefix);
    for (u64 k = 0; k < count; ++k) {
        const auto length = static_cast<std::size_t>(append_index_text(text + prefix, index, dimension) - text);
        column.name.assign(text, length);
        col_infos.push_back(column);
        // If a full name occurs twice, for instance because long names were cut to the same text,
        // the map points to the column added last.
        var_map.insert_or_assign(key_of(column.name), col_infos.size() - 1);
        // Counts up like an odometer. For extents (2, 3) the indexes run [0,0], [0,1], [0,2],
        // [1,0], [1,1], [1,2]: a position that reaches its extent goes back to 0 and carries to
        // the one on its left. The test d-- > 0 lets the unsigned counter reach 0 without wrapping
        // inside the body.
        for (u64 d = dimension; d-- > 0;) {
            if (++index[d] < extents[d]) break;
            index[d] = 0;
        }
    }
    return true;
}

// An index out of range gives the shared default block, not an error.
const variable_block_info& lp_storage::get_var_block_info(u64 i) const {
    return i < var_block_infos.size() ? var_block_infos[i] : default_block();
}

const variable_block_info* lp_storage::find_block(const name_string& name) const {
    const auto found = var_block_map.find(name);
    if (found == var_block_map.end()) return nullptr;
    if (found->second < var_block_infos.size() && var_block_infos[found->second].name == name)
        return &var_block_infos[found->second];
    // The block was renamed through var_block_info(): the first block that
    // still carries the name, if any.
    for (const variable_block_info& block : var_block_infos)
        if (block.name == name) return &block;
    return nullptr;
}

// Returns a copy, so changes to it do not reach the storage. An unknown name gives a default
// block; exist_block_name() tells the two cases apart.
variable_block_info lp_storage::get_var_block_by_name(const name_string& name) const {
    const variable_block_info* block = find_block(name);
    return block != nullptr ? *block : default_block();
}

bool lp_storage::exist_block_name(const name_string& name) const { return find_block(name) != nullptr; }

// ---- cells

bool lp_storage::add_mat_cell(const cell_type& cell) {
    // The row and column must exist already, and values near zero are not stored. Cells at the
    // same position are not merged: 2 and 3 at one place remain two cells, which a sum over the
    // cells treats as 5.
    if (cell.row >= get_row_count() || cell.col >= get_col_count() || is_near_zero(cell.value)) return false;
    cells.push_back(cell);
    update_value_range(cell.value);
    return true;
}

bool lp_storage::add_cell(u64 row, u64 col, double value) { return add_mat_cell(cell_type(row, col, value)); }

const lp_storage::cell_type& lp_storage::get_cell(u64 i) const {
    return i < cells.size() ? cells[i] : default_cell();
}

void lp_storage::check_cleaning_cells() {
    if (cells_cleaning) clear_cells();
}

// Compares the number of non-zero cells a reader counted with those stored in the matrix and the
// objective. With 12 read, 9 in the matrix and 2 in the objective, the total is 11, the difference
// 1 and the result false. The message is empty on success.
bool lp_storage::check_counters(i64 count, std::string& message) const {
    const u64 mat = get_cell_count();
    const u64 objs = calc_non_zero_objective_cell_count();
    const u64 all = mat + objs;
    message.clear();
    // The sign is tested before the cast, because -1 would turn into a huge unsigned number.
    if (count >= 0 && static_cast<u64>(count) == all) return true;
    message = zb::ssb("wrong number of non-zero cells: read cells from lines(%d) != common cell count{ all(%zd) = "
                      "mat(%zd) + objs(%zd) } _ Difference = %d.",
                      static_cast<int>(count), static_cast<std::size_t>(all), static_cast<std::size_t>(mat),
                      static_cast<std::size_t>(objs), static_cast<int>(count - static_cast<i64>(all)))
                  .c_str();
    return false;
}

// ---- start solution

void lp_storage::set_input_solution(const lp_solution& solution) {
    // The flag is taken over as it is, so an invalid start solution stays invalid. The x count is
    // not compared with the columns here; lp_model::set_input_solution() does that before it calls
    // this.
    input_solution = solution.x;
    input_objective_value = solution.objective_value;
    input_solution_valid = solution.valid;
}

void lp_storage::set_input_solutionv(const zb::math::vec_t<double>& values, double objective_value) {
    input_solution = values;
    input_objective_value = objective_value;
    // Values passed in this way are marked valid without any check of their number or of the
    // objective value.
    input_solution_valid = true;
}

// Puts the three stored parts together into a new object; changing it does not change the storage.
lp_solution lp_storage::get_input_solution() const {
    lp_solution solution;
    solution.x = input_solution;
    solution.objective_value = input_objective_value;
    solution.valid = input_solution_valid;
    return solution;
}

void lp_storage::clear_input_solution() {
    input_solution.clear(false);
    // Infinity stands for no objective value, as in lp_solution::clear().
    input_objective_value = c_infinity;
    input_solution_valid = false;
}

// ---- summaries

bool lp_storage::is_empty() const {
    // One missing part is enough: a storage with rows and columns but no cells, or with an empty
    // objective, counts as empty.
    return row_infos.empty() || col_infos.empty() || cells.empty() || objective.empty();
}

namespace {
// The share of positions that are filled: 6 cells out of 12 give 0.5. A model without rows or
// columns gives 0 instead of a division by zero.
double occupancy(u64 cell_count, u64 common) {
    return common == 0 ? 0.0 : static_cast<double>(cell_count) / static_cast<double>(common);
}
}  // namespace

// The text belongs to zb::ssb, so a caller that needs it for long should copy it. While the value
// range is still empty, min_v prints as infinity and max_v as minus infinity.
const char* lp_storage::to_string() const {
    const u64 common = get_common_cell_count();
    return zb::ssb("<%s>[rows=%zd; cols=%zd]; cells=%zd; non-zero objs=%zd {obj_sense=%s}; (min_v=%.1f; "
                   "max_v=%.1f); {common=%zd; occupancy=%g}",
                   model_name, static_cast<std::size_t>(get_row_count()), static_cast<std::size_t>(get_col_count()),
                   static_cast<std::size_t>(get_cell_count()),
                   static_cast<std::size_t>(calc_non_zero_objective_cell_count()), get_objective_sense_str(),
                   variable_min, variable_max, static_cast<std::size_t>(common),
                   occupancy(get_cell_count(), common))
        .c_str();
}

// Adds counts that are worked out anew on each call, with three walks over the columns and two
// over the rows, so on a large model it costs more than to_string().
const char* lp_storage::to_string_ex() const {
    const u64 common = get_common_cell_count();
    return zb::ssb("<%s>[rows=%zd; cols=%zd]; cells=%zd; non-zero objs=%zd (quad_obj=%zd) {obj_sense=%s}; "
                   "(min_v=%.1f; max_v=%.1f); {common=%zd; occupancy=%g; var bounds=%zd; non-zero LHS=%zd, "
                   "non-zero RHS=%zd} (int vars=%zd, bin vars=%zd)",
                   model_name, static_cast<std::size_t>(get_row_count()), static_cast<std::size_t>(get_col_count()),
                   static_cast<std::size_t>(get_cell_count()),
                   static_cast<std::size_t>(calc_non_zero_objective_cell_count()),
                   static_cast<std::size_t>(get_objective_quad_count()), get_objective_sense_str(), variable_min,
                   variable_max, static_cast<std::size_t>(common), occupancy(get_cell_count(), common),
                   static_cast<std::size_t>(calc_var_bound_count()),
                   static_cast<std::size_t>(calc_non_zero_inf_left_border_count()),
                   static_cast<std::size_t>(calc_non_zero_inf_right_border_count()),
                   static_cast<std::size_t>(calc_vars_by_type_count(var_type::integer)),
                   static_cast<std::size_t>(calc_vars_by_type_count(var_type::binary)))
        .c_str();
}

}  // namespace zb::lp
