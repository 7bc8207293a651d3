// Status texts and the text dump of the interior point result record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

#include "solvers/linh/ipt/info.h"

namespace linh::ipt {
namespace {

struct StatusCase {
    int status;
    const char* text;
};

class StatusStringTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusStringTest, GivesTheStatusText) { EXPECT_EQ(StatusString(GetParam().status), GetParam().text); }

// "unknown" is the answer for numbers that are no status, such as 1001 and -1, and also for the
// user interrupt status.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusStringTest,
    ::testing::Values(StatusCase{IPT_STATUS_not_run, "not run"}, StatusCase{IPT_STATUS_primal_infeas, "primal infeas"},
                      StatusCase{IPT_STATUS_user_interrupt, "unknown"}, StatusCase{IPT_STATUS_time_limit, "time limit"},
                      StatusCase{IPT_STATUS_debug, "debug"}, StatusCase{IPT_STATUS_solved, "solved"},
                      StatusCase{1001, "unknown"}, StatusCase{IPT_STATUS_out_of_memory, "out of memory"},
                      StatusCase{IPT_STATUS_no_model, "no model"}, StatusCase{-1, "unknown"}));

// Returns the first line in which `prefix` is followed directly by a digit or a minus sign, or an
// empty string. The dump puts no separator between name and value, so this is what keeps
// "info.status" from matching "info.status_ipm". A value printed as nan or inf would not be found.
std::string LineOf(const std::string& dump, const std::string& prefix) {
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() &&
            (line[prefix.size()] == '-' || std::isdigit(static_cast<unsigned char>(line[prefix.size()]))))
            return line;
    return "";
}

// Residuals are expected in scientific form and times in fixed form, both with two decimals. After
// clear the centring fields do not appear at all.
TEST(InfoDump, ClearedRecordStartsWithStatusAndFormatsByField) {
    Info info;
    info.status_ipm = 5;  // overwritten by clear
    info.clear();
    std::ostringstream out;
    out << info;
    const std::string dump = out.str();
    EXPECT_EQ(dump.rfind("info.status0\n", 0), 0u);
    EXPECT_EQ(LineOf(dump, "info.abs_presidual"), "info.abs_presidual0.00e+00");
    EXPECT_EQ(LineOf(dump, "info.time_total"), "info.time_total0.00");
    EXPECT_EQ(dump.find("centring"), std::string::npos);
}

// The line count at the end is exact, so a field added to or removed from the dump needs a new
// number there. The mean fill of 1.234 shows the rounding to two decimals.
TEST(InfoDump, ObjectiveValuesCarryEightDigits) {
    Info info;
    info.pobjval = -2.5;
    info.iter = 12;
    info.mean_fill = 1.234;
    std::ostringstream out;
    out << info;
    const std::string dump = out.str();
    EXPECT_EQ(LineOf(dump, "info.pobjval"), "info.pobjval-2.50000000e+00");
    EXPECT_EQ(LineOf(dump, "info.iter"), "info.iter12");
    EXPECT_EQ(LineOf(dump, "info.mean_fill"), "info.mean_fill1.23");
    // every field but the two centring ones: one line each
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 71);
}

}  // namespace
}  // namespace linh::ipt
