/*
 * Holds the terms, bounds and conditionals of a constraint on its way to the encoders, as plain
 * data with small accessors. The comparator decides which of the two stored bounds counts, so code
 * that reads leq or geq has to look at it first. PreEncoder reads a caller's constraint, does the
 * arithmetic and builds the simple form from the results, including sums that are stored instead
 * of recomputed. On the incremental path it also attaches the simple form to the caller's object,
 * and shared pointers lead from there to the data a later bound needs.
 */
#pragma once
// The constraint types every encoder passes around.
//
// PBL::PBConstraint is what callers build: weighted literals with an upper
// bound (LEQ), a lower bound (GEQ) or both, guarded by conditional literals.
// SimplePBConstraint is its normalised form (positive weights, no repeated
// variable, comparator LEQ or BOTH, a PBTYPE class). IncPBConstraint and
// IncSimplePBConstraint are the incremental pair whose bounds can be
// tightened after the first encoding through the IncrementalData that the
// incremental encoder leaves behind.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Forward declarations are enough while both are used here by reference only; an inline body that
// calls into them would need their headers.
class ClauseDatabase;
class AuxVarManager;

namespace PBL {

// A literal with its weight. Kept a plain value type (no virtual
// destructor) so that term vectors stay compact.
class WeightedLit {
public:
    // The sign is the polarity: -lit is the negated literal, and a variable may turn up in both
    // forms until PreEncoder merges them.
    std::int32_t lit = 0;
    // May be zero or negative as the caller gives it; PreEncoder drops zeros and makes negative
    // weights positive by flipping lit.
    std::int64_t weight = 0;

    WeightedLit() = default;
    WeightedLit(int literal, std::int64_t w) : lit(literal), weight(w) {}

    // These four look at lit alone. Two terms with the same literal but weights 2 and 5 compare
    // equal, so a search or a set built on them cannot tell the terms apart.
    bool operator<(WeightedLit const& o) const { return lit < o.lit; }
    bool operator>(WeightedLit const& o) const { return lit > o.lit; }
    bool operator==(WeightedLit const& o) const { return lit == o.lit; }
    bool operator!=(WeightedLit const& o) const { return lit != o.lit; }

    // Both order by weight, whatever the names suggest; sort_literals uses the descending one to
    // put the heaviest terms first.
    static bool compVariable_asc(WeightedLit const& a, WeightedLit const& b) { return a.weight < b.weight; }
    static bool compVariable_des(WeightedLit const& a, WeightedLit const& b) { return a.weight > b.weight; }
    // join_duplicat_literals compares neighbours only, so it needs this order to place the terms
    // of one variable, in either polarity, side by side.
    static bool compVariable_des_var(WeightedLit const& a, WeightedLit const& b);
};

// Under LEQ the stored geq is not enforced, under GEQ the stored leq is not; BOTH asks for geq <=
// sum <= leq.
enum Comparator : std::int32_t { LEQ = 0, GEQ = 1, BOTH = 2 };

// Assigning a derived constraint to a plain PBConstraint keeps terms, bounds and conditionals but
// cuts off the type, the stored sums and the incremental data.
class PBConstraint {
public:
    PBConstraint() = default;
    PBConstraint(std::vector<WeightedLit> const& literals, Comparator comparator, std::int64_t bound);
    // The upper bound comes before the lower one: at least 2 and at most 4 is passed as BOTH, 4,
    // 2. Both have the same integer type, so swapped arguments still compile.
    PBConstraint(std::vector<WeightedLit> const& literals, Comparator comparator, std::int64_t leq, std::int64_t geq);
    PBConstraint(PBConstraint const&) = default;
    PBConstraint& operator=(PBConstraint const&) = default;
    virtual ~PBConstraint() = default;

    virtual void printGeq(bool is_error = false) const;
    virtual void print(bool is_error = false) const;
    virtual void printNoNL(bool is_error = false) const;

    std::int64_t getLeq() const { return leq; }
    std::int64_t getGeq() const { return geq; }
    // Changes the number only. On a GEQ constraint the new value has no effect until setComparator
    // makes the upper bound count.
    void setLeq(std::int64_t v) { leq = v; }
    void setGeq(std::int64_t v) { geq = v; }
    Comparator getComparator() const { return comparator; }
    void setComparator(Comparator c) { comparator = c; }
    int getN() const { return static_cast<int>(weighted_literals.size()); }
    std::vector<WeightedLit> const& getWeightedLiterals() const { return weighted_literals; }
    // Edits the terms in place. A SimplePBConstraint keeps max_sum and max_weight as stored
    // numbers, which do not follow such an edit.
    std::vector<WeightedLit>& weightedLiterals() { return weighted_literals; }
    std::vector<int> const& getConditionals() const { return conditionals; }
    std::vector<int>& getConditionals() { return conditionals; }
    // Appends without looking for repeats, so a literal added twice is stored twice.
    void addConditional(int lit) { conditionals.push_back(lit); }
    void addConditionals(std::vector<int> const& lits) { conditionals.insert(conditionals.end(), lits.begin(), lits.end()); }
    void clearConditionals() { conditionals.clear(); }

