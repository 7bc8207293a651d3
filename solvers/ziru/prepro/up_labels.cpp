// Unit propagation, the clean-ups around the techniques, labelling and the
// export of the preprocessed instance.
#include <algorithm>
#include <map>

#include "core/services/log.h"
#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

// Makes literal t true: clauses holding t are satisfied and go, and clauses holding its negation
// lose that literal. For v = 3 and value false, t is 7. The result counts the satisfied clauses,
// not the shortened ones.
int Preprocessor::setVariable(int v, bool value) {
    trace.setVar(v, value);
    const int t = 2 * v + (value ? 0 : 1);
    // Both lists are copied so that the loops stay valid whatever the removals do to the
    // occurrence lists.
    const vec<int> pos = instance.litClauses[t];
    const vec<int> neg = instance.litClauses[t ^ 1];
    for (int c : pos) instance.removeClause(c);
    for (int c : neg) instance.removeLiteralFromClause(t ^ 1, c, true);
    return static_cast<int>(pos.size());
}

// Compares neighbours only, so the literals must be sorted; 2 * v and 2 * v + 1 then stand side by
// side. {4, 6, 7} is caught at 6 and 7.
bool Preprocessor::isTautology(const ClauseMP& clause) const {
    for (std::size_t i = 1; i < clause.lits.size(); ++i) {
        if (clause.lits[i] == (clause.lits[i - 1] ^ 1)) return true;
    }
    return false;
}

// No trace step is needed, because any assignment satisfies a tautology and dropping it changes
// neither the models nor the cost.
void Preprocessor::removeTautologies() {
    for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
        if (instance.clauseRemoved[c] == 0 && isTautology(instance.clauses[c])) instance.removeClause(static_cast<int>(c));
    }
}

// Propagates l if a hard unit clause demands it. A nonzero result means it did, since that unit
// clause itself is among the satisfied clauses counted; doUP2 relies on this.
int Preprocessor::tryUP(int l) {
    bool found = false;
    for (int c : instance.litClauses[l]) {
        if (instance.clauses[c].isHard() && instance.clauses[c].lits.size() == 1) {
            found = true;
            break;
        }
    }
    if (!found) return 0;
    if (instance.labelMask[l >> 1] != 0) {
        log.removeLabel(1);
    } else {
        log.removeVariable(1);
    }
    const int r = setVariable(l >> 1, (l & 1) == 0);
    log.removeClause(r);
    return r;
}

// Makes a single pass in index order. A unit that arises at a higher index is still met in this
// pass, while one at a lower index waits for a later call. Time is checked after a propagation, so
// the first unit found is handled in any case.
int Preprocessor::tryUPAll() {
    int sum = 0;
    for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
        const ClauseMP& cl = instance.clauses[c];
        if (instance.clauseRemoved[c] != 0 || cl.lits.size() != 1 || !cl.isHard()) continue;
        const int l = cl.lits[0];
        if (instance.labelMask[l >> 1] != 0) {
            log.removeLabel(1);
        } else {
            log.removeVariable(1);
        }
        const int r = setVariable(l >> 1, (l & 1) == 0);
        log.removeClause(r);
        sum += r;
        if (!log.requestTime(Log::up)) break;
    }
    return sum;
}

int Preprocessor::doUP() {
    log.startTechnique(Log::up);
    if (!log.requestTime(Log::up)) {
        log.stopTechnique(Log::up);
        return 0;
    }
    const vec<int> lits = instance.touchedList.getTouchedLiterals("UP");
    int sum = 0;
    // There are 2 * vars literals, so once the list is longer than vars, one scan over the clauses
    // replaces the literal-by-literal search. With 4 variables, 5 touched literals lead to the
    // scan and 4 do not.
    if (lits.size() > static_cast<std::size_t>(instance.vars)) {
        sum = tryUPAll();
    } else {
        for (int l : lits) {
            if (!log.requestTime(Log::up)) break;
            sum += tryUP(l);
        }
    }
    log.stopTechnique(Log::up);
    return sum;
}

// Checks that propagation is complete: it returns false at the first literal that still had a hard
// unit clause, which tryUP has by then propagated.
bool Preprocessor::doUP2() {
    log.startTechnique(Log::up);
    for (int l = 0; l < 2 * instance.vars; ++l) {
        if (tryUP(l) != 0) {
            ZB_LOG_AS(mxpr, error, "doUP2", "tryUP != 0   (lit = %d)", l);
            return false;
        }
    }
    log.stopTechnique(Log::up);
    return true;
}

