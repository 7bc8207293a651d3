/*
 * Sets up the solver, maps the caller's signed variables to dense internal ones, takes in clauses
 * and starts the search, then translates values and proof lines back. init comes first: it fills a
 * private parameter store, lets the configuration mode overwrite parts of it and caches the
 * outcome in m_set. ksat_add then receives one literal at a time, with 0 closing a clause; like
 * ksat_solve, it refuses to work once a search has been counted. m_imports and m_exports hold the
 * two directions of the mapping, and an eliminated variable is answered from the extension instead
 * of the assignment.
 */
#include "solvers/ksat/core/ksat_solver.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/base/time.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/store/param_table.h"
#include "model/sat_limits.h"

namespace kis {

namespace {

constexpr const char* c_valid_modes = "<default>, <basic>, <plain>, <sat>, <unsat>";

// Null when there is no global root, so callers test the result before use.
zb::store::i_param_manager* global_params() {
    zb::global_root* root = zb::global_root::s_instance;
    return root == nullptr ? nullptr : root->param_manager();
}

}  // namespace

// Matches without regard to ASCII case. The position in `names` is cast straight to config_mode,
// so the table must keep the enumerator order: "UnSat" becomes "unsat", index 5. Empty or unknown
// text warns and yields none, which leaves the parameters as they are.
config_mode parse_configuration_mode(const std::string& text) {
    if (text.empty()) {
        ZB_LOG_AS(ksat, warning, "parse_configuration_mode", "Empty configuration mode! Valid values: { %s }",
                  c_valid_modes);
        return config_mode::none;
    }
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    static const char* const names[] = {"none", "default", "basic", "plain", "sat", "unsat", "user"};
    for (std::uint8_t i = 0; i < 7; ++i) {
        if (lower == names[i]) return static_cast<config_mode>(i);
    }
    ZB_LOG_AS(ksat, warning, "parse_configuration_mode", "Unknown configuration mode <%s>. Valid values: { %s }",
              text.c_str(), c_valid_modes);
    return config_mode::none;
}

// Takes the raw byte because configuration_mode is stored as one; values from 7 up get a fixed
// text instead of reading past the table.
const char* configuration_mode_name(std::uint8_t mode) {
    static const char* const names[] = {"none", "default", "basic", "plain", "sat", "unsat", "user"};
    return mode < 7 ? names[mode] : "wrong_mode";
}

// Computes n * log10(n + 9)^k. The 9 keeps the logarithm positive for every n and makes it exactly
// 1 at n = 1; n = 91 with k = 3 gives 91 * 2^3 = 728, and n = 0 gives 0.
double ksat_nlogpown(std::uint64_t n, int k) {
    const double l = std::log10(static_cast<double>(n) + 9.0);
    return static_cast<double>(n) * std::pow(l, k);
}

// The debug flag set here is provisional: apply_params derives it again once parameters are known.
ksat_solver::ksat_solver() : m_stats(this) {
    zb::store::i_param_manager* manager = global_params();
    m_debug_mode = manager != nullptr && manager->is_debug_build();
    m_stats.init_statistics();
}

ksat_solver::~ksat_solver() = default;

// ---------------------------------------------------------------- parameters

bool ksat_solver::pbool(param_id p) const {
    // A missing store or a missing key reads as false, so the solver also runs without any
    // parameters.
    if (!m_params) return false;
    auto it = m_params->bool_values.find(ksat_param::raw(p));
    return it != m_params->bool_values.end() && it->second;
}

// Same fallback as pbool: 0 without a store or an entry. Stored 64-bit values are narrowed to 32
// bits.
std::int32_t ksat_solver::pint(param_id p) const {
    if (!m_params) return 0;
    auto it = m_params->int_values.find(ksat_param::raw(p));
    return it == m_params->int_values.end() ? 0 : static_cast<std::int32_t>(it->second);
}

// Needs m_params; set_params_from_configuration returns before any write when there is no store.
void ksat_solver::write_bool(param_id p, bool value) { m_params->bool_values[ksat_param::raw(p)] = value; }

// Integer writes of modes and generated sets stay within the row's range;
// a bool row's value lands in the integer map (the bool read keeps its value).
void ksat_solver::write_int(zb::store::param which, std::int64_t value) {
    // The bounds are kept as text in the row and are parsed on each write. A parameter without a
    // row, or whose row is not an int row, is stored unclamped.
    const param_row* row = zb::store::find_row(ksat_param::rows(), which);
    if (row != nullptr && row->type == zb::store::value_type::int_type) {
        const std::int64_t low = std::stoll(row->min);
        const std::int64_t high = std::stoll(row->max);
        value = std::clamp(value, low, high);
    }
    m_params->int_values[which] = value;
}

// Shared base of the basic and plain modes; basic switches off restarts, reduction and
// minimization on top of it.
void ksat_solver::set_plain_options() {
    for (param_id p : {param_id::bump_reasons_use, param_id::chrono_use, param_id::compact_gc_use,
                       param_id::on_fly_strengthen_use, param_id::rephase_use, param_id::simplify_use,
                       param_id::tumble_use}) {
        write_bool(p, false);
    }
    write_int(ksat_param::raw(param_id::stable_mode), 0);
}

// Settles the configuration mode and writes its presets into m_params. A nonzero
// configuration_mode set beforehand wins over the text parameter. The result is false only for a
// mode number outside the known ones.
bool ksat_solver::set_params_from_configuration() {
    if (configuration_mode == 0) {
        std::string text;
        if (m_params) {
            auto it = m_params->string_values.find(ksat_param::raw(param_id::configuration));
            if (it != m_params->string_values.end()) text = it->second;
        }
        configuration_mode = static_cast<std::uint8_t>(parse_configuration_mode(text));
    }
    ZB_LOG_AS(ksat, info, "set_params_from_configuration",
              "Setting parameters from configuration mode(%d) = <%s>\t [id = %d]", configuration_mode,
              configuration_mode_name(configuration_mode), id);
    // Without a store there is nothing to write, so only the mode number is judged.
    if (!m_params) return configuration_mode <= 6;
    const auto target = ksat_param::raw(param_id::target_mode);
    const auto restart = ksat_param::raw(param_id::restart_interval);
    const auto stable = ksat_param::raw(param_id::stable_mode);
    switch (static_cast<config_mode>(configuration_mode)) {
        case config_mode::none: return true;
        case config_mode::default_mode:
            write_int(target, 1), write_int(restart, 1), write_int(stable, 1);
            return true;
        case config_mode::basic:
            set_plain_options();
            write_bool(param_id::restart_use, false);
            write_bool(param_id::reduce_use, false);
            write_bool(param_id::minimize_use, false);
            return true;
        case config_mode::plain: set_plain_options(); return true;
        case config_mode::sat:
            write_int(target, 2), write_int(restart, 50), write_int(stable, 1);
            return true;
        case config_mode::unsat:
            write_int(target, 1), write_int(restart, 1), write_int(stable, 0);
            return true;
        case config_mode::user:
            for (const user_param& u : user_params) {
                // pbool looks only in the bool map, so this switch has to be written there to take
                // effect; the other entries go through write_int into the integer map.
                if (u.id == ksat_param::raw(param_id::tumble_use)) {
                    write_bool(param_id::tumble_use, u.value != 0);
                } else {
                    write_int(u.id, u.value);
                }
            }
            return true;
    }
    return false;
}

// Copies parameters into plain fields so that they can be read without map lookups. It has to run
// after the configuration mode has written its presets, and later changes to m_params stay unseen
// here until it runs again.
void ksat_solver::cache_settings() {
    settings_t& s = m_set;
    s.bump = pbool(param_id::bump_use);
    s.bump_reasons = pbool(param_id::bump_reasons_use);
    s.chrono = pbool(param_id::chrono_use);
    s.compact_gc = pbool(param_id::compact_gc_use);
    s.force_phase = pbool(param_id::force_phase_use);
    s.minimize = pbool(param_id::minimize_use);
    s.on_fly_strengthen = pbool(param_id::on_fly_strengthen_use);
    s.phase = pbool(param_id::phase_use);
    s.phase_saving = pbool(param_id::phase_saving_use);
    s.promote = pbool(param_id::promote_use);
    s.reduce = pbool(param_id::reduce_use);
    s.reluctant = pbool(param_id::reluctant_use);
    s.rephase = pbool(param_id::rephase_use);
    s.restart = pbool(param_id::restart_use);
    s.tumble = pbool(param_id::tumble_use);
    s.statistics = pbool(param_id::statistics_use);
    s.bump_reasons_limit = pint(param_id::bump_reasons_limit);
    s.bump_reasons_rate = pint(param_id::bump_reasons_rate);
    s.check_level = pint(param_id::check_level);
    s.chrono_levels = pint(param_id::chrono_levels);
    s.compact_lim = pint(param_id::compact_lim);
    s.decay = pint(param_id::decay);
    s.ema_fast = pint(param_id::ema_fast);
    s.ema_slow = pint(param_id::ema_slow);
    s.minimize_depth = pint(param_id::minimize_depth);
    s.minimize_ticks = pint(param_id::minimize_ticks);
    s.mode_init = pint(param_id::mode_init);
    s.reduce_fraction = pint(param_id::reduce_fraction);
    s.reduce_init_interval = pint(param_id::reduce_init_interval);
    s.reduce_interval = pint(param_id::reduce_interval);
    s.reluctant_interval = pint(param_id::reluctant_interval);
    s.reluctant_limit = pint(param_id::reluctant_limit);
    s.rephase_init_interval = pint(param_id::rephase_init_interval);
    s.rephase_interval = pint(param_id::rephase_interval);
    s.restart_interval = pint(param_id::restart_interval);
    s.restart_margin = pint(param_id::restart_margin);
    s.shrink = pint(param_id::shrink);
    s.seed = pint(param_id::seed);
    s.stable_mode = pint(param_id::stable_mode);
    s.target_mode = pint(param_id::target_mode);
    s.tier1 = pint(param_id::tier1);
    s.tier2 = pint(param_id::tier2);
    s.verbose_level = pint(param_id::verbose_level);
    s.check_vectors = pbool(param_id::check_vectors_use);
    s.defrag_lim = pint(param_id::defrag_lim);
    s.defrag_size = pint(param_id::defrag_size);
}

// Builds the solver's own parameter store and derives all flags from it. The order matters: copy
// the source, let the configuration mode overwrite values, then read flags and cache settings. An
// invalid mode returns false before the flags and m_set are touched.
bool ksat_solver::apply_params() {
    if (m_given_params) {
        // A private copy, so the presets written below do not leak into the caller's store.
        m_params = std::make_shared<zb::store::param_store>(*m_given_params);
    } else if (zb::store::i_param_manager* manager = global_params()) {
        // Only parameters of this solver's block are cloned from the global manager. With neither
        // source, m_params is left as it was, and the readers cope with null.
        m_params = manager->clone_store([](zb::store::param p) { return ksat_param::in_block(p); });
    }
    const bool ok = set_params_from_configuration();
    if (!ok) return false;
    std::string show;
    if (m_params) {
        auto it = m_params->string_values.find(ksat_param::raw(param_id::statistics_show_type));
        if (it != m_params->string_values.end()) show = it->second;
    }
    // The show type is searched for substrings, so one text can enable several kinds:
    // "counter,metric" turns on two and leaves statistics off.
    m_stats.set_show_type_flag(stat_type::counter, show.find("counter") != std::string::npos);
    m_stats.set_show_type_flag(stat_type::statistic, show.find("statistic") != std::string::npos);
    m_stats.set_show_type_flag(stat_type::metric, show.find("metric") != std::string::npos);
    zb::store::i_param_manager* manager = global_params();
    m_debug_mode = pbool(param_id::debug_mode_use) || (manager != nullptr && manager->is_debug_build());
    m_stats.set_check_overflow(m_debug_mode);
    m_quiet = pbool(param_id::quiet_mode_use);
    m_metrics = pbool(param_id::metrics_use);
    m_proving = pbool(param_id::proof_use);
    m_checking = pint(param_id::check_level) > 0;
    cache_settings();
    // The vector checks need both the parameter and debug mode, so m_debug_mode and m_set must
    // already be up to date.
    m_checking_vectors = m_debug_mode && m_set.check_vectors;
    // Conflicting settings are only reported; neither side is changed.
    if (m_quiet) {
        if (pbool(param_id::statistics_use)) {
            ZB_LOG_AS(ksat, warning, "apply_params",
                      "Cannot use <quiet_mode_use = true> and <statistics_use = true> at the same time!");
        }
        m_log_level = pint(param_id::log_level);
        if (m_log_level > 0) {
            ZB_LOG_AS(ksat, warning, "apply_params",
                      "Cannot use `quiet_mode_use = true` and `verbose_level > 0` at the same time!");
        }
    }
    double limit = 0.0;
    if (m_params) {
        auto it = m_params->double_values.find(ksat_param::raw(param_id::search_time_limit));
        if (it != m_params->double_values.end()) limit = it->second;
    }
    // 0 stands for no limit, also when the parameter is absent; search_tick relies on that.
    m_search_time_limit = limit;
    m_log_level = pint(param_id::log_level);
    m_input_lits_counter = pint(param_id::input_lits_counter);
    m_search_tick_counter = pint(param_id::glob_search_tick_counter);
    return ok;
}

// Any positive log level gives 3 whatever verbose_level says. Otherwise verbose_level counts, with
// negatives raised to 0: log level 2 gives 3, log level 0 with verbose_level -1 gives 0.
std::uint32_t ksat_solver::stat_verbosity() {
    m_log_level = pint(param_id::log_level);
    return m_log_level > 0 ? 3u : static_cast<std::uint32_t>(std::max(0, pint(param_id::verbose_level)));
}

// Prepares an empty solver. Parameters are applied before the profiler starts, because its level
// is read from them.
bool ksat_solver::init() {
    m_stats.init_statistics();
    apply_params();
    m_log_level = pint(param_id::log_level);
    ksat_init_queue();
    m_frames.clear();
    // The bottom frame belongs to the root level, which no decision opened, hence the invalid
    // literal.
    ksat_push_frame(INVALID_LIT);
    m_score_increment = 1.0;
    m_first_reducible = INVALID_REF;
    ksat_init_checker();
    m_profile.init(pint(param_id::profile_level));
    m_profile.start(kis_profile_module::total);
    return true;
}

// Ignores its arguments and only refreshes the cached log level.
void ksat_solver::ksat_report(bool, char, const char*) { m_log_level = pint(param_id::log_level); }

// Brings the profiles up to date before reading the total started in init. With profiling disabled
// the result is 0, which says nothing about the time spent.
double ksat_solver::get_total_time() {
    if (!m_profile.enabled) return 0.0;
    m_profile.update_profiles();
    return m_profile.data(kis_profile_module::total).time;
}

int ksat_solver::get_initial_phase() const { return pbool(param_id::phase_use) ? 1 : -1; }

bool ksat_solver::search_tick() {
    // One clock read serves both limits: this runs once per search round.
    const std::uint64_t now_us = zb::get_system_time();
    // The run's global timer is tested first and applies even if this solver has no time limit of
    // its own. Either limit raises abort_flag and returns false.
    const zb::events::timer* global = m_global_timer.get();
    if (global != nullptr && global->is_expired_at(now_us)) {
        ZB_LOG_AS(ksat, warning, "search_tick", "Search stopped: the run's global timer has run out.");
        abort_flag.exchange(true);
        return false;
    }
    if (m_search_time_limit == 0.0) return true;
    // The current time keeps its fraction while the start is cut to whole seconds: a start at 5.9
    // s and a reading at 7.0 s give 2.0. The search goes on while the result is at most the limit.
    const double elapsed = static_cast<double>(now_us) / 1e6 - static_cast<double>(m_search_start_us / 1000000);
    if (elapsed <= m_search_time_limit) return true;
    ZB_LOG_AS(ksat, warning, "search_tick",
              "Running time of algorithm has exceeded limited time (after %.1f seconds).", m_search_time_limit);
    abort_flag.exchange(true);
    return false;
}

// ------------------------------------------------------------------ variables

bool ksat_solver::ksat_reserve(std::int64_t n) {
    // Accepts any count from 0 to INT_MAX, but reserves for no more than c_max_variables.
    if (n < 0 || n > INT_MAX) {
        ZB_LOG_AS(ksat, error, "ksat_reserve", "Negative maximum variable argument = <%d>",
                  static_cast<int>(n));
        return false;
    }
    // Tables follow the variables received; the count only sizes the reserve.
    const auto reserve = static_cast<std::size_t>(std::min<std::int64_t>(n, c_max_variables));
    // One extra slot because external variables start at 1 and index the table directly. Only
    // capacity grows; the size must stay, since ksat_import_literal uses it to notice new
    // variables.
    m_imports.reserve(reserve + 1);
    return true;
}

// Grows the per-variable tables and never shrinks them. Tables indexed by literal get two slots
// per variable. m_vars is left alone, so slots between m_vars and m_size are spare, and references
// into the tables may dangle after the call.
bool ksat_solver::ksat_increase_size(std::uint32_t new_size) {
    if (new_size <= m_size) return true;
    const std::uint32_t old = m_size;
    const std::size_t n = new_size;
    m_values.resize(2 * n, 0);
    m_marks.resize(2 * n, 0);
    m_watches.resize(2 * n);
    m_assigned.resize(n);
    m_flags.resize(n, 0);
    m_saved.resize(n, 0);
    m_target.resize(n, 0);
    m_best.resize(n, 0);
    // -1 means not linked in the decision queue, and INVALID_REF in m_heap_pos below means not in
    // the heap; new slots must start out that way.
    m_prev.resize(n, -1);
    m_next.resize(n, -1);
    m_stamp.resize(n, 0);
    m_scores.resize(n, 0.0);
    m_heap_pos.resize(n, INVALID_REF);
    m_trail.reserve(n);
    m_size = new_size;
    if (m_metrics) {
        // Counts per variable: two value, mark and watch slots, the assignment, one flag byte,
        // three phase bytes, two queue links, the stamp, the score and the heap position.
        const std::size_t bytes = n * (2 * (sizeof(std::int8_t) * 2 + sizeof(watch_block)) + sizeof(assigned_t) + 1 +
                                       3 + 2 * sizeof(std::int32_t) + sizeof(std::uint32_t) + sizeof(double) +
                                       sizeof(std::uint32_t));
        ZB_LOG_AS(ksat, info, "ksat_increase_size", "%s after increasing size from <%u> to <%u>",
                  ksat_bytes_text(bytes).c_str(), old, new_size);
    }
    return true;
}

// Makes room for new_vars variables, growing the tables geometrically so that adding variables one
// by one does not reallocate each time.
void ksat_solver::ksat_enlarge_variables(std::uint32_t new_vars) {
    if (m_vars >= new_vars) return;
    if (m_size < new_vars) {
        std::uint64_t capacity = new_vars;
        if (m_size != 0) {
            // A power of two is doubled; any other size, such as one left by ksat_decrease_size,
            // restarts from 2 to get back to powers of two. Size 4 grows to 8, and size 5 asked
            // for 6 goes 2, 4, 8. An empty solver takes the requested size exactly.
            capacity = (m_size & (m_size - 1)) == 0 ? 2 * static_cast<std::uint64_t>(m_size) : 2;
            while (capacity < new_vars) capacity *= 2;
        }
        ksat_increase_size(static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, c_max_variables)));
    }
    m_vars = new_vars;
}

