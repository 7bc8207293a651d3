/*
 * Holds weighted sums of literals with an upper bound, a lower bound or both, turns them into
 * text, and tightens the bounds of those already encoded. A new bound enters IncPBConstraint in
 * the caller's terms, is negated if the part stores the constraint as an upper bound, and goes to
 * an IncSimplePBConstraint. That part shifts it by its offset, settles the trivial and
 * contradictory cases itself and leaves the rest to its incremental data. The initial encoding
 * must therefore come first; without it a new bound is refused and nothing is added.
 */
#include "encoder/pb/pb_constraint.h"

#include <cinttypes>
#include <cstdio>

#include "encoder/pb/clause_database.h"
#include "encoder/pb/pb_config.h"

namespace {

// Widens before negating, so even the smallest int has a representable absolute value.
std::int64_t absLit(int lit) { return lit < 0 ? -static_cast<std::int64_t>(lit) : lit; }

std::string num(std::int64_t v) { return std::to_string(v); }

// "w x3" or "w -x3" (or "~x3" in the negated form of printGeq).
void appendTerm(std::string& s, PBL::WeightedLit const& wl, char const* negPrefix) {
    // The prefix supplies both the sign and the x, so only the digits follow it: weight 2 and
    // literal -3 with " -x" give "2 -x3".
    s += num(wl.weight);
    if (wl.lit >= 0) {
        s += " x";
        s += num(wl.lit);
    } else {
        s += negPrefix;
        s += num(-static_cast<std::int64_t>(wl.lit));
    }
}

std::string conditionalPrefix(std::vector<int> const& conditionals) {
    std::string s;
    if (conditionals.empty()) return s;
    s += "[";
    for (int c : conditionals) {
        s += num(c);
        s += ",";
    }
    // Every literal is followed by a comma, the last one too, so conditionals 1 and 2 read "[1,2,]
    // => ".
    s += "] => ";
    return s;
}

std::string termsAndSuffix(std::vector<PBL::WeightedLit> const& lits, PBL::Comparator cmp, std::int64_t leq, std::int64_t geq) {
    std::string s;
    // The plus sign goes only between terms: weights 2 and 3 on literals 1 and -2 with an upper
    // bound of 4 give "2 x1 +3 -x2 =< 4".
    for (std::size_t i = 0; i < lits.size(); ++i) {
        appendTerm(s, lits[i], " -x");
        if (i + 1 < lits.size()) s += " +";
    }
    if (cmp == PBL::LEQ) {
        s += " =< " + num(leq);
    } else if (cmp == PBL::GEQ) {
        s += " >= " + num(geq);
    } else {
        s += " >= " + num(geq) + " =< " + num(leq);
    }
    return s;
}

// Each push must be matched by a popConds with the same vector once the clauses are added, since
// the pop goes by count alone.
void pushConds(ClauseDatabase& db, std::vector<int> const& conds) { db.addConditionals(conds); }
void popConds(ClauseDatabase& db, std::vector<int> const& conds) { db.popConditionals(conds.size()); }

}  // namespace

