#pragma once
// kis::statistic_store: the named 64-bit counters of one KSAT solver, one
// slot per stat_id in a flat array, with the report that prints them. The
// store asks its owner (the solver) for what the report and the relative
// figures need: the variable count, the print settings and the watch walk
// of the consistency check.

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "solvers/ksat/param/stat_table.h"

namespace kis {

// What a statistics store reads of its solver.
class stat_owner {
public:
    virtual ~stat_owner() = default;
    // Entries of the import table: the variable count of the relative figures.
    virtual std::uint64_t stat_variables() const = 0;
    virtual bool stat_quiet() const = 0;
    virtual bool stat_metrics() const = 0;
    // The report's verbosity: 3 when "ksat.log_level" is above 0, else
    // "ksat.verbose_level" (the owner records the log level it read).
    virtual std::uint32_t stat_verbosity() = 0;
    // The consistency check runs only in debug mode on a consistent solver.
    virtual bool stat_checking() const = 0;
    // Walks every watch list through the checked accessor.
    virtual void stat_walk_watches() const = 0;
};

// One printable row: a stored statistic or a transient line.
struct stat_desc {
    std::uint64_t value = 0;
    std::string name;
    stat_id id = stat_id::common;
    stat_type type = stat_type::counter;
    std::uint32_t level = 0;
    std::string unit;
    std::string reference_text;
    stat_id reference = stat_id::common;
    relative_kind relative = relative_kind::no_relative;
    std::uint64_t base = 0;  // divisor of percent_of_base
};

class statistic_store {
public:
    explicit statistic_store(stat_owner* owner = nullptr, bool check_overflow = false)
        : m_owner(owner), m_check_overflow(check_overflow) {}

    // Every counter back to 0, every kind hidden.
    void init_statistics();

    void inc(stat_id id) {
        std::uint64_t& slot = at(id);
        if (!m_enabled) return;
        if (m_check_overflow && slot + 1 >= c_overflow_mark) {
            warn_max(id, slot);
            return;
        }
        ++slot;
    }
    void add(stat_id id, std::uint64_t amount) {
        std::uint64_t& slot = at(id);
        if (!m_enabled) return;
        if (m_check_overflow && slot + amount >= c_overflow_mark) {
            warn_max_add(id, slot, amount);
            return;
        }
        slot += amount;
    }
    void dec(stat_id id) {
        std::uint64_t& slot = at(id);
        if (!m_enabled) return;
        if (m_check_overflow && slot == 0) {
            warn_min(id, slot);
            return;
        }
        --slot;
    }
    void sub(stat_id id, std::uint64_t amount) {
        std::uint64_t& slot = at(id);
        if (!m_enabled) return;
        if (m_check_overflow && amount > slot) {
            warn_min_sub(id, slot, amount);
            return;
        }
        slot -= amount;
    }
    std::uint64_t value(stat_id id) const {
        const auto raw = static_cast<std::uint32_t>(id);
        if (!is_stat_id(raw)) throw std::out_of_range("unordered_map::at: key not found");
        return m_values[raw];
    }
    // Sets a counter directly (tests and restores).
    void set_value(stat_id id, std::uint64_t value) { at(id) = value; }

    void set_enabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    void set_check_overflow(bool on) { m_check_overflow = on; }
    bool check_overflow() const { return m_check_overflow; }

    // Sets the show flag of one kind; false with a warning for an unknown kind.
    bool set_show_type_flag(stat_type type, bool show);
    bool show_type(stat_type type) const;

    bool check_statistics() const;
    void print_statistics(bool complete);

    // The descriptor of a stored statistic, with its current value.
    stat_desc descriptor(stat_id id) const;
    double relative_figure(const stat_desc& desc) const;
    // The line's text as logged (without the log prefix).
    std::string stat_line(const stat_desc& desc) const;
    void print_stat_param(const stat_desc& desc) const;
    void print_stat_param(const std::string& name, std::uint64_t value, std::uint64_t base, const char* unit,
                          const char* label) const;

    // Values at or above this mark are refused when overflow checks are on.
    static constexpr std::uint64_t c_overflow_mark = 18446744073709551607ULL;

private:
    std::uint64_t& at(stat_id id) {
        const auto raw = static_cast<std::uint32_t>(id);
        if (!is_stat_id(raw)) throw std::out_of_range("unordered_map::at: key not found");
        return m_values[raw];
    }
    void warn_max(stat_id id, std::uint64_t value) const;
    void warn_max_add(stat_id id, std::uint64_t value, std::uint64_t amount) const;
    void warn_min(stat_id id, std::uint64_t value) const;
    void warn_min_sub(stat_id id, std::uint64_t value, std::uint64_t amount) const;

    stat_owner* m_owner;
    bool m_check_overflow;
    bool m_enabled = true;
    std::array<std::uint64_t, c_stat_slots> m_values{};
    std::map<stat_type, bool> m_show_type;
};

}  // namespace kis
