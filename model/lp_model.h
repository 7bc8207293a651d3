#pragma once
// zb::lp::lp_model: an LP, MIP or QP model in solver form, with the solution
// a solver found for it.
//
// Every LP solver component builds one from the shared zb::lp::lp_storage it
// is given (init_from_storage), solves into it (set_solution), verifies the
// result (solution_verification) and writes it out (save_solution,
// save_output_statistics).
//
// Layout:
// - constraint_matrix: rows x structural columns, stored by columns with a
//   row mesh; row i reads left_borders[i] <= a_i x <= right_borders[i].
// - Per column: objective_vector, lower_limits, upper_limits and
//   var_scope_types. With full_columns set these four arrays also hold one
//   entry per row after the structural columns: the slack column of that
//   row, a unit column that is never stored in the matrix but produced on
//   demand by the column accessors.
// - objective_quad: the quadratic objective, lower triangle: the coefficient
//   of columns i and j sits at row max(i, j), column min(i, j).
// - solution.x has one entry per structural column.
//
// The storage stays attached after loading: row names, inequality types,
// column names and variable types are read through it. Copies share the
// storage and duplicate everything else.
//
// Indexed accessors test their index: a read outside the array gives a
// neutral value (0, +inf for an upper limit or right border, -inf for a
// lower one), a write outside it changes nothing. Failures are reported by
// the result and one log message (module core); nothing throws for bad
// input. Reading a released constraint matrix is a misuse, not bad input:
// it throws released_matrix_error.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/algorithm_types.h"
#include "core/base/zb_vector.h"
#include "math/row_rule.h"
#include "math/sparse_matrix.h"
#include "math/sparse_vector.h"
#include "math/vec.h"
#include "model/lp_solution.h"
#include "model/lp_types.h"

namespace zb::fs {
class i_file;

// Writes `text` to an open file: with `with_length` first its length as a
// raw 8-byte unsigned integer in host byte order, then its bytes (none for
// an empty text). Returns the byte count the file reported written.
std::uint64_t write(i_file& file, const std::string& text, bool with_length);
}  // namespace zb::fs

namespace zb::lp {

class lp_storage;

// Default tolerance of solution_verification where the caller gives none.
inline constexpr double c_default_verification_eps = 1e-06;

// What a point must meet in check_point: the answer of a MIP meets its
// bounds, its rows, integrality (integer, binary, semi-integer columns) and
// semi-continuity (0, or a value within the limits); an answer of the LP
// relaxation (a solver that ignores the column types) meets the bounds and
// the rows only, a semi-continuous or semi-integer column anywhere from 0 to
// its limits.
enum class point_demands : std::uint8_t { mip, relaxation };

// The kind of the worst fault check_point found.
enum class point_fault : std::uint8_t {
    none,
    // The point has not one value per column.
    size,
    // A value or a row activity that is not a finite number.
    not_finite,
    lower_limit,
    upper_limit,
    integrality,
    semi_continuity,
    left_border,
    right_border,
};

// The outcome of check_point: the worst fault (the largest difference; the
// first of equal ones), what it is and by how much, and how many columns
// and rows fail in all.
struct point_check_result {
    point_fault fault = point_fault::none;
    bool row = false;
    std::size_t index = 0;
    // x of the column, or the row's activity.
    double value = 0.0;
    // By how much the bound, border, integrality or semi-continuity is
    // missed (+inf for a value that is not a number).
    double excess = 0.0;
    std::size_t faults = 0;
    // One line naming the column or row and the difference; empty on success.
    std::string text;
    bool passed() const { return fault == point_fault::none; }
};

// A read of a matrix that release_constraint_matrix gave back: a misuse of
// the model, which would otherwise see a matrix without cells.
class released_matrix_error : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class lp_model {
public:
    static constexpr double zero = 0.0;
    static constexpr double one = 1.0;
    static constexpr double infin = std::numeric_limits<double>::infinity();

    using vec_type = zb::math::vec_t<double>;
    using sp_vec_type = zb::math::sparse_vector_t<double>;
    using sp_mat_type = zb::math::sparse_matrix_t<double>;

