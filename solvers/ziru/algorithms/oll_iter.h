#pragma once
// omsat::OLL_ITER: core-guided search with delayed reformulation on one GLCS
// solver. Items (soft clauses, named by the complement of their literal, and
// totalizer outputs) are assumed false while their weight reaches the
// stratification weight. A core raises the lower bound by its smallest item
// weight and lowers its items' weights at once; the cores are reformulated
// only after the next model: each core of two or more items gets a totalizer
// whose "at least two" output becomes a new item, and outputs of earlier
// totalizers in a core move on to their next output. Models tighten the
// upper bound, harden items heavier than the gap and, when nothing was
// reformulated, lower the stratification weight by weight diversity.
// Totalizers are extended one bound at a time. Needs the totalizer as
// cardinality encoding.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "solvers/ziru/base/maxsat.h"

namespace omsat {

class OLL_ITER : public MaxSAT {
public:
    struct output_record {
        int encoder_index = 0;
        std::uint64_t bound = 0;
        weight_t weight = 0;
    };
    using encoder_list = std::vector<std::shared_ptr<Encoder>>;

    bool init() override;
    void printConfiguration() override;
    zb::result_status search() override;

    zb::result_status setup();
    zb::result_status weighted();
    void initAssumptions();
    bool rebuildSolver();
    int setAssumptions(zb::zb_vector<glcs::Lit>& assumptions);
    void checkModel(const zb::zb_vector<glcs::lbool>& model);
    weight_t computeCostCore(const zb::zb_vector<glcs::Lit>& core) const;
    void decreaseWeights(const zb::zb_vector<glcs::Lit>& core, weight_t w, encoder_list& encoders);
    void extendCardEnc(glcs::Lit c, encoder_list& encoders);
    bool hardenClauses(encoder_list& encoders);
    bool reformulateDelayed(encoder_list& encoders);
    void reformulateCore(const zb::zb_vector<glcs::Lit>& core, weight_t w, encoder_list& encoders);
    void increaseBound(glcs::Lit c, weight_t w, encoder_list& encoders);
    weight_t findNextWeight(weight_t w) const;
    weight_t findNextWeightDiversity(weight_t w) const;

    // The soft clause an item literal names, or -1.
    int soft_of(glcs::Lit l) const;
    // The output record of a literal (created on first use).
    output_record& record_of(glcs::Lit l);
    bool is_output(glcs::Lit l) const;
    weight_t item_weight(glcs::Lit l) const;

    weight_t current_weight = 1;
    int consumed_count = 0;
    std::uint64_t pending_count = 0;
    std::vector<zb::zb_vector<glcs::Lit>> pending_cores;
    std::vector<weight_t> pending_weights;
    weight_t harden_limit = 0;
    bool reconstruct_models = false;
    // Output items that take part in the assumptions, in the order they came.
    std::vector<glcs::Lit> active_outputs;

private:
    void set_weight(weight_t& slot, weight_t value);
    bool is_live(glcs::Lit l) const;
    void set_live(glcs::Lit l, bool live);

    // Indexed by literal code: soft index + 1 (0 none), output record.
    std::vector<int> m_soft_of;
    std::vector<output_record> m_outputs;
    std::vector<char> m_is_output;
    std::vector<char> m_active;
    std::vector<char> m_live;
    // Sorted multiset of the non-zero item weights: weight -> items.
    std::map<weight_t, std::uint64_t> m_weights;
    std::uint64_t m_weighted_items = 0;
};

}  // namespace omsat
