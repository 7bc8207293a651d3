// The search loop and its schedule: limits, focused and stable modes,
// restarts with reluctant doubling, smoothed averages and rephasing.

#include <algorithm>
#include <cmath>

#include "core/services/log.h"
#include "core/store/param_table.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// Drives one search from setup to a result code. In each round ksat_search propagates and then
// takes a single step: it analyses a conflict, or runs the first due item of a fixed priority
// list, with a decision as the last resort. Limits are absolute counter values, set as the current
// count plus an interval, and the tests compare them with running statistics. The shared flag
// m_stable selects the restart rule and the mode timer, and it is flipped by
// ksat_switch_search_mode, so mode-dependent steps must stand on the right side of that flip.
void ksat_solver::ksat_update_smooth(smooth_data& s, double x) {
    ++s.updates;
    s.raw += s.alpha * (x - s.raw);
    // Corrects the bias of an average that starts from zero. With decay_power at 1 before the
    // first update, alpha 0.1 and x 10, raw becomes 1 and decay_power 0.9, so value is 1 / 0.1 =
    // 10 and not 1. Once decay_power has shrunk to zero the correction would divide by one, and
    // raw is used directly.
    if (s.decay_power != 0.0) {
        s.decay_power *= s.beta;
        s.value = s.raw / (1.0 - s.decay_power);
    } else {
        s.value = s.raw;
    }
}

// The initialized flag makes repeated calls harmless: start_search and update_mode_limit both call
// this, and averages gathered earlier must survive.
void ksat_solver::ksat_init_averages(averages_data& a) {
    if (a.initialized) return;
    auto init = [](smooth_data& s, double window) {
        s = smooth_data{};
        // A window of 50 gives alpha 0.02. A window of zero or less gives alpha 1, so the average
        // is simply the last value.
        s.alpha = window > 0.0 ? 1.0 / window : 1.0;
        s.beta = 1.0 - s.alpha;
    };
    const double slow = m_set.ema_slow;
    const double fast = m_set.ema_fast;
    // These three averages are set up only when the solver reports. The two glue averages below
    // are needed in any case, because ksat_restarting compares them.
    if (!m_quiet) {
        init(a[smooth_id::level], slow);
        init(a[smooth_id::size], slow);
        init(a[smooth_id::trail], slow);
    }
    init(a[smooth_id::fast_glue], fast);
    init(a[smooth_id::slow_glue], slow);
    init(a[smooth_id::decision_rate], slow);
    a.initialized = true;
}

// Sets limit to the current conflicts plus interval times a growth factor taken from the counter,
// so the gaps widen as the event repeats. The factor is cut to an integer before the
// multiplication: with square_root, interval 1000 and a counter of 10, sqrt gives 3.16, then 3,
// and the gap is 3000 conflicts. A negative interval counts as zero.
void ksat_solver::update_conflict_limit(param_id param, std::int32_t interval, stat_id counter, int power,
                                        bool square_root, std::uint64_t& limit) {
    if (m_inconsistent) return;
    const std::uint64_t n = stat(counter);
    const double f = square_root ? std::sqrt(static_cast<double>(n)) : ksat_nlogpown(n, power);
    const auto s = static_cast<std::uint64_t>(f);
    const std::uint64_t delta = static_cast<std::uint64_t>(interval < 0 ? 0 : interval) * s;
    limit = stat(stat_id::conflicts) + delta;
    const param_row* row = zb::store::find_row(ksat_param::rows(), ksat_param::raw(param));
    ksat_phase(row == nullptr ? "" : row->key, counter, "new limit of <%zu> after <%zu> conflicts",
               static_cast<std::size_t>(limit), static_cast<std::size_t>(delta));
}

void ksat_solver::ksat_update_focused_restart_limit() {
    const std::uint64_t r = stat(stat_id::restarts);
    std::uint64_t delta = static_cast<std::uint64_t>(m_set.restart_interval);
    // The gap grows by one for each power of ten: r = 1 adds log10(10) - 1 = 0, r = 91 adds 1, r =
    // 991 adds 2. Without the test for r > 0, log10(9) would truncate to 0 and the gap would come
    // out one short.
    if (r > 0) delta = delta + static_cast<std::uint64_t>(std::log10(static_cast<double>(r) + 9.0)) - 1;
    m_restart_limit = stat(stat_id::conflicts) + delta;
}

