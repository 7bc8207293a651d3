#pragma once
// zb::events::timer: a stopwatch in microseconds of zb::get_system_time with
// an optional limit. A plain record, copied and shared freely; named timers
// are shared through the dispatcher ("global_timer" among them). One thread
// drives a timer (start, stop); others may read it.
//
//   zb::events::timer t;
//   t.limit_us = 2000000;          // 2 s; 0 means no limit
//   t.start();
//   while (!t.is_expired()) { ... }
//   t.stop();
//   log("took %s", zb::events::duration_text(t.elapsed_us()));

#include <cstdint>
#include <string>

namespace zb::events {

class timer {
public:
    // Restarts from zero accumulated time.
    void start();
    // Adds the running interval to total_us; nothing when not running.
    void stop();
    // Back to all zero: idle, no limit.
    void reset();
    // Now minus the start while running, else the last stop minus the start.
    std::uint64_t elapsed_us() const;
    // True only while running with a limit, once now + total - start has
    // reached the limit.
    bool is_expired() const;
    // The same at a time `now_us` of zb::get_system_time() the caller has
    // already read (a hot loop reads the clock once for several checks).
    bool is_expired_at(std::uint64_t now_us) const;
    // A stopped timer whose recorded time (stop - start) reached its
    // non-zero limit: the time it guarded is used up. A timer stopped early,
    // or one without a limit, is not spent.
    bool is_spent() const;

    std::uint64_t start_us = 0;
    std::uint64_t stop_us = 0;
    std::uint64_t total_us = 0;
    std::uint64_t limit_us = 0;
    bool running = false;
};

// Stops the timer it holds when it leaves its scope, however the scope ends.
class timer_wrapper {
public:
    explicit timer_wrapper(timer* held) : held_timer(held) {}
    timer_wrapper(const timer_wrapper&) = delete;
    timer_wrapper& operator=(const timer_wrapper&) = delete;
    ~timer_wrapper() {
        if (held_timer != nullptr) held_timer->stop();
    }

private:
    timer* held_timer;
};

// A duration in microseconds as "%.3f (%s)" in the largest unit it exceeds:
// "min" above 3 minutes, "sec" above 1 second, "ms" above 1 millisecond,
// otherwise "mks".
std::string duration_text(std::uint64_t microseconds);

}  // namespace zb::events
