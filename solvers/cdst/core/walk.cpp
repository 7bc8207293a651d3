// Local search walk: from a complete assignment built from the decision
// phases, a random broken (falsified) clause is picked and one of its
// literals flipped, chosen with a probability falling exponentially with
// its break value. Satisfied clauses are watched by one true literal (the
// first), so a flip only visits the list of the literal made false and the
// broken clauses. A new best assignment becomes the saved phases.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/base/random.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

// (average clause size, cb) points of the score base.
constexpr double c_cbvals[6][2] = {{0.0, 2.0}, {3.0, 2.5}, {4.0, 2.85}, {5.0, 3.7}, {6.0, 5.1}, {7.0, 7.4}};

// Linear interpolation between neighbouring points: size 3.5 gives 2.5 + 0.35 * 0.5 = 2.675. Sizes
// above 7 extend the last segment, so 8 gives 5.1 + 2.3 * 2 = 9.7.
double interpolated_cb(double size) {
    int segment = 4;
    if (size <= 3) {
        segment = 0;
    } else if (size <= 4) {
        segment = 1;
    } else if (size <= 5) {
        segment = 2;
    } else if (size <= 6) {
        segment = 3;
    }
    const double x0 = c_cbvals[segment][0], y0 = c_cbvals[segment][1];
    const double x1 = c_cbvals[segment + 1][0], y1 = c_cbvals[segment + 1][1];
    return y0 + (y1 - y0) * (size - x0) / (x1 - x0);
}

}  // namespace

// State of one walk. score_table[b] is cb to the power -b, filled until the product underflows to
// zero; this ends because cb is at least 2. Even round counts use cb = 2, odd ones the
// interpolated value. The round count also enters the seed, so successive rounds draw differently.
struct Walker {
    Walker(double average_size, std::int64_t limit, const InternalState& state) : effort_limit(limit) {
        generator.set_seed(static_cast<unsigned>(cdst_param::get_int(param_id::seed)) +
                           static_cast<unsigned>(state.stats.walk_rounds & 0xffffffff));
        const double cb = (state.stats.walk_rounds % 2 == 0) ? 2.0 : interpolated_cb(average_size);
        const double base = 1.0 / cb;
        double next = 1.0;
        while (next != 0.0) {
            smallest_score = next;
            score_table.push_back(next);
            next = smallest_score * base;
        }
    }
    zb::random_generator generator;
    std::int64_t effort = 0;
    std::int64_t effort_limit = 0;
    zb::zb_vector<Clause*> broken;
    double smallest_score = 1.0;
    zb::zb_vector<double> score_table;
    zb::zb_vector<double> candidate_scores;
};

// Break counts beyond the table get the smallest non-zero score, so such a literal keeps a chance
// of being picked. With cb = 2, three breaks score 0.125.
double InternalState::walk_score(Walker& w, unsigned breaks) const {
    return breaks < w.score_table.size() ? w.score_table[breaks] : w.smallest_score;
}

// Unassigned variables keep the phase saved earlier.
void InternalState::walk_save_phases() {
    for (int v = 1; v <= max_var; ++v) {
        const signed char value = values[v];
        if (value != 0) phases.saved[static_cast<std::size_t>(v)] = value;
    }
}

// Counts the clauses that would break if the true literal `lit` became false, those where it is
// the sole true literal. It relies on `lit` standing first in the clauses of its list, hence the
// search from the second position.
unsigned InternalState::walk_break_value(int lit) {
    unsigned res = 0;
    for (Watch& w : watch_list(lit)) {
        if (val(w.blocking_literal) > 0) continue;
        if (w.size == 2) {
            ++res;
            continue;
        }
        Clause* c = w.clause;
        int* lits = c->lits();
        // Look for another true literal from the second position; move it
        // there so later counts stop at once.
        int found = -1;
        for (int k = 1; k < c->size; ++k) {
            if (val(lits[k]) > 0) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            ++res;
            continue;
        }
        const int t = lits[found];
        // Shifts rather than swaps: (a b c t) becomes (a t b c). The first position, which carries
        // the watch, is untouched.
        for (int k = found; k > 1; --k) lits[k] = lits[k - 1];
        lits[1] = t;
        w.blocking_literal = t;
    }
    return res;
}

