// Subsumption elimination and self-subsuming resolution.
#include <algorithm>

#include "core/services/log.h"
#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

bool Preprocessor::isSubsumed(const vec<int>& a, const vec<int>& b) {
    // b is a subset of a (both ascending).
    std::size_t j = 0;
    // j moves forward through a and does not go back, so the walk is linear in both lengths. For a
    // = {2, 5, 8} and b = {2, 8} it skips 5 and succeeds; for b = {2, 6} it stops at 8 and fails.
    for (int x : b) {
        while (j < a.size() && a[j] < x) ++j;
        if (j >= a.size() || a[j] != x) return false;
        ++j;
    }
    return true;
}

// The argument order is the reverse of isSubsumed, which takes the containing clause first.
bool Preprocessor::isSubset(int small, int big) const {
    return isSubsumed(instance.clauses[big].lits, instance.clauses[small].lits);
}

// Visits each unordered pair once, from the larger index. Clauses are queued in toRemove rather
// than removed here, so the list being walked stays unchanged.
void Preprocessor::trySE(const vec<int>& occ_list, vec<int>& toRemove) {
    for (int c : occ_list) {
        for (int d : occ_list) {
            if (d >= c) continue;
            trySEPair(c, d, toRemove);
        }
    }
}

// Decides which clause of a pair goes, if any, and queues it; the same clause may be queued
// several times through different pairs or literals.
void Preprocessor::trySEPair(int c, int d, vec<int>& toRemove) {
    // c is the outer clause, d the inner one with the smaller index.
    if (!instance.canSubsume1(c, d)) return;
    const ClauseMP& cc = instance.clauses[c];
    const ClauseMP& cd = instance.clauses[d];
    // With equal lengths, a subset is an identical clause, so one isSubset call settles both
    // directions. What remains depends on hardness: a hard copy outlives a soft one, and of two
    // alike the larger index stays.
    if (cc.lits.size() == cd.lits.size()) {
        if (!instance.canSubsume(c, d) || !instance.canSubsume(d, c) || !isSubset(d, c)) return;
        // A soft clause that is dropped for its hard twin may be the one that makes its variable a
        // label, so that polarity is withdrawn first: 1 for a positive literal, 2 for a
        // complement.
        auto unlabel = [&](int x) {
            if (!instance.isLabelClause(x)) return;
            const int l = instance.clauses[x].lits[0];
            instance.unLabelPolarity(l >> 1, (l & 1) == 0 ? 1 : 2);
        };
        const bool ch = cc.isHard();
        const bool dh = cd.isHard();
        if (ch && dh) {
            toRemove.push_back(d);
        } else if (ch) {
            unlabel(d);
            toRemove.push_back(d);
        } else if (dh) {
            unlabel(c);
            toRemove.push_back(c);
        } else {
            // Both copies are soft, so the weight of d must be poured into c before d is dropped,
            // or its cost would be lost.
            instance.pourAllWeight(d, c);
            toRemove.push_back(d);
        }
    } else if (cd.lits.size() < cc.lits.size()) {
        // For different lengths the shorter clause must be hard to remove the longer one. A soft
        // clause may be left unsatisfied, and then it guarantees nothing about the clauses that
        // contain it.
        if (instance.canSubsume(d, c) && cd.isHard() && isSubset(d, c)) toRemove.push_back(c);
    } else if (instance.canSubsume(c, d) && cc.isHard() && isSubset(c, d)) {
        toRemove.push_back(d);
    }
}

void Preprocessor::trySEAmsLex(const vec<int>& occ_list, vec<int>& toRemove) {
    // Only the clauses that contain another clause of the list can be
    // subsumed; the pair rules decide each of them against the whole list.
    const vec<int> S = amsLex.amsLexSE(occ_list);
    if (S.empty() || occ_list.empty()) return;
    for (int c : S) {
        for (int d : occ_list) {
            if (d == c) continue;
            // An identical pair counts only from the copy with the larger
            // index, as with all pairs.
            if (d > c && instance.clauses[c].lits.size() == instance.clauses[d].lits.size()) continue;
            trySEPair(c, d, toRemove);
        }
    }
}

