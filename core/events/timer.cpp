#include "core/events/timer.h"

#include <cstdio>

#include "core/base/time.h"

namespace zb::events {

void timer::start() {
    const std::uint64_t now = get_system_time();
    start_us = now;
    stop_us = now;
    total_us = 0;
    running = true;
}

void timer::stop() {
    if (!running) return;
    stop_us = get_system_time();
    total_us += stop_us - start_us;
    running = false;
}

void timer::reset() { *this = timer(); }

std::uint64_t timer::elapsed_us() const { return (running ? get_system_time() : stop_us) - start_us; }

bool timer::is_expired() const {
    if (!running || limit_us == 0) return false;
    return get_system_time() + total_us - start_us >= limit_us;
}

namespace {
std::string format_duration(double value, const char* unit) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f (%s)", value, unit);
    return buffer;
}
}  // namespace

std::string duration_text(std::uint64_t microseconds) {
    const double us = static_cast<double>(microseconds);
    const double ms = us / 1000.0;
    const double sec = ms / 1000.0;
    const double min = sec / 60.0;
    if (min > 3.0) return format_duration(min, "min");
    if (sec > 1.0) return format_duration(sec, "sec");
    if (ms > 1.0) return format_duration(ms, "ms");
    return format_duration(us, "mks");
}

}  // namespace zb::events
