#pragma once
// zb::application: the process-level object. Its constructor starts the
// process clock and creates a global root (which becomes the process-wide
// root); its destructor stops it and frees the root. It knows the names and
// paths of the running process, holds the input the solver components read
// (file names or shared CNF/LP storages), brings the services up from a key
// map and a configuration file, writes the start-up banner, runs solver
// components with a control thread beside them, and writes the finish lines.
//
// Use: construct, set_app_name, main_init, register the components'
// parameter tables, init_from_parameters; then for each run: start,
// control_thread_run, run_algorithm_solvers per component, stop_running and
// a join of the control thread; finally stop (also run by the destructor).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/algorithm_base.h"
#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/base/uuid.h"
#include "core/services/global_root.h"
#include "core/services/i_application.h"

namespace zb {

class application : public i_application {
public:
    // `take_current` false: the root made does not replace a process-wide
    // root that exists already (see global_root::create_instance).
    explicit application(bool take_current = true);
    ~application() override;
    application(const application&) = delete;
    application& operator=(const application&) = delete;

    // Names the application (only while it has its root) and derives the
    // product's program-data folder.
    void set_app_name(const std::string& name);
    void set_arg_app_path(const std::string& path) override { m_arg_app_path = path; }
    void set_config_file(const std::string& file) override { m_config_file = file; }
    // A file named, or a storage handed over, replaces the CNF (LP) model of
    // every earlier call: the next run solves the latest one given. An empty
    // name only drops the name.
    void set_cnf_file(const std::string& file) override {
        m_cnf_file = file;
        if (!file.empty()) m_input_cnf_storage.reset();
    }
    void set_lp_file(const std::string& file) override {
        m_lp_file = file;
        if (!file.empty()) m_input_lp_storage.reset();
    }
    void set_input_cnf_storage(const std::shared_ptr<sat::cnf_storage>& storage) override {
        m_input_cnf_storage = storage;
    }
    std::shared_ptr<sat::cnf_storage> get_input_cnf_storage() const override { return m_input_cnf_storage; }
    void set_input_lp_storage(const std::shared_ptr<lp::lp_storage>& storage) override {
        m_input_lp_storage = storage;
    }
    std::shared_ptr<lp::lp_storage> get_input_lp_storage() const override { return m_input_lp_storage; }
    // Whether a storage that a component reads from a model file gets its
    // map from column names to indexes (true, the default, for callers that
    // look columns up by name after the run); without, a component builds
    // the map only where its own steps look columns up by name, and a
    // caller that reads the columns by index alone (the command) saves the
    // map's time and memory.
    void set_read_name_maps(bool keep) { m_read_name_maps = keep; }
    bool get_read_name_maps() const { return m_read_name_maps; }

    // One-time bring-up of the services; false without a root, when a
    // service failed to initialise, or when the CPU record cannot be made.
    bool main_init() override;
    // Registers the core parameter table with this application's root.
    void init_core_param_map();
    // Applies an initialisation key map: "arg0", "c", "cnf" and "lp" are
    // taken by the application, every other key is a parameter name and
    // overrides the configuration file. False when a value (from the keys or
    // the file) did not read as its parameter's type; the others are set.
    bool init_from_parameters(const std::map<std::string, std::string>& values) override;
    // Sets every parameter named in the map (no-op for an empty map).
    void fill_params(const std::map<std::string, std::string>& values);
    // Parameter changes after initialisation (a key map or a JSON message):
    // a key map that names "input_cnf_file" ("input_lp_file"), or a message
    // that changes its value, names the CNF (LP) model of the next run, so
    // the file name and the storage given before are dropped. False without
    // a root.
    bool change_params(const std::map<std::string, std::string>& values);
    bool change_params_from_json(const std::string& json_text);
    // Reads the configuration file (default: the application name + ".cfg";
    // the name "(no)" reads nothing and gives false).
    bool init_config() override;
    // Names and opens the log file from the core parameters.
    void init_log_file();
    // Applies the log output switches; writes the first banner block once.
    void begin_one();
    bool init_uuid(const std::string& text, bool check) override;
    bool init_message_handler();

