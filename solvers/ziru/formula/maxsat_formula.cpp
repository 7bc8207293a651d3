/*
 * Holds a MaxSAT or pseudo-Boolean problem as hard clauses, weighted soft clauses and constraint
 * rows, and reduces incoming rows to the simplest form that fits. addPBConstraint uses the
 * sign-flipping tests of PB to sort a row into clauses, a Card or a PB, and convertPBtoMaxSAT
 * turns the objective into soft clauses. var_count is both the number of variables and the index
 * of the next new one, so whatever creates a variable must raise it. init_assumptions or
 * addSoftClauseAndAssumptionVar has to fill assumption_to_soft before computeCostCore can look up
 * the weights of a core.
 */
#include "solvers/ziru/formula/maxsat_formula.h"

#include <algorithm>
#include <cinttypes>
#include <utility>

#include "core/base/ssb.h"
#include "core/services/log.h"
#include "model/witness_data.h"
#include "solvers/ziru/formula/cblin_formula.h"

namespace omsat {

// Two special values print as names instead of numbers. Callers in these files copy the text into
// a std::string before they ask for another.
const char* weight_text(weight_t w) {
    if (w == c_weight_max) return "weight_max";
    if (w == c_hard_weight_text) return "hard_weight";
    return zb::ssb("%" PRIu64, w).c_str();
}

const char* solver_unit_name(solver_unit_type t) {
    switch (t) {
        case solver_unit_type::glcs: return "glcs";
        case solver_unit_type::cdst: return "cdst";
    }
    return "";
}

// ---- PB and Card ----------------------------------------------------------

void PB::changeSign() {
    // Replacing each literal x by 1 - ~x turns ">= r" into "<= S - r", where S is the coefficient
    // sum, and the other way round: 2a + 3b >= 2 becomes 2~a + 3~b <= 3. A second call restores
    // the row. sign is true for the "<=" form. S must fit a signed 64-bit integer, as it goes into
    // rhs.
    weight_t s = 0;
    for (weight_t c : coeffs) s += c;
    for (glcs::Lit& l : lits) l = ~l;
    rhs = static_cast<std::int64_t>(s) - rhs;
    sign = !sign;
}

// A row is a clause when its ">=" form has bound 1 and unit coefficients. On success the row stays
// in ">=" form, so its literals can be used as the clause directly; on failure it is put back as
// it was.
bool PB::isClause() {
    const bool flipped = sign;
    if (flipped) changeSign();
    bool clause = rhs == 1 && std::all_of(coeffs.begin(), coeffs.end(), [](weight_t c) { return c == 1; });
    if (!clause && flipped) changeSign();
    return clause;
}

// Like isClause, this leaves the row in ">=" form on success, so a caller that needs "<=" must
// flip it again.
bool PB::isCardinality() {
    const bool flipped = sign;
    if (flipped) changeSign();
    bool card = std::all_of(coeffs.begin(), coeffs.end(), [](weight_t c) { return c == 1; });
    if (!card && flipped) changeSign();
    return card;
}

std::string PB::print() {
    // The tests and flips below change the row they work on, so they run on a copy and printing
    // leaves this one as it is.
    PB view(coeffs, lits, rhs, sign);
    std::string out;
    if (view.isClause()) {
        out = "Clause: ";
    } else {
        out = std::all_of(coeffs.begin(), coeffs.end(), [](weight_t c) { return c == 1; }) ? "Card: " : "PB: ";
        if (view.sign) view.changeSign();
    }
    for (std::size_t i = 0; i < view.lits.size(); ++i) {
        out += zb::ssb("%" PRIu64 " ", view.coeffs[i]).c_str();
        if (glcs::sign(view.lits[i])) out += "~";
        out += zb::ssb("%d ", glcs::var(view.lits[i]) + 1).c_str();
    }
    out += zb::ssb(" >= %" PRId64, view.rhs).c_str();
    return out;
}

// The row is stored as "<=". With sign set, r is a lower bound: at least 1 of 3 literals becomes
// at most 2 of their negations.
Card::Card(const zb::zb_vector<glcs::Lit>& l, std::int64_t r, bool sign) : lits(l), rhs(r) {
    if (sign) {
        for (glcs::Lit& x : lits) x = ~x;
        rhs = static_cast<std::int64_t>(lits.size()) - r;
    }
}

std::string Card::print() const {
    std::string out = "Card: ";
    for (glcs::Lit l : lits) {
        if (glcs::sign(l)) out += "~";
        out += zb::ssb("%d ", glcs::var(l) + 1).c_str();
    }
    out += zb::ssb(" <= %" PRId64 " ", rhs).c_str();
    return out;
}

// ---- construction and copies ----------------------------------------------

std::shared_ptr<MaxSATFormula> MaxSATFormula::create_new_formula(maxsat_formula_type type) {
    switch (type) {
        case maxsat_formula_type::plain: return std::shared_ptr<MaxSATFormula>(new MaxSATFormula());
        case maxsat_formula_type::cblin: return std::make_shared<cblin_formula>();
    }
    ZB_LOG_TO(msat, error, "Unable to create Max-SAT formula with type = %d", static_cast<int>(type));
    return {};
}

// -1 adds one variable; any other value can only raise the count, so indices already in use stay
// valid.
void MaxSATFormula::raise_var_count(std::int64_t v) {
    if (v == -1) {
        ++var_count;
    } else if (v > var_count) {
        var_count = v;
    }
}

// The copy has the same type and variable range but no hard clauses or constraint rows, and its
// soft clauses have no assumption literals yet. An unknown type gives a null pointer.
std::shared_ptr<MaxSATFormula> MaxSATFormula::copySoftsFromFormula() const {
    std::shared_ptr<MaxSATFormula> copy = create_new_formula(formula_type);
    if (!copy) return copy;
    copy->initial_var_count = initial_var_count;
    copy->raise_var_count(var_count);
    copy->copySoftClauses(soft_clauses);
    copy->problem_type = problem_type;
    copy->updateSumWeights(sum_soft_weight);
    copy->setMaximumWeight(max_soft_weight);
    copy->hard_weight = hard_weight;
    return copy;
}

// Constraint rows, names and assumption literals are not carried over. The added counters are, so
// the target regards the same leading clauses as already added. The target's model is dropped
// because it belonged to its former clauses.
void MaxSATFormula::copyMaxSATFormula(const std::shared_ptr<MaxSATFormula>& target) const {
    if (!target || target.get() == this) return;
    target->initial_var_count = initial_var_count;
    target->raise_var_count(var_count);
    target->copySoftClauses(soft_clauses);
    target->hard_clauses.assign_from(hard_clauses);
    target->prefatory_values = prefatory_values;
    target->problem_type = problem_type;
    target->updateSumWeights(sum_soft_weight);
    target->setMaximumWeight(max_soft_weight);
    target->hard_weight = hard_weight;
    target->added_var_count = added_var_count;
    target->added_hard_count = added_hard_count;
    target->added_soft_count = added_soft_count;
    target->model.clear();
}

// The new list is complete before the swap, so source may be this formula's own soft_clauses.
// Assumption and relaxation literals are reset, and init_assumptions can set the former again.
void MaxSATFormula::copySoftClauses(const zb::zb_vector<Soft>& source) {
    zb::zb_vector<Soft> copy;
    copy.reserve(source.size());
    const zb::zb_vector<glcs::Lit> none;
    for (const Soft& s : source) copy.emplace_back(s.clause, s.weight, glcs::lit_Undef, none);
    soft_clauses.swap(copy);
}

// ---- building ----------------------------------------------------------------

void MaxSATFormula::addHardClause(const zb::zb_vector<glcs::Lit>& lits) { hard_clauses.push_back(Hard{lits}); }

// The weight sum and maximum are left alone; a caller that needs them current updates them itself,
// as convertPBtoMaxSAT does.
void MaxSATFormula::addSoftClause(weight_t weight, const zb::zb_vector<glcs::Lit>& lits) {
    soft_clauses.emplace_back(lits, weight, glcs::lit_Undef, zb::zb_vector<glcs::Lit>());
}

void MaxSATFormula::addSoftClause(weight_t weight, const zb::zb_vector<glcs::Lit>& lits,
                                  const zb::zb_vector<glcs::Lit>& relaxation) {
    soft_clauses.emplace_back(lits, weight, glcs::lit_Undef, relaxation);
}

glcs::Lit MaxSATFormula::newLiteral(bool sign) {
    glcs::Lit l = glcs::mkLit(static_cast<int>(var_count), sign);
    ++var_count;
    return l;
}

// Turns a soft clause C into the hard clause (C or v) and the soft unit (~v) with a fresh v, so
// violating C forces v and costs the weight. The assumption literal v then means "violated", the
// same polarity init_assumptions uses. lits is used as working space and holds ~v on return.
void MaxSATFormula::addSoftClauseAndAssumptionVar(weight_t weight, zb::zb_vector<glcs::Lit>& lits) {
    const int v = static_cast<int>(var_count);
    ++var_count;
    lits.push_back(glcs::mkLit(v, false));
    addHardClause(lits);
    lits.clear();
    lits.push_back(glcs::mkLit(v, true));
    addSoftClause(weight, lits);
    soft_clauses.back().assumption_var = glcs::mkLit(v, false);
    assumption_to_soft[glcs::toInt(glcs::mkLit(v, false))] = soft_clauses.size() - 1;
}

void MaxSATFormula::addPBConstraint(PB& pb) {
    // In "<=" form over non-negative coefficients a row decides some
    // literals on its own: every assignment violates it when its bound is
    // negative (an empty clause), a literal whose coefficient exceeds the
    // bound is false (a unit clause), and what is left holds whenever the
    // remaining coefficients sum to at most the bound. The encodings get the
    // rest, which keeps their bounds within their range.
    if (!pb.sign) pb.changeSign();
    // No sum of non-negative terms can be below zero, so the empty clause makes the formula
    // unsatisfiable.
    if (pb.rhs < 0) {
        addHardClause({});
        return;
    }
    // From here on the caller's row is compacted in place. For 3a + 2b + 4c <= 3, the literal c
    // becomes the unit ~c and 3a + 2b <= 3 remains.
    const auto bound = static_cast<weight_t>(pb.rhs);
    std::size_t kept = 0;
    weight_t sum = 0;
    bool sum_within = true;
    for (std::size_t i = 0; i < pb.lits.size(); ++i) {
        const weight_t c = pb.coeffs[i];
        if (c == 0) continue;
        if (c > bound) {
            addHardClause({~pb.lits[i]});
            continue;
        }
        // c is at most bound here, so bound - c cannot wrap, and comparing before adding keeps sum
        // from overflowing. Once the test fails it stays false.
        sum_within = sum_within && sum <= bound - c;
        if (sum_within) sum += c;
        pb.lits[kept] = pb.lits[i];
        pb.coeffs[kept] = c;
        ++kept;
    }
    pb.lits.resize(kept);
    pb.coeffs.resize(kept);
    if (sum_within) return;
    // The row ~a + ~b <= 1 is a + b >= 1, the clause (a or b). isClause has left it in that form,
    // so the literals go in unchanged.
    if (pb.isClause()) {
        addHardClause(pb.lits);
        return;
    }
    if (pb.isCardinality()) {
        // isCardinality has left the row in ">=" form, while Card takes "<=" when its last
        // argument is false.
        if (!pb.sign) pb.changeSign();
        cardinality_constraints.push_back(std::make_shared<Card>(pb.lits, pb.rhs, false));
        return;
    }
    if (!pb.sign) pb.changeSign();
    pb_constraints.push_back(std::make_shared<PB>(pb));
}

// A known name returns its index, so repeated use refers to one variable. An entry of -1 counts as
// unassigned and gets a fresh index. Both maps are written together to stay inverse to each other.
int MaxSATFormula::newVarName(const std::string& name) {
    auto it = name_to_index.find(name);
    if (it != name_to_index.end() && it->second != -1) return it->second;
    const auto index = static_cast<std::int32_t>(var_count);
    ++var_count;
    name_to_index[name] = index;
    index_to_name[index] = name;
    return index;
}

// Looks up without creating; an unknown name gives -1.
int MaxSATFormula::varID(const std::string& name) const {
    auto it = name_to_index.find(name);
    return it == name_to_index.end() ? -1 : it->second;
}

// Only named variables with an index from 0 to count - 1 take part. Variables from newLiteral have
// no name entry and so do not appear.
std::vector<std::int32_t> MaxSATFormula::file_numbering(std::int64_t count) const {
    std::vector<std::pair<std::int64_t, std::int32_t>> numbers;
    for (const auto& [index, name] : index_to_name) {
        if (index < 0 || index >= count) continue;
        numbers.emplace_back(zb::wit::x_name_number(name), index);
    }
    return zb::wit::x_number_order(numbers);
}

bool MaxSATFormula::convertPBtoMaxSAT() {
    if (!objective) return false;
    zb::zb_vector<glcs::Lit> unit(1);
    for (std::size_t i = 0; i < objective->lits.size(); ++i) {
        const weight_t c = objective->coeffs[i];
        // Each objective term c * x becomes the soft unit (~x) of weight c, so making x true costs
        // c. For 3a + 2b, the weight of the violated clauses equals the value of the sum.
        unit[0] = ~objective->lits[i];
        addSoftClause(c, unit);
        if (c > max_soft_weight) setMaximumWeight(c);
        updateSumWeights(c);
    }
    // Type 0 means unweighted, which lets computeCostCore answer 1 without looking at the core.
    problem_type = max_soft_weight == 1 ? 0 : 1;
    return true;
}

// ---- queries -------------------------------------------------------------------

void MaxSATFormula::init_assumptions() {
    for (std::size_t i = 0; i < soft_clauses.size(); ++i) {
        Soft& s = soft_clauses[i];
        if (s.clause.empty()) continue;
        // For a soft unit (x), the literal ~x is true exactly when the clause is violated. Only
        // the first literal is used, so this meaning needs soft clauses of one literal; empty ones
        // get no assumption.
        s.assumption_var = ~s.clause[0];
        assumption_to_soft[glcs::toInt(s.assumption_var)] = i;
    }
}

// The smallest weight among the core's soft clauses. Passing this amount to relax_core takes no
// weight below zero and brings at least one to zero. Literals without a soft clause are ignored,
// and if none has one the result is c_weight_max.
weight_t MaxSATFormula::computeCostCore(const zb::zb_vector<glcs::Lit>& core) const {
    if (problem_type == 0) return 1;
    weight_t best = c_weight_max;
    for (glcs::Lit l : core) {
        auto it = assumption_to_soft.find(glcs::toInt(l));
        if (it == assumption_to_soft.end()) continue;
        best = std::min(best, soft_clauses[it->second].weight);
    }
    return best;
}

// Records how far the lists have been taken over. calc_assumptions and hardenClauses stop at
// added_soft_count, so soft clauses appended later stay out until the next call.
void MaxSATFormula::update_added_counters() {
    added_var_count = var_count;
    added_hard_count = static_cast<std::int64_t>(hard_clauses.size());
    added_soft_count = static_cast<std::int64_t>(soft_clauses.size());
}

const char* MaxSATFormula::info_to_string() const {
    // Both texts are copied before the next formatting call, so they do not depend on the buffer
    // behind weight_text.
    std::string sum = weight_text(sum_soft_weight);
    std::string max = weight_text(max_soft_weight);
    return zb::ssb("vars=%" PRId64 "; soft_cls=%zu, hard_cls=%zu; prefatoty=%zu; weights_sum=%s; max_weight=%s",
                   var_count, soft_clauses.size(), hard_clauses.size(), prefatory_values.size(), sum.c_str(),
                   max.c_str())
        .c_str();
}

void MaxSATFormula::print_statistics() const {
    ZB_LOG_TO(msat, info, "========< zIRU formula problem statistics >========");
    ZB_LOG_TO(msat, info, "|  Problem Format:   %21s ", format == FORMAT_MAXSAT ? "MaxSAT" : "PB");
    ZB_LOG_TO(msat, info, "|  Problem Type:     %21s ", problem_type == 0 ? "Unweighted" : "Weighted");
    ZB_LOG_TO(msat, info, "|  Number of variables:        %11" PRId64 " ", var_count);
    ZB_LOG_TO(msat, info, "|  Number of hard clauses:     %11zu ", hard_clauses.size());
    ZB_LOG_TO(msat, info, "|  Number of soft clauses:     %11zu ", soft_clauses.size());
    ZB_LOG_TO(msat, info, "|  Number of total clauses:    %11zu ", hard_clauses.size() + soft_clauses.size());
    ZB_LOG_TO(msat, info, "|  Number of cardinality:      %11zu ", cardinality_constraints.size());
    ZB_LOG_TO(msat, info, "|  Number of PB:               %11zu ", pb_constraints.size());
}

}  // namespace omsat
