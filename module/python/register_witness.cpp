// witness_data, witness_index_node and witness_interpreter, all shared with
// the native side by std::shared_ptr.

#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <vector>

#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "model/witness_data.h"
#include "model/witness_interpreter.h"
#include "module/python/bindings.h"

namespace zb::py_api {

namespace {

using zb::wit::index_node;
using zb::wit::witness_data;
using zb::wit::witness_interpreter;

// Gives Python access to solver results and to the objects that translate them back to model
// variables. A script passes a SAT witness or an LP solution to the interpreter through
// apply_sat_witness or apply_lp_solution and reads values back through the matching getters. The
// bindings are almost entirely direct method pointers, so the rules for order and failure are
// those of the native classes. Lambdas appear only where a result is returned by value or turned
// into a std::string.
void register_witness_data(py::module_& m) {
    py::class_<witness_data, std::shared_ptr<witness_data>>(m, "witness_data")
        .def(py::init<>())
        .def("reset_data", &witness_data::reset_data)
        .def("get_log_output", &witness_data::get_log_output)
        .def("set_log_output", &witness_data::set_log_output)
        .def("get_file_output", &witness_data::get_file_output)
        .def("set_file_output", &witness_data::set_file_output)
        .def("get_binary_format", &witness_data::get_binary_format)
        .def("set_binary_format", &witness_data::set_binary_format)
        .def("get_res_status", &witness_data::get_res_status)
        .def("set_res_status", &witness_data::set_res_status)
        .def("get_variable_count", &witness_data::get_variable_count)
        .def("get_optimum_value", &witness_data::get_optimum_value)
        .def("has_optimum_value", &witness_data::has_optimum_value)
        .def("get_witness", [](const witness_data& w) { return w.get_witness(); })
        .def("get_input_file_name", &witness_data::get_input_file_name)
        .def("get_algorithm_name", &witness_data::get_algorithm_name)
        .def("is_empty", &witness_data::is_empty)
        .def("add_witness_item", &witness_data::add_witness_item)
        .def("check_witness", &witness_data::check_witness);
}

void register_index_node(py::module_& m) {
    // The three fields have no setter, so a script supplies a node's content through the
    // two-argument constructor; later assignment to a field raises AttributeError.
    py::class_<index_node, std::shared_ptr<index_node>>(m, "witness_index_node")
        .def(py::init<>())
        .def(py::init<const zb::zb_vector<int>&, int>())
        .def_readonly("indexes", &index_node::indexes)
        .def_readonly("name_number", &index_node::name_number)
        .def_readonly("value", &index_node::value)
        .def("is_empty", &index_node::is_empty)
        .def("to_string", [](const index_node& n) { return std::string(n.to_string()); });
}

void register_witness_interpreter(py::module_& m) {
    // Types such as the variable mapping are looked up by pybind11 when a method is called, not
    // when it is bound, so they may be registered later but must exist before first use. The
    // default only_main_vars=True is different: it is converted to a Python object here, which
    // works at once because it is a plain bool.
    py::class_<witness_interpreter, std::shared_ptr<witness_interpreter>>(m, "witness_interpreter")
        .def(py::init<>())
        .def("reset_data", &witness_interpreter::reset_data)
        .def("clear_maps", &witness_interpreter::clear_maps)
        .def("get_var_mapping", &witness_interpreter::get_var_mapping)
        .def("set_var_mapping", &witness_interpreter::set_var_mapping)
        .def("set_auxiliary_vars", &witness_interpreter::set_auxiliary_vars)
        .def("check_auxiliary_var_name", &witness_interpreter::check_auxiliary_var_name)
        .def("build_mapping_tables", &witness_interpreter::build_mapping_tables, py::arg("only_main_vars") = true)
        .def("apply_sat_witness", &witness_interpreter::apply_sat_witness)
        .def("apply_lp_solution", &witness_interpreter::apply_lp_solution)
        .def("get_sat_var_values", &witness_interpreter::get_sat_var_values)
        .def("get_lp_var_values", &witness_interpreter::get_lp_var_values);
}

}  // namespace

void register_witness(py::module_& m) {
    // None of these three classes names a Python base, so their order is not forced by
    // inheritance; it only affects which type names pybind11 can show in generated signatures.
    register_witness_data(m);
    register_index_node(m);
    register_witness_interpreter(m);
}

}  // namespace zb::py_api