// Chooses the method by list size: short lists get the quadratic pair test, longer ones go by
// average clause length.
void Preprocessor::trySEgen(int l, vec<int>& toRemove) {
    const vec<int>& list = instance.litClauses[l];
    if (list.empty()) return;
    const std::size_t n = list.size();
    if (static_cast<long long>(n) <= opt.SE_Lim) {
        trySE(list, toRemove);
        return;
    }
    long long total = 0;
    for (int c : list) total += static_cast<long long>(instance.clauses[c].lits.size());
    const auto count = static_cast<long long>(n);
    // The average is rounded down, so a * count can be less than the total: lengths 3, 4 and 4 sum
    // to 11, but give a = 3 and a * count = 9.
    const long long a = total / count;
    // Short clauses on a long list: this pass leaves them.
    if (a <= opt.SE_HashLim || (a < opt.SE_AmsLexLim && a * count <= opt.SE_HashAmsLexLim2)) return;
    trySEAmsLex(list, toRemove);
}

int Preprocessor::doSE() {
    log.startTechnique(Log::se);
    if (!log.requestTime(Log::se)) {
        log.stopTechnique(Log::se);
        return 0;
    }
    vec<int> lits = instance.touchedList.getModLiterals("SE");
    if (log.isTimeLimit()) sortLitsByOccurrence(lits);
    vec<int> toRemove;
    const int k = opt.skipTechnique;
    // On a large set, k random literals are tried first, and the full pass is skipped when they
    // yield nothing. With k = 20 and skipSkipConstant = 10, sampling starts at 200 literals. Finds
    // from the sample stay in toRemove and are applied together with those of the full pass.
    if (k > 0 && lits.size() >= static_cast<std::size_t>(k) * static_cast<std::size_t>(opt.skipSkipConstant)) {
        for (int i = 0; i < k && log.requestTime(Log::se); ++i) trySEgen(lits[static_cast<std::size_t>(rng.pick_vector_index(lits.size()))], toRemove);
        if (toRemove.empty()) {
            log.removeClause(0);
            log.stopTechnique(Log::se);
            return 0;
        }
    }
    for (int l : lits) {
        if (!log.requestTime(Log::se)) break;
        trySEgen(l, toRemove);
    }
    int count = 0;
    for (int c : toRemove) {
        // Skipping clauses that are already gone keeps duplicates in toRemove from being removed
        // or counted twice.
        if (instance.clauseRemoved[c] != 0) continue;
        instance.removeClause(c);
        ++count;
    }
    log.removeClause(count);
    log.stopTechnique(Log::se);
    return count;
}

// Plain reference version of the pair test, without the canSubsume filters. It handles strict
// subsets with a hard shorter clause, and leaves identical clauses alone.
int Preprocessor::trySESlow(int l) {
    vec<int> rec;
    const vec<int>& list = instance.litClauses[l];
    for (int c : list) {
        for (int d : list) {
            if (d >= c) continue;
            const ClauseMP& cc = instance.clauses[c];
            const ClauseMP& cd = instance.clauses[d];
            if (cd.lits.size() < cc.lits.size() && cd.isHard() && isSubset(d, c)) rec.push_back(c);
            if (cc.lits.size() < cd.lits.size() && cc.isHard() && isSubset(c, d)) rec.push_back(d);
        }
    }
    int n = 0;
    for (int c : rec) {
        if (instance.clauseRemoved[c] == 0) {
            instance.removeClause(c);
            ++n;
        }
    }
    return n;
}

// Cross-check for doSE: any subsumption still found counts as a failure. The clauses found for
// that literal have already been removed when it returns false.
bool Preprocessor::doSE2() {
    for (int l = 0; l < 2 * instance.vars; ++l) {
        if (trySESlow(l) != 0) {
            ZB_LOG_AS(mxpr, error, "doSE2", "fail SE = %d", internal_to_dimacs(l));
            return false;
        }
    }
    return true;
}

// ------------------------------------------------- self-subsuming resolution

bool Preprocessor::restWithin(int v, int a, int b) const {
    // The literals of b other than v's all occur in a.
    const vec<int>& la = instance.clauses[a].lits;
    const vec<int>& lb = instance.clauses[b].lits;
    // This quick rejection assumes that both clauses hold one literal of v. Each rest is then one
    // shorter than its clause, so a longer b cannot fit into a.
    if (lb.size() > la.size()) return false;
    std::size_t j = 0;
    for (int x : lb) {
        if ((x >> 1) == v) continue;
        while (j < la.size() && la[j] < x) ++j;
        if (j >= la.size() || la[j] != x) return false;
        ++j;
    }
    return true;
}

bool Preprocessor::canSSR(int v, int a, int b) const { return restWithin(v, a, b); }

