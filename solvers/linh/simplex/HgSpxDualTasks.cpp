#include "solvers/linh/simplex/HgSpxDualTasks.h"

#include <time.h>

#include <algorithm>

namespace linh {

namespace {
// A measurement gives each way at least this much time and this many
// iterations, so that one slow iteration (a preempted worker) does not
// decide alone; the ways take turns in blocks of at least the block time.
constexpr auto kWindowTime = std::chrono::milliseconds(10);
constexpr int kMinWindowIterations = 32;
constexpr int kMinWorkerIterations = 8;
constexpr auto kBlockTime = std::chrono::milliseconds(1);
// Iterations shorter than this on average are not timed on the workers.
constexpr auto kMinParallelIteration = std::chrono::microseconds(50);
// The workers are kept only when they make an iteration at least this much
// faster (in percent of the inline time): at a tie the calling thread alone
// uses less of the machine.
constexpr std::int64_t kParallelMaxPercent = 95;
// A way wins by far when the other takes this much longer or more
// (percent); the workers lose at once, after half a window, when they take
// twice as long.
constexpr std::int64_t kByFarPercent = 125;
constexpr std::int64_t kClearLossPercent = 200;
// While the workers are kept, a window slower than this share of the last
// inline one has both ways measured again at once: the machine's load may
// have risen.
constexpr std::int64_t kParallelRecheckPercent = 110;
// Windows of iteration time between two measurements: doubled, up to the
// last, while the same way keeps winning by far, so that a clearly losing
// way costs less and less; a close call is checked again soon.
constexpr int kFirstKeepWindows = 8;
constexpr int kLastKeepWindows = 64;

bool complete(int iterations, SpxParallelGate::Clock::duration time, int min_iterations) {
    return iterations >= min_iterations && time >= kWindowTime;
}
}  // namespace

SpxParallelGate::Clock::time_point SpxParallelGate::threadCpuNow() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(now.tv_sec) +
                                                                         std::chrono::nanoseconds(now.tv_nsec)));
}

void SpxParallelGate::setup(int workers, int nonzeros, bool always) {
    eligible_ = workers > 1 && (always || nonzeros >= kMinParallelNonzeros);
    measuring_ = eligible_ && !always;
    keep_windows_ = 0;
    last_choice_parallel_ = false;
    startMeasure();
    parallel_ = eligible_ && always;
}

void SpxParallelGate::startMeasure() {
    phase_ = Phase::kMeasure;
    parallel_ = false;
    inline_ = Window{};
    workers_ = Window{};
    block_time_ = Clock::duration::zero();
}

std::int64_t SpxParallelGate::percentOfInline(const Window& window) const {
    const std::int64_t time = window.time.count() * inline_.iterations;
    const std::int64_t reference = std::max<std::int64_t>(inline_.time.count() * window.iterations, 1);
    return time * 100 / reference;
}

void SpxParallelGate::keep(bool parallel, bool by_far) {
    if (by_far && keep_windows_ > 0 && parallel == last_choice_parallel_)
        keep_windows_ = std::min(2 * keep_windows_, kLastKeepWindows);
    else
        keep_windows_ = kFirstKeepWindows;
    last_choice_parallel_ = parallel;
    keep_time_left_ = keep_windows_ * std::chrono::duration_cast<Clock::duration>(kWindowTime);
    phase_ = Phase::kKeep;
    parallel_ = parallel;
    kept_ = Window{};
}

void SpxParallelGate::recordIteration(Clock::duration elapsed, bool on_workers) {
    if (!measuring_) return;
    if (phase_ == Phase::kKeep) {
        keep_time_left_ -= elapsed;
        if (keep_time_left_ <= Clock::duration::zero()) {
            startMeasure();
            return;
        }
        if (!parallel_) return;
        kept_.add(elapsed);
        if (kept_.iterations < inline_.iterations || kept_.time < kWindowTime) return;
        if (percentOfInline(kept_) > kParallelRecheckPercent)
            startMeasure();
        else
            kept_ = Window{};
        return;
    }

    (on_workers ? workers_ : inline_).add(elapsed);
    const bool inline_done = complete(inline_.iterations, inline_.time, kMinWindowIterations);
    if (inline_done && workers_.iterations == 0) {
        // The workers never had a turn: the iterations are too short.
        keep(false, true);
        return;
    }
    if (inline_.iterations >= kMinWorkerIterations && workers_.time * 2 >= kWindowTime &&
        percentOfInline(workers_) >= kClearLossPercent) {
        keep(false, true);
        return;
    }
    if (inline_done && complete(workers_.iterations, workers_.time, kMinWorkerIterations)) {
        const std::int64_t percent = percentOfInline(workers_);
        keep(percent <= kParallelMaxPercent, percent * kByFarPercent <= 100 * 100 || percent >= kByFarPercent);
        return;
    }
    // Take turns, until one way has its window; then the other runs on.
    if (on_workers != parallel_) return;
    block_time_ += elapsed;
    const bool workers_done = complete(workers_.iterations, workers_.time, kMinWorkerIterations);
    if (parallel_ ? inline_done : workers_done) return;
    if (block_time_ < kBlockTime && !(parallel_ ? workers_done : inline_done)) return;
    // The workers' first turn waits for enough inline iterations to judge
    // them by, and never comes for iterations too short to split into
    // tasks that pay for waking the workers.
    if (!parallel_ && workers_.iterations == 0 &&
        (inline_.iterations < kMinWorkerIterations ||
         inline_.time < inline_.iterations * std::chrono::duration_cast<Clock::duration>(kMinParallelIteration)))
        return;
    block_time_ = Clock::duration::zero();
    parallel_ = !parallel_;
}

}  // namespace linh
