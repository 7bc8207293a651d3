// Weighted graphs and community detection, the splits of the soft clauses
// by structure and at random, and the guide tree of the binary PartMSU3
// variant (which partitions become leaves and in which pairs they merge).

#include <gtest/gtest.h>

#include <initializer_list>

#include "solvers/ziru/algorithms/part_msu3.h"
#include "solvers/ziru/partition/graph.h"
#include "solvers/ziru/tests/maxsat_fixture.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

using omsat::Graph;
using omsat::Graph_Communities;
using omsat::PartMSU3;
using omsat::testing::lits;

void link(Graph& g, int a, int b, double w = 1.0) {
    g.addEdge(a, b, w);
    g.addEdge(b, a, w);
}

// Two cliques of `size` nodes joined by one link between their first nodes.
std::shared_ptr<Graph> two_cliques(int size) {
    auto g = std::make_shared<Graph>(2 * size);
    for (int part = 0; part < 2; ++part) {
        for (int a = 0; a < size; ++a) {
            for (int b = a + 1; b < size; ++b) link(*g, part * size + a, part * size + b);
        }
    }
    link(*g, 0, size);
    return g;
}

TEST(graph_communities, two_cliques_joined_by_a_link_split_in_two) {
    for (int size : {3, 4, 5}) {
        Graph_Communities c;
        auto g = two_cliques(size);
        ASSERT_EQ(c.findCommunities(1, g), 2) << size;
        for (int v = 1; v < size; ++v) {
            EXPECT_EQ(c.input_community[static_cast<std::size_t>(v)], c.input_community[0]) << size;
            EXPECT_EQ(c.input_community[static_cast<std::size_t>(size + v)], c.input_community[static_cast<std::size_t>(size)])
                << size;
        }
        EXPECT_NE(c.input_community[0], c.input_community[static_cast<std::size_t>(size)]);
        // The final graph: each community's internal links as a self-loop
        // (both directions), one entry of weight 1 to the other.
        const double inside = static_cast<double>(size * (size - 1));
        ASSERT_EQ(c.graph->node_count, 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_DOUBLE_EQ(c.graph->selfloops[static_cast<std::size_t>(k)], inside);
            ASSERT_EQ(c.graph->neighbours[static_cast<std::size_t>(k)].size(), 2u);
        }
        EXPECT_GT(c.last_modularity, 0.3);
    }
}

TEST(graph_communities, isolated_nodes_stay_alone_and_one_node_is_one_community) {
    Graph_Communities c;
    auto empty = std::make_shared<Graph>(4);
    EXPECT_EQ(c.findCommunities(1, empty), 4);
    EXPECT_EQ(c.input_community, (std::vector<int>{0, 1, 2, 3}));
    auto one = std::make_shared<Graph>(1);
    one->addEdge(0, 0, 2.5);
    EXPECT_EQ(c.findCommunities(1, one), 1);
    EXPECT_DOUBLE_EQ(c.graph->selfloops[0], 2.5);
}

TEST(graph_communities, repeated_entries_merge_into_one) {
    Graph g(3);
    g.addEdge(0, 1, 1.0);
    g.addEdge(0, 2, 0.5);
    g.addEdge(0, 1, 2.0);
    EXPECT_EQ(g.nEdges(), 2u);
    EXPECT_EQ(g.neighbours[0], (zb::zb_vector<int>{1, 2}));
    EXPECT_DOUBLE_EQ(g.weights[0][0], 3.0);
    EXPECT_DOUBLE_EQ(g.degree[0], 3.5);
    EXPECT_DOUBLE_EQ(g.total_weight, 3.5);
}

// A PartMSU3 over a formula given by DIMACS clauses, ready to split.
class partition_fixture : public ::testing::Test {
protected:
    void load(int vars, std::initializer_list<std::initializer_list<int>> hard,
              std::initializer_list<std::initializer_list<int>> soft) {
        m_alg.init();
        auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        f->var_count = vars;
        for (const auto& c : hard) f->addHardClause(lits(c));
        for (const auto& c : soft) f->addSoftClause(1, lits(c));
        m_alg.maxsat_formula = f;
    }
    static double weight_between(const Graph& g, int a, int b) {
        const auto& t = g.neighbours[static_cast<std::size_t>(a)];
        for (std::size_t e = 0; e < t.size(); ++e) {
            if (t[e] == b) return g.weights[static_cast<std::size_t>(a)][e];
        }
        return 0.0;
    }

