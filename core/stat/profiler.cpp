#include "core/stat/profiler.h"

#include <memory>

#include "core/base/stru.h"
#include "core/json/json_box.h"
#include "core/services/global_root.h"
#include "core/services/log.h"

namespace zb::stat {

namespace {

// Fills `child` with the values of `unit`: texts, then integers, then reals,
// each group in key order; keys without a value are left out.
void fill_record(json_box& child, const statistical_unit& unit) {
    for (std::size_t id = 0; id < sst_count; ++id) {
        const auto found = unit.str_values.find(static_cast<sst>(id));
        if (found != unit.str_values.end()) child.set_string(c_sst_name[id], found->second);
    }
    for (std::size_t id = 0; id < ist_count; ++id) {
        const auto found = unit.int_values.find(static_cast<ist>(id));
        if (found != unit.int_values.end()) child.set_int64(c_ist_name[id], found->second);
    }
    for (std::size_t id = 0; id < dst_count; ++id) {
        const auto found = unit.double_values.find(static_cast<dst>(id));
        if (found != unit.double_values.end()) child.set_double(c_dst_name[id], found->second);
    }
}

}  // namespace

const std::string& statistical_unit::get(sst key) const {
    static const std::string s_empty;
    const auto found = str_values.find(key);
    return found != str_values.end() ? found->second : s_empty;
}

const statistical_unit& profiler::get_stat(const std::string& name) const {
    for (const statistical_unit& unit : m_units)
        if (unit.name == name) return unit;
    static const statistical_unit s_invalid_stat_unit;
    return s_invalid_stat_unit;
}

statistical_unit& profiler::stat(const std::string& name) {
    for (statistical_unit& unit : m_units)
        if (unit.name == name) return unit;
    m_units.emplace_back(name, true);
    return m_units.back();
}

bool profiler::save_to_file(const std::string& directory, const std::string& prefix, const std::string& tag) const {
    if (directory.empty()) {
        ZB_LOG_CORE(warning, "File path for statistics saving is empty.");
        return false;
    }

    json_box root;
    for (const statistical_unit& unit : m_units) {
        if (unit.name != "input_model" && unit.name != "application" && unit.name != tag) continue;
        json_box child;
        fill_record(child, unit);
        root.add_child(unit.name, child);
    }
    std::string text;
    // A record that cannot be printed (a text that is not valid UTF-8) has
    // been reported by the box; writing an empty file instead would pass for
    // a saved one.
    if (!root.get_dump(text)) return false;

    const statistical_unit& input_model = get_stat("input_model");
    if (!input_model.valid) {
        ZB_LOG_CORE(error, "Unable to get tag <%s> for statistics file.", "input_model");
        return false;
    }
    const std::string& lp_file = input_model.get(sst::lp_file);
    std::string file_name;
    if (!stru::get_file_name_without_ext(lp_file, file_name)) {
        ZB_LOG_CORE(warning, "Failed to get file name from path: <%s>", lp_file);
        return false;
    }

    std::string path = directory;
    if (path.back() != '/') path += '/';
    if (!prefix.empty()) path += prefix + "_";
    path += file_name + ".json";

    global_root* groot = global_root::s_instance;
    fs::i_file_system* file_system = groot != nullptr ? groot->file_system() : nullptr;
    std::shared_ptr<fs::i_file> file = file_system != nullptr ? file_system->open_write_file(path) : nullptr;
    if (file == nullptr || !file->is_open()) {
        ZB_LOG_CORE(warning, "Failed to open statistics file <%s> for writing", path);
        return false;
    }
    // The text counts as saved only once it has left the stream's buffer and
    // the file has closed without error.
    const bool written = file->write_buf(text.data(), text.size()) == text.size();
    const bool flushed = written && file->flush();
    const bool closed = file->close();
    if (!written || !flushed || !closed) {
        ZB_LOG_CORE(error, "Cannot write data in statistics file: <%s>", path);
        return false;
    }
    ZB_LOG_CORE(notice, "statistics file : saved in JSON format <%s>", path);
    return true;
}

}  // namespace zb::stat
