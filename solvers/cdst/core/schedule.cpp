// Limits and averages; restarts, rephasing and learned-clause reduction.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/random.h"
#include "core/services/global_root.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

using p = param_id;

// Decides when the search restarts, resets its saved phases and throws away learned clauses, by
// comparing conflict counts with limits that each action moves forward. Stable and unstable mode
// alternate, and each has its own set of averages and its own rephase counter. Before the first
// search, init_preprocessing_limits() has to run ahead of init_search_limits(), because the latter
// sets the initialized flag that both test. Values given to limit() are mostly stored as
// increments and turn into absolute limits at the next initialization.
void InternalState::init_preprocessing_limits() {
    limits.elimbound = opts.elim_bound_min;
    if (!limits.initialized) {
        limits.subsume = stats.conflicts + scale1(opts.subsume_interval);
        last.elim_marked = -1;
        limits.elim = stats.conflicts + scale1(opts.elim_interval);
        last.ternary_marked = -1;
        limits.compact = stats.conflicts + cdst_param::get_int(p::compact_int);
        limits.probe = stats.conflicts + cdst_param::get_int(p::probe_interval);
        limits.condition = stats.conflicts + cdst_param::get_int(p::condition_interval);
    }
    limits.preprocessing = increments.preprocessing > 0 ? increments.preprocessing : 0;
}

void InternalState::init_search_limits() {
    const std::int64_t reduce_interval = cdst_param::get_int(p::reduce_interval);
    const std::int64_t rephase_interval = cdst_param::get_int(p::rephase_interval);
    const std::int64_t restart_interval = cdst_param::get_int(p::restart_interval);
    const std::int64_t reluctant_period = cdst_param::get_int(p::reluctant_period);
    const std::int64_t reluctant_max = cdst_param::get_int(p::reluctant_max);
    const std::int64_t flush_init = cdst_param::get_int(p::flush_init);
    if (!limits.initialized) {
        last.reduce_conflicts = -1;
        // The reduce and flush schedules are set once and carry over to later searches, while the
        // rephase, restart and stabilize limits start again on each call.
        limits.reduce = stats.conflicts + reduce_interval;
        limits.flush = increments.flush = flush_init;
    }
    limits.rephase = stats.conflicts + rephase_interval;
    limits.rephased[0] = limits.rephased[1] = 0;
    limits.restart = stats.conflicts + restart_interval;
    if (!limits.initialized) {
        stable = opts.stabilize && opts.stabilize_only;
        init_averages();
    } else if (stable && (!opts.stabilize || !opts.stabilize_only)) {
        // An earlier search may have ended in stable mode. Unless stable mode is the only one, the
        // new search starts unstable, and the averages are swapped so that they match the mode.
        stable = false;
        swap_averages();
    }
    increments.stabilize = opts.stabilize_interval;
    limits.stabilize = stats.conflicts + increments.stabilize;
    if (reluctant_period > 0 && opts.stabilize) {
        reluctant.u = reluctant.v = 1;
        reluctant.period = reluctant.countdown = static_cast<std::uint64_t>(reluctant_period);
        reluctant.trigger = false;
        reluctant.limited = reluctant_max >= 1;
        reluctant.limit = static_cast<std::uint64_t>(reluctant_max);
    } else {
        // A period of 0 switches reluctant_tick() off.
        reluctant.period = 0;
        reluctant.trigger = false;
    }
    // A negative increment means no limit and is kept as -1. Otherwise the limit counts from now:
    // 500 conflicts so far and an increment of 100 give 600.
    limits.conflicts = increments.conflicts < 0 ? -1 : stats.conflicts + increments.conflicts;
    limits.decisions = increments.decisions < 0 ? -1 : stats.decisions + increments.decisions;
    limits.localsearch = increments.localsearch > 0 ? increments.localsearch : 0;
    limits.initialized = true;
}

bool InternalState::is_valid_limit(const char* name) {
    // These names have to match the ones limit() accepts.
    for (const char* n : {"terminate", "conflicts", "decisions", "preprocessing", "localsearch"}) {
        if (std::strcmp(n, name) == 0) return true;
    }
    return false;
}

