// SAT-based techniques: the grouped satisfiability tests of literals and the
// at-most-one groups among labels, with the cost check of models found.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

// Prices a model against objective 0 and keeps it as bestModel when it beats bestCost. The
// compared total is the weight already removed plus the weight of live soft clauses the model
// leaves false. The return value is only that second part, so it can't be compared with bestCost
// directly.
weight_t Preprocessor::modelCostCheck(const vec<bool>& model) {
    weight_t removed = trace.removedWeight.empty() ? 0 : trace.removedWeight[0];
    weight_t soft = 0;
    // Literals are coded 2v for variable v and 2v+1 for its negation. A variable beyond the end of
    // the model counts as false, so its negative literal counts as true.
    auto isTrue = [&](int l) {
        const auto v = static_cast<std::size_t>(l >> 1);
        const bool value = v < model.size() && model[v];
        return (l & 1) != 0 ? !value : value;
    };
    for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
        const ClauseMP& cl = instance.clauses[c];
        if (instance.clauseRemoved[c] != 0 || cl.isHard()) continue;
        // No assignment satisfies an empty soft clause, so its weight is a fixed cost. It joins
        // the total but stays out of the returned value.
        if (cl.lits.empty()) {
            removed += cl.weight(0);
            continue;
        }
        bool sat = false;
        for (int l : cl.lits) sat = sat || isTrue(l);
        if (!sat) soft += cl.weight(0);
    }
    const weight_t total = removed + soft;
    if (total < bestCost) {
        bestCost = total;
        bestModel = model;
    }
    return soft;
}

// Chooses how many groups to split n literals into; a larger f gives fewer, longer groups. For n =
// 100, s is 10 and d is 20: f = 0.5 gives e = 10 and 10 groups, f = 0.25 gives e = 5 and 100 / 5 =
// 20, f = 0.75 gives e = 15 and 20 - 15 = 5. While f stays below 1, e is at most d - 1, so the
// result is at least 1.
int Preprocessor::getM(int n, double f) {
    if (n < 3) return 1;
    const double s = std::sqrt(static_cast<double>(n));
    const int d = static_cast<int>(2 * s);
    const int e = static_cast<int>((d - 1) * f) + 1;
    return s > e ? n / e : d - e;
}

