/*
 * Carries a solver process from set-up to shutdown, on top of the managers reached through one
 * root object. main_init readies the root and the parameter map, init_from_parameters merges the
 * configuration file with the caller's keys and sets up the log, and start reports the environment
 * and raises the running flag. run_algorithm_solvers then hands the current model to a component.
 * stop ends the background work in a fixed order and writes the closing lines. A control thread
 * can flush the log and sample the CPU frequency while the running flag is up.
 */
#include "app/application.h"

#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "core/base/stru.h"
#include "core/json/json_box.h"
#include "core/services/log.h"
#include "core/stat/profiler.h"
#include "core/store/core_params.h"
#include "model/cnf_storage.h"
#include "model/lp_storage.h"

namespace zb {

namespace {

constexpr const char* module_version = "0.3.1.2975";
// The folder word appended to the log folder when "log_os_ext_folder" is set.
constexpr const char* platform_folder = "linux";
constexpr std::uint64_t max_message_size = 4060;
constexpr std::uint64_t max_queue_count = 64;
// Each failed attempt in send_message_to_queue is followed by a sleep of one second, the last one
// included. A count of 3 would therefore block the caller for at least 3 seconds before it gets
// false.
constexpr int queue_send_attempts = 1;

// Lets a getter that returns a const reference answer when there is no root: the static string
// outlives the call, where a reference to a temporary would dangle.
const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

const char* bool_text(bool value) { return value ? "true" : "false"; }

// The machine identifier is not written in the clear: the log shows a 64-bit
// FNV-1a hash of it, enough to tell machines apart.
std::string hashed_id(const std::string& id) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : id) {
        // The cast keeps the byte in the range 0 to 255. Where char is signed, the byte 0xE9 would
        // otherwise be sign-extended to 0xFFFFFFFFFFFFFFE9 and change the upper bits too, giving
        // another hash for the same identifier.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return ssb("%016llx", static_cast<unsigned long long>(h)).c_str();
}

}  // namespace

application::application(bool take_current) {
    // Both macros expand when this source file is compiled, so the logged build time is that of
    // this file; rebuilding other files alone does not move it.
    m_build_time = get_build_time(__DATE__, __TIME__);
    init_system_time();
    m_root = global_root::create_instance(this, take_current);
    get_cur_date_time(m_start_time);
}

application::~application() {
    // Virtual calls in a destructor resolve to this class, so this is the
    // application's own stop whatever a subclass made of it.
    application::stop();
    // The console and the root may go only after the stop above, because its closing lines still
    // pass through the root's log manager.
    if (m_console_activated) user_and_system_info().deactivate_console();
    delete m_root;
    m_root = nullptr;
}

void application::set_app_name(const std::string& name) {
    if (m_root == nullptr) return;
    m_app_name = name;
    m_program_data_product_dir = user_and_system_info().get_program_data_product_folder();
}

unsigned application::get_pid() const { return user_and_system_info().get_cur_process_id(); }

// A failed root init does not cut the set-up short: its result is kept and returned at the end,
// after the paths, the parameter map and the frequency record have been dealt with. A missing
// frequency record, by contrast, makes the answer false whatever the root said.
bool application::main_init() {
    if (m_root == nullptr) return false;
    const bool result = m_root->init();

    // Cleared first, so that a lookup that fails below leaves an empty text and not the value of
    // an earlier call.
    m_app_full_path.clear();
    m_app_full_dir.clear();
    m_current_dir.clear();
    m_app_exec_name.clear();

    user_and_system_info info;
    std::string path;
    if (info.get_process_name(info.get_cur_process_id(), path)) {
        m_app_full_path = path;
        std::string part;
        if (stru::get_directory_from_path(path, part)) m_app_full_dir = part;
        if (stru::get_file_name_from_path(path, part)) m_app_exec_name = part;
    }
    if (fs::i_file_system* files = m_root->file_system()) m_current_dir = files->get_current_dir();

    init_core_param_map();

    std::shared_ptr<cpu_freq_info> record;
    try {
        record = std::make_shared<cpu_freq_info>();
    } catch (const std::bad_alloc&) {
    }
    {
        // The record is allocated before the lock is taken, so the mutex is held only for the
        // pointer assignment. After a failed allocation the null pointer is stored as well;
        // sample_cpu_freq and the statistics test for it and do without a record.
        std::lock_guard<std::mutex> lock(m_cpu_freq_mutex);
        m_cpu_freq = record;
    }
    if (!record) {
        ZB_LOG_CORE(error, "Unable to create <cpu_freq_info>");
        return false;
    }
    return result;
}