namespace PBL {

// Sorts by descending variable and ignores the sign, so x3 and -x3 compare as equal and end up
// next to each other after sorting. The comparison is strict, as std::sort requires.
bool WeightedLit::compVariable_des_var(WeightedLit const& a, WeightedLit const& b) { return absLit(a.lit) > absLit(b.lit); }

PBConstraint::PBConstraint(std::vector<WeightedLit> const& literals, Comparator cmp, std::int64_t bound)
    : weighted_literals(literals), comparator(cmp) {
    if (cmp == LEQ) {
        leq = bound;
    } else if (cmp == GEQ) {
        geq = bound;
    } else {
        // A single bound with BOTH means equality, so it serves as upper and lower bound alike.
        leq = bound;
        geq = bound;
    }
}

PBConstraint::PBConstraint(std::vector<WeightedLit> const& literals, Comparator cmp, std::int64_t l, std::int64_t g)
    : leq(l), geq(g), weighted_literals(literals), comparator(cmp) {}

// The sum is largest when exactly the terms with positive weight are true: weights 3, -2 and 5
// give 8 here and -2 in getMinSum. Both saturate, so a result at the end of the 64-bit range may
// stand for a sum beyond it.
std::int64_t PBConstraint::getMaxSum() const {
    std::int64_t s = 0;
    for (auto const& wl : weighted_literals)
        if (wl.weight > 0) s = saturating_add(s, wl.weight);
    return s;
}

std::int64_t PBConstraint::getMinSum() const {
    std::int64_t s = 0;
    for (auto const& wl : weighted_literals)
        if (wl.weight < 0) s = saturating_add(s, wl.weight);
    return s;
}

PBConstraint PBConstraint::getGeqConstraint() const {
    // The 0 only fills the upper bound, which a GEQ constraint does not use. The conditionals are
    // copied separately because the constructor does not take them; without them the half would
    // hold unconditionally.
    PBConstraint c(weighted_literals, GEQ, 0, geq);
    c.conditionals = conditionals;
    return c;
}

PBConstraint PBConstraint::getLeqConstraint() const {
    PBConstraint c(weighted_literals, LEQ, leq, 0);
    c.conditionals = conditionals;
    return c;
}

std::string PBConstraint::printText() const {
    if (weighted_literals.empty()) return "TRUE";
    return conditionalPrefix(conditionals) + termsAndSuffix(weighted_literals, comparator, leq, geq);
}

// Unlike printText, this leaves out the conditionals and ends with a space so that more text can
// follow.
std::string PBConstraint::printNoNLText() const {
    if (weighted_literals.empty()) return "TRUE ";
    return termsAndSuffix(weighted_literals, comparator, leq, geq) + " ";
}

void PBConstraint::print(bool is_error) const { vlog(printText(), is_error); }

void PBConstraint::printNoNL(bool is_error) const { vlog(printNoNLText(), is_error); }

// Shows an upper bound as a lower bound by negating both sides: "2 x1 +3 x2 =< 4" becomes "-2 x1
// -3 x2 >= -4 ;". Other comparators are printed as they stand. The output goes to the info log
// whatever is_error says.
void PBConstraint::printGeq(bool is_error) const {
    (void)is_error;
    if (comparator != LEQ) {
        print(false);
        return;
    }
    if (weighted_literals.empty()) {
        vlog("TRUE", false);
        return;
    }
    std::string s = "-";
    for (std::size_t i = 0; i < weighted_literals.size(); ++i) {
        appendTerm(s, weighted_literals[i], " ~x");
        if (i + 1 < weighted_literals.size()) s += " -";
    }
    // The negation of the smallest 64-bit value does not fit the type, so its digits are written
    // out as text.
    s += " >= " + (leq == INT64_MIN ? std::string("9223372036854775808") : num(-leq)) + " ;";
    vlog(s, false);
}

// Appends to s without clearing it, and puts the literal before the weight, the reverse of
// printText.
void PBConstraint::to_string(std::string& s) const {
    for (auto const& wl : weighted_literals) s += "[" + num(wl.lit) + ", " + num(wl.weight) + "]  ";
}

void PBConstraint::to_string2(std::string& s) const {
    // With both bounds the lower one leads and the upper one closes the text, as in "1 <= +x1+2x2
    // <= 3".
    if (comparator == BOTH) s += num(geq) + " <= ";
    for (auto const& wl : weighted_literals) {
        if (wl.weight > 0) {
            s += "+";
            if (wl.weight != 1) s += num(wl.weight);
        } else {
            // A negative weight brings its own minus sign, so no separator is needed.
            s += num(wl.weight);
        }
        s += "x" + num(wl.lit);
    }
    if (comparator == GEQ)
        s += " >= " + num(geq);
    else
        s += " <= " + num(leq);
}

}  // namespace PBL

