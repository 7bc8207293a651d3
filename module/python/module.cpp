// The entry of the extension module velmar.brisel: the interpreter check,
// the registration of the top-level API in its fixed order, the submodules
// bxpr and pbct, and the version texts.

#include "module/python/bindings.h"

#include "core/base/system_info.h"
#include "module/version_info.h"

#ifndef VELMAR_PYTHON_SERIES
#error "VELMAR_PYTHON_SERIES (the interpreter series the module is built for) must be defined"
#endif
#ifndef VELMAR_PYTHON_VERSION
#error "VELMAR_PYTHON_VERSION (the interpreter version the module is built for) must be defined"
#endif

namespace py = pybind11;

// The import check: only the interpreter series the module was built for is
// accepted. It replaces the binding library's own check in the module's
// entry function below, with the same message.
#undef PYBIND11_CHECK_PYTHON_VERSION
#define PYBIND11_CHECK_PYTHON_VERSION                                                                  \
    if (!::zb::module_info::interpreter_matches(VELMAR_PYTHON_SERIES, Py_GetVersion())) {             \
        PyErr_SetString(PyExc_ImportError,                                                             \
                        ::zb::module_info::interpreter_mismatch_message(VELMAR_PYTHON_SERIES, Py_GetVersion()) \
                            .c_str());                                                                 \
        return nullptr;                                                                                \
    }

namespace {

constexpr const char* c_module_name = "brisel";

std::string binding_library_version() {
    return std::to_string(PYBIND11_VERSION_MAJOR) + "." + std::to_string(PYBIND11_VERSION_MINOR) + "." +
           std::to_string(PYBIND11_VERSION_PATCH);
}

}  // namespace

PYBIND11_MODULE(brisel, m) {
    using namespace zb::py_api;
    m.doc() = zb::module_info::module_text(c_module_name);

    register_enums(m);
    register_containers(m);
    register_lp_records(m);
    register_expressions(m);
    register_sat_storages(m);
    register_witness(m);
    register_lp_solution(m);
    register_lp_storage(m);
    register_lp_model(m);
    register_manager(m);
    // The start banner of a manager shows this as the Python version.
    zb::user_and_system_info().set_py_version(VELMAR_PYTHON_VERSION);

    auto bxpr = m.def_submodule("bxpr", zb::module_info::submodule_text(c_module_name, "bxpr").c_str());
    register_bxpr(bxpr);
    auto pbct = m.def_submodule("pbct", zb::module_info::submodule_text(c_module_name, "pbct").c_str());
    register_pbct(pbct);

    m.attr("__version__") = zb::module_info::module_version;
    m.def("get_zb_version", []() { return std::string(zb::module_info::module_version); });
    m.def("get_python_version", []() { return std::string(VELMAR_PYTHON_VERSION); });
    m.def("get_pybind_version", []() { return binding_library_version(); });
}