void application::init_core_param_map() {
    if (m_root == nullptr || m_root->param_manager() == nullptr) return;
    core_param::init_map(*m_root->param_manager());
}

// Applies the settings in order of rising priority: first the configuration file, then the
// caller's keys. The keys that name the program path, the configuration file and the inputs are
// taken out of a working copy and set directly, since the file name must be known before
// init_config reads it. An input file that is already set is not replaced by its key.
bool application::init_from_parameters(const std::map<std::string, std::string>& values) {
    std::map<std::string, std::string> rest = values;
    if (auto it = rest.find("arg0"); it != rest.end()) {
        set_arg_app_path(it->second);
        rest.erase(it);
    }
    if (auto it = rest.find("c"); it != rest.end()) {
        set_config_file(it->second);
        rest.erase(it);
    }
    if (auto it = rest.find("cnf"); it != rest.end() && m_cnf_file.empty()) {
        set_cnf_file(it->second);
        rest.erase(it);
    }
    if (auto it = rest.find("lp"); it != rest.end() && m_lp_file.empty()) {
        set_lp_file(it->second);
        rest.erase(it);
    }
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    // Emptied before anything is read, so that the answer at the end speaks only of values refused
    // during this call.
    if (params != nullptr) params->clear_refused_values();
    // The console switch counts from the start, the keys' value over the
    // file's: what the file and the other keys make the log say must not
    // reach a console the caller switched off.
    logs::i_log_manager* log = m_root != nullptr ? m_root->log_manager() : nullptr;
    bool console_key_given = false;
    bool console_key = false;
    // The key is only read here and stays in the map, so fill_params also stores it as a parameter
    // and begin_one, which goes by the parameter, sees the same wish. If the file says true and
    // the key says false, the console is off before the file is read and stays off. A key that
    // does not read as a bool is not counted as given, and the file's value decides for the
    // moment.
    if (auto it = rest.find("log_console_enable"); it != rest.end()) {
        bool refused = false;
        console_key = stru::scan_bool(it->second, refused);
        console_key_given = !refused;
    }
    if (log != nullptr && console_key_given) log->enable_console_output(console_key);
    // The result is not examined: a run with no configuration file goes on with the keys and the
    // values the parameter manager already has.
    init_config();
    if (log != nullptr && params != nullptr)
        log->enable_console_output(console_key_given ? console_key : params->get_bool(core_param::log_console_enable));
    // Keys given at initialisation override the configuration file.
    fill_params(rest);
    // The file is named before begin_one switches file output on and writes the banner, so the
    // first lines have a file to go to.
    init_log_file();
    begin_one();
    // A value that does not read as its parameter's type (from the file or
    // the keys) means the run would not be the one asked for.
    return params == nullptr || params->get_refused_values().empty();
}

void application::fill_params(const std::map<std::string, std::string>& values) {
    if (values.empty() || m_root == nullptr || m_root->param_manager() == nullptr) return;
    m_root->param_manager()->set_values_from_str_map(values);
}

application::input_names application::get_input_parameters() const {
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    if (params == nullptr) return {};
    return {params->get_string(core_param::input_cnf_file), params->get_string(core_param::input_lp_file)};
}

// Forgets an input that was handed over directly once a parameter names another one. Without this,
// run_algorithm_solvers would go on preferring the old storage or file over the new parameter. The
// two kinds are judged separately: a new LP name leaves the CNF input alone. A key that was named
// explicitly counts even when its value is the same as before.
void application::drop_replaced_inputs(const input_names& before, bool cnf_named, bool lp_named) {
    const input_names after = get_input_parameters();
    if (cnf_named || after.cnf != before.cnf) {
        m_cnf_file.clear();
        m_input_cnf_storage.reset();
    }
    if (lp_named || after.lp != before.lp) {
        m_lp_file.clear();
        m_input_lp_storage.reset();
    }
}

