// Options files: reading settings line by line, and writing the option set
// as an options file, a Markdown reference or log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/util/HgOptionsFile.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

// One options file and what loading it into fresh options must leave behind. A time_limit of
// kHgInf or a threads of 0 means the option kept its default, as the empty_file row shows.
struct load_case {
    // Used as the test name suffix, so it must be unique and made of letters, digits and
    // underscores.
    const char* id;
    std::string text;
    HgLoadOptionsStatus status;
    double time_limit;  // afterwards
    int threads;
    const char* error;  // the last error logged, or null
};

class linh_options_file_load : public ::testing::TestWithParam<load_case> {};

// Loading is not undone on failure: values are compared for failing rows too, because settings
// from lines before the bad one stay in force.
TEST_P(linh_options_file_load, applies_lines_until_the_first_it_cannot) {
    const load_case& c = GetParam();
    testing::linh_log_root root;
    zb::testing::temp_dir dir("linh_options_file");
    const std::string path = dir / "options.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << c.text;
    HgOptions options;
    EXPECT_EQ(loadOptionsFromFile(root.options, options, path), c.status);
    EXPECT_EQ(options.time_limit, c.time_limit);
    EXPECT_EQ(options.threads, c.threads);
    const std::vector<std::string> errors = root.log().get_recent_errors();
    if (c.error == nullptr) {
        EXPECT_TRUE(errors.empty());
    } else {
        ASSERT_FALSE(errors.empty());
        // Only the last error is compared, so a row may log others before it.
        EXPECT_EQ(errors.back(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, linh_options_file_load,
    ::testing::Values(
        load_case{"empty_file", "", HgLoadOptionsStatus::kOk, kHgInf, 0, nullptr},
        load_case{"comments_and_empty_lines", "# time_limit = 3\n\n#x\n", HgLoadOptionsStatus::kOk, kHgInf, 0, nullptr},
        load_case{"blanks_and_quotes_fall_away", "  'time_limit' =\t \"60\" \nthreads=2", HgLoadOptionsStatus::kOk, 60,
                  2, nullptr},
        load_case{"crlf_lines", "# note\r\ntime_limit = 5\r\nthreads = 3\r\n", HgLoadOptionsStatus::kOk, 5, 3, nullptr},
        load_case{"bad_line_two_keeps_line_one", "time_limit = 7\nthreads 4\nthreads = 5\n",
                  HgLoadOptionsStatus::kError, 7, 0, "Error on line 2 of options file."},
        load_case{"equals_sign_last", "time_limit =", HgLoadOptionsStatus::kError, kHgInf, 0,
                  "Error on line 1 of options file."},
        load_case{"cr_only_line_is_not_empty", "time_limit = 5\r\n\r\n", HgLoadOptionsStatus::kError, 5, 0,
                  "Error on line 2 of options file."},
        load_case{"blank_before_hash_is_no_comment", "time_limit = 1\n # c\n", HgLoadOptionsStatus::kError, 1, 0,
                  "Error on line 2 of options file."},
        load_case{"blank_after_equals_hands_empty_value", "threads = ", HgLoadOptionsStatus::kError, kHgInf, 0,
                  "Cannot read value <> for option <threads>"},
        load_case{"unknown_option", "no_such_option = 1\n", HgLoadOptionsStatus::kError, kHgInf, 0,
                  "Cannot read value <1> for option <no_such_option>"},
        load_case{"name_is_case_sensitive", "Time_Limit = 1\n", HgLoadOptionsStatus::kError, kHgInf, 0,
                  "Cannot read value <1> for option <Time_Limit>"},
        load_case{"value_out_of_bounds", "time_limit = -1\n", HgLoadOptionsStatus::kError, kHgInf, 0,
                  "Cannot read value <-1> for option <time_limit>"},
        load_case{"value_not_a_number", "time_limit = fast\n", HgLoadOptionsStatus::kError, kHgInf, 0,
                  "Cannot read value <fast> for option <time_limit>"}),
    [](const ::testing::TestParamInfo<load_case>& param_info) { return std::string(param_info.param.id); });

TEST(linh_options_file, no_name_or_no_file) {
    testing::linh_log_root root;
    HgOptions options;
    // An empty name is not an error: it has its own status and logs nothing, unlike a path that
    // cannot be opened.
    EXPECT_EQ(loadOptionsFromFile(root.options, options, ""), HgLoadOptionsStatus::kEmpty);
    EXPECT_TRUE(root.log().entries().empty());
    EXPECT_EQ(loadOptionsFromFile(root.options, options, "/nonexistent/linh/options"), HgLoadOptionsStatus::kError);
    EXPECT_EQ(root.log().get_recent_errors(), std::vector<std::string>{"Options file not found"});
}

// Writes the options in the given form to a temporary file and returns the file's contents. Forms
// that report through the log give an empty string here, and their lines are found in the log of
// the caller's root.
std::string report(const HgOptions& options, const HgLogOptions& log_options, bool deviations, HgFileType type) {
    zb::testing::temp_dir dir("linh_options_report");
    const std::string path = dir / "report.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    // An ASSERT macro would return without a value, which does not compile in a function returning
    // a string.
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(writeOptionsToFile(file, log_options, options.records, deviations, type), HgStatus::kOk);
    // Closing flushes the buffered text, so it has to come before the file is read.
    std::fclose(file);
    return zb::testing::read_bytes(path);
}

TEST(linh_options_report, full_file_documents_options_that_are_not_advanced_and_reads_back) {
    testing::linh_log_root root;
    HgOptions options;
    options.time_limit = 60;
    options.threads = 3;
    const std::string text = report(options, root.options, false, HgFileType::kFullText);
    // The leading newline pins the description to the start of a line. The comment lines give
    // type, range and default, and the setting itself follows.
    EXPECT_NE(text.find("\n# Switches all solver output on or off\n# [type: bool, advanced: false, range: {false, "
                        "true}, default: true]\noutput_flag = true\n"),
              std::string::npos);
    // The default stays inf in the comment while the setting shows the current value, 60.
    EXPECT_NE(text.find("# [type: double, advanced: false, range: [0, inf], default: inf]\ntime_limit = 60\n"),
              std::string::npos);
    // An empty string is written with the blank after the equals sign. That blank matters for
    // reading back, since a line ending in the sign itself is refused.
    EXPECT_NE(text.find("\nlog_file = \n"), std::string::npos);
    EXPECT_EQ(text.find("debug_level"), std::string::npos);
    EXPECT_EQ(text.find("log_dev_level"), std::string::npos);
    EXPECT_TRUE(root.log().entries().empty());

    zb::testing::temp_dir dir("linh_options_report");
    std::ofstream(dir / "all.txt") << text;
    HgOptions read;
    // Loading the whole text shows that each written line, the comments and empty values included,
    // is in a form the reader accepts.
    EXPECT_EQ(loadOptionsFromFile(root.options, read, dir / "all.txt"), HgLoadOptionsStatus::kOk);
    EXPECT_EQ(read.time_limit, 60);
    EXPECT_EQ(read.threads, 3);
    EXPECT_TRUE(root.log().problems().empty());
}

TEST(linh_options_report, markdown_escapes_names_and_builds_anchors) {
    testing::linh_log_root root;
    HgOptions options;
    const std::string text = report(options, root.options, false, HgFileType::kMarkdown);
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the heading.
    EXPECT_EQ(text.rfind("# [List of options](@id option-definitions)\n", 0), 0u);
    // The name appears in two forms: underscores are escaped in the title but turned into hyphens
    // in the anchor.
    EXPECT_NE(text.find("## [time\\_limit](@id option-time-limit)\n- Time limit (seconds)\n- Type: double\n- Range: "
                        "[0, inf]\n- Default: inf\n"),
              std::string::npos);
}

TEST(linh_options_report, log_form_reports_deviations_only_when_asked) {
    testing::linh_log_root root;
    HgOptions options;
    options.time_limit = 60;
    // With this value log_file is not reported as a deviation, so time_limit is the only line
    // expected below.
    options.log_file = kHgRunLogFile;
    // The file stays empty because this form sends its lines to the log.
    EXPECT_EQ(report(options, root.options, true, HgFileType::kNone), "");
    EXPECT_EQ(root.log().lines_with("Set option"), std::vector<std::string>{"Set option time_limit to 60"});
    root.log().reset();
    options.log_file = "other.log";
    // NaN compares unequal to everything, itself included, and must still count as a deviation
    // from the default.
    options.time_limit = std::nan("");
    report(options, root.options, true, HgFileType::kLp);
    // Lines follow the order of the option records, not of the assignments above, and string
    // values are put in angle brackets.
    EXPECT_EQ(root.log().lines_with("Set option"),
              (std::vector<std::string>{"Set option time_limit to nan", "Set option log_file to <other.log>"}));
    root.log().reset();
    options.log_file = kHgRunLogFile;
    // Without the deviations filter, options at their default are logged too, such as output_flag.
    // A log_file of kHgRunLogFile and debug_level are still left out.
    report(options, root.options, false, HgFileType::kMps);
    EXPECT_FALSE(root.log().contains_part("log_file"));
    EXPECT_TRUE(root.log().contains("Set option output_flag to true"));
    EXPECT_FALSE(root.log().contains_part("debug_level"));
}

}  // namespace
}  // namespace linh
