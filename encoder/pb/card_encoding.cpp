/*
 * Bounds how many literals are true by sorting them into a unary count and fixing single outputs.
 * encodeBounds does the work for both encode forms; the incremental one stores the outputs in
 * CardIncData, where later bounds pick the output to fix. Estimates first consult a closed formula
 * and run the real encoder into a trial database only if that stays within the clause limit.
 */
#include "encoder/pb/card_encoding.h"

#include <cmath>

using PBL::Sorting;

namespace {

std::vector<int> literalsOf(SimplePBConstraint const& c) {
    std::vector<int> v;
    v.reserve(c.getWeightedLiterals().size());
    for (auto const& wl : c.getWeightedLiterals()) v.push_back(wl.lit);
    return v;
}

int asCount(std::int64_t v) {
    if (v > 2147483647) return 2147483647;
    if (v < 0) return 0;
    return static_cast<int>(v);
}

}  // namespace

void CardEncoding::encodeBounds(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, bool complement,
                                std::vector<int>& out) {
    std::int64_t const k = c.getLeq();
    std::int64_t const n = c.getN();
    std::size_t const pushed = c.getConditionals().size();
    out.clear();
    // "At most k of n true" is the same as "at least n - k false". For n = 10 and k = 8 the
    // negated literals are sorted for 2 outputs instead of 9, and both must hold.
    if (complement && c.getComparator() == PBL::LEQ && k > n / 2) {
        std::vector<int> in = literalsOf(c);
        for (int& l : in) l = -l;
        Sorting::sort(asCount(n - k), in, db, aux, out, Sorting::OUTPUT_TO_INPUT);
        // Pushed after the network is built, so that its clauses do not carry the conditionals and
        // only the bounds are guarded.
        db.addConditionals(c.getConditionals());
        for (std::int64_t i = 0; i < n - k && static_cast<std::size_t>(i) < out.size(); ++i) db.addClause(out[static_cast<std::size_t>(i)]);
    } else {
        Sorting::Impl_Dir const d = c.getComparator() == PBL::BOTH ? Sorting::BOTH : Sorting::INPUT_TO_OUTPUT;
        Sorting::sort(asCount(k < 0 ? 0 : k + 1), literalsOf(c), db, aux, out, d);
        db.addConditionals(c.getConditionals());
        // Output k means "at least k + 1 true". With n <= k there is no such output and the bound
        // cannot be exceeded.
        if (k >= 0 && static_cast<std::int64_t>(out.size()) > k) db.addClause(-out[static_cast<std::size_t>(k)]);
        if (c.getComparator() == PBL::BOTH) {
            if (static_cast<std::int64_t>(out.size()) < c.getGeq()) {
                db.addUnsat();
            } else {
                for (std::int64_t i = 0; i < c.getGeq(); ++i) db.addClause(out[static_cast<std::size_t>(i)]);
            }
        }
    }
    db.popConditionals(pushed);
}

void CardEncoding::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings) PBL::log_i("c encode with card");
    std::vector<int> out;
    encodeBounds(c, db, aux, true, out);
}

void CardEncoding::encode(std::shared_ptr<IncSimplePBConstraint> const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings) PBL::log_i("c encode incremental with card");
    std::vector<int> out;
    // The complement form is ruled out here because later bounds read the outputs as counts of
    // true literals, not of false ones.
    encodeBounds(*c, db, aux, false, out);
    c->setIncrementalData(std::make_shared<CardIncData>(out));
}

// n times the square of log2 rounded up: for n = 100 that is 100 * 7 * 7 = 4900.
std::int64_t CardEncoding::closedEstimate(SimplePBConstraint const& c) const {
    double const n = c.getN();
    double const lg = n <= 1 ? 0.0 : std::ceil(std::log2(n));
    return PBL::saturating_mul(c.getN(), PBL::saturating_count(std::trunc(lg * lg)));
}

std::int64_t CardEncoding::encodingValue(SimplePBConstraint const& c) {
    std::int64_t const E = closedEstimate(c);
    // Above the limit the formula stands in for both clauses and variables, so a huge constraint
    // is not built just to be measured.
    if (E > config->max_clauses_per_constraint) return valueFunction(E, E);
    CountingClauseDatabase counting(config);
    AuxVarManager aux(1000000);
    encode(c, counting, aux);
    return valueFunction(counting.getNumberOfClauses(), aux.getBiggestReturnedAuxVar() - 1000000);
}

std::int64_t CardEncoding::encodingValueKeep(SimplePBConstraint const& c, Trial& trial, bool& kept) {
    // Stays false on the estimate path, where nothing is recorded for a replay.
    kept = false;
    std::int64_t const E = closedEstimate(c);
    if (E > config->max_clauses_per_constraint) return valueFunction(E, E);
    trial.db = std::make_unique<RecordingClauseDatabase>(config);
    trial.firstAux = trialFirstVariable(c);
    AuxVarManager aux(trial.firstAux);
    encode(c, *trial.db, aux);
    trial.auxCount = aux.getBiggestReturnedAuxVar() - (trial.firstAux - 1);
    kept = true;
    return valueFunction(trial.db->getNumberOfClauses(), trial.auxCount);
}

std::int64_t CardEncoding::encodingValue(std::shared_ptr<IncSimplePBConstraint> const& c) {
    std::int64_t const E = closedEstimate(*c);
    return valueFunction(E, E);
}

void CardEncoding::CardIncData::encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    db.addConditionals(conditionals);
    if (static_cast<std::int64_t>(outputs.size()) < k)
        db.addUnsat();
    else if (k > 0)
        db.addClause(outputs[static_cast<std::size_t>(k - 1)]);
    db.popConditionals(conditionals.size());
}

void CardEncoding::CardIncData::encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    db.addConditionals(conditionals);
    // Can only tighten, since earlier bound clauses stay in the database; a k past the last output
    // adds nothing.
    if (k >= 0 && k < static_cast<std::int64_t>(outputs.size())) db.addClause(-outputs[static_cast<std::size_t>(k)]);
    db.popConditionals(conditionals.size());
}
