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
//
// A measurement runs the two ways by turns, in blocks of about a
// millisecond, until each has run for a window of time: so both sample the
// same stretch of the solve (iterations grow dearer as updates pile up on
// the factor and cheaper again after a refactorisation, which would favour
// whichever way ran just after one). The faster way is then kept for a time
// of iterations, and measured again after that.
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

    // The way the gate asks for next.
    bool parallel() const { return parallel_; }
    // False when the workers are never used in this solve.
    bool eligible() const { return eligible_; }

    // `on_workers`: the way the iteration runs (a major iteration of
    // multiple pricing under way completes on the workers even when the
    // gate asks for the other way). An iteration on the calling thread alone
    // is timed by its CPU clock: time the thread spends preempted by other
    // work says nothing about the iterations, and would let the workers win
    // by chance on a loaded machine. Iterations on the workers are timed by
    // the wall clock: that is what the workers must save.
    void startIteration(bool on_workers) {
        if (!measuring_) return;
        on_workers_ = on_workers;
        iteration_start_ = on_workers ? Clock::now() : threadCpuNow();
    }
    void endIteration() {
        if (!measuring_) return;
        recordIteration((on_workers_ ? Clock::now() : threadCpuNow()) - iteration_start_, on_workers_);
    }
    // Counts one iteration of the given time, run the given way, and
    // decides what comes next.
    void recordIteration(Clock::duration elapsed, bool on_workers);

private:
    enum class Phase { kMeasure, kKeep };
    struct Window {
        int iterations = 0;
        Clock::duration time{};
        void add(Clock::duration elapsed) {
            ++iterations;
            time += elapsed;
        }
    };

    // The calling thread's CPU time, on the steady clock's scale.
    static Clock::time_point threadCpuNow();

    // Per iteration, `window` against the last measurement's inline
    // window, in percent.
    std::int64_t percentOfInline(const Window& window) const;
    void startMeasure();
    void keep(bool parallel, bool by_far);

    bool eligible_ = false;
    bool measuring_ = false;
    bool parallel_ = false;
    bool on_workers_ = false;
    Phase phase_ = Phase::kMeasure;
    Clock::time_point iteration_start_{};
    // The measurement's two windows (the inline one is kept as the
    // reference while the workers are kept), and the time of the way's
    // running block.
    Window inline_{};
    Window workers_{};
    Clock::duration block_time_{};
    // While a way is kept: its running window, the iteration time left
    // before the next measurement, and the windows of time between
    // measurements (doubled while the same way keeps winning by far).
    Window kept_{};
    Clock::duration keep_time_left_{};
    int keep_windows_ = 0;
    bool last_choice_parallel_ = false;
};

}  // namespace linh
