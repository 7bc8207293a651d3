#pragma once
// zb::threads::qthread: one named thread. It pairs a name with an operating-
// system thread, the work function that thread runs and a running flag that
// others poll to see whether the work has finished. The name only serves to
// find the thread and to label log messages: the operating system never
// learns it.
//
// A qthread is owned by the thread manager's registry or by a worker pool.
// Its thread runs its own copy of the work function and reaches the qthread
// only to update the running flag, through a link that follows moves and is
// cut by detach: a thread given up may outlive its qthread safely.
//
// Work functions must not throw: an exception escaping one ends the process.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

namespace zb::threads {

class qthread {
public:
    qthread() = default;
    qthread(std::string thread_name, std::function<void()> work_function)
        : name(std::move(thread_name)), work(std::move(work_function)) {}

    // Takes name, thread and work function and copies the running flag; the
    // source's flag turns false and this object keeps its own mutex.
    qthread(qthread&& other) noexcept;
    qthread& operator=(qthread&& other) noexcept;
    qthread(const qthread&) = delete;
    qthread& operator=(const qthread&) = delete;

    // Joins a joinable thread, then clears the running flag.
    ~qthread();

    // Starts the thread unless it already has one. False only without a work
    // function. The thread library's exception reaches the caller when the
    // operating system refuses a new thread.
    bool start();
    // True while the work function runs.
    bool is_running() const { return running.load(); }
    // Gives the thread up: it runs on unattended and the flag reads false.
    void detach();
    // Waits for the thread when it is joinable and clears the running flag.
    void join();

    std::string name;
    std::thread thread;
    std::function<void()> work;
    std::atomic<bool> running{false};
    std::mutex lock;

private:
    // What a started thread shares with its qthread.
    struct run_state {
        std::mutex guard;
        qthread* owner = nullptr;  // null once the thread is given up
        std::function<void()> work;
    };
    static void body(std::shared_ptr<run_state> state) noexcept;
    static void set_owner_running(run_state& state, bool value);
    void adopt_run_state(qthread& other);

    std::shared_ptr<run_state> link;
};

// A work function that calls `callable` with copies of `arguments`.
template <typename Callable, typename... Arguments>
std::function<void()> create_work_function(Callable&& callable, Arguments&&... arguments) {
    return [call = std::forward<Callable>(callable),
            stored = std::make_tuple(std::forward<Arguments>(arguments)...)]() mutable { std::apply(call, stored); };
}

}  // namespace zb::threads
