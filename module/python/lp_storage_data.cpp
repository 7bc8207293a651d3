// lp_storage methods of the model's data: cells, linear and quadratic
// objective, variable bounds and types, settings and names, the start
// solution, and the checks, maps and summaries.
//
// Every index here is checked by the native member itself (a default cell,
// 0.0 or False past the end), so nothing raises for a bad index.

#include <pybind11/stl.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "math/sparse_cells.h"
#include "math/sparse_matrix.h"
#include "math/vec.h"
#include "model/linear_expression.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "model/quad_expression.h"
#include "module/python/lp_binding_helpers.h"

namespace zb::py_api {

namespace {

using namespace lp_api;
using zb::lp::linear_expression;
using zb::lp::lp_storage;
using cell_type = lp_storage::cell_type;

// Binds the methods that read and write the matrix cells. A lambda stands where a value must be
// tested or a result copied; the other methods are bound by member pointer, and pybind11 converts
// their arguments and results directly.
void bind_cells(lp_storage_class& cls) {
    cls.def("clear_cells", &lp_storage::clear_cells)
        .def("check_cleaning_cells", &lp_storage::check_cleaning_cells)
        .def("get_cells",
             [](const lp_storage& s) {
                 // The cells are copied into a std::vector because pybind11/stl.h turns that type
                 // into a Python list. The list is a snapshot: changing it or its cells leaves the
                 // storage as it was, and cells added later do not show up in it.
                 const auto& cells = s.get_cells();
                 return std::vector<cell_type>(cells.begin(), cells.end());
             })
        .def("get_cell", [](const lp_storage& s, u64 index) { return cell_type(s.get_cell(index)); })
        .def("get_cell_count", &lp_storage::get_cell_count)
        .def("get_common_cell_count", &lp_storage::get_common_cell_count)
        .def("add_mat_cell",
             [](lp_storage& s, const cell_type& cell) {
                 // The test runs before the native call, so a NaN or infinite coefficient raises
                 // ValueError while the storage is still untouched.
                 check_finite(cell.value, "add_mat_cell");
                 return s.add_mat_cell(cell);
             })
        .def("add_cell", [](lp_storage& s, u64 row, u64 col, double value) {
            // The same rule as for add_mat_cell, with the cell given as three arguments. For
            // example add_cell(0, 2, inf) raises ValueError with the text "add_cell: the value inf
            // is not a finite number", and the native add_cell is not reached.
            check_finite(value, "add_cell");
            return s.add_cell(row, col, value);
        });
}

// Binds the linear and quadratic objective, its offset and its scale factor. The setters that take
// a plain number use check_finite, not check_not_nan, since an infinite coefficient has no meaning
// as "none" the way an infinite bound has. get_objective builds a new dense vector through to_vec
// and get_objective_quad copies the matrix, so writing to either result does not change the model.
void bind_objective(lp_storage_class& cls) {
    cls.def("get_objective", [](const lp_storage& s) { return to_vec(s.get_objective()); })
        .def("get_objective_coef", &lp_storage::get_objective_coef)
        .def("get_objective_count", &lp_storage::get_objective_count)
        .def("update_objective_size", &lp_storage::update_objective_size)
        .def("clear_objective_coefficients", &lp_storage::clear_objective_coefficients)
        .def("calc_non_zero_objective_cell_count", &lp_storage::calc_non_zero_objective_cell_count)
        .def("add_objective_item",
             [](lp_storage& s, u64 i, double v) {
                 check_finite(v, "add_objective_item");
                 return s.add_objective_item(i, v);
             })
        .def("add_objective_from_expression",
             [](lp_storage& s, const linear_expression& expression, const std::string& name) {
                 // The whole expression is tested before the storage sees it, so a bad coefficient
                 // in the middle cannot leave a partly written objective. The name goes on as a
                 // full std::string here; it does not pass through to_name.
                 check_expression(expression, "add_objective_from_expression");
                 return s.add_objective_from_expression(expression, name);
             })
        .def("add_objective_from_quad_expression",
             [](lp_storage& s, const zb::lp::quad_expression& expression, const std::string& name) {
                 check_expression(expression, "add_objective_from_quad_expression");
                 return s.add_objective_from_quad_expression(expression, name);
             })
        .def("init_objective_quad", [](lp_storage& s, u64 n) { s.init_objective_quad(n); })
        .def("get_objective_quad",
             [](const lp_storage& s) { return zb::math::sparse_matrix_t<double>(s.get_objective_quad()); })
        .def("get_objective_quad_count", &lp_storage::get_objective_quad_count)
        .def("is_objective_quadratic", &lp_storage::is_objective_quadratic)
        .def("get_objective_quad_item", &lp_storage::get_objective_quad_item)
        .def("set_objective_quad_item",
             [](lp_storage& s, u64 i, u64 j, double v) {
                 // A quadratic coefficient follows the rule of the linear ones: NaN and both
                 // infinities are refused before the item (i, j) is written.
                 check_finite(v, "set_objective_quad_item");
                 return s.set_objective_quad_item(i, j, v);
             })
        .def("clear_objective_quad", &lp_storage::clear_objective_quad)
        .def("create_ineq_type_by_borders", &lp_storage::create_ineq_type_by_borders)
        .def("get_objective_offset", &lp_storage::get_objective_offset)
        .def("set_objective_offset",
             [](lp_storage& s, double v) {
                 // The offset is a constant term of the objective; an infinite one would swallow
                 // every finite objective value, so it must be finite.
                 check_finite(v, "set_objective_offset");
                 s.set_objective_offset(v);
             })
        .def("add_objective_offset",
             [](lp_storage& s, double v) {
                 check_finite(v, "add_objective_offset");
                 s.add_objective_offset(v);
             })
        .def("get_objective_scale_factor", &lp_storage::get_objective_scale_factor)
        .def("set_objective_scale_factor",
             [](lp_storage& s, double v) {
                 check_finite(v, "set_objective_scale_factor");
                 s.set_objective_scale_factor(v);
             })
        .def("reset_data", &lp_storage::reset_data);
}

// Binds variable bounds and variable types. Bounds are tested with check_not_nan alone, because an
// infinite bound is the normal way to leave a side open. set_var_as_fixed is the exception and
// needs a finite number. The results of the native setters are passed back to Python.
void bind_bounds_and_types(lp_storage_class& cls) {
    cls.def("set_var_bound_info",
            [](lp_storage& s, u64 i, double lower, double upper) {
                // Both values are tested before the native call, so the pair is stored together or
                // not at all. With lower 0.0 and upper NaN the second test raises ValueError and
                // the lower bound 0.0 is not stored either.
                check_not_nan(lower, "set_var_bound_info");
                check_not_nan(upper, "set_var_bound_info");
                return s.set_var_bound_info(i, lower, upper);
            })
        .def("set_lower_var_bound",
             [](lp_storage& s, u64 i, double v) {
                 // Minus infinity passes this test and leaves the variable without a lower bound.
                 check_not_nan(v, "set_lower_var_bound");
                 return s.set_lower_var_bound(i, v);
             })
        .def("set_upper_var_bound",
             [](lp_storage& s, u64 i, double v) {
                 check_not_nan(v, "set_upper_var_bound");
                 return s.set_upper_var_bound(i, v);
             })
        .def("set_var_as_free", &lp_storage::set_var_as_free)
        .def("set_var_as_positive", &lp_storage::set_var_as_positive)
        .def("set_var_as_negative", &lp_storage::set_var_as_negative)
        .def("set_var_as_fixed",
             [](lp_storage& s, u64 i, double v) {
                 // Fixing a variable needs an actual number, so an infinity, accepted by the bound
                 // setters above, raises ValueError here.
                 check_finite(v, "set_var_as_fixed");
                 return s.set_var_as_fixed(i, v);
             })
        .def("set_spec_var_type", &lp_storage::set_spec_var_type)
        .def("set_var_as_double", &lp_storage::set_var_as_double)
        .def("set_var_as_binary", &lp_storage::set_var_as_binary)
        .def("set_var_as_integer", &lp_storage::set_var_as_integer)
        .def("set_var_as_semi", &lp_storage::set_var_as_semi)
        .def("set_var_as_semi_int", &lp_storage::set_var_as_semi_int);
}

// Binds the settings that belong to the model as a whole: the variable limits, the direction of
// optimization, the start solution and the names. The two limits accept infinities like the bounds
// of a single variable and refuse NaN.
void bind_settings(lp_storage_class& cls) {
    cls.def("get_variable_min", &lp_storage::get_variable_min)
        .def("get_variable_max", &lp_storage::get_variable_max)
        .def("set_variable_min",
             [](lp_storage& s, double v) {
                 check_not_nan(v, "set_variable_min");
                 s.set_variable_min(v);
             })
        .def("set_variable_max",
             [](lp_storage& s, double v) {
                 check_not_nan(v, "set_variable_max");
                 s.set_variable_max(v);
             })
        .def("set_maximization", &lp_storage::set_maximization)
        .def("get_maximization", &lp_storage::get_maximization)
        .def("set_input_solutionv", &lp_storage::set_input_solutionv)
        .def("set_input_solution", &lp_storage::set_input_solution)
        .def("get_input_solution", &lp_storage::get_input_solution)
        .def("clear_input_solution", &lp_storage::clear_input_solution)
        .def("get_objective_sense_str",
             [](const lp_storage& s) { return std::string(s.get_objective_sense_str()); })
        .def("get_file_name", &lp_storage::get_file_name)
        .def("set_file_name", &lp_storage::set_file_name)
        .def("get_file_size", &lp_storage::get_file_size)
        .def("get_model_name", &lp_storage::get_model_name)
        .def("set_model_name", &lp_storage::set_model_name)
        .def("get_objective_name", &lp_storage::get_objective_name)
        .def("set_objective_name", &lp_storage::set_objective_name);
}

// Binds the consistency checks, the name lookup and the text summaries. The lambdas adapt results
// that Python cannot take as they are: an output parameter, the native name map and the summary
// texts.
void bind_checks(lp_storage_class& cls) {
    cls.def("calc_var_bound_count", &lp_storage::calc_var_bound_count)
        .def("is_empty", &lp_storage::is_empty)
        .def("check_counters",
             [](const lp_storage& s, long long count) {
                 // The native check reports its text through a reference parameter, which an
                 // immutable Python str cannot stand in for. A local string receives it, and
                 // Python gets the pair (ok, message); the message is empty if the check writes
                 // nothing.
                 std::string message;
                 const bool ok = s.check_counters(count, message);
                 return std::make_tuple(ok, message);
             })
        .def("check_column_infos", &lp_storage::check_column_infos)
        .def("validate_data", &lp_storage::validate_data)
        .def("build_var_map", &lp_storage::build_var_map)
        .def("save_input_statistics", &lp_storage::save_input_statistics)
        .def("get_var_map",
             [](const lp_storage& s) {
                 // Keys in ascending byte order of the names.
                 std::map<std::string, u64> ordered;
                 // The std::map does the sorting, whatever order the native map iterates in. Its
                 // keys are cut at the first NUL by c_str(), and emplace keeps the first entry if
                 // two keys turn out equal.
                 for (const auto& [name, index] : s.get_var_map()) ordered.emplace(name.c_str(), index);
                 py::dict out;
                 // A Python dict keeps insertion order, so filling it from the sorted map makes
                 // that order visible to the caller. It is byte order, not numeric order: x1, x2
                 // and x10 come out as x1, x10, x2.
                 for (const auto& [name, index] : ordered) out[py::str(name)] = index;
                 return out;
             })
        .def("get_var_index_by_full_name",
             [](const lp_storage& s, const std::string& name) { return s.get_var_index_by_full_name(to_name(name)); })
        .def("to_string", [](const lp_storage& s) { return std::string(s.to_string()); })
        .def("to_string_ex", [](const lp_storage& s) { return std::string(s.to_string_ex()); });
}

}  // namespace

namespace lp_api {

// Throws ValueError at the first value that breaks a rule and changes nothing itself. The row and
// objective bindings call it before handing an expression to the storage; what is the name of the
// calling method and starts the message. An expression without cells skips the loop, but its
// constant and borders are still tested.
void check_expression(const linear_expression& expression, const char* what) {
    for (const auto& cell : expression.get_linear_coefficients().get_cells()) check_finite(cell.value, what);
    check_finite(expression.get_constant(), what);
    // Borders may be infinite, since a one-sided constraint has an open side. A left border of
    // -inf therefore passes, while a constant of -inf has already been refused by check_finite.
    check_not_nan(expression.get_left_border(), what);
    check_not_nan(expression.get_right_border(), what);
}

}  // namespace lp_api

// Adds the data half of the methods to the class object it is given. The five groups share no
// method name, so their order does not decide between overloads.
void bind_lp_storage_data(lp_storage_class& cls) {
    bind_cells(cls);
    bind_objective(cls);
    bind_bounds_and_types(cls);
    bind_settings(cls);
    bind_checks(cls);
}

}  // namespace zb::py_api