bool application::change_params(const std::map<std::string, std::string>& values) {
    if (m_root == nullptr) return false;
    // Must be read before fill_params, or the comparison would find no difference.
    const input_names before = get_input_parameters();
    fill_params(values);
    drop_replaced_inputs(before, values.count("input_cnf_file") != 0, values.count("input_lp_file") != 0);
    return true;
}

bool application::change_params_from_json(const std::string& json_text) {
    const input_names before = get_input_parameters();
    const bool changed = change_configuration(json_text);
    // The JSON text is not searched for the input keys, so on this path an input is dropped only
    // when the parameter's value has changed. Naming the same file again keeps the storage already
    // handed over.
    drop_replaced_inputs(before, false, false);
    return changed;
}

bool application::init_config() {
    // The default is derived from the application name, so "solver" gives "solver.cfg", and it is
    // kept for later calls. The name "(no)" is the caller's way to ask for no configuration file
    // at all.
    if (m_config_file.empty()) m_config_file = get_app_name() + ".cfg";
    if (m_config_file == "(no)") return false;
    if (m_root == nullptr || m_root->param_manager() == nullptr) return false;
    return m_root->param_manager()->init_config(m_config_file);
}

// Needs the application name, which becomes part of the file name; without it nothing is changed.
void application::init_log_file() {
    if (m_root == nullptr || m_app_name.empty()) return;
    store::i_param_manager* params = m_root->param_manager();
    logs::i_log_manager* log = m_root->log_manager();
    if (params == nullptr || log == nullptr) return;

    const bool debug = params->is_debug_build();
    date_and_time now;
    get_cur_date_time(now);
    const std::string stamp = ssb("%04d-%02d-%02d_%02d-%02d-%02d", static_cast<int>(now.year),
                                  static_cast<int>(now.month), static_cast<int>(now.day),
                                  static_cast<int>(now.hour), static_cast<int>(now.minute),
                                  static_cast<int>(now.second))
                                  .c_str();
    std::string folder = params->get_string(core_param::log_file_folder);
    if (params->get_bool(core_param::log_os_ext_folder)) folder += std::string("/") + platform_folder;
    // The process id keeps apart two instances started within the same second. With the folder
    // "logs", the extra folder word on, the application "solver" and pid 42, the name is
    // "logs/linux/", then the time stamp, then "_solver_[42]", with a final "d" in a debug build.
    const std::string name = ssb("%s/%s_%s_[%d]%s", folder, stamp, m_app_name, static_cast<int>(get_pid()),
                                 debug ? "d" : "")
                                 .c_str();
    // With file logging off no file is named, and so no folder or file made.
    log->set_log_file(params->get_bool(core_param::log_file_enable) ? name : std::string());
}

