#include "module/python/bindings.h"

namespace zb::py_api {

// The content of the submodule bxpr comes with its encoding library; until
// then the submodule holds only its text.
void register_bxpr(py::module_& m) { (void)m; }

}  // namespace zb::py_api
