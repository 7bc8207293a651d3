// Python classes of the cell records: sp_cell_<suffix> (a sparse vector
// cell), mat_cell_<suffix> (a matrix cell) and sp_mcell_<suffix> (a sparse
// matrix column cell), plain records with read-write fields.

#include <string>

#include "math/sparse_cells.h"
#include "module/python/containers.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

// The holder is std::shared_ptr, so a cell can be shared between Python and C++ owners.
template <typename T>
void declare_sp_cell(py::module_& m, const char* suffix) {
    using C = zb::math::sparse_cell_t<T>;
    // With the suffix "double" this gives "sp_cell_double". pybind11 copies the name, so the local
    // string may go when the function returns.
    const std::string name = std::string("sp_cell_") + suffix;
    py::class_<C, std::shared_ptr<C>>(m, name.c_str())
        .def(py::init<>())
        .def(py::init<u64, const T&>())
        .def_readwrite("idx", &C::idx)
        .def_readwrite("value", &C::value)
        .def("value_to_str", &C::value_to_str);
}

template <typename T>
void declare_mat_cell(py::module_& m, const char* suffix) {
    using C = zb::math::matrix_cell_t<T>;
    // Row and column are both stored here, so the full constructor takes three arguments where the
    // sparse cells take two.
    const std::string name = std::string("mat_cell_") + suffix;
    py::class_<C, std::shared_ptr<C>>(m, name.c_str())
        .def(py::init<>())
        .def(py::init<u64, u64, const T&>())
        .def_readwrite("row", &C::row)
        .def_readwrite("col", &C::col)
        .def_readwrite("value", &C::value)
        .def("reset", &C::reset)
        .def("value_to_str", &C::value_to_str);
}

template <typename T>
void declare_sp_mcell(py::module_& m, const char* suffix) {
    using C = zb::math::sparse_mcell_t<T>;
    // The third constructor below takes a sparse vector cell of the same element type.
    // declare_sp_cell<T> must have run before Python can call it, since the argument is converted
    // through that class.
    const std::string name = std::string("sp_mcell_") + suffix;
    py::class_<C, std::shared_ptr<C>>(m, name.c_str())
        .def(py::init<>())
        .def(py::init<u64, const T&>())
        .def(py::init<const zb::math::sparse_cell_t<T>&>())
        .def_readwrite("row", &C::row)
        .def_readwrite("value", &C::value)
        .def("value_to_str", &C::value_to_str);
}

// The template bodies are visible only in this source file, so other files link against these
// instantiations. A further element type needs its own line for each template used, or linking
// fails.
template void declare_sp_cell<float>(py::module_&, const char*);
template void declare_sp_cell<double>(py::module_&, const char*);
template void declare_mat_cell<float>(py::module_&, const char*);
template void declare_mat_cell<double>(py::module_&, const char*);
template void declare_sp_mcell<float>(py::module_&, const char*);
template void declare_sp_mcell<double>(py::module_&, const char*);

}  // namespace zb::py_api