// No assignment satisfies an empty clause, so the weight of a soft one is a cost every solution
// pays and moves to the trace. Empty hard clauses stay, as they mean that the instance has no
// solution.
int Preprocessor::removeEmptyClauses() {
    vec<int> toRemove;
    for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
        const ClauseMP& cl = instance.clauses[c];
        if (instance.clauseRemoved[c] == 0 && cl.lits.empty() && !cl.isHard()) toRemove.push_back(static_cast<int>(c));
    }
    for (int c : toRemove) {
        trace.removeWeight(instance.clauses[c].weights);
        instance.removeClause(c);
    }
    return static_cast<int>(toRemove.size());
}

namespace {

// Depends on literal order, so equal clauses must list their literals in the same order. Adding 1
// makes literal 0 count: otherwise {0, 2} and {2} would hash alike. Overflow wraps, and callers
// must still compare the literals.
std::uint64_t literalHash(const vec<int>& lits) {
    std::uint64_t h = 0;
    for (int l : lits) h = h * std::uint64_t{1000000007} + static_cast<std::uint64_t>(l + 1);
    return h;
}

}  // namespace

int Preprocessor::removeDuplicateClauses() {
    const vec<int> mod = instance.touchedList.getModLiterals("DPCLRM");
    vec<std::pair<std::uint64_t, int>> hashes;
    int total = 0;
    auto resolve = [&]() {
        if (hashes.size() < 2) return;
        // Sorting puts equal hashes next to each other, so comparing neighbours is enough to find
        // duplicates.
        std::sort(hashes.begin(), hashes.end());
        vec<int> marked;
        bool run = false;
        for (std::size_t i = 0; i + 1 < hashes.size(); ++i) {
            const int a = hashes[i].second;
            const int b = hashes[i + 1].second;
            const ClauseMP& ca = instance.clauses[a];
            const ClauseMP& cb = instance.clauses[b];
            if (hashes[i].first != hashes[i + 1].first || ca.lits != cb.lits) {
                // run means that a hard copy of the current clause has been seen, so every further
                // copy is redundant, weight included.
                run = false;
            } else if (run) {
                marked.push_back(b);
            } else if (ca.isHard()) {
                marked.push_back(b);
                run = true;
            } else if (cb.isHard()) {
                marked.push_back(a);
                run = true;
            } else {
                // Among soft copies the weight moves along to the last one: for clauses 4, 7 and
                // 9, 4 pours into 7 and 7 into 9, and 9 survives with the sum. If 9 were hard, 7
                // would be dropped together with its weight.
                instance.pourAllWeight(a, b);
                marked.push_back(a);
            }
        }
        for (int c : marked) {
            if (instance.isLabelClause(c)) {
                const int l = instance.clauses[c].lits[0];
                // This removes every clause holding the literal, so total can grow by more than
                // one, and clauses marked later may be gone already; hence the check in the other
                // branch.
                total += setVariable(l >> 1, (l & 1) == 0);
            } else if (instance.clauseRemoved[c] == 0) {
                instance.removeClause(c);
                ++total;
            }
        }
    };
    // Many modified literals make one pass over the whole instance worthwhile. Otherwise each
    // modified literal's occurrence list is searched alone, which suffices because duplicates
    // share all their literals.
    if (mod.size() > static_cast<std::size_t>(instance.vars / 2)) {
        for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
            if (instance.clauseRemoved[c] != 0) continue;
            const ClauseMP& cl = instance.clauses[c];
            if (!cl.lits.empty()) {
                hashes.emplace_back(literalHash(cl.lits), static_cast<int>(c));
            } else if (!cl.isHard()) {
                // Empty clauses appear in no occurrence list, so only this full scan meets them.
                // They are not counted in the result.
                trace.removeWeight(cl.weights);
                instance.removeClause(static_cast<int>(c));
            }
        }
        resolve();
    } else {
        for (int l : mod) {
            hashes.clear();
            for (int c : instance.litClauses[l]) hashes.emplace_back(literalHash(instance.clauses[c].lits), c);
            resolve();
        }
    }
    return total;
}

// ------------------------------------------------------------------ labels

