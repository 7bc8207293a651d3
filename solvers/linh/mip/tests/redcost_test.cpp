/*
 * Checks how reduced costs and a cutoff turn into tighter column bounds, at the root and at a
 * node. The root tests hand made-up reduced costs and an LP objective to addRootRedcost, which
 * stores lurking bounds: pairs of a cutoff threshold and the bound that holds once the cutoff is
 * low enough. They then set cutoffBound and call propagateRootRedcost, or read the stored maps
 * directly. The node tests solve a real LP first, because propagateRedCost takes its reduced costs
 * and dual bound from the relaxation. It works on a local copy of the domain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/pools/HgRedcostFixing.h"
#include "solvers/linh/mip/tests/pools_support.h"

namespace linh {
namespace {

using namespace pools_testing;  // NOLINT: test names

// One integer column with the given bounds beside a binary, in a loose row.
// No dual bound yet, so that no lurking bound is filtered by it.
HgLp columnWithBounds(double lower, double upper) {
    return tinyMip(TinyMip{{1, 1}, {lower, 0}, {upper, 1}, {kInt, kInt}, {{1, 1}}, {-kInf}, {kInf}});
}

// Keeps the map's iteration order, which the ladder test relies on when it compares entry k with
// the k-th step.
std::vector<double> values(const HgRedcostFixing::LurkingMap& lurking) {
    std::vector<double> v;
    for (const auto& entry : lurking) v.push_back(entry.second);
    return v;
}

TEST(linh_redcost_fixing, nothing_happens_before_the_first_root_reduced_costs) {
    MipFixture f(columnWithBounds(0, 10));
    f.data().lowerBound = -kInf;
    HgRedcostFixing fixing;
    EXPECT_TRUE(fixing.getLurkingBounds(f.mip()).empty());
    // With a finite cutoff in place, only the absence of stored reduced costs can keep the domain
    // unchanged.
    f.data().cutoffBound = 0.0;
    const std::size_t stackBefore = f.domain().changeStack.size();
    fixing.propagateRootRedcost(f.mip());
    EXPECT_EQ(f.domain().changeStack.size(), stackBefore);
    EXPECT_EQ(f.domain().colUpper[0], 10.0);
}

TEST(linh_redcost_fixing, a_binary_gets_one_lurking_bound_that_applies_once_the_cutoff_reaches_it) {
    const double feastol = 1e-6;
    struct Case {
        double cutoff;
        double wantUpper;
    };
    for (const Case c : {Case{11.0, 0.0}, Case{12.5, 1.0}}) {
        // Propagation changes the domain, so each cutoff needs its own fixture.
        MipFixture f(columnWithBounds(0, 10));
        f.data().lowerBound = -kInf;
        HgRedcostFixing fixing;
        fixing.addRootRedcost(f.mip(), {0.0, 2.0}, 10.0);
        ASSERT_EQ(fixing.getLurkingUpper()[1].size(), 1u);
        // Raising the binary from 0 to 1 costs 2 on top of the LP objective 10. The tolerance
        // lowers the threshold from 12 to 11.99998, so cutoff 11 fixes the column at 0 and cutoff
        // 12.5 leaves it free.
        EXPECT_DOUBLE_EQ(fixing.getLurkingUpper()[1].begin()->first, 10.0 + 2.0 * (1.0 - 10.0 * feastol));
        EXPECT_EQ(fixing.getLurkingUpper()[1].begin()->second, 0.0);
        EXPECT_TRUE(fixing.getLurkingUpper()[0].empty());  // reduced cost 0: nothing
        EXPECT_TRUE(fixing.getLurkingLower()[1].empty());
        f.data().cutoffBound = c.cutoff;
        fixing.propagateRootRedcost(f.mip());
        EXPECT_EQ(f.domain().colUpper[1], c.wantUpper) << c.cutoff;
    }
}

TEST(linh_redcost_fixing, ladders_cover_the_column_range_in_at_most_1024_steps) {
    struct Case {
        const char* name;
        double lower;
        double upper;
        double redcost;
        double first;
        double step;
        std::size_t count;
    };
    // The far end of the range is no entry, since it would tighten nothing: 0 to 10000 in steps of
    // 10 ends at 9990, and 7 going down ends at -19. For the range of 1e9, 1e9 / 1024 = 976562.5
    // is rounded up to a step of 976563.
    const Case cases[] = {
        {"range 10000: step 10", 0, 10000, 1.0, 0, 10, 1000},
        {"unbounded above: 1025 unit steps", 3, kInf, 1.0, 3, 1, 1025},
        {"negative reduced cost: from the upper bound down", -20, 7, -1.0, 7, -1, 27},
        // bounds beyond 32-bit integers stay inside the column's range
        {"range [5e9, 6e9]", 5e9, 6e9, 1.0, 5e9, 976563, 1024},
    };
    for (const Case& c : cases) {
        MipFixture f(columnWithBounds(c.lower, c.upper));
        f.data().lowerBound = -kInf;
        HgRedcostFixing fixing;
        fixing.addRootRedcost(f.mip(), {c.redcost, 0.0}, 0.0);
        // A positive reduced cost limits how far the column can rise from its lower bound, a
        // negative one how far it can fall from its upper bound.
        const HgRedcostFixing::LurkingMap& lurking =
            c.redcost > 0 ? fixing.getLurkingUpper()[0] : fixing.getLurkingLower()[0];
        const std::vector<double> v = values(lurking);
        ASSERT_EQ(v.size(), c.count) << c.name;
        for (std::size_t k = 0; k < v.size(); ++k) {
            // Exact comparison works because these values are whole numbers well below 2^53.
            EXPECT_EQ(v[k], c.first + static_cast<double>(k) * c.step) << c.name << " entry " << k;
            EXPECT_GE(v[k], c.lower) << c.name;
            EXPECT_LE(v[k], c.upper) << c.name;
        }
    }
}

TEST(linh_redcost_fixing, root_bounds_in_the_billions_apply_inside_the_column_range) {
    MipFixture f(columnWithBounds(5e9, 6e9));
    f.data().lowerBound = -kInf;
    HgRedcostFixing fixing;
    fixing.addRootRedcost(f.mip(), {1.0, 0.0}, 5e9);
    // A cutoff 2e6 above the LP bound allows the column at most 2e6 above its lower bound.
    f.data().cutoffBound = 5e9 + 2e6;
    fixing.propagateRootRedcost(f.mip());
    EXPECT_FALSE(f.domain().infeasible);
    EXPECT_GE(f.domain().colUpper[0], 5e9 + 2e6 - 1);
    // The two limits admit a single rung of the ladder: 5e9 + 3 * 976563 = 5e9 + 2929689. The rung
    // below, 5e9 + 1953126, would cut off values the cutoff still allows.
    EXPECT_LT(f.domain().colUpper[0], 5e9 + 2e6 + 976563);
    for (const auto& [threshold, change] : fixing.getLurkingBounds(f.mip())) {
        EXPECT_GE(change.boundValue, 5e9);
        EXPECT_LE(change.boundValue, 6e9);
    }
}

TEST(linh_redcost_fixing, columns_with_bounds_beyond_two_to_the_53_get_no_ladder) {
    // Neighbouring doubles are 256 apart at 2^60, so a ladder step of 4096 / 1024 = 4 would be
    // lost in rounding.
    const double huge = std::ldexp(1.0, 60);
    MipFixture f(columnWithBounds(huge, huge + 4096));
    f.data().lowerBound = -kInf;
    HgRedcostFixing fixing;
    fixing.addRootRedcost(f.mip(), {1.0, 0.0}, 0.0);
    EXPECT_TRUE(fixing.getLurkingUpper()[0].empty());
}

// min 3 x0 + 5 z over a binary x0 and an integer z in [0, 10]: the LP sits at
// 0 with reduced costs 3 and 5.
HgLp nodeModel(double zUpper, double zCost) {
    return tinyMip(TinyMip{{3, zCost}, {0, 0}, {1, zUpper}, {kInt, kInt}, {{1, 1}}, {-kInf}, {kInf}});
}

TEST(linh_redcost_fixing, node_fixing_tightens_general_integers_at_once_and_binaries_through_conflicts) {
    struct Case {
        double cutoff;
        double wantX0Upper;
        double wantZUpper;
        bool binaryThroughConflict;
    };
    // The dual bound is 0, so the gap equals the cutoff. Gap 6 allows z up to floor(6 / 5) = 1 and
    // leaves x0 free, as 3 fits. Gap 2.5 allows neither column a single unit.
    for (const Case c : {Case{6.0, 1.0, 1.0, false}, Case{2.5, 0.0, 0.0, true}}) {
        MipFixture f(nodeModel(10, 5));
        HgLpRelaxation& lp = f.data().lpRelaxation;
        lp.loadModel();
        ASSERT_EQ(lp.resolveLp(&f.domain()), HgLpRelaxation::Status::kOptimal);
        f.data().cutoffBound = c.cutoff;
        HgDomain local(f.domain());
        const int conflictsBefore = f.data().conflictPool.getNumConflicts();
        HgRedcostFixing::propagateRedCost(f.mip(), local, lp, lp.computeDualBound());
        EXPECT_FALSE(local.infeasible);
        EXPECT_EQ(local.colUpper[0], c.wantX0Upper) << c.cutoff;
        EXPECT_EQ(local.colUpper[1], c.wantZUpper) << c.cutoff;
        EXPECT_EQ(f.data().conflictPool.getNumConflicts() > conflictsBefore, c.binaryThroughConflict) << c.cutoff;
        if (c.binaryThroughConflict) {
            // The fixing rests on the global bounds alone: the conflict is the single literal x0 >= 1.
            const HgConflictPool& pool = f.data().conflictPool;
            // Conflicts are counted before the call, so the old count is the index of the first
            // new one.
            const std::pair<int, int> block = pool.getConflictRanges()[static_cast<std::size_t>(conflictsBefore)];
            ASSERT_EQ(block.second - block.first, 1);
            // A conflict lists bound changes that cannot all hold, so x0 >= 1 alone forces x0 to
            // 0.
            EXPECT_EQ(pool.getConflictEntryVector()[static_cast<std::size_t>(block.first)],
                      (HgDomainChange{1.0, 0, HgBoundType::kLower}));
        }
    }
}

// With a gap of 1e9 the tolerance is epsilon x gap = 1: smaller reduced costs
// fix nothing even where the range would allow it.
TEST(linh_redcost_fixing, node_fixing_ignores_reduced_costs_within_epsilon_times_the_gap) {
    struct Case {
        double zCost;
        double wantZUpper;
    };
    // Cost 0.5 would limit z to 1e9 / 0.5 = 2e9, well inside its range, but lies under the
    // tolerance of 1. Cost 2 is above it and gives 1e9 / 2 = 5e8.
    for (const Case c : {Case{0.5, 1e10}, Case{2.0, 5e8}}) {
        MipFixture f(nodeModel(1e10, c.zCost));
        HgLpRelaxation& lp = f.data().lpRelaxation;
        lp.loadModel();
        ASSERT_EQ(lp.resolveLp(&f.domain()), HgLpRelaxation::Status::kOptimal);
        f.data().cutoffBound = 1e9;
        HgDomain local(f.domain());
        HgRedcostFixing::propagateRedCost(f.mip(), local, lp, lp.computeDualBound());
        EXPECT_EQ(local.colUpper[1], c.wantZUpper) << c.zCost;
    }
}

}  // namespace
}  // namespace linh
