#pragma once
// zb::lp::lp_storage: the storage form of one LP, MIP or QP model, the form
// in which a model arrives from outside (file readers, the Python modelling
// layer, the converters of the solver adapters). The application keeps the
// caller's storage and shares it with every LP solver component by shared
// pointer; each component builds its solver form (zb::lp::lp_model) from it.
//
// The storage is loose: it records what it is given, in insertion order,
// with only local checks (indexes in range, coefficients non-zero). Whole
// model checks and repairs run on request (validate_data); sorting, scaling
// and bounds by kind belong to the solver form.
//
// Rules that hold throughout:
// - Zero test: a value within 2^-51 of 0 is never stored as a cell, a linear
//   or a quadratic objective coefficient; a NaN is not zero and is stored.
// - Value range: every stored non-zero coefficient lowers variable_min or
//   raises variable_max; bounds, borders and the offset never do.
// - Cells are appended as given, duplicates included; their row and column
//   are checked against the counts at the moment they are added only.
// - Names of rows, columns and blocks hold at most 250 characters (a
//   longer text is cut), each in the room of its characters. Model, file
//   and objective names are kept whole.
// - Checked readers never fail: an index out of range yields a shared,
//   read-only default object (default row, default column named
//   "invalid_column_name", default block, a cell with row and column all
//   bits set and value 0).
// - Building is append-only: adding a row, a column or a cell is amortised
//   constant time, so a model of millions of cells builds in linear time.
//
// The fields are public so that readers and converters can fill a model in
// bulk; a caller writing them directly keeps the rules above itself.
// Failures are reported by the result (false, -1, a default object) and one
// log message (module core); nothing throws for bad input.
//
// No lock: a storage is built by one thread and only read while shared.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/basic_types.h"
#include "core/base/static_string.h"
#include "core/base/zb_vector.h"
#include "math/sparse_cells.h"
#include "math/sparse_matrix.h"
#include "math/vec.h"
#include "model/lp_solution.h"
#include "model/lp_types.h"

