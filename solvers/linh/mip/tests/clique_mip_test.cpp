// The clique table on real solver data: fixings and substitutions from new cliques, false literals, merging,
// subsumption, clique cuts and the implications of fixed binaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/search/HgNodeQueue.h"
#include "solvers/linh/mip/tests/clique_literals.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"

namespace linh {
namespace {

using CliqueVar = HgCliqueTable::CliqueVar;
using testing::kNoRow;
using testing::MipFixture;
using testing::neg;
using testing::pos;
using testing::TinyMip;

// n binary columns, no cost, one loose row over all of them.
HgLp binaries(int n) {
    // With row bounds 0 and n every 0/1 point satisfies the row, so the fixings the tests expect
    // come from cliques and explicit bound changes, not from row propagation.
    TinyMip m;
    m.cost.assign(static_cast<std::size_t>(n), 0.0);
    m.lower.assign(static_cast<std::size_t>(n), 0.0);
    m.upper.assign(static_cast<std::size_t>(n), 1.0);
    m.type.assign(static_cast<std::size_t>(n), HgVarType::kInteger);
    m.rows = {std::vector<double>(static_cast<std::size_t>(n), 1.0)};
    m.rowLower = {0.0};
    m.rowUpper = {static_cast<double>(n)};
    return testing::tinyMip(m);
}

// A MIP fixture over n binaries with two ways into its clique table. store files a clique as it
// stands and prepares a situation; add goes through addClique, which may fix columns, substitute
// or store nothing, and is the call under test. Mixing them up changes a test: offering the setup
// cliques through add could already trigger the deduction being checked.
struct Table {
    explicit Table(int n) : fixture(binaries(n)) {}
    HgCliqueTable& table() { return fixture.data().cliqueTable; }
    HgDomain& domain() { return fixture.domain(); }
    // The clique is taken by value because addClique receives a mutable pointer to its literals; a
    // caller's vector, such as the one offered twice in the long-clique test, stays as it was.
    void add(std::vector<CliqueVar> clique, bool equality = false, int origin = kNoRow) {
        table().addClique(fixture.mip(), clique.data(), static_cast<int>(clique.size()), equality, origin);
    }
    void store(std::vector<CliqueVar> clique, bool equality = false, int origin = kNoRow) {
        table().doAddClique(clique.data(), static_cast<int>(clique.size()), equality, origin);
    }
    // "0", "1" or "-" per column.
    std::string bounds() {
        // Fixed columns are told apart by their lower bound. With x0 = 1, x1 = 0 and x2 free the
        // string is "10-".
        std::string s;
        for (int c = 0; c < domain().colLower.ssize(); ++c)
            s += domain().isFixed(c) ? (domain().colLower[c] == 1.0 ? '1' : '0') : '-';
        return s;
    }
    // Owns the solver data that table() and domain() refer to, so those references end with the
    // Table.
    MipFixture fixture;
};

// The three pairs already contain every edge of {x0, x1, x2}, so offering that clique afterwards
// brings no new edge. Two cases below use this and differ only in whether a row is given.
void storeTriangle(Table& t) {
    t.store({pos(0), pos(1)});
    t.store({pos(1), pos(2)});
    t.store({pos(0), pos(2)});
}

TEST(linh_clique_mip, offered_cliques_fix_substitute_or_are_stored) {
    struct Case {
        const char* name;
        int numCol;
        std::function<void(Table&)> before;
        std::vector<CliqueVar> clique;
        int origin;
        std::string bounds;  // after
        int numCliques;      // after
    };
    // In the first case one of x0 and not-x0 is true whatever x0 is, which uses up the single true
    // literal allowed: x1 = x2 = 0 while x0 stays free. In the third, x0 = 1 makes x1 and not-x2
    // false, hence x1 = 0, x2 = 1 and "101-".
    const std::vector<Case> cases = {
        {"literal_and_complement_fix_the_rest", 4, [](Table&) {}, {pos(0), neg(0), pos(1), pos(2)}, kNoRow, "-00-", 0},
        {"the_same_literal_twice_is_false", 3, [](Table&) {}, {pos(1), pos(1)}, kNoRow, "-0-", 0},
        {"a_true_literal_fixes_the_others",
         4,
         [](Table& t) { t.domain().changeBound(HgBoundType::kLower, 0, 1.0); },
         {pos(0), pos(1), neg(2)},
         3,
         "101-",
         0},
        {"complement_edge_fixes_the_other_literal",
         3,
         [](Table& t) {
             // (1 - x0) + x1 <= 1 means x1 <= x0, while the offered clique means x1 <= 1 - x0.
             // Together they leave only x1 = 0. The stored pair then has a single open literal and
             // goes too, hence a count of 0.
             t.store({neg(0), pos(1)});
         },
         {pos(0), pos(1)},
         kNoRow,
         "-0-",
         0},
        {"all_but_one_fixed_stores_nothing",
         4,
         [](Table& t) {
             // With x0 = x1 = 0 only x2 can still be true, which is no restriction, so even a
             // clique that names a row is not stored and x2 stays free.
             t.domain().changeBound(HgBoundType::kUpper, 0, 0.0);
             t.domain().changeBound(HgBoundType::kUpper, 1, 0.0);
         },
         {pos(0), pos(1), pos(2)},
         5,
         "00--",
         0},
        {"known_edges_without_a_row_store_nothing", 3, storeTriangle, {pos(0), pos(1), pos(2)}, kNoRow, "---", 3},
        {"known_edges_with_a_row_are_stored", 3, storeTriangle, {pos(0), pos(1), pos(2)}, 4, "---", 4},
        {"a_new_clique_is_stored", 4, [](Table&) {}, {pos(0), neg(1), pos(3)}, kNoRow, "----", 1},
    };
    for (const Case& c : cases) {
        // Each case gets its own table, and numCliques includes what its setup stored: the
        // triangle alone gives 3, and 4 once the clique with a row is added.
        Table t(c.numCol);
        c.before(t);
        t.add(c.clique, false, c.origin);
        EXPECT_FALSE(t.domain().infeasible) << c.name;
        EXPECT_EQ(t.bounds(), c.bounds) << c.name;
        EXPECT_EQ(t.table().numCliques(), c.numCliques) << c.name;
    }
}

TEST(linh_clique_mip, long_cliques_without_a_row_are_not_scanned) {
    Table t(101);
    std::vector<CliqueVar> clique;
    for (int c = 0; c < 101; ++c) clique.push_back(pos(c));
    // 101 literals without a row leave the table empty and 100 are stored, which pins the limit
    // from both sides. The first count must be 0 for the second to show that just the shorter
    // clique came in.
    t.add(clique);
    EXPECT_EQ(t.table().numCliques(), 0);
    clique.pop_back();
    t.add(clique);
    EXPECT_EQ(t.table().numCliques(), 1);
}

TEST(linh_clique_mip, a_new_edge_prunes_the_open_nodes_where_both_literals_hold) {
    Table t(4);
    // Column 0 already has a clique, so the new edge is examined pair by pair.
    t.store({pos(0), pos(3)});
    HgNodeQueue& queue = t.fixture.data().nodeQueue;
    // Every change is also listed as a branching position, so a node is described here by its
    // branchings alone.
    auto node = [&](std::vector<HgDomainChange> changes) {
        std::vector<int> branching;
        for (int k = 0; k < static_cast<int>(changes.size()); ++k) branching.push_back(k);
        queue.emplaceNode(std::move(changes), std::move(branching), 0.0, 0.0, 2);
    };
    // x0 = 1 and x1 = 0 (not x1 true) in the first node, x0 = 1 and x1 = 1 in the second, x2 = 1 in the third.
    node({{1.0, 0, HgBoundType::kLower}, {0.0, 1, HgBoundType::kUpper}});
    node({{1.0, 0, HgBoundType::kLower}, {1.0, 1, HgBoundType::kLower}});
    node({{1.0, 2, HgBoundType::kLower}});
    ASSERT_EQ(queue.openNodeCount(), 3);
    // The weight is compared as a difference, so the test does not depend on what had been pruned
    // before.
    const double weightBefore = static_cast<double>(t.fixture.data().prunedTreeWeight);
    // x0 + (1 - x1) <= 1 means x0 <= x1. The first node has x0 = 1 and x1 = 0 and breaks this; the
    // second has both at 1, and the third touches neither column, so two nodes stay open.
    t.add({pos(0), neg(1)});
    EXPECT_EQ(queue.openNodeCount(), 2);
    EXPECT_EQ(queue.numNodesDown(1), 0);  // the pruned node held the only upper-bound change of x1
    EXPECT_EQ(queue.numNodesUp(1), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(t.fixture.data().prunedTreeWeight) - weightBefore, 0.5);
}

TEST(linh_clique_mip, complementary_pairs_become_a_substitution) {
    // x0 + x1 <= 1 and (1 - x0) + (1 - x1) <= 1: x1 = 1 - x0.
    Table t(3);
    t.store({neg(0), neg(1)});
    t.store({pos(1), pos(2)});
    // The stored pair says at least one of x0 and x1 is 1, the offered pair says at most one is.
    // Exactly one is left, so x1 can be replaced by not-x0, and column 0 stays as the
    // representative.
    t.add({pos(0), pos(1)});
    EXPECT_FALSE(t.domain().infeasible);
    ASSERT_NE(t.table().getSubstitution(1), nullptr);
    EXPECT_EQ(t.table().getSubstitution(1)->replacement, neg(0));
    EXPECT_EQ(t.table().getSubstitution(0), nullptr);
    // The clique {x1, x2} now reads {not x0, x2}; the complementary clique is gone and {x0, x1} is not stored.
    EXPECT_EQ(t.table().numCliques(), 1);
    EXPECT_TRUE(t.table().haveCommonClique(neg(0), pos(2)));
    EXPECT_FALSE(t.table().haveCommonClique(pos(0), pos(2)));

    CliqueVar v = pos(1);
    t.table().resolveSubstitution(v);
    EXPECT_EQ(v, neg(0));
    int col = 1;
    double val = 5.0;
    double offset = 0.0;
    // The linear form of the call rewrites val * x + offset in place: 5 * x1 + 0 = 5 * (1 - x0) =
    // -5 * x0 + 5. All three arguments change together, and using the new column with the old
    // coefficient would be wrong.
    t.table().resolveSubstitution(col, val, offset);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(val, -5.0);
    EXPECT_EQ(offset, 5.0);
}

TEST(linh_clique_mip, false_literals_remove_or_shrink_their_cliques) {
    struct Case {
        int length;
        bool presolve;
        int numFalse;
        int entriesLeft;  // of that clique
    };
    // The cases bracket the point where a clique shrinks outside presolve: 9 of 15 and 11 of 24
    // false literals change nothing, 10 of 15 and 12 of 24 leave 5 and 12 entries. This fits the
    // larger of ten and half the length. With the presolve flag, 12 of 24 still keeps all entries.
    // A clique with one literal left is dropped in both modes, as 4 of 5 shows.
    const std::vector<Case> cases = {
        {5, true, 3, 5},     {5, true, 4, 0},    {5, false, 4, 0},   {24, false, 11, 24},
        {24, false, 12, 12}, {24, true, 12, 24}, {15, false, 9, 15}, {15, false, 10, 5},
    };
    for (const Case& c : cases) {
        Table t(c.length);
        t.table().setPresolveFlag(c.presolve);
        std::vector<CliqueVar> clique;
        for (int col = 0; col < c.length; ++col) clique.push_back(pos(col));
        t.store(clique);
        // The last argument is the value the column cannot take, so 1 here makes the literal
        // pos(col) false. The literals fall one by one, and the expected entry count is that after
        // the last of them.
        for (int col = 0; col < c.numFalse; ++col) t.table().vertexInfeasible(t.domain(), col, 1);
        EXPECT_EQ(t.table().getNumEntries(), c.entriesLeft)
            << "length " << c.length << " presolve " << c.presolve << " false " << c.numFalse;
        EXPECT_FALSE(t.domain().infeasible);
    }
    // A literal made true fixes the rest of its cliques.
    Table t(4);
    t.store({pos(0), pos(1), neg(2)});
    // Value 0 is ruled out for column 0, so x0 = 1; the other literals x1 and not-x2 become false,
    // which gives x1 = 0 and x2 = 1.
    t.table().vertexInfeasible(t.domain(), 0, 0);
    EXPECT_EQ(t.bounds(), "101-");
    EXPECT_EQ(t.table().numCliques(), 0);
}

TEST(linh_clique_mip, fixed_columns_are_fed_back_into_the_table) {
    Table t(4);
    t.store({pos(0), pos(1)});
    t.store({neg(1), pos(2), pos(3)});
    // The domain applies the cliques of fixed binaries at once: x0 = 1 gives x1 = 0, so not-x1 is true and
    // x2 and x3 are 0.
    t.domain().changeBound(HgBoundType::kLower, 0, 1.0);
    EXPECT_EQ(t.bounds(), "1000");
    // The domain reads the cliques but does not remove them, so both are still counted although
    // all four columns are fixed.
    EXPECT_EQ(t.table().numCliques(), 2);
    // Feeding the fixed columns back retires them and drops their cliques.
    t.table().cleanupFixed(t.domain());
    EXPECT_EQ(t.table().numCliques(), 0);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(t.table().isColRetired(c));
}

TEST(linh_clique_mip, fixing_a_binary_applies_long_implication_chains_without_recursion) {
    // Cliques {x_i, not x_(i+1)}: x_i = 1 forces x_(i+1) = 1, along the whole chain.
    const int n = 20000;
    // The chain is long so that handling each implication in a nested call would go about 20000
    // levels deep.
    Table t(n);
    for (int c = 0; c + 1 < n; ++c) t.store({pos(c), neg(c + 1)});
    // The stack size before the change is the offset of this test's own entries: x0's change sits
    // at first, and the 19999 implied ones follow.
    const int first = t.domain().changeStack.ssize();
    t.domain().changeBound(HgBoundType::kLower, 0, 1.0);
    EXPECT_FALSE(t.domain().infeasible);
    EXPECT_EQ(t.bounds(), std::string(static_cast<std::size_t>(n), '1'));
    ASSERT_EQ(t.domain().changeStack.ssize(), first + n);
    // Each fixing carries the fixed literal that implied it.
    for (int k = first + 1; k < t.domain().changeStack.ssize(); ++k) {
        // The loop starts after the entry for x0, which was set directly and has no implying
        // literal. For the others, x_(i+1) = 1 must name x_i = 1 as its reason, not the start of
        // the chain.
        const HgDomainChange& change = t.domain().changeStack[k];
        EXPECT_EQ(t.domain().changeReasons[k], HgDomain::Reason::cliqueImplication(change.column - 1, 1));
    }
}

// The literals implied by fixing a literal, closed by a recursive walk over the stored cliques.
void impliedByRecursion(HgCliqueTable& table, CliqueVar v, std::set<int>& trueLiterals, bool& conflict) {
    // A literal whose complement is already true is a contradiction and is not inserted, so on
    // conflict the set is only partial. A literal met a second time ends the walk, which is what
    // makes it finish on cyclic implications.
    if (trueLiterals.count(v.complement().index())) conflict = true;
    if (conflict || !trueLiterals.insert(v.index()).second) return;
    std::vector<CliqueVar> others;
    for (const HgCliqueTable::Clique& clique : table.getCliques()) {
        // A start of -1 marks a record whose clique is gone; it has no entry range to read.
        if (clique.start == -1) continue;
        bool holds = false;
        for (int p = clique.start; p < clique.end; ++p)
            holds = holds || table.getEntries()[static_cast<std::size_t>(p)] == v;
        if (!holds) continue;
        for (int p = clique.start; p < clique.end; ++p) {
            const CliqueVar u = table.getEntries()[static_cast<std::size_t>(p)];
            // With v true every other literal of the clique is false, so its complement is true:
            // x0 = 1 in {x0, not x3} yields x3 = 1.
            if (u.col != v.col) others.push_back(u.complement());
        }
    }
    for (const CliqueVar u : others) impliedByRecursion(table, u, trueLiterals, conflict);
}

TEST(linh_clique_mip, implications_of_a_fixing_match_the_recursive_closure) {
    int informative = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const int n = 30;
        Table t(n);
        std::mt19937 rng(seed);
        for (int k = 0; k < 25; ++k) {
            const int a = static_cast<int>(rng() % n);
            int b = static_cast<int>(rng() % n);
            // Moving to the next column, cyclically, keeps the two literals on different columns,
            // so each pair is a real implication.
            if (b == a) b = (a + 1) % n;
            t.store({CliqueVar(a, static_cast<int>(rng() % 2)), CliqueVar(b, static_cast<int>(rng() % 2))});
        }
        const CliqueVar start(static_cast<int>(rng() % n), 1);
        std::set<int> expected;
        bool conflict = false;
        // The reference uses the stored cliques alone and never looks at the domain; it runs
        // before the bound change so that both start from the same table.
        impliedByRecursion(t.table(), start, expected, conflict);

        t.domain().changeBound(HgBoundType::kLower, start.col, 1.0);
        EXPECT_EQ(t.domain().infeasible, conflict) << "seed " << seed;
        // After a conflict the reference has stopped early, so only the infeasibility flag can be
        // compared.
        if (conflict) continue;
        std::set<int> fixed;
        for (int c = 0; c < n; ++c)
            if (t.domain().isFixed(c)) fixed.insert(CliqueVar(c, t.domain().colLower[c] == 1.0 ? 1 : 0).index());
        EXPECT_EQ(fixed, expected) << "seed " << seed;
        // Counts seeds where the start literal implies at least two more. Without the final check
        // the test could pass on tables in which nothing follows from the fixing.
        if (expected.size() >= 3) ++informative;
    }
    EXPECT_GE(informative, 4);
}

TEST(linh_clique_mip, merging_grows_row_cliques_and_reports_rows_to_presolve) {
    {
        // {x1, x2} of row 0 grows by x3 and subsumes the cliques of rows 1 and 2.
        Table t(4);
        t.store({pos(1), pos(2)}, false, 0);
        t.store({pos(1), pos(3)}, false, 1);
        t.store({pos(2), pos(3)}, false, 2);
        t.table().runCliqueMerging(t.domain());
        std::vector<int> removed = t.table().getRemovedOrigins();
        // Sorted because the test does not fix the order in which rows are reported.
        std::sort(removed.begin(), removed.end());
        EXPECT_EQ(removed, (std::vector<int>{1, 2}));
        // Each extension pairs a row with a literal its clique gained, here row 0 with x3, so
        // presolve can strengthen row 0 before it drops rows 1 and 2.
        ASSERT_EQ(t.table().getOriginExtensions().size(), 1u);
        EXPECT_EQ(t.table().getOriginExtensions()[0].first, 0);
        EXPECT_EQ(t.table().getOriginExtensions()[0].second, pos(3));
        EXPECT_EQ(t.table().numCliques(), 1);
        EXPECT_EQ(t.table().getNumEntries(), 3);
    }
    {
        // An equality row clique with a common neighbour: the neighbour is false.
        Table t(4);
        // x1 + x2 = 1 means one of the two is always 1, and x3 is excluded by either, so x3 = 0
        // rather than a longer clique.
        t.store({pos(1), pos(2)}, true, 0);
        t.store({pos(1), pos(3)});
        t.store({pos(2), pos(3)});
        t.table().runCliqueMerging(t.domain());
        EXPECT_EQ(t.bounds(), "---0");
    }
    {
        // A row clique inside the clique of another row: the row is redundant.
        Table t(4);
        // x1 + x2 <= 1 follows from x1 + x2 + x3 <= 1, so row 0 is the one reported and the larger
        // clique stays.
        t.store({pos(1), pos(2)}, false, 0);
        t.store({pos(1), pos(2), pos(3)}, false, 1);
        t.table().runCliqueMerging(t.domain());
        EXPECT_EQ(t.table().getRemovedOrigins(), std::vector<int>{0});
        EXPECT_EQ(t.table().numCliques(), 1);
    }
}

TEST(linh_clique_mip, merging_that_grows_nothing_ends_after_twice_the_nonzeros_in_queries) {
    // The limit is twice the nonzeros with at least 100000 of them assumed: 99999 still gives
    // 200000, while 100001 gives 200002.
    const struct {
        std::int64_t nonzeros;
        std::int64_t limit;
    } cases[] = {
        {0, 200000}, {99999, 200000}, {100000, 200000}, {100001, 200002}, {5000000, 10000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nonzeros);
        EXPECT_EQ(HgCliqueTable::idleMergingQueryLimit(c.nonzeros), c.limit);
    }
}

TEST(linh_clique_mip, subsumption_removes_contained_cliques_but_uses_equalities) {
    Table t(5);
    t.store({pos(0), pos(1)}, false, 4);
    t.store({pos(1), pos(2)});
    std::vector<CliqueVar> pair = {pos(0), pos(1)};
    // A clique of two literals removes nothing, even though the same pair is stored with row 4.
    EXPECT_EQ(t.table().runCliqueSubsumption(t.domain(), pair), 0);
    EXPECT_EQ(pair.size(), 2u);

    std::vector<CliqueVar> clique = {pos(0), pos(1), pos(2)};
    // The return value counts the removed cliques: {x0, x1} and {x1, x2} both lie inside the given
    // three literals.
    EXPECT_EQ(t.table().runCliqueSubsumption(t.domain(), clique), 2);
    EXPECT_EQ(clique.size(), 3u);
    EXPECT_TRUE(t.table().getRemovedOrigins().empty());  // subsumed rows are not reported here

    // A stored equality {x3, x4} inside {x2, x3, x4}: x2 is false instead.
    t.store({pos(3), pos(4)}, true);
    // x3 + x4 = 1 already takes up the one allowed by x2 + x3 + x4 <= 1. The equality is stronger
    // than the given clique and must stay, so the result is 0 and it is the one clique left.
    std::vector<CliqueVar> larger = {pos(2), pos(3), pos(4)};
    EXPECT_EQ(t.table().runCliqueSubsumption(t.domain(), larger), 0);
    EXPECT_EQ(t.table().numCliques(), 1);
    // The bounds are read only after the table has worked off its infeasible literals.
    t.table().processInfeasibleVertices(t.domain());
    EXPECT_EQ(t.bounds(), "--0--");
}

TEST(linh_clique_mip, clique_cuts_for_fractional_points) {
    struct Case {
        const char* name;
        std::vector<CliqueVar> clique;
        std::vector<double> sol;
        std::map<int, double> cut;
        double rhs;
    };
    // A cut needs a literal sum above 1. The first point gives 0.4 + 0.4 + 0.3 = 1.1, the second
    // (1 - 0.5) + 0.6 = 1.1, the third only 1.0. For the second, (1 - x0) + x1 <= 1 is written
    // over the columns as -x0 + x1 <= 0, so its right-hand side is 0.
    const std::vector<Case> cases = {
        {"value_one_literals", {pos(0), pos(1), pos(2)}, {0.4, 0.4, 0.3}, {{0, 1.0}, {1, 1.0}, {2, 1.0}}, 1.0},
        {"complemented_literal", {neg(0), pos(1)}, {0.5, 0.6, 0.0}, {{0, -1.0}, {1, 1.0}}, 0.0},
        {"light_point_gives_no_cut", {pos(0), pos(1), pos(2)}, {0.4, 0.3, 0.3}, {}, 0.0},
    };
    for (const Case& c : cases) {
        Table t(3);
        t.store(c.clique);
        HgCutPool& pool = t.fixture.data().cutPool;
        const int before = pool.getNumCuts();
        t.table().separateCliques(t.fixture.mip(), c.sol, pool, 1e-6);
        if (c.cut.empty()) {
            EXPECT_EQ(pool.getNumCuts(), before) << c.name;
            continue;
        }
        ASSERT_EQ(pool.getNumCuts(), before + 1) << c.name;
        const HgDynamicRowMatrix& matrix = pool.getMatrix();
        // Exactly one cut was added, so it is read from the last row. The map makes the comparison
        // independent of the order of its entries.
        const int row = matrix.getNumRows() - 1;
        std::map<int, double> cut;
        for (int k = matrix.getRowStart(row); k < matrix.getRowEnd(row); ++k)
            cut[matrix.getARindex()[k]] = matrix.getARvalue()[k];
        EXPECT_EQ(cut, c.cut) << c.name;
        EXPECT_EQ(pool.getRhs()[static_cast<std::size_t>(row)], c.rhs) << c.name;
    }
    // With the lookup budget used up nothing is separated.
    Table t(3);
    t.store({pos(0), pos(1), pos(2)});
    // The clique and point are those of the first case, which did give a cut, so the raised query
    // count of 2^40 is what suppresses it here.
    t.table().addNumQueries(std::int64_t{1} << 40);
    HgCutPool& pool = t.fixture.data().cutPool;
    const int before = pool.getNumCuts();
    t.table().separateCliques(t.fixture.mip(), {0.4, 0.4, 0.3}, pool, 1e-6);
    EXPECT_EQ(pool.getNumCuts(), before);
}

TEST(linh_clique_mip, rebuild_keeps_binary_columns_and_drops_broken_equalities) {
    Table t(4);
    // The equality breaks when x1 is removed: x0 + x2 is 0 whenever x1 was 1, so only x0 + x2 <= 1
    // may survive.
    t.store({pos(0), pos(1), pos(2)}, true, 2);
    t.store({pos(2), pos(3)});
    presolve::HgPostsolveStack stack;
    stack.initializeIndexMaps(1, 4);
    // Column 1 is removed; the rest keep their order.
    t.table().rebuild(4, stack, t.domain(), {0, -1, 1, 2}, {0});
    EXPECT_EQ(t.table().numCliques(), 2);
    // Lookups now use the new numbering: old x2 is column 1 and old x3 is column 2. This finds
    // what was {x0, x1, x2}, and the last check finds the old pair {x2, x3}.
    const int id = t.table().findCommonCliqueId(pos(0), pos(1));
    ASSERT_NE(id, -1);
    EXPECT_FALSE(t.table().getCliques()[static_cast<std::size_t>(id)].isEquality);
    EXPECT_EQ(t.table().getCliques()[static_cast<std::size_t>(id)].origin, -1);
    EXPECT_TRUE(t.table().haveCommonClique(pos(1), pos(2)));
}

}  // namespace
}  // namespace linh