// Returns false for an unknown name only. A negative value removes the conflict or decision limit,
// turns terminate into 0, and leaves the preprocessing and localsearch increments as they were,
// still returning true.
bool InternalState::limit(const char* name, int value) {
    if (std::strcmp(name, "terminate") == 0) {
        limits.terminate = value > 0 ? value : 0;
    } else if (std::strcmp(name, "conflicts") == 0) {
        increments.conflicts = value >= 0 ? value : -1;
    } else if (std::strcmp(name, "decisions") == 0) {
        increments.decisions = value >= 0 ? value : -1;
    } else if (std::strcmp(name, "preprocessing") == 0) {
        if (value >= 0) increments.preprocessing = value;
    } else if (std::strcmp(name, "localsearch") == 0) {
        if (value >= 0) increments.localsearch = value;
    } else {
        return false;
    }
    return true;
}

void InternalState::reset_limits() {
    limits.terminate = 0;
    increments.conflicts = increments.decisions = -1;
    increments.preprocessing = increments.localsearch = 0;
}

double InternalState::scale(double x) const {
    const double ratio = stats.active > 0 ? static_cast<double>(stats.current.irredundant) / static_cast<double>(stats.active) : 0.0;
    // Up to a ratio of 2 the factor is 1, and above it grows with the logarithm, with no jump
    // since log2(2) is 1. A ratio of 8 triples x, so 2000 becomes 6000. With no active variables
    // the ratio is 0 and x is not stretched.
    const double factor = ratio <= 2 ? 1.0 : std::log2(ratio);
    return std::max(1.0, factor * x);
}

std::int64_t InternalState::scale1(double x) const { return static_cast<std::int64_t>(scale(x)); }

void InternalState::init_averages() {
    Averages::set& s = averages.current;
    s.jump.init(cdst_param::get_int(p::ema_jump));
    s.level.init(cdst_param::get_int(p::ema_level));
    s.size.init(cdst_param::get_int(p::ema_size));
    s.glue_slow.init(cdst_param::get_int(p::ema_glue_slow));
    s.glue_fast.init(cdst_param::get_int(p::ema_glue_fast));
    s.trail_slow.init(cdst_param::get_int(p::ema_trail_slow));
    s.trail_fast.init(cdst_param::get_int(p::ema_trail_fast));
}

void InternalState::swap_averages() {
    std::swap(averages.current, averages.saved);
    // On the first swap the set that becomes current has not been initialized yet. Later swaps
    // bring back the values the mode had when it was left.
    if (averages.swapped == 0) init_averages();
    ++averages.swapped;
}

// More than a query: once the conflict limit is reached it switches the mode, sets the next limit
// and swaps the averages. The old mode is reported and its profiling stopped before the flip, the
// new one after it.
bool InternalState::stabilizing() {
    if (!opts.stabilize) return false;
    if (stable && opts.stabilize_only) return true;
    if (stats.conflicts >= limits.stabilize) {
        report(stable ? ']' : '}');
        profiles.stop_profiling_module(stable ? profile_module::stable : profile_module::unstable);
        stable = !stable;
        if (stable) ++stats.stabphases;
        increments.stabilize = std::min<std::int64_t>(increments.stabilize * (opts.stabilize_factor / 100),
                                                      opts.stabilize_max_int);
        // At least one more conflict has to pass before the next switch, even if the increment has
        // shrunk to 0.
        limits.stabilize = stats.conflicts + (increments.stabilize < 2 ? 1 : increments.stabilize);
        swap_averages();
        report(stable ? '[' : '{');
        profiles.start_profiling_module(stable ? profile_module::stable : profile_module::unstable);
    }
    return stable;
}

bool InternalState::restarting() {
    if (!opts.restart) return false;
    // At least two levels above the assumptions are required: with 3 assumptions, no restart
    // happens below level 5.
    if (static_cast<std::size_t>(level()) < assumptions.size() + 2) return false;
    if (stabilizing()) {
        const bool res = reluctant.trigger;
        // Reading the trigger consumes it, which also lets reluctant_tick() count again.
        reluctant.trigger = false;
        return res;
    }
    if (stats.conflicts <= limits.restart) return false;
    // A margin of 10 gives 1.1: with a slow glue average of 5, a restart needs a fast average of
    // at least 5.5.
    const double margin = (100.0 + restart_margin) / 100.0;
    return averages.current.glue_fast.value >= margin * averages.current.glue_slow.value;
}

