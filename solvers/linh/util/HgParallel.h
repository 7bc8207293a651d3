#pragma once
// The task-group layer over the calling thread's task executor: spawn and
// sync, task groups, and parallel loops. The calling thread must be a worker
// of an executor (HgTaskExecutor::createGlobal). Task bodies capture
// references and a few numbers; they must not call into Python.

#include <cstdint>
#include <utility>

#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh::linhg::parallel {

inline HgSplitDeque* currentDeque() { return HgTaskExecutor::threadLocalWorkerDequePtr(); }

template <typename F>
void spawn(HgSplitDeque* deque, F&& f) {
    deque->push(std::forward<F>(f));
}

template <typename F>
void spawn(F&& f) {
    spawn(currentDeque(), std::forward<F>(f));
}

// Pops the newest task and completes it: runs it when it is still owned and
// not cancelled, waits for it when a thief took it (rethrowing what it threw).
inline void sync(HgSplitDeque* deque) {
    const auto [status, task] = deque->pop();
    switch (status) {
        case HgSplitDeque::Status::kOwned:
            if (task->taskState.load(std::memory_order_relaxed) == 0) task->run();
            break;
        case HgSplitDeque::Status::kStolen: HgTaskExecutor::sync_stolen_task(deque, task); break;
        case HgSplitDeque::Status::kEmpty:
        case HgSplitDeque::Status::kOverflow: break;
    }
}

inline void sync() { sync(currentDeque()); }

// The tasks spawned through a group. Leaving the scope cancels the tasks not
// yet started and waits for all of them, also while an exception unwinds.
class TaskGroup {
public:
    TaskGroup() : m_deque(currentDeque()), m_startTop(m_deque->getTop()) {}
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    ~TaskGroup() {
        cancel();
        // A task's exception has nowhere to go here: the first one was
        // rethrown by taskWait or is being unwound already.
        while (m_deque->getTop() > m_startTop) {
            try {
                sync(m_deque);
            } catch (...) {}
        }
    }

    template <typename F>
    void spawn(F&& f) const {
        parallel::spawn(m_deque, std::forward<F>(f));
    }

    // Completes every task of the group; rethrows the first exception a task
    // threw (the tasks left are cancelled by the destructor).
    void taskWait() const {
        while (m_deque->getTop() > m_startTop) sync(m_deque);
    }

    void cancel() const { m_deque->cancelFrom(m_startTop); }

private:
    HgSplitDeque* m_deque;
    std::uint32_t m_startTop;
};

// Runs body(from, to) over sub-ranges covering [start, end), in parallel.
// Each spawned task covers the right half of what remains, so thieves, which
// claim the oldest task first, take the largest pieces first.
template <typename F>
void for_each(int start, int end, F&& body, int grainSize = 1) {
    if (end - start <= grainSize) {
        body(start, end);
        return;
    }
    TaskGroup group;
    do {
        const int mid = static_cast<int>((std::int64_t{start} + end) >> 1);
        group.spawn([mid, end, grainSize, &body]() { for_each(mid, end, body, grainSize); });
        end = mid;
    } while (end - start > grainSize);
    body(start, end);
    group.taskWait();
}

}  // namespace linh::linhg::parallel
