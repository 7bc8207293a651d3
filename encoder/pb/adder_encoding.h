#pragma once
// Binary adder network: weights split into binary digits, the literals of
// one digit summed by full and half adders whose carries move up, and the
// output bits compared with the binary form of the bound. The incremental
// form keeps the output bits for later bounds.

#include <cstdint>
#include <queue>
#include <vector>

#include "encoder/pb/encoder.h"

namespace PBL {
// Bit length of x: position of the highest set bit plus one, 0 for 0.
int ld64(unsigned long long x);
}  // namespace PBL

class AdderEncoding : public Encoder {
public:
    explicit AdderEncoding(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}

    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    void encode(std::shared_ptr<IncSimplePBConstraint> const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    std::int64_t encodingValue(std::shared_ptr<IncSimplePBConstraint> const& c) override;

    void adderTree(std::vector<std::queue<int>>& buckets, std::vector<int>& result);
    int FA_sum(int a, int b, int c);
    int FA_carry(int a, int b, int c);
    int HA_sum(int a, int b);
    int HA_carry(int a, int b);
    void FA_extra(int xc, int xs, int a, int b, int c);
    static void numToBits(std::vector<int>& bits, std::int64_t n, std::int64_t value);
    static void lessThanOrEqual(std::vector<int>& x, std::vector<int>& y, ClauseDatabase& db);
    void resultIsEqual(std::vector<int>& x, std::vector<int>& y);

    std::vector<int> const& getOutputs() const { return outputs; }

    class AdderIncData : public IncrementalData {
    public:
        explicit AdderIncData(std::vector<int>& outs) : outputs(outs) {}
        void encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;
        void encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;

    private:
        std::vector<int> boundBits;
        std::vector<int> outputs;
    };

private:
    bool incrementalMode = false;
    std::vector<int> outputs;
    ClauseDatabase* clauseDb = nullptr;
    AuxVarManager* auxVars = nullptr;
};
