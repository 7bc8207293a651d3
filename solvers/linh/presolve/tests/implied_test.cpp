#include <gtest/gtest.h>

#include "solvers/linh/presolve/tests/presolve_fixture.h"

namespace linh::presolve {
namespace {

using testing::denseLp;
using testing::kInf;
using Result = HgPresolve::Result;

class presolve_implied : public presolve_store {};

// x + y <= 4 with 0 <= y <= 1 and x >= 0: x <= 4 comes from the row.
TEST_F(presolve_implied, a_row_implies_a_bound_that_is_withdrawn_when_the_row_changes) {
    load(denseLp({1, 1}, {0, 0}, {kInf, 1}, {-kInf}, {4}, {{1, 1}}));
    auto s = inspect();
    ASSERT_EQ(store->updateColImpliedBounds(0), Result::kOk);
    EXPECT_EQ(s.implColUpper()[0], 4.0);
    EXPECT_EQ(s.implColUpperRow()[0], 0);
    EXPECT_EQ(s.colBoundsDerivedFromRow()[0].count(0), 1u);
    // The implied bound enters other rows' effective sums, not its own row's.
    EXPECT_EQ(s.rowActivityBounds().getSumUpper(0), kInf);

    store->unlink(store->findNonzero(0, 1));
    EXPECT_EQ(s.implColUpper()[0], kInf);
    EXPECT_EQ(s.implColUpperRow()[0], -1);
    EXPECT_TRUE(s.colBoundsDerivedFromRow()[0].empty());
}

struct DeriveCase {
    const char* name;
    double colUpper;  // of x in x + y <= side, 0 <= y <= yUpper
    double yUpper;
    double side;
    double storedImplUpper;  // implied upper bound of x before the derivation
    double expected;         // implied upper bound of x after it
};

class presolve_derive : public presolve_store, public ::testing::WithParamInterface<DeriveCase> {};

TEST_P(presolve_derive, only_bounds_that_improve_enough_and_are_not_huge_are_kept) {
    const DeriveCase& c = GetParam();
    load(denseLp({1, 1}, {0, 0}, {c.colUpper, c.yUpper}, {-kInf}, {c.side}, {{1, 1}}));
    inspect().primalFeasTol() = 1e-7;
    inspect().implColUpper()[0] = c.storedImplUpper;
    ASSERT_EQ(store->updateColImpliedBounds(0), Result::kOk);
    EXPECT_EQ(inspect().implColUpper()[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(cases, presolve_derive,
                         ::testing::Values(DeriveCase{"improves", kInf, 1, 4, kInf, 4},
                                           // 4 improves 4 + 5e-5 by less than 1000 x 1e-7.
                                           DeriveCase{"improves_too_little", kInf, 1, 4, 4 + 5e-5, 4 + 5e-5},
                                           // 1e12 x 1e-14 = 0.01 exceeds the tolerance.
                                           DeriveCase{"too_large", kInf, 1, 1e12, kInf, kInf}),
                         [](const ::testing::TestParamInfo<DeriveCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(presolve_implied, two_infinite_contributions_derive_nothing) {
    // x + y + z >= 1 with x, y unbounded above: the maximal activity of the
    // others is infinite for every column, so no lower bound follows.
    load(denseLp({1, 1, 1}, {0, 0, 0}, {kInf, kInf, 1}, {1}, {kInf}, {{1, 1, 1}}));
    ASSERT_EQ(store->updateColImpliedBounds(0), Result::kOk);
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(inspect().implColLower()[col], -kInf);
        EXPECT_EQ(inspect().implColUpper()[col], kInf);
    }
}

TEST_F(presolve_implied, a_shared_origin_stays_while_one_bound_still_comes_from_the_row) {
    // x - y = 0 with 0 <= y <= 1: both bounds of x come from row 0.
    load(denseLp({1, 1}, {-10, 0}, {10, 1}, {0}, {0}, {{1, -1}}));
    auto s = inspect();
    ASSERT_EQ(store->updateColImpliedBounds(0), Result::kOk);
    EXPECT_EQ(s.implColLowerRow()[0], 0);
    EXPECT_EQ(s.implColUpperRow()[0], 0);
    store->changeImplColLower(0, -kInf, -1);
    EXPECT_EQ(s.colBoundsDerivedFromRow()[0].count(0), 1u);
    store->changeImplColUpper(0, kInf, -1);
    EXPECT_EQ(s.colBoundsDerivedFromRow()[0].count(0), 0u);
}

TEST_F(presolve_implied, a_column_becoming_implied_free_is_a_substitution_candidate) {
    // x + y = 2 with 0 <= y <= 1 implies 1 <= x <= 2 inside x's bounds [0, 5].
    load(denseLp({1, 1}, {0, 0}, {5, 1}, {2}, {2}, {{1, 1}}));
    auto s = inspect();
    s.substitutionCandidates().clear();
    ASSERT_EQ(store->updateColImpliedBounds(0), Result::kOk);
    EXPECT_TRUE(store->isImpliedFree(0));
    EXPECT_FALSE(store->isImpliedFree(1));
    EXPECT_EQ(s.substitutionCandidates(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(presolve_implied, a_singleton_column_counts_a_bound_implied_at_its_value_as_not_binding) {
    // x in [0, 4] alone in x <= 4: the dual row has a finite upper bound only
    // because of the negative margin of a singleton column.
    load(denseLp({-1}, {0}, {4}, {-kInf}, {4}, {{1}}));
    auto s = inspect();
    s.implColUpper()[0] = 4.0;
    double lower, upper;
    store->dualRowBounds(0, lower, upper);
    EXPECT_EQ(upper, -1.0);
    EXPECT_EQ(lower, -kInf);
}

TEST_F(presolve_implied, row_dual_bounds_come_from_column_costs) {
    // min x with x >= 0 free above, x in the row x - y >= 1 (y free): the
    // column's dual row z = 1 - w >= 0 gives w <= 1.
    load(denseLp({1, 0}, {0, -kInf}, {kInf, kInf}, {1}, {kInf}, {{1, -1}}));
    store->updateRowDualImpliedBounds(1);  // y free: its dual row is w * -1 = 0, so w = 0
    auto s = inspect();
    EXPECT_EQ(s.implRowDualUpper()[0], 0.0);
    EXPECT_EQ(s.implRowDualLower()[0], 0.0);
    EXPECT_TRUE(store->isDualImpliedFree(0));
}

struct IntegralCase {
    const char* name;
    double lower, upper;  // sides of 2x + 2y in [lower, upper]
    bool integral;
    Result result;
    double newUpper;
};

class presolve_implied_integral : public presolve_store, public ::testing::WithParamInterface<IntegralCase> {};

TEST_P(presolve_implied_integral, integer_rows_decide_integrality) {
    const IntegralCase& c = GetParam();
    load(denseLp({1, 1}, {0, 0}, {5, 5}, {c.lower}, {c.upper}, {{2, 2}}));
    // Integer columns after loading (loading an LP makes columns continuous).
    for (int col = 0; col < 2; ++col) {
        store->unlink(store->findNonzero(0, col));
        lp.integrality_[static_cast<std::size_t>(col)] = HgVarType::kInteger;
        store->addToMatrix(0, col, 2.0);
    }
    const auto [integral, result] = store->isImpliedIntegral(0);
    EXPECT_EQ(integral, c.integral);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(lp.row_upper_[0], c.newUpper);
}

INSTANTIATE_TEST_SUITE_P(cases, presolve_implied_integral,
                         ::testing::Values(IntegralCase{"odd_equation", 3, 3, false, Result::kPrimalInfeasible, 3},
                                           IntegralCase{"even_equation", 4, 4, true, Result::kOk, 4},
                                           IntegralCase{"inequality_side_rounded", -kInf, 3.5, true, Result::kOk, 2}),
                         [](const ::testing::TestParamInfo<IntegralCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(presolve_implied, converting_to_implied_integer_rounds_the_bounds) {
    load(denseLp({1}, {0.3}, {2.7}, {-kInf}, {kInf}, {{1}}));
    EXPECT_EQ(store->convertImpliedInteger(0), std::make_pair(false, Result::kOk));
    EXPECT_EQ(store->convertImpliedInteger(0, -1, true), std::make_pair(true, Result::kOk));
    EXPECT_EQ(lp.integrality_[0], HgVarType::kImplicitInteger);
    EXPECT_EQ(lp.col_lower_[0], 1.0);
    EXPECT_EQ(lp.col_upper_[0], 2.0);
}

}  // namespace
}  // namespace linh::presolve
