#include "model/var_mapping.h"

#include "core/base/ssb.h"
#include "core/base/static_string.h"

namespace zb {

void var_mapping::add_var(const std::string& name, u64 number) {
    std::lock_guard<std::mutex> lock(mutex);
    var_map[name] = number;
    if (number > max_number) max_number = number;
}

void var_mapping::set_var_map(const std::unordered_map<std::string, u64>& map) {
    std::lock_guard<std::mutex> lock(mutex);
    if (map.empty()) return;
    if (&map != &var_map) {
        var_map = map;
        var_map.max_load_factor(map.max_load_factor());
    }
    max_number = var_map.size() - 1;
}

zb::u64 var_mapping::get_serial_count() const {
    std::lock_guard<std::mutex> lock(mutex);
    return var_map.size();
}

void var_mapping::clear_data() {
    std::lock_guard<std::mutex> lock(mutex);
    var_map.clear();
    inverse_map.clear();
    max_number = 0;
}

bool var_mapping::build_inverse_map() {
    std::lock_guard<std::mutex> lock(mutex);
    const u64 size = var_map.size();
    if (size == 0 || size != max_number + 1) return false;
    // After set_var_map the size test passes whatever numbers the map holds;
    // a number outside the map would have no entry to go to.
    for (const auto& entry : var_map) {
        if (entry.second >= size) return false;
    }
    inverse_map.resize(size);
    for (const auto& entry : var_map) inverse_map[entry.second] = entry.first;
    return true;
}

bool var_mapping::check_inverse_map() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (inverse_map.empty()) return false;
    for (const std::string& name : inverse_map) {
        if (name.empty()) return false;
    }
    return true;
}

bool var_mapping::get_var_index_name(u64 number, std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (number >= inverse_map.size()) {
        name.clear();
        return false;
    }
    name = inverse_map[number];
    return true;
}

void var_mapping::to_string(std::string& text, bool by_number) const {
    zb::us_string line;
    if (by_number) {
        for (std::size_t k = 0; k < inverse_map.size(); ++k) {
            line.set(zb::ssb("%zu = %s\n", k, inverse_map[k]).c_str());
            text += line.c_str();
        }
        return;
    }
    for (const auto& entry : var_map) {
        line.set(zb::ssb("%s = %llu\n", entry.first, static_cast<unsigned long long>(entry.second)).c_str());
        text += line.c_str();
    }
}

}  // namespace zb
