#pragma once
// Helpers shared by the binding files of velmar.brisel: index checks at the
// Python boundary and conversions between Python sequences and the native
// arrays.
//
//   check_index(i, storage.get_row_count(), "row");   // IndexError past the end
//   zb::zb_vector<int> lits = to_zb_vector(values);  // from a list of int

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/base/ssb.h"
#include "core/base/zb_vector.h"

namespace zb::py_api {

namespace py = pybind11;

// Raises IndexError ("<what> index <i> is out of range [0, <size>)") unless
// index < size; call it before any unchecked native access.
inline void check_index(std::uint64_t index, std::uint64_t size, const char* what) {
    if (index < size) return;
    throw py::index_error(ssb("%s index %llu is out of range [0, %llu)", what != nullptr ? what : "",
                              static_cast<unsigned long long>(index), static_cast<unsigned long long>(size))
                              .c_str());
}

// Copies a converted Python sequence, element by element in order, into a
// new native array.
template <typename T>
zb::zb_vector<T> to_zb_vector(const std::vector<T>& values) {
    zb::zb_vector<T> result;
    result.reserve(values.size());
    for (const T& value : values) result.push_back(value);
    return result;
}

}  // namespace zb::py_api
