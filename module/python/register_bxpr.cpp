// The submodule bxpr: Boolean expressions, their arrays and iterators. The
// class groups register in order: kinds and context, expression classes,
// arrays, iterators, functions, then the version.

#include "module/python/bindings.h"
#include "module/python/bxpr_binding.h"

namespace zb::py_api {

namespace {

constexpr const char* c_bxpr_version = "2.7.2";

std::string get_bxpr_version() { return c_bxpr_version; }

}  // namespace

void register_bxpr(py::module_& m) {
    register_bxpr_context(m);
    register_bxpr_expressions(m);
    register_bxpr_arrays(m);
    register_bxpr_iterators(m);
    register_bxpr_functions(m);
    m.attr("__version__") = c_bxpr_version;
    m.def("get_version", &get_bxpr_version);
}

}  // namespace zb::py_api
