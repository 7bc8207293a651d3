#pragma once
// Logging service: every message of the system goes through print_log, whose
// builder formats the text only when the level and module pass the filters.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/services/types.h"

namespace zb::logs {

class i_log_manager {
public:
    virtual bool init() = 0;
    virtual void close_network() = 0;
    virtual void destroy() = 0;
    virtual bool set_log_file(const std::string& name) = 0;
    virtual void enable_stdout_file(bool enable) = 0;
    virtual std::uint64_t get_start_time() const = 0;
    virtual const std::string& get_log_file_name() const = 0;
    virtual std::string get_full_log_file_name() const = 0;
    virtual const std::string& get_stdout_file_name() const = 0;
    virtual const std::string& get_stderr_file_name() const = 0;
    virtual void enable_vs_output(bool enable) = 0;
    virtual void enable_console_output(bool enable) = 0;
    virtual void enable_file_output(bool enable) = 0;
    virtual void enable_syslog_output(bool enable) = 0;
    virtual bool get_vs_output_status() const = 0;
    virtual bool get_console_output_status() const = 0;
    virtual bool get_file_output_status() const = 0;
    virtual bool get_syslog_output_status() const = 0;
    virtual bool set_syslog_server(const std::string& host, int port) = 0;
    virtual bool get_syslog_availability(void* socket_info) const = 0;
    virtual void clear_log_file() = 0;
    virtual void set_console_output_level(level_type level) = 0;
    virtual level_type get_console_output_level() const = 0;
    virtual void set_file_output_level(level_type level) = 0;
    virtual level_type get_file_output_level() const = 0;
    virtual void set_syslog_output_level(level_type level) = 0;
    virtual level_type get_syslog_output_level() const = 0;
    virtual void set_module_filter(module_mask mask) = 0;
    virtual module_mask get_module_filter() const = 0;
    virtual void add_module_filter(module_mask mask) = 0;
    virtual void del_module_filter(module_mask mask) = 0;
    virtual void set_module_verbose(module_type module, int verbosity) = 0;
    virtual int get_module_verbose(module_type module) const = 0;
    virtual bool check_flush_log_file() = 0;
    virtual bool flush_log_file() = 0;
    virtual bool flush_syslog() = 0;
    virtual bool filter_log(level_type level, module_type module, int verbosity) = 0;
    virtual void print_log(level_type level, module_type module, int verbosity, const char* function, int line,
                           const std::function<const char*()>& builder) = 0;
    virtual void mark_individual_file(module_type module) = 0;
    virtual bool unmark_individual_file(module_type module) = 0;
    virtual bool is_marked_individual_file(module_type module) = 0;
    // Console lines go to standard error instead of standard output (for a
    // program whose standard output carries its answer).
    virtual void set_console_to_stderr(bool /*enable*/) {}
    // The texts of messages at level error or above, whatever the outputs:
    // the first since the last clear (most often the cause of what follows)
    // and the latest ones after it, oldest first; a program reports them on
    // failure.
    virtual std::vector<std::string> get_recent_errors() const { return {}; }
    // How many such messages there were since the last clear, those that
    // get_recent_errors no longer holds included.
    virtual std::size_t get_error_count() const { return get_recent_errors().size(); }
    virtual void clear_recent_errors() {}
    virtual ~i_log_manager() = default;
};

}  // namespace zb::logs
