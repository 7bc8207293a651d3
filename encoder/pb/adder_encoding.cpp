/*
 * Adds the weights of the true literals in binary and compares the sum with the bounds. encode
 * drops each literal into one bucket per set digit of its weight, adderTree reduces the buckets to
 * one output per digit (0 stands for constant false), and the outputs are checked against the
 * digits from numToBits. The gate methods work through clauseDb and auxVars, which encode sets
 * first. The incremental form hands the outputs to AdderIncData, which adds later bounds without
 * building the network again.
 */
#include "encoder/pb/adder_encoding.h"

#include <algorithm>

namespace PBL {
// Zero is split off because __builtin_clzll is undefined for it; 5 has 61 leading zeros and gives
// 3.
int ld64(unsigned long long x) { return x == 0 ? 0 : 64 - __builtin_clzll(x); }
}  // namespace PBL

void AdderEncoding::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings && !incrementalMode) PBL::log_i("c encode with adder");
    clauseDb = &db;
    auxVars = &aux;
    outputs.clear();
    std::vector<std::queue<int>> buckets;
    // Only digits below n get a bucket, so the weights have to fit into the bit length of the
    // upper bound: a bound of 5 gives digits 0 to 2.
    int const n = c.getLeq() > 0 ? PBL::ld64(static_cast<unsigned long long>(c.getLeq())) : 0;
    for (int i = 0; i < n; ++i) {
        buckets.emplace_back();
        outputs.push_back(0);
        // A weight of 6 (binary 110) puts its literal into buckets 1 and 2.
        for (auto const& wl : c.getWeightedLiterals())
            if (wl.weight > 0 && ((static_cast<std::uint64_t>(wl.weight) >> i) & 1u) != 0) buckets.back().push(wl.lit);
    }
    adderTree(buckets, outputs);
    // Read after adderTree, which may have appended a digit; the bound must be as wide as the
    // outputs.
    std::int64_t const m = static_cast<std::int64_t>(buckets.size());
    std::vector<int> bound;
    numToBits(bound, m, c.getLeq());
    // The adder gates above hold unconditionally; only the comparison clauses depend on the
    // conditionals.
    db.addConditionals(c.getConditionals());
    if (c.getComparator() == PBL::BOTH) {
        // Incremental mode takes this path even for equal bounds, because it leaves outputs
        // without a 0, which could not be negated.
        if (incrementalMode || c.getLeq() != c.getGeq()) {
            int const t = aux.getVariable();
            db.addClause(t);
            lessThanOrEqual(outputs, bound, db);
            numToBits(bound, m, c.getGeq());
            // sum >= geq is checked as complement(sum) <= complement(geq), so one comparison
            // routine serves both directions.
            for (std::size_t p = 0; p < bound.size(); ++p) {
                bound[p] = 1 - bound[p];
                // The complement of constant false is true, for which t, forced by the clause
                // above, stands in.
                outputs[p] = outputs[p] == 0 ? t : -outputs[p];
            }
            lessThanOrEqual(outputs, bound, db);
            // Undoes the complement; former 0 entries are now -t.
            for (int& o : outputs) o = -o;
        } else {
            resultIsEqual(outputs, bound);
        }
    } else {
        lessThanOrEqual(outputs, bound, db);
    }
    db.popConditionals(c.getConditionals().size());
}

void AdderEncoding::encode(std::shared_ptr<IncSimplePBConstraint> const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings) PBL::log_i("c encode incremental with adder");
    incrementalMode = true;
    try {
        encode(static_cast<SimplePBConstraint const&>(*c), db, aux);
    } catch (...) {
        // Reset on failure too, or the next plain encode would run as incremental.
        incrementalMode = false;
        throw;
    }
    // AdderIncData copies the outputs, so a later encode on this object does not disturb them.
    c->setIncrementalData(std::make_shared<AdderIncData>(outputs));
    incrementalMode = false;
}

// A constant one below the configured clause limit; the constraint itself is not looked at.
std::int64_t AdderEncoding::encodingValue(SimplePBConstraint const&) { return config->max_clauses_per_constraint - 1; }

std::int64_t AdderEncoding::encodingValue(std::shared_ptr<IncSimplePBConstraint> const&) { return config->max_clauses_per_constraint - 1; }

// Works from the lowest digit up, since carries only move to the next bucket. Three literals in a
// single bucket become a sum in digit 0 and a carry in an appended digit 1. An empty bucket keeps
// its result of 0.
void AdderEncoding::adderTree(std::vector<std::queue<int>>& buckets, std::vector<int>& result) {
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        if (buckets[i].empty()) continue;
        // Two or more entries in the top bucket will produce a carry, so its target must exist
        // before the adders run; the outer loop then visits it as well.
        if (i + 1 == buckets.size() && buckets[i].size() >= 2) {
            buckets.emplace_back();
            result.push_back(0);
        }
        // Each round takes three entries and returns one, so the bucket shrinks by two until one
        // or two are left.
        while (buckets[i].size() >= 3) {
            int x = buckets[i].front();
            buckets[i].pop();
            int y = buckets[i].front();
            buckets[i].pop();
            int z = buckets[i].front();
            buckets[i].pop();
            int s = FA_sum(x, y, z);
            int k = FA_carry(x, y, z);
            buckets[i].push(s);
            buckets[i + 1].push(k);
            FA_extra(k, s, x, y, z);
        }
        if (buckets[i].size() == 2) {
            int x = buckets[i].front();
            buckets[i].pop();
            int y = buckets[i].front();
            buckets[i].pop();
            buckets[i].push(HA_sum(x, y));
            buckets[i + 1].push(HA_carry(x, y));
        }
        result[i] = buckets[i].front();
        buckets[i].pop();
    }
}

