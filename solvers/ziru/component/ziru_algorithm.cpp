/*
 * Forwards the public component interface to a shared implementation object and to the parameter
 * table.
 */
#include "solvers/ziru/component/ziru_algorithm.h"

#include <memory>

#include "core/services/global_root.h"
#include "solvers/ziru/component/ziru_algorithm_impl.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

ziru_algorithm::ziru_algorithm() {
    m_impl = std::make_shared<ziru_algorithm_impl>();
    zb::global_root* root = zb::global_root::s_instance;
    // Registration is skipped when no global root or parameter manager exists, so construction
    // still succeeds then.
    if (root != nullptr && root->param_manager() != nullptr) ziru_param::init_map(*root->param_manager());
}

ziru_algorithm::~ziru_algorithm() { destroy(); }

bool ziru_algorithm::is_enabled() const { return is_enable(); }

bool ziru_algorithm::is_enable() { return ziru_param::get_bool(ziru_param::algorithm_enable); }

const char* ziru_algorithm::get_name() { return ziru_algorithm_impl::get_name(); }

}  // namespace omsat