void Preprocessor::identifyLabels() {
    // For each literal, merges its soft unit clauses into one, cancels that against soft units of
    // the opposite literal, and marks the variable as a label for each objective that still has
    // weight. Removals wait in toRemove because the loops walk the live occurrence lists.
    vec<int> toRemove;
    for (int i = 0; i < 2 * instance.vars; ++i) {
        toRemove.clear();
        int unit = -1;
        for (std::size_t j = 0; j < instance.litClauses[i].size(); ++j) {
            const int c = instance.litClauses[i][j];
            const ClauseMP& cl = instance.clauses[c];
            if (cl.isHard() || cl.lits.size() != 1) continue;
            if (unit < 0) {
                instance.swapInList(i, 0, j);
                unit = c;
            } else {
                instance.pourAllWeight(c, unit);
                toRemove.push_back(c);
            }
        }
        if (unit < 0) continue;
        bool unitGone = false;
        for (int c : instance.litClauses[i ^ 1]) {
            const ClauseMP& cl = instance.clauses[c];
            if (cl.isHard() || cl.lits.size() != 1) continue;
            // One of two opposite units is falsified whatever the variable is, so their common
            // weight is a certain cost. With 5 on x and 3 on its negation, 3 is paid either way
            // and only 2 on x is still open.
            trace.removeWeight(instance.substractWeights(c, unit));
            if (instance.clauses[c].isWeightless()) toRemove.push_back(c);
            if (instance.clauses[unit].isWeightless()) {
                toRemove.push_back(unit);
                // With no weight left on this side there is nothing to cancel and no label to
                // make. An opposite unit that keeps weight is treated when the loop is at its own
                // literal.
                unitGone = true;
                break;
            }
        }
        for (int c : toRemove) {
            if (instance.clauseRemoved[c] == 0) instance.removeClause(c);
        }
        if (unitGone || instance.objectives < 1) continue;
        // The label mask is split into two halves of 16 bits, one per polarity, so objectives from
        // 16 on get no mark.
        for (int k = 0; k < instance.objectives && k < 16; ++k) {
            if (instance.clauses[unit].weight(static_cast<unsigned>(k)) != 0) {
                instance.mkLabel(i >> 1, k, (i & 1) == 0 ? 1 : 2);
            }
        }
    }
}

void Preprocessor::createLabels() {
    // Turns each weighted soft clause into a hard one with a fresh escape literal, whose variable
    // b costs the old weight when true. If b is 10, {4, 9} of weight 3 becomes hard {4, 9, 20}
    // plus soft {21} of weight 3. The loop bound grows with the added units, which isLabelClause
    // must screen out.
    for (std::size_t i = 0; i < instance.clauses.size(); ++i) {
        const int c = static_cast<int>(i);
        if (instance.clauseRemoved[i] != 0 || instance.clauses[i].isHard() || instance.isLabelClause(c)) continue;
        // A soft clause without weight costs nothing: it never becomes a
        // label, so labelling ends.
        if (instance.clauses[i].isWeightless()) {
            instance.removeClause(c);
            // The loop goes on, so the clauses after this one still get their labels.
            continue;
        }
        const int b = instance.addVar();
        instance.addLiteralToClause(2 * b, c, true);
        // A copy, because addClause may reallocate the clause storage that the weights live in; it
        // is also taken before the clause is made hard.
        const vec<weight_t> w = instance.clauses[i].weights;
        instance.addClause({2 * b + 1}, w);
        for (std::size_t k = 0; k < w.size() && k < 16; ++k) {
            if (w[k] != 0) instance.mkLabel(b, static_cast<int>(k), 2);
        }
        instance.clauses[i].makeHard();
    }
}

