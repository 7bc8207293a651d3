/*
 * Checks how a root builds, initialises, shuts down and publishes itself, in two groups. The
 * root_services_order tests fill zb::root_services with recording doubles, whose journal is then
 * compared with an expected list. The global_root_instances tests create real roots and look at
 * zb::current_root() as they come and go, and at the log file one leaves behind. Both groups work
 * on process-wide state, the journal and the published root, so their fixtures reset or check it
 * around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/services/global_root.h"
#include "core/services/root_services.h"
#include "core/store/param_desc.h"
#include "core/testing/file_fixtures.h"

namespace {

// Every double writes what happens to it into one shared journal.
std::vector<std::string>& journal() {
    static std::vector<std::string> events;
    return events;
}

// Which service refuses its init, and which constructor throws.
std::string g_failing_init;
std::string g_throwing_constructor;

// One template stands in for all seven services. Each distinct Name array gives a distinct type,
// and a method that a service is not asked for is simply not instantiated.
template <const char* Name>
struct recording_service {
    recording_service() {
        // Throws before the journal entry is made, so a failed construction leaves no "construct"
        // line; its destructor does not run either.
        if (g_throwing_constructor == Name) throw std::runtime_error(Name);
        journal().push_back(std::string("construct ") + Name);
    }
    ~recording_service() { journal().push_back(std::string("destruct ") + Name); }
    bool init() {
        journal().push_back(std::string("init ") + Name);
        // The call is journalled before the result is decided, so a refusing service still shows
        // that it was asked.
        return g_failing_init != Name;
    }
    void clear() { journal().push_back(std::string("clear ") + Name); }
    void stop() { journal().push_back(std::string("stop ") + Name); }
    void close_network() { journal().push_back(std::string("close_network ") + Name); }
    void destroy() { journal().push_back(std::string("destroy ") + Name); }
};

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char dispatcher_name[] = "dispatcher";
constexpr char file_system_name[] = "file_system";
constexpr char log_name[] = "log_manager";
constexpr char network_name[] = "network_manager";
constexpr char param_name[] = "param_manager";
constexpr char profiler_name[] = "profiler";
constexpr char thread_name[] = "thread_manager";

using recording_root =
    zb::root_services<recording_service<dispatcher_name>, recording_service<file_system_name>,
                      recording_service<log_name>, recording_service<network_name>, recording_service<param_name>,
                      recording_service<profiler_name>, recording_service<thread_name>>;

// The doubles seen as a record of pointers, as init_services expects.
struct recording_pointers {
    recording_service<dispatcher_name>* dispatcher;
    recording_service<file_system_name>* file_system;
    recording_service<log_name>* log_manager;
    recording_service<network_name>* network_manager;
    recording_service<param_name>* param_manager;
    recording_service<profiler_name>* profiler;
    recording_service<thread_name>* thread_manager;
};

// Takes the place of root.table(), which would not compile for these doubles because they do not
// derive from the service interfaces. The order must follow the fields of recording_pointers; as
// every pointer has its own type, a swap fails to compile.
recording_pointers pointers_of(recording_root& root) {
    return {&root.dispatcher,    &root.file_system, &root.log_manager,   &root.network_manager,
            &root.param_manager, &root.profiler,    &root.thread_manager};
}

// Resets the globals on both sides of a test, so a failure chosen by one cannot reach the next.
// The journal is emptied in SetUp alone, which also drops what the previous test's root wrote
// while being destroyed.
class root_services_order : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        g_failing_init.clear();
        g_throwing_constructor.clear();
    }
    void TearDown() override {
        g_failing_init.clear();
        g_throwing_constructor.clear();
    }
};

TEST_F(root_services_order, services_are_built_in_order_and_shut_down_before_reverse_destruction) {
    {
        // The inner block ends the root's life before the journal is compared, so the shut-down
        // and destruction entries are in it.
        recording_root root(nullptr);
    }
    // Seven constructions, six shut-down steps, then seven destructions. The steps come first
    // because the destructor body calls finish_services before any member is destroyed. No "init"
    // appears, since building a root_services does not initialise it.
    const std::vector<std::string> expected = {
        "construct dispatcher",     "construct file_system",   "construct log_manager",
        "construct network_manager", "construct param_manager", "construct profiler",
        "construct thread_manager",  "clear profiler",          "stop dispatcher",
        "close_network log_manager", "destroy thread_manager",  "clear network_manager",
        "destroy log_manager",       "destruct thread_manager", "destruct profiler",
        "destruct param_manager",    "destruct network_manager", "destruct log_manager",
        "destruct file_system",      "destruct dispatcher",
    };
    EXPECT_EQ(journal(), expected);
}

TEST_F(root_services_order, a_throwing_constructor_frees_the_services_already_made_in_reverse) {
    g_throwing_constructor = "param_manager";
    EXPECT_THROW(recording_root root(nullptr), std::runtime_error);
    // The root's own constructor did not complete, so its destructor and the shut-down steps in it
    // do not run. Only the four finished members are unwound; the profiler and the thread manager
    // were never built.
    const std::vector<std::string> expected = {
        "construct dispatcher",     "construct file_system",  "construct log_manager", "construct network_manager",
        "destruct network_manager", "destruct log_manager",   "destruct file_system",  "destruct dispatcher",
    };
    EXPECT_EQ(journal(), expected);
}

// init_services writes each step as "init() && result", with the call on the left, so an earlier
// false cannot short-circuit it. With file_system failing, result turns false at the first step,
// yet the other five inits are still journalled.
TEST_F(root_services_order, init_asks_every_service_in_order_even_after_a_failure) {
    const std::vector<std::string> init_order = {"init file_system", "init network_manager", "init log_manager",
                                                 "init param_manager", "init thread_manager", "init profiler"};
    struct init_case {
        std::string failing;
        bool result;
    };
    const init_case cases[] = {
        {"", true},
        {"file_system", false},
        {"network_manager", false},
        {"log_manager", false},
        {"param_manager", false},
        {"thread_manager", false},
        {"profiler", false},
    };
    recording_root root(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE("failing: " + c.failing);
        g_failing_init = c.failing;
        // One root serves every case, so the construction entries and those of the previous case
        // must go first.
        journal().clear();
        EXPECT_EQ(zb::init_services(pointers_of(root)), c.result);
        EXPECT_EQ(journal(), init_order);
    }
    g_failing_init.clear();
}

TEST_F(root_services_order, missing_services_are_skipped) {
    recording_root root(nullptr);
    // The empty braces set every pointer to null, which init_services and finish_services treat as
    // a missing service.
    recording_pointers only_log{};
    only_log.log_manager = &root.log_manager;
    journal().clear();
    EXPECT_TRUE(zb::init_services(only_log));
    zb::finish_services(only_log);
    // The log manager takes part in two shut-down steps, hence two entries after its init. The
    // root's own shut-down adds its entries only after this comparison.
    const std::vector<std::string> expected = {"init log_manager", "close_network log_manager",
                                               "destroy log_manager"};
    EXPECT_EQ(journal(), expected);
}

// Requires that no root is published before and after each test. The fatal assertion in SetUp
// keeps the body from running when one is left over.
class global_root_instances : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zb::current_root(), nullptr); }
    void TearDown() override { EXPECT_EQ(zb::current_root(), nullptr); }
};

// Distinct application pointers; the root only stores and returns them.
zb::i_application* fake_application(int n) {
    // Each index is 16 bytes further on, so 1 gives offset 16 and n must stay within 0 to 3. The
    // storage is static, so the same n gives the same address on every call and can be compared
    // later.
    alignas(16) static char storage[64];
    return reinterpret_cast<zb::i_application*>(&storage[16 * n]);
}

TEST_F(global_root_instances, create_instance_publishes_the_root_with_its_application_and_services) {
    std::unique_ptr<zb::global_root> root(zb::global_root::create_instance(fake_application(0)));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(zb::current_root(), root.get());
    EXPECT_EQ(zb::current_root(), root.get());
    EXPECT_EQ(root->application(), fake_application(0));
    EXPECT_NE(root->dispatcher(), nullptr);
    EXPECT_NE(root->file_system(), nullptr);
    EXPECT_NE(root->log_manager(), nullptr);
    EXPECT_NE(root->network_manager(), nullptr);
    EXPECT_NE(root->param_manager(), nullptr);
    EXPECT_NE(root->profiler(), nullptr);
    EXPECT_NE(root->thread_manager(), nullptr);
}

TEST_F(global_root_instances, the_newest_root_is_published_and_destruction_falls_back) {
    // Destroying roots in either order never leaves s_instance on a dead root.
    struct order_case {
        const char* name;
        bool newest_first;
    };
    for (const order_case c : {order_case{"newest first", true}, order_case{"oldest first", false}}) {
        SCOPED_TRACE(c.name);
        // Made with plain new, not create_instance, yet expected back once second is deleted:
        // construction alone has to register a root.
        auto* first = new zb::global_root(fake_application(0));
        auto* second = zb::global_root::create_instance(fake_application(1));
        EXPECT_EQ(zb::current_root(), second);
        if (c.newest_first) {
            delete second;
            EXPECT_EQ(zb::current_root(), first);
            delete first;
        } else {
            delete first;
            // Deleting the older root must leave the newer one published.
            EXPECT_EQ(zb::current_root(), second);
            delete second;
        }
        EXPECT_EQ(zb::current_root(), nullptr);
    }
}

TEST_F(global_root_instances, parameters_read_through_the_process_wide_root_come_from_the_newest) {
    const zb::store::param id = 9001;
    const std::map<zb::store::param, zb::store::param_desc> table = {
        {id, zb::store::param_desc("test.level", "1", "0", "100", zb::store::value_type::int_type, "level")}};

    std::unique_ptr<zb::global_root> first(zb::global_root::create_instance(fake_application(0)));
    ASSERT_TRUE(first->init());
    first->param_manager()->merge_map(table);
    first->param_manager()->set_int64(id, 11);

    std::unique_ptr<zb::global_root> second(zb::global_root::create_instance(fake_application(1)));
    ASSERT_TRUE(second->init());
    second->param_manager()->merge_map(table);
    // Both roots use the same id, so the value read, 11 or 22, tells which root answered.
    second->param_manager()->set_int64(id, 22);

    EXPECT_EQ(zb::current_root()->param_manager()->get_int64(id), 22);
    // Destroyed early, while first is still alive, to show that first is published again and has
    // kept its own 11.
    second.reset();
    EXPECT_EQ(zb::current_root()->param_manager()->get_int64(id), 11);
}

// The real services show the shut-down order through their own effects: the
// thread manager's report of a still registered thread is written while the
// log manager is still alive, and reaches the log file when the log goes down.
TEST_F(global_root_instances, destroying_a_root_joins_threads_and_logs_their_report_to_the_file) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("velmar_root_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string log_path = (folder / "root").string();

    // Declared outside the block so that it outlives the root and the thread that writes to it by
    // reference; atomic because that write happens on another thread.
    std::atomic<bool> work_done{false};
    {
        std::unique_ptr<zb::global_root> root(zb::global_root::create_instance(fake_application(0)));
        ASSERT_TRUE(root->init());
        zb::logs::i_log_manager* log = root->log_manager();
        log->enable_console_output(false);
        ASSERT_TRUE(log->set_log_file(log_path));
        log->enable_file_output(true);
        root->thread_manager()->create_thread("left_running", true, [&work_done] {
            // The pause keeps the thread busy while the root goes down, so there is something to
            // wait for and report.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            work_done = true;
        });
    }
    // Holds because the root's destructor waited for the thread's work to end.
    EXPECT_TRUE(work_done.load());

    // The path was given to set_log_file without an extension, while the file itself ends in
    // ".log".
    ASSERT_TRUE(std::ifstream(log_path + ".log").good());
    const std::string text = zb::testing::read_bytes(log_path + ".log");
    EXPECT_NE(text.find("... waiting for completion of thread <left_running>"), std::string::npos);
    EXPECT_NE(text.find("All threads (1) closed after waiting for them to complete (execute)"), std::string::npos);
    std::filesystem::remove_all(folder);
}

}  // namespace
