#pragma once
// Helpers of the container bindings (single indexes are checked with
// check_index of module/binding_helpers.h):
// - a range check that raises IndexError before a position range reaches a
//   container member that would use it unchecked;
// - the NumPy export, one block copy of a contiguous buffer into a new
//   array that owns its memory;
// - the extreme-value searches of the vector and matrix classes;
// - a Python iterator over a container that re-reads the container's
//   length on every step, so a container that shrinks while an iterator is
//   alive ends the iteration instead of being read past its end.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/base/basic_types.h"
#include "module/python/binding_helpers.h"

namespace zb::py_api::containers {

namespace py = pybind11;

// Largest finite value of T: the start value of the minimum searches.
template <typename T>
constexpr T largest_value() {
    return std::numeric_limits<T>::max();
}

// IndexError unless the count elements from pos lie inside a size-long range.
inline void check_range(u64 pos, u64 count, u64 size, const char* what) {
    if (pos > size || count > size - pos)
        throw py::index_error(std::string(what) + " range of " + std::to_string(count) + " from " +
                              std::to_string(pos) + " is out of range [0, " + std::to_string(size) + ")");
}

// ValueError unless two containers in an element-wise operation have the
// same size: pairing the common prefix would silently drop the rest.
inline void check_same_size(u64 a, u64 b, const char* what) {
    if (a == b) return;
    throw py::value_error(std::string(what) + ": the sizes differ (" + std::to_string(a) + " and " +
                          std::to_string(b) + ")");
}

// The same for the shapes of two matrices.
inline void check_same_shape(u64 rows_a, u64 cols_a, u64 rows_b, u64 cols_b, const char* what) {
    if (rows_a == rows_b && cols_a == cols_b) return;
    throw py::value_error(std::string(what) + ": the shapes differ (" + std::to_string(rows_a) + " x " +
                          std::to_string(cols_a) + " and " + std::to_string(rows_b) + " x " +
                          std::to_string(cols_b) + ")");
}

// A new NumPy array of the given shape holding a copy of `count` items from
// `data`. The shape's item count must be `count`; the copy is one memcpy.
template <typename T>
py::array_t<T> make_ndarray(const T* data, u64 count, const std::vector<py::ssize_t>& shape) {
    py::array_t<T> out(shape);
    if (static_cast<u64>(out.size()) != count) throw py::value_error("array shape does not match the item count");
    if (count != 0) std::memcpy(out.mutable_data(), data, count * sizeof(T));
    return out;
}

// One pass over n values taken as (value, index) pairs from `item`:
// the smallest (maximum false) or largest (maximum true) value, of the
// absolute values when `absolute` is set. A value replaces the current one
// only when strictly better, so the first of equal extremes wins. Without a
// winner the start pair comes back: (largest or negated largest value,
// no index).
template <typename T, typename Item>
std::pair<T, u64> find_extreme(u64 n, Item item, bool maximum, bool absolute) {
    T best = maximum ? -largest_value<T>() : largest_value<T>();
    u64 where = ~0ull;
    for (u64 k = 0; k < n; ++k) {
        const std::pair<T, u64> p = item(k);
        const T v = absolute ? static_cast<T>(std::fabs(p.first)) : p.first;
        if (maximum ? (v > best) : (v < best)) {
            best = v;
            where = p.second;
        }
    }
    return {best, where};
}

// Iterator state over a container owned (directly or through a holder) by
// the Python object `owner`, which the iterator keeps alive. Size and Item
// read the container's current length and element i.
template <typename Container, typename Value, u64 (*Size)(const Container&), Value (*Item)(const Container&, u64)>
struct checked_iterator {
    py::object owner;
    const Container* container;
    u64 next = 0;

    static void register_once() {
        if (py::detail::get_type_info(typeid(checked_iterator), false) != nullptr) return;
        py::class_<checked_iterator>(py::handle(), "iterator", py::module_local())
            .def("__iter__", [](checked_iterator& it) -> checked_iterator& { return it; })
            .def("__next__", [](checked_iterator& it) -> Value {
                if (it.next >= Size(*it.container)) throw py::stop_iteration();
                return Item(*it.container, it.next++);
            });
    }

    static py::object make(py::object owner, const Container& container) {
        register_once();
        return py::cast(checked_iterator{std::move(owner), &container, 0});
    }
};

}  // namespace zb::py_api::containers
