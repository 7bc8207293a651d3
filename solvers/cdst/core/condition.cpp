// Conditioning: removal of globally blocked irredundant clauses. The search's
// partial assignment is extended to every active, unfrozen variable by the
// decision phases; its true literals split into a conditional part (needed
// to keep some touched-but-unsatisfied clause from losing support) and an
// autarky part. A clause satisfied by an autarky literal is globally blocked
// when that literal survives dropping every conditional literal that does not
// clash with the clause, following the consequences of the drops. Such a
// clause is removed and saved on the extension stack with the autarky
// literals as witness. Values are written straight into the value array and
// everything is restored before the call returns.
#include <algorithm>
#include <limits>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

using p = param_id;

// Bits of the per-variable mark byte used by a round.
constexpr unsigned char cond_conditional = 1u << 0;  // true literal is conditional
constexpr unsigned char cond_in_clause_pos = 1u << 6;  // positive in the candidate
constexpr unsigned char cond_in_clause_neg = 1u << 7;  // negative in the candidate

bool less_conditioned(const Clause* a, const Clause* b) {
    return !a->has(Clause::f_conditioned) && b->has(Clause::f_conditioned);
}

}  // namespace

bool InternalState::conditioning() const {
    if (!opts.condition_use) return false;
    if (!preprocessing && !opts.inprocessing) return false;
    if (limits.condition > stats.conflicts) return false;
    if (level() == 0) return false;
    if (averages.current.jump.value >= static_cast<double>(level())) return false;
    if (stats.current.irredundant == 0 || stats.active == 0) return false;
    const double ratio = static_cast<double>(stats.current.irredundant) / static_cast<double>(stats.active);
    return static_cast<double>(cdst_param::get_int(p::condition_max_ratio)) >= ratio;
}

void InternalState::inc_decision_level() { control.push_back(Level{0, 0, 0, 2147483647}); }

void InternalState::condition_assign(int lit) {
    values[lit] = 1;
    values[-lit] = -1;
}

void InternalState::condition_unassign(int lit) {
    values[lit] = 0;
    values[-lit] = 0;
}

void InternalState::condition(bool update_limits) {
    if (inconsistent || stats.current.irredundant == 0) return;
    start_simplifier(profile_module::condition, mode_condition);
    ++stats.condition_calls;

    const std::int64_t rel = cdst_param::get_int(p::condition_rel_eff);
    std::int64_t effort = rel * stats.search_propagations / 1000;
    effort = std::max<std::int64_t>(effort, cdst_param::get_int(p::condition_min_eff));
    effort = std::min<std::int64_t>(effort, cdst_param::get_int(p::condition_max_eff));
    effort *= (2 * stats.active) / stats.current.irredundant;
    effort = std::max<std::int64_t>(effort, 2 * stats.active);

    const std::int64_t removed = condition_round(effort);
    stop_simplifier(profile_module::condition, mode_condition);
    if (opts.report_all || removed > 0) report('g');
    if (update_limits) {
        limits.condition =
            stats.conflicts + static_cast<std::int64_t>(cdst_param::get_int(p::condition_interval)) *
                                  (stats.condition_calls + 1);
    }
}

namespace {

// The mark byte of a literal's variable, seen as the bits above.
unsigned char& cmark(InternalState& s, int lit) {
    return reinterpret_cast<unsigned char&>(s.marks[static_cast<std::size_t>(InternalState::vidx(lit))]);
}

bool conditional(InternalState& s, int lit) { return (cmark(s, lit) & cond_conditional) != 0; }

bool in_clause(InternalState& s, int lit) {
    return (cmark(s, lit) & (lit > 0 ? cond_in_clause_pos : cond_in_clause_neg)) != 0;
}

// A true, non-conditional literal of `c`, 0 when there is none.
int autarky_literal(InternalState& s, const Clause* c) {
    for (int lit : *c) {
        if (s.values[lit] > 0 && !conditional(s, lit)) return lit;
    }
    return 0;
}

}  // namespace