// Gives back the spare slots by cutting the tables to m_vars and setting m_size to match. The next
// new variable therefore has to grow them again.
void ksat_solver::ksat_decrease_size() {
    const std::size_t n = m_vars;
    auto fit = [](auto& v, std::size_t size) {
        v.resize(size);
        v.shrink_to_fit();
    };
    fit(m_assigned, n);
    fit(m_flags, n);
    fit(m_prev, n);
    fit(m_next, n);
    fit(m_stamp, n);
    fit(m_marks, 2 * n);
    fit(m_values, 2 * n);
    fit(m_watches, 2 * n);
    fit(m_saved, n);
    fit(m_target, n);
    fit(m_best, n);
    fit(m_scores, n);
    fit(m_heap_pos, n);
    m_trail.reserve(n);
    m_size = m_vars;
}

// A new internal variable for external variable e; it is activated at once,
// so every variable of the input is decided and has a model value.
std::uint32_t ksat_solver::new_variable(std::uint32_t e) {
    // The index is the old variable count. The tables must be enlarged before activation, which
    // writes to the slots of this index.
    const std::uint32_t idx = m_vars;
    ksat_enlarge_variables(m_vars + 1);
    import_t& entry = m_imports[e];
    // Packs the positive literal and the imported bit into one word, keeping the eliminated bit if
    // it was set. Signs are added by the caller.
    entry.word = (entry.word & import_t::eliminated_bit) | import_t::imported_bit | pos_lit(idx);
    if (m_exports.size() <= idx) m_exports.resize(static_cast<std::size_t>(idx) + 1, 0);
    m_exports[idx] = static_cast<int>(e);
    activate_literal(pos_lit(idx));
    return idx;
}

