/*
 * Writes the clauses that keep at most one literal of a constraint true, in seven ways that trade
 * clauses against auxiliary variables. Each encode opens a Frame for the conditionals, collects
 * the literals, adds the at-least-one clause when exactlyOne holds, and leaves the rest to
 * encode_intern. The binary and bimander forms share assignCodeWords, while bimander, commander
 * and k-product use the pairwise form for small groups. The encodingValue methods estimate clause
 * and variable counts and pass them to valueFunction; some return -1 for settings that encode
 * refuses with an exception.
 */
#include "encoder/pb/amo_encoders.h"

#include <cmath>

namespace {

// Pushes the constraint's conditionals for the lifetime of the frame and
// pops them again, also when an encoding is refused half-way.
class Frame {
public:
    // The count is stored so that the destructor pops exactly as many conditionals as were pushed
    // here.
    Frame(ClauseDatabase& database, SimplePBConstraint const& c, PBConfigClass const& cfg, char const* message)
        : db(database), count(c.getConditionals().size()) {
        db.addConditionals(c.getConditionals());
        if (cfg.print_used_encodings) PBL::log_i(message);
    }
    ~Frame() { db.popConditionals(count); }
    // A copy would pop the same conditionals a second time.
    Frame(Frame const&) = delete;
    Frame& operator=(Frame const&) = delete;

private:
    ClauseDatabase& db;
    std::size_t count;
};

// Clears first, because the target is a member buffer that still holds the previous constraint's
// literals.
void collect(SimplePBConstraint const& c, std::vector<int>& out) {
    out.clear();
    for (auto const& wl : c.getWeightedLiterals()) out.push_back(wl.lit);
}

// Decides whether the at-least-one clause is added; a two-sided constraint with another lower
// bound gets only the at-most-one part.
bool exactlyOne(SimplePBConstraint const& c) { return c.getComparator() == PBL::BOTH && c.getGeq() == 1; }

// Number of bits needed to tell n items apart: 5 and 8 both give 3, while 1 or fewer give 0.
int ceilLog2(std::int64_t n) { return n <= 1 ? 0 : static_cast<int>(std::ceil(std::log2(static_cast<double>(n)))); }

// Neighbouring values map to words that differ in exactly one bit: 2 gives 11 and 3 gives 10.
int gray(int v) { return v ^ (v >> 1); }

// Code words over the bit variables: the first `k`/2 items take two words
// (the bit in which they differ is left free), the rest one word each.
// `emit(item, bit, positive)` adds the clauses of one fixed bit.
template <typename Emit>
void assignCodeWords(int items, int numberOfBits, int twoPowNBits, int k, Emit emit) {
    // With 3 items, 2 bits and k = 2, item 0 owns words 00 and 01, so only bit 1 is fixed, to
    // false; items 1 and 2 get 11 and 10. No word is given out twice, hence two items always
    // disagree in some fixed bit and can't both be true.
    int t = 0;
    for (int v = 0; v < k && t < items; v += 2, ++t) {
        int a = gray(v), b = gray(v + 1);
        for (int j = 0; j < numberOfBits; ++j) {
            int ba = (a >> j) & 1, bb = (b >> j) & 1;
            if (ba == bb) emit(t, j, ba == 1);
        }
    }
    // Continues after the k words used up in pairs, so k must be even.
    for (int v = k > 0 ? k : 0; v < twoPowNBits && t < items; ++v, ++t) {
        int g = gray(v);
        for (int j = 0; j < numberOfBits; ++j) emit(t, j, ((g >> j) & 1) == 1);
    }
}

}  // namespace

// ---- pairwise

void Naive_amo_encoder::encode_intern(std::vector<int>& lits, ClauseDatabase& db) {
    // One clause per pair, n(n-1)/2 in all. The bound is written as i + 1 < size because size - 1
    // would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < lits.size(); ++i)
        for (std::size_t j = i + 1; j < lits.size(); ++j) db.addClause(-lits[i], -lits[j]);
}

void Naive_amo_encoder::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager&) {
    Frame frame(db, c, *config, "c encode with naive amo encoder");
    collect(c, literals);
    if (exactlyOne(c)) db.add_clause(literals);
    encode_intern(literals, db);
}

std::int64_t Naive_amo_encoder::encodingValue(SimplePBConstraint const& c) {
    // Held in double so that n * n can't overflow an integer.
    double n = c.getN();
    return valueFunction(PBL::saturating_count((n * n + n) * 0.5), 0);
}

