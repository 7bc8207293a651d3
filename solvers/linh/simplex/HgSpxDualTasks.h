#pragma once
// Task helpers of the parallel dual simplex, and the gate that decides
// whether its iterations run their tasks on the executor's workers or the
// serial iteration runs instead.
//
// The tasks give the same results on the workers as one after the other on
// the calling thread: every task writes its own vectors. But on the calling
// thread alone the serial dual's iteration does the same job with less work,
// so the dual runs that one whenever the gate keeps the workers out. Which
// way is faster depends on the LP, on the iteration and on what else the
// machine runs. The gate therefore times windows of iterations run each way
// in turn, keeps the faster for a while and measures again from time to
// time. A small LP, an executor of one worker, or a solve that ends within
// its first measured window never uses the workers.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "solvers/linh/util/HgParallel.h"

namespace linh {

// body(from, to) over [start, end), split into pieces of at most grain when
// `parallel` is set and the calling thread has an executor, else in one call.
template <typename F>
void spxForEach(bool parallel, int start, int end, F&& body, int grain) {
    if (start >= end) return;
    if (!parallel || linhg::parallel::currentDeque() == nullptr) {
        body(start, end);
        return;
    }
    linhg::parallel::for_each(start, end, body, grain);
}

// A task group that runs its tasks at once, on the calling thread, unless
// `parallel` is set and the thread has an executor.
class SpxTaskGroup {
public:
    explicit SpxTaskGroup(bool parallel) {
        if (parallel && linhg::parallel::currentDeque() != nullptr) group_.emplace();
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
    void taskWait() const {
        if (group_) group_->taskWait();
    }

private:
    std::optional<linhg::parallel::TaskGroup> group_;
};

// Whether the next iterations of the parallel dual run their tasks on the
// workers. Call startIteration and endIteration around every iteration.
class SpxParallelGate {
public:
    using Clock = std::chrono::steady_clock;

    // A dual on an LP with fewer nonzeros gains nothing from the workers:
    // its iterations last a few microseconds, less than waking a worker.
    static constexpr int kMinParallelNonzeros = 5000;

    // `workers`: the executor's worker count (1 without one); `nonzeros`:
    // the LP's; `always`: use the workers whenever there are some, without
    // timing (for tests that must run the tasks on them).
    void setup(int workers, int nonzeros, bool always);

    bool parallel() const { return parallel_; }
    // False when the workers are never used in this solve.
    bool eligible() const { return eligible_; }

    // An inline window is timed by the calling thread's CPU clock: time
    // the thread spends preempted by other work says nothing about the
    // iterations, and would let the workers win by chance on a loaded
    // machine. Other iterations are timed by the wall clock: that is what
    // the workers must save.
    void startIteration() {
        if (!measuring_) return;
        if (phase_ == Phase::kTimeInline)
            iteration_start_ = threadCpuNow();
        else
            iteration_start_ = Clock::now();
    }
    void endIteration() {
        if (!measuring_) return;
        recordIteration((phase_ == Phase::kTimeInline ? threadCpuNow() : Clock::now()) - iteration_start_);
    }
    // Counts one iteration of the given time in the running window and
    // decides when the window is complete.
    void recordIteration(Clock::duration elapsed);

private:
    enum class Phase { kTimeInline, kTimeParallel, kKeep };

    // The calling thread's CPU time, on the steady clock's scale.
    static Clock::time_point threadCpuNow();

    // Per iteration, the running window against the last inline one, in
    // percent.
    std::int64_t windowPercent() const;
    void keep(bool parallel, bool by_far);
    void startWindow(bool parallel);

    bool eligible_ = false;
    bool measuring_ = false;
    bool parallel_ = false;
    Phase phase_ = Phase::kTimeInline;
    Clock::time_point iteration_start_{};
    // The running window: its iterations and their time.
    int window_iterations_ = 0;
    Clock::duration window_time_{};
    // The last inline window, against which the parallel one is timed.
    int inline_iterations_ = 0;
    Clock::duration inline_time_{};
    // Iteration time left before the next measurement, and the windows
    // between measurements (doubled while the same way keeps winning by far).
    Clock::duration keep_time_left_{};
    int keep_windows_ = 0;
    bool last_choice_parallel_ = false;
};

}  // namespace linh
