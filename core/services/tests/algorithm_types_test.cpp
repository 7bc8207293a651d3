// The printed names of the solvers' result statuses.

#include <gtest/gtest.h>

#include <string>

#include "core/services/algorithm_types.h"

namespace {

using zb::result_status;

struct name_case {
    int value;
    const char* name;
};

// Every status, then values no status has (the int form also takes any
// exit code, in range or not).
const name_case c_names[] = {
    {0, "UNKNOWN"},          {10, "SAT"},           {20, "UNSAT"},         {21, "UNSAT_CORE"},
    {22, "UNSAT_UNBOUNDED"}, {30, "OPTIMUM"},       {101, "ERROR"},        {102, "TIMEOUT"},
    {103, "ABORT"},          {1, "wrong_status"},   {11, "wrong_status"},  {104, "wrong_status"},
    {255, "wrong_status"},   {256, "wrong_status"}, {266, "wrong_status"}, {-1, "wrong_status"},
};

TEST(result_status_name, every_status_and_every_other_value) {
    for (const name_case& c : c_names) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(zb::get_result_status_name(c.value), c.name);
        if (c.value >= 0 && c.value <= 255) {
            EXPECT_STREQ(zb::get_result_status_name(static_cast<result_status>(c.value)), c.name);
        }
    }
}

TEST(result_status_name, aliases_share_the_sat_names) {
    EXPECT_STREQ(zb::get_result_status_name(result_status::feasible), "SAT");
    EXPECT_STREQ(zb::get_result_status_name(result_status::infeasible), "UNSAT");
}

}  // namespace
