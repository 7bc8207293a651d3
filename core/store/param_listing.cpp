// The parameter listing written into the log.

#include <cmath>

#include "core/services/log.h"
#include "core/store/param_manager.h"
#include "core/store/value_text.h"

namespace zb::store {

void param_manager::print_one_value(param id, const param_desc& desc, static_string_t<2042>& line,
                                    bool with_description) const {
    std::string marker = with_description ? std::string(8, ' ') : std::string();
    bool changed = false;
    switch (desc.type) {
        case value_type::bool_type: changed = get_bool(id) != detail::scan_bool_text(desc.default_value); break;
        case value_type::int_type: changed = get_int64(id) != detail::scan_int_text(desc.default_value); break;
        case value_type::double_type: {
            const double value = get_double(id);
            const double default_value = detail::scan_double_text(desc.default_value);
            changed = std::isnan(value) || std::isnan(default_value) || value != default_value;
            break;
        }
        case value_type::string_type:
            // An empty default never shows the marker.
            changed = !desc.default_value.empty() && get_string(id) != desc.default_value;
            break;
    }
    if (changed) marker = ssb("(%s)%s", desc.default_value, "*").c_str();

    const int index = static_cast<int>(id);
    switch (desc.type) {
        case value_type::bool_type:
            line.combine("[%4d] %-32s = %-10s %s", index, desc.name, get_bool(id) ? "true" : "false", marker);
            break;
        case value_type::string_type:
            line.combine("[%4d] %-32s = %-10s %s", index, desc.name, get_string(id), marker);
            break;
        case value_type::int_type:
            line.combine("[%4d] %-32s = %-10zd %s   [%s, %s]", index, desc.name, get_int64(id), marker, desc.min,
                         desc.max);
            break;
        case value_type::double_type:
            line.combine("[%4d] %-32s = %-10g %s   [%s, %s]", index, desc.name, get_double(id), marker, desc.min,
                         desc.max);
            break;
        default: line.clear(); break;
    }
    if (with_description) {
        line.append("\t# ");
        line.append(desc.description);
    }
}

void param_manager::print_values(bool with_description) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string rule(100, '-');
    ZB_LOG_CORE(info, "Parameter values (count = %d):", static_cast<int>(m_desc_map.size()));
    ZB_LOG_CORE(info, "%s",
                "[index] <name>                          = <value>    (default_value)*=<changed> [min, max] # "
                "description");
    ZB_LOG_CORE(info, "%s", rule);
    static_string_t<2042> line;
    for (const auto& [id, desc] : m_desc_map) {
        if (id == 0 || !is_registered(desc)) continue;
        print_one_value(id, desc, line, with_description);
        ZB_LOG_CORE(info, "%s", line);
    }
    ZB_LOG_CORE(info, "%s", rule);
    print_statistics();
}

void param_manager::print_value(param id) const {
    const param_desc& desc = get_param_desc(id);
    if (!is_registered(desc)) return;
    static_string_t<2042> line;
    print_one_value(id, desc, line, false);
    ZB_LOG_CORE(info, "%s", line);
}

void param_manager::print_statistics() const {
    ZB_LOG_CORE(info,
                "Statistics of Parameter Manager values (amount): key params:[%d], string values:<%d>, int "
                "values:<%d>, bool values:<%d>, double values:<%d>. Last raw params:<%d>",
                static_cast<int>(m_desc_map.size()), static_cast<int>(m_store.string_values.size()),
                static_cast<int>(m_store.int_values.size()), static_cast<int>(m_store.bool_values.size()),
                static_cast<int>(m_store.double_values.size()), static_cast<int>(m_last_config_params.size()));
}

}  // namespace zb::store
