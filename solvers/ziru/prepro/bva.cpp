// Bounded variable addition: a set of literals M and clauses K holding one
// of them such that every clause of K with its literal swapped for any
// literal of M exists; all of them are replaced by (l ∨ x) for l in M and
// (C \ M ∨ ¬x) for C in K with a new variable x, when that removes more
// clauses than it adds. Clauses (R ∨ l) and (R ∨ ¬l) are strengthened to R.
#include <algorithm>
#include <utility>

#include "core/services/log.h"
#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

namespace {

// Multiplier of a polynomial hash over a clause's literals; the arithmetic wraps modulo 2^64.
constexpr std::uint64_t c_bva_base = 1000000007ULL;

std::uint64_t litValue(int l) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(l)); }

}  // namespace

// Counts, for each literal of c, the hash of c without it. Two clauses that differ in one literal
// share such a hash, which lets tryBVA rule out clauses without a partner. Clauses with fewer than
// two literals are ignored there as well.
void Preprocessor::addBVAHash(const vec<int>& c, std::unordered_map<std::uint64_t, int>& map) {
    const std::size_t k = c.size();
    if (k < 2) return;
    if (BVAsuffixHashes.size() < k + 1) {
        BVAsuffixHashes.resize(k + 1);
        BVApowers.resize(k + 1);
    }
    vec<std::uint64_t>& S = BVAsuffixHashes;
    vec<std::uint64_t>& W = BVApowers;
    S[k] = 0;
    W[k] = 1;
    for (std::size_t j = k; j-- > 0;) {
        // S[j] is the hash of the suffix from j, and W[j] the base raised to its length. For
        // {2,5,9} and base B, S[1] = 5B + 9 is the hash without 2, and the loop below adds 2B + 9
        // and 2B + 5.
        S[j] = litValue(c[j]) * W[j + 1] + S[j + 1];
        W[j] = W[j + 1] * c_bva_base;
    }
    map[S[1]] += 1;
    std::uint64_t H = 0;
    for (std::size_t j = 0; j + 2 <= k; ++j) {
        H = H * c_bva_base + litValue(c[j]);
        map[H * W[j + 2] + S[j + 2]] += 1;
    }
}

// Returns m if clause d is clause c with l replaced by m, and otherwise -1. It merges the two
// literal lists and so needs both in ascending order. For c = {2,5,8}, d = {2,8,11} and l = 5 the
// result is 11.
int Preprocessor::canBVA(int c, int d, int l) const {
    const vec<int>& a = instance.clauses[c].lits;
    const vec<int>& b = instance.clauses[d].lits;
    if (a.size() != b.size()) return -1;
    int onlyA = -1;
    int onlyB = -1;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i] < b[j])) {
            if (onlyA != -1 || a[i] != l) return -1;
            onlyA = a[i++];
        } else if (i == a.size() || b[j] < a[i]) {
            if (onlyB != -1) return -1;
            onlyB = b[j++];
        } else {
            ++i;
            ++j;
        }
    }
    return onlyA == l ? onlyB : -1;
}

// A partner of c keeps all its literals except l, so it must occur in the list of any of them; the
// shortest list is the cheapest to scan. The result is -1 for a unit clause, so callers pass at
// least two literals.
int Preprocessor::bvaPivot(int c, int l) const {
    int pivot = -1;
    for (int y : instance.clauses[c].lits) {
        if (y == l) continue;
        if (pivot == -1 || instance.litClauses[y].size() < instance.litClauses[pivot].size()) pivot = y;
    }
    return pivot;
}

