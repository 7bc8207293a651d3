// glcs::gs_solver: minimisation of learnt clauses at decision level 0.
//
// For a learnt clause (l1 ... ln) the pass assigns ¬l1, ¬l2, ... one after
// another with a light unit propagation. A literal already false is dropped;
// a conflict (or a literal already true) ends the walk, and a conflict
// analysis restricted to these assignments keeps only the literals whose
// negations the conflict depends on. Each clause is minimised once; satisfied
// clauses and literals false at level 0 are removed in every pass.

#include <algorithm>

#include "solvers/glcs/gs_solver.h"

namespace glcs {

bool gs_solver::simplifyAll() {
    if (!ok || propagate() != CRef_Undef) {
        ok = false;
        return false;
    }
    removeSatisfied(problem_clauses);

    if (!two_tier) {
        std::sort(learnts.begin(), learnts.end(), reduceDB_lt{ca});
        // Each clause is detached and attached again (at the ends of its
        // lists); the detaches are cut from the lists in batches, one pass
        // over each list, instead of one search and erase per clause.
        openDetachBatch();
        const std::size_t n = learnts.size();
        std::size_t cj = 0;
        for (std::size_t ci = 0; ci < n; ++ci) {
            const CRef cr = learnts[ci];
            Clause& c = ca[cr];
            if (c.mark() == 1) continue;

            bool sat = false;
            bool has_false = false;
            for (Lit p : c) {
                const lbool v = value(p);
                if (v == l_True) {
                    sat = true;
                    break;
                }
                if (v == l_False) has_false = true;
            }
            if (sat) {
                removeClause(cr);
                continue;
            }
            if (c.size() >= 2) batchDetach(cr);
            if (has_false) {
                std::uint32_t j = 0;
                for (std::uint32_t i = 0; i < c.size(); ++i)
                    if (value(c[i]) != l_False) c[j++] = c[i];
                c.shrink_to(j);
            }

            if ((ci < n / 2 || c.simplified()) && c.size() >= 2) {
                attachClause(cr);
                learnts[cj++] = cr;
                continue;
            }
            if (c.size() >= 2) {
                const std::uint32_t before = c.size();
                // The minimisation propagates: the lists must be final.
                cutDetachBatch();
                simplifyLearnt(c);
                if (c.size() < before) ++stats[search_stat::lcm_shortened];
            }

            if (c.size() <= 1) {
                // Every literal false at level 0 would have been a conflict of
                // the propagation above; a lone literal becomes a fact.
                cutDetachBatch();
                if (c.size() == 0 || value(c[0]) == l_False) {
                    closeDetachBatch();
                    ok = false;
                    return false;
                }
                if (is_undef(value(c[0]))) {
                    uncheckedEnqueue(c[0]);
                    if (propagate() != CRef_Undef) {
                        closeDetachBatch();
                        ok = false;
                        return false;
                    }
                }
                c.mark(1);
                ca.free(cr);
            } else {
                attachClause(cr);
                learnts[cj++] = cr;
                c.set_simplified(true);
            }
        }
        learnts.resize(cj);
        closeDetachBatch();
    }
    checkGarbage();
    return true;
}

void gs_solver::simplifyLearnt(Clause& c) {
    ++stats[search_stat::lcm_tried];
    trail_record = static_cast<int>(trail.size());
    bool from_true_literal = false;
    CRef confl = CRef_Undef;
    std::uint32_t j = 0;
    for (std::uint32_t i = 0; i < c.size(); ++i) {
        const Lit l = c[i];
        const lbool v = value(l);
        if (is_undef(v)) {
            simpleUncheckEnqueue(~l);
            c[j++] = l;
            confl = simplePropagate();
            if (confl != CRef_Undef) break;
        } else if (v == l_True) {
            c[j++] = l;
            from_true_literal = true;
            confl = reason(var(l));
            break;
        }
    }
    c.shrink_to(j);
    if (lcm_update_lbd && c.size() < c.lbd()) c.set_lbd(c.size());

    if (confl != CRef_Undef) {
        lcm_literals.clear();
        lcm_reasons.clear();
        if (from_true_literal) lcm_literals.push_back(c[c.size() - 1]);
        simpleAnalyze(confl, lcm_literals, lcm_reasons, from_true_literal);
        if (lcm_literals.size() < c.size()) {
            for (std::size_t i = 0; i < lcm_literals.size(); ++i)
                c[static_cast<std::uint32_t>(i)] = lcm_literals[i];
            c.shrink_to(static_cast<std::uint32_t>(lcm_literals.size()));
            if (lcm_update_lbd) {
                const unsigned int levels = computeLBD(c);
                if (levels < c.lbd()) c.set_lbd(levels);
            }
        }
    }
    cancelUntilTrailRecord();
}

void gs_solver::simpleAnalyze(CRef confl, zb::zb_vector<Lit>& learnt, zb::zb_vector<CRef>& reason_clause,
                              bool from_true_literal) {
    int path_count = 0;
    Lit p = lit_Undef;
    int index = static_cast<int>(trail.size()) - 1;
    do {
        if (confl != CRef_Undef) {
            reason_clause.push_back(confl);
            Clause& c = ca[confl];
            if (p != lit_Undef && c.size() == 2 && value(c[0]) == l_False) std::swap(c[0], c[1]);
            for (std::uint32_t k = (p == lit_Undef && !from_true_literal) ? 0 : 1; k < c.size(); ++k) {
                const std::size_t v = static_cast<std::size_t>(var(c[k]));
                if (seen[v] == 0) {
                    seen[v] = 1;
                    ++path_count;
                }
            }
        } else {
            learnt.push_back(~p);
        }
        if (path_count == 0) break;
        while (index >= 0 && seen[static_cast<std::size_t>(var(trail[static_cast<std::size_t>(index)]))] == 0) --index;
        if (index < trail_record) break;
        p = trail[static_cast<std::size_t>(index)];
        --index;
        confl = reason(var(p));
        seen[static_cast<std::size_t>(var(p))] = 0;
        --path_count;
    } while (path_count >= 0);
}

void gs_solver::cancelUntilTrailRecord() {
    for (int c = static_cast<int>(trail.size()) - 1; c >= trail_record; --c)
        set_value(static_cast<std::size_t>(var(trail[static_cast<std::size_t>(c)])), l_Undef);
    prop_head = trail_record;
    trail.resize(static_cast<std::size_t>(trail_record));
}

}  // namespace glcs
