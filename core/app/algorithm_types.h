#pragma once
// The two enumerations every solver component shares: which component it is
// (zb::algorithm_type) and how its last run ended (zb::result_status).
// A winner among components is the smallest non-zero status, so the
// numbering of result_status is part of the behaviour.

#include <cstdint>

namespace zb {

enum class algorithm_type : std::uint8_t {
    cdst = 0,
    glcs = 1,
    ksat = 2,
    ziru = 3,
    kova = 4,
    plps = 5,
    linh = 6,
    scip = 7,
};

enum class result_status : std::uint8_t {
    unknown = 0,
    sat = 10,
    feasible = 10,
    unsat = 20,
    infeasible = 20,
    unsat_core = 21,
    unbounded = 22,
    optimum = 30,
    error = 101,
    timeout = 102,
    abort = 103,
};

// Printed name of a status; "wrong_status" for a value no status has.
inline const char* get_lp_result_status_name(result_status status) {
    switch (status) {
        case result_status::unknown: return "UNKNOWN";
        case result_status::sat: return "FEASIBLE";
        case result_status::unsat: return "INFEASIBLE";
        case result_status::unsat_core: return "UNSAT_CORE";
        case result_status::unbounded: return "UNBOUNDED";
        case result_status::optimum: return "OPTIMUM";
        case result_status::error: return "ERROR";
        case result_status::timeout: return "TIMEOUT";
        case result_status::abort: return "ABORT";
    }
    return "wrong_status";
}

}  // namespace zb
