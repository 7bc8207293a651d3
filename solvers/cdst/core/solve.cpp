// The solve call and the CDCL loop.
#include <algorithm>
#include <climits>
#include <limits>

#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "solvers/cdst/core/internal.h"
#include "core/services/log.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

const char* duration(std::uint64_t us) { return zb::ssb("%s", zb::events::duration_text(us).c_str()).c_str(); }

double memory_mb() {
    zb::user_and_system_info info;
    return static_cast<double>(info.get_app_ram_size(true)) / 1048576.0;
}

}  // namespace

// Settles what needs no search. Any trail above the root is undone first, so a conflict found by
// propagate() holds at level 0, independent of decisions, and is sealed with the empty clause. The
// result unknown means that the later stages of solve() or lookahead() have to go on.
status InternalState::already_solved() {
    if (inconsistent || constraint_failed) return status::unsat;
    if (level() > 0) backtrack(0);
    if (!propagate()) {
        learn_empty_clause();
        return status::unsat;
    }
    if (max_var == 0) return status::sat;
    return status::unknown;
}

// Brings clauses back when restore_all is above 1 or the external side holds tainted literals. The
// result is unsat only when propagation afterwards fails, otherwise unknown. If restoring itself
// sets inconsistent, unknown is still returned, and solve() turns the flag into unsat after its
// preprocessing loop.
status InternalState::restore_clauses() {
    const bool tainted = external != nullptr && external->has_tainted();
    if (cdst_param::get_int(param_id::restore_all) > 1 || tainted) {
        report('+');
        if (external != nullptr) external->do_restore_clauses();
        report('r');
        // Restored clauses can be unit or falsified under the root assignment, so propagation must
        // run again before anything builds on that assignment.
        if (!inconsistent && !propagate()) {
            learn_empty_clause();
            return status::unsat;
        }
    } else {
        report('*');
    }
    return status::unknown;
}

// Runs one round of the enabled techniques and tells solve() whether another round is worthwhile.
// That holds if the round lowered the number of active variables or raised the elimination bound.
// With 500 active variables before and 480 after, the answer is true; with 500 and an unchanged
// bound it is false and the rounds end.
bool InternalState::preprocess_round(int) {
    if (inconsistent || max_var == 0) return false;
    profile_wrapper profile(profiles, profile_module::preprocess);
    const std::int64_t active_before = stats.active;
    const std::int64_t bound_before = limits.elimbound;
    ++stats.preprocessings;
    preprocessing = true;
    if (opts.probe_use) probe(false);
    if (opts.elim_use) elim(false);
    if (opts.condition_use) condition(false);
    preprocessing = false;
    report('P');
    if (inconsistent) return false;
    if (stats.active < active_before) return true;
    return limits.elimbound > bound_before;
}

// Runs up to limits.localsearch walk rounds, stopping at the first one with a definite answer. A
// pending constraint rules the whole stage out. The result unknown sends solve() on to
// lucky_phases().
status InternalState::local_search() {
    if (inconsistent || max_var == 0 || !opts.walk_use || !constraint.empty()) return status::unknown;
    for (std::int64_t i = 1; i <= limits.localsearch; ++i) {
        const status res = local_search_round(i);
        if (res == status::unsat) {
            ZB_LOG_AS(cdst, info, "local_search", "Local search determined assumptions to be inconsistent: %s (%d)",
                      zb::get_result_status_name(res), static_cast<int>(res));
            produce_failed_assumptions();
            return status::unsat;
        }
        if (res == status::sat) {
            ZB_LOG_AS(cdst, info, "local_search", "Local search determined formula to be satisfiable: %s (%d)",
                      zb::get_result_status_name(res), static_cast<int>(res));
            // The answer of the walk is not returned directly: the trail must first be built from
            // the saved phases, and that can still end in unknown.
            return try_to_satisfy_formula_by_saved_phases();
        }
        if (res != status::unknown) return res;
    }
    return status::unknown;
}

status InternalState::local_search_round(std::int64_t round) {
    if (inconsistent || max_var == 0) return status::unknown;
    std::int64_t limit = opts.walk_min_eff;
    if (round > 0 && limit > 0) {
        const std::int64_t most = std::numeric_limits<std::int64_t>::max();
        // The effort grows with the square of the round: a base of 1000 gives 1000, 4000 and 9000
        // for rounds 1 to 3. Each product is tested by division before it is formed, and the
        // second test relies on the first having passed, so the signed multiplication cannot
        // overflow and the limit saturates at the maximum.
        limit = (limit > most / round || limit * round > most / round) ? most : limit * round * round;
    }
    start_outer_walk();
    local_searching = true;
    const status res = walk_round(limit, true);
    local_searching = false;
    stop_outer_walk();
    report('L');
    return res;
}