// Applies the output switches on every call, but writes the start banner only once. The switches
// come first, so that the banner already goes to the outputs the parameters ask for.
void application::begin_one() {
    m_console_activated = false;
    if (m_root == nullptr) return;
    store::i_param_manager* params = m_root->param_manager();
    logs::i_log_manager* log = m_root->log_manager();
    if (params == nullptr || log == nullptr) return;

    user_and_system_info info;
    log->enable_file_output(params->get_bool(core_param::log_file_enable));
    log->enable_vs_output(params->get_bool(core_param::log_vs_enable));
    log->enable_console_output(params->get_bool(core_param::log_console_enable));
    log->enable_stdout_file(params->get_bool(core_param::log_stdout_dumped));
    if (params->get_bool(core_param::log_console_enable)) m_console_activated = info.activate_console();

    const bool debug_info = params->get_bool(core_param::log_debug_info);
    const bool module_mode = params->get_bool(core_param::py_module_mode);
    // The flag is raised at the end of the banner, and finished() tests it too: an application
    // that never wrote its start lines writes no finish lines either.
    if (m_begun.load()) return;

    ZB_LOG_CORE(info, "%s", std::string(100, '*'));
    ZB_LOG_CORE(notice, "         action : %s <%s> is starting.", module_mode ? "Python module" : "Application",
                get_app_name());
    ZB_LOG_CORE(notice, "     zb version : %s", module_version);
    const std::string& py_version = info.get_py_version();
    if (!py_version.empty()) ZB_LOG_CORE(notice, " python version : %s", py_version);
    ZB_LOG_CORE(info, "     build time : %04d-%02d-%02d, %02d:%02d %s", static_cast<int>(m_build_time.year),
                static_cast<int>(m_build_time.month), static_cast<int>(m_build_time.day),
                static_cast<int>(m_build_time.hour), static_cast<int>(m_build_time.minute),
                params->is_debug_build() ? "(debug)" : "");
    ZB_LOG_CORE(notice, "     start time : %04d-%02d-%02d, %02d:%02d:%02d.%03d", static_cast<int>(m_start_time.year),
                static_cast<int>(m_start_time.month), static_cast<int>(m_start_time.day),
                static_cast<int>(m_start_time.hour), static_cast<int>(m_start_time.minute),
                static_cast<int>(m_start_time.second), static_cast<int>(m_start_time.millisecond));
    if (debug_info) {
        unsigned major = 0, minor = 0, patch = 0;
        ZB_LOG_CORE(info, "   cpp compiler : %s", get_compiler_version(major, minor, patch));
    }
    const unsigned pid = info.get_cur_process_id();
    std::string path;
    info.get_process_name(pid, path);
    ZB_LOG_CORE(info, "            pid : %5d  [application process ID].  Path: <%s>", static_cast<int>(pid), path);
    if (debug_info) {
        ZB_LOG_CORE(info, "            sid : %5d  [session ID, rdcId, win_user] (%d)", info.get_session_id(pid),
                    info.get_cur_console_session_id());
        const unsigned ppid = info.get_parent_process_id(pid);
        std::string parent_path;
        info.get_process_name(ppid, parent_path);
        ZB_LOG_CORE(info, "           ppid : %5d  [parent process ID, ppid]. Path: <%s>", static_cast<int>(ppid),
                    parent_path);
    }
    m_begun.store(true);
}

// The text also becomes the name of the incoming queue, so this has to run before
// init_message_handler, which registers under that name. With check off, any text is taken as the
// queue name and the parsed identifier stays as it was. When the check fails, the queue name keeps
// its earlier value.
bool application::init_uuid(const std::string& text, bool check) {
    m_uuid_str = text;
    if (check) {
        // Parse into a cleared value: a text too short to parse must not pass
        // on the strength of an identifier set earlier.
        m_uuid = uuid();
        if (!m_uuid.set(text)) {
            ZB_LOG_CORE(error, "          error : Input termConnection (uuid) has invalid format: <%s>", m_uuid_str);
            ZB_LOG_CORE(error, "          error : <%s> cannot be initialized.", get_app_name());
            return false;
        }
    }
    m_incoming_queue_name = m_uuid_str;
    ZB_LOG_CORE(info, "     input uuid : %s   [UUID] and [incoming_ims_queue_name]", m_uuid_str);
    return true;
}

bool application::init_message_handler() {
    if (m_root == nullptr || m_root->dispatcher() == nullptr) return false;
    // The handler captures nothing, so it holds no pointer to this object. It accepts a message
    // when the text parses as JSON and yields a key list; a null message is treated as empty text.
    auto handler = [](const char* message) -> bool {
        const std::string text = message != nullptr ? message : "";
        json_box box;
        std::vector<std::string> keys;
        if (box.parse(text) && box.get_key_list(keys)) return true;
        ZB_LOG_CORE(error, "JSON format parsing error: json box creation error in init_message_handler(). Message: %s",
                    text);
        return false;
    };
    return m_root->dispatcher()->set_message_handler(m_incoming_queue_name, handler, true, max_message_size,
                                                     max_queue_count);
}

