// Probing: each live variable is propagated both ways on the SAT solver of
// the hard clauses. A literal whose propagation conflicts is fixed false,
// a literal implied by both probes is fixed true, and literals found
// equivalent to the probed variable are substituted by one representative.
#include <algorithm>
#include <bit>
#include <set>

#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

namespace {

// doFLE drives the pass: it goes round the variables from flePosition, touched ones first, until
// all are visited or time runs out. For each, one overload of tryFLE probes a single literal and
// either fixes it or returns the sorted list of what it implies; the other compares the lists of
// both signs. testBinaryRedundancy then looks for redundant binary clauses, which can turn one-way
// implications into equivalences or fixed values. Units and binary clauses found on the way go to
// satSolver as well as to the instance. handleEqLits finally merges the literals collected as
// equivalent.
bool sortedHas(const vec<int>& lits, int l) { return std::binary_search(lits.begin(), lits.end(), l); }

}  // namespace

// Returns true when l was fixed false, in which case `implied` is of no further use. Otherwise
// `implied` is sorted, free of removed variables and contains l itself, which the callers' binary
// searches build on.
bool Preprocessor::tryFLE(int l, vec<int>& implied, bool useRLE) {
    vec<int> assumption{l};
    auto fixFalse = [&]() {
        if (instance.labelMask[static_cast<std::size_t>(l >> 1)] != 0) {
            log.removeLabel(1);
        } else {
            log.removeVariable(1);
        }
        satSolver->addClause1(l ^ 1);
        // The value is the one that makes l false: false for an even literal, true for an odd one.
        const int n = setVariable(l >> 1, (l & 1) != 0);
        log.removeClause(n);
    };
    if (!satSolver->propagate(assumption, implied, 2)) {
        stats["FLE_FLE_success"] += 1;
        fixFalse();
        return true;
    }
    implied.erase(std::remove_if(implied.begin(), implied.end(), [&](int x) { return instance.isVarRemoved(x >> 1); }),
                  implied.end());
    if (std::find(implied.begin(), implied.end(), l) == implied.end()) implied.push_back(l);
    std::sort(implied.begin(), implied.end());
    // If every clause with l also holds another literal implied by l, then any solution with l
    // true stays one after flipping l, so l can be fixed false. This also covers a literal that
    // occurs in no clause. Label literals are excluded.
    if (useRLE && !instance.isLitLabel(l)) {
        bool pass = true;
        for (int c : instance.litClauses[l]) {
            const vec<int>& lits = instance.clauses[c].lits;
            bool found = false;
            // Walks the shorter of the two sorted lists and searches the longer one.
            if (lits.size() <= implied.size()) {
                for (int x : lits) found = found || (x != l && sortedHas(implied, x));
            } else {
                for (int x : implied) found = found || (x != l && sortedHas(lits, x));
            }
            if (!found) {
                pass = false;
                break;
            }
        }
        if (pass) {
            stats["FLE_RLE_success"] += 1;
            fixFalse();
            return true;
        }
    }
    return false;
}