// What one conditioning round works on: the candidates (satisfied
// irredundant clauses), the conditional literals, the literals dropped
// while a candidate is tried, and the propagation limit.
struct Conditioning {
    zb::zb_vector<Clause*> cands;
    zb::zb_vector<int> conds;
    zb::zb_vector<int> dropped;
    std::int64_t assigned = 0;
    std::int64_t tried = 0;
    std::int64_t untried = 0;
    std::int64_t limit = 0;
};

std::int64_t InternalState::condition_round(std::int64_t effort) {
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    Conditioning r;
    r.limit = effort > most - stats.condition_propagations ? most : stats.condition_propagations + effort;
    const std::size_t initial_trail = trail.size();
    const std::size_t initial_levels = control.size();
    protect_reasons();

    r.assigned = condition_extend_assignment();
    init_occs();
    condition_collect_candidates(r);
    const std::int64_t autarky = r.assigned - static_cast<std::int64_t>(r.conds.size());

    // Root-level literals play no part in the round.
    for (std::size_t i = 0; i < initial_trail; ++i) {
        const int lit = trail[i];
        if (values[lit] != 0 && var(lit).level == 0) condition_unassign(lit);
    }

    if (r.untried > 0 && r.tried > 0) {
        std::stable_sort(r.cands.begin(), r.cands.end(), less_conditioned);
    } else if (r.untried == 0) {
        for (Clause* c : r.cands) c->clear(Clause::f_conditioned);
    }

    std::int64_t removed = 0;
    if (autarky > 0) {
        for (Clause* c : r.cands) {
            if (c->has(Clause::f_reason) || c->garbage()) continue;
            if (terminated_asynchronously() || stats.condition_propagations >= r.limit) break;
            c->set(Clause::f_conditioned);
            for (int lit : *c) cmark(*this, lit) |= lit > 0 ? cond_in_clause_pos : cond_in_clause_neg;
            if (condition_try_candidate(r, c)) ++removed;
            for (int lit : *c)
                cmark(*this, lit) &= static_cast<unsigned char>(~(cond_in_clause_pos | cond_in_clause_neg));
        }
    }

    for (int lit : r.conds) cmark(*this, lit) &= static_cast<unsigned char>(~cond_conditional);
    for (std::size_t i = initial_trail; i < trail.size(); ++i) condition_unassign(trail[i]);
    trail.resize(initial_trail);
    control.resize(initial_levels);
    reset_occs();
    for (int lit : trail) {
        if (values[lit] == 0) condition_assign(lit);
    }
    unprotect_reasons();
    return removed;
}

// Extends the assignment to every active, unfrozen variable by its decision
// phase (on one new level); values of other variables above the root are
// dropped. Returns the number of assigned usable variables.
std::int64_t InternalState::condition_extend_assignment() {
    std::int64_t assigned = 0;
    int new_level = 0;
    for (int idx = 1; idx <= max_var; ++idx) {
        const signed char v = values[idx];
        const bool usable = flags(idx).active_var() && !frozen(idx);
        if (v != 0) {
            if (var(idx).level == 0) continue;
            if (usable) {
                ++assigned;
            } else {
                condition_unassign(idx);
            }
        } else if (usable) {
            if (new_level == 0) {
                inc_decision_level();
                new_level = level();
            }
            const int lit = decide_phase(idx, true);
            condition_assign(lit);
            var(lit).level = new_level;
            trail.push_back(lit);
            ++assigned;
        }
    }
    return assigned;
}

// Classifies the irredundant clauses: root-satisfied ones are removed;
// satisfied ones become candidates, watched by their rarest true literal
// when they also have a false one; the negations of the false literals of
// unsatisfied clauses are conditional.
void InternalState::condition_collect_candidates(Conditioning& r) {
    for (Clause* c : clauses) {
        if (c->garbage() || c->redundant()) continue;
        bool root_satisfied = false, has_false = false;
        int watch = 0;
        for (int lit : *c) {
            const signed char v = values[lit];
            if (v == 0) continue;
            if (var(lit).level == 0) {
                if (v > 0) {
                    root_satisfied = true;
                    break;
                }
                continue;
            }
            if (v > 0) {
                if (watch == 0 || occs(lit).size() < occs(watch).size()) watch = lit;
            } else {
                has_false = true;
            }
        }
        if (root_satisfied) {
            mark_garbage(c);
            continue;
        }
        if (watch != 0) {
            r.cands.push_back(c);
            if (c->has(Clause::f_conditioned)) {
                ++r.tried;
            } else {
                ++r.untried;
            }
            if (has_false) occs(watch).push_back(c);
        } else if (has_false) {
            for (int lit : *c) {
                if (values[lit] >= 0 || var(lit).level == 0) continue;
                if (conditional(*this, -lit)) continue;
                cmark(*this, -lit) |= cond_conditional;
                r.conds.push_back(-lit);
            }
        }
    }
}