// Builds a real trail by deciding and propagating with force_saved_phase set until the formula is
// satisfied. The result is unsat if decide() reports it, and unknown if propagation meets a
// conflict, in which case solve() carries on with its other stages.
status InternalState::try_to_satisfy_formula_by_saved_phases() {
    force_saved_phase = true;
    status res = status::sat;
    while (!satisfied()) {
        if (decide() == status::unsat) {
            res = status::unsat;
            break;
        }
        if (!propagate()) {
            // This conflict is dropped, not analyzed. Both the trail and the conflict pointer must
            // be cleared, so that the next stage starts at the root with no stale conflict.
            backtrack(0);
            conflict = nullptr;
            res = status::unknown;
            break;
        }
    }
    force_saved_phase = false;
    return res;
}

// Local search tells that the assumptions fail but derives nothing to show it. This reduced CDCL
// loop decides, propagates and analyzes until decide() returns unsat or the formula itself becomes
// inconsistent. It has no restarts or inprocessing and consults neither the search limits nor the
// termination checks.
void InternalState::produce_failed_assumptions() {
    ZB_LOG_AS(cdst, warning, "produce_failed_assumptions", "producing failing assumptions");
    while (!inconsistent) {
        if (decide() == status::unsat || inconsistent) break;
        bool stop = false;
        // Propagation is repeated after each analysis, because the state left by analyze() may
        // conflict again; the next decision needs a propagated trail without conflict.
        while (!propagate()) {
            analyze();
            if (inconsistent) {
                stop = true;
                break;
            }
        }
        if (stop) break;
    }
    ZB_LOG_AS(cdst, warning, "produce_failed_assumptions", "%s",
             inconsistent ? "formula is actually unsatisfiable unconditionally" : "assumptions indeed failing");
}

// A negative limit means unlimited, while a limit of 0 is hit at the first check. The CDCL loop
// answers a hit with unknown, not with timeout.
bool InternalState::search_limits_hit() {
    if (limits.conflicts >= 0 && stats.conflicts >= limits.conflicts) {
        ZB_LOG_AS(cdst, info, "search_limits_hit", "conflict limit <%zd> reached", static_cast<std::size_t>(limits.conflicts));
        return true;
    }
    if (limits.decisions >= 0 && stats.decisions >= limits.decisions) {
        ZB_LOG_AS(cdst, info, "search_limits_hit", "decision limit <%zd> reached", static_cast<std::size_t>(limits.decisions));
        return true;
    }
    // The progress line appears once more than 100000 conflicts have passed since the last one, so
    // starting from 0 it is first due at 100001. It never stops the search.
    if (stats.conflicts - stats.progress_conflicts > 100000) {
        stats.progress_conflicts = stats.conflicts;
        ZB_LOG_AS(cdst, info, "search_limits_hit", "     %s search: current number of conflicts = %zd   [mem %.0f MB]", "CDST",
                 static_cast<std::size_t>(stats.conflicts), memory_mb());
    }
    return false;
}

