#pragma once
// omsat::PartMSU3: MSU3 search for unweighted formulas that brings the soft
// clauses in partition by partition. Each soft clause gets a relaxation
// literal r (assumed false to force the clause); each core raises the lower
// bound by one and makes its soft clauses active, bounded by an incremental
// totalizer. Strategies 0 and 1 add partitions one after the other (index
// order, or linked partitions first) with one totalizer; strategy 2 solves
// the leaves of a guide tree one at a time, each with its own totalizer,
// and merges siblings' totalizers bottom-up until the root covers all.

#include <deque>
#include <memory>
#include <vector>

#include "solvers/ziru/partition/partition.h"

namespace omsat {

class PartMSU3 : public MaxSAT_Partition {
public:
    struct TreeNode {
        TreeNode() = default;
        explicit TreeNode(const zb::zb_vector<int>& indexes) : partition_indexes(indexes) {}

        std::int64_t lower_bound = 0;
        zb::zb_vector<int> partition_indexes;
        std::shared_ptr<TreeNode> parent;
        std::shared_ptr<Encoder> encoder;
        std::shared_ptr<zb::zb_vector<glcs::Lit>> assumptions;
    };

    bool init() override;
    void printConfiguration() override;
    zb::result_status search() override;

    zb::result_status PartMSU3_sequential();
    zb::result_status PartMSU3_binary();
    void sortPartitions(zb::zb_vector<int>& order);
    void initRelaxation();
    bool rebuildSolver();
    void computeGuideTree(std::deque<std::shared_ptr<TreeNode>>& leaves);

    int graph_type = 2;
    int partition_strategy = 2;
    zb::zb_vector<glcs::Lit> relax_lits;
    std::vector<bool> active_softs;

private:
    bool setup();
    // The model of a satisfiable answer, kept when it improves.
    void model_step();
    // Marks the core's soft clauses active; their relaxation literals form J.
    void join_list(const zb::zb_vector<glcs::Lit>& core, zb::zb_vector<glcs::Lit>& join);
    // Forces the inactive soft clauses of the partitions (assumptions) and
    // lists the active ones' relaxation literals (objective).
    void rebuild_over(const zb::zb_vector<int>& parts, zb::zb_vector<glcs::Lit>& assumptions,
                      zb::zb_vector<glcs::Lit>& objective) const;
    bool update_cardinality(Encoder& enc, std::int64_t bound, zb::zb_vector<glcs::Lit>& objective,
                            zb::zb_vector<glcs::Lit>& join, zb::zb_vector<glcs::Lit>& bound_assumptions,
                            bool join_first);
    std::size_t soft_count(int partition) const {
        return partitions[static_cast<std::size_t>(partition)].sclauses.size();
    }

    std::vector<int> m_soft_of;  // by literal code: soft index + 1, 0 none
};

}  // namespace omsat