Clause* InternalState::walk_pick_clause(Walker& w) {
    // pick_int works on ints, so the range is capped at INT_MAX. The list must not be empty, which
    // the loop in walk_round checks.
    const std::size_t n = std::min<std::size_t>(w.broken.size(), INT_MAX);
    const int index = w.generator.pick_int(0, static_cast<int>(n) - 1);
    return w.broken[static_cast<std::size_t>(index)];
}

// Level 1 holds the assumptions, which must not be flipped. Both passes skip them alike, so
// candidate_scores lines up with the literals; c is broken and in no watch list, so scoring does
// not reorder it.
int InternalState::walk_pick_lit(Walker& w, Clause* c) {
    double sum = 0;
    std::int64_t scored = 0;
    for (int lit : *c) {
        if (var(lit).level == 1) continue;
        const double score = walk_score(w, walk_break_value(-lit));
        w.candidate_scores.push_back(score);
        sum += score;
        ++scored;
    }
    w.effort += scored;
    // Draws in proportion to score: for 1, 0.5 and 0.25 and a random 0.6 the limit is 1.05, and
    // the running sum passes it at the second literal. If rounding keeps the sum from passing, the
    // last candidate is taken.
    const double lim = sum * w.generator.generate_double();
    int picked = 0;
    double running = 0;
    std::size_t i = 0;
    for (int lit : *c) {
        if (var(lit).level == 1) continue;
        picked = lit;
        running += w.candidate_scores[i++];
        if (running > lim) break;
    }
    w.candidate_scores.clear();
    return picked;
}

void InternalState::walk_flip_lit(Walker& w, int lit) {
    values[lit] = 1;
    values[-lit] = -1;
    // Broken clauses are charged to the effort once per ratio + 1 visits: with four clauses per
    // variable, every fifth visit counts.
    const std::int64_t ratio =
        stats.active > 0 ? static_cast<std::int64_t>(static_cast<double>(stats.current.irredundant) /
                                                     static_cast<double>(stats.active))
                         : 0;
    std::size_t j = 0;
    std::int64_t countdown = 0;
    for (std::size_t i = 0; i < w.broken.size(); ++i) {
        Clause* d = w.broken[i];
        int* lits = d->lits();
        int pos = -1;
        for (int k = 0; k < d->size; ++k) {
            if (lits[k] == lit) {
                pos = k;
                break;
            }
        }
        // A clause holding `lit` is satisfied now: the literal moves to the front, where the watch
        // scheme expects it, and the clause leaves the broken list.
        if (pos >= 0) {
            for (int k = pos; k > 0; --k) lits[k] = lits[k - 1];
            lits[0] = lit;
            watch_literal(lit, lits[1], d);
        } else {
            w.broken[j++] = d;
        }
        if (countdown > 0) {
            --countdown;
        } else {
            ++w.effort;
            countdown = ratio;
        }
    }
    w.broken.resize(j);
    ++w.effort;
    const int falsified = -lit;
    zb::zb_vector<Watch>& ws = watch_list(falsified);
    // Clauses watched by the literal just made false need a new first literal: (f b c r) becomes
    // (r f b c), watched by r. Without one they are broken. Either way they leave this list, so it
    // can be cleared at the end.
    for (const Watch& wt : ws) {
        Clause* d = wt.clause;
        int* lits = d->lits();
        int found = -1;
        for (int k = 1; k < d->size; ++k) {
            if (val(lits[k]) >= 0) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            w.broken.push_back(d);
            continue;
        }
        const int r = lits[found];
        // Shifted one place: -lit into the second position.
        for (int k = found; k > 1; --k) lits[k] = lits[k - 1];
        lits[1] = falsified;
        lits[0] = r;
        watch_literal(r, falsified, d);
    }
    ws.clear();
}

