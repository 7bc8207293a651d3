#pragma once
// Registration of the Python API of velmar.brisel. The module file creates
// the module and its submodules and calls one register_<group> function per
// class group, in the order the API is registered; each group lives in its
// own source file.

#include <pybind11/pybind11.h>

namespace zb::py_api {

namespace py = pybind11;

void register_enums(py::module_& m);
void register_containers(py::module_& m);
void register_lp_records(py::module_& m);
void register_expressions(py::module_& m);
void register_sat_storages(py::module_& m);
void register_witness(py::module_& m);
void register_lp_solution(py::module_& m);
void register_lp_storage(py::module_& m);
void register_lp_model(py::module_& m);
void register_manager(py::module_& m);
void register_bxpr(py::module_& m);
void register_pbct(py::module_& m);

}  // namespace zb::py_api
