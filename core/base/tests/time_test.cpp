/*
 * Checks the calendar conversions, build texts and process clock of core/base/time against fixed
 * values. Conversions that go through local time run in a fixture that switches the process to
 * UTC, so the expected dates hold on any machine. Calendar records are compared field by field
 * through one shared helper. The clock tests overwrite the global start mark and then put the
 * saved value back, because the whole process shares it.
 */
#include "core/base/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void expect_record(const zb::date_and_time& r, unsigned year, unsigned month, unsigned day, unsigned hour,
                   unsigned minute, unsigned second, int ms, int mks) {
    EXPECT_EQ(r.year, year);
    EXPECT_EQ(r.month, month);
    EXPECT_EQ(r.day, day);
    EXPECT_EQ(r.hour, hour);
    EXPECT_EQ(r.minute, minute);
    EXPECT_EQ(r.second, second);
    EXPECT_EQ(r.millisecond, ms);
    EXPECT_EQ(r.microsecond, mks);
}

// Runs the body with the process time zone set to UTC.
class calendar_in_utc : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_had_tz = tz != nullptr;
        // Copied into a string because setenv may overwrite or free the text that getenv points
        // to.
        if (m_had_tz) m_old_tz = tz;
        setenv("TZ", "UTC", 1);
        // setenv changes only the environment; tzset makes the C library take the zone from it.
        tzset();
    }
    void TearDown() override {
        if (m_had_tz) {
            setenv("TZ", m_old_tz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Tells an unset TZ from an empty one, so that TearDown restores exactly what was there.
    bool m_had_tz = false;
    std::string m_old_tz;
};

TEST(date_and_time, default_record_is_year_one) { expect_record(zb::date_and_time{}, 1, 1, 1, 0, 0, 0, 0, 0); }

TEST(date_and_time, durations_split_into_days_and_time_of_day) {
    struct duration_case {
        unsigned long long mks;
        unsigned day, hour, minute, second;
        int ms, mks_part;
    };
    const unsigned long long day = 86400000000ull;
    // The first case holds one of each unit, so a wrong divisor shows in its own field. The third
    // is one microsecond short of a day: no whole day, and the time fields at their maximum.
    const std::vector<duration_case> cases = {
        {day + 3600000000ull + 60000000ull + 1000000ull + 1000ull + 1ull, 1, 1, 1, 1, 1, 1},
        {0, 0, 0, 0, 0, 0, 0},
        {day - 1, 0, 23, 59, 59, 999, 999},
        {2 * day + 1500, 2, 0, 0, 0, 1, 500},
    };
    for (const duration_case& c : cases) {
        SCOPED_TRACE(c.mks);
        zb::date_and_time r;
        // Stale values show that the split itself sets year and month to 1.
        r.year = 77;
        r.month = 7;
        zb::convert_to_days_and_date_time(c.mks, r);
        expect_record(r, 1, 1, c.day, c.hour, c.minute, c.second, c.ms, c.mks_part);
    }
}

TEST(date_and_time, build_time_texts) {
    struct build_case {
        const char* date;
        const char* time;
        unsigned year, month, day, hour, minute, second;
    };
    // The texts are read at fixed columns: in "Jan  5 2024" the day is the two characters " 5" at
    // offset 4. An unknown month name gives 0, not the record's default of 1.
    const std::vector<build_case> cases = {
        {"Aug 18 2026", "12:51:08", 2026, 8, 18, 12, 51, 8},
        {"Jan  5 2024", "01:02:03", 2024, 1, 5, 1, 2, 3},
        {"Dec 31 1999", "23:59:59", 1999, 12, 31, 23, 59, 59},
        {"Xyz 18 2026", "12:51:08", 2026, 0, 18, 12, 51, 8},
        {"aug 18 2026", "12:51:08", 2026, 0, 18, 12, 51, 8},  // case-sensitive month names
        {"Aug", "12", 0, 8, 0, 12, 0, 0},                     // missing pieces read 0
        {"", "", 0, 0, 0, 0, 0, 0},
        {nullptr, nullptr, 0, 0, 0, 0, 0, 0},
        {"Aug xx 2026", "ab:51:cd", 2026, 8, 0, 0, 51, 0},
    };
    for (const build_case& c : cases) {
        SCOPED_TRACE(std::string(c.date ? c.date : "(null)") + " " + (c.time ? c.time : "(null)"));
        expect_record(zb::get_build_time(c.date, c.time), c.year, c.month, c.day, c.hour, c.minute, c.second, 0, 0);
    }
}

TEST(date_and_time, compiler_version_line) {
    unsigned major = 0, minor = 0, patch = 0;
    const std::string line = zb::get_compiler_version(major, minor, patch);
    EXPECT_GT(major, 0u);
    const std::string numbers = " = " + std::to_string(major) + "." + std::to_string(minor) + "." +
                                std::to_string(patch) + " (" + std::to_string(__cplusplus) + ")";
    // Guards the subtraction below: with a shorter line it would wrap to a huge position and
    // substr would throw.
    ASSERT_GE(line.size(), numbers.size());
    EXPECT_EQ(line.substr(line.size() - numbers.size()), numbers);
    EXPECT_NE(line.find(" : "), std::string::npos);
}

TEST_F(calendar_in_utc, time_stamps_convert_to_local_calendar_time) {
    zb::date_and_time r;
    ASSERT_TRUE(zb::convert_mks_to_date_time(1234567ull, r));
    // 1234567 is 1 s, 234 ms and 567 mks.
    expect_record(r, 1970, 1, 1, 0, 0, 1, 234, 567);
    // 2026-08-18 12:51:08.000001 UTC
    ASSERT_TRUE(zb::convert_mks_to_date_time(1787057468000001ull, r));
    expect_record(r, 2026, 8, 18, 12, 51, 8, 0, 1);

    std::tm tm_value;
    // Fills the structure with a non-zero pattern, so a field that the conversion left unset would
    // not read 0.
    std::memset(&tm_value, 0x7f, sizeof tm_value);
    zb::convert_date_time_to_tm(r, tm_value);
    EXPECT_EQ(tm_value.tm_year, 126);
    EXPECT_EQ(tm_value.tm_mon, 7);
    // Set to 0 by the conversion, not computed: 18 August 2026 is a Tuesday, which would be 2.
    EXPECT_EQ(tm_value.tm_wday, 0);
    EXPECT_EQ(tm_value.tm_isdst, 0);
    EXPECT_EQ(zb::covert_to_system_time(tm_value), 1787057468000000LL);
    // Out-of-range members are normalised on a copy only.
    tm_value.tm_sec = 68;
    EXPECT_EQ(zb::covert_to_system_time(tm_value), 1787057528000000LL);
    EXPECT_EQ(tm_value.tm_sec, 68);

    zb::date_and_time back;
    back.millisecond = 5;
    zb::convert_tm_to_date_time(tm_value, back);
    expect_record(back, 2026, 8, 18, 12, 51, 68, 0, 0);

    zb::date_and_time now;
    ASSERT_TRUE(zb::get_cur_date_time(now));
    EXPECT_GE(now.year, 2024u);
}

TEST(system_clock, elapsed_time_before_any_start_is_time_since_epoch) {
    const std::uint64_t saved = zb::s_start_time_mks.load();
    zb::s_start_time_mks.store(0);
    // With the start mark at 0 the reading is wall time, so it must lie between two wall readings
    // taken around it.
    const std::uint64_t before = zb::get_global_time();
    const std::uint64_t reading = zb::get_system_time();
    const std::uint64_t after = zb::get_global_time();
    zb::s_start_time_mks.store(saved);
    EXPECT_GE(reading, before);
    EXPECT_LE(reading, after);
}

TEST(system_clock, elapsed_time_counts_from_the_start_and_never_wraps) {
    zb::init_system_time();
    EXPECT_NE(zb::s_start_time_mks.load(), 0u);
    const std::uint64_t first = zb::get_system_time();
    EXPECT_LT(first, 5000000u);
    const std::uint64_t second = zb::get_system_time();
    EXPECT_GE(second, first);
    EXPECT_GE(zb::get_system_time_sec(), static_cast<double>(first) / 1e6);

    // A wall clock that now reads earlier than the recorded start (a step
    // back) must not turn elapsed time into a huge value.
    const std::uint64_t saved = zb::s_start_time_mks.load();
    // Puts the wall start one hour ahead. Elapsed time comes from the steady clock and the mark is
    // only tested for 0, so the reading still continues from the second one.
    zb::s_start_time_mks.store(zb::get_global_time() + 3600000000ull);
    const std::uint64_t third = zb::get_system_time();
    zb::s_start_time_mks.store(saved);
    EXPECT_GE(third, second);
    EXPECT_LT(third, 5000000u);
}

}  // namespace
