#pragma once
// Reduced decision diagram over the literals sorted by decreasing weight:
// each node decides one literal and remembers the weight chosen so far;
// the terminals stand for "certainly satisfied" and "certainly violated".
// Nodes with equal (literal, partial sum) are shared, and with
// use_real_robdds also nodes with equal children. The estimate is a trial
// within a clause budget.

#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "encoder/pb/encoder.h"

class BDD_Encoder : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit BDD_Encoder(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}

    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    std::int64_t encodingValueKeep(SimplePBConstraint const& c, Trial& trial, bool& kept) override;

    void bddEncode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, bool unlimited, std::int64_t budget);
    void iterativeEncoding(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, bool unlimited, std::int64_t budget);
    void recusiveEncoding(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux);
    bool wasToBig() const { return tooBig; }

    struct build_data {
        std::int64_t rest = 0;
        std::int64_t sum = 0;
        int result = 0;
        int low = 0;
        int high = 0;
    };

private:
    int buildBDD(std::size_t depth, std::int64_t sum, std::int64_t rest, ClauseDatabase& db, AuxVarManager& aux);
    // The node rule; returns the node's literal and lowers `budget` per clause.
    int makeNode(std::size_t depth, std::int64_t sum, int high, int low, bool both, ClauseDatabase& db, AuxVarManager& aux,
                 std::int64_t& budget);
    void assertRoot(SimplePBConstraint const& c, ClauseDatabase& db, int root);

    bool tooBig = false;
    std::vector<build_data> buildStack;
    struct PairHash {
        std::size_t operator()(std::pair<int, std::int64_t> const& k) const {
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.second) * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(k.first));
        }
    };
    struct TripleHash {
        std::size_t operator()(std::tuple<int, int, int> const& k) const {
            std::uint64_t h = static_cast<std::uint32_t>(std::get<0>(k));
            h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(std::get<1>(k));
            h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(std::get<2>(k));
            return std::hash<std::uint64_t>()(h);
        }
    };
    // Hash tables: only lookups matter, never the order.
    std::unordered_map<std::pair<int, std::int64_t>, int, PairHash> nodeCache;
    std::unordered_map<std::tuple<int, int, int>, int, TripleHash> uniqueTable;
    std::int64_t violatingSum = 0;
    int trueLit = 0;
    std::vector<PBL::WeightedLit> sortedLits;
};
