#pragma once
// Reading the core log settings through the process-wide root. Without a
// root, without a parameter manager, or before the core table is registered,
// each setting reads as its default.

#include "core/logs/log_levels.h"
#include "core/services/global_root.h"
#include "core/store/core_params.h"

namespace zb::logs::settings {

inline store::i_param_manager* parameters() {
    global_root* root = global_root::s_instance;
    return root != nullptr ? root->param_manager() : nullptr;
}

inline bool read_bool(store::param id, bool fallback) {
    store::i_param_manager* params = parameters();
    if (params == nullptr || !params->is_value_exist(id, store::value_type::bool_type)) return fallback;
    return params->get_bool(id);
}

// A level setting given by its word ("info", "debug", ...).
inline level_type read_level(store::param id, const char* fallback) {
    store::i_param_manager* params = parameters();
    if (params == nullptr || !params->is_value_exist(id, store::value_type::string_type))
        return get_level_type_from_string(fallback);
    return get_level_type_from_string(params->get_string(id));
}

inline bool level_in(level_type level, level_type lowest, level_type highest) {
    const unsigned value = static_cast<unsigned>(level);
    return value >= static_cast<unsigned>(lowest) && value <= static_cast<unsigned>(highest);
}

}  // namespace zb::logs::settings
