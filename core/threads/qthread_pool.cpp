/*
 * Runs named tasks on a fixed set of threads that share one first-in, first-out queue. init builds
 * the workers without threads, start launches them, add_task appends work that worker_loop takes
 * from the front, and destroy stops the pool and leaves it ready for another init. An atomic state
 * steers these steps. tasks_lock guards the queue and workers_lock the worker map, and no method
 * here holds both at once. tasks_cv wakes workers for work or a stop, while done_cv wakes
 * wait_all.
 */
#include "core/threads/qthread_pool.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/base/system_info.h"
#include "core/services/log.h"

namespace zb::threads {

namespace {
constexpr const char* default_worker_prefix = "qthread_pool_worker_";
constexpr int reason_no_function = 3;
}  // namespace

// Written by hand because an atomic cannot be moved: the state's value is copied, and the source
// is left pending with number -1.
qtask::qtask(qtask&& other) noexcept
    : name(std::move(other.name)), number(other.number), work(std::move(other.work)), state(other.state.load()) {
    other.number = -1;
    other.state = pending;
}

qtask& qtask::operator=(qtask&& other) noexcept {
    if (this == &other) return *this;
    name = std::move(other.name);
    number = other.number;
    work = std::move(other.work);
    state = other.state.load();
    other.number = -1;
    other.state = pending;
    return *this;
}

qthread_pool::~qthread_pool() { destroy(); }

const char* qthread_pool::failure_text(int reason) {
    switch (reason) {
        case 0: return "successfully";
        case 1: return "already running";
        case 2: return "already finished";
        case 3: return "no function";
        default: return "unknown error";
    }
}

bool qthread_pool::init(std::uint32_t count, const std::string& name) {
    if (count == 0) {
        ZB_LOG_CORE(error, "qthread pool initialization failed (thread count = 0).");
        return false;
    }
    if (state.load() != state_not_initialized) {
        // The same count keeps the existing pool, its name and its tasks, and ignores the new
        // name. Going from 4 to 8 workers tears the old pool down first.
        if (count == worker_count.load()) return true;
        destroy();
    }
    worker_prefix = name.empty() ? std::string(default_worker_prefix) : name;
    worker_count = count;
    {
        std::lock_guard<std::mutex> guard(tasks_lock);
        stopped = false;
        completed_tasks = 0;
        added_tasks = 0;
    }
    {
        std::lock_guard<std::mutex> guard(workers_lock);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string worker_name = worker_prefix + std::to_string(i);
            // Builds the qthread in place without starting it. Its work function holds a raw
            // pointer to this pool, so the pool must stay put until its workers are joined.
            workers.try_emplace(worker_name, worker_name,
                                create_work_function(&qthread_pool::worker_loop, this, worker_name));
        }
    }
    // Set after the workers exist, because start accepts only this state and then walks the map.
    state = state_initialized;
    return true;
}

std::uint64_t qthread_pool::start() {
    std::uint8_t expected = state_initialized;
    // Lets one caller launch the workers. On failure expected receives the actual state, which
    // separates a repeated start, answered with the worker count, from a refused one, answered
    // with 0.
    if (state.compare_exchange_strong(expected, state_running)) {
        std::lock_guard<std::mutex> guard(workers_lock);
        for (auto& [worker_name, worker] : workers) worker.start();
        return worker_count.load();
    }
    if (expected == state_running) return worker_count.load();
    ZB_LOG_CORE(warning, "qthread pool cannot start: current state is not <initialized> (state = %d).",
                static_cast<int>(expected));
    return 0;
}

void qthread_pool::destroy() {
    std::uint8_t current = state.load();
    for (;;) {
        if (current == state_not_initialized) return;
        if (current == state_destroying) {
            ZB_LOG_CORE(warning, "qthread pool destroy already in progress.");
            return;
        }
        // A failed exchange reloads current, so the loop tests the new state again. The one caller
        // that succeeds does the teardown.
        if (state.compare_exchange_weak(current, state_destroying)) break;
    }
    {
        // Set under the queue's mutex so a worker or waiter that has just
        // tested the condition is already waiting when the wake-up comes.
        std::lock_guard<std::mutex> guard(tasks_lock);
        stopped = true;
    }
    tasks_cv.notify_all();
    done_cv.notify_all();

    // Leaving workers take workers_lock to mark themselves free, so they are
    // joined only after it is released.
    std::vector<qthread*> to_join;
    {
        std::lock_guard<std::mutex> guard(workers_lock);
        to_join.reserve(workers.size());
        for (auto& [worker_name, worker] : workers) to_join.push_back(&worker);
    }
    // Running workers finish the queued tasks before they return, so this can take as long as the
    // remaining work. Workers that were never started have nothing to join.
    for (qthread* worker : to_join) worker->join();

    {
        std::lock_guard<std::mutex> guard(tasks_lock);
        // Drops tasks still queued in a pool that was never started.
        tasks.clear();
        added_tasks = 0;
    }
    {
        std::lock_guard<std::mutex> guard(workers_lock);
        // Follows the joins because a leaving worker still looks itself up in this map.
        workers.clear();
    }
    completed_tasks = 0;
    worker_count = 0;
    worker_prefix.clear();
    stopped = true;
    state = state_not_initialized;
}