// Counts down to the next stable-mode restart, with waiting times that follow the Luby sequence.
// The period is multiplied by v, which runs 1, 1, 2, 1, 1, 2, 4 and so on. While a trigger is
// pending, ticks are ignored.
void InternalState::reluctant_tick() {
    if (reluctant.period == 0 || reluctant.trigger) return;
    if (--reluctant.countdown != 0) return;
    // The right side is the lowest set bit of u. Once v reaches it, u advances and v starts over:
    // from u = 2, v = 1 the steps are (2, 2), (3, 1), (4, 1), (4, 2).
    if (reluctant.v == (reluctant.u & (~reluctant.u + 1))) {
        ++reluctant.u;
        reluctant.v = 1;
    } else {
        reluctant.v *= 2;
    }
    // Reaching the limit restarts the sequence, so v is never used at or above it. With a limit of
    // 4, the multiplier goes back to 1 instead of becoming 4.
    if (reluctant.limited && reluctant.v >= reluctant.limit) reluctant.u = reluctant.v = 1;
    reluctant.countdown = reluctant.period * reluctant.v;
    reluctant.trigger = true;
}

// Finds the level a restart can go back to without undoing decisions that rank above the next
// decision variable. The levels of the assumptions are kept in any case.
int InternalState::reuse_trail() {
    const auto assumed = static_cast<int>(assumptions.size());
    int trivial = assumed;
    // A level without a decision directly above the assumptions is kept too, so the loops below
    // start after it.
    if (trivial + 1 <= level() && control[static_cast<std::size_t>(trivial) + 1].decision == 0) ++trivial;
    if (!opts.restart_reuse_trail) return trivial;
    const int next = next_decision_variable();
    int res = trivial;
    if (stable && opts.score) {
        const double ns = scores[static_cast<std::size_t>(next)];
        while (res < level()) {
            const int d = vidx(control[static_cast<std::size_t>(res) + 1].decision);
            const double ds = scores[static_cast<std::size_t>(d)];
            // Equal scores are settled by the smaller index. If the next variable scores 5 and the
            // decisions score 9, 7 and 4, the first two levels stay.
            if (!(ds > ns || (ds == ns && d < next))) break;
            ++res;
        }
    } else {
        const std::int64_t nb = bump_stamps[static_cast<std::size_t>(next)];
        while (res < level()) {
            const int d = vidx(control[static_cast<std::size_t>(res) + 1].decision);
            // In unstable mode the bump stamp ranks variables instead: a level stays while its
            // decision was bumped later than the next variable.
            if (bump_stamps[static_cast<std::size_t>(d)] <= nb) break;
            ++res;
        }
    }
    if (res > trivial) {
        ++stats.reused;
        stats.reusedlevels += res - trivial;
        if (stable) ++stats.reusedstable;
    }
    return res;
}

void InternalState::restart() {
    profile_wrapper profile(profiles, profile_module::restart);
    ++stats.restarts;
    // Recorded before backtracking, while level() still gives the depth being left.
    stats.restartlevels += level();
    if (stable) ++stats.restartstable;
    backtrack(reuse_trail());
    limits.restart = stats.conflicts + cdst_param::get_int(p::restart_interval);
    report('R', 2);
}

bool InternalState::rephasing() const {
    if (!opts.rephasing || opts.force_phase) return false;
    return stats.conflicts > limits.rephase;
}

void InternalState::copy_phases(zb::zb_vector<signed char>& dst) {
    profile_wrapper profile(profiles, profile_module::copy);
    // Variables are numbered from 1, so entry 0 is skipped and dst needs at least max_var + 1
    // entries.
    std::copy(phases.saved.begin() + 1, phases.saved.begin() + max_var + 1, dst.begin() + 1);
}

void InternalState::clear_phases(zb::zb_vector<signed char>& dst) {
    profile_wrapper profile(profiles, profile_module::copy);
    std::fill(dst.begin() + 1, dst.begin() + max_var + 1, static_cast<signed char>(0));
}

char InternalState::rephase_original() {
    ++stats.rephased.original;
    const auto v = static_cast<signed char>(opts.phase_use ? 1 : -1);
    std::fill(phases.saved.begin() + 1, phases.saved.begin() + max_var + 1, v);
    return 'O';
}

char InternalState::rephase_inverted() {
    ++stats.rephased.inverted;
    const auto v = static_cast<signed char>(opts.phase_use ? -1 : 1);
    std::fill(phases.saved.begin() + 1, phases.saved.begin() + max_var + 1, v);
    return 'I';
}

char InternalState::rephase_flipping() {
    ++stats.rephased.flipped;
    for (int i = 1; i <= max_var; ++i) {
        signed char& s = phases.saved[static_cast<std::size_t>(i)];
        // A phase of 0 stays 0.
        s = static_cast<signed char>(-s);
    }
    return 'F';
}