// Tries the candidate `c` (its literals marked): drops the conditional
// literals that do not clash with it and follows the clauses that lose their
// last true literal. When an autarky literal of `c` survives within the
// effort, `c` is globally blocked: it is saved on the extension stack with
// the autarky literals as witness and removed (true). Every drop is undone.
bool InternalState::condition_try_candidate(Conditioning& r, Clause* c) {
    int e = autarky_literal(*this, c);
    if (e == 0) return false;
    ++stats.condition_tried;
    const std::size_t conds_before = r.conds.size();
    bool out_of_effort = false;
    bool removed = false;
    std::size_t followed = 0;
    for (std::size_t i = 0; e != 0 && !out_of_effort && i < r.conds.size(); ++i) {
        const int lit = r.conds[i];
        if (in_clause(*this, -lit) || values[lit] <= 0) continue;
        condition_unassign(lit);
        r.dropped.push_back(lit);
        out_of_effort = !condition_follow_drops(r, c, e, followed);
    }
    if (e != 0 && !out_of_effort && stats.condition_propagations < r.limit) {
        if (external != nullptr) {
            external->push_zero_on_extension_stack();
            for (int lit : trail) {
                if (values[lit] > 0 && !conditional(*this, lit)) external->push_witness_literal_on_extension_stack(lit);
            }
            external->push_clause_on_extension_stack(c);
        }
        mark_garbage(c);
        removed = true;
        ++stats.conditioned;
        stats.condition_assigned += r.assigned;
        stats.condition_conditional += static_cast<std::int64_t>(conds_before);
        stats.condition_autarky += r.assigned - static_cast<std::int64_t>(conds_before);
    }
    while (!r.dropped.empty()) {
        condition_assign(r.dropped.back());
        r.dropped.pop_back();
    }
    for (std::size_t i = conds_before; i < r.conds.size(); ++i)
        cmark(*this, r.conds[i]) &= static_cast<unsigned char>(~cond_conditional);
    r.conds.resize(conds_before);
    return removed;
}

// Follows the dropped literals from `followed` on: a watched clause that
// keeps another true literal moves to its list; one left without makes the
// negations of its false literals conditional, and when that hits the
// autarky literal `e` of candidate `c`, another is looked for (0: none).
// False when the propagation limit was reached.
bool InternalState::condition_follow_drops(Conditioning& r, const Clause* c, int& e, std::size_t& followed) {
    while (e != 0 && followed < r.dropped.size()) {
        if (stats.condition_propagations >= r.limit) return false;
        ++stats.condition_propagations;
        const int s = r.dropped[followed++];
        zb::zb_vector<Clause*>& os = occs(s);
        std::size_t j = 0, k = 0;
        const std::size_t n = os.size();
        for (; k < n; ++k) {
            Clause* d = os[k];
            if (d->garbage()) continue;
            int other = 0;
            for (int l : *d) {
                if (values[l] > 0) other = l;
            }
            if (other != 0) {
                occs(other).push_back(d);
                continue;
            }
            os[j++] = d;
            if (e == 0) continue;
            for (int l : *d) {
                if (values[l] >= 0) continue;
                const int q = -l;
                if (conditional(*this, q)) continue;
                cmark(*this, q) |= cond_conditional;
                r.conds.push_back(q);
                if (q == e) e = autarky_literal(*this, c);
            }
        }
        os.resize(j);
    }
    return true;
}

}  // namespace cdst
