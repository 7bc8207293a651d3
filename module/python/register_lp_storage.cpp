// lp_storage, the LP/MIP model as users and readers fill it. The storage is
// shared with the native side by std::shared_ptr: the object made in Python
// is the one the manager and the solvers read. Its methods are registered in
// two groups (lp_storage_structure.cpp, then lp_storage_data.cpp).

#include <memory>

#include "model/lp_storage.h"
#include "module/python/bindings.h"
#include "module/python/lp_binding_helpers.h"

namespace zb::py_api {

void register_lp_storage(py::module_& m) {
    lp_storage_class cls(m, "lp_storage");
    cls.def(py::init<>()).def(py::init<const zb::lp::lp_storage&>());
    bind_lp_storage_structure(cls);
    bind_lp_storage_data(cls);
}

}  // namespace zb::py_api
