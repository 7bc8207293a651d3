// Bounded variable elimination and the gate search that narrows it.
#include <algorithm>
#include <map>
#include <set>

#include "core/services/log.h"
#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

// Removes non-label variables by replacing their clauses with resolvents while the clause count
// stays within a limit. doBVE picks candidates and passes them to tryBVE2, which asks tryBVEGE for
// a gate, a few clauses that define the variable, and hands gate and limit to eliminate. tryBVEGE
// tries XOR, then AND/OR in both polarities, then if-then-else, and reports clause indices.
// Literal 2 * v is the positive and 2 * v + 1 the negative one, so x >> 1 gives the variable and x
// ^ 1 the complement. The merge and the binary searches need clause literals in ascending order.
bool Preprocessor::getBVEHash(const vec<int>& clauses, int v, int flip,
                              vec<std::uint64_t>& out) const {
    out.resize(clauses.size(), 0);
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        for (int l : instance.clauses[clauses[i]].lits) {
            if ((l >> 1) != v) out[i] |= std::uint64_t{1} << ((static_cast<unsigned>(l ^ flip)) & 63U);
        }
    }
    return !out.empty();
}

namespace {

// The resolvent of p and n on v: both ascending, v's literals left out.
void resolve(const vec<int>& p, const vec<int>& n, int v, vec<int>& out) {
    // A literal found in both clauses advances both indices and comes out once, so the result
    // stays ascending. With v = 0, {0, 4, 6} and {1, 4, 9} give {4, 6, 9}.
    out.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < p.size() || j < n.size()) {
        int x;
        if (j >= n.size() || (i < p.size() && p[i] < n[j])) {
            x = p[i++];
        } else if (i >= p.size() || n[j] < p[i]) {
            x = n[j++];
        } else {
            x = p[i++];
            ++j;
        }
        if ((x >> 1) != v) out.push_back(x);
    }
}

}  // namespace

// Eliminates v when its non-tautological resolvents (only gate against
// non-gate pairs when a gate is given) number at most `bound`. Tautologies
// are found with a mark array over the positive clause's literals, so the
// count is known before any resolvent is built.
static int eliminate(Preprocessor& pp, int v, long long bound, const vec<int>& gate, bool& done,
                     vec<int>& mark, int& stamp) {
    ProblemInstance& in = pp.instance;
    // Both lists are copied because P and N are still read while clauses are being removed and
    // added below.
    const vec<int> P = in.litClauses[2 * v];
    const vec<int> N = in.litClauses[2 * v + 1];
    auto isGate = [&](int c) { return std::find(gate.begin(), gate.end(), c) != gate.end(); };
    const bool gateMode = !gate.empty();
    vec<std::pair<int, int>> pairs;
    if (mark.size() < in.litClauses.size()) mark.resize(in.litClauses.size(), 0);
    for (int p : P) {
        // A new stamp for each positive clause makes the marks of the previous one stale without
        // clearing the array.
        ++stamp;
        for (int x : in.clauses[p].lits) mark[static_cast<std::size_t>(x)] = stamp;
        const bool gp = gateMode && isGate(p);
        for (int n : N) {
            // The gate defines v, so resolving gate clauses with non-gate clauses is enough; pairs
            // from the same side add nothing that does not already follow.
            if (gateMode && gp == isGate(n)) continue;
            bool taut = false;
            for (int x : in.clauses[n].lits) {
                if ((x >> 1) != v && mark[static_cast<std::size_t>(x ^ 1)] == stamp) {
                    taut = true;
                    break;
                }
            }
            if (taut) continue;
            // Tested before the pair is stored, so exactly `bound` resolvents still pass and the
            // next one gives up. The instance has not been touched yet, so there is nothing to
            // undo.
            if (static_cast<long long>(pairs.size()) >= bound) {
                done = false;
                return 0;
            }
            pairs.emplace_back(p, n);
        }
    }
    // The resolvents have to be built while the parent clauses are still in place, as the removals
    // come next.
    vec<vec<int>> resolvents(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        resolve(in.clauses[pairs[i].first].lits, in.clauses[pairs[i].second].lits, v, resolvents[i]);
    }
    vec<vec<int>> recorded;
    // The trace receives the literals of the clauses holding the negative literal, so they are
    // copied out before those clauses go.
    for (int n : N) recorded.push_back(in.clauses[n].lits);
    for (int c : P) in.removeClause(c);
    for (int c : N) in.removeClause(c);
    for (const auto& r : resolvents) in.addClause(r, {});
    pp.trace.BVE(v, recorded);
    pp.log.removeVariable(1);
    const int removed = static_cast<int>(P.size() + N.size());
    // The logged number is negative when more resolvents were added than clauses removed, which a
    // positive grow limit permits.
    pp.log.removeClause(removed - static_cast<int>(resolvents.size()));
    done = true;
    return removed - static_cast<int>(resolvents.size());
}