int Preprocessor::tryFLE(int x, bool useRLE, bool findEquivalences, bool findRedundantEquivalences,
                         bool findForcedValues, bool findRedundantForcedValues, std::uint32_t redTechniques) {
    const int p = 2 * x;
    const int q = 2 * x + 1;
    vec<int> P;
    vec<int> N;
    if (tryFLE(p, P, useRLE)) return 1;
    if (tryFLE(q, N, useRLE)) return 1;
    int removed = 0;
    vec<int> eqLits;
    std::set<int> handled;
    auto isLabelVar = [&](int v) { return instance.labelMask[static_cast<std::size_t>(v)] != 0; };
    auto logRemoved = [&](int v) {
        if (isLabelVar(v)) {
            log.removeLabel(1);
        } else {
            log.removeVariable(1);
        }
    };
    if (findEquivalences || findForcedValues) {
        // Walk the shorter list, search the longer one; both are copies, so
        // fixing forced literals on the way leaves them intact.
        const bool walkP = P.size() < N.size();
        const vec<int>& walk = walkP ? P : N;
        const vec<int>& other = walkP ? N : P;
        const int self = walkP ? p : q;
        for (int l : walk) {
            // If the probe implies l and its complement implies ¬l, both are equivalent. eqLits is
            // always expressed relative to p, so a literal found while walking N is stored
            // complemented.
            if (findEquivalences && sortedHas(other, l ^ 1)) {
                eqLits.push_back(walkP ? l : l ^ 1);
                handled.insert(l >> 1);
                // The probe literal meets this test as well and enters eqLits, but it is not
                // counted as a discovery.
                if (l != self) stats["FLE_Eqs"] += 1;
            } else if (findForcedValues && sortedHas(other, l)) {
                satSolver->addClause1(l);
                logRemoved(l >> 1);
                removed += setVariable(l >> 1, (l & 1) == 0);
                handled.insert(l >> 1);
                stats["FLE_ForcedValues"] += 1;
            }
        }
    }
    const std::uint32_t t = redTechniques;
    if ((findRedundantEquivalences || findRedundantForcedValues) && !isLabelVar(x)) {
        // Label variables and anything already merged, fixed or removed take no further part, so
        // no literal is handled twice.
        auto skip = [&](int l, int self) {
            return l == self || handled.count(l >> 1) != 0 || isLabelVar(l >> 1) || instance.isVarRemoved(l >> 1);
        };
        auto forceTrue = [&](int l) {
            satSolver->addClause1(l);
            handled.insert(l >> 1);
            log.removeVariable(1);
            removed += setVariable(l >> 1, (l & 1) == 0);
        };
        const vec<int> trueSide = P;
        for (int l : trueSide) {
            if (skip(l, p)) continue;
            // p already implies l, so if (p ∨ l) is redundant as well, l holds in both cases and
            // can be fixed true.
            if (findRedundantForcedValues && testBinaryRedundancy(p, l, N, eqLits, t)) {
                forceTrue(l);
                // The removal check is repeated because the preceding test may itself have fixed
                // the variable of l.
                stats["FLE_RedForcedValues"] += 1;
            } else if (findRedundantEquivalences && !instance.isVarRemoved(l >> 1) &&
                       testBinaryRedundancy(p, l ^ 1, N, eqLits, t)) {
                satSolver->addClause2(p, l ^ 1);
                instance.addClause(vec<int>{std::min(p, l ^ 1), std::max(p, l ^ 1)}, vec<weight_t>{});
                // With the new clause, ¬p implies ¬l, so N is extended at once and later tests in
                // this loop see the stronger list.
                push_sorted(N, l ^ 1);
                handled.insert(l >> 1);
                eqLits.push_back(l);
                stats["FLE_RedEqs"] += 1;
            }
        }
        const vec<int> falseSide = N;
        for (int l : falseSide) {
            if (skip(l, q)) continue;
            if (findRedundantForcedValues && testBinaryRedundancy(q, l, P, eqLits, t)) {
                // Mirror case: ¬p implies l, so a redundant (¬p ∨ l) fixes l, while a redundant
                // (¬p ∨ ¬l) would make ¬l equivalent to p.
                forceTrue(l);
            } else if (findRedundantEquivalences && !instance.isVarRemoved(l >> 1) && everyClauseMeets(l, p, P)) {
                eqLits.push_back(l ^ 1);
                handled.insert(l >> 1);
                stats["FLE_RedEqs"] += 1;
            }
        }
    }
    log.removeClause(removed);
    bool changed = removed != 0;
    // A single entry has nothing to be merged with; at least two are needed for a substitution.
    if (eqLits.size() >= 2) {
        handleEqLits(eqLits);
        eqLits.clear();
        changed = true;
    }
    // The substitution above may have replaced x by another representative, so x is checked before
    // more clauses are tried on it. The bits from 16 upwards choose the tests for this step,
    // shifted down to the same layout as the lower four.
    if (t >= 16 && !instance.isVarRemoved(x)) {
        const std::uint32_t t4 = t >> 4;
        // One side: candidates v whose clauses share a literal with the side's
        // implied list; (probe ∨ ¬v) and (probe ∨ v) are tried as redundant.
        auto side = [&](int probe, vec<int>& implied, bool hardOnly) {
            std::set<int> candidates;
            for (int l : implied) {
                if (instance.isVarRemoved(l >> 1)) continue;
                if (hardOnly && isLabelVar(l >> 1)) continue;
                for (int c : instance.litClauses[l]) {
                    if (hardOnly && !instance.clauses[c].isHard()) continue;
                    for (int y : instance.clauses[c].lits) {
                        if (hardOnly || !isLabelVar(y >> 1)) candidates.insert(y >> 1);
                    }
                }
            }
            // Variables already implied are dropped, since one of the two clauses would follow
            // anyway.
            for (int l : implied) candidates.erase(l >> 1);
            candidates.erase(x);
            for (int v : candidates) {
                if (!log.requestTime(Log::fle)) return;
                for (int y : {2 * v + 1, 2 * v}) {
                    // Testing the negative literal can fix v, and then the positive one must not
                    // be tried.
                    if (y == 2 * v && instance.isVarRemoved(v)) continue;
                    if (!testBinaryRedundancy(probe, y, implied, eqLits, t4)) continue;
                    satSolver->addClause2(probe, y);
                    instance.addClause(vec<int>{std::min(probe, y), std::max(probe, y)}, vec<weight_t>{});
                    // The complement of the probe now implies y, so the list grows and later
                    // candidates benefit from it.
                    push_sorted(implied, y);
                    stats["FLE_RED"] += 1;
                    changed = true;
                }
            }
        };
        side(q, P, false);
        side(p, N, true);
    }
    return changed ? 1 : 0;
}