int Preprocessor::tryBVA(int l, std::unordered_map<std::uint64_t, int>& map) {
    // The counting below takes each pair (m, c) for one distinct partner clause, which duplicates
    // would falsify.
    removeDuplicateClauses();
    vec<int> M{l};
    vec<int> K = instance.litClauses[l];
    int reduction = 0;
    int allowance = 0;
    vec<std::pair<int, int>> P;
    vec<int> rest;
    auto pairCount = [&](std::size_t from, int m) {
        std::size_t to = from;
        while (to < P.size() && P[to].first == m) ++to;
        return to;
    };
    auto inM = [&](int m) { return std::binary_search(M.begin(), M.end(), m); };
    while (true) {
        P.clear();
        for (int c : K) {
            const vec<int>& lits = instance.clauses[c].lits;
            if (lits.size() < 2) continue;
            if (!map.empty()) {
                std::uint64_t h = 0;
                for (int y : lits) {
                    if (y != l) h = h * c_bva_base + litValue(y);
                }
                auto [it, inserted] = map.try_emplace(h, 0);
                // A count of one is taken as c's own entry, so no partner is left to look for.
                // Counts are raised but not lowered here, so clauses removed since can only cause
                // a useless search. An empty map turns the filter off.
                if (!inserted && it->second == 1) continue;
            }
            const int pivot = bvaPivot(c, l);
            for (int d : instance.litClauses[pivot]) {
                const int m = canBVA(c, d, l);
                if (m >= 0) P.emplace_back(m, c);
            }
        }
        if (P.empty()) break;
        std::sort(P.begin(), P.end());
        P.erase(std::unique(P.begin(), P.end()), P.end());
        for (const auto& [m, c] : P) {
            if (m != (l ^ 1)) continue;
            for (int e : instance.litClauses[l ^ 1]) {
                if (canBVA(c, e, l) != (l ^ 1)) continue;
                instance.removeClause(e);
                // (R ∨ l) and (R ∨ ¬l) become R. K and P no longer match the instance after that,
                // so the call ends here.
                instance.removeLiteralFromClause(l, c, true);
                if (!map.empty()) addBVAHash(instance.clauses[c].lits, map);
                return 1;
            }
        }
        // inM uses a binary search, so M must be sorted again after each literal added at its end.
        std::sort(M.begin(), M.end());
        const int size = static_cast<int>(M.size());
        int best = -1;
        int bestCount = 0;
        for (std::size_t i = 0; i < P.size();) {
            const std::size_t j = pairCount(i, P[i].first);
            const int count = static_cast<int>(j - i);
            if (!inM(P[i].first) && count > bestCount) {
                best = P[i].first;
                bestCount = count;
            }
            i = j;
        }
        if (best < 0) break;
        // With |M| = size + 1 and |K| = bestCount this is the clauses removed, |M| · |K|, less the
        // |M| + |K| added. For the first partner literal, a count of 4 saves 8 - 6 = 2, and a
        // count of 2 saves nothing.
        const int first = (size + 1) * bestCount - (size + 1) - bestCount - allowance;
        if (first > reduction) {
            M.push_back(best);
            K.clear();
            for (const auto& [m, c] : P) {
                if (m == best) K.push_back(c);
            }
            reduction = first;
            continue;
        }
        int second = first;
        int secondLit = -1;
        int secondT = 0;
        for (std::size_t i = 0; i < P.size();) {
            const int m = P[i].first;
            const std::size_t j = pairCount(i, m);
            if (!inM(m)) {
                int t = 0;
                // Swapping l for m in a clause that holds ¬m gives a tautology. Such a partner
                // need not exist, so the clause still counts for K, but t is subtracted because
                // there is nothing to remove. With size 1, three real partners and t = 1, 7
                // clauses are replaced by 6.
                for (int c : K) t += instance.clauses[c].contains(m ^ 1) ? 1 : 0;
                const int n = static_cast<int>(j - i) + t;
                const int value = (size + 1) * n - (size + 1) - n - (allowance + t);
                if (value > second) {
                    second = value;
                    secondLit = m;
                    secondT = t;
                }
            }
            i = j;
        }
        if (secondLit < 0 || second <= reduction) break;
        M.push_back(secondLit);
        vec<int> next;
        for (int c : K) {
            if (instance.clauses[c].contains(secondLit ^ 1)) next.push_back(c);
        }
        for (const auto& [m, c] : P) {
            if (m == secondLit) next.push_back(c);
        }
        K = std::move(next);
        allowance += secondT;
        reduction = second;
    }
    if (reduction == 0) return 0;
    std::sort(M.begin(), M.end());
    vec<int> toRemove;
    // K and its partners for the literals of M are collected before new clauses are added, so that
    // the occurrence lists scanned here hold old clauses only.
    for (int c : K) {
        toRemove.push_back(c);
        const int pivot = bvaPivot(c, l);
        for (int d : instance.litClauses[pivot]) {
            const int m = canBVA(c, d, l);
            if (m >= 0 && inM(m)) toRemove.push_back(d);
        }
    }
    std::sort(toRemove.begin(), toRemove.end());
    toRemove.erase(std::unique(toRemove.begin(), toRemove.end()), toRemove.end());
    const int x = instance.addVar();
    int added = 0;
    for (int m : M) {
        const vec<int> lits{m, 2 * x};
        instance.addClause(lits, vec<weight_t>{});
        if (!map.empty()) addBVAHash(lits, map);
        ++added;
    }
    for (int c : K) {
        rest.clear();
        for (int y : instance.clauses[c].lits) {
            if (!inM(y)) rest.push_back(y);
        }
        rest.push_back(2 * x + 1);
        instance.addClause(rest, vec<weight_t>{});
        if (!map.empty()) addBVAHash(rest, map);
        ++added;
    }
    // Removal comes last because the loop above still reads the clauses of K.
    for (int c : toRemove) instance.removeClause(c);
    const int n = static_cast<int>(toRemove.size()) - added;
    log.removeClause(n);
    // The new variable counts as a negative removal.
    log.removeVariable(-1);
    return n;
}

