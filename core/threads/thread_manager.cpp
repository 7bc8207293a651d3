#include "core/threads/thread_manager.h"

#include <cstddef>
#include <vector>

#include "core/base/system_info.h"
#include "core/services/log.h"

namespace zb::threads {

thread_manager::~thread_manager() { destroy(); }

bool thread_manager::init() { return true; }

std::uint32_t thread_manager::pool_worker_count(unsigned cores) {
    if (cores < 3) return 2;
    return cores - 1 > 64 ? 64 : cores - 1;
}

bool thread_manager::init_pool() {
    return thread_pool.init(pool_worker_count(user_and_system_info().get_cpu_cores()), std::string());
}

qthread* thread_manager::create_thread(const std::string& name, bool start_now, std::function<void()> work) {
    if (name.empty()) {
        ZB_LOG_CORE(error, "Thread name is empty!");
        return nullptr;
    }
    if (!work) {
        ZB_LOG_CORE(error, "Thread <%s>: work function is null!", name);
        return nullptr;
    }
    qthread* created = nullptr;
    {
        std::unique_lock<std::mutex> guard(lock);
        auto found = registry.find(name);
        if (found != registry.end()) {
            guard.unlock();
            ZB_LOG_CORE(warning, "Thread <%s> already exists!", name);
            return &found->second;
        }
        created = &registry.try_emplace(name, name, std::move(work)).first->second;
    }
    if (start_now && !created->start()) ZB_LOG_CORE(warning, "Thread <%s> created but failed to start!", name);
    return created;
}

qthread* thread_manager::find_locked(const std::string& name, bool silent) {
    if (name.empty()) {
        ZB_LOG_CORE(error, "Thread name is empty!");
        return nullptr;
    }
    auto found = registry.find(name);
    if (found == registry.end()) {
        if (!silent) ZB_LOG_CORE(warning, "Thread with name <%s> not found!", name);
        return nullptr;
    }
    return &found->second;
}

qthread* thread_manager::get_thread_by_name(const std::string& name, bool silent) {
    std::lock_guard<std::mutex> guard(lock);
    return find_locked(name, silent);
}

bool thread_manager::start_thread(const std::string& name) {
    qthread* thread = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        thread = find_locked(name, false);
        if (thread == nullptr) {
            ZB_LOG_CORE(warning, "Thread <%s> does not exist and cannot be started!", name);
            return false;
        }
    }
    if (!thread->start()) {
        ZB_LOG_CORE(warning, "Thread <%s> failed to start!", name);
        return false;
    }
    return true;
}

bool thread_manager::waiting_thread_end(const std::string& name, bool silent) {
    if (name.empty()) {
        if (!silent) ZB_LOG_CORE(error, "Thread name is empty!");
        return false;
    }
    decltype(registry)::node_type entry;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (find_locked(name, silent) == nullptr) {
            if (!silent) ZB_LOG_CORE(warning, "Thread <%s> does not exist and cannot be stopped!", name);
            return false;
        }
        entry = registry.extract(name);
    }
    // The entry leaves the registry first and is joined outside the mutex,
    // so the thread being waited for can still use the manager.
    entry.mapped().join();
    return true;
}

void thread_manager::destroy() {
    thread_pool.destroy();

    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> guard(lock);
        names.reserve(registry.size());
        for (const auto& [name, thread] : registry) names.push_back(name);
    }
    if (names.empty()) return;

    ZB_LOG_CORE(warning, "Not all threads were stopped  (turned off)!   %zd threads are still running:",
                static_cast<std::ptrdiff_t>(names.size()));
    for (const std::string& name : names) {
        ZB_LOG_CORE(warning, "... waiting for completion of thread <%s>", name);
        qthread* thread = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto found = registry.find(name);
            if (found != registry.end()) thread = &found->second;
        }
        if (thread != nullptr) thread->join();
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        registry.clear();
    }
    ZB_LOG_CORE(info, "All threads (%zd) closed after waiting for them to complete (execute)",
                static_cast<std::ptrdiff_t>(names.size()));
}

}  // namespace zb::threads
