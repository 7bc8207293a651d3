/*
 * Reads a setting at the moment of the call from the manager of the process-wide root. Each getter
 * asks the helper for a manager holding the id with the getter's own type and returns the caller's
 * fallback if there is none.
 */
#include "solvers/plps/problem/param_read.h"

#include "core/services/global_root.h"

namespace plps::update_param {
namespace {

// Returns null when there is no root, no manager or no value of this type under the id, so the
// getters need a single test.
zb::store::i_param_manager* manager_with(zb::store::param id, zb::store::value_type type) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr) return nullptr;
    zb::store::i_param_manager* params = root->param_manager();
    if (params == nullptr || !params->is_value_exist(id, type)) return nullptr;
    return params;
}

}  // namespace

bool get_bool(zb::store::param id, bool fallback) {
    zb::store::i_param_manager* m = manager_with(id, zb::store::value_type::bool_type);
    return m != nullptr ? m->get_bool(id) : fallback;
}

std::int32_t get_int(zb::store::param id, std::int32_t fallback) {
    zb::store::i_param_manager* m = manager_with(id, zb::store::value_type::int_type);
    return m != nullptr ? m->get_int(id) : fallback;
}

double get_double(zb::store::param id, double fallback) {
    zb::store::i_param_manager* m = manager_with(id, zb::store::value_type::double_type);
    return m != nullptr ? m->get_double(id) : fallback;
}

}  // namespace plps::update_param
