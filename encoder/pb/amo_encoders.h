/*
 * Declares one Encoder subclass per at-most-one scheme, all with the same pair of calls:
 * encodingValue estimates the cost and encode writes the clauses. The literal lists, bits and
 * groups are member buffers that are overwritten by the next call, so one object can't serve two
 * constraints at the same time. Subclasses that split literals into groups own a Naive_amo_encoder
 * for the small ones. The using lines keep the overloads of Encoder visible, which the overrides
 * would otherwise hide.
 */
#pragma once
// The seven at-most-one encodings (exactly one when the comparator is BOTH
// with lower bound 1): pairwise, sequential, nested, binary, bimander,
// commander and k-product. Each reads the literals of the constraint and
// ignores weights and the upper bound.

#include <vector>

#include "encoder/pb/encoder.h"

// Needs no auxiliary variables, but its clauses grow with the square of the literal count.
class Naive_amo_encoder : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit Naive_amo_encoder(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}
    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    // Adds neither conditionals nor an at-least-one clause, so other encoders can call it within
    // their own frame.
    void encode_intern(std::vector<int>& lits, ClauseDatabase& db);

private:
    std::vector<int> literals;
};

// Linear in size: a chain of n - 1 variables, each remembering whether a literal before it was
// true.
class BDD_Seq_Amo : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit BDD_Seq_Amo(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}
    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    void encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux);

private:
    std::vector<int> literals;
    std::vector<int> seqVars;
};

class AMO_Encoder : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit AMO_Encoder(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}
    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    void encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux);
    // Returns the clauses for n literals and adds the variables needed to auxVarCount.
    std::int64_t clauseCount(std::int64_t n);
    std::int64_t clauseCount1(double n) { return clauseCount(static_cast<std::int64_t>(n)); }
    // Adds only the at-least-one clause; the at-most-one part is still up to encode.
    void encodeEq(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux);

private:
    std::vector<int> literals;
    std::int64_t auxVarCount = 0;
};

// Uses about log2(n) variables, with each literal tied to its own pattern of them.
class Binary_AMO_Encoder : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit Binary_AMO_Encoder(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg) {}
    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    // Valid only after encode has prepared the bit variables and the three numbers below.
    void encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux);

private:
    std::vector<int> literals;
    std::vector<int> bits;
    int numberOfBits = 0;
    // 2^numberOfBits, the number of code words available.
    int twoPowNBits = 0;
    // Number of code words handed out in pairs, two to an item.
    int k = 0;
};

class Bimander_amo_encoding : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit Bimander_amo_encoding(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg), naive(cfg) {}
    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    // Unlike the binary encoder, sets up groups, bits and counts itself from the literals passed
    // in.
    void encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux);

private:
    // The group count for n literals; refuses a fixed count below 1.
    int groupCount(int n) const;

    std::vector<int> literals;
    std::vector<std::vector<int>> groups;
    std::vector<int> bits;
    int numberOfBits = 0;
    int twoPowNBits = 0;
    int k = 0;
    int m = 0;
    Naive_amo_encoder naive;
};

class commander_encoding : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit commander_encoding(std::shared_ptr<PBConfigClass> const& cfg);
    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    // The exactlyOne flag adds an at-least-one clause for the first-round groups as well.
    void encode_intern(std::vector<int>& unused, ClauseDatabase& db, AuxVarManager& aux, bool exactlyOne);

private:
    Naive_amo_encoder naive;
    // Group size, copied from the configuration at construction.
    int k;
    std::vector<int> group;
    // Negated commander variables of the current round, which become the literals of the next.
    std::vector<int> commanders;
    std::vector<int> literals;
};

class k_Product : public Encoder {
public:
    using Encoder::encode;
    using Encoder::encodingValue;
    explicit k_Product(std::shared_ptr<PBConfigClass> const& cfg);
    void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) override;
    std::int64_t encodingValue(SimplePBConstraint const& c) override;
    std::int64_t encodingValueKeep(SimplePBConstraint const& c, Trial& trial, bool& kept) override;
    void encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux);
    // Plain pairwise clauses, without a grid.
    void encode_non_recursive(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux);

private:
    std::int64_t trialValue(SimplePBConstraint const& c, ClauseDatabase& db, int firstAux, int& auxCount);

    Naive_amo_encoder naive;
    // Lists shorter than this are encoded pairwise instead of being split further.
    int minimumLitCount;
    // Number of grid dimensions; encode_intern refuses values below 2.
    int k;
    std::vector<int> literals;
};