    lp_model() = default;
    lp_model(const lp_model& other) = default;
    lp_model& operator=(const lp_model& other) = default;
    virtual ~lp_model() = default;

    // ---- construction, copying and clearing

    // A full copy of `other` (its storage shared); always true.
    bool assign_from(const lp_model& other);
    // Copies `other`'s data into this model's arrays without resizing them:
    // an array takes the source's entries over its first ones only when the
    // source is not empty and not longer; matrices and solutions are copied
    // whole; full_columns stays. Always true.
    bool fill_data_from(const lp_model& other);
    // Releases the storage and empties the model; matrix dimensions stay.
    void clear_data();
    // Drops every cell; the row and column counts stay.
    void clear_constraint_matrix();
    void clear_objective_quad();

    // ---- loading (lp_model_loading.cpp)

    // Sizes and resets the model for rows x cols (plus rows slack entries in
    // the column arrays with full_columns). False, model unchanged, when
    // rows or cols is 0.
    bool init_memory(std::size_t rows, std::size_t cols, bool full_columns);
    // Attaches `storage` and loads it; with `check` the result is that of
    // check_model_data. False, model unchanged, for an empty storage.
    bool init_from_storage(const std::shared_ptr<lp_storage>& storage, bool check);
    // Loads the attached storage into the solver form.
    bool load_data_from_storage(bool check);
    // Attaches `storage` without loading it, taking over its sense and
    // objective offset: for a model that has nothing left for a solver (no
    // rows or no columns, which the solver form cannot hold) and whose
    // storage still carries its columns, bounds and objective.
    void attach_storage(const std::shared_ptr<lp_storage>& storage);
    // Appends a row of (column, coefficient) cells with its two borders.
    bool add_row_to_constraint_matrix(const sp_vec_type& row, double left, double right);
    // Appends a column of (row, coefficient) cells with its two limits; its
    // objective coefficient is 0 and the solution grows by one zero.
    bool add_column_to_constraint_matrix(const sp_vec_type& column, double lower, double upper);

    // Consistency report of a loaded model: a summary line and the row,
    // scope and variable type counts; true when all three counts match.
    bool check_model_data() const;

    // ---- storage-backed accessors (defaults when no storage is attached)

    const std::shared_ptr<lp_storage>& get_storage() const { return storage; }
    const std::string& get_model_name() const;
    const std::string& get_objective_name() const;
    // `unknown` past the storage's rows.
    ineq_type get_inequality_type(std::size_t i) const;
    // `floating` past the storage's columns.
    var_type get_var_type(std::size_t j) const;
    // True when the model's sense differs from the storage's.
    bool is_inverted_objective_function() const;
    std::size_t calc_row_count_by_type(ineq_type t) const;
    std::size_t calc_equality_count() const { return calc_row_count_by_type(ineq_type::equality); }
    std::size_t calc_less_inequality_count() const { return calc_row_count_by_type(ineq_type::less_equal); }
    std::size_t calc_greater_inequality_count() const { return calc_row_count_by_type(ineq_type::greater_equal); }
    // The three counts add up to the row count.
    bool check_inequality_counters() const;

    // ---- dimensions and matrix

