#pragma once
// Task helpers of the parallel dual simplex. Both run on the calling
// thread's task executor when it has one, and serially otherwise (a kernel
// driven directly, outside a solver that set up its workers).

#include <optional>
#include <utility>

#include "solvers/linh/util/HgParallel.h"

namespace linh {

// body(from, to) over [start, end), split into pieces of at most grain.
template <typename F>
void spxForEach(int start, int end, F&& body, int grain) {
    if (start >= end) return;
    if (linhg::parallel::currentDeque() == nullptr) {
        body(start, end);
        return;
    }
    linhg::parallel::for_each(start, end, body, grain);
}

// A task group that runs its tasks at once when no executor is at hand.
class SpxTaskGroup {
public:
    SpxTaskGroup() {
        if (linhg::parallel::currentDeque() != nullptr) group_.emplace();
    }
    SpxTaskGroup(const SpxTaskGroup&) = delete;
    SpxTaskGroup& operator=(const SpxTaskGroup&) = delete;

    template <typename F>
    void spawn(F&& f) const {
        if (group_)
            group_->spawn(std::forward<F>(f));
        else
            f();
    }
    // Waits for the newest spawned task not yet waited for.
    void sync() const {
        if (group_) linhg::parallel::sync();
    }
    void taskWait() const {
        if (group_) group_->taskWait();
    }

private:
    std::optional<linhg::parallel::TaskGroup> group_;
};

}  // namespace linh