// ---- sequential

void BDD_Seq_Amo::encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux) {
    // seqVars[i] is forced true once one of the literals 0 to i is true; it passes that on to
    // seqVars[i + 1] and forbids literal i + 1. The chain thus blocks everything after the first
    // true literal.
    std::size_t const n = lits.size();
    if (n <= 1) return;
    seqVars.clear();
    for (std::size_t i = 0; i + 1 < n; ++i) seqVars.push_back(aux.getVariable());
    for (std::size_t i = 0; i + 2 < n; ++i) {
        db.addClause(seqVars[i], -lits[i]);
        db.addClause(-seqVars[i], seqVars[i + 1]);
        db.addClause(-seqVars[i], -lits[i + 1]);
    }
    // The last variable has no successor, so its two clauses stand outside the loop; for two
    // literals they are the whole encoding.
    db.addClause(seqVars[n - 2], -lits[n - 2]);
    db.addClause(-seqVars[n - 2], -lits[n - 1]);
}

void BDD_Seq_Amo::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    Frame frame(db, c, *config, "c encode with BDD Seq Amo");
    collect(c, literals);
    if (exactlyOne(c)) db.add_clause(literals);
    encode_intern(literals, db, aux);
}

std::int64_t BDD_Seq_Amo::encodingValue(SimplePBConstraint const& c) {
    // Three clauses for each of n - 2 steps plus the final two: 5 literals need 11 clauses and 4
    // variables. The at-least-one clause is not counted.
    std::int64_t n = c.getN();
    return valueFunction(3 * n - 4, n - 1);
}

// ---- nested

void AMO_Encoder::encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux) {
    // Splits the list in half and ties the halves together with a fresh y: a true literal in the
    // first half forces y false, so -y is true and blocks the second half. Five literals become
    // lists of 3 and 4, which the pairwise case finishes with 3 + 6 = 9 clauses.
    std::size_t const n = lits.size();
    if (n <= 1) return;
    if (n <= 4) {
        for (std::size_t i = 0; i + 1 < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) db.addClause(-lits[i], -lits[j]);
        return;
    }
    std::vector<int> first(lits.begin(), lits.begin() + static_cast<std::ptrdiff_t>(n / 2));
    std::vector<int> second(lits.begin() + static_cast<std::ptrdiff_t>(n / 2), lits.end());
    int y = aux.getVariable();
    first.push_back(y);
    second.push_back(-y);
    encode_intern(first, db, aux);
    encode_intern(second, db, aux);
}

// Mirrors the recursion of encode_intern without emitting anything; 2, 3 and 4 literals cost 1, 3
// and 6 pairwise clauses. Each split also raises auxVarCount, so the caller has to reset that
// first.
std::int64_t AMO_Encoder::clauseCount(std::int64_t n) {
    if (n < 2) return 0;
    if (n == 2) return 1;
    if (n == 3) return 3;
    if (n == 4) return 6;
    ++auxVarCount;
    double half = static_cast<double>(n) * 0.5;
    return PBL::saturating_add(clauseCount(static_cast<std::int64_t>(std::floor(half)) + 1),
                               clauseCount(static_cast<std::int64_t>(std::ceil(half)) + 1));
}

void AMO_Encoder::encodeEq(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager&) {
    collect(c, literals);
    db.add_clause(literals);
}

void AMO_Encoder::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    Frame frame(db, c, *config, "c encode with nested amo encoder");
    if (exactlyOne(c)) encodeEq(c, db, aux);
    // Needed even after encodeEq, which runs only in the exactly-one case.
    collect(c, literals);
    encode_intern(literals, db, aux);
}

std::int64_t AMO_Encoder::encodingValue(SimplePBConstraint const& c) {
    // clauseCount adds to this member, so a value left from an earlier call would inflate the
    // estimate.
    auxVarCount = 0;
    std::int64_t count = clauseCount(c.getN());
    std::int64_t value = valueFunction(count, auxVarCount);
    auxVarCount = 0;
    return value;
}

// ---- binary

