/*
 * Tests of conflict learning in HgDomain and of its coefficient tightening, on models small enough
 * to check by hand or by listing points. A learned conflict is a block of bound changes in the
 * pool's entry vector that cannot all hold together, so a feasible point satisfying the whole
 * block proves the conflict wrong. The randomized test branches and propagates copies of the
 * global domain until they become infeasible, analyses them, and then checks the pool against the
 * listed points. The other tests feed fixed bound changes or rows and compare the stored entries
 * or coefficients exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/mip/pools/HgConflictPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/tests/pools_support.h"

namespace linh {
namespace {

using namespace pools_testing;  // NOLINT: test names

// Both bound types are inclusive and compared without a tolerance, so x <= 2 holds at 2.
bool literalHoldsAt(const HgDomainChange& literal, const std::vector<double>& point) {
    const double x = point[static_cast<std::size_t>(literal.column)];
    return literal.boundType == HgBoundType::kLower ? x >= literal.boundValue : x <= literal.boundValue;
}

// A random pure integer model with small domains and tight rows.
TinyMip randomTightModel(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coef(-3, 4);
    std::uniform_int_distribution<int> upper(1, 3);
    TinyMip m;
    const int numCol = 6;
    const int numRow = 4;
    for (int j = 0; j < numCol; ++j) {
        m.cost.push_back(static_cast<double>(coef(rng)));
        m.lower.push_back(0.0);
        m.upper.push_back(static_cast<double>(upper(rng)));
        m.type.push_back(kInt);
    }
    for (int i = 0; i < numRow; ++i) {
        std::vector<double> row;
        // Lower bounds are 0 and upper bounds positive, so a term's largest value is max(0, a *
        // upper); the sum is the largest activity the row can reach.
        double maxActivity = 0.0;
        for (int j = 0; j < numCol; ++j) {
            row.push_back(static_cast<double>(coef(rng)));
            maxActivity += std::max(0.0, row.back() * m.upper[static_cast<std::size_t>(j)]);
        }
        m.rows.push_back(row);
        // Even rows get only an upper side and odd rows only a lower side; the conflict test
        // relies on this when it adds rows 0 and 2. With a largest activity of 10 the sides are <=
        // 4 and >= 3, so both kinds can cut into the box.
        if (i % 2 == 0) {
            m.rowLower.push_back(-kInf);
            m.rowUpper.push_back(std::floor(0.4 * maxActivity));
        } else {
            m.rowLower.push_back(std::floor(0.3 * maxActivity));
            m.rowUpper.push_back(kInf);
        }
    }
    return m;
}

// Lists a conflict's literals for a failure message. The conflict's range must not start at -1,
// since the start is used as an index.
std::string describe(const HgConflictPool& pool, int c) {
    std::string text;
    const std::pair<int, int> block = pool.getConflictRanges()[static_cast<std::size_t>(c)];
    for (int k = block.first; k < block.second; ++k) {
        const HgDomainChange& e = pool.getConflictEntryVector()[static_cast<std::size_t>(k)];
        text += " x" + std::to_string(e.column) + (e.boundType == HgBoundType::kLower ? ">=" : "<=") +
                std::to_string(e.boundValue);
    }
    return text;
}

// Random dives over models whose integer points can be listed: every
// conflict learned from an infeasible node must exclude no feasible point.
TEST(linh_conflict_analysis, conflicts_from_infeasible_nodes_hold_for_every_feasible_point) {
    int modelsWithConflicts = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const TinyMip model = randomTightModel(seed);
        const std::vector<std::vector<double>> points = testing::integerPoints(tinyMip(model));
        MipFixture f(tinyMip(model));
        if (f.domain().infeasible) continue;
        HgConflictPool& pool = f.data().conflictPool;
        // The sum of the two <= rows is valid: as a pool cut it propagates
        // and explains bound changes too.
        std::vector<int> cutIndex;
        std::vector<double> cutValue;
        for (std::size_t j = 0; j < model.cost.size(); ++j) {
            const double a = model.rows[0][j] + model.rows[2][j];
            // Coefficients that cancel, such as 2 and -2, are left out, so the cut holds nonzero
            // entries only.
            if (a == 0.0) continue;
            cutIndex.push_back(static_cast<int>(j));
            cutValue.push_back(a);
        }
        // Both sides are finite because rows 0 and 2 are the even rows; their sum bounds the
        // summed row.
        f.data().cutPool.addCut(f.mip(), cutIndex.data(), cutValue.data(), static_cast<int>(cutIndex.size()),
                                model.rowUpper[0] + model.rowUpper[2], true, true, false);
        // Seeding from the model's seed makes a failing dive reproducible from the seed in the
        // message.
        std::mt19937 rng(seed * 7919u);
        for (int dive = 0; dive < 30; ++dive) {
            // Each dive works on its own copy, so its branchings do not carry over to the next
            // dive.
            HgDomain local(f.domain());
            for (int depth = 0; depth < 8 && !local.infeasible; ++depth) {
                std::vector<int> open;
                for (int j = 0; j < static_cast<int>(model.cost.size()); ++j)
                    if (local.colLower[j] < local.colUpper[j]) open.push_back(j);
                // With all columns fixed and no infeasibility found there is nothing left to
                // branch on, and the modulo below would divide by zero.
                if (open.empty()) break;
                const int col = open[rng() % open.size()];
                // The split lies between the lower bound and the upper bound minus 1, so either
                // branch removes values and leaves some. For bounds 0 and 3 it is 0, 1 or 2; a
                // split of 1 gives x <= 1 or x >= 2.
                const double split =
                    local.colLower[col] +
                    static_cast<double>(rng() % static_cast<unsigned>(local.colUpper[col] - local.colLower[col]));
                const HgDomainChange branch = rng() % 2 ? HgDomainChange{split, col, HgBoundType::kUpper}
                                                        : HgDomainChange{split + 1.0, col, HgBoundType::kLower};
                local.changeBound(branch, HgDomain::Reason::branching());
                local.propagate();
            }
            if (local.infeasible) local.conflictAnalysis(pool);
        }
        int live = 0;
        for (int c = 0; c < pool.getNumConflictIndices(); ++c) {
            const std::pair<int, int> block = pool.getConflictRanges()[static_cast<std::size_t>(c)];
            // A range starting at -1 holds no conflict, so it is neither checked nor counted.
            if (block.first == -1) continue;
            ++live;
            for (const std::vector<double>& point : points) {
                // Starting from true makes an empty conflict fail at any feasible point, which is
                // right because it claims that the model has none.
                bool allHold = true;
                for (int k = block.first; k < block.second && allHold; ++k)
                    allHold = literalHoldsAt(pool.getConflictEntryVector()[static_cast<std::size_t>(k)], point);
                EXPECT_FALSE(allHold) << "seed " << seed << " conflict " << c << describe(pool, c);
            }
        }
        if (live > 0) ++modelsWithConflicts;
    }
    // Keeps the test from passing vacuously: if the dives stopped producing conflicts, the loop
    // above would check nothing.
    EXPECT_GE(modelsWithConflicts, 5);
}

TEST(linh_conflict_analysis, a_reconvergence_conflict_records_the_implied_change_against_its_causes) {
    // x0 + x1 + x2 <= 1 over binaries: with x0 = 1 the proof row implies x1 <= 0.
    const TinyMip model{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {kInt, kInt, kInt}, {{1, 1, 1}}, {-kInf}, {2}};
    MipFixture f(tinyMip(model));
    HgDomain local(f.domain());
    local.changeBound(HgDomainChange{1.0, 0, HgBoundType::kLower}, HgDomain::Reason::branching());
    const std::vector<int> inds{0, 1, 2};
    const std::vector<double> vals{1, 1, 1};
    HgConflictPool& pool = f.data().conflictPool;
    const int before = pool.getNumConflicts();
    local.conflictAnalyzeReconvergence(HgDomainChange{0.0, 1, HgBoundType::kUpper}, inds.data(), vals.data(), 3, 1.0,
                                       pool);
    ASSERT_EQ(pool.getNumConflicts(), before + 1);
    // The pool gained exactly one conflict, and it is read at the index equal to the old count.
    const std::pair<int, int> block = pool.getConflictRanges()[static_cast<std::size_t>(before)];
    ASSERT_EQ(block.second - block.first, 2);
    const HgDomainChange* entries = pool.getConflictEntryVector().data() + block.first;
    // The implied x1 <= 0 is stored negated, as x1 >= 1 on an integer column, followed by its
    // cause x0 >= 1. Together they give an activity of at least 2 > 1. x2 is absent because it
    // only contributes its global lower bound 0.
    EXPECT_EQ(entries[0], (HgDomainChange{1.0, 1, HgBoundType::kLower}));
    EXPECT_EQ(entries[1], (HgDomainChange{1.0, 0, HgBoundType::kLower}));

    // Analysing the global domain itself does nothing.
    f.domain().conflictAnalyzeReconvergence(HgDomainChange{0.0, 1, HgBoundType::kUpper}, inds.data(), vals.data(), 3,
                                            1.0, pool);
    EXPECT_EQ(pool.getNumConflicts(), before + 1);
}

TEST(linh_conflict_analysis, a_bound_crossing_is_explained_by_the_changes_that_crossed) {
    // The row cannot cause the infeasibility: its largest activity is 5 + 5 = 10, below 20.
    const TinyMip model{{1, 1}, {0, 0}, {5, 5}, {kInt, kInt}, {{1, 1}}, {-kInf}, {20}};
    MipFixture f(tinyMip(model));
    HgDomain local(f.domain());
    local.changeBound(HgDomainChange{3.0, 0, HgBoundType::kLower}, HgDomain::Reason::branching());
    local.changeBound(HgDomainChange{4.0, 1, HgBoundType::kLower}, HgDomain::Reason::branching());
    // x0 >= 3 now meets x0 <= 2, and the domain must be infeasible without a call to propagate.
    local.changeBound(HgDomainChange{2.0, 0, HgBoundType::kUpper}, HgDomain::Reason::branching());
    ASSERT_TRUE(local.infeasible);
    HgConflictPool& pool = f.data().conflictPool;
    const int before = pool.getNumConflicts();
    local.conflictAnalysis(pool);
    // More than one conflict may be added; only the first new one is compared below.
    ASSERT_GT(pool.getNumConflicts(), before);
    const std::pair<int, int> block = pool.getConflictRanges()[static_cast<std::size_t>(before)];
    std::vector<HgDomainChange> entries(pool.getConflictEntryVector().begin() + block.first,
                                        pool.getConflictEntryVector().begin() + block.second);
    // The branching x1 >= 4 must not appear, as it played no part in the crossing. The comparison
    // also fixes the order of the two entries.
    EXPECT_EQ(entries, (std::vector<HgDomainChange>{{3.0, 0, HgBoundType::kLower}, {2.0, 0, HgBoundType::kUpper}}));
}

TEST(linh_domain_tighten, coefficients_above_the_excess_shrink_on_integer_columns_only) {
    // Only the bounds and types matter here: columns 0 and 1 are integer, column 2 is continuous,
    // and the rows to tighten come from the cases.
    const TinyMip model{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {kInt, kInt, kCont}, {{1, 1, 1}}, {-kInf}, {3}};
    MipFixture f(tinyMip(model));
    struct Case {
        const char* name;
        std::vector<int> inds;
        std::vector<double> vals;
        double rhs;
        std::vector<double> wantVals;
        double wantRhs;
    };
    // The excess is the largest activity minus the side. For x + 10y <= 10 it is 11 - 10 = 1, so
    // 10 shrinks to 1 and the side drops by the same 9 to 1. For -10y + x <= 0 the largest
    // activity 1 is reached at y = 0, so -10 becomes -1 and the side stays. In the last case both
    // coefficients drop by 5e10, taking the side from 1.5e11 to 5e10.
    const Case cases[] = {
        {"x + 10y <= 10", {0, 1}, {1, 10}, 10, {1, 1}, 1},
        {"continuous column keeps its coefficient", {0, 2}, {1, 10}, 10, {1, 10}, 10},
        {"negative coefficient: -10y + x <= 0", {1, 0}, {-10, 1}, 0, {-1, 1}, 0},
        {"no excess: x + y <= 2", {0, 1}, {1, 1}, 2, {1, 1}, 2},
        // A dual proof of a scheduling model (costs of 8e4 on switches of
        // M = 1e6): its excess of 1.5e-5 is the round-off of its side, and
        // shrinking to it made x1 <= x0, which cut off the optimum.
        {"excess within the round-off of terms of 1e11",
         {0, 1},
         {-81e9, 136e9},
         135999999999.99998,
         {-81e9, 136e9},
         135999999999.99998},
        {"terms of 1e11 with a true excess: x + y <= 1", {0, 1}, {1e11, 1e11}, 1.5e11, {5e10, 5e10}, 5e10},
    };
    for (const Case& c : cases) {
        // Tightening rewrites the values and the side in place, so each case works on copies.
        std::vector<int> inds = c.inds;
        std::vector<double> vals = c.vals;
        double rhs = c.rhs;
        f.domain().tightenCoefficients(inds.data(), vals.data(), static_cast<int>(inds.size()), rhs);
        EXPECT_EQ(vals, c.wantVals) << c.name;
        EXPECT_EQ(rhs, c.wantRhs) << c.name;
    }
}

}  // namespace
}  // namespace linh