// Lets two labels of equal weight share one variable when their hard clauses clash on some
// literal. Such clauses cannot both fail under one assignment, so at most one of the two weights
// ever has to be paid. Works per objective and returns the number of labels removed.
int Preprocessor::eliminateReduntantLabels() {
    if (instance.objectives == 0) return 0;
    int total = 0;
    for (int k = 0; k < instance.objectives && k < 16; ++k) {
        const std::uint32_t only = std::uint32_t{1} << k;
        vec<int> cands;
        vec<int> done(static_cast<std::size_t>(instance.vars), 0);
        std::map<std::pair<weight_t, int>, vec<int>> index;
        // Folds both polarity halves together; equality with only means a label for objective k
        // and no other.
        auto combined = [&](int v) { return (instance.labelMask[v] >> 16) | (instance.labelMask[v] & 0xFFFFU); };
        auto hardOf = [&](int L) { return instance.litClauses[L ^ 1][0]; };
        for (int v = 0; v < instance.vars; ++v) {
            if (combined(v) != only) continue;
            const std::uint32_t m = instance.labelMask[v];
            const int L = (((m >> k) & 1U) != 0 && ((m >> (16 + k)) & 1U) == 0) ? 2 * v : 2 * v + 1;
            // A candidate occurs exactly once in each polarity: in its soft unit clause and,
            // negated, in one hard clause. hardOf reads slot 0 and depends on this.
            if (instance.litClauses[L].size() != 1 || instance.litClauses[L ^ 1].size() != 1) continue;
            if (!instance.clauses[hardOf(L)].isHard()) continue;
            const weight_t w = instance.labelWeight(v, k);
            // Maps a weight and a literal to the labels whose hard clause holds that literal, so
            // the second pass can look up clashes directly.
            for (int x : instance.clauses[hardOf(L)].lits) index[{w, x}].push_back(L);
            cands.push_back(L);
        }
        // Rewrites D to use L in place of L2 and drops the unit of L2. With L = 21, L2 = 23, C =
        // {4, 8, 20} and D = {5, 9, 22}, D becomes {5, 9, 20} and the unit {23} goes. Both are
        // marked done, since the negation of L now occurs in two clauses and L is no longer a
        // candidate.
        auto merge = [&](int L, int L2, int D, int y) {
            done[static_cast<std::size_t>(L >> 1)] = 1;
            done[static_cast<std::size_t>(L2 >> 1)] = 1;
            instance.removeLiteralFromClause(L2 ^ 1, D, true);
            instance.addLiteralToClause(L ^ 1, D, true);
            instance.removeClause(instance.litClauses[L2][0]);
            // y is a literal of D whose negation is in C. If the replay finds L false, a true y
            // satisfies D and L2 can stay true; a false y satisfies C, so L becomes true and L2
            // false.
            trace.labelEliminate(L, L2, y);
            // Recorded second and therefore replayed first: L2 is true before the labelEliminate
            // step decides whether to change it.
            trace.setVar(L2 >> 1, (L2 & 1) == 0);
            ++total;
            instance.labelMask[L2 >> 1] &= ~(only | (only << 16));
        };
        // Pairs of opposite ternary clauses ¬L ∨ a ∨ b and ¬L2 ∨ ¬a ∨ ¬b.
        for (int L : cands) {
            if (done[static_cast<std::size_t>(L >> 1)] != 0) continue;
            const ClauseMP& C = instance.clauses[hardOf(L)];
            if (C.lits.size() != 3) continue;
            vec<int> X;
            for (int x : C.lits) {
                if (instance.labelMask[x >> 1] == 0) X.push_back(x ^ 1);
            }
            if (X.size() != 2) continue;
            // D must hold both negated literals, so walking the shorter of their occurrence lists
            // finds it.
            const int walk = instance.litClauses[X[1]].size() < instance.litClauses[X[0]].size() ? X[1] : X[0];
            const vec<int> list = instance.litClauses[walk];
            for (int D : list) {
                const ClauseMP& cd = instance.clauses[D];
                if (cd.lits.size() != 3) continue;
                int L2 = -1;
                vec<int> Y;
                bool stop = false;
                for (int z : cd.lits) {
                    if (instance.labelMask[z >> 1] != 0) {
                        if (combined(z >> 1) != only) {
                            stop = true;
                            break;
                        }
                        L2 = z ^ 1;
                    } else {
                        Y.push_back(z);
                    }
                }
                if (stop || Y.size() != 2 || L2 < 0 || L2 == L) continue;
                if (instance.labelWeight(L2 >> 1, k) != instance.labelWeight(L >> 1, k)) continue;
                if (done[static_cast<std::size_t>(L2 >> 1)] != 0 || instance.litClauses[L2 ^ 1].size() > 1) continue;
                if (!((Y[0] == X[0] && Y[1] == X[1]) || (Y[0] == X[1] && Y[1] == X[0]))) continue;
                // L2 leaves the instance with its unit clause: it must occur
                // nowhere else, or making it false in reconstruction would
                // break the other clauses that hold it.
                if (instance.litClauses[L2].size() != 1) continue;
                merge(L, L2, D, Y[0]);
                break;
            }
        }
        // Clashing clauses: C ∋ x and D ∋ ¬x for labels of equal weight.
        for (int L : cands) {
            if (done[static_cast<std::size_t>(L >> 1)] != 0) continue;
            const int C = hardOf(L);
            const weight_t w = instance.labelWeight(L >> 1, k);
            const vec<int> clits = instance.clauses[C].lits;
            bool merged = false;
            for (int x : clits) {
                if (x == (L ^ 1) || merged) continue;
                auto it = index.find({w, x ^ 1});
                if (it == index.end()) continue;
                for (int t : it->second) {
                    // The index was filled before any merge, so it can still name labels that have
                    // been used up since.
                    if (done[static_cast<std::size_t>(t >> 1)] != 0) continue;
                    if (instance.litClauses[t ^ 1].empty() || instance.litClauses[t].empty()) continue;
                    const int D = instance.litClauses[t ^ 1][0];
                    const vec<int>& dl = instance.clauses[D].lits;
                    int y = -1;
                    for (int a : clits) {
                        // The binary search needs the literals of D to be sorted. The literal
                        // found may differ from x; any clashing one serves the replay.
                        if (std::binary_search(dl.begin(), dl.end(), a ^ 1)) {
                            y = a ^ 1;
                            break;
                        }
                    }
                    merge(L, t, D, y);
                    merged = true;
                    break;
                }
            }
        }
    }
    return total;
}

