#pragma once
// omsat::Graph: a weighted graph on nodes 0..n-1 in adjacency arrays; an
// undirected link a-b is two directed entries a->b and b->a.
//
// omsat::Graph_Communities: community detection by modularity in levels:
// each level moves every node (in a random order from the C library
// generator) to the neighbouring community that gains the most, repeats
// passes while the gain is worth it, then folds the communities into the
// nodes of the next level's graph. `graph` ends as the graph of the final
// communities and `input_community` maps the input nodes onto them.

#include <memory>
#include <vector>

#include "core/base/zb_vector.h"

namespace omsat {

class Graph {
public:
    explicit Graph(int n);

    void addEdge(int a, int b, double w);
    // Joins repeated entries of each node: one entry per target, in the
    // order first met, with the summed weight.
    void mergeDuplicatedEdges();
    // Merges duplicates, then counts the entries.
    std::size_t nEdges();

    int node_count = 0;
    std::vector<zb::zb_vector<int>> neighbours;
    std::vector<zb::zb_vector<double>> weights;
    std::vector<double> degree;
    double total_weight = 0.0;
    std::vector<double> selfloops;
};

class Graph_Communities {
public:
    int findCommunities(int mode, std::shared_ptr<Graph>& g);

    void resetInternalData();
    bool iterate();
    double modularity() const;
    std::shared_ptr<Graph> nextIterationGraph();
    void computeAdjCommunities(int node);
    void remove(int node, int community, double w);
    void insert(int node, int community, double w);

    int community_count = 0;
    double last_modularity = 0.0;
    std::vector<int> input_community;
    std::shared_ptr<Graph> graph;
    std::vector<int> node_community;
    std::vector<std::vector<int>> community_nodes;
    std::vector<double> internal_weight;
    std::vector<double> total_degree;
    std::vector<double> adjacent_weight;
    std::vector<unsigned> adjacent_list;
    std::vector<bool> adjacent_seen;
    std::vector<int> new_index;
};

}  // namespace omsat
