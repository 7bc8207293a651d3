/*
 * Hands a new implementation object to the base class and adds no state; the enable switch is read
 * anew at each call.
 */
#include "solvers/scip/scip_algorithm.h"

#include "core/services/global_root.h"
#include "solvers/scip/scip_algorithm_impl.h"
#include "solvers/scip/scip_param.h"

namespace scipa {

scip_algorithm::scip_algorithm() : zb::algorithm_base(std::make_shared<scip_algorithm_impl>()) {
    zb::global_root* root = zb::global_root::s_instance;
    // With no root or no parameter manager, registration is skipped without a message and the
    // object is still built.
    if (root != nullptr && root->param_manager() != nullptr) scip_param::init_map(*root->param_manager());
}

bool scip_algorithm::is_enabled() const { return is_enable(); }

bool scip_algorithm::is_enable() { return scip_param::get_bool(scip_param::algorithm_enable); }

std::string scip_algorithm::get_name() { return scip_algorithm_impl::get_name(); }

}  // namespace scipa
