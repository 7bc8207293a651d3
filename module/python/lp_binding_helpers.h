#pragma once
// Helpers of the LP bindings (records, expressions, solutions, storage and
// model): the conversions between Python values and the native name,
// index and vector types, and the declarations of the binding files that
// the lp_storage registration spreads over.
//
// Names: a Python str arrives as its UTF-8 bytes; row, column and block
// names keep at most their first 250 bytes (name_string cuts them). A name
// goes back to Python decoded as UTF-8; stored bytes that are not valid
// UTF-8 (a name cut inside a multi-byte character) raise the interpreter's
// UnicodeDecodeError.
//
// Indexes: every index that would reach an unchecked native access is tested
// first and raises IndexError (check_index of binding_helpers.h).

#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/vec.h"
#include "model/linear_expression.h"
#include "model/lp_storage.h"
#include "model/lp_types.h"

namespace zb::py_api {

namespace py = pybind11;

namespace lp_api {

// A Python name as the 250-byte native name.
inline zb::lp::name_string to_name(const std::string& text) { return zb::lp::name_string(text); }

// A native name as Python text (up to its first NUL).
inline std::string from_name(const zb::lp::name_string& name) { return std::string(name.c_str()); }

// A signed index result whose -1 means "none" as the module's no_index.
inline u64 to_index(long long value) { return value < 0 ? zb::c_no_index : static_cast<u64>(value); }

// Copies of Python lists into the native arrays.
template <typename T>
zb::zb_vector<T> to_native(const std::vector<T>& values) {
    return zb::zb_vector<T>(values.begin(), values.end());
}

// A dense list of doubles as the vector class of the math containers.
inline zb::math::vec_t<double> to_vec(const std::vector<double>& values) {
    zb::math::vec_t<double> out(values.size());
    for (u64 i = 0; i < values.size(); ++i) out.set(i, values[i]);
    return out;
}

// Values refused at the storage's setters: a NaN anywhere (it would be
// solved as some other number) and an infinity where the model needs a
// finite number (objective and matrix coefficients); infinite bounds and
// borders are the usual way to say "none". ValueError names the setter.
inline void check_not_nan(double value, const char* what) {
    if (!std::isnan(value)) return;
    throw py::value_error(std::string(what) + ": the value is NaN (not a number)");
}

inline void check_finite(double value, const char* what) {
    check_not_nan(value, what);
    if (std::isfinite(value)) return;
    throw py::value_error(std::string(what) + ": the value " + (value > 0 ? "inf" : "-inf") +
                          " is not a finite number");
}

// The coefficients and the constant of an expression must be finite, its
// borders no NaN.
void check_expression(const zb::lp::linear_expression& expression, const char* what);

}  // namespace lp_api

// The two halves of the lp_storage class, registered in this order on the
// class that register_lp_storage creates.
using lp_storage_class = py::class_<zb::lp::lp_storage, std::shared_ptr<zb::lp::lp_storage>>;
// Rows, columns, variable blocks and generated names.
void bind_lp_storage_structure(lp_storage_class& cls);
// Cells, objective, bounds and types, settings, start solution and checks.
void bind_lp_storage_data(lp_storage_class& cls);

}  // namespace zb::py_api
