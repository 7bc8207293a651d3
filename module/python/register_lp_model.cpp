// lp_model, the solver form of an LP/MIP model, shared with the native side
// by std::shared_ptr. Results that are vectors, matrices or solutions come
// back as copies; get_storage returns the shared storage itself.
//
// Index checks: the row and column accessors raise IndexError for an index
// past the array they read or write (the per-column arrays are as long as
// the columns, slack columns included when the model has them; the row
// arrays as long as the rows). The accessors whose answer past the end is
// part of their contract keep it: get_nonzero_cell_count_in_col (0),
// get_inequality_type (unknown), get_var_type (floating), and the bool
// results of get_a_column_data, get_a_column_sp_data and
// load_cell_to_constraint_matrix.

#include <pybind11/stl.h>

#include <memory>
#include <string>

#include "math/sparse_matrix.h"
#include "math/sparse_vector.h"
#include "math/vec.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "module/python/binding_helpers.h"
#include "module/python/bindings.h"

namespace zb::py_api {

namespace {

using zb::lp::ineq_type;
using zb::lp::lp_model;
using zb::lp::lp_solution;
using zb::lp::var_scope_type;
using vec = zb::math::vec_t<double>;
using sp_mat = zb::math::sparse_matrix_t<double>;
using model_class = py::class_<lp_model, std::shared_ptr<lp_model>>;

// Index checks against the array each accessor touches.
void check_column(const lp_model& m, u64 j) { check_index(j, m.get_lower_limits().size(), "column"); }
// The bound is the length of the objective vector itself, not of the limit arrays check_column
// measures, so the objective accessors stay within the array they use even where the two lengths
// differ. With 4 coefficients, j = 3 passes and j = 4 raises.
void check_objective_column(const lp_model& m, u64 j) {
    check_index(j, m.get_objective_vector().size(), "objective column");
}
// Left and right borders live in separate arrays, so each side has its own check. The length is
// read at every call, and rows added or cleared in between move the accepted range with them.
void check_left_row(const lp_model& m, u64 i) { check_index(i, m.get_left_border_values().size(), "row"); }
void check_right_row(const lp_model& m, u64 i) { check_index(i, m.get_right_border_values().size(), "row"); }
// The range follows x of the solution the model holds now, not the number of columns. While x is
// empty, every index is refused, 0 included.
void check_solution_column(const lp_model& m, u64 j) {
    check_index(j, m.get_solution().get_x_size(), "solution column");
}
// A pair of structural columns (the quadratic objective has no slack part).
void check_quad_pair(const lp_model& m, u64 i, u64 j) {
    // Both indexes of a quadratic item name columns, so both are compared with get_cols and both
    // errors say "column". The first index is checked first, so it is the one reported when both
    // are out of range.
    check_index(i, m.get_cols(), "column");
    check_index(j, m.get_cols(), "column");
}

// A per-column query whose index is checked first.
template <typename R>
auto column_query(R (lp_model::*member)(std::size_t) const) {
    // The member pointer is captured by value, because pybind11 keeps the returned callable long
    // after this function has ended. Only const members that take a single index fit the parameter
    // type, so setters have to be written out as lambdas of their own.
    return [member](const lp_model& m, u64 j) {
        // A refused index leaves by exception here, so the member is never called with it. The
        // bound comes from the lower limits: a query that reads another array needs its own check,
        // as get_upper_limit has.
        check_column(m, j);
        return (m.*member)(j);
    };
}

// Adds methods to the class object made by register_lp_model; it must be taken by reference as the
// same model_class, holder included. Members bound by pointer act on the model itself, while the
// lambda at the end builds a new matrix, so edits to that matrix in Python do not reach the model.
void bind_building(model_class& cls) {
    // No py::arg is given in this chain, so Python callers pass these arguments by position only.
    // Naming one argument would mean naming all of that method's arguments.
    cls.def("assign_from", &lp_model::assign_from)
        .def("fill_data_from", &lp_model::fill_data_from)
        .def("clear_data", &lp_model::clear_data)
        .def("fill_solution", &lp_model::fill_solution)
        .def("init_memory", &lp_model::init_memory)
        .def("init_from_storage", &lp_model::init_from_storage)
        .def("show_data", &lp_model::show_data)
        .def("get_model_name", &lp_model::get_model_name)
        .def("get_objective_name", &lp_model::get_objective_name)
        .def("get_rows", &lp_model::get_rows)
        .def("get_cols", &lp_model::get_cols)
        .def("get_fucols", &lp_model::get_fucols)
        .def("calc_average_cell_count", &lp_model::calc_average_cell_count)
        .def("get_nonzero_cell_count_in_col", &lp_model::get_nonzero_cell_count_in_col)
        .def("get_storage", &lp_model::get_storage)
        .def("check_sizes", &lp_model::check_sizes)
        .def("get_constraint_matrix", [](const lp_model& m) { return sp_mat(m.get_constraint_matrix()); });
}

// Three forms of binding are mixed here on purpose. Plain members need no index or answer past the
// end themselves, column_query covers const getters bounded by the lower limits, and written-out
// lambdas serve setters and the accessors of other arrays. A new indexed method should take the
// form that matches the array it touches.
void bind_objective_and_variables(model_class& cls) {
    cls.def("get_maximization", &lp_model::get_maximization)
        .def("set_maximization", &lp_model::set_maximization)
        .def("get_objective_sense_str", [](const lp_model& m) { return std::string(m.get_objective_sense_str()); })
        .def("is_empty", &lp_model::is_empty)
        .def("get_inequality_type", &lp_model::get_inequality_type)
        .def("get_var_type", &lp_model::get_var_type)
        .def("get_var_scope_type", column_query(&lp_model::get_var_scope_type))
        .def("set_var_scope_type",
             [](lp_model& m, u64 j, var_scope_type scope) {
                 // pybind11 converts all arguments before this body runs, so a scope of the wrong
                 // type raises TypeError even when j is out of range too. Once here, the check
                 // comes before the write, and a refused call leaves the model as it was.
                 check_column(m, j);
                 m.set_var_scope_type(j, scope);
             })
        .def("find_var_scope_type", column_query(&lp_model::find_var_scope_type))
        .def("is_var_free", column_query(&lp_model::is_var_free))
        .def("is_var_positive", column_query(&lp_model::is_var_positive))
        .def("is_var_negative", column_query(&lp_model::is_var_negative))
        .def("is_var_fixed", column_query(&lp_model::is_var_fixed))
        .def("is_var_boxed", column_query(&lp_model::is_var_boxed))
        .def("get_lower_limit", column_query(&lp_model::get_lower_limit))
        .def("set_lower_limit",
             [](lp_model& m, u64 j, double v) {
                 // Only the position is checked in this wrapper; the value goes on to the model as
                 // given, infinities included.
                 check_column(m, j);
                 m.set_lower_limit(j, v);
             })
        .def("get_upper_limit",
             [](const lp_model& m, u64 j) {
                 // column_query would measure the lower limits, so this getter is written out to
                 // be bounded by the array it really reads.
                 check_index(j, m.get_upper_limits().size(), "column");
                 return m.get_upper_limit(j);
             })
        .def("set_upper_limit",
             [](lp_model& m, u64 j, double v) {
                 // The same bound as in get_upper_limit, so an index that can be read can also be
                 // written. The limit is changed in place, unlike an edit to the vector
                 // get_upper_limits returns, which is a copy.
                 check_index(j, m.get_upper_limits().size(), "column");
                 m.set_upper_limit(j, v);
             })
        .def("get_lower_limits", [](const lp_model& m) { return vec(m.get_lower_limits()); })
        .def("get_upper_limits", [](const lp_model& m) { return vec(m.get_upper_limits()); })
        .def("get_objective_coef",
             [](const lp_model& m, u64 j) {
                 check_objective_column(m, j);
                 return m.get_objective_coef(j);
             })
        .def("set_objective_coef",
             [](lp_model& m, u64 j, double v) {
                 // A write never lengthens the vector: with 4 coefficients, j = 4 raises instead
                 // of appending a fifth.
                 check_objective_column(m, j);
                 m.set_objective_coef(j, v);
             })
        .def("get_objective_vector", [](const lp_model& m) { return vec(m.get_objective_vector()); })
        .def("set_objective_vector", &lp_model::set_objective_vector)
        .def("calc_non_zero_objective_cell_count", &lp_model::calc_non_zero_objective_cell_count)
        .def("get_objective_quad_item",
             [](const lp_model& m, u64 i, u64 j) {
                 // This range can be narrower than the one of get_cell_value, which goes up to
                 // get_fucols. If get_cols is 3 and get_fucols is 5, column 4 is accepted there
                 // but the pair (2, 4) is refused here.
                 check_quad_pair(m, i, j);
                 return m.get_objective_quad_item(i, j);
             })
        .def("set_objective_quad_item",
             [](lp_model& m, u64 i, u64 j, double v) {
                 // Both indexes are checked before anything is stored, so a valid i with a bad j
                 // changes nothing.
                 check_quad_pair(m, i, j);
                 m.set_objective_quad_item(i, j, v);
             })
        .def("get_objective_quad", [](const lp_model& m) { return sp_mat(m.get_objective_quad()); })
        .def("get_objective_quad_count", &lp_model::get_objective_quad_count)
        .def("get_objective_quad_dim", &lp_model::get_objective_quad_dim)
        .def("set_to_zero_objective_vector", &lp_model::set_to_zero_objective_vector)
        .def("get_objective_scale_factor", &lp_model::get_objective_scale_factor)
        .def("clear_objective_quad", &lp_model::clear_objective_quad)
        .def("invert_objective_function", &lp_model::invert_objective_function)
        .def("is_inverted_objective_function", &lp_model::is_inverted_objective_function)
        .def("get_objective_offset", &lp_model::get_objective_offset);
}

// The border and scale vectors go to Python as copies, so changing a returned vector has no effect
// on the model; set_left_border and set_right_border are the way to change one entry. The calls
// that add rows, columns or cells are bound directly and work on the model's own matrix.
void bind_rows_and_matrix(model_class& cls) {
    cls.def("get_left_border",
            [](const lp_model& m, u64 i) {
                // With 2 left borders, rows 0 and 1 pass and 2 raises IndexError. A negative
                // Python integer does not get this far: it does not convert to an unsigned index,
                // so pybind11 raises TypeError, and counting from the end is not supported.
                check_left_row(m, i);
                return m.get_left_border(i);
            })
        .def("get_right_border",
             [](const lp_model& m, u64 i) {
                 check_right_row(m, i);
                 return m.get_right_border(i);
             })
        .def("get_left_border_values", [](const lp_model& m) { return vec(m.get_left_border_values()); })
        .def("get_right_border_values", [](const lp_model& m) { return vec(m.get_right_border_values()); })
        .def("set_left_border",
             [](lp_model& m, u64 i, double v) {
                 check_left_row(m, i);
                 m.set_left_border(i, v);
             })
        .def("set_right_border",
             [](lp_model& m, u64 i, double v) {
                 // The two sides of a row are set by separate calls, and this one looks only at
                 // the right-hand array.
                 check_right_row(m, i);
                 m.set_right_border(i, v);
             })
        .def("get_non_zero_inf_left_borders", &lp_model::get_non_zero_inf_left_borders)
        .def("get_non_zero_inf_right_borders", &lp_model::get_non_zero_inf_right_borders)
        .def("get_a_column_data", &lp_model::get_a_column_data)
        .def("get_a_column_sp_data", &lp_model::get_a_column_sp_data)
        .def("get_cell_value",
             [](const lp_model& m, u64 i, u64 j) {
                 // The matrix is sparse, so the bounds are its dimensions and not a count of
                 // stored cells: a position inside them passes whether or not a cell is stored
                 // there. The row is checked first and is the one named when both indexes are
                 // wrong.
                 check_index(i, m.get_rows(), "row");
                 check_index(j, m.get_fucols(), "column");
                 return m.get_cell_value(i, j);
             })
        .def("set_scaling", &lp_model::set_scaling)
        .def("get_row_scale", [](const lp_model& m) { return vec(m.get_row_scale()); })
        .def("get_col_scale", [](const lp_model& m) { return vec(m.get_col_scale()); })
        .def("reset_scaling", &lp_model::reset_scaling)
        .def("apply_scaling", &lp_model::apply_scaling)
        .def("restore_solution_after_scaling", &lp_model::restore_solution_after_scaling)
        .def("get_cells", &lp_model::get_cells)
        .def("clear_constraint_matrix", &lp_model::clear_constraint_matrix)
        .def("add_row_to_constraint_matrix", &lp_model::add_row_to_constraint_matrix)
        .def("add_column_to_constraint_matrix", &lp_model::add_column_to_constraint_matrix)
        .def("load_cell_to_constraint_matrix", &lp_model::load_cell_to_constraint_matrix)
        .def("set_initial_constraint_cell_count", &lp_model::set_initial_constraint_cell_count)
        .def("rebuild_constraint_matrix_mesh", &lp_model::rebuild_constraint_matrix_mesh);
}

// Solutions and their info records are copied on the way out, and a changed copy has to be handed
// back with set_solution, set_input_solution or set_solution_info. solution_verification names
// both its arguments because pybind11 wants every argument annotated once one has a default; the
// default tolerance is converted when the method is registered.
void bind_solution_and_reports(model_class& cls) {
    // In Python, get_solution().set_x(0, 1.0) changes only a temporary copy, while
    // set_solution_x(0, 1.0) changes the solution the model holds.
    cls.def("get_solution", [](const lp_model& m) { return lp_solution(m.get_solution()); })
        .def("get_objective_value", &lp_model::get_objective_value)
        .def("calc_objective_value", &lp_model::calc_objective_value)
        .def("calc_var_scope_type_count", &lp_model::calc_var_scope_type_count)
        .def("calc_row_count_by_type", &lp_model::calc_row_count_by_type)
        .def("calc_equality_count", &lp_model::calc_equality_count)
        .def("calc_less_inequality_count", &lp_model::calc_less_inequality_count)
        .def("calc_greater_inequality_count", &lp_model::calc_greater_inequality_count)
        .def("check_inequality_counters", &lp_model::check_inequality_counters)
        .def("get_input_solution", [](const lp_model& m) { return lp_solution(m.get_input_solution()); })
        .def("set_input_solution", &lp_model::set_input_solution)
        .def("set_solution", &lp_model::set_solution)
        .def("check_solution_size", &lp_model::check_solution_size)
        .def("is_solution_valid", &lp_model::is_solution_valid)
        .def("calc_own_objective_value", &lp_model::calc_own_objective_value)
        .def("calc_objective_quad_part", &lp_model::calc_objective_quad_part)
        .def("get_solution_info", [](const lp_model& m) { return zb::lp::lp_solution_info(m.get_solution_info()); })
        .def("solution_info", [](const lp_model& m) { return zb::lp::lp_solution_info(m.solution_info()); })
        .def("set_solution_info", &lp_model::set_solution_info)
        .def("get_solution_x",
             [](const lp_model& m, u64 j) {
                 check_solution_column(m, j);
                 return m.get_solution_x(j);
             })
        .def("set_solution_x",
             [](lp_model& m, u64 j, double v) {
                 // x must already have the length needed, since a write past its end raises
                 // instead of growing it.
                 check_solution_column(m, j);
                 m.set_solution_x(j, v);
             })
        .def("add_solution_x",
             [](lp_model& m, u64 j, double v) {
                 check_solution_column(m, j);
                 m.add_solution_x(j, v);
             })
        .def("reset_solution", &lp_model::reset_solution)
        .def("get_result_status", &lp_model::get_result_status)
        .def("save_output_statistics", &lp_model::save_output_statistics)
        .def("save_solution", &lp_model::save_solution)
        .def("solution_verification", &lp_model::solution_verification, py::arg("show"),
             py::arg("in_eps") = zb::lp::c_default_verification_eps)
        .def("column_info_to_string", [](const lp_model& m) {
            // The native member writes into a string passed by reference, and a Python str cannot
            // be changed in place. A local string takes the text and becomes the return value, so
            // the Python method has no output argument.
            std::string text;
            m.column_info_to_string(text);
            return text;
        });
}

}  // namespace

// The class is created once and the four groups only add methods to it. No method name occurs in
// two groups, so their order does not affect which overload Python picks.
void register_lp_model(py::module_& m) {
    // The holder is fixed here through the alias. A model that native code returns by
    // std::shared_ptr therefore shares ownership with Python and lives until the last owner on
    // either side lets go.
    model_class cls(m, "lp_model");
    cls.def(py::init<>()).def(py::init<const lp_model&>());
    bind_building(cls);
    bind_objective_and_variables(cls);
    bind_rows_and_matrix(cls);
    bind_solution_and_reports(cls);
}

}  // namespace zb::py_api
