/*
 * Finds communities in a weighted graph by raising modularity level by level. A caller fills a
 * Graph through addEdge and hands it to findCommunities, which leaves that graph unchanged and
 * works on a folded copy per level. At a level, iterate moves nodes between communities,
 * nextIterationGraph turns the surviving communities into nodes, and resetInternalData starts the
 * next level with every node alone. The per-node and per-community arrays are shared by these
 * steps, so their order matters: the results of a level must be read before the reset wipes them.
 */
#include "solvers/ziru/partition/graph.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace omsat {

// All per-node arrays get their full size here, so addEdge needs both ends in 0..n-1 and never
// grows the outer arrays.
Graph::Graph(int n)
    : node_count(n),
      neighbours(static_cast<std::size_t>(n)),
      weights(static_cast<std::size_t>(n)),
      degree(static_cast<std::size_t>(n), 0.0),
      selfloops(static_cast<std::size_t>(n), 0.0) {}

// Stores one directed entry; for a link between different nodes the caller adds the reverse too.
// total_weight therefore counts such a link twice, as the sum of all degrees does.
void Graph::addEdge(int a, int b, double w) {
    const auto i = static_cast<std::size_t>(a);
    neighbours[i].push_back(b);
    weights[i].push_back(w);
    degree[i] += w;
    total_weight += w;
    if (a == b) selfloops[i] += w;
}

// Degrees, self loops and the total already include every repeat, so joining entries leaves them
// untouched. Targets 3, 5, 3 with weights 1, 2, 4 become 3, 5 with weights 5, 2.
void Graph::mergeDuplicatedEdges() {
    std::vector<double> sum(static_cast<std::size_t>(node_count), 0.0);
    std::vector<char> met(static_cast<std::size_t>(node_count), 0);
    zb::zb_vector<int> order;
    for (std::size_t a = 0; a < neighbours.size(); ++a) {
        auto& targets = neighbours[a];
        auto& ws = weights[a];
        order.clear();
        bool repeats = false;
        for (std::size_t e = 0; e < targets.size(); ++e) {
            const auto t = static_cast<std::size_t>(targets[e]);
            if (met[t] != 0) {
                repeats = true;
            } else {
                met[t] = 1;
                order.push_back(targets[e]);
            }
            sum[t] += ws[e];
        }
        if (repeats) {
            targets.clear();
            ws.clear();
            for (int t : order) {
                targets.push_back(t);
                ws.push_back(sum[static_cast<std::size_t>(t)]);
            }
        }
        // Clears just the slots this node used, which keeps the scratch arrays zero for the next
        // node without a full sweep.
        for (int t : order) {
            sum[static_cast<std::size_t>(t)] = 0.0;
            met[static_cast<std::size_t>(t)] = 0;
        }
    }
}

// Counts directed entries, so a link between two different nodes counts as two.
std::size_t Graph::nEdges() {
    mergeDuplicatedEdges();
    std::size_t n = 0;
    for (const auto& t : neighbours) n += t.size();
    return n;
}

// ---- communities ------------------------------------------------------------------

double Graph_Communities::modularity() const {
    const double m = graph->total_weight;
    double q = 0.0;
    if (!(m > 0.0)) return q;  // no entries: nothing to gain
    for (std::size_t c = 0; c < total_degree.size(); ++c) {
        // Adds the share of weight inside the community minus the squared share of its degree. Two
        // nodes joined by weight 1 give m = 2: apart they score -0.25 each, -0.5 in total;
        // together 2/2 - 1 = 0.
        if (total_degree[c] > 0.0) q += internal_weight[c] / m - (total_degree[c] / m) * (total_degree[c] / m);
    }
    return q;
}

// Puts each node of the current graph in a community of its own, numbered like the node.
void Graph_Communities::resetInternalData() {
    const auto n = static_cast<std::size_t>(graph->node_count);
    node_community.resize(n);
    internal_weight.resize(n);
    total_degree.resize(n);
    new_index.resize(n);
    adjacent_weight.resize(n);
    adjacent_seen.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        node_community[i] = static_cast<int>(i);
        internal_weight[i] = graph->selfloops[i];
        total_degree[i] = graph->degree[i];
        new_index[i] = -1;
        adjacent_weight[i] = 0.0;
    }
    // The old ids belong to the previous level, which may have had more nodes; left here, they
    // would make computeAdjCommunities index past the resized arrays.
    adjacent_list.clear();
}

// Sums the weight from x to each community it touches. Only slots listed by the previous call are
// cleared, so the cost follows the neighbourhood and not the graph.
void Graph_Communities::computeAdjCommunities(int x) {
    for (unsigned c : adjacent_list) {
        adjacent_weight[c] = 0.0;
        adjacent_seen[c] = false;
    }
    adjacent_list.clear();
    const auto own = static_cast<unsigned>(node_community[static_cast<std::size_t>(x)]);
    // The node's own community goes in first, even with no link to it, so that staying put is
    // weighed before any move.
    adjacent_list.push_back(own);
    adjacent_seen[own] = true;
    adjacent_weight[own] = 0.0;
    const auto& targets = graph->neighbours[static_cast<std::size_t>(x)];
    const auto& ws = graph->weights[static_cast<std::size_t>(x)];
    for (std::size_t e = 0; e < targets.size(); ++e) {
        // Self loops move with the node and are accounted for by remove and insert.
        if (targets[e] == x) continue;
        const auto c = static_cast<unsigned>(node_community[static_cast<std::size_t>(targets[e])]);
        if (!adjacent_seen[c]) {
            adjacent_seen[c] = true;
            adjacent_list.push_back(c);
        }
        adjacent_weight[c] += ws[e];
    }
}

