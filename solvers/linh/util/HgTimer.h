#pragma once
// HgTimer: a set of named, accumulating wall clocks. A clock runs exactly
// while its start_time entry is negative (minus the wall time of its start);
// while stopped the entry holds the wall time of its last stop, or
// initial_start if it never ran. Clock indices are not checked.
//
// HgTimerClock maps the clock ids of one clock group (simplex clocks,
// factor clocks...) to clocks of a timer.

#include <string>
#include <vector>

namespace linh {

class HgTimer {
public:
    HgTimer();
    virtual ~HgTimer() = default;
    HgTimer(const HgTimer&) = default;
    HgTimer& operator=(const HgTimer&) = default;

    // Appends a stopped clock with no calls and returns its index.
    int clock_def(const char* name);
    void start(int clock);
    void stop(int clock);
    // Total seconds of the clock, with the current run while it runs.
    double read(int clock) const;
    bool running(int clock) const { return start_time[static_cast<std::size_t>(clock)] < 0; }

    // Writes to the log a table of the listed clocks' times against
    // ideal_sum_time, leaving out clocks under tolerance_percent_report
    // percent of the listed total; false when it writes nothing (empty
    // list, reporting switched off, or no recorded calls).
    bool reportOnTolerance(const char* grep_stamp, std::vector<int>& clock_list, double ideal_sum_time,
                           double tolerance_percent_report);

    // Seconds of the platform's monotonic clock.
    static double getWallTime();

    double initial_start = 1.0;
    int num_clock = 0;
    std::vector<int> call_count;
    std::vector<double> start_time;
    std::vector<double> total_time;
    std::vector<std::string> clock_name;
    int presolve_clock = -1;
    int solve_clock = -1;
    int postsolve_clock = -1;
    // Report a start of a running clock or a stop of a stopped one.
    bool warn_misuse = true;
    // Clock tables are written only while this is set.
    bool report_clocks = true;

    static constexpr int kRunClock = 0;
};

struct HgTimerClock {
    HgTimer* timer_pointer_ = nullptr;
    std::vector<int> clock_;
};

}  // namespace linh
