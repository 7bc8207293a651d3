#pragma once
// cdst::profile_system: one timer per named phase of the solver (parsing,
// search, restarts, ...). Timing is off unless "cdst.profile_status" was read
// by init_profiling; a module is timed only when its level is at most
// "cdst.profile_level". profile_wrapper runs one module for a scope.

#include <unordered_map>

namespace cdst {

enum class profile_module : unsigned {
    none = 0, analyze, backward, block, bump, checking, cdcl, collect, compact, condition, connecting, copy, cover,
    decide, decompose, elim, extend, instantiate, lucky, lookahead, minimize, shrink, parse, probe, deduplicate,
    propagate, reduce, restart, restore, search, solve, stable, preprocess, simplify, subsume, ternary, transred,
    unstable, vivify, walk
};

struct profile_data {
    bool started = false;
    double value = 0;
    double started_at = 0;
    const char* name = "";
    int level = 0;
};

class profile_system {
public:
    profile_system();
    bool init_profiling();
    bool start_profiling_module(profile_module m);
    bool stop_profiling_module(profile_module m);
    void update_profiles();
    double solve_time();
    void print_profile();
    double get_value(profile_module m) const { return modules.at(m).value; }
    double get_started(profile_module m) const { return modules.at(m).started_at; }
    int get_level(profile_module m) const { return modules.at(m).level; }
    bool is_enabled() const { return enabled; }

private:
    bool enabled = false;
    std::unordered_map<profile_module, profile_data> modules;
};

class profile_wrapper {
public:
    profile_wrapper(profile_system& s, profile_module m) : module(m), system(&s) {
        system->start_profiling_module(module);
    }
    ~profile_wrapper() { system->stop_profiling_module(module); }
    profile_wrapper(const profile_wrapper&) = delete;
    profile_wrapper& operator=(const profile_wrapper&) = delete;

private:
    profile_module module;
    profile_system* system;
};

}  // namespace cdst
