/*
 * Declares two ways to run work: named threads held by the manager, and a pool reached through
 * pool(), whose tasks go in through add_task and are awaited with wait_all. Work is a
 * std::function<void()> in both, so results leave through captured state, which has to outlive the
 * run.
 */
#pragma once
// Named threads and the worker pool.

#include <cstdint>
#include <functional>
#include <string>

#include "core/services/types.h"

namespace zb::threads {

class i_qthread_pool {
public:
    virtual bool init(std::uint32_t worker_count, const std::string& name) = 0;
    virtual std::uint64_t start() = 0;
    virtual void destroy() = 0;
    virtual void add_task(const std::string& name, std::function<void()> work) = 0;
    virtual void wait_all() = 0;
    virtual std::uint64_t get_worker_count() const = 0;
    virtual std::uint64_t get_task_count() const = 0;
    virtual std::uint64_t get_completed_task_count() const = 0;
    virtual std::uint64_t get_last_task_number() const = 0;
    virtual ~i_qthread_pool() = default;
};

class i_thread_manager {
public:
    virtual bool init() = 0;
    // zb::finish_services runs this before it destroys the log manager, so threads that finish
    // here can still log.
    virtual void destroy() = 0;
    virtual bool init_pool() = 0;
    virtual qthread* create_thread(const std::string& name, bool start_now, std::function<void()> work) = 0;
    virtual qthread* get_thread_by_name(const std::string& name, bool silent) = 0;
    virtual bool start_thread(const std::string& name) = 0;
    virtual bool waiting_thread_end(const std::string& name, bool silent) = 0;
    virtual i_qthread_pool* pool() = 0;
    virtual ~i_thread_manager() = default;
};

}  // namespace zb::threads
