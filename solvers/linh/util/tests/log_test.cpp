/*
 * These tests check which messages reach the log and at what level, where long or newline-ended
 * text is cut, and how small text helpers format their values. Each log test builds its own
 * linh_log_root, whose constructor installs a capturing log manager and starts a run. The test
 * then flips switches or parameters, calls the logging functions and looks at the captured
 * entries. Parameter changes take effect only at the next hgLogStartRun, while the switches behind
 * the options can be changed at once. The text helper tests need no root.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using zb::logs::level_type;

// One message through hgLogUser or hgLogDev under given settings, and the
// level it should reach the log with (unknown: it must not reach the log).
struct filter_case {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    bool developer;
    bool output_flag;
    bool log_to_console;
    // False leaves log_stream as the fixture set it up.
    bool stream_is_stdout;
    bool callback_set;
    // Kept apart from callback_set because a registered callback opens the log only while it is
    // active.
    bool callback_active;
    int dev_level;
    HgLogType type;
    level_type expected;
};

class linh_log_filters : public ::testing::TestWithParam<filter_case> {};

TEST_P(linh_log_filters, message_reaches_the_log_only_when_every_switch_allows_it) {
    const filter_case& c = GetParam();
    testing::linh_log_root root;
    // The options hold pointers to these members, so writing them after construction is enough to
    // change the filter.
    root.output_flag = c.output_flag;
    root.log_to_console = c.log_to_console;
    root.log_dev_level = c.dev_level;
    if (c.stream_is_stdout) root.options.log_stream = stdout;
    // The callback does nothing, so an entry in the log can only come from the logging function
    // itself.
    if (c.callback_set)
        root.options.user_callback = [](int, const std::string&, const HgCallbackOutput*, HgCallbackInput*, void*) {};
    root.options.user_callback_active = c.callback_active;
    if (c.developer) {
        hgLogDev(root.options, c.type, "value %d\n", 7);
    } else {
        hgLogUser(root.options, c.type, "value %d\n", 7);
    }
    const auto entries = root.log().entries();
    if (c.expected == level_type::unknown) {
        EXPECT_TRUE(entries.empty());
        return;
    }
    ASSERT_EQ(entries.size(), 1u);
    // The format ends in a newline, which the log entry must not carry.
    EXPECT_EQ(entries[0].text, "value 7");
    EXPECT_EQ(entries[0].level, c.expected);
    EXPECT_EQ(entries[0].module, zb::logs::module_type::linh);
}

// Doubles as the mark for "no entry expected" in the table below.
constexpr level_type kNone = level_type::unknown;
constexpr HgLogType kInfo = HgLogType::kInfo;

// Rows differ in few settings, so a failing one points at its switch. With log_to_console off, a
// stdout stream still lets a user message through but not a developer one. Developer messages need
// a level of at least 1, and detailed or verbose ones are dropped even at level 3, on both paths.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_log_filters,
    ::testing::Values(
        filter_case{"user_info", false, true, true, false, false, false, 0, kInfo, level_type::info},
        filter_case{"user_warning", false, true, true, false, false, false, 0, HgLogType::kWarning,
                    level_type::warning},
        filter_case{"user_error", false, true, true, false, false, false, 0, HgLogType::kError, level_type::error},
        filter_case{"user_detailed", false, true, true, false, false, false, 3, HgLogType::kDetailed, kNone},
        filter_case{"user_verbose", false, true, true, false, false, false, 3, HgLogType::kVerbose, kNone},
        filter_case{"user_unknown_type", false, true, true, false, false, false, 0, static_cast<HgLogType>(6), kNone},
        filter_case{"user_output_off", false, false, true, false, false, false, 3, HgLogType::kError, kNone},
        filter_case{"user_no_output", false, true, false, false, false, false, 0, kInfo, kNone},
        filter_case{"user_stdout_stream", false, true, false, true, false, false, 0, kInfo, level_type::info},
        filter_case{"user_active_callback", false, true, false, false, true, true, 0, kInfo, level_type::info},
        filter_case{"user_inactive_callback", false, true, false, false, true, false, 0, kInfo, kNone},
        filter_case{"dev_level_0", true, true, true, false, false, false, 0, HgLogType::kError, kNone},
        filter_case{"dev_info", true, true, true, false, false, false, 1, kInfo, level_type::info},
        filter_case{"dev_warning", true, true, true, false, false, false, 2, HgLogType::kWarning, level_type::warning},
        filter_case{"dev_error", true, true, true, false, false, false, 3, HgLogType::kError, level_type::error},
        filter_case{"dev_detailed_level_2", true, true, true, false, false, false, 2, HgLogType::kDetailed, kNone},
        filter_case{"dev_detailed_level_3", true, true, true, false, false, false, 3, HgLogType::kDetailed, kNone},
        filter_case{"dev_verbose_level_3", true, true, true, false, false, false, 3, HgLogType::kVerbose, kNone},
        filter_case{"dev_output_off", true, false, true, false, false, false, 3, kInfo, kNone},
        filter_case{"dev_stdout_stream", true, true, false, true, false, false, 1, kInfo, kNone},
        filter_case{"dev_inactive_callback", true, true, false, false, true, false, 1, kInfo, kNone}),
    [](const ::testing::TestParamInfo<filter_case>& param_info) { return std::string(param_info.param.name); });

TEST(linh_log, trailing_newline_and_length_limits) {
    testing::linh_log_root root;
    // Just one trailing newline is removed, so "two\n\n" keeps its first. An empty message still
    // makes an entry, with empty text.
    const std::pair<std::string, std::string> cases[] = {
        {"one\n", "one"}, {"two\n\n", "two\n"}, {"", ""}, {"none", "none"}};
    for (const auto& [message, logged] : cases) {
        // Without the reset, entries of earlier rounds would add to the count checked below.
        root.log().reset();
        hgLogUser(root.options, HgLogType::kInfo, "%s", message.c_str());
        ASSERT_EQ(root.log().entries().size(), 1u) << message;
        EXPECT_EQ(root.log().entries()[0].text, logged) << message;
    }
    root.log().reset();
    // A long message is cut, not dropped: of 3000 characters 2042 arrive.
    hgLogUser(root.options, HgLogType::kInfo, "%s", std::string(3000, 'x').c_str());
    EXPECT_EQ(root.log().entries().at(0).text, std::string(2042, 'x'));
}

TEST(linh_log, system_switch_is_read_once_per_run) {
    testing::linh_log_root root;
    // The fixture's constructor has already started a run with the switch on, so this write has no
    // effect until the next hgLogStartRun.
    ASSERT_TRUE(root.params().set_bool(kLinhOutputFlagParam, false));
    hgLogUser(root.options, HgLogType::kError, "still on\n");
    EXPECT_TRUE(root.log().contains("still on"));

    hgLogStartRun();
    hgLogUser(root.options, HgLogType::kError, "off\n");
    // The inner_log calls take no options, yet they obey the same per-run switch.
    inner_log_e("off too");
    EXPECT_FALSE(root.log().contains("off"));
    EXPECT_FALSE(root.log().contains("off too"));

    // The parameter must be set before the run starts, since the run keeps the value it read.
    ASSERT_TRUE(root.params().set_bool(kLinhOutputFlagParam, true));
    hgLogStartRun();
    inner_log_w("on again");
    EXPECT_EQ(root.log().level_of("on again"), level_type::warning);
}

TEST(linh_log, debug_hook_and_verbose_reports_write_nothing) {
    testing::linh_log_root root;
    // The highest developer level in these tests, so the silence below does not come from a level
    // of 0.
    root.log_dev_level = 3;
    inner_log_d("debug text");
    hgReportLogOptions(root.options);
    // Null options are accepted and the text is dropped. The same call with options, further down,
    // does log.
    hgReportDevInfo(nullptr, "no options");
    EXPECT_TRUE(root.log().entries().empty());
    hgReportDevInfo(&root.options, "dev line");
    // A null stream drops the text even though the options would allow it, while stderr is turned
    // into a log entry.
    hgFprintfString(nullptr, root.options, "no stream");
    hgFprintfString(stderr, root.options, "file line");
    EXPECT_TRUE(root.log().contains("dev line"));
    EXPECT_TRUE(root.log().contains("file line"));
    EXPECT_FALSE(root.log().contains("no stream"));
}

TEST(linh_log, file_printer_writes_files_and_logs_the_console_streams) {
    testing::linh_log_root root;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    hgFprintfString(file, root.options, "first line\n");
    hgFprintfString(file, root.options, "second\n");
    hgFprintfString(stdout, root.options, "to the log\n");
    // A stream open for update needs a repositioning call between writing and reading, and the
    // read must start at the first byte.
    std::rewind(file);
    char buffer[64] = {};
    // Reads at most 63 bytes. The two lines take 11 + 7 = 18, so the whole file fits.
    const size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, length), "first line\nsecond\n");
    // One entry for three calls: text for a real file stays out of the log, and text for stdout
    // goes there.
    EXPECT_EQ(root.log().entries().size(), 1u);
    EXPECT_TRUE(root.log().contains("to the log"));
}

TEST(linh_log, cleared_options_are_silent) {
    testing::linh_log_root root;
    // Clearing must silence even a user error, which the user_error row above lets through.
    root.options.clear();
    hgLogUser(root.options, HgLogType::kError, "nothing\n");
    hgLogDev(root.options, HgLogType::kError, "nothing\n");
    EXPECT_TRUE(root.log().entries().empty());
}

TEST(linh_text, double_to_string_takes_its_digits_from_the_tolerance) {
    const double inf = std::numeric_limits<double>::infinity();
    // The tolerance sets the significant digits: 2/3 at 1e-3 gives three, "0.667". A value smaller
    // than the tolerance, such as 1e-12 at 1e-10, prints as "0", and trailing zeros are left off.
    const std::tuple<double, double, std::string> cases[] = {{123.456, 1e-10, "123.456"}, {1e-12, 1e-10, "0"},
                                                             {inf, 1e-10, "inf"},         {-inf, 1e-10, "-inf"},
                                                             {2.0 / 3.0, 1e-3, "0.667"},  {0.0, 1e-7, "0"}};
    for (const auto& [value, tolerance, text] : cases) {
        EXPECT_EQ(std::string(hgDoubleToString(value, tolerance).data()), text) << value;
    }
}

TEST(linh_text, formatting_helpers) {
    // The second argument is a field width. At 1 or -1 a single letter is given; a width of 2
    // still yields the whole word. Positive widths pad on the left, negative ones on the right.
    EXPECT_EQ(hgBoolToString(true, 1), "T");
    EXPECT_EQ(hgBoolToString(false, -1), "F");
    EXPECT_EQ(hgBoolToString(false, 2), "false");
    EXPECT_EQ(hgBoolToString(true, 5), " true");
    EXPECT_EQ(hgBoolToString(true, -5), "true ");
    EXPECT_EQ(hgBoolToString(false, 5), "false");
    EXPECT_EQ(hgFormatToString("%d-%s", 4, "x"), "4-x");
    // The result is cut at 1023 characters, so longer text needs another way.
    EXPECT_EQ(hgFormatToString("%s", std::string(1500, 'y').c_str()).size(), 1023u);
    // Seconds are truncated, not rounded.
    EXPECT_EQ(hgTimeSecondToString(12.9), "12s");
    EXPECT_EQ(hgTimeToString(-0.5), "0");
    EXPECT_EQ(hgInsertMdEscapes("a_b_c"), "a\\_b\\_c");
    EXPECT_EQ(hgInsertMdId("a_b_c"), "a-b-c");
    // The extension is what follows the last dot, and it is empty when there is no dot or nothing
    // after it. Slashes are not looked at, so a dot in a directory name counts too, as in
    // "a/b.c/d".
    EXPECT_EQ(getFilenameExt("model.mps.gz"), "gz");
    EXPECT_EQ(getFilenameExt("model"), "");
    EXPECT_EQ(getFilenameExt("model."), "");
    EXPECT_EQ(getFilenameExt("a/b.c/d"), "c/d");
}

}  // namespace
}  // namespace linh
