#pragma once
// Test fixtures for code that reaches services through the process-wide
// root: a log manager that records every message it is given, and a root
// over services supplied by the test (any service left null is absent).

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/services/global_root.h"

namespace zb::testing {

struct log_entry {
    logs::level_type level;
    logs::module_type module;
    int verbosity;
    std::string function;
    std::string text;
};

// Records every message (the builder always runs); other operations are inert.
class capture_log_manager : public logs::i_log_manager {
public:
    std::vector<log_entry> entries() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    void reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }
    // True when some recorded message's text equals `text`.
    bool contains(const std::string& text) const;
    // True when some recorded message's text contains `part`.
    bool contains_part(const std::string& part) const;
    // The texts of the recorded messages that contain `part`, in order.
    std::vector<std::string> lines_with(const std::string& part) const;
    // The level of the first message whose text equals `text`, or unknown.
    logs::level_type level_of(const std::string& text) const;
    // How many recorded messages have the text `text`.
    std::size_t count(const std::string& text) const;
    // The texts of the messages at warning level or more severe, in order.
    std::vector<std::string> problems() const;

    // The texts of the error-level messages since the last clear, in order.
    std::vector<std::string> get_recent_errors() const override;
    void clear_recent_errors() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors_from = m_entries.size();
    }

    bool init() override { return true; }
    void close_network() override {}
    void destroy() override {}
    bool set_log_file(const std::string&) override { return true; }
    void enable_stdout_file(bool) override {}
    std::uint64_t get_start_time() const override { return 0; }
    const std::string& get_log_file_name() const override { return m_empty; }
    std::string get_full_log_file_name() const override { return {}; }
    const std::string& get_stdout_file_name() const override { return m_empty; }
    const std::string& get_stderr_file_name() const override { return m_empty; }
    void enable_vs_output(bool) override {}
    void enable_console_output(bool) override {}
    void enable_file_output(bool) override {}
    void enable_syslog_output(bool) override {}
    bool get_vs_output_status() const override { return false; }
    bool get_console_output_status() const override { return false; }
    bool get_file_output_status() const override { return false; }
    bool get_syslog_output_status() const override { return false; }
    bool set_syslog_server(const std::string&, int) override { return false; }
    bool get_syslog_availability(void*) const override { return false; }
    void clear_log_file() override {}
    void set_console_output_level(logs::level_type) override {}
    logs::level_type get_console_output_level() const override { return logs::level_type::trace; }
    void set_file_output_level(logs::level_type) override {}
    logs::level_type get_file_output_level() const override { return logs::level_type::trace; }
    void set_syslog_output_level(logs::level_type) override {}
    logs::level_type get_syslog_output_level() const override { return logs::level_type::trace; }
    void set_module_filter(logs::module_mask) override {}
    logs::module_mask get_module_filter() const override { return ~logs::module_mask{0}; }
    void add_module_filter(logs::module_mask) override {}
    void del_module_filter(logs::module_mask) override {}
    void set_module_verbose(logs::module_type, int) override {}
    int get_module_verbose(logs::module_type) const override { return 0; }
    bool check_flush_log_file() override { return false; }
    bool flush_log_file() override { return false; }
    bool flush_syslog() override { return false; }
    bool filter_log(logs::level_type, logs::module_type, int) override { return true; }
    void print_log(logs::level_type level, logs::module_type module, int verbosity, const char* function, int line,
                   const std::function<const char*()>& builder) override;
    void mark_individual_file(logs::module_type) override {}
    bool unmark_individual_file(logs::module_type) override { return false; }
    bool is_marked_individual_file(logs::module_type) override { return false; }

private:
    mutable std::mutex m_mutex;
    std::vector<log_entry> m_entries;
    std::size_t m_errors_from = 0;  // first entry that get_recent_errors reports
    std::string m_empty;
};

// A capturing log manager that reports a log file name, from which the code
// under test derives the names of its output files.
class named_capture_log : public capture_log_manager {
public:
    const std::string& get_log_file_name() const override { return m_file_name; }
    void set_file_name(const std::string& name) { m_file_name = name; }

private:
    std::string m_file_name;
};

// A process-wide root for the duration of a test, over the given services.
class test_root : public global_root {
public:
    explicit test_root(const service_table& services) : global_root(services) {}
};

// The services of `root` with its log manager replaced by `log`: a root over
// this table shares the real services but records every message.
inline service_table with_log(const global_root& root, logs::i_log_manager* log) {
    service_table table;
    table.application = root.application();
    table.dispatcher = root.dispatcher();
    table.file_system = root.file_system();
    table.log_manager = log;
    table.network_manager = root.network_manager();
    table.param_manager = root.param_manager();
    table.profiler = root.profiler();
    table.thread_manager = root.thread_manager();
    return table;
}

// Start-up keys of an application that keep it quiet and self-contained: no
// configuration file, no console output, log files below `log_folder`;
// `extra` adds keys or overrides these.
inline std::map<std::string, std::string> quiet_keys(const std::string& log_folder,
                                                     const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> keys = {
        {"c", "(no)"}, {"log_file_folder", log_folder}, {"log_console_enable", "false"}};
    for (const auto& [key, value] : extra) keys[key] = value;
    return keys;
}

// The common case: a root whose only service is a capturing log manager.
class log_capture {
public:
    log_capture() : m_root(make_table()) {}
    capture_log_manager& log() { return m_log; }
    bool contains(const std::string& text) const { return m_log.contains(text); }
    bool contains_part(const std::string& part) const { return m_log.contains_part(part); }
    std::size_t count(const std::string& text) const { return m_log.count(text); }
    std::vector<log_entry> entries() const { return m_log.entries(); }

private:
    service_table make_table() {
        service_table table;
        table.log_manager = &m_log;
        return table;
    }
    capture_log_manager m_log;
    test_root m_root;
};

}  // namespace zb::testing
