/*
 * Exercises a registry that creates, finds, starts and joins threads by name, together with the
 * shared pool it sets up. The fixture pairs one manager with a log capture, and several tests
 * check the exact level and text of the messages besides the returned value. A thread stays
 * registered after its work ends, until it is waited for by name or the manager is destroyed, and
 * many expectations rest on that. The last two tests cover the sizing of the pool and its draining
 * on destroy.
 */
#include "core/threads/thread_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/system_info.h"
#include "core/testing/eventually.h"
#include "core/testing/test_root.h"

namespace {

using zb::logs::level_type;
using zb::testing::eventually;
using zb::testing::log_capture;
using zb::threads::qthread;
using zb::threads::thread_manager;

// Keeps just the two fields the tests compare. The defaulted equality lets a whole list of
// messages be checked at once, including their number and order.
struct logged {
    level_type level;
    std::string text;
    bool operator==(const logged&) const = default;
};

std::vector<logged> messages(const log_capture& log) {
    std::vector<logged> out;
    for (const auto& entry : log.entries()) out.push_back({entry.level, entry.text});
    return out;
}

class thread_manager_test : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the capture outlives the manager's teardown.
    log_capture log;
    thread_manager manager;
};

TEST_F(thread_manager_test, created_thread_is_found_and_joined_by_name) {
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    qthread* created = manager.create_thread("worker_a", true, [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished = true;
    });
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name, "worker_a");
    EXPECT_EQ(manager.get_thread_by_name("worker_a", false), created);
    // The pointer is used only up to the wait below, which takes the thread out of the registry.
    ASSERT_TRUE(eventually([&] { return created->is_running(); }));

    // The main thread is about to block in the wait, so another thread has to set the release
    // flag. The 30 ms make it likely that the wait begins while the work is still looping.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release = true;
    });
    EXPECT_TRUE(manager.waiting_thread_end("worker_a", false));
    EXPECT_TRUE(finished);  // returned only after the work function did
    releaser.join();

    // Asked silently, since a warning about the missing name would break the check for an empty
    // log that follows.
    EXPECT_EQ(manager.get_thread_by_name("worker_a", true), nullptr);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(thread_manager_test, same_name_twice_returns_the_first_thread_unstarted) {
    std::atomic<int> first_runs{0};
    std::atomic<int> second_runs{0};
    qthread* first = manager.create_thread("dup", false, [&] { ++first_runs; });
    qthread* second = manager.create_thread("dup", true, [&] { ++second_runs; });
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->thread.joinable());  // start_now of the second call is ignored
    EXPECT_EQ(log.log().level_of("Thread <dup> already exists!"), level_type::warning);

    // Neither create call started the thread, the first because it passed false and the second
    // because the name was taken, so it is started explicitly.
    ASSERT_TRUE(manager.start_thread("dup"));
    ASSERT_TRUE(manager.waiting_thread_end("dup", false));
    EXPECT_EQ(first_runs, 1);  // the first work function was kept
    EXPECT_EQ(second_runs, 0);
}

