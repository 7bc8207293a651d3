/*
 * Turns a weighted constraint into a single formula and asserts it under the constraint's
 * conditionals. The weights first go through a search for radices, then digit by digit through
 * sorters that give a unary row per digit and hand carries upward, and last the rows are compared
 * with the digits of each bound. Rows and bound digits are both stored least significant first, so
 * an index means the same digit in both. Sorted lists run from true to false, and the extraction
 * of carries and digits depends on that order.
 */
#include "encoder/pb/sorting_networks.h"

#include <limits>

namespace {

// Bound on the nodes the base search visits; the best base found by then
// is taken, which keeps constraints with many large weights tractable.
constexpr long long max_search_visits = 100000;

}  // namespace

SortingNetworks::SortingNetworks(std::shared_ptr<PBConfigClass> const& cfg) : Encoder(cfg), primes{2, 3, 5, 7, 11, 13, 17} {}

// The result does not depend on the constraint: it is one below the configured clause limit.
std::int64_t SortingNetworks::encodingValue(SimplePBConstraint const&) { return config->max_clauses_per_constraint - 1; }

void SortingNetworks::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings) PBL::log_i("c encode with sorting networks");
    // Built before the conditionals are pushed, so a refusal thrown here leaves the database's
    // conditionals as they were.
    FPtr f = buildConstraint(c);
    db.addConditionals(c.getConditionals());
    try {
        db.addFormula(f, aux);
    } catch (...) {
        db.popConditionals(c.getConditionals().size());
        throw;
    }
    db.popConditionals(c.getConditionals().size());
}

SortingNetworks::FPtr SortingNetworks::buildConstraint(SimplePBConstraint const& c) {
    std::vector<FPtr> formulas;
    std::vector<long long> weights;
    for (auto const& wl : c.getWeightedLiterals()) {
        formulas.push_back(FormulaClass::newVar(wl.lit));
        weights.push_back(wl.weight);
    }
    std::vector<long long> rhs;
    std::vector<int> base, bestBase;
    long long bestCost = std::numeric_limits<long long>::max();
    searchVisits = 0;
    optimizeBase(weights, 0, rhs, 0, base, bestCost, bestBase);
    // Also catches the case where no candidate was accepted and bestCost still has its starting
    // maximum.
    if (bestCost > max_sorter_inputs)
        throw PBL::encoding_error("c [PBL] error: the sorting networks would need too many sorter inputs, can not encode constraint");
    if (c.getComparator() == PBL::BOTH) return buildConstraint(formulas, weights, bestBase, c.getGeq(), c.getLeq(), true, true);
    return buildConstraint(formulas, weights, bestBase, 0, c.getLeq(), false, true);
}

// Depth-first branch and bound over radices, where cost counts the sorter inputs of the digits
// fixed so far. Weights 5 and 6 cost 11 with no radix; radix 5 leaves remainders 0 and 1 and
// quotients 1 and 1, so the cost drops to 1 + 2 = 3.
void SortingNetworks::optimizeBase(std::vector<long long>& w, long long carriesIn, std::vector<long long>& rhs, long long cost,
                                   std::vector<int>& base, long long& bestCost, std::vector<int>& bestBase) {
    // This cut also ends the recursion: once all weights are divided away, the total equals cost,
    // so no deeper call can be cheaper.
    if (cost >= bestCost) return;
    if (++searchVisits > max_search_visits && !bestBase.empty()) return;
    long long sum = 0;
    bool overflow = false;
    for (long long x : w)
        if (__builtin_add_overflow(sum, x, &sum)) overflow = true;
    // Stopping here makes the remaining weights inputs of the last digit. A sum that overflows is
    // no candidate, but the radices below are still tried on it.
    if (!overflow) {
        long long total = 0;
        if (!__builtin_add_overflow(cost, sum, &total) && total < bestCost) {
            bestBase = base;
            bestCost = total;
        }
    }
    for (int p : primes) {
        long long rest = carriesIn;
        std::vector<long long> next;
        for (long long x : w) {
            rest = PBL::saturating_add(rest, x % p);
            if (x / p > 0) next.push_back(x / p);
        }
        std::vector<long long> nextRhs;
        for (long long r : rhs)
            if (nextRhs.empty() || r / p > nextRhs.back()) nextRhs.push_back(r / p);
        base.push_back(p);
        // Every p inputs of this digit can produce one carry, hence rest / p inputs arriving at
        // the next.
        optimizeBase(next, rest / p, nextRhs, PBL::saturating_add(cost, rest), base, bestCost, bestBase);
        base.pop_back();
    }
}

