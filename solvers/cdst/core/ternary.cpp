// Hyper-ternary resolution: ternary clauses are resolved on a common pivot
// and resolvents of at most three literals that are new are kept. A binary
// resolvent replaces both antecedents; a ternary one is added as learned.
#include <algorithm>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

using p = param_id;

// Scans the shorter of the two lists, which suffices because a connected clause is in the list of
// each of its literals. A list above the limit answers true without a scan, so the caller drops
// the resolvent instead of risking a duplicate.
bool InternalState::ternary_find_binary_clause(int a, int b, std::size_t occur_limit) {
    const int scanned = occs(a).size() < occs(b).size() ? a : b;
    const zb::zb_vector<Clause*>& os = occs(scanned);
    if (os.size() > occur_limit) return true;
    for (const Clause* c : os) {
        if (c->size != 2) continue;
        if (((*c)[0] == a && (*c)[1] == b) || ((*c)[0] == b && (*c)[1] == a)) return true;
    }
    return false;
}

bool InternalState::ternary_find_ternary_clause(int a, int b, int c, std::size_t occur_limit) {
    const std::size_t na = occs(a).size(), nb = occs(b).size(), nc = occs(c).size();
    int scanned;
    if (na < nb) {
        scanned = nc < na ? c : a;
    } else {
        scanned = nc < nb ? c : b;
    }
    const zb::zb_vector<Clause*>& os = occs(scanned);
    if (os.size() > occur_limit) return true;
    auto in = [&](int x) { return x == a || x == b || x == c; };
    for (const Clause* d : os) {
        // A binary clause within the three literals also counts as a hit, since it subsumes the
        // ternary resolvent.
        if (d->size == 2) {
            if (in((*d)[0]) && in((*d)[1])) return true;
        } else if (d->size >= 3 && in((*d)[0]) && in((*d)[1]) && in((*d)[2])) {
            return true;
        }
    }
    return false;
}

// Builds the resolvent in the shared buffer clause and returns whether it is worth adding. Both
// antecedents must be ternary, c with pivot and d with -pivot. For c = (1 2 3) and pivot 1, d =
// (-1 2 4) gives (2 3 4), d = (-1 3 2) gives (2 3), d = (-1 -2 4) is a tautology and d = (-1 4 5)
// leaves four literals. The buffer stays filled on failure too, so the caller clears it.
bool InternalState::hyper_ternary_resolve(Clause* c, int pivot, Clause* d, std::size_t occur_limit) {
    clause.clear();
    for (int lit : *c)
        if (lit != pivot) clause.push_back(lit);
    const int b0 = clause[0], b1 = clause[1];
    for (int x : *d) {
        if (x == -pivot || x == b0 || x == b1) continue;
        if (x == -b0 || x == -b1) return false;
        clause.push_back(x);
    }
    if (clause.size() > 3) return false;
    if (clause.size() == 3) return !ternary_find_ternary_clause(b0, b1, clause[2], occur_limit);
    return !ternary_find_binary_clause(b0, b1, occur_limit);
}

void InternalState::ternary_lit(int pivot, std::int64_t& steps, std::int64_t& resolvents, std::size_t occur_limit) {
    if (occs(pivot).empty() || resolvents < 0) return;
    for (std::size_t i = 0; i < occs(pivot).size() && resolvents >= 0; ++i) {
        Clause* c = occs(pivot)[i];
        if (c->garbage() || c->size != 3) continue;
        // One step is charged per ternary clause on the pivot side. The decrement also happens
        // when the budget is already 0, leaving -1, which is what the steps < 0 tests in the
        // callers look for.
        if (steps-- <= 0) return;
        bool assigned = false;
        for (int lit : *c) assigned = assigned || val(lit) != 0;
        if (assigned) continue;
        bool skip = false;
        for (std::size_t j = 0; j < occs(-pivot).size(); ++j) {
            if (resolvents < 0) break;
            Clause* d = occs(-pivot)[j];
            if (d->garbage() || d->size != 3) continue;
            bool d_assigned = false;
            for (int lit : *d) d_assigned = d_assigned || val(lit) != 0;
            if (d_assigned) skip = true;
            if (skip) continue;
            // Charged per attempted pair, whether or not a clause results.
            --resolvents;
            if (!hyper_ternary_resolve(c, pivot, d, occur_limit)) {
                clause.clear();
                continue;
            }
            const bool binary = clause.size() == 2;
            // A binary resolvent subsumes both antecedents, which are then removed, so it must be
            // irredundant if either of them was. A ternary one replaces nothing and can stay
            // redundant.
            const bool red = !binary || (c->redundant() && d->redundant());
            if (lrat()) {
                lrat_chain.push_back(c->id);
                lrat_chain.push_back(d->id);
            }
            Clause* r = new_hyper_ternary_resolved_clause(red);
            if (red) r->set(Clause::f_hyper);
            lrat_chain.clear();
            clause.clear();
            // Connecting the resolvent at once lets later duplicate checks in this round find it,
            // and lets it serve as an antecedent for other pivots. It contains neither pivot nor
            // -pivot, so the two lists being walked do not change.
            for (int lit : *r) occs(lit).push_back(r);
            if (binary) {
                mark_garbage(c);
                mark_garbage(d);
                ++stats.htrs_binary;
                // The clause c is garbage now, so no further partner may be tried with it.
                break;
            }
            ++stats.htrs_ternary;
        }
    }
}