    std::int64_t getMaxSum() const;
    std::int64_t getMinSum() const;
    PBConstraint getGeqConstraint() const;
    PBConstraint getLeqConstraint() const;

    void to_string(std::string& s) const;
    void to_string2(std::string& s) const;
    // The texts that print and printNoNL log.
    std::string printText() const;
    std::string printNoNLText() const;

protected:
    std::int64_t leq = 0;
    std::int64_t geq = 0;
    std::vector<WeightedLit> weighted_literals;
    Comparator comparator = LEQ;
    std::vector<int> conditionals;
};

}  // namespace PBL

// DONTCARE means that no encoder is needed, because PreEncoder has already written whatever
// clauses the constraint takes. The others follow from the normalised terms: a + b + c <= 1 is
// AMO, a + b + c + d <= 2 is AMK, and 2a + b + c <= 3 is PB because its weights differ from 1.
enum PBTYPE : std::int32_t { DONTCARE = 0, AMO = 1, AMK = 2, PB = 3 };

class SimplePBConstraint : public PBL::PBConstraint {
public:
    SimplePBConstraint() = default;
    SimplePBConstraint(std::int64_t max_sum, std::int64_t max_weight, PBTYPE type, std::vector<PBL::WeightedLit> const& literals,
                       PBL::Comparator comparator, std::int64_t leq, std::int64_t geq);
    SimplePBConstraint(std::int64_t max_sum, std::int64_t max_weight, PBTYPE type, std::vector<PBL::WeightedLit> const& literals,
                       PBL::Comparator comparator, std::int64_t bound);

    void print(bool is_error = false) const override;
    void printNoNL(bool is_error = false) const override;
    // Hides PBConstraint::to_string instead of overriding it as print does, so the static type at
    // the call decides which one runs.
    void to_string(std::string& s) const;

    PBTYPE getType() const { return type; }
    // Returns the stored sum. The base version is not virtual, so a call through a PBConstraint
    // reference does not reach this one.
    std::int64_t getMaxSum() const { return max_sum; }
    std::int64_t getMaxWeight() const { return max_weight; }

protected:
    PBTYPE type = DONTCARE;
    // Measured by PreEncoder on the terms that remain once those too heavy for the upper bound are
    // gone. With 5a + 3b + 2c <= 4 the first term drops out, which leaves max_sum 5 and max_weight
    // 3.
    std::int64_t max_sum = 0;
    std::int64_t max_weight = 0;
};

// What an incremental encoder leaves behind to add the clauses of a tighter
// bound later. The conditionals arrive by value.
class IncrementalData {
public:
    virtual ~IncrementalData() = default;
    virtual void encodeNewGeq(std::int64_t bound, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) = 0;
    virtual void encodeNewLeq(std::int64_t bound, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) = 0;
};

class AMOIncrementalData : public IncrementalData {
public:
    // Takes its own copy of the literals, so the encoder may reuse or free its vector afterwards.
    explicit AMOIncrementalData(std::vector<int> const& literals) : lits(literals) {}
    void encodeNewGeq(std::int64_t bound, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;
    void encodeNewLeq(std::int64_t, ClauseDatabase&, AuxVarManager&, std::vector<int>) override {}

private:
    std::vector<int> lits;
};

class IncrementalDontCare : public IncrementalData {
public:
    void encodeNewGeq(std::int64_t bound, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;
    void encodeNewLeq(std::int64_t bound, ClauseDatabase& db, AuxVarManager& aux, std::vector<int> conditionals) override;
};

class IncSimplePBConstraint : public SimplePBConstraint {
public:
    IncSimplePBConstraint() = default;
    // The offset sits between max_weight and type, unlike in the base constructor. The
    // neighbouring integers share one type, so their order has to be checked by eye.
    IncSimplePBConstraint(std::int64_t max_sum, std::int64_t max_weight, std::int64_t offset, PBTYPE type,
                          std::vector<PBL::WeightedLit> const& literals, PBL::Comparator comparator, std::int64_t leq, std::int64_t geq);
    IncSimplePBConstraint(std::int64_t max_sum, std::int64_t max_weight, std::int64_t offset, PBTYPE type,
                          std::vector<PBL::WeightedLit> const& literals, PBL::Comparator comparator, std::int64_t bound);
    // Takes init_geq from the source's current geq.
    IncSimplePBConstraint(IncSimplePBConstraint const& other);

