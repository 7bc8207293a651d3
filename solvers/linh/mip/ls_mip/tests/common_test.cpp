/*
 * Checks the printed settings and the sliding window from which statistics derives the speed of
 * improvement. The window tests call add_measurement and then calc_stats for each step, and read
 * the window size, the sum and the average afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/mip/ls_mip/Common.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

TEST(ls_mip_settings, default_print_is_a_header_and_one_line_per_field) {
    testing::linh_log_root root;
    common_settings().print();
    std::vector<std::string> texts;
    for (const auto& entry : root.log().entries()) texts.push_back(entry.text);
    // One header and 17 fields make 18 entries, so a new printed field changes this count and may
    // shift the indices below.
    ASSERT_EQ(texts.size(), 18u);
    EXPECT_EQ(texts.front(), "LsMIP settings:");
    EXPECT_EQ(texts[1], "feasibility_tol = 0.000001");
    EXPECT_EQ(texts[6], "speed_lb = 0.050000");
    EXPECT_EQ(texts[8], "smooth_probability = 3");
    EXPECT_EQ(texts.back(), "bms_random = 150");
}

// Objective halves each second from 1000: every pair speed is 50 percent per second.
TEST(ls_mip_statistics, window_drops_the_first_solution_and_slides_after_it_is_full) {
    statistics stats(0.05, 10);
    double obj = 1000.0;
    for (int i = 0; i < 12; ++i) {
        stats.add_measurement(obj, static_cast<double>(i));
        stats.calc_stats();
        obj /= 2.0;
        if (i == 0) {
            EXPECT_EQ(stats.get_stat_size(), 1u);
            EXPECT_EQ(stats.speed_sum, 0.0);
        } else if (i == 1) {
            // The first solution never enters a speed.
            EXPECT_EQ(stats.get_stat_size(), 1u);
            EXPECT_FALSE(stats.drop_first);
            EXPECT_EQ(stats.speed_sum, 0.0);
        } else if (i == 2) {
            // The first speed comes from 500 at second 1 and 250 at second 2: 100 * 250 / 500 over
            // one second is 50.
            EXPECT_DOUBLE_EQ(stats.speed_sum, 50.0);
            EXPECT_DOUBLE_EQ(stats.avg_speed, 50.0);
        }
    }
    // Measurements 1..11 were kept at some point; the window holds 10.
    EXPECT_EQ(stats.get_stat_size(), 10u);
    EXPECT_DOUBLE_EQ(stats.avg_speed, 50.0);
    EXPECT_TRUE(stats.check_stats());
    // The average equals the limit here, and equality does not pass.
    stats.speed_lb = 50.0;
    EXPECT_FALSE(stats.check_stats());
}

TEST(ls_mip_statistics, a_repeated_time_stamp_adds_no_measurement_but_its_speed_again) {
    statistics stats(0.05, 10);
    for (double t : {0.0, 1.0, 2.0}) {
        stats.add_measurement(100.0 - 10.0 * t, t);
        stats.calc_stats();
    }
    // The window now holds 90 and 80, so the sum is the single speed 100 * 10 / 90, about 11.1.
    const double once = stats.speed_sum;
    stats.add_measurement(50.0, 2.0);
    stats.calc_stats();
    EXPECT_EQ(stats.get_stat_size(), 2u);
    EXPECT_DOUBLE_EQ(stats.speed_sum, 2.0 * once);
}

TEST(ls_mip_statistics, speed_is_percent_of_the_larger_signed_objective_per_second) {
    // The larger signed objective is -50, not -100: a change of 50 is 100 percent of it, spread
    // over 2 seconds.
    EXPECT_DOUBLE_EQ(statistics::calc_speed({-50.0, 3.0}, {-100.0, 1.0}), 50.0);
    // The larger objective is 0 here, and dividing by it gives infinity.
    EXPECT_TRUE(std::isinf(statistics::calc_speed({0.0, 2.0}, {-1.0, 1.0})));
}

}  // namespace
}  // namespace linh
