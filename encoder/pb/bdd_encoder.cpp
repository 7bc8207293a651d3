/*
 * Turns a sum with an upper bound, or with both bounds, into clauses by deciding its sorted
 * literals one after another. bddEncode is the common entry: it clears the caches, fixes trueLit
 * by a unit clause, then picks the stack loop or the recursion. Both pass finished children to
 * makeNode, which returns one literal per node, and assertRoot makes the last one hold. Estimates
 * run the loop under a clause budget, and tooBig tells them that it was abandoned.
 */
#include "encoder/pb/bdd_encoder.h"

#include <algorithm>

void BDD_Encoder::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings) PBL::log_i("c encode with BDD encoding");
    bddEncode(c, db, aux, true, 0);
}

std::int64_t BDD_Encoder::encodingValue(SimplePBConstraint const& c) {
    CountingClauseDatabase counting(config);
    AuxVarManager aux(1000000);
    bddEncode(c, counting, aux, false, config->max_clauses_per_constraint);
    if (tooBig) return -1;
    return valueFunction(counting.getNumberOfClauses(), aux.getBiggestReturnedAuxVar() - 1000000);
}

std::int64_t BDD_Encoder::encodingValueKeep(SimplePBConstraint const& c, Trial& trial, bool& kept) {
    kept = false;
    // The real encoding takes the recursive construction in its test mode;
    // the trial is iterative, so it is only reused when both agree.
    bool const reusable = !(config->use_recursive_bdd_test && c.getComparator() == PBL::LEQ);
    if (!reusable) return encodingValue(c);
    trial.db = std::make_unique<RecordingClauseDatabase>(config);
    trial.firstAux = trialFirstVariable(c);
    AuxVarManager aux(trial.firstAux);
    bddEncode(c, *trial.db, aux, false, config->max_clauses_per_constraint);
    if (tooBig) {
        trial.db.reset();
        return -1;
    }
    // Trial variables run upwards from firstAux: 101 to 105 give 105 - 100 = 5, the range that
    // replay renames.
    trial.auxCount = aux.getBiggestReturnedAuxVar() - (trial.firstAux - 1);
    kept = true;
    return valueFunction(trial.db->getNumberOfClauses(), trial.auxCount);
}

void BDD_Encoder::bddEncode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, bool unlimited, std::int64_t budget) {
    tooBig = false;
    // Cached literals belong to one database and one variable manager; leftovers would name
    // variables the new formula never defines.
    nodeCache.clear();
    uniqueTable.clear();
    violatingSum = PBL::saturating_add(c.getLeq(), 1);
    sortedLits = c.getWeightedLiterals();
    std::stable_sort(sortedLits.begin(), sortedLits.end(), PBL::WeightedLit::compVariable_des);
    trueLit = aux.getVariable();
    // Added before assertRoot pushes the constraint's conditionals, so this clause and the node
    // clauses do not depend on them; only the root does.
    db.addClause(trueLit);
    if (unlimited && config->use_recursive_bdd_test && c.getComparator() == PBL::LEQ)
        recusiveEncoding(c, db, aux);
    else
        iterativeEncoding(c, db, aux, unlimited, budget);
    nodeCache.clear();
    uniqueTable.clear();
}

int BDD_Encoder::makeNode(std::size_t depth, std::int64_t sum, int H, int L, bool both, ClauseDatabase& db, AuxVarManager& aux,
                          std::int64_t& budget) {
    if (H == L) return H;
    int const x = sortedLits[depth].lit;
    bool const robdd = config->use_real_robdds;
    if (robdd) {
        auto found = uniqueTable.find(std::make_tuple(x, H, L));
        if (found != uniqueTable.end()) return found->second;
    }
    int const T = trueLit;
    int node = 0;
    auto clause = [&](int a, int b, int c3) {
        db.addClause(a, b, c3);
        --budget;
    };
    if (L == T && H == -T) {
        node = -x;
    } else {
        int const v = aux.getVariable();
        // With an upper bound alone, choosing x only adds weight, so whenever H can hold L can
        // too. Hence v may imply L whatever x is, and H just when x is true. For 3a + 2b + 2c <=
        // 4, the node for b at sum 3 has H = -trueLit and L = -c, giving (-c, -v) and (-b, -v).
        if (!both) {
            if (L != T) clause(L, -v, 0);
            if (H == -T)
                clause(-x, -v, 0);
            else
                clause(H, -x, -v);
        } else {
            if (H != T) {
                if (H == -T)
                    clause(-v, -x, 0);
                else
                    clause(-v, -x, H);
            }
            if (L != T) {
                if (L == -T)
                    clause(-v, x, 0);
                else
                    clause(-v, x, L);
            }
            // Follows from the two clauses above by resolving on x, and lets -H and -L refute v
            // before x is decided.
            if (H != T && L != T) {
                if (H == -T)
                    clause(-v, L, 0);
                else if (L == -T)
                    clause(-v, H, 0);
                else
                    clause(-v, H, L);
            }
        }
        node = v;
    }
    nodeCache[std::make_pair(x, sum)] = node;
    if (robdd) uniqueTable[std::make_tuple(x, H, L)] = node;
    return node;
}

