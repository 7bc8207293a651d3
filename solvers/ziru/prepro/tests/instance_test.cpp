// The clause database, the touched list, the reconstruction trace and the
// time plan of the preprocessor.
#include <gtest/gtest.h>

#include "solvers/ziru/prepro/log.h"
#include "solvers/ziru/prepro/tests/prepro_util.h"
#include "solvers/ziru/prepro/trace.h"

namespace mxpr {
namespace {

using namespace mxpr::testing;

// Every live clause sits once in the list of each literal, at the position
// it records; removed clauses sit nowhere.
void expect_consistent(const ProblemInstance& in) {
    std::size_t links = 0;
    for (std::size_t c = 0; c < in.clauses.size(); ++c) {
        const ClauseMP& cl = in.clauses[c];
        for (std::size_t i = 0; i < cl.lits.size(); ++i) {
            if (in.clauseRemoved[c] != 0) {
                // A removed clause keeps its literals for later reading, so its positions must all
                // be reset to -1 to show that it is linked nowhere.
                EXPECT_EQ(cl.occ[i], -1);
                continue;
            }
            const auto& list = in.litClauses[static_cast<std::size_t>(cl.lits[i])];
            // The bounds are asserted before the list is indexed, because a stale position would
            // otherwise read outside it. A failed ASSERT returns from this helper, which is why it
            // must be void.
            ASSERT_GE(cl.occ[i], 0);
            ASSERT_LT(static_cast<std::size_t>(cl.occ[i]), list.size());
            EXPECT_EQ(list[static_cast<std::size_t>(cl.occ[i])], static_cast<int>(c));
            ++links;
        }
    }
    std::size_t total = 0;
    for (const auto& list : in.litClauses) total += list.size();
    // The loop above proves that each expected link exists. Equal totals also rule out extra
    // entries, such as one left behind by a removed clause or a literal linked twice.
    EXPECT_EQ(total, links);
}

TEST(PreproInstance, LoadingMakesHardSortsAndDropsRepeats) {
    ProblemInstance in;
    in.init1({{3, -1, 3}, {2}, {1, 2}}, {5, 9, 8}, 9);
    EXPECT_EQ(in.vars, 3);
    // Variable v becomes literal 2(v - 1), plus 1 when negated. So 3, -1, 3 turn into 4, 1, 4,
    // which are sorted and stripped of the repeat to give 1, 4.
    EXPECT_EQ(in.clauses[0].lits, (vec<int>{1, 4}));
    EXPECT_FALSE(in.clauses[0].isHard());
    // A weight equal to the top already makes a clause hard, while 8, one below it, stays soft.
    EXPECT_TRUE(in.clauses[1].isHard());
    EXPECT_EQ(in.clauses[2].weight(0), 8U);
    // Asking for an objective beyond the stored weights gives 0 for a soft clause and the hard
    // weight for a hard one.
    EXPECT_EQ(in.clauses[2].weight(5), 0U);
    EXPECT_EQ(in.clauses[1].weight(5), c_hard_weight);
    ProblemInstance empty;
    empty.init1({}, {}, 1);
    EXPECT_EQ(empty.vars, 1);
    ProblemInstance multi;
    multi.init3({{1}, {2}}, {{1}, {1, 2, 3}}, 100);
    EXPECT_EQ(multi.objectives, 3);
    // The longest weight list sets the number of objectives and shorter lists count as zero beyond
    // their end: 1 + 1, 0 + 2 and 0 + 3.
    EXPECT_EQ(multi.getWeightSums(), (vec<weight_t>{2, 2, 3}));
}

TEST(PreproInstance, WeightOperations) {
    ProblemInstance in;
    in.init3({{1}, {2}, {1, 2}, {3}}, {{3, 4}, {1}, {5, 2}, {3, 7}}, 100);
    // All weight of clause 0 moves to clause 1, whose shorter list grows to fit: {3, 4} onto {1}
    // gives {4, 4}.
    in.pourAllWeight(0, 1);
    EXPECT_EQ(in.clauses[0].weights, (vec<weight_t>{0, 0}));
    EXPECT_EQ(in.clauses[1].weights, (vec<weight_t>{4, 4}));
    EXPECT_TRUE(in.clauses[0].isWeightless());
    // The common part is the minimum for each objective, min(5, 3) = 3 and min(2, 7) = 2. It is
    // returned and taken from both clauses, leaving {2, 0} and {0, 5}.
    EXPECT_EQ(in.substractWeights(2, 3), (vec<weight_t>{3, 2}));
    EXPECT_EQ(in.clauses[2].weights, (vec<weight_t>{2, 0}));
    EXPECT_EQ(in.clauses[3].weights, (vec<weight_t>{0, 5}));
}

TEST(PreproInstance, EditsKeepListsAndPositionsConsistent) {
    ProblemInstance in;
    in.init1({{1, 2, 3}, {-1, 2}, {1, -3}, {2, 3}, {1, 2}}, {10, 10, 10, 10, 10}, 10);
    expect_consistent(in);
    in.removeClause(0);
    expect_consistent(in);
    EXPECT_EQ(in.clauses[0].lits.size(), 3U);  // literals stay readable
    in.removeLiteralFromClause(dimacs_to_internal(1), 4, true);
    expect_consistent(in);
    // Literal 2 (x2) gives way to literal 5 (-x3) in the clause {1, 2}. The clause must leave the
    // list of the old literal and enter that of the new one.
    in.replaceLiteralInClause(dimacs_to_internal(2), dimacs_to_internal(-3), 1, true);
    EXPECT_EQ(in.clauses[1].lits, (vec<int>{1, 5}));
    expect_consistent(in);
    const int n = in.addClause({0, 2}, {});
    in.addLiteralToClause(4, n, true);
    // A second link for the same literal would break the one-entry rule that expect_consistent
    // checks, so the repeated call must do nothing.
    in.addLiteralToClause(4, n, true);  // already there: no change
    EXPECT_EQ(in.clauses[n].lits, (vec<int>{0, 2, 4}));
    expect_consistent(in);
    const int before = in.vars;
    // The spare variable is created on the first request and handed out again on the second, so
    // the variable count grows by one, not two.
    EXPECT_EQ(in.getExcessVar(), before);
    EXPECT_EQ(in.getExcessVar(), before);
    EXPECT_EQ(in.vars, before + 1);
    for (int c : {1, 2, 3, 4, n}) in.removeClause(c);
    expect_consistent(in);
    // Clause 0 went earlier and the loop removed the rest, so neither literal of x1 is linked any
    // more, which is what makes the variable count as removed.
    EXPECT_TRUE(in.isVarRemoved(0));
}

TEST(PreproInstance, LabelMasks) {
    ProblemInstance in;
    in.init3({{1}}, {{1, 1, 1}}, 100);
    in.mkLabel(0, 2, 1);
    EXPECT_EQ(in.labelObjective(0), 2);
    // With two objectives left, the label's objective 2 is out of range and no longer reported.
    in.objectives = 2;
    EXPECT_EQ(in.labelObjective(0), -1);
    // Bits 0 and 1 mark a label of two objectives, so there is no single objective to name and the
    // answer is -1.
    in.labelMask[0] = 3;
    EXPECT_EQ(in.labelObjective(0), -1);
    EXPECT_EQ(in.labelObjectives(0), 2);
    // The upper half of the mask, from bit 16, stands for the negative literal: polarity 2, with
    // literal 1 as the label and literal 0 not.
    in.labelMask[0] = 1U << 16;
    EXPECT_EQ(in.slabelPolarity(0), 2);
    EXPECT_TRUE(in.isLitLabel(1));
    EXPECT_FALSE(in.isLitLabel(0));
}

TEST(PreproTouchedList, RequestsReportChangesOnce) {
    ProblemInstance in;
    in.init1({{1, 2, 3}, {4, 5}}, {9, 9}, 9);
    TouchedList& t = in.touchedList;
    // Each reader name keeps its own place. Its first request reports everything, here all five
    // variables, and a repeat without changes in between reports nothing.
    EXPECT_EQ(t.getTouchedVariables("BVE").size(), 5U);
    EXPECT_TRUE(t.getTouchedVariables("BVE").empty());
    // These first requests only move the three readers past the initial state, so that the checks
    // below see nothing but the effect of the next edit.
    t.getModLiterals("SE");
    t.getTouchedLiterals("UP");
    t.getBinaryLiterals("BIG");
    in.removeLiteralFromClause(dimacs_to_internal(3), 0, true);
    auto mod = t.getModLiterals("SE");
    std::sort(mod.begin(), mod.end());
    EXPECT_EQ(mod, (vec<int>{0, 2}));
    auto touched = t.getTouchedLiterals("UP");
    std::sort(touched.begin(), touched.end());
    // The removed literal 4 counts as touched along with the two that remain, whereas the modified
    // literals above are just those still in the clause.
    EXPECT_EQ(touched, (vec<int>{0, 2, 4}));
    // The clause went from three literals to two, so both of its literals are reported as newly
    // binary.
    EXPECT_EQ(t.getBinaryLiterals("BIG").size(), 2U);
    in.removeClause(1);
    EXPECT_TRUE(t.getModClauses("X").size() == 1U);  // a new reader gets every live clause
}

TEST(PreproTouchedList, ShrinkDropsOnlyWhatEveryReaderPassed) {
    ProblemInstance in;
    in.init1({{1, 2}, {1, 3}, {2, 3}}, {9, 9, 9}, 9);
    TouchedList& t = in.touchedList;
    t.getTouchedLiterals("UP");
    // Repeated touches of one literal are stored as separate events, which gives the count of 6
    // below.
    for (int i = 0; i < 6; ++i) t.touchLiteral(0);
    t.shrink_list();
    EXPECT_EQ(t.eventCount(), 6U);  // the reader still stands before them
    t.getTouchedLiterals("UP");
    t.shrink_list();
    EXPECT_EQ(t.eventCount(), 0U);
}

TEST(PreproTrace, ReplayCases) {
    struct row {
        const char* name;
        std::vector<std::pair<int, std::vector<int>>> steps;
        std::vector<int> model;
        int vars;
        std::vector<int> expected;
    };
    const std::vector<row> rows = {
        {"no steps, unset true, later literal wins", {}, {-3, 3, -1}, 3, {-1, 2, 3}},
        {"bve with no clauses sets true", {{Trace::bve, {0}}}, {-1}, 1, {1}},
        {"bve falsified clause sets false", {{Trace::bve, {0, 2, -1}}}, {-2}, 2, {-1, -2}},
        {"bce makes its literal true", {{Trace::bce, {1}}}, {1}, 1, {-1}},
        {"bcr without clauses: a false, b true", {{Trace::bcr, {0, 3}}}, {1, 2}, 2, {-1, -2}},
        {"bcr with a falsified clause makes a true", {{Trace::bcr, {1, 2, 4, -1}}}, {1, 2, -3}, 3, {-1, 2, -3}},
        {"equal after fix: equivalence decides", {{Trace::set_equal, {0, 3}}, {Trace::set_var, {1, 1}}}, {1}, 2, {1, -2}},
        {"label merge with c true", {{Trace::label_eliminate, {0, 2, 4}}}, {-1, -2, 3}, 3, {-1, 2, 3}},
        {"label merge with c false", {{Trace::label_eliminate, {0, 2, 4}}}, {-1, 2, -3}, 3, {1, -2, -3}},
        {"ls only when a is true", {{Trace::ls, {0, 3, 4}}}, {1, 2, -3}, 3, {1, -2, -3}},
    };
    for (const row& r : rows) {
        Trace t;
        for (const auto& [kind, data] : r.steps) {
            t.stepKinds.push_back(kind);
            t.stepData.emplace_back(data.begin(), data.end());
        }
        vec<int> out;
        weight_t cost = 0;
        // Steps replay from the last recorded to the first. In the equivalence row, x2 is first
        // set true, then x1 ≡ -x2 with x1 true turns it false, so the step recorded earlier
        // decides.
        t.getSolution(vec<int>(r.model.begin(), r.model.end()), 7, r.vars, r.vars, cost, out);
        EXPECT_EQ(std::vector<int>(out.begin(), out.end()), r.expected) << r.name;
        EXPECT_EQ(cost, 7U);
    }
    Trace t;
    t.setVar(4, true);
    t.setVar(2, false);
    vec<int> fixed;
    EXPECT_TRUE(t.getFixed(fixed));
    // Variables are recorded from 0 but reported from 1 with a sign: 4 true gives 5 and 2 false
    // gives -3.
    EXPECT_EQ(fixed, (vec<int>{-3, 5}));
    t.removeWeight(7, 2);
    // Booking weight on objective 2 extends the list with zeros for the objectives before it.
    EXPECT_EQ(t.removedWeight, (vec<weight_t>{0, 0, 7}));
    vec<int> out;
    weight_t cost = 0;
    EXPECT_FALSE(t.getSolution({}, 3, 5, 0, cost, out));
    // The cost is written even though the call fails, and the 7 booked on the third objective is
    // not added to it.
    EXPECT_EQ(cost, 3U);
}

TEST(PreproLog, TimePlanAndRequests) {
    Log log;
    log.timePlan(10, "[u]#[uvs]");
    // Each technique gets its share of the total of the different letters, 0.03 + 0.3 + 0.2 =
    // 0.53. The "u" appears twice in the string but counts once.
    EXPECT_NEAR(log.allocated[Log::up], 10 * 0.03 / 0.53, 1e-9);
    EXPECT_NEAR(log.allocated[Log::bve], 10 * 0.3 / 0.53, 1e-9);
    EXPECT_NEAR(log.allocated[Log::se], 10 * 0.2 / 0.53, 1e-9);
    log.timePlan(10, "v");
    // A further plan adds to the first. "v" alone takes all 10 seconds on top of its earlier share
    // of about 5.66.
    EXPECT_NEAR(log.allocated[Log::bve], 10 * 0.3 / 0.53 + 10, 1e-9);
    log.timePlan(-5, "v");
    // The two plans of 10 make 20, and the negative time leaves that total unchanged.
    EXPECT_DOUBLE_EQ(log.timeBudget, 20.0);
    Log p;
    p.timePlan(10, "P");
    EXPECT_DOUBLE_EQ(p.allocated[0], 0.0);
    Log unlimited;
    unlimited.timePlan(1e9, "u");
    EXPECT_TRUE(unlimited.requestTime(Log::up));
    EXPECT_DOUBLE_EQ(unlimited.allocatedTimeLeft(Log::up), 1e9);
    Log none;
    none.timePlan(0, "u");
    none.startTimer();
    none.startTechnique(Log::up);
    EXPECT_FALSE(none.requestTime(Log::up));
    none.stopTechnique(Log::bve);  // stops the started one
    EXPECT_EQ(none.currentTechnique, Log::none);
    none.removeClause(0);
    none.removeClause(3);
    // The argument is a number of clauses, so 0 and 3 add up to 3. With no technique running, the
    // count goes to slot 0.
    EXPECT_EQ(none.removed[0].to_string(), "3 0 0 0");
}

}  // namespace
}  // namespace mxpr