// ------------------------------------------------------------------ export

bool Preprocessor::getPreprocessedInstance(PreprocessedInstance& out, bool addRemovedWeight, bool sortLabels) {
    // Exports hard clauses first and then labels as soft units, with one weight entry per clause.
    // Other soft clauses are not exported, so createLabels has to run before. It also adds steps
    // to the trace, so it must precede getSolution.
    out.clauses.clear();
    out.multiWeights.clear();
    out.singleWeights.clear();
    out.labels.clear();
    const bool multi = instance.objectives >= 2;
    auto addHard = [&](const vec<int>& lits) {
        out.clauses.push_back(lits);
        if (multi) {
            out.multiWeights.emplace_back();
        } else {
            out.singleWeights.push_back(c_hard_weight);
        }
    };
    for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
        if (instance.clauseRemoved[c] == 0 && instance.clauses[c].isHard()) addHard(instance.clauses[c].lits);
    }
    for (int v = 0; v < instance.vars; ++v) {
        // A variable seen in one polarity only can take that value at no cost, so it is fixed in
        // the trace and gets no label. One that occurs nowhere is skipped.
        const bool P = !instance.litClauses[2 * v].empty();
        const bool N = !instance.litClauses[2 * v + 1].empty();
        if (P && !N) {
            trace.setVar(v, true);
        } else if (N && !P) {
            trace.setVar(v, false);
        } else if (P && N) {
            if (instance.isLitLabel(2 * v)) out.labels.emplace_back(2 * v, instance.labelLitWeights(2 * v));
            if (instance.isLitLabel(2 * v + 1)) out.labels.emplace_back(2 * v + 1, instance.labelLitWeights(2 * v + 1));
        }
    }
    // Makes the solver's cost include the removed weight: the hard unit forces e true, so the soft
    // unit on its negation always fails. For e = 12 these are hard {24} and soft {25}.
    if (addRemovedWeight && !trace.removedWeight.empty()) {
        const int e = instance.getExcessVar();
        out.labels.emplace_back(2 * e + 1, trace.removedWeight);
        addHard({2 * e});
    }
    if (sortLabels) {
        std::stable_partition(out.labels.begin(), out.labels.end(),
                              [&](const auto& lab) { return !instance.isVarRemoved(lab.first >> 1); });
    }
    // Labels go last and in order, so label j sits at index clauses.size() - labels.size() + j of
    // the finished list.
    for (const auto& [l, w] : out.labels) {
        out.clauses.push_back({l});
        if (multi) {
            out.multiWeights.push_back(w);
        } else {
            out.singleWeights.push_back(w.empty() ? 0 : w[0]);
        }
    }
    return true;
}

}  // namespace mxpr