// A root of -trueLit clashes with the unit clause on trueLit, so an impossible constraint becomes
// false under its conditionals.
void BDD_Encoder::assertRoot(SimplePBConstraint const& c, ClauseDatabase& db, int root) {
    db.addConditionals(c.getConditionals());
    db.addClause(root);
    db.popConditionals(c.getConditionals().size());
}

// Depth-first walk with one frame per depth. A 0 in high or low means "not computed yet", which
// works because no literal is 0; `returning` tells whether the frame below has just delivered its
// result.
void BDD_Encoder::iterativeEncoding(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, bool unlimited,
                                    std::int64_t budget) {
    bool const both = c.getComparator() == PBL::BOTH;
    std::int64_t const G = both ? c.getGeq() : 0;
    std::int64_t const K = violatingSum;
    int const T = trueLit;
    std::size_t const n = sortedLits.size();
    buildStack.assign(n + 1, build_data{});
    buildStack[0].rest = c.getMaxSum();
    buildStack[0].sum = 0;
    std::int64_t d = 0;
    bool returning = false;
    while (d >= 0) {
        // Tested once per step, so the budget can be passed by one node's clauses. The partial
        // formula has no root clause and must be dropped.
        if (!unlimited && budget < 0) {
            tooBig = true;
            return;
        }
        build_data& e = buildStack[static_cast<std::size_t>(d)];
        std::int64_t const R = e.rest, S = e.sum;
        // At depth n the rest is 0, so one of the two tests fires and sortedLits[n] is not read.
        // This needs getMaxSum to be the exact sum of the weights.
        if (S >= G && S + R < K) {
            e.result = T;
            --d;
            returning = true;
            continue;
        }
        if (S + R < G || S >= K) {
            e.result = -T;
            --d;
            returning = true;
            continue;
        }
        std::size_t const depth = static_cast<std::size_t>(d);
        int const x = sortedLits[depth].lit;
        std::int64_t const w = sortedLits[depth].weight;
        // As long as each literal occurs once, it fixes the depth and thereby the rest, so literal
        // and sum describe the node fully.
        auto cached = nodeCache.find(std::make_pair(x, S));
        if (cached != nodeCache.end()) {
            e.result = cached->second;
            --d;
            returning = true;
            continue;
        }
        if (e.high == 0) {
            if (returning) {
                e.high = buildStack[depth + 1].result;
                // Reset so that the low child is pushed next instead of being taken for finished.
                returning = false;
            } else {
                buildStack[depth + 1] = build_data{R - w, S + w, 0, 0, 0};
                ++d;
                continue;
            }
        }
        if (e.low == 0) {
            if (returning) {
                e.low = buildStack[depth + 1].result;
            } else {
                buildStack[depth + 1] = build_data{R - w, S, 0, 0, 0};
                ++d;
                continue;
            }
        }
        e.result = makeNode(depth, S, e.high, e.low, both, db, aux, budget);
        --d;
        returning = true;
    }
    assertRoot(c, db, buildStack[0].result);
}

// For upper bounds only. High is built before low, as in the loop, and the recursion goes at most
// one level deeper per literal.
int BDD_Encoder::buildBDD(std::size_t depth, std::int64_t sum, std::int64_t rest, ClauseDatabase& db, AuxVarManager& aux) {
    std::int64_t const K = violatingSum;
    if (sum + rest < K) return trueLit;
    if (sum >= K) return -trueLit;
    int const x = sortedLits[depth].lit;
    std::int64_t const w = sortedLits[depth].weight;
    auto cached = nodeCache.find(std::make_pair(x, sum));
    if (cached != nodeCache.end()) return cached->second;
    int const H = buildBDD(depth + 1, sum + w, rest - w, db, aux);
    int const L = buildBDD(depth + 1, sum, rest - w, db, aux);
    std::int64_t unused = 0;
    return makeNode(depth, sum, H, L, false, db, aux, unused);
}

void BDD_Encoder::recusiveEncoding(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    int const root = buildBDD(0, 0, c.getMaxSum(), db, aux);
    assertRoot(c, db, root);
}