// True when every live clause containing l also holds a literal other than
// `except` of the sorted list `implied`.
bool Preprocessor::everyClauseMeets(int l, int except, const vec<int>& implied) const {
    // With no clause containing l the answer is true. The shorter of the two sorted lists is
    // walked here too.
    for (int c : instance.litClauses[l]) {
        const vec<int>& lits = instance.clauses[c].lits;
        bool found = false;
        if (lits.size() <= implied.size()) {
            for (std::size_t i = 0; i < lits.size() && !found; ++i) found = lits[i] != except && sortedHas(implied, lits[i]);
        } else {
            for (std::size_t i = 0; i < implied.size() && !found; ++i) found = implied[i] != except && sortedHas(lits, implied[i]);
        }
        if (!found) return false;
    }
    return true;
}

// Expects v to be sorted and lets the new value sink to its place by swaps. Duplicates are kept.
void Preprocessor::push_sorted(vec<int>& v, int value) {
    v.push_back(value);
    for (std::size_t i = v.size() - 1; i > 0 && v[i - 1] > v[i]; --i) std::swap(v[i - 1], v[i]);
}

// Decides whether the clause (a ∨ b) may be added; UA holds what ¬a implies. In t, 1 enables the
// flip test, 2 gives it the literals implied by ¬b, 4 adds unit propagation to it, and 8 enables
// the extended positive reduct. Bits 2 and 4 have no effect without 1: t = 6 runs only the first
// check.
bool Preprocessor::testBinaryRedundancy(int a, int b, const vec<int>& UA, const vec<int>& equivalences,
                                        std::uint32_t t) {
    const int nb = b ^ 1;
    // When ¬a holds, each clause with ¬b is already satisfied by another literal, so b can be
    // switched to true without breaking anything. No clause with ¬b at all is the simplest case.
    if (instance.litClauses[nb].empty() || (!UA.empty() && everyClauseMeets(nb, nb, UA))) {
        stats["FLE_binRED_UP"] += 1;
        return true;
    }
    if (t == 0) return false;
    if ((t & 1U) != 0) {
        vec<int> UB;
        if ((t & 2U) != 0) {
            vec<int> assumption{nb};
            // A conflict shows that b must be true, so it is fixed right here. The result is still
            // false, because no binary clause is wanted any more; callers that go on with the same
            // variable have to check whether it was removed.
            if (!satSolver->propagate(assumption, UB, 0)) {
                stats["FLE_success_accidental"] += 1;
                log.removeVariable(1);
                satSolver->addClause1(b);
                const int n = setVariable(b >> 1, (b & 1) == 0);
                log.removeClause(n);
                return false;
            }
            std::sort(UB.begin(), UB.end());
        }
        if (testBinaryFPR(a, b, UA, UB, (t & 4U) != 0)) {
            stats["FLE_binRED_FPR"] += 1;
            return true;
        }
    }
    if ((t & 8U) != 0) {
        if (!log.requestTime(Log::fle)) return false;
        const vec<int> clause{std::min(a, b), std::max(a, b)};
        const bool r = checkExtendedPositiveReduct(clause, {}, equivalences);
        if (r) stats["FLE_binRED_extFPR"] += 1;
        return r;
    }
    return false;
}

