#pragma once
// Brings a constraint into the normal form the encoders rely on: comparator
// LEQ or BOTH, positive weights, each variable once, no weight above the
// upper bound, and a PBTYPE saying which encoder family applies. Forced
// literals become unit clauses, impossible constraints the unsatisfiable
// mark, one-clause constraints their clause; all under the constraint's
// conditionals. Weight and bound arithmetic is checked: a constraint whose
// sums do not fit 64 bits is refused with PBL::encoding_error before any
// clause is added.

#include <cstdint>
#include <memory>
#include <vector>

#include "encoder/pb/clause_database.h"
#include "encoder/pb/pb_config.h"
#include "encoder/pb/pb_constraint.h"

class PreEncoder {
public:
    PreEncoder(std::shared_ptr<PBConfigClass> config, statistic* stats);
    virtual ~PreEncoder();
    PreEncoder(PreEncoder const&) = delete;
    PreEncoder& operator=(PreEncoder const&) = delete;

    SimplePBConstraint preEncodePBConstraint(PBL::PBConstraint const& constraint, ClauseDatabase& db);
    std::shared_ptr<IncSimplePBConstraint> preEncodeIncPBConstraint(IncPBConstraint& constraint, ClauseDatabase& db);

    void init_and_normalize(PBL::PBConstraint const& constraint, ClauseDatabase& db);
    void init_and_normalize(IncPBConstraint const& constraint, ClauseDatabase& db);
    void join_duplicat_literals();
    void normalize_variables();
    void remove_lits_with_w_greater_leq_and_check_isamk(ClauseDatabase& db);
    void check_for_trivial_constraints(ClauseDatabase& db);
    void sort_literals();

    // Working state of the last call (for inspection).
    std::vector<PBL::WeightedLit> const& getLiterals() const { return literals; }
    std::int64_t getOffset() const { return offset; }
    std::int64_t getLeq() const { return leq; }
    std::int64_t getGeq() const { return geq; }
    PBTYPE getType() const { return type; }

private:
    void init(std::vector<PBL::WeightedLit> const& lits, PBL::Comparator cmp, std::int64_t l, std::int64_t g, ClauseDatabase& db);
    void removeAt(std::size_t i);
    void classify();

    std::vector<PBL::WeightedLit> literals;
    std::vector<int> scratch_clause;
    std::int64_t max_weight = 0;
    std::int64_t max_sum = 0;
    std::int64_t offset = 0;
    PBTYPE type = DONTCARE;
    bool all_ones = false;
    std::int32_t literal_count = 0;
    std::int64_t leq = 0;
    std::int64_t geq = 0;
    PBL::Comparator comparator = PBL::LEQ;
    std::shared_ptr<PBConfigClass> config;
    statistic* stats = nullptr;
    bool owns_stats = false;
};
