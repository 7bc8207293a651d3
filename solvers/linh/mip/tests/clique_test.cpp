/*
 * Exercises the clique table without a solver or a domain: cliques are stored directly and then
 * looked up, counted, removed, searched for heavy cliques, partitioned or copied to another model.
 * Hand-made tables pin exact ids, counts and query numbers, while seeded random tables compare two
 * ways to the same answer, sequential against parallel queries and an iterative search against a
 * recursive one. Adjacency checks go through the table and raise its query counter, so tests that
 * pin that counter read it right around the calls they measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/tests/clique_literals.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {
namespace {

using CliqueVar = HgCliqueTable::CliqueVar;
using testing::kNoRow;
using testing::neg;
using testing::pos;

// The vector is a copy because doAddClique gets a mutable pointer to the literals; the case tables
// can then be passed without being changed.
void store(HgCliqueTable& table, std::vector<CliqueVar> clique, bool equality = false, int origin = kNoRow) {
    table.doAddClique(clique.data(), static_cast<int>(clique.size()), equality, origin);
}

// Each call counts as one lookup, whether or not it finds a clique.
bool adjacent(HgCliqueTable& table, CliqueVar a, CliqueVar b) { return table.findCommonCliqueId(a, b) != -1; }

// A table over n columns with random cliques of two to four value-1 or value-0 literals.
HgCliqueTable randomTable(int n, int numCliques, unsigned seed) {
    HgCliqueTable table(n);
    std::mt19937 rng(seed);
    for (int k = 0; k < numCliques; ++k) {
        // The remainder is 0, 1 or 2, so the length is 2, 3 or 4; n must therefore be at least 4.
        const int len = 2 + static_cast<int>(rng() % 3);
        std::vector<int> cols(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) cols[static_cast<std::size_t>(c)] = c;
        // Taking the first columns of a shuffled permutation guarantees distinct columns, so
        // storing never has repeats or complements to drop and each random clique keeps its full
        // length.
        std::shuffle(cols.begin(), cols.end(), rng);
        std::vector<CliqueVar> clique;
        for (int i = 0; i < len; ++i) clique.emplace_back(cols[static_cast<std::size_t>(i)], rng() % 4 == 0 ? 0 : 1);
        store(table, clique);
    }
    return table;
}

TEST(linh_clique, stored_cliques_answer_adjacency_and_count_one_query_per_lookup) {
    HgCliqueTable table(6);
    store(table, {pos(0), pos(1)});
    store(table, {pos(2), neg(3), pos(4)}, false, 7);
    EXPECT_EQ(table.numCliques(), 2);
    EXPECT_EQ(table.getNumEntries(), 5);

    // Four lookups follow, two hits and two misses, and each must add exactly one to the counter.
    // Another lookup placed in between would break the count.
    const std::int64_t before = table.getNumQueries();
    EXPECT_TRUE(adjacent(table, pos(1), pos(0)));   // pair index
    EXPECT_TRUE(adjacent(table, pos(4), neg(3)));   // long clique
    EXPECT_FALSE(adjacent(table, pos(3), pos(4)));  // the other literal of column 3
    EXPECT_FALSE(adjacent(table, pos(0), pos(2)));
    EXPECT_EQ(table.getNumQueries(), before + 4);

    // Removing records row origins only; the freed space and id are used again.
    const int longId = table.findCommonCliqueId(pos(2), pos(4));
    // Only the three-literal clique came with a row, so 7 is reported while the pair leaves no
    // trace in the removed origins.
    table.removeClique(longId);
    table.removeClique(table.findCommonCliqueId(pos(0), pos(1)));
    EXPECT_EQ(table.getRemovedOrigins(), std::vector<int>{7});
    EXPECT_EQ(table.numCliques(), 0);
    EXPECT_EQ(table.getNumEntries(), 0);
    // The entry array keeps its size when cliques are removed. The new three-literal clique has to
    // fit into the freed space, and the record count stays at 2 because a freed id is taken
    // instead of a third one.
    const std::size_t entriesBefore = table.getEntries().size();
    store(table, {pos(5), pos(0), neg(1)});
    EXPECT_EQ(table.getEntries().size(), entriesBefore);
    EXPECT_EQ(table.numCliqueRecords(), 2);
    EXPECT_TRUE(adjacent(table, neg(1), pos(5)));
}

TEST(linh_clique, storing_drops_repeated_and_complementary_literals) {
    struct Case {
        const char* name;
        std::vector<CliqueVar> clique;
        int storedEntries;
    };
    const std::vector<Case> cases = {
        // A literal twice is written once (and known false); four literals with two repeats become a pair.
        {"repeats_make_a_pair", {pos(0), pos(1), pos(0), pos(1)}, 2},
        // A literal with its complement: exactly one of them holds, the clique says nothing else.
        {"literal_and_complement", {pos(0), pos(1), neg(0), pos(2)}, 0},
        {"single_literal_left", {pos(0), pos(0)}, 0},
    };
    for (const Case& c : cases) {
        HgCliqueTable table(3);
        store(table, c.clique);
        EXPECT_EQ(table.getNumEntries(), c.storedEntries) << c.name;
        EXPECT_EQ(table.numCliques(), c.storedEntries > 0 ? 1 : 0) << c.name;
        if (c.storedEntries == 2) {
            EXPECT_TRUE(adjacent(table, pos(0), pos(1))) << c.name;
            // Stored as a two-literal clique: one implication per literal.
            EXPECT_EQ(table.getNumImplications(0, true), 1) << c.name;
        }
        // Literals are indexed two per column, six for three columns. Their clique counts must add
        // up to the stored entries, so a literal that was dropped may not leave a count behind.
        int counted = 0;
        for (int lit = 0; lit < 6; ++lit) counted += table.getLiteralCliqueCount()[static_cast<std::size_t>(lit)];
        EXPECT_EQ(counted, c.storedEntries) << c.name;
    }
}

TEST(linh_clique, implication_counts_weigh_equality_cliques_twice) {
    HgCliqueTable table(6);
    store(table, {pos(0), pos(1)}, true);
    store(table, {pos(2), pos(3), pos(4), pos(5)}, true);
    // For a literal in a clique the others become false: three others in the four-literal
    // equality, counted twice, give 6. The pair still counts 1 although it is an equality. Not-x2
    // is in no clique and gives 0, and the call without a value adds both sides, 6 + 0.
    EXPECT_EQ(table.getNumImplications(0, true), 1);
    EXPECT_EQ(table.getNumImplications(2, true), 6);
    EXPECT_EQ(table.getNumImplications(2, false), 0);
    EXPECT_EQ(table.getNumImplications(2), 6);
}

TEST(linh_clique, neighbourhood_queries_skip_the_own_column_and_agree_in_parallel) {
    HgCliqueTable table(4);
    std::vector<int> inds;
    std::int64_t queries = 0;
    const std::vector<CliqueVar> q = {pos(1), neg(0), pos(0), pos(2)};
    table.queryNeighbourhood(inds, queries, pos(3), q.data(), 4);
    EXPECT_TRUE(inds.empty());
    EXPECT_EQ(queries, 0);  // a literal in no clique costs no lookup

    store(table, {pos(0), pos(1), pos(2)});
    // The result holds positions in q, not columns: x1 is at 0 and x2 at 3. Positions 1 and 2
    // belong to column 0 itself and are skipped without a lookup, hence two queries rather than
    // four.
    table.queryNeighbourhood(inds, queries, pos(0), q.data(), 4);
    EXPECT_EQ(inds, (std::vector<int>{0, 3}));
    EXPECT_EQ(queries, 2);

    // A large random table queried sequentially and with every query on the parallel path.
    HgTaskExecutor::createGlobal(3);
    HgCliqueTable big = randomTable(300, 900, 11);
    std::vector<CliqueVar> candidates;
    for (int c = 0; c < 300; ++c) candidates.push_back(CliqueVar(c, c % 3 == 0 ? 0 : 1));
    std::vector<std::vector<int>> sequential;
    std::int64_t seqQueries = 0;
    for (int c = 0; c < 300; c += 7) {
        big.queryNeighbourhood(inds, seqQueries, pos(c), candidates.data(), 300);
        // The result is copied because inds is reused by the next query.
        sequential.push_back(inds);
    }
    // A threshold of zero lets every query qualify for the parallel path. The loop below must
    // visit the same columns in the same order, since k steps through the saved results.
    big.setMinEntriesForParallelism(0);
    std::int64_t parQueries = 0;
    std::size_t k = 0;
    for (int c = 0; c < 300; c += 7) {
        big.queryNeighbourhood(inds, parQueries, pos(c), candidates.data(), 300);
        // The vectors are compared element by element, so the parallel path must also return the
        // positions in the same order.
        EXPECT_EQ(inds, sequential[k++]) << "column " << c;
    }
    EXPECT_EQ(parQueries, seqQueries);
}

// The search as one recursive function, literally: the reference for the table's iterative search.
void recursiveSearch(HgCliqueTable& table, HgCliqueTable::BronKerboschData& data, int Plen, const CliqueVar* X,
                     int Xlen) {
    const std::vector<double>& sol = data.solution;
    // w is the weight of the current clique plus all remaining candidates, an upper bound for
    // anything found below this call. The branch ends only when the bound is under minWeight by
    // more than feastol, so ties are still explored.
    double w = data.currentWeight;
    for (int i = 0; i < Plen; ++i) w += data.candidates[static_cast<std::size_t>(i)].weight(sol);
    if (w < data.minWeight - data.feastol) return;
    // With no candidate left and X empty the current clique is maximal. If X still holds a
    // literal, that literal would extend it and the clique has been covered in an earlier branch.
    if (Plen == 0 && Xlen == 0) {
        // A strictly heavier clique discards the earlier ones, but maxFound is lowered by their
        // number, so discarded cliques still use up the allowance. Cliques of about the same
        // weight are collected side by side.
        if (w - data.feastol > data.minWeight) {
            data.maxFound -= static_cast<int>(data.found.size());
            data.found.clear();
            data.minWeight = w;
        }
        data.found.push_back(data.current);
        return;
    }
    // Pruned calls and finished cliques return before this line and are not counted. The test
    // compares numCalls, so moving the increment would break the match.
    ++data.numCalls;
    if (data.stop()) return;
    // The pivot is the heaviest literal of X and then of the candidates, the earlier one on ties.
    // The scan stops once a weight is practically 1, since solution values between 0 and 1 allow
    // nothing larger.
    CliqueVar pivot;
    double best = -1;
    for (int i = 0; i < Xlen && best < 1 - data.feastol; ++i)
        if (X[i].weight(sol) > best) best = X[i].weight(sol), pivot = X[i];
    for (int i = 0; i < Plen && best < 1 - data.feastol; ++i)
        if (data.candidates[static_cast<std::size_t>(i)].weight(sol) > best)
            best = data.candidates[static_cast<std::size_t>(i)].weight(sol),
            pivot = data.candidates[static_cast<std::size_t>(i)];
    std::vector<int> nbrs;
    table.queryNeighbourhood(nbrs, data.queryCount, pivot, data.candidates.data(), Plen);
    // Only candidates not adjacent to the pivot need a branch: a clique made solely of its
    // neighbours could still be extended by the pivot. A pivot taken from the candidates is not
    // its own neighbour, so it gets a branch too. The binary search relies on nbrs being
    // ascending.
    std::vector<CliqueVar> branches;
    for (int i = 0; i < Plen; ++i)
        if (!std::binary_search(nbrs.begin(), nbrs.end(), i))
            branches.push_back(data.candidates[static_cast<std::size_t>(i)]);
    // Heavy literals come first so that minWeight rises early and prunes more. The index breaks
    // ties, which makes the order, and with it the call count, reproducible.
    std::sort(branches.begin(), branches.end(), [&](CliqueVar a, CliqueVar b) {
        if (a.weight(sol) != b.weight(sol)) return a.weight(sol) > b.weight(sol);
        return a.index() > b.index();
    });
    // Partitioning reorders X and the loop appends to it, so each call works on a copy and leaves
    // the caller's array alone.
    std::vector<CliqueVar> localX(X, X + Xlen);
    for (const CliqueVar v : branches) {
        std::vector<int> buffer;
        // Partitioning moves the neighbours of v to the front and returns their number. The nested
        // call gets just that prefix and reorders only inside it, so the candidates behind newPlen
        // stay in the range where v is looked up afterwards.
        const int newPlen = table.partitionNeighbourhood(buffer, data.queryCount, v, data.candidates.data(), Plen);
        const int newXlen =
            table.partitionNeighbourhood(buffer, data.queryCount, v, localX.data(), static_cast<int>(localX.size()));
        data.current.push_back(v);
        data.currentWeight += v.weight(sol);
        recursiveSearch(table, data, newPlen, localX.data(), newXlen);
        if (data.stop()) break;
        data.current.pop_back();
        data.currentWeight -= v.weight(sol);
        // Once v is done, w bounds the cliques that do without it. When that is below minWeight,
        // the remaining branches cannot improve on what was found.
        w -= v.weight(sol);
        if (data.minWeight > w) break;
        // v is swapped to the end of the range and cut off by the shorter Plen, then joins X.
        // Later branches therefore neither use v nor report a clique that v would extend.
        for (int i = newPlen; i < Plen; ++i) {
            if (data.candidates[static_cast<std::size_t>(i)] == v) {
                std::swap(data.candidates[static_cast<std::size_t>(i)],
                          data.candidates[static_cast<std::size_t>(Plen - 1)]);
                break;
            }
        }
        --Plen;
        localX.push_back(v);
    }
}

TEST(linh_clique, iterative_bron_kerbosch_matches_the_recursive_form) {
    struct Case {
        int numCol;
        int numCliques;
        unsigned seed;
        int maxCalls;
    };
    // The fourth case allows only 25 calls, so the two forms must also agree on where a search is
    // cut short.
    for (const Case& c : std::vector<Case>{
             {12, 20, 1, 10000}, {40, 150, 2, 10000}, {80, 400, 3, 10000}, {80, 400, 4, 25}, {150, 1200, 5, 10000}}) {
        HgCliqueTable table = randomTable(c.numCol, c.numCliques, c.seed);
        std::mt19937 rng(c.seed + 100);
        std::uniform_real_distribution<double> value(0.0, 1.0);
        std::vector<double> sol(static_cast<std::size_t>(c.numCol));
        // About three in ten values are exactly zero and the rest lie between 0 and 1, so the
        // points mix literals of weight 0 and 1 with fractional ones.
        for (double& x : sol) x = value(rng) < 0.3 ? 0.0 : value(rng);

        HgCliqueTable::BronKerboschData iterative(sol);
        HgCliqueTable::BronKerboschData recursive(sol);
        // Both searches start from equal candidate lists but own them separately, because the
        // search permutes its list. Literals in no clique are left out, as they have no neighbour.
        for (auto* data : {&iterative, &recursive}) {
            data->maxCalls = c.maxCalls;
            for (int col = 0; col < c.numCol; ++col)
                for (int val = 0; val <= 1; ++val)
                    if (table.numCliquesOfLiteral(CliqueVar(col, val)) > 0) data->candidates.emplace_back(col, val);
        }
        table.bronKerboschRecurse(iterative, static_cast<int>(iterative.candidates.size()), nullptr, 0);
        recursiveSearch(table, recursive, static_cast<int>(recursive.candidates.size()), nullptr, 0);

        // Everything is compared exactly, the floating-point minWeight and the order of the found
        // cliques included. The two forms must therefore visit branches and add weights in the
        // same order.
        EXPECT_EQ(iterative.numCalls, recursive.numCalls) << "seed " << c.seed;
        EXPECT_EQ(iterative.queryCount, recursive.queryCount) << "seed " << c.seed;
        EXPECT_EQ(iterative.minWeight, recursive.minWeight) << "seed " << c.seed;
        EXPECT_EQ(iterative.maxFound, recursive.maxFound) << "seed " << c.seed;
        ASSERT_EQ(iterative.found.size(), recursive.found.size()) << "seed " << c.seed;
        for (std::size_t k = 0; k < iterative.found.size(); ++k) {
            EXPECT_TRUE(iterative.found[k] == recursive.found[k]) << "seed " << c.seed << " clique " << k;
            // Every reported clique is one, and heavier than one.
            const std::vector<CliqueVar>& clique = iterative.found[k];
            double weight = 0;
            for (std::size_t i = 0; i < clique.size(); ++i) {
                weight += clique[i].weight(sol);
                for (std::size_t j = i + 1; j < clique.size(); ++j) EXPECT_TRUE(adjacent(table, clique[i], clique[j]));
            }
            EXPECT_GT(weight, 1.05 - 1e-6);
        }
        // Keeps the comparison from passing on empty results. The small first case and the one
        // stopped after 25 calls are exempt.
        if (c.numCliques >= 150 && c.maxCalls > 100) {
            EXPECT_FALSE(iterative.found.empty()) << "seed " << c.seed;
        }
    }
}

TEST(linh_clique, maximal_cliques_among_given_literals) {
    HgCliqueTable table(5);
    store(table, {pos(0), pos(1)});
    store(table, {pos(1), pos(2)});
    store(table, {pos(0), pos(2)});
    store(table, {pos(3), neg(4)});
    const std::int64_t queries = table.getNumQueries();
    // The triangle exists only as three pairs and has to be assembled from its edges. x3 is
    // adjacent to not-x4 alone, which is not among the given literals, so no second clique is
    // reported.
    const auto cliques = table.computeMaximalCliques({pos(0), pos(1), pos(2), pos(3)}, 1e-6);
    ASSERT_EQ(cliques.size(), 1u);
    std::vector<CliqueVar> triangle = cliques[0];
    std::sort(triangle.begin(), triangle.end(), [](CliqueVar a, CliqueVar b) { return a.index() < b.index(); });
    EXPECT_TRUE((triangle == std::vector<CliqueVar>{pos(0), pos(1), pos(2)}));
    // The search does not charge its lookups to the table's query counter.
    EXPECT_EQ(table.getNumQueries(), queries);
    EXPECT_TRUE(table.computeMaximalCliques({}, 1e-6).empty());
}

void expectCliquePartition(HgCliqueTable& table, const std::vector<CliqueVar>& vars, const std::vector<int>& start,
                           std::size_t n) {
    // start holds one offset more than there are groups: group g runs from start[g] up to, but not
    // including, start[g + 1]. With {0, 3, 4} the groups are positions 0 to 2 and position 3. The
    // size is asserted first because front and back need elements.
    ASSERT_GE(start.size(), 2u);
    EXPECT_EQ(start.front(), 0);
    EXPECT_EQ(start.back(), static_cast<int>(n));
    EXPECT_EQ(vars.size(), n);
    for (std::size_t g = 0; g + 1 < start.size(); ++g) {
        // Strictly increasing offsets rule out empty groups; together with the ends 0 and n each
        // literal lies in exactly one group.
        ASSERT_LT(start[g], start[g + 1]);
        for (int i = start[g]; i < start[g + 1]; ++i)
            for (int j = i + 1; j < start[g + 1]; ++j)
                EXPECT_TRUE(adjacent(table, vars[static_cast<std::size_t>(i)], vars[static_cast<std::size_t>(j)]));
    }
}

TEST(linh_clique, partitions_split_literals_into_cliques) {
    std::vector<int> start;
    {
        HgCliqueTable table(4);
        std::vector<CliqueVar> vars = {pos(0), pos(1), pos(2), pos(3)};
        table.cliquePartition(vars, start);
        // Without cliques no two literals may share a group, so each stands alone; one clique over
        // all four then joins them into a single group.
        EXPECT_EQ(start, (std::vector<int>{0, 1, 2, 3, 4}));
        store(table, {pos(0), pos(1), pos(2), pos(3)});
        table.cliquePartition(vars, start);
        EXPECT_EQ(start, (std::vector<int>{0, 4}));
    }
    HgCliqueTable table = randomTable(60, 150, 9);
    std::vector<CliqueVar> vars;
    for (int c = 0; c < 60; ++c) vars.emplace_back(c, c % 2);
    table.cliquePartition(vars, start);
    expectCliquePartition(table, vars, start, 60);

    // The objective form: each group is a clique, and its first literal has the largest contribution.
    std::vector<double> cost(60);
    // The costs are whole numbers from -5 to 5, for example 37 % 11 - 5 = -1 for column 1, so both
    // signs and many ties occur.
    for (int c = 0; c < 60; ++c) cost[static_cast<std::size_t>(c)] = (c * 37) % 11 - 5.0;
    table.cliquePartition(cost, vars, start);
    expectCliquePartition(table, vars, start, 60);
    auto key = [&](CliqueVar v) {
        // A value-0 literal contributes when its column is 0, so it counts with the negated cost:
        // a cost of -3 gives not-x a key of 3.
        return v.val ? cost[static_cast<std::size_t>(v.col)] : -cost[static_cast<std::size_t>(v.col)];
    };
    for (std::size_t g = 0; g + 1 < start.size(); ++g)
        for (int i = start[g]; i < start[g + 1]; ++i)
            EXPECT_GE(key(vars[static_cast<std::size_t>(start[g])]), key(vars[static_cast<std::size_t>(i)]));

    // A reached limit gives the trivial partition without a lookup.
    table.setLimitReached([] { return true; });
    const std::int64_t queries = table.getNumQueries();
    table.cliquePartition(cost, vars, start);
    // Sixty groups of one literal need 61 offsets, and start[i] = i for each of them.
    EXPECT_EQ(start.size(), 61u);
    for (int i = 0; i <= 60; ++i) EXPECT_EQ(start[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(table.getNumQueries(), queries);
}

TEST(linh_clique, build_from_keeps_cliques_over_binary_columns_of_the_sub_model) {
    HgCliqueTable source(4);
    store(source, {pos(0), pos(1), pos(2)}, true, 3);
    store(source, {neg(2), pos(3)}, false, kNoRow);
    store(source, {pos(1), pos(3)}, false, -1);
    HgLp lp;
    lp.num_col_ = 4;
    lp.col_lower_ = {0, 0, 0, 0};
    lp.col_upper_ = {1, 1, 1, 5};  // column 3 is not binary here
    // The table starts with a single column on purpose: buildFrom has to take its size from the
    // model.
    HgCliqueTable table(1);
    table.buildFrom(&lp, source);
    EXPECT_EQ(table.numCols(), 4);
    // Without column 3 the cliques {not x2, x3} and {x1, x3} are down to one literal each and say
    // nothing, so only {x0, x1, x2} is copied.
    EXPECT_EQ(table.numCliques(), 1);
    EXPECT_TRUE(adjacent(table, pos(0), pos(2)));
    EXPECT_FALSE(adjacent(table, neg(2), pos(3)));
    const int id = table.findCommonCliqueId(pos(0), pos(1));
    ASSERT_NE(id, -1);
    // Copied cliques are inequalities no longer tied to a row of the model.
    EXPECT_FALSE(table.getCliques()[static_cast<std::size_t>(id)].isEquality);
    EXPECT_EQ(table.getCliques()[static_cast<std::size_t>(id)].origin, -1);
}

}  // namespace
}  // namespace linh
