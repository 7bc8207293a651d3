/*
 * Checks the texts and codes given to statuses and types, the choice of a nonbasic status from a
 * variable's bounds, and the report that sorts bounds into classes. Most of it is table-driven:
 * plain integers are cast to the enums, so values outside the known range can be tried too.
 * Together the tables fix both the ordinary answers and the fallback for each conversion they try.
 */
#include <gtest/gtest.h>

#include <limits>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// The status is kept as an integer so that a row can hold a number with no enumerator.
struct model_status_case {
    int value;
    const char* text;
    HgStatus call_status;
};

// The call status is coarser than the model status: reaching a time limit or an interruption is a
// warning, but a memory limit is an error. The values 20 and -1 lie just outside the known range
// on either side and must give the fallback text and an error.
TEST(linh_status_texts, model_status_texts_and_call_statuses) {
    const model_status_case cases[] = {
        {0, "Not_set", HgStatus::kError},
        {5, "Postsolve_error", HgStatus::kError},
        {6, "Model_empty", HgStatus::kOk},
        {7, "Optimal", HgStatus::kOk},
        {9, "Primal_infeasible_or_unbounded", HgStatus::kOk},
        {12, "Target_for_objective", HgStatus::kOk},
        {13, "Time_limit", HgStatus::kWarning},
        {17, "Interrupted_by_callback", HgStatus::kWarning},
        {18, "Memory_limit", HgStatus::kError},
        {19, "Interrupted_by_solver", HgStatus::kWarning},
        {20, "Unrecognised Solver model status", HgStatus::kError},
        {-1, "Unrecognised Solver model status", HgStatus::kError},
    };
    for (const auto& c : cases) {
        const auto status = static_cast<HgModelStatus>(c.value);
        EXPECT_EQ(utilModelStatusToString(status), c.text) << c.value;
        EXPECT_EQ(hgStatusFromHgModelStatus(status), c.call_status) << c.value;
    }
}

TEST(linh_status_texts, basis_solution_presolve_and_type_texts) {
    EXPECT_EQ(utilBasisStatusToString(HgBasisStatus::kLower), "At lower/fixed bound");
    EXPECT_EQ(utilBasisStatusToString(HgBasisStatus::kNonbasic), "Nonbasic");
    EXPECT_EQ(utilBasisStatusToString(static_cast<HgBasisStatus>(5)), "Unrecognised solution status");
    EXPECT_EQ(utilSolutionStatusToString(2), "Feasible");
    EXPECT_EQ(utilSolutionStatusToString(3), "Unrecognised solution status");
    EXPECT_EQ(utilBasisValidityToString(0), "Not valid");
    // Validity is not limited to 0 and 1: 7 also reads as valid.
    EXPECT_EQ(utilBasisValidityToString(7), "Valid");
    EXPECT_EQ(utilPresolveRuleTypeToString(16), "Enumeration");
    EXPECT_EQ(utilPresolveRuleTypeToString(17), "????");
    // The type text is padded with blanks to a fixed width, while an unknown type gives an empty
    // text.
    EXPECT_EQ(typeToString(HgVarType::kInteger), "Integer   ");
    EXPECT_EQ(typeToString(static_cast<HgVarType>(5)), "");
}

struct code_case {
    int status;
    double lower, upper;
    const char* code;
};

// Equal bounds turn both the lower and the upper status into FX. NaN bounds do not compare equal,
// so the last row stays LB, and the unknown status 7 gives an empty code.
TEST(linh_status_texts, two_letter_codes_follow_the_bounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const code_case cases[] = {{0, 1, 1, "FX"}, {0, 0, 1, "LB"}, {2, 1, 1, "FX"},
                               {2, 0, 1, "UB"}, {1, 0, 1, "BS"}, {3, -kInf, kInf, "FR"},
                               {4, 0, 1, "NB"}, {7, 0, 1, ""},   {0, nan, nan, "LB"}};
    for (const auto& c : cases)
        EXPECT_EQ(statusToString(static_cast<HgBasisStatus>(c.status), c.lower, c.upper), c.code) << c.status;
}

// The wanted status gives way to the bounds: lower with no finite lower bound becomes upper, and
// the reverse. Zero is replaced by lower when finite bounds exist. With neither bound finite the
// answer is zero, even when basic was asked for.
TEST(linh_status_texts, checked_nonbasic_status_keeps_to_a_finite_bound) {
    EXPECT_EQ(checkedVarHgNonbasicStatus(HgBasisStatus::kLower, -kInf, 5), HgBasisStatus::kUpper);
    EXPECT_EQ(checkedVarHgNonbasicStatus(HgBasisStatus::kUpper, 0, kInf), HgBasisStatus::kLower);
    EXPECT_EQ(checkedVarHgNonbasicStatus(HgBasisStatus::kZero, 0, 1), HgBasisStatus::kLower);
    for (auto ideal : {HgBasisStatus::kLower, HgBasisStatus::kUpper, HgBasisStatus::kZero, HgBasisStatus::kBasic})
        EXPECT_EQ(checkedVarHgNonbasicStatus(ideal, -kInf, kInf), HgBasisStatus::kZero);
}

TEST(linh_status_texts, model_bounds_analysis_counts_each_class) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    // The pairs are [0, 1] boxed, [0, 0] fixed and an unbounded one, free. In the summary line, 3
    // is the total and the five counts after it add up to it; the two zeros are classes without a
    // member here.
    analyseModelBounds(root.options, "Column", 3, {0, 0, -kInf}, {1, 0, kInf});
    EXPECT_TRUE(root.log().contains_part("Analysing 3 Column bounds"));
    EXPECT_TRUE(root.log().contains_part("   Free:        1 (33%)"));
    EXPECT_TRUE(root.log().contains_part("   Boxed:       1 (33%)"));
    EXPECT_TRUE(root.log().contains_part("   Fixed:       1 (33%)"));
    EXPECT_TRUE(root.log().contains_part("grep_CharMl,3,1,0,0,1,1"));
}

}  // namespace
}  // namespace linh
