/*
 * Keeps a set of named stopwatches and prints a table of how time was divided among them. Clocks
 * are addressed by the index that clock_def returns, and one slot per clock in parallel vectors
 * holds its state. The sign of start_time tells whether a clock runs: start stores the negated
 * time, stop stores the positive time and adds the interval to the total. read and
 * reportOnTolerance leave this state alone, so a report may be made while clocks run.
 */
#include "solvers/linh/util/HgTimer.h"

#include <algorithm>
#include <chrono>

#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// Two clocks that callers may restart while they run without a warning.
constexpr int kRestartableClock0 = 9;
constexpr int kRestartableClock1 = 10;

}  // namespace

// Indexes follow the order of definition, so a clock inserted here shifts the later ones,
// including those that the restartable numbers 9 and 10 refer to.
HgTimer::HgTimer() {
    clock_def("Run LINH");
    presolve_clock = clock_def("Presolve");
    solve_clock = clock_def("Solve");
    postsolve_clock = clock_def("Postsolve");
}

// Seconds on a monotonic clock with an arbitrary origin: only differences mean anything. The sign
// convention of start_time relies on the value being positive.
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
    // A restart while running drops the interval since the previous start, as only stop adds to
    // the total.
    start_time[i] = -getWallTime();
}

void HgTimer::stop(int clock) {
    const auto i = static_cast<std::size_t>(clock);
    if (start_time[i] > 0 && warn_misuse) {
        inner_log_w(hgFormatToString("Clock %d - %s - not running", clock, clock_name[i].c_str()).c_str());
    }
    const double wall_time = getWallTime();
    // Started at 100.0 the slot holds -100.0, so stopping at 102.5 adds 2.5.
    total_time[i] += wall_time + start_time[i];
    call_count[i] += 1;
    start_time[i] = wall_time;
}

double HgTimer::read(int clock) const {
    const auto i = static_cast<std::size_t>(clock);
    // A running clock includes its open interval, so repeated reads grow.
    if (start_time[i] < 0) return getWallTime() + total_time[i] + start_time[i];
    return total_time[i];
}

bool HgTimer::reportOnTolerance(const char* grep_stamp, std::vector<int>& clock_list, double ideal_sum_time,
                                double tolerance_percent_report) {
    if (clock_list.empty() || !report_clocks) return false;
    const double run_time = read(kRunClock);
    long sum_calls = 0;
    double sum_time = 0;
    for (const int clock : clock_list) {
        if (running(clock) && clock != kRestartableClock0 && clock != kRestartableClock1)
            inner_log_i(hgFormatToString("Clock %d - %s - still running", clock,
                                         clock_name[static_cast<std::size_t>(clock)].c_str())
                            .c_str());
        sum_calls += call_count[static_cast<std::size_t>(clock)];
        sum_time += read(clock);
    }
    // Also keeps the shares below from dividing by zero.
    if (sum_calls == 0 || sum_time <= 0) return false;
    double max_share = 0;
    for (const int clock : clock_list) max_share = std::max(max_share, 100 * read(clock) / sum_time);
    // With times 6, 3 and 1 and a tolerance of 20, the largest share is 60%, so the table is
    // printed, but the third clock at 10% gets no row.
    if (max_share < tolerance_percent_report) return false;
    std::string table = hgFormatToString("%s-time  Operation                       :    Time     ( Total", grep_stamp);
    if (ideal_sum_time > 0) table += ";  Ideal";
    table += ";  Local):    Calls  Time/Call\n";
    // Every listed clock counts in the sum, printed or not.
    double printed_sum = 0;
    for (const int clock : clock_list) {
        const std::size_t c = static_cast<std::size_t>(clock);
        const double time = read(clock);
        const int calls = call_count[c];
        const double share = 100 * time / sum_time;
        printed_sum += time;
        // Skipping clocks without calls also protects the time per call below.
        if (calls <= 0 || (tolerance_percent_report > 0 && share < tolerance_percent_report)) continue;
        table += hgFormatToString("%s-time  %-32s: %11.4e (%5.1f%%", grep_stamp, clock_name[c].c_str(), time,
                                  run_time > 0 ? 100 * time / run_time : 0.0);
        if (ideal_sum_time > 0) table += hgFormatToString("; %5.1f%%", 100 * time / ideal_sum_time);
        table += hgFormatToString("; %5.1f%%):%9d %11.4e\n", share, calls, time / calls);
    }
    table += hgFormatToString("%s-time  SUM                             : %11.4e (%5.1f%%", grep_stamp, printed_sum,
                              run_time > 0 ? 100 * printed_sum / run_time : 0.0);
    if (ideal_sum_time > 0) table += hgFormatToString("; %5.1f%%", 100 * printed_sum / ideal_sum_time);
    table += hgFormatToString("; %5.1f%%)\n", 100.0);
    table += hgFormatToString("%s-time  TOTAL                           : %11.4e", grep_stamp, run_time);
    // One log entry per line.
    std::size_t from = 0;
    // The last line has no newline: there the end becomes the table size, and stepping one past it
    // ends the loop.
    while (from < table.size()) {
        std::size_t to = table.find('\n', from);
        if (to == std::string::npos) to = table.size();
        inner_log_i(table.substr(from, to - from).c_str());
        from = to + 1;
    }
    return true;
}

}  // namespace linh
