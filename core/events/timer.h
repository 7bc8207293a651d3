#pragma once
// zb::events::timer: a stopwatch in microseconds of zb::get_system_time with
// an optional limit. A record copied and shared freely; named timers
// are shared through the dispatcher ("global_timer" among them). One thread
// drives a timer (start, stop); others may read it.
//
//   zb::events::timer t;
//   t.limit_us = 2000000;          // 2 s; 0 means no limit
//   t.start();
//   while (!t.is_expired()) { ... }
//   t.stop();
//   log("took %s", zb::events::duration_text(t.elapsed_us()));

#include <atomic>
#include <cstdint>
#include <string>

namespace zb::events {

// A field of a timer that one thread writes while others read it: each
// value is stored and loaded whole (release and acquire, plain moves on
// x86-64), and it copies and converts like the value it holds, so a timer
// stays a plain record to its users.
template <class T>
class shared_field {
public:
    shared_field(T value = T{}) noexcept : held(value) {}
    shared_field(const shared_field& other) noexcept : held(other.load()) {}
    shared_field& operator=(const shared_field& other) noexcept { return *this = other.load(); }
    shared_field& operator=(T value) noexcept {
        held.store(value, std::memory_order_release);
        return *this;
    }
    // Only the thread that drives the timer adds to its fields.
    shared_field& operator+=(T value) noexcept { return *this = load() + value; }
    operator T() const noexcept { return load(); }
    T load() const noexcept { return held.load(std::memory_order_acquire); }

private:
    std::atomic<T> held;
};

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

    shared_field<std::uint64_t> start_us = 0;
    shared_field<std::uint64_t> stop_us = 0;
    shared_field<std::uint64_t> total_us = 0;
    shared_field<std::uint64_t> limit_us = 0;
    shared_field<bool> running = false;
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
