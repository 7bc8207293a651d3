#include "core/store/param_manager.h"


#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/store/value_text.h"

namespace zb::store {

namespace {

const param_desc& placeholder_desc() {
    static const param_desc placeholder(param_manager::unknown_name, "", "min", "max", value_type::string_type,
                                        "description", true);
    return placeholder;
}

const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

int as_int(param id) { return static_cast<int>(id); }

}  // namespace

// Registration ---------------------------------------------------------------

bool param_manager::init() {
    init_default_param_map();
    return true;
}

void param_manager::init_default_param_map() {
    const param_desc& placeholder = placeholder_desc();
    m_desc_map[0] = placeholder;
    // The placeholder is never "registered", so the typed setters would
    // refuse it: its empty value goes into the store directly.
    m_store.string_values[0] = placeholder.default_value;
    set_inverse_value_for(0, placeholder);
}

bool param_manager::merge_map(const std::map<param, param_desc>& table) {
    bool complete = true;
    for (const auto& entry : table) {
        // Named copies: the log lambdas below capture them.
        const param id = entry.first;
        const param_desc& desc = entry.second;
        if (m_desc_map.count(id) != 0) {
            ZB_LOG_CORE(warning, "Such key(%d) already exists in map. Value<%s> will not be added.", as_int(id),
                        desc.name);
            complete = false;
            continue;
        }
        m_desc_map.emplace(id, desc);
        const bool has_default = set_default_value_for(id, desc);
        const bool has_name = set_inverse_value_for(id, desc);
        complete = complete && has_default && has_name;
    }
    return complete;
}

bool param_manager::set_default_value_for(param id, const param_desc& desc) {
    switch (desc.type) {
        case value_type::string_type: return set_string_internal(id, desc.default_value, false);
        case value_type::bool_type: return set_bool_internal(id, detail::scan_bool_text(desc.default_value), false);
        case value_type::int_type: return set_int64_internal(id, detail::scan_int_text(desc.default_value), false);
        case value_type::double_type:
            return set_double_internal(id, detail::scan_double_text(desc.default_value), false);
    }
    ZB_LOG_CORE(warning, "Unable to set default value for unregistered parameter: id: <%d>, name: <%s>", as_int(id),
                desc.name);
    return false;
}

bool param_manager::set_inverse_value_for(param id, const param_desc& desc) {
    if (m_inverse_map.count(desc.name) != 0) {
        ZB_LOG_CORE(warning, "Such key(%s) already exists in inverse map. Value<%d> will not be added.", desc.name,
                    as_int(id));
        return false;
    }
    m_inverse_map.emplace(desc.name, id);
    return true;
}

// Lookup ---------------------------------------------------------------------

const param_desc& param_manager::get_param_desc(param id) const {
    if (id == 0) {
        ZB_LOG_CORE(warning, "Unknown parameter: <%d>", as_int(id));
        return placeholder_desc();
    }
    auto it = m_desc_map.find(id);
    if (it == m_desc_map.end()) {
        ZB_LOG_CORE(warning, "Unregistered parameter: <%d>", as_int(id));
        return placeholder_desc();
    }
    return it->second;
}

const std::string& param_manager::get_param_name(param id) const {
    const param_desc& desc = get_param_desc(id);
    if (is_registered(desc)) return desc.name;
    ZB_LOG_CORE(warning, "Unable to get name for unknown parameter: <%d>", as_int(id));
    return empty_text();
}

param param_manager::get_inverse_param(const std::string& name) const {
    auto it = m_inverse_map.find(name);
    if (it != m_inverse_map.end()) return it->second;
    ZB_LOG_CORE(warning, "Unregistered parameter: %s", name);
    return 0;
}

param param_manager::find_param(const std::string& name) const {
    auto it = m_inverse_map.find(name);
    return it != m_inverse_map.end() ? it->second : 0;
}

bool param_manager::check_param(param id, value_type type, bool silent) const {
    const param_desc& desc = get_param_desc(id);
    const bool passed = desc.type == type && is_registered(desc);
    if (!passed && !silent) {
        ZB_LOG_CORE(warning, "This parameter <%s>(%d) is missing in map of <%s>.", desc.name, as_int(id),
                    value_type_name(type));
    }
    return passed;
}

bool param_manager::check_setting_param(param id, value_type type, param_desc& out, bool test_read_only) const {
    out = get_param_desc(id);
    if (out.type == type && is_registered(out)) {
        if (test_read_only && out.read_only) {
            ZB_LOG_CORE(warning, "Parameter <%s>(%d) has <read_only> mode.", out.name, as_int(id));
            return false;
        }
        return true;
    }
    ZB_LOG_CORE(warning, "This setting parameter <%s>(%d) is missing in map of <%s>.", out.name, as_int(id),
                value_type_name(type));
    return false;
}

// Reads ----------------------------------------------------------------------

bool param_manager::is_value_exist(param id, value_type type) const {
    return check_param(id, type, true) && m_store.is_value_exist(id, type);
}

const std::string& param_manager::get_string(param id) const {
    if (!check_param(id, value_type::string_type, false)) return empty_text();
    return m_store.get_string(id);
}

bool param_manager::get_bool(param id) const {
    if (!check_param(id, value_type::bool_type, false)) return false;
    return m_store.get_bool(id);
}

std::int64_t param_manager::get_int64(param id) const {
    if (!check_param(id, value_type::int_type, false)) return 0;
    return m_store.get_int64(id);
}

std::int32_t param_manager::get_int(param id) const { return static_cast<std::int32_t>(get_int64(id)); }

std::uint32_t param_manager::get_uint(param id) const { return static_cast<std::uint32_t>(get_int(id)); }

double param_manager::get_double(param id) const {
    if (!check_param(id, value_type::double_type, false)) return 0.0;
    return m_store.get_double(id);
}

// Writes ---------------------------------------------------------------------

bool param_manager::set_string_internal(param id, const std::string& value, bool test_read_only) {
    param_desc desc;
    if (!check_setting_param(id, value_type::string_type, desc, test_read_only)) return false;
    // Byte-wise order; a shorter text orders first on a common prefix.
    if (value.compare(desc.min) < 0) {
        ZB_LOG_CORE(warning, "Setting <string> parameter <%s>: value <%s> is less than minimum <%s>. Value will not be set.",
                    desc.name, value, desc.min);
        return false;
    }
    m_store.string_values[id] = value;
    return true;
}

bool param_manager::set_bool_internal(param id, bool value, bool test_read_only) {
    param_desc desc;
    if (!check_setting_param(id, value_type::bool_type, desc, test_read_only)) return false;
    m_store.bool_values[id] = value;
    return true;
}

bool param_manager::set_int64_internal(param id, std::int64_t value, bool test_read_only) {
    param_desc desc;
    if (!check_setting_param(id, value_type::int_type, desc, test_read_only)) return false;
    const std::int64_t min = detail::scan_int_text(desc.min);
    const std::int64_t max = detail::scan_int_text(desc.max);
    std::int64_t stored = value;
    if (stored < min) {
        ZB_LOG_CORE(warning, "Setting <int> parameter <%s>: value <%zd> is less than minimum <%zd>. Value will be equal to minimum.",
                    desc.name, value, min);
        stored = min;
    }
    if (stored > max) {
        ZB_LOG_CORE(warning, "Setting <int> parameter <%s>: value <%zd> is greater than maximum <%zd>. Value will be equal to maximum.",
                    desc.name, value, max);
        stored = max;
    }
    m_store.int_values[id] = stored;
    return true;
}

bool param_manager::set_double_internal(param id, double value, bool test_read_only) {
    param_desc desc;
    if (!check_setting_param(id, value_type::double_type, desc, test_read_only)) return false;
    const double min = detail::scan_double_text(desc.min);
    const double max = detail::scan_double_text(desc.max);
    // A NaN fails both comparisons and is stored as it is.
    double stored = value;
    if (stored < min) {
        ZB_LOG_CORE(warning, "Setting <double> parameter <%s>: value <%f> is less than minimum <%f>. Value will be equal to minimum.",
                    desc.name, value, min);
        stored = min;
    }
    if (stored > max) {
        ZB_LOG_CORE(warning, "Setting <double> parameter <%s>: value <%f> is greater than maximum <%f>. Value will be equal to maximum.",
                    desc.name, value, max);
        stored = max;
    }
    m_store.double_values[id] = stored;
    return true;
}

bool param_manager::set_string(param id, const std::string& value) { return set_string_internal(id, value, true); }
bool param_manager::set_bool(param id, bool value) { return set_bool_internal(id, value, true); }
bool param_manager::set_int64(param id, std::int64_t value) { return set_int64_internal(id, value, true); }
bool param_manager::set_double(param id, double value) { return set_double_internal(id, value, true); }

bool param_manager::reset_to_default_value(param id) { return set_default_value_for(id, get_param_desc(id)); }

void param_manager::reset_all_to_default() {
    for (const auto& [id, desc] : m_desc_map) {
        if (id == 0 || !is_registered(desc)) continue;
        set_default_value_for(id, desc);
    }
}

bool param_manager::get_value_as_string(param id, std::string& out) {
    out.clear();
    const param_desc& desc = get_param_desc(id);
    switch (desc.type) {
        case value_type::string_type: out = get_string(id); return true;
        case value_type::bool_type: out = get_bool(id) ? "true" : "false"; return true;
        case value_type::int_type: out = std::to_string(get_int64(id)); return true;
        case value_type::double_type: out = std::to_string(get_double(id)); return true;
    }
    return false;
}

// State ----------------------------------------------------------------------

bool param_manager::config_file_exist() const {
    global_root* root = global_root::s_instance;
    fs::i_file_system* file_system = root != nullptr ? root->file_system() : nullptr;
    if (file_system == nullptr) return false;
    return file_system->access_to_file_or_dir(m_config_file_name, fs::access_mode::exists);
}

bool param_manager::is_debug_build() const { return m_debug_build; }
bool param_manager::is_filled_data() const { return m_filled_data; }
const std::string& param_manager::get_config_file_name() const { return m_config_file_name; }
const std::map<std::string, std::string>& param_manager::get_last_config_params() const {
    return m_last_config_params;
}

bool param_manager::forget_config_param(const std::string& name) { return m_last_config_params.erase(name) != 0; }

std::shared_ptr<param_store> param_manager::clone_store(std::function<bool(param)> filter) const {
    auto copy = std::make_shared<param_store>();
    copy->copy_data_from(m_store, std::move(filter));
    return copy;
}

}  // namespace zb::store
