// Python classes <suffix>_vector over the growable array zb::zb_vector<T>,
// each owned by its Python object. A Python list converts implicitly
// wherever one of these classes is expected.
//
// Every access that needs an element (an index, the first or last element,
// removing from the end) is checked here and raises IndexError "vector";
// counts beyond the largest array size raise ValueError "vector".

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "core/base/zb_vector.h"
#include "module/python/containers.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

namespace {

template <typename T>
using array = zb::zb_vector<T>;

// The one source of the index error, so that all element checks raise the same text. [[noreturn]]
// tells the compiler that code after a call is not reached.
[[noreturn]] void vector_index_error() { throw py::index_error("vector"); }

// Since i is unsigned, one upper bound test is enough. On an empty array it refuses every index.
template <typename T>
void check_element(const array<T>& a, u64 i) {
    if (i >= a.size()) vector_index_error();
}

template <typename T>
void check_not_empty(const array<T>& a) {
    if (a.empty()) vector_index_error();
}

// Refuses a count the array type could never hold before any memory is asked for; a count equal to
// max_size still passes.
template <typename T>
void check_count(const array<T>& a, u64 n) {
    if (n > a.max_size()) throw py::value_error("vector");
}

template <typename T>
u64 array_size(const array<T>& a) {
    return a.size();
}

// Reads without a test, so i must be below array_size; it is paired with that function in the
// iterator.
template <typename T>
T array_item(const array<T>& a, u64 i) {
    return a[i];
}

// Ascending order. A NaN is unordered against every value, which breaks the
// ordering std::sort relies on, so floating arrays put their NaNs last and
// sort the rest.
template <typename T>
void sort_array(array<T>& a) {
    // The choice is made at compile time, so for integer types the NaN branch is not instantiated
    // and the container's own sort is used.
    if constexpr (std::is_floating_point_v<T>) {
        // The partition moves the numbers to the front and returns the place where the NaNs begin.
        // 3, NaN, 1 becomes 3, 1, NaN with the boundary after 1, and sorting up to it gives 1, 3,
        // NaN.
        const auto numbers_end = std::stable_partition(a.begin(), a.end(), [](const T& x) { return !std::isnan(x); });
        std::sort(a.begin(), numbers_end);
    } else {
        a.sort();
    }
}

}  // namespace

// Registers one Python class for the element type T. Unlike the vec classes it has no shared_ptr
// holder, so each array belongs to its Python object alone. Element access goes through
// check_element or check_not_empty first, and counts go through check_count.
template <typename T>
void declare_zb_vector(py::module_& m, const char* suffix) {
    using A = array<T>;
    using it = checked_iterator<A, T, &array_size<T>, &array_item<T>>;
    // The suffix comes first here: "x" gives x_vector, where the dense vectors would give vec_x.
    const std::string name = std::string(suffix) + "_vector";
    const auto text = [](const A& a, const char* delimiter) { return a.to_string(delimiter); };
    py::class_<A>(m, name.c_str())
        .def(py::init<>())
        .def(py::init([](const std::vector<T>& values) { return A(values.begin(), values.end()); }))
        .def(py::init([](u64 n, const T& x) {
            // No array exists yet, so an empty temporary is used to ask for the limit. The check
            // precedes the construction so that an impossible count raises ValueError.
            check_count(A(), n);
            return A(n, x);
        }))
        .def("__getitem__",
             [](const A& a, unsigned i) {
                 // The index is unsigned, so a negative Python integer is refused during argument
                 // conversion and does not count from the end.
                 check_element(a, i);
                 return a[i];
             })
        .def("__setitem__",
             [](A& a, unsigned i, const T& x) {
                 check_element(a, i);
                 a[i] = x;
             })
        .def("__len__", [](const A& a) { return a.size(); })
        .def("__str__", text, py::arg("delimiter") = " ")
        .def("__repr__", text, py::arg("delimiter") = " ")
        .def("assign_from", [](A& a, const A& other) { a.assign_from(other); })
        .def("assign_from", [](A& a, const std::vector<T>& values) { a.assign_from(values); })
        .def("insert_to_end", [](A& a, const std::vector<T>& values) { a.insert_to_end(values); })
        .def(
            "__eq__",
            [](const A& a, const A& other) {
                // Unequal sizes settle the answer and also make other[k] valid in the loop.
                // Elements are compared with ==, so an array holding a NaN is not equal even to
                // itself. Because __eq__ is defined without __hash__, pybind11 makes the class
                // unhashable.
                if (a.size() != other.size()) return false;
                for (u64 k = 0; k < a.size(); ++k)
                    if (!(a[k] == other[k])) return false;
                return true;
            },
            py::is_operator())
        .def("release", &A::release)
        .def("back_pop",
             [](A& a) {
                 // Unlike pop_back, this hands the container's result back to Python; both need an
                 // element to remove.
                 check_not_empty(a);
                 return a.back_pop();
             })
        .def("shrink_back",
             [](A& a, u64 n) {
                 // n is a count and not an index, so n equal to the size is allowed and the
                 // comparison is > where check_element uses >=.
                 if (n > a.size()) vector_index_error();
                 a.shrink_back(n);
             })
        .def("sort", &sort_array<T>)
        .def("fill", &A::fill)
        .def("fill_range",
             [](A& a, u64 n, const T& x) {
                 // The same limit as in the constructor, asked before the array is filled.
                 check_count(a, n);
                 a.fill_range(n, x);
             })
        .def("is_present", &A::is_present)
        .def("to_string", text, py::arg("delimiter") = " ")
        .def("push_back", [](A& a, const T& x) { a.push_back(x); })
        .def("pop_back",
             [](A& a) {
                 check_not_empty(a);
                 a.pop_back();
             })
        .def("empty", [](const A& a) { return a.empty(); })
        .def("capacity", [](const A& a) { return a.capacity(); })
        .def("front",
             [](const A& a) {
                 // Reading the first element of an empty array would touch memory that holds no
                 // element, so the check must stay ahead of it.
                 check_not_empty(a);
                 return a.front();
             })
        .def("back",
             [](const A& a) {
                 check_not_empty(a);
                 return a.back();
             })
        .def("__iter__", [](py::object self) { return it::make(self, self.cast<const A&>()); });
    // The conversion goes through the constructor from std::vector<T> and builds a temporary. A
    // function that changes such an argument changes the temporary, not the Python list.
    py::implicitly_convertible<py::list, A>();
}

// pybind11 treats signed char and unsigned char as small integers, not as characters, so these two
// arrays exchange Python ints.
template void declare_zb_vector<signed char>(py::module_&, const char*);
template void declare_zb_vector<unsigned char>(py::module_&, const char*);
template void declare_zb_vector<int>(py::module_&, const char*);
template void declare_zb_vector<unsigned int>(py::module_&, const char*);
template void declare_zb_vector<long long>(py::module_&, const char*);
template void declare_zb_vector<unsigned long long>(py::module_&, const char*);
template void declare_zb_vector<float>(py::module_&, const char*);
template void declare_zb_vector<double>(py::module_&, const char*);

}  // namespace zb::py_api
