#pragma once
// Cardinality constraints (all weights 1): sort the literals with a
// cardinality network and bound the count with unit clauses on the outputs.
// The incremental form keeps the outputs so a tighter bound later costs one
// unit clause.

#include <vector>

#include "encoder/pb/encoder.h"
#include "encoder/pb/sorting.h"

class CardEncoding : public Encoder {
public:
    explicit CardEncoding(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}

    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    void encode(std::shared_ptr<IncSimplePBConstraint> const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    std::int64_t encodingValue(std::shared_ptr<IncSimplePBConstraint> const& c) override;
    std::int64_t encodingValueKeep(SimplePBConstraint const& c, Trial& trial, bool& kept) override;

    class CardIncData : public IncrementalData {
    public:
        explicit CardIncData(std::vector<int>& outs) : outputs(outs) {}
        void encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;
        void encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;
        std::vector<int> const& getOutputs() const { return outputs; }

    private:
        std::vector<int> outputs;
    };

private:
    // Network and bound clauses; `complement` allows the complement form.
    void encodeBounds(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, bool complement, std::vector<int>& out);
    std::int64_t closedEstimate(SimplePBConstraint const& c) const;
};