// The largest sum and weight are taken from the caller as given and not checked against the
// literals, so whoever changes the weights must supply matching values.
SimplePBConstraint::SimplePBConstraint(std::int64_t ms, std::int64_t mw, PBTYPE t, std::vector<PBL::WeightedLit> const& literals,
                                       PBL::Comparator cmp, std::int64_t l, std::int64_t g)
    : PBL::PBConstraint(literals, cmp, l, g), type(t), max_sum(ms), max_weight(mw) {}

SimplePBConstraint::SimplePBConstraint(std::int64_t ms, std::int64_t mw, PBTYPE t, std::vector<PBL::WeightedLit> const& literals,
                                       PBL::Comparator cmp, std::int64_t bound)
    : PBL::PBConstraint(literals, cmp, bound), type(t), max_sum(ms), max_weight(mw) {}

void SimplePBConstraint::print(bool is_error) const {
    if (type == DONTCARE)
        PBL::vlog("DONTCARE", is_error);
    else
        PBL::PBConstraint::print(is_error);
}

void SimplePBConstraint::printNoNL(bool is_error) const {
    if (type == DONTCARE)
        PBL::vlog("DONTCARE ", is_error);
    else
        PBL::PBConstraint::printNoNL(is_error);
}

void SimplePBConstraint::to_string(std::string& s) const {
    // The marker is put in front of the terms here, whereas print and printNoNL show it instead of
    // them.
    if (type == DONTCARE) s += "DONTCARE\n";
    PBL::PBConstraint::to_string(s);
}

// The bound can be ignored: at most one literal may be true, so the only lower bound that is
// neither trivial nor contradictory is 1, and the clause over all literals states it.
// IncSimplePBConstraint::encodeNewGeq filters out the other values before calling, given an upper
// bound of 1.
void AMOIncrementalData::encodeNewGeq(std::int64_t, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    pushConds(db, conditionals);
    db.add_clause(lits);
    popConds(db, conditionals);
}

void IncrementalDontCare::encodeNewGeq(std::int64_t bound, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    pushConds(db, conditionals);
    // Bounds that a sum of 0 meets add nothing; any larger lower bound is a contradiction, limited
    // to the current conditionals. encodeNewLeq mirrors this for negative upper bounds.
    if (bound > 0) db.addUnsat();
    popConds(db, conditionals);
}

void IncrementalDontCare::encodeNewLeq(std::int64_t bound, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    pushConds(db, conditionals);
    if (bound < 0) db.addUnsat();
    popConds(db, conditionals);
}

// The init values keep the bounds of the first encoding, against which each later bound is
// compared, while leq and geq follow the bounds set since.
IncSimplePBConstraint::IncSimplePBConstraint(std::int64_t ms, std::int64_t mw, std::int64_t off, PBTYPE t,
                                             std::vector<PBL::WeightedLit> const& literals, PBL::Comparator cmp, std::int64_t l,
                                             std::int64_t g)
    : SimplePBConstraint(ms, mw, t, literals, cmp, l, g), offset(off), init_leq(l), init_geq(g) {}

// The initial lower bound becomes 0, so a later lower bound that is 0 or less after the shift
// counts as already met.
IncSimplePBConstraint::IncSimplePBConstraint(std::int64_t ms, std::int64_t mw, std::int64_t off, PBTYPE t,
                                             std::vector<PBL::WeightedLit> const& literals, PBL::Comparator cmp, std::int64_t bound)
    : SimplePBConstraint(ms, mw, t, literals, cmp, bound), offset(off), init_leq(bound), init_geq(0) {}

IncSimplePBConstraint::IncSimplePBConstraint(IncSimplePBConstraint const& o)
    : SimplePBConstraint(o), offset(o.offset), init_leq(o.init_leq), init_geq(o.geq), incremental_data(o.incremental_data) {}

