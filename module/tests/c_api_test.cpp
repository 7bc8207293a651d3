/*
 * Checks the C functions that drive one process-wide manager: creating, naming, initialising,
 * running, stopping and destroying it, and what they answer while none exists. A test calls
 * create(), which makes the manager and hangs a recording log on its services, then init(), which
 * hands it an argument list. After that the test compares return codes, logged lines and the
 * manager's own state. The manager and the current folder belong to the whole process, so TearDown
 * has to put both back for the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/store/core_params.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "module/base_factory.h"
#include "module/c_api.h"

namespace {

using zb::logs::level_type;
using zb::logs::module_type;

// Drives the one manager of the C interface. A capturing view of the log is
// attached after each factory_create; every file goes below a temporary
// folder, which is the current folder during the test.
class c_api : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = zb::testing::make_test_folder("velmar_c_api");
        // Read before the switch, because the process keeps no record of the folder it was in.
        m_previous_dir = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }

    void TearDown() override {
        // The view is built from the manager's root, so it goes before factory_destroy takes that
        // root away. The current folder is put back before the removal, since some systems refuse
        // to delete a folder in use.
        m_view.reset();
        factory_destroy();
        std::filesystem::current_path(m_previous_dir);
        std::filesystem::remove_all(m_folder);
    }

    // factory_create, then a view of the new manager's services whose log
    // manager records every message.
    int create() {
        m_view.reset();
        const int result = factory_create();
        zb::global_root* root = zb::current_root();
        // Without a root there is nothing to view: m_view stays null and m_manager keeps its
        // former value, so a test must check the result before it uses either.
        if (root == nullptr) return result;
        m_manager = dynamic_cast<zb::base_factory*>(root->application());
        // Emptied before the new view is attached, so that the messages of two managers do not
        // mix.
        m_log.reset();
        m_view = std::make_unique<zb::testing::test_root>(zb::testing::with_log(*root, &m_log));
        return result;
    }

    // factory_init with a command line that keeps the manager quiet and its
    // files in the temporary folder.
    int init(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"host_prog", "-c=(no)", "-log_console_enable=false", "-log_file_folder=logs"};
        args.insert(args.end(), extra.begin(), extra.end());
        // Pointers are taken once args is complete, as a growing vector would move its strings.
        // The closing null is not counted: without extras argc is 4 and argv holds 5 pointers.
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        return factory_init(static_cast<int>(args.size()), argv.data());
    }

    // Dereferences the current root unchecked, so it may be called only while a manager exists.
    zb::store::i_param_manager& params() const { return *zb::current_root()->param_manager(); }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous_dir;
    zb::testing::capture_log_manager m_log;
    std::unique_ptr<zb::testing::test_root> m_view;
    zb::base_factory* m_manager = nullptr;
};

TEST_F(c_api, without_a_manager_every_call_answers_for_a_missing_one) {
    zb::testing::log_capture log;
    EXPECT_EQ(run(), -5);
    std::string program = "prog";
    char* argv[] = {program.data(), nullptr};
    EXPECT_EQ(factory_init(1, argv), -1);
    set_app_name("host");
    set_cnf_file_name("a.cnf");
    factory_stop();
    factory_destroy();
    EXPECT_TRUE(log.entries().empty()) << "nothing is logged without a manager";
}

TEST_F(c_api, a_manager_initialises_runs_and_stops) {
    ASSERT_EQ(create(), 0);
    ASSERT_NE(m_manager, nullptr);
    ASSERT_EQ(init(), 0);
    EXPECT_TRUE(m_manager->is_initialised());
    EXPECT_EQ(m_manager->get_arg_app_path(), "host_prog");
    EXPECT_TRUE(params().get_bool(zb::core_param::py_module_mode)) << "the name is still the module's";

    EXPECT_EQ(run(), 0);
    const auto entries = m_log.entries();
    const auto exit_line = std::find_if(entries.begin(), entries.end(), [](const zb::testing::log_entry& entry) {
        return entry.text == "Application exit code = 0";
    });
    // Asserted, because the lines below dereference the iterator.
    ASSERT_NE(exit_line, entries.end());
    EXPECT_EQ(exit_line->level, level_type::notice);
    EXPECT_EQ(exit_line->module, module_type::appt);
    EXPECT_EQ(exit_line->function, "run");

    // Stop, then init again: the same manager initialises anew.
    factory_stop();
    EXPECT_FALSE(m_manager->is_initialised());
    EXPECT_TRUE(m_manager->get_algorithms().empty());
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(m_manager->get_algorithms().size(), 8u);
}

TEST_F(c_api, a_host_name_and_a_preset_cnf_file_are_kept) {
    ASSERT_EQ(create(), 0);
    set_app_name("host");
    set_cnf_file_name("preset.cnf");
    ASSERT_EQ(init({"-cnf=from_line.cnf"}), 0);
    EXPECT_EQ(m_manager->get_app_name(), "host");
    EXPECT_FALSE(params().get_bool(zb::core_param::py_module_mode));
    // The command line's "cnf" is then an ordinary key, unknown to the store.
    EXPECT_TRUE(m_log.contains("Unregistered parameter: cnf"));
}

TEST_F(c_api, a_second_create_replaces_the_manager) {
    ASSERT_EQ(create(), 0);
    set_app_name("first");
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(create(), 0);
    // The name given to the first manager is gone: the new one starts with the module's own name
    // and needs its own init.
    EXPECT_EQ(m_manager->get_app_name(), "brisel");
    EXPECT_FALSE(m_manager->is_initialised());
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(run(), 0);

    m_view.reset();
    factory_destroy();
    EXPECT_EQ(zb::current_root(), nullptr);
    EXPECT_EQ(run(), -5);
}

TEST_F(c_api, show_version_prints_the_application_name_and_module_version) {
    struct version_case {
        const char* name;
        bool with_manager;
        const char* prefix;
    };
    // The order matters: create() leaves its manager in place, so the case without one must come
    // first. Its name is then empty, and the text starts with the blank.
    const version_case cases[] = {
        {"no manager", false, " version: 0.3.1.2975 / build time: "},
        {"manager", true, "brisel version: 0.3.1.2975 / build time: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.with_manager) {
            ASSERT_EQ(create(), 0);
        }
        ::testing::internal::CaptureStdout();
        const int printed = show_version();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(c.prefix, 0), 0u) << out;
        // The return value is the number of characters printed, the line end included.
        EXPECT_EQ(static_cast<std::size_t>(printed), out.size());
        EXPECT_EQ(out.back(), '\n');
    }
}

}  // namespace