void Binary_AMO_Encoder::encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager&) {
    // Reads numberOfBits, twoPowNBits, k and bits, all of which encode must have set for this
    // literal count. Each literal implies the fixed bits of its code word.
    assignCodeWords(static_cast<int>(lits.size()), numberOfBits, twoPowNBits, k, [&](int t, int j, bool positive) {
        db.addClause(-lits[static_cast<std::size_t>(t)], positive ? bits[static_cast<std::size_t>(j)] : -bits[static_cast<std::size_t>(j)]);
    });
}

void Binary_AMO_Encoder::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    Frame frame(db, c, *config, "c encode with binary amo");
    collect(c, literals);
    if (exactlyOne(c)) db.add_clause(literals);
    int const n = static_cast<int>(literals.size());
    numberOfBits = ceilLog2(n);
    twoPowNBits = 1 << numberOfBits;
    // Hands out all code words: for n = 5 there are 8, so k = 6, three literals take two words
    // each and the other two take one.
    k = (twoPowNBits - n) * 2;
    bits.clear();
    for (int i = 0; i < numberOfBits; ++i) bits.push_back(aux.getVariable());
    encode_intern(literals, db, aux);
}

std::int64_t Binary_AMO_Encoder::encodingValue(SimplePBConstraint const& c) {
    // n * b is an upper bound, since a literal with two code words needs one clause less.
    std::int64_t b = ceilLog2(c.getN());
    return valueFunction(PBL::saturating_mul(c.getN(), b), b);
}

// ---- bimander

int Bimander_amo_encoding::groupCount(int n) const {
    switch (config->bimander_m_is) {
        case BIMANDER_M_IS::N_HALF:
            return (n + 1) / 2;
        case BIMANDER_M_IS::N_SQRT:
            return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        default:
            if (config->bimander_m < 1) throw PBL::encoding_error("c [PBL] error: bimander_m must be at least 1, can not encode constraint");
            return config->bimander_m;
    }
}

// Splits the literals into m groups, keeps each group at most one by pairwise clauses, and gives
// each group a code word that all its literals imply. Two true literals in different groups would
// then demand opposite values of some bit.
void Bimander_amo_encoding::encode_intern(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager& aux) {
    int const n = static_cast<int>(lits.size());
    m = groupCount(n);
    groups.assign(static_cast<std::size_t>(m > 0 ? m : 0), {});
    int placed = 0;
    for (int i = 0; i < m && placed < n; ++i) {
        // Rounded-up share of what is left, so sizes differ by at most one: 7 literals in 3 groups
        // give 3, 2 and 2. With more groups than literals the last ones stay empty and add no
        // clauses.
        int size = (n - placed + (m - i) - 1) / (m - i);
        for (int j = 0; j < size; ++j) groups[static_cast<std::size_t>(i)].push_back(lits[static_cast<std::size_t>(placed++)]);
    }
    for (auto& g : groups) naive.encode_intern(g, db);
    numberOfBits = ceilLog2(m);
    twoPowNBits = 1 << numberOfBits;
    // Same pairing as in the binary encoding, with groups in place of literals.
    k = 2 * twoPowNBits - 2 * m;
    bits.clear();
    for (int i = 0; i < numberOfBits; ++i) bits.push_back(aux.getVariable());
    assignCodeWords(m, numberOfBits, twoPowNBits, k, [&](int t, int j, bool positive) {
        int const bit = positive ? bits[static_cast<std::size_t>(j)] : -bits[static_cast<std::size_t>(j)];
        for (int x : groups[static_cast<std::size_t>(t)]) db.addClause(-x, bit);
    });
}

void Bimander_amo_encoding::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    Frame frame(db, c, *config, "c encode with bimander amo");
    collect(c, literals);
    if (exactlyOne(c)) db.add_clause(literals);
    encode_intern(literals, db, aux);
}

std::int64_t Bimander_amo_encoding::encodingValue(SimplePBConstraint const& c) {
    // Reports a fixed group count below 1 as -1, where groupCount would throw.
    if (config->bimander_m_is == BIMANDER_M_IS::FIXED && config->bimander_m < 1) return -1;
    double const d = c.getN();
    double mm = 0;
    switch (config->bimander_m_is) {
        case BIMANDER_M_IS::N_HALF:
            mm = std::ceil(d / 2);
            break;
        case BIMANDER_M_IS::N_SQRT:
            mm = std::ceil(std::sqrt(d));
            break;
        default:
            mm = config->bimander_m;
    }
    double const B = mm <= 1 ? 0.0 : std::ceil(std::log2(mm));
    // Bit clauses d * B plus the pairwise clauses inside the groups, d^2/(2m) - d/2. For 8
    // literals in 4 groups this is 16 + 8 - 4 = 20.
    double const value = d * B + std::ceil(d * d / (mm + mm)) - std::ceil(d * 0.5);
    return valueFunction(PBL::saturating_count(std::trunc(value)), static_cast<std::int64_t>(B));
}

