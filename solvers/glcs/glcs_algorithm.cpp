/*
 * Connects the GLCS facade to its implementation and to the parameter manager of the process-wide
 * root.
 */
#include "solvers/glcs/glcs_algorithm.h"

#include <memory>

#include "core/services/global_root.h"
#include "solvers/glcs/glcs_algorithm_impl.h"
#include "solvers/glcs/glcs_param.h"

namespace glcs {

glcs_algorithm::glcs_algorithm() {
    m_impl = std::make_shared<glcs_algorithm_impl>();
    zb::global_root* root = zb::global_root::s_instance;
    // Without a root or manager the table stays unregistered, but the object is still built.
    if (root != nullptr && root->param_manager() != nullptr) glcs_param::init_map(*root->param_manager());
}

bool glcs_algorithm::is_enabled() const { return is_enable(); }

bool glcs_algorithm::is_enable() {
    zb::global_root* root = zb::global_root::s_instance;
    // A missing root or manager counts as disabled.
    if (root == nullptr || root->param_manager() == nullptr) return false;
    return root->param_manager()->get_bool(glcs_param::algorithm_enable);
}

const char* glcs_algorithm::get_name() { return glcs_algorithm_impl::get_name(); }

}  // namespace glcs
