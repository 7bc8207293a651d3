#include "core/events/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/base/time.h"

namespace {

using zb::events::timer;

TEST(timer, new_timer_is_idle_and_never_expires) {
    timer t;
    EXPECT_EQ(t.start_us, 0u);
    EXPECT_EQ(t.stop_us, 0u);
    EXPECT_EQ(t.total_us, 0u);
    EXPECT_EQ(t.limit_us, 0u);
    EXPECT_FALSE(t.running);
    EXPECT_FALSE(t.is_expired());
    t.limit_us = 1;
    EXPECT_FALSE(t.is_expired());  // idle: no limit applies
}

TEST(timer, start_and_stop_measure_the_running_interval) {
    timer t;
    t.total_us = 123;
    t.start();
    EXPECT_TRUE(t.running);
    EXPECT_EQ(t.start_us, t.stop_us);
    EXPECT_EQ(t.total_us, 0u);  // a start begins from zero accumulated time
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(t.elapsed_us(), 5000u);
    t.stop();
    EXPECT_FALSE(t.running);
    EXPECT_EQ(t.total_us, t.stop_us - t.start_us);
    EXPECT_EQ(t.elapsed_us(), t.stop_us - t.start_us);
    EXPECT_GE(t.total_us, 5000u);

    const timer before = t;
    t.stop();  // stopping an idle timer changes nothing
    EXPECT_EQ(t.stop_us, before.stop_us);
    EXPECT_EQ(t.total_us, before.total_us);
    const std::uint64_t frozen = t.elapsed_us();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(t.elapsed_us(), frozen);
}

TEST(timer, limit_counts_accumulated_time_and_running_interval) {
    // The accumulated time stands in for elapsed seconds so the test does
    // not sleep: 1 s of 2 s used, then all 2 s used.
    timer t;
    t.limit_us = 2000000;
    t.start();
    t.total_us = 1000000;
    EXPECT_FALSE(t.is_expired());
    t.total_us = 2000000;
    EXPECT_TRUE(t.is_expired());
    t.stop();
    EXPECT_FALSE(t.is_expired());  // a stopped timer never expires

    timer unlimited;
    unlimited.start();
    unlimited.total_us = 1000000000000ull;
    EXPECT_FALSE(unlimited.is_expired());
}

TEST(timer, short_limit_expires_in_real_time) {
    timer t;
    t.limit_us = 20000;
    t.start();
    EXPECT_FALSE(t.is_expired());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!t.is_expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(t.is_expired());
    EXPECT_GE(zb::get_system_time() - t.start_us, 20000u);
}

TEST(timer, wrapper_stops_a_running_timer_when_leaving_scope) {
    timer running;
    running.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    { zb::events::timer_wrapper guard(&running); }
    EXPECT_FALSE(running.running);
    EXPECT_GT(running.stop_us, running.start_us);
    EXPECT_EQ(running.total_us, running.stop_us - running.start_us);

    timer idle;
    idle.start_us = 10;
    idle.stop_us = 20;
    idle.total_us = 10;
    { zb::events::timer_wrapper guard(&idle); }
    EXPECT_EQ(idle.stop_us, 20u);
    EXPECT_EQ(idle.total_us, 10u);

    { zb::events::timer_wrapper guard(nullptr); }  // nothing held, nothing done
}

TEST(timer, duration_text_uses_the_largest_unit_exceeded) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0.000 (mks)"},
        {500, "500.000 (mks)"},
        {1000, "1000.000 (mks)"},  // exactly 1 ms is not above 1 ms
        {1500, "1.500 (ms)"},
        {1000000, "1000.000 (ms)"},
        {1500000, "1.500 (sec)"},
        {90000000, "90.000 (sec)"},
        {180000000, "180.000 (sec)"},  // exactly 3 minutes stays in seconds
        {181000000, "3.017 (min)"},
        {200000000, "3.333 (min)"},
        {7200000000ull, "120.000 (min)"},
    };
    for (const auto& [us, text] : cases) EXPECT_EQ(zb::events::duration_text(us), text) << us;
}

}  // namespace
