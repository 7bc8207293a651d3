#pragma once
// Boolean formula trees for encoders that describe a constraint as a formula
// first: shared immutable nodes numbered so that a node and its negation
// differ only in the lowest bit of the number, simplifying builders, an
// optional hash-consing cache, and the two text forms. ClauseDatabase turns
// a formula into clauses by a polarity-based translation (addFormula).
//
// The statics (node counter, cache, configuration slot) are process-wide and
// guarded by one recursive lock; a formula itself belongs to one thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "encoder/pb/pb_config.h"

class FormulaClass {
public:
    using Ptr = std::shared_ptr<FormulaClass>;

    // Kind bits of `flags`.
    static constexpr std::int32_t kind_constant = 0;
    static constexpr std::int32_t kind_fa_sum = 1;
    static constexpr std::int32_t kind_variable = 2;
    static constexpr std::int32_t kind_and = 4;
    static constexpr std::int32_t kind_fa_carry = 8;
    static constexpr std::int32_t kind_equiv = 0x10;
    static constexpr std::int32_t kind_ite = 0x20;
    static constexpr std::int32_t kind_mono_ite = 0x40;

    std::int32_t flags = 0;
    std::int32_t data = 0;
    std::vector<Ptr> children;

    FormulaClass(int flags, std::vector<Ptr>& children, int arg);
    FormulaClass(FormulaClass const&) = default;
    FormulaClass& operator=(FormulaClass const&) = default;
    // Releases long chains of nodes without recursing once per level.
    ~FormulaClass();
    // Numbers the node: constants and variables by `arg`, operators from the counter.
    void init(int arg);

    // A variable node of the literal (not cached).
    static Ptr newVar(int literal);

    static Ptr newNeg(Ptr const& f);
    static Ptr newAND(Ptr const& a, Ptr const& b);
    static Ptr newEquiv(Ptr const& a, Ptr const& b);
    static Ptr newFAs(Ptr const& a, Ptr const& b, Ptr const& c);
    static Ptr newFAc(Ptr const& a, Ptr const& b, Ptr const& c);
    static Ptr newITE(Ptr const& c, Ptr const& t, Ptr const& e);
    static Ptr newMonotonic_ITE(Ptr const& c, Ptr const& t, Ptr const& e);
    static Ptr newAND(std::vector<Ptr>& v);

    // The configuration slot that databases built with a configuration set.
    static void setConfig(std::shared_ptr<PBConfigClass> const& config);
    static std::shared_ptr<PBConfigClass> getConfig();
    // The next operator-node counter value (for tests and diagnostics).
    static int currentId();

    // The one lock of the process-wide statics.
    static std::recursive_mutex& mutex();

private:
    static bool cacheOn();
    static Ptr lookupOrCreate(std::uint64_t key, int kind, std::vector<Ptr>& operands, bool always);

    static int id;
    static std::map<std::uint64_t, std::vector<Ptr>> formula_cache;
    static std::shared_ptr<PBConfigClass> config;
};

extern FormulaClass::Ptr const _false_;
extern FormulaClass::Ptr const _true_;
extern FormulaClass::Ptr const _undef_;

FormulaClass::Ptr operator~(FormulaClass::Ptr const& f);
FormulaClass::Ptr noNeg(FormulaClass::Ptr const& f);
FormulaClass::Ptr AND(FormulaClass::Ptr const& a, FormulaClass::Ptr const& b);
FormulaClass::Ptr AND(std::vector<FormulaClass::Ptr>& v);
FormulaClass::Ptr OR(FormulaClass::Ptr const& a, FormulaClass::Ptr const& b);
FormulaClass::Ptr XOR(FormulaClass::Ptr a, FormulaClass::Ptr b);
FormulaClass::Ptr ITE(FormulaClass::Ptr c, FormulaClass::Ptr t, FormulaClass::Ptr e);
FormulaClass::Ptr Monotonic_ITE(FormulaClass::Ptr c, FormulaClass::Ptr t, FormulaClass::Ptr e);
FormulaClass::Ptr Pure_ITE(FormulaClass::Ptr c, FormulaClass::Ptr t, FormulaClass::Ptr e);
FormulaClass::Ptr FAs(FormulaClass::Ptr a, FormulaClass::Ptr b, FormulaClass::Ptr c);
FormulaClass::Ptr FAc(FormulaClass::Ptr a, FormulaClass::Ptr b, FormulaClass::Ptr c);

std::string printFormula(FormulaClass::Ptr const& f);
void printFormulaBits(FormulaClass::Ptr const& f);