bool IncSimplePBConstraint::encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux) {
    if (!incremental_data) {
        PBL::log_e("c [PBL] error: a new bound before the initial incremental encoding, nothing added");
        return false;
    }
    // The caller's bound refers to the sum before normalization, and the offset moves it to the
    // stored one: k = 2 with offset 3 becomes 5. Saturation keeps an extreme bound at the end of
    // the range instead of letting it wrap to the other sign.
    std::int64_t const g = PBL::saturating_add(k, offset);
    geq = g;
    // The first encoding already enforces this much, so no clause is needed. The comparison is
    // with the initial bound and not with the last one set, so repeating a tighter bound encodes
    // it again.
    if (init_geq >= g) {
        geq = init_geq;
        return true;
    }
    if (leq < g) {
        // The lower bound now exceeds the upper one, for instance 5 against 3. The contradiction
        // is added under the conditionals, so it rules out only the case in which they apply.
        pushConds(db, conditionals);
        db.addUnsat();
        popConds(db, conditionals);
    } else if (g > 0) {
        // Here g lies between 1 and leq, so the incremental data never sees a trivial or
        // contradictory lower bound.
        incremental_data->encodeNewGeq(g, db, aux, conditionals);
    }
    return true;
}

bool IncSimplePBConstraint::encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux) {
    if (!incremental_data) {
        PBL::log_e("c [PBL] error: a new bound before the initial incremental encoding, nothing added");
        return false;
    }
    std::int64_t const l = PBL::saturating_add(k, offset);
    leq = l;
    if (l >= init_leq) {
        leq = init_leq;
        return true;
    }
    // The stored sum cannot go below 0, so a negative upper bound is as contradictory as one under
    // the current lower bound.
    if (l < 0 || l < geq) {
        pushConds(db, conditionals);
        db.addUnsat();
        popConds(db, conditionals);
    } else if (l != 0) {
        incremental_data->encodeNewLeq(l, db, aux, conditionals);
    } else {
        // An upper bound of 0 leaves no room for any term, so each literal is forced false by its
        // own clause, with no auxiliary variables and no use of the incremental data.
        for (auto const& wl : weighted_literals) {
            pushConds(db, conditionals);
            db.addClause(-wl.lit);
            popConds(db, conditionals);
        }
    }
    return true;
}

IncPBConstraint::IncPBConstraint(std::vector<PBL::WeightedLit> const& literals, PBL::Comparator cmp, std::int64_t l, std::int64_t g)
    : leq(l), geq(g), init_leq(l), init_geq(g), weighted_literals(literals), comparator(cmp) {}

IncPBConstraint::IncPBConstraint(std::vector<PBL::WeightedLit> const& literals, PBL::Comparator cmp, std::int64_t bound)
    : weighted_literals(literals), comparator(cmp) {
    if (cmp == PBL::LEQ) {
        leq = bound;
        init_leq = bound;
    } else {
        geq = bound;
        init_geq = bound;
    }
}

// Marks the constraint as split into two one-sided parts, which redirects later bounds from the
// single part to these two. Until the matching part is set, a new bound on that side is refused.
void IncPBConstraint::setLeqIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> const& part) {
    leq_inc_simple_pb_constraint = part;
    is_dual_encoded = true;
}

void IncPBConstraint::setGeqIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> const& part) {
    geq_inc_simple_pb_constraint = part;
    is_dual_encoded = true;
}

// The current bound, including any tightening so far, becomes the initial bound of the new
// constraint.
IncPBConstraint IncPBConstraint::getLeqConstraint() const { return IncPBConstraint(weighted_literals, PBL::LEQ, leq); }

IncPBConstraint IncPBConstraint::getGeqConstraint() const { return IncPBConstraint(weighted_literals, PBL::GEQ, geq); }

PBL::PBConstraint IncPBConstraint::getNonIncConstraint() const {
    if (comparator == PBL::GEQ) return PBL::PBConstraint(weighted_literals, PBL::GEQ, geq);
    if (comparator == PBL::LEQ) return PBL::PBConstraint(weighted_literals, PBL::LEQ, leq);
    return PBL::PBConstraint(weighted_literals, comparator, leq, geq);
}