// Fixes to false the literals that can't be true under the solver's clauses and returns how many.
// One solver call asks for a model with a true literal in each group: a model drops its true
// literals from lits, a refutation leads to fewer groups, and a refutation of the single remaining
// group condemns all that is left. The list is consumed, and a return of 0 means nothing was
// fixed. The solver must have been prepared by the caller.
int Preprocessor::tryTMS(vec<int>& lits) {
    if (lits.empty()) return 0;
    // A literal already seen true in some model needs no test. The last element is swapped into
    // its place, so i must not advance after a removal.
    for (std::size_t i = 0; i < lits.size();) {
        if (tmsSatisfiableLits.count(lits[i]) != 0) {
            lits[i] = lits.back();
            lits.pop_back();
        } else {
            ++i;
        }
    }
    const Log::Technique tech = log.currentTechnique;
    double f = 0.5;
    vec<int> assumptions;
    vec<vec<int>> groups;
    vec<bool> model;
    while (!lits.empty()) {
        if (!log.requestTime(tech)) {
            stats["TMS_interrupted"] += 1;
            return 0;
        }
        const double T = log.allocatedTimeLeft(tech);
        const int m = getM(static_cast<int>(lits.size()), f);
        groups.assign(static_cast<std::size_t>(m), {});
        for (std::size_t k = 0; k < lits.size(); ++k) groups[k % static_cast<std::size_t>(m)].push_back(lits[k]);
        assumptions.clear();
        vec<int> zs;
        for (auto& g : groups) {
            // A fresh variable z is added to the group's clause and assumed false, which forces
            // one of the group's literals to be true for this call only.
            const int z = instance.addVar();
            zs.push_back(z);
            g.push_back(2 * z);
            satSolver->addClause(g);
            assumptions.push_back(2 * z + 1);
        }
        const zb::result_status r = satSolver->solve_limited(assumptions, T);
        // Making z true satisfies its group clause for good, so the clause no longer constrains
        // later calls with other groups.
        auto retire = [&] {
            for (int z : zs) satSolver->addClause1(2 * z);
        };
        if (r == zb::result_status::error || r == zb::result_status::timeout) return 0;
        if (r == zb::result_status::sat) {
            satSolver->getModel(model);
            modelCostCheck(model);
            // The model is a witness for one literal of every variable it covers, not just those
            // under test, so later calls can skip them too.
            for (std::size_t v = 0; v < model.size(); ++v) {
                tmsSatisfiableLits.insert(2 * static_cast<int>(v) + (model[v] ? 0 : 1));
            }
            for (std::size_t i = 0; i < lits.size();) {
                const auto v = static_cast<std::size_t>(lits[i] >> 1);
                const bool value = v < model.size() && model[v];
                // True exactly when the model satisfies the literal. At least one literal per
                // group does, so the list shrinks with every model and the loop makes progress.
                if (((lits[i] & 1) != 0) != value) {
                    lits[i] = lits.back();
                    lits.pop_back();
                } else {
                    ++i;
                }
            }
            // After a model, aim for more and smaller groups, so that the next model has to
            // satisfy more of the remaining literals at once.
            f /= 2;
            retire();
            continue;
        }
        // With several groups, a refutation only shows that they can't all be served together and
        // says nothing about a single literal. Moving f halfway towards 1 reduces the groups until
        // one is left: 0.5 becomes 0.75, then 0.875.
        if (m >= 2) {
            f = f + (1 - f) / 2;
            retire();
            continue;
        }
        retire();
        if (r != zb::result_status::unsat) return 0;
        for (int l : lits) {
            if (instance.labelMask[l >> 1] != 0) {
                log.removeLabel(1);
            } else {
                log.removeVariable(1);
                stats["TMS_Vars_removed"] += 1;
            }
            // Makes the literal false: the variable becomes false for a positive literal and true
            // for a negative one.
            setVariable(l >> 1, (l & 1) != 0);
        }
        return static_cast<int>(lits.size());
    }
    return 0;
}

// Runs the grouped tests on label literals. Polarity 1 tests 2v and polarity 2 tests 2v+1; for
// another polarity the negative literal is tested first, and the positive one once the negative
// has been seen true.
int Preprocessor::doTMS() {
    log.startTechnique(Log::tms);
    if (!log.requestTime(Log::tms)) {
        log.stopTechnique(Log::tms);
        return 0;
    }
    stats["doTMS"] += 1;
    stats["TMS_interrupted"] += 0;
    prepareSatSolver();
    vec<int> lits;
    for (int v = 0; v < instance.vars; ++v) {
        if (instance.labelMask[v] == 0 || instance.isVarRemoved(v)) continue;
        const int pol = instance.slabelPolarity(v);
        int l;
        if (pol == 1) {
            l = 2 * v;
        } else if (pol == 2) {
            l = 2 * v + 1;
        } else {
            l = tmsSatisfiableLits.count(2 * v + 1) != 0 ? 2 * v : 2 * v + 1;
        }
        if (tmsSatisfiableLits.count(l) == 0) lits.push_back(l);
    }
    const int r = log.requestTime(Log::tms) ? tryTMS(lits) : 0;
    log.stopTechnique(Log::tms);
    return r;
}