// Makes a variable available for decisions: it enters the queue, and in stable mode the heap as
// well. Only the variable matters, not the sign. An already active variable returns true at once,
// so the counters move once per activation.
bool ksat_solver::activate_literal(lit_t lit) {
    const std::uint32_t idx = lit_idx(lit);
    std::uint8_t& f = m_flags[idx];
    if (f & var_flag::active) return true;
    f |= var_flag::active;
    if (f & (var_flag::fixed | var_flag::eliminated)) {
        ZB_LOG_AS(ksat, warning, "activate_literal",
                  "Activating literal <%d> failed: fixed flag = <%d>, eliminated flag = <%d>",
                  static_cast<int>(pos_lit(idx)), (f & var_flag::fixed) ? 1 : 0, (f & var_flag::eliminated) ? 1 : 0);
        return false;
    }
    ++m_active;
    m_stats.inc(stat_id::variables_activated);
    queue_enqueue(idx);
    if (m_stable) push_heap(idx);
    ++m_unassigned;
    // A new variable starts as a candidate for both elimination and subsumption. Each counter
    // moves only when its flag goes from clear to set, the same rule as in
    // ksat_mark_removed_literal and ksat_mark_added_literals.
    if (!(f & (var_flag::eliminate | var_flag::fixed))) {
        f |= var_flag::eliminate;
        m_stats.inc(stat_id::variables_removed);
    }
    if (!(f & var_flag::subsume)) {
        f |= var_flag::subsume;
        m_stats.inc(stat_id::variables_added);
    }
    const lit_t pos = pos_lit(idx);
    const auto warn = [&](const char* text, int value) {
        ZB_LOG_AS(ksat, warning, "activate_literal", "Activating literal <%d> failed: %s (%d)", static_cast<int>(pos),
                  text, value);
        return false;
    };
    // A new variable must carry no value and no saved, target or best phase. These tests only
    // report: by now the variable is already active and queued.
    if (m_values[pos] != 0) return warn("value of literal is invalid", m_values[pos]);
    if (m_values[lit_not(pos)] != 0) return warn("not_value of literal is invalid", m_values[lit_not(pos)]);
    if (m_saved[idx] != 0) return warn(zb::ssb("saved index <%d> of literal is invalid", static_cast<int>(idx)).c_str(), m_saved[idx]);
    if (m_target[idx] != 0) return warn(zb::ssb("target index <%d> of literal is invalid", static_cast<int>(idx)).c_str(), m_target[idx]);
    if (m_best[idx] != 0) return warn(zb::ssb("best index <%d> of literal is invalid", static_cast<int>(idx)).c_str(), m_best[idx]);
    return true;
}

