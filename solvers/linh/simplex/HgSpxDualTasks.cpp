#include "solvers/linh/simplex/HgSpxDualTasks.h"

#include <algorithm>

namespace linh {

namespace {
// A timing window lasts at least this long and this many iterations, so
// that one slow iteration (a preempted worker) does not decide alone.
constexpr auto kWindowTime = std::chrono::milliseconds(4);
constexpr int kMinWindowIterations = 8;
// The workers are kept only when they make an iteration at least this much
// faster (in percent of the inline time): at a tie the calling thread alone
// uses less of the machine.
constexpr int kParallelMaxPercent = 95;
// While the workers are kept, a window this much slower (in percent) than
// the last inline one has them timed again at once: the machine's load may
// have risen.
constexpr int kParallelRecheckPercent = 125;
// Windows between two measurements: doubled, up to the last, while the same
// way keeps winning, so that a losing way costs less and less.
constexpr int kFirstKeepWindows = 8;
constexpr int kLastKeepWindows = 64;
}  // namespace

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

void SpxParallelGate::keep(bool parallel) {
    if (keep_windows_ == 0 || parallel != last_choice_parallel_)
        keep_windows_ = kFirstKeepWindows;
    else
        keep_windows_ = std::min(2 * keep_windows_, kLastKeepWindows);
    last_choice_parallel_ = parallel;
    keep_iterations_ = keep_windows_ * inline_iterations_;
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
            phase_ = Phase::kTimeParallel;
            startWindow(true);
            return;
        case Phase::kTimeParallel:
            // As many iterations as the inline window: the faster wins.
            // Slower before that: the inline way wins at once, so that a
            // machine too busy for the workers pays at most one window.
            if (window_iterations_ >= inline_iterations_)
                keep(window_time_ * 100 <= inline_time_ * kParallelMaxPercent);
            else if (window_time_ >= inline_time_)
                keep(false);
            return;
        case Phase::kKeep:
            if (--keep_iterations_ <= 0) {
                phase_ = Phase::kTimeInline;
                startWindow(false);
                return;
            }
            if (parallel_ && window_iterations_ >= inline_iterations_) {
                if (window_time_ * 100 > inline_time_ * kParallelRecheckPercent) {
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
