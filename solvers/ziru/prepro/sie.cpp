// Literal-pair elimination: a true and b false together satisfy every
// clause of both variables, so both are fixed.
#include <algorithm>

#include "core/services/log.h"
#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

namespace {

// Both branches give the same answer because the literals are ascending. linearBelow is just the
// length under which a plain scan is used instead of the binary search.
bool holds(const vec<int>& lits, int x, std::size_t linearBelow) {
    if (lits.size() < linearBelow) return std::find(lits.begin(), lits.end(), x) != lits.end();
    return std::binary_search(lits.begin(), lits.end(), x);
}

}  // namespace

// Clauses with a or ¬b hold once a is true and b is false, so the two loops need to test just the
// others: those with ¬a must also hold ¬b, and those with b must also hold a. Nothing is changed
// until both loops pass. With a = 4 and b = 7, variable 2 becomes true and variable 3 becomes
// true, since 7 is the complement of 6.
int Preprocessor::try2SIE(int a, int b) {
    for (int c : instance.litClauses[a ^ 1]) {
        if (!holds(instance.clauses[c].lits, b ^ 1, 11)) return 0;
    }
    for (int c : instance.litClauses[b]) {
        if (!std::binary_search(instance.clauses[c].lits.begin(), instance.clauses[c].lits.end(), a)) return 0;
    }
    const int r1 = setVariable(a >> 1, (a & 1) == 0);
    const int r2 = setVariable(b >> 1, (b & 1) != 0);
    log.removeClause(r1 + r2);
    log.removeVariable(2);
    return r1 + r2;
}

// Cheap filter for try2SIE(l, a): it looks at one clause of ¬l, the last in the list. False rules
// the pair out, while true still needs the full test.
bool Preprocessor::SIErndCheck(int l, int a) const {
    const vec<int>& list = instance.litClauses[l ^ 1];
    if (list.empty()) return true;
    return holds(instance.clauses[list.back()].lits, a ^ 1, 3);
}

// Here a is the literal to be made false, so it goes to try2SIE as the second argument. A partner
// must occur in every clause that holds a; with no such clause, a can be made false without a
// partner.
int Preprocessor::trySIE(int a) {
    if (instance.isVarRemoved(a >> 1)) return 0;
    const vec<int>& list = instance.litClauses[a];
    if (list.empty()) return setVariable(a >> 1, (a & 1) != 0);
    if (list.size() == 1) {
        const vec<int> lits = instance.clauses[list[0]].lits;
        for (int d : lits) {
            if (d == a) continue;
            const int r = try2SIE(d, a);
            if (r > 0) return r;
        }
        return 0;
    }
    // The two shortest clauses give the smallest starting intersection. The list has at least two
    // entries here, so both best and second are set before they are used as indices.
    std::size_t bestSize = 1000000000;
    std::size_t secondSize = 1000000000;
    int best = -1;
    int second = -1;
    for (int c : list) {
        const std::size_t n = instance.clauses[c].lits.size();
        if (n < bestSize) {
            second = best;
            secondSize = bestSize;
            best = c;
            bestSize = n;
        } else if (n < secondSize) {
            second = c;
            secondSize = n;
        }
    }
    vec<int> cands;
    const vec<int>& b1 = instance.clauses[best].lits;
    const vec<int>& b2 = instance.clauses[second].lits;
    std::set_intersection(b1.begin(), b1.end(), b2.begin(), b2.end(), std::back_inserter(cands));
    cands.erase(std::remove(cands.begin(), cands.end(), a), cands.end());
    cands.erase(std::remove_if(cands.begin(), cands.end(), [&](int l) { return !SIErndCheck(l, a); }), cands.end());
    vec<int> next;
    for (int c : list) {
        // Stopping early with one candidate left is sound, because try2SIE checks all the clauses
        // of a again.
        if (cands.size() <= 1) break;
        const vec<int>& lits = instance.clauses[c].lits;
        next.clear();
        std::set_intersection(cands.begin(), cands.end(), lits.begin(), lits.end(), std::back_inserter(next));
        cands.swap(next);
    }
    for (int l : cands) {
        const int r = try2SIE(l, a);
        if (r > 0) return r;
    }
    return 0;
}

int Preprocessor::doSIE() {
    log.startTechnique(Log::sie);
    const vec<int> lits = instance.touchedList.getTouchedLiterals("SIE");
    int sum = 0;
    for (int l : lits) {
        if (static_cast<std::size_t>(l) < instance.litClauses.size()) sum += trySIE(l);
    }
    log.stopTechnique(Log::sie);
    return sum;
}

// Exhaustive cross-check of doSIE over ordered pairs of unlabelled, unremoved variables. A hit is
// reported as a failure, yet try2SIE has already fixed both variables by then.
bool Preprocessor::doSIE2() {
    for (int i = 0; i < 2 * instance.vars; ++i) {
        for (int j = 0; j < 2 * instance.vars; ++j) {
            if ((i >> 1) == (j >> 1)) continue;
            if (instance.labelMask[i >> 1] != 0 || instance.labelMask[j >> 1] != 0) continue;
            if (instance.isVarRemoved(i >> 1) || instance.isVarRemoved(j >> 1)) continue;
            if (try2SIE(i, j) != 0) {
                ZB_LOG_AS(mxpr, error, "doSIE2", "fail SIE = {%d, %d}", internal_to_dimacs(i), internal_to_dimacs(j));
                return false;
            }
        }
    }
    return true;
}

}  // namespace mxpr
