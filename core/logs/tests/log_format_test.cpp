/*
 * Checks the text builders for log lines from the smallest part to the whole: elapsed time, date
 * and thread marker first, then the console, file and syslog layouts. The layout tests start from
 * the same sample_parts() and change only what they examine, so differences between expected
 * strings come from the layout. Fixed times and ids allow exact comparison instead of patterns.
 */
#include "core/logs/log_format.h"

#include <gtest/gtest.h>

#include <string>

namespace zb::logs {
namespace {

// Uses day as a count of full days, not as a calendar day. It has to be set even for zero, because
// a fresh date_and_time starts at day 1, which would show as "1d.".
date_and_time duration(unsigned days, unsigned hours, unsigned minutes, unsigned seconds, int ms) {
    date_and_time d;
    d.day = static_cast<std::uint8_t>(days);
    d.hour = static_cast<std::uint8_t>(hours);
    d.minute = static_cast<std::uint8_t>(minutes);
    d.second = static_cast<std::uint8_t>(seconds);
    d.millisecond = ms;
    return d;
}

TEST(log_format, elapsed_time_shows_days_only_when_there_are_any) {
    short_text text;
    format_elapsed_text(text, duration(1, 1, 1, 1, 1));
    EXPECT_STREQ(text.c_str(), "1d.01:01:01.001");
    format_elapsed_text(text, duration(0, 1, 1, 1, 1));
    EXPECT_STREQ(text.c_str(), "01:01:01.001");
    format_elapsed_text(text, duration(0, 0, 0, 1, 234));
    EXPECT_STREQ(text.c_str(), "00:00:01.234");
}

TEST(log_format, elapsed_time_of_a_real_split) {
    // 1 day, 1 hour, 1 minute, 1 second, 1 millisecond and 1 microsecond.
    date_and_time split;
    // The sum is 90,061,001,001 microseconds. The last 1,001 are one millisecond and one
    // microsecond; the latter is too small to show, so the text ends in ".001".
    convert_to_days_and_date_time(86'400'000'000ull + 3'600'000'000ull + 60'000'000ull + 1'000'000ull + 1'001ull,
                                  split);
    short_text text;
    format_elapsed_text(text, split);
    EXPECT_STREQ(text.c_str(), "1d.01:01:01.001");
}

TEST(log_format, date_text_and_its_starting_values) {
    date_and_time date;
    date.year = 2026;
    date.month = 1;
    date.day = 2;
    date.hour = 3;
    date.minute = 4;
    date.second = 5;
    date.millisecond = 67;
    short_text text;
    format_date_text(text, date);
    EXPECT_STREQ(text.c_str(), "2026-01-02_03:04:05.067");
    // A date nobody filled in prints as the first day of year 1, not with zero month and day.
    format_date_text(text, date_and_time{});
    EXPECT_STREQ(text.c_str(), "0001-01-01_00:00:00.000");
}

TEST(log_format, thread_marker_right_aligns_the_id_in_five_columns) {
    short_text text;
    format_thread_marker(text, 17);
    EXPECT_STREQ(text.c_str(), "[th:   17]");
    // Five columns are a minimum: a longer id widens the marker and is not cut.
    format_thread_marker(text, 1234567);
    EXPECT_STREQ(text.c_str(), "[th:1234567]");
}

// thread is left unset, which the layouts treat as no marker at all.
line_parts sample_parts() {
    line_parts parts;
    parts.date = "2026-01-01_00:00:00.000";
    parts.elapsed = "00:00:01.234";
    parts.label = "INFOR";
    parts.module = "core";
    parts.text = "abc";
    parts.function = "set_log_file";
    parts.line = 250;
    return parts;
}

TEST(log_format, console_line_with_and_without_thread_marker) {
    line_parts parts = sample_parts();
    line_string line;
    make_console_line(line, parts);
    EXPECT_STREQ(line.c_str(), "(00:00:01.234){INFOR}|[core] abc");
    parts.thread = "[th:   17]";
    make_console_line(line, parts);
    EXPECT_STREQ(line.c_str(), "(00:00:01.234){INFOR}[th:   17]|[core] abc");
}

TEST(log_format, file_line_layouts) {
    const std::string field = "set_log_file(250)";
    // "set_log_file(250)" has 17 characters, so 80 - 17 = 63 blanks come before it.
    const std::string padded = std::string(80 - field.size(), ' ') + field;
    struct file_case {
        file_line_flags flags;
        std::string expected;
    };
    // Flags are given in the order function, elapsed time, date. With the function off, a single
    // blank takes the place of the 80-column field.
    const file_case cases[] = {
        {{false, true, false}, "(00:00:01.234){INFOR} |[core] abc"},
        {{false, false, false}, "{INFOR} |[core] abc"},
        // The date only ever shows together with the elapsed time.
        {{false, false, true}, "{INFOR} |[core] abc"},
        {{false, true, true}, "[2026-01-01_00:00:00.000](00:00:01.234){INFOR} |[core] abc"},
        {{true, true, false}, "(00:00:01.234){INFOR}" + padded + "|[core] abc"},
        {{true, false, false}, "{INFOR}" + padded + "|[core] abc"},
    };
    for (const file_case& c : cases) {
        line_string line;
        make_file_line(line, sample_parts(), c.flags);
        EXPECT_EQ(line.to_std_string(), c.expected)
            << c.flags.show_function << c.flags.show_elapsed << c.flags.show_date;
    }
    EXPECT_EQ(padded.size(), 80u);
    EXPECT_EQ(padded.find_first_not_of(' '), 63u);
}

TEST(log_format, long_function_field_keeps_its_last_80_characters) {
    line_parts parts = sample_parts();
    const std::string function(90, 'f');  // "fff...f(250)" is 95 characters
    parts.function = function.c_str();
    line_string line;
    make_file_line(line, parts, {true, false, false});
    // Of the 95 characters the first 15 are cut, leaving 75 letters and the five of "(250)".
    // Cutting at the front keeps the line number readable.
    const std::string expected_field = std::string(75, 'f') + "(250)";
    EXPECT_EQ(line.to_std_string(), "{INFOR}" + expected_field + "|[core] abc");
}

TEST(log_format, thread_marker_sits_between_function_field_and_module) {
    line_parts parts = sample_parts();
    parts.thread = "[th:    5]";
    line_string line;
    make_file_line(line, parts, {false, true, false});
    // The blank before the marker is the empty function field, which the console layout does not
    // have.
    EXPECT_STREQ(line.c_str(), "(00:00:01.234){INFOR} [th:    5]|[core] abc");
}

TEST(log_format, syslog_line_has_no_function_and_no_thread) {
    line_parts parts = sample_parts();
    parts.thread = "[th:    5]";
    line_string line;
    make_syslog_line(line, parts);
    // Unlike the file layout, this one takes no flags: date and elapsed time both appear, and no
    // blank precedes the bar.
    EXPECT_STREQ(line.c_str(), "[2026-01-01_00:00:00.000](00:00:01.234){INFOR}|[core] abc");
}

TEST(log_format, lines_end_after_2042_characters) {
    const std::string long_text(3000, 'x');
    line_parts parts = sample_parts();
    parts.text = long_text.c_str();
    line_string line;
    make_console_line(line, parts);
    // The parts before the text take 14 + 7 + 8 = 29 characters, so 2013 of the 3000 x remain.
    // Only the end of the line is lost.
    EXPECT_EQ(line.size(), 2042u);
    EXPECT_EQ(line.to_std_string().substr(0, 26), "(00:00:01.234){INFOR}|[cor");
    make_file_line(line, parts, {true, true, true});
    EXPECT_EQ(line.size(), 2042u);
}

}  // namespace
}  // namespace zb::logs