// Looks for backbone literals among the live variables, whether labels or not. Variables with more
// occurrences come first, since occ is negated before sorting. maxVars caps the positive and the
// negative list separately; a negative value means no cap, and 0 leaves both lists empty.
int Preprocessor::doBBTMS(int maxVars) {
    log.startTechnique(Log::bbtms);
    if (!log.requestTime(Log::bbtms)) {
        log.stopTechnique(Log::bbtms);
        return 0;
    }
    prepareSatSolver();
    stats["doBBTMS"] += 1;
    stats["TMS_Vars_removed"] += 0;
    vec<std::pair<int, int>> pairs;
    for (int v = 0; v < instance.vars; ++v) {
        if (instance.isVarRemoved(v)) continue;
        // Models exist with this variable true and with it false, so neither value can be forced.
        if (tmsSatisfiableLits.count(2 * v) != 0 && tmsSatisfiableLits.count(2 * v + 1) != 0) continue;
        pairs.emplace_back(-static_cast<int>(occ(v)), v);
    }
    std::sort(pairs.begin(), pairs.end());
    vec<int> P;
    vec<int> N;
    const auto limit = static_cast<std::size_t>(maxVars < 0 ? 0 : maxVars);
    for (const auto& [c, v] : pairs) {
        if (maxVars >= 0 && P.size() >= limit && N.size() >= limit) break;
        if ((maxVars < 0 || P.size() < limit) && tmsSatisfiableLits.count(2 * v) == 0) P.push_back(2 * v);
        if ((maxVars < 0 || N.size() < limit) && tmsSatisfiableLits.count(2 * v + 1) == 0) N.push_back(2 * v + 1);
    }
    int result = 0;
    if (log.requestTime(Log::bbtms)) result = tryTMS(P);
    // Models found while testing P also witness negative literals, and tryTMS drops those from N
    // before its first solver call.
    if (log.requestTime(Log::bbtms)) result += tryTMS(N);
    log.stopTechnique(Log::bbtms);
    return result;
}

// ------------------------------------------------------- at-most-one groups

int Preprocessor::doAM1(bool keepResidual, bool halvingThresholds, bool useMaxWeight) {
    log.startTechnique(Log::am1);
    if (!log.requestTime(Log::am1)) {
        log.stopTechnique(Log::am1);
        return 0;
    }
    stats["doAM1"] += 1;
    prepareSatSolver();
    int result = 0;
    // labelMask holds 16 low bits for positive label literals and 16 high bits for negative ones,
    // one bit per objective, hence the bound of 16. If both bits are set, the negative literal is
    // used.
    for (int o = 0; o < instance.objectives && o < 16; ++o) {
        vec<int> labels;
        for (int v = 0; v < instance.vars; ++v) {
            if (instance.isVarRemoved(v)) continue;
            const std::uint32_t m = instance.labelMask[v];
            const bool lo = ((m >> o) & 1U) != 0;
            const bool hi = ((m >> (16 + o)) & 1U) != 0;
            if (hi) {
                labels.push_back(2 * v + 1);
            } else if (lo) {
                labels.push_back(2 * v);
            }
        }
        if (log.requestTime(Log::am1)) result += tryAM1(labels, o, keepResidual, halvingThresholds, useMaxWeight);
    }
    log.stopTechnique(Log::am1);
    return result;
}