// A call while the application is running returns true without writing the start lines again. The
// environment report comes before the running flag is raised, and the log is flushed right after
// it, so these lines are on their way to the file before any solving begins.
bool application::start() {
    if (m_root == nullptr) return false;
    if (m_running.load()) return true;
    ZB_LOG_CORE(info, "%s [%s]", std::string(82, '-'), "solving started");
    begin_two();

    std::lock_guard<std::mutex> lock(m_mutex);
    simple_start();
    ZB_LOG_CORE(info, "         action : Initialization of all managers was successful.");
    if (logs::i_log_manager* log = m_root->log_manager()) log->flush_log_file();
    if (store::i_param_manager* params = m_root->param_manager()) {
        if (params->get_bool(core_param::show_parameters))
            params->print_values(params->get_bool(core_param::show_parameters_help));
    }
    return true;
}

// Applies the log settings once more, since parameters may have changed after initialisation, and
// then reports them. begin_three follows on both paths, so the system report is written even when
// there is no parameter or log manager.
void application::begin_two() {
    store::i_param_manager* params = m_root->param_manager();
    logs::i_log_manager* log = m_root->log_manager();
    if (params == nullptr || log == nullptr) {
        begin_three();
        return;
    }

    std::string config_status = "(not present)";
    if (params->config_file_exist())
        config_status = std::string("(present, ") + (params->is_filled_data() ? "read ok)" : "read fail)");

    if (params->get_bool(core_param::log_file_enable)) {
        // Switched on after initialisation: the file is named now.
        if (log->get_log_file_name().empty()) init_log_file();
        log->enable_file_output(true);
        log->flush_log_file();
    } else {
        log->enable_file_output(false);
    }

    const std::string& server = params->get_string(core_param::syslog_server);
    // Syslog output is switched on only when a server is named and the log manager accepts it; in
    // every other case it is switched off explicitly, which also ends an output left on by an
    // earlier start.
    const bool syslog_ok = !server.empty() && log->set_syslog_server(server, -1);
    log->enable_syslog_output(syslog_ok);

    const bool debug_info = params->get_bool(core_param::log_debug_info);
    const bool module_mode = params->get_bool(core_param::py_module_mode);

    ZB_LOG_CORE(info, "    current dir : %s", get_current_dir());
    if (!module_mode) {
        ZB_LOG_CORE(info, "   arg app path : %s", get_arg_app_path());
        ZB_LOG_CORE(info, "  exec app name : %s", get_app_exec_name());
        ZB_LOG_CORE(info, "  app full path : %s", get_app_full_path());
        ZB_LOG_CORE(info, "   app full dir : %s", get_app_full_dir());
        ZB_LOG_CORE(info, "    config file : %s %s", params->get_config_file_name(), config_status);
    }
    const std::string log_file = log->get_log_file_name().empty() ? "(no)" : log->get_full_log_file_name();
    ZB_LOG_CORE(notice, "       log file : %s %s", log_file, log->get_file_output_status() ? "" : "(not writing)");
    if (debug_info) {
        ZB_LOG_CORE(info, "log consl level : %s", params->get_string(core_param::log_console_output_level));
        ZB_LOG_CORE(info, " log file level : %s", params->get_string(core_param::log_file_output_level));
        if (!log->get_stdout_file_name().empty()) {
            ZB_LOG_CORE(info, "    stdout file : %s", log->get_stdout_file_name());
            ZB_LOG_CORE(info, "    stderr file : %s", log->get_stderr_file_name());
        }
    }
    begin_three();
}

