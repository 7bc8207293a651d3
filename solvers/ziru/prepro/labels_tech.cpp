// Techniques on labels: binary core removal, subsumed label elimination and
// group-subsumed label elimination.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "core/services/log.h"
#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

namespace {

// Drops the polarity, so a positive and a negative label on the same objectives compare equal.
std::uint32_t objectiveSet(const ProblemInstance& in, int v) {
    return (in.labelMask[v] >> 16) | (in.labelMask[v] & 0xFFFFU);
}

// The literal whose soft clause carries the weight. Polarity 0 would also yield the negative
// literal, so callers rule it out first.
int labelLiteral(const ProblemInstance& in, int v) { return in.slabelPolarity(v) == 1 ? 2 * v : 2 * v + 1; }

}  // namespace

// ---------------------------------------------- blocked clause elimination

int Preprocessor::tryBCE(int l) {
    // A clause is blocked on l when each resolvent with a clause of the complement is a tautology:
    // {l, a} against {not l, not a} is such a pair. If the complement has no clauses, all clauses
    // of l qualify. Candidates are collected first because removal reorders the list being walked.
    vec<int> blocked;
    const vec<int>& others = instance.litClauses[l ^ 1];
    for (int c : instance.litClauses[l]) {
        const ClauseMP& C = instance.clauses[c];
        if (C.lits.empty()) continue;
        // Mark the complements of C's other literals; every clause of the
        // complement of l must hold a marked literal.
        const int stamp = nextLitStamp();
        for (int b : C.lits) {
            // l itself is left out: its complement sits in each clause of `others` and would count
            // as a hit every time.
            if (b != l) litMark[b ^ 1] = stamp;
        }
        bool isBlocked = true;
        for (int d : others) {
            bool hit = false;
            for (int x : instance.clauses[d].lits) {
                if (litMark[x] == stamp) {
                    hit = true;
                    break;
                }
            }
            if (!hit) {
                isBlocked = false;
                break;
            }
        }
        if (isBlocked) blocked.push_back(c);
    }
    for (int c : blocked) {
        trace.BCE(l, instance.clauses[c].lits);
        instance.removeClause(c);
    }
    log.removeClause(static_cast<int>(blocked.size()));
    return static_cast<int>(blocked.size());
}

int Preprocessor::doBCE() {
    log.startTechnique(Log::bce);
    if (!log.requestTime(Log::bce)) {
        log.stopTechnique(Log::bce);
        return 0;
    }
    vec<int> cands = instance.touchedList.getTouchedVariables("BCE");
    if (log.isTimeLimit()) sortByOccurrence(cands);
    int result = 0;
    const int k = opt.skipTechnique;
    // With many candidates, k random picks are tried first, and the full pass is dropped if they
    // remove nothing. For k = 20 and a constant of 5 this starts at 100 candidates. The "BCE"
    // reader has already moved on, so skipped variables come back only when touched again.
    if (k > 0 && cands.size() >= static_cast<std::size_t>(k) * static_cast<std::size_t>(opt.skipSkipConstant)) {
        int sum = 0;
        for (int i = 0; i < k && log.requestTime(Log::bce); ++i) {
            const int x = cands[static_cast<std::size_t>(rng.pick_vector_index(cands.size()))];
            if (instance.labelMask[x] == 0) {
                sum += tryBCE(2 * x + 1);
                sum += tryBCE(2 * x);
            }
        }
        if (sum == 0) {
            log.stopTechnique(Log::bce);
            return 0;
        }
        result = sum;
    }
    for (int x : cands) {
        if (!log.requestTime(Log::bce)) break;
        // Labels are no pivots here, since their lists also hold the soft clauses that carry the
        // weights.
        if (instance.labelMask[x] != 0) continue;
        result += tryBCE(2 * x + 1);
        result += tryBCE(2 * x);
    }
    log.stopTechnique(Log::bce);
    return result;
}

