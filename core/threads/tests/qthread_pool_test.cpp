/*
 * Exercises the worker pool through its public interface: worker naming, queue order, completion
 * counts, wake-ups, shutdown and the log text of refused calls. The fixture tests start from one
 * uninitialised pool and a log capture, then mostly go through init, add_task, start, a wait and
 * the counters. Waits usually pass through a helper with a time limit, so a lost wake-up ends in a
 * failed assertion and not a hung run. The closing tests work without the fixture and cover the
 * failure texts, the move of a task and the death of the process when a task throws.
 */
#include "core/threads/qthread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/test_root.h"

namespace {

using zb::logs::level_type;
using zb::testing::log_capture;
using zb::threads::qthread_pool;

// Runs wait_all on a helper thread and gives it `seconds` to return. A pool
// that lost a wake-up would leave wait_all blocked: destroy then releases it,
// so the test fails instead of hanging.
bool wait_all_within(qthread_pool& pool, int seconds) {
    // The destructor of a future from std::async blocks until its thread ends. A wait_all still
    // stuck at the return would therefore hang right here, so destroy has to run before this
    // function leaves.
    auto done = std::async(std::launch::async, [&pool] { pool.wait_all(); });
    const bool returned = done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    if (!returned) pool.destroy();
    return returned;
}

class qthread_pool_test : public ::testing::Test {
protected:
    // Declared before the pool and so destroyed after it: the capture outlives the pool's
    // teardown.
    log_capture log;
    qthread_pool pool;
};

TEST_F(qthread_pool_test, workers_are_named_by_prefix_and_index) {
    ASSERT_TRUE(pool.init(3, ""));
    // The workers live in an unordered map; the list can be compared in a fixed order only because
    // get_worker_names sorts it.
    EXPECT_EQ(pool.get_worker_names(), (std::vector<std::string>{"qthread_pool_worker_0", "qthread_pool_worker_1",
                                                                 "qthread_pool_worker_2"}));
    pool.destroy();
    ASSERT_TRUE(pool.init(2, "w_"));
    EXPECT_EQ(pool.get_worker_names(), (std::vector<std::string>{"w_0", "w_1"}));
}

TEST_F(qthread_pool_test, init_with_same_count_keeps_everything_and_other_count_rebuilds) {
    ASSERT_TRUE(pool.init(4, "a"));
    pool.add_task("queued", [] {});
    // The count is still 4, so the new prefix is ignored: the workers stay a0 to a3 and the queued
    // task keeps its place and its number.
    ASSERT_TRUE(pool.init(4, "b"));
    EXPECT_EQ(pool.get_worker_names(), (std::vector<std::string>{"a0", "a1", "a2", "a3"}));
    EXPECT_EQ(pool.get_task_count(), 1u);
    EXPECT_EQ(pool.get_last_task_number(), 1u);

    // 2 differs from 4, so the pool is rebuilt: the new prefix applies and task numbering starts
    // again from 0.
    ASSERT_TRUE(pool.init(2, "b"));
    EXPECT_EQ(pool.get_worker_names(), (std::vector<std::string>{"b0", "b1"}));
    EXPECT_EQ(pool.get_task_count(), 0u);  // the unstarted pool's task was dropped
    EXPECT_EQ(pool.get_last_task_number(), 0u);
}

TEST_F(qthread_pool_test, one_worker_runs_tasks_first_in_first_out) {
    // A single worker makes the order of execution equal to the order of removal from the queue.
    // With two, neighbouring tasks could reach the vector swapped even though they were taken in
    // order.
    ASSERT_TRUE(pool.init(1, ""));
    std::mutex order_lock;
    std::vector<int> order;
    for (int i = 0; i < 200; ++i)
        pool.add_task("t" + std::to_string(i), [&, i] {
            std::lock_guard<std::mutex> guard(order_lock);
            order.push_back(i);
        });
    EXPECT_EQ(pool.get_task_count(), 200u);  // queued before start, none run yet
    EXPECT_EQ(pool.get_completed_task_count(), 0u);
    EXPECT_EQ(pool.start(), 1u);
    ASSERT_TRUE(wait_all_within(pool, 30));
    // Read without order_lock: wait_all has returned, so all 200 tasks are complete and nothing
    // appends any more.
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(pool.get_task_count(), 0u);
    EXPECT_EQ(pool.get_completed_task_count(), 200u);
    // Numbering starts at 0, so the last task is number 199 and the getter reports one more.
    EXPECT_EQ(pool.get_last_task_number(), 200u);
}

TEST_F(qthread_pool_test, wait_all_sees_every_completion_of_many_small_tasks) {
    ASSERT_TRUE(pool.init(8, ""));
    ASSERT_EQ(pool.start(), 8u);
    // The tasks hold a reference to this local, while the pool belongs to the fixture and outlives
    // it. They must all have run before the body returns; a successful wait ensures that, and so
    // does the draining destroy after a failed one.
    std::atomic<std::uint64_t> ran{0};
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 10000; ++i) pool.add_task("tiny", [&] { ++ran; });
        // A failed wait has already destroyed the pool and reset its counters, so the test stops
        // here and does not go on to the next round.
        ASSERT_TRUE(wait_all_within(pool, 60));
        EXPECT_EQ(ran.load(), 10000u * static_cast<std::uint64_t>(round));
        // The shared pool keeps counting across stages.
        EXPECT_EQ(pool.get_completed_task_count(), 10000u * static_cast<std::uint64_t>(round));
        // Numbers run on across rounds as well: after round 3 the last task is number 29999 and
        // this returns 30000.
        EXPECT_EQ(pool.get_last_task_number(), 10000u * static_cast<std::uint64_t>(round));
    }
}