// Stops at the first failure; literals before it stay activated.
bool ksat_solver::ksat_activate_literals(std::uint32_t n, const lit_t* lits) {
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!activate_literal(lits[i])) return false;
    }
    return true;
}

// Unlinks a variable from the doubly linked decision queue. Links of -1 mark the ends. For a
// variable that is not in the queue, both links are -1 and the end tests fail, so the queue is
// left unchanged.
void ksat_solver::dequeue_variable(std::uint32_t idx) {
    const auto i = static_cast<std::int32_t>(idx);
    const std::int32_t p = m_prev[idx];
    const std::int32_t n = m_next[idx];
    // The search position must not stay on a removed variable. It moves to the next one, or to the
    // previous at the end of the queue: removing 5 from 3, 5, 8 moves it to 8. The cached stamp
    // follows, with 0 for an empty queue.
    if (m_search_index == i) {
        m_search_index = n >= 0 ? n : p;
        m_search_stamp = m_search_index >= 0 ? m_stamp[static_cast<std::uint32_t>(m_search_index)] : 0;
    }
    if (p >= 0) {
        m_next[static_cast<std::uint32_t>(p)] = n;
    } else if (m_queue_first == i) {
        m_queue_first = n;
    }
    if (n >= 0) {
        m_prev[static_cast<std::uint32_t>(n)] = p;
    } else if (m_queue_last == i) {
        m_queue_last = p;
    }
    m_prev[idx] = m_next[idx] = -1;
}