// Defines v as the parity of a, b and c, one clause for each of the eight input rows.
int AdderEncoding::FA_sum(int a, int b, int c) {
    int v = auxVars->getVariable();
    ClauseDatabase& db = *clauseDb;
    db.addClause(a, b, c, -v);
    db.addClause(a, -b, -c, -v);
    db.addClause(-a, b, -c, -v);
    db.addClause(-a, -b, c, -v);
    db.addClause(-a, -b, -c, v);
    db.addClause(-a, b, c, v);
    db.addClause(a, -b, c, v);
    db.addClause(a, b, -c, v);
    return v;
}

// Defines v as the majority of a, b and c: two true inputs force it, two false ones forbid it.
int AdderEncoding::FA_carry(int a, int b, int c) {
    int v = auxVars->getVariable();
    ClauseDatabase& db = *clauseDb;
    db.addClause(b, c, -v);
    db.addClause(a, c, -v);
    db.addClause(a, b, -v);
    db.addClause(-b, -c, v);
    db.addClause(-a, -c, v);
    db.addClause(-a, -b, v);
    return v;
}

// Follows from the two gate definitions but lets unit propagation see more: carry and sum both
// true mean three true inputs, both false mean none.
void AdderEncoding::FA_extra(int xc, int xs, int a, int b, int c) {
    ClauseDatabase& db = *clauseDb;
    db.addClause(-xc, -xs, a);
    db.addClause(-xc, -xs, b);
    db.addClause(-xc, -xs, c);
    db.addClause(xc, xs, -a);
    db.addClause(xc, xs, -b);
    db.addClause(xc, xs, -c);
}

int AdderEncoding::HA_sum(int a, int b) {
    int v = auxVars->getVariable();
    ClauseDatabase& db = *clauseDb;
    db.addClause(-a, -b, -v);
    db.addClause(a, b, -v);
    db.addClause(-a, b, v);
    db.addClause(a, -b, v);
    return v;
}

int AdderEncoding::HA_carry(int a, int b) {
    int v = auxVars->getVariable();
    ClauseDatabase& db = *clauseDb;
    db.addClause(a, -v);
    db.addClause(b, -v);
    db.addClause(-a, -b, v);
    return v;
}

// Lowest digit first: value 5 with n = 4 gives 1,0,1,0. A value of 2^n or more gives all ones.
void AdderEncoding::numToBits(std::vector<int>& bits, std::int64_t n, std::int64_t value) {
    bits.clear();
    if (n < 1) return;
    for (std::int64_t i = n - 1; i >= 0; --i) {
        // 2^i for i of 63 or more exceeds every signed value.
        bool const set = i < 63 && value >= (std::int64_t{1} << i);
        bits.push_back(set ? 1 : 0);
        if (set) value -= std::int64_t{1} << i;
    }
    std::reverse(bits.begin(), bits.end());
}

// For each digit i where the bound y has 0, forbids x[i] being true while all higher digits agree
// with y. With bound 5 (101) over three digits, digit 1 yields (-x[2] or -x[1]), which rules out 6
// and 7.
void AdderEncoding::lessThanOrEqual(std::vector<int>& x, std::vector<int>& y, ClauseDatabase& db) {
    std::vector<int> clause;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (y[i] != 0 || x[i] == 0) continue;
        clause.clear();
        bool skip = false;
        for (std::size_t j = i + 1; j < x.size(); ++j) {
            // x is already smaller at the higher digit j, so the clause would hold anyway.
            if (y[j] == 1 && x[j] == 0) {
                skip = true;
                break;
            }
            if (y[j] == 1)
                clause.push_back(-x[j]);
            else if (x[j] != 0)
                clause.push_back(x[j]);
        }
        if (skip) continue;
        clause.push_back(-x[i]);
        db.add_clause(clause);
    }
}

// Fixes each output by a unit clause; a bound digit of 1 over a constant 0 output can't be met and
// makes the formula unsatisfiable.
void AdderEncoding::resultIsEqual(std::vector<int>& x, std::vector<int>& y) {
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (y[k] == 1 && x[k] == 0) {
            clauseDb->addUnsat();
            return;
        }
        if (y[k] == 1)
            clauseDb->addClause(x[k]);
        else if (x[k] != 0)
            clauseDb->addClause(-x[k]);
    }
}

void AdderEncoding::AdderIncData::encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    db.addConditionals(conditionals);
    numToBits(boundBits, static_cast<std::int64_t>(outputs.size()), k);
    lessThanOrEqual(outputs, boundBits, db);
    db.popConditionals(conditionals.size());
}

// Complements both sides as encode does: over three digits, sum >= 5 becomes 7 - sum <= 2. The
// outputs are negated back afterwards so that the next call finds them unchanged.
void AdderEncoding::AdderIncData::encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    db.addConditionals(conditionals);
    numToBits(boundBits, static_cast<std::int64_t>(outputs.size()), k);
    for (std::size_t p = 0; p < boundBits.size(); ++p) {
        boundBits[p] = 1 - boundBits[p];
        outputs[p] = -outputs[p];
    }
    lessThanOrEqual(outputs, boundBits, db);
    for (int& o : outputs) o = -o;
    db.popConditionals(conditionals.size());
}
