#pragma once
// The class groups of the submodule pbct, registered in this order by
// register_pbct: enumerations, configuration and statistic; clause
// databases and weighted literals; parser, encoder, constraints and the
// auxiliary-variable manager.

#include <pybind11/pybind11.h>

namespace zb::py_api {

namespace py = pybind11;

void register_pbct_config(py::module_& m);
void register_pbct_databases(py::module_& m);
void register_pbct_constraints(py::module_& m);

}  // namespace zb::py_api