// Call only for an active variable: m_active is decremented without a test.
void ksat_solver::deactivate_variable(std::uint32_t idx) {
    m_flags[idx] &= static_cast<std::uint8_t>(~var_flag::active);
    --m_active;
    dequeue_variable(idx);
    pop_heap(idx);
}

// Records a literal as a permanent unit. The fixed flag makes repeated calls harmless, so a
// variable is counted and added to m_external_units once, as a signed external literal.
void ksat_solver::ksat_mark_fixed_literal(lit_t lit) {
    const std::uint32_t idx = lit_idx(lit);
    if (m_flags[idx] & var_flag::fixed) return;
    if (m_flags[idx] & var_flag::active) deactivate_variable(idx);
    m_flags[idx] |= var_flag::fixed;
    m_stats.inc(stat_id::units);
    const int e = m_exports[idx];
    m_external_units.push_back((lit & 1u) ? -e : e);
}

// Takes a variable out of the search for good and gives it a slot in m_eliminated_values, which
// holds 0 until a value is filled in.
void ksat_solver::ksat_mark_eliminated_variable(std::uint32_t idx) {
    if (m_flags[idx] & var_flag::active) deactivate_variable(idx);
    m_flags[idx] |= var_flag::eliminated;
    const int e = m_exports[idx];
    import_t& entry = m_imports[static_cast<std::size_t>(e < 0 ? -e : e)];
    // The literal field is reused: from here on it holds the slot number, so the third eliminated
    // variable gets 2. The imported bit survives, which is why readers must test eliminated()
    // before imported().
    entry.word = (entry.word & import_t::imported_bit) | import_t::eliminated_bit |
                 (static_cast<std::uint32_t>(m_eliminated_values.size()) & import_t::lit_mask);
    m_eliminated_values.push_back(0);
    // An eliminated variable will not be assigned by the search, so it must no longer count as
    // unassigned.
    --m_unassigned;
}

