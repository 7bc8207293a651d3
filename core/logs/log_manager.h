#pragma once
// zb::logs::log_manager: the logging service of the process. Every message
// passes print_log, which checks the output levels, the module mask and the
// module's verbosity before it runs the message builder, then routes the line
// to the console, the log file buffer and UDP syslog, each with its own level.
//
// File side: lines wait in a buffer until flush_log_file appends them to
// L.log (L: the log file name without extension) and to the per-module files
// L_[module].log; standard output and error can be redirected to L_out.log and
// L_err.log and are put back by destroy.
//
// Locks: the output mutex guards console writes and the file buffer; the
// file-name mutex guards the file names and serialises flushes (taken before
// the output mutex); the syslog mutex guards the syslog buffer and sender.
// Files are written and closed outside the output mutex, so a file that logs
// its own failure cannot block on the flush that is writing it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/static_string.h"
#include "core/base/time.h"
#include "core/base/zb_vector.h"
#include "core/logs/stream_redirect.h"
#include "core/services/i_log_manager.h"

namespace zb::logs {

class syslog_sender;

// One buffered line.
struct log_item {
    static_string_t<2042> text;
    static_string_t<194> function;
    level_type level = level_type::unknown;
    module_type module = module_type::none;
    std::int32_t line = 0;
    date_and_time time;
    date_and_time elapsed;
};

class log_manager final : public i_log_manager {
public:
    // While no log file is named the file buffer keeps at most this many
    // lines; later lines are dropped until a file is set.
    static constexpr std::size_t c_unnamed_file_line_limit = 4096;
    // While the syslog sender cannot send, at most this many lines wait.
    static constexpr std::size_t c_unsent_syslog_line_limit = 1024;
    // check_flush_log_file writes when more lines than this wait ...
    static constexpr std::size_t c_flush_line_count = 25;
    // ... or when this many microseconds passed since the last flush.
    static constexpr std::uint64_t c_flush_interval_mks = 60'000'000;

    log_manager();
    ~log_manager() override;
    log_manager(const log_manager&) = delete;
    log_manager& operator=(const log_manager&) = delete;

    bool init() override;
    void close_network() override;
    void destroy() override;
    bool set_log_file(const std::string& name) override;
    void enable_stdout_file(bool enable) override;
    std::uint64_t get_start_time() const override { return m_start_time; }
    const std::string& get_log_file_name() const override;
    std::string get_full_log_file_name() const override;
    const std::string& get_stdout_file_name() const override;
    const std::string& get_stderr_file_name() const override;
    void enable_vs_output(bool enable) override { m_debug_output.store(enable, std::memory_order_relaxed); }
    void enable_console_output(bool enable) override { m_console_output.store(enable, std::memory_order_relaxed); }
    void enable_file_output(bool enable) override { m_file_output.store(enable, std::memory_order_relaxed); }
    void enable_syslog_output(bool enable) override;
    bool get_vs_output_status() const override { return m_debug_output.load(std::memory_order_relaxed); }
    bool get_console_output_status() const override { return m_console_output.load(std::memory_order_relaxed); }
    bool get_file_output_status() const override { return m_file_output.load(std::memory_order_relaxed); }
    bool get_syslog_output_status() const override { return m_syslog_output.load(std::memory_order_relaxed); }
    bool set_syslog_server(const std::string& host, int port) override;
    bool get_syslog_availability(void* socket_info) const override;
    void clear_log_file() override;
    void set_console_output_level(level_type level) override { m_console_level.store(level, std::memory_order_relaxed); }
    level_type get_console_output_level() const override { return m_console_level.load(std::memory_order_relaxed); }
    void set_file_output_level(level_type level) override { m_file_level.store(level, std::memory_order_relaxed); }
    level_type get_file_output_level() const override { return m_file_level.load(std::memory_order_relaxed); }
    void set_syslog_output_level(level_type level) override { m_syslog_level.store(level, std::memory_order_relaxed); }
    level_type get_syslog_output_level() const override { return m_syslog_level.load(std::memory_order_relaxed); }
    void set_module_filter(module_mask mask) override { m_module_mask.store(mask, std::memory_order_relaxed); }
    module_mask get_module_filter() const override { return m_module_mask.load(std::memory_order_relaxed); }
    void add_module_filter(module_mask mask) override { m_module_mask.fetch_or(mask, std::memory_order_relaxed); }
    void del_module_filter(module_mask mask) override { m_module_mask.fetch_and(~mask, std::memory_order_relaxed); }
    // Modules outside 0 to 18 have no verbosity: setting is ignored, reading gives 0.
    void set_module_verbose(module_type module, int verbosity) override;
    int get_module_verbose(module_type module) const override;
    bool check_flush_log_file() override;
    bool flush_log_file() override;
    bool flush_syslog() override;
    bool filter_log(level_type level, module_type module, int verbosity) override;
    void print_log(level_type level, module_type module, int verbosity, const char* function, int line,
                   const std::function<const char*()>& builder) override;
    void mark_individual_file(module_type module) override;
    bool unmark_individual_file(module_type module) override;
    bool is_marked_individual_file(module_type module) override;
    void set_console_to_stderr(bool enable) override { m_console_to_stderr.store(enable, std::memory_order_relaxed); }
    std::vector<std::string> get_recent_errors() const override;
    std::size_t get_error_count() const override;
    void clear_recent_errors() override;