    std::size_t get_rows() const { return matrix_released ? released_rows : constraint_matrix.get_rows(); }
    std::size_t get_cols() const { return matrix_released ? released_cols : constraint_matrix.get_cols(); }
    std::size_t get_cells() const { return matrix_released ? released_cells : constraint_matrix.get_cell_count(); }
    // Structural plus slack columns.
    std::size_t get_fucols() const { return get_cols() + get_rows(); }
    // Cells of a structural column, 1 for a slack column, 0 beyond.
    std::size_t get_nonzero_cell_count_in_col(std::size_t j) const;
    // The column and row arrays have the lengths the dimensions ask for.
    bool check_sizes() const;
    bool is_empty() const;
    // Throws released_matrix_error once the matrix is released.
    const sp_mat_type& get_constraint_matrix() const { return held_matrix("get_constraint_matrix"); }
    // Coefficient of row i in column j (slack columns included), 0 when absent.
    double get_cell_value(std::size_t i, std::size_t j) const;
    // Dense column j (slack columns included); false, `out` untouched, beyond.
    bool get_a_column_data(std::size_t j, vec_type& out) const;
    // Sparse column j; a slack column comes with dimension (its row + 1).
    bool get_a_column_sp_data(std::size_t j, sp_vec_type& out) const;
    // Bulk loading: column side only; rebuild the mesh afterwards.
    bool load_cell_to_constraint_matrix(std::size_t i, std::size_t j, double v);
    void set_initial_constraint_cell_count(std::size_t n) { constraint_matrix.set_initial_cell_count(n); }
    bool rebuild_constraint_matrix_mesh() { return constraint_matrix.rebuild_mesh_from_column_data(); }
    // Gives the constraint matrix's memory back for a model whose solver
    // holds a copy of its own, when the attached storage's cells are the
    // matrix's cells in its order: as many, each inside the model, by rising
    // column and within a column by rising row. The dimensions and the cell
    // count stay; from then on the matrix readers (get_constraint_matrix,
    // the cell and column accessors of structural columns) throw
    // released_matrix_error, adding rows or columns and scaling are refused,
    // and solution_verification and check_point add the row activities from
    // the storage's cells, to the same sums. False, the matrix kept, when
    // the storage's cells are not in that form.
    bool release_constraint_matrix();
    bool is_constraint_matrix_released() const { return matrix_released; }

    // ---- objective

    bool get_maximization() const { return maximization; }
    void set_maximization(bool value) { maximization = value; }
    const char* get_objective_sense_str() const { return maximization ? "max" : "min"; }
    double get_objective_coef(std::size_t j) const {
        return j < objective_vector.size() ? objective_vector.get(j) : zero;
    }
    void set_objective_coef(std::size_t j, double v) {
        if (j < objective_vector.size()) objective_vector.set(j, v);
    }
    const vec_type& get_objective_vector() const { return objective_vector; }
    void set_objective_vector(const vec_type& v) { objective_vector.assign_from(v); }
    void set_to_zero_objective_vector() { objective_vector.fill_all_zeros(); }
    std::size_t calc_non_zero_objective_cell_count() const;
    double get_objective_offset() const { return objective_offset; }
    double get_objective_scale_factor() const { return objective_scale_factor; }
    // Multiplies the linear costs and the offset by `factor` and divides the
    // scale factor by it: the objective value stays, the costs a solver
    // works with change size (a power of two keeps every value exact).
    void scale_linear_objective(double factor);
    const sp_mat_type& get_objective_quad() const { return objective_quad; }
    std::size_t get_objective_quad_count() const { return objective_quad.get_cell_count(); }
    std::size_t get_objective_quad_dim() const { return objective_quad.get_cols(); }
    // The symmetric coefficient of columns i and j; (i, j) and (j, i) are one cell.
    double get_objective_quad_item(std::size_t i, std::size_t j) const;
    // Ignored when i or j is not a column of the constraint matrix; a
    // non-zero value grows the quadratic matrix to hold its cell.
    void set_objective_quad_item(std::size_t i, std::size_t j, double v);
    // Negates the linear and quadratic coefficients and the offset and
    // toggles the sense; the scale factor stays.
    void invert_objective_function();
    // scale factor x (quadratic part + sum c_j x_j + offset), the linear sum
    // over the common prefix of the objective and x.
    double calc_objective_value(const lp_solution& s) const;
    double calc_own_objective_value() const { return calc_objective_value(solution); }

    // ---- columns