// Checks the cheap flag first, then the countdown, the search time and the global timer. Whichever
// fires also sets termination_forced, so later calls return at once until solve() or lookahead()
// clears the flag at its end.
bool InternalState::terminated_asynchronously(unsigned factor) {
    if (termination_forced.load()) return true;
    // A countdown in calls of this function, with 0 meaning off. Starting from 3, the first two
    // calls only decrement it and the third stops the search.
    if (limits.terminate != 0) {
        if (--limits.terminate == 0) {
            ZB_LOG_AS(cdst, warning, "terminated_asynchronously", "internally forcing termination (%d)", limits.terminate);
            termination_forced.exchange(true);
            return true;
        }
        ZB_LOG_AS(cdst, warning, "terminated_asynchronously", "decremented internal forced termination limit to <%d>",
                 limits.terminate);
    }
    const std::uint64_t now = zb::get_system_time();
    // For a timer that has already stopped, its stop mark is used, so time spent after the stop
    // does not count.
    const std::uint64_t elapsed = (search_timer.running ? now : search_timer.stop_us.load()) - search_timer.start_us;
    // Microseconds are converted to seconds before the comparison. With a limit of 60 seconds and
    // factor 1, an elapsed value of 90000000 gives 90 and stops; factor 2 would allow up to 120.
    if (static_cast<double>(elapsed) / 1e6 > factor * search_time_limit) {
        if (search_timer.running) search_timer.stop();
        termination_forced.exchange(true);
        ZB_LOG_AS(cdst, warning, "terminated_asynchronously", "%s search aborted after <local search> timeout: %s (limit = %.1f sec)",
                 "CDST", duration(elapsed), search_time_limit);
        return true;
    }
    const zb::events::timer* g = global_timer.get();
    if (g == nullptr || g->limit_us == 0 || !g->running) return false;
    // The time the timer gathered in earlier runs counts as well: 40 seconds in total_us plus 15
    // in the current run exceed a limit of 50.
    if (now + g->total_us - g->start_us < g->limit_us) return false;
    termination_forced.exchange(true);
    ZB_LOG_AS(cdst, warning, "terminated_asynchronously", "%s search aborted after <global search> timeout: %s (limit = %s)",
             "CDST", duration(now - g->start_us), duration(g->limit_us));
    return true;
}

// Each pass propagates and then takes at most one branch of the chain, so its order is the
// priority. Limits, restarts and inprocessing are considered only on a conflict-free, not yet
// satisfied trail, and a decision is made when nothing else is due. Leaving with unknown means
// that a limit was hit or the external side rejected the model.
status InternalState::cdcl_loop_with_inprocessing() {
    profiles.start_profiling_module(profile_module::search);
    profiles.start_profiling_module(stable ? profile_module::stable : profile_module::unstable);
    report(stable ? '[' : '{');
    status res = status::unknown;
    if (inconsistent) res = status::unsat;
    while (res == status::unknown) {
        if (inconsistent || constraint_failed) {
            res = status::unsat;
            break;
        }
        bool analyse = false;
        if (!propagate()) {
            analyse = true;
        } else if (iterating) {
            iterate();
            continue;
        } else if (!external_propagate()) {
            // An inconsistent formula has nothing to analyze; the test at the top of the loop
            // turns it into unsat.
            if (inconsistent) continue;
            analyse = true;
        } else if (satisfied()) {
            const bool ok = external_check_solution();
            if (ok) {
                // A rejected model ends the loop with unknown. The flag is consumed here, so it
                // does not affect the next solve call.
                if (external != nullptr && external->model_rejected) {
                    external->model_rejected = false;
                    break;
                }
                // The external check may have changed the solver state even though it succeeded,
                // so the model counts only if the formula is still satisfied.
                if (inconsistent || !satisfied()) continue;
                res = status::sat;
                break;
            }
            if (inconsistent) continue;
            analyse = true;
        } else if (search_limits_hit()) {
            break;
        } else if (terminated_asynchronously()) {
            res = status::timeout;
            break;
        } else if (restarting()) {
            restart();
        } else if (rephasing()) {
            rephase();
        } else if (reducing()) {
            reduce();
        } else if (probing()) {
            probe(true);
        } else if (subsuming()) {
            subsume(true);
        } else if (eliminating()) {
            elim(true);
        } else if (compacting()) {
            compact();
        } else if (conditioning()) {
            condition(true);
        } else if (decide() == status::unsat) {
            res = status::unsat;
            break;
        }
        // All three sources of conflict meet here: propagation, the external propagator and a
        // failed solution check.
        if (analyse) analyze();
    }
    report(stable ? ']' : '}');
    profiles.stop_profiling_module(stable ? profile_module::stable : profile_module::unstable);
    profiles.stop_profiling_module(profile_module::search);
    return res;
}

