#pragma once
// Mixed-radix sorting networks: the weighted sum is written in a number
// system whose radices a cost search picks, the literals of each digit
// (plus the carries from below) are counted by odd-even merge sorters, and
// the bounds are compared with the digits lexicographically. The whole
// constraint becomes one formula asserted through ClauseDatabase::addFormula.

#include <vector>

#include "encoder/pb/encoder.h"
#include "encoder/pb/formula.h"

class SortingNetworks : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    using FPtr = FormulaClass::Ptr;
    // Refusal limit on sorter inputs (a larger network would not fit memory).
    static constexpr long long max_sorter_inputs = 1LL << 22;

    explicit SortingNetworks(std::shared_ptr<PBConfigClass> const& cfg);

    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;

    FPtr buildConstraint(SimplePBConstraint const& c);
    // Lower and upper bound each apply only with their flag set.
    FPtr buildConstraint(std::vector<FPtr>& formulas, std::vector<long long>& weights, std::vector<int>& base, long long lo,
                         long long hi, bool hasLo = true, bool hasHi = true);
    void buildConstraint(std::vector<FPtr>& formulas, std::vector<long long>& weights, std::vector<FPtr>& carries,
                         std::vector<int>& base, int digit, std::vector<std::vector<FPtr>>& outputs);
    void optimizeBase(std::vector<long long>& weights, long long carriesIn, std::vector<long long>& rhs, long long cost,
                      std::vector<int>& base, long long& bestCost, std::vector<int>& bestBase);
    static void convert(long long number, std::vector<int>& base, std::vector<long long>& digits);
    FPtr lexComp(long long i, std::vector<long long>& digits, std::vector<std::vector<FPtr>>& outputs);
    void buildSorter(std::vector<FPtr>& inputs, std::vector<long long>& weights, std::vector<FPtr>& out);
    void oddEvenSort(std::vector<FPtr>& list);
    void oddEvenMerge(std::vector<FPtr>& list, long long lo, long long hi);
    void cmp2(std::vector<FPtr>& list, long long i);
    static void riffle(std::vector<FPtr>& list);
    static void unriffle(std::vector<FPtr>& list);

private:
    std::vector<int> primes;
    long long searchVisits = 0;
};
