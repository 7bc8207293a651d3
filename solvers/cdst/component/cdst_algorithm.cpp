/*
 * Ties the solver implementation and its parameter table to the component interface, with the
 * enabling switch read from the parameters at each query.
 */
#include "solvers/cdst/component/cdst_algorithm.h"

#include <memory>

#include "core/services/global_root.h"
#include "solvers/cdst/component/cdst_algorithm_impl.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

cdst_algorithm::cdst_algorithm() {
    m_impl = std::make_shared<cdst_algorithm_impl>();
    zb::global_root* root = zb::global_root::s_instance;
    // Without a root or a parameter manager the component is still constructed, but its parameters
    // are not registered here.
    if (root != nullptr && root->param_manager() != nullptr) cdst_param::init_map(*root->param_manager());
}

cdst_algorithm::~cdst_algorithm() { destroy(); }

bool cdst_algorithm::is_enabled() const { return is_enable(); }

bool cdst_algorithm::is_enable() { return cdst_param::get_bool(param_id::algorithm_enable); }

const char* cdst_algorithm::get_name() { return cdst_algorithm_impl::get_name(); }

}  // namespace cdst