    // How many of the latest error texts are kept besides the first.
    static constexpr std::size_t c_recent_error_limit = 8;

    // L_[module].log, the file of a module marked for a file of its own.
    std::string get_solo_log_file_name(module_type module) const;
    // Flushes, then forgets the three file names.
    void clear_files();

private:
    bool passes_filters(level_type level, module_type module, int verbosity) const;
    bool is_marked(module_type module) const;
    void read_line_settings();
    bool flush_syslog_locked();
    std::string solo_name_locked(module_type module) const;
    void forget_file_names_locked();
    void restore_streams();
    void remember_error(const char* text);

    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_show_function{false};
    std::atomic<bool> m_show_thread{false};
    std::atomic<bool> m_show_elapsed{true};
    std::atomic<bool> m_show_date{false};
    std::atomic<bool> m_debug_output{false};
    std::atomic<bool> m_console_output{true};
    std::atomic<bool> m_file_output{true};
    std::atomic<bool> m_syslog_output{false};
    std::atomic<bool> m_console_to_stderr{false};
    bool m_stdout_redirected = false;
    bool m_stderr_redirected = false;
    std::atomic<level_type> m_console_level{level_type::info};
    std::atomic<level_type> m_file_level{level_type::info};
    std::atomic<level_type> m_syslog_level{level_type::info};
    // Modules whose file lines go to a file of their own: bit n of word n/64.
    std::array<std::atomic<std::uint64_t>, 4> m_individual_files{};
    std::atomic<module_mask> m_module_mask{~module_mask{0}};
    std::array<std::atomic<int>, module_count> m_module_verbosity{};

    std::string m_log_file_name;
    std::string m_stdout_file_name;
    std::string m_stderr_file_name;
    // Mirrors of "the name is not empty" that print_log reads without the
    // file-name mutex.
    std::atomic<bool> m_has_log_file{false};
    std::atomic<bool> m_stdout_named{false};

    mutable std::mutex m_output_mutex;
    mutable std::mutex m_file_name_mutex;
    mutable std::mutex m_syslog_mutex;
    // Guards the first error text, m_recent_errors, a ring of
    // c_recent_error_limit texts after it whose oldest entry is at
    // m_recent_error_next once the ring is full, and the count of all.
    mutable std::mutex m_errors_mutex;
    std::string m_first_error;
    std::vector<std::string> m_recent_errors;
    std::size_t m_recent_error_next = 0;
    std::size_t m_error_count = 0;
    zb_vector<log_item> m_file_buffer;
    zb_vector<log_item> m_syslog_buffer;

    std::uint64_t m_start_time;
    std::atomic<std::uint64_t> m_last_flush_time{0};
    std::shared_ptr<syslog_sender> m_syslog_sender;
    std::atomic<bool> m_in_syslog{false};

    stream_redirect m_stdout_redirect;
    stream_redirect m_stderr_redirect;
};

}  // namespace zb::logs
