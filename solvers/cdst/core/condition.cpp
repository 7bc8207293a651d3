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

std::int64_t InternalState::condition_round(std::int64_t effort) {
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::int64_t limit =
        effort > most - stats.condition_propagations ? most : stats.condition_propagations + effort;
    const std::size_t initial_trail = trail.size();
    const std::size_t initial_levels = control.size();
    protect_reasons();

    auto cmark = [this](int lit) -> unsigned char& {
        return reinterpret_cast<unsigned char&>(marks[static_cast<std::size_t>(vidx(lit))]);
    };
    auto conditional = [&](int lit) { return (cmark(lit) & cond_conditional) != 0; };
    auto in_clause = [&](int lit) {
        return (cmark(lit) & (lit > 0 ? cond_in_clause_pos : cond_in_clause_neg)) != 0;
    };

    // Extend the assignment to every active, unfrozen variable.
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

    // Classify the irredundant clauses; satisfied ones are candidates and
    // watched by one true literal when they also have a false one.
    init_occs();
    zb::zb_vector<Clause*> cands;
    zb::zb_vector<int> conds;
    std::int64_t untried = 0, tried = 0;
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
            cands.push_back(c);
            if (c->has(Clause::f_conditioned)) {
                ++tried;
            } else {
                ++untried;
            }
            if (has_false) occs(watch).push_back(c);
        } else if (has_false) {
            for (int lit : *c) {
                if (values[lit] >= 0 || var(lit).level == 0) continue;
                if (conditional(-lit)) continue;
                cmark(-lit) |= cond_conditional;
                conds.push_back(-lit);
            }
        }
    }
    const std::int64_t autarky = assigned - static_cast<std::int64_t>(conds.size());

    // Root-level literals play no part in the round.
    for (std::size_t i = 0; i < initial_trail; ++i) {
        const int lit = trail[i];
        if (values[lit] != 0 && var(lit).level == 0) condition_unassign(lit);
    }

    if (untried > 0 && tried > 0) {
        std::stable_sort(cands.begin(), cands.end(), less_conditioned);
    } else if (untried == 0) {
        for (Clause* c : cands) c->clear(Clause::f_conditioned);
    }

    std::int64_t removed = 0;
    zb::zb_vector<int> dropped;
    // A true, non-conditional literal of `c`, 0 when there is none.
    auto autarky_literal = [&](const Clause* c) {
        for (int lit : *c) {
            if (values[lit] > 0 && !conditional(lit)) return lit;
        }
        return 0;
    };

    if (autarky > 0) {
        for (Clause* c : cands) {
            if (c->has(Clause::f_reason) || c->garbage()) continue;
            if (terminated_asynchronously() || stats.condition_propagations >= limit) break;
            c->set(Clause::f_conditioned);
            for (int lit : *c) cmark(lit) |= lit > 0 ? cond_in_clause_pos : cond_in_clause_neg;
            int e = autarky_literal(c);
            if (e != 0) {
                ++stats.condition_tried;
                const std::size_t conds_before = conds.size();
                std::size_t followed = 0;
                bool out_of_effort = false;
                for (std::size_t i = 0; e != 0 && !out_of_effort && i < conds.size(); ++i) {
                    const int lit = conds[i];
                    if (in_clause(-lit) || values[lit] <= 0) continue;
                    condition_unassign(lit);
                    dropped.push_back(lit);
                    while (e != 0 && followed < dropped.size()) {
                        if (stats.condition_propagations >= limit) {
                            out_of_effort = true;
                            break;
                        }
                        ++stats.condition_propagations;
                        const int s = dropped[followed++];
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
                                if (conditional(q)) continue;
                                cmark(q) |= cond_conditional;
                                conds.push_back(q);
                                if (q == e) e = autarky_literal(c);
                            }
                        }
                        os.resize(j);
                    }
                }
                if (e != 0 && !out_of_effort && stats.condition_propagations < limit) {
                    if (external != nullptr) {
                        external->push_zero_on_extension_stack();
                        for (int lit : trail) {
                            if (values[lit] > 0 && !conditional(lit)) external->push_witness_literal_on_extension_stack(lit);
                        }
                        external->push_clause_on_extension_stack(c);
                    }
                    mark_garbage(c);
                    ++removed;
                    ++stats.conditioned;
                    stats.condition_assigned += assigned;
                    stats.condition_conditional += static_cast<std::int64_t>(conds_before);
                    stats.condition_autarky += assigned - static_cast<std::int64_t>(conds_before);
                }
                while (!dropped.empty()) {
                    condition_assign(dropped.back());
                    dropped.pop_back();
                }
                for (std::size_t i = conds_before; i < conds.size(); ++i) cmark(conds[i]) &= static_cast<unsigned char>(~cond_conditional);
                conds.resize(conds_before);
            }
            for (int lit : *c) cmark(lit) &= static_cast<unsigned char>(~(cond_in_clause_pos | cond_in_clause_neg));
        }
    }

    for (int lit : conds) cmark(lit) &= static_cast<unsigned char>(~cond_conditional);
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

}  // namespace cdst