// Checks that BCE has nothing left to do. It is not a pure query: when it fails, tryBCE has
// already removed the clauses.
bool Preprocessor::doBCE2() {
    for (int l = 0; l < 2 * instance.vars; ++l) {
        if (instance.labelMask[l >> 1] != 0 || instance.isVarRemoved(l >> 1)) continue;
        if (tryBCE(l) != 0) {
            ZB_LOG_AS(mxpr, error, "doBCE2", "tryBCE != 0   (lit = %d)", l);
            return false;
        }
    }
    return true;
}

// ------------------------------------------ label extension over blocked clauses

int Preprocessor::tryLS(int l) {
    // Finds clauses that can take the complement of l as an extra literal. `claimed` starts with
    // those that already have it and grows by clauses blocked with respect to the unclaimed rest.
    // Each claim may make further clauses blocked, so the variables of a claimed clause go back on
    // the work list.
    const vec<int>& relaxed = instance.litClauses[l ^ 1];
    if (relaxed.empty()) return 0;
    std::unordered_set<int> claimed(relaxed.begin(), relaxed.end());
    vec<int> work;
    vec<char> pending(static_cast<std::size_t>(instance.vars), 0);
    auto addWork = [&](int c) {
        for (int x : instance.clauses[c].lits) {
            if (pending[x >> 1] == 0) {
                pending[x >> 1] = 1;
                work.push_back(x >> 1);
            }
        }
    };
    for (int c : relaxed) addWork(c);
    vec<std::pair<int, int>> additions;
    auto claimBlocked = [&](int m) {
        for (int c : instance.litClauses[m]) {
            if (claimed.count(c) != 0) continue;
            const int stamp = nextLitStamp();
            for (int b : instance.clauses[c].lits) {
                if (b != m) litMark[b ^ 1] = stamp;
            }
            bool blocked = true;
            for (int d : instance.litClauses[m ^ 1]) {
                // Claimed partners are ignored. If {m, a} has {not m, b} as its only partner and
                // that one is claimed, {m, a} counts as blocked.
                if (claimed.count(d) != 0) continue;
                bool hit = false;
                for (int x : instance.clauses[d].lits) hit = hit || litMark[x] == stamp;
                if (!hit) {
                    blocked = false;
                    break;
                }
            }
            if (!blocked) continue;
            claimed.insert(c);
            additions.emplace_back(c, m);
            addWork(c);
        }
    };
    while (!work.empty()) {
        const int g = work.back();
        work.pop_back();
        // Cleared before the two calls, so that a claim made on g can queue g again. The loop ends
        // because a requeue needs a new claim and no clause is claimed twice.
        pending[g] = 0;
        if (instance.labelMask[g] != 0) continue;
        claimBlocked(2 * g);
        claimBlocked(2 * g + 1);
    }
    // Literals are added only now: adding one earlier would grow the `relaxed` list and change the
    // clauses the tests above read. The trace gets each clause as it was before the addition.
    for (const auto& [c, m] : additions) {
        trace.LS(l ^ 1, m, instance.clauses[c].lits);
        instance.addLiteralToClause(l ^ 1, c, true);
    }
    // A negative count, since literals were added.
    log.removeLiteral(-static_cast<int>(additions.size()));
    return static_cast<int>(additions.size());
}

int Preprocessor::doLS() {
    // Repeats BCE until it finds nothing. It also returns 0 when refused time, so the loop cannot
    // hang on an exhausted budget.
    while (doBCE() != 0) {
    }
    log.startTechnique(Log::ls);
    if (!log.requestTime(Log::ls)) {
        log.stopTechnique(Log::ls);
        return 0;
    }
    const vec<int> vs = instance.touchedList.getTouchedVariables("LS");
    int count = 0;
    for (int v : vs) {
        if (instance.labelMask[v] == 0 || instance.isVarRemoved(v)) continue;
        if (!log.requestTime(Log::ls)) break;
        // Tries only the labelled side; a variable labelled in both polarities gets both calls.
        if (instance.slabelPolarity(v) != 2) count += tryLS(2 * v);
        if (instance.slabelPolarity(v) != 1) count += tryLS(2 * v + 1);
    }
    log.stopTechnique(Log::ls);
    return count;
}

