// Parameters from and to outside text: the configuration file, the
// name -> value map and JSON messages.

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <type_traits>
#include <vector>

#include "core/base/chars.h"
#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/json/json_box.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/store/param_manager.h"
#include "core/store/value_text.h"

namespace zb::store {

namespace {

// Null when no root is set up or the root has no file system; callers test for it and treat it as
// a file that cannot be opened or is not there.
fs::i_file_system* file_system_service() {
    global_root* root = global_root::s_instance;
    return root != nullptr ? root->file_system() : nullptr;
}

using zb::is_blank;

// The text without the blanks the number readers allow around it.
std::string trim_copy(const std::string& text) {
    // Used for messages only; the readers get the text as given. "  7 " leaves begin at 2 and end
    // at 3, giving "7". A text of blanks alone leaves both at its end, giving an empty text.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

bool param_manager::is_external_key(const std::string& name) {
    return name.size() >= 5 && name.compare(0, 5, "scip_") == 0;
}

bool param_manager::init_config(const std::string& file) {
    // Stored first, because parse_config_file and the messages about single lines read the name
    // from the member.
    m_config_file_name = file;
    return parse_config_file();
}

// Reads the text by the parameter's type and then stores it through the typed setter. False means
// that the value was not taken; the reason goes into m_refused_values for a wrong word or an
// unreadable text, and into m_out_of_range_values for a number refused for its limits. An attempt
// on a read-only parameter is only logged.
bool param_manager::set_value_from_string(param id, const std::string& text) {
    const param_desc& desc = get_param_desc(id);
    if (desc.read_only) {
        ZB_LOG_CORE(warning, "Parameter <%s>(%d) has read_only mode.", desc.name, static_cast<int>(id));
        return false;
    }
    // A text that does not read as the parameter's type is refused whole:
    // guessing a value (0, false, the leading digits) would run with
    // something the caller did not ask for.
    bool read = false;
    bool stored = false;
    switch (desc.type) {
        case value_type::string_type:
            if (!is_listed_word(desc.words, text, desc.words_any_case)) {
                // The component would read another word as one of its own.
                const std::string problem =
                    value_refusal(desc.name, text, "it takes one of " + listed_words_text(desc.words));
                ZB_LOG_CORE(error, "Setting parameter: %s. Value will not be set.", problem);
                m_refused_values.push_back(problem);
                return false;
            }
            return set_string_internal(id, text, false);
        case value_type::bool_type: {
            bool value = false;
            read = detail::read_bool_text(text, value);
            stored = read && set_bool_internal(id, value, false);
            break;
        }
        case value_type::int_type: {
            std::int64_t value = 0;
            read = detail::read_int_text(text, value);
            // The limits are texts in the description and are read on each call. note_out_of_range
            // stands before m_refuse_out_of_range in the condition because it also records the
            // value: without refusal, the value is still noted and then goes on to
            // set_int64_internal.
            if (read &&
                note_out_of_range(desc, text, value, detail::scan_int_text(desc.min),
                                  detail::scan_int_text(desc.max)) &&
                m_refuse_out_of_range) {
                // back() is the entry that note_out_of_range has just added.
                ZB_LOG_CORE(warning, "Setting parameter: %s. Value will not be set.", m_out_of_range_values.back());
                return false;
            }
            stored = read && set_int64_internal(id, value, false);
            break;
        }
        case value_type::double_type: {
            double value = 0.0;
            read = detail::read_double_text(text, value);
            if (read &&
                note_out_of_range(desc, text, value, detail::scan_double_text(desc.min),
                                  detail::scan_double_text(desc.max)) &&
                m_refuse_out_of_range) {
                ZB_LOG_CORE(warning, "Setting parameter: %s. Value will not be set.", m_out_of_range_values.back());
                return false;
            }
            stored = read && set_double_internal(id, value, false);
            break;
        }
    }
    if (!read) {
        const std::string problem = "invalid value <" + text + "> for parameter <" + desc.name + "> of type <" +
                                    value_type_name(desc.type) + ">";
        ZB_LOG_CORE(error, "Setting parameter: %s. Value will not be set.", problem);
        m_refused_values.push_back(problem);
    }
    return stored;
}

template <typename Number>
bool param_manager::note_out_of_range(const param_desc& desc, const std::string& text, Number value, Number min,
                                      Number max) {
    // True is returned when the value lies outside min to max, both ends belonging to the range.
    // With limits 1 and 8, 8 passes and 9 is noted. The test asks for being inside, so a NaN, for
    // which both comparisons fail, would count as outside.
    if (value >= min && value <= max) return false;
    const auto number_text = [](Number number) {
        if constexpr (std::is_integral_v<Number>) {
            return std::to_string(number);
        } else {
            // std::to_string would print six decimals and show a limit of 1e-9 as 0.000000.
            return detail::shortest_double_text(number);
        }
    };
    const char* kind = std::is_integral_v<Number> ? "an integer" : "a number";
    // The two lists grow together: entry i of the names belongs to entry i of the messages, and
    // clear_refused_values empties both.
    m_out_of_range_names.push_back(desc.name);
    m_out_of_range_values.push_back(
        value_refusal(desc.name, trim_copy(text),
                      std::string("it takes ") + kind + " from " + number_text(min) + " to " + number_text(max)));
    return true;
}

const std::vector<std::string>& param_manager::get_refused_values() const { return m_refused_values; }

const std::vector<std::string>& param_manager::get_out_of_range_values() const { return m_out_of_range_values; }

const std::vector<std::string>& param_manager::get_out_of_range_names() const { return m_out_of_range_names; }

const std::vector<unknown_key>& param_manager::get_unknown_keys() const { return m_unknown_keys; }

const std::vector<std::string>& param_manager::get_repeated_keys() const { return m_repeated_keys; }

const std::vector<std::string>& param_manager::get_refused_lines() const { return m_refused_lines; }

// Leaves the repeated keys and refused lines alone: they describe one configuration text and are
// emptied when apply_config_text starts on the next.
void param_manager::clear_refused_values() {
    m_refused_values.clear();
    m_out_of_range_values.clear();
    m_out_of_range_names.clear();
    m_unknown_keys.clear();
}

namespace {

// Edit distance (insertions, deletions, substitutions) of two short texts.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    // One row of the distance table is enough: before step i, row[j] is the distance from the
    // first i - 1 characters of a to the first j of b. The first row counts pure insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the value of the previous row here and becomes the diagonal of
            // the next column, so it is saved before it is overwritten. For "ab" and "b" the row
            // goes from 0 1 to 1 1 and then to 2 1, giving distance 1.
            const std::size_t above = row[j];
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string param_manager::get_closest_name(const std::string& name) const {
    // A name counts as close when at most a third of the given name's
    // characters (at least one, never all of them) must change: a slip of
    // the hand, not another word that shares a few letters.
    if (name.size() < 2) return {};
    // For "log_tme", 7 / 3 gives a limit of 2, and log_time is at distance 1. Names of two to five
    // characters get a limit of 1.
    const std::size_t limit = std::max<std::size_t>(1, name.size() / 3);
    std::string best;
    // One above the limit, so the strict comparison below accepts only distances within it; an
    // empty result means that nothing was close. Among equals the first in map order stays.
    std::size_t best_distance = limit + 1;
    for (const auto& entry : m_inverse_map) {
        if (entry.second == 0) continue;
        const std::size_t distance = edit_distance(name, entry.first);
        if (distance < best_distance) {
            best_distance = distance;
            best = entry.first;
        }
    }
    return best;
}

// Configuration file ---------------------------------------------------------

bool param_manager::parse_config_file() {
    // Held for the whole load. m_mutex is a plain std::mutex, so nothing called from here, the
    // typed setters included, may lock it again.
    std::lock_guard<std::mutex> lock(m_mutex);
    fs::i_file_system* file_system = file_system_service();
    // A missing file is not an error: the caller just has no configuration.
    if (file_system == nullptr ||
        !file_system->access_to_file_or_dir(m_config_file_name, fs::access_mode::exists)) {
        return false;
    }
    std::shared_ptr<fs::i_file> file = file_system->open_read_file(m_config_file_name);
    if (!file || !file->is_open() || file->get_file_size() == 0) {
        ZB_LOG_CORE(warning, "Unable to open and read CFG file: <%s>", m_config_file_name);
        return false;
    }
    std::string text;
    const std::uint64_t size = file->get_file_size();
    bool complete = false;
    try {
        text.resize(size);
        // A short read counts as a failure, since the settings at the end of the file would
        // otherwise be dropped unnoticed.
        complete = file->read_buf(text.data(), size) == size;
    } catch (const std::exception&) {
        // A size no text can hold (not a regular file): nothing was read.
        complete = false;
    }
    if (!complete) {
        ZB_LOG_CORE(warning, "Unable to read all bytes from file: <%s>", m_config_file_name);
        return false;
    }
    // Cleared only once the whole text is in memory, so a failed load leaves the values of the one
    // before. The result is true even if single lines are refused; those are found in
    // get_refused_lines.
    m_last_config_params.clear();
    apply_config_text(text);
    m_filled_data = true;
    return true;
}

void param_manager::apply_config_text(const std::string& text) {
    m_repeated_keys.clear();
    m_refused_lines.clear();
    m_config_key_lines.clear();
    // A UTF-8 byte order mark (editors write one) is no part of the first key.
    unsigned long long position = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::string line;
    unsigned long long line_breaks = 0;
    unsigned long long line_feeds = 0;  // before `position`
    while (position < text.size()) {
        // The line's number: one past the line feeds before its first character.
        unsigned long long leading = 0;
        const unsigned long long next =
            zb::stru::get_next_line(text, position, line, line_breaks, '\0', true, &leading);
        // line_breaks covers the line feeds passed in this step, `leading` those of them that came
        // before the line itself. With two counted so far and one leading, the line is number 2 +
        // 1 + 1 = 4.
        apply_config_line(line, line_feeds + leading + 1);
        line_feeds += line_breaks;
        // Lines that end at a NUL go on after it; never stall on one.
        if (next <= position) break;
        position = next;
    }
}

void param_manager::note_config_key(const std::string& name, unsigned long long line) {
    // The last value is kept, as a later line overrides an earlier one; the
    // user is told, as the command line refuses an option given twice.
    const auto [it, first] = m_config_key_lines.emplace(name, line);
    if (!first) {
        m_repeated_keys.push_back(zb::ssb("configuration file <%s>: <%s> is given on line %llu and again on line "
                                          "%llu: the value of line %llu is kept",
                                          m_config_file_name, name, it->second, line, line)
                                      .c_str());
        it->second = line;
    }
}

// Splits a line into name and value by hand: "  log_time = true # on" gives log_time and true. A
// setting that passes is noted for repeats and then either kept as text for an outside key or set
// through set_value_from_string.
void param_manager::apply_config_line(const std::string& line, unsigned long long line_number) {
    // The shortest setting, such as "a=1", has three characters; the check also keeps line[1]
    // below in range.
    if (line.size() < 3) return;
    if (line[0] == '#' || line[0] == '[' || (line[0] == '/' && line[1] == '/')) return;
    const std::size_t separator = line.find('=');
    if (separator == std::string::npos) {
        // A line of text that sets nothing ("key: value"): the run would not
        // be the one the file asks for.
        if (line.find_first_not_of(" \t") != std::string::npos) {
            m_refused_lines.push_back(zb::ssb("configuration file <%s>, line %llu: <%s> is no setting (a line gives "
                                              "key = value), so the file is refused",
                                              m_config_file_name, line_number, line)
                                          .c_str());
        }
        return;
    }

    std::size_t name_begin = 0;
    while (name_begin < line.size() && is_blank(line[name_begin])) ++name_begin;
    if (name_begin == line.size()) return;
    const std::size_t name_end = line.find_first_of(" \t=", name_begin + 1);
    if (name_end == std::string::npos) return;
    const std::string name = line.substr(name_begin, name_end - name_begin);

    std::size_t value_begin = separator + 1;
    while (value_begin < line.size() && is_blank(line[value_begin])) ++value_begin;
    std::string value;
    if (value_begin < line.size()) {
        // Inside quotes blanks and "#" belong to the value, so "my model.lp" comes out whole;
        // without quotes it would end after my. If the closing quote is absent, the rest of the
        // line is taken.
        if (line[value_begin] == '"') {
            const std::size_t close = line.find('"', value_begin + 1);
            value = line.substr(value_begin + 1, close == std::string::npos ? std::string::npos : close - value_begin - 1);
        } else {
            // The end is looked for only after the first character, so a value
            // may itself begin with "#".
            const std::size_t end = line.find_first_of(" #\t\r\n", value_begin + 1);
            value = line.substr(value_begin, end == std::string::npos ? std::string::npos : end - value_begin);
        }
    }
    if (name.empty()) return;
    if (value.empty()) {
        // "key =" sets nothing: dropped, the run would not be the one the
        // file asks for (the command line refuses "-key=" too).
        m_refused_lines.push_back(zb::ssb("configuration file <%s>, line %llu: <%s> has no value (a line gives key = "
                                          "value), so the file is refused",
                                          m_config_file_name, line_number, name)
                                      .c_str());
        return;
    }
    // Comes before the lookup, so repeats of outside and unknown keys are reported as well.
    note_config_key(name, line_number);

    if (is_external_key(name)) {
        m_last_config_params[name] = value;
        return;
    }
    const param id = get_inverse_param(name);
    if (id == 0) {
        m_unknown_keys.push_back({name, m_config_file_name});
        return;
    }
    // A refused value stays out of m_last_config_params, so a parameter found there was really set
    // from the text.
    if (set_value_from_string(id, value)) m_last_config_params[name] = value;
}

// Returns how many values were stored. Keys for the outside library are kept but not counted, and
// an unknown name is noted with an empty file name, as it comes from no file.
std::uint32_t param_manager::set_values_from_str_map(const std::map<std::string, std::string>& values) {
    std::uint32_t count = 0;
    for (const auto& [name, value] : values) {
        // Keys of the outside SCIP library are kept for it, as from a file.
        if (is_external_key(name)) {
            m_last_config_params[name] = value;
            continue;
        }
        const param id = get_inverse_param(name);
        if (id == 0) m_unknown_keys.push_back({name, {}});
        if (id == 0 || !set_value_from_string(id, value)) continue;
        m_last_config_params[name] = value;
        ++count;
    }
    return count;
}

bool param_manager::config_value_text(param id, const param_desc& desc, std::string& out) const {
    switch (desc.type) {
        // The quotes let apply_config_line keep blanks and "#" in the text, as a bare value ends
        // at either.
        case value_type::string_type: out = "\"" + get_string(id) + "\""; return true;
        case value_type::bool_type: out = get_bool(id) ? "true" : "false"; return true;
        case value_type::int_type: out = std::to_string(get_int64(id)); return true;
        // Shortest exact text, so a saved file restores doubles bit for bit.
        case value_type::double_type: out = detail::shortest_double_text(get_double(id)); return true;
    }
    out.clear();
    return false;
}

// Appends to `out` without clearing it, which lets save_config_file put its heading first. False
// means that no registered parameter passed the filter.
bool param_manager::save_values_in_config_str(std::string& out, const std::set<param>& ids, bool all,
                                              bool with_description) {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool appended = false;
    std::string value;
    for (const auto& entry : m_desc_map) {
        // Named copies: the log lambdas below capture them.
        const param id = entry.first;
        const param_desc& desc = entry.second;
        if (id == 0 || !is_registered(desc)) continue;
        if (!all && ids.count(id) == 0) continue;
        if (!config_value_text(id, desc, value)) {
            ZB_LOG_CORE(warning, "Unable to get value for unregistered parameter <%s>(%d)", desc.name,
                        static_cast<int>(id));
        }
        out += desc.name;
        out += " = ";
        out += value;
        if (with_description) {
            // The tab ends an unquoted value when the file is read back, and text after a closing
            // quote is ignored, so the description stays out of the value.
            out += "\t# ";
            out += desc.description;
        }
        out += '\n';
        appended = true;
    }
    return appended;
}

bool param_manager::save_config_file(const std::string& file, bool with_description, const std::set<param>& ids,
                                     bool all) {
    // The leading "#" makes the reader skip this line. No lock is taken in this method, because
    // save_values_in_config_str takes it and one thread may not lock a std::mutex twice.
    std::string text = "# configuration parameters\n";
    if (!save_values_in_config_str(text, ids, all, with_description)) {
        ZB_LOG_CORE(warning, "Value map for Config string is empty. Filtered parameter count = <%d>",
                    static_cast<int>(ids.size()));
        return false;
    }
    if (!write_config_text(file, text)) return false;
    ZB_LOG_CORE(info, "Parameter values (count = %d) have been successfully written to config file: <%s>",
                static_cast<int>(ids.size()), file);
    return true;
}

bool param_manager::write_config_text(const std::string& file, const std::string& text) {
    fs::i_file_system* file_system = file_system_service();
    if (file_system == nullptr) {
        ZB_LOG_CORE(warning, "Cannot open for writing config file: <%s>", file);
        return false;
    }
    // Write beside the target and rename over it: a failed save leaves the
    // old file whole instead of truncated.
    const std::string temporary = file + "." + std::to_string(static_cast<long long>(::getpid())) + ".tmp";
    std::shared_ptr<fs::i_file> output = file_system->open_write_file(temporary);
    if (!output || !output->is_open()) {
        ZB_LOG_CORE(warning, "Cannot open for writing config file: <%s>", file);
        return false;
    }
    bool written = output->write_buf(text.data(), text.size()) == text.size();
    // close() stands first so that it runs even after a short write; its result counts because
    // buffered bytes may fail to reach the disk only then.
    written = output->close() && written;
    output.reset();
    // The rename is tried only after a complete write and close. If either step fails, the
    // temporary is removed so that no partial file stays beside the target.
    if (!written || !file_system->rename_item(temporary, file)) {
        file_system->remove_item(temporary);
        ZB_LOG_CORE(error, "Cannot write parameters in config file: <%s>", file);
        return false;
    }
    return true;
}

// JSON messages --------------------------------------------------------------

std::uint32_t param_manager::set_values_from_json(const std::string& json) {
    std::lock_guard<std::mutex> lock(m_mutex);
    zb::json_box box;
    if (!box.parse(json)) {
        ZB_LOG_CORE(error, "JSON format parsing error: json box error in <set values from json>. (Message size = %d)",
                    static_cast<int>(json.size()));
        return 0;
    }
    std::vector<std::string> names;
    if (!box.get_key_list(names)) return 0;

    std::uint32_t count = 0;
    for (const std::string& name : names) {
        const std::pair<const param, param_desc>* entry = nullptr;
        for (const auto& candidate : m_desc_map) {
            if (is_registered(candidate.second) && candidate.second.name == name) {
                entry = &candidate;
                break;
            }
        }
        // Names without a registered parameter are passed over, with no entry in m_unknown_keys as
        // the text routes make. This also lets a message written with descriptions be read back:
        // "log_time_desc" matches no parameter.
        if (entry == nullptr) continue;
        const param id = entry->first;
        bool stored = false;
        switch (entry->second.type) {
            case value_type::bool_type: {
                bool value = false;
                stored = box.get_bool(name, value, false) && set_bool_internal(id, value, false);
                break;
            }
            case value_type::int_type: {
                long long value = 0;
                stored = box.get_int64(name, value, false) && set_int64_internal(id, value, false);
                break;
            }
            case value_type::double_type: {
                double value = 0.0;
                stored = box.get_double(name, value, false) && set_double_internal(id, value, false);
                break;
            }
            case value_type::string_type: {
                std::string value;
                stored = box.get_string(name, value, false) && set_string_internal(id, value, false);
                break;
            }
        }
        // Counts a value only if it could be read from the message as the parameter's type and the
        // setter took it; after a failure the remaining names are still tried.
        if (stored) ++count;
    }
    return count;
}

bool param_manager::save_values_in_json(std::string& out, bool with_description, const std::set<param>& ids,
                                        bool all) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unlike the configuration text, the message is a whole of its own, so earlier content is
    // dropped.
    out.clear();
    zb::json_box box;
    for (const auto& entry : m_desc_map) {
        // Named copies: the log lambdas below capture them.
        const param id = entry.first;
        const param_desc& desc = entry.second;
        if (id == 0 || !is_registered(desc)) continue;
        if (!all && ids.count(id) == 0) continue;
        switch (desc.type) {
            case value_type::string_type: box.set_string(desc.name, get_string(id)); break;
            case value_type::bool_type: box.set_bool(desc.name, get_bool(id)); break;
            case value_type::int_type: box.set_int64(desc.name, get_int64(id)); break;
            case value_type::double_type: box.set_double(desc.name, get_double(id)); break;
        }
        if (with_description) box.set_string(desc.name + "_desc", desc.description);
    }
    box.get_dump(out);
    return !out.empty();
}

bool param_manager::save_all_values_in_json(std::string& out, bool with_description) {
    // With `all` set the id filter is not looked at, so an empty set does.
    return save_values_in_json(out, with_description, {}, true);
}

}  // namespace zb::store