namespace zb::lp {

class linear_expression;
class quad_expression;

// Name of the profiler's statistics record of the input model.
inline constexpr const char* c_input_model_stat_name = "input_model";

class lp_storage {
public:
    using i64 = long long;
    using cell_type = zb::math::matrix_cell_t<double>;
    using quad_matrix_type = zb::math::sparse_matrix_t<double>;
    // Hash of a whole name, the same for a name_string and for a standard
    // string of the same characters, so that a map keyed by standard strings
    // is searched with either (transparent). Its call is deliberately not
    // noexcept: the standard library then keeps each entry's hash code, so
    // growing a map of millions of names rehashes without reading the names
    // again.
    struct name_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
        std::size_t operator()(const std::string& name) const { return (*this)(std::string_view(name)); }
        std::size_t operator()(const name_string& name) const {
            return (*this)(std::string_view(name.c_str(), name.size()));
        }
        std::size_t operator()(const name_text& name) const { return (*this)(name.view()); }
    };
    struct name_equal {
        using is_transparent = void;
        static std::string_view view(const std::string& name) { return name; }
        static std::string_view view(const name_string& name) { return {name.c_str(), name.size()}; }
        static std::string_view view(const name_text& name) { return name.view(); }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return view(a) == view(b);
        }
    };
    // Column name to column index. A key takes the room of its characters
    // (a short one none beyond the entry), not the fixed room of a
    // name_string, which the column's own descriptor already holds.
    using var_map_type = std::unordered_map<std::string, u64, name_hash, name_equal>;

    lp_storage();
    lp_storage(const lp_storage& other) = default;
    lp_storage& operator=(const lp_storage& other) = default;
    lp_storage(lp_storage&& other) = default;
    lp_storage& operator=(lp_storage&& other) = default;
    ~lp_storage() = default;

    // Back to an almost empty storage: value range, offset, scale factor and
    // the infeasible flag reset; objective, rows, columns, blocks, name map
    // and cells emptied (cell memory released); the quadratic objective
    // emptied with its dimensions kept. Names, sense, the cleaning flag, the
    // file size and the start solution stay.
    void reset_data();

    // ---- rows

    // Appends default rows or drops rows from index n on (cells untouched).
    void resize_row_infos_memory(u64 n);
    // Appends a free row of that kind; its index.
    u64 add_row_info(ineq_type kind, const name_string& name);
    // Name and kind of row i, borders unchanged; false for a bad index.
    bool set_row_info_by_index(u64 i, ineq_type kind, const name_string& name);
    const row_info& get_row_info(u64 i) const;
    const zb_vector<row_info>& get_row_infos() const { return row_infos; }
    u64 get_row_count() const { return row_infos.size(); }
    // The row's name; the empty text for a bad index.
    const char* get_row_name(u64 i) const { return get_row_info(i).name.c_str(); }
    ineq_type get_ineq_type(u64 i) const { return get_row_info(i).ineq_type; }
    double get_row_left_border(u64 i) const { return get_row_info(i).left_border; }
    double get_row_right_border(u64 i) const { return get_row_info(i).right_border; }
    bool set_row_left_border(u64 i, double v);
    bool set_row_right_border(u64 i, double v);
    bool set_row_borders(u64 i, double left, double right);
    // Right border minus left border; 0 for a bad index.
    double get_row_range(u64 i) const;
    // Equal borders under the kind equality; false for a bad index.
    bool is_row_border_fixed(u64 i) const;
    // Rows whose left border is neither 0 nor -infinity (a NaN counts).
    u64 calc_non_zero_inf_left_border_count() const;
    // Rows whose right border is neither 0 nor +infinity (a NaN counts).
    u64 calc_non_zero_inf_right_border_count() const;
    // Borders from a right-hand side by the row's kind (an objective row
    // moves -rhs into the offset); false for a bad index or kind unknown.
    bool set_row_rhs(u64 i, double rhs);
    // Widens a row to a range by its kind; the kind never changes.
    bool set_row_range(u64 i, double r);
    // Derives each row's kind from its borders; false when a free row is
    // left with kind unknown.
    bool create_ineq_type_by_borders();
    // Appends the expression as a row (constant moved to the borders) with
    // its cells; the row's index, or -1 with the storage unchanged when the
    // kind is objective or unknown or the variable count differs from the
    // column count. An empty name becomes "row_<index>".
    i64 add_row_from_expression(const linear_expression& expression, const name_string& name);
    // Appends every expression as a row; names empty (each row gets its
    // generated name) or one per expression. All or nothing: when the list
    // is empty, the name count does not fit, or any expression would be
    // refused by add_row_from_expression, nothing is added and the result
    // is false.
    bool add_rows_from_expressions(const std::vector<linear_expression>& expressions,
                                   const std::vector<std::string>& names);
    // The name row i has, or "row_<i>" for an index past the rows.
    name_string get_new_row_name(u64 i) const;

    // ---- columns

    // Appends default columns ("invalid_column_name") or drops columns from
    // index n on (objective, cells, blocks and name map untouched).
    void resize_col_infos_memory(u64 n);
    const column_info& get_col_info(u64 i) const;
    // Writable column i, unchecked: i must be below the column count.
    column_info& col_info(u64 i) { return col_infos[i]; }
    const zb_vector<column_info>& get_col_infos() const { return col_infos; }
    u64 get_col_count() const { return col_infos.size(); }
    // The column's name; "invalid_column_name" for a bad index.
    const char* get_var_name(u64 i) const { return get_col_info(i).name.c_str(); }
    var_type get_var_type(u64 i) const { return get_col_info(i).var_type; }
    double get_lower_var_bound(u64 i) const { return get_col_info(i).lower_var_bound; }
    double get_upper_var_bound(u64 i) const { return get_col_info(i).upper_var_bound; }
    // Appends a floating column [0, +inf) of no block; its index. The
    // objective and the name map are not touched.
    u64 add_var(const name_string& name);
    // Renames column i (the name map is not updated); false for a bad index.
    bool set_col_name_by_index(u64 i, const name_string& name);
    // Bound setters: no check of the bounds' order; false for a bad index.
    bool set_var_bound_info(u64 i, double lower, double upper);
    bool set_lower_var_bound(u64 i, double v);
    bool set_upper_var_bound(u64 i, double v);
    bool set_var_as_free(u64 i);
    bool set_var_as_positive(u64 i);
    bool set_var_as_negative(u64 i);
    bool set_var_as_fixed(u64 i, double v);
    // Sets the kind; binary also sets the bounds to [0, 1].
    bool set_spec_var_type(u64 i, var_type kind);
    // Set the kind only; the bounds stay (also for binary).
    bool set_var_as_double(u64 i);
    bool set_var_as_integer(u64 i);
    bool set_var_as_binary(u64 i);
    bool set_var_as_semi(u64 i);
    bool set_var_as_semi_int(u64 i);
    u64 calc_vars_by_type_count(var_type kind) const;
    // At least one integer or binary column (semi kinds do not count).
    bool is_mip() const;
    // Columns whose lower bound is not zero or whose upper bound is finite.
    u64 calc_var_bound_count() const;
    // No column is named "invalid_column_name".
    bool check_column_infos() const;
    // The name column i has, or "var_<i>" for an index past the columns.
    name_string get_new_var_name(u64 i) const;
    // Column index of a name in the name map, or c_no_index.
    u64 get_var_index_by_full_name(const name_string& name) const;
    const var_map_type& get_var_map() const { return var_map; }

    // ---- variable blocks

    // Creates a named block of columns of shape dims (row-major element
    // names "name[i,j,..]"), with bounds lower and upper (0 and 1 for a
    // binary kind); the new block's index, the index of an existing block of
    // that name (nothing added), or -1 for an empty name or shape, a zero
    // dimension, or a shape without element.
    i64 create_variable_block(const name_string& name, const zb_vector<int>& dims, var_type kind, double lower,
                              double upper);
    // Appends the columns of a block descriptor and enters their names in the
    // name map; false when the block holds no element.
    bool create_variables_from_block(const variable_block_info& block);
    const variable_block_info& get_var_block_info(u64 i) const;
    // Writable block i, unchecked: i must be below the block count.
    variable_block_info& var_block_info(u64 i) { return var_block_infos[i]; }
    const zb_vector<variable_block_info>& get_var_block_infos() const { return var_block_infos; }
    u64 get_var_block_info_count() const { return var_block_infos.size(); }
    // A copy of the first block of that exact name; when there is none, a
    // block named "invalid_column_name" whose block index is all bits set.
    variable_block_info get_var_block_by_name(const name_string& name) const;
    bool exist_block_name(const name_string& name) const;
    // The block named `name`, or null.
    const variable_block_info* find_block(const name_string& name) const;

    // ---- cells of the constraint matrix

    void reserve_cells_memory(u64 n) { cells.reserve(n); }
    // Appends the cell; false when its row or column is not below the count
    // or its value is zero. Never merges with an earlier cell.
    bool add_mat_cell(const cell_type& cell);
    bool add_cell(u64 row, u64 col, double value);
    const cell_type& get_cell(u64 i) const;
    const zb_vector<cell_type>& get_cells() const { return cells; }
    u64 get_cell_count() const { return cells.size(); }
    // Row count times column count.
    u64 get_common_cell_count() const { return get_row_count() * get_col_count(); }
    // Empties the cells and releases their memory.
    void clear_cells() { cells.release(); }
    // clear_cells when cells_cleaning is set.
    void check_cleaning_cells();
    // True when count equals the stored cells plus the non-zero objective
    // coefficients; otherwise false and `message` describes the difference.
    bool check_counters(i64 count, std::string& message) const;

    // ---- linear objective, sense and names

    void reserve_objective_memory(u64 n) { objective.reserve(n); }
    // Grows the objective with zeros to n entries; never shrinks it.
    void update_objective_size(u64 n);
    const zb_vector<double>& get_objective() const { return objective; }
    u64 get_objective_count() const { return objective.size(); }
    // 0 past the column count or past the objective's length.
    double get_objective_coef(u64 i) const;
    u64 calc_non_zero_objective_cell_count() const;
    // Sets (does not add to) coefficient i, growing the objective to i + 1
    // entries first; false past the column count or for a zero value (the
    // growth stays).
    bool add_objective_item(u64 i, double v);
    // Every linear coefficient back to 0; length, offset, name and the
    // quadratic part stay.
    void clear_objective_coefficients();
    // Offset and coefficients from the expression; the objective's name is
    // set first (name, else the current one, else "target"). False when the
    // variable count differs from the column count.
    bool add_objective_from_expression(const linear_expression& expression, const std::string& name);
    double get_objective_offset() const { return objective_offset; }
    void set_objective_offset(double v) { objective_offset = v; }
    void add_objective_offset(double v) { objective_offset += v; }
    // The storage never applies the scale factor itself.
    double get_objective_scale_factor() const { return objective_scale_factor; }
    void set_objective_scale_factor(double v) { objective_scale_factor = v; }
    bool get_maximization() const { return maximization; }
    void set_maximization(bool flag) { maximization = flag; }
    // "max" or "min".
    const char* get_objective_sense_str() const { return maximization ? "max" : "min"; }
    const std::string& get_objective_name() const { return objective_name; }
    void set_objective_name(const std::string& text) { objective_name = text; }

    // ---- quadratic objective (lower triangle: row index >= column index)

    // An empty n-by-n matrix; false (logged by the matrix) for n = 0.
    bool init_objective_quad(u64 n);
    const quad_matrix_type& get_objective_quad() const { return objective_quad; }
    u64 get_objective_quad_count() const { return objective_quad.get_cell_count(); }
    bool is_objective_quadratic() const;
    // Removes every entry; the dimensions stay.
    void clear_objective_quad() { objective_quad.clear(); }
    // Writes v for the pair {i, j} (growing the matrix as needed); false past
    // the column count or for a zero value.
    bool set_objective_quad_item(u64 i, u64 j, double v);
    // The coefficient of the pair {i, j}; 0 when absent or out of range.
    double get_objective_quad_item(u64 i, u64 j) const;
    // Linear part as add_objective_from_expression, then the quadratic part
    // folded into a fresh column-count square matrix.
    bool add_objective_from_quad_expression(const quad_expression& expression, const std::string& name);

    // ---- names, statistics and start solution

    const std::string& get_file_name() const { return file_name; }
    void set_file_name(const std::string& text) { file_name = text; }
    u64 get_file_size() const { return file_size; }
    void set_file_size(u64 n) { file_size = n; }
    const std::string& get_model_name() const { return model_name; }
    void set_model_name(const std::string& text) { model_name = text; }
    double get_variable_min() const { return variable_min; }
    double get_variable_max() const { return variable_max; }
    void set_variable_min(double v) { variable_min = v; }
    void set_variable_max(double v) { variable_max = v; }
    // Copies x, objective value and valid flag of a solution.
    void set_input_solution(const lp_solution& solution);
    // Copies the values, sets the objective value and marks the start
    // solution valid.
    void set_input_solutionv(const zb::math::vec_t<double>& values, double objective_value);
    // The start solution (x, objective value, valid flag) as a solution.
    lp_solution get_input_solution() const;
    // No values, objective value +infinity, not valid.
    void clear_input_solution();

    // ---- summaries

    // No row, no column, no cell or an empty objective.
    bool is_empty() const;
    // One-line summaries; texts of the zb::ssb ring.
    const char* to_string() const;
    const char* to_string_ex() const;

    // ---- whole-model checks and statistics

    // Checks columns, rows and the quadratic objective: promotes 0/1 integer
    // columns to binary, pulls binary bounds into {0, 1}, extends a smaller
    // quadratic matrix to the column count, and marks the model infeasible
    // (input_infeasible) when bounds or borders contradict. True when
    // nothing was repaired and nothing contradicts.
    bool validate_data();
    // Enters every column name into the name map (earlier entries win,
    // duplicates are reported); false only when there is no column.
    bool build_var_map();
    // Records the input model's size and shape in the profiler's
    // "input_model" record; false without a profiler or when the record is
    // unavailable.
    bool save_input_statistics() const;

    // ---- data

    std::string file_name;
    std::string model_name;
    std::string objective_name;
    // Smallest and largest non-zero coefficient stored so far.
    double variable_min = c_infinity;
    double variable_max = -c_infinity;
    double objective_offset = 0.0;
    double objective_scale_factor = 1.0;
    bool maximization = false;
    // When set, check_cleaning_cells releases the cells.
    bool cells_cleaning = true;
    // Set by validate_data when bounds or borders contradict; cleared only by
    // reset_data.
    bool input_infeasible = false;
    // Dense linear objective by column index; may be shorter than the
    // column count.
    zb_vector<double> objective;
    quad_matrix_type objective_quad;
    zb_vector<row_info> row_infos;
    zb_vector<column_info> col_infos;
    zb_vector<variable_block_info> var_block_infos;
    // Block name -> index of its block, so that adding many blocks stays
    // linear; an entry is checked against the block's name before use.
    var_map_type var_block_map;
    var_map_type var_map;
    // Constraint-matrix entries in insertion order.
    zb_vector<cell_type> cells;
    // Size in bytes of the file the model was read from.
    u64 file_size = 0;
    // Start values, one per column, with their objective value.
    zb::math::vec_t<double> input_solution;
    double input_objective_value = c_infinity;
    bool input_solution_valid = false;

private:
    // Lowers variable_min / raises variable_max by a stored value.
    void update_value_range(double v) {
        if (v < variable_min) variable_min = v;
        if (v > variable_max) variable_max = v;
    }
    // Why add_row_from_expression would refuse the expression (logged), or
    // true when it can be added.
    bool check_row_expression(const linear_expression& expression) const;
    // Appends a checked expression as a row; its index.
    u64 append_row_expression(const linear_expression& expression, const name_string& name);
};

}  // namespace zb::lp
