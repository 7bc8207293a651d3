// Redundancy checks by positive reducts. Let α be the assignment that
// falsifies a candidate clause C. The reduct holds C and, for every live hard
// clause that α satisfies, the part of it over the variables of C; when the
// reduct is satisfiable, its model is a witness that C may be added to the
// hard clauses without losing every optimal solution. Each check builds the
// reduct in a short-lived solver of its own; the main solver is only asked
// for unit propagation.
#include <algorithm>
#include <set>

#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

namespace {

bool has(const vec<int>& v, int x) { return std::binary_search(v.begin(), v.end(), x); }

// True when l or its complement is in the ascending clause c.
bool touches(const vec<int>& c, int l) { return has(c, l) || has(c, l ^ 1); }

vec<int> complements(const vec<int>& c) {
    vec<int> out;
    out.reserve(c.size());
    for (int l : c) out.push_back(l ^ 1);
    return out;
}

}  // namespace

std::size_t hasMoreInCommon(vec<int>& a, vec<int>& b, std::size_t k) {
    if (a.empty() || b.empty() || std::min(a.size(), b.size()) <= k) return 0;
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t matches = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++matches;
            ++i;
            ++j;
            continue;
        }
        if (a[i] < b[j]) {
            ++i;
        } else {
            ++j;
        }
        if (matches + std::min(a.size() - i, b.size() - j) <= k) return 0;
    }
    return matches;
}

// The live hard clauses that the assignment falsifying `clause` satisfies,
// ascending and without repeats.
vec<int> Preprocessor::reductSatisfied(const vec<int>& clause) const {
    vec<int> A;
    for (int l : clause) {
        for (int c : instance.litClauses[l ^ 1]) {
            if (instance.clauseRemoved[c] == 0 && instance.clauses[c].isHard()) A.push_back(c);
        }
    }
    std::sort(A.begin(), A.end());
    A.erase(std::unique(A.begin(), A.end()), A.end());
    return A;
}

// The literals whose satisfied clauses stay out of the reduct: for each
// given label-variable literal h outside the clause, the label literal of
// its variable, unless ¬h is a label that a hard clause outside A also holds.
vec<int> Preprocessor::reductDropList(const vec<int>& clause, const vec<int>& labels, const vec<int>& A) const {
    vec<int> W;
    for (int h : labels) {
        if (has(clause, h)) continue;
        bool blocked = false;
        if (instance.isLitLabel(h ^ 1)) {
            for (int c : instance.litClauses[h ^ 1]) {
                if (instance.clauseRemoved[c] == 0 && instance.clauses[c].isHard() && !has(A, c)) {
                    blocked = true;
                    break;
                }
            }
        }
        if (!blocked) W.push_back(instance.isLitLabel(h) ? h : h ^ 1);
    }
    std::sort(W.begin(), W.end());
    return W;
}

bool Preprocessor::reductVerdict(glcs::solver_wrapper& reduct, const char* prefix, std::size_t size) {
    const zb::result_status r = reduct.solve_limited(log.allocatedTimeLeft(log.currentTechnique));
    const std::string p = prefix;
    const double n = static_cast<double>(size);
    stats[p + "_size"] += n;
    stats[p + "_calls"] += 1;
    if (r == zb::result_status::error || r == zb::result_status::timeout) {
        // A stopped solve proves nothing.
        stats["check_filtered_positive_reduct_timeout"] += 1;
        stats["check_filtered_positive_reduct_timeout_size"] += n;
        return false;
    }
    if (r == zb::result_status::sat) {
        stats[p + "_sat"] += 1;
        stats[p + "_sat_size"] += n;
        reduct.getModel(reductModel);
        return true;
    }
    stats[p + "_unsat"] += 1;
    stats[p + "_unsat_size"] += n;
    return false;
}

bool Preprocessor::checkPositiveReduct(const vec<int>& clause, const vec<int>& labels) {
    glcs::solver_wrapper reduct("RED Rov-Eve");
    const vec<int> A = reductSatisfied(clause);
    const vec<int> W = reductDropList(clause, labels, A);
    vec<int> T;
    for (int c : A) {
        T.clear();
        bool drop = false;
        for (int o : instance.clauses[c].lits) {
            if (touches(clause, o)) T.push_back(o);
            if (has(W, o)) {
                drop = true;
                break;
            }
        }
        if (!drop) reduct.addClause(T);
    }
    reduct.addClause(clause);
    return reductVerdict(reduct, "check_positive_reduct", clause.size());
}

