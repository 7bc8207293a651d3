/*
 * Checks the records behind the model and the search on their own, with no LP loaded and no search
 * run. The tests write public fields directly where a setter would round the value, and go through
 * the setters where the rounding itself is under test. Where a list and its entries refer to each
 * other by position, both directions are compared.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "solvers/linh/mip/ls_mip/LocalCon.h"
#include "solvers/linh/mip/ls_mip/LocalVar.h"
#include "solvers/linh/mip/ls_mip/ModelCon.h"
#include "solvers/linh/mip/ls_mip/ModelVar.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// upper picks the setter under test, value goes in and stored is what must come out.
struct bound_case {
    const char* id;
    var_type type;
    bool upper;
    double value;
    double stored;
};

class ls_mip_model_var_bounds : public ::testing::TestWithParam<bound_case> {};

TEST_P(ls_mip_model_var_bounds, integral_kinds_round_inward) {
    const bound_case& param = GetParam();
    model_var var("x", 0, false, 1e-6);
    // The variable starts as real, so the type has to be set before the bound; otherwise 2.7 would
    // be stored unrounded.
    var.SetType(param.type);
    const double stored = param.upper ? var.SetUpperBound(param.value) : var.SetLowerBound(param.value);
    EXPECT_EQ(stored, param.stored);
    EXPECT_EQ(param.upper ? var.upperBound : var.lowerBound, param.stored);
}

// Rounding knows no tolerance: an upper bound of 0.999 on a binary drops to 0 and is not taken as
// 1.
INSTANTIATE_TEST_SUITE_P(bounds, ls_mip_model_var_bounds,
                         ::testing::Values(bound_case{"integer_upper", integer, true, 2.7, 2.0},
                                           bound_case{"real_upper", real, true, 2.7, 2.7},
                                           bound_case{"integer_lower", integer, false, 0.2, 1.0},
                                           bound_case{"binary_upper", binary, true, 0.999, 0.0}),
                         [](const auto& param_info) { return std::string(param_info.param.id); });

struct binary_case {
    const char* id;
    var_type type;
    double lower;
    double upper;
    bool isBinary;
};

class ls_mip_model_var_binary : public ::testing::TestWithParam<binary_case> {};

TEST_P(ls_mip_model_var_binary, an_integer_on_zero_one_within_the_tolerance_counts_as_binary) {
    const binary_case& param = GetParam();
    model_var var("x", 0, false, 1e-6);
    // The fields are set directly because SetLowerBound would round 0.0000005 up to 1 for an
    // integer.
    var.type = param.type;
    var.lowerBound = param.lower;
    var.upperBound = param.upper;
    EXPECT_EQ(var.IsBinary(), param.isBinary);
}

// A lower bound of 0.0000005 lies within the tolerance of 0.000001. A real on [0, 1] is not binary
// whatever its bounds.
INSTANTIATE_TEST_SUITE_P(kinds, ls_mip_model_var_binary,
                         ::testing::Values(binary_case{"integer_0_1", integer, 0.0, 1.0, true},
                                           binary_case{"integer_near_0_1", integer, 0.0000005, 1.0, true},
                                           binary_case{"integer_0_2", integer, 0.0, 2.0, false},
                                           binary_case{"real_0_1", real, 0.0, 1.0, false},
                                           binary_case{"binary", binary, 0.0, 1.0, true}),
                         [](const auto& param_info) { return std::string(param_info.param.id); });

TEST(ls_mip_model_var, in_bound_is_strict_at_the_widened_bounds) {
    // With a tolerance of 0.5 the widened limits are exactly 0.5 and 3.5 in floating point, so the
    // strict comparison can be tested at the limits themselves.
    model_var var("x", 0, false, 0.5);
    var.lowerBound = 1.0;
    var.upperBound = 3.0;
    EXPECT_FALSE(var.InBound(0.5));
    EXPECT_TRUE(var.InBound(0.50001));
    EXPECT_TRUE(var.InBound(3.49999));
    EXPECT_FALSE(var.InBound(3.5));
    var.upperBound = kInf;
    // Infinity is not less than infinity, so an infinite value is out of bounds even without an
    // upper limit.
    EXPECT_FALSE(var.InBound(kInf));
}

TEST(ls_mip_model_var_util, a_known_column_returns_its_variable_unchanged) {
    model_var_util vars;
    // Indices follow the order of first use, not the column order: column 4 becomes variable 0 and
    // column 1 variable 1.
    EXPECT_EQ(vars.MakeVar(4, "a", true, 1e-6), 0u);
    EXPECT_EQ(vars.MakeVar(1, "b", false, 1e-6), 1u);
    // The different name, kind and tolerance must have no effect, as the checks below on varSet[0]
    // confirm for the last two.
    EXPECT_EQ(vars.MakeVar(4, "other", false, 0.1), 0u);
    ASSERT_EQ(vars.varSet.size(), 2u);
    EXPECT_EQ(vars.varSet[0].type, binary);
    EXPECT_EQ(vars.varSet[0].upperBound, 1.0);
    EXPECT_EQ(vars.varSet[0].tolerance, 1e-6);
    EXPECT_EQ(vars.varSet[1].type, real);
    EXPECT_EQ(vars.varSet[1].upperBound, kInf);
    // Column 4 made the map five entries long, and column 1 later filled one of its gaps.
    EXPECT_EQ(vars.col2var, (std::vector<std::size_t>{SIZE_MAX, 1, SIZE_MAX, SIZE_MAX, 0}));
}

TEST(ls_mip_local_con, satisfaction_compares_the_stored_values) {
    local_con con;
    // A new record starts with weight 1 and counts as violated.
    EXPECT_EQ(con.weight, 1u);
    EXPECT_FALSE(con.SAT());
    EXPECT_TRUE(con.UNSAT());
    // With an infinite right-hand side, even an activity of 1e300 satisfies the constraint.
    con.RHS = kInf;
    con.LHS = 1e300;
    EXPECT_TRUE(con.SAT());
    EXPECT_FALSE(con.UNSAT());
}

TEST(ls_mip_local_con_util, removal_moves_the_last_entry_into_the_gap) {
    struct removal_case {
        const char* id;
        std::vector<std::size_t> listed;
        std::size_t removed;
        std::vector<std::size_t> left;
    };
    // Removing 3 from {3, 5, 7} puts 7 in front and gives {7, 5}, so the order is not kept.
    // Removing the last entry moves nothing.
    for (const removal_case& c : {removal_case{"only", {3}, 3, {}}, removal_case{"first", {3, 5, 7}, 3, {7, 5}},
                                  removal_case{"last", {3, 5, 7}, 7, {3, 5}}}) {
        local_con_util cons;
        // Eight records cover the indices 0 to 7, and 7 is the highest one listed.
        cons.Allocate(8);
        for (const std::size_t i : c.listed) cons.insertUnsat(i);
        cons.RemoveUnsat(c.removed);
        EXPECT_EQ(cons.unsatConIdxs, c.left) << c.id;
        // The moved entry must learn its new position, or a later removal of it would take out a
        // different constraint.
        for (std::size_t p = 0; p < cons.unsatConIdxs.size(); ++p)
            EXPECT_EQ(cons.conSet[cons.unsatConIdxs[p]].posInUnsatConIdxs, p) << c.id;
    }
}

TEST(ls_mip_local_var_util, allocation_keeps_records_and_the_checked_access_throws) {
    local_var_util vars;
    vars.Allocate(2, 1);
    vars.GetVar(1).nowValue = 4.0;
    // varSet and scoreTable follow the first argument and upperDeltaInLifiMove the second. Growing
    // from two records to three must keep the 4.0 already stored.
    vars.Allocate(3, 2);
    EXPECT_EQ(vars.varSet.size(), 3u);
    EXPECT_EQ(vars.GetVar(1).nowValue, 4.0);
    EXPECT_EQ(vars.scoreTable.size(), 3u);
    EXPECT_EQ(vars.upperDeltaInLifiMove.size(), 2u);
    // The const reference selects the checked overload; index 3 is one past the last record.
    const local_var_util& view = vars;
    EXPECT_THROW(view.GetVar(3), std::out_of_range);
}

}  // namespace
}  // namespace linh
