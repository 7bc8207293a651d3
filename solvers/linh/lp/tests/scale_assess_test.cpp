/*
 * Checks how assessExcessiveObjectiveBoundScaling judges the cost and bound ranges of an LP and
 * which powers of two it suggests. The exponents already applied go in through HgUserScaleData and
 * the suggestions come back in the same struct, while ranges and advice go to the log held by
 * linh_log_root. The table test compares both outputs; the other two pin the wording for an
 * automatic objective scale and the early exit for an LP without rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/linh/lp/HgScaleAssess.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// Each case is an LP with two columns and one row whose two entries are both matrix_value. With
// types empty, integrality_ stays empty and the columns count as continuous.
struct assess_case {
    const char* name;
    std::vector<double> cost;
    std::vector<double> upper;
    std::vector<HgVarType> types;
    double matrix_value;
    int applied_objective;
    int applied_bound;
    // A suggestion replaces the applied exponent and is not added to it: costs still at 1e8 under
    // an applied 3 need seven more halvings, so the result is 3 - 7 = -4.
    int suggested_objective;
    int suggested_bound;
    std::vector<const char*> lines;
    // Fragments, not whole lines, so that "Consider" rules out each form of advice at once.
    std::vector<const char*> absent;
};

TEST(linh_scale_assess, ranges_are_reported_and_power_of_two_scalings_suggested) {
    // 1e8 gets the exponent -7: 1e8 / 2^7 = 781250 is below 1e6, while 1e8 / 2^6 = 1562500 is not.
    // Likewise 1e-5 * 2^4 = 1.6e-4 passes 1e-4, while 2^3 gives 8e-5. The log rounds these factors
    // to 1e-2 and 1e+1. An integer cost moves with the bound exponent, so in that case 1e8 already
    // drops to 781250 and the objective needs no exponent of its own. Zero and infinite values
    // stay out of the ranges, hence min = inf, max = -inf.
    const assess_case cases[] = {
        {"moderate",
         {1, 2},
         {10, 10},
         {},
         1,
         0,
         0,
         0,
         0,
         {" Coeffic ranges : Matrix values: {min = 1.000000, max = 1.000000}; Cost: {min = 1.000000, max = 2.000000}; "
          "Bound: {min = 10.000000, max = 10.000000}; RHS: {min = 1.000000, max = 1.000000};"},
         {"Consider", "excessively"}},
        {"large continuous bound",
         {1, 1},
         {1e8, 1},
         {},
         1,
         0,
         0,
         0,
         -7,
         {"Problem has some excessively large column bounds",
          "   Consider scaling the    bounds by 1e-2, or setting the user_bound_scale option to -7"},
         {"Consider scaling the objective"}},
        {"large integer bound does not drive the bounds",
         {1, 1},
         {1e8, 1},
         {HgVarType::kInteger, HgVarType::kContinuous},
         1,
         0,
         0,
         0,
         0,
         {"Problem has some excessively large column bounds"},
         {"Consider"}},
        {"integer costs move with the suggested bound scaling",
         {1e8, 1},
         {1, 1e8},
         {HgVarType::kInteger, HgVarType::kContinuous},
         1,
         0,
         0,
         0,
         -7,
         {"Problem has some excessively large costs"},
         {"Consider scaling the objective"}},
        {"objective already scaled",
         {1e8, 1},
         {1, 1},
         {},
         1,
         3,
         0,
         -4,
         0,
         {"Assessing costs and bounds after applying user_objective_scale option value of 3",
          "User-scaled problem has some excessively large costs",
          "   Consider setting the user_objective_scale option to -4"},
         {"scaling the objective by"}},
        {"infinite matrix values",
         {1, 1},
         {1, 1},
         {},
         kInf,
         0,
         0,
         0,
         0,
         {" Coeffic ranges : Matrix values: {min = inf, max = -inf}; Cost: {min = 1.000000, max = 1.000000}; Bound: "
          "{min = 1.000000, max = 1.000000}; RHS: {min = 1.000000, max = 1.000000};"},
         {}},
        {"small and infinite costs",
         {1e-5, kInf},
         {1, 1},
         {},
         1,
         0,
         0,
         4,
         0,
         {"Problem has some excessively small costs",
          "   Consider scaling the objective by 1e+1, or setting the user_objective_scale option to 4"},
         {"excessively large costs"}},
    };
    for (const auto& c : cases) {
        // A new log for each case keeps one case's advice from satisfying or breaking the checks
        // of the next.
        testing::linh_log_root root;
        root.log_dev_level = 1;
        HgModel model;
        model.lp_ = denseLp(c.cost, {0, 0}, c.upper, {1}, {kInf}, {{c.matrix_value, c.matrix_value}});
        model.lp_.integrality_ = c.types;
        HgUserScaleData data;
        data.user_objective_scale = c.applied_objective;
        data.user_bound_scale = c.applied_bound;
        assessExcessiveObjectiveBoundScaling(root.options, model, data);
        EXPECT_EQ(data.suggested_user_objective_scale, c.suggested_objective) << c.name;
        EXPECT_EQ(data.suggested_user_bound_scale, c.suggested_bound) << c.name;
        for (const char* line : c.lines) EXPECT_TRUE(root.log().contains(line)) << c.name << ": " << line;
        for (const char* part : c.absent) EXPECT_FALSE(root.log().contains_part(part)) << c.name << ": " << part;
    }
}

// The share of the objective scale the solver chose itself is called
// automatic: the user set no option for it.
TEST(linh_scale_assess, an_automatic_objective_scale_is_not_called_the_users) {
    const struct {
        // The total exponent, automatic share included: 13 with 10 automatic leaves 3 for the
        // user's option, and 10 with 10 leaves 0, so the option is not mentioned.
        int user;
        int automatic;
        const char* line;
    } cases[] = {
        {10, 10, "Assessing costs and bounds after applying the automatic objective scale of 10 (costs times 2^10)"},
        {13, 10,
         "Assessing costs and bounds after applying user_objective_scale option value of 3 and the automatic objective "
         "scale of 10 (costs times 2^10)"},
    };
    for (const auto& c : cases) {
        testing::linh_log_root root;
        HgModel model;
        model.lp_ = denseLp({1, 1}, {0, 0}, {1, 1}, {1}, {kInf}, {{1, 1}});
        HgUserScaleData data;
        data.user_objective_scale = c.user;
        data.automatic_objective_scale = c.automatic;
        assessExcessiveObjectiveBoundScaling(root.options, model, data);
        EXPECT_TRUE(root.log().contains(c.line)) << c.line;
    }
}

TEST(linh_scale_assess, a_model_without_rows_is_not_assessed) {
    testing::linh_log_root root;
    HgModel model;
    model.lp_ = denseLp({1e9}, {0}, {1e9}, {}, {}, {});
    HgUserScaleData data;
    // Sentinels: finding 99 afterwards shows that the call wrote neither field, although 1e9 as
    // cost and bound is larger than the values that draw advice in the table test.
    data.suggested_user_objective_scale = 99;
    data.suggested_user_bound_scale = 99;
    assessExcessiveObjectiveBoundScaling(root.options, model, data);
    EXPECT_EQ(data.suggested_user_objective_scale, 99);
    EXPECT_EQ(data.suggested_user_bound_scale, 99);
    EXPECT_FALSE(root.log().contains_part("Coeffic ranges"));
}

}  // namespace
}  // namespace linh