int Preprocessor::tryBVE2(int v) {
    long long bound = std::min(BVElocalGrowLimit, BVEglobalGrowLimit);
    vec<int> gate;
    if (opt.BVEgate && tryBVEGE(v, gate) && !gate.empty()) {
        ++log.gateCount;
    } else {
        // eliminate takes an empty gate to mean that there is none, so a failed search must not
        // leave indices behind.
        gate.clear();
    }
    // The limits speak of growth, so the occurrence count is added to get a cap on resolvents: a
    // limit of 2 with occ(v) = 5 accepts up to 7.
    bound += static_cast<long long>(occ(v));
    bool done = false;
    nextLitStamp();
    const int delta = eliminate(*this, v, bound, gate, done, litMark, litStamp);
    if (!done) return 0;
    // delta is clauses removed minus resolvents added, so a shrinking elimination raises the
    // global allowance and a growing one uses it up: 5 clauses replaced by 7 resolvents lower it
    // by 2.
    BVEglobalGrowLimit += delta;
    return 1;
}

// The plain variant without gate search or growth allowance: at most occ(v) resolvents are
// accepted, and BVEglobalGrowLimit is neither read nor changed.
int Preprocessor::tryBVE(int v) {
    bool done = false;
    nextLitStamp();
    eliminate(*this, v, static_cast<long long>(occ(v)), {}, done, litMark, litStamp);
    return done ? 1 : 0;
}

int Preprocessor::doBVE() {
    log.startTechnique(Log::bve);
    if (!log.requestTime(Log::bve)) {
        log.stopTechnique(Log::bve);
        return 0;
    }
    vec<int> cands = instance.touchedList.getTouchedVariables("BVE");
    if (log.isTimeLimit()) sortByOccurrence(cands);
    if (opt.BVEsortMaxFirst) std::sort(cands.begin(), cands.end(), [&](int a, int b) { return occ(a) > occ(b); });
    int result = 0;
    // Checked again right before each attempt, because earlier eliminations change the occurrences
    // of the variables that remain.
    auto eligible = [&](int v) { return instance.labelMask[v] == 0 && occ(v) != 0; };
    const int k = opt.skipTechnique;
    // With many candidates, k random ones are tried first, and if none can be eliminated the whole
    // pass is skipped. For k = 20 and a skip constant of 10 this needs at least 200 candidates.
    if (k > 0 && cands.size() >= static_cast<std::size_t>(k) * static_cast<std::size_t>(opt.skipSkipConstant)) {
        int sum = 0;
        for (int i = 0; i < k && log.requestTime(Log::bve); ++i) {
            const int v = cands[static_cast<std::size_t>(rng.pick_vector_index(cands.size()))];
            if (eligible(v)) sum += tryBVE2(v);
        }
        if (sum == 0) {
            log.stopTechnique(Log::bve);
            return 0;
        }
        result = sum;
    }
    // The full pass also covers the sampled variables; its count is added to what sampling
    // achieved.
    for (int v : cands) {
        if (!log.requestTime(Log::bve)) break;
        if (eligible(v)) result += tryBVE2(v);
    }
    log.stopTechnique(Log::bve);
    return result;
}