    omsat::testing::maxsat_env m_env;
    PartMSU3 m_alg;
};

TEST_F(partition_fixture, resolution_graph_links_clauses_that_clash_on_one_variable) {
    // Hard (x ∨ y), (¬x ∨ z), (¬x ∨ ¬y): the first two resolve to (y ∨ z);
    // the first and third clash twice and are not linked.
    load(3, {{1, 2}, {-1, 3}, {-1, -2}}, {});
    m_alg.split_init();
    auto g = m_alg.buildRESGraph(true);
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(weight_between(*g, 0, 1), 0.5);
    EXPECT_DOUBLE_EQ(weight_between(*g, 1, 0), 0.5);
    EXPECT_DOUBLE_EQ(weight_between(*g, 0, 2), 0.0);
    // A unit soft clause against its complement: an empty resolvent, weight 1.
    load(1, {{-1}}, {{1}});
    m_alg.split_init();
    g = m_alg.buildRESGraph(true);
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(weight_between(*g, 0, 1), 1.0);
}

TEST_F(partition_fixture, variable_graph_weights_pairs_of_a_clause) {
    // A hard clause of three variables in no soft clause: 1·1·2/(3·2) per
    // pair; a unit soft clause links nothing but raises its variable's weight.
    load(4, {{1, 2, 3}, {3, 4}}, {{4}});
    m_alg.split_init();
    auto g = m_alg.buildVIGGraph(true);
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(weight_between(*g, 0, 1), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(weight_between(*g, 1, 2), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(weight_between(*g, 2, 3), 2.0);  // variable 4 weighs 1 + 1
}

TEST_F(partition_fixture, splits_by_structure_at_random_and_without_a_graph) {
    // Two separate chains of variables, soft clauses on each.
    load(8, {{-1, 2}, {-2, 3}, {-3, 4}, {-5, 6}, {-6, 7}, {-7, 8}}, {{1}, {4}, {2, 3}, {5}, {8}, {6, 7}});
    for (int type : {0, 1, 2}) {
        m_alg.split(1, type);
        ASSERT_GE(m_alg.partition_count, 2u) << type;
        // The chains are never mixed; the variable graph keeps each whole.
        const auto& sp = m_alg.soft_partition;
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = 3; b < 6; ++b) EXPECT_NE(sp[a], sp[b]) << type;
        }
        if (type == 0) {
            EXPECT_EQ(m_alg.partition_count, 2u);
            EXPECT_TRUE(sp[0] == sp[1] && sp[1] == sp[2] && sp[3] == sp[4] && sp[4] == sp[5]);
        }
        std::size_t placed = 0;
        for (const auto& p : m_alg.partitions) placed += p.sclauses.size();
        EXPECT_EQ(placed, 6u) << type;
    }
    m_alg.split(1, 3);  // no graph of that kind: one partition with everything
    ASSERT_EQ(m_alg.partition_count, 1u);
    EXPECT_EQ(m_alg.partitions[0].sclauses.size(), 6u);
    EXPECT_EQ(m_alg.partitions[0].hclauses.size(), 6u);
    EXPECT_EQ(m_alg.partitions[0].vars.size(), 8u);
    m_alg.split(0, 2);  // at random over 16 partitions; nothing else placed
    ASSERT_EQ(m_alg.partition_count, 16u);
    std::size_t placed = 0;
    for (const auto& p : m_alg.partitions) {
        placed += p.sclauses.size();
        EXPECT_TRUE(p.vars.empty());
        EXPECT_TRUE(p.hclauses.empty());
    }
    EXPECT_EQ(placed, 6u);
    EXPECT_EQ(m_alg.hard_partition, std::vector<int>(6, 0));
}