char InternalState::rephase_random() {
    ++stats.rephased.random;
    zb::random_generator random;
    // Adding the running count gives each randomization its own seed, while a run with the same
    // seed parameter can be repeated.
    random.set_seed(static_cast<unsigned>(cdst_param::get_int(p::seed) + stats.rephased.random));
    for (int i = 1; i <= max_var; ++i) {
        phases.saved[static_cast<std::size_t>(i)] = static_cast<signed char>(random.generate_bool() ? -1 : 1);
    }
    return '#';
}

char InternalState::rephase_best() {
    ++stats.rephased.best;
    for (int i = 1; i <= max_var; ++i) {
        const signed char b = phases.best[static_cast<std::size_t>(i)];
        // Variables with no best phase recorded keep their saved one.
        if (b != 0) phases.saved[static_cast<std::size_t>(i)] = b;
    }
    return 'B';
}

char InternalState::rephase_walk() {
    ++stats.rephased.walk;
    walk();
    return 'W';
}

void InternalState::rephase() {
    ++stats.rephased.total;
    report('~', 1);
    backtrack(0);
    // The target phases and their count are reset together, so the old target does not outlive the
    // change of saved phases.
    clear_phases(phases.target);
    target_assigned = 0;
    const int m = stable ? 1 : 0;
    // Each mode moves through its own schedule, so a switch of mode resumes where that mode
    // stopped.
    const std::int64_t count = limits.rephased[m]++;
    const bool single = !opts.stabilize || opts.stabilize_only;
    const bool walk_non_stable = cdst_param::get_bool(p::walk_non_stable);
    char kind;
    // Plays the first string once and then loops over the second. With "OI" and "BWOBWI", a count
    // of 5 gives index (5 - 2) % 6 = 3, which is 'B'.
    auto cycle = [&](const char* first, const char* repeated) {
        const auto nf = static_cast<std::int64_t>(std::strlen(first));
        if (count < nf) return first[count];
        const auto nr = static_cast<std::int64_t>(std::strlen(repeated));
        return repeated[(count - nf) % nr];
    };
    if (single && opts.walk_use) {
        kind = "IBWFBWRBWOBW"[count % 12];
    } else if (single) {
        kind = "IBFBRBOB"[count % 8];
    } else if (stable && opts.walk_use) {
        kind = cycle("OI", "BWOBWI");
    } else if (stable) {
        kind = cycle("OI", "BOBI");
    } else if (walk_non_stable && opts.walk_use) {
        kind = cycle("F", "RBWFBW");
    } else {
        kind = cycle("F", "RBFB");
    }
    char tag;
    switch (kind) {
        case 'B': tag = rephase_best(); break;
        case 'F': tag = rephase_flipping(); break;
        case 'I': tag = rephase_inverted(); break;
        case 'O': tag = rephase_original(); break;
        case 'R': tag = rephase_random(); break;
        default: tag = rephase_walk(); break;
    }
    // The total already includes this call, so the gaps grow linearly: with an interval of 1000,
    // the third rephasing sets the next one 4000 conflicts ahead.
    limits.rephase = stats.conflicts + cdst_param::get_int(p::rephase_interval) * (stats.rephased.total + 1);
    last.rephase_conflicts = stats.conflicts;
    rephased = tag;
    if (stable) {
        shuffle_scores();
    } else {
        shuffle_queue();
    }
}

bool InternalState::reducing() const {
    return opts.reducing && stats.current.redundant > 0 && stats.conflicts >= limits.reduce;
}

bool InternalState::flushing() const { return opts.flush_use && stats.conflicts >= limits.flush; }

// Looks for root-level literals that sit on the trail above the start of level 1, which can happen
// when literals get a level below the current one. If there is one, the search returns to the root
// and propagates. False means that this failed and the empty clause was learned.
bool InternalState::propagate_out_of_order_units() {
    if (level() == 0) return true;
    const auto start = static_cast<std::size_t>(control[1].trail);
    int found = 0;
    for (std::size_t i = start; i < trail.size(); ++i) {
        if (var(trail[i]).level == 0) {
            found = trail[i];
            break;
        }
    }
    if (found == 0) return true;
    backtrack(0);
    if (propagate()) return true;
    learn_empty_clause();
    return false;
}

