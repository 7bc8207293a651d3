/*
 * Stores and reports the counters of one solver: values live in a flat array indexed by id, and
 * the fixed table supplies each row's name, kind, level and formula. For a report, the table is
 * filtered row by row, each surviving row becomes a descriptor, and the descriptor is turned into
 * a text line and logged. Variable count and print settings are asked of the owner at that moment;
 * without an owner no report is printed. init_statistics must run before a kind can be shown,
 * since it creates the flags.
 */
#include "solvers/ksat/param/statistic_store.h"

#include <cmath>
#include <cstdio>

#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/services/log.h"

namespace kis {

namespace {

double ratio(double numerator, double divisor) { return divisor == 0.0 ? 0.0 : numerator / divisor; }

// Values above 2^53 are rounded here, which only affects the relative figures.
double as_double(std::uint64_t value) { return static_cast<double>(value); }

const char* name_of(stat_id id) { return stat_row_of(id).name; }

int raw(stat_id id) { return static_cast<int>(id); }

}  // namespace

// Leaves the enabled and overflow-check switches as they are.
void statistic_store::init_statistics() {
    for (stat_type type : {stat_type::counter, stat_type::statistic, stat_type::metric}) m_show_type[type] = false;
    m_values.fill(0);
}

bool statistic_store::set_show_type_flag(stat_type type, bool show) {
    // find rather than operator[], so an unknown kind is rejected instead of being inserted.
    auto it = m_show_type.find(type);
    if (it == m_show_type.end()) {
        ZB_LOG_AS(ksat, warning, "set_show_type_flag",
                  "Such type <%s>(%d) does not exist for displaying statistics.", stat_type_name(type),
                  static_cast<int>(type));
        return false;
    }
    it->second = show;
    return true;
}

// A kind without an entry counts as hidden, so this also holds before init_statistics.
bool statistic_store::show_type(stat_type type) const {
    auto it = m_show_type.find(type);
    return it != m_show_type.end() && it->second;
}

// inc leaves the slot unchanged after this warning, so with checks on it stops at c_overflow_mark
// - 1.
void statistic_store::warn_max(stat_id id, std::uint64_t value) const {
    ZB_LOG_AS(ksat, warning, "inc", "Overflow max statistic value = <%zd>: name = <%s>(%d)", value, name_of(id),
              raw(id));
}

void statistic_store::warn_max_add(stat_id id, std::uint64_t value, std::uint64_t amount) const {
    ZB_LOG_AS(ksat, warning, "add", "Overflow max statistic value = <%zd>: name = <%s>(%d); added value = <%zd>",
              value, name_of(id), raw(id), amount);
}

void statistic_store::warn_min(stat_id id, std::uint64_t value) const {
    ZB_LOG_AS(ksat, warning, "dec", "Overflow min statistic value = <%zd>: name = <%s>(%d)", value, name_of(id),
              raw(id));
}

// The whole subtraction is dropped, not clamped: 5 minus 7 leaves 5.
void statistic_store::warn_min_sub(stat_id id, std::uint64_t value, std::uint64_t amount) const {
    ZB_LOG_AS(ksat, warning, "sub",
              "Overflow min statistic value = <%zd>: name = <%s>(%d); decreasing value = <%zd>", value,
              name_of(id), raw(id), amount);
}

// True means the watch walk ran, not that it found anything; false means it was skipped.
bool statistic_store::check_statistics() const {
    if (m_owner == nullptr || !m_owner->stat_checking()) return false;
    m_owner->stat_walk_watches();
    return true;
}

// The value is a snapshot, while the reference statistic is read later, in relative_figure. An id
// without a row throws.
stat_desc statistic_store::descriptor(stat_id id) const {
    const stat_row& row = stat_row_of(id);
    stat_desc desc;
    desc.value = value(id);
    desc.name = row.name;
    desc.id = row.id;
    desc.type = row.type;
    desc.level = row.level;
    desc.unit = row.unit;
    desc.reference_text = row.label;
    desc.reference = row.reference;
    desc.relative = row.relative;
    return desc;
}

double statistic_store::relative_figure(const stat_desc& desc) const {
    const double v = as_double(desc.value);
    // Without an owner the count is 0, which ratio turns into a figure of 0.
    const double vars = m_owner == nullptr ? 0.0 : as_double(m_owner->stat_variables());
    switch (desc.relative) {
        // With value 50 and reference 200 this gives 25; ratio_to_reference gives 0.25 and
        // reference_per_value gives 4.
        case relative_kind::percent_of_reference: return ratio(v * 100.0, as_double(value(desc.reference)));
        case relative_kind::ratio_to_reference: return ratio(v, as_double(value(desc.reference)));
        case relative_kind::reference_per_value: return ratio(as_double(value(desc.reference)), v);
        case relative_kind::percent_of_variables: return ratio(v * 100.0, vars);
        case relative_kind::per_variable: return ratio(v, vars);
        case relative_kind::per_second: return ratio(v, zb::get_system_time_sec());
        case relative_kind::percent_of_memory: {
            zb::user_and_system_info info;
            return ratio(v * 100.0, as_double(info.get_app_ram_size(true)));
        }
        case relative_kind::percent_of_base: return ratio(v * 100.0, as_double(desc.base));
        case relative_kind::no_relative: return 0.0;
    }
    return 0.0;
}

std::string statistic_store::stat_line(const stat_desc& desc) const {
    char buffer[195];
    std::snprintf(buffer, sizeof buffer, "%-24s: %10zd", desc.name.c_str(), static_cast<std::size_t>(desc.value));
    std::string line = buffer;
    const double x = relative_figure(desc);
    // A NaN or negative figure is left out, and the line continues with the kind.
    if (!std::isnan(x) && x >= 0.0) {
        if (!desc.unit.empty()) {
            // 12 digits, a space and a 2-character unit fill 15 columns, the same width as the
            // unitless form below.
            std::snprintf(buffer, sizeof buffer, "%12.0f %-2s", x, desc.unit.c_str());
        } else {
            std::snprintf(buffer, sizeof buffer, "%15.2f", x);
        }
        line += buffer;
    }
    return zb::ssb("%s %15s [%s]", line.c_str(), stat_type_name(desc.type), desc.reference_text.c_str()).c_str();
}

void statistic_store::print_stat_param(const stat_desc& desc) const {
    ZB_LOG_AS(ksat, info, "print_stat_param", "%s", stat_line(desc).c_str());
}

// For lines with no stored statistic: id and type keep their defaults, so the line is labelled
// "counter", and no show flag or level is consulted.
void statistic_store::print_stat_param(const std::string& name, std::uint64_t value, std::uint64_t base,
                                       const char* unit, const char* label) const {
    stat_desc desc;
    desc.value = value;
    desc.name = name;
    // Null becomes empty text because a std::string must not be built from a null pointer.
    desc.unit = unit == nullptr ? "" : unit;
    desc.reference_text = label == nullptr ? "" : label;
    desc.relative = relative_kind::percent_of_base;
    desc.base = base;
    print_stat_param(desc);
}

void statistic_store::print_statistics(bool complete) {
    if (m_owner == nullptr || m_owner->stat_quiet()) return;
    const std::uint32_t verbosity = m_owner->stat_verbosity();
    const bool metrics = m_owner->stat_metrics();
    for (const stat_row& row : stat_table) {
        // A complete report lifts only the level limit; the kind flags and the owner's metrics
        // switch below still apply. A level 2 row at verbosity 1 thus appears only when complete
        // is set.
        if (!complete && row.level > verbosity) continue;
        if (!show_type(row.type)) continue;
        if (row.type == stat_type::metric && !metrics) continue;
        print_stat_param(descriptor(row.id));
    }
}

}  // namespace kis