void ksat_solver::ksat_init_limits() {
    const std::uint64_t c = stat(stat_id::conflicts);
    init_enabled();
    if (m_set.reduce) m_reduce_limit = c + static_cast<std::uint64_t>(m_set.reduce_init_interval);
    if (m_set.rephase) m_rephase_limit = c + static_cast<std::uint64_t>(m_set.rephase_init_interval);
    if (!m_stable) ksat_update_focused_restart_limit();
    // The first phase is bounded by conflicts. Its starting tick count is saved so that
    // update_mode_limit can measure what the phase cost and use that as the unit for later phases.
    if (m_set.stable_mode == 1) {
        m_mode_conflicts_limit = c + static_cast<std::uint64_t>(m_set.mode_init);
        m_mode_ticks_limit = 0;
        m_mode_ticks = stat(stat_id::search_ticks);
    }
    init_inprocessing_limits();
}

void ksat_solver::ksat_init_reluctant() {
    if (m_set.reluctant) {
        m_reluctant.ksat_enable_reluctant(static_cast<std::uint64_t>(m_set.reluctant_interval),
                                          static_cast<std::uint64_t>(m_set.reluctant_limit));
    } else {
        m_reluctant.ksat_disable_reluctant();
    }
}

// A nonzero conflict limit means the first phase is still running; after that only ticks count.
// With any stable_mode other than 1 the search keeps the mode it started in.
bool ksat_solver::ksat_switching_search_mode() const {
    if (m_set.stable_mode != 1) return false;
    if (m_mode_conflicts_limit != 0) return stat(stat_id::conflicts) >= m_mode_conflicts_limit;
    return stat(stat_id::search_ticks) >= m_mode_ticks_limit;
}

// Expects m_stable to hold the new mode already and switched_modes to include the current switch.
void ksat_solver::update_mode_limit() {
    ksat_init_averages(averages());
    const std::uint64_t ticks = stat(stat_id::search_ticks);
    // Taken once, at the end of the first phase: its tick cost becomes the base length, and
    // clearing the conflict limit hands control to the tick limit.
    if (m_mode_conflicts_limit != 0) {
        m_mode_ticks_delta = ticks - m_mode_ticks;
        m_mode_conflicts_limit = 0;
    }
    // Switches 1 and 2 give n = 1, switches 3 and 4 give n = 2, so two successive phases, one of
    // each mode, get the same tick budget before it grows.
    const std::uint64_t n = (stat(stat_id::switched_modes) + 1) / 2;
    const auto delta = static_cast<std::uint64_t>(ksat_nlogpown(n, 4) * static_cast<double>(m_mode_ticks_delta));
    // A first phase without search ticks (they grow with propagation only
    // while profiling) would make every later round switch modes again and
    // the search would never decide: the next switch waits for one tick.
    const std::uint64_t wait = std::max<std::uint64_t>(delta, 1);
    m_mode_ticks_limit = ticks + wait;
    if (m_stable) {
        ksat_phase("stable", stat_id::stable_modes, "new focused mode switching limit of <%zu> after <%zu> limit ticks",
                   static_cast<std::size_t>(m_mode_ticks_limit), static_cast<std::size_t>(wait));
    } else {
        ksat_phase("focus", stat_id::focused_modes, "new stable mode switching limit of <%zu> after <%zu> limit ticks",
                   static_cast<std::size_t>(m_mode_ticks_limit), static_cast<std::size_t>(wait));
    }
    m_mode_ticks = ticks;
}

// The reports and timer calls at the top read the old value of m_stable, so they must come before
// the flip. The count of switches is raised first because update_mode_limit computes the phase
// length from it.
void ksat_solver::ksat_switch_search_mode() {
    m_stats.inc(stat_id::switched_modes);
    ksat_report(false, m_stable ? ']' : '}', m_stable ? "stable_stop" : "focused_stop");
    ksat_report(false, m_stable ? '{' : '[', m_stable ? "focused_start" : "stable_start");
    m_profile.stop(m_stable ? kis_profile_module::stable : kis_profile_module::focused);
    m_profile.start(m_stable ? kis_profile_module::focused : kis_profile_module::stable);
    if (m_stable) {
        m_stats.inc(stat_id::focused_modes);
        ksat_phase("focus", stat_id::focused_modes, "switching to focused mode after <%zu> conflicts",
                   static_cast<std::size_t>(stat(stat_id::conflicts)));
        m_stable = false;
        update_mode_limit();
        ksat_reset_search_of_queue();
        ksat_update_focused_restart_limit();
    } else {
        m_stats.inc(stat_id::stable_modes);
        m_stable = true;
        ksat_phase("stable", stat_id::stable_modes, "switched to stable mode after <%zu> conflicts",
                   static_cast<std::size_t>(stat(stat_id::conflicts)));
        update_mode_limit();
        ksat_init_reluctant();
        ksat_update_scores();
    }
    averages().last_decisions = stat(stat_id::decisions);
}

