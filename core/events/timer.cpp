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

std::uint64_t timer::elapsed_us() const { return (running ? get_system_time() : stop_us.load()) - start_us; }

bool timer::is_expired() const { return running && limit_us != 0 && is_expired_at(get_system_time()); }

bool timer::is_expired_at(std::uint64_t now_us) const {
    if (!running || limit_us == 0) return false;
    return now_us + total_us - start_us >= limit_us;
}

bool timer::is_spent() const { return !running && limit_us != 0 && stop_us - start_us >= limit_us; }

std::string duration_text(std::uint64_t microseconds) { return zb::duration_text(microseconds); }

}  // namespace zb::events
