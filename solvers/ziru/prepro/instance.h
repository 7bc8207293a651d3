#pragma once
// mxpr::ClauseMP, mxpr::ProblemInstance and mxpr::TouchedList: the clause
// database of the MaxSAT preprocessor.
//
// Literals: variable v (from 0) has the positive literal 2v and the negative
// literal 2v+1. Weights are one unsigned 64-bit entry per objective; an empty
// weight vector (or one holding only c_hard_weight) marks a hard clause.
//
// Every live clause sits exactly once in the occurrence list of each of its
// literals. Each clause also remembers, per literal, its position inside that
// literal's list, so unlinking a clause costs no scan: the list's last entry
// moves into the freed slot and its own position record is updated.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "core/base/zb_vector.h"

namespace mxpr {

// zb::zb_vector indexed by the int clause indices, literals and variables
// that the whole preprocessor uses (negative values never index).
template <typename T>
class vec : public zb::zb_vector<T> {
    using base = zb::zb_vector<T>;

public:
    using base::base;
    vec() = default;
    vec(const std::vector<T>& other) : base(other) {}
    vec(std::vector<T>&& other) : base(std::move(other)) {}

    decltype(auto) operator[](int i) { return base::operator[](static_cast<std::size_t>(i)); }
    decltype(auto) operator[](int i) const { return base::operator[](static_cast<std::size_t>(i)); }
    decltype(auto) operator[](unsigned i) { return base::operator[](i); }
    decltype(auto) operator[](unsigned i) const { return base::operator[](i); }
    decltype(auto) operator[](std::size_t i) { return base::operator[](i); }
    decltype(auto) operator[](std::size_t i) const { return base::operator[](i); }
};

using weight_t = unsigned long long;
inline constexpr weight_t c_hard_weight = 9223372036854775807ULL;

inline int dimacs_to_internal(int d) { return d > 0 ? 2 * (d - 1) : 2 * (-d - 1) + 1; }
inline int internal_to_dimacs(int l) { return (l & 1) != 0 ? -((l >> 1) + 1) : (l >> 1) + 1; }

class ClauseMP {
public:
    ClauseMP() = default;
    ClauseMP(const vec<int>& literals, const vec<weight_t>& w);

    void updateHash();
    bool isHard() const;
    void makeHard() { weights.clear(); }
    bool isWeightless() const;
    weight_t weight(unsigned k) const;
    void addWeight(weight_t w, unsigned k);
    void setWeight(weight_t w, unsigned k);
    // Literal edits keep `lits` ascending; they return the index touched.
    std::size_t addLiteral(int l);
    bool removeLiteral(int l);
    bool contains(int l) const;

    vec<int> lits;
    vec<weight_t> weights;
    std::uint64_t hash = 0;
    // occ[i]: the position of this clause in the occurrence list of lits[i].
    vec<int> occ;
};

class ProblemInstance;

class TouchedList {
public:
    explicit TouchedList(const ProblemInstance& owner) : instance(owner) {}

    void init(int n);
    void addVar();
    void touchLiteral(int l) { touchedLiterals.emplace_back(nextStamp++, l); }
    void modLiteral(int l) { modifiedLiterals.emplace_back(nextStamp++, l); }
    void touchClause(int c) { touchedClauses.emplace_back(nextStamp++, c); }
    void modClause(int c) { modifiedClauses.emplace_back(nextStamp++, c); }

    vec<int> getModLiterals(const std::string& name);
    vec<int> getTouchedLiterals(const std::string& name);
    vec<int> getModVariables(const std::string& name);
    vec<int> getTouchedVariables(const std::string& name);
    vec<int> getBinaryLiterals(const std::string& name);
    vec<int> getModClauses(const std::string& name);
    void setItr(const std::string& name) { iterators[name] = nextStamp; }
    void shrink_list(bool flag = false);