int Preprocessor::doBVA() {
    log.startTechnique(Log::bva);
    if (!log.requestTime(Log::bva)) {
        log.stopTechnique(Log::bva);
        return 0;
    }
    vec<int> lits = instance.touchedList.getTouchedLiterals("BVA");
    const vec<int> modified = instance.touchedList.getModClauses("BVAhash");
    for (int c : modified) {
        if (!log.requestTime(Log::bva)) break;
        if (instance.clauseRemoved[c] == 0) addBVAHash(instance.clauses[c].lits, BVAhashCounts);
    }
    if (log.isTimeLimit()) {
        // With a time limit, the literals with the most clauses are tried first, before time runs
        // out.
        std::stable_sort(lits.begin(), lits.end(), [&](int a, int b) {
            return instance.litClauses[a].size() > instance.litClauses[b].size();
        });
    }
    int sum = 0;
    for (int l : lits) {
        if (!log.requestTime(Log::bva)) break;
        // A single clause cannot save anything: |M| clauses would be replaced by |M| + 1.
        if (static_cast<std::size_t>(l) < instance.litClauses.size() && instance.litClauses[l].size() >= 2) {
            sum += tryBVA(l, BVAhashCounts);
        }
    }
    instance.touchedList.setItr("BVAhash");
    log.stopTechnique(Log::bva);
    return sum;
}

bool Preprocessor::doBVA2() {
    log.startTechnique(Log::bva);
    // Stays empty, since tryBVA adds hashes only to a map that already has entries; the check
    // therefore runs without the hash filter.
    std::unordered_map<std::uint64_t, int> local;
    for (int i = 0; i < 2 * instance.vars; ++i) {
        if (tryBVA(i, local) != 0 && instance.litClauses[i].size() >= 2) {
            ZB_LOG_AS(mxpr, error, "doBVA2", "fail BVA = %d", internal_to_dimacs(i));
            return false;
        }
    }
    log.stopTechnique(Log::bva);
    return true;
}

}  // namespace mxpr