// Looks for a way to repair an assignment with a and b both false: set a alone, b alone or both to
// true. The clause is redundant if one of these breaks no clause left open by UA and UB. deadA_AB
// means that both choices setting a have failed, openB that a alone has failed, and openA that b
// alone has failed.
bool Preprocessor::testBinaryFPR(int a, int b, const vec<int>& UA, const vec<int>& UB, bool useUP) {
    const int na = a ^ 1;
    const int nb = b ^ 1;
    // If one complement already implies the other literal, the clause follows from the formula.
    if (sortedHas(UA, b) || sortedHas(UB, a)) return true;
    if (instance.litClauses[na].empty()) return true;
    vec<int> assumptions;
    // `own` is the literal of the loop (na or nb), `partner` the other clause
    // literal's complement, whose variable's literals become `partner`.
    auto open = [&](int c, int own, int partner) {
        const vec<int>& lits = instance.clauses[c].lits;
        for (int y : lits) {
            // A clause with another literal that is implied by ¬a or ¬b stays satisfied whatever
            // happens to a and b, so it blocks nothing.
            if (y != na && y != nb && (sortedHas(UA, y) || sortedHas(UB, y))) return false;
        }
        if (!useUP) return true;
        // The other literals are assumed false. For the clause (na ∨ y) with own = na and partner
        // = nb, the assumptions are na, ¬y and nb.
        assumptions.clear();
        bool hasPartnerVar = false;
        for (int y : lits) {
            if ((y >> 1) == (partner >> 1)) {
                assumptions.push_back(partner);
                hasPartnerVar = true;
            } else if (y == own) {
                assumptions.push_back(own);
            } else {
                assumptions.push_back(y ^ 1);
            }
        }
        if (!hasPartnerVar) assumptions.push_back(partner);
        return satSolver->testUPConflict(assumptions, 0);
    };
    bool openB = false;
    bool openNB = false;
    bool deadA_AB = false;
    for (int c : vec<int>(instance.litClauses[na])) {
        if (!open(c, na, nb)) continue;
        const ClauseMP& cl = instance.clauses[c];
        // A clause with ¬a and b is broken by setting a alone, one with ¬a and ¬b by setting both,
        // and one with neither b nor ¬b by either choice. Seeing the first two kinds together
        // therefore rules out both choices.
        if (cl.contains(b)) {
            if (openNB) deadA_AB = true;
            openB = true;
        } else if (cl.contains(nb)) {
            if (openB) deadA_AB = true;
            openNB = true;
        } else {
            deadA_AB = true;
        }
    }
    // No clause objects to setting a alone, so the second loop is not needed.
    if (!openB && !deadA_AB) return true;
    bool openA = false;
    for (int d : vec<int>(instance.litClauses[nb])) {
        if (!open(d, nb, na)) continue;
        const ClauseMP& cl = instance.clauses[d];
        // From here on setting a alone has failed. A clause with ¬b and a blocks b alone, one with
        // ¬b and ¬a blocks setting both, and one with neither blocks both choices. Once all three
        // are blocked the answer is false.
        if (cl.contains(a)) {
            openA = true;
            if (deadA_AB) return false;
        } else if (cl.contains(na)) {
            if (openB) deadA_AB = true;
            if (openA && openB) return false;
        } else {
            if (deadA_AB || openB) return false;
        }
    }
    return true;
}