void application::begin_three() {
    store::i_param_manager* params = m_root->param_manager();
    logs::i_log_manager* log = m_root->log_manager();
    const bool debug_info = params != nullptr && params->get_bool(core_param::log_debug_info);
    // Reads a switch as "false" when there is no parameter manager, because this function also
    // runs on the path where begin_two found none.
    auto flag = [params](store::param id) { return bool_text(params != nullptr && params->get_bool(id)); };

    if (debug_info) {
        ZB_LOG_CORE(info, " log debug info : %s", flag(core_param::log_debug_info));
        ZB_LOG_CORE(info, "  log func name : %s", flag(core_param::log_func_name));
        ZB_LOG_CORE(info, "  log thread id : %s", flag(core_param::log_thread_id));
        ZB_LOG_CORE(info, "  log time show : %s; global time in log file = %s", flag(core_param::log_time),
                    flag(core_param::log_global_time));
        std::vector<std::string> addresses;
        net::i_network_manager* network = m_root->network_manager();
        if (network != nullptr && network->get_my_ip(addresses, true)) {
            std::string joined;
            for (const auto& address : addresses) joined += address + "; ";
            ZB_LOG_CORE(info, "my ip addresses : %s", joined);
        }
    }

    user_and_system_info info;
    std::string description, os_domain, os_host;
    info.get_os_version_desc(description, os_domain, os_host);
    std::string user, domain;
    // The members are replaced only when the lookup succeeds, so a failure leaves the names found
    // earlier.
    if (info.get_user_and_domain(user, domain)) {
        m_user_name = user;
        m_domain_name = domain;
    }
    std::string host;
    info.get_host_name(host);

    ZB_LOG_CORE(info, "     OS version : %s", description);
    if (debug_info) {
        ZB_LOG_CORE(info, "           user : %s", m_user_name);
        ZB_LOG_CORE(info, "         domain : %s", m_domain_name);
        std::string user_record;
        info.get_ext_user_name(user_record);
        ZB_LOG_CORE(info, "      user info : {%s}; {host: <%s>, domain: <%s>}", user_record, os_host, os_domain);
    }
    ZB_LOG_CORE(info, "      host name : %s", host);
    if (debug_info) {
        std::string id;
        if (info.get_unique_id(unique_id_type::platform_id, id)) ZB_LOG_CORE(info, "   hardware uid : %s", hashed_id(id));
    }
    ZB_LOG_CORE(info, "      cpu cores : %d", static_cast<int>(info.get_cpu_cores()));
    // "enable" needs all three: the console was activated in begin_one, there is a log manager,
    // and its console output is on at this moment.
    const bool console_on = m_console_activated && log != nullptr && log->get_console_output_status();
    const bool vs_on = log != nullptr && log->get_vs_output_status();
    ZB_LOG_CORE(info, " console output : %s (vs = %s)", console_on ? "enable" : "disable", vs_on ? "on" : "disable");
}

// Clearing the stopped flag is what makes a restart work: stop() returns at once while that flag
// is set, so a second run could otherwise not be ended.
void application::simple_start() {
    m_running.exchange(true);
    m_stopped.exchange(false);
}

void application::stop_running() {
    bool was_running = false;
    {
        // Under the tick's mutex, so that the control thread cannot miss the
        // wake between its check of running and its wait.
        std::lock_guard<std::mutex> lock(m_tick_mutex);
        // The exchange tells whether this call ended the run, so the "solving finished" line
        // appears once even if stop() follows an earlier stop_running().
        was_running = m_running.exchange(false);
    }
    m_tick_wake.notify_all();
    if (was_running) ZB_LOG_CORE(info, "%s [%s]", std::string(81, '-'), "solving finished");
}

// The running flag must be up before this is called: the thread loops only while it is set, and
// would otherwise take one sample and end. stop() later waits for the thread by the same name.
void application::control_thread_run() {
    if (m_root == nullptr || m_root->thread_manager() == nullptr) return;
    m_root->thread_manager()->create_thread(m_control_thread_name, true, [this] { wait_for_destroy_completion(); });
}

void application::sample_cpu_freq() {
    std::lock_guard<std::mutex> lock(m_cpu_freq_mutex);
    if (m_cpu_freq) user_and_system_info().get_cpu_freq_hz(m_cpu_freq);
}

void application::wait_for_destroy_completion() {
    const std::uint64_t tid = user_and_system_info().get_cur_thread_id();
    ZB_LOG_CORE(info, " control thread : started [tid = %zu]", static_cast<std::size_t>(tid));
    // One sample is taken before the loop, so even a run shorter than a tick has a frequency to
    // report. The tick count starts at 1 for the same reason: a run of about 250 ms ends with 3,
    // one from here and two from full waits.
    sample_cpu_freq();
    ++m_ticks;
    while (m_running.load()) tick();
    ZB_LOG_CORE(info, " control thread : finished successfully [tid = %zu]; ticks = %zd",
                static_cast<std::size_t>(tid), static_cast<std::ptrdiff_t>(m_ticks.load()));
}

