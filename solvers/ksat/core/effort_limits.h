#pragma once
// Scaling functions of the inprocessing schedule: how the conflict interval
// of a technique grows with the number of its runs.

#include <cstdint>

namespace kis {

// log10(n + 9): at least 1 for n >= 1.
double ksat_logn(std::uint64_t n);
double ksat_sqrt(std::uint64_t n);
// n * n in wrapping 64-bit arithmetic, converted.
double ksat_quadratic(std::uint64_t n);

// The schedule's limits of elimination and probing, and their effort
// references (search ticks at the end of the last run).
struct inprocessing_limits {
    bool probe_enabled = false;
    bool eliminate_enabled = false;
    bool probing = false;  // a probing round is running
    std::uint64_t eliminate_limit = 0, probe_limit = 0;
    std::uint64_t last_eliminate_ticks = 0, last_probe_ticks = 0;
    std::uint64_t eliminate_wait_reductions = 0, probe_wait_reductions = 0;
    std::uint64_t eliminate_added_limit = 0, eliminate_removed_limit = 0;
    // Elimination bound and the number of completed rounds at the maximum bound.
    std::uint64_t eliminate_bound = 0, eliminate_bound_completed = 0;
};

}  // namespace kis