bool IncPBConstraint::encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux) {
    // A split constraint has a part of its own for the lower bound; otherwise one part serves
    // whichever bounds the constraint has.
    std::shared_ptr<IncSimplePBConstraint> const& target = is_dual_encoded ? geq_inc_simple_pb_constraint : inc_simple_pb_constraint;
    if (!target) {
        PBL::log_e("c [PBL] error: a new bound before the initial incremental encoding, nothing added");
        return false;
    }
    if (!is_dual_encoded && comparator == PBL::LEQ) {
        PBL::log_e("c [PBL] error: a lower bound on a constraint without one, nothing added");
        return false;
    }
    // Already guaranteed by the initial encoding, so this succeeds without touching geq or the
    // database.
    if (init_geq >= k) return true;
    geq = k;
    // The lower-bound part is stored as an upper bound on the negated sum, since sum >= k is the
    // same as -sum <= -k. For four literals of weight 1 and a part offset of 4, k = 3 is passed as
    // -3 and becomes 1: at most one literal may be false. The negation cannot overflow, because k
    // is above init_geq and so is not the smallest value.
    if (is_dual_encoded) return target->encodeNewLeq(PBL::checked_neg(k), db, aux);
    // A single part with both bounds keeps the direction of the sum, so the lower bound goes
    // through without negation.
    if (comparator == PBL::BOTH) return target->encodeNewGeq(k, db, aux);
    return target->encodeNewLeq(PBL::checked_neg(k), db, aux);
}

bool IncPBConstraint::encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager& aux) {
    std::shared_ptr<IncSimplePBConstraint> const& target = is_dual_encoded ? leq_inc_simple_pb_constraint : inc_simple_pb_constraint;
    if (!target) {
        PBL::log_e("c [PBL] error: a new bound before the initial incremental encoding, nothing added");
        return false;
    }
    if (!is_dual_encoded && comparator == PBL::GEQ) {
        PBL::log_e("c [PBL] error: an upper bound on a constraint without one, nothing added");
        return false;
    }
    // Only a bound tighter than the initial one needs clauses; an equal or looser one is reported
    // as a success.
    if (!(k < init_leq)) return true;
    leq = k;
    // Upper bounds keep their direction in either layout, so k is passed as it is and only the
    // part's offset is applied to it.
    return target->encodeNewLeq(k, db, aux);
}

std::string IncPBConstraint::printText() const {
    if (weighted_literals.empty()) return "TRUE";
    return conditionalPrefix(conditionals) + termsAndSuffix(weighted_literals, comparator, leq, geq);
}

void IncPBConstraint::print() const { PBL::log_i(printText()); }

void IncPBConstraint::to_string(std::string& s) const {
    for (auto const& wl : weighted_literals) s += "[" + num(wl.lit) + ", " + num(wl.weight) + "]  ";
}

void IncPBConstraint::to_string2(std::string& s) const {
    if (weighted_literals.empty()) {
        s += "TRUE";
        return;
    }
    s += conditionalPrefix(conditionals);
    // Puts a comma after every term and after the bounds, unlike printText: "2 x1, +3 -x2, =< 4,".
    for (std::size_t i = 0; i < weighted_literals.size(); ++i) {
        auto const& wl = weighted_literals[i];
        if (wl.lit >= 0)
            s += num(wl.weight) + " x" + num(wl.lit) + ",";
        else
            s += num(wl.weight) + " -x" + num(-static_cast<std::int64_t>(wl.lit)) + ",";
        if (i + 1 < weighted_literals.size()) s += " +";
    }
    if (comparator == PBL::LEQ)
        s += " =< " + num(leq) + ",";
    else if (comparator == PBL::GEQ)
        s += " >= " + num(geq) + ",";
    else
        s += " >= " + num(geq) + "  =< " + num(leq) + ",";
}
