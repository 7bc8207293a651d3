#pragma once
// zb::store::param_manager: the process-wide registry of parameters and their
// current values (the one implementation of i_param_manager, owned by the
// global root). Components register their descriptor tables once with
// merge_map, then read values by id through the typed getters. Values also
// come from the configuration file, a name -> value map and JSON messages;
// the manager writes configuration files, JSON and the log listing back out.
//
// Unknown ids resolve to the placeholder of id 0 ("un-known", read-only), so
// a refused read gives a neutral value and a refused write changes nothing,
// each with a warning in the log.
//
// Locking: one mutex serialises the bulk operations (reading the configuration
// file, JSON in and out, configuration text and the listing). Single reads and
// writes take no lock: writers must not race readers of the same manager; a
// component that wants stable values for its threads takes a clone_store.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/base/static_string.h"
#include "core/services/i_param_manager.h"
#include "core/store/param_desc.h"
#include "core/store/param_store.h"

namespace zb::store {

class param_manager : public i_param_manager {
public:
    // Name of the placeholder descriptor of id 0; any descriptor with this
    // name counts as not registered.
    static constexpr const char* unknown_name = "un-known";

    param_manager() = default;
    param_manager(const param_manager&) = delete;
    param_manager& operator=(const param_manager&) = delete;
    ~param_manager() override = default;

    bool init() override;
    // Registers a table; ids already registered are refused with a warning.
    // True when every row was newly registered with its default and its name.
    bool merge_map(const std::map<param, param_desc>& table) override;

    bool init_config(const std::string& file) override;
    const std::string& get_config_file_name() const override;
    const std::map<std::string, std::string>& get_last_config_params() const override;
    bool forget_config_param(const std::string& name) override;

    bool is_value_exist(param id, value_type type) const override;
    param get_inverse_param(const std::string& name) const override;
    param find_param(const std::string& name) const override;
    const std::string& get_param_name(param id) const override;
    const param_desc& get_param_desc(param id) const override;

    const std::string& get_string(param id) const override;
    bool get_bool(param id) const override;
    std::int32_t get_int(param id) const override;
    std::uint32_t get_uint(param id) const override;
    std::int64_t get_int64(param id) const override;
    double get_double(param id) const override;

    bool set_string(param id, const std::string& value) override;
    bool set_bool(param id, bool value) override;
    bool set_int64(param id, std::int64_t value) override;
    bool set_double(param id, double value) override;
    bool reset_to_default_value(param id) override;
    void reset_all_to_default() override;
    // The current value as text; doubles in fixed notation with six decimals.
    bool get_value_as_string(param id, std::string& out) override;

    bool config_file_exist() const override;
    bool is_debug_build() const override;
    bool is_filled_data() const override;

    void print_statistics() const override;
    void print_values(bool with_description) const override;
    void print_value(param id) const override;

    std::uint32_t set_values_from_json(const std::string& json) override;
    bool save_values_in_json(std::string& out, bool with_description, const std::set<param>& ids,
                             bool all) override;
    bool save_all_values_in_json(std::string& out, bool with_description) override;
    // Appends "name = value" lines (doubles as their shortest exact text).
    bool save_values_in_config_str(std::string& out, const std::set<param>& ids, bool all,
                                   bool with_description) override;
    // Writes through a temporary file and a rename, so a failed save leaves
    // an existing file as it was.
    bool save_config_file(const std::string& file, bool with_description, const std::set<param>& ids,
                          bool all) override;
    std::uint32_t set_values_from_str_map(const std::map<std::string, std::string>& values) override;
    std::shared_ptr<param_store> clone_store(std::function<bool(param)> filter) const override;
    // Texts naming key, value and type of every value refused since the last
    // clear because it did not read as its parameter's type.
    const std::vector<std::string>& get_refused_values() const override;
    // Texts naming key, value and range of every value given as text (the
    // configuration file, a name -> value map) since the last clear that read
    // as its type but lay outside its parameter's bounds; such a value is
    // stored clamped all the same.
    const std::vector<std::string>& get_out_of_range_values() const override;
    // The parameter names of those values, in the same order.
    const std::vector<std::string>& get_out_of_range_names() const override;
    void set_refuse_out_of_range(bool refuse) override { m_refuse_out_of_range = refuse; }
    // The names of the configuration file and of the name -> value maps
    // since the last clear that name no parameter ("scip_" names excepted).
    const std::vector<unknown_key>& get_unknown_keys() const override;
    // One text per key the last configuration file gives more than once,
    // naming both lines (the value of the later line is the one kept).
    const std::vector<std::string>& get_repeated_keys() const override;
    const std::vector<std::string>& get_refused_lines() const override;
    // Forgets the refused and out-of-range values and the unknown names.
    void clear_refused_values() override;
    // The registered name nearest to `name` (fewest edits) when it is close:
    // at most a third of the characters of `name` (at least one, never all
    // of them) edited.
    // Empty when no registered name is that close.
    std::string get_closest_name(const std::string& name) const override;

