/*
 * Exercises the task executor of the calling thread: parallel loops, spawn and sync, task groups,
 * exceptions, sleeping and thread lifetime. Each test opens an executor_scope, which builds an
 * executor and tears it down at the end, because an executor stays with its thread and would
 * otherwise carry over into the next test. parallelSum and fib supply work with known results, and
 * a deque top of 0 afterwards shows that the spawned tasks were all taken back. The waiting tests
 * compare CPU clocks of threads, not elapsed time, and skip themselves where a second worker could
 * not run.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "solvers/linh/util/HgParallel.h"

namespace linh {
namespace {

namespace parallel = linhg::parallel;

// A fresh executor of the calling thread for one test, reset at its end.
class executor_scope {
public:
    explicit executor_scope(int threads) {
        HgTaskExecutor::createGlobal(threads);
        deque = HgTaskExecutor::currentDeque();
    }
    // The threads are stopped before the executor is let go. Without the dispose, the next
    // createGlobal on this thread would keep the old executor and its worker count.
    ~executor_scope() {
        HgTaskExecutor::stopWorkerThreads(true);
        HgTaskExecutor::globalExecutorHandle().dispose();
    }
    executor_scope(const executor_scope&) = delete;
    executor_scope& operator=(const executor_scope&) = delete;
    HgSplitDeque* deque;
};

long long parallelSum(const std::vector<int>& values, int grain) {
    std::atomic<long long> sum{0};
    parallel::for_each(
        0, static_cast<int>(values.size()),
        [&](int from, int to) {
            // Each chunk sums into a local and touches the shared atomic once. for_each returns
            // only when its chunks are done, so the load below sees the full sum.
            long long part = 0;
            for (int i = from; i < to; ++i) part += values[static_cast<std::size_t>(i)];
            sum += part;
        },
        grain);
    return sum.load();
}

long long fib(int n) {
    if (n < 2) return n;
    long long left = 0;
    // The task writes into this frame, so left must not be read, nor the function return, before
    // the sync. Nested calls pair each spawn with its own sync, innermost first.
    parallel::spawn([n, &left]() { left = fib(n - 1); });
    const long long right = fib(n - 2);
    parallel::sync();
    return left + right;
}

class linh_executor : public ::testing::TestWithParam<int> {};

TEST_P(linh_executor, parallel_loops_and_spawn_sync_match_serial_results) {
    executor_scope scope(GetParam());
    ASSERT_EQ(scope.deque->getWorkerCount(), GetParam());
    ASSERT_EQ(scope.deque->getWorkerId(), 0);
    // The sum is 100003 * 49501 = 4950248503, more than a 32-bit int holds, hence the long long
    // start value below.
    std::vector<int> values(100003);
    std::iota(values.begin(), values.end(), -500);
    const long long serial = std::accumulate(values.begin(), values.end(), 0LL);
    // Grain 1 splits down to single elements, while 200000 exceeds the length and leaves one chunk
    // for the caller.
    for (const int grain : {1, 7, 1000, 200000}) {
        for (int round = 0; round < 5; ++round) EXPECT_EQ(parallelSum(values, grain), serial) << grain;
    }
    // Every index is visited exactly once, whatever thread runs it.
    std::vector<std::atomic<int>> visits(5000);
    parallel::for_each(0, 5000, [&](int from, int to) {
        for (int i = from; i < to; ++i) visits[static_cast<std::size_t>(i)]++;
    });
    for (const auto& v : visits) ASSERT_EQ(v.load(), 1);
    EXPECT_EQ(fib(22), 17711);
    EXPECT_EQ(scope.deque->getTop(), 0u);
}

TEST_P(linh_executor, task_exception_reaches_the_waiting_caller_and_the_executor_goes_on) {
    executor_scope scope(GetParam());
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> done{0};
        EXPECT_THROW(parallel::for_each(
                         0, 4000,
                         [&](int from, int to) {
                             // Just one chunk holds 2500, so there is one throw in a round. The
                             // indices of that chunk are not counted, so done stays below 4000
                             // whichever other chunks ran.
                             if (from <= 2500 && 2500 < to) throw std::runtime_error("bad range");
                             for (int i = from; i < to; ++i) done++;
                             std::this_thread::yield();
                         },
                         10),
                     std::runtime_error);
        EXPECT_EQ(scope.deque->getTop(), 0u);
        EXPECT_LT(done.load(), 4000);
    }
    std::vector<int> values(10000, 1);
    EXPECT_EQ(parallelSum(values, 16), 10000);
}

TEST_P(linh_executor, small_ranges_run_on_the_calling_thread_and_unit_ranges_cover_the_range) {
    executor_scope scope(GetParam());
    // Filled without a lock, which holds only because a range no longer than the grain runs as one
    // call on the caller: 8 - 3 = 5 with a grain of 5.
    std::vector<std::pair<int, int>> calls;
    const auto caller = std::this_thread::get_id();
    parallel::for_each(
        3, 8,
        [&](int from, int to) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            calls.emplace_back(from, to);
        },
        5);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{3, 8}}));
    EXPECT_EQ(scope.deque->getTop(), 0u);

    std::vector<std::atomic<int>> unit(10);
    parallel::for_each(0, 10, [&](int from, int to) {
        EXPECT_EQ(to - from, 1);
        unit[static_cast<std::size_t>(from)]++;
    });
    for (const auto& u : unit) EXPECT_EQ(u.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(workers, linh_executor, ::testing::Values(1, 2, 4));

TEST(linh_executor_single, full_deque_runs_the_next_task_in_place_and_pops_it_as_overflow) {
    executor_scope scope(1);
    // One task more than the deque has room for. With a single worker nobody steals, so the first
    // kTaskArraySize tasks just wait, and the last one runs inside spawn.
    std::vector<int> ran(HgSplitDeque::kTaskArraySize + 1, 0);
    for (std::size_t i = 0; i < ran.size(); ++i) parallel::spawn([&ran, i]() { ran[i] = 1; });
    EXPECT_EQ(std::accumulate(ran.begin(), ran.end(), 0), 1);
    EXPECT_EQ(ran.back(), 1);
    // The spawn that overflowed still counts in the deque and needs a pop of its own, which keeps
    // spawns and pops paired.
    EXPECT_EQ(scope.deque->pop().first, HgSplitDeque::Status::kOverflow);
    // Pops come in the reverse order of spawning. pop only hands an owned task back; the caller
    // has to run it.
    const auto [status, task] = scope.deque->pop();
    ASSERT_EQ(status, HgSplitDeque::Status::kOwned);
    task->run();
    EXPECT_EQ(ran[HgSplitDeque::kTaskArraySize - 1], 1);
    while (scope.deque->getTop() > 0) parallel::sync();
    EXPECT_EQ(std::accumulate(ran.begin(), ran.end(), 0), static_cast<int>(ran.size()));
    EXPECT_EQ(scope.deque->pop().first, HgSplitDeque::Status::kEmpty);
}

TEST(linh_executor_single, cancelled_group_skips_tasks_it_still_owns) {
    executor_scope scope(1);
    int ran = 0;
    {
        // The inner block ends the group before the checks, and by then the five tasks must be
        // gone from the deque. With a single worker, none of them can have started before the
        // cancel.
        parallel::TaskGroup group;
        for (int i = 0; i < 5; ++i) group.spawn([&ran]() { ++ran; });
        group.cancel();
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(scope.deque->getTop(), 0u);
}

TEST(linh_executor_single, owned_task_exception_and_interrupt_propagate_to_the_caller) {
    executor_scope scope(1);
    {
        parallel::TaskGroup group;
        group.spawn([]() { throw std::logic_error("owned"); });
        EXPECT_THROW(group.taskWait(), std::logic_error);
    }
    EXPECT_THROW(parallel::for_each(0, 4, [](int, int) { throw HgTask::Interrupt(); }), HgTask::Interrupt);
    EXPECT_EQ(scope.deque->getTop(), 0u);
}

// CPU seconds the calling thread has used.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// A thread that waits spins only briefly: over the idle interval of the
// tests below a spinning thread would use all of it.
constexpr double kWaitCpuBound = 0.003;
constexpr auto kIdleInterval = std::chrono::milliseconds(300);

// Runs one task on every worker at once (the tasks wait for each other);
// each records the CPU clock of its thread when it starts and when it ends.
struct CpuMarks {
    double start = 0;
    double end = 0;
};
std::map<std::thread::id, CpuMarks> runOnEveryWorker(int workers) {
    std::mutex mutex;
    std::map<std::thread::id, CpuMarks> marks;
    std::atomic<int> arrived{0};
    // A task holds its worker until all have arrived, so no worker takes two and the map gets one
    // entry per thread. After the deadline it may hold fewer, which the callers check by its size.
    parallel::for_each(0, workers, [&](int, int) {
        // Read before the yield loop, so that the CPU time of that loop falls inside the task and
        // not in the idle gap measured between two runs.
        const double start = threadCpuSeconds();
        arrived++;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (arrived.load() < workers && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        std::lock_guard<std::mutex> lock(mutex);
        marks[std::this_thread::get_id()] = {start, threadCpuSeconds()};
    });
    return marks;
}

// The cores this process may run on. An executor keeps workers beyond them
// asleep, so a test of two workers running at once needs two.
int usableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0) return 1;
    return CPU_COUNT(&cores);
}

TEST(linh_executor_wait, idle_workers_sleep_instead_of_spinning) {
    if (usableCores() < 2) GTEST_SKIP() << "needs two usable cores: a second worker stays asleep on one";
    executor_scope scope(2);
    const auto first = runOnEveryWorker(2);
    ASSERT_EQ(first.size(), 2u);
    std::this_thread::sleep_for(kIdleInterval);
    const auto second = runOnEveryWorker(2);
    ASSERT_EQ(second.size(), 2u);
    int workers_seen = 0;
    for (const auto& [thread, marks] : first) {
        if (thread == std::this_thread::get_id() || second.count(thread) == 0) continue;
        workers_seen++;
        EXPECT_LT(second.at(thread).start - marks.end, kWaitCpuBound);
    }
    // Without this the test would pass with nothing compared if the second run used another
    // thread.
    EXPECT_EQ(workers_seen, 1);
}

TEST(linh_executor_wait, an_owner_waiting_for_a_stolen_task_sleeps) {
    if (usableCores() < 2) GTEST_SKIP() << "needs two usable cores: no worker steals the task on one";
    executor_scope scope(2);
    std::atomic<bool> started{false};
    std::thread::id runner;
    // Declared after the variables its task refers to, so it is destroyed first and they outlive
    // it when an ASSERT returns early.
    parallel::TaskGroup group;
    group.spawn([&]() {
        runner = std::this_thread::get_id();
        started = true;
        std::this_thread::sleep_for(kIdleInterval);
    });
    // The owner leaves the task alone until the worker has claimed it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Calling taskWait at once could let the owner take the task back and run it itself, with
    // nothing stolen to wait for.
    while (!started.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(started.load());
    const double cpu = threadCpuSeconds();
    group.taskWait();
    EXPECT_LT(threadCpuSeconds() - cpu, kWaitCpuBound);
    // Needed as well as the CPU bound: an owner that ran the sleeping task itself would also use
    // hardly any CPU.
    EXPECT_NE(runner, std::this_thread::get_id());
}

// An executor of more workers than the process has cores keeps the extra
// ones asleep: on one core the calling thread runs every task itself.
TEST(linh_executor_wait, workers_beyond_the_usable_cores_stay_asleep) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    std::size_t first_cpu = 0;
    while (first_cpu < CPU_SETSIZE && !CPU_ISSET(first_cpu, &saved)) first_cpu++;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first_cpu, &one);
    // Pinned before the executor is built, so that the executor finds one usable core.
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    std::set<std::thread::id> runners;
    {
        executor_scope scope(3);
        std::mutex mutex;
        for (int round = 0; round < 20; ++round) {
            parallel::for_each(0, 8, [&](int, int) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    runners.insert(std::this_thread::get_id());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            });
        }
    }
    // Restored once the executor is gone; later tests on this thread would otherwise see a single
    // core and skip.
    EXPECT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    EXPECT_EQ(runners, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(linh_executor_life, at_least_one_worker_and_stopping_twice_is_harmless) {
    for (const int requested : {0, -3}) {
        executor_scope scope(requested);
        ASSERT_NE(scope.deque, nullptr);
        EXPECT_EQ(scope.deque->getWorkerCount(), 1);
        HgTaskExecutor::stopWorkerThreads(true);
        HgTaskExecutor::stopWorkerThreads(true);
    }
    EXPECT_EQ(HgTaskExecutor::currentDeque(), nullptr);
    HgTaskExecutor::stopWorkerThreads(true);  // no executor: nothing happens
}

TEST(linh_executor_life, worker_threads_start_at_the_first_shared_task_and_never_after_a_stop) {
    {
        executor_scope scope(4);
        const HgTaskExecutor* executor = HgTaskExecutor::globalExecutorHandle().executor;
        EXPECT_EQ(executor->startedThreads(), 0);
        // A range within one grain runs on the caller and shares nothing.
        EXPECT_EQ(parallelSum(std::vector<int>(8, 1), 8), 8);
        EXPECT_EQ(executor->startedThreads(), 0);
        EXPECT_EQ(parallelSum(std::vector<int>(1000, 1), 10), 1000);
        EXPECT_EQ(executor->startedThreads(), 3);
    }
    executor_scope stopped(3);
    // Stopped before any task was shared, so no thread exists yet and the spawns that follow must
    // not start one.
    HgTaskExecutor::stopWorkerThreads(true);
    // The caller takes back every task it shared and runs it itself.
    EXPECT_EQ(parallelSum(std::vector<int>(1000, 2), 10), 2000);
    EXPECT_EQ(fib(12), 144);
    EXPECT_EQ(HgTaskExecutor::globalExecutorHandle().executor->startedThreads(), 0);
}

TEST(linh_executor_life, each_thread_has_its_own_executor_that_outlives_runs) {
    executor_scope scope(2);
    HgTaskExecutor::createGlobal(3);  // the thread has one already
    EXPECT_EQ(HgTaskExecutor::currentDeque(), scope.deque);
    EXPECT_EQ(scope.deque->getWorkerCount(), 2);
    HgSplitDeque* other = nullptr;
    int other_workers = 0;
    long long other_sum = 0;
    std::thread thread([&]() {
        HgTaskExecutor::createGlobal(3);
        other = HgTaskExecutor::currentDeque();
        // Worker count and sum are copied out inside the thread because its executor may be gone
        // after the join; the deque pointer is then only compared, not followed.
        other_workers = other->getWorkerCount();
        other_sum = parallelSum(std::vector<int>(1000, 2), 10);
        // No reset: the thread's exit lets go of its executor.
    });
    thread.join();
    EXPECT_NE(other, scope.deque);
    EXPECT_EQ(other_workers, 3);
    EXPECT_EQ(other_sum, 2000);
    EXPECT_EQ(parallelSum(std::vector<int>(1000, 3), 10), 3000);
}

TEST(linh_executor_life, fork_child_drops_the_parents_executor_and_builds_its_own) {
#if defined(__SANITIZE_THREAD__)
    // The sanitizer ends a child of a threaded process that starts threads
    // of its own (exit code 66): what this test does, not a fault it finds.
    GTEST_SKIP() << "ThreadSanitizer does not run new threads in the child of a threaded fork";
#endif
    executor_scope scope(4);
    // Let every worker run a task first: a worker still starting up may hold
    // an allocator lock that the child would then wait for forever.
    std::set<std::thread::id> seen;
    std::mutex seen_mutex;
    // No task runs between rounds, so seen is read here without the lock. The round limit ends the
    // loop where too few cores keep some workers asleep.
    for (int round = 0; round < 2000 && seen.size() < 4; ++round) {
        parallel::for_each(0, 64, [&](int, int) {
            std::lock_guard<std::mutex> lock(seen_mutex);
            seen.insert(std::this_thread::get_id());
        });
    }
    // fork copies only the calling thread, so the child has the memory of the executor but none of
    // its worker threads.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(60);  // a hang in the child ends it
        int code = 0;
        // The child reports through its exit code, since a failed EXPECT in it would not reach the
        // parent: 1 for an inherited executor, 2 for a wrong worker count, 3 for a wrong sum. The
        // first failure is kept.
        if (HgTaskExecutor::currentDeque() != nullptr) code = 1;
        HgTaskExecutor::createGlobal(2);
        if (code == 0 && HgTaskExecutor::currentDeque()->getWorkerCount() != 2) code = 2;
        if (code == 0 && parallelSum(std::vector<int>(5000, 1), 10) != 5000) code = 3;
        HgTaskExecutor::stopWorkerThreads(true);
        // _exit ends the child without running exit handlers or flushing the copied stdio buffers
        // a second time.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(parallelSum(std::vector<int>(1000, 1), 10), 1000);
}

}  // namespace
}  // namespace linh