void Graph_Communities::remove(int x, int c, double k) {
    const auto i = static_cast<std::size_t>(x);
    total_degree[static_cast<std::size_t>(c)] -= graph->degree[i];
    // k is the one-way weight from x to the community; internal weight holds both directions,
    // hence the doubling.
    internal_weight[static_cast<std::size_t>(c)] -= 2.0 * k + graph->selfloops[i];
    node_community[i] = -1;
}

void Graph_Communities::insert(int x, int c, double k) {
    const auto i = static_cast<std::size_t>(x);
    total_degree[static_cast<std::size_t>(c)] += graph->degree[i];
    internal_weight[static_cast<std::size_t>(c)] += 2.0 * k + graph->selfloops[i];
    node_community[i] = c;
}

bool Graph_Communities::iterate() {
    const int n = graph->node_count;
    const double m = graph->total_weight;
    double q = modularity();
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    for (int j = 0; j + 1 < n; ++j) {
        // Picks from positions j to n-1, which gives a shuffle in place.
        const int r = std::rand();
        std::swap(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(j + r % (n - j))]);
    }
    bool improved = false;
    for (;;) {
        for (int x : order) {
            const int c = node_community[static_cast<std::size_t>(x)];
            const double ratio = m > 0.0 ? graph->degree[static_cast<std::size_t>(x)] / m : 0.0;
            computeAdjCommunities(x);
            // x must leave before gains are compared, or its own degree would count against
            // staying.
            remove(x, c, adjacent_weight[static_cast<std::size_t>(c)]);
            unsigned best = static_cast<unsigned>(c);
            double best_gain = 0.0;
            for (unsigned d : adjacent_list) {
                // This is the modularity change without the constant factor 2/m. For two single
                // nodes joined by weight 1, ratio is 0.5 and the gain of joining is 1 - 1 * 0.5 =
                // 0.5.
                const double gain = adjacent_weight[d] - total_degree[d] * ratio;
                // The strict test keeps x at home on a tie or when nothing gains.
                if (gain > best_gain) {
                    best = d;
                    best_gain = gain;
                }
            }
            insert(x, static_cast<int>(best), adjacent_weight[best]);
            if (static_cast<int>(best) != c) improved = true;
        }
        const double q2 = modularity();
        if (!(q2 - q > 0.000001)) break;
        q = q2;
    }
    return improved;
}

std::shared_ptr<Graph> Graph_Communities::nextIterationGraph() {
    const auto n = static_cast<std::size_t>(graph->node_count);
    std::vector<int> size(n, 0);
    for (std::size_t i = 0; i < n; ++i) ++size[static_cast<std::size_t>(node_community[i])];
    community_count = 0;
    for (std::size_t c = 0; c < n; ++c) {
        // Communities that lost all their nodes keep -1, so the numbers stay dense.
        if (size[c] > 0) new_index[c] = community_count++;
    }
    community_nodes.assign(static_cast<std::size_t>(community_count), {});
    for (std::size_t i = 0; i < n; ++i) {
        const int k = new_index[static_cast<std::size_t>(node_community[i])];
        community_nodes[static_cast<std::size_t>(k)].push_back(static_cast<int>(i));
    }
    auto next = std::make_shared<Graph>(community_count);
    std::map<int, double> sums;
    for (int k = 0; k < community_count; ++k) {
        sums.clear();
        for (int node : community_nodes[static_cast<std::size_t>(k)]) {
            const auto& targets = graph->neighbours[static_cast<std::size_t>(node)];
            const auto& ws = graph->weights[static_cast<std::size_t>(node)];
            for (std::size_t e = 0; e < targets.size(); ++e) {
                const int t = new_index[static_cast<std::size_t>(node_community[static_cast<std::size_t>(targets[e])])];
                // Links inside a community add up in both directions to a self entry, which equals
                // its internal weight, so modularity carries over to the folded graph.
                sums[t] += ws[e];
            }
        }
        for (const auto& [t, w] : sums) next->addEdge(k, t, w);
    }
    next->mergeDuplicatedEdges();
    return next;
}

int Graph_Communities::findCommunities(int /*mode*/, std::shared_ptr<Graph>& g) {
    graph = g;
    const auto n = static_cast<std::size_t>(g->node_count);
    input_community.resize(n);
    for (std::size_t v = 0; v < n; ++v) input_community[v] = static_cast<int>(v);
    resetInternalData();
    for (int level = 0;; ++level) {
        const bool improved = iterate();
        last_modularity = modularity();
        graph = nextIterationGraph();
        for (std::size_t v = 0; v < n; ++v) {
            // Must run after the fold has filled new_index and before the reset. If an input node
            // sits in node 2, node 2 in community 7, and 7 was renumbered 3, the input node now
            // maps to 3.
            input_community[v] =
                new_index[static_cast<std::size_t>(node_community[static_cast<std::size_t>(input_community[v])])];
        }
        resetInternalData();
        // A first level without moves does not end the search; a later one does.
        if (!improved && level >= 1) break;
    }
    return community_count;
}

}  // namespace omsat
