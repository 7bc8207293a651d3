#include "core/platform/host.h"

#include <netdb.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

namespace zb::platform {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// The first line of a small system file, trimmed; empty when unreadable.
std::string read_first_line(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    return trimmed(line);
}

// One os-release file: KEY=value lines, values optionally quoted.
bool find_os_release_value(const char* path, const std::string& key, std::string& value) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') continue;
        std::string text = trimmed(std::string_view(line).substr(key.size() + 1));
        if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
            text = text.substr(1, text.size() - 2);
        }
        value = text;
        return true;
    }
    return false;
}

// A cpufreq value in kHz of the given CPU, as Hz; 0 when absent.
double read_cpufreq_khz(int cpu, const char* file) {
    char path[128];
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%d/cpufreq/%s", cpu, file);
    const std::string text = read_first_line(path);
    if (text.empty()) return 0.0;
    char* end = nullptr;
    const double khz = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !(khz > 0.0)) return 0.0;
    return khz * 1000.0;
}

// "cpu MHz" of /proc/cpuinfo for the given CPU (the first one found when the
// CPU has no block of its own), as Hz; 0 when absent.
double read_cpuinfo_mhz(int cpu) {
    std::ifstream in("/proc/cpuinfo");
    if (!in) return 0.0;
    std::string line;
    int current = -1;
    double first = 0.0;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = trimmed(std::string_view(line).substr(0, colon));
        const std::string value = trimmed(std::string_view(line).substr(colon + 1));
        if (name == "processor") {
            current = std::atoi(value.c_str());
        } else if (name == "cpu MHz") {
            char* end = nullptr;
            const double mhz = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || !(mhz > 0.0)) continue;
            if (current == cpu) return mhz * 1e6;
            if (first == 0.0) first = mhz * 1e6;
        }
    }
    return first;
}

}  // namespace

bool get_uname(uname_info& out) {
    struct utsname names;
    std::memset(&names, 0, sizeof names);
    if (uname(&names) != 0) return false;
    out.sysname = names.sysname;
    out.nodename = names.nodename;
    out.release = names.release;
    out.version = names.version;
    out.machine = names.machine;
    return true;
}

std::string os_release_value(const std::string& key) {
    std::string value;
    std::ifstream probe("/etc/os-release");
    const char* path = probe ? "/etc/os-release" : "/usr/lib/os-release";
    probe.close();
    find_os_release_value(path, key, value);
    return value;
}

int kernel_version_code(const std::string& release) {
    int parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (pos >= release.size() || release[pos] < '0' || release[pos] > '9') {
            if (i == 0) return 0;
            break;
        }
        long value = 0;
        while (pos < release.size() && release[pos] >= '0' && release[pos] <= '9') {
            if (value < 100000) value = value * 10 + (release[pos] - '0');
            ++pos;
        }
        parts[i] = value > 255 ? 255 : static_cast<int>(value);
        if (pos >= release.size() || release[pos] != '.') break;
        ++pos;
    }
    return (parts[0] << 16) | (parts[1] << 8) | parts[2];
}

std::string nis_domain_name() {
    char buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    if (getdomainname(buffer, sizeof buffer - 1) != 0) return {};
    const std::string name(buffer);
    // The kernel reports an unset domain as the literal "(none)".
    if (name == "(none)") return {};
    return name;
}

int host_name(std::string& name) {
    name.clear();
    char buffer[1000];
    std::memset(buffer, 0, sizeof buffer);
    const int result = gethostname(buffer, 999);
    if (result == 0) name = buffer;
    return result;
}

int canonical_host_name(const std::string& host, std::string& name) {
    name.clear();
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    struct addrinfo* found = nullptr;
    errno = 0;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0) {
        const int code = result == EAI_SYSTEM ? errno : result;
        return code == 0 ? result : code;
    }
    if (found != nullptr && found->ai_canonname != nullptr) name = found->ai_canonname;
    freeaddrinfo(found);
    return 0;
}

int login_name(std::string& name) {
    name.clear();
    char buffer[1000];
    std::memset(buffer, 0, sizeof buffer);
    const int result = getlogin_r(buffer, 999);
    if (result == 0) name = buffer;
    return result;
}

bool effective_user(user_record& out) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size < 1024) size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    struct passwd record;
    struct passwd* found = nullptr;
    int result = getpwuid_r(geteuid(), &record, buffer.data(), buffer.size(), &found);
    while (result == ERANGE && buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
        result = getpwuid_r(geteuid(), &record, buffer.data(), buffer.size(), &found);
    }
    if (result != 0 || found == nullptr) return false;
    out.name = found->pw_name ? found->pw_name : "";
    out.uid = found->pw_uid;
    out.gid = found->pw_gid;
    out.info = found->pw_gecos ? found->pw_gecos : "";
    out.shell = found->pw_shell ? found->pw_shell : "";
    return true;
}

std::string machine_id() {
    std::string id = read_first_line("/etc/machine-id");
    if (id.empty()) id = read_first_line("/var/lib/dbus/machine-id");
    return id;
}

unsigned process_id() { return static_cast<unsigned>(getpid()); }

unsigned parent_process_id() { return static_cast<unsigned>(getppid()); }

int session_id(unsigned pid) { return static_cast<int>(getsid(static_cast<pid_t>(pid))); }

bool process_exe_path(unsigned pid, std::string& path) {
    path.clear();
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%u/exe", pid);
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink(link, buffer.data(), buffer.size());
    // A result that fills the buffer may have been cut: no path rather than
    // a wrong one.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return false;
    path.assign(buffer.data(), static_cast<std::size_t>(length));
    return true;
}

std::uint64_t thread_id() {
    const pid_t id = gettid();
    return id > 0 ? static_cast<std::uint64_t>(id) : 0;
}

std::uint64_t thread_handle() { return static_cast<std::uint64_t>(pthread_self()); }

unsigned hardware_threads() { return std::thread::hardware_concurrency(); }

bool memory_usage(std::uint64_t& peak_bytes, std::uint64_t& shared_integral) {
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    if (getrusage(RUSAGE_SELF, &usage) != 0) return false;
    // Linux reports the maximum resident set size in KiB.
    peak_bytes = usage.ru_maxrss > 0 ? static_cast<std::uint64_t>(usage.ru_maxrss) * 1024u : 0;
    shared_integral = usage.ru_ixrss > 0 ? static_cast<std::uint64_t>(usage.ru_ixrss) : 0;
    return true;
}

std::uint64_t physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

double cpu_frequency_hz() {
    int cpu = sched_getcpu();
    if (cpu < 0) cpu = 0;
    double hz = read_cpufreq_khz(cpu, "scaling_cur_freq");
    if (hz > 0.0) return hz;
    hz = read_cpufreq_khz(cpu, "cpuinfo_max_freq");
    if (hz > 0.0) return hz;
    return read_cpuinfo_mhz(cpu);
}

bool raise_thread_priority() {
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10) == 0;
}

std::string kernel_parameter(const std::string& name, std::size_t max_length) {
    // Only plain dotted names: no path may be built from anything else.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return {};
    std::string path = "/proc/sys/";
    for (char c : name) path.push_back(c == '.' ? '/' : c);
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(max_length, '\0');
    in.read(text.data(), static_cast<std::streamsize>(max_length));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool run_command(const char* command, std::string& output) {
    if (command == nullptr) return false;
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr) return false;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return true;
}

bool local_time(std::time_t seconds, std::tm& out) { return localtime_r(&seconds, &out) != nullptr; }

std::int64_t make_local_time(std::tm& in) { return static_cast<std::int64_t>(mktime(&in)); }

}  // namespace zb::platform