// One resolution step on v, where p must hold 2v and n must hold 2v + 1. If the rest of n lies
// within p, the resolvent is p without its literal of v and can replace p; the same holds with the
// roles swapped. Returns true if a clause was changed.
bool Preprocessor::SSRC(int p, int n, int v) {
    if (instance.clauseRemoved[p] != 0 || instance.clauseRemoved[n] != 0) return false;
    const int x = 2 * v;
    const std::uint64_t hp = instance.clauses[p].hash;
    const std::uint64_t hn = instance.clauses[n].hash;
    // The signature bit of a literal is its value modulo 64: for v = 40 the literals 80 and 81 map
    // to bits 16 and 17.
    const std::uint64_t bn = std::uint64_t{1} << (static_cast<unsigned>(x + 1) & 63U);
    const std::uint64_t bp = std::uint64_t{1} << (static_cast<unsigned>(x) & 63U);
    // The XOR clears the bit of v's literal, which is why the literal must be present: otherwise
    // it would set the bit. Different literals can share a bit, so a passing signature still needs
    // the exact restWithin test.
    const bool A = ((hn ^ bn) & ~hp) == 0 && restWithin(v, p, n);
    const bool B = ((hp ^ bp) & ~hn) == 0 && restWithin(v, n, p);
    // Both rests are equal, so stripping either clause gives the same result. p is shortened and
    // n, now a duplicate of it, is removed.
    if (A && B) {
        instance.removeLiteralFromClause(x, p, true);
        instance.removeClause(n);
        log.removeLiteral(1);
        log.removeClause(1);
        return true;
    }
    if (B) {
        instance.removeLiteralFromClause(x + 1, n, true);
        log.removeLiteral(1);
        return true;
    }
    if (A) {
        instance.removeLiteralFromClause(x, p, true);
        log.removeLiteral(1);
        return true;
    }
    return false;
}

// Tries all pairs of the two occurrence lists and returns the number of successful steps. P and N
// refer to the live lists, which SSRC changes, so the scan restarts after each success instead of
// using stale indices. It ends because every step removes an occurrence of v.
int Preprocessor::trySSR2(int v) {
    int count = 0;
    const vec<int>& P = instance.litClauses[2 * v];
    const vec<int>& N = instance.litClauses[2 * v + 1];
    const std::uint64_t bn = std::uint64_t{1} << (static_cast<unsigned>(2 * v + 1) & 63U);
    const std::uint64_t bp = std::uint64_t{1} << (static_cast<unsigned>(2 * v) & 63U);
    if (P.empty()) return 0;
    for (;;) {
        if (N.empty()) return count;
        bool changed = false;
        for (std::size_t i = 0; i < P.size() && !changed; ++i) {
            for (std::size_t j = 0; j < N.size() && !changed; ++j) {
                const int p = P[i];
                const int n = N[j];
                const std::uint64_t hp = instance.clauses[p].hash;
                const std::uint64_t hn = instance.clauses[n].hash;
                if ((((hp ^ bp) & ~hn) == 0 || ((hn ^ bn) & ~hp) == 0) && SSRC(p, n, v)) changed = true;
            }
        }
        if (!changed) return count;
        ++count;
        if (P.empty()) return count;
    }
}

// Reduced treatment for lists too long for all pairs: it looks just for a unit clause on v. A unit
// {v} fixes v to true, a unit {¬v} to false. The result is that of setVariable, not a number of
// resolution steps.
int Preprocessor::trySSRHash(int v) {
    for (int c : instance.litClauses[2 * v]) {
        if (instance.clauses[c].lits.size() == 1) return setVariable(v, true);
    }
    for (int c : instance.litClauses[2 * v + 1]) {
        if (instance.clauses[c].lits.size() == 1) return setVariable(v, false);
    }
    return 0;
}

int Preprocessor::trySSRAmsLex(int v) {
    // The candidates are the clauses whose rest contains another rest; each
    // is tried against the whole opposite list. The lists are walked as
    // copies because every step shrinks the live ones.
    const int x = 2 * v;
    const auto cand = amsLex.amsLexSSR(instance.litClauses[x], instance.litClauses[x + 1], v);
    int count = 0;
    auto tryPair = [&](int p, int n) {
        if (instance.clauseRemoved[p] != 0 || instance.clauseRemoved[n] != 0) return;
        const vec<int>& lp = instance.clauses[p].lits;
        const vec<int>& ln = instance.clauses[n].lits;
        // The candidates were computed before any step was taken, so a clause may still exist but
        // have lost its literal of v. Such a pair can no longer be resolved, and it would break
        // the signature test in SSRC.
        if (!std::binary_search(lp.begin(), lp.end(), x) || !std::binary_search(ln.begin(), ln.end(), x + 1)) return;
        count += SSRC(p, n, v) ? 1 : 0;
    };
    for (int p : cand.first) {
        if (instance.clauseRemoved[p] != 0) continue;
        const vec<int> N = instance.litClauses[x + 1];
        for (int n : N) tryPair(p, n);
    }
    // Copied after the first loop, so that clauses which lost the literal there are not walked
    // again.
    const vec<int> P = instance.litClauses[x];
    for (int p : P) {
        for (int n : cand.second) tryPair(p, n);
    }
    return count;
}

