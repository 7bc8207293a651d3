#pragma once
// Sequential weight counter: a grid of counter variables s(i, j) standing
// for "the weighted sum of the first i literals is at least j", for j up to
// the bound k. The incremental form keeps the last row for later bounds.
// A grid beyond max_counter_cells variables is refused.

#include <vector>

#include "encoder/pb/encoder.h"

class SWC_Encoder : public Encoder {
public:
    static constexpr std::int64_t max_counter_cells = std::int64_t{1} << 27;

    explicit SWC_Encoder(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}

    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    void encode(std::shared_ptr<IncSimplePBConstraint> const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    std::int64_t encodingValue(std::shared_ptr<IncSimplePBConstraint> const& c) override;
    void encode_intern(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, bool twoWay);

    class SWCIncData : public IncrementalData {
    public:
        explicit SWCIncData(std::vector<int>& outs) : outputs(outs) {}
        void encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;
        void encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;

    private:
        std::vector<int> outputs;
    };

private:
    std::vector<int> outputs;
    bool incrementalMode = false;
};
