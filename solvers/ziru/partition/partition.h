#pragma once
// omsat::MaxSAT_Partition: the base of the partition-based searches. A split
// groups the soft clauses (with their variables and hard clauses) into
// partitions: by structure, through community detection on one of three
// graphs of the formula (0 variables, 1 clauses and variables, 2 clauses
// linked by resolution), or at random over a fixed number of partitions.
// Only open clauses and variables take part: a literal is open while the
// split's own solver gives it no value (that solver holds the variables only,
// so every variable and every non-empty clause is open).

#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/ziru/base/maxsat.h"
#include "solvers/ziru/partition/graph.h"

namespace omsat {

struct Partition {
    zb::zb_vector<int> vars;
    zb::zb_vector<int> sclauses;
    zb::zb_vector<int> hclauses;
};

// A graph whose link count reaches this is given up.
inline constexpr int _EDGE_LIMIT_ = 50000000;

class MaxSAT_Partition : public MaxSAT {
public:
    bool init() override;

    void split(int mode, int graph_type);
    void split_init();
    void splitRandom();
    std::shared_ptr<Graph> buildGraph(bool weighted, int graph_type);
    std::shared_ptr<Graph> buildVIGGraph(bool weighted);
    std::shared_ptr<Graph> buildCVIGGraph(bool weighted);
    std::shared_ptr<Graph> buildRESGraph(bool weighted);
    void buildPartitions(int graph_type);
    void buildVIGPartitions();
    void buildCVIGPartitions();
    void buildRESPartitions();
    void buildSinglePartition();
    int unassignedLiterals(const zb::zb_vector<glcs::Lit>& clause) const;
    bool isUnsatisfied(const zb::zb_vector<glcs::Lit>& clause) const;
    int markUnassignedLiterals(const zb::zb_vector<glcs::Lit>& clause, std::vector<int>& marks, bool value) const;

    std::shared_ptr<glcs::i_solver> partition_solver;
    std::vector<int> var_partition;
    std::vector<int> hard_partition;
    std::vector<int> soft_partition;
    std::uint32_t seed = 0;
    std::uint64_t random_partitions = 16;
    std::uint64_t partition_count = 0;
    zb::zb_vector<Partition> partitions;
    std::shared_ptr<Graph> graph;
    Graph_Communities communities;

private:
    bool open(glcs::Lit l) const;
    // Variable nodes with their weights: 1 plus W/u from every open soft
    // clause of weight W with u open literals. Returns the node count.
    int variable_nodes(std::vector<double>& weight);
    // Counts a link; logs and answers false once the limit is reached.
    static bool count_link(int& count, const char* function);
    // The partition holding most of the clause's open variables.
    int majority_partition(const zb::zb_vector<glcs::Lit>& clause, std::vector<int>& counts) const;
};

}  // namespace omsat