    // Registers the placeholder of id 0 (again, when called a second time).
    void init_default_param_map();
    // Stores the scanned default of `desc` under id (read-only test off).
    bool set_default_value_for(param id, const param_desc& desc);
    bool set_inverse_value_for(param id, const param_desc& desc);
    // Read check: the id is registered with this kind; reports unless silent.
    bool check_param(param id, value_type type, bool silent) const;
    // Write check; `out` receives a copy of the descriptor.
    bool check_setting_param(param id, value_type type, param_desc& out, bool test_read_only) const;
    bool set_string_internal(param id, const std::string& value, bool test_read_only);
    bool set_bool_internal(param id, bool value, bool test_read_only);
    bool set_int64_internal(param id, std::int64_t value, bool test_read_only);
    bool set_double_internal(param id, double value, bool test_read_only);
    // One listing line of a parameter (cut at 2042 characters).
    void print_one_value(param id, const param_desc& desc, static_string_t<2042>& line,
                         bool with_description) const;

    // Reads config_file_name; false when it is missing, empty or unreadable.
    bool parse_config_file();
    // Sets one parameter from text by its kind (read-only parameters refused).
    bool set_value_from_string(param id, const std::string& text);
    // True for options of the outside SCIP library ("scip_" prefix).
    static bool is_external_key(const std::string& name);

private:
    static bool is_registered(const param_desc& desc) { return desc.name != unknown_name; }
    // Configuration-file value text of a registered parameter; false for an
    // unknown kind.
    bool config_value_text(param id, const param_desc& desc, std::string& out) const;
    // Applies the lines of a configuration file; a UTF-8 byte order mark at
    // its start is skipped. Lines are numbered from 1 for the notes.
    void apply_config_text(const std::string& text);
    void apply_config_line(const std::string& line, unsigned long long line_number);
    // Notes a key the file gives on an earlier line too (get_repeated_keys).
    void note_config_key(const std::string& name, unsigned long long line);
    bool write_config_text(const std::string& file, const std::string& text);
    // Notes a number given as text for `desc` that lies outside its bounds.
    template <typename Number>
    // True when the value is outside min..max (and so noted).
    bool note_out_of_range(const param_desc& desc, const std::string& text, Number value, Number min, Number max);

    mutable std::mutex m_mutex;
    std::string m_config_file_name;
    bool m_filled_data = false;
    bool m_debug_build = false;
    std::map<param, param_desc> m_desc_map;
    std::map<std::string, param> m_inverse_map;
    std::map<std::string, std::string> m_last_config_params;
    std::vector<std::string> m_refused_values;
    bool m_refuse_out_of_range = false;
    std::vector<std::string> m_out_of_range_values;
    std::vector<std::string> m_out_of_range_names;
    std::vector<unknown_key> m_unknown_keys;
    std::vector<std::string> m_repeated_keys;
    std::vector<std::string> m_refused_lines;
    // The line each key of the configuration file was last given on.
    std::map<std::string, unsigned long long> m_config_key_lines;
    param_store m_store;
};

}  // namespace zb::store
