#pragma once
// zb::threads::qthread_pool: a fixed set of worker threads that take named
// tasks from one first-in-first-out queue.
//
//   pool.init(4, "stage_worker_");   // workers stage_worker_0 .. stage_worker_3
//   pool.add_task("item_0", work);   // tasks may be queued before start
//   pool.start();
//   pool.wait_all();                 // every added task has run
//   pool.destroy();                  // drains the queue, joins the workers
//
// Task work functions must not throw: an exception escaping one ends the
// process. The pool's workers are not registered with the thread manager.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/services/i_thread_manager.h"
#include "core/threads/qthread.h"

namespace zb::threads {

// One queued task.
class qtask {
public:
    static constexpr std::uint8_t pending = 0;
    static constexpr std::uint8_t running = 1;
    static constexpr std::uint8_t finished = 2;

    qtask() = default;
    qtask(std::string task_name, std::int64_t task_number, std::function<void()> task_work)
        : name(std::move(task_name)), number(task_number), work(std::move(task_work)) {}
    // Moves name and work, copies number and state; the source keeps number
    // -1 and state pending.
    qtask(qtask&& other) noexcept;
    qtask& operator=(qtask&& other) noexcept;
    qtask(const qtask&) = delete;
    qtask& operator=(const qtask&) = delete;

    std::string name;
    std::int64_t number = -1;
    std::function<void()> work;
    std::atomic<std::uint8_t> state{pending};
};

class qthread_pool : public i_qthread_pool {
public:
    static constexpr std::uint8_t state_not_initialized = 0;
    static constexpr std::uint8_t state_initialized = 1;
    static constexpr std::uint8_t state_running = 2;
    static constexpr std::uint8_t state_destroying = 3;

    qthread_pool() = default;
    qthread_pool(const qthread_pool&) = delete;
    qthread_pool& operator=(const qthread_pool&) = delete;
    ~qthread_pool() override;

    // Prepares `worker_count` workers named `name` (or "qthread_pool_worker_")
    // followed by their index; false only for 0 workers. A pool already set
    // up keeps everything when the count is the same, else it is rebuilt.
    bool init(std::uint32_t worker_count, const std::string& name) override;
    // Starts the workers once; the worker count, or 0 when not initialised.
    std::uint64_t start() override;
    // Lets running workers finish the queue, joins them and resets the pool;
    // tasks of a pool that was never started are dropped unrun.
    void destroy() override;
    // Queues a task; refused with a warning while the pool is stopped.
    void add_task(const std::string& name, std::function<void()> work) override;
    // Blocks until every added task has completed, the pool stops, or it has
    // no workers. Start the pool first: queued tasks of an unstarted pool
    // keep it waiting.
    void wait_all() override;
    std::uint64_t get_worker_count() const override;
    // Tasks still waiting in the queue.
    std::uint64_t get_task_count() const override;
    std::uint64_t get_completed_task_count() const override;
    // One more than the number of the last task added since init.
    std::uint64_t get_last_task_number() const override;

    // True when no worker is running a task.
    bool are_all_workers_free() const;
    // Names of the workers, sorted.
    std::vector<std::string> get_worker_names() const;
    std::uint8_t get_state() const { return state.load(); }

    // Text of a task failure reason as the workers log it.
    static const char* failure_text(int reason);

private:
    void worker_loop(const std::string& worker_name);
    void set_worker_busy(const std::string& worker_name, bool busy);

    std::atomic<std::uint32_t> worker_count{0};
    std::uint64_t added_tasks = 0;
    std::atomic<std::uint8_t> state{state_not_initialized};
    std::atomic<bool> stopped{true};
    std::atomic<std::uint64_t> completed_tasks{0};
    std::string worker_prefix;

    mutable std::mutex workers_lock;
    mutable std::mutex tasks_lock;
    // Workers wait here for a task or the stop.
    std::condition_variable tasks_cv;
    // wait_all waits here for completions; kept apart from the workers'
    // condition so a wake-up meant for an idle worker never lands on a waiter
    // of wait_all, and the other way round.
    std::condition_variable done_cv;

    std::unordered_map<std::string, qthread> workers;
    std::deque<qtask> tasks;
};

}  // namespace zb::threads
