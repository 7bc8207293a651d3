#pragma once
// kis::profile_system: elapsed-time accounting of an instance's phases. Each
// phase is a module with a level; a module is timed only while profiling is
// on (a profile level above 0) and its level does not exceed that level.
// Timers nest freely; "total" runs for the whole life of the instance.

#include <array>
#include <cstdint>
#include <vector>

namespace kis {

enum class kis_profile_module : std::uint8_t {
    none, analyze, backbone, bump, collect, decide, deduce, definition, defrag, dominate, eliminate, extend,
    focused, forward, minimize, parse, probe, propagate, radix, reduce, rephase, restart, search, shrink,
    simplify, sort, stable, sweep, substitute, subsume, total, vivify, walking, warmup, count_
};

struct profile_data {
    const char* name = "";
    std::int32_t level = 0;
    double entered = 0.0;
    double time = 0.0;
    bool active = false;
};

class profile_system {
public:
    profile_system();

    // Sets the profile level; profiling is on above 0.
    bool init(std::int32_t profile_level);
    bool start_profiling_data(kis_profile_module m);
    bool stop_profiling_data(kis_profile_module m);
    void update_profiles();
    void stop_search_and_start_simplifier(kis_profile_module m, bool stable);
    void stop_simplifier_and_resume_search(kis_profile_module m, bool stable);
    // The admitted modules with time (and "search", "simplify"), by increasing time.
    std::vector<const profile_data*> print_profiles();

    // The guard: profiling on and the module admitted by the level.
    bool admits(kis_profile_module m) const { return enabled && data(m).level <= level; }
    void start(kis_profile_module m) {
        if (admits(m)) start_profiling_data(m);
    }
    void stop(kis_profile_module m) {
        if (admits(m)) stop_profiling_data(m);
    }
    const profile_data& data(kis_profile_module m) const { return modules[static_cast<std::size_t>(m)]; }

    bool enabled = false;
    std::int32_t level = 0;

private:
    profile_data& at(kis_profile_module m) { return modules[static_cast<std::size_t>(m)]; }
    std::array<profile_data, static_cast<std::size_t>(kis_profile_module::count_)> modules{};
};

// Times a module for the life of the scope (under the guard).
class profile_wrapper {
public:
    profile_wrapper(kis_profile_module m, profile_system* s) : module(m), system(s) { system->start(module); }
    ~profile_wrapper() { system->stop(module); }
    profile_wrapper(const profile_wrapper&) = delete;
    profile_wrapper& operator=(const profile_wrapper&) = delete;

private:
    kis_profile_module module;
    profile_system* system;
};

}  // namespace kis