TEST_F(qthread_pool_test, idle_workers_wake_for_each_small_batch) {
    // Between batches every worker sleeps on the queue, so each batch depends
    // on the wake-ups of add_task reaching a worker and not a waiter.
    ASSERT_TRUE(pool.init(4, ""));
    pool.start();
    std::atomic<int> ran{0};
    for (int batch = 1; batch <= 2000; ++batch) {
        // Three tasks for four workers leave at least one worker without a task in each batch.
        for (int i = 0; i < 3; ++i) pool.add_task("batch", [&] { ++ran; });
        ASSERT_TRUE(wait_all_within(pool, 10)) << "batch " << batch;
        ASSERT_EQ(ran, 3 * batch);
    }
}

TEST_F(qthread_pool_test, tasks_added_from_several_threads_all_reach_a_worker) {
    ASSERT_TRUE(pool.init(3, ""));
    pool.start();
    std::atomic<int> ran{0};
    std::vector<std::thread> adders;
    for (int a = 0; a < 4; ++a)
        adders.emplace_back([&] {
            for (int i = 0; i < 2500; ++i) pool.add_task("shared", [&] { ++ran; });
        });
    // The adders must be done before the wait. wait_all looks at the tasks added so far, so it
    // could return in a moment when the queue is drained but an adder still has tasks to add.
    for (auto& adder : adders) adder.join();
    ASSERT_TRUE(wait_all_within(pool, 60));
    EXPECT_EQ(ran, 10000);
}

TEST_F(qthread_pool_test, destroy_of_running_pool_runs_every_queued_task_first) {
    ASSERT_TRUE(pool.init(2, ""));
    pool.start();
    std::atomic<int> ran{0};
    // 40 sleeps of 1 ms shared by 2 workers take at least 20 ms, so destroy very likely arrives
    // while tasks are still queued.
    for (int i = 0; i < 40; ++i)
        pool.add_task("slow", [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        });
    pool.destroy();
    EXPECT_EQ(ran, 40);
    EXPECT_EQ(pool.get_state(), qthread_pool::state_not_initialized);
    EXPECT_EQ(pool.get_worker_count(), 0u);
    EXPECT_EQ(pool.get_completed_task_count(), 0u);  // counters reset with the pool
}

TEST_F(qthread_pool_test, destroy_of_unstarted_pool_drops_its_tasks_unrun) {
    ASSERT_TRUE(pool.init(2, ""));
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; ++i) pool.add_task("never", [&] { ++ran; });
    pool.destroy();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(pool.get_completed_task_count(), 0u);
    EXPECT_EQ(pool.get_task_count(), 0u);
}

