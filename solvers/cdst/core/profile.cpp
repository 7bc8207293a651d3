/*
 * Accumulates elapsed seconds per solver phase and switches the running timers when the solver
 * moves between search, simplification and walking. A start records a timestamp; a stop or an
 * update adds the time since then to the phase's total. The InternalState methods pair these calls
 * with bits in mode, so each start needs its matching stop. Timers may overlap: a simplifier's
 * time counts under its own phase and also under simplify.
 */
#include "solvers/cdst/core/profile.h"

#include "core/base/time.h"
#include "solvers/cdst/core/internal.h"
#include "core/services/log.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

struct module_row {
    const char* name;
    int level;
};

// Row order must match the numeric order of profile_module, because the constructor casts the
// index to the enum: index 29 is search in both. A new phase needs its row at the same position
// and a larger count here and in that loop.
constexpr module_row module_rows[40] = {
    {"none", 7},      {"analyze", 3},   {"backward", 3},    {"block", 2},       {"bump", 4},
    {"checking", 2},  {"cdcl", 1},      {"collect", 3},     {"compact", 3},     {"condition", 2},
    {"connecting", 3}, {"copy", 4},     {"cover", 2},       {"decide", 3},      {"decompose", 3},
    {"elim", 2},      {"extend", 3},    {"instantiate", 2}, {"lucky", 2},       {"lookahead", 2},
    {"minimize", 4},  {"shrink", 4},    {"parse", 0},       {"probe", 2},       {"deduplicate", 3},
    {"propagate", 4}, {"reduce", 3},    {"restart", 3},     {"restore", 2},     {"search", 1},
    {"solve", 0},     {"stable", 2},    {"preprocess", 2},  {"simplify", 1},    {"subsume", 2},
    {"ternary", 2},   {"transred", 3},  {"unstable", 2},    {"vivify", 2},      {"walk", 2},
};

}  // namespace

profile_system::profile_system() {
    for (unsigned i = 0; i < 40; ++i) {
        profile_data d;
        d.name = module_rows[i].name;
        d.level = module_rows[i].level;
        modules.emplace(static_cast<profile_module>(i), d);
    }
}

bool profile_system::init_profiling() {
    enabled = cdst_param::get_bool(param_id::profile_status);
    return enabled;
}

bool profile_system::start_profiling_module(profile_module m) {
    if (!enabled) return false;
    profile_data& d = modules[m];
    // With profile_level 1, search (level 1) is timed and elim (level 2) is not. The parameter is
    // read on each call, unlike enabled.
    if (d.level > cdst_param::get_int(param_id::profile_level)) return false;
    if (d.started) {
        ZB_LOG_AS(cdst, warning, "start_profiling_module", "Such profiling <%s>(%d) is already started (active).", d.name,
                 static_cast<int>(m));
        return false;
    }
    d.started_at = zb::get_system_time_sec();
    d.started = true;
    return true;
}

bool profile_system::stop_profiling_module(profile_module m) {
    if (!enabled) return false;
    profile_data& d = modules[m];
    if (d.level > cdst_param::get_int(param_id::profile_level)) return false;
    if (!d.started) {
        ZB_LOG_AS(cdst, warning, "stop_profiling_module", "Such profiling <%s>(%d) has not been started (not active).",
                 d.name, static_cast<int>(m));
        return false;
    }
    d.value += zb::get_system_time_sec() - d.started_at;
    d.started = false;
    return true;
}

void profile_system::update_profiles() {
    if (!enabled) return;
    const int level = cdst_param::get_int(param_id::profile_level);
    const double now = zb::get_system_time_sec();
    for (auto& entry : modules) {
        profile_data& d = entry.second;
        if (!d.started || d.level > level) continue;
        // Moving started_at along with the total keeps an interval from being counted twice.
        // Started at 10, updated at 12.5 and stopped at 13, a timer gains 2.5 here and 0.5 at the
        // stop.
        d.value += now - d.started_at;
        d.started_at = now;
    }
}

double profile_system::solve_time() {
    if (!enabled) return 0;
    update_profiles();
    return modules.at(profile_module::solve).value;
}

void profile_system::print_profile() {
    if (enabled) update_profiles();
}

}  // namespace cdst

// ---- switching between search and a simplification technique ----------------

namespace cdst {

namespace {

constexpr int search_bit = 256;
constexpr int simplify_bit = 512;
constexpr int walk_bit = 16384;

profile_module mode_module(const InternalState& s) { return s.stable ? profile_module::stable : profile_module::unstable; }

}  // namespace

bool InternalState::start_simplifier(profile_module m, int bit) {
    // Outside preprocessing and lookahead, the search timers pause so that simplification time is
    // not charged to them.
    if (!preprocessing && !looking_ahead) {
        profiles.stop_profiling_module(mode_module(*this));
        profiles.stop_profiling_module(profile_module::search);
        mode &= ~search_bit;
    }
    profiles.start_profiling_module(profile_module::simplify);
    profiles.start_profiling_module(m);
    mode |= bit | simplify_bit;
    return true;
}

bool InternalState::stop_simplifier(profile_module m, int bit) {
    profiles.stop_profiling_module(m);
    profiles.stop_profiling_module(profile_module::simplify);
    mode &= ~(bit | simplify_bit);
    // Both flags must have the values they had in start_simplifier, or the search timers are not
    // resumed to match. The mode timer is chosen afresh, so if stable changed in between, the
    // other one starts.
    if (!preprocessing && !looking_ahead) {
        profiles.start_profiling_module(profile_module::search);
        profiles.start_profiling_module(mode_module(*this));
        mode |= search_bit;
    }
    return true;
}

// Pauses the stable or unstable timer but lets search go on counting, so walk time still belongs
// to search.
bool InternalState::start_inner_walk() {
    if (preprocessing) return false;
    profiles.stop_profiling_module(mode_module(*this));
    profiles.start_profiling_module(profile_module::walk);
    mode |= walk_bit;
    return true;
}

bool InternalState::stop_inner_walk() {
    if (preprocessing) return false;
    mode &= ~walk_bit;
    profiles.stop_profiling_module(profile_module::walk);
    profiles.start_profiling_module(mode_module(*this));
    return true;
}

// Unlike start_inner_walk, leaves the mode timers alone, so one that is running would count the
// walk too.
bool InternalState::start_outer_walk() {
    if (preprocessing) return false;
    profiles.start_profiling_module(profile_module::walk);
    mode |= walk_bit;
    return true;
}

bool InternalState::stop_outer_walk() {
    if (preprocessing) return false;
    mode &= ~walk_bit;
    profiles.stop_profiling_module(profile_module::walk);
    return true;
}

}  // namespace cdst