// ------------------------------------------------------ binary core removal

bool Preprocessor::candidateBinary(int c) const {
    // Looks for a clause of two negated labels with the same objectives and equal weights. Such a
    // clause says that the two labels cannot both hold, so one of the weights is lost in any case.
    const ClauseMP& cl = instance.clauses[c];
    if (cl.lits.size() != 2) return false;
    const int d = cl.lits[0];
    const int e = cl.lits[1];
    if (objectiveSet(instance, d >> 1) != objectiveSet(instance, e >> 1)) return false;
    for (int x : {d, e}) {
        // An odd literal is the complement of a positive one, so 7 asks for variable 3 to be
        // labelled positively.
        const int want = (x & 1) != 0 ? 1 : 2;
        if (instance.slabelPolarity(x >> 1) != want) return false;
        // labelLitWeights below reads the first entry of this list, which therefore must exist.
        if (instance.litClauses[x ^ 1].empty()) return false;
    }
    return ProblemInstance::wEqual(instance.labelLitWeights(d ^ 1), instance.labelLitWeights(e ^ 1));
}

// Merges two labels joined by the binary clause c. Each other clause of x is paired with each
// other clause of y, and the union without x replaces both, so y alone stands for the pair. xin
// picks which one disappears. Until the first removeClause nothing is modified, so the early
// returns leave the instance as it was.
int Preprocessor::tryBCR(int c, int xin) {
    const ClauseMP& cl = instance.clauses[c];
    const int x = cl.lits[1] == xin ? cl.lits[1] : cl.lits[0];
    const int y = x == cl.lits[0] ? cl.lits[1] : cl.lits[0];
    auto& lc = instance.litClauses;
    if (lc[x].size() < 2 || lc[y].size() < 2 || lc[x ^ 1].size() != 1 || lc[y ^ 1].size() != 1) return 0;
    // The merged clauses may not outnumber the old ones. Lists of 3 and 3 give at most 2 * 2 = 4
    // against a bound of 6; lists of 5 and 5 give 16 against 10, which passes only if six or more
    // are tautologies.
    const std::size_t bound = lc[x].size() + lc[y].size();
    vec<vec<int>> fresh;
    vec<int> merged;
    for (int a : lc[x]) {
        if (a == c) continue;
        // Besides c, no clause may hold both literals.
        if (instance.clauses[a].contains(y)) return 0;
        for (int b : lc[y]) {
            if (b == c) continue;
            merged.clear();
            for (int l : instance.clauses[a].lits) {
                if (l != x) merged.push_back(l);
            }
            for (int l : instance.clauses[b].lits) {
                if (l != x) merged.push_back(l);
            }
            std::sort(merged.begin(), merged.end());
            merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
            bool taut = false;
            // After sorting, 2v and 2v+1 are neighbours, so one look at adjacent pairs finds a
            // tautology.
            for (std::size_t i = 1; i < merged.size() && !taut; ++i) taut = merged[i] == (merged[i - 1] ^ 1);
            if (taut) continue;
            if (fresh.size() >= bound) return 0;
            fresh.push_back(merged);
        }
    }
    // The only clause of this list, which holds the weight of the label being merged away.
    instance.removeClause(lc[x ^ 1][0]);
    vec<vec<int>> recorded;
    // A copy, because removeClause edits the list itself. The literals recorded below can still be
    // read after removal.
    const vec<int> xs = lc[x];
    for (int a : xs) {
        if (instance.clauseRemoved[a] == 0) {
            instance.removeClause(a);
            log.removeClause(1);
        }
        if (a != c) recorded.push_back(instance.clauses[a].lits);
    }
    const vec<int> ys = lc[y];
    for (int b : ys) {
        if (instance.clauseRemoved[b] == 0) {
            instance.removeClause(b);
            log.removeClause(1);
        }
    }
    for (const auto& f : fresh) {
        // The clause table may be reallocated here, so `cl` must not be used from this point on.
        // The literals are already sorted and unique, as addClause requires.
        instance.addClause(f, {});
        log.removeClause(-1);
    }
    log.removeLabel(1);
    // The weight of the surviving label, equal to the removed one by candidateBinary, is the part
    // that is lost in any case.
    trace.removeWeight(instance.clauses[lc[y ^ 1][0]].weights);
    trace.BCR(x, y, recorded);
    return 1;
}