TEST_F(qthread_pool_test, destroy_releases_a_waiter_of_an_unstarted_pool) {
    ASSERT_TRUE(pool.init(2, ""));
    pool.add_task("stuck", [] {});
    auto waiter = std::async(std::launch::async, [&] { pool.wait_all(); });
    // The timeout is the wanted result: one task is queued and no worker was started, so wait_all
    // must still be blocking after 50 ms.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    pool.destroy();
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(qthread_pool_test, wait_all_on_a_pool_never_initialised_returns_at_once) {
    // With no workers there is nothing to wait for, so the time limit should not be reached.
    EXPECT_TRUE(wait_all_within(pool, 5));
}

TEST_F(qthread_pool_test, lifecycle_refusals_log_and_change_nothing) {
    EXPECT_FALSE(pool.init(0, "x"));
    EXPECT_TRUE(log.contains("qthread pool initialization failed (thread count = 0)."));
    EXPECT_EQ(pool.get_state(), qthread_pool::state_not_initialized);

    EXPECT_EQ(pool.start(), 0u);
    EXPECT_EQ(log.log().level_of("qthread pool cannot start: current state is not <initialized> (state = 0)."),
              level_type::warning);

    // The pool counts as stopped until init succeeds. Between init and start a task is accepted,
    // as the tests above rely on.
    pool.add_task("early", [] {});
    EXPECT_EQ(log.log().level_of("qthread pool: cannot add task <early>: pool is stopped."), level_type::warning);
    EXPECT_EQ(pool.get_last_task_number(), 0u);

    // Clears the messages of the refusals above so that the emptiness check sees only what destroy
    // logs.
    log.log().reset();
    pool.destroy();  // not initialised: no effect, no message
    EXPECT_TRUE(log.entries().empty());

    ASSERT_TRUE(pool.init(2, ""));
    EXPECT_EQ(pool.start(), 2u);
    EXPECT_EQ(pool.start(), 2u);  // second start starts nothing new
    EXPECT_EQ(pool.get_worker_count(), 2u);
    pool.destroy();
    pool.add_task("late", [] {});
    EXPECT_TRUE(log.contains("qthread pool: cannot add task <late>: pool is stopped."));
}

TEST_F(qthread_pool_test, task_without_work_is_reported_and_counted) {
    ASSERT_TRUE(pool.init(1, "solo_"));
    pool.add_task("first", [] {});
    pool.add_task("empty", nullptr);
    pool.start();
    ASSERT_TRUE(wait_all_within(pool, 10));
    // The task without a function counts as completed too; otherwise wait_all would keep waiting
    // for a second completion.
    EXPECT_EQ(pool.get_completed_task_count(), 2u);

    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, level_type::warning);
    // The thread id varies; everything around it is fixed.
    EXPECT_EQ(entries[0].text.rfind("   qthread pool : thread <solo_0>[tid=", 0), 0u) << entries[0].text;
    // The task was added second, so its number is 1.
    EXPECT_NE(entries[0].text.find("] task <empty>[1] failed: no function"), std::string::npos) << entries[0].text;
    // An id printed as 0 would pass the prefix check above, so it is ruled out separately.
    EXPECT_EQ(entries[0].text.find("[tid=0]"), std::string::npos);
}

TEST(qthread_pool_reasons, failure_texts) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "successfully"}, {1, "already running"}, {2, "already finished"}, {3, "no function"}, {4, "unknown error"},
    };
    for (const auto& [reason, text] : cases) EXPECT_STREQ(qthread_pool::failure_text(reason), text);
}

TEST(qthread_pool_task, move_leaves_the_source_numbered_minus_one_and_pending) {
    zb::threads::qtask source("t", 7, [] {});
    // A state other than the default, so that a copied state can be told from a freshly
    // initialised one.
    source.state = zb::threads::qtask::finished;
    zb::threads::qtask target(std::move(source));
    EXPECT_EQ(target.number, 7);
    EXPECT_EQ(target.state.load(), zb::threads::qtask::finished);
    EXPECT_TRUE(static_cast<bool>(target.work));
    // Reading the source after the move is intended: the move operations define the number and
    // state it is left with.
    EXPECT_EQ(source.number, -1);
    EXPECT_EQ(source.state.load(), zb::threads::qtask::pending);
}

TEST(qthread_pool_death, exception_escaping_a_task_ends_the_process) {
    // The threadsafe style runs the test binary again for the child process instead of carrying on
    // from a plain fork, which matters because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any error output, so only the abnormal end is checked. wait_all
    // keeps the child alive until the worker has thrown.
    EXPECT_DEATH(
        {
            qthread_pool pool;
            pool.init(1, "");
            pool.add_task("thrower", [] { throw std::runtime_error("task failed"); });
            pool.start();
            pool.wait_all();
        },
        "");
}

}  // namespace
