/*
 * Takes an application through its life, from main_init and init_from_parameters over start,
 * component runs and stop, and judges it mostly by captured log lines, parameter values and what
 * scripted components record. The fixture builds an application for each test, and initialise()
 * brings it to the state most tests begin from. Components append their phases and the inputs they
 * received to a journal vector owned by the test, so the last journal line shows what the runner
 * handed over. Table tests call restart() when a case needs an untouched application; the others
 * only clear the log between cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/application.h"
#include "app/run_outcome.h"
#include "app/tests/test_component.h"
#include "core/stat/profiler.h"
#include "core/store/core_params.h"
#include "core/store/param_desc.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "model/cnf_storage.h"
#include "model/lp_storage.h"

namespace {

using key_map = std::map<std::string, std::string>;
using zb::result_status;
using zb::logs::level_type;
using zb::testing::component_script;
using zb::testing::test_component;

// Parameters the tests register beside the core table.
constexpr zb::store::param test_enable = 9101;
constexpr zb::store::param test_level = 9102;

// Exposes the CPU frequency record, which only the control thread fills.
class probe_application : public zb::application {
public:
    // Takes hertz: the statistics test passes 3.2e9 and expects 3.200 GHz in the log. The mutex is
    // held while the record is replaced because the control thread can write the same member.
    void set_cpu_freq(double min_hz, double max_hz) {
        std::lock_guard<std::mutex> lock(m_cpu_freq_mutex);
        m_cpu_freq = std::make_shared<zb::cpu_freq_info>();
        m_cpu_freq->min_hz = min_hz;
        m_cpu_freq->max_hz = max_hz;
    }
};

// An application whose services are real, seen through a process-wide root
// that shares them but captures the log, so tests can read every message.
// Every file the application writes goes below a temporary folder.
class application_test : public ::testing::Test {
protected:
    // The order matters: the view is built from the application's own root, so the application
    // must exist first. The name "probe" set here comes back in the banner, in the default
    // configuration file name and in the log file name that the tests compare.
    void SetUp() override {
        m_folder = zb::testing::make_test_folder("velmar_app");
        m_log.reset();
        m_app = std::make_unique<probe_application>();
        m_app->set_app_name("probe");
        m_view = std::make_unique<zb::testing::test_root>(zb::testing::with_log(*root(), &m_log));
    }

    void TearDown() override {
        // The view shares the application's services, so it goes first.
        m_view.reset();
        m_app.reset();
        // Deleted last, when the application that writes its log files below this folder is gone.
        std::filesystem::remove_all(m_folder);
    }

    // A fresh application for the next case of a table.
    void restart() {
        // Files written before this call are deleted with the folder, so a case writes its files
        // afterwards. References taken from root() or params() earlier are no longer valid either.
        TearDown();
        SetUp();
    }

    // Looked up through m_app at each call, so the helpers built on it follow a restart() to the
    // new application.
    zb::global_root* root() const { return m_app->get_root(); }
    zb::store::i_param_manager& params() const { return *root()->param_manager(); }
    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    void write_file(const std::string& name, const std::string& text) const {
        zb::testing::write_bytes(path(name), text);
    }

    // Keys every test starts from: log files in the temporary folder, no
    // console output and no configuration file unless a test names one.
    key_map keys(const key_map& extra = {}) const {
        return zb::testing::quiet_keys(path("logs"), extra);
    }

    // The manager's start-up sequence: services, parameter tables, key map.
    void initialise(const key_map& extra = {}) {
        // A failed ASSERT in this function leaves only this function; the calling test goes on
        // with the failure recorded.
        ASSERT_TRUE(m_app->main_init());
        // The two test parameters must be in the table before init_from_parameters applies the key
        // map, because a key the manager does not know is logged as "Unregistered parameter"
        // instead of being set. Until something sets it, test.level holds 1, which the "(no)"
        // configuration case relies on.
        params().merge_map({
            {test_enable, zb::store::param_desc("test.enable", "false", "false", "true",
                                                zb::store::value_type::bool_type, "enable the test component")},
            {test_level, zb::store::param_desc("test.level", "1", "0", "100", zb::store::value_type::int_type,
                                               "a level")},
        });
        ASSERT_TRUE(m_app->init_from_parameters(keys(extra)));
    }

    // Counts log entries, not occurrences: an entry that holds the text twice adds one. Tests use
    // it where a line must appear an exact number of times, which a mere presence check would not
    // show.
    std::size_t count_containing(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& entry : m_log.entries())
            if (entry.text.find(part) != std::string::npos) ++n;
        return n;
    }

    // Waits, bounded, until the control thread has counted `ticks` ticks.
    bool wait_for_ticks(std::uint64_t ticks) const {
        // A steady clock keeps the limit independent of changes to the system time. The loop polls
        // every 5 ms and gives up after 10 seconds, so a control thread that never ticks fails the
        // test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_app->get_ticks() < ticks) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Members are destroyed in reverse order of declaration, so the view goes before the
    // application, and both go before the log whose address the view was given. Keep this order
    // when adding members.
    std::filesystem::path m_folder;
    zb::testing::capture_log_manager m_log;
    std::unique_ptr<probe_application> m_app;
    std::unique_ptr<zb::testing::test_root> m_view;
};

TEST_F(application_test, main_init_records_the_process_and_registers_the_core_parameters) {
    ASSERT_TRUE(m_app->main_init());
    // /proc/self/exe links to the running binary, and canonical() resolves the link, which gives
    // an expected path that does not depend on how the test was launched.
    const std::string exe = std::filesystem::canonical("/proc/self/exe").string();
    EXPECT_EQ(m_app->get_app_full_path(), exe);
    EXPECT_EQ(m_app->get_app_exec_name(), std::filesystem::path(exe).filename().string());
    // Directory and name are joined without a separator, so the directory has to end with its
    // slash.
    EXPECT_EQ(m_app->get_app_full_dir() + m_app->get_app_exec_name(), exe);
    EXPECT_FALSE(m_app->get_current_dir().empty());
    // Only main_init has run here, with no key map, so these are the values the core table starts
    // with. The last check goes the other way, from a parameter's name to its identifier.
    EXPECT_TRUE(params().get_bool(zb::core_param::log_file_enable));
    EXPECT_EQ(params().get_string(zb::core_param::log_file_folder), "logs");
    EXPECT_EQ(params().get_inverse_param("witness_interpreter_use"), zb::core_param::witness_interpreter_use);
}

TEST_F(application_test, reserved_keys_are_taken_by_the_application_and_the_rest_become_parameters) {
    // The file sets 5 and the key map below sets 7; reading back 7 shows that the map is applied
    // after the file.
    write_file("run.cfg", "# configuration parameters\ntest.level = 5\n");
    initialise({{"arg0", "bin/prog"},
                {"c", path("run.cfg")},
                {"cnf", "in.cnf"},
                {"lp", "in.lp"},
                {"test.enable", "true"},
                {"test.level", "7"}});

    EXPECT_EQ(m_app->get_arg_app_path(), "bin/prog");
    EXPECT_EQ(params().get_config_file_name(), path("run.cfg"));
    EXPECT_TRUE(params().config_file_exist());
    EXPECT_EQ(params().get_int64(test_level), 7) << "the key map overrides the configuration file";
    // A reserved key that was passed on to the parameter manager would show up as unregistered, as
    // it does in the next test.
    for (const char* reserved : {"arg0", "c", "cnf", "lp"})
        EXPECT_FALSE(m_log.contains(std::string("Unregistered parameter: ") + reserved)) << reserved;

    // Declared before the component, which keeps a reference to the journal and must not outlive
    // it.
    std::vector<std::string> journal;
    component_script script;
    // The component now asks the process-wide parameter manager whether it is enabled. The result
    // 7, the script's default, instead of the 0 of a disabled component therefore also proves that
    // test.enable=true arrived.
    script.enable_param = test_enable;
    test_component component("comp", script, journal);
    EXPECT_EQ(m_app->run_algorithm_solvers(component), 7);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "comp app_main cnf_file=<in.cnf> lp_file=<in.lp> cnf_storage=no lp_storage=no");
}

TEST_F(application_test, input_file_keys_do_not_replace_names_already_set) {
    // The names are set before the key map is read. With a name already present, the cnf and lp
    // keys are not taken as input files, and the component still receives the first names.
    m_app->set_cnf_file("first.cnf");
    m_app->set_lp_file("first.lp");
    initialise({{"cnf", "second.cnf"}, {"lp", "second.lp"}});

    // The keys stay in the map and reach the parameter manager as ordinary keys.
    EXPECT_TRUE(m_log.contains("Unregistered parameter: cnf"));
    EXPECT_TRUE(m_log.contains("Unregistered parameter: lp"));
    std::vector<std::string> journal;
    test_component component("comp", component_script{}, journal);
    m_app->run_algorithm_solvers(component);
    EXPECT_EQ(journal.back(), "comp app_main cnf_file=<first.cnf> lp_file=<first.lp> cnf_storage=no lp_storage=no");
}

TEST_F(application_test, the_configuration_file_and_the_key_map_set_parameters_in_that_order) {
    struct config_case {
        const char* name;
        std::string config;  // the "c" key; empty: no key, so the default name
        key_map extra;
        bool config_read;
        std::int64_t level;
    };
    // Expected levels: 5 from the file alone, 7 when the map follows the file, 1 as the untouched
    // default when "(no)" turns the file off, and 3 from the map when the named file does not
    // exist. A missing file does not make the initialisation fail.
    const config_case cases[] = {
        {"file only", path("levels.cfg"), {}, true, 5},
        {"map overrides file", path("levels.cfg"), {{"test.level", "7"}}, true, 7},
        {"(no) reads nothing", "(no)", {}, false, 1},
        {"missing file", path("absent.cfg"), {{"test.level", "3"}}, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Only the first line may count. The section header and both comment styles are skipped;
        // if the commented-out last line were read, the level would be 6.
        write_file("levels.cfg", "test.level = 5\n[section]\n// note\n#test.level = 6\n");
        key_map extra = c.extra;
        extra["c"] = c.config;
        initialise(extra);
        EXPECT_EQ(params().get_int64(test_level), c.level);
        // Called directly to learn whether a file was read, and only after the level was checked,
        // so that this extra call cannot influence that value.
        EXPECT_EQ(m_app->init_config(), c.config_read);
    }
}

TEST_F(application_test, without_a_configuration_key_the_file_is_named_after_the_application) {
    ASSERT_TRUE(m_app->main_init());
    // No key map was given, so the name is built from the application name, "probe" plus ".cfg".
    // It is recorded although the call returns false.
    EXPECT_FALSE(m_app->init_config());
    EXPECT_EQ(params().get_config_file_name(), "probe.cfg");
}

TEST_F(application_test, the_log_file_is_named_after_time_application_and_process) {
    for (const bool os_folder : {false, true}) {
        SCOPED_TRACE(os_folder ? "with system folder" : "plain folder");
        restart();
        initialise({{"log_os_ext_folder", os_folder ? "true" : "false"}});
        // With log_os_ext_folder on, the files go one level deeper, into a "linux" subfolder,
        // which the application has to create as well.
        const std::string folder = path("logs") + (os_folder ? "/linux" : "");
        // regex_match needs the whole name to fit. For process 4711 it ends in "_probe_[4711]",
        // optionally followed by a "d", and no extension may come after that.
        const std::regex pattern(folder + R"(/\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}_probe_\[)" +
                                 std::to_string(::getpid()) + R"(\]d?)");
        const std::string name = root()->log_manager()->get_log_file_name();
        EXPECT_TRUE(std::regex_match(name, pattern)) << name;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

TEST_F(application_test, the_first_banner_block_is_written_once_per_application) {
    struct banner_case {
        bool module_mode;
        const char* action;
    };
    for (const banner_case c : {banner_case{false, "         action : Application <probe> is starting."},
                                banner_case{true, "         action : Python module <probe> is starting."}}) {
        restart();
        initialise({{"py_module_mode", c.module_mode ? "true" : "false"}});
        // A second initialisation of the same application. The counts of 1 below show that the
        // repeat adds neither another banner nor another process line.
        ASSERT_TRUE(m_app->init_from_parameters(keys()));
        EXPECT_EQ(count_containing("is starting."), 1u);
        EXPECT_EQ(m_log.level_of(c.action), level_type::notice);
        EXPECT_TRUE(m_log.contains(std::string(100, '*')));
        EXPECT_TRUE(m_log.contains("     zb version : 0.3.1.2975"));
        EXPECT_EQ(count_containing("[application process ID].  Path: <"), 1u);
    }
}

TEST_F(application_test, init_uuid_accepts_only_a_non_nil_identifier_when_checking) {
    // Braces and upper case are accepted, and the identifier is returned exactly as given, not in
    // a normalised form.
    const std::string valid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    struct uuid_case {
        const char* name;
        std::string text;
        bool check;
        bool result;
    };
    // The short text has 31 hexadecimal digits where 32 are needed. The nil identifier is well
    // formed but is still refused when checking is on, while with checking off even plain words
    // pass.
    const uuid_case cases[] = {
        {"valid", valid, true, true},
        {"nil", "00000000-0000-0000-0000-000000000000", true, false},
        {"too short after a valid one", "0f1e2d3c4b5a69788796a5b4c3d2e1f", true, false},
        {"anything without check", "not an id", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a valid identifier in place, so a refused one can be seen to leave
        // the incoming queue name alone. The log is then cleared, so the lines checked below come
        // from the case itself.
        ASSERT_TRUE(m_app->init_uuid(valid, true));
        m_log.reset();
        const std::string queue_before = m_app->get_incoming_queue_name();
        EXPECT_EQ(m_app->init_uuid(c.text, c.check), c.result);
        // The text is stored even when it is refused; only the queue name depends on the result.
        EXPECT_EQ(m_app->get_uuid_str(), c.text);
        if (c.result) {
            EXPECT_EQ(m_app->get_incoming_queue_name(), c.text);
            EXPECT_TRUE(m_log.contains("     input uuid : " + c.text + "   [UUID] and [incoming_ims_queue_name]"));
        } else {
            EXPECT_EQ(m_app->get_incoming_queue_name(), queue_before);
            EXPECT_EQ(m_log.level_of("          error : Input termConnection (uuid) has invalid format: <" + c.text +
                                     ">"),
                      level_type::error);
            EXPECT_TRUE(m_log.contains("          error : <probe> cannot be initialized."));
        }
    }
}

TEST_F(application_test, the_runner_drives_a_component_according_to_its_state) {
    struct runner_case {
        const char* name;
        component_script script;
        int result;
        std::vector<std::string> phases;
        bool error_line;
    };
    // Each script breaks a different step. A phase writes its journal line before it returns its
    // scripted result, so the phase that fails is still listed and the ones after it are missing.
    component_script disabled, no_memory, no_init, good;
    disabled.enabled = false;
    no_memory.memory_ok = false;
    no_init.init_ok = false;
    good.main_result = 3;
    // A disabled component gives 0 and is not touched. Both failures give -1, but only a failed
    // init logs the "cannot be initialized" line, and a successful run passes on the value of
    // app_main, here 3.
    const runner_case cases[] = {
        {"disabled", disabled, 0, {}, false},
        {"memory fails", no_memory, -1, {"c init_memory"}, false},
        {"init fails", no_init, -1, {"c init_memory", "c init"}, true},
        {"runs", good, 3, {"c init_memory", "c init", "c app_main"}, false},
    };
    // One initialisation serves all cases, since they differ only in the component; the log is
    // cleared for each.
    initialise();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.reset();
        std::vector<std::string> journal;
        {
            test_component component("c", c.script, journal);
            EXPECT_EQ(m_app->run_algorithm_solvers(component), c.result);
            std::vector<std::string> phases;
            // Cuts the inputs off the app_main line, so "c app_main cnf_file=<>..." becomes "c
            // app_main". For the other phases find() returns npos and substr() keeps the whole
            // line.
            for (const auto& line : journal) phases.push_back(line.substr(0, line.find(" cnf_file")));
            EXPECT_EQ(phases, c.phases);
        }
        // The unknown level stands for a line that was not logged.
        EXPECT_EQ(m_log.level_of("c algorithm cannot be initialized"),
                  c.error_line ? level_type::error : level_type::unknown);
    }
}

TEST_F(application_test, the_runner_hands_over_storages_before_file_names_before_parameters) {
    struct input_case {
        const char* name;
        bool storages;
        std::string files;       // given through set_cnf_file / set_lp_file
        std::string parameters;  // given through input_cnf_file / input_lp_file
        bool files_after_storages;
        std::string expected;
    };
    // Between storages and names set through the application, the one given last wins and clears
    // the other: after set.cnf and then a storage, the component sees an empty name and
    // cnf_storage=yes. The input_cnf_file and input_lp_file parameters count only when neither was
    // given.
    const input_case cases[] = {
        {"storages set last win", true, "set", "param", false, "cnf_file=<> lp_file=<> cnf_storage=yes lp_storage=yes"},
        {"names set last win", true, "set", "param", true,
         "cnf_file=<set.cnf> lp_file=<set.lp> cnf_storage=no lp_storage=no"},
        {"names beat parameters", false, "set", "param", false,
         "cnf_file=<set.cnf> lp_file=<set.lp> cnf_storage=no lp_storage=no"},
        {"parameters last", false, "", "param", false,
         "cnf_file=<param.cnf> lp_file=<param.lp> cnf_storage=no lp_storage=no"},
        {"nothing given", false, "", "", false, "cnf_file=<> lp_file=<> cnf_storage=no lp_storage=no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        key_map extra;
        if (!c.parameters.empty()) {
            extra["input_cnf_file"] = c.parameters + ".cnf";
            extra["input_lp_file"] = c.parameters + ".lp";
        }
        initialise(extra);
        auto cnf = std::make_shared<zb::sat::cnf_storage>();
        auto lp = std::make_shared<zb::lp::lp_storage>();
        // Returns early for an empty base name, so the setters are not called at all; otherwise
        // the names would become ".cnf" and ".lp" and hide the parameters.
        const auto give_files = [&] {
            if (c.files.empty()) return;
            m_app->set_cnf_file(c.files + ".cnf");
            m_app->set_lp_file(c.files + ".lp");
        };
        // The order of the calls is what these cases test, so the two branches must not be merged.
        if (c.files_after_storages) {
            m_app->set_input_cnf_storage(cnf);
            m_app->set_input_lp_storage(lp);
            give_files();
        } else {
            give_files();
            if (c.storages) {
                m_app->set_input_cnf_storage(cnf);
                m_app->set_input_lp_storage(lp);
            }
        }
        std::vector<std::string> journal;
        test_component component("c", component_script{}, journal);
        m_app->run_algorithm_solvers(component);
        EXPECT_EQ(journal.back(), "c app_main " + c.expected);
        if (c.storages && !c.files_after_storages) {
            EXPECT_EQ(component.impl()->get_cnf_storage(), cnf) << "the caller's storage itself, not a copy";
            EXPECT_EQ(component.get_lp_storage(), lp);
        }
    }
}

// One component, run again and again as a re-used manager runs it: each run
// hands over the model given last, never one a component kept from an
// earlier run (a storage it read its file into, or the storage it was given).
TEST_F(application_test, every_run_hands_over_the_model_given_last) {
    initialise({});
    std::vector<std::string> journal;
    test_component component("c", component_script{}, journal);
    // Runs the same component again and returns only the inputs part of its last journal line,
    // from "cnf_file" onwards.
    const auto run = [&] {
        m_app->run_algorithm_solvers(component);
        return journal.back().substr(journal.back().find("cnf_file"));
    };
    m_app->set_lp_file("first.lp");
    EXPECT_EQ(run(), "cnf_file=<> lp_file=<first.lp> cnf_storage=no lp_storage=no");
    // A component that read its file keeps the storage it read it into.
    component.impl()->set_lp_storage(std::make_shared<zb::lp::lp_storage>());
    // The component still holds a storage from the step above, yet the run must report
    // lp_storage=no: the runner has to replace what the component kept, not only add the new name.
    m_app->set_lp_file("second.lp");
    EXPECT_EQ(run(), "cnf_file=<> lp_file=<second.lp> cnf_storage=no lp_storage=no");
    const auto storage = std::make_shared<zb::lp::lp_storage>();
    m_app->set_input_lp_storage(storage);
    EXPECT_EQ(run(), "cnf_file=<> lp_file=<> cnf_storage=no lp_storage=yes");
    // Naming a file also drops the storage held by the application, which the null check after the
    // run confirms.
    m_app->set_lp_file("third.lp");
    EXPECT_EQ(run(), "cnf_file=<> lp_file=<third.lp> cnf_storage=no lp_storage=no");
    EXPECT_EQ(m_app->get_input_lp_storage(), nullptr);

    // A parameter change that names the model file replaces the name and the
    // storage given before; other changes keep them.
    m_app->set_input_lp_storage(storage);
    // The two inputs are tracked separately: the formula comes from a file here while the linear
    // model comes from a storage.
    m_app->set_cnf_file("kept.cnf");
    // test.level does not name a model, so both inputs survive this change.
    ASSERT_TRUE(m_app->change_params({{"test.level", "3"}}));
    EXPECT_EQ(run(), "cnf_file=<kept.cnf> lp_file=<> cnf_storage=no lp_storage=yes");
    ASSERT_TRUE(m_app->change_params({{"input_lp_file", "fourth.lp"}}));
    EXPECT_EQ(run(), "cnf_file=<kept.cnf> lp_file=<fourth.lp> cnf_storage=no lp_storage=no");
    m_app->set_lp_file("fifth.lp");
    // A change sent as JSON has to replace the name just as the key map does.
    ASSERT_TRUE(m_app->change_params_from_json(R"({"input_lp_file": "sixth.lp"})"));
    EXPECT_EQ(run(), "cnf_file=<kept.cnf> lp_file=<sixth.lp> cnf_storage=no lp_storage=no");
    // Changing one model file leaves the other alone, so sixth.lp stays.
    ASSERT_TRUE(m_app->change_params({{"input_cnf_file", "other.cnf"}}));
    EXPECT_EQ(run(), "cnf_file=<other.cnf> lp_file=<sixth.lp> cnf_storage=no lp_storage=no");
}

// The whole of a run as the manager drives it, with enabled and disabled
// components and the control thread beside them.
TEST_F(application_test, a_run_starts_ticks_runs_the_enabled_components_and_ends) {
    initialise({{"test.enable", "true"}});
    std::vector<std::string> journal;
    // kova is enabled through the parameter and glcs by its script, and both end with optimum.
    // ksat is disabled, so its scripted sat status is not reached and must not decide the outcome.
    component_script by_parameter, off, winner;
    by_parameter.enable_param = test_enable;
    by_parameter.status = result_status::optimum;
    off.enabled = false;
    off.status = result_status::sat;
    winner.status = result_status::optimum;
    // The map iterates in the order of its keys, not in the order written here, so the results
    // come as glcs, ksat, kova. glcs is also the one the outcome names when two components end
    // with optimum.
    std::map<zb::algorithm_type, std::shared_ptr<zb::algorithm_base>> algorithms = {
        {zb::algorithm_type::kova, std::make_shared<test_component>("kova", by_parameter, journal)},
        {zb::algorithm_type::ksat, std::make_shared<test_component>("ksat", off, journal)},
        {zb::algorithm_type::glcs, std::make_shared<test_component>("glcs", winner, journal)},
    };

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_app->start());
    EXPECT_TRUE(m_app->is_running());
    m_app->control_thread_run();
    std::vector<int> results;
    for (const auto& [type, algorithm] : algorithms) results.push_back(m_app->run_algorithm_solvers(*algorithm));
    // The third counted tick comes after at least two sleeps of 100 ms, hence the 200 ms lower
    // bound checked below. There is no tight upper bound, since a busy machine may take longer.
    ASSERT_TRUE(wait_for_ticks(3));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    m_app->stop_running();
    // The control thread must have ended before its "finished successfully" line is counted below.
    EXPECT_TRUE(root()->thread_manager()->waiting_thread_end(m_app->get_control_thread_name(), false));
    EXPECT_FALSE(m_app->is_running());

    EXPECT_EQ(results, (std::vector<int>{7, 0, 7}));  // glcs, ksat (disabled), kova
    EXPECT_GE(elapsed, std::chrono::milliseconds(200)) << "two ticks need at least two 100 ms sleeps";
    const zb::run_outcome outcome = zb::choose_run_outcome(algorithms);
    EXPECT_EQ(outcome.status, result_status::optimum);
    EXPECT_EQ(outcome.type, zb::algorithm_type::glcs);

    // The dashes fill the line to 100 characters: 82 plus the 18 of " [solving started]", and 81
    // plus the 19 of " [solving finished]". A changed label needs a changed count.
    EXPECT_EQ(m_log.level_of(std::string(82, '-') + " [solving started]"), level_type::info);
    EXPECT_EQ(m_log.level_of(std::string(81, '-') + " [solving finished]"), level_type::info);
    EXPECT_TRUE(m_log.contains("         action : Initialization of all managers was successful."));
    EXPECT_EQ(count_containing(" control thread : started [tid = "), 1u);
    EXPECT_EQ(count_containing(" control thread : finished successfully [tid = "), 1u);
    EXPECT_EQ(count_containing("     OS version : "), 1u);
    EXPECT_EQ(count_containing("      cpu cores : "), 1u);
}

TEST_F(application_test, start_while_running_does_nothing_and_stop_runs_once_per_start) {
    initialise();
    ASSERT_TRUE(m_app->start());
    // The number of log entries serves as the measure: a second start that did any logged work
    // would raise it.
    const std::size_t after_first_start = m_log.entries().size();
    EXPECT_TRUE(m_app->start());
    EXPECT_EQ(m_log.entries().size(), after_first_start) << "a second start writes nothing";

    // stop also ends a run still in progress and joins its control thread.
    m_app->control_thread_run();
    // One counted tick proves that the control thread is really at work before stop() has to end
    // it.
    ASSERT_TRUE(wait_for_ticks(1));
    m_app->stop();
    EXPECT_FALSE(m_app->is_running());
    // A null result means the thread manager no longer knows the control thread after stop().
    EXPECT_EQ(root()->thread_manager()->get_thread_by_name(m_app->get_control_thread_name(), true), nullptr);
    EXPECT_EQ(count_containing("    finish time : "), 1u);
    EXPECT_EQ(count_containing("         action : <probe> finished. Pid = <"), 1u);
    EXPECT_TRUE(m_log.contains(std::string(100, '=')));

    m_app->stop();
    EXPECT_EQ(count_containing("    finish time : "), 1u) << "a second stop does nothing";

    // Here stop_running() has already ended the run when stop() is called, and stop() still writes
    // its finish lines. The two "solving started" lines belong to the first start and this one;
    // the start made while running added none.
    ASSERT_TRUE(m_app->start());
    m_app->stop_running();
    m_app->stop();
    EXPECT_EQ(count_containing("    finish time : "), 2u) << "after another start, stop runs fully again";
    EXPECT_EQ(count_containing("solving started]"), 2u);
}

TEST_F(application_test, stop_before_any_banner_writes_no_finish_lines) {
    // Nothing was initialised, so no banner was written, and stop() must cope with that state.
    m_app->stop();
    EXPECT_EQ(count_containing("finish time"), 0u);
    EXPECT_EQ(count_containing("max proc memory"), 0u);
}

TEST_F(application_test, statistics_report_memory_cpu_frequency_and_cores) {
    initialise();
    // Set after initialise and without a control thread running, so nothing replaces the values
    // before they are reported.
    m_app->set_cpu_freq(2.4e9, 3.2e9);
    m_app->show_app_statistics();
    EXPECT_TRUE(m_log.contains("   max CPU freq : 3.200 GHz (min freq = 2.400 GHz)"));
    EXPECT_EQ(count_containing("max proc memory : "), 1u);

    m_app->save_app_statistics();
    const zb::stat::statistical_unit& unit = root()->profiler()->get_stat("application");
    // Checked with ASSERT because the at() calls below throw when an entry is missing. The
    // frequency is stored in gigahertz, 3.2 for 3.2e9 Hz. Memory and cores depend on the host, so
    // one is only required to be positive and the other is compared with a fresh query.
    ASSERT_TRUE(unit.valid);
    EXPECT_DOUBLE_EQ(unit.double_values.at(zb::stat::dst::max_cpu_freq), 3.2);
    EXPECT_GT(unit.double_values.at(zb::stat::dst::mem_max_size), 0.0);
    EXPECT_EQ(unit.int_values.at(zb::stat::ist::cpu_cores),
              static_cast<std::int64_t>(zb::user_and_system_info().get_cpu_cores()));
}

TEST_F(application_test, json_configuration_messages_set_parameters_or_are_refused) {
    initialise();
    struct json_case {
        const char* name;
        std::string text;
        bool result;
        level_type level;
        std::string line;
    };
    // An unknown key sets nothing, and setting nothing counts as refusal, with a warning where the
    // empty message is an error. The number in angle brackets is how many parameters were set,
    // here 1.
    const json_case cases[] = {
        {"empty", "", false, level_type::error, "JSON message for <change configuration> is empty."},
        {"no known parameter", R"({"nope": 1})", false, level_type::warning,
         R"(Cannot set values for parameter manager from received JSON message: {"nope": 1})"},
        {"sets one", R"({"test.level": 9})", true, level_type::info,
         R"(         action : <1> configuration parameters from the JSON message were successfully set. JSON: {"test.level": 9})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.reset();
        EXPECT_EQ(m_app->change_configuration(c.text), c.result);
        EXPECT_EQ(m_log.level_of(c.line), c.level);
    }
    // Read after the loop, so the case that sets 9 has to stay in the table and no later case may
    // change the level.
    EXPECT_EQ(params().get_int64(test_level), 9);
}

TEST_F(application_test, a_message_to_an_unnamed_queue_is_refused_at_once) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_app->send_message_to_queue("", "{}"));
    // The bound shows that the empty name is refused without a long wait for a queue.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_EQ(m_log.level_of("IMS queue name is empty."), level_type::error);
}

TEST_F(application_test, the_machine_identifier_is_logged_only_as_a_hash) {
    std::string machine_id;
    zb::user_and_system_info().get_unique_id(zb::unique_id_type::platform_id, machine_id);
    // An empty identifier must not go further: find("") succeeds at position 0 in any text, so the
    // check below would fail for each log entry.
    if (machine_id.empty()) GTEST_SKIP() << "this host has no machine identifier";
    initialise({{"log_debug_info", "true"}});
    ASSERT_TRUE(m_app->start());
    m_app->stop_running();

    std::string line;
    for (const auto& entry : m_log.entries()) {
        EXPECT_EQ(entry.text.find(machine_id), std::string::npos) << entry.text;
        // rfind with position 0 tests whether the entry starts with the label. If no entry does,
        // line stays empty and the final match fails, so a missing hash line is noticed too.
        if (entry.text.rfind("   hardware uid : ", 0) == 0) line = entry.text;
    }
    // The logged value must be exactly 16 lower-case hexadecimal digits.
    EXPECT_TRUE(std::regex_match(line, std::regex("   hardware uid : [0-9a-f]{16}"))) << line;
}

}  // namespace