// Flags the variables of an added clause for subsumption. A variable already flagged is not
// counted again.
void ksat_solver::ksat_mark_added_literals(std::uint32_t n, const lit_t* lits) {
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t& f = m_flags[lit_idx(lits[i])];
        if (f & var_flag::subsume) continue;
        f |= var_flag::subsume;
        m_stats.inc(stat_id::variables_added);
    }
}

// Flags the variable for another elimination attempt, because it now occurs in fewer clauses.
// Fixed variables are skipped.
void ksat_solver::ksat_mark_removed_literal(lit_t lit) {
    std::uint8_t& f = m_flags[lit_idx(lit)];
    if (f & (var_flag::eliminate | var_flag::fixed)) return;
    f |= var_flag::eliminate;
    m_stats.inc(stat_id::variables_removed);
}

void ksat_solver::ksat_mark_removed_literals(ref_t ref) {
    const std::uint32_t size = csize(ref);
    for (std::uint32_t i = 0; i < size; ++i) ksat_mark_removed_literal(clit(ref, i));
}

// Maps a signed external literal to an internal one, creating the variable on first sight.
// INVALID_LIT comes back for a variable above the limit or one that was eliminated. Zero is the
// clause terminator and must not get here.
lit_t ksat_solver::ksat_import_literal(int elit) {
    // Negating in 64 bits keeps INT_MIN from overflowing: it becomes 2147483648, which the limit
    // test rejects.
    const std::uint32_t e = elit < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(elit))
                                     : static_cast<std::uint32_t>(elit);
    const lit_t sign = elit < 0 ? 1u : 0u;
    if (e > static_cast<std::uint32_t>(zb::sat::c_max_variable)) return INVALID_LIT;
    if (e >= m_imports.size()) {
        // Slot 0 is never a variable, so filling an empty table starts at 1.
        const std::size_t old = m_imports.empty() ? 1 : m_imports.size();
        m_imports.resize(static_cast<std::size_t>(e) + 1);
        // Without tumble, skipped variables are created too, so internal order follows external
        // order: a first literal 3 creates 1, 2 and 3 as indices 0, 1 and 2. With tumble and a
        // store, indices follow first appearance, and 3 gets index 0.
        if (!m_set.tumble || !m_params) {
            for (std::size_t k = old; k < e; ++k) new_variable(static_cast<std::uint32_t>(k));
        }
    }
    const import_t entry = m_imports[e];
    if (entry.eliminated()) return INVALID_LIT;
    if (entry.imported()) return entry.lit() ^ sign;
    return pos_lit(new_variable(e)) | sign;
}