// ---- commander

commander_encoding::commander_encoding(std::shared_ptr<PBConfigClass> const& cfg)
    : Encoder(cfg), naive(cfg), k(cfg->commander_encoding_k) {}

// Works on the member literals, not on the first parameter, so they must be collected before the
// call. Each round replaces the list by one commander per group until at most k remain; 7 literals
// with k = 3 form groups of 3, 3 and 1 and end with 3 commanders.
void commander_encoding::encode_intern(std::vector<int>&, ClauseDatabase& db, AuxVarManager& aux, bool exactly) {
    // With k = 1 each group would yield one commander, the list would never shrink and the loop
    // would not end.
    if (k < 2) throw PBL::encoding_error("c [PBL] error: commander_encoding_k must be at least 2, can not encode constraint");
    std::vector<int> L = literals;
    while (static_cast<int>(L.size()) > k) {
        group.clear();
        commanders.clear();
        for (std::size_t i = 0; i < L.size(); ++i) {
            group.push_back(L[i]);
            if (static_cast<int>(i % static_cast<std::size_t>(k)) == k - 1 || i + 1 == L.size()) {
                // Runs before c joins the group, so the pairwise clauses cover the members only.
                naive.encode_intern(group, db);
                int c = aux.getVariable();
                group.push_back(c);
                // A true c switches the whole group off, so the literal meaning "this group may
                // hold the true one" is -c, and that goes to the next round.
                commanders.push_back(-c);
                if (exactly) db.add_clause(group);
                // Stops short of the last entry, which is c itself.
                for (std::size_t j = 0; j + 1 < group.size(); ++j) db.addClause(-c, -group[j]);
                group.clear();
            }
        }
        L = commanders;
        // From the second round on, exactly one commander is demanded. This stays satisfiable for
        // a plain at-most-one constraint, because a first-round group may be active without a true
        // literal.
        exactly = true;
    }
    naive.encode_intern(L, db);
    if (exactly) db.add_clause(L);
}

void commander_encoding::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    Frame frame(db, c, *config, "c encode with command encoder amo");
    collect(c, literals);
    encode_intern(literals, db, aux, exactlyOne(c));
}

std::int64_t commander_encoding::encodingValue(SimplePBConstraint const& c) {
    int const kk = config->commander_encoding_k;
    if (kk < 2 || k < 2) return -1;
    double const n = c.getN();
    double const inv = 1.0 / kk;
    // n/k + n/k^2 + ... sums to n/(k - 1), the approximate number of commanders over all rounds.
    std::int64_t const v = PBL::saturating_count(std::trunc(n * inv / (1.0 - inv)));
    // Per full group: k(k-1)/2 pairwise clauses, k clauses for the commander and one at-least-one
    // clause, so 7 for k = 3.
    std::int64_t const per = PBL::saturating_count(std::trunc((kk + 1.0) * kk * 0.5 + 1));
    return valueFunction(PBL::saturating_mul(per, v), v);
}

// ---- k-product

k_Product::k_Product(std::shared_ptr<PBConfigClass> const& cfg)
    : Encoder(cfg), naive(cfg), minimumLitCount(cfg->k_product_minimum_lit_count_for_splitting), k(cfg->k_product_k) {}

void k_Product::encode_non_recursive(std::vector<int>& lits, ClauseDatabase& db, AuxVarManager&) { naive.encode_intern(lits, db); }