int Preprocessor::doBCR() {
    log.startTechnique(Log::bcr);
    if (!log.requestTime(Log::bcr)) {
        log.stopTechnique(Log::bcr);
        return 0;
    }
    vec<int> cands = instance.touchedList.getTouchedVariables("BCR");
    if (log.isTimeLimit()) sortByOccurrence(cands);
    int count = 0;
    for (int v : cands) {
        if (instance.labelMask[v] == 0 || instance.slabelPolarity(v) == 0 || instance.isVarRemoved(v)) continue;
        if (!log.requestTime(Log::bcr)) break;
        const int L = labelLiteral(instance, v);
        if (instance.litClauses[L].size() > 1) continue;
        // Copied because tryBCR changes the list. One success ends the loop, as the label of v has
        // then been merged into its partner.
        const vec<int> list = instance.litClauses[L ^ 1];
        for (int c : list) {
            if (candidateBinary(c) && tryBCR(c, L ^ 1) == 1) {
                ++count;
                break;
            }
        }
    }
    log.stopTechnique(Log::bcr);
    return count;
}

// Checks that no merge is left, and also fails on a label with both polarities. A merge it finds
// has been carried out by the time it returns false.
bool Preprocessor::doBCR2() {
    for (int v = 0; v < instance.vars; ++v) {
        if (instance.labelMask[v] == 0 || instance.isVarRemoved(v)) continue;
        const int pol = instance.slabelPolarity(v);
        if (pol != 1 && pol != 2) {
            ZB_LOG_AS(mxpr, error, "doBCR2", "Failed slabelPolarity = %d, index = %d", pol, v);
            return false;
        }
        const int L = labelLiteral(instance, v);
        if (instance.litClauses[L].size() > 1) continue;
        const vec<int> list = instance.litClauses[L ^ 1];
        for (int c : list) {
            if (candidateBinary(c) && tryBCR(c, L ^ 1) == 1) {
                ZB_LOG_AS(mxpr, error, "doBCR2", "Failed BCR! Index = %d", v);
                return false;
            }
        }
    }
    return true;
}

// ------------------------------------------------ subsumed label elimination

int Preprocessor::trySLE(int u1, int u2) {
    // Compares the clauses that the two labels relax. If all clauses relaxed by u1 are also
    // relaxed by u2, and u2 weighs no more in each objective, giving up u2 serves at least as
    // well, so u1 can be fixed to hold. With sets {3, 8} and {3, 5, 8} and weights 4 and 4, u1 is
    // fixed.
    const int L1 = labelLiteral(instance, u1);
    const int L2 = labelLiteral(instance, u2);
    for (int L : {L1, L2}) {
        // Each label literal may occur in one clause only, or the clause sets would not tell the
        // whole effect.
        if (instance.litClauses[L].size() != 1) return 0;
    }
    vec<int> B1 = instance.litClauses[L1 ^ 1];
    vec<int> B2 = instance.litClauses[L2 ^ 1];
    const vec<weight_t> W1 = instance.labelLitWeights(L1);
    const vec<weight_t> W2 = instance.labelLitWeights(L2);
    // Set inclusion by sorting; the same answers as a search per element.
    std::sort(B1.begin(), B1.end());
    std::sort(B2.begin(), B2.end());
    const bool sub12 = std::includes(B2.begin(), B2.end(), B1.begin(), B1.end());
    const bool sub21 = std::includes(B1.begin(), B1.end(), B2.begin(), B2.end());
    auto fix = [&](int u) {
        // The value is the one that makes the label literal true.
        const int r = setVariable(u, instance.slabelPolarity(u) == 1);
        log.removeClause(r);
        log.removeLabel(1);
        return 1;
    };
    // If both directions apply, u1 is the one fixed.
    if (sub12 && ProblemInstance::wDominates(W1, W2)) return fix(u1);
    if (sub21 && ProblemInstance::wDominates(W2, W1)) return fix(u2);
    return 0;
}