bool Preprocessor::checkFilteredPositiveReduct(vec<int>& clause, const vec<int>& labels, const vec<int>& equivalents,
                                               bool extend) {
    glcs::solver_wrapper reduct("RED Rov-Eve 2");
    const vec<int> A = reductSatisfied(clause);
    vec<int> P = complements(clause);
    const std::size_t base = P.size();
    vec<int> U;
    satSolver->propagate(P, U, 0);
    std::sort(U.begin(), U.end());
    if (extend) {
        const vec<int> original = clause;
        for (int g : U) {
            if (has(original, g ^ 1)) continue;
            bool skip = false;
            const vec<int>& list = instance.litClauses[g];
            if (!list.empty()) {
                skip = A.empty();
                for (std::size_t i = 0; i < list.size() && !skip; ++i) skip = !has(A, list[i]);
            }
            if (!skip) clause.push_back(g);
        }
        std::sort(clause.begin(), clause.end());
    }
    const vec<int> W = reductDropList(clause, labels, A);
    // Touched parts of one literal already in the reduct: a later clause
    // holding that literal is satisfied by every model of it, and the
    // complement is false in every model.
    std::set<int> S;
    vec<int> T;
    for (int c : A) {
        T.clear();
        bool drop = false;
        for (int o : instance.clauses[c].lits) {
            if (!touches(clause, o)) {
                if (has(U, o)) {
                    drop = true;
                    break;
                }
                P.push_back(o ^ 1);
            } else if (!S.empty() && S.count(o) != 0) {
                drop = true;
                break;
            } else if (S.empty() || S.count(o ^ 1) == 0) {
                T.push_back(o);
            }
            if (has(W, o)) {
                drop = true;
                break;
            }
        }
        bool stop = false;
        // A clause whose untouched part unit propagation under α already
        // implies needs no place in the reduct.
        if (!drop && satSolver->testUPConflict(P, 0)) {
            reduct.addClause(T);
            if (T.size() == 1) S.insert(T[0]);
            stop = T.empty();
        }
        P.resize(base);
        if (stop) break;
    }
    if (equivalents.size() >= 2) {
        const int x = equivalents[0];
        for (std::size_t i = 1; i < equivalents.size(); ++i) {
            const int y = equivalents[i];
            // (¬x ∨ y)
            if (has(clause, x)) {
                vec<int> e{x ^ 1};
                if (touches(clause, y)) e.push_back(y);
                reduct.addClause(e);
            } else if (has(clause, y ^ 1)) {
                vec<int> e{y};
                if (has(clause, x ^ 1)) e.push_back(x ^ 1);
                reduct.addClause(e);
            }
            // (x ∨ ¬y)
            if (has(clause, x ^ 1)) {
                vec<int> e{x};
                if (touches(clause, y)) e.push_back(y ^ 1);
                reduct.addClause(e);
            } else if (has(clause, y)) {
                vec<int> e{y ^ 1};
                if (has(clause, x)) e.push_back(x);
                reduct.addClause(e);
            }
        }
    }
    reduct.addClause(clause);
    return reductVerdict(reduct, "check_filtered_positive_reduct", clause.size());
}

bool Preprocessor::checkExtendedPositiveReduct(const vec<int>& clause, const vec<int>& labels,
                                               const vec<int>& equivalents) {
    vec<int> P = complements(clause);
    vec<int> U;
    // The hard clauses refute ¬C by unit propagation: C follows from them.
    if (!satSolver->propagate(P, U, 0)) return true;
    vec<int> extended;
    for (int u : U) {
        const int v = u >> 1;
        if (v < instance.vars && instance.labelMask[v] == 0 && !instance.isVarRemoved(v)) extended.push_back(u ^ 1);
    }
    std::sort(extended.begin(), extended.end());
    extended.erase(std::unique(extended.begin(), extended.end()), extended.end());
    return checkFilteredPositiveReduct(extended, labels, equivalents, false);
}

bool Preprocessor::checkTrimmedFilteredPositiveReduct(const vec<int>& clause, const vec<int>& labels, bool extend) {
    vec<int> copy = clause;
    log.removeClause(trimReductClause(copy));
    return checkFilteredPositiveReduct(copy, labels, {}, extend);
}

int Preprocessor::trimReductClause(vec<int>& clause) {
    std::sort(clause.begin(), clause.end());
    std::set<int> K;
    vec<int> probe;
    vec<int> U;
    for (std::size_t i = 0; i < clause.size(); ++i) {
        const int d = clause[i];
        if (K.count(d) != 0) continue;
        probe.assign(1, d ^ 1);
        U.clear();
        if (!satSolver->propagate(probe, U, 0)) {
            // d is implied by the hard clauses: fix it.
            clause.clear();
            satSolver->addClause1(d);
            return setVariable(d >> 1, (d & 1) == 0);
        }
        for (int q : U) {
            const int f = q ^ 1;
            if (f != d && has(clause, f)) K.insert(f);
        }
    }
    std::erase_if(clause, [&](int l) { return K.count(l) != 0; });
    return 0;
}

}  // namespace mxpr
