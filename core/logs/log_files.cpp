// The file side of the log manager: the log file name, the per-module files,
// redirection of standard output and error, and writing the file buffer.

#include <map>
#include <memory>

#include "core/base/stru.h"
#include "core/logs/log_levels.h"
#include "core/logs/log_manager.h"
#include "core/logs/log_settings.h"
#include "core/services/log.h"

namespace zb::logs {

namespace {

// Null while there is no global root, so callers test the result before using it.
fs::i_file_system* file_system() {
    global_root* root = global_root::s_instance;
    return root != nullptr ? root->file_system() : nullptr;
}

// Console and file levels take error to trace from the settings.
bool is_settable_output_level(level_type level) {
    return settings::level_in(level, level_type::error, level_type::trace);
}

// Null without a file system or when the open yields nothing. A file that is returned may still
// not be open, which is why flush_log_file also asks is_open().
std::shared_ptr<fs::i_file> open_log(const std::string& name) {
    fs::i_file_system* files = file_system();
    return files != nullptr ? files->open_log_file(name) : nullptr;
}

}  // namespace

// Runs on each set_log_file and after each flush that wrote lines, so a changed setting is picked
// up without naming the log again.
void log_manager::read_line_settings() {
    m_show_function.store(settings::read_bool(core_param::log_func_name, false));
    m_show_thread.store(settings::read_bool(core_param::log_thread_id, false));
    m_show_elapsed.store(settings::read_bool(core_param::log_time, true));
    m_show_date.store(settings::read_bool(core_param::log_global_time, false));
}

// `name` carries no extension; ".log" and the other endings are added where a file name is built.
// An empty name ends logging to the old file and returns false.
bool log_manager::set_log_file(const std::string& name) {
    read_line_settings();
    const level_type console_level = settings::read_level(core_param::log_console_output_level, "info");
    // A level outside error to trace is ignored and the current one stays.
    if (is_settable_output_level(console_level)) m_console_level.store(console_level);

    // Must come before the names are forgotten: the flush needs the old name, and without it the
    // waiting lines would end up in the new log. It also locks m_file_name_mutex itself, so it has
    // to run outside the block below.
    flush_log_file();
    {
        std::lock_guard<std::mutex> lock(m_file_name_mutex);
        forget_file_names_locked();
    }
    if (name.empty()) return false;

    {
        std::lock_guard<std::mutex> lock(m_file_name_mutex);
        // Set before the folder is known to exist and withdrawn again below if it cannot be made.
        m_log_file_name = name;
        m_has_log_file.store(true);
    }
    std::string folder;
    // The && order matters: the file system pointer is tested before create_path is called on it.
    // A name that yields no folder is refused silently, a folder that cannot be created with a
    // warning.
    const bool created = stru::get_directory_from_path(name, folder) && file_system() != nullptr &&
                         file_system()->create_path(folder);
    if (folder.empty() || !created) {
        {
            std::lock_guard<std::mutex> lock(m_file_name_mutex);
            m_log_file_name.clear();
            m_has_log_file.store(false);
        }
        if (!folder.empty()) ZB_LOG_CORE(warning, "Unable to create folder for log file: <%s>", name + ".log");
        return false;
    }

    const level_type file_level = settings::read_level(core_param::log_file_output_level, "info");
    if (is_settable_output_level(file_level)) m_file_level.store(file_level);

    std::lock_guard<std::mutex> lock(m_output_mutex);
    if (m_file_buffer.capacity() < 50) m_file_buffer.reserve(50);
    return true;
}

const std::string& log_manager::get_log_file_name() const {
    std::lock_guard<std::mutex> lock(m_file_name_mutex);
    return m_log_file_name;
}

std::string log_manager::get_full_log_file_name() const {
    std::lock_guard<std::mutex> lock(m_file_name_mutex);
    return m_log_file_name + ".log";
}

const std::string& log_manager::get_stdout_file_name() const { return m_stdout_file_name; }

const std::string& log_manager::get_stderr_file_name() const { return m_stderr_file_name; }

std::string log_manager::get_solo_log_file_name(module_type module) const {
    std::lock_guard<std::mutex> lock(m_file_name_mutex);
    return solo_name_locked(module);
}

// The caller holds m_file_name_mutex, which is not recursive; flush_log_file therefore uses this
// and not get_solo_log_file_name. For the log name "logs/run" and a module named "net" the result
// is "logs/run_[net].log".
std::string log_manager::solo_name_locked(module_type module) const {
    return m_log_file_name + "_[" + get_module_name(module) + "]" + ".log";
}

// The caller holds m_file_name_mutex. Only names and their flags are reset; redirected streams
// stay redirected until restore_streams().
void log_manager::forget_file_names_locked() {
    m_log_file_name.clear();
    m_stdout_file_name.clear();
    m_stderr_file_name.clear();
    m_has_log_file.store(false);
    m_stdout_named.store(false);
}

void log_manager::enable_stdout_file(bool enable) {
    if (!enable) {
        // Forgetting the names also gives the process its own streams back,
        // so console lines and the program's output go where they went before.
        {
            std::lock_guard<std::mutex> lock(m_file_name_mutex);
            m_stdout_file_name.clear();
            m_stderr_file_name.clear();
            m_stdout_named.store(false);
        }
        restore_streams();
        return;
    }

    std::string stdout_name;
    std::string stderr_name;
    {
        std::lock_guard<std::mutex> lock(m_file_name_mutex);
        // Without a log name there is nothing to derive the stream files from, and the streams
        // stay as they are.
        if (m_log_file_name.empty()) return;
        m_stdout_file_name = m_log_file_name + "_out" + ".log";
        m_stderr_file_name = m_log_file_name + "_err" + ".log";
        // Copies let the redirection and its error messages run without the name mutex. "logs/run"
        // gives "logs/run_out.log" and "logs/run_err.log".
        stdout_name = m_stdout_file_name;
        stderr_name = m_stderr_file_name;
    }

    // A stream that cannot follow the new name goes back to where it was
    // first, rather than staying in an older log's file.
    m_stdout_redirected = m_stdout_redirect.redirect_to(stdout_name);
    if (m_stdout_redirected) {
        m_stdout_named.store(true);
    } else {
        m_stdout_redirect.restore();
        ZB_LOG_CORE(error, "Unable to open file for stdout: <%s>", stdout_name);
        std::lock_guard<std::mutex> lock(m_file_name_mutex);
        m_stdout_file_name.clear();
    }

    // Handled apart from stdout: if one stream fails, the other keeps its file.
    m_stderr_redirected = m_stderr_redirect.redirect_to(stderr_name);
    if (!m_stderr_redirected) {
        m_stderr_redirect.restore();
        ZB_LOG_CORE(error, "Unable to open file for stderr: <%s>", stderr_name);
        std::lock_guard<std::mutex> lock(m_file_name_mutex);
        m_stderr_file_name.clear();
    }
}

void log_manager::restore_streams() {
    m_stdout_redirect.restore();
    m_stderr_redirect.restore();
    m_stdout_redirected = false;
    m_stderr_redirected = false;
}

// Concerns the main file alone. Module files are not touched, and lines still waiting in
// m_file_buffer are written by the next flush.
void log_manager::clear_log_file() {
    std::shared_ptr<fs::i_file> file = open_log(get_full_log_file_name());
    if (file != nullptr) file->clear();
}

bool log_manager::check_flush_log_file() {
    std::size_t waiting = 0;
    {
        std::lock_guard<std::mutex> lock(m_output_mutex);
        waiting = m_file_buffer.size();
    }
    const std::uint64_t now = get_system_time();
    // A clock that was reset to a later start reads as due, like a long wait.
    const std::uint64_t last = m_last_flush_time.load();
    const bool interval_passed = now < last || now - last > c_flush_interval_mks;
    // Both limits are strict: exactly c_flush_line_count waiting lines do not trigger a flush yet.
    if (waiting <= c_flush_line_count && !interval_passed) return false;
    flush_log_file();
    // Stored even if the flush had nothing to write or was refused, so the next interval starts
    // now in either case.
    m_last_flush_time.store(now);
    return true;
}

// Returns true only when waiting lines were taken and handed to the files. The name mutex is held
// throughout and the output mutex is taken inside it for short steps; code that needs both must
// lock them in this order to avoid a deadlock.
bool log_manager::flush_log_file() {
    if (!m_file_output.load()) return false;
    std::lock_guard<std::mutex> name_lock(m_file_name_mutex);
    if (m_log_file_name.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(m_output_mutex);
        if (m_file_buffer.empty()) return false;
    }
    const std::string main_name = m_log_file_name + ".log";

    std::map<unsigned, std::shared_ptr<fs::i_file>> solo_files;
    for (unsigned word = 0; word < m_individual_files.size(); ++word) {
        std::uint64_t bits = m_individual_files[word].load();
        // Stops once no set bits remain. Bit 3 of word 1 stands for module 1 * 64 + 3 = 67.
        for (unsigned bit = 0; bits != 0; ++bit, bits >>= 1) {
            if ((bits & 1u) == 0) continue;
            const unsigned id = word * 64 + bit;
            const std::string solo_name = solo_name_locked(static_cast<module_type>(id));
            std::shared_ptr<fs::i_file> file = open_log(solo_name);
            if (file != nullptr && file->is_open()) {
                solo_files[id] = file;
            } else {
                // The module then has no entry in solo_files, so its lines go to the main file and
                // are not lost.
                ZB_LOG_CORE(console_only, "Error writing to individual log file: <%s>", solo_name);
            }
        }
    }

    std::shared_ptr<fs::i_file> main_file = open_log(main_name);
    if (main_file == nullptr || !main_file->is_open()) {
        // Turns file output off and drops the waiting lines, so later flushes return at their
        // first test instead of trying the same file again.
        m_file_output.store(false);
        {
            std::lock_guard<std::mutex> lock(m_output_mutex);
            m_file_buffer.clear();
        }
        ZB_LOG_CORE(console_only, "Error writing to log file: <%s>", main_name);
        return false;
    }

    // Take the lines out under the output mutex and write them without it:
    // a file that reports a failed write or close logs through print_log,
    // which needs that mutex.
    zb_vector<log_item> lines;
    {
        std::lock_guard<std::mutex> lock(m_output_mutex);
        // The swap leaves the shared buffer empty and without its storage, hence the new reserve.
        // Lines logged while the files are being written collect there for the next flush.
        lines.swap(m_file_buffer);
        m_file_buffer.reserve(50);
    }
    for (const log_item& item : lines) {
        auto solo = solo_files.find(static_cast<unsigned>(item.module));
        // A line goes to one file only: that of its module if one was opened, otherwise the main
        // file.
        fs::i_file& target = solo != solo_files.end() ? *solo->second : *main_file;
        if (!item.text.empty()) target.write_buf(item.text.c_str(), item.text.size());
        target.write_buf("\n", 1);
    }
    main_file->close();
    main_file.reset();
    solo_files.clear();

    read_line_settings();
    return true;
}

// Flushes first because the flush needs the name. Unlike destroy(), it leaves redirected streams
// alone and the manager initialised.
void log_manager::clear_files() {
    flush_log_file();
    std::lock_guard<std::mutex> lock(m_file_name_mutex);
    forget_file_names_locked();
}

// Does nothing unless the manager is initialised, so a second call is harmless. The network is
// closed before the flush, so that lines logged while closing can still reach the file, and the
// names are forgotten only after it.
void log_manager::destroy() {
    if (!m_initialised.load()) return;
    close_network();
    flush_log_file();
    {
        std::lock_guard<std::mutex> lock(m_file_name_mutex);
        forget_file_names_locked();
    }
    restore_streams();
    m_initialised.store(false);
}

}  // namespace zb::logs