// Finds groups of labels of which at most one can be true and charges the unavoidable cost at
// once. A conflict graph is built by unit propagation, then groups are grown greedily in it.
// Returns the clauses removed less the flipped label clauses added, plus what setVariable reports
// for failed labels; the two clauses added per group are logged separately.
int Preprocessor::tryAM1(vec<int>& labels, int o, bool keepResidual, bool halvingThresholds, bool useMaxWeight) {
    const auto ko = static_cast<unsigned>(o);
    if (useMaxWeight) {
        stats["AM1_litFlips"] += 0;
        stats["AM1G_extra"] += 0;
    }
    // The weight is read from the first clause in the literal's list, so a label's soft clause
    // must stay at the front.
    auto weightOf = [&](int l) -> weight_t {
        const vec<int>& list = instance.litClauses[l];
        return list.empty() ? 0 : instance.clauses[list[0]].weight(ko);
    };
    int count = 0;
    std::unordered_map<int, std::set<int>> graph;
    weight_t W = 0;
    vec<int> assumption(1);
    vec<int> implied;
    for (int p : labels) {
        W = std::max(W, weightOf(p));
        assumption[0] = p;
        // Propagation refutes p by itself, so p is fixed false. Its empty neighbour set keeps it
        // out of the groups below.
        if (!satSolver->propagate(assumption, implied, 2)) {
            satSolver->addClause1(p ^ 1);
            count += setVariable(p >> 1, (p & 1) != 0);
            graph[p].clear();
            log.removeLabel(1);
            continue;
        }
        for (int l : implied) {
            // If p implies l, then p and q, the complement of l, can't both be true. Implied
            // literals above p are skipped, so a pair is looked for from its later label, and the
            // edge is then entered in both directions.
            if (l > p || instance.isVarRemoved(l >> 1)) continue;
            const int q = l ^ 1;
            if (!instance.isLitLabel(q, o)) continue;
            graph[q].insert(p);
            graph[p].insert(q);
        }
    }
    vec<weight_t> thresholds;
    if (!halvingThresholds) {
        thresholds.push_back(1);
    } else {
        // Halving starts below the largest weight, so heavy labels are grouped first: W = 5 gives
        // thresholds 2 and 1. With W = 1 there is no threshold and no group is formed.
        for (weight_t t = W / 2; t >= 1; t /= 2) thresholds.push_back(t);
    }
    auto inPlay = [&](int l) {
        auto it = graph.find(l);
        return it != graph.end() && !it->second.empty();
    };
    for (weight_t t : thresholds) {
        for (int q : labels) {
            if (!inPlay(q) || weightOf(q) < t) continue;
            vec<int> group{q};
            weight_t lo = weightOf(q);
            weight_t hi = lo;
            for (int n : graph[q]) {
                if (!inPlay(n) || weightOf(n) < t) continue;
                bool all = true;
                // The check starts at 1 because group[0] is q, whose neighbours are being walked.
                for (std::size_t i = 1; i < group.size() && all; ++i) all = graph[n].count(group[i]) != 0;
                if (!all) continue;
                group.push_back(n);
                lo = std::min(lo, weightOf(n));
                hi = std::max(hi, weightOf(n));
            }
            if (group.size() < 2) continue;
            // With weights 3, 5, 5 the minimum gives amount 3, residues 0, 2, 2 and a removed
            // weight of 2 * 3 = 6. The maximum gives amount 5 and a removed weight of 13 - 5 = 8,
            // and the label of weight 3 is overcharged by 2.
            const weight_t amount = useMaxWeight ? hi : lo;
            weight_t sum = 0;
            for (int r : group) {
                const int G = instance.litClauses[r][0];
                const weight_t old = instance.clauses[G].weight(ko);
                sum += old;
                instance.clauses[G].setWeight(old - amount, ko);
                if (!keepResidual) graph[r].clear();
                if (old == amount) {
                    graph[r].clear();
                    // Nothing of this label's weight is left, so it stops being a label for
                    // objective o, whichever polarity it had.
                    instance.labelMask[r >> 1] &= ~((std::uint32_t{1} << o) | (std::uint32_t{1} << (16 + o)));
                    if (instance.clauses[G].isWeightless()) {
                        instance.removeClause(G);
                        ++count;
                    }
                    log.removeLabel(1);
                } else if (old < amount) {
                    // The label weighed less than the amount charged, so the difference d goes
                    // onto its complement: if r is the true label of the group, d is paid back.
                    // The value written to the clause above is meaningless in this case and is
                    // reset to 0 below.
                    const weight_t d = amount - old;
                    graph[r].clear();
                    const int nr = r ^ 1;
                    const vec<int>& nl = instance.litClauses[nr];
                    if (!nl.empty() && instance.isLabelClause(nl[0])) {
                        instance.clauses[nl[0]].addWeight(d, ko);
                    } else {
                        vec<weight_t> w(ko + 1, 0);
                        w[ko] = d;
                        instance.addClause({nr}, w);
                        // The new soft clause is moved to the front of the list, where weightOf
                        // and the label lookups expect it.
                        instance.swapInList(nr, 0, instance.litClauses[nr].size() - 1);
                        --count;
                    }
                    instance.mkLabel(nr >> 1, o, (nr & 1) == 0 ? 1 : 2);
                    instance.clauses[G].setWeight(0, ko);
                    if (instance.clauses[G].isWeightless()) {
                        instance.removeClause(G);
                        ++count;
                    }
                    stats["AM1_litFlips"] += 1;
                }
            }
            const auto k = static_cast<weight_t>(group.size());
            weight_t removedWeight;
            if (useMaxWeight) {
                removedWeight = sum - hi;
                stats["AM1G_extra"] += static_cast<double>((sum - hi) - (k - 1) * lo);
            } else {
                removedWeight = (k - 1) * lo;
            }
            trace.removeWeight(removedWeight, ko);
            std::sort(group.begin(), group.end());
            const int v = instance.addVar();
            group.push_back(2 * v);
            // The hard clause says that a group label or the new variable v is true, and the soft
            // clause (¬v) costs amount when none is. For weights 3, 5, 5 with the maximum, no true
            // label costs 8 + 5 = 13, and x1 true costs 8 + 2 = 10, the same as before. The new
            // label isn't in the graph, so this call doesn't group it again.
            instance.addClause(group, {});
            vec<weight_t> w(ko + 1, 0);
            w[ko] = amount;
            instance.addClause({2 * v + 1}, w);
            instance.mkLabel(v, o, 2);
            log.removeClause(-2);
        }
    }
    log.removeClause(count);
    return count;
}