// Places the literals on a k-dimensional grid with one variable per coordinate value; each literal
// implies its k coordinates. If each dimension has at most one true variable, only one grid cell
// and so one literal can be true, which the recursion enforces per dimension.
void k_Product::encode_intern(std::vector<int>& L, ClauseDatabase& db, AuxVarManager& aux) {
    if (k < 2) throw PBL::encoding_error("c [PBL] error: k_product_k must be at least 2, can not encode constraint");
    std::size_t const n = L.size();
    // A pair y, -y is at most one by itself. The sum is taken in 64 bits so that it can't
    // overflow.
    if (n <= 1 || (n == 2 && static_cast<std::int64_t>(L[0]) + L[1] == 0)) return;
    if (static_cast<std::int64_t>(n) < minimumLitCount) {
        naive.encode_intern(L, db);
        return;
    }
    std::vector<std::vector<int>> dims(static_cast<std::size_t>(k));
    double x = static_cast<double>(n);
    for (int i = 0; i + 1 < k; ++i) {
        int c = static_cast<int>(std::ceil(std::pow(x, 1.0 / k)));
        auto& d = dims[static_cast<std::size_t>(i)];
        // Two coordinate values fit into one variable and its negation, which saves a variable and
        // ends the recursion for this dimension.
        if (c == 2) {
            int y = aux.getVariable();
            d = {y, -y};
        } else {
            for (int j = 0; j < c; ++j) d.push_back(aux.getVariable());
        }
        // Rounding up keeps the grid large enough: 10 literals with k = 2 give 4 columns, then
        // ceil(10 / 4) = 3 rows, 12 cells in all.
        x = std::ceil(x / c);
    }
    auto& last = dims[static_cast<std::size_t>(k - 1)];
    for (int j = 0; j < static_cast<int>(x); ++j) last.push_back(aux.getVariable());
    for (std::size_t t = 0; t < n; ++t) {
        std::size_t d = 1;
        for (auto const& dim : dims) {
            // Reads t as a mixed-radix number, one digit per dimension: on the 4 by 3 grid literal
            // 6 gets column 2 and row 1.
            db.addClause(-L[t], dim[(t / d) % dim.size()]);
            d *= dim.size();
        }
    }
    for (auto& dim : dims) encode_intern(dim, db, aux);
}

void k_Product::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    Frame frame(db, c, *config, "c encode with k-product amo");
    collect(c, literals);
    if (exactlyOne(c)) db.add_clause(literals);
    encode_intern(literals, db, aux);
}

// Runs the real encoding into db with a private variable manager. The results are the clauses in
// db and auxCount; the returned 0 carries no information.
std::int64_t k_Product::trialValue(SimplePBConstraint const& c, ClauseDatabase& db, int firstAux, int& auxCount) {
    AuxVarManager trialAux(firstAux);
    collect(c, literals);
    if (c.getComparator() == PBL::BOTH) db.add_clause(literals);
    encode_intern(literals, db, trialAux);
    auxCount = trialAux.getBiggestReturnedAuxVar() - (firstAux - 1);
    return 0;
}

std::int64_t k_Product::encodingValue(SimplePBConstraint const& c) {
    if (k < 2 || config->k_product_k < 2) return -1;
    double const n = c.getN();
    // k = 2 uses a closed formula instead of a trial run: 16 literals give 50 clauses and 10
    // variables.
    if (config->k_product_k == 2)
        return valueFunction(PBL::saturating_count(std::ceil(2 * n + 4 * std::sqrt(n) + std::pow(n, 0.25))),
                             PBL::saturating_count(std::ceil(2 * std::sqrt(n) + std::pow(n, 0.25))));
    CountingClauseDatabase counting(config);
    int auxCount = 0;
    // The start number only matters as an offset, as trialValue subtracts it again.
    trialValue(c, counting, 1000000, auxCount);
    return valueFunction(counting.getNumberOfClauses(), auxCount);
}

// Like encodingValue, but may leave the recorded clauses in trial so that the encoding need not
// run twice. Only when kept is true were trial.db, firstAux and auxCount filled here; k = 2 uses
// the formula and keeps nothing.
std::int64_t k_Product::encodingValueKeep(SimplePBConstraint const& c, Trial& trial, bool& kept) {
    kept = false;
    if (k < 2 || config->k_product_k < 2 || config->k_product_k == 2) return encodingValue(c);
    // The trial adds no conditionals and no log line, and its at-least-one
    // clause only matches the encoding for an exactly-one constraint.
    bool const reusable = c.getConditionals().empty() && !config->print_used_encodings &&
                          (c.getComparator() != PBL::BOTH || c.getGeq() == 1);
    if (!reusable) return encodingValue(c);
    trial.db = std::make_unique<RecordingClauseDatabase>(config);
    trial.firstAux = trialFirstVariable(c);
    trialValue(c, *trial.db, trial.firstAux, trial.auxCount);
    kept = true;
    return valueFunction(trial.db->getNumberOfClauses(), trial.auxCount);
}
