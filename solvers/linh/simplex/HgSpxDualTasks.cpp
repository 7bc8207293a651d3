#include "solvers/linh/simplex/HgSpxDualTasks.h"

#include <time.h>

#include <algorithm>

namespace linh {

namespace {
// A timing window lasts at least this long and this many iterations, so
// that one slow iteration (a preempted worker) does not decide alone.
constexpr auto kWindowTime = std::chrono::milliseconds(10);
constexpr int kMinWindowIterations = 32;
// Iterations shorter than this on average are not timed on the workers.
constexpr auto kMinParallelIteration = std::chrono::microseconds(50);
// The workers are kept only when they make an iteration at least this much
// faster (in percent of the inline time): at a tie the calling thread alone
// uses less of the machine.
constexpr std::int64_t kParallelMaxPercent = 95;
// A way wins by far when the other takes this much longer or more (percent).
constexpr std::int64_t kByFarPercent = 125;
// While the workers are kept, a window this much slower than the last
// inline one has both ways timed again at once: the machine's load may
// have risen.
constexpr std::int64_t kParallelRecheckPercent = 125;
// Windows of iteration time between two measurements: doubled, up to the
// last, while the same way keeps winning by far, so that a clearly losing
// way costs less and less; a close call is checked again soon.
constexpr int kFirstKeepWindows = 8;
constexpr int kLastKeepWindows = 64;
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
    phase_ = Phase::kTimeInline;
    keep_windows_ = 0;
    last_choice_parallel_ = false;
    startWindow(eligible_ && always);
}

void SpxParallelGate::startWindow(bool parallel) {
    parallel_ = parallel;
    window_iterations_ = 0;
    window_time_ = Clock::duration::zero();
}

std::int64_t SpxParallelGate::windowPercent() const {
    const std::int64_t window = window_time_.count() * inline_iterations_;
    const std::int64_t reference = std::max<std::int64_t>(inline_time_.count() * window_iterations_, 1);
    return window * 100 / reference;
}

void SpxParallelGate::keep(bool parallel, bool by_far) {
    if (by_far && keep_windows_ > 0 && parallel == last_choice_parallel_)
        keep_windows_ = std::min(2 * keep_windows_, kLastKeepWindows);
    else
        keep_windows_ = kFirstKeepWindows;
    last_choice_parallel_ = parallel;
    keep_time_left_ = keep_windows_ * std::chrono::duration_cast<Clock::duration>(kWindowTime);
    phase_ = Phase::kKeep;
    startWindow(parallel);
}

void SpxParallelGate::recordIteration(Clock::duration elapsed) {
    if (!measuring_) return;
    window_time_ += elapsed;
    ++window_iterations_;
    switch (phase_) {
        case Phase::kTimeInline:
            if (window_time_ < kWindowTime || window_iterations_ < kMinWindowIterations) return;
            inline_iterations_ = window_iterations_;
            inline_time_ = window_time_;
            // Iterations this short split into tasks too small to pay for
            // waking the workers: they stay on the calling thread.
            if (inline_time_ <
                inline_iterations_ * std::chrono::duration_cast<Clock::duration>(kMinParallelIteration)) {
                keep(false, true);
                return;
            }
            phase_ = Phase::kTimeParallel;
            startWindow(true);
            return;
        case Phase::kTimeParallel: {
            // As many iterations as the inline window: the faster wins.
            // Slower before that: the inline way wins at once, so that a
            // machine too busy for the workers pays at most one window.
            if (window_iterations_ < inline_iterations_ && window_time_ < inline_time_) return;
            const std::int64_t percent = windowPercent();
            const bool parallel = window_iterations_ >= inline_iterations_ && percent <= kParallelMaxPercent;
            keep(parallel, percent * kByFarPercent <= 100 * 100 || percent >= kByFarPercent);
            return;
        }
        case Phase::kKeep:
            keep_time_left_ -= elapsed;
            if (keep_time_left_ <= Clock::duration::zero()) {
                phase_ = Phase::kTimeInline;
                startWindow(false);
                return;
            }
            if (parallel_ && window_iterations_ >= inline_iterations_) {
                if (windowPercent() > kParallelRecheckPercent) {
                    phase_ = Phase::kTimeInline;
                    startWindow(false);
                } else {
                    startWindow(true);
                }
            }
            return;
    }
}

}  // namespace linh