int Preprocessor::doFLE(bool useRLE, bool findEquivalences, bool findRedundantEquivalences, bool findForcedValues,
                        bool findRedundantForcedValues, std::uint32_t redTechniques) {
    log.startTechnique(Log::fle);
    if (!log.requestTime(Log::fle)) {
        log.stopTechnique(Log::fle);
        return 0;
    }
    // Requested redundancy tests are switched on one bit at a time, lowest
    // first, up to the allowed number of active bits.
    while (activeRedTechniques != redTechniques &&
           static_cast<double>(std::popcount(activeRedTechniques)) < opt.FLE_redTechniquesActivate) {
        const std::uint32_t missing = redTechniques & ~activeRedTechniques;
        // Active bits that were not requested keep the two masks different for good, so without
        // this break the loop could spin with nothing left to add.
        if (missing == 0) break;
        // Picks the lowest missing bit: with 6 requested and nothing active, 2 is switched on
        // first and then 4.
        activeRedTechniques |= missing & (~missing + 1U);
    }
    prepareSatSolver();
    for (const char* key : {"FLE_FLE_success", "FLE_success_accidental", "FLE_RLE_success", "FLE_Eqs", "FLE_RedEqs",
                            "FLE_ForcedValues", "FLE_RedForcedValues", "FLE_binRED_UP", "FLE_binRED_FPR",
                            "FLE_binRED_extFPR", "FLE_RED"}) {
        // emplace creates missing counters at zero and leaves existing totals as they are.
        stats.emplace(key, 0.0);
    }
    stats["doFLE"] += 1;
    vec<int> touched = instance.touchedList.getTouchedVariables("FLE");
    // Sorted for the binary search that tells touched variables from deferred ones.
    std::sort(touched.begin(), touched.end());
    vec<int> deferred;
    int count = 0;
    auto outOfTime = [&](int v, int handled) {
        // The next call resumes at the variable that was not reached, so repeated short runs do
        // not keep probing the same ones.
        flePosition = v;
        stats["FLE_stop_position"] += static_cast<double>(static_cast<float>(handled) / static_cast<float>(instance.vars));
        log.stopTechnique(Log::fle);
        return count;
    };
    for (int i = 0; i < instance.vars; ++i) {
        int v = flePosition + i;
        if (v >= instance.vars) v -= instance.vars;
        if (instance.isVarRemoved(v)) continue;
        if (std::binary_search(touched.begin(), touched.end(), v)) {
            // Deferred variables have been passed but not probed, so they do not count as handled:
            // with 100 variables, i = 40 and 10 deferred, the recorded position is 0.3.
            if (!log.requestTime(Log::fle)) return outOfTime(v, i - static_cast<int>(deferred.size()));
            count += tryFLE(v, useRLE, findEquivalences, findRedundantEquivalences, findForcedValues,
                            findRedundantForcedValues, activeRedTechniques);
        } else {
            deferred.push_back(v);
        }
    }
    for (std::size_t j = 0; j < deferred.size(); ++j) {
        const int v = deferred[j];
        // A deferred variable may have been fixed or merged while others were being probed.
        if (instance.isVarRemoved(v)) continue;
        if (!log.requestTime(Log::fle)) {
            return outOfTime(v, instance.vars - static_cast<int>(deferred.size()) + static_cast<int>(j));
        }
        count += tryFLE(v, useRLE, findEquivalences, findRedundantEquivalences, findForcedValues,
                            findRedundantForcedValues, activeRedTechniques);
    }
    stats["FLE_stop_position"] += 1;
    log.stopTechnique(Log::fle);
    return count;
}

