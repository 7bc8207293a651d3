/*
 * Encodes an upper bound on a weighted sum by counting in unary, one binary digit at a time.
 * encode passes the whole constraint to binary_merge or, with use_gac_binary_merge, takes literals
 * out in turn and encodes the rest under the guard that the literal is true. binary_merge shifts
 * the bound to a multiple of a power of two, fills one bucket per digit and carries half of each
 * count upwards. The counting is done by totalizer and unary_adder or by the Sorting networks.
 */
#include "encoder/pb/binary_merge.h"

#include <cmath>

#include "encoder/pb/adder_encoding.h"
#include "encoder/pb/sorting.h"

using PBL::Sorting;

namespace {

int asLimit(std::int64_t v) { return v > 2147483647 ? 2147483647 : static_cast<int>(v); }

bool powerOfTwo(std::int64_t w) { return w > 0 && (w & (w - 1)) == 0; }

}  // namespace

void BinaryMerge::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings) PBL::log_i("c encode with binary merge encoding");
    if (!config->use_gac_binary_merge) {
        binary_merge(c, db, aux, 0);
        return;
    }
    std::vector<PBL::WeightedLit> list = c.getWeightedLiterals();
    if (list.empty()) return;
    std::int64_t const k = c.getLeq();
    std::int64_t const W = c.getMaxWeight();
    bool skipped = false;
    for (std::size_t e = 0; e < list.size(); ++e) {
        PBL::WeightedLit const lit = list[e];
        if (config->binary_merge_no_support_for_single_bits && powerOfTwo(lit.weight)) {
            skipped = true;
            continue;
        }
        // Take the literal out: the last entry moves into its place.
        PBL::WeightedLit const moved = list.back();
        list[e] = moved;
        list.pop_back();
        std::int64_t maxRemaining = 0;
        for (auto const& o : list) maxRemaining = std::max(maxRemaining, o.weight);
        bool const heaviest = lit.weight == W;
        // If lit is true, the others may weigh at most k - lit.weight: taking a out of 5a + 3b +
        // 2c <= 6 leaves 3b + 2c <= 1, guarded by -a.
        SimplePBConstraint sub(c.getMaxSum() - lit.weight, heaviest ? maxRemaining : c.getMaxWeight(), heaviest ? PB : c.getType(), list,
                               PBL::LEQ, k - lit.weight);
        sub.addConditionals(c.getConditionals());
        if (sub.getLeq() <= 0) {
            db.addConditionals(sub.getConditionals());
            for (auto const& o : list) db.addClause(-lit.lit, -o.lit);
            db.popConditionals(sub.getConditionals().size());
            if (!heaviest && sub.getMaxWeight() >= 1) binary_merge(sub, db, aux, -lit.lit);
        } else if (sub.getMaxWeight() >= 1) {
            binary_merge(sub, db, aux, -lit.lit);
        }
        // Put it back so the list is in its starting order again.
        if (e < list.size()) {
            list.push_back(list[e]);
            list[e] = lit;
        } else {
            list.push_back(lit);
        }
    }
    // Literals skipped above got no sub-constraint of their own, so the whole constraint is
    // encoded once to cover them.
    if (skipped && config->binary_merge_no_support_for_single_bits) binary_merge(c, db, aux, 0);
}

std::int64_t BinaryMerge::encodingValue(SimplePBConstraint const& c) {
    if (c.getComparator() == PBL::BOTH) return -1;
    auto lg = [](double v) { return v <= 1 ? 0.0 : std::ceil(std::log2(v)); };
    double const k = static_cast<double>(c.getLeq());
    // A closed formula, nothing is built: n = 10, k = 100 and a top weight of 20 give 10 * 7 * 7 *
    // 5 = 2450.
    double const value = c.getN() * lg(k) * lg(k) * lg(static_cast<double>(c.getMaxWeight()));
    std::int64_t const e = PBL::saturating_count(std::trunc(value));
    return valueFunction(e, e);
}