// Returns elit if it is true, -elit if it is false and 0 if it has no value or was never seen.
// INT_MIN is refused because it cannot be negated.
int ksat_solver::get_ksat_value(int elit) const {
    if (elit == 0 || elit == INT_MIN) {
        ZB_LOG_AS(ksat, error, "ksat_require_valid_external_internal", "Invalid literal <%d> (zeror or INT_MIN)",
                  elit);
        return 0;
    }
    const auto e = static_cast<std::size_t>(elit < 0 ? -elit : elit);
    if (e >= m_imports.size()) return 0;
    const import_t entry = m_imports[e];
    int v = 0;
    if (entry.eliminated()) {
        // Values of eliminated variables are worked out on first request, not after the search.
        // The extended flag keeps later queries from repeating the work.
        if (!m_extension.extended && !m_extension.stack.empty()) const_cast<ksat_solver*>(this)->ksat_extend();
        v = entry.lit() < m_eliminated_values.size() ? m_eliminated_values[entry.lit()] : 0;
    } else if (entry.imported()) {
        v = m_values[entry.lit()];
    }
    if (v == 0) return 0;
    // v belongs to the variable, so a negative literal turns it. With v = -1 for variable 7,
    // asking for -7 gives -7 (true), and asking for 7 also gives -7 (false).
    if (elit < 0) v = -v;
    return v > 0 ? elit : -elit;
}

// Hands the extension a lookup for external variables. An eliminated one is described by its slot
// in m_eliminated_values, any other by its current value, or 0 if never imported.
void ksat_solver::ksat_extend() {
    profile_wrapper timer(kis_profile_module::extend, &m_profile);
    m_extension.extend(m_eliminated_values, [this](int var) {
        const import_t& entry = m_imports.at(static_cast<std::size_t>(var));
        if (entry.eliminated()) return extension_lookup{true, entry.lit(), 0};
        return extension_lookup{false, 0, entry.imported() ? m_values[entry.lit()] : std::int8_t{0}};
    });
}

// ---------------------------------------------------------------------- dump

void ksat_solver::dump_all() const {
    // Both gates come before the walk, which touches every watch and would be costly for a message
    // nobody sees.
    if (!m_debug_mode) return;
    if (!zb::logs::log_passes(zb::logs::level_type::debug, zb::logs::module_type::ksat, 0)) return;
    ZB_LOG_AS(ksat, notice, "print_section", "[section = %s]", "dump");
    // A read-only walk over the watch lists reports units outside the stack.
    for (const watch_block& block : m_watches) {
        for (std::uint64_t i = 0; i < block.size; ++i) (void)m_watch_store.get(block.begin + i);
    }
}

// ------------------------------------------------------------------- clauses

bool ksat_solver::ksat_add(int elit) {
    // Clauses must be complete before the search; adding afterwards is refused.
    if (stat(stat_id::searches) > 0) {
        ZB_LOG_AS(ksat, error, "ksat_add", "Incremental solving not supported for lit <%d>! (stat_id::searches)",
                  elit);
        return false;
    }
    if (elit != 0) {
        if (elit == INT_MIN) {
            ZB_LOG_AS(ksat, error, "ksat_require_valid_external_internal",
                      "Invalid literal <%d> (zeror or INT_MIN)", elit);
            return false;
        }
        // The caller's literals are kept unsimplified, because proof and checker need the clause
        // as it was given.
        if (m_debug_mode && (m_proof || m_checking)) m_original.push_back(elit);
        const lit_t ilit = ksat_import_literal(elit);
        if (ilit == INVALID_LIT) {
            ZB_LOG_AS(ksat, error, "ksat_add", "Variable of literal <%d> is too large (limit %d)", elit,
                      zb::sat::c_max_variable);
            return false;
        }
        // Marks tell what the open clause already holds: 1 for the literal itself, -1 for its
        // negation. After 3, a second 3 is dropped as a duplicate, while -3 makes the clause
        // trivially true.
        const std::int8_t mark = m_marks[ilit];
        if (mark == 0) {
            const std::int8_t v = val(ilit);
            // Only root-level values are permanent, so only they may simplify the clause: a true
            // literal satisfies it, a false one is left out. Neither is marked or stored.
            const bool at_root = v != 0 && m_assigned[lit_idx(ilit)].level == 0;
            if (at_root && v > 0) {
                m_clause_satisfied = true;
            } else if (at_root) {
                m_clause_shrunken = true;
            } else {
                m_marks[ilit] = 1;
                m_marks[lit_not(ilit)] = -1;
                m_clause.push_back(ilit);
            }
        } else if (mark < 0) {
            m_clause_trivial = true;
        } else {
            m_clause_shrunken = true;
        }
        return true;
    }
    // From here on the terminating 0 is handled. The checker receives the clause as given, even if
    // it is satisfied or trivial and will not be stored.
    if (checker_enabled()) {
        m_original_literals.insert(m_original_literals.end(), m_original.begin(), m_original.end());
        m_original_literals.push_back(0);
        ksat_add_unchecked_external(m_original.size(), m_original.data());
    }
    bool ok = true;
    if (!m_inconsistent && !m_clause_satisfied && !m_clause_trivial) {
        const std::size_t k = m_clause.size();
        // The shortened clause is added before the original is deleted, since its derivation rests
        // on the original.
        if (m_debug_mode && m_proof && m_clause_shrunken && k != 0) {
            proof_lits(false, m_clause.data(), k);
            m_proof->write_line(true, m_original);
        }
        // No literal left means the input clause was empty or false at the root, so the whole
        // formula is unsatisfiable.
        if (k == 0) {
            m_inconsistent = true;
            proof_empty();
            ksat_check_and_add_empty();
        } else if (k == 1) {
            // A unit may be assigned only at the root. Above it the clause is refused, but the
            // cleanup below still runs, so the next clause starts fresh.
            if (level() != 0) {
                ZB_LOG_AS(ksat, error, "ksat_add", "Coverage goal <level = %d> reached. Lit=<%d>", level(),
                          elit);
                ok = false;
            } else {
                ksat_original_unit(m_clause[0]);
                // A conflict is on level 0 here: propagation records it.
                ksat_search_propagate();
            }
        } else {
            ksat_new_original_clause();
        }
    }
    // A clause that is not stored is deleted from the proof as well. A single-literal original is
    // exempt and stays.
    if (m_debug_mode && m_proof && !m_inconsistent && (m_clause_satisfied || m_clause_trivial) &&
        m_original.size() != 1) {
        m_proof->write_line(true, m_original);
    }
    m_original.clear();
    // Only literals pushed to m_clause were marked, so walking it clears every mark. A leftover
    // mark would make the next clause see false duplicates or tautologies.
    for (lit_t lit : m_clause) {
        m_marks[lit] = 0;
        m_marks[lit_not(lit)] = 0;
    }
    m_clause.clear();
    m_clause_satisfied = m_clause_shrunken = m_clause_trivial = false;
    return ok;
}