TEST_F(thread_manager_test, start_thread_runs_work_once_while_the_thread_exists) {
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    manager.create_thread("later", false, [&] {
        ++runs;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Gives a thread started by mistake time to show itself before the counter is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(manager.start_thread("later"));
    ASSERT_TRUE(eventually([&] { return runs == 1; }));
    // Succeeds although it starts nothing; the final count of 1 confirms that the work was not run
    // again.
    EXPECT_TRUE(manager.start_thread("later"));
    release = true;
    ASSERT_TRUE(manager.waiting_thread_end("later", false));
    EXPECT_EQ(runs, 1);
}

// One row of the refusal table. The call reduces a null pointer or a false result to the same
// meaning, and the expected messages are listed in the order they are logged; an empty list means
// the refusal must be silent.
struct refusal_case {
    const char* label;
    std::function<bool(thread_manager&)> call;  // true when the call reported failure
    std::vector<logged> expected;
};

TEST_F(thread_manager_test, refusals_report_the_exact_messages) {
    // The silent flag does not act alike everywhere. In a lookup it hides the warning about an
    // unknown name but not the error for an empty one, while in a wait it hides both. A refused
    // start logs two lines, first the one from the lookup and then its own; a wait for an unknown
    // name does the same, but a wait for an empty name logs only the error.
    const std::vector<refusal_case> cases = {
        {"create with empty name",
         [](thread_manager& m) { return m.create_thread("", true, [] {}) == nullptr; },
         {{level_type::error, "Thread name is empty!"}}},
        {"create with empty work",
         [](thread_manager& m) { return m.create_thread("idle", true, nullptr) == nullptr; },
         {{level_type::error, "Thread <idle>: work function is null!"}}},
        {"find empty name, silent",
         [](thread_manager& m) { return m.get_thread_by_name("", true) == nullptr; },
         {{level_type::error, "Thread name is empty!"}}},
        {"find unknown name",
         [](thread_manager& m) { return m.get_thread_by_name("ghost", false) == nullptr; },
         {{level_type::warning, "Thread with name <ghost> not found!"}}},
        {"find unknown name, silent", [](thread_manager& m) { return m.get_thread_by_name("ghost", true) == nullptr; },
         {}},
        {"start unknown name",
         [](thread_manager& m) { return !m.start_thread("ghost"); },
         {{level_type::warning, "Thread with name <ghost> not found!"},
          {level_type::warning, "Thread <ghost> does not exist and cannot be started!"}}},
        {"start empty name",
         [](thread_manager& m) { return !m.start_thread(""); },
         {{level_type::error, "Thread name is empty!"},
          {level_type::warning, "Thread <> does not exist and cannot be started!"}}},
        {"wait for unknown name",
         [](thread_manager& m) { return !m.waiting_thread_end("ghost", false); },
         {{level_type::warning, "Thread with name <ghost> not found!"},
          {level_type::warning, "Thread <ghost> does not exist and cannot be stopped!"}}},
        {"wait for unknown name, silent", [](thread_manager& m) { return !m.waiting_thread_end("ghost", true); }, {}},
        {"wait for empty name", [](thread_manager& m) { return !m.waiting_thread_end("", false); },
         {{level_type::error, "Thread name is empty!"}}},
        {"wait for empty name, silent", [](thread_manager& m) { return !m.waiting_thread_end("", true); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row must see only its own messages. The manager can be shared by all rows because
        // every call is refused and so leaves no thread registered for the next one.
        log.log().reset();
        EXPECT_TRUE(c.call(manager));
        EXPECT_EQ(messages(log), c.expected);
    }
}

TEST_F(thread_manager_test, destroy_reports_every_thread_still_registered) {
    manager.create_thread("first", true, [] {});
    manager.create_thread("second", true, [] {});
    // Both work functions have ended before destroy is called, yet the threads are still
    // registered. Dereferencing the lookups relies on that, and the messages below still count
    // both as running.
    ASSERT_TRUE(eventually([&] {
        return !manager.get_thread_by_name("first", true)->is_running() &&
               !manager.get_thread_by_name("second", true)->is_running();
    }));
    log.log().reset();
    manager.destroy();

    const auto logged_now = messages(log);
    // One opening line, one waiting line for each of the 2 threads and one closing line make 4.
    // The check has to stop the test on failure because the entries are indexed below.
    ASSERT_EQ(logged_now.size(), 4u);
    EXPECT_EQ(logged_now.front(),
              (logged{level_type::warning,
                      "Not all threads were stopped  (turned off)!   2 threads are still running:"}));
    // The two waiting lines follow the registry's order, so compare as a set.
    std::vector<std::string> waits = {logged_now[1].text, logged_now[2].text};
    std::sort(waits.begin(), waits.end());
    EXPECT_EQ(waits, (std::vector<std::string>{"... waiting for completion of thread <first>",
                                               "... waiting for completion of thread <second>"}));
    EXPECT_EQ(logged_now[1].level, level_type::warning);
    EXPECT_EQ(logged_now.back(),
              (logged{level_type::info, "All threads (2) closed after waiting for them to complete (execute)"}));
    // Destroy also empties the registry, so the name is no longer found.
    EXPECT_EQ(manager.get_thread_by_name("first", true), nullptr);

    log.log().reset();
    manager.destroy();  // empty registry: silent
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(thread_manager_test, destroy_waits_for_a_thread_still_running) {
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    manager.create_thread("slow", true, [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished = true;
    });
    // destroy blocks this thread until the work returns, so the release has to come from
    // elsewhere.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release = true;
    });
    manager.destroy();
    releaser.join();
    // True only if destroy joined the thread; giving it up would let destroy return before the
    // release.
    EXPECT_TRUE(finished);
}

TEST_F(thread_manager_test, waited_thread_may_still_use_the_manager) {
    // The join happens outside the manager's mutex, so the thread being
    // waited for can register another one instead of deadlocking.
    manager.create_thread("self_aware", true, [&] {
        // Gives the main thread time to enter the wait, so that the registration below happens
        // while the join is in progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        manager.create_thread("spawned", false, [] {});
    });
    EXPECT_TRUE(manager.waiting_thread_end("self_aware", false));
    // The wait returns only after the work has ended, so the new thread must be registered by now.
    EXPECT_NE(manager.get_thread_by_name("spawned", true), nullptr);
}

TEST(thread_manager_pool, worker_count_follows_the_host_cores) {
    // The rows describe one worker fewer than the cores, kept within 2 to 64: 3 cores give 2, 4
    // give 3, 65 give 64, and 100 would give 99 but are cut to 64. The counts 0 to 2 are raised to
    // the minimum of 2.
    const std::vector<std::pair<unsigned, std::uint32_t>> cases = {
        {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 7}, {64, 63}, {65, 64}, {100, 64},
    };
    for (const auto& [cores, workers] : cases) EXPECT_EQ(thread_manager::pool_worker_count(cores), workers) << cores;
}

TEST(thread_manager_pool, init_pool_sets_up_the_shared_pool) {
    log_capture log;
    thread_manager manager;
    ASSERT_TRUE(manager.init());
    ASSERT_TRUE(manager.init_pool());
    // Computed from the cores of the machine running the test, so the expectation holds on any
    // host.
    const auto expected = thread_manager::pool_worker_count(zb::user_and_system_info().get_cpu_cores());
    EXPECT_EQ(manager.pool()->get_worker_count(), expected);
    EXPECT_EQ(manager.pool()->start(), expected);

    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) manager.pool()->add_task("stage_" + std::to_string(i), [&] { ++ran; });
    // There is no wait_all before this, so the count of 20 depends on destroy letting the workers
    // finish the queue.
    manager.destroy();  // drains the pool before joining its workers
    EXPECT_EQ(ran, 20);
    // The pool object can still be reached after destroy; it is merely back to having no workers.
    EXPECT_EQ(manager.pool()->get_worker_count(), 0u);
}

}  // namespace