void InternalState::mark_useless_redundant_clauses_as_garbage() {
    candidates.clear();
    for (Clause* c : clauses) {
        // Reason clauses still justify assignments and must stay. Their flag has to be up to date,
        // which is why reduce() calls protect_reasons() first.
        if (!c->redundant() || c->garbage() || c->reason()) continue;
        if (c->used > 0) {
            // A recently used clause survives this round at the cost of one count, so a value of 2
            // protects it for two rounds.
            --c->used;
            continue;
        }
        if (c->hyper()) {
            mark_garbage(c);
            continue;
        }
        if (c->keep()) continue;
        candidates.push_back(c);
    }
    // Puts the worst clauses first: higher glue, then larger size. Equal ones keep their order in
    // the clause list, so the choice is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Clause* a, const Clause* b) {
        return a->glue > b->glue || (a->glue == b->glue && a->size > b->size);
    });
    const std::size_t n = candidates.size();
    // Integer division rounds down: 7 candidates at a target of 75 percent give 5 to remove. The
    // cap keeps a percentage above 100 within the list.
    const std::size_t target = std::min(n * static_cast<std::size_t>(cdst_param::get_int(p::reduce_target)) / 100, n);
    for (std::size_t i = 0; i < target; ++i) {
        mark_garbage(candidates[i]);
        ++stats.reduced;
    }
    // Records the largest size and glue among the surviving candidates; both stay 0 when none
    // survives.
    limits.kept_size = limits.kept_glue = 0;
    for (std::size_t i = target; i < n; ++i) {
        limits.kept_size = std::max<std::int64_t>(limits.kept_size, candidates[i]->size);
        limits.kept_glue = std::max<std::int64_t>(limits.kept_glue, candidates[i]->glue);
    }
    candidates.clear();
}

// Stricter than the ordinary reduction: nothing is ranked, and clauses marked keep are not spared.
// A redundant clause survives only as a reason or through its used count.
void InternalState::mark_clauses_to_be_flushed() {
    for (Clause* c : clauses) {
        if (!c->redundant() || c->garbage() || c->reason()) continue;
        if (c->used > 0) {
            --c->used;
            continue;
        }
        mark_garbage(c);
        if (c->hyper()) {
            ++stats.flush.hyper;
        } else {
            ++stats.flush.learned;
        }
    }
}

// The order matters: root units are propagated first so that the clauses they satisfy can be
// marked, reasons are protected before learned clauses are chosen, and collection comes last to
// act on the marks.
void InternalState::reduce() {
    profile_wrapper profile(profiles, profile_module::reduce);
    ++stats.reductions;
    report('.', 1);
    // Decided once at the start, so that marking, limits and reports agree for the whole call.
    const bool flush = flushing();
    if (flush) ++stats.flushings;
    if (!propagate_out_of_order_units()) {
        report(flush ? 'f' : '-');
        return;
    }
    mark_satisfied_clauses_as_garbage();
    protect_reasons();
    if (flush) {
        mark_clauses_to_be_flushed();
    } else {
        mark_useless_redundant_clauses_as_garbage();
    }
    garbage_collection();
    std::int64_t delta = cdst_param::get_int(p::reduce_interval) * (stats.reductions + 1);
    if (stats.current.irredundant > 100000) {
        // Large formulas are reduced less often. One million irredundant clauses give log10(100) =
        // 2 and double the gap; 500000 give 1.69, cut to 1, and leave it as it is.
        delta *= static_cast<std::int64_t>(std::log10(static_cast<double>(stats.current.irredundant) / 10000.0));
        if (delta < 2) delta = 1;
    }
    limits.reduce = stats.conflicts + delta;
    if (flush) {
        // The flush interval grows by a constant factor, and only when a flush was done, so
        // flushes become rarer much faster than reductions.
        increments.flush *= cdst_param::get_int(p::flush_factor);
        limits.flush = stats.conflicts + increments.flush;
    }
    last.reduce_conflicts = stats.conflicts;
    report(flush ? 'f' : '-');
}

// The effect of a report is to flush the log file. It needs the report option, plus either log1 or
// a nonzero verbosity without quiet mode, and does nothing when there is no global root or log
// manager.
void InternalState::report(char, int) {
    if (!opts.report) return;
    if (!opts.log1 && (opts.quiet_mode || opts.verbose_level == 0)) return;
    if (zb::global_root* root = zb::global_root::s_instance; root != nullptr && root->log_manager() != nullptr) {
        root->log_manager()->flush_log_file();
    }
}

}  // namespace cdst
