// Python classes mdn_array_<suffix> over zb::math::mdn_array_t<T>. Items are
// reached through the getters and setters (which refuse an index outside
// the shape with False or 0) and exported with get_ndarray.

#include <string>
#include <vector>

#include "math/mdn_array.h"
#include "module/python/containers.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

namespace {

// NumPy copy of the array in its full shape: the extents of all its
// dimensions, inner extents of 1 and extents of 0 included, so the shape's
// item count is always the number of items held.
template <typename T>
py::array_t<T> mdn_ndarray(const zb::math::mdn_array_t<T>& a) {
    const zb::math::mdn_shape& shape = a.get_shape();
    const auto& extents = shape.get_ushape();
    std::vector<py::ssize_t> dims;
    u64 product = 1;
    bool overflow = false;
    for (u64 k = 0; k < shape.get_dimension(); ++k) {
        const u64 e = extents[k];
        if (e != 0 && product > ~0ull / e) overflow = true;
        product *= e;
        dims.push_back(static_cast<py::ssize_t>(e));
    }
    const auto& items = a.get_data();
    if (overflow || product != items.size())
        throw py::value_error("mdn_array shape " + std::string(shape.get_shape_info_str(", ")) + " does not match its " +
                              std::to_string(items.size()) + " items");
    return make_ndarray<T>(items.data(), items.size(), dims);
}

}  // namespace

template <typename T>
void declare_mdn_array(py::module_& m, const char* suffix) {
    using A = zb::math::mdn_array_t<T>;
    using zb::math::ushape_t;
    const std::string name = std::string("mdn_array_") + suffix;
    py::class_<A, std::shared_ptr<A>>(m, name.c_str())
        .def(py::init<const zb::math::mdn_shape&>())
        .def(py::init<const ushape_t&>())
        .def("__len__", &A::get_item_count)
        .def("__str__", [](const A& a) { return std::string(a.to_string()); })
        .def("to_string", [](const A& a) { return std::string(a.to_string()); })
        .def("get_shape", [](const A& a) { return a.get_shape(); })
        .def("get_data", &A::get_data)
        .def("get_dimension", &A::get_dimension)
        .def("get_item_size", [](const A&) { return A::get_item_size(); })
        .def("get_item_count", &A::get_item_count)
        .def("get_full_size", &A::get_full_size)
        .def("clear", &A::clear)
        .def("set_all", &A::set_all)
        .def("set", &A::set)
        .def("set_by_index", &A::set_by_index)
        .def("set_by_pos", &A::set_by_pos)
        .def("get", &A::get)
        .def("get_by_index", &A::get_by_index)
        .def("get_by_pos", &A::get_by_pos)
        .def("is_equal", &A::is_equal)
        .def("swap", &A::swap)
        .def("swap_data", &A::swap_data)
        .def("copy_from", &A::copy_from)
        .def("add", &A::add)
        .def("sub", &A::sub)
        .def("mul", &A::mul)
        .def("get_ndarray", &mdn_ndarray<T>);
}

template void declare_mdn_array<signed char>(py::module_&, const char*);
template void declare_mdn_array<int>(py::module_&, const char*);
template void declare_mdn_array<float>(py::module_&, const char*);
template void declare_mdn_array<double>(py::module_&, const char*);

}  // namespace zb::py_api