int Preprocessor::doSLE() {
    log.startTechnique(Log::sle);
    if (!log.requestTime(Log::sle)) {
        log.stopTechnique(Log::sle);
        return 0;
    }
    vec<int> vs = instance.touchedList.getTouchedVariables("SLE");
    if (log.isTimeLimit()) sortByOccurrence(vs);
    int count = 0;
    for (int u : vs) {
        const int pol = instance.slabelPolarity(u);
        if (instance.labelMask[u] == 0 || (pol != 1 && pol != 2) || instance.isVarRemoved(u)) continue;
        if (!log.requestTime(Log::sle)) break;
        // No clause needs the variable to be false, so it takes the value true without a
        // comparison; the next test mirrors this.
        if (instance.litClauses[2 * u + 1].empty()) {
            setVariable(u, true);
            ++count;
            continue;
        }
        if (instance.litClauses[2 * u].empty()) {
            setVariable(u, false);
            ++count;
            continue;
        }
        // A success changes the lists and makes the copies below stale, so the scan starts over.
        // It ends when u is gone or a full pass finds nothing.
        for (bool again = true; again;) {
            again = false;
            if (instance.labelMask[u] == 0 || instance.isVarRemoved(u)) break;
            const int L = labelLiteral(instance, u);
            const vec<int> list = instance.litClauses[L ^ 1];
            for (std::size_t i = 0; i < list.size() && !again; ++i) {
                const vec<int> lits = instance.clauses[list[i]].lits;
                for (int x : lits) {
                    const int t = x >> 1;
                    if (t == u || objectiveSet(instance, t) != objectiveSet(instance, u)) continue;
                    // x must be the complement of t's label literal: an odd x asks for polarity 1,
                    // an even x for polarity 2.
                    if (instance.slabelPolarity(t) != 2 - (x & 1)) continue;
                    if (trySLE(u, t) == 1) {
                        ++count;
                        again = true;
                        break;
                    }
                }
            }
        }
    }
    log.stopTechnique(Log::sle);
    return count;
}

// Tries all ordered pairs within an objective set, whereas doSLE only compares labels that share a
// clause. As with the other checks, a hit has already been applied when it is reported.
bool Preprocessor::doSLE2() {
    std::map<std::uint32_t, vec<int>> groups;
    for (int u = 0; u < instance.vars; ++u) {
        const int pol = instance.slabelPolarity(u);
        if (instance.labelMask[u] != 0 && (pol == 1 || pol == 2) && !instance.isVarRemoved(u)) {
            groups[objectiveSet(instance, u)].push_back(u);
        }
    }
    for (const auto& [g, members] : groups) {
        for (int x : members) {
            for (int y : members) {
                if (x == y || instance.isVarRemoved(x) || instance.isVarRemoved(y)) continue;
                if (instance.slabelPolarity(x) == 0 || instance.slabelPolarity(y) == 0) continue;
                if (trySLE(x, y) == 1) {
                    ZB_LOG_AS(mxpr, error, "doSLE2", "fail SLE = %d, %d", x + 1, y + 1);
                    return false;
                }
            }
        }
    }
    return true;
}