bool InternalState::ternary_round(std::int64_t& steps, std::int64_t& resolvents, std::size_t occur_limit) {
    init_occs();
    for (Clause* c : clauses) {
        if (c->garbage() || c->size > 3 || c->size < 1 || val((*c)[0]) != 0) continue;
        bool connect = false;
        // Binary clauses are connected without regard to flags because they serve only the
        // duplicate checks; a ternary clause needs at least one flagged variable.
        if (c->size == 2) {
            connect = val((*c)[1]) == 0;
        } else if (c->size == 3) {
            connect = val((*c)[1]) == 0 && val((*c)[2]) == 0;
            bool flagged = false;
            for (int lit : *c) flagged = flagged || flags(lit).has(Flags::ternary);
            connect = connect && flagged;
        } else {
            connect = flags((*c)[0]).has(Flags::ternary);
        }
        if (!connect) continue;
        for (int lit : *c) occs(lit).push_back(c);
    }
    for (int idx = 1; idx <= max_var; ++idx) {
        if (terminated_asynchronously() || steps < 0 || resolvents < 0) break;
        Flags& f = flags(idx);
        if (!f.active_var() || !f.has(Flags::ternary)) continue;
        // The polarity with fewer occurrences drives the outer loop, which is the one that
        // consumes steps. If either list exceeds the limit the variable is not resolved, yet its
        // flag is still cleared.
        if (occs(idx).size() <= occur_limit && occs(-idx).size() <= occur_limit)
            ternary_lit(occs(-idx).size() < occs(idx).size() ? -idx : idx, steps, resolvents, occur_limit);
        flags(idx).clear(Flags::ternary);
    }
    std::int64_t remaining = 0;
    for (int idx = 1; idx <= max_var; ++idx)
        if (flags(idx).active_var() && flags(idx).has(Flags::ternary)) ++remaining;
    reset_occs();
    return remaining != 0;
}

// Returns whether any round derived a binary clause. Unlike subsume(), it does not backtrack, so
// the caller must be at decision level zero: assigned literals are taken as fixed and a conflict
// in the final propagation as proof of unsatisfiability.
bool InternalState::ternary() {
    if (!cdst_param::get_bool(p::ternary_mode) || inconsistent || terminated_asynchronously() ||
        last.ternary_marked == stats.mark_ternary)
        return false;
    start_simplifier(profile_module::ternary, mode_ternary);
    if (!watches.empty()) reset_watches();
    std::int64_t steps = (cdst_param::get_int(p::ternary_rel_eff) / 1000) * stats.search_propagations;
    steps = std::max<std::int64_t>(steps, cdst_param::get_int(p::ternary_min_eff));
    steps = std::min<std::int64_t>(steps, cdst_param::get_int(p::ternary_max_eff));
    // A percentage of the current clauses: a setting of 10 with 50 clauses allows 10 * 50 / 100 =
    // 5. Multiplying first keeps small percentages from truncating to zero.
    std::int64_t resolvents =
        cdst_param::get_int(p::ternary_max_add) * (stats.current.irredundant + stats.current.redundant) / 100;
    const auto rounds = cdst_param::get_int(p::ternary_rounds);
    const auto occur_limit = static_cast<std::size_t>(cdst_param::get_int(p::ternary_occur_limit));
    bool binaries = false;
    bool last_round = false;
    int round = 0;
    if (!terminated_asynchronously() && rounds >= 1 && resolvents >= 0 && steps >= 0) {
        for (;;) {
            const std::int64_t binary_before = stats.htrs_binary;
            const std::int64_t ternary_before = stats.htrs_ternary;
            last_round = ternary_round(steps, resolvents, occur_limit);
            ++round;
            report('3');
            if (stats.htrs_binary > binary_before) binaries = true;
            // Another round pays off only if this one added ternary clauses, as only those can act
            // as new antecedents.
            if (stats.htrs_ternary == ternary_before || terminated_asynchronously() || round >= rounds ||
                steps < 0 || resolvents < 0)
                break;
        }
    }
    // The rounds work on occurrence lists with the watches released, so the watches are rebuilt
    // over the changed clause set before propagating.
    init_watches();
    connect_watches(false);
    if (!propagate()) learn_empty_clause();
    if (last_round) last.ternary_marked = stats.mark_ternary;
    stop_simplifier(profile_module::ternary, mode_ternary);
    return binaries;
}

}  // namespace cdst