    bool start() override;
    void stop() override;
    bool is_configured() const override { return m_configured.load(); }
    void simple_start() override;
    void stop_running() override;
    bool is_running() const override { return m_running.load(); }
    void control_thread_run() override;
    void tick() override;
    void wait_for_destroy_completion() override;
    void finished();
    void show_app_statistics();
    void save_app_statistics() override;
    bool change_configuration(const std::string& json_text);
    bool send_message_to_queue(const std::string& queue, const std::string& message);
    // Drives one solver component through a run; 0 when it is disabled, -1
    // when its set-up fails, else its app_main result.
    int run_algorithm_solvers(algorithm_base& algorithm);

    const std::string& get_program_data_product_dir() const override { return m_program_data_product_dir; }
    const std::string& get_uuid_str() const override { return m_uuid_str; }
    const std::string& get_common_ims_queue_name() const override;
    const std::string& get_app_name() const override { return m_app_name; }
    const std::string& get_arg_app_path() const override { return m_arg_app_path; }
    const std::string& get_app_full_path() const override { return m_app_full_path; }
    const std::string& get_app_full_dir() const override { return m_app_full_dir; }
    const std::string& get_app_exec_name() const override { return m_app_exec_name; }
    const std::string& get_current_dir() const override { return m_current_dir; }
    const std::string& get_user_name() const override { return m_user_name; }
    const std::string& get_domain_name() const override { return m_domain_name; }
    const std::string& get_control_thread_name() const { return m_control_thread_name; }
    const std::string& get_incoming_queue_name() const { return m_incoming_queue_name; }
    unsigned get_pid() const;
    std::uint64_t get_ticks() const { return m_ticks.load(); }
    global_root* get_root() const { return m_root; }

protected:
    // The second and third banner blocks, written at every start.
    void begin_two();
    void begin_three();
    // Samples the CPU frequency into the application's record.
    void sample_cpu_freq();

    std::string m_app_name = "app";
    std::string m_app_exec_name;
    std::string m_arg_app_path = "app";
    std::string m_app_full_path;
    std::string m_app_full_dir;
    std::string m_current_dir;
    std::string m_config_file;
    std::string m_program_data_product_dir;
    std::string m_uuid_str;
    uuid m_uuid;
    std::string m_incoming_queue_name;
    std::string m_user_name;
    std::string m_domain_name;
    std::string m_control_thread_name = "application_control_thread";
    global_root* m_root = nullptr;
    std::atomic<bool> m_begun{false};
    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_parameters_applied{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_configured{false};
    std::atomic<bool> m_stopped{false};
    bool m_console_activated = false;
    date_and_time m_build_time;
    date_and_time m_start_time;
    std::atomic<std::uint64_t> m_ticks{0};
    // The control thread's tick sleeps on this, so that the end of a run
    // wakes it at once instead of at its next 100 ms boundary.
    std::mutex m_tick_mutex;
    std::condition_variable m_tick_wake;
    std::shared_ptr<cpu_freq_info> m_cpu_freq;
    // The input parameters' values before a change; drops the inputs the
    // change replaced (see change_params).
    struct input_names {
        std::string cnf;
        std::string lp;
    };
    input_names get_input_parameters() const;
    void drop_replaced_inputs(const input_names& before, bool cnf_named, bool lp_named);
    // Guards m_cpu_freq between the control thread's samples and its readers.
    mutable std::mutex m_cpu_freq_mutex;
    std::mutex m_mutex;
    std::string m_cnf_file;
    std::string m_lp_file;
    std::shared_ptr<sat::cnf_storage> m_input_cnf_storage;
    std::shared_ptr<lp::lp_storage> m_input_lp_storage;
    bool m_read_name_maps = true;
};

}  // namespace zb