// The conflict limit holds in both modes, and at level 0 there is nothing to undo. In stable mode
// the reluctant trigger is consumed here, so one trigger causes one restart; if the first line
// returns early, the trigger stays pending.
bool ksat_solver::ksat_restarting() {
    if (!m_set.restart || level() == 0 || stat(stat_id::conflicts) < m_restart_limit) return false;
    if (m_stable) {
        const bool due = m_reluctant.triggered;
        m_reluctant.triggered = false;
        return due;
    }
    averages_data& a = averages();
    // In focused mode a restart is due when recent glue is worse than the long-term glue by the
    // margin. With restart_margin 10 and a slow average of 5.0, the fast one must reach 5.5.
    const double margin = m_params ? (100.0 + m_set.restart_margin) / 100.0 : 1.0;
    return a[smooth_id::fast_glue].value >= margin * a[smooth_id::slow_glue].value;
}

// The restart is counted before the new focused limit is computed, since that limit depends on the
// number of restarts.
void ksat_solver::ksat_restart() {
    profile_wrapper timer(kis_profile_module::restart, &m_profile);
    m_stats.inc(stat_id::restarts);
    m_stats.inc(m_stable ? stat_id::stable_restarts : stat_id::focused_restarts);
    ksat_backtrack_in_consistent_state(0);
    ksat_report(true, 'R', "restart");
    if (!m_stable) ksat_update_focused_restart_limit();
}

bool ksat_solver::ksat_rephasing() const {
    return m_set.rephase && m_stable && stat(stat_id::conflicts) > m_rephase_limit;
}

void ksat_solver::ksat_rephase() {
    profile_wrapper timer(kis_profile_module::rephase, &m_profile);
    ksat_backtrack_in_consistent_state(0);
    m_stats.inc(stat_id::rephased);
    // The counter was just raised, so the first rephase has k = 0 and the seventh starts the
    // schedule again.
    const auto k = static_cast<std::uint32_t>(stat(stat_id::rephased) - 1) % 6;
    static constexpr char schedule[] = {'B', 'W', 'I', 'B', 'W', 'O'};
    const int initial = get_initial_phase();
    switch (schedule[k]) {
        case 'B':
            for (std::uint32_t i = 0; i < m_vars; ++i) {
                // A zero in m_best means no recorded phase, and the saved phase is kept for that
                // variable.
                if (m_best[i] != 0) m_saved[i] = m_best[i];
            }
            m_stats.inc(stat_id::rephased_best);
            break;
        case 'W':
            // The timer is paused so that the walk is not charged to rephasing, and it must run
            // again before the wrapper goes out of scope.
            m_profile.stop(kis_profile_module::rephase);
            ksat_walk();
            m_profile.start(kis_profile_module::rephase);
            m_stats.inc(stat_id::rephased_walking);
            break;
        case 'I':
            for (std::uint32_t i = 0; i < m_vars; ++i) m_saved[i] = static_cast<std::int8_t>(-initial);
            m_stats.inc(stat_id::rephased_inverted);
            break;
        default:
            for (std::uint32_t i = 0; i < m_vars; ++i) m_saved[i] = static_cast<std::int8_t>(initial);
            m_stats.inc(stat_id::rephased_original);
            break;
    }
    for (std::uint32_t i = 0; i < m_vars; ++i) m_target[i] = m_saved[i];
    static const char* const kind[] = {"best", "walking", "inverted", "best", "walking", "original"};
    ksat_report(false, schedule[k], "rephase");
    ksat_phase("rephase", stat_id::rephased, "%s phases in %s search mode", kind[k], m_stable ? "stable" : "focused");
    update_conflict_limit(param_id::rephase_interval, m_set.rephase_interval, stat_id::rephased, 3, false,
                          m_rephase_limit);
    m_target_assigned = 0;
    // Only a 'B' step uses up the best phases, so only then does the record start again from zero;
    // the other kinds keep it.
    if (schedule[k] == 'B') m_best_assigned = 0;
}

// m_stable has to be set first, as the calls below read it. Reseeding here gives each search with
// the same seed the same start of the random sequence.
void ksat_solver::start_search() {
    m_stats.inc(stat_id::searches);
    m_stable = m_set.stable_mode == 2;
    ksat_report(false, '*', "search");
    ksat_phase("search", stat_id::searches, "initializing <%s> search after <%zu> conflicts",
               m_stable ? "stable" : "focus", static_cast<std::size_t>(stat(stat_id::conflicts)));
    ksat_init_averages(averages());
    if (m_stable) {
        ksat_init_reluctant();
        ksat_update_scores();
    }
    ksat_init_limits();
    m_random.set_seed(static_cast<unsigned>(m_set.seed));
}