    std::size_t eventCount() const {
        return touchedLiterals.size() + modifiedLiterals.size() + touchedClauses.size() + modifiedClauses.size();
    }

private:
    using queue = std::deque<std::pair<std::uint64_t, int>>;
    enum class kind { literals, variables, clauses };
    // Returns true with `s` set when the reader is known; otherwise fills
    // `out` with everything and registers the reader.
    bool begin(const std::string& name, kind k, std::uint64_t& s, vec<int>& out);
    void report(int item, vec<int>& out);
    void litsOfQueue(const queue& lits, const queue& clauses, std::uint64_t s, bool vars, vec<int>& out);

    queue touchedLiterals;
    queue modifiedLiterals;
    queue touchedClauses;
    queue modifiedClauses;
    std::map<std::string, std::uint64_t> iterators;
    vec<int> marks;
    std::uint64_t nextStamp = 0;
    std::uint64_t baseStamp = 0;
    int epoch = 0;
    int vars = 0;
    const ProblemInstance& instance;
};

class ProblemInstance {
public:
    ProblemInstance() : touchedList(*this) {}
    ProblemInstance(const ProblemInstance&) = delete;
    ProblemInstance& operator=(const ProblemInstance&) = delete;

    void init1(const vec<vec<int>>& cls, const vec<weight_t>& w, weight_t top);
    void init2(const vec<vec<int>>& cls, const vec<std::pair<weight_t, weight_t>>& w,
               weight_t top);
    void init3(const vec<vec<int>>& cls, const vec<vec<weight_t>>& w,
               weight_t top);

    // ---- queries ----
    bool isVarRemoved(int v) const { return litClauses[2 * v].empty() && litClauses[2 * v + 1].empty(); }
    bool isLitLabel(int l) const;
    bool isLitLabel(int l, int k) const;
    bool isLabelClause(int c) const;
    bool isSimpleSoftClause(int c) const;
    int slabelPolarity(int v) const;
    int labelObjectives(int v) const;
    int labelObjective(int v) const;
    weight_t labelWeight(int v, int k) const;
    const vec<weight_t>& labelLitWeights(int l) const { return clauses[litClauses[l][0]].weights; }
    static bool wDominates(const vec<weight_t>& a, const vec<weight_t>& b);
    static bool wEqual(const vec<weight_t>& a, const vec<weight_t>& b);
    bool canSubsume(int c1, int c2) const { return (clauses[c1].hash & ~clauses[c2].hash) == 0; }
    static bool canSubsume2(std::uint64_t h1, std::uint64_t h2) { return (h1 & ~h2) == 0 || (h2 & ~h1) == 0; }
    bool canSubsume1(int c1, int c2) const { return canSubsume2(clauses[c1].hash, clauses[c2].hash); }
    weight_t getWeightSum(int k) const;
    vec<weight_t> getWeightSums() const;
    int liveClauseCount() const;

    // ---- changes ----
    int addClause(const vec<int>& lits, const vec<weight_t>& w);
    void removeClause(int c);
    void removeClauseFromLitClause(int c, int l);
    void removeClauseFromLitClauses(int c);
    int addVar();
    void addLiteralToClause(int l, int c, bool touch);
    void removeLiteralFromClause(int l, int c, bool touch);
    void replaceLiteralInClause(int old_lit, int new_lit, int c, bool touch);
    void pourAllWeight(int from, int to);
    vec<weight_t> substractWeights(int a, int b);
    void mkLabel(int v, int k, int polarity);
    void unLabelPolarity(int v, int polarity);
    void updateLabelMask(int v);
    int getExcessVar();
    // Swaps the entries i and j of the occurrence list of l.
    void swapInList(int l, std::size_t i, std::size_t j);

    int objectives = 0;
    vec<ClauseMP> clauses;
    vec<vec<int>> litClauses;
    vec<int> clauseRemoved;
    int vars = 0;
    int excessVar = 0;
    TouchedList touchedList;
    vec<std::uint32_t> labelMask;

private:
    void base_init(weight_t top);
    void link(int c, std::size_t i);
    void unlink(int c, std::size_t i);
};

}  // namespace mxpr
