#include "core/logs/log_manager.h"

#include <cstdio>

#include "core/base/system_info.h"
#include "core/logs/log_format.h"
#include "core/logs/log_levels.h"
#include "core/logs/log_settings.h"
#include "core/logs/syslog_sender.h"
#include "core/net/socket_info.h"
#include "core/services/global_root.h"
#include "core/services/log.h"

namespace zb::logs {

namespace {

constexpr unsigned value_of(level_type level) { return static_cast<unsigned>(level); }

// An output lets a message through when its threshold is at least the level.
constexpr bool reaches(level_type threshold, level_type level) { return value_of(threshold) >= value_of(level); }

}  // namespace

log_manager::log_manager()
    : m_start_time(get_system_time()),
      m_syslog_sender(std::make_shared<syslog_sender>()),
      m_stdout_redirect(1, stdout),
      m_stderr_redirect(2, stderr) {}

// Members are released as they are; no flush and no socket close here. The
// standard streams are put back if destroy never ran, so the process does not
// keep writing into the files of a log manager that is gone.
log_manager::~log_manager() { restore_streams(); }

bool log_manager::init() {
    for (auto& verbosity : m_module_verbosity) verbosity.store(0, std::memory_order_relaxed);
    m_initialised.store(true);
    return m_syslog_sender != nullptr;
}

void log_manager::close_network() {
    flush_syslog();
    std::lock_guard<std::mutex> lock(m_syslog_mutex);
    // Messages the network code writes while the socket closes must not
    // re-enter the syslog stage on this thread.
    const bool was_in_syslog = m_in_syslog.exchange(true);
    if (m_syslog_sender != nullptr) m_syslog_sender->close();
    m_in_syslog.store(was_in_syslog);
}

void log_manager::enable_syslog_output(bool enable) {
    m_syslog_output.store(enable, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_syslog_mutex);
    if (m_syslog_buffer.capacity() < 50) m_syslog_buffer.reserve(50);
}

bool log_manager::set_syslog_server(const std::string& host, int port) {
    {
        std::lock_guard<std::mutex> lock(m_syslog_mutex);
        const bool was_in_syslog = m_in_syslog.exchange(true);
        const bool opened = m_syslog_sender != nullptr && m_syslog_sender->init(host, port == -1 ? 514 : port);
        m_in_syslog.store(was_in_syslog);
        if (!opened) return false;
    }
    // Unlike the console and file levels, syslog does not take "error".
    const level_type level = settings::read_level(core_param::log_syslog_output_level, "info");
    if (settings::level_in(level, level_type::warning, level_type::trace))
        m_syslog_level.store(level, std::memory_order_relaxed);
    return true;
}

bool log_manager::get_syslog_availability(void* socket_info) const {
    if (m_syslog_sender == nullptr) return false;
    net::socket_info status;
    const bool ready = m_syslog_sender->get_status(status);
    if (socket_info != nullptr) *static_cast<net::socket_info*>(socket_info) = status;
    return ready;
}

void log_manager::set_module_verbose(module_type module, int verbosity) {
    const unsigned id = static_cast<unsigned>(module);
    if (id < m_module_verbosity.size()) m_module_verbosity[id].store(verbosity, std::memory_order_relaxed);
}

int log_manager::get_module_verbose(module_type module) const {
    const unsigned id = static_cast<unsigned>(module);
    return id < m_module_verbosity.size() ? m_module_verbosity[id].load(std::memory_order_relaxed) : 0;
}

void log_manager::mark_individual_file(module_type module) {
    const unsigned id = static_cast<unsigned>(module);
    m_individual_files[id / 64].fetch_or(std::uint64_t{1} << (id % 64));
}

bool log_manager::unmark_individual_file(module_type module) {
    const unsigned id = static_cast<unsigned>(module);
    const std::uint64_t bit = std::uint64_t{1} << (id % 64);
    return (m_individual_files[id / 64].fetch_and(~bit) & bit) != 0;
}

bool log_manager::is_marked_individual_file(module_type module) { return is_marked(module); }

bool log_manager::is_marked(module_type module) const {
    const unsigned id = static_cast<unsigned>(module);
    return (m_individual_files[id / 64].load(std::memory_order_relaxed) >> (id % 64) & 1u) != 0;
}

bool log_manager::passes_filters(level_type level, module_type module, int verbosity) const {
    if (level != level_type::console_only && level != level_type::file_only &&
        !reaches(m_console_level.load(std::memory_order_relaxed), level) &&
        !reaches(m_file_level.load(std::memory_order_relaxed), level) &&
        !reaches(m_syslog_level.load(std::memory_order_relaxed), level))
        return false;
    if ((m_module_mask.load(std::memory_order_relaxed) & module_bit(module)) == 0) return false;
    if (level == level_type::debug && get_module_verbose(module) < verbosity) return false;
    return true;
}

bool log_manager::filter_log(level_type level, module_type module, int verbosity) {
    return passes_filters(level, module, verbosity);
}

void log_manager::print_log(level_type level, module_type module, int verbosity, const char* function, int line,
                            const std::function<const char*()>& builder) {
    if (!passes_filters(level, module, verbosity)) return;

    // The builder's text lives in the shared formatting ring; keep a copy so
    // other threads' formatting cannot overwrite it while the line is built.
    const char* built = builder();
    const line_string message(built != nullptr ? built : "");
    if (value_of(level) >= value_of(level_type::alert) && value_of(level) <= value_of(level_type::error))
        remember_error(message.c_str());

    const bool to_console =
        (m_debug_output.load(std::memory_order_relaxed) || m_console_output.load(std::memory_order_relaxed)) &&
        !is_marked(module) &&
        (level == level_type::console_only || reaches(m_console_level.load(std::memory_order_relaxed), level));
    const bool to_file = m_file_output.load(std::memory_order_relaxed) &&
                         (level == level_type::file_only || reaches(m_file_level.load(std::memory_order_relaxed), level));
    const bool to_syslog = m_initialised.load() && !m_in_syslog.load() && level != level_type::file_only &&
                           m_syslog_output.load(std::memory_order_relaxed) &&
                           reaches(m_syslog_level.load(std::memory_order_relaxed), level);
    if (!to_console && !to_file && !to_syslog) return;

    date_and_time date;
    get_cur_date_time(date);
    const std::uint64_t now = get_system_time();
    date_and_time elapsed;
    convert_to_days_and_date_time(now > m_start_time ? now - m_start_time : 0, elapsed);

    short_text date_text;
    short_text elapsed_text;
    short_text thread_marker;
    format_date_text(date_text, date);
    format_elapsed_text(elapsed_text, elapsed);
    if (m_show_thread.load(std::memory_order_relaxed))
        format_thread_marker(thread_marker, user_and_system_info().get_cur_thread_id());

    line_parts parts;
    parts.date = date_text.c_str();
    parts.elapsed = elapsed_text.c_str();
    parts.label = get_level_label(level);
    parts.thread = thread_marker.c_str();
    parts.module = get_module_name(module);
    parts.text = message.c_str();
    parts.function = function != nullptr ? function : "";
    parts.line = line;

    // A new line at the end of a buffer, with the origin of the message; the
    // caller writes its text. Called under the buffer's lock.
    const auto buffer_line = [&](zb_vector<log_item>& buffer) -> log_item& {
        log_item& item = buffer.emplace_back();
        item.function.set(parts.function);
        item.level = level;
        item.module = module;
        item.line = line;
        item.time = date;
        item.elapsed = elapsed;
        return item;
    };

    if (to_console || to_file) {
        std::lock_guard<std::mutex> lock(m_output_mutex);
        if (to_console) {
            line_string console_line;
            make_console_line(console_line, parts);
            if (m_console_output.load(std::memory_order_relaxed) && !m_stdout_named.load()) {
                std::FILE* stream = m_console_to_stderr.load(std::memory_order_relaxed) ? stderr : stdout;
                std::fwrite(console_line.c_str(), 1, console_line.size(), stream);
                std::fputc('\n', stream);
                std::fflush(stream);
            }
        }
        // Without a log file the buffer has nowhere to go; keep its first
        // lines for the file that may still be named and drop the rest.
        if (to_file && (m_has_log_file.load() || m_file_buffer.size() < c_unnamed_file_line_limit)) {
            file_line_flags flags;
            flags.show_function = m_show_function.load(std::memory_order_relaxed);
            flags.show_elapsed = m_show_elapsed.load(std::memory_order_relaxed);
            flags.show_date = m_show_date.load(std::memory_order_relaxed);
            make_file_line(buffer_line(m_file_buffer).text, parts, flags);
        }
    }

    if (to_syslog) {
        std::lock_guard<std::mutex> lock(m_syslog_mutex);
        m_in_syslog.store(true);
        if (m_syslog_buffer.size() < c_unsent_syslog_line_limit) {
            make_syslog_line(buffer_line(m_syslog_buffer).text, parts);
        }
        flush_syslog_locked();
        m_in_syslog.store(false);
    }
}

void log_manager::remember_error(const char* text) {
    std::lock_guard<std::mutex> lock(m_errors_mutex);
    if (m_error_count++ == 0) {
        m_first_error = text;
        return;
    }
    if (m_recent_errors.size() < c_recent_error_limit) {
        m_recent_errors.emplace_back(text);
        return;
    }
    m_recent_errors[m_recent_error_next] = text;
    m_recent_error_next = (m_recent_error_next + 1) % c_recent_error_limit;
}

std::vector<std::string> log_manager::get_recent_errors() const {
    std::lock_guard<std::mutex> lock(m_errors_mutex);
    std::vector<std::string> ordered;
    if (m_error_count == 0) return ordered;
    ordered.reserve(m_recent_errors.size() + 1);
    ordered.push_back(m_first_error);
    for (std::size_t i = 0; i < m_recent_errors.size(); ++i)
        ordered.push_back(m_recent_errors[(m_recent_error_next + i) % m_recent_errors.size()]);
    return ordered;
}

std::size_t log_manager::get_error_count() const {
    std::lock_guard<std::mutex> lock(m_errors_mutex);
    return m_error_count;
}

void log_manager::clear_recent_errors() {
    std::lock_guard<std::mutex> lock(m_errors_mutex);
    m_first_error.clear();
    m_recent_errors.clear();
    m_recent_error_next = 0;
    m_error_count = 0;
}

bool log_manager::flush_syslog() {
    std::lock_guard<std::mutex> lock(m_syslog_mutex);
    // What the network code logs about this flush must not come back into
    // the syslog stage (and its buffer) on this thread.
    const bool was_in_syslog = m_in_syslog.exchange(true);
    const bool flushed = flush_syslog_locked();
    m_in_syslog.store(was_in_syslog);
    return flushed;
}

bool log_manager::flush_syslog_locked() {
    if (!m_syslog_output.load(std::memory_order_relaxed) || m_syslog_buffer.empty() || m_syslog_sender == nullptr ||
        !get_syslog_availability(nullptr))
        return false;
    for (const log_item& item : m_syslog_buffer) {
        if (value_of(item.level) <= value_of(level_type::debug))
            m_syslog_sender->send(static_cast<int>(value_of(item.level)), item.text);
    }
    m_syslog_buffer.clear();
    return true;
}

}  // namespace zb::logs