// ------------------------------------------ group-subsumed label elimination

namespace {

// Bounded search for a choice of at most `budget` total weight that meets
// every set, with an explicit stack instead of recursion.
bool groupSearch(const vec<vec<int>>& sets, const vec<weight_t>& weights,
                 weight_t budget, std::uint64_t steps, int tries) {
    // Set members are indices into weights. A false result can also mean that the steps or tries
    // ran out, so it does not prove that no choice exists.
    if (sets.empty()) return true;
    vec<int> chosen(weights.size(), 0);
    bool found = false;
    struct frame {
        std::size_t set;     // set whose members are being tried
        std::size_t member;  // next member to try
        int picked;          // member currently chosen at this frame, -1 none
        weight_t budget;     // budget on entry
    };
    vec<frame> stack;
    // Each affordable member of the first set starts its own search with a fresh step allowance,
    // and up to tries + 1 of them are examined. Example: sets {0, 1}, {1, 2}, {0, 2}, weights 2,
    // 3, 2 and budget 4. Choosing 0 leaves 2, member 1 is too dear, member 2 fits, and the third
    // set is met already.
    for (int x : sets[0]) {
        if (weights[static_cast<std::size_t>(x)] > budget) continue;
        chosen[static_cast<std::size_t>(x)] = 1;
        std::uint64_t counter = steps;
        // Descend from set 1 with the remaining budget.
        stack.clear();
        weight_t rest = budget - weights[static_cast<std::size_t>(x)];
        std::size_t depth = 1;
        for (;;) {
            // Walk forward from `depth` over sets that already hold a chosen member.
            bool stop = false;
            bool branch = false;
            std::size_t i = depth;
            for (; i < sets.size(); ++i) {
                // Once the counter is used up, later walks over remaining sets stop at once while
                // the open frames run out.
                if (counter == 0) {
                    stop = true;
                    break;
                }
                --counter;
                if (sets[i].empty()) {
                    stop = true;
                    break;
                }
                bool has = false;
                for (int m : sets[i]) has = has || chosen[static_cast<std::size_t>(m)] != 0;
                if (has) continue;
                // A frame opens only for a set with no chosen member. What it picks is therefore
                // not picked by an outer frame, and clearing it later disturbs no outer choice.
                stack.push_back({i, 0, -1, rest});
                branch = true;
                break;
            }
            // The walk passed the last set, so all are met. The flag stays set while the remaining
            // frames unwind and clear their picks.
            if (!stop && !branch) found = true;
            // Advance the innermost open frame to its next affordable member.
            bool descended = false;
            while (!stack.empty()) {
                frame& f = stack.back();
                if (f.picked >= 0) chosen[static_cast<std::size_t>(f.picked)] = 0;
                f.picked = -1;
                while (f.member < sets[f.set].size() &&
                       weights[static_cast<std::size_t>(sets[f.set][f.member])] > f.budget) {
                    ++f.member;
                }
                if (f.member >= sets[f.set].size()) {
                    stack.pop_back();
                    continue;
                }
                const int m = sets[f.set][f.member++];
                f.picked = m;
                chosen[static_cast<std::size_t>(m)] = 1;
                rest = f.budget - weights[static_cast<std::size_t>(m)];
                depth = f.set + 1;
                descended = true;
                break;
            }
            if (!descended) break;
        }
        chosen[static_cast<std::size_t>(x)] = 0;
        if (found || tries < 1) break;
        --tries;
    }
    return found;
}

}  // namespace

