#pragma once
// Parameter store service: registered tables, typed values by id, the
// configuration file and JSON messages.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/services/types.h"

namespace zb::store {

// A name met in the configuration file or in a name -> value map that names
// no parameter, so nothing was set for it.
struct unknown_key {
    std::string name;
    std::string file;  // the configuration file; empty for a name -> value map
};

class i_param_manager {
public:
    virtual bool init() = 0;
    virtual bool merge_map(const std::map<param, param_desc>& table) = 0;
    virtual bool init_config(const std::string& file) = 0;
    virtual const std::string& get_config_file_name() const = 0;
    virtual const std::map<std::string, std::string>& get_last_config_params() const = 0;
    // Drops a name from that map, so a key of the outside library that was
    // refused is not passed on; false when the map does not hold it.
    virtual bool forget_config_param(const std::string& name) = 0;
    virtual bool is_value_exist(param id, value_type type) const = 0;
    virtual param get_inverse_param(const std::string& name) const = 0;
    // The id of the parameter `name` where one is registered, else 0 without
    // a warning: for a name that only some components have.
    virtual param find_param(const std::string& name) const = 0;
    virtual const std::string& get_param_name(param id) const = 0;
    virtual const param_desc& get_param_desc(param id) const = 0;
    virtual const std::string& get_string(param id) const = 0;
    virtual bool get_bool(param id) const = 0;
    virtual std::int32_t get_int(param id) const = 0;
    virtual std::uint32_t get_uint(param id) const = 0;
    virtual std::int64_t get_int64(param id) const = 0;
    virtual double get_double(param id) const = 0;
    virtual bool set_string(param id, const std::string& value) = 0;
    virtual bool set_bool(param id, bool value) = 0;
    virtual bool set_int64(param id, std::int64_t value) = 0;
    virtual bool set_double(param id, double value) = 0;
    virtual bool reset_to_default_value(param id) = 0;
    virtual void reset_all_to_default() = 0;
    virtual bool get_value_as_string(param id, std::string& out) = 0;
    virtual bool config_file_exist() const = 0;
    virtual bool is_debug_build() const = 0;
    virtual bool is_filled_data() const = 0;
    virtual void print_statistics() const = 0;
    virtual void print_values(bool with_description) const = 0;
    virtual void print_value(param id) const = 0;
    virtual std::uint32_t set_values_from_json(const std::string& json) = 0;
    virtual bool save_values_in_json(std::string& out, bool with_description, const std::set<param>& ids,
                                     bool all) = 0;
    virtual bool save_all_values_in_json(std::string& out, bool with_description) = 0;
    virtual bool save_values_in_config_str(std::string& out, const std::set<param>& ids, bool all,
                                           bool with_description) = 0;
    virtual bool save_config_file(const std::string& file, bool with_description, const std::set<param>& ids,
                                  bool all) = 0;
    virtual std::uint32_t set_values_from_str_map(const std::map<std::string, std::string>& values) = 0;
    virtual std::shared_ptr<param_store> clone_store(std::function<bool(param)> filter) const = 0;
    virtual const std::vector<std::string>& get_refused_values() const = 0;
    virtual const std::vector<std::string>& get_out_of_range_values() const = 0;
    virtual const std::vector<std::string>& get_out_of_range_names() const = 0;
    virtual const std::vector<unknown_key>& get_unknown_keys() const = 0;
    // One text per key the last configuration file gives more than once,
    // naming both lines.
    virtual const std::vector<std::string>& get_repeated_keys() const = 0;
    // One text per line of the last configuration file that is no setting
    // (no "=" in it), naming the line: the file is refused for it.
    virtual const std::vector<std::string>& get_refused_lines() const = 0;
    virtual void clear_refused_values() = 0;
    // While on, a number read from text (keys, a configuration file) outside
    // its parameter's range is not stored at all (the parameter keeps its
    // value, the log says so), rather than stored at the nearest limit; the
    // value is noted among the out-of-range ones all the same.
    virtual void set_refuse_out_of_range(bool refuse) { (void)refuse; }
    virtual std::string get_closest_name(const std::string& name) const = 0;
    virtual ~i_param_manager() = default;
};

// The text that reports an unknown name, with the closest registered name
// when there is one: "unknown parameter <name>[ in the configuration file
// <file>][; the closest registered one is <closest>]".
inline std::string unknown_key_text(const i_param_manager& params, const unknown_key& unknown) {
    std::string text = "unknown parameter <" + unknown.name + ">";
    if (!unknown.file.empty()) text += " in the configuration file <" + unknown.file + ">";
    const std::string closest = params.get_closest_name(unknown.name);
    if (!closest.empty()) text += "; the closest registered one is <" + closest + ">";
    return text;
}

}  // namespace zb::store