void qthread_pool::add_task(const std::string& name, std::function<void()> work) {
    bool queued = false;
    {
        // Tested under the queue's mutex so no task slips in after destroy
        // has emptied the queue.
        std::lock_guard<std::mutex> guard(tasks_lock);
        if (!stopped.load()) {
            // Numbers start at 0 after init: three tasks get 0, 1 and 2, and added_tasks ends at
            // 3.
            tasks.emplace_back(name, static_cast<std::int64_t>(added_tasks), std::move(work));
            ++added_tasks;
            queued = true;
        }
    }
    if (!queued) {
        ZB_LOG_CORE(warning, "qthread pool: cannot add task <%s>: pool is stopped.", name);
        return;
    }
    tasks_cv.notify_one();
}

void qthread_pool::wait_all() {
    std::unique_lock<std::mutex> guard(tasks_lock);
    done_cv.wait(guard, [this] {
        if (stopped.load() || worker_count.load() == 0) return true;
        // An empty queue is not enough, since a task already taken may still be running: with 3
        // added and 2 completed the wait goes on. With no tasks added it returns at once.
        return tasks.empty() && completed_tasks.load() == added_tasks;
    });
}

std::uint64_t qthread_pool::get_worker_count() const {
    std::lock_guard<std::mutex> guard(workers_lock);
    return workers.size();
}

std::uint64_t qthread_pool::get_task_count() const {
    std::lock_guard<std::mutex> guard(tasks_lock);
    return tasks.size();
}

std::uint64_t qthread_pool::get_completed_task_count() const { return completed_tasks.load(); }

std::uint64_t qthread_pool::get_last_task_number() const {
    std::lock_guard<std::mutex> guard(tasks_lock);
    // This is the count of tasks added since init, one more than the number of the newest task.
    return added_tasks;
}

bool qthread_pool::are_all_workers_free() const {
    std::lock_guard<std::mutex> guard(workers_lock);
    for (const auto& [worker_name, worker] : workers)
        if (worker.is_running()) return false;
    return true;
}

std::vector<std::string> qthread_pool::get_worker_names() const {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> guard(workers_lock);
        for (const auto& [worker_name, worker] : workers) names.push_back(worker_name);
    }
    // Sorts as text, so a name ending in 10 comes before the same name ending in 2.
    std::sort(names.begin(), names.end());
    return names;
}

void qthread_pool::set_worker_busy(const std::string& worker_name, bool busy) {
    std::lock_guard<std::mutex> guard(workers_lock);
    auto found = workers.find(worker_name);
    // Overwrites the flag that qthread itself sets around its work function, so once a worker has
    // taken a task the flag follows its tasks and not the life of its thread.
    if (found != workers.end()) found->second.running = busy;
}

void qthread_pool::worker_loop(const std::string& worker_name) {
    const std::size_t tid = static_cast<std::size_t>(user_and_system_info().get_cur_thread_id());
    for (;;) {
        // Lives for one pass, so whatever the work function captured is released before the next
        // wait, but only after the completion has been counted.
        qtask task;
        {
            std::unique_lock<std::mutex> guard(tasks_lock);
            tasks_cv.wait(guard, [this] { return stopped.load() || !tasks.empty(); });
            // Only a stop with an empty queue ends a worker, so running
            // workers drain the queue before they leave.
            if (tasks.empty()) break;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        set_worker_busy(worker_name, true);

        int reason = 0;
        if (!task.work) {
            reason = reason_no_function;
        } else {
            std::uint8_t expected = qtask::pending;
            if (task.state.compare_exchange_strong(expected, qtask::running)) {
                // Runs with neither pool lock held, so a task may add further tasks. An exception
                // escaping it ends the process, because qthread::body is noexcept.
                task.work();
                task.state = qtask::finished;
            } else {
                // The failed exchange left the state it found in expected; the codes match
                // failure_text.
                reason = expected == qtask::running ? 1 : 2;
            }
        }
        if (reason != 0)
            ZB_LOG_CORE(warning, "   qthread pool : thread <%s>[tid=%zu] task <%s>[%zd] failed: %s", worker_name, tid,
                        task.name, static_cast<std::ptrdiff_t>(task.number), failure_text(reason));

        {
            // Counted under the queue's mutex so wait_all, which tests the
            // count under the same mutex, cannot miss the last completion.
            std::lock_guard<std::mutex> guard(tasks_lock);
            // Failed tasks count too, otherwise wait_all would never see the two counters meet.
            ++completed_tasks;
        }
        // Comes after the count, so a wait_all that tests in between can return while this worker
        // still reads busy.
        set_worker_busy(worker_name, false);
        done_cv.notify_all();
    }
    set_worker_busy(worker_name, false);
}

}  // namespace zb::threads
