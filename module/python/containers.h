#pragma once
// Registration templates of the container classes of velmar.brisel, one
// Python class per element type. Each template is defined in its own
// containers_<kind>.cpp and instantiated there for the element types the
// module registers; register_containers calls them in registration order.
//
// Class names: the math containers put a fixed prefix before the suffix
// ("vec_" + "double"), the growable arrays append "_vector" to it, the
// static strings take the name as given.

#include <pybind11/pybind11.h>

namespace zb::py_api {

namespace py = pybind11;

// mdn_shape, create_ushape and create_uinfo.
void declare_mdn_shape(py::module_& m);

template <typename T>
void declare_mdn_array(py::module_& m, const char* suffix);

template <unsigned int N>
void declare_static_string(py::module_& m, const char* name);

template <typename T>
void declare_vec(py::module_& m, const char* suffix);

template <typename T>
void declare_mat(py::module_& m, const char* suffix);

template <typename T>
void declare_sp_cell(py::module_& m, const char* suffix);

template <typename T>
void declare_mat_cell(py::module_& m, const char* suffix);

template <typename T>
void declare_sp_mcell(py::module_& m, const char* suffix);

template <typename T>
void declare_sp_vec(py::module_& m, const char* suffix);

template <typename T>
void declare_sp_mat(py::module_& m, const char* suffix);

template <typename T>
void declare_zb_vector(py::module_& m, const char* suffix);

}  // namespace zb::py_api