    double get_lower_limit(std::size_t j) const { return j < lower_limits.size() ? lower_limits.get(j) : -infin; }
    void set_lower_limit(std::size_t j, double v) {
        if (j < lower_limits.size()) lower_limits.set(j, v);
    }
    double get_upper_limit(std::size_t j) const { return j < upper_limits.size() ? upper_limits.get(j) : infin; }
    void set_upper_limit(std::size_t j, double v) {
        if (j < upper_limits.size()) upper_limits.set(j, v);
    }
    const vec_type& get_lower_limits() const { return lower_limits; }
    const vec_type& get_upper_limits() const { return upper_limits; }
    var_scope_type get_var_scope_type(std::size_t j) const {
        return j < var_scope_types.size() ? var_scope_types[j] : var_scope_type::positive;
    }
    void set_var_scope_type(std::size_t j, var_scope_type t) {
        if (j < var_scope_types.size()) var_scope_types[j] = t;
    }
    // The scope type of column j's current limits (limits within 2^-51 are fixed).
    var_scope_type find_var_scope_type(std::size_t j) const;
    std::size_t calc_var_scope_type_count(var_scope_type t) const;
    // These test the limits themselves, not var_scope_types.
    bool is_var_free(std::size_t j) const;
    bool is_var_positive(std::size_t j) const;
    bool is_var_negative(std::size_t j) const;
    bool is_var_fixed(std::size_t j) const;
    bool is_var_boxed(std::size_t j) const;

    // ---- rows

    double get_left_border(std::size_t i) const { return i < left_borders.size() ? left_borders.get(i) : -infin; }
    void set_left_border(std::size_t i, double v) {
        if (i < left_borders.size()) left_borders.set(i, v);
    }
    double get_right_border(std::size_t i) const { return i < right_borders.size() ? right_borders.get(i) : infin; }
    void set_right_border(std::size_t i, double v) {
        if (i < right_borders.size()) right_borders.set(i, v);
    }
    const vec_type& get_left_border_values() const { return left_borders; }
    const vec_type& get_right_border_values() const { return right_borders; }
    // Finite non-zero borders.
    std::size_t get_non_zero_inf_left_borders() const;
    std::size_t get_non_zero_inf_right_borders() const;

    // ---- scaling (lp_model_solutions.cpp)

    void set_scaling(const vec_type& rows_factors, const vec_type& cols_factors);
    const vec_type& get_row_scale() const { return row_scale; }
    const vec_type& get_col_scale() const { return col_scale; }
    void reset_scaling();
    // a_ij / (r_i c_j), borders / r_i, objective coefficients / c_j. False
    // without a change when no scaling is set or its sizes do not fit.
    bool apply_scaling();
    // x_j of the solution / c_j (a zero factor leaves x_j).
    bool restore_solution_after_scaling();

    // ---- solutions

    const lp_solution& get_input_solution() const { return input_solution; }
    const lp_solution& get_solution() const { return solution; }
    double get_objective_value() const { return solution.get_objective_value(); }
    double get_solution_x(std::size_t j) const { return j < solution.get_x_size() ? solution.get_x(j) : zero; }
    void set_solution_x(std::size_t j, double v) {
        if (j < solution.get_x_size()) solution.set_x(j, v);
    }
    void add_solution_x(std::size_t j, double v) {
        if (j < solution.get_x_size()) solution.add_x(j, v);
    }
    bool check_solution_size() const { return solution.get_x_size() == get_cols(); }
    bool is_solution_valid() const { return solution.is_valid() && check_solution_size(); }
    // One zero per column, no objective value, not valid.
    void reset_solution();
    const lp_solution_info& get_solution_info() const { return solution_information; }
    lp_solution_info& solution_info() { return solution_information; }
    const lp_solution_info& solution_info() const { return solution_information; }
    void set_solution_info(const lp_solution_info& info) { solution_information.set(info); }
    result_status get_result_status() const { return solution_information.result_status; }
    // What made loading set the infeasible status: bounds or borders that
    // leave even the LP relaxation without a point, or (only) an integer
    // column whose bounds hold no integer value, the first of which is
    // named (c_no_index: none); a solver of the relaxation solves on.
    bool has_contradictory_relaxation() const { return contradictory_relaxation; }
    std::size_t get_integer_column_without_value() const { return integer_column_without_value; }

