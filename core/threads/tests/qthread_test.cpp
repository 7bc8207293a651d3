/*
 * Tests the wrapper around one thread: when start is accepted, when the running flag is up, and
 * what join, detach and a move do to both. Many work functions loop on an atomic release flag,
 * which holds the thread in a known state while the test looks at it. Changes made by the other
 * thread are polled with eventually, since start may return before the work has begun. The later
 * tests cover the operating-system name, bound member functions and an exception that ends the
 * process.
 */
#include "core/threads/qthread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/testing/eventually.h"

namespace {

using zb::testing::eventually;
using zb::threads::qthread;

// Returns the calling thread's own name, so it has to run inside the thread being examined. The
// zeroed buffer yields an empty string if the lookup writes nothing.
std::string current_os_thread_name() {
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    return buffer;
}

TEST(qthread, start_without_work_function_is_refused) {
    qthread thread("no_work", nullptr);
    EXPECT_FALSE(thread.start());
    EXPECT_FALSE(thread.thread.joinable());
}

TEST(qthread, start_runs_work_once_while_thread_exists_and_again_after_join) {
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    qthread thread("counter", [&] {
        ++runs;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(eventually([&] { return thread.is_running(); }));
    EXPECT_TRUE(thread.start());  // already has a thread: nothing new starts
    // Must come before the join, which would otherwise wait forever for the loop to end.
    release = true;
    thread.join();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(thread.is_running());

    // release is still true, so the second run counts once and leaves its loop immediately.
    ASSERT_TRUE(thread.start());  // joined, so it may run again
    thread.join();
    EXPECT_EQ(runs, 2);
}

TEST(qthread, running_flag_covers_exactly_the_work_function) {
    std::atomic<bool> release{false};
    std::atomic<bool> seen_running_inside{false};
    qthread thread;
    thread.name = "flag";
    thread.work = [&] {
        // Read from within the work itself, which shows that the flag is raised before the
        // function is called.
        seen_running_inside = thread.is_running();
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    EXPECT_FALSE(thread.is_running());
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(eventually([&] { return thread.is_running(); }));
    release = true;
    // The flag drops when the work returns; no join is needed for that.
    ASSERT_TRUE(eventually([&] { return !thread.is_running(); }));
    EXPECT_TRUE(seen_running_inside);
    EXPECT_TRUE(thread.thread.joinable());  // finished but not yet joined
}

TEST(qthread, detach_gives_the_thread_up_and_clears_the_flag) {
    // Shared and captured by value, because a detached thread may still be looping after the test
    // body has returned. A reference to a local would dangle then.
    auto release = std::make_shared<std::atomic<bool>>(false);
    qthread thread("given_up", [release] {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(eventually([&] { return thread.is_running(); }));
    thread.detach();
    // The work is still looping at this point, so after a detach a false flag means the thread was
    // given up, not that it ended.
    EXPECT_FALSE(thread.is_running());
    EXPECT_FALSE(thread.thread.joinable());
    *release = true;  // the detached thread owns a share of the flag
}

TEST(qthread, given_up_thread_may_outlive_its_qthread) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        qthread thread("outliving", [release, finished] {
            while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            *finished = true;
        });
        ASSERT_TRUE(thread.start());
        ASSERT_TRUE(eventually([&] { return thread.is_running(); }));
        thread.detach();
    }
    *release = true;  // the thread ends after its qthread was destroyed
    EXPECT_TRUE(eventually([&] { return finished->load(); }));
}

TEST(qthread, move_transfers_name_work_and_flag) {
    std::atomic<int> runs{0};
    qthread source("moved", [&] { ++runs; });
    // Set by hand without any thread, so the test can see the move carry the flag over and clear
    // it in the source.
    source.running = true;
    qthread target(std::move(source));
    EXPECT_EQ(target.name, "moved");
    EXPECT_TRUE(target.is_running());
    EXPECT_FALSE(source.is_running());
    EXPECT_FALSE(source.start());  // the work function went with the move
    // Takes back the flag set by hand, since no thread exists that would lower it.
    target.running = false;
    ASSERT_TRUE(target.start());
    target.join();
    EXPECT_EQ(runs, 1);
}

TEST(qthread, running_thread_follows_its_qthread_through_a_move) {
    std::atomic<bool> release{false};
    // The optional lets the test destroy the source at a chosen moment, while the thread and the
    // target live on.
    std::optional<qthread> source(std::in_place, "moving", [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(source->start());
    ASSERT_TRUE(eventually([&] { return source->is_running(); }));
    // The thread was started through the source, yet its end has to clear the target's flag, so it
    // must not depend on the address of the object it was started from.
    qthread target(std::move(*source));
    source.reset();  // the old object is gone while the thread still runs
    EXPECT_TRUE(target.is_running());
    release = true;
    ASSERT_TRUE(eventually([&] { return !target.is_running(); }));  // the flag lands on the new owner
    target.join();
}

TEST(qthread, operating_system_never_learns_the_thread_name) {
    const std::string creator_name = current_os_thread_name();
    // A plain string is enough: the join orders the thread's write before the reads below.
    std::string seen;
    qthread thread("application_control_thread", [&] { seen = current_os_thread_name(); });
    ASSERT_TRUE(thread.start());
    thread.join();
    // On Linux a new thread inherits the name of its creator, so an equal name shows that none was
    // set.
    EXPECT_EQ(seen, creator_name);
    EXPECT_NE(seen, "application_cont");  // not even truncated to the 15-character limit
}

TEST(qthread, create_work_function_binds_member_and_arguments) {
    struct accumulator {
        int total = 0;
        void add(int a, const std::string& b) { total += a + static_cast<int>(b.size()); }
    } target;
    std::string text = "four";
    // Each call adds 3 plus the length of "four", so 7, and two calls give 14. Had the text been
    // held by reference, its 13 new characters would give 16 a call and 32 in total. The target is
    // passed as a pointer, so both calls add to the same object.
    auto work = zb::threads::create_work_function(&accumulator::add, &target, 3, text);
    text = "changed later";  // arguments are stored as copies
    work();
    work();
    EXPECT_EQ(target.total, 14);
}

TEST(qthread_death, exception_escaping_work_ends_the_process) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The join keeps the child process alive until the work has thrown.
    EXPECT_DEATH(
        {
            qthread thread("thrower", [] { throw std::runtime_error("work failed"); });
            thread.start();
            thread.join();
        },
        "");
}

}  // namespace