// Walks under the current assumptions. `unsat` means a root conflict, a false assumption, or a
// clause that no flip could satisfy. The walk needs its own single-watch lists, so the normal ones
// are dropped first and rebuilt at the end.
status InternalState::walk_round(std::int64_t limit, bool use_previous) {
    backtrack(0);
    if (propagated < trail.size() && !propagate()) {
        learn_empty_clause();
        return status::unsat;
    }
    ++stats.walk_rounds;
    clear_watches();
    if (last.collect_fixed < stats.all.fixed) garbage_collection();
    const bool walk_redundant = cdst_param::get_bool(param_id::walk_redundant);
    auto walked = [&](const Clause* c) {
        if (c->garbage()) return false;
        if (!c->redundant()) return true;
        return walk_redundant && (c->keep() || (c->glue <= limits.kept_glue && c->size <= limits.kept_size));
    };
    double size_sum = 0;
    std::int64_t count = 0;
    for (const Clause* c : clauses) {
        if (!walked(c)) continue;
        size_sum += c->size;
        ++count;
    }
    const double average = count > 0 ? size_sum / static_cast<double>(count) : 0.0;
    status result = status::unknown;
    {
        Walker w(average, limit, *this);
        bool failed = false;
        // Level 1 marks variables set by assumptions and level 2 those free to flip. Their values
        // bypass the trail, so backtracking could not undo them.
        control.push_back(Level{0, static_cast<int>(trail.size()), 0, 2147483647});
        for (int lit : assumptions) {
            const signed char v = val(lit);
            if (v > 0) continue;
            if (v < 0) {
                failed = true;
                break;
            }
            if (!flags(lit).active_var()) continue;
            values[lit] = 1;
            values[-lit] = -1;
            var(lit).level = 1;
        }
        control.push_back(Level{0, static_cast<int>(trail.size()), 0, 2147483647});
        if (!failed) {
            for (int v = 1; v <= max_var; ++v) {
                if (!flags(v).active_var() || values[v] != 0) continue;
                int phase = use_previous ? phases.previous_walk[static_cast<std::size_t>(v)] : 0;
                if (phase == 0) phase = decide_phase(v, true) < 0 ? -1 : 1;
                const int lit = phase * v;
                values[lit] = 1;
                values[-lit] = -1;
                var(v).level = 2;
            }
            for (Clause* c : clauses) {
                if (!walked(c)) continue;
                if (c->size == 0) {
                    failed = true;
                    break;
                }
                int* lits = c->lits();
                int t = 0;
                bool flippable = false;
                // Moves up to two true literals to the front, the first to be watched and the
                // second as its blocking literal. A clause with no true literal is broken if a
                // level 2 variable could still satisfy it.
                for (int k = 0; k < c->size && t < 2; ++k) {
                    const int lit = lits[k];
                    if (val(lit) > 0) {
                        std::swap(lits[k], lits[t]);
                        ++t;
                    } else if (var(lit).level >= 2) {
                        flippable = true;
                    }
                }
                if (t >= 1) {
                    watch_literal(lits[0], lits[1], c);
                } else if (flippable) {
                    w.broken.push_back(c);
                } else {
                    failed = true;
                    break;
                }
            }
        }
        if (failed) {
            result = status::unsat;
        } else {
            std::size_t best = w.broken.size();
            // walk_minimum outlives the round, so phases are saved only on beating the best of
            // earlier walks too.
            if (static_cast<std::int64_t>(best) < stats.walk_minimum) {
                stats.walk_minimum = static_cast<std::int64_t>(best);
                walk_save_phases();
            }
            while (!terminated_asynchronously() && !w.broken.empty() && w.effort < w.effort_limit) {
                Clause* c = walk_pick_clause(w);
                const int lit = walk_pick_lit(w, c);
                walk_flip_lit(w, lit);
                const std::size_t b = w.broken.size();
                if (b < best) {
                    best = b;
                    if (static_cast<std::int64_t>(b) < stats.walk_minimum) {
                        stats.walk_minimum = static_cast<std::int64_t>(b);
                        walk_save_phases();
                    }
                }
            }
            result = best == 0 ? status::sat : status::unknown;
        }
    }
    copy_phases(phases.previous_walk);
    // Undoes the walk's values by hand. Fixed variables are not active and keep theirs.
    for (int v = 1; v <= max_var; ++v) {
        if (!flags(v).active_var()) continue;
        values[v] = values[-v] = 0;
    }
    control.clear();
    control.push_back(Level{0, 0, 0, 2147483647});
    clear_watches();
    connect_watches(false);
    return result;
}

// The effort limit scales with search propagations and is clamped, the upper bound last. The
// status is ignored here, so a walk helps the search through the phases it stores.
void InternalState::walk() {
    std::int64_t limit = static_cast<std::int64_t>(opts.walk_rel_eff / 1000) * stats.search_propagations;
    if (limit <= opts.walk_min_eff) limit = opts.walk_min_eff;
    if (limit >= opts.walk_max_eff) limit = opts.walk_max_eff;
    start_inner_walk();
    walk_round(limit, false);
    stop_inner_walk();
}

}  // namespace cdst
