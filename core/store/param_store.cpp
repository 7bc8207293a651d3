/*
 * Answers typed look-ups from four hash maps, one per value kind, and merges a filtered copy of
 * another store into this one. A getter searches only the map of its own kind and returns a hit
 * without touching the manager or the log. On a miss it fetches the parameter's name from the
 * process-wide manager, logs a warning and returns a neutral value. Nothing here takes a lock, so
 * a store that is being written must not be read at the same time.
 */
#include "core/store/param_store.h"

#include "core/services/log.h"
#include "core/store/param_desc.h"

namespace zb::store {

namespace {

// The registered name of an id, for the warnings below. It is looked up
// before logging so that the lookup's own warnings never nest inside a
// message being built.
std::string name_for_message(param id) {
    global_root* root = global_root::s_instance;
    if (root == nullptr || root->param_manager() == nullptr) return "un-known";
    return root->param_manager()->get_param_desc(id).name;
}

// Merges rather than replaces: entries of the target whose id is not copied stay as they are.
template <typename Map>
bool copy_map(Map& target, const Map& source, const std::function<bool(param)>& filter) {
    bool copied = false;
    for (const auto& [id, value] : source) {
        // Id 28 passes without the filter being called, id 29 only when the filter accepts it. The
        // filter is tested before the call because calling an empty std::function throws.
        if (id > param_store::last_core_param && !(filter && filter(id))) continue;
        target[id] = value;
        copied = true;
    }
    return copied;
}

}  // namespace

const std::string& param_store::get_string(param id) const {
    // Static because a miss returns a reference, which must stay valid after the call.
    static const std::string empty;
    auto it = string_values.find(id);
    if (it != string_values.end()) return it->second;
    std::string name = name_for_message(id);
    ZB_LOG_CORE(warning, "String value with name <%s>(%d) does not exist!", name, static_cast<int>(id));
    return empty;
}

bool param_store::get_bool(param id) const {
    auto it = bool_values.find(id);
    if (it != bool_values.end()) return it->second;
    std::string name = name_for_message(id);
    ZB_LOG_CORE(warning, "Boolean value with name <%s>(%d) does not exist!", name, static_cast<int>(id));
    return false;
}

std::int64_t param_store::get_int64(param id) const {
    auto it = int_values.find(id);
    if (it != int_values.end()) return it->second;
    std::string name = name_for_message(id);
    ZB_LOG_CORE(warning, "Integer value with name <%s>(%d) does not exist!", name, static_cast<int>(id));
    return 0;
}

double param_store::get_double(param id) const {
    auto it = double_values.find(id);
    if (it != double_values.end()) return it->second;
    std::string name = name_for_message(id);
    ZB_LOG_CORE(warning, "Double value with name <%s>(%d) does not exist!", name, static_cast<int>(id));
    return 0.0;
}

bool param_store::is_value_exist(param id, value_type type) const {
    switch (type) {
        case value_type::string_type: return string_values.count(id) != 0;
        case value_type::bool_type: return bool_values.count(id) != 0;
        case value_type::int_type: return int_values.count(id) != 0;
        case value_type::double_type: return double_values.count(id) != 0;
    }
    return false;
}

bool param_store::is_empty() const {
    return string_values.empty() && bool_values.empty() && int_values.empty() && double_values.empty();
}

bool param_store::copy_data_from(const param_store& source, std::function<bool(param)> filter) {
    // Non-short-circuit: every map is copied whatever the earlier ones gave.
    bool copied = copy_map(string_values, source.string_values, filter);
    // The call stands left of the || so that it runs even when strings were already copied; the
    // other way round, the later maps would be skipped.
    copied = copy_map(bool_values, source.bool_values, filter) || copied;
    copied = copy_map(int_values, source.int_values, filter) || copied;
    copied = copy_map(double_values, source.double_values, filter) || copied;
    return copied;
}

}  // namespace zb::store
