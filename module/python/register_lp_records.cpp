// row_info, column_info and variable_block_info: the descriptive records of
// an LP model. They are plain values owned by Python (default unique
// holder); a native call that takes one copies what it keeps. row_info is
// also the Python base of linear_expression.

#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "math/mdn_shape.h"
#include "model/lp_types.h"
#include "module/python/bindings.h"
#include "module/python/lp_binding_helpers.h"

namespace zb::py_api {

namespace {

using namespace lp_api;
using zb::lp::column_info;
using zb::lp::ineq_type;
using zb::lp::row_info;
using zb::lp::var_type;
using zb::lp::variable_block_info;
using zb::math::mdn_shape;

// This is the open end in the default arguments below, negated for a left border. The module
// attribute infin is set from the same constant, so passing infin from Python means exactly the
// same as leaving the default.
constexpr double inf = zb::lp::c_infinity;

// The text is copied into a std::string before the call ends, so the argument may be a temporary,
// as it can be when a border is formatted on the fly. pybind11 then turns the copy into a Python
// str.
std::string number_to_str(const zb::lp::number_string& text) { return std::string(text.c_str()); }

// This has to run before linear_expression is registered, because pybind11 refuses a class whose
// base it does not know yet.
void register_row_info(py::module_& m) {
    // Names cross the boundary as std::string: the setters take one and pass it to the native
    // member, and get_name converts the native name back through from_name. Binding those members
    // by pointer would expose the native name type to Python instead.
    py::class_<row_info>(m, "row_info")
        .def(py::init<>())
        .def(py::init<const row_info&>())
        .def(py::init([](const std::string& name, ineq_type iet, double left, double right) {
                 // The name and the inequality type are required, while each border may be left
                 // out. row_info("r", t) gets the borders -inf and inf, and row_info("r", t,
                 // right=5.0) gets -inf and 5. The lambda exists so that the name can arrive as a
                 // Python str.
                 return row_info(name, iet, left, right);
             }),
             py::arg("name"), py::arg("iet"), py::arg("left") = -inf, py::arg("right") = inf)
        .def("set_left_border", &row_info::set_left_border)
        .def("get_left_border", &row_info::get_left_border)
        .def("set_right_border", &row_info::set_right_border)
        .def("get_right_border", &row_info::get_right_border)
        .def("set_borders", &row_info::set_borders)
        .def("reset_borders", &row_info::reset_borders)
        .def("get_range", &row_info::get_range)
        .def("left_border_to_string", [](const row_info& r) { return number_to_str(r.left_border_to_string()); })
        .def("right_border_to_string", [](const row_info& r) { return number_to_str(r.right_border_to_string()); })
        .def("is_border_free", &row_info::is_border_free)
        .def("validate_border", &row_info::validate_border)
        .def("add_left_border", &row_info::add_left_border)
        .def("add_right_border", &row_info::add_right_border)
        .def("is_border_fixed", &row_info::is_border_fixed)
        .def("set_name_iet", [](row_info& r, const std::string& name, ineq_type iet) { r.set_name_iet(name, iet); })
        .def("set_name", [](row_info& r, const std::string& name) { r.set_name(name); })
        .def("get_name", [](const row_info& r) { return from_name(r.get_name()); })
        .def("get_ineq_type", &row_info::get_ineq_type)
        .def("set_ineq_type", &row_info::set_ineq_type)
        .def("get_ineq_char", [](const row_info& r) { return std::string(r.get_ineq_char()); })
        .def("to_string", [](const row_info& r) { return std::string(r.to_string()); });
}

// The default var_type::floating is converted to a Python object while the constructor is being
// registered, not when it is called. The var_type enum must therefore be registered before this
// runs, or importing the module fails.
void register_column_info(py::module_& m) {
    py::class_<column_info>(m, "column_info")
        .def(py::init<>())
        .def(py::init<const column_info&>())
        .def(py::init([](const std::string& name, double lower, double upper, u64 block_index, var_type kind) {
                 // With the defaults, column_info("x") is a floating column from 0 to inf that
                 // belongs to no known block. column_info("x", upper_var_bound=10.0) keeps the
                 // lower bound 0 and sets the upper one to 10.
                 return column_info(name, lower, upper, block_index, kind);
             }),
             py::arg("name"), py::arg("lower_var_bound") = 0.0, py::arg("upper_var_bound") = inf,
             py::arg("var_block_index") = zb::lp::c_unknown_var_block, py::arg("var_tp") = var_type::floating)
        .def("is_valid", &column_info::is_valid)
        .def("is_default_bound", &column_info::is_default_bound)
        .def("set_name", [](column_info& c, const std::string& name) { c.set_name(name); })
        .def("get_name", [](const column_info& c) { return from_name(c.get_name()); })
        .def("set_var_type", &column_info::set_var_type)
        .def("get_var_type", &column_info::get_var_type)
        .def("is_double", &column_info::is_double)
        .def("is_integer", &column_info::is_integer)
        .def("is_binary", &column_info::is_binary)
        .def("is_semi", &column_info::is_semi)
        .def("set_double", &column_info::set_double)
        .def("set_integer", &column_info::set_integer)
        .def("set_binary", &column_info::set_binary)
        .def("set_semi", &column_info::set_semi)
        .def("set_var_block_index", &column_info::set_var_block_index)
        .def("get_var_block_index", &column_info::get_var_block_index)
        .def("get_lower_var_bound", &column_info::get_lower_var_bound)
        .def("get_upper_var_bound", &column_info::get_upper_var_bound)
        .def("lower_var_bound_to_str", [](const column_info& c) { return number_to_str(c.lower_var_bound_to_str()); })
        .def("upper_var_bound_to_str", [](const column_info& c) { return number_to_str(c.upper_var_bound_to_str()); })
        .def("set_var_bound", &column_info::set_var_bound)
        .def("is_valid_var_bound", &column_info::is_valid_var_bound)
        .def("set_lower_var_bound", &column_info::set_lower_var_bound)
        .def("set_upper_var_bound", &column_info::set_upper_var_bound)
        .def("set_var_as_free", &column_info::set_var_as_free)
        .def("set_var_as_positive", &column_info::set_var_as_positive)
        .def("set_var_as_negative", &column_info::set_var_as_negative)
        .def("set_var_as_fixed", &column_info::set_var_as_fixed)
        .def("is_var_free", &column_info::is_var_free)
        .def("is_var_positive", &column_info::is_var_positive)
        .def("is_var_negative", &column_info::is_var_negative)
        .def("is_var_fixed", &column_info::is_var_fixed)
        .def("is_var_boxed", &column_info::is_var_boxed)
        .def("validate_integer", &column_info::validate_integer)
        .def("validate_binary", &column_info::validate_binary)
        .def("validate_bound", &column_info::validate_bound)
        .def("is_semi_int", &column_info::is_semi_int)
        .def("set_semi_int", &column_info::set_semi_int)
        .def("add_lower_var_bound", &column_info::add_lower_var_bound)
        .def("add_upper_var_bound", &column_info::add_upper_var_bound)
        .def("get_var_scope_type", &column_info::get_var_scope_type)
        .def("to_string", [](const column_info& c) { return std::string(c.to_string()); });
}

// Blocks inherit the Python methods of column_info, but their constructor names its arguments
// differently: lower_bound here against lower_var_bound there, so keyword calls cannot be swapped
// between the two. The init method has no named arguments or defaults, so all six values must be
// passed in order.
void register_variable_block_info(py::module_& m) {
    // The base in the template list lets a block be passed wherever a column_info is expected.
    // pybind11 demands that base and derived class agree on using the default holder or a custom
    // one, so moving column_info to std::shared_ptr means changing this class as well.
    py::class_<variable_block_info, column_info>(m, "variable_block_info")
        .def(py::init<>())
        .def(py::init<const variable_block_info&>())
        .def(py::init([](const std::string& name, const mdn_shape& shape, double lower, double upper, u64 block_index,
                         var_type kind) { return variable_block_info(name, shape, lower, upper, block_index, kind); }),
             py::arg("name"), py::arg("in_shape"), py::arg("lower_bound") = 0.0, py::arg("upper_bound") = inf,
             py::arg("block_index") = zb::lp::c_unknown_var_block, py::arg("var_tp") = var_type::floating)
        .def("init",
             [](variable_block_info& b, const std::string& name, const mdn_shape& shape, double lower, double upper,
                u64 block_index, var_type kind) { b.init(name, shape, lower, upper, block_index, kind); })
        .def("get_shape", [](const variable_block_info& b) { return mdn_shape(b.get_shape()); })
        .def("get_item_count", &variable_block_info::get_item_count)
        .def("set_initial_shift", &variable_block_info::set_initial_shift)
        .def("get_initial_shift", &variable_block_info::get_initial_shift)
        .def("get_var_index_by_pos", &variable_block_info::get_var_index_by_pos)
        .def("get_var_index_by_ushape", &variable_block_info::get_var_index_by_ushape)
        .def("get_var_index_by_uinfo", [](const variable_block_info& b, const std::vector<int>& indexes) {
            // pybind11 first copies the Python sequence into a std::vector<int>, and to_native
            // converts that to the type the native member takes. An element that is not an
            // integer, or does not fit an int, raises TypeError before this line.
            return b.get_var_index_by_uinfo(to_native(indexes));
        });
}

}  // namespace

// All three records must be registered before other bindings use them as a base or as a default
// argument. Signatures that only mention them are resolved when called.
void register_lp_records(py::module_& m) {
    register_row_info(m);
    register_column_info(m);
    // Must stay after register_column_info: the class names column_info as its base, and
    // registering it earlier would raise while the module is imported.
    register_variable_block_info(m);
}

}  // namespace zb::py_api
