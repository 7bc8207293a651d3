#pragma once
// zb::platform: the Linux calls behind the host, user, process and clock
// facts of core/base. Everything here returns plain values and error codes;
// the callers decide what to log.

#include <cstdint>
#include <ctime>
#include <string>

namespace zb::platform {

struct uname_info {
    std::string sysname;
    std::string nodename;
    std::string release;
    std::string version;
    std::string machine;
};
// false when uname() fails.
bool get_uname(uname_info& out);
// The value of `key` in /etc/os-release (else /usr/lib/os-release), without
// quotes; empty when absent.
std::string os_release_value(const std::string& key);
// The kernel version code major << 16 | minor << 8 | patch of a release text
// such as "6.1.0-18-amd64" (each part capped at 255); 0 when it does not scan.
int kernel_version_code(const std::string& release);

// The NIS domain name; empty when unset ("(none)") or unavailable.
std::string nis_domain_name();
// gethostname() into `name`; returns its result (0 on success).
int host_name(std::string& name);
// The canonical name of `host` from getaddrinfo(); returns 0 on success,
// else errno for a system error or the getaddrinfo() code.
int canonical_host_name(const std::string& host, std::string& name);
// getlogin_r() into `name`; returns its result (0 on success).
int login_name(std::string& name);

struct user_record {
    std::string name;
    unsigned uid = 0;
    unsigned gid = 0;
    std::string info;
    std::string shell;
};
// The user-database entry of the effective user; false when there is none.
bool effective_user(user_record& out);

// The host's machine id from /etc/machine-id (else
// /var/lib/dbus/machine-id), without white space; empty when unavailable.
std::string machine_id();

unsigned process_id();
unsigned parent_process_id();
// getsid(pid) (0: the calling process); -1 with errno set on failure.
int session_id(unsigned pid);
// The resolved path of the executable of process pid from /proc/<pid>/exe;
// false (empty path) when it cannot be read.
bool process_exe_path(unsigned pid, std::string& path);
// gettid().
std::uint64_t thread_id();
// pthread_self() as a number.
std::uint64_t thread_handle();
unsigned hardware_threads();

// Resource usage of the calling process: peak resident set size in bytes and
// the integral shared memory size field. False when getrusage() fails.
bool memory_usage(std::uint64_t& peak_bytes, std::uint64_t& shared_integral);
// Physical memory in bytes; 0 when unavailable.
std::uint64_t physical_memory_bytes();

// The clock of the CPU the caller runs on, in Hz: the cpufreq current value,
// else its maximum, else "cpu MHz" of /proc/cpuinfo; 0 when none is offered.
double cpu_frequency_hz();

// Lowers the calling thread's nice value; true on success (usually needs
// privileges).
bool raise_thread_priority();

// A kernel parameter from /proc/sys/<name with "." as "/">, at most
// `max_length` bytes; empty when unavailable.
std::string kernel_parameter(const std::string& name, std::size_t max_length);

// Runs `command` in the shell and appends its standard output; false when no
// pipe could be opened.
bool run_command(const char* command, std::string& output);

// Thread-safe conversions between seconds since the epoch and local time.
bool local_time(std::time_t seconds, std::tm& out);
std::int64_t make_local_time(std::tm& in);

}  // namespace zb::platform
