#pragma once
// set_var_blocks of the var_mapping binding: the names of whole variable
// blocks and a dict of further names in one call.

#include <pybind11/pybind11.h>

#include <memory>

#include "model/var_mapping.h"
#include "module/python/bindings.h"

namespace zb::py_api {

void register_var_blocks(py::class_<zb::var_mapping, std::shared_ptr<zb::var_mapping>>& mapping);

}  // namespace zb::py_api