std::uint8_t ksat_solver::ksat_search() {
    using zb::result_status;
    start_search();
    const kis_profile_module mode_module = m_stable ? kis_profile_module::stable : kis_profile_module::focused;
    m_profile.start(kis_profile_module::search);
    m_profile.start(mode_module);
    // The destructor reads m_stable when the search ends, because mode switches may have replaced
    // the mode timer that was started above.
    struct search_timers {
        ksat_solver& s;
        ~search_timers() {
            s.m_profile.stop(s.m_stable ? kis_profile_module::stable : kis_profile_module::focused);
            s.m_profile.stop(kis_profile_module::search);
        }
    } timers{*this};
    // A result of 0 means undecided, and the loop goes on while it stays 0.
    std::uint8_t result = m_inconsistent ? static_cast<std::uint8_t>(result_status::unsat) : 0;
    if (!m_quiet) ksat_report(false, m_stable ? '[' : '{', m_stable ? "stable_start" : "focused_start");
    const bool run = !m_inconsistent && !abort_flag.load();
    std::uint64_t rounds = 0;
    while (run) {
        if (!search_tick()) {
            result = static_cast<std::uint8_t>(result_status::timeout);
            break;
        }
        ++rounds;
        if (m_search_tick_counter != 0 && rounds % static_cast<std::uint64_t>(m_search_tick_counter) == 0) {
            ZB_LOG_AS(ksat, notice, "ksat_search", "global search ticks = %zu (%.1f mln)",
                      static_cast<std::size_t>(rounds), static_cast<double>(rounds) / 1e6);
        }
        // The order of this chain matters. Conflicts come first, so the steps below work on a
        // fully propagated trail, and for the same reason no unassigned variable at that point
        // means a model.
        if (ksat_search_propagate()) {
            result = ksat_analyze();
        } else if (m_iterating) {
            m_iterating = false;
            ksat_report(false, 'i', "iteration");
            result = 0;
        } else if (m_unassigned == 0) {
            result = static_cast<std::uint8_t>(result_status::sat);
            break;
        } else if (conflict_limit_hit()) {
            result = 0;
            break;
        } else if (ksat_reducing()) {
            result = ksat_reduce();
        } else if (ksat_switching_search_mode()) {
            ksat_switch_search_mode();
        } else if (ksat_restarting()) {
            ksat_restart();
        } else if (ksat_rephasing()) {
            ksat_rephase();
        } else if (ksat_eliminating()) {
            result = ksat_eliminate();
        } else if (ksat_probing()) {
            result = ksat_probe();
        } else if (decision_limit_hit()) {
            result = 0;
            break;
        } else {
            ksat_decide();
        }
        if (abort_flag.load() || result != 0) break;
    }
    // An abort replaces only an undecided result; an answer reached in the same round is kept.
    if (abort_flag.load() && result == 0) result = static_cast<std::uint8_t>(result_status::abort);
    // Conflict and decision limits hold for one search and must be set again before the next.
    m_conflict_limit_set = false;
    m_decision_limit_set = false;
    if (!m_quiet) {
        ksat_report(false, m_stable ? ']' : '}', m_stable ? "stable_stop" : "focused_stop");
        const auto r = static_cast<zb::result_status>(result);
        ksat_report(false, r == result_status::sat ? '1' : (r == result_status::unsat ? '0' : '?'), "search_result");
    }
    terminate_flag.store(false);
    return result;
}

// The limit is relative to the conflicts so far: after 500 conflicts, n = 100 stops at 600.
std::uint64_t ksat_solver::ksat_set_conflict_limit(unsigned n) {
    m_conflict_limit_set = true;
    m_conflict_limit = stat(stat_id::conflicts) + n;
    return m_conflict_limit;
}

void ksat_solver::ksat_set_decision_limit(unsigned n) {
    m_decision_limit_set = true;
    m_decision_limit = stat(stat_id::decisions) + n;
}

// The flag stays raised, so callers further up see the request too; ksat_search clears it on
// return. The mode number serves only the log message.
bool ksat_solver::check_terminate(int mode) const {
    if (!terminate_flag.load()) return false;
    ZB_LOG_AS(ksat, error, "check_terminate", "Terminated triggered (bit = %d)", mode);
    return true;
}

}  // namespace kis
