/*
 * Checks how solver statuses are named, merged and traced, and how debug grades turn into
 * statuses. Plain integers are cast to the two enum types, so values without a name can be tried
 * too. The tracing test shares one linh_log_root between calls: log_dev_level decides whether a
 * trace is written, and the log is read back after the call, so it has to be reset before a later
 * check for silence.
 */
#include <gtest/gtest.h>

#include "solvers/linh/util/HgDebug.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

HgStatus status(int value) { return static_cast<HgStatus>(value); }
HgDebugStatus debug(int value) { return static_cast<HgDebugStatus>(value); }

TEST(linh_status, texts_name_the_three_statuses_and_nothing_else) {
    EXPECT_EQ(hgStatusToString(HgStatus::kOk), "OK");
    EXPECT_EQ(hgStatusToString(HgStatus::kWarning), "Warning");
    EXPECT_EQ(hgStatusToString(HgStatus::kError), "Error");
    EXPECT_EQ(hgStatusToString(status(2)), "Unrecognised LINH Solver status");
}

struct worse_case {
    int a, b, expected;
};

TEST(linh_status, worse_status_orders_error_over_warning_over_ok_and_drops_unknown_values) {
    // Severity runs -1, then 1, then 0, so neither a plain minimum nor a plain maximum passes: {0,
    // 1} must give 1 and {-1, 1} must give -1. The value 2 loses even to 0.
    const worse_case cases[] = {{1, -1, -1}, {-1, 0, -1}, {0, 1, 1}, {0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {-1, 1, -1}};
    for (const worse_case& c : cases) {
        EXPECT_EQ(worseStatus(status(c.a), status(c.b)), status(c.expected)) << c.a << " " << c.b;
        // The swapped call shows that the result does not depend on argument order.
        EXPECT_EQ(worseStatus(status(c.b), status(c.a)), status(c.expected)) << c.b << " " << c.a;
    }
}

TEST(linh_status, interpret_call_status_traces_every_call_status_but_ok_in_the_developer_log) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    EXPECT_EQ(interpretCallStatus(root.options, HgStatus::kOk, HgStatus::kWarning, "assessLp"), HgStatus::kWarning);
    EXPECT_TRUE(root.log().entries().empty());

    // The unknown value 3 is traced but takes no part in the merge, so kOk comes back.
    EXPECT_EQ(interpretCallStatus(root.options, status(3), HgStatus::kOk, "solveLpIpt"), HgStatus::kOk);
    EXPECT_TRUE(root.log().contains("solveLpIpt return of HgStatus::Unrecognised LINH Solver status"));
    EXPECT_EQ(interpretCallStatus(root.options, HgStatus::kError, HgStatus::kWarning, "solveLpSimplex"),
              HgStatus::kError);
    // The trace is logged as a warning even when the status it reports is an error.
    EXPECT_EQ(root.log().level_of("solveLpSimplex return of HgStatus::Error"), zb::logs::level_type::warning);

    root.log().reset();
    // Level 0 silences the trace while the merged status stays the same.
    root.log_dev_level = 0;
    EXPECT_EQ(interpretCallStatus(root.options, HgStatus::kWarning, HgStatus::kOk, "assessLp"), HgStatus::kWarning);
    EXPECT_TRUE(root.log().entries().empty());
}

TEST(linh_debug_status, converts_warning_and_error_grades_and_treats_the_rest_as_ok) {
    // Grades 2 and 3 become warnings and 4 to 6 errors. The mapping is not a threshold: 7 lies
    // above the error grades and still gives kOk.
    const std::pair<int, HgStatus> cases[] = {{0, HgStatus::kOk},    {1, HgStatus::kOk},      {-1, HgStatus::kOk},
                                              {7, HgStatus::kOk},    {2, HgStatus::kWarning}, {3, HgStatus::kWarning},
                                              {4, HgStatus::kError}, {5, HgStatus::kError},   {6, HgStatus::kError}};
    for (const auto& [grade, expected] : cases) EXPECT_EQ(debugDebugToHgStatus(debug(grade)), expected) << grade;
}

TEST(linh_debug_status, worse_grade_is_the_larger_and_vector_sizes_compare_as_int) {
    EXPECT_EQ(debugWorseStatus(debug(4), debug(2)), debug(4));
    EXPECT_EQ(debugWorseStatus(debug(2), debug(4)), debug(4));
    EXPECT_EQ(debugWorseStatus(HgDebugStatus::kNotChecked, HgDebugStatus::kOk), HgDebugStatus::kOk);
    EXPECT_TRUE(debugVectorRightSize(std::vector<double>{}, 0));
    EXPECT_FALSE(debugVectorRightSize(std::vector<int>{1, 2, 3}, 4));
    EXPECT_TRUE(debugVectorRightSize(std::vector<int>{1, 2, 3}, 3));
}

}  // namespace
}  // namespace linh