int Preprocessor::trySSRgen(int v) {
    if (instance.labelMask[v] != 0) return 0;
    const vec<int>& P = instance.litClauses[2 * v];
    const vec<int>& N = instance.litClauses[2 * v + 1];
    if (P.empty() || N.empty()) return 0;
    // One operand is widened to 64 bits before multiplying, so the number of pairs is not computed
    // in a narrower type. Both lists are non-empty here, which also keeps the division below from
    // having a zero divisor.
    if (static_cast<std::uint64_t>(P.size()) * N.size() <= opt.SSR_Lim) return trySSR2(v);
    std::uint64_t total = 0;
    for (int c : P) total += instance.clauses[c].lits.size();
    for (int c : N) total += instance.clauses[c].lits.size();
    const auto n = static_cast<long long>(P.size() + N.size());
    const long long a = static_cast<long long>(total) / n;
    if (a <= opt.SSR_HashLim || (a < opt.SSR_AmsLexLim && a * n <= opt.SSR_HashAmsLexLim2)) return trySSRHash(v);
    return trySSRAmsLex(v);
}

int Preprocessor::doSSR() {
    log.startTechnique(Log::ssr);
    if (!log.requestTime(Log::ssr)) {
        log.stopTechnique(Log::ssr);
        return 0;
    }
    vec<int> vs = instance.touchedList.getModVariables("SSR");
    if (log.isTimeLimit()) sortByOccurrence(vs);
    int sum = 0;
    const int k = opt.skipTechnique;
    // Same sampling idea as in doSE, but these steps take effect at once, so the full pass that
    // follows a success works on already shortened clauses.
    if (k > 0 && vs.size() >= static_cast<std::size_t>(k) * static_cast<std::size_t>(opt.skipSkipConstant)) {
        for (int i = 0; i < k && log.requestTime(Log::ssr); ++i) sum += trySSRgen(vs[static_cast<std::size_t>(rng.pick_vector_index(vs.size()))]);
        if (sum == 0) {
            log.stopTechnique(Log::ssr);
            return 0;
        }
    }
    for (int v : vs) {
        if (!log.requestTime(Log::ssr)) break;
        sum += trySSRgen(v);
    }
    log.stopTechnique(Log::ssr);
    return sum;
}

// Reference version of trySSR2 that compares the literals directly, without signatures. It makes
// the same three choices as SSRC and likewise rescans from the start after each change.
int Preprocessor::trySSR(int v) {
    int count = 0;
    const int x = 2 * v;
    for (;;) {
        const vec<int>& P = instance.litClauses[x];
        const vec<int>& N = instance.litClauses[x + 1];
        if (P.empty() || N.empty()) return count;
        bool changed = false;
        for (std::size_t i = 0; i < P.size() && !changed; ++i) {
            for (std::size_t j = 0; j < N.size() && !changed; ++j) {
                const int p = P[i];
                const int n = N[j];
                // Both directions are tested before anything is modified, since removing the
                // literal or the clause would change what the second test sees.
                const bool flag = restWithin(v, p, n);
                if (restWithin(v, n, p)) {
                    if (flag) {
                        instance.removeLiteralFromClause(x, p, true);
                        log.removeLiteral(1);
                        instance.removeClause(n);
                        log.removeClause(1);
                    } else {
                        instance.removeLiteralFromClause(x + 1, n, true);
                        log.removeLiteral(1);
                    }
                    changed = true;
                } else if (flag) {
                    instance.removeLiteralFromClause(x, p, true);
                    log.removeLiteral(1);
                    changed = true;
                }
            }
        }
        if (!changed) return count;
        ++count;
    }
}

// Cross-check for doSSR over unlabelled variables that occur in both polarities. Any step still
// possible is reported with the variable numbered from 1, and the changes trySSR made remain in
// the instance.
bool Preprocessor::doSSR2() {
    for (int v = 0; v < instance.vars; ++v) {
        if (instance.labelMask[v] != 0 || instance.litClauses[2 * v].empty() || instance.litClauses[2 * v + 1].empty()) {
            continue;
        }
        if (trySSR(v) != 0) {
            ZB_LOG_AS(mxpr, error, "doSSR2", "fail SSR = %d", v + 1);
            return false;
        }
    }
    return true;
}

}  // namespace mxpr
