#include "core/json/json_box.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/base/stru.h"
#include "core/services/log.h"

namespace zb {

namespace {

using json = nlohmann::ordered_json;

// Finds the first text in `text` that is not well-formed UTF-8 and describes
// it as the library's printer would ("invalid UTF-8 byte at index ..." or
// "incomplete UTF-8 string; last byte: ..."). Empty when the text is valid.
std::string utf8_fault(const std::string& text) {
    auto hex = [](unsigned char byte) {
        static const char digits[] = "0123456789ABCDEF";
        return std::string{digits[byte >> 4], digits[byte & 15]};
    };
    const stru::utf8_check check = stru::check_utf8(text.data(), text.size());
    if (check.valid == text.size()) return {};
    if (check.truncated) return "incomplete UTF-8 string; last byte: 0x" + hex(static_cast<unsigned char>(text.back()));
    return "invalid UTF-8 byte at index " + std::to_string(check.fault) + ": 0x" +
           hex(static_cast<unsigned char>(text[check.fault]));
}

// The first UTF-8 fault among the names and texts of `value`, in print order.
std::string first_utf8_fault(const json& value) {
    if (value.is_string()) return utf8_fault(value.get_ref<const std::string&>());
    if (value.is_object()) {
        for (const auto& member : value.items()) {
            std::string fault = utf8_fault(member.key());
            if (fault.empty()) fault = first_utf8_fault(member.value());
            if (!fault.empty()) return fault;
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            std::string fault = first_utf8_fault(element);
            if (!fault.empty()) return fault;
        }
    }
    return {};
}

// Logs under module core with the given operation name, for messages written
// by a shared helper on behalf of the operation the caller asked for.
template <typename... Args>
void log_as(logs::level_type level, const char* function, int line, const char* format, const Args&... args) {
    logs::log_print(level, logs::module_type::core, 0, function, line,
                    [&]() -> const char* { return ssb(format, args...).c_str(); });
}

}  // namespace

json_box::json_box() : m_value(std::make_unique<value_type>()) {}

json_box::json_box(const std::string& text) { parse(text); }

json_box::~json_box() = default;
json_box::json_box(json_box&&) noexcept = default;
json_box& json_box::operator=(json_box&&) noexcept = default;

bool json_box::create() {
    m_value = std::make_unique<value_type>();
    return true;
}

void json_box::destroy() { m_value.reset(); }

bool json_box::parse(const std::string& text) {
    m_value.reset();
    value_type parsed = value_type::parse(text, nullptr, false, false);
    if (parsed.is_discarded()) {
        ZB_LOG_CORE(error, "JSON format error! Message: %s", text);
        return false;
    }
    m_value = std::make_unique<value_type>(std::move(parsed));
    return true;
}

const json_box::value_type* json_box::find_member(const std::string& key, bool quiet) const {
    // Written as the messages of check, which every getter runs first.
    if (m_value == nullptr) {
        log_as(logs::level_type::error, "check", __LINE__, "Json system is invalid!");
        return nullptr;
    }
    const auto found = m_value->is_object() ? m_value->find(key) : m_value->end();
    if (found == m_value->end()) {
        if (!quiet) log_as(logs::level_type::warning, "check", __LINE__, "Json: key <%s> not found!", key);
        return nullptr;
    }
    if (found->is_null()) {
        if (!quiet) log_as(logs::level_type::warning, "check", __LINE__, "Json: key <%s> is null!", key);
        return nullptr;
    }
    return &*found;
}

bool json_box::check(const std::string& key, bool quiet) const { return find_member(key, quiet) != nullptr; }

bool json_box::get_key_list(std::vector<std::string>& keys) const {
    keys.clear();
    if (m_value == nullptr) {
        ZB_LOG_CORE(error, "Json system is invalid!");
        return false;
    }
    if (m_value->is_object()) {
        for (const auto& member : m_value->items()) keys.push_back(member.key());
    } else if (m_value->is_array()) {
        for (std::size_t i = 0; i < m_value->size(); ++i) keys.push_back(std::to_string(i));
    } else if (!m_value->is_null()) {
        keys.emplace_back();
    }
    return !keys.empty();
}

bool json_box::get_string(const std::string& key, std::string& out, bool quiet) const {
    const value_type* member = find_member(key, quiet);
    if (member == nullptr) return false;
    if (!member->is_string()) {
        ZB_LOG_CORE(warning, "Json: type of key <%s> is not string!", key);
        return false;
    }
    out = member->get_ref<const std::string&>();
    return true;
}

bool json_box::get_int(const std::string& key, int& out, bool quiet) const {
    const value_type* member = find_member(key, quiet);
    if (member == nullptr) return false;
    if (member->is_number_unsigned()) {
        out = static_cast<int>(member->get<std::uint64_t>());
        return true;
    }
    if (member->is_number_integer()) {
        out = static_cast<int>(member->get<std::int64_t>());
        return true;
    }
    if (member->is_string()) {
        const std::string& text = member->get_ref<const std::string&>();
        bool error = false;
        out = stru::scan_int(text, error);
        if (error) ZB_LOG_CORE(warning, "Json: in key <%s> value <%s> is not integer!", key, text);
        return !error;
    }
    ZB_LOG_CORE(warning, "Json: type of key <%s> is not integer!", key);
    return false;
}

bool json_box::get_uint(const std::string& key, unsigned& out, bool quiet) const {
    const value_type* member = find_member(key, quiet);
    if (member == nullptr) return false;
    if (member->is_number_unsigned()) {
        out = static_cast<unsigned>(member->get<std::uint64_t>());
        return true;
    }
    if (member->is_number_integer()) {
        out = static_cast<unsigned>(member->get<std::int64_t>());
        return true;
    }
    if (member->is_string()) {
        const std::string& text = member->get_ref<const std::string&>();
        bool error = false;
        out = stru::scan_number<unsigned int>(text, error);
        if (error) ZB_LOG_CORE(warning, "Json: in key <%s> value <%s> is not (un-signed) integer!", key, text);
        return !error;
    }
    ZB_LOG_CORE(warning, "Json: type of key <%s> is not integer!", key);
    return false;
}

bool json_box::get_int64(const std::string& key, long long& out, bool quiet) const {
    const value_type* member = find_member(key, quiet);
    if (member == nullptr) return false;
    if (member->is_number_unsigned()) {
        out = static_cast<long long>(member->get<std::uint64_t>());
        return true;
    }
    if (member->is_number_integer()) {
        out = static_cast<long long>(member->get<std::int64_t>());
        return true;
    }
    if (member->is_string()) {
        const std::string& text = member->get_ref<const std::string&>();
        bool error = false;
        out = stru::scan_int64(text, error);
        if (error)
            ZB_LOG_CORE(warning, "Json: in key <%s> value <%s> is not (un-signed) 64-bit-integer !", key, text);
        return !error;
    }
    ZB_LOG_CORE(warning, "Json: type of key <%s> is not big integer!", key);
    return false;
}

bool json_box::get_double(const std::string& key, double& out, bool quiet) const {
    const value_type* member = find_member(key, quiet);
    if (member == nullptr) return false;
    if (member->is_number_float()) {
        out = member->get<double>();
        return true;
    }
    if (member->is_string()) {
        const std::string& text = member->get_ref<const std::string&>();
        bool error = false;
        out = stru::scan_double(text, error);
        if (error) ZB_LOG_CORE(warning, "Json: in key <%s> value <%s> is not double!", key, text);
        return !error;
    }
    ZB_LOG_CORE(warning, "Json: type of key <%s> is not double!", key);
    return false;
}

bool json_box::get_bool(const std::string& key, bool& out, bool quiet) const {
    const value_type* member = find_member(key, quiet);
    if (member == nullptr) return false;
    if (member->is_boolean()) {
        out = member->get<bool>();
        return true;
    }
    if (member->is_string()) {
        const std::string& text = member->get_ref<const std::string&>();
        bool error = false;
        out = stru::scan_bool(text, error);
        if (error) ZB_LOG_CORE(warning, "Json: in key <%s> value <%s> is not boolean!", key, text);
        return !error;
    }
    ZB_LOG_CORE(warning, "Json: type of key <%s> is not boolean!", key);
    return false;
}

bool json_box::get_int_array(const std::string& key, zb::zb_vector<int>& out, bool quiet) const {
    const value_type* member = find_member(key, quiet);
    if (member == nullptr) return false;
    bool convertible = member->is_array();
    zb::zb_vector<int> values;
    if (convertible) {
        values.reserve(member->size());
        for (const auto& element : *member) {
            if (element.is_number_unsigned()) {
                values.push_back(static_cast<int>(element.get<std::uint64_t>()));
            } else if (element.is_number_integer()) {
                values.push_back(static_cast<int>(element.get<std::int64_t>()));
            } else if (element.is_number_float() && std::isfinite(element.get<double>()) &&
                       std::fabs(element.get<double>()) < 2147483648.0) {
                values.push_back(static_cast<int>(element.get<double>()));
            } else {
                // Texts, booleans, nested values and reals outside the
                // range of int have no integer meaning.
                convertible = false;
                break;
            }
        }
    }
    if (!convertible) {
        ZB_LOG_CORE(warning, "Json: type of key <%s> is not int array!", key);
        return false;
    }
    out = std::move(values);
    return true;
}

bool json_box::get_str_array(const std::string& key, std::vector<std::string>& out, bool quiet) const {
    const value_type* member = find_member(key, quiet);
    if (member == nullptr) return false;
    bool convertible = member->is_array();
    std::vector<std::string> values;
    if (convertible) {
        values.reserve(member->size());
        for (const auto& element : *member) {
            if (!element.is_string()) {
                convertible = false;
                break;
            }
            values.push_back(element.get_ref<const std::string&>());
        }
    }
    if (!convertible) {
        ZB_LOG_CORE(warning, "Json: type of key <%s> is not string array!", key);
        return false;
    }
    out = std::move(values);
    return true;
}

json_box::value_type* json_box::object_root(const std::string& key, const char* function) {
    if (m_value == nullptr) {
        log_as(logs::level_type::error, function, __LINE__, "Json system is invalid!");
        return nullptr;
    }
    if (m_value->is_null()) *m_value = value_type::object();
    if (!m_value->is_object()) {
        // Members can only be set on an object: an array or a scalar root is
        // left as it is.
        log_as(logs::level_type::error, function, __LINE__, "Json: root is not an object, key <%s> not set!", key);
        return nullptr;
    }
    return m_value.get();
}

bool json_box::set_string(const std::string& key, const std::string& value) {
    value_type* root = object_root(key, __func__);
    if (root == nullptr) return false;
    (*root)[key] = value;
    return true;
}

bool json_box::set_int64(const std::string& key, long long value) {
    value_type* root = object_root(key, __func__);
    if (root == nullptr) return false;
    (*root)[key] = static_cast<std::int64_t>(value);
    return true;
}

bool json_box::set_double(const std::string& key, double value) {
    value_type* root = object_root(key, __func__);
    if (root == nullptr) return false;
    (*root)[key] = value;
    return true;
}

bool json_box::set_bool(const std::string& key, bool value) {
    value_type* root = object_root(key, __func__);
    if (root == nullptr) return false;
    (*root)[key] = value;
    return true;
}

bool json_box::set_int_array(const std::string& key, const zb::zb_vector<int>& values) {
    value_type* root = object_root(key, __func__);
    if (root == nullptr) return false;
    value_type array = value_type::array();
    for (int value : values) array.push_back(static_cast<std::int64_t>(value));
    (*root)[key] = std::move(array);
    return true;
}

bool json_box::set_str_array(const std::string& key, const std::vector<std::string>& values) {
    value_type* root = object_root(key, __func__);
    if (root == nullptr) return false;
    value_type array = value_type::array();
    for (const std::string& value : values) array.push_back(value);
    (*root)[key] = std::move(array);
    return true;
}

bool json_box::add_child(const std::string& key, const json_box& child) {
    if (child.m_value == nullptr) {
        ZB_LOG_CORE(error, "Json system is invalid!");
        return false;
    }
    value_type copy = *child.m_value;  // copied first: the child may be this box
    value_type* root = object_root(key, __func__);
    if (root == nullptr) return false;
    (*root)[key] = std::move(copy);
    return true;
}

bool json_box::push_back(const json_box& item) {
    if (m_value == nullptr || item.m_value == nullptr) {
        ZB_LOG_CORE(error, "Json system is invalid!");
        return false;
    }
    value_type copy = *item.m_value;
    if (m_value->is_null()) *m_value = value_type::array();
    if (!m_value->is_array()) {
        ZB_LOG_CORE(error, "Json: root is not an array, item not appended!");
        return false;
    }
    m_value->push_back(std::move(copy));
    return true;
}

bool json_box::get_dump(std::string& out) const {
    if (m_value == nullptr) {
        ZB_LOG_CORE(error, "Json system is invalid!");
        return false;
    }
    // The printer is told to replace bad bytes so that it can never throw; a
    // text that is not valid UTF-8 is found beforehand and refused.
    const std::string fault = first_utf8_fault(*m_value);
    if (!fault.empty()) {
        const auto failure = nlohmann::detail::type_error::create(316, fault, nullptr);
        ZB_LOG_CORE(error, "Json dump error: %s", failure.what());
        return false;
    }
    out = m_value->dump(4, ' ', false, value_type::error_handler_t::replace);
    return !out.empty();
}

}  // namespace zb
