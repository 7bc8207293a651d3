// Transitive reduction of the binary implication graph: a binary clause
// (a | b) is removed when another path of binary clauses leads from -a to
// b. A search that reaches a literal and its negation shows its start false.
#include <algorithm>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

using p = param_id;

namespace {

// The checked flag lets successive calls continue through the clause list. Redundant clauses
// marked hyper are passed over.
bool transred_candidate(const Clause* c) {
    return c->size == 2 && !c->garbage() && !(c->redundant() && c->hyper()) && !c->has(Clause::f_transred_checked);
}

}  // namespace

void InternalState::transred() {
    if (inconsistent || terminated_asynchronously()) return;
    if (stats.current.redundant == 0 && stats.current.irredundant == 0) return;
    start_simplifier(profile_module::transred, mode_transred);
    std::int64_t limit = (stats.search_propagations - last.transred_propagations) *
                         (cdst_param::get_int(p::trans_reduct_rel_eff) / 1000);
    if (limit < cdst_param::get_int(p::trans_reduct_min_eff)) limit = cdst_param::get_int(p::trans_reduct_min_eff);
    if (limit > cdst_param::get_int(p::trans_reduct_max_eff)) limit = cdst_param::get_int(p::trans_reduct_max_eff);
    std::size_t start = 0;
    while (start < clauses.size() && !transred_candidate(clauses[start])) ++start;
    // Each candidate has had its turn, so the flags are cleared and a new round begins at the
    // first clause.
    if (start == clauses.size()) {
        for (Clause* c : clauses) c->clear(Clause::f_transred_checked);
        start = 0;
    }
    // The scan below stops at the first watch that is not binary, so binary watches have to stand
    // first in each list.
    sort_watches();
    const bool chains = lrat();
    zb::zb_vector<int> work;
    zb::zb_vector<int> parents_of;
    zb::zb_vector<unsigned> aux_chain;
    std::int64_t expanded = 0;
    for (std::size_t i = start; i < clauses.size() && !inconsistent; ++i) {
        if (terminated_asynchronously() || expanded >= limit) break;
        Clause* c = clauses[i];
        if (!transred_candidate(c)) continue;
        c->set(Clause::f_transred_checked);
        int src = -(*c)[0];
        int dst = (*c)[1];
        if (val(src) != 0 || val(dst) != 0) continue;
        // The paths from -a to b and from -b to a are contrapositives, so either decides the
        // clause. The search starts at the negation of the literal with the longer watch list.
        if (watch_list((*c)[0]).size() < watch_list(dst).size()) {
            src = -(*c)[1];
            dst = (*c)[0];
        }
        mark(src);
        work.push_back(src);
        bool transitive = false;
        bool failed = false;
        for (std::size_t next = 0; !transitive && !failed && next < work.size(); ++next) {
            const int l = work[next];
            ++expanded;
            // A binary clause (-l | x) watched by -l is the edge from l to x.
            const zb::zb_vector<Watch>& ws = watch_list(-l);
            for (std::size_t k = 0; k < ws.size() && !transitive && !failed; ++k) {
                const Watch& w = ws[k];
                if (w.size != 2) break;
                Clause* d = w.clause;
                // The clause itself would be a trivial path. An irredundant clause must not be
                // dropped on the strength of a redundant one, which may itself be deleted later.
                if (d == c || (d->redundant() && !c->redundant()) || d->garbage()) continue;
                const int x = w.blocking_literal;
                if (x == dst) {
                    transitive = true;
                } else if (marked(x) > 0) {
                    continue;
                } else if (marked(x) < 0) {
                    // -x was reached before, so the start implies both x and its negation. With
                    // chains on, x is still queued so that the walk below can begin from it.
                    failed = true;
                    if (chains) {
                        parents_of.push_back(l);
                        aux_chain.push_back(d->id);
                        work.push_back(x);
                    }
                } else {
                    if (chains) {
                        parents_of.push_back(l);
                        aux_chain.push_back(d->id);
                    }
                    mark(x);
                    work.push_back(x);
                }
            }
        }
        const int f = work.back();
        int t1 = 0, t2 = 0;
        // Unmarks the visited literals and, in the same pass, follows the two conflicting paths
        // back to the start; children were queued after their parents, so they come up first. If
        // clause 10 gives 1 to 2 and clause 11 gives 1 to -2, it collects 11, 10, which is
        // reversed below to 10, 11.
        while (!work.empty()) {
            const int y = work.back();
            work.pop_back();
            // The start literal has no parent entry, so the stacks are left alone once it is
            // popped.
            if (chains && failed && !work.empty()) {
                if (y == f || y == t1) {
                    lrat_chain.push_back(aux_chain.back());
                    t1 = parents_of.back();
                } else if (y == -f || y == t2) {
                    lrat_chain.push_back(aux_chain.back());
                    t2 = parents_of.back();
                }
                aux_chain.pop_back();
                parents_of.pop_back();
            }
            unmark(y);
        }
        aux_chain.clear();
        parents_of.clear();
        if (chains && failed) std::reverse(lrat_chain.begin(), lrat_chain.end());
        if (transitive) {
            mark_garbage(c);
        } else if (failed) {
            ++stats.failed;
            // The start implies a contradiction, so its negation is a unit. lrat_chain still holds
            // the justification here and is cleared only afterwards.
            assign_unit(-src);
            if (!propagate()) learn_empty_clause();
        }
        lrat_chain.clear();
    }
    last.transred_propagations = stats.search_propagations;
    stop_simplifier(profile_module::transred, mode_transred);
    report('t');
}

}  // namespace cdst
