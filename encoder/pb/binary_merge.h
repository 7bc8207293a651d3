#pragma once
// Unary counting digit by digit: literals go into buckets by the binary
// digits of their weights, each bucket is sorted into a unary count and
// merged with half of the count below (its carries); a check at each
// position forbids the count that takes the sum over the bound. Upper
// bounds only. Optionally one guarded sub-constraint per literal.

#include <vector>

#include "encoder/pb/encoder.h"

class BinaryMerge : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit BinaryMerge(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}

    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;

    void binary_merge(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, int gacLit);
    void totalizer(std::vector<int> const& in, std::vector<int>& out, ClauseDatabase& db, AuxVarManager& aux);
    void unary_adder(std::vector<int> const& a, std::vector<int> const& b, std::vector<int>& out, ClauseDatabase& db, AuxVarManager& aux);

private:
    int trueLit = 0;
};