    // Shares ownership with the caller: the data lives as long as either side holds it.
    void setIncrementalData(std::shared_ptr<IncrementalData> const& data) { incremental_data = data; }
    std::shared_ptr<IncrementalData> const& getIncrementalData() const { return incremental_data; }
    // False (with an error line) when no incremental encoding was made yet.
    bool encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux);
    bool encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux);

    std::int64_t getOffset() const { return offset; }
    std::int64_t getInitLeq() const { return init_leq; }
    std::int64_t getInitGeq() const { return init_geq; }

protected:
    // What normalising added to the bounds. For -2a + b <= 1 the rewritten form is 2(not a) + b <=
    // 3, and the offset is 2.
    std::int64_t offset = 0;
    std::int64_t init_leq = 0;
    std::int64_t init_geq = 0;
    std::shared_ptr<IncrementalData> incremental_data;
};

// Not derived from PBConstraint, so it cannot be passed to preEncodePBConstraint;
// getNonIncConstraint gives a form that can.
class IncPBConstraint {
public:
    IncPBConstraint() = default;
    IncPBConstraint(std::vector<PBL::WeightedLit> const& literals, PBL::Comparator comparator, std::int64_t leq, std::int64_t geq);
    IncPBConstraint(std::vector<PBL::WeightedLit> const& literals, PBL::Comparator comparator, std::int64_t bound);
    // Copies the shared pointers and not what they point to, so a copy made after encoding refers
    // to the same simple parts as its source.
    IncPBConstraint(IncPBConstraint const&) = default;
    IncPBConstraint& operator=(IncPBConstraint const&) = default;
    virtual ~IncPBConstraint() = default;

    std::int64_t getLeq() const { return leq; }
    std::int64_t getGeq() const { return geq; }
    std::int64_t getInitLeq() const { return init_leq; }
    std::int64_t getInitGeq() const { return init_geq; }
    PBL::Comparator getComparator() const { return comparator; }
    void setComparator(PBL::Comparator c) { comparator = c; }
    int getN() const { return static_cast<int>(weighted_literals.size()); }
    std::vector<PBL::WeightedLit> const& getWeightedLiterals() const { return weighted_literals; }
    std::vector<int> const& getConditionals() const { return conditionals; }
    void addConditional(int lit) { conditionals.push_back(lit); }
    void addConditionals(std::vector<int> const& lits) { conditionals.insert(conditionals.end(), lits.begin(), lits.end()); }
    void clearConditionals() { conditionals.clear(); }

    std::shared_ptr<IncSimplePBConstraint> const& getIncSimplePBConstraint() const { return inc_simple_pb_constraint; }
    // preEncodeIncPBConstraint calls this with each part it builds, so running it again on the
    // same constraint replaces the link to the earlier part.
    void setIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> const& part) { inc_simple_pb_constraint = part; }
    void setLeqIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> const& part);
    void setGeqIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> const& part);
    bool isDualEncoded() const { return is_dual_encoded; }

    IncPBConstraint getLeqConstraint() const;
    IncPBConstraint getGeqConstraint() const;
    PBL::PBConstraint getNonIncConstraint() const;

    // A tighter bound after the first encoding. False, with an error line
    // and nothing added, before the first encoding and for a bound the
    // comparator does not have (a lower bound on a LEQ constraint, an upper
    // bound on a GEQ constraint).
    bool encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux);
    bool encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux);

    void print() const;
    std::string printText() const;
    void to_string(std::string& s) const;
    void to_string2(std::string& s) const;

protected:
    std::int64_t leq = 0;
    std::int64_t geq = 0;
    std::int64_t init_leq = 0;
    std::int64_t init_geq = 0;
    std::vector<PBL::WeightedLit> weighted_literals;
    // Differs from PBConstraint, whose default is LEQ: with both bounds 0, a default constructed
    // object asks for a sum of exactly 0.
    PBL::Comparator comparator = PBL::BOTH;
    std::shared_ptr<IncSimplePBConstraint> inc_simple_pb_constraint;
    bool is_dual_encoded = false;
    std::shared_ptr<IncSimplePBConstraint> leq_inc_simple_pb_constraint;
    std::shared_ptr<IncSimplePBConstraint> geq_inc_simple_pb_constraint;
    std::vector<int> conditionals;
};