int Preprocessor::tryGSLE(int c, int k) {
    // c is the complement of the label literal l. Tries to show that other labels on objective k,
    // of total weight at most w, can cover all clauses containing c; then u can be fixed so that l
    // holds. A first cheap pass gives up if some clause has no candidate at all.
    const int u = c >> 1;
    const int l = c ^ 1;
    const weight_t w = instance.labelWeight(u, k);
    const std::uint32_t only = std::uint32_t{1} << k;
    auto qualifies = [&](int o) {
        return o != c && instance.isLitLabel(o ^ 1, k) && instance.labelWeight(o >> 1, k) <= w &&
               objectiveSet(instance, o >> 1) == only;
    };
    const vec<int>& list = instance.litClauses[c];
    for (int cl : list) {
        bool any = false;
        for (int o : instance.clauses[cl].lits) any = any || qualifies(o);
        if (!any) return 0;
    }
    vec<vec<int>> sets;
    for (int cl : list) {
        vec<int> s;
        for (int o : instance.clauses[cl].lits) {
            if (!qualifies(o)) continue;
            const vec<int>& ol = instance.litClauses[o ^ 1];
            bool ok = true;
            // Giving up label o makes its literal false, which could break the clauses that
            // contain it. Entry 0 is skipped as its soft clause; the others must contain l, which
            // becomes true when u is fixed.
            for (std::size_t i = 1; i < ol.size() && ok; ++i) {
                const vec<int>& lits = instance.clauses[ol[i]].lits;
                ok = std::binary_search(lits.begin(), lits.end(), l);
            }
            if (ok) s.push_back(o >> 1);
        }
        if (s.empty()) return 0;
        sets.push_back(std::move(s));
    }
    // A clause with one candidate leaves no choice. The set counts a label forced by several
    // clauses only once.
    std::set<int> forced;
    for (const auto& s : sets) {
        if (s.size() == 1) forced.insert(s[0]);
    }
    weight_t forcedWeight = 0;
    for (int f : forced) forcedWeight += instance.labelWeight(f, k);
    // Also keeps the unsigned subtraction w - forcedWeight below from wrapping.
    if (forcedWeight > w) return 0;
    vec<vec<int>> rest;
    std::size_t T = 0;
    for (const auto& s : sets) {
        if (s.size() < 2) continue;
        bool hasForced = false;
        for (int m : s) hasForced = hasForced || forced.count(m) != 0;
        // A forced label already covers this clause, so the search need not see it.
        if (hasForced) continue;
        T += s.size();
        rest.push_back(s);
    }
    // Small sets first, so that the search branches least near the root.
    std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    vec<int> table;
    for (const auto& s : rest) table.insert(table.end(), s.begin(), s.end());
    std::sort(table.begin(), table.end());
    table.erase(std::unique(table.begin(), table.end()), table.end());
    vec<weight_t> weights(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) weights[i] = instance.labelWeight(table[i], k);
    for (auto& s : rest) {
        // Maps variables to dense indices: with table {4, 9, 12}, variable 9 becomes 1.
        for (int& m : s) m = static_cast<int>(std::lower_bound(table.begin(), table.end(), m) - table.begin());
    }
    vec<int> counts(table.size(), 0);
    // Runs from the last set to the first, so counts holds the occurrences in this set and those
    // after it. Members are ordered by weight per set covered: weight 6 in three sets (2 each)
    // comes before weight 4 in one. Each count is at least 1 when used as a divisor.
    for (std::size_t i = rest.size(); i-- > 0;) {
        for (int m : rest[i]) ++counts[static_cast<std::size_t>(m)];
        std::sort(rest[i].begin(), rest[i].end(), [&](int a, int b) {
            return static_cast<double>(weights[static_cast<std::size_t>(a)]) / counts[static_cast<std::size_t>(a)] <
                   static_cast<double>(weights[static_cast<std::size_t>(b)]) / counts[static_cast<std::size_t>(b)];
        });
    }
    // Four sets of 15 members give T = 60, capped at 10 * 4 = 40 steps.
    const std::uint64_t steps = std::min<std::uint64_t>(T, 10 * rest.size());
    if (!groupSearch(rest, weights, w - forcedWeight, steps, opt.GSLE_tries)) return 0;
    const std::uint32_t m = instance.labelMask[u];
    const bool pos = ((m >> k) & 1U) != 0 && ((m >> (16 + k)) & 1U) == 0;
    const int r = setVariable(u, pos);
    log.removeClause(r);
    log.removeLabel(1);
    return 1;
}