// Starts the clock that search_tick measures against. A clause left open by a missing 0 or an
// earlier search gives the error status without searching.
std::uint8_t ksat_solver::ksat_solve() {
    m_search_start_us = zb::get_system_time();
    if (!m_clause.empty()) {
        ZB_LOG_AS(ksat, error, "ksat_solve",
                  "Incomplete clause (terminating zero not added). Clause stack is not empty (size = %d)",
                  static_cast<int>(m_clause.size()));
        return static_cast<std::uint8_t>(zb::result_status::error);
    }
    if (stat(stat_id::searches) > 0) {
        ZB_LOG_AS(ksat, error, "ksat_solve", "Incremental solving not supported!");
        return static_cast<std::uint8_t>(zb::result_status::error);
    }
    return ksat_search();
}

// ---------------------------------------------------------------------- proof

bool ksat_solver::write_proof(const std::string& path, std::int32_t format) {
    // Proofs must have been enabled by proof_use when the parameters were applied. An empty path
    // succeeds without opening a proof, and the proof helpers then return at once.
    if (!m_proving) return false;
    if (path.empty()) return true;
    m_proof = std::make_shared<proof_t>();
    if (!m_proof->init(path, format >= 0, m_debug_mode)) return false;
    return true;
}

// Writes one addition or deletion line, turning internal literals into signed external ones.
// m_proof_line is a buffer reused from call to call.
void ksat_solver::proof_lits(bool deleted, const lit_t* lits, std::size_t n) {
    if (!m_proof) return;
    m_proof_line.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const int e = m_exports[lit_idx(lits[i])];
        m_proof_line.push_back((lits[i] & 1u) ? -e : e);
    }
    m_proof->write_line(deleted, m_proof_line);
}

// An added line without literals states that the formula is unsatisfiable.
void ksat_solver::proof_empty() {
    if (!m_proof) return;
    m_proof_line.clear();
    m_proof->write_line(false, m_proof_line);
}

// Logs the shortening of a clause: first the short version is added, then the full one is deleted,
// as the first follows from the second. Besides `remove`, literals false at the root are dropped
// unless they are `keep`. For a, b, c, d with b removed, c false at the root and d kept, it adds
// a, d and deletes a, b, c, d.
void ksat_solver::ksat_shrink_clause_in_proof(ref_t ref, lit_t remove, lit_t keep) {
    if (!m_proof) return;
    const std::uint32_t size = csize(ref);
    m_removed_literals.clear();
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = clit(ref, i);
        if (lit == remove) continue;
        if (lit != keep && val(lit) < 0 && m_assigned[lit_idx(lit)].level == 0) continue;
        m_removed_literals.push_back(lit);
    }
    proof_lits(false, m_removed_literals.data(), m_removed_literals.size());
    // The same buffer now takes the full clause; the survivors have already been written.
    clause_lits(ref, m_removed_literals);
    proof_lits(true, m_removed_literals.data(), m_removed_literals.size());
}

// Closes the proof before dropping this reference to it. A second call finds no proof and does
// nothing.
void ksat_solver::ksat_release_proof() {
    if (!m_proof) return;
    m_proof->close();
    m_proof.reset();
}

// Prints nothing in quiet mode or without a proof; the line and literal totals appear only when
// verbose.
void ksat_solver::ksat_print_proof_statistics(bool verbose) {
    if (m_quiet || !m_proof) return;
    const proof_t& p = *m_proof;
    m_stats.print_stat_param("proof_added", p.added, p.lines, "%", "per line");
    m_stats.print_stat_param("proof_bytes", p.file_size(), 104857600, "MB", "");
    m_stats.print_stat_param("proof_deleted", p.deleted, p.lines, "%", "per line");
    if (verbose) {
        m_stats.print_stat_param("proof_lines", p.lines, 100, "%", "");
        m_stats.print_stat_param("proof_literals", p.literals, 100 * p.lines, "", "per line");
    }
}

}  // namespace kis