// ------------------------------------------ label-conflict strengthening

int Preprocessor::tryFLP(vec<int> L, int i) {
    if (L.empty()) return 0;
    bool shortClause = false;
    for (int x : L) {
        for (int c : instance.litClauses[x]) {
            // A cheap filter before propagating: making x false yields a unit at once only in a
            // clause of at most two literals. Conflicts that start from longer clauses may be
            // missed, which only loses a simplification.
            if (instance.clauses[c].lits.size() <= 2) {
                shortClause = true;
                break;
            }
        }
        if (shortClause) break;
    }
    if (!shortClause) return 0;
    vec<int> A;
    for (int x : L) A.push_back(x ^ 1);
    // The result is true when propagation finds no conflict, and then nothing can be concluded.
    if (satSolver->testUPConflict(A, 2)) return 0;
    if (L.size() == 1) {
        // A single label that conflicts by itself must be false, so its complement d is made true,
        // which also satisfies clause i.
        const int d = L[0];
        log.removeClause(setVariable(d >> 1, (d & 1) == 0));
        log.removeLabel(1);
        return 1;
    }
    // The literals are copied because the loop removes them from the clause it walks. With labels
    // x3 and x4 in conflict, (x1 ∨ ¬x3 ∨ ¬x4) becomes (¬x3 ∨ ¬x4).
    const vec<int> lits = instance.clauses[i].lits;
    for (int x : lits) {
        if (instance.isLitLabel(x ^ 1)) continue;
        instance.removeLiteralFromClause(x, i, true);
        log.removeLiteral(1);
    }
    return 1;
}

int Preprocessor::doFLP() {
    log.startTechnique(Log::flp);
    if (!log.requestTime(Log::flp)) {
        log.stopTechnique(Log::flp);
        return 0;
    }
    prepareSatSolver();
    int result = 0;
    for (std::size_t i = 0; i < instance.clauses.size(); ++i) {
        if (!log.requestTime(Log::flp)) break;
        // An earlier success may have fixed a variable and removed clauses further on, so this is
        // checked at each index.
        if (instance.clauseRemoved[i] != 0 || !instance.clauses[i].isHard()) continue;
        vec<int> L;
        bool other = false;
        for (int x : instance.clauses[i].lits) {
            if (instance.isLitLabel(x ^ 1)) {
                L.push_back(x);
            } else {
                other = true;
            }
        }
        // A clause made only of label complements has nothing to lose, and one without any gives
        // no labels to assume.
        if (!L.empty() && other) result += tryFLP(L, static_cast<int>(i));
    }
    log.stopTechnique(Log::flp);
    return result;
}

}  // namespace mxpr
