/*
 * Gives a component without a solver the full component interface: its implementation logs a
 * warning and does no solving. Registration and the later enabled query both go through the
 * process-wide root, so the root and its parameter manager must exist before construction for the
 * table to be registered.
 */
#include "module/unavailable_component.h"

#include "core/services/global_root.h"
#include "core/services/log.h"

namespace zb {

unavailable_algorithm_impl::unavailable_algorithm_impl(const unavailable_component_desc& desc)
    : algorithm_general(desc.name), m_module(desc.module) {}

// The status number 0 claims neither an answer nor an error.
int unavailable_algorithm_impl::app_main() {
    algorithm_general::app_main();
    ZB_LOG(logs::level_type::warning, m_module, 0, "%s solver is not available in this build.", m_name);
    return 0;
}

std::string unavailable_algorithm_impl::get_full_name() const { return m_name + " (not available in this build)"; }

std::string unavailable_algorithm_impl::get_lib_version() const { return "not available"; }

std::string unavailable_algorithm_impl::get_copyright() const { return ""; }

unavailable_algorithm::unavailable_algorithm(const unavailable_component_desc& desc)
    : algorithm_base(std::make_shared<unavailable_algorithm_impl>(desc)), m_enable_id(desc.enable_id) {
    global_root* root = global_root::s_instance;
    // Without a root the object is still usable, since is_enabled repeats this test before it
    // reads.
    if (root == nullptr || root->param_manager() == nullptr) return;
    if (!desc.table.empty()) root->param_manager()->merge_map(desc.table);
}

bool unavailable_algorithm::is_enabled() const {
    global_root* root = global_root::s_instance;
    if (root == nullptr || root->param_manager() == nullptr) return false;
    return root->param_manager()->get_bool(m_enable_id);
}

}  // namespace zb
