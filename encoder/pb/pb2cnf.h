#pragma once
// The front door of the pseudo-Boolean encodings: pre-encode a constraint
// and hand it to the encoder the configuration names for its type, or to
// the cheapest by the encoders' own estimates (a winning estimate that was
// a complete trial encoding is replayed, not encoded again).
//
// Every entry reports whether the constraint was encoded: false when no
// encoder takes it, when its weight or bound arithmetic overflows 64 bits,
// or when a setting makes the chosen encoding impossible; the reason is
// logged at error level. After a failure the database may hold part of an
// encoding and should be discarded.

#include <cstdint>
#include <memory>
#include <vector>

#include "encoder/pb/adder_encoding.h"
#include "encoder/pb/amo_encoders.h"
#include "encoder/pb/bdd_encoder.h"
#include "encoder/pb/binary_merge.h"
#include "encoder/pb/card_encoding.h"
#include "encoder/pb/pre_encoder.h"
#include "encoder/pb/sorting_networks.h"
#include "encoder/pb/swc_encoder.h"

// An outside solver that accepts clauses and native constraints.
class PBSATSolver {
public:
    virtual ~PBSATSolver() = default;
    virtual void addClause(std::vector<int> const& clause) = 0;
    virtual void addAtMostK(std::vector<int> const& literals, int k) = 0;
    virtual void addPBConstraint(std::vector<int> const& literals, std::vector<std::int64_t> const& weights, std::int64_t bound,
                                 int flag) = 0;
};

class PB2CNF {
public:
    PB2CNF();
    PB2CNF(std::shared_ptr<PBConfigClass> const& config, statistic* stats);
    explicit PB2CNF(std::shared_ptr<PBConfigClass> const& config);
    // Shares the counters: they stay alive as long as this driver does.
    PB2CNF(std::shared_ptr<PBConfigClass> const& config, std::shared_ptr<statistic> const& stats);
    virtual ~PB2CNF();
    PB2CNF(PB2CNF const&) = delete;
    PB2CNF& operator=(PB2CNF const&) = delete;

    bool encode2(PBL::PBConstraint const& constraint, ClauseDatabase& db, AuxVarManager& aux);

    // Convenience entries over weight and literal vectors; the clauses are
    // appended to `formula`. They return the largest auxiliary variable
    // in use, 0 when the vectors differ in length and -1 when the
    // constraint could not be encoded.
    int encodeLeq(std::vector<std::int64_t> const& weights, std::vector<int> const& literals, std::int64_t leq,
                  std::vector<std::vector<int>>& formula, int first_aux_var);
    int encodeGeq(std::vector<std::int64_t> const& weights, std::vector<int> const& literals, std::int64_t geq,
                  std::vector<std::vector<int>>& formula, int first_aux_var);
    int encodeBoth(std::vector<std::int64_t> const& weights, std::vector<int> const& literals, std::int64_t leq, std::int64_t geq,
                   std::vector<std::vector<int>>& formula, int first_aux_var);
    int encodeAtMostK(std::vector<int> const& literals, std::int64_t k, std::vector<std::vector<int>>& formula, int first_aux_var);
    int encodeAtLeastK(std::vector<int> const& literals, std::int64_t k, std::vector<std::vector<int>>& formula, int first_aux_var);

    bool encode(PBL::PBConstraint const& constraint, PBSATSolver& solver, AuxVarManager& aux, int threshold);
    bool encodeIncInital(IncPBConstraint& constraint, ClauseDatabase& db, AuxVarManager& aux);

    bool encode_amo(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    bool encode_amk(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    bool encode_pb(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    bool try_to_encode_in_threshold(SimplePBConstraint& s, ClauseDatabase& db, AuxVarManager& aux, int threshold);
    bool encodeWithBestEncoder(std::vector<Encoder*> const& encoders, SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    bool encodeWithBestEncoder(std::vector<Encoder*> const& encoders, std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db,
                               AuxVarManager& aux);

    void encode_with_card(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    void encode_with_bdd(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    void encode_with_adder(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    void encode_with_swc(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    bool encode_with_binary_merge(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    void encode_inc_with_card(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux);
    void encode_inc_with_adder(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux);
    void encode_inc_with_swc(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux);
    void encode_inc_amk(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux);
    void encode_inc_pb(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux);

    statistic& getStatistic() { return *stats; }
    std::shared_ptr<PBConfigClass> const& getConfig() const { return config; }

private:
    // The cheapest of `encoders`, reusing a kept trial; false when none can.
    bool encodeCheapest(std::vector<Encoder*> const& encoders, SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux,
                        bool logFailure);
    bool encodeSimple(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux);
    int encodeTerms(std::vector<std::int64_t> const& weights, std::vector<int> const& literals, PBL::Comparator cmp, std::int64_t leq,
                    std::int64_t geq, std::vector<std::vector<int>>& formula, int first_aux_var);
    void logNotEncoded(SimplePBConstraint const& s);

    std::shared_ptr<PBConfigClass> default_config;
    std::shared_ptr<PBConfigClass> config;
    VectorClauseDatabase scratch_database;
    std::vector<int> remembered_aux_vars;
    PreEncoder pre_encoder;
    BDD_Encoder bdd_encoder;
    AdderEncoding adder_encoder;
    AMO_Encoder amo_encoder;
    Binary_AMO_Encoder binary_amo_encoder;
    k_Product k_product_encoder;
    commander_encoding commander_encoder;
    Naive_amo_encoder naive_amo_encoder;
    Bimander_amo_encoding bimander_amo_encoder;
    BDD_Seq_Amo seq_amo_encoder;
    CardEncoding card_encoder;
    SortingNetworks sorting_networks_encoder;
    BinaryMerge binary_merge_encoder;
    SWC_Encoder swc_encoder;
    std::shared_ptr<statistic> shared_stats;
    statistic* stats = nullptr;
    bool owns_stats = false;
};