// Needs a non-empty list and consumes one entry. The literal whose variable occurs most is kept as
// representative, so that fewer clauses need rewriting.
void Preprocessor::handleEqLits(vec<int>& eqLits) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < eqLits.size(); ++i) {
        if (occ(eqLits[i] >> 1) > occ(eqLits[best] >> 1)) best = i;
    }
    const int r = eqLits[best];
    eqLits[best] = eqLits.back();
    eqLits.pop_back();
    for (int l : eqLits) {
        // Has to be read before replaceLit, which clears the label mark of the replaced variable.
        if (instance.labelMask[static_cast<std::size_t>(l >> 1)] != 0) {
            log.removeLabel(1);
        } else {
            log.removeVariable(1);
        }
        replaceLit(l, r);
        replaceLit(l ^ 1, r ^ 1);
        trace.setEqual(r, l);
    }
}

void Preprocessor::replaceLit(int a, int b) {
    // Works on a copy, because rewriting clauses takes them out of the occurrence list of a.
    const vec<int> list = instance.litClauses[a];
    const std::size_t bv = static_cast<std::size_t>(b >> 1);
    bool soft = false;
    for (int c : list) {
        // Only a soft unit clause is a label clause; longer soft clauses
        // (before labelling) are rewritten like hard ones, so a literal is
        // never added twice and no clause is mistaken for a label.
        if (instance.clauses[c].isHard() || instance.clauses[c].lits.size() > 1) {
            // Putting b in place of a would make a clause with ¬b a tautology, so it is removed;
            // where b is already present, dropping a is enough.
            if (instance.clauses[c].contains(b ^ 1)) {
                instance.removeClause(c);
            } else if (instance.clauses[c].contains(b)) {
                instance.removeLiteralFromClause(a, c, true);
            } else {
                instance.replaceLiteralInClause(a, b, c, true);
            }
            continue;
        }
        soft = true;
        // The label clause of a literal is read as the first entry of its list, as below for b and
        // ¬b, so a newly appended one is swapped from the end to the front.
        auto toFront = [&](int lit) {
            const std::size_t n = instance.litClauses[lit].size();
            if (n > 1) instance.swapInList(lit, 0, n - 1);
        };
        if (instance.labelMask[bv] == 0) {
            instance.replaceLiteralInClause(a, b, c, true);
            toFront(b);
            instance.updateLabelMask(b >> 1);
            continue;
        }
        // Soft units for b and ¬b cannot both hold, so their common weight is lost whatever b
        // becomes; it is recorded in the trace instead of staying in the clauses.
        if (instance.isLitLabel(b ^ 1)) {
            const int c2 = instance.litClauses[b ^ 1][0];
            const vec<weight_t> m = instance.substractWeights(c2, c);
            trace.removeWeight(m);
            if (instance.clauses[c2].isWeightless()) {
                // A used-up clause for ¬b is dropped if b has its own label clause or c has no
                // weight left. Otherwise it is turned into the label clause of b and takes the
                // rest of the weight from c below.
                if (instance.isLitLabel(b) || instance.clauses[c].isWeightless()) {
                    instance.removeClause(c2);
                } else {
                    instance.replaceLiteralInClause(b ^ 1, b, c2, true);
                    toFront(b);
                    instance.updateLabelMask(b >> 1);
                }
            }
        }
        if (!instance.clauses[c].isWeightless()) {
            int target = 0;
            if (instance.isLitLabel(b)) {
                target = instance.litClauses[b][0];
            } else {
                target = instance.addClause(vec<int>{b}, vec<weight_t>{0});
                toFront(b);
            }
            // The remaining weight is moved before c is removed, as it would otherwise disappear
            // from the objective.
            instance.pourAllWeight(c, target);
        }
        instance.updateLabelMask(b >> 1);
        instance.removeClause(c);
    }
    // Cleared only if a label clause of a was met; a call that saw just hard or longer clauses
    // leaves the mark for the call on the complement.
    if (soft) instance.labelMask[static_cast<std::size_t>(a >> 1)] = 0;
}

}  // namespace mxpr