void application::tick() {
    {
        // 100 ms, or less when the run ends meanwhile: a caller joining the
        // control thread never waits for the rest of a tick.
        std::unique_lock<std::mutex> lock(m_tick_mutex);
        // The predicate is tested under the lock before and after each wait, so a spurious wake
        // does not cut a tick short. If the run has ended, the function returns without flushing,
        // sampling or counting. The lock is released before the work below, so stop_running never
        // waits for a flush or a sample.
        if (m_tick_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_running.load(); }))
            return;
    }
    if (m_root != nullptr && m_root->log_manager() != nullptr) m_root->log_manager()->check_flush_log_file();
    sample_cpu_freq();
    ++m_ticks;
}

// The order matters. The dispatcher stops first, then the running flag falls, which lets the
// control thread leave its loop; waiting for that thread before the flag is lowered would not end.
// The worker pool goes before the wait as well. Only then does finished() write the statistics,
// when no further sample from the control thread can change them. The stopped flag is raised last
// and turns later calls into no-ops until simple_start clears it.
void application::stop() {
    if (m_stopped.load() || m_root == nullptr) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (events::i_dispatcher* dispatcher = m_root->dispatcher()) dispatcher->stop();
    stop_running();
    m_configured.store(false);
    m_initialised.store(false);
    m_parameters_applied.store(false);
    if (threads::i_thread_manager* threads = m_root->thread_manager()) {
        if (threads::i_qthread_pool* pool = threads->pool()) pool->destroy();
        threads->waiting_thread_end(m_control_thread_name, true);
    }
    finished();
    m_stopped.store(true);
}

void application::finished() {
    if (m_begun.load()) {
        show_app_statistics();
        date_and_time now;
        get_cur_date_time(now);
        ZB_LOG_CORE(info, "         action : <%s> finished. Pid = <%d>", get_app_name(), static_cast<int>(get_pid()));
        ZB_LOG_CORE(notice, "    finish time : %04d-%02d-%02d, %02d:%02d:%02d.%03d", static_cast<int>(now.year),
                    static_cast<int>(now.month), static_cast<int>(now.day), static_cast<int>(now.hour),
                    static_cast<int>(now.minute), static_cast<int>(now.second), static_cast<int>(now.millisecond));
        ZB_LOG_CORE(info, "%s", std::string(100, '='));
    }
    // Done even when no banner was written, so that lines logged during a set-up that broke off
    // are still flushed.
    if (m_root != nullptr && m_root->log_manager() != nullptr) m_root->log_manager()->flush_log_file();
}

void application::show_app_statistics() {
    // One megabyte is 2^20 bytes here, so 3145728 bytes are shown as 3.000 MB, while the
    // frequencies below are divided by 10^9.
    const double megabytes =
        static_cast<double>(user_and_system_info().get_app_ram_size(true)) / static_cast<double>(1u << 20);
    ZB_LOG_CORE(info, "max proc memory : %.3f MB", megabytes);
    std::lock_guard<std::mutex> lock(m_cpu_freq_mutex);
    if (m_cpu_freq)
        ZB_LOG_CORE(info, "   max CPU freq : %.3f GHz (min freq = %.3f GHz)", m_cpu_freq->max_hz / 1e9,
                    m_cpu_freq->min_hz / 1e9);
}

void application::save_app_statistics() {
    if (m_root == nullptr || m_root->profiler() == nullptr) return;
    stat::statistical_unit& unit = m_root->profiler()->stat("application");
    // An invalid unit is reported and left alone, so no figures are written into it.
    if (!unit.valid) {
        ZB_LOG_CORE(error, "Statistical unit <%s> not found.", "application");
        return;
    }
    user_and_system_info info;
    unit.double_values[stat::dst::mem_max_size] =
        static_cast<double>(info.get_app_ram_size(true)) / static_cast<double>(1u << 20);
    // Stands in when there is no frequency record, so the statistics then show 1 GHz and not a
    // measured value. The lock covers only the read of the record.
    double max_ghz = 1.0;
    {
        std::lock_guard<std::mutex> lock(m_cpu_freq_mutex);
        if (m_cpu_freq) max_ghz = m_cpu_freq->max_hz / 1e9;
    }
    unit.double_values[stat::dst::max_cpu_freq] = max_ghz;
    unit.int_values[stat::ist::cpu_cores] = static_cast<std::int64_t>(info.get_cpu_cores());
}

