// Shapes, math containers, cells, static strings and growable arrays, in
// the order the module registers them: classes whose methods take another
// container class come after that class.

#include "module/python/bindings.h"
#include "module/python/containers.h"

namespace zb::py_api {

// Each call pairs a C++ element type or size with a suffix string. Suffixes repeat between helpers
// but not within one helper; pybind11 refuses a second class of the same name in a module, so a
// new instantiation needs a suffix its helper has not used yet.
void register_containers(py::module_& m) {
    declare_mdn_shape(m);

    declare_mdn_array<signed char>(m, "s8");
    declare_mdn_array<int>(m, "int");
    declare_mdn_array<float>(m, "float");
    declare_mdn_array<double>(m, "double");

    // Every size is a distinct C++ type and therefore needs its own Python class.
    declare_static_string<42>(m, "num_string");
    declare_static_string<194>(m, "us_string");
    declare_static_string<250>(m, "name_string");
    declare_static_string<2042>(m, "static_string");

    declare_vec<float>(m, "float");
    declare_vec<double>(m, "double");
    declare_mat<float>(m, "float");
    declare_mat<double>(m, "double");

    declare_sp_cell<float>(m, "float");
    declare_sp_cell<double>(m, "double");
    declare_mat_cell<float>(m, "float");
    declare_mat_cell<double>(m, "double");
    declare_sp_mcell<float>(m, "float");
    declare_sp_mcell<double>(m, "double");

    declare_sp_vec<float>(m, "float");
    declare_sp_vec<double>(m, "double");
    declare_sp_mat<float>(m, "float");
    declare_sp_mat<double>(m, "double");

    // Matching is by exact C++ type: long and long long stay different types even where both have
    // 64 bits.
    declare_zb_vector<signed char>(m, "s8");
    declare_zb_vector<unsigned char>(m, "u8");
    declare_zb_vector<int>(m, "int");
    declare_zb_vector<unsigned int>(m, "u32");
    declare_zb_vector<long long>(m, "s64");
    declare_zb_vector<unsigned long long>(m, "u64");
    declare_zb_vector<float>(m, "float");
    declare_zb_vector<double>(m, "double");
}

}  // namespace zb::py_api