SortingNetworks::FPtr SortingNetworks::buildConstraint(std::vector<FPtr>& formulas, std::vector<long long>& weights, std::vector<int>& base,
                                                       long long lo, long long hi, bool hasLo, bool hasHi) {
    std::vector<std::vector<FPtr>> outputs;
    std::vector<FPtr> carries;
    buildConstraint(formulas, weights, carries, base, 0, outputs);
    long long const digitCount = static_cast<long long>(base.size()) + 1;
    FPtr ge = _true_;
    if (hasLo) {
        std::vector<long long> digits;
        convert(lo, base, digits);
        ge = lexComp(digitCount, digits, outputs);
    }
    FPtr lt = _true_;
    if (hasHi) {
        std::vector<long long> digits;
        // The upper bound is the negation of "sum is at least hi + 1"; saturation keeps the
        // largest hi from wrapping to a negative number.
        convert(PBL::saturating_add(hi, 1), base, digits);
        lt = ~lexComp(digitCount, digits, outputs);
    }
    return AND(ge, lt);
}

// Splits each weight by the digit's radix: the remainder is counted here and the quotient moves
// up. R[i] means at least i + 1 inputs are true, so R[B-1], R[2B-1] and so on become the carries,
// each worth one unit of the next digit.
void SortingNetworks::buildConstraint(std::vector<FPtr>& formulas, std::vector<long long>& weights, std::vector<FPtr>& carries,
                                      std::vector<int>& base, int digit, std::vector<std::vector<FPtr>>& outputs) {
    // The last digit has no radix, so its sorter output is the row itself, without reduction, and
    // carries join as weight 1.
    if (digit == static_cast<int>(base.size())) {
        for (auto const& c : carries) {
            formulas.push_back(c);
            weights.push_back(1);
        }
        outputs.emplace_back();
        buildSorter(formulas, weights, outputs.back());
        return;
    }
    long long const B = base[static_cast<std::size_t>(digit)];
    std::vector<FPtr> nextFormulas, thisFormulas;
    std::vector<long long> nextWeights, thisWeights;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        if (weights[i] / B > 0) {
            nextFormulas.push_back(formulas[i]);
            nextWeights.push_back(weights[i] / B);
        }
        if (weights[i] % B > 0) {
            thisFormulas.push_back(formulas[i]);
            thisWeights.push_back(weights[i] % B);
        }
    }
    for (auto const& c : carries) {
        thisFormulas.push_back(c);
        thisWeights.push_back(1);
    }
    std::vector<FPtr> R;
    buildSorter(thisFormulas, thisWeights, R);
    std::vector<FPtr> nextCarries;
    for (std::size_t i = static_cast<std::size_t>(B - 1); i < R.size(); i += static_cast<std::size_t>(B)) nextCarries.push_back(R[i]);
    outputs.emplace_back();
    // Output m says the count modulo B is at least m + 1. With B = 3 and four true inputs, R[3]
    // holds and R[5] does not, so output 0 is true; output 1 is false because R[2] rules out the
    // first group and R[4] is false.
    for (long long m = 0; m <= B - 2; ++m) {
        FPtr acc = _false_;
        for (std::size_t j = 0; j + static_cast<std::size_t>(m) < R.size(); j += static_cast<std::size_t>(B)) {
            std::size_t const top = j + static_cast<std::size_t>(B - 1);
            // With no element at the group's end, the group cannot fill up, so nothing has to be
            // excluded.
            FPtr x = top < R.size() ? ~R[top] : _true_;
            acc = OR(acc, AND(R[j + static_cast<std::size_t>(m)], x));
        }
        outputs.back().push_back(acc);
    }
    buildConstraint(nextFormulas, nextWeights, nextCarries, base, digit + 1, outputs);
}

// Least significant digit first, with an unreduced last digit: 17 in base {2, 3} becomes {1, 2,
// 2}, that is 1 + 2*2 + 2*6.
void SortingNetworks::convert(long long number, std::vector<int>& base, std::vector<long long>& digits) {
    digits.clear();
    for (int B : base) {
        digits.push_back(number % B);
        number /= B;
    }
    digits.push_back(number);
}

