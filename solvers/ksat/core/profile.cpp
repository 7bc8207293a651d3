/*
 * Accumulates wall-clock seconds per module in one fixed array indexed by module id. Starting a
 * module stores a timestamp, and stopping it adds the time since then to its running total. The
 * two switch methods hand the clock over between search and simplification through the guarded
 * start and stop, so modules above the profile level are skipped silently. Reporting first brings
 * the running timers up to date, then returns pointers into the same array.
 */
#include "solvers/ksat/core/profile.h"

#include <algorithm>

#include "core/base/time.h"
#include "core/services/log.h"

namespace kis {

namespace {

struct module_row {
    const char* name;
    std::int32_t level;
};

// By module id.
constexpr module_row c_modules[] = {
    {"none", 7},     {"analyze", 3},  {"backbone", 2},  {"bump", 3},       {"collect", 3},  {"decide", 4},
    {"deduce", 3},   {"definition", 3}, {"defrag", 3},  {"dominate", 4},   {"eliminate", 2}, {"extend", 2},
    {"focused", 2},  {"forward", 4},  {"minimize", 3},  {"parse", 1},      {"probe", 2},    {"propagate", 4},
    {"radix", 4},    {"reduce", 2},   {"rephase", 3},   {"restart", 3},    {"search", 1},   {"shrink", 3},
    {"simplify", 1}, {"sort", 4},     {"stable", 2},    {"sweep", 2},      {"substitute", 2}, {"subsume", 2},
    {"total", 0},    {"vivify", 2},   {"walking", 2},   {"warmup", 2},
};
// Checks only the number of rows; a row out of enum order would still compile and give a module
// another's name and level.
static_assert(std::size(c_modules) == static_cast<std::size_t>(kis_profile_module::count_));

}  // namespace

profile_system::profile_system() {
    for (std::size_t i = 0; i < modules.size(); ++i) {
        modules[i].name = c_modules[i].name;
        modules[i].level = c_modules[i].level;
    }
}

bool profile_system::init(std::int32_t profile_level) {
    level = profile_level;
    enabled = level > 0;
    return true;
}

// Bypasses the level guard that start() applies. A second start is refused, so the first timestamp
// survives and no elapsed time is lost.
bool profile_system::start_profiling_data(kis_profile_module m) {
    profile_data& d = at(m);
    if (d.active) {
        ZB_LOG_AS(ksat, warning, "start_profiling_data", "Such profiling <%s>(%d) is already started (active).",
                  d.name, static_cast<int>(m));
        return false;
    }
    d.entered = zb::get_system_time_sec();
    d.active = true;
    return true;
}

bool profile_system::stop_profiling_data(kis_profile_module m) {
    profile_data& d = at(m);
    if (!d.active) {
        ZB_LOG_AS(ksat, warning, "stop_profiling_data", "Such profiling <%s>(%d) has not been started (not active).",
                  d.name, static_cast<int>(m));
        return false;
    }
    d.time += zb::get_system_time_sec() - d.entered;
    d.active = false;
    return true;
}

void profile_system::update_profiles() {
    if (!enabled) return;
    const double now = zb::get_system_time_sec();
    for (profile_data& d : modules) {
        if (!d.active || d.level > level) continue;
        d.time += now - d.entered;
        // Moving the start forward keeps the later stop from counting this span twice: entered at
        // 10, updated at 14 and stopped at 15 gives 4 + 1 = 5 seconds.
        d.entered = now;
    }
}

// Inner timers stop before outer ones. `stable` must name the mode that is running, or that mode's
// timer goes on counting during simplification.
void profile_system::stop_search_and_start_simplifier(kis_profile_module m, bool stable) {
    if (!enabled) return;
    stop(stable ? kis_profile_module::stable : kis_profile_module::focused);
    stop(kis_profile_module::search);
    start(kis_profile_module::simplify);
    start(m);
}

void profile_system::stop_simplifier_and_resume_search(kis_profile_module m, bool stable) {
    if (!enabled) return;
    stop(m);
    stop(kis_profile_module::simplify);
    start(kis_profile_module::search);
    start(stable ? kis_profile_module::stable : kis_profile_module::focused);
}

std::vector<const profile_data*> profile_system::print_profiles() {
    std::vector<const profile_data*> list;
    if (!enabled) return list;
    update_profiles();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const auto m = static_cast<kis_profile_module>(i);
        const profile_data& d = modules[i];
        if (d.level > level || m == kis_profile_module::total) continue;
        if (d.time == 0.0 && m != kis_profile_module::search && m != kis_profile_module::simplify) continue;
        list.push_back(&d);
    }
    // Equal times stay in module order, so "search" precedes "simplify" when both are zero.
    std::stable_sort(list.begin(), list.end(),
                     [](const profile_data* a, const profile_data* b) { return a->time < b->time; });
    return list;
}

}  // namespace kis