void BinaryMerge::binary_merge(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, int gacLit) {
    std::int64_t const k = c.getLeq();
    std::int64_t const W = c.getMaxWeight();
    if (W < 1 || k < 0) throw PBL::encoding_error("c [PBL] error: binary merge needs positive weights and a bound of 0 or more");
    int const p = PBL::ld64(static_cast<unsigned long long>(W)) - 1;
    std::int64_t const P = std::int64_t{1} << p;
    // Adding a constant excess turns "sum > k" into a test against a multiple of P. With k = 9 and
    // P = 4, q = (10 + 3) / 4 = 3, K = 12 and excess = 2: any sum from 10 up, plus 2, reaches
    // three units of 4.
    std::int64_t const q = (k + 1 + P - 1) / P;
    std::int64_t const K = P * q;
    std::int64_t const excess = K - (k + 1);
    trueLit = aux.getVariable();
    int const t = trueLit;
    db.addClause(t);
    auto const& conds = c.getConditionals();
    // encode passes the negation of the literal it took out as gacLit, so the output is forbidden
    // only while that literal is true.
    auto check = [&](int lit) {
        db.addConditionals(conds);
        if (gacLit != 0)
            db.addClause(gacLit, -lit);
        else
            db.addClause(-lit);
        db.popConditionals(conds.size());
    };
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(p + 1));
    for (int i = 0; i <= p; ++i) {
        auto& bucket = buckets[static_cast<std::size_t>(i)];
        if (((excess >> i) & 1) != 0) bucket.push_back(t);
        for (auto const& wl : c.getWeightedLiterals()) {
            if (((wl.weight >> i) & 1) == 0) continue;
            if (gacLit == 0 || wl.weight <= k) {
                bucket.push_back(wl.lit);
            } else {
                db.addConditionals(conds);
                db.addClause(gacLit, -wl.lit);
                db.popConditionals(conds.size());
            }
        }
    }
    bool const watchDog = config->use_watch_dog_encoding_in_binary_merger;
    std::vector<int> carries, S, M;
    for (int i = 0; i <= p; ++i) {
        auto const& bucket = buckets[static_cast<std::size_t>(i)];
        // L units of 2^i make exactly K, because K is a multiple of P: for K = 12 and p = 2, L is
        // 12, 6 and 3. Output L - 1 means "at least L" and so breaks the bound.
        std::int64_t const L = K >> i;
        if (watchDog)
            totalizer(bucket, S, db, aux);
        else
            Sorting::sort(asLimit(L), bucket, db, aux, S, Sorting::INPUT_TO_OUTPUT);
        if (static_cast<std::int64_t>(bucket.size()) >= L && static_cast<std::int64_t>(S.size()) >= L)
            check(S[static_cast<std::size_t>(L - 1)]);
        if (i == 0) {
            carries.clear();
            // Every second output is the count halved and rounded down: a count of 5 sets S[1] and
            // S[3], two carries.
            for (std::size_t j = 1; j < S.size(); j += 2) carries.push_back(S[j]);
            continue;
        }
        // No new check is needed if one side is empty: S was tested just above, and carry L - 1 is
        // output 2L - 1 of the digit below, tested there.
        if (carries.empty()) {
            M = S;
        } else if (S.empty()) {
            M = carries;
        } else {
            M.clear();  // the direct merger appends to its output
            if (watchDog)
                unary_adder(S, carries, M, db, aux);
            else
                Sorting::merge(asLimit(L), S, carries, db, aux, M, Sorting::INPUT_TO_OUTPUT);
            std::int64_t const size = static_cast<std::int64_t>(M.size());
            if (watchDog ? size >= L : size == L) check(M[static_cast<std::size_t>(L - 1)]);
        }
        carries.clear();
        for (std::size_t j = 1; j < M.size(); j += 2) carries.push_back(M[j]);
    }
}

void BinaryMerge::totalizer(std::vector<int> const& in, std::vector<int>& out, ClauseDatabase& db, AuxVarManager& aux) {
    out.clear();
    if (in.empty()) return;
    // This case also ends the recursion: half of 1 is 0, so the same list would be handed down
    // again.
    if (in.size() == 1) {
        out.push_back(in[0]);
        return;
    }
    std::size_t const half = in.size() / 2;
    std::vector<int> const a(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(half));
    std::vector<int> const b(in.begin() + static_cast<std::ptrdiff_t>(half), in.end());
    std::vector<int> ca, cb;
    totalizer(a, ca, db, aux);
    totalizer(b, cb, db, aux);
    unary_adder(ca, cb, out, db, aux);
}

// At least i + 1 from a and j + 1 from b make at least i + j + 2, which is out[i + j + 1]: a[1]
// and b[0] set out[2]. The clauses run from inputs to outputs only, enough because the checks just
// forbid outputs. out must be a different vector from a and b, as it is cleared first.
void BinaryMerge::unary_adder(std::vector<int> const& a, std::vector<int> const& b, std::vector<int>& out, ClauseDatabase& db,
                              AuxVarManager& aux) {
    out.clear();
    if (a.empty()) {
        out = b;
        return;
    }
    if (b.empty()) {
        out = a;
        return;
    }
    for (std::size_t i = 0; i < a.size() + b.size(); ++i) out.push_back(aux.getVariable());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) db.addClause(-a[i], -b[j], out[i + j + 1]);
    for (std::size_t i = 0; i < b.size(); ++i) db.addClause(-b[i], out[i]);
    for (std::size_t i = 0; i < a.size(); ++i) db.addClause(-a[i], out[i]);
}