    // Takes over a start solution of one x per column, also into the storage.
    bool set_input_solution(const lp_solution& s);
    // Stores a solution of one x per column: with `recalc` its objective
    // value is recomputed and it is marked valid; without, it must be usable.
    bool set_solution(const lp_solution& s, bool recalc);
    // Stores x as a valid solution with its computed objective value.
    bool fill_solution(const vec_type& x);
    // Sum over the stored quadratic cells q_rc x_r x_c.
    double calc_objective_quad_part(const lp_solution& s) const;
    // Checks the solution against the column limits (a semi-continuous or
    // semi-integer column may also be 0), the integer and binary types
    // (reported only) and the row borders, within |in_eps|.
    bool solution_verification(bool show, double in_eps = c_default_verification_eps) const;
    // The check of a solver's answer (lp_model_point_check.cpp): x (one
    // value per column) against the column limits, the row borders (the
    // activity summed from the cells the model holds, its storage's when the
    // matrix is released; objective rows skipped) and, with
    // point_demands::mip, integrality and semi-continuity, each by its
    // difference: a column's fault is a difference above |tolerance|, a
    // row's is a row broken by the one row rule (math/row_rule.h) with the
    // columns fixed by their limits and, with point_demands::mip, the
    // integer columns at their nearest integers settled. Logs nothing.
    point_check_result check_point(const vec_type& x, double tolerance, point_demands demands) const;

    // ---- reports and files (lp_model_reports.cpp)

    // Logs the objective, the column names and every row.
    void show_data(bool show_all) const;
    // Appends "name:" and the column names to `text`.
    void column_info_to_string(std::string& text) const;
    // Logs an error when the constraint matrix has no rows or no columns.
    void calc_average_cell_count() const;
    // Records the outcome of the solve in the profiler unit `algorithm_name`.
    bool save_output_statistics(const std::string& algorithm_name) const;
    // Writes folder/[prefix_]<model file name>.sol.
    bool save_solution(const std::string& folder, const std::string& prefix, bool non_zero_only) const;
    // True when the file at `path` starts as save_solution's files do.
    static bool is_saved_solution_file(const std::string& path);
    // Reads a file save_solution wrote (all values or the non-zero ones) into
    // one finite value per column of this model, 0 for a column a
    // non-zero-only file leaves out. False, with the reason in `reason` and
    // `x` untouched, when it is no such file or one for another model: a
    // column count, index or name that does not match, a value that is no
    // finite number, a line missing or too many.
    bool read_saved_solution(const std::string& path, std::vector<double>& x, std::string& reason) const;

protected:
    std::shared_ptr<lp_storage> storage;
    bool maximization = false;
    bool full_columns = false;
    double objective_offset = 0.0;
    double objective_scale_factor = 1.0;
    vec_type objective_vector;
    sp_mat_type objective_quad;
    vec_type lower_limits;
    vec_type upper_limits;
    zb::zb_vector<var_scope_type> var_scope_types;
    vec_type left_borders;
    vec_type right_borders;
    sp_mat_type constraint_matrix;
    vec_type row_scale;
    vec_type col_scale;
    lp_solution input_solution;
    lp_solution solution;
    lp_solution_info solution_information;

private:
    // Set by release_constraint_matrix, with the released matrix's
    // dimensions and cell count; cleared when the model is sized anew.
    bool matrix_released = false;
    bool contradictory_relaxation = false;
    std::size_t integer_column_without_value = zb::c_no_index;
    std::size_t released_rows = 0;
    std::size_t released_cols = 0;
    std::size_t released_cells = 0;

    // The activity of every row at x (of one entry per column); with
    // `largest_term`, also each row's largest |a_ij x_j| (0 for a row
    // without cells).
    std::vector<double> row_activities(const vec_type& x, std::vector<double>* largest_term = nullptr) const;
    // Each row's terms at x for the row rule, the columns whose `settled`
    // entry is true moved to the side.
    std::vector<zb::math::row_sum> row_sums(const vec_type& x, const std::vector<bool>& settled) const;
    // The constraint matrix for `reader`; throws released_matrix_error
    // (naming the reader and the model) once it is released.
    const sp_mat_type& held_matrix(const char* reader) const;
    // Scope type of a pair of limits; `near_fixed` accepts limits within
    // 2^-51 as fixed, otherwise only equal ones.
    static var_scope_type scope_type_of(double lower, double upper, bool near_fixed);
};

}  // namespace zb::lp