// Checks that no non-label variable is left that tryBVE can eliminate. The test is not read-only:
// when it fails, the offending variable has already been eliminated from the instance.
bool Preprocessor::doBVE2() {
    for (int v = 0; v < instance.vars; ++v) {
        if (instance.labelMask[v] != 0 || occ(v) == 0) continue;
        if (tryBVE(v) != 0) {
            ZB_LOG_AS(mxpr, error, "doBVE2", "fail BVE = %d", v + 1);
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ gates

bool Preprocessor::tryBVEGE(int v, vec<int>& gate) {
    // The partners are the other literals of the binary clauses of v, kept per sign. Those found
    // beside the negative literal serve the search for long clauses with the positive one, and the
    // reverse.
    std::set<int> negPartners;
    std::set<int> posPartners;
    auto other = [&](const ClauseMP& c) { return (c.lits[0] >> 1) == v ? c.lits[1] : c.lits[0]; };
    for (int c : instance.litClauses[2 * v + 1]) {
        if (instance.clauses[c].lits.size() == 2) negPartners.insert(other(instance.clauses[c]));
    }
    for (int c : instance.litClauses[2 * v]) {
        if (instance.clauses[c].lits.size() == 2) posPartners.insert(other(instance.clauses[c]));
    }
    gate.clear();
    if (searchXor(v, gate) && !gate.empty()) return true;
    std::uint64_t best = 0;
    // Copying out of a set leaves the partners ascending and distinct, as the binary search in
    // searchAndOr requires.
    const vec<int> neg(negPartners.begin(), negPartners.end());
    const vec<int> pos(posPartners.begin(), posPartners.end());
    if (searchAndOr(2 * v, best, neg, gate) && best != 0) return true;
    best = 0;
    if (searchAndOr(2 * v + 1, best, pos, gate) && best != 0) return true;
    if (searchITE(v, gate) && !gate.empty()) return true;
    gate.clear();
    return false;
}

bool Preprocessor::searchAndOr(int a, std::uint64_t& best, const vec<int>& partners,
                               vec<int>& gate) {
    gate.clear();
    for (int c : instance.litClauses[a]) {
        const ClauseMP& C = instance.clauses[c];
        // A gate needs a clause with at least two inputs, and once one is found only a strictly
        // shorter clause can replace it.
        if (C.lits.size() < 3 || (best != 0 && C.lits.size() - 1 >= best)) continue;
        bool all = true;
        for (int x : C.lits) {
            // Each input x needs the binary clause (¬a ∨ ¬x). For a = 0 and the clause {0, 4, 6},
            // the partners must include 5 and 7, which makes a equivalent to ¬4 ∧ ¬6.
            if (x != a && !std::binary_search(partners.begin(), partners.end(), x ^ 1)) {
                all = false;
                break;
            }
        }
        if (!all) continue;
        best = C.lits.size() - 1;
        gate.clear();
        gate.push_back(c);
        for (int b : instance.litClauses[a ^ 1]) {
            const ClauseMP& B = instance.clauses[b];
            if (B.lits.size() != 2) continue;
            const int o = B.lits[0] == (a ^ 1) ? B.lits[1] : B.lits[0];
            // Collects the binary clauses whose other literal is the complement of an input; for
            // the clause {0, 4, 6} these are {1, 5} and {1, 7}.
            if (std::binary_search(C.lits.begin(), C.lits.end(), o ^ 1)) gate.push_back(b);
        }
    }
    return !gate.empty();
}

bool Preprocessor::searchITE(int v, vec<int>& gate) {
    auto ternary = [&](int l) {
        int n = 0;
        for (int c : instance.litClauses[l]) n += instance.clauses[c].lits.size() == 3 ? 1 : 0;
        return n;
    };
    // An if-then-else gate takes two ternary clauses of each sign, so a cheap count avoids
    // building the tables in vain.
    if (ternary(2 * v) < 2 || ternary(2 * v + 1) < 2) {
        gate.clear();
        return false;
    }
    using table = std::map<int, std::map<int, int>>;
    auto build = [&](int l) {
        table t;
        for (int c : instance.litClauses[l]) {
            const ClauseMP& C = instance.clauses[c];
            if (C.lits.size() != 3) continue;
            int o[2];
            int k = 0;
            for (int x : C.lits) {
                if ((x >> 1) != v && k < 2) o[k++] = x;
            }
            if (k != 2) continue;
            // Each ternary clause is entered under both of its other literals, so that either can
            // act as the condition.
            t[o[0]][o[1]] = c;
            t[o[1]][o[0]] = c;
        }
        return t;
    };
    const table A = build(2 * v);
    const table B = build(2 * v + 1);
    // Looks for (v ∨ c ∨ x) together with (¬v ∨ c ∨ ¬x), which fix v to ¬x whenever c is false.
    // Both results stay -1 when there is no such pair.
    auto match = [&](int c, int& r1, int& r2) {
        r1 = r2 = -1;
        auto ia = A.find(c);
        auto ib = B.find(c);
        if (ia == A.end() || ib == B.end()) return;
        for (const auto& [x, idx] : ia->second) {
            auto jb = ib->second.find(x ^ 1);
            if (jb != ib->second.end()) {
                r1 = idx;
                r2 = jb->second;
            }
        }
    };
    for (const auto& entry : A) {
        int r1 = -1;
        int r2 = -1;
        match(entry.first, r1, r2);
        if (r1 == -1) continue;
        int r3 = -1;
        int r4 = -1;
        // The complementary condition must fix v as well. With v = 0, {0, 2, 4} and {1, 2, 5}
        // cover one branch, {0, 3, 6} and {1, 3, 7} the other.
        match(entry.first ^ 1, r3, r4);
        if (r3 >= 0) {
            gate = {r1, r2, r3, r4};
            return true;
        }
    }
    gate.clear();
    return false;
}

bool Preprocessor::searchXor(int v, vec<int>& gate) {
    const vec<int>& P = instance.litClauses[2 * v];
    const vec<int>& N = instance.litClauses[2 * v + 1];
    gate.clear();
    if (P.size() < 2 || N.size() < 2) return false;
    const std::size_t m = std::min(P.size(), N.size());
    // L becomes the largest clause size worth looking at: an XOR over s variables has 2^(s-2)
    // clauses for each sign of v. With m = 4 the loop stops at L = 4, with m = 3 at L = 3.
    std::size_t L = 3;
    while ((std::size_t{1} << (L - 1)) <= m) ++L;
    std::map<std::size_t, std::map<int, std::size_t>> countP;
    std::map<std::size_t, std::map<int, std::size_t>> countN;
    auto takes = [&](int c) {
        const std::size_t s = instance.clauses[c].lits.size();
        return s >= 3 && s <= L;
    };
    for (int c : P) {
        if (!takes(c)) continue;
        for (int x : instance.clauses[c].lits) ++countP[instance.clauses[c].lits.size()][x];
    }
    for (int c : N) {
        if (!takes(c)) continue;
        for (int x : instance.clauses[c].lits) ++countN[instance.clauses[c].lits.size()][x];
    }
    vec<std::pair<vec<int>, int>> cands;
    for (const vec<int>* list : {&P, &N}) {
        for (int c : *list) {
            if (!takes(c)) continue;
            const ClauseMP& C = instance.clauses[c];
            // Within one sign of v, each other literal of an XOR occurs in half of the 2^(s-2)
            // clauses, so a clause with a rarer literal cannot belong to one.
            const std::size_t need = std::size_t{1} << (C.lits.size() - 3);
            bool ok = true;
            vec<int> vs;
            for (int x : C.lits) {
                if ((x >> 1) == v) continue;
                if (countP[C.lits.size()][x] < need || countN[C.lits.size()][x] < need) {
                    ok = false;
                    break;
                }
                vs.push_back(x >> 1);
            }
            if (ok) cands.emplace_back(vs, c);
        }
    }
    // Sorting brings clauses over the same variables together, and each such group is then
    // examined as one possible XOR.
    std::sort(cands.begin(), cands.end());
    for (std::size_t s = 0; s < cands.size();) {
        std::size_t e = s;
        while (e < cands.size() && cands[e].first == cands[s].first) ++e;
        const vec<int>& vs = cands[s].first;
        const std::size_t n = vs.size();
        if (e - s >= (std::size_t{1} << n)) {
            vec<int> lists[4];
            for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask) {
                // A slot is chosen by the sign of v (2 when positive) plus the parity of the
                // negated literals. Clauses with the same signs land in the same slot and are
                // counted once.
                int slot[4] = {-1, -1, -1, -1};
                bool any = false;
                for (std::size_t g = s; g < e; ++g) {
                    const ClauseMP& C = instance.clauses[cands[g].second];
                    bool matches = true;
                    bool positive = false;
                    int negs = 0;
                    std::size_t j = 0;
                    for (int x : C.lits) {
                        if ((x >> 1) == v) {
                            positive = (x & 1) == 0;
                            negs += x & 1;
                            continue;
                        }
                        negs += x & 1;
                        const bool wantPos = ((mask >> j) & 1U) != 0;
                        if (wantPos != ((x & 1) == 0)) matches = false;
                        ++j;
                    }
                    if (!matches) continue;
                    any = true;
                    slot[(positive ? 2 : 0) + (negs & 1)] = cands[g].second;
                }
                // A sign pattern of the other variables without a clause rules out both parities,
                // so the group is dropped.
                if (!any) break;
                for (int q = 0; q < 4; ++q) {
                    if (slot[q] != -1) lists[q].push_back(slot[q]);
                }
            }
            // Of the 2^n patterns, half go with v and half with ¬v for a given parity. For n = 2
            // an even gate is (v ∨ a ∨ b), (v ∨ ¬a ∨ ¬b), (¬v ∨ ¬a ∨ b) and (¬v ∨ a ∨ ¬b), two in
            // each list.
            const std::size_t half = std::size_t{1} << (n - 1);
            if (lists[0].size() == half && lists[2].size() == half) {
                gate = lists[0];
                gate.insert(gate.end(), lists[2].begin(), lists[2].end());
                return true;
            }
            if (lists[1].size() == half && lists[3].size() == half) {
                gate = lists[1];
                gate.insert(gate.end(), lists[3].begin(), lists[3].end());
                return true;
            }
        }
        s = e;
    }
    gate.clear();
    return false;
}

}  // namespace mxpr
