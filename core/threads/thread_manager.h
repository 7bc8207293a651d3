#pragma once
// zb::threads::thread_manager: the process-wide registry of named threads and
// owner of the shared worker pool. Reach it through
// zb::global_root::thread_manager().
//
//   auto* tm = root->thread_manager();
//   tm->create_thread("my_thread", true, create_work_function(&worker::run, this));
//   ...
//   tm->waiting_thread_end("my_thread", false);   // joins and unregisters
//
// The manager never interrupts a thread: a long-running work function must
// watch a stop flag of its owner. Pointers it returns stay valid until
// waiting_thread_end or destroy removes that name.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/services/i_thread_manager.h"
#include "core/threads/qthread.h"
#include "core/threads/qthread_pool.h"

namespace zb::threads {

class thread_manager : public i_thread_manager {
public:
    thread_manager() = default;
    thread_manager(const thread_manager&) = delete;
    thread_manager& operator=(const thread_manager&) = delete;
    ~thread_manager() override;

    bool init() override;
    // Destroys the pool, then waits for every thread still registered,
    // reporting each one, and empties the registry.
    void destroy() override;
    // Sets the shared pool up with pool_worker_count(host cores) workers.
    bool init_pool() override;
    // Registers a thread and starts it when asked; null for an empty name or
    // work function. An existing name returns that thread, untouched.
    qthread* create_thread(const std::string& name, bool start_now, std::function<void()> work) override;
    qthread* get_thread_by_name(const std::string& name, bool silent) override;
    bool start_thread(const std::string& name) override;
    // Unregisters the thread and waits until it has ended; true when the name
    // was registered.
    bool waiting_thread_end(const std::string& name, bool silent) override;
    i_qthread_pool* pool() override { return &thread_pool; }

    // Workers of the shared pool for a host with `cores` processor cores:
    // 2 below 3 cores, else one less than the cores, at most 64.
    static std::uint32_t pool_worker_count(unsigned cores);

private:
    // Search of the registry; the caller holds `lock`.
    qthread* find_locked(const std::string& name, bool silent);

    std::unordered_map<std::string, qthread> registry;
    qthread_pool thread_pool;
    std::mutex lock;
};

}  // namespace zb::threads
