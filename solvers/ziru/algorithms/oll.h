#pragma once
// omsat::OLL: core-guided search on the GLCS unit. Soft clauses start as
// hard assumptions; each core's soft clauses and totalizer outputs are
// relaxed and a new totalizer over them offers its "more than one" output
// as an assumption; an output met in a later core gives way to the next
// output of its totalizer. Weighted formulas charge each core its smallest
// weight, split heavier members, and assume only members at or above a
// stratum weight that is lowered after models by weight diversity.

#include <memory>
#include <set>
#include <vector>

#include "solvers/ziru/base/maxsat.h"

namespace omsat {

class OLL : public MaxSAT {
public:
    struct output_entry {
        int totalizer = 0;
        std::uint64_t bound = 0;
        weight_t weight = 0;
    };
    struct lit_less {
        bool operator()(glcs::Lit a, glcs::Lit b) const { return glcs::toInt(a) < glcs::toInt(b); }
    };
    using output_set = std::set<glcs::Lit, lit_less>;

    bool init() override;
    void printConfiguration() override;
    zb::result_status search() override;

    zb::result_status unweighted();
    zb::result_status weighted();
    void initRelaxation();
    bool rebuildSolver();
    weight_t findNextWeight(weight_t weight, const output_set& outputs) const;
    weight_t findNextWeightDiversity(weight_t weight, const output_set& outputs) const;

    std::vector<bool> relaxed_soft;
    weight_t stratum_weight = 1;
    output_set output_assumptions;
    std::vector<std::shared_ptr<Encoder>> totalizers;

private:
    void start_loop();
    void map_soft(glcs::Lit l, std::size_t index);
    int soft_of(glcs::Lit l) const;
    bool has_entry(glcs::Lit l) const;
    output_entry& entry(glcs::Lit l);
    // Extends totalizer i so its output b + 1 exists and assumes that output.
    void extend(const output_entry& from, weight_t weight);
    // A totalizer over the members whose "more than one" output is assumed.
    bool new_totalizer(zb::zb_vector<glcs::Lit>& members, weight_t weight);
    void assume_softs(zb::zb_vector<glcs::Lit>& assumptions) const;
    void keep_model(const zb::zb_vector<glcs::lbool>& model, weight_t cost);

    std::vector<int> m_soft_of;  // by literal code: soft index + 1, 0 none
    std::vector<output_entry> m_entries;
    std::vector<char> m_has_entry;
    // Soft clauses assumed now, in soft-clause order.
    std::vector<std::size_t> m_soft_part;
};

}  // namespace omsat
