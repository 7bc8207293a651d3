// Python class mdn_shape and the module functions create_ushape and
// create_uinfo: the nine-slot shape form and the short list of leading
// extents.

#include <string>
#include <vector>

#include "math/mdn_shape.h"
#include "module/python/containers.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

namespace {

using zb::math::mdn_shape;
using zb::math::ushape_t;

// Copies the list that pybind11 builds from a Python sequence into the vector type passed to
// create_ushape. Order, length and negative values are kept; filling up the slots is left to
// create_ushape.
zb::zb_vector<int> to_index_list(const std::vector<int>& values) {
    return zb::zb_vector<int>(values.begin(), values.end());
}

}  // namespace

// Registers mdn_shape. Its integer constructor needs only the first extent, as the other five
// default to 1: mdn_shape(4, 3) means 4, 3, 1, 1, 1, 1. The text members are wrapped in lambdas
// that return a std::string, which pybind11 turns into a Python str.
void declare_mdn_shape(py::module_& m) {
    py::class_<mdn_shape, std::shared_ptr<mdn_shape>>(m, "mdn_shape")
        .def(py::init<const ushape_t&>())
        .def(py::init<unsigned, unsigned, unsigned, unsigned, unsigned, unsigned>(), py::arg("a"), py::arg("b") = 1,
             py::arg("c") = 1, py::arg("d") = 1, py::arg("e") = 1, py::arg("f") = 1)
        .def(
            "__str__", [](const mdn_shape& s, const char* sep) { return std::string(s.get_shape_info_str(sep)); },
            py::arg("sep") = ", ")
        .def(
            "__repr__", [](const mdn_shape& s, const char* sep) { return std::string(s.get_shape_info_str(sep)); },
            py::arg("sep") = ", ")
        .def("is_equal", &mdn_shape::is_equal)
        .def("get_dimension", &mdn_shape::get_dimension)
        .def("get_max_dimension", &mdn_shape::get_max_dimension)
        .def("get_item_count", &mdn_shape::get_item_count)
        .def("get_dim", &mdn_shape::get_dim)
        .def("check_dim", &mdn_shape::check_dim)
        .def("check_indexes", &mdn_shape::check_indexes)
        .def("get_pos",
             [](const mdn_shape& s, const std::vector<int>& indexes) -> u64 {
                 // Missing and non-positive entries count as index 0.
                 const ushape_t slots = zb::math::create_ushape(to_index_list(indexes), 0);
                 // The container's get_pos reports success by its return value and delivers the
                 // position through this variable. A refusal becomes c_no_index and not an
                 // exception, so Python callers have to compare the result with that value.
                 u64 pos = 0;
                 return s.get_pos(pos, slots) ? pos : zb::c_no_index;
             })
        .def("get_indexes_info", &mdn_shape::get_indexes_info)
        .def(
            "get_indexes_str",
            [](const mdn_shape& s, u64 in_pos, const char* sep) { return std::string(s.get_indexes_str(in_pos, sep)); },
            py::arg("in_pos"), py::arg("sep") = ",")
        .def("get_ushape", &mdn_shape::get_ushape)
        .def("get_strides", &mdn_shape::get_strides)
        .def("get_shape_info", &mdn_shape::get_shape_info)
        .def("get_strides_info", &mdn_shape::get_strides_info)
        .def(
            "get_shape_info_str", [](const mdn_shape& s, const char* sep) { return std::string(s.get_shape_info_str(sep)); },
            py::arg("sep") = ", ")
        .def(
            "get_strides_info_str",
            [](const mdn_shape& s, const char* sep) { return std::string(s.get_strides_info_str(sep)); },
            py::arg("sep") = ", ");

    // The fill value defaults to 1 here, but get_pos passes 0. A missing extent must be neutral in
    // a product, as in 4 x 3 x 1 = 12, whereas a missing index means the first position along its
    // dimension.
    m.def(
        "create_ushape",
        [](const std::vector<int>& shape_info, unsigned def) {
            return zb::math::create_ushape(to_index_list(shape_info), def);
        },
        py::arg("shape_info"), py::arg("def") = 1);
    // Binding by plain address compiles only while create_uinfo has a single overload.
    m.def("create_uinfo", &zb::math::create_uinfo);
}

}  // namespace zb::py_api