// True when the lowest i digits of the sum are at least those of the bound: the top one is
// greater, or it is no smaller and the rest decides. For d = 2, row[2] means greater and row[1]
// means at least equal; an index past the row is a value the digit cannot reach.
SortingNetworks::FPtr SortingNetworks::lexComp(long long i, std::vector<long long>& digits, std::vector<std::vector<FPtr>>& outputs) {
    if (i == 0) return _true_;
    long long const d = digits[static_cast<std::size_t>(i - 1)];
    auto const& row = outputs[static_cast<std::size_t>(i - 1)];
    long long const size = static_cast<long long>(row.size());
    FPtr gt = d >= 0 && d < size ? row[static_cast<std::size_t>(d)] : (d < 0 ? _true_ : _false_);
    FPtr geq = d <= 0 ? _true_ : (d - 1 < size ? row[static_cast<std::size_t>(d - 1)] : _false_);
    if (i == 1) return geq;
    return OR(gt, AND(geq, lexComp(i - 1, digits, outputs)));
}

void SortingNetworks::buildSorter(std::vector<FPtr>& inputs, std::vector<long long>& weights, std::vector<FPtr>& out) {
    out.clear();
    long long total = 0;
    for (long long w : weights)
        if (w > 0) total = PBL::saturating_add(total, w);
    // Checked before the copies are made, since a weight w puts its input into the list w times.
    if (total > max_sorter_inputs)
        throw PBL::encoding_error("c [PBL] error: the sorting networks would need too many sorter inputs, can not encode constraint");
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (long long r = 0; r < weights[i]; ++r) out.push_back(inputs[i]);
    oddEvenSort(out);
}

// Batcher's sort needs a power of two, so five inputs are padded with three false entries. These
// sink to the end, and the final resize cuts off only them.
void SortingNetworks::oddEvenSort(std::vector<FPtr>& list) {
    std::size_t const original = list.size();
    std::size_t padded = 1;
    while (padded < original) padded <<= 1;
    list.resize(padded, _false_);
    for (std::size_t s = 2; s <= padded; s <<= 1)
        for (std::size_t e = 0; e + s <= padded; e += s) oddEvenMerge(list, static_cast<long long>(e), static_cast<long long>(e + s));
    list.resize(original);
}

// Requires a power-of-two range whose two halves are already sorted. Even and odd positions are
// merged separately and interleaved again; afterwards only the neighbours (1,2), (3,4) and so on
// can be out of order.
void SortingNetworks::oddEvenMerge(std::vector<FPtr>& list, long long lo, long long hi) {
    long long const n = hi - lo;
    if (n == 2) {
        cmp2(list, lo);
        return;
    }
    std::vector<FPtr> work(list.begin() + lo, list.begin() + hi);
    unriffle(work);
    oddEvenMerge(work, 0, n / 2);
    oddEvenMerge(work, n / 2, n);
    riffle(work);
    for (long long i = 1; i < n - 1; i += 2) cmp2(work, i);
    std::copy(work.begin(), work.end(), list.begin() + lo);
}

// OR goes first, so true values move to the front. Both operands are copied out because the first
// store would otherwise feed the AND.
void SortingNetworks::cmp2(std::vector<FPtr>& list, long long i) {
    FPtr a = list[static_cast<std::size_t>(i)];
    FPtr b = list[static_cast<std::size_t>(i + 1)];
    list[static_cast<std::size_t>(i)] = OR(a, b);
    list[static_cast<std::size_t>(i + 1)] = AND(a, b);
}

void SortingNetworks::unriffle(std::vector<FPtr>& list) {
    if (list.size() < 2) return;
    std::vector<FPtr> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); i += 2) out.push_back(list[i]);
    for (std::size_t i = 1; i < list.size(); i += 2) out.push_back(list[i]);
    list.swap(out);
}

// Inverse of unriffle, which turns a b c d into a c b d. It needs an even length, or the last slot
// would stay unset.
void SortingNetworks::riffle(std::vector<FPtr>& list) {
    if (list.size() < 2) return;
    std::size_t const half = list.size() / 2;
    std::vector<FPtr> out(list.size());
    for (std::size_t k = 0; k < half; ++k) {
        out[2 * k] = list[k];
        out[2 * k + 1] = list[half + k];
    }
    list.swap(out);
}
