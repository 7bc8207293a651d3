// Lookahead: the most promising decision at the root, chosen by probing the
// literals that occur in binary clauses and keeping the one whose
// propagation assigns most. Cube generation asks lookahead level by level to
// split the formula, under the current assumptions, into cubes whose
// disjunction covers every model.
#include <algorithm>
#include <climits>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/profile.h"

namespace cdst {

// Picks split literals and grows a set of cubes with them. Cube generation assumes one cube at a
// time, asks for a literal and replaces the cube by two, one for each sign. The probing pass
// propagates at the root, then tries probes from a queue one by one, with occurrence counts as the
// fallback when there is no probe or a stop is requested. A returned 0 means there is nothing to
// split on and INT_MIN means the formula is inconsistent, so neither may be used as a literal. The
// probe queue, the probe stamps and the termination flag are solver state shared by these steps.
bool literal_occ::operator<(const literal_occ& other) const {
    if (count != other.count) return count > other.count;
    return lit < other.lit;
}

// Rejects repeated literals as well as opposite ones, so {3, 3} fails just like {3, -3}. Only
// neighbours are compared, which relies on the sort order putting both signs of a variable side by
// side. A cube of fewer than two literals passes unchecked.
bool non_tautological_cube(const raw_clause& cube) {
    if (cube.literals.size() < 2) return true;
    zb::zb_vector<int> lits(cube.literals.begin(), cube.literals.end());
    std::sort(lits.begin(), lits.end(), clause_lit_less_than);
    for (std::size_t i = 0; i < lits.size(); ++i) {
        if (lits[i] == 0) return false;
        if (i > 0 && (lits[i] == lits[i - 1] || lits[i] == -lits[i - 1])) return false;
    }
    return true;
}

// Holds for either sign: a variable already decided by the current cube must not be split on
// again.
bool InternalState::lookahead_assumed(int lit) const {
    const Flags& f = flags(lit);
    return f.has(Flags::assumed_pos) || f.has(Flags::assumed_neg);
}

// A literal is worth probing again only if more variables have been fixed since its stamp. A stamp
// of -1 makes it due at once, as the fixed count is not below 0.
bool InternalState::lookahead_due(int lit) const {
    return probe_stamps[vlit(lit)] < stats.all.fixed;
}

bool InternalState::terminating_asked() const { return termination_forced.load(); }

void InternalState::lookahead_generate_probes() {
    count_binary_occurrences();
    for (int idx = 1; idx <= max_var; ++idx) {
        if (noccs(idx) > 0) {
            if (!lookahead_due(-idx)) continue;
            // If idx occurs in a binary clause (idx or x), assuming -idx forces x at once, so the
            // probe is the negation of the occurring literal.
            probes.push_back(-idx);
        }
        if (noccs(-idx) > 0 && lookahead_due(idx)) probes.push_back(idx);
    }
    sort_probes();
    reset_noccs();
    probes.shrink_to_fit();
}

// Takes probes from the back of the queue and refills it at most once per call. The flag ends the
// loop when a fresh queue yields nothing usable; 0 then tells the caller that probing is done.
int InternalState::lookahead_next_probe() {
    bool generated = false;
    for (;;) {
        if (probes.empty()) {
            if (generated) return 0;
            lookahead_generate_probes();
            generated = true;
            continue;
        }
        const int lit = probes.back();
        probes.pop_back();
        // Repeats the tests at removal, because units learned from earlier probes may have fixed
        // the variable since it was queued.
        if (!flags(lit).active_var() || lookahead_assumed(lit) || !lookahead_due(lit)) continue;
        return lit;
    }
}

// Counts each sign separately over the irredundant clauses. Returns 0 if no free literal occurs,
// INT_MIN if the formula is already inconsistent.
int InternalState::most_occurring_literal() {
    init_noccs();
    for (const Clause* c : clauses) {
        if (c->redundant()) continue;
        for (int lit : *c) {
            if (flags(lit).active_var()) ++noccs(lit);
        }
    }
    if (inconsistent) {
        reset_noccs();
        return INT_MIN;
    }
    propagate();
    int result = 0;
    std::int64_t best = 0;
    for (int idx = 1; idx <= max_var; ++idx) {
        if (!flags(idx).active_var() || lookahead_assumed(idx) || val(idx) != 0) continue;
        // The comparison is strict, so on equal counts the negative literal and the smaller
        // variable win.
        for (const int lit : {-idx, idx}) {
            if (noccs(lit) > best) {
                best = noccs(lit);
                result = lit;
            }
        }
    }
    reset_noccs();
    return result;
}

// Orders variables by occurrences of both signs together. With counts 3, 5 and 0 for variables 1,
// 2 and 3 the list becomes 2, 1, 0, 3; the 0 is the unused slot, which readers have to skip.
void InternalState::lookahead_populate_locc(raw_clause& out) {
    zb::zb_vector<literal_occ> loccs(static_cast<std::size_t>(max_var) + 1);
    for (int i = 0; i <= max_var; ++i) loccs[static_cast<std::size_t>(i)] = literal_occ{i, 0};
    for (const Clause* c : clauses) {
        if (c->redundant()) continue;
        for (int lit : *c) {
            if (flags(lit).active_var()) ++loccs[static_cast<std::size_t>(vidx(lit))].count;
        }
    }
    std::sort(loccs.begin(), loccs.end());
    out.literals.reserve(out.literals.size() + static_cast<std::size_t>(max_var));
    for (const literal_occ& l : loccs) out.literals.push_back(l.lit);
}

// The cheap choice once a stop is requested: it only walks the list built beforehand and returns
// the first variable still free, as a positive literal.
int InternalState::lookahead_locc(const raw_clause& loccs) {
    for (int lit : loccs.literals) {
        if (lit == 0) continue;
        if (flags(lit).active_var() && !lookahead_assumed(lit) && val(lit) == 0) return lit;
    }
    return 0;
}

int InternalState::lookahead_probing() {
    if (stats.active == 0) return 0;
    // Drops an old stop request; one that arrives from here on ends the probing loop early, with
    // the best literal so far.
    termination_forced.exchange(false);
    if (inconsistent) return INT_MIN;
    if (level() > 0) backtrack(0);
    if (!propagate()) {
        learn_empty_clause();
        return INT_MIN;
    }
    if (terminating_asked()) return most_occurring_literal();

    decompose();
    if (ternary()) decompose();
    mark_duplicated_binary_clauses_as_garbage();
    limits.conflicts = -1;
    if (!probes.empty()) flush_probes();
    // Makes every literal due again, since clauses or assumptions may have changed since the last
    // pass.
    for (int idx = 1; idx <= max_var; ++idx) probe_stamps[vlit(idx)] = probe_stamps[vlit(-idx)] = -1;
    propagated = probe_propagated = trail.size();

    int result = most_occurring_literal();
    std::size_t best = 0;
    bool have_best = false;
    mode |= mode_probe;
    init_probehbr_lrat();
    while (!inconsistent && !terminating_asked()) {
        const int probe_lit = lookahead_next_probe();
        if (probe_lit == 0) break;
        probe_assign_decision(probe_lit);
        std::size_t h = 0;
        if (probe_propagate()) {
            // The trail must be measured before backtracking, which removes what the probe
            // implied. A failed probe scores 0.
            h = trail.size();
            backtrack(0);
        } else {
            failed_literal(probe_lit);
        }
        clean_probehbr_lrat();
        const auto stamp = [this](int lit) { return bump_stamps[static_cast<std::size_t>(vidx(lit))]; };
        // The first probe replaces the occurrence-based choice whatever its score. That also keeps
        // the stamp lookup away from a result of 0, as ties are compared only between probes.
        if (!have_best || best < h || (best == h && stamp(probe_lit) > stamp(result))) {
            result = probe_lit;
            best = h;
            have_best = true;
        }
    }
    mode &= ~mode_probe;

    if (inconsistent) return INT_MIN;
    if (propagated < trail.size()) {
        if (!propagate()) {
            learn_empty_clause();
            return INT_MIN;
        }
        sort_watches();
    }
    return result;
}

// Returns false, with no cubes, when there is nothing to split. Otherwise each level at most
// doubles the cubes, so depth 3 gives up to 8.
bool InternalState::generate_cubes(CubesWithStatus& result, int depth, int min_depth) {
    if (stats.active == 0 || depth == 0) {
        result.status = 0;
        result.cubes.clear();
        return false;
    }
    looking_ahead = true;
    profile_wrapper profile(profiles, profile_module::lookahead);
    termination_forced.exchange(false);

    status r = already_solved();
    status r2 = status::unknown;
    if (r == status::unknown) r2 = restore_clauses();
    if (r != status::unknown || r2 != status::unknown || inconsistent) {
        if (solve(true) != status::unknown) {
            result.cubes.clear();
            result.status = static_cast<std::uint8_t>(status::unsat);
            looking_ahead = false;
            return true;
        }
    }

    reset_limits();
    // A copy is needed because the loop replaces the solver's assumptions for each cube; they are
    // put back at the end.
    const zb::zb_vector<int> saved(assumptions.begin(), assumptions.end());
    zb::zb_vector<raw_clause> current;
    {
        raw_clause first;
        first.literals.assign(assumptions.begin(), assumptions.end());
        current.push_back(std::move(first));
    }
    raw_clause loccs;
    lookahead_populate_locc(loccs);

    // An inconsistency met under a cube is found at the root, where no
    // assumption is assigned: the formula itself is unsatisfiable. The cube
    // is dropped and generation goes on, but the solver keeps the verdict.
    bool refuted = false;
    zb::zb_vector<raw_clause> next;
    for (int i = 0; i < depth; ++i) {
        next.clear();
        for (raw_clause& cube : current) {
            reset_assumptions();
            for (int lit : cube.literals) assume(lit);
            restore_clauses();
            propagate();
            if (inconsistent) {
                inconsistent = false;
                refuted = true;
                continue;
            }
            // After a stop request the remaining levels still split, but without probing.
            const int s = terminating_asked() ? lookahead_locc(loccs) : lookahead_probing();
            // Must be tested before s is negated below: INT_MIN has no positive counterpart in an
            // int.
            if (inconsistent) {
                inconsistent = false;
                refuted = true;
                continue;
            }
            if (s == 0) {
                next.push_back(std::move(cube));
                continue;
            }
            // The copy is taken before s is appended, so the two cubes differ only in the sign of
            // their last literal.
            raw_clause neg;
            neg.id = cube.id;
            neg.literals.assign(cube.literals.begin(), cube.literals.end());
            neg.literals.push_back(-s);
            cube.literals.push_back(s);
            next.push_back(std::move(cube));
            next.push_back(std::move(neg));
        }
        std::swap(current, next);
        // Tested after the swap, so a level is kept whole. With min_depth 2 the earliest stop is
        // after the third level, i being 2.
        if (i >= min_depth && terminating_asked()) break;
    }

    reset_assumptions();
    for (int lit : saved) assume(lit);
    if (refuted) inconsistent = true;
    looking_ahead = false;
    result.status = 0;
    result.cubes = std::move(current);
    return true;
}

}  // namespace cdst