// Stages run from cheap to expensive, each only while the result is unknown: root checks, clause
// restoring, preprocessing rounds, local search, lucky phases and finally the CDCL loop. With
// preprocess_only set, everything from local search on is left out.
status InternalState::solve(bool preprocess_only) {
    profile_wrapper profile(profiles, profile_module::solve);
    // Original units are counted separately from the clause list, so a formula made only of units
    // does not look empty.
    const std::size_t count = clauses.size() + original_units;
    if (preprocess_only) {
        ZB_LOG_AS(cdst, info, "solve", "internal solving in preprocessing only mode: vars = %d,  clauses = %zd", max_var, count);
    }
    ++solving_calls;
    search_timer.reset();
    search_timer.start();
    restart_margin = cdst_param::get_int(param_id::restart_margin);
    global_timer.reset();
    // The timer is looked up anew for every call. Without a global root, a dispatcher or a timer
    // of this name, no global limit applies.
    if (zb::global_root* root = zb::global_root::s_instance; root != nullptr && root->dispatcher() != nullptr) {
        global_timer = root->dispatcher()->find_timer("global_timer");
    }
    if (global_timer && global_timer->is_spent()) {
        ZB_LOG_AS(cdst, warning, "solve", "%s solution aborted after global timeout: %s", "CDST",
                 duration(global_timer->stop_us - global_timer->start_us));
        return status::timeout;
    }
    // Rows of a connected propagator over observed variables are something
    // to solve even without a single clause.
    const bool observing = propagator_connected &&
                           std::any_of(observed_counts.begin(), observed_counts.end(), [](unsigned c) { return c != 0; });
    // Without a clause (none given, or only tautologies), assumption or
    // constraint every assignment satisfies the formula: the answer is 10
    // without a search. Assumptions may contradict each other, so with them
    // the search decides.
    const bool nothing_to_satisfy =
        !inconsistent && assumptions.empty() && constraint.empty() && (max_var == 0 || (count == 0 && !observing));
    if (nothing_to_satisfy) {
        ZB_LOG_AS(cdst, info, "solve", "No clause to satisfy: the formula is satisfiable. (vars = %d, clauses = %zd)",
                  max_var, count);
    }
    status r = nothing_to_satisfy ? status::sat : already_solved();
    if (r == status::unknown) r = restore_clauses();
    if (r == status::unknown) {
        init_preprocessing_limits();
        if (!preprocess_only) init_search_limits();
        // The round itself runs inside the loop condition. With a limit of 3 and no progress in
        // the second round, two rounds run and the third is skipped.
        for (std::int64_t round = 0; round < limits.preprocessing && preprocess_round(static_cast<int>(round));) ++round;
        r = inconsistent ? status::unsat : status::unknown;
    }
    if (!preprocess_only) {
        if (r == status::unknown) r = local_search();
        if (r == status::unknown) r = lucky_phases();
        if (r == status::unknown) {
            r = cdcl_loop_with_inprocessing();
        } else if (r == status::sat && propagator_connected) {
            // With a connected propagator, a sat answer from an earlier stage is not final. The
            // loop is run from the root, because that is where external_check_solution() accepts
            // or refuses a model.
            if (level() > 0) backtrack(0);
            r = cdcl_loop_with_inprocessing();
        }
    }
    finalize();
    // The flag is cleared only now, so a forced stop covers all stages of this call but does not
    // end the next one at its first check.
    termination_forced.exchange(false);
    report(r == status::sat ? '1' : r == status::unsat ? '0' : '?');
    return r;
}

// The lookahead literal for splitting the search; 0 when none is offered.
// The probing that picks it belongs to the inprocessing techniques.
int InternalState::lookahead() {
    profile_wrapper profile(profiles, profile_module::lookahead);
    looking_ahead = true;
    status r = already_solved();
    if (r == status::unknown) r = restore_clauses();
    int res = 0;
    // Probing is worthwhile only if the root checks left the formula open; for a formula already
    // decided the result stays 0.
    if (r == status::unknown) res = lookahead_probing();
    termination_forced.exchange(false);
    report(r == status::sat ? '1' : r == status::unsat ? '0' : '?');
    looking_ahead = false;
    // INT_MIN from the probing is no literal either, so callers need to test for 0 only.
    return res == INT_MIN ? 0 : res;
}

void InternalState::print_statistics() const {
    // The section titles are written by the facade; the figures stay with
    // the caller's statistics options.
}

// The solving time covers a single run, since solve() resets search_timer on each call, while the
// process time counts from stats.start_time.
void InternalState::print_resource_usage() const {
    ZB_LOG_AS(cdst, info, "print_resource_usage", "solving time           : %s", duration(search_timer.stop_us - search_timer.start_us));
    ZB_LOG_AS(cdst, info, "print_resource_usage", "total process time     : %.3f  seconds",
             zb::get_system_time_sec() - stats.start_time);
    ZB_LOG_AS(cdst, info, "print_resource_usage", "maximum process memory : %.3f  MB", memory_mb());
}

}  // namespace cdst
