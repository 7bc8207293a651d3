#include "core/base/system_info.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/platform/host.h"
#include "core/services/global_root.h"
#include "core/services/log.h"

namespace zb {

namespace {

constexpr const char* module_version = "0.3.1.2975";

// Keeps the spin chain's result observable so that it always runs in full.
volatile std::uint64_t s_spin_sink = 0;

}  // namespace

bool user_and_system_info::get_os_version_desc(std::string& desc, std::string& domain, std::string& host) {
    desc.clear();
    domain.clear();
    host.clear();
    platform::uname_info names;
    std::string system_text;
    int revision = 0;
    if (platform::get_uname(names)) {
        system_text = ssb("%s, %s, release: %s, version: %s", names.sysname, names.machine, names.release,
                          names.version)
                          .to_std_string();
        host = names.nodename;
        domain = platform::nis_domain_name();
        revision = platform::kernel_version_code(names.release);
    }
    std::string product = platform::os_release_value("PRETTY_NAME");
    if (product.empty()) product = platform::os_release_value("NAME");
    std::string version = platform::os_release_value("VERSION_ID");
    if (version.empty()) version = platform::os_release_value("VERSION");
    desc = ssb("Linux product version: %s, osversion: %s, osrevision: %d", product, version, revision).to_std_string();
    desc += " -> ";
    desc += system_text;
    return true;
}

bool user_and_system_info::get_user_and_domain(std::string& user, std::string& domain) {
    user.clear();
    domain.clear();
    platform::user_record record;
    if (platform::effective_user(record)) user = record.name;
    domain = platform::nis_domain_name();
    return !user.empty();
}

bool user_and_system_info::get_host_name(std::string& name) {
    const int result = platform::host_name(name);
    if (result != 0) {
        ZB_LOG_CORE(error, "gethostname() error: %d", result);
        name.clear();
        return false;
    }
    return !name.empty();
}

bool user_and_system_info::get_fqdn(std::string& name) {
    name.clear();
    std::string host;
    if (platform::host_name(host) != 0) {
        ZB_LOG_CORE(warning, "Cannot get domain name: gethostname() error: %d", errno);
        return false;
    }
    const int code = platform::canonical_host_name(host, name);
    if (code != 0) {
        ZB_LOG_CORE(warning, "Cannot get full domain name: gethostbyname() error: %d", code);
        name.clear();
        return false;
    }
    return !name.empty();
}

bool user_and_system_info::get_user_name_by_type(unsigned type, std::string& name) {
    const int result = platform::login_name(name);
    if (result != 0) {
        ZB_LOG_CORE(warning, "getlogin_r() error: %d", result);
        name.clear();
        return false;
    }
    return !name.empty();
}

bool user_and_system_info::get_ext_user_name(std::string& text) {
    text.clear();
    platform::user_record record;
    if (!platform::effective_user(record)) return false;
    text = ssb("[name: %s,  uid: %d,  gid: %d,  info: %s,  shell: %s]", record.name, static_cast<int>(record.uid),
               static_cast<int>(record.gid), record.info, record.shell)
               .to_std_string();
    return true;
}

bool user_and_system_info::get_unique_id(unique_id_type kind, std::string& id) {
    id.clear();
    if (kind != unique_id_type::platform_id) return false;
    id = platform::machine_id();
    return !id.empty();
}

std::string user_and_system_info::get_program_data_product_folder() {
    std::string folder = "/usr/local/var";
    folder += "/";
    folder += "tarvine";
    folder += "/";
    return folder;
}

unsigned user_and_system_info::get_cpu_cores() const { return platform::hardware_threads(); }

unsigned user_and_system_info::get_cur_process_id() const { return platform::process_id(); }

unsigned user_and_system_info::get_parent_process_id(unsigned) const { return platform::parent_process_id(); }

bool user_and_system_info::get_process_name(unsigned pid, std::string& path) {
    path.clear();
    if (pid == 0 || pid == static_cast<unsigned>(-1)) return false;
    return platform::process_exe_path(pid, path) && !path.empty();
}

int user_and_system_info::get_cur_console_session_id() const {
    const int id = platform::session_id(0);
    if (id < 0) {
        ZB_LOG_CORE(error, "Getting current session ID failed! Error: %d", errno);
        return -1;
    }
    return id;
}

int user_and_system_info::get_session_id(unsigned pid) const {
    const int id = platform::session_id(pid);
    if (id < 0) {
        ZB_LOG_CORE(error, "Getting session ID failed! Error: %d", errno);
        return -1;
    }
    return id;
}

std::uint64_t user_and_system_info::get_cur_thread_id() const { return platform::thread_id(); }

std::uint64_t user_and_system_info::get_cur_thread_id2() const { return platform::thread_handle(); }

std::uint64_t user_and_system_info::get_app_ram_size(bool peak) {
    std::uint64_t peak_bytes = 0;
    std::uint64_t shared = 0;
    if (!platform::memory_usage(peak_bytes, shared)) return 0;
    return peak ? peak_bytes : shared * 1024u;
}

std::uint64_t user_and_system_info::get_ram_total_size() { return platform::physical_memory_bytes() >> 20; }

bool user_and_system_info::get_cpu_freq_hz(std::shared_ptr<cpu_freq_info>& info) {
    if (!info) return false;
    const double hz = platform::cpu_frequency_hz();
    if (!(hz > 0.0)) return false;
    if (info->min_hz == 1.0 || info->min_hz > hz) info->min_hz = hz;
    if (hz > info->max_hz) info->max_hz = hz;
    return true;
}

void user_and_system_info::close_cpu_freq_info(std::shared_ptr<cpu_freq_info>&) {}

int user_and_system_info::show_version() {
    std::string app_name;
    global_root* root = global_root::s_instance;
    if (root != nullptr && root->application() != nullptr) app_name = root->application()->get_app_name();
    const date_and_time build = get_build_time(__DATE__, __TIME__);
    const int printed = std::printf("%s version: %s / build time: %04d-%02d-%02d, %02d:%02d\n", app_name.c_str(),
                                    module_version, static_cast<int>(build.year), build.month, build.day,
                                    build.hour, build.minute);
    std::fflush(stdout);
    return printed;
}

void user_and_system_info::set_py_version(const std::string& version) { s_py_version = version; }

const std::string& user_and_system_info::get_py_version() { return s_py_version; }

bool user_and_system_info::activate_console() { return true; }

bool user_and_system_info::deactivate_console() { return true; }

std::string user_and_system_info::exec(const char* command) {
    std::string output;
    if (!platform::run_command(command, output)) {
        ZB_LOG_CORE(warning, "exec warning: no pipe from cmd: <%s>", command != nullptr ? command : "");
        return {};
    }
    return output;
}

std::string user_and_system_info::sys_ctl(const char* name) {
    if (name == nullptr || name[0] == 0) return {};
    return platform::kernel_parameter(name, 255);
}

std::string user_and_system_info::get_spec_value(const std::string& text, const std::string& label) {
    std::size_t start = 0;
    if (!label.empty()) {
        start = text.find(label);
        if (start == std::string::npos) return {};
    }
    const std::size_t equals = text.find('=', start + 1);
    if (equals == std::string::npos) return {};
    const std::size_t value_start = equals + 1;
    if (value_start >= text.size()) return {};
    const std::size_t line_end = text.find('\n', value_start + 1);
    std::string value =
        text.substr(value_start, line_end == std::string::npos ? std::string::npos : line_end - value_start);
    if (value.empty()) return {};
    stru::crop_braces(value, " \t\"'", " \t\"'");
    return value;
}

bool user_and_system_info::pin_to_cpu(unsigned) { return platform::raise_thread_priority(); }

std::int64_t user_and_system_info::now_mks() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint64_t user_and_system_info::freq_spin_chain(std::uint64_t start, std::uint64_t n) {
    std::uint64_t x = start;
    for (std::uint64_t i = 0; i < n; ++i) {
        // Ten dependent additions the compiler may not fold together.
        for (int k = 0; k < 10; ++k) {
            x += 1;
            __asm__ volatile("" : "+r"(x));
        }
    }
    return x;
}

double user_and_system_info::freq_run_chain_hz(std::uint64_t n) const {
    user_and_system_info self;
    const std::uint64_t start = static_cast<std::uint64_t>(now_mks()) & 0xFu;
    const std::int64_t t0 = now_mks();
    const std::uint64_t result = self.freq_spin_chain(start, n);
    const std::int64_t t1 = now_mks();
    s_spin_sink = result;
    const std::int64_t elapsed = t1 - t0;
    if (elapsed <= 0) return 1.0;
    return static_cast<double>(10 * n) / (static_cast<double>(elapsed) * 1e-6);
}

bool user_and_system_info::get_registry_value(unsigned, const std::string&, const std::string&, std::string&,
                                              std::uint64_t& number) {
    number = 0;
    return false;
}

std::string user_and_system_info::get_error_message(int) { return {}; }

bool user_and_system_info::get_clipboard_data(std::string& text) {
    text.clear();
    return false;
}

bool user_and_system_info::set_file_permission_all(const std::string&) { return false; }

}  // namespace zb