// Only sets parameters; inputs kept from before stay in force. change_params_from_json wraps this
// call and drops the ones that were replaced. A count of 0 gives false for a missing parameter
// manager as well as for a text from which no value could be set.
bool application::change_configuration(const std::string& json_text) {
    if (m_root == nullptr) return false;
    if (json_text.empty()) {
        ZB_LOG_CORE(error, "JSON message for <change configuration> is empty.");
        return false;
    }
    store::i_param_manager* params = m_root->param_manager();
    const std::uint32_t count = params != nullptr ? params->set_values_from_json(json_text) : 0;
    if (count > 0) {
        ZB_LOG_CORE(info,
                    "         action : <%d> configuration parameters from the JSON message were successfully set. "
                    "JSON: %s",
                    static_cast<int>(count), json_text);
        return true;
    }
    ZB_LOG_CORE(warning, "Cannot set values for parameter manager from received JSON message: %s", json_text);
    return false;
}

// A missing dispatcher is handled like a failed send: the attempt is logged, the sleep is served
// and the answer is false. The call blocks its thread while it waits, so it does not suit a caller
// that must answer quickly.
bool application::send_message_to_queue(const std::string& queue, const std::string& message) {
    if (queue.empty()) {
        ZB_LOG_CORE(error, "IMS queue name is empty.");
        return false;
    }
    events::i_dispatcher* dispatcher = m_root != nullptr ? m_root->dispatcher() : nullptr;
    for (int attempt = 1; attempt <= queue_send_attempts; ++attempt) {
        ZB_LOG_CORE(info, "Sending IMS msg : [size=%zd] to IMS queue <%s> ___ %s",
                    static_cast<std::ptrdiff_t>(message.size()), queue, message);
        if (dispatcher != nullptr && dispatcher->send_message(queue, message, false)) return true;
        ZB_LOG_CORE(warning, " Unable to send IMS message: %s ___ (attempt: %d of %d) ___ IMS queue: <%s>", message,
                    attempt, queue_send_attempts, queue);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ZB_LOG_CORE(warning, "Launcher Manager(LM) did  not respond within <%d> attempts. Check performance of LM.",
                queue_send_attempts);
    return false;
}

const std::string& application::get_common_ims_queue_name() const {
    if (m_root == nullptr || m_root->param_manager() == nullptr) return empty_text();
    return m_root->param_manager()->get_string(core_param::syslog_server);
}

// Returns 0 for a disabled component, so a caller going through several can pass over it without
// seeing an error. init_memory has to come first, as it clears the results of the previous run.
// The inputs are set after init(), so a component must not read them before its app_main.
int application::run_algorithm_solvers(algorithm_base& algorithm) {
    if (!algorithm.is_enabled()) return 0;
    if (!algorithm.init_memory()) return -1;
    if (!algorithm.init()) {
        ZB_LOG_CORE(error, "%s algorithm cannot be initialized", algorithm.get_algorithm_name());
        return -1;
    }
    // Every run hands over both inputs afresh: a storage or a file name a
    // component kept from an earlier run (or the storage it read a file
    // into) must not be solved in place of the model given now.
    const input_names parameters = get_input_parameters();
    algorithm.set_cnf_storage(m_input_cnf_storage);
    // The order of preference is a storage in memory, then a file set directly, then the
    // parameter. With no storage, "a.cnf" set directly and "b.cnf" in the parameter, the component
    // gets "a.cnf". With a storage the name is passed as empty, so the component never holds a
    // storage and a file name that disagree. The LP input below follows the same order.
    algorithm.set_cnf_file_name(m_input_cnf_storage   ? std::string()
                                : !m_cnf_file.empty() ? m_cnf_file
                                                      : parameters.cnf);
    algorithm.set_lp_storage(m_input_lp_storage);
    algorithm.set_lp_file_name(m_input_lp_storage ? std::string() : !m_lp_file.empty() ? m_lp_file : parameters.lp);
    algorithm.set_read_name_map(m_read_name_maps);
    return algorithm.app_main();
}

}  // namespace zb