// Partitions given directly: soft-clause counts and links between them.
class guide_tree_fixture : public partition_fixture {
protected:
    void partitions_of(const std::vector<std::size_t>& softs, const std::vector<std::array<double, 3>>& links) {
        load(1, {}, {});
        m_alg.partition_count = softs.size();
        m_alg.partitions.clear();
        m_alg.partitions.resize(softs.size());
        for (std::size_t p = 0; p < softs.size(); ++p) {
            for (std::size_t s = 0; s < softs[p]; ++s) m_alg.partitions[p].sclauses.push_back(static_cast<int>(s));
        }
        auto g = std::make_shared<Graph>(static_cast<int>(softs.size()));
        for (const auto& l : links) link(*g, static_cast<int>(l[0]), static_cast<int>(l[1]), l[2]);
        m_alg.communities.graph = g;
        m_alg.computeGuideTree(m_leaves);
    }
    std::vector<zb::zb_vector<int>> leaf_indexes() const {
        std::vector<zb::zb_vector<int>> out;
        for (const auto& l : m_leaves) out.push_back(l->partition_indexes);
        return out;
    }
    static std::shared_ptr<PartMSU3::TreeNode> root_of(std::shared_ptr<PartMSU3::TreeNode> n) {
        while (n->parent) n = n->parent;
        return n;
    }

    std::deque<std::shared_ptr<PartMSU3::TreeNode>> m_leaves;
};

using ints = zb::zb_vector<int>;

TEST_F(guide_tree_fixture, leaves_and_folding) {
    partitions_of({}, {});
    EXPECT_TRUE(m_leaves.empty());
    partitions_of({0}, {});
    ASSERT_EQ(m_leaves.size(), 1u);
    EXPECT_EQ(m_leaves[0]->partition_indexes, ints{0});
    EXPECT_FALSE(m_leaves[0]->parent);
    // Without links the fallback pairs the two groups, first then second.
    partitions_of({2, 3}, {});
    ASSERT_EQ(m_leaves.size(), 2u);
    EXPECT_EQ(root_of(m_leaves[0]), root_of(m_leaves[1]));
    EXPECT_EQ(root_of(m_leaves[0])->partition_indexes, (ints{0, 1}));
    // A chain: 0 (one soft clause) - 1 (one) - 2 (several) folds into one leaf.
    partitions_of({1, 1, 2}, {{0, 1, 1.0}, {1, 2, 1.0}});
    EXPECT_EQ(leaf_indexes(), (std::vector<ints>{{0, 1, 2}}));
    // A partition without soft clauses passes its links on and is listed nowhere.
    partitions_of({2, 0, 2}, {{0, 1, 1.0}, {1, 2, 1.0}});
    EXPECT_EQ(leaf_indexes(), (std::vector<ints>{{0}, {2}}));
    // Isolated single-clause partitions: one group of their own, or joining
    // the first group when there is only one of them.
    partitions_of({1, 1, 2}, {});
    EXPECT_EQ(leaf_indexes(), (std::vector<ints>{{0, 1}, {2}}));
    partitions_of({2, 1}, {});
    EXPECT_EQ(leaf_indexes(), (std::vector<ints>{{0, 1}}));
}

TEST_F(guide_tree_fixture, strongly_linked_groups_merge_first) {
    // 0-1 and 2-3 strongly linked, 1-2 weakly: pairs (0,1) and (2,3), then the root.
    partitions_of({2, 2, 2, 2}, {{0, 1, 5.0}, {2, 3, 5.0}, {1, 2, 1.0}});
    ASSERT_EQ(m_leaves.size(), 4u);
    EXPECT_EQ(m_leaves[0]->parent, m_leaves[1]->parent);
    EXPECT_EQ(m_leaves[2]->parent, m_leaves[3]->parent);
    EXPECT_EQ(m_leaves[0]->parent->partition_indexes, (ints{0, 1}));
    EXPECT_EQ(m_leaves[2]->parent->partition_indexes, (ints{2, 3}));
    EXPECT_EQ(m_leaves[0]->parent->parent, m_leaves[2]->parent->parent);
    EXPECT_EQ(root_of(m_leaves[0])->partition_indexes, (ints{0, 1, 2, 3}));
    // 1-2 strongest now: (1,2) pair first; 0 and 3 pair by the fallback.
    partitions_of({2, 2, 2, 2}, {{0, 1, 1.0}, {2, 3, 1.0}, {1, 2, 5.0}});
    EXPECT_EQ(m_leaves[1]->parent, m_leaves[2]->parent);
    EXPECT_EQ(m_leaves[1]->parent->partition_indexes, (ints{1, 2}));
    EXPECT_EQ(root_of(m_leaves[0])->partition_indexes.size(), 4u);
}

}  // namespace
