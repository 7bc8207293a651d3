#include "solvers/linh/util/HgTimer.h"

#include <chrono>

#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// Two clocks that callers may restart while they run without a warning.
constexpr int kRestartableClock0 = 9;
constexpr int kRestartableClock1 = 10;

}  // namespace

HgTimer::HgTimer() {
    clock_def("Run LINH");
    presolve_clock = clock_def("Presolve");
    solve_clock = clock_def("Solve");
    postsolve_clock = clock_def("Postsolve");
}

double HgTimer::getWallTime() {
    const auto ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return static_cast<double>(ticks) / 1e9;
}

int HgTimer::clock_def(const char* name) {
    const int index = num_clock;
    call_count.push_back(0);
    start_time.push_back(initial_start);
    total_time.push_back(0.0);
    clock_name.emplace_back(name);
    ++num_clock;
    return index;
}

void HgTimer::start(int clock) {
    const auto i = static_cast<std::size_t>(clock);
    const bool restartable = clock == kRestartableClock0 || clock == kRestartableClock1;
    if (!restartable && !(start_time[i] > 0) && warn_misuse) {
        inner_log_w(hgFormatToString("Clock %d - %s - still running", clock, clock_name[i].c_str()).c_str());
    }
    start_time[i] = -getWallTime();
}

void HgTimer::stop(int clock) {
    const auto i = static_cast<std::size_t>(clock);
    if (start_time[i] > 0 && warn_misuse) {
        inner_log_w(hgFormatToString("Clock %d - %s - not running", clock, clock_name[i].c_str()).c_str());
    }
    const double wall_time = getWallTime();
    total_time[i] += wall_time + start_time[i];
    call_count[i] += 1;
    start_time[i] = wall_time;
}

double HgTimer::read(int clock) const {
    const auto i = static_cast<std::size_t>(clock);
    if (start_time[i] < 0) return getWallTime() + total_time[i] + start_time[i];
    return total_time[i];
}

}  // namespace linh