int Preprocessor::tryGSLEvar(int u, int k) {
    const std::uint32_t m = instance.labelMask[u];
    const bool lo = ((m >> k) & 1U) != 0;
    const bool hi = ((m >> (16 + k)) & 1U) != 0;
    // 1 is positive only and 3 both polarities; the rest falls to 2. With one polarity and no
    // clause on the opposite literal, the label is fixed at once without a search.
    const int p = lo && hi ? 3 : (lo ? 1 : 2);
    if (p == 2 && instance.litClauses[2 * u].empty()) {
        setVariable(u, false);
        return 1;
    }
    if (p == 1 && instance.litClauses[2 * u + 1].empty()) {
        setVariable(u, true);
        return 1;
    }
    return tryGSLE(p == 1 ? 2 * u + 1 : 2 * u, k);
}

int Preprocessor::doGSLE() {
    log.startTechnique(Log::gsle);
    if (!log.requestTime(Log::gsle)) {
        log.stopTechnique(Log::gsle);
        return 0;
    }
    vec<int> vs = instance.touchedList.getTouchedVariables("GSLE");
    if (log.isTimeLimit()) sortByOccurrence(vs);
    int count = 0;
    const int skip = opt.skipTechnique;
    // Samples as doBCE does, but once per objective. A pick counts only if its variable is
    // labelled on exactly that objective, and successes here stay in the total for the full pass.
    if (skip > 0 && vs.size() >= static_cast<std::size_t>(skip) * static_cast<std::size_t>(opt.skipSkipConstant)) {
        if (instance.objectives == 0) {
            log.stopTechnique(Log::gsle);
            return 0;
        }
        for (int k = 0; k < instance.objectives && log.requestTime(Log::gsle); ++k) {
            for (int i = 0; i < skip && log.requestTime(Log::gsle); ++i) {
                const int u = vs[static_cast<std::size_t>(rng.pick_vector_index(vs.size()))];
                if (objectiveSet(instance, u) == (std::uint32_t{1} << k) && !instance.isVarRemoved(u)) {
                    count += tryGSLEvar(u, k);
                }
            }
        }
        if (count == 0) {
            log.stopTechnique(Log::gsle);
            return 0;
        }
    }
    for (int u : vs) {
        // Exactly one mask bit is required, which rules out several objectives as well as both
        // polarities of one, so labelObjective below has a single objective to find.
        if (instance.labelObjectives(u) != 1 || instance.isVarRemoved(u)) continue;
        if (!log.requestTime(Log::gsle)) break;
        count += tryGSLEvar(u, instance.labelObjective(u));
    }
    log.stopTechnique(Log::gsle);
    return count;
}

bool Preprocessor::doGSLE2() {
    vec<int> vs;
    for (int u = 0; u < instance.vars; ++u) {
        if (instance.labelObjectives(u) == 1 && !instance.isVarRemoved(u)) vs.push_back(u);
    }
    for (int u : vs) {
        if (instance.isVarRemoved(u) || instance.labelObjectives(u) != 1) continue;
        const int k = instance.labelObjective(u);
        const bool p1 = ((instance.labelMask[u] >> k) & 1U) != 0;
        // Calls tryGSLE directly, so a label whose opposite literal has no clauses also counts as
        // a miss: with nothing to cover, the search succeeds trivially.
        if (tryGSLE(p1 ? 2 * u + 1 : 2 * u, k) != 0) {
            ZB_LOG_AS(mxpr, error, "doGSLE2", "fail GSLE = %d", u + 1);
            return false;
        }
    }
    return true;
}

}  // namespace mxpr
