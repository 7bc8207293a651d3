#pragma once
// zb::user_and_system_info: facts about the host, the user and the running
// process, read from the operating system on every call. It has no state:
// make a temporary wherever a value is needed,
//     const unsigned pid = zb::user_and_system_info().get_cur_process_id();
// The one shared datum is the interpreter version text s_py_version, set once
// at module start-up.

#include <cstdint>
#include <memory>
#include <string>

namespace zb {

// The kind of machine identifier asked for; only the platform identifier
// (the host's machine id) is answered.
enum class unique_id_type : unsigned { platform_id = 0 };

// The application's record of sampled CPU frequencies (Hz). min_hz at 1.0
// means that nothing has been sampled yet.
struct cpu_freq_info {
    double min_hz = 1.0;
    double max_hz = 1.0;
};

class user_and_system_info {
public:
    static inline std::string s_py_version;

    // "Linux product version: <distribution>, osversion: <version id>,
    // osrevision: <kernel version code> -> <sysname>, <machine>, release:
    // <release>, version: <version>"; host = node name, domain = NIS domain.
    // Always true.
    bool get_os_version_desc(std::string& desc, std::string& domain, std::string& host);
    // Login name of the effective user and the NIS domain; true when the user
    // name is known.
    bool get_user_and_domain(std::string& user, std::string& domain);
    bool get_host_name(std::string& name);
    // Canonical name of this host (getaddrinfo).
    bool get_fqdn(std::string& name);
    // Login name of the session; `type` does not change the result.
    bool get_user_name_by_type(unsigned type, std::string& name);
    // "[name: %s,  uid: %d,  gid: %d,  info: %s,  shell: %s]" of the
    // effective user; false without a user database entry.
    bool get_ext_user_name(std::string& text);
    // kind platform_id: the machine id (/etc/machine-id); other kinds: empty.
    bool get_unique_id(unique_id_type kind, std::string& id);
    std::string get_program_data_product_folder();

    unsigned get_cpu_cores() const;
    unsigned get_cur_process_id() const;
    // Parent of the calling process; callers pass the current process id.
    unsigned get_parent_process_id(unsigned pid) const;
    // Absolute path of the executable of process pid (/proc/<pid>/exe).
    bool get_process_name(unsigned pid, std::string& path);
    int get_cur_console_session_id() const;
    int get_session_id(unsigned pid) const;
    // System-wide id of the calling thread (gettid); 0 when unavailable.
    std::uint64_t get_cur_thread_id() const;
    // The calling thread's pthread_self handle as a number.
    std::uint64_t get_cur_thread_id2() const;
    // Peak resident set size in bytes (peak set), else the integral shared
    // memory size times 1024; 0 when unavailable.
    std::uint64_t get_app_ram_size(bool peak);
    // Physical memory of the host in MiB; 0 when unavailable.
    std::uint64_t get_ram_total_size();

    // Reads the current CPU clock from the system (no busy measurement) and
    // widens [min_hz, max_hz] of the record; false when the record is missing
    // or the system offers no frequency.
    bool get_cpu_freq_hz(std::shared_ptr<cpu_freq_info>& info);
    void close_cpu_freq_info(std::shared_ptr<cpu_freq_info>& info);

    // Prints "<app> version: <module version> / build time: ..." and a line
    // feed to standard output; returns the number of characters printed.
    int show_version();

    void set_py_version(const std::string& version);
    const std::string& get_py_version();

    bool activate_console();
    bool deactivate_console();

    // Runs a shell command and returns its standard output.
    std::string exec(const char* command);
    // A kernel parameter from /proc/sys ("kernel.hostname" style names);
    // empty when unavailable.
    std::string sys_ctl(const char* name);
    // The value after the "=" that follows `label` in `text`, up to the line
    // end, without surrounding blanks, tabs and quotes.
    std::string get_spec_value(const std::string& text, const std::string& label);

    // Raises the calling thread's scheduling priority; `cpu` does not change
    // the effect. True on success.
    bool pin_to_cpu(unsigned cpu);
    // The steady clock in whole microseconds.
    std::int64_t now_mks() const;
    // start + 10 n, as n iterations of ten dependent additions.
    std::uint64_t freq_spin_chain(std::uint64_t start, std::uint64_t n);
    // Clock estimate from one timed spin chain of n iterations.
    double freq_run_chain_hz(std::uint64_t n) const;

    // No registry on this platform: number = 0, false.
    bool get_registry_value(unsigned root, const std::string& path, const std::string& name, std::string& text,
                            std::uint64_t& number);
    std::string get_error_message(int code);
    bool get_clipboard_data(std::string& text);
    bool set_file_permission_all(const std::string& path);
};

}  // namespace zb
